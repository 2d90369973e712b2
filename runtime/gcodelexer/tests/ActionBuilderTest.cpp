// The action builder over whole programs: macros, grid repetition, offsets,
// look-ahead passes and the single-action handlers.
#include <gtest/gtest.h>

#include "runtime/gcodelexer/tests/TestSupport.h"

namespace {

using gltest::Parse;
using Strings = std::vector<std::string>;

void ExpectHit(const gltest::Parsed& p, std::size_t i, double x, double y) {
    EXPECT_EQ(p.Text(i, "Cur_NC_Code"), "XY") << "action " << i;
    EXPECT_NEAR(p.Num(i, "Cur_X_Start_Coordinate"), x, 1e-9) << "action " << i;
    EXPECT_NEAR(p.Num(i, "Cur_Y_Start_Coordinate"), y, 1e-9) << "action " << i;
    EXPECT_TRUE(p.Flag(i, "Punch_On")) << "action " << i;
}

TEST(ActionBuilder, MacrosRecordReplayAndLookAhead) {
    auto p = Parse({"G92 X0 Y0", "U1", "X10. Y0.", "G04 X2.", "X20. Y0.", "V1", "W1", "W1", "M30"});
    // The G04 runs while recording; the hits only when W replays them.
    ASSERT_EQ(p.Codes(), (Strings{"G92", "G04", "XY", "XY", "XY", "XY", "M30"}));
    ExpectHit(p, 2, 10, 0);
    ExpectHit(p, 3, 20, 0);
    ExpectHit(p, 5, 20, 0);
    EXPECT_DOUBLE_EQ(p.Num(1, "G04_Time"), 2);
    // Inside a replay the last code looks ahead to the code after the W.
    EXPECT_EQ(p.Text(2, "Next_NC_Code"), "XY");
    EXPECT_EQ(p.Text(3, "Next_NC_Code"), "W1");
    EXPECT_EQ(p.Text(5, "Next_NC_Code"), "M30");
    // Regression: the program's last action looked ahead to the
    // program's first code.
    EXPECT_EQ(p.Text(6, "Next_NC_Code"), "NCNULL");
    EXPECT_EQ(p.Text(0, "Pre_NC_Code"), "NCNULL");
}

TEST(ActionBuilder, AMacroNeverReplaysItselfWhileRecorded) {
    // A W or a grid repetition of the macro being recorded would double it
    // per line: it is an error for its block, and the program goes on.
    auto p = Parse({"G92 X0 Y0", "U1", "X1. Y1.", "W1", "V1", "W1"});
    EXPECT_EQ(p.Codes(), (Strings{"G92", "XY"}));
    ASSERT_EQ(p.parser->GetErrors().size(), 1u);
    EXPECT_NE(p.parser->GetErrors()[0].find("line 4"), std::string::npos);
    EXPECT_NE(p.parser->GetErrors()[0].find("calls itself"), std::string::npos);
    auto grid = Parse({"G98 X0 Y0 I1. J1. P1 K1", "U2", "X1. Y1.", "G75 W2 Q1", "V2", "W2"});
    EXPECT_EQ(grid.size(), 1u);
    // Re-opened and replayed line after line: once doubled per line, 2^24
    // codes; now each line is refused at once.
    std::vector<std::string> lines = {"G92 X0 Y0", "U1", "X1. Y1.", "V1", "U1"};
    lines.insert(lines.end(), 24, "W1");
    lines.push_back("V1");
    lines.push_back("W1");
    auto doubling = Parse(lines);
    EXPECT_EQ(doubling.size(), 2u);
    EXPECT_EQ(doubling.parser->GetErrors().size(), 24u);
}

TEST(ActionBuilder, MacrosReplayingEachOtherStayBounded) {
    // Two macros recorded into each other in turn grow fourfold a round;
    // the recording stops at the macro limit with an error, not at the
    // memory's end.
    std::vector<std::string> lines = {"G92 X0 Y0", "U1", "X1. Y1.", "V1"};
    for (int round = 0; round < 12; ++round) {
        lines.insert(lines.end(), {"U2", "W1", "W1", "V2", "U1", "W2", "W2", "V1"});
    }
    auto p = Parse(lines);
    bool bounded = false;
    for (const std::string& e : p.parser->GetErrors()) bounded = bounded || e.find("beyond 100000 codes") != std::string::npos;
    EXPECT_TRUE(bounded);
}

TEST(ActionBuilder, ActionsSharingTheirValuesStayApartWhenOneChanges) {
    // A grid's hits share everything but their coordinates; a later change
    // of one (as the estimation server's setters make) reaches only it.
    auto p = Parse({"G92 X0 Y0", "T1", "X10. Y10.", "G36 I1. J1. P3 K0", "M30"});
    ASSERT_GE(p.size(), 6u);
    IMachineAction& a = p[3];
    IMachineAction& b = p[4];
    EXPECT_EQ(a.GetDouble("Next_NC_TNo"), b.GetDouble("Next_NC_TNo"));
    EXPECT_NE(a.GetDouble("Cur_X_Start_Coordinate"), b.GetDouble("Cur_X_Start_Coordinate"));
    ASSERT_EQ(a.SetDouble("G04_Time", 7.5), 0);
    ASSERT_EQ(a.SetString("Material_Type", "Copper"), 0);
    EXPECT_EQ(a.GetDouble("G04_Time"), 7.5);
    EXPECT_EQ(b.GetDouble("G04_Time"), 0.0);
    EXPECT_EQ(a.GetString("Material_Type"), "Copper");
    EXPECT_NE(b.GetString("Material_Type"), "Copper");
    EXPECT_NE(p[2].GetString("Material_Type"), "Copper");
    // A fresh action reads every variable at its default.
    MachineAction fresh;
    EXPECT_EQ(fresh.GetString("Cur_NC_Code"), "");
    EXPECT_EQ(fresh.GetDouble("Next_NC_TNo"), 0.0);
}

TEST(ActionBuilder, HugeIndexAngleIsReduced) {
    auto p = Parse({"G92 X0 Y0", "G26 I5. J0 K2 C99999999999999"});
    ASSERT_EQ(p.size(), 3u);
    EXPECT_GT(p.Num(1, "Cur_NC_C_Value"), -360.0);
    EXPECT_LE(p.Num(1, "Cur_NC_C_Value"), 360.0);
}

TEST(ActionBuilder, UnrecordedMacroMakesNothingAndSaysSo) {
    auto p = Parse({"W7", "G75 W7", "X1. Y1."});
    EXPECT_EQ(p.Codes(), (Strings{"XY"}));
    ASSERT_EQ(p.parser->GetErrors().size(), 2u);
    EXPECT_NE(p.parser->GetErrors()[0].find("line 1"), std::string::npos);
    EXPECT_NE(p.parser->GetErrors()[0].find("never recorded"), std::string::npos);
}

struct GridCase {
    const char* code;
    std::vector<std::pair<double, double>> hits;
};

TEST(ActionBuilder, GridRepetitionOrder) {
    // G98 reference (100, 200), pitch (10, 20), one column and one row more
    // than the first: a 2 x 2 grid of the macro's single hit.
    const GridCase cases[] = {
        {"G75 W1 Q1", {{100, 200}, {110, 200}, {110, 220}, {100, 220}}},
        {"G75 W1 Q4", {{110, 220}, {100, 220}, {100, 200}, {110, 200}}},
        {"G76 W1 Q1", {{100, 200}, {100, 220}, {110, 220}, {110, 200}}},
        {"G76 W1 Q2", {{110, 200}, {110, 220}, {100, 220}, {100, 200}}},
    };
    for (const GridCase& c : cases) {
        auto p = Parse({"G92 X0 Y0", "G98 X100. Y200. I10. J20. P1 K1", "U1", "X0. Y0.", "V1", c.code, "M30"});
        ASSERT_EQ(p.size(), 6u) << c.code;
        for (std::size_t i = 0; i < 4; ++i) ExpectHit(p, 1 + i, c.hits[i].first, c.hits[i].second);
        // Repetitions look ahead to the next repetition, the last one out.
        EXPECT_EQ(p.Text(3, "Next_NC_Code"), "XY") << c.code;
        EXPECT_EQ(p.Text(4, "Next_NC_Code"), "M30") << c.code;
    }
    auto bad = Parse({"U1", "X0. Y0.", "V1", "G75 W1 Q5"});
    EXPECT_EQ(bad.size(), 0u);
    EXPECT_EQ(bad.parser->GetErrors().size(), 1u);
}

TEST(ActionBuilder, G93AndG72Offsets) {
    auto p = Parse({"G92 X0 Y0", "G93 X5. Y5.", "G93 X1. Y2.", "X10. Y10.", "G72 X20. Y20.",
                    "G26 I10. J0 K4", "X0. Y0.", "G25 X50."});
    ASSERT_EQ(p.Codes(), (Strings{"G92", "XY", "G26", "G26", "G26", "G26", "XY", "G25"}));
    ExpectHit(p, 1, 16, 17);
    // The circle runs around the pattern origin, offsets applied once.
    const double expected[4][2] = {{36, 27}, {26, 37}, {16, 27}, {26, 17}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.Num(2 + i, "Cur_X_Start_Coordinate"), expected[i][0], 1e-9);
        EXPECT_NEAR(p.Num(2 + i, "Cur_Y_Start_Coordinate"), expected[i][1], 1e-9);
    }
    EXPECT_DOUBLE_EQ(p.Num(1, "G93X"), 6);
    EXPECT_DOUBLE_EQ(p.Num(1, "G93Y"), 7);
    ExpectHit(p, 6, 6, 7);
    // G25 moves along X as written, without offsets.
    EXPECT_DOUBLE_EQ(p.Num(7, "Cur_X_Start_Coordinate"), 50);
    EXPECT_DOUBLE_EQ(p.Num(7, "Pre_X_End_Coordinate"), 6);
    EXPECT_FALSE(p.Flag(7, "Punch_On"));
}

