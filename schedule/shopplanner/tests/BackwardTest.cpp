// Idle spans on machine calendars (in a zone without and one with daylight
// saving), backward scheduling of single parts, pushing later steps, the
// reverts and their messages.
#include <gtest/gtest.h>

#include "schedule/shopplanner/tests/PlannerTestSupport.h"

using namespace plannertest;

namespace {

// Checks the search for idle time and the backward scheduling built on it against hand-worked
// clock times. The expected values rest on a working day from 08:00 to 17:00, Sundays included.
// IdleSpanTest books machines directly and asks for a gap, once in each of two zones. BackwardTest
// runs parts through BackwardPart or BackwardAllParts on a small shop, then reads the tasks,
// states and error messages left in the global lists.
class IdleSpanTest : public shoptest::ShopTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // The zone has to be set before any At call below, since the same clock fields give
        // another instant in another zone.
        shoptest::PinZone(GetParam());
        m = AddMachine(1, KV_MAC_BENDING, 1);
        CKVSvrTime::SetServerTime(At(2024, 3, 25, 6));  // Monday 06:00
    }
    CTime Now() const { return At(2024, 3, 25, 6); }
    CKVMachine* m = nullptr;
    CKVAlgorithmTool tool;
};

// Covers the backward search with no bookings, where only working hours and the present time limit
// the answer.
TEST_P(IdleSpanTest, BeforeOnAnEmptyMachine) {
    struct Case {
        const char* what;
        CTime due;
        int hours;
        CTime expected;
    };
    // Hours are counted back from due through working time. For 3 hours due at 10:00 on the 27th,
    // two fit between 08:00 and 10:00 and the third falls on the day before, from 16:00 to 17:00.
    // When the count would pass the present, the answer is now moved on to opening time, 06:00
    // becoming 08:00.
    const Case cases[] = {
        {"latest start that ends at due", At(2024, 3, 27, 12), 3, At(2024, 3, 27, 9)},
        {"over a night", At(2024, 3, 27, 10), 3, At(2024, 3, 26, 16)},
        {"due too soon: the adjusted now", At(2024, 3, 25, 9), 3, At(2024, 3, 25, 8)},
        // Sunday 31 March: the clocks go forward at 02:00 in one zone.
        {"back from the clock change", At(2024, 4, 1, 9), 4, At(2024, 3, 31, 14)},
        {"over the clock change night", At(2024, 3, 31, 10), 3, At(2024, 3, 30, 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(tool.FindIdleTimeSpanBefore(*m, CTimeSpan(0, c.hours, 0, 0), c.due, Now())), Show(c.expected))
            << c.what;
}

// The two bookings leave 08:00 to 12:00 and 13:00 to 17:00 taken, so the only room on the 26th is
// the hour from 12:00.
TEST_P(IdleSpanTest, BeforeBetweenBookings) {
    Busy(m, At(2024, 3, 26, 8), At(2024, 3, 26, 12));
    Busy(m, At(2024, 3, 26, 13), At(2024, 3, 26, 17));
    const CTime due = At(2024, 3, 26, 17);
    EXPECT_EQ(Show(tool.FindIdleTimeSpanBefore(*m, CTimeSpan(0, 1, 0, 0), due, Now())), Show(At(2024, 3, 26, 12)));
    // Two hours fit nowhere before due on that day but the day before.
    EXPECT_EQ(Show(tool.FindIdleTimeSpanBefore(*m, CTimeSpan(0, 2, 0, 0), due, Now())), Show(At(2024, 3, 25, 15)));
    // With the day before gone, after the last booking.
    Busy(m, At(2024, 3, 25, 8), At(2024, 3, 25, 17));
    // With nothing free between now and due, the search gives up on the due time and returns the
    // end of the last booking. That is 17:00, the close of the day, and it is not moved on to the
    // next morning.
    EXPECT_EQ(Show(tool.FindIdleTimeSpanBefore(*m, CTimeSpan(0, 2, 0, 0), due, Now())), Show(At(2024, 3, 26, 17)));
    // By machine id, and an unknown id gives the model time.
    EXPECT_EQ(tool.FindIdleTimeSpanBefore(1, CTimeSpan(0, 1, 0, 0), due, Now()), At(2024, 3, 26, 12));
    EXPECT_EQ(tool.FindIdleTimeSpanBefore(99, CTimeSpan(0, 1, 0, 0), due, Now()), CKVSvrTime::GetTickCount());
}

TEST_P(IdleSpanTest, AfterFitsTheFirstGap) {
    // Asked before any booking exists, so only the opening hour moves the start, from 07:00 to
    // 08:00.
    EXPECT_EQ(Show(tool.FindIdleTimeSpanAfter(*m, CTimeSpan(0, 2, 0, 0), At(2024, 3, 26, 7), Now())),
              Show(At(2024, 3, 26, 8)));
    Busy(m, At(2024, 3, 26, 11), At(2024, 3, 26, 12));
    Busy(m, At(2024, 3, 26, 13), At(2024, 3, 26, 17));
    struct Case {
        const char* what;
        CTime from;
        int hours;
        CTime expected;
    };
    // The bookings leave 08:00 to 11:00 and 12:00 to 13:00 free on the 26th. A job must fit whole
    // into one gap: 3 hours from 09:00 are not split into 2 + 1 but go after the last booking. An
    // exact fit counts, as with 3 hours from 08:00 to 11:00.
    const Case cases[] = {
        {"before the first booking", At(2024, 3, 26, 7), 3, At(2024, 3, 26, 8)},
        {"in the first gap", At(2024, 3, 26, 9), 2, At(2024, 3, 26, 9)},
        {"between the bookings", At(2024, 3, 26, 11, 30), 1, At(2024, 3, 26, 12)},
        {"after the last booking", At(2024, 3, 26, 9), 3, At(2024, 3, 26, 17)},
        {"not before now", At(2024, 3, 20, 9), 2, At(2024, 3, 25, 8)},
        {"the gap is one hour only", At(2024, 3, 26, 11), 2, At(2024, 3, 26, 17)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(tool.FindIdleTimeSpanAfter(*m, CTimeSpan(0, c.hours, 0, 0), c.from, Now())), Show(c.expected))
            << c.what;
}

// Both zones must give the same clock times. Stepping over days as fixed blocks of 24 hours would
// be an hour out across 31 March in the zone that changes its clocks.
INSTANTIATE_TEST_SUITE_P(Zones, IdleSpanTest, ::testing::Values(shoptest::kZoneFixed, shoptest::kZoneDst));

// --- backward scheduling of single parts ---

class BackwardTest : public shoptest::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // Material type 11 is 1.0 thick, below the punch's limit of 3.0.
        CKVMaterialGroupList::Instance()->AddNewMatGroup(1)->AddNewMatType(11)->SetThickness(1.0f);
        punch = AddMachine<CKVPunchMachine>(1, KV_MAC_PUNCH, 1);
        punch->m_PunchCuttingCommon.AddOrUpdMaxThickness(1, 3.0f);
        paint = AddMachine<CKVPaintingMachine>(2, KV_MAC_PAINTING, 2);  // stands in for bending
        // One hour a piece, for parts that fit 1000 by 1000. The tests that need painting to fail
        // set a width of 5000.
        paint->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(0, 1, 0, 0), 1000, 1000);
        weld = AddMachine<CKVWeldingMachine>(2, KV_MAC_WELDING, 3);
        // At 30 minutes an inch, the 4.0 inches set in Scheduled give the two hours a piece.
        CTimeSpan perInch(0, 0, 30, 0);
        weld->SetTimeSpanPerInch(perInch);
    }
    CKVPart* Scheduled(int id, std::list<int> steps, int qty, const CTime& due) {
        CKVPart* p = NewPart(id, steps, qty, due);
        p->SetMaterialTypeID(11);
        p->SetWidth(100);
        p->SetHeight(100);
        p->SetWeldingLineLength(4.0f);  // two hours of welding a piece
        // Goes straight into the schedule list, so these tests can call BackwardPart without
        // InitSchedulePartList.
        CKVSchedulePartList::Instance(ScheduleList{})->AddPart(p);
        return p;
    }
    CKVPunchMachine* punch = nullptr;
    CKVPaintingMachine* paint = nullptr;
    CKVWeldingMachine* weld = nullptr;
    CKVAlgorithmTool tool;
    const CTime now = At(2024, 3, 4, 6);
};

