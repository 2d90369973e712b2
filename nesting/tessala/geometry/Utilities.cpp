// Shared geometry services (see Utilities.h).
#include "nesting/tessala/geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/MergeGeometry.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/detail/Check.h"
#include "nesting/tessala/geometry/detail/MinMax.h"

namespace tsl {

using geo_detail::InternalCheck;

// ---- Coordinate arrays ----------------------------------------------------------

int32_t PolygonToArrays(const NestPolygon* polygon, CoordArrays& a) {
    // The arrays count from 1. Index 0 is set to zero and the first point is repeated at n + 1, so
    // edge i always runs from i to i + 1. The returned number includes the repeated point: a
    // triangle gives 4. The polygon must have a head.
    const int32_t n = polygon->count;
    a.Ensure(n + 2);
    a.x[0] = a.y[0] = 0;
    const PolyVertex* v = polygon->head;
    for (int32_t i = 1; i <= n; ++i, v = v->next) {
        a.x[i] = v->x;
        a.y[i] = v->y;
    }
    a.x[n + 1] = polygon->head->x;
    a.y[n + 1] = polygon->head->y;
    return n + 1;
}

// Writes points 1 to count back into the existing vertices, keeping the links and the count. The
// arrays must hold at least that many points, in ring order from the head.
void ArraysIntoPolygon(NestPolygon* polygon, const CoordArrays& a) {
    PolyVertex* v = polygon->head;
    for (int32_t i = 1; i <= polygon->count; ++i, v = v->next) {
        v->x = a.x[i];
        v->y = a.y[i];
    }
}

// n includes the closing point, matching what PolygonToArrays returns: n = 5 builds four vertices.
// With n of 1 or less the polygon is empty.
NestPolygon* ArraysToPolygon(const CoordArrays& a, int32_t n) {
    NestPolygon* p = NewPolygon();
    for (int32_t i = 1; i < n; ++i) {
        PolyVertex* v = NewVertex();
        v->x = a.x[i];
        v->y = a.y[i];
        AppendVertex(p, v);
    }
    p->count = n > 1 ? n - 1 : 0;
    ComputePolygonArea(p);
    return p;
}

// Copies points 1 to count; index 0 is not copied.
void CopyArrays(CoordArrays& to, const CoordArrays& from, int32_t count) {
    to.Ensure(count + 1);
    for (int32_t i = 1; i <= count; ++i) {
        to.x[i] = from.x[i];
        to.y[i] = from.y[i];
    }
}

namespace {

// The least and the greatest of v[1..n] by plain comparisons in
// independent runs (several times quicker than Min/Max in one chain), to
// the bit what Min/Max over the same elements in order give: NaNs after the
// first element are passed over by both, equal nonzero doubles are the same
// double, and of zeros of either sign Min/Max keep the later, which is the
// last zero of the elements. Only a NaN first element needs the chain
// itself; false is returned then.
bool QuickExtremes(const double* v, int32_t n, double* lo, double* hi) {
    if (std::isnan(v[1])) return false;
    double l, h;
    int32_t i = 2;
#if defined(__SSE2__)
    // minpd/maxpd give the second operand unless the first is less
    // (greater): e < l ? e : l, lane by lane.
    __m128d l0 = _mm_set1_pd(v[1]), l1 = l0, h0 = l0, h1 = l0;
    // Takes four elements at a time from index 2. For n = 10 two steps cover 2 to 9, and the plain
    // loop below takes the 10th.
    for (; i + 3 <= n; i += 4) {
        const __m128d e0 = _mm_loadu_pd(v + i), e1 = _mm_loadu_pd(v + i + 2);
        l0 = _mm_min_pd(e0, l0);
        l1 = _mm_min_pd(e1, l1);
        h0 = _mm_max_pd(e0, h0);
        h1 = _mm_max_pd(e1, h1);
    }
    double ls[4], hs[4];
    _mm_storeu_pd(ls, l0);
    _mm_storeu_pd(ls + 2, l1);
    _mm_storeu_pd(hs, h0);
    _mm_storeu_pd(hs + 2, h1);
#else
    double ls[4], hs[4];
    for (int k = 0; k < 4; ++k) ls[k] = hs[k] = v[1];
    for (; i + 3 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double e = v[i + k];
            ls[k] = e < ls[k] ? e : ls[k];
            hs[k] = e > hs[k] ? e : hs[k];
        }
    }
#endif
    // Folds the four independent runs into one least and one greatest value.
    l = ls[0];
    h = hs[0];
    for (int k = 1; k < 4; ++k) {
        l = ls[k] < l ? ls[k] : l;
        h = hs[k] > h ? hs[k] : h;
    }
    for (; i <= n; ++i) {
        l = v[i] < l ? v[i] : l;
        h = v[i] > h ? v[i] : h;
    }
    // The lanes do not see the elements in order, so an extreme of zero may carry the wrong sign.
    // The last zero of the elements is searched from the end and its sign used.
    if (l == 0 || h == 0) {
        double z = 0;
        int32_t j = n;
#if defined(__SSE2__)
        for (; j >= 2; j -= 2) {
            // Compares v[j - 1] and v[j] with zero at once; zeros of both signs match. The higher
            // bit belongs to v[j], the later element, and is therefore looked at first.
            const int m = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(v + j - 1), _mm_setzero_pd()));
            if (m) {
                z = (m & 2) ? v[j] : v[j - 1];
                // A negative index keeps the plain loop below from searching again.
                j = -1;
                break;
            }
        }
#endif
        // Handles what the pairs left over, at most element 1, or the whole array when there are
        // no vector instructions.
        for (; j >= 1; --j)
            if (v[j] == 0) {
                z = v[j];
                break;
            }
        if (l == 0) l = z;
        if (h == 0) h = z;
    }
    *lo = l;
    *hi = h;
    return true;
}

}  // namespace

