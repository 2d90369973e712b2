// Shapes and pairs of the part preparation on converted jobs: the pair
// acceptance rules, self pairs against two single boxes, two right triangles
// pairing into a square, the four-copy rule, the quarter turn, and the
// quantity, grain, angle and fit checks.
#include <cmath>
#include <functional>
#include <string>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/nest/Pairs.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/PairTrials.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/GeometryOracle.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint, false>;

// The orientation set by bg::correct matters for the sums below: an outline running clockwise
// would otherwise enter with a negative area and cancel the others.
BPoly ToBoost(const NestPolygon* p) {
    BPoly b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) b.outer().push_back({v->x, v->y});
    bg::correct(b);
    return b;
}

// Adds the edges to the part being entered, closing the ring from the last point to the first.
// AddLine wants the start and the extent of an edge.
void Poly(std::initializer_list<std::pair<double, double>> pts) {
    const std::vector<std::pair<double, double>> v(pts);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % v.size()];
        AddLine(a.first, a.second, b.first - a.first, b.second - a.second, 1);
    }
}

// The order in a test is Part for each type, Prepare, then the builders: self pairs first, since
// the quad and turned shapes are made from what is already there.
class Shapes : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    }
    // The outline callback has to run before EndPart, while the part is still open. No angle list
    // means free turning.
    void Part(const char* name, int32_t qty, std::function<void()> outline, int32_t angles = 0,
              const double* list = nullptr) {
        AddPart(name, qty, 0, angles, list, 0, 1, kNoGrain, 0);
        outline();
        EndPart();
    }
    void Prepare() {
        ASSERT_EQ(tsltest::ErrorOf([] {
                      ApplySettings();
                      PrepareNestInput();
                      InitSingleShapes(Engine().runPartList);
                  }),
                  -1);
    }
    // Picks the i-th entry of the run list, which the tests take to be in the order of their Part
    // calls. There is no end check, so i must be below the number of types.
    static PartType* Type(int i = 0) {
        PartRef* r = Engine().runPartList;
        while (i-- > 0) r = r->next;
        return r->partType;
    }
    tsltest::TempJob job;
};

// The member placements of a shape put each member outline where the shape's
// outline is: the placed members cover the outline's area and do not overlap.
void ExpectMembersFormTheOutline(const NestShape* s) {
    // Three checks together: no two members overlap, none reaches outside the outline, and the box
    // is at least as large as their summed areas. The shape must still have its outline, so this
    // does not serve grid shapes after RebuildGridShapes, which drops it.
    double members = 0;
    std::vector<BPoly> placed;
    for (const PartEntry* e = s->members; e; e = e->next)
        for (const NestPlacement* p = e->placements; p; p = p->next) {
            // A fresh polygon in the shape's frame; the Boost copy outlives it, so it can be freed
            // within the loop.
            NestPolygon* c = PlacedMemberOutline(e->partType, e->partType->outline, p);
            placed.push_back(ToBoost(c));
            members += bg::area(placed.back());
            FreePolygonList(c);
        }
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            std::vector<BPoly> both;
            bg::intersection(placed[i], placed[j], both);
            double a = 0;
            for (const auto& q : both) a += bg::area(q);
            EXPECT_LT(a, 0.01) << "members " << i << " and " << j << " overlap";
        }
    const BPoly outline = ToBoost(s->outline);
    for (const BPoly& m : placed) {
        std::vector<BPoly> outside;
        // Member less outline, so gaps the outline covers beyond its members are not counted here.
        bg::difference(m, outline, outside);
        double a = 0;
        for (const auto& q : outside) a += bg::area(q);
        EXPECT_LT(a, 0.05) << "a member sticks out of the shape's outline";
    }
    EXPECT_GE(s->box.area + 1e-6, members);
}

