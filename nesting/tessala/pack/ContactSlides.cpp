// Contact slides (see ContactSlides.h).
#include "nesting/tessala/pack/ContactSlides.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"

namespace tsl {
namespace {

// Measures how far polygons or placed items can slide toward -x or -y before they meet fixed items
// or clamp zones. Items become outline polygons, thinned to the ones that can matter, and go to
// one shared routine that tries shifts in ascending order and keeps the last free one. The two-way
// compaction caps each item slide by the clamp slide before it and tries both axis orders. Trials
// really move the polygons and items, so each has to end with the opposite move. Parameters, clamp
// groups and the current sheet come from the shared engine state.
std::vector<NestPolygon*> Items(NestPolygon* list) {
    std::vector<NestPolygon*> v;
    for (NestPolygon* p = list; p; p = p->next) v.push_back(p);
    return v;
}

NestBox BoxOf(const NestPolygon* p) {
    NestBox b;
    GetPolygonBox(p, &b);
    return b;
}

void Shift(NestPolygon* p, bool alongX, double v) {
    if (alongX) MovePolygonX(p, v);
    else MovePolygonY(p, v);
}

int ListSlide(bool alongX, NestPolygon* f1, NestPolygon* f2, NestPolygon* m1, NestPolygon* m2, double* d,
              double limit, int stop) {
    *d = 0;
    int result = 0;
    const std::vector<NestPolygon*> F1 = Items(f1), F2 = Items(f2), M1 = Items(m1), M2 = Items(m2);
    // Boxes count as level only when they overlap by more than 0.0001 across the slide, so parts
    // that merely slide along each other's side give no contact shift.
    auto across = [&](const NestBox& m, const NestBox& o) {
        return alongX ? (m.minY + 0.0001 < o.maxY && m.maxY - 0.0001 > o.minY)
                      : (m.minX + 0.0001 < o.maxX && m.maxX - 0.0001 > o.minX);
    };
    // Shift 0 is tried first; when the movers overlap there already, *d stays 0 and the result is
    // 0.
    std::vector<double> cand{0};
    // A given limit is a candidate of its own, so movers that meet nothing still go the full way:
    // limit 12 without contacts gives the shifts 0 and 12.
    if (limit > -0.0001) cand.push_back(limit);
    auto collect = [&](const std::vector<NestPolygon*>& movers, const std::vector<NestPolygon*>& obstacles) {
        for (NestPolygon* m : movers)
            for (NestPolygon* o : obstacles) {
                if (!across(BoxOf(m), BoxOf(o))) continue;
                NestSweep* s = NewSweep();
                LoadSweep(alongX ? 1 : 2, s, o, m);
                ResetSweep(s);
                ValueNode* c = TakeSweepCandidates();
                for (ValueNode* v = c; v; v = v->next)
                    if (v->value > 0) cand.push_back(v->value);
                FreeAngleList(c);
                FreeSweep(s);
            }
    };
    collect(M1, F2);
    collect(M2, F1);
    std::sort(cand.begin(), cand.end());
    std::vector<double> unique;
    for (double c : cand)
        if (unique.empty() || c - unique.back() > 1e-6) unique.push_back(c);
    bool touched = false;
    for (double x : unique) {
        // The slack of 0.0001 lets the limit itself pass despite rounding; as the shifts ascend,
        // the first larger one ends the search.
        if (limit > -0.0001 && x > limit + 0.0001) break;
        bool overlap = false;
        // Moves one mover at a time to the trial position and back. An overlap leaves only the
        // inner loop, so the mover is still shifted back before the test returns.
        auto test = [&](const std::vector<NestPolygon*>& movers, const std::vector<NestPolygon*>& obstacles) {
            for (NestPolygon* m : movers) {
                if (overlap) return;
                Shift(m, alongX, -x);
                const NestBox mb = BoxOf(m);
                for (NestPolygon* o : obstacles) {
                    const NestBox ob = BoxOf(o);
                    // Boxes more than 0.0001 apart cannot touch; boxes in contact go on to the
                    // exact test, because that is where touching is reported.
                    if (mb.minX > ob.maxX + 0.0001 || mb.maxX < ob.minX - 0.0001 || mb.minY > ob.maxY + 0.0001 ||
                        mb.maxY < ob.minY - 0.0001)
                        continue;
                    int touching = 0;
                    if (TouchOrOverlap(o, m, &touching)) {
                        overlap = true;
                        break;
                    }
                    if (touching) touched = true;
                }
                Shift(m, alongX, x);
            }
        };
        test(M1, F1);
        test(M2, F1);
        test(M1, F2);
        // An overlap ends the search and *d keeps the last free shift: with 0, 4 and 9 as
        // candidates and an overlap at 9, the distance is 4.
        if (overlap) break;
        result = 1;
        *d = x;
        // With stop set the first contact ends the slide, even if a later shift would be free too;
        // movers that touch at shift 0 stay where they are.
        if (stop && touched) break;
    }
    if (*d < 0.0001) *d = 0;
    return result;
}

// An item cut from an array as a row, column or cell carries its clearance
// in its box, so the box is in the way as well, grown by `grow` on every
// side.
void AddItemBox(const PlacedItem* it, double grow, NestPolygon** out) {
    if (it->arrayMode == 0 || it->extent.width <= 0.0001 || it->extent.height <= 0.0001) return;
    NestBox b;
    SetBox(it->extent.minX - grow, it->extent.minY - grow, it->extent.maxX + grow, it->extent.maxY + grow, &b);
    AppendPolygon(out, BoxToPolygon(&b));
}

// The placements of the items of a list that lie level with `b`
// (across the slide), as outline polygons: overlapping placements all, of
// each run of equal placements beside it only the nearest. Parts that cut
// with lead-ins are seen with their lead-in outlines.
NestPolygon* BorderOutlines(PlacedItem* items, const NestBox& b, bool alongX, bool fixedSide, bool clampView) {
    NestPolygon* out = nullptr;
    // Against other items the box grows by half the part spacing; against clamps it stays as it
    // is, since the zones already hold the clearance.
    const double grow = clampView ? 0 : Engine().params.partSpacing / 2;
    for (PlacedItem* it = items; it; it = it->next) {
        AddItemBox(it, grow, &out);
        // The boxes and outlines read below are those of the swapped state. The item is swapped
        // back at the end of its turn, so leaving the loop body early would keep it swapped.
        SwapItemToAltOutlines(it);
        // Against clamp zones, which lie beyond an array, its border
        // placements stand for it. Against other items every placement
        // counts: parts nested into the gaps between an array's copies
        // lie next to the inner ones.
        std::vector<NestPlacement*> all;
        // The list is taken apart into single nodes, so that each placement can be sorted alone
        // and freed alone once its outlines are built.
        for (NestPlacement* p = clampView ? PatternPlacements(it->placements) : DupPlacementList(it->placements); p;) {
            NestPlacement* next = p->next;
            p->next = nullptr;
            all.push_back(p);
            p = next;
        }
        std::vector<NestPlacement*> work, beside;
        for (NestPlacement* p : all) {
            NestBox pb;
            if (clampView) GetPlacedShapeBoxA(&pb, it->shape, p);
            else GetPlacedShapeBoxB(&pb, it->shape, p);
            const bool level = alongX ? (pb.minY < b.maxY - 0.0001 && pb.maxY > b.minY + 0.0001)
                                      : (pb.minX < b.maxX - 0.0001 && pb.maxX > b.minX + 0.0001);
            const bool overlapping = alongX ? (pb.minX < b.maxX - 0.0001 && pb.maxX > b.minX + 0.0001)
                                            : (pb.minY < b.maxY - 0.0001 && pb.maxY > b.minY + 0.0001);
            // Obstacles matter only on the low side of b, because the movers go that way; movers
            // matter only on its high side.
            const bool side = fixedSide ? (alongX ? pb.maxX <= b.minX + 0.0001 : pb.maxY <= b.minY + 0.0001)
                                        : (alongX ? pb.minX >= b.maxX - 0.0001 : pb.minY >= b.maxY - 0.0001);
            if (!level) continue;
            if (overlapping) work.push_back(p);
            else if (side) beside.push_back(p);
        }
        // Ordered by mirror mark, angle, cross coordinate and then along the
        // slide; of each run of equal cross coordinate and angle only the
        // placement nearest to the other group joins.
        auto cross = [&](const NestPlacement* p) { return alongX ? p->y : p->x; };
        auto along = [&](const NestPlacement* p) { return alongX ? p->x : p->y; };
        std::stable_sort(beside.begin(), beside.end(), [&](const NestPlacement* l, const NestPlacement* r) {
            if (l->mirrored != r->mirrored) return l->mirrored < r->mirrored;
            if (std::fabs(l->angle - r->angle) > 1e-6) return l->angle < r->angle;
            if (std::fabs(cross(l) - cross(r)) > 0.0002) return cross(l) < cross(r);
            return along(l) < along(r) - 0.0002;
        });
        for (std::size_t i = 0; i < beside.size();) {
            std::size_t j = i;
            while (j + 1 < beside.size() && std::fabs(cross(beside[j + 1]) - cross(beside[i])) <= 0.0001 &&
                   std::fabs(beside[j + 1]->angle - beside[i]->angle) <= 0.0001)
                ++j;
            // The run ascends along the slide, so its last placement is the nearest for obstacles
            // and its first for movers: of fixed copies at x 10, 20 and 30 the one at 30 joins, of
            // moving ones the one at 10.
            work.push_back(fixedSide ? beside[j] : beside[i]);
            i = j + 1;
        }
        for (const NestPlacement* p : work) {
            if (clampView) {
                // Against clamps the second and fourth outline lists are used; the other two are
                // freed here, as nothing takes them over.
                NestPolygon* o[4] = {};
                ShapeOutlineSetAt(it->shape, o, p);
                FreePolygonList(o[0]);
                FreePolygonList(o[2]);
                if (o[1]) AppendPolygon(&out, o[1]);
                if (o[3]) AppendPolygon(&out, o[3]);
            } else {
                NestPolygon *a = nullptr, *c = nullptr;
                ShapeOutlinesAt(it->shape, &a, &c, p);
                if (a) AppendPolygon(&out, a);
                if (c) AppendPolygon(&out, c);
            }
        }
        for (NestPlacement* p : all) FreePlacementList(p);
        SwapItemBackOutlines(it);
    }
    return out;
}

// Without fixed items, or with no outline of either group in the way, the movers may use the whole
// limit and the result is 1. Obstacles are picked against the movers' box, movers against the box
// of the fixed items.
int ItemSlide(bool alongX, PlacedItem* fixed, PlacedItem* moving, double* d, double limit) {
    NestBox mb;
    GetPlacedItemsBoxA(moving, &mb);
    // Without a limit the sheet's low edge is the limit: a box that starts at 35 may go 35, one
    // already past the edge 0.
    if (limit < -0.0001) limit = std::fmax(alongX ? mb.minX : mb.minY, 0.0);
    *d = limit;
    int result = 1;
    if (fixed && moving) {
        NestBox b;
        GetPlacedItemsBoxB(moving, &b);
        NestPolygon* obstacles = BorderOutlines(fixed, b, alongX, true, false);
        if (obstacles) {
            NestBox fb;
            GetPlacedItemsBoxB(fixed, &fb);
            NestPolygon* movers = BorderOutlines(moving, fb, alongX, false, false);
            if (movers) result = ListSlide(alongX, obstacles, nullptr, nullptr, movers, d, limit, 1);
            FreePolygonList(movers);
        }
        FreePolygonList(obstacles);
    }
    if (*d < 0.0001) *d = 0;
    return result;
}

// The clamp zones as the nesting frame sees them: the zone size in x and y, the sheet's usable
// size, the clamped edge, and whether there are clamps. Without a current sheet W and L stay 0.
struct ClampView {
    double zx = 0, zy = 0, W = 0, L = 0;
    int32_t edge = 0;
    bool any = false;
};

ClampView View() {
    const EngineState& e = Engine();
    ClampView v;
    v.edge = ClampEdge();
    const ClampGroup* g = e.clampGroups;
    if (g) {
        v.any = true;
        v.zx = g->width;
        v.zy = g->height;
        // For start corners 2 and 4 the clamped edge runs along y, so the clamp's width counts
        // along y and its height along x.
        if (e.params.startCorner == 2 || e.params.startCorner == 4) std::swap(v.zx, v.zy);
        // The zones keep the parts' cut outlines the clearance off each
        // clamp, along the edge and across it.
        const bool alongX = v.edge == 3 || v.edge == 4;
        (alongX ? v.zx : v.zy) += 2 * ClampClearance();
        (alongX ? v.zy : v.zx) = ClampBandDepth();
    }
    if (e.currentSheet) {
        v.W = e.currentSheet->usableX;
        v.L = e.currentSheet->usableY;
    }
    return v;
}

int ClampSlide(bool alongX, PlacedItem* moving, double* d, double limit) {
    NestBox mb;
    GetPlacedItemsBoxA(moving, &mb);
    if (limit < -0.0001) limit = std::fmax(alongX ? mb.minX : mb.minY, 0.0);
    *d = limit;
    int result = 1;
    const ClampView v = View();
    if (!v.any) return result;
    bool inWay;
    if (alongX) {
        // Clamps on an edge across the slide are always tested, those on an edge along it only
        // when the movers' box reaches into their band. With L 1000 and a band of 30 at high y,
        // items that end below 970 pass.
        inWay = v.edge == 1 || v.edge == 2 || (v.edge == 3 && mb.maxY >= v.L - v.zy + 0.0001) ||
                (v.edge == 4 && mb.minY <= v.zy - 0.0001);
    } else {
        inWay = v.edge == 3 || v.edge == 4 || (v.edge == 1 && mb.minX <= v.zx - 0.0001) ||
                (v.edge == 2 && mb.maxX >= v.W - v.zx + 0.0001);
    }
    if (!inWay) return result;
    NestPolygon* zones = nullptr;
    NestBox z;
    bool first = true;
    // The last clamp of the last group is flagged, as its zone may run on to the end of the sheet.
    // Clamps without a zone box are passed over.
    for (const ClampGroup* g = Engine().clampGroups; g; g = g->next)
        for (const NestPlacement* c = g->corners; c; c = c->next) {
            NestBox b;
            if (!ClampZoneBox(c, !c->next && !g->next, &b)) continue;
            AppendPolygon(&zones, BoxToPolygon(&b));
            // z has no value until the first zone is found, so that one is copied and the later
            // ones are united with it.
            if (first) z = b;
            else UnionBox(&z, &b, &z);
            first = false;
        }
    if (zones) {
        NestPolygon* movers = BorderOutlines(moving, z, alongX, false, true);
        if (movers) result = ListSlide(alongX, zones, nullptr, nullptr, movers, d, limit, 1);
        FreePolygonList(movers);
    }
    FreePolygonList(zones);
    if (*d < 0.0001) *d = 0;
    return result;
}

}  // namespace

double ClampClearance() {
    const NestParameters& p = Engine().params;
    // Spacing 10 and gap 4 leave 3; a gap as large as the spacing gives 0.
    return std::fmax(0.0, (p.partSpacing - p.partGap) / 2);
}

double ClampBandDepth() {
    EngineState& e = Engine();
    NestParameters& p = e.params;
    // Starting at 0 keeps a border deeper than the clamps from giving a negative band. A clamp at
    // y 0 with height 40, side border 10, gap 4 and clearance 3 gives 40 - 10 + 2 + 3 = 35.
    double depth = 0;
    for (const ClampGroup* g = e.clampGroups; g; g = g->next)
        for (const NestPlacement* c = g->corners; c; c = c->next)
            depth = std::fmax(depth, c->y + g->height - ClampSideBorder(p) + p.partGap / 2 + ClampClearance());
    return depth;
}

int32_t ClampEdge() {
    switch (Engine().params.startCorner) {
        case 1: return 4;
        case 2: return 2;
        case 3: return 3;
        case 4: return 1;
        // Any other start corner has no clamped edge: ClampZoneBox yields no zone, and the clamp
        // slides find nothing in the way.
        default: return 0;
    }
}

int32_t TouchOrOverlap(NestPolygon* p, NestPolygon* q, int* touching) {
    *touching = 0;
    const NestBox a = BoxOf(p), b = BoxOf(q);
    // A gap of 0.0001 or more between the boxes settles it: neither overlap nor touch.
    if (b.minX - 0.0001 >= a.maxX || b.maxX + 0.0001 <= a.minX || b.minY - 0.0001 >= a.maxY ||
        b.maxY + 0.0001 <= a.minY)
        return 0;
    if (PolygonSignedArea2(p) < 0) {
        // A container: any corner of Q outside it is an overlap.
        const PolyVertex* v = q->head;
        for (int32_t i = 0; i < q->count; ++i, v = v->next)
            if (!PointInPolygon(p, v)) return 1;
    }
    NestSweep* s = NewSweep();
    LoadSweep(1, s, p, q);
    // Relation 1 is an overlap and 2 a touch. Any other value can still mean that one polygon lies
    // wholly inside the other, which the vertex tests below find for two polygons of positive
    // area.
    const int r = TestPolygonRelation(0, s, p, q);
    FreeSweep(s);
    if (r == 2) *touching = 1;
    if (r == 1) return 1;
    if (PolygonSignedArea2(p) > 0 && PolygonSignedArea2(q) > 0 && !*touching &&
        (ContainsAllVertices(p, q) || ContainsAllVertices(q, p)))
        return 1;
    return 0;
}

int ListSlideDistanceX(NestPolygon* f1, NestPolygon* f2, NestPolygon* m1, NestPolygon* m2, double* d, double limit,
                       int stop) {
    return ListSlide(true, f1, f2, m1, m2, d, limit, stop);
}
int ListSlideDistanceY(NestPolygon* f1, NestPolygon* f2, NestPolygon* m1, NestPolygon* m2, double* d, double limit,
                       int stop) {
    return ListSlide(false, f1, f2, m1, m2, d, limit, stop);
}
int ItemSlideDistanceX(PlacedItem* f, PlacedItem* m, double* d, double limit) { return ItemSlide(true, f, m, d, limit); }
int ItemSlideDistanceY(PlacedItem* f, PlacedItem* m, double* d, double limit) { return ItemSlide(false, f, m, d, limit); }
int ClampSlideDistanceX(PlacedItem* m, double* d, double limit) { return ClampSlide(true, m, d, limit); }
int ClampSlideDistanceY(PlacedItem* m, double* d, double limit) { return ClampSlide(false, m, d, limit); }

int ClampZoneBox(const NestPlacement* c, bool last, NestBox* box) {
    const ClampView v = View();
    // Only the last clamp's zone can be stretched to the far end of the sheet, and only with
    // nestAroundClamp set.
    const bool around = last && Engine().params.nestAroundClamp;
    // The clamp's corner as the frame of the start corner sees it.
    NestBox at;
    if (!ClampFrameBox(Engine().clampGroups, c, Engine().currentSheet, &at)) return 0;
    // The corner goes back by one clearance while the zone's length along the edge holds two,
    // which centres the zone on the clamp: a clamp from 200 to 280 with clearance 3 blocks 197 to
    // 283.
    const double cx = at.minX - ClampClearance(), cy = at.minY - ClampClearance();
    switch (v.edge) {
        case 1: SetBox(0, cy, v.zx, around ? v.L : cy + v.zy, box); return 1;
        case 2: SetBox(v.W - v.zx, cy, v.W, around ? v.L : cy + v.zy, box); return 1;
        case 3: SetBox(cx, v.L - v.zy, around ? v.W : cx + v.zx, v.L, box); return 1;
        case 4: SetBox(cx, 0, around ? v.W : cx + v.zx, v.zy, box); return 1;
        default: return 0;
    }
}

int CompactItemsXY(PlacedItem* f, PlacedItem* m, double* dx, double* dy, double limitX, double limitY) {
    NestBox mb;
    GetPlacedItemsBoxA(m, &mb);
    // A negative limit means none; the items' box can reach a little past
    // the sheet's edge (the corners of a turned circle's polygon stand off
    // the circle), and then they may not slide at all, not without end.
    if (limitX < -0.0001) limitX = std::fmax(mb.minX, 0.0);
    if (limitY < -0.0001) limitY = std::fmax(mb.minY, 0.0);
    // Tries one axis order on the items themselves and moves them back by the same amounts, so
    // both orders start from the same position.
    auto order = [&](bool xFirst, double* ox, double* oy) {
        double first = 0, second = 0, c = 0;
        if (xFirst) {
            // c is what the clamps allow and becomes the limit of the item slide. It is 0 when the
            // items already overlap a zone, so the return value is not needed.
            ClampSlideDistanceX(m, &c, limitX);
            if (ItemSlideDistanceX(f, m, &first, c)) {
                // The first slide ends 0.0002 short of contact, because a mover that touches would
                // end the second slide at shift 0.
                if (first > 0.0002) first -= 0.0002;
            } else {
                first = 0;
            }
            MovePlacedItemX(m, -first);
            ClampSlideDistanceY(m, &c, limitY);
            if (!ItemSlideDistanceY(f, m, &second, c)) second = 0;
            MovePlacedItemY(m, -second);
            MovePlacedItem(m, first, second);
            *ox = first;
            *oy = second;
        } else {
            ClampSlideDistanceY(m, &c, limitY);
            if (ItemSlideDistanceY(f, m, &first, c)) {
                if (first > 0.0002) first -= 0.0002;
            } else {
                first = 0;
            }
            MovePlacedItemY(m, -first);
            ClampSlideDistanceX(m, &c, limitX);
            if (!ItemSlideDistanceX(f, m, &second, c)) second = 0;
            MovePlacedItemX(m, -second);
            MovePlacedItem(m, second, first);
            *ox = second;
            *oy = first;
        }
        if (*ox < 0.0001) *ox = 0;
        if (*oy < 0.0001) *oy = 0;
    };
    double x1, y1, x2, y2;
    order(true, &x1, &y1);
    order(false, &x2, &y2);
    // The longer total move wins and a tie goes to the y-first order: (30, 0) against (10, 40) is
    // 30 to about 41.2, so the second is taken.
    if (std::hypot(x1, y1) > std::hypot(x2, y2)) {
        *dx = x1;
        *dy = y1;
    } else {
        *dx = x2;
        *dy = y2;
    }
    return 1;
}

}  // namespace tsl
