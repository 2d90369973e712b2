// The adjustment passes on small hand-built schedules: preparation flags,
// tasks waiting for their previous step on another machine, circular waits
// (which must end the pass), and the task offsets.
#include <gtest/gtest.h>

#include <climits>

#include "schedule/shopplanner/tests/PlannerTestSupport.h"

using namespace plannertest;

namespace {

class PassesTest : public shoptest::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        m1 = AddMachine(1, KV_MAC_BENDING, 1);
        m2 = AddMachine(1, KV_MAC_WELDING, 2);
    }
    CKVPart* Part(int id, const CTime& due) {
        auto* p = new CKVPart();
        p->SetPartID(id);
        p->SetState(KV_PART_SCHEDULED);
        p->SetDueDate(due);
        CKVServerPartList::Instance()->AddPart(p);
        return p;
    }
    // A task of `hours` working hours from `start` on machine m.
    CKVTask* Step(CKVPart* p, int step, CKVMachine* m, const CTime& start, int hours) {
        auto* t = new CKVTask();
        t->SetID(p->GetPartID());
        t->SetSubID(p->GetPartID());
        t->SetOperationStep(step);
        t->SetMacineID(m->GetMachineID());
        t->SetScheduleSpanTime(CTimeSpan(0, hours, 0, 0));
        t->SetScheduleStartTime(start);
        t->SetScheduleEndTime(m->CalcEndTime(start, CTimeSpan(0, hours, 0, 0)));
        p->AddTask(t);
        m->AddTask(t);
        CKVTaskList::Instance()->AddTask(t);
        return t;
    }
    CKVMachine *m1 = nullptr, *m2 = nullptr;
    CKVAlgorithmTool tool;
    CTime now = At(2024, 3, 4, 6);
};

TEST_F(PassesTest, PreparationMarksTheFixedTasks) {
    CKVPart* p = Part(1, At(2024, 3, 8, 17));
    CKVTask* done = Step(p, 1, m1, At(2024, 3, 4, 8), 1);
    CKVTask* started = Step(p, 2, m1, At(2024, 3, 5, 8), 1);
    CKVTask* planned = Step(p, 3, m1, At(2024, 3, 6, 8), 1);
    started->SetState(KV_TASK_STARTED);
    const CTime time = At(2024, 3, 5, 0);
    EXPECT_TRUE(tool.PrepareForAdjustEarliest(*m1, time));
    EXPECT_EQ(m1->GetCurTaskForAdjust(), planned);  // the first planned one at or after time
    EXPECT_TRUE(done->GetBeEarliest());
    EXPECT_TRUE(started->GetBeEarliest());
    EXPECT_FALSE(planned->GetBeEarliest());

    EXPECT_TRUE(tool.PrepareForAdjustLatest(*m1, time));
    EXPECT_EQ(m1->GetCurTaskForAdjust(), planned);  // the machine's last task
    EXPECT_EQ(m1->GetStopTaskForAdjust(), done);
    EXPECT_TRUE(done->GetBeLatest());
    EXPECT_FALSE(started->GetBeLatest());  // its state is not looked at

    EXPECT_FALSE(tool.PrepareForAdjustEarliest(*m1, At(2024, 3, 7, 0)));
    EXPECT_EQ(m1->GetCurTaskForAdjust(), nullptr);
    EXPECT_FALSE(tool.PrepareForAdjustLatest(*m2, time));
}

