// tessala_slow_jobs: arc-rich jobs that once ran minutes past their search
// limit, each run through the exports as a host runs it and judged by the
// layout validator. Per job it prints the run time, the search limit and
// their ratio, beside the copies nested and the judgement; a run that ends
// with an error or no layout fails the program.
//
//   tessala_slow_jobs [--time S] [--dir FOLDER] [--jobs a.tsl,b.tsl,...]
//
// The jobs: the .tsl files of --dir (else bench/jobs beside this source).
// Flags of Google Benchmark (--benchmark_*) are accepted and ignored, so
// `make bench` runs it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "nesting/tessala/nest/tests/JobRunner.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;

#ifndef TESSALA_SLOW_JOBS_DIR
#define TESSALA_SLOW_JOBS_DIR "bench/jobs"
#endif

int main(int argc, char** argv) {
    double limit = 10;
    std::filesystem::path dir = TESSALA_SLOW_JOBS_DIR;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--time") limit = std::atof(value().c_str());
        else if (a == "--dir") dir = value();
        else if (a == "--jobs") {
            std::stringstream list(value());
            for (std::string s; std::getline(list, s, ',');) only.push_back(s);
        } else if (a.rfind("--benchmark", 0) == 0) continue;
        else {
            std::fprintf(stderr, "usage: tessala_slow_jobs [--time S] [--dir FOLDER] [--jobs a.tsl,b.tsl,...]\n");
            return 2;
        }
    }
    if (!(limit > 0)) {
        std::fprintf(stderr, "tessala_slow_jobs: --time needs S > 0\n");
        return 2;
    }
#ifdef TESSALA_DATA_SOURCE
    if (!std::getenv("TESSALA_DATA_DIR")) setenv("TESSALA_DATA_DIR", TESSALA_DATA_SOURCE, 1);
#endif
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".tsl" &&
            (only.empty() || std::find(only.begin(), only.end(), e.path().filename().string()) != only.end()))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "tessala_slow_jobs: no job in %s\n", dir.c_str());
        return 2;
    }
    std::printf("%-28s %9s %8s %7s %9s  %s\n", "job", "time s", "limit s", "ratio", "nested", "layout");
    int failed = 0;
    double worst = 0;
    for (const auto& file : files) {
        TslJob job;
        if (!ReadTslJob(ReadFile(file), job)) {
            std::printf("%-28s cannot be read\n", file.filename().c_str());
            ++failed;
            continue;
        }
        Job settings;
        settings.time = limit;
        settings.threads = 1;
        const auto t0 = std::chrono::steady_clock::now();
        const JobOutcome r = RunTslJob(file, settings);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::string why = r.code == -1 ? "" : "error " + std::to_string(r.code);
        if (why.empty() && r.layouts.empty()) why = "no layout";
        if (why.empty()) why = JudgeOutcome(r, job.parts, HostSheet(job.sheet, job.settings.startCorner));
        if (r.code != -1 || r.layouts.empty()) ++failed;
        worst = std::max(worst, seconds / limit);
        char nested[32];
        std::snprintf(nested, sizeof nested, "%d/%d", r.nested, r.required);
        std::printf("%-28s %9.2f %8.1f %7.2f %9s  %s\n", file.filename().c_str(), seconds, limit, seconds / limit, nested,
                    why.empty() ? "valid" : why.c_str());
        std::fflush(stdout);
    }
    std::printf("tessala_slow_jobs: %zu job(s), worst ratio of run time to limit %.2f, %d without a layout\n",
                files.size(), worst, failed);
    return failed ? 1 : 0;
}
