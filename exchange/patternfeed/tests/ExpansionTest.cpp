#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "exchange/patternfeed/PatternExpansion.h"
#include "exchange/patternfeed/tests/SptBuilder.h"

namespace {

using namespace patternfeed;
using sptbuild::File;
using sptbuild::Make;
using sptbuild::Rec;

constexpr float kPi = 3.14159265f;

// A delivered record: type 1, 4 or 5 with its first three values.
struct Out {
    int type;
    float x, y, v0, v1, v2;
};

std::vector<Out> Expand(const std::vector<Rec>& recs, PatternList* keep = nullptr) {
    const std::string bytes = File(recs);
    PatternList list;
    EXPECT_TRUE(ReadSpt(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), list));
    EXPECT_TRUE(ExpandPatterns(list));
    std::vector<Out> out;
    SptPatternRecord r;
    for (std::size_t i = 1; i <= list.Count(); ++i) {
        list.Read(i, r);
        if (r.type == 1 || r.type == 4 || r.type == 5) out.push_back({r.type, r.x, r.y, r.values[0], r.values[1], r.values[2]});
    }
    if (keep) *keep = std::move(list);
    return out;
}

void ExpectLine(const Out& o, float x1, float y1, float x2, float y2) {
    EXPECT_EQ(o.type, 4);
    EXPECT_NEAR(o.x, x1, 1e-5);
    EXPECT_NEAR(o.y, y1, 1e-5);
    EXPECT_NEAR(o.x + o.v0, x2, 1e-5);
    EXPECT_NEAR(o.y + o.v1, y2, 1e-5);
}

void ExpectArc(const Out& o, float cx, float cy, float r, float start, float sweep) {
    EXPECT_EQ(o.type, 5);
    EXPECT_NEAR(o.x, cx, 1e-5);
    EXPECT_NEAR(o.y, cy, 1e-5);
    EXPECT_NEAR(o.v0, r, 1e-5);
    EXPECT_NEAR(o.v1, start, 1e-5);
    EXPECT_NEAR(o.v2, sweep, 1e-5);
}

TEST(Expansion, RectanglesAndTriangle) {
    PatternList list;
    auto out = Expand({Make(14, 0, 0, {10, -4, 0})}, &list);
    ASSERT_EQ(out.size(), 4u);
    ExpectLine(out[0], -5, -2, 5, -2);
    ExpectLine(out[1], 5, -2, 5, 2);
    ExpectLine(out[2], 5, 2, -5, 2);
    ExpectLine(out[3], -5, 2, -5, -2);
    EXPECT_EQ(list.TypeAt(1), 17);
    // Placed by its corner, turned a quarter: the far corner is at (-2+1, 4+1).
    out = Expand({Make(3, 1, 1, {4, 2, kPi / 2})});
    ASSERT_EQ(out.size(), 4u);
    ExpectLine(out[0], 1, 1, 1, 5);
    ExpectLine(out[2], -1, 5, -1, 1);
    out = Expand({Make(21, 0, 0, {4, 3, 0})});
    ASSERT_EQ(out.size(), 3u);
    ExpectLine(out[0], -2, 0, 2, 0);
    ExpectLine(out[1], 2, 0, 0, 3);
    ExpectLine(out[2], 0, 3, -2, 0);
}

TEST(Expansion, ObroundsAndRoundedRectangles) {
    auto out = Expand({Make(6, 0, 0, {4, 6, 0}, kShapeOption)});
    ASSERT_EQ(out.size(), 2u);
    ExpectArc(out[0], 0, 0, 4, 0, kPi);
    ExpectArc(out[1], 0, 0, 4, kPi, kPi);
    out = Expand({Make(6, 0, 0, {4, 6, 0})});  // length between the end centres: 10 overall
    ASSERT_EQ(out.size(), 4u);
    ExpectLine(out[0], -2, -3, 2, -3);
    ExpectLine(out[1], 2, 3, -2, 3);
    ExpectArc(out[2], 2, 0, 3, -kPi / 2, kPi);
    ExpectArc(out[3], -2, 0, 3, kPi / 2, kPi);

    out = Expand({Make(20, 0, 0, {4, 2, 0, 0}, kShapeOption)});
    ASSERT_EQ(out.size(), 4u);  // the corner arcs of radius 0 are dropped
    for (const Out& o : out) EXPECT_EQ(o.type, 4);
    out = Expand({Make(20, 10, 0, {4, 2, 0, 1})});  // sizes between corner centres
    ASSERT_EQ(out.size(), 8u);
    ExpectLine(out[0], 8, -2, 12, -2);
    ExpectLine(out[1], 13, -1, 13, 1);
    ExpectLine(out[2], 12, 2, 8, 2);
    ExpectLine(out[3], 7, 1, 7, -1);
    ExpectArc(out[4], 12, -1, 1, -kPi / 2, kPi / 2);
    ExpectArc(out[5], 12, 1, 1, 0, kPi / 2);
    ExpectArc(out[6], 8, 1, 1, kPi / 2, kPi / 2);
    ExpectArc(out[7], 8, -1, 1, kPi, kPi / 2);
}

