// tessala_esicup: the ESICUP strip-packing instances through the engine's
// exports. Every layout is judged by the independent validator; density,
// time, validity and fatal 652 count are printed per instance beside
// reference figures.
//
//   tessala_esicup [--time S] [--threads N] [--seed N] [--trials N]
//                  [--instances a,b,...] [--mode strip|bisect|sheet]
//                  [--dir FOLDER] [--tsl FOLDER] [--sheets bare|gap|both]
//                  [--beside-one]
//
// The instance folder: --dir, else $TESSALA_ESICUP_DIR, else the shared
// bench folder beside the checkout it was built from. A run that reads no
// instance measured nothing and exits 2, so `make bench` cannot pass on it.
//
// strip: one sheet of the instance's height and the summed part lengths;
// density = part area / (height x used length on the outlines). With
// --beside-one and more than one thread, each instance is first nested on
// one thread with the same seed, and the run on more threads is set beside
// it: how many points it gains, and on how many instances it ends below.
// bisect: the sheet length is halved toward the area bound while every part
// still fits. sheet: each demand times four on height x height sheets, once
// bare and once with 2 mm spacing and a 10 mm border (--sheets: one of the
// two only). Flags of Google
// Benchmark (--benchmark_*) are accepted and ignored, so `make bench` runs it.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/interface/TslReader.h"
#include "nesting/tessala/nest/tests/JobRunner.h"
#include "nesting/tessala/nest/tests/LayoutValidator.h"
#include "nesting/tessala/tests/TestSupport.h"

#ifndef TESSALA_ESICUP_DIR
#define TESSALA_ESICUP_DIR "../shared/bench/esicup"
#endif

namespace {

namespace fs = std::filesystem;

// User and system time of the whole process so far: over a run, against its
// wall time, how many cores the engine's threads kept busy.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

double CoresBusy(double cpu, double wall) { return wall > 0 ? cpu / wall : 0; }

using tsltest::CheckLayout;
using tsltest::JobSheet;
using tsltest::Layout;
using tsltest::TestPart;

constexpr double kPi = 3.14159265358979323846;

using Instance = tsltest::EsicupInstance;

bool LoadInstance(const fs::path& file, Instance& in) { return tsltest::LoadEsicupInstance(file, in); }

// ---- Runs through the exports ----------------------------------------------------------------

struct Options {
    double time = 12;
    int threads = 1, seed = 1, trials = 0;
    std::string mode = "strip";
    std::vector<std::string> instances;
    std::string dir;  // empty: $TESSALA_ESICUP_DIR or the built-in default
    std::string tslDir;
    std::string sheets = "both";  // sheet mode: bare, gap or both
    bool besideOne = false;       // strip mode: each instance on one thread as well
};

struct RunResult {
    int code = 0;
    std::vector<Layout> layouts;
    int nested = 0, required = 0;
    double seconds = 0;
    double cpuSeconds = 0;  // of every thread of the process, over the same span
    std::string invalid;  // empty: every layout valid
};

RunResult Run(const Instance& in, const Options& o, double sheetLength, double sheetHeight, int sheets,
              int demandFactor, const JobSheet& js, const std::string& tslName) {
    RunResult r;
    tsltest::TempJob dirs;
    // TempJob copies the shipped data; the search settings are this run's.
    std::string sys = tsltest::ReadFile(dirs.Sys() / "quill.sys");
    const std::size_t at = sys.find("@PLACE_CONTROL");
    if (at != std::string::npos) sys.resize(at);
    char control[160];
    std::snprintf(control, sizeof control, "@PLACE_CONTROL\n%g\n%d\n%d\n%d\n", o.time, o.trials, o.threads, o.seed);
    tsltest::WriteFile(dirs.Sys() / "quill.sys", sys + control);
    NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str());
    NSetSheetInfo(1, 3, 0, js.spacing, js.border[0], js.border[1], js.border[2], js.border[3], 1, 0.95, 0);
    NAddStockSheet(sheets, sheetHeight, sheetLength, 1, -999);
    for (const TestPart& p : in.parts) {
        NAddPart(p.name.c_str(), p.quantity * demandFactor, 0, static_cast<int>(p.angles.size()),
                 p.angles.empty() ? nullptr : p.angles.data(), 0, 1, -999, 0);
        const auto& c = p.outline;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const auto& a = c[i];
            const auto& b = c[(i + 1) % c.size()];
            NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, 1);
        }
        NEndPart();
    }
    if (!o.tslDir.empty() && !tslName.empty()) {
        fs::create_directories(o.tslDir);
        tsl::WriteTslFile((fs::path(o.tslDir) / (tslName + ".tsl")).string());
    }
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    r.code = NStartNest(nullptr, 0);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpuSeconds = ProcessCpuSeconds() - cpu0;
    if (r.code == -1 || r.code == 400 || r.code == 402) {
        r.layouts = tsltest::ReadLayouts();
        for (int j = 1; j <= NInqTotalPartNoInJob(); ++j) {
            char name[TSL_TEXT_BUFFER_SIZE] = "";
            int nested = 0, required = 0;
            NInqTotalNestedPartNoInJob(j, &nested, &required, name);
            r.nested += nested;
            r.required += required;
        }
    }
    NEndNest();
    std::vector<TestPart> judged = in.parts;
    for (TestPart& p : judged) p.quantity *= demandFactor;
    for (std::size_t i = 0; i < r.layouts.size() && r.invalid.empty(); ++i) {
        const std::string why = CheckLayout(r.layouts[i], judged, js);
        if (!why.empty()) r.invalid = "layout " + std::to_string(i + 1) + ": " + why;
    }
    return r;
}

