// Laser shape cycles of the action builder (G111 rectangle, G112 slot or
// round hole, G113 hole with flats, G114 polygon, G115 curved slot): the
// cutting path of the shape is built around its reference point and run,
// code by code, through the ordinary move, pierce and end-of-cut handlers.
#include <cmath>
#include <memory>

#include "runtime/gcodelexer/MachineActionBuilder.h"
#include "runtime/gcodelexer/NCCodes.h"

namespace {

// Turns one shape code into a series of simple moves. OnShapeCycle works out a pierce point, a
// lead-in end and a list of moves in an unrotated frame whose origin is the reference point.
// CycleMove then turns and shifts each point by m_cycleX, m_cycleY, m_cycleCos and m_cycleSin, so
// those must be set before its first call. The run order is rapid move, pierce, lead-in, contour,
// end of cut, and each handler builds on the position the one before it left.
constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180.0;

struct Pt {
    double x, y;
};

// Positive degrees turn counter-clockwise about the origin: (10, -10) by 90 gives (10, 10).
Pt Rotate(Pt p, double degrees) {
    const double a = degrees * kDegree;
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

// Types are the G numbers; anything but 0, 1 or 2 gives a G03, matching CycleMove, which runs such
// a type counter-clockwise.
std::unique_ptr<INCCode> MakeMove(int type) {
    switch (type) {
        case 0: return std::make_unique<G00_Code>();
        case 1: return std::make_unique<G01_Code>();
        case 2: return std::make_unique<G02_Code>();
        default: return std::make_unique<G03_Code>();
    }
}

}  // namespace

// The builder takes ownership. The codes must outlive their own handler call, since the next move
// reads the previous code's points to work out the junction angle.
INCCode* MachineActionBuilder::OwnCode(INCCode* code) {
    m_ownedCodes.emplace_back(code);
    return code;
}

// One move of the cycle to the shape-frame point (x, y); arcs carry their
// radius; a full circle has no end point.
void MachineActionBuilder::CycleMove(int type, double x, double y, const double* radius, bool endPoint) {
    m_ownedCodes.push_back(MakeMove(type));
    INCCode* code = m_ownedCodes.back().get();
    // Without X and Y, MoveArc takes the full circumference. An end point equal to the start would
    // give a chord of 0 and, with a positive R, a length of 0.
    if (endPoint) {
        SetCodeDouble(code, "X", m_cycleX + x * m_cycleCos - y * m_cycleSin);
        SetCodeDouble(code, "Y", m_cycleY + x * m_cycleSin + y * m_cycleCos);
    }
    // The sign is passed on as it is, because MoveArc reads a negative R as the arc longer than a
    // half circle.
    if (radius != nullptr) SetCodeDouble(code, "R", *radius);
    if (type == 0) {
        MoveG00(code, false);
    } else if (type == 1) {
        MoveG01(code, false);
    } else {
        MoveArc(code, type == 2, false);
    }
}

int MachineActionBuilder::OnShapeCycle(INCCode* code) {
    // A shape without a position cuts nothing here. It only becomes the current code, which
    // OnReplay can then fill with X and Y and run at each pattern point.
    if (!code->HasValue("X") && !code->HasValue("Y")) {
        m_state.SetCurrentCode(code);
        return 0;
    }
    const int type = code->GetCodeType();
    auto has = [&](const char* a) { return code->HasValue(a); };
    auto num = [&](const char* a, double fallback = 0.0) { return CodeDouble(code, a, fallback); };

    const double i = std::fabs(num("I"));
    const double h = num("H");
    const int pierce = has("A") ? CodeLong(code, "A") : 0;

    // The path, in the shape's own frame, after the pierce point p0 and the
    // lead-in end p1.
    struct Move {
        int type;
        Pt to;
        bool hasRadius;
        double radius;
        bool endPoint;
    };
    std::vector<Move> path;
    Pt p0{0, 0}, p1{0, 0};
    auto line = [&](Pt to) { path.push_back({1, to, false, 0, true}); };
    auto arc = [&](int t, Pt to, double r) { path.push_back({t, to, true, r, true}); };

    if (type == 111 || type == 112) {
        const double w = has("J") ? std::fabs(num("J")) : i;
        const double a = i / 2, hw = w / 2;
        const double q = has("Q") ? num("Q") : w / 2;
        p0 = {a - q, 0};
        p1 = {a, 0};
        if (type == 111) {
            const double c = has("R") ? num("R") : (has("C") ? num("C") : 0.0);
            auto corner = [&](Pt to) {
                if (has("R")) {
                    arc(3, to, c);
                } else {
                    line(to);
                }
            };
            if (c == 0) {
                line({a, hw});
                line({-a, hw});
                line({-a, -hw});
                line({a, -hw});
            } else {
                // Each side stops c short of its corner. With I = 40, J = 20 and R = 5 the path
                // runs from (20, 0) to (20, 5), then by an arc to (15, 10). R wins over C when
                // both are given.
                line({a, hw - c});
                corner({a - c, hw});
                line({c - a, hw});
                corner({-a, hw - c});
                line({-a, c - hw});
                corner({c - a, -hw});
                line({a - c, -hw});
                corner({a, c - hw});
            }
            line({a, -h});
        } else if (!has("J")) {
            path.push_back({3, {0, 0}, true, hw, false});
        } else {
            // With I = 30 and J = 10, a is 15 and hw is 5: a quarter arc from (15, 0) to (10, 5),
            // a line to (-10, 5), a half circle to (-10, -5), and so on.
            arc(3, {a - hw, hw}, hw);
            line({hw - a, hw});
            arc(3, {hw - a, -hw}, hw);
            line({a - hw, -hw});
            // The gap H is left on the last arc, short of the contour's start.
            Pt end{a, 0};
            if (h != 0 && hw != 0) {
                // Arc length over radius gives the gap's angle in radians.
                const double alpha = h / hw;
                end = {a - hw + hw * std::cos(alpha), -hw * std::sin(alpha)};
            }
            arc(3, end, hw);
        }
    } else if (type == 113) {
        const double r = i / 2;
        // A one-flat hole gives J as a negative width; its lead is still
        // inward, half that width.
        const double q = has("Q") ? num("Q") : (has("J") ? std::fabs(num("J")) / 2 : i / 2);
        // Equal steps of e in X and Y make the lead a 45 degree diagonal of length q.
        const double e = std::cos(45.0 * kDegree) * q;
        if (!has("J") || num("J") <= 0) {
            const double f = has("J") ? std::fabs(num("J")) - r : r;
            // The clamp at 0 keeps a negative difference from turning d into NaN. With I = 20 and
            // J = -15, r is 10, f is 5 and d is about 8.66.
            const double d = std::sqrt(std::fmax(0.0, r * r - f * f));
            p0 = {-d + e, f - e};
            p1 = {-d, f};
            arc(3, {d, f}, -r);  // the long arc around the hole
            line({h - d, f});
        } else {
            const double half = num("J") / 2;
            // d is half the length of each flat: I = 20 and J = 12 give r = 10, half = 6 and d =
            // 8.
            const double d = std::sqrt(std::fmax(0.0, r * r - half * half));
            p0 = {-d + e, half - e};
            p1 = {-d, half};
            arc(3, {-d, -half}, r);
            line({d, -half});
            arc(3, {d, half}, r);
            line({h - d, half});
        }
    } else if (type == 114) {
        const int n = has("J") ? CodeLong(code, "J") : 6;
        // Must come before the division by n; two sides would also put the tangent below at 90
        // degrees.
        if (n < 3) {
            Error(code, "a polygon needs at least 3 sides; block skipped");
            return 1;
        }
        const double rho = i;
        const double step = 360.0 / n;
        const double u = rho * std::tan(step / 2 * kDegree);
        const double q = has("Q") ? num("Q") : static_cast<double>(n / 2);
        const double c = has("R") ? num("R") : (has("C") ? num("C") : 0.0);
        p0 = {0, q - rho};
        p1 = {0, -rho};
        if (c == 0) {
            for (int k = 0; k < n; ++k) line(Rotate({u, -rho}, k * step));
        } else {
            for (int k = 0; k < n; ++k) {
                line(Rotate({u - c, -rho}, k * step));
                const Pt to = Rotate({c - u, -rho}, (k + 1) * step);
                if (has("R")) {
                    arc(3, to, c);
                } else {
                    line(to);
                }
            }
        }
        line({-h, -rho});
    } else {  // 115, the curved slot
        const double phi = i / 2 * kDegree;
        const double w = has("J") ? num("J") : 6.0;
        const double rc = num("R");
        const double q = has("Q") ? num("Q") : w / 2;
        // The arcs' common centre lies rc below the reference point, so the reference point is the
        // middle of the slot's centre line.
        const Pt o{0, -rc};
        const double ri = rc - w / 2, ro = rc + w / 2;
        auto on = [&](double radius, double side) {
            return Pt{o.x + radius * side * std::sin(phi), o.y + radius * std::cos(phi)};
        };
        p0 = {0, q - w / 2};
        p1 = {0, -w / 2};
        // The inner edge runs clockwise and the rest counter-clockwise, which keeps the whole
        // contour going one way round the slot.
        arc(2, on(ri, 1), ri);
        arc(3, on(ro, 1), w / 2);
        arc(3, on(ro, -1), ro);
        arc(3, on(ri, -1), w / 2);
        Pt end = p1;
        if (h != 0 && ri != 0) {
            const double alpha = h / ri;
            end = {o.x - ri * std::sin(alpha), o.y + ri * std::cos(alpha)};
        }
        arc(2, end, ri);
    }

    double x, y;
    Target(code, x, y);
    m_cycleX = x;
    m_cycleY = y;
    const double k = num("K") * kDegree;
    m_cycleCos = std::cos(k);
    m_cycleSin = std::sin(k);

    // Room is asked for the whole cycle before the first move, so a refusal leaves no partial
    // contour. The 4 are the rapid move, pierce, lead-in and end of cut; a plain rectangle asks
    // for 5 + 4 = 9.
    if (!Room(code, path.size() + 4.0)) return 1;
    CycleMove(0, p0.x, p0.y);
    auto* m103 = static_cast<M103_Code*>(OwnCode(new M103_Code));
    SetCodeLong(m103, "E", 101);
    SetCodeLong(m103, "A", pierce);
    OnM103(m103);
    CycleMove(1, p1.x, p1.y);
    for (const Move& m : path) CycleMove(m.type, m.to.x, m.to.y, m.hasRadius ? &m.radius : nullptr, m.endPoint);
    OnM104(OwnCode(new M104_Code));
    return 0;
}
