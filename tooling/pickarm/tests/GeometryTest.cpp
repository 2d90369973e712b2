// The plane values: tolerances, anchored resizing, growth, overlap and
// containment.
#include <gtest/gtest.h>

#include "tooling/pickarm/TkGeometry.h"

namespace {
using namespace pickarm;

void ExpectRect(const TkRect& r, float l, float b, float rt, float t) {
    EXPECT_FLOAT_EQ(r.Left(), l);
    EXPECT_FLOAT_EQ(r.Bottom(), b);
    EXPECT_FLOAT_EQ(r.Right(), rt);
    EXPECT_FLOAT_EQ(r.Top(), t);
}

TEST(TkPointTest, EqualityToleranceDistanceAndOrder) {
    // The tolerance lies between 5e-7 and 2e-6, and == and != must agree on it.
    EXPECT_TRUE(TkPoint(0, 0) == TkPoint(5e-7f, 0));
    EXPECT_FALSE(TkPoint(0, 0) != TkPoint(5e-7f, 0));
    EXPECT_FALSE(TkPoint(0, 0) == TkPoint(2e-6f, 0));
    EXPECT_TRUE(TkPoint(0, 0) != TkPoint(0, 2e-6f));
    const TkPoint a(0, 0);
    const TkPoint b(3, 4);
    EXPECT_EQ(a.Dist(b), 5.0f);
    // By x, then y.
    EXPECT_TRUE(TkPoint(1, 9) < TkPoint(2, 0));
    EXPECT_TRUE(TkPoint(1, 0) < TkPoint(1, 1));
    EXPECT_FALSE(TkPoint(1, 1) < TkPoint(1, 1));
    EXPECT_TRUE(TkPoint(2, 0) > TkPoint(1, 9));
    TkPoint p(1, 2);
    p += TkPoint(1, 1);
    p *= 2;
    p -= 1;
    // (1, 2) becomes (2, 3), then (4, 6), then (3, 5): a scalar applies to both coordinates.
    EXPECT_TRUE(p == TkPoint(3, 5));
    EXPECT_TRUE(-p == TkPoint(-3, -5));
}

TEST(TkRectTest, SizeKeepsTheNamedAnchor) {
    struct Case {
        GravType g;
        float l, b, r, t;
    };
    // (0, 0, 10, 5) resized to 20 by 9.
    const Case cases[] = {
        {GravCenter, -5, -2, 15, 7},      {GravTopMiddle, -5, -4, 15, 5},   {GravTopLeft, 0, -4, 20, 5},
        {GravTopRight, -10, -4, 10, 5},   {GravBottomMiddle, -5, 0, 15, 9}, {GravBottomLeft, 0, 0, 20, 9},
        {GravBottomRight, -10, 0, 10, 9}, {GravRightMiddle, -10, -2, 10, 7}, {GravLeftMiddle, 0, -2, 20, 7},
        {static_cast<GravType>(9), 0, 0, 10, 5},
    };
    // Width grows by 10 and height by 4. The centre anchor splits this into 5 and 2 per side; top
    // left keeps x 0 and y 5, so the bottom drops to -4. The unknown anchor 9 changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.g));
        TkRect r(0, 0, 10, 5);
        r.Size(20, 9, c.g);
        ExpectRect(r, c.l, c.b, c.r, c.t);
    }
    TkRect r(0, 0, 10, 5);
    float w = 0, h = 0;
    r.Size(&w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 5);
}

TEST(TkRectTest, GrowOverlapContainmentAndEquality) {
    TkRect g(0, 0, 10, 10);
    // The factor applies about the centre (5, 5): 10 wide becomes 20 wide, from -5 to 15.
    g.Grow(2);
    ExpectRect(g, -5, -5, 15, 15);
    const TkRect a(0, 0, 10, 10);
    // Rectangles that share just an edge overlap; a gap of 0.001 is enough to part them.
    EXPECT_EQ(a & TkRect(10, 0, 20, 10), 1);
    EXPECT_EQ(a & TkRect(10.001f, 0, 20, 10), 0);
    EXPECT_EQ(a & TkRect(0, -5, 10, -0.001f), 0);
    EXPECT_EQ(a & TkRect(2, 2, 3, 3), 1);
    // Unlike overlap, containment leaves out a point on the left edge.
    EXPECT_EQ(a.contain(TkPoint(0, 5)), 0);
    EXPECT_EQ(a.contain(TkPoint(0.01f, 5)), 1);
    // The two orders are not mirror images: < accepts an equal rectangle, > does not.
    EXPECT_EQ(a < a, 1);
    EXPECT_EQ(a > a, 0);
    EXPECT_EQ(a > TkRect(1, 1, 9, 9), 1);
    EXPECT_EQ(TkRect(1, 1, 9, 9) < a, 1);
    // Rectangles compare more loosely than points: 0.0005 is equal, 0.002 is not.
    EXPECT_EQ(a == TkRect(0.0005f, 0, 10, 10.0005f), 1);
    EXPECT_EQ(a != TkRect(0.0005f, 0, 10, 10), 0);
    EXPECT_EQ(a == TkRect(0.002f, 0, 10, 10), 0);
    EXPECT_EQ(a != TkRect(0, 0, 10.002f, 10), 1);
}

}  // namespace
