// The estimation server end to end: a specification file, preferences,
// turret stations and an NC program give the nine totals and the per-tool
// details worked out by hand below.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "runtime/cycletimer/RunTimeEstimateServer.h"
#include "runtime/formulaeval/IParam.h"

namespace {

const std::string kData = CYCLETIMER_TEST_DATA;

// NC programs are written into a scratch folder removed at exit.
struct Scratch {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cycletimer-tests-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(folder); }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

std::string WriteProgram(const std::string& name, const std::vector<std::string>& lines) {
    static const Scratch scratch;
    const auto path = scratch.folder / name;
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
    return path.string();
}

struct Totals {
    double punch = -1, nibbling = -1, toolExchange = -1, reposition = -1, move = -1, cuttingMove = -1, pierce = -1,
           other = -1, total = -1;
};

bool Estimate(RunTimeEstimateServer& s, const std::string& program, int unitMode, Totals& t, bool startEnd = true) {
    return s.RuntimeEstimate(nullptr, program, unitMode, t.punch, t.nibbling, t.toolExchange, t.reposition, t.move,
                             t.cuttingMove, t.pierce, t.other, t.total, startEnd);
}

void ExpectSame(const Totals& a, const Totals& b) {
    EXPECT_DOUBLE_EQ(a.punch, b.punch);
    EXPECT_DOUBLE_EQ(a.nibbling, b.nibbling);
    EXPECT_DOUBLE_EQ(a.toolExchange, b.toolExchange);
    EXPECT_DOUBLE_EQ(a.reposition, b.reposition);
    EXPECT_DOUBLE_EQ(a.move, b.move);
    EXPECT_DOUBLE_EQ(a.cuttingMove, b.cuttingMove);
    EXPECT_DOUBLE_EQ(a.pierce, b.pierce);
    EXPECT_DOUBLE_EQ(a.other, b.other);
    EXPECT_DOUBLE_EQ(a.total, b.total);
}

// Two tools, hits, a bolt circle, a reposition, nibbling, a dwell.
const std::vector<std::string> kPunchProgram = {
    "(PUNCH TEST)", "G92 X0 Y0", "T1", "X100. Y0.", "X100. Y50.", "T2", "G26 I10. J0 K4", "G27 X200.", "M12",
    "X210. Y50.", "G04 X1.5", "M30",
};

void SetUpPunchServer(RunTimeEstimateServer& s, double thickness) {
    s.m_preference.SetMachineName("PX-100");
    s.m_preference.SetThickness(thickness);
    s.m_turretDB.SetStationInfo("Turret_A", 1, 10.0, "A", 0.0);
    s.m_turretDB.SetStationInfo("Turret_A", 2, 20.0, "B", 90.0);
}

TEST(RunTimeEstimateServer, HandWorkedPunchEstimate) {
    RunTimeEstimateServer s;
    SetUpPunchServer(s, 2.0);
    ASSERT_TRUE(s.LoadMachineSpecs(0, kData + "/punch_spec.xml")) << (s.GetErrors().empty() ? "" : s.GetErrors()[0]);
    Totals t;
    ASSERT_TRUE(Estimate(s, WriteProgram("punch.nc", kPunchProgram), 1, t));
    EXPECT_TRUE(s.GetErrors().empty());
    // Hits cost 0.25 (XY) or 0.5 (G26) plus 2 / 8; moves (dx + dy) / 250:
    //   XY (100,0) 0.5 - 0.4     XY (100,50) 0.5 - 0.2
    //   G26 4 x 0.75 - (10 + 20 + 20 + 20) / 250     XY (210,50) 0.5 - 20 / 250
    EXPECT_NEAR(t.punch, 0.1 + 0.3 + (3.0 - 0.28) + 0.42, 1e-12);
    EXPECT_NEAR(t.move, 0.4 + 0.2 + 0.28 + 0.08, 1e-12);
    EXPECT_NEAR(t.toolExchange, (2 + 1) + (2 + 2), 1e-12);  // stations of size 10 and 20
    EXPECT_NEAR(t.reposition, 4, 1e-12);
    EXPECT_NEAR(t.nibbling, 0.25, 1e-12);  // the one hit after M12
    EXPECT_NEAR(t.other, 10 + 0.75 + 1.5, 1e-12);  // start and end, M12, M30
    EXPECT_DOUBLE_EQ(t.cuttingMove, 0);
    EXPECT_DOUBLE_EQ(t.pierce, 0);
    // The total holds every action's times and the dwell, not the start and end.
    EXPECT_NEAR(t.total, 3.54 + 0.96 + 7 + 4 + 0.25 + 2.25 + 1.5, 1e-12);
    EXPECT_EQ(s.GetToolExCount(), 2);
    EXPECT_EQ(s.GetRepoCount(), 1);

    std::list<int> tools;
    EXPECT_EQ(s.GetTools(tools), 2);
    EXPECT_EQ(tools, (std::list<int>{1, 2}));
    int count = 0;
    double time = 0;
    ASSERT_TRUE(s.GetToolDetails(1, count, time));
    EXPECT_EQ(count, 2);
    EXPECT_NEAR(time, 1.0, 1e-12);  // the punch formula's time, movement included
    ASSERT_TRUE(s.GetToolDetails(2, count, time));
    EXPECT_EQ(count, 5);
    EXPECT_NEAR(time, 3.5, 1e-12);
    EXPECT_FALSE(s.GetToolDetails(3, count, time));

    Totals plain;
    ASSERT_TRUE(Estimate(s, WriteProgram("punch.nc", kPunchProgram), 1, plain, false));
    EXPECT_NEAR(plain.other, 2.25, 1e-12);
    // Tool details add up over estimates until they are reset.
    ASSERT_TRUE(s.GetToolDetails(2, count, time));
    EXPECT_EQ(count, 10);
    s.ResetToolDetails();
    EXPECT_FALSE(s.GetToolDetails(2, count, time));
}

TEST(RunTimeEstimateServer, TwoServersInSequenceGiveTheSameTotals) {
    const std::string program = WriteProgram("punch.nc", kPunchProgram);
    Totals first, second;
    {
        RunTimeEstimateServer a;
        SetUpPunchServer(a, 2.0);
        ASSERT_TRUE(a.LoadMachineSpecs(0, kData + "/punch_spec.xml"));
        ASSERT_TRUE(Estimate(a, program, 1, first));
    }
    {
        RunTimeEstimateServer b;
        SetUpPunchServer(b, 2.0);
        ASSERT_TRUE(b.LoadMachineSpecs(0, kData + "/punch_spec.xml"));
        ASSERT_TRUE(Estimate(b, program, 1, second));
    }
    ExpectSame(first, second);

    // Two live servers with different preferences each price with their own,
    // and one outliving the other keeps working.
    auto thin = std::make_unique<RunTimeEstimateServer>();
    RunTimeEstimateServer thick;
    SetUpPunchServer(*thin, 2.0);
    SetUpPunchServer(thick, 4.0);
    ASSERT_TRUE(thin->LoadMachineSpecs(0, kData + "/punch_spec.xml"));
    ASSERT_TRUE(thick.LoadMachineSpecs(0, kData + "/punch_spec.xml"));
    Totals a, b;
    ASSERT_TRUE(Estimate(*thin, program, 1, a));
    ASSERT_TRUE(Estimate(thick, program, 1, b));
    ExpectSame(a, first);
    EXPECT_NEAR(b.punch - a.punch, 7 * 2 * 0.125, 1e-12);  // seven hits, 2 mm more each
    thin.reset();
    Totals c;
    ASSERT_TRUE(Estimate(thick, program, 1, c));
    ExpectSame(c, b);

    // A copy shares the specifications and prices the same.
    RunTimeEstimateServer copy(thick);
    Totals d;
    ASSERT_TRUE(Estimate(copy, program, 1, d));
    ExpectSame(d, b);
}

TEST(RunTimeEstimateServer, RepeatedHitsAndBooking) {
    RunTimeEstimateServer s;
    ASSERT_TRUE(s.LoadMachineSpecs(0, kData + "/flat_spec.xml"));
    Totals t;
    // G92, then an arc nibbling run of 17 hits: three actions, the middle one
    // standing for 15 hits charged 15 x 0.8535 single hits.
    ASSERT_TRUE(Estimate(s, WriteProgram("nibble.nc", {"G92 X0 Y0", "G68 I50. J0 K9000 Q5. T1"}), 1, t));
    const double p15 = 15 * 2 * 0.8535, m15 = 15 * 0.5 * 0.8535;
    EXPECT_NEAR(t.punch, 3 * (2 - 0.5) + p15 - m15, 1e-12);
    EXPECT_NEAR(t.move, 3 * 0.5 + m15, 1e-12);
    EXPECT_NEAR(t.total, 3 * 2 + p15, 1e-12);
    EXPECT_EQ(s.GetRepoCount(), 0);  // a reposition time of 0 is no reposition
    int count = 0;
    double time = 0;
    ASSERT_TRUE(s.GetToolDetails(1, count, time));
    EXPECT_EQ(count, 17);  // the G92 action is no hit
    EXPECT_NEAR(time, 2 + p15 + 2, 1e-12);
}

TEST(RunTimeEstimateServer, MachineTypeChoosesTheFormulas) {
    const std::string program = WriteProgram("combi.nc", {"X1. Y1.", "M100", "G01 X10. Y0.", "M101", "X5. Y5."});
    struct Case {
        int type;
        double punch, cuttingMove, total;
    };
    // Type 4 prices from M100 on with the laser formulas and from M101 on
    // with the punch formulas again; type 1 always cuts, others always punch.
    const Case cases[] = {{4, 3 * 1.5, 20, 3 * 2 + 2 * 100}, {1, 0, 50, 500}, {0, 5 * 1.5, 0, 10}};
    for (const Case& c : cases) {
        RunTimeEstimateServer s;
        ASSERT_TRUE(s.LoadMachineSpecs(c.type, kData + "/flat_spec.xml"));
        Totals t;
        ASSERT_TRUE(Estimate(s, program, 1, t));
        EXPECT_NEAR(t.punch, c.punch, 1e-12) << c.type;
        EXPECT_NEAR(t.cuttingMove, c.cuttingMove, 1e-12) << c.type;
        EXPECT_NEAR(t.total, c.total, 1e-12) << c.type;
    }
}

double StoredThickness(RunTimeEstimateServer& s) {
    const bool evaluate = false;
    IParam* p = s.m_preference.FindParameter("Thickness", evaluate);
    return p != nullptr && p->GetType() == PARAM_DOUBLE ? static_cast<IDouble*>(p)->GetValue() : -1;
}

TEST(RunTimeEstimateServer, ThicknessIsConvertedOncePerEstimate) {
    // Regression: each inch estimate multiplied the stored
    // thickness by 25.4 again, and a G06 changed it for every later estimate.
    RunTimeEstimateServer s;
    ASSERT_TRUE(s.LoadMachineSpecs(0, kData + "/flat_spec.xml"));
    s.m_preference.SetThickness(0.0625);  // set after loading: the formula reads it live
    const std::string hits = WriteProgram("hits.nc", {"X1. Y1.", "X2. Y2."});
    for (int round = 0; round < 2; ++round) {
        Totals t;
        ASSERT_TRUE(Estimate(s, hits, 0, t));
        EXPECT_NEAR(t.other, 2 * 1.5875, 1e-12) << round;
        EXPECT_DOUBLE_EQ(StoredThickness(s), 0.0625);
    }
    Totals mm;
    ASSERT_TRUE(Estimate(s, hits, 1, mm));
    EXPECT_NEAR(mm.other, 2 * 0.0625, 1e-12);

    const std::string g06 = WriteProgram("g06.nc", {"X1. Y1.", "G06 A.125 B1", "X2. Y2."});
    for (int round = 0; round < 2; ++round) {
        Totals t;
        ASSERT_TRUE(Estimate(s, g06, 0, t));
        EXPECT_NEAR(t.other, 1.5875 + 2 * 3.175, 1e-12) << round;
        EXPECT_DOUBLE_EQ(StoredThickness(s), 0.0625);
    }
}

TEST(RunTimeEstimateServer, FailuresAreReported) {
    RunTimeEstimateServer s;
    Totals t;
    const std::string program = WriteProgram("one.nc", {"X1. Y1."});
    EXPECT_FALSE(Estimate(s, program, 1, t));  // no specification yet
    EXPECT_DOUBLE_EQ(t.punch, -1);
    EXPECT_FALSE(s.LoadMachineSpecs(0, kData + "/no_such_spec.xml"));
    EXPECT_FALSE(s.GetErrors().empty());
    ASSERT_TRUE(s.LoadMachineSpecs(0, kData + "/flat_spec.xml"));
    EXPECT_FALSE(s.InitCycleTimer("NO-SUCH-MACHINE"));
    EXPECT_TRUE(s.InitCycleTimer("RQ"));

    // Regression: an unreadable program was an estimate of zero
    // reported as success.
    EXPECT_FALSE(Estimate(s, kData + "/no_such_program.nc", 1, t));
    EXPECT_DOUBLE_EQ(t.total, -1);
    ASSERT_FALSE(s.GetErrors().empty());
    EXPECT_NE(s.GetErrors()[0].find("no_such_program.nc"), std::string::npos);

    // A block that cannot be expanded is skipped and named; the rest is priced.
    s.m_preference.SetThickness(0.0);  // the specification's Other_Time reads it
    ASSERT_TRUE(Estimate(s, WriteProgram("bad.nc", {"X1. Y1.", "G69 I10. J0 Q0", "X2. Y2."}), 1, t));
    EXPECT_NEAR(t.total, 2 * 2, 1e-12);
    ASSERT_EQ(s.GetErrors().size(), 1u);
    EXPECT_NE(s.GetErrors()[0].find("line 2"), std::string::npos);

    s.ResetMachineSpec();
    EXPECT_FALSE(Estimate(s, program, 1, t));
}

TEST(RunTimeEstimateServer, FailedFormulasAreNamedAndCounted) {
    // A formula naming itself, a cycle of two and a division by zero: each
    // fails at every action, and the estimate says so instead of quietly
    // leaving their times out.
    const std::string spec = WriteProgram(
        "broken_spec.xml",
        {"<?xml version=\"1.0\"?>",
         "<M SpecType=\"VordaPunchRQ\"><Formulas>"
         "<Formula><ResultName>Punch_Time</ResultName><Expression>[Punch_Time] + 1</Expression></Formula>"
         "<Formula><ResultName>Move_Time</ResultName><Expression>[M1]</Expression></Formula>"
         "<Formula><ResultName>M1</ResultName><Expression>[M2] * 2</Expression></Formula>"
         "<Formula><ResultName>M2</ResultName><Expression>[M1] / 2</Expression></Formula>"
         "<Formula><ResultName>Other_Time</ResultName><Expression>1 / 0</Expression></Formula>"
         "</Formulas><RQInformationSpec Machine_Name=\"RQ\"/></M>"});
    RunTimeEstimateServer s;
    ASSERT_TRUE(s.LoadMachineSpecs(0, spec)) << (s.GetErrors().empty() ? "" : s.GetErrors()[0]);
    ASSERT_TRUE(s.InitCycleTimer("RQ"));
    Totals t;
    ASSERT_TRUE(Estimate(s, WriteProgram("three.nc", {"X1. Y1.", "X2. Y2.", "X3. Y3."}), 1, t));
    EXPECT_EQ(s.FormulaFailures(), 3u);
    ASSERT_FALSE(s.GetErrors().empty());
    for (const std::string& e : s.GetErrors()) {
        EXPECT_NE(e.find("formula failed at action"), std::string::npos) << e;
    }
    EXPECT_LE(s.GetErrors().size(), 20u);

    // A sound specification afterwards reports nothing.
    ASSERT_TRUE(s.LoadMachineSpecs(0, kData + "/flat_spec.xml"));
    ASSERT_TRUE(s.InitCycleTimer("RQ"));
    ASSERT_TRUE(Estimate(s, WriteProgram("one_more.nc", {"X1. Y1."}), 1, t));
    EXPECT_EQ(s.FormulaFailures(), 1u) << "Other_Time reads a thickness nobody set";
    s.m_preference.SetThickness(1.5);
    ASSERT_TRUE(Estimate(s, WriteProgram("one_more.nc", {"X1. Y1."}), 1, t));
    EXPECT_EQ(s.FormulaFailures(), 0u);
    EXPECT_TRUE(s.GetErrors().empty());
}

}  // namespace
