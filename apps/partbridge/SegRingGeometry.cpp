#include "apps/partbridge/SegRingGeometry.h"

#include <algorithm>
#include <cmath>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "lib/viewkit/ViewDraw.h"

namespace partbridge {

namespace {

constexpr double kTol = 0.0001;
constexpr double kTwoPi = 6.283185307179586;

// Crossing of the chord a-b with the line p + t d.
int ChordCross(const Point2d& a, const Point2d& b, const Point2d& p, const Vector2d& d, double& t) {
    const double vx = b.x() - a.x(), vy = b.y() - a.y();
    const double den = d.x() * vy - d.y() * vx;
    if (std::fabs(den) < 1e-14) return 0;
    const double wx = a.x() - p.x(), wy = a.y() - p.y();
    // p + t d = a + s v
    t = (wx * vy - wy * vx) / den;
    const double s = (wx * d.y() - wy * d.x()) / den;
    if (s < -1e-12 || s > 1.0 + 1e-12) return 0;
    return 1;
}

Vector2d Unit(double x, double y) {
    const double l = std::hypot(x, y);
    return Vector2d(x / l, y / l);
}

}  // namespace

int NearestSegment(viewkit::Seg2dRing& ring, const Point2d& p, Which which) {
    double best = 1e10;
    int found = 0, n = 0;
    if (!ring.First()) return 0;
    for (;;) {
        std::unique_ptr<Seg2d> s(ring.Next());
        if (!s) break;
        ++n;
        if (which == Which::Arcs && s->Type() == Seg2d::LineType) continue;
        if (which == Which::Lines && s->Type() == Seg2d::ArcType) continue;
        const double dist = s->Distance(p);
        if (dist < best) {
            best = dist;
            found = n;
        }
    }
    return found;
}

Point2d NearestEndPoint(viewkit::Seg2dRing& ring, const Point2d& p) {
    double best = 1e10;
    Point2d found(0, 0);
    if (!ring.First()) return found;
    for (;;) {
        std::unique_ptr<Seg2d> s(ring.Next());
        if (!s) break;
        for (const Point2d& q : {s->StartPoint(), s->EndPoint()}) {
            const double dist = Distance2d(q, p);
            if (dist < best) {
                best = dist;
                found = q;
            }
        }
    }
    return found;
}

SegList LoopSegments(const Loop2d& loop) {
    SegList out;
    StoreHandle h = loop.Head();
    for (int i = 0; i < loop.Count(); ++i) {
        if (auto s = loop.SegmentAt(h)) out.push_back(std::move(s));
        h = loop.Next(h);
    }
    return out;
}

int IntersectSegLine(const Seg2d& s, const Point2d& p, const Vector2d& d, double t[2]) {
    if (s.Type() == Seg2d::LineType) return ChordCross(s.StartPoint(), s.EndPoint(), p, d, t[0]);
    if (s.Type() != Seg2d::ArcType) return 0;
    // An arc counts as its two chords through its mid point.
    const Point2d a = s.StartPoint(), m = s.MidPoint(), b = s.EndPoint();
    double t1 = 0, t2 = 0;
    const int c1 = ChordCross(a, m, p, d, t1);
    const int c2 = ChordCross(m, b, p, d, t2);
    if (c1 && c2) {
        t[0] = t1;
        if (std::fabs(t1 - t2) < kTol) return 1;  // the mid point itself
        t[1] = t2;
        return 2;
    }
    if (c1) return t[0] = t1, 1;
    if (c2) return t[0] = t2, 1;
    return 0;
}

namespace {

// Crossings along one ray; false when the ray passes through a vertex (two
// neighbouring segments crossed at one place), where the count says nothing.
bool CrossingsAlong(const SegList& loop, const Point2d& p, const Vector2d& d, int* count) {
    int c = 0;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        double t[2];
        const int k = IntersectSegLine(*loop[i], p, d, t);
        for (int j = 0; j < k; ++j) {
            if (std::fabs(t[j]) < kTol) {
                *count = -1;
                return true;
            }
            if (t[j] <= 0) continue;
            double u[2];
            const int kn = IntersectSegLine(*loop[(i + 1) % n], p, d, u);
            for (int m = 0; m < kn; ++m)
                if (u[m] > 0 && std::fabs(u[m] - t[j]) < kTol) return false;
            ++c;
        }
    }
    *count = c;
    return true;
}

}  // namespace

