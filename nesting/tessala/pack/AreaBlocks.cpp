// Blocks laid into an area (see AreaBlocks.h).
#include "nesting/tessala/pack/AreaBlocks.h"

#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/StripCompaction.h"
#include "nesting/tessala/pack/detail/AreaGeometry.h"

namespace tsl {
namespace {

using area_detail::ClockwiseCopy;
using area_detail::WithinRing;

constexpr double kSameDirection = 0.0872664625995;  // 5 degrees

// The first candidate shift toward -x at which the block lies in the area,
// touching it.
int FindEntrySlide(NestSweep* sweep, NestPolygon* area, NestPolygon* block, double* shift) {
    *shift = 0;
    ResortSweepX(sweep);
    ResetSweep(sweep);
    ValueNode* list = TakeSweepCandidates();
    if (!list) {
        return -1;
    }
    NestBox bb;
    GetPolygonBox(block, &bb);
    // The area's rightmost x within the block's height band limits the trials: a shift that leaves
    // the block's right side more than 0.0001 beyond it is passed over without the costlier tests.
    // With the right side at 250 and a reach of 100, shifts below about 150 are skipped.
    const double reach = MaxXInBand(area, bb.minY, bb.maxY);
    NestPolygon* base = CopyPolygon(block);
    int found = 0;
    for (ValueNode* c = list; c && !found; c = c->next) {
        const double d = c->value;
        if (bb.maxX - d > reach + 0.0001) continue;
        MovePolygonX(block, -d);
        RefreshSweep(sweep);
        if (TestPolygonRelation(0, sweep, area, block) == 2 && WithinRing(area, block, sweep)) {
            *shift = -d;
            found = 1;
        }
        // The block goes back to its start after a hit as well, so the caller has to apply the
        // returned shift itself, and every trial starts from the same coordinates without adding
        // up rounding.
        CopyPolygonCoords(block, base);
        RefreshSweep(sweep);
    }
    FreePolygonList(base);
    FreeAngleList(list);
    return found;
}

// Tries one direction after another: the area is turned by the angle of an edge, the block is set
// to its right and slid in toward -x, both are turned back, and the block is pressed home by
// SlideIntoFreeArea. The first direction that passes every step wins. Returns 1 with the placement
// filled in, or 0 with the placement untouched. The input area and the shape's outline stay as
// they are, since the work is done on copies.
int Layout(const NestPolygon* areaIn, const NestShape* shape, NestPolygon** left, NestPlacement* placement,
           bool centred) {
    *left = nullptr;
    if (!areaIn || !shape || !shape->outline || areaIn->count < 3) return 0;
    NestPolygon* area = ClockwiseCopy(areaIn);
    // Each direction restores the working area from this copy, so the turns of earlier directions
    // leave no rounding behind.
    NestPolygon* keptArea = CopyPolygon(area);
    const int n = area->count;
    double lastAngle = 0;
    bool tried = false;
    int accepted = 0;
    NestSweep* sweep = nullptr;
    PolyVertex* v = keptArea->head;
    // The uncentred pass has one more direction after the edges, the area's longest chord.
    const int directions = centred ? n : n + 1;
    // Each direction may take a second among outlines of many arcs: past
    // the run's time no further one is tried.
    for (int k = 1; k <= directions && !accepted && !RunTimeSpent(); ++k, v = v->next) {
        double angle = 0;
        const PolyVertex* pivotV = v;
        if (k <= n) {
            angle = SegmentAngle(v, v->next);
        } else {
            pivotV = LongestChordAngle(keptArea, &angle);
            if (!pivotV) break;
        }
        if (tried) {
            // The remainder measures across the full turn, so 359 and 1 degrees are 2 apart. A
            // skipped edge does not update lastAngle: with edges at 0, 3 and 6 degrees the second
            // is skipped, but the third is tried, being 6 away from the first.
            double diff = std::fabs(std::remainder(angle - lastAngle, 2 * M_PI));
            if (diff < kSameDirection) continue;
        }
        tried = true;
        lastAngle = angle;
        const double px = pivotV->x, py = pivotV->y;
        CopyPolygonCoords(area, keptArea);
        RotatePolygonXY(area, px, py, angle);
        NestBox ab;
        GetPolygonBox(area, &ab);
        // The block and its reference corner, moved alike.
        NestPolygon* block = CopyPolygon(shape->outline);
        double cx = shape->box.minX, cy = shape->box.minY;
        double blockAngle = 0;
        // If the shape may not lie at -angle, the block is turned along with the area, and turning
        // both back leaves it at 0. Otherwise it stays upright here and ends at -angle. The turn
        // is about the reference corner, so cx and cy hold.
        if (!ShapeAllowsAngle(shape, -angle)) {
            RotatePolygonXY(block, cx, cy, angle);
            blockAngle = angle;
        }
        NestBox bb;
        GetPolygonBox(block, &bb);
        // The block starts clear of the area, its left side one area width plus 1 past the right
        // side: for an area from 0 to 100 that is 201. In height it is either centred on the area
        // or has its bottom level with the pivot.
        const double mx = ab.maxX + ab.width + 1.0 - bb.minX;
        const double my = centred ? (ab.minY + ab.maxY) / 2 - (bb.minY + bb.maxY) / 2 : py - bb.minY;
        MovePolygon(block, mx, my);
        cx += mx;
        cy += my;
        GetPolygonBox(block, &bb);
        // The slide runs along x alone, so a block that sticks out above or below the area, or is
        // wider than it, cannot fit in this direction.
        if (bb.maxY > ab.maxY + 0.0001 || bb.minY < ab.minY - 0.0001 || bb.width > ab.width + 0.0001) {
            FreePolygonList(block);
            continue;
        }
        if (!sweep) sweep = NewSweep();
        else FreeSweep(sweep), sweep = NewSweep();
        LoadSweep(1, sweep, area, block);
        double shift = 0;
        const int e = FindEntrySlide(sweep, area, block, &shift);
        // No candidate distance (e < 0) cannot happen for a block level with
        // the area; either way the direction takes no block.
        if (e != 1) {
            FreePolygonList(block);
            continue;
        }
        MovePolygonX(block, shift);
        cx += shift;
        // Back into the sheet frame.
        RotatePolygonXY(area, px, py, -angle);
        RotatePolygonXY(block, px, py, -angle);
        {
            // The reference corner takes the same turn about the pivot as the block, because the
            // placement is worked out from the corner and not from the outline.
            const double c = std::cos(-angle), s = std::sin(-angle);
            const double x = cx - px, y = cy - py;
            cx = px + x * c - y * s;
            cy = py + x * s + y * c;
        }
        RefreshSweep(sweep);
        bool ok = WithinRing(area, block, sweep);
        // Turning back can leave the block outside by rounding. Up to five diagonal steps of
        // 0.0005, at most 0.0025 on each axis, may bring it in, and the corner follows each step.
        for (int i = 1; i <= 5 && !ok; ++i) {
            MovePolygon(block, 0.0005, 0.0005);
            cx += 0.0005;
            cy += 0.0005;
            ok = WithinRing(area, block, sweep);
        }
        if (!ok) {
            FreePolygonList(block);
            continue;
        }
        double sx = 0, sy = 0;
        if (!SlideIntoFreeArea(sweep, area, block, &sx, &sy, left, 0, 0)) {
            // Inside but not pressed home: this direction takes no block
            // rather than ending the run.
            FreePolygonList(block);
            continue;
        }
        cx += sx;
        cy += sy;
        // The net turn is 0 for a block turned with the area and -angle for one left upright. A
        // result within 1e-9 of a full turn is stored as 0.
        placement->angle = NormalizeAngle(blockAngle - angle);
        if (std::fabs(placement->angle - kFullTurn) < 1e-9) placement->angle = 0;
        // The offset is how far the reference corner moved, so it goes with a turn about the lower
        // left corner of the shape's box.
        placement->x = cx - shape->box.minX;
        placement->y = cy - shape->box.minY;
        placement->mirrored = 0;
        FreePolygonList(block);
        accepted = 1;
    }
    if (sweep) FreeSweep(sweep);
    FreePolygonList(area);
    FreePolygonList(keptArea);
    return accepted;
}

}  // namespace

// Compares the vertices pairwise by squared distance and returns the start of the farthest pair,
// with the angle toward its other end. On a tie the pair found first stays. Below four vertices it
// returns the head with angle 0, and null for a null polygon.
PolyVertex* LongestChordAngle(const NestPolygon* polygon, double* angle) {
    *angle = 0;
    if (!polygon || polygon->count < 4) return polygon ? polygon->head : nullptr;
    PolyVertex* best = nullptr;
    PolyVertex* to = nullptr;
    double far = -1;
    PolyVertex* p = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, p = p->next) {
        // Starting two vertices on and taking count - 2 steps ends at p's predecessor, so an edge
        // is measured too, from its far end, and can win over the diagonals.
        PolyVertex* q = p->next->next;
        for (int32_t j = 0; j < polygon->count - 2; ++j, q = q->next) {
            const double d = SquaredDistance(*p, *q);
            if (d > far) {
                far = d;
                best = p;
                to = q;
            }
        }
    }
    if (best) *angle = SegmentAngle(best, to);
    return best;
}

