// Free rectangles, the free area from boxes, and the contact slides of
// polygon lists, each against an independent oracle on random input.
#include <cmath>
#include <random>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/pack/BoxFreeArea.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/pack/FreeRects.h"
#include "nesting/tessala/pack/PairTrials.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/GeometryOracle.h"

using namespace tsl;

namespace {

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint, false>;

// Corners are stored in the order given, so callers that draw random coordinates sort them with
// min and max first. The node comes back unlinked; the caller appends it or uses it as a list
// head.
BoxNode* Node(double x0, double y0, double x1, double y1) {
    BoxNode* n = NewBoxNode();
    SetBox(x0, y0, x1, y1, &n->box);
    return n;
}

// Strict on all four sides: a point on an edge belongs to neither of two boxes that share that
// edge.
bool InBox(const NestBox& b, double x, double y) { return x > b.minX && x < b.maxX && y > b.minY && y < b.maxY; }

class Pack : public tsltest::CleanEngine {};

// Each round keeps copies of the input boxes, subtracts, and then checks the result twice: no
// output piece may overlap an obstacle, and on a grid of sample points the output must cover
// exactly what the input covers outside the obstacles.
TEST_F(Pack, SubtractRectsLeavesDisjointPiecesOfFreeLessObstacles) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Even rounds run with direction 1 and odd rounds with 2. How the pieces are cut may
        // depend on it, but the covered area may not, so the same checks serve both.
        Engine().activeDirection = 1 + round % 2;
        BoxNode* free = nullptr;
        BoxNode* obstacles = nullptr;
        std::vector<NestBox> f0, o0;
        for (int i = 0; i < 3; ++i) {
            double a = u(rng), b = u(rng), c = u(rng), d = u(rng);
            // The added 1 keeps a box at least 1 wide and high when two draws nearly coincide. It
            // also lets a box reach 101, which is why the sample loops run up to 101.
            BoxNode* n = Node(std::min(a, b), std::min(c, d), std::max(a, b) + 1, std::max(c, d) + 1);
            // The box is copied now because SubtractRects rewrites the list through its head
            // pointer; the raster below needs the input as it was.
            f0.push_back(n->box);
            AppendBoxNode(&free, n);
        }
        for (int i = 0; i < 4; ++i) {
            double a = u(rng), b = u(rng), c = u(rng), d = u(rng);
            // Obstacles get a third of the drawn span plus 1, so draws of 10 and 70 give 10 to 31.
            // Being smaller than the free boxes, they tend to cut holes and notches instead of
            // swallowing a whole box.
            BoxNode* n = Node(std::min(a, b), std::min(c, d), std::min(a, b) + std::fabs(a - b) / 3 + 1,
                              std::min(c, d) + std::fabs(c - d) / 3 + 1);
            o0.push_back(n->box);
            AppendBoxNode(&obstacles, n);
        }
        // The free boxes of the input may overlap each other; only what each
        // covers less the obstacles counts, so compare cell by cell.
        SubtractRects(&free, obstacles);
        std::vector<NestBox> out;
        for (BoxNode* b = free; b; b = b->next) out.push_back(b->box);
        for (std::size_t i = 0; i < out.size(); ++i)
            for (const NestBox& o : o0) {
                // The width goes negative when the two boxes lie apart. Both width and height must
                // exceed 0.0001 to count as an overlap, so shared edges and rounding differences
                // pass.
                const double w = std::min(out[i].maxX, o.maxX) - std::max(out[i].minX, o.minX);
                const double h = std::min(out[i].maxY, o.maxY) - std::max(out[i].minY, o.minY);
                EXPECT_FALSE(w > 0.0001 && h > 0.0001) << "a piece overlaps an obstacle";
            }
        for (double x = 0.37; x < 101; x += 1.3)
            for (double y = 0.53; y < 101; y += 1.3) {
                bool inFree = false, inObstacle = false;
                for (const NestBox& b : f0) inFree |= InBox(b, x, y);
                for (const NestBox& b : o0) inObstacle |= InBox(b, x, y);
                bool inOut = false;
                for (const NestBox& b : out) inOut |= InBox(b, x, y);
                ASSERT_EQ(inOut, inFree && !inObstacle) << x << " " << y;
            }
    }
    // An obstacle that only touches leaves the rectangle as it is.
    BoxNode* free = Node(0, 0, 10, 10);
    // The two boxes share only the edge x = 10, an overlap of width 0. The result must stay one
    // node that still ends at 10, neither trimmed nor split.
    BoxNode* touch = Node(10, 0, 20, 10);
    SubtractRects(&free, touch);
    ASSERT_TRUE(free && !free->next);
    EXPECT_EQ(free->box.maxX, 10);
}

