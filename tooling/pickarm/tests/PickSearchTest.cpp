// The pick location search over rectangular parts of a fake host, and the
// nearest end point series.
#include <gtest/gtest.h>

#include <memory>

#include "tooling/pickarm/TkManager.h"
#include "tooling/pickarm/TkUnloader.h"
#include "tooling/pickarm/tests/FakeClient.h"

namespace {
using namespace pickarm;
using faketest::FakeClient;
using faketest::Part;

// Makes a heap cup to hand to AddAndAttachCup. Group 0 means that the cup holds on its own; cups
// with the same other number hold together.
TkCup* Cup(int id, float x, float y, float r, int group = 0) {
    auto* c = new TkCup(id);
    c->SetCenter(TkPoint(x, y));
    c->SetRadius(r);
    c->SetGroupId(group);
    return c;
}

class PickSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m = TkManager::GetSingleton();
        client = new FakeClient;
        m->SetClient(client);
    }
    // Drops the singleton so that no unloader, side or client carries over; the first test depends
    // on starting without an unloader.
    void TearDown() override { TkManager::Release(); }

    // One arm (id 1, 100 long, 10 wide) carrying the given cups.
    TkUnloader* OneArm(std::initializer_list<TkCup*> cups) {
        auto* u = new TkUnloader(0);
        auto* a = new TkArm(1);
        a->SetLength(100);
        a->SetWidth(10);
        for (TkCup* c : cups) a->AddAndAttachCup(c);
        u->AddAndAttachArm(a);
        m->AttachUnloader(u);
        return u;
    }
    std::unique_ptr<TkUnloaderState> Search(const TkPartInstId& part, float yLimit, int track = 3, int model = 0,
                                            TkPoint lastHit = TkPoint()) {
        // Needs an attached unloader, so a test calls OneArm or AttachUnloader first; the state is
        // made from its arms.
        std::unique_ptr<TkUnloaderState> base(m->GetUnloader()->CreateState(0, 0));
        base->SetLastHitLocation(lastHit);
        // The fake host answers from this rectangle, so it has to agree with the part being
        // searched.
        client->part = part.PartRect();
        return std::unique_ptr<TkUnloaderState>(m->ComputeDefaultTkLocation(part, *base, yLimit, track, model));
    }

    TkManager* m = nullptr;
    FakeClient* client = nullptr;
};

TEST_F(PickSearchTest, NothingToSearchWith) {
    TkUnloaderState base;
    // Without an unloader, and then with one that has no arms, the answer is null before the host
    // is asked anything.
    EXPECT_EQ(m->ComputeDefaultTkLocation(Part(1, 1, 1, 1, 0, 0, 50, 20), base, 100, 3, 0), nullptr);
    EXPECT_EQ(client->cupCalls, 0);
    m->AttachUnloader(new TkUnloader(0));
    EXPECT_EQ(m->ComputeDefaultTkLocation(Part(1, 1, 1, 1, 0, 0, 50, 20), base, 100, 3, 0), nullptr);
    EXPECT_EQ(client->cupCalls, 0);
    // Cups that reach past a narrow part are never asked: no position found.
    OneArm({Cup(1, 10, 5, 4)});
    // The cup's centre at x 10 lies beyond the right edge at 5, so no step upwards could help.
    EXPECT_EQ(Search(Part(1, 1, 1, 1, 0, 0, 5, 20), 3), nullptr);
    EXPECT_EQ(client->cupCalls, 0);
}

TEST_F(PickSearchTest, StopsWhereAllSingleCupsHold) {
    OneArm({Cup(1, 10, 5, 4), Cup(2, 30, 5, 4)});
    auto s = Search(Part(1, 1, 1, 1, 0, 0, 50, 20), 15);
    ASSERT_NE(s, nullptr);
    // Two calls are one for each cup at the first position. The search stops there, though the
    // limit of 15 leaves room for more steps.
    EXPECT_EQ(client->cupCalls, 2) << "one position";
    EXPECT_EQ(client->toSheetCalls, 1);
    EXPECT_TRUE(s->GetCupState(1, 1));
    EXPECT_TRUE(s->GetCupState(1, 2));
    EXPECT_TRUE(s->GetArmLocation(1) == TkPoint(0, 0));

    // A limit below the start still evaluates the start once.
    client->cupCalls = 0;
    // The limit is checked after a position is tried, so even -100 gives the result at the start.
    auto low = Search(Part(1, 1, 1, 1, 0, 0, 50, 20), -100);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(client->cupCalls, 2);
}

