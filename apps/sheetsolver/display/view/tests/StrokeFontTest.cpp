// The stroke font: loading font.txt (and refusing files outside its
// layout), laying texts out, every stroke type, and the two targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/strokefont/FontPath.h"
#include "apps/sheetsolver/display/view/ModelTextTarget.h"
#include "lib/strokefont/StrokeFont.h"
#include "platform/core/Profile.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

struct Seg {
    double x1, y1, x2, y2;
};

class Recorder : public ModelVisitor {
public:
    int VisitEntity2d(ModelDb*, std::int32_t word, const Entity2d* e, int parameter) override {
        EXPECT_EQ(word, 1);
        lastParameter = parameter;
        segs.push_back({e->StartPoint()->x(), e->StartPoint()->y(), e->EndPoint()->x(), e->EndPoint()->y()});
        return 1;
    }
    int VisitEntity3d(ModelDb*, std::int32_t, const Entity3d* e, int) override {
        segs3.push_back(*e->EndPoint());
        return 1;
    }
    std::vector<Seg> segs;
    std::vector<Point3d> segs3;
    int lastParameter = 0;
};

// A font from text, as the part document builds it (sizes 0, spacing 25
// and 50), unless the caller gives sizes.
StrokeFont Font(std::string text, int lastFont = 2, int vertical = 0, int mirror = 0) {
    std::FILE* f = fmemopen(nullptr, text.size() + 1, "w+");
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return StrokeFont(f, lastFont, 0, 0, 0, 25, 50, vertical, mirror, "test.txt");
}

std::vector<Seg> Draw(StrokeFont& font, const std::string& text, double height = 100, Point2d at = {0, 0}) {
    Recorder r;
    ModelTextTarget target;
    target.SetTarget(font, nullptr, &r, nullptr);
    font.SetText(at, text.data(), static_cast<int>(text.size()), 0, height, 0, 0);
    font.Draw(0);
    return r.segs;
}

void ExpectSeg(const Seg& s, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(s.x1, x1, 1e-9);
    EXPECT_NEAR(s.y1, y1, 1e-9);
    EXPECT_NEAR(s.x2, x2, 1e-9);
    EXPECT_NEAR(s.y2, y2, 1e-9);
}

class StrokeFontTest : public ::testing::Test {
protected:
    void SetUp() override { SetToleranceSet(&tolerances_); }
    void TearDown() override { SetToleranceSet(nullptr); }
    ToleranceSet tolerances_{1e-9, 1e-9, 1e-9, 1e-9, 1e-9};
};

// 'A': a base-line stroke that leaves the pen down; 'B': a stroke that lifts.
const char* kTwo =
    "L 1; title line, never read\n"
    "L 65;T 1;N 1;W 60;X 10;Y -50;X 50;Y -50;\n"
    "L 66;T 0;N 0;W 40;T 2;N 1;W 0;X 0;Y 0;X 20;Y 0;\n";

TEST_F(StrokeFontTest, AGlyphDrawnFromThePenUpAndThePenDownJoin) {
    StrokeFont font = Font(kTwo);
    ASSERT_TRUE(font.Loaded()) << font.LoadError();
    auto segs = Draw(font, "A");
    ASSERT_EQ(segs.size(), 1u);
    ExpectSeg(segs[0], 10, 0, 50, 0);
    // A's pen stays down: B's first move joins it; B lifts, the next A starts fresh.
    segs = Draw(font, "ABA");
    ASSERT_EQ(segs.size(), 4u);
    ExpectSeg(segs[1], 50, 0, 85 + 0, 50);  // pen at 60 + 25; B's (0, 50) above the base line
    ExpectSeg(segs[2], 85, 50, 105, 50);
    ExpectSeg(segs[3], 10 + 150, 0, 50 + 150, 0);
    EXPECT_NEAR(font.PenPosition().x(), 235, 1e-9);
}