TEST_F(Shapes, MakeShapeAcceptsSideBySideAndRefusesOffsetStacks) {
    Part("R", 2, [] { Poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}}); });
    Prepare();
    PartType* r = Type();
    PairArrays& w = PairWork();
    // Lays out by hand what MakeShape reads: the two outlines in the shared work arrays, the
    // second one shifted, and the box round both. The arrays count from 1, hence the loop from 1
    // to count2. A shift of (100, 0) gives a box of 200 x 50, one of (100, 50) a box of 200 x 100.
    auto load = [&](double dx, double dy) {
        w.count = PolygonToArrays(r->outline, w.first);
        w.count2 = PolygonToArrays(r->outline, w.second);
        for (int32_t i = 1; i <= w.count2; ++i) {
            w.second.x[i] += dx;
            w.second.y[i] += dy;
        }
        NestBox box;
        SetBox(std::min(0.0, dx), std::min(0.0, dy), std::max(100.0, 100 + dx), std::max(50.0, 50 + dy), &box);
        return box;
    };
    NestBox box = load(100, 0);
    NestShape* side = MakeShape(2, 0, &box, r, r);
    // The box of 10000 is exactly filled by two parts of 5000. The stack tried later needs 20000
    // for the same two parts and is refused.
    ASSERT_NE(side, nullptr);
    EXPECT_NEAR(side->box.width, 200, 1e-9);
    EXPECT_NEAR(side->box.height, 50, 1e-9);
    // An accepted shape is also entered on the part type, under its kind and in the list of pairs.
    EXPECT_EQ(r->shapesByKind[2], side);
    EXPECT_EQ(r->pairShapes[2][0], side);
    ExpectMembersFormTheOutline(side);
    // Both slots are emptied by hand; otherwise the first shape would still stand there and the
    // check after the refused call could not show that nothing was entered.
    r->shapesByKind[2] = r->pairShapes[2][0] = nullptr;
    box = load(100, 50);
    EXPECT_EQ(MakeShape(2, 0, &box, r, r), nullptr) << "200 x 100 from two 100 x 50";
    EXPECT_EQ(r->shapesByKind[2], nullptr);
}

TEST_F(Shapes, SelfPairsBeatTwoSingleBoxes) {
    Part("TRI", 10, [] { Poly({{0, 0}, {100, 0}, {0, 100}}); });
    Part("L", 10, [] { Poly({{0, 0}, {80, 0}, {80, 20}, {20, 20}, {20, 60}, {0, 60}}); });
    Part("TRAP", 10, [] { Poly({{0, 0}, {120, 0}, {90, 40}, {30, 40}}); });
    Prepare();
    BuildSelfPairShapes(Engine().runPartList);
    for (int i = 0; i < 3; ++i) {
        PartType* pt = Type(i);
        SCOPED_TRACE(pt->name);
        const NestShape* pair = pt->shapesByKind[2];
        ASSERT_NE(pair, nullptr);
        // The 1 taken off asks for a real gain, not one from rounding.
        EXPECT_LT(pair->box.area, 2 * pt->shapesByKind[0]->box.area - 1);
        ExpectMembersFormTheOutline(pair);
        ASSERT_NE(pair->members, nullptr);
        EXPECT_EQ(pair->members->copies, 2);
    }
    // Two right triangles make the square of their legs.
    const NestShape* sq = Type(0)->shapesByKind[2];
    // Each triangle has 5000, so an outline of 10000 means that the two were joined along the long
    // side without a gap.
    EXPECT_NEAR(sq->box.area, 100 * 100, 1.0);
    EXPECT_NEAR(sq->outline->area, 100 * 100, 1.0);
}

