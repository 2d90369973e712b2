/*
 * Builds the text of a random grid job from a seed, in the record format that SendJob reads.
 * GenerateJob writes the settings, machine, sheet and stock records, then one block per part type.
 * For each part MakeShape draws an outline, Turn moves it together with its holes, and the result
 * is written twice: by Lines as loose segments and by Points as ordered outlines. One Rng supplies
 * the draws throughout, so adding or moving a draw changes what follows it for the same seed.
 */
#include "nesting/packwise/tests/JobGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise::test {
namespace {

constexpr double kPi = 3.141592653589793;

class Rng {
 public:
  explicit Rng(unsigned seed) : g_(seed) {}
  double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g_); }
  int I(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g_); }
  bool Coin(double p = 0.5) { return U(0, 1) < p; }
  std::mt19937& engine() { return g_; }

 private:
  std::mt19937 g_;
};

// Seventeen significant digits bring a double back unchanged when the text is read, so the lines
// and the outlines of a part agree exactly. The longest result has 24 characters.
std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

CQXPolygon Poly(std::initializer_list<std::pair<double, double>> pts) {
  CQXPolygon p;
  for (const auto& [x, y] : pts) p.emplace_back(x, y);
  return p;
}

struct Shape {
  std::string kind;
  CQXPolygon outline;
  std::vector<CQXPolygon> holes;
};

// One part of a family, about size s, counterclockwise.
Shape MakeShape(Rng& r, double s) {
  const int family = r.I(0, 9);
  Shape sh;
  // The bar width t stays below 0.45 of the shorter side. In the U, where two bars face each
  // other, that leaves a slot of at least a tenth of the width.
  const double w = s * r.U(0.5, 1.0), h = s * r.U(0.3, 1.0), t = std::min(w, h) * r.U(0.2, 0.45);
  switch (family) {
    case 0:
      sh.kind = "rect";
      sh.outline = Poly({{0, 0}, {w, 0}, {w, h}, {0, h}});
      break;
    case 1:
      sh.kind = "L";
      sh.outline = Poly({{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}});
      break;
    case 2: {
      sh.kind = "T";
      const double x0 = (w - t) / 2;
      sh.outline = Poly({{x0, 0}, {x0 + t, 0}, {x0 + t, h - t}, {w, h - t}, {w, h}, {0, h}, {0, h - t}, {x0, h - t}});
      break;
    }
    case 3:
      sh.kind = "U";
      sh.outline = Poly({{0, 0}, {w, 0}, {w, h}, {w - t, h}, {w - t, t}, {t, t}, {t, h}, {0, h}});
      break;
    case 4: {
      sh.kind = "comb";
      const int teeth = r.I(2, 5);
      // Teeth and gaps are equally wide. With w = 10 and 3 teeth the pitch is 2, and the teeth
      // stand at 0-2, 4-6 and 8-10.
      const double pitch = w / (2 * teeth - 1), base = h * r.U(0.2, 0.5);
      // Vertices from the right: (w,0) -> (w,h) is the last tooth's side.
      CQXPolygon c;
      c.emplace_back(0, 0);
      c.emplace_back(w, 0);
      for (int k = teeth - 1; k >= 0; --k) {
        const double x0 = 2 * k * pitch, x1 = x0 + pitch;
        // The last tooth rises straight from (w,0), so it gets no base point on its right. The
        // first tooth likewise gets none on its left, where the loop closes to (0,0).
        if (k != teeth - 1) c.emplace_back(x1, base);
        c.emplace_back(x1, h);
        c.emplace_back(x0, h);
        if (k > 0) c.emplace_back(x0, base);
      }
      sh.outline = c;
      break;
    }
    case 5: {
      sh.kind = "star";
      const int n = r.I(4, 9);
      const double ro = s / 2, ri = ro * r.U(0.35, 0.8);
      for (int k = 0; k < 2 * n; ++k) {
        // The jitter is at most a tenth of the angular step, so the angles keep rising and the
        // outline can't cross itself, even where an inner radius happens to exceed an outer one.
        const double a = k * kPi / n + r.U(-0.1, 0.1) * kPi / n;
        const double rad = k % 2 ? ri * r.U(0.9, 1.1) : ro * r.U(0.8, 1.0);
        sh.outline.emplace_back(rad * std::cos(a), rad * std::sin(a));
      }
      break;
    }
    case 6: {
      sh.kind = "convex";
      const int n = r.I(5, 12);
      for (int k = 0; k < n; ++k) {
        // Each vertex stays within its own n-th of the turn, so the angles rise. Points taken in
        // order on an ellipse give a convex outline.
        const double a = (k + r.U(0.1, 0.9)) * 2 * kPi / n;
        sh.outline.emplace_back(w / 2 * std::cos(a), h / 2 * std::sin(a));
      }
      break;
    }
    case 7:
      sh.kind = "triangle";
      sh.outline = Poly({{0, 0}, {w, 0}, {w * r.U(0, 1), h}});
      break;
    case 8: {
      sh.kind = "disc";
      const int n = 48;
      for (int k = 0; k < n; ++k)
        sh.outline.emplace_back(s / 2 * std::cos(2 * kPi * k / n), s / 2 * std::sin(2 * kPi * k / n));
      break;
    }
    default: {
      sh.kind = "holed";
      sh.outline = Poly({{0, 0}, {w, 0}, {w, h}, {0, h}});
      // The hole is inset by 15% of the shorter side, so a 100 by 40 plate keeps a rim of 6 all
      // round.
      const double m = std::min(w, h) * 0.15;
      sh.holes.push_back(Poly({{m, m}, {w - m, m}, {w - m, h - m}, {m, h - m}}));
      break;
    }
  }
  return sh;
}

