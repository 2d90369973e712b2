// A part closed on itself, on hand-built flange trees: the path between two
// FLANGE records and its segments between faces of one plane, the merge of
// the duplicate records of two branches that walked the same faces, the
// faces queued again, and the join of two outlines of one face.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

class Merge : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GlobalToleranceSet;
        GlobalToleranceSet = &tolerances_;
        db_ = std::make_unique<ModelDb>(8, 5, 0.02);
        db_->GetTable(5, 1);
        Box3d root;
        root.Set(Point3d(-100, -100, -100), Point3d(100, 100, 100));
        db_->SetRootBox(&root);
        flat_ = std::make_unique<ModelDb>(4, 5, 0.02);
        model_ = std::make_unique<PartModel>(db_.get(), flat_.get());
        model_->SetThickness(1.0);
        checker_ = std::make_unique<PartChecker>(model_.get(), nullptr, "");
    }
    void TearDown() override {
        checker_.reset();
        model_.reset();
        flat_.reset();
        db_.reset();
        GlobalToleranceSet = previous_;
    }
    // A FLANGE record (9 flange: a plane through origin with normal z; 11
    // bend: an axis through origin along z) under parent (0: a root).
    std::int32_t Record(std::int32_t parent, int type, const Point3d& origin, const Vector3d& z) {
        std::int32_t none = 0;
        db_->SetCurrent(&none, &none, &none);
        if (parent > 0) { EXPECT_EQ(db_->Read(4, parent), parent); }
        const std::int32_t id = db_->Append(4);
        db_->Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
        const Vector3d x = std::fabs(z.x()) < 0.5 ? Vector3d(1, 0, 0) : Vector3d(0, 1, 0);
        db_->SetFrame(&origin, &z, &x, nullptr);
        db_->Flush(4);
        db_->SetCurrent(&none, &none, &none);
        return id;
    }
    std::int32_t Plane(std::int32_t parent, const Point3d& o, const Vector3d& n) { return Record(parent, 9, o, n); }
    std::int32_t Bend(std::int32_t parent, double x) { return Record(parent, 11, Point3d(x, 0, 0), Vector3d(0, 1, 0)); }
    // A face figure (10 flange, 12 bend) with a frame under a FLANGE record.
    std::int32_t Face(std::int32_t holder, int type, const Point3d& o, const Vector3d& z) {
        const std::int32_t f = checker_->NewFigureIn(4, holder, type);
        FigureHandle h(db_.get(), f);
        const Vector3d x(1, 0, 0);
        h.SetFrame(&o, &z, &x, nullptr);
        return f;
    }
    std::int32_t LooseLine(const Point3d& a, const Point3d& b, int layer) {
        Entity3d e;
        e.SetLine(a, b);
        std::int32_t none = 0;
        db_->SetCurrent(&none, &none, &none);
        const std::int32_t id = db_->AddElement3d(e, 1, 1);
        db_->SetCurrent(&none, &none, &none);
        ElementHandle h(db_.get(), id);
        h.Buffer().SetLayer(layer);
        return id;
    }
    // A class list of the member store (count in row 1).
    std::vector<std::int32_t> List(int k) {
        std::vector<std::int32_t> out;
        for (int n = 1; n <= checker_->Member(k, 1, 0); ++n) out.push_back(checker_->Member(k, n));
        return out;
    }
    bool Live(int table, std::int32_t id) {
        JournalledStore* s = db_->Table(table);
        if (!s || id < 1 || static_cast<std::uint32_t>(id) > s->Count()) return false;
        std::int32_t state = 0;
        s->TrailerWords(id, &state, nullptr);
        return state <= 0;
    }
    std::uint32_t Parent(std::int32_t id) {
        FlangeHandle h(db_.get(), id);
        return h.Buffer().Parent();
    }
    std::vector<std::int32_t> Figures(std::int32_t flange) {
        std::vector<std::int32_t> out;
        FlangeHandle h(db_.get(), flange);
        for (EntityRef it = h.Buffer().FirstFigure(); it.Table() == 2 && it.Index() != 0 && out.size() < 50;) {
            out.push_back(it.Id());
            FigureHandle f(db_.get(), it.Id());
            it = f.Buffer().Next();
        }
        return out;
    }
    std::vector<std::int32_t> Contour(std::int32_t figure) {
        std::vector<std::int32_t> out;
        int d = 0;
        for (std::int32_t el = db_->ContourFirst(figure, &d); el > 0 && out.size() < 50;
             el = db_->ContourNext(figure, el, &d))
            out.push_back(el);
        return out;
    }

    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
    std::unique_ptr<ModelDb> db_, flat_;
    std::unique_ptr<PartModel> model_;
    std::unique_ptr<PartChecker> checker_;
};

