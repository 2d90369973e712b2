// Flange-plane entities: random arcs of either sense made by every setter
// agree with the arc they were made from (ends, points at parameters,
// parameters, point-on, nearest points and the box against dense sampling);
// the named edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;

double Gap(const Point2d& a, const Point2d& b) { return Distance2d(a, b); }

struct TrueArc {
    Point2d c;
    double r, a0, sweep;  // signed sweep
    Point2d At(double t) const {
        const double a = a0 + t * sweep;
        return c + Vector2d(std::cos(a), std::sin(a)) * r;
    }
};

void ExpectMatches(const Entity2d& e, const TrueArc& a, const char* how, std::mt19937& rng) {
    SCOPED_TRACE(how);
    const double eps = 1e-8 * (1 + a.r);
    ASSERT_TRUE(Entity2d::IsArc(e.Type())) << e.Type();
    EXPECT_LT(Gap(*e.StartPoint(), a.At(0)), eps);
    EXPECT_LT(Gap(*e.Center(), a.c), eps);
    EXPECT_LT(Gap(*e.EndPoint(), a.At(1)), eps);
    EXPECT_NEAR(e.Angle(), a.sweep, 1e-8);
    EXPECT_NEAR(e.Length(), a.r, eps);
    for (double t : {0.1, 0.5, 0.9}) {
        const Point2d p = a.At(t);
        EXPECT_LT(Gap(e.PointAt(t), p), eps);
        EXPECT_NEAR(e.Parameter(&p), t * a.sweep, 1e-7);
        EXPECT_EQ(e.IsPointOn(p), 3);
        EXPECT_EQ(e.IsPointOn(a.c + Vector2d(p - a.c) * 1.01), 0);
        EXPECT_LT(Gap(e.NearestPoint(a.c + Vector2d(p - a.c) * 1.3), p), eps);
        EXPECT_NEAR(e.Distance(a.c + Vector2d(p - a.c) * 1.3), 0.3 * a.r, eps);
        const Vector2d tangent = e.TangentAt(&p);
        EXPECT_NEAR(Dot2d(tangent, Unit2d(Vector2d(a.At(t + 1e-6) - a.At(t - 1e-6)))), 1.0, 1e-6);
    }
    EXPECT_EQ(e.IsPointOn(a.At(0)), 1);
    EXPECT_EQ(e.IsPointOn(a.At(1)), 2);
    // Dense sampling: the box is tight, nearest points are no farther than the nearest sample.
    Box2d box;
    ExtendBox2d(box, e);
    Box2d dense;
    std::uniform_real_distribution<double> u(-150, 150);
    const Point2d probe(u(rng), u(rng));
    double nearest = 1e300;
    const int n = 3000;
    for (int k = 0; k <= n; ++k) {
        const Point2d p = a.At(static_cast<double>(k) / n);
        dense.IncludePoint(p);
        nearest = std::fmin(nearest, Distance2d(p, probe));
        ASSERT_EQ(box.IsOutside(p, 1e-9), 0);
    }
    const double step = a.r * std::fabs(a.sweep) / n;
    EXPECT_LT(Gap(box.Min(), dense.Min()), 2 * step + eps);
    EXPECT_LT(Gap(box.Max(), dense.Max()), 2 * step + eps);
    EXPECT_NEAR(e.Distance(probe), nearest, step + eps);
    EXPECT_EQ(e.IsPointOn(e.NearestPoint(probe)) > 0, true);
}

