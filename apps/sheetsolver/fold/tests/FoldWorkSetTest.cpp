// Crossings of a cutting line with a flange outline: sorted along the line,
// each with the element where the outline comes back to the line.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"

namespace {

// Feeds hand-made crossings of a horizontal cutting line into a work set and checks the order and
// the successors that SortCrossings leaves behind. Contour puts closed figures into the flat
// model, and Cross then records where the line meets their elements, as a point in one list and an
// element id in the other. The two lists run in parallel, so a point and its id must be appended
// together and before the sort.
class FoldWorkSetTest : public foldtest::FoldTest {
protected:
    void SetUp() override {
        FoldTest::SetUp();
        flat.Append(4);
    }
    // A closed figure of lines through the points (type 14 outline or 18 cut-out).
    std::vector<std::int32_t> Contour(int type, const std::vector<Point2d>& p) {
        flat.Append(2);
        flat.Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
        std::vector<std::int32_t> ids;
        for (std::size_t i = 0; i < p.size(); ++i) {
            Entity2d e;
            // The modulo closes the figure: with four points the last line runs from p[3] back to
            // p[0]. Element i starts at p[i], so for the rectangles below e[1] is the right side
            // and e[3] the left.
            e.SetLine(p[i], p[(i + 1) % p.size()]);
            ids.push_back(flat.AddElement2d(e, 1, 1));
        }
        flat.Flush(2);
        return ids;
    }
    void Cross(std::int32_t element, double x, double y) {
        const Point2d p(x, y);
        set.PointList()->Append(&p);
        set.IndexList()->Append(&element);
    }
    std::vector<std::int32_t> List(IntLst* l) {
        std::vector<std::int32_t> v;
        // The lists count from 1, so the last index is Count itself.
        for (int i = 1; i <= l->Count(); ++i) v.push_back(l->Get(i));
        return v;
    }
    std::vector<double> Xs() {
        std::vector<double> v;
        for (int i = 1; i <= set.PointList()->Count(); ++i) {
            Point2d p;
            set.PointList()->Read(&p, i);
            v.push_back(p.x());
        }
        return v;
    }
    Entity2d Line(double y) {
        Entity2d l;
        l.SetLine(Point2d(-5, y), Point2d(15, y));
        return l;
    }
    // The set is built over the address of flat, so flat is declared first; it is then also
    // destroyed after the set.
    ModelDb flat{4, 5, 0.02};
    FoldWorkSet set{&flat};
};

TEST_F(FoldWorkSetTest, OutlineAndCutOutCrossings) {
    const auto e = Contour(14, {Point2d(0, 0), Point2d(10, 0), Point2d(10, 6), Point2d(0, 6)});
    const auto c = Contour(18, {Point2d(3, 2), Point2d(5, 2), Point2d(5, 4), Point2d(3, 4)});
    // Reported figure by figure, element by element.
    Cross(e[1], 10, 3);
    Cross(e[3], 0, 3);
    Cross(c[1], 5, 3);
    Cross(c[3], 3, 3);
    // The outline is crossed at x 0 and 10, the cut-out at 3 and 5. After the sort the entry at 0
    // (e[3]) has e[1] as successor and the entry at 3 (c[3]) has c[1], so each figure is paired
    // within itself although the cut-out lies between the outline's crossings.
    set.SortCrossings(Line(3));
    EXPECT_EQ(Xs(), (std::vector<double>{0, 3, 5, 10}));
    EXPECT_EQ(List(set.IndexList()), (std::vector<std::int32_t>{e[3], c[3], c[1], e[1]}));
    EXPECT_EQ(List(set.SuccessorList()), (std::vector<std::int32_t>{e[1], c[1], c[3], e[3]}));
}

TEST_F(FoldWorkSetTest, ArcCrossedTwiceAndEqualAbscissas) {
    flat.Append(2);
    const int type = 14;
    flat.Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
    Entity2d base, arc;
    base.SetLine(Point2d(0, 0), Point2d(10, 0));
    const std::int32_t l = flat.AddElement2d(base, 1, 1);
    arc.SetArcByAngle(Point2d(10, 0), Point2d(5, 0), 3.14159265358979323846);
    const std::int32_t a = flat.AddElement2d(arc, 1, 1);
    flat.Flush(2);
    ASSERT_GT(a, 0);
    // The arc has radius 5 about (5, 0), so at y = 2 it is met at 5 ± sqrt(25 - 4), about 0.417
    // and 9.583. The larger one is appended first to make the sort swap them.
    const double h = std::sqrt(21.0);
    Cross(a, 5 + h, 2);
    Cross(a, 5 - h, 2);
    set.SortCrossings(Line(2));
    EXPECT_NEAR(Xs()[0], 5 - h, 1e-12);
    const auto succ = List(set.SuccessorList());
    EXPECT_TRUE(succ[0] == a || succ[1] == a) << "an arc crossed twice comes back to itself";
    (void)l;

    FoldWorkSet same(&flat);
    const Point2d p(4, 2);
    // Both ids get the same point, so nothing but the order of appending can put 7 before 9.
    for (std::int32_t id : {7, 9}) {
        same.PointList()->Append(&p);
        same.IndexList()->Append(&id);
    }
    same.SortCrossings(Line(2));
    EXPECT_EQ(same.IndexList()->Get(1), 7) << "equal abscissas keep their order";
    EXPECT_EQ(same.IndexList()->Get(2), 9);
}

TEST_F(FoldWorkSetTest, OneCrossingIsLeftAlone) {
    const auto e = Contour(14, {Point2d(0, 0), Point2d(10, 0), Point2d(10, 6), Point2d(0, 6)});
    Cross(e[1], 10, 3);
    set.SortCrossings(Line(3));
    EXPECT_EQ(set.IndexList()->Count(), 1);
    // With a single crossing no successor is entered, so the successor list can be shorter than
    // the index list.
    EXPECT_EQ(set.SuccessorList()->Count(), 0);
    auto* list = new IntLst;
    set.SetIndexList(list);
    EXPECT_EQ(set.IndexList(), list);
}

}  // namespace
