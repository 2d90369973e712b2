// The situation step: thickness members, the members of each end of the
// edge (duplicates, polylines, face split), the leftover check and trials.
#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/tests/CheckTestSupport.h"
#include "apps/sheetsolver/model/RecordHandle.h"

namespace {

using checktest::CheckTest;
using checktest::ErrorEntry;

// Puts a checker at one edge from (0,0,0) to (0,0,1) on a plane with normal +z. The tests enter
// elements into the member classes by hand with Raw, so the analysis runs without a vertex search
// before it.
class AnalysisTest : public CheckTest {
protected:
    void SetUp() override {
        CheckTest::SetUp();
        // Rows for 3 * 3 * 4 * 4 = 144 count combinations, so the small counts in these tests find
        // a row. The class with the highest weight runs outermost because the table parser demands
        // ascending keys: c4=1, c3=0, c1=2, c0=3 gives 1000203, and the next key is 1000300.
        std::vector<std::pair<std::int32_t, std::vector<int>>> rows;
        for (int c4 = 0; c4 <= 2; ++c4)
            for (int c3 = 0; c3 <= 2; ++c3)
                for (int c1 = 0; c1 <= 3; ++c1)
                    for (int c0 = 0; c0 <= 3; ++c0) rows.push_back({c0 + 100 * c1 + 10000 * c3 + 1000000 * c4, {}});
        // A positive resolution number may be tried and a negative one is offered only, so 1001
        // here can simulate its deletion but not its ignoring.
        MakeChecker(SituationText(rows), ProcedureText({}, 256),
                    {{1001, {2500, {2, -1}}}, {1002, {2500, {2, -1}}}, {1003, {2510, {2, 3, -1}}},
                     {2016, {2590, {2, -1}}}, {4004, {2620, {-16}}}});
        checker_->SetStage(1);
        checker_->EdgeEnd(0) = Point3d(0, 0, 0);
        checker_->EdgeEnd(1) = Point3d(0, 0, 1);
        const Vector3d up(0, 0, 1);
        const Point3d origin(0, 0, 0);
        checker_->Plane()->SetFrame(&up, &origin, nullptr);
    }
    CheckTableEngine* T() { return checker_->Tables(); }
    // An element in no figure, as an imported wireframe holds them.
    std::int32_t Loose(const Entity3d& e) {
        // Sets the current values again at each call, because a figure made in between could
        // otherwise take in the element. ThicknessMembers checks the outcome by a parent index of
        // 0.
        std::int32_t zero = 0, z2 = 0, flange = 1;
        db_->SetCurrent(&zero, &z2, &flange);
        return db_->AddElement3d(e, 0, 1);
    }
    std::int32_t LooseLine(const Point3d& a, const Point3d& b) {
        Entity3d e;
        e.SetLine(a, b);
        return Loose(e);
    }
    void Raw(int k, std::int32_t signedId) { checker_->SetMember(k, signedId, 0, 1); }
    // The codes in the order shown. The list grows over a whole test unless shown is cleared,
    // which is why the expected vectors get longer from step to step.
    std::vector<int> Codes() {
        std::vector<int> c;
        for (const auto& s : sink_.shown) c.push_back(s.code);
        return c;
    }
};

// Four candidates enter class 2: a reversed line, its duplicate, an arc and a line that belongs to
// a figure. The last three raise one issue each, so the step has to be resumed three times before
// it returns 1 with a single member left.
TEST_F(AnalysisTest, ThicknessMembers) {
    const std::int32_t first = LooseLine(Point3d(0, 0, 1), Point3d(0, 0, 0));
    const std::int32_t second = LooseLine(Point3d(0, 0, 0), Point3d(0, 0, 1));
    ASSERT_GT(first, 0);
    Entity3d arc;
    // Half a turn about the y direction through (0,0,0.5) carries (0,0,0) to (0,0,1), so the arc
    // joins the same two points as the lines.
    ASSERT_TRUE(arc.SetArcByAxis(Point3d(0, 0, 0), Point3d(0, 0, 0.5), Vector3d(0, 3.141592653589793, 0)));
    const std::int32_t bent = Loose(arc);
    ASSERT_GT(bent, 0);
    {
        Entity3d back;
        ASSERT_EQ(db_->ReadElementEntity3d(&back, bent, 0, nullptr), 1);
        ASSERT_TRUE(Entity3d::IsArc(back.Type())) << back.Type();
        ElementHandle h(db_.get(), bent);
        EXPECT_EQ(h.Buffer().Parent().Index(), 0u) << "a loose element";
        h.Release(0);
    }
    const std::int32_t inFigure = Line(Point3d(0, 0, 0), Point3d(0, 0, 1));
    Raw(2, -first);
    Raw(2, second);
    Raw(2, bent);
    Raw(2, inFigure);
    sink_.answer = 0;  // the user stops at every issue shown
    EXPECT_EQ(T()->AnalyseStep(9), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{1001}));
    EXPECT_EQ(T()->Cursor(2), 2) << "the step keeps its place";
    // Delete chosen: the duplicate goes and the step resumes after it.
    T()->SetResolutionMode(CheckIssue::kDelete);
    // The chosen mode serves one issue. It deletes the duplicate, then the arc is asked about
    // within the same call, and the sink's answer 0 stops the step again. That is why the mode is
    // set anew before each call below.
    EXPECT_EQ(T()->AnalyseStep(9), 0);
    EXPECT_FALSE(Live(second));
    EXPECT_EQ(Codes(), (std::vector<int>{1001, 1003})) << "an arc between the points";
    T()->SetResolutionMode(CheckIssue::kIgnore);
    EXPECT_EQ(T()->AnalyseStep(9), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{1001, 1003, 1002})) << "a line already in a figure";
    T()->SetResolutionMode(CheckIssue::kIgnore);
    EXPECT_EQ(T()->AnalyseStep(9), 1);
    EXPECT_EQ(T()->Count(2), 1);
    const EntityRef kept = checker_->ClassMember(3);
    EXPECT_EQ(kept.Id(), first);
    EXPECT_EQ(kept.Flag(), 1) << "it does not start at P1";
}

