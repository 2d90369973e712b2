// Gaps between grid-mode blocks (see GridGaps.h).
#include "nesting/tessala/pack/GridGaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/BoxFreeArea.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/pack/EdgeRows.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

BoxNode* BoxOf(double x0, double y0, double x1, double y1) {
    BoxNode* n = NewBoxNode();
    SetBox(x0, y0, x1, y1, &n->box);
    return n;
}

// The pieces of a free polygon once its narrow necks are closed, with the
// narrow-gap width halved for the call.
NestPolygon* UsablePieces(NestPolygon* p) {
    SizeLimits& g = Geo().limits;
    const double kept = g.narrowLimit;
    g.narrowLimit = g.halfNarrowLimit;
    NestPolygon* out = SimplifyPolygon(p, 1);
    g.narrowLimit = kept;
    return out;
}

// Rows of parts of the whole run into every clockwise piece of the list
// (consumed); the items go to *made.
void NestPieces(NestPolygon* pieces, PlacedItem** made) {
    PlaceRunState& run = PlaceRun();
    PartRef* kept = run.sheetPartList;
    run.sheetPartList = Engine().runPartList;
    for (NestPolygon* p = pieces; p;) {
        NestPolygon* next = p->next;
        p->next = nullptr;
        if (p->count >= 3 && !IsSmallPolygon(p) && IsPolygonClockwise(p)) {
            SheetNest* result = NewSheetNest();
            ValueNode zero;
            NestAlongEdges(p, p, p, &zero, result);
            PrependPlacedItems(made, result->items);
            result->items = nullptr;
            FreeSheetNestList(result);
        }
        FreePolygonList(p);
        p = next;
    }
    run.sheetPartList = kept;
}

}  // namespace

void FillZoneGaps(const StockSheet* work, PlacedItem** zoneItems) {
    if (!work || !zoneItems) return;
    const double W = work->usableX, L = work->usableY;
    BoxNode* boxes = nullptr;
    auto obstacle = [&](const NestBox& b) {
        BoxNode* n = BoxOf(b.minX - 0.000301, b.minY - 0.000301, b.maxX + 0.000299, b.maxY + 0.000299);
        n->next = boxes;
        boxes = n;
    };
    for (PlacedItem* runStart = *zoneItems; runStart;) {
        PlacedItem* end = EndOfItemRun(runStart);
        PlacedItem* after = end->next;
        end->next = nullptr;
        NestBox b;
        GetPlacedItemsBoxB(runStart, &b);
        end->next = after;
        obstacle(b);
        runStart = after;
    }
    for (const ClampGroup* g = Engine().clampGroups; g; g = g->next)
        for (const NestPlacement* c = g->corners; c; c = c->next) {
            NestBox b;
            if (!ClampZoneBox(c, c->next == nullptr && g->next == nullptr, &b)) continue;
            SetBox(std::max(0.0, b.minX), std::max(0.0, b.minY), std::min(W, b.maxX), std::min(L, b.maxY), &b);
            if (b.width > 0 && b.height > 0) obstacle(b);
        }
    NestBox sheet;
    SetBox(0, 0, W, L, &sheet);
    NestPolygon* free = BoxFreeAreaPolygons(&sheet, boxes);
    FreeBoxList(boxes);
    // Covered islands (counter-clockwise rings) are not seen by the rows:
    // a free piece around one is left out.
    std::vector<NestPolygon*> outer, islands;
    for (NestPolygon* p = free; p;) {
        NestPolygon* next = p->next;
        p->next = nullptr;
        (IsPolygonClockwise(p) ? outer : islands).push_back(p);
        p = next;
    }
    PlacedItem* made = nullptr;
    for (NestPolygon* f : outer) {
        bool encloses = false;
        for (const NestPolygon* i : islands) encloses = encloses || PointInPolygon(f, i->head);
        if (encloses || IsSmallPolygon(f)) {
            FreePolygonList(f);
            continue;
        }
        NestPieces(UsablePieces(f), &made);
    }
    for (NestPolygon* i : islands) FreePolygonList(i);
    if (!made) return;
    if (*zoneItems) {
        double dx = 0, dy = 0;
        if (CompactItemsXY(*zoneItems, made, &dx, &dy, -1, -1) && (dx > 0 || dy > 0)) MovePlacedItem(made, -dx, -dy);
    }
    PrependPlacedItems(zoneItems, made);
}

