// Move and arc handlers of the action builder (G00 to G03): path length,
// arc radius, the angle at the junction with the previous move and whether
// that junction is tangent, told to the new action and to the previous one.
#include <cmath>

#include "runtime/gcodelexer/MachineAction.h"
#include "runtime/gcodelexer/MachineActionBuilder.h"
#include "runtime/gcodelexer/NCCode.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
// A junction is tangent when the cosine of its angle is this close to 1.
constexpr double kTangentTolerance = 0.0001;
// A sweep this small between a start and an end on one circle is a full turn.
constexpr double kFullTurn = 1e-9;

struct Vec {
    double x, y;
};

// Angle between two directions in degrees, and whether it is tangent. False
// when either direction has no length (a zero move has no direction).
bool Junction(Vec a, Vec b, double& degrees, bool& tangent) {
    const double la = std::hypot(a.x, a.y);
    const double lb = std::hypot(b.x, b.y);
    if (la == 0.0 || lb == 0.0) return false;
    double c = (a.x * b.x + a.y * b.y) / (la * lb);
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    degrees = std::acos(c) / kPi * 180.0;
    tangent = std::fabs(c - 1.0) < kTangentTolerance;
    return true;
}

// Direction of an arc at a point on it, from the radius vector r there.
Vec ArcTangent(Vec r, bool clockwise) { return clockwise ? Vec{r.y, -r.x} : Vec{-r.y, r.x}; }

// Sweep in (0, 2pi] from angle a0 to a1 in the arc's direction.
double Sweep(double a0, double a1, bool clockwise) {
    double s = std::fmod(clockwise ? a0 - a1 : a1 - a0, kTwoPi);
    if (s < 0) s += kTwoPi;
    if (s < kFullTurn) s = kTwoPi;
    return s;
}

}  // namespace

int MachineActionBuilder::MoveG00(INCCode* code, bool offsets) {
    if (m_stopped) return 0;
    double ex, ey;
    Target(code, ex, ey, offsets);
    MachineAction* a = NewAction();
    m_state.MoveTo(ex, ey);
    m_state.SetCurrentCode(code);
    m_state.Publish(*a);
    Append(a);
    return 0;
}

int MachineActionBuilder::MoveG01(INCCode* code, bool offsets) {
    if (m_stopped) return 0;
    MachineAction* a = NewAction();
    a->Set(mv::Pre_Arc_Radius, m_state.arcRadius);
    const double sx = m_state.currentX, sy = m_state.currentY;
    double ex, ey;
    Target(code, ex, ey, offsets);
    const Vec d{ex - sx, ey - sy};
    m_state.cuttingMoveDistance = std::hypot(d.x, d.y);

    INCCode* previous = m_state.currentCode;
    const int previousType = previous != nullptr ? previous->GetCodeType() : -1;
    int junction = 0;
    if (previousType == 4000) {
        // An E code between two moves is not a move: the line joins the code
        // before it, and no junction is examined.
        m_state.currentCode = m_state.previousCode;
    } else {
        m_state.previousEValue = m_state.currentEValue;
        double degrees = 0;
        bool tangent = false;
        if (previousType == 1) {
            const Vec back{CodeDouble(previous, "StartX") - CodeDouble(previous, "EndX"),
                           CodeDouble(previous, "StartY") - CodeDouble(previous, "EndY")};
            if (Junction(back, d, degrees, tangent)) m_state.actionAngle = degrees;
        } else if (previousType == 2 || previousType == 3) {
            const Vec r{CodeDouble(previous, "EndX") - CodeDouble(previous, "CenterX"),
                        CodeDouble(previous, "EndY") - CodeDouble(previous, "CenterY")};
            if (Junction(ArcTangent(r, previousType == 2), d, degrees, tangent)) {
                m_state.actionAngle = degrees;
                if (tangent) junction = 1;
            }
        }
    }
    m_state.startPointSpeedSetting = junction;
    m_state.endPointSpeedSetting = junction;

    SetCodeDouble(code, "EndX", ex);
    SetCodeDouble(code, "EndY", ey);
    SetCodeDouble(code, "StartX", sx);
    SetCodeDouble(code, "StartY", sy);
    if (IMachineAction* last = LastAction()) last->SetDouble("EndPoint_Speed_Setting", m_state.endPointSpeedSetting);
    m_state.MoveTo(ex, ey);
    m_state.SetCurrentCode(code);
    m_state.endPointSpeedSetting = 0;
    m_state.Publish(*a);
    Append(a);
    return 0;
}

