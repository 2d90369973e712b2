// The filler nesting and the free area of a nested stock, called directly on
// converted jobs: the candidate ranking by its class table, and fills whose
// placed outlines the independent layout validator judges.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/FillerNesting.h"
#include "nesting/tessala/nest/FreeArea.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/IrStockPrep.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PartPrep.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/tests/LayoutValidator.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

constexpr double kPi = 3.14159265358979323846;

void Outline(const std::vector<std::pair<double, double>>& c, int32_t kind = 1) {
    for (std::size_t i = 0; i < c.size(); ++i) {
        const auto& a = c[i];
        const auto& b = c[(i + 1) % c.size()];
        AddLine(a.first, a.second, b.first - a.first, b.second - a.second, kind);
    }
}

std::vector<std::pair<double, double>> Box(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

class Filler : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        SetSheetInfo(1, 3, 0, 0, 0, 0, 0, 0, 1, 0.95, 0);
    }
    void Part(const char* name, int32_t qty, const std::vector<std::pair<double, double>>& outline,
              std::vector<double> angles = {0}) {
        AddPart(name, qty, 0, static_cast<int32_t>(angles.size()), angles.data(), 0, 1, kNoGrain, 0);
        Outline(outline);
        EndPart();
    }
    void Prepare() {
        ASSERT_EQ(tsltest::ErrorOf([] {
                      ApplySettings();
                      PrepareNestInput();
                      InitSingleShapes(Engine().runPartList);
                      SetShapeSearchOrder(Engine().runPartList);
                  }),
                  -1);
    }
    static PartType* Named(const char* name) {
        for (PartRef* r = Engine().allParts; r; r = r->next)
            if (std::string(r->partType->name) == name) return r->partType;
        return nullptr;
    }
    // Every placed outline of the nest as a part of its own, placed where
    // it lies: the validator checks overlaps and the sheet's bounds.
    static std::string Judge(const SheetNest* nest, double W, double L, int* count) {
        std::vector<tsltest::TestPart> parts;
        tsltest::Layout layout;
        layout.width = W;
        layout.height = L;
        NestPolygon* placed = PlacedOutlines(nest, false);
        int n = 0;
        for (NestPolygon* p = placed; p; p = p->next, ++n) {
            tsltest::TestPart t;
            t.name = "P" + std::to_string(n);
            const PolyVertex* v = p->head;
            do {
                t.outline.push_back({v->x, v->y});
                v = v->next;
            } while (v != p->head);
            parts.push_back(t);
            layout.parts.push_back({t.name, 0, 0, 0, false});
        }
        FreePolygonList(placed);
        *count = n;
        return tsltest::CheckLayout(layout, parts, tsltest::JobSheet{}, false);
    }
    tsltest::TempJob job;
};

