// The sweep engine and its event list upkeep (see Sweep.h).
#include "nesting/tessala/geometry/Sweep.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/interface/Progress.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TSL_SWEEP_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TSL_SWEEP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TSL_SWEEP_POISON(p, n) ((void)(p), (void)(n))
#define TSL_SWEEP_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tsl {

namespace {

struct SweepClient {
    ClassifyEdgeFn classify = nullptr;
    ProcessEventFn process = nullptr;
    FinishFn finish = nullptr;
};
SweepClient gClient;

// Edge records recycled while a sweep runs: every event makes two and most
// are dropped again a few events later, so they wait here rather than go
// back to the pool each time. The stash is emptied into the pool when the
// outermost sweep ends, however it ends, so no record outlives the run's
// memory in it.
// A stashed record is linked through its first word, the rest poisoned
// under the address sanitizer as the pool does with its free blocks.
struct EdgeStash {
    void* head = nullptr;
    int depth = 0;
};
EdgeStash gStash;

SweepEdge* TakeEdge() {
    if (void* block = gStash.head) {
        TSL_SWEEP_UNPOISON(block, sizeof(SweepEdge));
        gStash.head = *static_cast<void**>(block);
        return new (block) SweepEdge();
    }
    return NewEdgeNode();
}

// Drops a list of edges (to the stash while a sweep runs).
void DropEdges(SweepEdge* list) {
    if (gStash.depth == 0) {
        FreeEdgeList(list);
        return;
    }
    while (list) {
        SweepEdge* next = list->next;
        *reinterpret_cast<void**>(list) = gStash.head;
        gStash.head = list;
        TSL_SWEEP_POISON(reinterpret_cast<char*>(list) + sizeof(void*), sizeof(SweepEdge) - sizeof(void*));
        list = next;
    }
}

struct SweepRunning {
    SweepRunning() { ++gStash.depth; }
    ~SweepRunning() {
        if (--gStash.depth > 0) return;
        while (void* block = gStash.head) {
            TSL_SWEEP_UNPOISON(block, sizeof(SweepEdge));
            gStash.head = *static_cast<void**>(block);
            PoolDelete(static_cast<SweepEdge*>(block));
        }
    }
};

// The event list held as an array while events are inserted at their sorted
// places. The order is the list's own: a new event goes before the first
// event that it does not follow (primary coordinates apart by 1e-8 or more:
// the smaller first; else the smaller or equal secondary first). The list
// stays sorted by the primary coordinate up to a drift far below 1e-6, so a
// binary search to 1e-6 below the new key finds where the exact walk from
// the head would start to matter, and the walk goes on from there.
class EventArray {
public:
    explicit EventArray(int mode) : mode_(mode) {}
    void Reserve(std::size_t n) { v_.reserve(n); }
    void Append(SweepEvent* e) { v_.push_back(e); }
    void Insert(SweepEvent* e) {
        const double np = Primary(e), ns = Secondary(e);
        auto lo = std::lower_bound(v_.begin(), v_.end(), np - 1e-6,
                                   [this](SweepEvent* a, double key) { return Primary(a) < key; });
        for (; lo != v_.end(); ++lo) {
            const double ep = Primary(*lo);
            if (std::fabs(np - ep) >= 1e-8 ? np < ep : ns <= Secondary(*lo)) break;
        }
        v_.insert(lo, e);
    }
    SweepEvent* Link() {
        SweepEvent* head = nullptr;
        for (auto it = v_.rbegin(); it != v_.rend(); ++it) {
            (*it)->next = head;
            head = *it;
        }
        return head;
    }

private:
    double Primary(const SweepEvent* e) const { return mode_ == 1 ? e->vertex->y : e->vertex->x; }
    double Secondary(const SweepEvent* e) const { return mode_ == 1 ? e->vertex->x : e->vertex->y; }
    int mode_;
    std::vector<SweepEvent*> v_;
};

// The order the insertions give, found by sorting when it can be: when the
// primary coordinates fall into groups that are each narrower than 1e-8 and
// lie 1e-8 or more apart, "within 1e-8" is an equivalence, and inserting the
// events one by one yields the groups in ascending order, each ordered by
// the secondary coordinate, equal secondaries latest-inserted first (a new
// event goes before the first one of its group it does not follow). Other
// inputs (chains of near values, NaN) take the insertions themselves.
// The list's events are read into `keys` in list order; true when they are
// left there in the order of the insertions.
struct SortKey {
    double primary, secondary;
    int32_t group, index;
    SweepEvent* event;
};
bool SortLikeInsertions(int mode, SweepEvent* list, std::vector<SortKey>& keys) {
    using Key = SortKey;
    keys.clear();
    int32_t i = 0;
    for (SweepEvent* e = list; e; e = e->next, ++i) {
        const PolyVertex* v = e->vertex;
        const double p = mode == 1 ? v->y : v->x, q = mode == 1 ? v->x : v->y;
        if (std::isnan(p) || std::isnan(q)) return false;
        keys.push_back({p, q, 0, i, e});
    }
    // Only the primary order matters here (the groups below settle the rest).
    // Each operand's events keep their order when the operand was only moved
    // since the last sort (reversed when it was turned by half a turn), so
    // the operands are put in order apart and merged.
    auto byPrimary = [](const Key& a, const Key& b) { return a.primary < b.primary; };
    if (!std::is_sorted(keys.begin(), keys.end(), byPrimary)) {
        thread_local std::vector<Key> ops[2];
        ops[0].clear();
        ops[1].clear();
        for (const Key& k : keys) ops[k.event->operand == 1 ? 0 : 1].push_back(k);
        for (std::vector<Key>& o : ops) {
            if (std::is_sorted(o.begin(), o.end(), byPrimary)) continue;
            if (std::is_sorted(o.rbegin(), o.rend(), byPrimary)) std::reverse(o.begin(), o.end());
            else std::sort(o.begin(), o.end(), byPrimary);
        }
        std::merge(ops[0].begin(), ops[0].end(), ops[1].begin(), ops[1].end(), keys.begin(), byPrimary);
    }
    // The groups are runs of the primary order, so ordering each run by the
    // secondary (equal ones latest-inserted first) orders the whole list.
    auto inGroup = [](const Key& a, const Key& b) {
        if (a.secondary != b.secondary) return a.secondary < b.secondary;
        return a.index > b.index;
    };
    std::size_t start = 0;
    for (std::size_t k = 1; k <= keys.size(); ++k) {
        if (k < keys.size() && std::fabs(keys[k].primary - keys[k - 1].primary) < 1e-8) {
            if (std::fabs(keys[k].primary - keys[start].primary) >= 1e-8) return false;
            continue;
        }
        if (k - start > 1) std::sort(keys.begin() + start, keys.begin() + k, inGroup);
        start = k;
    }
    return true;
}

void ResortAll(NestSweep* sweep, int mode) {
    sweep->mode = mode;
    // Scratch kept between calls: every slide re-sorts its events.
    thread_local std::vector<SortKey> keys;
    if (SortLikeInsertions(mode, sweep->events, keys)) {
        SweepEvent* head = nullptr;
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            it->event->next = head;
            head = it->event;
        }
        sweep->events = head;
        return;
    }
    // The list itself is untouched until here: the insertions in its order
    // (inserting links nothing, so the list can be walked meanwhile).
    EventArray order(mode);
    order.Reserve(keys.capacity());
    for (SweepEvent* e = sweep->events; e; e = e->next) order.Insert(e);
    sweep->events = order.Link();
}

