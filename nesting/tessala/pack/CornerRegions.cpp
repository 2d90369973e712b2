// Corner regions beside the last strip (see CornerRegions.h).
#include "nesting/tessala/pack/CornerRegions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SweepUnion.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/pack/AreaNesting.h"

namespace tsl {
namespace {

// Cuts the jagged part of the free area off along a straight line, nests parts into it and joins
// what they leave back. The cut copies a run of ring vertices into a piece and replaces that run
// by one corner; the piece is then simplified and split into regions. The outer step holds a copy
// of the free area and puts it back when no region comes out or no part goes in. The shared
// nesting settings and the narrow-gap limit are changed on the way and restored after use.
PolyVertex* Vertex(double x, double y) {
    PolyVertex* v = NewVertex();
    v->x = x;
    v->y = y;
    return v;
}

// A polygon of copies of the vertices from `first` to `last` (forward),
// then the extra points.
NestPolygon* RunPolygon(const PolyVertex* first, const PolyVertex* last, std::initializer_list<PolyVertex> before,
                        std::initializer_list<PolyVertex> after) {
    NestPolygon* p = NewPolygon();
    int32_t n = 0;
    for (const PolyVertex& b : before) AppendVertex(p, Vertex(b.x, b.y)), ++n;
    // The walk ends only on meeting last, so last has to be reachable forward from first; when
    // both are the same vertex, the run is that one vertex.
    for (const PolyVertex* v = first;; v = v->next) {
        AppendVertex(p, Vertex(v->x, v->y));
        ++n;
        if (v == last) break;
    }
    for (const PolyVertex& a : after) AppendVertex(p, Vertex(a.x, a.y)), ++n;
    p->count = n;
    ComputePolygonArea(p);
    return p;
}

// Replaces the vertices strictly between a and b (forward) by one new
// vertex at (x, y).
void ReplaceRun(NestPolygon* ring, PolyVertex* a, PolyVertex* b, double x, double y) {
    int32_t dropped = 0;
    for (PolyVertex* v = a->next; v != b;) {
        PolyVertex* n = v->next;
        // b survives the replacement, so the head moves there before its vertex is freed.
        if (ring->head == v) ring->head = b;
        // Closed on itself, the vertex no longer leads to its neighbours, so only this one is
        // freed.
        v->prev = v->next = v;
        FreeVertices(v, 1);
        ++dropped;
        v = n;
    }
    PolyVertex* c = Vertex(x, y);
    a->next = c;
    c->prev = a;
    c->next = b;
    b->prev = c;
    // A ring of 8 that loses 3 vertices and gains one counts 6.
    ring->count += 1 - dropped;
    ComputePolygonArea(ring);
}

// Simplified with the narrow-gap width set to `width` for the call.
NestPolygon* SimplifyWith(NestPolygon* p, double width) {
    SizeLimits& g = Geo().limits;
    const double kept = g.narrowLimit;
    g.narrowLimit = width;
    NestPolygon* out = SimplifyPolygon(p, 1);
    g.narrowLimit = kept;
    return out;
}

// Takes the piece over: it is freed when small or not clockwise, otherwise its simplified polygons
// either pass to regions or are freed.
void AddPieceRegions(NestPolygon* piece, NestRegion** regions) {
    if (!piece) return;
    if (IsSmallPolygon(piece) || !IsPolygonClockwise(piece)) {
        FreePolygonList(piece);
        return;
    }
    RemoveRedundantVertices(piece);
    const SizeLimits& g = Geo().limits;
    // The first pass uses a fifth of halfNarrowLimit, but at least 0.001: 5 gives 1. Only polygons
    // still above 50 vertices go through a second pass with the whole of it.
    NestPolygon* first = SimplifyWith(piece, std::max(0.001, 0.2 * g.halfNarrowLimit));
    for (NestPolygon* p = first; p;) {
        NestPolygon* next = p->next;
        p->next = nullptr;
        NestPolygon* pieces = p->count > 50 ? SimplifyWith(p, g.halfNarrowLimit) : p;
        for (NestPolygon* q = pieces; q;) {
            NestPolygon* qn = q->next;
            q->next = nullptr;
            if (q->count < 3 || IsSmallPolygon(q) || !IsPolygonClockwise(q)) {
                FreePolygonList(q);
            } else {
                ComputePolygonArea(q);
                NestRegion* r = NewRegion();
                r->kind = 3;
                r->polygons = q;
                *regions = InsertRegionByArea(*regions, r);
            }
            q = qn;
        }
        p = next;
    }
}

int32_t PartsIn(const SheetNest* nest) { return nest ? CountPlacedParts(nest->items) : 0; }

}  // namespace

void CutCornerRegions(int direction, PointNode* corner, const StockSheet* sheet, NestRegion** regions) {
    EngineState& e = Engine();
    *regions = nullptr;
    NestPolygon* f = e.freeArea;
    if (!f || !corner || !sheet) return;
    const double W = sheet->usableX, L = sheet->usableY;
    PolyVertex* far = FindVertexAt(f, W, L);
    if (!far) ReportError(652, "S-2");
    const bool cols = direction == 2;
    const double c = cols ? corner->x : corner->y;
    // Vertices less than a tenth of the remaining width past the corner may be chosen: with W 2000
    // and the corner at x 1500, those below x 1550. Vertices before the corner have no such bound.
    const double reach = 0.1 * ((cols ? W : L) - c);
    // Direction 2 walks the ring backwards from the far corner, 1 forwards.
    PolyVertex* chosen = nullptr;
    double best = 0;
    PolyVertex* v = cols ? far->prev : far->next;
    for (int32_t i = 1; i < f->count; ++i, v = cols ? v->prev : v->next) {
        const double at = cols ? v->x : v->y;
        if (at - c >= reach) continue;
        const double d = std::fabs(at - c);
        // A later vertex has to be nearer by more than 0.0001, so among equals the first one met
        // on the walk from the far corner wins.
        if (!chosen || d < best - 0.0001) {
            chosen = v;
            best = d;
        }
    }
    if (!chosen) return;
    if (cols) corner->x = std::max(corner->x, chosen->x);
    else corner->y = std::max(corner->y, chosen->y);
    // A vertex right beside the far corner leaves no run between them to cut off, so *regions
    // stays empty.
    if (chosen == far || chosen == (cols ? far->prev : far->next)) return;
    NestPolygon* piece = nullptr;
    if (cols) {
        // The run from the chosen vertex up to the far corner lies on the
        // origin's side of x = chosen.x.
        const double x = chosen->x;
        // The piece is copied first, since replacing the run frees its vertices. With the chosen
        // vertex at (1500, 400) and L 1000, both the piece and the free area get the corner (1500,
        // 1000).
        piece = RunPolygon(chosen->next, far->prev, {*chosen}, {PolyVertex{x, L}});
        ReplaceRun(f, chosen, far, x, L);
    } else {
        const double y = chosen->y;
        piece = RunPolygon(far->next, chosen->prev, {PolyVertex{W, y}}, {*chosen});
        ReplaceRun(f, far, chosen, W, y);
    }
    if (IsSmallPolygon(f)) {
        FreePolygonList(f);
        e.freeArea = nullptr;
    } else {
        RemoveRedundantVertices(f);
    }
    AddPieceRegions(piece, regions);
}

void NestCornerRegions(int direction, PointNode* corner, StockSheet* sheet, SheetNest* nest, int strictPriority) {
    EngineState& e = Engine();
    if (!e.freeArea) return;
    // The cut changes the free area in place, so this copy is the only way back.
    NestPolygon* copy = CopyPolygon(e.freeArea);
    NestRegion* regions = nullptr;
    CutCornerRegions(direction, corner, sheet, &regions);
    if (!regions) {
        FreePolygonList(e.freeArea);
        e.freeArea = copy;
        return;
    }
    AreaNestingState& st = AreaNesting();
    const int32_t keptCollect = st.collectUnfilled, keptFit = st.checkAreaFit, keptStrict = st.strictPriorityOrder;
    NestPolygon* keptUnfilled = st.unfilledAreas;
    // Emptied so that the list gathers only what this call leaves over; the caller's list returns
    // afterwards.
    st.unfilledAreas = nullptr;
    st.collectUnfilled = 1;
    st.checkAreaFit = 1;
    if (strictPriority) st.strictPriorityOrder = 1;
    const int32_t before = PartsIn(nest);
    NestIntoRegions(&regions, nest);
    FreeRegionList(regions);
    st.checkAreaFit = keptFit;
    st.strictPriorityOrder = keptStrict;
    st.collectUnfilled = keptCollect;
    NestPolygon* leftovers = st.unfilledAreas;
    st.unfilledAreas = keptUnfilled;
    if (PartsIn(nest) == before) {
        // Nothing went in: the free area is put back as before the cut.
        FreePolygonList(leftovers);
        FreePolygonList(e.freeArea);
        e.freeArea = copy;
        return;
    }
    FreePolygonList(copy);
    const bool collected = leftovers != nullptr;
    MergeEachIntoArea(&e.freeArea, leftovers);
    FreePolygonList(leftovers);
    if (collected && e.freeArea) {
        NestPolygon* pieces = SimplifyWith(e.freeArea, Geo().limits.halfNarrowLimit);
        e.freeArea = nullptr;
        NestPolygon** slot = &pieces;
        // Simplifying can split the area. Only the piece with a vertex at the sheet's far corner
        // stays the free area, because the next cut looks for that vertex; without such a piece
        // the area ends empty.
        for (; *slot; slot = &(*slot)->next)
            if (FindVertexAt(*slot, sheet->usableX, sheet->usableY)) break;
        if (*slot) {
            NestPolygon* keep = *slot;
            *slot = keep->next;
            keep->next = nullptr;
            e.freeArea = keep;
        }
        FreePolygonList(pieces);
    }
}

}  // namespace tsl
