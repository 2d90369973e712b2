// Strip compaction and the slide into the free area (see StripCompaction.h).
#include "nesting/tessala/pack/StripCompaction.h"

#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/SweepUnion.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/detail/AreaGeometry.h"

namespace tsl {
namespace {

using area_detail::WithinRing;

// The farthest slide of p toward -x (axis 1) or -y (axis 2) from where it
// is that keeps it touching f only; p is put back.
bool SlidePass(NestSweep* sweep, NestPolygon* f, NestPolygon* p, int axis, double* shift) {
    *shift = 0;
    if (axis == 1) ResortSweepX(sweep);
    else ResortSweepY(sweep);
    ResetSweep(sweep);
    ValueNode* list = TakeSweepCandidates();
    NestPolygon* base = CopyPolygon(p);
    bool found = false;
    for (ValueNode* c = list; c; c = c->next) {
        if (c->value < 0) continue;
        if (axis == 1) MovePolygonX(p, -c->value);
        else MovePolygonY(p, -c->value);
        RefreshSweep(sweep);
        const int r = TestPolygonRelation(0, sweep, f, p);
        CopyPolygonCoords(p, base);
        if (r != 2) break;
        *shift = -c->value;
        found = true;
    }
    RefreshSweep(sweep);
    FreePolygonList(base);
    FreeAngleList(list);
    return found;
}

void Move(NestPolygon* p, double dx, double dy) {
    if (dx != 0 || dy != 0) MovePolygon(p, dx, dy);
}

}  // namespace

int SlideIntoFreeArea(NestSweep* sweep, NestPolygon* f, NestPolygon* p, double* sx, double* sy,
                      NestPolygon** left, int order, int areaFlag) {
    *sx = *sy = 0;
    *left = nullptr;
    if (!sweep || !f || !p) return 0;
    NestPolygon* keptP = CopyPolygon(p);
    double ys = 0, xs = 0;
    bool yFound = false, xFound = false;
    if (order == 0 || order == 2) yFound = SlidePass(sweep, f, p, 2, &ys);
    if (order == 0 || order == 1) xFound = SlidePass(sweep, f, p, 1, &xs);
    const bool xFirst = order == 1 || (order == 0 && std::fabs(ys) < std::fabs(xs));
    if (xFirst) {
        double x = xs, y = 0, g = 0;
        if (xFound) Move(p, 0.85 * xs, 0);
        RefreshSweep(sweep);
        if (SlidePass(sweep, f, p, 2, &y)) {
            Move(p, 0, y);
            RefreshSweep(sweep);
            SlidePass(sweep, f, p, 1, &g);
            x = 0.85 * xs + g;
        }
        *sx = x;
        *sy = y;
    } else {
        double y = ys, x = 0, g = 0;
        if (yFound) Move(p, 0, 0.85 * ys);
        RefreshSweep(sweep);
        if (SlidePass(sweep, f, p, 1, &x)) {
            Move(p, x, 0);
            RefreshSweep(sweep);
            SlidePass(sweep, f, p, 2, &g);
            y = 0.85 * ys + g;
        }
        *sx = x;
        *sy = y;
    }
    CopyPolygonCoords(p, keptP);
    Move(p, *sx, *sy);
    RefreshSweep(sweep);
    // The pressed polygon must lie in the free polygon, touching it.
    int ok = WithinRing(f, p, sweep) && TestPolygonRelation(1, sweep, f, p) == 2;
    if (ok) {
        const bool split = areaFlag || AreaNesting().areaMode || Engine().singlePartType;
        NestPolygon* pieces = SweepResultPolygon(split ? 3 : 2);
        NestPolygon* out = nullptr;
        if (split) {
            for (NestPolygon* q = pieces; q;) {
                NestPolygon* n = q->next;
                q->next = nullptr;
                NestPolygon* s = SimplifyPolygonTuned(q);
                ComputePolygonListAreas(s);
                out = InsertPolygonsByArea(out, s);
                q = n;
            }
        } else if (pieces) {
            NestPolygon* rest = pieces->next;
            pieces->next = nullptr;
            out = SimplifyPolygonTuned(pieces);
            ComputePolygonListAreas(out);
            NestPolygon* tail = nullptr;
            ComputePolygonListAreas(rest);
            tail = InsertPolygonsByArea(tail, rest);
            AppendPolygon(&out, tail);
        }
        // Only clockwise pieces are free area.
        NestPolygon* kept = nullptr;
        for (NestPolygon* q = out; q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            if (q->count >= 3 && IsPolygonClockwise(q)) AppendPolygon(&kept, q);
            else FreePolygonList(q);
            q = n;
        }
        *left = kept;
    } else {
        FreeSweepResult();
        CopyPolygonCoords(p, keptP);
        RefreshSweep(sweep);
        *sx = *sy = 0;
    }
    FreePolygonList(keptP);
    return ok;
}

}  // namespace tsl
