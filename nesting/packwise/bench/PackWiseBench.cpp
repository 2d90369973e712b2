// PackWise through its QX_ exports, one core: a large mixed job, one part
// at growing quantities, the cost of fine rotation steps, and the densities
// reached on the ESICUP strip-packing instances against the best known.
//
// The ESICUP instances are read from $PACKWISE_ESICUP_DIR (default
// /work/shared/bench/esicup); a missing instance is skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "nesting/packwise/PackWise.h"

namespace {

// Each benchmark builds a job, nests it and reports counters beside the time. The QX_ calls take
// no job handle, so all jobs share one state inside the library and keep one order: Quiet, sheet
// and stock, then QX_AddPart, SendOutline and QX_EndPart for each part, QX_StartNest, any result
// queries, and QX_EndNest. Outlines are corner lists without a repeated closing point; the helpers
// join the last corner to the first. Random outlines come from fixed seeds, so a change in the
// counters does not come from the input.
constexpr double kPi = 3.141592653589793;
using Outline = std::vector<std::pair<double, double>>;

// Ends whatever nest came before and sets the shared options again, so a job does not depend on
// which benchmark ran earlier. The rotation step is not among them; a job that changes it has to
// put it back.
void Quiet() {
  QX_EndNest();
  QX_SetMachineType(1);
  QX_SetCommonPunch(0);
  QX_SetBeamWidth(0);
  QX_SetIncludeBeamWidth(0);
  QX_SetTolerance(0.0001);
  QX_SetUtlLowLimit(0);
  QX_SetFillGridSpace(1);
  QX_SetMakePartRectangle(0);
}

void SendOutline(const Outline& o) {
  for (std::size_t i = 0; i < o.size(); ++i) {
    const auto& a = o[i];
    const auto& b = o[(i + 1) % o.size()];
    // Each edge goes out as a start point and a difference, not as two end points: (80,30) to
    // (40,50) is sent as 80, 30, -40, 20. The modulo above adds the closing edge.
    QX_AddLine(a.first, a.second, b.first - a.first, b.second - a.second, 1);
  }
}

// A star-shaped outline of n vertices, radii between 0.6 r and r.
Outline Blob(std::mt19937& rng, int n, double r) {
  std::uniform_real_distribution<double> radius(0.6 * r, r);
  Outline o;
  for (int i = 0; i < n; ++i) {
    // The angle grows steadily and the radius stays positive, so the outline runs counterclockwise
    // and cannot cross itself.
    const double a = 2 * kPi * i / n, q = radius(rng);
    o.emplace_back(q * std::cos(a), q * std::sin(a));
  }
  return o;
}

// Shoelace sum, with the sign dropped so that either direction works. The plate in BM_Quantity
// gives (2400 + 2800 + 1200) / 2 = 3200.
double OutlineArea(const Outline& o) {
  double a = 0;
  for (std::size_t i = 0; i < o.size(); ++i) {
    const auto& p = o[i];
    const auto& q = o[(i + 1) % o.size()];
    a += p.first * q.second - q.first * p.second;
  }
  return std::fabs(a) / 2;
}

struct Usage {
  int layouts = 0, sheets = 0;
  // The extremes start at the wrong ends so that the first layout replaces both; with no layouts
  // they stay 1 and 0.
  double partArea = 0, minUtil = 1, maxUtil = 0;
};

// Reads the finished nest, so it belongs between QX_StartNest and the next QX_EndNest. Layouts
// count from 1. A layout repeated 3 times adds 3 to sheets and three times its area, but counts
// once for the utilisation extremes.
Usage ReadUsage(double sheetArea) {
  Usage u;
  u.layouts = QX_GetTotalSheetNo();
  for (int s = 1; s <= u.layouts; ++s) {
    char name[QX_TEXT_BUFFER_SIZE];
    double x, y, area, net, ux, uy;
    int32_t kinds;
    QX_InqNestedSheet(s, name, &x, &y, &kinds, &area, &net, &ux, &uy);
    const int rep = QX_GetSheetRepeatNo(s);
    u.sheets += rep;
    u.partArea += area * rep;
    const double util = area / sheetArea;
    u.minUtil = std::min(u.minUtil, util);
    u.maxUtil = std::max(u.maxUtil, util);
  }
  return u;
}

// 50 part types x 40 copies of 50-vertex outlines, angles 0 and 180.
void BM_MixedJob(benchmark::State& state) {
  const double sheetX = 3000, sheetY = 1500;
  Usage u;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Quiet();
    QX_SetSheetInfo(1, 1, 0, 2, 5, 5, 5, 5, 0, 0, 0);
    QX_AddStockSheet(500, sheetY, sheetX, 1, -999);
    std::mt19937 rng(7);
    const double angles[] = {0, kPi};
    // Reset along with the job, or a second iteration would double the area behind the lower
    // bound.
    total = 0;
    for (int p = 0; p < 50; ++p) {
      const Outline o = Blob(rng, 50, 20 + p);
      total += 40 * OutlineArea(o);
      QX_AddPart(("BLOB" + std::to_string(p) + ".prt").c_str(), 40, 0, 2, angles, 0, 1, -999, 0);
      SendOutline(o);
      QX_EndPart();
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(QX_StartNest(0, 0));
    state.PauseTiming();
    u = ReadUsage(sheetX * sheetY);
    state.ResumeTiming();
  }
  state.counters["sheets"] = u.sheets;
  state.counters["layouts"] = u.layouts;
  // The bound takes 10 off each sheet dimension, 2990 x 1490 = 4455100, and rounds up to whole
  // sheets. The utilisations divide by the full 4500000 instead.
  state.counters["area_lower_bound_sheets"] = std::ceil(total / ((sheetX - 10) * (sheetY - 10)));
  state.counters["util_min"] = u.minUtil;
  state.counters["util_max"] = u.maxUtil;
  QX_EndNest();
}
BENCHMARK(BM_MixedJob)->Unit(benchmark::kMillisecond)->Iterations(1);

// One part at growing quantities: repeated layouts keep the run near linear.
void BM_Quantity(benchmark::State& state) {
  const int q = static_cast<int>(state.range(0));
  Usage u;
  for (auto _ : state) {
    state.PauseTiming();
    Quiet();
    QX_SetSheetInfo(1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    QX_AddStockSheet(0, 1250, 2500, 1, -999);
    const double angles[] = {0, kPi / 2};
    QX_AddPart("PLATE.prt", q, 0, 2, angles, 0, 1, -999, 0);
    SendOutline({{0, 0}, {80, 0}, {80, 30}, {40, 50}, {0, 30}});
    QX_EndPart();
    state.ResumeTiming();
    benchmark::DoNotOptimize(QX_StartNest(0, 0));
    state.PauseTiming();
    u = ReadUsage(2500.0 * 1250.0);
    state.ResumeTiming();
  }
  state.counters["sheets"] = u.sheets;
  state.counters["layouts"] = u.layouts;
  state.counters["util_max"] = u.maxUtil;
  QX_EndNest();
}
// Runs 10, 100, 1000, 10000 and 100000 copies. The largest needs at least 103 sheets, as 100000 x
// 3200 / 3125000 = 102.4.
BENCHMARK(BM_Quantity)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Free rotation by 0.5 degree steps against quarter turns only.
void BM_RotateAngleStep(benchmark::State& state) {
  // Seeds its generator anew on each call, so both steps nest the same outlines. It times
  // QX_StartNest alone, while the benchmark's own time covers both runs and their setup.
  auto run = [](double step) {
    Quiet();
    QX_SetRotateAngleStep(step);
    QX_SetSheetInfo(1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0);
    QX_AddStockSheet(20, 1000, 2000, 1, -999);
    std::mt19937 rng(3);
    for (int p = 0; p < 5; ++p) {
      QX_AddPart(("ROT" + std::to_string(p) + ".prt").c_str(), 30, 0, 0, nullptr, 0, 1, -999, 0);
      SendOutline(Blob(rng, 24, 30 + 5 * p));
      QX_EndPart();
    }
    const auto t0 = std::chrono::steady_clock::now();
    QX_StartNest(0, 0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    QX_EndNest();
    return s;
  };
  double fine = 0, coarse = 0;
  for (auto _ : state) {
    fine = run(0.5);
    coarse = run(90);
  }
  // The last run left the step at 90, and Quiet does not change it.
  QX_SetRotateAngleStep(0.5);
  state.counters["seconds_0.5deg"] = fine;
  state.counters["seconds_90deg"] = coarse;
  state.counters["ratio"] = coarse > 0 ? fine / coarse : 0;
}
BENCHMARK(BM_RotateAngleStep)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- ESICUP strip packing ----------------------------------------------------------

struct Item {
  int demand = 0;
  std::vector<double> angles;  // degrees
  Outline outline;
};

struct Instance {
  double height = 0;
  std::vector<Item> items;
};

// The few keys of the instance files, read by hand.
std::vector<double> Numbers(const std::string& s, std::size_t from, std::size_t to) {
  std::vector<double> out;
  const char* p = s.c_str() + from;
  const char* end = s.c_str() + to;
  while (p < end) {
    // Brackets, commas and blanks are skipped one at a time, while strtod takes a whole number
    // with its exponent: "[1.5e2, -3]" gives 150 and -3.
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
      char* next = nullptr;
      out.push_back(std::strtod(p, &next));
      p = next;
    } else {
      ++p;
    }
  }
  return out;
}

// Searches for keys in the text instead of parsing JSON, so in each item the orientations and the
// points must come after "demand". Returns false if the file does not open, has no strip height or
// yields no items.
bool ReadInstance(const std::string& path, Instance& in) {
  std::ifstream f(path);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string s = ss.str();
  const auto h = s.find("\"strip_height\":");
  if (h == std::string::npos) return false;
  // 15 is the length of the key with its quotes and colon; the 9 and 7 below are the same for
  // "demand" and "data".
  in.height = std::strtod(s.c_str() + h + 15, nullptr);
  for (std::size_t pos = s.find("\"demand\":"); pos != std::string::npos; pos = s.find("\"demand\":", pos + 1)) {
    Item it;
    it.demand = std::atoi(s.c_str() + pos + 9);
    const auto a0 = s.find('[', s.find("\"allowed_orientations\":", pos));
    const auto a1 = s.find(']', a0);
    it.angles = Numbers(s, a0, a1);
    const auto d0 = s.find("\"data\":", pos) + 7;
    // The point list ends at the first "]]", so its two closing brackets must stand together.
    const auto d1 = s.find("]]", d0) + 2;
    const std::vector<double> xy = Numbers(s, d0, d1);
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) it.outline.emplace_back(xy[i], xy[i + 1]);
    // Drops a repeated first point, which SendOutline would otherwise turn into a line of no
    // length.
    if (it.outline.size() > 1 && it.outline.front() == it.outline.back()) it.outline.pop_back();
    in.items.push_back(std::move(it));
  }
  return !in.items.empty();
}

struct Known {
  const char* name;
  double best;
};
// The names are also the file names, and the index range registered for BM_Esicup must match the
// number of entries.
constexpr Known kInstances[] = {{"albano", 89.82},  {"dagli", 90.17},   {"fu", 92.39},      {"jakobs1", 89.24},
                                {"jakobs2", 87.72}, {"mao", 86.87},     {"marques", 92.01}, {"shapes0", 69.98},
                                {"shapes1", 76.72}, {"shirts", 90.92}};

void BM_Esicup(benchmark::State& state) {
  const Known& k = kInstances[state.range(0)];
  const char* dir = std::getenv("PACKWISE_ESICUP_DIR");
  Instance in;
  if (!ReadInstance(std::string(dir ? dir : "/work/shared/bench/esicup") + "/" + k.name + ".json", in)) {
    state.SkipWithError("instance not found");
    return;
  }
  state.SetLabel(k.name);
  double area = 0, length = 0;
  int placed = 0, total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Quiet();
    // One long strip, packed from the left; the flat end finds its shortest length.
    QX_SetSheetInfo(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    double sum = 0;
    for (const Item& it : in.items) {
      double w = 0;
      // |x| + |y| is at least a corner's distance from the origin: (30,40) gives 70 against 50. A
      // copy therefore spans at most 2w at any angle, and the strip has room for all copies side
      // by side.
      for (const auto& p : it.outline) w = std::max(w, std::fabs(p.first) + std::fabs(p.second));
      sum += 2 * w * it.demand;
    }
    QX_AddStockSheet(1, in.height + 0.01, sum + 1, 1, -999);
    area = 0;
    total = 0;
    for (std::size_t i = 0; i < in.items.size(); ++i) {
      const Item& it = in.items[i];
      std::vector<double> radians;
      for (double d : it.angles) radians.push_back(d * kPi / 180);
      // The name carries the item's index, which the result loop reads back: "I12" leads to item
      // 12. Angles go in as radians, but the loop converts those it gets back from degrees.
      QX_AddPart(("I" + std::to_string(i)).c_str(), it.demand, 0, static_cast<int32_t>(radians.size()),
                 radians.data(), 0, 1, -999, 0);
      SendOutline(it.outline);
      QX_EndPart();
      area += it.demand * OutlineArea(it.outline);
      total += it.demand;
    }
    state.ResumeTiming();
    QX_StartNest(0, 0);
    state.PauseTiming();
    // The used length: the furthest extent of any copy's boundary.
    length = 0;
    placed = 0;
    for (int s = 1; s <= QX_GetTotalSheetNo(); ++s)
      for (int g = 1; g <= QX_GetTotalGridNo(s); ++g) {
        char line[QX_TEXT_BUFFER_SIZE];
        char name[QX_TEXT_BUFFER_SIZE];
        double x, y, a, px, py;
        int c, r, z;
        QX_GetGridData(s, g, line);
        if (std::sscanf(line, "%299s %lf %lf %lf %lf %lf %d %d %d", name, &x, &y, &a, &px, &py, &c, &r, &z) != 9)
          continue;
        placed += c * r;
        const Item& it = in.items[static_cast<std::size_t>(std::atoi(name + 1))];
        // Turns each corner, then moves it to the last column; rows shift only y and do not matter
        // here. At 90 degrees corner (0,30) lies at x = -30, so with x = 100, 3 columns and pitch
        // 50 it reaches 170.
        const double ar = a * kPi / 180, cs = std::cos(ar), sn = std::sin(ar);
        for (const auto& p : it.outline)
          length = std::max(length, cs * p.first - sn * p.second + x + (c - 1) * px);
      }
    state.ResumeTiming();
  }
  // The area is that of the full demand, so the density holds only when "placed" equals "demand".
  // Area 9000 in a strip 100 high and 100 long gives 90.
  const double density = length > 0 ? 100 * area / (in.height * length) : 0;
  state.counters["density_pct"] = density;
  state.counters["best_known_pct"] = k.best;
  state.counters["of_best"] = density / k.best;
  state.counters["placed"] = placed;
  state.counters["demand"] = total;
  QX_EndNest();
}
BENCHMARK(BM_Esicup)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
