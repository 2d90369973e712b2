// Part preparation (see PartPrep.h).
#include "nesting/tessala/nest/PartPrep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/Pairs.h"

namespace tsl {
namespace {

// Index i is the i-th vertex from the head; SameOutline relies on this when it stores a vertex
// offset.
std::vector<XY> Corners(const NestPolygon* p) {
    std::vector<XY> v;
    const PolyVertex* q = p->head;
    for (int32_t i = 0; i < p->count; ++i, q = q->next) v.push_back({q->x, q->y});
    return v;
}

// Indices of the longest edges: an edge longer by 0.0001 or more starts a
// new list, one within 0.0001 joins it.
std::vector<std::size_t> LongestEdges(const std::vector<XY>& v) {
    std::vector<std::size_t> list;
    // Starting below zero lets the first edge open the list even if its length is 0. Lengths 5, 3
    // and 5.00005 give the edges 0 and 2, and the reference length stays 5.
    double longest = -1;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const XY& a = v[i];
        const XY& b = v[(i + 1) % v.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len >= longest + 0.0001) {
            list.clear();
            list.push_back(i);
            longest = len;
        } else if (std::fabs(len - longest) < 0.0001) {
            list.push_back(i);
        }
    }
    return list;
}

double EdgeAngle(const std::vector<XY>& v, std::size_t i) {
    const XY& a = v[i];
    const XY& b = v[(i + 1) % v.size()];
    return std::atan2(b.y - a.y, b.x - a.x);
}

bool HasHoles(const PartType* pt) { return pt->holes != nullptr; }

}  // namespace

void SimplifyPartOutlines(PartRef* list) {
    if (Engine().gridNesting) return;
    SizeLimits& lim = Geo().limits;
    const double keep = lim.narrowLimit;
    const double ratio = std::min(Geo().control.simplifyRatio, 0.1);
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        NestBox box;
        GetPolygonBox(pt->outline, &box);
        // The limit is shared state, set for each part before SimplifyPolygon and restored after
        // the loop. It scales with the longer box side: a box of 200 by 50 with ratio 0.05 gives
        // 10. The ratio is capped at 0.1.
        lim.narrowLimit = ratio * std::max(box.width, box.height);
        NestPolygon* result = SimplifyPolygon(pt->outline, 1);
        pt->outline = nullptr;
        if (!result) ReportError(652, "F0");
        pt->outline = result;
        // The result may be a list: its first polygon is the new outline and each further one
        // becomes a hole. Every polygon is cut from the list first, so that each has a single
        // owner.
        NestPolygon* rest = result->next;
        result->next = nullptr;
        while (rest) {
            NestPolygon* n = rest->next;
            rest->next = nullptr;
            NestHole* h = NewHole();
            h->id = 0;
            h->outline = rest;
            h->next = pt->holes;
            pt->holes = h;
            rest = n;
        }
        ComputePolygonArea(pt->outline);
        // The mirrored outline is derived from the outline, so it is rebuilt from the simplified
        // one about the part's pivot; otherwise the two would no longer match.
        if (pt->mirroredOutline) {
            FreePolygonList(pt->mirroredOutline);
            PolyVertex pivot;
            pivot.x = pt->pivotX;
            pivot.y = pt->pivotY;
            pt->mirroredOutline = MirrorPolygon(pt->outline, &pivot);
        }
    }
    lim.narrowLimit = keep;
}

