// Irregular-stock preparation (see IrStockPrep.h).
#include "nesting/tessala/nest/IrStockPrep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/nest/NestDriver.h"

namespace tsl {
namespace {

// The sweep needs both polygons turned the same way, while the free list holds its areas
// clockwise. The area is therefore reversed in place and must be reversed back before the return,
// or the caller's list would keep a polygon of the wrong orientation.
bool Overlap(NestPolygon* hole, NestPolygon* area) {
    ReversePolygon(area);  // the free area as material for the test
    NestSweep* s = NewSweep();
    LoadSweep(1, s, hole, area);
    const int r = TestPolygonRelation(0, s, hole, area);
    FreeSweep(s);
    ReversePolygon(area);
    return r == 1;
}

// vx, vy is a vertex of one polygon and px, py the closest point on an edge of the other. d2
// starts at 1e300 so that the first distance measured replaces it.
struct Pair {
    double d2 = 1e300;
    double vx = 0, vy = 0, px = 0, py = 0;
};

// Tests the vertices of one polygon against the edges of the other, so one call covers one
// direction only. best is carried in and only ever improved, which lets a second call with the
// polygons swapped complete the search.
void Nearest(const NestPolygon* vertices, const NestPolygon* edges, Pair& best) {
    const PolyVertex* v = vertices->head;
    for (int32_t i = 0; i < vertices->count; ++i, v = v->next) {
        const PolyVertex* e = edges->head;
        for (int32_t k = 0; k < edges->count; ++k, e = e->next) {
            XY foot;
            int code = 0;
            const double d2 = DistanceToSegmentXY(v->x, v->y, e->x, e->y, e->next->x, e->next->y, &foot, &code);
            if (d2 < best.d2) {
                best.d2 = d2;
                best.vx = v->x;
                best.vy = v->y;
                // Code 1 stands for the edge's start and 2 for its end as the closest point;
                // otherwise the foot on the edge is taken.
                best.px = code == 1 ? e->x : code == 2 ? e->next->x : foot.x;
                best.py = code == 1 ? e->y : code == 2 ? e->next->y : foot.y;
            }
            if (best.d2 < 1e-8) return;
        }
    }
}

// Builds the rectangle along the x axis with the vertex at the origin, then turns and moves it
// into place. From (0, 0) to (3, 4) d is 5, so it runs from -0.01 to 5.01 before the turn.
NestPolygon* Channel(const Pair& p) {
    const double dx = p.px - p.vx, dy = p.py - p.vy, d = std::hypot(dx, dy);
    NestPolygon* c = NewPolygon();
    // The extra 0.01 at each end makes the channel reach into both polygons instead of just
    // touching them, and leaves a 0.02 square when the distance is zero.
    const double xs[4] = {-0.01, -0.01, d + 0.01, d + 0.01}, ys[4] = {-0.01, 0.01, 0.01, -0.01};
    for (int i = 0; i < 4; ++i) {
        PolyVertex* v = NewVertex();
        v->x = xs[i];
        v->y = ys[i];
        AppendVertex(c, v);
    }
    c->count = 4;
    const double a = std::fabs(dx) < 0.0001 && std::fabs(dy) < 0.0001 ? 0 : std::atan2(dy, dx);
    RotatePolygonOrigin(c, a);
    MovePolygon(c, p.vx, p.vy);
    // The corners above run clockwise, so they are reversed to match the counter-clockwise hole
    // the channel is merged with.
    if (PolygonSignedArea2(c) < 0) ReversePolygon(c);
    ComputePolygonArea(c);
    return c;
}

void Orient(NestPolygon* p, bool clockwise) {
    if ((PolygonSignedArea2(p) < 0) != clockwise) ReversePolygon(p);
    ComputePolygonArea(p);
}

// A piece into the free list when it is clockwise (reduced to the vertex
// limit when long), else freed.
void Keep(NestPolygon*& list, NestPolygon* piece) {
    // A zero area counts as not clockwise, so degenerate pieces are dropped too. The piece is
    // owned here either way, and callers clear its next link first.
    if (PolygonSignedArea2(piece) >= 0) {
        FreePolygonList(piece);
        return;
    }
    if (piece->count > 355) {
        CoordArrays a;
        int32_t n = PolygonToArrays(piece, a);
        if (!LimitVertexCount(a, &n, 2)) ReportError(652, "IR-4");
        NestPolygon* r = ArraysToPolygon(a, n + 1);
        FreePolygonList(piece);
        piece = r;
        Orient(piece, true);
    }
    ComputePolygonArea(piece);
    list = InsertPolygonByArea(list, piece);
}

}  // namespace

// On entry the first polygon is the outer boundary and the rest are holes; on return outline lists
// the free areas and the holes have moved to stock->holes. A stock without holes is left
// untouched.
void PrepareIrStockPolygons(IrStock* stock) {
    if (!stock->outline || !stock->outline->next) return;
    NestPolygon* holesList = stock->outline->next;
    NestPolygon* free = stock->outline;
    free->next = nullptr;
    Orient(free, true);
    std::vector<NestPolygon*> holes;
    for (NestPolygon* h = holesList; h;) {
        NestPolygon* n = h->next;
        h->next = nullptr;
        // Tag 0 marks a hole that still has to be cut, 1 one that is finished.
        h->tag = 0;
        Orient(h, false);
        holes.push_back(h);
        h = n;
    }
    SizeLimits& lim = Geo().limits;
    // Each pass cuts one hole out of one free area, the closest pair first, until no untagged hole
    // overlaps a free area. Distances are measured afresh because every cut changes the
    // boundaries.
    while (true) {
        NestPolygon* bestHole = nullptr;
        NestPolygon* bestArea = nullptr;
        Pair best;
        int32_t overlapsOfBest = 0;
        for (NestPolygon* p : holes) {
            if (p->tag) continue;
            int32_t count = 0;
            Pair mine;
            NestPolygon* area = nullptr;
            for (NestPolygon* r = free; r; r = r->next) {
                if (!Overlap(p, r)) continue;
                ++count;
                Pair here;
                Nearest(r, p, here);
                Nearest(p, r, here);
                if (here.d2 < mine.d2) {
                    mine = here;
                    area = r;
                }
            }
            if (count && mine.d2 < best.d2) {
                best = mine;
                bestHole = p;
                bestArea = area;
                overlapsOfBest = count;
            }
            if (best.d2 < 1e-8) break;
        }
        if (!bestHole) break;
        // A hole over two free areas has a count of 2 and stays untagged, so a later pass can cut
        // it from the other one.
        if (overlapsOfBest <= 1) bestHole->tag = 1;
        // The merge works on a copy, as the hole itself is handed to the stock at the end.
        NestPolygon* hole = CopyPolygon(bestHole);
        Orient(hole, false);
        NestPolygon* channel = Channel(best);
        int status = 0;
        NestPolygon* united = MergePolygons(&hole, &channel, 0, &status);
        if (!united) ReportError(652, "IR-1");
        FreePolygonList(united->next);
        united->next = nullptr;
        NestBox hb, rb;
        GetPolygonBox(bestHole, &hb);
        GetPolygonBox(bestArea, &rb);
        ComputePolygonArea(bestHole);
        ComputePolygonArea(bestArea);
        NestPolygon* pieces = nullptr;
        // The hole swallows the free area when it is at least as large, fills more than 99 percent
        // of its own box and that box contains the area's box. With a box of 200, a hole of 199
        // passes (2 > 1) and one of 197 does not. The area then vanishes without pieces.
        const bool covered = bestHole->area + 0.0001 > bestArea->area &&
                             hb.area * 0.01 > hb.area - bestHole->area && BoxFitsInBox(&rb, &hb);
        if (covered) {
            FreePolygonList(united);
        } else {
            NestPolygon* area = CopyPolygon(bestArea);
            Orient(area, true);
            pieces = MergePolygons(&area, &united, 1, &status);
            if (!pieces) ReportError(652, "IR-2");
        }
        // The free list without R.
        NestPolygon* rebuilt = nullptr;
        for (NestPolygon* r = free; r;) {
            NestPolygon* n = r->next;
            r->next = nullptr;
            // bestArea is gone after this loop; only its pieces go on.
            if (r == bestArea) FreePolygonList(r);
            else rebuilt = InsertPolygonByArea(rebuilt, r);
            r = n;
        }
        free = rebuilt;
        for (NestPolygon* l = pieces; l;) {
            NestPolygon* n = l->next;
            l->next = nullptr;
            if (l->count > Geo().control.simplifyVertexLimit / 2) {
                const double keep = lim.narrowLimit;
                // The limit is shared state, so it is changed for this one call and put back. With
                // a smallest part side of 50 and a spacing of 2 it becomes max(10, 4, 0.01) = 10.
                lim.narrowLimit = std::max({0.2 * lim.smallestPartSide, 2 * Engine().params.partSpacing, 0.01});
                NestPolygon* simple = SimplifyPolygon(l, 1);
                lim.narrowLimit = keep;
                for (NestPolygon* q = simple; q;) {
                    NestPolygon* qn = q->next;
                    q->next = nullptr;
                    Keep(free, q);
                    q = qn;
                }
            } else {
                Keep(free, l);
            }
            l = n;
        }
        ProgressStep(Engine().progressCount);
    }
    // The obstacles stay with the stock as its holes: a nest of its free
    // polygons through a temporary sheet keeps out of them.
    FreeHoleList(stock->holes);
    stock->holes = nullptr;
    NestHole** tail = &stock->holes;
    for (NestPolygon* h : holes) {
        NestHole* kept = NewHole();
        // The outline is handed over, not copied, and carries no channel.
        kept->outline = h;
        *tail = kept;
        tail = &kept->next;
    }
    // The list is empty when every area was covered or every piece was dropped by Keep.
    if (!free) ReportError(652, "IR-3");
    stock->outline = free;
    GetPolygonListBox(free, &stock->box);
}

void PrepareIrStocks() {
    for (IrStock* s = Engine().irStocks; s; s = s->next) PrepareIrStockPolygons(s);
}

}  // namespace tsl
