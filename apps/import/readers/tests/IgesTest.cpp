// The IGES reader on hand-written fixed-format files: the Global delimiter
// forms and units, directory classification, matrices, groups and
// subfigures, the geometry entities and their approximations, and damaged
// files; plus a seeded mutation run of its fuzz entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/import/readers/BSplineCurve.h"
#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Impfile.h"
#include "apps/import/readers/Impiges.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"

extern "C" int IgesFuzzOne(const std::uint8_t* data, std::size_t size);

using namespace imp;

namespace {

struct Entity {
    int type;
    std::string params;  // after the type number, without the record delimiter
    int form = 0;
    int matrix = 0;
    int subordinate = 0;
    int level = 0;
    int blank = 0;
    int font = 1;
};

std::string Pad(const std::string& s, std::size_t n) { return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' '); }
std::string Seq(long v) {
    char b[16];
    std::snprintf(b, sizeof b, "%07ld", v);
    return b;
}
std::string Num(long v, int w) {
    std::string s = std::to_string(v);
    return std::string(w > static_cast<int>(s.size()) ? w - s.size() : 0, ' ') + s;
}

const char* kGlobal = ",,4Htest,8Htest.igs,4Hnone,4Hnone,32,38,6,308,15,4Htest,1.,1,2HIN,1,0.1,"
                      "13H260101.000000,1E-06,100.,4Hnone,4Hnone,11,0;";

// A whole file: entity i gets directory pointer 2i - 1.
std::string Iges(const std::vector<Entity>& entities, const std::string& global = kGlobal) {
    std::ostringstream out;
    out << Pad("hand-written", 72) << "S" << Seq(1) << "\n";
    int g = 0;
    for (std::size_t i = 0; i < global.size(); i += 72) out << Pad(global.substr(i, 72), 72) << "G" << Seq(++g) << "\n";
    std::vector<std::vector<std::string>> plines;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const std::string text = std::to_string(entities[i].type) + "," + entities[i].params + ";";
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < text.size(); k += 64) lines.push_back(text.substr(k, 64));
        plines.push_back(lines);
    }
    int p = 1, d = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        char status[9];
        std::snprintf(status, sizeof status, "%02d%02d%02d%02d", e.blank, e.subordinate, 0, 0);
        out << Num(e.type, 8) << Num(p, 8) << Num(0, 8) << Num(e.font, 8) << Num(e.level, 8) << Num(0, 8)
            << Num(e.matrix, 8) << Num(0, 8) << status << "D" << Seq(++d) << "\n";
        out << Num(e.type, 8) << Num(0, 8) << Num(0, 8) << Num(static_cast<long>(plines[i].size()), 8)
            << Num(e.form, 8) << Pad("", 32) << "D" << Seq(++d) << "\n";
        p += static_cast<int>(plines[i].size());
    }
    p = 0;
    for (std::size_t i = 0; i < entities.size(); ++i)
        for (const std::string& l : plines[i]) out << Pad(l, 64) << Num(2 * static_cast<long>(i) + 1, 8) << "P" << Seq(++p) << "\n";
    out << Pad("S      1G      " + std::to_string(g), 72) << "T" << Seq(1) << "\n";
    return out.str();
}

struct Element {
    int kind;  // GLINE, GARC, GSINGLE_POINT
    Point3d a, b;
    double sweep = 0.0;
    int layer = 0;
};

struct Read {
    bool refused = false;
    std::string status;
    int units = -1;
    std::vector<Element> elements;
    int lines = 0, arcs = 0, points = 0;
    std::vector<std::string> blocks;
    unsigned levels = 0;
    std::unique_ptr<GeomList> list;
    std::unique_ptr<ImpDrawing> drawing;
};

Read Import(const std::string& text, int dims = 0, int texts = 0) {
    static int n = 0;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("iges-" + std::to_string(::getpid()) + "-" + std::to_string(++n)))
            .string();
    std::ofstream(path, std::ios::binary) << text;
    Read r;
    Impfile f(path);
    Impiges reader(&f, dims, texts);
    if (!reader.HasStatus())
        while (!reader.Read()) {
        }
    std::filesystem::remove(path);
    if (reader.HasStatus()) {
        r.refused = true;
        r.status = reader.Status();
        return r;
    }
    r.units = reader.Result()->Units();
    r.list = reader.TakeGeometry();
    r.drawing = reader.TakeDrawing();
    if (auto b = reader.TakeBlocks())
        for (int i = 1; i <= b->Count(); ++i) r.blocks.push_back(b->At(i)->name);
    r.levels = reader.Layers()->Count();
    GeomList& g = *r.list;
    g.Rewind();
    for (int k = g.NextElement(0); k != GDONE; k = g.NextElement(0)) {
        if (k == GLINE) {
            r.elements.push_back({GLINE, g.GetPoint(), g.GetSecondPoint(), 0.0, g.GetL()});
            ++r.lines;
        } else if (k == GARC) {
            const Point3d s = g.GetPoint(), centre = g.GetSecondPoint();
            const Vector3d axis = g.ArcAxis();
            r.elements.push_back({GARC, s, centre, axis.z() >= 0 ? axis.Length() : -axis.Length(), g.GetL()});
            ++r.arcs;
        } else if (k == GSINGLE_POINT) {
            r.elements.push_back({GSINGLE_POINT, g.GetPoint(), g.GetPoint(), 0.0, g.GetL()});
            ++r.points;
        }
    }
    return r;
}

void ExpectNear(const Point3d& p, double x, double y, double z, const std::string& what, double tol = 1e-9) {
    EXPECT_NEAR(p.x(), x, tol) << what;
    EXPECT_NEAR(p.y(), y, tol) << what;
    EXPECT_NEAR(p.z(), z, tol) << what;
}

}  // namespace

