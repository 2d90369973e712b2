// Area, strip and remainder nesting on converted part types: every placed
// outline is judged by Boost.Geometry (inside the area, no two overlapping)
// and the quantities must have gone down by the copies placed.
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/Pairs.h"
#include "nesting/tessala/nest/PartPrep.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/pack/AreaBlocks.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/CornerRegions.h"
#include "nesting/tessala/pack/EdgeRows.h"
#include "nesting/tessala/pack/GridGaps.h"
#include "nesting/tessala/pack/GridNesting.h"
#include "nesting/tessala/pack/SheetRemainder.h"
#include "nesting/tessala/pack/StripCompaction.h"
#include "nesting/tessala/place/ArrayGaps.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/GeometryOracle.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint>;
using Ring = std::vector<std::pair<double, double>>;

// Pieces of the ESICUP set shapes0, ten times their size.
const Ring kU = {{0, 0}, {20, 0}, {20, 30}, {120, 30}, {120, 0}, {140, 0}, {140, 50}, {0, 50}};
const Ring kDiamond = {{0, 0}, {60, -60}, {120, 0}, {60, 60}};
const Ring kCross = {{0, 0}, {20, 0}, {20, -20}, {40, -20}, {40, 0}, {60, 0},
                     {60, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}, {0, 20}};
const Ring kHook = {{0, 0}, {60, 0}, {60, -20}, {70, -20}, {110, 20}, {110, 40},
                    {80, 40}, {80, 10}, {20, 10}, {20, 40}, {0, 40}};

NestPolygon* PolyOf(const Ring& pts) {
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

BPoly ToBoost(const NestPolygon* p) {
    BPoly b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) bg::append(b.outer(), BPoint(v->x, v->y));
    bg::correct(b);
    return b;
}

BPoly ToBoost(const Ring& r) {
    BPoly b;
    for (const auto& [x, y] : r) bg::append(b.outer(), BPoint(x, y));
    bg::correct(b);
    return b;
}

class AreaPack : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        AddStockSheet(5, 500, 1000, 1, kNoGrain);
    }
    void Part(const char* name, int32_t qty, const Ring& outline, int priority = 1, std::vector<double> angles = {0}) {
        AddPart(name, qty, 0, static_cast<int32_t>(angles.size()), angles.data(), 0, priority, kNoGrain, 0);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const auto& a = outline[i];
            const auto& b = outline[(i + 1) % outline.size()];
            AddLine(a.first, a.second, b.first - a.first, b.second - a.second, 1);
        }
        EndPart();
    }
    void Prepare() {
        ASSERT_EQ(tsltest::ErrorOf([] {
                      ApplySettings();
                      PrepareNestInput();
                      InitSingleShapes(Engine().runPartList);
                      ComputeSizeLimits(Engine().runPartList);
                      SaveRestoreState(0, Engine().runPartList);
                  }),
                  -1);
        for (PartRef* r = Engine().allParts; r; r = r->next) before[r->partType->name] = r->partType->quantityLeft;
        PlaceRun().sheetPartList = Engine().runPartList;
    }
    // Every member outline of the items, placed.
    static std::vector<std::pair<std::string, BPoly>> Placed(const PlacedItem* items) {
        std::vector<std::pair<std::string, BPoly>> out;
        for (const PlacedItem* it = items; it; it = it->next)
            for (const NestPlacement* p = it->placements; p; p = p->next)
                for (const PartEntry* m = it->shape->members; m; m = m->next)
                    for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                        NestPolygon* o = PlaceMemberInItem(m->partType, m->partType->outline, mp, it->shape, p);
                        out.push_back({m->partType->name, ToBoost(o)});
                        FreePolygonList(o);
                    }
        return out;
    }
    // Inside the container (0.001 allowance), pairwise disjoint, and each
    // part type's quantity down by its copies.
    void ExpectSound(const PlacedItem* items, const BPoly& container) {
        const auto placed = Placed(items);
        std::vector<BPoly> grown;
        bg::strategy::buffer::distance_symmetric<double> d(0.001);
        bg::strategy::buffer::side_straight side;
        bg::strategy::buffer::join_miter join;
        bg::strategy::buffer::end_flat end;
        bg::strategy::buffer::point_square point;
        bg::model::multi_polygon<BPoly> box;
        bg::buffer(container, box, d, side, join, end, point);
        std::map<std::string, int> count;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            ++count[placed[i].first];
            EXPECT_TRUE(bg::within(placed[i].second, box)) << placed[i].first << " " << i << " leaves the area";
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                std::vector<BPoly> common;
                bg::intersection(placed[i].second, placed[j].second, common);
                double a = 0;
                for (const auto& c : common) a += bg::area(c);
                EXPECT_LT(a, 1e-3) << placed[i].first << " " << i << " overlaps " << placed[j].first << " " << j;
            }
        }
        for (PartRef* r = Engine().allParts; r; r = r->next)
            EXPECT_EQ(r->partType->quantityLeft, before[r->partType->name] - count[r->partType->name])
                << r->partType->name;
        total = static_cast<int>(placed.size());
    }
    // One block of a repeat array as the layout makes it: copies of the
    // shape in rows first (its first copy at the origin), booked, with the
    // array's pitches in the placement state.
    static PlacedItem* ArrayBlock(NestShape* s, int32_t itemNo, int columns, int rows, double px, double py) {
        PlacedItem* block = NewPlacedItem();
        block->shape = s;
        block->itemNo = itemNo;
        block->copies = columns * rows;
        NestPlacement** tail = &block->placements;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                *tail = NewPlacement();
                (*tail)->x = i * px - s->box.minX;
                (*tail)->y = j * py - s->box.minY;
                tail = &(*tail)->next;
                ConsumeShapeParts(s);
            }
        PlaceModuleState& m = PlaceModule();
        m.bestPitchX = px;
        m.bestPitchY = py;
        m.bestRowFirst = 1;
        m.blockOffsetX[0] = m.blockOffsetY[0] = 0;
        return block;
    }
    std::map<std::string, int> before;
    int total = 0;
    tsltest::TempJob job;
};

// Areas given clockwise, as free areas are.
const Ring kSlanted = {{0, 0}, {60, 380}, {520, 300}, {460, -20}};
const Ring kEll = {{0, 0}, {0, 400}, {150, 400}, {150, 150}, {450, 150}, {450, 0}};

TEST_F(AreaPack, AreaNestingFillsSlantedAndLShapedAreas) {
    for (const Ring* shape : {&kSlanted, &kEll}) {
        Reset();
        SetUp();
        Part("U", 6, kU);
        Part("DIAMOND", 4, kDiamond);
        Part("CROSS", 8, kCross);
        Part("HOOK", 6, kHook);
        Prepare();
        NestPolygon* area = PolyOf(*shape);
        SheetNest* result = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] { NestIntoArea(&area, -1, nullptr, &result); }), -1);
        // Fixed-angle parts need an angle list: without one nothing goes in.
        EXPECT_EQ(result, nullptr);
        FreePolygonList(area);
        area = PolyOf(*shape);
        ValueNode zero;
        ASSERT_EQ(tsltest::ErrorOf([&] { NestIntoArea(&area, -1, &zero, &result); }), -1);
        ASSERT_NE(result, nullptr);
        PlacedItem* all = nullptr;
        for (SheetNest* n = result; n; n = n->next) {
            PlacedItem* copy = DupPlacedItemList(n->items);
            PrependPlacedItems(&all, copy);
        }
        ExpectSound(all, ToBoost(*shape));
        EXPECT_GE(total, 10) << (shape == &kSlanted ? "slanted" : "L-shaped");
        FreePolygonList(area);
    }
}

TEST_F(AreaPack, RowsAlongTheEdgesStayInsideSlantedAndLShapedAreas) {
    for (const Ring* shape : {&kSlanted, &kEll}) {
        Reset();
        SetUp();
        Part("U", 6, kU);
        Part("CROSS", 8, kCross);
        Part("HOOK", 6, kHook);
        Part("FREE", 6, kDiamond, 1, {});  // any angle: laid along the edges
        Prepare();
        NestPolygon* area = PolyOf(*shape);
        SheetNest* result = NewSheetNest();
        ValueNode zero;
        ASSERT_EQ(tsltest::ErrorOf([&] { NestAlongEdges(area, area, area, &zero, result); }), -1);
        ExpectSound(result->items, ToBoost(*shape));
        EXPECT_GE(total, 8) << (shape == &kSlanted ? "slanted" : "L-shaped");
        FreePolygonList(area);
    }
}

