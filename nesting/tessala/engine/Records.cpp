// Allocators and freers of the engine records (see Records.h).
#include "nesting/tessala/engine/Records.h"

#include <new>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Pool.h"

namespace tsl {

// ---- Allocators -------------------------------------------------------------

NestPolygon* NewPolygon() { return PoolNew<NestPolygon>(); }
PolyVertex* NewVertex() { return PoolNew<PolyVertex>(); }
NestContour* NewContour() { return PoolNew<NestContour>(); }
ArcVertex* NewArcVertex() { return PoolNew<ArcVertex>(); }
NestPlacement* NewPlacement() { return PoolNew<NestPlacement>(); }
ValueNode* NewValueNode() { return PoolNew<ValueNode>(); }
// Coordinate nodes are the same type as value nodes, so FreeValueList takes either.
ValueNode* NewCoordNode() { return PoolNew<ValueNode>(); }
PointNode* NewPointNode() { return PoolNew<PointNode>(); }
BoxNode* NewBoxNode() { return PoolNew<BoxNode>(); }
NameNode* NewNameNode() { return PoolNew<NameNode>(); }
PlacementGroup* NewPlacementGroup() { return PoolNew<PlacementGroup>(); }
PlaceCandidate* NewPlaceCandidate() { return PoolNew<PlaceCandidate>(); }
TaggedRef* NewTaggedRef() { return PoolNew<TaggedRef>(); }
SweepEvent* NewCrossingNode() { return PoolNew<SweepEvent>(); }
SweepEdge* NewEdgeNode() { return PoolNew<SweepEdge>(); }

ProfileElement* NewProfileElement() { return PoolNew<ProfileElement>(); }
ProfileSet* NewProfileSet() { return PoolNew<ProfileSet>(); }
NestTool* NewTool() { return PoolNew<NestTool>(); }
Toolhit* NewToolhit() { return PoolNew<Toolhit>(); }
InputPart* NewInputPart() { return PoolNew<InputPart>(); }
InputCluster* NewInputCluster() { return PoolNew<InputCluster>(); }
NestClamp* NewClamp() { return PoolNew<NestClamp>(); }
IrStockInput* NewIrStockInput() { return PoolNew<IrStockInput>(); }

// Recycled blocks keep old contents, hence the explicit zeros. The largest block of 6000 bytes
// holds 750 angles; 751 would ask for 6008 and end the run with error 652. FreeInputParts gives
// the block back as angleCount * 8 bytes, so that count must equal the one used here.
double* NewAngleArray(int32_t count) {
    auto* block = static_cast<double*>(PoolAlloc(count * 8));
    for (int32_t i = 0; i < count; ++i) new (&block[i]) double(0.0);
    return block;
}

PartRef* NewPartRef() { return PoolNew<PartRef>(); }
PartType* NewPartType() { return PoolNew<PartType>(); }
StockSheet* NewStockSheet() { return PoolNew<StockSheet>(); }
IrStock* NewIrStock() { return PoolNew<IrStock>(); }
NestLayout* NewLayout() { return PoolNew<NestLayout>(); }
PartEntry* NewPartEntry() { return PoolNew<PartEntry>(); }
PartEntryGroup* NewPartEntryGroup() { return PoolNew<PartEntryGroup>(); }
PlacementRun* NewPlacementRun() { return PoolNew<PlacementRun>(); }
PlacementGrid* NewPlacementGrid() { return PoolNew<PlacementGrid>(); }

NestShape* NewNestShape() { return PoolNew<NestShape>(); }
PlacedItem* NewPlacedItem() { return PoolNew<PlacedItem>(); }
SheetNest* NewSheetNest() { return PoolNew<SheetNest>(); }
NestRegion* NewRegion() { return PoolNew<NestRegion>(); }
NestHole* NewHole() { return PoolNew<NestHole>(); }
NestCluster* NewCluster() { return PoolNew<NestCluster>(); }
ClampGroup* NewClampGroup() { return PoolNew<ClampGroup>(); }

// ---- Freers -----------------------------------------------------------------

namespace {

// Walks a plain list, releasing each node after `own` released what it owns.
template <class T, class Own>
void FreeList(T* list, Own own) {
    // `next` is read first because releasing a block overwrites its first word with the free-list
    // link. `own` runs while the node is still linked, which FreePlacedShapeItems relies on to
    // look at later items, and it must not release any of them.
    while (list) {
        T* next = list->next;
        own(list);
        list->next = nullptr;
        PoolDelete(list);
        list = next;
    }
}

template <class T>
void FreePlainList(T* list) {
    FreeList(list, [](T*) {});
}

// The count ends the walk, since a ring has no null at its end. A count of 1 releases one vertex
// and leaves the rest, as ReadVecContours needs for a closing point; a count above the ring's size
// would visit released vertices. A null start does nothing.
template <class V>
void FreeRing(V* first, int32_t count) {
    V* v = first;
    for (int32_t i = 0; i < count && v; ++i) {
        V* next = v->next;
        v->next = nullptr;
        PoolDelete(v);
        v = next;
    }
}

}  // namespace

void FreeVertices(PolyVertex* first, int32_t count) { FreeRing(first, count); }
void FreeArcVertices(ArcVertex* first, int32_t count) { FreeRing(first, count); }

void FreePolygonList(NestPolygon* list) {
    FreeList(list, [](NestPolygon* p) { FreeVertices(p->head, p->count); });
}

void FreeContourList(NestContour* list) {
    FreeList(list, [](NestContour* c) { FreeArcVertices(c->head, c->count); });
}

void FreePlacementList(NestPlacement* list) { FreePlainList(list); }
void FreeValueList(ValueNode* list) { FreePlainList(list); }
void FreeAngleList(ValueNode* list) { FreePlainList(list); }
void FreePointList(PointNode* list) { FreePlainList(list); }
void FreePointNodeList(PointNode* list) { FreePlainList(list); }
void FreeBoxList(BoxNode* list) { FreePlainList(list); }
void FreeNameList(NameNode* list) { FreePlainList(list); }
// Empties all candidates first and then releases them as a plain list; the cleared pointers keep
// released lists from being reachable in between.
void FreePlaceCandidates(PlaceCandidate* list) {
    for (PlaceCandidate* c = list; c; c = c->next) {
        FreePlacementList(c->placements);
        FreePolygonList(c->outline);
        FreePolygonList(c->outlineRest);
        c->placements = nullptr;
        c->outline = c->outlineRest = nullptr;
    }
    FreePlainList(list);
}
void FreeCrossingList(SweepEvent* list) { FreePlainList(list); }
void FreeTaggedRefList(TaggedRef* list) { FreePlainList(list); }
void FreeEdgeList(SweepEdge* list) { FreePlainList(list); }
void FreeClampList(NestClamp* list) { FreePlainList(list); }
void FreePlacementRuns(PlacementRun* list) { FreePlainList(list); }
void FreePlacementGrids(PlacementGrid* list) { FreePlainList(list); }

void FreePlacementGroupList(PlacementGroup* list) {
    FreeList(list, [](PlacementGroup* g) { FreePlacementList(g->placements); });
}

void FreeToolhitList(Toolhit* list) {
    FreeList(list, [](Toolhit* t) { FreePlacementList(t->locations); });
}

void FreeProfileElements(ProfileElement* list) {
    FreeList(list, [](ProfileElement* e) { FreeToolhitList(e->toolhits); });
}

// The chain runs from set to elements to tool hits to locations, so one call here releases the
// whole tree.
void FreeProfileSets(ProfileSet* list) {
    FreeList(list, [](ProfileSet* s) { FreeProfileElements(s->elements); });
}

void FreeToolList(NestTool* list) {
    FreeList(list, [](NestTool* t) {
        FreeProfileElements(t->elements);
        FreeContourList(t->contour);
    });
}

void FreeInputParts(InputPart* list) {
    FreeList(list, [](InputPart* p) {
        FreeProfileSets(p->outline);
        FreeProfileSets(p->leadins);
        FreeProfileSets(p->looseElements);
        // The pool picks the free list by size, so the size must match the allocation: 3 angles
        // are 24 bytes and go to list 12.
        if (p->angleCount > 0 && p->angles) PoolFree(p->angles, p->angleCount * 8);
    });
}

void FreeInputClusters(InputCluster* list) {
    FreeList(list, [](InputCluster* c) {
        FreeNameList(c->memberNames);
        FreePlacementList(c->memberPlacements);
    });
}

void FreeIrStockInputs(IrStockInput* list) {
    FreeList(list, [](IrStockInput* s) {
        FreeProfileSets(s->outline);
        FreeProfileSets(s->looseElements);
    });
}

// Releases the references and leaves the part types alone, which suits a list that shares its
// types with another one; FreePartTypes releases both.
void FreePartRefList(PartRef* list) { FreePlainList(list); }

// A part type must be reached through just one reference here, or its block would be released
// twice. Releasing a type's shapes walks the engine's part lists, so these must not still lead to
// nodes already released by this loop.
void FreePartTypes(PartRef* list) {
    FreeList(list, [](PartRef* r) {
        if (r->partType) FreePartType(r->partType);
    });
}

namespace {

// Clears every reference to `shape` that a part type's tables hold.
void ClearShapeSlots(PartType* t, const NestShape* shape) {
    // The search goes on after a match, because one shape may sit in several slots.
    for (auto& row : t->pairShapes)
        for (NestShape*& s : row)
            if (s == shape) s = nullptr;
    for (auto& row : t->pairShapes2)
        for (NestShape*& s : row)
            if (s == shape) s = nullptr;
    for (NestShape*& s : t->shapesByKind)
        if (s == shape) s = nullptr;
    for (NestShape*& s : t->shapesByKind2)
        if (s == shape) s = nullptr;
    for (NestShape*& s : t->previousShapes)
        if (s == shape) s = nullptr;
}

void ClearClusterShape(NestCluster* c, const NestShape* shape) {
    for (; c; c = c->next) {
        if (c->shape == shape) c->shape = nullptr;
        if (c->turnedShape == shape) c->turnedShape = nullptr;
    }
}

// Releases a shape and clears every reference to it: in `owner` (which may
// be off every list while it is dropped) and in all part types and clusters
// of the job, so no table keeps a dangling shape.
void ReleaseShapeEverywhere(PartType* owner, NestShape* shape) {
    if (!shape) return;
    ClearShapeSlots(owner, shape);
    EngineState& e = Engine();
    // A part type may appear on more than one of these lists; clearing it again changes nothing.
    for (PartRef* list : {e.allParts, e.runPartList, e.runPartListCopy}) {
        for (PartRef* r = list; r; r = r->next) {
            if (!r->partType) continue;
            ClearShapeSlots(r->partType, shape);
            ClearClusterShape(r->partType->clusters, shape);
        }
    }
    ClearClusterShape(owner->clusters, shape);
    ClearClusterShape(e.clusters, shape);
    // This comes last, once the slots and clusters searched above no longer hold the pointer.
    FreeNestShape(shape);
}

}  // namespace

// Covers three of the five shape tables; FreePartTypeShapes has the other two. Each release also
// nulls the current slot and any other slot with the same shape, so a shape found in both
// shapesByKind and pairShapes is released by the second loop, and the third loop finds null there.
void FreePairShapes(PartType* t) {
    for (NestShape*& s : t->previousShapes) {
        NestShape* shape = s;
        if (shape) ReleaseShapeEverywhere(t, shape);
    }
    for (NestShape*& s : t->shapesByKind) {
        NestShape* shape = s;
        if (shape) ReleaseShapeEverywhere(t, shape);
    }
    for (auto& row : t->pairShapes) {
        for (NestShape*& s : row) {
            NestShape* shape = s;
            if (shape) ReleaseShapeEverywhere(t, shape);
        }
    }
}

void FreePartTypeShapes(PartType* t) {
    for (NestShape*& s : t->shapesByKind2) {
        NestShape* shape = s;
        if (shape) ReleaseShapeEverywhere(t, shape);
    }
    for (auto& row : t->pairShapes2) {
        for (NestShape*& s : row) {
            NestShape* shape = s;
            if (shape) ReleaseShapeEverywhere(t, shape);
        }
    }
    // Already empty when FreePairShapes ran just before, as in FreePartType; the loop matters when
    // this function is called alone.
    for (NestShape*& s : t->previousShapes) {
        NestShape* shape = s;
        if (shape) ReleaseShapeEverywhere(t, shape);
    }
}

void FreePartType(PartType* t) {
    if (!t) return;
    FreeAngleList(t->angles);
    t->angles = nullptr;
    // The shapes go before the clusters, because ReleaseShapeEverywhere walks the type's own
    // cluster list to clear references and would otherwise read released nodes.
    FreePairShapes(t);
    FreePartTypeShapes(t);
    FreePlaceCandidates(t->candidates);
    FreeClusterList(t->clusters);
    FreeContourList(t->sourceContours);
    FreeContourList(t->outsideContour);
    FreeContourList(t->cutContour);
    FreeContourList(t->mirrorContour);
    for (NestPolygon* p : {t->outline, t->mirroredOutline, t->cutOutline, t->spacedOutline,
                           t->leadinOutline, t->leadinSpacedOutline, t->leadinRest,
                           t->leadinSpacedRest}) {
        FreePolygonList(p);
    }
    FreeHoleList(t->holes);
    FreeToolhitList(t->toolhits);
    FreePolygonList(t->groupOutline);
    // The count of 1 keeps the walk from following the vertex's next pointer; null is accepted.
    FreeVertices(t->groupVertex, 1);
    PoolDelete(t);
}

void FreeLayoutList(NestLayout* list) {
    FreeList(list, [](NestLayout* l) {
        FreePartEntryList(l->entries);
        FreePlacementGrids(l->grids);
        FreeBoxList(l->rectangles);
    });
}

// Nests are released through FreeSheetNestList, which leaves the placed shapes alone, as they may
// still be held by a part type's tables or a cluster.
void FreeStockSheetList(StockSheet* list) {
    FreeList(list, [](StockSheet* s) {
        FreeLayoutList(s->layouts);
        FreeSheetNestList(s->nests);
        FreeSheetNestList(s->previousNests);
        FreePointList(s->points);
        FreePlacementList(s->placements);
    });
}

void FreeIrStockList(IrStock* list) {
    FreeList(list, [](IrStock* s) {
        FreeContourList(s->contours);
        FreePolygonList(s->outline);
        FreeLayoutList(s->layouts);
        FreeSheetNestList(s->nests);
        FreeHoleList(s->holes);
        FreeSheetNestList(s->previousNests);
    });
}

void FreePartEntryList(PartEntry* list) {
    FreeList(list, [](PartEntry* e) { FreePlacementList(e->placements); });
}

void FreePartEntryGroups(PartEntryGroup* list) {
    FreeList(list, [](PartEntryGroup* g) { FreePartEntryList(g->entries); });
}

// Does not look for remaining references: ReleaseShapeEverywhere clears them before calling, and
// FreePlacedShapeItems first checks with ShapeIsHeld.
void FreeNestShape(NestShape* shape) {
    if (!shape) return;
    FreePolygonList(shape->outline);
    FreeHoleList(shape->holes);
    FreePartEntryList(shape->members);
    PoolDelete(shape);
}

// An item's shape is not released, unlike in FreePlacedShapeItems.
void FreePlacedItemList(PlacedItem* list) {
    FreeList(list, [](PlacedItem* i) {
        FreePlacementList(i->placements);
        FreePolygonList(i->outline);
    });
}

// Looks in the places that ReleaseShapeEverywhere clears for the job: the five tables and the
// clusters of part types on the three engine lists, and the engine's own clusters. A table added
// to one must be added to the other. Null would match an empty slot and count as held, so the
// caller tests for it first.
bool ShapeIsHeld(const NestShape* shape) {
    auto heldByType = [shape](const PartType* t) {
        for (const auto& row : t->pairShapes)
            for (const NestShape* s : row)
                if (s == shape) return true;
        for (const auto& row : t->pairShapes2)
            for (const NestShape* s : row)
                if (s == shape) return true;
        for (const NestShape* s : t->shapesByKind)
            if (s == shape) return true;
        for (const NestShape* s : t->shapesByKind2)
            if (s == shape) return true;
        for (const NestShape* s : t->previousShapes)
            if (s == shape) return true;
        for (const NestCluster* c = t->clusters; c; c = c->next)
            if (c->shape == shape || c->turnedShape == shape) return true;
        return false;
    };
    const EngineState& e = Engine();
    for (const PartRef* list : {e.allParts, e.runPartList, e.runPartListCopy})
        for (const PartRef* r = list; r; r = r->next)
            if (r->partType && heldByType(r->partType)) return true;
    for (const NestCluster* c = e.clusters; c; c = c->next)
        if (c->shape == shape || c->turnedShape == shape) return true;
    return false;
}

// Also releases shapes that no table or cluster holds. If three items share such a shape, the
// first releases it and nulls the pointer in the other two, which then skip this step; otherwise
// the same block would be released three times.
void FreePlacedShapeItems(PlacedItem* list) {
    FreeList(list, [](PlacedItem* i) {
        FreePlacementList(i->placements);
        FreePolygonList(i->outline);
        NestShape* shape = i->shape;
        i->shape = nullptr;
        // A held shape stays alive, since a table or cluster still points to it.
        if (!shape || ShapeIsHeld(shape)) return;
        // Later items of the same trial may refer to the shape as well.
        for (PlacedItem* later = i->next; later; later = later->next)
            if (later->shape == shape) later->shape = nullptr;
        FreeNestShape(shape);
    });
}

void FreeSheetNestList(SheetNest* list) {
    FreeList(list, [](SheetNest* n) {
        FreePlacedItemList(n->items);
        FreeRegionList(n->regions);
        FreeBoxList(n->rectangles);
    });
}

// For nests whose items may be the last users of their shapes; FreeSheetNestList is the
// counterpart that leaves shapes alone.
void FreeTrialSheetNests(SheetNest* list) {
    FreeList(list, [](SheetNest* n) {
        FreePlacedShapeItems(n->items);
        FreeRegionList(n->regions);
    });
}

void FreeRegionList(NestRegion* list) {
    FreeList(list, [](NestRegion* r) {
        FreeAngleList(r->angles);
        FreePolygonList(r->polygons);
        // The hole is a borrowed pointer, so it is dropped here and not released with the region.
        r->hole = nullptr;
    });
}

// Each hole takes its contents down with it: the groups with their entries and placements, and
// both nest lists with their items and regions.
void FreeHoleList(NestHole* list) {
    FreeList(list, [](NestHole* h) {
        FreeContourList(h->contour);
        FreeContourList(h->cutContour);
        for (NestPolygon* p : {h->outline, h->cutOutline, h->spacedOutline, h->spareOutline,
                               h->leadinOutline, h->leadinSpacedOutline}) {
            FreePolygonList(p);
        }
        FreePartEntryGroups(h->groups);
        FreeSheetNestList(h->nests);
        FreeSheetNestList(h->previousNests);
        FreeToolhitList(h->toolhits);
        // Not released here, in contrast to the two nest lists above; just the pointer is dropped.
        h->joinedNests = nullptr;
    });
}

// Clusters refer to shapes without owning them, so the pointers are dropped here. The shapes are
// released through the tables of a part type, and ReleaseShapeEverywhere then clears the clusters
// that refer to them.
void FreeClusterList(NestCluster* list) {
    FreeList(list, [](NestCluster* c) {
        c->shape = nullptr;
        c->turnedShape = nullptr;
    });
}

}  // namespace tsl
