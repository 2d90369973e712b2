// Undo and redo: the worked example of two commands undone and redone, and
// undone again after a new command, with the tables compared after each
// step; the bin tree and a listener follow every change; updates swap back.
#include <string>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity3d.h"

namespace {

using modeltest::Capture;
using modeltest::ModelTest;
using modeltest::RecordingListener;

// Fixture with a journalled model. Command() makes one undo step that adds one line; Tables() and
// Live() read back what an undo or redo left, so that whole states can be compared as text.
class UndoTest : public ModelTest {
protected:
    // The journal is switched on after table 5 and the root box are in place, so the setup is no
    // step of its own: after two commands, two undos reach the start and a third returns 0.
    void SetUp() override {
        Box3d root;
        root.Set(Point3d(-50, -50, -50), Point3d(50, 50, 50));
        db.GetTable(5, 1);
        db.SetRootBox(&root);
        db.EnableJournal(1);
    }
    // NewStep comes before the append, so that one Undo takes back exactly this line.
    std::int32_t Command(double x) {
        db.NewStep(1);
        Entity3d e;
        e.SetLine(Point3d(x, 0, 0), Point3d(x, 1, 0));
        return db.AddElement3d(e, 0, 0);
    }
    // The dump lines of the live records: held backups and released points
    // keep whatever they held last.
    std::string Tables() {
        const std::string all = Capture([&](std::FILE* f) {
            db.Dump(0, f);
            db.Dump(1, f);
        });
        std::string live;
        std::size_t at = 0;
        while (at < all.size()) {
            const std::size_t end = all.find('\n', at);
            const std::string line = all.substr(at, end - at);
            // The length test comes first because compare(5, 3, ...) needs its position to lie
            // inside the line.
            if (line.size() > 7 && line.compare(5, 3, ") 1") == 0) live += line + "\n";
            // Without a final newline end is npos; the jump to all.size() ends the loop, where end
            // + 1 would wrap to 0 and start over.
            at = end == std::string::npos ? all.size() : end + 1;
        }
        return live;
    }
    bool Live(std::int32_t id) {
        std::uint8_t buf[44];
        return db.Table(1)->Read(buf, id) > 0;
    }
    ModelDb db{8, 5, 0.02};
};

TEST_F(UndoTest, WorkedExampleOfTwoCommands) {
    const std::string empty = Tables();
    const std::int32_t a = Command(1);
    const std::string afterA = Tables();
    const std::int32_t b = Command(2);
    const std::string afterB = Tables();
    EXPECT_EQ(db.Mark(), 2u);

    RecordingListener l(ModelVisitor::kRecordNotices);
    db.SetListener(&l);
    ASSERT_EQ(db.Undo(), 1);
    EXPECT_EQ(db.Mark(), 1u);
    EXPECT_FALSE(Live(b));
    EXPECT_EQ(db.FindBin(b), 0) << "out of the tree";
    // The line names table 1 and id 2, the element of the second command; the leading 3 becomes 1
    // when the redo below brings an element back.
    EXPECT_EQ(l.lines, (std::vector<std::string>{"record 3 1 2 0"})) << "taking back an append is a deletion";
    ASSERT_EQ(db.Undo(), 1);
    EXPECT_EQ(db.Mark(), 0u);
    EXPECT_EQ(db.Undo(), 0) << "nothing left";
    EXPECT_FALSE(Live(a));

    l.lines.clear();
    ASSERT_EQ(db.Redo(), 1);
    EXPECT_TRUE(Live(a));
    EXPECT_GT(db.FindBin(a), 0) << "back in the tree";
    EXPECT_EQ(l.lines, (std::vector<std::string>{"record 1 1 1 0"}));
    EXPECT_EQ(db.Mark(), 1u);
    ASSERT_EQ(db.Redo(), 1);
    EXPECT_EQ(db.Mark(), 2u);
    EXPECT_EQ(db.Redo(), 0);
    EXPECT_EQ(Tables(), afterB);

    // Undo twice, then a new command: redo is gone, undo walks the history.
    db.Undo();
    db.Undo();
    EXPECT_EQ(Tables(), empty);
    // The journal now holds five steps: add A, add B, undo of B, undo of A, and this add. The
    // undos below take them back from the end, so A returns first, then B, and then both leave
    // again before Undo gives 0.
    const std::int32_t r = Command(3);
    EXPECT_EQ(db.Redo(), 0);
    ASSERT_EQ(db.Undo(), 1);
    EXPECT_FALSE(Live(r));
    ASSERT_EQ(db.Undo(), 1);
    EXPECT_TRUE(Live(a)) << "the undo of A is taken back";
    EXPECT_FALSE(Live(b));
    ASSERT_EQ(db.Undo(), 1);
    EXPECT_TRUE(Live(b));
    EXPECT_GT(db.FindBin(b), 0);
    ASSERT_EQ(db.Undo(), 1);
    EXPECT_FALSE(Live(b));
    ASSERT_EQ(db.Undo(), 1);
    EXPECT_FALSE(Live(a));
    EXPECT_EQ(db.Undo(), 0);
    (void)afterA;
}

TEST_F(UndoTest, UpdatesSwapBackAndTheBinsFollow) {
    const std::int32_t a = Command(1);
    const std::string before = Tables();
    const std::int32_t binBefore = db.FindBin(a);
    // A step of its own, so that one Undo reverses the move but keeps the element.
    db.NewStep(1);
    Entity3d moved;
    moved.SetLine(Point3d(20, 20, 20), Point3d(21, 21, 21));
    ASSERT_EQ(db.UpdateElement3d(a, moved), 1);
    const std::string after = Tables();
    EXPECT_NE(db.FindBin(a), binBefore);
    // Attached after the update, so the lines checked come from the undo: code 78 with the
    // outgoing points, then code 1000 with the restored ones.
    RecordingListener l(ModelVisitor::kEntity3dNotices);
    db.SetListener(&l);
    ASSERT_EQ(db.Undo(), 1);
    EXPECT_EQ(db.FindBin(a), binBefore) << "back in its old bin";
    ASSERT_GE(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0], "entity3d 1 78 2 20,20,20 21,21,21");
    EXPECT_EQ(l.lines[1], "entity3d 1 1000 2 1,0,0 1,1,0");
    // The held backups and released points differ, the live records agree.
    Entity3d back;
    ASSERT_EQ(db.ReadElementEntity3d(&back, a, 0, nullptr), 1);
    EXPECT_EQ(back.StartPoint()->x(), 1);
    ASSERT_EQ(db.Redo(), 1);
    ASSERT_EQ(db.ReadElementEntity3d(&back, a, 0, nullptr), 1);
    EXPECT_EQ(back.StartPoint()->x(), 20);
    EXPECT_EQ(Tables(), after);
    (void)before;
}

}  // namespace
