// Side tests, extremes, hull, bands and intersections (see PolygonTests.h).
#include "nesting/tessala/geometry/PolygonTests.h"

#include <cmath>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/MergeGeometry.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/Check.h"

namespace tsl {

using geo_detail::InternalCheck;

// ---- Side and position tests ------------------------------------------------------

int IsReflexVertex(const PolyVertex* v) { return TurnDirection(*v->prev, *v->next, *v) == -1 ? 1 : 0; }

// Projects p onto the line a-b by t = ((p-a)·(b-a)) / |b-a|². For p (3,4) against (0,0)-(10,0), t
// is 30/100 = 0.3 and the foot is (3,0). t is not clamped, so the foot may lie beyond either end.
// The ends must differ, since equal ones make the quotient 0/0.
void FootXY(double px, double py, double ax, double ay, double bx, double by, double* fx, double* fy) {
    double num = (px - ax) * (bx - ax) + (py - ay) * (by - ay);
    double den = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    if (den <= 0.0001) {
        // Short segments: both terms scaled so the quotient keeps its digits.
        num *= 1000;
        den *= 1000;
    }
    const double t = num / den;
    *fx = ax + t * (bx - ax);
    *fy = ay + t * (by - ay);
}

PolyVertex* FootOfPerpendicular(const PolyVertex* p, const PolyVertex* a, const PolyVertex* b) {
    PolyVertex* f = NewVertex();
    FootXY(p->x, p->y, a->x, a->y, b->x, b->y, &f->x, &f->y);
    return f;
}

// The ends are tested first, so a point loosely at one is reported as shared and not as just
// before or beyond it. Otherwise only the foot on the line counts, not the distance to it: (3,4)
// against (0,0)-(10,0) gives kOnSegment. Callers that need p on the line test collinearity first,
// as SegmentOverlapsEdge and ConvexHullPolygon do.
int ClassifyPointSegmentXY(double px, double py, double ax, double ay, double bx, double by) {
    if (SamePointLooseXY(px, py, ax, ay)) return kAtStart;
    if (SamePointLooseXY(px, py, bx, by)) return kAtEnd;
    // Comparing along the longer axis keeps the order clear for steep segments, whose x values
    // hardly differ.
    const bool alongX = std::fabs(ax - bx) > std::fabs(ay - by);
    const double a = alongX ? ax : ay, b = alongX ? bx : by;
    // Equal values on the longer axis mean both extents are zero, so this check fires only for a
    // segment that is a single point.
    if (a == b) InternalCheck("T12");
    double fx, fy;
    FootXY(px, py, ax, ay, bx, by, &fx, &fy);
    const double f = alongX ? fx : fy;
    // A segment running towards smaller coordinates needs the comparisons mirrored, so that before
    // and beyond still follow a->b.
    if (a < b) {
        if (f < a) return kBeforeStart;
        if (f > b) return kBeyondEnd;
    } else {
        if (f > a) return kBeforeStart;
        if (f < b) return kBeyondEnd;
    }
    return kOnSegment;
}

int PointOnSegmentXY(double px, double py, double ax, double ay, double bx, double by) {
    if (LineDistanceXY(px, py, ax, ay, bx, by) > 0.0001) return 0;
    const double dx = ax - bx, dy = ay - by;
    if (std::fabs(dx) > 0.0001 || std::fabs(dy) > 0.0001) {
        // Parameter measured from b along the longer axis: its tolerance is
        // relative to the segment's length.
        const double t = std::fabs(dy) > std::fabs(dx) ? (py - by) / dy : (px - bx) / dx;
        // t is 0 at b and 1 at a. On an axis-parallel segment of length 1000 the margin accepts
        // points up to 0.1 past an end.
        if (t > -0.0001 && t < 1.0001) return 1;
    }
    // For segments shorter than 1 the relative margin is tighter than 0.0001, so points that close
    // to an end are accepted here. It also decides for segments too short to divide by.
    if (SquaredDistanceXY(px, py, ax, ay) < 1e-8 || SquaredDistanceXY(px, py, bx, by) < 1e-8) return 1;
    return 0;
}

// Looks for an edge collinear with the segment that shares a stretch with it, not just a point.
// Against (0,0)-(10,0), the edge (-5,0)-(15,0) counts because it spans the segment, while
// (-5,0)-(0,0) classifies as kBeforeStart and kAtStart and does not.
int SegmentOverlapsEdge(const NestPolygon* polygon, double sx, double sy, double ex, double ey) {
    if (!polygon || !polygon->head) return 0;
    const PolyVertex* h = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, h = h->next) {
        const PolyVertex* t = h->next;
        if (!IsDegenerateTripleXY(h->x, h->y, sx, sy, ex, ey) ||
            !IsDegenerateTripleXY(t->x, t->y, sx, sy, ex, ey))
            continue;
        const int c1 = ClassifyPointSegmentXY(h->x, h->y, sx, sy, ex, ey);
        const int c2 = ClassifyPointSegmentXY(t->x, t->y, sx, sy, ex, ey);
        // An end inside, both ends shared, or the edge spanning the whole
        // segment (beyond both ends, or from one end beyond the other).
        auto spans = [](int a, int b) {
            return (a == kBeforeStart || a == kAtStart) && (b == kBeyondEnd || b == kAtEnd) && !(a == kAtStart && b == kAtEnd);
        };
        // The literals 3 and 4 are kAtStart and kAtEnd. Each pairing is tried both ways round
        // because the edge may run against the segment.
        if (c1 == kOnSegment || c2 == kOnSegment || (c1 == 3 && c2 == 4) || (c1 == 4 && c2 == 3) || spans(c1, c2) ||
            spans(c2, c1))
            return 1;
    }
    return 0;
}

