// Whole runs of small shop jobs that once ended without a layout (a fatal
// internal check) or with parts on one another: arrays whose copies touch
// without merging, a strip whose united outline needed its vertices
// reduced, parts nested into a round hole of a frame, and parts filled into
// the gaps of a disc array in grid mode. Every layout is judged by the
// independent validator (Boost.Geometry); a run that ends in an error
// counts as a failure. The jobs are .tsl replay files in nest/tests/jobs.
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

FileRun RunFile(const std::string& name, int nestMode, double seconds = 0.5) {
    FileRun r;
    const std::filesystem::path file = std::filesystem::path(TESSALA_TEST_JOBS) / name;
    EXPECT_TRUE(ReadTslJob(ReadFile(file), r.job)) << name;
    Job settings;
    settings.nestMode = nestMode;
    settings.time = seconds;
    settings.threads = 1;
    r.outcome = RunTslJob(file, settings);
    return r;
}

int Required(const TslJob& j) {
    int n = 0;
    for (const TestPart& p : j.parts) n += p.quantity;
    return n;
}

// The run completed, every part is nested once, and the layouts are sound.
void ExpectCuttable(const FileRun& r) {
    ASSERT_EQ(r.outcome.code, -1) << "the run ended with error " << r.outcome.code;
    ASSERT_FALSE(r.outcome.layouts.empty());
    EXPECT_EQ(JudgeOutcome(r.outcome, r.job.parts, HostSheet(r.job.sheet, r.job.settings.startCorner)), "");
    EXPECT_EQ(r.outcome.nested, Required(r.job));
}

struct Case {
    const char* file;
    int nestMode;  // 2: group packing, -1: as shipped
};

// The two blocks of an array (triangles up and down in grid
// mode; a two-block array in group packing) touch without merging, and
// their outline went to the envelope join, which ends the run with 652
// "P201" for operands without a gap. Such an array's outline does not bound
// its copies, so only the holes it encloses take parts; a hole the pattern
// found twice took two parts on one spot.
TEST(CuttableLayout, ArraysOfTouchingBlocksEndWithALayout) {
    for (const Case c : {Case{"grid_triangles_q27.tsl", -1}, Case{"gp_touching_blocks.tsl", 2}}) {
        SCOPED_TRACE(c.file);
        ExpectCuttable(RunFile(c.file, c.nestMode));
    }
}

// The strip compaction's union came to 358 vertices, and the
// vertex reduction turned its outer ring into a small ring of the other
// turn, so the union had nothing left: 652 "P34".
TEST(CuttableLayout, StripUnionAboveTheVertexLimitEndsWithALayout) {
    ExpectCuttable(RunFile("strip_union_358.tsl", -1));
}

// A frame's round hole became chords whose corners lie outside
// the circle, so squares nested in the hole reached 5.29 mm into the frame
// (r 150), and at spacing 5 parts came 2.5 from the hole's edge.
TEST(CuttableLayout, PartsInARoundHoleStayInsideIt) {
    for (const char* file : {"circle_hole_g0.tsl", "circle_hole_g1.tsl", "circle_hole_spacing.tsl"}) {
        SCOPED_TRACE(file);
        ExpectCuttable(RunFile(file, -1));
    }
}

// In grid mode the compaction slid the parts filled into a disc
// array's gaps against the array's border copies only, 37 and 46 mm into the
// inner discs.
TEST(CuttableLayout, GridDiscArrayGapPartsKeepOffTheInnerDiscs) {
    for (const char* file : {"grid_discs_gaps_s0.tsl", "grid_discs_gaps_s2.tsl"}) {
        SCOPED_TRACE(file);
        ExpectCuttable(RunFile(file, -1));
    }
}

// In grid mode the free space among a disc array (and washers)
// was cut by the discs' own outlines while the parts filled into it are laid
// by their spaced ones, so those parts stood only half the spacing off the
// discs: 3.07 of 5, 1.26 of 2, 1.39 of 2 (soak seeds 347, 499, 456).
TEST(CuttableLayout, PartsFilledAmongDiscsKeepTheFullSpacing) {
    for (const char* file : {"soak_grid_discs_347.tsl", "soak_grid_discs_499.tsl", "soak_grid_washers_456.tsl"}) {
        SCOPED_TRACE(file);
        ExpectCuttable(RunFile(file, -1));
    }
}

// In grid mode a part's hole was filled ahead of the sheets with
// the small parts at any angle they allow in the part's own frame, and every
// copy of the host then turned them by its angle: parts allowed at 0 only
// came out at 90 (soak seeds 1, 185). A hole's nest now takes only angles
// that stay allowed under each of the host's turns. Outside grid mode the
// pieces the strips in a hole left were nested as pieces of the sheet, at
// the sheet's angle 0, and so turned with a host free to take any angle
// (soak seed 1073).
TEST(CuttableLayout, PartsInAHostsHoleKeepTheirAnglesUnderEveryTurnOfTheHost) {
    for (const char* file : {"soak_hole_part_refused_angle_1.tsl", "soak_hole_part_refused_angle_185.tsl",
                             "soak_hole_leftover_angle_1073.tsl"}) {
        SCOPED_TRACE(file);
        ExpectCuttable(RunFile(file, -1));
    }
}

// In group packing a disc and a washer a little smaller formed
// one group, and the group's copies were laid in circle rows spaced by the
// representative washer's radius, so the larger discs turned into its
// places lay on one another (soak seed 1045).
TEST(CuttableLayout, GroupPackedDiscsOfAGroupKeepTheLargestMembersSpacing) {
    ExpectCuttable(RunFile("soak_group_discs_washer_rows_1045.tsl", 2));
}

// The group packing compaction tried a slide of a part that
// only touched another, found it overlapping and so took no slide, but left
// the part's outline where it was tried; the next part then slid up to that
// stale outline and onto the real part (a pair of triangles a hair off 0
// and 180 degrees shared 223 mm2, soak seed 1381).
TEST(CuttableLayout, GroupPackingCompactionSlidesAgainstWherePartsLie) {
    ExpectCuttable(RunFile("soak_group_compaction_stale_outline_1381.tsl", 2));
}

// A free area beside clamps had for its lower side the tops of a
// row of slightly skewed parts, teeth rising to a corner over a vertical
// edge; the largest rectangle in it reached 0.115 mm into each peak, and the
// strips laid there overlapped those parts by up to 7 mm2 (soak seed 1063).
TEST(CuttableLayout, StripsInAFreeAreaKeepOutOfThePartsBoundingIt) {
    ExpectCuttable(RunFile("soak_free_rect_into_part_tops_1063.tsl", -1));
}

}  // namespace
