// Irregular stock nesting (NestIrregularStock, declared in LaterNesting.h):
// each free polygon of the stock is nested through its largest inner
// rectangle, nested as a temporary rectangular sheet by NestOneSheet and
// turned back into place, followed by the pieces of the polygon outside
// that rectangle; polygons a rectangle would serve badly are nested whole
// by the area nesting.
#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/InnerRect.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/FreeArea.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/place/ArrayGaps.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

bool AnyMain(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType->quantityLeft > 0) return true;
    return false;
}

void JoinNests(SheetNest* into, SheetNest* list) {
    while (list) {
        SheetNest* n = list->next;
        list->next = nullptr;
        MergeSheetNestInto(into, list);
        list = n;
    }
}

// The clockwise pieces of a merge result a part could use, by area.
NestPolygon* UsablePieces(NestPolygon* m) {
    NestPolygon* out = nullptr;
    for (NestPolygon* q = m; q;) {
        NestPolygon* n = q->next;
        q->next = nullptr;
        if (q->count >= 3 && IsPolygonClockwise(q) && !IsSmallPolygon(q)) {
            ComputePolygonArea(q);
            out = InsertPolygonByArea(out, q);
        } else {
            FreePolygonList(q);
        }
        q = n;
    }
    return out;
}

void NestPieceWhole(NestPolygon* piece, SheetNest* result) {
    static ValueNode zero;
    zero = ValueNode{};
    SheetNest* made = nullptr;
    NestPolygon* slot = piece;
    NestIntoArea(&slot, -1, &zero, &made);
    FreePolygonList(slot);
    JoinNests(result, made);
}

// The inner rectangle of m nested as a sheet; its items are turned back
// into m's frame and join the result. What the rectangle's nest left free
// (in m's frame) goes to *left. 1 when anything was placed.
int NestRectangle(IrStock* stock, PartRef* parts, NestPolygon* m, double angle, const NestBox& r, SheetNest* result,
                  NestPolygon** left) {
    EngineState& e = Engine();
    SheetNestingState& ss = SheetState();
    StockSheet* temp = NewStockSheet();
    temp->width = temp->usableX = r.width;
    temp->length = temp->usableY = r.height;
    temp->quantity = temp->quantityLeft = 1;
    temp->grainAngle = stock->grainAngle;
    StockSheet* keptSheet = e.currentSheet;
    NestPolygon* keptFree = e.freeArea;
    const NestBox keptUsed = UsedExtent();
    PointNode* keptStart = ss.fillStart;
    PointNode start;
    const int32_t keptGroup = e.groupPacking;
    e.freeArea = nullptr;
    ss.fillStart = &start;
    ss.irStockRectPass = 1;
    e.groupPacking = 0;
    SplitPartsForSheet(temp, parts);
    ResetUsedExtent();
    SheetResult res;
    SheetNest* made = NestOneSheet(temp, nullptr, &res);
    FreeSheetLists();
    NestPolygon* free = e.freeArea;
    if (e.singlePartType) {
        // The trials of one part type leave no free area of their own:
        // what they leave of the rectangle is what their extent does not
        // cover (else the whole rectangle would be nested again, copies
        // on the copies).
        FreePolygonList(free);
        free = nullptr;
        if (made && made->items) {
            NestBox whole;
            whole.maxX = whole.width = r.width;
            whole.maxY = whole.height = r.height;
            whole.area = r.width * r.height;
            NestPolygon* rect = BoxToPolygon(&whole);
            ReversePolygon(rect);
            NestBox used = UsedExtent();
            NestPolygon* usedBox = BoxToPolygon(&used);
            int status = 0;
            free = MergePolygons(&rect, &usedBox, 1, &status);
            FreePolygonList(rect);
            FreePolygonList(usedBox);
        }
    }
    e.freeArea = keptFree;
    e.currentSheet = keptSheet;
    UsedExtent() = keptUsed;
    ss.fillStart = keptStart;
    ss.irStockRectPass = 0;
    e.groupPacking = keptGroup;
    FreeStockSheetList(temp);
    const double hx = m->head->x, hy = m->head->y;
    const double c = std::cos(-angle), s = std::sin(-angle);
    auto back = [&](NestPolygon* p) {
        MovePolygon(p, r.minX, r.minY);
        if (std::fabs(angle) > 1e-12) RotatePolygonXY(p, hx, hy, -angle);
    };
    int any = 0;
    if (made && made->items) {
        for (PlacedItem* it = made->items; it; it = it->next) {
            const NestBox& b = it->shape->box;
            for (NestPlacement* p = it->placements; p; p = p->next) {
                const double qx = b.minX + p->x + r.minX - hx, qy = b.minY + p->y + r.minY - hy;
                p->x = hx + qx * c - qy * s - b.minX;
                p->y = hy + qx * s + qy * c - b.minY;
                p->angle = NormalizeAngle(p->angle - angle);
            }
        }
        any = 1;
        MergeSheetNestInto(result, made);
        made = nullptr;
        if (free) {
            for (NestPolygon* q = free; q; q = q->next) back(q);
            *left = UsablePieces(free);
            free = nullptr;
        }
    }
    FreePolygonList(free);
    if (made) FreeSheetNestList(made);
    return any;
}

