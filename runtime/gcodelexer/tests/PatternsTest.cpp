// Punch hit patterns: hit positions and counts, look-ahead names, index
// angles, and blocks whose counts cannot be expanded.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/gcodelexer/tests/TestSupport.h"

namespace {

using gltest::Parse;

struct XY {
    double x, y;
};

// Positions of the actions from `from` up to, not including, `to`.
std::vector<XY> Hits(const gltest::Parsed& p, std::size_t from, std::size_t to = 0) {
    std::vector<XY> out;
    for (std::size_t i = from; i < (to != 0 ? to : p.size()); ++i) {
        out.push_back({p.Num(i, "Cur_X_Start_Coordinate"), p.Num(i, "Cur_Y_Start_Coordinate")});
    }
    return out;
}

void ExpectPoints(const std::vector<XY>& got, const std::vector<XY>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "hit " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "hit " << i;
    }
}

TEST(Patterns, CircleAroundTheCurrentPosition) {
    auto p = Parse({"G92 X0 Y0", "G70 X10000 Y10000", "G26 I50. J0 K4 T3 C1000", "M30"});
    ASSERT_EQ(p.size(), 7u);
    ExpectPoints(Hits(p, 2, 6), {{150, 100}, {100, 150}, {50, 100}, {100, 50}});
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(p.Text(i, "Next_NC_Code"), "G26");
    EXPECT_EQ(p.Text(5, "Next_NC_Code"), "M30");
    EXPECT_DOUBLE_EQ(p.Num(2, "Cur_NC_TNo"), 3);
    EXPECT_TRUE(p.Flag(2, "IsChangeTool"));
    EXPECT_FALSE(p.Flag(3, "IsChangeTool"));  // the tool applies to the first hit only
    // The index angle turns with the hits: 10, 100, 190, 280 degrees.
    EXPECT_DOUBLE_EQ(p.Num(3, "Cur_NC_C_Value"), 100);
    EXPECT_DOUBLE_EQ(p.Num(5, "Cur_NC_C_Value"), 280);
}

TEST(Patterns, LineArcAndGrid) {
    auto line = Parse({"G92 X0 Y0", "G28 I10. J9000 K3"});
    ExpectPoints(Hits(line, 1), {{0, 10}, {0, 20}, {0, 30}});
    auto arc = Parse({"G92 X0 Y0", "G29 I10. J0 P9000 K3"});
    ExpectPoints(Hits(arc, 1), {{10, 0}, {0, 10}, {-10, 0}});
    auto grid = Parse({"G92 X0 Y0", "G36 I1. J1. P2 K1"});
    ExpectPoints(Hits(grid, 1), {{1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}});
    auto columns = Parse({"G92 X0 Y0", "G37 I1. J1. P1 K2"});
    ExpectPoints(Hits(columns, 1), {{0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}});
}

TEST(Patterns, ShearProof) {
    struct Case {
        const char* code;
        std::size_t hits;
        double pitch;
    };
    const Case cases[] = {
        {"G66 I100. J0 P30.", 4, 70.0 / 3},
        {"G66 I90. J0 P30.", 4, 20},
    };
    for (const Case& c : cases) {
        auto p = Parse({"G92 X0 Y0", c.code});
        const auto h = Hits(p, 1);
        ASSERT_EQ(h.size(), c.hits) << c.code;
        EXPECT_NEAR(h[1].x - h[0].x, c.pitch, 1e-9) << c.code;
        // The first hit covers the start of the line: half the tool length in,
        // half the tool width to the side.
        EXPECT_NEAR(h[0].x, 15, 1e-9);
        EXPECT_NEAR(h[0].y, 15, 1e-9);
    }
}

TEST(Patterns, ArcNibblingIsThreeActions) {
    auto p = Parse({"G92 X0 Y0", "G68 I50. J0 K9000 Q5. C0", "M30"});
    ASSERT_EQ(p.size(), 5u);
    const double step = 5.0 / 50 * 180 / 3.141592653589793;  // degrees between hits
    EXPECT_EQ(p[1].GetRepeatCount(), 1);
    EXPECT_EQ(p[2].GetRepeatCount(), 15);  // 17 hits in all
    EXPECT_EQ(p[3].GetRepeatCount(), 1);
    EXPECT_NEAR(p.Num(3, "Cur_X_Start_Coordinate"), 50 * std::cos(16 * step / 180 * 3.141592653589793), 1e-9);
    // Regression: the index angle of the later actions added an
    // angle in radians to one in degrees.
    EXPECT_NEAR(p.Num(2, "Cur_NC_C_Value"), step, 1e-9);
    EXPECT_NEAR(p.Num(3, "Cur_NC_C_Value"), 16 * step, 1e-9);
    EXPECT_EQ(p.Text(2, "Next_NC_Code"), "G68");
    EXPECT_EQ(p.Text(3, "Next_NC_Code"), "M30");

    auto full = Parse({"G92 X0 Y0", "G68 I50. J0 K36000 Q5."});
    ASSERT_EQ(full.size(), 4u);
    EXPECT_EQ(full[2].GetRepeatCount(), static_cast<int>(std::ceil(360 / step)) - 2);
}