const Vector3d kUp(0, 0, 1), kAcross(1, 0, 0);

// A chain whose flanges come back to the plane z = 0 three times:
// P0 b1 Q1 b2 P1 b3 Q2 b4 P2 b5 Q3 b6 P3 (Q walls at x = 1, 2, 3). Seen
// from P3, P2 is the first face in the start's plane and P1 the second;
// the figure's flange tells the kind and its place in its segment.
TEST_F(Merge, ThePathSplitsAtFacesOfTheStartPlane) {
    std::vector<std::int32_t> chain;
    chain.push_back(Plane(0, Point3d(0, 0, 0), kUp));
    for (int i = 1; i <= 3; ++i) {
        chain.push_back(Bend(chain.back(), i - 0.5));
        chain.push_back(Plane(chain.back(), Point3d(i, 0, 0), kAcross));
        chain.push_back(Bend(chain.back(), i + 0.5));
        chain.push_back(Plane(chain.back(), Point3d(i + 1, 0, 0), kUp));
    }
    // chain: 0 P0, 1 b1, 2 Q1, 3 b2, 4 P1, 5 b3, 6 Q2, 7 b4, 8 P2, 9 b5, 10 Q3, 11 b6, 12 P3
    const std::int32_t p0 = chain[0], p1 = chain[4], p2 = chain[8], p3 = chain[12];
    struct Case {
        const char* what;
        int a, holder, kind, index;
    } cases[] = {
        {"in the first segment", 12, 10, 1, 3},  // -figure, b6, Q3
        {"the first face of the plane", 12, 8, 2, 0},
        {"second segment, the first as long", 12, 6, 3, 2},
        {"second segment, the first shorter", 9, 6, 4, 2},  // from b5: P2 at once
        {"the second face of the plane", 12, 4, 5, 0},
        {"the third segment", 12, 2, 6, 2},  // b2, Q1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t figure = Face(chain[c.holder], 10, Point3d(0, 0, 0), kUp);
        int kind = -1, index = -1;
        EXPECT_EQ(checker_->CompareFlanges(chain[c.a], p0, figure, &kind, &index), c.kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(List(3), std::vector<std::int32_t>{p2});
        EXPECT_EQ(List(4), std::vector<std::int32_t>{p1});
        db_->Detach(figure, 2);
        db_->DeleteEntity(figure, 2);
    }
    // Without a figure the start is A's own plane, and the segments hold
    // the records between the faces of that plane; P0 beyond the second.
    int kind = -1, index = -1;
    EXPECT_EQ(checker_->CompareFlanges(p3, p0, 0, &kind, &index), 1);
    EXPECT_EQ(List(5), std::vector<std::int32_t>(chain.rbegin(), chain.rend()));
    EXPECT_EQ(List(0), (std::vector<std::int32_t>{chain[11], chain[10], chain[9]}));
    EXPECT_EQ(List(1), (std::vector<std::int32_t>{chain[7], chain[6], chain[5]}));
    EXPECT_EQ(List(2), (std::vector<std::int32_t>{chain[3], chain[2], chain[1], p0}));
}

// Two branches from one root: the path climbs from A to the lowest common
// ancestor and goes down to B, the common part above it left out.
TEST_F(Merge, ThePathRunsThroughTheLowestCommonAncestor) {
    const std::int32_t top = Plane(0, Point3d(0, 0, 0), kUp);
    const std::int32_t r = Bend(top, 0.5);
    const std::int32_t mid = Plane(r, Point3d(1, 0, 0), kAcross);
    const std::int32_t left = Bend(mid, 1.5), leftFace = Plane(left, Point3d(2, 0, 0), kAcross);
    const std::int32_t right = Bend(mid, 2.5), rightFace = Plane(right, Point3d(3, 0, 0), kAcross);
    int kind = 0, index = 0;
    checker_->CompareFlanges(leftFace, rightFace, 0, &kind, &index);
    EXPECT_EQ(List(5), (std::vector<std::int32_t>{leftFace, left, mid, right, rightFace}));
    EXPECT_EQ(List(6), (std::vector<std::int32_t>{rightFace, right, mid, r, top}));
    // B above A: only the way up to it.
    checker_->CompareFlanges(leftFace, r, 0, &kind, &index);
    EXPECT_EQ(List(5), (std::vector<std::int32_t>{leftFace, left, mid, r}));
}

// Branch A walked again the faces branch B had walked from the same root:
// bA WA cA FA are B's bB WB cB FB once more, then A goes on (dA G eA H).
// Seen from H with the root's plane as start, G is the first face of that
// plane and the root the second: segment 1 is A's copy, segment 2 is B.
// Each pair merges A's record into B's: its figures and children go there;
// A's part beyond the copy ends up under FB, and the caller's record of a
// merged face is replaced by the kept one.
TEST_F(Merge, DuplicateBranchesMergeIntoTheOlderOne) {
    const std::int32_t root = Plane(0, Point3d(0, 0, 0), kUp);
    auto branch = [&](std::vector<std::int32_t>& out) {
        out.push_back(Bend(root, 10));
        out.push_back(Plane(out.back(), Point3d(11, 0, 0), kAcross));
        out.push_back(Bend(out.back(), 12));
        out.push_back(Plane(out.back(), Point3d(0, 0, 5), kUp));
    };
    std::vector<std::int32_t> b, a;
    branch(b);
    branch(a);
    const std::int32_t dA = Bend(a.back(), 20);
    const std::int32_t g = Plane(dA, Point3d(0, 0, 0), kUp);  // the root's plane again
    const std::int32_t eA = Bend(g, 30);
    const std::int32_t h = Plane(eA, Point3d(31, 0, 0), kAcross);
    std::vector<std::int32_t> aFigures, bFigures;
    for (std::size_t i = 0; i < 4; ++i) {
        const int type = i % 2 == 0 ? 12 : 10;
        bFigures.push_back(Face(b[i], type, Point3d(0, 0, 0), kUp));
        aFigures.push_back(Face(a[i], type, Point3d(0, 0, 0), kUp));
    }
    int kind = 0, index = 0;
    const std::int32_t start = Face(root, 10, Point3d(0, 0, 0), kUp);
    ASSERT_EQ(checker_->CompareFlanges(h, b.back(), start, &kind, &index), 5) << "the start figure's flange is the root";
    ASSERT_EQ(List(1), (std::vector<std::int32_t>{dA, a[3], a[2], a[1], a[0]}));
    ASSERT_EQ(List(2), (std::vector<std::int32_t>{b[0], b[1], b[2], b[3]}));
    std::int32_t kept = a[2];
    EXPECT_EQ(checker_->MergeFlanges(b.back(), &kept, kind, index), 5);
    EXPECT_EQ(kept, b[2]);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Live(4, a[i]));
        EXPECT_EQ(Figures(b[i]), (std::vector<std::int32_t>{bFigures[i], aFigures[i]}));
    }
    EXPECT_EQ(Parent(dA), static_cast<std::uint32_t>(b[3]));
    EXPECT_EQ(Parent(b[0]), static_cast<std::uint32_t>(root));
    // Segment 2 used up, the last pair took the figure compared from: it
    // hangs under dA now; G and H stay where they were.
    EXPECT_EQ(Figures(dA), std::vector<std::int32_t>{start});
    EXPECT_EQ(Parent(g), static_cast<std::uint32_t>(dA));
    EXPECT_EQ(Parent(h), static_cast<std::uint32_t>(eA));
}

