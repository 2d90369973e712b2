// Part preparation and the sheet services on converted jobs: merging of
// congruent part types, the nesting order, unusable holes, stock fits, the
// shape search order, the quantity booking of placed shapes, sheet repeats,
// the stock choice by size and the three flat-end cases.
#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/Clusters.h"
#include "nesting/tessala/nest/FlatEnd.h"
#include "nesting/tessala/nest/FreeArea.h"
#include "nesting/tessala/nest/Pairs.h"
#include "nesting/tessala/nest/PartPrep.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/StockChoice.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/pack/FreeRects.h"
#include "nesting/tessala/pack/GridNesting.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

void Rect(double w, double h, double turn = 0, double x = 0, double y = 0) {
    const double c = std::cos(turn), s = std::sin(turn);
    const double px[4] = {0, w, w, 0}, py[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double ax = x + px[i] * c - py[i] * s, ay = y + px[i] * s + py[i] * c;
        const double bx = x + px[j] * c - py[j] * s, by = y + px[j] * s + py[j] * c;
        AddLine(ax, ay, bx - ax, by - ay, 1);
    }
}

void Hole(double x, double y, double w, double h) {
    AddLine(x, y, 0, h, 0);
    AddLine(x, y + h, w, 0, 0);
    AddLine(x + w, y + h, 0, -h, 0);
    AddLine(x + w, y, -w, 0, 0);
}

class SheetServices : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
    }
    void Part(const char* name, int32_t qty, int32_t extra, int32_t priority, const std::function<void()>& outline,
              int32_t angles = 0, const double* list = nullptr) {
        AddPart(name, qty, extra, angles, list, 0, priority, kNoGrain, 0);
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
    static PartType* Named(const char* name) {
        for (PartRef* r = Engine().allParts; r; r = r->next)
            if (std::string(r->partType->name) == name) return r->partType;
        return nullptr;
    }
    static std::vector<std::string> Order(const PartRef* r) {
        std::vector<std::string> v;
        for (; r; r = r->next) v.push_back(r->partType->name);
        return v;
    }
    // One item of the part's single shape at each (x, y), booked.
    static PlacedItem* Place(PartType* pt, const std::vector<std::pair<double, double>>& at) {
        PlacedItem* items = nullptr;
        for (const auto& [x, y] : at) {
            PlacedItem* it = MakePlacedItem(pt->shapesByKind[0]);
            it->placements->x = x;
            it->placements->y = y;
            ConsumeShapeParts(pt->shapesByKind[0]);
            AppendPlacedItem(&items, it);
        }
        return items;
    }
    tsltest::TempJob job;
};

TEST_F(SheetServices, CongruentPartTypesMergeUnlessTheyHaveHoles) {
    AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    const double kTurn = 37 * M_PI / 180;
    auto L = [](double turn, double x) {
        return [=] {
            const double pts[6][2] = {{0, 0}, {120, 0}, {120, 30}, {40, 30}, {40, 70}, {0, 70}};
            const double c = std::cos(turn), s = std::sin(turn);
            for (int i = 0; i < 6; ++i) {
                const int j = (i + 1) % 6;
                const double ax = x + pts[i][0] * c - pts[i][1] * s, ay = pts[i][0] * s + pts[i][1] * c;
                const double bx = x + pts[j][0] * c - pts[j][1] * s, by = pts[j][0] * s + pts[j][1] * c;
                AddLine(ax, ay, bx - ax, by - ay, 1);
            }
        };
    };
    Part("A", 3, 1, 1, L(0, 0));
    Part("B", 4, 2, 1, L(kTurn, 500));
    Part("C", 5, 0, 1, [&] {
        L(0, 0)();
        Hole(5, 5, 20, 10);
    });
    Prepare();
    Engine().runPartList = MergeIdenticalParts(Engine().runPartList);
    EXPECT_EQ(Order(Engine().runPartList), (std::vector<std::string>{"A", "C"}));
    PartType* a = Named("A");
    EXPECT_EQ(a->quantityLeft, 7);
    EXPECT_EQ(a->extraLeft, 3);
    ASSERT_EQ(a->nextType, Named("B"));
    EXPECT_EQ(Engine().identicalPartsMerged, 1);
    EXPECT_EQ(Named("C")->quantityLeft, 5);
}

