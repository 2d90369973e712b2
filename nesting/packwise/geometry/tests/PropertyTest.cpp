// Property tests on random inputs against independent oracles: GEOS, a
// winding-number count, hulls of vertex differences and dense sampling.
// Each test prints its seed; PACKWISE_SEED replays one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "nesting/packwise/geometry/ConvexHull.h"
#include "nesting/packwise/geometry/NoFit.h"
#include "nesting/packwise/geometry/Offsetting.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/RayIntervals.h"
#include "nesting/packwise/geometry/Simplification.h"
#include "nesting/packwise/geometry/SweptArea.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "nesting/packwise/geometry/tests/GeosOracle.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"

namespace packwise {
namespace {

using test::Geos;

// All draws come from one generator in sequence, so adding, removing or reordering a draw in a
// test changes each later shape, and an old seed no longer leads to the same failure. The standard
// does not fix the algorithms of its distributions, so a seed is only sure to replay with the same
// standard library.
class Random {
 public:
  Random() {
    const char* env = std::getenv("PACKWISE_SEED");
    // Text that is not a number parses as 0, which is then used as the seed.
    seed_ = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : std::random_device{}();
    rng_.seed(seed_);
    std::printf("seed %u (PACKWISE_SEED=%u replays)\n", seed_, seed_);
  }
  unsigned seed() const { return seed_; }
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  // Both ends are included here, whereas Uniform leaves out its upper end.
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }

  // A simple counterclockwise polygon: sorted angles, radii in [rmin, rmax].
  CQXPolygon Star(int n, CQXPoint c, double rmin, double rmax) {
    // Neighbouring angles are at most 1.8 slots apart. With 4 slots that is 0.9 pi; with 3 it
    // would be 1.2 pi, and the centre could fall outside. Callers asking for 3 vertices therefore
    // get 4.
    n = std::max(n, 4);  // gaps between angles stay below pi: the centre is inside
    std::vector<double> angles;
    // Each angle stays in the middle 80 percent of its own slot, so the angles come out already
    // sorted and at least a fifth of a slot apart. That keeps the ring simple and free of repeated
    // vertices.
    for (int i = 0; i < n; ++i) angles.push_back((i + Uniform(0.1, 0.9)) * kTwoPi / n);
    CQXPolygon p;
    for (double a : angles) {
      const double r = Uniform(rmin, rmax);
      p.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return p;
  }
  // A convex polygon: sorted angles on an ellipse.
  CQXPolygon Convex(int n, CQXPoint c, double rx, double ry) {
    CQXPolygon p;
    for (int i = 0; i < n; ++i) {
      // Points taken in order around an ellipse are convex for 3 vertices as well, and no caller
      // needs the centre inside, so n is not raised as in Star.
      const double a = (i + Uniform(0.1, 0.9)) * kTwoPi / n;
      p.emplace_back(c.x + rx * std::cos(a), c.y + ry * std::sin(a));
    }
    return p;
  }

 private:
  unsigned seed_;
  std::mt19937 rng_;
};

// Winding number of the polygon around p.
int Winding(const CQXPolygon& poly, const CQXPoint& p) {
  int wn = 0;
  for (int i = 0; i < poly.Count(); ++i) {
    const CQXPoint& a = poly[i];
    // This relies on GetPoint giving the first vertex again for index Count(), which closes the
    // ring.
    const CQXPoint& b = poly.GetPoint(i + 1);
    // Positive when p lies to the left of the edge from a to b.
    const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    // Each edge includes its lower end and leaves out its upper one, so a vertex at p's height is
    // not counted twice and horizontal edges count for nothing. For the counterclockwise square
    // from 0 to 10 and p = (5, 5), the right side climbs with p on its left and adds 1. The left
    // side descends with p on its left too and adds nothing, so the result is 1.
    if (a.y <= p.y) {
      if (b.y > p.y && cross > 0) ++wn;
    } else if (b.y <= p.y && cross < 0) {
      --wn;
    }
  }
  return wn;
}

double BoundaryDistance(const CQXPolygon& poly, const CQXPoint& p) {
  // Larger than any distance in these tests; it is also what a polygon without vertices returns.
  double best = 1e300;
  for (int i = 0; i < poly.Count(); ++i) {
    const CQXPoint& a = poly[i];
    const CQXPoint& b = poly.GetPoint(i + 1);
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    // The projection of p on the edge's line, as a fraction of the edge. An edge of length 0 would
    // divide by 0, so its start point is used instead.
    double t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0;
    // Beyond either end, the nearest point of the edge is that end.
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + t * vx - p.x, a.y + t * vy - p.y));
  }
  return best;
}

