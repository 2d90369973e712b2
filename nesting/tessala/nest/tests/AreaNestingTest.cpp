// Whole runs of several part types through the exports: the area, strip,
// region, filler and irregular-stock nesting that places them when no
// general placement runs first. Every layout is judged by the independent
// validator (Boost.Geometry) on what the inquiries report.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/nest/tests/LayoutValidator.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;

namespace {

// Builds nesting jobs from plain corner lists, runs them through the exported calls and compares
// the outcome with expected counts. A test fills a Job, RunJob feeds it to the engine and gathers
// a Result, and the checks then weigh that Result against the same Job, so what the engine is
// given and what it is judged by have one source; discs are the exception, an arc for the engine
// and a polygon for the validator. The engine calls take no handle, so their order from NInitNest
// to NEndNest matters and the runs follow one another.
constexpr double kPi = 3.14159265358979323846;

using Ring = std::vector<std::pair<double, double>>;

struct IrStockSpec {
    Ring outline;
    std::vector<Ring> holes;
    int quantity = 1;
};

struct Job {
    double sheetX = 1000, sheetY = 500;
    std::map<std::string, double> circles;  // part name -> radius: given to the engine as a full arc
    // With 0 here RunJob adds no rectangular stock, and the parts can go on irStocks alone.
    int sheets = 10;
    int partInPart = 0;
    JobSheet sheet;
    std::vector<TestPart> parts;
    std::vector<IrStockSpec> irStocks;
};

// The code is NStartNest's return, -1 for the runs expected to complete. The totals come from the
// job inquiries and the placements from the layouts, so that one can be checked against the other.
struct Result {
    int code = 0;
    std::vector<Layout> layouts;
    int nested = 0, required = 0;
};

// Angles are in radians, and by default a part may stand at 0 only. The filler count is for copies
// beyond the quantity; a part may have quantity 0 and fillers alone.
TestPart Part(const std::string& name, Ring corners, int quantity, std::vector<double> angles = {0},
              int filler = 0) {
    TestPart p;
    p.name = name;
    p.outline = std::move(corners);
    p.quantity = quantity;
    p.filler = filler;
    p.angles = std::move(angles);
    return p;
}

Ring Rect(double x0, double y0, double w, double h) { return {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}; }

// NAddLine takes a start point and an offset, not an end point: the second edge of a 300 x 200
// plate goes in as (300, 0) with offset (0, 200). The modulo closes the ring, so its first corner
// must not be repeated at the end. Callers pass code 1 for an outline and 0 for a hole.
void AddRing(const Ring& c, int code) {
    for (std::size_t i = 0; i < c.size(); ++i) {
        const auto& a = c[i];
        const auto& b = c[(i + 1) % c.size()];
        NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, code);
    }
}

