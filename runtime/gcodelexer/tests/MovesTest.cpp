// Moves and arcs: lengths, radii, junction angles and tangent junctions.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/gcodelexer/tests/TestSupport.h"

namespace {

using gltest::Parse;
constexpr double kPi = 3.141592653589793;

TEST(Moves, StraightContinuationAndG00CarriesTheLastLength) {
    auto p = Parse({"G00 X-1000 Y0", "G01 X0. Y0.", "G01 X10. Y0.", "G00 X2000 Y0", "G01 X20. Y10."});
    ASSERT_EQ(p.size(), 5u);
    EXPECT_DOUBLE_EQ(p.Num(2, "Cutting_Move_Distance"), 10);
    EXPECT_DOUBLE_EQ(p.Num(2, "Cur_Action_Angle"), 180);
    EXPECT_DOUBLE_EQ(p.Num(2, "StartPoint_Speed_Setting"), 0);
    EXPECT_DOUBLE_EQ(p.Num(3, "Cutting_Move_Distance"), 10);  // copied from the G01 before it
    EXPECT_DOUBLE_EQ(p.Num(3, "EndPoint_Speed_Setting"), 0);
    EXPECT_DOUBLE_EQ(p.Num(3, "Cur_X_Start_Coordinate"), 20);
    EXPECT_DOUBLE_EQ(p.Num(4, "Cutting_Move_Distance"), 10);
}

TEST(Moves, ArcLengthsAndCentres) {
    struct Case {
        std::vector<std::string> program;
        double length;
        double radius;
    };
    const Case cases[] = {
        {{"G02 X2. Y0. R2."}, 2 * kPi / 6 * 2, 2},
        {{"G02 I5."}, 10 * kPi, 5},                              // no end point: a full circle
        {{"G03 X2. Y0. R0.5"}, 0.5 * kPi, 0.5},                  // R below half the chord
        // Regression: a negative R asks for the long arc; its
        // length was that of the short one.
        {{"G02 X2. Y0. R-2."}, 2 * (2 * kPi - kPi / 3), -2},
        // An arc given by its centre has the length of its own sweep, also
        // when it is longer than a half circle.
        {{"G02 X10. Y-10. I10. J0."}, 10 * 1.5 * kPi, 10},
        {{"G03 X10. Y-10. I10. J0."}, 10 * 0.5 * kPi, 10},
    };
    for (const Case& c : cases) {
        auto p = Parse(c.program);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_NEAR(p.Num(0, "Cutting_Move_Distance"), c.length, 1e-9) << c.program[0];
        EXPECT_DOUBLE_EQ(p.Num(0, "Arc_Radius"), c.radius) << c.program[0];
    }
}

TEST(Moves, ArcJunctionsTellBothActions) {
    // A clockwise quarter from (0,0) to (10,10) ends heading right; the line
    // after it goes right: tangent (1). Then an arc leaving the line
    // tangentially (2), an arc following it tangentially (3), and a corner.
    auto p = Parse({"G02 X10. Y10. I10. J0.", "G01 X20. Y10.", "G02 X30. Y0. I0. J-10.", "G03 X40. Y-10. I10. J0.",
                    "G01 X40. Y0."});
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NEAR(p.Num(1, "Cur_Action_Angle"), 0, 1e-6);
    EXPECT_DOUBLE_EQ(p.Num(1, "StartPoint_Speed_Setting"), 1);
    EXPECT_DOUBLE_EQ(p.Num(0, "EndPoint_Speed_Setting"), 1);
    EXPECT_DOUBLE_EQ(p.Num(2, "StartPoint_Speed_Setting"), 2);
    EXPECT_DOUBLE_EQ(p.Num(1, "EndPoint_Speed_Setting"), 2);
    EXPECT_DOUBLE_EQ(p.Num(3, "StartPoint_Speed_Setting"), 3);
    EXPECT_DOUBLE_EQ(p.Num(2, "EndPoint_Speed_Setting"), 3);
    EXPECT_DOUBLE_EQ(p.Num(4, "StartPoint_Speed_Setting"), 0);  // a corner
    EXPECT_DOUBLE_EQ(p.Num(4, "EndPoint_Speed_Setting"), 0);
    // Radii: each arc tells the action before it, and each move reads the last.
    EXPECT_DOUBLE_EQ(p.Num(1, "Next_Arc_Radius"), 10);
    EXPECT_DOUBLE_EQ(p.Num(1, "Pre_Arc_Radius"), 10);
    EXPECT_DOUBLE_EQ(p.Num(1, "Arc_Radius"), 10);  // a line keeps the last arc's radius
    EXPECT_DOUBLE_EQ(p.Num(0, "Pre_Arc_Radius"), 0);
}

TEST(Moves, LineAfterAnECodeSkipsIt) {
    auto p = Parse({"G01 X10. Y0.", "E3", "G01 X10. Y10."});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.Text(1, "Pre_NC_Code"), "G01");
    EXPECT_DOUBLE_EQ(p.Num(1, "StartPoint_Speed_Setting"), 0);
    EXPECT_DOUBLE_EQ(p.Num(1, "Cur_Action_Angle"), 0);  // no angle was examined
    EXPECT_DOUBLE_EQ(p.Num(1, "Cur_E_Value"), 3);
}

TEST(Moves, ZeroLengthMoveKeepsTheAngleFinite) {
    auto p = Parse({"G01 X10. Y0.", "G01 X10. Y0.", "G01 X10. Y10."});
    ASSERT_EQ(p.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(p.Num(i, "Cur_Action_Angle")));
}

TEST(Moves, MovesAreOffsetOnce) {
    auto p = Parse({"G93 X100. Y0.", "G00 X1000 Y0", "G01 X20. Y0.", "G02 X30. Y0. R5."});
    ASSERT_EQ(p.size(), 3u);
    EXPECT_DOUBLE_EQ(p.Num(0, "Cur_X_Start_Coordinate"), 110);
    EXPECT_DOUBLE_EQ(p.Num(1, "Cur_X_Start_Coordinate"), 120);
    EXPECT_DOUBLE_EQ(p.Num(1, "Cutting_Move_Distance"), 10);
    EXPECT_DOUBLE_EQ(p.Num(2, "Cur_X_Start_Coordinate"), 130);
}

}  // namespace
