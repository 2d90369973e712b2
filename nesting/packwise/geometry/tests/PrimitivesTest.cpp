// Points, segments, arcs, the shared predicates and boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/QXLineArc.h"
#include "nesting/packwise/geometry/QXRectangle.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {
namespace {

TEST(PackwisePoint, EqualityAndTolerantOrder) {
  struct Case {
    CQXPoint a, b;
    bool equal, less;
  } cases[] = {
      {{0, 0}, {0, 5e-10}, true, false},
      {{0, 0}, {0, 2e-9}, false, false},  // apart, but not by the order's 0.0001
      // x within 0.0001: y decides, and 0 - 0.0001 > 5 is false.
      {{1, 5}, {1.00005, 0}, false, false},
      {{1, 0}, {1.00005, 5}, false, true},
      {{1, 9}, {1.0002, 0}, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << c.a.x << "," << c.a.y;
    EXPECT_EQ(c.a.IsNotEqual(c.b), !c.equal);
    EXPECT_EQ(c.a.IsLess(c.b), c.less) << c.a.x << "," << c.a.y;
  }
}

TEST(PackwisePoint, RotationAndArithmetic) {
  CQXPoint p(3, 1);
  // (3, 1) lies 2 to the right of the pivot (1, 1), so a quarter turn counterclockwise puts it 2
  // above, at (1, 3). kPi / 2 is a rounded value and its cosine is not exactly 0, hence the near
  // comparison.
  p.RotateAbout({1, 1}, kPi / 2);
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
  // Worked through: (4, 6) - (1, 2) = (3, 4), halved (1.5, 2), plus (1, 1) = (2.5, 3).
  const CQXPoint q = CQXPoint(4, 6).Subtract({1, 2}).DivideBy(2).Add({1, 1});
  EXPECT_DOUBLE_EQ(q.x, 2.5);
  EXPECT_DOUBLE_EQ(q.y, 3);
  EXPECT_DOUBLE_EQ(CQXPoint(0, 0).DistanceTo({3, 4}), 5);
}

TEST(PackwisePoint, SnappingToThousandths) {
  struct Case {
    double in, out;
  } cases[] = {{0.0004, 0.0004}, {12.3450000001, 12.345}, {-7.0000000003, -7.0}, {0.1234567, 0.1234567},
               {6.123233995736766e-16, 0.0}};
  // A value moves only when it is already within rounding noise of a multiple of 0.001:
  // 12.3450000001 snaps, while 0.1234567 and 0.0004 keep all their digits. The comparison is
  // exact, so a snapped value must be the same double as the literal.
  for (const Case& c : cases) EXPECT_EQ(SnapValue(c.in), c.out) << c.in;
}

TEST(PackwiseLine, PiecesAndSideShift) {
  // Four numbers mean a start and a vector, so this line runs from (1, 2) to (5, 0). At parameter
  // 0.25 it is at x = 1 + 0.25 * 4 = 2, where the head ends and the tail starts. The middle piece
  // covers half the vector, so its dx is 2, and it starts at y = 2 - 0.25 * 2 = 1.5.
  const CQXLine l(1, 2, 4, -2);
  const CQXLine h = l.Head(0.25), t = l.Tail(0.25), m = l.Piece(0.25, 0.75);
  EXPECT_DOUBLE_EQ(h.GetEndX(), 2);
  EXPECT_DOUBLE_EQ(t.GetX0(), 2);
  EXPECT_DOUBLE_EQ(t.GetEndY(), 0);
  EXPECT_DOUBLE_EQ(m.GetDX(), 2);
  EXPECT_DOUBLE_EQ(m.GetY0(), 1.5);

  // Two points mean start and end, unlike the four-number form. Left is relative to the direction
  // of travel, so for a line running right it is up. Shifts add up: 0 + 2 - 3 = -1.
  CQXLine s({0, 0}, {10, 0});
  s.ShiftLeft(2);
  EXPECT_DOUBLE_EQ(s.GetY0(), 2);
  s.ShiftLeft(-3);
  EXPECT_DOUBLE_EQ(s.GetY0(), -1);
  CQXLine dot(5, 5, 0, 0);  // no direction, no side: stays, no NaN
  dot.ShiftLeft(1);
  EXPECT_EQ(dot.GetX0(), 5);
  EXPECT_EQ(dot.GetY0(), 5);

  CQXLine j({0, 0}, {4, 4});
  // The vector has to be recomputed when the start moves: the end stays at (4, 4), so dx becomes 4
  // - 1 = 3.
  j.SetStartKeepEnd({1, 0});
  EXPECT_DOUBLE_EQ(j.GetEndX(), 4);
  EXPECT_DOUBLE_EQ(j.GetDX(), 3);
  // The left end decides: (5,0)->(2,0) starts its left end at 2.
  EXPECT_TRUE(CQXLine({5, 0}, {2, 0}).IsLeftBefore(CQXLine({3, 0}, {9, 0})));
}

// Parameters at the ends of the line add no cut, and parameters closer together than the tolerance
// make one cut at the first of them. A cut 5e-10 short of 1 leaves no sliver behind it: the last
// piece ends at the cut itself, not at 1.
TEST(PackwiseLine, SplitAtParameters) {
  struct Case {
    std::vector<double> params;
    std::vector<std::pair<double, double>> pieces;  // x ranges along (0,0)->(1,0)
  } cases[] = {
      {{}, {{0, 1}}},
      {{0.5}, {{0, 0.5}, {0.5, 1}}},
      {{0, 1}, {{0, 1}}},
      {{0.3, 0.3 + 5e-10, 0.8}, {{0, 0.3}, {0.3, 0.8}, {0.8, 1}}},
      {{0.2, 0.9999999995}, {{0, 0.2}, {0.2, 0.9999999995}}},
  };
  const CQXLine line(0, 0, 1, 0);
  for (const Case& c : cases) {
    std::vector<CQXLine> out;
    SplitAtParameters(line, c.params, out);
    // A wrong count has to end the test here, because the loop below indexes the expected pieces
    // with i.
    ASSERT_EQ(out.size(), c.pieces.size()) << c.params.size();
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].GetX0(), c.pieces[i].first, 1e-12);
      EXPECT_NEAR(out[i].GetEndX(), c.pieces[i].second, 1e-12);
    }
  }
}

