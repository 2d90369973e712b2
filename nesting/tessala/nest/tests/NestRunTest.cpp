// Whole nesting runs of one part type in true-shape mode, through the
// exported calls as a host makes them; every layout is judged by the
// independent validator (Boost.Geometry) on what the inquiries report.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SingleTrials.h"
#include "nesting/tessala/nest/tests/LayoutValidator.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct RunSpec {
    double sheetX = 1000, sheetY = 500;
    int sheets = 10;
    JobSheet sheet;
    std::vector<TestPart> parts;
    int intermediateFiles = 0;
    int nestExtension = 0;
    int groupMode = -1;  // the NEST_CONTROL mode written into quill.sys (-1: as shipped)
    std::string placeControl;  // the PLACE_CONTROL lines (empty: as shipped)
    int otherReportOption = -1;  // the first OTHER_CONTROL line of quill.sys (-1: as shipped)
    int corner = 1;            // NSetSheetInfo's start corner
    int grid = 0;              // NSetSheetInfo's grid option
    double utlLowLimit = 0;
    std::vector<std::pair<double, double>> moreSheets;  // further sizes (x, y), one of each
};

struct Result {
    int code = 0;
    std::vector<Layout> layouts;
    std::string sym;
    std::string log;  // quill.err
    int nested = 0, required = 0;
};

TestPart Polygon(const std::string& name, std::vector<std::pair<double, double>> corners, int quantity,
                 std::vector<double> angles) {
    TestPart p;
    p.name = name;
    p.outline = std::move(corners);
    p.quantity = quantity;
    p.angles = std::move(angles);
    return p;
}

Result RunJob(const RunSpec& job) {
    TempJob dirs;
    Result r;
    if (job.groupMode >= 0) {
        std::string sys = ReadFile(dirs.Sys() / "quill.sys");
        const std::size_t at = sys.find("@NEST_CONTROL\n");
        EXPECT_NE(at, std::string::npos);
        const std::size_t line = at + std::string("@NEST_CONTROL\n").size();
        sys.replace(line, sys.find('\n', line) - line, std::to_string(job.groupMode));
        WriteFile(dirs.Sys() / "quill.sys", sys);
    }
    if (job.otherReportOption >= 0) {
        std::string sys = ReadFile(dirs.Sys() / "quill.sys");
        const std::size_t at = sys.find("@OTHER_CONTROL\n");
        EXPECT_NE(at, std::string::npos);
        const std::size_t line = at + std::string("@OTHER_CONTROL\n").size();
        sys.replace(line, sys.find('\n', line) - line, std::to_string(job.otherReportOption));
        WriteFile(dirs.Sys() / "quill.sys", sys);
    }
    if (!job.placeControl.empty()) {
        std::string sys = ReadFile(dirs.Sys() / "quill.sys");
        const std::size_t at = sys.find("@PLACE_CONTROL\n");
        EXPECT_NE(at, std::string::npos);
        WriteFile(dirs.Sys() / "quill.sys", sys.substr(0, at) + "@PLACE_CONTROL\n" + job.placeControl);
    }
    EXPECT_EQ(NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str()), -1);
    const JobSheet& s = job.sheet;
    NSetSheetInfo(job.corner, 3, 0, s.spacing, s.border[0], s.border[1], s.border[2], s.border[3], 1, 0.95,
                  job.grid);
    NSetIntermediateFileFlag(job.intermediateFiles);
    NSetNestExtension(job.nestExtension);
    if (job.utlLowLimit > 0) NSetUtlLowLimit(job.utlLowLimit);
    NAddStockSheet(job.sheets, job.sheetY, job.sheetX, 1, -999);
    for (const auto& [x, y] : job.moreSheets) NAddStockSheet(1, y, x, 1, -999);
    for (const TestPart& p : job.parts) {
        NAddPart(p.name.c_str(), p.quantity, p.filler, static_cast<int>(p.angles.size()),
                 p.angles.empty() ? nullptr : p.angles.data(), 0, 1, -999, 0);
        const auto& c = p.outline;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const auto& a = c[i];
            const auto& b = c[(i + 1) % c.size()];
            NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, 1);
        }
        NEndPart();
    }
    r.code = NStartNest(nullptr, 0);
    r.layouts = ReadLayouts();
    for (int j = 1; j <= NInqTotalPartNoInJob(); ++j) {
        char name[TSL_TEXT_BUFFER_SIZE] = "";
        int nested = 0, required = 0;
        NInqTotalNestedPartNoInJob(j, &nested, &required, name);
        r.nested += nested;
        r.required += required;
    }
    NEndNest();
    if (Exists(dirs.Work() / "default.sym")) r.sym = ReadFile(dirs.Work() / "default.sym");
    if (Exists(dirs.Sys() / "quill.err")) r.log = ReadFile(dirs.Sys() / "quill.err");
    return r;
}

