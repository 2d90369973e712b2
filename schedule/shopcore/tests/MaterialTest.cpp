// The material tree as an editing buffer: op states, deletions kept for a
// revert, commit and revert at every level, and the finds across the tree.
#include <gtest/gtest.h>

#include "schedule/shopcore/CKVOPHelp.h"
#include "schedule/shopcore/tests/ShopTestSupport.h"

using namespace shoptest;

namespace {

// Checks the state arithmetic behind an editable tree of groups, types and sizes, and then the
// tree itself. Adding, changing and deleting mark nodes with a state; EnsureData(1) on the list
// commits the edits, and EnsureData(0) brings the last committed content back. A revert can
// replace nodes, so the tests look them up again afterwards instead of keeping pointers. Deletes
// of committed nodes are remembered by id in the parent until then.
TEST(OPHelpTest, StateTable) {
    // Rows are the current state, columns the operation; 1 is added and 3 is modified. An added
    // node stays 1 when it is modified, and state 2 is never left again. Operation 0 clears state
    // 1 but keeps state 3.
    const int expected[4][4] = {{0, 1, 2, 3}, {0, 1, 2, 1}, {2, 2, 2, 2}, {3, 1, 2, 3}};
    for (int s = 0; s < 4; ++s)
        for (int op = 0; op < 4; ++op) EXPECT_EQ(CKVOPHelp::CalcOPState(s, op), expected[s][op]) << s << "," << op;
    // A state or an operation outside 0 to 3 gives 0.
    EXPECT_EQ(CKVOPHelp::CalcOPState(4, 1), 0);
    EXPECT_EQ(CKVOPHelp::CalcOPState(1, -1), 0);
}

// Two groups both contain a type 10, so that lookups without a group id have something to choose
// between.
class MaterialTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        CKVMaterialGroupList* list = CKVMaterialGroupList::Instance();
        CKVMaterialGroup* steel = list->AddNewMatGroup(1);
        steel->SetGroupName("Steel");
        CKVMaterialType* t = steel->AddNewMatType(10);
        t->SetTypeName("S235 2mm");
        t->SetThickness(2.0f);
        CKVMaterialSize* s = t->AddNewMatSize(100);
        s->SetWidth(1250.001f);
        s->SetHeight(2500.0f);
        s->SetQtyAvailable(8);
        // This size never gets a height, which later makes it count as unused.
        t->AddNewMatSize(101)->SetWidth(3000.0f);
        list->AddNewMatGroup(2)->SetGroupName("Aluminium");
        list->FindGroup(2)->AddNewMatType(10)->SetTypeName("AlMg3");
        // Commits the setup, so that the tests start from state 0. Without it the nodes would
        // still be "added", and deleting one would leave nothing to revert.
        list->EnsureData(1);
    }
    // Looks the type up on each call, which matters after a revert, when an older pointer may be
    // stale.
    CKVMaterialType* Type() { return CKVMaterialGroupList::Instance()->FindType(1, 10); }
};

TEST_F(MaterialTest, NewChildrenAreAddedAndCommitClearsStates) {
    CKVMaterialType* t = Type();
    EXPECT_EQ(t->GetOPState(), 0);
    EXPECT_EQ(t->GetDefaultMatSizeID(), 100);  // the first size became the default
    CKVMaterialSize* s = t->AddNewMatSize(102);
    EXPECT_EQ(s->GetOPState(), 1);
    // The new size receives the ids of its group and type from the parent; the sheet id starts at
    // -1.
    EXPECT_EQ(s->GetGroupID(), 1);
    EXPECT_EQ(s->GetTypeID(), 10);
    EXPECT_EQ(s->GetSkeletonSheetID(), -1);
    s->SetWidth(5.0f);
    EXPECT_EQ(s->GetOPState(), 1);  // added stays added
    CKVMaterialGroupList::Instance()->EnsureData(1);
    EXPECT_EQ(t->FindSize(102)->GetOPState(), 0);
}

