// Whole nesting runs in grid mode (the default grid option), through the
// exported calls as a host makes them; every layout is judged by the
// independent validator (Boost.Geometry) on what the inquiries report, and
// the clamp zones are checked against the placed outlines.
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/tests/LayoutValidator.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Clamp {
    double xmin, ymin, xmax, ymax;
};

struct GridJob {
    double sheetX = 1000, sheetY = 500;
    int sheets = 10;
    JobSheet sheet;
    std::vector<TestPart> parts;
    std::vector<Clamp> clamps;
    double travelX = -1, travelY = -1;
    int aroundClamp = 0;
    int commonCut = 0;      // the run cuts in common
    int commonCutType = 0;  // of every part (mode 4: pairs share a cut)
    int mirror = 0;         // every part may be mirrored
    int partInPart = 0;
    std::map<std::string, int> priority;  // part name -> priority (default 1)
};

struct GridResult {
    int code = 0;
    std::vector<Layout> layouts;
    int nested = 0, required = 0;
};

TestPart Rect(const std::string& name, double w, double h, int quantity, std::vector<double> angles) {
    TestPart p;
    p.name = name;
    p.outline = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    p.quantity = quantity;
    p.angles = std::move(angles);
    return p;
}

GridResult RunGridJob(const GridJob& job) {
    TempJob dirs;
    GridResult r;
    EXPECT_EQ(NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str()), -1);
    const JobSheet& s = job.sheet;
    NSetSheetInfo(1, 3, job.partInPart, s.spacing, s.border[0], s.border[1], s.border[2], s.border[3], 1, 0.95, 1);
    NSetMaxCuttingTravel(job.travelX, job.travelY);
    NSetNestAroundClamp(job.aroundClamp);
    NSetCommonCut(job.commonCut, 0, 0, 0);
    NAddStockSheet(job.sheets, job.sheetY, job.sheetX, 1, -999);
    for (const Clamp& c : job.clamps) NAddClamp(c.xmin, c.ymin, c.xmax, c.ymax, 0);
    for (const TestPart& p : job.parts) {
        NAddPart(p.name.c_str(), p.quantity, p.filler, static_cast<int>(p.angles.size()),
                 p.angles.empty() ? nullptr : p.angles.data(), job.commonCutType,
                 job.priority.count(p.name) ? job.priority.at(p.name) : 1, -999, job.mirror);
        auto ring = [](const std::vector<std::pair<double, double>>& c, int code) {
            for (std::size_t i = 0; i < c.size(); ++i) {
                const auto& a = c[i];
                const auto& b = c[(i + 1) % c.size()];
                NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, code);
            }
        };
        ring(p.outline, 1);
        for (const auto& h : p.holes) ring(h, 0);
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
    return r;
}

int PartsPlaced(const GridResult& r) {
    int n = 0;
    for (const Layout& l : r.layouts) n += l.repeat * static_cast<int>(l.parts.size());
    return n;
}

void ExpectValid(const GridResult& r, const GridJob& job) {
    ASSERT_FALSE(r.layouts.empty());
    for (std::size_t i = 0; i < r.layouts.size(); ++i)
        EXPECT_EQ(CheckLayout(r.layouts[i], job.parts, job.sheet), "") << "layout " << i + 1;
    EXPECT_EQ(PartsPlaced(r), r.nested);
    EXPECT_LE(r.nested, r.required);
}

const TestPart* PartNamed(const GridJob& job, const std::string& name) {
    for (const TestPart& p : job.parts)
        if (p.name == name) return &p;
    return nullptr;
}