// The polygon is taken by value, so the caller's shape stays where it is.
CQXPolygon Moved(CQXPolygon p, const CQXPoint& v) {
  p.Translate(v);
  return p;
}

TEST(PackwiseGeometryProperty, ContainsAreaAndHull) {
  Random rnd;
  for (int iter = 0; iter < 2000; ++iter) {
    const CQXPolygon p = rnd.Star(rnd.Int(3, 24), {rnd.Uniform(-50, 50), rnd.Uniform(-50, 50)}, 1, 10);
    CQXPolygon rev = p;
    rev.Reverse();
    EXPECT_GT(p.Area(), 0);
    EXPECT_TRUE(p.IsCounterclockwise());
    EXPECT_FALSE(rev.IsCounterclockwise()) << test::Describe(rev);
    EXPECT_NEAR(rev.Area(), -p.Area(), 1e-9 * p.Area());
    for (int k = 0; k < 10; ++k) {
      // Two vertices of a star are at most 20 apart, so a square reaching 20 each way from the
      // first vertex covers the whole polygon and some of its surroundings.
      const CQXPoint q(p[0].x + rnd.Uniform(-20, 20), p[0].y + rnd.Uniform(-20, 20));
      // Contains has a separate answer for points on the boundary, within a tolerance. The winding
      // count knows only inside and outside, so points near an edge are left out.
      if (BoundaryDistance(p, q) < 0.001) continue;
      // Reversing the ring turns the winding number from 1 into -1. Testing for nonzero gives one
      // expected answer for both directions.
      const int expected = Winding(p, q) != 0 ? 2 : 0;
      ASSERT_EQ(p.Contains(q), expected) << "seed " << rnd.seed() << " iter " << iter;
      ASSERT_EQ(rev.Contains(q), expected) << "seed " << rnd.seed() << " iter " << iter;
    }
    CQXPolygon hull;
    std::vector<CQXPoint> pts(p.begin(), p.end());
    ConvexHull(pts, hull);
    ASSERT_GE(hull.Count(), 3);
    for (int k = 0; k < hull.Count(); ++k) {
      // Previous, current and next vertex must make a strict left turn; a vertex in the middle of
      // a straight side would give area 0 and fail. Adding Count() - 1 instead of subtracting 1
      // keeps the index from going negative.
      ASSERT_GT(TriangleArea(hull.GetPoint(k + hull.Count() - 1), hull[k], hull.GetPoint(k + 1)), 0)
          << "seed " << rnd.seed() << " iter " << iter;  // strictly convex, counterclockwise
    }
    // Hull corners are input points on the boundary, so any nonzero answer will do.
    for (const CQXPoint& v : pts) ASSERT_GT(hull.Contains(v), 0) << "seed " << rnd.seed() << " iter " << iter;
  }
}

// Moving B by v makes it meet A exactly when v = a - b for some points a of A and b of B. For
// convex shapes these differences fill the hull of the vertex differences, which makes that hull
// an independent expected result.
TEST(PackwiseGeometryProperty, NoFitOfConvexPairsIsTheMinkowskiSum) {
  Random rnd;
  Geos geos;
  for (int iter = 0; iter < 150; ++iter) {
    const CQXPolygon A = rnd.Convex(rnd.Int(3, 16), {rnd.Uniform(-5, 5), rnd.Uniform(-5, 5)}, rnd.Uniform(1, 8),
                                    rnd.Uniform(1, 8));
    const CQXPolygon B = rnd.Convex(rnd.Int(3, 16), {rnd.Uniform(-5, 5), rnd.Uniform(-5, 5)}, rnd.Uniform(1, 8),
                                    rnd.Uniform(1, 8));
    std::vector<CQXPoint> diffs;
    for (const CQXPoint& a : A)
      for (const CQXPoint& b : B) diffs.push_back(a.Subtract(b));
    CQXPolygon expected, out;
    ConvexHull(diffs, expected);
    NoFitPolygon(A, B, out, true);
    // Union minus intersection is the area covered by just one of the two shapes, so both missing
    // and surplus area count. Comparing plain areas would let the two cancel out.
    const double d = geos.Area(geos.Difference(geos.Union(geos.Polygon(out), geos.Polygon(expected)),
                                               geos.Intersection(geos.Polygon(out), geos.Polygon(expected))));
    ASSERT_LT(d, 1e-6 * expected.Area()) << "seed " << rnd.seed() << " iter " << iter;
  }
}

