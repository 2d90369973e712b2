// 3D entities: random arcs made by every setter agree with the arc they
// were made from (ends, points at parameters, parameters of points, the
// point-on test and the box against dense sampling); the named edge cases;
// the round trip through the flange plane.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <random>

#include "lib/geometry/Arc3d.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/Line3d.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

// Builds 3D entities through their setters and compares them with a reference arc that is
// evaluated directly from its centre, radius, plane axes and sweep. Random arcs go through one
// shared check of ends, type, parameters, point-on codes, tangent and box, so each setter has to
// produce the same entity from different input. Further tests fix the return codes and degenerate
// results by small hand-worked cases, then cover placement by a matrix, copying, dumping and the
// trip into a plane and back. Random data comes from generators seeded by name.
constexpr double kPi = 3.141592653589793;

double Gap(const Point3d& a, const Point3d& b) { return Distance3d(a, b); }
Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

// An arc given by its centre, radius, plane axes u (towards the start) and
// w, and sweep: the reference every setter's result is checked against.
struct TrueArc {
    Point3d c;
    double r;
    Vector3d u, w;
    double sweep;
    // Here t is a fraction of the sweep, 0 at the start and 1 at the end. The formula needs u and
    // w to be perpendicular unit vectors.
    Point3d At(double t) const { return c + u * (r * std::cos(t * sweep)) + w * (r * std::sin(t * sweep)); }
    // The normal is scaled by the sweep in radians, the form SetArcByAxis takes: a quarter turn
    // about +z is (0, 0, pi / 2).
    Vector3d Axis() const { return Cross3d(u, w) * sweep; }
};

TrueArc RandomArc(std::mt19937& rng, double minSweep, double maxSweep) {
    std::uniform_real_distribution<double> pos(-100, 100), unit(-1, 1), rad(0.5, 40), sw(minSweep, maxSweep);
    Vector3d n;
    // Short vectors are drawn again, because normalizing one close to zero would magnify its
    // rounding error.
    do n = Vector3d(unit(rng), unit(rng), unit(rng));
    while (n.Length() < 0.2);
    n.Normalize();
    // A draw nearly parallel to n gives a short cross product and is repeated, for the same
    // reason.
    Vector3d u = Cross3d(n, Vector3d(unit(rng), unit(rng), unit(rng)));
    while (u.Length() < 0.1) u = Cross3d(n, Vector3d(unit(rng), unit(rng), unit(rng)));
    u.Normalize();
    // This order makes u, w and n right-handed, so Cross3d(u, w) gives n back and a positive sweep
    // runs from u towards w.
    const Vector3d w = Cross3d(n, u);
    // Callers that need one exact sweep pass the same value as both limits.
    return {Point3d(pos(rng), pos(rng), pos(rng)), rad(rng), u, w, sw(rng)};
}