// Curved, holed and concave outlines: the self pair's two members end in
// contact without overlapping (judged on the placed outlines, not by the
// search's own tests), in a box no larger than two single boxes (a U and a
// cross do no better).
TEST_F(Shapes, SelfPairsOfCurvedAndConcaveOutlinesTouchWithoutOverlap) {
    // A wavy ring of 60 corners with four arcs, a round and a square hole.
    Part("WAVY", 6, [] {
        const double r = 40;
        const int straight = 56;
        double px = r, py = 0;
        for (int i = 1; i <= straight; ++i) {
            const double a = 2 * M_PI * i / straight;
            const double rr = r * (1 + 0.08 * std::sin(5 * a + 1));
            double nx = rr * std::cos(a), ny = rr * std::sin(a);
            // Ends the last step exactly on the starting point. The wave alone would end at about
            // 40 * (1 + 0.08 * sin 1) = 42.7 and leave the contour open.
            if (i == straight) nx = r, ny = 0;
            // Every fourteenth step, except the closing one, becomes a half circle over its chord:
            // the centre is the chord's midpoint and the start angle points back to the previous
            // point. The contour runs counter-clockwise, so the sweep of -pi bows the arc into the
            // part and makes a small hollow.
            if (i % (straight / 4) == 0 && i != straight) {
                const double cx = (px + nx) / 2, cy = (py + ny) / 2;
                AddArc(cx, cy, std::hypot(nx - px, ny - py) / 2, std::atan2(py - cy, px - cx), -M_PI, 1);
            } else {
                AddLine(px, py, nx - px, ny - py, 1);
            }
            px = nx;
            py = ny;
        }
        // The holes pass 0 as last argument where the outer contour passes 1. The round one has
        // radius 5 about (-13.3, 0), the square one runs from (8, -5) to (18, 5), so the two stay
        // clear of each other and of the rim.
        AddArc(-r / 3, 0, r / 8, 0, 2 * M_PI, 0);
        AddLine(r / 5, -r / 8, r / 4, 0, 0);
        AddLine(r / 5 + r / 4, -r / 8, 0, r / 4, 0);
        AddLine(r / 5 + r / 4, r / 8, -r / 4, 0, 0);
        AddLine(r / 5, r / 8, 0, -r / 4, 0);
    });
    Part("U", 6, [] { Poly({{0, 0}, {90, 0}, {90, 60}, {65, 60}, {65, 20}, {25, 20}, {25, 60}, {0, 60}}); });
    Part("CROSS", 6, [] {
        Poly({{20, 0}, {40, 0}, {40, 20}, {60, 20}, {60, 40}, {40, 40}, {40, 60}, {20, 60}, {20, 40}, {0, 40}, {0, 20}, {20, 20}});
    });
    Part("HOOK", 6, [] { Poly({{0, 0}, {12, 0}, {16, 30}, {20, 0}, {32, 0}, {30, 50}, {2, 50}}); });
    Prepare();
    BuildSelfPairShapes(Engine().runPartList);
    for (int i = 0; i < 4; ++i) {
        PartType* pt = Type(i);
        SCOPED_TRACE(pt->name);
        const NestShape* pair = pt->shapesByKind[2];
        ASSERT_NE(pair, nullptr);
        EXPECT_LE(pair->box.area, 2 * pt->shapesByKind[0]->box.area + 1e-6);
        std::vector<tsltest::Pts> placed;
        for (const PartEntry* e = pair->members; e; e = e->next)
            for (const NestPlacement* p = e->placements; p; p = p->next) {
                NestPolygon* c = PlacedMemberOutline(e->partType, e->partType->outline, p);
                placed.push_back(tsltest::PointsOf(c));
                FreePolygonList(c);
            }
        ASSERT_EQ(placed.size(), 2u);
        // The two limits enclose contact from both sides: the members may sink into each other by
        // no more than about 1e-5 and may stand apart by less than 1e-4.
        EXPECT_FALSE(tsltest::Penetrate(placed[0], placed[1], 1e-5));
        EXPECT_LT(tsltest::Distance(placed[0], placed[1]), 1e-4);
    }
}

// Both types have the same triangle, so the quantity is what sets them apart. Q3 cannot supply
// four copies. Q4 can, but its pair is the full 100 x 100 square, which leaves four copies nothing
// to gain.
TEST_F(Shapes, FourCopiesOnlyForPoorlyFilledPairsOfFourOrMore) {
    Part("Q3", 3, [] { Poly({{0, 0}, {100, 0}, {0, 100}}); });
    Part("Q4", 4, [] { Poly({{0, 0}, {100, 0}, {0, 100}}); });
    Prepare();
    BuildSelfPairShapes(Engine().runPartList);
    BuildQuadShapes(Engine().runPartList);
    EXPECT_EQ(Type(0)->shapesByKind[8], nullptr) << "quantity 3";
    // Shows that the pair exists, so that the empty slot 8 comes from the four-copy rule and not
    // from a missing pair.
    ASSERT_NE(Type(1)->shapesByKind[2], nullptr);
    EXPECT_EQ(Type(1)->shapesByKind[8], nullptr) << "the square pair fills its box";
}

