// Patterns, their sets and the joining maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "exchange/cadreader/geometry/JoinMaps.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/floatgeom/Tolerances.h"

namespace {

using namespace pattern_space;
using cadreader::CFuncArcsMap;
using cadreader::CFuncLinesMap;
using cadreader::ComparablePoint2d;

constexpr float kPi = 3.14159265358979f;

pattern_line Line(float x, float y, float dx, float dy, int kind = 0) {
    pattern_line l;
    l.start = ComparablePoint2d(x, y);
    l.dx = dx, l.dy = dy, l.kind = kind;
    return l;
}

pattern_arc Arc(float cx, float cy, float r, float start, float sweep, int kind = 0) {
    pattern_arc a;
    a.centre = ComparablePoint2d(cx, cy);
    a.radius = r, a.start = start, a.sweep = sweep, a.kind = kind;
    return a;
}

std::vector<pattern_line> LinesOf(const CFuncLinesMap& m) {
    std::vector<pattern_line> v;
    m.ForEach([&](const pattern_line& l) { v.push_back(l); });
    return v;
}

std::vector<pattern_arc> ArcsOf(const CFuncArcsMap& m) {
    std::vector<pattern_arc> v;
    m.ForEach([&](const pattern_arc& a) { v.push_back(a); });
    return v;
}

TEST(Patterns, NormaliseAndExtents) {
    pattern_line l = Line(10, 0, -3, 4);
    l.Normalise();
    EXPECT_FLOAT_EQ(l.start.x, 7);
    EXPECT_FLOAT_EQ(l.start.y, 4);
    EXPECT_FLOAT_EQ(l.dx, 3);
    EXPECT_FLOAT_EQ(l.dy, -4);

    pattern_arc a = Arc(0, 0, 1, 3, -1);
    a.Normalise();
    EXPECT_FLOAT_EQ(a.start, 2);
    EXPECT_FLOAT_EQ(a.sweep, 1);
    pattern_arc b = Arc(0, 0, 1, 4, 1);
    b.Normalise();
    EXPECT_NEAR(b.start, 4 - 2 * kPi, 1e-6);
    pattern_arc d;
    EXPECT_FLOAT_EQ(d.radius, 0);
    EXPECT_NEAR(d.start, -kPi, 1e-6);
    EXPECT_NEAR(d.sweep, 2 * kPi, 1e-6);

    pattern_rectangle r;
    r.width = 2, r.height = 5, r.angle = 0.3f;
    r.Normalise();
    EXPECT_FLOAT_EQ(r.width, 5);
    EXPECT_FLOAT_EQ(r.height, 2);
    EXPECT_NEAR(r.angle, 0.3 + kPi / 2, 1e-6);

    // Extents: 170 degrees sweeping 20 reach the leftmost point; an arc
    // round the bottom (through -90 degrees) reaches the lowest point.
    struct Case {
        float start, sweep;
        float minX, minY, maxX, maxY;
    } cases[] = {
        {170 * kPi / 180, 20 * kPi / 180, -10, std::sin(190 * kPi / 180) * 10, std::cos(170 * kPi / 180) * 10,
         std::sin(170 * kPi / 180) * 10},
        {-100 * kPi / 180, 20 * kPi / 180, std::cos(-100 * kPi / 180) * 10, -10, std::cos(-80 * kPi / 180) * 10,
         std::sin(-80 * kPi / 180) * 10},
        {-kPi / 4, kPi / 2, std::cos(kPi / 4) * 10, std::sin(-kPi / 4) * 10, 10, std::sin(kPi / 4) * 10},
        {0.5f, 2 * kPi, -10, -10, 10, 10},
    };
    for (const Case& c : cases) {
        pattern_arc e = Arc(0, 0, 10, c.start, c.sweep);
        e.Normalise();
        EXPECT_NEAR(e.MinCorner().x, c.minX, 1e-4) << c.start;
        EXPECT_NEAR(e.MinCorner().y, c.minY, 1e-4) << c.start;
        EXPECT_NEAR(e.MaxCorner().x, c.maxX, 1e-4) << c.start;
        EXPECT_NEAR(e.MaxCorner().y, c.maxY, 1e-4) << c.start;
    }
}

// A clockwise arc (an IGES arc under a matrix that turns it over)
// reached the part's extents from the wrong side: a slot of 240 x 60 was
// recorded 200 x 60.
TEST(Patterns, ClockwiseArcsReachTheirOwnSide) {
    // The right half of a circle of radius 30 about (300, 100), stored from
    // (300, 130) clockwise to (300, 70).
    pattern_arc right = Arc(300, 100, 30, kPi / 2, -kPi);
    EXPECT_NEAR(right.MaxCorner().x, 330, 1e-3);
    EXPECT_NEAR(right.MinCorner().x, 300, 1e-3);
    EXPECT_NEAR(right.MinCorner().y, 70, 1e-3);
    EXPECT_NEAR(right.MaxCorner().y, 130, 1e-3);
    // The left half, from (100, 70) clockwise to (100, 130).
    pattern_arc left = Arc(100, 100, 30, -kPi / 2, -kPi);
    EXPECT_NEAR(left.MinCorner().x, 70, 1e-3);
    EXPECT_NEAR(left.MaxCorner().x, 100, 1e-3);
    // Normalised, the same arcs give the same corners.
    right.Normalise();
    EXPECT_NEAR(right.MaxCorner().x, 330, 1e-3);
    EXPECT_NEAR(right.MinCorner().x, 300, 1e-3);
}

TEST(Patterns, RecogniserSetsCountsAndMoves) {
    cadreader::PatternRecogniser r;
    pattern_circle c;
    c.centre = ComparablePoint2d(5, 5), c.radius = 2;
    r.AddCircle(c);
    c.centre = ComparablePoint2d(5.0000005f, 5), c.radius = 2.0000005f;
    r.AddCircle(c);  // equal within 1e-6: dropped
    c.centre = ComparablePoint2d(9, 5);
    r.AddCircle(c);
    pattern_point p;
    p.point = ComparablePoint2d(-1, 3);
    r.AddPoint(p);
    r.AddPoint(p);
    r.AddLine(Line(0, 0, 10, 0));
    r.AddSplineLine(Line(-20, -20, 1, 1));  // counted in the extent only
    pattern_triangle t;
    t.point = ComparablePoint2d(100, 100);
    r.AddTriangle(t);  // neither counted nor measured
    EXPECT_EQ(r.Count(), 4u);
    EXPECT_FLOAT_EQ(r.MinCorner().x, -20);
    EXPECT_FLOAT_EQ(r.MaxCorner().x, 11);
    EXPECT_FLOAT_EQ(r.MaxCorner().y, 7);
    r.Translate(20, 20);
    EXPECT_FLOAT_EQ(r.MinCorner().x, -20);  // the spline line stays
    EXPECT_FLOAT_EQ(r.MaxCorner().x, 31);
    cadreader::PatternRecogniser empty;
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_FLOAT_EQ(empty.MinCorner().x, 0);
    EXPECT_FLOAT_EQ(empty.MaxCorner().y, 0);
}

// Circles on a few columns (each x drawn exact or a float step off), many
// rows each: a shape equal to a held one within the tolerance is found
// whatever other x of its column or rows it arrives among, and a shape a
// row away is never taken for it.
TEST(Patterns, ColumnsOfCirclesAreFoundByTolerance) {
    const float columns[] = {0.0f, 7.0f, 10000.0f, -250.5f};
    std::vector<std::array<float, 3>> shapes;  // x, y, which (column * 1000 + row)
    std::mt19937 rng(42);
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 300; ++row)
            for (int copy = 0; copy < 2; ++copy) {
                float x = columns[c], y = row * 0.5f - 40;
                if (rng() % 2) x = std::nextafter(x, rng() % 2 ? 1e9f : -1e9f);
                if (rng() % 2) y = std::nextafter(y, rng() % 2 ? 1e9f : -1e9f);
                shapes.push_back({x, y, static_cast<float>(c * 1000 + row)});
            }
    std::shuffle(shapes.begin(), shapes.end(), rng);
    cadreader::PatternSet<pattern_circle> set;
    CFuncArcsMap arcs;
    for (const auto& s : shapes) {
        pattern_circle k;
        k.centre = ComparablePoint2d(s[0], s[1]), k.radius = 1.5f;
        set.Add(k);
        pattern_arc a = Arc(s[0], s[1], 1.5f, 0, kPi / 2);
        a.Normalise();
        arcs.AddArc(a);  // every copy of a circle's quarter joins into one
    }
    EXPECT_EQ(set.Size(), 4u * 300u);
    EXPECT_EQ(ArcsOf(arcs).size(), 4u * 300u);
}

