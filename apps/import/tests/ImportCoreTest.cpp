// The importer without windows: the settings fields and their checks, the
// unit switching of the dialog's values, folders and the duplicate switch,
// the glyph codes of notes, annotation geometry, the inquiry texts and the
// reader wrapper on small drawings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "apps/import/core/AnnotationGeometry.h"
#include "apps/import/core/ElementReport.h"
#include "apps/import/core/HeadlessScript.h"
#include "apps/import/core/ImportSession.h"
#include "apps/import/core/ImportSettings.h"
#include "apps/import/core/Impf.h"
#include "apps/import/core/LayerColorTable.h"
#include "apps/import/readers/ImpItems.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/WireframeInfo.h"
#include "platform/core/Profile.h"

using namespace importer;
namespace fs = std::filesystem;

namespace {

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("import-core-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KORVEN_ROOT");
        fs::remove_all(root);
    }
    static void Set(const char* key, const char* value) { win::WriteProfileString("Morvalen", key, value); }
    static std::string Get(const char* key) { return win::GetProfileString("Morvalen", key, ""); }
    fs::path root;
};

std::string DxfLines(const std::vector<std::array<double, 4>>& lines) {
    std::string s = "  0\nSECTION\n  2\nENTITIES\n";
    for (const auto& l : lines) {
        s += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(l[0]) + "\n 20\n" + std::to_string(l[1]) + "\n 30\n0\n 11\n" +
             std::to_string(l[2]) + "\n 21\n" + std::to_string(l[3]) + "\n 31\n0\n";
    }
    return s + "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace

TEST(Fields, OnlyPlainPositiveDecimalsAreAccepted) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0.001", true, 0.001}, {".5", true, 0.5},   {"12", true, 12},     {"12.", true, 12},
        {"1e-3", false, 0},     {"0,5", false, 0},   {"-0.5", false, 0},   {"abc", false, 0},
        {"0", false, 0},        {"000", false, 0},   {"", false, 0},       {".", false, 0},
        {"1.2.3", false, 0},    {" 1", false, 0},    {"12345678901", false, 0},
    };
    for (const auto& c : cases) {
        const auto v = ParsePlainDecimal(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (c.ok && v) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    EXPECT_EQ(AngleFieldText(0.001047), "000.060");
    EXPECT_EQ(AngleFieldText(std::numbers::pi / 2), "090.000");
}

TEST_F(Profile, UnitsKeyAndDefaultsWrittenBack) {
    EXPECT_EQ(ProfileUnits(), kInch);
    Set("UNITS", "25.4");
    EXPECT_EQ(ProfileUnits(), kMillimetre);
    Set("UNITS", "1.0");
    EXPECT_EQ(ProfileUnits(), kInch);
    EXPECT_DOUBLE_EQ(ProfileAngleTolerance(), 0.001047);
    EXPECT_EQ(Get("AngleTolerance"), "0.001047");
    EXPECT_DOUBLE_EQ(ProfileBulgeInches(), 0.05);
    EXPECT_EQ(Get("ImpBulgeFactor"), "0.050000");
}

TEST_F(Profile, DialogFieldsKeepInchesInTheProfileAndNeverRewriteCharacters) {
    Set("UNITS", "1");
    ImportFields f(0.001047, 0.001);
    EXPECT_EQ(f.CoordText(), "0.001000");
    f.ShowUnits(kMillimetre);
    EXPECT_EQ(f.CoordText(), "0.025400");
    EXPECT_EQ(f.BulgeText(), "1.270000");
    f.ShowUnits(kInch);
    EXPECT_EQ(f.CoordText(), "0.001000");

    f.ShowUnits(kMillimetre);
    std::string refused;
    // 25.4 mm is one inch, the largest bulge factor; the profile gets inches.
    EXPECT_TRUE(f.Apply(std::nullopt, std::string("0.0254"), std::string("25.4"), &refused));
    EXPECT_EQ(Get("ImpBulgeFactor"), "1.000000");
    EXPECT_EQ(Get("CoordTolerance"), "0.001000");
    EXPECT_TRUE(f.Apply(std::nullopt, std::nullopt, std::string("26"), &refused) == false);
    EXPECT_EQ(refused, "1865 ");
    EXPECT_DOUBLE_EQ(f.BulgeInches(), 1.0);
    // A bad field does not keep the good ones from being applied.
    refused.clear();
    EXPECT_FALSE(f.Apply(std::string("abc"), std::string("-0.5"), std::string("2.54"), &refused));
    EXPECT_EQ(refused, "1831 1832 ");
    EXPECT_EQ(Get("ImpBulgeFactor"), "0.100000");
    EXPECT_EQ(Get("AngleTolerance"), "");  // the refused field writes nothing
    // The reader gets the factor in the drawing's unit.
    EXPECT_DOUBLE_EQ(BulgeInUnits(0.05, kInch), 0.05);
    EXPECT_DOUBLE_EQ(BulgeInUnits(0.05, kMillimetre), 1.27);
}

// A stored coordinate tolerance outside 0.00001..0.1 inch (99999999 merged
// every edge of a drawing) or no number is not taken: the caller's default
// is used, the key stays as written, and the refusal names the key, its
// file, the range and the value used. The range holds for the text as
// written, before the single-precision read.
TEST_F(Profile, AStoredCoordinateToleranceOutOfRangeIsNotTakenNorRewritten) {
    const struct {
        const char* stored;
        bool taken;
        double value;
    } cases[] = {
        {"0.001", true, 0.001},      {"0.00001", true, 0.00001}, {"0.000010", true, 0.00001},
        {"0.1", true, 0.1},          {"0.100000", true, 0.1},    {"0.0000099", false, 0},
        {"0.1000001", false, 0},     {"0", false, 0},            {"-0.005", false, 0},
        {"99999999", false, 0},      {"1e300", false, 0},        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Set("CoordTolerance", c.stored);
        const double got = ProfileCoordTolerance(0.002);
        const std::string refusal = StoredCoordToleranceRefusal(0.002);
        EXPECT_EQ(Get("CoordTolerance"), c.stored) << "the stored text is left as it is";
        if (c.taken) {
            EXPECT_DOUBLE_EQ(got, static_cast<float>(c.value));
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_EQ(got, 0.002);
            EXPECT_NE(refusal.find(std::string("\"") + c.stored + "\""), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("CoordTolerance in [Morvalen] of " + plat::WinIniPath().string()), std::string::npos)
                << refusal;
            EXPECT_NE(refusal.find("0.00001 to 0.1 inch; 0.002 inch is used."), std::string::npos) << refusal;
            // The dialog shows the value used, in the profile's unit.
            Set("UNITS", "25.4");
            EXPECT_EQ(ImportFields(0.001047, 0.002).CoordText(), "0.050800");
            Set("UNITS", "1");
            EXPECT_EQ(Get("CoordTolerance"), c.stored);
        }
    }
    // A missing key is no refusal: the default is used and written.
    win::WriteProfileString("Morvalen", "CoordTolerance", nullptr);
    EXPECT_EQ(StoredCoordToleranceRefusal(0.002), "");
    EXPECT_EQ(ProfileCoordTolerance(0.002), 0.002);
    EXPECT_EQ(Get("CoordTolerance"), "0.002000");
}

// A typed coordinate tolerance keeps the same range, in the shown unit:
// 0.1 inch is 2.54 mm.
TEST_F(Profile, ATypedCoordinateToleranceOutOfRangeIsRefusedAndNotWritten) {
    const struct {
        bool mm;
        const char* typed;
        bool ok;
    } cases[] = {
        {false, "0.00001", true}, {false, "0.1", true},      {false, "0.05", true},    {false, "0.000009", false},
        {false, "0.11", false},   {false, "99999999", false}, {true, "2.54", true},     {true, "0.000254", true},
        {true, "2.6", false},     {true, "0.00025", false},  {true, "99999999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.mm ? " mm" : " in"));
        Set("UNITS", c.mm ? "25.4" : "1");
        Set("CoordTolerance", "0.001");
        ImportFields f(0.001047, 0.001);
        const std::string before = f.CoordText();
        std::string refused;
        EXPECT_EQ(f.Apply(std::nullopt, std::string(c.typed), std::nullopt, &refused), c.ok);
        if (c.ok) {
            EXPECT_EQ(refused, "");
            EXPECT_NEAR(std::stod(Get("CoordTolerance")) * (c.mm ? 25.4 : 1.0), std::stod(c.typed), 1e-6);
        } else {
            EXPECT_EQ(refused, "1832 ");
            EXPECT_EQ(Get("CoordTolerance"), "0.001");
            EXPECT_EQ(f.CoordText(), before);
        }
    }
}

TEST_F(Profile, FoldersAreJoinedAndDefaultsWritten) {
    EXPECT_EQ(JoinFolder("C:\\TMP", "part.imp"), "C:\\TMP\\part.imp");
    EXPECT_EQ(JoinFolder("C:\\TMP\\", "part.imp"), "C:\\TMP\\part.imp");
    EXPECT_EQ(JoinFolder("/tmp/x", "part.imp"), "/tmp/x/part.imp");
    EXPECT_EQ(JoinFolder("", "part.imp"), "part.imp");
    EXPECT_EQ(DefaultFolder(kFile3d, ""), "C:\\KORVEN3D\\MORVALEN\\");
    EXPECT_EQ(Get("TMP"), "C:\\KORVEN3D\\MORVALEN\\");
    EXPECT_EQ(DefaultFolder(kFile2d, ""), "C:\\MORVALEN\\");
    EXPECT_EQ(Get("QXZ_DEFAULT_PART_PATH"), "C:\\MORVALEN\\");
    EXPECT_EQ(DefaultFolder(kFile2d, "D:\\PARTS\\"), "D:\\PARTS\\");
    EXPECT_EQ(BaseNameOf("C:\\A\\b.c\\drawing.dxf"), "drawing");
    EXPECT_EQ(NameOf("/x/drawing.dxf"), "drawing.dxf");
}

TEST_F(Profile, DuplicateRemovalByKeyAndFileType) {
    EXPECT_TRUE(RemoveDuplicatesWanted(kFile2d));
    EXPECT_FALSE(RemoveDuplicatesWanted(kFile3d));
    Set("REMOVE_DUPLICATES", "0");
    EXPECT_FALSE(RemoveDuplicatesWanted(kFile2d));
    Set("REMOVE_DUPLICATES", "1");
    EXPECT_TRUE(RemoveDuplicatesWanted(kFile3d));
}

TEST(NoteCodes, PercentSequencesAndFonts) {
    using V = std::vector<std::int32_t>;
    const struct {
        const char* text;
        int font;
        V codes;
    } cases[] = {
        {"A%%dB", 1, {'A', 2036, 'B'}},
        // At the very end too.
        {"10%%d", 1, {'1', '0', 2036}},
        {"%%", 1, {37, 37}},
        {"%%%", 1, {37}},
        {"%%c5", 1, {1110, '5'}},
        {"%%p", 1, {2035}},
        {"%%127", 1, {2036}},
        {"%%12x", 1, {'2', 'x'}},  // "1" without "27": no code, three used
        {"%%q", 1, {}},
        // Fonts from 20: no sequences; letters above 95 shift by font.
        {"%%d", 1001, {37, 37, 1100}},
        {"a#", 1002, {2097, 2035}},
        {"a", 30, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteGlyphCodes(c.text, c.font), c.codes) << c.text << " font " << c.font;
}

TEST(Annotation, WitnessLinesLeadersAndArcSenses) {
    imp::GeomList list;
    imp::Polyline3d witness;
    for (int i = 0; i < 5; ++i) witness.AddPoint(i, 0, 0, 1.0, nullptr);
    AddWitnessLine(list, witness, 3);
    imp::WireframeCounts c = imp::CountElements(list);
    EXPECT_EQ(c.lines, 2);  // points 2-3 and 4-5
    EXPECT_EQ(c.chains, 2);

    imp::GeomList circle;
    imp::PlacedPolyline3d round(Point3d(0, 0, 0), 5, 1.0, 1.0, 1.0, nullptr, 0);
    round.AddPoint(10, 0, 0, 1.0, nullptr);
    AddLeader(circle, round, nullptr, 0.0, nullptr, 1);
    c = imp::CountElements(circle);
    EXPECT_EQ(c.arcs, 1);
    circle.Rewind();
    while (circle.NextElement(0) != imp::GARC) {}
    EXPECT_NEAR(circle.ArcAxis().Length(), 2 * std::numbers::pi, 1e-9);

    // An angular dimension's two leaders turn opposite ways about the vertex.
    imp::GeomList arcs;
    imp::PlacedPolyline3d plain(Point3d(10, 0, 0), 1, 0.0, 0.0, 1.0, nullptr, 0);
    plain.AddPoint(0, 10, 0, 1.0, nullptr);
    const Point3d vertex(0, 0, 0);
    const Vector3d n(0, 0, 1);
    AddLeader(arcs, plain, &vertex, 10.0, &n, 1);
    AddLeader(arcs, plain, &vertex, -10.0, &n, 1);
    std::vector<double> sweeps;
    arcs.Rewind();
    for (int k = arcs.NextElement(0); k != imp::GDONE; k = arcs.NextElement(0))
        if (k == imp::GARC) sweeps.push_back(arcs.ArcAxis().z());
    ASSERT_EQ(sweeps.size(), 2u);
    EXPECT_GT(sweeps[0], 0.0);
    EXPECT_LT(sweeps[1], 0.0);
}

TEST(Report, FixedColumnTexts) {
    // Radius 10 read in millimetres, shown in inches' program units: 254.000.
    const Arc3d arc(Point3d(1, 2, 0), Vector3d(0, 0, 1), Vector3d(10, 0, 0), 10.0, std::numbers::pi / 2);
    const auto lines = ArcReport(7, 0.5, arc, 1, UnitFactor(1, 0));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2].text, "  CENTER POINT  25.400  50.800   0.000");
    EXPECT_EQ(lines[6].text, "      7           0.50     254.000     90.00");
    EXPECT_EQ(lines[7].text, "  Arc is a single geometry");
    EXPECT_EQ(PointReport(1, Point3d(0, 0, 0), 1, 1.0).back().text, "  Point is a single geometry");
    const auto chain = ChainReport(3, Point3d(0, 0, 0), Point3d(1, 0, 0), 1.0);
    EXPECT_EQ(chain[1].text, "   WITH 3 ELEMENTS");
    EXPECT_EQ(chain[1].row, 3);
    const Line3d line(Point3d(0, 0, 0), Point3d(3, 4, 0));
    EXPECT_EQ(LineReport(2, 0, line, 4, 1.0)[6].text, "      2           0.00            5.000");
    EXPECT_EQ(LayerColorTable().Color(12), (Rgb{204, 127, 50}));
    EXPECT_EQ(LayerColorTable().Color(31), (Rgb{255, 255, 255}));
    EXPECT_EQ(LayerColorTable().Color(0), (Rgb{255, 255, 255}));
}

TEST_F(Profile, ReaderWrapperReadsWritesAndRefuses) {
    const fs::path dxf = root / "two.dxf";
    std::ofstream(dxf) << DxfLines({{0, 0, 120, 0}, {120, 0, 120, 10}});
    Impf d(dxf.string(), kTypeDxf, 1, 1, kInch);
    ASSERT_FALSE(d.HasError()) << d.Error();
    ASSERT_TRUE(d.CreateReader());
    int steps = 0;
    std::string names;
    while (!d.Step()) {
        names += d.EntityName() + " ";
        ASSERT_LT(++steps, 100);
    }
    EXPECT_FALSE(d.HasError());
    EXPECT_NE(names.find("LINE"), std::string::npos);
    d.TakeResult();
    d.StampUnits(kMillimetre);
    ASSERT_NE(d.Elements(), nullptr);
    EXPECT_EQ(imp::CountElements(*d.Elements()).lines, 2);
    ASSERT_NE(d.Layers(), nullptr);
    EXPECT_EQ(d.Layers()->Count(), 1u);
    // Millimetres go out as inches.
    const fs::path out = root / "part.imp";
    ASSERT_TRUE(d.Write(kFile3d, out.string(), 1)) << d.Error();
    EXPECT_EQ(d.Written(), 1);
    std::ifstream in(out);
    int kind;
    double x, y, z, dx;
    in >> kind >> x >> y >> z >> dx;
    EXPECT_NEAR(dx, 120 / 25.4, 1e-6);
    // A write into a missing folder fails and says so; the drawing is not written.
    EXPECT_FALSE(d.Write(kFile3d, (root / "none" / "part.imp").string(), 1));
    EXPECT_TRUE(d.HasError());
    EXPECT_EQ(d.Written(), 0);

    Impf missing((root / "nothing.dxf").string(), kTypeDxf, 1, 1, kInch);
    EXPECT_TRUE(missing.HasError());
    const fs::path bad = root / "bad.dxf";
    std::ofstream(bad) << "not a drawing\n";
    Impf wrong(bad.string(), kTypeDxf, 1, 1, kInch);
    ASSERT_FALSE(wrong.HasError());
    EXPECT_FALSE(wrong.CreateReader() && !wrong.Step() && !wrong.HasError());
    EXPECT_TRUE(wrong.HasError());
}

// Which scripts run without the window: any line before the end that views,
// picks, switches a layer or takes a screenshot needs it; comments, blank
// lines, CR LF ends and what follows quit do not count.
TEST_F(Profile, AScriptNeedsTheWindowOnlyForAWindowCommandBeforeItsEnd) {
    const struct {
        const char* text;
        bool window;
    } cases[] = {
        {"import dxf a.dxf 2d\ninfo\nsave\nload a.imp\nanswer no\nquit\n", false},
        {"# view iso\n\n  \nimport dxf a.dxf\r\nquit\r\nscreenshot a.png\n", false},
        {"frobnicate\n", false},
        {"import dxf a.dxf\nview iso\n", true},
        {"zoom-all\n", true},
        {"inquire 1 2\n", true},
        {"delete 1 2\n", true},
        {"undo\n", true},
        {"layer 1 A\n", true},
        {"info\r\nscreenshot a.png\r\nquit\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path script = root / "run.script";
        std::ofstream(script, std::ios::binary) << c.text;
        EXPECT_EQ(ScriptNeedsWindow(script.string()), c.window);
    }
    // A script that cannot be read is said so by the run without a window.
    EXPECT_FALSE(ScriptNeedsWindow((root / "none.script").string()));
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadlessScript((root / "none.script").string(), out, err), 2);
    EXPECT_EQ(err.str(), "script: cannot read " + (root / "none.script").string() + "\n");
}

// The longest line the first display measures for the units question: only
// lines on layers switched on and in view 1 count; arcs between them are
// stepped over.
TEST_F(Profile, TheUnitsQuestionMeasuresTheLinesOfShownLayersOnly) {
    const fs::path dxf = root / "layers.dxf";
    std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n"
                          "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n30\n21\n40\n"          // 50 long on A
                          "0\nARC\n8\nB\n10\n0\n20\n0\n40\n70\n50\n0\n51\n90\n"  // no line
                          "0\nLINE\n8\nB\n10\n0\n20\n0\n11\n80\n21\n0\n"          // 80 long on B
                          "0\nLINE\n8\nA\n10\n1\n20\n1\n11\n4\n21\n5\n"           // 5 long on A
                          "0\nENDSEC\n0\nEOF\n";
    Impf d(dxf.string(), kTypeDxf, 1, 1, kInch);
    ASSERT_TRUE(d.CreateReader()) << d.Error();
    for (int steps = 0; !d.Step(); ++steps) ASSERT_LT(steps, 100);
    d.TakeResult();
    ASSERT_NE(d.Elements(), nullptr);
    imp::ImpLayerMap& layers = *d.Layers();
    ASSERT_EQ(layers.Count(), 2u);  // A is number 1, B number 2
    const struct {
        bool aOn, aView1, bOn, bView1;
        double longest;
    } cases[] = {
        {true, true, true, true, 80.0},
        {true, true, false, true, 50.0},
        {true, true, true, false, 50.0},
        {false, true, true, true, 80.0},
        {true, false, false, false, 0.0},
    };
    for (const auto& c : cases) {
        layers.SetOn(1, c.aOn);
        layers.SetViewFlags(1, c.aView1, true, true);
        layers.SetOn(2, c.bOn);
        layers.SetViewFlags(2, c.bView1, true, true);
        EXPECT_NEAR(LongestShownLine(*d.Elements(), layers), c.longest, 1e-9)
            << c.aOn << c.aView1 << c.bOn << c.bView1;
    }
}
