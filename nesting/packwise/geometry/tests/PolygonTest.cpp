// Paths, polygons and convex hulls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nesting/packwise/geometry/ConvexHull.h"
#include "nesting/packwise/geometry/QXPolygon.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

using test::Box;

TEST(PackwisePath, TransformsAndMeasures) {
  CQXPath p{{1, 2}};
  p.RotateCosSin({0, 0}, std::cos(kPi / 2), std::sin(kPi / 2));
  EXPECT_EQ(p[0].x, -2);  // cos(pi/2) ~ 6e-17 counts as 0: exact
  EXPECT_EQ(p[0].y, 1);

  CQXPolygon sq = Box(0, 0, 10, 10);
  double nx = 0, ny = 0;
  sq.EdgeNormal(0, nx, ny);
  EXPECT_EQ(nx, 0);
  EXPECT_EQ(ny, -10);
  EXPECT_DOUBLE_EQ(sq.InEdgeAngle(0), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(sq.EdgeAngle(3), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(sq.Diameter(), 10 * std::sqrt(2.0));
  EXPECT_EQ((CQXPath{{1, 1}}).Diameter(), 0);
  CQXRectangle box;
  sq.GetBoundingBox(box);
  EXPECT_EQ(box.maxX, 10);
  CQXPath().GetBoundingBox(box);
  EXPECT_EQ(box.valid, 0);
  EXPECT_EQ(sq.GetPoint(5).x, 10);

  sq.Translate({1, -1});
  EXPECT_EQ(sq[0].x, 1);
  EXPECT_EQ(sq[0].y, -1);
}

TEST(PackwisePath, CloseAndOrientation) {
  struct Case {
    const char* what;
    CQXPath path;
    bool closes;
  } cases[] = {
      {"returns within 0.0001", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0.00005, 0}}, true},
      {"open square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"box area at most 0.0001", {{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.00001}}, false},
      {"two points", {{0, 0}, {0, 0.00001}}, false},
  };
  for (Case& c : cases) {
    const size_t before = c.path.size();
    EXPECT_EQ(c.path.Close(), c.closes) << c.what;
    EXPECT_EQ(c.path.size(), before - (c.closes ? 1 : 0)) << c.what;
    EXPECT_EQ(c.path.closed, c.closes) << c.what;
  }

  CQXPath ccw{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(ccw.IsCounterclockwise());
  CQXPath cw = ccw;
  cw.Reverse();
  EXPECT_FALSE(cw.IsCounterclockwise());
  cw.Normalise();
  EXPECT_TRUE(cw.closed);
  EXPECT_TRUE(cw.IsCounterclockwise());
  // A sharp spike at the extreme vertex still reads counterclockwise.
  CQXPath spike{{0, 0}, {10, 1}, {10, 2}};
  EXPECT_TRUE(spike.IsCounterclockwise());
  // Clockwise, entering the least vertex from above right and leaving
  // upward: the spike rule alone once called this counterclockwise.
  CQXPath cwSteep{{-35.86019, -15.744031}, {-42.885915, -23.470857}, {-41.699465, -13.919226},
                  {-40.418023, -12.805784}, {-39.366989, -12.982608}};
  EXPECT_FALSE(cwSteep.IsCounterclockwise());
  CQXPath single{{3, 3}};
  single.Normalise();
  EXPECT_TRUE(single.closed);
}

TEST(PackwisePolygon, AreaAndContainment) {
  const CQXPolygon sq = Box(0, 0, 10, 10);
  CQXPolygon rev = sq;
  rev.Reverse();
  EXPECT_DOUBLE_EQ(sq.Area(), 100);
  EXPECT_DOUBLE_EQ(rev.Area(), -100);
  EXPECT_EQ((CQXPolygon{{0, 0}, {1, 1}}).Area(), 0);

  struct Case {
    CQXPoint p;
    int expected;
  } cases[] = {{{5, 5}, 2}, {{10, 5}, 1}, {{10.00005, 5}, 1}, {{11, 5}, 0}, {{5, 0}, 1},
               {{0, 0}, 1}, {{-1, 10}, 0}, {{5, 10.001}, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(sq.Contains(c.p), c.expected) << c.p.x << "," << c.p.y;
    EXPECT_EQ(rev.Contains(c.p), c.expected) << c.p.x << "," << c.p.y;
  }
  EXPECT_EQ(CQXPolygon().Contains({0, 0}), 0);
  EXPECT_DOUBLE_EQ(ToPolygon(CQXRectangle{1, 2, 4, 7, 1}).Area(), 15);
}

TEST(PackwisePolygon, EdgeTests) {
  const CQXPolygon sq = Box(0, 0, 10, 10);
  const CQXPolygon bowtie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  EXPECT_FALSE(sq.SelfIntersects());
  EXPECT_TRUE(bowtie.SelfIntersects());

  std::vector<CQXLine> lines;
  sq.AppendEdgeLines(lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].GetStart().y, 10);  // line 0 runs from the last vertex to vertex 0
  EXPECT_EQ(lines[0].GetEnd().y, 0);

  EXPECT_TRUE(sq.EdgesCross(Box(9, 9, 12, 12)));
  EXPECT_TRUE(sq.EdgesCross(Box(10, 0, 12, 2)));  // touching counts
  EXPECT_FALSE(sq.EdgesCross(Box(2, 2, 3, 3)));   // inside, no edge meets

  // The L's inner edges have the notch's far vertices on their other side;
  // vertices on the edge's own line never decide.
  const CQXPolygon L{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(sq.IsSupportingEdge(k)) << k;
  EXPECT_FALSE(sq.IsSupportingEdge(4));
  EXPECT_FALSE(sq.IsSupportingEdge(-1));
  EXPECT_TRUE(L.IsSupportingEdge(0));
  EXPECT_TRUE(L.IsSupportingEdge(1));
  EXPECT_FALSE(L.IsSupportingEdge(2));
  EXPECT_FALSE(L.IsSupportingEdge(3));

  const CQXPolygon t{{0, 0}, {1, 0}, {1, 1}};
  EXPECT_TRUE(t.IsSameCyclic(CQXPolygon{{1, 0}, {1, 1}, {0, 0}}));
  EXPECT_FALSE(t.IsSameCyclic(CQXPolygon{{1, 1}, {1, 0}, {0, 0}}));
  EXPECT_FALSE(t.IsSameCyclic(CQXPolygon{{0, 0}, {1, 0}}));

  EXPECT_TRUE(t.IsLessThan(sq));
  EXPECT_FALSE(sq.IsLessThan(t));
  EXPECT_TRUE(Box(0, 0, 1, 1).IsLessThan(Box(1, 0, 2, 1)));
  EXPECT_FALSE(Box(1, 0, 2, 1).IsLessThan(Box(0, 0, 1, 1)));
  EXPECT_FALSE(Box(0, 0, 1, 1).IsLessThan(Box(0.0001, 0, 1, 1)));  // within 0.00015: equal
}

TEST(PackwisePolygon, DistancesAndContacts) {
  const CQXPolygon sq = Box(0, 0, 10, 10);
  EXPECT_DOUBLE_EQ(sq.RayDistance({5, 5}, 1, 0), 5);
  EXPECT_DOUBLE_EQ(sq.RayDistance({15, 5}, 1, 0), -1);
  EXPECT_DOUBLE_EQ(sq.RayDistance({-5, 5}, 1, 0), 5);
  EXPECT_DOUBLE_EQ(sq.RayDistance({5, 5}, 0, 2), 2.5);  // in units of the direction
  EXPECT_DOUBLE_EQ(sq.RayDistance({-5, 0}, 1, 0), 5);   // along the bottom edge: first side edge
  EXPECT_DOUBLE_EQ(sq.NearestEdgeLineDistance({2, 5}), 2);

  // Square B = (0,0)-(1,1); A's vertex (2,0) of a right-angled corner can
  // slide along B's edges whose outward normal points away from A's edges.
  const CQXPolygon A = Box(2, 0, 4, 2);
  const CQXPolygon B = Box(0, 0, 1, 1);
  // Edge 1 of B runs (1,0)->(1,1), normal (+1, 0): A's lower-left corner
  // has both edges on the outer side of it.
  EXPECT_TRUE(A.IsVertexEdgeContact(0, B, 1));
  // Edge 3 of B, (0,1)->(0,0), normal (-1, 0): A's edge to (4,0) points
  // inward across it.
  EXPECT_FALSE(A.IsVertexEdgeContact(0, B, 3));
  const CQXPolygon L{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  EXPECT_FALSE(L.IsVertexEdgeContact(3, B, 0));  // the reflex corner touches nothing from outside
}

// An edge along the ray whose ends sit a rounding error off it: the edge's
// line crosses the ray far from the edge, but the ray meets the boundary at
// the edge's nearer end.
TEST(PackwisePolygon, RayAlongAnEdgeOffByRoundingMeetsItsNearEnd) {
  struct Case {
    const char* what;
    double dy1, dy2;  // offsets of the notch floor's two ends from y = 3
    CQXPoint p;
    double a, b, expected;
  } cases[] = {
      // The floor's line meets y = 3 at x = 2 (rising) or x = 8 (falling),
      // off the floor and before it.
      {"exact", 0, 0, {1, 3}, 1, 0, 2},
      {"rising", 5e-13, 1e-13, {1, 3}, 1, 0, 2},
      {"one end off", 4e-13, 0, {1, 3}, 1, 0, 2},
      {"falling", 1e-13, 5e-13, {9, 3}, -1, 0, 2},
      {"long direction", 5e-13, 1e-13, {1, 3}, 2, 0, 1},
      {"below the floor", 5e-13, 1e-13, {1, 1}, 1, 0, 9},
  };
  for (const Case& c : cases) {
    // A U: the notch floor runs from (7, 3) to (3, 3).
    const CQXPolygon u{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3 + c.dy1}, {3, 3 + c.dy2}, {3, 10}, {0, 10}};
    EXPECT_NEAR(u.RayDistance(c.p, c.a, c.b), c.expected, 1e-9) << c.what;
  }
  // The same U turned by a hull-edge angle: the ray along the turned floor.
  const double s = 0.19177266097142187, cs = std::cos(s), sn = std::sin(s);
  CQXPolygon u{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
  for (CQXPoint& v : u) v = CQXPoint(v.x * cs - v.y * sn, v.x * sn + v.y * cs);
  const CQXPoint p(1 * cs - 3 * sn, 1 * sn + 3 * cs);
  EXPECT_NEAR(u.RayDistance(p, cs, sn), 2, 1e-9);
  EXPECT_NEAR(u.RayDistance(p, -cs, -sn), 1, 1e-9);
}

TEST(PackwiseHull, Cases) {
  struct Case {
    const char* what;
    std::vector<CQXPoint> points;
    CQXPolygon hull;
  } cases[] = {
      {"square and centre", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, Box(0, 0, 10, 10)},
      // The hull starts at the leftmost point found first.
      {"square from its top", {{10, 10}, {0, 10}, {5, 5}, {0, 0}, {10, 0}}, CQXPolygon{{0, 10}, {0, 0}, {10, 0}, {10, 10}}},
      {"point on an edge", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, Box(0, 0, 10, 10)},
      {"duplicates", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 10}}, Box(0, 0, 10, 10)},
      {"vertical segment", {{3, 5}, {3, 1}, {3, 9}, {3, 2}}, CQXPolygon{{3, 1}, {3, 9}}},
      {"one point thrice", {{2, 2}, {2, 2}, {2, 2}}, CQXPolygon{{2, 2}, {2, 2}}},
      // Several points tie for farthest from the first edge; the one split at
      // must not stay as a vertex on the top edge.
      {"tied farthest points", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 0}, {6, 0}, {6, 1}, {5, 1}}, Box(0, 0, 6, 1)},
      {"triangle given clockwise", {{0, 0}, {0, 4}, {4, 0}}, CQXPolygon{{0, 0}, {4, 0}, {0, 4}}},
  };
  for (const Case& c : cases) {
    CQXPolygon out;
    ConvexHull(c.points, out);
    ASSERT_EQ(out.size(), c.hull.size()) << c.what << ": " << test::Describe(out);
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].x, c.hull[i].x) << c.what << " " << i;
      EXPECT_EQ(out[i].y, c.hull[i].y) << c.what << " " << i;
    }
    EXPECT_TRUE(out.closed) << c.what;
  }
  CQXPolygon untouched = Box(0, 0, 1, 1);
  ConvexHull({{5, 5}, {6, 6}}, untouched);
  EXPECT_EQ(untouched.size(), 4u);
}

}  // namespace
}  // namespace packwise