TEST_F(Filler, CandidatesAreRankedByTheirClassTable) {
    UsedExtent() = NestBox{};
    SetBox(0, 0, 100, 100, &UsedExtent());
    SetFillerOverhangMarks(0, 0);
    FillerBest none;
    struct Case {
        const char* what;
        int32_t direction;
        FillerBest best;
        double a, b;
        int32_t cls, order;
        double px, py;
        int better;
    } cases[] = {
        {"anything beats none", 2, none, 1e6, 1e6, 17, 11, 500, 500, 1},
        // Columns: sliding back from the end beats sliding back from the side, whatever the size.
        {"21 over 20 in columns", 2, {20, 10, 10, 3, 0, 0}, 900, 900, 21, 5, 50, 50, 1},
        {"20 under 21 in columns", 2, {21, 900, 900, 3, 0, 0}, 10, 10, 20, 5, 50, 50, 0},
        {"20 over 21 in rows", 1, {21, 10, 10, 3, 0, 0}, 900, 900, 20, 5, 50, 50, 1},
        {"the smaller class inside", 2, {14, 10, 10, 3, 0, 0}, 900, 900, 11, 5, 50, 50, 1},
        {"the larger class inside", 2, {11, 900, 900, 3, 0, 0}, 10, 10, 14, 5, 50, 50, 0},
        // At one point the order number decides before any size.
        {"same point, earlier shape", 2, {11, 10, 10, 6, 20, 20}, 90, 90, 11, 4, 20.0005, 20, 1},
        {"same point, later shape", 2, {11, 90, 90, 4, 20, 20}, 10, 10, 11, 6, 20, 20.0005, 0},
        {"class 11 in columns: the nearer end in x", 2, {11, 50, 10, 3, 0, 0}, 40, 90, 11, 5, 30, 0, 1},
        {"class 11 in columns: a farther end in x", 2, {11, 50, 90, 3, 0, 0}, 60, 10, 11, 5, 30, 0, 0},
        {"class 11 in rows: the nearer end in y", 1, {11, 10, 50, 3, 0, 0}, 90, 40, 11, 5, 0, 30, 1},
        {"class 14 in columns: end in y plus the shift in x", 2, {14, 10, 60, 3, 0, 0}, 10, 50, 14, 5, 20, 0, 0},
        {"class 14 in columns: a lower end that stays", 2, {14, 10, 60, 3, 0, 0}, 10, 50, 14, 5, 5, 0, 1},
        {"class 20 in columns: the lower end", 2, {20, 10, 60, 3, 0, 0}, 300, 50, 20, 5, 10, 0, 1},
        {"class 21 in rows: the nearer end in x", 1, {21, 60, 10, 3, 0, 0}, 50, 300, 21, 5, 10, 0, 1},
        // Beyond the used extent against sliding back: the growth of the used area.
        {"less growth wins across 17 and 20", 2, {20, 300, 50, 3, 0, 0}, 120, 60, 17, 5, 10, 0, 1},
        {"more growth loses across 17 and 20", 2, {20, 120, 60, 3, 0, 0}, 300, 50, 17, 5, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFillDirection(c.direction);
        EXPECT_EQ(IsBetterFillerCandidate(c.a, c.b, c.cls, c.order, c.px, c.py, c.best), c.better);
    }
    SetFillDirection(2);
    EXPECT_EQ(tsltest::ErrorOf([] { IsBetterFillerCandidate(1, 1, 12, 0, 0, 0, FillerBest{12, 5, 5, 0, 50, 50}); }),
              652);
}

TEST_F(Filler, PositionClassesAgainstTheSheetAndTheUsedExtent) {
    UsedExtent() = NestBox{};
    SetBox(0, 0, 300, 100, &UsedExtent());
    SetFillerOverhangMarks(200, 0);
    SetFillDirection(2);  // columns, growing in x; f = 200 - 5, r = 300 + 5
    struct Case {
        double x2, y2;
        int cls;
    } cases[] = {
        {150, 50, 11},   // ends before the overhang mark
        {250, 50, 14},   // ends within a tenth of its width past the used extent
        {400, 50, 17},   // beyond the used extent
        {1030, 50, 20},  // over the side by less than 0.7 of its width
        {1080, 50, 0},   // over by more: never a candidate
        {250, 520, 21},  // over the end while inside the used extent
        {400, 520, 0},   // over the end beyond the used extent
        {1010, 510, 0},  // over both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x2);
        EXPECT_EQ(ClassifyFillerPosition(c.x2, c.y2, 50, 50, 1000, 500), c.cls) << c.y2;
    }
}

// A corner point follows its box's slide until a placed box stops it.
TEST_F(Filler, CornerPointsFollowTheSlideUntilAPlacedBoxStopsThem) {
    auto box = [](double x0, double y0, double x1, double y1) {
        NestBox b;
        SetBox(x0, y0, x1, y1, &b);
        return b;
    };
    struct Case {
        const char* what;
        double x, y, s;
        std::vector<NestBox> boxes;
        double y1;
    } cases[] = {
        {"nothing in the way", 0, 100, 50, {}, 50},
        {"onto the top of a lower box", 110, 100, 80, {box(100, 0, 200, 40)}, 40.0001},
        {"a box below the slide's end", 110, 100, 50, {box(100, 0, 200, 40)}, 50},
        {"a box beside the point's room", 60, 100, 80, {box(100, 0, 200, 40)}, 20},
        {"a higher box holds the point", 110, 100, 30, {box(100, 0, 200, 120)}, 100},
        {"a top within a twentieth of the room", 110, 100, 30, {box(100, 0, 200, 101)}, 101.0001},
        {"the highest of two tops", 110, 100, 90, {box(100, 0, 200, 30), box(120, 40, 130, 60)}, 60.0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double y = c.y;
        FollowPointY(c.x, y, c.s, 30, 30, c.boxes);
        EXPECT_NEAR(y, c.y1, 1e-9);
        // The same along x with the axes exchanged.
        std::vector<NestBox> turned;
        for (const NestBox& b : c.boxes) turned.push_back(box(b.minY, b.minX, b.maxY, b.maxX));
        double x = c.y;
        FollowPointX(x, c.x, c.s, 30, 30, turned);
        EXPECT_NEAR(x, c.y1, 1e-9);
    }
}

// Fills a sheet from the points the filler finds: a plate in the corner
// first, then what fits beside it; every placed outline lies inside the
// sheet, apart from the others, and every copy is booked once.
TEST_F(Filler, FillsTheFreeAreaBesideAPlateWithValidPlacements) {
    AddStockSheet(1, 300, 600, 1, kNoGrain);
    Part("PLATE", 1, Box(0, 0, 250, 180));
    Part("RECT", 12, Box(0, 0, 100, 50), {0, kPi / 2});
    Part("TRI", 8, {{0, 0}, {80, 0}, {0, 40}}, {0, kPi});
    Prepare();
    EngineState& e = Engine();
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    e.freeArea = SheetRectPolygon(sheet);
    ResetUsedExtent();
    Geo().limits.smallestPartSide = 40;
    Geo().limits.smallestPartArea = 1000;
    SheetNest* nest = NewSheetNest();
    PartRef* list = nullptr;
    for (const char* name : {"TRI", "RECT", "PLATE"}) {
        PartRef* r = NewPartRef();
        r->partType = Named(name);
        r->next = list;
        list = r;
    }
    ASSERT_EQ(tsltest::ErrorOf([&] { NestFillerParts(list, sheet, nest); }), -1);
    int placed = 0;
    EXPECT_EQ(Judge(nest, sheet->usableX, sheet->usableY, &placed), "");
    EXPECT_EQ(Named("PLATE")->quantityLeft, 0);
    // The room beside the plate takes copies of both other part types.
    EXPECT_GT(placed, 8);
    EXPECT_LT(Named("RECT")->quantityLeft, 12);
    EXPECT_LT(Named("TRI")->quantityLeft, 8);
    const int booked = 1 + (12 - Named("RECT")->quantityLeft) + (8 - Named("TRI")->quantityLeft);
    EXPECT_EQ(placed, booked) << "every placed copy is booked once";
    // Copies of one shape placed in a row share an item.
    int items = 0, placements = 0;
    for (const PlacedItem* it = nest->items; it; it = it->next) {
        int n = 0;
        for (const NestPlacement* p = it->placements; p; p = p->next) ++n;
        EXPECT_EQ(it->copies, n);
        ++items;
        placements += n;
    }
    EXPECT_LT(items, placements);
    FreePartRefList(list);
    FreeSheetNestList(nest);
}

TEST_F(Filler, AnEmptySheetStartsFromItsCorner) {
    AddStockSheet(1, 200, 400, 1, kNoGrain);
    Part("RECT", 3, Box(0, 0, 100, 50));
    Prepare();
    EngineState& e = Engine();
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    e.freeArea = SheetRectPolygon(sheet);
    ResetUsedExtent();
    Geo().limits.smallestPartSide = 50;
    SheetNest* nest = NewSheetNest();
    PartRef* list = NewPartRef();
    list->partType = Named("RECT");
    ASSERT_EQ(tsltest::ErrorOf([&] { NestFillerParts(list, sheet, nest); }), -1);
    int placed = 0;
    EXPECT_EQ(Judge(nest, sheet->usableX, sheet->usableY, &placed), "");
    EXPECT_EQ(placed, 3);
    NestBox box;
    GetPlacedItemsBox(nest->items, &box);
    EXPECT_NEAR(box.minX, 0, 1e-6);
    EXPECT_NEAR(box.minY, 0, 1e-6);
    FreePartRefList(list);
    FreeSheetNestList(nest);
}


TEST_F(Filler, FillerOnlyForSheetCountsTheFittingPartTypes) {
    AddStockSheet(1, 300, 600, 1, kNoGrain);
    AddPart("SPARE", 0, 2, 0, nullptr, 0, 1, kNoGrain, 0);
    Outline(Box(0, 0, 50, 50));
    EndPart();
    Part("MAIN", 3, Box(0, 0, 60, 40));
    Part("HUGE", 1, Box(0, 0, 550, 280));
    Prepare();
    PartType* spare = Named("SPARE");
    PartType* main = Named("MAIN");
    PartType* huge = Named("HUGE");
    PartRef* list = Engine().runPartList;
    // Two fitting part types, one with main copies left: not only fillers.
    EXPECT_EQ(FillerOnlyForSheet(0, list, 600, 300), 0);
    // The main part type is used up: only filler copies are left.
    main->quantityLeft = 0;
    huge->quantityLeft = 0;
    EXPECT_EQ(FillerOnlyForSheet(0, list, 600, 300), 1);
    // One fitting part type (the others do not fit a small sheet) with
    // only second copies: 1; with main copies of its own as well: still 1.
    main->quantityLeft = 3;
    EXPECT_EQ(FillerOnlyForSheet(0, list, 55, 55), 1);
    spare->quantityLeft = 1;
    EXPECT_EQ(FillerOnlyForSheet(0, list, 55, 55), 1);
    spare->extraLeft = 0;
    EXPECT_EQ(FillerOnlyForSheet(0, list, 55, 55), 0);
    // The flag asks only for second copies anywhere in the list.
    EXPECT_EQ(FillerOnlyForSheet(1, list, 1, 1), 0);
    main->extraLeft = 1;
    EXPECT_EQ(FillerOnlyForSheet(1, list, 1, 1), 1);
}

namespace bg = tsltest::oracle;

tsltest::BgPolygon ToBoost(const NestPolygon* p) {
    tsltest::BgPolygon b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) b.outer().push_back({v->x, v->y});
    bg::correct(b);
    return b;
}

NestPolygon* ClockwiseRing(const std::vector<std::pair<double, double>>& c) {
    NestPolygon* p = NewPolygon();
    for (const auto& [x, y] : c) {
        PolyVertex* v = NewVertex();
        v->x = x;
        v->y = y;
        AppendVertex(p, v);
    }
    p->count = static_cast<int32_t>(c.size());
    if (PolygonSignedArea2(p) > 0) ReversePolygon(p);
    ComputePolygonArea(p);
    return p;
}

// An enclosed piece of the nest belongs only to the free polygon of the
// stock it lies in, also when the box of another one holds it.
TEST_F(Filler, FreeAreaOfAnIrregularStockGivesEachFreePieceOnce) {
    AddStockSheet(1, 500, 500, 1, kNoGrain);
    Part("BAR", 2, Box(0, 0, 160, 20));
    Part("POST", 2, Box(0, 0, 20, 120));
    Prepare();
    Geo().limits.smallestPartSide = 20;
    Geo().limits.smallestPartArea = 100;
    // Two free polygons: a square and an L round it whose box holds the square.
    IrStock* stock = NewIrStock();
    stock->outline = ClockwiseRing(Box(0, 0, 200, 200));
    AppendPolygon(&stock->outline,
                  ClockwiseRing({{250, 0}, {500, 0}, {500, 450}, {0, 450}, {0, 250}, {250, 250}}));
    // A frame of four parts in the square, closing a pocket of 120 x 120.
    SheetNest* nest = NewSheetNest();
    auto place = [&](const char* name, double x, double y) {
        NestShape* s = Named(name)->shapesByKind[0];
        PlacedItem* it = MakePlacedItem(s);
        it->placements->x = x - s->box.minX;
        it->placements->y = y - s->box.minY;
        AppendPlacedItem(&nest->items, it);
    };
    place("BAR", 0, 0);
    place("BAR", 0, 140);
    place("POST", 0, 20);
    place("POST", 140, 20);
    NestPolygon* pieces = nullptr;
    ASSERT_EQ(tsltest::ErrorOf([&] { pieces = FreeAreaOfIrStockNest(stock, nest); }), -1);
    std::vector<tsltest::BgPolygon> got;
    double total = 0;
    for (const NestPolygon* p = pieces; p; p = p->next) {
        EXPECT_LT(PolygonSignedArea2(p), 0) << "clockwise";
        got.push_back(ToBoost(p));
        total += bg::area(got.back());
    }
    // The pocket, the square less the frame, and the L.
    EXPECT_EQ(got.size(), 3u);
    EXPECT_NEAR(total, 120 * 120 + (200 * 200 - 160 * 160) + (500 * 450 - 250 * 250), 50);
    for (std::size_t i = 0; i < got.size(); ++i)
        for (std::size_t j = i + 1; j < got.size(); ++j) {
            std::vector<tsltest::BgPolygon> common;
            bg::intersection(got[i], got[j], common);
            double a = 0;
            for (const auto& c : common) a += bg::area(c);
            EXPECT_LT(a, 1.0) << "pieces " << i << " and " << j << " share area";
        }
    FreePolygonList(pieces);
    FreeSheetNestList(nest);
    FreeIrStockList(stock);
}


// A pocket of the nest is the free area of the stock's free polygon it lies
// in, and of no other: a pocket lining its polygon closer than the overlap
// test's 0.0001 is given, not lost; one beside a polygon, sharing an edge
// with it, is not that polygon's; and one reaching a hair (below the
// test's tolerance) across into a neighbouring polygon is given once, for
// the polygon it lies in, though it shares a sliver of area with the other.
TEST_F(Filler, APocketIsTheFreeAreaOfThePolygonItLiesInOnly) {
    AddStockSheet(1, 500, 500, 1, kNoGrain);
    Part("BAR", 2, Box(0, 0, 160, 20));
    Part("POST", 2, Box(0, 0, 20, 120));
    Prepare();
    Geo().limits.smallestPartSide = 20;
    Geo().limits.smallestPartArea = 100;
    // A frame of four parts closing a pocket of about 120 x 120.
    SheetNest* nest = NewSheetNest();
    auto place = [&](const char* name, double x, double y) {
        NestShape* s = Named(name)->shapesByKind[0];
        PlacedItem* it = MakePlacedItem(s);
        it->placements->x = x - s->box.minX;
        it->placements->y = y - s->box.minY;
        AppendPlacedItem(&nest->items, it);
    };
    place("BAR", 0, 0);
    place("BAR", 0, 140);
    place("POST", 0, 20);
    place("POST", 140, 20);
    NestPolygon *outer = nullptr, *pocket = nullptr;
    ASSERT_EQ(UnionPolygonList(PlacedOutlines(nest, true), &outer, &pocket, Geo().limits.smallestPartSide), 1);
    ASSERT_NE(pocket, nullptr);
    NestBox pb;
    GetPolygonBox(pocket, &pb);
    FreePolygonList(outer);
    FreePolygonList(pocket);
    EXPECT_NEAR(pb.width, 120, 0.01);
    EXPECT_NEAR(pb.height, 120, 0.01);
    const double d = 0.000099;
    using Ring = std::vector<std::pair<double, double>>;
    const struct {
        const char* what;
        std::vector<Ring> free;
        double area;  // of the free area given, 0 for none
    } cases[] = {
        {"lined within the tolerance", {Box(pb.minX - d, pb.minY - d, pb.width + 2 * d, pb.height + 2 * d)},
         pb.width * pb.height},
        {"beside the pocket's right edge", {Box(pb.maxX, pb.minY, 20, pb.height)}, 0},
        // Two free polygons meeting a hair inside the pocket's left edge (the
        // frame lies across both): the pocket lies in the right one.
        {"given once beside a neighbour",
         {Box(-100, -10, 100 + pb.minX + d, 180), Box(pb.minX + d, -10, 300, 180)},
         pb.width * pb.height},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IrStock* stock = NewIrStock();
        for (const Ring& r : c.free) AppendPolygon(&stock->outline, ClockwiseRing(r));
        NestPolygon* pieces = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] { pieces = FreeAreaOfIrStockNest(stock, nest); }), -1);
        double total = 0;
        int count = 0;
        for (const NestPolygon* p = pieces; p; p = p->next, ++count) {
            EXPECT_LT(PolygonSignedArea2(p), 0) << "clockwise";
            total += bg::area(ToBoost(p));
        }
        // The neighbours' own free area beyond the frame comes with them.
        if (c.free.size() == 1) {
            EXPECT_EQ(count, c.area > 0 ? 1 : 0);
            EXPECT_NEAR(total, c.area, 0.01);
        }
        int pockets = 0;
        for (const NestPolygon* p = pieces; p; p = p->next)
            if (std::fabs(std::fabs(PolygonSignedArea2(p)) / 2 - pb.width * pb.height) < 0.01) ++pockets;
        EXPECT_EQ(pockets, c.area > 0 ? 1 : 0) << "the pocket, once";
        FreePolygonList(pieces);
        FreeIrStockList(stock);
    }
    FreeSheetNestList(nest);
}


