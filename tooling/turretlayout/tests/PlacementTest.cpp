// Station placement on round and rack turrets, centres by kind, number
// positions, multi-tool sub-lists and list housekeeping.
#include <gtest/gtest.h>

#include <cmath>

#include "tooling/turretlayout/tests/TurretFixture.h"

namespace {
using namespace turret;
using turrettest::TurretTest;

// Lays out stations on round and rack turrets and compares the results with figures worked out in
// the tests. The round case rebuilds the ring walk beside the code under test and then measures
// the distance between pairs, so a slip shared by both walks would still show as an overlap. Other
// cases follow a station's centre by turret kind, the number position derived from it, the moving
// of sub-stations between two lists and their renumbering when a main station goes. The turret
// data is static, so ResetAll separates the layouts within one test.
constexpr double kTwoPi = 6.283185307179586;

TEST_F(TurretTest, RoundPlacementWalksTheRingsOneTurnEach) {
    CTurretLayout::SetWidth(100);
    CTurretLayout::maxStnSize = 4;
    for (int i = 0; i < 3; ++i) Add(4);
    CTurretLayout::InitRoundTrtStn();
    EXPECT_EQ(CTurretLayout::InqWidth(), 40) << "every round turret is laid out at diameter 40";
    // Half the diameter less half the largest size and 0.01: 20 - 2 - 0.01 = 17.99.
    const double r0 = 17.99;
    // A chord c on radius r spans 2 * asin(c / 2r). The first station lies a chord of 4 from angle
    // 0, about 0.223; later ones follow at a chord of 8, about 0.448.
    const double a1 = 2 * std::asin(2 / r0), step = 2 * std::asin(4 / r0);
    const double want[3] = {a1, a1 + step, a1 + 2 * step};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Main(i)->InqOrgRadius(), r0, 1e-5);
        EXPECT_NEAR(Main(i)->InqOrgAngle(), want[i], 1e-5);
    }

    // Enough stations for more than two turns: each ring measured with its
    // own radius, and a ring is closed when the next station would come
    // nearer its first one than the two sizes together: it starts the next
    // ring inward, at the chord of its size from angle 0.
    CTurretLayout::ResetAll();
    CTurretLayout::maxStnSize = 4;
    for (int i = 0; i < 30; ++i) Add(4);
    CTurretLayout::InitRoundTrtStn();
    {
        int ring = 0, on = 0;
        double a = 0, first = 0;
        for (int i = 0; i < 30; ++i) {
            SCOPED_TRACE(i);
            // Rings lie 4.01 apart, the largest size plus 0.01: 17.99, 13.98, 9.97.
            double r = r0 - ring * 4.01;
            double next = on == 0 ? 2 * std::asin(2 / r) : a + 2 * std::asin(4 / r);
            // On the outer ring the 14th station comes to 6.0525, and one more step gives 6.5010,
            // just under 0.2228 + 2 pi = 6.5060, so it stays. The 15th would reach 6.9494 and
            // opens the next ring. An empty ring is never closed.
            if (on > 0 && next + 2 * std::asin(4 / r) > first + kTwoPi) {
                ++ring;
                on = 0;
                r = r0 - ring * 4.01;
                // The angle must be taken again with the new radius; the same chord spans more on
                // a smaller ring.
                next = 2 * std::asin(2 / r);
            }
            if (on == 0) first = next;
            a = next;
            ++on;
            EXPECT_NEAR(Main(i)->InqOrgRadius(), r, 1e-4);
            EXPECT_NEAR(Main(i)->InqOrgAngle(), a, 1e-4);
        }
        // The first two rings hold 14 and 10, which leaves six of the 30 for the third; rings
        // count from 0.
        EXPECT_EQ(ring, 2) << "the last ones are on the third ring";
    }
    // No two stations overlap: centres at least the two half sizes apart,
    // inner rings and the closing station of each ring included.
    const auto noOverlap = [&](int count) {
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j) {
                CTurretLayout *s = Main(i), *t = Main(j);
                // The turret's centre cancels out of the difference, so plain polar offsets are
                // enough.
                const double dx = s->InqOrgRadius() * std::cos(s->InqOrgAngle()) -
                                  t->InqOrgRadius() * std::cos(t->InqOrgAngle());
                const double dy = s->InqOrgRadius() * std::sin(s->InqOrgAngle()) -
                                  t->InqOrgRadius() * std::sin(t->InqOrgAngle());
                EXPECT_GE(std::hypot(dx, dy), (s->m_size + t->m_size) * 0.5 - 1e-4) << i << " and " << j;
            }
    };
    noOverlap(30);
    // Rings of 14, 10, 7 and 4 stations hold 35; the 36th fits on none and
    // sits at the centre (the innermost ring, 1.95, is narrower than it).
    CTurretLayout::ResetAll();
    CTurretLayout::maxStnSize = 4;
    for (int i = 0; i < 36; ++i) Add(4);
    CTurretLayout::InitRoundTrtStn();
    // Index 34 is the last station on the fourth ring, at radius 5.96.
    EXPECT_NEAR(Main(34)->InqOrgRadius(), r0 - 3 * 4.01, 1e-4);
    EXPECT_EQ(Main(35)->InqOrgRadius(), 0);
    noOverlap(35);
    // Mixed sizes on several rings, the largest first.
    CTurretLayout::ResetAll();
    CTurretLayout::maxStnSize = 6;
    const float sizes[] = {6, 2, 5, 3, 6, 1, 4, 4, 6, 2, 2, 5, 3, 3, 6, 1, 1, 4, 5, 2};
    // Unlike sizes become neighbours here, so the distance needed changes from pair to pair: 6 and
    // 2 need 4, 2 and 5 need 3.5.
    for (float z : sizes) Add(z);
    CTurretLayout::InitRoundTrtStn();
    for (int i = 0; i < 20; ++i) EXPECT_GT(Main(i)->InqOrgRadius(), 0) << i << " fits on a ring";
    noOverlap(20);

    // A station larger than the outer ring sits at the centre.
    CTurretLayout::ResetAll();
    CTurretLayout::maxStnSize = 10;
    // A chord of 50 is longer than the turret's diameter of 40, so no ring has an angle for it.
    Add(50);
    CTurretLayout::InitRoundTrtStn();
    EXPECT_EQ(Main(0)->InqOrgRadius(), 0);

    // Stations too large for any ring all sit at the centre.
    CTurretLayout::ResetAll();
    // The rings depend on maxStnSize and not on the sizes in the list: 20 - 19.995 - 0.01 is below
    // 0, so even a size of 3 finds no ring.
    CTurretLayout::maxStnSize = 39.99f;
    Add(3);
    Add(3);
    CTurretLayout::InitRoundTrtStn();
    EXPECT_EQ(Main(1)->InqOrgRadius(), 0);
    EXPECT_EQ(Main(1)->InqOrgAngle(), 0);
}