// ---- Extremes and derived shapes -----------------------------------------------

PolyVertex* FindLowestVertex(const NestPolygon* polygon) {
    // Heights within 0.0001 count as level, and then the smaller x wins; at equal x the later
    // vertex is taken. The polygon must have a head.
    PolyVertex* best = polygon->head;
    PolyVertex* v = best->next;
    for (int32_t i = 1; i < polygon->count; ++i, v = v->next) {
        if (v->y < best->y - 0.0001)
            best = v;
        else if (std::fabs(v->y - best->y) < 0.0001 && v->x <= best->x)
            best = v;
    }
    return best;
}

// Same scan for the smallest x, but ties within 0.0001 go to the higher vertex.
PolyVertex* FindLeftmostVertex(const NestPolygon* polygon) {
    PolyVertex* best = polygon->head;
    PolyVertex* v = best->next;
    for (int32_t i = 1; i < polygon->count; ++i, v = v->next) {
        if (v->x < best->x - 0.0001)
            best = v;
        else if (std::fabs(v->x - best->x) < 0.0001 && v->y >= best->y)
            best = v;
    }
    return best;
}

// Ties within 0.0001 go to the lower vertex here, the opposite of FindLeftmostVertex.
PolyVertex* FindRightmostVertex(const NestPolygon* polygon) {
    PolyVertex* best = polygon->head;
    PolyVertex* v = best->next;
    for (int32_t i = 1; i < polygon->count; ++i, v = v->next) {
        if (v->x > best->x + 0.0001)
            best = v;
        else if (std::fabs(v->x - best->x) < 0.0001 && v->y <= best->y)
            best = v;
    }
    return best;
}

// Wraps counter-clockwise from the lowest vertex: from each corner q it picks the n that leaves no
// other vertex to the right of q->n. The result is built from duplicated vertices, and the caller
// frees it, as FillsHullBeyond does.
NestPolygon* ConvexHullPolygon(const NestPolygon* polygon) {
    PolyVertex* p = FindLowestVertex(polygon);
    NestPolygon* hull = NewPolygon();
    AppendVertex(hull, DupVertex(p));
    hull->count = 1;
    PolyVertex* q = p;
    PolyVertex* firstChosen = nullptr;
    // Gift wrapping visits each corner at most once; the bound only guards
    // against rings whose tolerance ties would keep it circling.
    for (int32_t guard = 0; guard <= polygon->count + 1; ++guard) {
        PolyVertex* n = q->next;
        PolyVertex* s = n->next;
        for (int32_t k = 0; k < polygon->count - 2; ++k, s = s->next) {
            if (SamePointLoose(*q, *n)) {
                // A corner repeated at q gives no direction to wrap along.
                n = s;
                continue;
            }
            const int t = TurnDirection(*q, *n, *s);
            // On a collinear tie the farther vertex wins, so corners in the middle of a straight
            // side are passed over. With q (0,0), n (5,0) and s (10,0), the turn is 0, s is
            // kBeyondEnd and n moves to s.
            if (t == 1 || (t == 0 && !SamePointLoose(*s, *q) && ClassifyPointSegment(*s, *q, *n) == kBeyondEnd))
                n = s;
        }
        // Returning to p normally closes the ring. If p itself lies within tolerance on a straight
        // side, the wrap can pass over it, and then meeting the first chosen corner again ends the
        // loop.
        if (n == p || n == firstChosen) break;
        if (!firstChosen) firstChosen = n;
        AppendVertex(hull, DupVertex(n));
        ++hull->count;
        q = n;
    }
    RemoveRedundantVertices(hull);
    // Callers read hull->area, so it has to be computed after the redundant vertices are gone.
    ComputePolygonArea(hull);
    return hull;
}

