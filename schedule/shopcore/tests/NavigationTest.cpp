// Navigation along the machine chain and the part chain, the operation
// rebuild, the post set, and the host's consistency checks.
#include <gtest/gtest.h>

#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/tests/ShopTestSupport.h"

using namespace shoptest;

namespace {

enum : int { kPunch = 1, kBrake = 2, kWeld = 3 };

// Two sheets on the punch carry parts 7 and 8; part 7 is nested on both.
// Own tasks: part 7 bends (step 2) and welds (step 3), part 8 bends.
class NavigationTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        CKVWorkCenterList::Instance()->AddWC(1, "WC");
        CKVWorkCenter* wc = CKVWorkCenterList::Instance()->FindWorkCenter(1);
        wc->AddMachine(KV_MAC_PUNCH, kPunch, "Punch", "", CTime(0), 0);
        wc->AddMachine(KV_MAC_BENDING, kBrake, "Brake", "", CTime(0), 0);
        wc->AddMachine(KV_MAC_WELDING, kWeld, "Weld", "", CTime(0), 0);

        s1 = AddSheet(50);
        s2 = AddSheet(51);
        p7 = AddPart(7, {50, 51});
        p8 = AddPart(8, {50});
        s1->AddPartID(7, 1);
        s1->AddPartID(8, 1);
        s2->AddPartID(7, 1);

        sh1 = SheetTask(s1, 9, 10);
        sh2 = SheetTask(s2, 10, 11);
        b7 = PartTask(p7, 2, kBrake, 12, 13);
        w7 = PartTask(p7, 3, kWeld, 14, 15);
        b8 = PartTask(p8, 2, kBrake, 11, 12);
    }

    CKVSheet* AddSheet(int id) {
        auto* s = new CKVSheet();
        s->SetSheetID(id);
        CKVSheetList::Instance()->AddSheet(s);
        return s;
    }
    CKVPart* AddPart(int id, std::initializer_list<int> sheets) {
        auto* p = new CKVPart();
        p->SetPartID(id);
        p->SetState(KV_PART_SCHEDULED);
        for (int s : sheets) p->AddSheetID(s, 1);
        CKVServerPartList::Instance()->AddPart(p);  // owner; navigation finds parts here
        CKVLocalPartList::Instance()->AddPart(p);   // the checks find them here
        return p;
    }
    static CKVTask* NewTask(int id, int sub, int step, int machine, int fromHour, int toHour) {
        auto* t = new CKVTask();
        t->SetID(id);
        t->SetSubID(sub);
        t->SetOperationStep(step);
        t->SetMacineID(machine);
        t->SetScheduleStartTime(At(2024, 3, 4, fromHour));
        t->SetScheduleEndTime(At(2024, 3, 4, toHour));
        CKVTaskList::Instance()->AddTask(t);
        (*CKVMachineList::Instance()->FindMachine(machine))->AddTask(t);
        return t;
    }
    CKVTask* SheetTask(CKVSheet* s, int fromHour, int toHour) {
        CKVTask* t = NewTask(s->GetSheetID(), 1, 1, kPunch, fromHour, toHour);
        t->Set_IsSheetTask(true);
        s->AddTask(t);
        return t;
    }
    CKVTask* PartTask(CKVPart* p, int step, int machine, int fromHour, int toHour) {
        CKVTask* t = NewTask(p->GetPartID(), p->GetPartID(), step, machine, fromHour, toHour);
        p->AddTask(t);
        return t;
    }

    CKVSheet *s1 = nullptr, *s2 = nullptr;
    CKVPart *p7 = nullptr, *p8 = nullptr;
    CKVTask *sh1 = nullptr, *sh2 = nullptr, *b7 = nullptr, *w7 = nullptr, *b8 = nullptr;
};

