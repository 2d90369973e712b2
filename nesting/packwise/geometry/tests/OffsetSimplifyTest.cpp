// Outward and inward offsets, simplification and the vertex limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/packwise/geometry/Offsetting.h"
#include "nesting/packwise/geometry/Simplification.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

using test::Box;

TEST(PackwiseOffset, ExpandSquare) {
  // Rounded: every corner becomes a quarter circle of radius 1 flattened
  // outside the true arc.
  // With a negligible smoothing rate every vertex lies between the true
  // offset and the offset plus the accuracy.
  CQXPolygon round = Box(0, 0, 10, 10);
  ExpandPolygon(1, round, 0.005, 1e-9);
  const double trueArea = 100 + 40 + kPi;
  EXPECT_GT(round.Area(), trueArea);
  EXPECT_LT(round.Area(), trueArea + 0.011);
  // 8 tangent pieces per corner (angle step sqrt(8 * 0.005 / 1) = 0.2); the
  // arcs' end points are collinear with the edges and go.
  EXPECT_EQ(round.Count(), 32);
  for (const CQXPoint& v : round) {
    const double dx = std::max({-v.x, v.x - 10, 0.0}), dy = std::max({-v.y, v.y - 10, 0.0});
    EXPECT_GE(std::hypot(dx, dy), 1 - 1e-9);
    EXPECT_LE(std::hypot(dx, dy), 1 + 0.005 + 1e-9);
  }
  // The default smoothing rate merges corner pairs outward, adding less
  // than rate x hull area each.
  CQXPolygon smooth = Box(0, 0, 10, 10);
  ExpandPolygon(1, smooth, 0.005, 0.00003);
  EXPECT_GT(smooth.Area(), round.Area() - 1e-9);
  EXPECT_LT(smooth.Area(), trueArea + round.Count() * 0.00003 * 144);
  EXPECT_LT(smooth.Count(), round.Count());
  // Mitred: every corner gap (sqrt 2) is below an accuracy above 2.
  CQXPolygon mitred = Box(0, 0, 10, 10);
  ExpandPolygon(1, mitred, 2.5, 0.00003);
  EXPECT_TRUE(test::SameRing(test::Corners(mitred), Box(-1, -1, 11, 11))) << test::Describe(mitred);

  for (double x : {0.0, -1.0, 5e-10, std::nan("")}) {
    CQXPolygon same = Box(0, 0, 10, 10);
    ExpandPolygon(x, same, 0.005, 0.00003);
    EXPECT_TRUE(test::SameRing(same, Box(0, 0, 10, 10))) << x;
  }
}

