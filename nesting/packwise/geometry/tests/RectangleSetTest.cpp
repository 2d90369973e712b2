// Free-rectangle sets and the free rectangles of a region.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "nesting/packwise/geometry/QXGoodObjList.h"
#include "nesting/packwise/geometry/RegionRectangles.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

CQXRectangle R(double a, double b, double c, double d) {
  CQXRectangle r;
  r.SetBox(a, b, c, d);
  return r;
}

std::vector<CQXRectangle> Items(const std::list<CQXRectangle>& s) { return {s.begin(), s.end()}; }

// Compares exactly and in list order, so the order in which a set stores its rectangles is part of
// what is tested. A failed size check returns only from this helper; the calling test goes on.
void ExpectBoxes(const std::list<CQXRectangle>& s, const std::vector<CQXRectangle>& want) {
  const auto got = Items(s);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].minX, want[i].minX) << i;
    EXPECT_EQ(got[i].minY, want[i].minY) << i;
    EXPECT_EQ(got[i].maxX, want[i].maxX) << i;
    EXPECT_EQ(got[i].maxY, want[i].maxY) << i;
  }
}

TEST(PackwiseRectangleSet, SubtractAndAdd) {
  CQXGoodObjList<CQXRectangle> s;
  s.Add(R(0, 0, 100, 50));
  s.Subtract(R(20, 10, 40, 30));
  // The remainder is the strips left, right, below and above the hole, each at full length. They
  // overlap on purpose: the left and bottom strips share the corner from (0, 0) to (20, 10), so a
  // part can be fitted in either.
  ExpectBoxes(s, {R(0, 0, 20, 50), R(40, 0, 100, 50), R(0, 0, 100, 10), R(0, 30, 100, 50)});
  const auto before = Items(s);
  // Sharing an edge is not overlapping, so nothing is cut.
  s.Subtract(R(100, 0, 120, 50));  // touches along an edge only
  EXPECT_EQ(Items(s).size(), before.size());
  s.Subtract(R(-1, -1, 101, 51));  // covers everything
  EXPECT_TRUE(s.empty());

  CQXGoodObjList<CQXRectangle> d;
  EXPECT_TRUE(d.Add(R(0, 0, 1, 1)));
  EXPECT_TRUE(d.Add(R(2, 0, 3, 1)));
  // A box already contained in the set, here an exact duplicate, is refused, and the result says
  // so.
  EXPECT_FALSE(d.Add(R(0, 0, 1, 1)));
  EXPECT_TRUE(d.Add(R(0, 0, 3, 1)));  // contains both: both go
  ExpectBoxes(d, {R(0, 0, 3, 1)});

  // The cut leaves a strip 3 wide. It is dropped when the minimum side is 5 and kept when it is 3,
  // so a side equal to the minimum is still good enough.
  struct Case {
    double minSide;
    size_t left;
  } cases[] = {{5, 0}, {3, 1}};
  for (const Case& c : cases) {
    CQXRectOverlap o;
    o.minSide = c.minSide;
    o.Add(R(0, 0, 100, 50));
    o.Subtract(R(0, 0, 97, 50));
    EXPECT_EQ(o.size(), c.left) << c.minSide;
  }
}

TEST(PackwiseRectangleSet, SelectionMovesAndStrips) {
  CQXGoodObjList<CQXRectangle> s;
  s.Add(R(0, 0, 10, 10));
  s.Add(R(0, 20, 30, 40));
  s.Add(R(50, 0, 60, 5));
  // The first argument picks the end to start from, with 0 for none, and the second the axis, 1
  // for x and 2 for y. The areas are 100, 600 and 50, and the larger area settles ties.
  EXPECT_EQ(s.SelectStart(1, 1)->maxX, 30);  // same minX: the larger wins
  EXPECT_EQ(s.SelectStart(0, 2)->maxX, 30);  // the largest whatever the direction
  EXPECT_EQ(s.SelectStart(2, 1)->minX, 50);  // rightmost
  EXPECT_EQ(s.SelectStart(3, 2)->maxY, 40);  // highest
  EXPECT_EQ(s.SelectStart(1, 2)->minY, 0);   // lowest: the first of the tie by area
  EXPECT_EQ(s.SelectStart(1, 2)->maxX, 10);
  EXPECT_DOUBLE_EQ(s.LargestArea(), 600);
  s.Erase(s.SelectLargest());
  EXPECT_EQ(s.size(), 2u);

  CQXGoodObjList<CQXRectangle> r;
  r.Add(R(1, 2, 3, 4));
  // Each corner goes to 10 minus its coordinates, so the old maximum gives the new minimum: x from
  // 1 to 3 becomes 7 to 9.
  r.ReflectAllThrough(5, 5);
  ExpectBoxes(r, {R(7, 6, 9, 8)});
  r.MoveAll(-7, -6);
  ExpectBoxes(r, {R(0, 0, 2, 2)});

  struct Strip {
    int corner;
    CQXRectangle left;
  } strips[] = {{1, R(0, 0, 75, 40)}, {4, R(25, 0, 100, 40)}};
  for (const Strip& st : strips) {
    CQXGoodObjList<CQXRectangle> u;
    u.Add(R(0, 0, 100, 40));
    // The named corner keeps its 75 percent along x and the strip at the other end goes: corner 1
    // keeps 0 to 75, corner 4 keeps 25 to 100.
    RemoveFarStrip(st.corner, 1, 0.75, R(0, 0, 100, 40), u);
    ExpectBoxes(u, {st.left});
  }

  // For pairs, smaller is better in both numbers. (10, 20) is no worse than (12, 20) in either, so
  // it replaces it and later keeps it out.
  CQXGoodObjList<CDoublePair> pitches;
  pitches.Add({12, 20});
  EXPECT_TRUE(pitches.Add({10, 20}));
  EXPECT_EQ(pitches.size(), 1u);
  EXPECT_FALSE(pitches.Add({12, 20}));
  EXPECT_TRUE(pitches.Add({12, 10}));  // better in y: both stay
  EXPECT_EQ(pitches.size(), 2u);
}

