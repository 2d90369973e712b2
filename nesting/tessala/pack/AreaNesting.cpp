// Nesting into a polygonal area (see AreaNesting.h).
#include "nesting/tessala/pack/AreaNesting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/Results.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/InnerRect.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Regions.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/AreaBlocks.h"
#include "nesting/tessala/pack/detail/AreaGeometry.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// The room a rectangle nested as a temporary sheet gets on each side, so
// that parts filling it up to rounding go in.
constexpr double kRoundingRoom = 0.001;

using area_detail::ClockwiseCopy;

double PartArea(const PartType* pt) { return pt->outlineArea > 0 ? pt->outlineArea : 0; }

bool HasQuantity(const PartType* pt, bool extraPass) {
    return extraPass ? pt->extraLeft > 0 : pt->quantityLeft > 0;
}

// A part type takes part with the angle list (every angle allowed) or,
// without one, when it may take any angle.
bool QualifiesForAngles(const PartType* pt, const ValueNode* angles) {
    if (!angles) return pt->angleMode == 8;
    for (const ValueNode* a = angles; a; a = a->next)
        if (!PartAllowsAngle(pt, a->value)) return false;
    return true;
}

bool ShapeQualifiesForAngles(const NestShape* s, const ValueNode* angles) {
    if (!angles) {
        ValueNode* allowed = ShapeAllowedAngles(s);
        const bool free = allowed == nullptr;
        FreeAngleList(allowed);
        return free;
    }
    return ShapeAnglesAllowed(s, angles) != 0;
}

const PartType* FirstMember(const NestShape* s) { return s && s->members ? s->members->partType : nullptr; }

bool ShapeFitsPass(const NestShape* s, bool extraPass) {
    const PartType* pt = FirstMember(s);
    if (!pt) return false;
    return extraPass ? ShapeHasQuantityBoth(s, pt) != 0 : ShapeHasQuantity(s, pt) != 0;
}

// The shapes of a part type in the order the block filling tries them,
// with their grain slots.
template <class Fn>
void ForEachBlockShape(PartType* pt, Fn&& fn) {
    for (NestCluster* c = pt->clusters; c; c = c->next)
        if (c->shape && fn(c->shape, 10)) return;
    for (int i = 0; i < 10; ++i) {
        const int k = pt->shapeOrder[i];
        if (k == 0 || k == 1) {
            if (pt->shapesByKind[k] && fn(pt->shapesByKind[k], i)) return;
        } else if (k == 2 || k == 4) {
            for (int j = 0; j < 6; ++j)
                if (pt->pairShapes[k][j] && fn(pt->pairShapes[k][j], j)) return;
        } else if (k == 8) {
            if (pt->shapesByKind[8] && fn(pt->shapesByKind[8], i)) return;
        }
    }
}

bool AnyQuantityForAreas(const PartRef* list) {
    if (AnyPartLeft(list)) return true;
    return AreaExtraOn() && AnyFillerQtyLeft(list);
}