// A rectangle record and a line on one of its edges (or a second rectangle
// sharing an edge) would cut that stretch twice: such a rectangle becomes
// its edges, which join the lines. Judged by brute force over the records
// written: no two collinear records share more than a touch, and the
// length they cover is the drawing's.
pattern_rectangle Rect(float x, float y, float w, float h, float angle = 0, int kind = 0) {
    pattern_rectangle r;
    r.corner = ComparablePoint2d(x, y);
    r.width = w, r.height = h, r.angle = angle, r.kind = kind;
    return r;
}

// Every record as line pieces in doubles, with its line type: lines, and
// rectangles by edges.
std::vector<std::array<double, 5>> PiecesOf(const cadreader::PatternRecogniser& r) {
    std::vector<std::array<double, 5>> v;
    r.Lines().ForEach([&](const pattern_line& l) {
        v.push_back({l.start.x, l.start.y, l.start.x + l.dx, l.start.y + l.dy, static_cast<double>(l.kind)});
    });
    r.Rectangles().ForEach([&](const pattern_rectangle& q) {
        const double c = std::cos(q.angle), s = std::sin(q.angle);
        const double px[4] = {q.corner.x, q.corner.x + c * q.width, q.corner.x + c * q.width - s * q.height,
                              q.corner.x - s * q.height};
        const double py[4] = {q.corner.y, q.corner.y + s * q.width, q.corner.y + s * q.width + c * q.height,
                              q.corner.y + c * q.height};
        for (int i = 0; i < 4; ++i)
            v.push_back({px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], static_cast<double>(q.kind)});
    });
    return v;
}

