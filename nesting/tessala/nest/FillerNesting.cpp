// Filler nesting (NestFillerParts, declared in LaterNesting.h): what is left
// of a sheet after its main placement is filled from an ordered list of
// corner points. Every point is tried with the shapes of the current part
// type, the candidates are ranked by where they end (inside the used
// extent first) and how little they grow it, the best is slid toward the
// origin and pressed into the free area, the points follow, and the same
// part type is tried again until no point takes it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/pack/StripCompaction.h"
#include "nesting/tessala/pack/detail/AreaGeometry.h"

namespace tsl {
namespace {

using area_detail::WithinRing;

struct Point {
    double x, y;
};

struct Candidate {
    int cls = 25;
    double a = 1e7, b = 1e7;
    NestShape* shape = nullptr;
    NestPlacement at;
};

int gFillDirection = 1;

void AddPoint(std::vector<Point>& pts, double x, double y) {
    for (const Point& p : pts)
        if (std::fabs(p.x - x) < 0.0001 && std::fabs(p.y - y) < 0.0001) return;
    pts.push_back({x, y});
    // Ordered by y then x (rows) or x then y (columns).
    std::stable_sort(pts.begin(), pts.end(), [](const Point& p, const Point& q) {
        if (gFillDirection == 2) return p.x < q.x - 0.0001 || (std::fabs(p.x - q.x) <= 0.0001 && p.y < q.y - 0.0001);
        return p.y < q.y - 0.0001 || (std::fabs(p.y - q.y) <= 0.0001 && p.x < q.x - 0.0001);
    });
}

// Where a shape's box, ending at (x2, y2), lies against the sheet and the
// used extent: 11 within, 14 near, 17 beyond it; 20/21 sticking out over
// the sheet's side/end (to be slid back); 0 out.
int ClassifyFillerPosition(double x2, double y2, double w, double h, double W, double L) {
    const NestBox& u = UsedExtent();
    double f, r;
    if (gFillDirection == 1) f = u.maxY - 0.1 * h, r = u.maxY + 0.1 * h;
    else f = u.maxX - 0.1 * w, r = u.maxX + 0.1 * w;
    if (y2 > L + 0.7 * h || x2 > W + 0.7 * w) return 0;
    if (!(x2 <= W) && !(y2 <= L)) return 0;
    if (gFillDirection == 2) {
        if (y2 > L) return x2 < r ? 21 : 0;
        if (x2 > W) return 20;
    } else {
        if (x2 > W) return y2 < r ? 20 : 0;
        if (y2 > L) return 21;
    }
    const double c2 = gFillDirection == 1 ? y2 : x2, s = gFillDirection == 1 ? h : w;
    if (c2 - s < f && c2 < f) return 11;
    if (c2 - s < r && c2 < r) return 14;
    return 17;
}

bool Better(const Candidate& c, const Candidate& best) {
    if (best.cls == 25) return true;
    // Candidates that must slide back count as growing the extent.
    auto rank = [](int k) { return k >= 20 ? 17 : k; };
    if (rank(c.cls) != rank(best.cls)) return rank(c.cls) < rank(best.cls);
    if (gFillDirection == 2) return c.a < best.a - 0.0001 || (std::fabs(c.a - best.a) <= 0.0001 && c.b < best.b - 0.0001);
    return c.b < best.b - 0.0001 || (std::fabs(c.b - best.b) <= 0.0001 && c.a < best.a - 0.0001);
}

// The shape at the point slid toward -x and -y inside the free area; its
// far corner is (a, b). False when it cannot stand there.
bool TryShapeAtPoint(NestShape* s, const Point& p, const StockSheet* sheet, Candidate* out) {
    NestPolygon* free = Engine().freeArea;
    if (!free) return false;
    const double W = sheet->usableX, L = sheet->usableY;
    NestPlacement at = PlacementAtPoint(s, p.x, p.y);
    const double w = s->box.width, h = s->box.height;
    int cls = ClassifyFillerPosition(p.x + w, p.y + h, w, h, W, L);
    if (cls == 0) return false;
    NestPolygon* o = PlacedShapeOutline(s, &at);
    // Slide back over the sheet's far sides first, then toward the corner.
    if (cls == 20 || cls == 21) {
        NestBox ob;
        GetPolygonBox(o, &ob);
        const double backX = std::max(0.0, ob.maxX - W), backY = std::max(0.0, ob.maxY - L);
        MovePolygon(o, -backX, -backY);
        at.x -= backX;
        at.y -= backY;
    }
    if (!WithinRing(free, o)) {
        FreePolygonList(o);
        return false;
    }
    for (int pass = 0; pass < 2; ++pass) {
        double d = 0;
        if (gFillDirection == 2) {
            if (ClearanceShiftX(free, o, &d) && d > 0) MovePolygonX(o, -d), at.x -= d;
            if (ClearanceShiftY(free, o, &d) && d > 0) MovePolygonY(o, -d), at.y -= d;
        } else {
            if (ClearanceShiftY(free, o, &d) && d > 0) MovePolygonY(o, -d), at.y -= d;
            if (ClearanceShiftX(free, o, &d) && d > 0) MovePolygonX(o, -d), at.x -= d;
        }
    }
    NestBox ob;
    GetPolygonBox(o, &ob);
    const bool inside = WithinRing(free, o) && ob.maxX <= W + 0.0001 && ob.maxY <= L + 0.0001;
    FreePolygonList(o);
    if (!inside) return false;
    out->cls = ClassifyFillerPosition(ob.maxX, ob.maxY, w, h, W, L);
    if (out->cls == 0) out->cls = 17;
    out->a = ob.maxX;
    out->b = ob.maxY;
    out->shape = s;
    out->at = at;
    return true;
}

bool ShapeUsable(const NestShape* s, int slot, const PartType* pt) {
    return s && s->outline && ShapeAllowsAngle(s, 0) && ShapeGrainAllows(s, slot) && ShapeHasQuantity(s, pt);
}

bool HasQuantity(const PartType* pt) {
    return pt->quantityLeft > 0 || (Engine().useSecondQuantity && pt->extraLeft > 0);
}

}  // namespace

void NestFillerParts(PartRef* parts, StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    SheetNestingState& ss = SheetState();
    if (!parts || !sheet || !nest) return;
    if (!e.freeArea) return;
    const double W = sheet->usableX, L = sheet->usableY;
    const int32_t nd = e.params.packingDirection;
    if (!ss.areaLeftFitting) gFillDirection = nd == 1 ? 1 : nd == 2 ? 2 : (L - 0.0001 >= W ? 1 : 2);
    else gFillDirection = L - 0.0001 >= W ? 1 : 2;
    std::vector<Point> pts;
    const NestBox& u0 = UsedExtent();
    if (std::fabs(u0.maxX - u0.minX) < 0.0001) {
        pts.push_back({0, 0});
    } else {
        if (ss.fillStart) AddPoint(pts, ss.fillStart->x, ss.fillStart->y);
        AddPoint(pts, u0.minX, u0.maxY);
        AddPoint(pts, u0.maxX, u0.minY);
        for (const PlacedItem* it = nest->items; it; it = it->next)
            for (const NestPlacement* p = it->placements; p; p = p->next) {
                NestBox b;
                GetPlacedShapeBox(&b, it->shape, p);
                AddPoint(pts, b.minX, b.maxY);
                AddPoint(pts, b.maxX, b.minY);
            }
        for (const PointNode* p = sheet->points; p; p = p->next) AddPoint(pts, p->x, p->y);
    }
    const int32_t secondOnEntry = e.useSecondQuantity;
    e.useSecondQuantity = 0;
    SaveRestoreState(0, e.runPartList);
    NestRegion* regions = nullptr;
    for (int round = 0; round < 2 && e.freeArea; ++round) {
        if (round == 1) {
            bool mainLeft = false;
            for (const PartRef* r = e.runPartList; r; r = r->next) mainLeft |= r->partType->quantityLeft > 0;
            if (!secondOnEntry && mainLeft) break;
            e.useSecondQuantity = 1;
            SaveRestoreState(1, e.runPartList);
        }
        for (PartRef* r = parts; r && e.freeArea; r = r->next) {
            PartType* pt = r->partType;
            for (int guard = 0; guard < 100000 && e.freeArea && HasQuantity(pt); ++guard) {
                Candidate best;
                for (const Point& p : pts) {
                    if (p.x > W || p.y > L) continue;
                    if (!PointInPolygonXY(e.freeArea, p.x, p.y)) continue;
                    for (int k = 0; k < 10; ++k) {
                        NestShape* s = pt->shapesByKind[k];
                        if (!ShapeUsable(s, k, pt)) continue;
                        Candidate c;
                        if (TryShapeAtPoint(s, p, sheet, &c) && Better(c, best)) best = c;
                    }
                }
                if (!best.shape) break;
                PlacedItem* item = MakePlacedItem(best.shape);
                *item->placements = best.at;
                item->placements->next = nullptr;
                ConsumeShapeParts(best.shape);
                double dx = 0, dy = 0;
                if (!PressItemIntoFreeArea(item, sheet, &dx, &dy, &regions, gFillDirection == 2 ? 1 : 2, 0)) {
                    ReturnShapeParts(best.shape);
                    FreePlacedItemList(item);
                    break;
                }
                item->strategy = 4;
                item->next = nest->items;
                nest->items = item;
                NestBox b;
                GetPlacedShapeBox(&b, best.shape, item->placements);
                AddPoint(pts, b.minX, b.maxY);
                AddPoint(pts, b.maxX, b.minY);
                AddPoint(pts, b.maxX, UsedExtent().minY);
                NestBox& u = UsedExtent();
                SetBox(u.minX, u.minY, std::max(u.maxX, b.maxX), std::max(u.maxY, b.maxY), &u);
                if (regions) NestIntoRegions(&regions, nest);
            }
        }
    }
    FreeRegionList(regions);
    // Pieces of the free area beyond the first are nested as regions.
    if (e.freeArea && e.freeArea->next) {
        NestPolygon* rest = e.freeArea->next;
        e.freeArea->next = nullptr;
        NestRegion* more = nullptr;
        for (NestPolygon* p = rest; p;) {
            NestPolygon* n = p->next;
            p->next = nullptr;
            if (IsSmallPolygon(p)) {
                FreePolygonList(p);
            } else {
                NestRegion* rg = NewRegion();
                rg->kind = 3;
                rg->polygons = p;
                rg->next = more;
                more = rg;
            }
            p = n;
        }
        if (more) NestIntoRegions(&more, nest);
    }
    e.useSecondQuantity = secondOnEntry;
    SaveRestoreState(secondOnEntry ? 1 : 0, e.runPartList);
}

}  // namespace tsl
