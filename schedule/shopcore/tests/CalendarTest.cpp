// Working-time arithmetic of machine calendars, in a zone without and a zone
// with daylight saving; the booked time of a machine; machine file probes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/BinaryIO.h"
#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVWorkCenter.h"
#include "schedule/shopcore/tests/ShopTestSupport.h"

using namespace shoptest;

namespace {

// Checks how a machine's weekly time windows turn clock times and durations into start times, end
// times and spans, then how its task lists and booked time behave, and finally what two static
// probes read from small generated machine files. Expected times are held as local date and clock
// fields and become a CTime through At when Get() is called, so the zone has to be pinned before
// that. The parameterised tests run the same tables in two zones. Later tests pin a zone
// themselves or use the one the base fixture leaves.
struct Local {
    int y, mo, d, h, mi;
    CTime Get() const { return At(y, mo, d, h, mi); }
};

// Builds work centre 1 with machine 10 and fetches the machine from the global list. The route
// matters: AddMachine gives each day the window 08:00-17:00, while AddMachineFromDB leaves the
// windows at zero length until they are set.
CKVMachine* MakeMachine(bool fromDB = false) {
    CKVWorkCenterList::Instance()->AddWC(1, "WC");
    CKVWorkCenter* wc = CKVWorkCenterList::Instance()->FindWorkCenter(1);
    if (fromDB)
        wc->AddMachineFromDB(KV_MAC_BENDING, 10, "Brake", "", CTime(0), 0);
    else
        wc->AddMachine(KV_MAC_BENDING, 10, "Brake", "", CTime(0), 0);
    return *CKVMachineList::Instance()->FindMachine(10);
}

// Index 0 is Sunday and 6 is Saturday. Equal begin and end hours make a day without working time.
void SetDay(CKVMachine* m, int index, int beginHour, int endHour) {
    m->SetTimeNode(KVOnTimeNode{CTimeSpan(0, beginHour, 0, 0), CTimeSpan(0, endHour, 0, 0)}, index);
}

class CalendarTest : public ShopTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // Pinned in SetUp so that it is in force before a test body converts its first Local.
        PinZone(GetParam());
    }
};

// 2024-03-04 is a Monday; 2024-03-31 is the Sunday the clocks go forward in
// the zone with daylight saving (02:00 -> 03:00).
struct AdjustCase {
    const char* what;
    Local in, out;
};