TEST(PackwiseArc, FromCentreIsExactAfterSnapping) {
  // The end point computed from the angle would have x near 6e-16 instead of 0. Snapping removes
  // that, so dx is exactly -10 and the exact comparisons hold. q is minus a quarter of the sweep:
  // pi / 2 gives -pi / 8, and counterclockwise arcs have negative q.
  const CQXLineArc a = CQXLineArc::FromCentre({0, 0}, 10, 0, kPi / 2, 3);
  EXPECT_EQ(a.GetX0(), 10);
  EXPECT_EQ(a.GetY0(), 0);
  EXPECT_EQ(a.GetDX(), -10);
  EXPECT_EQ(a.GetDY(), 10);
  EXPECT_DOUBLE_EQ(a.GetQ(), -kPi / 8);
  EXPECT_EQ(a.GetType(), 3);
}

// The area lies between arc and chord, r * r * (sweep - sin(sweep)) / 2, positive for
// counterclockwise arcs and negative for clockwise ones. A quarter of the unit circle gives (pi /
// 2 - 1) / 2. For three quarters the sine is -1, which gives the + 1 in the last case.
TEST(PackwiseArc, CentreAngleAndSegmentArea) {
  struct Case {
    CQXLineArc arc;
    CQXPoint centre;
    double startAngle, area;
  } cases[] = {
      // Counterclockwise half circle: t = -1, k = 0.
      {CQXLineArc({1, 0}, {-1, 0}, -kPi / 4, 0), {0, 0}, 0, kPi / 2},
      // Counterclockwise quarter circle: k = -0.5.
      {CQXLineArc({1, 0}, {0, 1}, -kPi / 8, 0), {0, 0}, 0, kPi / 4 - 0.5},
      // The same half circle run clockwise.
      {CQXLineArc({-1, 0}, {1, 0}, kPi / 4, 0), {0, 0}, kPi, -kPi / 2},
      // Three quarters counterclockwise about (5, 5), radius 2.
      {CQXLineArc({7, 5}, {5, 3}, -3 * kPi / 8, 0), {5, 5}, 0, 4 * (3 * kPi / 2 + 1) / 2},
  };
  for (const Case& c : cases) {
    const CQXPoint o = c.arc.Centre();
    EXPECT_NEAR(o.x, c.centre.x, 1e-12);
    EXPECT_NEAR(o.y, c.centre.y, 1e-12);
    EXPECT_NEAR(c.arc.StartAngle(), c.startAngle, 1e-12);
    EXPECT_NEAR(c.arc.SegmentArea(), c.area, 1e-12);
  }
  // q = 0 marks a straight segment, which has no area beside its chord; the result must be exactly
  // 0.
  EXPECT_EQ(CQXLineArc({0, 0}, {5, 0}, 0, 0).SegmentArea(), 0);
  CQXLineArc r({1, 0}, {-1, 0}, -kPi / 4, 2);
  // Reversing swaps the ends and flips the sign of q, so sweep and area change sign too. The type
  // stays with the segment.
  r.Reverse();
  EXPECT_NEAR(r.SegmentArea(), -kPi / 2, 1e-12);
  EXPECT_EQ(r.GetX0(), -1);
  EXPECT_EQ(r.GetType(), 2);
  EXPECT_DOUBLE_EQ(r.Sweep(), -kPi);
}

