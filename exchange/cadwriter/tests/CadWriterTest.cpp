// The export job end to end on byte-built part files: the DXF and IGES it
// writes (golden files), the units setting, the loader's record rules, the
// half-circle merge, and every failure with the message boxes it shows.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/cadwriter/CamPartLoader.h"
#include "exchange/cadwriter/LoadExp.h"
#include "exchange/cadwriter/MergeHalfCircles.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"

namespace fs = std::filesystem;
using namespace cadwriter;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Rec {
    int kind;
    std::uint16_t attr;
    float x, y;
    std::vector<float> values;
};

std::vector<std::uint8_t> PartBytes(const std::vector<Rec>& recs) {
    prt::CamPartWriter w;
    for (const Rec& r : recs) w.Add(r.kind, r.attr, r.x, r.y, r.values);
    std::vector<std::uint8_t> b;
    EXPECT_TRUE(w.Pack(b));
    return b;
}

// The part of the golden files: a circle (two half arcs), a dashed line, a
// point, an arc turning clockwise (normal -z) and a quarter arc.
std::vector<Rec> GoldenPart() {
    return {{1, 0, 2, 3, {1}},
            {4, 0x40, 0, 0, {4, 0, 0, 0}},
            {17, 0x40, 5, 5, {}},
            {5, 0, 1, 1, {0.5f, 0, -1.5707964f, 0, 0}},
            {5, 0, 0, 0, {2, 0, 1.5707964f, 0, 0}}};
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken once: the tests point TEMP into their own folder.
        static const fs::path base = fs::temp_directory_path();
        dir_ = base / ("cadwriter_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "root");
        fs::create_directories(dir_ / "tmp");
        ::setenv("KORVEN_ROOT", (dir_ / "root").c_str(), 1);
        ::setenv("TEMP", (dir_ / "tmp").c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        plat::SetClockSource([] { return std::int64_t{1767225600} + 3723; });  // 2026-01-01 01:02:03
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string& caption, unsigned) {
            messages_.push_back(text);
            captions_.push_back(caption);
            return win::IDOK;
        });
    }
    void TearDown() override {
        win::SetMessageBoxHook(nullptr);
        plat::SetClockSource(nullptr);
        fs::remove_all(dir_);
    }
    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    void Units(const char* value) { win::WriteProfileString("Morvalen", "UNITS", value); }
    // The job's output for the part, through the whole export call.
    std::string Export(const std::vector<std::uint8_t>& part, const std::string& outName) {
        const fs::path in = Write("part.prt", part), out = dir_ / outName;
        EXPECT_EQ(RunExport(in.c_str(), out.c_str()), 1) << testing::PrintToString(messages_);
        return ReadAll(out);
    }
    // The golden files are written by hand from the part's own numbers; a
    // missing one is a failure, never made from the output under test.
    // A missing golden file used to be written by the code under test.
    void ExpectGolden(const std::string& actual, const char* name) {
        const fs::path golden = fs::path(CADWRITER_GOLDEN) / name;
        ASSERT_TRUE(fs::exists(golden)) << "no golden file " << golden;
        EXPECT_EQ(actual, ReadAll(golden)) << name;
    }
    fs::path dir_;
    std::vector<std::string> messages_, captions_;
};

TEST_F(ExportTest, DxfMatchesTheGoldenFile) {
    const auto part = PartBytes(GoldenPart());
    ExpectGolden(std::string(part.begin(), part.end()), "part.prt");  // also a fuzz seed
    const std::string dxf = Export(part, "golden.dxf");
    ExpectGolden(dxf, "part.dxf");
    EXPECT_TRUE(messages_.empty());
    // One CIRCLE from the two half arcs, CR LF throughout, "EOF" last.
    EXPECT_EQ(dxf.find("CIRCLE"), dxf.rfind("CIRCLE"));
    EXPECT_EQ(dxf.substr(dxf.size() - 5), "\r\nEOF");
}

