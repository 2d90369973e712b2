// Ring, box, area and copy primitives (see Primitives.h).
#include "nesting/tessala/geometry/Primitives.h"

#include <cmath>

#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/Check.h"
#include "nesting/tessala/geometry/detail/MinMax.h"

namespace tsl {

using geo_detail::InternalCheck;

// ---- Ring and list maintenance ----------------------------------------------

void AppendVertex(NestPolygon* polygon, PolyVertex* v) {
    // The ring is circular, so head->prev is the last corner and an append needs no walk. A lone
    // vertex links to itself, which spares later appends a special case.
    PolyVertex* head = polygon->head;
    if (!head) {
        polygon->head = v;
        v->prev = v->next = v;
        return;
    }
    PolyVertex* last = head->prev;
    v->prev = last;
    v->next = head;
    last->next = v;
    head->prev = v;
}

void PrependVertex(NestPolygon* polygon, PolyVertex* v) {
    AppendVertex(polygon, v);
    // The slot before head is both the end and the start of the ring, so moving head back by one
    // turns the append into a prepend.
    polygon->head = v;
}

void SpliceVerticesAtEnd(NestPolygon* polygon, PolyVertex* first, PolyVertex* last) {
    // The ring must already have a corner. Only the four outer links change; those inside the
    // chain are kept.
    PolyVertex* head = polygon->head;
    PolyVertex* tail = head->prev;
    tail->next = first;
    first->prev = tail;
    last->next = head;
    head->prev = last;
}

void ReversePolygon(NestPolygon* polygon) {
    if (!polygon || polygon->count <= 1 || !polygon->head) return;
    PolyVertex* v = polygon->head;
    int32_t n = polygon->count;
    // Rebuilds the ring from empty by prepending: A, B, C grows as A, then B A, then C B A.
    polygon->head = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        // next is saved first because PrependVertex overwrites v's links.
        PolyVertex* next = v->next;
        PrependVertex(polygon, v);
        v = next;
    }
}

void PushPolygon(NestPolygon** list, NestPolygon* polygon) {
    if (*list) polygon->next = *list;
    *list = polygon;
}

void AppendPolygon(NestPolygon** list, NestPolygon* polygon) {
    if (!*list) {
        *list = polygon;
        return;
    }
    NestPolygon* p = *list;
    while (p->next) p = p->next;
    p->next = polygon;
}

// Returns the head, which the caller must store because it changes when the new polygon is the
// largest. The area fields must be current.
NestPolygon* InsertPolygonByArea(NestPolygon* list, NestPolygon* polygon) {
    if (!list) return polygon;
    // Walks past every polygon of greater or equal area: equal areas keep
    // their arrival order.
    if (list->area < polygon->area) {
        polygon->next = list;
        return polygon;
    }
    NestPolygon* p = list;
    while (p->next && p->next->area >= polygon->area) p = p->next;
    polygon->next = p->next;
    p->next = polygon;
    return list;
}

NestPolygon* InsertPolygonsByArea(NestPolygon* list, NestPolygon* more) {
    while (more) {
        NestPolygon* next = more->next;
        // Cut off from the rest before inserting: InsertPolygonByArea leaves next untouched when
        // the list is empty, and the whole remainder would then hang on the first polygon.
        more->next = nullptr;
        list = InsertPolygonByArea(list, more);
        more = next;
    }
    return list;
}

PolyVertex* DupVertex(const PolyVertex* v) {
    PolyVertex* d = NewVertex();
    d->x = v->x;
    d->y = v->y;
    return d;
}

void CopyVertexCoords(PolyVertex* to, const PolyVertex* from) {
    to->x = from->x;
    to->y = from->y;
}

// ---- Moves, turns, placement ------------------------------------------------------

void MovePolygon(NestPolygon* polygon, double dx, double dy) {
    if (!polygon) return;
    PolyVertex* v = polygon->head;
    // The loop follows count, not the links: a count above the ring's length would wrap round and
    // shift the first corners twice. A move leaves area valid.
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        v->x += dx;
        v->y += dy;
    }
}

NestPolygon* MovePolygonX(NestPolygon* polygon, double d) {
    if (polygon) MovePolygon(polygon, d, 0);
    return polygon;
}

NestPolygon* MovePolygonY(NestPolygon* polygon, double d) {
    if (polygon) MovePolygon(polygon, 0, d);
    return polygon;
}

void RotatePolygonOrigin(NestPolygon* polygon, double angle) {
    RotatePolygonXY(polygon, 0, 0, angle);
}