TEST(IgesGlobalTest, DelimiterFormsAndUnits) {
    const std::string rest = "4Htest,8Htest.igs,4Hnone,4Hnone,32,38,6,308,15,4Htest,";
    const struct {
        const char* what;
        std::string global;
        bool ok;
        int unit;
    } cases[] = {
        {"defaulted", ",," + rest + "2.,2,2HMM,1,0.1;", true, 1},
        {"both Hollerith", "1H,,1H;," + rest + "1.,4,2HFT,1,0.1;", true, 2},
        {"record defaulted", "1H,,," + rest + "1.,1,2HIN,1,0.1;", true, 0},
        {"field defaulted", ",1H;," + rest + "1.,10,2HCM,1,0.1;", true, 8},
        {"other delimiters", "1H/,1H#/4Htest/8Htest.igs/4Hnone/4Hnone/32/38/6/308/15/4Htest/1./2/2HMM/1/0.1#", true, 1},
        {"MILE is MIL", ",," + rest + "1.,3,4HMILE,1,0.1;", true, 6},
        {"METER is M", ",," + rest + "1.,3,5HMETER,1,0.1;", true, 4},
        {"INCH", ",," + rest + "1.,3,4HINCH,1,0.1;", true, 0},
        {"flag 12 is IN", ",," + rest + "1.,12,2HMM,1,0.1;", true, 0},
        {"two-character string first", "2Hab," + rest + "1.,1,2HIN,1,0.1;", false, 0},
    };
    const std::vector<Entity> one{{110, "0.,0.,0.,1.,2.,0."}};
    for (const auto& c : cases) {
        std::string g = c.global;
        if (c.what == std::string("other delimiters")) {
            // The parameters of this file use the declared delimiters too.
            std::string text = Iges({}, g);
            Read r = Import(text);
            EXPECT_FALSE(r.refused) << c.what << " " << r.status;
            EXPECT_EQ(r.units, c.unit) << c.what;
            continue;
        }
        Read r = Import(Iges(one, g));
        EXPECT_EQ(r.refused, !c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(r.status, "File is in the wrong format.") << c.what;
            continue;
        }
        EXPECT_EQ(r.units, c.unit) << c.what;
        ASSERT_EQ(r.lines, 1) << c.what;
    }
    // The model scale of the first case (2.0) applies to the line.
    Read scaled = Import(Iges(one, cases[0].global));
    ExpectNear(scaled.elements[0].b, 2, 4, 0, "scaled line");
}

TEST(IgesGlobalTest, LineWidths) {
    ImpIGlobal g;
    g.gradations = 1;
    g.maxWidth = 0.1;
    EXPECT_EQ(g.LineWidth(0), 0.0);
    EXPECT_EQ(g.LineWidth(1), 0.0);  // wider than 1/16 inch
    g.maxWidth = 0.05;
    EXPECT_DOUBLE_EQ(g.LineWidth(1), 0.05);
    g.unit = 1;  // 0.05 mm
    EXPECT_DOUBLE_EQ(g.LineWidth(1), 0.05);
    EXPECT_EQ(IgesEntityTypeName(ImpIDirEntry{.type = 420}), "NETWORK  SUBF.");
    EXPECT_EQ(IgesEntityTypeName(ImpIDirEntry{.type = 999}), "");
}

TEST(IgesDirectoryTest, ClassificationBlankingAndLevels) {
    std::vector<Entity> e{
        {110, "0.,0.,0.,1.,0.,0.", 0, 0, 0, 5},
        {110, "0.,1.,0.,1.,1.,0.", 0, 0, 1, 7, 1},  // blanked but dependent: kept, drawn by reference only
        {110, "0.,2.,0.,1.,2.,0.", 0, 0, 0, 8, 1},  // blanked and independent: ignored
        {128, "1,1,1,1,0,0,0,0,0"},                 // ignored type
        {116, "3.,4.,5.", 0, 0, 0, 0},
    };
    Read r = Import(Iges(e));
    ASSERT_FALSE(r.refused) << r.status;
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(r.points, 1);
    ExpectNear(r.elements[1].a, 3, 4, 5, "point");
    EXPECT_EQ(r.levels, 3u);  // 5, 7 and 1 (level 0 becomes 1); the ignored line's 8 is not registered
}

TEST(IgesStructureTest, MatrixChainsAndGroups) {
    std::vector<Entity> e{
        // 1: a line placed by matrix 3, which names matrix 5: translate by
        // (10, 0, 0), then turn a quarter about z.
        {110, "0.,0.,0.,1.,0.,0.", 0, 3},
        {124, "1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.", 0, 5},
        {124, "0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.", 0, 0},
        // 7: a matrix chain that comes back to itself stops.
        {124, "1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.", 0, 7},
        {110, "0.,5.,0.,1.,5.,0.", 0, 7},
    };
    Read r = Import(Iges(e));
    ASSERT_EQ(r.lines, 2);
    ExpectNear(r.elements[0].a, 0, 10, 0, "first matrix, then the second");
    ExpectNear(r.elements[0].b, 0, 11, 0, "end");
    ExpectNear(r.elements[1].a, 1, 5, 0, "cycle stops");

    std::vector<Entity> g{
        {110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},
        {100, "0.,0.,0.,1.,0.,-1.,0.", 0, 0, 1},
        {402, "2,1,3", 7},  // form 7 groups members 1 and 3
        {402, "2,1,3", 2},  // form 2 is not converted
    };
    Read grouped = Import(Iges(g));
    EXPECT_EQ(grouped.lines, 1);
    EXPECT_EQ(grouped.arcs, 1);
    ASSERT_EQ(grouped.blocks.size(), 1u);
    EXPECT_EQ(grouped.blocks[0], "ASSOCIATIVITY:0");
}

