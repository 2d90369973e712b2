// Noding, outer-boundary traces and loop extraction over point maps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nesting/packwise/geometry/LineArrangement.h"
#include "nesting/packwise/geometry/detail/DirectionKey.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

using test::Box;

std::vector<CQXLine> Edges(const std::vector<CQXPolygon>& ps) {
  std::vector<CQXLine> lines;
  for (const CQXPolygon& p : ps) p.AppendEdgeLines(lines);
  return lines;
}

TEST(PackwiseArrangement, NodeLines) {
  struct Case {
    const char* what;
    std::vector<CQXLine> lines;
    size_t pieces;
  } cases[] = {
      {"crossing diagonals", {CQXLine({0, 0}, {10, 10}), CQXLine({0, 10}, {10, 0})}, 4},
      {"end to end", {CQXLine({0, 0}, {5, 0}), CQXLine({5, 0}, {5, 5})}, 2},
      {"T junction", {CQXLine({0, 0}, {10, 0}), CQXLine({4, 0}, {4, 5})}, 3},
      {"collinear overlap is not split", {CQXLine({0, 0}, {10, 0}), CQXLine({5, 0}, {15, 0})}, 2},
      {"apart", {CQXLine({0, 0}, {1, 1}), CQXLine({5, 0}, {6, 1})}, 2},
      {"a near miss within 0.0001 of the end still cuts", {CQXLine({0, 0}, {10, 0}), CQXLine({3, 0.0005}, {3, 10})}, 3},
  };
  for (Case& c : cases) {
    NodeLines(c.lines);
    EXPECT_EQ(c.lines.size(), c.pieces) << c.what;
  }
  std::vector<CQXLine> x{CQXLine({0, 0}, {10, 10}), CQXLine({10, 0}, {0, 10})};
  NodeLines(x);
  int atCentre = 0;
  for (const CQXLine& l : x) {
    atCentre += l.GetStart().DistanceTo({5, 5}) < 1e-12;
    atCentre += l.GetEnd().DistanceTo({5, 5}) < 1e-12;
  }
  EXPECT_EQ(atCentre, 4);
  for (const CQXLine& l : x) EXPECT_GT(l.Length(), 7);  // directions kept, no slivers
}

TEST(PackwiseArrangement, DirectionOrder) {
  using detail::DirectionBefore;
  using detail::MakeDirectionKey;
  const double dirs[][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      EXPECT_EQ(DirectionBefore(MakeDirectionKey(dirs[i][0], dirs[i][1]), MakeDirectionKey(dirs[j][0], dirs[j][1])),
                i < j)
          << i << " " << j;
    }
  }
}

TEST(PackwiseArrangement, TraceOuterBoundary) {
  // Two overlapping squares: their union, counterclockwise from the least corner.
  std::vector<CQXLine> lines = Edges({Box(0, 0, 10, 10), Box(5, 5, 15, 15)});
  NodeLines(lines);
  CQXPolygon out;
  EXPECT_TRUE(TraceOuterBoundary(lines, out));
  const CQXPolygon expected{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}};
  ASSERT_EQ(out.size(), expected.size()) << test::Describe(out);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(out[i].IsEqual(expected[i])) << i;

  // Fewer than three lines: false, the polygon unchanged.
  CQXPolygon keep = Box(0, 0, 1, 1);
  EXPECT_FALSE(TraceOuterBoundary({CQXLine({0, 0}, {1, 0}), CQXLine({1, 0}, {0, 0})}, keep));
  EXPECT_EQ(keep.size(), 4u);

  // A gap of 0.01 at one corner: the walk jumps to the nearest point, closes,
  // and reports the jump.
  std::vector<CQXLine> gap{CQXLine({0, 0}, {10, 0}), CQXLine({10, 0}, {10, 10}), CQXLine({10, 10}, {0, 10}),
                           CQXLine({0, 10}, {0.01, 0.01}), CQXLine({0.01, 0.01}, {0, 0})};
  gap[4] = CQXLine({0.02, 0.02}, {0, 0});
  EXPECT_FALSE(TraceOuterBoundary(gap, out));
  EXPECT_EQ(out.size(), 5u) << test::Describe(out);
  EXPECT_EQ(TraceOuter(gap, out, TraceOptions{}), TraceOutcome::Jumped);

  // Start points within 0.0001 share a key: a corner that does not meet
  // exactly still joins.
  std::vector<CQXLine> near{CQXLine({0, 0}, {10, 0}), CQXLine({10.00004, 0}, {10, 10}),
                            CQXLine({10, 10}, {0, 10}), CQXLine({0, 10}, {0, 0})};
  EXPECT_TRUE(TraceOuterBoundary(near, out));
  EXPECT_EQ(out.size(), 4u);
  // Keyed exactly (PolyExpand), the same corner is a gap.
  EXPECT_EQ(TraceOuter(near, out, kPolyExpandTrace), TraceOutcome::Jumped);

  // Lines shorter than 1e-6 never enter the map.
  std::vector<CQXLine> withDot = Edges({Box(0, 0, 10, 10)});
  withDot.push_back(CQXLine({0, 0}, {-5e-7, 0}));
  EXPECT_TRUE(TraceOuterBoundary(withDot, out));
  EXPECT_EQ(out[0].x, 0);
}