// The used length along x on the placed outlines (the strip runs along x).
double UsedLength(const Instance& in, const Layout& l) {
    double used = 0;
    std::map<std::string, const TestPart*> byName;
    for (const TestPart& p : in.parts) byName[p.name] = &p;
    for (const tsltest::PlacedPart& p : l.parts) {
        auto it = byName.find(p.name);
        if (it == byName.end()) continue;
        const tsltest::BgPolygon poly = tsltest::PlacedOutline(*it->second, p);
        for (const auto& q : poly.outer()) used = std::max(used, q.x());
    }
    return used;
}

double LayoutPartArea(const Instance& in, const Layout& l) {
    std::map<std::string, double> area;
    for (const TestPart& p : in.parts) area[p.name] = tsltest::NetArea(p);
    double a = 0;
    for (const tsltest::PlacedPart& p : l.parts) a += area[p.name];
    return a;
}

struct Reference {
    const char* name;
    double best, svg, hull;
};
constexpr Reference kReferences[] = {
    {"albano", 89.82, 83.03, 75.70},  {"dagli", 90.17, 79.74, 74.60},   {"fu", 92.39, 83.82, 77.03},
    {"jakobs1", 89.24, 75.38, 72.96}, {"jakobs2", 87.72, 69.42, 64.30}, {"mao", 86.87, 78.02, 67.81},
    {"marques", 92.01, 82.35, 81.38}, {"shapes0", 69.98, 57.00, 50.37}, {"shapes1", 76.72, 60.45, 51.37},
    {"shirts", 90.92, 0, 79.32},
};

const Reference* ReferenceOf(const std::string& name) {
    for (const Reference& r : kReferences)
        if (name == r.name) return &r;
    return nullptr;
}

void PrintReference(const std::string& name) {
    if (const Reference* r = ReferenceOf(name)) {
        if (r->svg > 0) std::printf("  best %6.2f  svg %6.2f  hull %6.2f", r->best, r->svg, r->hull);
        else std::printf("  best %6.2f  svg (overlaps)  hull %6.2f", r->best, r->hull);
    }
}

int Fatal652(const RunResult& r) { return r.code == 652 ? 1 : 0; }

struct Totals {
    int instances = 0, invalid = 0, fatal = 0;
    double density = 0;
    // --beside-one: the runs set beside one thread, their gain in points, and
    // how many ended below it.
    int beside = 0, below = 0;
    double gain = 0;
};

