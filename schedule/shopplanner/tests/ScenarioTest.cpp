// A whole scheduling run as a host drives it: 20 parts with several steps on
// 6 machines in 3 work centres, a nest callback and a bend tool. Backward
// scheduling, nest grouping and nesting, then the forward and backward
// adjustment passes, each checked against the schedule's invariants; the
// error messages, the sub groups, the task offsets and the host's
// consistency checks. Run in a zone without and one with a clock change
// inside the schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "schedule/shopcore/CKVBendingMachine.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/CKVSuperGroup.h"
#include "schedule/shopplanner/tests/PlannerTestSupport.h"

using namespace plannertest;

namespace {

enum : int { kPunch = 1, kLaser = 2, kBrake1 = 3, kBrake2 = 4, kWelder = 5, kPainter = 6 };

// Every part has id % 3 + 1 bends of 50 mm at 90 degrees, except flat ones.
class TestBendTool : public CKVBendingMachineTool {
public:
    void GetPartBends(const char* path, std::list<PartBend>& bends) override {
        const std::string p(path);
        if (p.find("flat") != std::string::npos) return;
        const int id = std::stoi(p.substr(p.find_last_of('_') + 1));
        for (int i = 0; i < id % 3 + 1; ++i) bends.push_back({50.0f, 90.0f});
    }
};

// A host-like nest callback: one sheet per sub group on the group's machine,
// its run placed before the earliest next step of its parts.
class TestNest : public CKVNestImp {
public:
    CKVAlgorithmTool* tool = nullptr;
    int nextSheet = 5000;
    std::vector<std::vector<int>> groups;