// A finished row goes down into the notches of the row below: chevrons 70
// deep with 30 deep notches lie in four rows 40 apart in a band 200 deep
// (40 of 60), where rows stacked on each other's tops leave room for three.
TEST_F(AreaPack, RowsAlongTheEdgesGoDownIntoTheRowBelow) {
    Part("V", 60, {{0, 0}, {50, 30}, {100, 0}, {100, 40}, {50, 70}, {0, 40}});
    Prepare();
    const Ring band = {{0, 0}, {1000, 0}, {1000, 200}, {0, 200}};
    NestPolygon* area = PolyOf(band);
    SheetNest* result = NewSheetNest();
    ValueNode zero;
    ASSERT_EQ(tsltest::ErrorOf([&] { NestAlongEdges(area, area, area, &zero, result); }), -1);
    ExpectSound(result->items, ToBoost(band));
    EXPECT_EQ(total, 40);
    FreePolygonList(area);
}

// A cluster goes into the rows before its members alone: three clusters of
// a plate and a square take the bound copies, which single shapes leave
// alone, and the free copies make a fourth once the count is used up
// (without its count going below 0).
TEST_F(AreaPack, RowsAlongTheEdgesLayClustersBeforeTheirMembers) {
    Part("A", 4, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    Part("B", 4, {{0, 0}, {30, 0}, {30, 30}, {0, 30}});
    AddCluster("K", 1, 3);
    AddPartToCluster("K", "A", 1, 0, 0, 0);
    AddPartToCluster("K", "B", 1, 100, 0, 0);
    EndCluster();
    Prepare();
    const NestCluster* k = Engine().clusters;
    ASSERT_TRUE(k && k->shape);
    const Ring band = {{0, 0}, {1000, 0}, {1000, 120}, {0, 120}};
    NestPolygon* area = PolyOf(band);
    SheetNest* result = NewSheetNest();
    ValueNode zero;
    ASSERT_EQ(tsltest::ErrorOf([&] { NestAlongEdges(area, area, area, &zero, result); }), -1);
    ExpectSound(result->items, ToBoost(band));
    int clusters = 0;
    for (const PlacedItem* it = result->items; it; it = it->next) clusters += it->shape->kind == 10;
    EXPECT_EQ(clusters, 4);
    EXPECT_EQ(k->quantityLeft, 0);
    EXPECT_EQ(total, 8);
    FreePolygonList(area);
}

// Grid mode, a part that cuts in common with a lead-in reaching 20 past its
// right side: the copies of a row are slid together on their lead-in
// outlines, so no lead-in runs into the next copy, and the part has its own
// outlines back afterwards.
TEST_F(AreaPack, GridRowsOfCommonCutPartsKeepTheirLeadInsClear) {
    Part("R", 20, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    Prepare();
    EngineState& e = Engine();
    e.gridNesting = 1;
    RebuildGridShapes(e.runPartList);
    PartType* r = e.runPartList->partType;
    const double h = e.params.partSpacing / 2;
    NestBox b;
    SetBox(0, 0, 120, 50, &b);
    FreePolygonList(r->leadinOutline);
    r->leadinOutline = BoxToPolygon(&b);
    SetBox(-h, -h, 120 + h, 50 + h, &b);
    FreePolygonList(r->leadinSpacedOutline);
    r->leadinSpacedOutline = BoxToPolygon(&b);
    r->commonCutFlag = 1;
    NestPolygon* own = r->spacedOutline;
    const Ring band = {{0, 0}, {1000, 0}, {1000, 60}, {0, 60}};
    NestPolygon* area = PolyOf(band);
    SheetNest* result = NewSheetNest();
    ValueNode zero;
    ASSERT_EQ(tsltest::ErrorOf([&] { NestAlongEdges(area, area, area, &zero, result); }), -1);
    EXPECT_EQ(r->spacedOutline, own);
    EXPECT_EQ(r->leadinsActive, 0);
    ExpectSound(result->items, ToBoost(band));
    std::vector<BPoly> leads;
    for (const PlacedItem* it = result->items; it; it = it->next) {
        const PartEntry* m = it->shape->members;
        NestPolygon* o = PlaceMemberInItem(r, r->leadinSpacedOutline, m->placements, it->shape, it->placements);
        leads.push_back(ToBoost(o));
        FreePolygonList(o);
    }
    for (std::size_t i = 0; i < leads.size(); ++i) {
        EXPECT_TRUE(bg::within(leads[i], ToBoost(band))) << i;
        for (std::size_t j = i + 1; j < leads.size(); ++j) {
            std::vector<BPoly> common;
            bg::intersection(leads[i], leads[j], common);
            double a = 0;
            for (const auto& c : common) a += bg::area(c);
            EXPECT_LT(a, 1e-3) << "the lead-in of " << i << " runs into " << j;
        }
    }
    // (120 + spacing) a copy: eight in the band.
    EXPECT_EQ(total, static_cast<int>(std::floor(1000 / (120 + 2 * h))));
    r->commonCutFlag = 0;
    e.gridNesting = 0;
    FreePolygonList(area);
}

// Grid mode: a self pair's members stand apart on their spaced outlines;
// the item laid in a row keeps the union of both as its outline.
TEST_F(AreaPack, GridRowItemsKeepTheUnionOfTheirMembersOutlines) {
    Part("TRI", 12, {{0, 0}, {100, 0}, {0, 100}}, 1, {});
    Prepare();
    EngineState& e = Engine();
    BuildSelfPairShapes(e.runPartList);
    SetShapeSearchOrder(e.runPartList);
    e.gridNesting = 1;
    RebuildGridShapes(e.runPartList);
    PartType* tri = e.runPartList->partType;
    ASSERT_NE(tri->shapesByKind[2], nullptr);
    const Ring square = {{0, 0}, {0, 330}, {330, 330}, {330, 0}};
    NestPolygon* area = PolyOf(square);
    SheetNest* result = NewSheetNest();
    ASSERT_EQ(tsltest::ErrorOf([&] { NestAlongEdges(area, area, area, nullptr, result); }), -1);
    ExpectSound(result->items, ToBoost(square));
    int pairs = 0;
    for (const PlacedItem* it = result->items; it; it = it->next) {
        bg::model::multi_polygon<BPoly> members, kept;
        for (const PartEntry* m = it->shape->members; m; m = m->next)
            for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                NestPolygon* o = PlaceMemberInItem(tri, tri->spacedOutline, mp, it->shape, it->placements);
                bg::model::multi_polygon<BPoly> u;
                bg::union_(members, ToBoost(o), u);
                members = u;
                FreePolygonList(o);
            }
        ASSERT_NE(it->outline, nullptr);
        for (const NestPolygon* o = it->outline; o; o = o->next) {
            bg::model::multi_polygon<BPoly> u;
            if (IsPolygonClockwise(o)) bg::difference(kept, ToBoost(o), u);
            else bg::union_(kept, ToBoost(o), u);
            kept = u;
        }
        bg::model::multi_polygon<BPoly> apart;
        bg::sym_difference(members, kept, apart);
        EXPECT_LT(bg::area(apart), 0.01) << "item outline " << bg::area(kept) << ", members " << bg::area(members);
        pairs += it->shape->kind == 2;
    }
    EXPECT_GE(pairs, 1);
    e.gridNesting = 0;
    FreePolygonList(area);
}

TEST_F(AreaPack, ArrayGapsTakeSmallPartsOwnedByTheArray) {
    // Four columns of three U pieces stacked on their pitch: each U's notch
    // is closed by the bar of the U below (two rows of enclosed holes);
    // the bottom row's notches open onto the extent's border (pockets).
    Part("U", 12, kU);
    Part("SMALL", 40, {{0, 0}, {25, 0}, {25, 25}, {0, 25}});
    Prepare();
    PartType* u = Engine().runPartList->partType;
    if (std::string(u->name) != "U") u = Engine().runPartList->next->partType;
    PlacedItem* block = ArrayBlock(u->shapesByKind[0], 7, 4, 3, 140, 50);
    ArrayCounts counts;
    counts.rows[0] = 3;
    counts.columns[0] = 4;
    NestBox extent;
    SetBox(0, 0, 560, 150, &extent);
    PlacedItem* gaps = nullptr;
    ASSERT_EQ(tsltest::ErrorOf([&] { FillArrayGaps(&counts, block, nullptr, &extent, &gaps); }), -1);
    ASSERT_NE(gaps, nullptr);
    int inHoles = 0;
    for (const PlacedItem* it = gaps; it; it = it->next) {
        EXPECT_EQ(it->owner, 7);
        inHoles += it->inHole;
    }
    EXPECT_GT(inHoles, 0);
    PlacedItem* all = DupPlacedItemList(gaps);
    PrependPlacedItems(&all, DupPlacedItemList(block));
    ExpectSound(all, ToBoost(Ring{{0, 0}, {560, 0}, {560, 150}, {0, 150}}));
    // Eight enclosed notches of 100 x 30 take four squares each.
    EXPECT_GE(total - 12, 32);
}

TEST_F(AreaPack, BlockEntersAlongTheFirstEdgeOfARectangle) {
    Part("PLATE", 1, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    Prepare();
    NestPolygon* area = PolyOf({{0, 0}, {0, 100}, {300, 100}, {300, 0}});
    NestPolygon* left = nullptr;
    NestPlacement at;
    PartType* pt = Engine().runPartList->partType;
    ASSERT_EQ(LayoutBlockInArea(area, pt->shapesByKind[0], &left, &at), 1);
    // Pressed into the corner, unturned; what is left is the area less it.
    EXPECT_NEAR(at.x - 0 + pt->shapesByKind[0]->box.minX, 0, 1e-3);
    EXPECT_NEAR(at.y + pt->shapesByKind[0]->box.minY, 0, 1e-3);
    EXPECT_NEAR(at.angle, 0, 1e-9);
    double a = 0;
    for (NestPolygon* p = left; p; p = p->next) a += std::fabs(PolygonSignedArea2(p)) / 2;
    EXPECT_NEAR(a, 30000 - 5000, 1e-3);
    FreePolygonList(left);
    // Too wide for the area: no direction takes it.
    NestPolygon* narrow = PolyOf({{0, 0}, {0, 40}, {300, 40}, {300, 0}});
    EXPECT_EQ(LayoutBlockInArea(narrow, pt->shapesByKind[0], &left, &at), 0);
    FreePolygonList(narrow);
    FreePolygonList(area);
}

TEST_F(AreaPack, SheetRemainderFillsTheBandBeyondTheUsedExtent) {
    Part("A", 9, {{0, 0}, {100, 0}, {100, 80}, {0, 80}});
    Part("B", 4, {{0, 0}, {120, 0}, {60, 90}});
    Part("C", 3, kCross);
    Prepare();
    EngineState& e = Engine();
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    // The first 600 of the sheet's length are taken.
    e.freeArea = PolyOf({{600, 0}, {600, 500}, {1000, 500}, {1000, 0}});
    SetBox(0, 0, 600, 500, &UsedExtent());
    PointNode corner;
    corner.x = 600;
    SheetState().fillStart = &corner;
    SheetNest* nest = NewSheetNest();
    ASSERT_EQ(tsltest::ErrorOf([&] { FillSheetRemainder(e.runPartList, sheet, nest); }), -1);
    ExpectSound(nest->items, ToBoost(Ring{{600, 0}, {1000, 0}, {1000, 500}, {600, 500}}));
    EXPECT_EQ(total, 16);
    SheetState().fillStart = nullptr;
}

// A pair block spans the band: a triangle and its half-turned twin make a
// square as deep as the band (as one part type or two), and two parts that
// together are less deep than the band stand one above the other with their
// left sides level. The part types' own pairs are left out, so the block is
// the one built here.
TEST_F(AreaPack, PairBlocksSpanTheBandWithTheHalfTurnedCopy) {
    const Ring triangle = {{0, 0}, {100, 0}, {0, 100}};
    Part("T", 6, triangle, 1, {0, M_PI});
    Part("U", 6, triangle, 1, {0, M_PI});
    Part("R", 6, {{0, 0}, {100, 0}, {100, 80}, {0, 80}});
    Part("S", 6, {{0, 0}, {60, 0}, {60, 90}, {0, 90}});
    Prepare();
    std::map<std::string, PartType*> named;
    for (PartRef* r = Engine().allParts; r; r = r->next) {
        named[r->partType->name] = r->partType;
        for (NestShape*& own : r->partType->pairShapes[2]) own = nullptr;
    }
    // Direction 2: blocks follow one another along x and span the band's
    // length; direction 1 is the same with x and y exchanged.
    struct Case {
        const char* what;
        int direction;
        const char *a, *b;
        double W, L;
        int kind;
        double width, height;
    } cases[] = {
        {"one triangle type", 2, "T", "T", 400, 100, 2, 100, 100},
        {"two triangle types", 2, "T", "U", 400, 100, 4, 100, 100},
        {"stacked", 2, "R", "S", 400, 500, 4, 100, 170},
        {"one triangle type, upward", 1, "T", "T", 100, 400, 2, 100, 100},
        {"side by side, upward", 1, "R", "S", 500, 400, 4, 160, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine().activeDirection = c.direction;
        NestShape* block = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] { block = BuildPairBlock(named[c.a], named[c.b], c.W, c.L, 0); }), -1);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->kind, c.kind);
        PlacedItem* item = MakePlacedItem(block);
        const auto placed = Placed(item);
        ASSERT_EQ(placed.size(), 2u);
        std::vector<BPoly> common;
        bg::intersection(placed[0].second, placed[1].second, common);
        double overlap = 0;
        for (const auto& p : common) overlap += bg::area(p);
        EXPECT_LT(overlap, 1e-3);
        bg::model::box<BPoint> b0, b1, both;
        bg::envelope(placed[0].second, b0);
        bg::envelope(placed[1].second, b1);
        both = b0;
        bg::expand(both, b1);
        EXPECT_NEAR(both.max_corner().x() - both.min_corner().x(), c.width, 0.01);
        EXPECT_NEAR(both.max_corner().y() - both.min_corner().y(), c.height, 0.01);
        // Stood one above the other their left sides are level; side by
        // side, their bottoms.
        if (std::string(c.what) == "stacked") { EXPECT_NEAR(b0.min_corner().x(), b1.min_corner().x(), 0.01); }
        if (std::string(c.what) == "side by side, upward") {
            EXPECT_NEAR(b0.min_corner().y(), b1.min_corner().y(), 0.01);
        }
    }
}

