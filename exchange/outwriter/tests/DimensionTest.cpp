// Dimensions: the linear kinds' construction points and DXF (the worked
// numbers, the stubs kept clear of the text without turning round), the
// dimension section reader, the DXF primitives, and whole DXF files with
// their blocks and DIMENSION entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/outwriter/DimList.h"
#include "exchange/outwriter/DimPrimitives.h"
#include "exchange/outwriter/DimRecord.h"
#include "exchange/outwriter/DimScreen.h"
#include "exchange/outwriter/DxfWriter.h"
#include "exchange/outwriter/ExportDriver.h"
#include "lib/importgeom/GeomList.h"

using namespace outwriter;

namespace {

// What a write into a memory stream gives, as lines without CR LF.
template <class Fn>
std::vector<std::string> Lines(Fn&& fn) {
    // open_memstream allocates the buffer and keeps buf and size up to date only on a flush or
    // close, so neither may be read until fclose has run.
    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    fn(f);
    std::fclose(f);
    std::vector<std::string> out;
    // The string copies the bytes, so the stream no longer depends on buf when it is freed below.
    // The explicit size keeps any zero byte that was written.
    std::istringstream in(std::string(buf, size));
    for (std::string l; std::getline(in, l);) {
        // getline splits at LF only, so the CR of a CR LF ending is still there and would make
        // comparisons such as == "LINE" fail.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    std::free(buf);
    return out;
}

// The (x, y) pairs of the LINE entities among the lines.
std::vector<std::vector<double>> LineEntities(const std::vector<std::string>& l) {
    std::vector<std::vector<double>> out;
    // A group code and its value stand on two lines, so the scan looks at pairs of neighbours and
    // stops one line before the end.
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
        if (l[i] == "  0" && l[i + 1] == "LINE") {
            std::vector<double> v;
            // The scan ends at the fourth coordinate, not at the next entity. It relies on a LINE
            // having its four values in the order x1, y1, x2, y2, the order in which the tests
            // read them.
            for (std::size_t k = i; k < l.size() && v.size() < 4; ++k)
                if (l[k] == " 10" || l[k] == " 20" || l[k] == " 11" || l[k] == " 21") v.push_back(std::stod(l[k + 1]));
            out.push_back(v);
        }
    return out;
}

// Fills in only the five fields shown; the rest keep DimRecord's defaults. Despite its name it
// also serves as the start for notes, radii, datums and ordinates, whose tests then set dimDist,
// radius or the flags.
DimRecord Linear(int type, Point2d p1, Point2d p2, Point2d t, double h = 1.0) {
    DimRecord r;
    r.dimType = type;
    r.p1 = p1;
    r.p2 = p2;
    r.textPt = t;
    r.textHeight = h;
    return r;
}

// A leader note (kind 7) whose text "ABC" is the first of `list`'s texts.
DimRecord LeaderNote(DimList& list) {
    // The index set below is fixed at 1 and text indices count from 1, so the list must hold no
    // text yet; otherwise the note would show an earlier one.
    list.Texts().Append("ABC");
    DimRecord note = Linear(7, {0, 0}, {0, 0}, {10, 5}, 1.5);
    // A positive distance puts the start of the shoulder to the right of the text point: 10 + 4 =
    // 14. The radius tests use -2 for the left side.
    note.dimDist = 4;
    note.indexToTextList = 1;
    return note;
}

// The tolerance of 1e-5 suits computed points. Coordinates read back from DXF are rounded to four
// decimals and are compared with 1e-4, or exactly where the decimals come out even.
void ExpectPoint(const Point2d& p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x(), x, 1e-5) << what;
    EXPECT_NEAR(p.y(), y, 1e-5) << what;
}

TEST(LinearDimension, TheHorizontalWorkedExample) {
    const DimRecord r = Linear(1, {0, 0}, {10, 0}, {5, 5});
    Point2d P[12];
    // The twelve points go in pairs: 0-1 and 2-3 are the witness lines, 4-5 and 6-7 the two halves
    // of the dimension line, 8-9 and 10-11 the barbs. Points 4 and 6 are also the arrow tips.
    r.HorizontalPoints(P);
    // With h = 1 a witness line starts 0.2h off the measured point and runs 0.2h past the
    // dimension line, here from 0.2 to 5 + 0.2.
    ExpectPoint(P[0], 0, 0.2, "witness 1 start");
    ExpectPoint(P[1], 0, 5.2, "witness 1 end");
    ExpectPoint(P[3], 10, 5.2, "witness 2 end");
    // The computed half runs right up to the text point. The gap for the text is cut only when the
    // DXF is written.
    ExpectPoint(P[5], 5, 5, "to the text");
    // An arrow is 0.6h long: 0.6 * 0.9659 = 0.57954 along the line and 0.6 * 0.2588 = 0.15528 to
    // each side of y = 5.
    ExpectPoint(P[8], 0.57954, 5.15528, "barb");
    ExpectPoint(P[11], 9.42046, 4.84472, "barb");

    // Without a screen and with a file the record is written as DXF. The text list may be null
    // here because kind 1 shows its measured value, not a stored text.
    const auto dxf = Lines([&](std::FILE* f) { EXPECT_EQ(r.DrawOrWrite(nullptr, f, nullptr), 1); });
    const auto lines = LineEntities(dxf);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (std::vector<double>{0, 0.2, 0, 5.2}));
    // The value counts as six characters of 2/3 h each, so w = 4 and each half ends 2 short of the
    // text point: 5 - 2 = 3 and 5 + 2 = 7.
    EXPECT_EQ(lines[2], (std::vector<double>{0, 5, 3, 5})) << "the gap of the text (w = 4)";
    EXPECT_EQ(lines[3], (std::vector<double>{10, 5, 7, 5}));
    // Joined into one string so that a search can cover several codes and values in a row and thus
    // check their order too.
    const std::string all = [&] {
        std::string s;
        for (const auto& l : dxf) s += l + "\n";
        return s;
    }();
    // A SOLID takes the two barbs first and the tip third. The computed 0.57954 and 5.15528 appear
    // rounded to four decimals.
    EXPECT_NE(all.find("SOLID\n  8\n0\n  6\nBYBLOCK\n 62\n      0\n 10\n0.5795\n 20\n5.1553\n 30\n0.0\n 11\n0.5795\n 21\n"
                       "4.8447\n 31\n0.0\n 12\n0.0000\n 22\n5.0000"),
              std::string::npos);
    // The value is written with four decimals, so it has seven characters: 5 - 7 * 2/3 = 0.3333 is
    // its left start, and 5 - h/2 = 4.5 its base. The second point is the text point itself.
    EXPECT_NE(all.find(" 10\n0.3333\n 20\n4.5000\n 30\n0.0\n 40\n1.000\n  1\n10.0000\n 72\n      1\n 11\n5.0000\n 21\n5.0000"),
              std::string::npos);
    EXPECT_EQ(all.find(" 50\n"), std::string::npos) << "no rotation for kind 1";
}

