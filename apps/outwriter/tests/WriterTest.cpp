// The DXF, IGES and CADL writers on small lists: exact bytes of the cases
// that define the formats, a stop after the third entity, a failed write,
// and the precision rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "apps/outwriter/CadlWriter.h"
#include "apps/outwriter/DxfWriter.h"
#include "apps/outwriter/ExportDriver.h"
#include "apps/outwriter/IgesWriter.h"

namespace {

using namespace outwriter;

// Runs one writer into a temporary file and reads the bytes back. The stream is binary, so CR LF
// pairs come back exactly as written, and the rewind is what allows reading after writing on the
// same stream.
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

class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        UseExporterTolerances();
        ctx.coordTolerance = 0.001;
        ctx.angleTolerance = 0.001;
        // A clock fixed at zero keeps time-dependent output the same from run to run.
        ctx.clock = [] { return std::time_t(0); };
    }
    ExportContext ctx;
};

// The positive, finite cases follow ceil(-log10(t)) + 1 with a limit of 10: 0.0005 gives 3.3,
// rounded up to 4, plus 1, so 5. Zero, negative, NaN and infinite tolerances fall back to 10.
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
    // Four records of 80 columns plus CR LF: one S, two G and the closing T, which sits at index 3
    // and counts the lines of the other sections.
    ASSERT_EQ(iges.size(), 4u * 82u);
    EXPECT_EQ(iges.substr(3 * 82), "S      1G      2D      0P      0" + std::string(40, ' ') + "T      1\r\n");
    // The first G record starts at byte 82. Strings carry their length before the H, as in 5H for
    // the five letters of PANEL.
    EXPECT_EQ(iges.substr(82, 51), "1H,,1H;,,5HPANEL,22HQuorvelin 3-D Exporter,4HV1.0,3");
}

TEST_F(Writers, LineGoldens) {
    imp::GeomList list;
    AddLine(list, {0, 0, 0}, {1, 2, 0});
    EXPECT_EQ(Written(Dxf, list, ctx),
              "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0.0000\r\n 20\r\n0.0000\r\n"
              " 30\r\n0.0000\r\n 11\r\n1.0000\r\n 21\r\n2.0000\r\n 31\r\n0.0000\r\n  0\r\nENDSEC\r\n  0\r\nEOF");
    EXPECT_EQ(Written(Cadl, list, ctx), "LINE 0.0000, 0.0000, 0.0000, 1.0000, 2.0000, 0.0000, 1, 1, 1, 0, 0\r\n");
    // With metric set, coordinates must come out multiplied by 25.4, so the end point 1, 2 becomes
    // 25.4, 50.8.
    ctx.metric = 1;
    EXPECT_NE(Written(Dxf, list, ctx).find(" 11\r\n25.4000\r\n 21\r\n50.8000\r\n"), std::string::npos);
}

TEST_F(Writers, IgesOneLine) {
    imp::GeomList list;
    AddLine(list, {0, 0, 0}, {1, 2, 3});
    const std::string s = Written(Iges, list, ctx);
    // Records 0 to 2 are S and G, so the entity's two D lines are 3 and 4 and its P line is 5.
    auto line = [&](int i) { return s.substr(static_cast<std::size_t>(i) * 82, 82); };
    EXPECT_EQ(line(3), "     110       1       0       1       1       0       0       000000000D      1\r\n");
    EXPECT_EQ(line(4), "     110       1       5       1       0       0       0LINE           1D      2\r\n");
    // The 46 characters of data and 18 blanks fill 64 columns; the 1 before P points back to the
    // first D line.
    EXPECT_EQ(line(5), std::string("110,0.0000,0.0000,0.0000,1.0000,2.0000,3.0000;") + std::string(18, ' ') +
                           "       1P      1\r\n");
}

TEST_F(Writers, StopAfterThirdEntityEndsValidFiles) {
    imp::GeomList list;
    for (int i = 0; i < 5; ++i) AddLine(list, {0, double(i), 0}, {1, double(i), 0});
    int polls = 0;
    // True on the third poll alone, so polls must return to zero before the IGES run or the stop
    // would not fire again.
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
    // Three finished lines at two D records and one P record apiece give the totals 6 and 3.
    EXPECT_NE(iges.find("D      6P      3"), std::string::npos);
}

TEST_F(Writers, FailedWriteIsNeverSuccess) {
    imp::GeomList list;
    // Output is buffered, so a short list might not reach the device until a flush; 2000 lines
    // make writes fail along the way too.
    for (int i = 0; i < 2000; ++i) AddLine(list, {0, double(i), 0}, {1, double(i), 0});
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(WriteDxf(list, full, 1, 0, ctx), 0);
    EXPECT_EQ(ctx.exported, 0);
    EXPECT_FALSE(ctx.error.empty());
    std::fclose(full);
}

}  // namespace
