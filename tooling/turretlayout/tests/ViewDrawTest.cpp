// The turret view's mapping and what it draws, on headless windows; the
// pictures are saved as PNG files beside the test.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/win/AfxGdi.h"
#include "tooling/pickarm/tests/TestWindow.h"
#include "tooling/turretlayout/TurretLayoutView.h"
#include "tooling/turretlayout/detail/ToolOutline.h"
#include "tooling/turretlayout/tests/TurretFixture.h"

namespace {
using namespace turret;
using testwindow::TestWindow;
using turrettest::TurretTest;
using win::RGB;

// Drives the turret drawing through real headless windows and judges it by the pixels and mapping
// that come out. The layout under test is static state shared by the tests, so each sets type,
// sizes and stations first, then calls InitTurretView to bind a window and fit the mapping, and
// then draws. Near and Dev turn world positions into pixel checks, and Dev answers for whichever
// window was bound last. The first test covers mapping arithmetic, the next three cover whole
// turrets and station colours, and the last covers tool outlines and the choice of arc method.
class ViewTest : public TurretTest {
protected:
    // Type and width go in before InitTurretView, because the fit is made around them: a width of
    // 40 gives a visible world from -2 to 42.
    void Round(TestWindow& w) {
        CTurretLayout::trtType = kRound;
        CTurretLayout::SetWidth(40);
        CTurretLayout::InitTurretView(w.hwnd);
    }
    // Searches the square of pixels around p, 3 by 3 at the default reach, so that a gap in a
    // dotted line or a rounding of one pixel does not fail the check.
    static bool Near(const TestWindow& w, win::POINT p, win::COLORREF c, int reach = 1) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (w.Pixel(p.x + dx, p.y + dy) == c) return true;
        return false;
    }
    static win::POINT Dev(float x, float y) { return CTurretLayout::GetMapSys()->WorldToDevice(x, y); }
};

TEST_F(ViewTest, FitZoomAndPan) {
    TestWindow square(400, 400);
    Round(square);
    MapSys* m = CTurretLayout::GetMapSys();
    ASSERT_NE(m, nullptr);
    // The visible world is 44 units (40 plus 2 on either side), and 44 / 400 pixels is 0.11 units
    // a pixel.
    EXPECT_FLOAT_EQ(m->GetScaleX(), 0.11f);
    EXPECT_TRUE(m->GetVisibleRect() == StnRect(-2, -2, 42, 42));
    const win::CRect body = CTurretLayout::GetRectOfTrt();
    EXPECT_EQ(body.left, 19);
    EXPECT_EQ(body.top, 19);
    EXPECT_EQ(body.right, 381);
    EXPECT_EQ(body.bottom, 381);

    TestWindow wide(800, 400);
    CTurretLayout::InitTurretView(wide.hwnd);
    // The mapping is fetched again after each InitTurretView, so the checks do not rest on the
    // pointer taken for the earlier window.
    m = CTurretLayout::GetMapSys();
    EXPECT_FLOAT_EQ(m->GetScaleX(), 0.11f) << "the larger scale: the whole turret shows";
    // At 0.11 the 800 pixels span 88 units. Centred on 20 that is -24 to 64, while the height
    // still shows -2 to 42.
    EXPECT_TRUE(m->GetVisibleRect() == StnRect(-24, -2, 64, 42));

    // Lengths, far points and the way back.
    EXPECT_EQ(m->WorldToDeviceLength(0.04f), 1) << "never 0";
    // Lengths and coordinates stop at 16383, however large the world value is.
    EXPECT_EQ(m->WorldToDeviceLength(1e9f), 16383);
    const win::POINT far = m->WorldToDevice(1e6f, 20);
    EXPECT_EQ(far.x, 16383);
    float x = 0, y = 0;
    m->DeviceToWorld(m->WorldToDevice(20, 20), x, y);
    // The way back may be off by the rounding to whole pixels, so the tolerance is one pixel of
    // 0.11 units.
    EXPECT_NEAR(x, 20, 0.11);
    EXPECT_NEAR(y, 20, 0.11);

    const StnRect before = m->GetVisibleRect();
    win::CPoint centre(400, 200);
    // With a last argument of 0 the factor 0.5 halves the visible world and takes the zoom counter
    // down by one; with 1 the same factor is undone and the counter returns to 0.
    CTurretLayout::ZoomWindow(0.5f, centre, 0);
    EXPECT_EQ(CTurretLayout::m_zoomOutTimes, -1);
    EXPECT_NEAR(m->GetVisibleRect().Width(), before.Width() / 2, 0.01);
    float wx = 0, wy = 0;
    m->DeviceToWorld(centre, wx, wy);
    EXPECT_NEAR(wx, 20, 0.06) << "the point under the cursor stays";
    CTurretLayout::ZoomWindow(0.5f, centre, 1);
    EXPECT_EQ(CTurretLayout::m_zoomOutTimes, 0);
    EXPECT_TRUE(m->GetVisibleRect() == before) << "zooming out undoes zooming in";
    CTurretLayout::MoveWindow(0, 0);
    EXPECT_TRUE(m->GetVisibleRect() == before);
    CTurretLayout::MoveWindow(10, 10);
    // Ten pixels at 0.11 units each shift the visible world by 1.1. The left edge goes down
    // because the window has to show more of what lies to the left.
    EXPECT_NEAR(m->GetVisibleRect().Left(), before.Left() - 1.1, 1e-4) << "a drag right moves the drawing right";
    EXPECT_NEAR(m->GetVisibleRect().Bottom(), before.Bottom() + 1.1, 1e-4);

    // A printer context with its own device rectangle.
    win::CDC printer;
    // Here the height decides: 44 / 440 is 0.1, which is larger than 44 / 880 = 0.05.
    CTurretLayout::InitTurretView(&printer, win::CRect(0, 0, 880, 440));
    EXPECT_FLOAT_EQ(CTurretLayout::GetMapSys()->GetScaleX(), 0.1f);
}

