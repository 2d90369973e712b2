// Pair shapes (see Pairs.h).
#include "nesting/tessala/nest/Pairs.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/PairSearch.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/PairTrials.h"

namespace tsl {
namespace {

constexpr double kQuarter = 1.5707963267948966;

// Both sweeps run over the same two polygons, which stay the caller's. The callers close the scope
// of this object before they free the polygons, so the sweeps always go first.
struct SweepPair {
    NestSweep* x = nullptr;  // slides along x
    NestSweep* y = nullptr;  // slides along y
    SweepPair(NestPolygon* a, NestPolygon* b) : x(NewSweep()), y(NewSweep()) {
        LoadSweep(1, x, a, b);
        LoadSweep(2, y, a, b);
    }
    ~SweepPair() {
        FreeSweep(x);
        FreeSweep(y);
    }
};

bool Progress() {
    const EngineState& e = Engine();
    return !e.singlePartType && !e.groupPacking && !e.gridNesting;
}

// Keyed-point search for two copies of `outline` (the part's own, or its
// self pair's); the winner's arrays go into the pair work arrays.
bool SearchCopies(PartType* pt, const NestPolygon* outline, NestBox* box) {
    // The generators move the polygons they are given, so the search works on two copies and
    // `outline` stays untouched as the reference to restore from.
    NestPolygon* a = CopyPolygon(outline);
    NestPolygon* b = CopyPolygon(outline);
    bool found = false;
    {
        SweepPair s(a, b);
        ClearKeyedPoints();
        // The generators take a part type, so they get a shallow copy whose outline is the working
        // copy `a`. The real part type keeps its own outline, and the other pointers are shared
        // with it.
        PartType view = *pt;
        view.outline = a;
        const int32_t n = outline->count + 1;
        PairCopiesByEdgeAngles(s.x, s.y, a, b, &view, n);
        if (!ShapeFillsBox(pt) && CanRotate180(pt)) PairCopiesInterlock(s.x, s.y, a, b, &view, n);
        // The generators leave their last trial in the two polygons.
        CopyPolygonCoords(a, outline);
        CopyPolygonCoords(b, outline);
        // Restoring the coordinates bypasses the sweeps, so their order is rebuilt here before the
        // arrangement search reads them.
        ResortSweepX(s.x);
        ResortSweepY(s.y);
        NestBox best;
        int flag = 0;
        if (KeyedPointCount(0) + KeyedPointCount(1) > 0) {
            FindBestPairArrangement(s.x, s.y, a, b, &best, &flag, n, pt->angleMode, pt);
            const PairResultBuffers& r = PairResult();
            // An arrangement counts only with a real box area and at least one entry. `box` is
            // written only in this case, so a caller may read it only after a true result.
            if (best.area > 0.0001 && r.count > 0) {
                PairWork().first = r.first;
                PairWork().second = r.second;
                PairWork().count = PairWork().count2 = r.count;
                *box = best;
                found = true;
            }
        }
        ClearKeyedPoints();
    }
    FreePolygonList(a);
    FreePolygonList(b);
    return found;
}

// A copy of the part's outline placed by a member placement.
NestPolygon* Placed(const PartType* pt, const NestPlacement* p) {
    // The mirrored outline is used only when the placement asks for it and the part has one;
    // otherwise, also for a null placement, the part's own outline is taken. The caller frees the
    // result.
    return PlacedMemberOutline(pt, p && p->mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline, p);
}

// Compares the first two placements of the first member. The angles are compared as stored, so two
// angles a full turn apart count as different. A missing second placement also gives false.
bool SameAngles(const NestShape* s) {
    const NestPlacement* p = s->members ? s->members->placements : nullptr;
    return p && p->next && std::fabs(p->angle - p->next->angle) < 0.0001;
}

// B placed for variant v: its first (even) or second (odd) self-pair
// placement, turned further by a quarter turn for variants 2 and 3.
NestPolygon* PlacePairVariant(const PartType* pt, int variant) {
    const NestShape* s = pt->shapesByKind[2];
    const NestPlacement* p = s->members->placements;
    // Variant 3, for example, is odd and at least 2: second placement plus a quarter turn. With a
    // single placement the odd variants fall back to the first.
    if (variant % 2 == 1 && p->next) p = p->next;
    NestPolygon* c = Placed(pt, p);
    if (variant >= 2) {
        NestBox b;
        GetPolygonBox(c, &b);
        // The turn is about the lower left corner of the old box, so the outline leaves that box;
        // the caller measures it again afterwards.
        RotatePolygonXY(c, b.minX, b.minY, kQuarter);
    }
    return c;
}

}  // namespace

// Gives a box of b's size whose lower left corner is a's, worked out for each axis. With a.minX 2,
// b.minX 5 and b.width 4, x runs from 2 to 6. Where the two minima agree within 0.0001, b's own
// range is used.
void CombineStartBox(const NestBox* a, const NestBox* b, NestBox* out) {
    double x0, x1, y0, y1;
    if (std::fabs(a->minX - b->minX) >= 0.0001) {
        x0 = a->minX;
        x1 = a->minX + b->width;
    } else {
        x1 = b->maxX;
        x0 = b->maxX - b->width;
    }
    if (std::fabs(a->minY - b->minY) >= 0.0001) {
        y0 = a->minY;
        y1 = a->minY + b->height;
    } else {
        y1 = b->maxY;
        y0 = b->maxY - b->height;
    }
    SetBox(x0, y0, x1, y1, out);
}

int SamePartGroup(const PartType* a, const PartType* b) {
    return a->orderKey1 == b->orderKey1 && a->orderKey2 == b->orderKey2;
}

// The first keys may differ by at most 2 and the larger area may be at most twice the smaller: 10
// and 20 pass, 10 and 21 do not. Second keys must be equal, except that within 5 to 8 it is enough
// that both are odd or both even.
int SimilarParts(const PartType* a, const PartType* b) {
    if (std::abs(a->orderKey1 - b->orderKey1) >= 3) return 0;
    const double big = std::max(a->outlineArea, b->outlineArea), small = std::min(a->outlineArea, b->outlineArea);
    if (big > 2 * small) return 0;
    const int ca = a->orderKey2, cb = b->orderKey2;
    const bool ma = ca >= 5 && ca <= 8, mb = cb >= 5 && cb <= 8;
    if (!ma || !mb) return ca == cb;
    if (ca == cb) return 1;
    return (ca % 2) == (cb % 2);  // 5 with 7, 6 with 8
}

// Searches only behind `node` and returns the first match, not the best one. A partner needs a
// self pair and an odd quantity, because that is when one copy is left over after pairing with
// itself.
PartType* FindPairPartner(const PartRef* node, int pass) {
    const PartType* a = node->partType;
    for (const PartRef* r = node->next; r; r = r->next) {
        PartType* b = r->partType;
        if (!b->shapesByKind[2] || b->quantityLeft % 2 == 0) continue;
        if (pass == 1 ? SamePartGroup(a, b) : SimilarParts(a, b)) return b;
    }
    return nullptr;
}

void BuildSelfPairShapes(PartRef* list) {
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        // The step is counted before any part is skipped, so the count advances once per list
        // entry whatever the search finds.
        if (Progress()) ProgressStep(Engine().progressCount++);
        if (!pt->outline) continue;
        NestBox box;
        if (!SearchCopies(pt, pt->outline, &box)) continue;
        NestShape* s = MakeShape(2, 0, &box, pt, pt);
        if (pt->shapesByKind[2] && s) pt->preferredAngle = s->members->placements->angle;
    }
}

