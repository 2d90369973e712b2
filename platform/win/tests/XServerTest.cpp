// The window layer on a real X server (a private Xvfb): what the screen
// shows while a program's loop waits for input.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/win/Afx.h"
#include "platform/win/testing/PrivateDisplay.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;

namespace {

// Before any window: Qt connects to the display it finds at its start.
xtest::PrivateDisplay g_display;

constexpr UINT kBar = 128, kGo = 32950, kSwitch = 32951;
const ToolbarTemplate kGoBar{16, 15, {kGo}, {}, {}};
const plat::StringEntry kStrings[] = {{kGo, "Go\nGo"}};

struct Registrar {
    Registrar() {
        plat::RegisterStringTable("", kStrings);
        RegisterToolbar("", kBar, &kGoBar);
    }
} registrar;

bool g_goEnabled = false;

// Go is enabled while the switch is on; the switch is a command without a
// button, as a menu command that makes another one available.
class GoFrame : public CFrameWnd {
public:
    CToolBar bar;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        if (id == kGo && code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra) {
            static_cast<CCmdUI*>(extra)->Enable(g_goEnabled ? TRUE : FALSE);
            return TRUE;
        }
        if ((id == kGo || id == kSwitch) && code == static_cast<int>(CN_COMMAND)) {
            if (id == kSwitch && !extra && !info) g_goEnabled = !g_goEnabled;
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(id, code, extra, info);
    }
};

CWinApp theApp("XServerTest");

// A screen rectangle's pixels.
std::vector<COLORREF> Pixels(const xtest::ScreenImage& shot, const RECT& r) {
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(shot.At(x, y));
    return out;
}

// The same rectangle as the window painted it (client coordinates of bar).
std::vector<COLORREF> Painted(CToolBar& bar, const RECT& client) {
    bar.UpdateWindow();
    HDC dc = GetDC(bar.m_hWnd);
    std::vector<COLORREF> out;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) out.push_back(GetPixel(dc, x, y));
    ReleaseDC(bar.m_hWnd, dc);
    return out;
}

class XServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(g_display.Ready()) << g_display.Error(); }
};

TEST_F(XServer, AToolBarButtonEnabledByACommandShowsEnabledWhileTheLoopWaits) {
    // After a command the update pass enables the button and the bar paints
    // it at once; the loop then waits for input. The screen must show the
    // button as painted then, not when the next input arrives.
    g_goEnabled = false;
    auto* frame = new GoFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Go", WS_OVERLAPPEDWINDOW, CRect(0, 0, 360, 200)));
    ASSERT_TRUE(frame->bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect()));
    ASSERT_TRUE(frame->bar.LoadToolBar(kBar));
    theApp.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateControlBars();
    wintest::Pump();

    CRect button = frame->bar.GetItemRect(0);
    const std::vector<COLORREF> gray = Painted(frame->bar, button);
    frame->bar.SetButtonState(kGo, TRUE, FALSE);
    const std::vector<COLORREF> enabled = Painted(frame->bar, button);
    ASSERT_NE(gray, enabled) << "the enabled button looks like the disabled one";
    frame->bar.SetButtonState(kGo, FALSE, FALSE);
    wintest::Pump();
    CRect onScreen = button;
    frame->bar.ClientToScreen(&onScreen);
    // The bar is on the screen, gray, before the first command.
    ASSERT_TRUE(wintest::PumpUntil([&] { return Pixels(g_display.Grab(), onScreen) == gray; }, 10000))
        << "the window never showed on the display";

    // Four switches, each looked at while the program's own loop waits: the
    // screen must come to show the button as painted without any further
    // input. A look that meets a stale button is a fault however rarely the
    // timing hides it.
    constexpr int kRounds = 4;
    std::vector<bool> shown;
    const DWORD ui = GetCurrentThreadId();
    const HWND target = frame->m_hWnd;
    std::thread user([&] {
        for (int i = 0; i < kRounds; ++i) {
            PostMessage(target, WM_COMMAND, MAKEWPARAM(kSwitch, 0), 0);
            const std::vector<COLORREF>& want = i % 2 == 0 ? enabled : gray;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            bool ok = false;
            while (!ok && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ok = Pixels(g_display.Grab(), onScreen) == want;
            }
            shown.push_back(ok);
        }
        PostThreadMessage(ui, WM_QUIT, 0, 0);
    });
    theApp.Run();
    user.join();

    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kRounds));
    for (int i = 0; i < kRounds; ++i)
        EXPECT_TRUE(shown[static_cast<std::size_t>(i)])
            << "switch " << i + 1 << ": the screen still shows the button " << (i % 2 == 0 ? "gray" : "enabled")
            << " while the program waits";
    frame->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    wintest::Pump();
}

}  // namespace
