/*
 * Runs the float kernel and the double kernel on the same random vectors and transformations and
 * expects agreement within rounding, then checks fixed cases of the float kernel: transformation
 * types and chains, tolerance decisions and guarded math. The tolerances, the error count and the
 * hook are process-wide, so the fixture starts each test from the initial tolerances and a zero
 * count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "exchange/floatgeom/Kernel.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"
#include "lib/geometry/Vector3d.h"

namespace fg = floatgeom;

namespace {

// The hook is not reset here, so a test that sets one has to clear it before it ends. TearDown
// also runs after a failed assertion, so changed tolerances do not reach later tests.
struct FloatGeomTest : ::testing::Test {
    void SetUp() override {
        fg::ResetTolerances();
        fg::ResetMathErrors();
    }
    void TearDown() override { fg::ResetTolerances(); }
};

// Relative float rounding of a value of magnitude m after a few operations.
double Slack(double m) { return 1e-5 * (1.0 + std::fabs(m)); }

TEST_F(FloatGeomTest, AgreesWithTheDoubleKernelOnRandomInputs) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> u(-1000.0, 1000.0);
    std::uniform_real_distribution<double> ang(-M_PI, M_PI);
    for (int i = 0; i < 2000; ++i) {
        const double ax = u(rng), ay = u(rng), az = u(rng), bx = u(rng), by = u(rng), bz = u(rng);
        Vector3d da(ax, ay, az), db(bx, by, bz);
        fg::Vector3d fa{float(ax), float(ay), float(az)}, fb{float(bx), float(by), float(bz)};

        const Vector3d dc = Cross3d(da, db);
        const fg::Vector3d fc = fg::Cross3dT<float, fg::ImportPolicy>(fa, fb);
        // A component is the difference of two products of up to 1e6 each, so at most 2e6 in size;
        // Slack(4e6) allows an error of about 40.
        const double scale = 2000.0 * 2000.0;
        EXPECT_NEAR(fc.x, dc.x(), Slack(scale));
        EXPECT_NEAR(fc.y, dc.y(), Slack(scale));
        EXPECT_NEAR(fc.z, dc.z(), Slack(scale));

        // Unit components are at most 1 in size, so a fixed 1e-5 serves instead of Slack.
        const Vector3d du = Unit3d(da);
        const fg::Vector3d fu = fg::Unit3dT(fa);
        EXPECT_NEAR(fu.x, du.x(), 1e-5);
        EXPECT_NEAR(fu.y, du.y(), 1e-5);
        EXPECT_NEAR(fu.z, du.z(), 1e-5);

        // The longest possible distance is 2000 * sqrt(2), about 2828, hence the magnitude 3000.
        EXPECT_NEAR(fg::Distance2d({float(ax), float(ay)}, {float(bx), float(by)}),
                    Distance2d(Point2d(ax, ay), Point2d(bx, by)), Slack(3000.0));

        // A rotation about z with a translation, chained behind a translation.
        const double a = ang(rng), c = std::cos(a), s = std::sin(a);
        Transform3d dt(c, s, 0, -s, c, 0, 0, 0, 1, bx, by, bz, 0);
        Transform3d dshift(1, 0, 0, 0, 1, 0, 0, 0, 1, az, ax, ay, 0);
        dt.AppendCopy(&dshift);
        fg::Transform3d ft(float(c), float(s), 0, float(-s), float(c), 0, 0, 0, 1, float(bx), float(by), float(bz), 0);
        fg::Transform3d fshift(1, 0, 0, 0, 1, 0, 0, 0, 1, float(az), float(ax), float(ay), 0);
        ft.AppendCopy(fshift);
        EXPECT_EQ(ft.Type(), dt.Type());
        // The linked shift is compared as well, so both kernels must classify each link of the
        // chain alike.
        EXPECT_EQ(ft.Type(ft.Next()), dt.Type(dt.Next()));
        const Point3d dp = dt.TransformPoint(Point3d(ax, ay, az));
        const fg::Point3d fp = ft.TransformPoint(fg::Point3d(float(ax), float(ay), float(az)));
        // Shifting first and then rotating gives at most 2000 * sqrt(2) + 1000, about 3828, and
        // the other order gives less, so 4000 covers both; the allowance is 0.04.
        EXPECT_NEAR(fp.x, dp.x(), Slack(4000.0));
        EXPECT_NEAR(fp.y, dp.y(), Slack(4000.0));
        EXPECT_NEAR(fp.z, dp.z(), Slack(4000.0));
        const Vector3d dv = dt.TransformVector(da);
        const fg::Vector3d fv = ft.TransformVector(fa);
        EXPECT_NEAR(fv.x, dv.x(), Slack(2000.0));
        EXPECT_NEAR(fv.y, dv.y(), Slack(2000.0));
        dt.Truncate();

        EXPECT_EQ(fg::ArePerpendicular3dT(fa, fb), ArePerpendicular3d(da, db) != 0);
    }
}

TEST_F(FloatGeomTest, TransformTypesAndForms) {
    struct Case {
        float r[9];
        float t[3];
        int type, form;
    } cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, fg::kVoidAll, 0},
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, fg::kTranslation, 0},
        {{0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 0}, fg::kRotation, 0},
        {{0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 2, 0}, fg::kTransformation, 0},
        {{-1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, fg::kRotation, 1},  // mirror
    };
    // The quarter turn has determinant 1 and form 0, the mirror determinant -1 and form 1; both
    // have the type kRotation, so the form alone tells them apart.
    for (const Case& c : cases) {
        fg::Transform3d t(c.r[0], c.r[1], c.r[2], c.r[3], c.r[4], c.r[5], c.r[6], c.r[7], c.r[8], c.t[0], c.t[1],
                          c.t[2], 0);
        EXPECT_EQ(t.Type(), c.type);
        EXPECT_EQ(t.Form(), c.form);
    }
    // An identity head linking a real transformation does nothing itself but
    // is not the end of the chain; appending an identity links nothing.
    fg::Transform3d head;
    fg::Transform3d shift(1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0, 0);
    EXPECT_EQ(head.AppendCopy(fg::Transform3d()), nullptr);
    EXPECT_NE(head.AppendCopy(shift), nullptr);
    // An identity with something linked is kVoidTran; after Truncate() below the same head is
    // kVoidAll.
    EXPECT_EQ(head.Type(), fg::kVoidTran);
    EXPECT_FLOAT_EQ(head.TransformPoint(fg::Point3d(1, 1, 0)).x, 6.0f);
    // A copy owns its own chain.
    fg::Transform3d copy(head);
    head.Truncate();
    EXPECT_EQ(head.Type(), fg::kVoidAll);
    // Still 1 + 5 = 6 after the head dropped its link, so the copy constructor must duplicate the
    // chain and not share it.
    EXPECT_FLOAT_EQ(copy.TransformPoint(fg::Point3d(1, 1, 0)).x, 6.0f);
}

TEST_F(FloatGeomTest, TolerancesDecideEqualityAndRotation) {
    // Points 0.00009 apart are equal before the import driver tightens the
    // kernel tolerance and different after.
    fg::Point2d a(1.0f, 2.0f), b(1.00009f, 2.0f);
    EXPECT_TRUE(a == b);
    // Far below the float spacing near 1 (about 1.2e-7), so here just identical coordinates
    // compare equal.
    fg::KernelCoordTolerance = 1e-15f;
    EXPECT_FALSE(a == b);
    fg::ResetTolerances();

    // A rotation of 0.001 rad about z stays the identity under the default
    // import angle tolerance; 0.002 rad does not.
    EXPECT_TRUE(fg::MatrixT::FromAngles(0, 0, 0.001f).IsIdentity());
    EXPECT_FALSE(fg::MatrixT::FromAngles(0, 0, 0.002f).IsIdentity());

    EXPECT_TRUE(fg::NearlyEqualF(1.0f, 1.0005f, 0.001f));
    // 0.5 is exact in binary, so the difference equals the tolerance exactly and rounding cannot
    // decide the result.
    EXPECT_FALSE(fg::NearlyEqualF(0.0f, 0.5f, 0.5f));  // strict

    // Normalize leaves a unit vector as it is and scales others to length 1.
    fg::Vector3d v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.Normalize().Length(), 1.0f);
    fg::Vector3d w(3, 4, 0);
    // The length is 5, so the factor is 10 / 5 = 2 and x becomes 6.
    EXPECT_FLOAT_EQ(w.SetLength(10).x, 6.0f);
}

TEST_F(FloatGeomTest, MathGuardsReportAndGiveZero) {
    // The lambda captures nothing, so what it records has to be static.
    static int lastCode = 0;
    static bool lastEnd = false;
    fg::SetMathErrorHook([](const char*, int code, bool end) {
        lastCode = code;
        lastEnd = end;
    });
    EXPECT_EQ(fg::GuardedAtan2(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(lastCode, 9);
    EXPECT_TRUE(lastEnd);
    EXPECT_EQ(fg::GuardedSqrt(-1.0f), 0.0f);
    EXPECT_EQ(lastCode, 8);
    EXPECT_EQ(fg::MathErrorCount(), 2);
    EXPECT_FLOAT_EQ(fg::GuardedSqrt(4.0f), 2.0f);
    EXPECT_FLOAT_EQ(fg::GuardedAtan2(1.0f, 0.0f), float(M_PI / 2));
    EXPECT_EQ(fg::MathErrorCount(), 2);
    // The checks above are EXPECT and not ASSERT, so this line is reached, and the hook cleared,
    // even when one of them fails.
    fg::SetMathErrorHook(nullptr);
}

}  // namespace
