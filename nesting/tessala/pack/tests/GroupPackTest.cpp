// Group packing: the acceptance of array trials on a rectangle, the border
// envelope, and the slides that push a rectangle's placements toward the
// sheet's origin corner against the envelope and each other.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/GroupPacking.h"
#include "nesting/tessala/pack/GroupRefinement.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/TwoBlockArray.h"
#include "nesting/tessala/tests/EngineTestSupport.h"

using namespace tsl;

namespace {

class GroupPack : public tsltest::CleanEngine {};

NestBox Box(double x0, double y0, double x1, double y1) {
    NestBox b;
    SetBox(x0, y0, x1, y1, &b);
    return b;
}

NestPolygon* Ring(const std::vector<std::pair<double, double>>& corners) {
    NestPolygon* p = NewPolygon();
    for (const auto& c : corners) {
        PolyVertex* v = NewVertex();
        v->x = c.first;
        v->y = c.second;
        AppendVertex(p, v);
    }
    p->count = static_cast<int32_t>(corners.size());
    ComputePolygonArea(p);
    return p;
}

PartType* Square(double side, int quantity) {
    PartType* pt = NewPartType();
    pt->outline = Ring({{0, 0}, {side, 0}, {side, side}, {0, side}});
    pt->quantity = pt->quantityLeft = quantity;
    return pt;
}

// One copy of the part with its box corner at (x, y).
PlacedItem* CopyAt(PartType* pt, double x, double y) {
    NestShape* s = MakeItemShape(pt);
    UpdateShapeBox(s);
    PlacedItem* it = MakePlacedItem(s);
    it->placements->x = x - s->box.minX;
    it->placements->y = y - s->box.minY;
    return it;
}

NestBox OutlineBox(const PlacedItem* it) {
    NestPolygon* o = PlacedItemOutline(it, it->placements);
    NestBox b;
    GetPolygonBox(o, &b);
    FreePolygonList(o);
    return b;
}

// A 10 x 10 unit at pitch 10 on a 100 x 100 rectangle, one block.
GroupTrial UnitTrial(int cols, int rows) {
    GroupTrial t;
    t.blockKind = 0;
    t.pitchX = t.pitchY = 10;
    t.patBox = t.box1 = t.box2 = Box(0, 0, 10, 10);
    t.cols1 = cols;
    t.rows1 = rows;
    t.total = cols * rows;
    t.xExtent = (cols - 1) * 10 + 10;
    t.yExtent = (rows - 1) * 10 + 10;
    return t;
}

struct Fixture {
    PartType* pt;
    StockSheet* sheet;
};

Fixture TrialSetup(int quantity, int criterion, int fill) {
    Fixture f{Square(10, quantity), NewStockSheet()};
    f.sheet->width = f.sheet->usableX = 100;
    f.sheet->length = f.sheet->usableY = 100;
    Engine().groupPacking = 1;
    Engine().params.searchStage = criterion;
    Geo().limits.smallestPartWidth = 10;
    GroupRect() = GroupRectState();
    GroupRect().fillDirection = fill;
    PlaceModuleState& m = PlaceModule();
    m.bestPartCount = 0;
    m.bestAreaPerPart = m.trimTieDir3 = 2 * 100 * 100;
    m.bestExtentX = 1e9;
    return f;
}

TEST_F(GroupPack, ArraysHoldingMoreThanIsLeftAreCutToTheBestSubArray) {
    struct Case {
        const char* what;
        int quantity, fill, pass, cols, rows;
        int wantCols, wantRows;
    } cases[] = {
        // Rows first: every column, as many full rows as the quantity allows.
        {"rows, 7 of 3 x 3", 7, 1, 0, 3, 3, 3, 2},
        {"columns, 7 of 3 x 3", 7, 2, 0, 3, 3, 2, 3},
        // Free search from the rows down: 5 x 2, 4 x 3, 3 x 4 all use 100
        // per part; the tie goes to more parts and then stays with the first.
        {"free, 12 of 4 x 5", 12, 3, 0, 4, 5, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f = TrialSetup(c.quantity, 1, c.fill);
        GroupTrial t = UnitTrial(c.cols, c.rows);
        ASSERT_EQ(AcceptGroupPackArray(f.pt, f.sheet, &t, c.pass, 0), 1);
        EXPECT_EQ(t.cols1, c.wantCols);
        EXPECT_EQ(t.rows1, c.wantRows);
        EXPECT_EQ(t.total, c.wantCols * c.wantRows);
        EXPECT_EQ(t.cols2, 0);
        EXPECT_NEAR(t.xExtent, 10.0 * c.wantCols, 1e-9);
        EXPECT_NEAR(t.yExtent, 10.0 * c.wantRows, 1e-9);
    }
}

TEST_F(GroupPack, AStripTooNarrowForAnyPartCountsAsUsedAtTheSheetEdge) {
    // The array reaches 99 of 100 and S is 10: a tenth of S is left at the
    // sheet's right side.
    for (const int rightAngle : {0, 1}) {
        SCOPED_TRACE(rightAngle);
        Fixture f = TrialSetup(100, 1, 1);
        GroupRect().atSheetRight = 1;
        GroupTrial t = UnitTrial(9, 10);
        t.xExtent = 99;
        ASSERT_EQ(AcceptGroupPackArray(f.pt, f.sheet, &t, 0, rightAngle), 1);
        const double want = rightAngle ? 99 + 0.1 * 1 - 0.02 * 10 : 100;
        EXPECT_NEAR(t.xExtent, want, 1e-9);
        EXPECT_NEAR(t.areaPerPart, want * 100 / 90, 1e-9);
        // The plain extents are the tie values of later trials.
        EXPECT_NEAR(PlaceModule().trimTieDir2, 99, 1e-9);
    }
}

TEST_F(GroupPack, FittingTrialsWinByAreaPerPartWithinTheirCountMargin) {
    Fixture f = TrialSetup(100, 1, 1);
    PlaceModuleState& m = PlaceModule();
    // Best so far: 10 parts at 100 per part. More parts win while their
    // area per part stays below 105; fewer only when 5 % better.
    struct Case {
        int cols, rows;
        double yExtent;
        int wins;
    } cases[] = {{4, 3, 10 * 3 * 1.04 / 1.0, 1}, {4, 3, 10 * 3 * 1.06, 0}, {3, 3, 30 * 0.94, 1}, {3, 3, 30 * 0.96, 0}};
    for (const Case& c : cases) {
        m.bestPartCount = 10;
        m.bestAreaPerPart = 100;
        GroupTrial t = UnitTrial(c.cols, c.rows);
        t.yExtent = c.yExtent;
        t.xExtent = 10.0 * c.cols;
        EXPECT_EQ(AcceptGroupPackArray(f.pt, f.sheet, &t, 0, 0), c.wins) << c.cols << "x" << c.rows << " " << c.yExtent;
    }
    // Under the count criterion nothing is written back.
    Engine().params.searchStage = 2;
    m.bestPartCount = 0;
    GroupTrial t = UnitTrial(20, 20);
    EXPECT_EQ(AcceptGroupPackArray(f.pt, f.sheet, &t, 0, 0), 1);
    EXPECT_EQ(t.cols1, 20);
    EXPECT_EQ(t.total, 400);
}

TEST_F(GroupPack, BorderEnvelopeIsAStripOutsideTheLowAndLeftEdges) {
    Geo().limits.smallestPartWidthAtStart = 20;  // t = 4
    NestPolygon* e = MakeBorderEnvelope(300, 200);
    EXPECT_EQ(e->count, 6);
    EXPECT_FALSE(IsPolygonClockwise(e));
    EXPECT_NEAR(e->area, (4 + 300 + 200) * 4.0, 1e-9);
    NestBox b;
    GetPolygonBox(e, &b);
    EXPECT_NEAR(b.minX, -4, 1e-12);
    EXPECT_NEAR(b.maxY, 200, 1e-12);
    Geo().limits.smallestPartWidthAtStart = 1;  // never thinner than 1
    NestPolygon* thin = MakeBorderEnvelope(10, 10);
    EXPECT_NEAR(thin->area, 21.0, 1e-9);
}

TEST_F(GroupPack, GroupsSlideTogetherIntoTheCornerUnlessTheyOverlapTheEnvelope) {
    Geo().limits.smallestPartWidthAtStart = 10;  // a 2 wide border strip
    PartType* pt = Square(20, 10);
    NestPolygon* env = MakeBorderEnvelope(200, 200);
    // Two copies side by side: the group moves as one, down (the larger of
    // the two free distances), and keeps its shape.
    PlacedItem* a = CopyAt(pt, 30, 50);
    a->next = CopyAt(pt, 50, 50);
    SlideGroupIntoCorner(a, env);
    EXPECT_NEAR(OutlineBox(a).minY, 0.0002, 1e-6);
    EXPECT_NEAR(OutlineBox(a).minX, 30, 1e-9);
    EXPECT_NEAR(OutlineBox(a->next).minX, 50, 1e-9);
    // Touching the envelope it still slides along it; overlapping it, never.
    PlacedItem* touching = CopyAt(pt, 0, 40);
    SlideGroupIntoCorner(touching, env);
    EXPECT_NEAR(OutlineBox(touching).minY, 0.0002, 1e-6);
    PlacedItem* over = CopyAt(pt, -1, 40);
    SlideGroupIntoCorner(over, env);
    EXPECT_NEAR(OutlineBox(over).minY, 40, 1e-9);
}

TEST_F(GroupPack, CompactionPushesEachCopyIntoTheCornerAgainstTheOthers) {
    Geo().limits.smallestPartWidthAtStart = 10;
    PartType* pt = Square(20, 10);
    NestPolygon* env = MakeBorderEnvelope(200, 200);
    // A copy in the corner and one above and right of it: of the two ways
    // in (left then down onto the first, or down then left against it) the
    // one sweeping the larger area wins, here left then down.
    PlacedItem* a = CopyAt(pt, 0.0002, 0.0002);
    a->next = CopyAt(pt, 80, 60);
    CompactPlacements(a, env, Box(0, 0, 200, 200));
    const NestBox b1 = OutlineBox(a), b2 = OutlineBox(a->next);
    EXPECT_NEAR(b1.minX, 0.0002, 1e-6);
    EXPECT_NEAR(b2.minX, 0.0002, 1e-3);
    EXPECT_NEAR(b2.minY, 20.0004, 1e-3);
    NestPolygon* o1 = PlacedItemOutline(a, a->placements);
    NestPolygon* o2 = PlacedItemOutline(a->next, a->next->placements);
    EXPECT_NE(PolygonOverlapState(o1, o2), 1);
    EXPECT_NE(PolygonOverlapState(env, o2), 1);
    // Sorted by min x, then min y.
    PlacedItem* list = CopyAt(pt, 50, 10);
    list->next = CopyAt(pt, 10, 40);
    list->next->next = CopyAt(pt, 10, 5);
    SortPlacedItems(&list);
    EXPECT_NEAR(OutlineBox(list).minY, 5, 1e-9);
    EXPECT_NEAR(OutlineBox(list->next).minY, 40, 1e-9);
    EXPECT_NEAR(OutlineBox(list->next->next).minX, 50, 1e-9);
}

}  // namespace

namespace {

// A part type of group `id` whose group outline is a w x h rectangle.
PartType* Grouped(int id, double w, double h, int quantity, int priority = 0) {
    PartType* pt = NewPartType();
    pt->outline = Ring({{0, 0}, {w, 0}, {w, h}, {0, h}});
    pt->groupOutline = Ring({{0, 0}, {w, 0}, {w, h}, {0, h}});
    pt->groupNumber = id;
    pt->quantity = pt->quantityLeft = quantity;
    pt->priority = priority;
    return pt;
}

PartRef* ListOf(std::vector<PartType*> types) {
    PartRef* head = nullptr;
    for (auto it = types.rbegin(); it != types.rend(); ++it) {
        PartRef* r = NewPartRef();
        r->partType = *it;
        r->next = head;
        head = r;
    }
    return head;
}

BoxNode* Boxes(std::vector<NestBox> boxes) {
    BoxNode* head = nullptr;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        BoxNode* n = NewBoxNode();
        n->box = *it;
        n->next = head;
        head = n;
    }
    return head;
}

}  // namespace

