// The nest control's own rules on small fixtures: the trial series of one
// part type and its ranking, the stock a sheet result moves to, the final
// layouts (pair entries, hole sets over repeats, clusters), the result
// angles and the layout numbering, and the report files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/ReportFiles.h"
#include "nesting/tessala/engine/Results.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/FinalLayouts.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SheetLoop.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SingleTrials.h"
#include "nesting/tessala/nest/StockChoice.h"
#include "nesting/tessala/pack/ClusterParts.h"
#include "nesting/tessala/pack/HoleSets.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;
using tsltest::CleanEngine;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The area is computed right after the conversion, so a caller gets a polygon whose area field is
// already set. The box is a local used just for building the polygon.
NestPolygon* Rect(double x0, double y0, double x1, double y1) {
    NestBox b;
    SetBox(x0, y0, x1, y1, &b);
    NestPolygon* p = BoxToPolygon(&b);
    ComputePolygonArea(p);
    return p;
}

// Stands in for the reading of a job. The three outlines are equal copies, as if there were no
// spacing, and the three areas are all w * h, as the part has no holes. What is left starts at the
// full quantity, so a test that begins in the middle of a run overwrites quantityLeft itself.
PartType* AddPart(const char* name, double w, double h, int32_t quantity, int32_t angleMode) {
    PartType* pt = NewPartType();
    CopyCut(pt->name, sizeof pt->name, name);
    pt->quantity = pt->quantityLeft = quantity;
    pt->angleMode = angleMode;
    pt->outline = Rect(0, 0, w, h);
    pt->cutOutline = CopyPolygon(pt->outline);
    pt->spacedOutline = CopyPolygon(pt->outline);
    pt->outlineArea = pt->netOutlineArea = pt->netContourArea = w * h;
    MakeSingleShape(pt);
    // The part type is shared, but each list gets a PartRef of its own: the nodes are linked
    // through their next pointer, so one node cannot stand in two lists.
    PartRef* all = NewPartRef();
    all->partType = pt;
    Engine().allParts = ConcatPartRefs(Engine().allParts, all);
    PartRef* run = NewPartRef();
    run->partType = pt;
    Engine().runPartList = ConcatPartRefs(Engine().runPartList, run);
    return pt;
}

// An item of the part's single shape with placements at the given x (same y, angle).
PlacedItem* Item(PartType* pt, std::vector<double> xs, double angle = 0) {
    // MakePlacedItem already brings one placement, so xs[0] goes into that one and the loop starts
    // at 1. xs must hold at least one value. For {0, 400} the item ends with two placements, at x
    // 0 and 400.
    PlacedItem* it = MakePlacedItem(pt->shapesByKind[0]);
    it->placements->x = xs[0];
    it->placements->angle = angle;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        NestPlacement* p = NewPlacement();
        p->x = xs[i];
        p->angle = angle;
        it->placements = AppendPlacement(it->placements, p);
    }
    return it;
}

// Sets the item list and leaves the extent as created, so a comparison of such nests has to take
// its boxes from the items.
SheetNest* Nest(PlacedItem* items) {
    SheetNest* n = NewSheetNest();
    n->items = items;
    return n;
}

// ---- Trials -------------------------------------------------------------------------

std::vector<TrialTrace> g_trace;
// Indexed by the trial number itself; the highest trial in these tests is 11. A value of 0 lets
// the trial find nothing.
int32_t g_placed[13] = {};  // parts the stand-in search places per trial

void Record(const TrialTrace& t) { g_trace.push_back(t); }

// Takes the place of the real search through SetTrialSearch. It puts the wanted number of copies
// of the first run part 10 apart, which is side by side without gaps for a part 10 wide. With a
// count of 0 it returns before it touches the nest, so that trial ends without items.
void StandInSearch(int32_t trial, bool, StockSheet*, SheetNest* nest) {
    const int32_t n = g_placed[trial];
    if (n <= 0) return;
    std::vector<double> xs;
    for (int32_t i = 0; i < n; ++i) xs.push_back(i * 10.0);
    nest->items = Item(Engine().runPartList->partType, xs);
}

class Trials : public CleanEngine {
protected:
    // The trace and the counts are globals that outlive a test, so they are cleared here, or a
    // test would read the trials of the one before it. The base class sets up first, as the sheet
    // is made in the engine it prepares.
    void SetUp() override {
        CleanEngine::SetUp();
        g_trace.clear();
        for (int32_t& n : g_placed) n = 0;
        SetTrialTraceHook(Record);
        SetTrialSearch(StandInSearch);
        sheet_ = NewStockSheet();
        sheet_->usableX = 1000;
        sheet_->usableY = 500;
    }
    void TearDown() override {
        SetTrialTraceHook(nullptr);
        SetTrialSearch(nullptr);
        CleanEngine::TearDown();
    }
    // Handed straight to NestSinglePartType by the tests; it is not linked into the engine's list
    // of stock sheets.
    StockSheet* sheet_ = nullptr;
};

