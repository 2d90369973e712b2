// Punch hit patterns of the action builder: circles, lines, arcs and grids of
// hits, shear-proof lines, nibbling, and the patterns that replay the code
// before them at every point (G126 to G137).
#include <cmath>

#include "runtime/gcodelexer/MachineAction.h"
#include "runtime/gcodelexer/MachineActionBuilder.h"
#include "runtime/gcodelexer/NCCode.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180.0;
// Distances along a nibbled line are compared within this tolerance, so a
// pitch that divides the length exactly also hits its end.
constexpr double kLineTolerance = 0.0001;

double Sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

// Index angles stay within one turn either way (as many turns taken off at
// once as repeated subtraction would, so a huge angle costs no loop).
double ReduceAngle(double a) {
    if (a > 360.0) a -= 360.0 * std::ceil((a - 360.0) / 360.0);
    if (a < -360.0) a += 360.0 * std::ceil((-360.0 - a) / 360.0);
    return a;
}

// Codes whose K is read as an integer; the others hold it as a number.
bool KIsInteger(int type) {
    switch (type) {
        case 26: case 28: case 29: case 36: case 37: case 126: case 128: case 129: case 136: case 137:
            return true;
        default:
            return false;
    }
}

}  // namespace

void MachineActionBuilder::BasePoint(double& x, double& y) const {
    if (m_state.patternOriginSet) {
        x = m_state.patternOriginX;
        y = m_state.patternOriginY;
    } else {
        x = m_state.currentX;
        y = m_state.currentY;
    }
}

// `count` hits on the arc of radius I about the base point, from the angle J
// on by `step` degrees, the tool's index angle C turning with them.
void MachineActionBuilder::ArcHits(INCCode* code, int count, double step) {
    double bx, by;
    BasePoint(bx, by);
    const double radius = CodeDouble(code, "I");
    const double start = CodeDouble(code, "J");
    const double c = CodeDouble(code, "C");
    for (int i = 1; i <= count; ++i) {
        const double a = (start + (i - 1) * step) * kDegree;
        Hit(code, bx + radius * std::cos(a), by + radius * std::sin(a), i == 1, i == count,
            ReduceAngle(c + (i - 1) * step));
    }
}

// One hit of a pattern. Every hit but the last looks ahead to the pattern
// code itself; the last one to the code after it. The tool number applies to
// the first hit only.
void MachineActionBuilder::Hit(INCCode* code, double x, double y, bool first, bool last,
                               double indexAngle, int repeat) {
    if (m_stopped) return;
    INCCode* after = m_state.nextCode;
    MachineAction* a = NewAction();
    a->SetRepeatCount(repeat);
    m_state.ChangeTool(first && code->HasValue("T"), code->HasValue("C"), CodeLong(code, "T"), indexAngle);
    m_state.MoveTo(x, y);
    m_state.SetCurrentCode(code);
    m_state.punchOn = true;
    m_state.SetNextCode(last ? after : code);
    m_state.Publish(*a);
    m_state.SetNextCode(after);
    Append(a);
}

int MachineActionBuilder::OnG26(INCCode* code) {
    const int k = CodeLong(code, "K");
    if (k >= 1 && Room(code, k)) {
        double bx, by;
        BasePoint(bx, by);
        const double radius = CodeDouble(code, "I");
        const double step = 360.0 / k;
        const double c = CodeDouble(code, "C");
        double angle = CodeDouble(code, "J");
        for (int i = 1; i <= k; ++i) {
            Hit(code, bx + radius * std::cos(angle * kDegree), by + radius * std::sin(angle * kDegree), i == 1,
                i == k, ReduceAngle(c + (i - 1) * step));
            angle += step;
        }
    }
    m_state.patternOriginSet = false;
    return 0;
}

int MachineActionBuilder::OnG28(INCCode* code) {
    const int k = CodeLong(code, "K");
    if (k >= 1 && Room(code, k)) {
        double bx, by;
        BasePoint(bx, by);
        const double pitch = CodeDouble(code, "I");
        const double angle = CodeDouble(code, "J") * kDegree;
        const double c = CodeDouble(code, "C");
        for (int i = 1; i <= k; ++i) {
            Hit(code, bx + i * pitch * std::cos(angle), by + i * pitch * std::sin(angle), i == 1, i == k, c);
        }
    }
    m_state.patternOriginSet = false;
    return 0;
}