TEST_F(PickSearchTest, StepsUpUntilTheCupsHold) {
    // Centres 3 below the arm's location: on the part from ly >= 7.
    OneArm({Cup(1, 10, -3, 4), Cup(2, 30, -3, 4)});
    auto s = Search(Part(1, 1, 1, 1, 0, 0, 50, 20), 15);
    ASSERT_NE(s, nullptr);
    float ly = 0;
    // The lower rim is at ly - 7. 17 steps reach 6.69 and 18 reach 7.09, so the 19th position is
    // the first that holds. Adding step by step keeps the rounding of a climbing search.
    for (int i = 0; i < 18; ++i) ly += 0.39370078f;
    EXPECT_FLOAT_EQ(s->GetArmLocation(1).y, ly);
    EXPECT_EQ(client->cupCalls, 19 * 2);
    EXPECT_TRUE(s->GetCupState(1, 1));

    // Not reachable below the limit: the search gives up at the limit.
    client->cupCalls = 0;
    EXPECT_EQ(Search(Part(1, 1, 1, 1, 0, 0, 50, 20), 5), nullptr);
    // 12 steps reach 4.72 and 13 would reach 5.12, so 13 positions are tried with two cups each.
    EXPECT_EQ(client->cupCalls, 13 * 2) << "positions 0 to 12 steps lie below 5";
}

TEST_F(PickSearchTest, GroupsWinOrLoseTogether) {
    OneArm({Cup(1, 10, 5, 4, 2), Cup(2, 30, 5, 4, 2), Cup(3, 20, 5, 1)});
    // Cup 1 at x 10 holds but its partner at x 30 does not, so neither counts. Cup 3 holds alone
    // at each height, and the first position stays because later ones are no better.
    client->cupOnPart = [](const TkCircle& c) { return c.GetCenter().x < 25; };
    auto s = Search(Part(1, 1, 1, 1, 0, 0, 50, 20), 3);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->GetCupState(1, 1)) << "its partner never holds";
    EXPECT_FALSE(s->GetCupState(1, 2));
    EXPECT_TRUE(s->GetCupState(1, 3));
    EXPECT_TRUE(s->GetArmLocation(1) == TkPoint(0, 0));

    // Both hold from y 2 on: that position wins with a higher count.
    client->cupOnPart = [](const TkCircle& c) { return c.GetCenter().y > 7; };
    auto t = Search(Part(1, 1, 1, 1, 0, 0, 50, 20), 5);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->GetCupState(1, 1));
    EXPECT_TRUE(t->GetCupState(1, 2));
    EXPECT_TRUE(t->GetCupState(1, 3));
    EXPECT_GT(t->GetArmLocation(1).y, 2.0f);
    EXPECT_LT(t->GetArmLocation(1).y, 2.4f);
}

TEST_F(PickSearchTest, CupsAtOrPastTheRightEdgeAreNeverAsked) {
    // Cup 2 is centred exactly on the edge at 50 and cup 3 beyond it. Both are skipped without a
    // host call and end as not holding.
    OneArm({Cup(1, 10, 5, 4), Cup(2, 50, 5, 4), Cup(3, 60, 5, 4, 1), Cup(4, 48, 5, 4, 1)});
    auto s = Search(Part(1, 1, 1, 1, 0, 0, 50, 20), 1);
    ASSERT_NE(s, nullptr);
    for (const TkCircle& c : client->asked) EXPECT_LT(c.GetCenter().x, 50.0f);
    EXPECT_TRUE(s->GetCupState(1, 1));
    EXPECT_FALSE(s->GetCupState(1, 2));
    EXPECT_FALSE(s->GetCupState(1, 3));
}

TEST_F(PickSearchTest, LeftHandUnloaderMirrorsTheCups) {
    OneArm({Cup(1, 10, 5, 4)});
    m->IsUnloaderLeft(true);
    auto s = Search(Part(1, 1, 1, 1, -50, 0, 0, 20), 1, 3, 0, TkPoint(45, 0));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(client->asked.size(), 1u);
    // The arm starts at -50 + 45 = -5 and the cup's x is subtracted, giving -15; without mirroring
    // it would be 5.
    EXPECT_FLOAT_EQ(client->asked[0].GetCenter().x, -15.0f);
    EXPECT_TRUE(s->GetCupState(1, 1));
}