TEST_F(NavigationTest, LookupsAndListEnds) {
    EXPECT_EQ(b7->GetMachine()->GetMachineID(), kBrake);
    EXPECT_EQ(b7->GetPart(), p7);
    EXPECT_EQ(b7->GetSheet(), nullptr);
    EXPECT_EQ(sh1->GetSheet(), s1);
    EXPECT_EQ(sh1->GetPart(), nullptr);
    EXPECT_TRUE(sh1->IsFirstOfMac());
    EXPECT_TRUE(sh2->IsLastOfMac());
    EXPECT_TRUE(b7->IsFirstOfPart());
    EXPECT_TRUE(w7->IsLastOfPart());
    EXPECT_TRUE(sh1->IsFirstOfPart() && sh1->IsLastOfPart());
    EXPECT_EQ(b8->GetPostTaskOfMac(), b7);
    EXPECT_EQ(b7->GetPreTaskOfMac(), b8);
    EXPECT_EQ(b8->GetPreTaskOfMac(), nullptr);
}

TEST_F(NavigationTest, PartChainAcrossSheets) {
    EXPECT_EQ(b7->GetPostTaskOfPart(), w7);
    EXPECT_EQ(w7->GetPostTaskOfPart(), nullptr);
    // The first own task waits for the sheet run that ends last.
    EXPECT_EQ(b7->GetPreTaskOfPart(), sh2);
    sh2->SetState(KV_TASK_COMPLETED);
    sh2->SetRealEndTime(At(2024, 3, 4, 9, 30));
    sh1->SetScheduleEndTime(At(2024, 3, 4, 9, 45));
    EXPECT_EQ(b7->GetPreTaskOfPart(), sh1);  // 09:45 planned beats 09:30 real
    // A sheet's last run leads to the earliest first own task of its parts.
    EXPECT_EQ(sh1->GetPostTaskOfPart(), b8);
    b8->SetScheduleStartTime(At(2024, 3, 4, 12));
    EXPECT_EQ(sh1->GetPostTaskOfPart(), b7);  // a tie: the earlier part of the sheet
    p8->RemoveTask(b8);
    p7->RemoveTask(b7);
    p7->RemoveTask(w7);
    EXPECT_EQ(sh1->GetPostTaskOfPart(), nullptr);  // parts without tasks are skipped

    EXPECT_EQ(s1->GetCurrentPartID(), (std::pair<int, int>(0, 0)));  // the walk's cursor is left at the end
}

TEST_F(NavigationTest, StepNeighbours) {
    CKVTask* b7second = PartTask(p7, 2, kBrake, 13, 14);
    b7second->SetSubID(8);
    EXPECT_EQ(w7->GetPreStepTaskOfPart(), b7second);
    EXPECT_EQ(b7->GetPostStepTaskOfPart(), w7);
    EXPECT_EQ(b7->GetPreStepTaskOfPart(), sh2);
    EXPECT_EQ(sh1->GetPostStepTaskOfPart(), b8);
    EXPECT_EQ(w7->GetPostStepTaskOfPart(), nullptr);
}

TEST_F(NavigationTest, PostSetFollowsPartAndMachineChains) {
    // b8 -> (part chain) nothing; but b7's next step w7 is on the welder.
    CKVTask* w8 = PartTask(p8, 3, kWeld, 16, 17);
    b8->BuildPostSet();
    // From b8's next step (w8): w8 only; w8 runs on the welder, whose next
    // task is none.
    EXPECT_EQ(b8->GetPostSet(), (std::set<CKVTask*>{w8}));
    b7->BuildPostSet();
    // From w7: w7, then the welder's next task w8.
    EXPECT_EQ(b7->GetPostSet(), (std::set<CKVTask*>{w7, w8}));
    sh1->BuildPostSet();
    EXPECT_TRUE(sh1->GetPostSet().empty());  // sheet tasks have none

    // On the root's own machine the walk stops at the first task met:
    // part 8's step 4 on the brake joins b8's set, but the brake's tasks
    // after it are not followed.
    CKVTask* b8late = PartTask(p8, 4, kBrake, 18, 19);
    CKVTask* brakeAfter = PartTask(p7, 4, kBrake, 20, 21);
    b8->BuildPostSet();
    EXPECT_EQ(b8->GetPostSet(), (std::set<CKVTask*>{w8, b8late}));
    // Off the root's machine the machine chain is followed: from w7 on the
    // welder to w8, and w8's part chain to b8late.
    b7->BuildPostSet();
    EXPECT_EQ(b7->GetPostSet(), (std::set<CKVTask*>{w7, w8, b8late, brakeAfter}));
}