// The band beyond the used extent is 150 x 100. A part type whose first
// outline set stands for a 100 x 100 square (as a group outline would) gets
// no pair block from it, but its second set, the triangle itself, pairs with
// its half-turned copy into a 100 x 100 block: both copies go in. With the
// first set alone one copy went in as a single and the other found no room.
TEST_F(AreaPack, SheetRemainderTakesPairBlocksFromTheSecondOutlineSet) {
    Part("T", 2, {{0, 0}, {100, 0}, {0, 100}}, 1, {0, M_PI});
    Prepare();
    EngineState& e = Engine();
    PartType* t = e.runPartList->partType;
    for (NestShape*& own : t->pairShapes[2]) own = nullptr;
    NestShape* single = t->shapesByKind[0];
    ASSERT_NE(single, nullptr);
    NestShape* grouped = DupNestShape(single);
    const NestBox& b = single->box;
    FreePolygonList(grouped->outline);
    grouped->outline = PolyOf({{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}});
    t->shapesByKind2[0] = single;
    t->shapesByKind2[1] = t->shapesByKind[1];
    t->shapesByKind[0] = grouped;
    t->shapesByKind[1] = nullptr;
    StockSheet* sheet = e.stockSheets;
    e.currentSheet = sheet;
    const Ring band = {{850, 400}, {850, 500}, {1000, 500}, {1000, 400}};
    e.freeArea = PolyOf(band);
    SetBox(0, 0, 1000, 500, &UsedExtent());
    PointNode corner;
    corner.x = 850;
    corner.y = 400;
    SheetState().fillStart = &corner;
    SheetNest* nest = NewSheetNest();
    ASSERT_EQ(tsltest::ErrorOf([&] { FillSheetRemainder(e.runPartList, sheet, nest); }), -1);
    ExpectSound(nest->items, ToBoost(band));
    EXPECT_EQ(total, 2);
    EXPECT_EQ(t->quantityLeft, 0);
    SheetState().fillStart = nullptr;
}

