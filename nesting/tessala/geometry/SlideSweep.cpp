// The slide client and the distance searches (see SlideSweep.h).
#include "nesting/tessala/geometry/SlideSweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/Check.h"
#include "nesting/tessala/geometry/detail/DirectSlide.h"

namespace tsl {

using geo_detail::InternalCheck;

namespace {

struct SlideState {
    int pass = 1;
    // The candidates of the running sweep, ascending; a new one is dropped
    // when one already held lies within 1e-6 of it (the rule of
    // InsertValueSorted, so the kept set is the same, found by bisection).
    std::vector<double> working;
    ValueNode* result = nullptr;
    PointNode* level[3] = {nullptr, nullptr, nullptr};
    // Set while the searches below run a pass for themselves: the
    // candidates stay in `values` instead of becoming a list.
    bool keepValues = false;
    std::vector<double> values;
};
SlideState gSlide;

void AddCandidate(double d) {
    if (d <= 0) return;
    std::vector<double>& w = gSlide.working;
    auto it = std::lower_bound(w.begin(), w.end(), d);
    if (it != w.end() && std::fabs(*it - d) < 1e-6) return;
    if (it != w.begin() && std::fabs(*(it - 1) - d) < 1e-6) return;
    w.insert(it, d);
}

ValueNode* CandidateList(const std::vector<double>& values) {
    ValueNode* head = nullptr;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        ValueNode* n = NewCoordNode();
        n->value = *it;
        n->next = head;
        head = n;
    }
    return head;
}

// Rising edges for one operand, falling for the other, as the pass says.
int ClassifySlideEdge(NestSweep* sweep, SweepEdge* edge) {
    const double sf = SweepCoord(sweep, edge->from), st = SweepCoord(sweep, edge->to);
    if (std::fabs(sf - st) < 0.0001) return 3;
    const int op = sweep->current->operand;
    const bool rising = (gSlide.pass == 1) == (op == 1);
    const PolyVertex* v = sweep->current->vertex;
    if (rising) {
        if (sf >= st) return 4;
        return v == edge->from ? 1 : 2;
    }
    if (sf <= st) return 4;
    return v == edge->to ? 1 : 2;
}

void PushLevel(int op, const PolyVertex* v) {
    PointNode* n = NewPointNode();
    n->x = v->x;
    n->y = v->y;
    n->next = gSlide.level[op];
    gSlide.level[op] = n;
}

void DistancesToActive(NestSweep* sweep, const PolyVertex* v, int op) {
    const int other = 3 - op;
    const double s = SweepCoord(sweep, v), c = CrossCoord(sweep, v);
    for (SweepEdge* e = sweep->active[other]; e; e = e->next) {
        const double x = sweep->mode == 1 ? XAtY(e, s) : YAtX(e, s);
        AddCandidate(op == 1 ? x - c : c - x);
    }
}

void ProcessSlideEvent(NestSweep* sweep) {
    auto sameLevel = [&](const SweepEvent* a, const SweepEvent* b) {
        return b && std::fabs(SweepCoord(sweep, a->vertex) - SweepCoord(sweep, b->vertex)) < 0.0001;
    };
    if (sameLevel(sweep->current, sweep->current->next)) PushLevel(sweep->current->operand, sweep->current->vertex);
    while (true) {
        PolyVertex* v = sweep->current->vertex;
        const int op = sweep->current->operand;
        SeedSweepEdges(sweep, v);
        IncSweepCounter(sweep);
        bool sided = false;
        for (int k = 1; k <= 2; ++k) {
            SweepEdge* e = sweep->newEdge[k];
            const int cls = sweep->newEdgeClass[k];
            sweep->newEdge[k] = nullptr;
            if (cls == 2) {
                RemoveActiveEdge(sweep, e);
                sided = true;
            } else if (cls == 1) {
                InsertActiveEdge(sweep, e);
                sided = true;
            } else {
                e->next = nullptr;
                DropSweepEdges(e);
            }
        }
        if (sided && sweep->processed[3 - op] >= 1) DistancesToActive(sweep, v, op);
        if (sweep->stop) break;
        // The counts may only end the sweep once the level is complete: the
        // other operand's vertices on the same level still give candidates
        // (a part resting on another's top edge found none without this).
        if (!sameLevel(sweep->current, sweep->current->next)) break;
        SweepEvent* next = sweep->current->next;
        PushLevel(next->operand, next->vertex);
        sweep->current = next;
    }
    if (gSlide.level[1] && gSlide.level[2] && !sweep->stop) {
        for (PointNode* b = gSlide.level[2]; b; b = b->next)
            for (PointNode* a = gSlide.level[1]; a; a = a->next) {
                const double sa = sweep->mode == 1 ? a->y : a->x, sb = sweep->mode == 1 ? b->y : b->x;
                if (std::fabs(sa - sb) < 0.0001)
                    AddCandidate(sweep->mode == 1 ? b->x - a->x : b->y - a->y);
            }
    }
    for (int k = 1; k <= 2; ++k) {
        FreePointList(gSlide.level[k]);
        gSlide.level[k] = nullptr;
    }
    if (!sweep->stop) SweepCountsReached(sweep);
}

void FinishSlide() {
    if (gSlide.keepValues) {
        gSlide.values.swap(gSlide.working);
        gSlide.working.clear();
        return;
    }
    gSlide.result = CandidateList(gSlide.working);
    gSlide.working.clear();
}

void FreeValues(ValueNode* list) {
    if (list) FreeAngleList(list);
}

}  // namespace

