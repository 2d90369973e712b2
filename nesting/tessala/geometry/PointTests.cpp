// Point and contour tests (see PointTests.h).
#include "nesting/tessala/geometry/PointTests.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/geometry/ArcApprox.h"
#include "nesting/tessala/geometry/MergeGeometry.h"
#include "nesting/tessala/geometry/Offset.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"

namespace tsl {

namespace {

// The angle sum of PointInPolygonAt away from the boundary: every edge
// counted by the sum subtends its true angle, and an edge the sum leaves
// out (a degenerate triple with the point off the edge) subtends less than
// 3e-4 radians once the point lies a unit or more from every edge, so for
// up to 1,500 edges the sum is within 30 degrees of 360 exactly when the
// winding number in the polygon's own sense is 1. A crossing count gives
// that number. -1: the point is too near the boundary to decide this way.
int WindingAwayFromBoundary(const NestPolygon* polygon, bool clockwise, double px, double py) {
    if (polygon->count > 1500) return -1;
    int wn = 0;
    const PolyVertex* p = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, p = p->next) {
        const PolyVertex* q = p->next;
        const double ex = q->x - p->x, ey = q->y - p->y;
        const double wx = px - p->x, wy = py - p->y;
        const double l2 = ex * ex + ey * ey;
        double t = l2 > 0 ? (wx * ex + wy * ey) / l2 : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const double dx = wx - t * ex, dy = wy - t * ey;
        if (dx * dx + dy * dy < 1.0) return -1;
        if ((p->y <= py) != (q->y <= py)) {
            const double x = p->x + (py - p->y) * ex / ey;
            if (x > px) wn += q->y > p->y ? 1 : -1;
        }
    }
    return (clockwise ? -wn : wn) == 1 ? 1 : 0;
}

// True when some corner of b lies more than two units outside the box of
// a's corners, which is when PointInPolygonAt answers 0 without
// looking further: the point is then over a unit from every edge, so the
// crossing count decides, and no edge is crossed to the point's right
// (beyond the box, above or below it) or the edges crossed come in pairs of
// opposite sense (the box to the right of the point). False for more than
// 1,500 corners in a (the count does not decide there); corners with
// coordinates that are not finite or beyond 1e12 never count, and a with
// any such corner gives false.
bool AnyCornerFarOutside(const NestPolygon* a, const NestPolygon* b) {
    auto modest = [](double u) { return std::fabs(u) < 1e12; };
    if (a->count > 1500) return false;
    const PolyVertex* v = a->head;
    double x0 = v->x, x1 = v->x, y0 = v->y, y1 = v->y;
    for (int32_t i = 0; i < a->count; ++i, v = v->next) {
        if (!modest(v->x) || !modest(v->y)) return false;
        x0 = v->x < x0 ? v->x : x0;
        x1 = v->x > x1 ? v->x : x1;
        y0 = v->y < y0 ? v->y : y0;
        y1 = v->y > y1 ? v->y : y1;
    }
    x0 -= 2;
    x1 += 2;
    y0 -= 2;
    y1 += 2;
    v = b->head;
    for (int32_t i = 0; i < b->count; ++i, v = v->next)
        if (modest(v->x) && modest(v->y) && (v->x < x0 || v->x > x1 || v->y < y0 || v->y > y1)) return true;
    return false;
}

int PointInPolygonAt(const NestPolygon* polygon, double px, double py) {
    if (!polygon || polygon->count <= 0 || !polygon->head) return 0;
    const int s = IsPolygonClockwise(polygon) ? 1 : -1;
    const int quick = WindingAwayFromBoundary(polygon, s == 1, px, py);
    if (quick >= 0) return quick;
    double sum = 0;
    const PolyVertex* p = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, p = p->next) {
        const PolyVertex* q = p->next;
        if (IsDegenerateTripleXY(px, py, p->x, p->y, q->x, q->y)) {
            // A zero-length edge subtends nothing (and has no direction to
            // classify against); it only matters when the point is on it.
            if (SamePointLoose(*p, *q)) {
                if (SamePointLooseXY(px, py, p->x, p->y)) return 1;
                continue;
            }
            const int code = ClassifyPointSegmentXY(px, py, p->x, p->y, q->x, q->y);
            if (code >= 3) return 1;
            continue;
        }
        auto deg = [&](double x, double y) {
            const double dx = x - px, dy = y - py;
            double a = (std::fabs(dx) < 1e-8 && std::fabs(dy) < 1e-8) ? 0.0 : std::atan2(dy, dx) * 57.295779513082;
            if (std::fabs(a) < 0.0001) a = 0;
            if (a < -0.0001) a += 360;
            return a;
        };
        double m = std::fabs(deg(p->x, p->y) - deg(q->x, q->y));
        if (m >= 180) m = 360 - m;
        const int t = TurnDirectionXY(px, py, p->x, p->y, q->x, q->y);
        if (t == s)
            sum += m;
        else if (t == -s)
            sum -= m;
    }
    return std::fabs(sum - 360) < 30 ? 1 : 0;
}