TEST_F(Trials, StrategyCountsRunTheirTrialsAndVariants) {
    struct Case {
        int32_t count;
        int32_t angleMode;
        bool circle;
        std::vector<int32_t> trials, variants;
    };
    // Trials and variants are parallel lists in running order. With count 8, angle mode 0 drops
    // trials 9 and 10 from the series of mode 8 and keeps the variants of the rest. The variant
    // depends on the count as well as on the trial: trial 3 is variant 2 with count 8, but variant
    // 1 with count 3. A circle gets trial 1 alone, whatever the count.
    const Case cases[] = {
        {8, 8, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 2, 2, 3, 3, 4, 5, 5, 5, 5}},
        {3, 8, false, {1, 3, 7, 9, 11}, {1, 1, 2, 2, 2}},
        {8, 0, false, {1, 2, 3, 4, 5, 6, 7, 8, 11}, {1, 2, 2, 2, 3, 3, 4, 5, 5}},
        {1, 8, false, {7, 11}, {1, 1}},
        {2, 8, false, {7, 9, 11}, {1, 1, 1}},
        {3, 8, true, {1}, {1}},
        {8, 0, true, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + (c.circle ? " circle" : ""));
        // Each case starts from an emptied engine, or the part types of earlier cases would stay
        // in the run list. It therefore makes its own sheet below and leaves alone the fixture's,
        // which was made before this reset. The trace has to be cleared too, as it lives outside
        // the engine.
        FreeHeapList();
        ResetEngine();
        g_trace.clear();
        PartType* pt = AddPart("P", 100, 50, 20, c.angleMode);
        // A contour of a single arc vertex makes the part a circle. The outline stays the 100 x 50
        // rectangle, so the short series of these cases comes from the contour and not from the
        // outline.
        if (c.circle) {
            pt->outsideContour = NewContour();
            pt->outsideContour->count = 1;
            pt->outsideContour->head = NewArcVertex();
        }
        Engine().params.strategyCount = c.count;
        StockSheet* s = NewStockSheet();
        s->usableX = 1000;
        s->usableY = 500;
        // The counts are all 0 here, so no trial places a part. What is checked is which trials
        // run and in what order, not their result.
        NestSinglePartType(s);
        std::vector<int32_t> trials, variants;
        for (const TrialTrace& t : g_trace) {
            trials.push_back(t.trial);
            variants.push_back(t.variant);
        }
        EXPECT_EQ(trials, c.trials);
        EXPECT_EQ(variants, c.variants);
    }
}