// The stretch two pieces of one line type share on one straight line (0
// when they do not; pieces of two line types are kept apart on purpose).
double Shared(const std::array<double, 5>& a, const std::array<double, 5>& b) {
    if (a[4] != b[4]) return 0;
    const double dx = a[2] - a[0], dy = a[3] - a[1], len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    auto off = [&](double x, double y) { return std::fabs((x - a[0]) * uy - (y - a[1]) * ux); };
    if (off(b[0], b[1]) > 1e-4 || off(b[2], b[3]) > 1e-4) return 0;
    auto along = [&](double x, double y) { return (x - a[0]) * ux + (y - a[1]) * uy; };
    const double b0 = along(b[0], b[1]), b1 = along(b[2], b[3]);
    return std::max(0.0, std::min(len, std::max(b0, b1)) - std::max(0.0, std::min(b0, b1)));
}

TEST(Patterns, RectanglesOnLinesBecomeTheirEdges) {
    const double r2 = std::sqrt(2.0);
    const struct {
        const char* what;
        std::vector<pattern_rectangle> rects;
        std::vector<pattern_line> lines;
        size_t rectangles, lines_left;
        double covered;
    } cases[] = {
        {"a line on the bottom edge", {Rect(0, 0, 10, 5)}, {Line(2, 0, 6, 0)}, 0, 4, 30},
        {"a line past the top edge's end", {Rect(0, 0, 10, 5)}, {Line(8, 5, 7, 0)}, 0, 4, 35},
        {"a line only touching a corner", {Rect(0, 0, 10, 5)}, {Line(10, 0, 5, 0)}, 1, 1, 35},
        {"a line across, not along", {Rect(0, 0, 10, 5)}, {Line(5, -2, 0, 9)}, 1, 1, 39},
        {"a line of another line type", {Rect(0, 0, 10, 5)}, {Line(2, 0, 6, 0, 1)}, 1, 1, 36},
        {"two rectangles sharing an edge", {Rect(0, 0, 10, 5), Rect(10, 0, 10, 5)}, {}, 0, 5, 55},
        {"two rectangles apart", {Rect(0, 0, 10, 5), Rect(20, 0, 10, 5)}, {}, 2, 0, 60},
        {"a turned rectangle and a line on an edge", {Rect(100, 100, 10 * r2, 5 * r2, kPi / 4)},
         {Line(102, 102, 4, 4)}, 0, 4, 30 * r2},
        {"a chain of three, the middle one far from the line", {Rect(0, 0, 10, 5), Rect(10, 0, 10, 5), Rect(20, 0, 10, 5)},
         {Line(25, 5, 10, 0)}, 0, 6, 85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cadreader::PatternRecogniser r;
        for (const pattern_rectangle& q : c.rects) r.AddRectangle(q);
        for (pattern_line l : c.lines) {
            l.Normalise();
            r.AddLine(l);
        }
        r.JoinRectangleEdges();
        EXPECT_EQ(r.Rectangles().Size(), c.rectangles);
        EXPECT_EQ(r.Lines().GetCount(), c.lines_left);
        const std::vector<std::array<double, 5>> pieces = PiecesOf(r);
        double total = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            total += std::hypot(pieces[i][2] - pieces[i][0], pieces[i][3] - pieces[i][1]);
            for (size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_LT(Shared(pieces[i], pieces[j]), 1e-4) << "records " << i << " and " << j;
        }
        EXPECT_NEAR(total, c.covered, 1e-4 * c.covered);
    }
}

TEST(JoinMaps, LineJoins) {
    struct Case {
        const char* what;
        std::vector<pattern_line> in;
        std::vector<std::array<float, 4>> out;  // start x, y, dx, dy
    } cases[] = {
        {"identical", {Line(0, 0, 10, 0), Line(0, 0, 10, 0)}, {{0, 0, 10, 0}}},
        {"absorbed", {Line(0, 0, 10, 0), Line(2, 0, 3, 0)}, {{0, 0, 10, 0}}},
        {"touching", {Line(0, 0, 5, 0), Line(5, 0, 5, 0)}, {{0, 0, 10, 0}}},
        {"gap", {Line(0, 0, 5, 0), Line(5.001f, 0, 5, 0)}, {{0, 0, 5, 0}, {5.001f, 0, 5, 0}}},
        {"bridge", {Line(0, 0, 2, 0), Line(8, 0, 2, 0), Line(1, 0, 8, 0)}, {{0, 0, 10, 0}}},
        {"kinds", {Line(0, 0, 10, 0, 0), Line(0, 0, 10, 0, 1)}, {{0, 0, 10, 0}, {0, 0, 10, 0}}},
        {"degenerate", {Line(1, 1, 5e-7f, 5e-7f)}, {}},
        {"vertical down", {Line(3, 9, 0, -4)}, {{3, 5, 0, 4}}},
        {"right to left", {Line(9, 1, -4, 0)}, {{5, 1, 4, 0}}},
        {"slope 2", {Line(0, 0, 1, 2), Line(0.5f, 1, 1, 2)}, {{0, 0, 1.5f, 3}}},
        {"slope -2", {Line(0, 0, 1, -2), Line(0.5f, -1, 1, -2)}, {{0, 0, 1.5f, -3}}},
        // Far from the origin the offset's float steps decide, not 1e-6.
        {"far diagonal", {Line(10000, 10000, 100, 100), Line(10100, 10100, 50, 50)}, {{10000, 10000, 150, 150}}},
        // Offsets a hair apart on both sides of 1/64 (a step of the lookup's grid).
        {"grid edge", {Line(0, 0.015625f - 2e-7f, 10, 0), Line(5, 0.015625f + 2e-7f, 10, 0)}, {{0, 0.015625f, 15, 0}}},
        // The upper end of the join lies 4e-7 further left: the line starts there.
        {"grid edge vertical", {Line(-0.015625f + 2e-7f, 0, 0, 10), Line(-0.015625f - 2e-7f, 5, 0, 10)},
         {{-0.015625f, 15, 0, -15}}},
        // Offsets past the grid, and a reach over many of its steps.
        {"very far", {Line(0, 2e9f, 1000, 0), Line(512, 2e9f, 1000, 0)}, {{0, 2e9f, 1512, 0}}},
        {"steep far", {Line(1000, 0, 1, 1000), Line(1000.5f, 500, 1, 1000)}, {{1000, 0, 1.5f, 1500}}},
    };
    for (const Case& c : cases) {
        CFuncLinesMap m;
        for (pattern_line l : c.in) {
            l.Normalise();
            m.AddLine(l);
        }
        std::vector<pattern_line> got = LinesOf(m);
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        EXPECT_EQ(m.GetCount(), c.out.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].start.x, c.out[i][0], 1e-3) << c.what;
            EXPECT_NEAR(got[i].start.y, c.out[i][1], 1e-3) << c.what;
            EXPECT_NEAR(got[i].dx, c.out[i][2], 1e-3) << c.what;
            EXPECT_NEAR(got[i].dy, c.out[i][3], 1e-3) << c.what;
        }
    }
    CFuncLinesMap empty;
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_FLOAT_EQ(empty.GetMinPoint().x, 0);
    EXPECT_FLOAT_EQ(empty.GetMaxPoint().y, 0);
}