// The same answers as PointInPolygonAt for many points at once: the angle
// sum off the boundary is 360 times the winding number, so a crossing count
// on a y-bucketed edge index decides, while the boundary cases are checked
// exactly against the edges near each point (and the short edges, whose
// degenerate triples reach far).
class FastContainment {
public:
    explicit FastContainment(const NestPolygon* a) : poly_(a) {
        cw_ = IsPolygonClockwise(a) != 0;
        const PolyVertex* v = a->head;
        y0_ = y1_ = v->y;
        for (int32_t i = 0; i < a->count; ++i, v = v->next) {
            edges_.push_back(v);
            y0_ = std::fmin(y0_, v->y);
            y1_ = std::fmax(y1_, v->y);
        }
        y0_ -= 0.01;
        y1_ += 0.01;
        buckets_ = std::max<int32_t>(1, std::min<int32_t>(256, a->count));
        step_ = (y1_ - y0_) / buckets_;
        index_.resize(buckets_);
        for (int32_t k = 0; k < static_cast<int32_t>(edges_.size()); ++k) {
            const PolyVertex* p = edges_[k];
            const PolyVertex* q = p->next;
            if (std::hypot(q->x - p->x, q->y - p->y) < 0.001) shortEdges_.push_back(k);
            const int32_t b0 = Bucket(std::fmin(p->y, q->y) - 0.001);
            const int32_t b1 = Bucket(std::fmax(p->y, q->y) + 0.001);
            for (int32_t b = b0; b <= b1; ++b) index_[b].push_back(k);
        }
    }

    bool Inside(double px, double py) const {
        for (int32_t k : shortEdges_)
            if (OnEdge(k, px, py)) return true;
        if (py < y0_ || py > y1_) return false;
        int wn = 0;
        for (int32_t k : index_[Bucket(py)]) {
            const PolyVertex* p = edges_[k];
            const PolyVertex* q = p->next;
            if (px >= std::fmin(p->x, q->x) - 0.001 && px <= std::fmax(p->x, q->x) + 0.001 &&
                OnEdge(k, px, py))
                return true;
            if ((p->y <= py) != (q->y <= py)) {
                const double x = p->x + (py - p->y) * (q->x - p->x) / (q->y - p->y);
                if (x > px) wn += q->y > p->y ? 1 : -1;
            }
        }
        return wn == (cw_ ? -1 : 1);
    }

private:
    int32_t Bucket(double y) const {
        int32_t b = static_cast<int32_t>((y - y0_) / step_);
        return std::max<int32_t>(0, std::min<int32_t>(buckets_ - 1, b));
    }
    bool OnEdge(int32_t k, double px, double py) const {
        const PolyVertex* p = edges_[k];
        const PolyVertex* q = p->next;
        if (!IsDegenerateTripleXY(px, py, p->x, p->y, q->x, q->y)) return false;
        if (SamePointLoose(*p, *q)) return SamePointLooseXY(px, py, p->x, p->y) != 0;
        return ClassifyPointSegmentXY(px, py, p->x, p->y, q->x, q->y) >= 3;
    }

    const NestPolygon* poly_;
    bool cw_ = false;
    std::vector<const PolyVertex*> edges_;
    std::vector<int32_t> shortEdges_;
    std::vector<std::vector<int32_t>> index_;
    int32_t buckets_ = 1;
    double y0_ = 0, y1_ = 0, step_ = 1;
};

}  // namespace

int PointInPolygon(const NestPolygon* polygon, const PolyVertex* point) {
    if (!point) return 0;
    return PointInPolygonAt(polygon, point->x, point->y);
}

int PointInPolygonXY(const NestPolygon* polygon, double x, double y) {
    return PointInPolygonAt(polygon, x, y);
}