// One block into the first area of the list; 1 when one was laid.
int PlaceOneBlock(NestPolygon** areas, int32_t minPriority, ValueNode* angles, SheetNest** nest, PartRef** cursor1,
                  PartRef** cursor2) {
    AreaNestingState& st = AreaNesting();
    NestPolygon* area = *areas;
    NestBox areaBox;
    GetPolygonBox(area, &areaBox);
    ComputePolygonArea(area);
    PartRef* list = AreaPartList();
    NestShape* laid = nullptr;
    NestPlacement at;
    NestPolygon* left = nullptr;
    bool stop = false;
    const int passes = AreaExtraOn() ? 2 : 1;
    for (int pass = 1; pass <= passes && !laid && !stop; ++pass) {
        const bool extra = pass == 2;
        PartRef*& cursor = extra ? *cursor2 : *cursor1;
        if (!cursor) cursor = list;
        for (PartRef* r = cursor; r && !laid && !stop; r = r->next) {
            PartType* pt = r->partType;
            if (!st.ignoreAreaPriority && pt->priority < minPriority) continue;
            if (!HasQuantity(pt, extra)) continue;
            if (!QualifiesForAngles(pt, angles)) continue;
            if (st.strictPriorityOrder) {
                for (const PartRef* o = list; o; o = o->next) {
                    const PartType* q = o->partType;
                    const int32_t have = extra ? q->quantityLeft + q->extraLeft : q->quantityLeft;
                    if (q != pt && q->priority < pt->priority && have > 0) stop = true;
                }
                if (stop) break;
            }
            ForEachBlockShape(pt, [&](NestShape* s, int slot) {
                if (!s->outline || !ShapeAllowsAngle(s, 0) || !ShapeGrainAllows(s, slot) ||
                    !ShapeQualifiesForAngles(s, angles))
                    return false;
                if (!ShapeFitsPass(s, extra)) return false;
                NestPolygon* o = s->outline;
                ComputePolygonArea(o);
                if (o->area > area->area + 0.0001) return false;
                if (!BoxFitsEitherWay(&s->box, &areaBox)) return false;
                // A layout of one block among outlines of many arcs may take
                // seconds: none is begun once the run's time is spent.
                if (RunTimeSpent()) {
                    stop = true;
                    return true;
                }
                if (LayoutBlockInArea(area, s, &left, &at)) {
                    if (st.obstacles) {
                        NestPolygon* placed = PlacedShapeOutline(s, &at);
                        const int hit = OverlapsAnyOutline(placed, st.obstacles);
                        FreePolygonList(placed);
                        if (hit) {
                            FreePolygonList(left);
                            left = nullptr;
                            return false;
                        }
                    }
                    laid = s;
                    cursor = r;
                    return true;
                }
                return false;
            });
            if (!laid && st.checkAreaFit && !CheckPartAgainstFreeArea(pt, r->next, area)) stop = true;
        }
    }
    if (!laid && st.collectUnfilled && !st.areaMode) AppendPolygon(&st.unfilledAreas, CopyPolygon(area));
    PopArea(areas);
    if (!laid) return 0;
    ConsumeShapeParts(laid);
    for (NestPolygon* p = left; p;) {
        NestPolygon* n = p->next;
        p->next = nullptr;
        if (IsSmallPolygon(p)) {
            FreePolygonList(p);
        } else {
            ComputePolygonArea(p);
            *areas = InsertPolygonByArea(*areas, p);
        }
        p = n;
    }
    if (!*nest) *nest = NewSheetNest();
    PlacedItem* item = MakePlacedItem(laid);
    *item->placements = at;
    item->placements->next = nullptr;
    item->strategy = 5;
    item->next = (*nest)->items;
    (*nest)->items = item;
    NestIntoShapeHoles(laid, *nest);
    return 1;
}

}  // namespace

void UprightInnerRect(const NestPolygon* area, double* angle, NestBox* rect) {
    // A rectangle found in a frame turned by quarter turns is upright in the
    // area's own frame: nested there, fixed-angle parts keep their angles.
    const double theta = *angle;
    const double q = theta / (M_PI / 2);
    if (!area || !area->head || std::fabs(q - std::round(q)) >= 1e-9 || std::fabs(theta) <= 1e-12) return;
    const double hx = area->head->x, hy = area->head->y;
    const double c = std::cos(-theta), s = std::sin(-theta);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    const double xs[2] = {rect->minX, rect->maxX}, ys[2] = {rect->minY, rect->maxY};
    for (double x : xs)
        for (double y : ys) {
            const double u = hx + (x - hx) * c - (y - hy) * s, v = hy + (x - hx) * s + (y - hy) * c;
            x0 = std::min(x0, u), x1 = std::max(x1, u), y0 = std::min(y0, v), y1 = std::max(y1, v);
        }
    SetBox(x0, y0, x1, y1, rect);
    *angle = 0;
}

AreaNestingState& AreaNesting() {
    static AreaNestingState s;
    return s;
}

void ResetAreaNesting() { AreaNesting() = AreaNestingState{}; }

int AreaExtraOn() { return PlaceRun().extraQtyMode || Engine().useSecondQuantity ? 1 : 0; }

PartRef* AreaPartList() {
    PartRef* l = PlaceRun().sheetPartList;
    return l ? l : Engine().runPartList;
}

