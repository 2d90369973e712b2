// Benchmarks of the input conversion: a large job (part types of 200
// corners with arcs and holes on 500 sheet sizes), the scaling with the
// corner count and the part count, and a long run of hostile jobs.
// Goal: the whole preparation of 1,000 part types on 500 sheets under 5 s on
// one core, growing linearly with the part count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/interface/Settings.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/Pairs.h"
#include "nesting/tessala/nest/PartPrep.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/pack/ShapeClassing.h"
#include "nesting/tessala/tests/HostileOutlines.h"
#include "nesting/tessala/tests/TestSupport.h"

namespace {

// A wavy outline of `corners` straight edges and four arcs, with a round
// and a square hole.
void AddBenchPart(int index, int corners) {
    char name[32];
    std::snprintf(name, sizeof name, "P%d", index);
    NAddPart(name, 3, 0, 0, nullptr, 0, 1, -999, 0);
    const double r = 40 + (index % 17) * 3;
    const int straight = std::max(8, corners - 4);
    double px = r, py = 0;
    for (int i = 1; i <= straight; ++i) {
        const double a = 2 * M_PI * i / straight;
        const double rr = r * (1 + 0.08 * std::sin(5 * a + index));
        double nx = rr * std::cos(a), ny = rr * std::sin(a);
        if (i == straight) {
            nx = r;
            ny = 0;
        }
        if (i % (straight / 4) == 0 && i != straight) {
            // A small outward arc between the corners.
            const double cx = (px + nx) / 2, cy = (py + ny) / 2;
            const double h = std::hypot(nx - px, ny - py) / 2;
            const double a0 = std::atan2(py - cy, px - cx);
            NAddArc(cx, cy, h, a0, -M_PI, 1);
        } else {
            NAddLine(px, py, nx - px, ny - py, 1);
        }
        px = nx;
        py = ny;
    }
    NAddArc(-r / 3, 0, r / 8, 0, 2 * M_PI, 0);
    NAddLine(r / 5, -r / 8, r / 4, 0, 0);
    NAddLine(r / 5 + r / 4, -r / 8, 0, r / 4, 0);
    NAddLine(r / 5 + r / 4, r / 8, -r / 4, 0, 0);
    NAddLine(r / 5, r / 8, 0, -r / 4, 0);
    NEndPart();
}

bool g_shapes = false;
// A digest of the prepared shapes (self-pair boxes and member placements)
// and the summed self-pair box areas (smaller is better).
double g_digest = 0;
double g_pairArea = 0;

double PairBoxAreas() {
    double a = 0;
    for (const tsl::PartRef* r = tsl::Engine().runPartList; r; r = r->next)
        if (const tsl::NestShape* s = r->partType->shapesByKind[2]) a += s->box.area;
    return a;
}

double ShapeDigest() {
    double d = 0;
    for (const tsl::PartRef* r = tsl::Engine().runPartList; r; r = r->next) {
        const tsl::NestShape* s = r->partType->shapesByKind[2];
        if (!s) continue;
        d += s->box.area;
        for (const tsl::NestPlacement* p = s->members ? s->members->placements : nullptr; p; p = p->next)
            d += std::fabs(p->x) + std::fabs(p->y) + p->angle;
    }
    return d;
}

int32_t Prepare() {
    try {
        tsl::ApplySettings();
        tsl::PrepareNestInput();
        if (g_shapes) {
            // The part preparation built so far: single shapes, size limits,
            // classing, self pairs, turned shapes, order.
            tsl::PartRef*& run = tsl::Engine().runPartList;
            tsl::InitSingleShapes(run);
            tsl::ComputeSizeLimits(run);
            tsl::ReadShapeDatabase(run);
            run = tsl::MergeIdenticalParts(run);
            tsl::BuildSelfPairShapes(run);
            tsl::AddTurnedShapes(run);
            tsl::SetShapeSearchOrder(run);
            run = tsl::OrderPartsByPriorityArea(run);
            g_digest = ShapeDigest();
            g_pairArea = PairBoxAreas();
        }
    } catch (const tsl::EngineAbort& a) {
        return a.code;
    }
    return -1;
}

void ConversionJob(benchmark::State& state, int parts, int corners, int sheets) {
    tsltest::TempJob job;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NInitNest(job.SysText().c_str(), job.WorkText().c_str());
        NSetSheetInfo(1, 3, 1, 2, 10, 10, 10, 10, 1, 0.95, 0);
        for (int s = 0; s < sheets; ++s) NAddStockSheet(1, 1000 + s, 2000 + 2 * s, 1 + s % 3, -999);
        for (int p = 0; p < parts; ++p) AddBenchPart(p, corners);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (Prepare() != -1) state.SkipWithError("the job did not convert");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        NEndNest();
        state.ResumeTiming();
    }
    state.counters["parts"] = parts;
    state.counters["ms_per_part"] = 1000 * total / state.iterations() / parts;
    if (g_shapes)
        std::fprintf(stderr, "%d parts: shape digest %.17g, pair box areas %.6f\n", parts, g_digest, g_pairArea);
}