TEST_F(PassesTest, TaskWaitsForItsPreviousStepOnAnotherMachine) {
    // m2's first task is step 2 of part 1, whose step 1 is on m1 behind a
    // task of part 2: it must wait for a later sweep.
    CKVPart* a = Part(1, At(2024, 3, 8, 17));
    CKVPart* b = Part(2, At(2024, 3, 8, 17));
    Step(b, 1, m1, At(2024, 3, 5, 8), 3);
    CKVTask* a1 = Step(a, 1, m1, At(2024, 3, 5, 11), 2);
    CKVTask* a2 = Step(a, 2, m2, At(2024, 3, 6, 8), 1);
    CTime time = now;
    tool.AdjustAllTasksEarliest(time);
    EXPECT_EQ(Show(a1->GetScheduleStartTime()), Show(At(2024, 3, 4, 11)));
    EXPECT_EQ(Show(a2->GetScheduleStartTime()), Show(At(2024, 3, 4, 13)));
    EXPECT_TRUE(MachinesConsistent());
    EXPECT_TRUE(StepOrderKept(*CKVServerPartList::Instance()));

    tool.AdjustAllTasksLatest(time);
    EXPECT_EQ(Show(a2->GetScheduleEndTime()), Show(At(2024, 3, 8, 17)));
    EXPECT_EQ(Show(a1->GetScheduleEndTime()), Show(At(2024, 3, 8, 16)));
    EXPECT_TRUE(MachinesConsistent());
    EXPECT_TRUE(StepOrderKept(*CKVServerPartList::Instance()));
}

TEST_F(PassesTest, LatestPassEndsATaskWhereItsWorkEnds) {
    // Bending works 08:00-17:00, welding a night shift 18:00-23:00. Part 1
    // bends for 1 h then welds for 50 min and is due Thursday 23:00; part 2
    // only bends and is due Wednesday 20:00, outside the bending window.
    // Both bends end at Wednesday 17:00, the last bending instant before
    // their bound, never at the next window's start: a recorded end past the
    // weld's start breaks the step order, and one past the due date makes an
    // on-time part read late.
    for (int day = 0; day < 7; ++day) m2->SetTimeNode(KVOnTimeNode{CTimeSpan(0, 18, 0, 0), CTimeSpan(0, 23, 0, 0)}, day);
    CKVPart* a = Part(1, At(2024, 3, 7, 23));
    CKVPart* b = Part(2, At(2024, 3, 6, 20));
    CKVTask* b1 = Step(b, 1, m1, At(2024, 3, 4, 8), 1);
    CKVTask* a1 = Step(a, 1, m1, At(2024, 3, 4, 9), 1);
    auto* weld = new CKVTask();
    weld->SetID(1);
    weld->SetSubID(1);
    weld->SetOperationStep(2);
    weld->SetMacineID(m2->GetMachineID());
    weld->SetScheduleSpanTime(CTimeSpan(0, 0, 50, 0));
    weld->SetScheduleStartTime(At(2024, 3, 4, 18));
    weld->SetScheduleEndTime(m2->CalcEndTime(At(2024, 3, 4, 18), CTimeSpan(0, 0, 50, 0)));
    a->AddTask(weld);
    m2->AddTask(weld);
    CKVTaskList::Instance()->AddTask(weld);
    CTime time = now;
    tool.AdjustAllTasksLatest(time);
    EXPECT_TRUE(StepOrderKept(*CKVServerPartList::Instance()));
    EXPECT_TRUE(MachinesConsistent());
    EXPECT_EQ(Show(weld->GetScheduleEndTime()), Show(At(2024, 3, 7, 23)));
    EXPECT_LE(a1->GetScheduleEndTime(), weld->GetScheduleStartTime());
    EXPECT_EQ(Show(b1->GetScheduleEndTime()), Show(At(2024, 3, 6, 17)));
    EXPECT_EQ(Show(b1->GetScheduleStartTime()), Show(At(2024, 3, 6, 16)));
    // Each task still holds exactly its span of working time.
    for (CKVTask* t : {a1, b1, weld}) {
        EXPECT_EQ(t->GetMachine()->CalcWorkTimeSpanBetween(t->GetScheduleStartTime(), t->GetScheduleEndTime()),
                  t->GetScheduleSpanTime());
    }
    CTimeSpan late;
    b->CalcWholeDelayTime(late);
    EXPECT_LE(late.GetTotalSeconds(), 0) << "part 2 ends before it is due";
}

