// Scheduling at shop size: 2,000 parts of 4 steps each on 50 machines.
// Times the backward scheduling of all parts, the forward (earliest) and
// backward (latest) adjustment passes, and the task offsets of every
// machine. Each timed run starts from a freshly built model.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/core/Process.h"
#include "schedule/shopcore/CKVBendingMachine.h"
#include "schedule/shopcore/CKVMachineList.h"
#include "schedule/shopcore/CKVMaterialGroupList.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartList.h"
#include "schedule/shopcore/CKVPartMachines.h"
#include "schedule/shopcore/CKVSheetList.h"
#include "schedule/shopcore/CKVSuperGroupList.h"
#include "schedule/shopcore/CKVSvrTime.h"
#include "schedule/shopcore/CKVTaskList.h"
#include "schedule/shopcore/CKVWorkCenterList.h"
#include "schedule/shopplanner/CKVAlgorithmTool.h"

namespace {

// Times the scheduling passes over a model that lives in global lists, so the benchmarks share
// that state and have to clear it between builds. Setup pins the zone and the clock, BuildModel
// empties the lists and fills them with machines and parts, and Schedule places the parts for the
// benchmarks that need existing tasks. Building and scheduling stay outside the measured time:
// three benchmarks pause the timer around them, and the last one does them before its loop.
constexpr int kParts = 2000;
constexpr int kMachinesPerKind = 12;  // 4 kinds x 12 + 2 spare = 50 machines

// Appends the same two bends for whatever part is asked about, so the bending machines need no
// real bend data. They all share the one g_Bends.
class TwoBends : public CKVBendingMachineTool {
public:
    void GetPartBends(const char*, std::list<PartBend>& bends) override {
        bends.push_back({40.0f, 90.0f});
        bends.push_back({80.0f, 120.0f});
    }
};

TwoBends g_Bends;

// Runs at the start of each BuildModel and at the end of each benchmark, so no part, machine or
// task carries over into the next run.
void ReleaseModel() {
    CKVSuperGroupList::Release();
    CKVSchedulePartList::Release();
    CKVLocalPartList::Release();
    CKVServerPartList::Release();
    CKVSheetList::Release();
    CKVWorkCenterList::Release();
    CKVMachineList::Release();
    CKVTaskList::Release();
    CKVMaterialGroupList::Release();
}

// Built from local clock fields, so Setup has to set the zone before the first call.
CTime Now() { return CTime(2024, 3, 4, 6, 0, 0); }

void BuildModel() {
    ReleaseModel();
    CKVWorkCenterList* wcs = CKVWorkCenterList::Instance();
    int id = 1;
    const KV_MACHINE_TYPE kinds[] = {KV_MAC_BENDING, KV_MAC_WELDING, KV_MAC_PAINTING, KV_MAC_OTHER};
    for (int k = 0; k < 4; ++k) {
        wcs->AddWC(k + 1, "WC");
        CKVWorkCenter* wc = wcs->FindWorkCenter(k + 1);
        // Bending and welding take the two spare machines: 13 + 13 + 12 + 12 = 50. The id runs on
        // across the kinds, so bending gets 1 to 13, welding 14 to 26, painting 27 to 38 and the
        // last kind 39 to 50.
        const int count = kMachinesPerKind + (k < 2 ? 1 : 0);
        for (int i = 0; i < count; ++i, ++id) {
            wc->AddMachine(kinds[k], id, "M", "", CTime(0), 0);
            CKVMachine* m = *CKVMachineList::Instance()->FindMachine(id);
            // Each class is configured through its own members, hence the casts. The rates grow
            // with i so that machines of one kind differ: welding takes 20 to 32 seconds an inch,
            // painting 120 to 175 seconds.
            if (auto* b = dynamic_cast<CKVBendingMachine*>(m)) {
                b->SetKVBendTool(&g_Bends);
                b->m_BendRules = {{0, 100, 30 + i, 10, 20}};
            } else if (auto* w = dynamic_cast<CKVWeldingMachine*>(m)) {
                CTimeSpan perInch(20 + i);
                w->SetTimeSpanPerInch(perInch);
            } else if (auto* p = dynamic_cast<CKVPaintingMachine*>(m)) {
                p->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(120 + 5 * i), 3000, 3000);
            } else if (auto* o = dynamic_cast<CKVOtherMachine*>(m)) {
                o->SetPartSpeedType(MAC_CALC_BY_PIECE);
                o->SetLoosePartSpeed(CTimeSpan(45 + i));
            }
        }
    }
    // The generator is seeded anew with the same value on each build, so every iteration schedules
    // the same parts.
    std::mt19937 rng(20240304u);
    CKVLocalPartList* local = CKVLocalPartList::Instance();
    for (int p = 1; p <= kParts; ++p) {
        auto* part = new CKVPart();
        part->SetPartID(p);
        part->SetOperationList({KV_MAC_BENDING, KV_MAC_WELDING, KV_MAC_PAINTING, KV_MAC_OTHER});
        part->SetQuantity(1 + static_cast<int>(rng() % 20));
        part->SetWidth(static_cast<float>(100 + rng() % 2000));
        part->SetHeight(static_cast<float>(100 + rng() % 2000));
        part->SetWeldingLineLength(static_cast<float>(5 + rng() % 40));
        part->SetPreferWCID(static_cast<int>(rng() % 5));  // 0: none
        // Falls 3 to 62 days plus 8 to 16 hours after 06:00 on 4 March, so the earliest possible
        // due time is 14:00 on 7 March.
        const CTime due = Now() + CTimeSpan(static_cast<long>(3 + rng() % 60), static_cast<int>(8 + rng() % 9), 0, 0);
        part->SetDueDate(due);
        part->SetCurOpDueDate(due);
        part->SetState(KV_PART_WAITING);
        local->AddPart(part);
    }
}

