// The world device's mapping, the unloader view's drawing and the
// unloading preview through a fake host.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/win/AfxGdi.h"
#include "platform/win/Dialog.h"
#include "tooling/pickarm/TkManager.h"
#include "tooling/pickarm/TkUnloader.h"
#include "tooling/pickarm/TkUnloaderView.h"
#include "tooling/pickarm/TkWorldDevice.h"
#include "tooling/pickarm/tests/FakeClient.h"
#include "tooling/pickarm/tests/TestWindow.h"

namespace {
using namespace pickarm;
using faketest::FakeClient;
using faketest::Part;
using testwindow::TestWindow;

// A COLORREF keeps red in its low byte (0x00BBGGRR), so 0x0000FF is red here, not blue.
constexpr win::COLORREF kRed = 0x0000FF;
constexpr win::COLORREF kBlack = 0;
constexpr win::COLORREF kWhite = 0xFFFFFF;

TEST(WorldDeviceTest, FitsTheRequestedWorldAndClamps) {
    TestWindow w(200, 200);
    TkWorldDevice d(w.Wnd(), w.dc);
    // The window is square and the requested world is not: 100 / 200 gives 0.5 units a pixel
    // across, 50 / 200 only 0.25 up. The larger scale wins for both axes, so the whole world fits,
    // and the height grows from 50 to 100 around the centre, which gives y from -25 to 75.
    d.SetWorld(TkRect(0, 0, 100, 50));
    EXPECT_EQ(d.GetXScale(), 0.5f);
    EXPECT_EQ(d.GetYScale(), 0.5f);
    EXPECT_TRUE(d.GetWorld() == TkRect(0, -25, 100, 75));
    const win::POINT c = d.WorldToDevice(TkPoint(50, 25));
    EXPECT_EQ(c.x, 100);
    EXPECT_EQ(c.y, 100);
    const TkPoint back = d.DeviceToWorld(win::POINT{100, 100});
    EXPECT_TRUE(back == TkPoint(50, 25));
    EXPECT_EQ(d.WorldToPixels(10), 20);
    // 1e9 units at two pixels a unit would be 2e9 pixels; the result is held at 16383.
    EXPECT_EQ(d.WorldToPixels(1e9f), 16383);
    EXPECT_EQ(d.PixelsToWorld(8), 4.0f);

    // Far away: pulled in along the line through the origin.
    const win::POINT far = d.WorldToDevice(TkPoint(1e7f, 5e6f));
    // The point keeps its 2:1 direction: x stops at 16383 and y follows at about half of that.
    // Clamping each axis alone would give 16383 for both and turn a line drawn towards the point.
    // The positive y also shows that device y rises with world y here.
    EXPECT_EQ(far.x, 16383);
    EXPECT_NEAR(far.y, 8191, 2);
    const win::POINT below = d.WorldToDevice(TkPoint(0, -1e8f));
    EXPECT_EQ(below.y, -16383);

    // With this gravity the spare height goes above the requested world instead of to both sides,
    // so y runs from 0 to 100 and not from -25 to 75.
    d.SetGravity(GravBottomLeft);
    d.SetWorld(TkRect(0, 0, 100, 50));
    EXPECT_TRUE(d.GetWorld() == TkRect(0, 0, 100, 100));

    TkWorldDevice none;
    EXPECT_EQ(none.SetPen(kRed, kWhite, true), 0);
    none.DrawCircle(TkPoint(1, 1), 1, true);  // no context: nothing happens
}

TEST(WorldDeviceTest, CirclesFilledOrHollow) {
    TestWindow w(100, 100);
    TkWorldDevice d(w.Wnd(), w.dc);
    d.SetWorld(TkRect(0, 0, 100, 100));
    // One unit is one pixel in this test, so world x values can be used as window x values
    // directly.
    d.SetPen(kBlack, kWhite, false);
    d.DrawCircle(TkPoint(30, 50), 10, false);
    EXPECT_EQ(w.Pixel(30, 50), kWhite) << "the inside stays unpainted";
    EXPECT_EQ(w.Count(kRed), 0);
    // The outline is about 63 pixels long (2 * pi * 10); asking for more than 40 leaves room for
    // how the circle is rasterised.
    EXPECT_GT(w.Count(kBlack), 40);
    d.DrawCircle(TkPoint(70, 50), 10, true);
    EXPECT_EQ(w.Pixel(70, 50), kRed);
    // y up: a rectangle low in the world is low in the window.
    w.Clear();
    d.DrawRect(TkRect(10, 10, 20, 20));
    // World y 10 lands at window y 100 - 10 = 90. The next probe, (10, 15), would lie on the
    // rectangle's left edge if y were not flipped, so it has to stay white.
    EXPECT_EQ(w.Pixel(10, 90), kBlack);
    EXPECT_EQ(w.Pixel(10, 15), kWhite);
}

// Arcs through every drawing path (the platform arc for a large
// arc, the ellipse for a full turn, chords for a small or clipped one) ink
// only pixels on their circle and within their sweep, in either direction.
TEST(WorldDeviceTest, ArcsInkTheirCircleWithinTheirSweep) {
    constexpr float kPi = 3.14159265f;
    // Angles and sweeps are in radians, and a positive sweep runs counter-clockwise. The second
    // case starts at the half turn and sweeps back a quarter, so it ends at the top and inks only
    // quadrant 1, which is bit value 2. Three quarters from the top cross quadrants 1, 2 and 3: 2
    // | 4 | 8.
    struct Case {
        const char* what;
        float r, a, s;
        int quadrants;  // bit q set: quadrant q (counter-clockwise from +x) holds ink
    } cases[] = {
        {"a quarter from 0", 30, 0, kPi / 2, 1},
        {"a quarter clockwise from the half turn", 30, kPi, -kPi / 2, 2},
        {"three quarters", 30, kPi / 2, 3 * kPi / 2, 2 | 4 | 8},
        {"a whole turn", 30, 0, 2 * kPi, 15},
        {"a small quarter", 2, 0, kPi / 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow w(200, 200);
        TkWorldDevice d(w.Wnd(), w.dc);
        d.SetWorld(TkRect(0, 0, 100, 100));  // two pixels a unit
        d.SetPen(kBlack, kWhite, false);
        d.DrawArc(TkPoint(50, 50), c.r, c.a, c.s);
        const win::POINT centre = d.WorldToDevice(TkPoint(50, 50));
        const double radius = 2.0 * c.r;
        int inked = 0, off = 0, seen = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                if (w.Pixel(x, y) != kBlack) continue;
                ++inked;
                const double dx = x - centre.x, dy = centre.y - y;  // y up
                // The slack of 2.5 pixels covers pen width and rounding, also for the small arc,
                // whose radius is just 4 pixels.
                if (std::fabs(std::hypot(dx, dy) - radius) > 2.5) ++off;
                // Pixels on the axes belong to both neighbours: count only clear ones.
                if (std::fabs(dx) > 2 && std::fabs(dy) > 2) seen |= 1 << ((dx > 0 ? (dy > 0 ? 0 : 3) : (dy > 0 ? 1 : 2)));
            }
        // A quarter of the large circle is about 94 pixels long (60 * pi / 2), a quarter of the
        // small one about 6, hence the two thresholds.
        EXPECT_GT(inked, c.r > 5 ? 40 : 2);
        EXPECT_EQ(off, 0) << "pixels off the circle";
        EXPECT_EQ(seen, c.quadrants) << "quadrants with ink";
    }
}

// Two arms; arm 1 has a model 0 cup and a model 1 cup, arm 2 three cups.
TkUnloader* DrawnUnloader() {
    // The cups are placed relative to their arm. Arm 2 stands at y 22 when the unloader is at the
    // origin, so its cups, with centre y 3, show up at y 25 in the tests below.
    auto* u = faketest::TwoArmUnloader();
    TkArm* a1 = *u->GetArmsBegin();
    TkArm* a2 = *std::next(u->GetArmsBegin());
    for (int i = 1; i <= 2; ++i) {
        auto* c = new TkCup(i);
        c->SetCenter(TkPoint(25.0f * i, 5));
        c->SetRadius(4);
        c->SetModelType(i == 1 ? TkCupModel0 : TkCupModel1);
        a1->AddAndAttachCup(c);
    }
    for (int i = 1; i <= 3; ++i) {
        auto* c = new TkCup(i);
        c->SetCenter(TkPoint(20.0f * i, 3));
        c->SetRadius(2.5f);
        a2->AddAndAttachCup(c);
    }
    return u;
}

class ViewTest : public ::testing::Test {
protected:
    // The unloader is attached before the view is asked for and set up, and the view is given that
    // same unloader explicitly.
    void SetUp() override {
        m = TkManager::GetSingleton();
        client = new FakeClient;
        m->SetClient(client);
        m->AttachUnloader(DrawnUnloader());
        view = m->GetUnloaderView();
        cdc.Attach(w.dc);
        view->InitializeView(w.Wnd(), &cdc);
        view->SetUnloader(m->GetUnloader());
        // 220 by 60 units in a 440 by 120 window is exactly two pixels a unit on both axes, so the
        // device has no spare room to add and the world stays as given.
        view->SetWorldRect(-110, -10, 110, 50);
        // NOTXORPEN makes a second identical drawing undo the first, which is what rubber banding
        // relies on. The fake host switches the mode on at the start of a band and back to plain
        // copying at its end.
        client->onBeginRb = [this] { win::SetROP2(w.dc, win::R2_NOTXORPEN); };
        client->onEndRb = [this] { win::SetROP2(w.dc, win::R2_COPYPEN); };
    }
    void TearDown() override {
        // The DC belongs to the TestWindow, which releases it in its destructor; detaching keeps
        // the CDC wrapper from disposing of it first.
        cdc.Detach();
        TkManager::Release();
    }
    // WorldToDevice counts y from the bottom while GetPixel counts from the top, hence the flip.
    // World (50, 5) becomes device (320, 30) and window pixel (320, 90).
    win::POINT Px(float x, float y) {
        const win::POINT p = view->GetDevice()->WorldToDevice(TkPoint(x, y));
        return {p.x, w.height - p.y};
    }
    win::COLORREF At(float x, float y) {
        const win::POINT p = Px(x, y);
        return w.Pixel(p.x, p.y);
    }

