// Grid mode of the placement search: the lattice trial's orders and counts,
// the layout of its winner in blocks, rows, columns and cells, the growth
// by one more line and the common-cut refusal; and the clamp-gap
// rectangles of the grid nesting.
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/pack/GridNesting.h"
#include "nesting/tessala/place/ArrayPlacement.h"
#include "nesting/tessala/place/PatternLattice.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/tests/EngineTestSupport.h"

namespace tsltest {
namespace {

using namespace tsl;

class GridPlaceTest : public CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ResetPlacementGlobals();
        Engine().gridNesting = 1;
        Engine().activeDirection = 2;
    }
    void TearDown() override {
        ResetPlacementGlobals();
        CleanEngine::TearDown();
    }

    // A rectangle part w x h whose spaced outline lies `half` outside it.
    PartType* Part(double w, double h, int32_t quantity, double half = 0) {
        PartType* pt = NewPartType();
        pt->outline = MakePolygon(Rect(0, 0, w, h));
        pt->cutOutline = CopyPolygon(pt->outline);
        pt->spacedOutline = MakePolygon(Rect(-half, -half, w + half, h + half));
        pt->quantity = pt->quantityLeft = quantity;
        PartRef* ref = NewPartRef();
        ref->partType = pt;
        Engine().allParts = ref;
        PartRef* run = NewPartRef();
        run->partType = pt;
        Engine().runPartList = run;
        PlaceRun().sheetPartList = run;
        MakeSingleShape(pt);
        return pt;
    }

    StockSheet* Sheet(double w, double l) {
        StockSheet* s = NewStockSheet();
        s->width = s->usableX = w;
        s->length = s->usableY = l;
        PlaceModule().sheet = s;
        return s;
    }

    // A candidate of the given member placements.
    static PlaceCandidate* Candidate(std::vector<NestPlacement> members) {
        PlaceCandidate* c = NewPlaceCandidate();
        NestPlacement** tail = &c->placements;
        for (const NestPlacement& m : members) {
            NestPlacement* p = NewPlacement();
            *p = m;
            p->next = nullptr;
            *tail = p;
            tail = &p->next;
        }
        return c;
    }

    static NestPlacement At(double x, double y, double a = 0) {
        NestPlacement p;
        p.x = x;
        p.y = y;
        p.angle = a;
        return p;
    }

    // The best-array record of a winner of `kind` with these counts per block.
    static void Winner(PlaceCandidate* c, int32_t kind, int32_t variant, int32_t rows, int32_t cols, double px,
                       double py, const NestBox& unit) {
        PlaceModuleState& m = PlaceModule();
        m.bestCandidate = c;
        m.bestBlockKind = kind;
        m.bestVariant = variant;
        m.bestPitchX = px;
        m.bestPitchY = py;
        m.repeatUnitBox = m.repeatUnitBoxB = m.repeatUnitBoxA = unit;
        const int blocks = kind == 0 ? 1 : kind == 2 ? 2 : 4;
        for (int k = 0; k < blocks; ++k) {
            m.gridSplit.rows[k] = rows;
            m.gridSplit.columns[k] = cols;
            m.blockBox[k] = m.blockBoxB[k] = m.blockBoxA[k] = unit;
        }
    }

    static int32_t Copies(const SheetNest* nest) {
        int32_t n = 0;
        for (const PlacedItem* it = nest->items; it; it = it->next)
            for (const NestPlacement* p = it->placements; p; p = p->next) ++n;
        return n;
    }
};

TEST_F(GridPlaceTest, CellsOfTwoBlocksShareTheirNumberAndBox) {
    PartType* pt = Part(10, 10, 40);
    pt->commonCutFlag = 1;  // cells are aligned, so every item gets a box
    Sheet(100, 100);
    NestBox unit;
    SetBox(0, 0, 20, 10, &unit);
    Winner(Candidate({At(0, 0), At(10, 0)}), 2, 4, 3, 2, 20, 10, unit);
    SheetNest* nest = NewSheetNest();
    PlaceRepeatArray(pt, nullptr, nest);
    std::map<int32_t, std::vector<const PlacedItem*>> cells;
    int items = 0;
    for (const PlacedItem* it = nest->items; it; it = it->next, ++items) {
        EXPECT_EQ(it->copies, 1);
        EXPECT_EQ(it->arrayMode, 4);
        EXPECT_EQ(it->strategy, 7);
        cells[it->itemNo].push_back(it);
    }
    EXPECT_EQ(items, 12);
    ASSERT_EQ(cells.size(), 6u);
    for (const auto& [number, members] : cells) {
        SCOPED_TRACE(number);
        ASSERT_EQ(members.size(), 2u);
        EXPECT_DOUBLE_EQ(members[0]->extent.minX, members[1]->extent.minX);
        EXPECT_DOUBLE_EQ(members[0]->extent.maxX, members[1]->extent.maxX);
        EXPECT_DOUBLE_EQ(members[0]->extent.maxY, members[1]->extent.maxY);
        EXPECT_GT(members[0]->extent.width, 0);
    }
    EXPECT_EQ(pt->quantityLeft, 28);
}