TEST(Entity2dProperty, EverySetterAgreesWithTheArc) {
    std::mt19937 rng(k2test::Seed("Entity2dSetters"));
    std::uniform_real_distribution<double> pos(-100, 100), rad(0.5, 40), ang(-kPi, kPi), sw(0.05, 2 * kPi - 0.05);
    for (int n = 0; n < 80; ++n) {
        const double sense = rng() % 2 ? 1.0 : -1.0;
        const TrueArc a{Point2d(pos(rng), pos(rng)), rad(rng), ang(rng), sense * sw(rng)};
        Entity2d e;
        ASSERT_EQ(e.SetArcByAngle(a.At(0), a.c, a.sweep), 1);
        ExpectMatches(e, a, "SetArcByAngle", rng);
        if (std::fabs(std::fabs(a.sweep) - kPi) > 1e-3) {
            ASSERT_EQ(e.SetArcByChord(a.At(0), a.sweep, a.At(1)), 1);
            ExpectMatches(e, a, "SetArcByChord", rng);
            // The short way or the long way about the centre.
            const bool shortWay = std::fabs(a.sweep) < kPi;
            ASSERT_EQ(e.SetArcByEnds(a.At(0), a.c, a.At(1), shortWay ? 3 : 4), 1);
            if ((a.sweep > 0) == shortWay) ExpectMatches(e, a, "SetArcByEnds", rng);
        }
        ASSERT_EQ(e.SetArc3Points(a.At(0), a.At(0.3), a.At(1)), 1);
        ExpectMatches(e, a, "SetArc3Points", rng);
        // SetEnds keeps the sense: a later start and a new end.
        const TrueArc moved{a.c, a.r, a.a0 + 0.2 * a.sweep, a.sweep * 0.7};
        const Point2d ns = moved.At(0), ne = moved.At(1);
        e.SetArcByAngle(a.At(0), a.c, a.sweep);
        ASSERT_EQ(e.SetEnds(&ns, &ne), 1);
        ExpectMatches(e, moved, "SetEnds", rng);
    }
}

TEST(Entity2dCases, ArcsByTheBook) {
    Entity2d e;
    e.SetArcByEnds(Point2d(1, 0), Point2d(0, 0), Point2d(0, 1), 3);
    EXPECT_EQ(e.Type(), Entity2d::ARC_LP);
    EXPECT_NEAR(e.Angle(), kPi / 2, 1e-15);
    e.SetArcByEnds(Point2d(1, 0), Point2d(0, 0), Point2d(0, 1), 4);
    EXPECT_EQ(e.Type(), Entity2d::ARC_GP);
    EXPECT_NEAR(e.Angle(), -3 * kPi / 2, 1e-15);
    e.SetArcByEnds(Point2d(1, 0), Point2d(0, 0), Point2d(-1, 0), 3);
    EXPECT_EQ(e.Type(), Entity2d::ARC_EP);
    EXPECT_NEAR(e.Angle(), kPi, 1e-15);
    e.SetArcByEnds(Point2d(1, 0), Point2d(0, 0), Point2d(3, 0), 3);
    EXPECT_EQ(e.Type(), Entity2d::CIRCLE);
    EXPECT_NEAR(e.Angle(), 2 * kPi, 1e-15);
    e.SetArcByAngle(Point2d(1, 0), Point2d(0, 0), -kPi / 2);
    EXPECT_EQ(e.Type(), Entity2d::ARC_LP);
    EXPECT_LT(Gap(*e.EndPoint(), Point2d(0, -1)), 1e-15);
    EXPECT_EQ(e.SetArcByAngle(Point2d(1, 0), Point2d(0, 0), 0), 0);
    EXPECT_EQ(e.Type(), Entity2d::POINT);
    e.SetArcByChord(Point2d(1, 0), kPi, Point2d(-1, 0));
    EXPECT_EQ(e.Type(), Entity2d::ARC_EP);
    EXPECT_LT(Gap(*e.Center(), Point2d(0, 0)), 1e-15);
    EXPECT_NEAR(e.Length(), 1, 1e-15);
    e.SetArcByChord(Point2d(1, 0), 2 * kPi, Point2d(-1, 0));
    EXPECT_EQ(e.Type(), Entity2d::CIRCLE);
    e.SetArcByChord(Point2d(0, 1), -kPi / 2, Point2d(1, 0));
    EXPECT_LT(Gap(*e.Center(), Point2d(0, 0)), 1e-12);
    e.SetArc3Points(Point2d(1, 0), Point2d(0, 1), Point2d(-1, 0));
    EXPECT_NEAR(e.Angle(), kPi, 1e-15);
    e.SetArc3Points(Point2d(1, 0), Point2d(0, -1), Point2d(-1, 0));
    EXPECT_NEAR(e.Angle(), -kPi, 1e-15);
    EXPECT_EQ(e.SetArc3Points(Point2d(0, 0), Point2d(1, 1), Point2d(2, 2)), 1);
    EXPECT_EQ(e.Type(), Entity2d::LINE);
    EXPECT_EQ(e.SetArc3Points(Point2d(0, 0), Point2d(1, 1), Point2d(0, 0)), 1);
    EXPECT_EQ(e.Type(), Entity2d::POINT);

    Entity2d ccw, cw;
    ccw.SetArcByAngle(Point2d(1, 0), Point2d(0, 0), kPi / 2);
    cw.SetArcByAngle(Point2d(1, 0), Point2d(0, 0), -kPi / 2);
    const Point2d up(0, 1), down(0, -1);
    EXPECT_NEAR(ccw.Parameter(&up), kPi / 2, 1e-15);
    EXPECT_NEAR(cw.Parameter(&down), -kPi / 2, 1e-15);
    EXPECT_LT(Gap(ccw.NearestPoint(Point2d(-0.1, 1)), Point2d(0, 1)), 1e-15);
    EXPECT_LT(Gap(ccw.NearestPoint(Point2d(0.9, -0.1)), Point2d(1, 0)), 1e-15);
    EXPECT_NEAR(ccw.Distance(Point2d(0, 0)), 1, 1e-15);
    const Point2d back(2, 0);
    cw.SetEnds(nullptr, &back);
    EXPECT_LT(cw.Angle(), 0) << "a clockwise arc stays clockwise";

    Entity2d circle;
    circle.SetArcByAngle(Point2d(1, 0), Point2d(0, 0), 2 * kPi);
    EXPECT_EQ(circle.IsPointOn(Point2d(0, 0)), -2);
    EXPECT_EQ(circle.IsPointOn(Point2d(2, 0)), -1);
    Box2d box;
    Entity2d c2;
    c2.SetArcByAngle(Point2d(3, 3), Point2d(2, 3), 2 * kPi);
    ExtendBox2d(box, c2);
    EXPECT_LT(Gap(box.Min(), Point2d(1, 2)), 1e-12);
    EXPECT_LT(Gap(box.Max(), Point2d(3, 4)), 1e-12);
}