// Range of elements 1 to n; v[0] takes no part. An empty range gives 0 for both ends.
void GetArraysRange(const std::vector<double>& v, int32_t n, double* lo, double* hi) {
    if (n < 1) {
        *lo = *hi = 0;
        return;
    }
    if (QuickExtremes(v.data(), n, lo, hi)) return;
    // Reached only when the first element is NaN. The chain in element order then decides the
    // result.
    double l = v[1], h = v[1];
    for (int32_t i = 2; i <= n; ++i) {
        l = geo_detail::Min(l, v[i]);
        h = geo_detail::Max(h, v[i]);
    }
    *lo = l;
    *hi = h;
}

void GetArraysBox(const CoordArrays& a, int32_t n, NestBox* box) {
    if (n < 1) {
        *box = NestBox();
        return;
    }
    double x0, x1, y0, y1;
    GetArraysRange(a.x, n, &x0, &x1);
    GetArraysRange(a.y, n, &y0, &y1);
    SetBox(x0, y0, x1, y1, box);
}

namespace {

// The plain version, taking the points one after another. It also settles the sign of zero
// extremes for the vector version, so both must compute the turned coordinates with the same
// expressions.
TurnedBox TurnedPointsBoxInOrder(const XY* pts, std::size_t n, double c, double s) {
    TurnedBox b;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = pts[i].x * c - pts[i].y * s, y = pts[i].x * s + pts[i].y * c;
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
    }
    return b;
}

}  // namespace

// c and s are the cosine and sine of the turn, worked out by the caller. The points count from 0
// here, unlike the coordinate arrays.
TurnedBox TurnedPointsBox(const XY* pts, std::size_t n, double c, double s) {
#if defined(__SSE2__)
    // Two points a step, lane by lane: minpd(e, m) is e < m ? e : m, as
    // std::min(m, e). Lanes can only disagree with the point order on
    // which zero an extreme of zero is; such boxes are taken in order.
    static_assert(sizeof(XY) == 2 * sizeof(double));
    const __m128d vc = _mm_set1_pd(c), vs = _mm_set1_pd(s);
    __m128d x0 = _mm_set1_pd(1e300), y0 = x0, x1 = _mm_set1_pd(-1e300), y1 = x1;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        // Loads x and y of a point with one read, which relies on XY being exactly two doubles.
        const __m128d p = _mm_loadu_pd(&pts[i].x), q = _mm_loadu_pd(&pts[i + 1].x);
        // Regroups two points into a pair of x values and a pair of y values, so that one
        // operation turns both.
        const __m128d px = _mm_unpacklo_pd(p, q), py = _mm_unpackhi_pd(p, q);
        const __m128d x = _mm_sub_pd(_mm_mul_pd(px, vc), _mm_mul_pd(py, vs));
        const __m128d y = _mm_add_pd(_mm_mul_pd(px, vs), _mm_mul_pd(py, vc));
        x0 = _mm_min_pd(x, x0);
        x1 = _mm_max_pd(x, x1);
        y0 = _mm_min_pd(y, y0);
        y1 = _mm_max_pd(y, y1);
    }
    double l[2], h[2], m[2], k[2];
    _mm_storeu_pd(l, x0);
    _mm_storeu_pd(h, x1);
    _mm_storeu_pd(m, y0);
    _mm_storeu_pd(k, y1);
    TurnedBox b;
    b.minX = std::min(l[0], l[1]);
    b.maxX = std::max(h[0], h[1]);
    b.minY = std::min(m[0], m[1]);
    b.maxY = std::max(k[0], k[1]);
    // An odd number of points leaves one over, which is turned and compared singly.
    if (i < n) {
        const double x = pts[i].x * c - pts[i].y * s, y = pts[i].x * s + pts[i].y * c;
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
    }
    if (b.minX == 0 || b.maxX == 0 || b.minY == 0 || b.maxY == 0) return TurnedPointsBoxInOrder(pts, n, c, s);
    return b;
#else
    return TurnedPointsBoxInOrder(pts, n, c, s);
#endif
}

// Turns points 1 to n counter-clockwise about the origin; (1, 0) turned by pi / 2 becomes (0, 1).
void RotateArrays(CoordArrays& a, int32_t n, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int32_t i = 1; i <= n; ++i) {
        // Both old values are needed for both results, so they are saved before x is overwritten.
        const double x = a.x[i], y = a.y[i];
        a.x[i] = x * c - y * s;
        a.y[i] = x * s + y * c;
    }
}