int ContainsAllVertices(const NestPolygon* a, const NestPolygon* b) {
    if (!b || b->count <= 0 || !b->head) return 1;
    if (!a || a->count <= 0 || !a->head) return 0;
    // Every corner must pass, so any corner well outside a's box settles
    // it (PointInPolygon answers 0 there) wherever it stands in the ring:
    // the common case of polygons side by side, touching or apart.
    if (AnyCornerFarOutside(a, b)) return 0;
    if (!PointInPolygon(a, b->head)) return 0;
    if (static_cast<int64_t>(a->count) * b->count <= 4096) {
        const PolyVertex* v = b->head->next;
        for (int32_t i = 1; i < b->count; ++i, v = v->next)
            if (!PointInPolygon(a, v)) return 0;
        return 1;
    }
    FastContainment fc(a);
    const PolyVertex* v = b->head->next;
    for (int32_t i = 1; i < b->count; ++i, v = v->next)
        if (!fc.Inside(v->x, v->y)) return 0;
    return 1;
}

namespace {

// k := trunc(ratio * 10) rounded down to its leading decimal digit.
double ShorteningSteps(double ratio) {
    const double k = std::trunc(ratio * 10);
    double p = 10;
    while (k / p >= 10) p *= 10;
    return std::floor(k / p) * p;
}

}  // namespace

int PointInsidePolygon(const NestPolygon* polygon, double x, double y) {
    if (!polygon || polygon->count <= 0 || !polygon->head) return 0;
    double best = 1e32;
    const PolyVertex* bestEdge = nullptr;    // nearest feature an edge (its start)
    const PolyVertex* bestVertex = nullptr;  // or a corner
    const PolyVertex* h = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, h = h->next) {
        const PolyVertex* l = h->next;
        const double dh = SquaredDistanceXY(x, y, h->x, h->y);
        const double dl = SquaredDistanceXY(x, y, l->x, l->y);
        const double in = dh - dl;
        const double l2 = SquaredDistance(*h, *l);
        if (std::fabs(in) > l2 + 1e-8) {
            const double d = std::fmin(dh, dl);
            if (d < best) {
                best = d;
                bestVertex = in >= 0 ? l : h;
                bestEdge = nullptr;
            }
        } else {
            const double d = SquaredLineDistanceXY(x, y, h->x, h->y, l->x, l->y);
            // Near ties go to the later edge.
            if (d < best + 5e-9) {
                best = d;
                bestEdge = h;
                bestVertex = nullptr;
            }
        }
    }
    const double d = std::sqrt(best);
    if (!(d > 1e-12)) return 0;  // on the boundary: not inside
    if (bestEdge) {
        const PolyVertex* p = bestEdge;
        const PolyVertex* l = p->next;
        double sx = p->x, sy = p->y, ex = l->x, ey = l->y;
        const double len = std::hypot(l->x - p->x, l->y - p->y);
        if (len / d >= 10000) {
            // A very long edge: judged on a stretch of it near the point, so
            // that the side test keeps its digits.
            const double steps = ShorteningSteps(len / d);
            const double dp = std::hypot(x - p->x, y - p->y), dl = std::hypot(x - l->x, y - l->y);
            if (dp >= 100 * d) {
                const double b = std::trunc(dp / len * steps - 2);
                sx = p->x + b * (l->x - p->x) / steps;
                sy = p->y + b * (l->y - p->y) / steps;
            }
            if (dl >= 100 * d) {
                const double b = std::trunc(dl / len * steps - 2);
                ex = l->x + b * (p->x - l->x) / steps;
                ey = l->y + b * (p->y - l->y) / steps;
            }
        }
        return (ex - sx) * (y - sy) - (ey - sy) * (x - sx) >= 0 ? 1 : 0;
    }
    const PolyVertex* p = bestVertex;
    double ox = p->prev->x, oy = p->prev->y, nx = p->next->x, ny = p->next->y;
    const double ln = std::hypot(nx - p->x, ny - p->y), lo = std::hypot(ox - p->x, oy - p->y);
    auto ellipse = [&](bool convex) {
        const double lhs = std::hypot(nx - p->x, ny - p->y) + std::hypot(p->x - ox, p->y - oy);
        const double rhs = std::hypot(x - nx, y - ny) + std::hypot(x - ox, y - oy);
        return convex ? (lhs > rhs ? 1 : 0) : (lhs <= rhs ? 1 : 0);
    };
    if (ln / d < 10000 && lo / d < 10000) {
        const double c = (p->x - ox) * (ny - p->y) - (p->y - oy) * (nx - p->x);
        return ellipse(c >= 0);
    }
    if (ln / d >= 10000) {
        const double s = ShorteningSteps(ln / d);
        nx = p->x + (nx - p->x) / s;
        ny = p->y + (ny - p->y) / s;
    }
    if (lo / d >= 10000) {
        const double s = ShorteningSteps(lo / d);
        ox = p->x + (ox - p->x) / s;
        oy = p->y + (oy - p->y) / s;
    }
    const double c = (p->x - ox) * (ny - p->y) - (p->y - oy) * (nx - p->x);
    if (c > 0.0001) return ellipse(true);
    if (c < -0.0001) return ellipse(false);
    return (p->x - ox) * (y - oy) - (p->y - oy) * (x - ox) > 0 ? 1 : 0;
}

