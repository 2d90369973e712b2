// The any-angle lattice strategy (see Lattice.h).
#include "nesting/tessala/place/Lattice.h"

#include <cmath>

#include <algorithm>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/Candidates.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/detail/UsableSheet.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {

// Builds a lattice of one part, or of a pair from a candidate, at a freely chosen angle.
// BestStackAngle finds the turn at which copies stack closest, and LatticeSpacing adds the
// distance and height offset between neighbouring columns. FrameOf turns the candidate's members
// to that angle, and WalkLattice steps over the sheet column by column, serving both the count and
// the layout so that they share one rule for what fits. PlaceLatticeAnyAngle counts the candidates
// in both directions, lays out the best one and moves it into the caller's result. The part comes
// from PlaceRun, so that must be set first.
double BestStackAngle(const NestPolygon* polygon, double* pitch) {
    double bestA = 0, bestP = 1e32;
    double lo = 0, hi = 3.1415926535820002, step = 0.174532925199;
    const PolyVertex pivot = *polygon->head;
    NestPolygon* T = CopyPolygon(polygon);
    NestPolygon* T2 = CopyPolygon(polygon);
    for (;;) {
        for (double t = lo; t < hi; t += step) {
            // Skips the angle already measured as best. The second condition keeps angle 0 in the
            // first sweep, where bestA is still 0 without having been measured.
            if (std::fabs(t - bestA) < 0.0001 && t > 0.0001) continue;
            // Each turn starts from the original coordinates, so rounding does not build up over
            // the sweep.
            CopyPolygonCoords(T, polygon);
            RotatePolygon(T, &pivot, t);
            const NestBox B = place::BoxOf(T);
            CopyPolygonCoords(T2, T);
            MovePolygon(T2, 0, B.height);
            double g = 1e32;
            EdgeGapY(T, T2, &g);
            // A value still this large means no gap was found, so the copies stack at full box
            // height. Otherwise the pitch is the height less the gap: 50 high with a gap of 12
            // stacks at 38.
            if (g >= 1e31) g = 0;
            const double p = B.height - g;
            if (p < bestP) {
                bestP = p;
                bestA = t;
            }
        }
        step /= 2;
        lo = bestA - step;
        // Each round halves the step and probes one step to either side of the best angle. The
        // extra 1% keeps the upper probe inside the loop's strict bound despite rounding. Starting
        // from 10 degrees, the rounds end once the step is no more than 0.05 degrees.
        hi = bestA + 1.01 * step;
        if (!(step > 0.0008726646259950001)) break;
    }
    FreePolygonList(T);
    FreePolygonList(T2);
    const double snap = 0.0017453292519900002;
    // An angle within 0.1 degree of 0, 90 or 180 degrees is set exactly, so that straight edges
    // come out parallel to the sheet.
    if (std::fabs(bestA) < snap) bestA = 0;
    else if (std::fabs(bestA - M_PI / 2) < snap) bestA = M_PI / 2;
    else if (std::fabs(bestA - M_PI) < snap) bestA = M_PI;
    if (pitch) *pitch = bestP;
    return bestA;
}