// Against a grid: the set covers exactly the box minus the obstacles, no
// element contains another, and every element is maximal.
TEST(PackwiseRectangleSet, SubtractAgainstAGrid) {
  std::mt19937 rng(20261215u);
  // The start value is fixed, so each run tests the same cases. Reseeding with the first draw
  // makes the printed number the one that drives them.
  const unsigned seed = rng();
  rng.seed(seed);
  std::uniform_int_distribution<int> X(0, 39), Y(0, 19), S(1, 8);
  for (int iter = 0; iter < 200; ++iter) {
    bool blocked[40][20] = {};
    CQXGoodObjList<CQXRectangle> s;
    s.Add(R(0, 0, 40, 20));
    const int n = 1 + iter % 6;
    for (int k = 0; k < n; ++k) {
      const int x = X(rng), y = Y(rng), w = S(rng), h = S(rng);
      s.Subtract(R(x, y, x + w, y + h));
      // Obstacles may reach past the box, up to x = 47, so the marking stops at the grid's edge.
      for (int i = x; i < std::min(40, x + w); ++i)
        for (int j = y; j < std::min(20, y + h); ++j) blocked[i][j] = true;
    }
    bool covered[40][20] = {};
    for (const CQXRectangle& r : s) {
      // The coordinates are whole numbers, so the casts lose nothing; cell i spans i to i + 1,
      // which makes maxX the first column outside.
      for (int i = int(r.minX); i < int(r.maxX); ++i)
        for (int j = int(r.minY); j < int(r.maxY); ++j) {
          ASSERT_FALSE(blocked[i][j]) << "seed " << seed;
          covered[i][j] = true;
        }
      for (const CQXRectangle& o : s)
        if (&o != &r) { ASSERT_FALSE(r.ContainsBox(o)) << "seed " << seed; }
      // Maximal: no side can move out by one cell.
      auto freeColumn = [&](int i) {
        // The edge of the box stops growth just as an obstacle does.
        if (i < 0 || i >= 40) return false;
        for (int j = int(r.minY); j < int(r.maxY); ++j)
          if (blocked[i][j]) return false;
        return true;
      };
      auto freeRow = [&](int j) {
        if (j < 0 || j >= 20) return false;
        for (int i = int(r.minX); i < int(r.maxX); ++i)
          if (blocked[i][j]) return false;
        return true;
      };
      ASSERT_FALSE(freeColumn(int(r.minX) - 1) || freeColumn(int(r.maxX)) || freeRow(int(r.minY) - 1) ||
                   freeRow(int(r.maxY)))
          << "seed " << seed;
    }
    // Checked only after all rectangles are marked, because they cover the free cells jointly.
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 20; ++j) ASSERT_EQ(covered[i][j], !blocked[i][j]) << "seed " << seed;
  }
}

TEST(PackwiseRegionRectangles, Cases) {
  // Tests the four corners, with the boundary allowed; in a convex region such as the triangle
  // that places the whole box inside.
  auto inside = [](const CQXRectOverlap& s, const CQXPolygon& region) {
    for (const CQXRectangle& r : s)
      for (const CQXPoint& c : {CQXPoint(r.minX, r.minY), CQXPoint(r.maxX, r.minY), CQXPoint(r.maxX, r.maxY),
                                CQXPoint(r.minX, r.maxY)})
        if (region.Contains(c) == 0) return false;
    return true;
  };
  {
    CQXRectOverlap s;
    s.minSide = 1;
    RegionFreeRectangles(test::Box(0, 0, 10, 5), s, 0.2);
    ExpectBoxes(s, {R(0, 0, 10, 5)});
  }
  {
    const CQXPolygon tri{{0, 0}, {10, 0}, {0, 10}};
    CQXRectOverlap s;
    s.minSide = 1;
    RegionFreeRectangles(tri, s, 0.2);
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(inside(s, tri));
    EXPECT_GT(s.LargestArea(), 20);  // close to the largest inscribed box, 25
  }
  {
    const CQXPolygon L{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    CQXRectOverlap s;
    s.minSide = 1;
    RegionFreeRectangles(L, s, 0.2);
    EXPECT_TRUE(inside(s, L));
    double total = 0;
    for (const CQXRectangle& r : s) total = std::max(total, r.BoxArea());
    // The arms measure 10 x 4 and 4 x 10 and share the 4 x 4 corner. Cutting the region into
    // separate parts would leave one of them at 24.
    EXPECT_NEAR(total, 40, 1e-9);  // both arms are whole
    EXPECT_EQ(s.size(), 2u);
  }
  {
    CQXRectOverlap s;
    s.minSide = 1;
    // The region is only 0.5 high, below the minimum side of 1, so no box may be reported.
    RegionFreeRectangles(test::Box(0, 0, 10, 0.5), s, 0.2);
    EXPECT_TRUE(s.empty());
  }
}

}  // namespace
}  // namespace packwise
