// Candidate shapes and trial angles (see Candidates.h).
#include "nesting/tessala/place/Candidates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/place/Lattice.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/GridCandidates.h"
#include "nesting/tessala/place/PatternLattice.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {

using place::Normalise;

namespace {

constexpr double kFiveDegrees = 0.0872664625995;
constexpr double kHalfDegree = 0.00872664625995;
constexpr double kOneDegree = 0.0174532925199;

ValueNode* NewValue(double v) {
    ValueNode* n = NewValueNode();
    n->value = v;
    return n;
}

// Nodes equal to the new value stay in front of it and duplicates are kept, so a caller that wants
// distinct angles must test the list first.
void InsertAscending(ValueNode** list, double v) {
    ValueNode* n = NewValue(Normalise(v));
    ValueNode** slot = list;
    while (*slot && (*slot)->value <= n->value) slot = &(*slot)->next;
    n->next = *slot;
    *slot = n;
}

ValueNode* Tail(ValueNode* l) {
    while (l && l->next) l = l->next;
    return l;
}

// Links the nodes themselves rather than copies. The caller's own pointer to the added list then
// points into the middle of the joined one, and the nodes must be freed only once, through the
// joined list.
void AppendList(ValueNode** list, ValueNode* more) {
    if (!more) return;
    if (!*list) *list = more;
    else Tail(*list)->next = more;
}

// Distance is measured round the circle, so an angle just below a full turn matches one just above
// zero: 359.9 and 0.1 degrees are 0.2 apart, not 359.8.
bool ListHoldsWithin(const ValueNode* l, double a, double tol) {
    for (; l; l = l->next) {
        double d = std::fabs(Normalise(l->value) - Normalise(a));
        d = std::fmin(d, kFullTurn - d);
        if (d < tol) return true;
    }
    return false;
}

bool AnyAngle(const PartType* pt) { return pt->angleMode == 8; }

}  // namespace

// Keeps a running minimum of the shorter box side over every outline passed in. A stored width of
// zero or less counts as not yet set and is replaced by the first side measured.
void UpdateSmallestPartWidth(const NestPolygon* polygon) {
    if (!polygon) return;
    const NestBox b = place::BoxOf(polygon);
    double& w = Geo().limits.smallestPartWidth;
    const double side = std::fmin(b.width, b.height);
    if (w <= 0 || side < w) w = side;
}

// Compares node addresses, not angle values, so a different node holding an equal angle does not
// count as a member.
int IsInAngleList(const ValueNode* list, const ValueNode* node) {
    for (; list; list = list->next)
        if (list == node) return 1;
    return 0;
}