// Looks for a turn and a shift that lay b on a, by matching a's first longest edge with each of
// b's longest edges in turn. A square has four such edges and so up to four tries. Corners are
// compared in list order, so a mirrored outline does not match in general. `b` is changed only on
// success.
int SameOutline(PartType* a, PartType* b) {
    if (a->priority != b->priority || a->angleMode != 8 || b->angleMode != 8) return 0;
    if (!a->outline || !b->outline || a->outline->count != b->outline->count) return 0;
    if (std::fabs(a->outlineArea - b->outlineArea) >= 0.0001) return 0;
    const std::vector<XY> va = Corners(a->outline), vb = Corners(b->outline);
    const std::vector<std::size_t> la = LongestEdges(va), lb = LongestEdges(vb);
    if (la.size() != lb.size() || la.empty()) return 0;
    const std::size_t n = va.size(), i0 = la[0];
    const double aAngle = EdgeAngle(va, i0);
    for (std::size_t j : lb) {
        const double turn = aAngle - EdgeAngle(vb, j);
        const double c = std::cos(turn), s = std::sin(turn);
        auto turned = [&](std::size_t k) {
            const XY& p = vb[k % n];
            return XY{p.x * c - p.y * s, p.x * s + p.y * c};
        };
        const XY start = turned(j);
        // After the turn, this shift puts b's corner j exactly on a's corner i0; the loop then
        // checks all the corners from there on, within 0.0001 on each axis.
        const double dx = va[i0].x - start.x, dy = va[i0].y - start.y;
        bool all = true;
        for (std::size_t k = 0; k < n && all; ++k) {
            const XY q = turned(j + k);
            const XY& p = va[(i0 + k) % n];
            all = std::fabs(q.x + dx - p.x) <= 0.0001 && std::fabs(q.y + dy - p.y) <= 0.0001;
        }
        if (all) {
            // The index of a's corner on which b's corner 0 lies. With n = 4, i0 = 1 and j = 3 it
            // is (1 + 4 - 3) % 4 = 2.
            b->matchVertex = static_cast<int32_t>((i0 + n - j) % n);
            return 1;
        }
    }
    return 0;
}

PartRef* MergeIdenticalParts(PartRef* list) {
    EngineState& e = Engine();
    // Each part type takes, in list order, the later ones of the same outline
    // that no earlier one took. SameOutline asks for the same priority,
    // corner count and area within 0.0001, so each looks only at the types
    // that share the first two and lie in that area window; the others
    // could not merge. Types with holes or a fixed angle list never merge.
    std::vector<PartRef*> refs;
    for (PartRef* p = list; p; p = p->next) refs.push_back(p);
    struct Entry {
        int32_t priority, count;
        double area;
        std::size_t index;
    };
    std::vector<Entry> entries;
    // A NaN area would break the ordering that sort and lower_bound need. One area that is not
    // finite therefore switches off the window, and every later part is compared instead.
    bool finite = true;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const PartType* pt = refs[i]->partType;
        if (HasHoles(pt) || pt->angleMode != 8 || !pt->outline) continue;
        finite = finite && std::isfinite(pt->outlineArea);
        entries.push_back({pt->priority, pt->outline->count, pt->outlineArea, i});
    }
    auto before = [](const Entry& a, const Entry& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.count != b.count) return a.count < b.count;
        return a.area < b.area;
    };
    if (finite) std::sort(entries.begin(), entries.end(), before);
    std::vector<char> merged(refs.size(), 0);
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        PartType* base = refs[i]->partType;
        if (merged[i] || HasHoles(base) || base->angleMode != 8) continue;
        near.clear();
        if (finite && base->outline) {
            // The window is wider than the 0.0001 of SameOutline, so rounding at its edge loses no
            // candidate: area 100 looks from 99.9998 to 100.0002. SameOutline still decides.
            const Entry lo{base->priority, base->outline->count, base->outlineArea - 0.0002, 0};
            for (auto it = std::lower_bound(entries.begin(), entries.end(), lo, before);
                 it != entries.end() && it->priority == base->priority && it->count == base->outline->count &&
                 it->area <= base->outlineArea + 0.0002;
                 ++it)
                if (it->index > i) near.push_back(it->index);
            // The window delivers candidates by area. Sorting by index brings back list order,
            // which fixes the order of the chain and matches the fallback below.
            std::sort(near.begin(), near.end());
        } else {
            for (std::size_t k = i + 1; k < refs.size(); ++k) near.push_back(k);
        }
        // New types are added behind a chain the base may already have.
        PartType* chainEnd = base;
        while (chainEnd->nextType) chainEnd = chainEnd->nextType;
        for (const std::size_t k : near) {
            PartType* q = refs[k]->partType;
            if (merged[k] || HasHoles(q) || !SameOutline(base, q)) continue;
            chainEnd->nextType = q;
            chainEnd = q;
            e.identicalPartsMerged = 1;
            merged[k] = 1;
        }
    }
    PartRef** tail = &list;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // Only the list entry is released. Its part type lives on in the chain of the base, where
        // the totals below read it.
        if (merged[i]) {
            refs[i]->next = nullptr;
            FreePartRefList(refs[i]);
            continue;
        }
        *tail = refs[i];
        tail = &refs[i]->next;
    }
    *tail = nullptr;
    // The totals cover the whole chain: 5 and 3 copies give 8 on the first type. Parts without
    // merged types get their own quantities here too.
    for (PartRef* p = list; p; p = p->next) {
        PartType* pt = p->partType;
        int32_t qty = 0, extra = 0;
        for (PartType* c = pt; c; c = c->nextType) {
            qty += c->quantity;
            extra += c->extraQuantity;
        }
        pt->quantityLeft = qty;
        pt->extraLeft = extra;
    }
    return list;
}

