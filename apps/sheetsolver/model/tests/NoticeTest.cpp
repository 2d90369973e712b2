// Change notices: what a recording listener hears for appends, updates and
// deletions in both models, how the bins follow, figure and flange notices,
// and the bulk rebuild of the tree through the element box table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace {

using modeltest::ModelTest;
using modeltest::RecordingListener;
using Lines = std::vector<std::string>;

using modeltest::El;

Entity3d Line(Point3d a, Point3d b, int layer = 4) {
    Entity3d e;
    e.SetLine(a, b);
    e.SetLayer(layer);
    return e;
}

class NoticeTest : public ModelTest {
protected:
    void SetUp() override {
        Box3d root;
        root.Set(Point3d(-100, -100, -100), Point3d(100, 100, 100));
        db.GetTable(5, 1);
        db.SetRootBox(&root);
    }
    ModelDb db{8, 5, 0.02};
    RecordingListener listener{ModelVisitor::kEntity3dNotices | ModelVisitor::kRecordNotices};
};

TEST_F(NoticeTest, AppendsUpdatesAndDeletionsIn3d) {
    db.SetListener(&listener);
    const std::int32_t a = db.AddElement3d(Line({1, 1, 1}, {2, 1, 1}), 0, 0);
    EXPECT_EQ(listener.lines, (Lines{"entity3d 1 1000 2 1,1,1 2,1,1", "record 1 1 1 4"}));
    const std::int32_t bin = db.FindBin(a);
    EXPECT_GT(bin, 2) << "entered below the root";
    EXPECT_EQ(El(db, a).BinPrev(), -bin) << "the stored record carries its links";

    // Same geometry (an attribute change): the element stays in its bin.
    listener.lines.clear();
    ASSERT_EQ(db.Read(1, a), a);
    db.Cursor()->GetElementBuffer()->SetLineStyle(2);
    db.Store(1, a);
    EXPECT_EQ(listener.lines, (Lines{"entity3d 1 1000 2 1,1,1 2,1,1", "record 2 1 1 4"}));
    EXPECT_EQ(db.FindBin(a), bin);

    // LINE to ARCL: out of its bin, old points released, in with the arc's box.
    listener.lines.clear();
    const std::uint32_t oldStart = El(db, a).Start();
    Entity3d arc;
    arc.SetArcByAxis(Point3d(50, 50, 50), Point3d(40, 50, 50), Vector3d(0, 0, 1.0));
    arc.SetLayer(4);
    ASSERT_EQ(db.UpdateElement3d(a, arc), 1);
    ASSERT_EQ(listener.lines.size(), 3u);
    EXPECT_EQ(listener.lines[0], "entity3d 1 78 2 1,1,1 2,1,1");
    EXPECT_EQ(listener.lines[1].substr(0, 22), "entity3d 1 1000 3 50,5");
    EXPECT_EQ(listener.lines[2], "record 2 1 1 4");
    std::int32_t state = 0;
    db.Table(0)->TrailerWords(static_cast<std::int32_t>(oldStart), &state, nullptr);
    EXPECT_GT(state, 0) << "old start released";
    EXPECT_NE(db.FindBin(a), bin);
    EXPECT_GT(db.FindBin(a), 0);

    // Deletion.
    listener.lines.clear();
    ASSERT_EQ(db.Table(1)->Delete(a), a);
    ASSERT_EQ(listener.lines.size(), 2u);
    EXPECT_EQ(listener.lines[0].substr(0, 17), "entity3d 1 78 3 5");
    EXPECT_EQ(listener.lines[1], "record 3 1 1 4");
    EXPECT_EQ(db.FindBin(a), 0);
}

TEST_F(NoticeTest, AppendModeRewritesThePreviousElementFirst) {
    db.Append(4);
    db.Append(2);
    const std::int32_t a = db.AddElement3d(Line({0, 0, 0}, {5, 0, 0}), 0, 1);
    db.SetListener(&listener);
    const std::int32_t b = db.AddElement3d(Line({5, 0, 0}, {5, 5, 0}), 0, 1);
    // The previous element's next link changed (same geometry), then the new
    // element entered with the entity it was made from.
    EXPECT_EQ(listener.lines, (Lines{"entity3d 1 1000 2 0,0,0 5,0,0", "record 2 1 1 4",
                                     "entity3d 2 1000 2 5,0,0 5,5,0", "record 1 1 2 4"}));
    EXPECT_GT(db.FindBin(a), 0);
    EXPECT_GT(db.FindBin(b), 0);
}

TEST_F(NoticeTest, ListenerFlagsChooseTheNotices) {
    RecordingListener recordsOnly(ModelVisitor::kRecordNotices);
    db.SetListener(&recordsOnly);
    const std::int32_t a = db.AddElement3d(Line({1, 1, 1}, {2, 2, 2}, 9), 0, 0);
    EXPECT_EQ(recordsOnly.lines, (Lines{"record 1 1 1 9"}));
    EXPECT_GT(db.FindBin(a), 0) << "the bins stay current whatever the listener takes";
    RecordingListener entities2d(ModelVisitor::kEntity2dNotices);
    db.SetListener(&entities2d);
    db.AddElement3d(Line({1, 1, 1}, {2, 2, 2}), 0, 0);
    EXPECT_TRUE(entities2d.lines.empty()) << "a 3D model sends no flat notices";
}

TEST_F(NoticeTest, FlatModelNotices) {
    ModelDb flat(4, 5, 0.02);
    RecordingListener l(ModelVisitor::kEntity2dNotices | ModelVisitor::kRecordNotices);
    flat.SetListener(&l);
    Entity2d e;
    e.SetLine(Point2d(1, 2), Point2d(3, 4));
    const std::int32_t id = flat.AddElement2d(e, 0, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(l.lines, (Lines{"entity2d 1 1000 2 1,2 3,4", "record 1 1 1 0"}));
    flat.Table(1)->Delete(id);
    EXPECT_EQ(l.lines.back(), "record 3 1 1 0");
    EXPECT_EQ(l.lines[2], "entity2d 1 78 2 1,2 3,4");
}

TEST_F(NoticeTest, FiguresAndFlangesReportRecordChanges) {
    RecordingListener l(0);  // figure and flange notices take no flag
    db.SetListener(&l);
    const std::int32_t f = db.Append(4);
    const std::int32_t g = db.Append(2);  // first write of the fresh flange: an append
    db.Flush(2);                          // first write of the fresh figure
    db.Table(4)->Delete(f);
    EXPECT_EQ(l.lines, (Lines{"record 1 4 1 1000", "record 1 2 1 1000", "record 3 4 1 78"}));
    EXPECT_EQ(g, 1);
}

TEST_F(NoticeTest, BulkRebuildPlacesEveryElement) {
    db.GetTable(6, 1);  // MaxMin
    db.GetTable(5, 0);  // tree down
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 40; ++i) {
        const double x = i * 2.5 - 50;
        ids.push_back(db.AddElement3d(Line({x, x / 2, 1}, {x + 1, x / 2 + 0.5, 1}), 0, 0));
        EXPECT_EQ(El(db, ids.back()).BinPrev(), 0) << "no tree: no bin";
    }
    EXPECT_EQ(db.MaxMin()->Count(), 40u);
    db.GetTable(5, 1);
    db.GetTable(6, 0);
    for (std::int32_t id : ids) EXPECT_GT(db.FindBin(id), 1) << id;
}

}  // namespace