// Every polygon of the list with at least three corners, clockwise, by the
// position of its box (x for columns, y for rows); the list is consumed.
NestPolygon* ByBoxPosition(NestPolygon* list, int d) {
    NestPolygon* out = nullptr;
    for (NestPolygon* q = list; q;) {
        NestPolygon* n = q->next;
        q->next = nullptr;
        if (q->count >= 3) {
            if (!IsPolygonClockwise(q)) ReversePolygon(q);
            ComputePolygonArea(q);
            out = d == 2 ? InsertPolygonByBoxX(out, q) : InsertPolygonByBoxY(out, q);
        } else {
            FreePolygonList(q);
        }
        q = n;
    }
    return out;
}

double AbsArea(const NestPolygon* p) { return std::fabs(PolygonSignedArea2(p)) / 2; }

// Joins into the clockwise region *d every clockwise piece of *pieces whose
// union with it is about the two areas together (they lie side by side):
// I + H / 2 < J < 1.01 (H + I) for areas I of the region, H of the piece
// and J of the union; the scan starts again after each join.
void JoinAdjacentPieces(NestPolygon** d, NestPolygon** pieces) {
    for (bool again = true; again;) {
        again = false;
        for (NestPolygon** at = pieces; *at; at = &(*at)->next) {
            NestPolygon* piece = *at;
            const double I = AbsArea(*d), H = AbsArea(piece);
            NestPolygon* a = CopyPolygon(*d);
            NestPolygon* b = CopyPolygon(piece);
            if (IsPolygonClockwise(a)) ReversePolygon(a);
            if (IsPolygonClockwise(b)) ReversePolygon(b);
            int status = 0;
            NestPolygon* u = MergePolygons(&a, &b, 0, &status);
            if (!u || status != 2) {
                FreePolygonList(u);
                continue;
            }
            FreePolygonList(u->next);
            u->next = nullptr;
            const double J = AbsArea(u);
            if (!(I + 0.5 * H < J && J < 1.01 * (H + I))) {
                FreePolygonList(u);
                continue;
            }
            if (!IsPolygonClockwise(u)) ReversePolygon(u);
            ComputePolygonArea(u);
            FreePolygonList(*d);
            *d = u;
            *at = piece->next;
            piece->next = nullptr;
            FreePolygonList(piece);
            again = true;
            break;
        }
    }
}

bool AnyLong(const NestPolygon* list) {
    for (; list; list = list->next)
        if (list->count > 355) return true;
    return false;
}

bool HasVertexAt(const NestPolygon* p, double x, double y) {
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next)
        if (std::fabs(v->x - x) < 0.0001 && std::fabs(v->y - y) < 0.0001) return true;
    return false;
}

bool BoxesMeet(const NestBox& a, const NestBox& b) {
    return a.minX + 0.0001 < b.maxX && b.minX + 0.0001 < a.maxX && a.minY + 0.0001 < b.maxY &&
           b.minY + 0.0001 < a.maxY;
}