TEST_F(GroupPack, ALargerGroupTheRestCannotHoldTakesTheRectangle) {
    // The block of group 1 (10 x 10 parts) leaves rest boxes; group 2
    // (40 x 30) and group 3 (60 x 50) are larger. Rest boxes holding only
    // one 40 x 30 of the three left, and no 60 x 50: group 3, the largest,
    // wins.
    const NestBox rect = Box(0, 0, 100, 80);
    PartType* small = Grouped(1, 10, 10, 20);
    PartType* mid = Grouped(2, 40, 30, 3);
    PartType* big = Grouped(3, 60, 50, 1);
    PartRef* parts = ListOf({small, mid, big});
    BoxNode* rest = Boxes({Box(0, 0, 45, 35), Box(0, 0, 20, 20)});
    PartRef* g = FindBetterGroupForRest(rect, parts, small, rest);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->partType, big);

    struct Case {
        const char* what;
        std::vector<NestBox> boxes;
        int bigPriority, bigQuantity;
        double rectW, rectH;
        PartType* expected;
    } cases[] = {
        // The rest holds the 60 x 50 (turned), two of the three 40 x 30:
        // group 2 remains.
        {"rest takes the largest", {Box(0, 0, 55, 60)}, 0, 1, 100, 80, mid},
        // Everything fits the rest: nothing better.
        {"rest takes all", {Box(0, 0, 60, 50), Box(0, 0, 80, 30)}, 0, 1, 100, 80, nullptr},
        // A group of a later priority is not brought forward.
        {"later priority", {}, 1, 1, 100, 80, mid},
        // The rectangle must take one copy itself.
        {"rectangle too small", {}, 0, 1, 45, 45, mid},
        // A group with nothing left is passed over.
        {"none left", {}, 0, 0, 100, 80, mid},
    };
    for (const Case& c : cases) {
        big->priority = c.bigPriority;
        big->quantityLeft = c.bigQuantity;
        BoxNode* b = Boxes(c.boxes);
        PartRef* got = FindBetterGroupForRest(Box(0, 0, c.rectW, c.rectH), parts, small, b);
        EXPECT_EQ(got ? got->partType : nullptr, c.expected) << c.what;
        FreeBoxList(b);
    }
    // A group no larger than the block's own is never taken.
    EXPECT_EQ(FindBetterGroupForRest(rect, parts, big, nullptr), nullptr);
    FreeBoxList(rest);
    FreePartRefList(parts);
}