// An arc is given by its radius R (a negative R asks for the arc longer than
// a half circle) or by its centre offset I, J from the start. Without an end
// point it is a full circle.
int MachineActionBuilder::MoveArc(INCCode* code, bool clockwise, bool offsets) {
    if (m_stopped) return 0;
    MachineAction* a = NewAction();
    a->Set(mv::Pre_Arc_Radius, m_state.arcRadius);
    const double sx = m_state.currentX, sy = m_state.currentY;
    double ex, ey;
    Target(code, ex, ey, offsets);
    const bool hasEnd = code->HasValue("X") || code->HasValue("Y");
    const double chord = std::hypot(ex - sx, ey - sy);
    const double phi = std::atan2(ey - sy, ex - sx);

    double r = 0, cx = 0, cy = 0, length = 0;
    if (code->HasValue("R")) {
        r = CodeDouble(code, "R");
        const double radius = std::fabs(r);
        const bool longArc = r < 0;
        double half = kPi;
        if (hasEnd && radius > 0) {
            double m = chord * 0.5 / radius;
            // A half circle (the laser cycles' ends) has a chord of exactly
            // the diameter; asin is so steep there that the rounding of a
            // unit conversion would change its length by 1e-7.
            if (std::fabs(m) > 1 - 1e-12) m = 1;
            half = std::fabs(std::asin(m));
        }
        // The centre lies on the right of the chord for a short clockwise arc
        // and on the left for a short counter-clockwise one; a long arc has
        // it on the other side.
        const bool left = clockwise == longArc;
        const double psi = left ? phi + (kPi / 2 - half) : phi - (kPi / 2 - half);
        cx = sx + radius * std::cos(psi);
        cy = sy + radius * std::sin(psi);
        if (!hasEnd) {
            length = kTwoPi * radius;
        } else {
            length = radius * (longArc ? kTwoPi - 2 * half : 2 * half);
        }
    } else {
        const double i = CodeDouble(code, "I");
        const double j = CodeDouble(code, "J");
        cx = sx + i;
        cy = sy + j;
        r = std::hypot(i, j);
        if (!hasEnd) {
            length = kTwoPi * r;
        } else {
            // The centre fixes the arc: its sweep, not the shorter arc over
            // the chord, gives the length.
            length = r * Sweep(std::atan2(sy - cy, sx - cx), std::atan2(ey - cy, ex - cx), clockwise);
        }
    }
    m_state.arcRadius = r;
    m_state.cuttingMoveDistance = length;
    int junction = 0;

    const Vec tau = ArcTangent(Vec{sx - cx, sy - cy}, clockwise);
    INCCode* previous = m_state.currentCode;
    const int previousType = previous != nullptr ? previous->GetCodeType() : -1;
    double degrees = 0;
    bool tangent = false;
    if (previousType == 1) {
        const Vec d{CodeDouble(previous, "EndX") - CodeDouble(previous, "StartX"),
                    CodeDouble(previous, "EndY") - CodeDouble(previous, "StartY")};
        if (Junction(d, tau, degrees, tangent)) {
            m_state.actionAngle = degrees;
            if (tangent) junction = 2;
        }
    } else if (previousType == 2 || previousType == 3) {
        const Vec rp{sx - CodeDouble(previous, "CenterX"), sy - CodeDouble(previous, "CenterY")};
        if (Junction(tau, ArcTangent(rp, previousType == 2), degrees, tangent)) {
            m_state.actionAngle = degrees;
            if (tangent) junction = 3;
        }
    }
    m_state.startPointSpeedSetting = junction;
    m_state.endPointSpeedSetting = junction;

    SetCodeDouble(code, "CenterX", cx);
    SetCodeDouble(code, "CenterY", cy);
    SetCodeDouble(code, "EndX", ex);
    SetCodeDouble(code, "EndY", ey);
    if (IMachineAction* last = LastAction()) {
        last->SetDouble("EndPoint_Speed_Setting", m_state.endPointSpeedSetting);
        last->SetDouble("Next_Arc_Radius", r);
    }
    m_state.MoveTo(ex, ey);
    m_state.SetCurrentCode(code);
    m_state.endPointSpeedSetting = 0;
    m_state.Publish(*a);
    Append(a);
    return 0;
}