// Builds the angle list in the order in which it is to be read. A part without free turning gets
// its listed angles ascending, or 0 if it has none. Otherwise the quarter turns come first, then
// the hull edge angles, then the angles filling the gaps between those; each group ascends, but
// the whole list does not. It also sets the convex flag and updates the smallest part width, both
// of which BuildPlaceCandidates uses afterwards, so it has to run before the shapes are built.
ValueNode* BuildCandidateAngles(PartType* pt) {
    PlaceModuleState& m = PlaceModule();
    m.candidateAngleCount = 0;
    UpdateSmallestPartWidth(pt->outline);
    NestPolygon* hull = ConvexHullPolygon(pt->outline);
    // The outline counts as convex when its hull keeps as many vertices as the outline has.
    m.convex = hull && hull->count == pt->outline->count ? 1 : 0;
    const int32_t hullCount = hull ? hull->count : 0;
    ValueNode* main = nullptr;
    if (!AnyAngle(pt)) {
        for (const ValueNode* a = pt->angles; a; a = a->next) {
            InsertAscending(&main, a->value);
            ++m.candidateAngleCount;
        }
        if (!pt->angles) {
            InsertAscending(&main, 0);
            ++m.candidateAngleCount;
        }
        FreePolygonList(hull);
        return main;
    }
    main = NewValue(0);
    ++m.candidateAngleCount;
    // Read once before the loop, so the edge length threshold stays fixed although the turned
    // copies below may lower the stored width.
    const double spw = Geo().limits.smallestPartWidth;
    const PolyVertex* h = hull ? hull->head : nullptr;
    for (int32_t i = 0; i < hullCount; ++i, h = h->next) {
        const PolyVertex* n = h->next;
        const double dx = n->x - h->x, dy = n->y - h->y;
        // Both sides are squared: hull edges shorter than a tenth of the smallest part width give
        // no angle.
        if (dx * dx + dy * dy < 0.01 * spw * spw) continue;
        // Turning by the negated edge direction lays the edge along the x axis; an edge rising at
        // 30 degrees gives a turn of -30. The quarter turn added to it below stands the same edge
        // along y.
        const double a = Normalise(-std::atan2(dy, dx));
        NestPolygon* t = place::TurnedCopy(pt->outline, pt->outline->head, a);
        UpdateSmallestPartWidth(t);
        FreePolygonList(t);
        for (double b : {a, Normalise(a + M_PI / 2)})
            if (AngleNotInList(main, b)) {
                InsertAscending(&main, b);
                ++m.candidateAngleCount;
            }
    }
    double s = pt->anyAngleStep > 0.0001 ? pt->anyAngleStep : 0;
    // A hull of at most ten vertices yields few edge angles, so its step is capped at five
    // degrees, which also serves when no usable step is set. Larger hulls use the part's own step,
    // or get no filling at all if that is not above 0.0001.
    if (hullCount <= 10) s = (pt->anyAngleStep > 0.0001 && pt->anyAngleStep < kFiveDegrees) ? pt->anyAngleStep : kFiveDegrees;
    // Kept apart from the edge angles, because inserting into the list being walked would make the
    // loop split the new gaps again.
    ValueNode* between = nullptr;
    const EngineState& e = Engine();
    if (s > 0.0001 && !(e.singlePartType && e.params.strategyCount != 8 && hullCount > 10)) {
        for (ValueNode* c = main; c; c = c->next) {
            // The last angle's gap runs on to the first angle one full turn later, so the circle
            // is closed.
            const double next = c->next ? c->next->value : main->value + kFullTurn;
            const double gap = next - c->value;
            const int32_t n = static_cast<int32_t>(std::trunc(gap / s));
            for (int32_t j = 1; j <= n; ++j) {
                // Spreads n angles evenly over the gap, which leaves spacings below the step: a
                // gap of 12 degrees with a step of 5 gives n = 2 and angles 4 degrees apart.
                InsertAscending(&between, c->value + j * gap / (n + 1));
                ++m.candidateAngleCount;
            }
        }
    }
    ValueNode* quarters = nullptr;
    for (int j = 0; j < 4; ++j) {
        // Quarter turns are taken relative to the reference angle, so that after the turn the part
        // stands square in its reference position.
        const double q = Normalise(j * M_PI / 2 - pt->referenceAngle);
        if (ListHoldsWithin(quarters, q, 1e-9)) continue;
        InsertAscending(&quarters, q);
        bool removed = false;
        for (ValueNode** slot = &main; *slot;) {
            double d = std::fabs((*slot)->value - q);
            d = std::fmin(d, kFullTurn - d);
            if (d < 0.001) {
                ValueNode* dead = *slot;
                *slot = dead->next;
                // The node is unlinked before it is freed, since the free call takes a list and
                // would otherwise release the rest of the edge angles too.
                dead->next = nullptr;
                FreeValueList(dead);
                removed = true;
                break;
            }
            slot = &(*slot)->next;
        }
        // A quarter turn that replaced an edge angle is already in the count; only a new one adds
        // to it.
        if (!removed) ++m.candidateAngleCount;
    }
    FreePolygonList(hull);
    AppendList(&quarters, main);
    AppendList(&quarters, between);
    return quarters;
}

