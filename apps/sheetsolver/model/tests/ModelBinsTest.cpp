// The bin tree of a whole model as the programs build it: emptied by a
// reset and filled again (each unfold run does so with the flat pattern),
// and filled element by element from an empty extent (a loaded wireframe,
// an import), with its root box left to follow the part. Judged by an
// independent reading of the bin and element records and by brute force.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/tests/BinTreeJudge.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace {

using bintree_judge::TreeFaults;
using modeltest::ModelTest;

class ModelBinsTest : public ModelTest {};

// Counts the elements a box search hands over and keeps those whose own box
// overlaps the query.
class Overlapping : public BinQuery {
public:
    Overlapping(ModelDb& db, const Box3d& box) : db_(db), box_(box) {}
    int TestBox(const Box3d* r, std::uint16_t) override { return !r->IsOutsideBox(&box_, 1e-3); }
    int TestBox2d(const Box2d* r, std::uint16_t) override {
        const Box2d b = box_.ToBox2d();
        return !r->IsOutsideBox(&b, 1e-3);
    }
    int VisitBinElement(std::int32_t id) override {
        ++visited;
        found.insert(id);
        return 1;
    }
    ModelDb& db_;
    Box3d box_;
    int visited = 0;
    std::set<std::int32_t> found;
};

// One flange of a flat pattern: a w x h rectangle at (x, y) and a hole.
std::int32_t AddFlange(ModelDb& flat, double x, double y, double w, double h) {
    const std::int32_t flange = flat.Append(4);
    auto line = [&](double x0, double y0, double x1, double y1) {
        Entity2d e;
        e.SetLine(Point2d(x0, y0), Point2d(x1, y1));
        return flat.AddElement2d(e, 1, 1);
    };
    line(x, y, x + w, y);
    line(x + w, y, x + w, y + h);
    line(x + w, y + h, x, y + h);
    line(x, y + h, x, y);
    line(x + 2, y + 2, x + 4, y + 2);
    line(x + 4, y + 2, x + 4, y + 4);
    flat.Flush(4);
    flat.Flush(4);
    return flange;
}

// Export to CAD/CAM froze after the second unfold run. Each run
// empties the flat pattern (a reset, which also empties its bin tree) and
// builds it again; the emptied tree took the new elements into bins that
// were gone, their lists ran into each other and in a loop, and deleting
// the export flange walked the loop for good.
TEST_F(ModelBinsTest, AFlatPatternEmptiedAndBuiltAgainKeepsSoundBinLists) {
    ModelDb flat(4, 5, 0.02);
    std::int32_t last = 0;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        flat.Reset(7);
        // The first run's pattern enters a tree that is up already.
        if (run == 0) flat.GetTable(5, 1);
        for (int i = 0; i < 12; ++i) last = AddFlange(flat, 30.0 * i, 5.0 * run, 25, 40);
        // The run ends by building the tree (a built one stays).
        flat.GetTable(5, 1);
        const std::vector<std::string> faults = TreeFaults(flat);
        ASSERT_TRUE(faults.empty()) << faults.front() << " (" << faults.size() << " faults)";
    }
    // The export flange, then its removal as the export does it.
    const std::int32_t exportFlange = AddFlange(flat, 0, 100, 50, 50);
    ASSERT_TRUE(TreeFaults(flat).empty());
    ASSERT_EQ(flat.DeleteEntity(exportFlange, 4), 1);
    ASSERT_EQ(flat.DeleteEntity(last, 4), 1);
    const std::vector<std::string> faults = TreeFaults(flat);
    EXPECT_TRUE(faults.empty()) << faults.front();
    // The elements left are in the tree and found where they are.
    const Box3d box = [] {
        Box3d b;
        b.Set(Point3d(29, -1, 0), Point3d(56, 46, 0));
        return b;
    }();
    Overlapping q(flat, box);
    ASSERT_EQ(flat.SearchBox(box.ToBox2d(), 0, &q), 1);
    EXPECT_GE(q.found.size(), 6u) << "the second flange of the last run";
}