int ChordInside(const NestPolygon* polygon, const PolyVertex* a, const PolyVertex* b) {
    const PolyVertex* va = nullptr;
    const PolyVertex* vb = nullptr;
    const PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        if (!va && SamePointLoose(*v, *a)) va = v;
        if (!vb && SamePointLoose(*v, *b)) vb = v;
    }
    if (!va || !vb || va == vb) return 0;
    auto chain = [](const PolyVertex* from, const PolyVertex* to) {
        NestPolygon* c = NewPolygon();
        const PolyVertex* w = from;
        while (true) {
            AppendVertex(c, DupVertex(w));
            ++c->count;
            if (w == to) break;
            w = w->next;
        }
        return c;
    };
    NestPolygon* c1 = chain(va, vb);
    NestPolygon* c2 = chain(vb, va);
    int r = 1;
    if (c1->count >= 3 && c2->count >= 3 && IsPolygonClockwise(c1) != IsPolygonClockwise(c2)) r = 0;
    FreePolygonList(c1);
    FreePolygonList(c2);
    return r;
}

void CircleToChords(NestContour* contour, int flag) {
    ArcVertex* circle = contour->head;
    const double cx = circle->x, cy = circle->y, r = std::fabs(circle->bulge);
    contour->head = nullptr;
    contour->count = 0;
    SetArcSegmentCount(r);
    const double bulge = flag == 1 ? 1.0 : -1.0;
    ArcVertex a, b;
    a.x = cx + r;
    a.y = cy;
    b.x = cx - r;
    b.y = cy;
    ApproximateArc(&a, &b, bulge, r, -1, contour);
    ApproximateArc(&b, &a, bulge, r, -1, contour);
    NestPolygon* p = ContourToPolygon(contour);
    if (p->count >= 2) {
        const double angle = flag == 1 ? SegmentAngle(p->head, p->head->next)
                                       : SegmentAngleMirrored(p->head, p->head->next);
        RotatePolygonXY(p, cx, cy, -angle);
        const PolyVertex* pv = p->head;
        ArcVertex* av = contour->head;
        for (int32_t i = 0; i < contour->count; ++i, pv = pv->next, av = av->next) {
            av->x = pv->x;
            av->y = pv->y;
        }
    }
    FreePolygonList(p);
    circle->next = circle->prev = circle;
    FreeArcVertices(circle, 1);
    ComputeContourArea(contour);
}

int ContourHasArc(const NestContour* contour) {
    if (!contour || !contour->head) return 0;
    if (contour->count == 1) return 1;
    const ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next)
        if (std::fabs(v->bulge) > 0.0001) return 1;
    return 0;
}

double ContourLength(const NestContour* contour) {
    if (!contour || contour->count <= 0 || !contour->head) return 0;
    if (contour->count == 1) return 6.283185307179586 * std::fabs(contour->head->bulge);
    double s = 0;
    const ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) s += EdgeLength(v, v->next);
    return s;
}

