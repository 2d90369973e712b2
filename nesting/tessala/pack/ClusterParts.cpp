// Cluster part types and part-type switches (see ClusterParts.h).
#include "nesting/tessala/pack/ClusterParts.h"

#include <cmath>
#include <utility>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// wrapState is 1 while no cluster part types are in play, 2 from MakeClusterPartTypes until
// UnwrapClusterPartTypes. The parts list outlives that round trip, so a later round finds the
// types already made.
struct ClusterPartState {
    PartRef* parts = nullptr;
    int32_t wrapState = 1;
};

ClusterPartState& State() {
    static ClusterPartState s;
    return s;
}

NestCluster* ClusterByName(const char* name) {
    for (NestCluster* c = Engine().clusters; c; c = c->next)
        if (EqualsNoCase(c->name, name)) return c;
    return nullptr;
}

// The angles of `angles` that the cluster member also allows, relative to
// its placement in the cluster.
void KeepCommonAngles(ValueNode** angles, const PartType* member, const NestPlacement* placement) {
    // A copy, because the loop below shifts its values and the member's own list must stay as it
    // is.
    ValueNode* allowed = CopyValueList(member->angles);
    const double own = placement ? placement->angle : 0;
    // A member laid turned inside the cluster shifts its allowed angles back by that turn. With 0
    // and 90 degrees allowed and the member laid at 90, the cluster may take -90 (normalized) and
    // 0: at 0 the member stands at 90. The cosine test also treats a full turn as no turn.
    if (std::fabs(std::cos(own) - 1) > 0.0001)
        for (ValueNode* v = allowed; v; v = v->next) v->value = NormalizeAngle(v->value - own);
    for (ValueNode* v = *angles; v;) {
        // Read before the node is unlinked and freed. Its next is cleared too, so that freeing it
        // does not take the rest of the list along.
        ValueNode* next = v->next;
        if (AngleNotInList(allowed, v->value)) {
            UnlinkAngleNode(angles, v);
            v->next = nullptr;
            FreeAngleList(v);
        }
        v = next;
    }
    FreeAngleList(allowed);
}

PartType* MakeClusterPartType(const NestCluster* ref) {
    const NestCluster* cl = ClusterByName(ref->name);
    if (!cl || !cl->shape) return nullptr;
    PartType* pt = NewPartType();
    pt->clusterWork2 = 1;
    CopyCut(pt->name, sizeof pt->name, cl->name);
    CopyCut(pt->displayName, sizeof pt->displayName, cl->name);
    if (ClusterQtyOf(cl->name) > 0) {
        pt->quantity = ClusterQtyOf(cl->name);
        pt->quantityLeft = ClusterQtyLeftOf(cl->name);
        pt->clusterCounter = ClusterSecondCountOf(cl->name);
        pt->nestedCount = ClusterNestedOf(cl->name);
    } else {
        // As many copies as the scarcest member allows.
        int32_t least = -1;
        for (const PartEntry* m = cl->shape->members; m; m = m->next) {
            const int32_t k = ClusterMemberCount(cl, m->partType);
            if (k <= 0) continue;
            // Whole clusters only: a member with 7 left and 2 per cluster allows 3, another with 4
            // left and 1 per cluster allows 4, so the quantity is 3. If no member counts, least
            // stays -1 and the quantity becomes 0.
            const int32_t n = m->partType->quantityLeft / k;
            if (least < 0 || n < least) least = n;
        }
        pt->quantityLeft = pt->quantity = least < 0 ? 0 : least;
    }
    // The spaced box serves as every outline. Each field gets its own copy because ExchangeSets
    // frees the derived outlines one by one.
    pt->outline = BoxToPolygon(&cl->shape->spacedBox);
    ComputePolygonArea(pt->outline);
    pt->cutOutline = CopyPolygon(pt->outline);
    pt->spacedOutline = CopyPolygon(pt->outline);
    pt->leadinOutline = CopyPolygon(pt->outline);
    pt->leadinSpacedOutline = CopyPolygon(pt->outline);
    pt->outsideContour = PolygonToContour(pt->outline);
    pt->cutContour = PolygonToContour(pt->spacedOutline);
    pt->outlineArea = pt->netOutlineArea = pt->outline->area;
    pt->grainAngle = kNoGrain;

    // Mode 8 puts no limit on the angles and remains if every member has it. The first member in
    // another mode supplies the list, and later ones can only remove angles from it.
    pt->angleMode = 8;
    bool first = true;
    pt->priority = cl->shape->members ? cl->shape->members->partType->priority : 0;
    for (const PartEntry* m = cl->shape->members; m; m = m->next) {
        const PartType* mt = m->partType;
        // The cluster takes the lowest priority number among its members.
        if (mt->priority < pt->priority) pt->priority = mt->priority;
        if (mt->angleMode == 8) continue;
        if (first) {
            pt->angles = CopyValueList(mt->angles);
            pt->angleMode = 0;
            first = false;
        } else {
            KeepCommonAngles(&pt->angles, mt, m->placements);
        }
    }
    return pt;
}

}  // namespace