// A sheet operation gets no task from backward scheduling. That still counts as success, and the
// part stays waiting.
TEST_F(BackwardTest, OnlyASheetOperationSchedulesNothing) {
    CKVPart* p = Scheduled(1, {KV_MAC_PUNCH}, 2, At(2024, 3, 8, 12));
    EXPECT_TRUE(tool.BackwardPart(*p, now));
    EXPECT_EQ(p->GetTaskCount(), 0);
    EXPECT_EQ(p->GetState(), KV_PART_WAITING);
}

// Steps are placed from the last to the first. Welding takes 4 hours up to Friday 12:00 and so
// starts at 08:00; painting then has to end by the close of Thursday, and its 2 hours start at
// 15:00.
TEST_F(BackwardTest, SheetFirstPartGetsItsLaterSteps) {
    CKVPart* p = Scheduled(1, {KV_MAC_PUNCH, KV_MAC_PAINTING, KV_MAC_WELDING}, 2, At(2024, 3, 8, 12));
    EXPECT_TRUE(tool.BackwardPart(*p, now));
    ASSERT_EQ(p->GetTaskCount(), 2);
    CKVTask* painting = p->GetTaskList().front();
    CKVTask* welding = p->GetTaskList().back();
    // Step numbers count the sheet operation too, so the last of the two tasks is step 3.
    EXPECT_EQ(welding->GetOperationStep(), 3);
    EXPECT_EQ(welding->GetOperationID(), KV_MAC_WELDING);
    EXPECT_EQ(Show(welding->GetScheduleEndTime()), Show(At(2024, 3, 8, 12)));
    EXPECT_EQ(welding->GetScheduleSpanTime(), CTimeSpan(0, 4, 0, 0));  // 2 pieces x 2 h
    EXPECT_EQ(Show(painting->GetScheduleEndTime()), Show(At(2024, 3, 7, 17)));  // welding starts Fri 08:00
    EXPECT_EQ(Show(painting->GetScheduleStartTime()), Show(At(2024, 3, 7, 15)));
    EXPECT_EQ(welding->GetSubID(), 1);
    EXPECT_EQ(welding->GetQuantity(), 2);
    EXPECT_FALSE(welding->Get_IsSheetTask());
    EXPECT_EQ(p->GetCurOpDueDate(), painting->GetScheduleStartTime());  // step 1 is due then
    EXPECT_EQ(p->GetState(), KV_PART_WAITING);                          // nesting will finish it
    EXPECT_EQ(CKVTaskList::Instance()->GetTaskCount(), 2);
    EXPECT_TRUE(MachinesConsistent());
}

