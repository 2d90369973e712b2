// The vertex search through the bins: classification of the elements at a
// vertex pair, the partition of the bins' chains that lets a search with the
// same stamp visit only what passed before, and the class store.
#include <algorithm>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/tests/CheckTestSupport.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Space.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/FigureRecord.h"

namespace {

using checktest::CheckTest;

class VertexSearchTest : public CheckTest {
protected:
    void SetUp() override {
        CheckTest::SetUp();
        checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, "");
        checker_->EdgeEnd(0) = Point3d(0, 0, 0);
        checker_->EdgeEnd(1) = Point3d(0, 0, 1);
        const Vector3d up(0, 0, 1);
        const Point3d origin(0, 0, 0);
        checker_->Plane()->SetFrame(&up, &origin, nullptr);
    }
    std::vector<std::int32_t> Members(int k) {
        std::vector<std::int32_t> out;
        const int n = checker_->Member(k, 1, 0);
        for (int i = 1; i <= n; ++i) out.push_back(checker_->Member(k, i));
        return out;
    }
};

TEST_F(VertexSearchTest, ElementsAreClassedAgainstTheVertexPair) {
    const std::int32_t a = Line(Point3d(0, 0, 0), Point3d(5, 0, 0));
    const std::int32_t b = Line(Point3d(0, 5, 0), Point3d(0, 0, 0));
    const std::int32_t c = Line(Point3d(0, 0, 1), Point3d(5, 0, 1));
    const std::int32_t c2 = Line(Point3d(3, 3, 1), Point3d(0, 0, 1));
    const std::int32_t d = Line(Point3d(0, 0, 0), Point3d(0, 0, 1));
    const std::int32_t e = Line(Point3d(0, 0, 1), Point3d(0, 0, 0));
    Line(Point3d(1, 1, 0), Point3d(2, 2, 0));    // in the plane, touching neither point
    // Leaves the sheet at P1: a member (the analysis files it as leaving the face).
    const std::int32_t leaving = Line(Point3d(0, 0, 0), Point3d(0, 0, -5));
    Line(Point3d(0, 0, -2), Point3d(0, 0, -5));  // off the sheet at both ends
    Line(Point3d(60, 60, 0), Point3d(61, 60, 0));  // far away
    const std::int32_t assigned = Line(Point3d(0, 0, 0), Point3d(-5, 0, 0));
    {
        ElementHandle h(db_.get(), assigned);
        h.Buffer().SetLayer(3);
        h.Release(1);
    }
    checker_->NewSearchStamp();
    EXPECT_EQ(checker_->AddVisited(a), 1);
    ASSERT_EQ(checker_->SearchVertex(9), 1);
    EXPECT_EQ(checker_->VisitedCount(), 0) << "the skip list lasts one search";
    std::vector<std::int32_t> once = Members(0);
    std::sort(once.begin(), once.end());
    EXPECT_EQ(once, (std::vector<std::int32_t>{-b, leaving})) << "a was skipped once";
    // A skipped element stays in the front part: only a fresh stamp sees it again.
    checker_->ClearRow(nullptr);
    ASSERT_EQ(checker_->SearchVertex(9), 1);
    once = Members(0);
    std::sort(once.begin(), once.end());
    EXPECT_EQ(once, (std::vector<std::int32_t>{-b, leaving}));
    checker_->NewSearchStamp();
    checker_->ClearRow(nullptr);
    ASSERT_EQ(checker_->SearchVertex(9), 1);
    const std::vector<std::int32_t> outer = Members(0);
    EXPECT_EQ(outer.size(), 3u);
    EXPECT_NE(std::find(outer.begin(), outer.end(), leaving), outer.end());
    EXPECT_NE(std::find(outer.begin(), outer.end(), a), outer.end());
    EXPECT_NE(std::find(outer.begin(), outer.end(), -b), outer.end());
    const std::vector<std::int32_t> inner = Members(1);
    EXPECT_EQ(inner.size(), 2u);
    EXPECT_NE(std::find(inner.begin(), inner.end(), c), inner.end());
    EXPECT_NE(std::find(inner.begin(), inner.end(), -c2), inner.end());
    const std::vector<std::int32_t> thick = Members(2);
    ASSERT_EQ(thick.size(), 2u) << "thickness lines are class 2 only";
    EXPECT_NE(std::find(thick.begin(), thick.end(), d), thick.end());
    EXPECT_NE(std::find(thick.begin(), thick.end(), -e), thick.end());
}

