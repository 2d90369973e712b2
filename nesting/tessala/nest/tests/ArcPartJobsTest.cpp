// Whole runs of parametric parts rich in arcs (filleted plates, toothed
// wheels, rings and their segments, combs, filleted stars) that once ended
// without a layout, laid copies off the sheet or closer than the spacing.
// Every layout is judged by the independent validator (Boost.Geometry); a
// run that ends in an error counts as a failure. The jobs are .tsl replay
// files in nest/tests/jobs.
#include <string>

#include <gtest/gtest.h>

#include "nesting/tessala/nest/tests/JobRunner.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;

namespace {

#ifndef TESSALA_TEST_JOBS
#define TESSALA_TEST_JOBS "nest/tests/jobs"
#endif

struct ArcRun {
    TslJob job;
    JobOutcome outcome;
};

ArcRun RunArcJob(const std::string& name, int nestMode, double seconds) {
    ArcRun r;
    const std::filesystem::path file = std::filesystem::path(TESSALA_TEST_JOBS) / name;
    EXPECT_TRUE(ReadTslJob(ReadFile(file), r.job)) << name;
    Job settings;
    settings.nestMode = nestMode;
    settings.time = seconds;
    settings.threads = 1;
    r.outcome = RunTslJob(file, settings);
    return r;
}

// The run completed with a layout and the validator finds nothing wrong;
// with `all`, every ordered copy is on a sheet.
void ExpectSound(const ArcRun& r, bool all) {
    ASSERT_EQ(r.outcome.code, -1) << "the run ended with error " << r.outcome.code;
    ASSERT_FALSE(r.outcome.layouts.empty());
    EXPECT_EQ(JudgeOutcome(r.outcome, r.job.parts, HostSheet(r.job.sheet, r.job.settings.startCorner)), "");
    if (all) {
        int n = 0;
        for (const TestPart& p : r.job.parts) n += p.quantity;
        EXPECT_EQ(r.outcome.nested, n);
    }
    EXPECT_GT(r.outcome.nested, 0);
}

struct ArcCase {
    const char* file;
    int nestMode;  // 2: group packing, -1: as shipped
    bool all;      // every copy fits the sheets
};

// A union whose outline the vertex reduction could not bring below the
// limit ended the run with 652: a strip's union of filleted L and U shapes,
// the pair of a toothed wheel in grid mode, and the envelope of hundreds of
// ring segments in group packing. Such an outline now becomes one that holds
// the union within the limit.
TEST(ArcPartJobs, UnionsAboveTheVertexLimitEndWithALayout) {
    for (const ArcCase c : {ArcCase{"strip_filleted_l_union_limit.tsl", -1, false},
                            ArcCase{"grid_wheel_pair_union_limit.tsl", -1, true},
                            ArcCase{"gp_ring_segments_envelope_limit.tsl", 2, false}}) {
        SCOPED_TRACE(c.file);
        ExpectSound(RunArcJob(c.file, c.nestMode, 0.5), c.all);
    }
}

// A part's own outline or hole of more corners than the reduction could
// bring below the limit (toothed wheels and bores of 400 corners) ended the
// run with 315. The outline is now a coarser one around the part, the hole
// one inside the hole: the squares nested in the bore stay in it.
TEST(ArcPartJobs, PartOutlinesAboveTheVertexLimitEndWithALayout) {
    for (const char* file : {"wheel_400_corners.tsl", "plate_toothed_hole_400.tsl", "wheel_toothed_bore_400.tsl"}) {
        SCOPED_TRACE(file);
        ExpectSound(RunArcJob(file, -1, 0.5), true);
    }
}

// Plates of many arcs at any angle, with a search limit that is spent
// before the first search begins: the convex pieces are then bounded the
// quick way and the left-over areas get no blocks, and the run still ends
// with a sound layout of what it laid. Filleted L and U shapes of many
// copies, where road A has only fillers: its fillers stop at once and road
// B's placement lays the sheet, every copy booked where it stands.
TEST(ArcPartJobs, ARunWhoseTimeIsSpentEndsWithASoundLayout) {
    for (const char* file : {"arc_plates_any_angle_late.tsl", "fillers_l_u_many_late.tsl"}) {
        SCOPED_TRACE(file);
        ExpectSound(RunArcJob(file, -1, 0.001), false);
    }
}

// A rounded rectangle drawn with corners of 0.0112 mm was refused as an
// outline that crosses itself: the lines of two straight edges a tiny
// fillet apart meet within the tolerance of their ends.
TEST(ArcPartJobs, ATinyFilletIsNoCrossing) {
    ExpectSound(RunArcJob("rrect_tiny_fillet.tsl", -1, 0.5), true);
}

// The spaced outline of a filleted part lost the chord corners of convex
// tips that follow a concave stretch: a filleted star lay 0.36 mm into a
// 20 mm border and 9.73 from its neighbour at spacing 10, filleted L shapes
// 8.83 apart.
TEST(ArcPartJobs, FilletedPartsKeepTheirSpacingAndBorders) {
    for (const char* file : {"star_fillet_spacing.tsl", "lshape_fillet_spacing.tsl"}) {
        SCOPED_TRACE(file);
        ExpectSound(RunArcJob(file, -1, 0.5), true);
    }
}

// Growing a comb whose slots are a little narrower than the spacing, and a
// small filleted star by a spacing ten times its size, ended the run with
// 602.
TEST(ArcPartJobs, OutlinesGrowByAnySpacing) {
    for (const ArcCase c : {ArcCase{"comb_slots_spacing5.tsl", -1, true}, ArcCase{"comb_slots_spacing5.tsl", 2, true},
                            ArcCase{"star_small_spacing45.tsl", -1, true}}) {
        SCOPED_TRACE(c.file);
        ExpectSound(RunArcJob(c.file, c.nestMode, 0.5), c.all);
    }
}

// At a spacing of twice the parts' size and more, the spaced outline of a
// small comb lost half of it (copies 0.66 apart at spacing 12) and that of
// a small filleted star crossed itself (the strip's union of such outlines
// ended the run with 652).
TEST(ArcPartJobs, PartsFarSmallerThanTheSpacingKeepIt) {
    for (const char* file : {"combs_spacing12.tsl", "star_comb_spacing12.tsl"}) {
        SCOPED_TRACE(file);
        ExpectSound(RunArcJob(file, -1, 0.5), true);
    }
}

// In grid mode a disc or washer allowed at 85 degrees only was laid 270 mm
// off the sheet at spacing 4 (13 mm at spacing 10; flanges with bolt holes
// 13 mm into a 20 mm border): the compaction slid a run of turned circle
// items by a box that did not follow where their copies lie.
TEST(ArcPartJobs, TurnedCirclesInGridModeStayOnTheSheet) {
    for (const char* file :
         {"grid_washer_85_s4.tsl", "grid_washer_85_s10.tsl", "grid_disc_85_s4.tsl", "grid_flange_border.tsl"}) {
        SCOPED_TRACE(file);
        ExpectSound(RunArcJob(file, -1, 0.5), false);
    }
}

// An angle within a hundred-thousandth of a radian of a quarter turn is
// reported as the quarter turn; a copy the engine had laid at the angle as
// given then stood a few micrometres off: 1400 mm plates at 1.5708 and
// 4.7124 beside each other came 5 um closer than the spacing, or overlapped
// at spacing 0.
TEST(ArcPartJobs, CopiesAHairOffAQuarterTurnStandWhereReported) {
    for (const char* file : {"plates_quarter_turn_hair_s2.tsl", "plates_quarter_turn_hair_s0.tsl"}) {
        SCOPED_TRACE(file);
        ExpectSound(RunArcJob(file, -1, 0.5), true);
    }
}

}  // namespace