TEST_F(Trials, SwitchesAndStagesOfTheNormalSeries) {
    AddPart("P", 100, 50, 20, 8);
    Engine().params.strategyCount = 3;
    NestSinglePartType(sheet_);
    // Ends the test when the number of trials differs, because the loop below indexes the trace
    // with 0 to 4. The five are the series 1, 3, 7, 9, 11 that strategy count 3 gives.
    ASSERT_EQ(g_trace.size(), 5u);
    // trial, stage, family, wide, second, marked (-1: left as it was)
    const int32_t want[5][6] = {{1, 1, 0, 0, -1, 0}, {3, 1, 0, 1, 1, 0}, {7, 2, 0, 1, 0, -1},
                                {9, 2, 0, 1, 0, -1}, {11, 2, 0, 1, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        const TrialTrace& t = g_trace[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.trial, want[i][0]);
        EXPECT_EQ(t.stage, want[i][1]) << t.trial;
        EXPECT_EQ(t.family, want[i][2]) << t.trial;
        EXPECT_EQ(t.wide, want[i][3]) << t.trial;
        EXPECT_EQ(t.second, want[i][4]) << t.trial;
        EXPECT_EQ(t.marked, want[i][5]) << t.trial;
    }
}

// Trial 7 wins with 12 parts although trials 9 and 11 run after it, so a later, poorer trial must
// not replace the best. The counters move by the winner's parts alone: 20 - 12 = 8 left and 3 + 12
// = 15 nested. Counting every trial would take 5 + 8 + 12 + 7 + 3 = 35 parts.
TEST_F(Trials, TheBestTrialWinsAndSetsTheCounters) {
    PartType* pt = AddPart("P", 10, 50, 20, 8);
    pt->extraLeft = 5;
    pt->nestedCount = 3;
    Engine().params.strategyCount = 3;
    g_placed[1] = 5;
    g_placed[3] = 8;
    g_placed[7] = 12;
    g_placed[9] = 7;
    g_placed[11] = 3;
    SheetNest* best = NestSinglePartType(sheet_);
    EXPECT_EQ(CountPlacedParts(best->items), 12);
    EXPECT_EQ(pt->quantityLeft, 8);
    EXPECT_EQ(pt->extraLeft, 5);
    EXPECT_EQ(pt->nestedCount, 15);
    // Twelve parts 10 wide stand at x 0 to 110, so the last one ends at 120: the used extent is
    // the winner's, not that of the last trial.
    EXPECT_NEAR(UsedExtent().maxX, 120, 1e-9);
    // More than the main quantity: the rest comes from the second quantity.
    FreeSheetNestList(best);
    // With 10 left and 13 placed, 10 come from the main quantity and 3 from the second one, which
    // still holds 5 from the run before: 5 - 3 = 2. nestedCount takes just the main 10, and the 3
    // go to extraCounted.
    pt->quantityLeft = 10;
    pt->nestedCount = 0;
    g_placed[7] = 13;
    best = NestSinglePartType(sheet_);
    EXPECT_EQ(CountPlacedParts(best->items), 13);
    EXPECT_EQ(pt->quantityLeft, 0);
    EXPECT_EQ(pt->extraLeft, 2);
    EXPECT_EQ(pt->nestedCount, 10);
    EXPECT_EQ(pt->extraCounted, 3);
}

// The arguments are the direction, the best count, the trial's count, the best nest and the
// trial's nest; 1 means the trial replaces the best. The nests hold two copies each, so the counts
// passed in need not match them.
TEST_F(Trials, IsBetterTrialWeighsCountsBoxesAndAngles) {
    PartType* pt = AddPart("S", 50, 50, 20, 8);
    // Turned by 45 degrees, the 50 x 50 square has a box of about 70.7 x 70.7. Two copies 71 apart
    // thus span about 142 x 71.
    const double q = kPi / 4;
    SheetNest* wideAxis = Nest(Item(pt, {0, 400}));        // box 450 x 50
    SheetNest* tightAxis = Nest(Item(pt, {0, 60}));        // box 110 x 50
    SheetNest* tightTurned = Nest(Item(pt, {0, 71}, q));   // box about 142 x 71
    SheetNest* wideTurned = Nest(Item(pt, {0, 420}, q));   // box about 491 x 71
    // More parts win, fewer lose, whatever the boxes.
    EXPECT_EQ(IsBetterTrial(1, 2, 3, tightAxis, wideAxis), 1);
    EXPECT_EQ(IsBetterTrial(1, 3, 2, wideAxis, tightAxis), 0);
    // Equal counts: 0.1 of the height ratio plus 0.9 of the area ratio below the weight.
    EXPECT_EQ(IsBetterTrial(1, 2, 2, wideAxis, tightAxis), 1);
    // The trial's box is divided by the best's. Here that is 0.1 * 50/50 + 0.9 * 22500/5500, about
    // 3.78, so the trial loses; the other way round it is about 0.32 and wins. A nest against
    // itself gives exactly 1, which is not below the weight, so an equal trial does not replace
    // the best.
    EXPECT_EQ(IsBetterTrial(1, 2, 2, tightAxis, wideAxis), 0);
    EXPECT_EQ(IsBetterTrial(1, 2, 2, wideAxis, wideAxis), 0);
    // A turned trial beats an axis-aligned best only below 0.9.
    EXPECT_EQ(IsBetterTrial(1, 2, 2, wideAxis, tightTurned), 1);   // about 0.54
    // The heights give 0.1 * 70.7/50 = 0.14 and the areas 0.9 * 34700/22500 = 1.39, together about
    // 1.53.
    EXPECT_EQ(IsBetterTrial(1, 2, 2, wideAxis, wideTurned), 0);    // about 1.53
    // An axis-aligned trial beats a turned best below 1.1.
    EXPECT_EQ(IsBetterTrial(1, 2, 2, tightTurned, tightTurned), 0);
    // The best is turned and the trial is axis-aligned and smaller. The check above, a turned nest
    // against itself, has the ratio 1 and still fails, so the wider 1.1 does not hold between two
    // turned nests.
    EXPECT_EQ(IsBetterTrial(2, 2, 2, tightTurned, tightAxis), 1);
    // Directions other than 1 and 2 never replace a best of equal count.
    EXPECT_EQ(IsBetterTrial(3, 2, 2, wideAxis, tightAxis), 0);
}

// ---- Stock choice --------------------------------------------------------------------

class Stocks : public CleanEngine {
protected:
    // Appends at the end of the engine's list, so the stocks stand in the order in which a test
    // adds them. The tie test relies on that order.
    StockSheet* Add(double x, double y, int32_t priority, int32_t quantity = 5) {
        StockSheet* s = NewStockSheet();
        s->usableX = x;
        s->usableY = y;
        s->priority = priority;
        s->quantity = s->quantityLeft = quantity;
        StockSheet** at = &Engine().stockSheets;
        while (*at) at = &(*at)->next;
        *at = s;
        return s;
    }
    // Describes a result by its used extent alone, from the origin to (w, h), and holds no items.
    static SheetNest* Used(double w, double h) {
        SheetNest* n = NewSheetNest();
        SetBox(0, 0, w, h, &n->extent);
        return n;
    }
};

TEST_F(Stocks, ASheetResultMovesToTheSmallestStockThatHoldsIt) {
    StockSheet* big = Add(3000, 1500, 1);
    StockSheet* small = Add(1000, 500, 1);
    EXPECT_EQ(ChooseSmallestStock(big, Used(600, 400)), small);
    // Exactly as large as the used extent still holds it.
    EXPECT_EQ(ChooseSmallestStock(big, Used(1000, 500)), small);
    // 0.1 too wide is refused although 1000.1 x 400 is a smaller area than 1000 x 500: the sides
    // have to fit, not just the area.
    EXPECT_EQ(ChooseSmallestStock(big, Used(1000.1, 400)), big);
    small->quantityLeft = 0;
    EXPECT_EQ(ChooseSmallestStock(big, Used(600, 400)), big);
    // The quantity is given back first, so that the rejected mark alone keeps the small sheet from
    // being chosen. With nothing left, as checked above, it is passed over too.
    small->quantityLeft = 3;
    small->rejected = 1;
    EXPECT_EQ(ChooseSmallestStock(big, Used(600, 400)), big);
    // Without a nest there is no extent to compare, and the sheet passed in comes back.
    EXPECT_EQ(ChooseSmallestStock(big, nullptr), big);
}

TEST_F(Stocks, AHigherPriorityNumberIsNotTakenAndTiesKeepTheFirst) {
    StockSheet* big = Add(3000, 1500, 1);
    // Large enough for 600 x 400 and smaller than the first sheet, so its priority number 2
    // against 1 is all that rules it out. It stays in the list for the checks below and is still
    // not taken there.
    Add(1000, 500, 2);
    EXPECT_EQ(ChooseSmallestStock(big, Used(600, 400)), big);
    StockSheet* first = Add(1000, 600, 1);
    Add(999.9999999, 600, 1);  // smaller by 0.00006: a tie
    EXPECT_EQ(ChooseSmallestStock(big, Used(600, 400)), first);
    // Together with the near tie above, this brackets the tolerance on the area: a gain of 0.00006
    // keeps the sheet that comes first in the list, while a gain of 0.0001 * 600 = 0.06 is enough
    // to change the choice.
    StockSheet* smaller = Add(999.9999, 600, 1);  // smaller by 0.06
    EXPECT_EQ(ChooseSmallestStock(big, Used(600, 400)), smaller);
}

// ---- Final layouts ---------------------------------------------------------------------

TEST_F(CleanEngine, APairItemOfThreeGivesSixAlternatingPlacementsThenSixEntries) {
    // The second member is turned by half a turn and set at (100, 100), so it covers the upper
    // half, y 50 to 100, and the two 100 x 50 parts fill the 100 x 100 box of the pair.
    PartType* pt = AddPart("P", 100, 50, 20, 8);
    NestShape* pair = NewNestShape();
    pair->kind = 2;
    SetBox(0, 0, 100, 100, &pair->box);
    NestPlacement* m1 = NewPlacement();
    NestPlacement* m2 = NewPlacement();
    m2->x = 100;
    m2->y = 100;
    m2->angle = kPi;
    pair->members = MakePartEntry(pt, 2, AppendPlacement(m1, m2));
    PlacedItem* it = MakePlacedItem(pair);
    // The copy count is set by hand and has to agree with the placements: one comes with the item
    // and the loop adds the other two, at x 100 and 200.
    it->copies = 3;
    it->itemNo = 7;
    for (int k = 1; k < 3; ++k) {
        NestPlacement* p = NewPlacement();
        p->x = 100.0 * k;
        it->placements = AppendPlacement(it->placements, p);
    }
    // Each placement of the item carries both members along. The copy at x = 100 gives one part at
    // (100, 0) and a turned one at (200, 100). Both members are the same part type in one entry,
    // so the result is a single entry of 3 * 2 = 6 copies.
    PartEntry* entries = EntriesFromPlacedItems(it);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->next, nullptr);
    EXPECT_EQ(entries->copies, 6);
    // The placements are copied by value before SplitEntryList rearranges the list they belong to.
    std::vector<NestPlacement> got;
    for (const NestPlacement* p = entries->placements; p; p = p->next) got.push_back(*p);
    ASSERT_EQ(got.size(), 6u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[2 * k].x, 100.0 * k, 1e-9);
        EXPECT_NEAR(got[2 * k].angle, 0, 1e-9);
        EXPECT_NEAR(got[2 * k + 1].x, 100.0 * k + 100, 1e-9);
        EXPECT_NEAR(got[2 * k + 1].y, 100, 1e-9);
        EXPECT_NEAR(got[2 * k + 1].angle, kPi, 1e-9);
    }
    // Works on the list in place: the head stays valid, and the single entry becomes six of one
    // copy, each with its own placement and the item number 7 carried over.
    SplitEntryList(entries);
    int n = 0;
    for (const PartEntry* e = entries; e; e = e->next, ++n) {
        EXPECT_EQ(e->copies, 1);
        EXPECT_EQ(e->itemNo, 7);
        ASSERT_NE(e->placements, nullptr);
        EXPECT_EQ(e->placements->next, nullptr);
    }
    EXPECT_EQ(n, 6);
}

