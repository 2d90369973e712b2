// The CAD/CAM part loader on generated part files: the segments of every
// shape, groups and repeats (also nested), the version rules with a stub
// PartDowngrade, the bounds on counts, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <cstdlib>

#include "exchange/outwriter/CamPartLoader.h"
#include "exchange/outwriter/ExportDriver.h"
#include "exchange/outwriter/tests/PartFixture.h"
#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "lib/importgeom/ImpTypes.h"

namespace {

using outwriter::CamPartLoader;
using owtest::Record;

constexpr double kPi = 3.14159265358979323846;

// A segment as numbers: 'L' x1 y1 x2 y2, or 'A' cx cy r start sweep.
struct Seg {
    char t;
    double v[5];
};

// A line fills the fifth value with 0, so ExpectSegments can compare five numbers for both kinds.
Seg Ln(double x1, double y1, double x2, double y2) { return {'L', {x1, y1, x2, y2, 0}}; }
Seg Ar(double cx, double cy, double r, double s, double w) { return {'A', {cx, cy, r, s, w}}; }

// Gives a test a scratch folder named after it, which is removed afterwards. Write turns records
// into a part file there, and Load runs the loader on a path and flattens its ring into Seg values
// that outlive the loader.
class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the test builds any geometry, as the bench does before it fills a list.
        outwriter::UseExporterTolerances();
        dir_ = owtest::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Calls with the default name write to the same p.prt, so a loop over cases must load its file
    // before it writes the next one.
    std::string Write(const std::vector<Record>& recs, std::int16_t version = 3, const char* name = "p.prt") {
        const auto path = dir_ / name;
        owtest::WritePart(path, recs, version);
        return path.string();
    }
    // Loads and returns the ring's segments; result and code in the out values.
    std::vector<Seg> Load(const std::string& path, int* result = nullptr, int* code = nullptr,
                          std::string* message = nullptr, const char* stub = "ok") {
        // Declared before the loader, which is handed it, and therefore destroyed after it.
        imp::GeomList list;
        CamPartLoader l(path, list, 0);
        // A segmentLimit_ of 0 leaves the loader's own bounds in force. The read limit is passed
        // along with it, so a test that sets readLimit_ alone changes nothing.
        if (segmentLimit_) l.SetLimits(segmentLimit_, readLimit_);
        // The stub's name is appended as it stands, with no separator put in between.
        l.SetDowngradeFolder(std::string(DOWNGRADE_STUBS) + stub);
        // Starts at 0, so a load that does not touch the code is reported as 0.
        int c = 0;
        const int r = l.Load(&c);
        if (result) *result = r;
        if (code) *code = c;
        if (message) *message = l.Message();
        std::vector<Seg> out;
        // The ring is read whatever Load returned, so tests of refused files go through this loop
        // as well. First puts it at the start, and a null from Next ends the loop; the unique_ptr
        // frees the segments handed out.
        auto& ring = l.Ring();
        ring.First();
        while (std::unique_ptr<Seg2d> s{ring.Next()}) {
            if (s->Type() == Seg2d::LineType) {
                out.push_back(Ln(s->StartPoint().x(), s->StartPoint().y(), s->EndPoint().x(), s->EndPoint().y()));
            } else {
                // The cast is unchecked and relies on the ring holding nothing but lines and arcs.
                // A further segment kind would need a branch of its own here and a letter in Seg.
                auto* a = static_cast<Arc2d*>(s.get());
                out.push_back(Ar(a->Loc().x(), a->Loc().y(), a->Radius(), a->StartAng(), a->MoveAng()));
            }
        }
        return out;
    }
    std::filesystem::path dir_;
    // BoundsAndDamage sets both limits to small values; the other tests leave them at 0.
    std::int32_t segmentLimit_ = 0;
    long readLimit_ = 0;
};

