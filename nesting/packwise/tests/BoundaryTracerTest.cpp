// The boundary tracer and region subtraction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nesting/packwise/engine/BoundaryTracer.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

using test::Box;

double TotalArea(const std::vector<CQXPolygon>& ps) {
  double a = 0;
  for (const CQXPolygon& p : ps) a += p.Area();
  return a;
}

TEST(PackwiseBoundaryTracer, Cases) {
  CQXTraceLine t;
  std::vector<CQXRegion> out;
  // Inside, touching nothing: the region and the (clockwise) outline.
  t.Trace(Box(0, 0, 10, 10), Box(4, 4, 6, 6), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(test::SameRing(out[0].outer, Box(0, 0, 10, 10)));
  EXPECT_LT(out[1].outer.Area(), 0);
  // Far away: no region edge enters the events; both loops come back.
  t.Trace(Box(0, 0, 10, 10), Box(40, 40, 42, 42), out);
  EXPECT_EQ(out.size(), 2u);
  // Against the bottom side, sharing part of it: one loop with a notch.
  t.Trace(Box(0, 0, 10, 10), Box(4, 0, 6, 3), out);
  ASSERT_EQ(out.size(), 1u) << test::Describe(out[0].outer);
  EXPECT_NEAR(out[0].outer.Area(), 100 - 6, 1e-9) << test::Describe(out[0].outer);
  // In the lower left corner: an L.
  t.Trace(Box(0, 0, 10, 10), Box(0, 0, 4, 4), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].outer.Area(), 84, 1e-9) << test::Describe(out[0].outer);
}

TEST(PackwiseRegionSubtraction, Cases) {
  std::vector<CQXPolygon> regions{Box(0, 0, 10, 10), Box(20, 0, 30, 10)};
  EXPECT_EQ(SubtractFromRegions(regions, Box(0, 0, 4, 4)), 0);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_TRUE(test::SameRing(regions[0], Box(20, 0, 30, 10)));  // the cut region moves to the end
  EXPECT_NEAR(regions[1].Area(), 84, 1e-9);
  // Inside, touching nothing: unchanged.
  EXPECT_EQ(SubtractFromRegions(regions, Box(24, 4, 26, 6)), -1);
  EXPECT_EQ(regions.size(), 2u);
  // In no region.
  EXPECT_EQ(SubtractFromRegions(regions, Box(50, 50, 51, 51)), -2);
  // On the boundary two regions share: both stay candidates.
  std::vector<CQXPolygon> pair{Box(0, 0, 10, 10), Box(10, 0, 20, 10)};
  EXPECT_EQ(SubtractFromRegions(pair, CQXPolygon{{10, 2}, {10, 4}, {10, 3}}), -2);
  // The area balance of a cut against a side.
  std::vector<CQXPolygon> one{Box(0, 0, 10, 10)};
  EXPECT_EQ(SubtractFromRegions(one, Box(4, 0, 6, 3)), 0);
  EXPECT_NEAR(TotalArea(one), 94, 1e-9);
}

// Boxes cut from each side and corner of a rectangular region keep the
// area balance: the pieces add up to the region minus the box.
TEST(PackwiseRegionSubtraction, AreaBalance) {
  struct Case {
    CQXPolygon outline;
  } cases[] = {
      {Box(3, 0, 5, 2)},  {Box(0, 3, 2, 5)},  {Box(8, 3, 10, 5)}, {Box(3, 8, 5, 10)}, {Box(0, 0, 2, 2)},
      {Box(8, 8, 10, 10)}, {Box(8, 0, 10, 3)}, {Box(0, 7, 3, 10)}, {Box(2, 0, 9, 1)},
      {CQXPolygon{{4, 0}, {6, 0}, {5, 3}}},  // a triangle standing on the bottom side
  };
  for (const Case& c : cases) {
    std::vector<CQXPolygon> regions{Box(0, 0, 10, 10)};
    ASSERT_EQ(SubtractFromRegions(regions, c.outline), 0) << test::Describe(c.outline);
    EXPECT_NEAR(TotalArea(regions), 100 - std::fabs(c.outline.Area()), 1e-9) << test::Describe(c.outline);
    for (const CQXPolygon& r : regions) EXPECT_GT(r.Area(), 0);
  }
}

// A copy laid in a block's corner beside the notch an earlier copy cut: it
// touches the region at its left side and at both ends of the notch's
// edge, which it shares. The pieces hold exactly the region less the copy.
TEST(PackwiseRegionSubtraction, OutlineTouchingAtSeveralVerticesKeepsTheAreaBalance) {
  const CQXPolygon region{{4.99999987, 685.524915}, {53.695349, 685.524915}, {100.372712, 764.497997},
                          {117.245891, 763.455383}, {131.499511, 759.056157}, {144.86417, 749.013614},
                          {149.068061, 721.464582}, {106.842822, 686.062812}, {53.695339, 685.524915},
                          {2579.8229, 685.524915}, {2579.8229, 1000},        {4.99999987, 1000}};
  const CQXPolygon copy{{100.372712, 764.497997}, {47.2252389, 763.9601},  {4.99999987, 728.55833},
                        {9.20389051, 701.009298},  {22.5685497, 690.966755}, {36.8221702, 686.567529},
                        {53.695349, 685.524915}};
  const double expected = region.Area() - std::fabs(copy.Area());
  std::vector<CQXPolygon> pieces;
  RegionMinus(region, copy, pieces);
  EXPECT_NEAR(TotalArea(pieces), expected, 1e-9 * region.Area());
  for (const CQXPolygon& p : pieces) {
    EXPECT_GT(p.Area(), 0) << test::Describe(p);
    EXPECT_LE(p.Area(), expected);
  }
  std::vector<CQXPolygon> regions{region};
  ASSERT_EQ(SubtractFromRegions(regions, copy), 0);
  EXPECT_NEAR(TotalArea(regions), expected, 1e-9 * region.Area());
  // The corner below the copy is a piece of its own.
  EXPECT_GE(regions.size(), 2u);
}

// Outlines against a concave region at its vertices and edges, and crossing
// its boundary: the pieces never hold more than the region less the part of
// the outline inside it.
TEST(PackwiseRegionSubtraction, TouchingAndCrossingOutlines) {
  // A comb: three teeth standing on a base.
  const CQXPolygon comb{{0, 0}, {10, 0}, {10, 6}, {8, 6}, {8, 2}, {6, 2}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}};
  struct Case {
    const char* what;
    CQXPolygon outline;
    double cutArea;  // the outline's area inside the comb
  } cases[] = {
      {"a square filling the gap between two teeth", Box(2, 2, 4, 4), 0},
      {"a triangle from tooth to tooth", CQXPolygon{{2, 2}, {4, 2}, {3, 0}}, 2},
      {"a dart hanging from the gap's floor corners", CQXPolygon{{3, 0.5}, {4, 2}, {3, 1.5}, {2, 2}}, 1},
      {"a bar along the base", Box(0, 0, 10, 1), 10},
      {"a bar through all teeth", Box(1, 3, 9, 4), 4},
  };
  for (const Case& c : cases) {
    std::vector<CQXPolygon> pieces;
    RegionMinus(comb, c.outline, pieces);
    EXPECT_NEAR(TotalArea(pieces), comb.Area() - c.cutArea, 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace packwise
