// tessala_nest_soak: whole nesting jobs made from the ESICUP pieces beside
// the project, one job per seed, in every mode of the engine in turn (true
// shape, grid option 1, any angle, group packing forced, part-in-part,
// circles, clamps, the four start corners, one and several part types,
// part names with odd characters).
// Every layout is judged by the independent validator (Boost.Geometry): no
// overlap beyond a millionth of the mean part area, every part inside the
// sheet less its borders, no two parts closer than the spacing less 0.001,
// only allowed angles, no part in a clamp, and the parts on the sheets as
// many as the run reports. Any violation, or a run ending in an error,
// fails the program.
//
// A second family of jobs, the shop jobs (ShopJobs.h), makes what a shop
// meets: arcs and round holes, discs, large arrays, irregular stocks,
// clamps and mixes; their own judge (ShopJudge.h) weighs arcs as arcs.
// A third family, the arc-rich jobs (ArcShopJobs.h), has parametric parts
// made mostly of arcs (fillets, wheels, rings, combs, stars, flanges), many
// copies, narrow sheets and large spacings, judged by the same judge; a run
// past its search limit and a bounded finish is a fault as well.
//
//   tessala_nest_soak [--seed N] [--count M] [--time S] [--quiet]
//                     [--shop | --esicup | --rules | --arcs | --after-fixes | --open-faults]
//                     [--write-tsl DIR]
//
// A third family, the shop-floor rule jobs (--rules), draws every field of
// the job file the engine reads (fillers, turned-over copies, grain, sheet
// groups, shaped stocks and remnants, clamps, every corner and packing
// direction); the shop judge checks them against those rules too.
//
// Without --seed the fixed seed lists run (each ESICUP mode twice, the
// seeds of faults found by longer runs, and the shop seeds); with it the
// seeds N .. N+M-1 (M = --count, default 1) of both families, or of the one
// named (--after-fixes and --open-faults: the shop seeds of the faults
// listed below). Every line names its seed and mode, so that a failing job
// is run again with --seed alone (--shop for a shop job); --write-tsl keeps
// each shop job as DIR/shop_SEED.tsl, for the host to run as it stands.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "nesting/tessala/nest/tests/ArcShopJobs.h"
#include "nesting/tessala/nest/tests/JobRunner.h"
#include "nesting/tessala/nest/tests/ShopJobs.h"
#include "nesting/tessala/nest/tests/ShopJudge.h"
#include "nesting/tessala/tests/TestSupport.h"

namespace {

using namespace tsltest;

constexpr double kPi = 3.14159265358979323846;

struct Mode {
    const char* name;
    int gridOption;
    bool anyAngle;
    bool groupPacking;
    bool partInPart;
    bool circles;
    bool clamps;
    bool several;
    int startCorner;
    // Twins of some part types: the same outline turned and given from
    // another corner, which the engine nests as one type with its twin.
    bool congruent = false;
};

// Every mode the engine has, each with one and several part types where
// that makes a difference, the start corners spread over them.
const Mode kModes[] = {
    {"true shape, one type", 0, false, false, false, false, false, false, 1},
    {"true shape, several types", 0, false, false, false, false, false, true, 2},
    {"grid, one type", 1, false, false, false, false, false, false, 1},
    {"grid, several types", 1, false, false, false, false, false, true, 3},
    {"any angle, one type", 0, true, false, false, false, false, false, 4},
    {"any angle, several types", 0, true, false, false, false, false, true, 1},
    {"group packing, several types", 0, false, true, false, false, false, true, 1},
    {"group packing any angle, several types", 0, true, true, false, false, false, true, 2},
    {"group packing, one type", 0, false, true, false, false, false, false, 3},
    {"part-in-part, true shape", 0, false, false, true, false, false, true, 1},
    {"part-in-part, grid", 1, false, false, true, false, false, true, 4},
    {"circles and parts, true shape", 0, false, false, false, true, false, true, 1},
    {"circles, grid", 1, false, false, false, true, false, false, 2},
    // Clamps stand along the host's lower edge, whichever corner the nesting
    // starts from.
    {"clamps, grid", 1, false, false, false, false, true, true, 1},
    {"clamps, grid, corner 3", 1, false, false, false, false, true, true, 3},
    {"clamps, true shape, corner 2", 0, false, false, false, false, true, true, 2},
    {"clamps, true shape, corner 4", 0, false, false, false, false, true, true, 4},
    {"grid, one type, corner 2", 1, false, false, false, false, false, false, 2},
    {"grid, one type, corner 4", 1, false, false, false, false, false, false, 4},
    {"true shape, several types, corner 3", 0, false, false, false, false, false, true, 3},
    {"any angle, congruent types", 0, true, false, false, false, false, true, 1, true},
    {"group packing any angle, congruent types", 0, true, true, false, false, false, true, 3, true},
};
constexpr int kModeCount = sizeof kModes / sizeof kModes[0];

const char* const kInstances[] = {"albano", "dagli", "fu", "jakobs1", "jakobs2", "mao",
                                  "marques", "shapes0", "shapes1", "shirts"};

struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    double W() const { return maxX - minX; }
    double H() const { return maxY - minY; }
};