    int NestParts(int machineId, int fileId, int typeId, std::list<CKVPart*>& parts, std::list<CKVSheet*>& sheets,
                  CTime now, CKVTask*) override {
        std::vector<int> ids;
        for (CKVPart* p : parts) ids.push_back(p->GetPartID());
        groups.push_back(ids);
        if (fileId == 999) return 1;  // this material cannot be nested
        auto* sheet = new CKVSheet();
        sheet->SetSheetID(nextSheet++);
        sheet->SetMachineID(machineId);
        sheet->SetMaterialTypeID(typeId);
        sheet->SetMaterialFileID(fileId);
        sheet->SetQuantity(1);
        CTimeSpan span;
        CTime due = parts.front()->GetCurOpDueDate();
        for (CKVPart* p : parts) {
            sheet->AddPartID(p->GetPartID(), 1);
            p->AddSheetID(sheet->GetSheetID(), 1);
            span += p->CalcTotalRunTime();
            due = std::min(due, p->GetCurOpDueDate());
        }
        CKVMachine* m = Machine(machineId);
        auto* t = new CKVTask();
        t->SetID(sheet->GetSheetID());
        t->SetSubID(1);
        t->SetOperationStep(1);
        t->SetOperationID(m->GetMachineTypeID());
        t->SetMacineID(machineId);
        t->Set_IsSheetTask(true);
        t->SetQuantity(1);
        t->SetScheduleSpanTime(span);
        const CTime start = tool->FindIdleTimeSpanBefore(*m, span, due, now);
        t->SetScheduleStartTime(start);
        t->SetScheduleEndTime(m->CalcEndTime(start, span));
        sheet->AddTask(t);
        m->AddTask(t);
        CKVTaskList::Instance()->AddTask(t);
        CKVSheetList::Instance()->AddSheet(sheet);
        sheets.push_back(sheet);
        return 0;
    }
    void BeforeNest() override {}
    void AfterNest() override {}
    int CalcPartRunTime(CKVPart* part) override { return part->GetFileName() == "norun" ? 0 : 120; }
};

class ScenarioTest : public shoptest::ShopTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        shoptest::PinZone(GetParam());
        now = At(2024, 3, 25, 6);  // Monday; the clocks change on Sunday the 31st
        CKVSvrTime::SetServerTime(now);
        BuildShop();
        BuildParts();
        nest.tool = &tool;
        tool.Init(&nest);
    }

    void BuildShop() {
        CKVMaterialGroupList* mats = CKVMaterialGroupList::Instance();
        mats->AddNewMatGroup(1)->AddNewMatType(11)->SetThickness(2.0f);
        mats->FindGroup(1)->AddNewMatType(12)->SetThickness(8.0f);
        auto* punch = AddMachine<CKVPunchMachine>(1, KV_MAC_PUNCH, kPunch);
        punch->m_PunchCuttingCommon.AddOrUpdMaxThickness(1, 3.0f);
        auto* laser = AddMachine<CKVCuttingMachine>(1, KV_MAC_CUTTING, kLaser);
        laser->m_PunchCuttingCommon.AddOrUpdMaxThickness(1, 10.0f);
        for (int id : {kBrake1, kBrake2}) {
            auto* brake = AddMachine<CKVBendingMachine>(2, KV_MAC_BENDING, id);
            brake->SetKVBendTool(&bends);
            brake->m_BendRules = {id == kBrake1 ? BendTimeRule{0, 100, 60, 30, 45} : BendTimeRule{0, 100, 120, 30, 30}};
        }
        auto* welder = AddMachine<CKVWeldingMachine>(3, KV_MAC_WELDING, kWelder);
        CTimeSpan perInch(60);
        welder->SetTimeSpanPerInch(perInch);
        auto* painter = AddMachine<CKVPaintingMachine>(3, KV_MAC_PAINTING, kPainter);
        painter->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(300), 2000, 2000);
        // The joining shop does not work on Sundays.
        for (int id : {kWelder, kPainter}) Machine(id)->SetTimeNode(KVOnTimeNode{}, 0);
    }

    void BuildParts() {
        CKVLocalPartList* local = CKVLocalPartList::Instance();
        for (int id = 1; id <= 20; ++id) {
            std::list<int> steps;
            int type = 11;
            if (id <= 8) steps = {KV_MAC_PUNCH, KV_MAC_BENDING, KV_MAC_WELDING};
            else if (id <= 12) steps = {KV_MAC_CUTTING, KV_MAC_BENDING, KV_MAC_PAINTING}, type = 12;
            else if (id <= 16) steps = {KV_MAC_BENDING, KV_MAC_WELDING, KV_MAC_PAINTING};
            else if (id == 17) steps = {KV_MAC_BENDING, KV_MAC_PAINTING};
            else if (id == 18) steps = {KV_MAC_WELDING, KV_MAC_HARDWARE};
            else if (id == 19) steps = {KV_MAC_PUNCH}, type = 12;
            else steps = {KV_MAC_CUTTING, KV_MAC_PAINTING}, type = 12;
            const int day = 27 + id % 7;  // Wednesday 27 March to Tuesday 2 April, noon
            const CTime due = day <= 31 ? At(2024, 3, day, 12) : At(2024, 4, day - 31, 12);
            CKVPart* p = NewPart(id, steps, id % 4 + 1, due);
            p->SetMaterialGroupID(1);
            p->SetMaterialTypeID(type);
            p->SetMaterialFileID(id == 12 ? 999 : 100);
            p->SetWidth(500);
            p->SetHeight(400);
            p->SetWeldingLineLength(10.0f);
            p->SetFullPathName("C:\\parts\\" + std::string(id == 17 ? "flat" : "part") + "_" + std::to_string(id));
            if (id == 20) p->SetFileName("norun");
            if (id == 19 || id % 5 == 0) p->SetPreferMacID(id <= 8 || id == 19 ? kPunch : 0);
            if (id % 2 == 0) p->SetPreferWCID(2);
            local->AddPart(p);
        }
    }

    // The host's run: schedule, group, nest, drop the reservations, and file
    // the scheduled parts in the server list.
    void Run() {
        tool.InitSchedulePartList();
        tool.BackwardAllParts(now);
        tool.GroupPartsForNest(8, now);
        tool.DoNest(now);
        CKVMachineList::Instance()->ClearReservedTask();
        CKVSchedulePartList* schedule = CKVSchedulePartList::Instance(ScheduleList{});
        const std::vector<CKVPart*> done(schedule->Begin(), schedule->End());
        for (CKVPart* p : done) {
            ASSERT_EQ(p->GetState(), KV_PART_SCHEDULED) << p->GetPartID();
            schedule->RemovePart(p);
            CKVServerPartList::Instance()->AddPart(p);
        }
    }

    CTime now;
    TestBendTool bends;
    TestNest nest;
    CKVAlgorithmTool tool;
};

// A task placed as late as its bound allows ends at or before the bound with
// no working time left between its end and the bound, and holds its span.
::testing::AssertionResult EndsAtLastWorkBefore(const CKVTask& t, const CTime& bound) {
    CKVMachine* m = t.GetMachine();
    const CTime end = t.GetScheduleEndTime();
    if (end > bound) return ::testing::AssertionFailure() << "ends " << Show(end) << " past " << Show(bound);
    if (m->CalcWorkTimeSpanBetween(end, bound).GetTotalSeconds() != 0)
        return ::testing::AssertionFailure() << "ends " << Show(end) << " with work time left before " << Show(bound);
    if (m->CalcWorkTimeSpanBetween(t.GetScheduleStartTime(), end) != t.GetScheduleSpanTime())
        return ::testing::AssertionFailure() << "does not hold its span";
    return ::testing::AssertionSuccess();
}

