// The DXF, IGES and CADL writers on small lists: exact bytes of the cases
// that define the formats, a stop after the third entity, a failed write,
// and the precision rule.
#include <gtest/gtest.h>

#include <cctype>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exchange/outwriter/CadlWriter.h"
#include "exchange/outwriter/DxfWriter.h"
#include "exchange/outwriter/ExportDriver.h"
#include "exchange/outwriter/IgesWriter.h"
#include "exchange/outwriter/MergeHalfCircles.h"
#include "exchange/outwriter/tests/PartFixture.h"
#include "lib/geometry/Vector2d.h"

namespace {

using namespace outwriter;

int Dxf(imp::GeomList& l, std::FILE* f, ExportContext& c);
int Iges(imp::GeomList& l, std::FILE* f, ExportContext& c);

// With OUTWRITER_KEEP set to a folder, every DXF and IGES file written is
// kept there too, for the outside readers' check (ezdxf and Open CASCADE).
void Keep(const std::string& bytes, const char* ext) {
    const char* folder = std::getenv("OUTWRITER_KEEP");
    if (folder == nullptr || *folder == '\0') return;
    static int n = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(folder) + "/" + (info ? info->name() : "run") + "-" + std::to_string(++n) + ext;
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string Written(int (*write)(imp::GeomList&, std::FILE*, ExportContext&), imp::GeomList& list, ExportContext& ctx,
                int* result = nullptr) {
    std::FILE* f = std::tmpfile();
    const int r = write(list, f, ctx);
    if (result) *result = r;
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    if (write == Dxf) Keep(s, ".dxf");
    if (write == Iges) Keep(s, ".igs");
    return s;
}

int Dxf(imp::GeomList& l, std::FILE* f, ExportContext& c) { return WriteDxf(l, f, 1, 0, c); }
int Cadl(imp::GeomList& l, std::FILE* f, ExportContext& c) { return WriteCadl(l, f, 1, 0, c); }
int Iges(imp::GeomList& l, std::FILE* f, ExportContext& c) { return WriteIges(l, f, "PANEL", 1, 0, c); }

void AddLine(imp::GeomList& l, Point3d a, Point3d b, int style = 1) {
    imp::GeomElem e(a, b);
    e.Set(0.0, style, 1, 1.0, nullptr);
    l.AddLine(e, 3);
}

// An arc by its centre, start point, the normal's sense (+1 or -1 along z)
// and the sweep (radians), as a loader adds it.
void AddArc(imp::GeomList& l, Point3d centre, Point3d start, double nz, double sweep, int style = 1) {
    const std::uint32_t attr = l.SetAttributes(0.0, style, 1);
    l.AddArcAxis(start, Vector3d(0, 0, nz * sweep), centre, 3, attr);
}

// Lines and records of a file, CR LF ends.
std::string Crlf(std::initializer_list<const char*> lines, bool lastEnd = true) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    if (!lastEnd && s.size() >= 2) s.resize(s.size() - 2);
    return s;
}

class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        UseExporterTolerances();
        ctx.coordTolerance = 0.001;
        ctx.angleTolerance = 0.001;
        ctx.clock = [] { return std::time_t(0); };
    }
    ExportContext ctx;
};

TEST_F(Writers, PrecisionRule) {
    const struct {
        double t;
        int d;
    } cases[] = {{0.001, 4}, {0.01, 3}, {0.0005, 5}, {1.0, 1}, {0.0, 10}, {-1.0, 10}, {1e-30, 10}, {NAN, 10},
                 {INFINITY, 10}};
    for (const auto& c : cases) EXPECT_EQ(PrecisionFor(c.t), c.d) << c.t;
}

TEST_F(Writers, EmptyListGoldens) {
    imp::GeomList list;
    EXPECT_EQ(Written(Dxf, list, ctx), "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF");
    EXPECT_EQ(Written(Cadl, list, ctx), "");
    const std::string iges = Written(Iges, list, ctx);
    ASSERT_EQ(iges.size(), 5u * 82u);
    EXPECT_EQ(iges.substr(4 * 82), "S      1G      3D      0P      0" + std::string(40, ' ') + "T      1\r\n");
    EXPECT_EQ(iges.substr(82, 51), "1H,,1H;,,5HPANEL,22HQuorvelin 3-D Exporter,4HV1.0,3");
}