// Without a sheet operation nothing is left for nesting, so the part ends as scheduled rather than
// waiting.
TEST_F(BackwardTest, PartMachinesOnlyEndsScheduled) {
    CKVPart* p = Scheduled(1, {KV_MAC_PAINTING, KV_MAC_WELDING}, 1, At(2024, 3, 8, 12));
    EXPECT_TRUE(tool.BackwardPart(*p, now));
    ASSERT_EQ(p->GetTaskCount(), 2);
    EXPECT_EQ(p->GetState(), KV_PART_SCHEDULED);
    EXPECT_LE(p->GetTaskList().front()->GetScheduleEndTime(), p->GetTaskList().back()->GetScheduleStartTime());
}

TEST_F(BackwardTest, NoRoomBeforeALaterStepPushesItLater) {
    // The painter is booked solid from now until Thursday 17:00, so painting
    // lands after the booking and welding (placed first, before Thursday
    // noon) is pushed after it.
    Busy(paint, At(2024, 3, 4, 8), At(2024, 3, 7, 17));
    // Welding is first placed on Thursday from 10:00 to 12:00. Painting then starts at Thursday
    // 17:00, which leaves its one working hour to Friday 08:00 to 09:00, and welding moves to
    // 09:00.
    CKVPart* p = Scheduled(1, {KV_MAC_PAINTING, KV_MAC_WELDING}, 1, At(2024, 3, 7, 12));
    EXPECT_TRUE(tool.BackwardPart(*p, now));
    CKVTask* painting = p->GetTaskList().front();
    CKVTask* welding = p->GetTaskList().back();
    EXPECT_EQ(Show(painting->GetScheduleStartTime()), Show(At(2024, 3, 7, 17)));
    EXPECT_EQ(Show(welding->GetScheduleStartTime()), Show(At(2024, 3, 8, 9)));
    EXPECT_TRUE(MachinesConsistent());
}

TEST_F(BackwardTest, AdjustTasksInTurnLeavesTasksThatStartLater) {
    CKVPart* p = Scheduled(1, {KV_MAC_PAINTING, KV_MAC_WELDING}, 1, At(2024, 3, 8, 12));
    ASSERT_TRUE(tool.BackwardPart(*p, now));
    const CTime before = p->GetTaskList().back()->GetScheduleStartTime();
    // Painting already ends by the time welding starts, so the later task must keep its place.
    tool.AdjustTasksInTurn(*p, 1);
    EXPECT_EQ(p->GetTaskList().back()->GetScheduleStartTime(), before);
    tool.AdjustTasksInTurn(*p, 7);  // no such task: nothing happens
}

