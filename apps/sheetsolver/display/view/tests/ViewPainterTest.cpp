// Entity drawing: projection, window tests, pens, line and arc clipping,
// arcs seen edge-on, on a device that records its calls.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "apps/sheetsolver/display/view/ViewPainter.h"
#include "apps/sheetsolver/display/view/tests/RecordingDevice.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

using displaytest::ArcCall;
using displaytest::RecordingDevice;

constexpr double kPi = 3.141592653589793;

class ViewPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetToleranceSet(&tolerances_);
        // Window centre at device (200, 150), half size 40, scale 1: a model point (10, 10) lands
        // on pixel (210, 160). The pixel numbers expected below rest on these values.
        painter_.SetWindow(Point2d(200, 150), 40.0, 1.0);
    }
    // tolerances_ dies with the fixture, so the global pointer is cleared before it can dangle.
    void TearDown() override { SetToleranceSet(nullptr); }

    ToleranceSet tolerances_{1e-9, 1e-9, 1e-9, 1e-9, 1e-9};
    RecordingDevice device_;
    // Declared after device_, whose address it takes, so the device is built first and destroyed
    // last.
    ViewPainter painter_{&device_};
    AttributeBlock attrs_;
};

TEST_F(ViewPainterTest, ClipLineKeepsThePartInsideTheSquare) {
    double x1 = -100, y1 = 0, x2 = 100, y2 = 0;
    // Coordinates are relative to the window centre, and ClipLine overwrites them with the kept
    // ends: -100..100 becomes -40..40.
    EXPECT_EQ(painter_.ClipLine(&x1, &y1, &x2, &y2, &attrs_, 0), 1);
    EXPECT_DOUBLE_EQ(x1, -40);
    EXPECT_DOUBLE_EQ(x2, 40);
    EXPECT_DOUBLE_EQ(y1, 0);
    x1 = -100, y1 = 50, x2 = 100, y2 = 50;
    EXPECT_EQ(painter_.ClipLine(&x1, &y1, &x2, &y2, &attrs_, 0), 0);
    // A zero-length segment inside is drawn as a marker.
    x1 = x2 = 10, y1 = y2 = 10;
    EXPECT_EQ(painter_.ClipLine(&x1, &y1, &x2, &y2, &attrs_, 0), 0);
    ASSERT_EQ(device_.markers.size(), 1u);
    EXPECT_EQ(device_.markers[0].x1, 210);
    EXPECT_EQ(device_.markers[0].y1, 160);
    // Without attributes no marker stands in for the point, and the result only says whether it is
    // inside.
    EXPECT_EQ(painter_.ClipLine(&x1, &y1, &x2, &y2, nullptr, 0), 1);
    x1 = x2 = 50, y1 = y2 = 10;
    EXPECT_EQ(painter_.ClipLine(&x1, &y1, &x2, &y2, nullptr, 0), 0);
}

TEST_F(ViewPainterTest, SegmentVisibleAgreesWithClipLine) {
    std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const unsigned seed = rng();
    std::printf("seed %u\n", seed);
    // Reseeding with the printed number makes that number alone enough to replay a failing run.
    rng.seed(seed);
    std::uniform_real_distribution<double> d(-120, 120);
    for (int i = 0; i < 2000; ++i) {
        double x1 = d(rng), y1 = d(rng), x2 = d(rng), y2 = d(rng);
        // Asked before ClipLine, which changes the four coordinates in place.
        const int visible = painter_.SegmentVisible(x1, y1, x2, y2);
        const double ox1 = x1, oy1 = y1;
        EXPECT_EQ(visible, painter_.ClipLine(&x1, &y1, &x2, &y2, nullptr, 0));
        if (visible) {
            // What is kept lies on the segment and within the turned square.
            EXPECT_LE(std::hypot(x1, y1), 40 * std::sqrt(2.0) + 1e-9);
            EXPECT_LE(std::hypot(x2, y2), 40 * std::sqrt(2.0) + 1e-9);
            // Twice the area of the triangle from the original start to the two kept ends: zero
            // when they lie on one line through that start.
            const double cross = (x2 - ox1) * (y1 - oy1) - (y2 - oy1) * (x1 - ox1);
            EXPECT_NEAR(cross, 0.0, 1e-6);
        }
    }
}