TEST_F(Writers, LineGoldens) {
    imp::GeomList list;
    AddLine(list, {0, 0, 0}, {1, 2, 0});
    EXPECT_EQ(Written(Dxf, list, ctx),
              "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0.0000\r\n 20\r\n0.0000\r\n"
              " 30\r\n0.0000\r\n 11\r\n1.0000\r\n 21\r\n2.0000\r\n 31\r\n0.0000\r\n  0\r\nENDSEC\r\n  0\r\nEOF");
    EXPECT_EQ(Written(Cadl, list, ctx), "LINE 0.0000, 0.0000, 0.0000, 1.0000, 2.0000, 0.0000, 1, 1, 1, 0, 0\r\n");
    ctx.metric = 1;
    EXPECT_NE(Written(Dxf, list, ctx).find(" 11\r\n25.4000\r\n 21\r\n50.8000\r\n"), std::string::npos);
}

TEST_F(Writers, IgesOneLine) {
    imp::GeomList list;
    AddLine(list, {0, 0, 0}, {1, 2, 3});
    const std::string s = Written(Iges, list, ctx);
    auto line = [&](int i) { return s.substr(static_cast<std::size_t>(i) * 82, 82); };
    EXPECT_EQ(line(4), "     110       1       0       1       1       0       0       000000000D      1\r\n");
    EXPECT_EQ(line(5), "     110       1       5       1       0       0       0LINE           1D      2\r\n");
    EXPECT_EQ(line(6), std::string("110,0.0000,0.0000,0.0000,1.0000,2.0000,3.0000;") + std::string(18, ' ') +
                           "       1P      1\r\n");
}

// The global section stopped after the resolution (19 parameters); readers of the full section need 25.
TEST_F(Writers, IgesGlobalSectionHasTheTrailingParameters) {
    imp::GeomList list;
    const std::string s = Written(Iges, list, ctx);
    std::string global;
    for (std::size_t at = 0; at + 82 <= s.size(); at += 82)
        if (s[at + 72] == 'G') global += s.substr(at, 72);
    // The date of writing stands twice: as the file's time and as the model's.
    const std::size_t date = global.find("13H");
    ASSERT_NE(date, std::string::npos);
    const std::string stamp = global.substr(date, 16);
    EXPECT_NE(global.find(",0.001000,"), std::string::npos) << global;
    EXPECT_NE(global.find("0.0,,,11,0," + stamp + ";"), std::string::npos) << global;
    // Parameters: every delimiter outside the Hollerith strings, plus the last.
    int parameters = 1;
    for (std::size_t i = 0; i < global.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(global[i]))) {
            std::size_t j = i;
            while (j < global.size() && std::isdigit(static_cast<unsigned char>(global[j]))) ++j;
            if (j < global.size() && global[j] == 'H' && (i == 0 || global[i - 1] == ',' || global[i - 1] == ' ')) {
                i = j + std::stoul(global.substr(i, j - i));
                continue;
            }
            i = j - 1;
        } else if (global[i] == ',') {
            ++parameters;
        } else if (global[i] == ';') {
            break;
        }
    }
    EXPECT_EQ(parameters, 25) << global;
}