// polygon->area is used as stored and must be up to date. An area of 80 in a hull of 100 passes a
// ratio of 0.75, since 80 > 75; equality does not pass.
int FillsHullBeyond(const NestPolygon* polygon, double ratio) {
    if (!polygon) return 0;
    NestPolygon* hull = ConvexHullPolygon(polygon);
    const int r = polygon->area > hull->area * ratio ? 1 : 0;
    FreePolygonList(hull);
    return r;
}

// Tries each edge direction as the box's axis and keeps the box whose shorter side is smallest,
// the earlier edge winning ties. A square standing on its corner with diagonals of 2 has an
// upright box of 2 by 2, but 1.414 by 1.414 along its edges.
void NarrowestBox(const NestPolygon* polygon, NestBox* box) {
    GetPolygonBox(polygon, box);
    double best = 1e32;
    const PolyVertex* e = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, e = e->next) {
        const double a = VectorAngle(e->next->y - e->y, e->next->x - e->x);
        // Turning by minus the edge's angle lays that edge parallel to the x axis.
        const double c = std::cos(-a), s = std::sin(-a);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        const PolyVertex* v = polygon->head;
        for (int32_t k = 0; k < polygon->count; ++k, v = v->next) {
            const double x = v->x * c - v->y * s, y = v->x * s + v->y * c;
            x0 = std::fmin(x0, x);
            x1 = std::fmax(x1, x);
            y0 = std::fmin(y0, y);
            y1 = std::fmax(y1, y);
        }
        const double side = std::fmin(x1 - x0, y1 - y0);
        if (side < best) {
            best = side;
            // These coordinates belong to the frame turned about the origin, so the box gives the
            // extents but not the polygon's place in the original frame.
            SetBox(x0, y0, x1, y1, box);
        }
    }
}

namespace {

// The band scan of MaxXInBand with the axes named: `u` across the band (the
// coordinate the band limits), `w` the coordinate whose greatest value is
// sought.
struct BandScan {
    // best means nothing until found is set. The first offer is taken whatever its value, so an
    // all-negative maximum is not lost to the initial 0.
    bool found = false;
    double best = 0;
    void Offer(double w) {
        if (!found || w > best) best = w;
        found = true;
    }
};

// Along a straight edge w peaks at an end or where the edge leaves the band, so the scan offers
// the vertices in the band first and then the crossings with its limits a and b. With stop set it
// returns as soon as best exceeds stopAbove, and best is then not necessarily the maximum.
template <class U, class W, class Cross>
BandScan ScanBand(const NestPolygon* polygon, double a, double b, U u, W w, Cross crossAt,
                  double stopAbove, bool stop) {
    BandScan scan;
    const PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next)
        if (u(v) >= a - 0.0001 && u(v) <= b + 0.0001) scan.Offer(w(v));
    if (stop && scan.found && scan.best > stopAbove) return scan;
    v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        const PolyVertex* t = v->next;
        const double u1 = u(v), u2 = u(t);
        // Both ends strictly inside were already offered by the vertex pass.
        if (u1 > a && u1 < b && u2 > a && u2 < b) continue;
        if ((u1 > b && u2 > b) || (u1 < a && u2 < a)) continue;
        // A crossing lies between the edge's ends, so an edge with both ends below best cannot
        // raise it.
        if (scan.found && w(v) < scan.best && w(t) < scan.best) continue;
        // Edges this flat across the band would trip the W2 or W3 check in the crossing functions,
        // which use the same 0.0001 limit.
        if (std::fabs(u1 - u2) < 0.0001) {
            scan.Offer(std::fmax(w(v), w(t)));
        } else {
            // A negative product means the limit lies strictly between the ends. An edge passing
            // through the whole band offers both crossings: (0,0)-(10,10) with a band of y from 2
            // to 4 offers x = 2 and x = 4.
            if ((u1 - a) * (u2 - a) < 0) scan.Offer(crossAt(v, t, a));
            if ((u1 - b) * (u2 - b) < 0) scan.Offer(crossAt(v, t, b));
        }
        if (stop && scan.found && scan.best > stopAbove) return scan;
    }
    return scan;
}

}  // namespace