TEST_F(StrokeFontTest, LayoutAdvanceVerticalFitAndMirrors) {
    {
        StrokeFont font = Font(kTwo);
        Draw(font, "AA", 10);  // k = 0.1: (60 + 25) x 0.1 per glyph
        EXPECT_NEAR(font.PenPosition().x(), 17, 1e-9);
        EXPECT_NEAR(font.PenPosition().y(), 0, 1e-9);
    }
    {
        StrokeFont font = Font(kTwo, 2, 1);
        Recorder r;
        ModelTextTarget target;
        target.SetTarget(font, nullptr, &r, nullptr);
        font.SetText(Point2d(0, 0), "AA", 2, 0, 0, 5, 0);  // vertical: fit argument 5 gives k = 0.1
        font.Draw(0);
        EXPECT_NEAR(font.PenPosition().x(), 0, 1e-9);
        EXPECT_NEAR(font.PenPosition().y(), -30, 1e-9);  // 15 down per glyph
    }
    {
        StrokeFont font = Font(kTwo);
        font.SetText(Point2d(0, 0), "A", 1, 0, 100, 500, 0);
        EXPECT_EQ(font.FitSpacing(), 0.0);  // a single glyph
        font.SetText(Point2d(0, 0), "AAA", 3, 0, 100, 500, 0);
        EXPECT_NEAR(font.FitSpacing(), (500 - 180) / 2.0, 1e-9);
        Recorder r;
        ModelTextTarget target;
        target.SetTarget(font, nullptr, &r, nullptr);
        font.Draw(0);
        EXPECT_NEAR(font.PenPosition().x(), 500 + 160, 1e-9);  // the last glyph's advance goes on
    }
    for (int mirror : {1, 2}) {
        StrokeFont font = Font(kTwo, 2, 0, mirror);
        const auto segs = Draw(font, "B", 100, Point2d(10, 20));
        ASSERT_EQ(segs.size(), 1u);
        if (mirror == 1)
            ExpectSeg(segs[0], 10, 70, -10, 70);  // reflected about x = 10
        else
            ExpectSeg(segs[0], 10, -30, 30, -30);  // about y = 20
    }
}

TEST_F(StrokeFontTest, ReadingQuirksOfTheFileLayout) {
    // A value without its terminator swallows the next command: W 60 takes
    // "60\nX 10", so the point keeps the earlier X (0).
    StrokeFont swallow = Font("t\nL 65;T 2;N 0;W 60\nX 10;Y -50;\n");
    ASSERT_TRUE(swallow.Loaded()) << swallow.LoadError();
    Recorder r;
    ModelTextTarget target;
    target.SetTarget(swallow, nullptr, &r, nullptr);
    // A gap: B (66) is missing and advances by C's width; a font above the
    // last one ends the reading.
    StrokeFont gaps = Font("t\nL 65;T 0;N 0;W 10;\nL 67;T 0;N 0;W 30;T 2;N 1;W 0;X 0;Y 0;X 5;Y 0;\nL 1065;T 0;N 0;W 1;\n", 0);
    ASSERT_TRUE(gaps.Loaded()) << gaps.LoadError();
    auto segs = Draw(gaps, "BC");
    ASSERT_EQ(segs.size(), 1u);
    ExpectSeg(segs[0], 55, 50, 60, 50);  // B moved the pen by 30 + 25
    // Codes of fonts not loaded, character 0, and past the last character draw nothing.
    std::int32_t codes[] = {1065, 0, 68, 2000};
    Recorder none;
    target.SetTarget(gaps, nullptr, &none, nullptr);
    gaps.SetCodes(Point2d(0, 0), codes, 4, 100, 0, 0);
    EXPECT_EQ(gaps.Draw(0), 1);
    EXPECT_TRUE(none.segs.empty());
    EXPECT_EQ(gaps.Draw(0), 0);  // consumed
    target.SetTarget(gaps, nullptr, nullptr, nullptr);
    gaps.SetText(Point2d(0, 0), "C", 1, 0, 0, 0, 0);
    EXPECT_EQ(gaps.Draw(0), 0);  // no target
}