TEST_F(ViewPainterTest, PointsBeyondTheHalfSizeAreNotDrawn) {
    Entity3d p;
    p.SetPoint(Point3d(50, 0, 0));
    painter_.DrawEntity3d(&p, 0, 0);
    EXPECT_TRUE(device_.markers.empty());
    // A point exactly on the edge still counts as inside: 200 + 40 = 240.
    p.SetPoint(Point3d(40, 0, 0));
    painter_.DrawEntity3d(&p, 0, 0);
    ASSERT_EQ(device_.markers.size(), 1u);
    EXPECT_EQ(device_.markers[0].x1, 240);
    // Draw-nothing words and refused pens draw nothing.
    device_.Clear();
    // The same point was drawn a moment ago, so only the flag can keep it away from the device.
    painter_.DrawEntity3d(&p, ViewPainter::kDrawNothing, 0);
    EXPECT_EQ(device_.Calls(), 0u);
}

TEST_F(ViewPainterTest, LineWidthsGrowWithTheScale) {
    painter_.SetScale(4.0);
    Entity2d line;
    line.SetLine(Point2d(0, 0), Point2d(5, 0));
    line.SetWidth(0.5);
    painter_.DrawEntity2d(&line, 0x20000000, 0);
    // Width and length both take the scale: 0.5 * 4 = 2, and the far end lies at 200 + 5 * 4 =
    // 220.
    EXPECT_DOUBLE_EQ(device_.lastWidth, 2.0);
    ASSERT_EQ(device_.lines.size(), 1u);
    EXPECT_EQ(device_.lines[0].x2, 220);
}

TEST_F(ViewPainterTest, ClipArcWholeOrNothing) {
    // Start and end coincide on a full circle, so the sweep is what marks it as one. For an arc
    // wholly inside, ClipArc returns 1 and leaves the drawing to its caller; wholly outside it
    // returns 0. Neither case touches the device.
    EXPECT_EQ(painter_.ClipArc(0, 0, 10, 0, 10, 0, 1, 0, 10, 1, 2 * kPi, &attrs_, 0), 1);
    EXPECT_EQ(painter_.ClipArc(100, 0, 110, 0, 110, 0, 1, 0, 10, 1, 2 * kPi, &attrs_, 0), 0);
    EXPECT_EQ(device_.Calls(), 0u);
}

struct ArcCase {
    const char* name;
    double cx, cy, r, startDeg, sweepDeg;
    std::vector<std::pair<double, double>> pieces;  // degrees about the centre
};

TEST_F(ViewPainterTest, ClippedArcsArePiecesInsideTheSquare) {
    // A circle of radius 50 meets the side x = 40 at y = 30 (36.87 degrees) and the side y = 40 at
    // x = 30 (53.13 degrees), so only the bits near the corners show.
    const double a = std::atan2(30, 40) * 180 / kPi, b = 90 - a;  // 36.87 and 53.13
    // Pieces are listed in the order they are drawn, which follows the arc from its start: the arc
    // from 300 degrees gives 306.87 to 323.13 first, then 36.87 to 53.13. The offset circle passes
    // x = 40 where cos = 10 / 20, so it loses the part from 300 through 0 to 60.
    const ArcCase cases[] = {
        {"circle r 50", 0, 0, 50, 0, 360, {{a, b}, {90 + a, 90 + b}, {180 + a, 180 + b}, {270 + a, 270 + b}}},
        {"arc 300 to 60", 0, 0, 50, 300, 120, {{270 + a, 270 + b}, {a, b}}},
        {"offset circle", 30, 0, 20, 0, 360, {{60, 300}}},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        device_.Clear();
        Entity2d e;
        const Point2d centre(c.cx, c.cy);
        const double s = c.startDeg * kPi / 180;
        e.SetArcByAngle(Point2d(c.cx + c.r * std::cos(s), c.cy + c.r * std::sin(s)), centre,
                        c.sweepDeg * kPi / 180);
        painter_.DrawEntity2d(&e, 0, 1);
        // Fatal on a mismatch, because the loop indexes both lists by the same i.
        ASSERT_EQ(device_.arcs.size(), c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_NEAR(device_.arcs[i].StartDeg(), c.pieces[i].first, 1e-6) << i;
            EXPECT_NEAR(device_.arcs[i].EndDeg(), c.pieces[i].second, 1e-6) << i;
            EXPECT_DOUBLE_EQ(device_.arcs[i].cx, 200 + c.cx);
        }
    }
}