TEST(Patterns, LineNibblingAndPunchedLine) {
    auto nibble = Parse({"G92 X0 Y0", "G69 I10. J0 Q3.", "M30"});
    ExpectPoints(Hits(nibble, 1, 6), {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 0}});
    auto exact = Parse({"G92 X0 Y0", "G69 I9. J0 Q3.", "M30"});
    ASSERT_EQ(exact.size(), 6u);
    EXPECT_EQ(exact.Text(3, "Next_NC_Code"), "G69");
    EXPECT_EQ(exact.Text(4, "Next_NC_Code"), "M30");  // the hit at the end of the line
    auto punched = Parse({"G92 X0 Y0", "G79 I10. J9000 Q3. P4."});
    // The line runs half the tool size to the side of the base point.
    ExpectPoints(Hits(punched, 1), {{-2, 0}, {-2, 3}, {-2, 6}, {-2, 9}});
    auto arc = Parse({"G92 X0 Y0", "G78 I10. J0 K9000 Q5. C0"});
    EXPECT_EQ(arc.size(), 1u + 5u);  // ceil(90 / 28.6) + 1
}

TEST(Patterns, ReplayedPatterns) {
    auto p = Parse({"G92 X0 Y0", "X0. Y0. T2", "G126 X100. Y0. I10. J0 K4", "X5. Y5."});
    ASSERT_EQ(p.size(), 7u);
    ExpectPoints(Hits(p, 2, 6), {{110, 0}, {100, 10}, {90, 0}, {100, -10}});
    for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(p.Text(i, "Cur_NC_Code"), "XY");
    // The replayed code keeps the last point: the bare coordinate line after
    // the pattern is a hit of its own.
    EXPECT_EQ(p.parser->GetErrors().size(), 0u);
    auto line = Parse({"G92 X0 Y0", "X0. Y0.", "G128 X0. Y0. I5. J0 K2"});
    ExpectPoints(Hits(line, 2), {{0, 0}, {5, 0}, {10, 0}});
    auto grid = Parse({"G92 X0 Y0", "X0. Y0.", "G136 X0. Y0. I-2. J3. P1 K1"});
    ExpectPoints(Hits(grid, 2), {{0, 0}, {-2, 0}, {-2, 3}, {0, 3}});
    auto columns = Parse({"G92 X0 Y0", "X0. Y0.", "G137 X0. Y0. I2. J-3. P1 K1"});
    ExpectPoints(Hits(columns, 2), {{0, 0}, {0, -3}, {2, -3}, {2, 0}});
}

TEST(Patterns, UnexpandableBlocksAreSkippedWithAnError) {
    const std::vector<std::string> bad = {
        "G69 I10. J0 Q0",        // zero pitch
        "G79 I10. J0 Q-1.",      // negative pitch
        "G66 I100. J0 P0",       // no tool length
        "G66 I10. J0 P30.",      // a line shorter than the tool: no hit
        "G68 I50. J0 K500 Q5.",  // fewer than 3 hits
        "G68 I0 J0 K9000 Q5.",   // no radius
        "G26 I10. J0 K2000000000",
        "G136 X0. Y0. I1. J1. P100000 K100000",
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        auto p = Parse({"G92 X0 Y0", "X0. Y0.", bad[i], "X1. Y1."});
        EXPECT_EQ(p.Codes(), (std::vector<std::string>{"G92", "XY", "XY"})) << bad[i];
        ASSERT_EQ(p.parser->GetErrors().size(), 1u) << bad[i];
        EXPECT_NE(p.parser->GetErrors()[0].find("line 3"), std::string::npos) << p.parser->GetErrors()[0];
    }
}

}  // namespace

namespace {

// Readings kept where the written rule would give a plainly wrong result.
// Each test names the reading; the expected points are worked by hand.

TEST(Patterns, ColumnGridRunsTheWayTheSignOfJPointsNotI) {
    // Columns run along Q + 90 degrees with pitch |J|. Taking the direction
    // from the sign of I, as the rule is written, would ignore the sign the
    // program gives J and could never run a column downwards without also
    // turning the column step round.
    auto p = Parse({"G92 X0 Y0", "X0. Y0.", "G137 X0. Y0. I2. J-3. P1 K1"});
    ExpectPoints(Hits(p, 2), {{0, 0}, {0, -3}, {2, -3}, {2, 0}});
}

TEST(Patterns, NegativeArcSweepTurnsClockwise) {
    // K of G68 and G78 is the sweep: -90 degrees runs clockwise from J. Taking
    // K as a count only would cut the mirror image of the programmed arc.
    // Pitch p = Q / I = 0.5 rad; hits at 0, -p, -2p, ... on radius 10.
    auto p = Parse({"G92 X0 Y0", "G78 I10. J0 K-9000 Q5. C0"});
    ASSERT_EQ(p.size(), 1u + 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(p.Num(1 + k, "Cur_X_Start_Coordinate"), 10 * std::cos(-0.5 * k), 1e-9) << k;
        EXPECT_NEAR(p.Num(1 + k, "Cur_Y_Start_Coordinate"), 10 * std::sin(-0.5 * k), 1e-9) << k;
    }
}

}  // namespace