    TestWindow w{440, 120};
    win::CDC cdc;
    TkManager* m = nullptr;
    FakeClient* client = nullptr;
    TkUnloaderView* view = nullptr;
};

TEST_F(ViewTest, DrawsArmsCupsAndHighlights) {
    view->DrawUnloader(0, 0, nullptr);
    EXPECT_EQ(At(50, 0), kBlack) << "arm 1's bottom edge";
    EXPECT_EQ(At(25, 5), kWhite) << "without a state every cup is empty";
    EXPECT_EQ(At(50, 22), kBlack) << "arm 2 at the setting's distance";
    // The topmost point of cup 1's circle: centre (25, 5) plus radius 4. The loop accepts a pixel
    // above or below, since rounding may shift the outline.
    const win::POINT green = Px(25, 9);
    bool sawGreen = false;
    for (int dy = -1; dy <= 1; ++dy) sawGreen |= w.Pixel(green.x, green.y + dy) == 0x78C878;
    EXPECT_TRUE(sawGreen) << "the model 0 cup's own colour";
    w.Save("unloader-view.png");

    w.Clear();
    std::unique_ptr<TkUnloaderState> s(m->GetUnloader()->CreateState(0, 0));
    s->SetCupState(1, 2, true);
    view->SetHighLightArmID(2);
    // The state leaves cup 3 of arm 2 off, so red at (60, 25) can come only from the highlight;
    // cup 2 beside it at (40, 25) stays white.
    view->SetHighLightCupID(3);
    view->DrawUnloader(0, 0, s.get());
    EXPECT_EQ(At(50, 5), kRed) << "cup 2 of arm 1 is on";
    EXPECT_EQ(At(25, 5), kWhite);
    EXPECT_EQ(At(60, 25), kRed) << "highlighted cup 3 of arm 2 is filled";
    EXPECT_EQ(At(40, 25), kWhite);
    EXPECT_EQ(At(50, 22), kRed) << "highlighted arm 2";
    EXPECT_EQ(At(50, 0), kBlack);

    // Left-hand: the arms reach left of x and the cups are mirrored.
    w.Clear();
    m->IsUnloaderLeft(true);
    // Arm 2 was highlighted above; 0 matches neither arm, so both outlines go back to black.
    view->SetHighLightArmID(0);
    view->DrawUnloader(0, 0, s.get());
    EXPECT_EQ(At(-50, 5), kRed);
    EXPECT_EQ(At(-50, 0), kBlack);
    EXPECT_EQ(At(50, 0), kWhite);
    w.Save("unloader-view-left.png");

    // An unloader without arms draws nothing.
    w.Clear();
    TkUnloader bare;
    view->SetUnloader(&bare);
    view->DrawUnloader(0, 0, s.get());
    EXPECT_EQ(w.Count(kWhite), w.width * w.height);
}

TEST_F(ViewTest, OffsetViewDrawsALeftHandUnloaderToTheRight) {
    m->IsUnloaderLeft(true);
    std::unique_ptr<TkUnloaderState> s(m->GetUnloader()->CreateState(0, 0));
    s->SetCupState(1, 2, true);
    // Twenty pixels right and down: the world moves 10 units with the mouse.
    view->OffSetUnloaderView(20, 20, s.get());
    // The content follows the mouse, so the world rectangle moves the other way: 10 units less in
    // x, and 10 more in y because window y points down and world y up.
    EXPECT_TRUE(view->GetDevice()->GetWorld() == TkRect(-120, 0, 100, 60));
    // Arm 1 is probed at its top edge, y 10, because y 0 is now the lower border of the world and
    // maps to row 120, just outside the window.
    EXPECT_EQ(At(50, 10), kBlack) << "the arm from 0 towards +x";
    EXPECT_EQ(At(-50, 10), kWhite);
    EXPECT_EQ(At(50, 5), kRed) << "cup 2 mirrored inside the arm: 100 - 50";
    w.Clear();
    view->DrawUnloader(0, 0, s.get());
    // The world keeps its shift, but a normal drawing puts the left-hand arm back on the -x side.
    EXPECT_EQ(At(-50, 10), kBlack) << "the offset drawing is over";
}

TEST_F(ViewTest, RubberBandTwiceRestoresThePicture) {
    // The table gives the band something to cross, so the test also covers restoring pixels that
    // were not white.
    view->DrawStorageTable(-100, -5);
    const std::vector<win::COLORREF> before = w.Pixels();
    std::unique_ptr<TkUnloaderState> s(m->GetUnloader()->CreateState(-30, 0));
    s->SetCupState(2, 1, true);
    view->DrawRbUnloader(-30, 0, s.get());
    // Without this check a band that draws nothing would pass the comparison after the second
    // call.
    EXPECT_NE(w.Pixels(), before);
    view->DrawRbUnloader(-30, 0, s.get());
    EXPECT_EQ(w.Pixels(), before);
    EXPECT_EQ(client->rbDepth, 0);
}

TEST_F(ViewTest, PreviewMovesPartAndUnloaderToTheStack) {
    int sleeps = 0;
    // The sleep lambda captures nothing, so it reaches the local count through a static pointer.
    // That pointer is stale once the test ends, which is why the sleep function is reset on the
    // last line.
    static int* counter = nullptr;
    counter = &sleeps;
    TkManager::SetSleepFunction([](unsigned ms) {
        EXPECT_EQ(ms, 40u);
        ++*counter;
    });
    const TkPartInstId a = Part(1, 1, 1, 1, 10, 20, 30, 40);
    const TkPartInstId b = Part(2, 1, 1, 1, 40, 20, 60, 40);
    EXPECT_EQ(m->ViewUnloadSequence(a), 0) << "no operation";
    EXPECT_TRUE(client->log.empty());
    EXPECT_FALSE(m->UnloaderReady(a));

    std::unique_ptr<TkUnloaderState> s(m->GetUnloader()->CreateState(10, 20));
    m->AddUnloaderOperation(TkUnloadOperation(a, *s));
    m->AddUnloaderOperation(TkUnloadOperation(b, *s));
    client->location = TkPoint(10, 20);
    std::vector<std::string> boxes;
    // The hook collects the text and answers OK at once, so no real message box waits for a click.
    // It refers to the local vector and is removed before that goes away.
    win::SetMessageBoxHook([&](win::HWND, const std::string& text, const std::string&, ::UINT) {
        boxes.push_back(text);
        return win::IDOK;
    });
    EXPECT_EQ(m->ViewUnloadSequence(a), 0) << "no stack location";
    // The part is drawn at its present place before the stack location is looked up, so this entry
    // is logged even though the preview then gives up.
    EXPECT_EQ(client->log, std::vector<std::string>{"part 2 10 20"});
    EXPECT_EQ(boxes, std::vector<std::string>{"no Stack Location!"});
    win::SetMessageBoxHook(nullptr);

    // To the left and on the same y: six steps in x only, ending there.
    client->log.clear();
    m->AddStackLocToTkSeqStackLocs(a, TkPoint(-50, 20));
    // The keys are handed out one per step. 5 and 6 do not stop the run, and the later polls yield
    // 0, which becomes the result.
    client->keys = {5, 6};
    EXPECT_EQ(m->ViewUnloadSequence(a), 0) << "the last key polled";
    std::vector<std::string> want = {"part 2 10 20", "rb 10 20"};
    // Each step erases the band at the old place, polls the key and draws at the new place: for i
    // = 0 that is "rb 10 20", "key", "rb 0 20". With the first drawing and the last erasure there
    // are 14 band calls, an even number, so none stays on the screen.
    for (int i = 0; i < 6; ++i) {
        want.push_back(faketest::Fmt("rb %g %g", 10 - 10 * i, 20));
        want.push_back("key");
        want.push_back(faketest::Fmt("rb %g %g", 10 - 10 * (i + 1), 20));
    }
    want.push_back("rb -50 20");
    want.push_back("part 10 -50 20");
    EXPECT_EQ(client->log, want);
    EXPECT_EQ(sleeps, 6);
    EXPECT_EQ(client->rbDepth, 0);

    // Up and right: 6 + 6 steps.
    client->log.clear();
    sleeps = 0;
    // A sequence keeps several locations for one part, so the old target at (-50, 20) has to go
    // before the new one is added.
    m->ClearTkSeqStackLocs();
    m->AddStackLocToTkSeqStackLocs(a, TkPoint(70, 80));
    m->AddStackLocToTkSeqStackLocs(b, TkPoint(70, 80));
    client->stackShift = TkPoint(2, 4);
    EXPECT_EQ(m->ViewUnloadSequence(a), 0);
    // 60 units in x and then 60 in y, in steps of 10, make 12 steps with one sleep each.
    EXPECT_EQ(sleeps, 12);
    // The host's shift of (2, 4) is added to the stack location (70, 80) for the final drawing.
    EXPECT_EQ(client->log.back(), "part 10 72 84");
    EXPECT_EQ(std::count(client->log.begin(), client->log.end(), "key"), 12);

    // Esc in the third x step: left erased, no final drawing, the run stops.
    client->log.clear();
    client->keys = {0, 0, 27};
    EXPECT_EQ(m->ViewUnloadSequence(a), 27);
    EXPECT_EQ(std::count(client->log.begin(), client->log.end(), "key"), 3);
    ASSERT_GE(client->log.size(), 2u);
    EXPECT_EQ(client->log.back(), "key");
    EXPECT_EQ(client->log[client->log.size() - 2].rfind("rb ", 0), 0u) << "erased before the poll, not redrawn";
    for (const std::string& l : client->log) EXPECT_NE(l.rfind("part 10", 0), 0u);

    // The simulation follows the unloading order, which the operations added above do not fill in
    // by themselves.
    m->SetUnloadOpOrder(a);
    m->SetUnloadOpOrder(b);
    client->log.clear();
    client->keys = {27};
    m->SimulateUnloadeSequence();
    // The fake host reports the same location for both parts, so a preview of b would log this
    // very line a second time.
    EXPECT_EQ(std::count(client->log.begin(), client->log.end(), "part 2 10 20"), 1) << "b is not previewed after Esc";
    client->log.clear();
    // Both parts have 1 as their second id, so this one setting hides the two of them.
    client->hiddenSecondId = 1;  // both parts hidden
    m->SimulateUnloadeSequence();
    EXPECT_TRUE(client->log.empty());

    EXPECT_TRUE(m->UnloaderReady(a));
    TkManager::SetSleepFunction(nullptr);
}

}  // namespace