double MaxXInBand(const NestPolygon* polygon, double a, double b) {
    if (!polygon || !polygon->head) return 0;
    BandScan s = ScanBand(
        polygon, a, b, [](const PolyVertex* v) { return v->y; }, [](const PolyVertex* v) { return v->x; },
        [](const PolyVertex* p, const PolyVertex* q, double y) { return XAtYOf(p, q, y); }, 0, false);
    // A result of 0 can also mean that nothing lies in the band or that there is no polygon.
    return s.found ? s.best : 0;
}

// The axes are swapped against MaxXInBand: the band limits x and the height is sought. Only
// exceeding h matters, so the scan may stop early; reaching exactly h gives 0.
int RisesAboveInBand(const NestPolygon* polygon, double a, double b, double h) {
    if (!polygon || !polygon->head) return 0;
    BandScan s = ScanBand(
        polygon, a, b, [](const PolyVertex* v) { return v->x; }, [](const PolyVertex* v) { return v->y; },
        [](const PolyVertex* p, const PolyVertex* q, double x) { return YAtXOf(p, q, x); }, h, true);
    return (s.found && s.best > h) ? 1 : 0;
}

// Interpolates along the infinite line, so x may lie outside the edge. From (0,0) to (4,8) at x =
// 1, num is 8 and den is 4, giving y = 2. The ends must differ by at least 0.0001 in x.
double YAtXOf(const PolyVertex* from, const PolyVertex* to, double x) {
    double den = to->x - from->x;
    if (std::fabs(den) < 0.0001) InternalCheck("W2");
    double num = (to->y - from->y) * (x - from->x);
    if (std::fabs(den) <= 1) {
        num *= 1000;
        den *= 1000;
    }
    return from->y + num / den;
}

double XAtYOf(const PolyVertex* from, const PolyVertex* to, double y) {
    double den = to->y - from->y;
    if (std::fabs(den) < 0.0001) InternalCheck("W3");
    double num = (to->x - from->x) * (y - from->y);
    if (std::fabs(den) <= 1) {
        num *= 1000;
        den *= 1000;
    }
    return from->x + num / den;
}

double YAtX(const SweepEdge* edge, double x) { return YAtXOf(edge->from, edge->to, x); }
double XAtY(const SweepEdge* edge, double y) { return XAtYOf(edge->from, edge->to, y); }

// ---- Intersections ----------------------------------------------------------------------

int LineIntersectionXY(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y,
                       double q2x, double q2y, double* x, double* y) {
    // Shared end points are returned as they are, so that touching edges
    // meet at exactly their common vertex.
    if ((p1x == q1x && p1y == q1y) || (p1x == q2x && p1y == q2y)) {
        *x = p1x;
        *y = p1y;
        return 1;
    }
    if ((p2x == q1x && p2y == q1y) || (p2x == q2x && p2y == q2y)) {
        *x = p2x;
        *y = p2y;
        return 1;
    }
    // det is the cross product of the two directions, near zero for parallel lines. Collinear
    // edges with an identical end never get here, so they still report that point.
    const double det = (p2x - p1x) * (q2y - q1y) - (q2x - q1x) * (p2y - p1y);
    // x and y stay unwritten on this return, so callers must check the result before reading them.
    if (std::fabs(det) < 1e-8) return 0;
    // a and b are the cross products of each line's two points. For (0,0)-(10,0) and (4,-1)-(4,1),
    // det is 20, a is 0 and b is 8, so x = 80/20 = 4 and y = 0.
    const double a = p1x * p2y - p1y * p2x;
    const double b = q1x * q2y - q1y * q2x;
    *x = (a * (q1x - q2x) - b * (p1x - p2x)) / det;
    *y = ((p2y - p1y) * b - (q2y - q1y) * a) / det;
    return 1;
}

// The edges are treated as infinite lines, so a hit may lie off both of them;
// LineLineIntersections filters with IsPointOnSegment.
int LineIntersection(ArcVertex* out, const ArcVertex* e1, const ArcVertex* e2) {
    out->bulge = 0;
    return LineIntersectionXY(e1->x, e1->y, e1->next->x, e1->next->y, e2->x, e2->y, e2->next->x,
                              e2->next->y, &out->x, &out->y);
}

