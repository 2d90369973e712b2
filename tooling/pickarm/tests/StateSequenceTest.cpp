// Unloader states and the spacing rules, operations, the unloading sequence
// and the manager's life and forwarding.
#include <gtest/gtest.h>

#include <memory>

#include "tooling/pickarm/TkManager.h"
#include "tooling/pickarm/TkUnloader.h"
#include "tooling/pickarm/tests/FakeClient.h"

namespace {
using namespace pickarm;
using faketest::Part;
using faketest::TwoArmUnloader;

// The attached unloader lives in the manager singleton, so each test attaches its own and releases
// the manager afterwards; otherwise arms, cups or the left-hand flag would leak into the next
// test.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override { TkManager::GetSingleton()->AttachUnloader(TwoArmUnloader()); }
    void TearDown() override { TkManager::Release(); }
    // Looked up on each call, so it follows a later AttachUnloader; do not keep the reference
    // across one.
    const TkUnloader& U() { return *TkManager::GetSingleton()->GetUnloader(); }
};

TEST_F(StateTest, CreateStateAndTheSpacingRules) {
    std::unique_ptr<TkUnloaderState> s(U().CreateState(0, 0));
    EXPECT_TRUE(s->GetArmLocation(1) == TkPoint(0, 0));
    // Arm 2's y is arm 1's y plus the arm distance plus 2 throughout this test: 0 + 20 + 2 = 22.
    EXPECT_TRUE(s->GetArmLocation(2) == TkPoint(0, 22));
    EXPECT_EQ(s->GetArmDist(), 20);

    struct Move {
        float y2;
        float dist;  // the arm distance afterwards
        float arm2y;
    };
    // Arm 2 alone changes the distance within [15, 40].
    for (const Move& m : {Move{30, 28, 30}, Move{40, 38, 40}, Move{50, 38, 40}, Move{16, 38, 40}, Move{18, 16, 18}}) {
        // The moves build on each other. A move that would leave the range is refused as a whole,
        // not cut to the limit: y 50 would mean a distance of 48, so the state stays at 38, and y
        // 16 would mean 14, so it stays there again. y 18 gives 16 and is accepted.
        s->SetArmLocation(2, TkPoint(0, m.y2));
        EXPECT_EQ(s->GetArmDist(), m.dist) << m.y2;
        EXPECT_EQ(s->GetArmLocation(2).y, m.arm2y) << m.y2;
    }

    std::unique_ptr<TkUnloaderState> t(U().CreateState(0, 0));
    // Moving arm 1 shifts arm 2 by the same (5, 5), from (0, 22) to (5, 27), so the distance is
    // unchanged.
    t->SetArmLocation(1, TkPoint(5, 5));
    EXPECT_TRUE(t->GetArmLocation(1) == TkPoint(5, 5));
    EXPECT_TRUE(t->GetArmLocation(2) == TkPoint(5, 27)) << "arm 1 carries arm 2";
    t->SetArmDist(10);
    // The value is refused rather than raised to 15, so the earlier 20 remains.
    EXPECT_EQ(t->GetArmDist(), 20) << "below the minimum";
    t->SetArmDist(30);
    EXPECT_TRUE(t->GetArmLocation(2) == TkPoint(5, 37));
    // Both arms move and the new distance of 30 is kept: 2 + 30 + 2 = 34.
    t->SetArmsLocation(TkPoint(1, 2));
    EXPECT_TRUE(t->GetArmLocation(1) == TkPoint(1, 2));
    EXPECT_TRUE(t->GetArmLocation(2) == TkPoint(1, 34));
    t->SetArmLocation(7, TkPoint(9, 9));
    // (0, 0) is also the answer for an arm the state does not know, so a caller cannot tell it
    // from a real location at the origin.
    EXPECT_TRUE(t->GetArmLocation(7) == TkPoint(0, 0)) << "no entry, nothing added";

    TkUnloaderState bare;
    bare.AddArmLocation(1, TkPoint(1, 1));
    bare.AddArmLocation(1, TkPoint(2, 2));
    EXPECT_TRUE(bare.GetArmLocation(1) == TkPoint(1, 1)) << "an existing entry stays";
    // Moving arm 1 has to carry arm 2 along, so the call does nothing unless both have entries.
    bare.SetArmLocation(1, TkPoint(3, 3));
    EXPECT_TRUE(bare.GetArmLocation(1) == TkPoint(1, 1)) << "without arm 2's entry nothing changes";
    EXPECT_FALSE(bare.GetCupState(1, 1));
}

