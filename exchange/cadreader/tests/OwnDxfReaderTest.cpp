// The own DXF reader: items and sections, the entity kinds with their
// edge cases, line styles from the line-type selection, block expansion,
// hostile drawings, and the import driver with its three exports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/cadreader/CadReader.h"
#include "exchange/cadreader/ImportDriver.h"
#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/geometry/GeomListPatterns.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/cadreader/readers/BuildExtrusionTransform.h"
#include "exchange/cadreader/readers/ImpDxf.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/LevelMap.h"
#include "exchange/floatgeom/Tolerances.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"

namespace {

namespace fs = std::filesystem;
using namespace cadreader;
using namespace pattern_space;
constexpr float kPi = std::numbers::pi_v<float>;

class Root : public ::testing::Environment {
public:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cadreader-owndxf-" + std::to_string(::getpid()));
        fs::create_directories(dir / "tmp");
        ::setenv("KORVEN_ROOT", dir.c_str(), 1);
        ::setenv("TEMP", (dir / "tmp").c_str(), 1);
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "c:\\ZENTROVA\\PARM\\");
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", "c:\\PARTS\\");
        fs::create_directories(dir / "c" / "PARTS");
        fs::create_directories(dir / "c" / "ZENTROVA" / "PARM");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};
Root* g_root = static_cast<Root*>(::testing::AddGlobalTestEnvironment(new Root));

// "CODE VALUE" lines to DXF pairs.
std::string Pairs(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        out += line.substr(0, sp) + "\n" + (sp == std::string::npos ? "" : line.substr(sp + 1)) + "\n";
    }
    return out;
}

std::string Drawing(const std::string& entities, const std::string& blocks = "") {
    std::string t;
    if (!blocks.empty()) t += "0 SECTION\n2 BLOCKS\n" + blocks + "0 ENDSEC\n";
    t += "0 SECTION\n2 ENTITIES\n" + entities + "0 ENDSEC\n0 EOF\n";
    return Pairs(t);
}

std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = g_root->dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

// Everything a read gave, as patterns (block geometry through the list).
struct Read {
    std::string error;
    std::string thrown;
    std::vector<pattern_line> lines;
    std::vector<pattern_arc> arcs;
    std::vector<pattern_circle> circles;
    std::vector<pattern_rectangle> rectangles;
    std::vector<pattern_ellipse> ellipses;
    std::vector<pattern_point> points;
    int levels = 0;
    int listElements = 0;
};

Read ReadText(const std::string& text) {
    Read out;
    const std::string path = Write("in.dxf", text);
    Impfile file;
    file.Open(path.c_str());
    ImpDxf reader(&file, 0, 0);
    std::unique_ptr<floatgeom::GeomList> list(reader.Stores().list);
    std::unique_ptr<ImpDrawing> drawing(reader.Stores().drawing);
    std::unique_ptr<PatternRecogniser> patterns(reader.Stores().patterns);
    if (reader.Error()) {
        out.error = reader.Error();
        return out;
    }
    try {
        for (int steps = 0; !reader.Read(); ++steps) {
            if (steps > 1000000) {
                out.error = "no end";
                return out;
            }
        }
    } catch (const DxfFormatError& e) {
        out.thrown = e.text;
        return out;
    }
    if (reader.Error()) out.error = reader.Error();
    out.listElements = CountElements(*list);
    AppendGeomListToPatterns(*list, *patterns);
    patterns->Lines().ForEach([&](const pattern_line& l) { out.lines.push_back(l); });
    patterns->Arcs().ForEach([&](const pattern_arc& a) { out.arcs.push_back(a); });
    patterns->Circles().ForEach([&](const pattern_circle& c) { out.circles.push_back(c); });
    patterns->Rectangles().ForEach([&](const pattern_rectangle& r) { out.rectangles.push_back(r); });
    patterns->Ellipses().ForEach([&](const pattern_ellipse& e) { out.ellipses.push_back(e); });
    patterns->Points().ForEach([&](const pattern_point& p) { out.points.push_back(p); });
    out.levels = reader.Stores().levels->Count();
    return out;
}

Read ReadDxf(const std::string& entities, const std::string& blocks = "") {
    return ReadText(Drawing(entities, blocks));
}

bool HasLine(const Read& r, float x1, float y1, float x2, float y2, float tol = 1e-3f) {
    for (const pattern_line& l : r.lines) {
        const float ex = l.start.x + l.dx, ey = l.start.y + l.dy;
        const bool same = std::fabs(l.start.x - x1) < tol && std::fabs(l.start.y - y1) < tol &&
                          std::fabs(ex - x2) < tol && std::fabs(ey - y2) < tol;
        const bool flipped = std::fabs(l.start.x - x2) < tol && std::fabs(l.start.y - y2) < tol &&
                             std::fabs(ex - x1) < tol && std::fabs(ey - y1) < tol;
        if (same || flipped) return true;
    }
    return false;
}

float Length(const pattern_line& l) { return std::hypot(l.dx, l.dy); }

}  // namespace

// ---- items, sections, the first line

TEST(OwnDxfItems, FirstLineKeywordsAndSections) {
    struct Case {
        const char* first;
        bool accepted;
    } firsts[] = {{"  0", true}, {"999", true}, {"0", true}, {"SECTION", false}, {"", false}, {"0 x", false}};
    for (const Case& c : firsts) {
        const std::string text = std::string(c.first) + "\nSECTION\n" + Pairs("2 ENTITIES\n0 ENDSEC\n0 EOF");
        const Read r = ReadText(text);
        EXPECT_EQ(r.error.empty(), c.accepted) << "first line '" << c.first << "'";
    }

    // Keywords compare exactly; section names by their start, any case.
    const Read r = ReadText(Pairs("0 SECTION\n2 entities\n"
                                  "0 line\n10 0\n20 0\n11 5\n21 0\n"
                                  "0 LINE \n10 0\n20 1\n11 5\n21 1\n"
                                  "0 LINE\n10 0\n20 2\n11 5\n21 2\n"
                                  "0 ENDSEC\n"
                                  "0 LINE\n10 0\n20 3\n11 5\n21 3\n"  // between sections: still the drawing
                                  "0 SECTION\n2 BLOCKSXYZ\n0 LINE\n10 0\n20 4\n11 5\n21 4\n0 ENDSEC\n"
                                  "0 TEXT\n1 0\n10 0\n20 5\n0 EOF"));
    EXPECT_TRUE(r.error.empty());
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_TRUE(HasLine(r, 0, 2, 5, 2));
    EXPECT_TRUE(HasLine(r, 0, 3, 5, 3));
}