// Members that run in the face stay in class 0 or 1, and those that leave it move to class 3 or 4.
// The first part covers the outer end with loose lines, the second the inner end with a polyline.
TEST_F(AnalysisTest, EndMembersSplitAndPolylines) {
    const std::int32_t a = LooseLine(Point3d(0, 0, 0), Point3d(5, 0, 0));
    const std::int32_t up = LooseLine(Point3d(0, 0, 0), Point3d(0, 0, -5));  // leaves the face
    const std::int32_t dup = LooseLine(Point3d(0, 0, 0), Point3d(5, 0, 0));
    db_->Append(2);
    // The first corner is the inner end of the edge, so the first element of the polyline starts
    // at the vertex.
    const std::int32_t poly = Polyline({{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}});
    // Polylines are figures of type POLY_L.
    {
        FigureHandle h(db_.get(), poly);
        const int type = 21;
        h.Buffer().SetFields(nullptr, &type, nullptr, nullptr);
        h.Release(1);
    }
    ModelCursor c(1);
    int d = 2;
    const std::int32_t polyFirst = db_->ContourFirst(poly, &d, &c);
    Raw(0, a);
    Raw(0, up);
    Raw(0, dup);
    Raw(1, polyFirst);
    T()->SetResolutionMode(CheckIssue::kIgnore);  // duplicates are dropped without asking
    EXPECT_EQ(T()->AnalyseEnd(9, 0, T()->Counts()), 1);
    EXPECT_EQ(T()->Count(0), 1);
    EXPECT_EQ(T()->Count(3), 1) << "the member that leaves the face";
    EXPECT_EQ(EntityRef::FromRaw(checker_->Member(3, 1)).Id(), up);
    EXPECT_EQ(EntityRef::FromRaw(checker_->Member(0, 1)).Id(), a);
    // The inner side: a polyline reaching the vertex with its first element.
    checker_->Plane()->SetSide(nullptr);
    EXPECT_EQ(T()->AnalyseEnd(9, 1, T()->Counts()), 1);
    // Either class is accepted here. What counts is that one member remains and that it now names
    // the polyline figure in table 2 instead of the element that was entered.
    ASSERT_EQ(T()->Count(1) + T()->Count(4), 1);
    const EntityRef m = EntityRef::FromRaw(checker_->Member(T()->Count(1) ? 1 : 4, 1));
    EXPECT_EQ(m.Table(), 2);
    EXPECT_EQ(m.Id(), poly);
    EXPECT_EQ(m.Flag(), 0);
    // Touching the vertex in the middle of the polyline is 1002.
    checker_->ClearRow(nullptr);
    // Counts and cursor outlast a call so that a stopped step can resume; without this reset the
    // next call would go on from the old place.
    T()->ClearCounts();
    T()->SetCursor(1, 1);
    // Moves the vertex to the second corner, where the first element ends and the next one begins,
    // so the polyline passes through the vertex.
    checker_->EdgeEnd(1) = Point3d(4, 0, 1);
    const std::int32_t middle = db_->ContourNext(poly, polyFirst, &d, &c);
    Raw(1, middle);
    sink_.shown.clear();
    T()->SetResolutionMode(1);
    sink_.answer = 0;
    EXPECT_EQ(T()->AnalyseEnd(9, 1, T()->Counts()), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{1002}));
}

