// Narrow-sheet pairs (see NarrowPairs.h).
#include "nesting/tessala/place/NarrowPairs.h"

#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/place/ArrayTrial.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/RepeatArray.h"
#include "nesting/tessala/place/detail/PairSlides.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {
namespace {

using place::Member;

// How far M may go left, at most g, before it would overlap S.
double SlideLeftByShifts(NestPolygon* S, NestPolygon* M, double g) {
    if (place::Relation(S, M) == 1) return 0;
    double d = 0;
    // Without a clearance shift along x nothing of S stands in M's way, so the whole of g is free;
    // otherwise the smaller of the two counts.
    if (!ClearanceShiftX(S, M, &d)) return g;
    return std::fmin(d, g);
}

// The member standing further right goes left first, by no more than brings both left edges level.
// SlideTogether then works on what is left, once for each flag value.
void CompactNarrowPair(Member& d, Member& e) {
    if (e.box.minX > d.box.minX) {
        const double s = SlideLeftByShifts(d.poly, e.poly, e.box.minX - d.box.minX);
        if (s > 0.0001) e.Move(-s, 0);
    } else {
        const double s = SlideLeftByShifts(e.poly, d.poly, d.box.minX - e.box.minX);
        if (s > 0.0001) d.Move(-s, 0);
    }
    place::SlideTogether(d, e, true);
    place::SlideTogether(d, e, false);
}

void Report() {
    EngineState& e = Engine();
    if (!PlaceRun().quietProgress) ProgressStep(e.progressCount);
}

}  // namespace

void TryNarrowSheetPairs(PartType* pt, StockSheet* sheet) {
    PlaceModuleState& m = PlaceModule();
    EngineState& eng = Engine();
    if (!pt->outline || !m.candidateAngles) return;
    const double l = sheet->length;
    const PolyVertex A = *pt->outline->head;
    NestPolygon* bestUnion = nullptr;
    NestPlacement bestP, bestQ;
    NestBox bestBox;
    for (ValueNode* node = m.candidateAngles; node; node = node->next) {
        const double a = node->value;
        bool opposite = false;
        // A half-turned partner must be among the candidate angles too: cos(b - a) is -1 there, so
        // for a = 0 and b = pi the sum is 0 and passes. The cosine also ignores full turns.
        for (const ValueNode* b = m.candidateAngles; b && !opposite; b = b->next)
            opposite = std::cos(b->value - a) + 1 < 0.0001;
        if (!opposite) continue;
        NestPolygon* D0 = place::TurnedCopy(pt->outline, &A, a);
        const NestBox I0 = place::BoxOf(D0);
        // The sheet must take one box height but no more than two: with a height of 60, lengths
        // from 60 to 120 pass. An angle that fails is skipped, though its four diagonals still
        // enter the progress count.
        if (!(l + 0.0001 >= I0.height && l <= 2 * I0.height)) {
            FreePolygonList(D0);
            eng.progressCount += 4;
            Report();
            continue;
        }
        NestPolygon* E0 = place::TurnedCopy(D0, &A, M_PI);
        const NestBox k = place::BoxOf(E0);
        // The turn about A also displaces the copy, so its lower left box corner is put back on
        // that of D0; Q0 records the same shift.
        MovePolygon(E0, I0.minX - k.minX, I0.minY - k.minY);
        NestPlacement P0, Q0;
        P0.angle = a;
        Q0.angle = a + M_PI;
        Q0.x = I0.minX - k.minX;
        Q0.y = I0.minY - k.minY;
        // With I0 50 x 60 and l = 100 the second copy moves 100 in x, leaving a gap of 50, and 40
        // in y, where both together span 60 + 40 = 100, the full sheet.
        const double mx = 2 * I0.width, ty = l - I0.height;
        const double moves[4][2] = {{mx, ty}, {mx, -ty}, {-mx, ty}, {-mx, -ty}};
        for (const auto& mv : moves) {
            Member d, e;
            d.poly = CopyPolygon(D0);
            e.poly = CopyPolygon(E0);
            d.box = I0;
            e.box = place::BoxOf(e.poly);
            NestPlacement p = P0, q = Q0;
            // Each diagonal works on its own copies, so P0 and Q0 stay the common start.
            d.place = &p;
            e.place = &q;
            e.Move(mv[0], mv[1]);
            CompactNarrowPair(d, e);
            const int rel = place::Relation(d.poly, e.poly);
            if (rel == 1) ReportError(652, "N1-1");
            // Relation 1 is a fault and 2 is joined; other results drop the pair silently.
            NestPolygon* U = rel == 2 ? place::UnionOutline(d.poly, e.poly) : nullptr;
            if (rel == 2 && !U) ReportError(652, "N1-2");
            if (U) {
                NestBox pair;
                UnionBox(&d.box, &e.box, &pair);
                const NestBox ub = place::BoxOf(U);
                if (ub.width <= sheet->width + 0.0001 && ub.height <= l + 0.0001) {
                    NestBox boxes[4] = {d.box, e.box, d.box, e.box};
                    m.trialCandidate = nullptr;
                    if (TryShapeArray(pt, sheet, 2, U, &ub, boxes, 0)) {
                        // U changes hands here; clearing it keeps the free below from releasing
                        // the new best union.
                        FreePolygonList(bestUnion);
                        bestUnion = U;
                        U = nullptr;
                        bestP = p;
                        bestQ = q;
                        bestP.next = bestQ.next = nullptr;
                        bestBox = pair;
                    }
                    Report();
                    ++eng.progressCount;
                }
                FreePolygonList(U);
            }
            FreePolygonList(d.poly);
            FreePolygonList(e.poly);
        }
        FreePolygonList(D0);
        FreePolygonList(E0);
    }
    if (bestUnion) SetBestPattern(bestUnion, &bestP, &bestQ, &bestBox);
}

}  // namespace tsl