void BuildQuadShapes(PartRef* list) {
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        const NestShape* pair = pt->shapesByKind[2];
        if (!pair || !pair->outline || pt->quantityLeft <= 3) continue;
        const double boxArea = pair->box.area;
        // Four copies are tried only where the self pair fills its box badly. With a part area of
        // 10, a pair box of 60 gives 20/60 = 0.33 and is tried; a box of 50 gives 0.4 and is not.
        // The first test also keeps a zero box area out of the division.
        if (!(boxArea <= 0.0001 || 2 * pt->outlineArea / boxArea <= 0.35)) continue;
        NestBox box;
        if (SearchCopies(pt, pair->outline, &box)) MakeShape(8, 0, &box, pt, nullptr);
    }
}

// Mode 1 runs only the x trials, mode 2 only the y trials, any other mode both. `bestBox` and
// `bestValue` carry over between calls, so the caller sets a large start value once and can
// compare several variants. Returns nonzero if some trial improved on them.
int PairPlacementSearch(int32_t index, int32_t mode, int32_t variant, PartType* a, PartType* b, NestBox* bestBox,
                        double* bestValue) {
    if (index == 0) ReportError(652, "P40");
    const NestShape* s = a->shapesByKind[index];
    if (!s) return 0;
    NestPolygon *pa = nullptr, *pb = nullptr;
    NestBox start;
    if (mode == 1 || mode == 2) {
        const PartEntry* m = s->members;
        const NestPlacement* p1 = m ? m->placements : nullptr;
        // The second copy comes from the second member when the shape has two part types,
        // otherwise from the second placement of the only member, as in a self pair.
        const NestPlacement* p2 = m && m->next ? m->next->placements : (p1 ? p1->next : nullptr);
        if (!p1 || !p2) ReportError(652, "SM-2");
        pa = Placed(a, p1);
        pb = Placed(b, p2);
        NestBox ba, bb;
        GetPolygonBox(pa, &ba);
        GetPolygonBox(pb, &bb);
        // Nothing is tried when one copy already has the x range of the whole pair. Both outlines
        // are freed here because this return skips the common clean-up at the end.
        if (SameBoxX(&ba, &s->box) || SameBoxX(&bb, &s->box)) {
            FreePolygonList(pa);
            FreePolygonList(pb);
            return 0;
        }
        start = ba;
    } else {
        // In this mode the start positions come from the self pairs of both types: `a` in its
        // first placement, `b` as the variant says.
        if (!b->shapesByKind[index]) return 0;
        const NestShape* sa = a->shapesByKind[2];
        if (!sa || !sa->members || !sa->members->placements) ReportError(652, "SM-2");
        pa = Placed(a, sa->members->placements);
        pb = PlacePairVariant(b, variant);
        NestBox ba, bb;
        GetPolygonBox(pa, &ba);
        GetPolygonBox(pb, &bb);
        CombineStartBox(&ba, &bb, &start);
    }
    // `pa` and `pb` keep the start positions; the trials move only `ca` and `cb`, which the sweeps
    // hold.
    NestPolygon* ca = CopyPolygon(pa);
    NestPolygon* cb = CopyPolygon(pb);
    int improved = 0;
    {
        SweepPair sw(ca, cb);
        NestBox ba, bb;
        GetPolygonBox(pa, &ba);
        GetPolygonBox(pb, &bb);
        const double H = ba.height + bb.height, W = ba.width + bb.width;
        auto restore = [&] {
            CopyPolygonCoords(ca, pa);
            CopyPolygonCoords(cb, pb);
        };
        // Each trial starts from the same positions, because the coordinates are put back after
        // every run.
        auto run = [&](PairTrialFn trial, double offset) {
            NestBox bNow;
            GetPolygonBox(cb, &bNow);
            trial(sw.x, sw.y, ca, cb, start, bNow, offset, bestBox, &improved, bestValue);
            restore();
        };
        // A start box level with A gives both directions: heights 3 and 2 make a span of 5, so the
        // trials run with 5 and with -5. A start box off to one side gives one direction only.
        auto offsets = [](double startMin, double aMin, double span) {
            if (startMin - aMin >= 0.0001) return std::vector<double>{span};
            if (aMin - startMin >= 0.0001) return std::vector<double>{-span};
            return std::vector<double>{span, -span};
        };
        if (mode != 1)
            for (PairTrialFn t : {PairTrialYLeft, PairTrialYRight, PairTrialYCentre})
                for (double h : offsets(start.minY, ba.minY, H)) run(t, h);
        if (mode != 2)
            for (PairTrialFn t : {PairTrialXBottom, PairTrialXTop, PairTrialXCentre})
                for (double w : offsets(start.minX, ba.minX, W)) run(t, w);
    }
    FreePolygonList(ca);
    FreePolygonList(cb);
    FreePolygonList(pa);
    FreePolygonList(pb);
    return improved;
}

