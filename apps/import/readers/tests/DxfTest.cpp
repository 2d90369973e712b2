// The DXF reader on small hand-written drawings: the format check, keyword
// dispatch, sections, each entity kind's conversion, truncation and the end
// of the drawing; and a seeded mutation run of its fuzz entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDxf.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace imp;

namespace {

// Pairs given as "code value" items, one per string.
std::string Dxf(const std::vector<std::string>& pairs, bool eof = true) {
    std::ostringstream s;
    for (const std::string& p : pairs) {
        const std::size_t sp = p.find(' ');
        s << p.substr(0, sp) << "\n" << (sp == std::string::npos ? "" : p.substr(sp + 1)) << "\n";
    }
    if (eof) s << "  0\nEOF\n";
    return s.str();
}

struct Read {
    bool refused = false;
    int lines = 0, arcs = 0, circles = 0, points = 0;
    unsigned layers = 0;
    std::vector<std::vector<double>> segments;  // x1 y1 z1 x2 y2 z2
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> blocks;  // the instance list: first record, count
    std::string status;
};

Read Import(const std::string& text) {
    static int n = 0;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("dxf-" + std::to_string(::getpid()) + "-" + std::to_string(++n)))
            .string();
    std::ofstream(path, std::ios::binary) << text;
    Read r;
    Impfile f(path);
    ImpDxf reader(&f, 1, 1);
    if (reader.HasStatus()) {
        r.refused = true;
        return r;
    }
    int guard = 0;
    while (!reader.Read() && ++guard < 100000) {
        std::string name;
        reader.EntityName(name);
        r.names.push_back(name);
    }
    r.refused = reader.HasStatus();
    r.status = reader.Status();
    r.layers = reader.Layers()->Count();
    auto blocks = reader.TakeBlocks();
    for (int i = 1; blocks && i <= blocks->Count(); ++i) r.blocks.emplace_back(blocks->At(i)->start, blocks->At(i)->count);
    auto list = reader.TakeGeometry();
    list->Rewind();
    for (int k = list->NextElement(0); k != GDONE; k = list->NextElement(0)) {
        if (k == GLINE) {
            ++r.lines;
            const Point3d a = list->GetPoint(), b = list->GetSecondPoint();
            r.segments.push_back({a.x(), a.y(), a.z(), b.x(), b.y(), b.z()});
        }
        if (k == GSINGLE_POINT) ++r.points;
        if (k == GARC) (list->ArcAxis().Length() > 2 * std::numbers::pi - 0.001 ? r.circles : r.arcs) += 1;
    }
    std::filesystem::remove(path);
    return r;
}

}  // namespace