TEST(IgesStructureTest, SubfiguresAndArrays) {
    // 1 line (dependent), 3 its definition, then instances.
    std::vector<Entity> base{
        {110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},
        {308, "0,22HA_LONG_DEFINITION_NAME,1,1", 0, 0, 1},
    };
    auto with = [&](std::vector<Entity> more) {
        std::vector<Entity> all = base;
        all.insert(all.end(), more.begin(), more.end());
        return Import(Iges(all));
    };
    Read two = with({{408, "3,10.,0.,0.,2."}, {408, "3,0.,20.,0.,1."}});
    ASSERT_EQ(two.lines, 2);
    ExpectNear(two.elements[0].a, 10, 0, 0, "first instance");
    ExpectNear(two.elements[0].b, 12, 0, 0, "scaled 2");
    ExpectNear(two.elements[1].a, 0, 20, 0, "second instance");
    ASSERT_EQ(two.blocks.size(), 2u);
    EXPECT_EQ(two.blocks[0], "A_LONG_DEFINITI:1");  // 15 characters of the name, then the count
    EXPECT_EQ(two.blocks[1], "A_LONG_DEFINITI:2");

    Read rect = with({{412, "3,1.,0.,0.,0.,3,2,5.,7.,0.,0"}});
    ASSERT_EQ(rect.lines, 6);
    ExpectNear(rect.elements[5].a, 10, 7, 0, "last cell");
    // A do list of positions 2 and 6 (first row middle, second row right).
    Read some = with({{412, "3,1.,0.,0.,0.,3,2,5.,7.,0.,2,0,2,6"}});
    ASSERT_EQ(some.lines, 2);
    ExpectNear(some.elements[0].a, 5, 0, 0, "position 2");
    ExpectNear(some.elements[1].a, 10, 7, 0, "position 6");
    // A don't list of position 1.
    EXPECT_EQ(with({{412, "3,1.,0.,0.,0.,3,2,5.,7.,0.,1,1,1"}}).lines, 5);

    Read circ = with({{414, "3,4,1.,2.,3.,10.,0.,1.5707963267948966,0"}});
    ASSERT_EQ(circ.lines, 4);
    ExpectNear(circ.elements[0].a, 11, 2, 3, "at 0", 1e-9);
    ExpectNear(circ.elements[1].a, 1, 12, 3, "at a quarter", 1e-9);
    ExpectNear(circ.elements[2].a, -9, 2, 3, "at a half", 1e-9);
    ExpectNear(circ.elements[3].a, 1, -8, 3, "at three quarters", 1e-9);

    // An unused definition is drawn at its own place.
    std::vector<Entity> unused{{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1}, {308, "0,1HB,1,1"}};
    Read own = Import(Iges(unused));
    EXPECT_EQ(own.lines, 1);
    EXPECT_EQ(own.blocks, std::vector<std::string>{"B"});

    // A definition that instances itself stops.
    std::vector<Entity> loop{{408, "3,1.,0.,0.,1.", 0, 0, 1}, {308, "0,1HC,1,1"}};
    EXPECT_EQ(Import(Iges(loop)).lines, 0);
}

TEST(IgesGeometryTest, CompositeCurvesAndCopiousData) {
    std::vector<Entity> cc{
        {110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},
        {116, "1.,0.,0.", 0, 0, 1},
        {100, "0.,1.,1.,1.,0.,2.,1.", 0, 0, 1},
        {102, "3,1,3,5"},
    };
    Read r = Import(Iges(cc));
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(r.arcs, 1);
    EXPECT_EQ(r.points, 0);  // the point of a composite curve is skipped
    // The members of a composite curve came out as loose elements;
    // they are one chain, a member stored against the curve's run turned.
    const std::vector<Entity> slot{
        {110, "0.,0.,0.,10.,0.,0.", 0, 0, 1},
        {100, "0.,10.,2.,10.,0.,10.,4.", 0, 0, 1},
        {110, "0.,4.,0.,10.,4.,0.", 0, 0, 1},  // runs from x 0 to 10, the curve goes back
        {116, "5.,5.,0.", 0, 0, 1},
        {102, "4,1,3,5,7"},
    };
    Read chained = Import(Iges(slot));
    ASSERT_EQ(chained.lines, 2);
    ASSERT_EQ(chained.arcs, 1);
    chained.list->Rewind();
    int starts = 0;
    for (int k = chained.list->NextElement(0); k != GDONE; k = chained.list->NextElement(0))
        starts += k == GSINGLE_ELEMENT;
    EXPECT_EQ(starts, 1) << "one chain";
    ExpectNear(chained.elements[2].a, 10, 4, 0, "the turned line starts where the arc ends");
    ExpectNear(chained.elements[2].b, 0, 4, 0, "and ends at the curve's end");

    const struct {
        int form;
        std::string params;
        int lines;
    } copious[] = {
        {11, "2,4,0.,0.,0.,1.,0.,0.,1.,1.,0.,0.,1.,0.", 3},
        {1, "1,4,5.,0.,0.,1.,0.,1.,1.,0.,1.", 2},
        {2, "2,1,0.,0.,0.", 0},
        {12, "3,2,0.,0.,0.,0.,0.,1.,1.,0.,0.,0.,0.,1.", 1},
        {23, "2,2,0.,0.,0.,1.,0.,0.", 0},
        {11, "4,2,0.,0.,0.,1.,0.,0.", 0},
    };
    for (const auto& c : copious) {
        Read cd = Import(Iges({{106, c.params, c.form}}));
        EXPECT_EQ(cd.lines, c.lines) << c.form << " " << c.params;
        if (c.form == 1 && cd.lines == 2) {
            ExpectNear(cd.elements[0].a, 0, 0, 5, "at ZT");
            ExpectNear(cd.elements[1].b, 0, 1, 5, "second pair");
        }
    }
    // One chain through the four points of a form 11.
    Read poly = Import(Iges({{106, copious[0].params, 11}}));
    poly.list->Rewind();
    int chains = 0;
    for (int k = poly.list->NextElement(0); k != GDONE; k = poly.list->NextElement(0)) chains += k == GSINGLE_ELEMENT;
    EXPECT_EQ(chains, 1);
}