int RayCrossings(const SegList& loop, const Point2d& p, const Vector2d& d) {
    // The ray asked for, then a fixed set of turned rays spread round the
    // circle (never a sequence of ever smaller turns, which a loop of
    // near-coincident vertices drives on without end). A point whose every
    // ray meets a vertex lies within the tolerance of the loop's corners.
    int count = 0;
    if (CrossingsAlong(loop, p, d, &count)) return count;
    constexpr int kDirections = 24;
    const double base = std::atan2(d.y(), d.x()) + 0.1237;
    for (int k = 0; k < kDirections; ++k) {
        const double a = base + k * (6.283185307179586 / kDirections);
        if (CrossingsAlong(loop, p, Unit(std::cos(a), std::sin(a)), &count)) return count;
    }
    return -1;
}

int PointOutsideLoop(const SegList& loop, const Point2d& p) {
    const int k = RayCrossings(loop, p, Unit(1.0, 0.2));
    if (k == -1) return -1;
    return k % 2 == 0 ? 1 : 0;
}

int PointOutsideLoop(const Loop2d& loop, const Point2d& p) { return PointOutsideLoop(LoopSegments(loop), p); }

std::vector<Point2d> ArcChordPoints(const Rect2d& world, double pixelsPerUnit, const Point2d& m, double a, double s,
                                    double r) {
    std::vector<Point2d> pts;
    if (std::fabs(s) < 1.7453292519943296e-05 || r < kTol) return pts;
    const double x1 = std::min(world.X1(), world.X2()), x2 = std::max(world.X1(), world.X2());
    const double y1 = std::min(world.Y1(), world.Y2()), y2 = std::max(world.Y1(), world.Y2());
    if (m.x() + r <= x1 || m.x() - r >= x2 || m.y() + r <= y1 || m.y() - r >= y2) return pts;
    // The length in whole pixels per unit, as the window's pixel length
    // rounds down, decides whether the arc is drawn and its 5-pixel chords.
    const double whole = std::clamp(std::trunc(pixelsPerUnit), 1.0, 15000.0);
    const double len = whole * r * std::fabs(s);
    if (len < 3) return pts;
    int n = static_cast<int>(std::min(std::trunc(len / 5), std::trunc(std::fabs(s) * 80 / kTwoPi)));
    if (n == 0) n = 1;
    // Those alone make a hexagon of a small hole: more, until the chords
    // follow the arc at the scale as it is.
    n = viewkit::SmoothArcChords(std::max(0.0, pixelsPerUnit) * r, s, n);
    const double ux = std::cos(a), uy = std::sin(a);
    pts.emplace_back(m.x() + r * ux, m.y() + r * uy);
    const double dc = std::cos(s / n), ds = std::sin(s / n);
    double c = 1, sn = 0;
    for (int i = 0; i < n; ++i) {
        const double nc = c * dc - sn * ds, ns = sn * dc + c * ds;
        c = nc;
        sn = ns;
        pts.emplace_back(m.x() + r * (c * ux - sn * uy), m.y() + r * (c * uy + sn * ux));
    }
    return pts;
}

bool RingFitRect(viewkit::Seg2dRing& ring, Rect2d& out) {
    bool any = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    auto take = [&](const Point2d& p) {
        if (!any) {
            x1 = x2 = p.x();
            y1 = y2 = p.y();
            any = true;
            return;
        }
        x1 = std::min(x1, p.x()), x2 = std::max(x2, p.x());
        y1 = std::min(y1, p.y()), y2 = std::max(y2, p.y());
    };
    ring.First();
    while (std::unique_ptr<Seg2d> s{ring.Next()}) {
        const Point2d a = s->StartPoint(), b = s->EndPoint();
        if (a == b) continue;
        take(a);
        take(b);
        if (s->Type() == Seg2d::ArcType) take(s->MidPoint());
    }
    if (!any) return false;
    // A part of one straight line still gets a window with some height.
    if (x2 - x1 < kTol && y2 - y1 < kTol) return false;
    Rect2d r(x1, y1, x2, y2);
    r.Scale(1.25);
    out = r;
    return true;
}

}  // namespace partbridge
