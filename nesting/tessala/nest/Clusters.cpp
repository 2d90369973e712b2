// Clusters and auto-clusters (see Clusters.h).
#include "nesting/tessala/nest/Clusters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"

namespace tsl {
namespace {

// Works out shapes for clusters of type 2 by nesting their members on trial rectangles, then
// shares those shapes with the part types that refer to the clusters. BuildClusters borrows the
// engine's global run state for the trials, so for each such cluster it saves that state, calls
// the registered nester and puts the state back. FitsStock decides whether an arrangement may be
// kept, and Link hands the resulting shape pointers to the references. The nester has to be set
// before BuildClusters runs, and AddTurnedClusterShapes belongs after it, since it turns the
// shapes found there.
ClusterTrialNester gNester = nullptr;

constexpr double kQuarter = 1.5707963267948966;

// An arrangement fits a stock sheet, or an irregular stock large enough.
bool FitsStock(const NestBox& box, bool mayTurn) {
    const EngineState& e = Engine();
    for (const StockSheet* s = e.stockSheets; s; s = s->next) {
        NestBox sheet;
        SetBox(0, 0, s->usableX, s->usableY, &sheet);
        if (mayTurn ? BoxFitsEitherWay(&box, &sheet) : BoxFitsInBox(&box, &sheet)) return true;
    }
    for (const IrStock* s = e.irStocks; s; s = s->next) {
        if (!(mayTurn ? BoxFitsEitherWay(&box, &s->box) : BoxFitsInBox(&box, &s->box))) continue;
        // Past the box test an irregular stock is judged by area alone: an outline of area 60 in a
        // 10 x 10 box refuses an 8 x 8 arrangement (64) but takes an 8 x 7 one (56).
        if (s->outline && std::fabs(s->outline->area) + 1e-8 > box.area) return true;
    }
    return false;
}

// References are matched to clusters by name, ignoring case, and share the cluster's shape pointer
// rather than own a copy. A reference without a match keeps what it had.
void Link(PartRef* list) {
    for (PartRef* r = list; r; r = r->next)
        for (NestCluster* ref = r->partType->clusters; ref; ref = ref->next)
            for (NestCluster* c = Engine().clusters; c; c = c->next)
                if (EqualsNoCase(c->name, ref->name)) ref->shape = c->shape;
}

}  // namespace

void SetClusterTrialNester(ClusterTrialNester nester) { gNester = nester; }

void BuildClusters() {
    EngineState& e = Engine();
    for (NestCluster* cl = e.clusters; cl;) {
        // Read before the work starts, because the cluster may be unlinked at the end of this
        // pass.
        NestCluster* nextCluster = cl->next;
        if (cl->type != 2 || !cl->shape) {
            cl = nextCluster;
            continue;
        }
        // The run state set aside for the trials.
        PartRef* savedRun = e.runPartList;
        ClampGroup* savedClamps = e.clampGroups;
        NestParameters savedParams = e.params;
        const int32_t savedGroup = e.groupPacking;
        NestCluster* savedClusters = e.clusters;
        StockSheet* savedSheet = e.currentSheet;
        e.runPartList = nullptr;
        e.clampGroups = nullptr;
        // With no borders the whole trial rectangle is usable, so its size depends on the members
        // alone.
        e.params.borderLeft = e.params.borderRight = e.params.borderBottom = e.params.borderTop = 0;
        e.groupPacking = 0;
        e.clusters = nullptr;
        struct Member {
            PartType* pt;
            int32_t saved, count;
        };
        std::vector<Member> members;
        for (PartEntry* m = cl->shape->members; m; m = m->next) {
            auto it = std::find_if(members.begin(), members.end(), [&](const Member& x) {
                return EqualsNoCase(x.pt->name, m->partType->name);
            });
            // A part type may stand in several entries. Adding it twice would save the quantity
            // already zeroed below, and the real one would be lost.
            if (it != members.end()) continue;
            members.push_back({m->partType, m->partType->quantityLeft, 0});
            m->partType->quantityLeft = 0;
            m->partType->savedClusters = m->partType->clusters;
            m->partType->clusters = nullptr;
            PartRef* r = NewPartRef();
            r->partType = m->partType;
            PartRef** t = &e.runPartList;
            while (*t) t = &(*t)->next;
            *t = r;
        }
        double A = 0, W = 0, H = 0, g = 0;
        bool first = true;
        for (Member& mb : members)
            for (PartEntry* m = cl->shape->members; m; m = m->next) {
                if (!EqualsNoCase(m->partType->name, mb.pt->name)) continue;
                for (const NestPlacement* p = m->placements; p; p = p->next) {
                    // Counts one part per placement over all entries of the same name: entries
                    // with 2 and 1 placements give 3. The count is kept apart because quantityLeft
                    // is used up by a trial.
                    ++mb.pt->quantityLeft;
                    ++mb.count;
                    const NestShape* single = mb.pt->shapesByKind[0];
                    if (!single) continue;
                    const double w = single->box.width, h = single->box.height;
                    A += w * h;
                    if (first || w > W + 0.0001) W = first ? w : std::max(W, w);
                    if (first || h > H + 0.0001) H = first ? h : std::max(H, h);
                    if (first || std::min(w, h) < g - 0.0001) g = std::min(w, h);
                    first = false;
                }
            }
        // Trial rectangles get twice the summed box area of the members, which leaves room for
        // gaps.
        A *= 2;
        StockSheet* trial = NewStockSheet();
        double x = W, y = W > 0 ? A / W : 0;
        PlacedItem* held = nullptr;
        double heldArea = 0;
        NestBox heldBox;
        while (W > 0 && y >= H) {
            trial->usableX = trial->width = x;
            trial->usableY = trial->length = y;
            trial->quantity = trial->quantityLeft = 1;
            e.currentSheet = trial;
            UsedExtent() = NestBox();
            for (Member& mb : members) mb.pt->quantityLeft = mb.count;
            SheetNest* result = gNester ? gNester(trial) : nullptr;
            bool done = result && result->items;
            // A trial counts only when it placed something and no member has quantity left; a
            // partial arrangement is dropped.
            for (const Member& mb : members) done = done && mb.pt->quantityLeft < 1;
            if (done) {
                NestBox box;
                if (e.gridNesting) GetPlacedItemsBoxA(result->items, &box);
                else GetPlacedItemsBox(result->items, &box);
                const bool turn = ItemsAllowAngle(result->items, kQuarter) != 0;
                // Only an arrangement smaller by more than 0.0001 replaces the held one, so on a
                // tie the earlier, narrower trial stays. The items are duplicated because the nest
                // they belong to is freed after each trial.
                if (FitsStock(box, turn) && (!held || heldArea > box.area + 0.0001)) {
                    FreePlacedItemList(held);
                    held = DupPlacedItemList(result->items);
                    heldArea = box.area;
                    heldBox = box;
                }
            }
            FreeSheetNestList(result);
            x += g;
            // The width grows by the smallest member side while the height shrinks to keep the
            // area. When the height first drops below H, one last trial runs at exactly H. For a
            // single 5 x 2 member (A = 20, g = 2) the trials are 5 x 4, 7 x 2.86, 9 x 2.22 and 11
            // x 2; at width 13 the height 1.54 ends the loop.
            const double F = A / x;
            if (F >= H) y = F;
            else if (A / (x - g) >= H) y = H;
            else y = F;
            // Without a positive step the width would stay the same and the loop would never end.
            if (g <= 0) break;
        }
        e.currentSheet = savedSheet;
        if (!held) ReportError(652, "AUTO_CLUSTER1");
        if (heldArea > 0.0001) {
            NestShape* s = NewNestShape();
            s->kind = 10;
            s->box = heldBox;
            s->outline = BoxToPolygon(&heldBox);
            ComputePolygonArea(s->outline);
            for (PlacedItem* it = held; it; it = it->next)
                for (const NestPlacement* ip = it->placements; ip; ip = ip->next)
                    for (const PartEntry* m = it->shape->members; m; m = m->next)
                        for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                            // The held items are flattened to one entry per part: a shape with two
                            // member placements, laid three times, gives six entries. Each copy
                            // combines the member's place in its shape with the shape's place in
                            // the arrangement.
                            NestPlacement* c = DupPlacement(mp);
                            c->next = nullptr;
                            const PolyVertex* v0 = m->partType->outline->head;
                            ComposePlacement(c, ip, v0->x, v0->y, it->shape->box.minX, it->shape->box.minY);
                            s->members = LinkPartEntry(s->members, MakePartEntry(m->partType, 1, c));
                        }
            UpdateShapeBox(s);
            // Written again after UpdateShapeBox so that the shape keeps the box its arrangement
            // was measured and checked against the stock with.
            s->box = heldBox;
            UpdateShapeBoxA(s);
            UpdateShapeBoxB(s);
            FreeNestShape(cl->shape);
            cl->shape = s;
        }
        FreePlacedItemList(held);
        for (Member& mb : members) {
            mb.pt->quantityLeft = mb.saved;
            mb.pt->clusters = mb.pt->savedClusters;
            mb.pt->savedClusters = nullptr;
        }
        FreePartRefList(e.runPartList);
        e.runPartList = savedRun;
        e.clampGroups = savedClamps;
        e.params = savedParams;
        e.groupPacking = savedGroup;
        // The real cluster list has to be back before the removal below, which unlinks the cluster
        // from it.
        e.clusters = savedClusters;
        if (heldArea <= 0.0001) {
            // The cluster leaves the job.
            for (const Member& mb : members) {
                NestCluster** link = &mb.pt->clusters;
                while (*link) {
                    if (EqualsNoCase((*link)->name, cl->name)) {
                        NestCluster* gone = *link;
                        *link = gone->next;
                        // Cut off from its list first, so that only this reference is freed and
                        // not those after it.
                        gone->next = nullptr;
                        FreeClusterList(gone);
                    } else {
                        link = &(*link)->next;
                    }
                }
            }
            FreeNestShape(cl->shape);
            cl->shape = nullptr;
            UnlinkCluster(&e.clusters, cl);
        }
        cl = nextCluster;
    }
    // Replaced shapes have been freed by now, so the references of the run's parts must be pointed
    // at the new ones.
    Link(e.runPartList);
}

// Safe to repeat for clusters already turned, as an existing turned shape is kept. For the same
// reason it must not run before BuildClusters, which replaces shapes without touching turnedShape.
// References share the cluster's turned shape.
void AddTurnedClusterShapes() {
    EngineState& e = Engine();
    for (NestCluster* c = e.clusters; c; c = c->next)
        if (c->shape && !c->turnedShape && ShapeAllowsAngle(c->shape, kQuarter)) c->turnedShape = TurnShape90(c->shape);
    for (PartRef* r = e.runPartList; r; r = r->next)
        for (NestCluster* ref = r->partType->clusters; ref; ref = ref->next) {
            if (ref->turnedShape) continue;
            for (NestCluster* c = e.clusters; c; c = c->next)
                if (EqualsNoCase(c->name, ref->name)) ref->turnedShape = c->turnedShape;
        }
}

}  // namespace tsl