TEST(DxfReaderTest, FormatAndDispatch) {
    EXPECT_FALSE(Import("  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n").refused);
    EXPECT_TRUE(Import("SECTION\n  2\nENTITIES\n").refused);
    EXPECT_TRUE(Import("AutoCAD Binary DXF\r\n\x1a").refused);
    // Cut inside its only entity, nothing is left: refused, not
    // read as an empty drawing.
    const Read cut = Import(Dxf({"0 LINE", "10 0", "11 5"}, false));
    EXPECT_TRUE(cut.refused);
    EXPECT_EQ(cut.lines, 0);
    const struct {
        const char* name;
        std::vector<std::string> pairs;
        int lines, arcs, circles, points;
    } cases[] = {
        {"line in any case", {"0 line", "10 0", "11 1", "0 Line", "10 1", "11 2"}, 2, 0, 0, 0},
        {"keywords match whole values", {"0 BLOCK_RECORD", "2 X", "0 POINTCLOUD", "10 1", "0 LINES", "11 1"}, 0, 0, 0, 0},
        {"TEXT after code 1 is a value", {"0 LINE", "1 TEXT", "11 1"}, 1, 0, 0, 0},
        {"thickness gives the face outline", {"0 LINE", "11 10", "39 5"}, 4, 0, 0, 0},
        {"ARC 0..0 is a circle", {"0 ARC", "40 1", "50 0", "51 0"}, 0, 0, 1, 0},
        // Short and small arcs are arcs, never circles or nothing.
        {"ARC of nearly no angle", {"0 ARC", "40 1", "50 10", "51 10.0005"}, 0, 1, 0, 0},
        {"ARC of nearly no radius", {"0 ARC", "40 0.0005", "50 0", "51 90"}, 0, 1, 0, 0},
        {"ARC of no radius", {"0 ARC", "40 0", "50 0", "51 90"}, 0, 0, 0, 0},
        {"SOLID", {"0 SOLID", "10 0", "20 0", "11 1", "21 0", "12 0", "22 1", "13 1", "23 1"}, 4, 0, 0, 0},
        {"3DFACE of three corners", {"0 3DFACE", "10 0", "11 1", "12 1", "22 1", "13 1", "23 1"}, 3, 0, 0, 0},
        {"ELLIPSE of ratio 1", {"0 ELLIPSE", "11 2", "40 1"}, 0, 0, 1, 0},
        // Still drawn, in the chords its major axis asks for:
        // ceil(2 pi / (2 acos(1 - 0.05 / 2))) = 15.
        {"thin ELLIPSE still drawn", {"0 ELLIPSE", "11 2", "40 0.001"}, 15, 0, 0, 0},
        {"ELLIPSE with an axis past any drawing left out, the rest kept",
         {"0 ELLIPSE", "11 1e300", "40 0.5", "0 LINE", "11 1"}, 1, 0, 0, 0},
        {"ELLIPSE starting at an angle past stepping left out, the rest kept",
         {"0 ELLIPSE", "11 2", "40 0.5", "41 1e300", "0 LINE", "11 1"}, 1, 0, 0, 0},
        {"XLINE and RAY draw nothing", {"0 XLINE", "11 1", "0 RAY", "11 1"}, 0, 0, 0, 0},
        {"paper space draws nothing", {"0 LINE", "67 1", "11 1", "0 POINT", "67 1"}, 0, 0, 0, 0},
        {"POINT", {"0 POINT", "10 1", "20 2", "30 3", "210 0", "230 -1"}, 0, 0, 0, 1},
        {"closed LWPOLYLINE with a bulge",
         {"0 LWPOLYLINE", "90 3", "70 1", "10 0", "20 0", "42 1", "10 2", "20 0", "10 2", "20 2"}, 2, 1, 0, 0},
        {"POLYLINE with vertices",
         {"0 POLYLINE", "66 1", "70 0", "0 VERTEX", "10 0", "20 0", "0 VERTEX", "10 1", "20 0", "42 -1", "0 VERTEX",
          "10 2", "20 0", "0 SEQEND"},
         1, 1, 0, 0},
        {"MLINE of three vertices, closed",
         {"0 MLINE", "40 1", "71 3", "11 0", "21 0", "31 0", "13 0", "23 1", "33 0", "11 5", "21 0", "31 0", "13 0",
          "23 1", "33 0", "11 5", "21 5", "31 0", "13 -1", "23 0", "33 0"},
         6, 0, 0, 0},
        {"block content is not drawn where defined",
         {"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 B", "0 LINE", "11 1", "0 ENDBLK", "0 ENDSEC", "0 SECTION",
          "2 ENTITIES", "0 LINE", "11 2", "0 ENDSEC"},
         1, 0, 0, 0},
        // The BLOCKS section draws what lies outside its blocks.
        {"BLOCKS-section entity outside a block is drawn",
         {"0 SECTION", "2 BLOCKS", "0 LINE", "11 1", "0 BLOCK", "2 B", "0 LINE", "11 1", "0 ENDBLK", "0 CIRCLE",
          "40 1", "0 INSERT", "2 B", "0 ENDSEC"},
         1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        const Read r = Import(Dxf(c.pairs));
        EXPECT_FALSE(r.refused) << c.name;
        EXPECT_EQ(r.lines, c.lines) << c.name;
        EXPECT_EQ(r.arcs, c.arcs) << c.name;
        EXPECT_EQ(r.circles, c.circles) << c.name;
        EXPECT_EQ(r.points, c.points) << c.name;
    }
    // The thick line's outline, along +z.
    const Read thick = Import(Dxf({"0 LINE", "11 10", "39 5"}));
    ASSERT_EQ(thick.segments.size(), 4u);
    EXPECT_EQ(thick.segments[1], (std::vector<double>{0, 0, 0, 0, 0, 5}));
    EXPECT_EQ(thick.segments[2], (std::vector<double>{0, 0, 5, 10, 0, 5}));
    // SOLID corners 1, 2, 4, 3.
    const Read solid = Import(Dxf(cases[8].pairs));
    EXPECT_EQ(solid.segments[1], (std::vector<double>{1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(solid.segments[2], (std::vector<double>{1, 1, 0, 0, 1, 0}));
    // Layers in order of first use; names after a skipped value are empty.
    const Read layers = Import(Dxf({"0 LINE", "8 A", "11 1", "0 LINE", "8 B", "11 1", "0 LINE", "8 A", "11 1",
                                    "999 comment"}));
    EXPECT_EQ(layers.layers, 2u);
    EXPECT_EQ(layers.names[0], "LINE");
    // 0/EOF ends the drawing: what follows is ignored.
    const Read trash = Import(Dxf({"0 LINE", "11 1"}) + "garbage\nmore\n0\nLINE\n");
    EXPECT_FALSE(trash.refused);
    EXPECT_EQ(trash.lines, 1);
}

TEST(DxfReaderTest, TolerancesAndTheArbitraryAxis) {
    std::ofstream("dxf-tolerance.dxf") << "  0\nEOF\n";
    Impfile f("dxf-tolerance.dxf");
    ImpDxf reader(&f, 1, 1);
    EXPECT_FALSE(reader.SetTolerance(0.0));
    EXPECT_FALSE(reader.SetTolerance(-1.0));
    EXPECT_EQ(reader.Tolerance(), 0.05);
    EXPECT_TRUE(reader.SetTolerance(1.27));
    const Transform3d down = ArbitraryAxisMatrix(Vector3d(0, 0, -1));
    const Point3d x = down.TransformPoint(Point3d(1, 0, 0));
    EXPECT_NEAR(x.x(), -1.0, 1e-12);
    const Point3d z = down.TransformPoint(Point3d(0, 0, 1));
    EXPECT_NEAR(z.z(), -1.0, 1e-12);
    const Point3d same = ArbitraryAxisMatrix(Vector3d()).TransformPoint(Point3d(1, 2, 3));
    EXPECT_EQ(same.y(), 2.0);
}

TEST(DxfReaderTest, SeededMutationsOfTheFuzzEntry) {
    const unsigned seed = 1902;
    std::mt19937 rng(seed);
    const std::vector<std::string> seeds = {
        Dxf({"0 SECTION", "2 ENTITIES", "0 LINE", "8 A", "10 0", "11 5", "39 2", "0 ARC", "40 1", "50 0", "51 90",
             "0 CIRCLE", "40 2", "210 0", "230 -1", "0 ENDSEC"}),
        Dxf({"0 LWPOLYLINE", "90 3", "70 1", "10 0", "20 0", "42 1", "10 2", "20 0", "10 2", "20 2", "0 ELLIPSE",
             "11 3", "21 1", "40 0.5", "41 0", "42 3"}),
        Dxf({"0 SPLINE", "72 8", "73 4", "40 0", "40 0", "40 0", "40 0", "40 1", "40 1", "40 1", "40 1", "10 0",
             "20 0", "30 0", "10 1", "20 2", "30 0", "10 3", "20 2", "30 0", "10 4", "20 0", "30 0", "41 1", "41 2",
             "41 1", "41 1", "0 POLYLINE", "70 17", "71 2", "72 2", "0 VERTEX", "10 0", "0 VERTEX", "10 1",
             "0 VERTEX", "20 1", "0 VERTEX", "10 1", "20 1", "0 SEQEND"}),
    };
    const char alphabet[] = "0123456789 .-+e\n\r\tABELINSX";
    for (int i = 0; i < 1500; ++i) {
        std::string s = seeds[static_cast<std::size_t>(i) % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 3) {
                case 0: s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
                case 1: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
                default: s.erase(at, 1 + rng() % 6); break;
            }
        }
        SCOPED_TRACE("seed 1902 case " + std::to_string(i));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
}

TEST(DxfReaderTest, BlocksAndInserts) {
    const std::vector<std::string> block = {"0 SECTION", "2 BLOCKS",  "0 BLOCK", "2 B",    "10 10", "20 0",
                                            "30 0",      "0 LINE",    "10 10",   "11 11",  "0 ENDBLK",
                                            "0 BLOCK",   "2 OUTER",   "0 INSERT", "2 LATER", "10 0",
                                            "0 ENDBLK",  "0 BLOCK",   "2 LATER", "0 POINT", "10 7",
                                            "20 7",      "0 ENDBLK",  "0 BLOCK", "2 SELF", "0 LINE",
                                            "11 1",      "0 INSERT",  "2 SELF",  "0 ENDBLK", "0 ENDSEC"};
    auto with = [&](std::vector<std::string> entities) {
        std::vector<std::string> all = block;
        all.push_back("0 SECTION");
        all.push_back("2 ENTITIES");
        all.insert(all.end(), entities.begin(), entities.end());
        all.push_back("0 ENDSEC");
        return Import(Dxf(all));
    };
    // Base (10, 0, 0), placed at (100, 0, 0), scale 2, turned 90 degrees.
    const Read one = with({"0 INSERT", "2 B", "10 100", "41 2", "42 2", "43 2", "50 90"});
    ASSERT_EQ(one.segments.size(), 1u);
    const std::vector<double> want = {100, 0, 0, 100, 2, 0};
    // Degrees convert by 57.29578, as the drawings were written.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(one.segments[0][static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)], 1e-6);
    // Three columns 5 apart along the turned x axis.
    const Read array = with({"0 INSERT", "2 B", "10 100", "41 2", "42 2", "43 2", "50 90", "70 3", "44 5"});
    ASSERT_EQ(array.segments.size(), 3u);
    EXPECT_NEAR(array.segments[2][1], 10.0, 1e-6);
    EXPECT_NEAR(array.segments[2][0], 100.0, 1e-6);
    // A nested insert of a block defined later; an undefined block; a block
    // inserting itself; a zero scale; an array far beyond any drawing.
    EXPECT_EQ(with({"0 INSERT", "2 OUTER", "10 1"}).points, 1);
    EXPECT_EQ(with({"0 INSERT", "2 NONE"}).lines, 0);
    EXPECT_EQ(with({"0 INSERT", "2 SELF"}).lines, 1);
    EXPECT_EQ(with({"0 INSERT", "2 B", "41 0", "42 0", "43 0"}).lines, 0);
    // Past the drawing's budget the drawing is refused, with the
    // block named, as every other reader of the format does.
    const Read huge = with({"0 INSERT", "2 B", "70 10000", "71 10000", "44 1", "45 1", "0 LINE", "11 1"});
    EXPECT_TRUE(huge.refused);
    EXPECT_NE(huge.status.find("block \"B\" expands to more than 10000000 records"), std::string::npos) << huge.status;
    // A mirrored insert keeps arcs on their circle.
    const Read mirrored = Import(Dxf({"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 A", "0 ARC", "10 1", "40 1", "50 0",
                                      "51 90", "0 ENDBLK", "0 ENDSEC", "0 INSERT", "2 A", "41 -1"}));
    EXPECT_EQ(mirrored.arcs, 1);
}

namespace {

// The warnings a read gives (code 0 texts and coded ones).
struct Warnings {
    std::vector<std::string> texts;
    Warnings() {
        SetErrorReporter([this](const char*, int code, const std::string& text, bool) {
            texts.push_back(code == 0 ? text : std::to_string(code) + " " + text);
        });
    }
    ~Warnings() { SetErrorReporter({}); }
    bool Has(const std::string& part) const {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

// A block of a circle of radius 3 and two lines, inserted once with the
// given scales and rotation (ezdxf's layout of LibreCAD's 2-D inserts).
std::string ScaledInsert(const std::string& sx, const std::string& sy, const std::string& sz,
                         const std::string& rotation = "0") {
    return Dxf({"0 SECTION", "2 BLOCKS", "0 BLOCK", "8 0", "2 B", "10 0", "20 0", "30 0", "0 CIRCLE", "10 5",
                "20 5", "40 3", "0 ARC", "10 0", "20 0", "40 2", "50 0", "51 90", "0 LINE", "10 0", "20 0", "11 10",
                "21 0", "0 LINE", "10 0", "20 0", "11 0", "21 10", "0 ENDBLK", "0 ENDSEC", "0 SECTION", "2 ENTITIES",
                "0 INSERT", "8 0", "2 B", "10 100", "20 50", "30 0", "41 " + sx, "42 " + sy, "43 " + sz,
                "50 " + rotation, "0 ENDSEC"});
}

}  // namespace

// Inserts with a zero z scale (LibreCAD writes 43 = 0) vanished,
// and a z scale unlike x and y turned the arcs of a planar block into chords.
TEST(DxfReaderTest, ZeroAndUnequalScalesKeepPlanarBlocks) {
    // z0.dxf: one line in a block inserted at (5, 5) with 43 = 0.
    const Read z0 = Import(
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
        "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n5\n20\n5\n30\n0\n41\n1\n42\n1\n43\n"
        "0\n0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(z0.lines, 1);
    EXPECT_EQ(z0.segments[0], (std::vector<double>{5, 5, 0, 6, 5, 0}));
    const struct {
        const char* name;
        std::string sx, sy, sz, rotation;
        int lines, arcs, circles;
        double maxX, maxY;  // the line ends farthest out
    } cases[] = {
        {"z scale 1", "1", "1", "1", "0", 2, 1, 1, 110, 60},
        {"z scale 0", "1", "1", "0", "0", 2, 1, 1, 110, 60},
        {"z scale 2", "1", "1", "2", "0", 2, 1, 1, 110, 60},
        {"half size, z 1", "0.5", "0.5", "1", "0", 2, 1, 1, 105, 55},
        {"mirrored in x, z 0", "-1", "1", "0", "0", 2, 1, 1, 100, 60},
        {"z scale -1", "1", "1", "-1", "0", 2, 1, 1, 110, 60},
        {"turned, z 0", "1", "1", "0", "90", 2, 1, 1, 100, 60},
    };
    for (const auto& c : cases) {
        const Read r = Import(ScaledInsert(c.sx, c.sy, c.sz, c.rotation));
        EXPECT_EQ(r.lines, c.lines) << c.name;
        EXPECT_EQ(r.arcs, c.arcs) << c.name;
        EXPECT_EQ(r.circles, c.circles) << c.name;
        double mx = -1e9, my = -1e9;
        for (const auto& seg : r.segments) mx = std::max({mx, seg[0], seg[3]}), my = std::max({my, seg[1], seg[4]});
        EXPECT_NEAR(mx, c.maxX, 1e-6) << c.name;
        EXPECT_NEAR(my, c.maxY, 1e-6) << c.name;
        for (const auto& seg : r.segments) EXPECT_NEAR(seg[2], 0.0, 1e-9) << c.name;
    }
    // x and y unlike: the arcs are part of an ellipse, drawn as chords.
    const Read stretched = Import(ScaledInsert("2", "1", "1"));
    EXPECT_EQ(stretched.arcs + stretched.circles, 0);
    EXPECT_GT(stretched.lines, 10);
}

// The sense of a kept arc follows the scaling of its own plane:
// mirrored in x it runs the other way round, flipped in z it does not.
TEST(DxfReaderTest, ScaledArcsKeepTheirPoints) {
    auto arcEnds = [](const std::string& sx, const std::string& sz) {
        const std::string text = Dxf({"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 A", "0 ARC", "10 0", "40 1", "50 0",
                                      "51 90", "0 ENDBLK", "0 ENDSEC", "0 INSERT", "2 A", "41 " + sx, "43 " + sz});
        const std::string path = (std::filesystem::temp_directory_path() / ("dxfarc-" + std::to_string(::getpid())))
                                     .string();
        std::ofstream(path, std::ios::binary) << text;
        Impfile f(path);
        ImpDxf reader(&f, 1, 1);
        while (!reader.Read()) {
        }
        auto list = reader.TakeGeometry();
        list->Rewind();
        int k = list->NextElement(0);
        while (k != GARC && k != GDONE) k = list->NextElement(0);
        std::vector<double> out;
        if (k == GARC) {
            const Point3d s = list->GetPoint();
            list->GetSecondPoint();
            const Vector3d axis = list->ArcAxis();
            const Point3d e = list->GetSecondPoint();
            out = {s.x(), s.y(), e.x(), e.y(), axis.Length()};
        }
        std::filesystem::remove(path);
        return out;
    };
    for (const char* sz : {"1", "0", "-1", "3"}) {
        const std::vector<double> plain = arcEnds("1", sz);
        ASSERT_EQ(plain.size(), 5u) << sz;
        // From (1, 0) a quarter turn to (0, 1) (degrees are 57.29578 each).
        EXPECT_NEAR(plain[0], 1, 1e-6) << sz;
        EXPECT_NEAR(plain[1], 0, 1e-6) << sz;
        EXPECT_NEAR(plain[2], 0, 1e-6) << sz;
        EXPECT_NEAR(plain[3], 1, 1e-6) << sz;
        EXPECT_NEAR(plain[4], std::numbers::pi / 2, 1e-6) << sz;
        // Mirrored in x: from (-1, 0) to (0, 1), a quarter turn clockwise.
        const std::vector<double> mirrored = arcEnds("-1", sz);
        ASSERT_EQ(mirrored.size(), 5u) << sz;
        EXPECT_NEAR(mirrored[0], -1, 1e-6) << sz;
        EXPECT_NEAR(mirrored[2], 0, 1e-6) << sz;
        EXPECT_NEAR(mirrored[3], 1, 1e-6) << sz;
        EXPECT_NEAR(mirrored[4], std::numbers::pi / 2, 1e-6) << sz;
    }
}

// A drawing without its final 0/EOF was refused whole; it is
// read up to its end, and an entity the end cuts short is left out.
TEST(DxfReaderTest, DrawingWithoutEofIsReadToItsEnd) {
    const std::string noeof =
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n0\nENDSEC\n";
    {
        Warnings w;
        const Read r = Import(noeof);
        EXPECT_FALSE(r.refused);
        ASSERT_EQ(r.lines, 1);
        EXPECT_EQ(r.segments[0], (std::vector<double>{0, 0, 0, 10, 0, 0}));
        EXPECT_TRUE(w.Has("without 0/EOF")) << (w.texts.empty() ? "" : w.texts[0]);
    }
    {
        // Cut inside the second line: the first one stays.
        Warnings w;
        const Read r = Import(Dxf({"0 SECTION", "2 ENTITIES", "0 LINE", "11 1", "0 LINE", "10 3", "20 3"}, false));
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(r.lines, 1);
        EXPECT_TRUE(w.Has("ends inside LINE")) << (w.texts.empty() ? "" : w.texts[0]);
    }
    {
        // The file cut inside a group code line.
        const Read r = Import(Dxf({"0 SECTION", "2 ENTITIES", "0 LINE", "11 1", "0 ENDSEC"}, false) + "  ");
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(r.lines, 1);
    }
    {
        // A polyline without its SEQEND is not complete.
        const Read r = Import(Dxf({"0 LINE", "11 1", "0 POLYLINE", "0 VERTEX", "10 0", "0 VERTEX", "10 5"}, false));
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(r.lines, 1);
    }
}

// "2,5" was read as 2, and then one decimal comma refused the whole
// drawing: the entity holding it is left out with a warning naming its
// line, and the rest of the drawing is read.
TEST(DxfReaderTest, DecimalCommaLeavesItsEntityOutWithItsLine) {
    Warnings w;
    const Read r = Import(Dxf({"0 SECTION", "2 ENTITIES", "0 LINE", "10 0", "20 0", "11 2,5", "21 0", "0 LINE", "10 0",
                               "20 1", "11 5", "21 1", "0 LWPOLYLINE", "90 2", "10 0", "20 3", "10 4,25", "20 3",
                               "0 CIRCLE", "10 9", "20 9", "40 1", "0 ENDSEC"}));
    EXPECT_FALSE(r.refused) << r.status;
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(r.circles, 1);
    ASSERT_EQ(r.segments.size(), 1u);
    EXPECT_EQ(r.segments[0][3], 5);
    std::string all;
    for (const std::string& t : w.texts) all += t + "\n";
    EXPECT_NE(all.find("line 12: group 11: number expected, not \"2,5\" (a decimal comma); that LINE is left out"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("that LWPOLYLINE is left out"), std::string::npos) << all;
    // Other text that is no number still reads as 0.
    const Read text = Import(Dxf({"0 LINE", "10 x", "11 1,"}));
    EXPECT_FALSE(text.refused);
    EXPECT_EQ(text.lines, 1);
}

// Block names agree on their first 19 characters, the first
// definition of a name is the one inserted, and a BLOCK header's layer is
// the layer of every later entity that names none.
TEST(DxfReaderTest, BlockNamesFirstDefinitionsAndTheHeadersLayer) {
    const std::string long1 = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    auto read = [&](const std::string& inserted) {
        return Import(Dxf({"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 " + long1, "0 LINE", "11 1", "0 ENDBLK", "0 BLOCK",
                           "2 TWICE", "0 LINE", "11 2", "0 ENDBLK", "0 BLOCK", "2 TWICE", "0 LINE", "11 3", "0 LINE",
                           "11 4", "0 ENDBLK", "0 ENDSEC", "0 SECTION", "2 ENTITIES", "0 INSERT", "2 " + inserted,
                           "0 ENDSEC"}));
    };
    EXPECT_EQ(read("ABCDEFGHIJKLMNOPQRS").lines, 1) << "19 characters";
    EXPECT_EQ(read("ABCDEFGHIJKLMNOPQRSZZZ").lines, 1) << "more than 19, the first 19 agree";
    EXPECT_EQ(read("ABCDEFGHIJKLMNOPQR").lines, 0) << "18 characters";
    const Read twice = read("TWICE");
    ASSERT_EQ(twice.lines, 1) << "the first definition";
    EXPECT_EQ(twice.segments[0][3], 2.0);
    // Layers: "EDGE" first, then the BLOCK header's "PARTS" for the lines
    // without group 8 that follow, in the block and after it.
    std::string path = (std::filesystem::temp_directory_path() / ("dxflayer-" + std::to_string(::getpid()))).string();
    std::ofstream(path, std::ios::binary) << Dxf({"0 LINE", "8 EDGE", "11 1", "0 SECTION", "2 BLOCKS", "0 BLOCK",
                                                  "8 PARTS", "2 B", "0 LINE", "11 1", "0 ENDBLK", "0 ENDSEC",
                                                  "0 SECTION", "2 ENTITIES", "0 LINE", "11 2", "0 ENDSEC"});
    Impfile f(path);
    ImpDxf reader(&f, 1, 1);
    while (!reader.Read()) {
    }
    auto list = reader.TakeGeometry();
    list->Rewind();
    std::vector<int> layers;
    for (int k = list->NextElement(0); k != GDONE; k = list->NextElement(0))
        if (k == GLINE) layers.push_back(static_cast<int>(list->AttributeRecord().L));
    EXPECT_EQ(layers, (std::vector<int>{1, 2}));
    std::filesystem::remove(path);
}

// A polyface mesh gave nothing without a word; the reader says
// what it left out, with the file and the line.
TEST(DxfReaderTest, PolyfaceMeshIsLeftOutWithAWarning) {
    Warnings w;
    const Read r = Import(Dxf({"0 LINE", "11 1", "0 POLYLINE", "70 64", "71 3", "72 1", "0 VERTEX", "70 192", "10 0",
                               "0 VERTEX", "70 192", "10 1", "0 VERTEX", "70 192", "20 1", "0 VERTEX", "70 128",
                               "71 1", "72 2", "73 3", "0 SEQEND"}));
    EXPECT_EQ(r.lines, 1);
    ASSERT_EQ(w.texts.size(), 1u);
    EXPECT_NE(w.texts[0].find("POLYLINE on line 6 is a polyface mesh"), std::string::npos) << w.texts[0];
    EXPECT_NE(w.texts[0].find("dxf-"), std::string::npos) << "names the file: " << w.texts[0];
}

namespace {

std::string Data(const char* name) {
    std::ifstream in(std::filesystem::path(std::getenv("DRAWREADERS_DATA")) / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A segment as text, its ends in order, for comparing sets.
std::string Key(const std::vector<double>& s) {
    char b[160];
    std::vector<double> v = s;
    for (double& x : v)
        if (std::fabs(x) < 1e-9) x = 0.0;
    if (std::make_pair(v[0], v[1]) > std::make_pair(v[3], v[4])) {
        std::swap(v[0], v[3]), std::swap(v[1], v[4]), std::swap(v[2], v[5]);
    }
    std::snprintf(b, sizeof b, "%.6f %.6f %.6f %.6f", v[0], v[1], v[3], v[4]);
    return b;
}

}  // namespace

// An array placed the nested blocks of its block in the first
// cell only (b_array.dxf gave 7 lines). Every cell repeats the whole block.
TEST(DxfReaderTest, ArrayRepeatsNestedBlocksInEveryCell) {
    const Read r = Import(Data("b_array.dxf"));
    ASSERT_FALSE(r.refused);
    // Block C: a line (0,0)-(1,0) and block A at (0,2), whose line runs
    // (0,1)-(1,1); 3 columns 5 apart, 2 rows 4 apart.
    std::vector<std::string> want, got;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            want.push_back(Key({5.0 * col, 4.0 * row, 0, 5.0 * col + 1, 4.0 * row, 0}));
            want.push_back(Key({5.0 * col, 4.0 * row + 3, 0, 5.0 * col + 1, 4.0 * row + 3, 0}));
        }
    for (const auto& seg : r.segments) got.push_back(Key(seg));
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // Each nested placement is listed, and the array as a whole.
    ASSERT_EQ(r.blocks.size(), 7u);
    EXPECT_EQ(r.blocks.back(), std::make_pair(1, 24)) << "12 lines of two records each";
}

// A full name that matches wins; only when none does, the first
// 19 characters decide (b_name19.dxf was refused by the other reader).
TEST(DxfReaderTest, BlockNamesFullNameFirstThenNineteenCharacters) {
    const Read r = Import(Data("b_name19.dxf"));
    ASSERT_EQ(r.lines, 1);
    EXPECT_EQ(Key(r.segments[0]), Key({0, 0, 0, 3, 0, 0}));
    // Two long names alike in 19 characters stay two blocks.
    const std::string a = "ABCDEFGHIJKLMNOPQRSTUV", b = "ABCDEFGHIJKLMNOPQRSWXY";
    auto read = [&](const std::string& inserted) {
        return Import(Dxf({"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 " + a, "0 LINE", "11 1", "0 ENDBLK", "0 BLOCK",
                           "2 " + b, "0 LINE", "11 2", "0 ENDBLK", "0 ENDSEC", "0 SECTION", "2 ENTITIES", "0 INSERT",
                           "2 " + inserted, "0 ENDSEC"}));
    };
    const struct {
        std::string name;
        double endX;
    } cases[] = {{a, 1}, {b, 2}, {"ABCDEFGHIJKLMNOPQRSZ", 1}, {"ABCDEFGHIJKLMNOPQRS", 1}};
    for (const auto& c : cases) {
        const Read got = read(c.name);
        ASSERT_EQ(got.lines, 1) << c.name;
        EXPECT_EQ(got.segments[0][3], c.endX) << c.name;
    }
}

namespace {

// The largest distance of a chord's middle from the ellipse x^2/a^2 +
// y^2/b^2 = 1 (measured along the ray from the centre), and the chord count.
std::pair<double, int> EllipseDeviation(const Read& r, double a, double b) {
    double worst = 0.0;
    for (const auto& s : r.segments) {
        const double mx = (s[0] + s[3]) / 2, my = (s[1] + s[4]) / 2;
        const double k = std::hypot(mx / a, my / b);
        worst = std::max(worst, std::hypot(mx / k - mx, my / k - my));
    }
    return {worst, static_cast<int>(r.segments.size())};
}

}  // namespace

// A circle inserted 2:1 inside a block inserted at scale 100 was
// chorded in the inner block's units: 12 chords, 6.6 off the 200 x 100
// ellipse. It is chorded like the same ellipse inserted directly.
TEST(DxfReaderTest, NestedUnequalScalesAreChordedInDrawingUnits) {
    const Read nested = Import(Data("nested.dxf"));
    const Read direct = Import(Data("direct.dxf"));
    const auto [nestedOff, nestedChords] = EllipseDeviation(nested, 200, 100);
    const auto [directOff, directChords] = EllipseDeviation(direct, 200, 100);
    EXPECT_EQ(nestedChords, directChords);
    EXPECT_LT(nestedOff, 0.1) << nestedChords << " chords";
    EXPECT_NEAR(nestedOff, directOff, 1e-6);
    // The nested insert is listed within the one around it.
    ASSERT_EQ(nested.blocks.size(), 2u);
    EXPECT_EQ(nested.blocks[0], nested.blocks[1]) << "INNER is all of OUTER";
    ASSERT_EQ(direct.blocks.size(), 1u);
    EXPECT_EQ(nested.blocks[1].second, direct.blocks[0].second);
}

// An arc whose ends lie closer than 0.001 became a full circle,
// and arcs of radius below 0.001 were dropped without a word.
TEST(DxfReaderTest, ShortAndSmallArcsStayArcs) {
    Warnings w;
    const struct {
        double r, start, end;
    } arcs[] = {{100, 10, 10.0005}, {10, 0, 0.005}, {0.003, 30, 45}, {0.0002, 0, 180}, {0.0009, 90, 270}};
    std::vector<std::string> pairs;
    double want = 0.0;
    for (const auto& a : arcs) {
        for (const std::string& p : {std::string("0 ARC"), "40 " + std::to_string(a.r), "50 " + std::to_string(a.start),
                                     "51 " + std::to_string(a.end)})
            pairs.push_back(p);
        want += a.r * (a.end - a.start) * std::numbers::pi / 180;
    }
    pairs.insert(pairs.end(), {"0 ARC", "40 0", "50 0", "51 90"});
    std::string path = (std::filesystem::temp_directory_path() / ("dxfarcs-" + std::to_string(::getpid()))).string();
    std::ofstream(path, std::ios::binary) << Dxf(pairs);
    Impfile f(path);
    ImpDxf reader(&f, 1, 1);
    while (!reader.Read()) {
    }
    auto list = reader.TakeGeometry();
    list->Rewind();
    int count = 0;
    double length = 0.0;
    for (int k = list->NextElement(0); k != GDONE; k = list->NextElement(0)) {
        EXPECT_NE(k, GLINE);
        if (k != GARC) continue;
        ++count;
        const Point3d s = list->GetPoint(), c = list->GetSecondPoint();
        length += Distance3d(s, c) * list->ArcAxis().Length();
    }
    EXPECT_EQ(count, 5);
    // The exact length of the five arcs (degrees read at 57.29578 each).
    EXPECT_NEAR(length, want, 1e-6 * want);
    EXPECT_TRUE(w.Has("ARC on line")) << "the arc of radius 0 is said";
    EXPECT_TRUE(w.Has("radius 0"));
    std::filesystem::remove(path);
}

// A SPLINE given by fit points only was read as the polygon of its
// fit points (274.63 long). The curve through them, judged by ezdxf 0.18
// (`Spline.construction_tool()` flattened to 200000 points): 291.856330
// long, y from -20.099160 to 60.039968; with end tangents (1, 1) and (1, -2)
// 289.089367, y from -20.126624 to 60.018006.
TEST(DxfReaderTest, FitPointSplinesPassThroughTheirPoints) {
    const std::vector<std::string> fit = {"11 0",  "21 0",  "31 0", "11 30", "21 50", "31 0", "11 60", "21 -20",
                                          "31 0",  "11 100", "21 60", "31 0", "11 130", "21 10", "31 0"};
    const struct {
        const char* name;
        std::vector<std::string> tangents;
        double length, low, high;
    } cases[] = {
        {"estimated tangents", {}, 291.856330, -20.099160, 60.039968},
        {"given tangents", {"12 1", "22 1", "32 0", "13 1", "23 -2", "33 0"}, 289.089367, -20.126624, 60.018006},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pairs = {"0 SPLINE", "70 8", "71 3", "74 5"};
        pairs.insert(pairs.end(), c.tangents.begin(), c.tangents.end());
        pairs.insert(pairs.end(), fit.begin(), fit.end());
        const Read r = Import(Dxf(pairs));
        double length = 0.0, low = 1e9, high = -1e9;
        for (const auto& s : r.segments) {
            length += std::hypot(s[3] - s[0], s[4] - s[1]);
            low = std::min({low, s[1], s[4]});
            high = std::max({high, s[1], s[4]});
        }
        EXPECT_NEAR(length, c.length, 0.3) << c.name;
        EXPECT_NEAR(low, c.low, 0.05) << c.name;
        EXPECT_NEAR(high, c.high, 0.05) << c.name;
        ASSERT_FALSE(r.segments.empty()) << c.name;
        EXPECT_EQ(Key({r.segments.front()[0], r.segments.front()[1], 0, r.segments.back()[3], r.segments.back()[4], 0}),
                  Key({0, 0, 0, 130, 10, 0}))
            << c.name;
    }
}

// fanout.dxf (6 KB) nests ten inserts a level over nine levels,
// 10^9 lines; each level was expanded again for every insert and capped
// alone, so the reader ran for minutes. The drawing's one budget refuses
// it before anything is expanded, naming the block and the budget; a tree
// within the budget is read whole.
TEST(DxfReaderTest, BlockTreesAreHeldToOneBudgetPerDrawing) {
    const Read bomb = Import(Data("fanout.dxf"));
    ASSERT_TRUE(bomb.refused);
    EXPECT_NE(bomb.status.find("block \"F3\""), std::string::npos) << bomb.status;
    EXPECT_NE(bomb.status.find("10000000"), std::string::npos) << bomb.status;
    // Four levels of five: 625 lines, every placement listed.
    std::vector<std::string> p{"0 SECTION", "2 BLOCKS"};
    for (int l = 0; l < 4; ++l) {
        for (const std::string& x : std::vector<std::string>{"0 BLOCK", "2 T" + std::to_string(l), "10 0", "20 0"}) p.push_back(x);
        for (int k = 0; k < 5; ++k)
            for (const std::string& x : std::vector<std::string>{"0 INSERT", "2 T" + std::to_string(l + 1), "10 " + std::to_string(k * 10), "20 0"})
                p.push_back(x);
        p.push_back("0 ENDBLK");
    }
    for (const char* x : {"0 BLOCK", "2 T4", "10 0", "20 0", "0 LINE", "10 0", "20 0", "11 1", "21 0", "0 ENDBLK", "0 ENDSEC",
                          "0 SECTION", "2 ENTITIES", "0 INSERT", "2 T0", "10 0", "20 0", "0 ENDSEC"})
        p.push_back(x);
    const Read tree = Import(Dxf(p));
    ASSERT_FALSE(tree.refused) << tree.status;
    EXPECT_EQ(tree.lines, 625);
    EXPECT_EQ(tree.blocks.size(), 625u + 125 + 25 + 5 + 1);
}

namespace {

// The largest distance of a clamped uniform B-spline of the plane (de Boor's
// algorithm here, apart from the reader) from the chords drawn for it.
double SplineOffChords(const Read& r, const std::vector<std::pair<double, double>>& ctrl, int degree, double scale) {
    const int n = static_cast<int>(ctrl.size());
    std::vector<double> knots(static_cast<std::size_t>(degree + 1), 0.0);
    for (int i = 1; i < n - degree; ++i) knots.push_back(i);
    for (int i = 0; i <= degree; ++i) knots.push_back(n - degree);
    auto at = [&](double t) {
        int span = degree;
        while (span < n - 1 && t >= knots[static_cast<std::size_t>(span + 1)]) ++span;
        std::vector<double> x(degree + 1), y(degree + 1);
        for (int j = 0; j <= degree; ++j) {
            const auto& c = ctrl[static_cast<std::size_t>(span - degree + j)];
            x[j] = c.first * scale, y[j] = c.second * scale;
        }
        for (int k = 1; k <= degree; ++k)
            for (int j = degree; j >= k; --j) {
                const double k0 = knots[static_cast<std::size_t>(span - degree + j)];
                const double k1 = knots[static_cast<std::size_t>(span + 1 + j - k)];
                const double a = k1 > k0 ? (t - k0) / (k1 - k0) : 0.0;
                x[j] = (1 - a) * x[j - 1] + a * x[j], y[j] = (1 - a) * y[j - 1] + a * y[j];
            }
        return std::pair{x[degree], y[degree]};
    };
    double worst = 0;
    for (int i = 0; i <= 6000; ++i) {
        const auto [px, py] = at((n - degree) * i / 6000.0);
        double best = 1e300;
        for (const auto& s : r.segments) {
            const double dx = s[3] - s[0], dy = s[4] - s[1], l2 = dx * dx + dy * dy;
            const double u = l2 > 0 ? std::clamp(((px - s[0]) * dx + (py - s[1]) * dy) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(px - s[0] - u * dx, py - s[1] - u * dy));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

std::vector<std::string> SplinePairs(const std::vector<std::pair<double, double>>& ctrl, int degree, double scale) {
    const int n = static_cast<int>(ctrl.size());
    std::vector<std::string> p = {"0 SPLINE", "70 8", "71 " + std::to_string(degree),
                                  "72 " + std::to_string(n + degree + 1), "73 " + std::to_string(n)};
    for (int i = 0; i <= degree; ++i) p.push_back("40 0");
    for (int i = 1; i < n - degree; ++i) p.push_back("40 " + std::to_string(i));
    for (int i = 0; i <= degree; ++i) p.push_back("40 " + std::to_string(n - degree));
    for (const auto& c : ctrl) {
        std::ostringstream x, y;
        x.precision(17), y.precision(17);
        x << "10 " << c.first * scale;
        y << "20 " << c.second * scale;
        p.push_back(x.str()), p.push_back(y.str()), p.push_back("30 0");
    }
    return p;
}

}  // namespace

// Every curve is chorded within the tolerance (0.05) in drawing units: an
// ELLIPSE and a SPLINE inside a block inserted at scale 100 (they were
// chorded in the block's units, 2.46 off), a SPLINE spanning 2000 units (it
// got ten chords a knot whatever its size, 0.87 off) and an ELLIPSE of
// 200 x 10 (its step came from the minor axis, 0.24 off).
TEST(DxfReaderTest, CurvesAreChordedWithinTheToleranceInDrawingUnits) {
    const std::vector<std::pair<double, double>> small = {{0, 2}, {1, 3}, {2, 1}, {3, 3}, {4, 2}};
    const std::vector<std::pair<double, double>> wide = {{0, 0},     {300, 600},  {600, -600}, {900, 600},
                                                         {1200, -600}, {1500, 600}, {1800, -600}, {2000, 0}};
    std::vector<std::string> block = {"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 E", "70 0", "10 0", "20 0",
                                      "0 ELLIPSE", "10 0", "20 0", "11 1", "21 0", "40 0.5"};
    for (const std::string& p : SplinePairs(small, 3, 1)) block.push_back(p);
    for (const char* p : {"0 ENDBLK", "0 ENDSEC", "0 SECTION", "2 ENTITIES", "0 INSERT", "2 E", "10 0", "20 0",
                          "41 100", "42 100", "43 100", "0 ENDSEC"})
        block.push_back(p);
    const Read inBlock = Import(Dxf(block));
    Read ellipse, spline;
    for (const auto& s : inBlock.segments) (std::hypot(s[0], s[1]) <= 100.001 ? ellipse : spline).segments.push_back(s);
    EXPECT_LT(EllipseDeviation(ellipse, 100, 50).first, 0.05) << ellipse.segments.size() << " chords";
    EXPECT_LT(SplineOffChords(spline, small, 3, 100), 0.05 * 1.02) << spline.segments.size() << " chords";

    const Read thin = Import(Dxf({"0 ELLIPSE", "10 0", "20 0", "11 100", "21 0", "40 0.05"}));
    EXPECT_LT(EllipseDeviation(thin, 100, 5).first, 0.05) << thin.segments.size() << " chords";
    const Read longSpline = Import(Dxf(SplinePairs(wide, 3, 1)));
    EXPECT_LT(SplineOffChords(longSpline, wide, 3, 1), 0.05 * 1.02) << longSpline.segments.size() << " chords";
}

// A circle of radius 10 in a block inserted at scales 2.32 and -0.456 is the
// ellipse 23.2 x 4.56. Its chords were worked out in the block for the
// tolerance over the mean of the scales (1.26), so the longer axis's 2.32
// took them 0.09 off the ellipse; the same inside a block inserted at 3.
// The largest scale decides, at every depth.
TEST(DxfReaderTest, ArcsInUnequallyScaledBlocksAreChordedWithinTheTolerance) {
    const std::vector<std::string> blocks = {"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 E", "70 0", "10 0", "20 0",
                                             "0 CIRCLE", "10 0", "20 0", "40 10", "0 ENDBLK",
                                             "0 BLOCK", "2 O", "70 0", "10 0", "20 0",
                                             "0 INSERT", "2 E", "10 0", "20 0", "41 2.32", "42 -0.456", "43 1",
                                             "0 ENDBLK", "0 ENDSEC"};
    const struct {
        const char* what;
        std::vector<std::string> insert;
        double a, b;
    } cases[] = {
        {"direct", {"0 INSERT", "2 E", "10 0", "20 0", "41 2.32", "42 -0.456", "43 1"}, 23.2, 4.56},
        {"nested", {"0 INSERT", "2 O", "10 0", "20 0", "41 3", "42 3", "43 3"}, 69.6, 13.68},
    };
    for (const auto& c : cases) {
        std::vector<std::string> p = blocks;
        p.push_back("0 SECTION"), p.push_back("2 ENTITIES");
        for (const std::string& q : c.insert) p.push_back(q);
        p.push_back("0 ENDSEC");
        const Read r = Import(Dxf(p));
        const auto [off, chords] = EllipseDeviation(r, c.a, c.b);
        EXPECT_GT(chords, 8) << c.what;
        EXPECT_LT(off, 0.05) << c.what << ": " << chords << " chords";
    }
}

// Smaller things a cutting program meets: a MINSERT of spacing 0 gives one
// copy (three coincident lines were cut three times), and a block named
// in another case than its insert is the same block.
TEST(DxfReaderTest, CoincidentCellsAndBlockNamesInOtherCase) {
    const std::vector<std::string> blocks = {"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 BOLT", "70 0", "10 0", "20 0",
                                             "0 LINE", "10 0", "20 0", "11 5.5", "21 1.25", "0 ENDBLK", "0 ENDSEC"};
    auto with = [&](std::vector<std::string> insert) {
        std::vector<std::string> p = blocks;
        p.push_back("0 SECTION"), p.push_back("2 ENTITIES");
        for (auto& q : insert) p.push_back(q);
        p.push_back("0 ENDSEC");
        return Import(Dxf(p));
    };
    EXPECT_EQ(with({"0 INSERT", "2 BOLT", "10 1", "20 2", "70 3", "44 0"}).lines, 1) << "spacing 0";
    EXPECT_EQ(with({"0 INSERT", "2 BOLT", "10 1", "20 2", "70 3", "44 10"}).lines, 3) << "spacing 10";
    EXPECT_EQ(with({"0 INSERT", "2 Bolt", "10 1", "20 2"}).lines, 1) << "Bolt for BOLT";
}