int CircleIntersection(ArcVertex* out1, ArcVertex* out2, double c1x, double c1y, double r1,
                       double c2x, double c2y, double r2) {
    r1 = std::fabs(r1);
    r2 = std::fabs(r2);
    const double c = std::hypot(c2x - c1x, c2y - c1y);
    out1->bulge = out2->bulge = 0;
    if (c < 0.0001 && std::fabs(r1 - r2) < 0.0001) return 4;
    // True crossings only: the 0.0001 margins leave touching circles to the branches below. Added
    // in pairs, these conditions also force c and r1 to be at least 0.0001, so the division that
    // follows has a nonzero divisor.
    if (c <= r1 + r2 - 0.0001 && r2 <= r1 + c - 0.0001 && r1 <= r2 + c - 0.0001) {
        // The law of cosines gives the angle at centre 1 between the centre line and a crossing.
        // Centres (0,0) and (6,0) with radii of 5 give k = 36/60 = 0.6 and the points (3,4) and
        // (3,-4). The clamp keeps rounding from pushing k outside the domain of acos.
        double k = (r1 * r1 - r2 * r2 + c * c) / (2 * r1 * c);
        k = std::fmax(-1.0, std::fmin(1.0, k));
        const double m = std::acos(k);
        const double al = std::atan2(c2y - c1y, c2x - c1x);
        out1->x = c1x + r1 * std::cos(al + m);
        out1->y = c1y + r1 * std::sin(al + m);
        out2->x = c1x + r1 * std::cos(al - m);
        out2->y = c1y + r1 * std::sin(al - m);
        // Crossings closer than 0.0001 are merged into their midpoint and reported as one.
        if (std::hypot(out1->x - out2->x, out1->y - out2->y) >= 0.0001) return 2;
        out1->x = (out1->x + out2->x) * 0.5;
        out1->y = (out1->y + out2->y) * 0.5;
        return 1;
    }
    // Touching from outside: the point divides the centre line in the ratio of the radii. Radii 2
    // and 3 with centres (0,0) and (5,0) give x = 10/5 = 2. Only out1 is set when 1 is returned.
    if (std::fabs(c - (r1 + r2)) < 0.0001 && r1 + r2 > 0) {
        out1->x = (r1 * c2x + r2 * c1x) / (r1 + r2);
        out1->y = (r1 * c2y + r2 * c1y) / (r1 + r2);
        return 1;
    }
    // Circle 2 touches circle 1 from inside, so the point lies on the ray from centre 1 through
    // centre 2 at distance r1. The next branch is the mirrored case.
    if (c > 0 && std::fabs(r1 - (r2 + c)) < 0.0001) {
        out1->x = c1x + r1 * (c2x - c1x) / c;
        out1->y = c1y + r1 * (c2y - c1y) / c;
        return 1;
    }
    if (c > 0 && std::fabs(r2 - (r1 + c)) < 0.0001) {
        out1->x = c2x + r2 * (c1x - c2x) / c;
        out1->y = c2y + r2 * (c1y - c2y) / c;
        return 1;
    }
    return 0;
}