Box BoxOf(const TestPart& p) {
    Box b;
    for (const auto& [x, y] : p.outline) {
        b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
    }
    return b;
}

TestPart Square(const std::string& name, double side, double holeSide) {
    TestPart p;
    p.name = name;
    p.outline = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    if (holeSide > 0) {
        const double a = (side - holeSide) / 2, b = a + holeSide;
        p.holes.push_back({{a, a}, {a, b}, {b, b}, {b, a}});
    }
    return p;
}

TestPart Disc(const std::string& name, double r) {
    TestPart p;
    p.name = name;
    p.radius = r;
    // The validator's outline: chords of sagitta at most 0.01, inside the circle.
    const int n = std::max(16, static_cast<int>(std::ceil(kPi / std::acos(1 - 0.01 / r))));
    for (int k = 0; k < n; ++k) p.outline.push_back({r + r * std::cos(2 * kPi * k / n), r + r * std::sin(2 * kPi * k / n)});
    return p;
}

struct Generated {
    Job job;
    std::string what;
};

bool MakeJob(unsigned seed, const Mode& mode, Generated& g) {
    std::mt19937 rng(seed * 7919u + 17u);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::string name = kInstances[pick(10)];
    EsicupInstance in;
    if (!LoadEsicupInstance(EsicupDir() / (name + ".json"), in)) {
        std::fprintf(stderr, "tessala_nest_soak: cannot read %s from %s\n", name.c_str(), EsicupDir().c_str());
        return false;
    }
    Job& job = g.job;
    job = Job{};
    job.sheetY = in.height;
    job.sheetX = 2 * in.height;
    job.sheets = 6;
    job.gridOption = mode.gridOption;
    job.startCorner = mode.startCorner;
    job.nestMode = mode.groupPacking ? 2 : -1;
    job.partInPart = mode.partInPart ? 1 : 0;
    job.sheet.spacing = pick(3) == 0 ? 0 : 5;
    // Borders of four different widths, or none; given from the start
    // corner's point of view, they come round with it on the host's sheet.
    if (pick(2)) {
        const double given[4] = {10, 20, 5, 15};  // left, right, bottom, top
        std::copy(std::begin(given), std::end(given), job.sheet.border);
    }
    // Part types: distinct pieces of the instance, small enough for the sheet.
    std::vector<int> order(in.parts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    const int types = mode.several ? 3 + pick(3) : 1;
    double meanSide = 0;
    for (int i : order) {
        if (static_cast<int>(job.parts.size()) >= types) break;
        TestPart p = in.parts[static_cast<std::size_t>(i)];
        const Box b = BoxOf(p);
        if (std::max(b.W(), b.H()) > 0.45 * in.height) continue;
        p.quantity = mode.several ? 2 + pick(7) : 8 + pick(30);
        if (mode.anyAngle) p.angles.clear();
        meanSide += std::max(b.W(), b.H());
        job.parts.push_back(std::move(p));
    }
    if (job.parts.empty()) return false;
    // Every other job names its parts with the odd characters a plain file
    // name may hold (spaces, punctuation, UTF-8); every fourth also writes
    // the intermediate files, whose names are made of the part names.
    if (seed % 2 == 0) {
        static const char* const kOdd[] = {"Blech 1 (rev. A)", "#2 & co; x=y", "Teil-\xc3\xa4\xc3\x9f 3",
                                           "..hidden.", "[4] {5} $6! ~7 'q' +8", "%d%s @9,10"};
        for (std::size_t i = 0; i < job.parts.size(); ++i)
            job.parts[i].name = kOdd[i % std::size(kOdd)] + std::string(i < std::size(kOdd) ? "" : "-" + std::to_string(i));
        job.intermediateFiles = seed % 4 == 0 ? 1 : 0;
    }
    meanSide /= static_cast<double>(job.parts.size());
    if (mode.congruent) {
        // The first two types get a twin: turned by quarter turns about the
        // origin, moved back to it, its corners started at a later one.
        const std::size_t n = std::min<std::size_t>(2, job.parts.size());
        for (std::size_t i = 0; i < n; ++i) {
            TestPart t = job.parts[i];
            const double a = kPi / 2 * (1 + pick(3)), c = std::cos(a), sn = std::sin(a);
            auto turn = [&](std::vector<std::pair<double, double>>& ring) {
                for (auto& [x, y] : ring) std::tie(x, y) = std::make_pair(x * c - y * sn, x * sn + y * c);
            };
            turn(t.outline);
            for (auto& h : t.holes) turn(h);
            const Box b = BoxOf(t);
            auto back = [&](std::vector<std::pair<double, double>>& ring) {
                for (auto& [x, y] : ring) {
                    x -= b.minX;
                    y -= b.minY;
                }
            };
            back(t.outline);
            for (auto& h : t.holes) back(h);
            std::rotate(t.outline.begin(), t.outline.begin() + 1 + pick(static_cast<int>(t.outline.size()) - 1),
                        t.outline.end());
            t.name += "T";
            t.quantity = 2 + pick(6);
            t.angles.clear();
            job.parts.push_back(std::move(t));
        }
    }
    if (mode.partInPart) {
        // A frame whose hole takes the other parts.
        const double hole = 1.6 * meanSide;
        TestPart f = Square("FRAME", hole * 1.3, hole);
        f.quantity = 2;
        f.angles = {0, kPi / 2};
        job.parts.insert(job.parts.begin(), f);
    }
    if (mode.circles) {
        TestPart d = Disc("DISC", 0.2 * meanSide + 10 * pick(10));
        d.quantity = mode.several ? 6 + pick(10) : 10 + pick(60);
        if (!mode.several) job.parts.clear();
        job.parts.insert(job.parts.begin(), d);
    }
    if (mode.clamps) {
        // Two clamps along the sheet's lower edge.
        const double w = 0.05 * job.sheetX, h = 0.03 * job.sheetY;
        job.clamps.push_back({0.2 * job.sheetX, 0, 0.2 * job.sheetX + w, h});
        job.clamps.push_back({0.6 * job.sheetX, 0, 0.6 * job.sheetX + w, h});
    }
    double area = 0;
    int count = 0;
    for (const TestPart& p : job.parts) {
        area += NetArea(p) * p.quantity;
        count += p.quantity;
    }
    // Overlap beyond a millionth of the mean part area.
    job.sheet.overlap = 1e-6 * area / std::max(1, count);
    g.what = name + ", " + std::to_string(job.parts.size()) + " type(s), " + std::to_string(count) + " parts, spacing " +
             std::to_string(static_cast<int>(job.sheet.spacing)) + ", corner " + std::to_string(job.startCorner);
    return true;
}

// The fixed shop seeds: each kind of job (kind (seed - 1) % kinds) a few
// times over, all of them sound on the engine as it stands.
const unsigned kShopSeeds[] = {10,  12,  19,  31,  34,  36,  48,  58,  59,  60,  71, 104,
                               107, 111, 118, 149, 190, 224, 241, 285, 334, 345, 349};
// Shop seeds that failed for faults since mended, the smallest
// of each kind kept in jobs/soak_*.tsl: error 652 from the array outlines
// (45, 295), round holes taken too large (217, 441, 177), irregular stocks
// nested from corners 2, 3 and 4 (486, 478, 374, 438, 542, 262), parts
// filled among discs and washers in grid mode half the spacing off them
// (347, 499, 456), parts in a part's hole in grid mode a quarter turn off
// every angle they allow (1, 185) and, outside grid mode, parts in what the
// strips in a hole left turned with a host free to take any angle (1073),
// a disc in the corner of an irregular stock's hole (222), discs of a group
// in group packing laid in the rows of its smaller washer (1045), a part
// slid onto another against a stale outline in the group packing
// compaction (1381), strips in a free area beside clamps reaching into the
// tops of skewed parts below it (1063), parts laid in grid mode on a clamp
// or against its side with no clearance (23, 47). They run with the list
// above (and alone with --after-fixes).
const unsigned kShopSeedsAfterFixes[] = {45,  295, 217, 441,  177,  486,  478,  374, 438, 542, 262,
                                         347, 499, 456, 1,    185,  222,  1073, 1045, 1381, 1063, 23, 47};
constexpr bool kAfterFixesLanded = true;
// Shop seeds of faults not mended yet (--open-faults runs them): none.
const std::vector<unsigned> kShopSeedsOpenFaults = {};

// The fixed seeds of the shop-floor rule jobs (ShopJobs.h): each kind
// (kind (seed - 1) % kinds) twice, and the seeds of faults since mended:
// parts laid in grid mode on a clamp or against its side with no clearance
// (104, 181), a single copy laid off the sheet in grid mode from start
// corner 2 (187), a remnant's part passing a hole's corner within 1e-6 that
// the judge measured as lying far outside (1165), and part-in-part with
// turned-over copies and fillers, where the flat end took a copy off the
// sheet and the parts booked into its holes stayed counted nested (1281).
const unsigned kRuleSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 104, 181, 187, 1165, 1281};
// Rule seeds of faults not mended yet (--open-faults runs them): none.
const std::vector<unsigned> kRuleSeedsOpenFaults = {};