ValueNode* InsertValueSorted(ValueNode* list, ValueNode* node) {
    ValueNode** slot = &list;
    while (*slot && (*slot)->value <= node->value) {
        if (std::fabs((*slot)->value - node->value) < 1e-6) {
            node->next = nullptr;
            FreeValueList(node);
            return list;
        }
        slot = &(*slot)->next;
    }
    if (*slot && std::fabs((*slot)->value - node->value) < 1e-6) {
        node->next = nullptr;
        FreeValueList(node);
        return list;
    }
    node->next = *slot;
    *slot = node;
    return list;
}

void SortValueNodes(ValueNode** list, ValueNode* nodes) {
    if (!*list) {
        *list = nodes;
        return;
    }
    while (nodes) {
        ValueNode* next = nodes->next;
        nodes->next = nullptr;
        *list = InsertValueSorted(*list, nodes);
        nodes = next;
    }
}

void ResetSweepPass() {
    gSlide.pass = 1;
    gSlide.working.clear();
    gSlide.result = nullptr;
    gSlide.level[1] = gSlide.level[2] = nullptr;
}

ValueNode* TakeSweepCandidates() {
    ValueNode* r = gSlide.result;
    gSlide.result = nullptr;
    return r;
}

void ResetSweep(NestSweep* sweep) {
    InstallSweepClient(ClassifySlideEdge, ProcessSlideEvent, FinishSlide);
    FreeValues(gSlide.result);
    gSlide.result = nullptr;
    gSlide.working.clear();
    gSlide.pass = sweep->mode == 2 ? 2 : 1;
    RunSweep(sweep);
}

void RunSweepBothPasses(NestSweep* sweep) {
    InstallSweepClient(ClassifySlideEdge, ProcessSlideEvent, FinishSlide);
    FreeValues(gSlide.result);
    gSlide.result = nullptr;
    gSlide.working.clear();
    gSlide.pass = 1;
    RunSweep(sweep);
    for (const ValueNode* v = gSlide.result; v; v = v->next) gSlide.working.push_back(v->value);
    FreeValues(gSlide.result);
    gSlide.result = nullptr;
    gSlide.pass = 2;
    RunSweep(sweep);
}