TEST_F(SheetServices, ManyPartTypesMergeWithTheFirstOfTheirOutline) {
    // Eight outlines, each given six times (turned and moved), among them
    // copies with a hole or another priority, and look-alikes of the same
    // area and corner count (stretched one way, shrunk the other) that
    // must stay apart; all shuffled.
    AddStockSheet(5, 3000, 6000, 1, kNoGrain);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Type {
        std::string name;
        int group;  // same group: congruent with the same priority and no hole
        int priority;
        bool hole;
        std::vector<std::pair<double, double>> pts;
    };
    std::vector<Type> types;
    for (int c = 0; c < 8; ++c) {
        std::vector<std::pair<double, double>> base;
        const int n = 7 + c;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, r = 60 + 30 * unit(rng);
            base.push_back({r * std::cos(a), r * std::sin(a)});
        }
        for (int k = 0; k < 6; ++k) {
            const double turn = 2 * M_PI * unit(rng), dx = 400 * unit(rng), dy = 400 * unit(rng);
            const double cs = std::cos(turn), sn = std::sin(turn);
            std::vector<std::pair<double, double>> pts;
            for (const auto& [x, y] : base) pts.push_back({dx + x * cs - y * sn, dy + x * sn + y * cs});
            const bool hole = k == 4, other = k == 5;
            types.push_back({"", hole ? -1 : 2 * c + (other ? 1 : 0), other ? 2 : 1, hole, pts});
        }
        for (const double stretch : {1.25, 0.7}) {
            std::vector<std::pair<double, double>> pts;
            for (const auto& [x, y] : base) pts.push_back({x * stretch, y / stretch});
            types.push_back({"", -1, 1, false, pts});
        }
    }
    std::shuffle(types.begin(), types.end(), rng);
    for (std::size_t i = 0; i < types.size(); ++i) {
        Type& t = types[i];
        t.name = "T" + std::to_string(i);
        Part(t.name.c_str(), 1, 0, t.priority, [&] {
            for (std::size_t j = 0; j < t.pts.size(); ++j) {
                const auto& [ax, ay] = t.pts[j];
                const auto& [bx, by] = t.pts[(j + 1) % t.pts.size()];
                AddLine(ax, ay, bx - ax, by - ay, 1);
            }
            if (t.hole) Hole(t.pts[0].first * 0.2, t.pts[0].second * 0.2, 5, 5);
        });
    }
    Prepare();
    Engine().runPartList = MergeIdenticalParts(Engine().runPartList);
    // Expected: the first type of each group in list order stays and chains
    // the rest of its group in list order; every other type stays alone.
    std::vector<std::string> order;
    std::map<int, std::vector<std::string>> chains;
    for (const Type& t : types) {
        if (t.group < 0 || chains[t.group].empty()) order.push_back(t.name);
        if (t.group >= 0) chains[t.group].push_back(t.name);
    }
    EXPECT_EQ(Order(Engine().runPartList), order);
    for (const auto& [group, names] : chains) {
        std::vector<std::string> got;
        for (const PartType* pt = Named(names[0].c_str()); pt; pt = pt->nextType) got.push_back(pt->name);
        EXPECT_EQ(got, names) << "group " << group;
        EXPECT_EQ(Named(names[0].c_str())->quantityLeft, static_cast<int32_t>(names.size()));
    }
}

TEST_F(SheetServices, NestingOrderByPriorityAndArea) {
    AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    Part("P50", 1, 0, 2, [] { Rect(10, 5); });
    Part("P10", 1, 0, 1, [] { Rect(5, 2); });
    Part("P80", 1, 0, 2, [] { Rect(10, 8); });
    Prepare();
    // Each part type its own group.
    int k = 1;
    for (PartRef* r = Engine().runPartList; r; r = r->next) r->partType->orderKey2 = k++;
    Engine().runPartList = OrderPartsByPriorityArea(Engine().runPartList);
    EXPECT_EQ(Order(Engine().runPartList), (std::vector<std::string>{"P10", "P80", "P50"}));

    Reset();
    ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
    AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    Part("FIRST", 1, 0, 1, [] { Rect(10, 5); });
    Part("LATER", 1, 0, 1, [] { Rect(5, 10); });
    Prepare();
    Named("FIRST")->orderKey2 = 1;
    Named("LATER")->orderKey2 = 2;
    Engine().runPartList = OrderPartsByPriorityArea(Engine().runPartList);
    EXPECT_EQ(Order(Engine().runPartList), (std::vector<std::string>{"LATER", "FIRST"})) << "equal keys: later first";
}

TEST_F(SheetServices, HolesNoPartCanUseAreDropped) {
    AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    Part("PLATE", 1, 0, 1, [] {
        Rect(300, 100);
        Hole(10, 10, 50, 50);   // H1
        Hole(100, 10, 30, 30);  // H2: smaller than the smallest part side
        Hole(200, 10, 60, 60);  // H3
    });
    Part("SMALL", 1, 0, 1, [] { Rect(35, 40); });
    Prepare();
    Geo().limits.smallestPartSide = 35;
    Geo().limits.smallestPartArea = 35 * 40;
    PartType* plate = Named("PLATE");
    DropUnusableHoles(Engine().runPartList);
    ASSERT_TRUE(plate->holes && plate->holes->next);
    EXPECT_EQ(plate->holes->id, 3);
    EXPECT_EQ(plate->holes->next->id, 1);
    EXPECT_EQ(plate->holes->next->next, nullptr);
}

TEST_F(SheetServices, StockFitsAndSearchOrder) {
    AddStockSheet(5, 3000, 1500, 1, kNoGrain);
    const double zero[] = {0};
    Part("TALL", 1, 0, 1, [] { Rect(100, 2000); });
    Part("WIDE", 1, 0, 1, [] { Rect(2000, 100); }, 1, zero);
    Part("WIDEANY", 1, 0, 1, [] { Rect(2000, 100); });
    Prepare();
    EXPECT_EQ(PartFitsStock(Named("TALL"), 1500, 3000), 1);
    EXPECT_EQ(PartFitsStock(Named("WIDE"), 1500, 3000), 0) << "may not turn";
    EXPECT_EQ(PartFitsStock(Named("WIDEANY"), 1500, 3000), 1);
    PartType* t = Named("TALL");
    t->shapesByKind[2] = t->shapesByKind[0];
    SetShapeSearchOrder(Engine().runPartList);
    const int withPair[10] = {8, 9, 2, 3, 0, 1, 4, 5, 6, 7};
    const int without[10] = {0, 1, 8, 9, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(t->shapeOrder[i], withPair[i]);
        EXPECT_EQ(Named("WIDE")->shapeOrder[i], without[i]);
    }
    t->shapesByKind[2] = nullptr;
}