TEST_F(ViewPainterTest, ANegativeSweepIsDrawnCounterClockwiseFromItsEnd) {
    Entity2d e;
    e.SetArcByAngle(Point2d(10, 0), Point2d(0, 0), -kPi / 2);  // 0 down to -90 degrees
    painter_.DrawEntity2d(&e, 0, 0);
    ASSERT_EQ(device_.arcs.size(), 1u);
    EXPECT_NEAR(device_.arcs[0].StartDeg(), 270, 1e-9);
    EXPECT_NEAR(device_.arcs[0].EndDeg(), 0, 1e-9);
}

// Random ellipse arcs: every sampled point well inside the window square
// (turned to the ellipse's axes) is covered by a drawn piece, and every drawn
// piece stays inside it.
TEST_F(ViewPainterTest, ClipArcPiecesCoverExactlyTheVisiblePart) {
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("seed %u\n", seed);
    std::mt19937 rng(seed);
    // Centres up to 70 out and radii from 5 to 90 against a half size of 40 mix whole, cut and
    // missed arcs. The tilt stays at 0.2 or more so that the short semi-axis, a divisor in param,
    // is at least 1.
    std::uniform_real_distribution<double> pos(-70, 70), rad(5, 90), ang(0, 2 * kPi), sw(0.1, 2 * kPi), tilt(0.2, 1);
    const double h = 40;
    for (int round = 0; round < 300; ++round) {
        device_.Clear();
        const double cx = pos(rng), cy = pos(rng), b = rad(rng), nz = tilt(rng), phi = ang(rng);
        const double nx = std::cos(phi), ny = std::sin(phi);
        // A circle of radius b seen at a tilt shrinks along (nx, ny) by nz: b = 50 and nz = 0.5
        // give 25.
        const double aA = b * nz;
        const double t0 = ang(rng), sweep = round % 5 == 0 ? 2 * kPi : sw(rng);
        // Ellipse point at parameter t: u along (nx, ny) with semi-axis A.
        auto at = [&](double t) {
            const double u = aA * std::cos(t), w = b * std::sin(t);
            return Point2d(cx + nx * u - ny * w, cy + ny * u + nx * w);
        };
        const Point2d ps = at(t0), pe = at(t0 + sweep);
        const int whole = painter_.ClipArc(cx, cy, ps.x(), ps.y(), pe.x(), pe.y(), nx, ny, b, nz, sweep, &attrs_, 0);
        // Inverse of at: turns the point into the ellipse's axes and divides by the semi-axes,
        // which yields the parameter rather than the polar angle. With semi-axes 10 and 20, the
        // point u = 7.07, w = 14.14 gives 45 degrees, not 63.4.
        auto param = [&](double x, double y) {
            const double dx = x - cx, dy = y - cy;
            const double u = dx * nx + dy * ny, w = -dx * ny + dy * nx;
            return std::atan2(w / b, u / aA);
        };
        // fmod keeps the sign of its argument, so negative angles are lifted by one turn: -90
        // degrees becomes 270.
        auto norm = [](double t) {
            t = std::fmod(t, 2 * kPi);
            return t < 0 ? t + 2 * kPi : t;
        };
        // A start and a counter-clockwise length, so a piece across zero needs no special case:
        // 350 to 10 degrees is stored as 350 and 20.
        struct Range { double from, len; };
        std::vector<Range> pieces;
        for (const ArcCall& c : device_.arcs) {
            const double f = param(c.sx - 200, c.sy - 150), e = param(c.ex - 200, c.ey - 150);
            pieces.push_back({f, norm(e - f)});
            EXPECT_NEAR(c.minor, aA, 1e-9);
        }
        for (int k = 0; k <= 120; ++k) {
            const double t = t0 + sweep * k / 120.0;
            const Point2d p = at(t);
            // The square is turned to the ellipse's axes, as a clipped line's
            // is turned to the line.
            const double m = std::max(std::fabs(p.x() * nx + p.y() * ny), std::fabs(-p.x() * ny + p.y() * nx));
            bool covered = whole == 1;
            // The second test catches a sample that rounding puts just before a piece's start,
            // where norm gives nearly a full turn instead of zero.
            for (const Range& r : pieces)
                if (norm(t - r.from) <= r.len + 1e-9 || norm(t - r.from) >= 2 * kPi - 1e-9) covered = true;
            // Samples within 1e-6 of the edge may go either way, since rounding decides them.
            if (m < h - 1e-6) {
                EXPECT_TRUE(covered) << "round " << round << " sample " << k << " c " << cx << " " << cy << " b " << b
                                     << " nz " << nz << " phi " << phi << " t0 " << t0 << " sweep " << sweep
                                     << " pieces " << pieces.size() << " whole " << whole;
                // One missed sample is enough to report; the rest of the round would repeat it.
                if (!covered) break;
            }
            if (covered && whole == 0) {
                EXPECT_LT(m, h + 1e-6) << "round " << round << " sample " << k;
            }
        }
    }
}