// Turns the points so that edge index lies on the x axis, and takes the placement point along.
// Kind 1 puts point index at the origin with the edge running toward positive x. Kind 2 puts point
// index + 1 there, with point index on the positive side. Other kinds only undo the placement's
// angle, without a shift. For the last edge, index + 1 is the closing point, which must be filled
// and included in count.
void AlignArraysToEdge(int kind, CoordArrays& a, int32_t count, int32_t index,
                       NestPlacement* placement) {
    double angle = placement->angle;
    if (kind == 1 || kind == 2) {
        angle = VectorAngle(a.y[index + 1] - a.y[index], a.x[index + 1] - a.x[index]);
        if (kind == 2) angle += M_PI;
        // The edge angle is kept in the placement, so the turn can be undone later.
        placement->angle = angle;
    }
    RotateArrays(a, count, -angle);
    const double c = std::cos(-angle), s = std::sin(-angle);
    const double px = placement->x, py = placement->y;
    // The placement point goes through the same turn and then the same shift as the array points,
    // which keeps their relative position.
    placement->x = px * c - py * s;
    placement->y = px * s + py * c;
    if (kind == 1 || kind == 2) {
        const int32_t k = kind == 1 ? index : index + 1;
        // The offset is fixed before the loop, because the loop also changes point k.
        const double dx = -a.x[k], dy = -a.y[k];
        for (int32_t i = 1; i <= count; ++i) {
            a.x[i] += dx;
            a.y[i] += dy;
        }
        placement->x += dx;
        placement->y += dy;
    }
}

// ---- Distances ------------------------------------------------------------------------

double SquaredDistanceXY(double ax, double ay, double bx, double by) {
    const double dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// Distances under 0.0001 come back as exactly 0, since the limit applies to the square.
double PointDistanceXY(double ax, double ay, double bx, double by) {
    const double d2 = SquaredDistanceXY(ax, ay, bx, by);
    return d2 < 1e-8 ? 0.0 : std::sqrt(d2);
}

// Distance to the infinite line through a and b, not to the segment. Lines parallel to an axis
// need one difference only. Coinciding ends also leave by the first test, so the root below is
// never zero.
double LineDistanceXY(double px, double py, double ax, double ay, double bx, double by) {
    if (std::fabs(ay - by) < 1e-8) return std::fabs(py - ay);
    if (std::fabs(ax - bx) < 1e-8) return std::fabs(px - ax);
    const double dx = bx - ax, dy = by - ay;
    return std::fabs(dx * (py - ay) - dy * (px - ax)) / std::sqrt(dx * dx + dy * dy);
}

// Returns the squared distance, unlike PointDistanceXY and LineDistanceXY. code tells what was
// nearest: 0 the inside of the segment, 1 the end a, 2 the end b. foot and code may be null.
double DistanceToSegmentXY(double px, double py, double ax, double ay, double bx, double by,
                           XY* foot, int* code) {
    const double da = SquaredDistanceXY(px, py, ax, ay);
    const double db = SquaredDistanceXY(px, py, bx, by);
    const double l2 = SquaredDistanceXY(ax, ay, bx, by);
    if (foot) {
        // For a nearly vertical segment the foot takes the height of the point directly, which
        // also avoids dividing by a tiny length.
        if (std::fabs(ax - bx) < 0.0001) {
            foot->x = (ax + bx) * 0.5;
            foot->y = py;
        } else {
            // t is not limited to 0 to 1, so the foot belongs to the line and can lie beyond the
            // segment's ends.
            const double t = ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / l2;
            foot->x = ax + t * (bx - ax);
            foot->y = ay + t * (by - ay);
        }
    }
    const double i = da - db;
    // The perpendicular misses the segment exactly when the squared end distances differ by more
    // than the squared length. For a = (0, 0), b = (10, 0) and p = (13, 4) they are 185 and 25.
    // The difference 160 exceeds 100, so b is nearest and 25 is returned.
    if (std::fabs(i) > l2 + 1e-8) {
        if (code) *code = i < 0 ? 1 : 2;
        return std::fmin(da, db);
    }
    if (code) *code = 0;
    return SquaredLineDistanceXY(px, py, ax, ay, bx, by);
}

// ---- Point identity -----------------------------------------------------------------

int SamePointXY(double ax, double ay, double x, double y) {
    // Points count as the same within a distance of 0.0002; the tests on each axis only reject
    // early. Differences of 0.00015 in both x and y pass those but give 4.5e-8, above 4e-8, and so
    // are different points.
    const double dx = std::fabs(x - ax), dy = std::fabs(y - ay);
    return (dx <= 0.0002 && dy <= 0.0002 && dx * dx + dy * dy < 4e-8) ? 1 : 0;
}

// The comparison is strict, so a tolerance of 0 matches nothing, not even equal points.
int SamePointWithinXY(double ax, double ay, double bx, double by, double t) {
    const double dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
    return (dx <= t && dy <= t && dx * dx + dy * dy < t * t) ? 1 : 0;
}

// ---- Contours ---------------------------------------------------------------------------

int AngleInSweep(double start, double end, double angle) {
    // Both ends are excluded. end may exceed a full turn, therefore the angle is also tried one
    // turn later: in a sweep from 5.5 to 7, the angle 0.3 is found as 6.58.
    if (angle > start && angle < end) return 1;
    const double a = angle + kFullTurn;
    return (a > start && a < end) ? 1 : 0;
}

// The box of the two end points, widened wherever the arc passes one of the four axis directions
// of its circle. The exclusive ends of AngleInSweep do no harm, since the end points are already
// in the box.
void ArcBox(const ArcVertex* v, const ArcVertex* w, NestBox* box) {
    double x0 = std::fmin(v->x, w->x), x1 = std::fmax(v->x, w->x);
    double y0 = std::fmin(v->y, w->y), y1 = std::fmax(v->y, w->y);
    double cx, cy, r;
    ArcCircle(v, w, &cx, &cy, &r);
    // The range runs counter-clockwise from the end where a counter-clockwise
    // walk of the arc begins.
    const ArcVertex* s = v->bulge > 0 ? v : w;
    const ArcVertex* e = v->bulge > 0 ? w : v;
    const double a0 = VectorAngle(s->y - cy, s->x - cx);
    double a1 = VectorAngle(e->y - cy, e->x - cx);
    // Makes the range ascending when it crosses direction 0. From 5.50 to 0.79 it becomes 5.50 to
    // 7.07, and direction 0 is then found inside as 6.28.
    if (a1 < a0) a1 += kFullTurn;
    if (AngleInSweep(a0, a1, 0)) x1 = std::fmax(x1, cx + r);
    if (AngleInSweep(a0, a1, M_PI / 2)) y1 = std::fmax(y1, cy + r);
    if (AngleInSweep(a0, a1, M_PI)) x0 = std::fmin(x0, cx - r);
    if (AngleInSweep(a0, a1, 3 * M_PI / 2)) y0 = std::fmin(y0, cy - r);
    SetBox(x0, y0, x1, y1, box);
}

void GetContourBox(const NestContour* contour, NestBox* box) {
    if (!contour || contour->count < 1 || !contour->head) {
        *box = NestBox();
        return;
    }
    const ArcVertex* v = contour->head;
    // A contour with one vertex is a full circle: the vertex is the centre, and the size of its
    // bulge is the radius.
    if (contour->count == 1) {
        const double r = std::fabs(v->bulge);
        SetBox(v->x - r, v->y - r, v->x + r, v->y + r, box);
        return;
    }
    SetBox(v->x, v->y, v->x, v->y, box);
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) {
        NestBox b;
        // A bulge describes the edge from its vertex to the next. For a straight edge the start
        // point is enough, because the next vertex adds the other end.
        if (std::fabs(v->bulge) > 0.0001)
            ArcBox(v, v->next, &b);
        else
            SetBox(v->x, v->y, v->x, v->y, &b);
        UnionBox(box, &b, box);
    }
}