// Repairs the order after an operand moved: walking from the head, an
// event greater than its successor (by the primary coordinate beyond 0.0001,
// or equal within it and greater by the secondary beyond 0.0001) has the
// successor taken out and put back before the first event from the head
// that is greater than it, and is then looked at again with its new
// successor. Done on arrays of the events and their coordinates: the first
// greater event from the head is searched from the first place where the
// running maximum of the primary coordinate comes within 2e-4 of the moved
// event's (nothing before it can be greater: that needs a primary above, or
// within 1e-4 of, the moved one), so a repair costs what the event moves,
// not a walk from the head; the moves, and so the order, are the walk's.
void PruneEdges(NestSweep* sweep, int mode) {
    SettleSweepOrder(sweep);
    sweep->mode = mode;
    struct Slot {
        SweepEvent* event;
        double primary, secondary;
    };
    auto slot = [mode](SweepEvent* e) {
        const PolyVertex* v = e->vertex;
        return Slot{e, mode == 1 ? v->y : v->x, mode == 1 ? v->x : v->y};
    };
    auto greater = [](const Slot& x, const Slot& y) {
        if (x.primary > y.primary + 0.0001) return true;
        return std::fabs(x.primary - y.primary) <= 0.0001 && x.secondary > y.secondary + 0.0001;
    };
    // Most repairs find nothing out of order: the walk up to the first
    // misplaced event needs no arrays.
    std::size_t i = 0;
    {
        SweepEvent* e = sweep->events;
        if (!e) return;
        Slot cur = slot(e);
        for (; e->next; e = e->next, ++i) {
            const Slot next = slot(e->next);
            if (greater(cur, next)) break;
            cur = next;
        }
        if (!e->next) return;
    }
    thread_local std::vector<Slot> a;
    thread_local std::vector<double> runMax;  // of the primaries up to each slot; NaN left out
    a.clear();
    for (SweepEvent* e = sweep->events; e; e = e->next) a.push_back(slot(e));
    const std::size_t n = a.size();
    auto maxWith = [](double m, double p) { return p > m ? p : m; };
    runMax.resize(n);
    double m = -HUGE_VAL;
    for (std::size_t j = 0; j < n; ++j) runMax[j] = m = maxWith(m, a[j].primary);
    while (i + 1 < n) {
        if (!greater(a[i], a[i + 1])) {
            ++i;
            continue;
        }
        const Slot s = a[i + 1];
        // a[i] is greater than s, so the place is found at or before i.
        const double floor = s.primary - 0.0002;
        std::size_t k = static_cast<std::size_t>(
            std::lower_bound(runMax.begin(), runMax.begin() + static_cast<std::ptrdiff_t>(i), floor) -
            runMax.begin());
        while (!greater(a[k], s)) ++k;
        for (std::size_t j = i + 1; j > k; --j) a[j] = a[j - 1];
        a[k] = s;
        double r = k > 0 ? runMax[k - 1] : -HUGE_VAL;
        for (std::size_t j = k; j <= i + 1; ++j) runMax[j] = r = maxWith(r, a[j].primary);
        ++i;  // the event looked at again now stands one place further on
    }
    SweepEvent* head = nullptr;
    for (std::size_t j = n; j-- > 0;) {
        a[j].event->next = head;
        head = a[j].event;
    }
    sweep->events = head;
}

}  // namespace