// Outlines that reach into a clamp's box (beyond 1e-6).
int PartsInClamps(const GridResult& r, const GridJob& job) {
    int hits = 0;
    for (const Layout& l : r.layouts)
        for (const PlacedPart& p : l.parts) {
            const TestPart* part = PartNamed(job, p.name);
            if (!part) continue;
            const BgPolygon placed = PlacedOutline(*part, p);
            for (const Clamp& c : job.clamps) {
                BgPolygon box;
                bg::append(box.outer(), BgPoint(c.xmin, c.ymin));
                bg::append(box.outer(), BgPoint(c.xmin, c.ymax));
                bg::append(box.outer(), BgPoint(c.xmax, c.ymax));
                bg::append(box.outer(), BgPoint(c.xmax, c.ymin));
                bg::append(box.outer(), BgPoint(c.xmin, c.ymin));
                bg::correct(box);
                std::vector<BgPolygon> common;
                bg::intersection(placed, box, common);
                double area = 0;
                for (const BgPolygon& q : common) area += bg::area(q);
                if (area > 1e-6) ++hits;
            }
        }
    return hits;
}

// Outlines that reach below y (into the clamp band) and beyond x.
int PartsInBand(const GridResult& r, const GridJob& job, double y, double x) {
    int n = 0;
    for (const Layout& l : r.layouts)
        for (const PlacedPart& pp : l.parts) {
            bg::model::box<BgPoint> b;
            bg::envelope(PlacedOutline(*PartNamed(job, pp.name), pp), b);
            if (b.min_corner().y() < y - 1e-6 && b.max_corner().x() > x + 1e-6) ++n;
        }
    return n;
}

// Copies of `inner` lying within the outer ring of some copy of `host`
// (inside a hole), or within its box grown by `slack` (in a notch of it).
int PartsWithinHosts(const Layout& l, const GridJob& job, const std::string& host, const std::string& inner,
                     bool boxOfHost, double slack = 1e-6) {
    TestPart solid = *PartNamed(job, host);
    solid.holes.clear();
    int n = 0;
    for (const PlacedPart& p : l.parts) {
        if (p.name != inner) continue;
        const BgPolygon q = PlacedOutline(*PartNamed(job, inner), p);
        for (const PlacedPart& h : l.parts) {
            if (h.name != host) continue;
            const BgPolygon outer = PlacedOutline(solid, h);
            bool in = false;
            if (boxOfHost) {
                bg::model::box<BgPoint> b, bq;
                bg::envelope(outer, b);
                bg::envelope(q, bq);
                in = bq.min_corner().x() > b.min_corner().x() - slack && bq.min_corner().y() > b.min_corner().y() - slack &&
                     bq.max_corner().x() < b.max_corner().x() + slack && bq.max_corner().y() < b.max_corner().y() + slack;
            } else {
                in = bg::within(q, outer);
            }
            if (in) {
                ++n;
                break;
            }
        }
    }
    return n;
}

TEST(GridRun, RectanglesStillFillEachSheetWithAHundred) {
    GridJob job;
    job.parts.push_back(Rect("R", 100, 50, 300, {0, kPi / 2}));
    const GridResult r = RunGridJob(job);
    EXPECT_EQ(r.code, -1);
    ExpectValid(r, job);
    int sheets = 0;
    for (const Layout& l : r.layouts) {
        EXPECT_EQ(l.parts.size(), 100u);
        sheets += l.repeat;
    }
    EXPECT_EQ(sheets, 3);
    EXPECT_EQ(r.nested, 300);
}

TEST(GridRun, ClampsBeneathAWholeZoneFill) {
    // A sheet taller than wide fills each zone whole (rows along y), the
    // clamp band first; the blocks are moved off the band and back so the
    // band between the clamps takes parts too. No outline in a clamp.
    GridJob job;
    job.sheetX = 1500;
    job.sheetY = 3000;
    job.sheets = 2;
    job.sheet.spacing = 4;
    job.travelX = 1000;
    job.clamps = {{300, 0, 400, 60}, {700, 0, 800, 60}, {1100, 0, 1200, 60}};
    job.parts.push_back(Rect("BIG", 230, 120, 40, {0, kPi / 2}));
    job.parts.push_back(Rect("TINY", 40, 25, 1500, {0, kPi / 2}));
    const GridResult r = RunGridJob(job);
    ExpectValid(r, job);
    EXPECT_EQ(PartsInClamps(r, job), 0);
    EXPECT_GT(PartsInBand(r, job, 60, 0), 0);
    EXPECT_EQ(r.nested, 1540);
}