TEST(ActionBuilder, ToolAndMultiTapLookAhead) {
    auto p = Parse({"G92 X0 Y0", "T1", "X10. Y10.", "T2", "X20. Y20.", "M113 MT/7.", "X1. Y1.",
                    "M115 MT/2.75", "M110"});
    ASSERT_EQ(p.Codes(), (Strings{"G92", "TCODE", "XY", "TCODE", "XY", "MultiTap", "XY", "MultiTap", "M110"}));
    EXPECT_DOUBLE_EQ(p.Num(2, "Next_NC_TNo"), 2);
    EXPECT_DOUBLE_EQ(p.Num(8, "Next_NC_TNo"), 0);
    EXPECT_TRUE(p.Flag(1, "IsChangeTool"));
    EXPECT_FALSE(p.Flag(2, "IsChangeTool"));
    EXPECT_TRUE(p.Flag(3, "IsChangeTool"));
    EXPECT_DOUBLE_EQ(p.Num(5, "MultiTap_No"), 113);
    EXPECT_DOUBLE_EQ(p.Num(5, "MultiTap_Next_No"), 115);
    EXPECT_DOUBLE_EQ(p.Num(7, "MultiTap_Next_No"), 0);
    EXPECT_DOUBLE_EQ(p.Num(5, "MultiTap_Diameter"), 8);  // 7: the tie goes to 8
    EXPECT_DOUBLE_EQ(p.Num(7, "MultiTap_Diameter"), 3);
    EXPECT_TRUE(p.Flag(6, "MultiTap_Mode"));
    EXPECT_FALSE(p.Flag(8, "MultiTap_Mode"));
}