// One shop job (a shop-floor rule job when `rules`), run from its .tsl
// text and judged; true when sound.
bool RunShopSeed(unsigned seed, double time, bool quiet, const std::string& keepDir, bool rules = false) {
    const ShopJob job = rules ? MakeShopRuleJob(seed) : MakeShopJob(seed);
    const std::string text = ShopJobTsl(job);
    const std::string stem = (rules ? "rules_" : "shop_") + std::to_string(seed) + ".tsl";
    std::filesystem::path file;
    TempJob scratch;
    if (!keepDir.empty()) {
        std::filesystem::create_directories(keepDir);
        file = std::filesystem::path(keepDir) / stem;
    } else
        file = scratch.Work() / stem;
    WriteFile(file, text);
    Job settings;
    settings.time = time;
    settings.seed = static_cast<int>(seed);
    settings.threads = 1;
    settings.nestMode = job.groupPacking ? 2 : -1;
    const auto t0 = std::chrono::steady_clock::now();
    const JobOutcome r = RunTslJob(file, settings);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string why = JudgeShopJob(job, r);
    const char* family = rules ? "rules" : "shop";
    if (!quiet || !why.empty())
        std::printf("%s seed %u (%s; %s): %d of %d nested on %d sheet(s), %.1f s: %s\n", family, seed, job.kind.c_str(),
                    job.what.c_str(), r.nested, r.required, SheetsUsed(r), seconds, why.empty() ? "valid" : why.c_str());
    if (!why.empty()) std::printf("  replay: tessala_nest_soak --%s --seed %u --count 1\n", family, seed);
    std::fflush(stdout);
    return why.empty();
}

}  // namespace