TEST_F(BackwardTest, RevertMessages) {
    struct Case {
        const char* what;
        std::list<int> steps;
        const char* message;
    };
    const Case cases[] = {
        {"no machine of the kind", {KV_MAC_PAINTING, KV_MAC_HARDWARE}, "Failed to find a available HardWare machine."},
        {"painting impossible", {KV_MAC_PAINTING}, "Failed to find a available Painting machine."},
    };
    int id = 10;
    for (const Case& c : cases) {
        CKVPart* p = Scheduled(id++, c.steps, 1, At(2024, 3, 8, 12));
        // Only the painting case has a single step, so this makes just that part too wide for the
        // machine.
        if (c.steps.size() == 1) p->SetWidth(5000);  // larger than the painter's table
        // The comparison below is with a list of exactly one message, so an old error has to be
        // gone after the new failure.
        p->AddError("stale");
        EXPECT_FALSE(tool.BackwardPart(*p, now)) << c.what;
        EXPECT_EQ(p->GetErrorList(), (std::list<std::string>{c.message})) << c.what;
        EXPECT_EQ(p->GetState(), KV_PART_WAITING) << c.what;
        EXPECT_EQ(p->GetTaskCount(), 0) << c.what;  // the steps already placed are gone
        EXPECT_EQ(CKVSchedulePartList::Instance(ErrorList{})->FindPartPtr(p->GetPartID()), p) << c.what;
    }
    // Checked after both cases: a failed part leaves no task behind, neither in the global list
    // nor on the painter.
    EXPECT_EQ(CKVTaskList::Instance()->GetTaskCount(), 0);
    EXPECT_EQ(paint->GetTaskCount(), 0);
}

// A host whose selection claims success without a machine.
class NoMachineTool : public CKVAlgorithmTool {
public:
    // Returns success with a null machine, so BackwardPart has to check the pointer as well as the
    // result. It reports this with a message of its own, not the one for a missing machine.
    int SelectMachine(CKVPart&, int, CKVMachine*& machine) override {
        machine = nullptr;
        return 1;
    }
};

TEST_F(BackwardTest, SelectionWithoutAMachine) {
    NoMachineTool host;
    CKVPart* p = Scheduled(1, {KV_MAC_PAINTING}, 1, At(2024, 3, 8, 12));
    EXPECT_FALSE(host.BackwardPart(*p, now));
    EXPECT_EQ(p->GetErrorList(), (std::list<std::string>{"Select Machine wrong!"}));
}

TEST_F(BackwardTest, AllPartsInTheOrderOfTheLocalList) {
    CKVLocalPartList* local = CKVLocalPartList::Instance();
    for (int id = 1; id <= 3; ++id) {
        CKVPart* p = NewPart(id, {KV_MAC_PAINTING}, 1, At(2024, 3, 8, 12));
        p->SetWidth(100);
        p->SetHeight(100);
        local->AddPart(p);
    }
    // Of the three parts, 1 can be scheduled, 2 is not taken because it is still new, and 3 is
    // taken but fails on its width.
    local->FindPartPtr(2)->SetState(KV_PART_NEW);
    local->FindPartPtr(3)->SetWidth(5000);  // will fail
    tool.InitSchedulePartList();
    // The part left is number 2; the other two have moved out of the local list.
    EXPECT_EQ(local->GetPartCount(), 1);
    tool.BackwardAllParts(now);
    CKVSchedulePartList* schedule = CKVSchedulePartList::Instance(ScheduleList{});
    // Part 3 was moved to the error list when it failed, which leaves only part 1 here.
    EXPECT_EQ(schedule->GetPartCount(), 1);
    EXPECT_EQ(schedule->FindPartPtr(1)->GetState(), KV_PART_SCHEDULED);
    EXPECT_EQ(CKVSchedulePartList::Instance(ErrorList{})->FindPartPtr(3)->GetErrorList().front(),
              "Failed to find a available Painting machine.");
    // Refilling deletes the parts of the last run.
    tool.InitSchedulePartList();
    EXPECT_EQ(schedule->GetPartCount(), 0);
}

}  // namespace