double StripRun(const Instance& in, const Options& o, Totals& t, const char* label) {
    const JobSheet js;
    const RunResult r = Run(in, o, in.summedLength, in.height, 1, 1, js, in.name + "-strip");
    double used = 0;
    for (const Layout& l : r.layouts) used = std::max(used, UsedLength(in, l));
    const bool complete = r.nested == r.required && r.required > 0;
    const double density = used > 0 ? 100 * in.partArea / (in.height * used) : 0;
    const bool valid = r.invalid.empty() && complete;
    std::printf("%-8s %-6s density %6.2f %%  time %6.1f s  cores %4.2f  %-7s  652: %d", in.name.c_str(), label,
                density, r.seconds, CoresBusy(r.cpuSeconds, r.seconds), valid ? "valid" : "INVALID", Fatal652(r));
    PrintReference(in.name);
    std::printf("\n");
    if (!valid)
        std::printf("         %s (placed %d of %d, code %d)\n", r.invalid.c_str(), r.nested, r.required, r.code);
    t.invalid += valid ? 0 : 1;
    t.fatal += Fatal652(r);
    return density;
}

void StripMode(const Instance& in, const Options& o, Totals& t) {
    double alone = -1;
    if (o.besideOne && o.threads > 1) {
        Options one = o;
        one.threads = 1;
        alone = StripRun(in, one, t, "strip1");
    }
    const double density = StripRun(in, o, t, "strip");
    ++t.instances;
    t.density += density;
    if (alone < 0) return;
    // Equal layouts give equal densities to the bit.
    const double gain = density - alone;
    const bool below = gain < -1e-9;
    std::printf("%-8s %d threads against one: %+6.2f points%s\n", in.name.c_str(), o.threads, gain,
                below ? "  BELOW" : "");
    ++t.beside;
    t.below += below ? 1 : 0;
    t.gain += gain;
}

void BisectMode(const Instance& in, const Options& o, Totals& t) {
    const JobSheet js;
    Options each = o;
    constexpr int kSteps = 5;
    each.time = o.time / (kSteps + 1);
    RunResult first = Run(in, each, in.summedLength, in.height, 1, 1, js, "");
    double best = 0;
    for (const Layout& l : first.layouts) best = std::max(best, UsedLength(in, l));
    bool valid = first.invalid.empty() && first.nested == first.required;
    int fatal = Fatal652(first);
    double seconds = first.seconds, cpuSeconds = first.cpuSeconds;
    double lo = in.partArea / in.height, hi = best;
    for (int k = 0; k < kSteps && hi > lo * 1.0005; ++k) {
        const double mid = (lo + hi) / 2;
        const RunResult r = Run(in, each, mid, in.height, 1, 1, js, "");
        seconds += r.seconds;
        cpuSeconds += r.cpuSeconds;
        fatal += Fatal652(r);
        if (!r.invalid.empty()) valid = false;
        if (r.nested == r.required && r.required > 0) {
            double used = 0;
            for (const Layout& l : r.layouts) used = std::max(used, UsedLength(in, l));
            hi = std::min(mid, used);
            best = std::min(best, used);
        } else {
            lo = mid;
        }
    }
    const double density = best > 0 ? 100 * in.partArea / (in.height * best) : 0;
    std::printf("%-8s bisect density %6.2f %%  time %6.1f s  cores %4.2f  %-7s  652: %d", in.name.c_str(), density,
                seconds, CoresBusy(cpuSeconds, seconds), valid ? "valid" : "INVALID", fatal);
    PrintReference(in.name);
    std::printf("\n");
    ++t.instances;
    t.invalid += valid ? 0 : 1;
    t.fatal += fatal;
    t.density += density;
}