// Order counts: got[i] is held against want[i]. A wrong length or kind ends this function but not
// the calling test, so the caller's loop goes on with its next case.
void ExpectSegments(const std::vector<Seg>& got, const std::vector<Seg>& want, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "segment " << i);
        ASSERT_EQ(got[i].t, want[i].t);
        // The tolerance is 20 times the sweep of the 0.00001 radian arc tested below, so for that
        // arc it is the segment count that shows it was kept.
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[i].v[k], want[i].v[k], 2e-4) << "value " << k;
    }
}

// Segments of one record, from the shapes' formulas in double precision.
// An arc or circle record that draws nothing (no radius, no
// sweep) was left out without a word; the loader now says how many, and
// says nothing for a part whose records all draw.
TEST_F(Loader, RecordsThatDrawNothingAreSaid) {
    // The line draws. The arc without sweep, the arc without radius and the circle without radius
    // do not, which makes the 3 in the expected note.
    const std::vector<Record> nothing = {{4, 0, 0, 0, {1, 0}}, {5, 0, 1, 2, {4, 0.25f, 0.0f}},
                                         {5, 0, 1, 2, {0, 0.25f, 1.0f}}, {1, 0, 3, 3, {0}}};
    // A radius of 1e-4 and a sweep of 8.7e-6 are small but not zero, so both arcs count as drawn.
    const std::vector<Record> drawn = {{4, 0, 0, 0, {1, 0}}, {5, 0, 1, 2, {1e-4f, 0, 3.0f}},
                                       {5, 0, 1, 2, {100, 1.5f, 8.7e-6f}}};
    for (const auto& [recs, want] : {std::pair{nothing, std::string("3 arcs or circles of no radius or no sweep")},
                                     std::pair{drawn, std::string()}}) {
        imp::GeomList list;
        CamPartLoader l(Write(recs), list, 0);
        l.SetDowngradeFolder(std::string(DOWNGRADE_STUBS) + "ok");
        ASSERT_EQ(l.Load(), 1) << l.Message();
        l.ToGeomList();
        if (want.empty())
            EXPECT_EQ(l.LeftOutNote(), "");
        else
            EXPECT_NE(l.LeftOutNote().find(want), std::string::npos) << l.LeftOutNote();
    }
}