TEST(IgesGeometryTest, RationalBSplines) {
    const double r2 = std::sqrt(0.5);
    // A full circle of radius 2 about (1, 1) as a form-2 quadratic, closed.
    std::ostringstream circle;
    circle << "8,2,1,1,0,0,0.,0.,0.,1.,1.,2.,2.,3.,3.,4.,4.,4.,1.," << r2 << ",1.," << r2 << ",1.," << r2 << ",1.," << r2
           << ",1.,3.,1.,0.,3.,3.,0.,1.,3.,0.,-1.,3.,0.,-1.,1.,0.,-1.,-1.,0.,1.,-1.,0.,3.,-1.,0.,3.,1.,0.,0.,4.,0.,0.,1.";
    Read c = Import(Iges({{126, circle.str(), 2}}));
    ASSERT_EQ(c.arcs, 1);
    EXPECT_EQ(c.lines, 0);
    EXPECT_NEAR(std::fabs(c.elements[0].sweep), 2 * std::numbers::pi, 1e-6);
    ExpectNear(c.elements[0].b, 1, 1, 0, "centre", 1e-6);

    // A quarter arc (form 2, open).
    std::ostringstream quarter;
    quarter << "2,2,1,0,0,0,0.,0.,0.,1.,1.,1.,1.," << r2 << ",1.,1.,0.,0.,1.,1.,0.,0.,1.,0.,0.,1.,0.,0.,1.";
    Read q = Import(Iges({{126, quarter.str(), 2}}));
    ASSERT_EQ(q.arcs, 1);
    EXPECT_NEAR(q.elements[0].sweep, std::numbers::pi / 2, 1e-6);

    // A degree-1 curve of two points is one chord; a cubic by data a
    // polyline whose vertices lie on the curve within the tolerance.
    Read line = Import(Iges({{126, "1,1,1,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,4.,3.,0.,0.,1.,0.,0.,1."}}));
    ASSERT_EQ(line.lines, 1);
    ExpectNear(line.elements[0].b, 4, 3, 0, "chord end");

    // Knots that decrease, a zero weight sum and a negative count give nothing.
    for (const char* bad : {"1,1,0,0,1,0,1.,0.,0.,1.,1.,1.,0.,0.,0.,1.,0.,0.,0.,1.",
                            "1,1,0,0,1,0,0.,0.,1.,1.,0.,0.,0.,0.,0.,1.,0.,0.,0.,1.",
                            "-1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,0.,1."})
        EXPECT_EQ(Import(Iges({{126, bad}})).elements.size(), 0u) << bad;
}

TEST(IgesGeometryTest, BSplineChordsStayWithinTheTolerance) {
    // A cubic by data with uneven weights: every chord's midpoint lies within
    // the tolerance of the curve.
    const int props[4] = {1, 0, 0, 0};
    BSplineCurve curve(0, 4, 3, props, 0.0, 2.0, Vector3d(0, 0, 1));
    ASSERT_TRUE(curve.SetKnots({0, 0, 0, 0, 1, 2, 2, 2, 2}));
    ASSERT_TRUE(curve.SetWeightsAndPoints({1, 3, 0.5, 2, 1}, {Point3d(0, 0, 0), Point3d(2, 5, 0), Point3d(6, 5, 0),
                                                               Point3d(9, 0, 0), Point3d(12, 3, 0)}));
    GeomList list;
    ASSERT_TRUE(curve.Convert(list, 3, 0.01));
    std::vector<Point3d> pts;
    list.Rewind();
    for (int k = list.NextElement(0); k != GDONE; k = list.NextElement(0))
        if (k == GLINE) {
            if (pts.empty()) pts.push_back(list.GetPoint());
            pts.push_back(list.GetSecondPoint());
        }
    ASSERT_GT(pts.size(), 10u);
    ExpectNear(pts.front(), 0, 0, 0, "start");
    ExpectNear(pts.back(), 12, 3, 0, "end");
    // Dense samples of the curve; each chord's distance to them is small.
    std::vector<Point3d> dense;
    for (int i = 0; i <= 4000; ++i) dense.push_back(curve.PointAt(2.0 * i / 4000));
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const Point3d mid = (pts[i - 1] + pts[i]) * 0.5;
        double best = 1e9;
        for (const Point3d& d : dense) best = std::min(best, Distance3d(d, mid));
        EXPECT_LT(best, 0.011) << i;
    }
}