// The corner polygon of a box-shaped stock nested from the stock's corner
// on a temporary sheet of the stock's box: the strip beside what the
// polygon leaves out at the corner, then, from the corners of the stock's
// holes, the rest. Every pass keeps out of the holes and of what the
// earlier ones placed. The items join the result in the stock's frame.
void NestCornerPolygon(IrStock* stock, PartRef* parts, const NestPolygon* m, int d, SheetNest* result) {
    EngineState& e = Engine();
    SheetNestingState& ss = SheetState();
    const NestBox box = stock->box;
    const double x0 = box.minX, y0 = box.minY, X = box.maxX, Y = box.maxY;
    StockSheet* keptSheet = e.currentSheet;
    NestPolygon* keptFree = e.freeArea;
    const NestBox keptUsed = UsedExtent();
    PointNode* keptStart = ss.fillStart;
    const NestPolygon* keptKeepOut = ss.keepOut;
    const int32_t keptGroup = e.groupPacking, keptSingle = e.singlePartType;

    // The leftover and the used extent in the temporary sheet's frame.
    e.freeArea = CopyPolygon(m);
    if (!IsPolygonClockwise(e.freeArea)) ReversePolygon(e.freeArea);
    double u = x0, v = y0;
    const PolyVertex* q = m->head;
    for (int32_t i = 0; i < m->count; ++i, q = q->next) {
        auto at = [&](double x, double y) { return std::fabs(q->x - x) < 0.0001 && std::fabs(q->y - y) < 0.0001; };
        if (at(X, Y) || at(X, y0) || at(x0, Y)) continue;
        u = std::max(u, q->x);
        v = std::max(v, q->y);
    }
    MovePolygon(e.freeArea, -x0, -y0);
    ComputePolygonArea(e.freeArea);
    NestBox& used = UsedExtent();
    SetBox(0, 0, u - x0, v - y0, &used);
    PointNode start;
    if (d == 2) start.x = used.width;
    else start.y = used.height;
    ss.fillStart = &start;
    e.groupPacking = 0;
    if (used.area > 0.0001) e.singlePartType = 0;
    StockSheet* temp = NewStockSheet();
    temp->width = temp->usableX = box.width;
    temp->length = temp->usableY = box.height;
    temp->quantity = temp->quantityLeft = 1;
    temp->grainAngle = stock->grainAngle;
    e.currentSheet = temp;
    // The holes of the stock in the temporary sheet's frame.
    NestPolygon* holes = nullptr;
    for (const NestHole* h = stock->holes; h; h = h->next) {
        if (!h->outline || h->outline->count < 3) continue;
        NestPolygon* c = CopyPolygon(h->outline);
        MovePolygon(c, -x0, -y0);
        AppendPolygon(&holes, c);
    }
    SplitPartsForSheet(temp, parts);
    SheetNest* strip = NewSheetNest();
    NestLeftoverStrip(temp, strip, d);
    FreeSheetLists();
    DropItemsOnOutlines(&strip->items, holes);

    if (e.freeArea) {
        // Start points at the holes' corners whose square of the smallest
        // part side meets no other hole and nothing placed.
        std::vector<NestBox> taken;
        for (const NestPolygon* h = holes; h; h = h->next) {
            NestBox b;
            GetPolygonBox(h, &b);
            taken.push_back(b);
        }
        const std::size_t holeCount = taken.size();
        for (const PlacedItem* it = strip->items; it; it = it->next)
            for (const NestPlacement* p = it->placements; p; p = p->next) {
                NestBox b;
                GetPlacedShapeBox(&b, it->shape, p);
                taken.push_back(b);
            }
        const double side = Geo().limits.smallestPartSide;
        auto squareFree = [&](double x, double y, std::size_t own) {
            NestBox sq;
            SetBox(x, y, x + side, y + side, &sq);
            for (std::size_t k = 0; k < taken.size(); ++k)
                if (k != own && BoxesMeet(sq, taken[k])) return false;
            return true;
        };
        PointNode** tail = &temp->points;
        auto add = [&](double x, double y) {
            PointNode* n = NewPointNode();
            n->x = x;
            n->y = y;
            *tail = n;
            tail = &n->next;
        };
        for (std::size_t k = 0; k < holeCount; ++k) {
            const NestBox& h = taken[k];
            if (squareFree(h.minX, h.maxY, k))
                add(std::max(0.0, h.minX + 0.0001), std::min(temp->usableY, h.maxY + 0.0001));
            if (squareFree(h.maxX, h.minY, k))
                add(std::min(temp->usableX, h.maxX + 0.0001), std::max(0.0, h.minY + 0.0001));
        }
        // The corner pass keeps out of the holes and of the strip's parts.
        NestPolygon* keepOut = PlacedOutlines(strip, false);
        for (NestPolygon* h = holes; h; h = h->next) AppendPolygon(&keepOut, CopyPolygon(h));
        ss.keepOut = keepOut;
        ss.cornerPass = 1;
        SplitPartsForSheet(temp, parts);
        SheetResult res;
        SheetNest* made = NestOneSheet(temp, nullptr, &res);
        FreeSheetLists();
        ss.cornerPass = 0;
        ss.keepOut = keptKeepOut;
        // Paths that do not see the keep-out polygons lose what lies on them.
        if (made) {
            DropItemsOnOutlines(&made->items, keepOut);
            if (made->items) MergeSheetNestInto(strip, made);
            else FreeSheetNestList(made);
        }
        FreePolygonList(keepOut);
    }
    FreePolygonList(holes);
    FreePolygonList(e.freeArea);
    e.freeArea = keptFree;
    e.currentSheet = keptSheet;
    UsedExtent() = keptUsed;
    ss.fillStart = keptStart;
    e.groupPacking = keptGroup;
    e.singlePartType = keptSingle;
    FreeStockSheetList(temp);
    if (strip->items) {
        MovePlacedItem(strip->items, x0, y0);
        MergeSheetNestInto(result, strip);
    } else {
        FreeSheetNestList(strip);
    }
}