TEST_F(ViewTest, RoundTurretWithAMultiToolStation) {
    TestWindow w(200, 200);
    CTurretLayout::maxStnSize = 6;
    for (int i = 1; i <= 10; ++i) Add(i == 4 ? 6 : 3, i);
    CTurretLayout* mt = Main(3);
    mt->m_flag = kMultiTool;
    mt->m_subTrtSize = 6;
    // The first argument is the 1-based position of the owning station, so 4 means Main(3). Angles
    // 0 and pi set the two sub-stations 1.5 to either side of its centre.
    AddSub(4, 1.5f, 1.5f, 0, 11);
    AddSub(4, 1.5f, 1.5f, static_cast<float>(M_PI), 12);
    Main(0)->m_keyAngleCount = 1;
    Main(0)->m_keyAngles[0] = 0;
    Main(1)->m_selected = 1;
    CTurretLayout::InitRoundTrtStn();
    for (int i = 0; i < 10; ++i) CTurretLayout::InitStaNumPostion(Main(i), i + 1);
    CTurretLayout::IsviewStationNumbers = 1;
    Round(w);
    CTurretLayout::DrawTrtandStn(false, 0);
    w.Save("turret-round.png");
    EXPECT_EQ(w.Pixel(2, 2), RGB(255, 255, 255)) << "outside the face";
    const win::POINT c = Dev(20, 20);
    EXPECT_TRUE(Near(w, c, RGB(0, 0, 0))) << "the dotted cross at the centre";
    const win::POINT halfway = Dev(20, 30);
    // Sampled 3 pixels sideways so that the vertical line of the dotted cross through x = 20 is
    // not what gets read.
    const win::COLORREF face = w.Pixel(halfway.x + 3, halfway.y);
    EXPECT_GT(win::GetRValue(face), 200);
    EXPECT_LT(win::GetRValue(face), 255) << "the gradient between white and grey";
    float x = 0, y = 0;
    // The last argument of InqStnCenter is the 1-based position, one more than the index given to
    // Main.
    Main(2)->InqStnCenter(x, y, 3);
    // At 44 / 200 = 0.22 units a pixel, a station 3 wide has a radius of about 6.8 pixels. A point
    // 3 right and 3 down is 4.2 pixels from the centre and so still inside the fill.
    EXPECT_EQ(w.Pixel(Dev(x, y).x + 3, Dev(x, y).y + 3), RGB(230, 230, 230)) << "a plain station's fill";
    Main(1)->InqStnCenter(x, y, 2);
    EXPECT_EQ(w.Pixel(Dev(x, y).x + 2, Dev(x, y).y + 2), RGB(0, 0, 255)) << "the selected station";
    EXPECT_GT(w.Count(RGB(30, 30, 30)), 200);
    EXPECT_GT(w.Count(RGB(64, 64, 64)), 0) << "the key mark";
    mt->InqStnCenter(x, y, 4);
    const float sx = x + 1.5f, sy = y;  // the first sub-station
    EXPECT_EQ(w.Pixel(Dev(sx, sy).x, Dev(sx, sy).y + 1), RGB(230, 230, 230));
    // Drawing a multi-tool station must leave the shared lists as it found them; a lost
    // sub-station or a pList pointing elsewhere would spoil the next draw.
    EXPECT_EQ(CTurretLayout::mainSubList.GetCount(), 2) << "the sub-stations went back";
    EXPECT_EQ(CTurretLayout::pList, &CTurretLayout::stnList);

    // Numbers: none below the smallest font.
    w.Clear();
    // The counter is set directly instead of through ZoomWindow, so the mapping stays the same and
    // only the numbers can differ between the pictures. The picture at -5 has none and serves as
    // the baseline.
    CTurretLayout::m_zoomOutTimes = -5;
    CTurretLayout::DrawTrtandStn(false, 0);
    const std::vector<win::COLORREF> without = w.Pixels();
    w.Clear();
    CTurretLayout::m_zoomOutTimes = -4;
    CTurretLayout::DrawTrtandStn(false, 0);
    EXPECT_NE(w.Pixels(), without) << "a font 6 high still draws";
    w.Clear();
    CTurretLayout::m_zoomOutTimes = 0;
    CTurretLayout::DrawTrtandStn(false, 0);
    EXPECT_NE(w.Pixels(), without) << "the numbers, inverted over the stations";
    EXPECT_EQ(Main(2)->GetStationNumInCenterOfStation(), 1);

    // The rubber band of a station, drawn twice, leaves the picture as it was.
    const std::vector<win::COLORREF> before = w.Pixels();
    Main(2)->MoveStnTo(0, 0, 5, 5, 0);
    EXPECT_NE(w.Pixels(), before);
    Main(2)->MoveStnTo(0, 0, 5, 5, 0);
    EXPECT_EQ(w.Pixels(), before);
    // Moving it on: erase the old circle, draw the new one.
    Main(2)->MoveStnTo(0, 0, 5, 5, 0);
    // With a last argument of 1 both circles are drawn: the one at (5, 5) cancels itself and the
    // one at (-5, 5) appears. The following call with 0 draws only the second position and so
    // cancels that one too.
    Main(2)->MoveStnTo(5, 5, -5, 5, 1);
    Main(2)->MoveStnTo(-5, 5, -5, 5, 0);
    EXPECT_EQ(w.Pixels(), before);
}