int SheetsUsed(const Result& r) {
    int n = 0;
    for (const Layout& l : r.layouts) n += l.repeat;
    return n;
}

int PartsPlaced(const Result& r) {
    int n = 0;
    for (const Layout& l : r.layouts) n += l.repeat * static_cast<int>(l.parts.size());
    return n;
}

void ExpectValid(const Result& r, const RunSpec& job) {
    ASSERT_FALSE(r.layouts.empty());
    for (std::size_t i = 0; i < r.layouts.size(); ++i)
        EXPECT_EQ(CheckLayout(r.layouts[i], job.parts, job.sheet), "") << "layout " << i + 1;
    EXPECT_EQ(PartsPlaced(r), r.nested);
    EXPECT_LE(r.nested, r.required);
}

TEST(NestRun, SheetSizedRectangleIsOneItemAtTheOrigin) {
    RunSpec job;
    job.parts = {Polygon("PLATE", {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}, 1, {0})};
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    ASSERT_EQ(r.layouts.size(), 1u);
    ASSERT_EQ(r.layouts[0].parts.size(), 1u);
    EXPECT_NEAR(r.layouts[0].parts[0].x, 0, 1e-6);
    EXPECT_NEAR(r.layouts[0].parts[0].y, 0, 1e-6);
    EXPECT_NEAR(r.layouts[0].parts[0].angle, 0, 1e-9);
    ExpectValid(r, job);
}

TEST(NestRun, ThreeHundredRectanglesFillThreeSheetsOfExactlyAHundred) {
    RunSpec job;
    job.parts = {Polygon("RECT", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 300, {0, kPi})};
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(SheetsUsed(r), 3);
    for (const Layout& l : r.layouts) EXPECT_EQ(l.parts.size(), 100u);
    EXPECT_EQ(r.nested, 300);
    ExpectValid(r, job);
}

TEST(NestRun, RightTrianglesPairIntoSquaresOnOneSheet) {
    // Fifty squares of 100 x 100 fill the sheet exactly: only pairs fit.
    RunSpec job;
    job.parts = {Polygon("TRI", {{0, 0}, {100, 0}, {0, 100}}, 100, {0, kPi})};
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(SheetsUsed(r), 1);
    EXPECT_EQ(r.nested, 100);
    ExpectValid(r, job);
}

TEST(NestRun, TrousersAndParallelogramGiveValidLayouts) {
    struct Case {
        const char* what;
        TestPart part;
        double sheetX, sheetY;
    };
    // The any-angle search is the costly one: a small sheet keeps it quick.
    const Case cases[] = {
        {"trousers 0/180",
         Polygon("TROUSERS", {{0, 0}, {40, 0}, {40, 60}, {60, 60}, {60, 0}, {100, 0}, {100, 100}, {0, 100}}, 40,
                 {0, kPi}),
         1000, 500},
        {"parallelogram, any angle", Polygon("PARA", {{0, 0}, {100, 0}, {130, 50}, {30, 50}}, 12, {}), 400, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunSpec job;
        job.sheetX = c.sheetX;
        job.sheetY = c.sheetY;
        job.sheet.spacing = 5;
        job.sheet.border[0] = job.sheet.border[1] = job.sheet.border[2] = job.sheet.border[3] = 10;
        job.parts = {c.part};
        const Result r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.nested, c.part.quantity);
        ExpectValid(r, job);
    }
}