// A reset of the bins alone (ModelDb code 5) keeps the elements: none may
// keep links into the bins that are gone, and each enters again.
TEST_F(ModelBinsTest, ResettingTheBinsAloneFreesTheElementsLinks) {
    ModelDb flat(4, 5, 0.02);
    flat.GetTable(5, 1);
    AddFlange(flat, 0, 0, 20, 20);
    flat.Reset(5);
    EXPECT_TRUE(TreeFaults(flat).empty());
    for (std::int32_t id = 1; id <= 6; ++id) {
        std::int32_t l[2] = {1, 1};
        ASSERT_TRUE(flat.GetBinLinks(id, l));
        EXPECT_EQ(l[0], 0);
        EXPECT_EQ(l[1], 0);
    }
    AddFlange(flat, 40, 0, 20, 20);
    EXPECT_TRUE(TreeFaults(flat).empty());
    EXPECT_GT(flat.FindBin(7), 1) << "the tree took up its bins again";
}

// A 3D part entered element by element into a tree built before the
// first element (the unfold program, the importers): the root box follows
// the part, nothing is left outside it, and a search around one point
// visits a small share of the elements.
TEST_F(ModelBinsTest, ARootBoxTakenFromTheEmptyExtentFollowsThePart) {
    auto build = [](ModelDb& db, int steps) {
        db.GetTable(5, 1);
        for (int i = 0; i < steps; ++i) {
            // A staircase: a tread and a riser of 40, 100 wide in x.
            const double y = 40.0 * i, z = 40.0 * i;
            for (const auto& [a, b] : {std::pair{Point3d(0, y, z), Point3d(100, y, z)},
                                       {Point3d(0, y, z), Point3d(0, y + 40, z)},
                                       {Point3d(100, y, z), Point3d(100, y + 40, z)},
                                       {Point3d(0, y + 40, z), Point3d(100, y + 40, z)},
                                       {Point3d(0, y + 40, z), Point3d(0, y + 40, z + 40)},
                                       {Point3d(100, y + 40, z), Point3d(100, y + 40, z + 40)}}) {
                Entity3d e;
                e.SetLine(a, b);
                std::int32_t none = 0;
                db.SetCurrent(&none, &none, &none);
                db.AddElement3d(e, 1, 1);
            }
        }
    };
    auto visitsAround = [](ModelDb& db, int steps) {
        int total = 0;
        for (int i = 0; i < steps; i += 7) {
            Box3d box;
            box.Set(Point3d(-0.01, 40.0 * i - 0.01, 40.0 * i - 0.01), Point3d(0.01, 40.0 * i + 0.01, 40.0 * i + 0.01));
            Overlapping q(db, box);
            EXPECT_EQ(db.SearchBox(box, 0, &q), 1);
            EXPECT_TRUE(q.found.count(6 * i + 1) && q.found.count(6 * i + 2)) << "the corner's lines at step " << i;
            total += q.visited;
        }
        return static_cast<double>(total) / ((steps + 6) / 7);
    };
    ModelDb small(8, 5, 0.02), large(8, 5, 0.02);
    build(small, 100);
    build(large, 500);
    for (ModelDb* db : {&small, &large}) {
        const std::vector<std::string> faults = TreeFaults(*db);
        ASSERT_TRUE(faults.empty()) << faults.front();
        EXPECT_TRUE(db->RootFollowsPart());
        ASSERT_NE(db->RootBox(), nullptr);
        const Box3d extent = db->Extent();
        EXPECT_TRUE(db->RootBox()->ContainsBox(&extent, 0)) << "every element inside the root";
        BinRecord outside;
        db->StoreBin(0);
        db->TreeList()->Read(outside.Data(), 1);
        EXPECT_EQ(outside.Start(), 0) << "nothing in the outside bin";
    }
    // Rebuilds double the root: a few, not one per element.
    EXPECT_LE(large.RootGrowths(), 20u);
    // Five levels at most: the deepest bins grow with the part, and with
    // them what a plain search visits, but it stays a small share (all of
    // them, when everything lay outside the root).
    const double a = visitsAround(small, 100), b = visitsAround(large, 500);
    EXPECT_LT(a, 0.1 * small.Count(1)) << "of " << small.Count(1) << " elements";
    EXPECT_LT(b, 0.1 * large.Count(1)) << "of " << large.Count(1) << " elements";
}