TEST_F(ExportTest, IgesMatchesTheGoldenFile) {
    // The file name has more than 21 characters: the global section keeps 21.
    const std::string igs = Export(PartBytes(GoldenPart()), "a_rather_long_drawing_name.igs");
    ExpectGolden(igs, "part.igs");
    EXPECT_NE(igs.find("21Ha_rather_long_drawing,"), std::string::npos);
    EXPECT_NE(igs.find("13H260101.010203"), std::string::npos);
    std::size_t lines = 0, matrices = 0;
    for (std::size_t at = 0; at < igs.size(); ++lines) {
        const std::size_t end = igs.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(end - at, 80u) << "line " << lines + 1;
        if (igs[at + 72] == 'D' && igs.compare(at, 8, "     124") == 0) ++matrices;
        at = end + 2;
    }
    EXPECT_EQ(matrices, 4u);  // +z and -z, two directory lines each
    // No parameter file is left in the temporary folder.
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(ExportTest, UnitsSettingScalesWhatIsWritten) {
    const std::vector<Rec> line = {{4, 0, 0, 0, {1, 0, 0, 0}}};
    struct Case {
        const char* units;
        const char* end;   // the value after " 11"
        const char* unit;  // the IGES unit name
    };
    const Case cases[] = {{nullptr, "1.000000", "2HIN"}, {"", "1.000000", "2HIN"}, {"1", "1.000000", "2HIN"},
                          {"10", "1.000000", "2HIN"},    {"0", "25.400000", "2HMM"}, {"2", "25.400000", "2HMM"}};
    for (const Case& c : cases) {
        Units(c.units);
        const std::string dxf = Export(PartBytes(line), "units.dxf");
        EXPECT_NE(dxf.find(" 10\r\n0.000000\r\n"), std::string::npos) << (c.units ? c.units : "(missing)");
        EXPECT_NE(dxf.find(std::string(" 11\r\n") + c.end + "\r\n"), std::string::npos) << (c.units ? c.units : "-");
        const std::string igs = Export(PartBytes(line), "units.igs");
        EXPECT_NE(igs.find(c.unit), std::string::npos) << (c.units ? c.units : "(missing)");
    }
}

TEST_F(ExportTest, MillimetresAreComputedInSinglePrecision) {
    // 1.1 times 25.4 in floats prints 27.940001 (in doubles 27.940000), in
    // both formats; the arc's plane and end are worked out the same way.
    Units("0");
    const auto part = PartBytes({{4, 0, 0, 0, {1.1f, 0, 0, 0}}, {5, 0, 0, 0, {1.1f, 0, 1.5707964f, 0, 0}}});
    const std::string dxf = Export(part, "single.dxf");
    EXPECT_NE(dxf.find(" 11\r\n27.940001\r\n"), std::string::npos);
    EXPECT_NE(dxf.find(" 40\r\n27.940001\r\n"), std::string::npos);
    const std::string igs = Export(part, "single.igs");
    EXPECT_NE(igs.find("110,0.000000,0.000000,0.000000,27.940001,0.000000,0.000000;"), std::string::npos);
    EXPECT_NE(igs.find("100,0.000000,0.000000,0.000000,27.940001,0.000000,"), std::string::npos);
}

// A centred rectangle at (40, 90), 20 by 10, turned by 0.5: its corners
// as float arithmetic gives them (cosf, sinf, every product and sum rounded
// to float; worked out apart from the loader). In doubles narrowed once the
// corner (33.621304, 80.817833) and the far one x 46.378696 would differ.
TEST_F(ExportTest, ShapeCornersAreComputedInSinglePrecision) {
    const std::string dxf = Export(PartBytes({{14, 0, 40, 90, {20, 10, 0.5f}}}), "corners.dxf");
    for (const char* v : {"33.621304", "80.817825", "51.172955", "90.406334", "46.378700", "99.182159", "28.827049",
                          "89.593651"})
        EXPECT_NE(dxf.find(std::string("\r\n") + v + "\r\n"), std::string::npos) << v;
}

// The points an ellipse record is fitted through are worked out in floats
// (the record's fields are floats); the arcs through them in doubles.
TEST_F(ExportTest, EllipsePiecesAreFittedThroughFloatPoints) {
    // An ellipse 7.3 by 3.1 turned by 0.3, in 12 pieces about (11.7, 5.9).
    const fs::path in = Write("ellipse.prt", PartBytes({{25, 0, 11.7f, 5.9f, {7.3f, 3.1f, 0.3f, 12}}}));
    GeomList list;
    CamPartLoader loader(in.string(), list, 0);
    ASSERT_EQ(loader.Read(), 1) << loader.Message();
    // The pieces as the record gives them, each arc through its start, its
    // middle and its end.
    const float pi = static_cast<float>(kPi);
    const float ax = 7.3f / 2.0f, by = 3.1f / 2.0f, ang = 0.3f, step = 2.0f * pi / 12.0f;
    auto at = [&](float t) {
        const float lx = ax * std::cos(t), ly = by * std::sin(t), c = std::cos(ang), s = std::sin(ang);
        return std::array<double, 2>{11.7f + lx * c - ly * s, 5.9f + lx * s + ly * c};
    };
    std::vector<std::array<double, 5>> want;
    float t = 0.0f;
    for (int k = 0; k < 12; ++k, t = t + step) {
        const auto p = at(t), m = at(t + step / 2.0f), q = at(t + step);
        const double u2 = m[0] - p[0], v2 = m[1] - p[1], u3 = q[0] - p[0], v3 = q[1] - p[1];
        const double b2 = u2 * u2 + v2 * v2, b3 = u3 * u3 + v3 * v3, d = 2.0 * (u2 * v3 - v2 * u3);
        const double ux = (v3 * b2 - v2 * b3) / d, uy = (u2 * b3 - u3 * b2) / d;
        const double cx = p[0] + ux, cy = p[1] + uy;
        auto angle = [&](const std::array<double, 2>& a) {
            double v = std::atan2(a[1] - cy, a[0] - cx);
            return v < 0.0 ? v + kTwoPi : v;
        };
        const double a1 = angle(p), a2 = angle(m), a3 = angle(q);
        const bool straight = (a3 - a2 < 0.0) == (a2 - a1 < 0.0);
        const double sweep = straight ? a3 - a1 : a3 > a1 ? a3 - kTwoPi - a1 : a3 + kTwoPi - a1;
        want.push_back({cx, cy, std::sqrt(ux * ux + uy * uy), a1, sweep});
    }
    Seg2dRing& ring = loader.Ring();
    ASSERT_EQ(ring.Count(), 12);
    ring.First();
    for (int k = 0; k < 12; ++k) {
        const auto seg = ring.Next();
        ASSERT_EQ(seg->Type(), floatgeom::kSeg2dArc) << k;
        const auto* arc = static_cast<const Arc2d*>(seg.get());
        const std::array<double, 5> got = {arc->Loc().x, arc->Loc().y, arc->Radius(), arc->StartAng(), arc->MoveAng()};
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], want[static_cast<std::size_t>(k)][i], 1e-9) << "piece " << k;
    }
}