// A full circle whose sweep came in as the float turn was written with its end 1e-6 off its start.
TEST_F(Writers, IgesFullCircleEndsOnItsStart) {
    ctx.coordTolerance = 0.00001;
    imp::GeomList list;
    AddArc(list, {185, 15, 0}, {189, 15, 0}, 1, static_cast<double>(6.2831855f));
    AddArc(list, {12.7, 15.3, 0}, {16, 15.3, 0}, -1, 2 * M_PI);
    AddArc(list, {0, 0, 0}, {6, 0, 0}, 1, 0.5);  // an arc keeps its end
    const std::string s = Written(Iges, list, ctx);
    std::vector<std::vector<std::string>> arcs;
    std::string data;
    for (std::size_t at = 0; at + 82 <= s.size(); at += 82) {
        if (s[at + 72] != 'P') continue;
        data += s.substr(at, 64);
        const std::size_t end = data.find(';');
        if (end == std::string::npos) continue;
        std::vector<std::string> fields;
        std::string field;
        for (char c : data.substr(0, end)) {
            if (c == ',') fields.push_back(field), field.clear();
            else if (c != ' ') field += c;
        }
        fields.push_back(field);
        if (fields[0] == "100") arcs.push_back(fields);
        data.clear();
    }
    ASSERT_EQ(arcs.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(arcs[i][6], arcs[i][4]) << i;  // the same text
        EXPECT_EQ(arcs[i][7], arcs[i][5]) << i;
    }
    EXPECT_EQ(arcs[0][4], "189.000000");
    EXPECT_EQ(arcs[0][5], "15.000000");
    EXPECT_NE(arcs[2][7], arcs[2][5]);
}

TEST_F(Writers, DashedLineGoldens) {
    imp::GeomList list;
    AddLine(list, {0, 0, 0}, {1, 2, 0}, 2);
    // DASHED was used without a line-type table defining it.
    EXPECT_EQ(Written(Dxf, list, ctx),
              Crlf({"  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LTYPE", " 70", "     2",
                    "  0", "LTYPE", "  2", "CONTINUOUS", " 70", "     0", "  3", "Solid line", " 72", "    65",
                    " 73", "     0", " 40", "0.0", "  0", "LTYPE", "  2", "DASHED", " 70", "     0", "  3",
                    "Dashed __ __ __ __", " 72", "    65", " 73", "     2", " 40", "0.75", " 49", "0.5", " 49",
                    "-0.25", "  0", "ENDTAB", "  0", "ENDSEC",
                    "  0", "SECTION", "  2", "ENTITIES", "  0", "LINE", "  8", "0", "  6", "DASHED", " 10", "0.0000",
                    " 20", "0.0000", " 30", "0.0000", " 11", "1.0000", " 21", "2.0000", " 31", "0.0000", "  0",
                    "ENDSEC", "  0", "EOF"},
                   false));
    EXPECT_EQ(Written(Cadl, list, ctx), "LINE 0.0000, 0.0000, 0.0000, 1.0000, 2.0000, 0.0000, 1, 1, 2, 0, 0\r\n");
    EXPECT_EQ(Written(Iges, list, ctx).substr(4 * 82, 82),
              "     110       1       0       2       1       0       0       000000000D      1\r\n");
}

// Arcs in both senses about z, a full circle starting at 0 degrees and an
// arc across 0 degrees.
void AddArcCases(imp::GeomList& list) {
    AddArc(list, {2, 1, 0}, {3, 1, 0}, 1, M_PI / 2);    // +z, 0 to 90
    AddArc(list, {2, 1, 0}, {3, 1, 0}, -1, M_PI / 2);   // -z: the same start, turning the other way
    AddArc(list, {5, 5, 0}, {7, 5, 0}, 1, 2 * M_PI);    // full circle from 0 degrees
    const double a = 350 * M_PI / 180;
    AddArc(list, {0, 0, 0}, {std::cos(a), std::sin(a), 0}, 1, 20 * M_PI / 180);  // 350 to 10
}