// A root box the caller sets stays as it is: what falls outside waits in
// the outside bin.
TEST_F(ModelBinsTest, ARootBoxSetByTheCallerStays) {
    ModelDb db(8, 5, 0.02);
    db.GetTable(5, 1);
    Box3d root;
    root.Set(Point3d(0, 0, 0), Point3d(10, 10, 10));
    db.SetRootBox(&root);
    EXPECT_FALSE(db.RootFollowsPart());
    Entity3d e;
    e.SetLine(Point3d(20, 20, 20), Point3d(30, 20, 20));
    const std::int32_t id = db.AddElement3d(e, 1, 1);
    EXPECT_EQ(db.FindBin(id), 1);
    EXPECT_EQ(db.RootBox()->maxX, 10);
    EXPECT_EQ(db.RootGrowths(), 0u);
}

// Seeded: random boxes in a growing octree and quadtree, some far out in
// every direction, entered, moved and deleted; the tree stays sound and a
// box search finds every element whose box overlaps (brute force).
class GrowingTree : public ModelBinsTest, public ::testing::WithParamInterface<int> {};

TEST_P(GrowingTree, SearchesFindEveryOverlappingElementAsThePartGrows) {
    const int mode = GetParam();
    const unsigned seed = modeltest::Seed("growing bin tree");
    std::mt19937 rng(seed);
    ModelDb db(mode, 5, 0.02);
    db.GetTable(5, 1);
    std::uniform_real_distribution<double> unit(-1, 1), len(0, 1);
    std::vector<std::pair<Point3d, Point3d>> lines;
    std::vector<bool> alive;
    double scale = 1;
    for (int i = 0; i < 1500; ++i) {
        if (i % 100 == 99) scale *= 3;  // the part grows, in any direction
        const Point3d a(scale * unit(rng), scale * unit(rng), mode == 8 ? scale * unit(rng) : 0);
        const double s = scale * 0.05 * len(rng);
        const Point3d b(a.x() + s * unit(rng), a.y() + s * unit(rng), mode == 8 ? a.z() + s * unit(rng) : 0);
        std::int32_t id;
        std::int32_t none = 0;
        db.SetCurrent(&none, &none, &none);
        if (mode == 8) {
            Entity3d e;
            e.SetLine(a, b);
            id = db.AddElement3d(e, 1, 1);
        } else {
            Entity2d e;
            e.SetLine(Point2d(a.x(), a.y()), Point2d(b.x(), b.y()));
            id = db.AddElement2d(e, 1, 1);
        }
        ASSERT_GT(id, 0) << "seed " << seed;
        // A deleted element's record is used again.
        if (static_cast<std::size_t>(id) > lines.size()) {
            lines.resize(static_cast<std::size_t>(id));
            alive.resize(static_cast<std::size_t>(id), false);
        }
        ASSERT_FALSE(alive[static_cast<std::size_t>(id) - 1]) << "seed " << seed;
        lines[static_cast<std::size_t>(id) - 1] = {a, b};
        alive[static_cast<std::size_t>(id) - 1] = true;
        if (i % 17 == 5) {
            const std::size_t k = std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng);
            if (alive[k] && db.DeleteEntity(static_cast<std::int32_t>(k) + 1, 1) == 1) alive[k] = false;
        }
    }
    const std::vector<std::string> faults = TreeFaults(db);
    ASSERT_TRUE(faults.empty()) << faults.front() << " seed " << seed;
    EXPECT_GT(db.RootGrowths(), 3u);
    for (int q = 0; q < 60; ++q) {
        const double s = scale * (q % 3 == 0 ? 0.3 : 0.02);
        const Point3d c(scale * unit(rng), scale * unit(rng), mode == 8 ? scale * unit(rng) : 0);
        Box3d box;
        box.Set(Point3d(c.x() - s, c.y() - s, mode == 8 ? c.z() - s : 0), Point3d(c.x() + s, c.y() + s, mode == 8 ? c.z() + s : 0));
        Overlapping found(db, box);
        if (mode == 8)
            ASSERT_EQ(db.SearchBox(box, 0, &found), 1);
        else
            ASSERT_EQ(db.SearchBox(box.ToBox2d(), 0, &found), 1);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (!alive[k]) continue;
            Box3d lb;
            lb.IncludePoint(lines[k].first);
            lb.IncludePoint(lines[k].second);
            if (!lb.IsOutsideBox(&box, 0))
                ASSERT_TRUE(found.found.count(static_cast<std::int32_t>(k) + 1))
                    << "query " << q << " missed element " << k + 1 << ", seed " << seed;
            else
                continue;
        }
        for (std::int32_t id : found.found) ASSERT_TRUE(alive[static_cast<std::size_t>(id) - 1]) << "a deleted element";
    }
}

