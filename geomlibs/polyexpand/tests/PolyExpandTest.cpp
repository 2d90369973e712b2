// PolyExpand through its exports, as a host calls them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "geomlibs/polyexpand/PolyExpand.h"
#include "nesting/packwise/geometry/ArcFlattening.h"
#include "nesting/packwise/geometry/Offsetting.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "nesting/packwise/geometry/tests/GeosOracle.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace {

using packwise::CQXPoint;
using packwise::CQXPolygon;
using packwise::kPi;

constexpr double kDefaultAccuracy = 0.005;

CQXPolygon Result() {
  const int32_t n = GetExpandedPolygon(0, nullptr, nullptr);
  std::vector<double> xs(n), ys(n);
  if (n > 0) { EXPECT_EQ(GetExpandedPolygon(n, xs.data(), ys.data()), n); }
  CQXPolygon p;
  for (int32_t i = 0; i < n; ++i) p.emplace_back(xs[i], ys[i]);
  return p;
}

void AddPolygon(const CQXPolygon& p, double offset) {
  for (int i = 0; i < p.Count(); ++i) {
    const CQXPoint a = p[i], b = p.GetPoint(i + 1);
    AddLine(a.x, a.y, b.x - a.x, b.y - a.y, offset);
  }
}

// Every test starts from the library's defaults.
class PolyExpand : public ::testing::Test {
 protected:
  void SetUp() override {
    SetArcAccuracy(kDefaultAccuracy);
    SetConnectTolerance(0.005);
    SetConnOffsetLineType(1);
    Reset();
  }
};

TEST_F(PolyExpand, SquareGrownByOne) {
  // Bottom, top, right, left with top and left reversed: chained in order.
  AddLine(0, 0, 10, 0, 1);
  AddLine(0, 10, 10, 0, 1);
  AddLine(10, 0, 0, 10, 1);
  AddLine(0, 0, 0, 10, 1);
  ASSERT_EQ(GetExpandedPolygon(0, nullptr, nullptr), 32);
  std::vector<double> xs(40, 7.0), ys(40, 7.0);
  EXPECT_EQ(GetExpandedPolygon(31, xs.data(), ys.data()), 0);
  EXPECT_TRUE(std::all_of(xs.begin(), xs.end(), [](double v) { return v == 7.0; }));
  ASSERT_EQ(GetExpandedPolygon(40, xs.data(), ys.data()), 32);
  EXPECT_EQ(xs[32], 7.0);
  EXPECT_NEAR(xs[0], -1, 1e-12);
  EXPECT_NEAR(ys[0], -std::tan(kPi / 32), 1e-12);
  EXPECT_EQ(GetLastErrorCode(), 0);
  const CQXPolygon p = Result();
  EXPECT_GT(p.Area(), 140 + kPi);
  EXPECT_FALSE(p.SelfIntersects());
}

TEST_F(PolyExpand, InputRulesAndCodes) {
  struct Case {
    const char* what;
    void (*input)();
    int32_t count;  // -1: any positive count
    int32_t code;
  } cases[] = {
      {"nothing", [] {}, 0, 2},
      {"a line below 0.0001 in both directions is ignored", [] { AddLine(0, 0, 0.00005, 0.00005, 1); }, 0, 2},
      {"two lines 1 apart", [] { AddLine(0, 0, 10, 0, 1), AddLine(0, 5, 10, 0, 1); }, 0, 1},
      {"a gap of 0.00505 is bridged",
       [] { AddLine(0, 0, 10, 0, 1), AddLine(10.00505, 0, 0, 10, 1), AddLine(10.00505, 10, -10.00505, 0, 1),
            AddLine(0, 10, 0, -10, 1); },
       -1, 0},
      {"a gap of 0.0052 is not",
       [] { AddLine(0, 0, 10, 0, 1), AddLine(10.0052, 0, 0, 10, 1), AddLine(10.0052, 10, -10.0052, 0, 1),
            AddLine(0, 10, 0, -10, 1); },
       0, 1},
      {"a single line grows into a slot", [] { AddLine(0, 0, 10, 0, 1); }, -1, 0},
      {"a clockwise square", [] {
         CQXPolygon sq = packwise::test::Box(0, 0, 10, 10);
         sq.Reverse();
         AddPolygon(sq, 1);
       }, 32, 0},
  };
  for (const Case& c : cases) {
    Reset();
    c.input();
    const int32_t n = GetExpandedPolygon(0, nullptr, nullptr);
    if (c.count < 0)
      EXPECT_GT(n, 2) << c.what;
    else
      EXPECT_EQ(n, c.count) << c.what;
    EXPECT_EQ(GetLastErrorCode(), c.code) << c.what;
  }
  // The single line: a slot of width 2 around it, area 20 + pi.
  Reset();
  AddLine(0, 0, 10, 0, 1);
  EXPECT_NEAR(Result().Area(), 20 + kPi, 0.02);
}

