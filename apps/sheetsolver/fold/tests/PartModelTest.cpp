// The part model: database ownership, listener registration with its two
// clients, the change levels and the relays between the twins of the 3D and
// flat models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// Checks how a PartModel manages its 3D and flat databases and passes their notices on to a window
// and a checker. The recorder stands in for either client and writes each notice as a line of
// text, so a test can compare content and order at once. Entity lines carry the database's owner
// number, 1 for the 3D model and 2 for the flat one, because ids may be equal in both. The fixture
// installs its own global tolerances for the length of a test and has helpers to prepare a
// database and link twin elements.
class Recorder : public ModelVisitor {
public:
    // The flags choose which notices this client takes; -1 sets all bits.
    explicit Recorder(std::int32_t flags) { Reset(flags); }
    int VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d*, int) override {
        lines.push_back("2d " + std::to_string(db->Owner()) + " " + std::to_string(id));
        // The 2D and 3D visits return different numbers, 5 and 7, so a test can tell whose result
        // the part model hands back.
        return 5;
    }
    int VisitEntity3d(ModelDb* db, std::int32_t id, const Entity3d*, int) override {
        lines.push_back("3d " + std::to_string(db->Owner()) + " " + std::to_string(id));
        return 7;
    }
    int RecordChanged(ModelDb*, int, int table, std::int32_t id, int detail) override {
        lines.push_back("rec " + std::to_string(table) + " " + std::to_string(id) + " " + std::to_string(detail));
        return 1;
    }
    std::vector<std::string> lines;
};

class PartModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global pointer refers to a member of this fixture during the test, so TearDown must
        // restore the old one before the fixture is destroyed.
        previous_ = GlobalToleranceSet;
        GlobalToleranceSet = &tolerances_;
    }
    void TearDown() override { GlobalToleranceSet = previous_; }
    static void Bins(ModelDb& db) {
        Box3d root;
        root.Set(Point3d(-100, -100, -100), Point3d(100, 100, 100));
        db.GetTable(5, 1);
        // The root box spans -100 to 100 on each axis and so encloses the lines of length 10 that
        // are added later.
        db.SetRootBox(&root);
    }
    static void SetTwin(ModelDb& db, std::int32_t id, std::int32_t twin) {
        ElementRecord r;
        // Reads the whole record and changes just the reference, so the write keeps the other
        // fields. The link goes one way; a pair of twins needs two calls.
        ASSERT_EQ(db.Table(1)->Read(r.Data(), id), id);
        r.SetRef(twin);
        ASSERT_EQ(db.Table(1)->Write(r.Data(), id), id);
    }
    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 1e-6};
    ToleranceSet* previous_ = nullptr;
};

TEST_F(PartModelTest, OwnsWhatItMakesAndBorrowsWhatItIsGiven) {
    auto* borrowed = new ModelDb(4, 5, 0.02);
    {
        // The inner block destroys the part model while the borrowed database is still alive,
        // which is what the checks after it depend on.
        PartModel part(nullptr, nullptr);
        ASSERT_NE(part.ModelDb(), nullptr);
        EXPECT_EQ(part.FlatDb(), nullptr);
        EXPECT_EQ(part.Ownership(), PartModel::kOwnsModel);
        EXPECT_EQ(part.ModelDb()->Owner(), 1u);
        EXPECT_EQ(part.SetFlatDb(borrowed), borrowed);
        // Installing the database renumbers it from owner 4 to 2, but adds no ownership bit.
        EXPECT_EQ(borrowed->Owner(), 2u);
        EXPECT_EQ(part.Ownership(), PartModel::kOwnsModel);
        part.ReleaseFlatDb();
        EXPECT_EQ(part.FlatDb(), nullptr);
        EXPECT_EQ(part.Ownership(), PartModel::kOwnsModel) << "the owned 3D model stays owned";
        // Null asks the part model to make its own flat database, which this time does set the
        // ownership bit.
        ModelDb* fresh = part.SetFlatDb(nullptr);
        EXPECT_EQ(part.Ownership(), PartModel::kOwnsModel | PartModel::kOwnsFlat);
        EXPECT_EQ(fresh->Owner(), 2u);
        EXPECT_EQ(part.Thickness(), 0.0);
        EXPECT_EQ(part.ChangeLevel(1), 0);
    }
    // The borrowed database outlived the part model (ASan checks the rest).
    EXPECT_EQ(borrowed->Listener(), nullptr);
    // The test still owns this database; had the part model freed it, this would be a second
    // delete.
    delete borrowed;
}

