// Stroke text: exact records of characters of a small font (marker, glyph
// chains, repeated points), composite characters, the fit length, angles
// and mirroring, and the shipped font.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/StrokeText.h"

using namespace imp;

namespace {

// A: width 60, a base-line stroke (10,0)-(50,0) going on up to (50,100).
// B: the composite of two A's. C: a repeated start point.
// D: a closed triangle (operation 3). 1001 (group 1): one segment.
const char* kFont =
    "Test font\n"
    "L 65;T 0;N 0;W 60;\n"
    "T 1;N 1;W 0;X 10;Y -50;X 50;Y -50;\n"
    "T 2;N 0;W 0;X 50;Y 50;\n"
    "L -66;K 65;K 65;\n"
    "L 67;T 0;N 0;W 40;\n"
    "T 1;N 2;W 0;X 10;Y -50;X 10;Y -50;X 30;Y -50;T 2;N 0;W 0;X 30;Y 50;\n"
    "L 68;T 3;N 3;W 50;X 0;Y -50;X 40;Y -50;X 20;Y 50;\n"
    "L 1001;T 4;N 1;W 30;X 0;Y -50;X 30;Y 50;\n";

struct Rec {
    char kind;  // 'P' or 'V'
    double x, y, z;
    int s, t;
};

std::vector<Rec> Records(const GeomList& list) {
    std::vector<Rec> out;
    for (int n = 1; n <= list.GetCount(); ++n) {
        const GeomRecord* r = list.RecordAt(n);
        out.push_back({'P', r->x, r->y, r->z, r->S(), r->T()});
    }
    return out;
}

void ExpectPoint(const Rec& r, double x, double y, double z, int s, int t, const char* what) {
    EXPECT_NEAR(r.x, x, 1e-9) << what;
    EXPECT_NEAR(r.y, y, 1e-9) << what;
    EXPECT_NEAR(r.z, z, 1e-9) << what;
    EXPECT_EQ(r.s, s) << what;
    EXPECT_EQ(r.t, t) << what;
}

class StrokeTextTest : public ::testing::Test {
protected:
    void SetUp() override { font = ParseStrokeFont(kFont); }
    // Height 10 (0.1 drawing units per font unit), no fit, angle 0.
    StrokeText Text(int mirror = 0) { return StrokeText(font, 10.0, 0.0, 0.0, 0, 0, 0, mirror); }
    std::shared_ptr<const StrokeFont> font;
};

TEST_F(StrokeTextTest, OneCharacterIsAMarkerAndItsChain) {
    StrokeText text = Text();
    const std::int32_t codes[] = {65};
    text.SetText(Point3d(100, 200, 5), codes, 1, 0, 0, 0);
    GeomList list;
    ASSERT_EQ(text.Generate(list), 1);
    const auto r = Records(list);
    ASSERT_EQ(r.size(), 6u);
    ExpectPoint(r[0], 100, 200, 5, 0, 0, "insertion point");
    // The V record: the z axis scaled to the number of the record after the text.
    EXPECT_NEAR(r[1].z, 7.0, 1e-12);
    EXPECT_NEAR(r[1].x, 0.0, 1e-12);
    // The far corner: the final origin (100 + 60 * 0.1) and one cell up.
    ExpectPoint(r[2], 106, 210, 5, 2, 1, "corner");
    ExpectPoint(r[3], 101, 200, 5, 0, 1, "start");
    ExpectPoint(r[4], 105, 200, 5, 1, 1, "base line");
    ExpectPoint(r[5], 105, 210, 5, 2, 1, "top");
    EXPECT_EQ(list.Seek(0), 7) << "the cursor is after the text";
}

TEST_F(StrokeTextTest, ACompositeIsItsPartsInOrderAndRepeatedPointsAreWrittenOnce) {
    StrokeText text = Text();
    const std::int32_t codes[] = {66, 67};
    text.SetText(Point3d(0, 0, 0), codes, 2, 0, 0, 0);
    GeomList list;
    ASSERT_EQ(text.Generate(list), 1);
    const auto r = Records(list);
    // Marker 3, A 3, A 3, C 3 (its repeated start dropped).
    ASSERT_EQ(r.size(), 12u);
    ExpectPoint(r[3], 1, 0, 0, 0, 1, "first A");
    ExpectPoint(r[6], 7, 0, 0, 0, 1, "second A, one advance on");
    ExpectPoint(r[9], 13, 0, 0, 0, 1, "C start");
    ExpectPoint(r[10], 15, 0, 0, 1, 1, "C goes on");
    ExpectPoint(r[11], 15, 10, 0, 2, 1, "C ends");
    EXPECT_NEAR(r[1].z, 13.0, 1e-12);
    // Width: A + A + C = 160 font units.
    EXPECT_NEAR(text.TextWidth(), 16.0, 1e-12);
}

TEST_F(StrokeTextTest, AFitLengthSpreadsTheCharactersOverIt) {
    StrokeText text = Text();
    const std::int32_t codes[] = {65, 65, 65};
    // Fit length 30: (30 - 180 * 0.1) / 2 = 6 units between the characters.
    text.SetText(Point3d(0, 0, 0), codes, 3, 0, 30.0, 0);
    EXPECT_NEAR(text.TextWidth(), 6.0, 1e-12);
    GeomList list;
    ASSERT_EQ(text.Generate(list), 1);
    const auto r = Records(list);
    ASSERT_EQ(r.size(), 12u);
    // The last character starts at 30 - its advance (6): its first point at 24 + 1.
    ExpectPoint(r[9], 25, 0, 0, 0, 1, "last character");
    // A single character has nothing to spread.
    text.SetText(Point3d(0, 0, 0), codes, 1, 0, 30.0, 0);
    EXPECT_EQ(text.TextWidth(), 0.0);
}

TEST_F(StrokeTextTest, ClosedPolygonsSegmentsAndGroups) {
    StrokeText text = Text();
    const std::int32_t codes[] = {68, 1001, 999, 5005};
    text.SetText(Point3d(0, 0, 0), codes, 4, 0, 0, 0);
    GeomList list;
    ASSERT_EQ(text.Generate(list), 1);
    const auto r = Records(list);
    // D: 3 points and the closing one (attribute 0); 1001: start and end.
    // 999 (undefined) and 5005 (absent group) are skipped.
    ASSERT_EQ(r.size(), 3u + 4u + 2u);
    ExpectPoint(r[3], 0, 0, 0, 0, 1, "triangle");
    ExpectPoint(r[5], 2, 10, 0, 1, 1, "apex");
    ExpectPoint(r[6], 0, 0, 0, 2, 1, "closed");
    EXPECT_EQ(list.RecordAt(7)->Attribute(), 0u);
    ExpectPoint(r[7], 5, 0, 0, 0, 1, "group 1, after D's advance of 50");
    ExpectPoint(r[8], 8, 10, 0, 2, 1, "segment end");
}

TEST_F(StrokeTextTest, AnglesAndMirrors) {
    StrokeText text = Text();
    const std::int32_t codes[] = {65};
    // 90 degrees: the base line runs up the y axis.
    text.SetText(Point3d(0, 0, 0), codes, 1, 0, 0, M_PI / 2);
    EXPECT_NEAR(text.Angle(), M_PI / 2, 1e-12);
    GeomList a;
    ASSERT_EQ(text.Generate(a), 1);
    ExpectPoint(Records(a)[4], 0, 5, 0, 1, 1, "turned");
    // A zero angle keeps the direction set before.
    text.SetText(Point3d(0, 0, 0), codes, 1, 20, 0, 0);
    EXPECT_NEAR(text.Angle(), M_PI / 2, 1e-12);
    EXPECT_NEAR(text.ScaleFactor(), 0.2, 1e-12);

    StrokeText mirrored = Text(StrokeText::kMirrorX);
    mirrored.SetText(Point3d(100, 0, 0), codes, 1, 0, 0, 0);
    GeomList m;
    ASSERT_EQ(mirrored.Generate(m), 1);
    ExpectPoint(Records(m)[4], 95, 0, 0, 1, 1, "mirrored about x = 100");
}

TEST_F(StrokeTextTest, NoCodesNoFontAndBadFilesWriteNothing) {
    StrokeText text = Text();
    text.SetText(Point3d(0, 0, 0), nullptr, 0, 0, 0, 0);
    GeomList list;
    EXPECT_EQ(text.Generate(list), 1);
    EXPECT_EQ(list.GetCount(), 0);
    std::string error;
    EXPECT_EQ(ReadStrokeFont("/nonexistent/font.txt", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.txt"), std::string::npos);
    // A composite that names itself is cut, not followed for ever; a glyph
    // whose stroke runs past its end is cut short.
    auto loop = ParseStrokeFont("t\nL -65;K 65;L 66;T 1;N 9;W 50;X 1;Y 0;\n");
    StrokeText t2(loop, 10.0, 0, 0, 0, 0, 0, 0);
    const std::int32_t codes[] = {65, 66};
    t2.SetText(Point3d(0, 0, 0), codes, 2, 0, 0, 0);
    GeomList l2;
    EXPECT_EQ(t2.Generate(l2), 1);
    EXPECT_EQ(l2.GetCount(), 3);
}

TEST(ShippedFont, EveryPrintableCharacterStaysInItsCell) {
    const std::string path = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/lib/strokefont/data/font.txt";
    auto font = ReadStrokeFont(path);
    ASSERT_NE(font, nullptr);
    StrokeText text(font, 100.0, 0, 0, 0, 0, 0, 0);  // one drawing unit per font unit
    std::vector<std::int32_t> codes;
    for (int c = 33; c < 127; ++c) codes.push_back(c);
    text.SetText(Point3d(0, 0, 0), codes.data(), static_cast<int>(codes.size()), 0, 0, 0);
    GeomList list;
    ASSERT_EQ(text.Generate(list), 1);
    EXPECT_GT(list.GetCount(), 500);
    const double width = text.TextWidth();
    for (int n = 4; n <= list.GetCount(); ++n) {
        const GeomRecord* r = list.RecordAt(n);
        EXPECT_GE(r->x, -1e-9);
        EXPECT_LE(r->x, width + 1e-9);
        EXPECT_GT(r->y, -100.0);
        EXPECT_LT(r->y, 200.0);
    }
    // Every chain that starts also ends.
    int open = 0;
    for (int n = 4; n <= list.GetCount(); ++n) {
        const int s = list.RecordAt(n)->S();
        if (s == 0) ++open;
        if (s == 2 && open > 0) --open;
    }
    EXPECT_LE(open, 1);
}

}  // namespace
