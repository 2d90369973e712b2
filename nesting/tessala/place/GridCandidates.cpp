// Grid-mode common-cut candidates (see GridCandidates.h).
#include "nesting/tessala/place/GridCandidates.h"

#include <cmath>
#include <vector>

#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/place/PlaceState.h"

namespace tsl {
namespace {

double Perimeter(const NestPolygon* p) {
    double s = 0;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) s += std::hypot(v->next->x - v->x, v->next->y - v->y);
    return s;
}

bool OnHull(const NestPolygon* hull, const PolyVertex* v) {
    const PolyVertex* h = hull->head;
    for (int32_t i = 0; i < hull->count; ++i, h = h->next)
        if (SamePoint(*v, h->x, h->y)) return true;
    return false;
}

// The placement about the outline's first corner that turns the outline by
// `angle` about the point c.
NestPlacement TurnAbout(const PolyVertex* first, double cx, double cy, double angle) {
    NestPlacement p;
    p.angle = angle;
    const double c = std::cos(angle), s = std::sin(angle);
    const double rx = first->x - cx, ry = first->y - cy;
    p.x = c * rx - s * ry + cx - first->x;
    p.y = s * rx + c * ry + cy - first->y;
    return p;
}

}  // namespace

void CompactGridPair(NestPolygon* first, NestPolygon* second, double* dx, double* dy) {
    *dx = *dy = 0;
    if (!first || !second) return;
    int touching = 0;
    if (!TouchOrOverlap(first, second, &touching)) return;
    // Lift the second copy clear and let it come back down onto the first.
    NestBox a, b;
    GetPolygonBox(first, &a);
    GetPolygonBox(second, &b);
    const double lift = 2 * (a.height + b.height);
    MovePolygon(second, 0, lift);
    double d = 0;
    if (ListSlideDistanceY(first, nullptr, nullptr, second, &d, lift, 0)) *dy = -(lift - d);
    MovePolygon(second, 0, -lift);
}

PlaceCandidate* BuildGridBackToBack(const PartType* pt, const int8_t* qualifies) {
    PlaceModuleState& m = PlaceModule();
    const NestPolygon* outline = pt->outline;
    if (!outline || outline->count < 3) return nullptr;
    NestPolygon* hull = ConvexHullPolygon(outline);
    if (!hull) return nullptr;
    const double perimeter = Perimeter(outline);
    const PolyVertex* first = outline->head;
    const NestPolygon* derived = pt->cutOutline ? pt->cutOutline : outline;
    PlaceCandidate* list = nullptr;
    PlaceCandidate** tail = &list;
    bool havePrevious = false;
    double previous = 0;
    const PolyVertex* v = outline->head;
    for (int32_t i = 0; i < outline->count; ++i, v = v->next) {
        const PolyVertex* w = v->next;
        if (!OnHull(hull, v) || !OnHull(hull, w)) continue;
        if (qualifies && !qualifies[i + 1]) continue;
        const double a = SegmentAngle(v, w);
        if (havePrevious && std::fabs(a - previous) < 0.001) continue;
        havePrevious = true;
        previous = a;
        // D: the edge made the top side, running along -x.
        const NestPlacement pd = TurnAbout(first, v->x, v->y, a);
        NestPolygon* D = CopyPolygon(outline);
        PlacePolygonAbout(D, first, &pd);
        NestBox O;
        GetPolygonBox(D, &O);
        const double len = std::hypot(w->x - v->x, w->y - v->y);
        int32_t top = 0;
        const PolyVertex* u = D->head;
        for (int32_t k = 0; k < D->count; ++k, u = u->next)
            if (std::fabs(u->y - O.maxY) <= 0.001) ++top;
        if (0.025 * perimeter - 0.0001 > len || top != 2) {
            FreePolygonList(D);
            continue;
        }
        // E: a half-turned copy standing on D's top edge.
        NestPlacement pe = TurnAbout(first, v->x, v->y, a + M_PI);
        pe.x -= len;
        NestPolygon* dd = CopyPolygon(derived);
        NestPolygon* de = CopyPolygon(derived);
        PlacePolygonAbout(dd, first, &pd);
        PlacePolygonAbout(de, first, &pe);
        double sx = 0, sy = 0;
        CompactGridPair(dd, de, &sx, &sy);
        pe.x -= sx;
        pe.y -= sy;
        // The shared cut: the middle of D's top edge, raised by the lift,
        // must lie on the first copy's derived outline.
        PolyVertex mid;
        mid.x = v->x - len / 2;
        mid.y = v->y + std::fabs(sy);
        bool onEdge = false;
        const PolyVertex* e = dd->head;
        for (int32_t k = 0; k < dd->count && !onEdge; ++k, e = e->next) onEdge = PointOnSegment(mid, *e, *e->next);
        FreePolygonList(D);
        FreePolygonList(dd);
        FreePolygonList(de);
        if (!onEdge) continue;
        PlaceCandidate* c = NewPlaceCandidate();
        c->kind = 1;
        c->commonCutLength = len;
        NestPlacement* p1 = NewPlacement();
        *p1 = pd;
        p1->next = NewPlacement();
        *p1->next = pe;
        p1->next->next = nullptr;
        c->placements = p1;
        *tail = c;
        tail = &c->next;
        ++m.candidateShapeCount;
    }
    FreePolygonList(hull);
    return list;
}

}  // namespace tsl
