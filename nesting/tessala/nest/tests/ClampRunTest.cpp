// Whole runs with clamps along the host's lower sheet edge, from every start
// corner, in true-shape and grid mode: every layout judged by the
// independent validator on the host's sheet, and no part on a clamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "nesting/tessala/nest/tests/JobRunner.h"

using namespace tsltest;

namespace {

constexpr double kPi = 3.14159265358979323846;

TestPart Part(const std::string& name, std::vector<std::pair<double, double>> outline, int quantity) {
    TestPart p;
    p.name = name;
    p.outline = std::move(outline);
    p.quantity = quantity;
    p.angles = {0, kPi / 2, kPi, 3 * kPi / 2};
    return p;
}

// The borders the host sees on its sheet, for borders given from the start
// corner's point of view (NSetSheetInfo's corners: 1 lower-left,
// 2 lower-right, 3 upper-left, 4 upper-right).
JobSheet OnHostSheet(JobSheet s, int corner) {
    const double l = s.border[0], r = s.border[1], b = s.border[2], t = s.border[3];
    const double host[5][4] = {{l, r, b, t}, {l, r, b, t}, {t, b, l, r}, {b, t, r, l}, {r, l, t, b}};
    std::copy(std::begin(host[corner]), std::end(host[corner]), s.border);
    return s;
}

TEST(ClampRun, EveryStartCornerKeepsThePartsOffTheClampsOnTheHostsLowerEdge) {
    struct Case {
        int corner;
        int grid;
    } cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("start corner " + std::to_string(c.corner) + ", grid option " + std::to_string(c.grid));
        Job job;
        job.sheetX = 800;
        job.sheetY = 400;
        job.sheets = 4;
        job.startCorner = c.corner;
        job.gridOption = c.grid;
        job.time = 0.2;
        job.trials = 3;
        job.sheet.spacing = 4;
        const double given[4] = {10, 20, 5, 15};
        std::copy(std::begin(given), std::end(given), job.sheet.border);
        // Higher than every border: the clamps reach into the nesting area.
        job.clamps = {{150, 0, 210, 45}, {520, 0, 580, 45}};
        // More than a sheet holds, so that the first sheet is full to the
        // clamps whichever corner the nesting starts from.
        job.parts = {Part("RECT", {{0, 0}, {110, 0}, {110, 55}, {0, 55}}, 40),
                     Part("TRI", {{0, 0}, {90, 0}, {0, 60}}, 30)};
        const JobOutcome r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        ASSERT_FALSE(r.layouts.empty());
        EXPECT_GT(r.nested, 40);
        EXPECT_EQ(JudgeOutcome(r, job.parts, OnHostSheet(job.sheet, c.corner), job.clamps), "");
        for (const Layout& l : r.layouts) {
            EXPECT_EQ(l.width, 800);
            EXPECT_EQ(l.height, 400);
        }
    }
}