TEST_F(ViewTest, AtALocationStationsAreColouredBySize) {
    TestWindow w(400, 400);
    Round(w);
    CTurretLayout::SetTrtLocation(20, 20);
    struct Case {
        float size;
        win::COLORREF fill;
    };
    // Sizes 0.5 and 1 fall in the same colour band; 2.7 and 9 each have a colour of their own.
    for (const Case& c : {Case{0.5f, RGB(0, 128, 128)}, Case{1, RGB(0, 128, 128)}, Case{2.7f, RGB(0, 128, 0)},
                          Case{9, RGB(128, 128, 128)}}) {
        // Without clearing, a size that drew nothing could pass on the colour left by the one
        // before, as 0.5 and 1 expect the same fill.
        w.Clear();
        CTurretLayout s;
        s.m_size = c.size;
        s.SetOrgRadius(0);
        s.DrawStation(1, false, true, 20, 20);
        const win::POINT p = Dev(20, 20);
        EXPECT_EQ(w.Pixel(p.x, p.y), c.fill) << c.size;
    }
    CTurretLayout deleted;
    deleted.m_size = 4;
    deleted.m_deleted = 1;
    w.Clear();
    deleted.DrawStation(1, false, false, 20, 20);
    // All 160000 pixels must still be white, so not even an outline of a deleted station is
    // allowed.
    EXPECT_EQ(w.Count(RGB(255, 255, 255)), 400 * 400);
}

