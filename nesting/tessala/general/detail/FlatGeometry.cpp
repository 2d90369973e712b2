// Re-entrant polygon geometry of the general placement (see FlatGeometry.h).
#include "nesting/tessala/general/detail/FlatGeometry.h"

#include <algorithm>
#include <cmath>

namespace tsl::general {
namespace {

double SignedArea2(const std::vector<Pt>& v) {
    double s = 0;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& a = v[i];
        const Pt& b = v[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

// Signed distance of r from the line p->q (positive on the left).
double SideOf(const Pt& p, const Pt& q, double rx, double ry) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return 0;
    return (dx * (ry - p.y) - dy * (rx - p.x)) / len;
}

double SegmentDistance(const Pt& p, const Pt& q, double rx, double ry) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((rx - p.x) * dx + (ry - p.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x + t * dx - rx, ey = p.y + t * dy - ry;
    return std::sqrt(ex * ex + ey * ey);
}

// 1 strictly inside, 0 on the boundary (within kContact), -1 outside.
int PointIn(const Poly& a, double x, double y) {
    if (x < a.minX - kContact || x > a.maxX + kContact || y < a.minY - kContact || y > a.maxY + kContact)
        return -1;
    const std::size_t n = a.v.size();
    bool in = false;
    double best = kFar;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Pt& p = a.v[i];
        const Pt& q = a.v[j];
        best = std::min(best, SegmentDistance(q, p, x, y));
        if ((p.y > y) != (q.y > y)) {
            const double cx = q.x + (y - q.y) * (p.x - q.x) / (p.y - q.y);
            if (x < cx) in = !in;
        }
    }
    if (best <= kContact) return 0;
    return in ? 1 : -1;
}

bool ProperCross(const Pt& p1, const Pt& p2, const Pt& q1, const Pt& q2) {
    const double d1 = SideOf(p1, p2, q1.x, q1.y), d2 = SideOf(p1, p2, q2.x, q2.y);
    if (!((d1 > kContact && d2 < -kContact) || (d1 < -kContact && d2 > kContact))) return false;
    const double d3 = SideOf(q1, q2, p1.x, p1.y), d4 = SideOf(q1, q2, p2.x, p2.y);
    return (d3 > kContact && d4 < -kContact) || (d3 < -kContact && d4 > kContact);
}

// Points of b (moved) that lie in a's interior: corners, edge midpoints,
// and, for a midpoint on a's boundary, a point just inside b there.
bool PointsOfBInA(const Poly& a, const Poly& b, double bx, double by) {
    const std::size_t n = b.v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& p = b.v[i];
        const Pt& q = b.v[(i + 1) % n];
        if (PointIn(a, p.x + bx, p.y + by) > 0) return true;
        const double mx = (p.x + q.x) / 2 + bx, my = (p.y + q.y) / 2 + by;
        const int m = PointIn(a, mx, my);
        if (m > 0) return true;
        if (m == 0) {
            const double dx = q.x - p.x, dy = q.y - p.y;
            const double len = std::sqrt(dx * dx + dy * dy);
            if (len <= 0) continue;
            // Left of a counter-clockwise edge is inside.
            const double step = std::min(1e-4, len * 1e-3);
            if (PointIn(a, mx - dy / len * step, my + dx / len * step) > 0) return true;
        }
    }
    return false;
}

// Coordinates along the slide (w) and across it (u).
struct Axis {
    bool alongX;
    double U(const Pt& p) const { return alongX ? p.y : p.x; }
    double W(const Pt& p) const { return alongX ? p.x : p.y; }
};

// The least distance the moving polygon b can travel toward -w before one of
// its edges facing -w meets an edge of a facing +w. `sign` 1 moves toward
// -w, -1 toward +w.
double Slide(const Poly& a, const Poly& b, double bx, double by, bool alongX, double sign, bool* square) {
    const Axis ax{alongX};
    const double bu = alongX ? by : bx, bw = alongX ? bx : by;
    const double aLo = alongX ? a.minY : a.minX, aHi = alongX ? a.maxY : a.maxX;
    const double bLo = (alongX ? b.minY : b.minX) + bu, bHi = (alongX ? b.maxY : b.maxX) + bu;
    if (bHi <= aLo + kContact || bLo >= aHi - kContact) return kFar;
    // In the (y, x) frame the turning sense flips: an edge that runs toward
    // +u has the interior on its -w side there.
    const double hand = alongX ? -1 : 1;
    const std::size_t na = a.v.size(), nb = b.v.size();
    double best = kFar;
    bool bestSquare = true;
    for (std::size_t i = 0; i < nb; ++i) {
        const Pt& p = b.v[i];
        const Pt& q = b.v[(i + 1) % nb];
        const double pu = ax.U(p) + bu, qu = ax.U(q) + bu;
        const double du = (qu - pu) * hand * sign;
        // b's edges whose interior lies on the +w side (facing the motion).
        if (du <= 1e-12) continue;
        const double pw = ax.W(p) + bw, qw = ax.W(q) + bw;
        const double eLo = std::min(pu, qu), eHi = std::max(pu, qu);
        if (eHi <= aLo || eLo >= aHi) continue;
        for (std::size_t j = 0; j < na; ++j) {
            const Pt& r = a.v[j];
            const Pt& s = a.v[(j + 1) % na];
            const double ru = ax.U(r), su = ax.U(s);
            if ((su - ru) * hand * sign >= -1e-12) continue;  // a's edges facing back
            const double lo = std::max(eLo, std::min(ru, su)), hi = std::min(eHi, std::max(ru, su));
            if (hi - lo <= kContact) continue;
            const double rw = ax.W(r), sw = ax.W(s);
            auto wb = [&](double u) { return pw + (qw - pw) * (u - pu) / (qu - pu); };
            auto wa = [&](double u) { return rw + (sw - rw) * (u - ru) / (su - ru); };
            const double d0 = sign * (wb(lo) - wa(lo)), d1 = sign * (wb(hi) - wa(hi));
            const double dmin = std::min(d0, d1), dmax = std::max(d0, d1);
            if (dmax < -kContact) continue;  // b's edge lies beyond a's: no meeting
            const double d = std::max(0.0, dmin);
            // Both edges across the motion: the contact is a whole edge.
            const bool flat = std::fabs(qw - pw) <= 1e-9 && std::fabs(sw - rw) <= 1e-9;
            if (d < best - 1e-9) best = d, bestSquare = flat;
            else if (d <= best + 1e-9) bestSquare = bestSquare && flat;
        }
    }
    if (square) *square = bestSquare;
    return best;
}

}  // namespace

void UpdateBox(Poly& p) {
    if (p.v.empty()) {
        p.minX = p.minY = p.maxX = p.maxY = 0;
        return;
    }
    p.minX = p.maxX = p.v[0].x;
    p.minY = p.maxY = p.v[0].y;
    for (const Pt& q : p.v) {
        p.minX = std::min(p.minX, q.x);
        p.maxX = std::max(p.maxX, q.x);
        p.minY = std::min(p.minY, q.y);
        p.maxY = std::max(p.maxY, q.y);
    }
}

void Normalise(Poly& p) {
    std::vector<Pt> out;
    for (const Pt& q : p.v)
        if (out.empty() || std::fabs(out.back().x - q.x) > 1e-9 || std::fabs(out.back().y - q.y) > 1e-9)
            out.push_back(q);
    while (out.size() > 1 && std::fabs(out.front().x - out.back().x) <= 1e-9 &&
           std::fabs(out.front().y - out.back().y) <= 1e-9)
        out.pop_back();
    if (SignedArea2(out) < 0) std::reverse(out.begin(), out.end());
    p.v = std::move(out);
    p.area = std::fabs(SignedArea2(p.v)) / 2;
    UpdateBox(p);
}

Poly Translated(const Poly& p, double dx, double dy) {
    Poly t = p;
    for (Pt& q : t.v) q.x += dx, q.y += dy;
    t.minX += dx, t.maxX += dx, t.minY += dy, t.maxY += dy;
    return t;
}

Poly Swapped(const Poly& p) {
    Poly s;
    s.v.reserve(p.v.size());
    for (auto it = p.v.rbegin(); it != p.v.rend(); ++it) s.v.push_back({it->y, it->x});
    s.area = p.area;
    UpdateBox(s);
    return s;
}

bool Overlaps(const Poly& a, const Poly& b, double bx, double by) {
    if (a.v.size() < 3 || b.v.size() < 3) return false;
    if (b.minX + bx >= a.maxX - kContact || b.maxX + bx <= a.minX + kContact || b.minY + by >= a.maxY - kContact ||
        b.maxY + by <= a.minY + kContact)
        return false;
    const std::size_t na = a.v.size(), nb = b.v.size();
    const double lox = std::max(a.minX, b.minX + bx), hix = std::min(a.maxX, b.maxX + bx);
    const double loy = std::max(a.minY, b.minY + by), hiy = std::min(a.maxY, b.maxY + by);
    for (std::size_t i = 0; i < na; ++i) {
        const Pt& p1 = a.v[i];
        const Pt& p2 = a.v[(i + 1) % na];
        if (std::max(p1.x, p2.x) < lox || std::min(p1.x, p2.x) > hix || std::max(p1.y, p2.y) < loy ||
            std::min(p1.y, p2.y) > hiy)
            continue;
        for (std::size_t j = 0; j < nb; ++j) {
            const Pt q1{b.v[j].x + bx, b.v[j].y + by};
            const Pt& r = b.v[(j + 1) % nb];
            const Pt q2{r.x + bx, r.y + by};
            if (ProperCross(p1, p2, q1, q2)) return true;
        }
    }
    if (PointsOfBInA(a, b, bx, by)) return true;
    const Poly moved = Translated(b, bx, by);
    return PointsOfBInA(moved, a, 0, 0);
}

double SlideDistance(const Poly& a, const Poly& b, double bx, double by, bool alongX, bool* square) {
    return Slide(a, b, bx, by, alongX, 1, square);
}

double SlideDistanceUp(const Poly& a, const Poly& b, double bx, double by, bool alongX, bool* square) {
    return Slide(a, b, bx, by, alongX, -1, square);
}

}  // namespace tsl::general