namespace {

// The corners of a polygon (with its area and tag) kept to put the polygon
// back after each trial shift: what a copy of it gave, without a record per
// corner.
class SavedCorners {
public:
    explicit SavedCorners(const NestPolygon* p) : area_(p->area), tag_(p->tag), count_(p->count) {
        xy_.reserve(2 * static_cast<std::size_t>(p->count));
        const PolyVertex* v = p->head;
        for (int32_t i = 0; i < p->count; ++i, v = v->next) {
            xy_.push_back(v->x);
            xy_.push_back(v->y);
        }
    }
    void Restore(NestPolygon* p) const {
        if (!p->head || p->count != count_) InternalCheck("P-3");
        PolyVertex* v = p->head;
        for (int32_t i = 0; i < count_; ++i, v = v->next) {
            v->x = xy_[2 * i];
            v->y = xy_[2 * i + 1];
        }
        p->area = area_;
        p->tag = tag_;
    }

private:
    std::vector<double> xy_;
    double area_;
    decltype(NestPolygon::tag) tag_;
    int32_t count_;
};

// The candidates of one pass, ascending: ResetSweep and TakeSweepCandidates
// without a record per value.
std::vector<double> SweepCandidates(NestSweep* sweep) {
    struct Keep {
        Keep() { gSlide.keepValues = true; }
        ~Keep() { gSlide.keepValues = false; }
    } keep;
    gSlide.values.clear();
    ResetSweep(sweep);
    return std::move(gSlide.values);
}

int ClearanceShift(int mode, NestPolygon* a, NestPolygon* b, double* d, bool limited, double limit) {
    NestSweep* sweep = NewSweep();
    LoadSweep(mode, sweep, a, b);
    const int r = TestPolygonRelation(0, sweep, a, b);
    if (r == 1) {
        FreeSweep(sweep);
        return 0;
    }
    int found = 0;
    if (r == 2) {
        *d = 0;
        found = 1;
    }
    const std::vector<double> list = SweepCandidates(sweep);
    if (r == 0 && list.empty()) {
        FreeSweep(sweep);
        return 0;
    }
    const SavedCorners start(b);
    for (const double c : list) {
        if (limited && c > limit) break;
        if (mode == 1)
            MovePolygonX(b, -c);
        else
            MovePolygonY(b, -c);
        RefreshSweep(sweep);
        const int t = TestPolygonRelation(0, sweep, a, b);
        start.Restore(b);
        if (t == 2) {
            *d = c;
            found = 1;
        } else if (!limited && (t == 1 || found)) {
            break;
        }
    }
    FreeSweep(sweep);
    return found;
}

void SlideToContact(int mode, NestSweep* sweep, NestPolygon* a, NestPolygon* b, double limit, double* d) {
    *d = 0;
    const SavedCorners start(b);
    // The candidates cut at the limit: the first beyond it becomes the limit.
    std::vector<double> list = SweepCandidates(sweep);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] > limit) {
            list[i] = limit;
            list.resize(i + 1);
            break;
        }
    for (const double c : list) {
        if (mode == 1) {
            MovePolygonX(b, -c);
            PruneSweepEdgesX(sweep);
        } else {
            MovePolygonY(b, -c);
            PruneSweepEdgesY(sweep);
        }
        const int t = TestPolygonRelation(0, sweep, a, b);
        start.Restore(b);
        if (t != 2) break;
        *d = c;
    }
}

// The box test and the choice of the mover around a slide: b moves toward a
// by `slide` (b goes toward -x / -y when it starts beyond a, else a goes).
template <class Slide>
void SlideDistanceAround(int mode, NestPolygon* a, NestPolygon* b, double* d, Slide slide) {
    NestBox ba, bb;
    GetPolygonBox(a, &ba);
    GetPolygonBox(b, &bb);
    // Ranges across the slide must overlap by 0.0001 or more.
    const bool overlap = mode == 1 ? (ba.maxY - bb.minY >= 0.0001 && bb.maxY - ba.minY >= 0.0001)
                                   : (ba.maxX - bb.minX >= 0.0001 && bb.maxX - ba.minX >= 0.0001);
    const double bMin = mode == 1 ? bb.minX : bb.minY, aMin = mode == 1 ? ba.minX : ba.minY;
    if (!overlap) {
        *d = bMin - aMin;
        return;
    }
    const double limit = std::fabs(bMin - aMin);
    if (bMin > aMin) {
        slide(a, b, limit, d, false);
    } else {
        slide(b, a, limit, d, true);
        *d = -*d;
    }
}

void SlideDistanceBySweep(int mode, NestSweep* sweep, NestPolygon* a, NestPolygon* b, double* d) {
    SlideDistanceAround(mode, a, b, d, [&](NestPolygon* f, NestPolygon* m, double limit, double* out, bool swapped) {
        if (swapped) SwapSweepOperands(sweep);
        if (mode == 1)
            PruneSweepEdgesX(sweep);
        else
            PruneSweepEdgesY(sweep);
        SlideToContact(mode, sweep, f, m, limit, out);
        if (swapped) SwapSweepOperands(sweep);
    });
}

void SlideDistance(int mode, NestPolygon* a, NestPolygon* b, double* d) {
    *d = geo_detail::SlideDistanceDirect(a, b, mode == 1);
}

// The first distance at which b, moved toward -x (-y), is blocked by a, or
// when nothing blocks the last at which it touches a; 0 (and d untouched)
// when the two overlap or never meet.
int ClearanceShiftDirect(int mode, NestPolygon* a, NestPolygon* b, double* d) {
    const geo_detail::DirectSlide s = geo_detail::SlideAgainst(a, b, mode == 1, HUGE_VAL);
    if (s.overlapping) return 0;
    if (s.blocking < HUGE_VAL) {
        *d = s.blocking;
        return 1;
    }
    if (!s.anyContact) return 0;
    *d = s.lastContact;
    return 1;
}

}  // namespace