// Branches of other faces: the first pair differs and nothing is merged.
TEST_F(Merge, BranchesOfOtherFacesStayApart) {
    const std::int32_t root = Plane(0, Point3d(0, 0, 0), kUp);
    const std::int32_t b1 = Bend(root, 10), w1 = Plane(b1, Point3d(11, 0, 0), kAcross);
    const std::int32_t b2 = Bend(root, -10), w2 = Plane(b2, Point3d(-11, 0, 0), kAcross);
    const std::int32_t back = Bend(w2, -12), g = Plane(back, Point3d(0, 0, 0), kUp);
    int kind = 0, index = 0;
    checker_->CompareFlanges(g, w1, 0, &kind, &index);
    EXPECT_EQ(List(0), (std::vector<std::int32_t>{back, w2, b2}));
    EXPECT_EQ(List(3), std::vector<std::int32_t>{root});
    EXPECT_EQ(List(1), (std::vector<std::int32_t>{b1, w1}));
    std::int32_t kept = g;
    EXPECT_EQ(checker_->MergeFlanges(w1, &kept, kind, index), 0);
    EXPECT_EQ(kept, g);
    for (std::int32_t id : {root, b1, w1, b2, w2, back, g}) EXPECT_TRUE(Live(4, id));
}

// The faces of the start plane met on the path go on queue B (newest
// first: the first one met); the figure's flange and A on queue A.
TEST_F(Merge, MergedFacesAreQueuedToBeLookedAtAgain) {
    std::vector<std::int32_t> chain;
    chain.push_back(Plane(0, Point3d(0, 0, 0), kUp));
    for (int i = 1; i <= 3; ++i) {
        chain.push_back(Bend(chain.back(), i - 0.5));
        chain.push_back(Plane(chain.back(), Point3d(i, 0, 0), kAcross));
        chain.push_back(Bend(chain.back(), i + 0.5));
        chain.push_back(Plane(chain.back(), Point3d(i + 1, 0, 0), kUp));
    }
    const std::int32_t holderFigure = Face(chain[6], 10, Point3d(0, 0, 0), kUp);
    const std::int32_t aFigure = Face(chain[12], 10, Point3d(0, 0, 0), kUp);
    int kind = 0, index = 0;
    checker_->CompareFlanges(chain[12], chain[0], holderFigure, &kind, &index);
    EXPECT_EQ(checker_->QueueMergedFaces(chain[12], chain[0], holderFigure), 4);
    std::int32_t v[10] = {};
    ASSERT_GT(checker_->PopQueue(v, 1), 0);
    EXPECT_EQ(v[1], 9);
    EXPECT_EQ(v[2], chain[8]);
    ASSERT_GT(checker_->PopQueue(v, 1), 0);
    EXPECT_EQ(v[2], chain[4]);
    EXPECT_EQ(checker_->PopQueue(v, 1), 0);
    ASSERT_GT(checker_->PopQueue(v, 0), 0);
    EXPECT_EQ(v[2], chain[12]);
    EXPECT_EQ(v[3], aFigure);
    ASSERT_GT(checker_->PopQueue(v, 0), 0);
    EXPECT_EQ(v[2], chain[6]);
    EXPECT_EQ(v[3], holderFigure);
    EXPECT_EQ(checker_->PopQueue(v, 0), 0);
}

