// Properties of the geometry the layouts rest on, on generated concave
// polygons with collinear points, radial edges and vertices shared or moved
// by rounding-size amounts, all turned by random angles; GEOS judges. The
// region cut keeps areas, the ray distance is where the ray meets the
// boundary, and a growth by d holds the outline and keeps d.
// PACKWISE_SEED replays one seed; PACKWISE_SOAK=n runs n more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "nesting/packwise/engine/BoundaryTracer.h"
#include "nesting/packwise/geometry/Offsetting.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "nesting/packwise/geometry/tests/GeosOracle.h"
#include "nesting/packwise/geometry/tests/TestShapes.h"
#include "nesting/packwise/tests/PropertySeeds.h"

namespace packwise {
namespace {

using test::Geos;

class Shapes {
 public:
  explicit Shapes(unsigned seed) : rng_(seed) {}
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  // A rounding-size amount: 0 or up to a few hundred ulps of a unit.
  double Tiny() { return Int(0, 2) == 0 ? 0.0 : Uniform(-1, 1) * std::pow(10.0, Uniform(-14, -10)); }

  // A polygon star-shaped about the origin (a concave comb or star),
  // counterclockwise, with every k-th direction a radial edge (two
  // vertices on one ray from the origin) and collinear midpoints on some
  // edges. `rays` receives the directions of the radial edges.
  CQXPolygon Star(double size, std::vector<double>& rays) {
    const int n = Int(5, 18);
    const bool comb = Int(0, 1) == 1;
    CQXPolygon p;
    rays.clear();
    for (int i = 0; i < n; ++i) {
      const double a = (i + (comb ? 0.5 : Uniform(0.2, 0.8))) * kTwoPi / n;
      const double r1 = size * (comb ? (i % 2 ? 1.0 : 0.45) : Uniform(0.35, 1.0));
      p.emplace_back(r1 * std::cos(a), r1 * std::sin(a));
      if (Int(0, 2) == 0) {
        // A radial edge: out or in along the same ray.
        const double r2 = size * Uniform(0.3, 1.0);
        if (std::fabs(r2 - r1) > 0.05 * size) {
          p.emplace_back(r2 * std::cos(a), r2 * std::sin(a));
          rays.push_back(a);
        }
      }
    }
    CQXPolygon q;
    for (int i = 0; i < p.Count(); ++i) {
      q.push_back(p[i]);
      if (Int(0, 3) == 0) {
        const CQXPoint& b = p.GetPoint(i + 1);
        q.emplace_back((p[i].x + b.x) / 2, (p[i].y + b.y) / 2);
      }
    }
    return q;
  }

