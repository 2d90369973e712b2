// The angle kinds: between two legs (4), and a line's angle to the
// horizontal (5) or vertical (6) axis, drawn as a kind-4 record.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/outwriter/DimPrimitives.h"
#include "exchange/outwriter/DimRecord.h"
#include "lib/geometry/Box2d.h"
#include "lib/geometry/Vector2d.h"
#include "platform/core/Crt.h"

namespace outwriter {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

// Lifts a negative angle by whole turns, so -pi/2 becomes 3 pi/2; an angle already at or above a
// full turn is not reduced.
double Positive(double a) {
    while (a < 0) a += kTwoPi;
    return a;
}

Point2d At(const Point2d& p, double angle, double r = 1.0) {
    return Point2d(p.x() + r * std::cos(angle), p.y() + r * std::sin(angle));
}

}  // namespace

// Replaces the axis by a second leg from p1 and lets DrawAngular do the rest. The work is done on
// a copy, so the record keeps its points and flags; flags outside 1 to 4 draw nothing and return
// 0.
int DimRecord::DrawAngleToAxis(DimScreen* w, std::FILE* f) const {
    double phi = std::atan2(p2.y() - p1.y(), p2.x() - p1.x());
    DimRecord copy = *this;
    if (dimType == 5) {
        phi = Positive(phi);
        // U is the line's end pointing into the upper half, D the opposite one, so the order of p1
        // and p2 does not alter the choice: 200 degrees gives U = 380 (that is 20) and D = 200.
        const double U = phi <= kPi ? phi : phi + kPi, D = phi <= kPi ? phi + kPi : phi;
        switch (dimFlags) {
        // The flag picks one of four wedges. A line at 30 degrees gives 30, 150, 30 and 150 for
        // flags 1 to 4.
        case 1: copy.p2 = At(p1, U); copy.p3 = At(p1, 0); break;
        case 2: copy.p2 = At(p1, U); copy.p3 = At(p1, kPi); break;
        case 3: copy.p2 = At(p1, D); copy.p3 = At(p1, kPi); break;
        case 4: copy.p2 = At(p1, D); copy.p3 = At(p1, 0); break;
        default: return 0;
        }
    } else {
        while (phi < -kPi / 2) phi += kTwoPi;
        // phi now lies from -pi/2 up to 3 pi/2; R is the end pointing right and L the one pointing
        // left.
        const double R = phi < kPi / 2 ? phi : phi + kPi, L = phi < kPi / 2 ? phi + kPi : phi;
        switch (dimFlags) {
        case 1: copy.p2 = At(p1, R); copy.p3 = At(p1, kPi / 2); break;
        case 2: copy.p2 = At(p1, kPi / 2); copy.p3 = At(p1, L); break;
        case 3: copy.p2 = At(p1, L); copy.p3 = At(p1, -kPi / 2); break;
        case 4: copy.p2 = At(p1, -kPi / 2); copy.p3 = At(p1, R); break;
        default: return 0;
        }
    }
    // The legs already bound the chosen wedge; a 2 left here would make DrawAngular measure the
    // rest of the full turn.
    copy.dimFlags = 1;
    return copy.DrawAngular(w, f);
}

