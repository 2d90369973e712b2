// Arc flattening, segment lists to polygons, chaining into outlines and loops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nesting/packwise/geometry/ArcFlattening.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

using test::Box;
using test::Segments;

// Checks each flattening row by vertex count, end points and radius. The inner radius tells the
// two modes apart: vertices on the arc sit at the arc's radius r, while corners of tangent pieces
// sit at r / cos(half a step). For radius 10 and e = 0.005 the step is at most sqrt(8 * 0.005 /
// 10) = 0.0632, so a quarter needs 24.8, hence 25 pieces: 24 inner vertices on the arc, or 25
// tangent corners at half step pi/100.
TEST(PackwiseFlatten, PieceCountsAndRadii) {
  const CQXLineArc quarterCcw0 = CQXLineArc::FromCentre({0, 0}, 10, 0, kPi / 2, 0);
  // Differs from the arc above only in the type, the last argument. Its meaning turns with the
  // sweep: counterclockwise type 1 and clockwise type 0 give tangent corners, the other two give
  // vertices on the arc.
  const CQXLineArc quarterCcw1 = CQXLineArc::FromCentre({0, 0}, 10, 0, kPi / 2, 1);
  struct Case {
    const char* what;
    CQXLineArc arc;
    double e;
    bool outside;
    int inner;        // vertices between start and end
    // Not checked in the row with no inner vertex.
    double radius;    // of the inner vertices
  } cases[] = {
      {"quarter, type 0: on the arc", quarterCcw0, 0.005, false, 24, 10},
      {"quarter, type 1: tangent chords", quarterCcw1, 0.005, false, 25, 10 / std::cos(kPi / 100)},
      {"quarter outside, type 0", quarterCcw0, 0.005, true, 25, 10 / std::cos(kPi / 100)},
      {"sweep 0.01 raised to 2 steps", CQXLineArc::FromCentre({0, 0}, 10, 0, 0.01, 0), 0.005, false, 1, 10},
      {"sweep 2, coarse: 3 steps", CQXLineArc::FromCentre({0, 0}, 1, 0, 2, 0), 5, false, 2, 1},
      {"clockwise sweep -2, coarse: 2 steps", CQXLineArc::FromCentre({0, 0}, 1, 0, -2, 1), 5, false, 1, 1},
      {"clockwise outside: 1 step, no vertex", CQXLineArc::FromCentre({0, 0}, 1, 0, -2, 1), 5, true, 0, 1},
      {"clockwise type 0: outside the arc", CQXLineArc::FromCentre({0, 0}, 1, 0, -2, 0), 5, false, 2,
       1 / std::cos(0.5)},
  };
  for (const Case& c : cases) {
    CQXPolygon p;
    if (c.outside)
      FlattenArcOutside(c.arc, c.e, p, true);
    else
      FlattenArc(c.arc, c.e, p, true);
    // Must stop the test on a mismatch, since front() and back() below need a non-empty polygon.
    // The 2 stands for the start and end points.
    ASSERT_EQ(p.Count(), c.inner + 2) << c.what;
    EXPECT_NEAR(p.front().DistanceTo(c.arc.GetStart()), 0, 1e-12) << c.what;
    EXPECT_NEAR(p.back().DistanceTo(c.arc.GetEnd()), 0, 1e-12) << c.what;
    // Every arc in the table is centred on the origin, so the distance from there is the radius.
    for (int i = 1; i + 1 < p.Count(); ++i) EXPECT_NEAR(std::hypot(p[i].x, p[i].y), c.radius, 1e-9) << c.what;
  }
  CQXPolygon straight;
  FlattenArc(CQXLineArc({0, 0}, {3, 0}, 0, 1), 0.005, straight, false);
  // With the last argument false the end point is left out, so the next segment can supply the
  // shared joint without a duplicate.
  EXPECT_EQ(straight.size(), 1u);
}

TEST(PackwiseFlatten, DegenerateArcsStayFiniteAndBounded) {
  const CQXLineArc arcs[] = {
      CQXLineArc({1, 1}, {1, 1}, -0.5, 1),                 // radius 0
      CQXLineArc::FromCentre({0, 0}, 5, 0, kPi / 2, 1),    // with a zero tolerance below
  };
  // A tolerance of 0 or below yields no usable angle step, so only the piece cap keeps the vertex
  // count finite.
  for (double e : {0.005, 0.0, -1.0}) {
    for (const CQXLineArc& a : arcs) {
      CQXPolygon p;
      FlattenArc(a, e, p, true);
      EXPECT_LE(p.Count(), kMaxArcPieces + 2);
      for (const CQXPoint& v : p) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
  }
  std::vector<CQXLine> lines;
  ArcToLines(CQXLineArc({2, 2}, {2, 2}, 0, 1), 0.005, lines);
  EXPECT_TRUE(lines.empty());
  ArcToLines(CQXLineArc::FromCentre({0, 0}, 1, 0, kPi, 1), 0.005, lines);
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(lines.empty());
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].GetStart().IsEqual(lines[i - 1].GetEnd()));
}