// The full comparison of an entity with its reference. A failed ASSERT leaves only this helper, so
// the calling test goes on with its next setter; the trace names the setter that failed.
void ExpectMatches(const Entity3d& e, const TrueArc& a, const char* how) {
    SCOPED_TRACE(how);
    // The tolerance grows with the radius, since position errors scale with it: 4.1e-7 at radius
    // 40.
    const double eps = 1e-8 * (1 + a.r);
    ASSERT_TRUE(Entity3d::IsArc(e.Type())) << e.Type();
    EXPECT_LT(Gap(*e.StartPoint(), a.At(0)), eps);
    EXPECT_LT(Gap(*e.Center(), a.c), eps);
    EXPECT_LT(Gap(*e.EndPoint(), a.At(1)), eps);
    // Without a point, Parameter gives the whole sweep in radians.
    EXPECT_NEAR(e.Parameter(nullptr), a.sweep, 1e-8);
    // For an arc, Length is the radius and not the length along the curve.
    EXPECT_NEAR(e.Length(), a.r, eps);
    // The full turn is tested first, then the half turn within 1e-9, and only then the two sides
    // of pi. So pi / 2 expects ARC_LP and 3 pi / 2 expects ARC_GP.
    const int expectType = a.sweep > 2 * kPi - 1e-9 ? Entity3d::CIRCLE
                           : std::fabs(a.sweep - kPi) < 1e-9 ? Entity3d::ARC_EP
                           : a.sweep < kPi                   ? Entity3d::ARC_LP
                                                             : Entity3d::ARC_GP;
    EXPECT_EQ(e.Type(), expectType);
    for (double t : {0.1, 0.37, 0.5, 0.81, 0.97}) {
        EXPECT_LT(Gap(e.PointAt(t), a.At(t)), eps) << t;
        const Point3d p = a.At(t);
        // The parameter of a point is an angle, not a fraction: halfway along a sweep of 3 it is
        // 1.5.
        EXPECT_NEAR(e.Parameter(&p), t * a.sweep, 1e-7) << t;
        EXPECT_EQ(e.IsPointOn(p), 3) << t;
        // Off the circle, off the plane.
        EXPECT_EQ(e.IsPointOn(a.c + V(p - a.c) * 1.01), e.Type() == Entity3d::CIRCLE ? -2 : 0);
        EXPECT_EQ(e.IsPointOn(p + Cross3d(a.u, a.w) * 0.01), 0);
        // The tangent runs with the arc.
        const Vector3d tangent = e.TangentAt(&p);
        // A central difference along the reference gives the expected direction. The chosen t stay
        // far enough from 0 and 1 for both points to lie on the arc.
        const Vector3d ahead = V(a.At(t + 1e-6) - a.At(t - 1e-6));
        EXPECT_NEAR(Dot3d(tangent, Unit3d(ahead)), 1.0, 1e-6);
    }
    // A circle is left out because its start and end coincide and no part of the circle lies
    // beyond them.
    if (e.Type() != Entity3d::CIRCLE) {
        EXPECT_EQ(e.IsPointOn(a.At(0)), 1);
        EXPECT_EQ(e.IsPointOn(a.At(1)), 2);
        // The rest of the circle, beyond the end: -1 towards the end, -2 towards the start.
        const double gap = 2 * kPi - a.sweep;
        const auto beyond = [&](double f) {
            const double ang = a.sweep + f * gap;
            return a.c + a.u * (a.r * std::cos(ang)) + a.w * (a.r * std::sin(ang));
        };
        // The codes change halfway round the open part. For a half turn, 0.25 is the angle 1.25
        // pi, nearer the end, and 0.75 is 1.75 pi, nearer the start.
        EXPECT_EQ(e.IsPointOn(beyond(0.25)), -1);
        EXPECT_EQ(e.IsPointOn(beyond(0.75)), -2);
    }
    // The box holds every sampled point and is reached on each side.
    Box3d box;
    ExtendBox3d(box, e);
    Box3d dense;
    const int n = 3000;
    for (int k = 0; k <= n; ++k) {
        const Point3d p = a.At(static_cast<double>(k) / n);
        dense.IncludePoint(p);
        ASSERT_EQ(box.IsOutside(p, 1e-9), 0);
    }
    // Holding all samples would also be true of a box that is far too large, so its corners must
    // also lie close to those of the sampled box. Samples can miss an extreme by less than one
    // step along the arc.
    const double step = a.r * a.sweep / n;
    EXPECT_LT(Gap(box.Min(), dense.Min()), 2 * step + eps);
    EXPECT_LT(Gap(box.Max(), dense.Max()), 2 * step + eps);
}