TEST(OwnDxfItems, ExtrusionFrames) {
    struct Case {
        float n[3];
        float x[3];  // where (1, 0, 0) goes
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}},
        {{0, 0, -1}, {-1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}},
        // Both |nx| and |ny| below 1/64: the world y axis rule.
        {{0.01f, 0, 1}, {0.99995f, 0, -0.0099995f}},
        {{1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const auto t = BuildExtrusionTransform(c.n[0], c.n[1], c.n[2]);
        const floatgeom::Point3d p = t->TransformPoint(floatgeom::Point3d(1, 0, 0));
        EXPECT_NEAR(p.x, c.x[0], 1e-4) << c.n[0] << " " << c.n[1] << " " << c.n[2];
        EXPECT_NEAR(p.y, c.x[1], 1e-4);
        EXPECT_NEAR(p.z, c.x[2], 1e-4);
    }
    EXPECT_EQ(BuildExtrusionTransform(0, 0, 1)->Type(), floatgeom::kVoidAll);
}

// ---- entities

TEST(OwnDxfEntities, LinesPointsArcsCircles) {
    // Short lines stay (0.0009 long was dropped without a word);
    // one of no length is left out. Points keep the given x.
    Read r = ReadDxf(
        "0 LINE\n10 0\n20 0\n11 0.0009\n21 0\n"
        "0 LINE\n10 0\n20 1\n11 0.001\n21 1\n"
        "0 LINE\n10 5\n20 5\n11 5\n21 5\n"
        "0 POINT\n10 3\n20 4\n230 -1\n");
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_NEAR(Length(r.lines[0]) + Length(r.lines[1]), 0.0019f, 1e-6f);
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_FLOAT_EQ(r.points[0].point.x, 3);

    // Thickness makes a line take its extrusion.
    r = ReadDxf("0 LINE\n10 1\n20 0\n11 2\n21 1\n39 5\n210 0\n220 0\n230 -1\n");
    EXPECT_TRUE(HasLine(r, -1, 0, -2, 1));
    r = ReadDxf("0 LINE\n10 1\n20 0\n11 2\n21 1\n210 0\n220 0\n230 -1\n");
    EXPECT_TRUE(HasLine(r, 1, 0, 2, 1));

    // Arcs: short and small ones are arcs by their angles; only
    // a radius of 0 is left out.
    struct ArcCase {
        const char* groups;
        size_t arcs;
        float start, sweep;
    } arcs[] = {
        {"50 0\n51 0.0005", 1, 0, 0.0005f / 57.29578f},
        {"50 0.0005\n51 0", 1, 0.0005f / 57.29578f, 2 * kPi - 0.0005f / 57.29578f},
        {"50 30\n51 90\n40 0.0019", 1, 30 / 57.29578f, 60 / 57.29578f},
        {"50 30\n51 90\n40 0", 0, 0, 0},
        {"50 30\n51 90\n40 0.002", 1, 30 / 57.29578f, 60 / 57.29578f},
        // Seen from below: the centre's x negated, start 90, sweep 60.
        {"50 30\n51 90\n230 -1", 1, 90 / 57.29578f, 60 / 57.29578f},
    };
    for (const ArcCase& c : arcs) {
        const std::string e = std::string("0 ARC\n10 10\n20 0\n") + (strstr(c.groups, "40 ") ? "" : "40 5\n") +
                              c.groups + "\n";
        r = ReadDxf(e);
        ASSERT_EQ(r.arcs.size(), c.arcs) << c.groups;
        if (!c.arcs) continue;
        EXPECT_NEAR(r.arcs[0].start, c.start, 2e-4) << c.groups;
        EXPECT_NEAR(r.arcs[0].sweep, c.sweep, 2e-4) << c.groups;
        EXPECT_FLOAT_EQ(r.arcs[0].centre.x, strstr(c.groups, "230 -1") ? -10.0f : 10.0f);
    }

    // Circles: a zero radius is left out (it was kept); in a
    // block, thickness 2 gives two full arcs and two vertical lines.
    r = ReadDxf("0 CIRCLE\n10 1\n20 2\n40 0\n");
    EXPECT_TRUE(r.circles.empty());
    EXPECT_TRUE(r.arcs.empty());
    r = ReadDxf("0 INSERT\n2 C\n10 0\n20 0\n",
                "0 BLOCK\n2 C\n10 0\n20 0\n0 CIRCLE\n10 1\n20 2\n40 3\n39 2\n0 ENDBLK\n");
    EXPECT_EQ(r.arcs.size(), 1u);  // the two full arcs coincide in the plane
    EXPECT_EQ(r.listElements, 4);
    ASSERT_FALSE(r.arcs.empty());
    EXPECT_NEAR(r.arcs[0].sweep, 2 * kPi, 1e-4);
    // ARC 0 to 360 in a block is a full arc, not a line of length 0.
    r = ReadDxf("0 INSERT\n2 F\n10 0\n20 0\n", "0 BLOCK\n2 F\n0 ARC\n10 1\n20 2\n40 3\n50 0\n51 360\n0 ENDBLK\n");
    ASSERT_EQ(r.arcs.size(), 1u);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NEAR(r.arcs[0].sweep, 2 * kPi, 1e-4);
}

TEST(OwnDxfEntities, Ellipses) {
    // A whole ellipse is one pattern, also without an extrusion; ratio 1
    // keeps equal axes.
    Read r = ReadDxf("0 ELLIPSE\n10 0\n20 0\n11 4\n21 0\n40 1\n");
    ASSERT_EQ(r.ellipses.size(), 1u);
    EXPECT_FLOAT_EQ(r.ellipses[0].axis1, r.ellipses[0].axis2);
    EXPECT_FLOAT_EQ(r.ellipses[0].axis1, 8);

    // A partial one is chords: start 5.5 to end 0.5 sweeps 2 pi - 5.
    r = ReadDxf("0 ELLIPSE\n10 0\n20 0\n11 10\n21 0\n40 0.5\n41 5.5\n42 0.5\n");
    ASSERT_GT(r.lines.size(), 2u);
    for (const pattern_line& l : r.lines) {
        for (float t : {0.0f, 1.0f}) {
            const float x = l.start.x + t * l.dx, y = l.start.y + t * l.dy;
            EXPECT_NEAR(x * x / 100 + y * y / 25, 1, 1e-3);
        }
    }

    // Ratio 1 inside a block: a full arc; a half one, a half arc.
    r = ReadDxf("0 INSERT\n2 E\n10 0\n20 0\n",
                "0 BLOCK\n2 E\n0 ELLIPSE\n10 0\n20 0\n11 3\n21 0\n40 1\n"
                "0 ELLIPSE\n10 0\n20 10\n11 3\n21 0\n40 1\n41 0\n42 3.14159265\n0 ENDBLK\n");
    ASSERT_EQ(r.arcs.size(), 2u);
    std::vector<float> sweeps = {r.arcs[0].sweep, r.arcs[1].sweep};
    std::sort(sweeps.begin(), sweeps.end());
    EXPECT_NEAR(sweeps[0], kPi, 1e-3);
    EXPECT_NEAR(sweeps[1], 2 * kPi, 1e-3);
}

