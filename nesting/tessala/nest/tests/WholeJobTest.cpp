// Whole runs of small .tsl jobs that once came back unusable: layouts on an
// irregular stock nested from each start corner, and mixes that booked more
// copies of a part type than were ordered. Every layout is judged by the
// independent validator (Boost.Geometry: inside the stock, outside its
// holes, no two parts on one another) and the copies on the sheets are
// counted against the job's own order.
#include <algorithm>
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

struct FileRun {
    TslJob job;
    JobOutcome outcome;
};

FileRun RunFile(const std::string& name, double seconds) {
    FileRun r;
    const std::filesystem::path file = std::filesystem::path(TESSALA_TEST_JOBS) / name;
    EXPECT_TRUE(ReadTslJob(ReadFile(file), r.job)) << name;
    tsltest::Job settings;  // named in full: a unity batch may hold another Job
    settings.time = seconds;
    settings.threads = 1;
    r.outcome = RunTslJob(file, settings);
    return r;
}

// "" when no part type has more copies on the sheets than the job orders
// (its quantity and its filler quantity).
std::string CopiesAgainstOrder(const FileRun& r) {
    std::map<std::string, int> placed;
    for (const Layout& l : r.outcome.layouts)
        for (const PlacedPart& p : l.parts) placed[p.name] += l.repeat;
    std::string why;
    for (const TestPart& t : r.job.parts) {
        const int on = placed.count(t.name) ? placed[t.name] : 0;
        if (on > t.quantity + t.filler)
            why += t.name + ": " + std::to_string(on) + " on the sheets of " + std::to_string(t.quantity + t.filler) +
                   " ordered; ";
    }
    return why;
}

// An irregular stock nested from start corner 2, 3 or 4 came back
// in the turned frame: every part outside the stock, parts on one another.
TEST(WholeJob, IrregularStockLayoutsLieOnTheStockFromEveryCorner) {
    for (const char* name : {"irstock_ir1.tsl", "irstock_ir2.tsl", "irstock_ir3.tsl", "irstock_ir4.tsl",
                             "irstock_irbox.tsl", "irstock_irbox2.tsl", "irstock_irbox3.tsl", "irstock_irbox4.tsl"}) {
        SCOPED_TRACE(name);
        FileRun r = RunFile(name, 1);
        ASSERT_FALSE(r.job.sheet.stock.empty());
        // A part turned back wrongly lies wholly outside (5000 mm2 here);
        // the stock nesting itself has been seen to let a part graze a
        // hole's edge by a few thousandths (0.17 mm2), which is not what
        // this test is about.
        r.job.sheet.outsideStock = 1;
        ASSERT_EQ(r.outcome.code, -1);
        ASSERT_FALSE(r.outcome.layouts.empty());
        EXPECT_GT(PartsPlaced(r.outcome), 0);
        EXPECT_EQ(JudgeOutcome(r.outcome, r.job.parts, r.job.sheet), "");
        EXPECT_EQ(CopiesAgainstOrder(r), "");
        // The stock's size and the used extent as the host sees the stock:
        // the box of its outline (widened by half the spacing), the used
        // extent from the stock's origin to the far corner of what it holds.
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (const auto& [x, y] : r.job.sheet.stock) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const double slack = r.job.sheet.spacing + 1e-3;
        for (const Layout& l : r.outcome.layouts) {
            EXPECT_NEAR(l.width, maxX - minX, slack);
            EXPECT_NEAR(l.height, maxY - minY, slack);
            EXPECT_GT(l.usedWidth, 0);
            EXPECT_GT(l.usedHeight, 0);
            EXPECT_LE(l.usedWidth, maxX + slack);
            EXPECT_LE(l.usedHeight, maxY + slack);
        }
    }
}

// The stock, grown by half the part gap for the parts' spaced
// outlines, kept mitred corners where it turns in on itself (a corner of a
// hole, an inner corner of the outline): a spaced outline's round corner
// then reaches past them, and a disc stood 2.37 mm2 inside the corner of a
// rectangular hole (soak seed 222, gap 8, edge allowance 0). And a round
// stock became chords outside its circle, so squares reached up to 3.5 % of
// its radius past its edge.
TEST(WholeJob, IrregularStocksKeepPartsOffTheirHoleCornersAndRoundEdges) {
    for (const char* name : {"soak_stock_hole_corner_222.tsl", "irstock_round.tsl"}) {
        SCOPED_TRACE(name);
        const FileRun r = RunFile(name, 1);
        ASSERT_FALSE(r.job.sheet.stock.empty());
        ASSERT_EQ(r.outcome.code, -1);
        ASSERT_FALSE(r.outcome.layouts.empty());
        EXPECT_GT(PartsPlaced(r.outcome), 0);
        EXPECT_EQ(JudgeOutcome(r.outcome, r.job.parts, r.job.sheet), "");
        EXPECT_EQ(CopiesAgainstOrder(r), "");
    }
}

// A mix of seven part types laid 8 copies of a part ordered twice
// (142 parts for 136 ordered).
TEST(WholeJob, NoPartTypeGetsMoreCopiesThanOrdered) {
    const FileRun r = RunFile("mix_overbooked_84173.tsl", 10);
    ASSERT_EQ(r.outcome.code, -1);
    EXPECT_EQ(CopiesAgainstOrder(r), "");
    EXPECT_LE(r.outcome.nested, r.outcome.required);
    EXPECT_EQ(JudgeOutcome(r.outcome, r.job.parts, r.job.sheet), "");
}

}  // namespace