// The angle returned is for upright columns. Callers that want rows along the sheet's width
// subtract a quarter turn themselves.
LatticeSpacingResult LatticeSpacing(const NestPolygon* polygon) {
    LatticeSpacingResult r;
    r.angle = BestStackAngle(polygon, &r.pitch);
    const double p = r.pitch;
    NestPolygon* col[3];
    col[0] = place::TurnedCopy(polygon, polygon->head, r.angle);
    col[1] = CopyPolygon(col[0]);
    MovePolygon(col[1], 0, p);
    col[2] = CopyPolygon(col[0]);
    MovePolygon(col[2], 0, 2 * p);
    const PolyVertex* L = FindLeftmostVertex(col[0]);
    const PolyVertex* R = FindRightmostVertex(col[0]);
    const double span = R->x - L->x, rise = R->y - L->y;
    NestPolygon* nb[3];
    for (int i = 0; i < 3; ++i) nb[i] = CopyPolygon(col[i]);
    // Places the neighbour column so that its leftmost vertex sits t above the column's rightmost
    // one, and returns how far it can then move left. Three copies on each side let the middle
    // ones meet neighbours above and below, and the smallest gap of the nine pairs decides.
    auto gapAt = [&](double t) {
        double g = 1e32;
        for (int j = 0; j < 3; ++j) {
            CopyPolygonCoords(nb[j], col[j]);
            MovePolygon(nb[j], span, t + rise);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double d = 1e32;
                EdgeGapX(col[i], nb[j], &d);
                if (d < g - 0.0001) g = d;
            }
        return g;
    };
    // With a pitch of 10 the first round tries offsets from 1 up to 8; later rounds halve the step
    // around the best one until it is no more than 0.01.
    double step = p * 0.1, lo = step, hi = p - step;
    // The search starts from the columns level with each other (offset 0),
    // so that a lattice is never worse than the plain rows of the stacking
    // angle.
    double bestT = 0, bestG = 0;
    if (p > 0) {
        const double g0 = gapAt(0);
        if (g0 < 1e32 && g0 > 0) bestG = g0;
    }
    while (p > 0) {
        for (double t = lo; t < hi - 0.0001; t += step) {
            if (std::fabs(t - bestT) < 0.0001) continue;
            const double g = gapAt(t);
            if (g < 1e32 && g > bestG) {
                bestT = t;
                bestG = g;
            }
        }
        step /= 2;
        lo = bestT - step;
        hi = bestT + 1.01 * step;
        if (!(step > 0.01)) break;
    }
    for (int i = 0; i < 3; ++i) {
        FreePolygonList(col[i]);
        FreePolygonList(nb[i]);
    }
    // Columns as wide as the span from leftmost to rightmost vertex, pushed together by the gap: a
    // span of 100 with a gap of 30 gives 70. The rise is added because t was measured between
    // those two vertices, not between equal points of both copies.
    r.columnPitch = span - bestG;
    r.offset = bestT + rise;
    return r;
}