int ClearanceShiftX(NestPolygon* a, NestPolygon* b, double* d) { return ClearanceShiftDirect(1, a, b, d); }

int ClearanceShiftY(NestPolygon* a, NestPolygon* b, double* d) {
    *d = 0;
    return ClearanceShiftDirect(2, a, b, d);
}

int ClearanceShiftBySweepX(NestPolygon* a, NestPolygon* b, double* d) { return ClearanceShift(1, a, b, d, false, 0); }

int ClearanceShiftBySweepY(NestPolygon* a, NestPolygon* b, double* d) {
    *d = 0;
    return ClearanceShift(2, a, b, d, false, 0);
}

int ClearanceShiftXLimited(NestPolygon* a, NestPolygon* b, double limit, double* d) {
    return ClearanceShift(1, a, b, d, true, limit);
}

int ClearanceShiftYLimited(NestPolygon* a, NestPolygon* b, double limit, double* d) {
    return ClearanceShift(2, a, b, d, true, limit);
}

ValueNode* ClipShiftCandidates(NestSweep* sweep, double limit) {
    ResetSweep(sweep);
    ValueNode* list = TakeSweepCandidates();
    for (ValueNode* c = list; c; c = c->next) {
        if (c->value > limit) {
            c->value = limit;
            FreeValues(c->next);
            c->next = nullptr;
            break;
        }
    }
    return list;
}

void SlideToContactX(NestSweep*, NestPolygon* a, NestPolygon* b, double limit, double* d) {
    *d = geo_detail::SlideToContactDirect(a, b, true, limit);
}
void SlideToContactY(NestSweep*, NestPolygon* a, NestPolygon* b, double limit, double* d) {
    *d = geo_detail::SlideToContactDirect(a, b, false, limit);
}
double SlideDistanceArraysX(const CoordArrays& a, const CoordArrays& b, int32_t corners) {
    return geo_detail::SlideDistanceArrays(a, b, corners, true);
}
double SlideDistanceArraysY(const CoordArrays& a, const CoordArrays& b, int32_t corners) {
    return geo_detail::SlideDistanceArrays(a, b, corners, false);
}
void SlideDistanceX(NestSweep*, NestPolygon* a, NestPolygon* b, double* d) { SlideDistance(1, a, b, d); }
void SlideDistanceY(NestSweep*, NestPolygon* a, NestPolygon* b, double* d) { SlideDistance(2, a, b, d); }
void SlideDistanceBySweepX(NestSweep* sweep, NestPolygon* a, NestPolygon* b, double* d) {
    SlideDistanceBySweep(1, sweep, a, b, d);
}
void SlideDistanceBySweepY(NestSweep* sweep, NestPolygon* a, NestPolygon* b, double* d) {
    SlideDistanceBySweep(2, sweep, a, b, d);
}