TEST_F(PolyExpand, SnappingFullCirclesAndSettings) {
  // Offset 0 keeps the outline itself: the snapped start is exactly 1.
  AddLine(1.0000001, 0, 9, 0, 0);
  AddLine(10, 0, 0, 9, 0);
  AddLine(10, 9, -9, 0, 0);
  AddLine(1, 9, 0, -9, 0);
  const CQXPolygon square = Result();
  ASSERT_EQ(square.size(), 4u);
  EXPECT_TRUE(std::any_of(square.begin(), square.end(), [](const CQXPoint& v) { return v.x == 1 && v.y == 0; }));

  // A full circle given clockwise becomes two counterclockwise halves.
  Reset();
  AddArc(0, 0, 5, 0, -6.2832, 1);
  const CQXPolygon circle = Result();
  ASSERT_GT(circle.size(), 16u);
  EXPECT_GT(circle.Area(), 0);
  for (const CQXPoint& v : circle) {
    EXPECT_GE(std::hypot(v.x, v.y), 6 - 1e-9);
    EXPECT_LE(std::hypot(v.x, v.y), 6 + 2.1 * kDefaultAccuracy);
  }

  // Settings take effect at the next computation only.
  Reset();
  AddPolygon(packwise::test::Box(0, 0, 10, 10), 1);
  ASSERT_EQ(GetExpandedPolygon(0, nullptr, nullptr), 32);
  SetArcAccuracy(0.5);
  EXPECT_EQ(GetExpandedPolygon(0, nullptr, nullptr), 32);
  Reset();
  AddPolygon(packwise::test::Box(0, 0, 10, 10), 1);
  EXPECT_LT(GetExpandedPolygon(0, nullptr, nullptr), 32);
  SetArcAccuracy(0);  // ignored: keeps 0.5
  SetArcAccuracy(std::nan(""));
  Reset();
  AddPolygon(packwise::test::Box(0, 0, 10, 10), 1);
  EXPECT_LT(GetExpandedPolygon(0, nullptr, nullptr), 32);
  // Accuracy 2: every corner gap (sqrt 2) is mitred.
  SetArcAccuracy(2);
  Reset();
  AddPolygon(packwise::test::Box(0, 0, 10, 10), 1);
  EXPECT_TRUE(packwise::test::SameRing(Result(), packwise::test::Box(-1, -1, 11, 11)));
}