TEST(PackwiseArc, OrientCounterclockwiseAndLongest) {
  const CQXPoint sq[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};  // clockwise
  std::vector<CQXLineArc> s;
  for (int i = 0; i < 4; ++i) s.emplace_back(sq[i], sq[(i + 1) % 4], 0.0, 0);
  // The clockwise ring's last edge (10,0)->(0,0) comes out first as (0,0)->(10,0), and its first
  // edge comes out last as (0,10)->(0,0). Reversing only the order or only the edges would break
  // the chain of ends and starts.
  OrientCounterclockwise(s);
  // Reversed segments in reversed order: the last edge, reversed, leads.
  EXPECT_EQ(s[0].GetStart().x, 0);
  EXPECT_EQ(s[0].GetStart().y, 0);
  EXPECT_EQ(s[0].GetEnd().x, 10);
  EXPECT_EQ(s[0].GetEnd().y, 0);
  EXPECT_EQ(s[3].GetStart().y, 10);
  EXPECT_EQ(s[3].GetEnd().y, 0);
  const std::vector<CQXLineArc> ccw = s;
  // A ring that is already counterclockwise must come through unchanged, so calling this twice is
  // the same as calling it once.
  OrientCounterclockwise(s);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s[i].GetX0(), ccw[i].GetX0());
  // Area between -1e-9 and 0: untouched.
  // A clockwise sliver of area -5e-10: within 1e-9 of 0, so untouched.
  std::vector<CQXLineArc> thin{{{0, 0}, {0, 1e-4}, 0, 0}, {{0, 1e-4}, {1e-5, 0}, 0, 0}, {{1e-5, 0}, {0, 0}, 0, 0}};
  OrientCounterclockwise(thin);
  // Had the sliver been reversed, its first segment would be (0,0)->(1e-5,0), ending at y = 0.
  EXPECT_EQ(thin[0].GetEnd().y, 1e-4);

  std::vector<CQXLineArc> l{{{0, 0}, {1, 0}, 0, 0}, {{0, 0}, {3, 0}, 0, 0}, {{0, 0}, {0, 3}, 0, 0}};
  // The range is half open and the result is an index into the whole vector, not into the range.
  // Lengths are 1, 3 and 3, and the first of the tie wins. An empty range gives -1.
  EXPECT_EQ(LongestSegment(l, 0, 3), 1);
  EXPECT_EQ(LongestSegment(l, 2, 3), 2);
  EXPECT_EQ(LongestSegment(l, 2, 2), -1);
}