TEST_F(PartModelTest, ListensWhileItHasAClient) {
    PartModel part(nullptr, nullptr);
    part.SetFlatDb(nullptr);
    Recorder window(-1), checker(-1);
    part.SetWindow(&window);
    EXPECT_EQ(part.ModelDb()->Listener(), &part);
    EXPECT_EQ(part.FlatDb()->Listener(), &part);
    part.SetChecker(&checker);
    // SetWindow returns the client it replaces.
    EXPECT_EQ(part.SetWindow(nullptr), &window);
    EXPECT_EQ(part.ModelDb()->Listener(), &part) << "the checker still listens";
    // With the last client gone, the part model detaches from both databases.
    part.SetChecker(nullptr);
    EXPECT_EQ(part.ModelDb()->Listener(), nullptr);
    EXPECT_EQ(part.FlatDb()->Listener(), nullptr);

    // A database installed later has no listener until a client registers.
    part.SetWindow(&window);
    ModelDb* later = part.SetFlatDb(nullptr);
    EXPECT_EQ(later->Listener(), nullptr);
    // Registering a second client attaches the part model to the later database too, although the
    // window was registered before.
    part.SetChecker(&checker);
    EXPECT_EQ(later->Listener(), &part);
}

TEST_F(PartModelTest, ChangeLevelsAndCheckerRelay) {
    PartModel part(nullptr, nullptr);
    Recorder checker(-1);
    part.SetChecker(&checker);
    // The rows share one part model and build on each other, so their order matters: after the
    // bend-zone row sets 3, the figure row gives last 2 and highest 3, and the geometry row leaves
    // both as they were.
    struct Case {
        int table, detail, last, highest;
    } cases[] = {
        {1, 0, 1, 1},  // layer 0 element
        {1, 6, 3, 3},  // bend-zone element
        {2, 0, 2, 3},  // figure: last drops, highest stays
        {0, 0, 2, 3},  // geometry: no level of its own
        {3, 0, 2, 3},
        {4, 0, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(part.RecordChanged(part.ModelDb(), 1, c.table, 9, c.detail), 1);
        EXPECT_EQ(part.ChangeLevel(0), c.last) << "table " << c.table;
        EXPECT_EQ(part.ChangeLevel(1), c.highest) << "table " << c.table;
    }
    EXPECT_EQ(checker.lines.size(), 6u) << "every change reaches the checker";
    part.SetChangeLevels(0, 0);
    EXPECT_EQ(part.ChangeLevel(1), 0);
}

TEST_F(PartModelTest, RelaysEntitiesWithTheirTwins) {
    PartModel part(nullptr, nullptr);
    ModelDb* model = part.ModelDb();
    ModelDb* flat = part.SetFlatDb(nullptr);
    Bins(*model);
    Bins(*flat);
    Entity3d line3;
    line3.SetLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    line3.SetLayer(1);
    Entity2d line2;
    line2.SetLine(Point2d(0, 0), Point2d(10, 0));
    line2.SetLayer(1);
    // The first element in each database gets id 1, so a and b share a number and are told apart
    // by owner alone; lone gets id 2.
    const std::int32_t a = model->AddElement3d(line3, 0, 0);
    const std::int32_t lone = model->AddElement3d(line3, 0, 0);
    const std::int32_t b = flat->AddElement2d(line2, 0, 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    SetTwin(*model, a, b);
    SetTwin(*flat, b, a);

    Recorder window(ModelVisitor::kEntity2dNotices | ModelVisitor::kEntity3dNotices);
    EXPECT_EQ(part.VisitEntity3d(nullptr, a, &line3, 1000), 0) << "no window yet";
    part.SetWindow(&window);
    part.Reset(ModelVisitor::kEntity2dNotices | ModelVisitor::kEntity3dNotices);
    // The flat database is passed with a 3D entity, yet the line recorded shows owner 1: the kind
    // of entity decides the database, not the argument.
    EXPECT_EQ(part.VisitEntity3d(flat, a, &line3, 1000), 7);
    EXPECT_EQ(part.VisitEntity2d(nullptr, b, &line2, 1000), 5);
    // Each call gives two lines, the entity itself and then its twin. The value returned is that
    // of the direct visit, 7 or 5, not the twin's.
    EXPECT_EQ(window.lines, (std::vector<std::string>{"3d 1 1", "2d 2 1", "2d 2 1", "3d 1 1"}));

    window.lines.clear();
    part.VisitEntity3d(model, lone, &line3, 1000);
    // Id 0 names no element to look up, but the direct call is still passed on.
    part.VisitEntity3d(model, 0, &line3, 1000);
    EXPECT_EQ(window.lines, (std::vector<std::string>{"3d 1 2", "3d 1 0"})) << "no twin: only the direct call";

    window.lines.clear();
    // The part model still takes both kinds; it is the window's own flags that now hold back the
    // 2D twin.
    window.Reset(ModelVisitor::kEntity3dNotices);
    part.VisitEntity3d(model, a, &line3, 1000);
    EXPECT_EQ(window.lines, (std::vector<std::string>{"3d 1 1"})) << "the window takes no 2D entities";

    EXPECT_EQ(part.IsOnPartLayer(a), 1);
    // An id with no record gives 0 instead of failing.
    EXPECT_EQ(part.IsOnPartLayer(999), 0);
}

}  // namespace
