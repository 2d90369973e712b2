// Engine records: start values of the allocators, freers that return every
// block, and shape references that never dangle after a release.
#include "nesting/tessala/engine/Records.h"

#include "nesting/tessala/tests/EngineTestSupport.h"

using namespace tsl;

namespace {

// Checks the engine's record allocators and freers, the latter mostly by what they leave behind in
// the block pool. The tests build small linked structures with the New functions, hand the head to
// one freer and compare the pool's free block count with the number of blocks built, so a
// forgotten block shows. Shapes are the special case: several records may point to one shape, so
// these tests put the part types that hold shapes into Engine().allParts before they release
// anything.
class RecordsTest : public tsltest::CleanEngine {};

TEST_F(RecordsTest, AllocatorsSetTheirStartValues) {
    const StockSheet* s = NewStockSheet();
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->state2, 1);
    EXPECT_EQ(s->freshMark, 0x1111);
    EXPECT_EQ(s->endMark, 0);
    EXPECT_EQ(s->grainAngle, -999.0);
    const PartType* t = NewPartType();
    EXPECT_EQ(t->outlineKind, 1);
    EXPECT_EQ(t->grainAngle, -999.0);
    EXPECT_EQ(t->shapesByKind[9], nullptr);
    EXPECT_EQ(NewLayout()->repeat, 1);
    const PartEntry* e = NewPartEntry();
    EXPECT_EQ(e->copies, 1);
    EXPECT_EQ(e->level, 1);
    const PlacedItem* item = NewPlacedItem();
    EXPECT_EQ(item->copies, 1);
    EXPECT_EQ(item->owner, -1);
    const SheetNest* n = NewSheetNest();
    EXPECT_EQ(n->repeat, 1);
    EXPECT_EQ(n->mode, 2);
    const NestRegion* r = NewRegion();
    EXPECT_EQ(r->count, 1);
    EXPECT_EQ(r->priority, -1);
    EXPECT_EQ(NewNestShape()->kind, -1);
    EXPECT_EQ(NewCluster()->type, 1);
    EXPECT_EQ(NewInputCluster()->type, 1);
    EXPECT_EQ(NewInputPart()->grainDirection, -999.0);
    EXPECT_EQ(NewIrStockInput()->grainDirection, -999.0);
    const ProfileElement* el = NewProfileElement();
    EXPECT_EQ(el->type, -1);
    EXPECT_EQ(el->boundaryCode, -1);
    EXPECT_EQ(el->loopNumber, -1);
    EXPECT_EQ(NewPlacementGrid()->countX, 1);
    EXPECT_EQ(NewPlacementRun()->count, 1);
    EXPECT_EQ(NewTaggedRef()->tag, 1);
    EXPECT_EQ(NewPartEntryGroup()->count, 1);
}

TEST_F(RecordsTest, ReusedBlocksStartCleanAsRecords) {
    StockSheet* s = NewStockSheet();
    // One field has a non-zero start value and the other starts at 0, so a reused block must be
    // both cleared and set up again.
    s->state = 7;
    s->priority = 9;
    PoolDelete(s);
    StockSheet* again = NewStockSheet();
    // The pool hands the same block out again; otherwise the two checks below would prove nothing
    // about reuse.
    EXPECT_EQ(again, s);
    EXPECT_EQ(again->state, 1);
    EXPECT_EQ(again->priority, 0);
}

TEST_F(RecordsTest, LayoutFreerReturnsEveryBlockItOwns) {
    NestLayout* layouts = nullptr;
    std::size_t taken = 0;
    for (int l = 0; l < 3; ++l) {
        NestLayout* layout = NewLayout();
        ++taken;
        for (int k = 0; k < 2; ++k) {
            PartEntry* e = NewPartEntry();
            ++taken;
            for (int p = 0; p < 4; ++p) {
                NestPlacement* pl = NewPlacement();
                ++taken;
                pl->next = e->placements;
                e->placements = pl;
            }
            e->next = layout->entries;
            layout->entries = e;
        }
        layout->grids = NewPlacementGrid();
        layout->rectangles = NewBoxNode();
        taken += 2;
        layout->next = layouts;
        layouts = layout;
    }
    FreeLayoutList(layouts);
    // Each layout takes 1 + 2 * (1 + 4) + 2 = 13 blocks, so three layouts make 39.
    EXPECT_EQ(PoolFreeBlockTotal(), taken);
    EXPECT_EQ(PoolLiveBlockCount(), taken) << "freed blocks stay with the pool";
}