TEST(JoinMaps, ArcJoins) {
    const float d = kPi / 180;
    struct Case {
        const char* what;
        std::vector<pattern_arc> in;
        std::vector<std::array<float, 2>> out;  // start, sweep (degrees)
    } cases[] = {
        {"half circles", {Arc(0, 0, 5, 0, kPi), Arc(0, 0, 5, kPi, kPi)}, {{0, 360}}},
        {"seam", {Arc(0, 0, 5, 350 * d, 20 * d), Arc(0, 0, 5, 5 * d, 20 * d)}, {{-10, 35}}},
        {"absorbed", {Arc(0, 0, 5, 0, 90 * d), Arc(0, 0, 5, 10 * d, 20 * d)}, {{0, 90}}},
        {"same start", {Arc(0, 0, 5, 10 * d, 20 * d), Arc(0, 0, 5, 10 * d, 50 * d)}, {{10, 50}}},
        {"small gap", {Arc(0, 0, 5, 0, 30 * d), Arc(0, 0, 5, 30 * d + 0.0005f, 30 * d)}, {{0, 60}}},
        {"large gap", {Arc(0, 0, 5, 0, 30 * d), Arc(0, 0, 5, 31 * d, 30 * d)}, {{0, 30}, {31, 30}}},
        {"other centre", {Arc(0, 0, 5, 0, 90 * d), Arc(0.00001f, 0, 5, 45 * d, 90 * d)}, {{0, 90}, {45, 90}}},
        {"other radius", {Arc(0, 0, 5, 0, 90 * d), Arc(0, 0, 5.0002f, 45 * d, 90 * d)}, {{0, 90}, {45, 90}}},
        {"kinds", {Arc(0, 0, 5, 0, 90 * d, 0), Arc(0, 0, 5, 45 * d, 90 * d, 1)}, {{0, 90}, {45, 90}}},
    };
    for (const Case& c : cases) {
        CFuncArcsMap m;
        for (pattern_arc a : c.in) {
            a.Normalise();
            m.AddArc(a);
        }
        std::vector<pattern_arc> got = ArcsOf(m);
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        EXPECT_EQ(m.GetCount(), c.out.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].start / d, c.out[i][0], 0.01) << c.what;
            EXPECT_NEAR(got[i].sweep / d, c.out[i][1], 0.05) << c.what;
        }
    }
}

