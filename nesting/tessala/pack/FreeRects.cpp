// Free-rectangle lists (see FreeRects.h).
#include "nesting/tessala/pack/FreeRects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/pack/ContactSlides.h"

namespace tsl {
namespace {

// Boxes that touch, or overlap by less than 0.0001, count as apart: with f ending at x = 10 and o
// starting at 9.99995, 9.9999 > 9.99995 fails. Rounding thus does not split a rectangle along a
// shared edge.
bool Overlap(const NestBox& f, const NestBox& o) {
    return f.minX + 0.0001 < o.maxX && f.maxX - 0.0001 > o.minX && f.minY + 0.0001 < o.maxY &&
           f.maxY - 0.0001 > o.minY;
}

struct Piece {
    double x0, y0, x1, y1;
    // Both sides are checked because an obstacle reaching past the rectangle gives reversed
    // pieces, and two negative sides would multiply to a positive area.
    double Area() const { return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0; }
};

}  // namespace

void InsertRectCopy(BoxNode** list, const NestBox* box) {
    BoxNode* n = NewBoxNode();
    n->box = *box;
    if (Engine().activeDirection == 2) InsertBoxByX(list, n);
    else InsertBoxByY(list, n);
}

// Obstacles are applied one after another, each to the pieces the previous one left. The list ends
// up empty when everything is covered.
void SubtractRects(BoxNode** freeList, const BoxNode* obstacles) {
    for (const BoxNode* ob = obstacles; ob && *freeList; ob = ob->next) {
        const NestBox& o = ob->box;
        BoxNode* rebuilt = nullptr;
        BoxNode** tail = &rebuilt;
        std::vector<NestBox> pieces;
        for (BoxNode* f = *freeList; f;) {
            BoxNode* next = f->next;
            f->next = nullptr;
            // Untouched rectangles keep their nodes and their order; new pieces wait in the
            // vector, so that sorted insertion does not disturb the tail pointer.
            if (!Overlap(f->box, o)) {
                *tail = f;
                tail = &f->next;
                f = next;
                continue;
            }
            const NestBox& b = f->box;
            const double cx0 = std::max(b.minX, o.minX), cx1 = std::min(b.maxX, o.maxX);
            const double cy0 = std::max(b.minY, o.minY), cy1 = std::min(b.maxY, o.maxY);
            // A: full-height sides; B: full-width bottom and top.
            const Piece a[4] = {{b.minX, b.minY, o.minX, b.maxY},
                                {o.maxX, b.minY, b.maxX, b.maxY},
                                {cx0, b.minY, cx1, o.minY},
                                {cx0, o.maxY, cx1, b.maxY}};
            const Piece v[4] = {{b.minX, b.minY, b.maxX, o.minY},
                                {b.minX, o.maxY, b.maxX, b.maxY},
                                {b.minX, cy0, o.minX, cy1},
                                {o.maxX, cy0, b.maxX, cy1}};
            double la = 0, lb = 0;
            for (int i = 0; i < 4; ++i) {
                la = std::max(la, a[i].Area());
                lb = std::max(lb, v[i].Area());
            }
            // The split holding the largest single piece wins, and a tie takes v. For a 100 by 50
            // rectangle with a 30 by 20 obstacle at its minimum corner, a gives at best 70 x 50 =
            // 3500 and v 100 x 30 = 3000, so a is used.
            const Piece* use = la > lb ? a : v;
            for (int i = 0; i < 4; ++i) {
                if (!(use[i].Area() > 0.0001)) continue;
                NestBox p;
                SetBox(use[i].x0, use[i].y0, use[i].x1, use[i].y1, &p);
                pieces.push_back(p);
            }
            FreeBoxList(f);
            f = next;
        }
        for (const NestBox& p : pieces) InsertRectCopy(&rebuilt, &p);
        *freeList = rebuilt;
    }
}

void ClipRectsByItems(BoxNode** freeList, PlacedItem* items) {
    // The spacing is widened by the square root of two on every side: 10 becomes about 14.14.
    const double gap = Engine().params.partSpacing * 1.4142135623730951;
    BoxNode* obstacles = nullptr;
    for (PlacedItem* run = items; run;) {
        PlacedItem* end = EndOfItemRun(run);
        PlacedItem* next = end->next;
        // The run is cut off from the list while its box is taken, so the box covers this run
        // alone, and is linked again straight after.
        end->next = nullptr;
        NestBox b;
        GetPlacedItemsBoxA(run, &b);
        end->next = next;
        BoxNode* n = NewBoxNode();
        SetBox(b.minX - gap, b.minY - gap, b.maxX + gap, b.maxY + gap, &n->box);
        AppendBoxNode(&obstacles, n);
        run = next;
    }
    SubtractRects(freeList, obstacles);
    FreeBoxList(obstacles);
}

void ClipRectsByClamps(BoxNode** freeList) {
    BoxNode* obstacles = nullptr;
    for (const ClampGroup* g = Engine().clampGroups; g; g = g->next)
        for (const NestPlacement* c = g->corners; c; c = c->next) {
            NestBox b;
            // The flag is true only for the last corner of the last group; corners for which no
            // box is returned block nothing.
            if (!ClampZoneBox(c, c->next == nullptr && g->next == nullptr, &b)) continue;
            BoxNode* n = NewBoxNode();
            n->box = b;
            AppendBoxNode(&obstacles, n);
        }
    SubtractRects(freeList, obstacles);
    FreeBoxList(obstacles);
}

}  // namespace tsl