int MachineActionBuilder::OnG29(INCCode* code) {
    const int k = CodeLong(code, "K");
    if (k >= 1 && Room(code, k)) ArcHits(code, k, CodeDouble(code, "P"));
    m_state.patternOriginSet = false;
    return 0;
}

// G36 runs rows along X, G37 columns along Y; the line direction turns back
// on every other row (column). The hit at the base point itself is left out.
int MachineActionBuilder::OnGrid(INCCode* code) {
    const int p = CodeLong(code, "P");
    const int k = CodeLong(code, "K");
    if (p >= 0 && k >= 0 && Room(code, (p + 1.0) * (k + 1.0) - 1.0)) {
        double bx, by;
        BasePoint(bx, by);
        const double pi = CodeDouble(code, "I");
        const double pj = CodeDouble(code, "J");
        const double c = CodeDouble(code, "C");
        const bool rows = code->GetCodeType() == 36;
        const int outerCount = rows ? k : p;
        const int innerCount = rows ? p : k;
        const double outerPitch = rows ? pj : pi;
        const double innerPitch = rows ? pi : pj;
        double lineStart = rows ? bx : by;
        bool first = true;
        for (int o = 0; o <= outerCount; ++o) {
            const double across = (rows ? by : bx) + o * outerPitch;
            const double dir = (o % 2 == 0) ? 1.0 : -1.0;
            double along = lineStart;
            for (int i = 0; i <= innerCount; ++i) {
                along = lineStart + dir * i * innerPitch;
                if (o == 0 && i == 0) continue;
                const bool last = o == outerCount && i == innerCount;
                Hit(code, rows ? along : across, rows ? across : along, first, last, c);
                first = false;
            }
            lineStart = along;
        }
    }
    m_state.patternOriginSet = false;
    return 0;
}

// Shear proof: overlapping hits of a rectangular tool along a straight cut.
int MachineActionBuilder::OnG66(INCCode* code) {
    const double length = CodeDouble(code, "I");
    const double theta = CodeDouble(code, "J") * kDegree;
    const double p = CodeDouble(code, "P");
    const double toolLength = std::fabs(p);
    const bool hasQ = code->HasValue("Q");
    const double q = hasQ ? CodeDouble(code, "Q") : p;
    const double extension = CodeDouble(code, "D");
    const double cover = length + 2 * extension;
    const double count = toolLength > 0 ? std::floor(cover / toolLength) : 0.0;
    if (!(toolLength > 0) || !(count >= 1)) {
        Error(code, "the tool length P does not fit the line length I; block skipped");
        m_state.patternOriginSet = false;
        return 1;
    }
    if (Room(code, count + 2)) {
        int n = static_cast<int>(count);
        double pitch = (cover - toolLength) / n;
        if (pitch > toolLength - 0.001) {
            ++n;
            pitch = (cover - toolLength) / n;
        }
        double bx, by;
        BasePoint(bx, by);
        const double side = theta + Sign(q) * kPi / 2;
        const double width = std::fabs(q);
        const double fx = bx + width / 2 * std::cos(side) + (toolLength / 2 - extension) * std::cos(theta);
        const double fy = by + width / 2 * std::sin(side) + (toolLength / 2 - extension) * std::sin(theta);
        const double c = CodeDouble(code, "C");
        for (int i = 0; i <= n; ++i) {
            Hit(code, fx + i * pitch * std::cos(theta), fy + i * pitch * std::sin(theta), i == 0, i == n, c);
        }
    }
    m_state.patternOriginSet = false;
    return 0;
}

// Angular step of hits a pitch Q apart on an arc of radius I, in degrees,
// turning the way the sweep K turns. False when there is none.
static bool ArcStep(INCCode* code, double& step) {
    const double radius = CodeDouble(code, "I");
    const double pitch = CodeDouble(code, "Q");
    if (!(radius != 0) || !(pitch > 0)) return false;
    step = pitch / std::fabs(radius) * 180.0 / kPi;
    return std::isfinite(step) && step > 0;
}