TEST_F(Loader, EveryShapeKindGivesItsSegments) {
    // Cosine and sine of 0.5 radian, the turn of the rectangle below, and not of 30 degrees.
    const double c30 = std::cos(0.5), s30 = std::sin(0.5);
    // Turns the local point about the origin first and then moves it to (ox, oy), so the record's
    // place itself is not turned.
    auto rot = [](double lx, double ly, double a, double ox, double oy) {
        return std::pair{ox + lx * std::cos(a) - ly * std::sin(a), oy + lx * std::sin(a) + ly * std::cos(a)};
    };
    struct Case {
        const char* what;
        Record rec;
        std::vector<Seg> want;
    };
    std::vector<Case> cases;
    cases.push_back({"circle: two half arcs", {1, 0, 2, 3, {5}}, {Ar(2, 3, 5, 0, kPi), Ar(2, 3, 5, kPi, kPi)}});
    // The two parameters are an offset and not an end point: (1, 1) plus (3, -2) ends at (4, -1).
    cases.push_back({"line", {4, 0, 1, 1, {3, -2}}, {Ln(1, 1, 4, -1)}});
    // Radius, start and sweep in radians; a negative sweep keeps its sign and runs clockwise.
    cases.push_back({"arc", {5, 0, 1, 2, {4, 0.25f, -1.5f}}, {Ar(1, 2, 4, 0.25, -1.5)}});
    cases.push_back({"arc of zero sweep is dropped", {5, 0, 1, 2, {4, 0.25f, 0.0f}}, {}});
    // A short arc is a curve like any other (it was dropped below
    // a thousandth of a degree).
    cases.push_back({"arc of a hundred-thousandth of a radian is kept", {5, 0, 1, 2, {4, 0.25f, 0.00001f}},
                     {Ar(1, 2, 4, 0.25, 0.00001)}});
    // Width 4 and height 3, turned about the corner (1, 2). The second corner adds 4 times (cos,
    // sin), the third adds 3 times (-sin, cos), and the last side returns to the start.
    cases.push_back({"rectangle from its corner",
                     {3, 0, 1, 2, {4, 3, 0.5f}},
                     {Ln(1, 2, 1 + 4 * c30, 2 + 4 * s30),
                      Ln(1 + 4 * c30, 2 + 4 * s30, 1 + 4 * c30 - 3 * s30, 2 + 4 * s30 + 3 * c30),
                      Ln(1 + 4 * c30 - 3 * s30, 2 + 4 * s30 + 3 * c30, 1 - 3 * s30, 2 + 3 * c30),
                      Ln(1 - 3 * s30, 2 + 3 * c30, 1, 2)}});
    cases.push_back({"centred rectangle",
                     {14, 0, 0, 0, {4, 2, 0}},
                     {Ln(-2, -1, 2, -1), Ln(2, -1, 2, 1), Ln(2, 1, -2, 1), Ln(-2, 1, -2, -1)}});
    // Here 10 is the distance between the centres of the round ends, so they sit at x = 5 and -5
    // with half the width, 2, as radius. The left end sweeps by minus pi to bulge to the left.
    cases.push_back({"obround",
                     {6, 0, 0, 0, {10, 4, 0}},
                     {Ln(5, 2, -5, 2), Ln(5, -2, -5, -2), Ar(5, 0, 2, -kPi / 2, kPi), Ar(-5, 0, 2, -kPi / 2, -kPi)}});
    // With flag 0x400 the 10 is the overall length: 10 - 4 leaves 6 between the centres, hence x =
    // 3 and -3.
    cases.push_back({"obround measured over its round ends",
                     {6, 0x400, 0, 0, {10, 4, 0}},
                     {Ln(3, 2, -3, 2), Ln(3, -2, -3, -2), Ar(3, 0, 2, -kPi / 2, kPi), Ar(-3, 0, 2, -kPi / 2, -kPi)}});
    // Radius 10, start 0, sweep 1, width 2: the edges lie at 10 - 1 and 10 + 1. The caps have
    // radius 1 and opposite sweeps, so both bulge away from the slot.
    cases.push_back({"arc slot about the centre line",
                     {2, 0, 0, 0, {10, 0, 1, 2}},
                     {Ar(0, 0, 9, 0, 1), Ar(0, 0, 11, 0, 1), Ar(10, 0, 1, 0, -kPi),
                      Ar(10 * std::cos(1.0), 10 * std::sin(1.0), 1, 1, kPi)}});
    // With flag 0x1000 the 10 is the outer edge, so the centre line is at 10 - 2 / 2 = 9 and the
    // inner edge at 8. The negative sweep also reverses both caps.
    cases.push_back({"arc slot measured at its outer edge, clockwise",
                     {2, 0x1000, 0, 0, {10, 0, -1, 2}},
                     {Ar(0, 0, 8, 0, -1), Ar(0, 0, 10, 0, -1), Ar(9, 0, 1, 0, kPi),
                      Ar(9 * std::cos(-1.0), 9 * std::sin(-1.0), 1, -1, -kPi)}});
    // The first two parameters move the corner from (1, 1) to (3, 2); from there one leg goes 3 to
    // the left and the other 4 down, to y = -2.
    cases.push_back({"corner",
                     {8, 0, 1, 1, {2, 1, 3, 4, 0}},
                     {Ln(0, 2, 3, 2), Ln(3, 2, 3, -2)}});
    cases.push_back({"vee", {9, 0, 0, 0, {2, 0}}, {Ln(0, -2, 2, 0), Ln(2, 0, 0, 2)}});
    {
        // The flat lies 3 from the centre of a circle of radius 5, so g is half the angle it
        // spans. With b pointing straight down the flat runs at y = -3 from x = 4 to x = -4, and
        // the arc takes the remaining 2 pi - 2 g.
        const double g = std::acos(3.0 / 5.0), b = -kPi / 2;
        cases.push_back({"single D",
                         {15, 0, 0, 0, {5, 3, 0}},
                         {Ar(0, 0, 5, b + g, 2 * kPi - 2 * g),
                          Ln(5 * std::cos(b + g), 5 * std::sin(b + g), 5 * std::cos(b - g), 5 * std::sin(b - g))}});
        // Two flats take 2 g each from the full turn and leave pi - 2 g, about 1.287, for either
        // side arc. The second arc runs backwards from b - g so that both start at the lower flat
        // and end at the upper one.
        const double part = kPi - 2 * g;
        cases.push_back({"double D",
                         {16, 0, 0, 0, {5, 3, 0}},
                         {Ar(0, 0, 5, b + g, part), Ar(0, 0, 5, b - g, -part),
                          Ln(5 * std::cos(b + g), 5 * std::sin(b + g), 5 * std::cos(b - g), 5 * std::sin(b - g)),
                          Ln(5 * std::cos(b + g + part), 5 * std::sin(b + g + part), 5 * std::cos(b - g - part),
                             5 * std::sin(b - g - part))}});
    }
    {
        const double a = 0.3;
        auto p = [&](double lx, double ly) { return rot(lx, ly, a, 10, 5); };
        auto L2 = [&](std::pair<double, double> u, std::pair<double, double> v) {
            return Ln(u.first, u.second, v.first, v.second);
        };
        // The centre goes through p, but the start angle does not: callers must add the turn a
        // themselves, as the four corners below do.
        auto A2 = [&](std::pair<double, double> c, double s) { return Ar(c.first, c.second, 1, s, kPi / 2); };
        // Half sizes are 4 and 3 and the corner radius is 1, so the right side stops at y = 2
        // instead of 3, and the corner centre sits at (3, 2), 1 in from both sides.
        cases.push_back({"rounded rectangle",
                         {20, 0, 10, 5, {8, 6, 0.3f, 1}},
                         {L2(p(4, -2), p(4, 2)), L2(p(3, 3), p(-3, 3)), L2(p(-4, 2), p(-4, -2)), L2(p(-3, -3), p(3, -3)),
                          A2(p(3, 2), a), A2(p(-3, 2), a + kPi / 2), A2(p(-3, -2), a + kPi), A2(p(3, -2), a + 3 * kPi / 2)}});
        // The record's place is the middle of the base: a base of 4 gives x from -2 to 2, and the
        // height of 3 puts the tip above the middle.
        cases.push_back({"triangle",
                         {21, 0, 10, 5, {4, 3, 0.3f}},
                         {L2(p(-2, 0), p(2, 0)), L2(p(2, 0), p(0, 3)), L2(p(0, 3), p(-2, 0))}});
    }
    // The ring has no kind for a point. ToGeomListMakesOneChainPerElement shows this line coming
    // out as a single point.
    cases.push_back({"point: a line of length zero", {17, 0, 3, 4, {}}, {Ln(3, 4, 3, 4)}});
    cases.push_back({"skipped record draws nothing", {1, 0x8000, 0, 0, {5}}, {}});
    cases.push_back({"empty record", {0, 0, 5, 5, {}}, {}});
    for (const Case& c : cases) {
        int result = 0;
        const auto got = Load(Write({c.rec}), &result);
        EXPECT_EQ(result, 1) << c.what;
        ExpectSegments(got, c.want, c.what);
    }
}

