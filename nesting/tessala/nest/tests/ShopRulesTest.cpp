// Whole runs of small shop jobs on the rules a layout must keep besides
// lying on its stock: filler copies stay off the holes of irregular stocks,
// one part type on a shaped stock lays no copy on another, parts booked
// into the holes of filler copies are nested all the same, grain-locked
// parts follow the grain of the sheet they lie on, a part that may not be
// turned over never comes back mirrored, parts keep half the spacing off a
// clamp, and a turned stock reports the extent its parts use. Every layout
// is judged by the independent validator on the stock it names.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "nesting/tessala/nest/tests/JobRunner.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;

namespace {

#ifndef TESSALA_TEST_JOBS
#define TESSALA_TEST_JOBS "nest/tests/jobs"
#endif

constexpr double kPi = 3.14159265358979323846;

struct ShopRun {
    TslJob job;
    JobOutcome outcome;
};

// A trial limit and no clock: the run is the same on every machine.
ShopRun RunShopFile(const std::string& name, int trials = 10, int nestMode = -1) {
    ShopRun r;
    const std::filesystem::path file = std::filesystem::path(TESSALA_TEST_JOBS) / name;
    EXPECT_TRUE(ReadTslJob(ReadFile(file), r.job)) << name;
    tsltest::Job settings;  // named in full: a unity batch may hold another Job
    settings.time = 0;
    settings.trials = trials;
    settings.threads = 1;
    settings.nestMode = nestMode;
    r.outcome = RunTslJob(file, settings);
    return r;
}

const TestPart* PartNamed(const ShopRun& r, const std::string& name) {
    for (const TestPart& t : r.job.parts)
        if (t.name == name) return &t;
    return nullptr;
}

// Every layout judged on the sheet or stock it names, the copies on the
// sheets against what the run reports.
std::string JudgeEachLayout(const ShopRun& r) {
    std::string why = BookedAgainstPlaced(r.outcome);
    for (std::size_t i = 0; i < r.outcome.layouts.size(); ++i) {
        const Layout& l = r.outcome.layouts[i];
        const std::string w = CheckLayout(l, r.job.parts, SheetOfLayout(r.job, l));
        if (!w.empty()) why += "layout " + std::to_string(i + 1) + " (" + l.stock + "): " + w;
    }
    if (PartsPlaced(r.outcome) != r.outcome.nested)
        why += std::to_string(PartsPlaced(r.outcome)) + " parts on the sheets, " + std::to_string(r.outcome.nested) +
               " reported nested; ";
    return why;
}

// The direction of a placed part's grain: the host turns the part over
// about its y axis first (x to -x), then turns it by the angle.
double PlacedGrain(double grain, const PlacedPart& p) { return p.angle + (p.mirrored ? kPi - grain : grain); }

// "" when every grain part lies with its grain along that of its sheet
// (a sheet without grain counts as grain 0 once some stock has one) and
// no part that may not be turned over comes back mirrored.
std::string GrainAndMirror(const ShopRun& r) {
    bool jobGrain = false;
    for (const TslJob::Sheet& s : r.job.sheets) jobGrain |= s.grain != -999;
    for (const auto& [name, g] : r.job.stockGrain) jobGrain |= g != -999;
    std::string why;
    for (const Layout& l : r.outcome.layouts) {
        double sheetGrain = GrainOfLayout(r.job, l);
        if (sheetGrain == -999) sheetGrain = 0;
        for (const PlacedPart& p : l.parts) {
            const TestPart* t = PartNamed(r, p.name);
            if (!t) continue;
            if (p.mirrored && !t->mirror) why += p.name + " mirrored; ";
            if (!jobGrain || t->grain == -999) continue;
            const double off = std::remainder(PlacedGrain(t->grain, p) - sheetGrain, kPi);
            if (std::fabs(off) > 1e-4)
                why += p.name + " at " + std::to_string(p.angle * 180 / kPi) + " deg lies " +
                       std::to_string(off * 180 / kPi) + " deg off the grain; ";
        }
    }
    return why;
}

// Filler copies went into the pieces that the parts of a nested stock
// enclose, whole, holes of the stock and all: they must take only what of
// such a piece is free. Each job from another start corner.
TEST(ShopRules, FillerCopiesKeepOffTheHolesOfIrregularStocks) {
    for (const char* name : {"filler_over_stock_hole_round_holes_c3.tsl", "filler_over_stock_hole_poly_c1.tsl",
                             "filler_over_stock_hole_rrect_c1.tsl", "filler_over_stock_hole_t_stock_c3.tsl",
                             "filler_over_stock_hole_remnant_c2.tsl"}) {
        SCOPED_TRACE(name);
        const ShopRun r = RunShopFile(name);
        ASSERT_EQ(r.outcome.code, -1);
        ASSERT_GT(PartsPlaced(r.outcome), 0);
        EXPECT_EQ(JudgeEachLayout(r), "");
    }
}

// One part type on an L-shaped or a bitten stock: the copies reported on
// it lay on one another, the stock's other arm empty.
TEST(ShopRules, OnePartTypeOnAShapedStockLaysNoCopyOnAnother) {
    for (const char* name : {"single_type_irstock_l_discs.tsl", "single_type_irstock_bitten_discs_c4.tsl"}) {
        SCOPED_TRACE(name);
        const ShopRun r = RunShopFile(name);
        ASSERT_EQ(r.outcome.code, -1);
        ASSERT_GT(PartsPlaced(r.outcome), 0);
        EXPECT_EQ(JudgeEachLayout(r), "");
    }
}

// Frames with a filler quantity and parts that fit their holes: the parts
// booked into the holes of filler frames that were never laid out were
// lost, and the run ended with a sheet left. The L disc job is the same
// rule on a stock: every part fits.
TEST(ShopRules, PartsBookedIntoHolesOfUnplacedCopiesAreNestedAllTheSame) {
    const ShopRun r = RunShopFile("hole_parts_of_filler_frames.tsl");
    EXPECT_EQ(r.outcome.code, -1);
    EXPECT_EQ(r.outcome.nested, r.outcome.required);
    EXPECT_EQ(JudgeEachLayout(r), "");
    const auto booked = r.outcome.booked.find("P0_POLY");
    ASSERT_NE(booked, r.outcome.booked.end());
    EXPECT_EQ(booked->second, 45);
}

// A sheet whose grain runs along y: grain parts beside other part types
// were laid with their grain along x; a part that fits the sheet only
// across the grain must stay off it.
TEST(ShopRules, GrainLockedPartsLieAlongTheGrainOfTheirSheet) {
    for (const char* name : {"grain_y_plate_washer.tsl", "grain_y_plate_grain0_washer.tsl",
                             "grain_y_plate_only_single.tsl", "grain_y_plate_washer_c2.tsl",
                             "grain_y_plate_washer_c3.tsl", "grain_y_plate_washer_c4.tsl"}) {
        SCOPED_TRACE(name);
        const ShopRun r = RunShopFile(name);
        ASSERT_EQ(r.outcome.code, -1);
        ASSERT_GT(PartsPlaced(r.outcome), 0);
        EXPECT_EQ(JudgeEachLayout(r), "");
        EXPECT_EQ(GrainAndMirror(r), "");
        int plates = 0;
        for (const Layout& l : r.outcome.layouts)
            for (const PlacedPart& p : l.parts) plates += l.repeat * (p.name == "S0_PLATE");
        // Seven ordered, two more as fillers.
        EXPECT_GE(plates, 7);
        EXPECT_LE(plates, 9);
    }
    const ShopRun slot = RunShopFile("grain_y_long_slot_single.tsl");
    EXPECT_EQ(PartsPlaced(slot.outcome), 0);
    EXPECT_EQ(GrainAndMirror(slot), "");
    // Washers with a grain, laid in circle rows: the rows turned no copy.
    const ShopRun washers = RunShopFile("grain_y_round_washers.tsl");
    ASSERT_EQ(washers.outcome.code, -1);
    EXPECT_GT(PartsPlaced(washers.outcome), 0);
    EXPECT_EQ(JudgeEachLayout(washers), "");
    EXPECT_EQ(GrainAndMirror(washers), "");
}

// A layout nested on a sheet without a grain goes onto the smallest sheet
// that holds it: grain-locked rectangles in grid mode and discs with a
// grain went onto a smaller sheet whose grain runs along y, lying across
// it. Only a sheet of the same grain takes the layout.
TEST(ShopRules, ALayoutGoesOnlyOntoASmallerSheetOfTheSameGrain) {
    for (const char* name : {"grain_y_grid_rects_508203.tsl", "grain_y_discs_508218.tsl"}) {
        SCOPED_TRACE(name);
        const ShopRun r = RunShopFile(name, 40);
        ASSERT_EQ(r.outcome.code, -1);
        EXPECT_EQ(PartsPlaced(r.outcome), r.outcome.required);
        EXPECT_EQ(JudgeEachLayout(r), "");
        EXPECT_EQ(GrainAndMirror(r), "");
    }
}

// A disc in the hole of a mirrored D-plate came back mirrored (it may not
// be turned over) and on a frame: the pieces of a hole take the hole's
// frame, not its part's mirroring. Timed runs differ, so a few seeds.
TEST(ShopRules, APartInTheHoleOfAMirroredPartIsNotMirrored) {
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        ShopRun r;
        const std::filesystem::path file = std::filesystem::path(TESSALA_TEST_JOBS) / "mirrored_part_hole_poly.tsl";
        ASSERT_TRUE(ReadTslJob(ReadFile(file), r.job));
        tsltest::Job settings;
        settings.time = 0;
        settings.trials = 6;
        settings.seed = seed;
        r.outcome = RunTslJob(file, settings);
        ASSERT_EQ(r.outcome.code, -1);
        EXPECT_EQ(JudgeEachLayout(r), "");
        EXPECT_EQ(GrainAndMirror(r), "");
    }
}