TEST(GridRun, ClampedSheetInZonesKeepsTheClampsFree) {
    // 3000 x 1500 with three clamps on the low edge, zones of 1000 along x:
    // every layout valid, no outline in a clamp, whether the band beyond
    // the last clamp is nested or not.
    for (const int around : {0, 1}) {
        GridJob job;
        job.sheetX = 3000;
        job.sheetY = 1500;
        job.sheets = 2;
        job.sheet.spacing = 4;
        job.travelX = 1000;
        job.aroundClamp = around;
        job.clamps = {{300, 0, 400, 60}, {700, 0, 800, 60}, {1100, 0, 1200, 60}};
        job.parts.push_back(Rect("BIG", 230, 120, 40, {0, kPi / 2}));
        job.parts.push_back(Rect("SMALL", 45, 30, 120, {0, kPi / 2}));
        job.parts.push_back(Rect("TINY", 40, 25, 1500, {0, kPi / 2}));
        const GridResult r = RunGridJob(job);
        SCOPED_TRACE("around " + std::to_string(around));
        EXPECT_NE(r.code, 0);
        ExpectValid(r, job);
        EXPECT_EQ(PartsInClamps(r, job), 0);
        EXPECT_EQ(r.nested, 160 + 1500);
        // The band between the clamps is nested; beyond the last clamp only
        // when the clamps are not nested around.
        const int inBand = PartsInBand(r, job, 60, 0), beyondLast = PartsInBand(r, job, 60, 1200);
        EXPECT_GT(inBand, 0);
        if (around) EXPECT_EQ(beyondLast, 0);
        else EXPECT_GT(beyondLast, 0);
    }
}

TEST(GridRun, OutlinesOtherThanRectanglesKeepTheSpacing) {
    // Blocks of pairs and single copies of non-rectangular parts: every
    // copy keeps the spacing from every other, inside and between blocks.
    struct Case {
        std::string name;
        std::vector<std::pair<double, double>> outline;
        std::vector<double> angles;
        int quantity;
    };
    const std::vector<Case> cases = {
        {"TRI", {{0, 0}, {100, 0}, {0, 100}}, {0, kPi}, 60},
        {"TROUSERS", {{0, 0}, {40, 0}, {50, 60}, {60, 0}, {100, 0}, {80, 150}, {20, 150}}, {0, kPi}, 30},
        {"ELL", {{0, 0}, {120, 0}, {120, 40}, {40, 40}, {40, 90}, {0, 90}}, {0, kPi / 2, kPi, 3 * kPi / 2}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridJob job;
        job.sheet.spacing = 5;
        for (double& b : job.sheet.border) b = 10;
        TestPart p;
        p.name = c.name;
        p.outline = c.outline;
        p.angles = c.angles;
        p.quantity = c.quantity;
        job.parts.push_back(p);
        const GridResult r = RunGridJob(job);
        ExpectValid(r, job);
        EXPECT_EQ(r.nested, c.quantity);
    }
}

TEST(GridRun, CommonCutPartsOfModeFourShareTheirCuts) {
    // Right triangles that may share a cut: they are laid in groups whose
    // copies share whole edges (back to back; with mirroring also a copy
    // and its mirror image, or four round a corner); copies of different
    // groups keep the spacing, and nothing overlaps.
    for (const int mirror : {0, 1}) {
        SCOPED_TRACE("mirror " + std::to_string(mirror));
        GridJob job;
        job.sheet.spacing = 5;
        job.commonCut = 1;
        job.commonCutType = 4;
        job.mirror = mirror;
        TestPart tri;
        tri.name = "TRI";
        tri.outline = {{0, 0}, {100, 0}, {0, 100}};
        tri.quantity = 40;
        job.parts.push_back(tri);
        const GridResult r = RunGridJob(job);
        ASSERT_FALSE(r.layouts.empty());
        EXPECT_EQ(r.nested, 40);
        for (const Layout& l : r.layouts) {
            std::vector<BgPolygon> placed;
            for (const PlacedPart& p : l.parts) placed.push_back(PlacedOutline(tri, p));
            std::vector<int> partners(placed.size(), 0);
            for (size_t i = 0; i < placed.size(); ++i)
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    std::vector<BgPolygon> common;
                    bg::intersection(placed[i], placed[j], common);
                    double area = 0;
                    for (const BgPolygon& q : common) area += bg::area(q);
                    EXPECT_LT(area, 1e-6) << i << " " << j;
                    const double d = bg::distance(placed[i], placed[j]);
                    if (d < 1e-6) {
                        std::vector<bg::model::linestring<BgPoint>> edge;
                        bg::intersection(placed[i].outer(), placed[j].outer(), edge);
                        double shared = 0;
                        for (const auto& e : edge) shared += bg::length(e);
                        // Four round a corner: the diagonal copies meet in the corner only.
                        if (shared > 99) {
                            ++partners[i];
                            ++partners[j];
                        } else {
                            EXPECT_TRUE(mirror) << i << " " << j << " meet in a corner";
                        }
                    } else {
                        EXPECT_GE(d, 5 - 1e-3) << i << " " << j;
                    }
                }
            for (size_t i = 0; i < partners.size(); ++i) {
                EXPECT_GE(partners[i], 1) << "copy " << i;
                if (!mirror) { EXPECT_EQ(partners[i], 1) << "copy " << i; }
            }
        }
    }
}

