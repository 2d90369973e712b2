// Whole jobs through the QX_ exports, every layout judged by the validator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "nesting/packwise/PackWise.h"
#include "nesting/packwise/tests/JobGenerator.h"
#include "nesting/packwise/tests/JobHarness.h"
#include "nesting/packwise/tests/PropertySeeds.h"
#include "platform/win/Dialog.h"

namespace packwise::test {
namespace {

constexpr double kPi = 3.141592653589793;

class NestJob : public ::testing::Test {
 protected:
  void SetUp() override {
    QX_EndNest();
    QX_SetMachineType(1);
    QX_SetCommonPunch(0);
    QX_SetBeamWidth(0);
    QX_SetIncludeBeamWidth(0);
    QX_SetTolerance(0.0001);
    QX_SetUtlLowLimit(0);
    QX_SetNestAroundClamp(0);
    QX_SetMakePartRectangle(0);
    QX_SetFillGridSpace(1);
    QX_SetRotateAngleStep(90);
    Sheet(1, 1, 0, 0, 0);
    win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned) {
      messages.push_back(text);
      return 1;
    });
  }
  void TearDown() override {
    QX_EndNest();
    win::SetMessageBoxHook(nullptr);
  }
  void Sheet(int corner, int direction, int pip, double gap, double margin) {
    QX_SetSheetInfo(corner, direction, pip, gap, margin, margin, margin, margin, 0, 0, 0);
    in.gap = gap;
    in.marginLeft = in.marginRight = in.marginBottom = in.marginTop = margin;
  }
  void Stock(int q, double x, double y) {
    QX_AddStockSheet(q, y, x, 1, -999);
    in.rectStocks.push_back({x, y, {}, {}});
  }
  void Part(const TestPart& p) {
    SendPart(p);
    in.parts[p.name] = p;
  }
  ValidationResult Run(int expect = -1) {
    EXPECT_EQ(QX_StartNest(0, 0), expect);
    ValidationResult r = Validate(in);
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    return r;
  }
  ValidationInput in;
  std::vector<std::string> messages;
};

TestPart RectPart(const std::string& name, double w, double h, int q, std::vector<double> angles = {0}) {
  TestPart p;
  p.name = name;
  p.outline = Rect(0, 0, w, h);
  p.quantity = q;
  p.angles = std::move(angles);
  return p;
}

TEST_F(NestJob, RepeatedLayoutsNeverRepeatTheLastSheet) {
  Stock(3, 100.01, 100.01);
  Part(RectPart("SQ.prt", 50, 50, 12));
  const ValidationResult r = Run();
  ASSERT_EQ(r.sheets, 2);
  EXPECT_EQ(QX_GetSheetRepeatNo(1), 2);
  EXPECT_EQ(QX_GetSheetRepeatNo(2), 1);
  EXPECT_EQ(r.nested.at("SQ.prt"), 12);
  int32_t nested = 0, ordered = 0;
  char name[QX_TEXT_BUFFER_SIZE];
  ASSERT_EQ(QX_InqNestedPart(1, 1, &nested, &ordered, name), 0);
  EXPECT_EQ(nested, 8);
  EXPECT_EQ(ordered, 12);
  EXPECT_STREQ(name, "SQ.prt");
}

TEST_F(NestJob, FlatEndKeepsTheLayoutNearTheStartCorner) {
  for (int corner = 1; corner <= 4; ++corner) {
    SCOPED_TRACE(corner);
    QX_EndNest();
    in = {};
    Sheet(corner, 1, 0, 2, 5);
    Stock(1, 1000, 500);
    Part(RectPart("BLOCK.prt", 40, 30, 10));
    const ValidationResult r = Run();
    ASSERT_EQ(r.sheets, 1);
    ASSERT_FALSE(r.copies.empty());
    EXPECT_EQ(r.nested.at("BLOCK.prt"), 10);
    // Ten 42 x 32 cells fit in well under half the sheet's length.
    for (const CQXPolygon& c : r.copies[0]) {
      CQXRectangle b;
      c.GetBoundingBox(b);
      if (corner % 2 == 1)
        EXPECT_LT(b.maxX, 500.0);
      else
        EXPECT_GT(b.minX, 500.0);
    }
  }
}