// The least distance from a placed outline to a clamp's rectangle.
double ClampDistance(const BgPolygon& placed, const Clamp& c) {
    BgPolygon box;
    bg::append(box.outer(), BgPoint(c.xmin, c.ymin));
    bg::append(box.outer(), BgPoint(c.xmin, c.ymax));
    bg::append(box.outer(), BgPoint(c.xmax, c.ymax));
    bg::append(box.outer(), BgPoint(c.xmax, c.ymin));
    bg::append(box.outer(), BgPoint(c.xmin, c.ymin));
    bg::correct(box);
    return bg::distance(placed, box);
}

// D-plates over a clamp's x range stood on the clamp's top: a part keeps
// half the spacing off a clamp, as it keeps the other half off its
// neighbour. In grid nesting too, where plates and discs stood on a clamp
// or against its side, over the clamps and between them.
TEST(ShopRules, PartsKeepHalfTheSpacingOffAClamp) {
    for (const char* name : {"clamp_clearance_dplates.tsl", "clamp_clearance_grid_discs.tsl",
                             "clamp_clearance_grid_corner2.tsl", "clamp_clearance_grid_between.tsl"}) {
        SCOPED_TRACE(name);
        const ShopRun r = RunShopFile(name);
        ASSERT_EQ(r.outcome.code, -1);
        ASSERT_FALSE(r.job.clamps.empty());
        EXPECT_EQ(JudgeEachLayout(r), "");
        const double least = r.job.sheet.spacing / 2 - 0.01;
        for (const Layout& l : r.outcome.layouts)
            for (const PlacedPart& p : l.parts) {
                const TestPart* t = PartNamed(r, p.name);
                ASSERT_NE(t, nullptr);
                for (const Clamp& c : r.job.clamps)
                    EXPECT_GE(ClampDistance(PlacedOutline(*t, p), c), least) << p.name << " at " << p.x << ", " << p.y;
            }
    }
}