TEST_F(RecordsTest, PolygonFreerReleasesExactlyTheRing) {
    NestPolygon* p = NewPolygon();
    PolyVertex* first = nullptr;
    PolyVertex* last = nullptr;
    for (int i = 0; i < 5; ++i) {
        PolyVertex* v = NewVertex();
        if (!first) first = v;
        if (last) {
            last->next = v;
            v->prev = last;
        }
        last = v;
    }
    last->next = first;  // circular ring
    first->prev = last;
    p->head = first;
    p->count = 5;
    // The ring has no null end, so the freer has to stop once it is round: five vertices and the
    // polygon make 6 blocks.
    FreePolygonList(p);
    EXPECT_EQ(PoolFreeBlockTotal(), 6u);
}

TEST_F(RecordsTest, ReleasingAPartTypeClearsItsSharedShapesEverywhere) {
    PartType* a = NewPartType();
    PartType* b = NewPartType();
    PartRef* ra = NewPartRef();
    PartRef* rb = NewPartRef();
    ra->partType = a;
    rb->partType = b;
    ra->next = rb;
    // Apart from the shared shape, nothing else set up here links a to b, and the slots of b must
    // be cleared when a goes.
    Engine().allParts = ra;
    NestShape* pair = NewNestShape();
    a->pairShapes[4][1] = pair;
    b->pairShapes[4][0] = pair;
    b->shapesByKind2[3] = pair;
    NestShape* single = NewNestShape();
    a->shapesByKind[0] = single;
    a->previousShapes[0] = single;  // the same shape in two slots is released once
    FreePartType(a);
    // Without this, ra would keep pointing at a part type that has been released.
    ra->partType = nullptr;
    EXPECT_EQ(b->pairShapes[4][0], nullptr);
    EXPECT_EQ(b->shapesByKind2[3], nullptr);
}

TEST_F(RecordsTest, TrialNestsKeepShapesThatAPartTypeStillHolds) {
    PartType* t = NewPartType();
    PartRef* r = NewPartRef();
    r->partType = t;
    Engine().allParts = r;
    NestShape* held = NewNestShape();
    t->shapesByKind[0] = held;
    NestShape* loose = NewNestShape();
    SheetNest* trial = NewSheetNest();
    PlacedItem* i1 = NewPlacedItem();
    PlacedItem* i2 = NewPlacedItem();
    PlacedItem* i3 = NewPlacedItem();
    // The held shape also sits in a slot of t, the loose one only in this nest; that alone decides
    // which shape may go.
    i1->shape = held;
    i2->shape = loose;
    i3->shape = loose;  // a second item of the same shape
    i1->next = i2;
    i2->next = i3;
    trial->items = i1;
    // Counted as a difference, so blocks already free before the call do not matter.
    const std::size_t freeBefore = PoolFreeBlockTotal();
    FreeTrialSheetNests(trial);
    EXPECT_EQ(t->shapesByKind[0], held);
    EXPECT_EQ(held->kind, -1) << "the held shape is intact";
    // Three items, the nest and the loose shape went back.
    EXPECT_EQ(PoolFreeBlockTotal() - freeBefore, 5u);
}

TEST_F(RecordsTest, ClusterFreerLeavesTheShapesAlive) {
    NestShape* shape = NewNestShape();
    shape->kind = 10;
    NestCluster* c = NewCluster();
    c->shape = shape;
    c->turnedShape = shape;
    FreeClusterList(c);
    EXPECT_EQ(shape->kind, 10);
    // Only the cluster record itself goes back, although two of its fields point to the shape.
    EXPECT_EQ(PoolFreeBlockTotal(), 1u);
}

TEST_F(RecordsTest, InputPartFreerReleasesItsAnglesAndProfiles) {
    InputPart* p = NewInputPart();
    p->outline = NewProfileSet();
    p->outline->elements = NewProfileElement();
    p->outline->elements->toolhits = NewToolhit();
    p->outline->elements->toolhits->locations = NewPlacement();
    p->leadins = NewProfileSet();
    p->angleCount = 3;
    p->angles = NewAngleArray(3);
    FreeInputParts(p);
    // Part, outline set, element, tool hit, location, lead-in set and angle array make 7.
    EXPECT_EQ(PoolFreeBlockTotal(), 7u);
    // The count is looked up by block size, here 3 * 8 = 24.
    EXPECT_EQ(PoolFreeBlockCount(24), 1u) << "the angle array is a block of 8 bytes per angle";
}

}  // namespace