TEST(Entity3dProperty, EverySetterAgreesWithTheArc) {
    std::mt19937 rng(k2test::Seed("Entity3dSetters"));
    for (int n = 0; n < 60; ++n) {
        const TrueArc a = RandomArc(rng, 0.05, 2 * kPi - 0.05);
        const Vector3d axis = a.Axis();
        Entity3d e;
        ASSERT_EQ(e.SetArcByAxis(a.At(0), a.c, axis), 1);
        ExpectMatches(e, a, "SetArcByAxis");
        // Near a half turn the centre and both ends are almost in one line and hardly fix a plane,
        // so the setters that work from the ends are left to sweeps away from pi.
        if (std::fabs(a.sweep - kPi) > 1e-3) {
            ASSERT_EQ(e.SetArcByNormal(a.At(0), axis, a.At(1)), 1);
            ExpectMatches(e, a, "SetArcByNormal");
            // The last argument picks the side: 3 for the arc below a half turn, 4 for the one
            // above it, since the same ends and centre fit both.
            ASSERT_EQ(e.SetArcByEnds(a.At(0), a.c, a.At(1), a.sweep < kPi ? 3 : 4), 1);
            ExpectMatches(e, a, "SetArcByEnds");
        }
        // The middle point, at 0.4 of the sweep, decides which way round the arc runs.
        ASSERT_EQ(e.SetArc3Points(a.At(0), a.At(0.4), a.At(1)), 1);
        ExpectMatches(e, a, "SetArc3Points");
        ASSERT_EQ(e.SetFromArc3d(Arc3d(a.c, Cross3d(a.u, a.w), V(a.At(0) - a.c), a.r, a.sweep)), 1);
        ExpectMatches(e, a, "SetFromArc3d");
        // SetEnds: the same circle from a later start to a new end.
        TrueArc moved = a;
        moved.u = Unit3d(V(a.At(0.2) - a.c));
        // The old unit normal crossed with the new start direction keeps the plane and the sense
        // of rotation.
        moved.w = Cross3d(Unit3d(Cross3d(a.u, a.w)), moved.u);
        // The new arc runs from 0.2 to 0.9 of the old one. Its type may change: a sweep of 4.0
        // becomes 2.8 and falls below a half turn.
        moved.sweep = a.sweep * 0.7;
        const Point3d ns = a.At(0.2), ne = moved.At(1);
        // SetEnds works on the arc already held, so the original is set up again first.
        ASSERT_EQ(e.SetArcByAxis(a.At(0), a.c, axis), 1);
        ASSERT_EQ(e.SetEnds(&ns, &ne), 1);
        ExpectMatches(e, moved, "SetEnds");
    }
    const TrueArc full = RandomArc(rng, 2 * kPi, 2 * kPi);
    Entity3d circle;
    ASSERT_EQ(circle.SetArcByAxis(full.At(0), full.c, full.Axis()), 1);
    ExpectMatches(circle, full, "circle");
    // On a circle the two negative codes mean inside and outside, not the nearer end as on an open
    // arc.
    EXPECT_EQ(circle.IsPointOn(full.c), -1) << "the centre is inside";
    EXPECT_EQ(circle.IsPointOn(full.c + full.u * (3 * full.r)), -2);
}

// An arc a little short of or past a half turn, or a little short of a full
// one, has ends that fix its plane: it is built from its ends (the way a
// stored arc is read back), in any plane. Only ends exactly opposite leave
// the plane open.
TEST(Entity3dProperty, ArcsNearAHalfOrFullTurnAreBuiltFromTheirEnds) {
    // A program's tolerances: 0.001 for coordinates and space, a fine angle.
    ToleranceSet program(0.001, 1e-6, 0.001, 0.001, 0.05);
    ToleranceSet* const before = GlobalToleranceSet;
    SetToleranceSet(&program);
    std::mt19937 rng(k2test::Seed("Entity3dNearHalf"));
    for (const double sweep : {kPi - 1e-3, kPi - 1e-4, kPi - 1e-5, kPi + 1e-5, kPi + 1e-4, kPi + 1e-3,
                               2 * kPi - 1e-3, 2 * kPi - 7e-4, 2 * kPi - 1e-4}) {
        SCOPED_TRACE(sweep);
        const TrueArc a = RandomArc(rng, sweep, sweep);
        Entity3d e;
        ASSERT_EQ(e.SetArcByEnds(a.At(0), a.c, a.At(1), sweep < kPi ? 3 : 4), 1);
        const double eps = 1e-8 * (1 + a.r);
        // Even 1e-5 away from pi the arc must keep its side and not be classed as an exact half
        // turn.
        EXPECT_EQ(e.Type(), sweep < kPi ? Entity3d::ARC_LP : Entity3d::ARC_GP);
        EXPECT_LT(Gap(*e.StartPoint(), a.At(0)), eps);
        EXPECT_LT(Gap(*e.Center(), a.c), eps);
        EXPECT_LT(Gap(*e.EndPoint(), a.At(1)), eps);
        EXPECT_NEAR(e.Parameter(nullptr), sweep, 1e-8);
        // The middle gets a looser limit than the ends because it depends on the plane. With radii
        // 1e-5 short of opposite, their cross product is only about 1e-5 of full size, so rounding
        // in the normal grows about 100000 times.
        EXPECT_LT(Gap(e.PointAt(0.5), a.At(0.5)), 1e-6 * (1 + a.r));
    }
    Entity3d opposite;
    EXPECT_EQ(opposite.SetArcByEnds(Point3d(1, 0, 0), Point3d(0, 0, 0), Point3d(-1, 0, 0), 3), 0);
    SetToleranceSet(before);
}