NestSweep* NewSweep() { return PoolNew<NestSweep>(); }

void FreeSweep(NestSweep* sweep) {
    if (!sweep) return;
    ClearSweepEdges(sweep);
    FreeCrossingList(sweep->events);
    sweep->events = nullptr;
    PoolDelete(sweep);
}

void InstallSweepClient(ClassifyEdgeFn classify, ProcessEventFn process, FinishFn finish) {
    gClient.classify = classify;
    gClient.process = process;
    gClient.finish = finish;
}

void RunSweep(NestSweep* sweep) {
    SettleSweepOrder(sweep);
    const SweepRunning running;
    sweep->current = sweep->events;
    while (sweep->current && !sweep->stop) {
        gClient.process(sweep);
        PumpMessages();
        if (sweep->stop || !sweep->current) break;
        // The client may have moved the current event on itself.
        sweep->current = sweep->current->next;
    }
    if (gClient.finish) gClient.finish();
    ClearSweepEdges(sweep);
}

void StopSweep(NestSweep* sweep) { sweep->stop = 1; }

void SweepCountsReached(NestSweep* sweep) {
    // Once every vertex of one operand is behind the line, none of its
    // edges is left to meet the other.
    if ((sweep->processed[1] > 0 && sweep->processed[1] == sweep->vertexCount[1]) ||
        (sweep->processed[2] > 0 && sweep->processed[2] == sweep->vertexCount[2]))
        sweep->stop = 1;
}

void IncSweepCounter(NestSweep* sweep) { ++sweep->processed[sweep->current->operand]; }

void SeedSweepEdges(NestSweep* sweep, PolyVertex* vertex) {
    SweepEdge* in = TakeEdge();
    in->from = vertex->prev;
    in->to = vertex;
    SweepEdge* out = TakeEdge();
    out->from = vertex;
    out->to = vertex->next;
    sweep->newEdge[1] = in;
    sweep->newEdge[2] = out;
    sweep->newEdgeClass[1] = gClient.classify(sweep, in);
    sweep->newEdgeClass[2] = gClient.classify(sweep, out);
}