TEST(PackwisePredicates, SidesIntersectionsAngles) {
  EXPECT_EQ(SideOfPointToLine({0, 0}, {10, 0}, {5, 1}), 1);
  EXPECT_EQ(SideOfPointToLine({0, 0}, {10, 0}, {5, -1}), -1);
  // Long line: the cross product is divided by |b - a|^2 = 100.
  EXPECT_EQ(SideOfPointToLine({0, 0}, {10, 0}, {5, 0.0005}), 0);
  // Here 10 * 0.005 / 100 = 0.0005 counts as left, while the 0.00005 of the check above counts as
  // on the line.
  EXPECT_EQ(SideOfPointToLine({0, 0}, {10, 0}, {5, 0.005}), 1);
  // The point is only 0.0003 off the line yet counts as left, though 0.0005 was still on the long
  // line: the tolerated distance depends on the length of the line.
  EXPECT_EQ(SideOfPointToLine({0, 0}, {0.5, 0}, {0.2, 0.0003}), 1);
  EXPECT_EQ(SideOfPointToRay({0, 0}, 1, 0, {3, 1e-10}), 0);
  EXPECT_EQ(SideOfPointToRay({0, 0}, 1, 0, {3, -1e-3}), -1);

  double t1 = 0, t2 = 0;
  // Parallel lines have no meeting point, and both parameters are then set to -1. They start at 0
  // here, so the checks show that the call writes them even when it fails.
  EXPECT_FALSE(IntersectionParameters(CQXLine(0, 0, 1, 1), CQXLine(5, 0, 2, 2), t1, t2));
  EXPECT_EQ(t1, -1);
  EXPECT_EQ(t2, -1);
  // The lines meet at (2, 0), which is 2 / 10 along the first and 1 / 4 along the second, as that
  // one climbs from y = -1 to 3.
  ASSERT_TRUE(IntersectionParameters(CQXLine(0, 0, 10, 0), CQXLine(2, -1, 0, 4), t1, t2));
  EXPECT_DOUBLE_EQ(t1, 0.2);
  EXPECT_DOUBLE_EQ(t2, 0.25);

  EXPECT_TRUE(SegmentsIntersect(CQXLine(0, 0, 10, 10), CQXLine(0, 10, 10, -10)));
  EXPECT_TRUE(SegmentsIntersect(CQXLine(0, 0, 5, 0), CQXLine(5, 0, 0, 5)));  // touching
  // The infinite lines do cross, at (6, 0), but that is beyond the first segment's end at x = 5.
  EXPECT_FALSE(SegmentsIntersect(CQXLine(0, 0, 5, 0), CQXLine(6, -1, 0, 2)));
  EXPECT_FALSE(SegmentsIntersect(CQXLine(0, 0, 5, 5), CQXLine(0, 1, 5, 5)));

  EXPECT_TRUE(PointOnSegment({5, 0.00005}, {0, 0}, {10, 0}));
  EXPECT_FALSE(PointOnSegment({10.001, 0}, {0, 0}, {10, 0}));

  EXPECT_DOUBLE_EQ(NormaliseAngle(-kPi / 2), 3 * kPi / 2);
  // Results lie in [0, 2 pi). An angle a hair below a full turn becomes exactly 0, so that two
  // nearly equal directions do not end up at opposite ends of the range.
  EXPECT_EQ(NormaliseAngle(kTwoPi - 5e-10), 0);
  EXPECT_DOUBLE_EQ(DirectionAngle({1, 1}, {1, 0}), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(DegreesToRadians(90), kPi / 2);
  EXPECT_DOUBLE_EQ(XOnLineAtY({0, 0}, {4, 2}, 1), 2);
  EXPECT_DOUBLE_EQ(YOnLineAtX({0, 0}, {4, 2}, 1), 0.5);

  CQXLine a(0, 0, 4, 0), b(6, 1, 0, 3);  // a falls short of b's line; b starts above a's
  // a's end and b's start both move to the meeting point (6, 0). The outer ends stay, so b still
  // ends at y = 4.
  ASSERT_TRUE(TrimToIntersection(a, b));
  EXPECT_DOUBLE_EQ(a.GetEndX(), 6);
  EXPECT_DOUBLE_EQ(b.GetY0(), 0);
  EXPECT_DOUBLE_EQ(b.GetEndY(), 4);
  CQXLine p(0, 0, 1, 0), q(0, 1, 1, 0);
  // Parallel lines are refused and left as they were.
  EXPECT_FALSE(TrimToIntersection(p, q));
  EXPECT_EQ(p.GetDX(), 1);
}

TEST(PackwiseRectangle, Operations) {
  CQXRectangle r;
  // A cleared box holds no point. The first point makes it valid and sets all four sides, and
  // later points only widen it, so no stale bounds leak in.
  r.Clear();
  EXPECT_EQ(r.valid, 0);
  r.Extend(3, 4);
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.minX, 3);
  EXPECT_EQ(r.maxY, 4);
  r.Extend(1, 6);
  EXPECT_EQ(r.minX, 1);
  EXPECT_EQ(r.minY, 4);
  EXPECT_EQ(r.maxX, 3);
  EXPECT_EQ(r.maxY, 6);

  // The expected values fix the corner numbers: 1 is bottom left, 2 bottom right and 4 top right,
  // and the named corner stays in place while the opposite sides move. Mirror flips an axis only
  // for a factor of -1; 0 leaves it alone. A flip also swaps the bounds, so x from 1 to 3 becomes
  // -3 to -1 and min stays below max.
  struct Case {
    const char* what;
    void (*op)(CQXRectangle&);
    double minX, minY, maxX, maxY;
  } cases[] = {
      {"mirror x", [](CQXRectangle& b) { b.SetBox(1, 2, 3, 4), b.Mirror(-1, 1); }, -3, 2, -1, 4},
      {"mirror y", [](CQXRectangle& b) { b.SetBox(1, 2, 3, 4), b.Mirror(0, -1); }, 1, -4, 3, -2},
      {"size from 4", [](CQXRectangle& b) { b.SetBox(0, 0, 10, 10), b.SetSizeFromCorner(4, 2, 3); }, 8, 7, 10, 10},
      {"size from 1", [](CQXRectangle& b) { b.SetBox(0, 0, 10, 10), b.SetSizeFromCorner(1, 2, 3); }, 0, 0, 2, 3},
      {"grow from 1", [](CQXRectangle& b) { b.SetBox(0, 0, 10, 10), b.GrowFromCorner(1, 2, 3); }, 0, 0, 12, 13},
      {"grow from 4", [](CQXRectangle& b) { b.SetBox(0, 0, 10, 10), b.GrowFromCorner(4, 2, 3); }, -2, -3, 10, 10},
      {"grow from 2", [](CQXRectangle& b) { b.SetBox(0, 0, 10, 10), b.GrowFromCorner(2, 2, 3); }, -2, 0, 10, 13},
      {"move", [](CQXRectangle& b) { b.SetBox(0, 0, 1, 1), b.Move(2, -1); }, 2, -1, 3, 0},
  };
  for (const Case& c : cases) {
    CQXRectangle b;
    c.op(b);
    EXPECT_EQ(b.minX, c.minX) << c.what;
    EXPECT_EQ(b.minY, c.minY) << c.what;
    EXPECT_EQ(b.maxX, c.maxX) << c.what;
    EXPECT_EQ(b.maxY, c.maxY) << c.what;
  }

  CQXRectangle box, in;
  box.SetBox(0, 0, 10, 10);
  EXPECT_TRUE(box.ContainsBox(box));
  // Containment forgives an overhang of 5e-10 on a side but not one of 0.001.
  in.SetBox(-5e-10, 1, 10 + 5e-10, 9);
  EXPECT_TRUE(box.ContainsBox(in));
  in.SetBox(1, 1, 10.001, 9);
  EXPECT_FALSE(box.ContainsBox(in));
  double l, rr, bt, tp;
  // Each margin is the gap between the outer and inner side: left 1 - 0, right 10 - 7, bottom 2 -
  // 0, top 10 - 6.
  box.Margins(CQXRectangle{1, 2, 7, 6, 1}, l, rr, bt, tp);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(rr, 3);
  EXPECT_EQ(bt, 2);
  EXPECT_EQ(tp, 4);
  EXPECT_EQ(box.BoxArea(), 100);
}

}  // namespace
}  // namespace packwise