TEST_F(Shapes, TurnedShapeKeepsItsMembersOnItsOutline) {
    Part("L", 4, [] { Poly({{0, 0}, {80, 0}, {80, 20}, {20, 20}, {20, 60}, {0, 60}}); });
    Prepare();
    BuildSelfPairShapes(Engine().runPartList);
    // Has to follow the self pairs: slot 3 is slot 2 turned, as slot 1 is slot 0 turned, and
    // without a pair there is nothing to turn.
    AddTurnedShapes(Engine().runPartList);
    PartType* pt = Type();
    ASSERT_NE(pt->shapesByKind[1], nullptr);
    // A quarter turn exchanges the sides of the box.
    EXPECT_NEAR(pt->shapesByKind[1]->box.width, pt->shapesByKind[0]->box.height, 1e-9);
    ASSERT_NE(pt->shapesByKind[3], nullptr) << "the self pair turned";
    ExpectMembersFormTheOutline(pt->shapesByKind[1]);
    ExpectMembersFormTheOutline(pt->shapesByKind[3]);
}

TEST_F(Shapes, QuantityGrainAngleAndFitChecks) {
    const double angles[] = {0, M_PI};
    Part("A", 1, [] { Poly({{0, 0}, {100, 0}, {0, 100}}); });
    Part("B", 2, [] { Poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}}); }, 2, angles);
    Prepare();
    BuildSelfPairShapes(Engine().runPartList);
    PartType* a = Type(0);
    PartType* b = Type(1);
    // The pair is built although A has a quantity of 1; whether enough parts are left is asked
    // separately, through ShapeHasQuantity.
    ASSERT_NE(a->shapesByKind[2], nullptr);
    EXPECT_EQ(ShapeHasQuantity(a->shapesByKind[2], a), 0) << "a pair from one part";
    // The check goes by quantityLeft, so setting the field is enough to change the answer for the
    // same shape.
    a->quantityLeft = 2;
    EXPECT_EQ(ShapeHasQuantity(a->shapesByKind[2], a), 1);
    NestShape quad;
    // The quantity check needs no more of this shape than its kind: kind 8 takes four parts, so 3
    // left is too few and 4 is enough.
    quad.kind = 8;
    a->quantityLeft = 3;
    EXPECT_EQ(ShapeHasQuantity(&quad, a), 0);
    a->quantityLeft = 4;
    EXPECT_EQ(ShapeHasQuantity(&quad, a), 1);
    // Null stands for free turning. A free shape is therefore accepted against B's list, while B's
    // restricted shape is refused against null.
    EXPECT_EQ(ShapeAllowedAngles(a->shapesByKind[0]), nullptr);
    EXPECT_EQ(ShapeAnglesAllowed(a->shapesByKind[0], b->angles), 1);
    ValueNode* allowed = ShapeAllowedAngles(b->shapesByKind[0]);
    ASSERT_NE(allowed, nullptr);
    EXPECT_EQ(ShapeAnglesAllowed(b->shapesByKind[0], nullptr), 0);
    EXPECT_EQ(PartFitsSheet(b, 100, 50), 1);
    // B may lie at 0 or pi, which both leave it 100 wide, so it cannot be stood upright to get
    // through a width of 99.9.
    EXPECT_EQ(PartFitsSheet(b, 99.9, 50), 0);
    // Grain: with a grain part only even slots on a sheet of grain 0, only
    // odd ones on a quarter-turned grain.
    Engine().grainFlag = 1;
    b->grainAngle = 0;
    // Slot 0 holds the shape as it is and slot 1 the quarter turn. With part grain 0 and sheet
    // grain pi / 2 the turned slot is the one that lines up.
    SetCurrentStockGrain(M_PI / 2);
    EXPECT_EQ(ShapeGrainAllows(b->shapesByKind[0], 1), 1);
    EXPECT_EQ(ShapeGrainAllows(b->shapesByKind[0], 0), 0);
    SetCurrentStockGrain(0);
    EXPECT_EQ(ShapeGrainAllows(b->shapesByKind[0], 0), 1);
    EXPECT_EQ(ShapeGrainAllows(b->shapesByKind[0], 1), 0);
    EXPECT_EQ(ShapeGrainAllows(a->shapesByKind[0], 1), 1) << "no grain on the part";
    // The stock grain is set outside the fixture's own members, so it is put back at the end.
    SetCurrentStockGrain(kNoGrain);
}