// The largest distance of a rational B-spline (evaluated here by de Boor's
// algorithm, apart from the reader) from a chain of chords.
double CurveOffChords(int degree, const std::vector<double>& knots, const std::vector<double>& w,
                      const std::vector<Point3d>& ctrl, double v0, double v1, const std::vector<Point3d>& chords) {
    auto at = [&](double t) {
        const int n = static_cast<int>(ctrl.size());
        int span = degree;
        while (span < n - 1 && t >= knots[static_cast<std::size_t>(span + 1)]) ++span;
        std::vector<double> x(degree + 1), y(degree + 1), z(degree + 1), h(degree + 1);
        for (int j = 0; j <= degree; ++j) {
            const std::size_t i = static_cast<std::size_t>(span - degree + j);
            x[j] = ctrl[i].x() * w[i], y[j] = ctrl[i].y() * w[i], z[j] = ctrl[i].z() * w[i], h[j] = w[i];
        }
        for (int r = 1; r <= degree; ++r)
            for (int j = degree; j >= r; --j) {
                const double k0 = knots[static_cast<std::size_t>(span - degree + j)];
                const double k1 = knots[static_cast<std::size_t>(span + 1 + j - r)];
                const double al = k1 > k0 ? (t - k0) / (k1 - k0) : 0.0;
                x[j] = (1 - al) * x[j - 1] + al * x[j], y[j] = (1 - al) * y[j - 1] + al * y[j];
                z[j] = (1 - al) * z[j - 1] + al * z[j], h[j] = (1 - al) * h[j - 1] + al * h[j];
            }
        return Point3d(x[degree] / h[degree], y[degree] / h[degree], z[degree] / h[degree]);
    };
    double worst = 0;
    for (int i = 0; i <= 5000; ++i) {
        const Point3d q = at(v0 + (v1 - v0) * i / 5000.0);
        double best = 1e300;
        for (std::size_t k = 1; k < chords.size(); ++k) {
            const Vector3d ab = chords[k] - chords[k - 1], aq = q - chords[k - 1];
            const double l2 = Dot3d(ab, ab);
            const double u = l2 > 0 ? std::clamp(Dot3d(aq, ab) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, Distance3d(q, chords[k - 1] + ab * u));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

std::vector<Point3d> ChordsOf(GeomList& list) {
    std::vector<Point3d> pts;
    list.Rewind();
    for (int k = list.NextElement(0); k != GDONE; k = list.NextElement(0))
        if (k == GLINE) {
            if (pts.empty()) pts.push_back(list.GetPoint());
            pts.push_back(list.GetSecondPoint());
        }
    return pts;
}

// No point of a 126 curve lies further than the tolerance from its chords:
// a quartic whose chords passed the midpoint tests of their left halves
// while the curve left them by twice the tolerance, and seeded curves of
// degrees 1 to 5 with random weights at sizes from 0.1 to 5000.
TEST(IgesGeometryTest, NoPointOfACurveLiesBeyondTheToleranceFromItsChords) {
    {
        const int props[4] = {0, 0, 0, 0};
        BSplineCurve curve(0, 9, 4, props, 0.0, 1.0, Vector3d(0, 0, 1));
        const std::vector<double> knots = {0.0, 0.0, 0.0, 0.0, 0.0, 0.09968140038730189, 0.132316824021124,
                                           0.34827966424045687, 0.9707740580881122, 0.9849674012163312,
                                           1.0, 1.0, 1.0, 1.0, 1.0};
        const std::vector<double> w = {1.0, 2.2246020225282344, 1.0, 1.0, 0.9729403790029651, 2.7694228242656522,
                                       3.695783764272889, 1.0, 1.7596737629189547, 1.0};
        const std::vector<Point3d> p = {
            {0.844110930783165, 0.7880022324695659, 0.0},    {0.7528529035733262, 0.8057963325250072, -0.21271622063554135},
            {0.36564924193899606, 0.6238436023100907, 0.05298450925128989}, {0.07509472244054538, 0.571522161699302, 0.0},
            {0.6288936557117543, 0.27532633465500933, 0.3065237904890927}, {0.852965301943881, 0.13273651412033127, 0.0},
            {0.44469322037663916, 0.5719952540551292, 0.0},  {0.6227734459419216, 0.7165663372348996, 0.0},
            {0.3890325776654412, 0.1890952654563045, 0.0},   {0.6079712833495294, 0.6998214643106623, -0.015327574489229612}};
        ASSERT_TRUE(curve.SetKnots(knots));
        ASSERT_TRUE(curve.SetWeightsAndPoints(w, p));
        GeomList list;
        ASSERT_TRUE(curve.Convert(list, 3, 0.05));
        EXPECT_LT(CurveOffChords(4, knots, w, p, 0.0, 1.0, ChordsOf(list)), 0.05);
    }
    std::mt19937 rng(126);
    std::uniform_real_distribution<double> u(0, 1);
    for (int round = 0; round < 40; ++round) {
        const int degree = 1 + round % 5, n = degree + 1 + static_cast<int>(rng() % 8);
        const double size = std::pow(10.0, -1 + u(rng) * std::log10(50000.0));
        std::vector<double> knots(static_cast<std::size_t>(degree + 1), 0.0);
        for (int i = 1; i < n - degree; ++i) knots.push_back(knots.back() + 0.2 + u(rng));
        const double top = knots.back() + 0.2 + u(rng);
        for (int i = 0; i <= degree; ++i) knots.push_back(top);
        std::vector<double> w;
        std::vector<Point3d> p;
        for (int i = 0; i < n; ++i) {
            w.push_back(round % 2 ? 0.3 + 3 * u(rng) : 1.0);
            p.emplace_back(size * u(rng), size * u(rng), 0.0);
        }
        const int props[4] = {1, 0, round % 2 ? 0 : 1, 0};
        BSplineCurve curve(0, n - 1, degree, props, 0.0, top, Vector3d(0, 0, 1));
        ASSERT_TRUE(curve.SetKnots(knots));
        ASSERT_TRUE(curve.SetWeightsAndPoints(w, p));
        GeomList list;
        ASSERT_TRUE(curve.Convert(list, 3, 0.05)) << round;
        EXPECT_LT(CurveOffChords(degree, knots, w, p, 0.0, top, ChordsOf(list)), 0.05) << "round " << round;
    }
}

TEST(IgesDamageTest, DamagedFilesAndDamagedEntities) {
    const std::string good = Iges({{110, "0.,0.,0.,1.,0.,0."}, {110, "0.,0.,0.,0.,1.,0."}});
    ASSERT_EQ(Import(good).lines, 2);
    // The directory's last second line missing.
    std::string cut = good;
    const std::size_t d4 = cut.find("D0000004");
    cut.erase(cut.rfind('\n', d4) + 1, d4 + 9 - (cut.rfind('\n', d4) + 1));
    Read a = Import(cut);
    EXPECT_TRUE(a.refused);
    EXPECT_EQ(a.status, "File is in the wrong format.");
    // One damaged entity lost the whole drawing. A parameter
    // pointer past the Parameter section leaves that entity out...
    std::vector<std::string> warnings;
    SetErrorReporter([&](const char*, int, const std::string& text, bool) { warnings.push_back(text); });
    std::string far = good;
    far.replace(far.find("D0000003") - 72 + 8, 8, "      99");
    Read f = Import(far);
    EXPECT_FALSE(f.refused);
    EXPECT_EQ(f.lines, 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("entity 110 (LINE) at directory line 3: its parameter data pointer 99"),
              std::string::npos)
        << warnings[0];
    // ... and parameters that end without their record delimiter (as in
    // nosemi.igs) are read from their own lines.
    warnings.clear();
    std::string open = good;
    const std::size_t semi = open.rfind(';');
    open[semi] = ' ';
    Read o = Import(open);
    EXPECT_FALSE(o.refused);
    ASSERT_EQ(o.lines, 2);
    ExpectNear(o.elements[1].b, 0, 1, 0, "the open record's line");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("entity 110 (LINE) at directory line 3: its parameter data ends without a record"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("iges-"), std::string::npos) << "names the file: " << warnings[0];
    SetErrorReporter({});
    // CRLF, trimmed lines and a file without line breaks read alike.
    std::string crlf, trimmed, flat;
    std::istringstream in(good);
    for (std::string l; std::getline(in, l);) {
        crlf += l + "\r\n";
        flat += l;
        // Lines cut short after their section letter are padded again.
        trimmed += (l[72] == 'T' || l[72] == 'G' ? l.substr(0, 73) : l) + "\n";
    }
    EXPECT_EQ(Import(crlf).lines, 2);
    EXPECT_EQ(Import(trimmed).lines, 2);
    EXPECT_EQ(Import(flat).lines, 2);
    // No Global section.
    EXPECT_TRUE(Import("nothing here\n").refused);
}

TEST(IgesDamageTest, SeededMutationsOfTheReader) {
    std::mt19937 rng(3302);
    const std::string seed =
        Iges({{110, "0.,0.,0.,1.,0.,0.", 0, 3, 1}, {124, "1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0."}, {308, "0,1HA,1,1"},
              {408, "5,1.,1.,0.,1."}, {412, "5,1.,0.,0.,0.,2,2,1.,1.,0.,0"}, {102, "1,1"},
              {126, "1,1,1,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,4.,3.,0.,0.,1.,0.,0.,1."}, {106, "1,2,0.,0.,0.,1.,1."}});
    SetErrorReporter([](const char*, int, const std::string&, bool) {});
    for (int round = 0; round < 400; ++round) {
        std::string s = seed;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 3) {
                case 0: s[at] = "0123456789,;H.-ED \n"[rng() % 19]; break;
                case 1: s.erase(at, 1 + rng() % 40); break;
                default: s.insert(at, std::string(1 + rng() % 3, "9,;H1"[rng() % 5])); break;
            }
            if (s.empty()) s = "x";
        }
        IgesFuzzOne(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    SetErrorReporter({});
    ClearImportFatal();
}

TEST(IgesGeometryTest, SurfacesAsWireframe) {
    // A cylinder of revolution: two full circles at the generatrix's ends
    // and copies at eight angles (none again at 2 pi).
    std::vector<Entity> rev{
        {110, "0.,0.,0.,0.,0.,1.", 0, 0, 1},
        {110, "1.,0.,0.,1.,0.,2.", 0, 0, 1},
        {120, "1,3,0.,6.283185307179586"},
    };
    Read r = Import(Iges(rev));
    EXPECT_EQ(r.arcs, 2);
    EXPECT_EQ(r.lines, 8);
    for (const Element& e : r.elements)
        if (e.kind == GARC) { EXPECT_NEAR(std::fabs(e.sweep), 2 * std::numbers::pi, 1e-9); }
    // SA 3 pi / 2, TA pi / 2 wraps: half turns.
    rev[2].params = "1,3,4.71238898038469,1.5707963267948966";
    Read half = Import(Iges(rev));
    ASSERT_EQ(half.arcs, 2);
    EXPECT_NEAR(std::fabs(half.elements[0].sweep), std::numbers::pi, 1e-9);
    // An axis that is not a line gives nothing.
    rev[0] = {100, "0.,0.,0.,1.,0.,0.,1.", 0, 0, 1};
    EXPECT_EQ(Import(Iges(rev)).elements.size(), 0u);

    // A tabulated cylinder over a three-segment polyline: rulings at its
    // ends, the directrix and one copy moved by the whole generatrix.
    std::vector<Entity> tab{
        {106, "2,4,0.,0.,0.,1.,0.,0.,1.,1.,0.,2.,1.,0.", 11, 0, 1},
        {122, "1,0.,0.,5."},
    };
    Read t = Import(Iges(tab));
    ASSERT_EQ(t.lines, 8);
    int rulings = 0;
    for (const Element& e : t.elements)
        if (std::fabs(e.b.z() - e.a.z() - 5.0) < 1e-9) ++rulings;
    EXPECT_EQ(rulings, 2);
}

TEST(IgesAnnotationTest, NotesLeadersAndDimensions) {
    // Notes: fonts 19, 1001 and -5 keep their strings, 20 and 1003 drop them.
    auto note = [](const std::string& fonts) {
        std::string p;
        int n = 0;
        std::istringstream in(fonts);
        for (std::string fc; in >> fc; ++n) p += ",2,4.,1.," + fc + ",0.,0.,0,0,1.,2.,0.,2HAB";
        return std::to_string(n) + p;
    };
    std::vector<Entity> e{
        {212, note("19 1001 -5 20 1003"), 0, 0, 1, 7},                      // 1: the dimension's note, level 7
        {214, "1,0.5,0.2,0.,0.,0.,10.,0.", 1, 0, 1},                        // 3: leader, form 1
        {214, "2,0.5,0.2,0.,10.,0.,5.,0.,3.,0.", 2, 0, 1},                  // 5
        {106, "1,2,0.,0.,0.,0.,5.", 40, 0, 1},                              // 7: witness line
        {216, "1,3,5,7,0", 0, 0, 0, 3},                                     // 9: linear, second witness 0
        {218, "1,3", 0, 0, 0, 3},                                           // 11: ordinate naming a leader
        {222, "1,3,4.,5.,5", 0, 0, 0, 3},                                   // 13: radius ignores DLEADR2
        {208, "1.,2.,0.,0.5,1,0", 0, 0, 0, 3},                              // 15: flag note, no leaders
        {210, "1,2,3,5", 0, 0, 0, 3},                                       // 17: label with two leaders
        {212, "0", 0, 0, 0, 2},                                             // 19: stand-alone, no strings
        {206, "1,3,0,1.,1.", 0, 0, 0, 3},                                   // 21: diameter, one leader
        {106, "1,4,0.,0.,0.,1.,0.,2.,0.,3.,0.", 20, 0, 0, 3},               // 23: centre line
        {202, "1,7,0,0.,0.,3.,3,5", 0, 0, 0, 3},                            // 25: angular
        {220, "1,3,27", 0, 0, 0, 3},                                        // 27 is the point dim's geometry
    };
    e.push_back({110, "0.,0.,0.,9.,9.,0.", 0, 0, 1});
    e[13].params = "1,3,29";
    Read r = Import(Iges(e), 1, 1);
    ASSERT_NE(r.drawing, nullptr);
    ImpDrawing& d = *r.drawing;
    EXPECT_EQ(d.Linears().Count(), 1);
    EXPECT_EQ(d.Ordinates().Count(), 1);
    EXPECT_EQ(d.Radii().Count(), 1);
    EXPECT_EQ(d.Diameters().Count(), 1);
    EXPECT_EQ(d.FlagNotes().Count(), 1);
    EXPECT_EQ(d.Labels().Count(), 1);
    EXPECT_EQ(d.CentreLines().Count(), 1);
    EXPECT_EQ(d.Angular().Count(), 1);
    EXPECT_EQ(d.PointDims().Count(), 1);
    auto lin = ImpIlstL::Read(1, d);
    ASSERT_NE(lin, nullptr);
    EXPECT_EQ(lin->kind, 7);  // the level of its note
    ASSERT_EQ(lin->notes.size(), 3u);
    EXPECT_EQ(lin->notes[0].Text(), "AB");
    EXPECT_NE(lin->firstWitness, nullptr);
    EXPECT_EQ(lin->secondWitness, nullptr);
    ASSERT_NE(lin->first, nullptr);
    EXPECT_EQ(lin->first->Kind(), 1);
    ExpectNear(lin->first->Head(), 0, 0, 0, "head");
    ASSERT_NE(lin->second, nullptr);
    EXPECT_EQ(lin->second->Count(), 2);
    auto ord = ImpIOlst::Read(1, d);
    EXPECT_NE(ord->leader, nullptr);
    EXPECT_EQ(ord->witness, nullptr);
    EXPECT_EQ(ImpIRlst::Read(1, d)->second, nullptr);
    EXPECT_EQ(ImpIlstD::Read(1, d)->second, nullptr);
    EXPECT_TRUE(ImpIFlst::Read(1, d)->leaders.empty());
    EXPECT_EQ(ImpIlstG::Read(1, d)->leaders.size(), 2u);
    EXPECT_EQ(ImpIClst::Read(1, d)->points.size(), 4u);
    // The point dimension's geometry is wireframe.
    EXPECT_EQ(r.lines, 1);
    // Only dimensions: the stand-alone note is dropped, dimensions stay.
    Read dims = Import(Iges(e), 1, 0);
    EXPECT_EQ(dims.drawing->Linears().Count(), 1);
    // Neither: no drawing at all.
    EXPECT_EQ(Import(Iges(e), 0, 0).drawing, nullptr);
}

TEST(IgesAnnotationTest, NotePlacementChains) {
    // A note whose entry has a matrix, inside a dimension with another: the
    // note's matrix first, then the dimension's.
    std::vector<Entity> e{
        {212, "1,2,4.,1.,1,0.,0.,0,0,1.,0.,0.,2HAB", 0, 3, 1},
        {124, "1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0."},
        {124, "0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0."},
        {216, "1,0,0,0,0", 0, 5},
    };
    Read r = Import(Iges(e), 1, 1);
    auto lin = ImpIlstL::Read(1, *r.drawing);
    ASSERT_EQ(lin->notes.size(), 1u);
    const DimFrame& n = lin->notes[0];
    const Point3d at = n.Placement().TransformPoint(n.Start());
    ExpectNear(at, 0, 11, 0, "note placed by its chain, then the dimension's");
}

TEST(IgesGeometryTest, ParametricSplinesAndConics) {
    // Two cubic pieces of the line x = t (t from 0 to 2), y = t^2 / 4; the
    // terminal data group after them.
    std::vector<Entity> e{{112,
                           "3,3,2,2,0.,1.,2.,"
                           "0.,1.,0.,0.,0.,0.,0.25,0.,0.,0.,0.,0.,"
                           "1.,1.,0.,0.,0.25,0.5,0.25,0.,0.,0.,0.,0.,"
                           "2.,1.,0.,0.,1.,1.,0.25,0.,0.,0.,0.,0."}};
    Read r = Import(Iges(e));
    ASSERT_GT(r.lines, 2);
    ExpectNear(r.elements.front().a, 0, 0, 0, "spline start");
    ExpectNear(r.elements.back().b, 2, 1, 0, "spline end");
    for (const Element& el : r.elements) EXPECT_NEAR(el.b.y(), el.b.x() * el.b.x() / 4, 1e-9);
    // Breakpoints that do not increase give nothing.
    e[0].params = "3,3,2,2,1.,0.,2.,0.,1.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,1.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.";
    EXPECT_EQ(Import(Iges(e)).elements.size(), 0u);
    // A conic (form 1 ellipse x^2/4 + y^2 = 1) from (2, 0) to (-2, 0).
    Read c = Import(Iges({{104, "0.25,0.,1.,0.,0.,-1.,0.,2.,0.,-2.,0.", 1}}));
    ASSERT_GT(c.elements.size(), 0u);
    for (const Element& el : c.elements)
        EXPECT_NEAR(el.a.x() * el.a.x() / 4 + el.a.y() * el.a.y(), 1.0, 1e-6);
}

TEST(IgesGeometryTest, BulgeFactorMustBePositive) {
    const std::string path = (std::filesystem::temp_directory_path() / ("iges-bulge-" + std::to_string(::getpid()))).string();
    std::ofstream(path) << Iges({{110, "0.,0.,0.,1.,0.,0."}});
    Impfile f(path);
    Impiges reader(&f, 0, 0);
    EXPECT_DOUBLE_EQ(reader.BulgeFactor(), 0.05);
    EXPECT_FALSE(reader.SetBulgeFactor(0.0));
    EXPECT_FALSE(reader.SetBulgeFactor(-1.0));
    EXPECT_DOUBLE_EQ(reader.BulgeFactor(), 0.05);
    EXPECT_TRUE(reader.SetBulgeFactor(0.01));
    EXPECT_DOUBLE_EQ(reader.BulgeFactor(), 0.01);
    std::filesystem::remove(path);
}

TEST(IgesDirectoryTest, MoreThan32767EntitiesAreAllKept) {
    std::vector<Entity> e;
    for (int i = 0; i < 16500; ++i) e.push_back({116, std::to_string(i) + ".,0.,0.", 0, 0, 0});
    // The last entity is referenced across the 16-bit boundary.
    e.push_back({116, "1.,1.,1.", 0, 0, 1});
    e.push_back({402, "1,33001", 7});
    Read r = Import(Iges(e));
    EXPECT_EQ(r.points, 16501);
    ExpectNear(r.elements.back().a, 1, 1, 1, "the referenced point");
}

// Points took the model scale; they are not scaled (the lines
// are).
TEST(IgesGeometryTest, PointsDoNotTakeTheModelScale) {
    const std::string scaled = ",,4Htest,8Htest.igs,4Hnone,4Hnone,32,38,6,308,15,4Htest,2.,1,2HIN,1,0.1,"
                               "13H260101.000000,1E-06,100.,4Hnone,4Hnone,11,0;";
    Read r = Import(Iges({{116, "3.,4.,5."}, {110, "0.,0.,0.,1.,0.,0."}}, scaled));
    ASSERT_EQ(r.points, 1);
    ASSERT_EQ(r.lines, 1);
    for (const Element& e : r.elements) {
        if (e.kind == GSINGLE_POINT) ExpectNear(e.a, 3, 4, 5, "the point as written");
        if (e.kind == GLINE) ExpectNear(e.b, 2, 0, 0, "the line scaled");
    }
}

// A file of surfaces only gave an empty wireframe without a word;
// the reader says what it did not draw.
TEST(IgesGeometryTest, SurfaceOnlyFileSaysWhatItHolds) {
    std::vector<std::string> warnings;
    SetErrorReporter([&](const char*, int, const std::string& text, bool) { warnings.push_back(text); });
    Read r = Import(Iges({{126, "1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,0.,1.", 0, 0, 1},
                          {128, "1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,0.,1.,0.,"
                                "1.,1.,0.,0.,1.,0.,1."},
                          {144, "5,1,0,3"},
                          {142, "0,5,1,3,1"}}));
    SetErrorReporter({});
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.elements.size(), 0u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no curve was drawn: the drawing holds 3 entities"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("of type 128"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("1 curves depend on such entities"), std::string::npos) << warnings[0];
}

// An arc whose ends lay closer than 0.001 became a full circle
// (an arc of r 100 over 0.0005 degrees, a half arc of r 0.0002). Only
// coinciding start and terminate points make a circle; each sweep is the
// angle between its ends, computed here from the same numbers.
TEST(IgesGeometryTest, ShortArcsAreNoCircles) {
    const struct {
        double r, start, end;  // degrees
    } arcs[] = {{100, 10, 10.0005}, {10, 0, 0.005}, {0.003, 30, 45}, {0.0002, 0, 180}, {1, 350, 10}, {5, 0, 360}};
    std::vector<Entity> e;
    std::vector<double> want;
    for (const auto& a : arcs) {
        const double s = a.start * std::numbers::pi / 180, t = a.end * std::numbers::pi / 180;
        char p[256];
        std::snprintf(p, sizeof p, "0.,1000.,0.,%.17g,%.17g,%.17g,%.17g", 1000 + a.r * std::cos(s), a.r * std::sin(s),
                      1000 + a.r * std::cos(t), a.r * std::sin(t));
        e.push_back({100, p});
        double sweep = std::fmod(a.end - a.start, 360.0);
        if (sweep <= 0) sweep += 360.0;
        want.push_back(sweep * std::numbers::pi / 180);
    }
    const Read r = Import(Iges(e));
    ASSERT_EQ(r.arcs, 6);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(std::fabs(r.elements[i].sweep), want[i], 1e-6 * want[i] + 1e-9) << "arc " << i;
    }
}

// fanout.igs (5.5 KB) nests a 308 of ten 408s over nine levels,
// 10^9 lines; every instance converted its definition again and only one
// array's copies were capped, so the reader ran for minutes. One budget
// for the drawing refuses it, naming the subfigure.
TEST(IgesReaderTest, SubfigureTreesAreHeldToOneBudgetPerDrawing) {
    std::ifstream in(std::filesystem::path(std::getenv("DRAWREADERS_DATA")) / "fanout.igs", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    const Read r = Import(text.str());
    ASSERT_TRUE(r.refused);
    EXPECT_NE(r.status.find("subfigure \"S\""), std::string::npos) << r.status;
    EXPECT_NE(r.status.find("20000000 records"), std::string::npos) << r.status;
}