void BM_ConvertLargeJob(benchmark::State& state) { ConversionJob(state, 1000, 200, 500); }
BENCHMARK(BM_ConvertLargeJob)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrepareLargeJob(benchmark::State& state) {
    g_shapes = true;
    ConversionJob(state, static_cast<int>(state.range(0)), 200, 500);
    g_shapes = false;
}
BENCHMARK(BM_PrepareLargeJob)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The preparation's growth with the corner count (10 part types).
void BM_PrepareByCorners(benchmark::State& state) {
    g_shapes = true;
    ConversionJob(state, 10, static_cast<int>(state.range(0)), 50);
    g_shapes = false;
}
BENCHMARK(BM_PrepareByCorners)->Arg(50)->Arg(100)->Arg(200)->Arg(354)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConvertByCorners(benchmark::State& state) {
    ConversionJob(state, 100, static_cast<int>(state.range(0)), 50);
}
BENCHMARK(BM_ConvertByCorners)->Arg(50)->Arg(100)->Arg(200)->Arg(354)->Unit(benchmark::kMillisecond);

void BM_ConvertByParts(benchmark::State& state) {
    ConversionJob(state, static_cast<int>(state.range(0)), 200, 50);
}
BENCHMARK(BM_ConvertByParts)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

// The ESICUP strip instances (beside the project) prepared as parts: the
// quality of the self pairs on real outlines, as summed pair box areas per
// instance (each scaled as the strip bench scales it).
#ifdef TESSALA_ESICUP_DIR
struct EsicupItem {
    int demand = 0;
    std::vector<double> angles;
    std::vector<std::pair<double, double>> outline;
};

// The instance's items and strip height, read by a scanner that knows the
// one JSON form of the files.
bool ReadEsicup(const std::string& text, double* height, std::vector<EsicupItem>* items) {
    auto number = [&](std::size_t& at) {
        while (at < text.size() && !(std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '-')) ++at;
        char* end = nullptr;
        const double v = std::strtod(text.c_str() + at, &end);
        at = static_cast<std::size_t>(end - text.c_str());
        return v;
    };
    std::size_t at = text.find("\"strip_height\"");
    if (at == std::string::npos) return false;
    *height = number(at);
    for (at = text.find("\"demand\""); at != std::string::npos; at = text.find("\"demand\"", at)) {
        EsicupItem item;
        item.demand = static_cast<int>(number(at));
        std::size_t list = text.find('[', text.find("\"allowed_orientations\"", at));
        const std::size_t listEnd = text.find(']', list);
        for (std::size_t k = list + 1; k < listEnd;) {
            item.angles.push_back(number(k) * M_PI / 180);
            k = text.find_first_of(",]", k);
            if (k < listEnd) ++k;
        }
        // "data": [[x, y], [x, y], ...]
        at = text.find("[[", text.find("\"data\"", listEnd));
        if (at == std::string::npos) return false;
        ++at;
        while (at < text.size() && text[at] == '[') {
            ++at;
            const double x = number(at);
            const double y = number(at);
            item.outline.push_back({x, y});
            at = text.find(']', at) + 1;
            while (at < text.size() && (text[at] == ',' || std::isspace(static_cast<unsigned char>(text[at])))) ++at;
        }
        if (item.outline.size() > 1 && item.outline.front() == item.outline.back()) item.outline.pop_back();
        items->push_back(std::move(item));
    }
    return !items->empty();
}

