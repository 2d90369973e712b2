// Outline thinning for array gaps (see ArrayGaps.h).
#include "nesting/tessala/place/ArrayGaps.h"

#include <cmath>

#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {
namespace {

// The turn at v: negative at a reflex corner of a counter-clockwise ring.
double Turn(const PolyVertex* v) {
    const PolyVertex* p = v->prev;
    const PolyVertex* q = v->next;
    return (q->y - v->y) * (v->x - p->x) - (v->y - p->y) * (q->x - v->x);
}

// Proper crossing of a-b and c-d (touching does not count).
bool Cross(const PolyVertex* a, const PolyVertex* b, const PolyVertex* c, const PolyVertex* d) {
    const int s1 = TurnDirectionXY(a->x, a->y, b->x, b->y, c->x, c->y);
    const int s2 = TurnDirectionXY(a->x, a->y, b->x, b->y, d->x, d->y);
    const int s3 = TurnDirectionXY(c->x, c->y, d->x, d->y, a->x, a->y);
    const int s4 = TurnDirectionXY(c->x, c->y, d->x, d->y, b->x, b->y);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// The chord p-q of v's neighbours against the edges from q's successor to
// p's predecessor.
bool ChordClear(const NestPolygon* polygon, const PolyVertex* v) {
    if (polygon->count <= 4) return true;
    const PolyVertex* p = v->prev;
    const PolyVertex* q = v->next;
    for (const PolyVertex* e = q->next; e != p->prev; e = e->next)
        if (Cross(p, q, e, e->next)) return false;
    return true;
}

void Unlink(NestPolygon* polygon, PolyVertex* v) {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    if (polygon->head == v) polygon->head = v->next;
    --polygon->count;
    v->next = v->prev = v;
    FreeVertices(v, 1);
}

// The reflex vertex with the largest (least negative) turn, optionally with
// a clear chord; none when no vertex qualifies.
PolyVertex* LeastReflex(const NestPolygon* polygon, bool chord, double* turn) {
    PolyVertex* pick = nullptr;
    double best = 0;
    PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        const double t = Turn(v);
        if (t < 0 && (!pick || t > best) && (!chord || ChordClear(polygon, v))) {
            pick = v;
            best = t;
        }
    }
    *turn = best;
    return pick;
}

NestContour* CopyContourList(const NestContour* list) {
    NestContour* head = nullptr;
    NestContour** tail = &head;
    for (; list; list = list->next) {
        *tail = CopyContour(list);
        (*tail)->next = nullptr;
        tail = &(*tail)->next;
    }
    return head;
}

}  // namespace

NestContour* UnionContourLists(const NestContour* a, const NestContour* b, int fallback) {
    NestContour* ca = CopyContourList(a);
    NestContour* cb = CopyContourList(b);
    NestContour* spareA = fallback ? CopyContourList(a) : nullptr;
    NestContour* spareB = fallback ? CopyContourList(b) : nullptr;
    int status = 0;
    NestContour* r = MergeContours(&ca, &cb, 1, &status);
    FreeContourList(ca);
    FreeContourList(cb);
    if (!r && fallback && spareA && spareB) {
        // The envelope takes both copies over.
        r = AddShadowToEnvelope(spareA, spareB);
        spareA = spareB = nullptr;
    }
    FreeContourList(spareA);
    FreeContourList(spareB);
    return r;
}

void ReducePolygonToCount(NestPolygon* polygon, int32_t n) {
    if (!polygon || !polygon->head) return;
    while (polygon->count > n && polygon->count > 3) {
        double t = 0;
        PolyVertex* v = LeastReflex(polygon, true, &t);
        // Nothing qualifies: the outline stays as it is.
        if (!v) break;
        Unlink(polygon, v);
    }
    ComputePolygonArea(polygon);
}

void DropFlatVertices(NestPolygon* polygon) {
    if (!polygon || !polygon->head) return;
    const double limit = 0.05 * Geo().limits.smallestPartArea;
    while (polygon->count >= 101) {
        double t = 0;
        PolyVertex* v = LeastReflex(polygon, false, &t);
        if (!v || std::fabs(t) >= limit) break;
        Unlink(polygon, v);
    }
    ComputePolygonArea(polygon);
}

}  // namespace tsl