TEST_F(Writers, ArcAndCircleGoldens) {
    imp::GeomList list;
    AddArcCases(list);
    // With normal -z the centre is in object coordinates (x and z negated)
    // and the angles are measured there: 180 to 270.
    EXPECT_EQ(Written(Dxf, list, ctx),
              Crlf({"  0",    "SECTION", "  2",    "ENTITIES", "  0",    "ARC",    "  8",    "0",      " 10",
                    "2.0000", " 20",     "1.0000", " 30",      "0.0000", " 40",    "1.0000", " 50",    "0.0000",
                    " 51",    "90.0000", "  0",    "ARC",      "  8",    "0",      " 210",   "0.0000", " 220",
                    "0.0000", " 230",    "-1.0000", " 10",     "-2.0000", " 20",   "1.0000", " 30",    "0.0000",
                    " 40",    "1.0000",  " 50",    "180.0000", " 51",    "270.0000", "  0",  "CIRCLE", "  8",
                    "0",      " 10",     "5.0000", " 20",      "5.0000", " 30",    "0.0000", " 40",    "2.0000",
                    "  0",    "ARC",     "  8",    "0",        " 10",    "0.0000", " 20",    "0.0000", " 30",
                    "0.0000", " 40",     "1.0000", " 50",      "350.0000", " 51",  "10.0000", "  0",   "ENDSEC",
                    "  0",    "EOF"},
                   false));
    // CADL: view 1 is defined once and reused; the -z arc adds view 2.
    EXPECT_EQ(Written(Cadl, list, ctx),
              Crlf({"VIEW 1, 1.0000, 0.0000, 0.0000, 0.0000, 1.0000, 0.0000, 0.0000, 0.0000, 1.0000",
                    "ARC 2.0000, 1.0000, 0.0000, 1.0000, 0.0000, 90.0000, 1, 1, 1, 1, 0, 0",
                    // The zero's sign is the one of the view's computed matrix.
                    "VIEW 2, 1.0000, 0.0000, 0.0000, 0.0000, -1.0000, 0.0000, 0.0000, -0.0000, -1.0000",
                    "ARC 2.0000, -1.0000, 0.0000, 1.0000, 0.0000, 90.0000, 2, 1, 1, 1, 0, 0",
                    "CIRCLE 5.0000, 5.0000, 0.0000, 2.0000, 1, 1, 1, 1, 0, 0",
                    "ARC 0.0000, 0.0000, 0.0000, 1.0000, 350.0000, 10.0000, 1, 1, 1, 1, 0, 0"}));
    // Metric: lengths times 25.4, the view and the angles as they were.
    ctx.metric = 1;
    const std::string metric = Crlf({"VIEW 1, 1.0000, 0.0000, 0.0000, 0.0000, 1.0000, 0.0000, 0.0000, 0.0000, 1.0000",
                                     "ARC 50.8000, 25.4000, 0.0000, 25.4000, 0.0000, 90.0000, 1, 1, 1, 1, 0, 0"});
    EXPECT_EQ(Written(Cadl, list, ctx).substr(0, metric.size()), metric);
}

TEST_F(Writers, IgesMatricesFontsAndSubscripts) {
    imp::GeomList list;
    AddLine(list, {0, 0, 0}, {1, 2, 0}, 2);
    list.AddPoint(Point3d(4, 5, 0), 3, 1, list.SetAttributes(0.0, 1, 1));
    AddArc(list, {2, 1, 0}, {3, 1, 0}, 1, M_PI / 2, 2);  // dashed arc: still font 1
    const double a = 350 * M_PI / 180;
    AddArc(list, {0, 0, 0}, {std::cos(a), std::sin(a), 0}, 1, 20 * M_PI / 180);  // shares the first matrix
    AddArc(list, {2, 1, 0}, {3, 1, 0}, -1, M_PI / 2);  // another normal: a second matrix
    AddLine(list, {0, 0, 0}, {0, 0, 1});
    const std::string s = Written(Iges, list, ctx);
    // A parameter record: data to column 64, the entity's directory line, P, sequence.
    auto Param = [](const std::string& data, int directory, int sequence) {
        char tail[32];
        std::snprintf(tail, sizeof tail, "%8dP%7d", directory, sequence);
        return data + std::string(64 - data.size(), ' ') + tail;
    };
    const std::vector<std::string> want = {"     110       1       0       2       1       0       0       000000000D      1",
                    "     110       1       5       1       0       0       0LINE           1D      2",
                    "     116       2       0       1       1       0       0       000000000D      3",
                    "     116       1       5       1       0       0       0POINT          2D      4",
                    "     124       3       0       1       1       0       0       000000000D      5",
                    "     124       1       5       2       0       0       0MATRIX         0D      6",
                    "     100       5       0       1       1       0       5       000000000D      7",
                    "     100       1       5       1       0       0       0CIRCLE         1D      8",
                    "     100       6       0       1       1       0       5       000000000D      9",
                    "     100       1       5       1       0       0       0CIRCLE         2D     10",
                    "     124       7       0       1       1       0       0       000000000D     11",
                    "     124       1       5       2       0       0       0MATRIX         0D     12",
                    "     100       9       0       1       1       0      11       000000000D     13",
                    "     100       1       5       1       0       0       0CIRCLE         3D     14",
                    "     110      10       0       1       1       0       0       000000000D     15",
                    "     110       1       5       1       0       0       0LINE           3D     16",
                    Param("110,0.0000,0.0000,0.0000,1.0000,2.0000,0.0000;", 1, 1),
                    Param("116,4.0000,5.0000,0.0000;", 3, 2),
                    Param("124,1.0000,0.0000,0.0000,0.0000,0.0000,1.0000,0.0000,0.0000,", 5, 3),
                    Param("0.0000,0.0000,1.0000,0.0000,0;", 5, 4),
                    Param("100,0.0000,2.0000,1.0000,3.0000,1.0000,2.0000,2.0000;", 7, 5),
                    Param("100,0.0000,0.0000,0.0000,0.9848,-0.1736,0.9848,0.1736;", 9, 6),
                    Param("124,1.0000,0.0000,0.0000,0.0000,0.0000,-1.0000,0.0000,0.0000,", 11, 7),
                    Param("0.0000,-0.0000,-1.0000,0.0000,0;", 11, 8),
                    Param("100,0.0000,2.0000,-1.0000,3.0000,-1.0000,2.0000,0.0000;", 13, 9),
                    Param("110,0.0000,0.0000,0.0000,0.0000,0.0000,1.0000;", 15, 10),
                    "S      1G      3D     16P     10                                        T      1"};
    std::string golden;
    for (const std::string& r : want) golden += r + "\r\n";
    EXPECT_EQ(s.substr(4 * 82), golden);
}