Result RunJob(const Job& job) {
    TempJob dirs;
    Result r;
    // The general placement: a few trials on one thread, no time limit, so
    // the runs are quick and repeatable.
    std::string sys = ReadFile(dirs.Sys() / "quill.sys");
    const std::size_t at = sys.find("@PLACE_CONTROL\n");
    // Everything from the marker to the end of the file is replaced, so a section standing after
    // it would be lost. This has to happen before NInitNest, which is given this directory.
    if (at != std::string::npos) WriteFile(dirs.Sys() / "quill.sys", sys.substr(0, at) + "@PLACE_CONTROL\n0\n3\n1\n1\n");
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str()), -1);
    const JobSheet& s = job.sheet;
    NSetSheetInfo(1, 3, job.partInPart, s.spacing, s.border[0], s.border[1], s.border[2], s.border[3], 1, 0.95, 0);
    // The Y size goes before the X size here.
    if (job.sheets > 0) NAddStockSheet(job.sheets, job.sheetY, job.sheetX, 1, -999);
    for (std::size_t i = 0; i < job.irStocks.size(); ++i) {
        const IrStockSpec& st = job.irStocks[i];
        NAddIrStockSheet(("STOCK" + std::to_string(i + 1)).c_str(), st.quantity, 1, -999);
        AddRing(st.outline, 1);
        for (const Ring& h : st.holes) AddRing(h, 0);
        NEndIrStockSheet();
    }
    for (const TestPart& p : job.parts) {
        NAddPart(p.name.c_str(), p.quantity, p.filler, static_cast<int>(p.angles.size()),
                 p.angles.empty() ? nullptr : p.angles.data(), 0, 1, -999, 0);
        // The arc is centred on the origin, so the outline kept for the validator must be centred
        // there too, or the reported placements would not fit it.
        if (job.circles.count(p.name)) NAddArc(0, 0, job.circles.at(p.name), 0, 2 * kPi, 1);
        else AddRing(p.outline, 1);
        for (const Ring& h : p.holes) AddRing(h, 0);
        NEndPart();
    }
    r.code = NStartNest(nullptr, 0);
    // Layouts and totals are read before NEndNest closes the job; part numbers in the inquiry
    // start at 1.
    r.layouts = ReadLayouts();
    for (int j = 1; j <= NInqTotalPartNoInJob(); ++j) {
        char name[TSL_TEXT_BUFFER_SIZE] = "";
        int nested = 0, required = 0;
        NInqTotalNestedPartNoInJob(j, &nested, &required, name);
        r.nested += nested;
        r.required += required;
    }
    NEndNest();
    return r;
}

int PartsPlaced(const Result& r) {
    int n = 0;
    for (const Layout& l : r.layouts) n += l.repeat * static_cast<int>(l.parts.size());
    return n;
}

// The ASSERT leaves only this function, not the test that called it, so a test that goes on to
// index the layouts needs its own guard.
void ExpectValid(const Result& r, const Job& job) {
    ASSERT_FALSE(r.layouts.empty());
    for (std::size_t i = 0; i < r.layouts.size(); ++i)
        EXPECT_EQ(CheckLayout(r.layouts[i], job.parts, job.sheet), "") << "layout " << i + 1;
    EXPECT_EQ(PartsPlaced(r), r.nested);
    int fillers = 0;
    for (const TestPart& p : job.parts) fillers += p.filler;
    EXPECT_LE(r.nested, r.required + fillers);
}

TEST(AreaNesting, MixedPartTypesFillTheSheetWithoutOverlap) {
    Job job;
    job.sheet.spacing = 2;
    job.sheet.border[0] = job.sheet.border[1] = job.sheet.border[2] = job.sheet.border[3] = 5;
    // These 20 parts cover 308,100 of the 485,100 inside one sheet's borders, about 64 %, and ten
    // sheets are in stock, so a shortfall would not come from lack of material.
    job.parts = {Part("BIG", Rect(0, 0, 300, 200), 3), Part("MID", Rect(0, 0, 120, 80), 6),
                 Part("TRI", {{0, 0}, {150, 0}, {0, 100}}, 6, {0, kPi}),
                 Part("ELL", {{0, 0}, {100, 0}, {100, 30}, {30, 30}, {30, 100}, {0, 100}}, 5)};
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    ExpectValid(r, job);
    EXPECT_EQ(r.nested, r.required);
}

}  // namespace

