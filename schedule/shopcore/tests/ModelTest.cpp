// Parts, tasks, sheets and the part, sheet and task lists: operations,
// ordering rules, lookups, ownership and the model clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/KVCompare.h"
#include "schedule/shopcore/tests/ShopTestSupport.h"

using namespace shoptest;

namespace {

// Exercises the model clock, the parts, tasks and sheets, and the global lists that hold them.
// Tasks made by the helper go straight into the global task list, which owns them; parts and
// sheets refer to the same objects without owning them. Part and sheet lists do own their entries
// until these are removed, and copies of the lists own nothing. Most sorted inserts are checked
// for where equal keys end up, because the rule differs between insertion by step and insertion by
// time.
CKVTask* Task(int id, int sub, int step, const CTime& start = CTime(0)) {
    auto* t = new CKVTask();
    t->SetID(id);
    t->SetSubID(sub);
    t->SetOperationStep(step);
    t->SetScheduleStartTime(start);
    CKVTaskList::Instance()->AddTask(t);
    return t;
}

// --- the clock ---

TEST(ShopClockTest, ModelTimeFollowsTheTickCounterAcrossAWrap) {
    std::uint32_t tick = 0xFFFFF000u;  // 4096 ms before the wrap
    // The source has to be in place before SetServerTime, which ties the given time to the current
    // tick.
    plat::SetTickSource([&tick] { return tick; });
    const CTime t(1700000000);
    CKVSvrTime::SetServerTime(t);
    EXPECT_EQ(CKVSvrTime::GetTickCount(), t);
    tick += 999;
    EXPECT_EQ(CKVSvrTime::GetTickCount(), t);  // whole seconds only
    // 999 + 10001 = 11000 ms since the start, so 11 s. The counter itself is now 6904, below its
    // first value; only an unsigned 32-bit difference still gives 11000.
    tick += 10001;                             // wraps past zero
    EXPECT_EQ(CKVSvrTime::GetTickCount(), t + CTimeSpan(11));
    // The lambda refers to the local tick, so it has to be removed before the test returns.
    plat::SetTickSource({});
}

// --- parts ---

TEST_F(ShopTest, PartOperations) {
    CKVPart p;
    EXPECT_EQ(p.GetState(), KV_PART_NEW);
    EXPECT_EQ(p.GetAllowPartRotate(), 1);
    EXPECT_EQ(p.GetPartPicturePath(), std::string(1, '\x01'));
    EXPECT_EQ(p.GetDueDate(), CKVSvrTime::GetTickCount());
    EXPECT_FALSE(p.HaveSheetTask());

    // AddOperation refuses a step that exists, and SetOperation one that does not. HaveSheetTask
    // depends on the kind: bending alone is not enough, punching is.
    EXPECT_TRUE(p.AddOperation(1, KV_MAC_BENDING));
    EXPECT_FALSE(p.AddOperation(1, KV_MAC_PUNCH));
    KV_MACHINE_TYPE k;
    ASSERT_TRUE(p.QueryOperation(1, k));
    EXPECT_EQ(k, KV_MAC_BENDING);
    EXPECT_FALSE(p.HaveSheetTask());
    EXPECT_FALSE(p.SetOperation(2, KV_MAC_PUNCH));
    EXPECT_TRUE(p.SetOperation(1, KV_MAC_PUNCH));
    EXPECT_TRUE(p.HaveSheetTask());

    // Replaces the operations; the kinds get the steps 1 and 2 in list order.
    p.SetOperationList({3, 7});
    std::list<int> kinds;
    p.GetOperationList(kinds);
    EXPECT_EQ(kinds, (std::list<int>{3, 7}));
    // Step 2 keeps its number when step 1 is removed; the steps do not move up.
    EXPECT_TRUE(p.RemoveOperation(1));
    EXPECT_FALSE(p.RemoveOperation(1));
    // One step left, numbered 2: only step number 1 is looked at.
    p.GetOperationList(kinds);
    EXPECT_TRUE(kinds.empty());
}

TEST_F(ShopTest, PartSheetIdsQuantitiesAndTimes) {
    CKVPart p;
    EXPECT_TRUE(p.AddSheetID(5, 1));
    EXPECT_TRUE(p.AddSheetID(6, 2));
    // False here means "already present", not "nothing done": the entry is still updated.
    EXPECT_FALSE(p.AddSheetID(5, 9));  // moved to the end with the new value
    EXPECT_EQ(p.GetSheetIDVec(), (CKVPart::SheetIDVec{{6, 2}, {5, 9}}));
    EXPECT_TRUE(p.DeleteSheetID(6));
    EXPECT_FALSE(p.DeleteSheetID(6));

    p.SetQuantity(10);
    EXPECT_TRUE(p.AddDoneQty(4));
    // 4 + 7 = 11 would exceed the quantity of 10, so the call is refused and the count stays at 4.
    EXPECT_FALSE(p.AddDoneQty(7));
    EXPECT_EQ(p.GetDoneQty(), 4);
    p.SetRunTime(CTimeSpan(30));
    // Only the open quantity counts: (10 - 4) * 30 s = 180 s.
    EXPECT_EQ(p.CalcTotalRunTime(), CTimeSpan(180));
    EXPECT_TRUE(p.AddDoneQty(6));  // exactly the quantity

    // Products of counts and times are 64-bit (a 32-bit product overflowed).
    CKVPart big;
    big.SetQuantity(100000);
    big.SetRunTime(CTimeSpan(0, 10, 0, 0));
    // 3,600,000,000 s, above the 32-bit signed limit of 2,147,483,647.
    EXPECT_EQ(big.CalcTotalRunTime().GetTotalSeconds(), 100000LL * 36000);
}

TEST_F(ShopTest, PartCostAndDelayTimeByState) {
    CKVPart p;
    p.SetPartID(1);
    p.SetDueDate(At(2024, 3, 4, 16));
    CTimeSpan span(-1);
    // A part without tasks has no span to report.
    EXPECT_FALSE(p.CalcWholeCostTime(span));
    CKVTask* a = Task(1, 1, 1);
    CKVTask* b = Task(1, 1, 2);
    a->SetScheduleStartTime(At(2024, 3, 4, 8));
    a->SetRealStartTime(At(2024, 3, 4, 9));
    b->SetScheduleEndTime(At(2024, 3, 4, 15));
    b->SetRealEndTime(At(2024, 3, 4, 17));
    // Added in reverse on purpose: the part sorts by step, so the start is read from a and the end
    // from b.
    p.AddTask(b);
    p.AddTask(a);
    struct Case {
        KV_PART_STATE state;
        bool ok;
        int costHours, delayHours;
    };
    // The state decides which times are used. Scheduled: planned 15:00 - 08:00 = 7 h. In
    // production: planned end less real start, 15:00 - 09:00 = 6 h. Finished: real 17:00 - 09:00 =
    // 8 h. The delay is that end less the due time of 16:00, so -1 h for the planned end and +1 h
    // for the real one.
    for (const Case& c : {Case{KV_PART_WAITING, false, 0, 0}, Case{KV_PART_SCHEDULED, true, 7, -1},
                          Case{KV_PART_INPRODUCTION, true, 6, -1}, Case{KV_PART_FINISHED, true, 8, 1}}) {
        p.SetState(c.state);
        CTimeSpan cost(-1), delay(-1);
        EXPECT_EQ(p.CalcWholeCostTime(cost), c.ok) << c.state;
        EXPECT_EQ(p.CalcWholeDelayTime(delay), c.ok) << c.state;
        if (c.ok) {
            EXPECT_EQ(cost, CTimeSpan(0, c.costHours, 0, 0)) << c.state;
            EXPECT_EQ(delay, CTimeSpan(0, c.delayHours, 0, 0)) << c.state;
        }
    }
}

TEST_F(ShopTest, PartTaskOrderingAndLookup) {
    CKVPart p;
    p.SetPartID(7);
    CKVTask* s2 = Task(7, 7, 2);
    CKVTask* s1 = Task(7, 7, 1);
    CKVTask* s1b = Task(7, 7, 1);
    CKVTask* s1sub3 = Task(7, 3, 1);
    CKVTask* foreign = Task(8, 8, 1);
    for (CKVTask* t : {s2, s1, s1b, s1sub3, foreign}) p.AddTask(t);
    // By step, then sub id; equal keys keep their arrival order; another
    // part's task goes to the end.
    EXPECT_EQ(p.GetTaskList(), (CKVPart::TaskList{s1sub3, s1, s1b, s2, foreign}));
    // The first argument is the sub id: s1sub3 has the same step and stands in front, but is
    // passed over. FindTask takes the first match and RFindTask the last.
    EXPECT_EQ(*p.FindTask(7, 1), s1);
    EXPECT_EQ(*p.RFindTask(7, 1, 0), s1b);
    EXPECT_EQ(p.FindTask(7, 3), p.TaskListEnd());
    p.RemoveTask(foreign);
    EXPECT_EQ(p.GetTaskCount(), 4);

    // By time: in front of equal start times.
    CKVPart q;
    CKVTask* early = Task(1, 1, 1, At(2024, 3, 4, 8));
    CKVTask* later = Task(1, 1, 2, At(2024, 3, 4, 9));
    CKVTask* same = Task(1, 1, 3, At(2024, 3, 4, 8));
    // "same" arrives last and goes before "early", the opposite of the step order above, where
    // equal keys keep their arrival order.
    for (CKVTask* t : {later, early, same}) q.AddTaskBaseOnTime(t);
    EXPECT_EQ(q.GetTaskList(), (CKVPart::TaskList{same, early, later}));
}

TEST_F(ShopTest, PartCopyAndAssignment) {
    CKVPart a;
    a.SetPartID(3);
    a.SetFileName("a.prt");
    a.SetPartPicturePath("a.png");
    a.SetSpecifiedAngle(45);
    a.SetAllowPartRotate(0);
    a.AddError("e1");
    a.AddTask(Task(3, 3, 2));
    // Copy construction and assignment do not carry the same fields. The copy takes the picture
    // path; the assignment further down leaves picture path, angle and rotation flag of the target
    // as they were.
    CKVPart copy(a);
    EXPECT_EQ(copy.GetPartPicturePath(), "a.png");
    EXPECT_EQ(copy.GetTaskList(), a.GetTaskList());  // the same task objects

    CKVPart b;
    b.SetPartPicturePath("b.png");
    b = a;
    EXPECT_EQ(b.GetPartID(), 3);
    EXPECT_EQ(b.GetFileName(), "a.prt");
    EXPECT_EQ(b.GetErrorList(), (std::list<std::string>{"e1"}));
    EXPECT_EQ(b.GetPartPicturePath(), "b.png");
    EXPECT_EQ(b.GetSpecifiedAngle(), 0);
    EXPECT_EQ(b.GetAllowPartRotate(), 1);

    char buf[4];
    // The size includes the terminator, so 4 bytes hold three characters of "a.prt".
    a.GetFileName(buf, sizeof buf);
    EXPECT_STREQ(buf, "a.p");  // size - 1 characters
}

// --- tasks ---

TEST_F(ShopTest, TaskEqualityOrderAndOffsets) {
    CKVTask a, b;
    a.SetID(1);
    a.SetSubID(2);
    a.SetOperationStep(3);
    b = a;
    b.SetMacineID(99);
    // Id, sub id and step are the same; the machine id does not take part in the comparison.
    EXPECT_TRUE(a == b);
    b.SetOperationStep(4);
    EXPECT_TRUE(a < b);
    b.SetID(2);
    // Tasks with different ids are not ordered in either direction, so this operator cannot sort a
    // list that mixes ids.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_EQ(a.Get_CanChanged(), KV_TASK_UI_CHANGE_DEFAULT);

    a.ResetMaxOffestValue();
    EXPECT_EQ(a.GetMaxForwardOffest(), INT_MAX);
    a.SetMaxBackwardOffest(5);
    // The setter only lowers the limit, so 9 has no effect after 5. The reset to INT_MAX is what
    // allows a fresh value.
    a.SetMaxBackwardOffest(9);
    EXPECT_EQ(a.GetMaxBackwardOffest(), 5);

    a.SetRealStartTime(At(2024, 3, 4, 8));
    a.SetRealSpanTime(CTimeSpan(0, 2, 0, 0));
    // The end is not set separately; it follows from start plus span, 08:00 + 2 h.
    EXPECT_EQ(a.GetRealEndTime(), At(2024, 3, 4, 10));
    a.AddToPostSet(&b);
    CKVTask c(a);
    EXPECT_TRUE(c.FindInPostSet(&b));
}

TEST_F(ShopTest, TaskListLookupsAndOwnership) {
    CKVTaskList* list = CKVTaskList::Instance();
    CKVTask* a = Task(1, 1, 2);
    CKVTask* b = Task(1, 1, 3);
    // With one argument the task is found by its position, counted from 0; a position equal to the
    // size gives null.
    EXPECT_EQ(list->FindTask(1), b);
    EXPECT_EQ(list->FindTask(2), nullptr);  // n == size
    // The third argument is the step: the probe would otherwise match only
    // tasks of step 0.
    EXPECT_EQ(*list->FindTask(1, 1, 3, 0), b);
    EXPECT_EQ(list->FindTask(1, 1, 9, 0), list->End());

    {
        // When this scope ends the copy is destroyed, and the tasks must survive it, which the
        // lookup after it relies on.
        CKVTaskList copy(*list);  // owns nothing
        EXPECT_EQ(copy.GetTaskCount(), 2);
    }
    EXPECT_EQ(list->FindTask(0), a);
    list->RemoveTask(a);
    delete a;  // the remover owns it
    CKVTaskList::Release();
    EXPECT_EQ(CKVTaskList::Instance()->GetTaskCount(), 0);
}

TEST(CompareTest, OrderingRuleOfSortedLists) {
    std::list<CKVTask*> list;
    CKVTask t1, t2, t3;
    t1.SetScheduleStartTime(CTime(100));
    t2.SetScheduleStartTime(CTime(200));
    t3.SetScheduleStartTime(CTime(100));
    // Each task goes in front of the first entry that does not start earlier: t2 goes behind t1,
    // and t3, with the same time as t1, before it.
    for (CKVTask* t : {&t1, &t2, &t3}) shopcore::InsertBefore(list, t, CKVEarlier<CKVTask>(*t));
    EXPECT_EQ(list, (std::list<CKVTask*>{&t3, &t1, &t2}));
    EXPECT_TRUE(CKVEqual<CKVTask>(t1)(&t3));
}

// --- sheets ---

TEST_F(ShopTest, SheetsAndTheSheetList) {
    auto* s = new CKVSheet();
    EXPECT_EQ(s->GetState(), KV_PART_SCHEDULED);
    s->SetSheetID(40);
    CKVTask* t5 = Task(40, 5, 1);
    CKVTask* t5step2 = Task(40, 6, 2);
    s->AddTask(t5step2);
    s->AddTask(t5);
    // The sheet looks up by sub id among tasks of step 1 only, so sub id 6, which exists at step
    // 2, is not found. The first task is the one with the lowest step, not the first added.
    EXPECT_EQ(*s->FindTask(5), t5);
    EXPECT_EQ(s->FindTask(6), s->TaskListEnd());  // step 2
    EXPECT_EQ(s->GetFirstTask(), t5);
    EXPECT_TRUE(s->AddPartID(1, 1));
    EXPECT_TRUE(s->AddPartID(2, 1));
    // As with sheet ids in a part, a repeated id returns false, moves to the end and takes the new
    // value.
    EXPECT_FALSE(s->AddPartID(1, 3));
    EXPECT_EQ(s->GetPatIDVec(), (CKVSheet::PartIDVec{{2, 1}, {1, 3}}));

    CKVSheet other;
    other.SetFileName("keep.sht");
    other.SetUtilization(0.5f);
    // File name and utilization are not assigned; the target keeps its own.
    other = *s;
    EXPECT_EQ(other.GetSheetID(), 40);
    EXPECT_EQ(other.GetFileName(), "keep.sht");
    EXPECT_EQ(other.GetUtilization(), 0.5f);

    CKVSheetList* list = CKVSheetList::Instance();
    list->AddSheet(s);
    EXPECT_EQ(list->FindSheetPtr(40), s);
    EXPECT_EQ(list->FindSheetPtr(41), nullptr);
    EXPECT_EQ(list->FindSheet(41), list->End());
    list->RemoveSheet(s);
    EXPECT_EQ(s->GetSheetID(), 40);  // intact, the caller's now
    // Put back so that the list, and not the test, owns the sheet again.
    list->AddSheet(s);
    EXPECT_EQ(list->GetCurrentSheetByListID(0), s);
    EXPECT_EQ(list->GetCurrentSheetByListID(1), nullptr);
}

// --- part lists ---

CKVPart* NewPart(int id, KV_PART_STATE state = KV_PART_WAITING) {
    // The caller has to hand the part to a list, which then owns it.
    auto* p = new CKVPart();
    p->SetPartID(id);
    p->SetState(state);
    return p;
}

TEST_F(ShopTest, PartListsCursorAndLookups) {
    CKVLocalPartList* local = CKVLocalPartList::Instance();
    CKVPart* a = NewPart(1);
    CKVPart* b = NewPart(2);
    local->AddPart(a);
    local->AddPart(b);
    EXPECT_EQ(local->FindPartPtr(2), b);
    EXPECT_EQ(local->FindPartPtr(3), nullptr);
    local->MoveToFirstPart();
    EXPECT_FALSE(local->IS_MoveToEnd());
    local->MoveToNextPart();
    // True while the cursor is on the last part, not once it is past it. Using this as a loop
    // condition would skip the last part.
    EXPECT_TRUE(local->IS_MoveToEnd());
    local->MoveToNextPart();
    EXPECT_FALSE(local->IS_MoveToEnd());
    EXPECT_EQ(local->GetCurrentPart(), nullptr);

    local->AddPart(a);  // twice
    // The list holds a, b, a at this point. Both entries for a go, which leaves 1 and lets the
    // test delete the object.
    local->RemovePart(a);
    EXPECT_EQ(local->GetPartCount(), 1);
    delete a;

    CKVTask* t = Task(2, 2, 1);
    // The list passes the task on to the part whose id matches the task's id, here b.
    EXPECT_EQ(*local->AddTask(t), t);
    EXPECT_EQ(b->GetTaskCount(), 1);
    // Empties the task lists of the parts; the task itself stays with the global task list.
    local->ClearTask();
    EXPECT_EQ(b->GetTaskCount(), 0);

    EXPECT_EQ(CKVServerPartList::Instance()->IsInit(), 0);
    // The argument's type selects the instance, so the two calls reach separate lists.
    EXPECT_NE(CKVSchedulePartList::Instance(ScheduleList{}), CKVSchedulePartList::Instance(ErrorList{}));
}

TEST_F(ShopTest, SharedWaitingPartIsDeletedOnce) {
    // The schedule list's refill keeps the waiting parts in the local list
    // too; releasing both must free each part once (the sanitizer checks).
    CKVLocalPartList* local = CKVLocalPartList::Instance();
    local->AddPart(NewPart(1, KV_PART_WAITING));
    local->AddPart(NewPart(2, KV_PART_NEW));
    CKVSchedulePartList* schedule = CKVSchedulePartList::Instance(ScheduleList{});
    // Takes over the waiting part 1 and leaves the new part 2 out. Part 1 is now in two lists at
    // once.
    schedule->InitPartList();
    EXPECT_EQ(schedule->GetPartCount(), 1);
    EXPECT_EQ(local->GetPartCount(), 2);
    // Moving the shared part on (as a revert does) keeps a single owner.
    CKVPart* shared = schedule->FindPartPtr(1);
    // Removal hands the part to the caller without deleting it, so it can be put in the error
    // list.
    schedule->RemovePart(shared);
    CKVSchedulePartList::Instance(ErrorList{})->AddPart(shared);
    // The local list still holds the part, so this release must leave it alive; the local release
    // at the end frees it.
    CKVSchedulePartList::Release();
    EXPECT_EQ(CKVLocalPartList::Instance()->FindPartPtr(1), shared);
    CKVLocalPartList::Release();
}

TEST_F(ShopTest, ReleaseThenInstanceGivesAnEmptyList) {
    CKVServerPartList::Instance()->AddPart(NewPart(5, KV_PART_SCHEDULED));
    {
        CKVServerPartList copy(*CKVServerPartList::Instance());
        EXPECT_EQ(copy.GetPartCount(), 1);
    }
    // Reading the part after the copy is gone would touch freed memory if the copy had owned it.
    EXPECT_EQ(CKVServerPartList::Instance()->FindPartPtr(5)->GetPartID(), 5);
    CKVServerPartList::Release();
    CKVServerPartList::Release();  // nothing to release
    EXPECT_TRUE(CKVServerPartList::Instance()->Empty());
}

}  // namespace