TEST_F(VertexSearchTest, ASecondSearchWithTheSameStampVisitsOnlyWhatPassed) {
    for (int i = 0; i < 6; ++i) Line(Point3d(0, 0, 0), Point3d(1 + i, 2, 0));  // pass, members
    for (int i = 0; i < 5; ++i) Line(Point3d(0.1 * i, 0, -2), Point3d(0.1 * i, 0, -3));  // fail the plane test
    Line(Point3d(0.2, 0.2, 1), Point3d(0.3, 0.3, 1));  // passes, no member
    checker_->NewSearchStamp();
    ASSERT_EQ(checker_->SearchVertex(9), 1);
    const std::uint64_t first = checker_->ElementsVisited();
    EXPECT_GE(first, 12u);
    EXPECT_EQ(checker_->Member(0, 1, 0), 6);
    checker_->ClearRow(nullptr);
    ASSERT_EQ(checker_->SearchVertex(9), 1);
    EXPECT_EQ(checker_->ElementsVisited() - first, 7u) << "only the back parts";
    EXPECT_EQ(checker_->Member(0, 1, 0), 6) << "the same members again";
    // A new stamp walks the whole chains again.
    checker_->NewSearchStamp();
    checker_->ClearRow(nullptr);
    const std::uint64_t before = checker_->ElementsVisited();
    ASSERT_EQ(checker_->SearchVertex(9), 1);
    EXPECT_EQ(checker_->ElementsVisited() - before, first);
    EXPECT_EQ(checker_->Member(0, 1, 0), 6);
    // The chains are whole: every element is still in its bin.
    for (std::uint32_t id = 1; id <= db_->Count(1); ++id) EXPECT_NE(db_->FindBin(static_cast<std::int32_t>(id)), 0) << id;
}