// With 3 and 5 copies, one part of each type is left over once the self pairs are used up. Slot 4
// takes a pair with one member from either type.
TEST_F(Shapes, TwoPartPairOfOddQuantities) {
    Part("T1", 3, [] { Poly({{0, 0}, {100, 0}, {0, 100}}); });
    Part("T2", 5, [] { Poly({{0, 0}, {100, 0}, {0, 100}}); });
    Prepare();
    BuildSelfPairShapes(Engine().runPartList);
    BuildTwoPartShapes(Engine().runPartList);
    PartType* t1 = Type(0);
    ASSERT_NE(t1->shapesByKind[4], nullptr);
    const NestShape* s = t1->shapesByKind[4];
    ASSERT_TRUE(s->members && s->members->next);
    EXPECT_NE(s->members->partType, s->members->next->partType);
    // Two single boxes of 100 x 100 come to 20000; the 1 allows for rounding.
    EXPECT_LT(s->box.area, 2 * 100 * 100 + 1);
    ExpectMembersFormTheOutline(s);
}

// The results the tests below use are 0 for apart, 1 for overlapping and 2 for touching. The sweep
// must be loaded with the same two polygons before the test, and it is freed here; the polygons
// stay with the caller.
int RelationOf(NestPolygon* a, NestPolygon* b) {
    NestSweep* sweep = NewSweep();
    LoadSweep(1, sweep, a, b);
    const int r = TestPolygonRelation(0, sweep, a, b);
    FreeSweep(sweep);
    return r;
}

// The caller frees the polygon with FreePolygonList.
NestPolygon* PolyOf(std::initializer_list<std::pair<double, double>> pts) {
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

TEST_F(Shapes, ClearShiftStepsByTheBoxOverlapAndShortensToContact) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<double, double>> p;
        double dx, dy;
    } cases[] = {
        // x overlap 4, y overlap 9: -4 still overlaps, +4 touches.
        {"square pushed right", {{6, 1}, {16, 1}, {16, 11}, {6, 11}}, 4, 0},
        // The diamond's tip dips 2 into the square. The first step (-8 in
        // x) leaves it clear with a gap of 1 that the shortening takes back.
        {"diamond over a corner", {{5, 8}, {9, 12}, {5, 16}, {1, 12}}, -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestPolygon* q = PolyOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        NestPolygon* p = PolyOf(c.p);
        ASSERT_EQ(RelationOf(p, q), 1);
        double dx = 0, dy = 0;
        // Moves p itself and reports the shift; q stays. For the diamond, after -8 the lower right
        // edge passes x = -1 at height 10, one short of the corner (0, 10), so the final shift is
        // -7.
        ApplyClearShift(p, q, nullptr, nullptr, &dx, &dy);
        EXPECT_NEAR(dx, c.dx, 1e-6);
        EXPECT_NEAR(dy, c.dy, 1e-6);
        EXPECT_EQ(RelationOf(p, q), 2) << "moved to contact";
        // The search alone moves nothing; polygons apart need no shift.
        NestPolygon* r = PolyOf(c.p);
        // The polygons now touch, which counts as free. dx and dy still hold the earlier shift, so
        // the zeros show that the search writes them even when there is nothing to do.
        FindClearShift(p, q, nullptr, nullptr, &dx, &dy);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
        FreePolygonList(p);
        FreePolygonList(q);
        FreePolygonList(r);
    }
    // With second outlines both pairs must come free: the wider second copy
    // of p decides.
    NestPolygon* q = PolyOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    NestPolygon* p = PolyOf({{6, 1}, {16, 1}, {16, 11}, {6, 11}});
    NestPolygon* q2 = PolyOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    NestPolygon* p2 = PolyOf({{3, 1}, {16, 1}, {16, 11}, {3, 11}});
    double dx = 0, dy = 0;
    ApplyClearShift(p, q, p2, q2, &dx, &dy);
    // p alone would be free after 10 - 6 = 4, but p2 starts at x = 3 and needs 10 - 3 = 7.
    EXPECT_NEAR(dx, 7, 1e-6);
    EXPECT_NEAR(dy, 0, 1e-6);
    // p2 overlapped q2 at the start, so this holds only if p2 was moved along with p.
    EXPECT_NE(RelationOf(p2, q2), 1);
    for (NestPolygon* x : {p, q, p2, q2}) FreePolygonList(x);
}