TEST_F(CleanEngine, AHoleSetOfThreeOnARepeatOfFiveSplitsThreeAndTwo) {
    PartType* host = AddPart("FRAME", 200, 200, 5, 8);
    PartType* inner = AddPart("TAB", 20, 20, 10, 8);
    NestHole* h = NewHole();
    // The id ties the inner part's entry to its hole: it must come back as holeId on the entry
    // that the expansion adds.
    h->id = 1;
    host->holes = h;
    PartEntryGroup* set = NewPartEntryGroup();
    // The hole can be filled three times but the layout runs five times, so no single layout can
    // describe all repeats. The expansion splits it into 3 repeats with the inner part and 2
    // without, and uses the set's count up to 0.
    set->count = 3;
    set->entries = MakePartEntry(inner, 1, NewPlacement());
    set->entries->placements->x = 50;
    h->groups = set;
    StockSheet* s = NewStockSheet();
    s->usableX = s->usableY = 1000;
    Engine().stockSheets = s;
    NestLayout* l = NewLayout();
    l->repeat = 5;
    NestPlacement* hp = NewPlacement();
    hp->x = 10;
    l->entries = MakePartEntry(host, 1, hp);
    s->layouts = l;
    ExpandRepeatedLayouts();
    ASSERT_NE(s->layouts, nullptr);
    ASSERT_NE(s->layouts->next, nullptr);
    const NestLayout* a = s->layouts;
    const NestLayout* b = a->next;
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(a->repeat, 3);
    EXPECT_EQ(b->repeat, 2);
    ASSERT_NE(a->entries->next, nullptr);
    EXPECT_EQ(a->entries->next->partType, inner);
    EXPECT_EQ(a->entries->next->holeId, 1);
    EXPECT_EQ(a->entries->next->level, 2);
    // The set's x of 50 is relative to the host, which stands at x = 10, hence 60 on the sheet.
    EXPECT_NEAR(a->entries->next->placements->x, 60, 1e-9);
    EXPECT_EQ(b->entries->next, nullptr);
    EXPECT_EQ(set->count, 0);
}