int OverlapsAnyOutline(NestPolygon* outline, const NestPolygon* list) {
    if (!outline) return 0;
    NestBox ob;
    GetPolygonBox(outline, &ob);
    for (const NestPolygon* o = list; o; o = o->next) {
        NestBox b;
        GetPolygonBox(o, &b);
        if (BoxesApart(&ob, &b)) continue;
        NestPolygon* c = CopyPolygon(o);
        c->next = nullptr;
        if (IsPolygonClockwise(c)) ReversePolygon(c);
        const int r = PolygonOverlapState(outline, c);
        FreePolygonList(c);
        if (r == 1) return 1;
    }
    return 0;
}

void PopArea(NestPolygon** areas) {
    if (!*areas) return;
    NestPolygon* p = *areas;
    *areas = p->next;
    p->next = nullptr;
    FreePolygonList(p);
}

PartType* FindBlockPartType(PartRef* list, NestPolygon* area) {
    if (!area) return nullptr;
    ComputePolygonArea(area);
    for (int pass = 1; pass <= 2; ++pass) {
        for (PartRef* r = list; r && !RunTimeSpent(); r = r->next) {
            PartType* pt = r->partType;
            if ((pass == 1 ? pt->quantityLeft : pt->extraLeft) <= 0) continue;
            if (PartArea(pt) > area->area) continue;
            NestShape* s = pt->shapesByKind[0];
            if (!s || !s->outline || !ShapeAllowsAngle(s, 0)) continue;
            NestPolygon* left = nullptr;
            NestPlacement at;
            const int ok = LayoutBlockInArea(area, s, &left, &at);
            FreePolygonList(left);
            if (ok) return pt;
        }
    }
    return nullptr;
}

PartType* PickAreaPart(PartRef* list, NestPolygon* area) {
    if (!area) return nullptr;
    ComputePolygonArea(area);
    bool any = false;
    for (PartRef* r = list; r && !any; r = r->next) any = r->partType->outline && PartArea(r->partType) <= area->area;
    return any ? FindBlockPartType(list, area) : nullptr;
}

void NestIntoShapeHoles(NestShape* shape, SheetNest* nest) {
    if (!shape || !shape->holes) return;
    NestRegion* regions = nullptr;
    ValueNode* angles = ShapeAllowedAngles(shape);
    NestIntoHoleList(1, shape->holes, 2, 1, -1, angles, &regions);
    FreeAngleList(angles);
    NestIntoRegions(&regions, nest);
}

void FillAreaByBlocks(NestPolygon** areas, int32_t minPriority, ValueNode* angles, SheetNest** nest) {
    AreaNestingState& st = AreaNesting();
    PartRef* c1 = nullptr;
    PartRef* c2 = nullptr;
    SheetNest* made = nullptr;
    // Every area is worked in the free-area orientation.
    NestPolygon* queue = nullptr;
    for (NestPolygon* p = *areas; p; p = p->next) {
        if (p->count < 3) continue;
        NestPolygon* c = ClockwiseCopy(p);
        queue = InsertPolygonByArea(queue, c);
    }
    FreePolygonList(*areas);
    *areas = nullptr;
    while (queue) {
        if (!AnyQuantityForAreas(AreaPartList())) break;
        // Each block is a complete placement: past the run's time the
        // blocks laid so far are kept and the rest of the areas left free.
        if (RunTimeSpent()) break;
        if (PolyVertex* e = LongestEdge(queue)) queue->head = e;
        PlaceOneBlock(&queue, minPriority, angles, &made, &c1, &c2);
    }
    if (queue && st.collectUnfilled && !st.areaMode) AppendPolygon(&st.unfilledAreas, CopyPolygon(queue));
    FreePolygonList(queue);
    if (made) {
        NestIntoItemHoles(2, made->items, &made->regions);
        for (PlacedItem* it = made->items; it; it = it->next) it->strategy = 5;
        if (*nest) MergeSheetNestInto(*nest, made);
        else *nest = made;
    }
}

NestPolygon* PlacedItemOutlines(const PlacedItem* items) {
    NestPolygon* out = nullptr;
    for (const PlacedItem* it = items; it; it = it->next) {
        if (!it->shape || !it->shape->outline) continue;
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            NestPolygon* o = PlacedShapeOutline(it->shape, p);
            if (IsPolygonClockwise(o)) ReversePolygon(o);
            ComputePolygonArea(o);
            AppendPolygon(&out, o);
        }
    }
    return out;
}

