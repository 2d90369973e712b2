/*
 * Supplies the plane geometry and the DXF group writing that dimensions are put together from. The
 * geometry side turns directions into angles, maps local points into the drawing, builds
 * arrowheads and trims segments, circles and arcs against a box, with DimOutcodeMargin as the
 * shared inside test. The DXF side writes a group code on one line and its value on the next; an
 * entity's head has to come first and its coordinates straight after. One value is shared between
 * calls, the pending text rotation, which DxfWriteText uses up.
 */
#include "exchange/outwriter/DimPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "exchange/outwriter/DimRecord.h"
#include "lib/geometry/GlobalTolerance.h"
#include "platform/core/Crt.h"

namespace outwriter {
namespace {

constexpr double kPi = 3.141592653589793;
double g_nextRotation = 0.0;

// The CR LF is written explicitly, so the stream has to be in binary mode; a Windows text-mode
// stream would turn it into CR CR LF.
bool Put(std::FILE* f, const char* line) { return std::fputs(line, f) >= 0 && std::fputs("\r\n", f) >= 0; }

bool PutNumber(std::FILE* f, double v, int decimals = 4) {
    return Put(f, plat::FormatC("%.*f", decimals, v).c_str());
}

// Linetype BYBLOCK and colour 0 let the entity take its look from the block reference that shows
// it.
bool Head(std::FILE* f, const char* entity) {
    return Put(f, "  0") && Put(f, entity) && Put(f, "  8") && Put(f, "0") && Put(f, "  6") && Put(f, "BYBLOCK") &&
           Put(f, " 62") && Put(f, "      0");
}

}  // namespace

double DimTextWidth(const std::string& text, double height) {
    return static_cast<double>(text.size()) * 2.0 * height / 3.0;
}

double DimDirectionAngle(const Point2d& a, const Point2d& b) {
    // Nearly coincident points have no usable direction, so rounding noise is not turned into an
    // arbitrary angle.
    if (NearlyEqual(a.x(), b.x(), GlobalCoordTolerance) && NearlyEqual(a.y(), b.y(), GlobalCoordTolerance)) return 0.0;
    return std::atan2(b.y() - a.y(), b.x() - a.x());
}

double DimVectorAngle(const Vector2d& v) {
    // Without this test a negative zero in x would make atan2 return pi.
    if (v.x() == 0.0 && v.y() == 0.0) return 0.0;
    return std::atan2(v.y(), v.x());
}

// Rotates q by d and then shifts it to origin. d must have unit length, or the result is scaled
// too. With d = (0, 1), the local point (2, 0) lands at origin + (0, 2).
Point2d DimFrameToWorld(const Point2d& origin, const Vector2d& d, const Point2d& q) {
    return Point2d(origin.x() + q.x() * d.x() - q.y() * d.y(), origin.y() + q.x() * d.y() + q.y() * d.x());
}

void DimArrowCorners(const Point2d& tip, double size, const Vector2d& direction, Point2d c[3]) {
    // 0.9659 and 0.2588 are the cosine and sine of 15 degrees, so each barb lies size behind the
    // tip, 15 degrees off the shaft, given a unit direction.
    c[0] = DimFrameToWorld(tip, direction, Point2d(-0.9659 * size, 0.2588 * size));
    c[1] = tip;
    c[2] = DimFrameToWorld(tip, direction, Point2d(-0.9659 * size, -0.2588 * size));
}

FontPlacement FontTextPlacement(float angle, int t, bool print) {
    FontPlacement p;
    const float e = angle / static_cast<float>(kPi) * 1800.0f;
    float shown = e;
    if (print) {
        // In print, the two sideways ranges are turned by half a turn: about 900 becomes about
        // 2700, and 3000 becomes 1200.
        if (shown >= 450 && shown < 1350) shown += 1800;
        else if (shown >= 2700) shown -= 1800;
    }
    p.escapement = static_cast<int>(shown);
    // Screen offsets are in device y (down); print offsets in y up.
    if (e < 450) {
        p.dx = 0;
        p.dy = print ? t : -t;
    } else if (e < 1350) {
        p.dx = -t;
        p.dy = 0;
    } else if (e < 2700) {
        p.dx = 0;
        p.dy = print ? -t : t;
    } else {
        p.dx = t;
        p.dy = 0;
    }
    return p;
}

void SetNextTextRotation(double degrees) { g_nextRotation = degrees; }

int DxfWriteArrow(std::FILE* f, const Point2d& tip, double size, const Vector2d& direction) {
    Point2d c[3];
    DimArrowCorners(tip, size, direction, c);
    DxfWritePointPair(f, c[0], c[2], 10, 11);
    // A SOLID takes four corners; giving the tip twice makes it a triangle.
    DxfWritePointPair(f, tip, tip, 12, 13);
    return 1;
}

// A point exactly on a side counts as inside. A negative d shrinks the box; if that makes the
// sides pass each other, every point gets a non-zero code.
int DimOutcodeMargin(const Point2d& p, const Box2d& b, double d) {
    int c = 0;
    if (p.x() < b.minX - d) c |= 8;
    else if (p.x() > b.maxX + d) c |= 4;
    if (p.y() < b.minY - d) c |= 2;
    else if (p.y() > b.maxY + d) c |= 1;
    return c;
}

int DimOutcode(const Point2d& p, const Box2d& b) { return DimOutcodeMargin(p, b, 0.0); }

int DimClipSegment(Point2d& p, Point2d& q, const Box2d& b) {
    int c0 = DimOutcode(p, b), c1 = DimOutcode(q, b);
    if (c0 == 0 && c1 == 0) return 0;
    if (c0 & c1) return -1;
    const double dx = q.x() - p.x(), dy = q.y() - p.y();
    const double m = dx != 0 ? dy / dx : 0.0, k = dy != 0 ? dx / dy : 0.0;
    auto alongX = [&](Point2d& e, int code) {
        if (code & 8) e = Point2d(b.minX, e.y() + (b.minX - e.x()) * m);
        else if (code & 4) e = Point2d(b.maxX, e.y() + (b.maxX - e.x()) * m);
    };
    auto alongY = [&](Point2d& e, int code) {
        if (code & 2) e = Point2d(e.x() + (b.minY - e.y()) * k, b.minY);
        else if (code & 1) e = Point2d(e.x() + (b.maxY - e.y()) * k, b.maxY);
    };
    // Taken from the first codes, because a moved end may have code 0 after the x step. In a box
    // from 0 to 10, p = (-5, 0) and q = (5, 10) move p to (0, 5) and give 1.
    const int result = (c0 ? 1 : 0) | (c1 ? 2 : 0);
    if (c0) alongX(p, c0);
    if (c1) alongX(q, c1);
    c0 = DimOutcode(p, b);
    c1 = DimOutcode(q, b);
    // Catches a segment that passes a corner outside the box. p and q may already have been moved
    // when -1 is returned here.
    if (c0 & c1) return -1;
    if (c0) alongY(p, c0);
    if (c1) alongY(q, c1);
    return result;
}

int DimClipToBox(const Point2d& p, Point2d& q, const Box2d& b) {
    // Works on copies, so q keeps its value when the segment misses the box.
    Point2d a = p, c = q;
    const int r = DimClipSegment(a, c, b);
    if (r >= 0) {
        if (r & 1) q = a;
        // When both ends were moved, this assignment wins and q becomes its own clipped end, not
        // the point near p.
        if (r & 2) q = c;
    }
    return r;
}

double DimNormalizeAngle(double angle) {
    // Sine and cosine drop whole turns, so 3 pi / 2 comes back as -pi / 2. The next line moves -pi
    // to the closed end of the range.
    double a = std::atan2(std::sin(angle), std::cos(angle));
    if (a <= -kPi) a += 2 * kPi;
    return a;
}

int DimCircleBoxCrossings(const Point2d& c, const Box2d& b, double r, std::vector<double>* pairs) {
    pairs->assign({0.0, 2 * kPi});
    // The centre is more than r beyond a side. pairs still holds the full turn here, so the result
    // has to be checked before pairs is read.
    if (const int code = DimOutcodeMargin(c, b, r)) return -code;
    // Inside the box shrunk by r, the circle cannot cross a side.
    if (DimOutcodeMargin(c, b, -r) == 0) {
        pairs->clear();
        return 0;
    }
    // Where the circle crosses the box's sides, as angles in [0, 2 pi).
    std::vector<double> angles;
    auto add = [&](double x, double y) {
        // Drops crossings with a side's extension beyond the box; the small margin keeps those at
        // a corner despite rounding.
        if (DimOutcodeMargin(Point2d(x, y), b, 0.00001) != 0) return;
        double a = std::atan2(y - c.y(), x - c.x());
        if (a < 0) a += 2 * kPi;
        angles.push_back(a);
    };
    for (const double x : {b.minX, b.maxX}) {
        const double d = std::fabs(x - c.x());
        // A circle that only touches the side's line adds no crossing.
        if (d < r) {
            const double s = std::sqrt(r * r - d * d);
            add(x, c.y() + s);
            add(x, c.y() - s);
        }
    }
    for (const double y : {b.minY, b.maxY}) {
        const double d = std::fabs(y - c.y());
        if (d < r) {
            const double s = std::sqrt(r * r - d * d);
            add(c.x() + s, y);
            add(c.x() - s, y);
        }
    }
    std::sort(angles.begin(), angles.end());
    // A corner on the circle is found from both its sides; one of the two equal angles is removed,
    // as it would make an empty stretch.
    angles.erase(std::unique(angles.begin(), angles.end(), [](double p, double q) { return std::fabs(p - q) < 1e-12; }),
                 angles.end());
    pairs->clear();
    if (angles.size() < 2) return -255;
    // Each stretch between neighbouring crossings is wholly inside or
    // outside; its middle tells which.
    const std::size_t n = angles.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double from = angles[i];
        // The last stretch runs through angle 0 and gets a full turn added, so that from < to
        // holds. A circle of radius 5 round (0, 0) and a box from (0, 0) to (10, 10) cross at 0
        // and pi / 2; only the first stretch is inside.
        const double to = i + 1 < n ? angles[i + 1] : angles[0] + 2 * kPi;
        const double mid = (from + to) / 2;
        if (DimOutcodeMargin(Point2d(c.x() + r * std::cos(mid), c.y() + r * std::sin(mid)), b, 0.00001) == 0) {
            pairs->push_back(from);
            pairs->push_back(to);
        }
    }
    return pairs->empty() ? -255 : static_cast<int>(pairs->size());
}