TEST_F(ViewTest, RackAndClampTurrets) {
    TestWindow w(600, 200);
    CTurretLayout::trtType = kRack;
    CTurretLayout::maxStnSize = 10;
    for (int i = 1; i <= 4; ++i) Add(8, i);
    Main(2)->m_flag = kMultiTool;
    AddSub(3, 3, 0, 0, 9);
    CTurretLayout::InitRackTrtStn();
    // In a rack m_radius serves as the position along the rack. It is set by hand after
    // InitRackTrtStn, for the station and its sub-station alike, so both are looked for at 30.
    Main(2)->m_radius = 30;
    CTurretLayout::mainSubList.GetHead();
    Sub(0)->m_radius = 30;  // a rack's sub-station stands at its own position
    CTurretLayout::InitTurretView(w.hwnd);
    CTurretLayout::DrawTrtandStn(false, 0);
    w.Save("turret-rack.png");
    const win::CRect body = CTurretLayout::GetRectOfTrt();
    EXPECT_EQ(w.Pixel((body.left + body.right) / 2, body.top + 3), RGB(200, 200, 200));
    EXPECT_GT(w.Count(RGB(255, 0, 0)), 50) << "the dotted centre line";
    EXPECT_EQ(w.Pixel(Dev(30, 0).x, Dev(30, 0).y - 5), RGB(230, 230, 230)) << "the sub-station of 3 wide";
    EXPECT_NE(w.Pixel(Dev(30, 0).x, Dev(30, 0).y - 20), RGB(230, 230, 230)) << "no multi-tool circle of 8";
    // The counterpart of the check above: 20 pixels up is still inside a plain station of size 8,
    // so the miss at 30 shows that the multi-tool circle is absent and not that the offset is too
    // long.
    EXPECT_EQ(w.Pixel(Dev(18, 0).x, Dev(18, 0).y - 20), RGB(230, 230, 230));

    // The rack's stations and settings are static and would otherwise carry over into the clamp
    // turret.
    CTurretLayout::ResetAll();
    TestWindow cw(600, 300);
    CTurretLayout::trtType = kClamp;
    CTurretLayout::SetWidth(30);
    CTurretLayout::SetLength(100);
    CTurretLayout::SetInterval(25);
    CTurretLayout::SetClampRefLoc(15);
    CTurretLayout::stnNum = 4;
    CTurretLayout::clampWidth = 10;
    CTurretLayout::clampHeight = 8;
    for (int i = 1; i <= 4; ++i) Add(6, i);
    Main(1)->m_deleted = 1;
    Main(2)->m_type = 6;
    Main(3)->m_selected = 1;
    CTurretLayout::InitTurretView(cw.hwnd);
    CTurretLayout::DrawTrtandStn(false, 0);
    cw.Save("turret-clamp.png");
    EXPECT_GT(cw.Count(RGB(0, 128, 0)), 40) << "clamp outlines";
    EXPECT_GT(cw.Count(RGB(255, 0, 128)), 15) << "the selected station's clamp";
    EXPECT_EQ(cw.Pixel(Dev(40, 4).x, Dev(40, 4).y), RGB(200, 200, 200)) << "the deleted station is not drawn";
    // Stations stand at 15 + 25 per place: 15, 40, 65 and 90. With the second one deleted, the
    // third must stay at 65 and not close up to 40.
    EXPECT_EQ(cw.Pixel(Dev(65, 2).x, Dev(65, 2).y), RGB(230, 230, 230)) << "the third keeps its own position";
}