// Finds turns at which a whole number of rows fills the length L exactly. A box w by h turned by t
// is w sin t + h cos t = d sin(t + t0) high, with d its diagonal and t0 the diagonal's angle;
// setting that to L / i and solving for t gives the angle for i rows. The candidate angles must
// already be stored in the module state, because angles found there are left out.
ValueNode* BuildFitAngles(const PartType* pt, double W, double L) {
    PlaceModuleState& m = PlaceModule();
    m.fitAngleCount = 0;
    if (!AnyAngle(pt) || W < 0.0001 || L < 0.0001 || !pt->outline) return nullptr;
    double base = pt->referenceAngle;
    NestPolygon* p = place::TurnedCopy(pt->outline, pt->outline->head, base);
    NestBox b = place::BoxOf(p);
    // The formula needs the longer side along x. The quarter turn goes into the base as well, so
    // the resulting angles still apply to the outline as given.
    if (b.height - 0.0001 > b.width) {
        RotatePolygon(p, p->head, M_PI / 2);
        b = place::BoxOf(p);
        base += M_PI / 2;
    }
    FreePolygonList(p);
    const double w = b.width, h = b.height;
    if (h <= 0) return nullptr;
    const double d = std::hypot(h, w);
    const double t0 = std::asin(h / d);
    ValueNode* fit = nullptr;
    // Rows are highest at d and lowest at h, which bounds the useful row counts. With w = 4, h = 3
    // and L = 24, d is 5 and the counts run from 5 to 7. For 5 rows the turn is asin(0.96) -
    // asin(0.6), about 36.87 degrees, where the box is 4.8 high. If the range is empty the result
    // is null.
    const int32_t from = static_cast<int32_t>(std::trunc(L / d)) + 1;
    const int32_t to = static_cast<int32_t>(std::trunc(L / h)) - 1;
    // Half a degree either side of each row count, 20 steps each way; a
    // slender part has so many row counts that the steps are thinned to keep
    // the list near kMaxFitAngles (each fit angle is a full array trial).
    constexpr int32_t kMaxFitAngles = 800;
    const int32_t rowCounts = std::max<int32_t>(1, to - from + 1);
    // For 100 row counts, 800 / 100 = 8 and (8 - 1) / 2 = 3, so each count gets 7 angles. Beyond
    // 800 counts the reach is 0 and only the exact angle remains.
    const int32_t reach = std::clamp<int32_t>((kMaxFitAngles / rowCounts - 1) / 2, 0, 20);
    for (int32_t i = from; i <= to; ++i) {
        const double ratio = L / (i * d);
        if (ratio > 1) continue;
        const double phi = std::asin(ratio) - t0 + base;
        for (int k = -reach; k <= reach; ++k) {
            const double a = Normalise(phi + k * kHalfDegree);
            // Angles equal within the merge tolerance are tried once.
            if (ListHoldsWithin(fit, a, 1e-6) || ListHoldsWithin(m.candidateAngles, a, 1e-6)) continue;
            InsertAscending(&fit, a);
            ++m.fitAngleCount;
        }
    }
    return fit;
}

// Puts the whole added chain in front and keeps its inner order, so the group prepended last is
// read first.
void PrependCandidates(PlaceCandidate** list, PlaceCandidate* more) {
    if (!more) return;
    PlaceCandidate* t = more;
    while (t->next) t = t->next;
    t->next = *list;
    *list = more;
}

// Flattens the placements of all the shape's members into one chain and turns outline and
// placements back by the reference angle together. In grid mode, or for a shape with no outline,
// nothing is turned and the shape's own box is used.
PlaceCandidate* CandidateFromShape(const PartType* pt, const NestShape* shape) {
    PlaceCandidate* c = NewPlaceCandidate();
    if (shape->outline && !Engine().gridNesting) c->outline = CopyPolygon(shape->outline);
    NestPlacement* tail = nullptr;
    for (const PartEntry* e = shape->members; e; e = e->next)
        for (const NestPlacement* p = e->placements; p; p = p->next) {
            NestPlacement* d = DupPlacement(p);
            d->next = nullptr;
            if (!c->placements) c->placements = d;
            else tail->next = d;
            tail = d;
        }
    const double turn = pt->referenceAngle;
    if (std::fabs(turn) < 0.0001 || !c->outline) {
        c->box = shape->box;
        if (c->outline) c->box = place::BoxOf(c->outline);
        return c;
    }
    // The pivot is a copy, because the rotation works on the outline's own vertices and the
    // placements below still need the point as it was.
    const PolyVertex pivot = *c->outline->head;
    RotatePolygon(c->outline, &pivot, -turn);
    c->box = place::BoxOf(c->outline);
    NestPlacement q;
    q.angle = -turn;
    const PolyVertex* A = pt->outline->head;
    for (NestPlacement* p = c->placements; p; p = p->next) ComposePlacement(p, &q, A->x, A->y, pivot.x, pivot.y);
    return c;
}