TEST(OwnDxfEntities, Polylines) {
    const std::string square = "10 0\n20 0\n10 10\n20 0\n10 10\n20 10\n10 0\n20 10\n";
    struct Case {
        std::string groups;
        size_t lines, arcs, rectangles;
    } cases[] = {
        {"90 4\n70 1\n" + square, 0, 0, 1},
        {"90 4\n70 0\n" + square, 3, 0, 0},
        {"90 4\n70 1\n10 0\n20 0\n10 10\n20 0\n42 0.001\n10 10\n20 10\n10 0\n20 10\n", 3, 1, 0},
        // The last vertex equal to the first closes it, without the rectangle.
        {"90 5\n70 0\n" + square + "10 0\n20 0\n", 4, 0, 0},
        // The count is a hint: all five vertices are taken.
        {"90 2\n70 0\n" + square + "10 20\n20 20\n", 4, 0, 0},
    };
    for (const Case& c : cases) {
        const Read r = ReadDxf("0 LWPOLYLINE\n" + c.groups);
        EXPECT_EQ(r.lines.size(), c.lines) << c.groups;
        EXPECT_EQ(r.arcs.size(), c.arcs) << c.groups;
        EXPECT_EQ(r.rectangles.size(), c.rectangles) << c.groups;
        if (c.rectangles) { EXPECT_EQ(r.levels, 0); }  // a rectangle registers no level
    }
    const Read sq = ReadDxf("0 LWPOLYLINE\n90 4\n70 1\n" + square);
    ASSERT_EQ(sq.rectangles.size(), 1u);
    EXPECT_FLOAT_EQ(sq.rectangles[0].corner.x, 0);
    EXPECT_FLOAT_EQ(sq.rectangles[0].width, 10);
    EXPECT_FLOAT_EQ(sq.rectangles[0].angle, 0);

    // A rotated rectangle: the corner is its lowest vertex, the angle that
    // of the edge towards larger x.
    const float c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    auto v = [&](float x, float y) {
        std::ostringstream o;
        o.precision(9);
        o << "10 " << x * c30 - y * s30 + 5 << "\n20 " << x * s30 + y * c30 + 5 << "\n";
        return o.str();
    };
    const Read rot = ReadDxf("0 LWPOLYLINE\n90 4\n70 1\n" + v(0, 0) + v(8, 0) + v(8, 4) + v(0, 4));
    ASSERT_EQ(rot.rectangles.size(), 1u);
    EXPECT_NEAR(rot.rectangles[0].corner.x, 5, 1e-4);
    EXPECT_NEAR(rot.rectangles[0].corner.y, 5, 1e-4);
    EXPECT_NEAR(rot.rectangles[0].angle, kPi / 6, 1e-4);

    // Bulges 1 and -1 over (0,0)-(10,0): half circles about (5,0), below
    // and above.
    for (const char* bulge : {"1", "-1"}) {
        const Read b = ReadDxf(std::string("0 LWPOLYLINE\n90 2\n70 0\n10 0\n20 0\n42 ") + bulge + "\n10 10\n20 0\n");
        ASSERT_EQ(b.arcs.size(), 1u) << bulge;
        EXPECT_NEAR(b.arcs[0].centre.x, 5, 1e-5);
        EXPECT_NEAR(b.arcs[0].radius, 5, 1e-5);
        EXPECT_NEAR(b.arcs[0].sweep, kPi, 1e-5);
        const float mid = b.arcs[0].start + b.arcs[0].sweep / 2;
        EXPECT_NEAR(std::sin(mid), bulge[0] == '-' ? 1 : -1, 1e-4) << bulge;
    }
    // A bulge on the third vertex only: two straight segments first.
    const Read third =
        ReadDxf("0 LWPOLYLINE\n90 3\n70 0\n10 0\n20 0\n10 5\n20 0\n10 10\n20 0\n42 1\n10 10\n20 10\n");
    EXPECT_EQ(third.lines.size(), 1u);  // two collinear pieces join
    EXPECT_EQ(third.arcs.size(), 1u);

    // POLYLINE: a spline-frame vertex (flag 16) is skipped; a 2 x 3 mesh.
    const Read skip = ReadDxf(
        "0 POLYLINE\n66 1\n70 0\n0 VERTEX\n10 0\n20 0\n0 VERTEX\n10 3\n20 7\n70 16\n0 VERTEX\n10 0\n20 5\n0 SEQEND\n");
    ASSERT_EQ(skip.lines.size(), 1u);
    EXPECT_TRUE(HasLine(skip, 0, 0, 0, 5));
    for (const int flags : {16, 48}) {
        std::string mesh = "0 POLYLINE\n70 " + std::to_string(flags) + "\n71 2\n72 3\n";
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                mesh += "0 VERTEX\n10 " + std::to_string(col * 10) + "\n20 " + std::to_string(row * 7 + col * col) + "\n";
        const Read m = ReadDxf(mesh + "0 SEQEND\n");
        EXPECT_EQ(m.lines.size(), flags == 16 ? 7u : 9u) << flags;
    }
}

TEST(OwnDxfEntities, OutlinesSplinesMultilines) {
    // SOLID vertex order 1-2-4-3 becomes an outline.
    Read r = ReadDxf("0 SOLID\n10 0\n20 0\n11 10\n21 0\n12 0\n22 5\n13 10\n23 5\n");
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_TRUE(HasLine(r, 10, 0, 10, 5));
    EXPECT_TRUE(HasLine(r, 10, 5, 0, 5));
    r = ReadDxf("0 SOLID\n10 0\n20 0\n11 10\n21 0\n12 0\n22 5\n");
    EXPECT_EQ(r.lines.size(), 3u);
    r = ReadDxf("0 3DFACE\n10 0\n20 0\n11 10\n21 0\n12 0\n22 5\n13 0\n23 0\n");
    EXPECT_EQ(r.lines.size(), 3u);
    r = ReadDxf("0 TRACE\n67 1\n10 0\n20 0\n11 10\n21 0\n12 0\n22 5\n13 10\n23 5\n");
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.levels, 0);

    // A spline of degree 1 lies on its control polygon; collinear samples
    // thin away, so its two legs come out as two lines.
    r = ReadDxf(
        "0 SPLINE\n71 1\n72 5\n73 3\n40 0\n40 0\n40 1\n40 2\n40 2\n"
        "10 0\n20 0\n30 0\n10 10\n20 0\n30 0\n10 10\n20 10\n30 0\n");
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_TRUE(HasLine(r, 0, 0, 10, 0, 0.05f));
    // Order below 2, decreasing knots, or no control points: nothing.
    for (const char* bad : {"40 0\n40 1\n40 2\n10 0\n20 0\n30 0\n10 1\n20 0\n30 0\n10 2\n20 0\n30 0\n",
                            "40 0\n40 0\n40 2\n40 1\n10 0\n20 0\n30 0\n10 1\n20 1\n30 0\n", "40 0\n40 1\n"}) {
        r = ReadDxf(std::string("0 SPLINE\n") + bad);
        EXPECT_TRUE(r.lines.empty()) << bad;
    }
    // A cubic: every chord end lies on the curve and the chain ends at the
    // control polygon's ends.
    r = ReadDxf(
        "0 SPLINE\n71 3\n40 0\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n40 1\n"
        "10 0\n20 0\n30 0\n10 0\n20 10\n30 0\n10 10\n20 10\n30 0\n10 10\n20 0\n30 0\n");
    ASSERT_GT(r.lines.size(), 5u);
    auto bezier = [](float t) {
        const float u = 1 - t;
        return std::pair<float, float>(3 * u * t * t * 10 + t * t * t * 10, 3 * u * u * t * 10 + 3 * u * t * t * 10);
    };
    for (const pattern_line& l : r.lines) {
        // The nearest curve point to the line's middle is within the tolerance.
        const float mx = l.start.x + l.dx / 2, my = l.start.y + l.dy / 2;
        float best = 1e9f;
        for (int i = 0; i <= 2000; ++i) {
            const auto p = bezier(i / 2000.0f);
            best = std::min(best, std::hypot(p.first - mx, p.second - my));
        }
        EXPECT_LT(best, 0.06f);
    }

    // MLINE with flags 3 and three vertices: two chains of two edges and
    // two closing edges; flags 1: no closing edges.
    const std::string ml =
        "40 1\n11 0\n21 0\n31 0\n13 0\n23 1\n33 0\n11 10\n21 0\n31 0\n13 0\n23 1\n33 0\n"
        "11 15\n21 10\n31 0\n13 0\n23 1\n33 0\n";
    r = ReadDxf("0 MLINE\n8 M\n71 3\n" + ml);
    EXPECT_EQ(r.lines.size(), 6u);
    r = ReadDxf("0 MLINE\n8 M\n71 1\n" + ml);
    EXPECT_EQ(r.lines.size(), 4u);
}

