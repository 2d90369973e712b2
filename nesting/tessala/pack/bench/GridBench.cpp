// One stock in grid mode on one core, through the exported calls:
// rectangles on 3000 x 1500, a swim piece turned 0 or 180 degrees, and a
// mix of three part types on a clamped sheet in zones of a 1000 cutting
// travel. Counted per sheet: the parts placed and the runs that ended with
// an internal check (error 652), which must stay 0.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/tests/TestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Outline = std::vector<std::pair<double, double>>;

// The outline is an open ring: its first corner is not repeated at the end, because the loop that
// feeds it adds the closing edge.
struct GridPart {
    int quantity;
    Outline outline;
};

struct GridCase {
    const char* name;
    std::vector<GridPart> parts;
    bool clamps;
};

Outline Box(double w, double h) { return {{0, 0}, {w, 0}, {w, h}, {0, h}}; }

GridCase Case(int which) {
    switch (which) {
        case 0:
            // 900 parts of 100 x 50 cover 4,500,000, exactly the area of the 3000 x 1500 sheet, so
            // as soon as any gap is left the sheet, not the quantity, limits the count.
            return {"rectangles", {{900, Box(100, 50)}}, false};
        case 1:
            return {"swim piece 0/180",
                    {{220,
                      {{0, 0}, {60, 0}, {80, 20}, {100, 30}, {120, 20}, {140, 0}, {200, 0}, {210, 60}, {190, 130},
                       {150, 170}, {100, 180}, {50, 170}, {10, 130}, {-10, 60}}}},
                    false};
        default:
            return {"mix, clamps, zones", {{40, Box(230, 120)}, {200, Box(45, 30)}, {60, {{0, 0}, {100, 0}, {0, 100}}}},
                    true};
    }
}

void BM_GridSheet(benchmark::State& state) {
    const GridCase job = Case(static_cast<int>(state.range(0)));
    tsltest::TempJob dirs;
    int64_t sheets = 0, checks = 0, placed = 0;
    const double angles[] = {0, kPi};
    // Each pass builds the whole job anew, so the measured time takes in the setup and the
    // inquiries as well as the nesting run.
    for (auto _ : state) {
        NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str());
        NSetSheetInfo(1, 3, 0, 5, 10, 10, 10, 10, 1, 0.95, 1);
        if (job.clamps) {
            NSetMaxCuttingTravel(1000, -1);
            for (double x : {300.0, 1400.0, 2500.0}) NAddClamp(x, 0, x + 100, 60, 0);
        }
        NAddStockSheet(1, 1500, 3000, 1, -999);
        int n = 0;
        for (const GridPart& p : job.parts) {
            NAddPart(("P" + std::to_string(++n)).c_str(), p.quantity, 0, 2, angles, 0, 1, -999, 0);
            const Outline& c = p.outline;
            for (std::size_t i = 0; i < c.size(); ++i) {
                const auto& a = c[i];
                // The modulo closes the ring: for a four-corner box, i = 3 pairs the last corner
                // with corner 0. Edges go in as a start point and a delta, so {0, 50} to {0, 0}
                // becomes 0, 50, 0, -50.
                const auto& b = c[(i + 1) % c.size()];
                NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, 1);
            }
            NEndPart();
        }
        const int rc = NStartNest(nullptr, 0);
        if (rc == 652) ++checks;
        // Part numbers run from 1 to the total inclusive, and the counts are read before NEndNest
        // ends the job.
        for (int j = 1; j <= NInqTotalPartNoInJob(); ++j) {
            char name[TSL_TEXT_BUFFER_SIZE] = "";
            int nested = 0, required = 0;
            NInqTotalNestedPartNoInJob(j, &nested, &required, name);
            placed += nested;
        }
        NEndNest();
        ++sheets;
    }
    state.SetLabel(job.name);
    // The division needs at least one finished pass, which the fixed iteration count below
    // provides; the cast keeps the fraction.
    state.counters["parts"] = benchmark::Counter(static_cast<double>(placed) / sheets);
    state.counters["checks652"] = benchmark::Counter(static_cast<double>(checks));
}
BENCHMARK(BM_GridSheet)->DenseRange(0, 2)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