// Estimates whether a self-pair search can pay off when the sheet holds a single part type. It
// answers no only if nothing is left to place, or if an existing shape fills at least 0.7 of its
// box and one sheet holds at least four times the quantity left.
int PairingWorthwhile(const PartType* pt) {
    if (!Engine().singlePartType) return 1;
    const NestShape* s = nullptr;
    int slot = -1;
    // Slots 2 and 3 stand for two parts each, so area and capacity are doubled for them; they are
    // preferred over the single slots 0 and 1.
    for (int k : {2, 3, 0, 1})
        if (pt->shapesByKind[k]) {
            s = pt->shapesByKind[k];
            slot = k;
            break;
        }
    if (!s) return 1;
    if (pt->quantityLeft <= 0) return 0;  // nothing left to pair
    const bool pair = slot == 2 || slot == 3;
    const double area = (pt->outline ? std::fabs(PolygonSignedArea2(pt->outline)) / 2 : 0) * (pair ? 2 : 1);
    if (s->box.area <= 0 || area / s->box.area < 0.7) return 1;
    const StockSheet* sheet = PlaceModule().sheet;
    if (!sheet) return 1;
    const double W = sheet->width, L = sheet->length;
    auto fit = [&](double w, double l) {
        return std::trunc((l + 0.0001) / s->box.height) * std::trunc((w + 0.0001) / s->box.width);
    };
    double n = fit(W, L);
    if (ShapeAllowsAngle(s, M_PI / 2)) n = std::fmax(n, fit(L, W));
    if (pair) n *= 2;
    // If 40 by 10 boxes of a pair fit, n is 800 parts. With 250 left the quotient is 3 and the
    // search runs; with 200 left it is 4 and the search is skipped.
    return std::trunc(n / pt->quantityLeft) <= 3 ? 1 : 0;
}

// At each one-degree turn, sets a half-turned copy of the part on top of it, lets it down until
// the two touch and joins both into one outline. The pair is then turned back so that the first
// member lies as in the given outline. Angles with no measurable gap or no union give no
// candidate. New pairs go to the front, so the list runs from the largest angle down.
PlaceCandidate* BuildLatticePairs(const NestPolygon* outline) {
    PlaceModuleState& m = PlaceModule();
    m.latticeShapeCount = 0;
    PlaceCandidate* list = nullptr;
    const PolyVertex first = *outline->head;
    for (int i = 0; i * kOneDegree < kFullTurn; ++i) {
        const double a = i * kOneDegree;
        NestPolygon* Q = place::TurnedCopy(outline, &first, a);
        const NestBox B = place::BoxOf(Q);
        PolyVertex mid;
        mid.x = (B.minX + B.maxX) / 2;
        mid.y = (B.minY + B.maxY) / 2;
        NestPolygon* E = place::TurnedCopy(Q, &mid, M_PI);
        // A half turn about the box centre leaves the box where it was, so raising the copy by the
        // box height puts it just above the part. The gap then says how far it can drop.
        MovePolygon(E, 0, B.height);
        double gap = 1e32;
        EdgeGapY(Q, E, &gap);
        if (gap >= 1e31) {
            FreePolygonList(Q);
            FreePolygonList(E);
            continue;
        }
        MovePolygon(E, 0, -gap);
        NestPlacement second;
        // Shift that carries the first vertex to its place in the second copy. For a box from (0,
        // 0) to (10, 4), a first vertex at (1, 0) and a gap of 1, the half turn takes it to (9, 4)
        // and the net rise of 3 to (9, 7), so the shift is (8, 7).
        second.x = -2 * Q->head->x + B.minX + B.maxX;
        second.y = -2 * Q->head->y - gap + B.height + B.minY + B.maxY;
        second.angle = a + M_PI;
        NestPolygon* rest = nullptr;
        NestPolygon* U = place::UnionOutline(Q, E, &rest);
        FreePolygonList(Q);
        FreePolygonList(E);
        if (!U) continue;
        RotatePolygon(U, &first, -a);
        for (NestPolygon* r = rest; r; r = r->next) RotatePolygon(r, &first, -a);
        PlaceCandidate* c = NewPlaceCandidate();
        c->latticeFlag = 1;
        c->outline = U;
        c->outlineRest = rest;
        c->box = place::BoxOf(U);
        NestPlacement* p1 = NewPlacement();
        NestPlacement* p2 = DupPlacement(&second);
        p2->next = nullptr;
        NestPlacement back;
        back.angle = -a;
        // Takes the second placement through the same turn back as the joined outline, so the two
        // still agree.
        ComposePlacement(p2, &back, first.x, first.y, first.x, first.y);
        p1->next = p2;
        c->placements = p1;
        c->next = list;
        list = c;
        ++m.candidateShapeCount;
        ++m.latticeShapeCount;
    }
    return list;
}