// The scheduled parts go to the server list, as the host files them, so
// the passes can follow the part chains.
void Schedule(CKVAlgorithmTool& tool) {
    tool.InitSchedulePartList();
    tool.BackwardAllParts(Now());
    CKVSchedulePartList* schedule = CKVSchedulePartList::Instance(ScheduleList{});
    // Copied first, because RemovePart changes the list that the loop would otherwise be walking.
    const std::vector<CKVPart*> done(schedule->Begin(), schedule->End());
    for (CKVPart* p : done) {
        schedule->RemovePart(p);
        CKVServerPartList::Instance()->AddPart(p);
    }
}

void Setup() {
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    // A constant tick source, so no ticks pass while a benchmark runs, however long it takes.
    plat::SetTickSource([] { return 0u; });
    CKVSvrTime::SetServerTime(Now());
}

void BM_BackwardAllParts(benchmark::State& state) {
    Setup();
    CKVAlgorithmTool tool;
    for (auto _ : state) {
        state.PauseTiming();
        BuildModel();
        tool.InitSchedulePartList();
        state.ResumeTiming();
        tool.BackwardAllParts(Now());
    }
    // Read before ReleaseModel empties the task list; it is the count left by the last iteration.
    state.counters["tasks"] = CKVTaskList::Instance()->GetTaskCount();
    ReleaseModel();
}
BENCHMARK(BM_BackwardAllParts)->Unit(benchmark::kMillisecond);

void BM_AdjustAllTasksEarliest(benchmark::State& state) {
    Setup();
    CKVAlgorithmTool tool;
    for (auto _ : state) {
        state.PauseTiming();
        BuildModel();
        Schedule(tool);
        CTime time = Now();
        state.ResumeTiming();
        tool.AdjustAllTasksEarliest(time);
    }
    ReleaseModel();
}
BENCHMARK(BM_AdjustAllTasksEarliest)->Unit(benchmark::kMillisecond);

void BM_AdjustAllTasksLatest(benchmark::State& state) {
    Setup();
    CKVAlgorithmTool tool;
    for (auto _ : state) {
        state.PauseTiming();
        BuildModel();
        Schedule(tool);
        CTime time = Now();
        // The latest pass is measured on tasks already moved to their earliest times, so this pass
        // runs while the timer is still paused.
        tool.AdjustAllTasksEarliest(time);
        state.ResumeTiming();
        tool.AdjustAllTasksLatest(time);
    }
    ReleaseModel();
}
BENCHMARK(BM_AdjustAllTasksLatest)->Unit(benchmark::kMillisecond);

void BM_InitMaxOffestValue(benchmark::State& state) {
    Setup();
    CKVAlgorithmTool tool;
    BuildModel();
    Schedule(tool);
    std::int64_t postSetEntries = 0;
    for (auto _ : state) {
        for (CKVMachine* m : CKVMachineList::Instance()->GetMachineList()) tool.InitMaxOffestValue(*m);
    }
    // Summed after the loop so that the counting is not part of the measured time.
    for (CKVTask* t : CKVTaskList::Instance()->GetTaskList()) postSetEntries += static_cast<std::int64_t>(t->GetPostSet().size());
    state.counters["post_set_entries"] = static_cast<double>(postSetEntries);
    ReleaseModel();
}
// The model is built once, outside the loop, so a single iteration keeps the measurement on a
// fresh model.
BENCHMARK(BM_InitMaxOffestValue)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