void FillRectLeftover(PartType* pt, const NestBox& rect, SheetNest* result, PlacedItem* block) {
    if (!pt || !result || !block || !block->shape || !block->shape->members) return;
    const NestShape* s = block->shape;
    if (s->members->next || (s->members->placements && s->members->placements->next)) return;
    const NestParameters& prm = Engine().params;
    PlacedItem* made = nullptr;
    // Holes of a common-cut part, placed as the copy lies.
    if (pt->commonCutMode == 1 && pt->holes) {
        PlacedItem* inHoles = nullptr;
        NestPolygon* holes = nullptr;
        for (const NestHole* h = pt->holes; h; h = h->next) {
            const NestPolygon* c = h->spacedOutline ? h->spacedOutline : h->outline;
            if (!c || c->count < 3) continue;
            NestPolygon* q = PlaceMemberInItem(pt, c, s->members->placements, s, block->placements);
            q->next = holes;
            holes = q;
        }
        for (NestPolygon* q = holes; q;) {
            NestPolygon* next = q->next;
            q->next = nullptr;
            if (!IsPolygonClockwise(q)) ReversePolygon(q);
            q->next = nullptr;
            NestPieces(q, &inHoles);
            q = next;
        }
        for (PlacedItem* it = inHoles; it; it = it->next) it->inHole = 1;
        PrependPlacedItems(&made, inHoles);
    }
    // The pockets between the copy's spaced outline and its box.
    NestPolygon *o1 = nullptr, *o2 = nullptr;
    ShapeOutlinesAt(s, &o1, &o2, block->placements);
    if (o1) {
        NestBox b;
        GetPolygonBox(o1, &b);
        if (o2) {
            NestBox b2;
            GetPolygonBox(o2, &b2);
            UnionBox(&b, &b2, &b);
        }
        const double half = prm.partSpacing / 2;
        const double x0 = std::max(b.minX, -half), y0 = std::max(b.minY, -half);
        const double x1 = std::min(b.maxX, rect.width + half), y1 = std::min(b.maxY, rect.height + half);
        if (x1 - x0 > 0.002 && y1 - y0 > 0.002) {
            NestBox cut;
            SetBox(x0 + 0.001, y0 + 0.001, x1 - 0.001, y1 - 0.001, &cut);
            NestPolygon* area = BoxToPolygon(&cut);
            if (!IsPolygonClockwise(area)) ReversePolygon(area);
            for (NestPolygon* o : {o1, o2}) {
                if (!o || !area) continue;
                NestPolygon* c = CopyPolygon(o);
                ReducePolygon(&c, 0.001);
                if (!c) continue;
                if (IsPolygonClockwise(c)) ReversePolygon(c);
                NestPolygon* pieces = nullptr;
                for (NestPolygon* f = area; f;) {
                    NestPolygon* next = f->next;
                    f->next = nullptr;
                    NestPolygon* cc = CopyPolygon(c);
                    int status = 0;
                    NestPolygon* m = MergePolygons(&f, &cc, 1, &status);
                    for (NestPolygon* q = m; q;) {
                        NestPolygon* qn = q->next;
                        q->next = nullptr;
                        if (q->count >= 3 && IsPolygonClockwise(q)) {
                            q->next = pieces;
                            pieces = q;
                        } else {
                            FreePolygonList(q);
                        }
                        q = qn;
                    }
                    f = next;
                }
                FreePolygonList(c);
                area = pieces;
            }
            for (NestPolygon* f = area; f;) {
                NestPolygon* next = f->next;
                f->next = nullptr;
                ReversePolygon(f);
                ReducePolygon(&f, 0.001);
                if (f) {
                    ReversePolygon(f);
                    NestPieces(UsablePieces(f), &made);
                }
                f = next;
            }
        }
    }
    FreePolygonList(o1);
    FreePolygonList(o2);
    for (PlacedItem* it = made; it; it = it->next) it->owner = block->itemNo;
    PrependPlacedItems(&result->items, made);
}

}  // namespace tsl