void InsertActiveEdge(NestSweep* sweep, SweepEdge* edge) {
    const int op = sweep->current->operand;
    edge->next = sweep->active[op];
    sweep->active[op] = edge;
}

int SameEdge(const SweepEdge* a, const SweepEdge* b) {
    if (a->from == b->from && a->to == b->to) return 1;
    return (SamePointLoose(*a->from, *b->from) && SamePointLoose(*a->to, *b->to)) ? 1 : 0;
}

void RemoveActiveEdge(NestSweep* sweep, SweepEdge* edge) {
    const int op = sweep->current->operand;
    SweepEdge** slot = &sweep->active[op];
    while (*slot) {
        if (SameEdge(*slot, edge)) {
            SweepEdge* found = *slot;
            *slot = found->next;
            found->next = nullptr;
            if (found != edge) DropEdges(found);
            break;
        }
        slot = &(*slot)->next;
    }
    edge->next = nullptr;
    DropEdges(edge);
}

void DropSweepEdges(SweepEdge* list) { DropEdges(list); }

void SwapSweepOperands(NestSweep* sweep) {
    sweep->swapPending ^= 1;
    std::swap(sweep->vertexCount[1], sweep->vertexCount[2]);
}

void ClearSweepEdges(NestSweep* sweep) {
    for (int k = 1; k <= 2; ++k) {
        if (sweep->newEdge[k]) {
            sweep->newEdge[k]->next = nullptr;
            DropEdges(sweep->newEdge[k]);
        }
        sweep->newEdge[k] = nullptr;
        DropEdges(sweep->active[k]);
        sweep->active[k] = nullptr;
        sweep->newEdgeClass[k] = 0;
        sweep->processed[k] = 0;
    }
    sweep->stop = 0;
}

NestPolygon* LoadSweep(int mode, NestSweep* sweep, NestPolygon* a, NestPolygon* b) {
    SettleSweepOrder(sweep);
    sweep->mode = mode;
    sweep->vertexCount[1] = a ? a->count : 0;
    if (b) sweep->vertexCount[2] = b->count;
    if (mode == 1 || mode == 2) {
        EventArray order(mode);
        for (SweepEvent* e = sweep->events; e; e = e->next) order.Append(e);
        NestPolygon* ops[2] = {a, b};
        for (int k = 0; k < 2; ++k) {
            NestPolygon* p = ops[k];
            if (!p || !p->head) continue;
            PolyVertex* v = p->head;
            for (int32_t i = 0; i < p->count; ++i, v = v->next) {
                SweepEvent* e = NewCrossingNode();
                e->operand = k + 1;
                e->vertex = v;
                order.Insert(e);
            }
        }
        sweep->events = order.Link();
    }
    return b ? b : a;
}

void RefreshSweep(NestSweep* sweep) {
    SettleSweepOrder(sweep);
    const int moved = sweep->vertexCount[1] <= sweep->vertexCount[2] ? 1 : 2;
    EventArray order(sweep->mode);
    std::vector<SweepEvent*> detached;
    for (SweepEvent* e = sweep->events; e; e = e->next) {
        if (e->operand == moved)
            detached.push_back(e);
        else
            order.Append(e);
    }
    for (SweepEvent* e : detached) order.Insert(e);
    sweep->events = order.Link();
}

void ResortSweepX(NestSweep* sweep) {
    sweep->mode = 1;
    sweep->resortPending = 1;
}
void ResortSweepY(NestSweep* sweep) {
    sweep->mode = 2;
    sweep->resortPending = 1;
}
void SettleSweepOrder(NestSweep* sweep) {
    if (sweep->swapPending) {
        sweep->swapPending = 0;
        for (SweepEvent* e = sweep->events; e; e = e->next) e->operand = e->operand == 1 ? 2 : 1;
    }
    if (!sweep->resortPending) return;
    sweep->resortPending = 0;
    ResortAll(sweep, sweep->mode);
}
void PruneSweepEdgesX(NestSweep* sweep) { PruneEdges(sweep, 1); }
void PruneSweepEdgesY(NestSweep* sweep) { PruneEdges(sweep, 2); }

}  // namespace tsl