// In grid nesting from start corner 2 the one slot the last strip took
// was laid off the sheet: a copy of a shape turned for the corner lands
// on its rectangle, whose box need not start at the shape's origin.
TEST(ShopRules, AGridCopyTurnedForTheStartCornerLiesOnItsSheet) {
    const ShopRun r = RunShopFile("grid_single_copy_corner2.tsl");
    ASSERT_EQ(r.outcome.code, -1);
    ASSERT_FALSE(r.outcome.layouts.empty());
    EXPECT_EQ(JudgeEachLayout(r), "");
}

// The used size of a stock is the box of what its parts cover, measured
// from the stock's origin as the host sees it, whichever corner the
// nesting started from.
TEST(ShopRules, ATurnedStockReportsTheExtentItsPartsUse) {
    for (const char* name : {"used_extent_ir1.tsl", "used_extent_turned_ir4.tsl"}) {
        SCOPED_TRACE(name);
        const ShopRun r = RunShopFile(name);
        ASSERT_EQ(r.outcome.code, -1);
        ASSERT_FALSE(r.outcome.layouts.empty());
        EXPECT_EQ(JudgeEachLayout(r), "");
        for (const Layout& l : r.outcome.layouts) {
            double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
            for (const PlacedPart& p : l.parts) {
                const TestPart* t = PartNamed(r, p.name);
                ASSERT_NE(t, nullptr);
                bg::model::box<BgPoint> b;
                bg::envelope(PlacedOutline(*t, p), b);
                minX = std::min(minX, b.min_corner().x()), maxX = std::max(maxX, b.max_corner().x());
                minY = std::min(minY, b.min_corner().y()), maxY = std::max(maxY, b.max_corner().y());
            }
            const double slack = r.job.sheet.spacing + 1e-2;
            EXPECT_NEAR(l.usedWidth, maxX - minX, slack);
            EXPECT_NEAR(l.usedHeight, maxY - minY, slack);
        }
    }
}

}  // namespace