TEST(OwnDxfEntities, PaperSpaceInventorLayersAndLineTypes) {
    Read r = ReadDxf("0 POINT\n67 1\n10 1\n20 1\n0 LINE\n67 1\n10 0\n20 0\n11 1\n21 0\n");
    EXPECT_TRUE(r.points.empty());
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.levels, 0);

    const std::string iv = "0 LINE\n8 iv_tangent\n10 0\n20 0\n11 1\n21 0\n";
    bInventor = 0;
    EXPECT_EQ(ReadDxf(iv).lines.size(), 1u);
    bInventor = 1;
    EXPECT_EQ(ReadDxf(iv).lines.size(), 0u);
    // IV_BEND with a named line type is a bend line without a test.
    r = ReadDxf("0 LINE\n8 IV_BEND\n6 Continuous\n10 0\n20 0\n11 1\n21 0\n");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].kind, 1);
    bInventor = 0;

    // With only "Other..." selected: an unlisted line type is a bend line,
    // "continuous" in any case is not.
    const char* file = g_layList.SettingsFile().c_str();
    win::WritePrivateProfileString("Config", "Option", "SELECT", file);
    win::WritePrivateProfileString("Config", "LTCount", "2", file);
    win::WritePrivateProfileString("Name", "0", "HIDDEN", file);
    win::WritePrivateProfileString("Setting", "0", "N", file);
    win::WritePrivateProfileString("Name", "1", "Other...", file);
    win::WritePrivateProfileString("Setting", "1", "Y", file);
    struct Case {
        const char* lineType;
        int kind;
    } cases[] = {{"DASHED", 1}, {"continuous", 0}, {"HIDDEN", 0}, {"ByLayerAndMore", 0}, {"BYBLOCK", 0}};
    for (const Case& c : cases) {
        r = ReadDxf(std::string("0 LINE\n6 ") + c.lineType + "\n10 0\n20 0\n11 1\n21 0\n");
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0].kind, c.kind) << c.lineType;
    }
    // By layer: the layer's line type; a hidden layer drops the entity.
    g_layList.Clear();
    g_layList.AppendLay(new ImpXLay("L", "DASHED", 0));
    auto* hidden = new ImpXLay("H", "CONTINUOUS", 0);
    hidden->SetVisible(false);
    g_layList.AppendLay(hidden);
    r = ReadDxf("0 LINE\n8 L\n6 BYLAYER\n10 0\n20 0\n11 1\n21 0\n0 LINE\n8 H\n10 0\n20 1\n11 1\n21 1\n");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].kind, 1);
    g_layList.Clear();
    win::WritePrivateProfileString("Config", "Option", "select", file);  // lower case: no selection
    r = ReadDxf("0 LINE\n6 DASHED\n10 0\n20 0\n11 1\n21 0\n");
    EXPECT_EQ(r.lines.at(0).kind, 0);
    win::WritePrivateProfileString("Config", "Option", "USESOLIDONLY", file);
}

// ---- blocks

TEST(OwnDxfBlocks, InsertsArraysNestingAndOrder) {
    const std::string point = "0 LINE\n10 2\n20 1\n11 2.5\n21 1\n";
    // Base (1, 1), scale 2, rotation 90 at (10, 0): (2, 1) lands at (10, 2).
    Read r = ReadDxf("0 INSERT\n2 B\n10 10\n20 0\n41 2\n42 2\n43 2\n50 90\n",
                     "0 BLOCK\n2 B\n10 1\n20 1\n" + point + "0 ENDBLK\n");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_TRUE(HasLine(r, 10, 2, 10, 3));

    // 3 columns and 2 rows, spacing 5 and 4: six copies, the block nested
    // in it with each (the array repeats nested blocks too).
    const std::string blocks = "0 BLOCK\n2 N\n10 0\n20 0\n0 CIRCLE\n10 100\n20 100\n40 1\n0 ENDBLK\n"
                               "0 BLOCK\n2 A\n10 0\n20 0\n0 LINE\n10 0\n20 0\n11 1\n21 0\n"
                               "0 INSERT\n2 N\n10 0\n20 0\n0 ENDBLK\n";
    r = ReadDxf("0 INSERT\n2 A\n10 0\n20 0\n70 3\n71 2\n44 5\n45 4\n", blocks);
    EXPECT_EQ(r.lines.size(), 6u);
    EXPECT_EQ(r.arcs.size(), 6u);
    EXPECT_TRUE(HasLine(r, 10, 4, 11, 4));
    // Scale x 2: columns still 5 apart.
    r = ReadDxf("0 INSERT\n2 A\n10 0\n20 0\n41 2\n70 3\n44 5\n", blocks);
    EXPECT_TRUE(HasLine(r, 5, 0, 7, 0));
    EXPECT_TRUE(HasLine(r, 10, 0, 12, 0));

    // A block used before its definition, and an anonymous dimension block
    // that stays where it was drawn.
    r = ReadDxf("0 INSERT\n2 OUTER\n10 100\n20 0\n0 INSERT\n2 *D1\n10 50\n20 50\n",
                "0 BLOCK\n2 OUTER\n10 0\n20 0\n0 INSERT\n2 LATER\n10 0\n20 7\n0 ENDBLK\n"
                "0 BLOCK\n2 LATER\n10 0\n20 0\n0 LINE\n10 0\n20 0\n11 3\n21 0\n0 ENDBLK\n"
                "0 BLOCK\n2 *D1\n10 0\n20 0\n0 LINE\n10 1\n20 1\n11 2\n21 1\n0 ENDBLK\n");
    EXPECT_TRUE(HasLine(r, 100, 7, 103, 7));
    EXPECT_TRUE(HasLine(r, 1, 1, 2, 1));

    // Extrusion -z mirrors in x.
    r = ReadDxf("0 INSERT\n2 B\n10 0\n20 0\n230 -1\n", "0 BLOCK\n2 B\n10 0\n20 0\n" + point + "0 ENDBLK\n");
    EXPECT_TRUE(HasLine(r, -2, 1, -2.5f, 1));

    // An arc under unequal scales becomes chords of the stretched arc.
    r = ReadDxf("0 INSERT\n2 R\n10 0\n20 0\n41 2\n42 1\n",
                "0 BLOCK\n2 R\n0 ARC\n10 0\n20 0\n40 5\n50 0\n51 180\n0 ENDBLK\n");
    EXPECT_TRUE(r.arcs.empty());
    ASSERT_GT(r.lines.size(), 3u);
    for (const pattern_line& l : r.lines) {
        const float x = l.start.x, y = l.start.y;
        EXPECT_NEAR(x * x / 100 + y * y / 25, 1, 2e-3);
    }
}