TEST_F(Pack, BoxFreeAreaMatchesARaster) {
    std::mt19937 rng(9);
    // Coordinates from -20 to 120 against a 100 x 80 sheet make boxes stick out over any side or
    // miss the sheet entirely, so clipping is tested along with the free area itself.
    std::uniform_real_distribution<double> u(-20, 120);
    NestBox sheet;
    SetBox(0, 0, 100, 80, &sheet);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        BoxNode* boxes = nullptr;
        // The count runs from 0 to 8. In round 9 it is 0 and neither extra case below applies, so
        // an empty list goes through the same raster check.
        const int n = round % 9;
        for (int i = 0; i < n; ++i) {
            double a = u(rng), b = u(rng), c = u(rng), d = u(rng);
            AppendBoxNode(&boxes, Node(std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)));
        }
        if (round % 7 == 0) AppendBoxNode(&boxes, Node(150, 150, 200, 200));  // wholly outside
        if (round % 5 == 0) {
            // Touching boxes within the merge distance.
            AppendBoxNode(&boxes, Node(10, 10, 30, 30));
            // The gap of 0.0005 is too narrow for the raster, which skips points within 0.002 of a
            // side. The vertex check further down covers it instead.
            AppendBoxNode(&boxes, Node(30.0005, 10, 50, 30));
        }
        std::vector<NestBox> clipped;
        NestPolygon* free = BoxFreeAreaPolygons(&sheet, boxes);
        // The boxes are read back after the call, so the raster compares against the list as
        // BoxFreeAreaPolygons leaves it, not as it was drawn.
        for (BoxNode* b = boxes; b; b = b->next) clipped.push_back(b->box);
        for (const NestPolygon* p = free; p; p = p->next) {
            EXPECT_GE(p->count, 4);
            for (const NestPolygon* q = p; q; q = q->next) (void)q;
        }
        for (double x = 0.31; x < 100; x += 0.97)
            for (double y = 0.29; y < 80; y += 0.97) {
                // Points within the merge distance of a box side are left out.
                bool nearSide = false, coveredHere = false;
                for (const NestBox& b : clipped) {
                    nearSide |= std::fabs(x - b.minX) < 0.002 || std::fabs(x - b.maxX) < 0.002 ||
                                std::fabs(y - b.minY) < 0.002 || std::fabs(y - b.maxY) < 0.002;
                    // A box no more than 0.001 wide or high counts as covering nothing, so what
                    // remains of a box at the sheet's edge may be dropped without failing the
                    // comparison.
                    coveredHere |= b.maxX - b.minX > 0.001 && b.maxY - b.minY > 0.001 && x > b.minX && x < b.maxX &&
                                   y > b.minY && y < b.maxY;
                }
                if (nearSide) continue;
                int rings = 0;
                // Free area is judged by parity over the rings. A point inside just an outer ring
                // counts 1 and is free; one that also lies inside an island ring counts 2 and is
                // covered.
                for (const NestPolygon* p = free; p; p = p->next) rings += PointInPolygonXY(p, x, y);
                ASSERT_EQ(rings % 2 == 1, !coveredHere) << x << " " << y;
            }
        int outer = 0;
        for (const NestPolygon* p = free; p; p = p->next) outer += PolygonSignedArea2(p) < 0;
        if (free) { EXPECT_GE(outer, 1) << "free regions run clockwise"; }
        if (round % 5 == 0) {
            // The two touching boxes together cover the area around x = 30 between y = 10 and 30,
            // so no ring may have a corner there. The vertex list is circular, hence the stop when
            // next is the head again.
            for (const NestPolygon* p = free; p; p = p->next)
                for (const PolyVertex* v = p->head; v; v = v->next == p->head ? nullptr : v->next)
                    EXPECT_FALSE(std::fabs(v->x - 30) < 0.0002 && v->y > 10.5 && v->y < 29.5) << "no sliver";
        }
        FreePolygonList(free);
        FreeBoxList(boxes);
    }
    // With a null list the whole sheet comes back as one ring of 100 x 80 = 8000. The area field
    // is positive here, although outer rings have a negative PolygonSignedArea2.
    BoxNode* none = nullptr;
    NestPolygon* whole = BoxFreeAreaPolygons(&sheet, none);
    ASSERT_TRUE(whole && !whole->next);
    EXPECT_NEAR(whole->area, 8000, 1e-9);
}