void SheetMode(const Instance& in, const Options& o, Totals& t) {
    for (int spaced = 0; spaced <= 1; ++spaced) {
        if (o.sheets == (spaced ? "bare" : "gap")) continue;
        JobSheet js;
        if (spaced) {
            js.spacing = 2;
            for (double& b : js.border) b = 10;
        }
        const double h = in.height;
        const double net = spaced ? (h - 20) * (h - 20) : h * h;
        const double area = 4 * in.partArea;
        const int bound = static_cast<int>(std::ceil(area / net - 1e-9));
        const RunResult r = Run(in, o, h, h, 4 * bound + 20, 4, js, spaced ? "" : in.name + "-sheets");
        int sheets = 0;
        double lastShare = 0;
        for (const Layout& l : r.layouts) sheets += l.repeat;
        if (!r.layouts.empty()) lastShare = LayoutPartArea(in, r.layouts.back()) / (h * h);
        const bool valid = r.invalid.empty() && r.nested == r.required;
        const double util = sheets > 0 ? 100 * area / (sheets * h * h) : 0;
        std::printf("%-8s sheet%s sheets %3d  bound %3d  util %6.2f %%  N-1+last %7.3f  time %6.1f s  %-7s  652: %d\n",
                    in.name.c_str(), spaced ? "+gap" : "    ", sheets, bound, util, sheets - 1 + lastShare, r.seconds,
                    valid ? "valid" : "INVALID", Fatal652(r));
        if (!valid) std::printf("         %s (placed %d of %d, code %d)\n", r.invalid.c_str(), r.nested, r.required, r.code);
        // Each layout's share of its sheet, in run order (xN: repeated).
        std::printf("         shares");
        for (const Layout& l : r.layouts) {
            std::printf(" %.1f", 100 * LayoutPartArea(in, l) / (h * h));
            if (l.repeat > 1) std::printf("x%d", l.repeat);
        }
        std::printf("\n");
        ++t.instances;
        t.invalid += valid ? 0 : 1;
        t.fatal += Fatal652(r);
        t.density += util;
    }
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string item; std::getline(ss, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--time") o.time = std::atof(value().c_str());
        else if (a == "--threads") o.threads = std::atoi(value().c_str());
        else if (a == "--seed") o.seed = std::atoi(value().c_str());
        else if (a == "--trials") o.trials = std::atoi(value().c_str());
        else if (a == "--mode") o.mode = value();
        else if (a == "--instances") o.instances = Split(value());
        else if (a == "--dir") o.dir = value();
        else if (a == "--tsl") o.tslDir = value();
        else if (a == "--sheets") o.sheets = value();
        else if (a == "--beside-one") o.besideOne = true;
        else if (a.rfind("--benchmark", 0) == 0) continue;
        else {
            std::fprintf(stderr, "tessala_esicup: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (o.sheets != "bare" && o.sheets != "gap" && o.sheets != "both") {
        std::fprintf(stderr, "tessala_esicup: --sheets must be bare, gap or both\n");
        return 2;
    }
    if (o.mode != "strip" && o.mode != "bisect" && o.mode != "sheet") {
        std::fprintf(stderr, "tessala_esicup: mode must be strip, bisect or sheet\n");
        return 2;
    }
    if (o.dir.empty()) {
        const char* env = std::getenv("TESSALA_ESICUP_DIR");
        o.dir = env && *env ? env : TESSALA_ESICUP_DIR;
    }
#ifdef TESSALA_DATA_SOURCE
    // The engine's shipped files, wherever the harness is started from.
    if (!std::getenv("TESSALA_DATA_DIR")) setenv("TESSALA_DATA_DIR", TESSALA_DATA_SOURCE, 1);
#endif
    std::vector<std::string> names = o.instances;
    if (names.empty())
        for (const Reference& r : kReferences) names.push_back(r.name);
    std::printf("tessala_esicup: mode %s, %g s, %d thread(s), seed %d, trial limit %d\n", o.mode.c_str(), o.time,
                o.threads, o.seed, o.trials);
    Totals t;
    int read = 0;
    for (const std::string& name : names) {
        Instance in;
        if (!LoadInstance(fs::path(o.dir) / (name + ".json"), in)) {
            std::printf("%-8s cannot be read from %s\n", name.c_str(), o.dir.c_str());
            continue;
        }
        ++read;
        if (o.mode == "strip") StripMode(in, o, t);
        else if (o.mode == "bisect") BisectMode(in, o, t);
        else SheetMode(in, o, t);
        std::fflush(stdout);
    }
    if (read == 0) {
        std::fprintf(stderr,
                     "tessala_esicup: no instance could be read from %s; give the folder with --dir or "
                     "TESSALA_ESICUP_DIR\n",
                     o.dir.c_str());
        return 2;
    }
    if (t.instances > 0)
        std::printf("average %6.2f %%  invalid %d  652 %d\n", t.density / t.instances, t.invalid, t.fatal);
    if (t.beside > 0)
        std::printf("%d threads against one: %+.2f points on average, below on %d of %d\n", o.threads,
                    t.gain / t.beside, t.below, t.beside);
    return t.invalid > 0 || t.fatal > 0 ? 1 : 0;
}