TEST(ActionBuilder, ModeCodes) {
    auto p = Parse({"G92 X0 Y0", "X10. Y10.", "X20. Y10.", "M12", "M503", "M13", "M501", "M288", "M289"});
    ASSERT_EQ(p.Codes(), (Strings{"G92", "XY", "XY", "M12", "KnockOut", "M13", "M501", "M288", "M289"}));
    // Regression: M12 wrote its action twice, advancing the head
    // position history by two steps.
    EXPECT_EQ(p.Text(3, "PreStartPoint"), p.Text(2, "Start_Point"));
    EXPECT_TRUE(p.Flag(3, "Nibbling_Mode"));
    EXPECT_FALSE(p.Flag(3, "M500_Mode"));
    EXPECT_FALSE(p.Flag(3, "Punch_On"));
    EXPECT_TRUE(p.Flag(4, "KnockOut_Mode"));
    EXPECT_FALSE(p.Flag(5, "KnockOut_Mode"));
    EXPECT_FALSE(p.Flag(5, "Nibbling_Mode"));
    EXPECT_TRUE(p.Flag(5, "M500_Mode"));
    EXPECT_TRUE(p.Flag(6, "M501_Mode"));
    EXPECT_FALSE(p.Flag(6, "M500_Mode"));
    EXPECT_TRUE(p.Flag(7, "Brush_Sufacing_Mode"));
    EXPECT_FALSE(p.Flag(8, "M288_Mode"));
}