TEST_F(PolyExpand, ShapesAgainstTheBuffer) {
  packwise::test::Geos geos;
  const CQXPolygon L{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  // A U whose slot (0.8 wide) is narrower than twice the distance.
  const CQXPolygon U{{0, 0}, {5, 0}, {5, 5}, {2.9, 5}, {2.9, 1}, {2.1, 1}, {2.1, 5}, {0, 5}};
  for (const CQXPolygon* shape : {&L, &U}) {
    Reset();
    AddPolygon(*shape, 1);
    const CQXPolygon p = Result();
    ASSERT_GT(p.Count(), 8);
    EXPECT_FALSE(p.SelfIntersects()) << packwise::test::Describe(p);
    const double buffer = geos.Area(geos.Filled(geos.Buffer(geos.Polygon(*shape), 1)));
    EXPECT_GT(p.Area(), buffer - 1e-6);
    EXPECT_LT(p.Area(), buffer * 1.002);
  }
  // Two distances at a convex corner: the line type picks the arc's radius.
  double areas[2];
  for (int t : {0, 1}) {
    SetConnOffsetLineType(t ? 1 : -1);
    Reset();
    AddLine(0, 0, 10, 0, 1);
    AddLine(10, 0, 0, 10, 3);
    AddLine(10, 10, -10, 0, 1);
    AddLine(0, 10, 0, -10, 3);
    areas[t] = Result().Area();
  }
  EXPECT_GT(areas[0], areas[1]);  // -1 rounds with the larger distance
}

TEST_F(PolyExpand, LoadsByName) {
  void* h = dlopen("libPolyExpand.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  for (const char* name : {"Reset", "AddLine", "AddArc", "SetArcAccuracy", "SetConnectTolerance",
                           "SetConnOffsetLineType", "GetExpandedPolygon", "GetLastErrorCode"})
    EXPECT_NE(dlsym(h, name), nullptr) << name;
  EXPECT_EQ(dlsym(h, "_ZN8packwise13NoFitPolygonERKNS_10CQXPolygonES2_RS0_b"), nullptr);  // geometry stays inside
  dlclose(h);
}

TEST_F(PolyExpand, HostCommand) {
  FILE* f = popen(POLYEXPAND_HOST " polyexpand " POLYEXPAND_SAMPLE " 2>&1", "r");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) lines.emplace_back(buf);
  EXPECT_EQ(pclose(f), 0);
  ASSERT_FALSE(lines.empty());
  const int count = std::atoi(lines[0].c_str() + 6);
  EXPECT_EQ(lines[0].rfind("count ", 0), 0u) << lines[0];
  EXPECT_GT(count, 20);
  EXPECT_EQ(static_cast<int>(lines.size()), count + 1);
  // The slot 20 x 4 grown by 0.5 along its sides and 1 at its rounded ends.
  CQXPolygon p;
  for (size_t i = 1; i < lines.size(); ++i) {
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf", &x, &y), 2) << lines[i];
    p.emplace_back(x, y);
  }
  EXPECT_GT(p.Area(), 20 * 5 + kPi * 9 - 0.01);
  EXPECT_LT(p.Area(), 20 * 5 + kPi * 9 + 2.5);  // plus the steps between the two distances
}

// A star whose reflex corner is followed by a short convex arc: the piece
// cut off the moved edge before the corner crosses only the small corner
// arc after it, and must rejoin the lines, or the result has a notch
// 0.02 deep into the grown distance.
TEST_F(PolyExpand, CutOffPieceCrossingASmallCornerArcRejoins) {
  const double segs[][5] = {  // start, chord, quarter angle
      {7.840123426, -2.946335507, 0.504997216, 6.163229676, -0.071452210},
      {-5.730371432, -2.926618353, 0.309984314, -3.220173199, -0.144428572},
      {1.861818571, -7.076740276, 3.298435345, 1.600018429, 0.017607910},
      {-8.621639622, -0.351273860, 2.891268190, -2.575344493, 0.099895988},
      {6.583670887, 5.309760426, -3.655982688, 4.196727390, 0},
      {-5.831631477, 3.154699025, -2.790008144, -3.505972885, 0},
      {0.090451208, -7.723125564, 1.771367364, 0.646385288, 0},
      {-5.420387118, -6.146791551, 5.510838326, -1.576334012, 0},
      {2.927688199, 9.506487815, -5.134637863, 0.193869411, 0},
      {8.345120642, 3.216894169, -1.761449755, 2.092866256, -0.082665645},
      {-6.456950303, 7.125303834, 0.625318826, -3.970604808, 0},
      {-2.206949664, 9.700357227, -4.250000639, -2.575053393, 0.021191696},
      {5.160253916, -5.476721847, 2.679869510, 2.530386339, -0.116701935},
  };
  Reset();
  std::vector<packwise::CQXLineArc> arcs;
  for (const auto& g : segs) {
    const packwise::CQXLineArc s(CQXPoint(g[0], g[1]), CQXPoint(g[0] + g[2], g[1] + g[3]), g[4], 1);
    arcs.push_back(s);
    if (s.IsStraight()) {
      AddLine(s.x0, s.y0, s.dx, s.dy, 0.6);
    } else {
      const CQXPoint c = s.Centre();
      AddArc(c.x, c.y, c.DistanceTo(s.GetStart()), s.StartAngle(), s.Sweep(), 0.6);
    }
  }
  const CQXPolygon p = Result();
  ASSERT_GT(p.Count(), 2) << GetLastErrorCode();
  packwise::test::Geos geos;
  const auto rim = geos.Boundary(geos.Polygon(p));
  CQXPolygon truth;
  for (const auto& s : arcs) packwise::FlattenArc(packwise::CQXLineArc(s.GetStart(), s.GetEnd(), s.q, 0), 1e-4, truth, false);
  double nearest = 1e9;
  for (const CQXPoint& v : truth) nearest = std::min(nearest, geos.PointDistance(rim, v));
  EXPECT_GE(nearest, 0.6 - 1e-3);
}

