// The station values: what differs from the unloader's points and
// rectangles (rotation with its cache, the plain rectangle, zoom inverse).
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "tooling/turretlayout/StnGeometry.h"

namespace {
using namespace turret;

// Checks the station point and rectangle values: memory layout, rotation with its cached sine and
// cosine, edges and tolerances of the comparisons, resizing and zooming. The cache and its miss
// counter are shared state, so the rotation test resets them first and then counts. Rectangles are
// given as left, bottom, right, top.
static_assert(sizeof(StnRect) == 4 * sizeof(float), "a plain value of four floats");
static_assert(std::is_trivially_copyable_v<StnRect>, "copied member by member");
static_assert(!std::is_polymorphic_v<StnRect>, "no virtual table");

TEST(StnPointTest, RotateUsesItsCache) {
    ResetRotateCache();
    StnPoint p(2, 1);
    const StnPoint centre(1, 1);
    p.Rotate(centre, M_PI / 2);
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
    EXPECT_EQ(RotateCacheMisses(), 1);
    StnPoint twice(3, 0), once(3, 0);
    twice.Rotate(StnPoint(0, 0), 0.3);
    twice.Rotate(StnPoint(0, 0), 0.3);
    EXPECT_EQ(RotateCacheMisses(), 2) << "the same angle again reuses the sine and cosine";
    // Doubles near 0.3 lie about 5.6e-17 apart, so this really is another number and tests the
    // tolerance, not plain equality.
    twice.Rotate(StnPoint(0, 0), 0.3 + 1e-16);
    EXPECT_EQ(RotateCacheMisses(), 2) << "within 1e-15 of the cached angle";
    // Three turns by 0.3 must end where one turn by 0.9 does.
    once.Rotate(StnPoint(0, 0), 0.9);
    EXPECT_NEAR(twice.x, once.x, 1e-5);
    EXPECT_NEAR(twice.y, once.y, 1e-5);
    EXPECT_TRUE(StnPoint(0, 0) == StnPoint(5e-7f, 0));
    EXPECT_FALSE(StnPoint(0, 0) == StnPoint(2e-6f, 0));
}

TEST(StnRectTest, CentreOffsetBoundsAndZoomInverse) {
    StnRect r(0, 0, 10, 4);
    EXPECT_TRUE(r.Center() == StnPoint(5, 2));
    // The size is kept: 10 by 4 about the origin gives -5 to 5 and -2 to 2.
    r.CenterMoveTo(StnPoint(0, 0));
    EXPECT_TRUE(r == StnRect(-5, -2, 5, 2));
    r.OffsetHVRect(1, 2);
    float l = 0, b = 0, rt = 0, t = 0;
    r.Bounds(&l, &b, &rt, &t);
    EXPECT_EQ(l, -4);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(rt, 6);
    EXPECT_EQ(t, 4);
    // Null pointers are skipped, so a caller may ask for single edges.
    r.Bounds(nullptr, nullptr, nullptr, nullptr);
    float only = 7;
    r.Bounds(nullptr, &only, nullptr, nullptr);
    EXPECT_EQ(only, 0);

    // Zooming into a rectangle and out again with the inverse.
    const StnRect visible(-2, -2, 42, 42);
    StnRect in = visible;
    // Halves the size about the centre: 44 wide becomes 22, from 9 to 31.
    in.Grow(0.5f);
    StnRect out = in;
    out.Grow(0.5f);
    // out is 11 wide inside in's 22, a ratio of 2, so the result is 22 * 2 = 44 wide, the first
    // rectangle again.
    out.ZoomOutRect(in);
    EXPECT_TRUE(out == visible);

    StnRect unset(0, 0, 2e10f, 1);
    unset.ZoomOutRect(visible);
    EXPECT_EQ(unset.Right(), 2e10f);
    StnRect flat(1, 1, 1, 5);
    flat.ZoomOutRect(visible);
    EXPECT_TRUE(flat == StnRect(1, 1, 1, 5)) << "a zero width has no inverse";

    StnRect s(0, 0, 10, 5);
    // The right edge stays at 10, so the extra width goes to the left.
    s.Size(20, 5, GravRightMiddle);
    EXPECT_TRUE(s == StnRect(-10, 0, 10, 5));
    EXPECT_EQ(StnRect(0, 0, 10, 10) & StnRect(10, 0, 20, 10), 1);
    EXPECT_EQ(StnRect(0, 0, 10, 10).contain(StnPoint(0, 5)), 0);
}

// The arithmetic is the unloader's (tested there); each operator here must
// reach its own part of it.
TEST(StnRectTest, EachOperatorReachesItsOwnRelation) {
    // The first and last cases show that < allows shared edges, and the first that > does not. A
    // shift of 0.0005 still counts as equal, one of 0.002 does not.
    const StnRect a(0, 0, 10, 10);
    const StnRect inner(1, 1, 9, 9);
    const StnRect touching(10, 0, 20, 10);
    const StnRect near(0.0005f, 0, 10, 10.0005f);
    const StnRect off(0, 0, 10.002f, 10);
    // <, >, &, ==, != of a against each.
    const struct {
        const StnRect* o;
        int less, greater, overlap, equal, unequal;
    } cases[] = {
        {&a, 1, 0, 1, 1, 0},     {&inner, 0, 1, 1, 0, 1}, {&touching, 0, 0, 1, 0, 1},
        {&near, 0, 0, 1, 1, 0},  {&off, 1, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.o->Left() + 100 * c.o->Right());
        EXPECT_EQ(a < *c.o, c.less);
        EXPECT_EQ(a > *c.o, c.greater);
        EXPECT_EQ(a & *c.o, c.overlap);
        EXPECT_EQ(a == *c.o, c.equal);
        EXPECT_EQ(a != *c.o, c.unequal);
    }
    EXPECT_EQ(a.contain(StnPoint(0, 5)), 0);
    EXPECT_EQ(a.contain(StnPoint(0.01f, 5)), 1);
    EXPECT_TRUE(StnPoint(0, 0) == StnPoint(5e-7f, 0));
    EXPECT_TRUE(StnPoint(0, 0) != StnPoint(0, 2e-6f));
    // x decides here, although y points the other way.
    EXPECT_TRUE(StnPoint(1, 9) < StnPoint(2, 0));
    EXPECT_TRUE(StnPoint(2, 0) > StnPoint(1, 9));
    EXPECT_EQ(StnPoint(0, 0).Dist(StnPoint(3, 4)), 5.0f);

    StnRect r(0, 0, 10, 5);
    // The top right corner (10, 5) stays, so the left edge is 10 - 20 and the bottom 5 - 9.
    r.Size(20, 9, GravTopRight);
    EXPECT_FLOAT_EQ(r.Left(), -10);
    EXPECT_FLOAT_EQ(r.Bottom(), -4);
    EXPECT_FLOAT_EQ(r.Right(), 10);
    EXPECT_FLOAT_EQ(r.Top(), 5);
    // The centre is (0, 0.5); the half height shrinks from 4.5 to 2.25, giving -1.75 and 2.75.
    r.Grow(0.5f);
    EXPECT_FLOAT_EQ(r.Left(), -5);
    EXPECT_FLOAT_EQ(r.Bottom(), -1.75f);
    EXPECT_FLOAT_EQ(r.Right(), 5);
    EXPECT_FLOAT_EQ(r.Top(), 2.75f);
}

}  // namespace