// The band beside the clamps, between the sheet's own border and the border
// the clamps raised, is left to the filler parts: they fill it between the
// clamps against the clamp side, from every start corner.
TEST(ClampRun, FillerPartsTakeTheBandBetweenTheClamps) {
    for (int corner = 1; corner <= 4; ++corner) {
        SCOPED_TRACE("start corner " + std::to_string(corner));
        Job job;
        job.sheetX = 800;
        job.sheetY = 400;
        job.sheets = 1;
        job.startCorner = corner;
        job.time = 0.2;
        job.trials = 3;
        job.sheet.spacing = 4;
        const double given[4] = {10, 10, 10, 10};
        std::copy(std::begin(given), std::end(given), job.sheet.border);
        job.clamps = {{150, 0, 210, 60}, {520, 0, 580, 60}};
        // The plate takes the whole area above the band.
        TestPart plate = Part("PLATE", {{0, 0}, {776, 0}, {776, 326}, {0, 326}}, 1);
        TestPart chip = Part("CHIP", {{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 1);
        chip.filler = 30;
        job.parts = {plate, chip};
        const JobOutcome r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        ASSERT_EQ(r.layouts.size(), 1u);
        // The second quantities are nested beyond the required ones.
        JobOutcome judged = r;
        judged.required += chip.filler;
        EXPECT_EQ(JudgeOutcome(judged, job.parts, OnHostSheet(job.sheet, corner), job.clamps), "");
        // Chips wholly in the band: below the clamps' top on the host's
        // sheet, and standing on the sheet's border along the clamp side,
        // whichever corner the nesting started from.
        int inBand = 0;
        for (const PlacedPart& p : r.layouts[0].parts) {
            if (p.name != "CHIP") continue;
            bg::model::box<BgPoint> b;
            bg::envelope(PlacedOutline(chip, p), b);
            if (b.max_corner().y() > 60 + 1e-6) continue;
            ++inBand;
            EXPECT_LT(b.min_corner().y(), given[2] + job.sheet.spacing) << "a chip at x " << b.min_corner().x();
        }
        EXPECT_GE(inBand, 3);
    }
}

// An 800 x 400 sheet with two clamps on the host's lower edge, a plate of
// `size` and 40 x 30 chips that may also fill (`filler` more copies).
struct RunLimits {
    int sheets;
    double time;
    int trials;
};
Job PlateAndChips(const double (&size)[2], int corner, RunLimits limits, int plates, int chips, int filler) {
    Job job;
    job.sheetX = 800;
    job.sheetY = 400;
    job.sheets = limits.sheets;
    job.startCorner = corner;
    job.time = limits.time;
    job.trials = limits.trials;
    job.sheet.spacing = 4;
    const double given[4] = {10, 10, 10, 10};
    std::copy(std::begin(given), std::end(given), job.sheet.border);
    job.clamps = {{150, 0, 210, 60}, {520, 0, 580, 60}};
    TestPart plate = Part("PLATE", {{0, 0}, {size[0], 0}, {size[0], size[1]}, {0, size[1]}}, plates);
    TestPart chip = Part("CHIP", {{0, 0}, {40, 0}, {40, 30}, {0, 30}}, chips);
    chip.filler = filler;
    job.parts = {plate, chip};
    return job;
}

// A plate that leaves room beside it: the main nest takes the chips' second
// quantities too, and the last sheet's flat end gives back the chips beyond
// the plate. Guards a fault seen once while the clamp band was built: every
// chip booked, fewer on the sheet. The sheet shows what the run reports.
TEST(ClampRun, ChipsBookedAreTheChipsOnTheSheetWhenThePlateLeavesRoom) {
    const double sizes[][2] = {{400, 200}, {500, 300}, {600, 296}, {776, 200}};
    for (const auto& size : sizes)
        for (int corner = 1; corner <= 4; ++corner) {
            SCOPED_TRACE("plate " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", start corner " +
                         std::to_string(corner));
            const Job job = PlateAndChips(size, corner, {1, 0.2, 3}, 1, 1, 30);
            const TestPart& chip = job.parts[1];
            const JobOutcome r = RunJob(job);
            EXPECT_EQ(r.code, -1);
            ASSERT_EQ(r.layouts.size(), 1u);
            int plates = 0, chips = 0;
            for (const PlacedPart& p : r.layouts[0].parts) (p.name == "PLATE" ? plates : chips) += 1;
            EXPECT_EQ(plates, 1);
            EXPECT_GE(chips, 1);
            JobOutcome judged = r;
            judged.required += chip.filler;
            EXPECT_EQ(JudgeOutcome(judged, job.parts, OnHostSheet(job.sheet, corner), job.clamps), "");
        }
}

// What the engine books as nested is what stands on the sheets, over a
// sweep of plate sizes against the clamps from every start corner, with
// sheets to spare so that layouts repeat and the flat end gives back.
TEST(ClampRun, BookedCopiesAreTheCopiesOnTheSheetsOverAPlateSweep) {
    const double sizes[][2] = {{120, 80},  {250, 150}, {330, 310}, {390, 120}, {450, 330},
                               {520, 260}, {610, 90},  {700, 320}, {760, 180}, {776, 326}};
    int runs = 0;
    for (const auto& size : sizes)
        for (int corner = 1; corner <= 4; ++corner) {
            SCOPED_TRACE("plate " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", start corner " +
                         std::to_string(corner));
            const Job job = PlateAndChips(size, corner, {3, 0.1, 2}, 2, 6, 20);
            const TestPart& chip = job.parts[1];
            const JobOutcome r = RunJob(job);
            EXPECT_EQ(r.code, -1);
            EXPECT_FALSE(r.booked.empty());
            EXPECT_EQ(BookedAgainstPlaced(r), "");
            JobOutcome judged = r;
            judged.required += chip.filler;
            EXPECT_EQ(JudgeOutcome(judged, job.parts, OnHostSheet(job.sheet, corner), job.clamps), "");
            ++runs;
        }
    EXPECT_EQ(runs, 40);
}

}  // namespace