// A screen that keeps what a kind draws on it.
struct RecordingDimScreen final : DimScreen {
    std::vector<std::vector<double>> lines;  // x1 y1 x2 y2
    std::vector<std::vector<double>> arrows;  // tip x y, size
    std::vector<std::string> texts;
    std::vector<Point2d> textPositions;
    int arcs = 0;
    void Line(const Point2d& p, const Point2d& q) override { lines.push_back({p.x(), p.y(), q.x(), q.y()}); }
    // The direction is dropped, so tests with this screen check where an arrow sits and how many
    // there are, not which way it points.
    void Arrow(const Point2d& tip, double size, const Vector2d&) override {
        arrows.push_back({tip.x(), tip.y(), size});
    }
    // Only the string and its position are kept; the two sizes and the last number are not checked
    // by tests that use this screen.
    void Text(const std::string& text, double, double, const Point2d& position, double) override {
        texts.push_back(text);
        textPositions.push_back(position);
    }
    void Arc(const Point2d&, double, double, double) override { ++arcs; }
};

// On a screen the worked example shows its witness and dimension lines
// whole, the barbs as lines and the value, and writes nothing.
TEST(LinearDimension, TheHorizontalWorkedExampleOnAScreen) {
    const DimRecord r = Linear(1, {0, 0}, {10, 0}, {5, 5});
    RecordingDimScreen screen;
    EXPECT_EQ(r.DrawOrWrite(&screen, nullptr, nullptr), 1);
    // Two witness lines, two halves of the dimension line and two barb lines for each of the two
    // arrows. The assertion must stop the test here, since the loop below indexes the recorded
    // lines.
    ASSERT_EQ(screen.lines.size(), 8u);
    const std::vector<std::vector<double>> want = {{0, 0.2, 0, 5.2}, {10, 0.2, 10, 5.2}, {0, 5, 5, 5}, {10, 5, 5, 5},
                                                   {0, 5, 0.57954, 5.15528}, {0, 5, 0.57954, 4.84472},
                                                   {10, 5, 9.42046, 5.15528}, {10, 5, 9.42046, 4.84472}};
    for (std::size_t i = 0; i < want.size(); ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(screen.lines[i][k], want[i][k], 1e-5) << "line " << i;
    // The screen value has three decimals where the DXF has four. Its six characters at 2/3 h give
    // the 4 by which the start lies left of the text point.
    ASSERT_EQ(screen.texts, std::vector<std::string>{"10.000"});
    ExpectPoint(screen.textPositions[0], 5 - 4, 4.5, "the value, centred on the text point");
}

// The note and radial kinds draw on a screen a line for each line of their
// block (the block's shoulder leaves the text a gap, the screen's runs
// whole), an arrow where the block has a SOLID, and their text.
TEST(NoteDimensions, TheScreenShowsWhatTheBlockHolds) {
    DimList list;
    DimRecord note = LeaderNote(list);
    // The centre is the origin and the text lies at (20, 0); the distance of -2 starts the
    // shoulder at x = 18, on the side facing the circle.
    DimRecord radius = Linear(13, {0, 0}, {0, 0}, {20, 0}, 2.5);
    radius.radius = 5;
    radius.dimDist = -2;
    DimRecord diameter = radius;
    diameter.dimType = 14;
    diameter.textPt = Point2d(-3, 9);
    // Pointers rather than copies, so that the note can be recognised by its address further down.
    for (const DimRecord* r : {&note, &radius, &diameter}) {
        SCOPED_TRACE(r->dimType);
        RecordingDimScreen screen;
        EXPECT_EQ(r->DrawOrWrite(&screen, nullptr, &list.Texts()), 1);
        const auto block = Lines([&](std::FILE* f) { EXPECT_EQ(r->DrawOrWrite(nullptr, f, &list.Texts()), 1); });
        const auto lines = LineEntities(block);
        // Only the number of lines is compared for each kind, because the shoulder in the block is
        // cut at the text and the one on the screen is not.
        ASSERT_EQ(screen.lines.size(), lines.size());
        ASSERT_FALSE(lines.empty());
        if (r == &note) {
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(screen.lines[1][k], lines[1][k], 1e-4) << "the leader";
        }
        // count compares whole lines, so it finds the entity name itself and not a longer word
        // that contains it.
        EXPECT_EQ(screen.arrows.size(), static_cast<std::size_t>(std::count(block.begin(), block.end(), "SOLID")));
        EXPECT_EQ(screen.texts.size(), static_cast<std::size_t>(std::count(block.begin(), block.end(), "TEXT")));
        EXPECT_FALSE(screen.texts.empty());
    }
}

TEST(LinearDimension, WriteLinearWritesTheTwelvePointsAsTheyAre) {
    // The DXF writer of the linear kinds exists under its own name.
    const DimRecord r = Linear(1, {0, 0}, {10, 0}, {5, 5});
    Point2d P[12];
    // Point i is (i, 2i), so any coordinate in the output tells which of the twelve points it came
    // from.
    for (int i = 0; i < 12; ++i) P[i] = Point2d(i, 2 * i);
    P[7] = P[6];  // a part the gap took whole
    // The value is passed in separately and is not measured from the points. 12.5 is exact as a
    // float, so it prints as 12.5000.
    const auto dxf = Lines([&](std::FILE* f) { EXPECT_EQ(r.WriteLinear(f, P, 12.5f), 1); });
    const auto lines = LineEntities(dxf);
    // Three and not four: the part from point 6 to point 7 has no length and is left out. The two
    // witness lines and the first half remain.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (std::vector<double>{0, 0, 1, 2}));
    EXPECT_EQ(lines[1], (std::vector<double>{2, 4, 3, 6}));
    EXPECT_EQ(lines[2], (std::vector<double>{4, 8, 5, 10}));
    std::string all;
    for (const auto& l : dxf) all += l + "\n";
    // The first arrow is made of points 8, 9 and 4: both barbs, then the end of the dimension line
    // as its tip.
    EXPECT_NE(all.find(" 10\n8.0000\n 20\n16.0000\n 30\n0.0\n 11\n9.0000\n 21\n18.0000\n 31\n0.0\n 12\n4.0000\n 22\n8.0000"),
              std::string::npos) << all;
    EXPECT_NE(all.find("  1\n12.5000\n"), std::string::npos) << "four decimals";
    // Without a file nothing is written and the result is 0.
    EXPECT_EQ(r.WriteLinear(nullptr, P, 1.0f), 0);
}

TEST(LinearDimension, StubsLoseOnlyWhatTheTextCoversAndNeverTurnRound) {
    // Every case measures 10 with h = 1, so the text is 4 wide and covers t.x - 2 to t.x + 2. The
    // right stub runs from 10 to 11.8. At 15 the text begins at 13 and misses it, at 12.5 it
    // begins at 10.5 and shortens it, and at 11 it covers 9 to 13 and so the whole stub.
    struct Case {
        int type;
        Point2d t;
        std::vector<std::vector<double>> parts;  // the dimension line's parts in DXF
    } cases[] = {
        // Outside on the right: both stubs whole (the text lies beyond them).
        {1, {15, 5}, {{0, 5, -1.8, 5}, {10, 5, 11.8, 5}}},
        // Close to the stub: the right one ends where the text begins.
        {1, {12.5, 5}, {{0, 5, -1.8, 5}, {10, 5, 10.5, 5}}},
        // Over the stub: it is left out, never drawn backwards.
        {1, {11, 5}, {{0, 5, -1.8, 5}}},
        // On a witness line: inside for both rules; the right part is gone.
        {1, {10, 5}, {{0, 5, 8, 5}}},
        // Aligned outside: the stubs stay (the literal rule reversed them).
        {3, {15, 5}, {{0, 5, -1.8, 5}, {10, 5, 11.8, 5}}},
        // Aligned inside: 2h shorter each.
        {3, {5, 5}, {{0, 5, 3, 5}, {10, 5, 7, 5}}},
    };
    for (const Case& c : cases) {
        const DimRecord r = Linear(c.type, {0, 0}, {10, 0}, c.t);
        const auto lines = LineEntities(Lines([&](std::FILE* f) { r.DrawOrWrite(nullptr, f, nullptr); }));
        // The two witness lines come first, so the parts of the dimension line start at index 2.
        // The assertion keeps the loop below from reading past the end when a part is missing.
        ASSERT_EQ(lines.size(), 2 + c.parts.size()) << c.type << " at " << c.t.x();
        for (std::size_t i = 0; i < c.parts.size(); ++i)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(lines[2 + i][k], c.parts[i][k], 1e-4) << c.t.x() << " part " << i;
    }
}

TEST(LinearDimension, VerticalAlignedAndDegenerate) {
    // The horizontal example with x and y exchanged, so the same 0.2, 0.57954 and 5.15528 return
    // in the other coordinate.
    const DimRecord v = Linear(2, {0, 0}, {0, 10}, {5, 5});
    Point2d P[12];
    v.VerticalPoints(P);
    ExpectPoint(P[0], 0.2, 0, "witness");
    ExpectPoint(P[8], 5.15528, 0.57954, "barb");
    const auto vl = LineEntities(Lines([&](std::FILE* f) { v.DrawOrWrite(nullptr, f, nullptr); }));
    ASSERT_EQ(vl.size(), 4u);
    // Along a vertical line the text takes up its height and not its width, so the half ends at 5
    // - 1 = 4 and not at 5 - 2 = 3.
    EXPECT_EQ(vl[2], (std::vector<double>{5, 0, 5, 4})) << "one text height below the text";

    const DimRecord a = Linear(3, {0, 0}, {10, 10}, {0, 10});
    // The call can fail, and the points are used right below, so the test must not go on without
    // them.
    ASSERT_TRUE(a.AlignedPoints(P));
    // The dimension line runs parallel to the segment through the text.
    const double dx = P[6].x() - P[4].x(), dy = P[6].y() - P[4].y();
    // The measured segment rises at 45 degrees, so a parallel dimension line has equal steps in x
    // and y.
    EXPECT_NEAR(dx, dy, 1e-9);
    // Points 4 and 6 are the ends of the dimension line; their distance must equal the measured
    // length, the square root of 10 * 10 + 10 * 10.
    EXPECT_NEAR(std::hypot(dx, dy), std::sqrt(200.0), 1e-9);
    const auto al = Lines([&](std::FILE* f) { a.DrawOrWrite(nullptr, f, nullptr); });
    EXPECT_NE(std::find(al.begin(), al.end(), "14.1421"), al.end());

    // Equal end points give an aligned dimension no direction. It must return 0 without writing a
    // single line, so that no half entity gets into the file.
    const DimRecord none = Linear(3, {2, 2}, {2, 2}, {5, 5});
    const auto nl = Lines([&](std::FILE* f) { EXPECT_EQ(none.DrawOrWrite(nullptr, f, nullptr), 0); });
    EXPECT_TRUE(nl.empty());
}

TEST(DimensionPrimitives, ArrowCornersAnglesAndTheFontEscapement) {
    Point2d c[3];
    // The direction is the way the arrow points, so the barbs lie behind the tip: 0.9659 back and
    // 0.2588 to either side, the left one first. The factors have just these four decimals; cos 15
    // degrees = 0.965926 would miss the tolerance of 1e-5.
    DimArrowCorners({0, 0}, 1.0, Vector2d(1, 0), c);
    ExpectPoint(c[0], -0.9659, 0.2588, "first barb");
    ExpectPoint(c[1], 0, 0, "tip");
    ExpectPoint(c[2], -0.9659, -0.2588, "second barb");
    // Two equal points, like the zero vector below, have no direction; the angle is defined as
    // exactly 0, so callers need no check of their own.
    EXPECT_EQ(DimDirectionAngle({1, 1}, {1, 1}), 0.0);
    EXPECT_NEAR(DimDirectionAngle({0, 0}, {0, 1}), M_PI / 2, 1e-12);
    EXPECT_EQ(DimVectorAngle(Vector2d(0, 0)), 0.0);
    // The output point by the escapement (t = 10): screen y runs down.
    struct Case {
        double degrees;
        bool print;
        // The escapement is in tenths of a degree. Print adds half a turn to the upright angles:
        // 90 + 180 = 270 gives 2700, and 300 + 180 - 360 = 120 gives 1200. The offsets go by the
        // range of the angle, not by its sine: 300 degrees gives a full 10 and 0, not 8.66 and 5.
        int escapement, dx, dy;
    } cases[] = {
        {0, false, 0, 0, -10},      // one text height above the anchor
        {90, false, 900, -10, 0},   // one text height left of it
        {180, false, 1800, 0, 10},
        {270, false, 2700, 10, 0},
        {0, true, 0, 0, 10},
        {90, true, 2700, -10, 0},   // printed upright: turned half a turn
        {300, true, 1200, 10, 0},
    };
    for (const Case& k : cases) {
        const FontPlacement p = FontTextPlacement(static_cast<float>(k.degrees * M_PI / 180), 10, k.print);
        // The angle goes in as a float in radians, so the conversion back can land one tenth of a
        // degree off; the whole-number offsets must match exactly.
        EXPECT_NEAR(p.escapement, k.escapement, 1) << k.degrees << (k.print ? " print" : "");
        EXPECT_EQ(p.dx, k.dx) << k.degrees;
        EXPECT_EQ(p.dy, k.dy) << k.degrees;
    }
}

// The TEXT entities among the lines: first point, text, rotation ("" none).
struct TextEntity {
    // The point is the first one (codes 10 and 20); the alignment point is not kept. The rotation
    // stays a string so that a missing code can be told from a written zero.
    double x, y;
    std::string text, rotation;
};
std::vector<TextEntity> TextEntities(const std::vector<std::string>& l) {
    std::vector<TextEntity> out;
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
        if (l[i] == "  0" && l[i + 1] == "TEXT") {
            TextEntity t{0, 0, "", ""};
            // Steps over code and value together, so a text that happens to look like a group code
            // is not taken for one, and stops at the next entity.
            for (std::size_t k = i + 2; k + 1 < l.size() && l[k] != "  0"; k += 2) {
                if (l[k] == " 10") t.x = std::stod(l[k + 1]);
                if (l[k] == " 20") t.y = std::stod(l[k + 1]);
                if (l[k] == "  1") t.text = l[k + 1];
                if (l[k] == " 50") t.rotation = l[k + 1];
            }
            out.push_back(t);
        }
    return out;
}

TEST(NoteDimensions, LeaderNotesFreeTextsRadiusAndDiameter) {
    DimList list;
    DimRecord note = LeaderNote(list);
    auto l = Lines([&](std::FILE* f) { EXPECT_EQ(note.DrawOrWrite(nullptr, f, &list.Texts()), 1); });
    auto lines = LineEntities(l);
    ASSERT_EQ(lines.size(), 2u);
    // The shoulder is written from its outer end at 10 + 4 = 14 back towards the text, and stops
    // at 12.6 to leave the text its gap.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(lines[0][k], (std::vector<double>{14, 5, 12.6, 5})[k], 1e-4) << "shoulder";
    EXPECT_EQ(lines[1], (std::vector<double>{0, 0, 14, 5})) << "leader";
    // Without a shoulder the leader stops 2h before the text.
    note.dimDist = 0;
    lines = LineEntities(Lines([&](std::FILE* f) { note.DrawOrWrite(nullptr, f, &list.Texts()); }));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(std::hypot(10 - lines[1][2], 5 - lines[1][3]), 3.0, 1e-4);
    // The shoulder is still written when its distance is 0, so the leader stays the second line of
    // the block.
    EXPECT_EQ(lines[0][0], lines[0][2]) << "a zero-length shoulder";
    // A shoulder start on the arrow point: nothing.
    note.p1 = Point2d(10, 5);
    EXPECT_EQ(note.DrawOrWrite(nullptr, nullptr, &list.Texts()), 0);

    DimRecord text = Linear(16, {0, 0}, {0, 0}, {0, 0}, 2);
    // Uses the "ABC" that LeaderNote stored in the same list.
    text.indexToTextList = 1;
    const auto texts = TextEntities(Lines([&](std::FILE* f) { text.DrawOrWrite(nullptr, f, &list.Texts()); }));
    ASSERT_EQ(texts.size(), 1u);
    // The text is turned by 180 degrees, so its start lies right of and above the text point: 3
    // characters * 2/3 * 2 = 4 and half the height = 1.
    EXPECT_NEAR(texts[0].x, 4, 1e-4);
    EXPECT_NEAR(texts[0].y, 1, 1e-4);
    EXPECT_EQ(texts[0].rotation, "180.0000");

    DimRecord radius = Linear(13, {0, 0}, {0, 0}, {20, 0}, 2.5);
    radius.radius = 5;
    radius.dimDist = -2;
    Point2d q[3];
    // Needs textPt and dimDist set; the shoulder starts at 20 - 2 = 18 and runs on towards the
    // text.
    radius.LeaderPoints(q);
    ExpectPoint(q[1], 18, 0, "shoulder start");
    ExpectPoint(q[2], 18.66667, 0, "shoulder end");
    l = Lines([&](std::FILE* f) { EXPECT_EQ(radius.DrawOrWrite(nullptr, f, nullptr), 1); });
    // The number is padded to six characters, which explains the leading blank; " 5.000" takes the
    // same room as "10.000" of the diameter below.
    EXPECT_EQ(TextEntities(l).at(0).text, " 5.000 RAD");
    // The arrow at N = (5, 0) points outwards: its barbs lie inside the circle.
    const auto solid = std::find(l.begin(), l.end(), "SOLID");
    ASSERT_NE(solid, l.end());
    // Eight lines after the entity name stands the x of the first corner, since layer, linetype,
    // colour and code 10 come between. That corner is a barb, so a value below the radius puts it
    // inside the circle.
    EXPECT_LT(std::stod(*(solid + 8)), 5.0);
    // A small circle: no line through the centre, the arrow points inwards.
    radius.radius = 1;
    l = Lines([&](std::FILE* f) { radius.DrawOrWrite(nullptr, f, nullptr); });
    for (const auto& line : LineEntities(l)) EXPECT_FALSE(line[0] == 0 && line[1] == 0) << "from the centre";
    EXPECT_GT(std::stod(*(std::find(l.begin(), l.end(), "SOLID") + 8)), 1.0);

    DimRecord diameter = radius;
    diameter.dimType = 14;
    // The copy was taken from the small circle, so the radius has to be set back to 5; the shown
    // value is the diameter, 2 * 5 = 10.
    diameter.radius = 5;
    l = Lines([&](std::FILE* f) { EXPECT_EQ(diameter.DrawOrWrite(nullptr, f, nullptr), 1); });
    EXPECT_EQ(TextEntities(l).at(0).text, "10.000 DIA");
    EXPECT_EQ(std::count(l.begin(), l.end(), "SOLID"), 2) << "an arrow at each side";
}

TEST(NoteDimensions, DatumAndOrdinatesMeasureFromTheListsDatum) {
    DimRecord datum = Linear(10, {2, 3}, {0, 0}, {20, 8}, 1.5);
    // Writing a datum has a side effect: it stores its p1 as the static origin from which
    // ordinates measure. That origin outlives this record and this test.
    auto l = Lines([&](std::FILE* f) { EXPECT_EQ(datum.DrawOrWrite(nullptr, f, nullptr), 1); });
    ExpectPoint(DimRecord::DatumOrigin(), 2, 3, "set by the datum");
    auto lines = LineEntities(l);
    ASSERT_EQ(lines.size(), 2u);
    // The datum draws one line to the right and one upwards, each starting 0.2h = 0.3 off its
    // point.
    EXPECT_EQ(lines[0], (std::vector<double>{2.3, 3, 11, 3}));
    EXPECT_EQ(lines[1], (std::vector<double>{2, 3.3, 2, 7.2}));
    auto texts = TextEntities(l);
    ASSERT_EQ(texts.size(), 2u);
    // Each text has one coordinate from the text point and the other from the datum, (20, 3) and
    // (2, 8), and starts 3h = 4.5 left and h/2 = 0.75 below: 15.5 and 2.25, then -2.5 and 7.25.
    EXPECT_NEAR(texts[0].x, 15.5, 1e-4);
    EXPECT_NEAR(texts[0].y, 2.25, 1e-4);
    EXPECT_NEAR(texts[1].x, -2.5, 1e-4);
    EXPECT_NEAR(texts[1].y, 7.25, 1e-4);

    struct Case {
        DimRecord r;
        std::vector<std::vector<double>> lines;
        double tx, ty;
        std::string text, rotation;
    };
    // Kind 11 measures along x, 12 - 2 = 10; kind 12 below measures along y, 9 - 3 = 6.
    DimRecord x = Linear(11, {12, 3}, {0, 0}, {12, 10}, 1.5);
    DimRecord jog = Linear(11, {12, 3}, {0, 0}, {15, 14}, 1.5);
    // The first run goes up to y = 4. A slanted run then covers the 3 units to x = 15 at 45
    // degrees, upwards to y = 7 with flag 1 and downwards to y = 1 with flag 2, and the last run
    // climbs to the text.
    jog.dimDist = 4;
    jog.dimFlags = 1;
    DimRecord down = jog;
    down.dimFlags = 2;
    DimRecord y = Linear(12, {5, 9}, {0, 0}, {15, 9}, 1.5);
    const Case cases[] = {
        {x, {{12, 3.3, 12, 6.4}}, 11.25, 13, "10.000", "270.0000"},
        {jog, {{12, 3.3, 12, 4}, {12, 4, 15, 7}, {15, 7, 15, 10.7}}, 14.25, 17, "10.000", "270.0000"},
        {down, {{12, 3.3, 12, 4}, {12, 4, 15, 1}, {15, 1, 15, 10.7}}, 14.25, 17, "10.000", "270.0000"},
        {y, {{5.3, 9, 11.7, 9}}, 12, 8.25, " 6.000", ""},
    };
    for (const Case& c : cases) {
        // Each in a list of its own after the datum: the pass starts from it.
        DimList list;
        list.Append(c.r);
        // The datum comes after the ordinate on purpose: the order in the list must not matter.
        list.Append(datum);
        // A stale origin, as an earlier list could leave it. If the pass did not look for its own
        // datum first, the x value would be measured from 100 instead of 2.
        DimRecord::SetDatumOrigin(Point2d(100, 100));
        l = Lines([&](std::FILE* f) { list.WriteBlocks(f); });
        lines = LineEntities(l);
        // The datum adds lines of its own after those of the ordinate, so the count is only a
        // lower limit for the loop below.
        ASSERT_GE(lines.size(), c.lines.size()) << c.r.dimType;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(lines[i][k], c.lines[i][k], 1e-4) << c.r.dimType << " line " << i;
        texts = TextEntities(l);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_NEAR(texts[0].x, c.tx, 1e-4);
        EXPECT_NEAR(texts[0].y, c.ty, 1e-4);
        EXPECT_EQ(texts[0].rotation, c.rotation);
        EXPECT_EQ(texts[1].rotation, "") << "the rotation is reset by every text";
    }
}

// The (start, end) degrees of the ARC entities.
std::vector<std::pair<double, double>> ArcEntities(const std::vector<std::string>& l) {
    std::vector<std::pair<double, double>> out;
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
        if (l[i] == "  0" && l[i + 1] == "ARC") {
            double s = 0, e = 0;
            for (std::size_t k = i + 2; k + 1 < l.size() && l[k] != "  0"; ++k) {
                if (l[k] == " 50") s = std::stod(l[k + 1]);
                if (l[k] == " 51") e = std::stod(l[k + 1]);
            }
            out.emplace_back(s, e);
        }
    return out;
}

TEST(AngleDimensions, TheWorkedExamples) {
    DimRecord r;
    r.dimType = 4;
    // p1 is the corner of the angle, p2 and p3 the ends of its sides along +x and +y. The text at
    // (6, 8) is 10 from the corner, and the arc goes through it with that radius.
    r.p1 = {0, 0};
    r.p2 = {10, 0};
    r.p3 = {0, 10};
    r.textPt = {6, 8};
    r.textHeight = 1;
    r.dimFlags = 1;
    struct Case {
        Point2d t;
        int flags;
        std::string text;
        std::vector<std::pair<double, double>> arcs;
    } cases[] = {
        // The arc is cut where it passes the text box.
        {{6, 8}, 1, "90.000", {{0, 47.6751}, {56.8614, 90}}},
        // The reflex angle: only two 15-degree stubs in the text's sector.
        {{6, 8}, 2, "270.000", {{0, 15}, {75, 90}}},
        // The text outside the right angle.
        {{-6, -8}, 1, "90.000", {{90, 105}, {-15, 360}}},
    };
    // Flag 1 gives the angle between the sides, flag 2 the rest of the turn, 360 - 90 = 270. With
    // the text on the far side the stubs lie outside the angle, each 15 degrees long: 90 to 105,
    // and -15 to 360, which on a circle is 345 to 360.
    for (const Case& c : cases) {
        r.textPt = c.t;
        r.dimFlags = static_cast<std::int8_t>(c.flags);
        const auto l = Lines([&](std::FILE* f) { EXPECT_EQ(r.DrawOrWrite(nullptr, f, nullptr), 1); });
        const auto arcs = ArcEntities(l);
        ASSERT_EQ(arcs.size(), c.arcs.size()) << c.text;
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            EXPECT_NEAR(arcs[i].first, c.arcs[i].first, 2e-3) << c.text << " arc " << i;
            EXPECT_NEAR(arcs[i].second, c.arcs[i].second, 2e-3) << c.text << " arc " << i;
        }
        const auto texts = TextEntities(l);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        const auto rays = LineEntities(l);
        ASSERT_EQ(rays.size(), 2u);
        // Both sides are drawn from the corner and run 0.2h past the arc, 10 + 0.2.
        EXPECT_EQ(rays[0], (std::vector<double>{0, 0, 10.2, 0}));
        EXPECT_EQ(rays[1], (std::vector<double>{0, 0, 0, 10.2}));
    }
    // The arrows of the first case: at (10, 0) along (0, -1).
    r.textPt = {6, 8};
    r.dimFlags = 1;
    const auto l = Lines([&](std::FILE* f) { r.DrawOrWrite(nullptr, f, nullptr); });
    const auto solid = std::find(l.begin(), l.end(), "SOLID");
    ASSERT_NE(solid, l.end());
    // The first barb lies behind the tip, so up from (10, 0) by 0.5795, and left of the direction
    // (0, -1), so out to 10 + 0.1553.
    EXPECT_EQ(*(solid + 8), "10.1553");
    EXPECT_EQ(*(solid + 10), "0.5795");
    // The value starts 4 left of and 0.5 below the text point, by the same rule as in the linear
    // kinds.
    EXPECT_NEAR(TextEntities(l)[0].x, 2, 1e-4);
    EXPECT_NEAR(TextEntities(l)[0].y, 7.5, 1e-4);
}