TEST(GridRun, CopiesBoundInAClusterAreNestedOnce) {
    // Six of twelve discs are bound in three pairs. Discs have no array
    // layout in grid mode, so the loose ones go through the single-copy
    // fallback, which must leave the bound copies to their cluster (the
    // plates come first, so the discs are tried before the pairs).
    TempJob dirs;
    ASSERT_EQ(NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str()), -1);
    NSetSheetInfo(1, 3, 0, 2, 10, 10, 10, 10, 1, 0.95, 1);
    NAddStockSheet(5, 2500, 1250, 1, -999);
    const double angles[] = {0};
    NAddPart("PLATE", 20, 0, 1, angles, 0, 1, -999, 0);
    NAddLine(0, 0, 120, 0, 1);
    NAddLine(120, 0, 0, 60, 1);
    NAddLine(120, 60, -120, 0, 1);
    NAddLine(0, 60, 0, -60, 1);
    NEndPart();
    NAddPart("DISC", 12, 0, 1, angles, 0, 1, -999, 0);
    NAddArc(50, 50, 50, 0, 2 * kPi, 1);
    NEndPart();
    NAddCluster("PAIR", 1, 3);
    NAddPartToCluster("PAIR", "DISC", 1, 0, 0, 0);
    NAddPartToCluster("PAIR", "DISC", 1, 105, 0, 0);
    NEndCluster();
    NStartNest(nullptr, 0);
    int nested = 0, required = 0;
    for (int j = 1; j <= NInqTotalPartNoInJob(); ++j) {
        char name[TSL_TEXT_BUFFER_SIZE] = "";
        int n = 0, q = 0;
        NInqTotalNestedPartNoInJob(j, &n, &q, name);
        nested += n;
        required += q;
    }
    NEndNest();
    EXPECT_EQ(required, 32);
    EXPECT_EQ(nested, 32);
}

