// Outline helpers of the group packing (see GroupOutlines.h).
#include "nesting/tessala/pack/GroupOutlines.h"

#include <cmath>

#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// Returns the start vertex of the longest edge, the edge itself running to its next, or null for a
// null or empty ring.
PolyVertex* LongestEdgeOf(const NestPolygon* polygon) {
    if (!polygon || !polygon->head) return nullptr;
    PolyVertex* best = nullptr;
    double bestLen = 0, bestX = 0, bestY = 0;
    PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        const PolyVertex* w = v->next;
        const double len = std::hypot(w->x - v->x, w->y - v->y);
        const double mx = (v->x + w->x) / 2, my = (v->y + w->y) / 2;
        // Lengths within 0.0001 count as equal; the tie goes to the edge with the lower midpoint,
        // then the one further left, so the choice doesn't hang on which vertex is head.
        bool take = !best || len > bestLen + 0.0001;
        if (!take && best && std::fabs(len - bestLen) <= 0.0001)
            take = my < bestY - 0.0001 || (std::fabs(my - bestY) <= 0.0001 && mx < bestX - 0.0001);
        if (take) {
            best = v;
            bestLen = len;
            bestX = mx;
            bestY = my;
        }
    }
    return best;
}

int FillShallowNotches(NestPolygon* polygon) {
    if (!polygon || !polygon->head) return 0;
    ComputePolygonArea(polygon);
    // A clockwise ring turns the other way: its notches have positive turns.
    const double sense = IsPolygonClockwise(polygon) ? -1 : 1;
    // Each pass drops one vertex, so a ring of ten or fewer skips the loop.
    while (polygon->count >= 11) {
        PolyVertex* pick = nullptr;
        double least = 0;
        PolyVertex* v = polygon->head;
        for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
            const PolyVertex* p = v->prev;
            const PolyVertex* n = v->next;
            const double cross = sense * ((v->x - p->x) * (n->y - v->y) - (v->y - p->y) * (n->x - v->x));
            // Notch turns are negative here, so the greatest value is the shallowest notch;
            // straight vertices give 0 and are passed over.
            if (cross < 0 && (!pick || cross > least)) {
                pick = v;
                least = cross;
            }
        }
        // The cross product is twice the triangle gained: with area 1000, a notch of -40 is filled
        // and adds 20, one of -50 stops the loop.
        if (!pick || std::fabs(least) >= 0.05 * polygon->area) break;
        pick->prev->next = pick->next;
        pick->next->prev = pick->prev;
        // The head must not stay on the unlinked vertex.
        if (polygon->head == pick) polygon->head = pick->next;
        --polygon->count;
        pick->next = pick->prev = pick;
        FreeVertices(pick, 1);
        ComputePolygonArea(polygon);
    }
    return RemoveRedundantVertices(polygon);
}

}  // namespace tsl