TEST_F(Filler, FreePolygonsOfAStockAreOrderedByTheirBoxesAlongTheDirection) {
    Geo().limits.smallestPartSide = 50;
    Engine().params.partSpacing = 0;
    // A large piece on the right, low, and a small one on the left, high.
    NestPolygon* free = ClockwiseRing(Box(300, 0, 300, 300));
    AppendPolygon(&free, ClockwiseRing(Box(0, 150, 100, 100)));
    const double total = 300.0 * 300 + 100.0 * 100;
    struct Case {
        int d;
        double firstMinX;
    } cases[] = {{2, 0}, {1, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        NestPolygon* out = SimplifiedFreePolygons(free, c.d);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(out->next, nullptr);
        EXPECT_EQ(out->next->next, nullptr);
        NestBox first;
        GetPolygonBox(out, &first);
        EXPECT_NEAR(first.minX, c.firstMinX, 1e-6);
        double area = 0;
        for (const NestPolygon* p = out; p; p = p->next) {
            EXPECT_LT(PolygonSignedArea2(p), 0) << "clockwise";
            area += std::fabs(PolygonSignedArea2(p)) / 2;
        }
        EXPECT_NEAR(area, total, 1.0);
        FreePolygonList(out);
    }
    EXPECT_NE(free->next, nullptr) << "the stock's own polygons stay";
    FreePolygonList(free);
}

// A free polygon with more than 355 corners is simplified again with a wider
// tolerance until it has fewer; a shorter one only once. A comb of notches
// 15 wide: the first round (a tolerance of a fifth of the smallest part
// side, 10) leaves them, the second (20) closes them.
TEST_F(Filler, LongFreePolygonsAreSimplifiedInRoundsOfAGrowingTolerance) {
    Geo().limits.smallestPartSide = 50;
    Engine().params.partSpacing = 0;
    auto comb = [](int notches) {
        const double pitch = 30, width = 15, depth = 50, h = 200;
        const double w = 40 + notches * pitch;
        std::vector<std::pair<double, double>> c = {{0, 0}, {w, 0}, {w, h}};
        for (int k = notches - 1; k >= 0; --k) {
            const double x = 20 + k * pitch + width;
            c.push_back({x, h});
            c.push_back({x, h - depth});
            c.push_back({x - width, h - depth});
            c.push_back({x - width, h});
        }
        c.push_back({0, h});
        return c;
    };
    struct Case {
        int notches;
        bool closed;
    } cases[] = {{99, true}, {74, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notches);
        NestPolygon* free = ClockwiseRing(comb(c.notches));
        const int32_t corners = free->count;
        Geo().limits.narrowLimit = 3;
        NestPolygon* out = SimplifiedFreePolygons(free, 2);
        EXPECT_EQ(Geo().limits.narrowLimit, 3) << "the tolerance is the run's again";
        ASSERT_NE(out, nullptr);
        int32_t most = 0;
        for (const NestPolygon* p = out; p; p = p->next) most = std::max(most, p->count);
        if (c.closed) EXPECT_LT(most, 100) << corners << " corners";
        else EXPECT_GT(most, 250) << corners << " corners";
        FreePolygonList(out);
        FreePolygonList(free);
    }
}


// What the direct call of the irregular-stock nesting placed, as rings.
std::vector<std::vector<std::pair<double, double>>> g_irPlaced;
int g_irMade = -1;
int (*g_irNest)(IrStock*, PartRef*) = NestIrregularStock;

void NestTheFirstIrStock(PartRef* list) {
    IrStock* stock = Engine().irStocks;
    g_irMade = g_irNest(stock, list);
    if (g_irMade != 1) return;
    NestPolygon* placed = PlacedOutlines(stock->nests, false);
    for (const NestPolygon* p = placed; p; p = p->next) {
        g_irPlaced.emplace_back();
        const PolyVertex* v = p->head;
        for (int32_t i = 0; i < p->count; ++i, v = v->next) g_irPlaced.back().push_back({v->x, v->y});
    }
    FreePolygonList(placed);
    // Nothing is left for the rest of the run to nest.
    for (PartRef* r = list; r; r = r->next) r->partType->quantityLeft = r->partType->extraLeft = 0;
}

// The nesting of one irregular stock with two holes, called on the run's
// prepared part list: every placed outline lies in the stock, clear of its
// holes and of the other outlines. The stock fills its box, so the
// irregular-stock nesting hands it to the nesting by corner, whose last
// pass nests a temporary sheet of the whole box; both are called directly.
TEST(IrStockNesting, AStockWithHolesIsNestedAroundThem) {
    const struct {
        const char* name;
        int (*nest)(IrStock*, PartRef*);
    } ways[] = {{"NestIrregularStock", NestIrregularStock}, {"NestIrStockByCorner", NestIrStockByCorner}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        g_irNest = way.nest;
        tsltest::TempJob dirs;
        // A few placement trials on one thread rather than a timed search.
        const std::string sys = tsltest::ReadFile(dirs.Sys() / "quill.sys");
        const std::size_t at = sys.find("@PLACE_CONTROL\n");
        ASSERT_NE(at, std::string::npos);
        tsltest::WriteFile(dirs.Sys() / "quill.sys", sys.substr(0, at) + "@PLACE_CONTROL\n0\n3\n1\n1\n");
        ASSERT_EQ(NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str()), -1);
        NSetSheetInfo(1, 3, 0, 0, 0, 0, 0, 0, 1, 0.95, 0);
        const std::vector<std::pair<double, double>> outline = Box(0, 0, 600, 400);
        const std::vector<std::vector<std::pair<double, double>>> holes = {Box(200, 150, 60, 80), Box(400, 50, 50, 70)};
        NAddIrStockSheet("STOCK", 1, 1, -999);
        Outline(outline, 1);
        for (const auto& h : holes) Outline(h, 0);
        NEndIrStockSheet();
        const double angles[] = {0, kPi / 2};
        NAddPart("RECT", 30, 0, 2, angles, 0, 1, -999, 0);
        Outline(Box(0, 0, 80, 40));
        NEndPart();
        NAddPart("TRI", 10, 0, 2, angles, 0, 1, -999, 0);
        Outline({{0, 0}, {60, 0}, {0, 30}});
        NEndPart();
        g_irPlaced.clear();
        g_irMade = -1;
        SetShapesReadyHook(NestTheFirstIrStock);
        NStartNest(nullptr, 0);
        SetShapesReadyHook(nullptr);
        NEndNest();
        ASSERT_EQ(g_irMade, 1);
        EXPECT_GT(g_irPlaced.size(), 20u);
        tsltest::BgPolygon stock;
        for (const auto& [x, y] : outline) stock.outer().push_back({x, y});
        for (const auto& h : holes) {
            stock.inners().emplace_back();
            for (const auto& [x, y] : h) stock.inners().back().push_back({x, y});
        }
        bg::correct(stock);
        bg::model::multi_polygon<tsltest::BgPolygon> grown;
        bg::strategy::buffer::distance_symmetric<double> d(1e-3);
        bg::strategy::buffer::side_straight side;
        bg::strategy::buffer::join_miter join;
        bg::strategy::buffer::end_flat end;
        bg::strategy::buffer::point_square point;
        bg::buffer(stock, grown, d, side, join, end, point);
        std::vector<tsltest::TestPart> parts;
        tsltest::Layout layout;
        layout.width = 600;
        layout.height = 400;
        for (std::size_t i = 0; i < g_irPlaced.size(); ++i) {
            tsltest::TestPart t;
            t.name = "P" + std::to_string(i);
            t.outline = g_irPlaced[i];
            parts.push_back(t);
            layout.parts.push_back({t.name, 0, 0, 0, false});
            EXPECT_TRUE(bg::within(tsltest::PlacedOutline(t, {}), grown)) << "outline " << i << " leaves the stock";
        }
        EXPECT_EQ(tsltest::CheckLayout(layout, parts, tsltest::JobSheet{}, false), "");
    }
    g_irNest = NestIrregularStock;
}