void BuildTwoPartShapes(PartRef* list) {
    // Pass 1 pairs parts of the same group, pass 2 accepts similar ones. A part that already has a
    // type 4 shape is skipped, so pass 2 does not replace what pass 1 found for it.
    for (int pass = 1; pass <= 2; ++pass) {
        for (PartRef* r = list; r; r = r->next) {
            PartType* a = r->partType;
            if (!a->shapesByKind[2] || a->quantityLeft % 2 == 0 || a->shapesByKind[4]) continue;
            PartType* b = FindPairPartner(r, pass);
            if (!b || !b->shapesByKind[2]) continue;
            double best = 1e11;
            NestBox box;
            const bool bSame = SameAngles(b->shapesByKind[2]);
            const bool aSame = SameAngles(a->shapesByKind[2]);
            // Lists the variants worth trying: with different angles and quarter turns allowed 0,
            // 1, 2 and 3; with equal angles and no quarter turn only 0.
            auto variants = [](const PartType* q, bool same) {
                std::vector<int> v{0};
                if (!same) v.push_back(1);
                if (q->angleMode == 8 || CanRotate90(q)) {
                    v.push_back(2);
                    if (!same) v.push_back(3);
                }
                return v;
            };
            bool first = false;
            for (int v : variants(b, bSame)) first |= PairPlacementSearch(2, 0, v, a, b, &box, &best) != 0;
            // The second direction writes into the same work arrays, so the winner of the first is
            // saved. `best` carries over, so `second` is true only if the swapped order beat it;
            // otherwise the saved arrays go back before MakeShape.
            PairArrays keep = PairWork();
            bool second = false;
            for (int v : variants(a, aSame)) second |= PairPlacementSearch(2, 0, v, b, a, &box, &best) != 0;
            if (!first && !second) continue;
            if (second) MakeShape(4, 0, &box, b, a);
            else {
                PairWork() = keep;
                MakeShape(4, 0, &box, a, b);
            }
        }
    }
}