namespace {

// A counter-clockwise rectangle.
NestPolygon* CounterClockwiseBox(double x0, double y0, double x1, double y1) {
    NestBox b;
    SetBox(x0, y0, x1, y1, &b);
    NestPolygon* p = BoxToPolygon(&b);
    if (IsPolygonClockwise(p)) ReversePolygon(p);
    return p;
}

// One free piece less one outline: the pieces that remain (clockwise, in
// any order) or null. A piece holding the outline without touching it
// would keep it as a hole, which a free polygon cannot hold: the piece is
// then cut in two across the outline first, so that each half meets it.
NestPolygon* CutOneFromPiece(NestPolygon* f, const NestPolygon* outline, int depth);

NestPolygon* CutPieceAcross(NestPolygon* f, const NestPolygon* outline, int depth) {
    NestBox pb, ob;
    GetPolygonBox(f, &pb);
    GetPolygonBox(outline, &ob);
    const double at = (ob.minX + ob.maxX) / 2;
    const double m = 1 + pb.width + pb.height;
    NestPolygon* halves = nullptr;
    for (int side = 0; side < 2; ++side) {
        // The half left of `at` is the piece less the box beyond it, and so
        // on; each half then meets the outline along the cut.
        NestPolygon* beyond = side == 0 ? CounterClockwiseBox(at, pb.minY - m, pb.maxX + m, pb.maxY + m)
                                        : CounterClockwiseBox(pb.minX - m, pb.minY - m, at, pb.maxY + m);
        NestPolygon* half = CutOneFromPiece(CopyPolygon(f), beyond, depth + 1);
        FreePolygonList(beyond);
        for (NestPolygon* h = half; h;) {
            NestPolygon* n = h->next;
            h->next = nullptr;
            AppendPolygon(&halves, CutOneFromPiece(h, outline, depth + 1));
            h = n;
        }
    }
    FreePolygonList(f);
    return halves;
}

NestPolygon* CutOneFromPiece(NestPolygon* f, const NestPolygon* outline, int depth) {
    NestBox pb, ob;
    GetPolygonBox(f, &pb);
    GetPolygonBox(outline, &ob);
    if (BoxesApart(&pb, &ob)) return f;
    NestPolygon* keep = CopyPolygon(f);
    NestPolygon* o = CopyPolygon(outline);
    int status = 0;
    NestPolygon* m = MergePolygons(&f, &o, 1, &status);
    // A counter-clockwise ring in the merge is a part of the outline that
    // the piece's ring does not reach: the piece would lie around it.
    bool enclosed = false;
    for (const NestPolygon* q = m; q && !enclosed; q = q->next) enclosed = q->count >= 3 && !IsPolygonClockwise(q);
    if (status != 2) {
        // Apart: the piece stays. Otherwise the piece holds the outline (or
        // the merge failed although the two meet).
        const bool meet = PointInPolygon(keep, outline->head) || PointInPolygon(outline, keep->head);
        if (!meet) {
            FreePolygonList(m);
            return keep;
        }
        enclosed = true;
    }
    if (enclosed) {
        FreePolygonList(m);
        // A piece lying inside the outline is taken whole; one holding it is
        // cut across. Free area is never handed out twice: a cut that does
        // not come out drops the piece.
        if (depth >= 4 || PointInPolygon(outline, keep->head)) {
            FreePolygonList(keep);
            return nullptr;
        }
        return CutPieceAcross(keep, outline, depth);
    }
    FreePolygonList(keep);
    return m;
}

}  // namespace

NestPolygon* CutOutlineFromPiece(NestPolygon* piece, const NestPolygon* outline) {
    if (!piece) return nullptr;
    if (!outline || outline->count < 3) return piece;
    return CutOneFromPiece(piece, outline, 0);
}

void CutOutlineFromPieces(NestPolygon** pieces, const NestPolygon* outline) {
    NestPolygon* result = nullptr;
    for (NestPolygon* f = *pieces; f;) {
        NestPolygon* next = f->next;
        f->next = nullptr;
        NestPolygon* m = CutOutlineFromPiece(f, outline);
        for (NestPolygon* q = m; q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            if (q->count >= 3 && IsPolygonClockwise(q) && !IsSmallPolygon(q)) {
                ComputePolygonArea(q);
                result = InsertPolygonByArea(result, q);
            } else {
                FreePolygonList(q);
            }
            q = n;
        }
        f = next;
    }
    *pieces = result;
}