TEST_F(AreaPack, PartTestAgainstTheFreeArea) {
    Part("BIG", 1, {{0, 0}, {300, 0}, {300, 300}, {0, 300}}, 1);
    Part("SMALL", 5, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1);
    Part("HALF", 5, {{0, 0}, {200, 0}, {200, 250}, {0, 250}}, 1);
    Prepare();
    Engine().freeArea = PolyOf({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    NestPolygon* g = PolyOf({{0, 0}, {0, 200}, {100, 200}, {100, 0}});
    PartType* big = nullptr;
    PartType* small = nullptr;
    for (PartRef* r = Engine().runPartList; r; r = r->next) {
        if (std::string(r->partType->name) == "BIG") big = r->partType;
        if (std::string(r->partType->name) == "SMALL") small = r->partType;
    }
    // As large as both areas together: always worth a try.
    EXPECT_EQ(CheckPartAgainstFreeArea(big, Engine().runPartList, g), 1);
    // Small, with no comparable part of equal importance left: no.
    EXPECT_EQ(CheckPartAgainstFreeArea(small, nullptr, g), 0);
    FreePolygonList(g);
}

Ring Transposed(const Ring& r) {
    Ring t;
    for (auto it = r.rbegin(); it != r.rend(); ++it) t.push_back({it->second, it->first});
    return t;
}

double RingArea(const NestPolygon* p) { return std::fabs(PolygonSignedArea2(p)) / 2; }

TEST_F(AreaPack, CornerRegionsAreCutAtTheVertexNearestTheFillCorner) {
    // A free area whose left edge is jagged beside the last column of
    // blocks (far x 310): the cut runs up from (310, 200) to the sheet's
    // top; the piece on the origin's side becomes a region. The same
    // transposed for rows along x.
    Part("SMALL", 5, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    Prepare();
    const Ring jagged = {{300, 0}, {250, 100}, {310, 200}, {280, 350}, {260, 500}, {1000, 500}, {1000, 0}};
    const Ring kept = {{300, 0}, {250, 100}, {310, 200}, {310, 500}, {1000, 500}, {1000, 0}};
    const Ring piece = {{310, 200}, {280, 350}, {260, 500}, {310, 500}};
    struct Case {
        int direction;
        bool transposed;
    };
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE("direction " + std::to_string(c.direction));
        StockSheet sheet;
        sheet.usableX = c.transposed ? 500 : 1000;
        sheet.usableY = c.transposed ? 1000 : 500;
        Engine().freeArea = PolyOf(c.transposed ? Transposed(jagged) : jagged);
        PointNode corner;
        (c.transposed ? corner.y : corner.x) = 305;
        NestRegion* regions = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] { CutCornerRegions(c.direction, &corner, &sheet, &regions); }), -1);
        EXPECT_NEAR(c.transposed ? corner.y : corner.x, 310, 1e-9);
        ASSERT_NE(regions, nullptr);
        EXPECT_EQ(regions->next, nullptr);
        EXPECT_EQ(regions->kind, 3);
        ASSERT_NE(Engine().freeArea, nullptr);
        const BPoly want = ToBoost(c.transposed ? Transposed(piece) : piece);
        EXPECT_NEAR(RingArea(regions->polygons), bg::area(want), 1e-6);
        EXPECT_NEAR(RingArea(Engine().freeArea), bg::area(ToBoost(c.transposed ? Transposed(kept) : kept)), 1e-6);
        EXPECT_TRUE(IsPolygonClockwise(regions->polygons));
        EXPECT_TRUE(IsPolygonClockwise(Engine().freeArea));
        // The piece and what stays free do not overlap.
        std::vector<BPoly> common;
        bg::intersection(ToBoost(regions->polygons), ToBoost(Engine().freeArea), common);
        double a = 0;
        for (const auto& q : common) a += bg::area(q);
        EXPECT_LT(a, 1e-6);
        FreeRegionList(regions);
        FreePolygonList(Engine().freeArea);
        Engine().freeArea = nullptr;
    }
    // The vertex nearest the corner is the far corner's neighbour: no cut.
    StockSheet sheet;
    sheet.usableX = 1000;
    sheet.usableY = 500;
    Engine().freeArea = PolyOf({{300, 0}, {300, 500}, {1000, 500}, {1000, 0}});
    PointNode corner;
    corner.x = 300;
    NestRegion* regions = nullptr;
    CutCornerRegions(2, &corner, &sheet, &regions);
    EXPECT_EQ(regions, nullptr);
    EXPECT_NEAR(RingArea(Engine().freeArea), 700 * 500, 1e-6);
    FreePolygonList(Engine().freeArea);
    Engine().freeArea = nullptr;
}

TEST_F(AreaPack, CornerRegionsThatTakeNothingPutTheFreeAreaBack) {
    // Only parts larger than the cut piece: nothing is nested and the free
    // area is the one before the cut; with small parts the piece is filled
    // and nothing lands outside it.
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small ? "small parts" : "large parts");
        Reset();
        SetUp();
        if (small) Part("SMALL", 5, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
        else Part("LARGE", 5, {{0, 0}, {200, 0}, {200, 200}, {0, 200}});
        Prepare();
        StockSheet* sheet = Engine().stockSheets;
        Engine().currentSheet = sheet;
        const Ring jagged = {{300, 0}, {250, 100}, {310, 200}, {280, 350}, {260, 500}, {1000, 500}, {1000, 0}};
        Engine().freeArea = PolyOf(jagged);
        PointNode corner;
        corner.x = 310;
        SheetNest* nest = NewSheetNest();
        ASSERT_EQ(tsltest::ErrorOf([&] { NestCornerRegions(2, &corner, sheet, nest, 0); }), -1);
        ASSERT_NE(Engine().freeArea, nullptr);
        if (!small) {
            EXPECT_EQ(nest->items, nullptr);
            EXPECT_NEAR(RingArea(Engine().freeArea), bg::area(ToBoost(jagged)), 1e-6);
        } else {
            ExpectSound(nest->items, ToBoost(Ring{{310, 200}, {280, 350}, {260, 500}, {310, 500}}));
            EXPECT_GE(total, 1);
        }
        FreeSheetNestList(nest);
        FreePolygonList(Engine().freeArea);
        Engine().freeArea = nullptr;
    }
}

TEST_F(AreaPack, GapsBetweenGridBlocksTakePartsClearOfTheBlocks) {
    // Grid mode: two blocks of plates leave an L-shaped free area between
    // them and the sheet's edges; the squares nested there stay clear of
    // the blocks' boxes and inside the working sheet.
    Part("PLATE", 20, {{0, 0}, {100, 0}, {100, 60}, {0, 60}});
    Part("SQ", 30, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    Prepare();
    EngineState& e = Engine();
    e.gridNesting = 1;
    RebuildGridShapes(e.runPartList);
    PartType* plate = nullptr;
    for (PartRef* r = e.runPartList; r; r = r->next)
        if (std::string(r->partType->name) == "PLATE") plate = r->partType;
    NestShape* s = plate->shapesByKind[0];
    auto block = [&](double x0, double y0, int cols, int rows) {
        PlacedItem* it = NewPlacedItem();
        it->shape = s;
        it->itemNo = 1;
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < rows; ++j) {
                NestPlacement* p = NewPlacement();
                p->x = x0 + i * 100 - s->box.minX;
                p->y = y0 + j * 60 - s->box.minY;
                p->next = it->placements;
                it->placements = p;
                ConsumeShapeParts(s);
            }
        it->copies = cols * rows;
        return it;
    };
    PlacedItem* zone = block(0, 0, 4, 2);
    zone->next = block(0, 120, 2, 2);
    zone->next->itemNo = 2;
    StockSheet work;
    work.usableX = 400;
    work.usableY = 300;
    ASSERT_EQ(tsltest::ErrorOf([&] { FillZoneGaps(&work, &zone); }), -1);
    ExpectSound(zone, ToBoost(Ring{{0, 0}, {400, 0}, {400, 300}, {0, 300}}));
    // Beside the upper block (200 x 120) and above both (400 x 60): room
    // for at least 15 squares of 40.
    EXPECT_GE(total - 12, 15);
    FreePlacedItemList(zone);
}