namespace {

// One small sheet holds a few of the frames: the parts booked into the
// holes of the frames left off it are not nested, and the run says so.
TEST(ShopRules, PartsBookedIntoHolesOfFramesLeftOffTheSheetCountAsNotNested) {
    const ShopRun r = RunShopFile("hole_parts_of_frames_short_sheet.tsl");
    EXPECT_LT(r.outcome.nested, r.outcome.required);
    EXPECT_EQ(JudgeEachLayout(r), "");
}

// The frames fit only the first sheet; the narrow sheets of the next group
// take the parts booked into the holes of the frames left off it, which
// came back only once the sheets were done and were never nested. Automatic
// group packing runs the sheets twice, each time from the bookings made
// before the sheets.
TEST(ShopRules, PartsBookedIntoHolesOfFramesLeftOffGoOnALaterSheet) {
    for (const int nestMode : {-1, 1}) {
        SCOPED_TRACE(nestMode);
        const ShopRun r = RunShopFile("hole_parts_of_frames_left_off_a_sheet_group.tsl", 10, nestMode);
        EXPECT_EQ(r.outcome.code, -1);
        EXPECT_EQ(JudgeEachLayout(r), "");
        const auto frames = r.outcome.booked.find("P1_FRAME");
        const auto polys = r.outcome.booked.find("P0_POLY");
        ASSERT_NE(frames, r.outcome.booked.end());
        ASSERT_NE(polys, r.outcome.booked.end());
        EXPECT_GT(frames->second, 0);
        EXPECT_LT(frames->second, 10);
        EXPECT_EQ(polys->second, 10);
        int onNarrowSheets = 0;
        for (const Layout& l : r.outcome.layouts)
            if (std::min(l.width, l.height) < 300)
                onNarrowSheets += static_cast<int>(l.parts.size()) * std::max(l.repeat, 1);
        EXPECT_EQ(onNarrowSheets, 10 - frames->second);
    }
}

// The flat end takes the copies past the end of the last sheet off it again;
// the parts booked into the holes of such a copy went with it and were still
// counted nested. Each trial limit is a different layout of the same job.
TEST(ShopRules, PartsInTheHolesOfACopyTheFlatEndTakesOffAreNotNested) {
    for (const int trials : {2, 10}) {
        SCOPED_TRACE(trials);
        const ShopRun r = RunShopFile("flat_end_frames_with_hole_parts_1281.tsl", trials);
        EXPECT_EQ(r.outcome.code, -1);
        EXPECT_EQ(JudgeEachLayout(r), "");
    }
}

}  // namespace