TEST(NestRun, RunsRepeatAndTheLayoutFileReadsBackValid) {
    RunSpec job;
    job.sheet.spacing = 5;
    job.sheet.border[0] = job.sheet.border[1] = job.sheet.border[2] = job.sheet.border[3] = 10;
    job.intermediateFiles = 1;
    job.parts = {Polygon("TRI", {{0, 0}, {120, 0}, {0, 80}}, 60, {0, kPi})};
    const Result a = RunJob(job);
    const Result b = RunJob(job);
    ASSERT_FALSE(a.sym.empty());
    // The files are equal but for the run times.
    auto withoutTimes = [](const std::string& text) {
        std::string out, line;
        std::istringstream in(text);
        while (std::getline(in, line))
            if (line.find(" min ") == std::string::npos) out += line + "\n";
        return out;
    };
    EXPECT_EQ(withoutTimes(a.sym), withoutTimes(b.sym));
    ASSERT_EQ(a.layouts.size(), b.layouts.size());
    for (std::size_t i = 0; i < a.layouts.size(); ++i) {
        ASSERT_EQ(a.layouts[i].parts.size(), b.layouts[i].parts.size());
        for (std::size_t k = 0; k < a.layouts[i].parts.size(); ++k) {
            EXPECT_EQ(a.layouts[i].parts[k].x, b.layouts[i].parts[k].x);
            EXPECT_EQ(a.layouts[i].parts[k].angle, b.layouts[i].parts[k].angle);
        }
    }
    const std::vector<Layout> fromSym = ReadSymLayouts(a.sym);
    ASSERT_EQ(fromSym.size(), a.layouts.size());
    int placed = 0;
    for (const Layout& l : fromSym) {
        EXPECT_EQ(CheckLayout(l, job.parts, job.sheet, false), "");
        placed += l.repeat * static_cast<int>(l.parts.size());
    }
    EXPECT_EQ(placed, a.nested);
}

TEST(NestRun, SheetPassesWithSmallPartsRationedKeepEveryCopyOnce) {
    // A plate a sheet (two fit neither way) and small tabs for the bands
    // beside the plates: the sheet loop runs its plain pass and the passes
    // that ration the tabs per sheet (two of them laying each sheet's share
    // of the plates first), keeps one and undoes the others. Every
    // copy lies once on a valid sheet, on the three sheets the plates need,
    // and the passes give the same layouts whatever the thread count.
    RunSpec job;
    job.sheets = 6;
    job.parts = {Polygon("PLATE", {{0, 0}, {600, 0}, {600, 400}, {0, 400}}, 3, {0, kPi}),
                 Polygon("TAB", {{0, 0}, {190, 0}, {190, 95}, {0, 95}}, 30, {0, kPi / 2, kPi, 3 * kPi / 2})};
    std::vector<Result> runs;
    for (const char* control : {"0\n3\n1\n1\n", "0\n3\n3\n1\n"}) {
        SCOPED_TRACE(control);
        job.placeControl = control;
        runs.push_back(RunJob(job));
        const Result& r = runs.back();
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.nested, 33);
        EXPECT_EQ(r.required, 33);
        EXPECT_EQ(SheetsUsed(r), 3);
        ExpectValid(r, job);
    }
    ASSERT_EQ(runs[0].layouts.size(), runs[1].layouts.size());
    for (std::size_t i = 0; i < runs[0].layouts.size(); ++i) {
        const Layout& a = runs[0].layouts[i];
        const Layout& b = runs[1].layouts[i];
        EXPECT_EQ(a.repeat, b.repeat) << i;
        ASSERT_EQ(a.parts.size(), b.parts.size()) << i;
        for (std::size_t k = 0; k < a.parts.size(); ++k) {
            EXPECT_EQ(a.parts[k].name, b.parts[k].name);
            EXPECT_NEAR(a.parts[k].x, b.parts[k].x, 1e-9);
            EXPECT_NEAR(a.parts[k].y, b.parts[k].y, 1e-9);
        }
    }
}

TEST(NestRun, QuantityBookkeepingIsExact) {
    // More parts than the sheets hold: what is nested plus what is left is
    // the quantity; the parts-left warning goes to the log and the run
    // still completes.
    RunSpec job;
    job.sheets = 1;
    job.intermediateFiles = 1;
    job.parts = {Polygon("RECT", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 130, {0})};
    const Result r = RunJob(job);
    // A completed run with parts left answers -1, not warning 400.
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.nested, 100);
    EXPECT_EQ(r.required, 130);
    ExpectValid(r, job);
}