void RotatePolygonXY(NestPolygon* polygon, double px, double py, double angle) {
    if (!polygon) return;
    const double c = std::cos(angle), s = std::sin(angle);
    PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        // Both offsets are taken before either coordinate is written, as each result needs both. A
        // quarter turn about (1,0) takes (2,0) to (1,1): the offset (1,0) becomes (0,1).
        const double x = v->x - px, y = v->y - py;
        v->x = px + x * c - y * s;
        v->y = py + x * s + y * c;
    }
}

void RotatePolygon(NestPolygon* polygon, const PolyVertex* pivot, double angle) {
    // Copy first: the pivot may be one of the corners that move.
    const double px = pivot->x, py = pivot->y;
    RotatePolygonXY(polygon, px, py, angle);
}

void RotateVertex(PolyVertex* v, const PolyVertex* pivot, double angle) {
    const double px = pivot->x, py = pivot->y;
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = v->x - px, y = v->y - py;
    v->x = px + x * c - y * s;
    v->y = py + x * s + y * c;
}

void PlacePolygon(NestPolygon* polygon, const NestPlacement* placement) {
    // The turn comes before the move and keeps head fixed, so head ends up (x,y) from where it
    // was. Angles up to 0.0001 are skipped, which spares the coordinates rounding from cos and
    // sin.
    if (std::fabs(placement->angle) > 0.0001) RotatePolygon(polygon, polygon->head, placement->angle);
    MovePolygon(polygon, placement->x, placement->y);
}

void PlacePolygonAbout(NestPolygon* polygon, const PolyVertex* pivot,
                       const NestPlacement* placement) {
    if (std::fabs(placement->angle) > 0.0001) RotatePolygon(polygon, pivot, placement->angle);
    MovePolygon(polygon, placement->x, placement->y);
}

NestPolygon* MirrorPolygon(const NestPolygon* polygon, const PolyVertex* reference) {
    if (!polygon) return nullptr;
    NestPolygon* m = CopyPolygon(polygon);
    // With the reference at x = 5, a corner at 8 goes to 10 - 8 = 2. The copied area stays right,
    // as a reflection preserves its absolute value.
    const double rx2 = 2 * reference->x;
    PolyVertex* v = m->head;
    for (int32_t i = 0; i < m->count; ++i, v = v->next) v->x = rx2 - v->x;
    // Reflection flips the orientation; reversing the order restores it. The
    // mirrored last corner leads, as the array form of this operation had it.
    ReversePolygon(m);
    return m;
}

void RotateContourOrigin(NestContour* contour, double angle) {
    if (!contour || contour->count < 1) return;
    ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) {
        // Turns each vertex in polar form. Bulges are left alone, as a rotation changes neither an
        // arc's shape nor its direction.
        const double r = std::sqrt(v->x * v->x + v->y * v->y);
        double a = angle;
        // Within 0.0001 of the origin on both axes atan2 would only measure noise, so the
        // direction before the turn is taken as 0; the tiny radius keeps the vertex there.
        if (std::fabs(v->x) >= 0.0001 || std::fabs(v->y) >= 0.0001) a = std::atan2(v->y, v->x) + angle;
        v->x = r * std::cos(a);
        v->y = r * std::sin(a);
    }
}

void RotateContour(NestContour* contour, double px, double py, double angle) {
    // RotateContourOrigin turns about the origin alone, so the pivot is shifted there first and
    // back afterwards.
    MoveContour(contour, -px, -py);
    RotateContourOrigin(contour, angle);
    MoveContour(contour, px, py);
}

// ---- Boxes --------------------------------------------------------------------------

void SetBox(double minX, double minY, double maxX, double maxY, NestBox* box) {
    box->minX = minX;
    box->minY = minY;
    box->maxX = maxX;
    box->maxY = maxY;
    // Width, height and area are derived here so that they agree with the limits: (1,2) to (4,6)
    // gives 3, 4 and 12.
    box->width = maxX - minX;
    box->height = maxY - minY;
    box->area = box->width * box->height;
}

void CopyBox(NestBox* to, const NestBox* from) { *to = *from; }

void UnionBox(const NestBox* a, const NestBox* b, NestBox* result) {
    // result may be a or b: all four limits are computed before SetBox writes. GetPolygonListBox
    // relies on this.
    SetBox(std::fmin(a->minX, b->minX), std::fmin(a->minY, b->minY), std::fmax(a->maxX, b->maxX),
           std::fmax(a->maxY, b->maxY), result);
}

