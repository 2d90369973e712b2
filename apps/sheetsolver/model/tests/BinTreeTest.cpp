// The spatial bin tree: placement of random boxes in an octree and a
// quadtree against an independent recursive placement, box searches
// against brute force, stamps and their wrap, removals keeping the bin
// lists right, the walk over all bins, and the level count.
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/BinTree.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"

namespace {

using modeltest::ModelTest;

// A bin tree over an element table of its own: the links of element i.
class TestTree : public BinTree {
public:
    // One slot more than the element count lets an id index the vector directly, with slot 0
    // unused. The pairs start as 0, 0, which means in no bin.
    TestTree(int mode, int elements) : BinTree(mode, 5, 0.01), links(static_cast<std::size_t>(elements) + 1) {}
    // A which of 0 sets the previous link, any other value the next link. An id outside the table
    // answers 0 and changes nothing.
    int SetBinLink(std::int32_t id, std::int32_t value, int which) override {
        if (!Has(id)) return 0;
        (which == 0 ? links[Index(id)].first : links[Index(id)].second) = value;
        return 1;
    }
    int SetBinLinks(std::int32_t id, const std::int32_t* pair) override {
        if (!Has(id) || !pair) return 0;
        links[Index(id)] = {pair[0], pair[1]};
        return 1;
    }
    int GetBinLinks(std::int32_t id, std::int32_t* pair) override {
        if (!Has(id) || !pair) return 0;
        pair[0] = links[Index(id)].first;
        pair[1] = links[Index(id)].second;
        return 1;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> links;

private:
    // The test for id >= 1 comes first because a negative value, such as a list terminator, would
    // turn into a huge index when cast to size_t.
    bool Has(std::int32_t id) const { return id >= 1 && static_cast<std::size_t>(id) < links.size(); }
    static std::size_t Index(std::int32_t id) { return static_cast<std::size_t>(id); }
};

// Collects the elements of the bins whose regions overlap a box.
class Collect : public BinQuery {
public:
    // Without a box each region passes. The box is held by pointer and must outlive the query;
    // stampBins needs a tree, since the record visit dereferences it unchecked.
    explicit Collect(const Box3d* box = nullptr, bool stampBins = false, BinTree* tree = nullptr)
        : box_(box), stamp_(stampBins), tree_(tree) {}
    int TestBox(const Box3d* r, std::uint16_t) override { return !box_ || !r->IsOutsideBox(box_, 1e-3); }
    int TestBox2d(const Box2d* r, std::uint16_t) override {
        if (!box_) return 1;
        const Box2d b = box_->ToBox2d();
        return !r->IsOutsideBox(&b, 1e-3);
    }
    // What is collected is each bin's first element, not its id, so the tests use this list for
    // its size. The tree's current bin is taken to be the one being visited when it is marked.
    int VisitBinRecord(BinRecord* bin, const void*) override {
        bins.push_back(bin->Start());
        if (stamp_) tree_->MarkBinModified();
        return 1;
    }
    int VisitBinElement(std::int32_t id) override {
        found.push_back(id);
        return 1;
    }
    std::vector<std::int32_t> found;
    std::vector<std::int32_t> bins;

private:
    const Box3d* box_;
    bool stamp_;
    BinTree* tree_;
};

Box3d MakeBox(double x0, double y0, double z0, double x1, double y1, double z1) {
    Box3d b;
    b.Set(Point3d(x0, y0, z0), Point3d(x1, y1, z1));
    return b;
}

// The region of a bin, from the root down along its chain of S values.
Box3d RegionOf(TestTree& t, std::int32_t bin, int mode) {
    std::vector<int> path;
    BinRecord r;
    // The climb stops at bin 2, whose region is the root box itself; bin 1 holds what does not fit
    // in the root and has no region to rebuild.
    for (std::int32_t b = bin; b > 2;) {
        t.TreeList()->Read(r.Data(), b);
        path.push_back(r.S() + 1);
        b = r.PBin();
    }
    Box3d region = *t.RootBox();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        // Sons count round the quadrants: k & 3 of 0 or 3 is the upper x half, below 2 the upper y
        // half, and k below 4 the upper z half. For k = 6, k & 3 is 2, which gives the lower half
        // on all three axes.
        const int k = *it - 1;
        // The centre is copied before an edge moves, because the halving below changes the region
        // it comes from.
        const Point3d c = region.Center();
        ((k & 3) == 0 || (k & 3) == 3 ? region.minX : region.maxX) = c.x();
        ((k & 3) < 2 ? region.minY : region.maxY) = c.y();
        if (mode == 8) (k < 4 ? region.minZ : region.maxZ) = c.z();
    }
    return region;
}

// Independent placement: the depth and region an element's box sinks to.
int ExpectedLevel(const Box3d& root, const Box3d& e, int mode, int maxLevels, double t, Box3d* region) {
    Box3d r = root;
    int level = 0;
    while (level < maxLevels) {
        const Point3d c = r.Center();
        const double cs[3] = {c.x(), c.y(), c.z()};
        const double lo[3] = {e.minX, e.minY, e.minZ};
        const double hi[3] = {e.maxX, e.maxY, e.maxZ};
        double* rlo[3] = {&r.minX, &r.minY, &r.minZ};
        double* rhi[3] = {&r.maxX, &r.maxY, &r.maxZ};
        // The halves are cut on a copy, so when a later axis fails the cuts already made on
        // earlier axes are dropped with it.
        Box3d next = r;
        double* nlo[3] = {&next.minX, &next.minY, &next.minZ};
        double* nhi[3] = {&next.maxX, &next.maxY, &next.maxZ};
        bool inside = true;
        // A box must clear the centre plane by more than t on each split axis. With a root of 0 to
        // 16, t = 0.001 and a box from 9 to 9.1, the region shrinks to 8-16, 8-12 and 8-10; the
        // next centre, 9, is touched, so the level is 3. A quadtree leaves z unsplit.
        for (int a = 0; a < (mode == 8 ? 3 : 2) && inside; ++a) {
            if (cs[a] + t < lo[a])
                *nlo[a] = cs[a];
            else if (cs[a] - t > hi[a])
                *nhi[a] = cs[a];
            else
                inside = false;
        }
        (void)rlo;
        (void)rhi;
        if (!inside) break;
        r = next;
        ++level;
    }
    *region = r;
    return level;
}

struct Scene {
    std::vector<Box3d> boxes;
};

Scene RandomScene(std::mt19937& rng, int n, int mode) {
    // Positions reach 120 while the test's root ends at 100, so some boxes fall outside it on
    // purpose. About one box in ten is up to 60 wide; the product of two random numbers keeps the
    // others mostly far below their limit of 4.
    std::uniform_real_distribution<double> pos(-120, 120), size(0, 1), big(0, 60);
    std::bernoulli_distribution large(0.1);
    Scene s;
    for (int i = 0; i < n; ++i) {
        const double x = pos(rng), y = pos(rng), z = mode == 8 ? pos(rng) : 0;
        const double w = large(rng) ? big(rng) : size(rng) * size(rng) * 4;
        s.boxes.push_back(MakeBox(x, y, z, x + w, y + w * 0.7, mode == 8 ? z + w * 0.4 : 0));
    }
    return s;
}

class BinTreeModes : public ModelTest, public ::testing::WithParamInterface<int> {};

TEST_P(BinTreeModes, RandomBoxesSinkToTheDeepestHoldingBinAndSearchesFindThem) {
    const int mode = GetParam();
    std::mt19937 rng(modeltest::Seed("bin tree"));
    const int n = 10000;
    const Scene scene = RandomScene(rng, n, mode);
    TestTree tree(mode, n);
    tree.MakeTables(0, 1);
    const Box3d root = MakeBox(-100, -100, mode == 8 ? -100 : 0, 100, 100, mode == 8 ? 100 : 0);
    tree.SetRootBox(&root);
    ASSERT_EQ(tree.MaxLevels(), 5);
    BinWorkArray work;
    // The reference placement must use the margin of the current tolerance set, or boxes close to
    // a centre plane would be expected at another level.
    const double t = CurrentToleranceSet().Coord();
    for (int i = 1; i <= n; ++i) {
        const Box3d& b = scene.boxes[static_cast<std::size_t>(i) - 1];
        const std::int32_t bin = tree.EnterElement(i, b, &work);
        ASSERT_GT(bin, 0);
        // A quadtree compares x and y only. The cast makes the result of ToBox2d something whose
        // address can be taken; a temporary lives until the end of the full expression, which
        // covers the call.
        const bool inRoot = mode == 8 ? root.ContainsBox(&b, 0) : root.ToBox2d().ContainsBox(&(const Box2d&)b.ToBox2d(), 0);
        if (!inRoot) {
            ASSERT_EQ(bin, 1) << i;
            continue;
        }
        Box3d expected;
        const int level = ExpectedLevel(root, b, mode, 5, t, &expected);
        BinRecord r;
        tree.TreeList()->Read(r.Data(), bin);
        ASSERT_EQ(r.L(), level) << "element " << i;
        const Box3d got = RegionOf(tree, bin, mode);
        // The levels already agree, so both regions have the same size and one edge per axis is
        // enough to fix the position.
        ASSERT_NEAR(got.minX, expected.minX, 1e-9) << i;
        ASSERT_NEAR(got.maxY, expected.maxY, 1e-9) << i;
        ASSERT_NEAR(got.minZ, expected.minZ, 1e-9) << i;
    }
    // Every element exactly once in a walk over all bins.
    Collect all;
    // A stamp of 0 skips no bin. Elements come out in bin order, hence the sort before they are
    // compared with 1 to n.
    ASSERT_EQ(tree.WalkAll(0, &all), 1);
    std::vector<std::int32_t> seen = all.found;
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i + 1);