TEST(Expansion, FlatsNotchCornerSlot) {
    auto out = Expand({Make(15, 0, 0, {2, 2, 0}), Make(16, 0, 0, {2, 3, 0})});
    ASSERT_EQ(out.size(), 4u);
    ExpectArc(out[0], 0, 0, 2, 0, kPi);
    ExpectArc(out[3], 0, 0, 2, kPi, kPi);
    out = Expand({Make(15, 0, 0, {2, 1, 0})});
    ASSERT_EQ(out.size(), 2u);
    ExpectLine(out[0], -std::sqrt(3.0f), -1, std::sqrt(3.0f), -1);
    ExpectArc(out[1], 0, 0, 2, -kPi / 6, 4 * kPi / 3);
    out = Expand({Make(16, 0, 0, {2, 1, 0})});
    ASSERT_EQ(out.size(), 4u);
    ExpectLine(out[0], -std::sqrt(3.0f), -1, std::sqrt(3.0f), -1);
    ExpectLine(out[1], std::sqrt(3.0f), 1, -std::sqrt(3.0f), 1);
    ExpectArc(out[2], 0, 0, 2, -kPi / 6, kPi / 3);
    // A V notch stored with opening 0 opens a right angle: arms at 45 degrees.
    out = Expand({Make(9, 0, 0, {2, 0, 0, 0, 0})});
    ASSERT_EQ(out.size(), 2u);
    ExpectLine(out[0], 2, 0, 0, 2);
    ExpectLine(out[1], 0, -2, 2, 0);
    out = Expand({Make(8, 0, 0, {1, 1, 2, 3, 0})});
    ASSERT_EQ(out.size(), 2u);
    ExpectLine(out[0], 1, 1, 1, -2);
    ExpectLine(out[1], -1, 1, 1, 1);
    out = Expand({Make(2, 0, 0, {10, 0, kPi / 2, 2})});
    ASSERT_EQ(out.size(), 4u);
    ExpectArc(out[0], 0, 0, 9, 0, kPi / 2);
    ExpectArc(out[1], 0, 0, 11, kPi / 2, -kPi / 2);
    ExpectArc(out[2], 10, 0, 1, -kPi, kPi);
    ExpectArc(out[3], 0, 10, 1, kPi / 2, kPi);
    out = Expand({Make(2, 0, 0, {10, 0, kPi / 2, 2}, kInnerEdge)});
    ExpectArc(out[0], 0, 0, 10, 0, kPi / 2);
}

TEST(Expansion, EllipseArcsMeetOnTheEllipse) {
    PatternList list;
    auto out = Expand({Make(25, 1, 2, {8, 4, 0.3f, 4})}, &list);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(list.TypeAt(1), 25);
    auto endOf = [](const Out& o) { return Pt{o.x + o.v0 * std::cos(o.v1 + o.v2), o.y + o.v0 * std::sin(o.v1 + o.v2)}; };
    auto startOf = [](const Out& o) { return Pt{o.x + o.v0 * std::cos(o.v1), o.y + o.v0 * std::sin(o.v1)}; };
    for (std::size_t k = 0; k < 4; ++k) {
        const Pt e = endOf(out[k]), s = startOf(out[(k + 1) % 4]);
        EXPECT_NEAR(e.x, s.x, 1e-4) << k;
        EXPECT_NEAR(e.y, s.y, 1e-4) << k;
        EXPECT_GT(out[k].v2, 0) << k;
        // Every end lies on the ellipse of half axes 4 and 2 turned by 0.3.
        const float dx = e.x - 1, dy = e.y - 2, c = std::cos(0.3f), sn = std::sin(0.3f);
        const float u = dx * c + dy * sn, v = -dx * sn + dy * c;
        EXPECT_NEAR(u * u / 16 + v * v / 4, 1, 1e-4) << k;
    }
    EXPECT_TRUE(Expand({Make(25, 0, 0, {8, 4, 0, 0})}).empty());
    EXPECT_EQ(Expand({Make(25, 0, 0, {8, 4, 0, 5000})}).size(), 180u);
}

TEST(Expansion, ArcThroughThreePoints) {
    ArcSeg a = ArcThrough({1, 0}, {0, 1}, {-1, 0});
    EXPECT_NEAR(a.r, 1, 1e-6);
    EXPECT_NEAR(a.sweep, kPi, 1e-5);
    a = ArcThrough({-1, 0}, {0, 1}, {1, 0});  // clockwise over the top
    EXPECT_NEAR(a.start, kPi, 1e-5);
    EXPECT_NEAR(a.sweep, -kPi, 1e-5);
    a = ArcThrough({0, 0}, {1, 1}, {2, 2});
    EXPECT_EQ(a.r, -1);
    EXPECT_EQ(a.sweep, 2 * kPi);
}