void GetPolygonBox(const NestPolygon* polygon, NestBox* box) {
    if (!polygon || !polygon->head || polygon->count < 1) {
        *box = NestBox();
        return;
    }
    const PolyVertex* v = polygon->head;
    double x0 = v->x, x1 = v->x, y0 = v->y, y1 = v->y;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        x0 = geo_detail::Min(x0, v->x);
        x1 = geo_detail::Max(x1, v->x);
        y0 = geo_detail::Min(y0, v->y);
        y1 = geo_detail::Max(y1, v->y);
    }
    SetBox(x0, y0, x1, y1, box);
}

void GetPolygonListBox(const NestPolygon* list, NestBox* box) {
    GetPolygonBox(list, box);
    for (const NestPolygon* p = list ? list->next : nullptr; p; p = p->next) {
        NestBox b;
        GetPolygonBox(p, &b);
        UnionBox(box, &b, box);
    }
}

NestPolygon* BoxToPolygon(const NestBox* box) {
    NestPolygon* p = NewPolygon();
    // This corner order runs counter-clockwise, so the polygon stands for the region inside the
    // box.
    const double xs[4] = {box->maxX, box->maxX, box->minX, box->minX};
    const double ys[4] = {box->minY, box->maxY, box->maxY, box->minY};
    for (int i = 0; i < 4; ++i) {
        PolyVertex* v = NewVertex();
        v->x = xs[i];
        v->y = ys[i];
        AppendVertex(p, v);
    }
    p->count = 4;
    p->area = box->area;
    return p;
}

double MaxVertexX(const NestPolygon* polygon) {
    const PolyVertex* v = polygon->head;
    double m = v->x;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) m = std::fmax(m, v->x);
    return m;
}

double MaxVertexY(const NestPolygon* polygon) {
    const PolyVertex* v = polygon->head;
    double m = v->y;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) m = std::fmax(m, v->y);
    return m;
}

int BoxFitsInBox(const NestBox* a, const NestBox* b) {
    // Compares sizes, not positions. An excess below 0.0001 is let through, so 10.00005 fits into
    // 10 and 10.001 does not.
    if (a->width - b->width >= 0.0001 || a->height - b->height >= 0.0001) return 0;
    return 1;
}

int BoxFitsEitherWay(const NestBox* a, const NestBox* b) {
    if (BoxFitsInBox(a, b)) return 1;
    // Second try with b's sides swapped. A 3 by 8 box fails upright against 10 by 4, since 8
    // exceeds 4, but fits here.
    if (a->width - b->height >= 0.0001 || a->height - b->width >= 0.0001) return 0;
    return 1;
}

int BoxesApart(const NestBox* a, const NestBox* b) {
    return (b->minX >= a->maxX + 0.0001 || b->maxX <= a->minX - 0.0001 ||
            b->minY >= a->maxY + 0.0001 || b->maxY <= a->minY - 0.0001)
               ? 1
               : 0;
}

int BoxesOverlap(const NestBox* a, const NestBox* b) {
    // Needs a common depth of more than 0.0001 on both axes. This is not the opposite of
    // BoxesApart: boxes sharing the side x = 10 are neither apart nor overlapping.
    return (b->minX + 0.0001 < a->maxX && a->minX + 0.0001 < b->maxX &&
            b->minY + 0.0001 < a->maxY && a->minY + 0.0001 < b->maxY)
               ? 1
               : 0;
}

// ---- Areas and orientation -------------------------------------------------------

double PolygonSignedArea2(const NestPolygon* polygon) {
    if (!polygon || polygon->count <= 0 || !polygon->head) return 0;
    double s = 0;
    const PolyVertex* v = polygon->head;
    // Each edge adds the strip between itself and the x axis; the last corner's next is head and
    // closes the ring. The counter-clockwise unit square sums 0 + 0 + 2 + 0 = 2, twice its area.
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) s += (v->y + v->next->y) * (v->x - v->next->x);
    return s;
}

void ComputePolygonArea(NestPolygon* polygon) {
    polygon->area = std::fabs(PolygonSignedArea2(polygon) * 0.5);
}

void ComputePolygonListAreas(NestPolygon* list) {
    for (; list; list = list->next) ComputePolygonArea(list);
}

int IsPolygonClockwise(const NestPolygon* polygon) {
    if (!polygon) InternalCheck("P-4");
    return PolygonSignedArea2(polygon) < 0 ? 1 : 0;
}