TEST_P(ScenarioTest, BackwardSchedulingAndNesting) {
    Run();
    std::map<int, std::list<std::string>> errors;
    for (CKVPart* p : CKVSchedulePartList::Instance(ErrorList{})->GetPartList()) {
        errors[p->GetPartID()] = p->GetErrorList();
        EXPECT_EQ(p->GetState(), KV_PART_WAITING);
        EXPECT_EQ(p->GetTaskCount(), 0);
    }
    const std::map<int, std::list<std::string>> expected = {
        {12, {"Nesting failed"}},
        {17, {"Failed to find a available Bending machine."}},
        {18, {"Failed to find a available HardWare machine."}},
        {19, {"The material thickness exceed the process range.", "No available machine is found."}},
        {20, {"Failed to calculate run time."}},
    };
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(CKVServerPartList::Instance()->GetPartCount(), 15);

    // Sub groups: one machine and material each, parts within the window of
    // the first part's due date.
    int subGroups = 0;
    for (auto g = CKVSuperGroupList::Instance()->Begin(); g != CKVSuperGroupList::Instance()->End(); ++g) {
        EXPECT_EQ((*g)->GetInitSubGroup()->GetPartCount(), 0);
        for (auto s = (*g)->Begin(); s != (*g)->End(); ++s, ++subGroups) {
            const std::list<CKVPart*> parts = (*s)->GetPartList();
            for (CKVPart* p : parts) {
                EXPECT_EQ(p->GetMaterialTypeID(), (*g)->GetMaterialTypeID());
                EXPECT_EQ(p->GetActualMacID(), (*g)->GetMachineID());
                EXPECT_LT(p->GetCurOpDueDate() - parts.front()->GetCurOpDueDate(), CTimeSpan(0, 8, 0, 0));
                EXPECT_LE(parts.front()->GetCurOpDueDate(), p->GetCurOpDueDate());
            }
        }
    }
    EXPECT_EQ(subGroups, static_cast<int>(nest.groups.size()));
    EXPECT_EQ(CKVSheetList::Instance()->GetSheetCount(), subGroups - 1);  // the 999 group failed

    // Own tasks: parts 1-8 and 9-11 two each, 13-16 three each; one sheet
    // task per sheet.
    EXPECT_EQ(CKVTaskList::Instance()->GetTaskCount(), 8 * 2 + 3 * 2 + 4 * 3 + subGroups - 1);
    EXPECT_TRUE(MachinesConsistent());
    EXPECT_TRUE(StepOrderKept(*CKVServerPartList::Instance()));
    for (CKVPart* p : CKVServerPartList::Instance()->GetPartList()) {
        EXPECT_LE(p->GetTaskList().back()->GetScheduleEndTime(), p->GetDueDate()) << p->GetPartID();
        EXPECT_GE(p->GetTaskList().front()->GetScheduleStartTime(), At(2024, 3, 25, 8)) << p->GetPartID();
    }
}

TEST_P(ScenarioTest, ForwardAndBackwardPasses) {
    Run();
    CTime time = now;
    tool.AdjustAllTasksEarliest(time);
    EXPECT_EQ(time, now);
    EXPECT_TRUE(MachinesConsistent());
    EXPECT_TRUE(StepOrderKept(*CKVServerPartList::Instance()));
    for (CKVMachine* m : CKVMachineList::Instance()->GetMachineList()) {
        if (m->TaskListEmpty()) continue;
        // Compacted: the first task of every machine that waits for no one
        // starts as soon as the machine works.
        const CKVTask* first = m->GetTaskList().front();
        EXPECT_GE(first->GetScheduleStartTime(), m->AdjustIntoWorkTime(now));
        if (first->GetPreStepTaskOfPart() == nullptr) {
            EXPECT_EQ(first->GetScheduleStartTime(), m->AdjustIntoWorkTime(now)) << m->GetMachineID();
        }
        EXPECT_EQ(m->GetCurTaskForAdjust(), nullptr);
        for (const CKVTask* t : m->GetTaskList()) EXPECT_TRUE(t->GetBeEarliest());
    }

    tool.AdjustAllTasksLatest(time);
    EXPECT_TRUE(MachinesConsistent());
    EXPECT_TRUE(StepOrderKept(*CKVServerPartList::Instance()));
    for (CKVMachine* m : CKVMachineList::Instance()->GetMachineList())
        for (const CKVTask* t : m->GetTaskList()) EXPECT_TRUE(t->GetBeLatest());
    // As late as possible: the last step of every part ends at its due date
    // unless a later booking on its machine holds it back.
    for (CKVPart* p : CKVServerPartList::Instance()->GetPartList()) {
        const CKVTask* last = p->GetTaskList().back();
        const CKVTask* after = last->GetPostTaskOfMac();
        const CTime bound = after == nullptr ? p->GetDueDate() : std::min(p->GetDueDate(), after->GetScheduleStartTime());
        EXPECT_TRUE(EndsAtLastWorkBefore(*last, bound)) << p->GetPartID();
    }
    // Every sheet run ends where the next step of its parts (or the next run
    // on its machine) begins.
    for (CKVSheet* sheet : CKVSheetList::Instance()->GetSheetList()) {
        const CKVTask* run = sheet->GetLastTask();
        const CKVTask* nextStep = run->GetPostStepTaskOfPart();
        ASSERT_NE(nextStep, nullptr);
        CTime bound = nextStep->GetScheduleStartTime();
        if (const CKVTask* after = run->GetPostTaskOfMac()) bound = std::min(bound, after->GetScheduleStartTime());
        EXPECT_TRUE(EndsAtLastWorkBefore(*run, bound)) << sheet->GetSheetID();
    }
}