// A notched plate whose notch must take a block of the sheet's corner:
// only the plate turned by half a turn fits, a quarter turn beyond the
// turned single shape.
TEST_F(Filler, AShapeIsTriedTurnedAQuarterBeyondItsTurnedCopy) {
    AddStockSheet(1, 100, 100, 1, kNoGrain);
    // Unturned, the notch is at the top left; half a turn puts it at the
    // bottom right, over the block.
    Part("NOTCHED", 1, {{0, 0}, {90, 0}, {90, 90}, {40, 90}, {40, 60}, {0, 60}}, {0, kPi / 2, kPi});
    Prepare();
    AddTurnedShapes(Engine().runPartList);
    PartType* pt = Named("NOTCHED");
    ASSERT_NE(pt->shapesByKind[1], nullptr);
    EngineState& e = Engine();
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    ASSERT_NEAR(sheet->usableX, 100, 1e-9);
    ASSERT_NEAR(sheet->usableY, 100, 1e-9);
    // The sheet less a block of 40 x 30 at its lower right.
    e.freeArea = ClockwiseRing({{0, 0}, {60, 0}, {60, 30}, {100, 30}, {100, 100}, {0, 100}});
    ResetUsedExtent();
    Geo().limits.smallestPartSide = 60;
    SheetNest* nest = NewSheetNest();
    PartRef* list = NewPartRef();
    list->partType = pt;
    ASSERT_EQ(tsltest::ErrorOf([&] { NestFillerParts(list, sheet, nest); }), -1);
    int placed = 0;
    EXPECT_EQ(Judge(nest, sheet->usableX, sheet->usableY, &placed), "");
    ASSERT_EQ(placed, 1);
    EXPECT_EQ(pt->quantityLeft, 0);
    NestPolygon* outlines = PlacedOutlines(nest, false);
    tsltest::BgPolygon block;
    for (const auto& [x, y] : Box(60, 0, 40, 30)) block.outer().push_back({x, y});
    bg::correct(block);
    std::vector<tsltest::BgPolygon> common;
    bg::intersection(ToBoost(outlines), block, common);
    double area = 0;
    for (const auto& q : common) area += bg::area(q);
    EXPECT_LT(area, 1e-6) << "the plate keeps off the block";
    FreePolygonList(outlines);
    const PartEntry* m = nest->items->shape->members;
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(std::cos(m->placements->angle), -1, 1e-9) << "half a turn";
    FreePartRefList(list);
    FreeSheetNestList(nest);
}