int DimArcInsideBox(const Point2d& c, const Box2d& b, double r, double start, double end, std::vector<double>* pairs) {
    std::vector<double> circle;
    const int n = DimCircleBoxCrossings(c, b, r, &circle);
    // A result of 0 means the whole circle, and so the whole arc, is inside, although pairs is
    // empty.
    if (n <= 0) {
        pairs->clear();
        return n;
    }
    end = std::min(end, start + 2 * kPi);
    pairs->clear();
    // The circle's parts over three turns cover any arc that starts in
    // [0, 2 pi) and sweeps at most a turn.
    for (int turn = -1; turn <= 2; ++turn)
        for (std::size_t i = 0; i + 1 < circle.size(); i += 2) {
            // Intersects the arc with the shifted part. For an arc from 3 pi / 2 to 5 pi / 2 and
            // the part (0, pi / 2), turn 1 gives (2 pi, 5 pi / 2).
            const double from = std::max(start, circle[i] + turn * 2 * kPi);
            const double to = std::min(end, circle[i + 1] + turn * 2 * kPi);
            if (to > from) {
                pairs->push_back(from);
                pairs->push_back(to);
            }
        }
    // In increasing order.
    std::vector<std::pair<double, double>> parts;
    for (std::size_t i = 0; i + 1 < pairs->size(); i += 2) parts.emplace_back((*pairs)[i], (*pairs)[i + 1]);
    std::sort(parts.begin(), parts.end());
    pairs->clear();
    for (const auto& [from, to] : parts) {
        pairs->push_back(from);
        pairs->push_back(to);
    }
    return pairs->empty() ? -255 : static_cast<int>(pairs->size());
}