TEST_F(ExportTest, OutputExtensionChoosesTheTarget) {
    const std::pair<const char*, int> cases[] = {
        {"a.IGS", kTargetIges}, {"a.Dxf", kTargetDxf}, {"c:\\x\\a.dwg", kTargetDwg}, {"a.txt", kTargetNone},
        {"a", kTargetNone},     {"d.dxf/a", kTargetNone}, {"d.igs\\a", kTargetNone}, {"a.dxf.bak", kTargetNone},
    };
    for (const auto& [path, target] : cases) EXPECT_EQ(CLoadExp("p.igs", path).TargetType(), target) << path;
}

TEST_F(ExportTest, ArcAnglesInDegrees) {
    // Start 270 plus a half turn passes 360: the end is reduced once, to 90.
    // A quarter from the +x side: 0 to 90.
    const std::string dxf = Export(PartBytes({{5, 0, 0, 0, {1, 4.712389f, kPi, 0, 0}},
                                              {5, 0, 5, 0, {1, 0, kPi / 2, 0, 0}}}),
                                   "angles.dxf");
    // The angles are the part's floats (4.712389 is 270.0000011 degrees, pi
    // in a float 180.0000050 and pi / 2 90.0000025), each standing for the
    // roundest angle within its float's rounding.
    EXPECT_NE(dxf.find(" 50\r\n270.000000\r\n 51\r\n90.000000\r\n"), std::string::npos) << dxf;
    EXPECT_NE(dxf.find(" 50\r\n0.000000\r\n 51\r\n90.000000\r\n"), std::string::npos) << dxf;
    EXPECT_EQ(dxf.find(" 210"), std::string::npos);
}