TEST_F(Writers, PointLastInTheListIsWritten) {
    imp::GeomList list;
    AddLine(list, {0, 0, 0}, {1, 0, 0});
    list.AddPoint(Point3d(4, 5, 0), 3, 1, 0);
    EXPECT_NE(Written(Dxf, list, ctx).find("POINT\r\n  8\r\n0\r\n 10\r\n4.0000\r\n 20\r\n5.0000"), std::string::npos);
    EXPECT_EQ(ctx.entities, 2);
    EXPECT_NE(Written(Cadl, list, ctx).find("POINT 4.0000, 5.0000, 0.0000, 1, 1, 1, 0, 0\r\n"), std::string::npos);
    EXPECT_NE(Written(Iges, list, ctx).find("116,4.0000,5.0000,0.0000;"), std::string::npos);
    // The half-circle join keeps it too.
    AddArc(list, {0, 0, 0}, {1, 0, 0}, 1, M_PI);
    AddArc(list, {0, 0, 0}, {-1, 0, 0}, 1, M_PI);
    list.AddPoint(Point3d(7, 8, 0), 3, 1, 0);
    auto joined = MergeHalfCircles(list, kExportTolerance, kExportTolerance);
    ASSERT_NE(joined, nullptr);
    const std::string cadl = Written(Cadl, *joined, ctx);
    EXPECT_NE(cadl.find("POINT 4.0000"), std::string::npos);
    EXPECT_NE(cadl.find("CIRCLE 0.0000, 0.0000, 0.0000, 1.0000"), std::string::npos);
    EXPECT_NE(cadl.find("POINT 7.0000, 8.0000"), std::string::npos) << cadl;
}

// Counts of a word standing as a whole line (DXF entity names) or as the
// start of a line (CADL records, IGES parameter lines).
int Lines(const std::string& text, const std::string& start) {
    int n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(start, 0) == 0) ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}

