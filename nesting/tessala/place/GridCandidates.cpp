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

// Builds groups of two or four copies of a part that can share a cut along a straight edge. Both
// builders walk the outline's edges whose ends lie on the convex hull, turn the part so that the
// edge is on top and set further copies against it. The contact is found with the outlines and
// then corrected with the cut outlines through CompactGridPair. A group is kept only if the middle
// of the shared edge, moved by that correction, lies on the first copy's cut outline. The callers
// get linked lists of new candidates, and each one raises the module's shape count.
double Perimeter(const NestPolygon* p) {
    double s = 0;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) s += std::hypot(v->next->x - v->x, v->next->y - v->y);
    return s;
}

// Corners are compared by position with the hull's corners, so an outline corner in the middle of
// a straight hull side may not be found.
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
    // The offset is how far the first corner itself travels. With that corner at (2, 0), c at the
    // origin and a quarter turn, it goes to (0, 2), so the offset is (-2, 2).
    p.x = c * rx - s * ry + cx - first->x;
    p.y = s * rx + c * ry + cy - first->y;
    return p;
}

}  // namespace

// Finds the correction that makes two overlapping copies just touch; the caller subtracts it from
// the second one's placement. It stays zero if they are apart or no slide is found, and dx is zero
// in every case.
void CompactGridPair(NestPolygon* first, NestPolygon* second, double* dx, double* dy) {
    *dx = *dy = 0;
    if (!first || !second) return;
    int touching = 0;
    if (!TouchOrOverlap(first, second, &touching)) return;
    // Lift the second copy clear and let it come back down onto the first.
    NestBox a, b;
    GetPolygonBox(first, &a);
    GetPolygonBox(second, &b);
    // Twice the sum of both heights lifts the second copy clear of the first. With heights of 10
    // the lift is 40; a slide of 39.5 gives dy = -0.5, so the copy must stand 0.5 higher.
    const double lift = 2 * (a.height + b.height);
    MovePolygon(second, 0, lift);
    double d = 0;
    if (ListSlideDistanceY(first, nullptr, nullptr, second, &d, lift, 0)) *dy = -(lift - d);
    // The second polygon goes back to where it was; only the offset reports the result.
    MovePolygon(second, 0, -lift);
}

namespace {

// The polygon of one member: the outline (or its mirror image) placed.
NestPolygon* MemberAt(const PartType* pt, const NestPlacement& p) {
    const NestPolygon* src = p.mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline;
    NestPolygon* c = CopyPolygon(src);
    // The mirrored outline is placed about the plain outline's first corner as well, because
    // TurnAbout measures its offsets from that corner.
    PlacePolygonAbout(c, pt->outline->head, &p);
    return c;
}

// The same member by its cut outline, or by the plain outline when there is none. A mirrored copy
// is made here by reflecting about the part's pivot. The caller frees the polygon.
NestPolygon* DerivedAt(const PartType* pt, const NestPlacement& p) {
    const NestPolygon* d = pt->cutOutline ? pt->cutOutline : pt->outline;
    NestPolygon* c;
    if (p.mirrored) {
        PolyVertex ref;
        ref.x = pt->pivotX;
        ref.y = pt->pivotY;
        c = MirrorPolygon(d, &ref);
    } else {
        c = CopyPolygon(d);
    }
    PlacePolygonAbout(c, pt->outline->head, &p);
    return c;
}

void Shift(NestPlacement* p, double dx, double dy) {
    p->x += dx;
    p->y += dy;
}

NestBox BoxAt(const PartType* pt, const NestPlacement& p) {
    NestPolygon* c = MemberAt(pt, p);
    NestBox b;
    GetPolygonBox(c, &b);
    FreePolygonList(c);
    return b;
}

// How far `moving` (the member at p) slides toward -x or -y onto `fixed`.
double SlideOnto(const PartType* pt, NestPolygon* fixed, const NestPlacement& p, bool alongX, double limit) {
    NestPolygon* m = MemberAt(pt, p);
    double d = 0;
    const int ok = alongX ? ListSlideDistanceX(fixed, nullptr, nullptr, m, &d, limit, 0)
                          : ListSlideDistanceY(fixed, nullptr, nullptr, m, &d, limit, 0);
    FreePolygonList(m);
    // Without a contact the slide is 0 and the member keeps the place it was given.
    return ok ? d : 0;
}

bool MidOnDerived(const NestPolygon* derived, double x, double y) {
    PolyVertex mid;
    mid.x = x;
    mid.y = y;
    const PolyVertex* e = derived->head;
    for (int32_t k = 0; k < derived->count; ++k, e = e->next)
        if (PointOnSegment(mid, *e, *e->next)) return true;
    return false;
}

PlaceCandidate* NewGroupCandidate(int32_t kind, double length, const std::vector<NestPlacement>& members) {
    PlaceCandidate* c = NewPlaceCandidate();
    c->kind = kind;
    c->commonCutLength = length;
    NestPlacement** t = &c->placements;
    for (const NestPlacement& m : members) {
        NestPlacement* p = NewPlacement();
        *p = m;
        // The assignment also copies the member's link, so it is cleared before the node joins the
        // list.
        p->next = nullptr;
        *t = p;
        t = &p->next;
    }
    ++PlaceModule().candidateShapeCount;
    return c;
}

}  // namespace