// Two touching arcs of a small circle far from the origin (218 to 281 and
// 281 to 341 degrees, r 1.949 at (3580.773, -2487.838)): the joined arc
// starts where the first one starts, on its radius. Worked out again from
// the first arc's start point in floats, it started 0.007 degrees off, its
// radius 1e-4 off.
TEST(JoinMaps, JoinedArcsKeepTheFirstArcsStartAndRadius) {
    const float d = kPi / 180;
    for (const bool swapped : {false, true}) {
        CFuncArcsMap m;
        pattern_arc first = Arc(3580.773f, -2487.838f, 1.949f, 218 * d, 63 * d);
        pattern_arc second = Arc(3580.773f, -2487.838f, 1.949f, 281 * d, 60 * d);
        first.Normalise();
        second.Normalise();
        m.AddArc(swapped ? second : first);
        m.AddArc(swapped ? first : second);
        const std::vector<pattern_arc> got = ArcsOf(m);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_FLOAT_EQ(got[0].radius, 1.949f);
        EXPECT_NEAR(got[0].start / d, 218 - 360, 1e-4);
        EXPECT_NEAR(got[0].sweep / d, 123, 1e-4);
    }
}

// A mirrored arc (a clockwise sweep) beside an arc of the same circle: the
// two join across the seam into one half circle, and a lone mirrored arc is
// held with a positive sweep. Turned round only after the join, the
// mirrored quarter was swallowed by its neighbour.
TEST(JoinMaps, MirroredArcsJoinAndAreHeldCounterClockwise) {
    const float d = kPi / 180;
    CFuncArcsMap both;
    both.AddArc(Arc(10, 0, 1, 0, 90 * d));
    both.AddArc(Arc(10, 0, 1, 0, -90 * d));  // 270 to 360 degrees, drawn clockwise
    std::vector<pattern_arc> got = ArcsOf(both);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].start / d, -90, 0.01);
    EXPECT_NEAR(got[0].sweep / d, 180, 0.05);
    CFuncArcsMap lone;
    lone.AddArc(Arc(10, 0, 1, 0, -90 * d));
    got = ArcsOf(lone);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].start / d, -90, 0.01);
    EXPECT_NEAR(got[0].sweep / d, 90, 0.05);
}

// Pieces of one line that touch at one drawn point, as the two roads make
// them from doubles: the DrawPort road as a float start and a float step
// (worked out in doubles), the own readers from two float ends. The end
// found again as start plus step is off by the rounding of the larger of
// the piece's coordinates, not of the point where the pieces meet: near
// y = -30.45 on a line at x = -3994.7 the pieces stayed two, and so did a
// horizontal line's pieces meeting at x = 42.37 from x = -417.68.
TEST(JoinMaps, TouchingPiecesJoinWhateverTheRoundingOfTheirEnds) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 4>> in;  // x1 y1 x2 y2
        size_t want;
    };
    const double y = 599.9258662351906, x = -3994.703172697431;
    const std::vector<Case> cases = {
        {"horizontal",
         {{355.7673146901195, y, 109.42086494685668, y},
          {-7.381910570699745, y, -417.67803415309504, y},
          {122.67615462035212, y, 42.37162556201281, y},
          {199.41743773794235, y, 345.7071760863297, y},
          {218.54191856146485, y, 386.80605581231134, y},
          {-130.28569953792527, y, 42.37162556201281, y}},
         1},
        {"vertical",
         {{x, -30.451281145768007, x, 87.70618726946577},
          {x, -30.451281145768007, x, -488.76336828189596},
          {x, -1002.4030081238265, x, -1027.5123295551139},
          {x, -732.424686278936, x, -470.6930039433189},
          {x, -1027.5123295551139, x, -962.2550404171315},
          {x, -631.3698095961863, x, -962.2550404171315},
          {x, -1027.5123295551139, x, -1002.4030081238265}},
         1},
        {"slanted, far out",
         {{-1774.0495870930079, 9542.087874189241, -1659.710384054003, 9814.432360299563},
          {-1790.514056550553, 9502.871163259706, -1802.4040258588773, 9474.550451770765},
          {-2703.905231380712, 7327.265216085458, -2752.5353719862396, 7211.433110380058},
          {-2342.485206787566, 8188.131377923426, -2137.5220267905315, 8676.33306592004},
          {-2071.040316532654, 8834.685815761582, -1809.5598918167584, 9457.505898501413},
          {-2498.6482354898053, 7816.166744001372, -2281.8984995358724, 8332.442823280888},
          {-1790.514056550553, 9502.871163259706, -1763.8286805455818, 9566.433045987324},
          {-2342.485206787566, 8188.131377923426, -2752.5353719862396, 7211.433110380058},
          {-1809.5598918167584, 9457.505898501413, -1802.4040258588773, 9474.550451770765},
          {-2574.6102604255416, 7635.232837736823, -2585.8212315344053, 7608.529431693319}},
         2},
    };
    for (const Case& c : cases) {
        for (const bool step : {true, false}) {
            CFuncLinesMap m;
            for (const auto& q : c.in) {
                pattern_line l;
                if (step) {
                    l = Line(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2] - q[0]),
                             static_cast<float>(q[3] - q[1]));
                } else {
                    const float x1 = static_cast<float>(q[0]), y1 = static_cast<float>(q[1]);
                    l = Line(x1, y1, static_cast<float>(q[2]) - x1, static_cast<float>(q[3]) - y1);
                }
                l.Normalise();
                m.AddLine(l);
            }
            EXPECT_EQ(LinesOf(m).size(), c.want) << c.what << (step ? ", a start and a step" : ", two ends");
        }
    }
}