TEST_F(StateTest, GroupsSwitchTogetherAndHitTests) {
    auto* u = TwoArmUnloader();
    TkArm* a1 = *u->GetArmsBegin();
    for (int i = 1; i <= 4; ++i) {
        auto* c = new TkCup(i);
        // Cups 1 to 3 share group 3, while cup 4 stays outside it and shows that a switch does not
        // spill over to the rest of the arm.
        c->SetGroupId(i <= 3 ? 3 : 0);
        c->SetCenter(TkPoint(20.0f * i, 5));
        c->SetRadius(4);
        a1->AddAndAttachCup(c);
    }
    TkManager::GetSingleton()->AttachUnloader(u);
    std::unique_ptr<TkUnloaderState> s(u->CreateState(0, 0));
    // Only cup 2 is named, yet 1 and 3 follow. Further down, switching cup 1 off takes cup 3 with
    // it, whichever member was used to switch the group on.
    s->SetCupState(1, 2, true);
    EXPECT_TRUE(s->GetCupState(1, 1));
    EXPECT_TRUE(s->GetCupState(1, 3));
    EXPECT_FALSE(s->GetCupState(1, 4));
    s->SetCupState(1, 4, true);
    s->SetCupState(1, 1, false);
    EXPECT_FALSE(s->GetCupState(1, 3));
    EXPECT_TRUE(s->GetCupState(1, 4));

    const TkUnloadOperation op(Part(1, 1, 1, 1), *s);
    // The hit tests return the id of the arm or cup that was hit and 0 for a miss. An arm's border
    // does not count as inside, whereas a cup's rim does: (44, 5) is exactly 4 from the centre of
    // cup 2 at (40, 5).
    EXPECT_EQ(op.PtInArm(TkPoint(50, 5)), 1);
    EXPECT_EQ(op.PtInArm(TkPoint(0, 5)), 0) << "an edge is outside";
    EXPECT_EQ(op.PtInArm(TkPoint(50, 25)), 2);
    EXPECT_EQ(op.PtInCup(TkPoint(44, 5)), 2) << "on the circle";
    EXPECT_EQ(op.PtInCup(TkPoint(30, 5)), 0);
    // The operation was built before the flag changed and still answers for the left hand, so the
    // flag is read at the time of the hit test and not stored in the operation.
    TkManager::GetSingleton()->IsUnloaderLeft(true);
    EXPECT_EQ(op.PtInArm(TkPoint(-50, 5)), 1);
    EXPECT_EQ(op.PtInCup(TkPoint(-40, 5)), 2) << "mirrored cups";
}