TEST(PackwiseArrangement, TraceThatCannotGoOn) {
  // The walk runs off the map's last point: PackWise reports false, PolyExpand
  // sees a dead end (its computation fails), and neither loops.
  const std::vector<CQXLine> chain{CQXLine({0, 0}, {5, 0}), CQXLine({5, 0}, {5, 5}), CQXLine({5, 5}, {9, 9})};
  CQXPolygon out;
  EXPECT_FALSE(TraceOuterBoundary(chain, out));
  EXPECT_EQ(TraceOuter(chain, out, kPolyExpandTrace), TraceOutcome::DeadEnd);
  EXPECT_EQ(TraceOuter({}, out, kPolyExpandTrace), TraceOutcome::DeadEnd);
  EXPECT_EQ(TraceOuter({}, out, TraceOptions{}), TraceOutcome::TooFewLines);
  // Lines of NaN coordinates are never keys.
  const double nan = std::nan("");
  std::vector<CQXLine> bad = Edges({Box(0, 0, 1, 1)});
  bad.push_back(CQXLine(nan, 0, 1, 1));
  EXPECT_TRUE(TraceOuterBoundary(bad, out));
}

TEST(PackwiseArrangement, Loops) {
  // The bow tie's noded edges: only its counterclockwise triangle is a loop.
  std::vector<CQXLine> bow = Edges({CQXPolygon{{0, 0}, {10, 10}, {10, 0}, {0, 10}}});
  NodeLines(bow);
  std::vector<CQXPolygon> loops;
  ExtractLoops(bow, loops, false);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(test::SameRing(loops[0], CQXPolygon{{0, 0}, {5, 5}, {0, 10}}) ||
              test::SameRing(loops[0], CQXPolygon{{10, 0}, {10, 10}, {5, 5}}))
      << test::Describe(loops[0]);
  EXPECT_GT(loops[0].Area(), 0);

  // Two separate squares, one clockwise: one loop.
  CQXPolygon cw = Box(20, 0, 30, 10);
  cw.Reverse();
  loops.clear();
  ExtractLoops(Edges({Box(0, 0, 10, 10), cw}), loops, true);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(test::SameRing(loops[0], Box(0, 0, 10, 10)));

  CQXPolygon out;
  EXPECT_TRUE(TraceLoopFrom(Edges({Box(0, 0, 10, 10)}), {10, 10}, out));
  EXPECT_TRUE(test::SameRing(out, Box(0, 0, 10, 10)));
  EXPECT_FALSE(TraceLoopFrom(Edges({Box(0, 0, 10, 10)}), {3, 3}, out));
  EXPECT_TRUE(out.empty());
  // A clockwise loop is reached but not taken.
  EXPECT_TRUE(TraceLoopFrom(Edges({cw}), {20, 0}, out));
  EXPECT_TRUE(out.empty());
  // An open chain runs out of lines.
  EXPECT_FALSE(TraceLoopFrom({CQXLine({0, 0}, {1, 0}), CQXLine({1, 0}, {1, 1})}, {0, 0}, out));
}

}  // namespace
}  // namespace packwise