// Bulges do not depend on position, so moving the points moves the arcs and circles as well.
void MoveContour(NestContour* contour, double dx, double dy) {
    if (!contour) return;
    ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) {
        v->x += dx;
        v->y += dy;
    }
}

// Links v in before the head, which is the end of the ring. The count is not changed; the caller
// has to keep it.
void AppendArcVertex(NestContour* contour, ArcVertex* v) {
    ArcVertex* head = contour->head;
    if (!head) {
        contour->head = v;
        v->prev = v->next = v;
        return;
    }
    ArcVertex* last = head->prev;
    v->prev = last;
    v->next = head;
    last->next = v;
    head->prev = v;
}

void PrependArcVertex(NestContour* contour, ArcVertex* v) {
    // In a ring the place before the head is also the end, so only the head pointer separates
    // prepending from appending.
    AppendArcVertex(contour, v);
    contour->head = v;
}

void PushContour(NestContour** list, NestContour* contour) {
    // On an empty list contour->next is left as it is, so it should be null or lead to contours
    // that are meant to follow.
    if (*list) contour->next = *list;
    *list = contour;
}

// more may be a whole chain; it is hooked on behind the last contour with its order kept.
void AppendContourList(NestContour** list, NestContour* more) {
    if (!*list) {
        *list = more;
        return;
    }
    NestContour* c = *list;
    while (c->next) c = c->next;
    c->next = more;
}

void ReverseContour(NestContour* contour) {
    if (!contour || !contour->head || contour->count < 1) return;
    if (contour->count == 1) {
        // A circle has no order of vertices; its direction is only the sign of the radius.
        contour->head->bulge = -contour->head->bulge;
        return;
    }
    ArcVertex* v = contour->head;
    // Each vertex now starts the edge its predecessor started: it takes that
    // bulge, negated. Read every old bulge before any is overwritten.
    double carried = -v->prev->bulge;
    for (int32_t i = 0; i < contour->count; ++i) {
        ArcVertex* next = v->next;
        const double own = v->bulge;
        v->bulge = carried;
        carried = -own;
        // The saved next is used to go on, since after the swap v->next leads backward. The head
        // stays the same vertex. With bulges b1, b2, b3 the vertices end up with -b3, -b1, -b2.
        std::swap(v->prev, v->next);
        v = next;
    }
}