// A placed entity is built from placed points; an arc made by its ends was
// placed twice (issue 5 review of the setters).
TEST(Entity3dProperty, PlacementAppliesOnce) {
    std::mt19937 rng(k2test::Seed("Entity3dPlacement"));
    // The sweep stays below pi, so the code 3 passed to SetArcByEnds is right for every draw.
    const TrueArc a = RandomArc(rng, 0.3, 2.5);
    MatrixT m;
    m.Rotate(nullptr, 0.3, -0.4, 1.1);
    m.SetTranslationXYZ(5, -2, 7);
    Entity3d placed;
    // The matrix has to be set before the setter runs, because the setter places the points it is
    // given.
    placed.SetMatrix(&m);
    placed.SetArcByEnds(a.At(0), a.c, a.At(1), 3);
    // The centre is moved as a point, the axes as vectors without the translation. Rotation and
    // translation leave radius and sweep as they were.
    TrueArc moved{m.TransformPoint(a.c), a.r, m.TransformVector(a.u), m.TransformVector(a.w), a.sweep};
    ExpectMatches(placed, moved, "placed SetArcByEnds");
    // The same entity is set again with its matrix still in place; the new arc must again be moved
    // once, not on top of the earlier placement.
    placed.SetArcByAxis(a.At(0), a.c, a.Axis());
    ExpectMatches(placed, moved, "placed SetArcByAxis");
}

TEST(Entity3dCases, LinesAndPoints) {
    Entity3d e;
    EXPECT_EQ(e.SetLine(Point3d(1, 1, 1), Point3d(1, 1, 1)), 0);
    EXPECT_EQ(e.Type(), Entity3d::POINT);
    // This compares the pointers, not the coordinates: for a point, both calls must give the same
    // address.
    EXPECT_EQ(e.EndPoint(), e.StartPoint());
    ASSERT_EQ(e.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0)), 1);
    const struct {
        Point3d p;
        int code;
    } table[] = {{{0.5, 0, 0}, 3}, {{-1, 0, 0}, -1}, {{2, 0, 0}, -2}, {{0.5, 1, 0}, 0}, {{0, 0, 0}, 1}, {{1, 0, 0}, 2}};
    // For a line, -1 means before the start and -2 past the end, so the codes do not carry over
    // from arcs, where -1 lies towards the end.
    for (const auto& row : table) EXPECT_EQ(e.IsPointOn(row.p), row.code);
    EXPECT_LT(Gap(e.PointAt(0.5), Point3d(0.5, 0, 0)), 1e-15);
    Entity3d rev;
    rev.SetLine(Point3d(1, 0, 0), Point3d(0, 0, 0));
    // The reversed line matches with -2 and the same direction with -1, while IsSame below ignores
    // direction.
    EXPECT_EQ(e.EndMatch(&rev), -2);
    EXPECT_EQ(e.EndMatch(&e), -1);
    EXPECT_EQ(e.EndMatch(nullptr), 0);
    EXPECT_EQ(e.IsSame(rev), 1);
    Vector3d shift;
    Entity3d up = e.Translated(Vector3d(0, 3, 0));
    EXPECT_EQ(e.MatchShifted(up, &shift, 1), 1);
    // The shift leads from the argument back to the entity itself: the copy was moved by +3 in y,
    // so -3 is expected.
    EXPECT_LT(Gap(Point3d(shift), Point3d(0, -3, 0)), 1e-12);
    const Point3d to(0, 5, 0);
    EXPECT_EQ(e.SetEnds(nullptr, &to), 1);
    // The direction of a line is end minus start and is not normalized.
    EXPECT_LT((*e.Direction() - Vector3d(0, 5, 0)).Length(), 1e-15) << "the direction follows the new end";
    const Point3d start(0, 0, 0);
    // Moving the end onto the start reduces a line to a point and returns 0; an arc treated the
    // same way becomes a circle.
    EXPECT_EQ(e.SetEnds(nullptr, &start), 0);
    EXPECT_EQ(e.Type(), Entity3d::POINT);
    Entity3d line(nullptr);
    line.SetLineDir(Point3d(0, 0, 1), Vector3d(0, 0, 2));
    // With no frame given, the z axis and the plane z = 0 serve as the reference, so this line
    // along z is parallel to the axis and not to the plane.
    EXPECT_EQ(line.IsParallel(nullptr, 1), 1);
    EXPECT_EQ(line.IsParallelToPlane(nullptr), 0);
    // The line starts at z = 1, beyond the 0.5 tolerance, so neither end counts as in the plane
    // and both are on one side of it.
    EXPECT_EQ(line.EndsInPlane(nullptr, 0.5), 0);
    EXPECT_EQ(line.IsOnOneSide(nullptr, 0.5), 1);
    line.SetFromLine3d(Line3d(Point3d(0, 0, 0), Vector3d(1, 0, 0)));
    EXPECT_EQ(line.IsInPlane(nullptr, 1e-9), 1);
}

