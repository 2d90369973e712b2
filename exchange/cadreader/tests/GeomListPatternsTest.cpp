// The own readers' geometry list into patterns, and the diagnostic export.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "exchange/cadreader/geometry/GeomListPatterns.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/floatgeom/GeomList.h"
#include "platform/core/Module.h"

namespace fg = floatgeom;
using cadreader::PatternRecogniser;

namespace {

// ForEach hands the lines over one by one through a callback, so they are copied into a vector
// that a test can size, index and loop over.
std::vector<pattern_space::pattern_line> LinesOf(const PatternRecogniser& r) {
    std::vector<pattern_space::pattern_line> out;
    r.Lines().ForEach([&](const pattern_space::pattern_line& l) { out.push_back(l); });
    return out;
}

std::vector<pattern_space::pattern_arc> ArcsOf(const PatternRecogniser& r) {
    std::vector<pattern_space::pattern_arc> out;
    r.Arcs().ForEach([&](const pattern_space::pattern_arc& a) { out.push_back(a); });
    return out;
}

TEST(GeomListPatterns, JoinedLinesShareTheVertexAndStyleGivesTheKind) {
    fg::GeomList list;
    // b begins where a ends, at (10, 0, 5), and c touches neither. The z of 5 is there to be
    // dropped, as only x and y are compared.
    fg::GeomElem a(0, 0, 5, 10, 0, 5), b(10, 0, 5, 10, 20, 5), c(30, 30, 0, 40, 35, 0);
    a.Set(0, 1, 1, 1, nullptr);
    b.Set(0, 1, 1, 1, nullptr);
    c.Set(0.5f, 3, 1, 1, nullptr);
    ASSERT_EQ(list.AddLine(a, fg::CHAIN_FIRST), 1);
    ASSERT_EQ(list.AddLine(b, fg::CHAIN_LAST), 1);
    ASSERT_EQ(list.AddLine(c, fg::CHAIN_SINGLE), 1);
    PatternRecogniser rec;
    cadreader::GeomListGeometry(list).AppendTo(rec);
    const auto lines = LinesOf(rec);
    ASSERT_EQ(lines.size(), 3u);
    int kinds[2] = {0, 0};
    bool fromVertex = false;
    for (const auto& l : lines) {
        // The kind is used directly as an index, so a kind other than 0 or 1 would write outside
        // the array.
        ++kinds[l.kind];
        // A pattern line holds its start and the offset to its end: b from (10, 0) to (10, 20)
        // becomes start (10, 0) with dx 0 and dy 20.
        if (l.start.x == 10 && l.start.y == 0 && l.dx == 0 && l.dy == 20) fromVertex = true;
    }
    EXPECT_TRUE(fromVertex);  // the second line starts at the shared vertex
    EXPECT_EQ(kinds[0], 2);   // style 1: contour
    EXPECT_EQ(kinds[1], 1);   // style 3: a selected line type
    EXPECT_EQ(rec.Count(), 3u);
}

TEST(GeomListPatterns, ArcsTakeCentreRadiusStartAndPositiveSweep) {
    struct Case {
        float cx, cy, sx, sy, ex, ey;
        bool mirrored;
        float radius, start, sweep;
    };
    const float pi = 3.14159265f;
    // The sweep runs counter-clockwise from start to end. In the second row the start (0, 2) lies
    // at pi/2 and the end (2, 0) at 0, so the way round is three quarters, 1.5 pi, and not a
    // negative quarter.
    const Case cases[] = {
        {1, 1, 4, 1, 1, 4, false, 3, 0, pi / 2},
        {0, 0, 0, 2, 2, 0, false, 2, pi / 2, 1.5f * pi},
        // The chain mirrors: clockwise from (3, 0) to (0, -3), held turned
        // round as the quarter from -pi/2.
        {0, 0, 3, 0, 0, 3, true, 3, -pi / 2, pi / 2},
    };
    for (const Case& k : cases) {
        // The first nine numbers are the matrix, here diagonal with -1 for y, so the start (3, 0)
        // stays and the end (0, 3) goes to (0, -3).
        fg::Transform3d flip(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 0);
        fg::GeomList list;
        fg::GeomArc arc(k.cx, k.cy, k.sx, k.sy, k.ex, k.ey, 0);
        arc.Set(0, 1, 1, 1, k.mirrored ? &flip : nullptr);
        ASSERT_EQ(list.AddArc(arc, fg::CHAIN_SINGLE), 1);
        PatternRecogniser rec;
        cadreader::AppendGeomListToPatterns(list, rec);
        const auto arcs = ArcsOf(rec);
        ASSERT_EQ(arcs.size(), 1u);
        // The flip negates the centre's y as well. The mirrored row has its centre at 0, so a new
        // row with another centre would be covered too.
        const float cy = k.mirrored ? -k.cy : k.cy;
        EXPECT_FLOAT_EQ(arcs[0].centre.x, k.cx);
        EXPECT_FLOAT_EQ(arcs[0].centre.y, cy);
        EXPECT_NEAR(arcs[0].radius, k.radius, 1e-5);
        EXPECT_NEAR(arcs[0].start, k.start, 1e-5);
        EXPECT_NEAR(arcs[0].sweep, k.sweep, 1e-5);
        EXPECT_EQ(arcs[0].kind, 0);
    }
}

// An arc and a mirrored arc of one circle (as an IGES drawing's matrix or a
// block of x scale -1 gives): 0 to 90 degrees, and 180 to 270 mirrored in x
// to 270 to 360. They join into the half circle from -90 degrees; the
// mirrored one was lost.
TEST(GeomListPatterns, AMirroredArcJoinsItsNeighbour) {
    fg::Transform3d flip(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    fg::GeomList list;
    // The mirrored arc runs from (-10, 0) to (0, -10). The flip takes these to (10, 0) and (0,
    // -10), so it meets the plain arc at (10, 0). Both are added as single chains, so the join
    // must come from the geometry and not from the chain flags.
    fg::GeomArc plain(0, 0, 10, 0, 0, 10, 0), mirrored(0, 0, -10, 0, 0, -10, 0);
    plain.Set(0, 1, 1, 1, nullptr);
    mirrored.Set(0, 1, 1, 1, &flip);
    ASSERT_EQ(list.AddArc(plain, fg::CHAIN_SINGLE), 1);
    ASSERT_EQ(list.AddArc(mirrored, fg::CHAIN_SINGLE), 1);
    PatternRecogniser rec;
    cadreader::AppendGeomListToPatterns(list, rec);
    const auto arcs = ArcsOf(rec);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs[0].start, -3.14159265f / 2, 1e-5);
    EXPECT_NEAR(arcs[0].sweep, 3.14159265f, 1e-5);
}

TEST(GeomListPatterns, TinyArcsAddNothingAndLonePointsArePoints) {
    fg::GeomList list;
    ASSERT_EQ(list.AddPoint(fg::Point3d(7, 8, 9), 3, 1, 0), 1);
    PatternRecogniser alone;
    cadreader::AppendGeomListToPatterns(list, alone);
    ASSERT_EQ(alone.Points().Size(), 1u);
    alone.Points().ForEach([](const pattern_space::pattern_point& p) {
        EXPECT_EQ(p.point.x, 7);
        EXPECT_EQ(p.point.y, 8);
    });
    EXPECT_EQ(alone.Count(), 1u);

    fg::GeomList tiny;
    fg::GeomArc arc(0, 0, 0.0000005f, 0, 0, 0.0000005f, 0);
    ASSERT_EQ(tiny.AddArc(arc, fg::CHAIN_SINGLE), 1);
    // One arc counts as three entries. This shows that the list did take the arc of radius
    // 0.0000005, so the zero below comes from the conversion and not from a refused add.
    ASSERT_EQ(tiny.GetCount(), 3);
    PatternRecogniser rec;
    cadreader::AppendGeomListToPatterns(tiny, rec);
    EXPECT_EQ(rec.Count(), 0u);

    fg::GeomList empty;
    PatternRecogniser none;
    cadreader::AppendGeomListToPatterns(empty, none);
    EXPECT_EQ(none.Count(), 0u);
}

TEST(GeomListPatterns, ChainsOfMixedElementsAllArrive) {
    // Line, arc and line in one chain, a lone point between two chains.
    fg::GeomList list;
    // The elements meet end to end: a stops at (10, 0), the half circle b about (10, 5) leads on
    // to (10, 10), and c starts there.
    fg::GeomElem a(0, 0, 0, 10, 0, 0), c(10, 10, 0, 0, 10, 0), d(50, 50, 0, 60, 50, 0);
    fg::GeomArc b(10, 5, 10, 0, 10, 10, 0);
    list.AddLine(a, fg::CHAIN_FIRST);
    list.AddArc(b, fg::CHAIN_INTERIOR);
    list.AddLine(c, fg::CHAIN_LAST);
    list.AddPoint(fg::Point3d(-5, -5, 0), 3, 1, 0);
    list.AddLine(d, fg::CHAIN_SINGLE);
    PatternRecogniser rec;
    cadreader::AppendGeomListToPatterns(list, rec);
    // The results of the adds above are not tested one by one; an element refused there would show
    // up here as a count that is too low.
    EXPECT_EQ(LinesOf(rec).size(), 3u);
    ASSERT_EQ(ArcsOf(rec).size(), 1u);
    EXPECT_NEAR(ArcsOf(rec)[0].radius, 5, 1e-5);
    EXPECT_EQ(rec.Points().Size(), 1u);
}

TEST(GeomListPatterns, TestFuncIsExportedAndLeavesNothingBehind) {
    win::HMODULE module = win::LoadLibrary("CadReader.dll");
    ASSERT_NE(module, nullptr) << plat::LastModuleError();
    auto testFunc = plat::GetProc<int (*)()>(module, "TestFunc");
    ASSERT_NE(testFunc, nullptr);
    const auto before = std::filesystem::current_path();
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(before)) files.push_back(e.path());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Called twice, so that state left by the first call would show in the second. Both calls fall
    // between the start and the end of the capture, so output from either one counts.
    EXPECT_EQ(testFunc(), 1);
    EXPECT_EQ(testFunc(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::vector<std::filesystem::path> after;
    for (const auto& e : std::filesystem::directory_iterator(before)) after.push_back(e.path());
    EXPECT_EQ(after.size(), files.size());
    // The module is released last, since testFunc points into it and must not be called after
    // this.
    win::FreeLibrary(module);
}

}  // namespace