// The hits of an arc run over the sweep K, ArcStep apart, both ends hit
// unless the sweep closes the circle; `turn` is the step signed the way K
// turns. False when there is no step.
static bool ArcRun(INCCode* code, double& hits, double& turn) {
    double step = 0;
    if (!ArcStep(code, step)) return false;
    const double sweep = CodeDouble(code, "K");
    turn = sweep < 0 ? -step : step;
    hits = std::ceil(std::fabs(sweep) / step) + (std::fabs(sweep) < 360.0 ? 1 : 0);
    return true;
}

// Arc nibbling: the first hit, one action standing for the hits between, and
// the last hit. The tool's index angle turns with the hits.
int MachineActionBuilder::OnG68(INCCode* code) {
    double hits = 0, turn = 0;
    if (!ArcRun(code, hits, turn)) {
        Error(code, "radius I and pitch Q must give a positive step; block skipped");
        return 1;
    }
    if (!(hits >= 3) || !(hits <= 2147483647.0)) {
        Error(code, "an arc nibbling run needs at least 3 hits; block skipped");
        return 1;
    }
    if (!Room(code, 3)) return 1;
    const int n = static_cast<int>(hits);
    double bx, by;
    BasePoint(bx, by);
    const double radius = CodeDouble(code, "I");
    const double start = CodeDouble(code, "J");
    const double c = CodeDouble(code, "C");
    auto at = [&](double k, double& x, double& y) {
        const double a = (start + k * turn) * kDegree;
        x = bx + radius * std::cos(a);
        y = by + radius * std::sin(a);
    };
    double x, y;
    at(0, x, y);
    Hit(code, x, y, true, false, c);
    at(1, x, y);
    Hit(code, x, y, false, false, ReduceAngle(c + turn), n - 2);
    at(n - 1, x, y);
    Hit(code, x, y, false, true, ReduceAngle(c + (n - 1) * turn));
    return 0;
}

// G69 (line nibbling) and G79 (punched line): hits every pitch Q along the
// line of length I; nibbling adds one more hit past the end when the pitch
// does not divide the length.
int MachineActionBuilder::OnLineNibble(INCCode* code) {
    const bool nibble = code->GetCodeType() == 69;
    const double length = CodeDouble(code, "I");
    const double pitch = CodeDouble(code, "Q");
    if (!(pitch > 0)) {
        Error(code, "the pitch Q must be positive; block skipped");
        return 1;
    }
    if (!(length >= 0)) return 0;
    const double count = std::floor((length + kLineTolerance) / pitch) + 1;
    if (!Room(code, count + 1)) return 1;
    const int n = static_cast<int>(count);
    const double angle = CodeDouble(code, "J");
    const double theta = angle * kDegree;
    const double p = CodeDouble(code, "P");
    const double side = (angle + Sign(p) * 90.0) * kDegree;
    double bx, by;
    BasePoint(bx, by);
    const double sx = bx + std::fabs(p) / 2 * std::cos(side);
    const double sy = by + std::fabs(p) / 2 * std::sin(side);
    const double c = CodeDouble(code, "C");
    const double lastDistance = (n - 1) * pitch;
    const bool extra = nibble && lastDistance < length - kLineTolerance;
    const int total = n + (extra ? 1 : 0);
    for (int i = 0; i < total; ++i) {
        const double d = i * pitch;
        const bool atEnd = std::fabs(d - length) < kLineTolerance;
        Hit(code, sx + d * std::cos(theta), sy + d * std::sin(theta), i == 0, atEnd, c);
    }
    return 0;
}

int MachineActionBuilder::OnG78(INCCode* code) {
    double hits = 0, turn = 0;
    if (!ArcRun(code, hits, turn)) {
        Error(code, "radius I and pitch Q must give a positive step; block skipped");
        return 1;
    }
    if (!(hits >= 1)) return 0;
    if (!Room(code, hits)) return 1;
    ArcHits(code, static_cast<int>(hits), turn);
    return 0;
}