TEST(PackwiseGeometryProperty, NoFitOfNonConvexPairsTouchesOnItsBoundary) {
  Random rnd;
  Geos geos;
  int traced = 0, cases = 150;
  for (int iter = 0; iter < cases; ++iter) {
    const CQXPolygon A = rnd.Star(rnd.Int(5, 14), {0, 0}, 3, 6);
    const CQXPolygon B = rnd.Star(rnd.Int(5, 14), {rnd.Uniform(-2, 2), rnd.Uniform(-2, 2)}, 3, 6);
    CQXPolygon checked, raw;
    NoFitPolygon(A, B, checked, true);
    NoFitPolygon(A, B, raw, false);
    // With the flag set, the result may be replaced by one built from the hulls; without it, the
    // traced ring comes back as it is. Only where both agree does the traced outline get checked,
    // and the count at the end makes sure that skipping stays rare.
    if (!test::SameRing(checked, raw, 1e-12)) continue;  // fell back to the hulls
    ++traced;
    const auto a = geos.Polygon(A);
    for (int k = 0; k < 8; ++k) {
      // A point on the boundary: B there touches A without overlapping it.
      const int e = rnd.Int(0, raw.Count() - 1);
      const CQXLine edge(raw[e], raw.GetPoint(e + 1));
      const CQXPoint v = edge.PointAt(rnd.Uniform(0, 1));
      const auto b = geos.Polygon(Moved(B, v));
      // Both checks are needed: no overlap alone would also hold for B far away, and distance 0
      // alone would also hold for B deep inside A.
      ASSERT_LT(geos.Area(geos.Intersection(a, b)), 1e-6) << "seed " << rnd.seed() << " iter " << iter;
      ASSERT_LT(geos.Distance(a, b), 1e-6) << "seed " << rnd.seed() << " iter " << iter;
    }
    for (int k = 0; k < 8; ++k) {
      // A point well inside: B there overlaps A.
      CQXRectangle box;
      raw.GetBoundingBox(box);
      const CQXPoint v(rnd.Uniform(box.minX, box.maxX), rnd.Uniform(box.minY, box.maxY));
      // Close to the outline the overlap can be smaller than the limit below, so such points are
      // skipped, as are points of the box outside the outline. A pair may thus get fewer than
      // eight checks.
      if (raw.Contains(v) != 2 || BoundaryDistance(raw, v) < 0.01) continue;
      ASSERT_GT(geos.Area(geos.Intersection(a, geos.Polygon(Moved(B, v)))), 1e-7)
          << "seed " << rnd.seed() << " iter " << iter;
    }
  }
  // 150 * 9 / 10 = 135, so at least 136 pairs must have been traced. Otherwise the test could pass
  // by skipping nearly everything.
  EXPECT_GT(traced, cases * 9 / 10) << "seed " << rnd.seed();
}

TEST(PackwiseGeometryProperty, Unions) {
  Random rnd;
  Geos geos;
  for (int iter = 0; iter < 200; ++iter) {
    const CQXPolygon A = rnd.Star(rnd.Int(3, 12), {0, 0}, 2, 6);
    const CQXPolygon B = rnd.Star(rnd.Int(3, 12), {rnd.Uniform(-4, 4), rnd.Uniform(-4, 4)}, 2, 6);
    CQXPolygon out;
    UnionOfTwo(A, B, out);
    if (geos.Area(geos.Intersection(geos.Polygon(A), geos.Polygon(B))) < 1e-6) continue;  // apart: the hull
    // The result is a single ring without holes, so the holes of the reference union have to be
    // filled before the areas can be compared.
    const double envelope = geos.Area(geos.Filled(geos.Union(geos.Polygon(A), geos.Polygon(B))));
    ASSERT_NEAR(out.Area(), envelope, 1e-6 * envelope) << "seed " << rnd.seed() << " iter " << iter;
    for (const CQXPolygon* p : {&A, &B})
      for (const CQXPoint& v : *p) ASSERT_GT(out.Contains(v), 0) << "seed " << rnd.seed() << " iter " << iter;

    std::vector<CQXPolygon> many;
    const int n = rnd.Int(1, 6);
    for (int i = 0; i < n; ++i) many.push_back(rnd.Star(rnd.Int(3, 10), {rnd.Uniform(-8, 8), rnd.Uniform(-8, 8)}, 1, 4));
    // These stars may lie apart, so there is no exact area to compare with; the check is that no
    // input vertex is left outside.
    UnionOfMany(many, out);
    for (const CQXPolygon& p : many)
      for (const CQXPoint& v : p) {
        std::string all;
        for (const CQXPolygon& q : many) all += test::Describe(q) + "\n";
        ASSERT_GT(out.Contains(v), 0) << "seed " << rnd.seed() << " iter " << iter << "\n" << all << "O " << test::Describe(out);
      }
  }
}