// Two outlines of one face met by the walk: the other figure's contours go
// on behind the kept ones (in order when the member starts them, else
// backwards), its tentative codes are confirmed, its WIDTH moves over, it
// is removed, and the walk goes on from the far end of what was joined.
TEST_F(Merge, JoinedOutlinesRunOnFromTheKeptOnes) {
    for (int reversed = 0; reversed <= 1; ++reversed) {
        SCOPED_TRACE(reversed);
        TearDown();
        SetUp();
        const std::int32_t flange = Plane(0, Point3d(0, 0, 0), kUp);
        const std::int32_t kept = Face(flange, 10, Point3d(0, 0, 0), kUp);
        const std::int32_t other = Face(flange, 10, Point3d(0, 0, 0), kUp);
        const std::int32_t keptOuter = checker_->NewFigureIn(2, kept, 14);
        const std::int32_t keptInner = checker_->NewFigureIn(2, kept, 15);
        const std::int32_t otherOuter = checker_->NewFigureIn(2, other, 14);
        const std::int32_t otherInner = checker_->NewFigureIn(2, other, 15);
        const std::int32_t otherWidth = checker_->NewFigureIn(2, other, 13);
        const std::int32_t k1 = LooseLine(Point3d(0, 0, 0), Point3d(10, 0, 0), 12);
        const std::int32_t i1 = LooseLine(Point3d(0, 0, 1), Point3d(10, 0, 1), 13);
        checker_->MoveItem(1, k1, 0, 2, keptOuter);
        checker_->MoveItem(1, i1, 0, 2, keptInner);
        // The other outline: (10,0)-(10,5)-(0,5), or the same run backwards.
        std::int32_t o[2], n[2];
        if (!reversed) {
            o[0] = LooseLine(Point3d(10, 0, 0), Point3d(10, 5, 0), 12);
            o[1] = LooseLine(Point3d(10, 5, 0), Point3d(0, 5, 0), 12);
            n[0] = LooseLine(Point3d(10, 0, 1), Point3d(10, 5, 1), 13);
            n[1] = LooseLine(Point3d(10, 5, 1), Point3d(0, 5, 1), 13);
        } else {
            o[0] = LooseLine(Point3d(0, 5, 0), Point3d(10, 5, 0), 12);
            o[1] = LooseLine(Point3d(10, 5, 0), Point3d(10, 0, 0), 12);
            n[0] = LooseLine(Point3d(0, 5, 1), Point3d(10, 5, 1), 13);
            n[1] = LooseLine(Point3d(10, 5, 1), Point3d(10, 0, 1), 13);
        }
        for (int i = 0; i < 2; ++i) {
            checker_->MoveItem(1, o[i], 0, 2, otherOuter);
            checker_->MoveItem(1, n[i], 0, 2, otherInner);
        }
        const std::int32_t width = LooseLine(Point3d(0, 5, 0), Point3d(0, 5, 1), 3);
        checker_->MoveItem(1, width, 0, 2, otherWidth);
        checker_->SetStage(1);
        checker_->SetFlange(flange, kept);
        // The member at the vertex (10, 0): the other outline's element there.
        const EntityRef member(1, reversed ? o[1] : o[0], 0);
        ASSERT_EQ(checker_->JoinFigures(kept, other, member, 1), 1);

        const std::vector<std::int32_t> outer = Contour(keptOuter);
        const std::vector<std::int32_t> expected =
            reversed ? std::vector<std::int32_t>{k1, o[1], o[0]} : std::vector<std::int32_t>{k1, o[0], o[1]};
        EXPECT_EQ(outer, expected);
        Point3d end;
        ASSERT_EQ(checker_->ReadMemberEnds(0, EntityRef(2, keptOuter, 0), 1, &end), 1);
        EXPECT_NEAR(Distance3d(end, Point3d(0, 5, 0)), 0.0, 1e-9) << "one run from (0,0) to (0,5)";
        EXPECT_NEAR(Distance3d(checker_->EdgeEnd(0), Point3d(0, 5, 0)), 0.0, 1e-9);
        EXPECT_NEAR(Distance3d(checker_->EdgeEnd(1), Point3d(0, 5, 1)), 0.0, 1e-9);
        EXPECT_EQ(Contour(keptInner).size(), 3u);
        for (std::int32_t id : {o[0], o[1], n[0], n[1]}) {
            ElementHandle e(db_.get(), id);
            EXPECT_EQ(e.Buffer().Layer(), id == o[0] || id == o[1] ? 1 : 2) << "confirmed";
        }
        int dir = 0;
        const std::int32_t keptWidth = db_->ChildFigureOfType(13, kept, &dir);
        EXPECT_EQ(Contour(keptWidth), std::vector<std::int32_t>{width});
        EXPECT_FALSE(Live(2, other));
        EXPECT_EQ(Figures(flange), std::vector<std::int32_t>{kept});
    }
}

}  // namespace