// The export build compares against its own fixed tolerances: the import
// library's settable ones, changed here, play no part.
TEST_F(ExportTest, FixedTolerancesOfTheExportBuild) {
    floatgeom::KernelCoordTolerance = 0.5f;
    floatgeom::KernelCoordToleranceSquared = 0.25f;
    floatgeom::ImportCoordTolerance = 0.5f;
    EXPECT_TRUE(Point3d(1, 1, 0) == Point3d(1.00005f, 1, 0));
    EXPECT_FALSE(Point3d(1, 1, 0) == Point3d(1.0002f, 1, 0));
    EXPECT_FALSE(Vector3d(0, 0, 0) == Vector3d(0, 0, 0));
    EXPECT_TRUE(Vector3d(0, 0, 1) == Vector3d(0, 0.00005f, 1));
    Vector3d almost(0, 0, 1.000000001f);
    EXPECT_EQ(almost.Normalize().z, 1.000000001f);  // within 1e-8 of unit length: unchanged
    GeomList list;
    EXPECT_EQ(list.SetAttributes(0.0009f, 1, 1), 0u);
    EXPECT_EQ(list.SetAttributes(0.002f, 1, 1), 1u);
    list.AddPoint(Point3d(0, 0, 0.0005f), 3, 1, 0);
    EXPECT_FALSE(list.IsNonPlanar());
    list.AddPoint(Point3d(0, 0, 0.002f), 3, 1, 0);
    EXPECT_TRUE(list.IsNonPlanar());
    floatgeom::ResetTolerances();
}

TEST_F(ExportTest, FailuresAreShownAndWriteNothing) {
    const auto good = PartBytes({{4, 0, 0, 0, {1, 0, 0, 0}}});
    const fs::path part = Write("good.prt", good);
    const fs::path empty = Write("empty.prt", PartBytes({}));
    const fs::path v5 = Write("v5.prt", [&] {
        auto b = good;
        b[0] = 5;
        return b;
    }());
    const std::string longName = (dir_ / std::string(260, 'x')).string() + ".dxf";
    const std::string save = " erro when save dxf file";
    struct Case {
        const char* what;
        std::string part, out;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"missing part", (dir_ / "none.prt").string(), (dir_ / "o1.dxf").string(), {save}},
        {"part without elements", empty.string(), (dir_ / "o2.dxf").string(), {save}},
        {"version 5", v5.string(), (dir_ / "o3.igs").string(), {save}},
        {"folder missing", part.string(), (dir_ / "no" / "o4.dxf").string(), {save}},
        {"unknown extension", part.string(), (dir_ / "o5.txt").string(), {save}},
        {"no extension", part.string(), (dir_ / "o6").string(), {save}},
        {"DWG (no converter)", part.string(), (dir_ / "o7.DWG").string(), {save}},
        {"path too long", part.string(), longName, {save}},
    };
    for (const Case& c : cases) {
        messages_.clear();
        captions_.clear();
        EXPECT_EQ(RunExport(c.part.c_str(), c.out.c_str()), 0) << c.what;
        EXPECT_EQ(messages_, c.messages) << c.what;
        for (const std::string& t : captions_) EXPECT_EQ(t, "CadWriter") << c.what;
        std::error_code ec;
        EXPECT_FALSE(fs::exists(c.out, ec)) << c.what;
    }
    // The DWG's temporary DXF is gone too.
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(ExportTest, AFailedWriteKeepsTheOlderFile) {
    std::vector<Rec> many;
    for (int i = 0; i < 200; ++i) many.push_back({4, 0, static_cast<float>(i), 0, {1, 1, 0, 0}});
    const fs::path part = Write("many.prt", PartBytes(many));
    for (const char* name : {"old.dxf", "old.igs"}) {
        const fs::path out = dir_ / name;
        std::ofstream(out) << "older";
        messages_.clear();
        // Files may not grow past 4 KB: the writer's blocks fail.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit old{}, small{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        small = old;
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const int r = RunExport(part.c_str(), out.c_str());
        ::setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(r, 0) << name;
        const std::string writer = fs::path(name).extension() == ".dxf" ? "write dxf file erro" : "write igs file erro";
        EXPECT_EQ(messages_, (std::vector<std::string>{writer, " erro when save dxf file"})) << name;
        EXPECT_EQ(ReadAll(out), "older") << name;
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    std::size_t left = 0;
    for (const auto& e : fs::directory_iterator(dir_)) left += e.path().filename().string().rfind("old.", 0) == 0;
    EXPECT_EQ(left, 2u);  // no temporaries beside the outputs
}

// What a part loads to: counts of lines, arcs and points of the element list.
struct Loaded {
    int ok = 0, lines = 0, arcs = 0, points = 0;
};
Loaded LoadList(const fs::path& part, const fs::path& downgradeFolder = PARTDOWNGRADE_DIR) {
    GeomList list;
    CamPartLoader loader(part.string(), list, 0);
    loader.SetDowngradeFolder(downgradeFolder);
    Loaded r;
    r.ok = loader.Read();
    if (r.ok) loader.ToGeomList();
    for (int k = list.NextElement(1); k != floatgeom::GDONE; k = list.NextElement(0)) {
        r.lines += k == floatgeom::GLINE;
        r.arcs += k == floatgeom::GARC;
        r.points += k == floatgeom::GSINGLE_POINT;
    }
    return r;
}

TEST_F(ExportTest, LoaderRecordRules) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Loaded want;
    };
    auto flagged = [](std::uint16_t flags) { return PartBytes({{4, flags, 0, 0, {1, 0, 0, 0}}, {17, 0, 3, 3, {}}}); };
    const auto two = PartBytes({{4, 0, 0, 0, {1, 0, 0, 0}}, {1, 0, 5, 5, {1}}});
    auto version = [&](int v) {
        auto b = two;
        b[0] = static_cast<std::uint8_t>(v);
        return b;
    };
    auto unknown = two;
    unknown[80 + 33] = 19;
    std::vector<Case> cases = {
        {"0x8000 alone is drawn", flagged(0x8000), {1, 1, 0, 1}},
        {"0xA000 is passed over", flagged(0xA000), {1, 0, 0, 1}},
        {"0xC000 is passed over", flagged(0xC000), {1, 0, 0, 1}},
        {"version 2", version(2), {1, 1, 2, 0}},
        {"cut in the second record", std::vector<std::uint8_t>(two.begin(), two.begin() + 80 + 33 + 10), {1, 1, 0, 0}},
        {"cut after the records", std::vector<std::uint8_t>(two.begin(), two.end() - 2), {1, 1, 2, 0}},
        {"unknown kind", unknown, {0, 0, 0, 0}},
        {"short header", std::vector<std::uint8_t>(two.begin(), two.begin() + 60), {0, 0, 0, 0}},
    };
    for (int v : {0, 4, 5, 51}) cases.push_back({"refused version", version(v), {0, 0, 0, 0}});
    for (const Case& c : cases) {
        const Loaded got = LoadList(Write("rule.prt", c.bytes));
        EXPECT_EQ(got.ok, c.want.ok) << c.what;
        EXPECT_EQ(got.lines, c.want.lines) << c.what;
        EXPECT_EQ(got.arcs, c.want.arcs) << c.what;
        EXPECT_EQ(got.points, c.want.points) << c.what;
    }
    // A part cut inside its records still exports what came before the cut.
    const auto cut = std::vector<std::uint8_t>(two.begin(), two.begin() + 80 + 40);
    EXPECT_NE(Export(cut, "cut.dxf").find("LINE"), std::string::npos);
}

