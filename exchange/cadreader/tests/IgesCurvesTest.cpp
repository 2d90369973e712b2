/*
 * Checks that conics, parametric splines, rational B-splines and the wireframes of swept surfaces
 * come out as chords and arcs close to the true curve. The curve tests build a curve object,
 * convert it into a GeomList with a tolerance and read the list back as Elements, which are held
 * against an exact formula by dense sampling. The surface tests write a few IGES entities to a
 * temporary file, run the whole reader over it and then count and measure what arrives. The
 * tolerances are state outside the objects under test, so they are reset before anything is
 * converted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/cadreader/curves/ConicArc.h"
#include "exchange/cadreader/curves/CylinderWireframe.h"
#include "exchange/cadreader/curves/ParamSpline.h"
#include "exchange/cadreader/curves/RationalBSpline.h"
#include "exchange/cadreader/readers/Impiges.h"
#include "exchange/cadreader/tests/IgesFixture.h"
#include "exchange/floatgeom/Tolerances.h"

using namespace cadreader;
using namespace cadreader::curves;
using floatgeom::GeomList;
using floatgeom::Point3d;
using igesfixture::De;
using igesfixture::Element;

namespace {

constexpr double kPi = std::numbers::pi;

// Holds doubles, so that the reference curves do not take on the float rounding of Point3d.
struct P3 {
    double x, y, z;
};

// Projects p onto the segment's line and clamps the foot to the two ends. For the segment
// (0,0)-(10,0) and p = (12,0), t is 1.2, clamped to 1, and the distance is 2.
double DistanceToSegment(const P3& p, const Element& e) {
    const double dx = e.x2 - e.x1, dy = e.y2 - e.y1, dz = e.z2 - e.z1;
    const double l2 = dx * dx + dy * dy + dz * dz;
    // An element of no length would divide by zero; t = 0 measures to its start point instead.
    double t = l2 > 0 ? ((p.x - e.x1) * dx + (p.y - e.y1) * dy + (p.z - e.z1) * dz) / l2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double x = e.x1 + t * dx - p.x, y = e.y1 + t * dy - p.y, z = e.z1 + t * dz - p.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Every chord lies within `tol` of the curve, and every curve point within
// `tol` of a chord (dense sampling of both).
void ExpectChordsWithin(const std::vector<Element>& lines, const std::function<P3(double)>& curve, double u0,
                        double u1, double tol) {
    // ASSERT leaves only this helper, not the calling test, and needs a function that returns
    // void.
    ASSERT_FALSE(lines.empty());
    std::vector<P3> samples;
    const int n = 4000;
    for (int i = 0; i <= n; ++i) samples.push_back(curve(u0 + (u1 - u0) * i / n));
    double worstChord = 0, worstCurve = 0;
    for (const Element& e : lines) {
        // The measure uses nothing but the two end points, so an arc element would be judged as
        // its chord; it is refused instead.
        ASSERT_EQ(e.kind, floatgeom::GLINE);
        // Seventeen points per chord, both ends included, are each compared with the nearest curve
        // sample. This finds chords that stray from the curve, but not a piece of the curve that
        // has no chord at all.
        for (int k = 0; k <= 16; ++k) {
            const double t = k / 16.0;
            const P3 q{e.x1 + t * (e.x2 - e.x1), e.y1 + t * (e.y2 - e.y1), e.z1 + t * (e.z2 - e.z1)};
            double best = 1e300;
            for (const P3& s : samples)
                best = std::min(best, std::hypot(s.x - q.x, s.y - q.y, s.z - q.z));
            worstChord = std::max(worstChord, best);
        }
    }
    // The other direction finds gaps: a stretch of curve without chords leaves its samples far
    // from every segment, even when the chords that exist are exact.
    for (const P3& s : samples) {
        double best = 1e300;
        for (const Element& e : lines) best = std::min(best, DistanceToSegment(s, e));
        worstCurve = std::max(worstCurve, best);
    }
    // The sampling itself is off by up to half a sample spacing along the curve.
    EXPECT_LE(worstChord, tol * 1.02 + 1e-4);
    // For a tolerance of 0.05 the limit is 0.05 * 1.02 + 0.0001 = 0.0511.
    EXPECT_LE(worstCurve, tol * 1.02 + 1e-4);
}

// Googletest builds a new fixture for each test, so list starts empty. Tests that convert a second
// curve use a list of their own, as Out() would otherwise return the elements of both.
class Curves : public ::testing::Test {
protected:
    void SetUp() override { floatgeom::ResetTolerances(); }
    GeomList list;
    std::vector<Element> Out() { return igesfixture::Elements(list); }
};

// ------------------------------------------------------------------ conics

TEST_F(Curves, FullEllipseMarchesByTheChordStep) {
    // The first six numbers are A to F of Ax² + Bxy + Cy² + Dx + Ey + F = 0 and the last is the
    // form. Here 0.25x² + y² = 1 gives the semi-axes 1 / sqrt 0.25 = 2 and 1.
    ConicArc e(0.25f, 0, 1, 0, 0, -1, 1);
    EXPECT_EQ(e.Kind(), ConicArc::kEllipse);
    // Equal end points stand for the full turn, not for an arc of no length: the parameters below
    // run from 0 to 2 pi.
    e.SetEnds(Point3d(2, 0, 0), Point3d(2, 0, 0));
    // Called directly so that the semi-axes and parameters can be read; the other conic tests go
    // straight to Convert.
    ASSERT_TRUE(e.Parametrise(0.01f));
    EXPECT_NEAR(e.SemiA(), 2, 1e-6);
    EXPECT_NEAR(e.SemiB(), 1, 1e-6);
    EXPECT_NEAR(e.StartParameter(), 0, 1e-6);
    EXPECT_NEAR(e.EndParameter(), 2 * kPi, 1e-5);
    ASSERT_TRUE(e.Convert(list, 3, 0.05f));
    const auto out = Out();
    // The first step at r = 2 is 2 acos(0.975) = 0.448 radians.
    EXPECT_NEAR(std::atan2(out[0].y2 / 1, out[0].x2 / 2), 2 * std::acos(0.975), 2e-3);
    // The last chord must end on the start point. The marching step does not divide the full turn
    // evenly, so the final chord is a shorter one.
    EXPECT_NEAR(out.back().x2, 2, 1e-6);
    EXPECT_NEAR(out.back().y2, 0, 1e-6);
    ExpectChordsWithin(out, [](double t) { return P3{2 * std::cos(t), std::sin(t), 0}; }, 0, 2 * kPi, 0.05);
}

TEST_F(Curves, RotatedConicsAreTurnedFirst) {
    // x² + xy + y² = 3 (A equal to C: a turn of 45 degrees), from (1, 1)
    // counter-clockwise to (-1, -1): semi-axes sqrt 2 and sqrt 6.
    ConicArc e(1, 1, 1, 0, 0, -3, 0);
    EXPECT_EQ(e.Kind(), ConicArc::kEllipse);
    e.SetEnds(Point3d(1, 1, 4), Point3d(-1, -1, 4));
    ASSERT_TRUE(e.Convert(list, 3, 0.01f));
    const auto out = Out();
    const double s2 = std::sqrt(0.5);
    // In its own axes (u along (1, 1)): u = sqrt 2 cos t, v = sqrt 6 sin t.
    auto curve = [&](double t) {
        // With x = (u - v) / sqrt 2 and y = (u + v) / sqrt 2 the equation becomes 1.5u² + 0.5v² =
        // 3, that is u²/2 + v²/6 = 1. At t = 0 this gives (1, 1) and at t = pi (-1, -1), the two
        // ends set above.
        const double u = std::sqrt(2.0) * std::cos(t), v = std::sqrt(6.0) * std::sin(t);
        return P3{s2 * u - s2 * v, s2 * u + s2 * v, 4};
    };
    ExpectChordsWithin(out, curve, 0, kPi, 0.01);
    // The chord starts must lie on the conic itself, which is stricter than the chord tolerance of
    // 0.01 and shows that the turn back into the drawing's axes is exact.
    for (const Element& l : out) EXPECT_NEAR(l.x1 * l.x1 + l.x1 * l.y1 + l.y1 * l.y1, 3, 1e-3);
    // The same with B 0.5 and A different from C is turned as well.
    ConicArc f(0.25f, 0.5f, 1, 0, 0, -1, 1);
    // The end point is on the curve: 0.25 * 4 + 0.5 * 2 * (-1) + 1 = 1.
    f.SetEnds(Point3d(2, -1, 0), Point3d(2, -1, 0));
    GeomList g;
    ASSERT_TRUE(f.Convert(g, 3, 0.05f));
    for (const Element& l : igesfixture::Elements(g))
        EXPECT_NEAR(0.25 * l.x1 * l.x1 + 0.5 * l.x1 * l.y1 + l.y1 * l.y1, 1, 5e-3);
}

TEST_F(Curves, ParabolaAndHyperbolaBisectWithinTolerance) {
    // y = x² from (-2, 4) to (2, 4).
    ConicArc p(1, 0, 0, 0, -1, 0, 3);
    // x² - y = 0 has no y² term, so y is a function of x; the reference curve below therefore runs
    // over x.
    EXPECT_EQ(p.Kind(), ConicArc::kParabolaY);
    p.SetEnds(Point3d(-2, 4, 0), Point3d(2, 4, 0));
    ASSERT_TRUE(p.Convert(list, 3, 0.01f));
    ExpectChordsWithin(Out(), [](double x) { return P3{x, x * x, 0}; }, -2, 2, 0.01);
    // x = y² - 1 (C 1, D -1, F -1) from (0, -1) to (3, 2).
    GeomList g;
    ConicArc q(0, 0, 1, -1, 0, -1, 3);
    // Here the y² term is the one present, so x follows from y and the reference runs over y from
    // -1 to 2, giving x = 0 and x = 3 at the ends.
    EXPECT_EQ(q.Kind(), ConicArc::kParabolaX);
    q.SetEnds(Point3d(0, -1, 0), Point3d(3, 2, 0));
    ASSERT_TRUE(q.Convert(g, 3, 0.01f));
    ExpectChordsWithin(igesfixture::Elements(g), [](double y) { return P3{y * y - 1, y, 0}; }, -1, 2, 0.01);
    // x² - y² = 1 from (sqrt 2, -1) to (sqrt 5, 2).
    GeomList h;
    ConicArc r(1, 0, -1, 0, 0, -1, 2);
    EXPECT_EQ(r.Kind(), ConicArc::kHyperbolaX);
    // Both ends have positive x, so only the right branch is wanted. Taken over y it is
    // single-valued, x = sqrt(1 + y²), even across the vertex at y = 0.
    r.SetEnds(Point3d(std::sqrt(2.0f), -1, 0), Point3d(std::sqrt(5.0f), 2, 0));
    ASSERT_TRUE(r.Convert(h, 3, 0.01f));
    ExpectChordsWithin(igesfixture::Elements(h), [](double y) { return P3{std::sqrt(1 + y * y), y, 0}; }, -1, 2, 0.01);
}

TEST_F(Curves, ConicClassification) {
    // Rows with form 0 leave the kind to the coefficients alone. The same circle x² + y² = 1 is an
    // ellipse with form 0 but nothing with form 2, so a stated form can also rule a conic out. The
    // last two rows have no curve of second degree to offer: x + y = 0 is a straight line, and x²
    // + y² = 0 is a single point.
    const struct {
        float a, b, c, d, e, f;
        int form, kind;
    } cases[] = {
        {1, 0, 1, 0, 0, -1, 0, ConicArc::kEllipse},     {1, 0, 1, 0, 0, 1, 0, ConicArc::kNone},  // no real points
        {1, 0, 0, 0, -1, 0, 0, ConicArc::kParabolaY},   {0, 0, 1, -1, 0, 0, 0, ConicArc::kParabolaX},
        {1, 0, -1, 0, 0, -1, 0, ConicArc::kHyperbolaX}, {-1, 0, 1, 0, 0, -1, 0, ConicArc::kHyperbolaY},
        {1, 0, 1, 0, 0, -1, 2, ConicArc::kNone},  // a hyperbola form whose A·F and C·F agree
        {0, 0, 0, 1, 1, 0, 3, ConicArc::kNone},   {1, 0, 1, 0, 0, 0, 0, ConicArc::kNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConicArc(c.a, c.b, c.c, c.d, c.e, c.f, c.form).Kind(), c.kind) << c.a << " " << c.c << " " << c.form;
    // An unrecognised conic leaves only its start point.
    ConicArc none(1, 0, 1, 0, 0, -1, 2);
    none.SetEnds(Point3d(1, 0, 0), Point3d(0, 1, 0));
    // The return value is left open here; what counts is the one point in the list.
    none.Convert(list, 3, 0.05f);
    const auto out = Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, floatgeom::GSINGLE_POINT);
    EXPECT_NEAR(out[0].x1, 1, 1e-6);
    // An ellipse whose radicands are negative is skipped.
    GeomList g;
    ConicArc bad(1, 0, -1, 0, 0, 1, 1);
    bad.SetEnds(Point3d(1, 0, 0), Point3d(0, 1, 0));
    // With A 1, C -1 and F 1, -F/A is -1 and gives no real semi-axis along x. Unlike the
    // unrecognised conic above, this one leaves no start point behind.
    EXPECT_FALSE(bad.Convert(g, 3, 0.05f));
    EXPECT_EQ(g.GetCount(), 0);
}

// ------------------------------------------------------------------ splines

TEST_F(Curves, ParametricSplineOfStraightPiecesKeepsItsBreakpoints) {
    // Two straight pieces (0,0)-(2,0)-(2,3) over T 0, 1, 2, and the end.
    ParamSpline s(3, 2, 3, 1, 2);
    // After the breakpoint T come the constant, linear, square and cubic coefficients of x, then
    // of y, then of z. This record is x = 0 + 2s with y and z at 0, which leads to (2, 0) at s =
    // 1.
    EXPECT_TRUE(s.AddSegment(0, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(s.AddSegment(1, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}));
    // The closing record begins no piece. Its constants give the end point (2, 3) at T = 2.
    EXPECT_TRUE(s.AddSegment(2, {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(s.AddSegment(3, {}));  // one more than announced
    ASSERT_TRUE(s.Convert(list, 3, 0.05f));
    const auto out = Out();
    // Straight pieces are not divided, but the corner at (2, 0) must remain a vertex, so two
    // pieces make exactly two chords.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].x2, 2, 1e-6);
    EXPECT_NEAR(out[1].x2, 2, 1e-6);
    EXPECT_NEAR(out[1].y2, 3, 1e-6);
    // A breakpoint below the previous one refuses the record and the spline.
    ParamSpline bad(2, 1, 3, 1, 2);
    EXPECT_TRUE(bad.AddSegment(1, {}));
    EXPECT_FALSE(bad.AddSegment(0.5f, {}));
    GeomList g;
    // The refused record is not merely left out: the conversion as a whole fails and adds nothing.
    EXPECT_FALSE(bad.Convert(g, 3, 0.05f));
    EXPECT_EQ(g.GetCount(), 0);
}

TEST_F(Curves, ParametricSplineCurvesWithinTolerance) {
    // x = 3s, y = s² + s³/4 ... one cubic piece over s in [0, 2], then the end.
    ParamSpline s(2, 2, 3, 1, 2);
    s.AddSegment(0, {0, 3, 0, 0, 0, 0, 1, 0.25f, 0, 0, 0, 0});
    // The closing record is the same cubic developed about s = 2: y = 4 + 2 = 6, first derivative
    // 4 + 3 = 7, half the second derivative 2.5, and the cubic coefficient stays 0.25.
    s.AddSegment(2, {6, 3, 0, 0, 6, 7, 2.5f, 0.25f, 0, 0, 0, 0});
    ASSERT_TRUE(s.Convert(list, 3, 0.01f));
    ExpectChordsWithin(Out(), [](double t) { return P3{3 * t, t * t + t * t * t / 4, 0}; }, 0, 2, 0.01);
}

// Only the middle weight sqrt 0.5, the cosine of 45 degrees, gives a true circle. For r = 10 the
// middle of the curve is then at x = y = 7.07; a weight of 1.2 pulls it to 34 / 4.4 = 7.73,
// towards the corner (r, r). Callers still have to call Set on the result.
RationalBSpline QuarterCircle(float r, float middleWeight) {
    // Degree 2, three control points: the exact quarter circle of radius r.
    RationalBSpline::Properties p;
    p.planar = 1;
    RationalBSpline b(2, 2, 2, p, 0, 1, floatgeom::Vector3d(0, 0, 1));
    // Three equal knots at each end, one more than the degree, make the curve start and end on its
    // outer control points. The count is K + M + 2 = 6 for last index K = 2 and degree M = 2.
    b.SetKnots({0, 0, 0, 1, 1, 1});
    b.SetWeightsAndPoints({1, middleWeight, 1}, {Point3d(r, 0, 0), Point3d(r, r, 0), Point3d(0, r, 0)});
    return b;
}

// A rational B-spline by de Boor's algorithm, apart from the reader's own.
P3 DeBoor(int degree, const std::vector<double>& knots, const std::vector<double>& w, const std::vector<P3>& ctrl,
          double t) {
    // Finds the knot span that holds t, then blends the degree + 1 control points of that span
    // until one is left.
    const int n = static_cast<int>(ctrl.size());
    // The search stops at n - 1, so that t on the last knot still uses the last span and does not
    // run past the control points.
    int span = degree;
    while (span < n - 1 && t >= knots[static_cast<std::size_t>(span + 1)]) ++span;
    std::vector<double> x(degree + 1), y(degree + 1), z(degree + 1), h(degree + 1);
    for (int j = 0; j <= degree; ++j) {
        const std::size_t i = static_cast<std::size_t>(span - degree + j);
        // The points are multiplied by their weights and the weights blended alongside as a fourth
        // coordinate; the division by h at the end brings the result back to ordinary space.
        x[j] = ctrl[i].x * w[i], y[j] = ctrl[i].y * w[i], z[j] = ctrl[i].z * w[i], h[j] = w[i];
    }
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            // j runs downwards because x[j] is overwritten from x[j - 1], which must still hold
            // the value of the round before.
            const double k0 = knots[static_cast<std::size_t>(span - degree + j)];
            const double k1 = knots[static_cast<std::size_t>(span + 1 + j - r)];
            // Repeated knots can make k1 equal to k0; the factor 0 then avoids a division of zero
            // by zero.
            const double a = k1 > k0 ? (t - k0) / (k1 - k0) : 0.0;
            x[j] = (1 - a) * x[j - 1] + a * x[j], y[j] = (1 - a) * y[j - 1] + a * y[j];
            z[j] = (1 - a) * z[j - 1] + a * z[j], h[j] = (1 - a) * h[j - 1] + a * h[j];
        }
    return P3{x[degree] / h[degree], y[degree] / h[degree], z[degree] / h[degree]};
}

// A quartic whose chords passed the midpoint tests of their left halves
// while the curve left them by twice the tolerance near its short end
// spans: no point of it lies beyond the tolerance from its chords now.
TEST_F(Curves, NoPointOfARationalSplineLiesBeyondTheToleranceFromItsChords) {
    const std::vector<double> knots = {0.0, 0.0, 0.0, 0.0, 0.0, 0.09968140038730189, 0.132316824021124,
                                       0.34827966424045687, 0.9707740580881122, 0.9849674012163312,
                                       1.0, 1.0, 1.0, 1.0, 1.0};
    const std::vector<double> w = {1.0, 2.2246020225282344, 1.0, 1.0, 0.9729403790029651, 2.7694228242656522,
                                   3.695783764272889, 1.0, 1.7596737629189547, 1.0};
    const std::vector<P3> p = {
        {0.844110930783165, 0.7880022324695659, 0.0},    {0.7528529035733262, 0.8057963325250072, -0.21271622063554135},
        {0.36564924193899606, 0.6238436023100907, 0.05298450925128989}, {0.07509472244054538, 0.571522161699302, 0.0},
        {0.6288936557117543, 0.27532633465500933, 0.3065237904890927}, {0.852965301943881, 0.13273651412033127, 0.0},
        {0.44469322037663916, 0.5719952540551292, 0.0},  {0.6227734459419216, 0.7165663372348996, 0.0},
        {0.3890325776654412, 0.1890952654563045, 0.0},   {0.6079712833495294, 0.6998214643106623, -0.015327574489229612}};
    RationalBSpline::Properties props;
    RationalBSpline b(0, 9, 4, props, 0, 1, floatgeom::Vector3d(0, 0, 1));
    // The spline gets the values rounded to float while the reference keeps the doubles. The
    // rounding is far below the margin of 0.0001 allowed in the comparison.
    b.SetKnots(std::vector<float>(knots.begin(), knots.end()));
    std::vector<Point3d> fp;
    for (const P3& q : p) fp.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
    b.SetWeightsAndPoints(std::vector<float>(w.begin(), w.end()), fp);
    b.Set(0, 1, 1, 1, nullptr);
    GeomList g;
    ASSERT_TRUE(b.Convert(g, 3, 0.05f));
    ExpectChordsWithin(igesfixture::Elements(g), [&](double u) { return DeBoor(4, knots, w, p, u); }, 0, 1, 0.05);
}

TEST_F(Curves, RationalQuarterCircleIsOneArcAndBentOneIsChords) {
    // The weight makes the curve an exact circle, so a single arc is expected rather than chords.
    RationalBSpline b = QuarterCircle(10, static_cast<float>(std::sqrt(0.5)));
    b.Set(0, 1, 1, 1, nullptr);
    ASSERT_TRUE(b.Convert(list, 3, 0.05f));
    auto out = Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, floatgeom::GARC);
    EXPECT_NEAR(out[0].r, 10, 1e-4);
    EXPECT_NEAR(out[0].sweep, kPi / 2, 1e-5);
    EXPECT_NEAR(out[0].cx, 0, 1e-4);
    EXPECT_NEAR(out[0].x2, 0, 1e-4);
    EXPECT_NEAR(out[0].y2, 10, 1e-4);
    EXPECT_NEAR(out[0].nz, 1, 1e-6);

    RationalBSpline bent = QuarterCircle(10, 1.2f);
    bent.Set(0, 1, 1, 1, nullptr);
    GeomList g;
    ASSERT_TRUE(bent.Convert(g, 3, 0.05f));
    const auto lines = igesfixture::Elements(g);
    // With the middle weight changed the curve is no circle, and it must fall back to chords.
    EXPECT_GT(lines.size(), 2u);
    // The reference is the spline's own At, so this measures the chords against that evaluation
    // and does not test At itself; the quartic test above does not rely on it.
    ExpectChordsWithin(lines, [&](double u) { const Point3d p = bent.At(u); return P3{p.x, p.y, p.z}; }, 0, 1, 0.05);
}

TEST_F(Curves, ClosedRationalCircleIsAFullArc) {
    // The nine-point circle of radius 2 about (3, 1).
    const float w = static_cast<float>(std::sqrt(0.5));
    RationalBSpline::Properties p;
    p.planar = 1, p.closed = 1;
    RationalBSpline b(0, 8, 2, p, 0, 4, floatgeom::Vector3d(0, 0, 1));
    // Four quarter circles joined: the doubled inner knots 1, 2 and 3 are the joints, and the
    // control points with weight w are the corners of the square around the circle.
    b.SetKnots({0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
    b.SetWeightsAndPoints({1, w, 1, w, 1, w, 1, w, 1},
                          {Point3d(5, 1, 0), Point3d(5, 3, 0), Point3d(3, 3, 0), Point3d(1, 3, 0), Point3d(1, 1, 0),
                           Point3d(1, -1, 0), Point3d(3, -1, 0), Point3d(5, -1, 0), Point3d(5, 1, 0)});
    b.Set(0, 1, 1, 1, nullptr);
    ASSERT_TRUE(b.Convert(list, 3, 0.05f));
    const auto out = Out();
    // The quarters must merge into one arc, although start and end are the same point (5, 1) and
    // could be read as no sweep at all.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, floatgeom::GARC);
    EXPECT_NEAR(out[0].sweep, 2 * kPi, 1e-5);
    EXPECT_NEAR(out[0].cx, 3, 1e-4);
    EXPECT_NEAR(out[0].cy, 1, 1e-4);
    EXPECT_NEAR(out[0].r, 2, 1e-4);
}

TEST_F(Curves, BSplineCurveWithinToleranceAndRefusedData) {
    // A cubic through four control points, uniform weights.
    RationalBSpline::Properties p;
    p.polynomial = 1;
    RationalBSpline b(0, 3, 3, p, 0, 1, floatgeom::Vector3d());
    // Four equal knots at each end and none between make this a plain Bezier curve, so the
    // Bernstein formula below can serve as an independent reference.
    b.SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    b.SetWeightsAndPoints({1, 1, 1, 1}, {Point3d(0, 0, 0), Point3d(1, 4, 0), Point3d(5, -3, 1), Point3d(6, 2, 0)});
    b.Set(0, 1, 1, 1, nullptr);
    ASSERT_TRUE(b.Convert(list, 3, 0.01f));
    auto bezier = [](double t) {
        const double u = 1 - t, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        // The first control point is the origin, so its term drops out, and only the third has a
        // z, which leaves b2 alone for z.
        return P3{b1 + 5 * b2 + 6 * b3, 4 * b1 - 3 * b2 + 2 * b3, b2};
    };
    ExpectChordsWithin(Out(), bezier, 0, 1, 0.01);
    // Decreasing knots, a zero weight, a degree above K: nothing.
    const struct {
        std::vector<float> knots, weights;
        int k, m;
    } bad[] = {{{0, 0, 0, 0, 1, 0.5f, 1, 1}, {1, 1, 1, 1}, 3, 3},
               {{0, 0, 0, 0, 1, 1, 1, 1}, {1, 0, 1, 1}, 3, 3},
               {{0, 0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 1}, 3, 4}};
    for (const auto& c : bad) {
        // The last row has the right number of knots for its degree, 3 + 4 + 2 = 9, so it is the
        // degree alone that rules it out.
        RationalBSpline r(0, c.k, c.m, p, 0, 1, floatgeom::Vector3d());
        r.SetKnots(c.knots);
        r.SetWeightsAndPoints(c.weights, {Point3d(0, 0, 0), Point3d(1, 4, 0), Point3d(5, -3, 1), Point3d(6, 2, 0)});
        GeomList g;
        // The setters are not asked for a result; refused data shows here, with false and an
        // untouched list.
        EXPECT_FALSE(r.Convert(g, 3, 0.01f));
        EXPECT_EQ(g.GetCount(), 0);
    }
}

// --------------------------------------------------------- surface outlines

TEST(Wireframes, ConnectionsAtVerticesBySpacing) {
    // The first and the last vertex are drawn in all rows, with steps of s between them. With last
    // 7 and s 3, vertex 6 is dropped because it lies too near to 7; with last 6 it is itself the
    // end and stays.
    const struct {
        int last, s;
        std::vector<int> drawn;
    } cases[] = {{6, 3, {0, 3, 6}}, {7, 3, {0, 3, 7}}, {4, 3, {0, 4}}, {2, 1, {0, 1, 2}}, {1, 3, {0, 1}}, {9, 3, {0, 3, 6, 9}}};
    for (const auto& c : cases) {
        std::vector<int> got;
        for (int v = 0; v <= c.last; ++v)
            if (DrawsConnection(v, c.last, c.s)) got.push_back(v);
        EXPECT_EQ(got, c.drawn) << c.last << " " << c.s;
    }
}

// Takes a set of entities through the whole reader within the constructor, so a finished object
// already holds the elements. The file is declared before the reader that points to it and so is
// destroyed after it.
struct IgesRun {
    Impfile file;
    igesfixture::Taken taken;
    std::unique_ptr<Impiges> reader;
    std::vector<Element> elements;
    explicit IgesRun(const std::vector<igesfixture::Entity>& entities) {
        const std::string path = ::testing::TempDir() + "curves.igs";
        // The unnamed stream closes at the end of this statement, so the text is fully on disk
        // before Open. Binary mode keeps line ends from being translated.
        std::ofstream(path, std::ios::binary) << igesfixture::Write(entities);
        file.Open(path.c_str());
        reader = std::make_unique<Impiges>(&file, 1, 1);
        taken.From(reader->Stores());
        // Read does one part of the work per call and returns true when it is finished, so the
        // loop has no body.
        while (!reader->Read()) {
        }
        elements = igesfixture::Elements(*reader->Stores().list);
    }
    int Count(int kind) const {
        int n = 0;
        for (const Element& e : elements) n += e.kind == kind;
        return n;
    }
};

TEST(Wireframes, SurfaceOfRevolutionArcsAndCopies) {
    floatgeom::ResetTolerances();
    // Entity 120 refers to its axis and generatrix through these pointers, so the axis must stay
    // first and the generatrix second in the lists below.
    const std::string axis = std::to_string(De(0)), gen = std::to_string(De(1));
    // Axis along z; a straight generatrix from (1, 0, 0) to (2, 0, 3); a quarter turn.
    IgesRun one({{110, "0.,0.,0.,0.,0.,1.", 0, 0, 1},
                 {110, "1.,0.,0.,2.,0.,3.", 0, 0, 1},
                 {120, axis + "," + gen + ",0.," + std::to_string(kPi / 2)}});
    // One arc for each end point of the straight generatrix.
    EXPECT_EQ(one.Count(floatgeom::GARC), 2);
    // A quarter turn in steps of pi/16 has eight steps and so nine copies, counting both ends.
    ASSERT_EQ(one.Count(floatgeom::GLINE), 9);  // at 0, 11.25, ... 78.75 and 90 degrees
    int k = 0;
    for (const Element& e : one.elements) {
        if (e.kind == floatgeom::GARC) {
            EXPECT_NEAR(e.sweep, kPi / 2, 1e-5);
            // Only the axis direction is fixed, not its sign.
            EXPECT_NEAR(std::fabs(e.nz), 1, 1e-5);
            EXPECT_NEAR(e.x2, 0, 1e-4);  // turned from the x axis to the y axis
            continue;
        }
        const double a = std::atan2(e.y1, e.x1);
        // The lines must arrive in order of angle, as k counts them: the fifth, k = 4, stands at
        // 45 degrees.
        EXPECT_NEAR(a, k * kPi / 16, 1e-4) << k;
        EXPECT_NEAR(std::hypot(e.x1, e.y1), 1, 1e-4);
        ++k;
    }
    // Generatrices of three and two straight segments: an arc per vertex.
    IgesRun three({{110, "0.,0.,0.,0.,0.,1.", 0, 0, 1},
                   {106, "1,4,0.,1.,0.,2.,0.,2.,1.,1.,1.", 11, 0, 1},
                   {120, axis + "," + gen + ",0.,1."}});
    // The leading 1 in the 106 data means one common z followed by x, y pairs: (1,0), (2,0), (2,1)
    // and (1,1), four vertices.
    EXPECT_EQ(three.Count(floatgeom::GARC), 4);
    IgesRun two({{110, "0.,0.,0.,0.,0.,1.", 0, 0, 1},
                 {106, "2,3,1.,0.,0.,2.,0.,1.,2.,0.,2.", 11, 0, 1},
                 {120, axis + "," + gen + ",0.,1."}});
    // Here the leading 2 means full x, y, z triples, so the three points are (1,0,0), (2,0,1) and
    // (2,0,2).
    EXPECT_EQ(two.Count(floatgeom::GARC), 3);
    // An axis that is an arc gives nothing; the next entity still lands.
    IgesRun arcAxis({{100, "0.,0.,0.,1.,0.,0.,1.", 0, 0, 1},
                     {110, "1.,0.,0.,2.,0.,3.", 0, 0, 1},
                     {120, axis + "," + gen + ",0.,1."},
                     {110, "5.,5.,0.,6.,5.,0."}});
    // The one element is the line from (5, 5); neither the arc axis nor the generatrix turns up on
    // its own.
    ASSERT_EQ(arcAxis.elements.size(), 1u);
    EXPECT_NEAR(arcAxis.elements[0].x1, 5, 1e-6);
}

TEST(Wireframes, ArcGeneratrixSweepsAnArcFromEveryDivisionPoint) {
    floatgeom::ResetTolerances();
    // Axis along y; the generatrix a half circle about (5, 5) of radius 2,
    // divided at the step 2 acos(1 - 0.05 / 2) into seven inner points.
    IgesRun r({{110, "0.,0.,0.,0.,10.,0.", 0, 0, 1},
               {100, "0.,5.,5.,7.,5.,3.,5.", 0, 0, 1},
               {120, std::to_string(De(0)) + "," + std::to_string(De(1)) + ",0.," + std::to_string(kPi / 2)}});
    int connecting = 0, copies = 0;
    for (const Element& e : r.elements) {
        if (e.kind != floatgeom::GARC) continue;
        // The generatrix runs from x = 7 to x = 3, so arcs about the y axis have radii from 3 to 7
        // and a quarter sweep. Radius 2 with a half turn can therefore only be a turned copy.
        if (std::fabs(e.r - 2) < 1e-3 && std::fabs(std::fabs(e.sweep) - kPi) < 1e-3) {
            ++copies;  // the generatrix turned
            continue;
        }
        ++connecting;
        // About the axis: centre on it, radius the vertex's distance from it,
        // a quarter turn in a plane across it.
        EXPECT_NEAR(e.cx, 0, 1e-4);
        EXPECT_NEAR(e.cz, 0, 1e-4);
        EXPECT_NEAR(e.r, std::hypot(e.x1, e.z1), 1e-4);
        EXPECT_NEAR(std::fabs(e.ny), 1, 1e-5);
        EXPECT_NEAR(e.sweep, kPi / 2, 1e-5);
        const double dy = e.y1 - 5, dx = e.x1 - 5;
        EXPECT_NEAR(std::hypot(dx, dy), 2, 1e-4);  // its start lies on the generatrix
    }
    // Seven inner points and the two ends. The step is 0.448, and seven of them make 3.137, just
    // short of pi, so the seventh point still falls inside the half circle.
    EXPECT_EQ(connecting, 9);
    // The same nine positions in steps of pi/16 as for the straight generatrix.
    EXPECT_EQ(copies, 9);
}

TEST(Wireframes, TabulatedCylinderRulingsAndEnds) {
    floatgeom::ResetTolerances();
    // The rulings follow the spacing rule tested above with s = 3: seven vertices give 0, 3, 6,
    // eight give 0, 3, 7 and five give 0, 4.
    const struct {
        int vertices;
        int rulings;
    } cases[] = {{7, 3}, {8, 3}, {5, 2}};
    for (const auto& c : cases) {
        std::string pts = "1," + std::to_string(c.vertices) + ",0.";
        // The y values alternate between 0 and 1, so no three neighbouring points lie on one line
        // and the segments stay apart.
        for (int i = 0; i < c.vertices; ++i) pts += "," + std::to_string(i) + ".," + std::to_string(i % 2) + ".";
        // Entity 122 gives the end point of the ruling, not its direction. The directrix starts at
        // the origin, so here the two are the same, (0, 0, 5).
        IgesRun r({{106, pts, 11, 0, 1}, {122, std::to_string(De(0)) + ",0.,0.,5."}});
        // The rulings are lines of the vector (0, 0, 5); the directrix is
        // drawn at z 0 and z 5.
        int rulings = 0, atBase = 0, atTop = 0;
        for (const Element& e : r.elements) {
            // This test has to come first: a ruling also starts at z 0 and would otherwise be
            // counted as part of the base.
            if (std::fabs(e.z2 - e.z1 - 5) < 1e-4) ++rulings;
            else if (std::fabs(e.z1) < 1e-4) ++atBase;
            else if (std::fabs(e.z1 - 5) < 1e-4) ++atTop;
        }
        EXPECT_EQ(rulings, c.rulings) << c.vertices;
        // n vertices make n - 1 segments, so a directrix of seven points gives six lines at the
        // base and six at the top.
        EXPECT_EQ(atBase, c.vertices - 1) << c.vertices;
        EXPECT_EQ(atTop, c.vertices - 1) << c.vertices;
    }
}

}  // namespace