// Every start corner nests inside the host's sheet, from its own
// corner. The borders are those of the nesting frame, which the start
// corner turns over the host's sheet: seen by the host they come round
// with the turn.
TEST(NestRun, EveryStartCornerNestsInsideTheHostsSheetFromItsCorner) {
    struct Case {
        int corner;           // NSetSheetInfo's numbering
        double border[4];     // left, right, bottom, top as the host sees them
        bool right, top;      // the corner the layout starts from
    } cases[] = {
        {1, {10, 20, 5, 15}, false, false},
        {2, {15, 5, 10, 20}, true, false},
        {3, {5, 15, 20, 10}, false, true},
        {4, {20, 10, 15, 5}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        RunSpec job;
        job.corner = c.corner;
        job.sheetX = 600;
        job.sheetY = 300;
        job.sheets = 5;
        job.intermediateFiles = 1;
        job.sheet.spacing = 2;
        job.placeControl = "0\n3\n1\n1\n";  // a few trials on one thread, not a timed search
        const double given[4] = {10, 20, 5, 15};
        std::copy(std::begin(given), std::end(given), job.sheet.border);
        // Fixed angles: the host must get its parts back at those angles.
        job.parts = {Polygon("RECT", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 12, {0}),
                     Polygon("TRI", {{0, 0}, {80, 0}, {0, 40}}, 10, {0, kPi})};
        const Result r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.nested, 22);
        EXPECT_EQ(r.required, 22);
        ASSERT_FALSE(r.layouts.empty());
        JobSheet host = job.sheet;
        std::copy(std::begin(c.border), std::end(c.border), host.border);
        for (std::size_t i = 0; i < r.layouts.size(); ++i) {
            const Layout& l = r.layouts[i];
            EXPECT_EQ(l.width, 600) << "layout " << i + 1;
            EXPECT_EQ(l.height, 300) << "layout " << i + 1;
            Layout onHostSheet = l;
            onHostSheet.width = 600;
            onHostSheet.height = 300;
            EXPECT_EQ(CheckLayout(onHostSheet, job.parts, host), "") << "layout " << i + 1;
            // The parts lie against the two borders of the start corner.
            double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
            for (const PlacedPart& p : l.parts) {
                const TestPart& part = p.name == "RECT" ? job.parts[0] : job.parts[1];
                bg::model::box<BgPoint> b;
                bg::envelope(PlacedOutline(part, p), b);
                minX = std::min(minX, b.min_corner().x());
                maxX = std::max(maxX, b.max_corner().x());
                minY = std::min(minY, b.min_corner().y());
                maxY = std::max(maxY, b.max_corner().y());
            }
            if (c.right) EXPECT_NEAR(maxX, 600 - c.border[1], 1.01) << "layout " << i + 1;
            else EXPECT_NEAR(minX, c.border[0], 1.01) << "layout " << i + 1;
            if (c.top) EXPECT_NEAR(maxY, 300 - c.border[3], 1.01) << "layout " << i + 1;
            else EXPECT_NEAR(minY, c.border[2], 1.01) << "layout " << i + 1;
        }
        // The layout file reports the host's sheet as well, and the used
        // rectangle of each layout on it holds the layout's parts.
        const std::vector<Layout> fromSym = ReadSymLayouts(r.sym);
        ASSERT_EQ(fromSym.size(), r.layouts.size());
        std::vector<std::array<double, 4>> used;
        std::istringstream in(r.sym);
        for (std::string line; std::getline(in, line);) {
            std::array<double, 4> u{};
            if (std::sscanf(line.c_str(), "USED_RECT (%lf %lf) (%lf %lf)", &u[0], &u[1], &u[2], &u[3]) == 4)
                used.push_back(u);
        }
        ASSERT_EQ(used.size(), fromSym.size());
        for (std::size_t i = 0; i < fromSym.size(); ++i) {
            const Layout& l = fromSym[i];
            EXPECT_EQ(l.width, 600);
            EXPECT_EQ(l.height, 300);
            EXPECT_EQ(CheckLayout(l, job.parts, host, false), "");
            const double x0 = 1.1 * 600 * static_cast<double>(i);
            const double ux0 = used[i][0] - x0, uy0 = used[i][1], ux1 = used[i][2] - x0, uy1 = used[i][3];
            EXPECT_GE(ux0, -1e-3);
            EXPECT_GE(uy0, -1e-3);
            EXPECT_LE(ux1, 600 + 1e-3);
            EXPECT_LE(uy1, 300 + 1e-3);
            for (const PlacedPart& p : l.parts) {
                const TestPart& part = p.name == "RECT" ? job.parts[0] : job.parts[1];
                bg::model::box<BgPoint> b;
                bg::envelope(PlacedOutline(part, p), b);
                EXPECT_TRUE(b.min_corner().x() > ux0 - 1.01 && b.max_corner().x() < ux1 + 1.01 &&
                            b.min_corner().y() > uy0 - 1.01 && b.max_corner().y() < uy1 + 1.01)
                    << "layout " << i + 1 << ": " << p.name << " at " << p.x << ", " << p.y << " outside the used rectangle ("
                    << ux0 << " " << uy0 << ") (" << ux1 << " " << uy1 << ")";
            }
        }
    }
}