TEST_F(AnalysisTest, LeftoversAndTrials) {
    const std::int32_t free = LooseLine(Point3d(0, 0, 0), Point3d(5, 0, 0));
    const std::int32_t taken = LooseLine(Point3d(9, 0, 0), Point3d(9, 5, 0));
    {
        ElementHandle h(db_.get(), taken);
        // Layer 1 marks the element as taken, so the first check reports the free line alone.
        h.Buffer().SetLayer(1);
        h.Release(1);
    }
    sink_.answer = 0;
    EXPECT_EQ(T()->CheckLeftovers(), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{2016}));
    // The trial of Delete shows the deletion and changes nothing.
    const int before = LiveElements();
    // Simulate works on the issue that the stopped check left pending, so it has to come after
    // CheckLeftovers.
    EXPECT_EQ(checker_->Simulate(CheckIssue::kDelete), 1);
    EXPECT_EQ(LiveElements(), before);
    // Ends the trial first, so that the same choice of Delete below acts on the model.
    T()->SetTrial(0);
    T()->SetResolutionMode(CheckIssue::kDelete);
    EXPECT_EQ(T()->CheckLeftovers(), 1);
    EXPECT_FALSE(Live(free));
    // An element left attached tentatively: 4004, then pending as 2016.
    {
        ElementHandle h(db_.get(), taken);
        h.Buffer().SetLayer(12);
        h.Release(1);
    }
    // The sink goes on this time, so the 0 below comes from the 2016 left pending and not from the
    // user.
    sink_.answer = 1;
    EXPECT_EQ(T()->CheckLeftovers(), 0);
    EXPECT_EQ(sink_.shown.back().code, 4004);
    EXPECT_EQ(T()->Issue()->Code(), 2016);
    EXPECT_EQ(T()->Issue()->Element(1)->Id(), taken);
    // A trial of an issue without simulatable resolutions runs nothing.
    T()->Issue()->SetCode(3001);
    T()->Issue()->SetDefaultResolutions(0);
    EXPECT_EQ(checker_->Simulate(CheckIssue::kDelete), 0);
    T()->SetTrial(0);
}

}  // namespace