TEST(PackwiseGeometryProperty, OffsetsAndSimplification) {
  Random rnd;
  Geos geos;
  const double e = 0.005;
  for (int iter = 0; iter < 100; ++iter) {
    // Radii of at least 4 keep the shape large against the offset of at most 1.5.
    const CQXPolygon P = rnd.Star(rnd.Int(3, 16), {0, 0}, 4, 10);
    const double d = rnd.Uniform(0.1, 1.5);
    CQXPolygon grown = P;
    // Smoothing off: it may push merged corners out by up to rate x hull
    // area per merge, by design; this measures the offset itself.
    ExpandPolygon(d, grown, e, 1e-12);
    const auto g = geos.Polygon(grown);
    ASSERT_TRUE(geos.IsValid(g)) << "seed " << rnd.seed() << " iter " << iter;
    // Distance to the polygon itself is 0 for a point inside it, so the gap from P's vertices has
    // to be measured to the boundary.
    const auto rim = geos.Boundary(g);
    for (const CQXPoint& v : P) ASSERT_GE(geos.PointDistance(rim, v), d - 1e-6) << "seed " << rnd.seed();
    for (const CQXPoint& v : P) ASSERT_EQ(grown.Contains(v), 2) << "seed " << rnd.seed();
    const auto p = geos.Polygon(P);
    for (const CQXPoint& v : grown) {
      // The grown vertices lie outside P, so here distance to the filled shape is the right
      // measure. It must be between d and d + 0.00525.
      const double dist = geos.PointDistance(p, v);
      ASSERT_GE(dist, d - 1e-6) << "seed " << rnd.seed() << " iter " << iter;
      // The angle step sqrt(8e/R) bounds the chord error to second order:
      // wide steps on small radii overshoot e by a few percent.
      ASSERT_LE(dist, d + 1.05 * e) << "seed " << rnd.seed() << " iter " << iter;
    }
  }
  // A square grown and shrunk by the same distance is the square again.
  for (int iter = 0; iter < 100; ++iter) {
    const double s = rnd.Uniform(2, 20), d = rnd.Uniform(0.1, 0.9) * s / 2;
    const CQXPolygon sq = test::Box(0, 0, s, s);
    CQXPolygon grown = sq;
    ExpandPolygon(d, grown, e, 0.00003);
    std::vector<CQXPolygon> loops;
    // Shrinking can split a shape, hence a list of loops; a square must come back as exactly one.
    ShrinkPolygon(d, grown, loops);
    ASSERT_EQ(loops.size(), 1u) << "seed " << rnd.seed() << " iter " << iter;
    // The perimeter is 4 * s, so an area error of 0.01 * s means the sides are off by 0.0025 on
    // average.
    ASSERT_NEAR(loops[0].Area(), s * s, 0.01 * s) << "seed " << rnd.seed() << " iter " << iter;
    const CQXPolygon c = test::Corners(loops[0], 1e-6);
    ASSERT_TRUE(test::SameRing(c, sq, 0.02)) << test::Describe(loops[0]);
  }
  // Simplification to the limit keeps at most 200 vertices and encloses.
  for (int iter = 0; iter < 20; ++iter) {
    const CQXPolygon P = rnd.Star(rnd.Int(300, 1500), {0, 0}, 5, 10);
    CQXPolygon s = P;
    SimplifyToLimit(s, 0.00003);
    ASSERT_LE(s.Count(), kSimplifyVertexLimit) << "seed " << rnd.seed();
    // The simplified ring may only grow: if it cut a corner off, later placements could overlap
    // the real shape.
    for (const CQXPoint& v : P) ASSERT_GT(s.Contains(v), 0) << "seed " << rnd.seed() << " iter " << iter;
  }
}

