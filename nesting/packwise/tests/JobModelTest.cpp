// The job model, part completion and nest preparation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nesting/packwise/engine/GridSettings.h"
#include "nesting/packwise/engine/NestManager.h"
#include "nesting/packwise/engine/NestRun.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "platform/win/Dialog.h"

namespace packwise {
namespace {

// Angles are held in radians. Rounding to a millionth of a degree lets the tests compare whole
// lists with ==, and the set hands them over in ascending order. The rounding is fine enough to
// tell 1.570796 (89.999981) from a true quarter turn (90).
std::vector<double> Degrees(const std::set<double>& angles) {
  std::vector<double> out;
  for (double a : angles) out.push_back(std::round(a * 180 / kPi * 1e6) / 1e6);
  return out;
}

// AddLine takes a start point and a delta, not two end points. The four sides run
// counterclockwise, each starting where the last ended, so they close a loop; the tests pass type
// 0 for a hole.
void SendRect(CQXNestManager& m, double x0, double y0, double x1, double y1, int type = 1) {
  m.AddLine(x0, y0, x1 - x0, 0, type);
  m.AddLine(x1, y0, 0, y1 - y0, type);
  m.AddLine(x1, y1, x0 - x1, 0, type);
  m.AddLine(x0, y1, 0, y0 - y1, type);
}

void SendPolygon(CQXNestManager& m, const CQXPolygon& p, int type = 1) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const CQXPoint& a = p[i];
    // The modulo joins the last vertex to the first; without that segment the outline would stay
    // open and form no loop.
    const CQXPoint& b = p[(i + 1) % p.size()];
    m.AddLine(a.x, a.y, b.x - a.x, b.y - a.y, type);
  }
}

CQXRectangle BoxOf(const CQXPolygon& p) {
  CQXRectangle b;
  p.GetBoundingBox(b);
  return b;
}

class JobModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are one shared instance, so values changed by one test would reach the next.
    // Each test therefore starts from these, among them the 90 degree step behind the expected
    // angle lists.
    auto& s = CQXGridSettings::Instance();
    s.Set(s.rotateAngleStep, 90);
    s.Set(s.makePartRectangle, 0);
    s.Set(s.polygonSmoothRate, 0.00003);
    s.Set(s.arcAccuate, 0.005);
    m.tolerance = 0.0001;
    // Dialogs are captured instead of shown, and each is answered with 1. The hook holds a pointer
    // to this fixture, so TearDown has to remove it before the fixture is destroyed.
    win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned) {
      messages.push_back(text);
      return 1;
    });
  }
  void TearDown() override { win::SetMessageBoxHook(nullptr); }
  // A part with one fixed angle and the given outline, completed.
  const CQXPart* Rectangle(const char* name, double w, double h) {
    m.AddPart(name, 1, 0, 1, std::vector<double>{0}.data(), 0, 1, -999, 0);
    SendRect(m, 0, 0, w, h);
    m.EndPart();
    // Points into m.parts, so it should not be kept across calls that change the list.
    return m.parts.empty() ? nullptr : &m.parts.back();
  }
  CQXNestManager m;
  std::vector<std::string> messages;
};

TEST_F(JobModel, StockQuantitiesAndGrainCodes) {
  // The return value is the grain code: 0 for no usable grain, 1 for along x, 2 for along y. A
  // quantity of 0 or one above 32767 is stored as 32767.
  EXPECT_EQ(m.AddStockSheet(0, 100, 200, 1, -999), 0);
  EXPECT_EQ(m.stockSheets.back().quantity, 32767);
  EXPECT_EQ(m.AddStockSheet(40000, 100, 200, 1, 0.00005), 1);
  EXPECT_EQ(m.stockSheets.back().quantity, 32767);
  EXPECT_EQ(m.AddStockSheet(5, 100, 200, 1, 1.5708), 2);
  EXPECT_EQ(m.stockSheets.back().quantity, 5);
  // The sizes are passed y first: 100 is the second argument, 200 the third, and the third comes
  // back as sizeX.
  EXPECT_DOUBLE_EQ(m.stockSheets.back().sizeX, 200);
  // 0.3 rad lies near neither axis, so it counts as no grain, and lastStockGrain follows the
  // newest sheet down from 2 to 0.
  EXPECT_EQ(m.AddStockSheet(5, 100, 200, 1, 0.3), 0);
  EXPECT_EQ(m.lastStockGrain, 0);
}