// Pieces of slanted lines and arcs of circles at drawn (decimal)
// coordinates, which floats do not hold exactly: the pieces of one line or
// circle join, by the distance of their ends (or centres) from the held
// one, as the integer cases above do.
TEST(JoinMaps, DecimalCoordinatesJoin) {
    struct Case {
        const char* what;
        std::vector<std::array<float, 4>> in;  // x1 y1 x2 y2
        size_t want;
        float length;  // of the longest record
    };
    const std::vector<Case> cases = {
        {"contained", {{1432.2f, 1192.6f, 1484.9f, 1174.1f}, {1437.47f, 1190.75f, 1442.74f, 1188.9f}}, 1, 55.853f},
        {"touching", {{1177.2f, 1897.3f, 1197.4f, 1966.2f}, {1197.4f, 1966.2f, 1217.6f, 2035.1f}}, 1, 143.6f},
        {"identical", {{1007.9f, 1370.6f, 1073.6f, 1286.9f}, {1073.6f, 1286.9f, 1007.9f, 1370.6f}}, 1, 106.406f},
        // A block's line turned a quarter in floats: dx 3e-6, not vertical.
        {"nearly vertical", {{1.5f, 2.5f, 1.5000030f, 42.5f}, {1.5f, 22.5f, 1.5f, 52.5f}}, 1, 50},
        {"nearly vertical the other way", {{1.5000030f, 2.5f, 1.5f, 42.5f}, {1.5f, 52.5f, 1.5f, 22.5f}}, 1, 50},
        // Parallel lines a hundredth apart stay apart at these coordinates.
        {"parallel", {{1432.2f, 1192.6f, 1484.9f, 1174.1f}, {1432.21f, 1192.6f, 1484.91f, 1174.1f}}, 2, 55.853f},
        {"far", {{91432.25f, 51192.6f, 91484.9f, 51174.15f}, {91450.8f, 51186.0996f, 91520.0f, 51161.85f}}, 1, 92.98f},
    };
    for (const Case& c : cases) {
        CFuncLinesMap m;
        for (const auto& q : c.in) {
            pattern_line l = Line(q[0], q[1], q[2] - q[0], q[3] - q[1]);
            l.Normalise();
            m.AddLine(l);
        }
        std::vector<pattern_line> got = LinesOf(m);
        ASSERT_EQ(got.size(), c.want) << c.what;
        float longest = 0;
        for (const pattern_line& l : got) longest = std::max(longest, std::hypot(l.dx, l.dy));
        EXPECT_NEAR(longest, c.length, 2e-2) << c.what;
    }
    // A block arc turned half a turn and the same circle's arc drawn over
    // half of it: the centres lie float steps apart.
    const float d = kPi / 180;
    CFuncArcsMap arcs;
    arcs.AddArc(Arc(-33.694f, 6.987f, 24.471f, 239.38381f * d, 26.90442f * d));
    arcs.AddArc(Arc(-33.694003f, 6.9870033f, 24.471f, 252.83602f * d, 23.45221f * d));
    std::vector<pattern_arc> got = ArcsOf(arcs);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].sweep / d, 276.28823f - 239.38381f, 0.01);
    // Centres 1e-5 apart at radius 5 near the origin are two circles.
    CFuncArcsMap apart;
    apart.AddArc(Arc(0, 0, 5, 0, kPi / 2));
    apart.AddArc(Arc(0.00001f, 0, 5, kPi / 4, kPi / 2));
    EXPECT_EQ(ArcsOf(apart).size(), 2u);
}

// Dashes of one 45 degree line as a hatch pattern draws them: short pieces
// with float ends a few steps off, each key made apart from the others
// (their directions part by more than a short piece's tolerance over the
// gaps), two of them equal. Every dash is written, once, and none joins
// across a gap.
TEST(JoinMaps, DashesWithEqualKeysAreAllWritten) {
    const std::vector<std::array<float, 4>> dashes = {
        {74.000000f, 0.000001f, 76.000000f, 2.000001f},  {76.999992f, 3.000006f, 79.000008f, 4.999996f},
        {80.000000f, 6.000001f, 82.000008f, 7.999996f},  {83.000008f, 8.999995f, 85.000008f, 10.999995f},
        {86.000000f, 12.000001f, 88.000000f, 14.000001f}, {89.000000f, 15.000001f, 91.000008f, 16.999996f},
        {91.999992f, 18.000006f, 94.000008f, 19.999990f}, {95.000000f, 21.000002f, 97.000008f, 22.999996f},
        {97.999992f, 24.000006f, 99.999992f, 26.000006f},
    };
    CFuncLinesMap m;
    for (const auto& q : dashes) {
        pattern_line l = Line(q[0], q[1], q[2] - q[0], q[3] - q[1]);
        l.Normalise();
        m.AddLine(l);
    }
    std::vector<pattern_line> got = LinesOf(m);
    EXPECT_EQ(m.GetCount(), dashes.size());
    ASSERT_EQ(got.size(), dashes.size());
    std::vector<float> starts;
    for (const pattern_line& l : got) {
        EXPECT_NEAR(std::hypot(l.dx, l.dy), 2 * std::sqrt(2.0f), 1e-4);
        starts.push_back(std::min(l.start.x, l.start.x + l.dx));
    }
    std::sort(starts.begin(), starts.end());
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], 74.0f + 3 * i, 1e-4) << i;
}

