// Arc and ellipse polylines of the output devices.
//
// The curve is mapped to a frame in which it is a circle of radius major:
// u runs along the minor axis divided by k = minor / major, w across it. The
// chord count keeps the sagitta of each chord near half a pixel for small
// radii and near one or two pixels for large ones.
#include "lib/window/detail/CurvePlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace window_detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A radius so large that its chord tolerance rounds to a zero angle would
// ask for an unbounded number of chords; no screen needs more than this.
constexpr double kMaxChords = 100000.0;

struct Frame {
    double cx, cy, k, si, co;
    void ToFrame(double x, double y, double* u, double* w) const {
        const double dx = x - cx, dy = y - cy;
        *u = (dx * co + dy * si) / k;
        *w = -dx * si + dy * co;
    }
    IntPoint ToPixel(double u, double w) const {
        return {TruncPixel(k * co * u - si * w + cx), TruncPixel(k * si * u + co * w + cy)};
    }
};

Frame MakeFrame(double cx, double cy, double ax, double ay, double minor, double major) {
    const double r = std::sqrt(ax * ax + ay * ay);
    Frame f{cx, cy, minor / major, 0.0, 1.0};
    // Without a usable axis direction the curve is taken as a circle.
    if (r * major < 1.0) {
        f.k = 1.0;
    } else {
        f.si = ay / r;
        f.co = ax / r;
    }
    return f;
}

int ChordCount(double sweep, double q) {
    const double step = std::acos(q);
    double n = step > 0.0 ? sweep / step : kMaxChords;
    if (!(n == n)) n = 0.0;
    n = std::clamp(n, -kMaxChords, kMaxChords);
    return static_cast<int>(n);
}

void Trace(const Frame& f, double u, double w, double t, int n, std::vector<IntPoint>* points) {
    const double ct = std::cos(t), st = std::sin(t);
    for (int i = 1; i < n; ++i) {
        const double nu = u * ct - w * st;
        const double nw = u * st + w * ct;
        u = nu;
        w = nw;
        points->push_back(f.ToPixel(u, w));
    }
}

CurvePlan LinePlan(IntPoint a, IntPoint b) {
    CurvePlan p;
    p.kind = CurvePlan::Line;
    p.points = {a, b};
    return p;
}

}  // namespace

std::int32_t TruncPixel(double v) {
    if (!(v == v)) return 0;
    constexpr double lim = 2147483520.0;
    return static_cast<std::int32_t>(std::clamp(v, -lim, lim));
}

CurvePlan PlanArc(double cx, double cy, double sx, double sy, double ex, double ey, double ax, double ay,
                  double minor, double major) {
    const IntPoint start{TruncPixel(sx), TruncPixel(sy)};
    const IntPoint end{TruncPixel(ex), TruncPixel(ey)};
    if (!(major >= 2.0)) return LinePlan(start, end);
    // An arc seen edge-on (minor 0) has no frame; it shows as the segment
    // between its ends rather than as the division by zero it would be.
    if (!(minor > 0.0)) return LinePlan(start, end);

    const Frame f = MakeFrame(cx, cy, ax, ay, minor, major);
    double u1, w1, u2, w2;
    f.ToFrame(sx, sy, &u1, &w1);
    f.ToFrame(ex, ey, &u2, &w2);
    const double cross = u1 * w2 - w1 * u2;
    const double dot = u1 * u2 + w1 * w2;
    if (cross == 0.0 && dot == 0.0) return {};

    double a = std::atan2(cross, dot);
    // A backward sweep under about one pixel stays a short backward arc
    // instead of becoming a nearly full turn.
    if (a < -std::atan2(1.0, major)) a += 2.0 * kPi;

    double q;
    if (major < 10.0)
        q = (major - 0.5) / major;
    else if (major < 50.0)
        q = (major - 1.0) / major;
    else
        q = (major - 2.0) / major;
    int n = ChordCount(a, q);
    if (n < 6) {
        const int least = a < kPi / 2.0 ? 3 : a < kPi ? 4 : a < 3.0 * kPi / 2.0 ? 5 : 6;
        n = std::max(n, least);
    }

    CurvePlan p;
    p.kind = CurvePlan::Polyline;
    p.points.reserve(static_cast<std::size_t>(n) + 1);
    p.points.push_back(start);
    Trace(f, u1, w1, a / n, n, &p.points);
    p.points.push_back(end);
    return p;
}

CurvePlan PlanEllipse(double cx, double cy, double px, double py, double ax, double ay, double minor, double major) {
    const IntPoint start{TruncPixel(px), TruncPixel(py)};
    if (!(major >= 2.0)) return LinePlan({TruncPixel(cx), TruncPixel(cy)}, start);
    if (minor == 0.0) {
        // Seen edge-on: the major diameter, across the minor axis.
        const double r = std::sqrt(ax * ax + ay * ay);
        if (!(r > 0.0)) return {};
        const double mx = -ay / r, my = ax / r;
        return LinePlan({TruncPixel(cx + major * mx), TruncPixel(cy + major * my)},
                        {TruncPixel(cx - major * mx), TruncPixel(cy - major * my)});
    }

    const Frame f = MakeFrame(cx, cy, ax, ay, minor, major);
    double u, w;
    f.ToFrame(px, py, &u, &w);
    const double q = major < 10.0 ? (major - 1.0) / major : (major - 2.0) / major;
    const int n = std::max(ChordCount(2.0 * kPi, q), 6);

    CurvePlan p;
    p.kind = CurvePlan::Polyline;
    p.points.reserve(static_cast<std::size_t>(n) + 1);
    p.points.push_back(start);
    Trace(f, u, w, 2.0 * kPi / n, n, &p.points);
    p.points.push_back(start);
    return p;
}

}  // namespace window_detail
