// The geometric tests of the procedures on small models: their outcomes and
// the results they leave behind for the actions.
#include <cmath>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/tests/CheckTestSupport.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"

namespace {

using checktest::CheckTest;
constexpr double kPi = 3.141592653589793;

class ProcedureTestsTest : public CheckTest {
protected:
    void SetUp() override {
        CheckTest::SetUp();
        MakeChecker(SituationText({{0, {}}}), ProcedureText({}));
        checker_->EdgeEnd(0) = Point3d(0, 0, 0);
        checker_->EdgeEnd(1) = Point3d(0, 0, 1);
        const Vector3d up(0, 0, 1);
        const Point3d origin(0, 0, 0);
        checker_->Plane()->SetFrame(&up, &origin, nullptr);
    }
    CheckTableEngine* T() { return checker_->Tables(); }
    int Holds(int test, EntityRef a = EntityRef(), EntityRef b = EntityRef()) {
        if (!T()->Test(test, a, b)) return -1;
        return T()->Branch();
    }
};

TEST_F(ProcedureTestsTest, OutcomesOnSmallModels) {
    const EntityRef inPlane(1, Line(Point3d(0, 0, 0), Point3d(5, 0, 0)), 0);
    const EntityRef below(1, Line(Point3d(0, 0, 1), Point3d(5, 0, 1)), 0);
    const EntityRef along(1, Line(Point3d(1, 0, 1), Point3d(6, 0, 1)), 0);
    const EntityRef back(1, Line(Point3d(5, 3, 0), Point3d(0, 3, 0)), 0);
    const EntityRef rising(1, Line(Point3d(0, 0, 0), Point3d(0, 0, 4)), 0);
    const EntityRef arc(1, Arc(Point3d(2, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi / 2)), 0);
    const EntityRef verticalArc(1, Arc(Point3d(0, 0, 0), Point3d(0, 0, 2), Vector3d(0, 1.0, 0)), 0);
    T()->Issue()->SetSelection(inPlane);
    T()->SetWorkVector(Vector3d(1, 0, 0));
    struct Case {
        const char* what;
        int test;
        EntityRef a, b;
        int holds;
    } cases[] = {
        {"always", 0, {}, {}, 1},
        {"copy across the sheet", 9, inPlane, below, 1},
        {"shifted along itself", 9, inPlane, along, 0},
        {"in the plane", 8, inPlane, {}, 1},
        {"under the plane", 8, below, {}, 0},
        {"rising out of it", 8, rising, {}, 0},
        {"an arc in the plane", 8, arc, {}, 1},
        {"parallel to the plane", 10, below, {}, 1},
        {"standing on it", 10, rising, {}, 0},
        {"the selection", 19, inPlane, {}, 1},
        {"not the selection", 19, below, {}, 0},
        {"along the working vector", 21, back, {}, 1},
        {"across it", 21, rising, {}, 0},
        {"same direction", 24, inPlane, below, 1},
        {"opposite", 24, inPlane, back, 0},
        {"an arc is no line", 24, arc, below, 0},
        {"side flag 0", 22, {}, {}, 1},
        {"next choice is not 2", 18, {}, {}, 0},
        {"choice side 3", 30, {}, {}, 0},
        {"a line is no arc bend", 27, inPlane, below, 0},
        {"an arc bend across the axis", 11, verticalArc, {}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.test, c.a, c.b), c.holds) << c.what;
    EXPECT_EQ(Holds(13), -1) << "no test 13";
    EXPECT_EQ(Holds(31), -1);
    EXPECT_EQ(Holds(-1), -1);

    // Test 3 keeps the unit direction of a line.
    EXPECT_EQ(Holds(3, back), 1);
    EXPECT_TRUE(T()->WorkVector() == Vector3d(-1, 0, 0));
    EXPECT_EQ(Holds(3, arc), 0);
    // Test 1: the plane takes op1 as its side and matches op2 against it.
    EXPECT_EQ(Holds(1, inPlane, below), 1);
    EXPECT_EQ(checker_->Plane()->Side(), inPlane);
    EXPECT_EQ(Holds(1, inPlane, rising), 0);
}

TEST_F(ProcedureTestsTest, TestsThatLeaveResultsBehind) {
    // Test 4 sets the base code even when no arc bend is found.
    const EntityRef line(1, Line(Point3d(0, 0, 0), Point3d(5, 0, 0)), 0);
    T()->SetSideFlag(1);
    checker_->SetBaseCode(7);
    EXPECT_EQ(Holds(4, line), 0);
    EXPECT_EQ(checker_->BaseCode(), 0);
    // An arc about y: found along the working vector y.
    const EntityRef arc(1, Arc(Point3d(0, 0, 0), Point3d(0, 0, 2), Vector3d(0, kPi / 2, 0)), 0);
    T()->SetWorkVector(Vector3d(0, 1, 0));
    T()->SetSideFlag(0);
    EXPECT_EQ(Holds(4, arc), 1);
    EXPECT_EQ(checker_->BaseCode(), 1);
    EXPECT_NEAR(checker_->BendSearch()->Distance(), 2.0, 1e-9);

    // Test 6 with equal distances takes the engine's candidate.
    const Vector3d y(0, 1, 0), x(1, 0, 0);
    const Point3d at(0, 0, 2), other(7, 0, 2);
    checker_->BendSearch()->SetTarget(2.0, &y, &at, &x);
    T()->OwnBendSearch()->SetTarget(2.0, &y, &other, &x);
    T()->SetNextChoiceSide(3);
    T()->SetSideFlag(0);
    Holds(6);
    EXPECT_NEAR(checker_->BendSearch()->Origin()->x(), 7.0, 1e-12);
    EXPECT_EQ(checker_->BaseCode(), 0);
    EXPECT_EQ(T()->Branch(), 1) << "the axis lies its distance above the plane";
    // The checker's larger candidate stays.
    T()->OwnBendSearch()->SetTarget(1.0, &y, &at, &x);
    Holds(6);
    EXPECT_NEAR(checker_->BendSearch()->Origin()->x(), 7.0, 1e-12);
    EXPECT_EQ(checker_->BaseCode(), 1);

    // Test 14: the candidate's radius must be the thickness; side flag 0 needs
    // the axis one thickness above the plane.
    const Point3d onPlane(0, 0, 0), above(0, 0, 1);
    T()->OwnBendSearch()->SetTarget(1.0, &y, &onPlane, &x);
    T()->SetSideFlag(0);
    EXPECT_EQ(Holds(14), 0) << "height 0 with side flag 0";
    T()->SetSideFlag(1);
    EXPECT_EQ(Holds(14), 1);
    EXPECT_EQ(T()->NextChoiceSide(), 0);
    T()->OwnBendSearch()->SetTarget(1.0, &y, &above, &x);
    T()->SetSideFlag(0);
    EXPECT_EQ(Holds(14), 1);
    EXPECT_EQ(T()->NextChoiceSide(), 1);
    T()->OwnBendSearch()->SetTarget(2.0, &y, &above, &x);
    EXPECT_EQ(Holds(14), 0) << "radius is not the thickness";
    // Tests 16 and 17: offsets of the checker's candidate from the plane.
    checker_->BendSearch()->SetTarget(2.0, &y, &at, &x);
    EXPECT_EQ(Holds(16), 1);
    checker_->BendSearch()->SetTarget(1.0, &y, &at, &x);
    EXPECT_EQ(Holds(16), 0);
    EXPECT_EQ(Holds(17), 1) << "offset 2 - 1 = the thickness";
    // Test 5: the next choice side names op1's class.
    T()->SetNextChoiceSide(0);
    ProcedureRow r;
    r.operandA = 301;
    EntityRef out;
    checker_->SetMember(3, static_cast<std::int32_t>(line.Raw()), 1, 1);
    T()->SetCount(3, 1);
    T()->DecodeOperand(r, 1, &out);
    EXPECT_EQ(Holds(5, out), 1);
    // Test 12: a second plane through a line across the in-plane axis.
    const EntityRef up(1, Line(Point3d(0, 0, 0), Point3d(0, 3, 3)), 0);
    EXPECT_EQ(Holds(12, up), 1);
    EXPECT_NEAR(std::fabs(Dot3d(T()->OwnPlane()->Normal(), Unit3d(Vector3d(0, 1, 1)))), 1.0, 1e-9);
    const EntityRef alongAxis(1, Line(Point3d(0, 0, 0), Point3d(3, 0, 0)), 0);
    EXPECT_EQ(Holds(12, alongAxis), 0);
}

}  // namespace
