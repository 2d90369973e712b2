#include "apps/sheetsolver/fold/detail/FoldCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Assert.h"

namespace fold_detail {

namespace {

double Distance(const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The loop's length along its edges (arcs by their sweep).
double Perimeter(const Loop& loop) {
    double length = 0;
    for (const Edge& e : loop) {
        if (Entity2d::IsArc(e.geom.Type()) && e.geom.Center()) {
            const double r = Distance(e.S(), *e.geom.Center());
            double sweep = std::fabs(e.geom.Angle());
            if (sweep < 1e-12) sweep = 2 * 3.14159265358979323846;
            length += r * sweep;
        } else {
            length += Distance(e.S(), e.E());
        }
    }
    return length;
}

// Where the loop is open, empty when it closes.
std::string OpenAt(const Loop& loop, double tol) {
    if (loop.empty()) return "a loop without edges";
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point2d end = loop[i].E(), next = loop[(i + 1) % loop.size()].S();
        if (Distance(end, next) > tol) {
            char text[160];
            std::snprintf(text, sizeof text, "a loop open at %.6g,%.6g (the next edge starts at %.6g,%.6g)", end.x(),
                          end.y(), next.x(), next.y());
            return text;
        }
    }
    return {};
}

}  // namespace

bool LoopsClose(const std::vector<const Piece*>& pieces) {
    for (const Piece* p : pieces) {
        if (!p) continue;
        for (const Sub& s : p->subs) {
            if (!OpenAt(s.outline, Tol()).empty()) return false;
            for (const Loop& c : s.cutouts)
                if (!OpenAt(c, Tol()).empty()) return false;
        }
    }
    return true;
}

std::string FoldResultFault(const std::vector<const Piece*>& pieces, double expectedArea, const char* what,
                            bool loopsClosed) {
    const double tol = Tol();
    double area = 0, boundary = 0;
    for (const Piece* p : pieces) {
        if (!p) continue;
        for (const Sub& s : p->subs) {
            std::vector<const Loop*> loops{&s.outline};
            for (const Loop& c : s.cutouts) loops.push_back(&c);
            for (const Loop* l : loops) {
                const std::string open = OpenAt(*l, tol);
                if (!open.empty() && loopsClosed) return std::string(what) + " left " + open;
                boundary += Perimeter(*l);
            }
        }
        area += PieceArea(*p);
    }
    if (std::fabs(area - expectedArea) > tol * std::max(boundary, 1.0)) {
        char text[200];
        std::snprintf(text, sizeof text, " left pieces of area %.9g where the material was %.9g", area, expectedArea);
        return std::string(what) + text;
    }
    return {};
}

bool FoldResultHolds(const std::vector<const Piece*>& pieces, double expectedArea, const char* what, bool loopsClosed,
                     std::string* fault) {
    const std::string found = FoldResultFault(pieces, expectedArea, what, loopsClosed);
#ifndef NDEBUG
    PLAT_ASSERT_MSG(found.empty(), found.c_str());
#endif
    if (fault) *fault = found;
    return found.empty();
}

double AreaLeftOf(const Piece& p, const CutLine& line) {
    // Measured from the loops themselves, not by cutting the piece: a cut
    // tells its sides by points a little way off the line, which miss a
    // side thinner than that, and the whole piece was then taken for one
    // side. With the line as the axis v = 0 of frame (s, v), Green's
    // theorem gives the part of a loop's area where v > 0 as
    // -(integral of max(v, 0) ds) along the loop, signed by the loop's
    // turn as its area is.
    const Vector2d n = line.normal();
    const double hand = line.dir.x() * n.y() - line.dir.y() * n.x() < 0 ? -1.0 : 1.0;
    auto across = [&](const Edge& e) {
        const Point2d a = e.S(), b = e.E();
        const double s0 = line.Abscissa(a), s1 = line.Abscissa(b), v0 = line.Side(a), v1 = line.Side(b);
        if (!Entity2d::IsArc(e.geom.Type()) || !e.geom.Center()) {
            if (v0 >= 0 && v1 >= 0) return (v0 + v1) / 2 * (s1 - s0);
            if (v0 <= 0 && v1 <= 0) return 0.0;
            const double t = v0 / (v0 - v1);
            return v0 > 0 ? v0 / 2 * (s1 - s0) * t : v1 / 2 * (s1 - s0) * (1 - t);
        }
        const Point2d c = *e.geom.Center();
        const double sc = line.Abscissa(c), vc = line.Side(c);
        const double r = std::hypot(s0 - sc, v0 - vc);
        double sweep = e.geom.Angle();
        if (e.geom.Type() == Entity2d::CIRCLE && std::fabs(sweep) < 1e-12) sweep = 2 * 3.14159265358979323846;
        sweep *= hand;
        const double from = std::atan2(v0 - vc, s0 - sc), to = from + sweep;
        if (r <= 0) return 0.0;
        // The arc's stretches above the axis: split where vc + r sin(th)
        // changes sign, each stretch integrated in closed form,
        // F(th) = r vc cos(th) - r^2 (th / 2 - sin(2 th) / 4).
        std::vector<double> at{from, to};
        if (std::fabs(vc) < r) {
            constexpr double kTwoPi = 2 * 3.14159265358979323846;
            const double root = std::asin(-vc / r);
            const double lo = std::min(from, to), hi = std::max(from, to);
            for (double base : {root, 3.14159265358979323846 - root})
                for (double th = base + kTwoPi * std::floor((lo - base) / kTwoPi); th < hi; th += kTwoPi)
                    if (th > lo) at.push_back(th);
        }
        std::sort(at.begin(), at.end());
        auto F = [&](double th) { return r * vc * std::cos(th) - r * r * (th / 2 - std::sin(2 * th) / 4); };
        double sum = 0;
        for (std::size_t i = 0; i + 1 < at.size(); ++i) {
            const double mid = (at[i] + at[i + 1]) / 2;
            if (vc + r * std::sin(mid) > 0) sum += F(at[i + 1]) - F(at[i]);
        }
        return sweep >= 0 ? sum : -sum;
    };
    double area = 0;
    for (const Sub& s : p.subs) {
        std::vector<const Loop*> loops{&s.outline};
        for (const Loop& c : s.cutouts) loops.push_back(&c);
        for (const Loop* l : loops)
            for (const Edge& e : *l) area -= hand * across(e);
    }
    return area;
}

double ChordLength(const Piece& p, const CutLine& line) {
    std::vector<Crossing> xs = Crossings(p, line);
    std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
    // A crossing at a corner is met by both its edges: once is enough.
    std::vector<double> ts;
    for (const Crossing& x : xs)
        if (ts.empty() || x.t - ts.back() > Tol()) ts.push_back(x.t);
    double length = 0;
    for (std::size_t i = 0; i + 1 < ts.size(); i += 2) length += ts[i + 1] - ts[i];
    return length;
}

}  // namespace fold_detail