namespace {

// u across the motion, w along it; one wrap entry before the first vertex
// and three after the last.
struct GapArrays {
    std::vector<double> u, w;
    int32_t n = 0;
};

GapArrays MakeGapArrays(const NestPolygon* p, bool alongX) {
    GapArrays g;
    g.n = p->count;
    g.u.assign(g.n + 4, 0);
    g.w.assign(g.n + 4, 0);
    const PolyVertex* v = p->head;
    for (int32_t i = 1; i <= g.n; ++i, v = v->next) {
        g.u[i] = alongX ? v->y : v->x;
        g.w[i] = alongX ? v->x : v->y;
    }
    // Nearly level edges become exactly level; a run takes its first value.
    for (int32_t i = 2; i <= g.n; ++i)
        if (std::fabs(g.u[i] - g.u[i - 1]) < 0.0001) g.u[i] = g.u[i - 1];
    g.u[0] = g.u[g.n];
    g.w[0] = g.w[g.n];
    for (int32_t k = 1; k <= 3; ++k) {
        const int32_t src = ((k - 1) % g.n) + 1;
        g.u[g.n + k] = g.u[src];
        g.w[g.n + k] = g.w[src];
    }
    return g;
}

// Vertices of `vs` against the edges of `es`; sign +1 measures edge minus
// vertex, -1 vertex minus edge. Only the edges whose span across the motion
// holds a vertex's line can meet it: the vertices are taken in order along
// that span and the edges come and go as a sweep, so each vertex meets the
// few edges its line crosses rather than all of them (the least gap is the
// same in any order).
void GapPass(const GapArrays& vs, const GapArrays& es, double boxLo, double boxHi, double sign, double* gap) {
    struct Span {
        double lo, hi;
        int32_t k;
    };
    std::vector<Span> spans;
    spans.reserve(static_cast<std::size_t>(es.n));
    for (int32_t k = 1; k <= es.n; ++k) {
        const double u0 = es.u[k], u1 = es.u[k + 1];
        if (u0 == u1) continue;
        spans.push_back({std::fmin(u0, u1) - 0.0001, std::fmax(u0, u1) + 0.0001, k});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo || (a.lo == b.lo && a.k < b.k); });
    std::vector<int32_t> order;
    order.reserve(static_cast<std::size_t>(vs.n));
    for (int32_t i = 1; i <= vs.n; ++i) {
        const double v = vs.u[i];
        if (v < boxLo || v > boxHi) continue;
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&vs](int32_t a, int32_t b) { return vs.u[a] < vs.u[b] || (vs.u[a] == vs.u[b] && a < b); });
    std::vector<std::size_t> active;
    std::size_t next = 0;
    for (const int32_t i : order) {
        const double v = vs.u[i];
        while (next < spans.size() && spans[next].lo <= v) active.push_back(next++);
        // A span that ends below this line ends below every later one.
        std::size_t kept = 0;
        for (const std::size_t a : active)
            if (spans[a].hi >= v) active[kept++] = a;
        active.resize(kept);
        const bool levelNeighbour =
            std::fabs(vs.u[i - 1] - v) < 0.0001 || std::fabs(vs.u[i + 1] - v) < 0.0001;
        const double s = vs.u[i + 1] + vs.u[i - 1] - 2 * v;
        for (const std::size_t a : active) {
            const int32_t k = spans[a].k;
            const double u0 = es.u[k], u1 = es.u[k + 1];
            double x;
            if (std::fabs(v - u0) >= 0.0001 && std::fabs(v - u1) >= 0.0001) {
                x = es.w[k + 1] + (es.w[k] - es.w[k + 1]) / (u0 - u1) * (v - u1);
            } else if (std::fabs(v - u1) < 0.0001) {
                const int32_t k2 = k + 2 > es.n + 3 ? es.n + 3 : k + 2;
                if (levelNeighbour && std::fabs(es.u[k + 1] - es.u[k2]) < 0.0001 &&
                    (std::fabs(s) < 0.0002 || (u0 - u1) * s < 1e-8))
                    continue;
                x = es.w[k + 1];
            } else {
                const int32_t kp = k - 1;
                if (levelNeighbour && std::fabs(es.u[kp] - es.u[k]) < 0.0001 &&
                    (std::fabs(s) < 0.0002 || (u1 - u0) * s < 1e-8))
                    continue;
                x = es.w[k];
            }
            const double delta = sign * (x - vs.w[i]);
            if (delta >= -0.0001) *gap = std::fmin(*gap, delta);
        }
    }
}

void EdgeGap(const NestPolygon* a, const NestPolygon* b, bool alongX, double* d) {
    const GapArrays ga = MakeGapArrays(a, alongX), gb = MakeGapArrays(b, alongX);
    NestBox ba, bb;
    GetPolygonBox(a, &ba);
    GetPolygonBox(b, &bb);
    double gap = 1e32;
    GapPass(ga, gb, alongX ? bb.minY : bb.minX, alongX ? bb.maxY : bb.maxX, 1, &gap);
    GapPass(gb, ga, alongX ? ba.minY : ba.minX, alongX ? ba.maxY : ba.maxX, -1, &gap);
    *d = gap;
}

}  // namespace

void EdgeGapX(const NestPolygon* a, const NestPolygon* b, double* d) { EdgeGap(a, b, true, d); }
void EdgeGapY(const NestPolygon* a, const NestPolygon* b, double* d) { EdgeGap(a, b, false, d); }

NestBox* OffsetBox(NestBox* box, double dx, double dy) {
    box->minX += dx;
    box->maxX += dx;
    box->minY += dy;
    box->maxY += dy;
    return box;
}
NestBox* OffsetBoxX(NestBox* box, double dx) { return OffsetBox(box, dx, 0); }
NestBox* OffsetBoxY(NestBox* box, double dy) { return OffsetBox(box, 0, dy); }

double PolygonPerimeter(const NestPolygon* polygon) {
    double s = 0;
    const PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) s += PointDistance(*v, *v->next);
    return s;
}

}  // namespace tsl