namespace {

// With its holes left in, a host would not contain a part lying in one of them, so the holes are
// dropped from a copy before the test.
BgPolygon OuterOf(const TestPart& part, const PlacedPart& p) {
    TestPart solid = part;
    solid.holes.clear();
    return PlacedOutline(solid, p);
}

// Parts of `inner` that lie within the outer ring of some `host` part.
int PartsInsideHosts(const Layout& l, const std::vector<TestPart>& parts, const std::string& host,
                     const std::string& inner) {
    // Both names must be in `parts`, as the pointers are used unchecked once a layout holds such
    // parts.
    const TestPart* h = nullptr;
    const TestPart* in = nullptr;
    for (const TestPart& p : parts) {
        if (p.name == host) h = &p;
        if (p.name == inner) in = &p;
    }
    int n = 0;
    for (const PlacedPart& a : l.parts) {
        if (a.name != inner) continue;
        const BgPolygon q = PlacedOutline(*in, a);
        for (const PlacedPart& b : l.parts)
            if (b.name == host && bg::within(q, OuterOf(*h, b))) {
                ++n;
                // One host is enough; going on could count the same part twice.
                break;
            }
    }
    return n;
}

TEST(AreaNesting, FramesTakeSquaresInTheirHolesOnlyWithPartInPart) {
    for (int pip : {1, 0}) {
        Job job;
        // Two 400 x 400 frames cover this sheet edge to edge, and a 310 x 310 hole takes 3 x 3
        // squares of 100, so 2 x 9 = 18 squares fit without a second sheet.
        job.sheetX = 800;
        job.sheetY = 400;
        job.sheets = 4;
        job.partInPart = pip;
        TestPart frame = Part("FRAME", Rect(0, 0, 400, 400), 2);
        frame.holes = {Rect(45, 45, 310, 310)};
        job.parts = {frame, Part("SQUARE", Rect(0, 0, 100, 100), 18)};
        const Result r = RunJob(job);
        SCOPED_TRACE(pip ? "part-in-part on" : "part-in-part off");
        EXPECT_EQ(r.code, -1);
        ExpectValid(r, job);
        EXPECT_EQ(r.nested, 20);
        int inside = 0, sheets = 0;
        for (const Layout& l : r.layouts) {
            inside += l.repeat * PartsInsideHosts(l, job.parts, "FRAME", "SQUARE");
            sheets += l.repeat;
        }
        if (pip) {
            EXPECT_EQ(inside, 18);
            EXPECT_EQ(sheets, 1);
        } else {
            EXPECT_EQ(inside, 0);
        }
    }
}

}  // namespace

namespace {

BgPolygon StockPolygon(const IrStockSpec& s) {
    TestPart p;
    p.outline = s.outline;
    p.holes = s.holes;
    return PlacedOutline(p, {});
}

TEST(AreaNesting, IrregularStocksTakeFivePartTypesInsideTheirOutlines) {
    Job job;
    job.sheets = 0;
    IrStockSpec ell;
    ell.outline = {{0, 0}, {800, 0}, {800, 300}, {400, 300}, {400, 600}, {0, 600}};
    IrStockSpec hide;  // a hide: ragged outline with two holes
    hide.outline = {{0, 40}, {120, 0}, {420, 20}, {700, 0}, {760, 120}, {720, 380}, {760, 560},
                    {560, 640}, {300, 600}, {80, 650}, {20, 480}, {40, 260}};
    hide.holes = {{{200, 200}, {260, 200}, {260, 250}, {200, 250}}, {{500, 380}, {540, 360}, {570, 420}, {520, 440}}};
    job.irStocks = {ell, hide};
    // More than the L-shaped stock holds.
    job.parts = {Part("P1", Rect(0, 0, 120, 60), 16), Part("P2", {{0, 0}, {90, 0}, {0, 70}}, 16, {0, kPi}),
                 Part("P3", {{0, 0}, {80, 0}, {80, 20}, {20, 20}, {20, 80}, {0, 80}}, 16),
                 Part("P4", Rect(0, 0, 50, 50), 40), Part("P5", {{0, 0}, {60, -30}, {120, 0}, {60, 30}}, 12)};
    const Result r = RunJob(job);
    EXPECT_TRUE(r.code == -1 || r.code == 400 || r.code == 402) << r.code;
    // The 100 parts cover 353,600 and the L-shaped stock 360,000; holding them all would take a 98
    // % fill, so both stocks, one sheet of each, must show up.
    ASSERT_EQ(r.layouts.size(), 2u);
    EXPECT_GT(r.nested, 60);
    for (std::size_t i = 0; i < r.layouts.size(); ++i) {
        EXPECT_EQ(CheckLayout(r.layouts[i], job.parts, job.sheet), "") << "layout " << i + 1;
        // Which stock: the one every part of the layout lies in.
        int inside[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            // The stock is grown by a thousandth, which also narrows its holes, so that rounding
            // does not reject a part lying right on an edge.
            bg::model::multi_polygon<BgPolygon> grown;
            bg::strategy::buffer::distance_symmetric<double> d(1e-3);
            bg::strategy::buffer::side_straight side;
            bg::strategy::buffer::join_miter join;
            bg::strategy::buffer::end_flat end;
            bg::strategy::buffer::point_square point;
            bg::buffer(StockPolygon(job.irStocks[k]), grown, d, side, join, end, point);
            for (const PlacedPart& p : r.layouts[i].parts) {
                for (const TestPart& t : job.parts)
                    if (t.name == p.name && bg::within(PlacedOutline(t, p), grown)) ++inside[k];
            }
        }
        // A layout does not say which stock it used, so all its parts must lie in the same one;
        // some in each would fail.
        EXPECT_TRUE(inside[0] == static_cast<int>(r.layouts[i].parts.size()) ||
                    inside[1] == static_cast<int>(r.layouts[i].parts.size()))
            << "layout " << i + 1 << ": " << inside[0] << "/" << inside[1] << " of " << r.layouts[i].parts.size();
    }
    EXPECT_EQ(PartsPlaced(r), r.nested);
}

}  // namespace