TEST(OwnDxfBlocks, HostileDrawingsFailCleanly) {
    const std::string line = "0 LINE\n10 0\n20 0\n11 1\n21 0\n";
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "0 BLOCK\n2 D" + std::to_string(i) + "\n" + (i == 39 ? line : "0 INSERT\n2 D" + std::to_string(i + 1) + "\n") +
                "0 ENDBLK\n";
    struct Case {
        const char* what;
        std::string entities, blocks;
    } cases[] = {
        {"undefined block", "0 INSERT\n2 NONE\n", ""},
        {"self insert", "0 INSERT\n2 S\n", "0 BLOCK\n2 S\n" + line + "0 INSERT\n2 S\n0 ENDBLK\n"},
        {"cycle of two", "0 INSERT\n2 P\n",
         "0 BLOCK\n2 P\n0 INSERT\n2 Q\n0 ENDBLK\n0 BLOCK\n2 Q\n" + line + "0 INSERT\n2 P\n0 ENDBLK\n"},
        {"nesting beyond 32", "0 INSERT\n2 D0\n", deep},
    };
    for (const Case& c : cases) {
        const Read r = ReadDxf(c.entities, c.blocks);
        EXPECT_EQ(r.thrown, "dxf file format erro!") << c.what;
    }
    EXPECT_EQ(ReadDxf("0 INSERT\n2 G\n70 65535\n71 65535\n44 1\n45 1\n", "0 BLOCK\n2 G\n" + line + "0 ENDBLK\n").thrown,
              "block \"G\" expands to more than 2000000 elements, the most one drawing may hold (its nested inserts "
              "and arrays counted)");
    // An undefined block inside a definition fails only when inserted.
    EXPECT_TRUE(ReadDxf(line, "0 BLOCK\n2 U\n0 INSERT\n2 NONE\n0 ENDBLK\n").thrown.empty());

    // A group code out of range or no number ends the read with an error.
    for (const char* code : {"70000", "-70000", "x1"}) {
        const Read r = ReadText(Pairs("0 SECTION\n2 ENTITIES\n0 LINE\n") + code + "\n1\n" + Pairs("0 ENDSEC\n0 EOF"));
        EXPECT_FALSE(r.error.empty()) << code;
    }
    // A file ending inside an entity, or without EOF, keeps what was drawn;
    // With nothing drawn it is refused (it gave an empty part).
    const Read kept = ReadText(Pairs("0 SECTION\n2 ENTITIES\n0 LINE\n11 1\n0 LINE\n10 0\n20"));
    EXPECT_TRUE(kept.error.empty() && kept.thrown.empty()) << kept.thrown;
    EXPECT_EQ(kept.lines.size(), 1u);
    EXPECT_EQ(ReadText(Pairs("0 SECTION\n2 ENTITIES\n0 LINE\n10 0\n20")).thrown,
              "the drawing ends without 0/EOF, and nothing in it is drawn");
    EXPECT_TRUE(ReadText(Pairs("0 SECTION\n2 ENTITIES\n0 ENDSEC\n0 EOF")).thrown.empty()) << "an empty drawing";
}

// Blocks that insert each other ten times over nine levels (10^9 lines):
// weighed block by block before anything is expanded, and refused naming
// the deepest block that alone passes the budget. Counted as it expanded,
// the tree ran for many seconds before its limit stopped it.
TEST(OwnDxfBlocks, FanOutTreeIsRefusedBeforeExpandingNamingTheBlock) {
    const std::string line = "0 LINE\n10 0\n20 0\n11 1\n21 0\n";
    auto tree = [&](int fan, int levels) {
        std::string blocks;
        for (int l = 0; l < levels; ++l) {
            blocks += "0 BLOCK\n2 F" + std::to_string(l) + "\n";
            for (int k = 0; k < fan; ++k) blocks += "0 INSERT\n2 F" + std::to_string(l + 1) + "\n10 " + std::to_string(k * 10) + "\n";
            blocks += "0 ENDBLK\n";
        }
        return blocks + "0 BLOCK\n2 F" + std::to_string(levels) + "\n" + line + "0 ENDBLK\n";
    };
    const Read big = ReadDxf("0 INSERT\n2 F0\n", tree(10, 9));
    EXPECT_EQ(big.thrown, "block \"F2\" expands to more than 2000000 elements, the most one drawing may hold (its "
                          "nested inserts and arrays counted)");
    const Read small = ReadDxf("0 INSERT\n2 F0\n", tree(4, 3));
    EXPECT_TRUE(small.thrown.empty()) << small.thrown;
    EXPECT_EQ(small.listElements, 64);
}

// A number past float range reached the line joining as infinity and NaN.
TEST(OwnDxfHostile, NumbersOutOfRangeRefuseTheDrawingAtTheirLine) {
    // Line 14 holds the end point's y: 4 lines open the section, the
    // entity's name and three pairs come before it.
    struct Case {
        const char* value;
        bool refused;
    } cases[] = {
        {"1e46", true},   {"-1e13", true}, {"1e999", true}, {"inf", true}, {"nan", true},  {"-1D300", true},
        {"1e11", false},  {"-2.5E3", false}, {"1e-999", true}, {"x", false}, {"", false},
    };
    for (const Case& c : cases) {
        const Read r = ReadDxf(std::string("0 LINE\n10 0\n20 0\n11 1\n21 ") + c.value + "\n");
        if (c.refused) {
            EXPECT_NE(r.thrown.find("line 14: a number out of range"), std::string::npos) << c.value << ": " << r.thrown;
            EXPECT_TRUE(r.lines.empty()) << c.value;
        } else {
            EXPECT_TRUE(r.error.empty() && r.thrown.empty()) << c.value << ": " << r.error << r.thrown;
            EXPECT_EQ(r.lines.size(), 1u) << c.value;
        }
    }
    // In a polyline's vertices as in the entity's own groups.
    const Read r = ReadDxf("0 POLYLINE\n0 VERTEX\n10 0\n20 0\n0 VERTEX\n10 1e40\n20 1\n0 SEQEND\n");
    EXPECT_NE(r.thrown.find("line 16: a number out of range"), std::string::npos) << r.thrown;
}