// In grid mode a pair's members keep their spaced outlines apart: the pair
// of triangles built on the outlines is pulled apart until the spaced
// outlines only touch, the joint outline is dropped and the boxes follow.
TEST_F(Shapes, GridShapesSeparateTheMembersOnTheirSpacedOutlines) {
    SetSheetInfo(1, 3, 1, 6, 0, 0, 0, 0, 1, 0.95, 0);
    Part("TRI", 10, [] { Poly({{0, 0}, {100, 0}, {0, 100}}); });
    Prepare();
    BuildSelfPairShapes(Engine().runPartList);
    AddTurnedShapes(Engine().runPartList);
    PartType* pt = Type();
    NestShape* pair = pt->shapesByKind[2];
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(pt->spacedOutline, nullptr);
    // Switched on after the pairs are built, so that they start from contact between the plain
    // outlines, and their spaced outlines overlap.
    Engine().gridNesting = 1;
    NestPolygon *a = nullptr, *b = nullptr;
    ShapeOutlinesAt(pair, &a, &b, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(RelationOf(a, b), 1) << "built on the outlines, the spaced outlines overlap";
    FreePolygonList(a);
    FreePolygonList(b);
    // A copy, not a reference: the rebuild changes the placement, and the old position is needed
    // for the comparison at the end.
    const NestPlacement before = *pair->members->placements;
    RebuildGridShapes(Engine().runPartList);
    // Once the members are pulled apart, one joint outline no longer describes the pair. From here
    // on its form has to be taken from the members, as ShapeOutlinesAt does.
    EXPECT_EQ(pair->outline, nullptr);
    EXPECT_EQ(pt->shapesByKind[0]->outline, nullptr);
    ASSERT_NE(pt->shapesByKind[3], nullptr);
    EXPECT_EQ(pt->shapesByKind[3]->outline, nullptr);
    for (NestShape* s : {pair, pt->shapesByKind[3]}) {
        // Returns polygons that belong to the caller, so each round frees its own two.
        ShapeOutlinesAt(s, &a, &b, nullptr);
        EXPECT_EQ(RelationOf(a, b), 2) << "apart, in contact";
        NestBox ba, bb, u;
        GetPolygonBox(a, &ba);
        GetPolygonBox(b, &bb);
        UnionBox(&ba, &bb, &u);
        EXPECT_NEAR(s->spacedBox.minX, u.minX, 1e-9);
        EXPECT_NEAR(s->spacedBox.maxY, u.maxY, 1e-9);
        EXPECT_GT(s->spacedBox.area, s->box.area) << "box B over the spaced outlines";
        FreePolygonList(a);
        FreePolygonList(b);
        // Entries 0 and 2 are the plain outlines of the two members. They must be apart while the
        // spaced outlines touch. All four entries belong to the caller and are freed.
        NestPolygon* out[4];
        ShapeOutlineSetAt(s, out, nullptr);
        EXPECT_EQ(RelationOf(out[0], out[2]), 0) << "the outlines keep the spacing";
        for (NestPolygon* o : out) FreePolygonList(o);
    }
    const NestPlacement& after = *pair->members->placements;
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 1) << "the first member moved";
    // The separation shifts a member without turning it, so the angle is compared exactly.
    EXPECT_EQ(after.angle, before.angle);
    // The flag lives in the shared engine state, so the test puts it back.
    Engine().gridNesting = 0;
}

}  // namespace