// A part's circle record becomes two half arcs, the second starting at the
// 32-bit pi, so its start is off by the radius times 8.7e-8: the join must
// hold at any radius and any place, in every writer.
TEST_F(Writers, PartCircleOfAnySizeAndPlaceIsOneCircle) {
    const auto dir = owtest::ScratchFolder("circles");
    const struct {
        float x, y, r;
    } cases[] = {{0, 0, 1},       {0, 0, 116},          {0, 0, 200},         {0, 0, 1000},
                 {0, 0, 50000},   {0.5f, 0.25f, 0.01f}, {1e6f, -1e6f, 116},  {49033.65f, 5790.35f, 145.197f},
                 {-1e6f, 1e6f, 50000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.r << " at " << c.x << ", " << c.y);
        const auto part = dir / "c.prt";
        owtest::WritePart(part, {{1, 0, c.x, c.y, {c.r}}});
        auto list = std::make_unique<imp::GeomList>();
        std::string why;
        ASSERT_TRUE(LoadDrawing(part.string(), InputKind::Part, *list, &why)) << why;
        JoinHalfCircles(list);
        ctx.coordTolerance = kExportTolerance;
        ctx.angleTolerance = kExportTolerance;
        const std::string dxf = Written(Dxf, *list, ctx), cadl = Written(Cadl, *list, ctx),
                          iges = Written(Iges, *list, ctx);
        EXPECT_EQ(Lines(dxf, "CIRCLE\r"), 1);
        EXPECT_EQ(Lines(dxf, "ARC\r"), 0);
        EXPECT_EQ(Lines(cadl, "CIRCLE "), 1) << cadl;
        EXPECT_EQ(Lines(cadl, "ARC "), 0);
        EXPECT_EQ(Lines(iges, "100,"), 1);
    }
}

// The exporter runs with the kernel's start tolerances: vectors 0.00005
// apart are equal, 0.0002 apart are not.
TEST_F(Writers, KernelToleranceIsTheStartValue) {
    EXPECT_TRUE(Vector2d(1, 0) == Vector2d(1.00005, 0));
    EXPECT_FALSE(Vector2d(1, 0) == Vector2d(1.0002, 0));
    EXPECT_TRUE(Point3d(7, 8, 9) == Point3d(7.00005, 8, 9));
}