TEST_F(JobModel, AngleSetsOfNewParts) {
  // Of the four step angles, those survive that turn the part's grain onto the stock's, modulo 180
  // degrees. With stock grain 0 and part grain 90, a turn of 90 gives 180, which is parallel, so
  // 90 and 270 remain.
  struct Case {
    double stockGrain;  // NAN: no stock before the part
    double partGrain;
    std::vector<double> expected;
  } cases[] = {
      {NAN, 0, {0, 90, 180, 270}},  // no stock yet: no grain constraint
      {0, 0, {0, 180}},
      {0, 1.570796, {90, 270}},
      {1.570796, 1.570796, {0, 180}},
      {-999, 0, {0, 90, 180, 270}},
  };
  for (const Case& c : cases) {
    // A new manager for each case keeps the previous case's stock grain from constraining this
    // part.
    CQXNestManager job;
    // NAN never compares equal, even to itself, so the marker needs isnan.
    if (!std::isnan(c.stockGrain)) job.AddStockSheet(1, 10, 10, 1, c.stockGrain);
    job.AddPart("P.prt", 1, 0, 0, nullptr, 0, 1, c.partGrain, 0);
    EXPECT_EQ(Degrees(job.openPart->angles), c.expected) << c.stockGrain << " " << c.partGrain;
    EXPECT_EQ(job.openPart->freeRotation, c.expected.size() == 4 ? 1 : 0);
  }
  auto& s = CQXGridSettings::Instance();
  s.Set(s.rotateAngleStep, 30);
  m.AddPart("P.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
  EXPECT_EQ(Degrees(m.openPart->angles),
            (std::vector<double>{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}));
  // Given angles stay in radians and pass through a set, which sorts them and drops the repeated
  // 0.5. Both values are exact in binary, so the comparison can be exact.
  const double given[] = {0.5, 0.25, 0.5};
  m.AddPart("P.prt", 1, 0, 3, given, 0, 1, -999, 0);
  EXPECT_EQ(m.openPart->angles, (std::set<double>{0.25, 0.5}));
  EXPECT_EQ(m.openPart->freeRotation, 0);
  // A negative count gives no angles at all, whereas a count of 0 asks for the generated step
  // angles.
  m.AddPart("P.prt", 1, 0, -2, given, 0, 1, -999, 0);
  EXPECT_TRUE(m.openPart->angles.empty());
}

TEST_F(JobModel, SegmentIntake) {
  EXPECT_EQ(m.AddLine(0, 0, 1, 0, 1), 0);  // nothing open
  m.AddPart("P.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
  // About 0.00007 long, below the tolerance of 0.0001, so the segment is refused.
  EXPECT_EQ(m.AddLine(0, 0, 0.00005, 0.00005, 1), 0);
  // An offset of 4e-7 disappears from the stored coordinate, while one of 4e-4 is kept.
  EXPECT_EQ(m.AddLine(10.0000004, 10.0004, 5, 0, 1), 1);
  EXPECT_EQ(m.segments->back().x0, 10.0);
  EXPECT_EQ(m.segments->back().y0, 10.0004);
  EXPECT_EQ(m.AddLine(0, 0, 1, 0, 2), 0);  // lead-in segment, no lead-in open
  // A full circle starts and ends at the same point, so it is stored as two half arcs, the second
  // starting opposite at x = -5. On an outline both directions come out counterclockwise.
  for (double sweep : {2 * kPi, -2 * kPi}) {
    m.segments->clear();
    EXPECT_EQ(m.AddArc(0, 0, 5, 0, sweep, 1), 1);
    ASSERT_EQ(m.segments->size(), 2u);
    for (const CQXLineArc& a : *m.segments) EXPECT_NEAR(a.Sweep(), kPi, 1e-12);
    EXPECT_NEAR(m.segments->at(1).x0, -5, 1e-9);
  }
  m.AddLeadin();
  // Unlike an outline arc, a lead-in arc keeps its direction: the halves sweep -pi.
  EXPECT_EQ(m.AddArc(0, 0, 5, 0, -2 * kPi, 2), 1);
  ASSERT_EQ(m.leadinSegments->size(), 2u);
  EXPECT_NEAR(m.leadinSegments->at(0).Sweep(), -kPi, 1e-12);
}

TEST_F(JobModel, BracketsOutOfOrderAreIgnored) {
  m.EndPart();
  m.EndIrStockSheet();
  m.EndToolhit();
  m.EndLeadin();
  m.EndTool();  // no tool open: no library
  EXPECT_FALSE(m.toolLibrary);
  // With no tool library there is nothing to select, so the current tool stays 0.
  m.AddToolhit(0);
  EXPECT_EQ(m.currentTool, 0);
  m.AddToolLocation(1, 2, 3);  // no library
  // An irregular stock whose segments close no loop is not added.
  m.AddIrStockSheet("OPEN", 1, 0, -999);
  m.AddLine(0, 0, 10, 0, 1);
  m.EndIrStockSheet();
  EXPECT_TRUE(m.irStocks.empty());
  m.AddIrStockSheet("RING", 2, 0, -999);
  SendRect(m, 0, 0, 100, 50);
  // The type 0 loop becomes the second polygon, after the outer one, and its area is positive as
  // well: 10 x 10 = 100.
  SendRect(m, 10, 10, 20, 20, 0);
  m.EndIrStockSheet();
  ASSERT_EQ(m.irStocks.size(), 1u);
  EXPECT_EQ(m.irStocks[0].name, "RING");
  ASSERT_EQ(m.irStocks[0].shape.polygons.size(), 2u);
  EXPECT_NEAR(m.irStocks[0].shape.polygons[0].Area(), 5000, 1e-6);
  EXPECT_NEAR(m.irStocks[0].shape.polygons[1].Area(), 100, 1e-6);
}

TEST_F(JobModel, EndNestClearsTheJobButKeepsTheSettings) {
  m.machineType = 3;
  m.sheet.gap = 2;
  m.AddStockSheet(1, 100, 100, 1, 0);
  m.AddClamp(0, 0, 5, 5);
  Rectangle("A.prt", 10, 10);
  // Left open on purpose, so that EndNest also has to discard a part still being entered.
  m.AddPart("OPEN.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
  m.EndNest();
  EXPECT_TRUE(m.stockSheets.empty() && m.clamps.empty() && m.parts.empty() && m.nestedSheets.empty());
  EXPECT_FALSE(m.openPart || m.segments || m.toolLibrary);
  EXPECT_EQ(m.machineType, 3);
  EXPECT_EQ(m.sheet.gap, 2);
  // The grain code of the sheet added above outlives the sheet itself, since EndNest does not
  // reset it.
  EXPECT_EQ(m.lastStockGrain, 1);
}

TEST_F(JobModel, ToolsAndToolHits) {
  m.AddTool(3);
  SendRect(m, -1, -1, 1, 1);
  m.EndTool();
  m.AddTool(3);  // a number already present keeps its first outline
  // Had this 10 x 10 outline replaced the first, the area below would be 100 instead of 4.
  SendRect(m, -5, -5, 5, 5);
  m.EndTool();
  ASSERT_TRUE(m.toolLibrary);
  EXPECT_NEAR(m.toolLibrary->tools.at(3).Area(), 4, 1e-9);
  m.AddPart("P.prt", 1, 0, 1, std::vector<double>{0}.data(), 0, 1, -999, 0);
  m.AddLine(0, 0, 20, 0, 1);
  m.AddToolhit(3);
  // The two locations merge into one swept shape: the 2 x 2 tool moved from x = 0 to 20 covers -1
  // to 21, so 22 x 2 = 44.
  m.AddToolLocation(0, 0, 0);
  m.AddToolLocation(20, 0, 0);
  m.EndToolhit();
  ASSERT_EQ(m.openPart->toolHits.size(), 1u);
  const CQXRectangle b = BoxOf(m.openPart->toolHits[0]);
  EXPECT_NEAR(b.minX, -1, 1e-9);
  EXPECT_NEAR(b.maxX, 21, 1e-9);
  EXPECT_NEAR(m.openPart->toolHits[0].Area(), 44, 1e-6);
  EXPECT_EQ(m.currentTool, 0);
}

TEST_F(JobModel, LeadinAreas) {
  m.beamWidth = 0.4;
  m.includeBeamWidth = 1;
  m.AddPart("P.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
  m.AddLeadin();
  m.AddLine(0, 0, 10, 0, 2);
  m.EndLeadin();
  ASSERT_EQ(m.openPart->leadins.size(), 1u);
  EXPECT_NEAR(m.openPart->leadins[0].Area(), 10 * 0.4, 1e-9);  // width 2w = the kerf
  // Two parallel segments: their hull with both offset copies.
  m.AddLine(0, 0, 10, 0, 2);
  // No new AddLeadin is needed, as EndLeadin leaves the intake open for a further area. The lines
  // at y = 0 and 1, each widened by 0.2, span -0.2 to 1.2, hence the height of 1.4.
  m.AddLine(0, 1, 10, 0, 2);
  m.EndLeadin();
  ASSERT_EQ(m.openPart->leadins.size(), 2u);
  EXPECT_NEAR(m.openPart->leadins[1].Area(), 10 * 1.4, 1e-9);
}

TEST_F(JobModel, CompletionMessages) {
  struct Case {
    const char* name;
    // The first two outlines cross themselves at (5, 5). Their messages show the name without its
    // extension, and a name that has none, such as ABC, appears empty.
    CQXPolygon outline;
    const char* message;  // nullptr: passes
  } cases[] = {
      {"EIGHT.prt", {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
       "The part \"EIGHT\" which boundary intersect  itself will not be nested."},
      {"ABC", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, "The part \"\" which boundary intersect  itself will not be nested."},
      {"SQ.prt", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, nullptr},
  };
  for (const Case& c : cases) {
    messages.clear();
    const std::size_t before = m.parts.size();
    m.AddPart(c.name, 1, 0, 0, nullptr, 0, 1, -999, 0);
    SendPolygon(m, c.outline);
    m.EndPart();
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u) << c.name;
      EXPECT_EQ(messages[0], c.message);
      EXPECT_EQ(m.parts.size(), before);
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(m.parts.size(), before + 1);
    }
    // The part is closed whether it was accepted or rejected, so the next one starts fresh.
    EXPECT_FALSE(m.openPart);
  }
  // Open segments only: no loop.
  messages.clear();
  m.AddPart("LINE.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
  m.AddLine(0, 0, 10, 0, 1);
  m.EndPart();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The part \"LINE\" which boundary occur unknown error.");
  // No segments: nothing shown.
  messages.clear();
  m.AddPart("NONE.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
  m.EndPart();
  EXPECT_TRUE(messages.empty());
}

TEST_F(JobModel, BoundariesByMachineAndCutType) {
  struct Case {
    int machine, commonCut, includeBeam, pip, commonPunch;
    double beam, gap;
    // Growth on each side. With a beam of 0.2 and a gap of 4, common cut adds 0.2 / 2 = 0.1, while
    // full kerf and half gap add 0.2 + 4 / 2 = 2.2.
    double grownBy;  // of the 20 x 10 outline's box
  } cases[] = {
      {1, 1, 0, 0, 0, 0.2, 4, 0.1},           // common cut: kerf/2 only, lead-ins dropped
      {1, 0, 1, 0, 0, 0.2, 4, 2.2},           // kerf, then half gap
      {1, 0, 0, 0, 0, 0.2, 4, 2.00015},       // no kerf compensation
      {2, 0, 1, 0, 0, 0.2, 4, 2},             // punch: no kerf
      {2, 0, 0, 0, 1, 0, 4, 0},               // common punch: no gap growth
      {3, 0, 1, 0, 0, 0.2, 4, 2.2},           // laser step, then punch step around it
      {9, 0, 1, 0, 0, 0.2, 4, 0},             // unknown machine: the outline itself
  };
  for (const Case& c : cases) {
    CQXNestManager job;
    job.tolerance = 0.0001;
    job.machineType = c.machine;
    job.beamWidth = c.beam;
    job.includeBeamWidth = static_cast<uint8_t>(c.includeBeam);
    job.commonPunch = c.commonPunch;
    job.sheet.commonPunchSheet = c.commonPunch;
    job.sheet.gap = c.gap;
    job.AddPart("P.prt", 1, 0, 0, nullptr, c.commonCut, 1, -999, 0);
    job.AddLeadin();
    job.AddLine(20, 5, 3, 0, 2);  // a lead-in reaching 3 out of the right edge
    job.EndLeadin();
    SendRect(job, 0, 0, 20, 10);
    job.EndPart();
    ASSERT_EQ(job.parts.size(), 1u) << c.machine;
    const CQXRectangle b = BoxOf(job.parts[0].boundary);
    SCOPED_TRACE(testing::Message() << "machine " << c.machine << " cut " << c.commonCut);
    EXPECT_NEAR(b.minX, -c.grownBy, 0.002);
    EXPECT_NEAR(b.minY, -c.grownBy, 0.002);
    EXPECT_NEAR(b.maxY, 10 + c.grownBy, 0.002);
    // Only machines 1 and 3 without common cut keep the lead-in in the boundary; otherwise the
    // right edge grows like the other sides.
    const bool leadinKept = c.commonCut == 0 && (c.machine == 1 || c.machine == 3);
    // The rounded corners around the lead-in's thin tip are flattened outside.
    EXPECT_NEAR(b.maxX, leadinKept ? 23 + c.gap / 2 : 20 + c.grownBy, leadinKept ? 0.05 : 0.002);
    EXPECT_GT(job.parts[0].boundary.Area(), 0);
    EXPECT_LE(job.parts[0].boundary.size(), 200u);
  }
}

TEST_F(JobModel, HolesAreCavitiesOnlyWithPartInPart) {
  for (int pip : {0, 1}) {
    CQXNestManager job;
    job.tolerance = 0.0001;
    job.sheet.partInPart = pip;
    job.sheet.gap = 2;
    job.AddPart("FRAME.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
    SendRect(job, 0, 0, 50, 40);
    SendRect(job, 10, 10, 30, 30, 0);
    job.EndPart();
    ASSERT_EQ(job.parts.size(), 1u);
    const CQXPart& p = job.parts[0];
    EXPECT_NEAR(p.area, 2000, 1e-6);
    // The hole's 20 x 20 comes off the net area with either setting; partInPart decides only
    // whether it is offered as a cavity.
    EXPECT_NEAR(p.netArea, 1600, 1e-6);
    ASSERT_EQ(p.shapes.size(), 1u);
    if (pip == 0) {
      EXPECT_TRUE(p.shapes[0].polygons.empty());
    } else {
      ASSERT_EQ(p.shapes[0].polygons.size(), 1u);
      // A half gap of 1 on each side leaves 20 - 2 = 18. The absolute value leaves the cavity's
      // orientation open.
      EXPECT_NEAR(std::fabs(p.shapes[0].polygons[0].Area()), 18 * 18, 0.05);  // shrunk by the half gap
    }
  }
}

TEST_F(JobModel, CirclesAndRectangleMode) {
  m.AddPart("DISC.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
  m.AddArc(0, 0, 10, 0, 2 * kPi, 1);
  m.EndPart();
  ASSERT_EQ(m.parts.size(), 1u);
  // The arcs are flattened into a polygon, so the area only comes near 314.16.
  EXPECT_NEAR(m.parts[0].area, kPi * 100, 0.5);
  auto& s = CQXGridSettings::Instance();
  s.Set(s.makePartRectangle, 1);
  m.AddPart("DISC2.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
  m.AddArc(0, 0, 10, 0, 2 * kPi, 1);
  m.EndPart();
  // Restored before the ASSERT, which could leave the test early.
  s.Set(s.makePartRectangle, 0);
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[1].boundary.size(), 4u);
}

TEST_F(JobModel, HullEdgeCandidatesOfFreeRotationParts) {
  auto rotated = [](double w, double h, double deg) {
    CQXPolygon p{{0, 0}, {w, 0}, {w, h}, {0, h}};
    p.Rotate(CQXPoint(0, 0), deg * kPi / 180);
    return p;
  };
  // A hull edge at angle a adds the turns that bring it parallel to an axis. At 30 degrees these
  // are 60, 150, 240 and 330, beside the four step angles. For the outline tilted by 5 degrees the
  // extra turns would fall 5 degrees from a step angle and are left out; at 15 degrees they are
  // kept.
  struct Case {
    CQXPolygon outline;
    std::vector<double> expected;
  } cases[] = {
      {rotated(10, 10, 0), {0, 90, 180, 270}},
      {rotated(20, 10, 30), {0, 60, 90, 150, 180, 240, 270, 330}},
      {rotated(20, 10, 5), {0, 90, 180, 270}},
      {rotated(20, 10, 15), {0, 75, 90, 165, 180, 255, 270, 345}},
      // A notch: its inner edges at 45 degrees are no hull edges.
      {{{0, 0}, {20, 0}, {20, 20}, {10, 10}, {0, 20}}, {0, 90, 180, 270}},
  };
  for (const Case& c : cases) {
    CQXNestManager job;
    job.tolerance = 0.0001;
    job.AddPart("P.prt", 1, 0, 0, nullptr, 0, 1, -999, 0);
    SendPolygon(job, c.outline);
    job.EndPart();
    ASSERT_EQ(job.parts.size(), 1u);
    Prepare(job);
    EXPECT_EQ(Degrees(job.parts[0].angles), c.expected);
    // There is one box for each angle, so the boxes have to keep pace with the added candidates.
    EXPECT_EQ(job.angleBoxes[0].size(), c.expected.size());
  }
  // Fixed angles get no candidates; machine type 0 gets no patterns.
  CQXNestManager job;
  job.tolerance = 0.0001;
  job.machineType = 0;
  job.AddPart("P.prt", 1, 0, 1, std::vector<double>{0}.data(), 0, 1, -999, 0);
  // The same outline gained four extra angles above; with a fixed angle it must keep just the one
  // given.
  SendPolygon(job, rotated(20, 10, 30));
  job.EndPart();
  Prepare(job);
  EXPECT_EQ(job.parts[0].angles.size(), 1u);
  EXPECT_TRUE(job.singleGrids[0].empty() && job.pairGrids[0].empty());
}

}  // namespace
}  // namespace packwise