// Each further sheet of a repeated layout has the holes its pairs enclose
// filled as the first sheet's are: the hole's nest is repeated once per
// pair item of every repeat while the quantities last.
TEST_F(CleanEngine, ARepeatedSheetFillsTheHolesItsPairsEnclose) {
    // The turned frame stands at (100, 130) and covers y 80 to 130, the other one y 0 to 50. The
    // strip from 50 to 80 between them is the enclosed hole, and the 20 x 20 tab at (20, 55) lies
    // inside it.
    PartType* frame = AddPart("FRAME", 100, 50, 10, 8);
    PartType* tab = AddPart("TAB", 20, 20, 4, 8);
    NestShape* pair = NewNestShape();
    pair->kind = 2;
    SetBox(0, 0, 100, 130, &pair->box);
    NestPlacement* m1 = NewPlacement();
    NestPlacement* m2 = NewPlacement();
    m2->x = 100;
    m2->y = 130;
    m2->angle = kPi;
    pair->members = MakePartEntry(frame, 2, AppendPlacement(m1, m2));
    NestHole* hole = NewHole();
    hole->outline = Rect(10, 50, 90, 80);
    pair->holes = hole;
    frame->shapesByKind[2] = pair;
    // The first sheet: one pair, one tab in its hole.
    SheetNest* inHole = NewSheetNest();
    inHole->items = MakePlacedItem(tab->shapesByKind[0]);
    inHole->items->placements->x = 20;
    inHole->items->placements->y = 55;
    hole->nests = inHole;
    // The counters stand as after the first sheet: 10 - 2 frames, 4 - 1 tabs and 4 - 1 sheets. The
    // setup has to take these off by hand because the first sheet is built here and not nested.
    frame->quantityLeft = 8;
    tab->quantityLeft = 3;
    StockSheet* sheet = NewStockSheet();
    sheet->usableX = sheet->usableY = 1000;
    sheet->quantity = 4;
    sheet->quantityLeft = 3;
    Engine().stockSheets = sheet;
    SheetNest* nest = NewSheetNest();
    nest->items = MakePlacedItem(pair);
    // Has to run before the repeat, since it fills the nest's regions, from which the holes' nests
    // are repeated along with the sheet.
    NestIntoItemHoles(2, nest->items, &nest->regions);
    ASSERT_NE(nest->regions, nullptr);
    // The frames left would do for 8 / 2 = 4 more sheets, but 3 sheets are left, so 3 repeats are
    // added. They take 6 frames, leaving 2, and one tab each, leaving none. The return value
    // counts the added repeats, while nest->repeat includes the first sheet and becomes 4.
    EXPECT_EQ(RepeatSheetNest(sheet, nest), 3);
    EXPECT_EQ(nest->repeat, 4);
    EXPECT_EQ(frame->quantityLeft, 2);
    EXPECT_EQ(tab->quantityLeft, 0) << "a tab for the hole of every repeat";
    EXPECT_EQ(inHole->repeat, 4);
    EXPECT_EQ(sheet->quantityLeft, 0);
    ASSERT_NE(nest->regions, nullptr) << "the nest keeps its regions for the next repeat";
    EXPECT_EQ(nest->regions->count, 1);
    FreeSheetNestList(nest);
}