TEST_F(NestJob, NothingToNestReturns205) {
  // No parts.
  Stock(1, 100, 100);
  EXPECT_EQ(QX_StartNest(0, 0), 205);
  // No stock.
  QX_EndNest();
  SendPart(RectPart("A.prt", 10, 10, 1));
  EXPECT_EQ(QX_StartNest(0, 0), 205);
  // Machine type 0: parts get no patterns.
  QX_EndNest();
  QX_SetMachineType(0);
  QX_AddStockSheet(1, 100, 100, 1, -999);
  SendPart(RectPart("A.prt", 10, 10, 1));
  EXPECT_EQ(QX_InqTotalPartNoInJob(), 1);
  EXPECT_EQ(QX_StartNest(0, 0), 205);
  // A later run that records nothing is 205 whatever an earlier one left.
  QX_EndNest();
  QX_SetMachineType(1);
  QX_AddStockSheet(1, 100, 100, 1, -999);
  SendPart(RectPart("A.prt", 10, 10, 1));
  EXPECT_EQ(QX_StartNest(0, 0), -1);
  QX_SetMachineType(0);
  EXPECT_EQ(QX_StartNest(0, 0), 205);
  EXPECT_EQ(QX_GetTotalSheetNo(), 1);
  // A second run on the same input appends its layouts.
  QX_SetMachineType(1);
  EXPECT_EQ(QX_StartNest(0, 0), -1);
  EXPECT_EQ(QX_GetTotalSheetNo(), 2);
}

TEST_F(NestJob, IrregularStockWithARoundHole) {
  Sheet(1, 1, 0, 1, 2);
  TestPart p = RectPart("PLATE.prt", 20, 20, 60);
  const CQXPolygon outline{{0, 0}, {200, 0}, {200, 120}, {100, 200}, {0, 200}};
  const CQXPolygon hole = Circle(100, 80, 30, 48);
  QX_AddIrStockSheet("REMNANT", 1, 1, -999);
  SendPolygon(outline);
  SendPolygon(hole, 0);
  QX_EndIrStockSheet();
  in.irStocks.push_back({0, 0, outline, {hole}});
  Part(p);
  const ValidationResult r = Run();
  ASSERT_EQ(r.sheets, 1);
  char stock[QX_TEXT_BUFFER_SIZE];
  double sx = 0, sy = 0, a = 0, n = 0, ux = 0, uy = 0;
  int32_t kinds = 0;
  ASSERT_EQ(QX_InqNestedSheet(1, stock, &sx, &sy, &kinds, &a, &n, &ux, &uy), 0);
  EXPECT_STREQ(stock, "REMNANT");
  EXPECT_DOUBLE_EQ(sx, 200);
  EXPECT_DOUBLE_EQ(sy, 200);
  // The material left by the hole's box corners and the slanted edge is used.
  EXPECT_GT(r.nested.at("PLATE.prt"), 40);
}

TEST_F(NestJob, PartInPartFillsHoles) {
  Sheet(1, 1, 1, 1, 0);
  Stock(1, 61, 61);
  TestPart frame = RectPart("FRAME.prt", 60, 60, 1);
  frame.holes = {Rect(5, 5, 55, 55)};
  Part(frame);
  Part(RectPart("TILE.prt", 10, 10, 9));
  const ValidationResult r = Run();
  ASSERT_EQ(r.sheets, 1);
  // The frame takes the whole sheet: the tiles can only lie in its hole.
  EXPECT_EQ(r.nested.at("FRAME.prt"), 1);
  EXPECT_EQ(r.nested.at("TILE.prt"), 9);
}

