// The free area after a placement: both cut modes keep the piece at the far
// corner and leave exactly the sheet less the placed outline; a shape that
// splits the area leaves its other side as a leftover region (sweep) or a
// second free polygon along the sheet edge (merge); a shape not touching
// the area stops the sweep cut. Polygon reduction and leftover regions.
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/GeometryOracle.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint, false>;

// Builds a polygon from the points in the order given, so the caller's order decides the winding.
// The count is set before the area is computed. The caller owns the result.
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

// Free areas are built clockwise and part outlines counter-clockwise; the flag picks between the
// two by going up the y side or along the x side first.
NestPolygon* RectPoly(double x0, double y0, double x1, double y1, bool clockwise) {
    if (clockwise) return PolyOf({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    return PolyOf({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// The walk is bounded by count, not by a null pointer. BPoly is declared counter-clockwise, and
// correct() closes the ring and turns clockwise input round, so free areas and placed outlines can
// be intersected alike.
BPoly ToBoost(const NestPolygon* p) {
    BPoly b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) b.outer().push_back({v->x, v->y});
    bg::correct(b);
    return b;
}

// PolygonSignedArea2 gives twice the signed area, so the sign is dropped and the value halved for
// each polygon; the winding therefore does not matter to the sum.
double Area(const NestPolygon* list) {
    double a = 0;
    for (; list; list = list->next) a += std::fabs(PolygonSignedArea2(list)) / 2;
    return a;
}

class FreeAreaCut : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        sheet = NewStockSheet();
        sheet->usableX = sheet->width = 1000;
        sheet->usableY = sheet->length = 500;
        // The limits are set by hand because no part list is run here. The smallest area of 10
        // decides which leftovers survive in the last test.
        Geo().limits.narrowLimit = 1;
        Geo().limits.halfNarrowLimit = 0.5;
        Geo().limits.smallestPartArea = 10;
        Geo().limits.smallestPartSide = 5;
    }
    void TearDown() override {
        FreePolygonList(Engine().freeArea);
        // The pointer is cleared so that the engine state does not keep a freed list when the base
        // class tears down.
        Engine().freeArea = nullptr;
        FreeStockSheetList(sheet);
        CleanEngine::TearDown();
    }
    // The outline belongs to the shape from here on: the tests free the shape and not the polygon.
    NestShape* Shape(NestPolygon* outline) {
        NestShape* s = NewNestShape();
        s->kind = 0;
        s->outline = outline;
        GetPolygonBox(outline, &s->box);
        return s;
    }
    StockSheet* sheet = nullptr;
};

TEST_F(FreeAreaCut, BothModesLeaveTheSheetLessThePlacedOutline) {
    // The corner part takes 100 * 50 = 5000 from the 500000 of the sheet. The tall bar covers x
    // 450 to 550 and leaves 450 * 500 = 225000 on each side: sweep keeps one side free and turns
    // the other into a region, merge keeps both as free polygons.
    struct Case {
        const char* what;
        int mode;
        double x, w;            // the placed bar: x position and width (full height when tall)
        bool tall;
        double freeArea;        // summed free polygons
        int freePolygons;
        double regionArea;
    } cases[] = {
        {"sweep, corner part", 1, 0, 100, false, 500000 - 5000, 1, 0},
        {"merge, corner part", 0, 0, 100, false, 500000 - 5000, 1, 0},
        {"sweep, a bar splits the area", 1, 450, 100, true, 225000, 1, 225000},
        {"merge, a bar splits the area", 0, 450, 100, true, 450000, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine().sweepCutMode = c.mode;
        // Each case starts from the whole sheet, so the area left by the case before is freed
        // first.
        FreePolygonList(Engine().freeArea);
        Engine().freeArea = RectPoly(0, 0, 1000, 500, true);
        // The outline is drawn at the origin; the placement alone moves it to its x position.
        NestShape* s = Shape(RectPoly(0, 0, c.w, c.tall ? 500 : 50, false));
        NestPlacement at;
        at.x = c.x;
        NestRegion* regions = nullptr;
        CutShapeFromFreeArea(sheet, s, &at, &regions);
        const NestPolygon* f = Engine().freeArea;
        ASSERT_NE(f, nullptr);
        EXPECT_NE(FindVertexAt(f, 1000, 500), nullptr) << "the first piece reaches the far corner";
        int n = 0;
        for (const NestPolygon* p = f; p; p = p->next) {
            ++n;
            EXPECT_TRUE(IsPolygonClockwise(p));
            std::vector<BPoly> both;
            // The bar is rebuilt at its sheet position for the overlap test. No overlap, together
            // with the summed area checked below, shows that the cut took away the outline and
            // nothing else.
            NestPolygon* placed = RectPoly(c.x, 0, c.x + c.w, c.tall ? 500 : 50, false);
            bg::intersection(ToBoost(p), ToBoost(placed), both);
            FreePolygonList(placed);
            double a = 0;
            for (const auto& q : both) a += bg::area(q);
            EXPECT_LT(a, 1e-6) << "free area over the placed part";
        }
        EXPECT_EQ(n, c.freePolygons);
        EXPECT_NEAR(Area(f), c.freeArea, 1e-6);
        double ra = 0;
        // In merge mode and for the corner part the expected region area is 0.
        for (const NestRegion* r = regions; r; r = r->next) {
            EXPECT_EQ(r->kind, 3);
            ra += Area(r->polygons);
        }
        EXPECT_NEAR(ra, c.regionArea, 1e-6);
        FreeRegionList(regions);
        FreeNestShape(s);
    }
}

TEST_F(FreeAreaCut, SweepCutOfAShapeApartFromTheFreeAreaStops) {
    Engine().sweepCutMode = 1;
    Engine().freeArea = RectPoly(0, 0, 1000, 500, true);
    NestShape* s = Shape(RectPoly(0, 0, 100, 50, false));
    NestPlacement at;
    // At x 2000 the shape lies wholly beyond the sheet, which ends at 1000, so it cannot meet the
    // free area.
    at.x = 2000;
    NestRegion* regions = nullptr;
    EXPECT_EQ(tsltest::ErrorOf([&] { CutShapeFromFreeArea(sheet, s, &at, &regions); }), 652);
    ASSERT_NE(Engine().freeArea, nullptr) << "the free area is kept";
    EXPECT_NEAR(Area(Engine().freeArea), 500000, 1e-6);
    FreeNestShape(s);
}

TEST_F(FreeAreaCut, ReductionAndLeftoverRegions) {
    // A bump of 0.005 in the middle of the bottom edge.
    auto bumped = [] { return PolyOf({{0, 0}, {50, -0.005}, {100, 0}, {100, 100}, {0, 100}}); };
    // The bump lies 0.005 off the straight edge: a tolerance of 0.01 drops its vertex and leaves
    // 4, while 0.001 and 0.0001 keep all 5.
    struct Case {
        double tolerance;
        int32_t count;
    } cases[] = {{0.01, 4}, {0.001, 5}, {0.0001, 5}};
    for (const Case& c : cases) {
        // A new polygon for each case, since the reduction works on the one it is given.
        NestPolygon* p = bumped();
        ReducePolygon(&p, c.tolerance);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->count, c.count) << c.tolerance;
        FreePolygonList(p);
    }
    NestPolygon* sliver = PolyOf({{0, 0}, {10, 0}, {20, 0.001}});
    // The middle vertex is only about 0.0005 off the line between the other two, so no area
    // remains at this tolerance. The pointer comes back null and there is nothing to free.
    ReducePolygon(&sliver, 0.01);
    EXPECT_EQ(sliver, nullptr) << "nothing left of it";
    // Leftovers: the tiny piece goes, the others come largest first.
    NestPolygon* list = RectPoly(0, 0, 10, 10, true);
    AppendPolygon(&list, RectPoly(0, 0, 1, 1, true));
    AppendPolygon(&list, RectPoly(0, 0, 30, 30, true));
    NestRegion* regions = nullptr;
    // The areas are 100, 1 and 900. The 1 is below the smallest part area of 10 and goes; 900
    // comes before 100 although it was appended last. The polygons are freed with the regions.
    AddLeftoverRegions(list, &regions);
    std::vector<double> areas;
    for (const NestRegion* r = regions; r; r = r->next) areas.push_back(Area(r->polygons));
    EXPECT_EQ(areas, (std::vector<double>{900, 100}));
    FreeRegionList(regions);
    // The far-corner piece becomes the free area; without one there is none.
    NestPolygon* pieces = RectPoly(0, 0, 100, 500, true);
    AppendPolygon(&pieces, RectPoly(900, 0, 1000, 500, true));
    // Only the strip from x 900 to 1000 has a vertex at the far corner (1000, 500). It is moved
    // out of the list, which keeps the other strip alone.
    TakeFreeAreaPiece(sheet, &pieces);
    ASSERT_NE(Engine().freeArea, nullptr);
    EXPECT_NE(FindVertexAt(Engine().freeArea, 1000, 500), nullptr);
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->next, nullptr);
    // The next call overwrites the free area pointer, so the piece it holds is released first. The
    // remaining strip does not reach the corner; it stays in the list and is freed by the test.
    FreePolygonList(Engine().freeArea);
    TakeFreeAreaPiece(sheet, &pieces);
    EXPECT_EQ(Engine().freeArea, nullptr);
    EXPECT_NE(pieces, nullptr);
    FreePolygonList(pieces);
}

}  // namespace