TEST_F(CleanEngine, ClusterPartTypesWrapAndUnwrapToTheMemberPlacements) {
    PartType* a = AddPart("A", 40, 20, 6, 8);
    // Angle mode 0 with a list of the single angle 0. The cluster's part type has to take over
    // this limit although A, with mode 8, does not have it.
    PartType* b = AddPart("B", 20, 20, 3, 0);
    ValueNode* zero = NewValueNode();
    b->angles = zero;
    NestCluster* cl = NewCluster();
    CopyCut(cl->name, sizeof cl->name, "PAIR");
    NestShape* shape = NewNestShape();
    shape->kind = 10;
    NestPlacement* pa = NewPlacement();
    NestPlacement* pb = NewPlacement();
    pb->x = 40;
    // A is 40 wide and B stands at x = 40 with a width of 20, which gives the 60 x 20 box set
    // below.
    shape->members = LinkPartEntry(MakePartEntry(a, 1, pa), MakePartEntry(b, 1, pb));
    SetBox(0, 0, 60, 20, &shape->box);
    shape->spacedBox = shape->cutBox = shape->box;
    cl->shape = shape;
    cl->quantity = -1;
    Engine().clusters = cl;
    for (PartType* pt : {a, b}) {
        // Each member type gets a reference node of its own, but they share the one shape with the
        // engine's cluster. The name differs from the cluster's in case, so the link between them
        // cannot rest on an exact comparison of names.
        NestCluster* ref = NewCluster();
        CopyCut(ref->name, sizeof ref->name, "pair");
        ref->shape = shape;
        pt->clusters = ref;
    }
    // A copy, so the sheet's part list and the run's list have separate nodes and a change to one
    // leaves the other's links alone.
    PartRef* sheetList = CopyPartRefList(Engine().runPartList);
    PlaceRun().sheetPartList = sheetList;
    MakeClusterPartTypes();
    // The state is 2 while the clusters are wrapped and 1 once they are unwrapped. Wrapping again
    // in state 2 raises error 652, so a wrap has to be paired with an unwrap.
    EXPECT_EQ(ClusterWrapState(), 2);
    EXPECT_EQ(tsltest::ErrorOf([] { MakeClusterPartTypes(); }), 652);
    PartRef* made = ClusterPartTypes();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->next, nullptr);
    PartType* cpt = made->partType;
    EXPECT_EQ(cpt->clusterWork2, 1);
    EXPECT_EQ(cpt->quantityLeft, 3);  // the scarcer member allows 3
    EXPECT_EQ(cpt->angleMode, 0);     // B restricts the turns to its own list
    // A copy of the cluster part type at (100, 200) unwraps to the cluster's members there.
    PlacedItem* it = MakePlacedItem(cpt->shapesByKind[0]);
    it->placements->x = 100;
    it->placements->y = 200;
    // Takes the address of the list head, so the head itself may be replaced. Afterwards the item
    // refers to the cluster's own shape in place of the one made for the cluster part type, and
    // its placement still counts: A comes out at 100 + 0 and B at 100 + 40 = 140.
    UnwrapClusterPartTypes(&it);
    EXPECT_EQ(ClusterWrapState(), 1);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->shape, shape);
    PartEntry* entries = EntriesFromPlacedItems(it);
    // The order of the entries is left open, so they are told apart by part type and counted. The
    // count of 2 also fails the test when a member is missing, which the loop alone would not
    // notice.
    int found = 0;
    for (const PartEntry* e = entries; e; e = e->next) {
        const double x = e->placements->x, y = e->placements->y;
        if (e->partType == a) {
            EXPECT_NEAR(x, 100, 1e-6);
            EXPECT_NEAR(y, 200, 1e-6);
            ++found;
        } else if (e->partType == b) {
            EXPECT_NEAR(x, 140, 1e-6);
            EXPECT_NEAR(y, 200, 1e-6);
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
}

// ---- Result angles and numbering --------------------------------------------------------

TEST(ResultAngles, QuarterTurnsSnapAndOthersStay) {
    // The inputs cover a hair below a quarter turn, an ordinary angle, a negative angle brought
    // into the range from 0 up to a full turn, a hair below the full turn that must give 0 and not
    // 2 pi, and 2e-6 above a half turn, which still snaps.
    const struct {
        double in, out;
    } cases[] = {
        {1.5707963, kPi / 2}, {0.3, 0.3}, {-kPi / 2, 3 * kPi / 2}, {2 * kPi - 1e-7, 0}, {kPi + 2e-6, kPi},
    };
    // The tolerance of 1e-12 is far tighter than the smallest offset in the table, about 2.7e-8,
    // so an angle that was not snapped fails here.
    for (const auto& c : cases) EXPECT_NEAR(SnapResultAngle(c.in), c.out, 1e-12) << c.in;
    // The same 0.3 radians in degrees; rounded to six places this is the 17.188734 that the layout
    // file test looks for.
    EXPECT_NEAR(SnapResultAngle(0.3) * 57.29577951308200312, 17.188733853924695, 1e-9);
}

TEST_F(CleanEngine, RemnantTagsNumberTheIrStockLayouts) {
    int32_t n = 0, m = 0;
    RemnantTag("plate$rem12-3", &n, &m);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(m, 3);
    // n still holds 12 from the call before, so this shows that a name without a tag writes 0 and
    // does not leave the variable alone.
    RemnantTag("PLATE", &n, &m);
    EXPECT_EQ(n, 0);
    RemnantTag("X$REM4", &n, &m);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(m, 0);
    // The layouts are numbered by the first number of the tag, then by the second, whatever the
    // case and the list order: C (1-1) gets 1, B (1-2) gets 2 and A (2-1) gets 3.
    const char* names[] = {"A$rem2-1", "B$REM1-2", "C$rem1-1", "D$REM1"};
    IrStock** at = &Engine().irStocks;
    std::vector<NestLayout*> layouts;
    for (const char* name : names) {
        IrStock* s = NewIrStock();
        CopyCut(s->name, sizeof s->name, name);
        NestLayout* l = NewLayout();
        // Starting numbers from 40 up cannot be mistaken for the new numbers 1 to 3, so a layout
        // that was passed over shows.
        l->number = 40 + static_cast<int32_t>(layouts.size());
        s->layouts = l;
        layouts.push_back(l);
        *at = s;
        at = &s->next;
    }
    RenumberRemnantLayouts();
    EXPECT_EQ(layouts[2]->number, 1);
    EXPECT_EQ(layouts[1]->number, 2);
    EXPECT_EQ(layouts[0]->number, 3);
    EXPECT_EQ(layouts[3]->number, 43);  // a tag of n alone keeps its number
}

// ---- Report files -----------------------------------------------------------------------

std::string Golden(const char* name) {
    return tsltest::ReadFile(std::filesystem::path(TESSALA_CONTROL_GOLDEN) / name);
}

// The golden copies are computed from this fixture, without the engine, by
// golden/make_golden.py (which holds the fixture as data: change both together).
TEST_F(CleanEngine, ReportFilesMatchTheirGoldenCopies) {
    tsltest::TempJob dirs;
    InitNestWorker(dirs.SysText(), dirs.WorkText());
    EngineState& e = Engine();
    e.jobName = "golden";
    PartType* plate = AddPart("PLATE", 100, 50, 4, 8);
    plate->cutLength = 300;
    AddPart("TAB", 30, 30, 0, 8);
    StockSheet* s = NewStockSheet();
    s->usableX = 1000;
    s->usableY = 500;
    // Three sheets with one left agree with the layout below, which is repeated twice.
    s->quantity = 3;
    s->quantityLeft = 1;
    e.stockSheets = s;
    // Layout 1: a plate a hair below a quarter turn, one at 0.3 radians, one
    // mirrored; layout 2 is repeated 0 times and writes nothing.
    NestLayout* l1 = NewLayout();
    l1->number = 1;
    l1->repeat = 2;
    SetBox(0, 0, 400, 300, &l1->extent);
    const double angles[3] = {1.5707963, 0.3, 0};
    for (int k = 0; k < 3; ++k) {
        NestPlacement* p = NewPlacement();
        p->x = 200.0 + 150 * k;
        p->y = 100;
        p->angle = angles[k];
        p->mirrored = k == 2;
        l1->entries = ConcatPartEntries(l1->entries, MakePartEntry(plate, 1, p));
    }
    NestLayout* l2 = NewLayout();
    l2->number = 2;
    l2->repeat = 0;
    // The layout has a part on it, so its repeat of 0 is what keeps it out of the files, not a
    // lack of content.
    l2->entries = MakePartEntry(plate, 1, NewPlacement());
    l1->next = l2;
    s->layouts = l1;
    SumLayoutPartArea(l1);
    // The results are finished first, then equal entries are merged and the layouts numbered; the
    // texts are made last, as they read the outcome. ReportJob::Finish keeps the same order.
    FinishResults();
    MergeAllLayoutEntries();
    RenumberSheetLayouts();
    // The two searches below name the likely differences before the whole text is compared.
    // Unsnapped, 1.5707963 radians would print as 89.999998 degrees instead of 90.000000.
    const std::string sym = SymText(false);
    EXPECT_NE(sym.find("(PLATE 299.999997 0.000000 90.000000 0 0 1)"), std::string::npos) << sym;
    EXPECT_NE(sym.find(" 17.188734 "), std::string::npos);
    EXPECT_EQ(sym, Golden("golden.sym"));
    EXPECT_EQ(SymText(true), Golden("golden.sgd"));
    EXPECT_EQ(SummaryText(), Golden("golden.sum"));
}

// A job of one sheet size, 1000 x 500 with three sheets, for the report
// paths that no host setting reaches: the test sets the engine state.
struct ReportJob {
    // Declared first, so the folders exist before the constructor body passes their paths on, and
    // they last as long as the job.
    tsltest::TempJob dirs;
    StockSheet* sheet = nullptr;
    // Writes into the global engine, so it needs a clean one. Tests that build a job in a loop
    // call CleanEngine::Reset before each of them.
    ReportJob() {
        InitNestWorker(dirs.SysText(), dirs.WorkText());
        Engine().jobName = "remnant";
        sheet = NewStockSheet();
        sheet->usableX = 1000;
        sheet->usableY = 500;
        sheet->quantity = 3;
        sheet->quantityLeft = 1;
        Engine().stockSheets = sheet;
    }
    // A layout at the end of the sheet's list with `copies` of the part side by side.
    NestLayout* Layout(int32_t number, int32_t repeat, PartType* pt = nullptr, int copies = 0) {
        // pt may be null just when copies is 0. The copies stand 100 apart, the width of the PLATE
        // part the tests use, and each gets an entry of its own that Finish later merges. The
        // extent is at least 100 wide, so a layout without parts does not have an empty box.
        NestLayout* l = NewLayout();
        l->number = number;
        l->repeat = repeat;
        SetBox(0, 0, 100.0 * std::max(copies, 1), 50, &l->extent);
        for (int k = 0; k < copies; ++k) {
            NestPlacement* p = NewPlacement();
            p->x = 100.0 * k;
            l->entries = ConcatPartEntries(l->entries, MakePartEntry(pt, 1, p));
        }
        NestLayout** at = &sheet->layouts;
        while (*at) at = &(*at)->next;
        *at = l;
        return l;
    }
    static void FreeRect(NestLayout* l, double x0, double y0, double x1, double y1) {
        // Appends at the end, so the rectangles keep the order of the calls, which the expected
        // text of the layout files depends on.
        BoxNode* b = NewBoxNode();
        SetBox(x0, y0, x1, y1, &b->box);
        BoxNode** at = &l->rectangles;
        while (*at) at = &(*at)->next;
        *at = b;
    }
    static void Finish() {
        FinishResults();
        MergeAllLayoutEntries();
        RenumberSheetLayouts();
    }
};

std::string Lines(std::initializer_list<const char*> lines) {
    std::string out;
    // The last line gets its line break too, so a search for the block matches whole lines and the
    // next line of the file begins right after it.
    for (const char* l : lines) out += std::string(l) + "\n";
    return out;
}

// A remnant strip above 0.0001 lists the free rectangles of every written
// sheet layout after its area line, in the host's frame (moved by the
// borders) and shifted with the layout along the file; a layout repeated 0
// times lists none. Both layout files carry them.
TEST_F(CleanEngine, TheRemnantStripListsTheFreeRectanglesOfTheLayouts) {
    ReportJob job;
    NestParameters& p = Engine().params;
    p.borderLeft = 10;
    p.borderBottom = 20;
    PartType* plate = AddPart("PLATE", 100, 50, 4, 8);
    NestLayout* l1 = job.Layout(1, 2, plate, 1);
    ReportJob::FreeRect(l1, 400, 0, 990, 480);
    ReportJob::FreeRect(l1, 0, 300, 400, 480);
    NestLayout* l2 = job.Layout(2, 1, plate, 1);
    ReportJob::FreeRect(l2, 0, 100, 990, 480);
    NestLayout* l3 = job.Layout(3, 0, plate, 1);
    ReportJob::FreeRect(l3, 0, 0, 5, 5);
    ReportJob::Finish();
    // The sheet is 1010 wide in the host's frame: the second layout stands at 1111.
    const std::string first = Lines({
        "USED_AREA 0.00",
        "FREE_RECT (410.000000 20.000000) (1000.000000 500.000000)",
        "FREE_RECT (10.000000 320.000000) (410.000000 500.000000)",
    });
    // x is shifted by the border and the layout's place: 0 + 10 + 1111 = 1121 and 990 + 10 + 1111
    // = 2111; y gets just the border, 100 + 20 = 120. The first layout's repeat of 2 does not push
    // this one further along.
    const std::string second = Lines({
        "USED_AREA 0.00",
        "FREE_RECT (1121.000000 120.000000) (2111.000000 500.000000)",
    });
    const struct {
        double strip;
        bool listed;
    } cases[] = {{0, false}, {0.0001, false}, {0.0002, true}, {25, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        // The setting is read when the text is made, so the finished layouts can be written again
        // with another strip.
        p.remnantStrip = c.strip;
        for (const bool grids : {false, true}) {
            const std::string text = SymText(grids);
            if (!c.listed) {
                EXPECT_EQ(text.find("FREE_RECT"), std::string::npos) << text;
                continue;
            }
            const std::size_t a = text.find(first);
            ASSERT_NE(a, std::string::npos) << text;
            // The layout's own lines follow its rectangles.
            EXPECT_EQ(text.compare(a + first.size(), 6, "(PLATE"), 0) << text;
            EXPECT_NE(text.find(second), std::string::npos) << text;
            std::size_t lines = 0;
            // The count of 3 covers the rectangle of the layout repeated 0 times, which must not
            // add a fourth line.
            for (std::size_t at = 0; (at = text.find("FREE_RECT", at)) != std::string::npos; ++at) ++lines;
            EXPECT_EQ(lines, 3u) << text;
        }
    }
}

// While the run's single part type is nested to the maximum, the summary
// gives MAX in place of every required quantity: the layout's part rows and
// their total, and the part table with its total; the extra column stays.
TEST_F(CleanEngine, ASinglePartTypeNestedToTheMaximumHasNoRequiredQuantity) {
    ReportJob job;
    PartType* plate = AddPart("PLATE", 100, 50, 4, 8);
    job.Layout(1, 1, plate, 3);
    ReportJob::Finish();
    const struct {
        int single, maximum;
        const char* required;
    } cases[] = {{0, 0, "4"}, {1, 0, "4"}, {0, 1, "4"}, {1, 1, "MAX"}};
    // The flags are changed after the results are finished, since the summary reads them when it
    // is made. Neither flag alone gives MAX.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.single << " " << c.maximum);
        Engine().singlePartType = c.single;
        Engine().nestToMaximum = c.maximum;
        const std::string sum = SummaryText();
        char row[64];
        std::snprintf(row, sizeof row, "3/%s", c.required);
        // The report's columns are 20 wide, so "3/MAX" is followed by 15 spaces. The padding
        // matters, because the searches below cover several columns and line breaks at once.
        const std::string v = row + std::string(20 - std::strlen(row), ' ');
        // The layout block: its part row and the total.
        EXPECT_NE(sum.find("PARTS\nPLATE               " + v + "\n\nTOTAL               " + v + "\n"),
                  std::string::npos)
            << sum;
        // The part table: nested within the quantity, the extra column, the total.
        EXPECT_NE(sum.find("PLATE               " + v + "NONE                \n\nCUT LENGTH TOTAL    " + v +
                           "0/0                 \n"),
                  std::string::npos)
            << sum;
        EXPECT_EQ(sum.find("MAX") != std::string::npos, c.single && c.maximum) << sum;
    }
}

// With the driver's quantity exchange the finished results give every part
// type its two quantities, and what is left of them, exchanged; the
// summary's part table reads the exchanged quantities.
TEST_F(CleanEngine, TheQuantityExchangeSwapsBothQuantitiesOfEveryPartType) {
    for (const int exchange : {0, 1}) {
        SCOPED_TRACE(exchange);
        // The second pass must not see the parts, sheet and settings of the first. The reset comes
        // before the job, which fills the engine again.
        CleanEngine::Reset();
        ReportJob job;
        PartType* plate = AddPart("PLATE", 100, 50, 4, 8);
        plate->extraQuantity = 2;
        plate->quantityLeft = 1;
        plate->extraLeft = 2;
        PartType* tab = AddPart("TAB", 30, 30, 0, 8);
        tab->extraQuantity = 5;
        tab->extraLeft = 3;
        job.Layout(1, 1, plate, 3);
        // Set before Finish, because the exchange happens while the results are finished.
        Engine().quantityExchange = exchange;
        ReportJob::Finish();
        const struct {
            PartType* pt;
            int32_t q, extra, left, extraLeft;
        } want[] = {
            {plate, 4, 2, 1, 2}, {tab, 0, 5, 0, 3},  // as nested
            {plate, 2, 4, 2, 1}, {tab, 5, 0, 3, 0},  // exchanged
        };
        for (int i = 0; i < 2; ++i) {
            // Two rows per pass: rows 0 and 1 without the exchange, rows 2 and 3 with it.
            const auto& w = want[exchange * 2 + i];
            EXPECT_EQ(w.pt->quantity, w.q) << w.pt->name;
            EXPECT_EQ(w.pt->extraQuantity, w.extra) << w.pt->name;
            EXPECT_EQ(w.pt->quantityLeft, w.left) << w.pt->name;
            EXPECT_EQ(w.pt->extraLeft, w.extraLeft) << w.pt->name;
        }
        const std::string sum = SummaryText();
        // The three nested plates are set against the main quantity first: 3/4 and 0/2 as nested,
        // but 2/2 and 1/4 once the quantities are 2 and 4. TAB shows 0 nested although its
        // extraLeft is 3 of 5, so the figures do not come from what is left. An extra quantity of
        // 0 prints as NONE, a main quantity of 0 as 0/0.
        const std::string table = exchange ? Lines({
                                                 "PLATE               2/2                 1/4                 ",
                                                 "TAB                 0/5                 NONE                ",
                                             })
                                           : Lines({
                                                 "PLATE               3/4                 0/2                 ",
                                                 "TAB                 0/0                 0/5                 ",
                                             });
        EXPECT_NE(sum.find("EXTRA               \n" + table), std::string::npos) << sum;
    }
}

// The remnant sheet sizes come back along the host's axes: exchanged from
// the two start corners that turn the sheet a quarter, kept from the others.
TEST_F(CleanEngine, QuarterTurnedRunsGiveTheRemnantSheetSizesBackExchanged) {
    for (const int corner : {1, 2, 3, 4}) {
        SCOPED_TRACE(corner);
        CleanEngine::Reset();
        ReportJob job;
        PartType* plate = AddPart("PLATE", 100, 50, 4, 8);
        job.Layout(1, 1, plate, 1);
        NestParameters& p = Engine().params;
        p.startCorner = corner;
        // Two different sizes, so an exchange shows. They are set anew in each pass because
        // finishing the results may swap them in place.
        p.remnantSheetX = 1200;
        p.remnantSheetY = 800;
        ReportJob::Finish();
        const bool quarter = corner == 2 || corner == 4;
        EXPECT_EQ(p.remnantSheetX, quarter ? 800 : 1200);
        EXPECT_EQ(p.remnantSheetY, quarter ? 1200 : 800);
    }
}

}  // namespace