TEST_F(Loader, EllipseGoesThroughItsPoints) {
    const auto got = Load(Write({{25, 0, 5, 5, {20, 10, 0, 8}}}));
    // The last parameter, 8, is the number of arcs the ellipse is split into.
    ASSERT_EQ(got.size(), 8u);
    // Every piece ends where the next starts, on the ellipse.
    for (const Seg& s : got) {
        ASSERT_EQ(s.t, 'A');
        // Start plus sweep gives the end of the piece, and taking off 5 moves the centre to the
        // origin. The parameters 20 and 10 are whole axes, so the half axes 10 and 5 give the
        // divisors 100 and 25.
        const double x = s.v[0] + s.v[2] * std::cos(s.v[3] + s.v[4]) - 5, y = s.v[1] + s.v[2] * std::sin(s.v[3] + s.v[4]) - 5;
        EXPECT_NEAR(x * x / 100 + y * y / 25, 1.0, 1e-4);
    }
}

// A group record gives in its second parameter how many records after it belong to it. A repeat
// applies to the record that follows, and when that is a group, to all its members.
TEST_F(Loader, GroupsAndRepeats) {
    struct Case {
        const char* what;
        // The order of the records carries the meaning, since a repeat or group names its members
        // by nothing but their position after it.
        std::vector<Record> recs;
        // Copies come out one after another: a repeated group gives all its members before the
        // next copy starts, and the grid finishes the rows at x = 0 before it goes on to x = 10.
        std::vector<Seg> want;
    };
    // The linear repeat at (1, 1) with step (2, 0) and count 3 starts its lines at x = 1, 3 and 5.
    // For the group on a circle, the first place (10, 0) plus the member's (1, 0) less the group's
    // (3, 3) gives (8, -3). In the nested case the inner repeat puts its copies at x = 0 and 10 in
    // both outer rounds, so the outer step of 100 does not show in the segments.
    const std::vector<Case> cases = {
        {"group members keep their place at the top level",
         {{7, 0, 50, 50, {0, 2}}, {4, 0, 1, 0, {1, 0}}, {17, 0, 9, 9, {}}, {4, 0, 5, 5, {0, 1}}},
         // The point inside the group is skipped and counts as a member.
         {Ln(1, 0, 2, 0), Ln(5, 5, 5, 6)}},
        {"linear repeat",
         {{10, 0, 1, 1, {2, 0, 3}}, {4, 0, 0, 0, {0, 1}}},
         {Ln(1, 1, 1, 2), Ln(3, 1, 3, 2), Ln(5, 1, 5, 2)}},
        {"repeat of a point repeats nothing", {{10, 0, 0, 0, {1, 0, 3}}, {17, 0, 0, 0, {}}, {4, 0, 0, 0, {1, 0}}},
         {Ln(0, 0, 1, 0)}},
        {"linear repeat of a group reads the members for every copy",
         {{10, 0, 0, 0, {10, 0, 3}}, {7, 0, 0, 0, {0, 2}}, {4, 0, 1, 0, {1, 0}}, {4, 0, 0, 1, {0, 1}},
          {4, 0, 7, 7, {1, 1}}},
         {Ln(1, 0, 2, 0), Ln(0, 1, 0, 2), Ln(11, 0, 12, 0), Ln(10, 1, 10, 2), Ln(21, 0, 22, 0), Ln(20, 1, 20, 2),
          Ln(7, 7, 8, 8)}},
        {"grid, columns outer",
         {{11, 0, 0, 0, {10, 5, 2, 2, 0}}, {4, 0, 0, 0, {1, 0}}},
         {Ln(0, 0, 1, 0), Ln(0, 5, 1, 5), Ln(10, 0, 11, 0), Ln(10, 5, 11, 5)}},
        {"circle repeat",
         {{12, 0, 0, 0, {10, 0, 4, 0, 0, 0}}, {4, 0, 0, 0, {1, 0}}},
         {Ln(10, 0, 11, 0), Ln(0, 10, 1, 10), Ln(-10, 0, -9, 0), Ln(0, -10, 1, -10)}},
        {"circle repeat turning its arcs",
         {{12, 0, 0, 0, {10, 0, 2, 0, 0, 1}}, {5, 0, 0, 0, {1, 0.5f, 1}}},
         {Ar(10, 0, 1, 0.5, 1), Ar(-10, 0, 1, 0.5 + kPi, 1)}},
        {"p5 of 0.999 does not turn",
         {{12, 0, 0, 0, {10, 0, 2, 0, 0, 0.999f}}, {5, 0, 0, 0, {1, 0.5f, 1}}},
         {Ar(10, 0, 1, 0.5, 1), Ar(-10, 0, 1, 0.5, 1)}},
        {"arc repeat",
         {{13, 0, 0, 0, {10, 0, kPi / 2, 2, 0, 0}}, {4, 0, 0, 0, {1, 0}}},
         {Ln(10, 0, 11, 0), Ln(0, 10, 1, 10)}},
        {"repeat of a group on a circle subtracts the group's place",
         {{12, 0, 0, 0, {10, 0, 2, 0, 0, 0}}, {7, 0, 3, 3, {0, 1}}, {4, 0, 1, 0, {1, 0}}},
         {Ln(8, -3, 9, -3), Ln(-12, -3, -11, -3)}},
        {"nested: a repeat of a repeat of a group keeps the records after it",
         {{10, 0, 0, 0, {0, 100, 2}}, {10, 0, 0, 0, {10, 0, 2}}, {7, 0, 0, 0, {0, 1}}, {4, 0, 0, 0, {1, 0}},
          {4, 0, 5, 5, {0, 1}}},
         {Ln(0, 0, 1, 0), Ln(10, 0, 11, 0), Ln(0, 0, 1, 0), Ln(10, 0, 11, 0), Ln(5, 5, 5, 6)}},
    };
    for (const Case& c : cases) {
        int result = 0;
        std::string message;
        // The message is fetched so that a failed case prints the loader's own reason.
        const auto got = Load(Write(c.recs), &result, nullptr, &message);
        EXPECT_EQ(result, 1) << c.what << ": " << message;
        ExpectSegments(got, c.want, c.what);
    }
}