void DropUnusableHoles(PartRef* list) {
    const SizeLimits& lim = Geo().limits;
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        NestHole* h = pt->holes;
        pt->holes = nullptr;
        while (h) {
            NestHole* n = h->next;
            h->next = nullptr;
            bool keep = h->outline != nullptr;
            if (keep) {
                NestBox b;
                GetPolygonBox(h->outline, &b);
                ComputePolygonArea(h->outline);
                // A hole must reach the smallest part's area and its smallest side in both
                // directions, since no part could go into anything less. Holes without an outline
                // are dropped as well.
                keep = h->outline->area >= lim.smallestPartArea && b.width >= lim.smallestPartSide &&
                       b.height >= lim.smallestPartSide;
            }
            if (keep) {
                // Kept holes are put in front, so their order is reversed.
                h->next = pt->holes;
                pt->holes = h;
            } else {
                FreeHoleList(h);
            }
            h = n;
        }
    }
}

int PartFitsStock(const PartType* pt, double x, double y) {
    // The area test is a cheap rejection before any box is looked at.
    if (x * y + 0.0001 < pt->outlineArea) return 0;
    for (const NestShape* s : {pt->shapesByKind[0], pt->previousShapes[0]}) {
        if (!s) continue;
        const double w = s->box.width, h = s->box.height;
        if (x + 0.0001 > w && y + 0.0001 > h) return 1;
        // A part of 30 by 50 on a sheet of 60 by 40 fails upright, as 50 exceeds 40, but fits
        // after a quarter turn if the part allows one.
        if (CanRotate90(pt) && h < x + 0.0001 && y + 0.0001 > w) return 1;
    }
    return 0;
}

int PartFitsAnyStock(const PartType* pt) {
    const EngineState& e = Engine();
    for (const StockSheet* s = e.stockSheets; s; s = s->next)
        if (PartFitsStock(pt, s->usableX, s->usableY)) return 1;
    // Irregular stocks are compared by area alone, so a part may pass here and still not fit the
    // stock's form.
    for (const IrStock* s = e.irStocks; s; s = s->next)
        if (s->outline && std::fabs(s->outline->area) > pt->outlineArea) return 1;
    return 0;
}

PartRef* RemoveUnfittingParts(PartRef* list) {
    // The types are marked before the list is changed, and every entry of a marked type is then
    // removed.
    std::vector<PartType*> marked;
    for (PartRef* r = list; r; r = r->next)
        if (!PartFitsAnyStock(r->partType)) marked.push_back(r->partType);
    PartRef** link = &list;
    while (*link) {
        PartRef* r = *link;
        if (std::find(marked.begin(), marked.end(), r->partType) != marked.end()) {
            // The removed type gets its own quantity back, in place of a total over merged types.
            r->partType->quantityLeft = r->partType->quantity;
            *link = r->next;
            r->next = nullptr;
            FreePartRefList(r);
        } else {
            link = &r->next;
        }
    }
    return list;
}