// Collects the candidates in reading order: grid cut groups where they apply, then the single
// part, then pairs, then lattice pairs at the end. The single part is included in every case, so
// the result is not empty.
PlaceCandidate* BuildShapeCandidates(PartType* pt, int convex) {
    PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    m.candidateShapeCount = 0;
    m.latticeShapeCount = 0;
    PlaceCandidate* list = nullptr;
    // Edge selection of the self-pair search: the longest edges that make up
    // the wanted share of the running sums, between 10 and 80 of them.
    const int32_t count = pt->outline->count;
    // Flags are read from index 1, edge i being at i + 1. All start at 1, so an outline of up to
    // 80 edges keeps every edge.
    std::vector<int8_t> qualifies(count + 2, 1);
    // The length threshold comes from at most the first 355 edges but is then applied to all of
    // them.
    const int32_t n = std::min<int32_t>(count, 355);
    if (n > 80) {
        std::vector<double> len;
        const PolyVertex* v = pt->outline->head;
        for (int32_t i = 0; i < count; ++i, v = v->next) len.push_back(std::hypot(v->next->x - v->x, v->next->y - v->y));
        std::vector<double> sorted(len.begin(), len.begin() + n);
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> S(n);
        double Z = 0;
        for (int32_t i = 0; i < n; ++i) {
            S[i] = (i ? S[i - 1] : 0) + sorted[i];
            Z += S[i];
        }
        // The share of the summed lengths the long edges take: 0.6, raised by
        // 0.04 per step of the control file's long-edge value.
        const double want = (0.6 + 0.04 * Geo().approx.valueF) * Z;
        int32_t k = 0;
        double sum = 0;
        // Sums the running sums from the top. Lengths 1, 2, 3, 4 give sums 1, 3, 6, 10 and a total
        // of 20; a share of 0.6 wants 12, reached after 10 + 6, so k is 2 before the clamp.
        for (int32_t i = n - 1; i >= 0 && sum < want; --i, ++k) sum += S[i];
        k = std::clamp<int32_t>(k, 10, 80);
        const double T = sorted[n - k];
        int32_t taken = 0;
        for (int32_t i = 0; i < count; ++i)
            if (len[i] > T) ++taken;
        for (int32_t i = 0; i < count; ++i) {
            if (len[i] > T) qualifies[i + 1] = 1;
            else if (len[i] == T && taken < 80) {
                qualifies[i + 1] = 1;
                ++taken;
            } else {
                qualifies[i + 1] = 0;
            }
        }
    }
    // With one part left there is no partner to pair it with, and box-like parts skip pairing
    // altogether.
    if (pt->quantityLeft != 1 && !pt->BoxLike && e.params.pair == 1) {
        for (int variant : {0, 2, 4})
            if (NestShape* s = pt->pairShapes[2][variant]) {
                PrependCandidates(&list, CandidateFromShape(pt, s));
                ++m.candidateShapeCount;
            }
        if (PairingWorthwhile(pt)) SearchSelfPairs(pt, convex, qualifies.data(), &list);
    }
    PlaceCandidate* single = NewPlaceCandidate();
    single->box = place::BoxOf(pt->outline);
    single->placements = NewPlacement();
    if (!e.gridNesting) single->outline = CopyPolygon(pt->outline);
    PrependCandidates(&list, single);
    ++m.candidateShapeCount;
    if (!e.gridNesting) {
        if (e.params.strategyCount == 8) {
            PlaceCandidate* lattice = BuildLatticePairs(pt->outline);
            if (!list) list = lattice;
            else {
                PlaceCandidate* t = list;
                while (t->next) t = t->next;
                t->next = lattice;
            }
        }
        if (AnyAngle(pt))
            for (PlaceCandidate* c = list; c; c = c->next) {
                double pitch = 0;
                // A candidate with one placement is measured on the part's outline, any other on
                // its joined outline.
                const NestPolygon* o = c->placements && !c->placements->next ? pt->outline : c->outline;
                if (o) c->stackAngle = BestStackAngle(o, &pitch);
            }
    }
    // Grid mode: copies of a common-cut part of mode 4 that share a cut go
    // first.
    if (e.gridNesting && pt->commonCutMode == 4) {
        if (pt->mirrorAllowed) PrependCandidates(&list, BuildGridMirrorGroups(pt, qualifies.data()));
        // Prepended after the mirror groups, so the back-to-back copies stand before them.
        PrependCandidates(&list, BuildGridBackToBack(pt, qualifies.data()));
    }
    return list;
}