TEST_F(Loader, ToGeomListMakesOneChainPerElement) {
    imp::GeomList list;
    CamPartLoader l(Write({{1, 0, 0, 0, {2}}, {4, 0x40, 0, 0, {5, 0}}, {4, 0, 0, 1, {5, 0}}, {17, 0, 9, 9, {}}}), list,
                    0);
    ASSERT_EQ(l.Load(), 1);
    l.ToGeomList();
    std::vector<std::pair<int, int>> kinds;  // element kind, line style
    list.Rewind();
    // The result of this call is dropped, yet both arcs of the circle are still expected from the
    // calls with 0 that follow.
    list.NextElement(1);
    for (int k; (k = list.NextElement(0)) != imp::GDONE;)
        if (k != imp::GSINGLE_ELEMENT) kinds.emplace_back(k, k == imp::GSINGLE_POINT ? 0 : list.GetS());
    // The circle gives two arcs, flag 0x40 turns line style 1 into 2, and the point carries a 0
    // put in by the loop, which does not ask the list for a point's style.
    const std::vector<std::pair<int, int>> want = {
        {imp::GARC, 1}, {imp::GARC, 1}, {imp::GLINE, 2}, {imp::GLINE, 1}, {imp::GSINGLE_POINT, 0}};
    EXPECT_EQ(kinds, want);
}

