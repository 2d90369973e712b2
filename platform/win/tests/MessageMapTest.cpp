// Message maps written outside namespace win: the map macros name every
// helper they use with its namespace, so a program's window class compiles
// and dispatches in any namespace, without using-declarations, even where
// that namespace has names of its own that the macros' helpers also carry.
//
// No "using namespace win" in this file on purpose.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/Afx.h"

namespace elsewhere {

// Names the message-map macros use internally, given other meanings here.
using UINT = unsigned char;
using BOOL = bool;
inline int GET_X_LPARAM(long) { return 9999; }
inline int GET_Y_LPARAM(long) { return 9999; }

struct Seen {
    unsigned message;
    long a, b;
    bool operator==(const Seen& o) const { return message == o.message && a == o.a && b == o.b; }
};

class Probe : public win::CWnd {
public:
    std::vector<Seen> seen;

protected:
    void OnMove(int x, int y) { seen.push_back({win::WM_MOVE, x, y}); }
    void OnSize(::UINT type, int cx, int cy) { seen.push_back({win::WM_SIZE, static_cast<long>(type), cx * 10000L + cy}); }
    void OnLButtonDown(::UINT flags, win::CPoint p) { seen.push_back({win::WM_LBUTTONDOWN, static_cast<long>(flags), p.x * 10000L + p.y}); }
    void OnMouseMove(::UINT, win::CPoint p) { seen.push_back({win::WM_MOUSEMOVE, p.x, p.y}); }
    void OnKeyDown(::UINT key, ::UINT repeat, ::UINT) { seen.push_back({win::WM_KEYDOWN, static_cast<long>(key), static_cast<long>(repeat)}); }
    void OnShowWindow(::BOOL show, ::UINT) { seen.push_back({win::WM_SHOWWINDOW, show, 0}); }
    void OnCommandSeven() { seen.push_back({win::WM_COMMAND, 7, 0}); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Probe, win::CWnd)
ON_WM_MOVE()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_SHOWWINDOW()
ON_COMMAND(7, OnCommandSeven)
END_MESSAGE_MAP()

}  // namespace elsewhere

// Fault: the point and move entries named GET_X_LPARAM unqualified, so a map
// outside namespace win did not compile (or took a local function).
TEST(MessageMapTest, AMapInAnotherNamespaceUnpacksTheMessagesAsInWin) {
    elsewhere::Probe probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, "probe", win::WS_OVERLAPPEDWINDOW, 0, 0, 120, 80, nullptr, nullptr));
    probe.seen.clear();
    const win::HWND h = probe.m_hWnd;
    win::SendMessage(h, win::WM_MOVE, 0, win::MAKELPARAM(static_cast<WORD>(-12), 30));
    win::SendMessage(h, win::WM_SIZE, win::SIZE_MAXIMIZED, win::MAKELPARAM(640, 480));
    win::SendMessage(h, win::WM_LBUTTONDOWN, win::MK_LBUTTON | win::MK_SHIFT, win::MAKELPARAM(3, static_cast<WORD>(-4)));
    win::SendMessage(h, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(static_cast<WORD>(-1), 700));
    win::SendMessage(h, win::WM_KEYDOWN, 0x1A5, win::MAKELPARAM(300, 0));  // above what the local UINT holds
    win::SendMessage(h, win::WM_SHOWWINDOW, 2, 0);
    win::SendMessage(h, win::WM_COMMAND, 7, 0);
    const std::vector<elsewhere::Seen> expected{
        {win::WM_MOVE, -12, 30},
        {win::WM_SIZE, win::SIZE_MAXIMIZED, 640 * 10000L + 480},
        {win::WM_LBUTTONDOWN, win::MK_LBUTTON | win::MK_SHIFT, 3 * 10000L - 4},
        {win::WM_MOUSEMOVE, -1, 700},
        {win::WM_KEYDOWN, 0x1A5, 300},
        {win::WM_SHOWWINDOW, 2, 0},
        {win::WM_COMMAND, 7, 0},
    };
    EXPECT_EQ(probe.seen, expected);
    probe.DestroyWindow();
}