TEST_F(PassesTest, TaskAfterAFullWeekStartsAtTheNextWorkingInstant) {
    // Monday to Friday 08:00-24:00, the weekend off; the machine is booked
    // up to Friday 24:00, so a new task goes after it: on Monday at 08:00,
    // not at Saturday 00:00.
    for (int day = 0; day < 7; ++day) {
        const bool weekend = day == 0 || day == 6;
        m1->SetTimeNode(KVOnTimeNode{CTimeSpan(0, weekend ? 0 : 8, 0, 0), CTimeSpan(0, weekend ? 0 : 24, 0, 0)}, day);
    }
    Busy(m1, At(2024, 3, 4, 8), At(2024, 3, 9, 0));
    const CTime start = tool.FindIdleTimeSpanBefore(*m1, CTimeSpan(0, 1, 0, 0), At(2024, 3, 8, 22), now);
    EXPECT_EQ(Show(start), Show(At(2024, 3, 11, 8)));
}

TEST_F(PassesTest, CircularWaitEndsThePass) {
    // Regression: the sweeps repeated forever when tasks waited on each
    // other in a circle. Part 1 runs m1 then m2, part 2 m2 then m1, and each
    // machine has the other part's second step first.
    CKVPart* a = Part(1, At(2024, 3, 8, 17));
    CKVPart* b = Part(2, At(2024, 3, 8, 17));
    CKVTask* b2 = Step(b, 2, m1, At(2024, 3, 5, 8), 1);
    CKVTask* a1 = Step(a, 1, m1, At(2024, 3, 5, 10), 1);
    CKVTask* a2 = Step(a, 2, m2, At(2024, 3, 5, 8), 1);
    CKVTask* b1 = Step(b, 1, m2, At(2024, 3, 5, 10), 1);
    CTime time = now;
    tool.AdjustAllTasksEarliest(time);
    // Nothing could be placed; everything stays where it was.
    EXPECT_EQ(b2->GetScheduleStartTime(), At(2024, 3, 5, 8));
    EXPECT_EQ(a2->GetScheduleStartTime(), At(2024, 3, 5, 8));
    EXPECT_FALSE(b2->GetBeEarliest());
    tool.AdjustAllTasksLatest(time);
    EXPECT_EQ(a1->GetScheduleStartTime(), At(2024, 3, 5, 10));
    EXPECT_EQ(b1->GetScheduleStartTime(), At(2024, 3, 5, 10));
}

TEST_F(PassesTest, OffsetsOfAMachine) {
    // m1: a1 (started), x1, a2 ... where a2 depends on a1 through part 1.
    CKVPart* a = Part(1, At(2024, 3, 8, 17));
    CKVPart* x = Part(2, At(2024, 3, 8, 17));
    CKVTask* a1 = Step(a, 1, m1, At(2024, 3, 4, 8), 1);
    CKVTask* x1 = Step(x, 1, m1, At(2024, 3, 4, 9), 1);
    CKVTask* mid = Step(a, 2, m2, At(2024, 3, 4, 10), 1);
    CKVTask* a3 = Step(a, 3, m1, At(2024, 3, 4, 11), 1);
    a1->SetState(KV_TASK_STARTED);
    tool.InitMaxOffestValue(*m1);
    EXPECT_TRUE(a1->FindInPostSet(mid));
    EXPECT_TRUE(a1->FindInPostSet(a3));
    EXPECT_EQ(a1->GetMaxForwardOffest(), 1);  // x1 lies before its first dependent
    EXPECT_EQ(a1->GetMaxBackwardOffest(), INT_MAX);
    EXPECT_EQ(x1->GetMaxBackwardOffest(), 0);  // right after the started a1
    EXPECT_EQ(x1->GetMaxForwardOffest(), INT_MAX);
    EXPECT_EQ(a3->GetMaxBackwardOffest(), 1);
}

}  // namespace