TEST_F(VertexSearchTest, ClassStoreQueuesAndSkipList) {
    EXPECT_EQ(checker_->SetMember(0, 77, 0, 1), 1);
    EXPECT_EQ(checker_->SetMember(0, 78, 0, 1), 2);
    EXPECT_EQ(checker_->SetMember(3, 99, 0, 1), 1);
    EXPECT_EQ(checker_->Member(0, 1), 77);
    EXPECT_EQ(checker_->Member(0, 2), 78);
    EXPECT_EQ(checker_->Member(0, 1, 0), 2) << "row 1 holds the counts";
    EXPECT_EQ(checker_->Member(3, 1, 0), 1);
    EXPECT_EQ(checker_->Member(0, 50), 0) << "outside the store";
    // A queue record takes the first member row: the members move up a row.
    std::int32_t row[10] = {0, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    EXPECT_EQ(checker_->PushQueue(row, 0), 2);
    EXPECT_EQ(checker_->StackTop(0), 2);
    EXPECT_EQ(checker_->MemberBase(), 2);
    EXPECT_EQ(checker_->Member(0, 1), 78) << "member 1 is now the row that held member 2";
    std::int32_t second[10] = {0, 20};
    EXPECT_EQ(checker_->PushQueue(second, 1), 3);
    EXPECT_EQ(second[0], 0) << "queue B was empty";
    std::int32_t third[10] = {0, 30};
    EXPECT_EQ(checker_->PushQueue(third, 0), 4);
    EXPECT_EQ(third[0], 2) << "linked to the row pushed before on A";
    std::int32_t out[10];
    EXPECT_EQ(checker_->PopQueue(out, 0), 4);
    EXPECT_EQ(out[1], 30);
    EXPECT_EQ(checker_->PopQueue(out, 0), 2);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(checker_->PopQueue(out, 0), 0) << "queue A empty";
    EXPECT_EQ(checker_->StackTop(1), 3);

    for (int i = 1; i <= 10; ++i) EXPECT_EQ(checker_->AddVisited(100 + i), 1) << i;
    EXPECT_EQ(checker_->AddVisited(200), 0) << "the eleventh is refused";
    checker_->TakeVisited(105);
    EXPECT_EQ(checker_->AddVisited(101), 0) << "already held";
    EXPECT_EQ(checker_->AddVisited(200), 1);
    EXPECT_EQ(checker_->TakeVisited(105), 0);
    EXPECT_EQ(checker_->TakeVisited(106), 1);
    EXPECT_EQ(checker_->VisitedCount(), 9);
}

TEST_F(VertexSearchTest, ForgettingAnElementTakesItOutOfEveryClass) {
    const std::int32_t a = Line(Point3d(0, 0, 0), Point3d(5, 0, 0));
    const std::int32_t poly = Polyline({{0, 0, 1}, {3, 0, 1}, {3, 3, 1}});
    db_->Append(2);  // a polyline figure holds the second polyline
    CheckTableEngine* t = checker_->Tables();
    const EntityRef ra(1, a, 0), rp(2, poly, 1);
    t->SetCount(0, 0);
    checker_->SetMember(0, static_cast<std::int32_t>(EntityRef(1, 9, 0).Raw()), 1, 1);
    checker_->SetMember(0, static_cast<std::int32_t>(ra.Raw()), 2, 1);
    checker_->SetMember(0, static_cast<std::int32_t>(EntityRef(1, 8, 0).Raw()), 3, 1);
    checker_->SetMember(3, static_cast<std::int32_t>(ra.Raw()), 1, 1);
    checker_->SetMember(4, static_cast<std::int32_t>(rp.Raw()), 1, 1);
    t->SetCount(0, 3);
    t->SetCount(3, 1);
    t->SetCount(4, 1);
    EXPECT_EQ(checker_->ForgetElement(EntityRef(1, a, 1)), 1);
    EXPECT_EQ(t->Count(0), 2);
    EXPECT_EQ(t->Count(3), 0);
    EXPECT_EQ(EntityRef::FromRaw(static_cast<std::uint32_t>(checker_->Member(0, 2))).Id(), 8);
    EXPECT_EQ(checker_->Member(0, 1, 0), 2) << "row 1 rewritten";
    EXPECT_EQ(checker_->ForgetElement(EntityRef(1, 12345, 0)), 0);
}

}  // namespace

namespace {

TEST_F(VertexSearchTest, TheWalkIsSeededFromTwoMembers) {
    const std::int32_t outer = Line(Point3d(5, 0, 0), Point3d(0, 0, 0));
    const std::int32_t inner = Polyline({{0, 0, 1}, {2, 0, 1}, {5, 0, 1}});
    const std::uint32_t stamp = static_cast<std::uint32_t>(checker_->SearchStamp());
    // The outer line runs against its reference: flagged.
    EXPECT_EQ(checker_->StartWalk(EntityRef(1, outer, 1), EntityRef(2, inner, 0)), 1);
    EXPECT_TRUE(checker_->BasePoint(0) == Point3d(0, 0, 0));
    EXPECT_TRUE(checker_->EdgeEnd(0) == Point3d(5, 0, 0));
    EXPECT_TRUE(checker_->BasePoint(1) == Point3d(0, 0, 1));
    EXPECT_TRUE(checker_->EdgeEnd(1) == Point3d(5, 0, 1));
    EXPECT_EQ(checker_->LastEndElement(0), outer);
    EXPECT_NE(static_cast<std::uint32_t>(checker_->SearchStamp()), stamp);
    EXPECT_EQ(checker_->VisitedCount(), 2) << "the line and the polyline's last element";
    EXPECT_EQ(checker_->TakeVisited(outer), 1);
    Point3d p;
    EXPECT_EQ(checker_->ReadMemberEnds(1, EntityRef(2, inner, 1), 0, &p), 1);
    EXPECT_TRUE(p == Point3d(5, 0, 1)) << "a flagged figure starts at its last element's end";
    EXPECT_EQ(checker_->ReadMemberEnds(0, EntityRef(), 0, &p), 0);
}

}  // namespace

