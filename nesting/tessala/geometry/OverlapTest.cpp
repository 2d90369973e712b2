// The direct overlap test (see OverlapTest.h).
#include "nesting/tessala/geometry/OverlapTest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

namespace {

bool BoxesMeet(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1, double by1) {
    return !(bx0 > ax1 + 0.0001 || ax0 > bx1 + 0.0001 || by0 > ay1 + 0.0001 || ay0 > by1 + 0.0001);
}

bool OnSegment(double px, double py, const PolyVertex* a, const PolyVertex* b) {
    return DistanceToSegmentXY(px, py, a->x, a->y, b->x, b->y, nullptr, nullptr) < 1e-8;
}

double Cross(const PolyVertex* a, const PolyVertex* b, double x, double y) {
    return (b->x - a->x) * (y - a->y) - (b->y - a->y) * (x - a->x);
}

// The edges of a polygon sorted by their minimum x, for the edges whose
// boxes can meet a query box. Every test of one vertex against all edges of
// the other polygon gives the same answer as against these candidates,
// since an edge whose box is apart from the query neither touches nor
// crosses it.
class EdgeIndex {
public:
    explicit EdgeIndex(const NestPolygon* p) {
        const PolyVertex* v = p->head;
        for (int32_t i = 0; i < p->count; ++i, v = v->next) {
            edges_.push_back(v);
            minX_.push_back(std::fmin(v->x, v->next->x));
            widest_ = std::fmax(widest_, std::fabs(v->next->x - v->x));
        }
        order_.resize(edges_.size());
        for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = static_cast<int32_t>(k);
        std::sort(order_.begin(), order_.end(), [&](int32_t a, int32_t b) { return minX_[a] < minX_[b]; });
    }
    template <class F>
    bool Visit(double x0, double y0, double x1, double y1, F f) const {
        const double m = 0.001;
        auto lo = std::lower_bound(order_.begin(), order_.end(), x0 - widest_ - m,
                                   [&](int32_t k, double key) { return minX_[k] < key; });
        for (auto it = lo; it != order_.end() && minX_[*it] <= x1 + m; ++it) {
            const PolyVertex* h = edges_[*it];
            const PolyVertex* g = h->next;
            if (!BoxesMeet(x0 - m, y0 - m, x1 + m, y1 + m, std::fmin(h->x, g->x), std::fmin(h->y, g->y),
                           std::fmax(h->x, g->x), std::fmax(h->y, g->y)))
                continue;
            if (f(h, g)) return true;
        }
        return false;
    }

private:
    std::vector<const PolyVertex*> edges_;
    std::vector<double> minX_;
    std::vector<int32_t> order_;
    double widest_ = 0;
};

// One pass: the vertices of x against the edges of y. 1 overlap found.
int Pass(const NestPolygon* x, const NestPolygon* y, const EdgeIndex& index, bool* touch) {
    bool checkInside = true;
    bool allOnBoundary = true;
    const PolyVertex* s = x->head;
    for (int32_t i = 0; i < x->count; ++i, s = s->next) {
        const PolyVertex* sp = s->prev;
        const PolyVertex* sn = s->next;
        const double mx = (sp->x + s->x) / 2, my = (sp->y + s->y) / 2;
        bool midOnY = false, sOnY = false;
        const double qx0 = std::fmin(std::fmin(s->x, sn->x), mx), qx1 = std::fmax(std::fmax(s->x, sn->x), mx);
        const double qy0 = std::fmin(std::fmin(s->y, sn->y), my), qy1 = std::fmax(std::fmax(s->y, sn->y), my);
        const bool crossed = index.Visit(qx0, qy0, qx1, qy1, [&](const PolyVertex* h, const PolyVertex* g) {
            if (mx >= std::fmin(h->x, g->x) - 0.0001 && mx <= std::fmax(h->x, g->x) + 0.0001 &&
                my >= std::fmin(h->y, g->y) - 0.0001 && my <= std::fmax(h->y, g->y) + 0.0001 &&
                OnSegment(mx, my, h, g))
                midOnY = true;
            if (!BoxesMeet(std::fmin(s->x, sn->x), std::fmin(s->y, sn->y), std::fmax(s->x, sn->x),
                           std::fmax(s->y, sn->y), std::fmin(h->x, g->x), std::fmin(h->y, g->y),
                           std::fmax(h->x, g->x), std::fmax(h->y, g->y)))
                return false;
            if (OnSegment(s->x, s->y, h, g)) {
                sOnY = true;
                *touch = true;
            } else if (OnSegment(sn->x, sn->y, h, g) || OnSegment(h->x, h->y, s, sn) || OnSegment(g->x, g->y, s, sn)) {
                checkInside = true;
            } else {
                const double c1 = Cross(h, g, s->x, s->y), c2 = Cross(h, g, sn->x, sn->y);
                const double c3 = Cross(s, sn, h->x, h->y), c4 = Cross(s, sn, g->x, g->y);
                const bool oneSide1 = (c1 > 0 && c2 > 0) || (c1 < 0 && c2 < 0);
                const bool oneSide2 = (c3 > 0 && c4 > 0) || (c3 < 0 && c4 < 0);
                if (!oneSide1 && !oneSide2) return true;  // the edges cross
            }
            return false;
        });
        if (crossed) return 1;
        if (sOnY) {
            // An edge from a boundary vertex can still run through y: its
            // midpoint tells (two shifted rectangles sharing their long
            // edges were reported as touching without this test).
            if (!midOnY && PointInsidePolygon(y, mx, my)) return 1;
            checkInside = true;
            continue;
        }
        allOnBoundary = false;
        if (checkInside) {
            // Without a contact since the last test a vertex lies on the same
            // side of y as the one before it.
            if (PointInsidePolygon(y, s->x, s->y) || (!midOnY && PointInsidePolygon(y, mx, my))) return 1;
            checkInside = false;
        }
    }
    if (allOnBoundary) return 1;  // the polygons coincide
    return 0;
}

}  // namespace