TEST(PartInstIdTest, EqualityAndOrdering) {
    // Equality compares the four ids and ignores the rectangle, so a part is still found after its
    // place has changed.
    EXPECT_TRUE(Part(1, 2, 3, 4, 0, 0, 1, 1) == Part(1, 2, 3, 4, 5, 5, 9, 9));
    EXPECT_TRUE(Part(1, 2, 3, 4) != Part(1, 2, 3, 5));
    struct Case {
        TkPartInstId a, b;
        bool less;
    };
    // The last four numbers are left, bottom, right and top. Ordering uses these rectangles, not
    // the ids: two different parts on the same rectangle are neither less nor equal, so an ordered
    // container would treat them as one key. In the last two cases b lies below a, and a comes
    // first only if b starts left of a's right edge at 10: 5 does, 11 does not.
    const Case cases[] = {
        {Part(0, 0, 0, 1, 0, 5, 10, 10), Part(0, 0, 0, 2, 0, 0, 10, 8), true},    // overlap: higher bottom first
        {Part(0, 0, 0, 1, 0, 0, 10, 8), Part(0, 0, 0, 2, 0, 5, 10, 10), false},
        {Part(0, 0, 0, 1, 5, 0, 10, 10), Part(0, 0, 0, 2, 0, 0, 10, 10), true},   // tie: further right first
        {Part(0, 0, 0, 1, 0, 0, 10, 10), Part(0, 0, 0, 2, 0, 0, 10, 10), false},  // the same rectangle
        {Part(0, 0, 0, 1, 20, 0, 30, 10), Part(0, 0, 0, 2, 0, 0, 10, 10), true},  // b wholly left of a
        {Part(0, 0, 0, 1, 0, 20, 10, 30), Part(0, 0, 0, 2, 5, 0, 15, 10), true},  // b below, starting left of a's right
        {Part(0, 0, 0, 1, 0, 20, 10, 30), Part(0, 0, 0, 2, 11, 0, 15, 10), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a < c.b, c.less) << c.a.Id(3) << " vs " << c.b.Id(3);
}

TEST(SequenceTest, OperationsOrderAndStackLocations) {
    TkUnloadingSequence seq;
    const TkPartInstId a = Part(1, 0, 0, 1), b = Part(2, 0, 0, 1), d = Part(4, 0, 0, 1);
    TkUnloaderState s1;
    // The bin id serves as a marker that tells which of the two states an operation holds.
    s1.SetBinId(1);
    TkUnloaderState s2;
    s2.SetBinId(2);
    seq.AddOperation(TkUnloadOperation(a, s1));
    seq.AddOperation(TkUnloadOperation(b, s1));
    seq.AddOperation(TkUnloadOperation(a, s2));
    // A part has at most one operation. Adding a second one for a drops the first and appends the
    // new one, which is why b now comes first.
    ASSERT_EQ(seq.GetNumberOfOperations(), 2);
    EXPECT_TRUE((*seq.GetOperationsBegin())->GetPartInstId() == b);
    EXPECT_EQ((*std::next(seq.GetOperationsBegin()))->GetState().GetBinId(), 2);
    seq.AddAndAttachOperation(nullptr);
    EXPECT_EQ(seq.GetNumberOfOperations(), 2);

    EXPECT_EQ(seq.SetOrder(a), 0);
    EXPECT_EQ(seq.SetOrder(b), 0);
    // A part already in the order is refused with -1 and keeps its place.
    EXPECT_EQ(seq.SetOrder(a), -1);
    EXPECT_EQ(seq.GetNumberOfSequence(), 2);

    TkPartInstId outPart;
    TkPoint outPt;
    // GetNextStackLocs continues from where GetFirstStackLoc began, so without that call it has
    // nothing to return.
    EXPECT_EQ(seq.GetNextStackLocs(outPart, outPt), 0) << "before any first";
    EXPECT_EQ(seq.GetFirstStackLoc(outPart, outPt), 0);
    seq.AddStackLoc(a, TkPoint(1, 1));
    seq.AddStackLoc(b, TkPoint(2, 2));
    // Stack locations, unlike operations, may repeat for one part; the walk below returns all
    // three in the order they were added and then 0.
    seq.AddStackLoc(a, TkPoint(3, 3));
    EXPECT_EQ(seq.GetFirstStackLoc(outPart, outPt), 1);
    EXPECT_EQ(seq.GetNextStackLocs(outPart, outPt), 1);
    EXPECT_TRUE(outPt == TkPoint(2, 2));
    EXPECT_EQ(seq.GetNextStackLocs(outPart, outPt), 1);
    EXPECT_EQ(seq.GetNextStackLocs(outPart, outPt), 0);

    // Copies are deep.
    TkUnloadingSequence copy(seq);
    EXPECT_NE(*copy.GetOperationsBegin(), *seq.GetOperationsBegin());
    EXPECT_EQ(copy.GetNumberOfSequence(), 2);

    // Deleting an operation also takes the part out of the order and removes one of its stack
    // locations.
    seq.DeleteOperation(*std::next(seq.GetOperationsBegin()));  // a's
    EXPECT_EQ(seq.GetNumberOfOperations(), 1);
    EXPECT_FALSE(seq.IsPartInOrder(a));
    EXPECT_TRUE(seq.IsPartInOrder(b));
    // An ASSERT, since the next line dereferences the iterator.
    ASSERT_NE(seq.FindStackLocByPartInstId(a), seq.GetstackLocEnd());
    EXPECT_TRUE(seq.FindStackLocByPartInstId(a)->second == TkPoint(3, 3)) << "only the first of a's was removed";
    TkUnloadOperation stranger(d, s1);
    // This object is on the stack and its part is not in the sequence, so the call has to leave
    // both alone.
    seq.DeleteOperation(&stranger);
    EXPECT_EQ(seq.GetNumberOfOperations(), 1);
    EXPECT_EQ(copy.GetNumberOfOperations(), 2);

    // The ids match b's although the rectangle differs, so b's operation is found, and both its
    // state and its stored rectangle are replaced.
    TkUnloadOperation changed(Part(2, 0, 0, 1, 0, 0, 5, 5), s2);
    seq.UpdateOperation(changed);
    EXPECT_EQ((*seq.GetOperationsBegin())->GetState().GetBinId(), 2);
    EXPECT_EQ((*seq.GetOperationsBegin())->GetPartInstId().PartRect().Right(), 5);
    EXPECT_EQ(seq.DelOrder(d), 0);
}

TEST(SequenceTest, PartSets) {
    TkUnloadingSequence empty;
    EXPECT_EQ(empty.DeleteSamePTSetOp(5, 9), 0);
    TkUnloadingSequence seq;
    const TkUnloaderState s;
    seq.AddOperation(TkUnloadOperation(Part(5, 1, 1, 9), s));
    seq.AddOperation(TkUnloadOperation(Part(5, 2, 1, 9), s));
    seq.AddOperation(TkUnloadOperation(Part(5, 1, 1, 8), s));
    // The arguments are compared with the first and the last id. The first two operations match
    // (5, 9) although their second ids differ; the third ends in 8 and stays. The result is 1 for
    // success, not the number deleted.
    EXPECT_EQ(seq.DeleteSamePTSetOp(5, 9), 1);
    ASSERT_EQ(seq.GetNumberOfOperations(), 1);
    EXPECT_EQ((*seq.GetOperationsBegin())->GetPartInstId().Id(3), 8);
}

TEST(ManagerTest, SameSetRepositionedThroughTheHost) {
    TkManager* m = TkManager::GetSingleton();
    auto* client = new faketest::FakeClient;
    m->SetClient(client);
    m->AttachUnloader(TwoArmUnloader());
    std::unique_ptr<TkUnloaderState> st(m->GetUnloader()->CreateState(0, 0));
    const TkPartInstId a = Part(5, 1, 1, 9, 100, 50, 200, 80);
    const TkPartInstId b = Part(5, 2, 1, 9, 300, 60, 400, 90);
    const TkPartInstId other = Part(6, 1, 1, 9, 0, 0, 10, 10);
    m->AddUnloaderOperation(TkUnloadOperation(a, *st));
    m->AddUnloaderOperation(TkUnloadOperation(b, *st));
    m->AddUnloaderOperation(TkUnloadOperation(other, *st));
    // The operations added above hold their own copies of the state, so this move reaches them
    // only through the update call below.
    st->SetArmsLocation(TkPoint(110, 55));
    st->HasEditTk(true);
    EXPECT_EQ(m->UpdateTheSamePosToolSetOp(TkUnloadOperation(a, *st)), 1);
    const TkUnloadingSequence& seq = *m->GetUnloadingSequenceMgr();
    const TkUnloaderState& sb = (*seq.FindOperationByPartInstId(b))->GetState();
    // The arms stand (10, 5) from a's lower left corner (100, 50). The same offset from b's corner
    // (300, 60) gives (310, 65), and arm 2 follows 22 higher at 87.
    EXPECT_TRUE(sb.GetArmLocation(1) == TkPoint(310, 65)) << "the same offset from b's corner";
    EXPECT_TRUE(sb.GetArmLocation(2) == TkPoint(310, 87));
    EXPECT_TRUE(sb.HasEditTk());
    EXPECT_TRUE((*seq.FindOperationByPartInstId(other))->GetState().GetArmLocation(1) == TkPoint(0, 0));
    TkManager::Release();
}

class CountingPlugin : public TkPlugin {
public:
    explicit CountingPlugin(int* destroyed) : destroyed_(destroyed) {}
    // Counts through a pointer to the test's variable, because the plug-in itself is gone when the
    // count is checked.
    ~CountingPlugin() override { ++*destroyed_; }
    // Puts both numbers into the result, so 3 and 4 give 34 and a swapped or lost argument would
    // show.
    int HandleActiveFunction(int f, void*, int extra) override { return f * 10 + extra; }

private:
    int* destroyed_;
};

TEST(ManagerTest, LifeForwardingAndPlugins) {
    EXPECT_EQ(TkManager::ActiveFunction(1, nullptr, 2), 0) << "no plug-in";
    TkManager* m = TkManager::GetSingleton();
    EXPECT_EQ(m, TkManager::GetSingleton());
    std::FILE* f = std::tmpfile();
    EXPECT_FALSE(m->LoadUnloader(f, 121)) << "nothing attached";
    // Saving with nothing attached creates a default unloader with two arms, whereas loading just
    // fails.
    ASSERT_TRUE(m->SaveUnloader(f));
    ASSERT_NE(m->GetUnloader(), nullptr);
    EXPECT_EQ(m->GetUnloader()->GetNumberOfArms(), 2);
    // 34 bytes up to the arm count, 12 for each of the two arms without cups and 36 at the end.
    EXPECT_EQ(std::ftell(f), 34 + 12 + 12 + 36);
    std::fclose(f);

    m->SetUnloadOpOrder(Part(1, 0, 0, 0));
    const TkUnloader* before = m->GetUnloader();
    // A null pointer is ignored: the present unloader stays, and so does the order set above.
    m->AttachUnloader(nullptr);
    EXPECT_EQ(m->GetUnloader(), before);
    EXPECT_EQ(m->GetUnloadingSequenceMgr()->GetNumberOfSequence(), 1);
    // Part 1 is already in the order and keeps its first place; only the missing parts are
    // appended, in the order given and not sorted.
    m->AutoUnloadSequence({Part(4, 0, 0, 0), Part(1, 0, 0, 0), Part(2, 0, 0, 0)});
    std::vector<int> order;
    for (auto it = m->GetUnloadingSequenceMgr()->GetOrderBegin(); it != m->GetUnloadingSequenceMgr()->GetOrderEnd(); ++it)
        order.push_back(it->Id(0));
    EXPECT_EQ(order, (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(m->DeleteUnloadOpOrder(Part(4, 0, 0, 0)), 1);
    EXPECT_EQ(m->AddStackLocToTkSeqStackLocs(Part(1, 0, 0, 0), TkPoint(1, 1)), 1);
    TkPartInstId p;
    TkPoint pt;
    EXPECT_EQ(m->GetTkSeqFirstStackLoc(p, pt), 1);
    EXPECT_EQ(m->GetTkSeqNextStackLoc(p, pt), 0);
    EXPECT_EQ(m->ClearTkSeqStackLocs(), 1);
    EXPECT_EQ(m->GetTkSeqFirstStackLoc(p, pt), 0);

    auto* client = new faketest::FakeClient;
    m->SetClient(client);
    m->LoadData();
    EXPECT_EQ(client->loadCalls, 1);
    // Loading empties the unloading order, which still held parts 1 and 2.
    EXPECT_EQ(m->GetUnloadingSequenceMgr()->GetNumberOfSequence(), 0);

    int destroyed = 0;
    auto* first = new CountingPlugin(&destroyed);
    first->SetCurrentOp(new TkUnloadOperation);
    m->SetCurrentPlugin(first);
    EXPECT_EQ(TkManager::ActiveFunction(3, nullptr, 4), 34);
    TkManager::SetPlugInMouseFlag(7);
    EXPECT_EQ(first->GetFlag(), 7);
    // Null does not remove the plug-in; RemoveDevice below does that.
    m->SetCurrentPlugin(nullptr);
    EXPECT_EQ(m->GetCurrentPlugin(), first);
    m->SetCurrentPlugin(new CountingPlugin(&destroyed));
    EXPECT_EQ(destroyed, 1) << "the previous plug-in went with its operation";
    // Destroys the current plug-in and drops the unloader, so no plug-in is left pointing at the
    // local counter when the test ends.
    m->RemoveDevice();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(m->GetUnloader(), nullptr);

    m->AttachUnloader(TwoArmUnloader());
    TkManager::Release();
    // After Release, GetSingleton builds a new, empty manager. Pointers taken from the old one,
    // such as m, must not be used from here on.
    TkManager* fresh = TkManager::GetSingleton();
    EXPECT_EQ(fresh->GetUnloader(), nullptr);
    EXPECT_EQ(fresh->GetClient(), nullptr);
    EXPECT_TRUE(fresh->GetUnloadingSequenceMgr()->IsSequenceEmpty());
    EXPECT_EQ(fresh->GetUnloadingSequenceMgr()->GetNumberOfSequence(), 0);
    TkManager::Release();
}

}  // namespace