 private:
  std::mt19937 rng_;
};

CQXPolygon Turned(const CQXPolygon& p, double a, const CQXPoint& shift) {
  const double c = std::cos(a), s = std::sin(a);
  CQXPolygon out;
  for (const CQXPoint& v : p) out.emplace_back(c * v.x - s * v.y + shift.x, s * v.x + c * v.y + shift.y);
  return out;
}

double Shoelace(const CQXPolygon& p) {
  double s = 0;
  for (int i = 0, n = p.Count(); i < n; ++i) s += p[i].x * p.GetPoint(i + 1).y - p.GetPoint(i + 1).x * p[i].y;
  return s / 2;
}

// A vertex on an edge it does not end: the ring doubles back on itself.
bool TouchesItself(const CQXPolygon& p, double tol) {
  const int n = p.Count();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (j == i || (j + 1) % n == i) continue;
      const CQXPoint &a = p[j], &b = p.GetPoint(j + 1), &v = p[i];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp(((v.x - a.x) * dx + (v.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
      if (std::hypot(v.x - a.x - t * dx, v.y - a.y - t * dy) < tol) return true;
    }
  return false;
}

std::string Exact(const CQXPolygon& p) {
  std::string s;
  char buf[64];
  for (const CQXPoint& v : p) {
    std::snprintf(buf, sizeof buf, "{%.17g, %.17g}, ", v.x, v.y);
    s += buf;
  }
  return s;
}

// The least distance from p to the polygon's edges.
double EdgeDistance(const CQXPolygon& poly, const CQXPoint& p) {
  double best = 1e300;
  for (int i = 0, n = poly.Count(); i < n; ++i) {
    const CQXPoint& a = poly[i];
    const CQXPoint& b = poly.GetPoint(i + 1);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

bool EvenOddInside(const CQXPolygon& poly, const CQXPoint& p) {
  bool in = false;
  for (int i = 0, n = poly.Count(); i < n; ++i) {
    const CQXPoint& a = poly[i];
    const CQXPoint& b = poly.GetPoint(i + 1);
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

// Copies laid one after another in sectors of a star-shaped region, as a
// block's copies lie: each shares the origin and some boundary vertices or
// edges with the region and with the copies before it, or touches the
// region only at vertices (its other corners pulled towards the origin),
// with its shared corners moved by rounding-size amounts. The pieces left
// hold exactly the region less the copies.
TEST(PackwiseGeometryProperty, RegionCutsKeepTheAreaOfWhatIsLeft) {
  for (unsigned seed : test::PropertySeeds(20260104u)) {
    Shapes rnd(seed);
    Geos geos;
    for (int iter = 0; iter < 40; ++iter) {
      std::vector<double> rays;
      const double size = std::pow(10.0, rnd.Uniform(0, 3));
      const CQXPolygon star = rnd.Star(size, rays);
      const double turn = rnd.Uniform(0, kTwoPi);
      const CQXPoint shift(rnd.Uniform(-2, 2) * size, rnd.Uniform(-2, 2) * size);
      const CQXPolygon region = Turned(star, turn, shift);
      // GEOS may fail to cut nearly coincident outlines: that case gets no
      // verdict, any other exception fails the test.
      try {
        std::vector<CQXPolygon> regions{region};
        auto truth = geos.Polygon(region);
        const int n = star.Count();
        int k = rnd.Int(0, n - 1), used = 0;
        const int cuts = rnd.Int(1, 4);
        for (int c = 0; c < cuts; ++c) {
          const int span = rnd.Int(2, std::max(2, n / 3));
          if (used + span > n) break;
          CQXPolygon copy{CQXPoint(0, 0)};
          for (int j = 0; j <= span; ++j) {
            const CQXPoint& v = star[(k + j) % n];
            const bool pulled = j != 0 && j != span && rnd.Int(0, 1) == 1;
            const double f = pulled ? rnd.Uniform(0.3, 0.9) : 1.0;
            copy.emplace_back(v.x * f + rnd.Tiny() * size, v.y * f + rnd.Tiny() * size);
          }
          k += span;
          used += span;
          copy = Turned(copy, turn, shift);
          // A sector starting on a radial edge doubles back along it: no copy.
          if (Shoelace(copy) <= 1e-6 * size * size || TouchesItself(copy, 1e-6 * size)) continue;
          const signed char r = SubtractFromRegions(regions, copy);
          ASSERT_NE(r, -1) << "seed " << seed << " iter " << iter << " cut " << c;
          if (r != 0) break;  // refused: the list stands as it was
          truth = geos.Difference(truth, geos.Polygon(copy));
          double sum = 0;
          for (const CQXPolygon& p : regions) sum += Shoelace(p);
          ASSERT_NEAR(sum, geos.Area(truth), 1e-9 * Shoelace(region) + 1e-9)
              << "seed " << seed << " iter " << iter << " cut " << c << "\nregion " << test::Describe(region)
              << "\ncopy " << test::Describe(copy);
        }
        // Every point of what is left lies in exactly one piece.
        CQXRectangle box;
        region.GetBoundingBox(box);
        const auto rim = geos.Boundary(truth);
        for (int s = 0; s < 300; ++s) {
          const CQXPoint p(rnd.Uniform(box.minX, box.maxX), rnd.Uniform(box.minY, box.maxY));
          if (geos.PointDistance(rim, p) < 1e-7 * size) continue;
          const bool inside = geos.PointDistance(truth, p) == 0.0;
          int in = 0;
          for (const CQXPolygon& piece : regions) in += EvenOddInside(piece, p) ? 1 : 0;
          ASSERT_EQ(in, inside ? 1 : 0) << "seed " << seed << " iter " << iter << " at " << p.x << "," << p.y;
        }
      } catch (const std::runtime_error& e) {
        if (std::string(e.what()) != "GEOS operation failed") throw;
      }
    }
  }
}

// A block of pairs cut from its region copy by copy, as the leftover fill
// does: triangles and their half-turned twins tile parallelograms, so each
// copy shares edges with the copies before it, touches the region's slanted
// or straight sides at vertices and the notches earlier copies cut at their
// corners; the block is turned and its corners moved by rounding errors.
TEST(PackwiseGeometryProperty, RegionCutsOfAPairBlockKeepTheArea) {
  // The copies tile without overlap inside the region, so what is left is
  // the region less their areas, and a point is left when it lies in the
  // region and in no copy (a formula judge: GEOS has been seen to keep a
  // triangle whose corners lie on the region's boundary to 1e-13).
  for (unsigned seed : test::PropertySeeds(20260107u)) {
    Shapes rnd(seed);
    for (int iter = 0; iter < 30; ++iter) {
      const double size = std::pow(10.0, rnd.Uniform(0, 2.5));
      // Slants of 0, or far above the tracer's point tolerance: a slant within
      // it puts the block's corner on the region's as the tolerance means to.
      const double a = size * rnd.Uniform(0.5, 1.5), c = size * rnd.Uniform(0.4, 1.2);
      const double b = rnd.Int(0, 3) == 0 ? 0.0 : size * rnd.Uniform(0.05, 0.8) * (rnd.Int(0, 1) ? 1 : -1);
      const int cols = rnd.Int(1, 4), rows = rnd.Int(1, 3);
      const double minX = std::min(0.0, rows * b), maxX = cols * a + std::max(0.0, rows * b);
      const double turn = rnd.Int(0, 2) == 0 ? 0.0 : rnd.Uniform(0, kTwoPi);
      const CQXPoint shift(rnd.Uniform(-3, 3) * size, rnd.Uniform(-3, 3) * size);
      // The region: the block's box with room on the right and at the top.
      const double right = rnd.Int(0, 1) ? 0.0 : rnd.Uniform(0.2, 2) * size;
      const double top = rnd.Int(0, 1) ? 0.0 : rnd.Uniform(0.2, 2) * size;
      const CQXPolygon region =
          Turned(CQXPolygon{{minX, 0}, {maxX + right, 0}, {maxX + right, rows * c + top}, {minX, rows * c + top}}, turn,
                 shift);
      std::vector<CQXPolygon> regions{region}, cut;
      double left = Shoelace(region);
      for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
          const double x = i * a + j * b, y = j * c;
          const CQXPoint p0(x, y), p1(x + a, y), p2(x + b, y + c), p3(x + a + b, y + c);
          for (const CQXPolygon& tri : {CQXPolygon{p0, p1, p2}, CQXPolygon{p1, p3, p2}}) {
            CQXPolygon copy;
            for (const CQXPoint& v : tri) copy.emplace_back(v.x + rnd.Tiny() * size, v.y + rnd.Tiny() * size);
            copy = Turned(copy, turn, shift);
            int holders = 0;
            for (const CQXPolygon& piece : regions) {
              bool all = true;
              for (const CQXPoint& v : copy) all = all && piece.Contains(v) != 0;
              holders += all ? 1 : 0;
            }
            const signed char r = SubtractFromRegions(regions, copy);
            // Several pieces holding every corner leave the choice open, and
            // a copy filling what is left leaves no piece: both are refused
            // and the list stands, as the fill expects.
            if (r == -2 && (holders > 1 || left - Shoelace(copy) < 1e-9 * Shoelace(region))) goto sample;
            ASSERT_EQ(r, 0) << "seed " << seed << " iter " << iter << " copy " << i << "," << j << " holders "
                            << holders << "\ncopy " << Exact(copy);
            cut.push_back(copy);
            left -= Shoelace(copy);
            double sum = 0;
            for (const CQXPolygon& piece : regions) sum += Shoelace(piece);
            ASSERT_NEAR(sum, left, 1e-9 * Shoelace(region) + 1e-9)
                << "seed " << seed << " iter " << iter << " copy " << i << "," << j << "\ncopy " << Exact(copy);
          }
        }
    sample:
      CQXRectangle box;
      region.GetBoundingBox(box);
      for (int s = 0; s < 200; ++s) {
        const CQXPoint p(rnd.Uniform(box.minX, box.maxX), rnd.Uniform(box.minY, box.maxY));
        bool nearEdge = EdgeDistance(region, p) < 1e-7 * size, inCopy = false;
        for (const CQXPolygon& c : cut) {
          nearEdge = nearEdge || EdgeDistance(c, p) < 1e-7 * size;
          inCopy = inCopy || EvenOddInside(c, p);
        }
        if (nearEdge) continue;
        const bool inside = EvenOddInside(region, p) && !inCopy;
        int in = 0;
        for (const CQXPolygon& piece : regions) in += EvenOddInside(piece, p) ? 1 : 0;
        ASSERT_EQ(in, inside ? 1 : 0) << "seed " << seed << " iter " << iter << " at " << p.x << "," << p.y;
      }
    }
  }
}

// Rays from inside along radial edges (whose ends a turn leaves a rounding
// error off the ray), through vertices and in random directions: the
// distance is where the ray first meets the boundary, taken within the
// side tolerance the routine works to.
TEST(PackwiseGeometryProperty, RayDistanceIsWhereTheRayMeetsTheBoundary) {
  for (unsigned seed : test::PropertySeeds(20260105u)) {
    Shapes rnd(seed);
    Geos geos;
    for (int iter = 0; iter < 60; ++iter) {
      std::vector<double> rays;
      const double size = std::pow(10.0, rnd.Uniform(0, 3));
      const CQXPolygon star = rnd.Star(size, rays);
      const double turn = rnd.Uniform(0, kTwoPi);
      const CQXPoint shift(rnd.Uniform(-2, 2) * size, rnd.Uniform(-2, 2) * size);
      const CQXPolygon poly = Turned(star, turn, shift);
      const auto band = geos.Buffer(geos.Boundary(geos.Polygon(poly)), 2e-9 * std::max(1.0, size), 8);
      std::vector<double> dirs = rays;
      for (const CQXPoint& v : star) dirs.push_back(std::atan2(v.y, v.x));
      for (int j = 0; j < 4; ++j) dirs.push_back(rnd.Uniform(0, kTwoPi));
      for (double a : dirs) {
        const double ux = std::cos(a + turn), uy = std::sin(a + turn);
        const double got = poly.RayDistance(shift, ux, uy);
        const CQXPoint far(shift.x + 4 * size * ux, shift.y + 4 * size * uy);
        const auto hit = geos.Intersection(geos.Segment(shift, far), band);
        const double want = geos.PointDistance(hit, shift);
        ASSERT_GT(got, 0) << "seed " << seed << " iter " << iter;
        ASSERT_NEAR(got, want, 1e-7 * size) << "seed " << seed << " iter " << iter << " angle " << a;
      }
    }
  }
}

// Growths by d from 1e-5 to 100 of concave outlines with collinear points
// and radial edges: one simple ring that holds the outline, every point of
// the outline at least d inside it.
TEST(PackwiseGeometryProperty, GrowthHoldsTheOutlineAndKeepsTheDistance) {
  for (unsigned seed : test::PropertySeeds(20260106u)) {
    Shapes rnd(seed);
    Geos geos;
    for (int iter = 0; iter < 40; ++iter) {
      std::vector<double> rays;
      const double size = std::pow(10.0, rnd.Uniform(0.5, 2.5));
      const CQXPolygon outline = Turned(rnd.Star(size, rays), rnd.Uniform(0, kTwoPi), {0, 0});
      const double d = std::pow(10.0, rnd.Uniform(-5, 2));
      const double e = rnd.Int(0, 1) ? 0.005 : 0.2;
      // With the jobs' smoothing rate or none. (How far beyond d a growth
      // may reach is the mitre's business: at sharp corners whose gap stays
      // below the accuracy it reaches out by design.)
      const bool smooth = rnd.Int(0, 1) == 1;
      CQXPolygon grown = outline;
      ExpandPolygon(d, grown, e, smooth ? 0.00003 : 1e-12);
      const auto g = geos.Polygon(grown);
      ASSERT_TRUE(geos.IsValid(g)) << "seed " << seed << " iter " << iter << " d " << d;
      const auto rim = geos.Boundary(g);
      for (int i = 0; i < outline.Count(); ++i) {
        const CQXPoint& a = outline[i];
        const CQXPoint& b = outline.GetPoint(i + 1);
        for (int s = 0; s < 8; ++s) {
          const CQXPoint p(a.x + (b.x - a.x) * s / 8, a.y + (b.y - a.y) * s / 8);
          ASSERT_EQ(geos.PointDistance(g, p), 0.0) << "seed " << seed << " iter " << iter << " d " << d;
          ASSERT_GE(geos.PointDistance(rim, p), d * (1 - 1e-6) - 1e-9)
              << "seed " << seed << " iter " << iter << " d " << d << " edge " << i << " step " << s << "\noutline "
              << Exact(outline) << "\ngrown " << Exact(grown) << " smoothed " << smooth << " accuracy " << e;
        }
      }
    }
  }
}

}  // namespace
}  // namespace packwise