namespace {

// Straight edge k of a contour: from vertex k to the next one, with the box
// a crossing point accepted by the on-segment test can lie in.
struct StraightEdge {
    const ArcVertex* from;
    int32_t index;
    double minX, maxX, minY, maxY;
    int32_t nextStraight = -1;  // index of the next straight edge when only arcs lie between
};

// Whether straight edges i < j follow one another with only arcs between.
bool ArcNeighbours(const StraightEdge& a, const StraightEdge& b) {
    return a.nextStraight == b.index || b.nextStraight == a.index;
}

// Whether two straight edges cross other than at a shared end. The crossing
// is computed about q's start: products of coordinates millions from the
// origin lose the digits the 0.0001 end test needs.
bool StraightEdgesCross(const ArcVertex* q, const ArcVertex* e0) {
    const double ox = q->x, oy = q->y;
    const ArcVertex* qn = q->next;
    const ArcVertex* u = e0->next;
    XY pt;
    if (!LineIntersectionChecked(q->x - ox, q->y - oy, qn->x - ox, qn->y - oy, e0->x - ox, e0->y - oy, u->x - ox, u->y - oy,
                                 &pt, 1))
        return false;
    auto atEnd = [&](const ArcVertex* a) {
        return std::fabs(pt.x - (a->x - ox)) < 0.0001 && std::fabs(pt.y - (a->y - oy)) < 0.0001;
    };
    return !((atEnd(q) || atEnd(qn)) && (atEnd(e0) || atEnd(u)));
}

// Whether two straight edges cross strictly inside both: for edges with only
// arcs between them, whose facing ends may lie a tiny fillet apart, so that
// the tolerant test would take the corner their lines meet at for a crossing.
bool StraightEdgesCrossInside(const ArcVertex* q, const ArcVertex* e0) {
    const double ox = q->x, oy = q->y;
    const double ax = q->next->x - ox, ay = q->next->y - oy;
    const double bx = e0->x - ox, by = e0->y - oy;
    const double cx = e0->next->x - ox, cy = e0->next->y - oy;
    const double dx = cx - bx, dy = cy - by;
    const double det = ax * dy - ay * dx;
    if (det == 0) return false;
    const double t = (bx * dy - by * dx) / det;
    const double u = (bx * ay - by * ax) / det;
    const double eps = 1e-9;
    return t > eps && t < 1 - eps && u > eps && u < 1 - eps;
}

// The straight edges of the contour, the closing one into the head included:
// a figure of eight whose list starts at a corner beside the crossing
// crosses only there.
std::vector<StraightEdge> TestedStraightEdges(const NestContour* contour) {
    std::vector<StraightEdge> edges;
    edges.reserve(static_cast<std::size_t>(contour->count));
    const ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) {
        if (std::fabs(v->bulge) > 0.0001) continue;
        const ArcVertex* w = v->next;
        // The on-segment test lets a point lie 1e-4 off the line and 1e-4 of
        // the length past an end (or 1e-4 from an end): twice that, and a
        // little for rounding, holds every point it can accept.
        const double dx = std::fabs(w->x - v->x), dy = std::fabs(w->y - v->y);
        const double pad = 2e-4 * (dx + dy) + 2e-4 +
                           1e-12 * (std::fabs(v->x) + std::fabs(v->y) + std::fabs(w->x) + std::fabs(w->y));
        edges.push_back({v, i, std::min(v->x, w->x) - pad, std::max(v->x, w->x) + pad,
                         std::min(v->y, w->y) - pad, std::max(v->y, w->y) + pad});
    }
    // Straight edges with arcs between them: each edge's next one in the
    // contour's order (the last one's is the first), when they are not
    // already neighbours at a shared corner.
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const StraightEdge& next = edges[(k + 1) % edges.size()];
        const int32_t gap = (next.index - edges[k].index + contour->count) % contour->count;
        if (gap > 1 && edges.size() > 1) edges[k].nextStraight = next.index;
    }
    return edges;
}

}  // namespace

int ContourSelfIntersects(const NestContour* contour) {
    if (!contour || contour->count < 3 || !contour->head) return 0;
    std::vector<StraightEdge> edges = TestedStraightEdges(contour);
    // Only edges whose boxes meet can cross: a sweep along x finds them
    // without walking every pair; the answer does not depend on the order.
    std::sort(edges.begin(), edges.end(), [](const StraightEdge& a, const StraightEdge& b) {
        return a.minX < b.minX || (a.minX == b.minX && a.index < b.index);
    });
    std::vector<const StraightEdge*> active;
    for (const StraightEdge& e : edges) {
        PumpMessages();
        std::size_t kept = 0;
        for (const StraightEdge* a : active) {
            if (a->maxX < e.minX) continue;
            active[kept++] = a;
            if (a->maxY < e.minY || e.maxY < a->minY) continue;
            const bool aFirst = a->index < e.index;
            const ArcVertex* q = aFirst ? a->from : e.from;
            const ArcVertex* r = aFirst ? e.from : a->from;
            if (ArcNeighbours(*a, e) ? StraightEdgesCrossInside(q, r) : StraightEdgesCross(q, r)) return 1;
        }
        active.resize(kept);
        active.push_back(&e);
    }
    return 0;
}

int ContourSelfIntersectsByAllPairs(const NestContour* contour) {
    if (!contour || contour->count < 3 || !contour->head) return 0;
    const std::vector<StraightEdge> edges = TestedStraightEdges(contour);
    for (std::size_t j = 1; j < edges.size(); ++j) {
        PumpMessages();
        for (std::size_t i = 0; i < j; ++i)
            if (ArcNeighbours(edges[i], edges[j]) ? StraightEdgesCrossInside(edges[i].from, edges[j].from)
                                                  : StraightEdgesCross(edges[i].from, edges[j].from))
                return 1;
    }
    return 0;
}

void ReverseArrays(CoordArrays& a, int32_t n) {
    if (n < 4) return;
    std::reverse(a.x.begin() + 2, a.x.begin() + n);
    std::reverse(a.y.begin() + 2, a.y.begin() + n);
}

}  // namespace tsl
