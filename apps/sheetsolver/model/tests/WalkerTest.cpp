// Walker operations: copies keep the nesting and share points, boundaries
// are not copied, collinear polylines copy as one line in a flat model;
// deletes take elements, points and frames; unlink, dissolve, replace;
// attributes over a range; fitting polylines to a line or an arc.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace {

using modeltest::ModelTest;

Entity3d Line(double x0, double y0, double x1, double y1) {
    Entity3d e;
    e.SetLine(Point3d(x0, y0, 0), Point3d(x1, y1, 0));
    return e;
}

// A state of 0 or less counts as live, because points held by several elements go below zero. The
// start value 1 and the result of TrailerWords make an unreadable record count as not live.
bool Live(ModelDb& db, int table, std::int32_t id) {
    std::int32_t state = 1;
    return db.Table(table)->TrailerWords(id, &state, nullptr) && state <= 0;
}

// The state word of a point falls by one for every further holder, so a difference between two
// calls counts the holders gained.
std::int32_t State(ModelDb& db, std::int32_t geometryId) {
    std::int32_t state = 0;
    db.Table(0)->TrailerWords(geometryId, &state, nullptr);
    return state;
}

// Flange 1 > figure 1: e1, figure 2 (e2, e3), e4; figure 1 has a frame.
class WalkerTest : public ModelTest {
protected:
    void SetUp() override {
        db.Append(4);
        db.Append(2);
        const Point3d o(5, 5, 5);
        // Set while figure 1 is the open figure, so the frame becomes its own; the origin 5,5,5
        // lets the copy test recognise it by value.
        db.SetFrame(&o, nullptr, nullptr, nullptr);
        db.AddElement3d(Line(0, 0, 1, 0), 0, 1);
        db.Append(2);
        db.AddElement3d(Line(1, 0, 2, 0), 0, 1);
        db.AddElement3d(Line(2, 0, 3, 0), 0, 1);
        db.Flush(2);
        db.AddElement3d(Line(3, 0, 0, 0), 0, 1);
        db.Flush(2);
        db.Flush(2);
        db.Flush(4);
        db.Flush(4);
    }
    ElementRecord El(std::int32_t id) { return modeltest::El(db, id); }
    FigureRecord Fig(std::int32_t id) { return modeltest::Fig(db, id); }
    ModelDb db{8, 5, 0.02};
};

TEST_F(WalkerTest, CopyKeepsTheNestingAndSharesPoints) {
    // A second cursor marks where copies go, so building the target leaves the database's own
    // cursor alone.
    ModelCursor target(1);
    db.Append(4, &target);
    db.Append(2, &target);  // an open figure to copy into
    const std::int32_t into = target.FigureId();
    // The start of e2 is also the end of e1. It is read before the copy, since the copied elements
    // hold the same point record.
    const std::int32_t before = State(db, static_cast<std::int32_t>(El(2).Start()));
    ModelWalker w(&db, &target);
    ASSERT_EQ(w.Copy(EntityRef(2, 1, 0), EntityRef(2, 1, 0), 0, 0), 1);
    // Figures 1 and 2, the target figure 3 and the two copies make five.
    EXPECT_EQ(db.Count(2), 5u) << "figure 1 and its sub-figure copied into figure 3";
    const FigureRecord copy = Fig(static_cast<std::int32_t>(Fig(into).FirstItem().Index()));
    EXPECT_EQ(copy.Parent(), EntityRef(2, into, 0));
    EXPECT_NE(copy.FrameId(), Fig(1).FrameId()) << "frame records of its own";
    GeometryRecord g;
    // The copied frame has another id but the same contents, so a later change to one frame need
    // not touch the other.
    db.ReadGeometry(&g, static_cast<std::int32_t>(copy.FrameId()));
    EXPECT_EQ(g.x, 5);
    EXPECT_EQ(State(db, static_cast<std::int32_t>(El(2).Start())), before - 2)
        << "the joint of e1 and e2: one more holder for each copied element";
    // The copied elements run through the copied sub-figure.
    const EntityRef first = copy.FirstItem();
    ASSERT_EQ(first.Table(), 1);
    const EntityRef sub = El(first.Id()).Next();
    ASSERT_EQ(sub.Table(), 2);
    EXPECT_EQ(El(static_cast<std::int32_t>(Fig(sub.Id()).FirstItem().Index())).Start(), El(2).Start());
    EXPECT_EQ(target.FigureId(), into) << "the insertion point stays";
    // With boundaries only the contents are copied.
    ModelWalker w2(&db, &target);
    const std::uint32_t figures = db.Count(2);
    // With the third argument 1 the elements of figure 2 go straight into the target figure, so
    // the figure count must not move.
    ASSERT_EQ(w2.Copy(EntityRef(2, 2, 0), EntityRef(2, 2, 0), 1, 0), 1);
    EXPECT_EQ(db.Count(2), figures);
}