void ReverseContourPrev(NestContour* contour) { ReverseContour(contour); }

// Removes a repeated closing vertex from each contour and then sets the directions. For kind 1 the
// first contour becomes counter-clockwise and the others clockwise; for other kinds it is the
// reverse. The first contour in the list is thus treated differently from all others, and the
// order of the list matters.
void CloseAndOrientContours(int kind, NestContour* list) {
    bool first = true;
    for (NestContour* c = list; c; c = c->next, first = false) {
        if (c->count > 1) {
            ArcVertex* head = c->head;
            ArcVertex* last = head->prev;
            // The last vertex goes and the head stays, so the edge that ended at the last vertex
            // now ends at the head and pointers to the head remain valid.
            if (last != head && std::fabs(last->x - head->x) < 0.0001 &&
                std::fabs(last->y - head->y) < 0.0001) {
                if (std::fabs(head->bulge) < 0.0001) head->bulge = last->bulge;
                last->prev->next = head;
                head->prev = last->prev;
                FreeArcVertices(last, 1);
                --c->count;
            }
        }
        const bool wantCW = (kind == 1) ? !first : first;
        if (IsContourClockwise(c) != (wantCW ? 1 : 0)) ReverseContour(c);
    }
}

// Copies the values but not prev and next, so it can overwrite a vertex inside a ring without
// disturbing the ring.
void CopyArcVertex(ArcVertex* dst, const ArcVertex* src) {
    dst->x = src->x;
    dst->y = src->y;
    dst->bulge = src->bulge;
    dst->mark = src->mark;
    for (int i = 0; i < 4; ++i) dst->mergeWork[i] = src->mergeWork[i];
}

ArcVertex* DupArcVertex(const ArcVertex* src) {
    ArcVertex* d = NewArcVertex();
    CopyArcVertex(d, src);
    return d;
}

ArcVertex* DupArcVertexStraight(const ArcVertex* src) {
    ArcVertex* d = DupArcVertex(src);
    d->bulge = 0;
    return d;
}

// Copies one contour, not the ones linked behind it. The area is computed from the copied
// vertices.
NestContour* CopyContour(const NestContour* contour) {
    if (!contour) return nullptr;
    NestContour* c = NewContour();
    const ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) AppendArcVertex(c, DupArcVertex(v));
    c->count = contour->count;
    ComputeContourArea(c);
    return c;
}

// Overwrites the vertices of an existing contour in place, pairing them from both heads. Both must
// have vertices and equal counts, or check AP-1 is raised.
void CopyContourCoords(NestContour* to, const NestContour* from) {
    if (!to || !from || to->count != from->count || !to->head || !from->head) InternalCheck("AP-1");
    ArcVertex* d = to->head;
    const ArcVertex* s = from->head;
    for (int32_t i = 0; i < from->count; ++i, d = d->next, s = s->next) CopyArcVertex(d, s);
}

// Takes the vertices only, so every arc becomes its chord. A circle, having one vertex, becomes a
// polygon with just its centre.
NestPolygon* ContourToPolygon(const NestContour* contour) {
    if (!contour) return nullptr;
    NestPolygon* p = NewPolygon();
    const ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) {
        PolyVertex* pv = NewVertex();
        pv->x = v->x;
        pv->y = v->y;
        AppendVertex(p, pv);
    }
    p->count = contour->count;
    ComputePolygonArea(p);
    return p;
}

int IsShortEdge(const ArcVertex* v, double limit) {
    // A limit of zero or less selects the default, just under the 0.0002 at which SamePointXY
    // treats points as one.
    if (limit <= 0) limit = 0.000199;
    const ArcVertex* w = v->next;
    double len;
    if (std::fabs(v->bulge) > 0.0001)
        len = 4 * std::atan(std::fabs(v->bulge)) * ArcRadius(v, w);
    else
        len = std::hypot(w->x - v->x, w->y - v->y);
    return len < limit ? 1 : 0;
}

// Tells whether the edge from next continues the one from v without a corner. Arcs must share
// direction, centre and radius within 0.0001, straight edges must lie on one line, and an arc
// never continues a straight edge.
int EdgesContinue(const ArcVertex* v, const ArcVertex* next) {
    const bool arc1 = std::fabs(v->bulge) > 0.0001, arc2 = std::fabs(next->bulge) > 0.0001;
    if (arc1 && arc2) {
        if ((v->bulge > 0) != (next->bulge > 0)) return 0;
        double c1x, c1y, r1, c2x, c2y, r2;
        ArcCircle(v, next, &c1x, &c1y, &r1);
        ArcCircle(next, next->next, &c2x, &c2y, &r2);
        return (std::fabs(c1x - c2x) < 0.0001 && std::fabs(c1y - c2y) < 0.0001 &&
                std::fabs(r1 - r2) < 0.0001)
                   ? 1
                   : 0;
    }
    if (!arc1 && !arc2) return IsDegenerateTriple(*v, *next, *next->next);
    return 0;
}

