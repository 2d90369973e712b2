// The station values: what differs from the unloader's points and
// rectangles (rotation with its cache, the plain rectangle, zoom inverse).
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "tooling/turretlayout/StnGeometry.h"

namespace {
using namespace turret;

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
    twice.Rotate(StnPoint(0, 0), 0.3 + 1e-16);
    EXPECT_EQ(RotateCacheMisses(), 2) << "within 1e-15 of the cached angle";
    once.Rotate(StnPoint(0, 0), 0.9);
    EXPECT_NEAR(twice.x, once.x, 1e-5);
    EXPECT_NEAR(twice.y, once.y, 1e-5);
    EXPECT_TRUE(StnPoint(0, 0) == StnPoint(5e-7f, 0));
    EXPECT_FALSE(StnPoint(0, 0) == StnPoint(2e-6f, 0));
}

TEST(StnRectTest, CentreOffsetBoundsAndZoomInverse) {
    StnRect r(0, 0, 10, 4);
    EXPECT_TRUE(r.Center() == StnPoint(5, 2));
    r.CenterMoveTo(StnPoint(0, 0));
    EXPECT_TRUE(r == StnRect(-5, -2, 5, 2));
    r.OffsetHVRect(1, 2);
    float l = 0, b = 0, rt = 0, t = 0;
    r.Bounds(&l, &b, &rt, &t);
    EXPECT_EQ(l, -4);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(rt, 6);
    EXPECT_EQ(t, 4);
    r.Bounds(nullptr, nullptr, nullptr, nullptr);
    float only = 7;
    r.Bounds(nullptr, &only, nullptr, nullptr);
    EXPECT_EQ(only, 0);

    // Zooming into a rectangle and out again with the inverse.
    const StnRect visible(-2, -2, 42, 42);
    StnRect in = visible;
    in.Grow(0.5f);
    StnRect out = in;
    out.Grow(0.5f);
    out.ZoomOutRect(in);
    EXPECT_TRUE(out == visible);

    StnRect unset(0, 0, 2e10f, 1);
    unset.ZoomOutRect(visible);
    EXPECT_EQ(unset.Right(), 2e10f);
    StnRect flat(1, 1, 1, 5);
    flat.ZoomOutRect(visible);
    EXPECT_TRUE(flat == StnRect(1, 1, 1, 5)) << "a zero width has no inverse";

    StnRect s(0, 0, 10, 5);
    s.Size(20, 5, GravRightMiddle);
    EXPECT_TRUE(s == StnRect(-10, 0, 10, 5));
    EXPECT_EQ(StnRect(0, 0, 10, 10) & StnRect(10, 0, 20, 10), 1);
    EXPECT_EQ(StnRect(0, 0, 10, 10).contain(StnPoint(0, 5)), 0);
}

}  // namespace