TEST_F(Loader, InchFlagScalesLengthsNotAngles) {
    imp::GeomList list;
    // The 1 handed to the loader is the inch flag: x = 1 becomes 25.4 and radius 2 becomes 50.8,
    // while the start angle stays 0.5.
    CamPartLoader l(Write({{5, 0, 1, 0, {2, 0.5f, 1}}}), list, 1);
    ASSERT_EQ(l.Load(), 1);
    l.Ring().First();
    std::unique_ptr<Seg2d> s(l.Ring().Next());
    // The file's one record is an arc that draws, so the first segment can be cast without asking
    // its type.
    auto* a = static_cast<Arc2d*>(s.get());
    EXPECT_NEAR(a->Loc().x(), 25.4, 1e-9);
    EXPECT_NEAR(a->Radius(), 50.8, 1e-9);
    EXPECT_NEAR(a->StartAng(), 0.5, 1e-7);
}

TEST_F(Loader, Versions) {
    const std::vector<Record> recs = {{4, 0, 0, 0, {1, 0}}};
    // The converted copies go to a temporary folder of the test's own,
    // which must be empty again afterwards.
    const auto temp = dir_ / "tmp";
    // The folder must exist before the first load and starts empty, so whatever is found in it
    // after a case was left by that case.
    std::filesystem::create_directories(temp);
    ::setenv("TEMP", temp.c_str(), 1);
    struct Case {
        const char* what;
        std::int16_t version;
        const char* stub;
        // A load that works gives code 0. Versions 4 and 31 give -2, version 5 gives its own
        // number, and trouble with the converter gives -1.
        int result, code;
        const char* message;
    } cases[] = {
        {"version 2", 2, "ok", 1, 0, ""},
        {"version 3", 3, "ok", 1, 0, ""},
        {"version 4", 4, "ok", 0, -2, "unsupported version 4"},
        {"version 5", 5, "ok", 0, 5, "unsupported version (5)"},
        {"version 31 (an import file)", 31, "ok", 0, -2, "unsupported version 31"},
        // What the importer saves is named, with what to export instead.
        {"version 31 names the file", 31, "ok", 0, -2, "the importer's binary import file"},
        {"version 31 names the way out", 31, "ok", 0, -2, "import-drawing without --binary"},
        {"version 52 converted", 52, "ok", 1, 0, ""},
        {"version 60 converted", 60, "ok", 1, 0, ""},
        {"converter fails", 52, "zero", 0, -1, "not a part file, or a part of a newer layout that could not be converted"},
        {"converter without its function", 52, "nofunc", 0, -1, "part converter is damaged"},
        {"converter missing", 52, "none", 0, -1, "needs the part converter, which is missing"},
    };
    // None of the checks in this loop is an ASSERT, so a failed case neither skips the later ones
    // nor the call that unsets TEMP.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects -9, so a value that was not filled in cannot pass for a right one.
        int result = -9, code = -9;
        std::string message;
        const auto got = Load(Write(recs, c.version), &result, &code, &message, c.stub);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(code, c.code);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The user is told about the part, not about a helper's
        // name (a missing library's file is named in brackets only).
        EXPECT_EQ(message.substr(0, message.find(" (")).find("PartDowngrade"), std::string::npos) << message;
        // The file holds one line, so a converted version must give exactly as many segments as
        // one read directly.
        if (c.result == 1) {
            EXPECT_EQ(got.size(), 1u);
        }
        if (c.result == 0) {
            // A refusal has to name the file; p.prt is the default name in Write.
            EXPECT_NE(message.find("p.prt"), std::string::npos) << message;
        }
        // Checked after refused and failed conversions as well as after good ones.
        EXPECT_TRUE(std::filesystem::is_empty(temp));
    }
    ::unsetenv("TEMP");
}

