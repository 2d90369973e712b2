// Small problems of quarter-turned parts for the separation phases' tests,
// and the exact check of a layout they make.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nesting/tessala/general/detail/BottomLeft.h"
#include "nesting/tessala/general/detail/FlatGeometry.h"

namespace tsl::general::testing {

struct PartCopies {
    Poly outline;
    int count = 1;
};

// A width x length sheet (a strip where `length` is long), one part type
// per entry, each at the given quarter turns.
inline Problem ProblemOf(double width, double length, const std::vector<PartCopies>& parts,
                         const std::vector<int>& quarters) {
    Problem pr;
    pr.width = width;
    pr.length = length;
    pr.separate = true;
    for (const PartCopies& part : parts) {
        TypeInfo t;
        t.count = part.count;
        t.area = part.outline.area;
        for (int q : quarters) {
            Poly p = part.outline;
            for (int k = 0; k < q; ++k)
                for (Pt& c : p.v) c = {-c.y, c.x};
            Normalise(p);
            Orientation o;
            o.type = static_cast<int>(pr.types.size());
            o.angle = 90.0 * q;
            o.poly = p;
            t.orientations.push_back(static_cast<int>(pr.orientations.size()));
            pr.orientations.push_back(o);
        }
        pr.types.push_back(t);
    }
    return pr;
}

// Every copy of the layout inside the sheet up to `length` and clear of the
// others by the exact outline test; gives the copies laid of each type.
inline std::vector<int> ExpectClear(const Problem& pr, const Trial& t, double length, const std::string& what) {
    std::vector<int> seen(pr.types.size(), 0);
    for (std::size_t i = 0; i < t.placed.size(); ++i) {
        const Placed& a = t.placed[i];
        ++seen[static_cast<std::size_t>(pr.orientations[a.orientation].type)];
        const Poly pa = Translated(pr.orientations[a.orientation].poly, a.x, a.y);
        EXPECT_TRUE(pa.minX >= -1e-9 && pa.maxX <= pr.width + 1e-9 && pa.minY >= -1e-9 && pa.maxY <= length + 1e-9)
            << what << " copy " << i;
        for (std::size_t j = i + 1; j < t.placed.size(); ++j) {
            const Placed& b = t.placed[j];
            EXPECT_FALSE(Overlaps(pa, pr.orientations[b.orientation].poly, b.x, b.y)) << what << " " << i << " " << j;
        }
    }
    return seen;
}

}  // namespace tsl::general::testing
