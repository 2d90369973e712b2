// Irregular stocks with holes become clockwise free polygons: a hole inside
// joined by a 0.02 channel, a touching hole, a covering hole (IR-3), a hole
// outside the stock dropped.
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/IrStockPrep.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/GeometryOracle.h"

using namespace tsl;

namespace {

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint>;  // clockwise

// Negative signed area means clockwise here. The box polygon is reversed only when its direction
// differs from the one asked for, and the area is computed afterwards, on the final vertex order.
NestPolygon* Rect(double x0, double y0, double x1, double y1, bool clockwise) {
    NestBox b;
    SetBox(x0, y0, x1, y1, &b);
    NestPolygon* p = BoxToPolygon(&b);
    if ((PolygonSignedArea2(p) < 0) != clockwise) ReversePolygon(p);
    ComputePolygonArea(p);
    return p;
}

// The outline heads the polygon list and the holes follow it in the same list; the callers pass
// holes counterclockwise, opposite to the outline.
IrStock* Stock(std::initializer_list<NestPolygon*> holes) {
    IrStock* s = NewIrStock();
    s->outline = Rect(0, 0, 500, 300, true);
    for (NestPolygon* h : holes) AppendPolygon(&s->outline, h);
    return s;
}

// bg::correct closes the ring and turns it clockwise, so the result is positive for either
// direction. That is why the test checks the direction separately with PolygonSignedArea2.
double Area(const NestPolygon* p) {
    BPoly b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) b.outer().push_back({v->x, v->y});
    bg::correct(b);
    return bg::area(b);
}

class IrStockPrep : public tsltest::CleanEngine {};

TEST_F(IrStockPrep, HolesBecomeChannelsIntoOneClockwisePolygon) {
    // The inside hole lies 100 above the bottom edge, its nearest side, so the channel takes 0.02
    // * 100 = 2 and 147498 remains. The touching hole needs no channel and leaves 147500. The 0.05
    // tolerance below is fine enough to tell the two apart.
    struct Case {
        const char* what;
        NestPolygon* hole;
        double area;
        int32_t pieces;
    } cases[] = {
        {"no hole", nullptr, 150000, 1},
        {"hole inside", Rect(200, 100, 250, 150, false), 150000 - 2500 - 0.02 * 100, 1},
        {"touching hole", Rect(0, 100, 50, 150, false), 150000 - 2500, 1},
        {"hole outside", Rect(600, 100, 650, 150, false), 150000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IrStock* s = c.hole ? Stock({c.hole}) : Stock({});
        ASSERT_EQ(tsltest::ErrorOf([&] { PrepareIrStockPolygons(s); }), -1);
        int32_t n = 0;
        for (const NestPolygon* p = s->outline; p; p = p->next) ++n;
        EXPECT_EQ(n, c.pieces);
        EXPECT_LT(PolygonSignedArea2(s->outline), 0) << "clockwise";
        EXPECT_NEAR(Area(s->outline), c.area, 0.05);
        if (c.hole) { EXPECT_NEAR(s->box.width, 500, 0.02); }
    }
    // The hole overhangs the stock by 10 on every side, so no free area is left and preparation
    // must raise error 652.
    IrStock* covered = Stock({Rect(-10, -10, 510, 310, false)});
    EXPECT_EQ(tsltest::ErrorOf([&] { PrepareIrStockPolygons(covered); }), 652) << "IR-3";
}

}  // namespace