TEST_F(TurretTest, RackPlacementAndCentresByKind) {
    CTurretLayout::InitRackTrtStn();
    EXPECT_EQ(CTurretLayout::InqLength(), 0) << "an empty rack stays as it is";
    CTurretLayout::maxStnSize = 10;
    for (int i = 0; i < 5; ++i) Add(8);
    CTurretLayout::InitRackTrtStn();
    // Each station sits in the middle of a cell 12 long, at 6, 18, 30, 42 and 54; five cells make
    // the length of 60.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(Main(i)->InqLinePos(), 6 + 12 * i);
    EXPECT_FLOAT_EQ(CTurretLayout::InqLength(), 60);
    EXPECT_FLOAT_EQ(CTurretLayout::InqWidth(), 12);

    struct Case {
        int kind;
        int index;
        bool sub;
        float x, y;
    };
    // The rack layout has set the width to 12; the round case needs 40 for a centre at (20, 20).
    CTurretLayout::SetWidth(40);
    CTurretLayout::SetInterval(25);
    CTurretLayout::SetClampRefLoc(30);
    CTurretLayout s;
    s.SetOrgRadius(10);
    s.SetOrgAngle(static_cast<float>(M_PI / 2));
    // Round adds radius 10 at pi/2 to (20, 20) and ignores the index. Clamp gives 30 + (index - 1)
    // * 25, so 0 gives 5 and 3 gives 80. A sub-station is polar about (0, 0), and a rack uses the
    // radius as x.
    for (const Case& c : {Case{kRound, 7, false, 20, 30}, Case{kClamp, 1, false, 30, 0}, Case{kClamp, 0, false, 5, 0},
                          Case{kClamp, 3, false, 80, 0}, Case{kClamp, 3, true, 0, 10}, Case{kRack, 3, false, 10, 0},
                          Case{9, 1, false, -1, -1}}) {
        CTurretLayout::trtType = c.kind;
        s.m_flag = c.sub ? kSubStation : 0;
        // Starting at -1 shows that the unknown kind 9 leaves both outputs untouched.
        float x = -1, y = -1;
        s.InqStnCenter(x, y, c.index);
        EXPECT_NEAR(x, c.x, 1e-5) << c.kind << "/" << c.index;
        EXPECT_NEAR(y, c.y, 1e-5) << c.kind << "/" << c.index;
    }
    s.SetOrgRadius(-3);
    EXPECT_EQ(s.InqOrgRadius(), 0);
    s.SetOrgRadius(std::nanf(""));
    EXPECT_EQ(s.InqOrgRadius(), 0);
    // A position along a line keeps its sign, whereas a radius turns negative or NaN input into 0.
    s.SetLinePos(-3);
    EXPECT_EQ(s.InqLinePos(), -3);
    EXPECT_EQ(CTurretLayout::GetStnIndex(&s), 5) << "not in the list: the list length";
    EXPECT_EQ(CTurretLayout::GetStnIndex(Main(1)), 2);
}

