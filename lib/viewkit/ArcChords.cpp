// The chord count of an arc, apart from the drawing: a program that only
// computes outlines (a flat part written to a file) needs no window for it.
#include "lib/viewkit/ViewDraw.h"

#include <algorithm>
#include <cmath>

namespace viewkit {
namespace {

constexpr double kChordTwoPi = 6.283185307179586;
// How far (pixels) a chord of an arc may lie from it, and the most chords of
// a full turn, which keeps a huge arc through the view bounded.
constexpr double kChordTolerance = 0.25;
constexpr double kMostChordsPerTurn = 2048.0;

}  // namespace

int SmoothArcChords(double pixelRadius, double sweep, int least) {
    const double a = std::fabs(sweep), r = pixelRadius;
    if (!(a > 0.0) || !(r > kChordTolerance) || !std::isfinite(a) || !std::isfinite(r)) return least;
    // A chord spanning the angle t lies r (1 - cos(t / 2)) inside its arc:
    // the widest angle whose chord stays within the tolerance.
    const double widest = 4.0 * std::asin(std::sqrt(kChordTolerance / (2.0 * r)));
    double n = std::ceil(a / widest - 1e-9);
    n = std::min(n, std::ceil(kMostChordsPerTurn * a / kChordTwoPi));
    n = std::min(n, 1e6);
    return std::max(least, static_cast<int>(n));
}

}  // namespace viewkit