// The release build's leftover fill placed none of the chips (the boundary tracer was miscompiled).
TEST_F(NestJob, LeftoverFillPlacesEveryChipBesideTheSlantedEdges) {
  for (int fill : {1, 0}) {
    SetUp();
    QX_SetFillGridSpace(fill);
    in = {};
    Stock(1, 80.01, 40.01);
    TestPart tri;
    tri.name = "TRI.prt";
    tri.outline = {{0, 0}, {40, 0}, {0, 40}};
    tri.quantity = 2;
    tri.angles = {0};
    Part(tri);
    Part(RectPart("CHIP.prt", 5, 5, 6));
    const ValidationResult r = Run();
    ASSERT_EQ(r.sheets, 1) << "fill " << fill;
    EXPECT_EQ(r.nested.at("TRI.prt"), 2) << "fill " << fill;
    // The two triangles' block covers the sheet: only the waste beside their
    // slanted edges holds the chips, and only the leftover fill puts them there.
    const int chips = r.nested.count("CHIP.prt") ? r.nested.at("CHIP.prt") : 0;
    EXPECT_EQ(chips, fill ? 6 : 0);
    TearDown();
  }
}

TEST_F(NestJob, PairPatternsOfTriangles) {
  Sheet(1, 1, 0, 0.5, 0);
  Stock(1, 200, 100);
  TestPart t;
  t.name = "TRI.prt";
  t.outline = {{0, 0}, {40, 0}, {0, 30}};
  t.quantity = 20;
  t.angles = {0, kPi};
  Part(t);
  const ValidationResult r = Run();
  EXPECT_EQ(r.nested.at("TRI.prt"), 20);
  // Head-to-tail pairs: grid lines come in twos whose angles differ by 180.
  bool pair = false;
  for (int g = 1; g < QX_GetTotalGridNo(1); ++g) {
    char a[QX_TEXT_BUFFER_SIZE], b[QX_TEXT_BUFFER_SIZE];
    GridLine la, lb;
    QX_GetGridData(1, g, a);
    QX_GetGridData(1, g + 1, b);
    if (ParseGridLine(a, la) && ParseGridLine(b, lb) && std::fabs(std::fabs(la.angle - lb.angle) - 180) < 1e-6 &&
        la.columns == lb.columns && la.rows == lb.rows)
      pair = true;
  }
  EXPECT_TRUE(pair);
}

TEST_F(NestJob, GrainBindsTheAnglesToTheStockUsed) {
  QX_AddStockSheet(1, 100, 50.01, 1, 0);  // grain along x: room for five
  in.rectStocks.push_back({50.01, 100, {}, {}});
  QX_AddStockSheet(1, 300, 100.5, 1, 1.570796);  // grain along y, added last
  in.rectStocks.push_back({100.5, 300, {}, {}});
  TestPart p = RectPart("LONG.prt", 80, 10, 16, {});
  p.grain = 1.570796;  // along y: turned a quarter on the first stock, not on the second
  Part(p);
  const ValidationResult r = Run();
  ASSERT_EQ(r.sheets, 2);
  EXPECT_EQ(r.nested.at("LONG.prt"), 16);
  for (int s = 1; s <= 2; ++s)
    for (int g = 1; g <= QX_GetTotalGridNo(s); ++g) {
      char line[QX_TEXT_BUFFER_SIZE];
      GridLine gl;
      ASSERT_TRUE(QX_GetGridData(s, g, line) && ParseGridLine(line, gl));
      const double turn = s == 1 ? 90 : 0;
      EXPECT_TRUE(std::fabs(gl.angle - turn) < 1e-6 || std::fabs(gl.angle - turn - 180) < 1e-6) << s << ": " << line;
    }
}

TEST_F(NestJob, DiscsAndLeadins) {
  Sheet(1, 1, 0, 2, 0);
  Stock(1, 200, 200);
  TestPart disc;
  disc.name = "DISC.prt";
  disc.circleR = 20;
  disc.quantity = 8;
  Part(disc);
  // A part with a lead-in reaching out of its outline.
  QX_AddPart("LEAD.prt", 2, 0, 1, std::vector<double>{0}.data(), 0, 1, -999, 0);
  SendPolygon(Rect(0, 0, 30, 20));
  QX_AddLeadin();
  EXPECT_NE(QX_AddLine(30, 10, 5, 0, 2), 0);
  QX_EndLeadin();
  QX_EndPart();
  in.parts["LEAD.prt"] = RectPart("LEAD.prt", 30, 20, 2);
  in.parts["LEAD.prt"].outline = {{0, 0}, {30, 0}, {30, 9.99995}, {35, 9.99995}, {35, 10.00005}, {30, 10.00005}, {30, 20}, {0, 20}};
  const ValidationResult r = Run();
  EXPECT_EQ(r.nested.at("DISC.prt"), 8);
  EXPECT_EQ(r.nested.at("LEAD.prt"), 2);
}