TEST(GridRun, HolesOfFramesAreFilledOnceEitherWay) {
    // Frames with a large hole, laid as an array. With part-in-part the
    // holes are filled ahead of the sheets (one nest, repeated into the
    // copies); without it the array fills the holes of its own copies. No
    // hole gets two nests (the validator), every square is nested, and the
    // holes hold squares in both runs.
    for (const int pip : {1, 0}) {
        SCOPED_TRACE(pip ? "part-in-part on" : "part-in-part off");
        GridJob job;
        job.sheet.spacing = 5;
        job.partInPart = pip;
        TestPart frame = Rect("FRAME", 200, 200, 6, {0});
        frame.holes = {{{30, 30}, {170, 30}, {170, 170}, {30, 170}}};
        job.parts = {frame, Rect("SQ", 30, 30, 24, {0})};
        job.priority["SQ"] = 2;  // the frames are laid first
        const GridResult r = RunGridJob(job);
        EXPECT_EQ(r.code, -1);
        ExpectValid(r, job);
        EXPECT_EQ(r.nested, 30);
        int inside = 0;
        for (const Layout& l : r.layouts) inside += l.repeat * PartsWithinHosts(l, job, "FRAME", "SQ", false);
        // Ahead of the sheets a 3 x 3 nest is repeated while the squares
        // last (twice); the array fills each of its six copies with four.
        EXPECT_EQ(inside, pip ? 18 : 24);
    }
}

TEST(GridRun, ArrayGapsBetweenCopiesTakeSmallParts) {
    // U-shaped parts laid as an array leave their notches free: the small
    // squares are nested into them instead of beside the array.
    GridJob job;
    job.sheet.spacing = 4;
    TestPart u;
    u.name = "U";
    u.outline = {{0, 0}, {200, 0}, {200, 200}, {150, 200}, {150, 60}, {50, 60}, {50, 200}, {0, 200}};
    u.angles = {0};
    u.quantity = 8;
    job.parts = {u, Rect("SQ", 30, 30, 12, {0})};
    job.priority["SQ"] = 2;
    const GridResult r = RunGridJob(job);
    EXPECT_EQ(r.code, -1);
    ExpectValid(r, job);
    EXPECT_EQ(r.nested, 20);
    int inNotches = 0;
    for (const Layout& l : r.layouts) inNotches += l.repeat * PartsWithinHosts(l, job, "U", "SQ", true);
    EXPECT_EQ(inNotches, 12);
}

TEST(GridRun, PocketBesideASingleCopyTakesSmallParts) {
    // One large right triangle takes a rectangle on its own: the half of
    // its box it leaves free is nested with the squares (their spaced
    // outlines stay within the triangle's spaced box, whose mitred corners
    // reach a little beyond the plain one).
    GridJob job;
    job.sheet.spacing = 4;
    TestPart tri;
    tri.name = "TRI";
    tri.outline = {{0, 0}, {450, 0}, {0, 450}};
    tri.angles = {0};
    tri.quantity = 1;
    job.parts = {tri, Rect("SQ", 40, 40, 10, {0})};
    job.priority["SQ"] = 2;
    const GridResult r = RunGridJob(job);
    EXPECT_EQ(r.code, -1);
    ExpectValid(r, job);
    EXPECT_EQ(r.nested, 11);
    int inBox = 0;
    for (const Layout& l : r.layouts) inBox += l.repeat * PartsWithinHosts(l, job, "TRI", "SQ", true, 4);
    EXPECT_EQ(inBox, 10);
}