int main(int argc, char** argv) {
    long first = -1, count = 1;
    double time = 0.5;
    bool quiet = false, esicup = true, shop = true, afterFixes = false, openFaults = false, rules = true;
    std::string keepDir;
    bool arcsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--seed") first = std::atol(value());
        else if (a == "--count") count = std::atol(value());
        else if (a == "--time") time = std::atof(value());
        else if (a == "--quiet") quiet = true;
        else if (a == "--shop") esicup = false, rules = false;
        else if (a == "--after-fixes") esicup = false, afterFixes = true, rules = false;
        else if (a == "--open-faults") esicup = false, openFaults = true;
        else if (a == "--esicup") shop = false, rules = false;
        else if (a == "--rules") esicup = false, shop = false;
        else if (a == "--write-tsl") keepDir = value();
        else if (a == "--arcs") arcsOnly = true;
        else {
            std::fprintf(stderr,
                         "usage: tessala_nest_soak [--seed N] [--count M] [--time S] [--quiet]\n"
                         "                         [--shop | --esicup | --rules | --arcs | --after-fixes | --open-faults]\n"
                         "                         [--write-tsl DIR]\n");
            return 2;
        }
    }
    // The arc-rich family runs alone with --arcs, with the others when no
    // family is named.
    const bool arcs = arcsOnly || (esicup && shop && !afterFixes && !openFaults);
    if (arcsOnly) esicup = shop = rules = false;
    if (count < 1 || first < -1 || !(time > 0) || (!esicup && !shop && !rules && !arcs)) {
        std::fprintf(stderr, "tessala_nest_soak: --seed needs N >= 0, --count M >= 1, --time S > 0\n");
        return 2;
    }
    // The fixed list: two seeds per mode, each job in the mode of its place,
    // and the seeds of faults found by longer runs.
    // 7000: group packing let a row of parts run into the sheet's search slack.
    const unsigned kFound[] = {7000};
    std::vector<unsigned> seeds;
    if (first < 0) {
        for (int k = 0; k < 2 * kModeCount; ++k) seeds.push_back(static_cast<unsigned>(k + 1));
        seeds.insert(seeds.end(), std::begin(kFound), std::end(kFound));
    } else
        for (long k = 0; k < count; ++k) seeds.push_back(static_cast<unsigned>(first + k));
    int failed = 0, jobs = 0;
    for (unsigned seed : esicup ? seeds : std::vector<unsigned>{}) {
        const Mode& mode = kModes[(seed - 1) % kModeCount];
        Generated g;
        if (!MakeJob(seed, mode, g)) {
            std::printf("seed %u (%s): no job could be made\n", seed, mode.name);
            ++failed;
            continue;
        }
        g.job.time = time;
        g.job.seed = static_cast<int>(seed);
        const auto t0 = std::chrono::steady_clock::now();
        const JobOutcome r = RunJob(g.job);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::string why = r.code == -1 ? "" : "the run ended with " + std::to_string(r.code) + "; ";
        why += JudgeOutcome(r, g.job.parts, HostSheet(g.job.sheet, g.job.startCorner), g.job.clamps);
        ++jobs;
        if (!why.empty()) ++failed;
        if (!quiet || !why.empty())
            std::printf("seed %u (%s; %s): %d of %d nested on %d sheet(s), %.1f s: %s\n", seed, mode.name,
                        g.what.c_str(), r.nested, r.required, SheetsUsed(r), seconds,
                        why.empty() ? "valid" : why.c_str());
        std::fflush(stdout);
    }
    std::vector<unsigned> shopSeeds(std::begin(kShopSeeds), std::end(kShopSeeds));
    if (kAfterFixesLanded) shopSeeds.insert(shopSeeds.end(), std::begin(kShopSeedsAfterFixes), std::end(kShopSeedsAfterFixes));
    if (afterFixes) shopSeeds.assign(std::begin(kShopSeedsAfterFixes), std::end(kShopSeedsAfterFixes));
    if (openFaults) shopSeeds = kShopSeedsOpenFaults;
    if (first >= 0) shopSeeds = seeds;
    for (unsigned seed : shop ? shopSeeds : std::vector<unsigned>{}) {
        ++jobs;
        if (!RunShopSeed(seed, time, quiet, keepDir)) ++failed;
    }
    std::vector<unsigned> ruleSeeds(std::begin(kRuleSeeds), std::end(kRuleSeeds));
    if (openFaults) ruleSeeds = kRuleSeedsOpenFaults;
    if (first >= 0) ruleSeeds = seeds;
    for (unsigned seed : rules ? ruleSeeds : std::vector<unsigned>{}) {
        ++jobs;
        if (!RunShopSeed(seed, time, quiet, keepDir, true)) ++failed;
    }
    // The arc-rich jobs: their seed list, or the seeds given.
    const std::vector<unsigned> arcSeeds = first >= 0 ? seeds : ArcShopSeeds();
    for (unsigned seed : arcs ? arcSeeds : std::vector<unsigned>{}) {
        ++jobs;
        if (!RunArcShopSeed(seed, time, quiet, keepDir)) ++failed;
    }
    std::printf("tessala_nest_soak: %d job(s), %d with violations\n", jobs, failed);
    return failed ? 1 : 0;
}
