// Bend arithmetic: allowance, setback and deduction over a table of bends,
// and the neutral-axis factor solved back from each length.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/geometry/Bend.h"

namespace {

// Compares the lengths that Bend works out with values from closed formulas, the sheet thickness
// being passed to each call. The table checks the forward direction. The solving test hands one
// bend's allowance or deduction to a second bend that starts with another factor, and expects the
// first one's factor back. The other tests cover the angle where the setback changes formula, the
// inputs that leave the factor alone, and the accessors.
constexpr double kPi = 3.141592653589793;

struct Row {
    double angle, radius;
    int kind;
    double k, t;
    double allowance, setback, deduction;
};

TEST(BendTest, AllowanceSetbackDeductionTable) {
    const Row rows[] = {
        {0.0, 0.0, 0, 0.44, 1.0, 0.0, 0.0, 0.0},                                    // default bend
        {kPi / 2, 2.0, 1, 0.44, 1.0, kPi / 2 * 2.44, 3.0, 6.0 - kPi / 2 * 2.44},     // inside radius 2
        {kPi / 2, 2.0, 0, 0.44, 1.0, kPi / 2 * 1.44, 2.0, 4.0 - kPi / 2 * 1.44},     // outside radius 2
        {-kPi / 2, 2.0, 1, 0.44, 1.0, kPi / 2 * 2.44, 3.0, 6.0 - kPi / 2 * 2.44},    // sign ignored
        {2.0, 2.0, 1, 0.44, 1.0, 2.0 * 2.44, 3.0, 6.0 - 2.0 * 2.44},                 // beyond a right angle
        {kPi / 3, 3.0, 1, 0.33, 2.0, kPi / 3 * 3.66, 5.0 * std::tan(kPi / 6), 10.0 * std::tan(kPi / 6) - kPi / 3 * 3.66},
    };
    for (const Row& r : rows) {
        Bend b(r.angle, r.radius, r.kind, r.k);
        SCOPED_TRACE(testing::Message() << "angle " << r.angle << " radius " << r.radius << " kind " << r.kind);
        EXPECT_NEAR(b.Allowance(r.t), r.allowance, 1e-12);
        EXPECT_NEAR(b.OutsideSetback(r.t), r.setback, 1e-12);
        EXPECT_NEAR(b.Deduction(r.t), r.deduction, 1e-12);
        // Ties the three lengths to each other, whatever the row holds: for the first
        // inside-radius row 2 * 3 - 3.8327 = 2.1673.
        EXPECT_NEAR(b.Deduction(r.t), 2 * b.OutsideSetback(r.t) - b.Allowance(r.t), 1e-12);
    }
    EXPECT_NEAR(Bend(kPi / 2, 2.0, 1, 0.44).Allowance(1.0), 3.8327, 1e-4);
    EXPECT_NEAR(Bend(kPi / 2, 2.0, 0, 0.44).Deduction(1.0), 1.7381, 1e-4);
}

TEST(BendTest, SetbackSwitchesExactlyAtARightAngle) {
    // Up to a right angle the setback is (radius + t) * tan(angle / 2), beyond it plain radius +
    // t. The two meet here because tan(kPi / 4) is 1. The 2.0 radian row of the table shows them
    // apart: 3 * tan(1) would be about 4.67, and 3.0 is expected.
    Bend at(1.5707963267948966, 2.0, 1, 0.44), past(std::nextafter(1.5707963267948966, 2.0), 2.0, 1, 0.44);
    EXPECT_DOUBLE_EQ(at.OutsideSetback(1.0), 3.0 * std::tan(1.5707963267948966 / 2));
    EXPECT_DOUBLE_EQ(past.OutsideSetback(1.0), 3.0);
}

TEST(BendTest, NeutralAxisSolvedBack) {
    for (double k : {0.0, 0.25, 0.44, 0.5}) {
        for (double angle : {0.3, kPi / 2, 2.5}) {
            for (int kind : {0, 1}) {
                const Bend source(angle, 4.0, kind, k);
                // The starting factors 0.1 and 0.9 are not among the k values of the loop, so a
                // setter that left the factor alone would fail.
                Bend fromAllowance(angle, 4.0, kind, 0.1);
                EXPECT_DOUBLE_EQ(fromAllowance.SetAllowance(1.5, source.Allowance(1.5)), source.Allowance(1.5));
                EXPECT_NEAR(fromAllowance.NeutralAxis(), k, 1e-12);
                Bend fromDeduction(angle, 4.0, kind, 0.9);
                fromDeduction.SetDeduction(1.5, source.Deduction(1.5));
                EXPECT_NEAR(fromDeduction.NeutralAxis(), k, 1e-12);
                EXPECT_NEAR(fromDeduction.Deduction(1.5), source.Deduction(1.5), 1e-12);
            }
        }
    }
    // The allowance is the angle times the neutral radius, so at angle 0 it is 0 for every factor
    // and 5.0 cannot determine one.
    Bend flat(0.0, 2.0, 1, 0.44);
    flat.SetAllowance(1.0, 5.0);
    EXPECT_EQ(flat.NeutralAxis(), 0.44) << "no angle: nothing to solve";
    Bend thin(kPi / 2, 2.0, 1, 0.44);
    thin.SetDeduction(0.0, 1.0);
    EXPECT_EQ(thin.NeutralAxis(), 0.44) << "no thickness: nothing to solve";
}

TEST(BendTest, AccessorsAndDefaults) {
    Bend b;
    // Starting values that differ from the expected defaults show that Get writes each output. The
    // later call with nulls shows that each output is optional.
    double a = 1, r = 1, k = 1;
    int kind = 5;
    b.Get(&a, &r, &kind, &k);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(k, 0.44);
    b.Get(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(b.SetRadius(3.0, 1), 3.0);
    EXPECT_EQ(b.RadiusKind(), 1);
    EXPECT_EQ(b.SetAngle(-1.0), -1.0);
    EXPECT_EQ(b.SetNeutralAxis(0.3), 0.3);
}

}  // namespace