double ArcSegmentArea(const ArcVertex* v, const ArcVertex* next) {
    // The bulge is the tangent of a quarter of the arc's angle, and the result takes its sign.
    // With bulge 1 and chord 2, theta is pi, r is 1 and the area pi/2, a half disc. A bulge of 0
    // would divide by zero, so callers must filter out straight edges first.
    const double theta = 4 * std::atan(v->bulge);
    const double c = std::hypot(next->x - v->x, next->y - v->y);
    const double r = (c / 2) / std::fabs(std::sin(2 * std::atan(v->bulge)));
    return r * (r * (theta - std::sin(theta))) * 0.5;
}

double ContourSignedArea(const NestContour* contour) {
    if (!contour || contour->count <= 0 || !contour->head) return 0;
    // With a single vertex the bulge field holds a radius, not a tangent: -2 gives about -12.57.
    if (contour->count == 1) {
        const double r = contour->head->bulge;
        // A circle: the sign of the stored radius gives its orientation.
        return (r < 0 ? -1 : 1) * r * r * M_PI;
    }
    double s = 0;
    const ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) {
        s += (v->y + v->next->y) * (v->x - v->next->x) * 0.5;
        // Adds the arc's segment to the chord's share. The threshold also keeps near-zero bulges
        // away from the division in ArcSegmentArea.
        if (std::fabs(v->bulge) > 0.0001) s += ArcSegmentArea(v, v->next);
    }
    return s;
}

void ComputeContourArea(NestContour* contour) { contour->area = std::fabs(ContourSignedArea(contour)); }

int IsContourClockwise(NestContour* contour) {
    const double s = ContourSignedArea(contour);
    contour->area = std::fabs(s);
    if (contour->count == 1) return contour->head->bulge < 0 ? 1 : 0;
    return s < 0 ? 1 : 0;
}

int ContourAreaOrientation(NestContour* contour) {
    // Runs for circles too, so that their area is refreshed although the answer is 0.
    const int cw = IsContourClockwise(contour);
    return contour->count == 1 ? 0 : cw;
}

double SegmentAngle(const PolyVertex* a, const PolyVertex* b) {
    // Turning by the result makes a->b point along -x: a step of (1,1) gives 3*pi/4. Level
    // segments are settled apart because a tiny y difference of either sign would flip atan2
    // between pi and -pi. Coinciding points give 0.
    if (std::fabs(b->y - a->y) < 0.0001) return b->x > a->x ? M_PI : 0.0;
    return std::atan2(b->y - a->y, a->x - b->x);
}

double SegmentAngleMirrored(const PolyVertex* a, const PolyVertex* b) {
    // The same for the +x direction: a step of (1,1) gives -pi/4. Coinciding points give pi.
    if (std::fabs(b->y - a->y) < 0.0001) return b->x > a->x ? 0.0 : M_PI;
    return -std::atan2(b->y - a->y, b->x - a->x);
}

// ---- Copies and conversions ---------------------------------------------------------

NestPolygon* CopyPolygon(const NestPolygon* polygon) {
    if (!polygon) InternalCheck("P-2");
    if (polygon->count < 3 || !polygon->head) InternalCheck("P14");
    NestPolygon* c = NewPolygon();
    const PolyVertex* v = polygon->head;
    // Head copies to head and the order is kept, so CopyPolygonCoords can pair both rings corner
    // by corner. next is not copied, so the source's list is not taken over.
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) AppendVertex(c, DupVertex(v));
    c->count = polygon->count;
    c->area = polygon->area;
    c->tag = polygon->tag;
    return c;
}

void CopyPolygonCoords(NestPolygon* to, const NestPolygon* from) {
    if (!to || !from || to->count != from->count || !to->head || !from->head) InternalCheck("P-3");
    PolyVertex* d = to->head;
    const PolyVertex* s = from->head;
    for (int32_t i = 0; i < from->count; ++i, d = d->next, s = s->next) {
        d->x = s->x;
        d->y = s->y;
    }
    to->area = from->area;
    to->tag = from->tag;
}

NestContour* PolygonToContour(const NestPolygon* polygon) {
    if (!polygon) return nullptr;
    NestContour* c = NewContour();
    const PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        ArcVertex* a = NewArcVertex();
        a->x = v->x;
        a->y = v->y;
        AppendArcVertex(c, a);
    }
    // A count of 1 would make the area functions read the result as a circle.
    c->count = polygon->count;
    c->area = polygon->area;
    return c;
}

NestContour* PolygonToContourCCW(const NestPolygon* polygon) {
    NestContour* c = PolygonToContour(polygon);
    if (c && IsContourClockwise(c)) ReverseContour(c);
    return c;
}

}  // namespace tsl