TEST(PackwiseOutline, SegmentsToPolygon) {
  CQXPolygon cw = Box(0, 0, 10, 10);
  cw.Reverse();
  std::vector<CQXLineArc> s = Segments(cw);
  CQXPolygon p;
  SegmentsToPolygon(s, p, 0.005);
  ASSERT_EQ(p.size(), 4u);
  // The input ran clockwise; the positive area shows that the result was turned counterclockwise.
  EXPECT_DOUBLE_EQ(p.Area(), 100);
  EXPECT_TRUE(p.closed);

  // A slot: two half circles and two lines, its area within the flattening.
  std::vector<CQXLineArc> slot{{{0, 0}, {10, 0}, 0, 1},
                               CQXLineArc::FromCentre({10, 1}, 1, -kPi / 2, kPi, 1),
                               {{10, 2}, {0, 2}, 0, 1},
                               CQXLineArc::FromCentre({0, 1}, 1, kPi / 2, kPi, 1)};
  SegmentsToPolygon(slot, p, 0.005);
  EXPECT_GT(p.Area(), 20 + kPi);  // type 1: flattened outside the arcs
  // At radius 1 the step is 0.2, so each half circle takes 16 tangent pieces. Together they add
  // about 32 * (tan(pi/32) - pi/32) = 0.01 to the true area.
  EXPECT_LT(p.Area(), 20 + kPi + 0.05);
}

TEST(PackwiseOutline, ChainOutline) {
  // Bottom, top, right, left, with the top and left edges reversed.
  std::vector<CQXLineArc> s{{{0, 0}, {10, 0}, 0, 0},
                            {{0, 10}, {10, 10}, 0, 0},
                            {{10, 0}, {10, 10}, 0, 0},
                            {{0, 0}, {0, 10}, 0, 0}};
  CQXPolygon p;
  ChainOutline(s, p, 0.005, 0.005);
  EXPECT_TRUE(test::SameRing(p, Box(0, 0, 10, 10)));

  // Joints within the tolerance are snapped together.
  s[1].x0 += 0.002;
  ChainOutline(s, p, 0.005, 0.005);
  ASSERT_EQ(p.size(), 4u);
  // Moving one corner by 0.002 along a side of 10 changes the area by at most 0.01.
  EXPECT_NEAR(p.Area(), 100, 0.05);

  // The last edge ends 0.01 from the first start: the hull stands in.
  std::vector<CQXLineArc> open{{{0, 0}, {10, 0}, 0, 0},
                               {{10, 0}, {10, 10}, 0, 0},
                               {{10, 10}, {5, 12}, 0, 0},
                               {{5, 12}, {0, 10}, 0, 0},
                               {{0, 10}, {0, 0.01}, 0, 0},
                               {{5, 5}, {6, 6}, 0, 0}};
  ChainOutline(open, p, 0.005, 0.005);
  // The open end (0, 0.01) lies on the hull's left side and the stray segment inside it, so
  // neither adds a vertex.
  EXPECT_TRUE(test::SameRing(p, CQXPolygon{{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}}));

  CQXPolygon keep = Box(0, 0, 1, 1);
  ChainOutline({}, keep, 0.005, 0.005);
  // Empty input clears the output, unlike UnionOfMany and its untouched polygon.
  EXPECT_TRUE(keep.empty());
}

TEST(PackwiseOutline, ChainLoops) {
  std::vector<CQXLineArc> s = Segments(Box(0, 0, 10, 10));
  for (const CQXLineArc& t : Segments(CQXPolygon{{20, 0}, {30, 0}, {25, 5}})) s.push_back(t);
  // Exchanges an edge of the square with one of the triangle, so neither loop's edges are
  // contiguous in the list.
  std::swap(s[1], s[5]);  // mixed order
  std::vector<CQXPolygon> loops;
  ChainLoops(s, loops, 0.005, 0.005);
  ASSERT_EQ(loops.size(), 2u);
  // 100 for the square plus 25 for the triangle; the absolute values leave the order and direction
  // of the loops open.
  EXPECT_DOUBLE_EQ(std::fabs(loops[0].Area()) + std::fabs(loops[1].Area()), 125);

  // Three edges of a square: an open chain of three is dropped.
  std::vector<CQXLineArc> three = Segments(Box(0, 0, 10, 10));
  three.pop_back();
  // Emptied before each case, so the counts below concern that call alone.
  loops.clear();
  ChainLoops(three, loops, 0.005, 0.005);
  EXPECT_TRUE(loops.empty());

  // Four edges that do not close: one polygon, closed by a straight segment.
  std::vector<CQXLineArc> four{{{0, 0}, {10, 0}, 0, 0},
                               {{10, 0}, {10, 10}, 0, 0},
                               {{10, 10}, {5, 12}, 0, 0},
                               {{5, 12}, {0, 10}, 0, 0}};
  loops.clear();
  ChainLoops(four, loops, 0.005, 0.005);
  ASSERT_EQ(loops.size(), 1u);
  // Four joined segments have five distinct points; the closing side from (0, 10) to (0, 0) adds
  // none. ChainOutline would answer such a gap with the hull.
  EXPECT_EQ(loops[0].size(), 5u);
  EXPECT_GT(loops[0].Area(), 0);

  // A closing segment that crosses the chain gives the chain's hull.
  std::vector<CQXLineArc> crossing{{{0, 0}, {20, 0}, 0, 0},
                                   {{20, 0}, {20, 10}, 0, 0},
                                   {{20, 10}, {10, 10}, 0, 0},
                                   {{10, 10}, {10, -5}, 0, 0}};
  loops.clear();
  ChainLoops(crossing, loops, 0.005, 0.005);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_FALSE(loops[0].SelfIntersects());
  // The last edge cuts the bottom one at (10, 0), so the closed chain would intersect itself. The
  // hull keeps all five points: 150 above y = 0 plus a triangle of 50 below.
  EXPECT_NEAR(loops[0].Area(), 200, 1e-9);

  loops.clear();
  ChainLoops({}, loops, 0.005, 0.005);
  EXPECT_TRUE(loops.empty());
}

}  // namespace
}  // namespace packwise