// Writes the head only; DxfWriteArcBody has to follow.
int DxfWriteArc(std::FILE* f) { return Head(f, "ARC") ? 1 : 0; }

int DxfWriteArcBody(std::FILE* f, const Point2d& c, double r, double start, double end) {
    const double k = 180.0 / kPi;
    Put(f, " 10");
    PutNumber(f, static_cast<float>(c.x()));
    Put(f, " 20");
    PutNumber(f, static_cast<float>(c.y()));
    Put(f, " 30");
    Put(f, "0.0");
    Put(f, " 40");
    PutNumber(f, static_cast<float>(r));
    Put(f, " 50");
    PutNumber(f, static_cast<float>(start) * k);
    Put(f, " 51");
    PutNumber(f, static_cast<float>(end) * k);
    return 1;
}

int DxfWriteSolid(std::FILE* f) { return Head(f, "SOLID") ? 1 : 0; }
int DxfWriteLine(std::FILE* f) { return Head(f, "LINE") ? 1 : 0; }

// Each point takes three groups, with y at code + 10 and z at code + 20: codeA 10 writes 10, 20
// and 30.
int DxfWritePointPair(std::FILE* f, const Point2d& a, const Point2d& b, int codeA, int codeB) {
    auto code = [&](int c) { Put(f, plat::FormatC(" %d", c).c_str()); };
    code(codeA);
    PutNumber(f, static_cast<float>(a.x()));
    code(codeA + 10);
    PutNumber(f, static_cast<float>(a.y()));
    code(codeA + 20);
    Put(f, "0.0");
    code(codeB);
    PutNumber(f, static_cast<float>(b.x()));
    code(codeB + 10);
    PutNumber(f, static_cast<float>(b.y()));
    code(codeB + 20);
    Put(f, "0.0");
    return 1;
}

