// No-fit polygons and unions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nesting/packwise/geometry/NoFit.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

using test::Box;
using test::Corners;

TEST(PackwiseNoFit, SquaresAndTriangle) {
  CQXPolygon out;
  NoFitPolygon(Box(0, 0, 2, 2), Box(0, 0, 1, 1), out, true);
  EXPECT_TRUE(test::SameRing(Corners(out), Box(-1, -1, 2, 2))) << test::Describe(out);

  const CQXPolygon tri{{0, 0}, {3, 0}, {0, 2}};
  const CQXPolygon sq = Box(0, 0, 2, 2);
  NoFitPolygon(sq, tri, out, true);
  const CQXPolygon c = Corners(out);
  EXPECT_LE(c.Count(), 7) << test::Describe(out);
  EXPECT_GE(out.Area(), std::pow(std::sqrt(sq.Area()) + std::sqrt(tri.Area()), 2) - 1e-9);
  for (int k = 0; k < c.Count(); ++k) EXPECT_TRUE(c.IsSupportingEdge(k)) << k;  // convex
  // Exactly the Minkowski sum: square plus the triangle's mirror image.
  EXPECT_NEAR(out.Area(), 4 + 3 + 2 * 3 + 2 * 2, 1e-9);

  // A notch in A that B fits into: the no-fit polygon keeps a cavity-free
  // outline (only the outer boundary is traced), and placing B in the notch
  // is a contact position.
  const CQXPolygon U{{0, 0}, {5, 0}, {5, 5}, {3, 5}, {3, 2}, {2, 2}, {2, 5}, {0, 5}};
  NoFitPolygon(U, Box(0, 0, 1, 1), out, true);
  EXPECT_GT(out.Area(), 0);
  EXPECT_FALSE(out.SelfIntersects());
}

TEST(PackwiseNoFit, PairIsUnionOfBothContacts) {
  const CQXPolygon a = Box(0, 0, 2, 1);
  CQXPolygon b = a;
  b.Rotate({0, 0}, 3.141592653589793);  // the half-turned copy
  CQXPolygon pair, single;
  NoFitPair(a, b, a, b, pair);
  NoFitPolygon(a, b, single, true);
  EXPECT_GE(pair.Area(), single.Area() - 1e-9);
  EXPECT_FALSE(pair.SelfIntersects());
}

TEST(PackwiseUnion, TwoAndMany) {
  CQXPolygon out;
  UnionOfTwo(Box(0, 0, 10, 10), Box(5, 5, 15, 15), out);
  EXPECT_TRUE(test::SameRing(out, CQXPolygon{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}}))
      << test::Describe(out);
  UnionOfTwo(Box(0, 0, 10, 10), Box(3, -2, 6, 12), out);  // a cross
  EXPECT_EQ(out.Count(), 12);
  EXPECT_NEAR(out.Area(), 100 + 3 * 4, 1e-9);
  // Disjoint: the trace misses the other square, the box check fails and
  // the hull of both stands in.
  UnionOfTwo(Box(0, 0, 1, 1), Box(5, 0, 6, 1), out);
  EXPECT_TRUE(test::SameRing(out, Box(0, 0, 6, 1))) << test::Describe(out);
  // A square in the notch of an L, touching nothing: the box check passes,
  // but the square would be lost; the hull of both stands in.
  const CQXPolygon L{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
  UnionOfTwo(L, Box(7, 7, 10, 10), out);
  EXPECT_TRUE(test::SameRing(out, Box(0, 0, 10, 10))) << test::Describe(out);
  UnionOfMany({L, Box(7, 7, 10, 10)}, out);
  EXPECT_TRUE(test::SameRing(out, Box(0, 0, 10, 10))) << test::Describe(out);
  // One inside the other.
  UnionOfTwo(Box(0, 0, 10, 10), Box(2, 2, 3, 3), out);
  EXPECT_TRUE(test::SameRing(out, Box(0, 0, 10, 10)));

  UnionOfMany({CQXPolygon{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}}, out);
  EXPECT_TRUE(test::SameRing(out, Box(0, 0, 10, 10))) << test::Describe(out);
  UnionOfMany({Box(0, 0, 4, 4), Box(3, 0, 7, 4), Box(6, 0, 10, 4)}, out);
  EXPECT_TRUE(test::SameRing(out, Box(0, 0, 10, 4))) << test::Describe(out);
  // Apart: the trace from the least corner finds only the first square,
  // which leaves the second out; the hull of all stands in.
  UnionOfMany({Box(0, 0, 1, 1), Box(5, 5, 6, 6)}, out);
  EXPECT_NEAR(out.Area(), 11, 1e-9);
  CQXPolygon none = Box(0, 0, 1, 1);
  UnionOfMany({}, none);
  EXPECT_EQ(none.size(), 4u);  // nothing to trace: unchanged
}

}  // namespace
}  // namespace packwise