TEST(ActionBuilder, LaserSettings) {
    auto p = Parse({"G06 A1.5 B1", "M100", "E5", "M103 A2", "G01 X10. Y0.", "M104 Z3.", "M103", "M104 M01",
                    "F3", "M101", "M103"});
    ASSERT_EQ(p.Codes(), (Strings{"G06", "M100", "M103", "G01", "M104", "M103", "M104", "M101", "M103"}));
    EXPECT_EQ(p.Text(0, "Material_Type"), "SUS");
    EXPECT_DOUBLE_EQ(p.Num(0, "G06_Thickness"), 1.5);
    EXPECT_TRUE(p.Flag(1, "Cutting_Mode"));
    EXPECT_DOUBLE_EQ(p.Num(1, "Next_E_Value"), 5);  // told by the E code after it
    EXPECT_DOUBLE_EQ(p.Num(2, "Cur_E_Value"), 5);
    EXPECT_DOUBLE_EQ(p.Num(2, "Pierce_E_Value"), 5);
    EXPECT_TRUE(p.Flag(2, "First_Pierce"));
    EXPECT_DOUBLE_EQ(p.Num(2, "Pie_Type"), 2);
    EXPECT_EQ(p.Text(4, "M104_Mode"), "Z_Order");
    EXPECT_DOUBLE_EQ(p.Num(4, "M104_Z_Value"), 3);
    EXPECT_FALSE(p.Flag(5, "First_Pierce"));
    EXPECT_DOUBLE_EQ(p.Num(5, "Pie_Type"), 1);
    EXPECT_EQ(p.Text(6, "M104_Mode"), "M01_Order");
    EXPECT_TRUE(p.Flag(7, "IsFCodeSet"));
    EXPECT_EQ(p.Text(7, "F_Val"), "F3");
    EXPECT_FALSE(p.Flag(7, "Cutting_Mode"));
    EXPECT_TRUE(p.Flag(8, "First_Pierce"));
}

TEST(ActionBuilder, TwoParsesGiveTheSameActions) {
    // The walk's look-ahead state belongs to one build: a grid repetition in
    // an earlier parse does not change a later one.
    const std::vector<std::string> program = {"G92 X0 Y0", "G98 X0 Y0 I10. J10. P1 K0", "U1", "X0. Y0.",
                                              "V1", "G75 W1 Q1", "X5. Y5.", "M30"};
    auto first = Parse(program);
    first.parser->Reset();
    std::vector<IMachineAction*>* again = nullptr;
    first.parser->GetActions(&again);
    auto second = Parse(program);
    ASSERT_EQ(again->size(), second.size());
    for (std::size_t i = 0; i < second.size(); ++i) {
        for (const char* name : {"Next_NC_Code", "Pre_NC_Code", "Start_Point", "End_Point"}) {
            EXPECT_EQ((*again)[i]->GetString(name), second.Text(i, name)) << i << " " << name;
        }
        EXPECT_EQ((*again)[i]->GetDouble("Cur_X_Start_Coordinate"), second.Num(i, "Cur_X_Start_Coordinate"));
    }
}

}  // namespace

namespace {

// Readings kept where the written rule would give a plainly wrong result.

TEST(ActionBuilder, MacroReplayedByWStartsAtTheGridOriginNotAnEarlierGridsLastCell) {
    // A W after a G75 replays the macro once at the G98 reference. Keeping
    // the grid cell the G75 ended on would shift the plain replay by that
    // cell's pitches (here to (100, 220)).
    auto p = Parse({"G92 X0 Y0", "G98 X100. Y200. I10. J20. P1 K1", "U1", "X0. Y0.", "V1", "G75 W1 Q1", "W1"});
    ASSERT_EQ(p.size(), 6u);
    EXPECT_DOUBLE_EQ(p.Num(5, "Cur_X_Start_Coordinate"), 100);
    EXPECT_DOUBLE_EQ(p.Num(5, "Cur_Y_Start_Coordinate"), 200);
}

TEST(ActionBuilder, NextEValueIsTheValueTheECodeSets) {
    // The action before an E code is told the condition that comes next.
    // The state's next value before the code changes it is the action's own
    // (1 here), which would make the look-ahead name the past.
    auto p = Parse({"M100", "E5", "G01 X10. Y0.", "E7", "G01 X20. Y0."});
    ASSERT_EQ(p.Codes(), (Strings{"M100", "G01", "G01"}));
    EXPECT_DOUBLE_EQ(p.Num(0, "Next_E_Value"), 5);
    EXPECT_DOUBLE_EQ(p.Num(1, "Next_E_Value"), 7);
    EXPECT_DOUBLE_EQ(p.Num(1, "Cur_E_Value"), 5);
}

}  // namespace