// Blocks level with an edge's start are tried before centred ones. The second pass clears left
// again before it begins.
int LayoutBlockInArea(const NestPolygon* area, const NestShape* block, NestPolygon** left, NestPlacement* placement) {
    if (Layout(area, block, left, placement, false)) return 1;
    return LayoutBlockCentred(area, block, left, placement);
}

int LayoutBlockCentred(const NestPolygon* area, const NestShape* block, NestPolygon** left, NestPlacement* placement) {
    return Layout(area, block, left, placement, true);
}

// Returns 1 without a free area or g, or when the part type is larger than both areas together.
// Otherwise the result is 1 just for a part type of at most a fifth of that sum that has a rival
// in the list, else 0. With a sum of 100, a part of 15 and a rival of 10 at equal priority give 1;
// a part of 30 gives 0 whatever the list holds.
int CheckPartAgainstFreeArea(const PartType* pt, const PartRef* rest, NestPolygon* g) {
    NestPolygon* f = Engine().freeArea;
    if (!f || !g) return 1;
    ComputePolygonArea(f);
    ComputePolygonArea(g);
    const double a = f->area + g->area;
    if (pt->outlineArea >= a + 0.0001) return 1;
    const int small = pt->outlineArea <= 0.2 * a ? 1 : 0;
    const bool extra = AreaExtraOn();
    for (const PartRef* r = rest; r; r = r->next) {
        const PartType* q = r->partType;
        if (q == pt) continue;
        // Extra copies count as stock to be laid just while AreaExtraOn holds; a part type with
        // none left is no rival.
        const int32_t have = extra ? q->quantityLeft + q->extraLeft : q->quantityLeft;
        if (have == 0 || q->outlineArea > a + 0.0001) continue;
        // A rival's priority value may not exceed this part type's, and its outline must cover
        // more than half as much.
        if (pt->priority >= q->priority && q->outlineArea * 2 > pt->outlineArea) return small;
    }
    return 0;
}

}  // namespace tsl