// ---- the driver and the exports

TEST(OwnDxfDriver, ExportsWriteOrRefuseWholeFiles) {
    const fs::path parts = g_root->dir / "c" / "PARTS";
    const std::string good = Write("plate.dxf", Drawing("0 LINE\n10 0\n20 0\n11 10\n21 0\n0 CIRCLE\n10 5\n20 5\n40 1\n"));
    fs::remove(parts / "plate.prt");
    const float kernel = floatgeom::KernelCoordTolerance;
    EXPECT_EQ(LoadWithOwnReaders(1, good.c_str()), 1);
    EXPECT_TRUE(fs::exists(parts / "plate.prt"));
    // The run's kernel thresholds do not outlive it.
    EXPECT_EQ(floatgeom::KernelCoordTolerance, kernel);

    // Type 3 ends at once, an unknown type after opening, a missing file at once.
    EXPECT_EQ(LoadWithOwnReaders(3, good.c_str()), 0);
    EXPECT_EQ(LoadWithOwnReaders(5, good.c_str()), 0);
    fs::remove(parts / "nothing.prt");
    EXPECT_EQ(LoadWithOwnReaders(1, (g_root->dir / "nothing.dxf").c_str()), 0);
    EXPECT_FALSE(fs::exists(parts / "nothing.prt"));

    // A refused drawing writes nothing; the preview shows why.
    const std::string cycle = Write("cycle.dxf", Drawing("0 INSERT\n2 S\n", "0 BLOCK\n2 S\n0 INSERT\n2 S\n0 ENDBLK\n"));
    fs::remove(parts / "cycle.prt");
    EXPECT_EQ(LoadWithOwnReaders(1, cycle.c_str()), 0);
    EXPECT_EQ(LastThrownText(), "dxf file format erro!");
    EXPECT_FALSE(fs::exists(parts / "cycle.prt"));
}