TEST_F(NestJob, ClampsAreObstaclesOnlyWhenAsked) {
  Stock(1, 100.01, 50.01);
  Part(RectPart("SQ.prt", 25, 25, 8));
  QX_AddClamp(0, 0, 10, 10);
  QX_SetNestAroundClamp(2);  // only 1 counts
  ValidationResult r = Run();
  EXPECT_EQ(r.nested.at("SQ.prt"), 8);
  QX_EndNest();
  in.rectStocks.clear();
  Stock(1, 100.01, 50.01);
  Part(RectPart("SQ.prt", 25, 25, 8));
  QX_AddClamp(0, 0, 10, 10);
  QX_SetNestAroundClamp(1);
  in.clamps = {Rect(0, 0, 10, 10)};
  r = Run();
  // The cell under the clamp stays empty.
  EXPECT_GE(r.nested.at("SQ.prt"), 6);
  EXPECT_LE(r.nested.at("SQ.prt"), 7);
}

TEST_F(NestJob, CommonPunchWithToolHits) {
  QX_SetMachineType(2);
  QX_SetCommonPunch(1);
  QX_SetSheetInfo(1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
  in.gap = 0;
  Stock(1, 200, 100);
  QX_AddTool(7);
  SendPolygon(Rect(-1, -1, 1, 1));
  QX_EndTool();
  QX_AddPart("HIT.prt", 6, 0, 1, std::vector<double>{0}.data(), 0, 1, -999, 0);
  SendPolygon(Rect(0, 0, 30, 20));
  QX_AddToolhit(7);
  QX_AddToolLocation(0, 20, 0);
  QX_AddToolLocation(30, 20, 0);
  QX_EndToolhit();
  QX_EndPart();
  in.parts["HIT.prt"] = RectPart("HIT.prt", 30, 20, 6);
  const ValidationResult r = Run();
  EXPECT_EQ(r.nested.at("HIT.prt"), 6);
  // The boundary holds the swept tool hit along the top edge.
  const int32_t n = QX_GetExpandedPartBoundary("HIT.prt", -1, nullptr, nullptr);
  std::vector<double> xs(static_cast<std::size_t>(n)), ys(xs.size());
  ASSERT_EQ(QX_GetExpandedPartBoundary("HIT.prt", n, xs.data(), ys.data()), n);
  double top = -1e9;
  for (double y : ys) top = std::max(top, y);
  EXPECT_NEAR(top, 21, 1e-3);
}

TEST_F(NestJob, InquiriesOutsideTheCountsLeaveOutputsAlone) {
  Stock(1, 100, 100);
  SendPart(RectPart("A.prt", 10, 10, 1));
  in.parts["A.prt"] = RectPart("A.prt", 10, 10, 1);
  ASSERT_EQ(QX_StartNest(0, 0), -1);
  int32_t k = 77, nested = 77, ordered = 77;
  double d = 77;
  char name[QX_TEXT_BUFFER_SIZE] = "untouched";
  EXPECT_EQ(QX_InqNestedSheet(2, name, &d, &d, &k, &d, &d, &d, &d), -1);
  EXPECT_EQ(QX_InqNestedPart(1, 2, &nested, &ordered, name), -1);
  EXPECT_EQ(QX_InqNestedPart(0, 1, &nested, &ordered, name), -1);
  EXPECT_EQ(QX_InqTotalNestedPartNoInJob(2, &nested, &ordered, name), -1);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(k + nested + ordered, 3 * 77);
  EXPECT_EQ(QX_GetSheetRepeatNo(5), 0);
  EXPECT_EQ(QX_GetTotalGridNo(-1), 0);
  EXPECT_EQ(QX_GetGridData(1, 9, name), 0);
  EXPECT_EQ(QX_GetExpandedPartBoundary("B.prt", -1, nullptr, nullptr), -2);
  EXPECT_EQ(QX_GetExpandedPartBoundary("A.prt", 2, &d, &d), -1);
  EXPECT_EQ(QX_GetExpandedPartBoundary("a.prt", -1, nullptr, nullptr), -2);  // case matters
}

TEST_F(NestJob, LongNamesStayInsideTheBuffers) {
  Stock(1, 100, 100);
  const std::string longName(400, 'N');
  SendPart(RectPart(longName, 10, 10, 1));
  ASSERT_EQ(QX_StartNest(0, 0), -1);
  char buffer[QX_TEXT_BUFFER_SIZE + 16];
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_EQ(QX_GetGridData(1, 1, buffer), 1);
  EXPECT_EQ(buffer[QX_TEXT_BUFFER_SIZE], '#');
  const std::string line(buffer);
  EXPECT_LT(line.size(), static_cast<std::size_t>(QX_TEXT_BUFFER_SIZE));
  GridLine gl;
  EXPECT_TRUE(ParseGridLine(buffer, gl));
  EXPECT_EQ(gl.columns * gl.rows, 1);
  int32_t n = 0, o = 0;
  ASSERT_EQ(QX_InqTotalNestedPartNoInJob(1, &n, &o, buffer), 0);
  EXPECT_EQ(std::strlen(buffer), 255u);
}

TEST_F(NestJob, UtilisationLimitLeavesTheStock) {
  QX_SetUtlLowLimit(0.9);
  Stock(5, 100, 100);
  SendPart(RectPart("HALF.prt", 50, 50, 2));
  EXPECT_EQ(QX_StartNest(0, 0), 205);
  // The next job starts with a clear retry: its full sheet is recorded.
  QX_EndNest();
  QX_SetUtlLowLimit(0.5);
  QX_AddStockSheet(5, 100.01, 100.01, 1, -999);
  SendPart(RectPart("SQ.prt", 50, 50, 4));
  EXPECT_EQ(QX_StartNest(0, 0), -1);
}

// Jobs whose layouts once put copies on copies: a star whose contact growth
// lost part of it, a leftover fill beside a block of pairs whose copies
// touch the free region at several vertices, and pair pitches measured
// along an edge of the pair polygon (a comb at a hull-edge angle, a T at 0).
TEST_F(NestJob, JobFilesLayNoCopyOnAnother) {
  for (const char* file : {"star-contact-growth.job", "leftover-beside-pair-block.job", "comb-pair-hull-edge-angle.job",
                           "tee-pair-axis-angle.job"}) {
    SCOPED_TRACE(file);
    QX_EndNest();
    ValidationInput job;
    std::string error;
    ASSERT_TRUE(SendJob(ReadSourceFile(std::string("nesting/packwise/tests/jobs/") + file), job, error)) << error;
    QX_StartNest(0, 0);
    const ValidationResult r = Validate(job);
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    int copies = 0;
    for (const auto& [name, n] : r.nested) copies += n;
    EXPECT_GT(copies, 0);
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// Generated jobs of every family, each layout judged by the validator
// (GEOS on the exact outlines). PACKWISE_SEED replays one job;
// PACKWISE_SOAK=n runs n more. The fixed seeds once laid copies on copies
// (triangles over L and U parts, T shapes over T shapes).
TEST_F(NestJob, GeneratedJobsLayNoCopyOnAnother) {
  for (unsigned seed : PropertySeeds(1040000u, 12, {1041237u, 1041245u, 1041370u, 1041438u})) {
    SCOPED_TRACE("job seed " + std::to_string(seed));
    QX_EndNest();
    ValidationInput job;
    std::string error;
    const std::string text = GenerateJob(seed);
    ASSERT_TRUE(SendJob(text, job, error)) << error;
    QX_StartNest(0, 0);
    const ValidationResult r = Validate(job);
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    if (!r.faults.empty()) std::printf("%s", text.c_str());
  }
}

}  // namespace
}  // namespace packwise::test
