/*
 * Checks the tolerant ordering of points, circles and line keys, where values closer than a
 * tolerance count as equal. Equality is probed only through operator<, and pairs are tried both
 * ways round to show the order is one-sided. The line keys are also built from end points through
 * FromLine.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "exchange/cadreader/geometry/ComparablePoint2d.h"

using namespace cadreader;

namespace {

bool Same(const auto& a, const auto& b) { return !(a < b) && !(b < a); }

TEST(KeysTest, PointsAndCircles) {
    EXPECT_TRUE(Same(ComparablePoint2d(0, 0), ComparablePoint2d(0, 0.0000005f)));
    // x decides before y: a step of 0.00001 in x already outweighs 5 against 0 in y.
    EXPECT_TRUE(ComparablePoint2d(0, 5) < ComparablePoint2d(0.00001f, 0));
    EXPECT_FALSE(ComparablePoint2d(0.00001f, 0) < ComparablePoint2d(0, 5));
    EXPECT_TRUE(ComparablePoint2d(1, 1) < ComparablePoint2d(1, 2));

    const ComparablePoint2d c(3, 4);
    EXPECT_TRUE(Same(CCircle(c, 10), CCircle(c, 10.00005f)));
    EXPECT_TRUE(CCircle(c, 10) < CCircle(c, 10.0002f));
    EXPECT_FALSE(CCircle(c, 10.0002f) < CCircle(c, 10));
    EXPECT_TRUE(CCircle(ComparablePoint2d(0, 0), 50) < CCircle(c, 1));  // centres first

    // From (1,1) to (0,1) points along negative x, giving +pi; coincident points give exactly 0.
    EXPECT_FLOAT_EQ(DirectionAngle2d({1, 1}, {0, 1}), float(M_PI));
    EXPECT_EQ(DirectionAngle2d({1, 1}, {1, 1}), 0.0f);
}

TEST(KeysTest, LineDirectionKeys) {
    floatgeom::ResetTolerances();
    EXPECT_TRUE(Same(CLineDirectPos(1, 0.5f, 2.0f), CLineDirectPos(1, 0.50001f, 2.0000005f)));
    // The slopes count as equal, so position decides.
    EXPECT_TRUE(CLineDirectPos(1, 0.5f, 2.0f) < CLineDirectPos(1, 0.50001f, 3.0f));
    // Vertical lines come first, even at position 5 against -100.
    EXPECT_TRUE(CLineDirectPos(0, 1, 5.0f) < CLineDirectPos(1, 0, -100.0f));
    EXPECT_FALSE(CLineDirectPos(1, 0, -100.0f) < CLineDirectPos(0, 1, 5.0f));
    EXPECT_TRUE(CLineDirectPos(1, 0, 3.0f) < CLineDirectPos(1, 1000, 3.0f));
    // Slopes whose angles differ by the tolerance or more are ordered by slope.
    const float a = 0.3f, b = a + 2 * floatgeom::ImportAngleTolerance;
    // Positions 9 and 1 run against the slopes, so slope must be compared first.
    EXPECT_TRUE(CLineDirectPos(1, std::tan(a), 9.0f) < CLineDirectPos(1, std::tan(b), 1.0f));

    CLineDirectPos k(0, 0, 0);
    // Coincident ends have no direction, so no key is made.
    EXPECT_FALSE(CLineDirectPos::FromLine(1, 1, 1, 1, &k));
    ASSERT_TRUE(CLineDirectPos::FromLine(4, 0, 4, 9, &k));
    EXPECT_TRUE(k.Vertical());
    EXPECT_FLOAT_EQ(k.position, 4.0f);
    // A slanted line: its unit direction towards increasing x and its
    // signed distance from the origin, whichever way it is given.
    for (auto [x1, y1, x2, y2] : {std::array<float, 4>{0, 1, 2, 5}, std::array<float, 4>{2, 5, 0, 1}}) {
        ASSERT_TRUE(CLineDirectPos::FromLine(x1, y1, x2, y2, &k));
        EXPECT_FLOAT_EQ(k.direction.x, 1 / std::sqrt(5.0f));
        EXPECT_FLOAT_EQ(k.direction.y, 2 / std::sqrt(5.0f));
        // (1*1 - 2*0)/sqrt(5) from (0,1) equals (1*5 - 2*2)/sqrt(5) from (2,5).
        EXPECT_FLOAT_EQ(k.position, 1 / std::sqrt(5.0f));
    }
}

}  // namespace