// Kept as a free-area list (outer rings only), the free area must not
// cover a box that free cells surround: the one piece reaching the far
// corner would otherwise take the parts under it as free.
TEST_F(Pack, BoxFreeAreaWithoutIslandsCoversEveryBox) {
    NestBox sheet;
    SetBox(0, 0, 100, 80, &sheet);
    struct Case {
        int32_t direction;
        double shadowX, shadowY;  // reached back to the start edge: covered
        double openX, openY;      // beside the box across the direction: free
    };
    // The shadow of the 50..60 x 40..60 box depends on the direction. With 1 it runs down to y = 0
    // and covers (55, 10); with 2 it runs left and covers (30, 50). Each case expects the other
    // case's shadow point to be free.
    for (const Case& c : {Case{1, 55, 10, 30, 50}, Case{2, 30, 50, 55, 10}}) {
        SCOPED_TRACE(c.direction);
        // This strip touches the sheet's left, lower and upper edges, so it only shortens the
        // outer ring. The other two boxes touch nothing, which gives the two island rings expected
        // from the plain call.
        BoxNode* boxes = Node(0, 0, 20, 80);       // along the start side
        AppendBoxNode(&boxes, Node(50, 40, 60, 60));  // free all round
        AppendBoxNode(&boxes, Node(70, 10, 75, 15));  // free all round
        NestPolygon* plain = BoxFreeAreaPolygons(&sheet, boxes);
        int plainIslands = 0;
        for (const NestPolygon* p = plain; p; p = p->next) plainIslands += PolygonSignedArea2(p) > 0;
        EXPECT_EQ(plainIslands, 2);
        NestPolygon* free = BoxFreeAreaWithoutIslands(&sheet, boxes, c.direction);
        ASSERT_NE(free, nullptr);
        // The sheet filling keeps the one ring that reaches the far corner.
        const NestPolygon* kept = nullptr;
        // The exact comparison works because no box reaches the corner (100, 80), so that vertex
        // is the sheet's own corner.
        for (const NestPolygon* p = free; p; p = p->next)
            for (const PolyVertex* v = p->head; v; v = v->next == p->head ? nullptr : v->next)
                if (v->x == 100 && v->y == 80) kept = p;
        ASSERT_NE(kept, nullptr);
        // Only the kept ring is asked, without the parity count over the other rings. An island
        // left as a separate ring would therefore go unnoticed, and (55, 50) would read as free.
        auto isFree = [&](double x, double y) { return PointInPolygonXY(kept, x, y) != 0; };
        for (const NestPolygon* p = free; p; p = p->next) EXPECT_LT(PolygonSignedArea2(p), 0) << "no island ring";
        EXPECT_FALSE(isFree(55, 50));
        EXPECT_FALSE(isFree(72, 12));
        EXPECT_FALSE(isFree(c.shadowX, c.shadowY));
        EXPECT_TRUE(isFree(c.openX, c.openY));
        EXPECT_TRUE(isFree(90, 70));
        // The caller's boxes are not changed.
        int n = 0;
        for (BoxNode* b = boxes; b; b = b->next) ++n;
        EXPECT_EQ(n, 3);
        EXPECT_EQ(boxes->next->box.minX, 50);
        FreePolygonList(plain);
        FreePolygonList(free);
        FreeBoxList(boxes);
    }
    // With no island the free area is the plain one.
    BoxNode* edge = Node(0, 0, 20, 80);
    NestPolygon* a = BoxFreeAreaPolygons(&sheet, edge);
    NestPolygon* b = BoxFreeAreaWithoutIslands(&sheet, edge, 1);
    // The strip leaves a single region from x = 20 to 100 over the full height, 6400 in area, so
    // both calls must return one ring with equal count and area.
    ASSERT_TRUE(a && b && !a->next && !b->next);
    EXPECT_EQ(a->count, b->count);
    EXPECT_NEAR(a->area, b->area, 1e-9);
    FreePolygonList(a);
    FreePolygonList(b);
    FreeBoxList(edge);
}

// The points are shifted by (dx, dy) while they are copied. The count must match the number of
// vertices, since ToBoost walks the ring by it. The caller frees the polygon.
NestPolygon* MakePoly(const std::vector<std::pair<double, double>>& pts, double dx, double dy) {
    NestPolygon* p = NewPolygon();
    for (const auto& [x, y] : pts) {
        PolyVertex* v = NewVertex();
        v->x = x + dx;
        v->y = y + dy;
        AppendVertex(p, v);
    }
    p->count = static_cast<int32_t>(pts.size());
    ComputePolygonArea(p);
    return p;
}