namespace {

// The validator's stand-in for a circle: an inscribed polygon.
Ring CircleRing(double r) {
    Ring ring;
    // Corners stand 5 degrees apart on the circle, so the polygon never reaches outside it; at
    // radius 50 its sides run at most 0.048 inside, and touching discs do not read as overlapping.
    for (int i = 0; i < 72; ++i) ring.push_back({r * std::cos(i * kPi / 36), r * std::sin(i * kPi / 36)});
    return ring;
}

TEST(AreaNesting, CirclesReachTheStaggeredRowCount) {
    // 1000 x 560, radius 50: rows along x; six staggered rows of 10 and 9
    // (3 x 10 + 3 x 9 = 57) beat the square grid (5 x 10) and a seventh,
    // looser row (4 x 8 + 3 x 7 = 53).
    Job job;
    job.sheetX = 1000;
    job.sheetY = 560;
    job.sheets = 2;
    job.parts = {Part("DISC", CircleRing(50), 100)};
    job.circles["DISC"] = 50;
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    ExpectValid(r, job);
    ASSERT_FALSE(r.layouts.empty());
    // Six tight rows need 100 + 5 x 86.6 = 533 of the 560, while a seventh would need 619.6. The
    // other 43 discs go on the second sheet.
    EXPECT_EQ(r.layouts[0].parts.size(), 57u);
    EXPECT_EQ(r.nested, 100);
}

}  // namespace

namespace {

TEST(AreaNesting, FillerPassFillsTwoOfFourRepeatedSheets) {
    // Two 450 x 450 plates per 1000 x 500 sheet, four sheets alike; the band
    // left beside them takes five 90 x 90 fillers, and there are ten.
    Job job;
    job.sheets = 6;
    // The plates leave a band 100 wide and 500 high, room for five fillers in a column, and only
    // 50 above them, too low for any.
    job.parts = {Part("PLATE", Rect(0, 0, 450, 450), 8), Part("FILL", Rect(0, 0, 90, 90), 0, {0}, 10)};
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    ExpectValid(r, job);
    int sheets = 0, withFiller = 0, bare = 0, fillers = 0;
    for (const Layout& l : r.layouts) {
        sheets += l.repeat;
        // A layout without fillers may have no entry for them, which counts as zero.
        const int f = l.reported.count("FILL") ? l.reported.at("FILL") : 0;
        fillers += l.repeat * f;
        (f ? withFiller : bare) += l.repeat;
    }
    EXPECT_EQ(sheets, 4);
    EXPECT_EQ(fillers, 10);
    // The four sheets carry the same plates, but ten fillers at five a sheet serve only two, so
    // the repeated layout has to be split; the two spare sheets must stay unused.
    EXPECT_EQ(withFiller, 2);
    EXPECT_EQ(bare, 2);
}

}  // namespace