// A shape at a point is ranked twice, slid along x and slid along y, and
// the better slide is taken and followed by a slide the other way; it is
// not ranked once, pressed both ways. A square of 40 on a sheet of
// 200 x 200 less a block of 70 x 70 at its corner (and, for columns, one of
// 60 x 20 at the lower right); the used extent's corners lie in the blocks,
// so the sheet's own point is the only one. Rows, from (100, 100): both
// slides are 100, the shape ends beyond the used extent (class 17) and the
// growth measure keeps the slide along x, to (0, 100), and the slide down
// stops on the block at (0, 70); pressed down first, it would end at
// (70, 0). Columns, from (100, 110), the used extent reaching x = 150: the
// shape ends inside it (class 14), the slide along y (110) beats the one
// along x (100) by the lower end, to (100, 0), and the slide left stops on
// the block at (70, 0); pressed left first, it would end at (0, 70).
TEST_F(Filler, AShapeIsRankedByItsSlideAlongXAndAlongYApart) {
    AddStockSheet(1, 200, 200, 1, kNoGrain);
    Part("SQ", 1, Box(0, 0, 40, 40));
    Prepare();
    EngineState& e = Engine();
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    ASSERT_NEAR(sheet->usableX, 200, 1e-9);
    ASSERT_NEAR(sheet->usableY, 200, 1e-9);
    Geo().limits.smallestPartSide = 40;
    const struct {
        const char* what;
        int32_t direction;
        std::vector<std::pair<double, double>> free;
        double usedMaxX;
        double x, y;            // the sheet's point
        double placedX, placedY;  // the placed box's lower left, by hand
    } cases[] = {
        {"rows", 1, {{70, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 70}, {70, 70}}, 60, 100, 100, 0, 70},
        {"columns",
         2,
         {{70, 0}, {140, 0}, {140, 20}, {200, 20}, {200, 200}, {0, 200}, {0, 70}, {70, 70}},
         150,
         100,
         110,
         70,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Named("SQ")->quantityLeft = 1;
        e.params.packingDirection = c.direction;
        SheetState().areaLeftFitting = 0;
        e.freeArea = ClockwiseRing(c.free);
        ResetUsedExtent();
        SetBox(0, 0, c.usedMaxX, 60, &UsedExtent());
        FreePointList(sheet->points);
        sheet->points = NewPointNode();
        sheet->points->x = c.x;
        sheet->points->y = c.y;
        SheetNest* nest = NewSheetNest();
        PartRef* list = NewPartRef();
        list->partType = Named("SQ");
        ASSERT_EQ(tsltest::ErrorOf([&] { NestFillerParts(list, sheet, nest); }), -1);
        int placed = 0;
        EXPECT_EQ(Judge(nest, sheet->usableX, sheet->usableY, &placed), "");
        ASSERT_EQ(placed, 1);
        NestBox box;
        GetPlacedItemsBox(nest->items, &box);
        EXPECT_NEAR(box.minX, c.placedX, 1e-3);
        EXPECT_NEAR(box.minY, c.placedY, 1e-3);
        FreePartRefList(list);
        FreeSheetNestList(nest);
        FreePolygonList(e.freeArea);
        e.freeArea = nullptr;
    }
}

// The chosen shape is cut out of the free area where its slides left it,
// not pressed on into it. Past the placed items (none here) a square of 40
// from (100, 100) slides along x to (0, 100); the slide down past the items
// would take it onto the block of 70 x 70 at the sheet's corner, which the
// free area leaves out, so it stays at (0, 100) and the free area is the
// sheet less the block and the square there. Pressed into the free area,
// it came down onto the block, at (0, 70).
TEST_F(Filler, TheChosenShapeIsCutOutWhereItsSlidesLeftIt) {
    AddStockSheet(1, 200, 200, 1, kNoGrain);
    Part("SQ", 1, Box(0, 0, 40, 40));
    Prepare();
    EngineState& e = Engine();
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    Geo().limits.smallestPartSide = 40;
    Named("SQ")->quantityLeft = 1;
    e.params.packingDirection = 1;
    SheetState().areaLeftFitting = 0;
    SheetState().slideAgainstLeftover = 0;
    e.freeArea = ClockwiseRing({{70, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 70}, {70, 70}});
    ResetUsedExtent();
    SetBox(0, 0, 60, 60, &UsedExtent());
    FreePointList(sheet->points);
    sheet->points = NewPointNode();
    sheet->points->x = 100;
    sheet->points->y = 100;
    SheetNest* nest = NewSheetNest();
    PartRef* list = NewPartRef();
    list->partType = Named("SQ");
    ASSERT_EQ(tsltest::ErrorOf([&] { NestFillerParts(list, sheet, nest); }), -1);
    SheetState().slideAgainstLeftover = 1;
    int placed = 0;
    EXPECT_EQ(Judge(nest, sheet->usableX, sheet->usableY, &placed), "");
    ASSERT_EQ(placed, 1);
    NestBox box;
    GetPlacedItemsBox(nest->items, &box);
    EXPECT_NEAR(box.minX, 0, 1e-3);
    EXPECT_NEAR(box.minY, 100, 1e-3);
    double freeArea = 0;
    for (const NestPolygon* f = e.freeArea; f; f = f->next) freeArea += std::fabs(PolygonSignedArea2(f)) / 2;
    EXPECT_NEAR(freeArea, 200 * 200 - 70 * 70 - 40 * 40, 1e-2);
    FreePartRefList(list);
    FreeSheetNestList(nest);
    FreePolygonList(e.freeArea);
    e.freeArea = nullptr;
}

// Filling after a sheet's main nest, shapes slide past the placed items
// toward the sheet's near sides. A free area that reaches below the sheet
// (a state no cut of the sheet leaves) offers a point under it; a shape
// standing there inside the sheet's width slides along x but no slide
// along y brings its box inside the sheet: the run stops with internal
// error 652 instead of placing it off the sheet. The same fill on the
// sheet's own free area places its copies on the sheet.
TEST_F(Filler, APointBelowTheSheetStopsTheFillInsteadOfPlacingOffIt) {
    AddStockSheet(1, 100, 300, 1, kNoGrain);
    Part("TALL", 4, Box(0, 0, 40, 120), {0, kPi / 2});
    Prepare();
    AddTurnedShapes(Engine().runPartList);
    EngineState& e = Engine();
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    ASSERT_NEAR(sheet->usableX, 300, 1e-9);
    ASSERT_NEAR(sheet->usableY, 100, 1e-9);
    Geo().limits.smallestPartSide = 40;
    struct Case {
        const char* what;
        double freeBottom;
        int error;
    } cases[] = {{"the sheet's own free area", 0, -1}, {"a free area reaching below the sheet", -50, 652}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Named("TALL")->quantityLeft = 4;
        e.freeArea = ClockwiseRing(Box(0, c.freeBottom, 300, 100 - c.freeBottom));
        // A used corner, so that the fill starts from the sheet's points:
        // one of them 30 below the sheet.
        ResetUsedExtent();
        SetBox(0, 0, 0.5, 0.5, &UsedExtent());
        FreePointList(sheet->points);
        sheet->points = NewPointNode();
        sheet->points->y = -30;
        SheetState().slideAgainstLeftover = 0;
        e.gridMode = 0;  // inside the nesting core, where errors are logged
        SheetNest* nest = NewSheetNest();
        PartRef* list = NewPartRef();
        list->partType = Named("TALL");
        EXPECT_EQ(tsltest::ErrorOf([&] { NestFillerParts(list, sheet, nest); }), c.error);
        if (c.error == -1) {
            int placed = 0;
            EXPECT_EQ(Judge(nest, sheet->usableX, sheet->usableY, &placed), "");
            EXPECT_EQ(placed, 4);
        } else {
            ASSERT_TRUE(tsltest::Exists(job.Sys() / "quill.err"));
            EXPECT_NE(tsltest::ReadFile(job.Sys() / "quill.err").find("P-6"), std::string::npos);
        }
        SheetState().slideAgainstLeftover = 1;
        FreePartRefList(list);
        FreeSheetNestList(nest);
        FreePolygonList(e.freeArea);
        e.freeArea = nullptr;
    }
}

// The slides in the free area of the filler: a shape standing in it, clear
// of its edge or on it, slides toward -x and -y until the edge stops it;
// one across the edge does not slide. The free area is a sheet of
// 600 x 300 less a block of 250 x 180 at its lower left.
TEST_F(Filler, AShapeInTheFreeAreaSlidesToItsEdgeAlsoFromOnIt) {
    AddStockSheet(1, 300, 600, 1, kNoGrain);
    Part("RECT", 1, Box(0, 0, 100, 50));
    Prepare();
    EngineState& e = Engine();
    e.freeArea = ClockwiseRing({{250, 0}, {600, 0}, {600, 300}, {0, 300}, {0, 180}, {250, 180}});
    const NestShape* s = Named("RECT")->shapesByKind[0];
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* what;
        double x, y;
        int slides;
        double dx, dy;
    } cases[] = {
        {"in the corner beside the block", 250, 0, 1, 0, 0},
        {"clear of every edge", 400, 100, 1, 150, 100},
        {"on the left edge above the block", 0, 230, 1, 0, 50},
        {"against the top edge", 300, 250, 1, 300, 250},
        {"across the block's edge", 200, 150, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NestPlacement at = PlacementAtPoint(s, c.x, c.y);
        double dx = -1, dy = -1;
        EXPECT_EQ(SlideLeftInLeftover(s, &at, &dx), c.slides);
        EXPECT_EQ(SlideDownInLeftover(s, &at, &dy), c.slides);
        if (c.slides) {
            EXPECT_NEAR(dx, c.dx, 1e-3);
            EXPECT_NEAR(dy, c.dy, 1e-3);
        }
    }
    FreePolygonList(e.freeArea);
    e.freeArea = nullptr;
}

// A shape chosen for a placement that holds no part type to book: the fill
// stops with internal error 652 rather than place a copy nobody counts.
TEST_F(Filler, AShapeWithoutItsPartTypeStopsTheFill) {
    AddStockSheet(1, 200, 400, 1, kNoGrain);
    Part("RECT", 3, Box(0, 0, 100, 50));
    Prepare();
    EngineState& e = Engine();
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    e.freeArea = SheetRectPolygon(sheet);
    ResetUsedExtent();
    Geo().limits.smallestPartSide = 50;
    e.gridMode = 0;  // inside the nesting core, where errors are logged
    PartType* rect = Named("RECT");
    PartEntry* member = rect->shapesByKind[0]->members;
    ASSERT_NE(member, nullptr);
    member->partType = nullptr;
    SheetNest* nest = NewSheetNest();
    PartRef* list = NewPartRef();
    list->partType = rect;
    EXPECT_EQ(tsltest::ErrorOf([&] { NestFillerParts(list, sheet, nest); }), 652);
    member->partType = rect;
    EXPECT_EQ(rect->quantityLeft, 3) << "nothing booked";
    ASSERT_TRUE(tsltest::Exists(job.Sys() / "quill.err"));
    EXPECT_NE(tsltest::ReadFile(job.Sys() / "quill.err").find("PV1"), std::string::npos);
    FreePartRefList(list);
    FreeSheetNestList(nest);
}

}  // namespace