// Walks count vertices from the head and adds the shift without touching the source polygon. The
// final correct call closes the ring and fixes its winding, so either orientation may be passed
// in.
BPoly ToBoost(const NestPolygon* p, double dx, double dy) {
    BPoly b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) b.outer().push_back({v->x + dx, v->y + dy});
    bg::correct(b);
    return b;
}

// The largest shift toward -x (-y) before the moving polygon overlaps the
// fixed one, by bisection on the overlap area.
double Oracle(const NestPolygon* fixed, const NestPolygon* moving, bool alongX, double limit) {
    const BPoly f = ToBoost(fixed, 0, 0);
    // A positive s moves the polygon toward minus x or y. An overlap counts only above 1e-7 of
    // area, so plain touching is still free.
    auto overlaps = [&](double s) {
        std::vector<BPoly> out;
        bg::intersection(f, ToBoost(moving, alongX ? -s : 0, alongX ? 0 : -s), out);
        double a = 0;
        for (const auto& q : out) a += bg::area(q);
        return a > 1e-7;
    };
    if (!overlaps(limit)) {
        // Free all the way unless an overlap lies in between: sample.
        bool any = false;
        // Being free at the limit is not enough, as the polygon may have passed through the other
        // on the way. The path is sampled in 400 steps, 0.1875 each for a limit of 75.
        for (double s = 0; s <= limit && !any; s += limit / 400) any = overlaps(s);
        if (!any) return limit;
    }
    double lo = 0, hi = limit;
    // Concave outlines can overlap, come free and overlap again. Taking the first overlapping
    // sample as the upper end makes the bisection close in on the first contact instead of a later
    // one.
    for (double s = 0; s <= limit; s += limit / 400)
        if (overlaps(s)) {
            hi = s;
            break;
        }
    for (int i = 0; i < 60; ++i) {
        // Sixty halvings of a range of at most 75 exhaust double precision. The lower end is
        // returned because it is the last shift known to be free.
        const double mid = (lo + hi) / 2;
        (overlaps(mid) ? hi : lo) = mid;
    }
    return lo;
}

// Each ordered pair of shapes is slid along both axes from 80 away with a random sideways offset.
// A pair that does not meet within the limit must report the full 75.
TEST_F(Pack, ListSlidesAgainstABisectionOracle) {
    const std::vector<std::vector<std::pair<double, double>>> shapes = {
        {{0, 0}, {40, 0}, {40, 20}, {0, 20}},
        {{0, 0}, {30, 0}, {0, 30}},
        {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}},
        {{0, 0}, {20, 5}, {40, 0}, {35, 20}, {40, 40}, {20, 35}, {0, 40}, {5, 20}},
        {{0, 0}, {50, 0}, {50, 40}, {35, 40}, {35, 12}, {15, 12}, {15, 40}, {0, 40}},
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> off(-15, 15);
    int checked = 0;
    for (std::size_t a = 0; a < shapes.size(); ++a)
        for (std::size_t b = 0; b < shapes.size(); ++b)
            for (bool alongX : {true, false}) {
                const double lateral = off(rng);
                NestPolygon* fixed = MakePoly(shapes[a], 0, 0);
                NestPolygon* moving =
                    alongX ? MakePoly(shapes[b], 80, lateral) : MakePoly(shapes[b], lateral, 80);
                const double limit = 75;
                double d = 0;
                const int ok = alongX ? ListSlideDistanceX(fixed, nullptr, nullptr, moving, &d, limit, 0)
                                      : ListSlideDistanceY(fixed, nullptr, nullptr, moving, &d, limit, 0);
                // The oracle ignores 1e-7 of overlap, so it can lie slightly past true contact: a
                // right-angled tip pushed squarely into an edge has that area at a depth of about
                // 0.0003. The tolerance for stopping short is accordingly the wider one.
                const double expect = Oracle(fixed, moving, alongX, limit);
                SCOPED_TRACE(std::to_string(a) + "-" + std::to_string(b) + (alongX ? " x" : " y"));
                EXPECT_EQ(ok, 1);
                EXPECT_LE(d, expect + 5e-4) << "never past contact";
                EXPECT_GE(d, expect - 1e-3) << "never short of contact";
                ++checked;
                FreePolygonList(fixed);
                FreePolygonList(moving);
            }
    EXPECT_EQ(checked, 50);
}