// Intersects the edge's infinite line with the full circle; LineArcIntersections narrows the
// points to the actual edge and arc. The order of the two points follows the edge only in the
// slanted case.
int LineCircleIntersection(ArcVertex* out1, ArcVertex* out2, const ArcVertex* edge, double cx,
                           double cy, double r) {
    r = std::fabs(r);
    const ArcVertex* p1 = edge;
    const ArcVertex* p2 = edge->next;
    out1->bulge = out2->bulge = 0;
    // Foot of the centre: the edge's line against the perpendicular through it.
    const double ex = p2->x - p1->x, ey = p2->y - p1->y;
    double fx, fy;
    // The determinant equals the edge's squared length here, so an edge shorter than 0.0001 has no
    // usable direction and yields 0, unless a shared point answered first.
    if (!LineIntersectionXY(p1->x, p1->y, p2->x, p2->y, cx, cy, cx - ey, cy + ex, &fx, &fy)) return 0;
    const double l = std::hypot(fx - cx, fy - cy);
    if (std::fabs(l - r) < 0.0001) {
        out1->x = fx;
        out1->y = fy;
        return 1;
    }
    if (l - r > 0.0001) return 0;
    // Vertical edges, like the horizontal ones at the end, keep their own coordinate exactly and
    // solve the circle equation for the other.
    if (std::fabs(p1->x - p2->x) < 0.0001) {
        const double disc = r * r - (p1->x - cx) * (p1->x - cx);
        if (disc < 0) return 0;
        out1->x = out2->x = p1->x;
        out1->y = cy + std::sqrt(disc);
        out2->y = cy - std::sqrt(disc);
        return 2;
    }
    if (std::fabs(p1->y - p2->y) >= 0.0001) {
        // The angle is measured from the y axis, as atan2 receives dx first, which is why sin goes
        // with x and cos with y below.
        const double beta = std::atan2(p2->x - p1->x, p2->y - p1->y);
        // h is half the chord: with r = 5 and the foot 3 from the centre it is 4, and the points
        // lie 4 either way from the foot along the edge.
        const double h = std::sqrt(std::fmax(0.0, r * r - l * l));
        out1->x = fx + h * std::sin(beta);
        out1->y = fy + h * std::cos(beta);
        out2->x = fx - h * std::sin(beta);
        out2->y = fy - h * std::cos(beta);
        return 2;
    }
    const double disc = r * r - (p1->y - cy) * (p1->y - cy);
    if (disc < 0) return 0;
    out1->y = out2->y = p1->y;
    out1->x = cx + std::sqrt(disc);
    out2->x = cx - std::sqrt(disc);
    return 2;
}

// A point on both segments is handed to AddIntersectionPoint and not used here again; otherwise it
// is freed. Parallel edges add nothing unless they have an identical end point.
void LineLineIntersections(const ArcVertex* e1, const ArcVertex* e2, ArcVertex** list) {
    ArcVertex* p = NewArcVertex();
    if (LineIntersection(p, e1, e2) && IsPointOnSegment(p, e1) && IsPointOnSegment(p, e2)) {
        AddIntersectionPoint(p, list);
        return;
    }
    FreeArcVertices(p, 1);
}

void LineArcIntersections(const ArcVertex* line, const ArcVertex* arc, ArcVertex** list) {
    double cx, cy, r;
    ArcCircle(arc, arc->next, &cx, &cy, &r);
    ArcVertex* p1 = NewArcVertex();
    ArcVertex* p2 = NewArcVertex();
    const int n = LineCircleIntersection(p1, p2, line, cx, cy, r);
    ArcVertex* pts[2] = {p1, p2};
    for (int i = 0; i < 2; ++i) {
        // i < n must come first, because a point beyond the count may hold no computed
        // coordinates. Each vertex is either handed on or freed, exactly once.
        if (i < n && IsPointOnSegment(pts[i], line) && IsPointOnArc(pts[i], arc))
            AddIntersectionPoint(pts[i], list);
        else
            FreeArcVertices(pts[i], 1);
    }
}

void ArcArcIntersections(const ArcVertex* a1, const ArcVertex* a2, ArcVertex** list) {
    double c1x, c1y, r1, c2x, c2y, r2;
    ArcCircle(a1, a1->next, &c1x, &c1y, &r1);
    ArcCircle(a2, a2->next, &c2x, &c2y, &r2);
    ArcVertex* p1 = NewArcVertex();
    ArcVertex* p2 = NewArcVertex();
    const int n = CircleIntersection(p1, p2, c1x, c1y, r1, c2x, c2y, r2);
    if (n == 4) {
        FreeArcVertices(p1, 1);
        FreeArcVertices(p2, 1);
        // Arcs on the same circle have no isolated crossings, so their overlap is marked by the
        // ends of each arc that lie on the other. The ends still belong to their contours, so
        // duplicates are added. Identical arcs offer each common end twice.
        const ArcVertex* ends[4] = {a1, a1->next, a2, a2->next};
        for (int i = 0; i < 4; ++i) {
            const ArcVertex* other = i < 2 ? a2 : a1;
            if (IsPointOnArc(ends[i], other)) AddIntersectionPoint(DupArcVertexStraight(ends[i]), list);
        }
        return;
    }
    ArcVertex* pts[2] = {p1, p2};
    for (int i = 0; i < 2; ++i) {
        // The points come from the full circles, so each must lie on both arcs to count.
        if (i < n && IsPointOnArc(pts[i], a1) && IsPointOnArc(pts[i], a2))
            AddIntersectionPoint(pts[i], list);
        else
            FreeArcVertices(pts[i], 1);
    }
}

}  // namespace tsl