// A stock's nest kept when it holds an item, with its extent, and one
// stock of the quantity used; an empty nest is freed.
int BookStockNest(IrStock* stock, SheetNest* result) {
    if (!result->items) {
        FreeSheetNestList(result);
        return 0;
    }
    NestBox b;
    GetPlacedItemsBox(result->items, &b);
    result->extent = b;
    UsedExtent() = b;
    PushSheetNest(&stock->nests, result);
    --stock->quantityLeft;
    return 1;
}

}  // namespace

// The stock's free polygons simplified for nesting. The tolerance starts
// at l = max(2 x spacing, f x smallest part side), f 0.2 when the first
// polygon has more than twice the simplification vertex limit, else 0.05,
// and grows by l a round while long polygons (above 355 corners) remain,
// up to min(20 l, smallest part side).
NestPolygon* SimplifiedFreePolygons(const NestPolygon* free, int d) {
    EngineState& e = Engine();
    GeometryState& g = Geo();
    SizeLimits& lim = g.limits;
    NestPolygon* list = nullptr;
    for (const NestPolygon* p = free; p; p = p->next)
        if (p->count >= 3) AppendPolygon(&list, CopyPolygon(p));
    if (!list) return nullptr;
    const double f = list->count > 2 * g.control.simplifyVertexLimit ? 0.2 : 0.05;
    const double step = std::max(2 * e.params.partSpacing, f * lim.smallestPartSide);
    const double keep = lim.narrowLimit;
    const double limit = std::min(20 * step, lim.smallestPartSide);
    lim.narrowLimit = step;
    for (int round = 1;; ++round) {
        NestPolygon* next = nullptr;
        for (NestPolygon* q = list; q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            if (!IsPolygonClockwise(q)) ReversePolygon(q);
            if ((round == 1 || q->count > 355) && step > 0) AppendPolygon(&next, SimplifyPolygon(q, 0));
            else AppendPolygon(&next, q);
            q = n;
        }
        list = ByBoxPosition(next, d);
        lim.narrowLimit += step;
        if (!(step > 0) || lim.narrowLimit > limit || !AnyLong(list)) break;
    }
    lim.narrowLimit = keep;
    return list;
}