TEST_F(ViewPainterTest, ArcsSeenEdgeOnAreSegments) {
    // A circle in the x-z plane seen along z: the segment across its centre.
    Entity3d circle;
    // The axis vector's length is the sweep angle: 2 pi about y makes the full circle.
    circle.SetArcByAxis(Point3d(10, 0, 0), Point3d(0, 0, 0), Vector3d(0, 2 * kPi, 0));
    ASSERT_EQ(circle.Type(), EntityTypes::CIRCLE);
    painter_.DrawEntity3d(&circle, 0, 0);
    ASSERT_EQ(device_.lines.size(), 1u);
    // The diameter, taken as an absolute value because either end may come first.
    EXPECT_EQ(std::abs(device_.lines[0].x2 - device_.lines[0].x1), 20);
    EXPECT_EQ(device_.lines[0].y1, 150);
    device_.Clear();
    Entity3d arc;
    arc.SetArcByAxis(Point3d(10, 0, 0), Point3d(0, 0, 0), Vector3d(0, kPi / 2, 0));
    painter_.DrawEntity3d(&arc, 0, 0);
    ASSERT_EQ(device_.lines.size(), 1u);
    // A quarter from (10, 0, 0) to (0, 0, -10): it reaches x = 10 only, so
    // the segment runs from the centre's end to x = 10.
    const int lo = std::min(device_.lines[0].x1, device_.lines[0].x2);
    const int hi = std::max(device_.lines[0].x1, device_.lines[0].x2);
    EXPECT_EQ(lo, 200);
    EXPECT_EQ(hi, 210);
    EXPECT_TRUE(device_.arcs.empty());
}

TEST_F(ViewPainterTest, ProjectionAndItsInverse) {
    const Point3d origin(5, 5, 5);
    const Vector3d z = Unit3d(Vector3d(1, 1, 1)), x = Unit3d(Vector3d(1, -1, 0));
    ASSERT_EQ(painter_.DefineSpace(&origin, &z, &x), 1);
    painter_.SetScale(3.0);
    const Point3d p(7, 2, 9);
    const Point2d q = painter_.ModelToScreen3d(p);
    // The projection drops the depth, so the point does not come back itself: (7, 2, 9) lies
    // sqrt(3) in front of the plane and returns as (6, 1, 8). The difference must be parallel to
    // z.
    const Point3d back = painter_.ScreenToModel3d(q);
    // Back in the screen plane through the origin, along the view direction.
    const Vector3d d(back.x() - p.x(), back.y() - p.y(), back.z() - p.z());
    EXPECT_NEAR(Cross3d(d, z).Length(), 0.0, 1e-9);
    EXPECT_NEAR(painter_.PixelsToModel(painter_.ModelToPixels(2.5)), 2.5, 1e-12);
    // A vector takes the scale but not the window centre, so the unit x axis becomes 3.
    EXPECT_DOUBLE_EQ(painter_.VectorToScreen3d(x).x(), 3.0);
}

}  // namespace
