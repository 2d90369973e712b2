// The shape of a geometry list as the wireframe tools report it, one
// "name value" line each: records, chains, lines, arcs, points, extents
// (computed here) and whether it is 3-D.
#pragma once

#include <string>

#include "lib/importgeom/GeomList.h"

namespace imp {

struct WireframeCounts {
    long chains = 0, lines = 0, arcs = 0, points = 0;
};

WireframeCounts CountElements(GeomList& list);
// "%.6f" with no "-0.000000".
std::string InfoReal(double v);
std::string WireframeSummary(GeomList& list);

}  // namespace imp