TEST_F(NavigationTest, OperationListRebuiltFromTheMachines) {
    auto* p = new CKVPart();
    p->SetPartID(9);
    p->SetState(KV_PART_SCHEDULED);
    p->SetActualMacID(kPunch);
    CKVServerPartList::Instance()->AddPart(p);
    PartTask(p, 2, kBrake, 8, 9);
    PartTask(p, 3, kPunch, 9, 10);
    std::list<int> kinds;
    p->GetOperationList(kinds);
    EXPECT_EQ(kinds, (std::list<int>{KV_MAC_PUNCH, KV_MAC_BENDING}));
    EXPECT_EQ(p->GetOperationCount(), 2);
}

TEST_F(NavigationTest, ConsistencyCheckOfAPartTask) {
    CKVTaskList* tasks = CKVTaskList::Instance();
    EXPECT_TRUE(tasks->PMA_CheckTaskInAllList(b7));  // planned tasks always pass
    // Started while its machine predecessor is still planned.
    b7->SetState(KV_TASK_STARTED);
    EXPECT_FALSE(tasks->PMA_CheckTaskInAllList(b7));
    // The predecessor completed at 10:00 and the task really started at 10:00.
    b8->SetState(KV_TASK_COMPLETED);
    b8->SetRealEndTime(At(2024, 3, 4, 10));
    b7->SetRealStartTime(At(2024, 3, 4, 10));
    sh1->SetState(KV_TASK_COMPLETED);
    sh2->SetState(KV_TASK_COMPLETED);
    sh1->SetRealEndTime(At(2024, 3, 4, 8));
    sh2->SetRealEndTime(At(2024, 3, 4, 9));
    EXPECT_FALSE(tasks->PMA_CheckTaskInAllList(b7));
    b7->SetRealStartTime(At(2024, 3, 4, 10, 1));
    EXPECT_TRUE(tasks->PMA_CheckTaskInAllList(b7));
    // Its part chain: the sheet run before it ended only at 10:30.
    sh2->SetRealEndTime(At(2024, 3, 4, 10, 30));
    EXPECT_FALSE(tasks->PMA_CheckTaskInAllList(b7));
}

TEST_F(NavigationTest, ConsistencyCheckOfASheetTask) {
    CKVTaskList* tasks = CKVTaskList::Instance();
    // Every part nested on the sheet is looked at: parts 7 and 8.
    sh1->SetState(KV_TASK_STARTED);
    EXPECT_TRUE(tasks->PMA_CheckTaskInAllList(sh1));
    b8->SetState(KV_TASK_STARTED);  // part 8 bends before its sheet is done
    EXPECT_FALSE(tasks->PMA_CheckTaskInAllList(sh1));
}

TEST_F(NavigationTest, FrontTaskCompleted) {
    CKVTaskList* tasks = CKVTaskList::Instance();
    EXPECT_FALSE(tasks->FT_FrontTaskISCompleted(b8));  // sh1 before it is planned
    sh1->SetState(KV_TASK_COMPLETED);
    EXPECT_TRUE(tasks->FT_FrontTaskISCompleted(b8));
    b7->SetState(KV_TASK_STARTED);
    EXPECT_FALSE(tasks->FT_FrontTaskISCompleted(w7));  // b7 is only started
    auto* solo = new CKVPart();
    solo->SetPartID(30);
    CKVLocalPartList::Instance()->AddPart(solo);
    EXPECT_TRUE(tasks->FT_FrontTaskISCompleted(PartTask(solo, 1, kWeld, 6, 7)));  // first of its chain
}

}  // namespace