// The flag stays 1 only if every part has a second key of 0 or 2; an empty list also gives 1.
void SetOrderByGroupArea(const PartRef* list) {
    int flag = 1;
    for (const PartRef* r = list; r; r = r->next)
        if (r->partType->orderKey2 != 0 && r->partType->orderKey2 != 2) flag = 0;
    Engine().orderByGroupArea = flag;
}

int AllPartsBoxLike(const PartRef* list) {
    for (const PartRef* r = list; r; r = r->next)
        if (!r->partType->BoxLike) return 0;
    return 1;
}

void SetShapeSearchOrder(PartRef* list) {
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        std::vector<int> order;
        const bool pair = pt->shapesByKind[2] != nullptr;
        if (!pt->shapesByKind[4]) {
            order = pair ? std::vector<int>{8, 2, 0, 4, 6} : std::vector<int>{0, 8, 2, 4, 6};
        } else if (!pair || pt->quantityLeft < 2) {
            // A two-part shape exists but no self pair can be used, so the two-part shape is tried
            // first.
            order = {4, 0, 8, 2, 6};
        } else {
            const NestShape* two = pt->shapesByKind[4];
            const PartType* m1 = two->members ? two->members->partType : pt;
            const PartType* m2 = two->members && two->members->next ? two->members->next->partType : pt;
            // Two two-part shapes hold the same copies as one self pair of each member, so twice
            // the one box is compared with the sum of the other two. With self pairs of 25 and 28,
            // a two-part box of 30 gives 60 against 53, and single parts go before it if m1's
            // quantity is even; a box of 25 gives 50 and goes before single parts.
            double pairs = 0;
            for (const PartType* m : {m1, m2})
                if (m && m->shapesByKind[2]) pairs += m->shapesByKind[2]->box.area;
            if (m1->quantityLeft % 2 == 0 && 2 * two->box.area >= pairs) order = {8, 2, 0, 4, 6};
            else order = {8, 2, 4, 0, 6};
        }
        // Each kind is followed by its odd neighbour: 8, 2, 0, 4, 6 becomes 8, 9, 2, 3, 0, 1, 4,
        // 5, 6, 7.
        for (int i = 0; i < 5; ++i) {
            pt->shapeOrder[2 * i] = order[i];
            pt->shapeOrder[2 * i + 1] = order[i] + 1;
        }
    }
}

namespace {

// Neighbouring parts of one priority and group form a run that moves as a whole and keeps its
// inner order. Its key is the first part's area, or with `groupKey` the largest area in the run.
// Parts of one group that are not neighbours stay separate runs.
PartRef* OrderRuns(PartRef* list, bool groupKey) {
    struct Run {
        PartRef* first;
        PartRef* last;
        int32_t priority;
        double key;
    };
    std::vector<Run> result;
    PartRef* r = list;
    while (r) {
        Run run{r, r, r->partType->priority, r->partType->outlineArea};
        PartRef* n = r->next;
        while (n && n->partType->priority == run.priority && SamePartGroup(n->partType, r->partType)) {
            run.last = n;
            if (groupKey) run.key = std::max(run.key, n->partType->outlineArea);
            n = n->next;
        }
        // The run is cut off here, so whichever run ends up last already closes the new list.
        run.last->next = nullptr;
        std::size_t at = 0;
        // Lower priority numbers come first, then larger keys. The search stops at an equal key,
        // so a later run goes in front of an earlier equal one: keys 10, 30, 10 end as 30, the
        // second 10, the first 10.
        while (at < result.size() &&
               (result[at].priority < run.priority ||
                (result[at].priority == run.priority && result[at].key > run.key)))
            ++at;
        result.insert(result.begin() + static_cast<long>(at), run);
        r = n;
    }
    PartRef* head = nullptr;
    PartRef** tail = &head;
    for (Run& run : result) {
        *tail = run.first;
        tail = &run.last->next;
    }
    return head;
}

}  // namespace

PartRef* OrderPartsByPriorityArea(PartRef* list) { return OrderRuns(list, false); }
PartRef* OrderPartsByPriorityGroupArea(PartRef* list) { return OrderRuns(list, true); }

}  // namespace tsl