TEST(Expansion, Arrays) {
    // Linear, count 2.5: three copies of a circle.
    auto out = Expand({Make(10, 0, 0, {3, 1, 2.5f}, 0x1, 2), Make(1, 0, 0, {1}, kBaseOnly)});
    ASSERT_EQ(out.size(), 4u);  // the base copy at its own place, then three
    EXPECT_EQ(out[1].x, 0);
    EXPECT_EQ(out[3].x, 6);
    EXPECT_EQ(out[3].y, 2);
    // Grid of 2 x 3 turned a quarter.
    out = Expand({Make(11, 0, 0, {2, 5, 2, 3, kPi / 2}, 0x1, 2), Make(1, 0, 0, {1}, kBaseOnly)});
    ASSERT_EQ(out.size(), 7u);
    EXPECT_NEAR(out[6].x, -10, 1e-5);  // row 1, column 2: along (0,2), across (-5,0) twice
    EXPECT_NEAR(out[6].y, 2, 1e-5);
    // Full circle of 4, unturned rectangles at quarter turns from the start angle.
    out = Expand({Make(12, 0, 0, {10, 0, 4, 0, 0, 0}, 0x1, 2), Make(14, 0, 0, {2, 2, 0}, kBaseOnly)});
    ASSERT_EQ(out.size(), 20u);
    ExpectLine(out[8], -1, 9, 1, 9);  // copy 2 at (0, 10), its first side
    // Turning copies: a rectangle base turns, a line base does not.
    out = Expand({Make(12, 0, 0, {10, 0, 4, 0, 0, 1}, 0x1, 2), Make(14, 0, 0, {4, 2, 0}, kBaseOnly)});
    ExpectLine(out[8], 1, 8, 1, 12);  // copy 2 at (0, 10) turned by pi/2
    out = Expand({Make(12, 0, 0, {10, 0, 4, 0, 0, 1}, 0x1, 2), Make(4, 0, 0, {1, 0}, kBaseOnly)});
    ASSERT_EQ(out.size(), 5u);
    ExpectLine(out[2], 0, 10, 1, 10);
    // Arc array: three copies a quarter apart.
    out = Expand({Make(13, 0, 0, {5, 0, kPi / 2, 3}, 0x1, 2), Make(1, 0, 0, {1}, kBaseOnly)});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[3].x, -5, 1e-5);
    EXPECT_NEAR(out[3].y, 0, 1e-5);
}

TEST(Expansion, ArraysOfGroupsAndShapes) {
    // A group of a circle and a line, repeated twice along x by 10.
    PatternList list;
    auto out = Expand({Make(7, 0, 0, {2, 2}), Make(1, 1, 1, {1}, kGroupMember), Make(4, 2, 2, {1, 0}, kGroupMember),
                       Make(10, 0, 0, {10, 0, 2}, 0x1, 1)},
                      &list);
    // The members at their own places, then for each copy the members again
    // (copies of members stay at the members' own points).
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2].type, 1);
    EXPECT_EQ(out[3].type, 4);
    // A base that is not base-only stands at its own place and behind the array;
    // the rectangle copies are expanded when the walk reaches them at the end.
    out = Expand({Make(14, 0, 0, {2, 2, 0}), Make(10, 0, 0, {5, 0, 2}, 0x1, 1)}, &list);
    ASSERT_EQ(out.size(), 16u);
    ExpectLine(out[12], 4, -1, 6, -1);
    for (std::size_t i : {1, 2, 3, 8, 9}) EXPECT_EQ(list.TypeAt(i), 17) << i;
}

TEST(Expansion, OversizedArraysAreRefused) {
    for (const Rec& array : {Make(10, 0, 0, {1, 0, 2e6f}, 0x1, 2), Make(11, 0, 0, {1, 1, 2000, 2000, 0}, 0x1, 2),
                             Make(12, 0, 0, {1, 0, INFINITY}, 0x1, 2), Make(13, 0, 0, {1, 0, 0.1f, 1e9f}, 0x1, 2),
                             // Rows past the limit and no columns passed the product check and
                             // then walked every row (repro spt-timeout.bin).
                             Make(11, 0, 0, {1, 1, 3e9f, 0, 0}, 0x1, 2), Make(11, 0, 0, {1, 1, 0, 3e9f, 0}, 0x1, 2)}) {
        const std::string bytes = File({array, Make(1, 0, 0, {1}, kBaseOnly)});
        PatternList list;
        ASSERT_TRUE(ReadSpt(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), list));
        EXPECT_FALSE(ExpandPatterns(list)) << int(array.type);
    }
    // Arrays of arrays multiply: 1000 x 1000 x 1000 copies pass the limit per
    // array but not the file's (here lowered to keep the test short).
    const std::string bytes = File({Make(10, 0, 0, {1, 0, 1000}, 0x1, 2), Make(10, 0, 0, {0, 1, 1000}, 0x3, 3),
                                    Make(10, 0, 0, {0, 0, 1000}, 0x3, 4), Make(1, 0, 0, {1}, kBaseOnly)});
    PatternList list;
    ASSERT_TRUE(ReadSpt(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), list));
    EXPECT_FALSE(ExpandPatterns(list, 100'000));
    // A count that is no number places no copy: only the base at its place.
    EXPECT_EQ(Expand({Make(10, 0, 0, {1, 0, NAN}, 0x1, 2), Make(1, 0, 0, {1}, kBaseOnly)}).size(), 1u);
}

}  // namespace
