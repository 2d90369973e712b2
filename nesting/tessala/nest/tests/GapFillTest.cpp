// Whole runs of small jobs whose arrays leave gaps (between copies that do
// not touch, around circles) and of lattices with a start shift, through the
// exports as a host makes the calls; every layout is judged by the
// independent validator (Boost.Geometry). The jobs are .tsl replay files in
// nest/tests/jobs; group packing is forced through the system file.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "nesting/tessala/nest/tests/JobRunner.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;

namespace {

#ifndef TESSALA_TEST_JOBS
#define TESSALA_TEST_JOBS "nest/tests/jobs"
#endif

struct FileRun {
    TslJob job;
    JobOutcome outcome;
};

FileRun RunFile(const std::string& name, int nestMode, double seconds = 0.5, int threads = 1) {
    FileRun r;
    const std::filesystem::path file = std::filesystem::path(TESSALA_TEST_JOBS) / name;
    EXPECT_TRUE(ReadTslJob(ReadFile(file), r.job)) << name;
    Job settings;
    settings.nestMode = nestMode;
    settings.time = seconds;
    settings.threads = threads;
    r.outcome = RunTslJob(file, settings);
    return r;
}

int Required(const TslJob& j) {
    int n = 0;
    for (const TestPart& p : j.parts) n += p.quantity;
    return n;
}

// The layouts are sound, and every part on them is counted once.
void ExpectSound(const FileRun& r) {
    EXPECT_EQ(r.outcome.code, -1);
    ASSERT_FALSE(r.outcome.layouts.empty());
    EXPECT_EQ(JudgeOutcome(r.outcome, r.job.parts, r.job.sheet), "");
}

// Copies of a grid-mode array that touch no other copy stayed free
// area, and the gap filling laid a second copy onto one (9 reported, 8 seen).
TEST(GapFill, GridArrayOfDiamondsKeepsEveryCopyApart) {
    const FileRun r = RunFile("grid_diamond_q9.tsl", -1);
    ExpectSound(r);
    EXPECT_EQ(r.outcome.nested, 9);
    EXPECT_EQ(PartsPlaced(r.outcome), 9);
}

// In group packing the gaps of two-block arrays took crosses and
// squares on top of the array's own copies.
TEST(GapFill, GroupPackingGapsTakeNothingOnTopOfTheArray) {
    for (const char* name : {"gp_shapes1.tsl", "gp_jakobs1.tsl"}) {
        SCOPED_TRACE(name);
        const FileRun r = RunFile(name, 2);
        ExpectSound(r);
        EXPECT_EQ(r.outcome.nested, Required(r.job));
    }
}

// Several part types in group packing had parts laid on the
// copies of an array by its gap filling.
TEST(GapFill, GroupPackingOfSeveralPartTypesIsSound) {
    for (const char* name : {"multi2_mao_fix_g0.tsl", "multi2_shapes1_fix_g0.tsl"}) {
        SCOPED_TRACE(name);
        const FileRun r = RunFile(name, 2);
        ExpectSound(r);
    }
}

// A part type congruent to an earlier one (jakobs2's upturned
// triangles) was handed back one corner off, onto the squares beside it.
TEST(GapFill, GroupPackingOfCongruentPartTypesLeavesNoOverlap) {
    const FileRun r = RunFile("multi2_jakobs2_any_g0.tsl", 2);
    ExpectSound(r);
    EXPECT_EQ(r.outcome.nested, Required(r.job));
}

// A column of shirts pressed toward the sheet's start was folded
// into one grid line of its first step, and the host read its top pair
// 4.9983 apart with spacing 5.
TEST(GapFill, GroupPackingKeepsTheSpacingOfCompactedColumns) {
    const FileRun r = RunFile("multi2_shirts_any_g0.tsl", 2);
    ExpectSound(r);
}

// The any-angle lattice moved every column by a further start
// shift, so neighbouring columns came 4.959 apart with spacing 5.
TEST(GapFill, AnyAngleLatticeKeepsTheSpacing) {
    const FileRun r = RunFile("lattice_spacing.tsl", -1);
    ExpectSound(r);
    EXPECT_EQ(r.outcome.nested, 60);
}

// In grid mode the circles' on-sheet test was made after the shift
// onto the sheet, which dropped the first row and the first circle of rows.
TEST(GapFill, GridModeCirclesTakeTheirRowsAsTrueShapeDoes) {
    const FileRun many = RunFile("grid_circles_q200.tsl", -1);
    ExpectSound(many);
    EXPECT_EQ(many.outcome.nested, 200);
    EXPECT_EQ(SheetsUsed(many.outcome), 2);
    const FileRun few = RunFile("grid_circles_q10.tsl", -1);
    ExpectSound(few);
    EXPECT_EQ(few.outcome.nested, 10);
    ASSERT_EQ(SheetsUsed(few.outcome), 1);
    // Ten discs make one block of rows at the sheet's corner, every centre
    // on the pitch of a diameter and the spacing (205) from the border.
    for (const PlacedPart& p : few.outcome.layouts[0].parts) {
        const double i = (p.x - 10) / 205, j = (p.y - 10) / 205;
        EXPECT_NEAR(i, std::round(i), 1e-6) << p.x << ", " << p.y;
        EXPECT_NEAR(j, std::round(j), 1e-6) << p.x << ", " << p.y;
    }
}

}  // namespace