    // Box searches find at least every element whose box overlaps.
    std::uniform_real_distribution<double> pos(-110, 110), w(0, 30);
    // The check goes one way: Collect takes all elements of an overlapping bin, so extra ones are
    // allowed, but a missing or a repeated one fails.
    for (int q = 0; q < 100; ++q) {
        const double x = pos(rng), y = pos(rng), z = mode == 8 ? pos(rng) : 0, s = w(rng);
        const Box3d box = MakeBox(x, y, z, x + s, y + s, mode == 8 ? z + s : 0);
        Collect c(&box);
        if (mode == 8)
            ASSERT_EQ(tree.SearchBox(box, 0, &c, &work), 1);
        else
            ASSERT_EQ(tree.SearchBox(box.ToBox2d(), 0, &c, &work), 1);
        const std::set<std::int32_t> found(c.found.begin(), c.found.end());
        ASSERT_EQ(found.size(), c.found.size()) << "an element met twice";
        for (int i = 1; i <= n; ++i) {
            const Box3d& b = scene.boxes[static_cast<std::size_t>(i) - 1];
            const bool overlaps = mode == 8 ? !b.IsOutsideBox(&box, 0) : !b.ToBox2d().IsOutsideBox(&(const Box2d&)box.ToBox2d(), 0);
            if (overlaps) { ASSERT_TRUE(found.count(i)) << "query " << q << " missed element " << i; }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OctreeAndQuadtree, BinTreeModes, ::testing::Values(8, 4));

class BinTreeTest : public ModelTest {
protected:
    void SetUp() override {
        tree.MakeTables(0, 1);
        // With a side of 16 the centre planes fall on round numbers: 8 first, then 4 or 12, then
        // 2, 6, 10 or 14.
        const Box3d root = MakeBox(0, 0, 0, 16, 16, 16);
        tree.SetRootBox(&root);
    }
    BinRecord Bin(std::int32_t id) {
        BinRecord r;
        // The current bin may have changes that are still in the tree's buffer, so it is stored
        // before the table is read.
        tree.StoreBin(0);
        tree.TreeList()->Read(r.Data(), id);
        return r;
    }
    TestTree tree{8, 20};
};

TEST_F(BinTreeTest, CentrePlanesAndTheRootBoxDecideTheBin) {
    EXPECT_EQ(tree.EnterElement(1, MakeBox(7, 1, 1, 9, 2, 2)), 2) << "crosses the x centre plane";
    EXPECT_EQ(tree.EnterElement(2, MakeBox(15, 15, 15, 17, 17, 17)), 1) << "partly outside the root";
    EXPECT_EQ(tree.EnterElement(3, MakeBox(8.0005, 9, 9, 9, 10, 10)), 2) << "within tolerance of the plane";
    // The regions on the way down are 8-16, 12-16, 14-16, 15-16 and 15.5-16, five levels, and 15.8
    // lies above the last lower edge.
    const std::int32_t deep = tree.EnterElement(4, MakeBox(15.8, 15.8, 15.8, 15.9, 15.9, 15.9));
    EXPECT_EQ(Bin(deep).L(), 5);
    EXPECT_EQ(Bin(deep).S(), 0) << "the +x+y+z octant all the way down";
    EXPECT_EQ(tree.EnterElement(4, MakeBox(15.8, 15.8, 15.8, 15.9, 15.9, 15.9)), 0) << "already in a bin";
    EXPECT_EQ(Bin(tree.EnterElement(6, MakeBox(9, 9, 9, 9.1, 9.1, 9.1))).L(), 3) << "touches the plane at 9";
    const std::int32_t low = tree.EnterElement(5, MakeBox(1, 1, 1, 1.2, 1.2, 1.2));
    BinRecord r = Bin(low);
    while (r.PBin() > 2) r = Bin(r.PBin());
    EXPECT_EQ(r.S(), 6) << "son 7 is -x -y -z";
}

TEST_F(BinTreeTest, RemovalsKeepStartWorkAndTerminators) {
    const Box3d b = MakeBox(9, 9, 9, 9.1, 9.1, 9.1);
    std::int32_t bin = 0;
    // The same box four times puts all four elements in one bin, so bin holds the same id after
    // each turn.
    for (int id = 1; id <= 4; ++id) bin = tree.EnterElement(id, b);
    // Head insertion: the list is 4 3 2 1.
    EXPECT_EQ(Bin(bin).Start(), 4);
    // The bin's negative id stands in the previous link of the first element and in the next link
    // of the last one, so both ends of a list name its bin.
    EXPECT_EQ(tree.links[4], std::make_pair(-bin, 3));
    EXPECT_EQ(tree.links[1], std::make_pair(2, -bin));
    EXPECT_EQ(tree.RemoveElement(3), bin);  // middle
    EXPECT_EQ(tree.links[4].second, 2);
    EXPECT_EQ(tree.links[2].first, 4);
    EXPECT_EQ(tree.links[3], std::make_pair(0, 0));
    EXPECT_EQ(tree.RemoveElement(4), bin);  // first
    EXPECT_EQ(Bin(bin).Start(), 2);
    EXPECT_EQ(tree.links[2].first, -bin);
    EXPECT_EQ(tree.RemoveElement(1), bin);  // last
    // Element 2 is now first and last at once, so both of its links are terminators.
    EXPECT_EQ(tree.links[2], std::make_pair(-bin, -bin));
    EXPECT_EQ(tree.RemoveElement(1), 0) << "in no bin";
    // Work follows a removed element to its successor.
    tree.EnterElement(5, b);
    // Work is set by hand in the buffer; it must be marked and stored so that the removal starts
    // from a bin whose Work names element 5. The list is 5 2 here, so Work has to move on to 2.
    tree.LoadBin(bin);
    tree.BinBuffer()->SetWork(5);
    tree.MarkBinModified();
    tree.StoreBin(0);
    EXPECT_EQ(tree.RemoveElement(5), bin);
    EXPECT_EQ(Bin(bin).Work(), 2);
    EXPECT_EQ(Bin(bin).Start(), 2);
    EXPECT_EQ(tree.RemoveElement(2), bin);
    EXPECT_EQ(Bin(bin).Start(), 0) << "the only element";
    EXPECT_EQ(Bin(bin).Work(), 0);
}

TEST_F(BinTreeTest, StampsPassStampedBinsByAndWrapClearsThem) {
    for (int id = 1; id <= 10; ++id) tree.EnterElement(id, MakeBox(id, id, id, id + 0.2, id + 0.2, id + 0.2));
    // The first walk stamps the bins it visits, so the second walk with the same stamp must meet
    // none. Stamp 0 and the negated stamp then have to meet as many bins as the first walk did.
    const std::int32_t s = tree.NextSearchStamp();
    Collect first(nullptr, true, &tree);
    tree.SetMode(0);
    first.SetMode(0);
    ASSERT_EQ(tree.WalkAll(s, &first), 1);
    ASSERT_FALSE(first.bins.empty());
    Collect second(nullptr, true, &tree);
    second.SetMode(0);
    tree.WalkAll(s, &second);
    EXPECT_TRUE(second.bins.empty()) << "every bin was stamped";
    Collect unstamped;
    unstamped.SetMode(0);
    tree.WalkAll(0, &unstamped);
    EXPECT_EQ(unstamped.bins.size(), first.bins.size());
    Collect negative;
    negative.SetMode(0);
    tree.WalkAll(-s, &negative);
    EXPECT_EQ(negative.bins.size(), first.bins.size()) << "a negative stamp never skips";
    // The stamp restarts at 1 after 65535 and no Step keeps an old stamp.
    std::int32_t last = 0;
    while ((last = tree.NextSearchStamp()) != 1) ASSERT_LE(last, 65535);
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(tree.TreeList()->Count()); ++id)
        ASSERT_EQ(Bin(id).Step(), 0) << id;
    Collect again;
    again.SetMode(0);
    // After the restart, a Step kept from the earlier round could equal the new stamp and hide its
    // bin, so this walk must again reach them all.
    tree.WalkAll(1, &again);
    EXPECT_EQ(again.bins.size(), first.bins.size());
}

TEST_F(BinTreeTest, QueriesStopAndLeaveTheCurrentBin) {
    for (int id = 1; id <= 6; ++id) tree.EnterElement(id, MakeBox(id, 1, 1, id + 0.1, 1.1, 1.1));
    // Bin 1 is made current first, so that the check after the stopped walk can tell that the walk
    // put the current bin back.
    tree.LoadBin(1);
    struct Stopper : Collect {
        int VisitBinElement(std::int32_t id) override {
            found.push_back(id);
            // The third element makes the comparison false, which is returned as 0 and ends the
            // walk with the result 0.
            return found.size() < 3;
        }
    } stop;
    EXPECT_EQ(tree.WalkAll(0, &stop), 0);
    EXPECT_EQ(stop.found.size(), 3u);
    EXPECT_EQ(*tree.CurrentBinId(), 1);
    // Mode 2: a bin whose record visit answers 0 ends the search.
    struct RecordStop : Collect {
        int VisitBinRecord(BinRecord*, const void*) override { return 0; }
    } rs;
    rs.SetMode(2);
    EXPECT_EQ(tree.WalkAll(0, &rs), 0);
    EXPECT_TRUE(rs.found.empty());
    // A box under a son that was never made: the path above is visited, result 1.
    Collect c;
    const Box3d empty = MakeBox(13, 13, 13, 13.1, 13.1, 13.1);
    // All six elements lie below 8 on each axis, so the son towards 13 was not made. Running out
    // of bins is not a stop, so the answer is 1 and not 0.
    EXPECT_EQ(tree.SearchBox(empty, 0, &c), 1);
    // Without a tree nothing is searched.
    TestTree down(8, 2);
    EXPECT_EQ(down.WalkAll(0, &c), 0);
}

TEST_F(BinTreeTest, TreeDownKeepsTheExtentAndTheBoxTable) {
    TestTree t(8, 3);
    // Without any table the element is placed nowhere, but its box still widens the extent.
    EXPECT_EQ(t.EnterElement(1, MakeBox(0, 0, 0, 1, 1, 1)), 0);
    EXPECT_EQ(t.Extent().maxX, 1);
    t.MakeTables(1, 1);
    // With the box table alone there is no bin to name, and the answer is the negated element id.
    EXPECT_EQ(t.EnterElement(3, MakeBox(5, 5, 5, 6, 6, 6)), -3);
    EXPECT_EQ(t.MaxMin()->Count(), 3u) << "padded up to the element's id";
    EXPECT_EQ(t.RemoveElement(3), 1);
    // The tree is now built from the stored boxes. Element 3 is placed even though RemoveElement
    // was called for it while the tree was down.
    t.MakeTables(0, 1);
    EXPECT_GT(t.FindBin(3), 0) << "placed by the bulk build";
    EXPECT_EQ(t.FindBin(1), 0) << "entered before the box table existed";
    // Mended: padding for ids that never entered does not place them (it
    // used to be copies of the entering element's box).
    EXPECT_EQ(t.FindBin(2), 0);
}

TEST_F(BinTreeTest, LevelCountFollowsTheRootBox) {
    struct Case {
        double diagonal;  // with step 0.01
        int levels;
    };
    // n = trunc(log2(d / step) + 1): 0.1 -> 4, 0.02 -> 2, 3 -> 9.
    for (const Case c : {Case{0.1, 4}, Case{0.02, 5}, Case{3.0, 5}}) {
        TestTree t(8, 1);
        // A cube's diagonal is its side times the square root of 3, so a diagonal of 0.1 needs a
        // side of about 0.0577.
        const double s = c.diagonal / std::sqrt(3.0);
        const Box3d b = MakeBox(0, 0, 0, s, s, s);
        t.SetRootBox(&b);
        EXPECT_EQ(t.MaxLevels(), c.levels) << c.diagonal;
    }
}

TEST_F(BinTreeTest, DumpListsBins) {
    // Five levels below bin 2 make bins 3 to 7, so the dump's count of 7 is a number of bins, not
    // of elements.
    tree.EnterElement(1, MakeBox(15.8, 15.8, 15.8, 15.9, 15.9, 15.9));
    const std::string text = modeltest::Capture([&](std::FILE* f) { EXPECT_EQ(tree.Dump(0, f), 1); });
    // Searching backwards from position 0 can match only at the very start, so this compares the
    // beginning of the dump.
    EXPECT_EQ(text.rfind("\n\n  Tree  Number of element: 7\n\n"
                         "   #  S  L E  PBin Start  Work  Step   son1 son2 son3 son4 son5 son6 son7 son8\n"
                         "   1) 1  0 0     0     0     0     0      0    0    0    0    0    0    0    0\n"
                         "   2) 1  0 0     1     0     0     0      3    0    0    0    0    0    0    0\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("   7) 1  5 1     6     1    -1     0      0    0    0    0    0    0    0    0\n"),
              std::string::npos)
        << text;
    TestTree none(8, 1);
    EXPECT_EQ(none.Dump(0, nullptr), 0);
}

}  // namespace