TEST(PackwiseGeometryProperty, RayIntervalsAgreeWithSampling) {
  Random rnd;
  for (int iter = 0; iter < 1000; ++iter) {
    const CQXPolygon P = rnd.Star(rnd.Int(3, 20), {0, 0}, 2, 10);
    const CQXPoint o(rnd.Uniform(-15, 15), rnd.Uniform(-15, 15));
    const double ang = rnd.Uniform(0, kTwoPi), len = rnd.Uniform(0.5, 2);
    // The direction is deliberately not of unit length. Interval ends are multiples of (a, b), not
    // distances, and the sample points below use the same t.
    const double a = len * std::cos(ang), b = len * std::sin(ang);
    std::vector<CDoublePair> iv;
    RayInsideIntervals(P, o, a, b, iv);
    // Intervals must come in ascending order without overlapping; two that just touch pass within
    // 1e-9.
    for (size_t i = 1; i < iv.size(); ++i) ASSERT_LT(iv[i - 1].second, iv[i].first + 1e-9);
    for (int k = 1; k <= 400; ++k) {
      const double t = k * 0.1;
      const CQXPoint q(o.x + t * a, o.y + t * b);
      // On the boundary, rounding alone decides between inside and outside, so neither answer
      // could be held against the code.
      if (BoundaryDistance(P, q) < 1e-6) continue;
      bool in = false;
      for (const CDoublePair& s : iv) in = in || (t > s.first && t < s.second);
      ASSERT_EQ(in, Winding(P, q) != 0) << "seed " << rnd.seed() << " iter " << iter << " t " << t;
    }
  }
}

TEST(PackwiseGeometryProperty, SweptAlongLineIsTheUnionOfTranslates) {
  Random rnd;
  Geos geos;
  for (int iter = 0; iter < 30; ++iter) {
    const CQXPolygon P = iter % 2 ? rnd.Convex(rnd.Int(3, 10), {0, 0}, rnd.Uniform(0.5, 2), rnd.Uniform(0.5, 2))
                                  : rnd.Star(rnd.Int(3, 10), {0, 0}, 0.5, 2);
    const CQXPoint S(rnd.Uniform(-5, 5), rnd.Uniform(-5, 5)), T(rnd.Uniform(-5, 5), rnd.Uniform(-5, 5));
    CQXPolygon out;
    SweptAlongLine(P, S, T, out, 1e-9);
    const int steps = 60;
    std::vector<Geos::ShapePtr> copies;
    // Both ends are included, which makes 61 copies: the first at S, the last at T.
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      copies.push_back(geos.Polygon(Moved(P, {S.x + t * (T.x - S.x), S.y + t * (T.y - S.y)})));
    }
    const auto swept = geos.Filled(geos.UnionAll(copies));
    const auto o = geos.Polygon(out);
    // Sampling error: the translates leave scallops at most one step deep
    // along the envelope.
    double perimeter = 0;
    for (int i = 0; i < P.Count(); ++i) perimeter += P[i].DistanceTo(P.GetPoint(i + 1));
    const double step = S.DistanceTo(T) / steps;
    // Each stretch of the envelope can lose up to one step in depth. With a perimeter of 8 and a
    // path of 6, the step is 0.1 and the slack (8 + 12) * 0.1 = 2.
    const double slack = (perimeter + 2 * S.DistanceTo(T)) * step + 1e-6;
    // The two directions have different limits. Each copy is truly part of the swept area, so it
    // may hardly stick out, whereas the copies miss the scallops between them, so the result may
    // exceed them by the slack.
    ASSERT_LT(geos.Area(geos.Difference(swept, o)), 1e-6) << "seed " << rnd.seed() << " iter " << iter;
    ASSERT_LT(geos.Area(geos.Difference(o, swept)), slack) << "seed " << rnd.seed() << " iter " << iter << "\nP "
                                                            << test::Describe(P) << "\nS " << S.x << "," << S.y << " T "
                                                            << T.x << "," << T.y << "\nO " << test::Describe(out);
  }
}

}  // namespace
}  // namespace packwise