namespace {

PartType* PlacedPartType() {
    const PartRef* r = PlaceRun().sheetPartList;
    return r ? r->partType : nullptr;
}

// Member boxes at the lattice angle against the candidate's own box.
struct LatticeFrame {
    // Box of the whole candidate outline after turning; the member boxes below are read relative
    // to its lower left corner.
    NestBox O;
    NestBox B[2];
    NestPlacement turned[2];
    int32_t members = 0;
};

// Takes in at most two members; further placements of the candidate are ignored.
LatticeFrame FrameOf(const PlaceCandidate* c, double angle) {
    LatticeFrame f;
    const PartType* pt = PlacedPartType();
    NestPolygon* o = place::TurnedCopy(c->outline, c->outline->head, angle);
    f.O = place::BoxOf(o);
    FreePolygonList(o);
    // The outline and the members turn about the same point. With different pivots the member
    // boxes would no longer match the outline's box.
    const PolyVertex pivot = *c->outline->head;
    const PolyVertex* v = pt->outline->head;
    for (const NestPlacement* p = c->placements; p && f.members < 2; p = p->next, ++f.members) {
        NestPlacement q = *p;
        q.next = nullptr;
        NestPlacement R;
        R.angle = angle;
        ComposePlacement(&q, &R, v->x, v->y, pivot.x, pivot.y);
        NestPolygon* m = CopyPolygon(q.mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline);
        PlacePolygonAbout(m, v, &q);
        f.B[f.members] = place::BoxOf(m);
        FreePolygonList(m);
        f.turned[f.members] = q;
    }
    return f;
}

// The walk over the columns (rows with direction 1) of the lattice: per
// column the copies of each member, as (column position, member start)
// handed to `visit`, which returns false to stop.
template <class Visit>
int32_t WalkLattice(double W, double L, const LatticeFrame& f, LatticeSpacingResult s, int direction, double shift,
                    double* found, Visit&& visit) {
    const double p = s.pitch;
    if (p <= 1e-9) return 0;
    const bool dir2 = direction == 2;
    // For direction 1 the lattice is turned back by a quarter, which makes its columns advance
    // downwards. The walk goes upwards instead, so the offset changes sign, and adding one pitch
    // gives the same lattice.
    double o = dir2 ? s.offset : p - s.offset;
    // Brings a negative offset up to zero or more by whole pitches: with p = 10, an offset of -13
    // becomes 7.
    if (o < 0) o += (1 - std::trunc(o / p)) * p;
    const double along = dir2 ? L : W, across = dir2 ? W : L;
    double start[2], h[2];
    for (int j = 0; j < f.members; ++j) {
        start[j] = dir2 ? f.B[j].minY - f.O.minY : f.B[j].minX - f.O.minX;
        start[j] += shift;
        h[j] = dir2 ? f.B[j].height : f.B[j].width;
    }
    int32_t count = 0;
    double X = 0;
    // The bound on the count ends the walk even if the column pitch is not positive and X would
    // stay on the sheet.
    for (int guard = 0; guard < 100000; ++guard) {
        bool any = false;
        int32_t inColumn[2] = {0, 0};
        for (int j = 0; j < f.members; ++j) {
            // The members are tested one by one, so at the sheet's edge one of a pair can still be
            // placed where its partner no longer fits.
            const double far = (dir2 ? f.B[j].maxX - f.O.minX : f.B[j].maxY - f.O.minY) + X;
            if (!(far < across + 0.0001)) continue;
            any = true;
            // A start just short of a whole pitch would waste nearly a full pitch at the beginning
            // of the column. With p = 10 and a start of 9.995, the shift reported is 0.005, enough
            // to bring it to 10, which folds back to 0.
            if (found && std::trunc(start[j] / p) != std::trunc(start[j] / p + 0.001)) *found = p - start[j];
            // Copies repeat every pitch, so the first one can start within one pitch of the
            // sheet's edge.
            start[j] -= std::trunc(start[j] / p) * p;
            if (start[j] + h[j] < along + 0.0001)
                inColumn[j] = static_cast<int32_t>(std::trunc((along - start[j] - h[j] + 0.0001) / p)) + 1;
            // The test above makes sure the first copy fits, hence the + 1. With 100 along, a
            // start of 4, a height of 16 and a pitch of 20, 80 / 20 + 1 = 5 copies.
            count += inColumn[j];
        }
        if (!any) break;
        if (!visit(X, start, inColumn)) break;
        X += s.columnPitch;
        for (int j = 0; j < f.members; ++j) start[j] += o;
    }
    return count;
}

}  // namespace

// Number of part copies, not of candidates, that the lattice holds on a W by L sheet. Without a
// candidate, an outline or a current part it is 0. The shift goes out to be handed on to
// LayOutLattice.
int32_t CountLatticeCopies(double W, double L, const PlaceCandidate* c, int direction, double* shift) {
    if (shift) *shift = 0;
    if (!c || !c->outline || !PlacedPartType()) return 0;
    LatticeSpacingResult s = LatticeSpacing(c->outline);
    if (direction == 1) s.angle -= M_PI / 2;
    const LatticeFrame f = FrameOf(c, s.angle);
    auto all = [](double, const double*, const int32_t*) { return true; };
    double found = 0;
    int32_t n = WalkLattice(W, L, f, s, direction, 0, &found, all);
    // The second walk starts with all copies moved along by the shift found in the first, and the
    // larger of the two counts is returned.
    if (found > 0.0001) {
        const int32_t n2 = WalkLattice(W, L, f, s, direction, found, nullptr, all);
        n = std::max(n, n2);
    } else {
        found = 0;
    }
    if (shift) *shift = found;
    return n;
}