int PolygonOverlapState(NestPolygon* a, NestPolygon* b) {
    if (!a || !b || !a->head || !b->head) return 0;
    const bool ra = IsPolygonClockwise(a) != 0;
    const bool rb = IsPolygonClockwise(b) != 0;
    if (ra) ReversePolygon(a);
    if (rb) ReversePolygon(b);
    bool touch = false;
    int result;
    {
        const EdgeIndex ia(a), ib(b);
        result = Pass(a, b, ib, &touch);
        if (result == 0) result = Pass(b, a, ia, &touch);
    }
    if (ra) ReversePolygon(a);
    if (rb) ReversePolygon(b);
    if (result == 1) return 1;
    return touch ? 2 : 0;
}

int SegmentRelation(const PolyVertex* p, const PolyVertex* q) {
    const PolyVertex* p2 = p->next;
    const PolyVertex* q2 = q->next;
    if (!BoxesMeet(std::fmin(p->x, p2->x), std::fmin(p->y, p2->y), std::fmax(p->x, p2->x), std::fmax(p->y, p2->y),
                   std::fmin(q->x, q2->x), std::fmin(q->y, q2->y), std::fmax(q->x, q2->x), std::fmax(q->y, q2->y)))
        return 0;
    if (OnSegment(p->x, p->y, q, q2) || OnSegment(p2->x, p2->y, q, q2) || OnSegment(q->x, q->y, p, p2) ||
        OnSegment(q2->x, q2->y, p, p2))
        return 2;
    const double c1 = Cross(q, q2, p->x, p->y), c2 = Cross(q, q2, p2->x, p2->y);
    const double c3 = Cross(p, p2, q->x, q->y), c4 = Cross(p, p2, q2->x, q2->y);
    if (c1 * c2 <= 0 && c3 * c4 <= 0) return 1;
    return 0;
}

}  // namespace tsl