namespace {

// Slots and D-plates with a hole fit only the one large sheet; once it is
// used they fit no sheet left and leave the run. Nothing went back from the
// plates' holes, and the stock choice left its list of kept part types
// pointing at the part type it had just let go: the run crashed.
TEST(ShopRules, APartTypeWithHolesLeavingTheRunLeavesTheOthersToNest) {
    ShopRun r = RunShopFile("holed_plates_left_off_a_sheet_group_509153.tsl", 40);
    EXPECT_EQ(r.outcome.code, -1);
    EXPECT_GT(PartsPlaced(r.outcome), 0);
    // The grain of a part decides its angles: the judge checks it apart.
    EXPECT_EQ(GrainAndMirror(r), "");
    for (TestPart& t : r.job.parts)
        if (t.grain != -999) t.angles.clear();
    EXPECT_EQ(JudgeEachLayout(r), "");
}

// A part allowed at 0 degrees and turned over came back at 180 degrees
// from the quarter-turned start corners: turned over about the sheet's x
// axis there and about its y axis from the others. Turned over is the
// same from every corner: a turned-over copy is the part at an angle it
// allows, turned over about the sheet's y axis, which the host reads as
// minus that angle. A list that does not start at 0 (a star allowed at 23
// to 99 degrees) had turned-over copies at 17 degrees, which no allowed
// angle gives turned over either way.
TEST(ShopRules, ACopyTurnedOverTakesAnAllowedAngleFromEveryCorner) {
    for (const char* name : {"mirror_axis_plates_c2.tsl", "mirror_axis_plates_c4.tsl", "mirror_list_off_zero_c1.tsl",
                             "mirror_list_off_zero_c4.tsl"}) {
        SCOPED_TRACE(name);
        const ShopRun r = RunShopFile(name, 12);
        ASSERT_EQ(r.outcome.code, -1);
        EXPECT_EQ(JudgeEachLayout(r), "");
        EXPECT_EQ(GrainAndMirror(r), "");
        int mirrored = 0;
        std::string refused;
        for (const Layout& l : r.outcome.layouts)
            for (const PlacedPart& p : l.parts) {
                const TestPart* t = PartNamed(r, p.name);
                ASSERT_NE(t, nullptr);
                mirrored += p.mirrored;
                if (t->angles.empty()) continue;
                bool allowed = false;
                for (double a : t->angles)
                    allowed |= std::fabs(std::remainder(p.mirrored ? p.angle + a : p.angle - a, 2 * kPi)) < 1e-4;
                if (!allowed) refused += p.name + (p.mirrored ? " turned over" : "") + " at " +
                                         std::to_string(p.angle * 180 / kPi) + " deg; ";
            }
        EXPECT_EQ(refused, "");
        EXPECT_GT(mirrored, 0);
    }
}

// A slot nested into the free area left on the second sheet beside a
// rectangle reached 0.001 into the rectangle: the free piece is nested as a
// temporary sheet a little larger than it, and all the extra room lay on its
// far side, so a slot laid from the near edge overran the far one.
TEST(ShopRules, APartNestedIntoTheFreeAreaBesideAnotherStaysOffIt) {
    const ShopRun r = RunShopFile("sheet_loop_slot_beside_a_rectangle_509182.tsl");
    ASSERT_EQ(r.outcome.code, -1);
    ASSERT_GT(PartsPlaced(r.outcome), 0);
    EXPECT_EQ(JudgeEachLayout(r), "");
}

}  // namespace