// Pieces of one slanted line drawn near the origin and moved 9e4 out before
// they join: a piece 2.4 long there has a direction good to 3e-3 only, more
// than the angle tolerance, and still lies on the line by its ends.
TEST(JoinMaps, ShortPiecesFarOutJoinByTheirEnds) {
    const double pieces[][4] = {
        {-148.44, 596.58, -152.48, 599.06}, {-151.47, 598.44, -149.45, 597.2}, {-149.45, 597.2, -151.47, 598.44},
        {-159.55, 603.4, -151.47, 598.44},  {-150.46, 597.82, -154.5, 600.3},
    };
    for (const double dx : {0.0, 13958.0}) {
        const double dy = dx == 0 ? 0.0 : 89878.0;
        CFuncLinesMap m;
        for (const auto& q : pieces) {
            const float x1 = static_cast<float>(q[0] + dx), y1 = static_cast<float>(q[1] + dy);
            const float x2 = static_cast<float>(q[2] + dx), y2 = static_cast<float>(q[3] + dy);
            pattern_line l = Line(x1, y1, x2 - x1, y2 - y1);
            l.Normalise();
            m.AddLine(l);
        }
        std::vector<pattern_line> got = LinesOf(m);
        ASSERT_EQ(got.size(), 1u) << "moved by " << dx;
        EXPECT_NEAR(std::hypot(got[0].dx, got[0].dy), std::hypot(159.55 - 148.44, 603.4 - 596.58), 0.03) << dx;
    }
}

// Pieces of one line at very different distances from the
// origin get keys a little apart (the slope is not exact in floats); a line
// that matches two of them joins with the pieces of both, and a line drawn
// twice comes out once.
TEST(JoinMaps, PiecesUnderKeysApartJoin) {
    struct Case {
        const char* what;
        std::vector<std::array<float, 4>> in;  // x1 y1 x2 y2
        size_t want;
    };
    const std::vector<Case> cases = {
        {"join3", {{387, -888, 1812, -4308}, {97, -192, 147, -312}, {1237, -2928, 2042, -4860}}, 2},
        {"dup3", {{387, -888, 1812, -4308}, {97, -192, 147, -312}, {387, -888, 1812, -4308}}, 2},
        {"short piece first", {{97, -192, 147, -312}, {387, -888, 1812, -4308}, {1237, -2928, 2042, -4860}}, 2},
    };
    for (const Case& c : cases) {
        CFuncLinesMap m;
        for (const auto& q : c.in) {
            pattern_line l = Line(q[0], q[1], q[2] - q[0], q[3] - q[1]);
            l.Normalise();
            m.AddLine(l);
        }
        std::vector<pattern_line> got = LinesOf(m);
        EXPECT_EQ(got.size(), c.want) << c.what;
        EXPECT_EQ(m.GetCount(), c.want) << c.what;
        // Whatever the records, no two of them overlap on x.
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t j = i + 1; j < got.size(); ++j) {
                float a0 = got[i].start.x, a1 = a0 + got[i].dx, b0 = got[j].start.x, b1 = b0 + got[j].dx;
                EXPECT_TRUE(std::max(a0, a1) < std::min(b0, b1) || std::max(b0, b1) < std::min(a0, a1))
                    << c.what << ": records " << i << " and " << j << " overlap";
            }
    }
}