int NestIrregularStock(IrStock* stock, PartRef* parts) {
    EngineState& e = Engine();
    if (!stock || stock->quantityLeft <= 0 || !stock->outline) return 0;
    SetCurrentStockGrain(stock->grainAngle);
    int allAnyAngle = 1;
    for (const PartRef* r = e.runPartList; r; r = r->next)
        if (r->partType->angleMode != 8) allAnyAngle = 0;
    SizeLimits& lim = Geo().limits;
    // The free polygons, simplified in rounds: the first round every one,
    // later rounds only the long ones, each with a wider tolerance, and
    // kept in the order of their boxes along the nesting direction.
    const int32_t nd = e.params.packingDirection;
    const int d = nd == 3 ? (stock->box.height - 0.0001 >= stock->box.width ? 1 : 2) : (nd == 2 ? 2 : 1);
    NestPolygon* polys = SimplifiedFreePolygons(stock->outline, d);
    if (!polys) return 0;
    if (stock->rectangular) {
        FreePolygonList(polys);
        return NestIrStockByCorner(stock, parts);
    }
    StockSheet* keptSheet = e.currentSheet;
    SheetNest* result = NewSheetNest();
    PlaceRunState& run = PlaceRun();
    PartRef* keptList = run.sheetPartList;
    for (NestPolygon* m = polys; m && AnyMain(e.runPartList); m = m->next) {
        run.sheetPartList = e.runPartList;
        ComputePolygonArea(m);
        double angle = 0;
        NestBox r;
        LargestInnerRect(m, allAnyAngle, &angle, &r, 0);
        UprightInnerRect(m, &angle, &r);
        PartType* o = PickAreaPart(e.runPartList, m);
        bool whole = false;
        if (o && o->shapesByKind[0]) {
            const NestBox& ob = o->shapesByKind[0]->box;
            if (m->area * 0.98 > r.area &&
                (ob.area * 4 > r.area || std::max(ob.width, ob.height) > std::max(r.width, r.height)))
                whole = true;
        }
        if (r.area <= 4 * lim.smallestPartArea || r.area / m->area <= 0.4) whole = true;
        NestPolygon* left = nullptr;
        if (!whole && !NestRectangle(stock, parts, m, angle, r, result, &left)) whole = true;
        if (whole) {
            FreePolygonList(left);
            NestPieceWhole(CopyPolygon(m), result);
            continue;
        }
        // The pieces of m outside the rectangle, then what the rectangle's
        // nest left free.
        NestBox grown;
        SetBox(r.minX - 0.001, r.minY - 0.001, r.maxX + 0.001, r.maxY + 0.001, &grown);
        NestPolygon* rect = BoxToPolygon(&grown);
        if (IsPolygonClockwise(rect)) ReversePolygon(rect);
        if (std::fabs(angle) > 1e-12) RotatePolygonXY(rect, m->head->x, m->head->y, -angle);
        NestPolygon* a = CopyPolygon(m);
        int status = 0;
        NestPolygon* outside = MergePolygons(&a, &rect, 1, &status);
        if (status != 2) {
            FreePolygonList(outside);
            outside = nullptr;
        }
        NestPolygon* pieces = UsablePieces(outside);
        // What the rectangle's nest left free joins the pieces beside it
        // into one region, and is nested first.
        NestPolygon* joined = left;
        left = joined ? joined->next : nullptr;
        if (joined) joined->next = nullptr;
        if (joined) JoinAdjacentPieces(&joined, &pieces);
        for (NestPolygon* q = left; q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            pieces = InsertPolygonByArea(pieces, q);
            q = n;
        }
        if (joined) {
            joined->next = pieces;
            pieces = joined;
        }
        for (NestPolygon* q = pieces; q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            if (AnyMain(e.runPartList)) NestPieceWhole(q, result);
            else FreePolygonList(q);
            q = n;
        }
    }
    run.sheetPartList = keptList;
    e.currentSheet = keptSheet;
    FreePolygonList(polys);
    return BookStockNest(stock, result);
}

int NestIrStockByCorner(IrStock* stock, PartRef* parts) {
    EngineState& e = Engine();
    if (!stock || stock->quantityLeft <= 0 || !stock->outline) return 0;
    SetCurrentStockGrain(stock->grainAngle);
    const int32_t nd = e.params.packingDirection;
    const int d = nd == 3 ? (stock->box.height - 0.0001 >= stock->box.width ? 1 : 2) : (nd == 2 ? 2 : 1);
    NestPolygon* polys = SimplifiedFreePolygons(stock->outline, d);
    if (!polys) return 0;
    StockSheet* keptSheet = e.currentSheet;
    SheetNest* result = NewSheetNest();
    PlaceRunState& run = PlaceRun();
    PartRef* keptList = run.sheetPartList;
    run.sheetPartList = e.runPartList;
    const double X = stock->box.maxX, Y = stock->box.maxY;
    // The polygons away from the far corner first, each nested whole.
    for (NestPolygon* m = polys; m; m = m->next)
        if (!HasVertexAt(m, X, Y) && AnyMain(e.runPartList)) NestPieceWhole(CopyPolygon(m), result);
    for (NestPolygon* m = polys; m; m = m->next)
        if (HasVertexAt(m, X, Y) && AnyMain(e.runPartList)) NestCornerPolygon(stock, parts, m, d, result);
    run.sheetPartList = keptList;
    e.currentSheet = keptSheet;
    FreePolygonList(polys);
    return BookStockNest(stock, result);
}

}  // namespace tsl