// The replayed code gets each point as its X and Y and runs its own handler
// there; it keeps the last point afterwards. Points are placed without the
// offsets, which the replayed handler adds once.
int MachineActionBuilder::OnReplay(INCCode* code) {
    INCCode* replayed = m_state.currentCode;
    if (replayed == nullptr) {
        Error(code, "no code before the pattern to repeat");
        return 1;
    }
    const int type = code->GetCodeType();
    double dx, dy;
    OffsetOf(dx, dy);
    const double cx = ProgramCoordinate(code, "X", m_state.currentX - dx);
    const double cy = ProgramCoordinate(code, "Y", m_state.currentY - dy);
    const double i = CodeDouble(code, "I");
    const int k = CodeLong(code, "K");

    struct Point {
        double x, y, angleOffset;
    };
    std::vector<Point> points;
    auto reserve = [&](double count) { return count >= 0 && Room(code, count); };
    if (type == 126 || type == 129) {
        const double step = type == 126 ? (k > 0 ? 360.0 / k : 0.0) : CodeDouble(code, "P");
        const double j = CodeDouble(code, "J");
        if (k > 0 && reserve(k)) {
            for (int n = 0; n < k; ++n) {
                const double a = (j + n * step) * kDegree;
                points.push_back({cx + i * std::cos(a), cy + i * std::sin(a), n * step});
            }
        }
    } else if (type == 128) {
        const double a = CodeDouble(code, "J") * kDegree;
        if (k >= 0 && reserve(k + 1.0)) {
            for (int n = 0; n <= k; ++n) points.push_back({cx + n * i * std::cos(a), cy + n * i * std::sin(a), 0});
        }
    } else {
        // G136 rows along the angle Q, G137 columns across it.
        const int p = CodeLong(code, "P");
        const double j = CodeDouble(code, "J");
        const double q = CodeDouble(code, "Q") * kDegree;
        const bool rows = type == 136;
        if (p >= 0 && k >= 0 && reserve((p + 1.0) * (k + 1.0))) {
            const int outerCount = rows ? k : p;
            const int innerCount = rows ? p : k;
            const double lineAngle = rows ? q : q + kPi / 2;
            const double pitch = rows ? std::fabs(i) : std::fabs(j);
            const double sense = (rows ? i : j) > 0 ? 1.0 : -1.0;
            const double stepAngle = rows ? q + kPi / 2 : q;
            const double stepLength = rows ? j : i;
            double sx = cx, sy = cy;
            for (int o = 0; o <= outerCount; ++o) {
                const double dir = (o % 2 == 0 ? 1.0 : -1.0) * sense;
                double px = sx, py = sy;
                for (int n = 0; n <= innerCount; ++n) {
                    px = sx + dir * n * pitch * std::cos(lineAngle);
                    py = sy + dir * n * pitch * std::sin(lineAngle);
                    points.push_back({px, py, 0});
                }
                sx = px + stepLength * std::cos(stepAngle);
                sy = py + stepLength * std::sin(stepAngle);
            }
        }
    }

    const bool turnsK = (type == 126 || type == 129) && CodeDouble(replayed, "I") < 0;
    const bool kInteger = KIsInteger(replayed->GetCodeType());
    const double kBefore = kInteger ? CodeLong(replayed, "K") : CodeDouble(replayed, "K");
    const bool wasLast = m_lastRepetition;
    m_lastRepetition = false;
    for (std::size_t n = 0; n < points.size() && !m_stopped; ++n) {
        SetCodeDouble(replayed, "X", points[n].x);
        SetCodeDouble(replayed, "Y", points[n].y);
        if (turnsK && replayed->HasValue("K")) {
            const double value = kBefore + points[n].angleOffset;
            if (kInteger) {
                SetCodeLong(replayed, "K", static_cast<std::int32_t>(value));
            } else {
                SetCodeDouble(replayed, "K", value);
            }
        }
        if (n + 1 == points.size()) m_lastRepetition = true;
        CodeList scratch(1, replayed);
        const bool wasPlaced = m_pointsPlaced;
        m_pointsPlaced = true;
        Walk(scratch, ListKind::Scratch);
        m_pointsPlaced = wasPlaced;
    }
    m_lastRepetition = wasLast;
    return 0;
}