TEST(Entity3dCases, ShiftedArcsMoveTheirCentre) {
    Entity3d upper, lower, raised;
    ASSERT_EQ(upper.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi)), 1);
    ASSERT_EQ(lower.SetArcByAxis(Point3d(-1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi)), 1);
    ASSERT_EQ(raised.SetArcByAxis(Point3d(1, 0, 2), Point3d(0, 0, 2), Vector3d(0, 0, kPi)), 1);
    Vector3d shift;
    // Centre, radius and axis agree here, so the starts and ends have to be compared as well.
    EXPECT_EQ(upper.MatchShifted(lower, &shift, 0), 0) << "the other half of the circle";
    EXPECT_EQ(upper.MatchShifted(raised, &shift, 1), 1);
    EXPECT_LT(Gap(Point3d(shift), Point3d(0, 0, -2)), 1e-12);
}

TEST(Entity3dCases, ArcsByTheBook) {
    Entity3d e;
    ASSERT_EQ(e.SetArcByEnds(Point3d(1, 0, 0), Point3d(0, 0, 0), Point3d(0, 1, 0), 3), 1);
    EXPECT_EQ(e.Type(), Entity3d::ARC_LP);
    EXPECT_LT((*e.Direction() - Vector3d(0, 0, kPi / 2)).Length(), 1e-12);
    ASSERT_EQ(e.SetArcByEnds(Point3d(1, 0, 0), Point3d(0, 0, 0), Point3d(0, 1, 0), 4), 1);
    EXPECT_EQ(e.Type(), Entity3d::ARC_GP);
    // The three-quarter arc between the same ends runs the other way round, hence the negative z
    // and the length 3 pi / 2.
    EXPECT_LT((*e.Direction() - Vector3d(0, 0, -3 * kPi / 2)).Length(), 1e-12);
    EXPECT_EQ(e.SetArcByEnds(Point3d(1, 0, 0), Point3d(0, 0, 0), Point3d(-1, 0, 0), 3), 0);
    EXPECT_EQ(e.Flags() & 0x7F, 0u) << "a half turn by its ends is refused and leaves nothing";
    ASSERT_EQ(e.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi)), 1);
    EXPECT_EQ(e.Type(), Entity3d::ARC_EP);
    ASSERT_EQ(e.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, 2 * kPi)), 1);
    EXPECT_EQ(e.Type(), Entity3d::CIRCLE);
    EXPECT_LT(Gap(*e.EndPoint(), Point3d(1, 0, 0)), 1e-12);
    // The axis lies along the radius instead of perpendicular to it, so no arc exists and a point
    // is left.
    EXPECT_EQ(e.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(1, 0, 0)), 0);
    EXPECT_EQ(e.Type(), Entity3d::POINT);
    ASSERT_EQ(e.SetArcByNormal(Point3d(1, 0, 0), Vector3d(0, 0, kPi / 2), Point3d(0, 1, 0)), 1);
    // The centre follows from chord and sweep: chord sqrt(2) with a quarter turn gives radius
    // (sqrt(2) / 2) / sin(pi / 4) = 1.
    EXPECT_LT(Gap(*e.Center(), Point3d(0, 0, 0)), 1e-12);
    ASSERT_EQ(e.SetArcByNormal(Point3d(1, 0, 0), Vector3d(0, 0, kPi), Point3d(0, 1, 0)), 1);
    // With a half turn over the same ends the chord is the diameter, so the centre is its
    // midpoint.
    EXPECT_LT(Gap(*e.Center(), Point3d(0.5, 0.5, 0)), 1e-12);
    EXPECT_EQ(e.Type(), Entity3d::ARC_EP);
    ASSERT_EQ(e.SetArc3Points(Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(-1, 0, 0)), 1);
    EXPECT_EQ(e.Type(), Entity3d::ARC_EP);
    EXPECT_LT((*e.Direction() - Vector3d(0, 0, kPi)).Length(), 1e-12);
    ASSERT_EQ(e.SetArc3Points(Point3d(0, 0, 0), Point3d(1, 1, 1), Point3d(2, 2, 2)), 1);
    // Three points in one line have no circle through them; the setter still succeeds and makes a
    // line.
    EXPECT_EQ(e.Type(), Entity3d::LINE);

    Entity3d q;
    q.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi / 2));
    EXPECT_LT(Gap(q.PointAt(0.5), Point3d(std::cos(kPi / 4), std::sin(kPi / 4), 0)), 1e-12);
    // The open part runs from pi / 2 to 2 pi. The angle 3 pi / 2 is two thirds of the way through
    // it, nearer the start; pi in the next check is one third, nearer the end.
    EXPECT_EQ(q.IsPointOn(Point3d(0, -1, 0)), -2);
    EXPECT_EQ(q.IsPointOn(Point3d(-1, 0, 0)), -1);
    Entity3d onto = q;
    const Point3d start(1, 0, 0);
    onto.SetEnds(nullptr, &start);
    EXPECT_EQ(onto.Type(), Entity3d::CIRCLE) << "an end moved onto the start closes the circle";
    Entity3d pulled = q;
    const Point3d far(0, 2, 0);
    pulled.SetEnds(nullptr, &far);
    EXPECT_LT(Gap(*pulled.EndPoint(), Point3d(0, 1, 0)), 1e-12) << "the end is pulled onto the circle";

    Box3d box;
    Entity3d big;
    big.SetArcByAxis(Point3d(2, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, 2 * kPi));
    EXPECT_EQ(ExtendBox3d(box, big), 1);
    EXPECT_LT(Gap(box.Min(), Point3d(-2, -2, 0)), 1e-12);
    EXPECT_LT(Gap(box.Max(), Point3d(2, 2, 0)), 1e-12);
    box.Reset();
    big.SetArcByAxis(Point3d(2, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi / 2));
    ExtendBox3d(box, big);
    // The quarter must not take in the whole circle's box, whose minimum would be (-2, -2, 0).
    EXPECT_LT(Gap(box.Min(), Point3d(0, 0, 0)), 1e-12);
    EXPECT_LT(Gap(box.Max(), Point3d(2, 2, 0)), 1e-12);
    Entity3d point;
    point.SetPoint(Point3d(5, 5, 5));
    const Space s;
    // The result tells whether the box grew: 1 for the first time the point is added, 0 once it is
    // already inside.
    EXPECT_EQ(ExtendBox3d(box, point, &s), 1);
    EXPECT_EQ(ExtendBox3d(box, point, &s), 0);
}