namespace {

// A leftover of the strips (temporary sheet frame, consumed) in the area's
// frame. Its corners on a side of the rectangle that was moved out follow
// the side where they stay inside the area, so that the leftover meets the
// pieces beyond that side. Null when it is degenerate or no free area.
NestPolygon* LeftoverInArea(NestPolygon* q, const NestBox& rect, const double move[4], double hx, double hy,
                            double theta, const NestPolygon* area) {
    if (q->count < 3 || !IsPolygonClockwise(q)) {
        FreePolygonList(q);
        return nullptr;
    }
    const double c = std::cos(-theta), s = std::sin(-theta);
    auto toArea = [&](double x, double y, double* fx, double* fy) {
        const double qx = x + rect.minX - hx, qy = y + rect.minY - hy;
        *fx = hx + qx * c - qy * s;
        *fy = hy + qx * s + qy * c;
    };
    PolyVertex* v = q->head;
    for (int32_t i = 0; i < q->count; ++i, v = v->next) {
        double x = v->x, y = v->y;
        if (std::fabs(v->x) < 0.0001) x -= move[0];
        if (std::fabs(v->x - rect.width) < 0.0001) x += move[1];
        if (std::fabs(v->y) < 0.0001) y -= move[2];
        if (std::fabs(v->y - rect.height) < 0.0001) y += move[3];
        // Both moves, else one of them, else none.
        const double tries[4][2] = {{x, y}, {x, v->y}, {v->x, y}, {v->x, v->y}};
        double fx = 0, fy = 0;
        for (int k = 0; k < 4; ++k) {
            toArea(tries[k][0], tries[k][1], &fx, &fy);
            if (k == 3 || PointInPolygonXY(area, fx, fy)) break;
        }
        v->x = fx;
        v->y = fy;
    }
    ComputePolygonArea(q);
    return q;
}

// The union of two free areas (clockwise; both stay): taken as regions
// (counter-clockwise), united, and turned back. keepAll 0: the largest
// piece, *joined set when the two merged; 1: null unless the union is one
// ring without holes.
NestPolygon* UniteFreeAreas(const NestPolygon* a, const NestPolygon* b, int keepAll, bool* joined,
                            int* statusOut = nullptr) {
    NestContour* ca = PolygonToContour(a);
    NestContour* cb = PolygonToContour(b);
    if (IsContourClockwise(ca)) ReverseContour(ca);
    if (IsContourClockwise(cb)) ReverseContour(cb);
    int status = 0;
    NestContour* r = MergeContours(&ca, &cb, keepAll, &status);
    if (statusOut) *statusOut = status;
    NestPolygon* out = nullptr;
    if (r && status == 2) {
        bool one = true;
        int outers = 0;
        for (NestContour* k = r; k; k = k->next) {
            ComputeContourArea(k);
            if (IsContourClockwise(k)) one = false;
            else ++outers;
        }
        if (keepAll == 0 || (one && outers == 1)) {
            out = ContourToPolygon(r);
            if (!IsPolygonClockwise(out)) ReversePolygon(out);
            ComputePolygonArea(out);
            if (joined) *joined = true;
        }
    }
    FreeContourList(r);
    return out;
}

}  // namespace

namespace {

// Marks the area nesting as running for the time of one call (and of the
// calls it makes on the pieces): free areas simplified meanwhile are split
// only where they narrow to a hairline, unless they have many corners.
class AreaRunMark {
public:
    AreaRunMark() : kept_(Geo().limits.nestIntoAreaRunning) { Geo().limits.nestIntoAreaRunning = 1; }
    ~AreaRunMark() { Geo().limits.nestIntoAreaRunning = kept_; }
    AreaRunMark(const AreaRunMark&) = delete;
    AreaRunMark& operator=(const AreaRunMark&) = delete;

private:
    int32_t kept_;
};

}  // namespace