TEST_F(PickSearchTest, TrackAndModelChooseTheOffsets) {
    TkUnloader* u = OneArm({Cup(1, 10, 5, 4)});
    u->SetXDirection(1);
    u->SetYDirectionInner(2);
    u->SetYDirectionCenter(3);
    u->SetYDirectionOuter(4);
    u->SetXDirectionM383(5);
    u->SetYDirectionM383(6);
    u->SetXDirectionM384(7);
    u->SetYDirectionM384(8);
    // With all cups holding, the first position is the result, so the arm's location shows the
    // start offsets directly.
    client->cupOnPart = [](const TkCircle&) { return true; };
    struct Case {
        int track, model;
        float x, y;
    };
    // A positive track picks the y offset, 1 inner, 2 centre, above that outer, and ignores the
    // model. At 0 or below the model decides: 1 takes the M383 pair, 0 and 2 the M384 pair.
    for (const Case& c : {Case{1, 0, 1, 102}, Case{2, 1, 1, 103}, Case{3, 0, 1, 104}, Case{7, 0, 1, 104},
                          Case{0, 1, 5, 106}, Case{-1, 2, 7, 108}, Case{0, 0, 7, 108}}) {
        auto s = Search(Part(1, 1, 1, 1, 20, 100, 80, 120), 0, c.track, c.model, TkPoint(3, 0));
        ASSERT_NE(s, nullptr);
        // The start is the part's left edge 20 plus the last hit's x 3 plus the x offset; the y
        // values include the bottom edge at 100.
        EXPECT_TRUE(s->GetArmLocation(1) == TkPoint(23 + c.x, c.y)) << c.track << "/" << c.model;
    }
}

TEST_F(PickSearchTest, EachArmCountsItsOwnFittingCups) {
    auto* u = faketest::TwoArmUnloader();
    (*u->GetArmsBegin())->AddAndAttachCup(Cup(1, 10, 5, 4));
    (*std::next(u->GetArmsBegin()))->AddAndAttachCup(Cup(1, 10, 3, 2));
    m->AttachUnloader(u);
    auto s = Search(Part(1, 1, 1, 1, 0, 0, 100, 100), 90);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(client->cupCalls, 2) << "both arms stop at their first position";
    // With arm widths 10 and 6, a distance of 15 between centre lines puts arm 2 at 5 + 15 - 3 =
    // 17. The distance of 20 set on the unloader is not used.
    EXPECT_TRUE(s->GetArmLocation(2) == TkPoint(0, 17)) << "the arms start at the minimum distance";
    EXPECT_EQ(s->GetArmDist(), 15);
    EXPECT_TRUE(s->GetCupState(1, 1));
    EXPECT_TRUE(s->GetCupState(2, 1));
}

TEST(FinalHitPointTest, KeepsTheNearestEndAcrossCalls) {
    TkPoint out(-1, -1);
    // The calls form one series until reset is true again, so their order matters. The end (0, 0)
    // is 1 away from (1, 0), the other 9.
    EXPECT_TRUE(TkManager::ComputeFinalHitPt({0, 0}, {10, 0}, {1, 0}, out, true, 0));
    EXPECT_TRUE(out == TkPoint(0, 0));
    EXPECT_FALSE(TkManager::ComputeFinalHitPt({5, 0}, {5, 5}, {1, 0}, out, false, 0));
    EXPECT_FALSE(TkManager::ComputeFinalHitPt({2, 0}, {9, 9}, {1, 0}, out, false, 0)) << "a tie further right";
    EXPECT_TRUE(out == TkPoint(0, 0));
    EXPECT_TRUE(TkManager::ComputeFinalHitPt({2, 0}, {-2, 0}, {1, 0}, out, false, 0)) << "a tie further left";
    // The new point lies right of the old one, so the tie is not settled by the hit points
    // themselves; this pair reaches left to -2.
    EXPECT_TRUE(out == TkPoint(2, 0)) << "a is the nearer end";
    // The second end wins this time, at 0.5 against the 1 held so far.
    EXPECT_TRUE(TkManager::ComputeFinalHitPt({3, 0}, {1.5f, 0}, {1, 0}, out, false, 0));
    EXPECT_TRUE(out == TkPoint(1.5f, 0));
    // A reset starts a new series.
    EXPECT_TRUE(TkManager::ComputeFinalHitPt({50, 0}, {60, 0}, {0, 0}, out, true, 2));
    // A distance of 50 would lose to 0.5; it wins because the reset forgets the earlier best.
    EXPECT_TRUE(out == TkPoint(50, 0));
}

}  // namespace
