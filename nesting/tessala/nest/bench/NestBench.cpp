// One sheet of a single-part-type job, on one core, through the exported
// calls: rectangles on 3000 x 1500, a swim piece turned 0 or 180 degrees, a
// slender 10 x 100 part of any angle on a sheet 1500 long, and a
// parallelogram of any angle; each without and with the nest extension.
// Counted per sheet: the trials of the series, the relation sweeps, and the
// runs that ended with an internal check (error 652), which must stay 0.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/nest/SingleTrials.h"
#include "nesting/tessala/tests/TestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct BenchJob {
    double sheetX, sheetY;
    int quantity;
    std::vector<double> angles;  // empty: any angle
    std::vector<std::pair<double, double>> outline;
};

BenchJob Case(int which) {
    switch (which) {
        case 0:
            return {3000, 1500, 900, {0, kPi}, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}};
        case 1: {
            // A swim piece: a curved front, a narrow crotch and a wide back.
            std::vector<std::pair<double, double>> o = {{0, 0},     {60, 0},    {80, 20},   {100, 30},
                                                        {120, 20},  {140, 0},   {200, 0},   {210, 60},
                                                        {190, 130}, {150, 170}, {100, 180}, {50, 170},
                                                        {10, 130},  {-10, 60}};
            return {3000, 1500, 220, {0, kPi}, o};
        }
        case 2:
            return {1500, 1000, 1500, {}, {{0, 0}, {10, 0}, {10, 100}, {0, 100}}};
        default:
            return {3000, 1500, 500, {}, {{0, 0}, {100, 0}, {130, 50}, {30, 50}}};
    }
}

const char* kNames[] = {"rectangles", "swim piece 0/180", "slender 10x100", "parallelogram"};

// A digest of every layout (sheet records and grid lines as the host reads
// them): a faster search must leave it unchanged.
uint64_t LayoutDigest() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const char* text) {
        for (; *text; ++text) h = (h ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
        h = (h ^ '|') * 1099511628211ull;
    };
    char line[TSL_TEXT_BUFFER_SIZE];
    for (int s = 1; s <= NGetTotalSheetNo(); ++s) {
        char stock[TSL_TEXT_BUFFER_SIZE] = "";
        double x = 0, y = 0, area = 0, net = 0, w = 0, l = 0;
        int parts = 0;
        NInqNestedSheet(s, stock, &x, &y, &parts, &area, &net, &w, &l);
        std::snprintf(line, sizeof line, "%d %s %.6f %.6f %d %.6f %.6f %.6f %.6f", NGetSheetRepeatNo(s), stock, x, y,
                      parts, area, net, w, l);
        mix(line);
        for (int g = 1; g <= NGetTotalGridNo(s); ++g) {
            line[0] = 0;
            NGetGridData(s, g, line);
            mix(line);
        }
    }
    return h;
}

int64_t g_trials = 0;
void CountTrial(const tsl::TrialTrace&) { ++g_trials; }

void BM_OneSheet(benchmark::State& state) {
    const BenchJob job = Case(static_cast<int>(state.range(0)));
    const int extension = static_cast<int>(state.range(1));
    tsltest::TempJob dirs;
    tsl::SetTrialTraceHook(CountTrial);
    int64_t sheets = 0, trials = 0, checks = 0, placed = 0;
    uint64_t sweeps = 0;
    for (auto _ : state) {
        NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str());
        NSetSheetInfo(1, 3, 0, 5, 10, 10, 10, 10, 1, 0.95, 0);
        NSetNestExtension(extension);
        NAddStockSheet(1, job.sheetY, job.sheetX, 1, -999);
        NAddPart("P", job.quantity, 0, static_cast<int>(job.angles.size()),
                 job.angles.empty() ? nullptr : job.angles.data(), 0, 1, -999, 0);
        const auto& c = job.outline;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const auto& a = c[i];
            const auto& b = c[(i + 1) % c.size()];
            NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, 1);
        }
        NEndPart();
        g_trials = 0;
        const uint64_t before = tsl::RelationSweepCalls();
        const int rc = NStartNest(nullptr, 0);
        sweeps += tsl::RelationSweepCalls() - before;
        trials += g_trials;
        if (rc == 652) ++checks;
        for (int j = 1; j <= NInqTotalPartNoInJob(); ++j) {
            char name[TSL_TEXT_BUFFER_SIZE] = "";
            int nested = 0, required = 0;
            NInqTotalNestedPartNoInJob(j, &nested, &required, name);
            placed += nested;
        }
        std::fprintf(stderr, "%s%s: layout digest %016llx\n", kNames[state.range(0)],
                     extension ? ", nest extension" : "", static_cast<unsigned long long>(LayoutDigest()));
        NEndNest();
        ++sheets;
    }
    tsl::SetTrialTraceHook(nullptr);
    state.SetLabel(std::string(kNames[state.range(0)]) + (extension ? ", nest extension" : ""));
    state.counters["trials"] = benchmark::Counter(static_cast<double>(trials) / sheets);
    state.counters["sweeps"] = benchmark::Counter(static_cast<double>(sweeps) / sheets);
    state.counters["parts"] = benchmark::Counter(static_cast<double>(placed) / sheets);
    state.counters["checks652"] = benchmark::Counter(static_cast<double>(checks));
}
BENCHMARK(BM_OneSheet)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
