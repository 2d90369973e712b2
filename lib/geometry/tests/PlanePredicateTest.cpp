// The tolerant plane vector tests and the closed box test, with the
// exporter's tolerances (0.0001 for coordinates, its square for unit tests).
#include <gtest/gtest.h>

#include "lib/geometry/Box2d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Vector2d.h"

namespace {

// Checks the plane vector predicates and the box test against tables of hand-picked cases, each
// row carrying the expected results. The fixture sets both global tolerances before a test and
// puts the saved values back afterwards, so no test here depends on, or leaks into, what the rest
// of the program uses. Several rows sit just inside or just outside a limit, so a change of
// tolerance means working those rows out again.
class PlanePredicates : public ::testing::Test {
protected:
    void SetUp() override {
        savedCoord_ = GlobalCoordTolerance;
        savedAngle_ = GlobalAngleTolerance;
        SetGlobalTolerance(0.0001, 0.0001);
    }
    void TearDown() override { SetGlobalTolerance(savedCoord_, savedAngle_); }
    double savedCoord_ = 0, savedAngle_ = 0;
};

struct PairCase {
    const char* what;
    Vector2d v, w;
    int equal, parallel, opposite, perpendicular;
};

TEST_F(PlanePredicates, PairTable) {
    // Parallel ignores sense and length, while opposite also needs equal lengths: (2, 0) and (-5,
    // 0) are only parallel, (2, 0) and (-2, 0) are both. The slope of 0.001 in the last row is ten
    // times the tolerance.
    const PairCase cases[] = {
        {"zero with itself", {0, 0}, {0, 0}, 0, 0, 0, 0},
        {"zero with unit", {0, 0}, {1, 0}, 0, 0, 0, 0},
        {"unit with zero", {0, 1}, {0, 0}, 0, 0, 0, 0},
        {"nearly zero counts as zero", {0.00005, 0}, {1, 0}, 0, 0, 0, 0},
        {"within tolerance", {1, 0}, {1.00005, 0}, 1, 1, 0, 0},
        {"beyond tolerance", {1, 0}, {1.0002, 0}, 0, 1, 0, 0},
        {"same direction, other length", {2, 0}, {5, 0}, 0, 1, 0, 0},
        {"opposite, lengths differ", {2, 0}, {-5, 0}, 0, 1, 0, 0},
        {"opposite, same length", {2, 0}, {-2, 0}, 0, 1, 1, 0},
        {"opposite diagonal", {1, -3}, {-1, 3}, 0, 1, 1, 0},
        {"perpendicular", {1, 0}, {0, 3}, 0, 0, 0, 1},
        {"perpendicular diagonal", {1, 1}, {-2, 2}, 0, 0, 0, 1},
        {"45 degrees", {1, 0}, {1, 1}, 0, 0, 0, 0},
        {"barely not parallel", {1, 0}, {1, 0.001}, 0, 0, 0, 0},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.v == c.w ? 1 : 0, c.equal);
        EXPECT_EQ(c.w == c.v ? 1 : 0, c.equal);
        // A zero vector differs even from itself, so != has to give 1 for zero against zero.
        EXPECT_EQ(c.v != c.w ? 1 : 0, 1 - c.equal);
        EXPECT_EQ(IsParallel2d(c.v, c.w), c.parallel);
        EXPECT_EQ(AreOpposite2d(c.v, c.w), c.opposite);
        EXPECT_EQ(ArePerpendicular2d(c.v, c.w), c.perpendicular);
    }
}

TEST_F(PlanePredicates, ZeroAndUnit) {
    // Zero is judged strictly and per coordinate: (0.00009, -0.00009) is about 0.000127 long yet
    // counts, while 0.0001 does not. Unit compares the squared length with 1 to within 1e-8:
    // 1.000000004 squared is off by 8e-9, 1.00001 squared by 2e-5.
    struct Case {
        Vector2d v;
        int zero, unit;
    } cases[] = {
        {{0, 0}, 1, 0},           {{0.00009, -0.00009}, 1, 0}, {{0.0001, 0}, 0, 0},
        {{1, 0}, 0, 1},           {{0, -1}, 0, 1},             {{0.6, 0.8}, 0, 1},
        {{1.000000004, 0}, 0, 1}, {{1.00001, 0}, 0, 0},        {{2, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x() << "," << c.v.y());
        EXPECT_EQ(c.v.IsZero(), c.zero);
        EXPECT_EQ(c.v.IsUnit(), c.unit);
    }
}

TEST_F(PlanePredicates, BoxContainsItsBorderExactly) {
    Box2d b;
    b.Set(Point2d(-1, 2), Point2d(3, 5));
    // The tolerance of 0.0001 plays no part here: corners and edges are inside, and 1e-12 beyond
    // an edge is already outside.
    struct Case {
        Point2d p;
        int inside;
    } cases[] = {
        {{1, 3}, 1},          {{-1, 2}, 1},  {{3, 5}, 1},           {{-1, 5}, 1},          {{3, 2}, 1},
        {{-1, 3.5}, 1},       {{3, 3.5}, 1}, {{0, 2}, 1},           {{0, 5}, 1},           {{-1 - 1e-12, 3}, 0},
        {{3 + 1e-12, 3}, 0},  {{0, 2 - 1e-12}, 0},                  {{0, 5 + 1e-12}, 0},   {{10, 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(b.ContainsPoint(c.p), c.inside);
    }
    EXPECT_EQ(Box2d().ContainsPoint(Point2d(0, 0)), 0);  // the empty box holds nothing
}

}  // namespace
