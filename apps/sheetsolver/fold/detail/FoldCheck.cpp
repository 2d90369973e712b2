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
    Piece forward, reverse;
    int tags = 1 << 20;
    if (SplitPiece(p, line, nullptr, 3, 2, &tags, &forward, &reverse) > 0) return PieceArea(reverse);
    // Not cut: all of it on one side.
    for (const Sub& s : p.subs)
        for (const Edge& e : s.outline)
            if (std::fabs(line.Side(e.S())) > Tol()) return line.Side(e.S()) > 0 ? PieceArea(p) : 0.0;
    return 0.0;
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
