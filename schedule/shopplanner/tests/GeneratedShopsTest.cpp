// Seeded shops: machines with weekly windows of their own (days off, night
// shifts, whole days, windows of machines that never meet), parts of one to
// three steps with due dates at any minute, before now and outside every
// window. After the backward, the earliest and the latest pass the schedule
// is judged with a calendar of the test's own, a walk over the weekly
// windows in local time: every task holds exactly its span of working time,
// starts and ends in working time (an end is the instant its work ends, never
// a later window's start), no machine runs two tasks at once and no step
// starts before the step before it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "schedule/shopcore/CKVBendingMachine.h"
#include "schedule/shopplanner/tests/PlannerTestSupport.h"

using namespace plannertest;

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kZoneOffset = 9 * 3600;  // the fixed zone the shop tests pin, JST-9

struct Window {
    std::int64_t begin = 0, end = 0;  // seconds after local midnight; end <= begin: a day off
};

// The test's own calendar of one machine: seven windows, Sunday first.
struct Calendar {
    Window week[7];

    const Window& Of(std::int64_t localDay) const { return week[((localDay + 4) % 7 + 7) % 7]; }

    // Working seconds in [a, b].
    std::int64_t WorkBetween(std::int64_t a, std::int64_t b) const {
        if (b <= a) return 0;
        std::int64_t total = 0;
        const std::int64_t first = (a + kZoneOffset) / kDay - 1, last = (b + kZoneOffset) / kDay + 1;
        for (std::int64_t d = first; d <= last; ++d) {
            const Window& w = Of(d);
            if (w.end <= w.begin) continue;
            const std::int64_t from = std::max(a, d * kDay - kZoneOffset + w.begin);
            const std::int64_t to = std::min(b, d * kDay - kZoneOffset + w.end);
            if (to > from) total += to - from;
        }
        return total;
    }
};

class TestBendTool : public CKVBendingMachineTool {
public:
    void GetPartBends(const char*, std::list<PartBend>& bends) override {
        for (int i = 0; i < 2; ++i) bends.push_back({50.0f, 90.0f});
    }
};

class GeneratedShops : public shoptest::ShopTest {
protected:
    std::uint64_t seed = 0;
    std::mt19937_64 rng;
    std::vector<std::pair<CKVMachine*, Calendar>> machines;
    TestBendTool bends;
    CKVAlgorithmTool tool;
    CTime now;

    int Pick(int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }

    Window RandomWindow() {
        switch (Pick(6)) {
            case 0: return {};                              // a day off
            case 1: return {0, kDay};                       // the whole day
            case 2: return {18 * 3600, 23 * 3600};          // a night shift
            case 3: return {22 * 3600, kDay};               // a late shift to midnight
            default: {
                const std::int64_t begin = Pick(10 * 4) * 900;  // 00:00 to 09:45
                const std::int64_t end = std::min<std::int64_t>(kDay, begin + 3600 + Pick(16 * 4) * 900);
                return {begin, end};
            }
        }
    }

