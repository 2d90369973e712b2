// Part, angle, cluster and entry lists (see PartLists.h).
#include "nesting/tessala/geometry/PartLists.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/detail/Check.h"

namespace tsl {

using geo_detail::InternalCheck;

namespace {

// The cosine makes whole turns drop out, so 0 and 2*pi match. As 1 - cos(d) is about d*d/2, the
// limit of 0.0001 admits differences up to about 0.014 rad, or 0.8 degrees.
bool AngleMatch(double a, double b) { return std::fabs(std::cos(a - b) - 1) < 0.0001; }
bool NameEqualsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Insertion sort of a singly linked list: each node goes before the first
// node for which `before(node, s)` holds, so equal keys keep their order.
template <class T, class Before>
void StableInsertSort(T** list, Before before) {
    // `before` must be strict: were it true for equal keys, nodes of the same key would come out
    // in reverse order.
    T* rest = *list;
    T* sorted = nullptr;
    while (rest) {
        T* node = rest;
        // The successor is read before the node is linked into `sorted`, which overwrites
        // node->next.
        rest = rest->next;
        T** slot = &sorted;
        while (*slot && !before(node, *slot)) slot = &(*slot)->next;
        node->next = *slot;
        *slot = node;
    }
    *list = sorted;
}

const NestShape* FirstShape(const PartType* pt) { return pt->shapesByKind[0]; }

// Width and height of the first shape (grid mode: the means of both boxes).
void ShapeSides(const PartType* pt, double* w, double* h) {
    const NestShape* s = FirstShape(pt);
    // Sides of 0 tell the callers that there is nothing to measure: SpanWith answers 0 for them.
    if (!s) {
        *w = *h = 0;
        return;
    }
    if (Engine().gridMode) {
        *w = (s->box.width + s->cutBox.width) / 2;
        *h = (s->box.height + s->cutBox.height) / 2;
    } else {
        *w = s->box.width;
        *h = s->box.height;
    }
}

}  // namespace

// ---- Angles ---------------------------------------------------------------------------

namespace {
// One turn shared by the grain-locked part types: TurnOf adds it to their listed angles when they
// are compared, and the lists themselves stay unturned.
double gGrainLockTurn = 0;
double TurnOf(const PartType* pt) { return pt->grainLocked ? gGrainLockTurn : 0; }
}  // namespace

void SetGrainLockTurn(double turn) { gGrainLockTurn = turn; }
double GrainLockTurn() { return gGrainLockTurn; }

double MirroredAngleTurn() {
    const int32_t corner = Engine().params.startCorner;
    return corner == 2 || corner == 4 ? M_PI : 0;
}

// `angle` is the real placement angle. Angle mode 8 takes any angle without reading the list; in
// other modes an empty list allows none.
int PartAllowsAngle(const PartType* pt, double angle) {
    if (pt->angleMode == 8) return 1;
    const double turn = TurnOf(pt);
    for (const ValueNode* v = pt->angles; v; v = v->next)
        if (AngleMatch(angle, v->value + turn)) return 1;
    return 0;
}
// `listed` is an angle with the grain lock turn already added. The mapping is its own inverse:
// with a mirrored turn of pi and no grain lock, pi/4 gives 3*pi/4, and 3*pi/4 gives pi/4 again.
double MirroredAngleOf(const PartType* pt, double listed) {
    return MirroredAngleTurn() + 2 * TurnOf(pt) - listed;
}

int PartAllowsMirroredAngle(const PartType* pt, double angle) {
    if (pt->angleMode == 8) return 1;
    // Since the mapping undoes itself, a mirrored placement's angle is carried back to the
    // unmirrored one and tested against the ordinary list.
    return PartAllowsAngle(pt, MirroredAngleOf(pt, angle));
}
int CanRotate180(const PartType* pt) { return PartAllowsAngle(pt, M_PI); }
int CanRotate90(const PartType* pt) { return PartAllowsAngle(pt, 1.570796326794897); }
int CanRotate270(const PartType* pt) { return PartAllowsAngle(pt, -M_PI / 2); }

// Compares with the values as they stand: neither the grain lock turn nor angle mode 8 counts
// here, and an empty list gives 1.
int AngleNotInList(const ValueNode* list, double angle) {
    for (; list; list = list->next)
        if (AngleMatch(angle, list->value)) return 0;
    return 1;
}

// Asks whether the whole shape may be turned by t: each placement inside it must land on an
// allowed angle of its part type, and one failure refuses the turn. Members without a part type or
// with angle mode 8 set no limit.
int ShapeAllowsAngle(const NestShape* shape, double t) {
    for (const PartEntry* e = shape->members; e; e = e->next) {
        const PartType* pt = e->partType;
        if (!pt || pt->angleMode == 8) continue;
        for (const NestPlacement* p = e->placements; p; p = p->next) {
            const double turn = TurnOf(pt);
            bool found = false;
            for (const ValueNode* v = pt->angles; v && !found; v = v->next) {
                // The turn is added before mirroring, as MirroredAngleOf expects an angle that
                // already includes it.
                const double allowed = p->mirrored ? MirroredAngleOf(pt, v->value + turn) : v->value + turn;
                // Much stricter than AngleMatch: doubles just below 1 lie about 1.1e-16 apart, so
                // the cosine has to round to exactly 1, which means a difference of roughly 1e-8
                // rad at most, apart from whole turns.
                found = std::fabs(std::cos(p->angle + t - allowed) - 1) < 1e-16;
            }
            if (!found) return 0;
        }
    }
    return 1;
}

int ItemsAllowAngle(const PlacedItem* items, double t) {
    for (; items; items = items->next)
        for (const NestPlacement* p = items->placements; p; p = p->next)
            if (items->shape && !ShapeAllowsAngle(items->shape, p->angle + t)) return 0;
    return 1;
}

void PushAngleNode(ValueNode** list, ValueNode* node) {
    // With an empty list node->next is left as it was, so the node must come with a null next, or
    // with a chain that is meant to become the list.
    if (*list) node->next = *list;
    *list = node;
}

void InsertAngleSorted(ValueNode** list, ValueNode* node) {
    // The walk below compares plain numbers, so the values already in the list must be normalized
    // and ascending too. A value equal to others goes behind them.
    node->value = NormalizeAngle(node->value);
    ValueNode** slot = list;
    while (*slot && (*slot)->value <= node->value) slot = &(*slot)->next;
    node->next = *slot;
    *slot = node;
}

void AppendAngleNode(ValueNode** list, ValueNode* node) {
    // node->next is not changed, so a whole chain can be appended in one call.
    ValueNode** slot = list;
    while (*slot) slot = &(*slot)->next;
    *slot = node;
}

// Finds the node by address, not by value, and does nothing when it is absent. The node is not
// freed; it stays with the caller.
void UnlinkAngleNode(ValueNode** list, ValueNode* node) {
    for (ValueNode** slot = list; *slot; slot = &(*slot)->next)
        if (*slot == node) {
            *slot = node->next;
            // Cleared so that the node can go straight to PushAngleNode or AppendAngleNode, which
            // leave next alone.
            node->next = nullptr;
            return;
        }
}

ValueNode* CopyValueList(const ValueNode* list) {
    ValueNode* head = nullptr;
    // `tail` points at the link to fill next, which keeps the order and needs no special case for
    // the first node.
    ValueNode** tail = &head;
    for (; list; list = list->next) {
        ValueNode* n = NewValueNode();
        n->value = list->value;
        *tail = n;
        tail = &n->next;
    }
    return head;
}

double SnapToMultiple(double a, double b, double c) {
    // A step smaller than the tolerance is not divided by: `a` then becomes 0 if it is itself that
    // small, and is otherwise returned unchanged.
    if (std::fabs(b) < c) return std::fabs(a) < c ? 0.0 : a;
    // Truncation goes towards zero, so the nearest multiple can be one step farther out on either
    // side. For b = 1 and c = 0.0001, 2.99995 has k = 2 and snaps through k + 1 to 3; -2.99995 has
    // k = -2 and snaps through k - 1 to -3.
    const double k = std::trunc(a / b);
    if (std::fabs(a - b * (k - 1)) < c) return b * (k - 1);
    if (std::fabs(a - b * (k + 1)) < c) return b * (k + 1);
    if (std::fabs(a - b * k) < c) return b * k;
    return a;
}

// ---- Part reference lists -------------------------------------------------------------

PartRef* PushPartRef(PartRef* list, PartRef* node) {
    // As in PushAngleNode, next is written only for a list that is not empty. The caller must
    // store the returned head.
    if (list) node->next = list;
    return node;
}

// Joins the lists in place: a's last node is linked to b, so b must not be used or freed as a
// separate list afterwards.
PartRef* ConcatPartRefs(PartRef* a, PartRef* b) {
    if (!a) return b;
    PartRef* p = a;
    while (p->next) p = p->next;
    p->next = b;
    return a;
}

PartRef* PrependPartRefs(PartRef* a, PartRef* b) {
    // The result is a followed by b in both cases; a null b just saves the walk to the end of a.
    if (!b) return a;
    return ConcatPartRefs(a, b);
}

PartRef* CopyPartRefList(const PartRef* list) {
    PartRef* head = nullptr;
    PartRef** tail = &head;
    for (; list; list = list->next) {
        PartRef* n = NewPartRef();
        // The new nodes point to the same part types; those are shared, not copied.
        n->partType = list->partType;
        *tail = n;
        tail = &n->next;
    }
    return head;
}

namespace {

template <class Before>
PartRef* InsertRef(PartRef* list, PartRef* node, Before before) {
    // `list` is a by-value parameter, so a new head reaches the caller through the return value
    // alone. When `before` holds for no node, the new one goes to the end.
    PartRef** slot = &list;
    while (*slot && !before(node, *slot)) slot = &(*slot)->next;
    node->next = *slot;
    *slot = node;
    return list;
}

}  // namespace

PartRef* InsertPartRefByPriority(PartRef* list, PartRef* node) {
    // A smaller number comes first, and a node goes behind those of equal priority.
    return InsertRef(list, node, [](PartRef* n, PartRef* s) { return n->partType->priority < s->partType->priority; });
}

void SortPartRefsByPriority(PartRef** list) {
    StableInsertSort(list, [](PartRef* n, PartRef* s) { return n->partType->priority < s->partType->priority; });
}

PartRef* InsertPartRefByArea(PartRef* list, PartRef* node) {
    return InsertRef(list, node, [](PartRef* n, PartRef* s) {
        // Larger outlines come first. Areas within 0.0001 count as equal and leave the new node
        // behind: 50.00005 does not pass 50.
        return s->partType->outlineArea + 0.0001 < n->partType->outlineArea;
    });
}

// Returns 1 when s keeps its place ahead of node, 0 when node goes before it. The larger box leads
// if the areas differ by more than 5% of the larger one; otherwise the longer short side decides,
// and then the long side.
int SimilarBoxOrder(const PartType* s, const PartType* node) {
    auto sides = [](const PartType* pt, double* l, double* sh) {
        double w, h;
        ShapeSides(pt, &w, &h);
        // Within 0.0001 the height counts as the long side.
        if (std::fabs(w - h) <= 0.0001) {
            *l = h;
            *sh = w;
        } else {
            *l = std::fmax(w, h);
            *sh = std::fmin(w, h);
        }
    };
    double ls, ss, ln, sn;
    sides(s, &ls, &ss);
    sides(node, &ln, &sn);
    const double as = ls * ss, an = ln * sn, m = std::fmax(as, an);
    if (std::fabs(an - as) >= 0.05 * m) return an < as - 0.05 * m ? 1 : 0;
    // For s of 10 x 10 and node of 12 x 8 the areas 100 and 96 are within 5%, and the short side
    // 10 beats 8, so s stays ahead. Identical sides give 0.
    return (ss <= sn && (std::fabs(sn - ss) >= 0.0001 || ls <= ln)) ? 0 : 1;
}

PartRef* InsertPartRefByOrder(PartRef* list, PartRef* node) {
    return InsertRef(list, node, [](PartRef* n, PartRef* s) {
        const PartType* a = n->partType;
        const PartType* b = s->partType;
        if (a->priority != b->priority) return a->priority < b->priority;
        // Compared as unsigned, a negative key counts as a very large one: -1 becomes 4294967295.
        // It therefore comes first under orderKey1, where larger leads, and last under orderKey2,
        // where smaller leads.
        const uint32_t a1 = static_cast<uint32_t>(a->orderKey1), b1 = static_cast<uint32_t>(b->orderKey1);
        if (a1 != b1) return a1 > b1;
        const uint32_t a2 = static_cast<uint32_t>(a->orderKey2), b2 = static_cast<uint32_t>(b->orderKey2);
        if (a2 != b2) return a2 < b2;
        if (a->quantityLeft != b->quantityLeft) return a->quantityLeft > b->quantityLeft;
        // A full tie gives 0 here, so the new node goes before its equal, unlike in the other
        // insertions.
        return SimilarBoxOrder(b, a) == 0;
    });
}

void SortPartRefsByOrder(PartRef** list) {
    PartRef* rest = *list;
    PartRef* sorted = nullptr;
    while (rest) {
        PartRef* n = rest;
        rest = rest->next;
        n->next = nullptr;
        // Because a node passes its full equals, parts that tie on all keys end up in the reverse
        // of their incoming order.
        sorted = InsertPartRefByOrder(sorted, n);
    }
    *list = sorted;
}

namespace {

// The length by which a part is ranked: its box width or height, or the shorter side if the part
// may turn by 90 degrees and the area has room across for the inserted part. A part without a
// shape ranks as 0.
double FitKey(const NestBox* area, const PartType* pt, const PartType* inserted, bool width) {
    const NestShape* s = FirstShape(pt);
    const NestShape* ns = FirstShape(inserted);
    if (!s) return 0;
    const NestBox& b = Engine().gridMode ? s->cutBox : s->box;
    const double key = width ? b.width : b.height;
    if (CanRotate90(pt) && ns) {
        const NestBox& nb = Engine().gridMode ? ns->cutBox : ns->box;
        const double areaSide = width ? area->height : area->width;
        const double nodeSide = width ? nb.width : nb.height;
        // The room is judged by the inserted part's side, not by that of `pt`, so one insertion
        // uses the same condition for the whole list. With an area height of 100 and an inserted
        // width of 80, a turnable 60 x 30 part ranks as 30.
        if (areaSide + 0.0001 > nodeSide) return std::fmin(b.width, b.height);
    }
    return key;
}

PartRef* InsertByFit(const NestBox* area, PartRef* list, PartRef* node, bool width) {
    const double own = FitKey(area, node->partType, node->partType, width);
    // Longer keys come first and near-equal ones keep their order. The keys of listed parts depend
    // on the inserted one and are computed anew on each insertion.
    return InsertRef(list, node, [&](PartRef*, PartRef* s) {
        return FitKey(area, s->partType, node->partType, width) + 0.0001 < own;
    });
}

bool FitsThreeTimes(const NestBox* area, const PartType* pt, bool alongX) {
    const NestShape* s = FirstShape(pt);
    if (!s) return false;
    const NestBox& b = s->box;
    // Area alone is not enough; the side test below must hold as well. A 20 x 10 box of area 200
    // in a 50 x 15 area passes here (750 against 600) but fails along X, as 15 < 20 and 50 < 60.
    if (area->width * area->height < 3 * b.area) return false;
    if (alongX) return area->height >= b.width || area->width >= 3 * b.width;
    return area->width >= b.height || area->height >= 3 * b.height;
}

// Splits the list into parts that fail FitsThreeTimes (a) and parts that pass it (b), inserts the
// node into its own group by falling span, and joins them with a in front. Both groups must
// already be in falling order for this area.
PartRef* InsertBySpan(const NestBox* area, PartRef* list, PartRef* node, int extra, bool alongX) {
    PartRef* a = nullptr;
    PartRef* b = nullptr;
    PartRef** ta = &a;
    PartRef** tb = &b;
    while (list) {
        PartRef* n = list;
        list = list->next;
        n->next = nullptr;
        // `t` refers to ta or tb itself, so advancing it below moves the end of the chosen group.
        PartRef**& t = FitsThreeTimes(area, n->partType, alongX) ? tb : ta;
        *t = n;
        t = &n->next;
    }
    auto span = [&](const PartType* pt) { return alongX ? GridSpanX(area, pt, extra) : GridSpanY(area, pt, extra); };
    const double own = span(node->partType);
    PartRef*& group = FitsThreeTimes(area, node->partType, alongX) ? b : a;
    group = InsertRef(group, node, [&](PartRef*, PartRef* s) { return span(s->partType) < own; });
    return ConcatPartRefs(a, b);
}

}  // namespace

PartRef* InsertPartRefByWidth(const NestBox* area, PartRef* list, PartRef* node) {
    return InsertByFit(area, list, node, true);
}
PartRef* InsertPartRefByHeight(const NestBox* area, PartRef* list, PartRef* node) {
    return InsertByFit(area, list, node, false);
}
PartRef* InsertPartRefBySpanX(const NestBox* area, PartRef* list, PartRef* node, int extra) {
    return InsertBySpan(area, list, node, extra, true);
}
PartRef* InsertPartRefBySpanY(const NestBox* area, PartRef* list, PartRef* node, int extra) {
    return InsertBySpan(area, list, node, extra, false);
}

int NameNotInPartRefs(const PartRef* list, const char* name) {
    // The name must match in case too, while the cluster lookups by name ignore case.
    for (; list; list = list->next)
        if (list->partType && std::strcmp(list->partType->name, name) == 0) return 0;
    return 1;
}

// Works in two passes: the cluster parts are first taken out in order, then each is put directly
// before the first listed part that is a member of its cluster. With M in both clusters, the list
// M, C1, C2 becomes C1, C2, M.
void ClusterPartsBeforeMembers(PartRef** list) {
    PartRef* clusterRefs = nullptr;
    PartRef** tc = &clusterRefs;
    for (PartRef** slot = list; *slot;) {
        if ((*slot)->partType->clusterWork2 == 1) {
            // After an unlink `slot` already holds the following node, so it is not advanced here.
            PartRef* n = *slot;
            *slot = n->next;
            n->next = nullptr;
            *tc = n;
            tc = &n->next;
        } else {
            slot = &(*slot)->next;
        }
    }
    while (clusterRefs) {
        PartRef* n = clusterRefs;
        clusterRefs = clusterRefs->next;
        n->next = nullptr;
        const NestCluster* cluster = nullptr;
        for (const NestCluster* c = Engine().clusters; c; c = c->next)
            if (NameEqualsNoCase(c->name, n->partType->name)) {
                cluster = c;
                break;
            }
        // Without a cluster of that name the walk runs to the end as well, so such a reference is
        // removed like one without members.
        PartRef** slot = list;
        while (*slot && !(cluster && ClusterMemberCount(cluster, (*slot)->partType) > 0)) slot = &(*slot)->next;
        if (!*slot) {
            FreePartRefList(n);  // no member left: the cluster part leaves the list
            continue;
        }
        n->next = *slot;
        *slot = n;
    }
}

void SortIrStocks(IrStock** list) {
    // The sign of the area depends on the outline's direction and is dropped. A stock without an
    // outline counts as 0 and leads its priority group.
    auto area = [](const IrStock* s) { return s->outline ? std::fabs(PolygonSignedArea2(s->outline) * 0.5) : 0.0; };
    StableInsertSort(list, [&](IrStock* n, IrStock* s) {
        if (n->priority != s->priority) return n->priority < s->priority;
        return area(n) < area(s);
    });
}

// ---- Grid measures --------------------------------------------------------------------

namespace {

int32_t QuantityToNest(const PartType* pt, int extra) { return pt->quantityLeft + (extra ? pt->extraLeft : 0); }

// The length used along the area when n parts are laid in full rows. For 100 across and 90 along
// with parts of 30 x 20 and n = 10: 3 rows, 10 / 3 = 3 columns needed, 4 would fit, so the span is
// 3 * 20 = 60.
double SpanWith(double areaAcross, double areaAlong, double across, double along, int32_t n) {
    if (across <= 0 || along <= 0) return 0;
    // Capping by n comes before the conversion, which keeps a huge quotient from very small parts
    // within int32_t. With n = 0 there are no rows, and the next line avoids dividing by zero.
    const int32_t rows = static_cast<int32_t>(std::fmin(std::trunc(areaAcross / across), n));
    const int32_t needed = rows >= 1 ? n / rows : 0;
    const int32_t cols = static_cast<int32_t>(std::fmin(std::trunc(areaAlong / along), needed));
    return cols >= 1 ? along * cols : 0;
}

double GridSpan(const NestBox* area, const PartType* pt, int extra, bool alongX) {
    const int32_t n = QuantityToNest(pt, extra);
    double w, h;
    ShapeSides(pt, &w, &h);
    const double ac = alongX ? area->height : area->width, al = alongX ? area->width : area->height;
    const double span = alongX ? SpanWith(ac, al, h, w, n) : SpanWith(ac, al, w, h, n);
    if (!CanRotate90(pt)) return span;
    const double turned = alongX ? SpanWith(ac, al, w, h, n) : SpanWith(ac, al, h, w, n);
    // When both orientations fit, the shorter span is taken: 60 against 80 gives 60. When just one
    // fits, its span is the result.
    if (turned > 0) return (span > 0.0001 && span <= turned) ? span : turned;
    return span;
}

// Counts parts in full columns of cells holding u parts. For a 100 x 50 area, 30 x 20 cells, u = 2
// and n = 9: a column takes 4, two full columns can be filled, three would fit, so the count is 8.
int32_t FitCount(const NestBox* area, int32_t n, int32_t u, double cw, double ch) {
    if (cw <= 0 || ch <= 0) return 0;
    const int32_t f = u * static_cast<int32_t>(std::trunc(area->height / ch));
    // Rounded down to a multiple of u, so that a cell is not split when n is smaller than a full
    // column.
    int32_t g = u * (std::min(f, n) / u);
    const int32_t k = g > 0 ? n / g : 0;
    g = g * std::min(static_cast<int32_t>(std::trunc(area->width / cw)), k);
    return g;
}

}  // namespace

double GridSpanX(const NestBox* area, const PartType* pt, int extra) { return GridSpan(area, pt, extra, true); }
double GridSpanY(const NestBox* area, const PartType* pt, int extra) { return GridSpan(area, pt, extra, false); }

int32_t GridFitCount(const NestBox* area, const PartType* pt, int extra) {
    const int32_t n = QuantityToNest(pt, extra);
    const NestShape* first = FirstShape(pt);
    const NestShape* pair = pt->shapesByKind[2];
    const bool grid = Engine().gridMode != 0;
    auto count = [&](bool turned) {
        int32_t u = 1;
        double cw = 0, ch = 0;
        const NestBox* pb = pair ? (grid ? &pair->cutBox : &pair->box) : nullptr;
        // The pair cell needs at least two parts and an area strictly larger than its box on both
        // sides; an exact fit falls back to the single shape.
        const bool pairFits = pb && n >= 2 &&
                              (turned ? (area->height > pb->width && area->width > pb->height)
                                      : (area->height > pb->height && area->width > pb->width));
        if (pairFits) {
            u = 2;
            cw = pb->width;
            ch = pb->height;
        } else if (first) {
            if (grid && pt->commonCutType) {
                // With a common cut the step between neighbours is the mean of the plain and the
                // cut box, as in ShapeSides.
                cw = (first->box.width + first->cutBox.width) / 2;
                ch = (first->box.height + first->cutBox.height) / 2;
            } else {
                const NestBox& b = grid ? first->cutBox : first->box;
                cw = b.width;
                ch = b.height;
            }
        }
        // cw and ch were set for the unturned cell; the exchange turns it to agree with the turned
        // fit test above.
        if (turned) std::swap(cw, ch);
        return FitCount(area, n, u, cw, ch);
    };
    int32_t best = count(false);
    if (CanRotate90(pt)) best = std::max(best, count(true));
    // The result is at least 1, even if nothing fits or the part has no shape, so it cannot be
    // read as proof of a fit.
    return std::max(best, 1);
}

// ---- Clusters -------------------------------------------------------------------------

NestCluster* FindCluster(const PartType* pt) {
    for (NestCluster* c = Engine().clusters; c; c = c->next)
        if (NameEqualsNoCase(c->name, pt->name)) return c;
    // No return follows, so InternalCheck must not come back. Callers use the result without a
    // null test; ClusterNamed is the lookup for names that may be unknown.
    InternalCheck("CLS-2");
}

NestCluster* FindClusterByShape(const NestShape* shape) {
    for (NestCluster* c = Engine().clusters; c; c = c->next)
        if (c->shape == shape || c->turnedShape == shape) return c;
    InternalCheck("CLS-1");
}

int32_t ShapeMemberCount(const NestShape* shape, const PartType* pt) {
    if (!shape) return 0;
    int32_t n = 0;
    for (const PartEntry* e = shape->members; e; e = e->next)
        if (e->partType == pt)
            for (const NestPlacement* p = e->placements; p; p = p->next) ++n;
    return n;
}

int32_t ClusterMemberCount(const NestCluster* cluster, const PartType* pt) {
    return ShapeMemberCount(cluster->shape, pt);
}

int32_t PartQtyInClusters(const PartType* pt) {
    int32_t s = 0;
    for (const NestCluster* c = Engine().clusters; c; c = c->next) {
        const int32_t m = ClusterMemberCount(c, pt);
        // Members per cluster times clusters left: 3 placements and 4 clusters left make 12 parts.
        // Clusters with a quantity of 0 do not count.
        if (c->quantity > 0 && m > 0) s += m * c->quantityLeft;
    }
    return s;
}

int32_t PartQtyInClustersSecond(const PartType* pt) {
    int32_t s = 0;
    for (const NestCluster* c = Engine().clusters; c; c = c->next) {
        const int32_t m = ClusterMemberCount(c, pt);
        if (c->quantity > 0 && m > 0) s += m * c->secondLeft;
    }
    return s;
}

int IsActiveClusterPart(const PartType* pt) {
    // This test has to come first: for a part with no cluster of its name FindCluster would end in
    // the internal check.
    if (pt->clusterWork2 == 0) return 0;
    return FindCluster(pt)->quantity > 0 ? 1 : 0;
}

int ShapeIsActiveCluster(const NestShape* shape) {
    // For kind 0 the first member's part type decides, and a shape without members is not active.
    if (shape->kind == 0) return shape->members && IsActiveClusterPart(shape->members->partType);
    if (shape->kind == 10) return FindClusterByShape(shape)->quantity > 0 ? 1 : 0;
    return 0;
}

namespace {

const NestCluster* ClusterNamed(const char* name) {
    for (const NestCluster* c = Engine().clusters; c; c = c->next)
        if (NameEqualsNoCase(c->name, name)) return c;
    return nullptr;
}

}  // namespace

int32_t ClusterQtyOf(const char* name) {
    const NestCluster* c = ClusterNamed(name);
    // -1 marks an unknown name, so it can be told from a cluster whose count is 0.
    return c ? c->quantity : -1;
}
int32_t ClusterNestedOf(const char* name) {
    const NestCluster* c = ClusterNamed(name);
    return c ? c->nestedCount : -1;
}
int32_t ClusterQtyLeftOf(const char* name) {
    const NestCluster* c = ClusterNamed(name);
    return c ? c->quantityLeft : -1;
}
int32_t ClusterSecondCountOf(const char* name) {
    const NestCluster* c = ClusterNamed(name);
    return c ? c->secondLeft : -1;
}

int32_t ClusterMinPriority(const NestCluster* cluster) {
    // INT32_MAX remains when the cluster has no shape or no member with a part type, which ranks
    // it behind real priorities.
    int32_t best = INT32_MAX;
    if (cluster->shape)
        for (const PartEntry* e = cluster->shape->members; e; e = e->next)
            if (e->partType) best = std::min(best, e->partType->priority);
    return best;
}

namespace {

// Derives how many clusters the remaining members still allow and stores it in the cluster's part
// type. Only clusters with a quantity of 0 are handled. With 2 of A and 1 of B per cluster, 7 A
// and 5 B left give min(3, 5) = 3.
void UpdateClusterCounts(PartRef* clusterParts, bool second) {
    for (PartRef* r = clusterParts; r; r = r->next) {
        PartType* pt = r->partType;
        for (const NestCluster* c = Engine().clusters; c; c = c->next) {
            if (c->quantity != 0 || !NameEqualsNoCase(c->name, pt->name) || !c->shape) continue;
            int32_t least = INT32_MAX;
            for (const PartEntry* e = c->shape->members; e; e = e->next) {
                const int32_t m = ClusterMemberCount(c, e->partType);
                if (m <= 0) continue;
                least = std::min(least, (second ? e->partType->clusterCounter : e->partType->quantityLeft) / m);
            }
            // No usable member was found, so the old count stays instead of becoming INT32_MAX.
            if (least == INT32_MAX) continue;
            (second ? pt->clusterCounter : pt->quantityLeft) = least;
        }
    }
}

}  // namespace

void UpdateClusterQtyLeft(PartRef* clusterParts) { UpdateClusterCounts(clusterParts, false); }
void UpdateClusterQtySecond(PartRef* clusterParts) { UpdateClusterCounts(clusterParts, true); }

void UnlinkCluster(NestCluster** list, NestCluster* cluster) {
    for (NestCluster** slot = list; *slot; slot = &(*slot)->next)
        if (*slot == cluster) {
            *slot = cluster->next;
            // The cluster is detached but not freed; it remains the caller's.
            cluster->next = nullptr;
            return;
        }
}

void SortClustersByArea(NestCluster** list) {
    NestCluster* rest = *list;
    NestCluster* sorted = nullptr;
    auto area = [](const NestCluster* c) { return c->shape ? c->shape->box.area : 0.0; };
    while (rest) {
        NestCluster* c = rest;
        rest = rest->next;
        c->next = nullptr;
        bool dup = false;
        // The comparison is made with those already taken over, so the first of several clusters
        // with one name stays, whatever their areas. Case counts here, unlike in FindCluster.
        for (NestCluster* s = sorted; s && !dup; s = s->next) dup = std::strcmp(s->name, c->name) == 0;
        if (dup) continue;  // a second cluster of the same name is dropped from the list
        NestCluster** slot = &sorted;
        while (*slot && area(*slot) >= area(c)) slot = &(*slot)->next;
        c->next = *slot;
        *slot = c;
    }
    *list = sorted;
}

// ---- Part entries ---------------------------------------------------------------------

PartEntry* MakePartEntry(PartType* pt, int32_t count, NestPlacement* placements) {
    PartEntry* e = NewPartEntry();
    e->partType = pt;
    e->copies = count;
    // The placement list is taken over as it is, not copied, so the entry and the caller then hold
    // the same nodes.
    e->placements = placements;
    return e;
}

PartEntry* LinkPartEntry(PartEntry* list, PartEntry* entry) {
    // Replaces entry->next, so this takes a single entry; a chain behind it would be cut off.
    // ConcatPartEntries joins whole lists.
    entry->next = list;
    return entry;
}

PartEntry* ConcatPartEntries(PartEntry* a, PartEntry* b) {
    if (!a) return b;
    PartEntry* p = a;
    while (p->next) p = p->next;
    p->next = b;
    return a;
}

void ReversePartEntryList(PartEntry** list) {
    PartEntry* r = nullptr;
    while (*list) {
        PartEntry* n = *list;
        *list = n->next;
        n->next = r;
        r = n;
    }
    *list = r;
}

// Leaves to->next alone, so the target may already be linked. writtenBox is not carried over
// either and has to be set before a copy is sorted by X or Y.
void CopyPartEntry(PartEntry* to, const PartEntry* from) {
    if (!from) InternalCheck("W5");
    to->partType = from->partType;
    to->copies = from->copies;
    to->holeId = from->holeId;
    to->level = from->level;
    to->itemNo = from->itemNo;
    to->searchMark1 = from->searchMark1;
    to->searchMark2 = from->searchMark2;
    to->extent = from->extent;
    to->strategy = from->strategy;
    // The copy gets a placement list of its own. What `to` held before is overwritten without
    // being freed.
    to->placements = DupPlacementList(from->placements);
}

PartEntry* CopyPartEntryList(const PartEntry* list) {
    PartEntry* head = nullptr;
    PartEntry** tail = &head;
    for (; list; list = list->next) {
        PartEntry* e = NewPartEntry();
        CopyPartEntry(e, list);
        *tail = e;
        tail = &e->next;
    }
    return head;
}

void SortPartEntriesByNameOnly(PartEntry** list) {
    StableInsertSort(list, [](PartEntry* n, PartEntry* s) {
        return strcasecmp(n->partType->name, s->partType->name) < 0;
    });
}

void SortPartEntriesByName(PartEntry** list) {
    // In grid mode the item number takes the place of the name.
    if (Engine().gridMode)
        StableInsertSort(list, [](PartEntry* n, PartEntry* s) { return n->itemNo < s->itemNo; });
    else
        SortPartEntriesByNameOnly(list);
}

void SortPartEntriesByItemDesc(PartEntry** list) {
    StableInsertSort(list, [](PartEntry* n, PartEntry* s) { return n->itemNo > s->itemNo; });
}

namespace {

// Compares the first coordinate and turns to the second when the first ones lie within 0.0001.
// (10.00005, 3) goes before (10, 5), since 3 < 5 decides. If both are that close the answer is
// false, and the list order stays.
bool LessWithin(double a1, double a2, double b1, double b2) {
    if (std::fabs(a1 - b1) >= 0.0001) return a1 < b1;
    return std::fabs(a2 - b2) >= 0.0001 && a2 < b2;
}

}  // namespace

void SortPartEntriesByX(PartEntry** list) {
    StableInsertSort(list, [](PartEntry* n, PartEntry* s) {
        return LessWithin(n->writtenBox.minX, n->writtenBox.minY, s->writtenBox.minX, s->writtenBox.minY);
    });
}

void SortPartEntriesByY(PartEntry** list) {
    StableInsertSort(list, [](PartEntry* n, PartEntry* s) {
        return LessWithin(n->writtenBox.minY, n->writtenBox.minX, s->writtenBox.minY, s->writtenBox.minX);
    });
}

// Turns the outlines, holes and contours by `a` about the part's pivot, which itself stays put.
// The listed angles are not adjusted.
void RotatePartType(PartType* pt, double a) {
    const double px = pt->pivotX, py = pt->pivotY;
    auto turn = [&](NestPolygon* p, double angle) {
        for (; p; p = p->next) RotatePolygonXY(p, px, py, angle);
    };
    // For single outlines: it accepts null and does not follow p->next, whereas `turn` goes
    // through a whole list.
    auto turnOne = [&](NestPolygon* p, double angle) {
        if (p) RotatePolygonXY(p, px, py, angle);
    };
    turnOne(pt->outline, a);
    turnOne(pt->cutOutline, a);
    turnOne(pt->spacedOutline, a);
    turnOne(pt->leadinOutline, a);
    turnOne(pt->leadinSpacedOutline, a);
    turn(pt->leadinRest, a);
    turn(pt->leadinSpacedRest, a);
    // Mirroring reverses the sense of a turn, so the mirrored outline has to go by -a to stay the
    // mirror image of the turned one.
    turnOne(pt->mirroredOutline, -a);
    for (NestHole* h = pt->holes; h; h = h->next) {
        turnOne(h->outline, a);
        turnOne(h->cutOutline, a);
        turnOne(h->spacedOutline, a);
        turnOne(h->leadinOutline, a);
        turnOne(h->leadinSpacedOutline, a);
        if (h->contour) RotateContour(h->contour, px, py, a);
        if (h->cutContour) RotateContour(h->cutContour, px, py, a);
    }
    if (pt->outsideContour) RotateContour(pt->outsideContour, px, py, a);
    if (pt->cutContour) RotateContour(pt->cutContour, px, py, a);
}

}  // namespace tsl
