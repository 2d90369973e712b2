// Part types of one outline given from different corners are nested as one
// type and handed back to their own names at the end; every copy must come
// back where the nest put it. Whole runs through the exports, judged by the
// independent validator (Boost.Geometry).
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/nest/tests/JobRunner.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;

namespace {

using Ring = std::vector<std::pair<double, double>>;

// The ring started at its corner `first`.
Ring StartedAt(const Ring& r, std::size_t first) {
    Ring out;
    for (std::size_t k = 0; k < r.size(); ++k) out.push_back(r[(first + k) % r.size()]);
    return out;
}

TestPart Part(const std::string& name, Ring outline, int quantity) {
    TestPart p;
    p.name = name;
    p.outline = std::move(outline);
    p.quantity = quantity;
    return p;
}

// A congruent part type whose outline began at a later corner than the
// lead's was handed back one corner off: jakobs2's upturned triangles lay
// on the squares beside them.
TEST(CongruentParts, EveryCopyOfAMergedTypeComesBackWhereItWasNested) {
    const Ring up = {{0, 0}, {1200, 0}, {600, 1200}};
    const Ring down = {{600, 0}, {1200, 1200}, {0, 1200}};  // `up` turned a half turn
    const Ring kite = {{0, 0}, {300, -100}, {700, 0}, {300, 100}};
    struct Case {
        const char* what;
        Ring lead, other;
        int groupMode;  // the system file's nest mode (2: group packing)
    };
    const std::vector<Case> cases = {
        {"same triangle, first corner 2", up, StartedAt(up, 1), -1},
        {"same triangle, first corner 3", up, StartedAt(up, 2), -1},
        {"upturned triangle", up, down, -1},
        {"upturned triangle, first corner 3", up, StartedAt(down, 2), -1},
        {"upturned triangle, group packing", up, down, 2},
        {"kite, first corner 3", kite, StartedAt(kite, 2), -1},
        {"kite, first corner 4", kite, StartedAt(kite, 3), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.sheetX = 4000;
        job.sheetY = 2600;
        job.sheets = 2;
        job.sheet.spacing = 5;
        for (double& b : job.sheet.border) b = 10;
        job.nestMode = c.groupMode;
        job.time = 0.5;
        // A square beside them takes what a misplaced copy would lie on.
        job.parts = {Part("LEAD", c.lead, 3), Part("OTHER", c.other, 3),
                     Part("SQUARE", {{0, 0}, {1200, 0}, {1200, 1200}, {0, 1200}}, 2)};
        const JobOutcome r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(JudgeOutcome(r, job.parts, job.sheet), "");
        EXPECT_EQ(r.nested, 8);
        EXPECT_EQ(PartsPlaced(r), 8);
    }
}

}  // namespace