// Outlines where the trace once met a gap it could not cross (a corner's
// connecting line a few 1e-9 long): the default seed reached it at
// iteration 47.
TEST_F(PolyExpand, RandomOutlines) {
  const char* env = std::getenv("PACKWISE_SEED");
  const unsigned seed = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : 20261215u;  // fixed default: CI stays repeatable
  std::printf("seed %u (PACKWISE_SEED=%u replays)\n", seed, seed);
  std::mt19937 rng(seed);
  auto U = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  packwise::test::Geos geos;
  for (int iter = 0; iter < 60; ++iter) {
    // A star outline whose edges are lines or shallow arcs.
    const int n = static_cast<int>(U(5, 14));
    std::vector<packwise::CQXLineArc> segs;
    CQXPolygon corners;
    for (int i = 0; i < n; ++i) {
      const double a = (i + U(0.2, 0.8)) * packwise::kTwoPi / n, r = U(6, 10);
      corners.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    const bool oneOffset = iter % 2 == 0;
    std::vector<double> offsets;
    for (int i = 0; i < n; ++i) {
      const double q = U(0, 1) < 0.5 ? 0.0 : -U(-0.15, 0.15);
      segs.emplace_back(corners[i], corners.GetPoint(i + 1), q, 1);
      offsets.push_back(oneOffset ? 0.6 : U(0.2, 1.0));
    }
    // The true outline, arcs sampled finely, for the distances.
    CQXPolygon truth;
    for (const auto& s : segs) packwise::FlattenArc(packwise::CQXLineArc(s.GetStart(), s.GetEnd(), s.q, 0), 1e-4, truth, false);
    const auto t = geos.Polygon(truth);
    // Given in random order and direction.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    Reset();
    for (int k : order) {
      packwise::CQXLineArc s = segs[k];
      if (U(0, 1) < 0.5) s.Reverse();
      if (s.IsStraight()) {
        AddLine(s.x0, s.y0, s.dx, s.dy, offsets[k]);
      } else {
        const CQXPoint c = s.Centre();
        AddArc(c.x, c.y, c.DistanceTo(s.GetStart()), s.StartAngle(), s.Sweep(), offsets[k]);
      }
    }
    const CQXPolygon p = Result();
    ASSERT_GT(p.Count(), 2) << "seed " << seed << " iter " << iter << " code " << GetLastErrorCode();
    EXPECT_GT(p.Area(), 0);
    const auto g = geos.Polygon(p);
    ASSERT_TRUE(geos.IsValid(g)) << "seed " << seed << " iter " << iter;
    const double lo = *std::min_element(offsets.begin(), offsets.end());
    const double hi = *std::max_element(offsets.begin(), offsets.end());
    const auto rim = geos.Boundary(g);
    for (const CQXPoint& v : truth) {
      ASSERT_EQ(p.Contains(v), 2) << "seed " << seed << " iter " << iter;
      ASSERT_GE(geos.PointDistance(rim, v), lo - 1e-3) << "seed " << seed << " iter " << iter;
    }
    for (const CQXPoint& v : p)
      ASSERT_LE(geos.PointDistance(t, v), hi + 2.1 * kDefaultAccuracy) << "seed " << seed << " iter " << iter;
    if (oneOffset) {
      // The same growth as the grid nester's own expansion, within the accuracy.
      CQXPolygon flat;
      std::vector<packwise::CQXLineArc> copy = segs;
      packwise::SegmentsToPolygon(copy, flat, kDefaultAccuracy);
      packwise::ExpandPolygon(0.6, flat, kDefaultAccuracy, 1e-12);
      const auto e = geos.Boundary(geos.Polygon(flat));
      for (const CQXPoint& v : p) ASSERT_LE(geos.PointDistance(e, v), 2.1 * kDefaultAccuracy) << "seed " << seed;
    }
  }
}

// Outlines with an offset per segment, read from the test data: the grown
// outline must be one simple ring that keeps at least the smallest asked
// offset everywhere (GEOS measures the distance to the finely sampled true
// outline), and no point may go beyond the largest.
TEST_F(PolyExpand, UnequalOffsetsKeepTheSmallestEverywhere) {
  const char* root = std::getenv("SUITE_SOURCE_DIR");
  packwise::test::Geos geos;
  for (const char* file : {"keyhole-unequal-offsets.txt", "ortho-unequal-offsets.txt", "gear-unequal-offsets.txt"}) {
    SCOPED_TRACE(file);
    std::ifstream in(std::string(root ? root : ".") + "/geomlibs/polyexpand/tests/outlines/" + file);
    ASSERT_TRUE(in.good());
    Reset();
    std::string line;
    double lo = 1e300, hi = 0, accuracy = kDefaultAccuracy;
    CQXPolygon truth;
    while (std::getline(in, line)) {
      std::istringstream r(line);
      std::string kind;
      if (!(r >> kind) || kind[0] == '#') continue;
      double v[6] = {};
      if (kind == "settings") {
        int type = 1;
        r >> accuracy >> type;
        SetArcAccuracy(accuracy);
        SetConnOffsetLineType(type);
        continue;
      }
      const int count = kind == "L" ? 5 : 6;
      for (int k = 0; k < count; ++k) ASSERT_TRUE(r >> v[k]) << line;
      const double offset = v[count - 1];
      lo = std::min(lo, offset);
      hi = std::max(hi, offset);
      if (kind == "L") {
        AddLine(v[0], v[1], v[2] - v[0], v[3] - v[1], offset);
        for (int k = 0; k <= 100; ++k) truth.emplace_back(v[0] + (v[2] - v[0]) * k / 100, v[1] + (v[3] - v[1]) * k / 100);
      } else {
        AddArc(v[0], v[1], v[2], v[3], v[4], offset);
        const int n = 2000;
        for (int k = 0; k <= n; ++k) {
          const double a = v[3] + v[4] * k / n;
          truth.emplace_back(v[0] + v[2] * std::cos(a), v[1] + v[2] * std::sin(a));
        }
      }
    }
    const CQXPolygon p = Result();
    ASSERT_GT(p.Count(), 2) << GetLastErrorCode();
    const auto g = geos.Polygon(p);
    EXPECT_TRUE(geos.IsValid(g)) << "the grown outline is no simple ring: " << packwise::test::Describe(p);
    const auto rim = geos.Boundary(g);
    double nearest = 1e300;
    for (const CQXPoint& t : truth) {
      EXPECT_EQ(geos.PointDistance(g, t), 0.0) << "outside: " << t.x << "," << t.y;
      nearest = std::min(nearest, geos.PointDistance(rim, t));
    }
    EXPECT_GE(nearest, lo * (1 - 1e-6) - 1e-6) << "smallest offset " << lo;
    double farthest = 0;
    for (const CQXPoint& v : p) {
      double d = 1e300;
      for (int k = 0; k + 1 < truth.Count(); ++k) {
        const CQXPoint a = truth[k], b = truth[k + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((v.x - a.x) * dx + (v.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        d = std::min(d, std::hypot(v.x - a.x - t * dx, v.y - a.y - t * dy));
      }
      farthest = std::max(farthest, d);
    }
    EXPECT_LE(farthest, hi + 2.1 * accuracy + 1e-5 * hi) << "largest offset " << hi;
  }
}

}  // namespace