int DimRecord::DrawAngular(DimScreen* w, std::FILE* f) const {
    const double h = textHeight, a = h / 5;
    const Point2d& t = textPt;
    Vector2d u2(p2.x() - p1.x(), p2.y() - p1.y()), u3(p3.x() - p1.x(), p3.y() - p1.y()),
        ut(t.x() - p1.x(), t.y() - p1.y());
    const double r = std::hypot(ut.x(), ut.y());
    const double l2 = std::hypot(u2.x(), u2.y()), l3 = std::hypot(u3.x(), u3.y());
    // A leg or a text on the vertex has no direction.
    if (!(r > 0) || !(l2 > 0) || !(l3 > 0)) return 0;
    u2 = Vector2d(u2.x() / l2, u2.y() / l2);
    u3 = Vector2d(u3.x() / l3, u3.y() / l3);
    ut = Vector2d(ut.x() / r, ut.y() / r);
    // Rounding can push the product of two unit vectors just past 1, where acos would give NaN.
    auto acosClamped = [](double c) { return std::acos(std::max(-1.0, std::min(1.0, c))); };
    const double alpha = acosClamped(u2.x() * u3.x() + u2.y() * u3.y());
    const double b2 = acosClamped(u2.x() * ut.x() + u2.y() * ut.y());
    const double b3 = acosClamped(u3.x() * ut.x() + u3.y() * ut.y());
    const double value = dimFlags == 2 ? kTwoPi - alpha : alpha;
    const std::string text = plat::FormatC("%6.3f", value * 180.0 / kPi);
    const double tw = DimTextWidth(text, h);
    // The text lies between the legs when its angles to them add up to the angle itself. For legs
    // at 0 and 90 degrees, a text at 30 gives 30 + 60 = 90, one at 120 gives 120 + 30 = 150.
    const bool inside = b2 + b3 <= alpha + 0.0001;
    const double th2 = Positive(std::atan2(u2.y(), u2.x())), th3 = Positive(std::atan2(u3.y(), u3.x()));
    const double lo = th2 <= th3 ? th2 : th3, hi = th2 <= th3 ? th3 : th2, span = hi - lo;
    double start, end;
    // Picks the arc that passes through the text. Legs at 10 and 350 degrees with the text between
    // them have a span of 340, so the arc runs from 350 to 370 across zero.
    if (inside == (span < kPi)) {
        start = lo;
        end = hi;
    } else {
        start = hi;
        end = lo + kTwoPi;
    }
    std::vector<std::pair<double, double>> arcs;
    if ((dimFlags == 1 && inside) || (dimFlags == 2 && !inside)) {
        arcs.emplace_back(start, end);
    } else {
        // The text is outside the measured angle, so only 15 degrees of arc are drawn next to each
        // leg, on the text's side.
        arcs.emplace_back(start, start + kPi / 12);
        arcs.emplace_back(end - kPi / 12, end);
    }
    Box2d box;
    {
        const double k = 8 * h / 15, b = 7 * h / 10;
        box.Set(Point2d(t.x() - k, t.y() - b), Point2d(t.x() + k + a, t.y() + b));
    }
    auto arcPart = [&](double s, double e) {
        // An empty piece counts as drawn, so a box edge falling on an arc end does not stop the
        // dimension.
        if (!(e > s)) return true;
        if (w) {
            w->Arc(p1, r, DimNormalizeAngle(s), e - s);
            return true;
        }
        if (!DxfWriteArc(f)) return false;
        DxfWriteArcBody(f, p1, r, static_cast<float>(DimNormalizeAngle(s)), static_cast<float>(e));
        return true;
    };
    for (const auto& [s, e] : arcs) {
        std::vector<double> in;
        const int n = DimArcInsideBox(p1, box, r, s, e, &in);
        if (n <= 0) {
            // Not through the box (or, for 0, wholly inside it: the caller
            // draws it whole).
            if (!arcPart(s, e)) return 0;
            continue;
        }
        double from = s;
        // The angles come in pairs, into the box and out of it, and only the stretches between
        // pairs are drawn: an arc from 0 to 90 degrees with the box at 40 to 50 leaves 0 to 40 and
        // 50 to 90.
        for (std::size_t i = 0; i + 1 < in.size(); i += 2) {
            if (!arcPart(from, in[i])) return 0;
            from = in[i + 1];
        }
        if (!arcPart(from, e)) return 0;
    }
    // Rays, then arrows, then the text.
    const Point2d ray2(p1.x() + (r + a) * u2.x(), p1.y() + (r + a) * u2.y());
    const Point2d ray3(p1.x() + (r + a) * u3.x(), p1.y() + (r + a) * u3.y());
    auto line = [&](const Point2d& p, const Point2d& q) {
        if (w) {
            w->Line(p, q);
            return true;
        }
        return DxfWriteSegment(f, p, q) != 0;
    };
    if (!line(p1, ray2) || !line(p1, ray3)) return 0;
    const Vector2d n2(-u2.y(), u2.x()), n3(-u3.y(), u3.x());
    const double z = u2.x() * u3.y() - u2.y() * u3.x();
    // z is positive when p3's leg lies counter-clockwise from p2's. With the text inside, the
    // arrows point out of the wedge; otherwise they point into it. Legs at 0 and 90 degrees with
    // the text inside give (0, -1) and (-1, 0).
    const double s2 = (inside == (z < 0)) ? 1.0 : -1.0;
    const Vector2d d2(n2.x() * s2, n2.y() * s2), d3(-n3.x() * s2, -n3.y() * s2);
    const Point2d R2(p1.x() + r * u2.x(), p1.y() + r * u2.y()), R3(p1.x() + r * u3.x(), p1.y() + r * u3.y());
    for (const auto& [tip, dir] : {std::pair{R2, d2}, std::pair{R3, d3}}) {
        if (w) {
            w->Arrow(tip, 0.6 * h, dir);
        } else {
            if (!DxfWriteSolid(f)) return 0;
            DxfWriteArrow(f, tip, 0.6 * h, dir);
        }
    }
    const Point2d first(t.x() - tw, t.y() - h / 2);
    if (w) {
        w->Text(text, 1.0, h, first, 0.0);
        return 1;
    }
    return DxfWriteText(f, *this, first, t, text);
}

}  // namespace outwriter