// The instance folder: --dir, else $TESSALA_ESICUP_DIR, else the shared
// bench folder beside the checkout it was built from (see main).
std::string g_esicupDir;

std::vector<std::filesystem::path> EsicupFiles() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(g_esicupDir, ec))
        for (const auto& e : fs::directory_iterator(g_esicupDir, ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

void BM_PrepareEsicupParts(benchmark::State& state) {
    namespace fs = std::filesystem;
    const std::vector<fs::path> files = EsicupFiles();
    if (files.empty()) {
        state.SkipWithError("no ESICUP instances");
        return;
    }
    tsltest::TempJob job;
    double total = 0;
    for (auto _ : state) {
        total = 0;
        for (const fs::path& f : files) {
            double height = 0;
            std::vector<EsicupItem> items;
            if (!ReadEsicup(tsltest::ReadFile(f), &height, &items)) continue;
            double scale = 1;
            while (height * scale < 1000) scale *= 10;
            NInitNest(job.SysText().c_str(), job.WorkText().c_str());
            NSetSheetInfo(1, 3, 0, 0, 0, 0, 0, 0, 1, 0.95, 0);
            NAddStockSheet(1, height * scale, 100 * height * scale, 1, -999);
            int n = 0;
            for (const EsicupItem& it : items) {
                const std::string name = "P" + std::to_string(++n);
                std::vector<double> angles = it.angles;
                NAddPart(name.c_str(), it.demand, 0, static_cast<int>(angles.size()), angles.empty() ? nullptr : angles.data(),
                         0, 1, -999, 0);
                for (std::size_t i = 0; i < it.outline.size(); ++i) {
                    const auto& a = it.outline[i];
                    const auto& b = it.outline[(i + 1) % it.outline.size()];
                    NAddLine(a.first * scale, a.second * scale, (b.first - a.first) * scale, (b.second - a.second) * scale, 1);
                }
                NEndPart();
            }
            g_shapes = true;
            const int32_t code = Prepare();
            g_shapes = false;
            const double scaled = g_pairArea / (scale * scale);
            if (code == -1) total += scaled;
            std::fprintf(stderr, "%-10s pair box areas %.6f%s\n", f.stem().c_str(), scaled,
                         code == -1 ? "" : " (did not convert)");
            NEndNest();
        }
    }
    std::fprintf(stderr, "ESICUP pair box areas summed %.6f\n", total);
    state.counters["pair_box_areas"] = total;
}
BENCHMARK(BM_PrepareEsicupParts)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// Hostile jobs one after another: every one must end with an error number.
void BM_HostileJobs(benchmark::State& state) {
    tsltest::TempJob job;
    std::mt19937 rng(99);
    int64_t jobs = 0, bad = 0;
    for (auto _ : state) {
        NInitNest(job.SysText().c_str(), job.WorkText().c_str());
        tsltest::HostileJob(rng);
        if (NStartNest(nullptr, 0) <= 0) ++bad;
        NEndNest();
        ++jobs;
    }
    state.counters["jobs"] = static_cast<double>(jobs);
    state.counters["without_error_number"] = static_cast<double>(bad);
}
BENCHMARK(BM_HostileJobs)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace

// Google Benchmark's main, with --dir taken out first. A run that finds no
// instance has measured nothing of the ESICUP set and fails with 2 rather
// than passing a `make bench` that compared nothing.
int main(int argc, char** argv) {
#ifdef TESSALA_ESICUP_DIR
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc) g_esicupDir = argv[++i];
        else if (a.rfind("--dir=", 0) == 0) g_esicupDir = a.substr(6);
        else args.push_back(argv[i]);
    }
    if (g_esicupDir.empty()) {
        const char* env = std::getenv("TESSALA_ESICUP_DIR");
        g_esicupDir = env && *env ? env : TESSALA_ESICUP_DIR;
    }
    if (EsicupFiles().empty()) {
        std::fprintf(stderr,
                     "tessala_conversion_bench: no ESICUP instance in %s; give the folder with --dir or "
                     "TESSALA_ESICUP_DIR\n",
                     g_esicupDir.c_str());
        return 2;
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
