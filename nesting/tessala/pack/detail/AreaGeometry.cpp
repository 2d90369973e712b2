// Helpers of the area nesting (see AreaGeometry.h).
#include "nesting/tessala/pack/detail/AreaGeometry.h"

#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"

namespace tsl::area_detail {

// Corners alone do not decide it: an edge of p can cross a notch of a concave f with both ends
// inside, so the boundaries are compared too. Null or empty polygons give 0.
int WithinRing(NestPolygon* f, NestPolygon* p, NestSweep* sweep) {
    if (!f || !p || !f->head || !p->head) return 0;
    if (!ContainsAllVertices(f, p)) return 0;
    NestSweep* own = nullptr;
    if (!sweep) {
        own = NewSweep();
        LoadSweep(1, own, f, p);
        sweep = own;
    } else {
        RefreshSweep(sweep);
    }
    const int r = TestPolygonRelation(0, sweep, f, p);
    if (own) FreeSweep(own);
    return r != 1;
}

NestPolygon* ClockwiseCopy(const NestPolygon* p) {
    NestPolygon* c = CopyPolygon(p);
    if (!IsPolygonClockwise(c)) ReversePolygon(c);
    // The area is computed last so that it follows the final vertex order; the caller must free
    // the copy.
    ComputePolygonArea(c);
    return c;
}

NestPolygon* CounterClockwiseCopy(const NestPolygon* p) {
    NestPolygon* c = CopyPolygon(p);
    if (IsPolygonClockwise(c)) ReversePolygon(c);
    ComputePolygonArea(c);
    return c;
}

// Only the placements' coordinates change; an item's stored outline and extent stay where they
// were.
void MoveItems(PlacedItem* items, double dx, double dy) {
    for (PlacedItem* it = items; it; it = it->next)
        for (NestPlacement* p = it->placements; p; p = p->next) {
            p->x += dx;
            p->y += dy;
        }
}

}  // namespace tsl::area_detail