std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == by) {
            out.push_back(cur);
            cur.clear();
        } else if (c != ' ' && c != '\r' && c != '\n') {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// An arc in a tilted plane far from the origin is written as a centre in
// its plane's frame and the frame's rotation: read back, the centre is where
// it was, to the writer's precision, however far out it lies.
TEST_F(Writers, TiltedArcFarOutReadsBackInPlace) {
    ctx.coordTolerance = kExportTolerance;
    ctx.angleTolerance = kExportTolerance;
    Vector3d n(0.3, -0.5, 0.81);
    n.Normalize();
    const Point3d centre(3000, 8860, -500);
    // A start point on the circle of radius 5 in the plane.
    Vector3d u = Cross3d(n, Vector3d(1, 0, 0));
    u.Normalize();
    const Point3d start = centre + u * 5.0;
    imp::GeomList list;
    const std::uint32_t attr = list.SetAttributes(0.0, 1, 1);
    list.AddArcAxis(start, n * 1.0, centre, 3, attr);
    auto far = [&](double x, double y, double z) {
        return std::sqrt((x - centre.x()) * (x - centre.x()) + (y - centre.y()) * (y - centre.y()) +
                         (z - centre.z()) * (z - centre.z()));
    };
    // CADL: VIEW v, R11 .. R33 (local to global), then ARC cx, cy, cz, ...
    const std::string cadl = Written(Cadl, list, ctx);
    double r[9] = {}, c[3] = {};
    for (const std::string& line : Split(cadl, '\n')) {
        if (line.rfind("VIEW", 0) == 0) {
            const auto v = Split(line.substr(4), ',');
            ASSERT_GE(v.size(), 10u) << line;
            for (int i = 0; i < 9; ++i) r[i] = std::stod(v[i + 1]);
        } else if (line.rfind("ARC", 0) == 0) {
            const auto v = Split(line.substr(3), ',');
            for (int i = 0; i < 3; ++i) c[i] = std::stod(v[i]);
        }
    }
    EXPECT_LT(far(r[0] * c[0] + r[1] * c[1] + r[2] * c[2], r[3] * c[0] + r[4] * c[1] + r[5] * c[2],
                  r[6] * c[0] + r[7] * c[1] + r[8] * c[2]),
              1e-5)
        << cadl;
    // IGES: 124 R11 R12 R13 T1 R21 .. T3, then 100 zt, x1, y1, ... in its frame.
    const std::string iges = Written(Iges, list, ctx);
    std::string params;
    for (std::size_t at = 0; at + 73 <= iges.size(); at = iges.find('\n', at) + 1) {
        if (iges[at + 72] == 'P') params += iges.substr(at, 64);
        if (iges.find('\n', at) == std::string::npos) break;
    }
    double m[12] = {}, a[3] = {};
    for (const std::string& rec : Split(params, ';')) {
        const auto v = Split(rec, ',');
        if (v[0] == "124" && v.size() >= 13)
            for (int i = 0; i < 12; ++i) m[i] = std::stod(v[i + 1]);
        if (v[0] == "100" && v.size() >= 4) a[0] = std::stod(v[2]), a[1] = std::stod(v[3]), a[2] = std::stod(v[1]);
    }
    EXPECT_LT(far(m[0] * a[0] + m[1] * a[1] + m[2] * a[2] + m[3], m[4] * a[0] + m[5] * a[1] + m[6] * a[2] + m[7],
                  m[8] * a[0] + m[9] * a[1] + m[10] * a[2] + m[11]),
              1e-5)
        << params;
}

// Two half arcs that do not close a circle stay two arcs, however large.
TEST_F(Writers, HalfArcsThatDoNotMeetStayTwo) {
    for (const double r : {1.0, 1000.0, 50000.0}) {
        SCOPED_TRACE(r);
        imp::GeomList same, shifted, smaller;
        AddArc(same, {0, 0, 0}, {r, 0, 0}, 1, M_PI);
        AddArc(same, {0, 0, 0}, {r, 0, 0}, 1, M_PI);  // the same half again
        EXPECT_EQ(MergeHalfCircles(same, kExportTolerance, kExportTolerance), nullptr);
        AddArc(shifted, {0, 0, 0}, {r, 0, 0}, 1, M_PI);
        AddArc(shifted, {0, 0, 0}, {-r * std::cos(0.001), -r * std::sin(0.001), 0}, 1, M_PI);
        EXPECT_EQ(MergeHalfCircles(shifted, kExportTolerance, kExportTolerance), nullptr);
        AddArc(smaller, {0, 0, 0}, {r, 0, 0}, 1, M_PI);
        AddArc(smaller, {0, 0, 0}, {-r * 0.999, 0, 0}, 1, M_PI);
        EXPECT_EQ(MergeHalfCircles(smaller, kExportTolerance, kExportTolerance), nullptr);
    }
}

TEST_F(Writers, StopAfterThirdEntityEndsValidFiles) {
    imp::GeomList list;
    for (int i = 0; i < 5; ++i) AddLine(list, {0, double(i), 0}, {1, double(i), 0});
    int polls = 0;
    ctx.stop = [&] { return ++polls == 3; };
    int r = 0;
    const std::string dxf = Written(Dxf, list, ctx, &r);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(ctx.interrupted);
    EXPECT_EQ(ctx.entities, 3);
    EXPECT_EQ(ctx.exported, 0);
    EXPECT_TRUE(dxf.size() > 21 && dxf.substr(dxf.size() - 21) == "  0\r\nENDSEC\r\n  0\r\nEOF");
    polls = 0;
    const std::string iges = Written(Iges, list, ctx, &r);
    EXPECT_EQ(r, 1);
    EXPECT_NE(iges.find("D      6P      3"), std::string::npos);
    polls = 0;
    const std::string cadl = Written(Cadl, list, ctx, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(std::count(cadl.begin(), cadl.end(), '\n'), 3);
    EXPECT_EQ(ctx.exported, 0);
}

TEST_F(Writers, FailedWriteIsNeverSuccess) {
    imp::GeomList list;
    for (int i = 0; i < 2000; ++i) AddLine(list, {0, double(i), 0}, {1, double(i), 0});
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(WriteDxf(list, full, 1, 0, ctx), 0);
    EXPECT_EQ(ctx.exported, 0);
    EXPECT_FALSE(ctx.error.empty());
    std::fclose(full);
}

}  // namespace