namespace {

// Removing v also removes the bulge of its outgoing edge. The predecessor's edge then runs to v's
// successor with its own bulge, so callers set that bulge to fit the joined edge.
void UnlinkArc(NestContour* contour, ArcVertex* v) {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    if (contour->head == v) contour->head = v->next;
    FreeArcVertices(v, 1);
    --contour->count;
}

// The area of the piece prev -> v -> next closed by the chord back to prev,
// the arcs of both edges included.
double CornerArea(const ArcVertex* prev, const ArcVertex* v, const ArcVertex* next) {
    // Trapezoid sum over the triangle, positive when counter-clockwise: (0, 0), (1, 0), (0, 1)
    // gives 0.5. The arcs then add the parts between each chord and its curve.
    double a = ((prev->y + v->y) * (prev->x - v->x) + (v->y + next->y) * (v->x - next->x) +
                (next->y + prev->y) * (next->x - prev->x)) *
               0.5;
    if (std::fabs(prev->bulge) > 0.0001) a += ArcSegmentArea(prev, v);
    if (std::fabs(v->bulge) > 0.0001) a += ArcSegmentArea(v, next);
    return a;
}

}  // namespace

void JoinContinuingEdges(NestContour* contour) {
    if (!contour || contour->count < 2 || !contour->head) return;
    // One pass over the ring; a vertex that absorbs its successor is looked
    // at again, since the new edge may continue further.
    ArcVertex* v = contour->head;
    // Vertices passed in a row without a change. When it reaches the count, a full round found
    // nothing more to join.
    int32_t stable = 0;
    while (stable < contour->count && contour->count >= 2) {
        ArcVertex* next = v->next;
        if (next != v && EdgesContinue(v, next)) {
            const bool arcs = std::fabs(v->bulge) > 0.0001;
            if (arcs) {
                // The arctangents are quarters of the arc angles and can be added. Two quarter
                // circles with bulge 0.4142 give pi / 8 each, and the tangent of their sum pi / 4
                // is 1, a half circle.
                const double sum = std::atan(v->bulge) + std::atan(next->bulge);
                // Together the arcs make a full turn, for which the tangent has no usable value,
                // so this case must be caught before the bulge is set.
                if (std::fabs(std::fabs(sum) - M_PI / 2) < 1e-6) {
                    NestBox box;
                    GetContourBox(contour, &box);
                    double cx, cy, r;
                    ArcCircle(v, next, &cx, &cy, &r);
                    // Only when the whole contour's box is a square of side 2r can the contour be
                    // this circle alone.
                    if (std::fabs(box.width - box.height) < 0.0001 &&
                        std::fabs(box.width - 2 * r) < 0.0001) {
                        // The two arcs close the circle: keep it as a circle.
                        ArcVertex* keep = contour->head;
                        // The other vertices are freed while the links still lead to them;
                        // afterwards the kept one is closed on itself.
                        FreeArcVertices(keep->next, contour->count - 1);
                        keep->prev = keep->next = keep;
                        keep->x = cx;
                        keep->y = cy;
                        // In a one-vertex contour the bulge holds the radius, with the sign giving
                        // the direction.
                        keep->bulge = sum > 0 ? r : -r;
                        contour->count = 1;
                        return;
                    }
                    // A full turn that is no plain circle: leave it.
                    v = next;
                    ++stable;
                    continue;
                }
                // Two arcs are the least that can close a ring without being a circle record, so
                // joining ends here.
                if (contour->count <= 2) break;
                v->bulge = std::tan(sum);
            } else if (contour->count <= 3) {
                break;  // a straight ring never drops below three corners
            }
            // v has its new bulge by now and takes over the end of the removed edge. The round
            // starts again because the longer edge may join once more.
            UnlinkArc(contour, next);
            stable = 0;
            continue;
        }
        v = next;
        ++stable;
    }
    // The second pass removes corners that enclose almost no area, such as spikes, and leaves
    // contours with three or fewer vertices alone.
    if (contour->count < 4) return;
    v = contour->head;
    stable = 0;
    while (stable < contour->count && contour->count > 3) {
        if (std::fabs(CornerArea(v->prev, v, v->next)) < 1e-8) {
            ArcVertex* prev = v->prev;
            // The piece cut off had no area, so the direct line from prev to the next vertex can
            // replace both edges.
            prev->bulge = 0;
            UnlinkArc(contour, v);
            // The corner at prev has a new outgoing edge and has to be tested again.
            v = prev;
            stable = 0;
            continue;
        }
        v = v->next;
        ++stable;
    }
}

// ---- Polygon cleaning and size ----------------------------------------------------

