// Ring edits (see RingEdits.h).
#include "nesting/tessala/geometry/RingEdits.h"

#include <cmath>

#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// Edits rings in place by rewriting next and prev links. Linking a vertex in leaves the polygon's
// count alone, so the caller must raise it. Splitting moves a run of vertices into a second ring,
// compares orientations, then either tidies both pieces or returns a copy taken beforehand.
void LinkVertexBetween(PolyVertex* n, PolyVertex* a, PolyVertex* b) {
    n->next = b;
    a->next = n;
    b->prev = n;
    n->prev = a;
}

void InsertVertexAfter(PolyVertex* a, PolyVertex* n) { LinkVertexBetween(n, a, a->next); }

void InsertVertexBetween(PolyVertex* a, PolyVertex* b, PolyVertex* n) {
    PolyVertex* c = a->next;
    if (c != b) {
        // Measured on the longer axis, so position stays well defined on steep or flat edges. With
        // a at x 0, b at 10 and earlier insertions at 3 and 7, n at 5 stops the walk at 7 and goes
        // in after 3. Ties go after the existing vertex.
        const bool alongX = std::fabs(a->x - b->x) >= std::fabs(a->y - b->y);
        auto before = [&](const PolyVertex* v) {
            if (alongX) return a->x <= b->x ? v->x <= n->x : v->x >= n->x;
            return a->y <= b->y ? v->y <= n->y : v->y >= n->y;
        };
        while (c != b && before(c)) c = c->next;
        a = c->prev;
    }
    InsertVertexAfter(a, n);
}

int IsSliverPolygon(const NestPolygon* polygon) {
    if (!polygon || polygon->count < 3) return 1;
    if (polygon->count > 4) return 0;
    // With narrowLimit 0.5, a 0.3 by 10 upright rectangle has two short edges and counts as a
    // sliver.
    const double w = Geo().limits.narrowLimit - 0.0001;
    int shortEdges = 0;
    const PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        const double dx = std::fabs(v->next->x - v->x), dy = std::fabs(v->next->y - v->y);
        if ((dx < 0.0001 && dy < w) || (dx < w && dy < 0.0001)) ++shortEdges;
    }
    if (polygon->count == 3) return shortEdges >= 1 ? 1 : 0;
    return shortEdges >= 2 ? 1 : 0;
}

void SplitPolygonAtChord(NestPolygon** polygon, PolyVertex* q, PolyVertex* r) {
    NestPolygon* x = *polygon;
    if (r->next == q || q->next == r || q == r) return;
    // Taken before any relinking, as the undo path returns this copy.
    NestPolygon* keep = CopyPolygon(x);
    // N: r, the vertices after r up to the one before q (moved out), q.
    NestPolygon* n = NewPolygon();
    AppendVertex(n, DupVertex(r));
    int32_t moved = 0;
    PolyVertex* v = r->next;
    while (v != q) {
        PolyVertex* next = v->next;
        if (x->head == v) x->head = q;
        AppendVertex(n, v);
        ++moved;
        v = next;
    }
    AppendVertex(n, DupVertex(q));
    // Both chord ends are duplicated: 8 vertices with 3 moved give two rings of 5.
    n->count = moved + 2;
    // X keeps q ... r, closed over the gap.
    r->next = q;
    q->prev = r;
    x->head = q;
    x->count -= moved;
    const bool nCW = IsPolygonClockwise(n) != 0;
    const bool xCW = IsPolygonClockwise(x) != 0;
    const bool keepCW = IsPolygonClockwise(keep) != 0;
    // A clockwise original needs both pieces clockwise; otherwise one is enough.
    if ((nCW || xCW) && (!keepCW || (nCW && xCW))) {
        FreePolygonList(keep);
        auto tidy = [](NestPolygon* p) -> NestPolygon* {
            // Only clockwise pieces may be dropped, so *polygon can become null.
            if (IsPolygonClockwise(p)) {
                if (IsSmallPolygon(p)) {
                    FreePolygonList(p);
                    return nullptr;
                }
                RemoveRedundantVertices(p);
                if (IsSliverPolygon(p)) {
                    FreePolygonList(p);
                    return nullptr;
                }
                return p;
            }
            RemoveRedundantVertices(p);
            return p;
        };
        NestPolygon* tx = tidy(x);
        NestPolygon* tn = tidy(n);
        NestPolygon* result;
        if (tx && tn) {
            if (nCW) {
                tx->next = tn;
                tn->next = nullptr;
                result = tx;
            } else {
                tn->next = tx;
                tx->next = nullptr;
                result = tn;
            }
        } else {
            result = tx ? tx : tn;
            if (result) result->next = nullptr;
        }
        *polygon = result;
        return;
    }
    // The split would not close a gap: undo it.
    FreePolygonList(n);
    // q and r die with x here, so callers must not use them afterwards.
    FreePolygonList(x);
    keep->next = nullptr;
    *polygon = keep;
}

}  // namespace tsl
