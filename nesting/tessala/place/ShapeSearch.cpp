// Best shape placement search (see ShapeSearch.h).
#include "nesting/tessala/place/ShapeSearch.h"
#include "nesting/tessala/place/TwoBlockArray.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/place/ArrayTrial.h"
#include "nesting/tessala/place/Candidates.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PatternLattice.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {
namespace {

bool HasGrain(const PartType* pt) { return std::fabs(pt->grainAngle - kNoGrain) > 0.0001; }

// One sheet with a grain direction is enough; the answer holds for the whole stock list, not for
// the sheet being filled.
bool SheetGrainGiven() {
    for (const StockSheet* s = Engine().stockSheets; s; s = s->next)
        if (std::fabs(s->grainAngle - kNoGrain) > 0.0001) return true;
    return false;
}

// Number of part copies in the candidate: 1 for a lone part, 2 for a pair.
int32_t Placements(const PlaceCandidate* c) {
    int32_t n = 0;
    for (const NestPlacement* p = c->placements; p; p = p->next) ++n;
    return n;
}

// True when every member, at its own angle plus the trial turn t, ends on a listed angle. A member
// at half a turn tried at a quarter turn needs three quarters in the list. Angle mode 8 accepts
// any turn.
bool AngleAllowed(const PartType* pt, const PlaceCandidate* c, double t) {
    if (pt->angleMode == 8) return true;
    const PlaceModuleState& m = PlaceModule();
    for (const NestPlacement* p = c->placements; p; p = p->next) {
        bool ok = false;
        // The first two nodes are working slots for the stack angle and not permitted angles, so
        // the comparison starts at the third.
        for (const ValueNode* a = m.candidateAngles ? m.candidateAngles->next ? m.candidateAngles->next->next : nullptr
                                                    : nullptr;
             a && !ok; a = a->next)
            ok = p->mirrored ? std::fabs(std::cos(t + p->angle - MirroredAngleOf(pt, a->value)) - 1) < 0.0001
                             : std::fabs(std::cos(p->angle - a->value + t) - 1) < 0.0001;
        if (!ok) return false;
    }
    return true;
}

// Progress runs either in whole steps or, for grid nesting and group progress, in fractions of
// progressScale. The counters advance even when the display is quiet, so later steps stay in
// scale.
void CountProgress() {
    EngineState& e = Engine();
    PlaceModuleState& m = PlaceModule();
    if (!e.gridNesting && !e.groupProgress) {
        if (!PlaceRun().quietProgress) ProgressStep(e.progressCount);
        ++e.progressCount;
    } else {
        m.progressBase += m.progressScale;
        if (!PlaceRun().quietProgress) ProgressStep(static_cast<int32_t>(m.progressBase));
    }
}

// Member boxes of the candidate at the trial angle, turned about the
// pattern's first corner.
void MemberBoxes(const PartType* pt, const PlaceCandidate* c, double t, const PolyVertex* pivot, NestBox* boxes) {
    int k = 0;
    for (const NestPlacement* p = c->placements; p && k < 4; p = p->next, ++k) {
        const NestPolygon* o = p->mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline;
        NestPolygon* q = CopyPolygon(o);
        // A mirrored member uses the mirrored outline but is still placed about the first corner
        // of the plain one, to which the placements refer.
        PlacePolygonAbout(q, pt->outline->head, p);
        RotatePolygon(q, pivot, t);
        GetPolygonBox(q, &boxes[k]);
        FreePolygonList(q);
    }
}

// The grid-mode trial of one candidate at one angle: the variant of its
// common cuts, the extents that leaves, and the lattice trial.
void GridTrial(PartType* pt, StockSheet* sheet, PlaceCandidate* c, ValueNode* node, int32_t n) {
    PlaceModuleState& m = PlaceModule();
    const NestParameters& p = Engine().params;
    const double t = node->value;
    // An open sheet has no limit on its width here: the width test is dropped and the width is not
    // reduced.
    const bool open = sheet->endMark == 62;
    int32_t v = 1;
    // Pairs take their variant from the candidate's kind alone; the part's common cut mode decides
    // only for single parts, and a mode not named below keeps variant 1.
    if (n >= 2) {
        v = c->kind != 0 ? 4 : 0;
    } else if (pt->commonCutMode == 0) {
        v = 0;
    } else if (pt->commonCutMode == 4) {
        v = 4;
    } else if (pt->commonCutMode == 2 || pt->commonCutMode == 3) {
        // The direction of the common cut as it lies on the sheet: its angle on the part, plus the
        // member's turn, plus the trial turn. From 0 with a trial of a quarter turn it lies
        // across, which gives variant 3 in mode 2 and variant 2 in mode 3. Other slants give 0.
        const double theta = pt->commonCutAngle + (c->placements ? c->placements->angle : 0) + t;
        const bool along = std::fabs(std::cos(theta) - 1) < 0.0001, across = std::fabs(std::cos(theta)) < 0.0001;
        if (pt->commonCutMode == 2) v = along ? 2 : across ? 3 : 0;
        else v = across ? 2 : along ? 3 : 0;
    }
    m.trialVariant = v;
    double X = sheet->width, Y = sheet->length;
    if (v > 0 && pt->commonCutFlag == 1) {
        const bool both = v == 2 || v == 3 || v == 4;
        const int32_t type = p.leadinType;
        // The allowance is taken off once or twice. With leadinY 5 and beamWidth 1 the length
        // loses 4, or 8 for variants 2 to 4 and for lead-in types 12 and 13.
        Y -= (p.leadinY - p.beamWidth) * (type == 12 || type == 13 || both ? 2 : 1);
        if (!open) X -= (p.leadinX - p.beamWidth) * (type == 11 || type == 13 || both ? 2 : 1);
    }
    const bool alt = v == 0 && pt->commonCutFlag == 1;
    // The swap changes the part itself, so the outlines must be swapped back on every way out;
    // there is no return between the two calls.
    if (alt) SwapToAltOutlines(pt);
    PatternOutlines o;
    BuildPatternOutlines(pt, c, t, &o);
    // A pattern too large for even one copy is rejected here, before the costlier lattice trial.
    const bool fits = o.members > 0 && o.unionQ.height <= Y + 0.0001 && (open || o.unionQ.width <= X + 0.0001);
    FreePatternOutlines(&o);
    if (fits) {
        // The trial candidate is set before the lattice trial runs; it becomes the best only when
        // the trial reports success.
        m.trialCandidate = c;
        if (TryPatternLattice(X, Y, sheet->endMark, pt, c, t)) {
            m.bestCandidate = c;
            m.bestAngleNode = node;
        }
    }
    if (alt) SwapBackOutlines(pt);
}

// Group packing: a lone part is turned by half a turn when that brings its
// centre of area into the lower half of its box.
void HalfTurnCheck(PartType* pt) {
    PlaceModuleState& m = PlaceModule();
    if (!m.bestCandidate || !m.bestAngleNode || m.bestBlockKind != 0 || m.bestPartCount != 1) return;
    if (!m.bestCandidate->outline) return;
    const double turned = m.bestAngleNode->value + M_PI;
    // The half turn has to be a permitted angle of the part unless its mode allows any.
    if (pt->angleMode != 8 && AngleNotInList(pt->angles, turned)) return;
    NestPolygon* h = CopyPolygon(m.bestCandidate->outline);
    // The pivot is copied because the turn moves the head corner itself.
    const PolyVertex pivot = *h->head;
    RotatePolygon(h, &pivot, turned);
    NestBox H;
    GetPolygonBox(h, &H);
    PolyVertex* centre = PolygonCentroid(h);
    const double cy = centre->y;
    FreeVertices(centre, 1);
    FreePolygonList(h);
    // At a height of 100 the centre must lie less than 49 above the lower edge after the turn. A
    // part with its centre in the middle is thus left as it is.
    if (H.height * 0.49 > cy - H.minY) {
        // The angle is changed in the list node that the best result points to. Half a turn keeps
        // the width and height of the box, so only the boxes need replacing.
        m.bestAngleNode->value = turned;
        m.repeatUnitBox = H;
        m.blockBox[0] = H;
    }
}

// Group packing searched a rectangle shrunk in its grown directions; a
// further column or row is added where the grown rectangle holds it.
void GrowByLine(const StockSheet* sheet) {
    PlaceModuleState& m = PlaceModule();
    const PlaceRunState& run = PlaceRun();
    const double X = sheet->width, Y = sheet->length, g = 1 + run.rectGrowFraction;
    // Without a part the quantity is 0, and the tests below then add nothing.
    const int32_t q = run.sheetPartList && run.sheetPartList->partType ? run.sheetPartList->partType->quantityLeft : 0;
    if (m.bestBlockKind == 0) {
        const int32_t dir = GroupRect().fillDirection;
        const bool colsFirst = dir == 2 || (dir == 3 && X - m.bestExtentX > Y - m.bestExtentY);
        auto column = [&] {
            if (!run.rectGrownX) return;
            const double e = m.bestExtentX + m.bestPitchX;
            // Three conditions: the grown width holds the new column, more than 0.75 of a pitch is
            // free in the shrunk width, and copies remain afterwards. For X 100, g 1.1, pitch 10
            // and extent 92, the new extent 102 is below 110 and the gap of 8 exceeds 7.5. A
            // column that would use up the quantity exactly is not added.
            if (g * X > e && X - m.bestExtentX > 0.75 * m.bestPitchX && m.blockRows[0] < q - m.bestPartCount) {
                ++m.blockCols[0];
                m.bestPartCount += m.blockRows[0];
                m.bestExtentX = e;
            }
        };
        auto row = [&] {
            if (!run.rectGrownY) return;
            const double e = m.bestExtentY + m.bestPitchY;
            if (g * Y > e && Y - m.bestExtentY > 0.75 * m.bestPitchY && m.blockCols[0] < q - m.bestPartCount) {
                ++m.blockRows[0];
                m.bestPartCount += m.blockCols[0];
                m.bestExtentY = e;
            }
        };
        // The order matters: the second step works with the counts already raised by the first, so
        // its line is one copy longer and less quantity is left for it.
        if (colsFirst) {
            column();
            row();
        } else {
            row();
            column();
        }
        return;
    }
    // Two or four blocks: the block of the shorter reach grows (blocks 1
    // and 2 only); the extent becomes the grown block's far edge.
    if (run.rectGrownX) {
        auto reach = [&](int k) { return (m.blockCols[k] - 1) * m.bestPitchX + m.blockBox[k].width + m.blockOffsetX[k]; };
        const int k = reach(0) > reach(1) ? 1 : 0;
        // The far edge of the block after one more column, which is its present reach plus one
        // pitch.
        const double r = m.blockBox[k].width + m.blockOffsetX[k] + m.blockCols[k] * m.bestPitchX;
        // The new edge may pass the present extent by less than a third of the free width. With X
        // 100 and extent 94 an edge at 95 passes (6 > 3), one at 96 does not (6 > 6 fails).
        if (r < g * X && X - m.bestExtentX > 3 * (r - m.bestExtentX) && m.blockRows[k] < q - m.bestPartCount) {
            ++m.blockCols[k];
            m.bestPartCount += m.blockRows[k];
            m.bestExtentX = std::fmax(m.bestExtentX, r);
        }
    }
    if (run.rectGrownY) {
        auto reach = [&](int k) { return (m.blockRows[k] - 1) * m.bestPitchY + m.blockBox[k].height + m.blockOffsetY[k]; };
        // The rows are weighed after the columns, so the line length and the part count here
        // include a column just added.
        const int k = reach(0) > reach(1) ? 1 : 0;
        const double r = m.blockBox[k].height + m.blockOffsetY[k] + m.blockRows[k] * m.bestPitchY;
        if (r < g * Y && Y - m.bestExtentY > 3 * (r - m.bestExtentY) && m.blockCols[k] < q - m.bestPartCount) {
            ++m.blockRows[k];
            m.bestPartCount += m.blockCols[k];
            m.bestExtentY = std::fmax(m.bestExtentY, r);
        }
    }
}

}  // namespace