TEST_F(StrokeFontTest, FilesOutsideTheLayoutAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"t\nL 65;T 0;N 0;W 123456789012;\n", "test.txt line 2: a value field longer"},
        {"t\nL 66;T 0;N 0;W 1;\nL 65;T 0;N 0;W 1;\n", "test.txt line 3: character 65 out of order"},
        {"t\nL 1065;T 0;N 0;W 1;\nL 65;T 0;N 0;W 1;\n", "test.txt line 3: font 0 after font 1"},
        {"t\nL 65;T 16;\n", "line 2: stroke type"},
        {"t\nL 65;T 0;N 0;W 256;\n", "line 2: value"},
        {"t\nL 65;T 0;N 0;W 9;\nX 1;Y 200;\n", "line 3: Y"},
        // An arc of 1.02 turns (angle word sweep 102: Y = 102).
        {"t\nL 65;T 0;N 0;W 9;T 12;N 0;W 20;X 50;Y 0;\nX 0;Y 102;\n", "line 3: an arc sweeping more"},
        {"t\nL -65;K 65;\n", "line 2: a composite glyph that contains itself"},
        {"t\nL -65;K 66;\nL -66;K 67;\nL -67;K 65;\n", "line 2: a composite glyph that contains itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StrokeFont font = Font(c.text);
        EXPECT_FALSE(font.Loaded());
        EXPECT_NE(font.LoadError().find(c.where), std::string::npos) << font.LoadError();
    }
    std::string big = "t\nL 65;T 0;N 0;W 1;\n";
    for (int i = 0; i < 32767; ++i) big += "X 1;Y 1;";
    StrokeFont tooMany = Font(big);
    EXPECT_FALSE(tooMany.Loaded());
    EXPECT_NE(tooMany.LoadError().find("more than 32767 words"), std::string::npos);
}

// Composites of composites doubled a glyph with every line, so a
// 26-line font made "Z" 2^25 glyphs long; the loader bounds the expansion.
TEST_F(StrokeFontTest, ACompositeExpandingBeyondAnyRealGlyphIsRefusedWithItsLine) {
    auto doubling = [](int levels) {
        std::string text = "x\nL 65;T 1;N 1;W 10;X 0;Y -50;X 1;Y -50;\n";
        for (int c = 66; c < 66 + levels; ++c)
            text += "L -" + std::to_string(c) + ";K " + std::to_string(c - 1) + ";K " + std::to_string(c - 1) + ";\n";
        return text;
    };
    // Ten levels: "K" is 1024 copies of "A", a large but real glyph.
    StrokeFont fits = Font(doubling(10));
    ASSERT_TRUE(fits.Loaded()) << fits.LoadError();
    EXPECT_GE(Draw(fits, "K").size(), 1024u);
    // Letter 65 + 14 is the first past 10,000 strokes: its line is 16.
    StrokeFont deep = Font(doubling(25));
    EXPECT_FALSE(deep.Loaded());
    EXPECT_NE(deep.LoadError().find("test.txt line 16: a composite glyph that expands to more than"),
              std::string::npos)
        << deep.LoadError();
}

TEST_F(StrokeFontTest, CompositesDrawTheirPartsInOrder) {
    StrokeFont font = Font(std::string(kTwo) + "L -67;K 66;K 65;\n");
    ASSERT_TRUE(font.Loaded()) << font.LoadError();
    const auto segs = Draw(font, "C");
    ASSERT_EQ(segs.size(), 2u);
    ExpectSeg(segs[0], 0, 50, 20, 50);    // B first
    ExpectSeg(segs[1], 75, 0, 115, 0);    // then A after B's 40 + 25
}

// One glyph per stroke type: how many segments it makes and where it reaches.
TEST_F(StrokeFontTest, EveryStrokeType) {
    struct Case {
        const char* strokes;
        std::size_t segments;
        double minX, minY, maxX, maxY;  // glyph units (k = 1, base line at 0)
    } cases[] = {
        {"T 3;N 3;W 0;X 0;Y -50;X 10;Y -50;X 10;Y -40;", 3, 0, 0, 10, 10},              // closed polygon
        {"T 4;N 2;W 0;X 0;Y -50;X 5;Y -50;X 0;Y 0;X 5;Y 0;", 2, 0, 0, 5, 50},            // separate segments
        {"T 6;N 1;W 30;", 1, 0, 0, 0, 100},                                              // fixed line up
        {"T 6;N 0;W 30;X 10;Y 0;", 1, 10, 50, 40, 50},                                   // fixed from a point
        {"T 8;N 8;W 20;X 50;Y 0;X 20;Y 10;", 4, 40, 40, 60, 60},                         // rectangle
        {"T 8;N 12;W 20;X 50;Y 0;X 20;Y 10;", 3, 40, 40, 60, 60},                        // open, three sides
        {"T 8;N 0;W 20;X 50;Y 0;X 20;Y 10;X 5;Y 5;", 8, 40, 40, 60, 60},                 // octagon
        {"T 10;N 8;W 20;X 50;Y 0;X 20;Y 10;X 5;Y 5;", 5, 40, 40, 60, 60},                // five sides
        {"T 12;N 1;W 40;X 50;Y 0;", 5, 30, 50, 70, 69.021130325903},                       // half circle, 5 chords
        {"T 13;N 0;W 20;", 5, 1.909830056250, 40.489434837048, 20, 59.510565162952},     // pentagon about (10, 50)
        {"T 14;N 0;W 0;X 50;Y 0;X 10;Y 5;", 3, 40, 45, 50, 55},                          // arrowhead along +x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokes);
        StrokeFont font = Font(std::string("t\nL 65;T 0;N 0;W 60;") + c.strokes + "\n");
        ASSERT_TRUE(font.Loaded()) << font.LoadError();
        const auto segs = Draw(font, "A");
        EXPECT_EQ(segs.size(), c.segments);
        double lx = 1e9, ly = 1e9, hx = -1e9, hy = -1e9;
        for (const Seg& s : segs) {
            lx = std::min({lx, s.x1, s.x2}), hx = std::max({hx, s.x1, s.x2});
            ly = std::min({ly, s.y1, s.y2}), hy = std::max({hy, s.y1, s.y2});
        }
        EXPECT_NEAR(lx, c.minX, 1e-6);
        EXPECT_NEAR(ly, c.minY, 1e-6);
        EXPECT_NEAR(hx, c.maxX, 1e-6);
        EXPECT_NEAR(hy, c.maxY, 1e-6);
    }
}