TEST_F(SheetServices, QuantityBookingOfPlacedShapes) {
    AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    Part("T", 1, 3, 1, [] {
        AddLine(0, 0, 100, 0, 1);
        AddLine(100, 0, -100, 100, 1);
        AddLine(0, 100, 0, -100, 1);
    });
    Prepare();
    PartType* t = Named("T");
    BuildSelfPairShapes(Engine().runPartList);
    ASSERT_NE(t->shapesByKind[2], nullptr);
    struct Step {
        const char* what;
        bool take;
        int kind;
        int32_t left, extra;
    } steps[] = {
        {"pair on one part left: one from the second quantity", true, 2, 0, 2},
        {"single from the second quantity", true, 0, 0, 1},
        {"giving back fills the second quantity first", false, 0, 0, 2},
        {"a pair back: the second quantity fills, then the quantity", false, 2, 1, 3},
        {"second quantity full: the quantity rises", false, 0, 2, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const NestShape* shape = s.kind == 2 ? t->shapesByKind[2] : t->shapesByKind[0];
        if (s.take) ConsumeShapeParts(shape);
        else ReturnShapeParts(shape);
        EXPECT_EQ(t->quantityLeft, s.left);
        EXPECT_EQ(t->extraLeft, s.extra);
    }
    EXPECT_EQ(tsltest::ErrorOf([&] {
                  t->quantityLeft = 0;
                  t->extraLeft = 0;
                  ConsumeShapeParts(t->shapesByKind[0]);
              }),
              652)
        << "a quantity below zero";
    // Copies of an item hold the placements in reversed order; an empty
    // list has the zero box.
    PlacedItem* it = MakePlacedItem(t->shapesByKind[0]);
    it->placements->x = 1;
    NestPlacement* second = NewPlacement();
    second->x = 2;
    it->placements->next = second;
    PlacedItem* copy = DupPlacedItem(it);
    EXPECT_EQ(copy->placements->x, 2);
    EXPECT_EQ(copy->placements->next->x, 1);
    NestBox box;
    box.maxX = 7;
    GetPlacedItemsBox(nullptr, &box);
    EXPECT_EQ(box.maxX, 0);
    EXPECT_EQ(box.area, 0);
    GetPlacedItemsBox(it, &box);
    EXPECT_NEAR(box.width, 101, 1e-9);
}

TEST_F(SheetServices, RepeatsWhileQuantitiesAllow) {
    AddStockSheet(10, 1000, 1000, 1, kNoGrain);
    Part("R", 10, 0, 1, [] { Rect(100, 100); });
    Prepare();
    PartType* r = Named("R");
    StockSheet* sheet = Engine().stockSheets;
    SheetNest* nest = NewSheetNest();
    nest->items = Place(r, {{0, 0}, {100, 0}, {200, 0}});
    EXPECT_EQ(r->quantityLeft, 7);
    --sheet->quantityLeft;
    EXPECT_EQ(RepeatSheetNest(sheet, nest), 2) << "7 / 3";
    EXPECT_EQ(nest->repeat, 3);
    EXPECT_EQ(r->quantityLeft, 1);
    EXPECT_EQ(sheet->quantityLeft, 7);
}

TEST_F(SheetServices, SheetRectangleIsAFourCornerClockwiseRing) {
    // The leftover of a fresh sheet: later steps copy, walk and cut it by
    // its corner count.
    StockSheet sheet;
    sheet.usableX = 300;
    sheet.usableY = 200;
    NestPolygon* p = SheetRectPolygon(&sheet);
    EXPECT_EQ(p->count, 4);
    EXPECT_DOUBLE_EQ(p->area, 60000);
    EXPECT_EQ(IsPolygonClockwise(p), 1);
    NestPolygon* c = CopyPolygon(p);
    EXPECT_EQ(c->count, 4);
    FreePolygonList(c);
    FreePolygonList(p);
}

TEST_F(SheetServices, StockChoiceBySizeWithinTheFirstGroup) {
    AddStockSheet(1, 100, 100, 1, kNoGrain);    // 10,000
    AddStockSheet(1, 200, 200, 1, kNoGrain);    // 40,000
    AddStockSheet(1, 300, 300, 1, kNoGrain);    // 90,000
    AddStockSheet(1, 1000, 1000, 2, kNoGrain);  // another group
    Part("P", 1, 0, 1, [] { Rect(50, 50); });
    Prepare();
    PartType* p = Named("P");
    ResetStockStates();
    MarkSheetsForPart(p);
    struct Case {
        double need, area;
    } cases[] = {{30000, 40000}, {40000, 40000}, {1000, 10000}, {500000, 90000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        const StockSheet* s = ChooseStockBySize(c.need, p);
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(s->usableX * s->usableY, c.area);
    }
    SheetLoopState state;
    EXPECT_NE(ChooseNextStock(&Engine().runPartList, &state), nullptr);
    EXPECT_EQ(state.current->priority, 1);
}

// The marks of the group's last part type left a sheet of the
// first group unmarked although another part type of the list fits it, and
// the run went to the later group's sheet.
TEST_F(SheetServices, StockChoiceTakesUpAnEarlierGroupSomePartFits) {
    AddStockSheet(1, 100, 100, 1, kNoGrain);    // group 1: only the small part fits
    AddStockSheet(1, 1000, 1000, 2, kNoGrain);  // group 2: both fit
    Part("SMALL", 1, 0, 1, [] { Rect(50, 50); });
    Part("LARGE", 1, 0, 1, [] { Rect(500, 500); });
    Prepare();
    // The part that fits only the later group marks last.
    PartRef** link = &Engine().runPartList;
    std::vector<PartRef*> refs;
    for (PartRef* r = *link; r; r = r->next) refs.push_back(r);
    ASSERT_EQ(refs.size(), 2u);
    std::sort(refs.begin(), refs.end(), [](const PartRef* a, const PartRef* b) {
        return std::string(a->partType->name) == "SMALL" && std::string(b->partType->name) != "SMALL";
    });
    refs[0]->next = refs[1];
    refs[1]->next = nullptr;
    *link = refs[0];
    SheetLoopState state;
    ASSERT_NE(ChooseNextStock(&Engine().runPartList, &state), nullptr);
    EXPECT_EQ(state.current->priority, 1);
    EXPECT_DOUBLE_EQ(state.current->usableX * state.current->usableY, 100.0 * 100.0);
}

class FlatEnd : public SheetServices {
protected:
    void Job() {
        SetFlatEnd(1);
        // Host direction 2: rows along x with the strip above.
        SetSheetInfo(1, 2, 1, 0, 0, 0, 0, 0, 1, 0.95, 1);
        AddStockSheet(3, 1000, 1000, 1, kNoGrain);
        Part("M", 10, 0, 1, [] { Rect(100, 100); });
        Part("F", 0, 3, 1, [] { Rect(50, 100); });
        Prepare();
    }
};

TEST_F(FlatEnd, FillerCopiesBeyondTheMainBlockGoBack) {
    Job();
    PartType* m = Named("M");
    PartType* f = Named("F");
    StockSheet* sheet = Engine().stockSheets;
    SheetNest* nest = NewSheetNest();
    std::vector<std::pair<double, double>> row;
    for (int i = 0; i < 10; ++i) row.push_back({100.0 * i, 0});
    PlacedItem* items = Place(m, row);
    AppendPlacedItem(&items, Place(f, {{0, 5}, {0, 300}, {100, 300}}));
    ReversePlacedItems(&items);  // a sheet nest keeps its items newest first
    nest->items = items;
    EXPECT_EQ(f->extraLeft, 0);
    sheet->nests = nest;
    FlatEndTrim(sheet);
    EXPECT_EQ(f->extraLeft, 2) << "the two copies at y = 300";
    EXPECT_EQ(CountPlacedParts(nest->items), 11) << "the copy 5 % above the block stays";
    EXPECT_NEAR(nest->extent.maxY, 100, 1e-9);
    EXPECT_NEAR(FlatEndArea(sheet, nest), 1000.0 * 100.0, 1e-6) << "the last sheet is charged to its used length";
    Named("M")->quantityLeft = 1;
    EXPECT_NEAR(FlatEndArea(sheet, nest), 1000.0 * 1000.0, 1e-6) << "with parts left, the whole sheet";
}

TEST_F(FlatEnd, NinetyFivePercentUsedIsNotTrimmed) {
    Job();
    PartType* m = Named("M");
    PartType* f = Named("F");
    StockSheet* sheet = Engine().stockSheets;
    SheetNest* nest = NewSheetNest();
    PlacedItem* items = Place(m, {{0, 0}, {0, 850}});
    AppendPlacedItem(&items, Place(f, {{200, 860}}));
    ReversePlacedItems(&items);
    nest->items = items;
    sheet->nests = nest;
    FlatEndTrim(sheet);
    EXPECT_EQ(CountPlacedParts(nest->items), 3);
    EXPECT_EQ(f->extraLeft, 2);
}

TEST_F(FlatEnd, RepeatedLastNestIsSplit) {
    Job();
    PartType* m = Named("M");
    PartType* f = Named("F");
    StockSheet* sheet = Engine().stockSheets;
    SheetNest* nest = NewSheetNest();
    nest->number = 4;
    nest->repeat = 3;
    PlacedItem* items = Place(m, {{0, 0}, {100, 0}});
    AppendPlacedItem(&items, Place(f, {{0, 400}}));
    ReversePlacedItems(&items);
    nest->items = items;
    // A hole region and a free rectangle of the layout.
    nest->regions = NewRegion();
    nest->regions->kind = 2;
    NestBox hole;
    SetBox(10, 10, 40, 30, &hole);
    nest->regions->polygons = BoxToPolygon(&hole);
    nest->rectangles = NewBoxNode();
    SetBox(200, 0, 400, 100, &nest->rectangles->box);
    sheet->nests = nest;
    FlatEndTrim(sheet);
    EXPECT_EQ(nest->repeat, 2);
    ASSERT_NE(nest->next, nullptr);
    EXPECT_EQ(nest->next->repeat, 1);
    EXPECT_EQ(nest->next->number, 5);
    // The split copy takes the layout's regions and free rectangles with it.
    ASSERT_NE(nest->next->regions, nullptr);
    EXPECT_NE(nest->next->regions, nest->regions);
    EXPECT_EQ(nest->next->regions->kind, 2);
    ASSERT_NE(nest->next->regions->polygons, nullptr);
    EXPECT_NE(nest->next->regions->polygons, nest->regions->polygons);
    ASSERT_NE(nest->next->rectangles, nullptr);
    EXPECT_EQ(nest->next->rectangles->box.maxX, 400);
    EXPECT_NE(nest->next->rectangles, nest->rectangles);
    EXPECT_EQ(CountPlacedParts(nest->next->items), 2) << "the trimmed single copy";
    EXPECT_EQ(CountPlacedParts(nest->items), 3) << "the repeated layout keeps its filler";
    EXPECT_EQ(f->extraLeft, 3);
}

// A two-part pair holds a copy of each of its two part types per placement:
// trimming a placement beyond the block of the main copies gives a copy
// back to both, and a placement within the block keeps both.
TEST_F(FlatEnd, APairOfTwoPartTypesGoesBackForBoth) {
    SetFlatEnd(1);
    SetSheetInfo(1, 2, 1, 0, 0, 0, 0, 0, 1, 0.95, 1);
    AddStockSheet(3, 1000, 1000, 1, kNoGrain);
    Part("M", 10, 0, 1, [] { Rect(100, 100); });
    auto triangle = [] {
        AddLine(0, 0, 100, 0, 1);
        AddLine(100, 0, -100, 100, 1);
        AddLine(0, 100, 0, -100, 1);
    };
    Part("T1", 3, 0, 1, triangle);
    Part("T2", 5, 0, 1, triangle);
    Prepare();
    BuildSelfPairShapes(Engine().runPartList);
    BuildTwoPartShapes(Engine().runPartList);
    PartType* t1 = Named("T1");
    PartType* t2 = Named("T2");
    NestShape* pair = t1->shapesByKind[4] ? t1->shapesByKind[4] : t2->shapesByKind[4];
    ASSERT_NE(pair, nullptr);
    ASSERT_TRUE(pair->members && pair->members->next);
    ASSERT_LT(pair->box.height, 100.0001);
    // The pair's copies come from the filler quantities, so the block is
    // that of the main part's row alone.
    for (PartType* t : {t1, t2}) {
        t->extraQuantity = t->extraLeft = t->quantity;
        t->quantity = t->quantityLeft = 0;
    }
    Engine().useSecondQuantity = 1;
    std::vector<std::pair<double, double>> row;
    for (int i = 0; i < 10; ++i) row.push_back({100.0 * i, 0});
    PlacedItem* items = Place(Named("M"), row);
    PlacedItem* pairs = MakePlacedItem(pair);
    pairs->placements->x = 0 - pair->box.minX;
    pairs->placements->y = 0 - pair->box.minY;
    NestPlacement* beyond = NewPlacement();
    beyond->x = 0 - pair->box.minX;
    beyond->y = 300 - pair->box.minY;
    pairs->placements->next = beyond;
    pairs->copies = 2;
    ConsumeShapeParts(pair);
    ConsumeShapeParts(pair);
    Engine().useSecondQuantity = 0;
    ASSERT_EQ(t1->extraLeft, 1);
    ASSERT_EQ(t2->extraLeft, 3);
    AppendPlacedItem(&items, pairs);
    ReversePlacedItems(&items);
    SheetNest* nest = NewSheetNest();
    nest->items = items;
    StockSheet* sheet = Engine().stockSheets;
    sheet->nests = nest;
    FlatEndTrim(sheet);
    EXPECT_EQ(t1->extraLeft, 2) << "one copy of each back";
    EXPECT_EQ(t2->extraLeft, 4);
    EXPECT_EQ(CountPlacedParts(nest->items), 10 + 2) << "the row and the pair within the block";
    EXPECT_NEAR(nest->extent.maxY, 100, 1e-9);
}

TEST_F(FlatEnd, FreeAreaOfANestedSheet) {
    Job();
    PartType* m = Named("M");
    m->quantityLeft = m->quantity = 60;
    StockSheet* sheet = Engine().stockSheets;
    SheetNest* nest = NewSheetNest();
    std::vector<std::pair<double, double>> grid;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) grid.push_back({100.0 * c, 100.0 * r});
    nest->items = Place(m, grid);
    Geo().limits.smallestPartSide = 50;
    Geo().limits.smallestPartArea = 5000;
    auto total = [](NestPolygon* list, int* count) {
        double a = 0;
        *count = 0;
        for (NestPolygon* p = list; p; p = p->next) {
            EXPECT_LT(PolygonSignedArea2(p), 0) << "clockwise";
            a += p->area;
            ++*count;
        }
        return a;
    };
    int n = 0;
    NestPolygon* whole = FreeAreaOfSheetNest(sheet, nest, false, false);
    EXPECT_NEAR(total(whole, &n), 999.98 * 999.98 - 600 * 900 + 0.01 * 900 + 0.01 * 600, 2.0);
    EXPECT_EQ(n, 1);
    // Flat end, columns along x: the free area ends at the used width.
    Engine().params.flatEnd = 1;
    Engine().params.packingDirection = 2;
    NestPolygon* trimmed = FreeAreaOfSheetNest(sheet, nest, false, true);
    EXPECT_NEAR(total(trimmed, &n), 599.98 * 99.99, 2.0);
    // Pieces not larger than the smallest part never appear.
    Geo().limits.smallestPartArea = 1e9;
    EXPECT_EQ(FreeAreaOfSheetNest(sheet, nest, true, false), nullptr);
}

std::vector<std::pair<double, double>> g_trials;

SheetNest* RecordTrial(StockSheet* sheet) {
    g_trials.push_back({sheet->usableX, sheet->usableY});
    return nullptr;
}

// Places every member side by side along x when the trial is wide enough.
SheetNest* PlaceSideBySide(StockSheet* sheet) {
    g_trials.push_back({sheet->usableX, sheet->usableY});
    if (sheet->usableX < 200 - 1e-9) return nullptr;
    SheetNest* nest = NewSheetNest();
    double x = 0;
    for (PartRef* r = Engine().runPartList; r; r = r->next) {
        PlacedItem* it = MakePlacedItem(r->partType->shapesByKind[0]);
        it->placements->x = x;
        x += r->partType->shapesByKind[0]->box.width;
        ConsumeShapeParts(r->partType->shapesByKind[0]);
        AppendPlacedItem(&nest->items, it);
    }
    return nest;
}

TEST_F(SheetServices, AutoClusterTrialsShrinkTheHeight) {
    AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    Part("A", 2, 0, 1, [] { Rect(100, 50); });
    Part("B", 2, 0, 1, [] { Rect(100, 50); });
    AddCluster("AC", 2, 1);
    AddPartToCluster("AC", "A", 1, 0, 0, 0);
    AddPartToCluster("AC", "B", 1, 0, 0, 0);
    EndCluster();
    Prepare();
    g_trials.clear();
    SetClusterTrialNester(RecordTrial);
    EXPECT_EQ(tsltest::ErrorOf([] { BuildClusters(); }), 652) << "AUTO_CLUSTER1: nothing fits";
    const std::vector<std::pair<double, double>> expect = {{100, 200}, {150, 400.0 / 3}, {200, 100}, {250, 80},
                                                           {300, 200.0 / 3}, {350, 400.0 / 7}, {400, 50}, {450, 50}};
    ASSERT_EQ(g_trials.size(), expect.size());
    for (std::size_t i = 0; i < expect.size(); ++i) {
        EXPECT_NEAR(g_trials[i].first, expect[i].first, 1e-9);
        EXPECT_NEAR(g_trials[i].second, expect[i].second, 1e-9);
    }
}

TEST_F(SheetServices, AutoClusterKeepsTheTightestArrangement) {
    AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    Part("A", 2, 0, 1, [] { Rect(100, 50); });
    Part("B", 2, 0, 1, [] { Rect(100, 50); });
    AddCluster("AC", 2, 1);
    AddPartToCluster("AC", "A", 1, 0, 0, 0);
    AddPartToCluster("AC", "B", 1, 0, 0, 0);
    EndCluster();
    Prepare();
    SetClusterTrialNester(PlaceSideBySide);
    ASSERT_EQ(tsltest::ErrorOf([] { BuildClusters(); }), -1);
    const NestCluster* c = Engine().clusters;
    ASSERT_TRUE(c && c->shape);
    EXPECT_EQ(c->shape->kind, 10);
    EXPECT_NEAR(c->shape->box.width, 200, 1e-9);
    EXPECT_NEAR(c->shape->box.height, 50, 1e-9);
    EXPECT_EQ(Named("A")->quantityLeft, 2) << "quantities restored";
    EXPECT_EQ(Named("A")->clusters->shape, c->shape) << "linked by name";
    AddTurnedClusterShapes();
    ASSERT_NE(c->turnedShape, nullptr);
    EXPECT_NEAR(c->turnedShape->box.height, 200, 1e-9);
    SetClusterTrialNester(nullptr);
}

TEST_F(SheetServices, ItemAndClampSlides) {
    SetSheetInfo(1, 3, 1, 0, 0, 0, 0, 0, 1, 0.95, 1);
    AddStockSheet(5, 1000, 1000, 1, kNoGrain);
    AddClamp(400, 0, 460, 30, 0);
    Part("R", 10, 0, 1, [] { Rect(100, 50); });
    Prepare();
    Engine().gridNesting = 1;  // items slide on their derived outlines
    Engine().currentSheet = Engine().stockSheets;
    PartType* r = Named("R");
    PlacedItem* fixed = Place(r, {{0, 100}});
    PlacedItem* moving = Place(r, {{300, 120}});
    struct Case {
        const char* what;
        PlacedItem* fixed;
        double expect;
    } cases[] = {{"against a fixed item", fixed, 200}, {"nothing in the way: to the sheet edge", nullptr, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double d = -1;
        EXPECT_EQ(ItemSlideDistanceX(c.fixed, moving, &d, -1), 1);
        EXPECT_NEAR(d, c.expect, 1e-3);
    }
    // Clamps on the low y edge (start corner 1) do not stop an x slide of
    // items above the clamp band; a y slide stops on the zone.
    double d = -1;
    EXPECT_EQ(ClampSlideDistanceX(moving, &d, -1), 1);
    EXPECT_NEAR(d, 300, 1e-3);
    PlacedItem* over = Place(r, {{380, 200}});
    EXPECT_EQ(ClampSlideDistanceY(over, &d, -1), 1);
    EXPECT_NEAR(d, 200 - 30, 1e-3);
    Engine().gridNesting = 0;
    Engine().currentSheet = nullptr;
}

// A row, column or cell cut from a common-cut array carries its clearance in
// its box: the box is in the way of the slides (grown by half the spacing
// for item slides, as it stands for clamp slides), it goes where the item
// is moved, and a part with lead-ins slides on its lead-in outlines.
TEST_F(SheetServices, ArrayItemBoxesAndLeadInOutlinesStopTheSlides) {
    SetSheetInfo(1, 3, 1, 4, 0, 0, 0, 0, 1, 0.95, 1);
    AddStockSheet(5, 1000, 1000, 1, kNoGrain);
    AddClamp(400, 0, 460, 30, 0);
    Part("R", 10, 0, 1, [] { Rect(100, 50); });
    Prepare();
    Engine().currentSheet = Engine().stockSheets;
    PartType* r = Named("R");
    auto boxed = [&](double x, double y, int32_t mode, double x0, double y0, double x1, double y1) {
        PlacedItem* it = Place(r, {{x, y}});
        it->arrayMode = mode;
        SetBox(x0, y0, x1, y1, &it->extent);
        return it;
    };
    // The column's box reaches 50 past its outline (0..100 x 100..150).
    PlacedItem* column = boxed(0, 100, 3, 0, 100, 150, 150);
    PlacedItem* plain = Place(r, {{300, 120}});
    PlacedItem* row = boxed(300, 120, 2, 300, 120, 400, 170);
    struct Case {
        const char* what;
        int32_t grid;
        PlacedItem* moving;
        double expect;
    } cases[] = {
        // The spaced outline of the mover (298) stops on the box grown by 2.
        {"grid mode: a plain item against the column's box", 1, plain, 298 - 152},
        // Outside grid mode only boxes take part: the row's own box, grown
        // by 2 as well, stops on the column's.
        {"true shape: a row against the column's box", 0, row, 298 - 152},
        {"true shape: a plain item has nothing to slide on", 0, plain, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine().gridNesting = c.grid;
        double d = -1;
        EXPECT_EQ(ItemSlideDistanceX(column, c.moving, &d, -1), 1);
        EXPECT_NEAR(d, c.expect, 1e-3);
    }
    // Moved 40 to the right, the column takes its box along.
    Engine().gridNesting = 1;
    MovePlacedItem(column, 40, 0);
    double d = -1;
    EXPECT_EQ(ItemSlideDistanceX(column, plain, &d, -1), 1);
    EXPECT_NEAR(d, 298 - 192, 1e-3);
    // Over the clamp the box is in the way unchanged: the zone ends half
    // the spacing (2) above the clamp's top at 30, the box starts 20 below
    // the outline.
    PlacedItem* over = boxed(380, 200, 3, 380, 180, 480, 250);
    EXPECT_EQ(ClampSlideDistanceY(over, &d, -1), 1);
    EXPECT_NEAR(d, 180 - 32, 1e-3);
    // A lead-in reaching 20 to the right of the fixed copy: the slide stops
    // on it, and the part's own outlines are back afterwards.
    PlacedItem* lead = Place(r, {{0, 100}});
    NestBox alt;
    SetBox(0, 0, 120, 50, &alt);
    r->leadinOutline = BoxToPolygon(&alt);
    SetBox(-2, -2, 122, 52, &alt);
    r->leadinSpacedOutline = BoxToPolygon(&alt);
    r->leadinJoined = 1;
    NestPolygon* own = r->spacedOutline;
    EXPECT_EQ(ItemSlideDistanceX(lead, plain, &d, -1), 1);
    EXPECT_NEAR(d, 298 - 122, 1e-3);
    EXPECT_EQ(r->spacedOutline, own);
    EXPECT_EQ(r->leadinsActive, 0);
    r->leadinJoined = 0;
    Engine().gridNesting = 0;
    Engine().currentSheet = nullptr;
}

// A single copy laid into a rectangle in grid mode fits there with its
// lead-ins when they join the part: a lead-in reaching 20 past a copy that
// fits untilted leaves it tilted or out, and the part's own outlines are
// back afterwards.
TEST_F(SheetServices, SingleCopyInARectangleFitsWithItsLeadIns) {
    SetSheetInfo(1, 3, 1, 4, 0, 0, 0, 0, 1, 0.95, 1);
    AddStockSheet(5, 1000, 1000, 1, kNoGrain);
    // A trapezoid (a box-like part is never laid tilted).
    Part("R", 10, 0, 1, [] {
        AddLine(0, 0, 100, 0, 1);
        AddLine(100, 0, -5, 50, 1);
        AddLine(95, 50, -90, 0, 1);
        AddLine(5, 50, -5, -50, 1);
    });
    Prepare();
    Engine().gridNesting = 1;
    Engine().currentSheet = Engine().stockSheets;
    PartType* r = Named("R");
    ASSERT_EQ(r->BoxLike, 0);
    NestBox b;
    GetPolygonBox(r->spacedOutline, &b);
    const double half = (b.maxX - b.minX - 100) / 2;
    ASSERT_GT(half, 0.5);
    NestBox alt;
    SetBox(0, 0, 120, 50, &alt);
    FreePolygonList(r->leadinOutline);
    r->leadinOutline = BoxToPolygon(&alt);
    SetBox(-half, -half, 120 + half, 50 + half, &alt);
    FreePolygonList(r->leadinSpacedOutline);
    r->leadinSpacedOutline = BoxToPolygon(&alt);
    r->leadinJoined = 1;
    NestPolygon* own = r->spacedOutline;
    // Room for the copy's spaced outline, not for its lead-in.
    const double w = 100 + 2 * half + 11, h = 200;
    NestBox rect;
    SetBox(0, 0, w, h, &rect);
    const int32_t left = r->quantityLeft;
    SheetNest* result = NewSheetNest();
    PlaceOneInRect(result, rect, r, 0);
    EXPECT_EQ(r->spacedOutline, own);
    EXPECT_EQ(r->leadinsActive, 0);
    int placed = 0;
    for (const PlacedItem* it = result->items; it; it = it->next) {
        ++placed;
        const double a = it->placements->angle, c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
        const double W = 120 + 2 * half, H = 50 + 2 * half;
        EXPECT_LE(W * c + H * sn, w + 0.001) << "tilt " << a;
        EXPECT_LE(W * sn + H * c, h + 0.001) << "tilt " << a;
    }
    EXPECT_EQ(placed, 1) << "the copy fits turned";
    EXPECT_EQ(r->quantityLeft, left - placed);
    FreeSheetNestList(result);
    r->leadinJoined = 0;
    Engine().gridNesting = 0;
    Engine().currentSheet = nullptr;
}

// Free rectangles less the boxes of placed blocks and of the clamp zones,
// compared on a raster with the plain set difference.
TEST_F(SheetServices, FreeRectanglesClippedByItemsAndClamps) {
    SetSheetInfo(1, 3, 1, 4, 0, 0, 0, 0, 1, 0.95, 1);
    AddStockSheet(5, 1000, 1000, 1, kNoGrain);
    AddClamp(400, 0, 460, 30, 0);
    Part("R", 10, 0, 1, [] { Rect(100, 50); });
    Prepare();
    Engine().gridNesting = 1;
    Engine().currentSheet = Engine().stockSheets;
    PartType* r = Named("R");
    // Two blocks: a run of two items with one item number (the gap between
    // them belongs to the block), and a lone item.
    PlacedItem* items = Place(r, {{0, 100}, {150, 100}, {600, 500}});
    items->itemNo = 7;
    items->next->itemNo = 7;
    std::vector<NestBox> obstacles;
    const double gap = Engine().params.partSpacing * std::sqrt(2.0);
    ASSERT_GT(gap, 1);
    {
        NestBox a, c;
        PlacedItem* lone = items->next->next;
        items->next->next = nullptr;
        GetPlacedItemsBoxA(items, &a);
        items->next->next = lone;
        GetPlacedItemsBoxA(lone, &c);
        for (NestBox b : {a, c}) {
            SetBox(b.minX - gap, b.minY - gap, b.maxX + gap, b.maxY + gap, &b);
            obstacles.push_back(b);
        }
    }
    NestBox zone;
    ASSERT_EQ(ClampZoneBox(Engine().clampGroups->corners, true, &zone), 1);
    auto inside = [](const NestBox& b, double x, double y) {
        return x > b.minX && x < b.maxX && y > b.minY && y < b.maxY;
    };
    struct Case {
        const char* what;
        bool byItems, byClamps;
    } cases[] = {{"items", true, false}, {"clamps", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine().activeDirection = c.byClamps && !c.byItems ? 2 : 1;
        BoxNode* free = nullptr;
        const NestBox sheet = [] {
            NestBox b;
            SetBox(0, 0, 1000, 1000, &b);
            return b;
        }();
        InsertRectCopy(&free, &sheet);
        if (c.byItems) ClipRectsByItems(&free, items);
        if (c.byClamps) ClipRectsByClamps(&free);
        std::vector<NestBox> pieces;
        for (const BoxNode* b = free; b; b = b->next) pieces.push_back(b->box);
        FreeBoxList(free);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                const double w = std::min(pieces[i].maxX, pieces[j].maxX) - std::max(pieces[i].minX, pieces[j].minX);
                const double h = std::min(pieces[i].maxY, pieces[j].maxY) - std::max(pieces[i].minY, pieces[j].minY);
                EXPECT_FALSE(w > 0.0001 && h > 0.0001) << "pieces overlap";
            }
        for (double x = 1.7; x < 1000; x += 4.9)
            for (double y = 1.3; y < 1000; y += 4.9) {
                bool blocked = false;
                if (c.byItems)
                    for (const NestBox& o : obstacles) blocked |= inside(o, x, y);
                if (c.byClamps) blocked |= inside(zone, x, y);
                bool covered = false;
                for (const NestBox& p : pieces) covered |= inside(p, x, y);
                ASSERT_EQ(covered, !blocked) << x << " " << y;
            }
    }
    // The clamp zone lies on the clamped edge, under the clamp.
    EXPECT_TRUE(inside(zone, 430, 15));
    // The gap between the two items of one run is taken as well.
    EXPECT_TRUE(inside(obstacles[0], 125, 125));
    FreePlacedItemList(items);
    Engine().gridNesting = 0;
    Engine().currentSheet = nullptr;
}

}  // namespace
