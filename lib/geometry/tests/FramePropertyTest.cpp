// Property tests on random frames: to-local then to-global gives the point
// back, a rigid inverse equals the general inverse, products and chains agree
// with applying their factors one by one. The seed is printed; replay a run
// with GEOMETRY_SEED=<seed>.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>

#include "lib/geometry/Frame2d.h"
#include "lib/geometry/MatrixP.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/PlaneFrame3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Space2d.h"
#include "lib/geometry/Transform3d.h"
#include "lib/geometry/View3d.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

using kernel_test::Gap;
using kernel_test::Gap2;

// The chain and view tests run a quarter of this, 50 rounds.
constexpr int kRounds = 200;

// The fixture is built and SetUp run anew for each test, so each one starts from the same seed.
// Its random values then do not depend on which tests ran before it, and a failing test can be
// replayed alone.
class RandomFrames : public ::testing::Test {
protected:
    void SetUp() override {
        const char* fixed = std::getenv("GEOMETRY_SEED");
        // Text that does not start with a number is parsed as 0, and 0 is then the seed; only an
        // unset variable selects the default.
        seed_ = fixed ? std::strtoull(fixed, nullptr, 10) : 20261215u;  // fixed default: CI stays repeatable
        std::cout << "[ seed     ] GEOMETRY_SEED=" << seed_ << "\n";
        RecordProperty("seed", std::to_string(seed_));
        engine_.seed(seed_);
    }

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    // Inside braces the three draws are evaluated from left to right, so a seed fixes which draw
    // becomes x, y and z.
    Point3d RandomPoint() { return {Uniform(-1000, 1000), Uniform(-1000, 1000), Uniform(-1000, 1000)}; }
    // A direction well away from zero length.
    Vector3d RandomDirection() {
        // Draws again until the vector is longer than 0.1, because scaling a nearly zero vector to
        // unit length would magnify its rounding error.
        for (;;) {
            const Vector3d v(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            if (v.Length() > 0.1) return v;
        }
    }
    Point2d RandomPoint2d() { return {Uniform(-1000, 1000), Uniform(-1000, 1000)}; }
    Vector2d RandomDirection2d() {
        for (;;) {
            const Vector2d v(Uniform(-1, 1), Uniform(-1, 1));
            if (v.Length() > 0.1) return v;
        }
    }
    // Passed to SCOPED_TRACE, so a failure message itself carries the seed needed to replay it.
    std::string Trace() const { return "GEOMETRY_SEED=" + std::to_string(seed_); }

    // Held as a member so that the tolerances stay in force for the whole test body.
    kernel_test::ScopedToleranceSet tol_{1e-9, 1e-6, 1e-9, 1e-9, 1e-9};
    std::mt19937_64 engine_;
    unsigned long long seed_ = 0;
};

// The largest absolute difference over the nine rotation and three translation entries. A single
// bound then covers the whole matrix, and a result of 0 means that the entries compare equal.
double MaxDifference(const MatrixT& a, const MatrixT& b) {
    const double d[12] = {a.R11 - b.R11, a.R12 - b.R12, a.R13 - b.R13, a.R21 - b.R21, a.R22 - b.R22, a.R23 - b.R23,
                          a.R31 - b.R31, a.R32 - b.R32, a.R33 - b.R33, a.T1 - b.T1,   a.T2 - b.T2,   a.T3 - b.T3};
    double m = 0;
    for (double v : d) m = std::max(m, std::fabs(v));
    return m;
}

TEST_F(RandomFrames, SpaceRoundTripsAndRigidInverse) {
    SCOPED_TRACE(Trace());
    for (int i = 0; i < kRounds; ++i) {
        const Point3d origin = RandomPoint();
        const Vector3d z = RandomDirection(), x = RandomDirection();
        // z and x are drawn independently and are generally not perpendicular. The frame has to
        // keep the direction of z and adjust x, which the two dot products below check.
        Space s(&origin, &z, &x);
        const Point3d p = RandomPoint();
        EXPECT_LT(Gap(s.ToGlobal(s.ToLocal(p)), p), 1e-9);
        EXPECT_LT(Gap(s.ToLocal(s.ToGlobal(p)), p), 1e-9);
        // Projecting at distance 0 must land in the frame's own plane, where local z is 0.
        EXPECT_NEAR(s.ToLocal(s.ProjectPoint(p, 0)).z(), 0, 1e-9);
        EXPECT_NEAR(Dot3d(s.XAxis(), s.ZAxis()), 0, 1e-14);
        EXPECT_NEAR(Dot3d(Unit3d(z), s.ZAxis()), 1, 1e-14);
        MatrixT rigid;
        // Fatal if it fails, since rigid is compared twice below and would hold no inverse.
        ASSERT_EQ(s.Return().InvertRigid(&rigid), 1);
        EXPECT_LT(MaxDifference(rigid, s.Return().Inverse()), 1e-10);
        // Translate() has to be the inverse of Return(), so it is held against the same matrix.
        EXPECT_LT(MaxDifference(rigid, s.Translate()), 1e-10);
        // A nested frame given in local coordinates lands where the outer
        // frame puts its origin, and Pop gives the outer frame back.
        const Point3d inner = RandomPoint();
        const Vector3d innerZ = RandomDirection();
        const MatrixT before = s.Return();
        s.Push(&inner, &innerZ, nullptr);
        // By now s is the nested frame, so the outer one is rebuilt from its inputs to say where
        // the inner origin belongs.
        EXPECT_LT(Gap(s.Origin(), Space(&origin, &z, &x).ToGlobal(inner)), 1e-9);
        EXPECT_LT(Gap(s.ToGlobal(s.ToLocal(p)), p), 1e-9);
        s.Pop();
        // The difference must be exactly 0: Pop has to bring the saved frame back, since undoing
        // Push by calculation would leave rounding errors.
        EXPECT_EQ(MaxDifference(s.Return(), before), 0);
    }
}

TEST_F(RandomFrames, Space2dAndFrame2dRoundTrips) {
    SCOPED_TRACE(Trace());
    for (int i = 0; i < kRounds; ++i) {
        const Point2d origin = RandomPoint2d();
        const Vector2d x = RandomDirection2d();
        const Space2d s(&origin, &x);
        const Point2d p = RandomPoint2d();
        EXPECT_LT(Gap2(s.ToGlobal(s.ToLocal(p)), p), 1e-10);
        MatrixP rigid;
        ASSERT_EQ(s.Return().InvertRigid(&rigid), 1);
        const MatrixP general = s.Return().Inverse();
        EXPECT_NEAR(rigid.R12, general.R12, 1e-14);
        // The shifts get a wider bound than the rotation entry because they come from coordinates
        // of up to 1000, and rounding grows with size.
        EXPECT_NEAR(rigid.T1, general.T1, 1e-10);
        EXPECT_NEAR(rigid.T2, general.T2, 1e-10);

        const Frame2d f(origin, x);
        EXPECT_LT(Gap2(f.Inverse().ToLocal(f.ToLocal(p)), p), 1e-10);
        // Seen from the frame, its own x direction has no y part, whatever its length.
        EXPECT_NEAR(f.ToLocalVector(x).y(), 0, 1e-12);
    }
}

TEST_F(RandomFrames, PlaneFrameRoundTrips) {
    SCOPED_TRACE(Trace());
    for (int i = 0; i < kRounds; ++i) {
        const Point3d o = RandomPoint();
        const Vector3d n = RandomDirection();
        const Vector3d x = Cross3d(n, RandomDirection());  // perpendicular to the normal
        // If the two directions are nearly parallel, the cross product is too short to give a
        // reliable x axis, so the round is skipped.
        if (x.Length() < 0.05) continue;
        const PlaneFrame3d f(o, n, x);
        const Point2d q = RandomPoint2d();
        EXPECT_LT(Gap2(f.ToLocal(f.ToWorld(q)), q), 1e-9);
        const Point3d p = RandomPoint();
        // ProjectToLocal drops the height above the plane, so the way back leads to the foot of
        // the perpendicular and not to p.
        EXPECT_LT(Gap(f.ToWorld(f.ProjectToLocal(p)), f.Project(p)), 1e-9);
        EXPECT_NEAR(f.Distance(f.Project(p)), 0, 1e-9);
        EXPECT_EQ(f.Contains(o), 1);
    }
}

TEST_F(RandomFrames, ProductsAndChainsApplyTheRightFactorFirst) {
    SCOPED_TRACE(Trace());
    for (int i = 0; i < kRounds / 4; ++i) {
        MatrixT frames[3];
        for (MatrixT& m : frames) {
            const Point3d o = RandomPoint();
            const Vector3d z = RandomDirection(), x = RandomDirection();
            m = MatrixT::FromAxes(&o, &z, &x);
        }
        const Point3d p = RandomPoint();
        // The innermost call runs first, so p goes through frames[2], then [1], then [0]. This is
        // the reference for both the product and the chain.
        const Point3d oneByOne = frames[0].TransformPoint(frames[1].TransformPoint(frames[2].TransformPoint(p)));
        EXPECT_LT(Gap((frames[0] * frames[1] * frames[2]).TransformPoint(p), oneByOne), 1e-9);
        // The bound is ten times wider here, because the rounding of the product and of its
        // inverse adds up.
        EXPECT_LT(Gap((frames[0] * frames[1] * frames[2]).Inverse().TransformPoint(oneByOne), p), 1e-8);

        // A chain applies its head first: frames[2], then [1], then [0].
        Transform3d chain(frames[2], 0);
        chain.AppendMatrix(frames[1], 0);
        chain.AppendMatrix(frames[0], 0);
        EXPECT_LT(Gap(chain.TransformPoint(p), oneByOne), 1e-9);
        const Vector3d v = RandomDirection();
        // Vectors take the rotations but not the shifts, so no large coordinates enter and the
        // bound can be much tighter than for points.
        EXPECT_LT(Gap(chain.TransformVector(v),
                      frames[0].TransformVector(frames[1].TransformVector(frames[2].TransformVector(v)))),
                  1e-12);
        chain.Truncate();
    }
}

TEST_F(RandomFrames, ViewRoundTripsWithoutPerspective) {
    SCOPED_TRACE(Trace());
    for (int i = 0; i < kRounds / 4; ++i) {
        View3d view;
        const Vector3d dir = RandomDirection();
        const Vector3d up = RandomDirection();
        // For unit vectors this length is the sine of the angle between them. Below 0.05, about 3
        // degrees, up gives no dependable second axis and the round is skipped.
        if (CrossLength3d(Unit3d(dir), Unit3d(up)) < 0.05) continue;
        view.Set(RandomPoint(), dir, up, 500);
        const Point3d p = RandomPoint();
        EXPECT_LT(Gap(view.LocalToWorld(view.WorldToView(p)), p), 1e-9);
        const double a1 = Uniform(-3, 3), a2 = Uniform(-3, 3);
        Point3d o0, o1;
        view.Get(&o0, nullptr, nullptr, nullptr, nullptr);
        view.Orbit(a1, a2);
        // Orbit takes its first angle before its second, so the second has to be undone first;
        // turns about different axes do not commute.
        view.Orbit(0, -a2);
        view.Orbit(-a1, 0);
        view.Get(&o1, nullptr, nullptr, nullptr, nullptr);
        EXPECT_LT(Gap(o0, o1), 1e-9);
    }
}

}  // namespace
