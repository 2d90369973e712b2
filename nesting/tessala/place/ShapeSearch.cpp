// Best shape placement search (see ShapeSearch.h).
#include "nesting/tessala/place/ShapeSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/place/ArrayTrial.h"
#include "nesting/tessala/place/Candidates.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {
namespace {

bool HasGrain(const PartType* pt) { return std::fabs(pt->grainAngle - kNoGrain) > 0.0001; }

bool SheetGrainGiven() {
    for (const StockSheet* s = Engine().stockSheets; s; s = s->next)
        if (std::fabs(s->grainAngle - kNoGrain) > 0.0001) return true;
    return false;
}

int32_t Placements(const PlaceCandidate* c) {
    int32_t n = 0;
    for (const NestPlacement* p = c->placements; p; p = p->next) ++n;
    return n;
}

bool AngleAllowed(const PartType* pt, const PlaceCandidate* c, double t) {
    if (pt->angleMode == 8) return true;
    const PlaceModuleState& m = PlaceModule();
    for (const NestPlacement* p = c->placements; p; p = p->next) {
        bool ok = false;
        for (const ValueNode* a = m.candidateAngles ? m.candidateAngles->next ? m.candidateAngles->next->next : nullptr
                                                    : nullptr;
             a && !ok; a = a->next)
            ok = p->mirrored ? std::fabs(std::cos(t + p->angle + a->value) - 1) < 0.0001
                             : std::fabs(std::cos(p->angle - a->value + t) - 1) < 0.0001;
        if (!ok) return false;
    }
    return true;
}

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
        PlacePolygonAbout(q, pt->outline->head, p);
        RotatePolygon(q, pivot, t);
        GetPolygonBox(q, &boxes[k]);
        FreePolygonList(q);
    }
}

}  // namespace

void FindBestShapePlacement(PartType* pt, StockSheet* sheet) {
    PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    const PlaceRunState& run = PlaceRun();
    const bool grainGiven = SheetGrainGiven();
    if (grainGiven && HasGrain(pt)) {
        const double g = sheet->grainAngle;
        double a;
        if (std::fabs(std::sin(g)) >= 0.0001) a = std::fabs(std::sin(g) - 1) < 0.0001 ? M_PI / 2 : 3 * M_PI / 2;
        else a = std::fabs(std::cos(g) - 1) < 0.0001 ? 0 : M_PI;
        FreeValueList(m.candidateAngles);
        m.fitAngles = nullptr;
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
    auto isFitAngle = [&fitNodes](const ValueNode* node) {
        return std::binary_search(fitNodes.begin(), fitNodes.end(), node);
    };
    const int32_t left = pt->quantityLeft + pt->extraLeft;
    const double X = sheet->width, Y = sheet->length;
    const bool open = sheet->endMark == 62;
    for (PlaceCandidate* c = m.candidates; c; c = c->next) {
        const int32_t n = Placements(c);
        if (c->kind == 4 && left < 4) continue;
        if (n >= 2 && left < 2) continue;
        if ((c->latticeFlag != 0) != (run.flaggedCandidatesOnly != 0)) continue;
        if (!c->outline || !m.candidateAngles) continue;
        NestPolygon* work = CopyPolygon(c->outline);
        m.candidateAngles->value = c->stackAngle;
        int index = 0;
        bool firstTurn = true;
        for (ValueNode* node = m.candidateAngles; node; node = node->next) {
            ++index;
            if (index == 1 && (grainGiven || !run.tryStackAngle || c->kind != 0)) continue;
            if (index == 2) continue;
            const double t = node->value;
            if (AngleAllowed(pt, c, t)) {
                if (!firstTurn) CopyPolygonCoords(work, c->outline);
                firstTurn = false;
                if (!(n >= 2 && isFitAngle(node))) {
                    const PolyVertex pivot = *work->head;
                    RotatePolygon(work, &pivot, t);
                    NestBox B;
                    GetPolygonBox(work, &B);
                    if (B.height <= Y + 0.0001 && (open || B.width <= X + 0.0001)) {
                        const int32_t kind = n == 1 ? 0 : n == 2 ? 2 : 8;
                        NestBox boxes[4];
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
            if (index == 1 && run.stackAngleOnly && run.tryStackAngle) break;
        }
        FreePolygonList(work);
        if (m.bestAngleNode == m.candidateAngles && m.candidateAngles->next) {
            m.candidateAngles->next->value = m.candidateAngles->value;
            m.bestAngleNode = m.candidateAngles->next;
        }
    }
    // The used extent of the best array.
    const NestBox& u = m.repeatUnitBox;
    if (m.bestBlockKind == 0) {
        m.bestExtentX = (m.blockCols[0] - 1) * m.bestPitchX + u.width;
        m.bestExtentY = (m.blockRows[0] - 1) * m.bestPitchY + u.height;
    } else {
        const int blocks = m.bestBlockKind == 2 ? 2 : 4;
        double ex = 0, ey = 0;
        for (int k = 0; k < blocks; ++k) {
            ex = std::fmax(ex, (m.blockCols[k] - 1) * m.bestPitchX - u.minX + m.blockBox[k].maxX + m.blockOffsetX[k]);
            ey = std::fmax(ey, (m.blockRows[k] - 1) * m.bestPitchY - u.minY + m.blockBox[k].maxY + m.blockOffsetY[k]);
        }
        m.bestExtentX = ex;
        m.bestExtentY = ey;
    }
    (void)e;
}

}  // namespace tsl