TEST(PackwiseOffset, ExpandConcaveAndDegenerate) {
  // An L: the reflex corner's shifted lines cross and are cut there.
  const CQXPolygon L{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  CQXPolygon grown = L;
  ExpandPolygon(1, grown, 2.5, 0.00003);
  EXPECT_TRUE(test::SameRing(test::Corners(grown), CQXPolygon{{-1, -1}, {5, -1}, {5, 3}, {3, 3}, {3, 5}, {-1, 5}}))
      << test::Describe(grown);
  // Repeated vertices do not disturb the offset.
  CQXPolygon repeats{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  ExpandPolygon(1, repeats, 2.5, 0.00003);
  EXPECT_TRUE(test::SameRing(test::Corners(repeats), Box(-1, -1, 11, 11))) << test::Describe(repeats);
}

// The least distance from p to the polygon's boundary.
double BoundaryDistance(const CQXPolygon& poly, const CQXPoint& p) {
  double best = 1e300;
  for (int i = 0; i < poly.Count(); ++i) {
    const CQXPoint& a = poly[i];
    const CQXPoint& b = poly.GetPoint(i + 1);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// Even-odd inside test without tolerance.
bool StrictlyInside(const CQXPolygon& poly, const CQXPoint& p) {
  bool in = false;
  for (int i = 0, n = poly.Count(); i < n; ++i) {
    const CQXPoint& a = poly[i];
    const CQXPoint& b = poly.GetPoint(i + 1);
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

// A star with mild reflex corners grown by the contact distance: the
// shifted lines' ends at those corners lie closer than the tracer's point
// keys, and the grown outline must still hold the whole star.
TEST(PackwiseOffset, ContactGrowthOfAStarHoldsTheStar) {
  const CQXPolygon star{{-38.33942018231154, 11.167872047457376}, {-43.432379894704646, 3.7979880894518523},
                        {-42.82270992455078, -3.940153700078639}, {-34.95406187232082, -7.033825268527691},
                        {-28.30584946760046, -4.970791502374187}, {-21.63181727417406, -3.712723617428183},
                        {-11.027, -4.209}, {-10.956, 5.957}, {-19.854, 10.038}, {-24.362, 13.925}, {-32.131, 22.789}};
  for (double d : {0.0001, 0.00015, 0.0002, 0.001, 1.0}) {
    CQXPolygon grown = star;
    ExpandPolygon(d, grown, 0.2, 0.00003);
    EXPECT_FALSE(grown.SelfIntersects()) << d << " " << test::Describe(grown);
    EXPECT_GE(grown.Area(), star.Area()) << d;
    for (const CQXPoint& v : star) {
      EXPECT_TRUE(StrictlyInside(grown, v)) << d << " vertex " << v.x << "," << v.y;
      EXPECT_GE(BoundaryDistance(grown, v), d * (1 - 1e-6)) << d << " vertex " << v.x << "," << v.y;
    }
  }
}

TEST(PackwiseOffset, Shrink) {
  struct Case {
    const char* what;
    CQXPolygon polygon;
    double x;
    std::vector<double> areas;  // of the loops with points
  } cases[] = {
      {"square by 1", Box(0, 0, 10, 10), 1, {64}},
      {"square by 6: only a clockwise loop", Box(0, 0, 10, 10), 6, {}},
      {"by 0.00005: the polygon itself", Box(0, 0, 10, 10), 0.00005, {100}},
      {"by 0.00012: nothing", Box(0, 0, 10, 10), 0.00012, {}},
      {"negative", Box(0, 0, 10, 10), -1, {}},
      {"dumbbell: two loops",
       CQXPolygon{{0, 0}, {4, 0}, {4, 1.5}, {6, 1.5}, {6, 0}, {10, 0}, {10, 4}, {6, 4}, {6, 2.5}, {4, 2.5}, {4, 4}, {0, 4}},
       1,
       {4, 4}},
      {"L by 0.5", CQXPolygon{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}, 0.5, {3 + 3 - 1}},
  };
  for (const Case& c : cases) {
    std::vector<CQXPolygon> loops{Box(0, 0, 1, 1)};
    ShrinkPolygon(c.x, c.polygon, loops);
    std::vector<double> areas;
    for (const CQXPolygon& l : loops)
      if (!l.empty()) areas.push_back(l.Area());
    ASSERT_EQ(areas.size(), c.areas.size()) << c.what;
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-9) << c.what;
  }
  std::vector<CQXPolygon> loops;
  ShrinkPolygon(1, Box(0, 0, 10, 10), loops);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(test::SameRing(loops[0], Box(1, 1, 9, 9)));
}

TEST(PackwiseSimplify, Cases) {
  // A 10 x 10 square with a notch 0.001 deep and 1 wide in its bottom edge.
  const CQXPolygon notch{{0, 0}, {4.5, 0}, {4.5, 0.001}, {5.5, 0.001}, {5.5, 0}, {10, 0}, {10, 10}, {0, 10}};
  // ... and with its lower-right corner cut by a chamfer of leg 0.05.
  const CQXPolygon chamfer{{0, 0}, {9.95, 0}, {10, 0.05}, {10, 10}, {0, 10}};
  struct Case {
    const char* what;
    CQXPolygon polygon;
    double rate;
    bool outer;
    CQXPolygon expected;
  } cases[] = {
      {"rate 0: a vertex mid-edge goes", CQXPolygon{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, true,
       Box(0, 0, 10, 10)},
      {"rate 0 keeps real corners", notch, 0, true, notch},
      {"outer: the notch is filled", notch, 0.00003, true, Box(0, 0, 10, 10)},
      // The mouth's convex vertices go, then the two concave ones left merge
      // where the lines through them meet.
      {"inner: the notch's mouth is cut", notch, 0.00003, false,
       CQXPolygon{{0, 0}, {5, 0.001 * 5 / 4.5}, {10, 0}, {10, 10}, {0, 10}}},
      {"outer: a small chamfer merges into the corner", chamfer, 0.00003, true, Box(0, 0, 10, 10)},
      {"outer: a larger chamfer stays", chamfer, 0.00001, true, chamfer},
  };
  for (const Case& c : cases) {
    CQXPolygon p = c.polygon;
    SimplifyPolygon(c.rate, p, c.outer);
    EXPECT_TRUE(test::SameRing(p, c.expected, 1e-9)) << c.what << ": " << test::Describe(p);
  }
}

TEST(PackwiseSimplify, InnerRemovesConvexCornersOfTheNotch) {
  // Inner: the notch's mouth vertices (4.5, 0) and (5.5, 0) are convex; each
  // removal takes away 0.0005 < h, so the bottom edge becomes the notch's
  // floor line and the result lies inside the input.
  const CQXPolygon notch{{0, 0}, {4.5, 0}, {4.5, 0.001}, {5.5, 0.001}, {5.5, 0}, {10, 0}, {10, 10}, {0, 10}};
  CQXPolygon p = notch;
  SimplifyPolygon(0.00003, p, false);
  EXPECT_LT(p.Count(), notch.Count());
  EXPECT_LE(p.Area(), notch.Area() + 1e-12);
  for (const CQXPoint& v : p) EXPECT_GT(notch.Contains(v), 0) << v.x << "," << v.y;
}

TEST(PackwiseSimplify, LimitOnACircle) {
  CQXPolygon circle;
  for (int i = 0; i < 1000; ++i) circle.emplace_back(100 * std::cos(i * kTwoPi / 1000), 100 * std::sin(i * kTwoPi / 1000));
  CQXPolygon p = circle;
  SimplifyToLimit(p, 0.00003);
  EXPECT_LE(p.Count(), kSimplifyVertexLimit);
  EXPECT_GE(p.Count(), 3);
  for (const CQXPoint& v : circle) EXPECT_GT(p.Contains(v), 0);
  // Degenerate input: no crash, nothing invented.
  for (CQXPolygon d : {CQXPolygon{}, CQXPolygon{{1, 1}}, CQXPolygon{{0, 0}, {1, 1}},
                       CQXPolygon{{0, 0}, {1, 0}, {2, 0}}, CQXPolygon{{3, 3}, {3, 3}, {3, 3}, {3, 3}}}) {
    SimplifyToLimit(d, 0.00003);
    EXPECT_LE(d.size(), 4u);
    SimplifyPolygon(0, d, true);
  }
}

}  // namespace
}  // namespace packwise