// Tries every usable candidate at its angles on the sheet and leaves the winner in the module
// state: candidate, angle node, block counts, pitches and extent. The trial calls decide whether
// an array beats the best so far; this loop only filters, turns the shapes and notes which
// candidate and node won.
void FindBestShapePlacement(PartType* pt, StockSheet* sheet) {
    PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    const PlaceRunState& run = PlaceRun();
    const bool grainGiven = SheetGrainGiven();
    if (grainGiven && HasGrain(pt)) {
        const double g = sheet->grainAngle;
        double a;
        // The sheet's grain is brought to one of four right angles: a sine of zero leaves 0 or
        // half a turn, told apart by the cosine; otherwise a sine of 1 gives a quarter turn and
        // the rest three quarters.
        if (std::fabs(std::sin(g)) >= 0.0001) a = std::fabs(std::sin(g) - 1) < 0.0001 ? M_PI / 2 : 3 * M_PI / 2;
        else a = std::fabs(std::cos(g) - 1) < 0.0001 ? 0 : M_PI;
        FreeValueList(m.candidateAngles);
        // Fit angles are recognised by node address among the candidate angles, so their list is
        // dropped together with the nodes just freed.
        m.fitAngles = nullptr;
        // Two empty slots lead the new list, because the loop below reserves the first for the
        // stack angle and the second for a saved one.
        ValueNode* s1 = NewValueNode();
        ValueNode* s2 = NewValueNode();
        ValueNode* only = NewValueNode();
        only->value = a;
        s1->next = s2;
        s2->next = only;
        m.candidateAngles = s1;
    }
    // The fit angles as a set: every pair candidate asks about each of its
    // turns, and the list is long for slender parts.
    std::vector<const ValueNode*> fitNodes;
    for (const ValueNode* f = m.fitAngles; f; f = f->next) fitNodes.push_back(f);
    std::sort(fitNodes.begin(), fitNodes.end());
    // Nodes are matched by address, not by value: another node with an equal angle is not a fit
    // angle.
    auto isFitAngle = [&fitNodes](const ValueNode* node) {
        return std::binary_search(fitNodes.begin(), fitNodes.end(), node);
    };
    const int32_t left = pt->quantityLeft + pt->extraLeft;
    const double X = sheet->width, Y = sheet->length;
    const bool open = sheet->endMark == 62;
    const bool grid = e.gridNesting != 0;
    for (PlaceCandidate* c = m.candidates; c; c = c->next) {
        const int32_t n = Placements(c);
        // A candidate needing more copies than are left, extra ones included, is not tried.
        if (c->kind == 4 && left < 4) continue;
        if (n >= 2 && left < 2) continue;
        // In this mode a kind 0 candidate is passed over once one of another kind leads, so the
        // order of the candidates has an effect.
        if (pt->commonCutMode == 4 && m.bestCandidate && m.bestCandidate->kind != 0 && c->kind == 0) continue;
        // One run handles either the flagged candidates or the others, never both.
        if ((c->latticeFlag != 0) != (run.flaggedCandidatesOnly != 0)) continue;
        if (!m.candidateAngles || (!grid && !c->outline)) continue;
        NestPolygon* work = grid ? nullptr : CopyPolygon(c->outline);
        // The first slot is shared by all candidates and rewritten for each one, which is why a
        // win at this angle is saved further down.
        m.candidateAngles->value = c->stackAngle;
        ValueNode* angles = grid && c->kind != 0 ? m.gridAngles : m.candidateAngles;
        int index = 0;
        bool firstTurn = true;
        for (ValueNode* node = angles; node; node = node->next) {
            ++index;
            if (index == 1 && (grainGiven || !run.tryStackAngle || c->kind != 0)) continue;
            if (index == 2) continue;
            const double t = node->value;
            if (AngleAllowed(pt, c, t)) {
                if (grid) {
                    GridTrial(pt, sheet, c, node, n);
                    CountProgress();
                } else {
                    // The work outline is turned in place, so each further angle starts again from
                    // the candidate's coordinates and the turns do not add up.
                    if (!firstTurn) CopyPolygonCoords(work, c->outline);
                    firstTurn = false;
                    // Candidates of two or more members are not tried at the fit angles.
                    if (!(n >= 2 && isFitAngle(node))) {
                        const PolyVertex pivot = *work->head;
                        RotatePolygon(work, &pivot, t);
                        NestBox B;
                        GetPolygonBox(work, &B);
                        if (B.height <= Y + 0.0001 && (open || B.width <= X + 0.0001)) {
                            const int32_t kind = n == 1 ? 0 : n == 2 ? 2 : 8;
                            NestBox boxes[4];
                            // A lone part uses the box of the whole shape in each entry; for more
                            // members MemberBoxes overwrites one entry per member.
                            for (NestBox& b : boxes) b = B;
                            if (kind > 0) MemberBoxes(pt, c, t, &pivot, boxes);
                            m.trialCandidate = c;
                            const int r = IsRightAngleTurn(pt, c, t);
                            if (TryShapeArray(pt, sheet, kind, work, &B, boxes, r)) {
                                m.bestCandidate = c;
                                m.bestAngleNode = node;
                                m.bestAtRightAngle = r;
                            }
                        }
                        CountProgress();
                    }
                }
            }
            // Reached only if the stack angle was not skipped above; a candidate that skips it
            // goes on through the other angles.
            if (index == 1 && run.stackAngleOnly && run.tryStackAngle) break;
            // The time limit counts only once some array has been found, so the search does not
            // stop empty-handed because of it.
            if (m.bestCandidate && RunLimitPassed()) break;
        }
        if (work) FreePolygonList(work);
        // The winning stack angle is copied to the second slot and the best node moved there. If
        // it won at 0.3, the next candidate overwrites the first slot while the best still reads
        // 0.3.
        if (m.bestAngleNode == m.candidateAngles && m.candidateAngles->next) {
            m.candidateAngles->next->value = m.candidateAngles->value;
            m.bestAngleNode = m.candidateAngles->next;
        }
        // Past the run's time the best array found so far is the layout.
        if (m.bestCandidate && RunLimitPassed()) break;
    }
    // This comes before the extents, which read the unit box that the half turn may replace.
    if (e.groupPacking) HalfTurnCheck(pt);
    // The used extent of the best array.
    const NestBox& u = m.repeatUnitBox;
    if (m.bestBlockKind == 0) {
        // Four columns at a pitch of 10 with a unit 9 wide reach 3 * 10 + 9 = 39.
        m.bestExtentX = (m.blockCols[0] - 1) * m.bestPitchX + u.width;
        m.bestExtentY = (m.blockRows[0] - 1) * m.bestPitchY + u.height;
    } else {
        const int blocks = m.bestBlockKind == 2 ? 2 : 4;
        double ex = 0, ey = 0;
        for (int k = 0; k < blocks; ++k) {
            // The farthest edge over all blocks, measured from the unit box's lower corner. Three
            // columns at pitch 10, unit minX 2, block maxX 11 and offset 5 give 20 - 2 + 11 + 5 =
            // 34.
            ex = std::fmax(ex, (m.blockCols[k] - 1) * m.bestPitchX - u.minX + m.blockBox[k].maxX + m.blockOffsetX[k]);
            ey = std::fmax(ey, (m.blockRows[k] - 1) * m.bestPitchY - u.minY + m.blockBox[k].maxY + m.blockOffsetY[k]);
        }
        m.bestExtentX = ex;
        m.bestExtentY = ey;
    }
    // The growth step reads and raises the extents just computed, so it has to come last.
    if (e.groupPacking && m.bestPartCount > 0 && (run.rectGrownX || run.rectGrownY)) GrowByLine(sheet);
}

}  // namespace tsl
