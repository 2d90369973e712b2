// Outline thinning of array gaps: reduction to a vertex count keeps the
// outline simple and covering the original, stops when no vertex
// qualifies; flat notches of large outlines are dropped.
#include <cmath>
#include <vector>

#include "nesting/tessala/tests/GeometryOracle.h"
#include <gtest/gtest.h>

#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/place/ArrayGaps.h"
#include "nesting/tessala/tests/EngineTestSupport.h"

using namespace tsl;

namespace {

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint, false>;

// The count is written from the point list, and ToBoost later walks exactly that many links, so it
// must match the corners appended. The caller owns the polygon and gives it back with
// FreePolygonList.
NestPolygon* PolyOf(const std::vector<std::pair<double, double>>& pts) {
    NestPolygon* p = NewPolygon();
    for (const auto& [x, y] : pts) {
        PolyVertex* v = NewVertex();
        v->x = x;
        v->y = y;
        AppendVertex(p, v);
    }
    p->count = static_cast<int32_t>(pts.size());
    ComputePolygonArea(p);
    return p;
}

// Steps by count, not up to a null link, so a count left wrong by a reduction shows up as a wrong
// shape here. The corners are pushed without repeating the first one; bg::correct closes the ring
// and turns it to the counter-clockwise order BPoly declares.
BPoly ToBoost(const NestPolygon* p) {
    BPoly b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) b.outer().push_back({v->x, v->y});
    bg::correct(b);
    return b;
}

// Counter-clockwise ring of `n` corners on radii alternating r1 and r2.
std::vector<std::pair<double, double>> Ring(int n, double r1, double r2) {
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < n; ++i) {
        // Even corners lie on r1 and odd ones on r2, so n must be even for the alternation to hold
        // across the seam. An odd corner is a notch only below r1 * cos(2 * pi / n): for 24
        // corners on 100 that is 96.6, so 90 dips inward.
        const double a = 2 * M_PI * i / n, r = i % 2 ? r2 : r1;
        v.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return v;
}

class ArrayGaps : public tsltest::CleanEngine {};

TEST_F(ArrayGaps, ReductionToACountCoversTheOriginalAndStops) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> pts;
        int32_t n, expect;
    } cases[] = {
        {"star of 20 to 10", Ring(20, 100, 60), 10, 10},
        {"star of 24 to 4", Ring(24, 100, 90), 4, 12},  // only the 12 notches can go
        {"convex: nothing qualifies", Ring(12, 100, 100), 10, 12},
        {"already small enough", Ring(8, 100, 60), 10, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestPolygon* p = PolyOf(c.pts);
        const BPoly before = ToBoost(p);
        // Works in place, hence the copy taken in `before`. Dropping a notch only adds area, while
        // dropping a convex corner would cut into the original; so the 24-corner star stops at its
        // 12 tips, short of the 4 asked for.
        ReducePolygonToCount(p, c.n);
        EXPECT_EQ(p->count, c.expect);
        const BPoly after = ToBoost(p);
        EXPECT_TRUE(bg::is_valid(after)) << "still a simple outline";
        std::vector<BPoly> outside;
        // One-sided on purpose: area gained by filling notches is allowed, and only what the
        // original has outside the result counts.
        bg::difference(before, after, outside);
        double a = 0;
        for (const auto& q : outside) a += bg::area(q);
        EXPECT_LT(a, 1e-6) << "the reduced outline covers the original";
        FreePolygonList(p);
    }
}

TEST_F(ArrayGaps, FlatNotchesOfLargeOutlinesAreDropped) {
    // With 120 corners on 500, the cross product at a notch is about 43 for a dip of 1.5 and about
    // 1534 for a dip of 30, one on each side of 100.
    Geo().limits.smallestPartArea = 2000;  // notches under a turn of 100 are flat
    struct Case {
        const char* what;
        int n;
        double dip;
        int32_t expect;
    } cases[] = {
        // 120 corners, every other one dipped: shallow dips go until 100 remain.
        {"shallow dips of a large ring", 120, 1.5, 100},
        {"deep notches stay", 120, 30, 120},
        {"fewer than 101 corners", 100, 1.5, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestPolygon* p = PolyOf(Ring(c.n, 500, 500 - c.dip));
        DropFlatVertices(p);
        EXPECT_EQ(p->count, c.expect);
        FreePolygonList(p);
    }
}

NestContour* ContourOf(const std::vector<std::pair<double, double>>& pts) {
    NestContour* c = NewContour();
    for (const auto& [x, y] : pts) {
        ArcVertex* v = NewArcVertex();
        v->x = x;
        v->y = y;
        AppendArcVertex(c, v);
    }
    c->count = static_cast<int32_t>(pts.size());
    ComputeContourArea(c);
    return c;
}

TEST_F(ArrayGaps, UnionOfContourListsKeepsEnclosedHoles) {
    // Two U shapes facing each other close a 60 x 40 hole between them.
    NestContour* lower = ContourOf({{0, 0}, {100, 0}, {100, 40}, {80, 40}, {80, 20}, {20, 20}, {20, 40}, {0, 40}});
    NestContour* upper = ContourOf({{0, 40}, {20, 40}, {20, 60}, {80, 60}, {80, 40}, {100, 40}, {100, 80}, {0, 80}});
    // A square over the right arm (a 20 x 10 overlap) and part of the notch.
    NestContour* square = ContourOf({{50, 30}, {150, 30}, {150, 130}, {50, 130}});
    struct Case {
        const char* what;
        NestContour* b;
        // The frame is 100 x 80 outside with 60 x 40 enclosed. The lower U alone is 4000 - 1200 =
        // 2800, and the square leaves its notch open to the left, so no hole forms.
        double outer, hole;
    } cases[] = {{"a frame around a hole", upper, 8000, 2400}, {"overlapping", square, 2800 + 10000 - 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestContour* u = UnionContourLists(lower, c.b, 1);
        ASSERT_NE(u, nullptr);
        double outer = 0, hole = 0;
        // Orientation tells the rings apart: clockwise ones are summed as holes, the rest as outer
        // outlines.
        for (NestContour* k = u; k; k = k->next) {
            ComputeContourArea(k);
            (IsContourClockwise(k) ? hole : outer) += std::fabs(k->area);
        }
        EXPECT_NEAR(outer, c.outer, 1e-6);
        EXPECT_NEAR(hole, c.hole, 1e-6);
        // Both cases join onto the same lower U, so a union that consumed it would spoil the
        // second case.
        EXPECT_EQ(lower->count, 8) << "inputs untouched";
        FreeContourList(u);
    }
    FreeContourList(lower);
    FreeContourList(upper);
    FreeContourList(square);
}

}  // namespace