// Tries each edge as the seam between a plain copy D and a mirrored copy H above it, and adds L
// and M for a block of four where D also has a straight right side. Null means no outline, no
// mirror image or no group found.
PlaceCandidate* BuildGridMirrorGroups(const PartType* pt, const int8_t* qualifies) {
    const NestPolygon* outline = pt->outline;
    if (!outline || outline->count < 3 || !pt->mirroredOutline) return nullptr;
    NestPolygon* hull = ConvexHullPolygon(outline);
    if (!hull) return nullptr;
    const double perimeter = Perimeter(outline);
    const PolyVertex* first = outline->head;
    PlaceCandidate* pairs = nullptr;
    PlaceCandidate* quads = nullptr;
    PlaceCandidate** pairTail = &pairs;
    PlaceCandidate** quadTail = &quads;
    bool havePrevious = false;
    double previous = 0;
    const PolyVertex* v = outline->head;
    for (int32_t i = 0; i < outline->count; ++i, v = v->next) {
        const PolyVertex* w = v->next;
        if (!OnHull(hull, v) || !OnHull(hull, w)) continue;
        // The marks are numbered from 1, the edges here from 0. A null table lets every edge
        // through.
        if (qualifies && !qualifies[i + 1]) continue;
        const double a = SegmentAngle(v, w);
        // An edge in the same direction as the last accepted one would repeat the same turn, as
        // happens when a straight side is split by extra corners.
        if (havePrevious && std::fabs(a - previous) < 0.001) continue;
        havePrevious = true;
        previous = a;
        const NestPlacement pd = TurnAbout(first, v->x, v->y, a);
        NestPolygon* D = MemberAt(pt, pd);
        NestBox O;
        GetPolygonBox(D, &O);
        const double len = std::hypot(w->x - v->x, w->y - v->y);
        int32_t top = 0, right = 0;
        bool cleanSide = true;
        double side = 0;
        const PolyVertex* u = D->head;
        for (int32_t k = 0; k < D->count; ++k, u = u->next) {
            if (std::fabs(u->y - O.maxY) <= 0.001) ++top;
            if (std::fabs(u->x - O.maxX) <= 0.001) {
                ++right;
                const bool atTop = std::fabs(u->y - O.maxY) <= 0.001;
                const bool nextTop = std::fabs(u->next->y - O.maxY) <= 0.001;
                if (!atTop && !nextTop) cleanSide = false;
                if (std::fabs(u->next->x - O.maxX) <= 0.001) side = std::fabs(u->next->y - u->y);
            }
        }
        // A clean side is one vertical edge that ends at the top edge: exactly two corners at the
        // far right, each of them at the top or followed by one that is.
        cleanSide = cleanSide && right == 2;
        // The edge must be at least 2.5 percent of the perimeter, 10 for a perimeter of 400, and
        // be the only thing at the top: exactly two corners may lie there.
        if (0.025 * perimeter - 0.0001 > len || top != 2) {
            FreePolygonList(D);
            continue;
        }
        // H and L are mirrored and half a turn apart, as are the plain copies D and M. Their
        // offsets are provisional, since each is moved against D's box afterwards.
        NestPlacement ph = TurnAbout(first, v->x, v->y, M_PI - a);
        ph.mirrored = 1;
        NestPlacement pl = TurnAbout(first, v->x, v->y, -a);
        pl.mirrored = 1;
        NestPlacement pm = TurnAbout(first, v->x, v->y, a + M_PI);
        // H on top of D, slid down onto it.
        NestBox hb = BoxAt(pt, ph);
        // H starts with its left side in line with D's and its box resting on D's, then sinks by
        // the slide into whatever room the shapes leave.
        Shift(&ph, O.minX - hb.minX, O.maxY - hb.minY);
        hb = BoxAt(pt, ph);
        const double slideH = SlideOnto(pt, D, ph, false, hb.height);
        Shift(&ph, 0, -slideH);
        NestPolygon* dd = DerivedAt(pt, pd);
        NestPolygon* dh = DerivedAt(pt, ph);
        double sx = 0, sy = 0;
        CompactGridPair(dd, dh, &sx, &sy);
        // The correction is zero or negative in y, so subtracting it raises H until the cut
        // outlines only touch.
        Shift(&ph, -sx, -sy);
        FreePolygonList(dh);
        const bool pairOk = MidOnDerived(dd, v->x - len / 2, v->y + std::fabs(sy));
        if (pairOk) {
            *pairTail = NewGroupCandidate(2, len, {pd, ph});
            pairTail = &(*pairTail)->next;
        }
        // Four copies need the pair to hold and a side of real length. Their common cut counts
        // both edges twice: a top edge of 100 and a side of 50 give 300.
        if (pairOk && cleanSide && side > 0.0001) {
            // L beside D and M in the diagonal corner, each slid onto D.
            NestBox lb = BoxAt(pt, pl);
            Shift(&pl, O.maxX - lb.minX, O.minY - lb.minY);
            lb = BoxAt(pt, pl);
            const double slideL = SlideOnto(pt, D, pl, true, lb.width);
            Shift(&pl, -slideL, 0);
            NestBox mb = BoxAt(pt, pm);
            Shift(&pm, O.maxX - mb.minX, O.maxY - mb.minY);
            // M takes over both slides, so it stays in line with L beside D and with H above it.
            Shift(&pm, -slideL, -slideH);
            NestPolygon* dl = DerivedAt(pt, pl);
            double lx = 0, ly = 0;
            CompactGridPair(dd, dl, &lx, &ly);
            Shift(&pl, -lx, -ly);
            Shift(&pm, -lx, -ly);
            FreePolygonList(dl);
            if (MidOnDerived(dd, O.maxX + std::fabs(lx), O.maxY - side / 2)) {
                *quadTail = NewGroupCandidate(4, 2 * (len + side), {pd, ph, pl, pm});
                quadTail = &(*quadTail)->next;
            }
        }
        FreePolygonList(dd);
        FreePolygonList(D);
    }
    FreePolygonList(hull);
    *pairTail = quads;
    // The groups of four follow the pairs. Without pairs the tail still points at the head, so
    // they are returned alone.
    return pairs;
}

// Pairs of the plain part with its own half-turned copy, so no mirror image is needed. Edges are
// filtered as in the mirror groups.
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
        // The half turn about v makes the edge run along +x. Moving the copy back by the edge's
        // length lays it on D's top edge, with the ends exchanged.
        pe.x -= len;
        NestPolygon* dd = CopyPolygon(derived);
        NestPolygon* de = CopyPolygon(derived);
        PlacePolygonAbout(dd, first, &pd);
        PlacePolygonAbout(de, first, &pe);
        double sx = 0, sy = 0;
        CompactGridPair(dd, de, &sx, &sy);
        // Subtracting the offset lifts the copy until the cut outlines no longer overlap.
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
        // The cut outline does not carry the seam at this edge, so the two copies could not share
        // the cut.
        if (!onEdge) continue;
        PlaceCandidate* c = NewPlaceCandidate();
        c->kind = 1;
        c->commonCutLength = len;
        NestPlacement* p1 = NewPlacement();
        *p1 = pd;
        // The link is set after the placement has been copied in, because the copy overwrites it.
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