TEST_F(StrokeFontTest, ToADatabaseOneTextFigureWithTheSegments) {
    for (int mode : {4, 8}) {
        SCOPED_TRACE(mode);
        ModelDb db(mode, 4, 0.02);
        StrokeFont font = Font(kTwo);
        MatrixT lift;
        lift.SetTranslationXYZ(0, 0, 7);
        ModelTextTarget target;
        target.SetTarget(font, &db, nullptr, &lift);
        font.SetText(Point2d(0, 0), "ABA", 3, 0, 100, 0, 0);
        const std::int32_t figure = font.Draw(3);
        ASSERT_GT(figure, 0);
        EXPECT_EQ(db.Count(2), 1u);
        EXPECT_EQ(db.Count(1), 4u);
        int type = 0;
        db.Read(2, figure);
        db.GetAttributes(nullptr, &type, nullptr, nullptr, nullptr);
        EXPECT_EQ(type, 19);
        // The elements are the figure's, in emission order.
        std::int32_t last = db.ReadLast(2, figure);
        EXPECT_EQ(last, 4);
        if (mode == 8) {
            Entity3d e;
            ASSERT_EQ(db.ReadElementEntity3d(&e, 1, 0, nullptr), 1);
            EXPECT_NEAR(e.StartPoint()->z(), 7, 1e-9);
        }
    }
}

TEST_F(StrokeFontTest, TheShippedFontHasEveryPrintableCharacter) {
    const std::string path = std::string(SUITE_DISPLAY_DATA) + "/font.txt";
    StrokeFont font(std::fopen(path.c_str(), "r"), 2, 0, 0, 0, 25, 50, 0, 0, path.c_str());
    ASSERT_TRUE(font.Loaded()) << font.LoadError();
    for (int c = 33; c <= 126; ++c) {
        const std::string s(1, static_cast<char>(c));
        const auto segs = Draw(font, s, 10);
        EXPECT_FALSE(segs.empty()) << c;
        for (const Seg& g : segs) {
            // Within a cell 10 high (descenders below the base line).
            EXPECT_GE(std::min(g.y1, g.y2), -4.0) << c;
            EXPECT_LE(std::max(g.y1, g.y2), 12.0) << c;
        }
    }
    Draw(font, " ", 10);
    EXPECT_GT(font.PenPosition().x(), 2.5);  // a space advances
}

TEST_F(StrokeFontTest, TheDocumentFindsItsFontThroughFontPath) {
    char root[] = "/tmp/font-root-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    setenv("KORVEN_ROOT", root, 1);
    EXPECT_EQ(DefaultFontPath(), std::filesystem::path(root) / "c/korven3d/morvalen/font.txt");
    win::WriteProfileString("Morvalen", "FONTPATH", "d:\\fonts\\");
    EXPECT_EQ(DefaultFontPath(), std::filesystem::path(root) / "d/fonts/font.txt");
    std::filesystem::remove_all(root);
    unsetenv("KORVEN_ROOT");
}

}  // namespace