    void Build() {
        rng.seed(seed);
        now = At(2024, 3, 4, 6) + CTimeSpan(Pick(7 * 24 * 4) * 900);
        CKVSvrTime::SetServerTime(now);
        const KV_MACHINE_TYPE kinds[] = {KV_MAC_BENDING, KV_MAC_WELDING, KV_MAC_PAINTING};
        int id = 1;
        for (KV_MACHINE_TYPE kind : kinds) {
            const int count = 1 + Pick(2);
            for (int c = 0; c < count; ++c, ++id) {
                CKVMachine* m = nullptr;
                if (kind == KV_MAC_BENDING) {
                    auto* brake = AddMachine<CKVBendingMachine>(1, kind, id);
                    brake->SetKVBendTool(&bends);
                    brake->m_BendRules = {BendTimeRule{0, 100, 60 + Pick(120), 30, 45}};
                    m = brake;
                } else if (kind == KV_MAC_WELDING) {
                    auto* welder = AddMachine<CKVWeldingMachine>(2, kind, id);
                    CTimeSpan perInch(30 + Pick(120));
                    welder->SetTimeSpanPerInch(perInch);
                    m = welder;
                } else {
                    auto* painter = AddMachine<CKVPaintingMachine>(3, kind, id);
                    painter->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(120 + Pick(600)), 2000, 2000);
                    m = painter;
                }
                Calendar cal;
                bool any = false;
                for (int day = 0; day < 7; ++day) {
                    cal.week[day] = RandomWindow();
                    any = any || cal.week[day].end > cal.week[day].begin;
                }
                if (!any) cal.week[1] = {8 * 3600, 17 * 3600};
                for (int day = 0; day < 7; ++day) {
                    const Window& w = cal.week[day];
                    m->SetTimeNode(w.end > w.begin ? KVOnTimeNode{CTimeSpan(w.begin), CTimeSpan(w.end)} : KVOnTimeNode{},
                                   day);
                }
                machines.emplace_back(m, cal);
            }
        }
        const int parts = 5 + Pick(20);
        CKVLocalPartList* local = CKVLocalPartList::Instance();
        for (int p = 1; p <= parts; ++p) {
            std::list<int> steps;
            const int n = 1 + Pick(3);
            for (int s = 0; s < n; ++s) steps.push_back(kinds[Pick(3)]);
            // Due at any minute from 5 h before now to 400 h after it.
            const CTime due = now + CTimeSpan((Pick(405 * 60) - 5 * 60) * 60);
            CKVPart* part = NewPart(p, steps, 1 + Pick(20), due);
            part->SetWidth(200 + Pick(800));
            part->SetHeight(200 + Pick(600));
            part->SetWeldingLineLength(static_cast<float>(1 + Pick(40)));
            part->SetFullPathName("C:\\parts\\part_" + std::to_string(p));
            local->AddPart(part);
        }
    }

    const Calendar& CalendarOf(const CKVMachine* m) const {
        for (const auto& [machine, cal] : machines)
            if (machine == m) return cal;
        ADD_FAILURE() << "a task on a machine the shop does not have";
        return machines.front().second;
    }

    void Judge(const char* pass) {
        SCOPED_TRACE(pass);
        for (const auto& [m, cal] : machines) {
            std::vector<const CKVTask*> tasks(m->GetTaskList().begin(), m->GetTaskList().end());
            std::sort(tasks.begin(), tasks.end(), [](const CKVTask* a, const CKVTask* b) {
                return a->GetScheduleStartTime() < b->GetScheduleStartTime();
            });
            for (std::size_t i = 0; i < tasks.size(); ++i) {
                const CKVTask* t = tasks[i];
                const std::int64_t s = t->GetScheduleStartTime().GetTime(), e = t->GetScheduleEndTime().GetTime();
                const std::int64_t span = t->GetScheduleSpanTime().GetTotalSeconds();
                EXPECT_EQ(cal.WorkBetween(s, e), span)
                    << "machine " << m->GetMachineID() << " task " << t->GetID() << "/" << t->GetOperationStep() << " "
                    << Show(t->GetScheduleStartTime()) << " .. " << Show(t->GetScheduleEndTime());
                if (span > 0) {
                    // A window's end counts as in it (a task after one ending at
                    // 17:00 may be stated to start at 17:00).
                    EXPECT_TRUE(cal.WorkBetween(s, s + 1) == 1 || cal.WorkBetween(s - 1, s) == 1)
                        << "starts outside working time: " << Show(t->GetScheduleStartTime());
                    EXPECT_EQ(cal.WorkBetween(e - 1, e), 1)
                        << "machine " << m->GetMachineID() << " task " << t->GetID() << "/" << t->GetOperationStep()
                        << " ends after its work: " << Show(t->GetScheduleEndTime());
                }
                if (i + 1 < tasks.size()) {
                    EXPECT_LE(e, tasks[i + 1]->GetScheduleStartTime().GetTime())
                        << "machine " << m->GetMachineID() << " runs two tasks at once";
                }
            }
        }
        EXPECT_TRUE(StepOrderKept(*CKVServerPartList::Instance()));
    }

    void RunSeed() {
        Build();
        tool.InitSchedulePartList();
        tool.BackwardAllParts(now);
        CKVSchedulePartList* schedule = CKVSchedulePartList::Instance(ScheduleList{});
        const std::vector<CKVPart*> done(schedule->Begin(), schedule->End());
        for (CKVPart* p : done) {
            if (p->GetState() != KV_PART_SCHEDULED) continue;
            schedule->RemovePart(p);
            CKVServerPartList::Instance()->AddPart(p);
        }
        Judge("backward");
        CTime time = now;
        tool.AdjustAllTasksEarliest(time);
        Judge("earliest");
        tool.AdjustAllTasksLatest(time);
        Judge("latest");
    }
};

// One shop per test, so that every seed starts from empty lists.
class GeneratedShopSeed : public GeneratedShops, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(GeneratedShopSeed, PassesKeepWorkingTimeMachinesAndStepOrder) {
    seed = GetParam();
    RunSeed();
}

std::vector<std::uint64_t> Seeds() {
    // More with SHOP_SEEDS=N (make soak's habit); a short list by default.
    const char* many = std::getenv("SHOP_SEEDS");
    const std::uint64_t count = many != nullptr ? std::strtoull(many, nullptr, 10) : 30;
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t s = 1; s <= count; ++s) seeds.push_back(s);
    return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedShopSeed, ::testing::ValuesIn(Seeds()));

}  // namespace