// The face search over a flange whose flat outline is not built yet: thickness
// lines are recognised (sense in the member's flag), nothing else is taken and
// no cut-out is reported.
TEST_F(VertexSearchTest, FaceSearchTakesOnlyThicknessLines) {
    checker_->PartBox().Set(Point3d(0, 0, 0), Point3d(10, 10, 1));
    const std::int32_t inPlane = Line(Point3d(2, 2, 0), Point3d(3, 2, 0));  // length t, lies in the plane
    const std::int32_t down = Line(Point3d(5, 5, 1), Point3d(5, 5, 0));     // inner face to outer face
    EXPECT_EQ(checker_->SearchFace(9), 1);
    const EntityRef m = checker_->ClassMember(3);
    EXPECT_EQ(m.Table(), 1);
    EXPECT_EQ(m.Id(), down);
    EXPECT_EQ(m.Flag(), 1);
    EXPECT_NE(m.Id(), inPlane);

    checker_->ClassMember(3) = EntityRef();
    const std::int32_t up = Line(Point3d(7, 7, 0), Point3d(7, 7, 1));
    {
        ElementHandle h(db_.get(), down);
        h.Buffer().SetLayer(3);  // already associated: never looked at again
    }
    checker_->NewSearchStamp();
    EXPECT_EQ(checker_->SearchFace(9), 1);
    EXPECT_EQ(checker_->ClassMember(3).Id(), up);
    EXPECT_EQ(checker_->ClassMember(3).Flag(), 0);
}

TEST_F(VertexSearchTest, FaceSearchOutsideThePartBoxTakesNothing) {
    checker_->PartBox().Set(Point3d(0, 0, 0), Point3d(10, 10, 1));
    Line(Point3d(50, 50, 0), Point3d(50, 50, 1));
    EXPECT_EQ(checker_->SearchFace(9), 1);
    EXPECT_TRUE(checker_->ClassMember(3).IsNull());
}

TEST(OffsetRadially, MovesAwayFromTheAxis) {
    Space frame;
    const Point3d p = PartChecker::OffsetRadially(Point3d(3, 4, 2), 5, frame);
    EXPECT_NEAR(p.x(), 6, 1e-12);
    EXPECT_NEAR(p.y(), 8, 1e-12);
    EXPECT_NEAR(p.z(), 2, 1e-12);
    const Point3d q = PartChecker::OffsetRadially(Point3d(0, 0, 2), 5, frame);
    EXPECT_EQ(q.z(), 2);
}

// With the flange's flat outline (a 10 x 10 square) built: a thickness line
// on the outline joins the WIDTH figure with layer 3 and the search goes on;
// one inside the outline stops the search as the wall of a cut-out.
TEST_F(VertexSearchTest, FaceSearchSeparatesOutlineAndCutOutWalls) {
    flat_->Append(4);
    const std::int32_t flatFigure = flat_->Append(2);
    const Point2d sq[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        Entity2d e;
        e.SetLine(sq[i], sq[i + 1]);
        flat_->AddElement2d(e, 1, 1);
    }
    flat_->Flush(2);
    const std::int32_t figure = db_->Append(2);
    db_->Cursor()->GetFigureBuffer()->SetRef(flatFigure);
    db_->Flush(2);
    checker_->SetFlange(1, figure);
    checker_->PartBox().Set(Point3d(0, 0, 0), Point3d(10, 10, 1));

    const std::int32_t edge = Line(Point3d(0, 5, 0), Point3d(0, 5, 1));
    EXPECT_EQ(checker_->SearchFace(9), 1);
    {
        ElementHandle h(db_.get(), edge);
        EXPECT_EQ(h.Buffer().Layer(), 3);
    }
    int dir = 0;
    const std::int32_t width = db_->ChildFigureOfType(13, figure, &dir);
    ASSERT_GT(width, 0);
    EXPECT_EQ(db_->IsInFigure(1, edge, width), 1);

    const std::int32_t wall = Line(Point3d(5, 5, 0), Point3d(5, 5, 1));
    checker_->NewSearchStamp();
    EXPECT_EQ(checker_->SearchFace(9), 0);
    EXPECT_EQ(checker_->ClassMember(3).Id(), wall);
    EXPECT_EQ(checker_->FaceStart(), Point3d(5, 5, 0));
}