// The pair search leaves a stack unslid when its pitch bound already rules
// it out: the bound must never exceed the pitch at which the copy really
// comes to rest, and on convex outlines it should be close to it.
TEST_F(Pack, StackPitchBoundStaysBelowTheRestingPitch) {
    using tsltest::Pts;
    std::mt19937 rng(2112);
    std::uniform_real_distribution<double> u(0, 1);
    const std::vector<Pts> shapes = {tsltest::Rect(0, 0, 40, 20), tsltest::LShape(60, 40, 30, 25),
                                     tsltest::Star(5, 30, 12),     tsltest::RegularPolygon(90, 25),
                                     tsltest::SwimPiece(),         tsltest::TrousersPiece()};
    int clean = 0, tight = 0, convex = 0;
    const int trials = 180;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Parity picks the axis and trial / 2 the shape, so each shape is tried along both. Trial
        // 15 slides along x with 15 / 2 = 7, which gives shape 0, turned by half since 7 % 3 is 1.
        // Index 6 stands for a new random polygon.
        const bool alongX = trial % 2 == 1;
        const std::size_t shape = (trial / 2) % (shapes.size() + 1);
        const Pts base = shape == shapes.size() ? tsltest::RandomPolygon(rng, 20, 8, 30) : shapes[shape];
        Pts other = (trial / 2) % 3 == 1 ? tsltest::Rotated(base, M_PI) : base;
        NestPolygon* lower = tsltest::MakePolygon(base);
        NestPolygon* upper = tsltest::MakePolygon(other);
        NestBox lb, ub;
        GetPolygonBox(lower, &lb);
        GetPolygonBox(upper, &ub);
        // The copy over the first's box, shifted across the stacking by a
        // part of the box.
        const double across = (u(rng) - 0.5) * (alongX ? lb.height : lb.width);
        // Aligning the lower left box corners puts the copy at pitch 0 along the stacking axis.
        // The pitch computed after the slide relies on this start.
        MovePolygon(upper, alongX ? lb.minX - ub.minX : lb.minX - ub.minX + across,
                    alongX ? lb.minY - ub.minY + across : lb.minY - ub.minY);
        CoordArrays la, ua;
        // The arrays are taken before the copy is moved away, so the bound refers to the aligned
        // position. One count serves both because the copy has the same points, at most rotated.
        const int32_t n = PolygonToArrays(lower, la);
        PolygonToArrays(upper, ua);
        const double bound = StackPitchBound(la, ua, n, alongX);
        // Slide the copy from far away onto the first one.
        const double far = 3 * (lb.width + lb.height);
        NestSweep* sweep = NewSweep();
        if (alongX) MovePolygonX(upper, far);
        else MovePolygonY(upper, far);
        // The sweep is loaded after the move so that it sees the copy at its far position; its
        // first argument must match the slide axis, 1 for x and 2 for y.
        LoadSweep(alongX ? 1 : 2, sweep, lower, upper);
        double d = 0;
        if (alongX) SlideDistanceX(sweep, lower, upper, &d);
        else SlideDistanceY(sweep, lower, upper, &d);
        if (alongX) MovePolygonX(upper, -d);
        else MovePolygonY(upper, -d);
        FreeSweep(sweep);
        const Pts restA = tsltest::PointsOf(lower), restB = tsltest::PointsOf(upper);
        // Judge only slides that end in a clean contact.
        if (!tsltest::Penetrate(restA, restB, 1e-6) && tsltest::Distance(restA, restB) < 1e-5) {
            ++clean;
            // The copy went out by far and came back by d. For two 40 x 20 rectangles stacked in
            // y, far is 180, d is 160 and the pitch is 20.
            const double pitch = far - d;
            EXPECT_LE(bound, pitch + 1e-6);
            if (shape == 0 || shape == 3) {
                ++convex;
                // The margin is 1 % of the box size along the stacking axis, 0.2 for the 20 high
                // rectangle.
                if (bound >= pitch - 0.01 * (alongX ? lb.width : lb.height)) ++tight;
            }
        }
        FreePolygonList(lower);
        FreePolygonList(upper);
    }
    // Unclean slides are skipped above, so this keeps the test from passing on too few samples:
    // more than 162 of the 180 trials must have been judged.
    EXPECT_GT(clean, trials * 9 / 10);
    EXPECT_EQ(tight, convex) << "the bound should be within 1 % of the pitch on convex outlines";
}

}  // namespace