TEST_F(GridPlaceTest, CommonCutArrayOfASingleRowOrColumnIsRefused) {
    struct Case {
        int32_t variant, rows, cols;
        bool placed;
    };
    const std::vector<Case> cases = {
        {3, 1, 4, false},  // columns of one row: no cut to share
        {2, 4, 1, false},  // rows of one column
        {3, 2, 4, true},
        {2, 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant * 100 + c.rows * 10 + c.cols);
        PartType* pt = Part(10, 10, 40);
        pt->commonCutFlag = 1;
        Sheet(100, 100);
        NestBox unit;
        SetBox(0, 0, 10, 10, &unit);
        Winner(Candidate({At(0, 0)}), 0, c.variant, c.rows, c.cols, 10, 10, unit);
        SheetNest* nest = NewSheetNest();
        PlaceRepeatArray(pt, nullptr, nest);
        EXPECT_EQ(nest->items != nullptr, c.placed);
        EXPECT_EQ(pt->quantityLeft, c.placed ? 40 - c.rows * c.cols : 40);
        if (c.placed) {
            // One item per column (3) or row (2), each with its own number.
            int items = 0;
            for (const PlacedItem* it = nest->items; it; it = it->next) {
                ++items;
                EXPECT_EQ(it->arrayMode, c.variant);
            }
            EXPECT_EQ(items, c.variant == 3 ? c.cols : c.rows);
        }
    }
}

TEST_F(GridPlaceTest, OneMoreColumnIsTakenWhereTheReachHoldsIt) {
    // Three columns of two fit; a fourth fits the reach of the rectangle.
    struct Case {
        int32_t quantity, extra;
        double reach;
        int32_t placed, left, extraLeft;
    };
    const std::vector<Case> cases = {
        {10, 0, 40, 8, 2, 0},   // the fourth column fits and the quantity covers it
        {7, 3, 40, 8, 0, 2},    // no other part type wants the strip: the extra quantity pays
        {10, 0, 39, 6, 4, 0},   // beyond the reach: the lattice's counts stay
        {6, 0, 40, 6, 0, 0},    // nothing left for it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity * 1000 + c.extra * 100 + static_cast<int>(c.reach));
        PartType* pt = Part(10, 10, c.quantity);
        pt->extraLeft = c.extra;
        StockSheet* s = Sheet(30, 20);
        s->reachWidth = c.reach;
        s->reachLength = 20;
        NestBox unit;
        SetBox(0, 0, 10, 10, &unit);
        Winner(Candidate({At(0, 0)}), 0, 1, 2, 3, 10, 10, unit);
        SheetNest* nest = NewSheetNest();
        PlaceRepeatArray(pt, nullptr, nest);
        EXPECT_EQ(Copies(nest), c.placed);
        EXPECT_EQ(pt->quantityLeft, c.left);
        EXPECT_EQ(pt->extraLeft, c.extraLeft);
    }
}

TEST_F(GridPlaceTest, LatticeTrialRunsTheOrdersItsVariantAllows) {
    struct Case {
        int32_t variant;
        double x, y;
        bool recorded;
        int32_t rowFirst;
    };
    const std::vector<Case> cases = {
        {2, 1000, 500, true, 1},  // rows share cuts: the column pitch first
        {3, 1000, 500, true, 0},  // columns share cuts: the row pitch first
        {1, 500, 500, true, 0},   // a square area runs the first order only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ResetPlacementGlobals();
        Engine().activeDirection = 2;
        PartType* pt = Part(100, 50, 1000, 1);
        Sheet(c.x, c.y);
        Engine().params.searchStage = 2;
        PlaceModuleState& m = PlaceModule();
        m.bestAreaPerPart = 2 * c.x * c.y;
        m.trialVariant = c.variant;
        PlaceCandidate* cand = Candidate({At(0, 0)});
        m.trialCandidate = cand;
        EXPECT_EQ(TryPatternLattice(c.x, c.y, 0, pt, cand, 0), c.recorded ? 1 : 0);
        EXPECT_EQ(m.bestRowFirst, c.rowFirst);
        // Spaced outlines 102 x 52 touch: pitches 102 and 52.
        EXPECT_NEAR(m.bestPitchX, 102, 1e-6);
        EXPECT_NEAR(m.bestPitchY, 52, 1e-6);
        EXPECT_EQ(m.bestPartCount, static_cast<int32_t>((c.x / 102)) * static_cast<int32_t>((c.y / 52)));
    }
}