// Prepares the module state for placing one part: the angle lists are rebuilt on each call, while
// the shapes are kept on the part and reused unless groups are being packed. The angles must come
// first, because building them sets the convex flag and the smallest part width that the shape
// step reads.
void BuildPlaceCandidates(PartType* pt) {
    PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    FreeValueList(m.candidateAngles);
    m.candidateAngles = BuildCandidateAngles(pt);
    // These nodes form the tail of the candidate angle list and were released with it above, so
    // the pointer is only cleared.
    m.fitAngles = nullptr;
    if (!e.gridNesting && !e.groupPacking && m.sheet) {
        m.fitAngles = BuildFitAngles(pt, m.sheet->width, m.sheet->length);
        AppendList(&m.candidateAngles, m.fitAngles);
    }
    // Two extra nodes of angle 0 head the list, beyond the counted angles; code that walks it has
    // to allow for them.
    ValueNode* s2 = NewValue(0);
    s2->next = m.candidateAngles;
    ValueNode* s1 = NewValue(0);
    s1->next = s2;
    m.candidateAngles = s1;
    if (e.gridNesting) {
        FreeValueList(m.gridAngles);
        m.gridAngles = nullptr;
        // Appended one by one because the order and the repeated zeros must survive; a sorted
        // insert would move 180 degrees before 270.
        for (double a : {0.0, 0.0, 0.0, M_PI / 2, 3 * M_PI / 2, M_PI}) AppendList(&m.gridAngles, NewValue(a));
    }
    if (pt->candidates) {
        if (!e.groupPacking) {
            m.candidates = pt->candidates;
            return;
        }
        FreePlaceCandidates(pt->candidates);
        pt->candidates = nullptr;
    }
    // The shapes are built at half the simplification width; the width in
    // force is put back afterwards.
    double& narrow = Geo().limits.narrowLimit;
    const double saved = narrow;
    narrow = Geo().limits.smallestPartWidth / 2;
    m.candidates = BuildShapeCandidates(pt, m.convex);
    narrow = saved;
    if (e.gridNesting)
        for (PlaceCandidate* c = m.candidates; c; c = c->next)
            if (c->kind == 0) SeparateCandidateMembers(pt, c);
    pt->candidates = m.candidates;
}

// The shapes belong to the part, so their pointer is only dropped. The fit angles go with the
// candidate angles, whose tail they are, and freeing them separately would release them twice.
void FreeCandidateLists() {
    PlaceModuleState& m = PlaceModule();
    m.candidates = nullptr;
    FreeValueList(m.candidateAngles);
    FreeValueList(m.gridAngles);
    m.candidateAngles = m.gridAngles = m.fitAngles = nullptr;
}

}  // namespace tsl