// Blocks that leave free room on every side of them: the ring of free area
// around a lone block (and around two blocks that touch one another) takes
// squares, all clear of the blocks; so does the space a frame of blocks
// encloses. The ring was once dropped whole.
TEST_F(AreaPack, ZoneGapsAroundBlocksThatTouchNoEdgeTakeParts) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 4>> blocks;  // corner x, y, columns, rows of 100 x 60 plates
        int plates;
        int least;  // squares at least
        std::array<double, 4> space;  // squares lying in this box (x0, y0, x1, y1) ...
        int inSpace;                  // ... at least
    };
    const Case cases[] = {
        {"one block in the middle", {{100, 120, 2, 1}}, 2, 30, {0, 0, 0, 0}, 0},
        {"two touching blocks in the middle", {{100, 120, 1, 1}, {200, 120, 1, 1}}, 2, 30, {0, 0, 0, 0}, 0},
        {"a block in the middle and one in the corner", {{150, 120, 1, 1}, {0, 0, 1, 1}}, 2, 25, {0, 0, 0, 0}, 0},
        {"a frame of blocks around a space",
         {{50, 50, 3, 1}, {50, 110, 1, 1}, {250, 110, 1, 1}, {50, 170, 3, 1}},
         8,
         20,
         {150, 110, 250, 170},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        SetUp();
        Part("PLATE", 20, {{0, 0}, {100, 0}, {100, 60}, {0, 60}});
        Part("SQ", 60, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
        Prepare();
        EngineState& e = Engine();
        e.gridNesting = 1;
        RebuildGridShapes(e.runPartList);
        PartType* plate = nullptr;
        for (PartRef* r = e.runPartList; r; r = r->next)
            if (std::string(r->partType->name) == "PLATE") plate = r->partType;
        NestShape* s = plate->shapesByKind[0];
        PlacedItem* zone = nullptr;
        int number = 0;
        for (const auto& [x0, y0, cols, rows] : c.blocks) {
            PlacedItem* it = NewPlacedItem();
            it->shape = s;
            it->itemNo = ++number;
            for (int i = 0; i < cols; ++i)
                for (int j = 0; j < rows; ++j) {
                    NestPlacement* p = NewPlacement();
                    p->x = x0 + i * 100 - s->box.minX;
                    p->y = y0 + j * 60 - s->box.minY;
                    p->next = it->placements;
                    it->placements = p;
                    ConsumeShapeParts(s);
                }
            it->copies = static_cast<int32_t>(cols * rows);
            AppendPlacedItem(&zone, it);
        }
        StockSheet work;
        work.usableX = 400;
        work.usableY = 300;
        ASSERT_EQ(tsltest::ErrorOf([&] { FillZoneGaps(&work, &zone); }), -1);
        ExpectSound(zone, ToBoost(Ring{{0, 0}, {400, 0}, {400, 300}, {0, 300}}));
        EXPECT_GE(total - c.plates, c.least);
        int inSpace = 0;
        for (const auto& [name, poly] : Placed(zone)) {
            bg::model::box<BPoint> b;
            bg::envelope(poly, b);
            inSpace += name == "SQ" && b.min_corner().x() > c.space[0] - 0.01 && b.min_corner().y() > c.space[1] - 0.01 &&
                       b.max_corner().x() < c.space[2] + 0.01 && b.max_corner().y() < c.space[3] + 0.01;
        }
        EXPECT_GE(inSpace, c.inSpace);
        FreePlacedItemList(zone);
    }
}

// Grid mode, free rectangles filled with blocks of 100 x 50 plates, spacing
// 4 (104 x 54 on the spaced outlines): a rectangle a little short of a
// plate grows to take it, but not where the plate would come closer than
// the spacing to a placed item, and a block reaches past its rectangle only
// where the tenth beyond it is clear. Judged by Boost.Geometry: inside the
// sheet, no overlap, the spacing between any two copies.
TEST_F(AreaPack, FreeRectanglesGrowOnlyWhereThePartsKeepTheirSpacing) {
    struct Case {
        const char* what;
        std::vector<NestBox> rects;
        std::vector<std::pair<double, double>> placed;  // lower-left corners of plates already there
        int expect;                                       // copies laid in the rectangles
    };
    auto box = [](double x0, double y0, double x1, double y1) {
        NestBox b;
        SetBox(x0, y0, x1, y1, &b);
        return b;
    };
    const Case cases[] = {
        {"a rectangle 4 short of the plate grows to it", {box(0, 0, 100, 60)}, {}, 1},
        {"not toward a plate 3 beyond", {box(0, 0, 100, 60)}, {{105, 5}}, 0},
        // The first rectangle's tenth is clear (its block takes a fifth
        // column); the second's runs into the plate, so its block keeps to
        // two columns.
        {"a rectangle beside a plate takes no third column", {box(420, 0, 920, 60), box(0, 0, 300, 60)},
         {{306, 5}}, 5 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        SetUp();
        SetSheetInfo(1, 3, 1, 4, 0, 0, 0, 0, 1, 0.95, 1);
        Part("P", 40, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
        Prepare();
        EngineState& e = Engine();
        ASSERT_NEAR(e.params.partSpacing, 4, 1e-9);
        e.gridNesting = 1;
        RebuildGridShapes(e.runPartList);
        e.currentSheet = e.stockSheets;
        e.activeDirection = 2;
        NestShape* s = e.runPartList->partType->shapesByKind[0];
        PlacedItem* existing = nullptr;
        int32_t number = 90;
        for (const auto& [x, y] : c.placed) {
            PlacedItem* it = MakePlacedItem(s);
            it->placements->x = x - s->box.minX;
            it->placements->y = y - s->box.minY;
            it->itemNo = number++;
            ConsumeShapeParts(s);
            AppendPlacedItem(&existing, it);
        }
        BoxNode* rects = nullptr;
        for (const NestBox& r : c.rects) {
            BoxNode* n = NewBoxNode();
            n->box = r;
            AppendBoxNode(&rects, n);
        }
        PlacedItem* out = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] {
                      FillFreeRects(e.runPartList, &rects, &out, existing, 0, 1000, 500, nullptr, 0, 0);
                  }),
                  -1);
        EXPECT_EQ(CountPlacedParts(out), c.expect);
        PlacedItem* all = DupPlacedItemList(out);
        PrependPlacedItems(&all, DupPlacedItemList(existing));
        ExpectSound(all, ToBoost(Ring{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}));
        const auto parts = Placed(all);
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_GT(bg::distance(parts[i].second, parts[j].second), 4 - 1e-3) << i << " and " << j;
        FreeBoxList(rects);
        FreePlacedItemList(all);
        FreePlacedItemList(out);
        FreePlacedItemList(existing);
        e.gridNesting = 0;
        e.currentSheet = nullptr;
    }
}

TEST_F(AreaPack, StripPieceBesideALongPlateReachesNoFurtherThanItself) {
    // A long plate over most of the strip's top leaves a band below it,
    // too low for the parts, and a column left of it. The band's room may
    // not carry over to the column: its block keeps to the two columns of
    // parts that fit there and stays clear of the plate.
    SetSheetInfo(1, 3, 1, 4, 0, 0, 0, 0, 1, 0.95, 1);
    Part("PLATE", 1, {{0, 0}, {800, 0}, {800, 100}, {0, 100}});
    Part("P", 20, {{0, 0}, {40, 0}, {40, 80}, {0, 80}});
    Prepare();
    EngineState& e = Engine();
    e.gridNesting = 1;
    RebuildGridShapes(e.runPartList);
    e.currentSheet = e.stockSheets;
    e.activeDirection = 2;
    NestShape* plate = nullptr;
    for (PartRef* r = e.runPartList; r; r = r->next)
        if (std::string(r->partType->name) == "PLATE") plate = r->partType->shapesByKind[0];
    ASSERT_NE(plate, nullptr);
    PlacedItem* longItems = MakePlacedItem(plate);
    longItems->placements->x = 100 - plate->box.minX;
    longItems->placements->y = 60 - plate->box.minY;
    longItems->itemNo = 90;
    ConsumeShapeParts(plate);
    LongPartItems() = longItems;
    NestBox strip;
    SetBox(0, 0, 1000, 160, &strip);
    PlacedItem* out = nullptr;
    ASSERT_EQ(tsltest::ErrorOf([&] { PlaceStripBlock(e.runPartList, strip, &out, 0, nullptr); }), -1);
    LongPartItems() = nullptr;
    EXPECT_EQ(CountPlacedParts(out), 2);
    PlacedItem* all = DupPlacedItemList(out);
    PrependPlacedItems(&all, DupPlacedItemList(longItems));
    ExpectSound(all, ToBoost(Ring{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}));
    const auto parts = Placed(all);
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_GT(bg::distance(parts[i].second, parts[j].second), 4 - 1e-3) << i << " and " << j;
    FreePlacedItemList(all);
    FreePlacedItemList(out);
    FreePlacedItemList(longItems);
    e.gridNesting = 0;
    e.currentSheet = nullptr;
}

// The progress budget of a rectangle: the copies of the single shape (or
// two a pair) on their spaced boxes, either way where the part may turn, at
// most the copies left.
TEST_F(AreaPack, RectangleEstimatesCountTheCopiesThatFit) {
    SetSheetInfo(1, 3, 1, 4, 0, 0, 0, 0, 1, 0.95, 1);
    Part("FIXED", 100, {{0, 0}, {96, 0}, {96, 46}, {0, 46}});
    Part("TURNS", 100, {{0, 0}, {96, 0}, {96, 46}, {0, 46}}, 1, {0, M_PI / 2});
    Part("FEW", 3, {{0, 0}, {96, 0}, {96, 46}, {0, 46}});
    Prepare();
    EngineState& e = Engine();
    e.gridNesting = 1;
    RebuildGridShapes(e.runPartList);
    auto named = [&](const std::string& n) {
        for (PartRef* r = e.runPartList; r; r = r->next)
            if (r->partType->name == n) return r->partType;
        return static_cast<PartType*>(nullptr);
    };
    NestBox tall, wide;
    SetBox(0, 0, 100, 500, &tall);  // 1 x 10 of 100 x 50, 2 x 5 turned
    SetBox(0, 0, 320, 100, &wide);  // 3 x 2
    struct Case {
        const char* part;
        const NestBox* rect;
        int32_t expect;
    } cases[] = {{"FIXED", &tall, 10}, {"TURNS", &tall, 10}, {"FIXED", &wide, 6}, {"FEW", &wide, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(EstimateRectCount(*c.rect, named(c.part), 0), c.expect);
    }
    NestBox narrow;
    SetBox(0, 0, 60, 500, &narrow);  // only turned: 1 x 5 of 50 x 100
    EXPECT_EQ(EstimateRectCount(narrow, named("FIXED"), 0), 0);
    EXPECT_EQ(EstimateRectCount(narrow, named("TURNS"), 0), 5);
    e.gridNesting = 0;
}

TEST_F(AreaPack, AreaPartIsTheFirstWithQuantityWhoseAreaAndShapeFit) {
    Part("BIG", 1, {{0, 0}, {300, 0}, {300, 300}, {0, 300}});
    Part("NONE", 0, {{0, 0}, {50, 0}, {50, 50}, {0, 50}});
    Part("MID", 2, {{0, 0}, {80, 0}, {80, 80}, {0, 80}});
    Part("SECOND", 0, {{0, 0}, {30, 0}, {30, 30}, {0, 30}});
    Part("SMALL", 1, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    Prepare();
    std::map<std::string, PartType*> byName;
    for (PartRef* r = Engine().runPartList; r; r = r->next) byName[r->partType->name] = r->partType;
    // Ordered as given, so "first" is the list order.
    PartRef* list = nullptr;
    for (const char* n : {"BIG", "NONE", "MID", "SECOND", "SMALL"}) {
        PartRef* r = NewPartRef();
        r->partType = byName[n];
        list = ConcatPartRefs(list, r);
    }
    byName["SECOND"]->extraLeft = 3;
    struct Case {
        const char* what;
        Ring area;  // clockwise
        const char* small;  // quantity of SMALL: "keep" or "none"
        const char* want;   // "" for none
    };
    const Case cases[] = {
        {"the big part's area does not fit; no quantity skips the next", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, "keep", "MID"},
        {"area enough but the shape does not fit", {{0, 0}, {0, 40}, {200, 40}, {200, 0}}, "keep", "SMALL"},
        {"only second quantities fit: the second pass", {{0, 0}, {0, 40}, {200, 40}, {200, 0}}, "none", "SECOND"},
        {"nothing fits", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, "keep", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        byName["SMALL"]->quantityLeft = std::string(c.small) == "keep" ? 1 : 0;
        NestPolygon* area = PolyOf(c.area);
        PartType* got = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] { got = PickAreaPart(list, area); }), -1);
        EXPECT_EQ(got ? std::string(got->name) : std::string(), c.want);
        FreePolygonList(area);
    }
    FreePartRefList(list);
}

}  // namespace

