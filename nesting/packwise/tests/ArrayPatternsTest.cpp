// Array patterns, placed grids and the per-part pattern list.
#include <gtest/gtest.h>

#include "nesting/packwise/engine/ArrayPatterns.h"

namespace packwise {
namespace {

// Checks the arithmetic of a repeated cell and the pruning of a pattern list. Sizes are one cell
// plus a pitch for each further one, so three columns span 10 + 2 * 8 = 26. Positions subtract the
// cell's offset (-4, 2), which moves (100, 50) to (104, 48).
TEST(PackwiseArrayPatterns, BlocksAndPlacements) {
  CQXBaseGrid g(0.5, 10, 5, 8, 6, -4, 2);
  EXPECT_DOUBLE_EQ(g.BlockWidth(3), 26);
  EXPECT_DOUBLE_EQ(g.BlockHeight(2), 11);
  EXPECT_EQ(g.PartCount(3, 2), 6);
  g.isPair = 1;
  EXPECT_EQ(g.PartCount(3, 2), 12);
  const CQXPoint o = g.CellOrigin({100, 50}, 2, 1);
  EXPECT_DOUBLE_EQ(o.x, 100 + 16 + 4);
  EXPECT_DOUBLE_EQ(o.y, 50 + 6 - 2);

  CQXGridPlacement p(7, g, {100, 50}, 3, 2);
  EXPECT_EQ(p.part, 7);
  EXPECT_EQ(p.grid.columns, 3);
  EXPECT_EQ(p.grid.angle, 0.5);
  p.grid.ToOriginPosition();
  EXPECT_DOUBLE_EQ(p.grid.posX, 104);
  EXPECT_DOUBLE_EQ(p.grid.posY, 48);

  CQXShape s(CQXPolygon{{0, 0}, {1, 0}, {1, 1}});
  s.polygons.push_back(CQXPolygon{{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.3}});
  CQXShape t;
  t = s;
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(t.polygons.size(), 1u);
}

// A pattern is refused when a kept one is as small both ways, and drops kept ones it beats: 9 by 5
// replaces 10 by 5, while 8.5 by 6 joins it.
TEST(PackwiseArrayPatterns, PatternListKeepsUsefulPatterns) {
  CQXGoodObjList<CQXBaseGrid> list;
  EXPECT_TRUE(list.Add(CQXBaseGrid(0, 10, 5, 8, 6, 0, 0)));
  EXPECT_FALSE(list.Add(CQXBaseGrid(1.0, 10, 5, 8, 6, 0, 0)));  // equal at another angle
  EXPECT_TRUE(list.Add(CQXBaseGrid(0, 9, 5, 8, 6, 0, 0)));       // erases the larger one
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().width, 9);
  EXPECT_TRUE(list.Add(CQXBaseGrid(0, 8.5, 6, 8, 6, 0, 0)));  // taller but narrower: both stay
  EXPECT_EQ(list.size(), 2u);
}

}  // namespace
}  // namespace packwise