TEST_F(MaterialTest, AddedThenDeletedLeavesNoTrace) {
    CKVMaterialType* t = Type();
    t->AddNewMatSize(103);
    // A size that was never committed is dropped at once and not put in the deletion list. The
    // result is the success flag: 1 here, 0 for the unknown id 555.
    EXPECT_EQ(t->DeleteMatSize(103), 1);
    std::list<int> ids;
    t->GetDelIDList(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(t->DeleteMatSize(555), 0);
}

TEST_F(MaterialTest, DeletedSizeComesBackOnRevert) {
    CKVMaterialType* t = Type();
    t->FindSize(100)->SetQtyAvailable(1);  // edited, then deleted
    EXPECT_EQ(t->DeleteMatSize(100), 1);
    // The parent type counts as modified when a child goes.
    EXPECT_EQ(t->GetOPState(), 3);
    // The default is cleared rather than passed on to size 101.
    EXPECT_EQ(t->GetDefaultMatSizeID(), -1);
    std::list<int> ids;
    t->GetDelIDList(ids);
    EXPECT_EQ(ids, (std::list<int>{100}));
    EXPECT_EQ(t->FindSize(100), nullptr);

    CKVMaterialGroupList::Instance()->EnsureData(0);
    t = Type();
    ASSERT_EQ(t->GetMatSizeCount(), 2);
    CKVMaterialSize* back = t->GetMatSizeByIndex(1);  // at the end now
    EXPECT_EQ(back->GetSizeID(), 100);
    EXPECT_EQ(back->GetOPState(), 0);
    // Quantity 1 was set before the delete, but the revert goes back to the commit, so the edit is
    // lost with the delete.
    EXPECT_EQ(back->GetQtyAvailable(), 8);  // the committed value
    ids.clear();
    t->GetDelIDList(ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(MaterialTest, ModifiedSizeRevertsToCommittedValues) {
    CKVMaterialSize* s = CKVMaterialGroupList::Instance()->FindSize(101);
    s->SetWidth(2999.0f);
    EXPECT_EQ(s->GetOPState(), 3);
    CKVMaterialGroupList::Instance()->EnsureData(0);
    // Fetched again, since the revert may have replaced the object.
    s = CKVMaterialGroupList::Instance()->FindSize(101);
    EXPECT_EQ(s->GetWidth(), 3000.0f);
    EXPECT_EQ(s->GetOPState(), 0);

    // SetMaterialSize with values does not touch the state; from another
    // size it marks the target modified.
    s->SetMaterialSize(101, 1, 2, 3, 4, 5, 10, 6, 7.0f, 8.0f);
    EXPECT_EQ(s->GetOPState(), 0);
    CKVMaterialSize other(9, 10, 20, 1, 2, 3, 1, 10, -1, 0, 0);
    EXPECT_EQ(other.GetOPState(), 0);
    s->SetMaterialSize(other);
    EXPECT_EQ(s->GetOPState(), 3);
    // Assigning from another size also takes over its id, so the node is no longer found under
    // 101.
    EXPECT_EQ(s->GetSizeID(), 9);
    EXPECT_TRUE(*s == other);
}

TEST_F(MaterialTest, RevertDropsAddedChildrenAndRestoresNames) {
    CKVMaterialGroupList* list = CKVMaterialGroupList::Instance();
    list->AddNewMatGroup(3);
    list->FindGroup(1)->SetGroupName("Stainless");
    list->FindGroup(1)->AddNewMatType(11);
    EXPECT_EQ(list->DeleteMatGroup(2), 1);
    std::list<int> ids;
    list->GetDelIDList(ids);
    EXPECT_EQ(ids, (std::list<int>{2}));

    // One call has to undo edits on two levels: group 3 and type 11 disappear, the name "Steel"
    // returns, and group 2 comes back with state 0.
    list->EnsureData(0);
    EXPECT_EQ(list->GetMatGroupCount(), 2);
    EXPECT_EQ(list->FindGroup(3), nullptr);
    EXPECT_EQ(list->FindGroup(1)->GetGroupName(), "Steel");
    EXPECT_EQ(list->FindGroup(1)->FindType(11), nullptr);
    EXPECT_EQ(list->GetMatGroupByIndex(1)->GetGroupID(), 2);
    EXPECT_EQ(list->GetMatGroupByIndex(1)->GetOPState(), 0);
}

TEST_F(MaterialTest, FindsAcrossTheTree) {
    CKVMaterialGroupList* list = CKVMaterialGroupList::Instance();
    // The search goes down by group, type and size id. A missing link at any step gives null:
    // group 2 has a type 10 but no size 100, and group 7 does not exist.
    EXPECT_EQ(list->FindSize(1, 10, 100)->GetQtyAvailable(), 8);
    EXPECT_EQ(list->FindSize(2, 10, 100), nullptr);
    EXPECT_EQ(list->FindSize(7, 10, 100), nullptr);
    // Type id 10 exists in both groups: the first group's is found.
    EXPECT_EQ(list->FindType(10)->GetGroupID(), 1);
    // 1250.001 was stored; 1250.0 is near but not equal, and no tolerance is applied.
    EXPECT_EQ(Type()->FindSize(1250.0f, 2500.0f), nullptr);  // exact comparison
    EXPECT_NE(Type()->FindSize(1250.001f, 2500.0f), nullptr);
    EXPECT_EQ(list->IsExist("Steel"), 1);
    EXPECT_EQ(list->IsExist("steel"), 0);
    EXPECT_NE(list->FindGroup(1)->FindType(std::string("S235 2mm")), nullptr);
}

TEST_F(MaterialTest, RemoveUnusedSizesAndDefaults) {
    CKVMaterialType* t = Type();
    t->AddNewMatSize(104)->SetHeight(-1.0f);
    std::vector<int> removed;
    // Size 101 was committed, yet it does not show up in the deletion list afterwards. This path
    // reports the ids through the vector instead, so a caller who ignores the vector loses track
    // of them.
    t->RemoveUnUsedSize(removed);  // 101 has no height, 104 none positive
    EXPECT_EQ(removed, (std::vector<int>{101, 104}));
    std::list<int> ids;
    t->GetDelIDList(ids);
    EXPECT_TRUE(ids.empty());
    // Size 100 was the last one left, and with it goes the default.
    t->DeleteMatSize(100);
    t->AddNewMatSize(105);
    // No sizes left: the next size becomes the default again.
    EXPECT_EQ(t->GetDefaultMatSizeID(), 105);
    t->AddNewMatSize(106);
    EXPECT_EQ(t->GetDefaultMatSizeID(), 105);
}

TEST_F(MaterialTest, CursorsAndCopies) {
    CKVMaterialType* t = Type();
    t->MoveFirst();
    EXPECT_EQ(t->GetCurrentSize()->GetSizeID(), 100);
    t->DeleteMatSize(100);  // the cursor moves on, never onto a freed size
    EXPECT_EQ(t->GetCurrentSize()->GetSizeID(), 101);
    CKVMaterialType copy(*t);
    // The copy keeps the cursor position but on its own size 101, so the width written through it
    // does not reach the original.
    EXPECT_EQ(copy.GetCurrentSize()->GetSizeID(), 101);
    copy.GetCurrentSize()->SetWidth(1.0f);
    EXPECT_EQ(t->GetCurrentSize()->GetWidth(), 3000.0f);
    t->MoveNext();
    EXPECT_EQ(t->GetCurrentSize(), nullptr);
    // The nodes go with the list, so t is not used after this.
    CKVMaterialGroupList::Release();
    EXPECT_EQ(CKVMaterialGroupList::Instance()->GetMatGroupCount(), 0);
}

}  // namespace