namespace {

// headToPrev chooses which neighbour becomes the head when the head itself is removed. The
// polygon's area is not updated.
void UnlinkVertex(NestPolygon* polygon, PolyVertex* v, bool headToPrev) {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    if (polygon->head == v) polygon->head = headToPrev ? v->prev : v->next;
    FreeVertices(v, 1);
    --polygon->count;
}

}  // namespace

// Works in two passes: first vertices that repeat their predecessor, then middle vertices of
// degenerate triples. The order matters, since a repeated point would spoil the test of three
// points. Fewer than three vertices raise PR0 after the first pass and PR1 during the second. The
// stored area is left alone.
int RemoveRedundantVertices(NestPolygon* polygon) {
    if (!polygon || !polygon->head) InternalCheck("PR0");
    PolyVertex* v = polygon->head;
    const int32_t n = polygon->count;
    // One round over the original number of vertices. The successor is saved beforehand because v
    // may be freed.
    for (int32_t k = 0; k < n && polygon->count > 1; ++k) {
        PolyVertex* next = v->next;
        if (SamePointLoose(*v, *v->prev)) UnlinkVertex(polygon, v, true);
        v = next;
    }
    if (polygon->count < 3) InternalCheck("PR0");
    v = polygon->head;
    int32_t stable = 0;
    while (stable < polygon->count) {
        if (IsDegenerateTriple(*v->prev, *v, *v->next)) {
            PolyVertex* prev = v->prev;
            UnlinkVertex(polygon, v, false);
            if (polygon->count < 3) InternalCheck("PR1");
            // The triple around prev has changed, so the walk steps back and needs another full
            // round without a removal to finish.
            v = prev;
            stable = 0;
            continue;
        }
        v = v->next;
        ++stable;
    }
    return 1;
}

void RemoveRedundantVerticesList(NestPolygon* list) {
    for (; list; list = list->next) RemoveRedundantVertices(list);
}

int HasDuplicateVertex(const NestPolygon* polygon) {
    const int32_t n = polygon->count;
    // For few vertices all pairs are compared, at most 465 for 31 vertices, without allocating or
    // sorting.
    if (n < 32) {
        const PolyVertex* v = polygon->head;
        for (int32_t i = 0; i < n; ++i, v = v->next) {
            const PolyVertex* w = v->next;
            for (int32_t j = i + 1; j < n; ++j, w = w->next)
                if (SamePointLoose(*v, *w)) return 1;
        }
        return 0;
    }
    // Points in x order: a point can only be loosely the same as those
    // following it while their x difference stays within the test's 0.00021
    // (the rounded difference grows with x). A NaN coordinate meets nothing.
    std::vector<XY> pts;
    pts.reserve(static_cast<std::size_t>(n));
    const PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < n; ++i, v = v->next)
        if (!std::isnan(v->x) && !std::isnan(v->y)) pts.push_back({v->x, v->y});
    // The points with NaN had to be left out above, as std::sort needs a consistent order, which
    // NaN does not give.
    std::sort(pts.begin(), pts.end(), [](const XY& a, const XY& b) { return a.x < b.x; });
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size() && pts[j].x - pts[i].x <= 0.00021; ++j)
            if (SamePointLoose(pts[i], pts[j])) return 1;
    return 0;
}

// Small means too narrow in some direction or too little area. Anything without at least three
// vertices is small as well.
int IsSmallPolygon(const NestPolygon* polygon) {
    if (!polygon || polygon->count <= 2 || !polygon->head) return 1;
    const SizeLimits& lim = Geo().limits;
    // The 36 turns of 5 degrees, worked out once.
    struct Turns {
        double c[36], s[36];
        Turns() {
            for (int k = 0; k <= 35; ++k) {
                const double a = k * 0.0872664625995;
                c[k] = std::cos(a);
                s[k] = std::sin(a);
            }
        }
    };
    // Built on the first call and shared by later ones; the table does not depend on the polygon
    // or on the limits.
    static const Turns turns;
    // The narrowest side of the box over the turns; once below the limit
    // the answer is known (the least only falls).
    double least = 1e32;
    // Ends early once a turn is narrow enough. With a narrowLimit of 10, any width below 9 settles
    // the answer.
    for (int k = 0; k <= 35 && !(least < 0.9 * lim.narrowLimit); ++k) {
        const double c = turns.c[k], s = turns.s[k];
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        const PolyVertex* v = polygon->head;
        for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
            const double x = v->x * c - v->y * s, y = v->x * s + v->y * c;
            // Plain comparisons pass over NaN as fmin/fmax do; the sign of
            // a zero extreme cannot change the differences compared.
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            if (y > y1) y1 = y;
        }
        least = std::fmin(least, std::fmin(x1 - x0, y1 - y0));
    }
    if (least < 0.9 * lim.narrowLimit) return 1;
    // The area is computed only for polygons that passed the width test, and without its sign, so
    // the direction of the ring does not matter.
    const double area = std::fabs(PolygonSignedArea2(polygon) * 0.5);
    return area < lim.smallestPartArea ? 1 : 0;
}

// Returns the first match in ring order from the head, or null when no vertex lies there.
PolyVertex* FindVertexAt(const NestPolygon* polygon, double x, double y) {
    if (!polygon) return nullptr;
    PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next)
        if (SamePoint(*v, x, y)) return v;
    return nullptr;
}