// Expects the spacing as LatticeSpacing returns it, since the quarter turn for direction 1 is made
// here; an angle already turned would be turned twice. Lays at most count parts and hands the new
// nest to the caller.
SheetNest* LayOutLattice(const StockSheet* sheet, const PlaceCandidate* c, LatticeSpacingResult s, int direction,
                         int32_t count, double shift) {
    PartType* pt = PlacedPartType();
    const EngineState& e = Engine();
    if (direction == 1) s.angle -= M_PI / 2;
    const LatticeFrame f = FrameOf(c, s.angle);
    SheetNest* nest = NewSheetNest();
    PlacedItem* items[2] = {nullptr, nullptr};
    const PolyVertex* v = pt->outline->head;
    for (int j = 0; j < f.members; ++j) {
        NestShape* shape = f.turned[j].mirrored ? MakeMirroredShape(pt) : MakeItemShape(pt);
        NestPlacement* mp = shape->members->placements;
        CopyPlacement(mp, &f.turned[j]);
        // Moves the member so that its box begins at the outline's first vertex. The placements
        // made in add subtract that vertex again, so the box corner lands exactly on the lattice
        // position; the two must be changed together.
        mp->x += v->x - f.B[j].minX;
        mp->y += v->y - f.B[j].minY;
        if (shape->outline) PlacePolygonAbout(shape->outline, v, mp);
        UpdateShapeBox(shape);
        items[j] = NewPlacedItem();
        items[j]->shape = shape;
        items[j]->copies = 0;
        items[j]->strategy = e.groupPacking ? 6 : e.gridNesting ? 7 : 1;
    }
    const bool dir2 = direction == 2;
    // The member whose box ends first across the columns is laid first.
    const int firstMember = f.members == 2 && (dir2 ? f.B[1].maxX < f.B[0].maxX : f.B[1].maxY < f.B[0].maxY) ? 1 : 0;
    double d = s.pitch;
    {
        // Member 1's own stacking pitch along the column.
        NestPolygon* a = CopyPolygon(items[0]->shape->outline);
        NestPolygon* b = CopyPolygon(a);
        const NestBox bb = place::BoxOf(a);
        const double h = dir2 ? bb.height : bb.width;
        if (dir2) MovePolygon(b, 0, h);
        else MovePolygon(b, h, 0);
        double g = 1e32;
        if (dir2) EdgeGapY(a, b, &g);
        else EdgeGapX(a, b, &g);
        d = g < 1e31 ? h - g : h;
        FreePolygonList(a);
        FreePolygonList(b);
    }
    // If the pitch of the pair is more than 1% above the member's own, the two are laid in turn up
    // the column; otherwise one member's copies come first, then the other's. This matters when
    // count runs out within a column, because the order decides which places stay empty.
    const bool alternate = s.pitch - d > 0.01 * d;
    int32_t laid = 0;
    auto add = [&](int j, double X, double start, int32_t i) {
        NestPlacement* p = NewPlacement();
        // Across the columns a member keeps its distance from the candidate's box; along them it
        // follows its start and the pitch.
        const double cx = dir2 ? X + f.B[j].minX - f.O.minX : i * s.pitch + start;
        const double cy = dir2 ? i * s.pitch + start : X + f.B[j].minY - f.O.minY;
        p->x = cx - v->x;
        p->y = cy - v->y;
        // Goes to the end of the list, so the placements stay in the order of laying.
        NestPlacement** slot = &items[j]->placements;
        while (*slot) slot = &(*slot)->next;
        *slot = p;
        ++items[j]->copies;
        ++laid;
    };
    auto visit = [&](double X, const double* start, const int32_t* in) {
        // The first column without copies ends the layout, as does reaching count.
        if (in[0] + (f.members > 1 ? in[1] : 0) == 0) return false;
        const int a = firstMember, b = f.members > 1 ? 1 - firstMember : -1;
        if (alternate && b >= 0) {
            for (int32_t i = 0; laid < count && (i < in[a] || i < in[b]); ++i) {
                if (i < in[a] && laid < count) add(a, X, start[a], i);
                if (i < in[b] && laid < count) add(b, X, start[b], i);
            }
        } else {
            for (int32_t i = 0; i < in[a] && laid < count; ++i) add(a, X, start[a], i);
            if (b >= 0)
                for (int32_t i = 0; i < in[b] && laid < count; ++i) add(b, X, start[b], i);
        }
        return laid < count;
    };
    // The shift moves every column's start once, as the count took it: added
    // again per column it would change the column offset measured between
    // neighbours and bring them closer than the spacing.
    WalkLattice(sheet->width, sheet->length, f, s, direction, shift > 0.0001 ? shift : 0, nullptr, visit);
    // The parts laid are taken off the quantity here, so callers must not subtract them again.
    pt->quantityLeft -= laid;
    for (int j = 0; j < f.members; ++j) {
        // With a small count one member may get no place at all; its shape and item are released
        // instead of entering the nest as an empty item.
        if (!items[j]->placements) {
            FreeNestShape(items[j]->shape);
            PoolDelete(items[j]);
            items[j] = nullptr;
            continue;
        }
        AppendPlacedItem(&nest->items, items[j]);
    }
    NestBox box;
    GetPlacedItemsBox(nest->items, &box);
    // The nest's box is also written to the shared used extent.
    UsedExtent() = box;
    nest->extent = box;
    return nest;
}