TEST_F(AreaPack, MixedPairReplacesASingleCopyAndItsPocketsTakeSmallParts) {
    // Grid mode: an ell and a square that sits in its corner form a mixed
    // pair; a rectangle that took one ell takes the pair instead, and the
    // strips the pair leaves in its box take chips.
    const Ring ell = {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}};
    struct Case {
        const char* what;
        int squares;      // of the pair's other part left
        double rectWidth;
        int replaced;
    } cases[] = {
        {"pair taken", 1, 60, 1},
        {"other part used up", 0, 60, 0},
        // Room beyond the pair for the square on its own, with copies to spare.
        {"other part fills the rest alone", 3, 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        SetUp();
        Part("ELL", 2, ell);
        Part("SQ", c.squares, {{0, 0}, {30, 0}, {30, 30}, {0, 30}});
        Part("CHIP", 20, {{0, 0}, {8, 0}, {8, 8}, {0, 8}});
        Prepare();
        EngineState& e = Engine();
        e.gridNesting = 1;
        std::map<std::string, PartType*> byName;
        for (PartRef* r = e.runPartList; r; r = r->next) byName[r->partType->name] = r->partType;
        PartType* P = byName["ELL"];
        PartType* Q = byName["SQ"];
        NestShape* pair = NewNestShape();
        pair->kind = 4;
        pair->members = MakePartEntry(P, 1, NewPlacement());
        // The square's corner on the ell's inner corner, wherever the
        // conversion left the outlines.
        NestBox pb, qb;
        GetPolygonBox(P->outline, &pb);
        GetPolygonBox(Q->outline, &qb);
        NestPlacement* q = NewPlacement();
        q->x = pb.minX + 20 - qb.minX;
        q->y = pb.minY + 20 - qb.minY;
        pair->members->next = MakePartEntry(Q, 1, q);
        pair->outline = [&] {
            NestPolygon* p = NewPolygon();
            for (const auto& [x, y] :
                 Ring{{0, 0}, {60, 0}, {60, 20}, {50, 20}, {50, 50}, {20, 50}, {20, 60}, {0, 60}}) {
                PolyVertex* v = NewVertex();
                v->x = pb.minX + x;
                v->y = pb.minY + y;
                AppendVertex(p, v);
            }
            p->count = 8;
            ComputePolygonArea(p);
            return p;
        }();
        UpdateShapeBox(pair);
        UpdateShapeBoxA(pair);
        UpdateShapeBoxB(pair);
        P->pairShapes[4][0] = pair;
        // The rectangle's one copy of the ell.
        SheetNest* result = NewSheetNest();
        NestShape* single = DupNestShape(P->shapesByKind[0]);
        PlacedItem* copy = MakePlacedItem(single);
        copy->placements->x = -single->box.minX;
        copy->placements->y = -single->box.minY;
        copy->itemNo = PlaceRun().nextItemNumber++;
        ConsumeShapeParts(single);
        result->items = copy;
        NestBox rect;
        SetBox(0, 0, c.rectWidth, 80, &rect);
        int got = -1;
        ASSERT_EQ(tsltest::ErrorOf([&] { got = PairBlockFill(result, rect, P, 0); }), -1);
        EXPECT_EQ(got, c.replaced);
        ExpectSound(result->items, ToBoost(Ring{{0, 0}, {c.rectWidth, 0}, {c.rectWidth, 80}, {0, 80}}));
        std::map<std::string, int> placed;
        int32_t owner = 0;
        for (const PlacedItem* it = result->items; it; it = it->next) {
            ++placed[it->shape->members->partType->name];
            if (std::string(it->shape->members->partType->name) == "ELL") owner = it->itemNo;
        }
        EXPECT_EQ(placed["ELL"], 1);
        EXPECT_EQ(placed["SQ"], c.replaced);
        if (c.replaced) {
            // The pair's two strips, 10 wide, hold at least three chips,
            // each item tied to the pair.
            EXPECT_GE(placed["CHIP"], 3);
            for (const PlacedItem* it = result->items; it; it = it->next)
                if (it->itemNo != owner) { EXPECT_EQ(it->owner, owner); }
        } else {
            EXPECT_EQ(placed["CHIP"], 0);
        }
        P->pairShapes[4][0] = nullptr;
    }
}