TEST(Entity3dCases, CopiesOwnTheirSpace) {
    Entity3d a;
    a.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, 1));
    ASSERT_NE(a.LocalSpace(), nullptr);
    {
        // The copy lives in an inner scope so that it is destroyed before the original's space is
        // used again. If both shared one space, the check after the block would read a destroyed
        // object.
        Entity3d b(a);
        EXPECT_NE(b.LocalSpace(), a.LocalSpace());
    }
    EXPECT_LT(Gap(a.LocalSpace()->ToGlobal(Point3d(1, 0, 0)), Point3d(1, 0, 0)), 1e-12);
}

TEST(Entity3dCases, DumpOfAPoint) {
    // The whole file is compared, so text from earlier dumps has to be gone first.
    std::filesystem::remove(DebugFilePath());
    Entity3d p;
    p.SetPoint(Point3d(1, 2, 3));
    p.Dump();
    std::ifstream in(DebugFilePath());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "POINT:       \n X  1.000000   Y  2.000000   Z  3.000000\n");
}

// Into the flange plane and back: arcs and lines in random planes, placed
// by the plane's frame, come back the same; a mirroring frame keeps the
// arc's sense on the page (issue 5).
TEST(Entity3dProperty, FlangePlaneRoundTrip) {
    std::mt19937 rng(k2test::Seed("Entity3dRoundTrip"));
    for (int n = 0; n < 100; ++n) {
        const TrueArc a = RandomArc(rng, 0.1, 2 * kPi - 0.1);
        const Vector3d nrm = Cross3d(a.u, a.w);
        // The frame has its origin at the arc's centre, x towards the start and z along the
        // normal, so in the plane the arc starts at (r, 0) and runs counter-clockwise.
        const Space plane(&a.c, &nrm, &a.u);
        Entity3d arc;
        ASSERT_EQ(arc.SetArcByAxis(a.At(0), a.c, a.Axis()), 1);
        arc.EndPoint();
        arc.SetID(n);
        // Translate leads into the plane's coordinates, and Return, used below, leads back out.
        const Entity2d flat = arc.ToEntity2d(&plane.Translate());
        EXPECT_EQ(flat.ID(), n);
        EXPECT_NEAR(flat.Angle(), a.sweep, 1e-9);
        EXPECT_LT(Distance2d(*flat.EndPoint(), Point2d(a.r * std::cos(a.sweep), a.r * std::sin(a.sweep))), 1e-8);
        Entity3d back;
        ASSERT_EQ(back.FromEntity2d(&flat, &plane.Return()), 1);
        EXPECT_EQ(back.IsSame(arc), 1);
        EXPECT_LT(Gap(*back.EndPoint(), *arc.EndPoint()), 1e-8);

        Entity3d line;
        // The chord from the start to the middle of the arc gives a line in the same plane.
        line.SetLine(a.At(0), a.At(0.5));
        const Entity2d fl = line.ToEntity2d(&plane.Translate());
        EXPECT_NEAR(fl.Length(), line.Length(), 1e-9);
        back.FromEntity2d(&fl, &plane.Return());
        EXPECT_EQ(back.IsSame(line), 1);
    }
    // Without a matrix: a quarter about +z is +pi/2, about -z -pi/2.
    Entity3d up, down;
    up.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi / 2));
    down.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, -kPi / 2));
    EXPECT_NEAR(up.ToEntity2d(nullptr).Angle(), kPi / 2, 1e-15);
    const Entity2d d2 = down.ToEntity2d(nullptr);
    EXPECT_NEAR(d2.Angle(), -kPi / 2, 1e-15);
    Entity3d again;
    // The sign of the flat angle is all that carries the sense of rotation, so -pi / 2 must come
    // back as an axis along -z.
    again.FromEntity2d(&d2, nullptr);
    EXPECT_LT((*again.Direction() - Vector3d(0, 0, -kPi / 2)).Length(), 1e-15);
    // Mirrored in z, the arc's points on the page stay where they are.
    const MatrixT flipZ(1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0);
    EXPECT_NEAR(up.ToEntity2d(&flipZ).Angle(), kPi / 2, 1e-15);
    EXPECT_EQ(Entity3d().FromEntity2d(nullptr, nullptr), 0);
}

}  // namespace
