// Adaptive subdivision of a parametric curve into chords: an interval is
// halved until the chord's midpoint lies within the tolerance of the curve's
// midpoint; pending right halves wait on a stack. Used by the spline pieces
// and by parabola and hyperbola arcs (the readers' B-spline conversion too).
#pragma once

#include <cmath>
#include <vector>

#include "lib/geometry/Point3d.h"

namespace imp::detail {

// Emits the end of every accepted interval except the last (whose end is
// the caller's P1). eval(t) gives the curve point; emit(p) returns false to
// stop (a failed write). Returns false when stopped. Depth and point count
// are bounded, so a curve that never flattens (a NaN, a cusp) still ends.
template <class Eval, class Emit>
bool Subdivide(double t0, double t1, Point3d p0, Point3d p1, double tolerance, Eval&& eval, Emit&& emit) {
    struct Pending {
        double t;
        Point3d p;
    };
    constexpr int kMaxDepth = 40;
    constexpr long kMaxPoints = 1000000;
    std::vector<Pending> stack;
    long written = 0;
    for (;;) {
        double tm = (t0 + t1) * 0.5;
        Point3d pm = eval(tm);
        while (static_cast<int>(stack.size()) < kMaxDepth) {
            const Point3d chordMid((p0.x() + p1.x()) * 0.5, (p0.y() + p1.y()) * 0.5, (p0.z() + p1.z()) * 0.5);
            const double d = Distance3d(chordMid, pm);
            if (!(d > tolerance)) break;
            stack.push_back({t1, p1});
            t1 = tm;
            p1 = pm;
            tm = (t0 + t1) * 0.5;
            pm = eval(tm);
        }
        t0 = t1;
        p0 = p1;
        if (stack.empty()) return true;
        if (++written > kMaxPoints) return true;
        if (!emit(p1)) return false;
        t1 = stack.back().t;
        p1 = stack.back().p;
        stack.pop_back();
    }
}

}  // namespace imp::detail