TEST_F(WalkerTest, DeleteTakesItemsPointsAndFrames) {
    // Both ids are taken before the delete, because the records that name them are gone
    // afterwards.
    const std::uint32_t frame = Fig(1).FrameId();
    const std::uint32_t start = El(1).Start();
    // The id comes first here and the table second, the reverse of EntityRef: this is figure 1,
    // not element 2.
    ASSERT_EQ(db.DeleteEntity(1, 2), 1);
    for (std::int32_t e = 1; e <= 4; ++e) EXPECT_FALSE(Live(db, 1, e)) << e;
    EXPECT_FALSE(Live(db, 2, 1));
    EXPECT_FALSE(Live(db, 2, 2));
    EXPECT_FALSE(Live(db, 0, static_cast<std::int32_t>(frame)));
    // e1 and e4 meet in this point, so it goes only when both have let go of it.
    EXPECT_FALSE(Live(db, 0, static_cast<std::int32_t>(start)));
}

TEST_F(WalkerTest, UnlinkDissolveAndReplace) {
    // No target cursor is given, as these operations insert nothing at a cursor.
    ModelWalker w(&db, nullptr);
    // The stretch e2..e3 is the whole chain of figure 2.
    ASSERT_EQ(w.Unlink(EntityRef(1, 2, 0), EntityRef(1, 3, 0)), 1);
    EXPECT_EQ(Fig(2).FirstItem().Index(), 0u);
    EXPECT_EQ(El(2).Parent(), EntityRef(2, 2, 0)) << "the stretch keeps its own links";
    // Unlink the sub-figure from figure 1: e1 and e4 join.
    ASSERT_EQ(w.Unlink(EntityRef(2, 2, 0), EntityRef(2, 2, 0)), 1);
    EXPECT_EQ(El(1).Next(), EntityRef(1, 4, 0));
    EXPECT_EQ(El(4).Prev(), EntityRef(1, 1, 0));
    // By now figure 1 holds just e1 and e4. Dissolving frees them from their parent and their
    // chain, and the last argument 1 also removes the figure record.
    ASSERT_EQ(w.Dissolve(EntityRef(2, 1, 0), EntityRef(2, 1, 0), 1), 1);
    EXPECT_EQ(El(1).Parent().Index(), 0u);
    EXPECT_EQ(El(4).Next().Index(), 0u);
    EXPECT_FALSE(Live(db, 2, 1)) << "operation 12 deletes the figure";
}

TEST_F(WalkerTest, ReplacePutsBInAsPlace) {
    db.Read(4, 1);
    db.Flush(4);
    db.Append(2);  // figure 3 after figure 1, holding e5
    // Type 16 marks the replacing figure, so the check on figure 2 shows whose data it holds
    // afterwards.
    db.Cursor()->GetFigureBuffer()->Set(3, 16, 0, 1);
    db.AddElement3d(Line(9, 9, 8, 8), 0, 1);
    db.Flush(2);
    db.Flush(2);
    ModelWalker w(&db, nullptr);
    // The arguments are the table, A and B. Record 2 keeps its id and its place in figure 1 and
    // takes over type and items from figure 3, whose record is then deleted.
    ASSERT_EQ(w.Replace(2, 2, 3), 1);
    EXPECT_EQ(Fig(2).Type(), 16) << "B's data in A's place";
    EXPECT_EQ(Fig(2).Parent(), EntityRef(2, 1, 0)) << "with A's links";
    EXPECT_EQ(El(5).Parent(), EntityRef(2, 2, 0)) << "B's items owned by A now";
    EXPECT_FALSE(Live(db, 2, 3));
    EXPECT_FALSE(Live(db, 1, 2)) << "A's old items went with B's place";
}

TEST_F(WalkerTest, ApplyToElementsLowersLayersAndHandsEntities) {
    ModelWalker w(&db, nullptr);
    // The temporary handle writes its buffer back when it is destroyed at the end of the
    // statement.
    ElementHandle(&db, 4).Buffer().SetLayer(1);  // written back at once
    {
        ElementHandle h(&db, 1);
        h.Buffer().SetLayer(5);
    }
    const std::int32_t lower = -2;
    Box3d box;
    modeltest::RecordingListener seen(ModelVisitor::kEntity3dNotices);
    // One walk does three jobs: it adds -2 to the layers, widens the box and hands every entity to
    // the visitor with code 77. Layer 5 becomes 3, while layer 1 would become -1 and is left
    // alone.
    ASSERT_EQ(w.ApplyToElements(EntityRef(2, 1, 0), EntityRef(2, 1, 0), nullptr, nullptr, nullptr, nullptr, &lower,
                                nullptr, nullptr, &box, &seen, 77),
              1);
    EXPECT_EQ(El(1).Layer(), 3);
    EXPECT_EQ(El(4).Layer(), 1) << "below 2: unchanged";
    EXPECT_EQ(seen.lines.size(), 4u);
    EXPECT_EQ(seen.lines[0].substr(0, 14), "entity3d 1 77 ");
    EXPECT_EQ(box.maxX, 3);
    // The listener hears of a whole figure through the same walk.
    db.SetListener(&seen);
    seen.lines.clear();
    // Figure 2 holds e2 and e3, hence two lines.
    EXPECT_EQ(db.ReportToListener(2, 2, 1000), 1);
    EXPECT_EQ(seen.lines.size(), 2u);
}