// Three points of a circle whose chord from the first to the last passes
// its centre by a little, less than the coordinate tolerance (0.001) or a
// little more, either side and either way round: the arc is that circle's
// and runs through the middle point. A centre put on the chord's middle
// for such a near half turn (up to 0.0014 off at the tolerance) moved a
// hole's part laid flat again off its hole's circle.
TEST(Entity2dCases, ArcThroughThreePointsNearAHalfTurnKeepsItsCircle) {
    // A program's tolerances: 0.001 for coordinates and space, a fine angle.
    ToleranceSet program(0.001, 1e-6, 0.001, 0.001, 0.05);
    struct Installed {
        ToleranceSet* before = GlobalToleranceSet;
        explicit Installed(ToleranceSet* set) { SetToleranceSet(set); }
        ~Installed() { SetToleranceSet(before); }
    } installed(&program);
    std::mt19937 rng(k2test::Seed("Entity2dNearHalfTurn"));
    const double r = 3.5289766165934591;
    for (double off : {0.0005, 0.00098, 0.0011, 0.00139, 0.002, -0.0005, -0.0012})
        for (double sense : {1.0, -1.0})
            for (double t : {0.5, 0.3}) {
                SCOPED_TRACE(testing::Message() << "offset " << off << " sense " << sense << " middle at " << t);
                // The chord along y = 0 from (r', 0) to (-r', 0), the centre
                // off at (0, -off), over it or under it: the sweep a little
                // more or less than a half turn.
                const double a0 = std::asin(off / r);
                const TrueArc a{Point2d(0, -off), r, a0, sense > 0 ? kPi - 2 * a0 : -(kPi + 2 * a0)};
                Entity2d e;
                ASSERT_EQ(e.SetArc3Points(a.At(0), a.At(t), a.At(1)), 1);
                ExpectMatches(e, a, "SetArc3Points", rng);
                EXPECT_LT(e.Distance(a.At(t)), 1e-9);
            }
}