TEST_P(CalendarTest, AdjustIntoWorkTimeEveryDay0800To1700) {
    CKVMachine* m = MakeMachine();
    // Times move only forward, and both ends of the window belong to it: 17:00 stays, 17:01 goes
    // to 08:00 on the next date. In the last row the next 08:00 has to be found by date, because a
    // step of 24 hours over the 23-hour day would give 09:00.
    const AdjustCase cases[] = {
        {"before the window", {2024, 3, 4, 7, 30}, {2024, 3, 4, 8, 0}},
        {"at the start", {2024, 3, 4, 8, 0}, {2024, 3, 4, 8, 0}},
        {"at the end", {2024, 3, 4, 17, 0}, {2024, 3, 4, 17, 0}},
        {"after the window, Saturday", {2024, 3, 9, 17, 1}, {2024, 3, 10, 8, 0}},
        {"into the day the clocks change", {2024, 3, 30, 17, 1}, {2024, 3, 31, 8, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(m->AdjustIntoWorkTime(c.in.Get())), Show(c.out.Get())) << c.what;
}

struct BetweenCase {
    const char* what;
    Local a, b;
    std::int64_t seconds;
};

TEST_P(CalendarTest, WorkTimeSpanBetween) {
    CKVMachine* m = MakeMachine();
    // First row: 1 h on Monday, 9 h on Tuesday, 1 h on Wednesday, 11 h in all; swapping the ends
    // only flips the sign. Over the clock change: 1 h on Friday, 9 h on each of the three days
    // between and 1 h on Tuesday make 29 h.
    const BetweenCase cases[] = {
        {"Monday 16:00 to Wednesday 09:00", {2024, 3, 4, 16, 0}, {2024, 3, 6, 9, 0}, 11 * 3600},
        {"reversed", {2024, 3, 6, 9, 0}, {2024, 3, 4, 16, 0}, -11 * 3600},
        {"inside one window", {2024, 3, 4, 9, 0}, {2024, 3, 4, 10, 30}, 5400},
        // Mended: one day's span follows the calendar too (was 14 h).
        {"one day, both ends outside the window", {2024, 3, 4, 6, 0}, {2024, 3, 4, 20, 0}, 9 * 3600},
        {"one day, after the window", {2024, 3, 4, 18, 0}, {2024, 3, 4, 20, 0}, 0},
        // Mended: the whole days between are counted by date, not by
        // 86400-second steps (a 23-hour day dropped a whole day).
        {"over the clock change", {2024, 3, 29, 16, 0}, {2024, 4, 2, 9, 0}, 29 * 3600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m->CalcWorkTimeSpanBetween(c.a.Get(), c.b.Get()).GetTotalSeconds(), c.seconds) << c.what;
}

// Shared by both directions: "at" is the start for CalcEndTime and the end for CalcBeginTime, and
// "result" is the opposite end of the job.
struct JobCase {
    const char* what;
    Local at;
    int hours;
    Local result;
};

TEST_P(CalendarTest, CalcEndTime) {
    CKVMachine* m = MakeMachine();
    // The work is spent window by window: 3 h from 15:00 uses 2 h on Monday and ends one hour into
    // Tuesday's window, at 09:00. A job that exactly fills the window ends at 17:00 that day, not
    // at 08:00 on the next. Twenty hours are 9 + 9 + 2, hence Wednesday 10:00.
    const JobCase cases[] = {
        {"into the next day", {2024, 3, 4, 15, 0}, 3, {2024, 3, 5, 9, 0}},
        {"from before the window", {2024, 3, 4, 6, 0}, 2, {2024, 3, 4, 10, 0}},
        {"exactly filling the window", {2024, 3, 4, 14, 0}, 3, {2024, 3, 4, 17, 0}},
        {"into the day the clocks change", {2024, 3, 30, 16, 0}, 9, {2024, 3, 31, 16, 0}},
        {"over several days", {2024, 3, 4, 8, 0}, 20, {2024, 3, 6, 10, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(m->CalcEndTime(c.at.Get(), CTimeSpan(0, c.hours, 0, 0))), Show(c.result.Get())) << c.what;
}

TEST_P(CalendarTest, CalcBeginTime) {
    CKVMachine* m = MakeMachine();
    // The same walk backwards: 3 h before Tuesday 10:00 takes 2 h back to 08:00 and 1 h before
    // Monday 17:00. An end after the window is first pulled back to 17:00, so 20:00 less 2 h is
    // 15:00. The last row uses 2 h on Monday, 9 h on Sunday and 1 h on Saturday.
    const JobCase cases[] = {
        {"from the day before", {2024, 3, 5, 10, 0}, 3, {2024, 3, 4, 16, 0}},
        {"ending after the window", {2024, 3, 4, 20, 0}, 2, {2024, 3, 4, 15, 0}},
        {"exactly filling from the start", {2024, 3, 4, 11, 0}, 3, {2024, 3, 4, 8, 0}},
        {"back over the clock change", {2024, 4, 1, 10, 0}, 12, {2024, 3, 30, 16, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(m->CalcBeginTime(c.at.Get(), CTimeSpan(0, c.hours, 0, 0))), Show(c.result.Get())) << c.what;
}

TEST_P(CalendarTest, BeginAndEndTimeAreInverse) {
    CKVMachine* m = MakeMachine();
    SetDay(m, 0, 0, 0);  // Sunday off
    // Wednesday gets a longer window, so that steps over unequal days are covered. Forty hours
    // before 2 April 09:30 are 1.5 h on Tuesday, 9 h each on Monday, Saturday, Friday and
    // Thursday, and 2.5 h on Wednesday, starting at 19:30.
    SetDay(m, 3, 6, 22);
    for (int hours : {0, 1, 5, 9, 13, 40}) {
        for (const Local& at : {Local{2024, 3, 29, 12, 0}, Local{2024, 4, 2, 9, 30}, Local{2024, 10, 26, 16, 0}}) {
            const CTimeSpan d(0, hours, 0, 0);
            const CTime start = m->CalcBeginTime(at.Get(), d);
            // Not an equality, because an end outside the window cannot be reached again: 2 h
            // before 20:00 starts at 15:00 and ends at 17:00. The next check demands that no
            // working time is lost or gained on the way.
            EXPECT_LE(m->CalcEndTime(start, d), at.Get()) << hours << "h before " << Show(at.Get());
            EXPECT_EQ(m->CalcWorkTimeSpanBetween(start, m->CalcEndTime(start, d)), d)
                << hours << "h before " << Show(at.Get());
        }
    }
}

TEST_P(CalendarTest, DayWithoutWorkingTimeIsSkipped) {
    // Mended: a day without working time is never taken, also by the
    // adjustment (it took Sunday 00:00).
    CKVMachine* m = MakeMachine();
    SetDay(m, 0, 0, 0);
    EXPECT_EQ(Show(m->AdjustIntoWorkTime(At(2024, 3, 9, 17, 1))), Show(At(2024, 3, 11, 8)));
    EXPECT_EQ(Show(m->AdjustIntoWorkTime(At(2024, 3, 10, 12, 0))), Show(At(2024, 3, 11, 8)));
    // One hour on Saturday until 17:00, then two on Monday from 08:00.
    EXPECT_EQ(Show(m->CalcEndTime(At(2024, 3, 9, 16), CTimeSpan(0, 3, 0, 0))), Show(At(2024, 3, 11, 10)));
    // One hour back to Monday 08:00, then two before Saturday 17:00.
    EXPECT_EQ(Show(m->CalcBeginTime(At(2024, 3, 11, 9), CTimeSpan(0, 3, 0, 0))), Show(At(2024, 3, 9, 15)));
    EXPECT_EQ(m->CalcWorkTimeSpanBetween(At(2024, 3, 9, 16), At(2024, 3, 11, 9)), CTimeSpan(0, 2, 0, 0));
}

// One table can serve both zones because the windows used in these tests lie clear of the night
// hours in which the clocks change.
INSTANTIATE_TEST_SUITE_P(Zones, CalendarTest, ::testing::Values(kZoneFixed, kZoneDst));

TEST_F(ShopTest, DaylightSavingDayWindowIsMeasuredInRealTime) {
    // A night window 00:00-06:00 loses an hour on the spring day and gains
    // one on the autumn day.
    PinZone(kZoneDst);
    CKVMachine* m = MakeMachine();
    for (int d = 0; d < 7; ++d) SetDay(m, d, 0, 6);
    // Six hours on the 30th, but five on the 31st, where 02:00-03:00 does not exist: 11 h.
    EXPECT_EQ(m->CalcWorkTimeSpanBetween(At(2024, 3, 30, 0), At(2024, 4, 1, 0)), CTimeSpan(0, 11, 0, 0));
    // Six hours on the 26th and seven on the 27th, where one hour occurs twice: 13 h.
    EXPECT_EQ(m->CalcWorkTimeSpanBetween(At(2024, 10, 26, 0), At(2024, 10, 28, 0)), CTimeSpan(0, 13, 0, 0));
    // Five real hours use up the short window, so the end reads 06:00 and not 05:00.
    EXPECT_EQ(Show(m->CalcEndTime(At(2024, 3, 31, 0), CTimeSpan(0, 5, 0, 0))), Show(At(2024, 3, 31, 6)));
}

TEST_F(ShopTest, MachineWithoutWorkingTimeDoesNotHang) {
    // The database route leaves the whole week without a window; a search for the next working day
    // would then never end.
    CKVMachine* m = MakeMachine(/*fromDB=*/true);
    KVOnTimeNode node;
    m->GetTimeNode(node, 3);
    EXPECT_EQ(node.Begin, CTimeSpan(0));
    EXPECT_EQ(node.End, CTimeSpan(0));
    const CTime t = At(2024, 3, 4, 10);
    // With no window to go by, the time is returned as it is, and the two calculations below fall
    // back to plain addition and subtraction.
    EXPECT_EQ(m->AdjustIntoWorkTime(t), t);
    EXPECT_EQ(m->CalcEndTime(t, CTimeSpan(0, 3, 0, 0)), t + CTimeSpan(0, 3, 0, 0));
    EXPECT_EQ(m->CalcBeginTime(t, CTimeSpan(0, 3, 0, 0)), t - CTimeSpan(0, 3, 0, 0));
}

TEST_F(ShopTest, TimeNodeByTimeAndDayWindows) {
    CKVMachine* m = MakeMachine();
    SetDay(m, 2, 6, 14);  // Tuesday
    KVOnTimeNode node;
    m->GetTimeNode(node, At(2024, 3, 5, 12));
    EXPECT_EQ(node.Begin, CTimeSpan(0, 6, 0, 0));
    // Two day numberings meet here: SetTimeNode counts from 0 for Sunday, the day-of-week getters
    // from 1 for Sunday. Tuesday is 2 in the first and 3 in the second, and day 1 below is a
    // Sunday with the default 9 h.
    EXPECT_EQ(m->GetDayOfWeekBegin(3), CTimeSpan(0, 6, 0, 0));
    EXPECT_EQ(m->GetDayOfWeekTimeSpan(3), CTimeSpan(0, 8, 0, 0));
    EXPECT_EQ(m->GetDayOfWeekTimeSpan(1), CTimeSpan(0, 9, 0, 0));
}

// --- booked time ---

CKVTask* TaskOn(CKVMachine* m, const CTime& s, const CTime& e, KV_TASK_STATE state = KV_TASK_PLANNED) {
    // The times are set before the task is added, because the machine places it by its start time.
    // It also goes into the global task list.
    auto* t = new CKVTask();
    t->SetMacineID(m->GetMachineID());
    t->SetScheduleStartTime(s);
    t->SetScheduleEndTime(e);
    t->SetState(state);
    CKVTaskList::Instance()->AddTask(t);
    m->AddTask(t);
    return t;
}

TEST_F(ShopTest, UsedTimeCountsEveryUnfinishedTask) {
    // Now is Monday 06:00. Mended: a task that ended before now at the front
    // of the list no longer hides the bookings behind it.
    CKVMachine* m = MakeMachine();
    TaskOn(m, At(2024, 3, 3, 8), At(2024, 3, 3, 10));                       // over
    TaskOn(m, At(2024, 3, 4, 5), At(2024, 3, 4, 7));                        // 1 h left
    TaskOn(m, At(2024, 3, 4, 8), At(2024, 3, 4, 10));                       // 2 h
    TaskOn(m, At(2024, 3, 4, 11), At(2024, 3, 4, 12), KV_TASK_COMPLETED);  // done early
    // 0 + 1 + 2 + 0 h. The remainder of the second task lies before the 08:00 window and still
    // counts in full, so bookings are measured in clock time and not through the calendar.
    EXPECT_EQ(m->CalcUsedTimeSpanFromNow(), CTimeSpan(0, 3, 0, 0));
}

TEST_F(ShopTest, TaskListOrderAndAdjustAnchors) {
    CKVMachine* m = MakeMachine();
    CKVTask* a = TaskOn(m, At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    CKVTask* b = TaskOn(m, At(2024, 3, 4, 9), At(2024, 3, 4, 11));
    CKVTask* c = TaskOn(m, At(2024, 3, 4, 8), At(2024, 3, 4, 9));
    // Equal start: the newcomer goes first.
    EXPECT_EQ(m->GetTaskList(), (CKVMachine::TaskList{c, b, a}));

    m->SetCurTaskForAdjust(a);
    CKVTask other;
    other.SetMacineID(99);
    // A task of another machine is refused and the earlier anchor stays; null, in contrast, clears
    // it.
    m->SetCurTaskForAdjust(&other);
    EXPECT_EQ(m->GetCurTaskForAdjust(), a);
    m->SetCurTaskForAdjust(nullptr);
    EXPECT_EQ(m->GetCurTaskForAdjust(), nullptr);

    m->SetCurOperaTask(b);
    // The position counts from 0 in the list c, b, a. A task that is not in the list gives -1.
    EXPECT_EQ(m->Get_CurOperaTask_ListID(), 1);
    m->SetCurOperaTask(&other);
    EXPECT_EQ(m->Get_CurOperaTask_ListID(), -1);
}

TEST_F(ShopTest, ReservedTasksBelongToTheMachine) {
    CKVMachine* m = MakeMachine();
    auto* r = new CKVTask();
    r->SetMacineID(10);
    // Reserved tasks count towards GetTaskCount, but unlike those added with AddTask they are
    // owned by the machine.
    m->AddReservedTask(r);
    EXPECT_EQ(m->GetTaskCount(), 1);
    m->ClearReservedTaskList();  // deletes it (the sanitizer sees a leak otherwise)
    EXPECT_EQ(m->GetTaskCount(), 0);
    m->AddReservedTask(new CKVTask());  // freed with the machine
}

// --- machine file probes ---

class MachineFileTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // Seed and fixture address form the name, so two fixtures alive in one process do not
        // share a directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("shopcore-macfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        ShopTest::TearDown();
    }
    std::string Write(const std::string& name, const std::function<void(plat::ByteWriter&)>& fill) {
        plat::ByteWriter w;
        fill(w);
        const auto path = dir_ / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before a probe opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(w.Bytes().data()), static_cast<std::streamsize>(w.Size()));
        return path.string();
    }
    std::filesystem::path dir_;
};

void Name(plat::ByteWriter& w, const std::string& name) {
    // A name record is a presence byte, a 32-bit length and the characters with one extra byte,
    // which the length includes: "Turret A" has 8 characters and is written with length 9.
    w.WriteU8(1);
    w.WriteI32(static_cast<std::int32_t>(name.size() + 1));
    w.WriteFixedString(name, name.size() + 1);
}

TEST_F(MachineFileTest, KindAndToolInventoryName) {
    struct Case {
        const char* what;
        std::function<void(plat::ByteWriter&)> fill;
        int kind;
        const char* inventory;
    };
    // The kind codes 1, 2 and 4 in the file map to 0, 1 and 2. The failures are told apart: -1
    // when the file cannot be opened, -2 when the data ends early or the block is too long, -3
    // when the version or the code yields no kind. The name is independent of that only for
    // version 1, which still delivers "Old" next to -3; in the other failing rows it is empty.
    const Case cases[] = {
        {"version 6, punch", [](auto& w) { w.WriteI16(6); w.WriteI32(2); w.WriteU8(0); Name(w, "Turret A"); }, 1,
         "Turret A"},
        {"version 52 with a block, combo",
         [](auto& w) {
             // Here a block with its own length comes before the kind code, and a flag of 1
             // announces four integers; both have to be skipped to reach the name.
             w.WriteI16(52); w.WriteI32(3); w.WriteChars("abc"); w.WriteI32(4);
             w.WriteU8(1); for (int i = 0; i < 4; ++i) w.WriteI32(i);
             Name(w, "Inv 7");
         },
         2, "Inv 7"},
        {"version 102, cutting, no name", [](auto& w) { w.WriteI16(102); w.WriteI32(0); w.WriteI32(1); w.WriteU8(0); w.WriteU8(0); },
         0, ""},
        {"version 1 has no kind", [](auto& w) { w.WriteI16(1); w.WriteU8(0); Name(w, "Old"); }, -3, "Old"},
        {"version 103 refused", [](auto& w) { w.WriteI16(103); w.WriteI32(0); w.WriteI32(1); }, -3, ""},
        {"version 7 refused", [](auto& w) { w.WriteI16(7); w.WriteI32(1); }, -3, ""},
        {"unknown kind code", [](auto& w) { w.WriteI16(6); w.WriteI32(3); w.WriteU8(0); Name(w, "X"); }, -3, ""},
        {"cut after the version", [](auto& w) { w.WriteI16(6); }, -2, ""},
        {"block longer than 256 bytes", [](auto& w) { w.WriteI16(60); w.WriteI32(300); w.WriteFixedString("", 300); w.WriteI32(1); },
         -2, ""},
        {"empty file", [](auto&) {}, -2, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = Write("m" + std::to_string(n++) + ".mac", c.fill);
        EXPECT_EQ(CKVMachine::GetMacFileType(path.c_str()), c.kind) << c.what;
        EXPECT_EQ(CKVMachine::GetToolInvName(path.c_str()), c.inventory) << c.what;
    }
    const std::string missing = (dir_ / "missing.mac").string();
    EXPECT_EQ(CKVMachine::GetMacFileType(missing.c_str()), -1);
    EXPECT_EQ(CKVMachine::GetToolInvName(missing.c_str()), "");
}

}  // namespace