TEST_F(TurretTest, NumberPositionsAndMultiToolSubLists) {
    CTurretLayout::trtType = kRound;
    CTurretLayout::SetWidth(40);
    CTurretLayout* a = Add(4);
    a->SetOrgRadius(10);
    CTurretLayout* mt = Add(8);
    mt->m_flag = kMultiTool;
    mt->m_subTrtSize = 6;
    mt->SetOrgRadius(10);
    mt->SetOrgAngle(static_cast<float>(M_PI));
    CTurretLayout* s1 = AddSub(2, 1, 2, 0);
    CTurretLayout* other = AddSub(1, 1, 2, 0);
    CTurretLayout* s2 = AddSub(2, 2, 2, static_cast<float>(M_PI / 2));
    // The number goes half a size below the centre: (30, 20) with size 4 gives y = 18.
    CTurretLayout::InitStaNumPostion(a, 1);
    EXPECT_FLOAT_EQ(a->GetStationNumberPosX(), 30);
    EXPECT_FLOAT_EQ(a->GetStationNumberPosY(), 18) << "at the rim below the centre";
    CTurretLayout::InitStaNumPostion(mt, 2);
    EXPECT_NEAR(mt->GetStationNumberPosX(), 10, 1e-5);
    // Half of the sub-turret size 6 gives the centre (3, 3). Radius 2 puts s1 at x = 5 and, at
    // size 1, its number at y = 2.5; s2 has 3 + 2 - 1 = 4.
    EXPECT_NEAR(s1->GetStationNumberPosX(), 5, 1e-5) << "local to the sub-turret centred at (3, 3)";
    EXPECT_NEAR(s1->GetStationNumberPosY(), 2.5, 1e-5);
    EXPECT_NEAR(s2->GetStationNumberPosY(), 4, 1e-5);
    // It belongs to station 1, so placing station 2 leaves it alone.
    EXPECT_EQ(other->GetStationNumberPosX(), 0);

    // Sub-stations of mt are moved, not copied: the main list drops from three to one until
    // SaveSubList puts them back.
    CTurretLayout::CreateSubList(mt);
    ASSERT_EQ(CTurretLayout::workSubList.GetCount(), 2);
    EXPECT_EQ(CTurretLayout::workSubList.GetHead(), s1);
    EXPECT_EQ(CTurretLayout::mainSubList.GetCount(), 1);
    CTurretLayout::SaveSubList();
    EXPECT_EQ(CTurretLayout::workSubList.GetCount(), 0);
    EXPECT_EQ(CTurretLayout::mainSubList.GetCount(), 3);
    // Station 1 is no multi-tool, so the list stays empty although a sub-station carries its
    // number.
    CTurretLayout::CreateSubList(a);
    EXPECT_TRUE(CTurretLayout::workSubList.IsEmpty());

    CTurretLayout::rotate_Station(&CTurretLayout::stnList, 0.5f);
    EXPECT_FLOAT_EQ(a->InqOrgAngle(), 0.5f);

    // Copies: assignment keeps the target's relative mark.
    a->m_keyAngleCount = 2;
    a->m_keyAngles[1] = 1.25f;
    a->m_relativeMark = 1;
    // The copy constructor takes the relative mark over, unlike the assignment below.
    CTurretLayout copy(*a);
    EXPECT_EQ(copy.m_relativeMark, 1);
    EXPECT_EQ(copy.m_keyAngles[1], 1.25f);
    CTurretLayout assigned;
    assigned = *a;
    EXPECT_EQ(assigned.m_relativeMark, 0);
    EXPECT_EQ(assigned.m_keyAngleCount, 2);
}

TEST_F(TurretTest, RefreshRemovesMarkedStationsAndRenumbersSubStations) {
    CTurretLayout::trtType = kRound;
    Add(1, 1);
    Add(1, 2)->m_deleted = 1;
    Add(1, 3);
    CTurretLayout* keep = AddSub(3, 1, 1, 0);
    CTurretLayout* orphan = AddSub(2, 1, 1, 0);
    AddSub(1, 1, 1, 0)->m_deleted = 1;
    // Removing station 2 lowers sub-station links above 2 by one, so 3 becomes 2. A link equal to
    // 2 is not lowered.
    CTurretLayout::RefreshStnList();
    ASSERT_EQ(CTurretLayout::stnList.GetCount(), 2);
    EXPECT_EQ(Main(1)->m_ID, 3);
    EXPECT_EQ(CTurretLayout::mainSubList.GetCount(), 2);
    EXPECT_EQ(keep->m_MTInfo, 2) << "follows its station up";
    EXPECT_EQ(orphan->m_MTInfo, 2) << "an index equal to the removed one stays";

    // A rack keeps marked sub-stations.
    CTurretLayout::trtType = kRack;
    keep->m_deleted = 1;
    Main(0)->m_deleted = 1;
    CTurretLayout::RefreshStnList();
    EXPECT_EQ(CTurretLayout::stnList.GetCount(), 1);
    EXPECT_EQ(CTurretLayout::mainSubList.GetCount(), 2);
}

}  // namespace