// With a remnant strip set (no host setting reaches it: the test sets it
// once the run is prepared) the layout file lists the rectangles of every
// layout, the zones of a grid run, in the host's frame: from every start
// corner they lie on the sheet and each part of the layout lies in one.
TEST(GridRun, TheRemnantStripListsTheRectanglesOfEachLayoutOnTheSheet) {
    const TestPart part = Rect("R", 100, 50, 130, {0, kPi / 2});
    for (const int corner : {1, 2, 3, 4}) {
        SCOPED_TRACE(corner);
        TempJob dirs;
        ASSERT_EQ(NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str()), -1);
        NSetSheetInfo(corner, 3, 0, 0, 10, 20, 30, 40, 1, 0.95, 1);
        NSetMaxCuttingTravel(400, 400);
        NSetIntermediateFileFlag(1);
        NAddStockSheet(3, 500, 1000, 1, -999);
        NAddPart(part.name.c_str(), part.quantity, 0, 2, part.angles.data(), 0, 1, -999, 0);
        for (std::size_t i = 0; i < part.outline.size(); ++i) {
            const auto& a = part.outline[i];
            const auto& b = part.outline[(i + 1) % part.outline.size()];
            NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, 1);
        }
        NEndPart();
        tsl::SetShapesReadyHook([](tsl::PartRef*) { tsl::Engine().params.remnantStrip = 1; });
        const int code = NStartNest(nullptr, 0);
        tsl::SetShapesReadyHook(nullptr);
        NEndNest();
        EXPECT_EQ(code, -1);
        const std::string sym = ReadFile(dirs.Work() / "default.sym");
        const std::vector<Layout> layouts = ReadSymLayouts(sym);
        ASSERT_EQ(layouts.size(), 2u) << sym;
        // The rectangles of each layout, taken back from its place in the file.
        std::vector<std::vector<bg::model::box<BgPoint>>> rects;
        std::istringstream in(sym);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("USED_RECT", 0) == 0) rects.emplace_back();
            double x0, y0, x1, y1;
            if (std::sscanf(line.c_str(), "FREE_RECT (%lf %lf) (%lf %lf)", &x0, &y0, &x1, &y1) != 4) continue;
            ASSERT_FALSE(rects.empty());
            const double dx = rects.size() == 2 ? 1.1 * layouts[0].width : 0;
            rects.back().push_back({{x0 - dx, y0}, {x1 - dx, y1}});
        }
        ASSERT_EQ(rects.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(layouts[i].width, 1000);
            EXPECT_EQ(layouts[i].height, 500);
            EXPECT_FALSE(rects[i].empty());
            for (const auto& r : rects[i]) {
                EXPECT_TRUE(r.min_corner().x() > -1e-6 && r.min_corner().y() > -1e-6 &&
                            r.max_corner().x() < 1000 + 1e-6 && r.max_corner().y() < 500 + 1e-6)
                    << bg::wkt(r);
                EXPECT_TRUE(r.min_corner().x() < r.max_corner().x() && r.min_corner().y() < r.max_corner().y())
                    << bg::wkt(r);
            }
            for (const PlacedPart& p : layouts[i].parts) {
                bg::model::box<BgPoint> b;
                bg::envelope(PlacedOutline(part, p), b);
                bool held = false;
                for (const auto& r : rects[i])
                    held = held || (b.min_corner().x() > r.min_corner().x() - 1e-3 &&
                                    b.min_corner().y() > r.min_corner().y() - 1e-3 &&
                                    b.max_corner().x() < r.max_corner().x() + 1e-3 &&
                                    b.max_corner().y() < r.max_corner().y() + 1e-3);
                EXPECT_TRUE(held) << p.name << " at " << p.x << ", " << p.y << " in no rectangle";
            }
        }
    }
}

TEST(GridRun, StripBesideALongPartKeepsTheSpacingFromIt) {
    // Two parts longer than the cutting travel lie side by side over the
    // first zones; in the next zone the strip rectangle above the first
    // ends a diagonal spacing before the second. The blocks' part is a few
    // units wider than that rectangle, which therefore stretches toward the
    // long part: only as far as keeps the spacing, or not at all.
    for (const double width : {129.5, 130.0}) {
        for (const double height : {40.0, 100.0}) {
            SCOPED_TRACE("part " + std::to_string(width) + " x " + std::to_string(height));
            GridJob job;
            job.sheets = 1;
            job.sheet.spacing = 5;
            job.travelX = 300;
            job.parts.push_back(Rect("LOW", 400, 50, 1, {0}));
            job.parts.push_back(Rect("TALL", 350, 460, 1, {0}));
            job.parts.push_back(Rect("S", width, height, 200, {0}));
            const GridResult r = RunGridJob(job);
            ExpectValid(r, job);
            EXPECT_GE(r.nested, 2);
        }
    }
}

}  // namespace