INSTANTIATE_TEST_SUITE_P(OctreeAndQuadtree, GrowingTree, ::testing::Values(8, 4));

// A part whose elements are known before they enter (a file read whole):
// the root planned from their boxes leaves, after the entries, the very tree
// the entries alone grow with their rebuilds (root, depth, every bin record
// and every element's links), and a tree that holds an element plans none.
TEST_F(ModelBinsTest, ARootPlannedFromTheBoxesLeavesTheTreeTheEntriesGrow) {
    const unsigned seed = modeltest::Seed("planned bin tree root");
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1, 1), len(0, 1);
    std::vector<Entity3d> lines;
    double scale = 1;
    for (int i = 0; i < 900; ++i) {
        if (i % 100 == 99) scale *= 3;  // the part grows, in any direction
        const Point3d a(scale * unit(rng), scale * unit(rng), scale * unit(rng));
        const double s = scale * 0.05 * len(rng);
        Entity3d& e = lines.emplace_back();
        e.SetLine(a, Point3d(a.x() + s * unit(rng) + 0.01, a.y() + s * unit(rng), a.z() + s * unit(rng)));
    }
    ModelDb grown(8, 5, 0.02), planned(8, 5, 0.02);
    grown.GetTable(5, 1);
    planned.GetTable(5, 1);
    std::vector<Box3d> boxes;
    for (const Entity3d& e : lines) ExtendBox3d(boxes.emplace_back(), e);
    ASSERT_TRUE(planned.PlanRoot(boxes)) << "seed " << seed;
    for (ModelDb* db : {&grown, &planned}) {
        for (const Entity3d& e : lines) {
            std::int32_t none = 0;
            db->SetCurrent(&none, &none, &none);
            ASSERT_GT(db->AddElement3d(e, 1, 1), 0);
        }
        const std::vector<std::string> faults = TreeFaults(*db);
        ASSERT_TRUE(faults.empty()) << faults.front() << " seed " << seed;
        db->StoreBin(0);
    }
    EXPECT_GT(grown.RootGrowths(), 3u);
    EXPECT_EQ(planned.RootGrowths(), grown.RootGrowths());
    ASSERT_NE(grown.RootBox(), nullptr);
    ASSERT_NE(planned.RootBox(), nullptr);
    const Box3d& a = *grown.RootBox();
    const Box3d& b = *planned.RootBox();
    EXPECT_TRUE(a.minX == b.minX && a.minY == b.minY && a.minZ == b.minZ && a.maxX == b.maxX && a.maxY == b.maxY &&
                a.maxZ == b.maxZ)
        << "seed " << seed;
    EXPECT_EQ(planned.MaxLevels(), grown.MaxLevels());
    ASSERT_EQ(planned.TreeList()->Count(), grown.TreeList()->Count()) << "seed " << seed;
    const std::uint32_t size = grown.TreeList()->PayloadSize();
    for (std::uint32_t n = 1; n <= grown.TreeList()->Count(); ++n) {
        std::vector<std::uint8_t> x(size), y(size);
        grown.TreeList()->Read(x.data(), static_cast<std::int32_t>(n));
        planned.TreeList()->Read(y.data(), static_cast<std::int32_t>(n));
        ASSERT_EQ(x, y) << "bin " << n << " seed " << seed;
    }
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(lines.size()); ++id) {
        std::int32_t x[2] = {0, 0}, y[2] = {0, 0};
        grown.GetBinLinks(id, x);
        planned.GetBinLinks(id, y);
        ASSERT_TRUE(x[0] == y[0] && x[1] == y[1]) << "element " << id << " seed " << seed;
    }
    // Holding an element, or with the caller's root, the tree plans nothing.
    EXPECT_FALSE(grown.PlanRoot(boxes));
    ModelDb fixed(8, 5, 0.02);
    fixed.GetTable(5, 1);
    Box3d root;
    root.Set(Point3d(0, 0, 0), Point3d(10, 10, 10));
    fixed.SetRootBox(&root);
    EXPECT_FALSE(fixed.PlanRoot(boxes));
    EXPECT_EQ(fixed.RootBox()->maxX, 10);
}

}  // namespace