TEST_F(ViewTest, ToolOutlinesAndTheArcRoutine) {
    TestWindow w(300, 300);
    CTurretLayout::trtType = kRound;
    CTurretLayout::SetWidth(60);
    CTurretLayout::InitTurretView(w.hwnd);
    // Replaces the fitted view with a plain one of 60 units over 300 pixels.
    CTurretLayout::SetWorldRect(0, 0, 60, 60);  // 0.2 world units a pixel
    struct Tool {
        int code;
        float a, b, c;
    };
    const Tool tools[] = {{1, 8, 0, 0},   {3, 4, 8, 0},   {103, 6, 0, 0}, {104, 6, 8, 0},
                          {105, 5, 8, 0}, {106, 4, 9, 0}, {107, 6, 6, 2}, {109, 2.5f, 9, 0.5f},
                          {110, 5, 9, 1}};
    int unused = 0;
    float angle = 0.4f;
    int i = 0;
    for (const Tool& t : tools) {
        // Nine tools fill a 3 by 3 grid with cells of 20 units. Tool index 5 has column 5 % 3 = 2
        // and row 5 / 3 = 1, so it stands at (50, 30).
        const float x = 10 + 20.0f * static_cast<float>(i % 3), y = 10 + 20.0f * static_cast<float>(i / 3);
        ++i;
        // Green pixels add up over the loop, so each outline is judged by what it adds to the
        // count.
        const int before = w.Count(RGB(0, 255, 0));
        CTurretLayout::DrawTool(x, y, t.a, t.b, t.c, t.code, unused, angle);
        EXPECT_GT(w.Count(RGB(0, 255, 0)), before + 50) << "code " << t.code;
        const win::POINT m = Dev(x, y);
        EXPECT_EQ(w.Pixel(m.x, m.y), RGB(255, 255, 255)) << "hollow: code " << t.code;
    }
    w.Save("tool-outlines.png");
    const int drawn = w.Count(RGB(0, 255, 0));
    for (int code : {2, 108}) {
        CTurretLayout::DrawTool(30, 30, 5, 5, 1, code, unused, angle);
        EXPECT_EQ(w.Count(RGB(0, 255, 0)), drawn) << "code " << code << " draws nothing";
    }

    // Equal outlines by another road: a single-D and a double-D without
    // flats are circles, an obround of equal sides too.
    const auto picture = [&](int code, float a, float b) {
        w.Clear();
        float zero = 0;
        CTurretLayout::DrawTool(30, 30, a, b, 0, code, unused, zero);
        return w.Pixels();
    };
    // For these two codes the second size is the diameter and the first the width left between the
    // flats. A width of 8 or 9 on a diameter of 8 cuts nothing off.
    EXPECT_EQ(picture(104, 8, 8), picture(1, 8, 0));
    EXPECT_EQ(picture(105, 9, 8), picture(1, 8, 0));

    // Two rectangles an angle of 0.004 apart share their corners.
    float a1 = 0.2f, a2 = 0.204f;
    w.Clear();
    // A corner of the 4 by 20 rectangle is about 10.2 units from its centre, so 0.004 radians
    // moves it by 0.04 units, a fifth of a pixel.
    CTurretLayout::DrawTool(30, 30, 4, 20, 0, 3, unused, a1);
    const std::vector<win::COLORREF> first = w.Pixels();
    w.Clear();
    CTurretLayout::DrawTool(30, 30, 4, 20, 0, 3, unused, a2);
    EXPECT_EQ(w.Pixels(), first);

    // The arc routine's choices.
    int segments = 0;
    w.Clear();
    EXPECT_EQ(detail::DrawToolArc(30, 30, 0.05f, 0, 1, &segments), detail::ArcKind::Polyline);
    EXPECT_EQ(segments, 6) << "a tiny arc";
    EXPECT_EQ(detail::DrawToolArc(30, 30, 10, 0, 2 * M_PI, &segments), detail::ArcKind::Ellipse);
    // Ending at 6.0 leaves a gap of 0.28 radians. On a radius of 50 pixels that is a chord of
    // about 14, wide enough for the GDI arc.
    EXPECT_EQ(detail::DrawToolArc(30, 30, 10, 0, 6.0, &segments), detail::ArcKind::GdiArc);
    EXPECT_EQ(detail::DrawToolArc(30, 30, 10, 0, 6.25, &segments), detail::ArcKind::Polyline)
        << "a chord of 2 to 8 device units";
    // The chord here is about 48 pixels and the result is still a polyline, so the chord's length
    // alone does not decide.
    EXPECT_EQ(detail::DrawToolArc(30, 30, 10, 0, 1.0, &segments), detail::ArcKind::Polyline);
    EXPECT_GE(segments, 1);
    EXPECT_LE(segments, 150);
    EXPECT_EQ(detail::DrawToolArc(30, 30, 25, 0, 6.0, &segments), detail::ArcKind::GdiArc);
    CTurretLayout::SetWorldRect(0, 0, 6000, 6000);
    // 6000 units over 300 pixels is 20 a pixel, so a radius of 1000 is again 50 pixels and the
    // choice matches that for radius 10 above.
    EXPECT_EQ(detail::DrawToolArc(3000, 3000, 1000, 0, 6.0, &segments), detail::ArcKind::GdiArc);
    CTurretLayout::SetWorldRect(29, 29, 31, 31);
    EXPECT_EQ(detail::DrawToolArc(30, 30, 20, 0, 6.0, &segments), detail::ArcKind::Polyline)
        << "larger than the visible world: a polyline";
    EXPECT_EQ(segments, 150) << "many segments are capped at 150";
}

}  // namespace
