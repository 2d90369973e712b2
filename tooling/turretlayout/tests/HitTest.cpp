// Hit tests through a view of known size: a 44 by 44 window shows the
// round turret of diameter 40 at one world unit per pixel, so a device
// point (px, py) is the world point (px - 2, 42 - py).
#include <gtest/gtest.h>

#include <cmath>

#include "tooling/pickarm/tests/TestWindow.h"
#include "tooling/turretlayout/TurretLayoutView.h"
#include "tooling/turretlayout/tests/TurretFixture.h"

namespace {
using namespace turret;
using testwindow::TestWindow;
using turrettest::TurretTest;

// Checks which station lies under or near a device point, how much room a point leaves and whether
// a station may move to a place, on round, rack and clamp turrets. Cases set the static turret
// data first and then call InitTurretView, which gives the point queries their mapping. Points are
// written in world units and turned into pixels by Dev, or by the live MapSys where the scale
// differs. Dev cuts to whole pixels, so whole world numbers stay exact: (30, 20) becomes (32, 22).
win::CPoint Dev(float x, float y) { return win::CPoint(static_cast<int>(x + 2), static_cast<int>(42 - y)); }

class HitTest : public TurretTest {
protected:
    void SetUp() override {
        TurretTest::SetUp();
        CTurretLayout::trtType = kRound;
        CTurretLayout::SetWidth(40);
    }
    // Kept out of SetUp so that a test can query before a view exists, and can set kind, sizes and
    // stations before the view is fitted to them.
    void View() { CTurretLayout::InitTurretView(w.hwnd); }
    // A station of the given size centred at (x, y) of the round turret.
    static CTurretLayout* At(float x, float y, float size) {
        CTurretLayout* s = Add(size);
        // Positions are stored as polar values about the turret centre (20, 20): (10, 20) becomes
        // radius 10 at angle pi.
        s->SetOrgRadius(std::hypot(x - 20, y - 20));
        s->SetOrgAngle(static_cast<float>(std::atan2(y - 20, x - 20)));
        return s;
    }
    TestWindow w{44, 44};
};

TEST_F(HitTest, NothingWithoutAView) {
    At(30, 20, 4);
    const win::CPoint p = Dev(30, 20);
    // Station numbers start at 1, which leaves 0 free to mean no station.
    EXPECT_EQ(CTurretLayout::GetStationFromPoint(p), 0);
    EXPECT_EQ(CTurretLayout::FindNearestStationInRoundTrt(p), nullptr);
    int pos = 9;
    EXPECT_EQ(CTurretLayout::FindNearestStationInRackTrt(p, 100, pos), nullptr);
    EXPECT_EQ(CTurretLayout::FindNearestStationInClampTrt(p, 0, 10, 3), 0);
    EXPECT_FALSE(CTurretLayout::IsPointInTurret(p));
    EXPECT_FALSE(CTurretLayout::IsInnerStation(p));
    CTurretLayout* found = nullptr;
    EXPECT_FALSE(CTurretLayout::IsInnerStation(p, &found));
    EXPECT_EQ(CTurretLayout::GetMapSys(), nullptr);
    EXPECT_EQ(CTurretLayout::GetRectOfTrt(), win::CRect(0, 0, 0, 0));
}

TEST_F(HitTest, RoundTurretPointsStationsAndRims) {
    CTurretLayout* a = At(30, 20, 4);
    CTurretLayout* b = At(10, 20, 4);
    View();
    float x = 0, y = 0;
    CTurretLayout::ConvertPointToWorld(Dev(30, 21), x, y);
    EXPECT_FLOAT_EQ(x, 30);
    EXPECT_FLOAT_EQ(y, 21);
    EXPECT_TRUE(CTurretLayout::IsPointInTurret(Dev(20, 39)));
    EXPECT_FALSE(CTurretLayout::IsPointInTurret(Dev(20, 40))) << "the rim is outside";
    // Straight below the centre is 3/2 pi because world y runs up; with the device's y it would
    // come out as pi/2.
    EXPECT_NEAR(CTurretLayout::AngleToTurOrg(Dev(20, 10)), 3 * M_PI / 2, 1e-6);
    EXPECT_FLOAT_EQ(CTurretLayout::DistToTurOrg(Dev(23, 24)), 5);
    // Coincident points have no direction, so the angle is fixed at 0.
    EXPECT_EQ(CTurretLayout::PntAngleTwoPi(win::CPoint(3, 3), win::CPoint(3, 3)), 0);
    const StnPoint o(0, 0), q(0, -1);
    EXPECT_NEAR(CTurretLayout::PntAngleTwoPi(&o, &q), 3 * M_PI / 2, 1e-9);
    EXPECT_EQ(CTurretLayout::PntAngleTwoPi(&o, &o), 0);

    // The size is a diameter: station a covers points less than 2 from (30, 20), so x = 31 hits
    // and x = 32 does not.
    EXPECT_EQ(CTurretLayout::GetStationFromPoint(Dev(31, 20)), 1);
    EXPECT_EQ(CTurretLayout::GetStationFromPoint(Dev(32, 20)), 0) << "on the rim of the station";
    EXPECT_EQ(CTurretLayout::GetStationFromPoint(Dev(11, 21)), 2);
    EXPECT_EQ(CTurretLayout::FindNearestStationInRoundTrt(Dev(26, 20)), a);
    EXPECT_EQ(CTurretLayout::FindNearestStationInRoundTrt(Dev(20, 20)), a) << "a tie keeps the first";
    EXPECT_EQ(CTurretLayout::FindNearestStationInRoundTrt(Dev(13, 19)), b);
    // A marked station stays in the list but is passed over, so b wins at distance 16 although a
    // is only 4 away.
    a->m_deleted = 1;
    EXPECT_EQ(CTurretLayout::FindNearestStationInRoundTrt(Dev(26, 20)), b);
    a->m_deleted = 0;

    // The free radius: the room left at a point, or the station there.
    CTurretLayout::SetMaxStnRad(-7);
    CTurretLayout* found = nullptr;
    EXPECT_TRUE(CTurretLayout::IsInnerStation(Dev(31, 20), &found));
    EXPECT_EQ(found, a);
    EXPECT_EQ(CTurretLayout::GetMaxStnRad(), -7) << "a hit keeps the previous room";
    // A miss stores the room: 10 to a station's centre, less its half size 2 and a margin of
    // 0.001, gives 7.999. The turret's rim is 20 away and does not limit it.
    EXPECT_FALSE(CTurretLayout::IsInnerStation(Dev(20, 20)));
    EXPECT_NEAR(CTurretLayout::GetMaxStnRad(), 10 - 2 - 0.001, 1e-4) << "to the nearer station's rim";
    // The point is 16 from the centre, so the rim is 4 away, while the rim of a station is about
    // 16.9 away.
    EXPECT_FALSE(CTurretLayout::IsInnerStation(Dev(20, 36)));
    EXPECT_NEAR(CTurretLayout::GetMaxStnRad(), 4 - 0.001, 1e-4) << "to the turret's rim";
    // Cleared because the earlier hit left a in it, which would spoil the null check below.
    found = nullptr;
    EXPECT_FALSE(CTurretLayout::IsInnerStation(Dev(20, 40), &found)) << "on the rim no station is hit";
    EXPECT_FALSE(CTurretLayout::IsInnerStation(Dev(41, 41), &found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(HitTest, MultiToolSubStationsAnswerAfterTheMainOnes) {
    At(10, 20, 4);
    CTurretLayout* mt = At(30, 20, 8);
    mt->m_flag = kMultiTool;
    mt->m_subTrtSize = 8;
    // The arguments are the main station's number, size, radius and angle. This one belongs to
    // station 1 and takes the first place in the sub-station numbering.
    AddSub(1, 2, 3, 0);
    // Polar about the turret centre, shifted to the multi-tool station.
    AddSub(2, 2, 3, static_cast<float>(M_PI / 2));
    View();
    // The centre (30, 20) plus radius 3 at pi/2 gives (30, 23). Two main stations come first, so
    // the second sub-station answers as 4.
    EXPECT_EQ(CTurretLayout::GetStationFromPoint(Dev(30, 23)), 2 + 2);
    EXPECT_EQ(CTurretLayout::GetStationFromPoint(Dev(30, 20)), 0) << "the multi-tool station itself is not a target";
}

TEST_F(HitTest, RackKind) {
    CTurretLayout::trtType = kRack;
    CTurretLayout::maxStnSize = 10;
    for (int i = 0; i < 3; ++i) Add(8);
    CTurretLayout::InitRackTrtStn();  // 6, 18, 30; length 36, width 12
    TestWindow wide(396, 132);  // 39.6 by 13.2 world units: 0.1 per pixel
    CTurretLayout::InitTurretView(wide.hwnd);
    const MapSys* m = CTurretLayout::GetMapSys();
    ASSERT_NE(m, nullptr);
    // At ten pixels per unit Dev's mapping does not hold, so the view's own is used.
    const auto at = [&](float x, float y) { return win::CPoint(m->WorldToDevice(x, y)); };
    int pos = 0;
    EXPECT_EQ(CTurretLayout::FindNearestStationInRackTrt(at(17, 0), 5, pos), Main(1));
    EXPECT_EQ(pos, 2);
    // The nearest centres, 6 and 18, are already 6 away along the rack, over the limit of 5.
    EXPECT_EQ(CTurretLayout::FindNearestStationInRackTrt(at(12, 8), 5, pos), nullptr);
    EXPECT_TRUE(CTurretLayout::IsInnerStation(at(30, 3.5f)));
    EXPECT_FALSE(CTurretLayout::IsInnerStation(at(30, 4.5f)));

}

TEST_F(HitTest, ClampKind) {
    // Clamps at 10, 20, 30 along a 40 by 40 turret: one unit per pixel.
    CTurretLayout::trtType = kClamp;
    CTurretLayout::SetLength(40);
    CTurretLayout::SetClampRefLoc(10);
    CTurretLayout::SetInterval(10);
    CTurretLayout::stnNum = 3;
    for (int i = 0; i < 3; ++i) Add(8);
    View();
    EXPECT_EQ(CTurretLayout::FindNearestStationInClampTrt(Dev(8, 0), 10, 10, 3), 1) << "before the first position";
    // The point is 4 from the position at 20 and 6 from the one at 30.
    EXPECT_EQ(CTurretLayout::FindNearestStationInClampTrt(Dev(24, 0), 10, 10, 3), 2);
    EXPECT_EQ(CTurretLayout::FindNearestStationInClampTrt(Dev(41, 0), 10, 10, 3), 3) << "far beyond: the last";
    CTurretLayout* found = nullptr;
    EXPECT_TRUE(CTurretLayout::IsInnerStation(Dev(24, 0), &found)) << "the rim counts as inside";
    EXPECT_EQ(found, Main(1));
    EXPECT_FALSE(CTurretLayout::IsInnerStation(Dev(15, 0), &found));
    // Positions go by place in the list. Were the marked station left out of the count, Main(2)
    // would move from 30 to 20 and x = 31 would miss it.
    Main(0)->m_deleted = 1;
    EXPECT_TRUE(CTurretLayout::IsInnerStation(Dev(31, 0), &found));
    EXPECT_EQ(found, Main(2)) << "a deleted station still takes its position";
    EXPECT_FALSE(CTurretLayout::IsInnerStation(Dev(31, 0))) << "the point-only form knows no clamps";
}

TEST_F(HitTest, MoveValidityByKind) {
    CTurretLayout moving;
    // Round: inside the rim by more than 0.001, clear of the others.
    EXPECT_TRUE(moving.IsMoveValid(20, 39.997f, 0));
    // This leaves 0.0005 to the rim, below the margin; 39.997 leaves 0.003.
    EXPECT_FALSE(moving.IsMoveValid(20, 39.9995f, 0));
    CTurretLayout* other = At(30, 20, 4);
    // The centres are 3 apart, but half sizes of 2 and 2 need 4.
    EXPECT_FALSE(moving.IsMoveValid(27, 20, 4)) << "overlaps the other station";
    EXPECT_TRUE(moving.IsMoveValid(24, 20, 3.9f));
    other->m_flag = kMultiTool;
    other->m_subTrtSize = 10;
    // Half of 10 now counts instead of half of 4: 5 + 1.95 = 6.95 is more than the distance of 6.
    EXPECT_FALSE(moving.IsMoveValid(24, 20, 3.9f)) << "the larger sub-turret counts";
    other->m_deleted = 1;
    EXPECT_TRUE(moving.IsMoveValid(24, 20, 3.9f));
    EXPECT_TRUE(other->IsMoveValid(30, 20, 4)) << "a station does not collide with itself";

    // Rack: along the rack, inside its length.
    CTurretLayout::ResetAll();
    CTurretLayout::trtType = kRack;
    CTurretLayout::maxStnSize = 10;
    for (int i = 0; i < 3; ++i) Add(8);
    CTurretLayout::InitRackTrtStn();
    EXPECT_TRUE(Main(1)->IsMoveValid(19, 0, 8));
    // Moved to 25 it is 5 from the station at 30, and two stations of size 8 need 8.
    EXPECT_FALSE(Main(1)->IsMoveValid(25, 0, 8)) << "overlaps the third";
    // 33 + 4 = 37 exceeds the length of 36. Below, 4 - 4 = 0 shows that touching the start is
    // allowed.
    EXPECT_FALSE(Main(2)->IsMoveValid(33, 0, 8)) << "past the rack's end";
    EXPECT_TRUE(Main(0)->IsMoveValid(4, 0, 8));

    // Clamp stations sit at their positions.
    CTurretLayout::trtType = kClamp;
    EXPECT_FALSE(Main(0)->IsMoveValid(4, 0, 1));
}

}  // namespace