PartRef*& ClusterPartTypes() { return State().parts; }
int32_t& ClusterWrapState() { return State().wrapState; }
void ResetClusterParts() { State() = ClusterPartState{}; }

int MakeClusterPartTypes() {
    ClusterPartState& s = State();
    // A second call without UnwrapClusterPartTypes in between is reported as an error.
    if (s.wrapState != 1) ReportError(652, "CLS-4");
    for (const PartRef* r = PlaceRun().sheetPartList; r; r = r->next) {
        for (const NestCluster* c = r->partType->clusters; c; c = c->next) {
            // One part type per cluster, its name compared without regard to case.
            bool known = false;
            for (const PartRef* m = s.parts; m && !known; m = m->next) known = EqualsNoCase(m->partType->name, c->name);
            // A known cluster keeps its existing part type, quantities included; nothing is
            // recomputed for it.
            if (known) continue;
            PartType* pt = MakeClusterPartType(c);
            if (!pt) continue;
            PartRef* node = NewPartRef();
            node->partType = pt;
            s.parts = InsertPartRefByArea(s.parts, node);
        }
    }
    s.wrapState = 2;
    return InitSingleShapes(s.parts);
}

void UnwrapClusterItems(PlacedItem** items) {
    PlacedItem* out = nullptr;
    for (const PlacedItem* it = *items; it; it = it->next) {
        PlacedItem* copy = DupPlacedItem(it);
        copy->next = nullptr;
        const PartEntry* m = it->shape ? it->shape->members : nullptr;
        const PartType* pt = m ? m->partType : nullptr;
        // The mark is tested before the name, so a real part that shares a cluster's name is left
        // alone.
        const NestCluster* cl = pt && pt->clusterWork2 == 1 ? ClusterByName(pt->name) : nullptr;
        if (cl && cl->shape && pt->outline) {
            const PolyVertex* v0 = pt->outline->head;
            const NestBox& oldBox = it->shape->box;
            // First the cluster part type's own placement on the sheet ...
            ComposePlacementList(m->placements, copy->placements, v0->x, v0->y, oldBox.minX, oldBox.minY);
            // ... then its reference point moved to the cluster shape's origin.
            NestPlacement zero;
            ComposePlacementList(&zero, copy->placements, cl->shape->box.minX, cl->shape->box.minY, v0->x,
                                 v0->y);
            // The shape is borrowed from the cluster, so all items unwrapped from it share one
            // shape.
            copy->shape = cl->shape;
        }
        AppendPlacedItem(&out, copy);
    }
    FreePlacedItemList(*items);
    *items = out;
}

void UnwrapClusterPartTypes(PlacedItem** items) {
    UnwrapClusterItems(items);
    for (PlacedItem* it = *items; it; it = it->next) {
        if (!it->shape) continue;
        for (NestHole* h = it->shape->holes; h; h = h->next)
            for (SheetNest* n = h->nests; n; n = n->next) UnwrapClusterItems(&n->items);
    }
    if (State().wrapState == 2) State().wrapState = 1;
}