void BuildPairShape(int32_t type, PartType* a, PartType* b) {
    for (int mode = 1; mode <= 2; ++mode) {
        double best = 1e11;
        NestBox box;
        const NestShape* s = a->shapesByKind[type];
        if (!s) return;
        // A variant is dropped when the existing shape's box fits inside the new one, since it
        // would then need at least as much room.
        if (PairPlacementSearch(type, mode, 0, a, b, &box, &best) && !BoxFitsInBox(&s->box, &box))
            MakeShape(type, mode == 1 ? 2 : 4, &box, a, b);
    }
}

void BuildPairShapes(PartRef* list) {
    const EngineState& e = Engine();
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        for (int type : {2, 4, 6}) {
            // This ends the loop over the types, so the later types of this part are skipped as
            // well.
            if (pt->pairShapes[type][2] || pt->pairShapes[type][4]) break;
            NestShape* s = pt->shapesByKind[type];
            if (!s) continue;
            if (type == 2 && !(e.singlePartType || pt->quantityLeft + pt->extraLeft > 1)) continue;
            PartType* a = s->members ? s->members->partType : pt;
            // A self pair has the same type on both sides. Types 4 and 6 take the second member's
            // type and fall back to the first if there is none.
            PartType* b = type == 2 ? a : (s->members && s->members->next ? s->members->next->partType : a);
            BuildPairShape(type, a, b);
        }
    }
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        // With a single copy in total a self pair can never be placed, so its entries are taken
        // out of the table. Only the pointers are cleared here.
        if (!e.singlePartType && pt->quantityLeft + pt->extraLeft == 1) {
            pt->pairShapes[2][0] = nullptr;
            pt->pairShapes[2][1] = nullptr;
        }
        pt->clusterCounter = 0;
    }
}

}  // namespace tsl