// Returns the vertex where the longest edge starts. Lengths within 0.0001 are equal; then the edge
// with the lower midpoint wins, and at equal height the one further left. For a 10 by 4 rectangle
// this is the lower long side, whichever vertex is the head.
PolyVertex* LongestEdge(const NestPolygon* polygon) {
    if (!polygon || !polygon->head) return nullptr;
    PolyVertex* best = nullptr;
    // The length of -1 makes the first edge be taken, so the midpoint values of 0 are never
    // compared.
    double bestLen = -1, bestMx = 0, bestMy = 0;
    PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        const double len = std::hypot(v->next->x - v->x, v->next->y - v->y);
        const double mx = (v->x + v->next->x) * 0.5, my = (v->y + v->next->y) * 0.5;
        bool take = false;
        if (len > bestLen + 0.0001) {
            take = true;
        } else if (std::fabs(len - bestLen) < 0.0001) {
            if (my < bestMy - 0.0001)
                take = true;
            else if (std::fabs(my - bestMy) < 0.0001 && mx < bestMx - 0.0001)
                take = true;
        }
        if (take) {
            best = v;
            bestLen = len;
            bestMx = mx;
            bestMy = my;
        }
    }
    return best;
}

namespace {

// Keeps the list ascending by the lower left corner of the boxes, with xFirst choosing the leading
// coordinate. Assumes the list is already in this order.
NestPolygon* InsertByBox(NestPolygon* list, NestPolygon* polygon, bool xFirst) {
    NestBox nb;
    GetPolygonBox(polygon, &nb);
    const double n1 = xFirst ? nb.minX : nb.minY, n2 = xFirst ? nb.minY : nb.minX;
    NestPolygon** slot = &list;
    while (*slot) {
        NestBox b;
        GetPolygonBox(*slot, &b);
        const double p1 = xFirst ? b.minX : b.minY, p2 = xFirst ? b.minY : b.minX;
        // Stops at the first box clearly behind the new one. Leading values within 0.0001 are
        // equal and the second coordinate decides; full ties go behind the existing entries.
        if (p1 > n1 + 0.0001 || (std::fabs(p1 - n1) <= 0.0001 && p2 > n2 + 0.0001)) break;
        slot = &(*slot)->next;
    }
    polygon->next = *slot;
    *slot = polygon;
    return list;
}

}  // namespace

NestPolygon* InsertPolygonByBoxX(NestPolygon* list, NestPolygon* polygon) {
    return InsertByBox(list, polygon, true);
}

NestPolygon* InsertPolygonByBoxY(NestPolygon* list, NestPolygon* polygon) {
    return InsertByBox(list, polygon, false);
}

// ---- Texts ---------------------------------------------------------------------------------

int IsNumberText(const std::string& text) {
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            if (point) return 0;
            point = true;
        } else if (c < '0' || c > '9') {
            return 0;
        }
    }
    return 1;
}

// Reads a length in feet, inches and fractions and gives inches; a plain number is taken as it
// stands. Forms that fit no branch leave the value 0.
void ParseDimensionText(const std::string& text, double* value) {
    *value = 0;
    std::string t;
    for (char c : text) {
        // The inch mark ends the text and blanks are dropped, so 5' 6" is read as 5'6.
        if (c == '"') break;
        if (c != ' ' && c != '\t') t += c;
    }
    if (t.empty()) return;
    if (IsNumberText(t)) {
        *value = std::strtod(t.c_str(), nullptr);
        return;
    }
    double a = 0, b = 0, c = 0, d = 0;
    char s1[200] = {}, s2[200] = {}, s3[200] = {}, rest[200] = {};
    // Each separator buffer holds as many characters as the longest text let through here, so none
    // can be cut short.
    if (t.size() >= sizeof(s1)) return;
    // Reads up to four numbers with the separators between them. The number of fields filled tells
    // the form, and the first separator tells feet from a fraction.
    const int n = std::sscanf(t.c_str(), "%lf%199[^1234567890]%lf%199[^1234567890]%lf%199[^1234567890]%lf%199s",
                              &a, s1, &b, s2, &c, s3, &d, rest);
    if (n == 1) {
        *value = a;
    } else if (n == 2) {
        *value = 12 * a;  // feet
    } else if (n == 3 || n == 4) {
        // Two numbers: 5'6 gives 66 and 3/4 gives 0.75. A zero divisor keeps the value at 0.
        if (s1[0] == '\'')
            *value = 12 * a + b;
        else if (s1[0] == '/' && b > 0)
            *value = a / b;
    } else if ((n == 5 || n == 6) && c > 0) {
        // Three numbers, the last two being a fraction: 2'1/2 gives 24.5 and 3-1/2 gives 3.5.
        if (s1[0] == '\'')
            *value = 12 * a + b / c;
        else if (s1[0] == '-')
            *value = a + b / c;
    } else if (n >= 7 && d > 0) {
        *value = 12 * a + b + c / d;
    }
}

}  // namespace tsl