// Seeded: pieces of a few lines of integer direction, short ones near the
// origin and long ones far out, in any order. The judge is the union of the
// pieces' parameter intervals, worked out on integers apart from the map:
// the records are as many as the union's intervals and as long.
TEST(JoinMaps, FarAndNearPiecesJoinToTheUnion) {
    static const int dirs[][2] = {{5, -12}, {3, 4}, {-7, 3}, {12, 5}, {1, 3}, {9, -2}};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const auto& d = dirs[seed % 6];
        const int ox = static_cast<int>(rng() % 200) - 100, oy = static_cast<int>(rng() % 200) - 100;
        std::vector<std::pair<int, int>> pieces;  // parameters, first < second
        for (int i = 0; i < 8; ++i) {
            const bool far = rng() % 2;
            const int a = far ? 100 + static_cast<int>(rng() % 300) : static_cast<int>(rng() % 20);
            const int len = far ? 1 + static_cast<int>(rng() % 150) : 1 + static_cast<int>(rng() % 5);
            pieces.push_back({a, a + len});
        }
        CFuncLinesMap m;
        for (auto [a, b] : pieces) {
            pattern_line l = Line(static_cast<float>(ox + a * d[0]), static_cast<float>(oy + a * d[1]),
                                  static_cast<float>((b - a) * d[0]), static_cast<float>((b - a) * d[1]));
            l.Normalise();
            m.AddLine(l);
        }
        std::sort(pieces.begin(), pieces.end());
        std::vector<std::pair<int, int>> merged;
        for (auto p : pieces) {
            if (!merged.empty() && p.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, p.second);
            else
                merged.push_back(p);
        }
        std::vector<pattern_line> got = LinesOf(m);
        ASSERT_EQ(got.size(), merged.size()) << "seed " << seed;
        double want = 0, have = 0;
        for (auto p : merged) want += (p.second - p.first) * std::hypot(d[0], d[1]);
        for (const pattern_line& l : got) have += std::hypot(l.dx, l.dy);
        EXPECT_NEAR(have, want, 1e-5 * want) << "seed " << seed;
    }
}

// Random collinear pieces (on slanted and far lines too) and co-circular
// arcs join into exactly the union of their intervals, whatever the order.
TEST(JoinMaps, JoinsEqualTheUnionOfIntervals) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> u(0, 1);
    for (int round = 0; round < 60; ++round) {
        // A line through (ox, oy) with an integer direction, pieces at whole
        // parameters: every end is exact in floats, as drawn coordinates are.
        static const int dirs[][2] = {{1, 0}, {0, 1}, {3, 4}, {4, -3}, {5, 12}, {-8, 15}, {1, 1}, {1, -1}};
        float cx = static_cast<float>(dirs[round % 8][0]), cy = static_cast<float>(dirs[round % 8][1]);
        float ox = round % 3 == 0 ? 5000 : 10, oy = round % 3 == 0 ? -3000 : 20;
        std::vector<std::pair<float, float>> pieces;
        for (int i = 0; i < 12; ++i) {
            float a = std::floor(u(rng) * 40), b = a + 1 + std::floor(u(rng) * 6);
            pieces.push_back({a, b});
        }
        CFuncLinesMap m;
        for (auto [a, b] : pieces) {
            pattern_line l = Line(ox + a * cx, oy + a * cy, (b - a) * cx, (b - a) * cy);
            if (u(rng) < 0.5f) l = Line(ox + b * cx, oy + b * cy, (a - b) * cx, (a - b) * cy);
            l.Normalise();
            m.AddLine(l);
        }
        std::sort(pieces.begin(), pieces.end());
        std::vector<std::pair<float, float>> merged;
        for (auto p : pieces) {
            if (!merged.empty() && p.first <= merged.back().second) merged.back().second = std::max(merged.back().second, p.second);
            else merged.push_back(p);
        }
        std::vector<pattern_line> got = LinesOf(m);
        ASSERT_EQ(got.size(), merged.size()) << "round " << round;
        std::vector<float> want, have;
        for (auto p : merged) want.push_back((p.second - p.first) * std::hypot(cx, cy));
        for (const pattern_line& l : got) have.push_back(std::hypot(l.dx, l.dy));
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(have[i], want[i], 1e-3 * want[i]) << "round " << round;
    }
    for (int round = 0; round < 60; ++round) {
        // Arcs by whole degrees on one circle, across the seam too.
        std::vector<std::pair<int, int>> pieces;  // start, end in degrees, end > start
        for (int i = 0; i < 6; ++i) {
            int a = static_cast<int>(u(rng) * 360), w = 1 + static_cast<int>(u(rng) * 60);
            pieces.push_back({a, a + w});
        }
        CFuncArcsMap m;
        for (auto [a, b] : pieces) {
            pattern_arc arc = Arc(100, -40, 25, a * kPi / 180, (b - a) * kPi / 180);
            arc.Normalise();
            m.AddArc(arc);
        }
        // Brute force: which whole degrees are covered (seam wraps).
        std::vector<bool> covered(360, false);
        for (auto [a, b] : pieces)
            for (int x = a; x < b; ++x) covered[static_cast<size_t>(x % 360)] = true;
        int runs = 0, total = 0;
        for (int x = 0; x < 360; ++x) {
            total += covered[static_cast<size_t>(x)];
            if (covered[static_cast<size_t>(x)] && !covered[static_cast<size_t>((x + 359) % 360)]) ++runs;
        }
        if (total == 360) runs = 1;
        std::vector<pattern_arc> got = ArcsOf(m);
        ASSERT_EQ(static_cast<int>(got.size()), runs) << "round " << round;
        float sweep = 0;
        for (const pattern_arc& a : got) sweep += a.sweep;
        EXPECT_NEAR(sweep * 180 / kPi, total, 0.05) << "round " << round;
    }
}

}  // namespace
