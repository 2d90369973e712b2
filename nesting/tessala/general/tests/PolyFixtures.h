// Outlines for the general placement's tests and benchmark: a corner list
// made a normalised polygon, as the placement's own conversion leaves it.
#pragma once

#include <utility>
#include <vector>

#include "nesting/tessala/general/detail/FlatGeometry.h"

namespace tsl::general::testing {

inline Poly MakePoly(std::vector<Pt> v) {
    Poly p;
    p.v = std::move(v);
    Normalise(p);
    return p;
}

}  // namespace tsl::general::testing