void NestIntoArea(NestPolygon** areaSlot, int32_t minPriority, ValueNode* angles, SheetNest** result) {
    AreaNestingState& st = AreaNesting();
    const AreaRunMark running;
    *result = nullptr;
    if (!areaSlot || !*areaSlot || (*areaSlot)->count < 3) return;
    NestPolygon* area = *areaSlot;
    if (!IsPolygonClockwise(area)) ReversePolygon(area);
    ComputePolygonArea(area);
    if (area->count > 3) RemoveRedundantVertices(area);
    ComputePolygonArea(area);
    // Corners closer than 0.0002: the area is simplified first.
    bool close = false;
    {
        PolyVertex* a = area->head;
        for (int32_t i = 0; i < area->count && !close; ++i, a = a->next) {
            PolyVertex* b = a->next;
            for (int32_t j = i + 1; j < area->count && !close; ++j, b = b->next)
                close = PointDistance(*a, *b) < 0.0002;
        }
    }
    if (close) {
        NestPolygon* s = SimplifyPolygon(CopyPolygon(area), 0);
        if (s) {
            FreePolygonList(s->next);
            s->next = nullptr;
            if (s->count >= 3) {
                if (!IsPolygonClockwise(s)) ReversePolygon(s);
                ComputePolygonArea(s);
                FreePolygonList(area);
                area = *areaSlot = s;
            } else {
                FreePolygonList(s);
            }
        }
    }
    PartRef* list = AreaPartList();
    int freedom = 1;
    for (const PartRef* r = list; r && freedom; r = r->next) {
        const PartType* pt = r->partType;
        if ((pt->quantityLeft > 0 || pt->extraLeft > 0) && pt->angleMode != 8 && PartArea(pt) < area->area) freedom = 0;
    }
    // Past the run's time the area goes straight to the block fill, which
    // then lays nothing and lets it go.
    bool blocks = st.areaMode != 0 || st.depth > 6 || RunTimeSpent();
    if (!blocks) {
        PartType* t = FindBlockPartType(list, area);
        if (t && 6 * PartArea(t) > area->area) blocks = true;
    }
    double theta = 0;
    NestBox rect;
    if (!blocks) {
        LargestInnerRect(area, freedom, &theta, &rect, st.innerRectMode);
        UprightInnerRect(area, &theta, &rect);
        if (4 * Geo().limits.smallestPartArea >= rect.area || rect.area / area->area <= 0.4) blocks = true;
    }
    SheetNest* strips = nullptr;
    NestPolygon* rectLeft = nullptr;  // what the strips left of the rectangle (temporary sheet frame)
    if (!blocks) {
        // The temporary sheet is a little larger than the rectangle, so that
        // parts that fill it up to rounding go in. Its corner stays the
        // rectangle's: the placements and what the strips leave are mapped
        // back from there alike.
        StockSheet* temp = NewStockSheet();
        temp->width = temp->usableX = rect.width + 2 * kRoundingRoom;
        temp->length = temp->usableY = rect.height + 2 * kRoundingRoom;
        temp->quantity = temp->quantityLeft = 1;
        if (Engine().currentSheet) temp->grainAngle = Engine().currentSheet->grainAngle;
        // Area mode: the strip nesting works on the temporary sheet with the
        // part types that take the angles.
        st.areaMinPriority = minPriority;
        st.areaMode = 1;
        st.areaPolygon = area;
        PlaceRunState& run = PlaceRun();
        PartRef* keptList = run.sheetPartList;
        PartRef* qualifying = nullptr;
        PartRef** tail = &qualifying;
        for (const PartRef* r = list; r; r = r->next)
            if (QualifiesForAngles(r->partType, angles)) {
                *tail = NewPartRef();
                (*tail)->partType = r->partType;
                tail = &(*tail)->next;
            }
        run.sheetPartList = qualifying;
        strips = NewSheetNest();
        // The pieces the strips enclose lie in the area's frame as well.
        const bool keptFramed = st.framed;
        ValueNode* const keptAngles = st.frameAngles;
        st.framed = true;
        st.frameAngles = angles;
        try {
            if (qualifying) NestPartListOnSheet(qualifying, temp, strips, 1, minPriority, &rectLeft);
        } catch (...) {
            st.framed = keptFramed;
            st.frameAngles = keptAngles;
            throw;
        }
        st.framed = keptFramed;
        st.frameAngles = keptAngles;
        FreePartRefList(qualifying);
        run.sheetPartList = keptList;
        st.areaMode = 0;
        st.areaPolygon = nullptr;
        st.areaMinPriority = -1;
        FreeStockSheetList(temp);
        if (!strips->items) {
            FreePolygonList(rectLeft);
            rectLeft = nullptr;
            FreeSheetNestList(strips);
            strips = nullptr;
            blocks = true;
        }
    }
    if (blocks) {
        *areaSlot = nullptr;
        FillAreaByBlocks(&area, minPriority, angles, result);
        if (*result)
            for (PlacedItem* it = (*result)->items; it; it = it->next)
                if (!it->strategy) it->strategy = 5;
        return;
    }
    // Back into the area's frame: the temporary sheet's origin is the
    // rectangle's corner in the frame turned by theta about the area's head.
    // Strips that took the sheet's extra room reach past the rectangle's
    // far side, into what lies beyond it: they move back by half of that,
    // so that the room taken is split evenly about the rectangle. Strips
    // within the rectangle stay on its corner.
    double shiftX = 0, shiftY = 0;
    for (const PlacedItem* it = strips->items; it; it = it->next) {
        const NestBox& b = it->shape->box;
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            shiftX = std::max(shiftX, b.maxX + p->x - rect.width);
            shiftY = std::max(shiftY, b.maxY + p->y - rect.height);
        }
    }
    shiftX = std::min(shiftX, 2 * kRoundingRoom) / 2;
    shiftY = std::min(shiftY, 2 * kRoundingRoom) / 2;
    const double hx = area->head->x, hy = area->head->y;
    const double c = std::cos(-theta), s = std::sin(-theta);
    for (PlacedItem* it = strips->items; it; it = it->next) {
        const NestBox& b = it->shape->box;
        for (NestPlacement* p = it->placements; p; p = p->next) {
            const double qx = b.minX + p->x - shiftX + rect.minX - hx;
            const double qy = b.minY + p->y - shiftY + rect.minY - hy;
            const double fx = hx + qx * c - qy * s, fy = hy + qx * s + qy * c;
            p->x = fx - b.minX;
            p->y = fy - b.minY;
            p->angle = NormalizeAngle(p->angle - theta);
        }
    }
    PushSheetNest(result, strips);
    // The rest of the area: the pieces outside the rectangle and what the
    // strips left inside it. A side of the rectangle lying along an edge of
    // the area is moved out a little, so that no sliver is left between
    // them; the other sides stay, and what the strips left beside them is
    // joined with the piece beyond.
    double move[4] = {};  // left, right, bottom, top
    {
        auto side = [&](int k, double* x0, double* y0, double* x1, double* y1) {
            const double l = rect.minX - move[0], r = rect.maxX + move[1], b = rect.minY - move[2],
                         t = rect.maxY + move[3];
            const double xs[4][4] = {{l, b, l, t}, {r, b, r, t}, {l, b, r, b}, {l, t, r, t}};
            *x0 = xs[k][0], *y0 = xs[k][1], *x1 = xs[k][2], *y1 = xs[k][3];
            // Into the area's frame.
            for (double* q : {x0, x1}) {
                double* w = q == x0 ? y0 : y1;
                const double dx = *q - hx, dy = *w - hy;
                *q = hx + dx * c - dy * s;
                *w = hy + dx * s + dy * c;
            }
        };
        for (int k = 0; k < 4; ++k)
            for (int tries = 0; tries < 16; ++tries) {
                double x0, y0, x1, y1;
                side(k, &x0, &y0, &x1, &y1);
                if (!SegmentOverlapsEdge(area, x0, y0, x1, y1)) break;
                move[k] += 0.001;
            }
    }
    NestPolygon* pieces = nullptr;
    {
        NestBox cut;
        SetBox(rect.minX - move[0], rect.minY - move[2], rect.maxX + move[1], rect.maxY + move[3], &cut);
        NestPolygon* r = BoxToPolygon(&cut);
        if (IsPolygonClockwise(r)) ReversePolygon(r);
        RotatePolygonXY(r, hx, hy, -theta);
        NestPolygon* a = CopyPolygon(area);
        int status = 0;
        NestPolygon* m = MergePolygons(&a, &r, 1, &status);
        if (status != 2) {
            FreePolygonList(m);
            m = nullptr;
        }
        for (NestPolygon* q = m; q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            // Small pieces too: a leftover may join them.
            if (q->count >= 3 && IsPolygonClockwise(q)) {
                ComputePolygonArea(q);
                pieces = InsertPolygonByArea(pieces, q);
            } else {
                FreePolygonList(q);
            }
            q = n;
        }
    }
    // The strips' leftovers in the area's frame, reaching the moved sides
    // (kept inside the area). Each but the first joins a piece it touches
    // or becomes a piece; the first, the free area beyond the strips, takes
    // in every piece whose union with it is one ring of about their summed
    // area, and is nested first.
    std::vector<NestPolygon*> leftovers;
    for (NestPolygon* q = rectLeft; q;) {
        NestPolygon* n = q->next;
        q->next = nullptr;
        // Moved with the strips; the sheet's margin about the rectangle is
        // no free area.
        PolyVertex* v = q->head;
        for (int32_t i = 0; i < q->count; ++i, v = v->next) {
            v->x = std::clamp(v->x - shiftX, 0.0, rect.width);
            v->y = std::clamp(v->y - shiftY, 0.0, rect.height);
        }
        if (q->count > 3) RemoveRedundantVertices(q);
        q = LeftoverInArea(q, rect, move, hx, hy, theta, area);
        if (q) leftovers.push_back(q);
        q = n;
    }
    const double smallest = Geo().limits.smallestPartArea;
    for (std::size_t i = 1; i < leftovers.size(); ++i) {
        NestPolygon* q = leftovers[i];
        bool joined = false;
        for (NestPolygon** at = &pieces; *at && !joined; at = &(*at)->next) {
            if (PolygonOverlapState(q, *at) != 2) continue;
            NestPolygon* u = UniteFreeAreas(q, *at, 0, &joined);
            if (!u) continue;
            u->next = (*at)->next;
            (*at)->next = nullptr;
            FreePolygonList(*at);
            *at = u;
        }
        if (!joined && std::fabs(q->area) > smallest) pieces = InsertPolygonByArea(pieces, q);
        else FreePolygonList(q);
    }
    if (!leftovers.empty()) {
        NestPolygon* first = leftovers[0];
        for (bool again = true; again;) {
            again = false;
            for (NestPolygon** at = &pieces; *at; at = &(*at)->next) {
                const double e = std::fabs((*at)->area), d = std::fabs(first->area);
                int status = 0;
                NestPolygon* u = UniteFreeAreas(first, *at, 1, nullptr, &status);
                if (!u) continue;
                ComputePolygonArea(u);
                const double cArea = std::fabs(u->area);
                if (cArea > 0.5 * e + d && cArea < 1.01 * (e + d)) {
                    NestPolygon* gone = *at;
                    *at = gone->next;
                    gone->next = nullptr;
                    FreePolygonList(gone);
                    FreePolygonList(first);
                    first = u;
                    again = true;
                    break;
                }
                FreePolygonList(u);
            }
        }
        first->next = pieces;
        pieces = first;
    }
    // A piece may touch itself (the cut rectangle meeting the area's edge at
    // a corner, a leftover joined along part of its side): it is split into
    // simple polygons where it narrows to nothing, and each is nested, the
    // larger first.
    ++st.depth;
    for (NestPolygon* p = pieces; p;) {
        NestPolygon* next = p->next;
        p->next = nullptr;
        if (!AnyQuantityForAreas(AreaPartList()) || IsSmallPolygon(p)) {
            FreePolygonList(p);
            p = next;
            continue;
        }
        NestPolygon* whole = CopyPolygon(p);
        NestPolygon* simple = SimplifyPolygonTuned(p);
        if (!simple) simple = whole;
        else FreePolygonList(whole);
        for (NestPolygon* q = simple; q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            if (q->count < 3 || !IsPolygonClockwise(q) || IsSmallPolygon(q) || !AnyQuantityForAreas(AreaPartList())) {
                FreePolygonList(q);
                q = n;
                continue;
            }
            SheetNest* sub = nullptr;
            NestPolygon* slot = q;
            NestIntoArea(&slot, minPriority, angles, &sub);
            FreePolygonList(slot);
            while (sub) {
                SheetNest* m = sub->next;
                sub->next = nullptr;
                MergeSheetNestInto(*result, sub);
                sub = m;
            }
            q = n;
        }
        p = next;
    }
    --st.depth;
    for (PlacedItem* it = (*result)->items; it; it = it->next)
        if (!it->strategy) it->strategy = 5;
}

}  // namespace tsl
