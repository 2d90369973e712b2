// The text part (.3d) loader: a U-channel of three flanges written by hand,
// folded and unfolded, with and without the thickness; the refused files
// and the stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "exchange/outwriter/ExportDriver.h"
#include "exchange/outwriter/TextPartLoader.h"
#include "lib/geometry/Bend.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/GlobalTolerance.h"

using namespace outwriter;

namespace {

// A w x h rectangle as a closed loop from the origin. Each Line2d holds a start point and a
// vector, not two points: Rect(100, 50) runs 0,0 by 100,0, then 100,0 by 0,50, then 100,50 by
// -100,0, and 0,50 by 0,-50 returns to the start.
std::string Rect(double w, double h) {
    char b[300];
    std::snprintf(b, sizeof b,
                  "MultiLoop2d { Loop2d { 0 0 Line2d { 0 0 %g 0 } Line2d { %g 0 0 %g } Line2d { %g %g %g 0 } "
                  "Line2d { 0 %g 0 %g } } }",
                  w, w, h, w, h, -w, h, -h);
    return b;
}

// The first number is the bend angle in radians, a right angle, and the last is the k factor the
// unfolded length depends on.
const char* kBend = "Bend { 1.5707963267948966 0 0 1 0.5 }";

// Base 100 x 50 in the xy plane, walls 100 x 20 on its two long edges.
std::string Channel(double thickness) {
    char head[100];
    // After the version 3 and the thickness come the base point 0 0 0, the normal 0 0 1 and the
    // axis 1 0 0, in the order the debug listing prints them.
    std::snprintf(head, sizeof head, "Part { 3 %g 0 0 0 0 0 1 1 0 0\n", thickness);
    // A flange starts with its id and its parent's id (0 for the base), then its own bend location
    // and direction, the matching location and direction on the parent, and the fold flag. Flange
    // 2 sits at 0,50 running along +x and flange 3 at 100,0 running along -x, so both walls lie
    // outside the base when flat.
    return std::string(head) + "Flange { 1 0 0 0 1 0 0 0 1 0 1 " + kBend + " " + Rect(100, 50) + " }\n" +
           "Flange { 2 1 0 0 1 0 0 50 1 0 1 " + kBend + " " + Rect(100, 20) + " }\n" +
           "Flange { 3 1 0 0 1 0 100 0 -1 0 1 " + kBend + " " + Rect(100, 20) + " }\n}\n";
}

// Line ends in list order, two per line: line e has its ends at all[2 * e] and all[2 * e + 1].
// With no points Min gives 1e300 and Max -1e300, so a range check on an empty list fails instead
// of passing.
struct Points {
    std::vector<Point3d> all;
    int elements = 0;
    double Min(int axis) const {
        double m = 1e300;
        for (const auto& p : all) m = std::min(m, axis == 0 ? p.x() : axis == 1 ? p.y() : p.z());
        return m;
    }
    double Max(int axis) const {
        double m = -1e300;
        for (const auto& p : all) m = std::max(m, axis == 0 ? p.x() : axis == 1 ? p.y() : p.z());
        return m;
    }
};

// Collects the lines only; other kinds are stepped over and not counted, so elements equals the
// number of lines.
Points Walk(imp::GeomList& list) {
    Points out;
    list.Rewind();
    // The argument 1 starts the walk and 0 continues it. A negative kind ends it just as GDONE
    // does.
    for (int kind = list.NextElement(1); kind != imp::GDONE && kind >= 0; kind = list.NextElement(0)) {
        if (kind == imp::GLINE) {
            std::unique_ptr<Line3d> l(list.MakeLine3d());
            out.all.push_back(l->StartPoint());
            out.all.push_back(l->EndPoint());
            ++out.elements;
        }
        // A second way out, by position: the walk also ends once Seek(0) less one reaches the
        // list's count, even if NextElement has not reported the end.
        if (list.Seek(0) - 1 >= list.GetCount()) break;
    }
    return out;
}

// Each test gets a fresh folder named after the process id, and TearDown deletes it with all it
// holds.
class TextPart : public ::testing::Test {
protected:
    void SetUp() override {
        UseExporterTolerances();
        dir = std::filesystem::temp_directory_path() / ("textpart-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const auto p = dir / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a loader opens the path.
        std::ofstream(p) << text;
        return p.string();
    }
    // The first option asks for the folded shape, the second for the thickness. Each call
    // overwrites the same part.3d, so only the latest text is on disk.
    bool Load(const std::string& text, LoadOptions o, imp::GeomList& list, std::string* error = nullptr) {
        ExportContext ctx;
        return LoadDrawing(Write("part.3d", text), InputKind::TextPart, list, o, ctx, error);
    }
    std::filesystem::path dir;
};

TEST_F(TextPart, UnfoldedTheChannelIsAFlatStrip) {
    imp::GeomList list;
    ASSERT_TRUE(Load(Channel(2.0), {0, 0}, list));
    const Points p = Walk(list);
    EXPECT_EQ(p.elements, 12) << "three outlines of four lines";
    EXPECT_NEAR(p.Min(2), 0.0, 1e-9);
    EXPECT_NEAR(p.Max(2), 0.0, 1e-9);
    EXPECT_NEAR(p.Min(0), 0.0, 1e-9);
    EXPECT_NEAR(p.Max(0), 100.0, 1e-9);
    // Each wall lies flat beyond its bend line, shortened by the bend's
    // deduction (inside radius 0, k 0.5).
    const double d = Bend(M_PI / 2, 0, 1, 0.5).Deduction(2.0);
    // Base 50 plus two walls of 20 make 90, and each of the two bends takes off one deduction.
    EXPECT_NEAR(p.Max(1) - p.Min(1), 90.0 - 2 * d, 1e-9);
}

TEST_F(TextPart, FoldedTheWallsStandAtTheEdges) {
    imp::GeomList list;
    ASSERT_TRUE(Load(Channel(2.0), {1, 0}, list));
    const Points p = Walk(list);
    EXPECT_EQ(p.elements, 12);
    // The walls rise 20 from the base plane, both to the same side.
    EXPECT_NEAR(std::max(std::fabs(p.Min(2)), std::fabs(p.Max(2))), 20.0, 1e-9);
    // One end of the z range must be zero. If the walls stood on opposite sides, both ends would
    // be 20 away from the plane and this would fail.
    EXPECT_TRUE(std::fabs(p.Min(2)) < 1e-9 || std::fabs(p.Max(2)) < 1e-9);
    // Seen from above, every point lies on the base rectangle.
    for (const auto& q : p.all) {
        // Upright walls add nothing to y, so the range stays that of the base, 0 to 50; a wall
        // folded by the wrong angle would lean out of it or in over the base.
        EXPECT_GE(q.y(), -1e-9);
        EXPECT_LE(q.y(), 50 + 1e-9);
    }
}

TEST_F(TextPart, TheThicknessGivesTwoCopiesAndOneEdgePerVertex) {
    for (int folded : {0, 1}) {
        imp::GeomList list;
        ASSERT_TRUE(Load(Channel(2.0), {folded, 1}, list));
        const Points p = Walk(list);
        // Per flange: 4 edges, 4 moved lines, 4 lines.
        EXPECT_EQ(p.elements, 36) << folded;
        // The first four elements of the first flange are its edges: 2 long
        // along the base normal, at the four distinct corners.
        std::set<std::pair<long, long>> corners;
        for (int e = 0; e < 4; ++e) {
            const Point3d a = p.all[2 * e], b = p.all[2 * e + 1];
            EXPECT_NEAR(b.z() - a.z(), 2.0, 1e-9);
            // Rounding to whole numbers makes a usable set key: corners that differ only by
            // floating-point noise fall together, while the true corners lie far apart.
            corners.insert({std::lround(a.x()), std::lround(a.y())});
        }
        EXPECT_EQ(corners.size(), 4u) << "no vertex twice";
    }
    // A thickness below 0.0001 counts as none.
    imp::GeomList thin;
    // The thickness is asked for here, yet the result is the plain twelve outline lines.
    ASSERT_TRUE(Load(Channel(0.00005), {1, 1}, thin));
    EXPECT_EQ(Walk(thin).elements, 12);
}

TEST_F(TextPart, EveryLoopOfAFlangeGetsOneEdgePerVertex) {
    // A square with a triangular hole: 4 + 3 edges, then both copies.
    const std::string holed = "Part { 3 1 0 0 0 0 0 1 1 0 0\nFlange { 1 0 0 0 1 0 0 0 1 0 1 " + std::string(kBend) +
                              " MultiLoop2d { Loop2d { 0 0 Line2d { 0 0 10 0 } Line2d { 10 0 0 10 } "
                              "Line2d { 10 10 -10 0 } Line2d { 0 10 0 -10 } } "
                              "Loop2d { 0 0 Line2d { 2 2 4 0 } Line2d { 6 2 -2 4 } Line2d { 4 6 -2 -4 } } } }\n}\n";
    imp::GeomList list;
    ASSERT_TRUE(Load(holed, {1, 1}, list));
    const Points p = Walk(list);
    // Seven edges, seven moved lines and seven original lines, 21 in all.
    EXPECT_EQ(p.elements, 7 + 7 + 7);
    std::set<std::pair<long, long>> feet;
    // The edges come first in the list, so elements 0 to 6 are the edges of both loops. A vertex
    // given two edges would leave fewer than seven distinct feet.
    for (int e = 0; e < 7; ++e) feet.insert({std::lround(p.all[2 * e].x()), std::lround(p.all[2 * e].y())});
    EXPECT_EQ(feet.size(), 7u) << "the hole's first vertex has one edge, not two";
}

TEST_F(TextPart, TheListingFollowsTheDebugSwitch) {
    ::setenv("KORVEN_ROOT", dir.c_str(), 1);
    // Counts every occurrence, stepping on by one character, so overlapping matches count too.
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    auto read = [] {
        std::ifstream in(DebugFilePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    imp::GeomList quiet;
    // The silent load has to come first: once the second load has written the listing, the file's
    // absence could no longer be checked.
    DisableDebugOutput();
    ASSERT_TRUE(Load(Channel(2.0), {1, 1}, quiet));
    EXPECT_FALSE(std::filesystem::exists(DebugFilePath())) << "nothing written while debug output is off";

    EnableDebugOutput();
    imp::GeomList list;
    // The result is kept and the output switched off before the assertion, because a failed ASSERT
    // leaves the function at once and would leave debug output on for the tests that follow.
    const bool loaded = Load(Channel(2.0), {1, 1}, list);
    DisableDebugOutput();
    ASSERT_TRUE(loaded);
    // Read while KORVEN_ROOT is still set, since read() asks for the debug file's path again.
    const std::string text = read();
    ::unsetenv("KORVEN_ROOT");
    // Each of these must appear exactly once. The list grows by 24 records per flange, so 24 is
    // its count after the first flange and 72 after the third.
    for (const char* line : {
             "4.1 ExpRPart version = 3\n",
             "6. ExpRPart thickness = 2.000000\n",
             "7.1 ExpRPart, pt = 0.000000 0.000000 0.000000, vN = 0.000000 0.000000 1.000000, "
             "vAx = 1.000000 0.000000 0.000000\n",
             "\n11. ExpRPart\n11.1 ExRPart id[2]=3, pid = 1, bendLoc = 0.000000 0.000000, bendVt = 1.000000 "
             "0.000000\n11.2 ExRPart pLoc = 100.000000 0.000000, pBendV = -1.000000 0.000000, isFold = 1\n",
             // Four lines of two records, doubled, plus four edges.
             "10. MakeDouble glist count = 24\n",
             "10. MakeDouble glist count = 72\n"})
        EXPECT_EQ(count(text, line), 1) << line;
    // One per flange; the count of 8 is four outline lines at two records each.
    EXPECT_EQ(count(text, "2. MakeDouble pat2d gl1 count = 8, thick = 2.000000\n"), 3);
    // Each flange's outline group and its loop, for the outline and its moved copy.
    EXPECT_EQ(count(text, "2. MdGPat2dOnPlane patType = 2\n4. MdGPat2dOnPlane PATGROUP\n1. MdGPatGroupOnPlane\n"), 6);
    EXPECT_EQ(count(text, "2. MdGPat2dOnPlane patType = 0\n3. MdGPat2dOnPlane CURVELOOP\n"), 6);
    EXPECT_EQ(count(text, "14. ExpRPart\n"), 1);
    EXPECT_EQ(count(text, "\n11. ExpRPart\n"), 3) << "one block per flange";
    // Every segment is framed by the list's count before and after.
    EXPECT_EQ(count(text, "2. Seg2dOnPlane LINE2D\n"), 24);
    // A line takes two records, so a count of 2 marks the first segment. Three flanges with two
    // copies each give six such lists.
    EXPECT_EQ(count(text, "9. Seg2dOnPlane Glist count = 2\n\n"), 6) << "first segment of each list";
    // The text ends in a newline, so it matches a rule only at its right end: a 60 wide rule
    // counts once, like a 56 wide one. The sum is 6 + 24 = 30.
    EXPECT_EQ(count(text, std::string(56, '=') + "\n"), 2 * 3 + 2 * 3 * 2 * 2) << "56 and 60 wide rules";
}

TEST_F(TextPart, FaultyFilesLoadNothing) {
    const std::string head = "Part { 3 1 0 0 0 0 0 1 1 0 0\n";
    auto flange = [](int id, int parent) {
        // Placement and bend are valid for any ids, so a file built from these fails only for its
        // ids, its number of flanges or what follows them.
        return "Flange { " + std::to_string(id) + " " + std::to_string(parent) + " 0 0 1 0 0 50 1 0 1 " + kBend +
               " " + Rect(10, 10) + " }\n";
    };
    // Flange 1 is the base and the other hundred hang on it. All parents exist, which leaves the
    // number of flanges as the only reason to refuse.
    std::string many = head;
    for (int i = 1; i <= 101; ++i) many += flange(i, i == 1 ? 0 : 1);
    // The cut frame keeps 20 characters, "Part { 3 1 0 0 0 0 0", and so ends inside the normal.
    // The bad bend differs from a good one in its fourth number, 7 instead of 1.
    const std::string cases[] = {
        "Prt { 3 1 0 0 0 0 0 1 1 0 0 }",            // not a part
        head.substr(0, 20),                           // the frame cut short
        head + flange(1, 0) + flange(2, 9) + "}",     // a parent never read
        head + flange(1, 0) + "Bend { 1 0 0 1 0.5 }", // no flange where one must start
        many,                                         // more than 100 flanges
        head + "Flange { 1 0 0 0 1 0 0 0 1 0 1 Bend { 1 0 0 7 0.5 } " + Rect(1, 1) + " }",  // bad bend
    };
    for (const auto& text : cases) {
        imp::GeomList list;
        std::string error;
        // A refusal has to give the message and leave the list empty, even where good flanges were
        // read before the fault.
        EXPECT_FALSE(Load(text, {0, 0}, list, &error)) << text.substr(0, 60);
        EXPECT_NE(error.find("File is in the wrong format."), std::string::npos);
        EXPECT_EQ(list.GetCount(), 0);
    }
    // A part without flanges reads and converts to nothing.
    imp::GeomList empty;
    // Success with an empty list is a valid outcome, so an empty list alone does not mean that
    // loading failed.
    EXPECT_TRUE(Load(head + "}\n", {0, 0}, empty));
    EXPECT_EQ(empty.GetCount(), 0);
}

// Calls the part reader directly, because LoadDrawing gives no view of the Part it fills.
TEST_F(TextPart, AStopAfterAFlangeEmptiesThePart) {
    std::FILE* f = std::fopen(Write("c.3d", Channel(2.0)).c_str(), "r");
    ASSERT_NE(f, nullptr);
    Part part;
    ExportContext ctx;
    std::vector<std::string> texts;
    ctx.status = [&](const std::string& t) { texts.push_back(t); };
    // The stop answers yes only when exactly two status texts have arrived, that is after flange
    // 2, so the third flange is never reported.
    ctx.stop = [&] { return texts.size() == 2; };
    // A stop returns 0 and drops the flanges already read, so the caller finds no root. The file
    // stays open and is the caller's to close.
    EXPECT_EQ(ExpRPart(&part, f, 0, ctx), 0);
    std::fclose(f);
    EXPECT_EQ(part.Root(), nullptr);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Processed flange 2");
}

// Runs from path to path without naming an input kind. The 36 entities match the lines counted in
// the list with the thickness on: three flanges of twelve.
TEST_F(TextPart, ExportsThroughTheDriver) {
    const std::string in = Write("channel.3d", Channel(2.0));
    const std::string out = (dir / "channel.dxf").string();
    ExportContext ctx;
    ASSERT_TRUE(ExportFile(in, out, LoadOptions{1, 1}, ctx)) << ctx.error;
    EXPECT_EQ(ctx.entities, 36);
}

}  // namespace