TEST_F(ExportTest, NewerPartsGoThroughPartDowngrade) {
    // PartDowngrade's sample of V shapes in a group and an array, with
    // dimensions: its converted copy carries a dimension section after the
    // records, which the loader does not read.
    const fs::path newer = fs::path(PARTDOWNGRADE_CORPUS) / "v_group_array.prt";
    const Loaded through = LoadList(newer);
    EXPECT_EQ(through.ok, 1);
    EXPECT_GT(through.lines, 0);
    // Without the library the newer part fails; an older one does not care.
    EXPECT_EQ(LoadList(newer, dir_).ok, 0);
    EXPECT_EQ(LoadList(Write("old.prt", PartBytes({{4, 0, 0, 0, {1, 0, 0, 0}}})), dir_).ok, 1);
    // Twice in a row, and nothing converted is left behind.
    EXPECT_EQ(LoadList(newer).ok, 1);
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// The list of two arcs about (0, 0) of radius 1 (start angles and sweeps
// given), with a line between them when asked.
std::unique_ptr<GeomList> TwoArcs(float start1, float sweep1, float start2, float sweep2, bool lineBetween) {
    auto list = std::make_unique<GeomList>();
    auto arc = [&](float start, float sweep, int style) {
        const std::uint32_t a = list->SetAttributes(0, style, 1);
        list->AddPoint(Point3d(std::cos(start), std::sin(start), 0), 0, 0, a);
        GeomList::Record v;
        v.AssignV(Vector3d(0, 0, sweep), 0);
        list->AddVRecord(v);
        list->AddPoint(Point3d(0, 0, 0), 2, 1, 0);
    };
    arc(start1, sweep1, 1);
    if (lineBetween) {
        GeomElem e(5, 5, 0, 6, 6, 0);
        e.Set(0, 1, 1, 1, nullptr);
        list->AddLine(e, floatgeom::CHAIN_SINGLE);
    }
    arc(start2, sweep2, 2);
    return list;
}

TEST_F(ExportTest, HalfCirclesMergeOnlyWhenOpposite) {
    struct Case {
        const char* what;
        float s1, w1, s2, w2;
        bool line;
        bool merged;
    };
    const Case cases[] = {
        {"opposite halves", 0, kPi, kPi, kPi, false, true},
        {"a line between", 0, kPi, kPi, kPi, true, true},
        {"overlapping halves", 0, kPi, 0, kPi, false, false},
        {"a quarter and a half", 0, kPi / 2, kPi, kPi, false, false},
    };
    for (const Case& c : cases) {
        auto list = TwoArcs(c.s1, c.w1, c.s2, c.w2, c.line);
        auto merged = cadwriter::MergeHalfCircles(*list, 0.00001f, 0.00001f);
        ASSERT_EQ(merged != nullptr, c.merged) << c.what;
        if (!merged) continue;
        // The line first, then one full circle from the first arc's start.
        std::vector<int> kinds;
        for (int k = merged->NextElement(1); k != floatgeom::GDONE; k = merged->NextElement(0))
            if (k != floatgeom::GSINGLE_ELEMENT) kinds.push_back(k);
        EXPECT_EQ(kinds, c.line ? (std::vector<int>{floatgeom::GLINE, floatgeom::GARC})
                                : std::vector<int>{floatgeom::GARC})
            << c.what;
        std::unique_ptr<Arc3d> circle(merged->MakeArc3d());
        EXPECT_FLOAT_EQ(circle->Angle, kTwoPi) << c.what;
        EXPECT_NEAR(circle->StartPoint().x, 1.0f, 1e-6f) << c.what;
        EXPECT_EQ(merged->CurrentAttributes().style, 2) << c.what;  // the second arc's attributes
    }
}

// A part's circle is two halves, the second starting at the 32-bit pi: at
// any radius and place the export has one circle.
TEST_F(ExportTest, PartCircleOfAnySizeIsOneCircle) {
    const struct {
        float x, y, r;
    } cases[] = {{0, 0, 116}, {0, 0, 4075.494f}, {-868.94f, -973.66f, 4075.494f}, {1e6f, -1e6f, 50000}, {3, 4, 0.01f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " at " << c.x << ", " << c.y);
        const std::string dxf = Export(PartBytes({{1, 0, c.x, c.y, {c.r}}}), "circle.dxf");
        std::size_t circles = 0, arcs = 0;
        for (std::size_t at = dxf.find("\nCIRCLE\r"); at != std::string::npos; at = dxf.find("\nCIRCLE\r", at + 1))
            ++circles;
        for (std::size_t at = dxf.find("\nARC\r"); at != std::string::npos; at = dxf.find("\nARC\r", at + 1)) ++arcs;
        EXPECT_EQ(circles, 1u);
        EXPECT_EQ(arcs, 0u);
    }
}

TEST_F(ExportTest, DxfWriterEdges) {
    // Only a chain start: head and tail, no entity, result 1. Empty list: 0.
    CLoadExp job("none.prt", "x.dxf");
    EXPECT_EQ(job.WriteDxf(stdout, 1, 0), 0);
    const fs::path part = Write("w.prt", PartBytes({{4, 0, 0, 0, {1, 0, 0, 0}}, {4, 0, 0, 0, {0, 1, 0, 0}}}));
    CLoadExp two(part.c_str(), (dir_ / "x.dxf").c_str());
    two.LoadPart();
    ASSERT_TRUE(two.IsLoaded());
    // A non-zero last element ends the walk at that record: only the first line.
    std::FILE* f = std::tmpfile();
    ASSERT_EQ(two.WriteDxf(f, 1, 2), 1);
    std::rewind(f);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_EQ(text.find("LINE"), text.rfind("LINE"));
    // A stream that cannot be written to gives 0.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(two.WriteDxf(full, 1, 0), 0);
    std::fclose(full);
}

}  // namespace