// Rotates by a radians about the origin and then shifts. An outline and its holes need the same
// three values to stay together.
CQXPolygon Turn(const CQXPolygon& p, double a, double dx, double dy) {
  const double c = std::cos(a), s = std::sin(a);
  CQXPolygon out;
  for (const CQXPoint& v : p) out.emplace_back(c * v.x - s * v.y + dx, s * v.x + c * v.y + dy);
  return out;
}

void Points(std::string& out, const char* what, const CQXPolygon& p) {
  out += std::string(" ") + what + " " + std::to_string(p.Count());
  for (const CQXPoint& v : p) out += " " + Num(v.x) + " " + Num(v.y);
  out += "\n";
}

// The edges as line records, shuffled and some reversed.
void Lines(Rng& r, std::string& out, const std::vector<CQXPolygon>& loops) {
  std::vector<std::pair<CQXPoint, CQXPoint>> segs;
  // On the last edge the index passed to GetPoint equals Count(), which has to mean the first
  // vertex for the loop to close.
  for (const CQXPolygon& p : loops)
    for (int i = 0; i < p.Count(); ++i) segs.emplace_back(p[i], p.GetPoint(i + 1));
  std::shuffle(segs.begin(), segs.end(), r.engine());
  for (auto& [a, b] : segs) {
    if (r.Coin()) std::swap(a, b);
    // Hole edges carry the same type 1 as the outline, and nothing in the order tells them apart.
    // The reader of these lines has to find the loops itself.
    out += " L " + Num(a.x) + " " + Num(a.y) + " " + Num(b.x) + " " + Num(b.y) + " 1\n";
  }
}

}  // namespace

std::string GenerateJob(unsigned seed) {
  Rng r(seed);
  std::string out = "# generated, seed " + std::to_string(seed) + "\n";
  const double steps[] = {1, 5, 10, 15, 22.5, 30, 45, 90};
  // Seven jobs in ten take a round step from the table, the others an arbitrary one between 1 and
  // 90.
  const double step = r.Coin(0.7) ? steps[r.I(0, 7)] : r.U(1, 90);
  const int fill = r.I(0, 1);
  out += "settings " + Num(r.Coin() ? 0.005 : 0.2) + " " + Num(step) + " 3e-05 " + std::to_string(r.I(0, 1)) + " " +
         std::to_string(fill) + " 0\n";
  const double beam = r.Coin() ? 0.0 : r.U(0, 0.3);
  out += "machine 1 " + Num(beam) + " " + std::to_string(r.I(0, 1)) + " 0.001 0 0\n";
  const double gap = r.Coin(0.3) ? 0.0 : r.U(0, 5);
  const int pip = r.I(0, 1);
  out += "sheet " + std::to_string(r.I(1, 4)) + " " + std::to_string(r.I(0, 1)) + " " + std::to_string(pip) + " " +
         Num(gap) + " " + Num(r.U(0, 15)) + " " + Num(r.U(0, 15)) + " " + Num(r.U(0, 15)) + " " + Num(r.U(0, 15)) +
         "\n";
  const double sx = r.U(400, 2500), sy = r.U(300, 1250);
  out += "stock " + std::to_string(r.I(1, 3)) + " " + Num(sx) + " " + Num(sy) + " -999\n";
  const int types = r.I(1, 4);
  int left = r.I(2, 400);
  for (int k = 0; k < types; ++k) {
    // At a quarter of the shorter stock side, even the diagonal of a square part is about 0.35 of
    // that side. On a 300 high sheet that is 106, which fits between margins of 15 at any angle.
    const double size = std::min(sx, sy) * r.U(0.02, 0.25);
    Shape sh = MakeShape(r, size);
    // A random turn and reference point: hull edges at any angle.
    const double a = r.Coin(0.3) ? 0.0 : r.U(0, 2 * kPi), dx = r.U(-200, 200), dy = r.U(-200, 200);
    CQXPolygon outline = Turn(sh.outline, a, dx, dy);
    std::vector<CQXPolygon> holes;
    for (const CQXPolygon& h : sh.holes) holes.push_back(Turn(h, a, dx, dy));
    // The last type takes what remains and the others at most half of it. With 100 copies and
    // three types, draws of 40 and 30 leave 30 for the last. Each type gets at least one copy, so
    // a small total can be exceeded: 2 copies over four types become 4.
    const int q = k + 1 == types ? std::max(1, left) : r.I(1, std::max(1, left / 2));
    left = std::max(0, left - q);
    std::vector<double> angles;
    // Mode 0 leaves the list empty and writes a count of 0. The other modes give angles in
    // radians.
    const int mode = r.I(0, 3);
    if (mode == 1) angles = {0.0, kPi};
    if (mode == 2) angles = {0.0, kPi / 2, kPi, 3 * kPi / 2};
    if (mode == 3) angles = {r.U(0, 2 * kPi)};
    out += "part P" + std::to_string(k) + "_" + sh.kind + ".prt " + std::to_string(q) + " " +
           std::to_string(r.I(0, 20)) + " " + std::to_string(r.I(1, 3)) + " -999 " + std::to_string(angles.size());
    for (double v : angles) out += " " + Num(v);
    out += "\n";
    std::vector<CQXPolygon> loops{outline};
    loops.insert(loops.end(), holes.begin(), holes.end());
    Lines(r, out, loops);
    Points(out, "outline", outline);
    for (const CQXPolygon& h : holes) Points(out, "hole", h);
    out += "end\n";
  }
  return out;
}

}  // namespace packwise::test