// A contour of a single element can close only as a full circle. Under grid nesting the cut
// contour must be one as well.
int IsCirclePart(const PartType* pt) {
    if (!pt || !pt->outsideContour || pt->outsideContour->count != 1) return 0;
    if (Engine().gridNesting && (!pt->cutContour || pt->cutContour->count != 1)) return 0;
    return 1;
}

int FirstTypeIsCircle() {
    const PartRef* r = PlaceRun().sheetPartList;
    return r ? IsCirclePart(r->partType) : 0;
}

int GroupSetActive(const PartType* pt) { return pt->groupSetActive; }

namespace {

// Its own inverse for the swapped fields, so callers must guard against running it twice. The four
// derived outlines are not swapped but freed and rebuilt from the outline now active, which leaves
// earlier pointers to them dangling.
void ExchangeSets(PartType* p) {
    std::swap(p->outline, p->groupOutline);
    FreePolygonList(p->cutOutline);
    FreePolygonList(p->spacedOutline);
    FreePolygonList(p->leadinOutline);
    FreePolygonList(p->leadinSpacedOutline);
    p->cutOutline = p->outline ? CopyPolygon(p->outline) : nullptr;
    p->spacedOutline = p->outline ? CopyPolygon(p->outline) : nullptr;
    p->leadinOutline = p->outline ? CopyPolygon(p->outline) : nullptr;
    p->leadinSpacedOutline = p->outline ? CopyPolygon(p->outline) : nullptr;
    std::swap(p->referenceAngle, p->groupBaseAngle);
    std::swap(p->preferredAngle, p->groupPreferredAngle);
    for (int i = 0; i < 10; ++i) std::swap(p->shapesByKind[i], p->shapesByKind2[i]);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c) std::swap(p->pairShapes[r][c], p->pairShapes2[r][c]);
    std::swap(p->BoxLike, p->groupBoxLike);
}

}  // namespace

void SwapToSecondOutline(PartType* pt) {
    // Without this check a repeated call would exchange the sets back while the flag still said
    // the second one was active.
    if (pt->groupSetActive) return;
    ExchangeSets(pt);
    pt->groupSetActive = 1;
}

void SwapBackSecondOutline(PartType* pt) {
    if (pt->groupSetActive != 1) return;
    ExchangeSets(pt);
    pt->groupSetActive = 0;
}

// Tries the parts one at a time in list order and stops at the first that PlaceSheetSizedPart
// places; its items are appended to *out.
void PlaceSheetSizedFirst(PartRef* parts, StockSheet* sheet, PlacedItem** out, int qtyMode) {
    EngineState& e = Engine();
    PartRef* kept = PlaceRun().sheetPartList;
    e.params.searchStage = 1;
    PlaceRun().remainderFill = 0;
    // A one-node list on the stack stands in for the sheet's part list, so each trial sees a
    // single part type. It must be replaced before returning, hence the loop is left by break.
    PartRef one;
    PlaceRun().sheetPartList = &one;
    for (PartRef* r = parts; r; r = r->next) {
        PartType* pt = r->partType;
        // In mode 1 the extra quantity counts too: with 0 left and 2 extra the part is tried, in
        // other modes it is skipped.
        const int32_t q = qtyMode == 1 ? pt->quantityLeft + pt->extraLeft : pt->quantityLeft;
        if (q <= 0) continue;
        one.partType = pt;
        one.next = nullptr;
        SheetNest* result = NewSheetNest();
        if (PlaceSheetSizedPart(sheet, result) == 1) {
            AppendPlacedItem(out, result->items);
            // The items now belong to *out; clearing the pointer keeps them from being freed with
            // the nest.
            result->items = nullptr;
            FreeSheetNestList(result);
            break;
        }
        FreeSheetNestList(result);
    }
    // Only the list is put back: the ranking switches stay as set here.
    PlaceRun().sheetPartList = kept;
}

}  // namespace tsl