TEST_F(AreaPack, StripItemsWhosePartsAreUsedUpAreDroppedNotBooked) {
    // A strip laid out for three squares when only two are left by the
    // time it is pressed in: two are booked, the third is dropped (booking
    // it took a part that is not there, fatal error 652).
    Part("SQ", 2, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    Prepare();
    EngineState& e = Engine();
    PartType* sq = e.runPartList->partType;
    StockSheet* sheet = NewStockSheet();
    sheet->width = sheet->usableX = 500;
    sheet->length = sheet->usableY = 1000;
    e.currentSheet = sheet;
    e.freeArea = SheetRectPolygon(sheet);
    NestShape* s = sq->shapesByKind[0];
    PlacedItem* strip = nullptr;
    for (int k = 2; k >= 0; --k) {
        PlacedItem* it = MakePlacedItem(s);
        it->placements->x = 45 * k - s->box.minX;
        it->placements->y = -s->box.minY;
        it->next = strip;
        strip = it;
    }
    NestRegion* regions = nullptr;
    ASSERT_EQ(tsltest::ErrorOf([&] { CompactStrip(sheet, 1, &strip, &regions, 0); }), -1);
    int placed = 0;
    for (const PlacedItem* it = strip; it; it = it->next) ++placed;
    EXPECT_EQ(placed, 2);
    EXPECT_EQ(sq->quantityLeft, 0);
    EXPECT_EQ(sq->extraLeft, 0);
}

// Strips along x laid out by boxes and compacted into a 500 x 1000 sheet:
// each item chained against the whole strip before it (a bar beyond a
// square stops at the arm of the first part that reaches over the square),
// the strip slid into the corner as one, and a part whose place cannot be
// slid into the free area dropped with its copy given back rather than cut
// out where it lies.
TEST_F(AreaPack, StripsAreChainedSlidAsOneAndPressedInByGroups) {
    const Ring gamma = {{0, 0}, {20, 0}, {20, 80}, {200, 80}, {200, 100}, {0, 100}};
    const Ring square = {{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    const Ring bar = {{0, 0}, {20, 0}, {20, 100}, {0, 100}};
    const Ring sheetRect = {{0, 0}, {0, 1000}, {500, 1000}, {500, 0}};
    // The free area less a block 120 x 300 at the origin.
    const Ring notched = {{0, 300}, {0, 1000}, {500, 1000}, {500, 0}, {120, 0}, {120, 300}};
    struct Item {
        const char* part;
        double x, y;  // the box corner the strip builder gave it
    };
    struct Case {
        const char* what;
        std::vector<Item> strip;
        const Ring* free;
        int placed;
        double width, height;  // of the placed items' extent (0: not judged)
    };
    const Case cases[] = {
        {"chained against the whole strip", {{"GAMMA", 0, 0}, {"SQ", 200, 0}, {"BAR", 230, 0}}, &sheetRect, 3, 220,
         100},
        {"the strip slid into the corner as one", {{"GAMMA", 250, 400}, {"SQ", 450, 400}, {"BAR", 480, 400}}, &sheetRect,
         3, 220, 100},
        {"a part that cannot be pressed in is dropped", {{"SQ", 100, 100}, {"SQ", 130, 100}}, &notched, 1, 30, 30},
        // The third part chained ends beyond the sheet's width: it and the
        // next of its kind are left out, the square after them goes in
        // beneath the second one's arm.
        {"parts beyond the sheet are left out",
         {{"GAMMA", 0, 0}, {"GAMMA", 200, 0}, {"GAMMA", 400, 0}, {"GAMMA", 600, 0}, {"SQ", 800, 0}},
         &sheetRect,
         3,
         400,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        SetUp();
        Part("GAMMA", 4, gamma);
        Part("SQ", 4, square);
        Part("BAR", 2, bar);
        Prepare();
        EngineState& e = Engine();
        std::map<std::string, PartType*> named;
        for (PartRef* r = e.allParts; r; r = r->next) named[r->partType->name] = r->partType;
        StockSheet* sheet = NewStockSheet();
        sheet->width = sheet->usableX = 500;
        sheet->length = sheet->usableY = 1000;
        e.currentSheet = sheet;
        e.freeArea = PolyOf(*c.free);
        PlacedItem* strip = nullptr;
        for (const Item& i : c.strip) {
            NestShape* s = named[i.part]->shapesByKind[0];
            PlacedItem* it = MakePlacedItem(s);
            it->placements->x = i.x - s->box.minX;
            it->placements->y = i.y - s->box.minY;
            AppendPlacedItem(&strip, it);
        }
        NestRegion* regions = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] { CompactStrip(sheet, 1, &strip, &regions, 0); }), -1);
        ExpectSound(strip, ToBoost(*c.free));
        EXPECT_EQ(total, c.placed);
        NestBox b;
        GetPlacedItemsBox(strip, &b);
        EXPECT_NEAR(b.width, c.width, 0.01);
        EXPECT_NEAR(b.height, c.height, 0.01);
        // What the items cover has left the free area.
        double freeArea = 0;
        for (const NestPolygon* f = e.freeArea; f; f = f->next) freeArea += bg::area(ToBoost(f));
        for (const NestRegion* r = regions; r; r = r->next)
            for (const NestPolygon* f = r->polygons; f; f = f->next) freeArea += bg::area(ToBoost(f));
        double covered = 0;
        for (const auto& [name, poly] : Placed(strip)) covered += bg::area(poly);
        EXPECT_NEAR(freeArea + covered, bg::area(ToBoost(*c.free)), 0.5);
        FreePlacedItemList(strip);
        FreeRegionList(regions);
    }
}

// An outline lying inside a free piece without touching its ring
// left the piece whole, so the gap filling took the outline for free area.
TEST_F(AreaPack, CutOutlineTakesAnOutlineInsideThePieceOut) {
    struct Case {
        const char* what;
        double x0, y0;     // the 100 x 100 square's corner in the 1000 x 1000 piece
        double freeArea;   // what the pieces hold after the cut
    };
    const Case cases[] = {
        {"strictly inside", 450, 450, 990000},
        {"near a corner, apart", 1, 1, 990000},
        {"touching an edge", 450, 0, 990000},
        {"at a corner", 0, 0, 990000},
        {"beyond the piece", 2000, 0, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestPolygon* pieces = PolyOf({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
        const Ring square = {{c.x0, c.y0}, {c.x0 + 100, c.y0}, {c.x0 + 100, c.y0 + 100}, {c.x0, c.y0 + 100}};
        NestPolygon* outline = PolyOf(square);
        ASSERT_EQ(tsltest::ErrorOf([&] { CutOutlineFromPieces(&pieces, outline); }), -1);
        double area = 0, shared = 0;
        for (const NestPolygon* p = pieces; p; p = p->next) {
            const BPoly b = ToBoost(p);
            area += bg::area(b);
            std::vector<BPoly> common;
            bg::intersection(b, ToBoost(square), common);
            for (const BPoly& q : common) shared += bg::area(q);
        }
        EXPECT_NEAR(area, c.freeArea, 1e-3);
        EXPECT_LT(shared, 1e-6);
        FreePolygonList(pieces);
        FreePolygonList(outline);
    }
    // A piece lying inside the outline is used up.
    NestPolygon* inner = PolyOf({{10, 10}, {10, 20}, {20, 20}, {20, 10}});
    NestPolygon* around = PolyOf({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    CutOutlineFromPieces(&inner, around);
    EXPECT_EQ(inner, nullptr);
    FreePolygonList(inner);
    FreePolygonList(around);
}

// Copies of an array that do not touch one another; whatever the
// gaps take lies clear of every copy.
TEST_F(AreaPack, ArrayGapsOfCopiesApartTakeNothingOnTheCopies) {
    Part("U", 12, kU);
    Part("SMALL", 60, {{0, 0}, {25, 0}, {25, 25}, {0, 25}});
    Prepare();
    PartType* u = Engine().runPartList->partType;
    if (std::string(u->name) != "U") u = Engine().runPartList->next->partType;
    // Pitches 150 x 80: every copy stands 10 and 30 clear of its neighbours.
    PlacedItem* block = ArrayBlock(u->shapesByKind[0], 3, 4, 3, 150, 80);
    ArrayCounts counts;
    counts.rows[0] = 3;
    counts.columns[0] = 4;
    NestBox extent;
    SetBox(0, 0, 590, 210, &extent);
    PlacedItem* gaps = nullptr;
    ASSERT_EQ(tsltest::ErrorOf([&] { FillArrayGaps(&counts, block, nullptr, &extent, &gaps); }), -1);
    PlacedItem* all = DupPlacedItemList(gaps);
    PrependPlacedItems(&all, DupPlacedItemList(block));
    ExpectSound(all, ToBoost(Ring{{0, 0}, {590, 0}, {590, 210}, {0, 210}}));
    FreePlacedItemList(all);
    FreePlacedItemList(gaps);
    FreePlacedItemList(block);
}

namespace {

// The copies' spaced outlines of the blocks joined by Boost.Geometry.
BPoly CopiesUnion(const std::vector<const PlacedItem*>& blocks) {
    bg::model::multi_polygon<BPoly> all;
    for (const PlacedItem* it : blocks)
        for (const NestPlacement* p = it->placements; p; p = p->next)
            for (const PartEntry* m = it->shape->members; m; m = m->next)
                for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                    const PartType* pt = m->partType;
                    NestPolygon* o = PlaceMemberInItem(pt, pt->spacedOutline ? pt->spacedOutline : pt->outline, mp,
                                                       it->shape, p);
                    bg::model::multi_polygon<BPoly> next;
                    bg::union_(all, ToBoost(o), next);
                    all = next;
                    FreePolygonList(o);
                }
    return all.size() == 1 ? all[0] : BPoly();
}

}  // namespace

// The array's outline is built from its cell by translation and unions:
// the blocks' items take it (the union of their copies, its holes
// filled), every hole it encloses and every pocket it leaves of the extent
// box takes small parts, and nothing lands on a copy.
TEST_F(AreaPack, ArrayOutlineIsTheUnionOfTheCopiesAndItsGapsTakeParts) {
    // A U standing on its bar: a U hanging above it closes the notch.
    const Ring kUp = {{0, 0}, {140, 0}, {140, 50}, {120, 50}, {120, 20}, {20, 20}, {20, 50}, {0, 50}};
    struct Case {
        const char* what;
        int cols1, rows1, cols2, rows2;  // block 2 absent when 0
        double px, py, offX;
        int rowFirst;
        double extentY;
        size_t holes, pockets;
    };
    const Case cases[] = {
        {"one block, rows first", 4, 3, 0, 0, 140, 50, 0, 1, 150, 8, 4},
        {"one block, columns first", 4, 3, 0, 0, 140, 50, 0, 0, 150, 8, 4},
        {"one block with a column before its grid origin", 4, 3, 0, 0, 140, 50, -140, 1, 150, 8, 4},
        // Pair cells, 3 x 2, each enclosing a notch; block 1 has a fourth
        // column whose notches open onto the box's border.
        {"two blocks, the first a column longer", 4, 2, 3, 2, 140, 100, 0, 1, 200, 6, 2},
        {"two blocks, columns first", 4, 2, 3, 2, 140, 100, 0, 0, 200, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Part("U", 24, kU);
        Part("UP", 24, kUp);
        Part("SMALL", 200, {{0, 0}, {25, 0}, {25, 25}, {0, 25}});
        Prepare();
        PartType* u = nullptr;
        PartType* up = nullptr;
        for (PartRef* r = Engine().runPartList; r; r = r->next) {
            if (std::string(r->partType->name) == "U") u = r->partType;
            if (std::string(r->partType->name) == "UP") up = r->partType;
        }
        ASSERT_TRUE(u && up);
        PlacedItem* b2 = nullptr;
        if (c.cols2) {
            b2 = ArrayBlock(u->shapesByKind[0], 8, c.cols2, c.rows2, c.px, c.py);
            MovePlacedItem(b2, 0, 50);
        }
        PlacedItem* b1 = ArrayBlock((c.cols2 ? up : u)->shapesByKind[0], 7, c.cols1, c.rows1, c.px, c.py);
        PlaceModuleState& m = PlaceModule();
        m.blockOffsetX[0] = c.offX;
        m.blockOffsetX[1] = m.blockOffsetY[1] = 0;
        m.bestRowFirst = c.rowFirst;
        ArrayCounts counts;
        counts.rows[0] = c.rows1;
        counts.columns[0] = c.cols1;
        counts.rows[1] = c.rows2;
        counts.columns[1] = c.cols2;
        NestBox extent;
        SetBox(0, 0, 560, c.extentY, &extent);
        PlacedItem* gaps = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] { FillArrayGaps(&counts, b1, b2, &extent, &gaps); }), -1);
        std::vector<const PlacedItem*> blocks{b1};
        if (b2) blocks.push_back(b2);
        const BPoly copies = CopiesUnion(blocks);
        ASSERT_GT(bg::area(copies), 0);
        BPoly filled;
        filled.outer() = copies.outer();
        for (const PlacedItem* b : blocks) {
            ASSERT_NE(b->outline, nullptr);
            std::vector<BPoly> apart;
            bg::sym_difference(ToBoost(b->outline), filled, apart);
            double a = 0;
            for (const BPoly& q : apart) a += bg::area(q);
            // (Copies apart from each other are joined by a sliver.)
            EXPECT_LT(a, 1.0) << "the item's outline is the array's: " << bg::wkt(ToBoost(b->outline));
        }
        // The gaps by Boost: the union's holes, and the box less the union.
        std::vector<BPoly> holes, pockets;
        for (const auto& ring : copies.inners()) {
            BPoly h;
            h.outer() = ring;
            bg::correct(h);
            holes.push_back(h);
        }
        bg::difference(ToBoost(Ring{{0, 0}, {560, 0}, {560, c.extentY}, {0, c.extentY}}), filled, pockets);
        ASSERT_EQ(holes.size(), c.holes);
        ASSERT_EQ(pockets.size(), c.pockets);
        std::vector<int> inHole(holes.size()), inPocket(pockets.size());
        for (const PlacedItem* it = gaps; it; it = it->next) {
            EXPECT_EQ(it->owner, 7);
            PlacedItem one = *it;
            one.next = nullptr;
            for (const auto& [name, part] : Placed(&one)) {
                auto& gapsOf = it->inHole ? holes : pockets;
                auto& hits = it->inHole ? inHole : inPocket;
                bool inside = false;
                for (size_t g = 0; g < gapsOf.size(); ++g)
                    if (bg::covered_by(part, gapsOf[g])) {
                        ++hits[g];
                        inside = true;
                    }
                EXPECT_TRUE(inside) << name << (it->inHole ? " in a hole" : " in a pocket") << " lies in its gap";
            }
        }
        for (size_t g = 0; g < holes.size(); ++g) EXPECT_GT(inHole[g], 0) << "hole " << g;
        for (size_t g = 0; g < pockets.size(); ++g) EXPECT_GT(inPocket[g], 0) << "pocket " << g;
        PlacedItem* all = DupPlacedItemList(gaps);
        for (const PlacedItem* b : blocks) PrependPlacedItems(&all, DupPlacedItem(b));
        ExpectSound(all, ToBoost(Ring{{0, 0}, {560, 0}, {560, c.extentY}, {0, c.extentY}}));
        FreePlacedItemList(all);
        FreePlacedItemList(gaps);
        FreePlacedItemList(b1);
        FreePlacedItemList(b2);
    }
}

// A common-cut array in grid mode owns its item box: the pockets inside it
// take nothing, the enclosed holes still do. Waste below the smallest part:
// nothing is built and the items keep their outlines.
TEST_F(AreaPack, ArrayGapsInsideACommonCutBoxOrOfAFullBox) {
    Part("U", 12, kU);
    Part("SMALL", 60, {{0, 0}, {25, 0}, {25, 25}, {0, 25}});
    Part("BAR", 12, {{0, 0}, {140, 0}, {140, 50}, {0, 50}});
    Prepare();
    PartType* u = nullptr;
    PartType* bar = nullptr;
    for (PartRef* r = Engine().runPartList; r; r = r->next) {
        if (std::string(r->partType->name) == "U") u = r->partType;
        if (std::string(r->partType->name) == "BAR") bar = r->partType;
    }
    ASSERT_TRUE(u && bar);
    NestBox extent;
    SetBox(0, 0, 560, 150, &extent);
    {
        SCOPED_TRACE("a common-cut array of U pieces");
        u->commonCutFlag = 1;
        Engine().gridNesting = 1;
        PlaceModule().bestVariant = 1;
        PlacedItem* block = ArrayBlock(u->shapesByKind[0], 7, 4, 3, 140, 50);
        block->extent = extent;
        ArrayCounts counts;
        counts.rows[0] = 3;
        counts.columns[0] = 4;
        PlacedItem* gaps = nullptr;
        ASSERT_EQ(tsltest::ErrorOf([&] { FillArrayGaps(&counts, block, nullptr, &extent, &gaps); }), -1);
        Engine().gridNesting = 0;
        ASSERT_NE(block->outline, nullptr);
        EXPECT_NEAR(std::fabs(PolygonSignedArea2(block->outline)) / 2, 560 * 150, 1e-3) << "the box is the array's";
        int inHoles = 0;
        for (const PlacedItem* it = gaps; it; it = it->next) {
            EXPECT_EQ(it->inHole, 1) << "no pocket is left inside the box";
            inHoles += CountPlacedParts(it);
        }
        EXPECT_GE(inHoles, 32);
        PlacedItem* all = DupPlacedItemList(gaps);
        PrependPlacedItems(&all, DupPlacedItem(block));
        ExpectSound(all, ToBoost(Ring{{0, 0}, {560, 0}, {560, 150}, {0, 150}}));
        FreePlacedItemList(all);
        FreePlacedItemList(gaps);
        FreePlacedItemList(block);
    }
    SCOPED_TRACE("bars filling the box");
    PlacedItem* block = ArrayBlock(bar->shapesByKind[0], 5, 4, 3, 140, 50);
    ArrayCounts counts;
    counts.rows[0] = 3;
    counts.columns[0] = 4;
    PlacedItem* gaps = nullptr;
    ASSERT_EQ(tsltest::ErrorOf([&] { FillArrayGaps(&counts, block, nullptr, &extent, &gaps); }), -1);
    EXPECT_EQ(gaps, nullptr);
    EXPECT_EQ(block->outline, nullptr);
    FreePlacedItemList(block);
}

// What the strips leave free at the end of the inner rectangle is nested
// together with the piece of the area beyond the rectangle that it
// touches: only the two together hold the tall part.
TEST_F(AreaPack, TheStripsFreeEndIsNestedWithThePieceBeyondTheRectangle) {
    // An 800 x 200 band with a 100 x 100 step on its top right (clockwise).
    const Ring area = {{0, 0}, {0, 200}, {700, 200}, {700, 300}, {800, 300}, {800, 0}};
    Part("WIDE", 7, {{0, 0}, {100, 0}, {100, 200}, {0, 200}});
    Part("TALL", 1, {{0, 0}, {90, 0}, {90, 250}, {0, 250}});
    Prepare();
    NestPolygon* a = PolyOf(area);
    SheetNest* result = nullptr;
    ValueNode zero;
    ASSERT_EQ(tsltest::ErrorOf([&] { NestIntoArea(&a, -1, &zero, &result); }), -1);
    ASSERT_NE(result, nullptr);
    PlacedItem* all = nullptr;
    for (SheetNest* n = result; n; n = n->next) PrependPlacedItems(&all, DupPlacedItemList(n->items));
    ExpectSound(all, ToBoost(area));
    EXPECT_EQ(total, 8) << "the tall part stands in the rectangle's free end and the step above it";
    FreePlacedItemList(all);
    FreeSheetNestList(result);
    FreePolygonList(a);
}

TEST_F(AreaPack, PartsThatFillTheAreasRectangleUpToRoundingAllGoIn) {
    // Ten parts a twentieth of a thousandth wider than a tenth of the band:
    // the strips take all ten, and none leaves the band by more than the
    // rounding.
    const Ring band = {{0, 0}, {0, 100}, {1000, 100}, {1000, 0}};
    Part("SLAT", 10, {{0, 0}, {100.00005, 0}, {100.00005, 100}, {0, 100}});
    Prepare();
    NestPolygon* a = PolyOf(band);
    SheetNest* result = nullptr;
    ValueNode zero;
    ASSERT_EQ(tsltest::ErrorOf([&] { NestIntoArea(&a, -1, &zero, &result); }), -1);
    ASSERT_NE(result, nullptr);
    PlacedItem* all = nullptr;
    for (SheetNest* n = result; n; n = n->next) PrependPlacedItems(&all, DupPlacedItemList(n->items));
    ExpectSound(all, ToBoost(band));
    EXPECT_EQ(total, 10);
    FreePlacedItemList(all);
    FreeSheetNestList(result);
    FreePolygonList(a);
}
