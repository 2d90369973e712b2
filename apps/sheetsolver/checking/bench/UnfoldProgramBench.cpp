// sheetsolver-unfold on staircases of 100, 300 and 500 bends (flanges of
// 40 x 100, 1 thick, alternating right-angle bends), without and with seven
// cut-outs a flange. Goals: 500 bends under 100 ms, with cut-outs under
// 1 s, the time per bend flat as the part grows.
//  - BM_UnfoldProgram runs the program itself on the part's .imp file,
//    start and load included, and reports the time per bend and the page
//    faults of a run (on a virtual machine each costs tens of microseconds).
//  - BM_UnfoldInProgramModels runs the same unfold in process, in the
//    models the program makes (UnfoldModels: the part's tree up before the
//    wireframe loads, no root box set by hand), and reports the time per
//    bend, the vertex searches and the elements visited per search.
//  - BM_UnfoldProgramBaseline, only when UNFOLD_BASELINE_TOOL names another
//    build of the program (an earlier one, copied aside): the same runs of
//    that program, each size just before the program's own, so that a
//    change is measured before and after in one run, under one load.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"
#include "apps/sheetsolver/checking/tools/UnfoldModels.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Part {
    unfoldprofile::Wireframe wire;
    std::string file;
};

// The folder the parts are written to, removed when the benchmark ends so
// repeated runs leave nothing behind in the temporary folder.
struct PartFolder {
    fs::path path = fs::temp_directory_path() / ("unfold-bench-" + std::to_string(::getpid()));
    PartFolder() { fs::create_directories(path); }
    ~PartFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// One wireframe and .imp file per size, written once.
const Part& StairPart(int bends, int cutouts) {
    static std::map<std::pair<int, int>, Part> parts;
    auto it = parts.find({bends, cutouts});
    if (it != parts.end()) return it->second;
    static const PartFolder folder;
    Part p;
    p.wire = unfoldprofile::Build(unfoldprofile::StairProfile(bends, cutouts));
    const fs::path& dir = folder.path;
    p.file = (dir / ("stair" + std::to_string(bends) + "x" + std::to_string(cutouts) + ".imp")).string();
    std::ofstream(p.file, std::ios::binary) << unfoldprofile::ImpText(p.wire);
    return parts.emplace(std::make_pair(bends, cutouts), std::move(p)).first->second;
}

// The exit status of the program, -1 when it could not be run; its minor
// page faults go to *faults.
int RunProgram(const std::vector<std::string>& args, long* faults) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    *faults = usage.ru_minflt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void UnfoldProgram(benchmark::State& state, const std::string& tool) {
    const int bends = static_cast<int>(state.range(0)), cutouts = static_cast<int>(state.range(1));
    const Part& part = StairPart(bends, cutouts);
    const std::vector<std::string> args = {tool, part.file, "--base",
                                           std::to_string(part.wire.baseOuter) + "," +
                                               std::to_string(part.wire.baseInner),
                                           "--tables", CHECK_TABLES_DIR};
    double seconds = 0, faults = 0;
    int status = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        long runFaults = 0;
        status = RunProgram(args, &runFaults);
        faults += static_cast<double>(runFaults);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
        if (status != 0) {
            state.SkipWithError((tool + " did not end with every element associated").c_str());
            break;
        }
    }
    const double runs = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["bends"] = bends;
    state.counters["elements"] = static_cast<double>(part.wire.edges.size());
    state.counters["ms_per_bend"] = 1000.0 * seconds / runs / bends;
    state.counters["page_faults"] = faults / runs;
    state.counters["exit"] = status;
}

void BM_UnfoldInProgramModels(benchmark::State& state) {
    const int bends = static_cast<int>(state.range(0)), cutouts = static_cast<int>(state.range(1));
    ToleranceSet tolerances(0.001, 1e-6, 1e-6, 1e-6, 0.05);
    ToleranceSet* previous = GlobalToleranceSet;
    GlobalToleranceSet = &tolerances;
    const Part& part = StairPart(bends, cutouts);
    double searches = 0, visited = 0, seconds = 0;
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto models = std::make_unique<unfoldprofile::UnfoldModels>();
        std::vector<std::int32_t> ids;
        unfoldprofile::Load(*models->part, part.wire, &ids);
        auto model = std::make_unique<PartModel>(models->part.get(), models->flat.get());
        auto checker = std::make_unique<PartChecker>(model.get(), nullptr, CHECK_TABLES_DIR);
        checker->SetBendDefaults(0.44, 0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        checker->SetBaseFlange(ids[part.wire.baseOuter - 1], ids[part.wire.baseInner - 1]);
        result = checker->Dudevu(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        searches = static_cast<double>(checker->VertexSearches());
        visited = static_cast<double>(checker->ElementsVisited());
        checker.reset();
        model.reset();
        models.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["bends"] = bends;
    state.counters["elements"] = static_cast<double>(part.wire.edges.size());
    state.counters["result"] = result;
    state.counters["ms_per_bend"] = 1000.0 * seconds / runs / bends;
    state.counters["vertex_searches"] = searches;
    state.counters["visited_per_search"] = searches > 0 ? visited / searches : 0;
    GlobalToleranceSet = previous;
}

const int kCutouts[] = {0, 7};
const int kBends[] = {100, 300, 500};

void Sizes(benchmark::internal::Benchmark* b) {
    for (int cutouts : kCutouts)
        for (int bends : kBends) b->Args({bends, cutouts});
    b->ArgNames({"bends", "cutouts"});
}

BENCHMARK(BM_UnfoldInProgramModels)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const char* env = std::getenv("UNFOLD_BASELINE_TOOL");
    const std::string baseline = env ? env : "";
    if (!baseline.empty() && ::access(baseline.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "UNFOLD_BASELINE_TOOL=%s: not a program that can be run\n", baseline.c_str());
        return 2;
    }
    for (int cutouts : kCutouts)
        for (int bends : kBends) {
            if (!baseline.empty())
                benchmark::RegisterBenchmark("BM_UnfoldProgramBaseline",
                                             [baseline](benchmark::State& s) { UnfoldProgram(s, baseline); })
                    ->Args({bends, cutouts})
                    ->ArgNames({"bends", "cutouts"})
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_UnfoldProgram", [](benchmark::State& s) { UnfoldProgram(s, UNFOLD_TOOL); })
                ->Args({bends, cutouts})
                ->ArgNames({"bends", "cutouts"})
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