// The report option of quill.sys adds the placing strategy to every
// placement line of the layout file outside grid mode.
TEST(NestRun, TheReportOptionAddsTheStrategyColumn) {
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        RunSpec job;
        job.intermediateFiles = 1;
        job.otherReportOption = option;
        job.parts = {Polygon("RECT", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 7, {0})};
        const Result r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        std::istringstream in(r.sym);
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            if (line.size() < 2 || line[0] != '(' || line[1] == '&') continue;
            std::istringstream words(line.substr(1, line.size() - 2));
            std::vector<std::string> w;
            for (std::string t; words >> t;) w.push_back(t);
            EXPECT_EQ(w.size(), option ? 8u : 7u) << line;
            if (option) { EXPECT_GT(std::stoi(w.back()), 0) << "a strategy number: " << line; }
            ++lines;
        }
        EXPECT_EQ(lines, 7);
        const std::vector<Layout> fromSym = ReadSymLayouts(r.sym);
        ASSERT_EQ(fromSym.size(), 1u);
        EXPECT_EQ(CheckLayout(fromSym[0], job.parts, job.sheet, false), "");
    }
}

TEST(NestRun, OnlySecondQuantitiesLeftNestNothing) {
    // The sheet loop counts main quantities only: with none it stops at once.
    RunSpec job;
    TestPart p = Polygon("RECT", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 0, {0});
    p.filler = 5;
    job.parts = {p};
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, 201);
    EXPECT_TRUE(r.layouts.empty());
}

TEST(NestRun, GroupPackingPassesAreComparedAndTheBetterStays) {
    // The automatic mode runs a pass without group packing and one with it
    // and keeps the better; the forced mode packs groups alone. Both nest
    // every rectangle validly.
    RunSpec job;
    job.parts = {Polygon("RECT", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 300, {0, kPi})};
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        job.groupMode = mode;
        const Result r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.nested, 300);
        if (mode == 1) { EXPECT_EQ(SheetsUsed(r), 3); }
        ExpectValid(r, job);
    }
}

// Six part types of nearly one shape (a notched plate, a little longer or
// wider each time, any angle): they pack as groups through their common
// outline and are handed back to their own types.
std::vector<TestPart> SimilarPlates(int quantity) {
    std::vector<TestPart> parts;
    for (int i = 0; i < 6; ++i) {
        const double w = 100 + 4 * i, h = 60 + 2 * (i % 3);
        parts.push_back(Polygon("PLATE" + std::to_string(i + 1),
                                {{0, 0}, {w, 0}, {w, h}, {0.6 * w, h}, {0.6 * w, h - 15}, {0.4 * w, h - 15}, {0.4 * w, h},
                                 {0, h}},
                                quantity, {}));
    }
    return parts;
}

TEST(NestRun, GroupPackingOfSimilarAnyAnglePartsIsValid) {
    RunSpec job;
    job.sheetX = 1000;
    job.sheetY = 500;
    job.sheet.spacing = 2;
    job.sheet.border[0] = job.sheet.border[1] = job.sheet.border[2] = job.sheet.border[3] = 10;
    job.parts = SimilarPlates(4);
    job.placeControl = "0\n3\n1\n1\n";
    int required = 0;
    for (const TestPart& p : job.parts) required += p.quantity;
    for (const int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        job.groupMode = mode;
        const Result r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.nested, required);
        EXPECT_EQ(SheetsUsed(r), 1);
        ExpectValid(r, job);
    }
    // A group one member could fill alone is placed as that member's own
    // array; the other member still gets its copies.
    job.parts = SimilarPlates(12);
    job.parts.resize(2);
    job.parts[1].quantity = 1;
    job.groupMode = 2;
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.nested, 13);
    ExpectValid(r, job);
}