TEST(AngleDimensions, AnglesToTheAxes) {
    struct Case {
        // Kind 5 measures against the x axis and kind 6 against the y axis, and the line counts
        // without its sense: 210 degrees gives 30. Flag 2 takes the supplement, 180 - 30 = 150, or
        // for kind 6 180 - 60 = 120. With flag 0 nothing is drawn and the result is 0.
        int type, flags;
        double lineDegrees;
        std::string text;
    } cases[] = {{5, 1, 210, "30.000"}, {5, 2, 210, "150.000"}, {6, 2, 30, "120.000"}, {5, 0, 210, ""}};
    for (const Case& c : cases) {
        DimRecord r;
        r.dimType = c.type;
        r.dimFlags = static_cast<std::int8_t>(c.flags);
        r.p1 = {0, 0};
        r.p2 = {std::cos(c.lineDegrees * M_PI / 180) * 10, std::sin(c.lineDegrees * M_PI / 180) * 10};
        r.textPt = {3, 7};
        r.textHeight = 1;
        const auto l = Lines([&](std::FILE* f) { EXPECT_EQ(r.DrawOrWrite(nullptr, f, nullptr), c.text.empty() ? 0 : 1); });
        const auto texts = TextEntities(l);
        if (c.text.empty()) {
            EXPECT_TRUE(l.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text) << c.type << " flags " << c.flags;
    }
}

TEST(DimensionPrimitives, ClippingAtABox) {
    Box2d box;
    box.Set(Point2d(0, 0), Point2d(10, 10));
    Point2d p(2, 2), q(8, 8);
    // The result tells what happened to the segment: 0 for wholly inside, -1 for wholly outside, 2
    // when q was moved to the edge. The points are changed in place.
    EXPECT_EQ(DimClipSegment(p, q, box), 0);
    ExpectPoint(q, 8, 8, "unchanged");
    p = Point2d(-5, 2);
    q = Point2d(-1, 8);
    EXPECT_EQ(DimClipSegment(p, q, box), -1);
    p = Point2d(5, 5);
    q = Point2d(15, 5);
    EXPECT_EQ(DimClipSegment(p, q, box), 2);
    ExpectPoint(q, 10, 5, "moved to the right side");
    Point2d inside(5, 5);
    // Here only the second point moves: it goes from inside the box to where the segment from the
    // first point crosses the edge.
    EXPECT_EQ(DimClipToBox(Point2d(-5, 5), inside, box), 1);
    ExpectPoint(inside, 0, 5, "the crossing on p's side");
    // One bit for each side the point lies beyond; (-1, 11) is both left of the box and above it,
    // so two bits are set.
    EXPECT_EQ(DimOutcode(Point2d(-1, 11), box), 8 | 1);
    // Circles: far from the box (negative, the whole circle), inside it (0),
    // through it (from where it enters to where it leaves).
    std::vector<double> pairs;
    EXPECT_LT(DimCircleBoxCrossings(Point2d(50, 50), box, 2, &pairs), 0);
    EXPECT_EQ(pairs, (std::vector<double>{0, 2 * M_PI}));
    EXPECT_EQ(DimCircleBoxCrossings(Point2d(5, 5), box, 2, &pairs), 0);
    // The circle crosses the left side at (0, 3) and (0, 7). The part inside the box runs from 270
    // degrees through 0 to 90, and a full turn is added to the end so that each pair rises. The
    // vector is refilled, not extended, by each call.
    ASSERT_EQ(DimCircleBoxCrossings(Point2d(0, 5), box, 2, &pairs), 2);
    EXPECT_NEAR(pairs[0], 3 * M_PI / 2, 1e-9) << "enters at the bottom side";
    EXPECT_NEAR(pairs[1], 2 * M_PI + M_PI / 2, 1e-9) << "leaves at the top, one turn on";
    // A margin of 2 widens the box to x = -2, so a point 1 outside it counts as inside.
    EXPECT_EQ(DimOutcodeMargin(Point2d(-1, 5), box, 2), 0);
}

// ---- the dimension section --------------------------------------------------

struct Section {
    std::string bytes;
    int count = 0;
    // Appends the four bytes as they lie in memory, so the section has the byte order of the
    // machine that runs the test.
    void I32(std::int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void F32(float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    // Writes the fixed part of a record: four integers, five floats and one flag byte, 37 bytes in
    // all. The points that a kind needs are not part of it; the caller appends them with F32
    // directly afterwards.
    void Record(int type, int texts, float tx, float ty, float height = 0.125f, float dist = 0, int flags = 0) {
        I32(type);
        I32(0);
        I32(texts);
        I32(0);
        F32(0.1f);
        F32(height);
        F32(tx);
        F32(ty);
        F32(dist);
        bytes.push_back(static_cast<char>(flags));
        ++count;
    }
    void Text(const std::string& piece) {
        // A text piece is a record of kind 8 with the same 37 bytes: 4 for the kind, 27 of text
        // and 6 of filling. A full piece of 27 has no terminating zero.
        I32(8);
        std::string p = piece;
        p.resize(27, '\0');
        bytes += p;
        bytes.append(6, '\0');
        // Text pieces count as records too, so the count at the head of the section can be larger
        // than the number of dimensions.
        ++count;
    }
    std::string Bytes() const {
        std::string s(4, '\0');
        std::int32_t n = count;
        std::memcpy(s.data(), &n, 4);
        return s + bytes;
    }
};

int ReadSection(const std::string& bytes, DimList& list, int mm = 0) {
    // The stream only reads, so casting away const changes nothing in the string; the string must
    // live until fclose.
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    const int r = list.Read(f, mm);
    std::fclose(f);
    return r;
}

TEST(DimensionSection, RecordsTextsAndPositions) {
    Section s;
    // Announces two text pieces. The order in the section is fixed part, points, then the pieces.
    s.Record(7, 2, 1, 1);
    s.F32(3);
    s.F32(4);  // p1 of the note
    const std::string a(27, 'a'), b = "bbb";
    s.Text(a);
    s.Text(b);
    s.Record(1, 0, 5, 2);
    for (float v : {10.f, 10.f, 20.f, 10.f}) s.F32(v);
    s.Record(9, 0, 7, 8);
    DimList list;
    ASSERT_EQ(ReadSection(s.Bytes(), list), 1);
    // Five records were counted in the section, but the two text pieces go into the text list and
    // not among the dimensions. At counts from 1.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(1).indexToTextList, 1);
    std::string text;
    ASSERT_TRUE(list.Texts().GetText(1, &text));
    EXPECT_EQ(text, a + b);
    ExpectPoint(list.At(2).textPt, 15, 12, "relative to p1");
    ExpectPoint(list.At(3).textPt, 7, 8, "a free text keeps its position");
    // Millimetres.
    DimList mm;
    ASSERT_EQ(ReadSection(s.Bytes(), mm, 1), 1);
    // Inches times 25.4: 0.125 becomes 3.175, and the point (20, 10) below becomes (508, 254).
    EXPECT_NEAR(mm.At(2).textHeight, 3.175, 1e-6);
    ExpectPoint(mm.At(2).p2, 508, 254, "points scaled");
}

TEST(DimensionSection, FaultsEndTheReadAndLongTextsAreCut) {
    struct Case {
        const char* what;
        Section s;
    };
    std::vector<Case> cases;
    {
        Case c{"kind 0", {}};
        c.s.Record(0, 0, 0, 0);
        cases.push_back(c);
    }
    {
        Case c{"cut short in its points", {}};
        c.s.Record(1, 0, 0, 0);
        // One float where kind 1 needs four, so the file ends inside the first point.
        c.s.F32(1);
        cases.push_back(c);
    }
    {
        Case c{"a text piece of another kind", {}};
        // Announces one text piece, but the record that follows is a dimension and not a piece of
        // kind 8.
        c.s.Record(9, 1, 0, 0);
        c.s.Record(1, 0, 0, 0);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        DimList list;
        EXPECT_EQ(ReadSection(c.s.Bytes(), list), 0) << c.what;
    }
    DimList empty;
    EXPECT_EQ(ReadSection(std::string(2, '\0'), empty), 0) << "no count";

    // Four pieces of 27: 108 characters, cut to 99 on a character boundary.
    Section s;
    s.Record(9, 4, 0, 0);
    const std::string piece = "\xc3\xa9" + std::string(25, 'x');  // starts with a two-byte character
    for (int i = 0; i < 4; ++i) s.Text(piece);
    DimList list;
    ASSERT_EQ(ReadSection(s.Bytes(), list), 1);
    std::string text;
    list.Texts().GetText(1, &text);
    EXPECT_LE(text.size(), 99u);
    // One byte less than the limit is allowed, because keeping a two-byte character whole can cost
    // one.
    EXPECT_GE(text.size(), 98u);
    EXPECT_NE(static_cast<unsigned char>(text.back()), 0xc3) << "no half character at the end";
}

TEST(DimensionSection, ADatumAloneIsNoDimension) {
    DimList list;
    DimRecord datum;
    datum.dimType = 10;
    list.Append(datum);
    EXPECT_FALSE(list.HasDimensions());
    // The same datum once more: two records count as dimensions even when both are of kind 10.
    list.Append(datum);
    EXPECT_TRUE(list.HasDimensions());
}

// ---- DXF ------------------------------------------------------------------------

TEST(DimensionDxf, TextsRotationsAndTheNoteAmpersand) {
    DimRecord r;
    r.dimType = 16;
    r.textHeight = 0.5;
    // CR and LF each become a blank, since a line break inside the text would shift every code and
    // value after it. In kind 16 an ampersand also gets a blank in front.
    const auto l = Lines([&](std::FILE* f) { DxfWriteText(f, r, {1, 2}, {3, 4}, "A&B\r\nC"); });
    auto at = [&](const char* code) {
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            if (l[i] == code) return l[i + 1];
        return std::string("-");
    };
    EXPECT_EQ(at(" 50"), "180.0000");
    EXPECT_EQ(at("  1"), "A &B  C");
    EXPECT_EQ(at(" 40"), "0.500");
    // An ordinary dimension keeps its ampersand as it is and has no rotation code.
    r.dimType = 1;
    const auto k1 = Lines([&](std::FILE* f) { DxfWriteText(f, r, {1, 2}, {3, 4}, "A&B"); });
    EXPECT_EQ(std::find(k1.begin(), k1.end(), " 50"), k1.end());
    EXPECT_NE(std::find(k1.begin(), k1.end(), "A&B"), k1.end());
}

TEST(DimensionDxf, AWholeFileHasTheTemplateBlocksAndDimensions) {
    DimList dims;
    dims.Append(Linear(1, {0, 0}, {10, 0}, {5, 5}));
    dims.Append(Linear(3, {0, 0}, {10, 10}, {0, 10}));
    ASSERT_TRUE(dims.HasDimensions());
    ASSERT_TRUE(DimList::CheckHeaderTemplate(
        [] {
            // The test environment must set SUITE_SOURCE_DIR to the root of the source tree, from
            // which the template is read.
            std::ifstream f(std::string(std::getenv("SUITE_SOURCE_DIR")) + "/exchange/outwriter/data/HDXF");
            std::stringstream s;
            s << f.rdbuf();
            return s.str();
        }(),
        nullptr));
    // A template may not bring its own BLOCKS or ENTITIES section or an end of file. Each refusal
    // has to give a reason; the pointer for it may be null, as in the call above.
    for (const char* bad : {"  0\nSECTION\n  2\nBLOCKS\n", "  0\nSECTION\n  2\nENTITIES\n", "  0\nEOF\n"}) {
        std::string why;
        EXPECT_FALSE(DimList::CheckHeaderTemplate(bad, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
    imp::GeomList list;
    imp::GeomElem e(Point3d(0, 0, 0), Point3d(10, 0, 0));
    list.AddLine(e, imp::CHAIN_SINGLE);
    // The template installed beside the program (no APPPATH here).
    const auto l = Lines([&](std::FILE* f) {
        ExportContext ctx;
        WriteDxf(list, f, 1, 0, ctx, &dims);
    });
    // Whole lines are compared, so the section name BLOCKS is not counted: one block for each of
    // the two dimensions.
    EXPECT_EQ(std::count(l.begin(), l.end(), "BLOCK"), 2);
    EXPECT_EQ(std::count(l.begin(), l.end(), "TABLES"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "DIMENSION"), 2);
    EXPECT_EQ(std::count(l.begin(), l.end(), "*D1"), 3) << "block name, its repeat and the DIMENSION";
    EXPECT_EQ(std::count(l.begin(), l.end(), "    33"), 1) << "aligned: type 1 + 32";
}

}  // namespace