// Ends that meet turned a clockwise arc into a sweep of nothing; it is a
// full clockwise turn (issue 5).
TEST(Entity2dCases, ClockwiseEndsThatMeetMakeAFullTurn) {
    Entity2d cw;
    cw.SetArcByAngle(Point2d(1, 0), Point2d(0, 0), -kPi / 2);
    const Point2d start(1, 0);
    cw.SetEnds(nullptr, &start);
    EXPECT_EQ(cw.Type(), Entity2d::CIRCLE);
    EXPECT_NEAR(cw.Angle(), -2 * kPi, 1e-15);
}

TEST(Entity2dCases, LinesKeyPointsAndMatching) {
    Entity2d l;
    ASSERT_EQ(l.SetLine(Point2d(0, 0), Point2d(3, 4)), 1);
    EXPECT_DOUBLE_EQ(l.Length(), 5);
    double d = -1;
    EXPECT_EQ(l.NearestKeyPoint(Point2d(1.5, 2), 0, 1, &d), 3);
    EXPECT_NEAR(d, 0, 1e-15);
    EXPECT_EQ(l.NearestKeyPoint(Point2d(1.5, 2), 0, 0, &d), 1) << "the start wins the tie";
    Entity2d r;
    r.SetLine(Point2d(3, 4), Point2d(0, 0));
    EXPECT_EQ(l.SharedEnds(&r), -2);
    EXPECT_EQ(l.SharedEnds(&l), -1);
    EXPECT_EQ(l.IsSame(r), 1);
    EXPECT_EQ(l.EndAt(&*r.StartPoint()), 2);
    const Vector2d dir(3, 4);
    EXPECT_EQ(l.RunsAlong(&dir, 1), 1);
    EXPECT_EQ(r.RunsAlong(&dir, 1), 0);
    EXPECT_EQ(r.RunsAlong(&dir, 0), 1);
    const struct {
        Point2d p;
        int code;
    } table[] = {{{1.5, 2}, 3}, {{0, 0}, 1}, {{3, 4}, 2}, {{-3, -4}, -1}, {{6, 8}, -2}, {{1, 1}, 0}};
    for (const auto& row : table) EXPECT_EQ(l.IsPointOn(row.p), row.code);
    EXPECT_LT(Gap(l.NearestPoint(Point2d(4, -3)), Point2d(0, 0)), 1e-15);
    EXPECT_NEAR(l.Distance(Point2d(-4, 3)), 5, 1e-12);
    EXPECT_EQ(l.LiesOnXAxis(nullptr, 1e-9), 0);
    EXPECT_EQ(l.IsLevel(l.LocalSpace()), 1);
    const Point2d same(0, 0);
    EXPECT_EQ(l.SetEnds(nullptr, &same), 0);
    EXPECT_EQ(l.Type(), Entity2d::POINT);
    Entity2d moved = r.Translated(Vector2d(1, 1));
    EXPECT_LT(Gap(*moved.EndPoint(), Point2d(1, 1)), 1e-15);
    const Space2d frame(&*r.StartPoint(), &dir);
    const Entity2d local = r.ToLocal(&frame);
    EXPECT_LT(Gap(*local.EndPoint(), Point2d(-5, 0)), 1e-12);
    EXPECT_EQ(local.ToGlobal(&frame).IsSame(r), 1);
}

TEST(Entity2dCases, DumpOfALine) {
    std::filesystem::remove(DebugFilePath());
    Entity2d l;
    l.SetLine(Point2d(0, 0), Point2d(3, 4));
    l.Dump();
    std::ifstream in(DebugFilePath());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.substr(0, 14), "LINE:        \n");
    EXPECT_NE(text.find("Length = 5.0"), std::string::npos) << text;
    EXPECT_EQ(text.find("Center"), std::string::npos);
}

}  // namespace
