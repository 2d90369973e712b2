// Inside intervals along rays, interval merging and swept areas.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nesting/packwise/geometry/RayIntervals.h"
#include "nesting/packwise/geometry/SweptArea.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

using test::Box;

TEST(PackwiseRay, InsideIntervals) {
  const CQXPolygon sq = Box(0, 0, 10, 10);
  const CQXPolygon diamond{{0, -5}, {5, 0}, {0, 5}, {-5, 0}};
  const CQXPolygon comb{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 5}, {3, 5}, {3, 10}, {0, 10}};
  struct Case {
    const char* what;
    const CQXPolygon* polygon;
    CQXPoint p;
    double a, b;
    std::vector<CDoublePair> expected;
  } cases[] = {
      {"through the square", &sq, {-5, 5}, 1, 0, {{5, 15}}},
      {"from inside", &sq, {5, 5}, 1, 0, {{0, 5}}},
      {"along the bottom edge", &sq, {-5, 0}, 1, 0, {{5, 15}}},
      {"touching the diamond's top corner", &diamond, {-10, 5}, 1, 0, {}},
      {"through the diamond's corners", &diamond, {-10, 0}, 1, 0, {{5, 15}}},
      {"two stretches", &comb, {-1, 8}, 1, 0, {{1, 4}, {8, 11}}},
      {"a diagonal, half-length direction", &sq, {-1, -1}, 0.5, 0.5, {{2, 22}}},
      {"behind the start", &sq, {15, 5}, 1, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<CDoublePair> got;
    RayInsideIntervals(*c.polygon, c.p, c.a, c.b, got);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-9) << c.what;
      EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-9) << c.what;
    }
  }
}

TEST(PackwiseRay, CrossingsAndMerging) {
  CrossingSet set;
  AddCrossing(set, 1, true);
  AddCrossing(set, 1 + 5e-10, true);  // the same crossing again
  EXPECT_EQ(set.size(), 1u);
  AddCrossing(set, 1 - 5e-10, false);  // a touch: both cancel
  EXPECT_TRUE(set.empty());

  std::vector<CDoublePair> v{{0, 2}, {1, 3}, {3 + 5e-10, 4}, {6, 7}};
  MergeIntervals(v);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].first, 0);
  EXPECT_EQ(v[0].second, 4);
  EXPECT_EQ(v[1].first, 6);
  EXPECT_EQ(v[1].second, 7);
  std::vector<CDoublePair> inside{{0, 10}, {2, 3}, {4, 5}};
  MergeIntervals(inside);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0].second, 10);
}

TEST(PackwiseSwept, AlongLine) {
  const CQXPolygon unit = Box(0, 0, 1, 1);
  CQXPolygon out;
  SweptAlongLine(unit, {0, 0}, {5, 0}, out, 0.00003);
  EXPECT_TRUE(test::SameRing(out, Box(0, 0, 6, 1))) << test::Describe(out);
  SweptAlongLine(unit, {0, 0}, {3, 3}, out, 0.00003);
  EXPECT_TRUE(test::SameRing(out, CQXPolygon{{0, 0}, {1, 0}, {4, 3}, {4, 4}, {3, 4}, {0, 1}})) << test::Describe(out);
  SweptAlongLine(unit, {2, 2}, {2, 2}, out, 0.00003);
  EXPECT_TRUE(test::SameRing(out, Box(2, 2, 3, 3))) << test::Describe(out);
  // Two spikes on a bar moving right by 4: the lower spike's tip bounds the
  // area along its own path, which the two extreme vertices' paths miss
  //. Bar 14, left spike 4 + 4 x 4, right spike 2 + 4 x 2.
  const CQXPolygon spikes{{0, 0}, {10, 0}, {10, 1}, {9, 1}, {8, 3}, {7, 1}, {3, 1}, {2, 5}, {1, 1}, {0, 1}};
  SweptAlongLine(spikes, {0, 0}, {4, 0}, out, 1e-9);
  EXPECT_NEAR(out.Area(), 44, 1e-9) << test::Describe(out);
  CQXPolygon keep = Box(0, 0, 1, 1);
  SweptAlongLine(CQXPolygon(), {0, 0}, {1, 0}, keep, 0.00003);
  EXPECT_EQ(keep.size(), 4u);
}

TEST(PackwiseSwept, AlongArc) {
  // A square of side 2 about its centre, carried a quarter turn
  // counterclockwise about the origin at radius 50 and turning with it: an
  // annular sector between its nearest and farthest corners' radii, plus
  // the square's halves sticking out at both ends.
  const CQXPolygon sq = Box(-1, -1, 1, 1);
  CQXPolygon out;
  const double q = -kPi / 8;  // sweep pi/2
  SweptAlongArc(sq, {50, 0}, {0, 50}, q, out, 0.005, 1e-9);
  ASSERT_GE(out.Count(), 10);
  EXPECT_GT(out.Area(), 0);
  EXPECT_FALSE(out.SelfIntersects());
  const double inner = std::hypot(49.0, 1.0), outer = std::hypot(51.0, 1.0);
  for (const CQXPoint& v : out) {
    const double r = std::hypot(v.x, v.y);
    EXPECT_GT(r, inner - 0.01);
    EXPECT_LT(r, outer + 0.01);
  }
  // Both end positions are covered, and the middle of the path.
  EXPECT_GT(out.Contains({50, 0}), 0);
  EXPECT_GT(out.Contains({0, 50}), 0);
  EXPECT_GT(out.Contains({50 / std::sqrt(2.0), 50 / std::sqrt(2.0)}), 0);
  EXPECT_EQ(out.Contains({0, 0}), 0);
  const double sector = kPi / 4 * (outer * outer - inner * inner);
  EXPECT_GT(out.Area(), sector);
  EXPECT_LT(out.Area(), sector + 4 + 0.5);
  // Clockwise, the same path backwards.
  SweptAlongArc(sq, {0, 50}, {50, 0}, -q, out, 0.005, 1e-9);
  EXPECT_GT(out.Contains({50 / std::sqrt(2.0), 50 / std::sqrt(2.0)}), 0);
  EXPECT_GT(out.Area(), sector);
}

}  // namespace
}  // namespace packwise