int DxfWriteSegment(std::FILE* f, const Point2d& p, const Point2d& q) {
    if (!DxfWriteLine(f)) return 0;
    return DxfWritePointPair(f, p, q, 10, 11);
}

int DxfWriteText(std::FILE* f, const DimRecord& r, const Point2d& first, const Point2d& second,
                 const std::string& text) {
    const bool ok = Head(f, "TEXT") && Put(f, " 10") && PutNumber(f, static_cast<float>(first.x())) && Put(f, " 20") &&
                    PutNumber(f, static_cast<float>(first.y())) && Put(f, " 30") && Put(f, "0.0") && Put(f, " 40") &&
                    PutNumber(f, r.textHeight, 3) && Put(f, "  1") && Put(f, DimDxfText(text, r.dimType).c_str());
    if (!ok) return 0;
    // The pending rotation applies to kind 11 only, but is cleared for each kind, so it cannot
    // reach a later text.
    double rotation = r.dimType == 11 ? g_nextRotation : 0.0;
    g_nextRotation = 0.0;
    if (r.dimType == 15) rotation = 90;
    if (r.dimType == 16) rotation = 180;
    if (r.dimType == 17) rotation = 270;
    if (rotation != 0 && !(Put(f, " 50") && PutNumber(f, rotation))) return 0;
    // Groups 72 = 1 and 73 = 2 centre the text both ways on second, the alignment point in group
    // 11.
    return Put(f, " 72") && Put(f, "      1") && Put(f, " 11") && PutNumber(f, static_cast<float>(second.x())) &&
                   Put(f, " 21") && PutNumber(f, static_cast<float>(second.y())) && Put(f, " 31") && Put(f, "0.0") &&
                   Put(f, " 73") && Put(f, "      2")
               ? 1
               : 0;
}

}  // namespace outwriter
