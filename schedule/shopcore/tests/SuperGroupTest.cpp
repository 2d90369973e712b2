// Nest super groups and sub groups: filing waiting parts by machine and
// material, due-date order, reservations on the machine, ownership of copies.
#include <gtest/gtest.h>

#include <iterator>

#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVSuperGroup.h"
#include "schedule/shopcore/tests/ShopTestSupport.h"

using namespace shoptest;

namespace {

CKVPart* Waiting(int id, int machine, int type, int file, int dueHour, KV_PART_STATE state = KV_PART_WAITING) {
    auto* p = new CKVPart();
    p->SetPartID(id);
    p->SetState(state);
    p->SetPreferMacID(machine);
    p->SetMaterialTypeID(type);
    p->SetMaterialFileID(file);
    p->SetCurOpDueDate(At(2024, 3, 5, dueHour));
    CKVSchedulePartList::Instance(ScheduleList{})->AddPart(p);
    return p;
}

std::vector<int> Ids(const std::list<CKVPart*>& parts) {
    std::vector<int> ids;
    for (const CKVPart* p : parts) ids.push_back(p->GetPartID());
    return ids;
}

TEST_F(ShopTest, WaitingPartsAreFiledByMachineAndMaterial) {
    Waiting(1, 7, 11, 100, 12);
    Waiting(2, 7, 11, 100, 9);
    Waiting(3, 7, 11, 101, 9);                          // another material file
    Waiting(4, 7, 11, 100, 8, KV_PART_SCHEDULED);       // not waiting
    CKVPart* moved = Waiting(5, 7, 11, 100, 10);
    moved->SetActualMacID(8);                           // the actual machine wins
    CKVPart* noActual = Waiting(6, 9, 11, 100, 10);
    noActual->SetActualMacID(0);                        // then the preferred one

    CKVSuperGroupList* list = CKVSuperGroupList::Instance();
    list->InitSuperGroupList();
    std::vector<CKVSuperGroup*> groups(list->Begin(), list->End());
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_TRUE(*groups[0] == CKVSuperGroup(7, 11, 100));
    EXPECT_EQ(Ids(groups[0]->GetInitSubGroup()->GetPartList()), (std::vector<int>{2, 1}));
    EXPECT_TRUE(*groups[1] == CKVSuperGroup(7, 11, 101));
    EXPECT_TRUE(*groups[2] == CKVSuperGroup(8, 11, 100));
    EXPECT_TRUE(*groups[3] == CKVSuperGroup(9, 11, 100));

    list->InitSuperGroupList();  // rebuilt, not doubled
    EXPECT_EQ(std::distance(list->Begin(), list->End()), 4);
}

TEST_F(ShopTest, SubGroupOrderAndDeletion) {
    CKVSubGroup g;
    CKVPart* a = Waiting(1, 7, 1, 1, 12);
    CKVPart* b = Waiting(2, 7, 1, 1, 9);
    CKVPart* c = Waiting(3, 7, 1, 1, 12);
    g.AddPart(a);
    g.AddPart(b);
    g.AddPart(c);  // in front of the part with the same due date
    EXPECT_EQ(Ids(g.GetPartList()), (std::vector<int>{2, 3, 1}));
    std::list<CKVPart*> two{a, b};
    g.DeletePart(two);
    EXPECT_EQ(Ids(g.GetPartList()), (std::vector<int>{3}));
    EXPECT_TRUE(CKVSubGroup(At(2024, 3, 5, 8)) == CKVSubGroup(At(2024, 3, 5, 8)));
}

TEST_F(ShopTest, AddSubGroupReservesTheMachine) {
    CKVWorkCenterList::Instance()->AddWC(1, "WC");
    CKVWorkCenterList::Instance()->FindWorkCenter(1)->AddMachine(KV_MAC_PUNCH, 7, "Punch", "", CTime(0), 0);
    CKVMachine* punch = *CKVMachineList::Instance()->FindMachine(7);
    CKVSuperGroup group(7, 11, 100);
    std::list<CKVPart*> parts{Waiting(1, 7, 11, 100, 12)};
    CKVSubGroup* sub = group.AddSubGroup(parts, At(2024, 3, 5, 15), CTimeSpan(0, 3, 0, 0));
    EXPECT_EQ(sub->GetReservedTask(), nullptr);
    EXPECT_EQ(sub->GetStartTime(), CTime(0));
    EXPECT_EQ(sub->GetPartCount(), 1);
    ASSERT_EQ(punch->GetReservedTaskList().size(), 1u);
    const CKVTask* reserved = punch->GetReservedTaskList().front();
    EXPECT_EQ(reserved->GetScheduleStartTime(), At(2024, 3, 5, 15));
    EXPECT_EQ(reserved->GetScheduleSpanTime(), CTimeSpan(0, 3, 0, 0));
    // Mended: the reservation ends where its span ends on the calendar
    // (it ended "now" and blocked nothing).
    EXPECT_EQ(Show(reserved->GetScheduleEndTime()), Show(At(2024, 3, 6, 9)));
    EXPECT_EQ(punch->GetTaskCount(), 1);
}

TEST_F(ShopTest, CopiedSuperGroupsOwnTheirOwnSubGroups) {
    // Regression: a copy shared the sub groups and both deleted them.
    auto* original = new CKVSuperGroup(1, 2, 3);
    auto* sub = new CKVSubGroup();
    sub->AddPart(Waiting(1, 1, 2, 3, 8));
    original->AddSubGroup(sub);
    CKVSuperGroup copy(*original);
    CKVSuperGroup assigned;
    assigned = *original;
    delete original;  // deletes its sub group, not the copies', nor the part
    ASSERT_EQ(std::distance(copy.Begin(), copy.End()), 1);
    EXPECT_EQ((*copy.Begin())->GetPartCount(), 1);
    EXPECT_NE(*copy.Begin(), *assigned.Begin());
    EXPECT_NE(CKVSchedulePartList::Instance(ScheduleList{})->FindPartPtr(1), nullptr);
}

}  // namespace
