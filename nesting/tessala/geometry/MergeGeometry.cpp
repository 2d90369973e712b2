// Edge splitting, point-on-edge tests, direction comparison and containment
// for the contour merge (see MergeGeometry.h).
#include "nesting/tessala/geometry/MergeGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/Check.h"

namespace tsl {

namespace {

// Supplies the geometry for merging contours whose edges may be straight or arcs. ArcCircle turns
// a chord and bulge into a circle, and the on-arc test, the split angles, the tangents and the ray
// counting all start from it, so they agree on where an arc runs. Intersection points go from
// AddIntersectionPoint through InsertIntersectionPoints into both rings, where the bulge of a cut
// arc is divided between its two pieces. Where two edges leave a point together,
// ResolveParallelStart walks on with CompareEdgeDirections until they part. No state is kept
// between calls.
inline double Sign(double v) { return v > 0 ? 1.0 : -1.0; }

// A zero vector stays zero instead of being divided by its length, so the tangent functions return
// (0, 0) for a straight edge without length.
void Normalise(double* dx, double* dy) {
    const double l = std::hypot(*dx, *dy);
    if (l > 0) {
        *dx /= l;
        *dy /= l;
    }
}

}  // namespace

// ---- Arc quantities -------------------------------------------------------------

void ArcCircle(const ArcVertex* v, const ArcVertex* w, double* cx, double* cy, double* r) {
    const double b = v->bulge;
    const double dx = w->x - v->x, dy = w->y - v->y;
    const double c = std::hypot(dx, dy);
    const double mx = (v->x + w->x) * 0.5, my = (v->y + w->y) * 0.5;
    // Coincident ends or a zero bulge define no circle. The chord's midpoint and radius 0 are
    // returned, and the divisions by c and b below are never reached.
    if (c <= 0 || b == 0) {
        *cx = mx;
        *cy = my;
        *r = 0;
        return;
    }
    // With b = tan(theta/4): the centre sits (c/2)*cot(theta/2) along the
    // chord's left normal, cot(theta/2) = (1 - b^2) / (2b), which is negative
    // for clockwise arcs and for arcs of more than a half turn.
    const double k = (1 - b * b) / (2 * b);
    *cx = mx - dy / c * (c / 2) * k;
    *cy = my + dx / c * (c / 2) * k;
    *r = (c / 2) * (1 + b * b) / (2 * std::fabs(b));
}

// The caller owns the returned vertex and has to free it. Its bulge field holds a radius, so it
// must not be linked into a contour as an edge.
ArcVertex* GetArcCenter(const ArcVertex* v) {
    ArcVertex* c = NewArcVertex();
    ArcCircle(v, v->next, &c->x, &c->y, &c->bulge);
    return c;
}

double ArcRadius(const ArcVertex* v, const ArcVertex* w) {
    // This is sin(theta/2), as theta = 4*atan(bulge). With bulge 1 and a chord of 2 the sine is 1
    // and the radius 1; a straight edge gives 0 and returns radius 0.
    const double s = std::fabs(std::sin(2 * std::atan(v->bulge)));
    if (s == 0) return 0;
    return (std::hypot(w->x - v->x, w->y - v->y) / 2) / s;
}

void ArcCenterFromEnds(const ArcVertex* v, const ArcVertex* w, double* cx, double* cy, double* r) {
    double theta = 4 * std::atan(v->bulge);
    const double dx = w->x - v->x, dy = w->y - v->y;
    const double c = std::hypot(dx, dy);
    bool left = theta > 0;
    // An arc of more than half a turn is handled as the remaining part of the same circle. That
    // part has the same chord and radius, but the centre lies on the other side of the chord as
    // seen from it, hence the flip of left.
    if (std::fabs(theta) > M_PI) {
        theta = kFullTurn - std::fabs(theta);
        left = !left;
    }
    const double h = c / 2;
    const double s = std::fabs(std::sin(theta / 2));
    *r = s > 0 ? h / s : 0;
    // Pythagoras on radius and half chord: with a chord of 6 and a radius of 5, h is 3, d2 is 16
    // and the centre sits 4 off the chord.
    const double d2 = *r * *r - h * h;
    const double d = d2 > 0.001 ? std::sqrt(d2) : 0.0;
    const double nx = c > 0 ? -dy / c : 0, ny = c > 0 ? dx / c : 0;
    const double side = left ? 1 : -1;
    *cx = (v->x + w->x) * 0.5 + side * d * nx;
    *cy = (v->y + w->y) * 0.5 + side * d * ny;
}

double EdgeLength(const ArcVertex* v, const ArcVertex* w) {
    // Arc length is radius times included angle: bulge 1 over a chord of 2 gives 1 * pi. The
    // absolute value makes clockwise arcs positive too.
    if (std::fabs(v->bulge) >= 0.0001) return std::fabs(ArcRadius(v, w) * 4 * std::atan(v->bulge));
    const double d2 = SquaredDistance(*v, *w);
    // Straight edges shorter than 0.0001 count as having no length at all.
    return d2 < 1e-8 ? 0.0 : std::sqrt(d2);
}

// ---- Point tests --------------------------------------------------------------------

int IsPointOnSegment(const ArcVertex* p, const ArcVertex* v) {
    const ArcVertex* w = v->next;
    if (LineDistanceXY(p->x, p->y, v->x, v->y, w->x, w->y) > 0.0001) return 0;
    const double dx = v->x - w->x, dy = v->y - w->y;
    if (std::fabs(dx) > 0.0001 || std::fabs(dy) > 0.0001) {
        // The parameter runs from 0 at w to 1 at v. Dividing by the larger of the two extents
        // keeps the quotient stable for nearly level or upright edges.
        const double t = std::fabs(dx) >= std::fabs(dy) ? (p->x - w->x) / dx : (p->y - w->y) / dy;
        if (t >= 0 && t <= 1) return 1;
    }
    // Catches points just beyond an end, and edges too short for the parameter to mean anything;
    // within 0.0001 of either end is accepted.
    if (SquaredDistance(*p, *v) < 1e-8 || SquaredDistance(*p, *w) < 1e-8) return 1;
    return 0;
}

int IsPointOnArc(const ArcVertex* p, const ArcVertex* v) {
    const ArcVertex* w = v->next;
    double cx, cy, r;
    ArcCircle(v, w, &cx, &cy, &r);
    if (std::fabs(std::hypot(p->x - cx, p->y - cy) - r) > 0.0001) return 0;
    // The arc lies on one side of its chord, whatever its size.
    const double cross = (w->x - v->x) * (p->y - v->y) - (w->y - v->y) * (p->x - v->x);
    // A counter-clockwise arc bulges to the right of its chord. From (0,0) to (2,0) with bulge 1
    // it passes (1,-1), where cross is -2; for a clockwise arc the sign factor mirrors the test.
    if (cross * Sign(v->bulge) <= 0) return 1;
    if (SquaredDistance(*p, *v) < 1e-8 || SquaredDistance(*p, *w) < 1e-8) return 1;
    return 0;
}

// ---- Splitting edges ----------------------------------------------------------------

void AddIntersectionPoint(ArcVertex* p, ArcVertex** list) {
    ArcVertex** slot = list;
    while (*slot) {
        // The first point stored at a place wins, and a later one is freed along with its id. The
        // caller must therefore not use p after this call.
        if (SquaredDistance(**slot, *p) < 0.000199 * 0.000199) {
            FreeArcVertices(p, 1);
            return;
        }
        slot = &(*slot)->next;
    }
    // The link fields and the visited flag are reset here, but the intersection id is left as the
    // caller set it.
    p->bulge = -1;
    VisitedFlag(p) = 0;
    p->next = nullptr;
    p->prev = nullptr;
    *slot = p;
}

void FreeIntersectionList(ArcVertex* list) {
    while (list) {
        // The successor is read before the vertex is freed, as the link would be gone afterwards.
        ArcVertex* next = list->next;
        FreeArcVertices(list, 1);
        list = next;
    }
}

namespace {

// Takes over p and keeps both link directions and the vertex count in step. The bulges of v and p
// are left to the callers.
void LinkArcAfter(NestContour* contour, ArcVertex* v, ArcVertex* p) {
    ArcVertex* w = v->next;
    p->prev = v;
    p->next = w;
    v->next = p;
    w->prev = p;
    ++contour->count;
}

// An intersection within 0.000099 of an end gives that end its id instead of
// splitting the edge; true when p was absorbed (and freed).
bool AbsorbAtEnd(ArcVertex* p, ArcVertex* v) {
    ArcVertex* w = v->next;
    const double lim = 0.000099 * 0.000099;
    // An end that already carries an id is not overwritten. The point is then linked in as a
    // vertex of its own, however close it lies, so that both ids survive.
    if (SquaredDistance(*p, *v) < lim && IntersectionId(v) == 0) {
        IntersectionId(v) = IntersectionId(p);
        FreeArcVertices(p, 1);
        return true;
    }
    if (SquaredDistance(*p, *w) < lim && IntersectionId(w) == 0) {
        IntersectionId(w) = IntersectionId(p);
        FreeArcVertices(p, 1);
        return true;
    }
    return false;
}

}  // namespace

// Takes ownership of p, which is either linked in or freed by the absorption. v must be a vertex
// of contour, and its own bulge is left as it is.
void InsertPointOnLine(ArcVertex* p, NestContour* contour, ArcVertex* v) {
    if (AbsorbAtEnd(p, v)) return;
    p->bulge = 0;
    LinkArcAfter(contour, v, p);
}

namespace {

// Returns the angle travelled along the arc from v to p, held between 0 and the included angle
// stored in *total. The two bulge functions rely on that range, since neither piece can then turn
// against the arc.
double SubArcAngle(const ArcVertex* p, const ArcVertex* v, double* total) {
    const double big = std::fabs(4 * std::atan(v->bulge));
    *total = big;
    double cx, cy, rad;
    ArcCircle(v, v->next, &cx, &cy, &rad);
    // The larger of the arc's radius and p's distance from the centre is used, so a point slightly
    // off the circle does not inflate the angle. The cosine rule then gives the angle between the
    // two radii.
    const double r = std::fmax(rad, std::hypot(p->x - cx, p->y - cy));
    const double c = std::hypot(p->x - v->x, p->y - v->y);
    double k = 1 - c * c / (2 * r * r);
    // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
    k = std::fmax(-1.0, std::fmin(1.0, k));
    const double theta = std::acos(k);
    const double cross = (v->x - cx) * (p->y - cy) - (v->y - cy) * (p->x - cx);
    // p lies within half a turn of v in the arc's own direction, so theta is the angle travelled,
    // cut off at the arc's end.
    if (cross * Sign(v->bulge) >= 0) return std::fmin(theta, big);
    const double other = kFullTurn - theta;
    // p lies on the missing part of the circle and snaps to the nearer end. For a quarter arc the
    // limit is 135 degrees: a point 10 degrees behind v gives 0, one 170 degrees behind gives the
    // full angle.
    if (other > big) return theta > M_PI - big / 2 ? big : 0.0;
    return other;
}

}  // namespace

// Bulge of the piece from v to p. Halving a half circle of bulge 1 gives an angle of pi/2 and a
// bulge of tan(pi/8), about 0.414.
double SubArcBulgeBefore(const ArcVertex* p, const ArcVertex* v) {
    double total;
    const double a = SubArcAngle(p, v, &total);
    return Sign(v->bulge) * std::tan(a / 4);
}

// Bulge of the piece from p to the arc's end. It uses the angle that the first piece leaves over,
// so the two always add up to the original arc.
double SubArcBulgeAfter(const ArcVertex* p, const ArcVertex* v) {
    double total;
    const double a = SubArcAngle(p, v, &total);
    return Sign(v->bulge) * std::tan(total / 4 - a / 4);
}

void InsertPointOnArc(ArcVertex* p, NestContour* contour, ArcVertex* v) {
    if (AbsorbAtEnd(p, v)) return;
    // Both bulges have to be computed before p is linked in, because they read v->next and
    // v->bulge as the whole arc.
    const double before = SubArcBulgeBefore(p, v);
    const double after = SubArcBulgeAfter(p, v);
    LinkArcAfter(contour, v, p);
    v->bulge = before;
    p->bulge = after;
}

namespace {

// The edges of a contour as they were before any point went in, sorted by
// their box's min x. A point can only lie on (a piece of) an edge whose box,
// widened by 0.001, holds it; the pieces of one original edge are the chain
// from its start vertex to the next original vertex.
class OriginalEdges {
public:
    // Must be built before the first insertion. The vertex pointers stay usable afterwards because
    // inserting links new vertices in between without moving existing ones.
    explicit OriginalEdges(NestContour* c) {
        ArcVertex* v = c->head;
        for (int32_t i = 0; i < c->count; ++i, v = v->next) starts_.push_back(v);
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            NestBox b;
            if (std::fabs(starts_[i]->bulge) >= 0.0001)
                ArcBox(starts_[i], starts_[i]->next, &b);
            else
                SetBox(std::fmin(starts_[i]->x, starts_[i]->next->x), std::fmin(starts_[i]->y, starts_[i]->next->y),
                       std::fmax(starts_[i]->x, starts_[i]->next->x), std::fmax(starts_[i]->y, starts_[i]->next->y), &b);
            boxes_.push_back(b);
            widest_ = std::fmax(widest_, b.width);
        }
        order_.resize(starts_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        std::sort(order_.begin(), order_.end(), [&](std::size_t p, std::size_t q) { return boxes_[p].minX < boxes_[q].minX; });
    }
    // Original edges whose widened box holds (x, y), in ring order.
    std::vector<std::size_t> Near(double x, double y) const {
        const double m = 0.001;
        std::vector<std::size_t> hits;
        // No edge is wider than widest_, so a box that starts further left than this cannot reach
        // x. With a widest edge of 10 and x = 25 the scan covers min x from 14.999 to 25.001.
        auto lo = std::lower_bound(order_.begin(), order_.end(), x - widest_ - m,
                                   [&](std::size_t k, double key) { return boxes_[k].minX < key; });
        for (auto it = lo; it != order_.end() && boxes_[*it].minX <= x + m; ++it) {
            const NestBox& b = boxes_[*it];
            if (x <= b.maxX + m && y >= b.minY - m && y <= b.maxY + m) hits.push_back(*it);
        }
        // The scan yields hits by min x. Sorting the indices restores ring order, on which the tie
        // rule in InsertIntersectionPoints depends.
        std::sort(hits.begin(), hits.end());
        return hits;
    }
    ArcVertex* Start(std::size_t i) const { return starts_[i]; }
    // The modulus closes the ring: the last edge ends at the first vertex.
    ArcVertex* End(std::size_t i) const { return starts_[(i + 1) % starts_.size()]; }

private:
    std::vector<ArcVertex*> starts_;
    std::vector<NestBox> boxes_;
    std::vector<std::size_t> order_;
    double widest_ = 0;
};

// The score is the distance of p from the edge's line or circle, smaller being better. A point
// that is not on the edge also returns 0, so callers must check *on before comparing.
double PointScore(const ArcVertex* p, const ArcVertex* e, bool* on) {
    if (std::fabs(e->bulge) >= 0.0001) {
        *on = IsPointOnArc(p, e) != 0;
        if (!*on) return 0;
        double cx, cy, r;
        ArcCircle(e, e->next, &cx, &cy, &r);
        return std::fabs(std::hypot(p->x - cx, p->y - cy) - r);
    }
    *on = IsPointOnSegment(p, e) != 0;
    return *on ? LineDistanceXY(p->x, p->y, e->x, e->y, e->next->x, e->next->y) : 0;
}

}  // namespace

// Puts a copy of every listed point into both contours. The list itself is left unchanged and
// stays with the caller; if either contour is empty, neither is touched.
void InsertIntersectionPoints(NestContour* a, NestContour* b, const ArcVertex* list) {
    if (!a->head || !b->head) return;
    // Both indexes describe the rings as they are before any point goes in, so they are built
    // ahead of the loop.
    const OriginalEdges ea(a), eb(b);
    for (const ArcVertex* p = list; p; p = p->next) {
        NestContour* both[2] = {a, b};
        const OriginalEdges* edges[2] = {&ea, &eb};
        for (int side = 0; side < 2; ++side) {
            NestContour* c = both[side];
            ArcVertex* best = nullptr;
            double bestScore = 1e32;
            // The first edge in ring order with the smallest score wins.
            for (std::size_t i : edges[side]->Near(p->x, p->y)) {
                // Walks the pieces that earlier points have already cut from this original edge,
                // so the new point lands on the right piece.
                for (ArcVertex* e = edges[side]->Start(i); e != edges[side]->End(i); e = e->next) {
                    bool on;
                    const double score = PointScore(p, e, &on);
                    if (on && score < bestScore) {
                        bestScore = score;
                        best = e;
                    }
                }
            }
            // If no edge accepts the point, it goes in at the head edge, so each contour still
            // receives its id.
            if (!best) best = c->head;
            // Each contour needs its own copy, because the insert functions link it into the ring
            // or free it.
            ArcVertex* q = DupArcVertexStraight(p);
            if (std::fabs(best->bulge) >= 0.0001)
                InsertPointOnArc(q, c, best);
            else
                InsertPointOnLine(q, c, best);
        }
    }
}

// A one-vertex contour stores its centre in x and y and its radius in bulge, the sign giving the
// direction. Centre (5,5) with radius 2 becomes (3,5) and (7,5), both with bulge 1; a null contour
// or another count is left alone.
void CircleToArcs(NestContour* contour) {
    if (!contour || contour->count != 1) return;
    ArcVertex* v = contour->head;
    const double x = v->x, y = v->y, r = v->bulge;
    ArcVertex* w = NewArcVertex();
    v->x = x - r;
    v->y = y;
    v->bulge = Sign(r);
    w->x = x + r;
    w->y = y;
    w->bulge = Sign(r);
    AppendArcVertex(contour, w);
    contour->count = 2;
}

// ---- Directions ----------------------------------------------------------------------

void EdgeStartTangent(double* dx, double* dy, const ArcVertex* v) {
    // The tangent is the radius vector turned a quarter left, or right for a clockwise arc. With
    // the centre at the origin and v at (1,0), a counter-clockwise arc starts towards (0,1).
    if (std::fabs(v->bulge) >= 0.0001) {
        double cx, cy, r;
        ArcCircle(v, v->next, &cx, &cy, &r);
        const double h = v->bulge > 0 ? 1 : -1;
        *dx = (cy - v->y) * h;
        *dy = (v->x - cx) * h;
    } else {
        *dx = v->next->x - v->x;
        *dy = v->next->y - v->y;
    }
    Normalise(dx, dy);
}

void EdgeEndTangent(double* dx, double* dy, const ArcVertex* v) {
    // The arriving edge is stored in the previous vertex, so its bulge decides between arc and
    // line, while the tangent is taken at v.
    const ArcVertex* w = v->prev;
    if (std::fabs(w->bulge) >= 0.0001) {
        double cx, cy, r;
        ArcCircle(w, v, &cx, &cy, &r);
        const double h = w->bulge > 0 ? 1 : -1;
        *dx = (cy - v->y) * h;
        *dy = (v->x - cx) * h;
    } else {
        *dx = v->x - w->x;
        *dy = v->y - w->y;
    }
    Normalise(dx, dy);
}

namespace {

// The point reached from `from` by turning about the arc's centre by `angle`.
void TurnAbout(const ArcVertex* arcStart, const ArcVertex* from, double angle, double* x, double* y) {
    // The centre is taken from arcStart's own edge. A positive angle turns counter-clockwise.
    double cx, cy, r;
    ArcCircle(arcStart, arcStart->next, &cx, &cy, &r);
    const double c = std::cos(angle), s = std::sin(angle);
    const double ox = from->x - cx, oy = from->y - cy;
    *x = cx + ox * c - oy * s;
    *y = cy + ox * s + oy * c;
}

// For unit vectors the cross product is the sine of the angle between them, so directions within
// about 0.0001 radians count as parallel, whether they point the same way or opposite ways.
int ByCross(double e) {
    if (e > 0.0001) return 1;
    if (e < -0.0001) return 2;
    return 0;
}

}  // namespace

// With kind 1 both edges leave the common point; otherwise x arrives there and y leaves. The point
// is read from y's start, so the caller must have the two edges meeting there.
int CompareEdgeDirections(const ArcVertex* x, const ArcVertex* y, int kind) {
    const double px = y->x, py = y->y;
    double t1x, t1y, t2x, t2y;
    if (kind == 1)
        EdgeStartTangent(&t1x, &t1y, x);
    else
        EdgeEndTangent(&t1x, &t1y, x->next);
    EdgeStartTangent(&t2x, &t2y, y);
    // Clearly different tangents settle the answer. The rest handles tangents that are parallel,
    // where curvature has to decide.
    int r = ByCross(t1x * t2y - t1y * t2x);
    if (r) return r;
    const bool arcX = std::fabs(x->bulge) > 0.0001, arcY = std::fabs(y->bulge) > 0.0001;
    // The smaller radius serves as a common arc length, so a turn is at most one radian. With
    // radii 2 and 5, a is 2 and the arcs turn by 1 and 0.4 radians.
    double a = 1e300;
    if (arcX) a = std::fmin(a, ArcRadius(x, x->next));
    if (arcY) a = std::fmin(a, ArcRadius(y, y->next));
    double dot = t1x * t2x + t1y * t2y;
    // Replaces the tangent by the chord from the common point to the place reached after arc
    // length a, which shows the side the arc curves to.
    auto forward = [&](const ArcVertex* arc, double* tx, double* ty) {
        const double rad = ArcRadius(arc, arc->next);
        double qx, qy;
        TurnAbout(arc, arc, Sign(arc->bulge) * a / rad, &qx, &qy);
        *tx = qx - px;
        *ty = qy - py;
        Normalise(tx, ty);
    };
    // The same for an arriving arc: the chord runs from the place at arc length a before its end
    // to the common point.
    auto backward = [&](const ArcVertex* arc, double* tx, double* ty) {
        const double rad = ArcRadius(arc, arc->next);
        double qx, qy;
        TurnAbout(arc, arc->next, -Sign(arc->bulge) * a / rad, &qx, &qy);
        *tx = px - qx;
        *ty = py - qy;
        Normalise(tx, ty);
    };
    if (kind == 1) {
        if (arcX) forward(x, &t1x, &t1y);
        if (arcY) forward(y, &t2x, &t2y);
    } else {
        // Two straight edges have no curvature to consult. They either continue straight on or
        // fold back, which stays undecided.
        if (!arcX && !arcY) return dot > 0.0001 ? 0 : -1;
        if (arcX && !arcY) {
            // An arc running smoothly into a line counts as straight on; its curvature matters
            // only when the line doubles back.
            if (dot > 0.0001) return 0;
            backward(x, &t1x, &t1y);
        } else if (arcX && arcY) {
            if (dot <= 0.0001) backward(x, &t1x, &t1y);
            forward(y, &t2x, &t2y);
        } else {
            forward(y, &t2x, &t2y);
        }
    }
    r = ByCross(t1x * t2y - t1y * t2x);
    if (r) return r;
    dot = t1x * t2x + t1y * t2y;
    return dot > 0.0001 ? 0 : -1;
}

// The caller frees the returned contour, while *start still points into the original ring.
NestContour* LocalEdgeCopy(const NestContour* contour, ArcVertex* v, double limit, ArcVertex** middle,
                           ArcVertex** start) {
    ArcVertex* s = v;
    bool found = false;
    for (int32_t i = 0; i < contour->count; ++i, s = s->next) {
        if (!IsShortEdge(s, limit)) {
            found = true;
            break;
        }
    }
    // If every edge is short, the copy is made around v itself, without a shift.
    if (!found) s = v;
    const double dx = found ? v->x - s->x : 0, dy = found ? v->y - s->y : 0;
    NestContour* c = NewContour();
    const ArcVertex* src[3] = {s->prev, s, s->next};
    for (int i = 0; i < 3; ++i) {
        ArcVertex* d = DupArcVertex(src[i]);
        d->x += dx;
        d->y += dy;
        AppendArcVertex(c, d);
    }
    c->count = 3;
    *middle = c->head->next;
    *start = s;
    return c;
}

namespace {

// A three-vertex copy around v moved so that v lies at (x, y).
NestContour* CopyAround(const ArcVertex* v, double x, double y, ArcVertex** middle) {
    NestContour* c = NewContour();
    // Both neighbours are copied too, because the tangent functions read next and prev.
    const ArcVertex* src[3] = {v->prev, v, v->next};
    for (int i = 0; i < 3; ++i) {
        ArcVertex* d = DupArcVertex(src[i]);
        d->x += x - v->x;
        d->y += y - v->y;
        AppendArcVertex(c, d);
    }
    c->count = 3;
    *middle = c->head->next;
    return c;
}

}  // namespace

void ResolveParallelStart(const ArcVertex* k, int32_t kCount, const ArcVertex* l, int32_t lCount,
                          int* r) {
    *r = 0;
    const ArcVertex* ck = k;
    const ArcVertex* cl = l;
    // These count the edges used up on each ring. Every round advances at least one of them, so
    // the walk ends after one lap at the latest and *r stays 0.
    int32_t passedK = 0, passedL = 0;
    while (passedK < kCount && passedL < lCount) {
        while (passedK < kCount && IsShortEdge(ck, 0)) {
            ck = ck->next;
            ++passedK;
        }
        while (passedL < lCount && IsShortEdge(cl, 0)) {
            cl = cl->next;
            ++passedL;
        }
        if (passedK >= kCount || passedL >= lCount) break;
        ArcVertex *mk, *ml;
        NestContour* copyK = CopyAround(ck, ck->x, ck->y, &mk);
        // The copy from l is moved onto ck, because CompareEdgeDirections needs both edges to
        // start at one point. The result therefore tells the side of l as seen from k.
        NestContour* copyL = CopyAround(cl, ck->x, ck->y, &ml);
        const int res = CompareEdgeDirections(mk, ml, 1);
        FreeContourList(copyK);
        FreeContourList(copyL);
        if (res == 1 || res == 2) {
            *r = res;
            return;
        }
        const double lk = EdgeLength(ck, ck->next), ll = EdgeLength(cl, cl->next);
        // The ring with the shorter edge steps on alone. With lengths 3 and 5, k's next edge is
        // compared with the same edge of l; equal lengths move both on.
        if (std::fabs(lk - ll) >= 0.0001) {
            if (lk < ll) {
                ck = ck->next;
                ++passedK;
            } else {
                cl = cl->next;
                ++passedL;
            }
        } else {
            ck = ck->next;
            cl = cl->next;
            ++passedK;
            ++passedL;
        }
    }
}

// ---- Containment --------------------------------------------------------------------

namespace {

// Crossings of the ray from (x, y) in direction (dx, dy) with the edges of
// c; false when the direction is ambiguous.
bool CountRayCrossings(const NestContour* c, double x, double y, double dx, double dy, int* count) {
    *count = 0;
    // The two stack vertices form a closed ring, so the ray can be passed on as an ordinary edge.
    ArcVertex ray0, ray1;
    ray0.x = x;
    ray0.y = y;
    ray1.x = x + dx;
    ray1.y = y + dy;
    ray0.next = &ray1;
    ray1.next = &ray0;
    const ArcVertex* e = c->head;
    for (int32_t i = 0; i < c->count; ++i, e = e->next) {
        const ArcVertex* w = e->next;
        if (EdgeLength(e, w) < 0.0001) continue;
        auto consider = [&](double px, double py) -> bool {
            if ((px - x) * dx + (py - y) * dy <= 0) return true;  // behind the vertex
            ArcVertex p;
            p.x = px;
            p.y = py;
            const bool on = std::fabs(e->bulge) >= 0.0001 ? IsPointOnArc(&p, e) : IsPointOnSegment(&p, e);
            if (!on) return true;
            // A ray through a vertex could count for both neighbouring edges or for neither, which
            // would spoil the parity. The direction is given up instead.
            if (std::hypot(px - e->x, py - e->y) < 0.001 || std::hypot(px - w->x, py - w->y) < 0.001)
                return false;
            ++*count;
            return true;
        };
        if (std::fabs(e->bulge) >= 0.0001) {
            double cx, cy, r;
            ArcCircle(e, w, &cx, &cy, &r);
            ArcVertex o1, o2;
            const int n = LineCircleIntersection(&o1, &o2, &ray0, cx, cy, r);
            if (n == 1) {
                // A tangent ray touches the circle only where it is on the arc.
                ArcVertex p;
                p.x = o1.x;
                p.y = o1.y;
                if ((o1.x - x) * dx + (o1.y - y) * dy > 0 && IsPointOnArc(&p, e)) return false;
                continue;
            }
            if (n == 2) {
                if (!consider(o1.x, o1.y) || !consider(o2.x, o2.y)) return false;
            }
        } else {
            double px, py;
            // Cross product of ray and edge, close to 0 when they are parallel.
            const double det = dx * (w->y - e->y) - (w->x - e->x) * dy;
            if (std::fabs(det) < 1e-8) {
                // Parallel: ambiguous only when the edge lies on the ray's line.
                if (LineDistanceXY(e->x, e->y, x, y, x + dx, y + dy) < 0.0001) return false;
                continue;
            }
            if (!LineIntersectionXY(x, y, x + dx, y + dy, e->x, e->y, w->x, w->y, &px, &py)) return false;
            if (!consider(px, py)) return false;
        }
    }
    return true;
}

bool NearBoundary(const NestContour* c, const ArcVertex* p, double tol) {
    const ArcVertex* e = c->head;
    for (int32_t i = 0; i < c->count; ++i, e = e->next) {
        const ArcVertex* w = e->next;
        if (std::fabs(e->bulge) >= 0.0001) {
            double cx, cy, r;
            ArcCircle(e, w, &cx, &cy, &r);
            if (std::fabs(std::hypot(p->x - cx, p->y - cy) - r) < tol) {
                ArcVertex q = *p;
                // Only the start of the arc is checked here, as its far end is the start of the
                // next edge and is covered there.
                if (IsPointOnArc(&q, e) || std::hypot(p->x - e->x, p->y - e->y) < tol) return true;
            }
        } else if (DistanceToSegmentXY(p->x, p->y, e->x, e->y, w->x, w->y, nullptr, nullptr) < tol * tol) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Works on copies, because splitting circles and computing areas change a contour. Both inputs
// need at least one vertex. One vertex decides the answer, so it is meaningful for contours that
// do not cross.
int ContourContainment(const NestContour* x, const NestContour* y) {
    NestContour* cx = CopyContour(x);
    NestContour* cy = CopyContour(y);
    CircleToArcs(cx);
    CircleToArcs(cy);
    ComputeContourArea(cx);
    ComputeContourArea(cy);
    // The contour with the smaller area is the one that can lie inside; on equal areas x takes
    // that role.
    const bool xSmaller = cx->area <= cy->area;
    const NestContour* small = xSmaller ? cx : cy;
    const NestContour* large = xSmaller ? cy : cx;
    int count = -1;
    const ArcVertex* v = small->head->next;
    for (int32_t i = 0; i < small->count && count < 0; ++i, v = v->next) {
        // A vertex on the other boundary says nothing about inside or out
        // (two polygons that merely touch were taken as nested without this).
        if (NearBoundary(large, v, 0.001)) continue;
        // Tries up to 21 directions, about 0.302 radians apart, until one avoids vertices,
        // tangencies and edges along the ray. If none does, the next vertex is tried.
        for (double angle = 0; angle < kFullTurn; angle += 0.3021583814222663) {
            int n;
            if (CountRayCrossings(large, v->x, v->y, std::cos(angle), std::sin(angle), &n)) {
                count = n;
                break;
            }
        }
    }
    // Without any usable vertex, for instance when all lie on the other boundary, the smaller
    // contour counts as inside.
    if (count < 0) count = 1;
    FreeContourList(cx);
    FreeContourList(cy);
    // An even number of crossings puts the vertex outside, an odd number inside.
    if (count % 2 == 0) return 0;
    return xSmaller ? 1 : -1;
}

}  // namespace tsl