// Replaces the contents of result if a lattice holds at least one part and otherwise leaves it
// untouched.
void PlaceLatticeAnyAngle(StockSheet* sheet, SheetNest* result) {
    PartType* pt = PlacedPartType();
    if (!pt || !sheet || !result) return;
    place_detail::UsableSheetSizes usable(sheet);
    PlaceModuleState& m = PlaceModule();
    // Candidates already built are used again, so they must belong to the current part.
    if (!m.candidates) {
        m.sheet = sheet;
        BuildPlaceCandidates(pt);
    }
    const int32_t q = pt->quantityLeft;
    if (q <= 0) return;
    int32_t best = 0, bestDir = 2;
    double bestShift = 0;
    const PlaceCandidate* bestC = nullptr;
    const int32_t dir = Engine().activeDirection;
    for (const PlaceCandidate* c = m.candidates; c; c = c->next) {
        // The run works either on the flagged candidates or on the unflagged ones, never on both
        // in one call.
        if ((c->latticeFlag != 0) != (PlaceRun().flaggedCandidatesOnly != 0) || !c->outline) continue;
        bool mirrored = false;
        for (const NestPlacement* p = c->placements; p; p = p->next) mirrored = mirrored || p->mirrored;
        if (mirrored) continue;
        // Direction 2 is counted first and a later count must be greater, so it wins a tie within
        // one candidate. Direction 1 needs a part that may turn by a quarter.
        for (int d : {2, 1}) {
            if (d == 1 && !CanRotate90(pt)) continue;
            double sft = 0;
            const int32_t n = CountLatticeCopies(sheet->width, sheet->length, c, d, &sft);
            // A lattice with more places than parts left counts only in the active direction. With
            // 10 parts left, 12 places are taken if d is that direction and are passed over if
            // not; the layout is then cut to 10.
            if (n > best && (n <= q || dir == d)) {
                best = n;
                bestDir = d;
                bestShift = sft;
                bestC = c;
            }
        }
        // Past the run's time the best lattice found so far is the layout.
        if (bestC && RunLimitPassed()) break;
    }
    if (!bestC) return;
    SheetNest* laid = LayOutLattice(sheet, bestC, LatticeSpacing(bestC->outline), bestDir, std::min(q, best), bestShift);
    // The old lists are released before the new ones take their place.
    FreePlacedItemList(result->items);
    FreeRegionList(result->regions);
    result->items = laid->items;
    result->extent = laid->extent;
    result->regions = laid->regions;
    result->repeat = laid->repeat;
    // The lists now belong to result; clearing the pointers leaves them a single owner before laid
    // is released.
    laid->items = nullptr;
    laid->regions = nullptr;
    PoolDelete(laid);
}

}  // namespace tsl