TEST_F(Loader, BoundsAndDamage) {
    struct Case {
        const char* what;
        // A count of 1e6 is accepted for a single repeat and 2e6 is not, but two nested repeats of
        // 1e6 ask for 10^12 copies, so the total needs a bound too. When the repeated record is
        // empty no segment is ever added, and the bound on records handled has to stop the load.
        // The D shape fails because its flat lies 3 from the centre of a circle of radius 2, where
        // no chord exists.
        std::vector<Record> recs;
        const char* message;
    } cases[] = {
        {"negative repeat count", {{10, 0, 0, 0, {1, 0, -1}}, {4, 0, 0, 0, {1, 0}}}, "repeat count -1"},
        {"repeat count too large", {{10, 0, 0, 0, {1, 0, 2e6f}}, {4, 0, 0, 0, {1, 0}}}, "repeat count 2e+06"},
        {"repeat count not finite", {{11, 0, 0, 0, {1, 1, 2, INFINITY, 0}}, {4, 0, 0, 0, {1, 0}}}, "repeat count inf"},
        {"group count not a number", {{7, 0, 0, 0, {0, NAN}}, {4, 0, 0, 0, {1, 0}}}, "group member count"},
        {"nested repeats passing the segment bound",
         {{10, 0, 0, 0, {0, 1, 1e6f}}, {10, 0, 0, 0, {1, 0, 1e6f}}, {4, 0, 0, 0, {1, 0}}},
         "too many segments (more than 2000)"},
        {"nested repeats of nothing passing the work bound",
         {{10, 0, 0, 0, {0, 1, 1e6f}}, {10, 0, 0, 0, {1, 0, 1e6f}}, {0, 0, 0, 0, {}}},
         "would handle more than 8000 records"},
        {"ellipse with a negative piece count", {{25, 0, 0, 0, {2, 1, 0, -3}}}, "ellipse piece count"},
        {"D shape whose flat lies outside", {{15, 0, 0, 0, {2, 3, 0}}}, "no valid geometry"},
        {"group running past the end", {{7, 0, 0, 0, {0, 5}}, {4, 0, 0, 0, {1, 0}}}, "damaged at record"},
    };
    // Small bounds, so that passing them costs no time; the shipped ones are
    // 4,000,000 segments and 16,000,000 records read or placed.
    segmentLimit_ = 2000;
    // Takes effect because segmentLimit_ is set as well; Load passes the two together.
    readLimit_ = 8000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int result = -9;
        std::string message;
        // The returned segments are ignored: what counts is that the load is refused with the
        // right reason.
        Load(Write(c.recs), &result, nullptr, &message);
        EXPECT_EQ(result, 0);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// A file whose records are all there but whose end is wrong says what is
// wrong with the end: the marker missing, something in its place, bytes
// after it.
TEST_F(Loader, AWrongEndAfterWholeRecordsIsNamed) {
    const auto bytes = owtest::PartBytes({{1, 0, 5, 5, {2}}, {4, 0, 0, 0, {1, 0}}});
    ASSERT_GE(bytes.size(), 2u);
    // Both bytes of the last word are joined by a bitwise or, so the check holds for either byte
    // order. The three damaged variants below are built on this word being 0.
    ASSERT_EQ(bytes[bytes.size() - 2] | bytes[bytes.size() - 1], 0) << "the fixture ends with the marker";
    std::vector<std::uint8_t> noMarker(bytes.begin(), bytes.end() - 2), otherWord = bytes, extra = bytes;
    // Changes one byte of the marker, so the length stays right and the word is no longer 0.
    otherWord[otherWord.size() - 2] = 4;
    extra.push_back(7);
    extra.push_back(0);
    const struct {
        const char* what;
        // A reference to one of the vectors above, which live until the end of the test; no bytes
        // are copied.
        const std::vector<std::uint8_t>& bytes;
        const char* message;
    } cases[] = {
        {"without the end marker", noMarker, "damaged after record 2 (the end marker, a 0 word after the last record, is missing)"},
        {"another word for it", otherWord, "damaged after record 2 (no end marker after the last record"},
        {"bytes after it", extra, "damaged after record 2 (bytes after the end marker)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir_ / "end.prt";
        {
            // The inner block closes the stream, and so flushes it, before Load opens the same
            // path. Truncating matters because the three cases reuse one file name.
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        int result = -9;
        std::string message;
        Load(path.string(), &result, nullptr, &message);
        EXPECT_EQ(result, 0);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // A wrong end must not be reported as a wrong record count, which would send the user
        // looking in the wrong place.
        EXPECT_EQ(message.find("record count does not match"), std::string::npos) << message;
    }
}

TEST_F(Loader, FileCutAtEveryOffsetIsRefused) {
    const auto bytes = owtest::PartBytes(owtest::SamplePanel());
    const auto path = dir_ / "cut.prt";
    // Runs from the empty file to one byte short of the whole; the full length is left to the load
    // after the loop, which must succeed.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
        }
        int result = -9;
        std::string message;
        Load(path.string(), &result, nullptr, &message);
        // ASSERT ends the test at the first offset that is accepted, so one fault does not repeat
        // for the offsets after it.
        ASSERT_EQ(result, 0) << "cut at " << n;
        ASSERT_FALSE(message.empty()) << "cut at " << n;
    }
    // The same panel uncut has to load, which shows that the refusals above came from the cuts and
    // not from the panel itself.
    int result = 0;
    Load(Write(owtest::SamplePanel()), &result);
    EXPECT_EQ(result, 1);
    std::string message;
    // Nothing writes missing.prt, so this covers a path that does not exist; here the message is
    // checked and the result is not.
    Load((dir_ / "missing.prt").string(), &result, nullptr, &message);
    EXPECT_NE(message.find("cannot be read"), std::string::npos);
}

}  // namespace