TEST_F(GridPlaceTest, MembersStartingHigherGetWholePitchesBelow) {
    // Two members, the second one 25 above the first: with a row pitch of
    // 10 it starts two pitches inside the pattern and gains two rows.
    PartType* pt = Part(10, 10, 1000);
    PatternOutlines o;
    PlaceCandidate* c = Candidate({At(0, 0), At(10, 25)});
    BuildPatternOutlines(pt, c, 0, &o);
    ASSERT_EQ(o.kind, 2);
    LatticeCounts rows;
    PatternStack stack;
    PlaceModule().trialVariant = 1;
    LatticeRowPitch(pt, o, 100, &rows, &stack);
    FreePatternStack(&stack);
    EXPECT_NEAR(rows.pitch, 10, 1e-6);  // the second member slides down past the first
    EXPECT_EQ(rows.count[0], 10);       // 0..100 holds ten
    EXPECT_EQ(rows.count[1], 9);        // 25..35 tops out at 95, plus two below
    EXPECT_NEAR(rows.offset[1], -20, 1e-9);
    EXPECT_NEAR(rows.offset[0], 0, 1e-9);
    FreePatternOutlines(&o);
}

TEST_F(GridPlaceTest, StockIsNestedZoneByZoneWithARegionBoxEach) {
    // 3000 x 1000 in zones of at most 1000 along x: one region box per
    // zone, every block inside its zone, no two blocks overlapping.
    EngineState& e = Engine();
    e.params.partSpacing = 4;
    e.params.travelX = 1000;
    e.params.packingDirection = 3;
    PartType* pt = Part(200, 100, 200, 2);
    Geo().limits.smallestPartWidth = 100;
    StockSheet* s = Sheet(3000, 1000);
    e.currentSheet = s;
    SheetNest* nest = NewSheetNest();
    GridNestStock(Engine().runPartList, s, nest);
    std::vector<NestBox> zones;
    for (BoxNode* n = nest->rectangles; n; n = n->next) zones.push_back(n->box);
    // A zone ends at its blocks' extent and the next one begins a part
    // spacing beyond it, so the stock takes at least three zones.
    ASSERT_GE(zones.size(), 3u);
    for (size_t i = 0; i < zones.size(); ++i) {
        EXPECT_LE(zones[i].maxX - zones[i].minX, 1000 + 1e-6);
        if (i > 0) { EXPECT_GE(zones[i].minX, zones[i - 1].maxX + 4 - 1e-6); }
    }
    // Blocks by their cut outlines (which reach the sheet's edges) and by
    // their spaced outlines (which keep the blocks apart).
    std::vector<NestBox> cuts, blocks;
    int32_t copies = 0;
    for (PlacedItem* it = nest->items; it;) {
        PlacedItem* end = EndOfItemRun(it);
        PlacedItem* after = end->next;
        end->next = nullptr;
        NestBox a, b;
        GetPlacedItemsBoxA(it, &a);
        GetPlacedItemsBoxB(it, &b);
        cuts.push_back(a);
        blocks.push_back(b);
        for (PlacedItem* k = it; k; k = k->next)
            for (NestPlacement* p = k->placements; p; p = p->next) ++copies;
        end->next = after;
        it = after;
    }
    EXPECT_EQ(copies, 200 - pt->quantityLeft);
    EXPECT_GT(copies, 100);
    for (const NestBox& b : cuts) {
        int inside = 0;
        for (const NestBox& z : zones)
            inside += b.minX >= z.minX - 1e-6 && b.maxX <= z.maxX + 1e-6 && b.maxY <= s->usableY + 1e-6 &&
                      b.minY >= -1e-6;
        EXPECT_EQ(inside, 1) << b.minX << " " << b.maxX;
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j) {
            const NestBox &a = blocks[i], &b = blocks[j];
            const double gx = std::fmax(a.minX - b.maxX, b.minX - a.maxX);
            const double gy = std::fmax(a.minY - b.maxY, b.minY - a.maxY);
            EXPECT_GE(std::fmax(gx, gy), -1e-6) << "blocks " << i << " and " << j << " overlap";
        }
}

TEST_F(GridPlaceTest, ClampGapsLieBetweenClampsThatLeaveRoom) {
    // Clamps along the low y edge (start corner 1): a gap before each clamp
    // that leaves more than 0.0001; touching clamps leave none.
    EngineState& e = Engine();
    ClampGroup* g = NewClampGroup();
    g->width = 100;
    g->height = 60;
    for (double x : {300.0, 400.0, 900.0}) {
        NestPlacement* c = NewPlacement();
        c->x = x;
        NestPlacement** t = &g->corners;
        while (*t) t = &(*t)->next;
        *t = c;
    }
    e.clampGroups = g;
    StockSheet* s = Sheet(2000, 1000);
    BoxNode* gaps = ClampGapRects(s);
    std::vector<std::vector<double>> got;
    for (BoxNode* n = gaps; n; n = n->next) got.push_back({n->box.minX, n->box.minY, n->box.maxX, n->box.maxY});
    const std::vector<std::vector<double>> want = {{0, 0, 300, 60}, {500, 0, 900, 60}};
    EXPECT_EQ(got, want);
    FreeBoxList(gaps);
}

}  // namespace
}  // namespace tsltest
