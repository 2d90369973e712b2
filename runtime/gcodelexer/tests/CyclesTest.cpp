// Laser shape cycles: the spelled-out path each shape code drives.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/gcodelexer/tests/TestSupport.h"

namespace {

using gltest::Parse;
using Strings = std::vector<std::string>;
constexpr double kPi = 3.141592653589793;

double X(const gltest::Parsed& p, std::size_t i) { return p.Num(i, "Cur_X_Start_Coordinate"); }
double Y(const gltest::Parsed& p, std::size_t i) { return p.Num(i, "Cur_Y_Start_Coordinate"); }

TEST(Cycles, Rectangle) {
    auto p = Parse({"G92 X0 Y0", "G111 X100. Y50. I40. J20.", "M30"});
    ASSERT_EQ(p.Codes(), (Strings{"G92", "G00", "M103", "G01", "G01", "G01", "G01", "G01", "G01", "M104", "M30"}));
    EXPECT_DOUBLE_EQ(X(p, 1), 110);  // pierce point: the lead of W/2 inside the right side
    EXPECT_DOUBLE_EQ(Y(p, 1), 50);
    const double lengths[] = {10, 10, 40, 20, 40, 10};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(p.Num(3 + i, "Cutting_Move_Distance"), lengths[i], 1e-9);
    EXPECT_DOUBLE_EQ(X(p, 8), 120);
    EXPECT_DOUBLE_EQ(Y(p, 8), 50);
    // Every action of the cycle looks ahead to the code after the shape.
    for (std::size_t i = 1; i <= 9; ++i) EXPECT_EQ(p.Text(i, "Next_NC_Code"), "M30") << i;
    EXPECT_DOUBLE_EQ(p.Num(2, "Pie_Type"), 0);
}

TEST(Cycles, RectangleRotatedWithRoundCorners) {
    auto p = Parse({"G111 X0. Y0. I40. J20. R2. K90."});
    ASSERT_EQ(p.size(), 13u);  // G00, M103, lead, 4 sides + 4 corners, last line, M104
    EXPECT_NEAR(X(p, 0), 0, 1e-9);
    EXPECT_NEAR(Y(p, 0), 10, 1e-9);  // (10, 0) turned by 90 degrees
    EXPECT_EQ(p.Text(4, "Cur_NC_Code"), "G03");
    EXPECT_NEAR(p.Num(4, "Cutting_Move_Distance"), kPi, 1e-9);  // a quarter of radius 2
    EXPECT_DOUBLE_EQ(p.Num(4, "StartPoint_Speed_Setting"), 2);   // the corner meets its side tangentially
}

TEST(Cycles, RoundHoleAndSlot) {
    auto hole = Parse({"G112 X10. Y10. I10."});
    ASSERT_EQ(hole.Codes(), (Strings{"G00", "M103", "G01", "G03", "M104"}));
    EXPECT_DOUBLE_EQ(X(hole, 0), 10);  // pierced at the centre
    EXPECT_DOUBLE_EQ(hole.Num(2, "Cutting_Move_Distance"), 5);
    EXPECT_NEAR(hole.Num(3, "Cutting_Move_Distance"), 10 * kPi, 1e-9);

    // Slot 40 x 10 with a gap of 2 left on the last arc: the end lies on that
    // arc, 2 short of the contour's start (a radian angle of 2 / 5).
    auto slot = Parse({"G112 X0. Y0. I40. J10. H2."});
    ASSERT_EQ(slot.size(), 9u);
    const double ex = X(slot, 7), ey = Y(slot, 7);
    EXPECT_NEAR(std::hypot(ex - 15, ey), 5, 1e-9);
    EXPECT_NEAR(std::atan2(ey, ex - 15), -0.4, 1e-9);
}

TEST(Cycles, HoleWithFlats) {
    auto one = Parse({"G113 X0. Y0. I20. J-16."});
    ASSERT_EQ(one.Codes(), (Strings{"G00", "M103", "G01", "G03", "G01", "M104"}));
    EXPECT_NEAR(X(one, 2), -8, 1e-9);
    EXPECT_NEAR(Y(one, 2), 6, 1e-9);
    // Regression: the long arc sent with R -10 was given the
    // length of the short one.
    EXPECT_NEAR(one.Num(3, "Cutting_Move_Distance"), 10 * (2 * kPi - 2 * std::asin(0.8)), 1e-9);
    EXPECT_NEAR(one.Num(4, "Cutting_Move_Distance"), 16, 1e-9);

    auto two = Parse({"G113 X0. Y0. I20. J12."});
    ASSERT_EQ(two.Codes(), (Strings{"G00", "M103", "G01", "G03", "G01", "G03", "G01", "M104"}));
    EXPECT_NEAR(two.Num(4, "Cutting_Move_Distance"), 16, 1e-9);
}

TEST(Cycles, PolygonClosesForAnyNumberOfSides) {
    for (int sides : {3, 6, 7}) {
        const std::string code = "G114 X0. Y0. I10. J" + std::to_string(sides);
        auto p = Parse({code});
        ASSERT_EQ(p.size(), static_cast<std::size_t>(sides) + 5) << code;
        // Regression: with whole-degree steps a 7-sided polygon
        // did not close. Every side is as long as the next.
        const double side = 2 * 10 * std::tan(kPi / sides);
        for (int k = 1; k < sides; ++k) EXPECT_NEAR(p.Num(3 + k, "Cutting_Move_Distance"), side, 1e-9) << code;
        EXPECT_NEAR(X(p, sides + 3), 0, 1e-9);
        EXPECT_NEAR(Y(p, sides + 3), -10, 1e-9);
    }
    auto chamfered = Parse({"G114 X0. Y0. I10. J5 C1."});
    EXPECT_EQ(chamfered.size(), 3u + 2 * 5 + 2);  // a side and a chamfer per corner, for 5 sides
    auto bad = Parse({"G114 X0. Y0. I10. J2"});
    EXPECT_EQ(bad.size(), 0u);
    EXPECT_EQ(bad.parser->GetErrors().size(), 1u);
}

TEST(Cycles, CurvedSlot) {
    auto p = Parse({"G115 X0. Y0. I60. J10. R50. H3."});
    ASSERT_EQ(p.Codes(), (Strings{"G00", "M103", "G01", "G02", "G03", "G03", "G03", "G02", "M104"}));
    // The end lies on the inner arc (radius 45 around (0, -50)), 3 short of
    // the start of the contour.
    const double ex = X(p, 7), ey = Y(p, 7);
    EXPECT_NEAR(std::hypot(ex, ey + 50), 45, 1e-9);
    EXPECT_NEAR(std::atan2(ey + 50, ex), kPi / 2 + 3.0 / 45, 1e-9);
}

TEST(Cycles, ShapeWithoutPositionIsReplayedByAPattern) {
    auto p = Parse({"G112 I10.", "G126 X0. Y0. I50. J0 K2"});
    ASSERT_EQ(p.size(), 10u);
    EXPECT_NEAR(X(p, 0), 50, 1e-9);
    EXPECT_NEAR(X(p, 5), -50, 1e-9);
}

}  // namespace