// A right-angled closed polyline is recorded as one rectangle; with a line
// of another polyline along one of its edges (plan/air_water/wt3.dxf) that
// edge was written twice, once in each record. Judged from the part file's
// own bytes: no rectangle record is left, and the lines along y = 0 are
// one record from 0 to 14.
TEST(OwnDxfDriver, ARectangleWithALineOnItsEdgeIsWrittenAsJoinedLines) {
    const fs::path parts = g_root->dir / "c" / "PARTS";
    const std::string path = Write("edge.dxf", Drawing("0 LWPOLYLINE\n90 4\n70 1\n10 0\n20 0\n10 10\n20 0\n10 10\n20 5\n"
                                                       "10 0\n20 5\n0 LWPOLYLINE\n90 2\n70 0\n10 2\n20 0\n10 14\n20 0\n"));
    fs::remove(parts / "edge.prt");
    ASSERT_EQ(LoadWithOwnReaders(1, path.c_str()), 1);
    std::ifstream in(parts / "edge.prt", std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(b.size(), 101u);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto f32 = [&](size_t at) {
        float v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    const uint32_t n = u32(97);
    ASSERT_GE(b.size(), 101 + 93 * size_t{n});
    int rectangles = 0, lines = 0, alongBottom = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = 101 + 93 * size_t{i};
        if (b[at] == 3) ++rectangles;
        if (b[at] != 4) continue;
        ++lines;
        const float y = f32(at + 13), dx = f32(at + 21), dy = f32(at + 25);
        if (std::fabs(y) < 1e-5f && std::fabs(dy) < 1e-5f) {
            ++alongBottom;
            EXPECT_NEAR(std::fabs(dx), 14.0f, 1e-4f);
        }
    }
    EXPECT_EQ(rectangles, 0);
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(alongBottom, 1);
}

// A short seeded run over damaged drawings: every one ends (read, refused
// or failed), none hangs. Replay a failure with its printed seed.
TEST(OwnDxfHostile, DamagedDrawingsEndCleanly) {
    const std::string base = Drawing(
        "0 INSERT\n2 A\n10 1\n20 2\n41 2\n42 1\n50 30\n70 2\n71 2\n44 3\n45 4\n"
        "0 LWPOLYLINE\n90 4\n70 1\n10 0\n20 0\n42 0.5\n10 10\n20 0\n10 10\n20 10\n42 -1\n10 0\n20 10\n"
        "0 POLYLINE\n70 48\n72 2\n0 VERTEX\n10 0\n20 0\n0 VERTEX\n10 1\n20 1\n0 VERTEX\n10 0\n20 5\n0 VERTEX\n10 1\n20 6\n0 SEQEND\n"
        "0 SPLINE\n71 2\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n10 0\n20 0\n30 0\n10 5\n20 10\n30 0\n10 10\n20 0\n30 0\n"
        "0 ELLIPSE\n10 0\n20 0\n11 10\n21 0\n40 0.5\n41 5.5\n42 0.5\n",
        "0 BLOCK\n2 A\n10 1\n20 1\n0 ARC\n10 0\n20 0\n40 2\n50 0\n51 200\n0 INSERT\n2 B\n0 ENDBLK\n"
        "0 BLOCK\n2 B\n0 CIRCLE\n10 1\n20 1\n40 1\n0 ENDBLK\n");
    const unsigned seed = 4242;
    std::srand(seed);
    const char* values[] = {"65535", "-1", "1e30", "70000", "0", "nan", "", "INSERT", "SEQEND", "999999999"};
    for (int round = 0; round < 100; ++round) {
        std::string t = base;
        for (int k = 0; k < 1 + std::rand() % 4; ++k) {
            // Replace a line with a hostile value, or cut the drawing.
            std::vector<size_t> starts = {0};
            for (size_t i = 0; i < t.size(); ++i)
                if (t[i] == '\n' && i + 1 < t.size()) starts.push_back(i + 1);
            const size_t at = starts[static_cast<size_t>(std::rand()) % starts.size()];
            const size_t end = t.find('\n', at);
            if (std::rand() % 8 == 0) t.resize(at);
            else t.replace(at, end - at, values[std::rand() % 10]);
        }
        const Read r = ReadText(t);
        ASSERT_NE(r.error, "no end") << "seed " << seed << " round " << round;
    }
}

// A z scale unlike x and y (LibreCAD writes 43 = 0 for its 2-D
// inserts) turned the arcs and circles of a planar block into chords.
TEST(OwnDxfBlocks, PlanarBlocksKeepTheirArcsUnderAnyZScale) {
    const std::string block = "0 BLOCK\n2 B\n10 0\n20 0\n30 0\n0 CIRCLE\n10 5\n20 5\n40 3\n"
                              "0 ARC\n10 0\n20 0\n40 2\n50 0\n51 90\n0 LINE\n10 0\n20 0\n11 10\n21 0\n0 ENDBLK\n";
    const struct {
        const char* scales;
        float arcStartX;  // where the quarter arc begins
    } cases[] = {{"41 1\n42 1\n43 0\n", 102}, {"41 1\n42 1\n43 2\n", 102}, {"41 1\n42 1\n43 -1\n", 102},
                 {"41 -1\n42 1\n43 0\n", 98}, {"41 0.5\n42 0.5\n43 1\n", 101}};
    for (const auto& c : cases) {
        const Read r = ReadDxf(std::string("0 INSERT\n2 B\n10 100\n20 50\n30 0\n") + c.scales, block);
        ASSERT_TRUE(r.thrown.empty() && r.error.empty()) << c.scales << r.thrown << r.error;
        // A circle inside a block comes out as a full arc.
        ASSERT_EQ(r.arcs.size() + r.circles.size(), 2u) << c.scales;
        EXPECT_EQ(r.lines.size(), 1u) << c.scales;
        int quarters = 0;
        for (const pattern_arc& a : r.arcs) {
            if (std::fabs(std::fabs(a.sweep) - 2 * kPi) < 1e-3f) {
                EXPECT_NEAR(a.radius, 3 * std::fabs(c.arcStartX - 100) / 2, 1e-3f) << c.scales;
                continue;
            }
            ++quarters;
            // The quarter arc keeps its two ends whichever way it is stored.
            const ComparablePoint2d s = a.StartPoint(), e = a.EndPoint();
            const bool atStart = std::fabs(s.x - c.arcStartX) < 1e-3f || std::fabs(e.x - c.arcStartX) < 1e-3f;
            EXPECT_TRUE(atStart) << c.scales << s.x << " " << e.x;
            EXPECT_NEAR(std::fabs(a.sweep), kPi / 2, 1e-4f) << c.scales;
        }
        EXPECT_EQ(quarters, 1) << c.scales;
    }
}

// "2,5" was read as 2, and then one decimal comma refused the whole
// drawing: the entity holding it is left out with a warning naming its
// line and group (a block header keeps 0 for the value), and the rest of
// the drawing is read.
TEST(OwnDxfHostile, DecimalCommaLeavesItsEntityOutWithItsLine) {
    ResetImpWarnings();
    const Read r = ReadDxf(
        "0 LINE\n10 0\n20 0\n11 2,5\n21 0\n"
        "0 LINE\n10 0\n20 1\n11 5\n21 1\n"
        "0 LWPOLYLINE\n90 2\n10 0\n20 3\n10 4,25\n20 3\n"
        "0 POLYLINE\n66 1\n0 VERTEX\n10 0\n20 4\n0 VERTEX\n10 3,5\n20 4\n0 SEQEND\n"
        "0 CIRCLE\n10 9\n20 9\n40 1\n"
        "0 INSERT\n2 B\n10 20\n20 0\n41 1,5\n"
        "0 INSERT\n2 B\n10 30\n20 0\n",
        "0 BLOCK\n2 B\n10 0,5\n20 0\n0 LINE\n10 0\n20 0\n11 1\n21 0\n0 ENDBLK\n");
    ASSERT_TRUE(r.thrown.empty() && r.error.empty()) << r.thrown << r.error;
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_TRUE(HasLine(r, 0, 1, 5, 1));
    EXPECT_TRUE(HasLine(r, 30, 0, 31, 0));
    EXPECT_EQ(r.circles.size() + r.arcs.size(), 1u);
    const std::string expect = " (a decimal comma); ";
    const std::vector<std::string> want = {
        "line 10: group 10: number expected, not \"0,5\"" + expect + "that BLOCK reads it as 0",
        "line 38: group 11: number expected, not \"2,5\"" + expect + "that LINE is left out",
        "line 60: group 10: number expected, not \"4,25\"" + expect + "that LWPOLYLINE is left out",
        "line 76: group 10: number expected, not \"3,5\"" + expect + "that POLYLINE is left out",
        "line 98: group 41: number expected, not \"1,5\"" + expect + "that INSERT is left out",
    };
    EXPECT_EQ(ImpWarnings(), want);
    ResetImpWarnings();
    // Text that is no number at all still reads as 0, without a word.
    const Read t = ReadText(Pairs("0 SECTION\n2 ENTITIES\n0 LINE\n10 x\n11 1\n0 ENDSEC\n0 EOF\n"));
    EXPECT_TRUE(t.thrown.empty()) << t.thrown;
    EXPECT_EQ(t.lines.size(), 1u);
    EXPECT_TRUE(ImpWarnings().empty());
}

namespace {

std::string Data(const char* name) {
    std::ifstream in(fs::path(std::getenv("CADREADER_DATA")) / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

float TotalLength(const Read& r) {
    float n = 0;
    for (const pattern_line& l : r.lines) n += Length(l);
    return n;
}

}  // namespace

// Every reader repeats the whole block in every array cell, and
// names resolve alike: the full name first, else the first 19 characters
// (b_name19.dxf was refused here and read by the importer).
TEST(OwnDxfBlocks, ArraysAndBlockNamesAsEveryReaderReadsThem) {
    Read r = ReadText(Data("b_array.dxf"));
    ASSERT_TRUE(r.thrown.empty()) << r.thrown;
    EXPECT_EQ(r.lines.size(), 12u);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            EXPECT_TRUE(HasLine(r, 5.0f * col, 4.0f * row, 5.0f * col + 1, 4.0f * row)) << col << " " << row;
            EXPECT_TRUE(HasLine(r, 5.0f * col, 4.0f * row + 3, 5.0f * col + 1, 4.0f * row + 3)) << col << " " << row;
        }
    r = ReadText(Data("b_name19.dxf"));
    ASSERT_TRUE(r.thrown.empty()) << r.thrown;
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_TRUE(HasLine(r, 0, 0, 3, 0));
    // Two long names alike in 19 characters stay two blocks, also when the
    // insert inside a block is read before the block it names in full.
    const std::string blocks = "0 BLOCK\n2 OUTER\n0 INSERT\n2 ABCDEFGHIJKLMNOPQRSWXY\n0 ENDBLK\n"
                               "0 BLOCK\n2 ABCDEFGHIJKLMNOPQRSTUV\n0 LINE\n10 0\n20 0\n11 1\n21 0\n0 ENDBLK\n"
                               "0 BLOCK\n2 ABCDEFGHIJKLMNOPQRSWXY\n0 LINE\n10 0\n20 0\n11 2\n21 0\n0 ENDBLK\n";
    r = ReadDxf("0 INSERT\n2 OUTER\n", blocks);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_TRUE(HasLine(r, 0, 0, 2, 0));
    r = ReadDxf("0 INSERT\n2 ABCDEFGHIJKLMNOPQRSZ\n", blocks);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_TRUE(HasLine(r, 0, 0, 1, 0)) << "the first block of those 19 characters";
}

// A SPLINE given by fit points only was dropped without a word;
// a rational one was drawn without its weights. Judged by exact curves:
// ezdxf 0.18 (`Spline.construction_tool()`, 200000 points) gives the fit
// spline 291.856330 long, y from -20.099160 to 60.039968; the rational
// quadratic with weights 1, sqrt(1/2), 1 is the quarter circle of r 100.
TEST(OwnDxfEntities, FitPointAndRationalSplines) {
    Read r = ReadDxf("0 SPLINE\n70 8\n71 3\n74 5\n11 0\n21 0\n31 0\n11 30\n21 50\n31 0\n11 60\n21 -20\n31 0\n"
                     "11 100\n21 60\n31 0\n11 130\n21 10\n31 0\n");
    ASSERT_FALSE(r.lines.empty());
    float low = 1e9f, high = -1e9f;
    for (const pattern_line& l : r.lines)
        for (const float y : {l.start.y, l.start.y + l.dy}) low = std::min(low, y), high = std::max(high, y);
    EXPECT_NEAR(TotalLength(r), 291.85633f, 0.6f);
    EXPECT_NEAR(low, -20.09916f, 0.06f);
    EXPECT_NEAR(high, 60.039968f, 0.06f);

    r = ReadDxf("0 SPLINE\n70 12\n71 2\n72 6\n73 3\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n41 1\n41 0.70710678\n41 1\n"
                "10 100\n20 0\n30 0\n10 100\n20 100\n30 0\n10 0\n20 100\n30 0\n");
    ASSERT_FALSE(r.lines.empty());
    for (const pattern_line& l : r.lines)
        EXPECT_NEAR(std::hypot(l.start.x, l.start.y), 100.0f, 0.06f) << "on the circle";
    EXPECT_NEAR(TotalLength(r), 50 * kPi, 0.1f);
}

// A circle in a tilted plane (extrusion (1, 0, 1)) was drawn flat
// in x and y, as a circle of r 10; it stays a full arc in its own plane.
TEST(OwnDxfEntities, CircleInATiltedPlaneKeepsItsPlane) {
    const Read r = ReadDxf("0 CIRCLE\n10 0\n20 0\n30 0\n40 10\n210 0.70710678\n220 0\n230 0.70710678\n");
    EXPECT_TRUE(r.circles.empty()) << "no flat circle of r 10";
    EXPECT_EQ(r.listElements, 1) << "one full arc in its own plane";
}

namespace {

// The largest distance of a chord's middle from the ellipse x^2/a^2 +
// y^2/b^2 = 1 (along the ray from the centre).
double EllipseOff(const Read& r, double a, double b) {
    double worst = 0;
    for (const pattern_line& l : r.lines) {
        const double mx = l.start.x + 0.5 * l.dx, my = l.start.y + 0.5 * l.dy;
        const double k = std::hypot(mx / a, my / b);
        worst = std::max(worst, std::hypot(mx / k - mx, my / k - my));
    }
    return worst;
}

// The largest distance of a clamped uniform cubic B-spline of the plane (de
// Boor's algorithm, apart from the reader) from the lines read.
double SplineOff(const Read& r, const std::vector<std::pair<double, double>>& ctrl) {
    const int n = static_cast<int>(ctrl.size()), p = 3;
    std::vector<double> knots(p + 1, 0.0);
    for (int i = 1; i < n - p; ++i) knots.push_back(i);
    for (int i = 0; i <= p; ++i) knots.push_back(n - p);
    double worst = 0;
    for (int i = 0; i <= 6000; ++i) {
        const double t = (n - p) * i / 6000.0;
        int span = p;
        while (span < n - 1 && t >= knots[span + 1]) ++span;
        double x[p + 1], y[p + 1];
        for (int j = 0; j <= p; ++j) x[j] = ctrl[span - p + j].first, y[j] = ctrl[span - p + j].second;
        for (int k = 1; k <= p; ++k)
            for (int j = p; j >= k; --j) {
                const double k0 = knots[span - p + j], k1 = knots[span + 1 + j - k];
                const double a = k1 > k0 ? (t - k0) / (k1 - k0) : 0.0;
                x[j] = (1 - a) * x[j - 1] + a * x[j], y[j] = (1 - a) * y[j - 1] + a * y[j];
            }
        double best = 1e300;
        for (const pattern_line& l : r.lines) {
            const double l2 = double(l.dx) * l.dx + double(l.dy) * l.dy;
            const double u = l2 > 0 ? std::clamp(((x[p] - l.start.x) * l.dx + (y[p] - l.start.y) * l.dy) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(x[p] - l.start.x - u * l.dx, y[p] - l.start.y - u * l.dy));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace

// Curves are chorded within the tolerance (0.05) in drawing units: an
// ELLIPSE inside a block inserted at scale 100 (chorded in the block's
// units), a part of an ELLIPSE of 200 x 10 (its step came from the minor
// axis), and a SPLINE spanning 2000 units (ten samples a knot whatever its
// size).
TEST(OwnDxfEntities, CurvesAreChordedWithinTheToleranceInDrawingUnits) {
    const Read inBlock = ReadDxf("0 INSERT\n2 E\n10 0\n20 0\n41 100\n42 100\n43 100\n",
                                 "0 BLOCK\n2 E\n0 ELLIPSE\n10 0\n20 0\n11 1\n21 0\n40 0.5\n0 ENDBLK\n");
    ASSERT_GT(inBlock.lines.size(), 4u);
    EXPECT_LT(EllipseOff(inBlock, 100, 50), 0.05) << inBlock.lines.size() << " chords";
    const Read thin = ReadDxf("0 ELLIPSE\n10 0\n20 0\n11 100\n21 0\n40 0.05\n41 0.3\n42 6\n");
    ASSERT_GT(thin.lines.size(), 4u);
    EXPECT_LT(EllipseOff(thin, 100, 5), 0.05) << thin.lines.size() << " chords";
    const std::vector<std::pair<double, double>> wide = {{0, 0},     {300, 600},  {600, -600}, {900, 600},
                                                         {1200, -600}, {1500, 600}, {1800, -600}, {2000, 0}};
    std::string spline = "0 SPLINE\n70 8\n71 3\n72 12\n73 8\n40 0\n40 0\n40 0\n40 0\n40 1\n40 2\n40 3\n40 4\n"
                         "40 5\n40 5\n40 5\n40 5\n";
    for (const auto& [x, y] : wide) spline += "10 " + std::to_string(x) + "\n20 " + std::to_string(y) + "\n30 0\n";
    const Read longSpline = ReadDxf(spline);
    EXPECT_LT(SplineOff(longSpline, wide), 0.05 * 1.02) << longSpline.lines.size() << " chords";
}

// A block named in another case than its insert is the same block (DXF
// readers match names so); the drawing was refused.
TEST(OwnDxfBlocks, BlockNamesMatchWithoutRegardToCase) {
    const Read r = ReadDxf("0 INSERT\n2 Bolt\n10 1\n20 2\n",
                           "0 BLOCK\n2 BOLT\n0 LINE\n10 0\n20 0\n11 5.5\n21 1.25\n0 ENDBLK\n");
    EXPECT_TRUE(r.thrown.empty()) << r.thrown;
    EXPECT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_TRUE(HasLine(r, 1, 2, 6.5f, 3.25f));
}
