// Slide distances and clearance shifts against a bisection oracle, and the
// unions of touching pairs against the oracle's area.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/MergeGeometry.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/SweepUnion.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"

namespace tsltest {
namespace {

using namespace tsl;

class SlideMergeTest : public CleanEngine {};

std::vector<double> Candidates(const Pts& a, const Pts& b, int mode, bool both) {
    NestPolygon* pa = MakePolygon(a);
    NestPolygon* pb = MakePolygon(b);
    NestSweep* s = NewSweep();
    LoadSweep(mode, s, pa, pb);
    if (both)
        RunSweepBothPasses(s);
    else
        ResetSweep(s);
    std::vector<double> v;
    ValueNode* list = TakeSweepCandidates();
    for (ValueNode* n = list; n; n = n->next) v.push_back(n->value);
    if (list) FreeAngleList(list);
    FreeSweep(s);
    return v;
}

TEST_F(SlideMergeTest, CandidatesOfTwoUnitSquares) {
    const std::vector<double> expected = {2, 3, 4};
    EXPECT_EQ(Candidates(Rect(0, 0, 1, 1), Rect(3, 0, 4, 1), 1, false), expected);
    EXPECT_EQ(Candidates(Rect(0, 0, 1, 1), Rect(3, 0, 4, 1), 1, true), expected);
    EXPECT_EQ(Candidates(Rect(0, 0, 1, 1), Rect(0, 3, 1, 4), 2, false), expected);
    // Lying entirely on the +x side of the fixed one: nothing to meet.
    EXPECT_TRUE(Candidates(Rect(3, 0, 4, 1), Rect(0, 0, 1, 1), 1, false).empty());
}

TEST_F(SlideMergeTest, InsertValueSortedKeepsNearDuplicatesOnce) {
    ValueNode* list = nullptr;
    for (double v : {3.0, 1.0, 2.0, 1.0000005, 3.0000001, 2.5}) {
        ValueNode* n = NewCoordNode();
        n->value = v;
        list = InsertValueSorted(list, n);
    }
    std::vector<double> got;
    for (ValueNode* n = list; n; n = n->next) got.push_back(n->value);
    EXPECT_EQ(got, (std::vector<double>{1.0, 2.0, 2.5, 3.0}));
}

// The shift at which b, moved toward -x (or -y), first meets a: by bisection
// on the oracle's distance. With b placed beside a across the motion, the
// first contact blocks: a shift beyond it overlaps.
double BlockingShift(const Pts& a, const Pts& b, bool alongX) {
    auto moved = [&](double c) { return alongX ? Moved(b, -c, 0) : Moved(b, 0, -c); };
    // March in small steps: a doubling search could jump past a.
    double lo = 0, hi = 0.25;
    while (Distance(a, moved(hi)) > 0) {
        lo = hi;
        hi += 0.25;
    }
    for (int k = 0; k < 70; ++k) {
        const double mid = (lo + hi) / 2;
        if (Distance(a, moved(mid)) > 0)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

struct SlideCase {
    std::string name;
    Pts a, b;
};

std::vector<SlideCase> SlideTable() {
    struct Shape {
        const char* name;
        Pts pts;
    };
    const Shape shapes[] = {
        {"rectangle", Rect(0, 0, 10, 4)},
        {"square", Rect(0, 0, 5, 5)},
        {"L", LShape(10, 10, 5, 5)},
        {"triangle", {{0, 0}, {8, 0}, {3, 6}}},
        {"swim", SwimPiece()},
        {"trousers", TrousersPiece()},
        {"star", Star(40, 10, 7)},
    };
    const double turns[] = {0, 0.3, 1.1, M_PI, 2.2};
    std::vector<SlideCase> cases;
    int k = 0;
    for (const Shape& sa : shapes) {
        for (const Shape& sb : shapes) {
            if ((k++ % 2) != 0) continue;  // about half of the pairs
            const double ta = turns[k % 5], tb = turns[(k * 3 + 1) % 5];
            Pts a = Rotated(sa.pts, ta);
            Pts b = Rotated(sb.pts, tb);
            NestBox ba, bb;
            // Place b to the right of a with overlapping y ranges.
            double ax1 = -1e9, ay0 = 1e9, ay1 = -1e9, bx0 = 1e9, by0 = 1e9, by1 = -1e9;
            for (const XY& p : a) {
                ax1 = std::max(ax1, p.x);
                ay0 = std::min(ay0, p.y);
                ay1 = std::max(ay1, p.y);
            }
            for (const XY& p : b) {
                bx0 = std::min(bx0, p.x);
                by0 = std::min(by0, p.y);
                by1 = std::max(by1, p.y);
            }
            const double dy = (ay0 + ay1) / 2 - (by0 + by1) / 2 + 0.13 * (ay1 - ay0) * ((k % 3) - 1);
            b = Moved(b, ax1 - bx0 + 3.7, dy);
            cases.push_back({std::string(sa.name) + "/" + sb.name, a, b});
        }
    }
    return cases;
}

TEST_F(SlideMergeTest, ClearanceShiftsAgreeWithBisection) {
    const std::vector<SlideCase> table = SlideTable();
    ASSERT_GE(table.size(), 24u);
    for (const SlideCase& c : table) {
        for (int axis = 0; axis < 2; ++axis) {
            const bool alongX = axis == 0;
            // For y, turn the whole case a quarter so b lies above a.
            const Pts a = alongX ? c.a : Rotated(c.a, M_PI / 2);
            const Pts b = alongX ? c.b : Rotated(c.b, M_PI / 2);
            const double oracle = BlockingShift(a, b, alongX);
            NestPolygon* pa = MakePolygon(a);
            NestPolygon* pb = MakePolygon(b);
            double d = -1;
            const int found = alongX ? ClearanceShiftX(pa, pb, &d) : ClearanceShiftY(pa, pb, &d);
            EXPECT_EQ(found, 1) << c.name;
            // Never short of the contact; beyond it only by the engine's
            // 0.0001 tolerance along a steep edge.
            EXPECT_GE(d, oracle - 1e-6) << c.name << (alongX ? " x" : " y");
            EXPECT_LE(d, oracle + 5e-4) << c.name << (alongX ? " x" : " y");
            // b is left where it was.
            EXPECT_EQ(PointsOf(pb).front().x, b.front().x);
            // The sweep-based slide finds the same contact.
            NestSweep* s = NewSweep();
            LoadSweep(alongX ? 1 : 2, s, pa, pb);
            double sd = 0;
            if (alongX)
                SlideDistanceX(s, pa, pb, &sd);
            else
                SlideDistanceY(s, pa, pb, &sd);
            EXPECT_NEAR(sd, d, 1e-9) << c.name << " slide " << (alongX ? "x" : "y");
            FreeSweep(s);
            FreePolygonList(pa);
            FreePolygonList(pb);
        }
    }
}

TEST_F(SlideMergeTest, ClearanceShiftOfOverlappingOrTouchingPairs) {
    NestPolygon* a = MakePolygon(Rect(0, 0, 2, 2));
    NestPolygon* b = MakePolygon(Rect(1, 1, 3, 3));
    double d = 7;
    EXPECT_EQ(ClearanceShiftX(a, b, &d), 0);
    EXPECT_EQ(d, 7);  // X leaves d as it was
    EXPECT_EQ(ClearanceShiftY(a, b, &d), 0);
    EXPECT_EQ(d, 0);  // Y clears it first
    // Touching at the start and blocked at once: found with d = 0.
    NestPolygon* c = MakePolygon(Rect(2, 0, 3, 2));
    EXPECT_EQ(ClearanceShiftX(a, c, &d), 1);
    EXPECT_NEAR(d, 0, 1e-9);
    // Resting on top: it slides along the top edge while it touches.
    NestPolygon* top = MakePolygon(Rect(4, 2, 5, 3));
    EXPECT_EQ(ClearanceShiftX(a, top, &d), 1);
    EXPECT_GE(d, 2);
}

TEST_F(SlideMergeTest, EdgeGaps) {
    NestPolygon* a = MakePolygon(Rect(0, 0, 2, 2));
    NestPolygon* b = MakePolygon(Moved(Rotated(Rect(0, 0, 1, 1), 0.4), 5, 0.5));
    double d;
    EdgeGapX(a, b, &d);
    EXPECT_NEAR(d, BlockingShift(PointsOf(a), PointsOf(b), true), 1e-6);
    NestPolygon* far = MakePolygon(Rect(5, 10, 6, 11));
    EdgeGapX(a, far, &d);
    EXPECT_EQ(d, 1e32);
}

// Touching pairs: the sweep's union and the contour merge both have the
// oracle's union area.
TEST_F(SlideMergeTest, UnionsOfTouchingPairsHaveTheOracleArea) {
    const std::vector<SlideCase> table = SlideTable();
    int checked = 0;
    for (const SlideCase& c : table) {
        const double shift = BlockingShift(c.a, c.b, true);
        const Pts b = Moved(c.b, -shift, 0);
        if (OracleRelation(c.a, b) != 2) continue;
        const double expected = UnionArea(c.a, b);
        NestPolygon* pa = MakePolygon(c.a);
        NestPolygon* pb = MakePolygon(b);
        NestRegion* regions = nullptr;
        NestPolygon* u = UnionPolygons(2, pa, pb, &regions);
        ASSERT_NE(u, nullptr) << c.name;
        double area = std::fabs(RingArea(PointsOf(u)));
        for (NestRegion* r = regions; r; r = r->next) area += 0;  // pockets are outside the union
        EXPECT_NEAR(area, expected, 1e-3 * expected) << c.name;
        FreePolygonList(u);
        // The contour merge needs two crossings; the retry shifts b onto a.
        NestPolygon* m = MergePolygonsRetry(pa, pb, 0);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_NEAR(std::fabs(RingArea(PointsOf(m))), expected, 1e-3 * expected) << c.name << " merge";
        FreePolygonList(m);
        ++checked;
    }
    EXPECT_GE(checked, 15);
}

TEST_F(SlideMergeTest, MergeCases) {
    auto merge = [](const Pts& a, const Pts& b, int keepAll, int* status) {
        NestPolygon* pa = MakePolygon(a);
        NestPolygon* pb = MakePolygon(b);
        return MergePolygons(&pa, &pb, keepAll, status);
    };
    int status = -1;
    NestPolygon* r = merge(Rect(0, 0, 2, 2), Rect(1, 1, 3, 3), 0, &status);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(r->count, 8);
    EXPECT_NEAR(r->area, 7, 1e-9);
    r = merge(Rect(0, 0, 1, 1), Rect(3, 0, 4, 1), 0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(r->area, 1, 1e-9);
    EXPECT_EQ(r->next, nullptr);
    r = merge(Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), 0, &status);
    EXPECT_NEAR(r->area, 100, 1e-9);
    r = merge(Rect(0, 0, 10, 10), Reversed(Rect(2, 2, 3, 3)), 1, &status);
    ASSERT_NE(r->next, nullptr);
    EXPECT_NEAR(r->area, 100, 1e-9);
    EXPECT_NEAR(r->next->area, 1, 1e-9);
    r = merge(Rect(0, 0, 10, 10), Reversed(Rect(2, 2, 3, 3)), 0, &status);
    EXPECT_EQ(r->next, nullptr);
    r = merge(Rect(0, 0, 1, 1), Rect(1, 0, 2, 1), 0, &status);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->area, 2, 1e-9);
    EXPECT_EQ(r->count, 4);
    // A clockwise free area less a part pushed into its corner.
    r = merge(Reversed(Rect(0, 0, 10, 10)), Rect(-1, -1, 3, 3), 0, &status);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->area, 91, 1e-9);
}

TEST_F(SlideMergeTest, CircleOperandMergesLikeTwoHalfCircles) {
    auto circleUnion = [](bool asArcs) {
        NestContour* sq = PolygonToContour(MakePolygon(Rect(0, 0, 4, 4)));
        NestContour* c = NewContour();
        ArcVertex* v = NewArcVertex();
        v->x = 4;
        v->y = 2;
        v->bulge = 1.5;
        AppendArcVertex(c, v);
        c->count = 1;
        if (asArcs) CircleToArcs(c);
        int status;
        NestContour* r = MergeContours(&sq, &c, 0, &status);
        ComputeContourArea(r);
        return r->area;
    };
    const double expected = 16 + M_PI * 1.5 * 1.5 / 2;
    EXPECT_NEAR(circleUnion(false), expected, 1e-6);
    EXPECT_NEAR(circleUnion(true), expected, 1e-6);
}

TEST_F(SlideMergeTest, UnionPolygonListBridgesGaps) {
    NestPolygon* list = MakePolygon(Rect(0, 0, 2, 2));
    list->next = MakePolygon(Rect(2.5, 0, 4.5, 2));
    NestPolygon* outline = nullptr;
    NestPolygon* holes = nullptr;
    ASSERT_EQ(UnionPolygonList(list, &outline, &holes, 1.0), 1);
    ASSERT_NE(outline, nullptr);
    EXPECT_GT(outline->area, 8.0);
    EXPECT_LT(outline->area, 8.2);
    NestPolygon* probe = MakePolygon(Rect(3, 0.5, 4, 1.5));
    EXPECT_TRUE(ContainsAllVertices(outline, probe));
}

TEST_F(SlideMergeTest, MergeRetryJoinsPolygonsThatOnlyTouch) {
    NestPolygon* a = MakePolygon(Rect(0, 0, 1, 1));
    NestPolygon* b = MakePolygon(Rect(1, 0.2, 2, 0.8));
    NestPolygon* r = MergePolygonsRetry(a, b, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->area, 1.6, 1e-3);
    EXPECT_EQ(a->count, 4);  // inputs untouched
}

}  // namespace
}  // namespace tsltest