TEST(NestRun, GridModeShapesKeepTheirMembersApartWithoutAJointOutline) {
    // In grid nesting the members of every shape are laid out on their own
    // derived outlines: once the run has prepared its shapes none of them
    // carries a joint outline any more, while true-shape runs keep theirs.
    for (const int grid : {0, 1}) {
        TempJob dirs;
        ASSERT_EQ(NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str()), -1);
        NSetSheetInfo(1, 3, 0, 5, 10, 10, 10, 10, 1, 0.95, grid);
        NAddStockSheet(2, 500, 1000, 1, -999);
        const double angles[] = {0, kPi};
        NAddPart("TRI", 20, 0, 2, angles, 0, 1, -999, 0);
        NAddLine(0, 0, 100, 0, 1);
        NAddLine(100, 0, -100, 100, 1);
        NAddLine(0, 100, 0, -100, 1);
        NEndPart();
        static int shapes, withOutline;
        shapes = withOutline = 0;
        tsl::SetShapesReadyHook([](tsl::PartRef* list) {
            for (tsl::PartRef* r = list; r; r = r->next)
                for (tsl::NestShape* sh : r->partType->shapesByKind)
                    if (sh) {
                        ++shapes;
                        withOutline += sh->outline != nullptr;
                    }
        });
        NStartNest(nullptr, 0);
        tsl::SetShapesReadyHook(nullptr);
        EXPECT_GT(shapes, 0) << "grid " << grid;
        if (grid) EXPECT_EQ(withOutline, 0);
        else EXPECT_GT(withOutline, 0);
        NEndNest();
    }
}

// A stand-in for the single-part search that lays two copies side by side
// in the sheet's corner, whatever the trial: the rest of the sheet is left
// to what runs after the trials.
void TwoCopiesInTheCorner(int32_t, bool, tsl::StockSheet*, tsl::SheetNest* nest) {
    tsl::PartType* pt = tsl::Engine().runPartList->partType;
    tsl::NestShape* s = pt->shapesByKind[0];
    tsl::PlacedItem* item = tsl::MakePlacedItem(s);
    item->placements->x = -s->box.minX;
    item->placements->y = -s->box.minY;
    tsl::NestPlacement* second = tsl::NewPlacement();
    *second = *item->placements;
    second->next = nullptr;
    second->x += s->box.width;
    item->placements->next = second;
    item->copies = 2;
    nest->items = item;
}

TEST(NestRun, BandBeyondTheTrialsIsFilledFromTheRebuiltFreeArea) {
    // The trials leave all but a corner of the sheet (the quantity keeps
    // the general placement out of them): the free area is rebuilt from the
    // boxes of the two copies and the remainder fills the rest of the sheet.
    RunSpec job;
    job.sheets = 1;
    job.sheet.spacing = 5;
    job.parts = {Polygon("RECT", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 1200, {0, kPi})};
    tsl::SetTrialSearch(TwoCopiesInTheCorner);
    const Result r = RunJob(job);
    tsl::SetTrialSearch(nullptr);
    EXPECT_EQ(r.code, -1);
    ExpectValid(r, job);
    // 9 x 9 copies at the pitch of 105 x 55 hold the sheet; the blocks of
    // the remainder reach most of that.
    EXPECT_GE(r.nested, 70) << r.nested;
}

TEST(NestRun, ArraysAndRefillStripsStayInsideTheNestingArea) {
    // The search measures the nesting area (the sheet less its borders),
    // and each refill strip at its own size: with borders the 100 x 50
    // rectangles take 9 x 8 a sheet, not the 9 x 9 of the bare sheet, and
    // the triangles' strip beside the paired block holds no column that
    // reaches past the sheet.
    struct Case {
        const char* what;
        TestPart part;
        double border;
        int perFullSheet;  // 0: not checked
    };
    const Case cases[] = {
        {"rectangles, borders 10", Polygon("RECT", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 300, {0, kPi}), 10, 72},
        {"triangles 0/180, no border", Polygon("T", {{0, 0}, {170, 0}, {0, 120}}, 100, {0, kPi}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunSpec job;
        job.sheet.spacing = 5;
        for (double& b : job.sheet.border) b = c.border;
        job.parts = {c.part};
        const Result r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        ExpectValid(r, job);
        EXPECT_EQ(r.nested, c.part.quantity);
        if (c.perFullSheet) { EXPECT_EQ(r.layouts[0].parts.size(), static_cast<size_t>(c.perFullSheet)); }
    }
}

}  // namespace