TEST(WalkerFitTest, PolylinesFitToALineOrAnArc) {
    modeltest::ScopedTolerances tol(0.001, 1e-6, 1e-6, 1e-6, 1e-3);
    // The first argument 4 makes a flat model, which takes 2D entities; the 8 used elsewhere makes
    // a 3D one.
    ModelDb flat(4, 5, 0.02);
    // Builds a flange with one figure of joined lines and returns the figure's id; n points give n
    // - 1 elements. The flushes at the end leave nothing open, so the next call starts a separate
    // flange.
    auto polyline = [&](const std::vector<Point2d>& pts) {
        flat.Append(4);
        const std::int32_t f = flat.Append(2);
        flat.Cursor()->GetFigureBuffer()->Set(static_cast<std::uint32_t>(f), 21, 0, 0);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            Entity2d e;
            e.SetLine(pts[i], pts[i + 1]);
            flat.AddElement2d(e, 0, 1);
        }
        flat.Flush(2);
        flat.Flush(2);
        flat.Flush(4);
        flat.Flush(4);
        return f;
    };
    const std::int32_t straight = polyline({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    std::vector<Point2d> round;
    // Nine points, 0.2 radians apart on a circle of radius 5 around the origin, give eight chords
    // and a sweep of 8 * 0.2 = 1.6.
    for (int i = 0; i <= 8; ++i) round.emplace_back(5 * std::cos(i * 0.2), 5 * std::sin(i * 0.2));
    const std::int32_t arc = polyline(round);
    ModelWalker w(&flat, nullptr);
    Entity2d out;
    const EntityRef s(2, straight, 0), a(2, arc, 0);
    ASSERT_EQ(w.FitEntity(&s, &out), 1);
    EXPECT_EQ(out.Type(), EntityTypes::LINE);
    EXPECT_NEAR(out.EndPoint()->x(), 3, 1e-9);
    ASSERT_EQ(w.FitEntity(&a, &out), 1);
    ASSERT_TRUE(EntityTypes::IsArc(out.Type()));
    EXPECT_NEAR(out.Center()->x(), 0, 1e-6);
    // For an arc Length() gives the radius, 5; the length along the curve would be 5 * 1.6 = 8.
    EXPECT_NEAR(out.Length(), 5, 1e-6);
    EXPECT_NEAR(out.Parameter(nullptr), 1.6, 1e-6);
    // An odd number of elements: the arc runs to the last one's end.
    std::vector<Point2d> three;
    // Three chords have no joint at the middle of the sweep, unlike the eight above; the sweep
    // must still be 3 * 0.2 = 0.6.
    for (int i = 0; i <= 3; ++i) three.emplace_back(5 * std::cos(i * 0.2), 5 * std::sin(i * 0.2));
    const EntityRef odd(2, polyline(three), 0);
    ASSERT_EQ(w.FitEntity(&odd, &out), 1);
    ASSERT_TRUE(EntityTypes::IsArc(out.Type()));
    EXPECT_NEAR(out.Parameter(nullptr), 0.6, 1e-6);
    EXPECT_NEAR(out.EndPoint()->x(), three.back().x(), 1e-6);
    EXPECT_NEAR(out.EndPoint()->y(), three.back().y(), 1e-6);
    // Copying the straight polyline in the flat model gives one line.
    ModelCursor target(1);
    flat.Append(4, &target);
    flat.Append(2, &target);
    const std::uint32_t elements = flat.Count(1);
    ModelWalker copier(&flat, &target);
    // The straight polyline has three elements, so the count would rise by three if they were
    // copied one by one.
    ASSERT_EQ(copier.Copy(s, s, 0, 1), 1);
    EXPECT_EQ(flat.Count(1), elements + 1);
    ModelDb solid(8, 5, 0.02);
    ModelWalker w3(&solid, nullptr);
    EXPECT_EQ(w3.FitEntity(&s, &out), 0) << "a 3D model";
}

}  // namespace