TEST_P(ScenarioTest, OffsetsAgreeWithTheDirectCount) {
    Run();
    for (CKVMachine* m : CKVMachineList::Instance()->GetMachineList()) {
        const std::vector<CKVTask*> tasks(m->TaskListBegin(), m->TaskListEnd());
        tool.InitMaxOffestValue(*m);
        // The offsets as the definition counts them, pair by pair.
        std::vector<int> forward(tasks.size(), INT_MAX), backward(tasks.size(), INT_MAX);
        for (std::size_t a = 0; a < tasks.size(); ++a) {
            bool first = true;
            for (std::size_t b = a + 1; b < tasks.size(); ++b) {
                const int c = static_cast<int>(b - a - 1);
                if (tasks[a]->FindInPostSet(tasks[b])) {
                    if (first) forward[a] = c;
                    first = false;
                    backward[b] = std::min(backward[b], c);
                }
                if (tasks[a]->GetState() >= KV_TASK_STARTED) backward[b] = std::min(backward[b], c);
            }
        }
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            EXPECT_EQ(tasks[i]->GetMaxForwardOffest(), forward[i]) << m->GetMachineID() << "#" << i;
            EXPECT_EQ(tasks[i]->GetMaxBackwardOffest(), backward[i]) << m->GetMachineID() << "#" << i;
        }
    }
    // A started first task bounds every later task by its distance from it.
    CKVMachine* brake = Machine(kBrake1);
    ASSERT_GT(brake->GetTaskCount(), 2);
    brake->GetTaskList().front()->SetState(KV_TASK_STARTED);
    tool.InitMaxOffestValue(*brake);
    int i = 0;
    for (const CKVTask* t : brake->GetTaskList()) {
        if (i > 0) {
            EXPECT_LE(t->GetMaxBackwardOffest(), i - 1);
        }
        ++i;
    }
}

TEST_P(ScenarioTest, ConsistencyChecksOnTheSchedule) {
    Run();
    // The host's checks find parts in the local list.
    for (CKVPart* p : CKVServerPartList::Instance()->GetPartList()) CKVLocalPartList::Instance()->AddPart(p);
    CKVTaskList* tasks = CKVTaskList::Instance();
    for (CKVTask* t : tasks->GetTaskList()) EXPECT_TRUE(tasks->PMA_CheckTaskInAllList(t));

    // The punch's first sheet run and the chain of one of its parts.
    CKVMachine* punch = Machine(kPunch);
    CKVTask* run = punch->GetTaskList().front();
    CKVSheet* sheet = run->GetSheet();
    ASSERT_NE(sheet, nullptr);
    CKVPart* part = CKVServerPartList::Instance()->FindPartPtr(sheet->GetPatIDVec().front().first);
    CKVTask* bend = part->GetTaskList().front();
    EXPECT_FALSE(tasks->FT_FrontTaskISCompleted(bend));

    // Starting the bend while its sheet run is planned is refused.
    bend->SetState(KV_TASK_STARTED);
    bend->SetRealStartTime(bend->GetScheduleStartTime());
    EXPECT_FALSE(tasks->PMA_CheckTaskInAllList(bend));
    // Once the run is completed before the bend really started it passes,
    // unless an earlier task on the bend's machine is still planned.
    run->SetState(KV_TASK_COMPLETED);
    run->SetRealStartTime(run->GetScheduleStartTime());
    run->SetRealEndTime(run->GetScheduleEndTime());
    EXPECT_TRUE(tasks->FT_FrontTaskISCompleted(bend));
    const bool firstOnMachine = bend->IsFirstOfMac();
    EXPECT_EQ(tasks->PMA_CheckTaskInAllList(bend), firstOnMachine);
    EXPECT_TRUE(tasks->PMA_CheckTaskInAllList(run));
    // The run's real end after the bend's real start is refused.
    run->SetRealEndTime(bend->GetRealStartTime() + CTimeSpan(60));
    EXPECT_FALSE(tasks->PMA_CheckTaskInAllList(bend));
}

INSTANTIATE_TEST_SUITE_P(Zones, ScenarioTest, ::testing::Values(shoptest::kZoneFixed, shoptest::kZoneDst));

}  // namespace
