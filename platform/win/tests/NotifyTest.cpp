// Frame clicks as non-client messages, context-menu requests, menu
// highlighting and the class library's reflection of notifications.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMenu>

#include "platform/win/Afx.h"
#include "platform/win/Screenshot.h"
#include "TestSupport.h"

using namespace win;

namespace {

// Feeds simulated clicks, drags and keys into the window layer and checks which messages or
// handler calls come out, in what order and with what values. The window procedures append chosen
// messages to shared logs, which a test clears before the step it measures. Queued input takes
// effect once wintest::Pump dispatches it, so a test can either poll the queue itself or pump and
// read the log. The last tests send commands and notifications straight to a CWnd parent to see
// whose handler runs, and compare a tool bar's pixels with a bitmap built in memory.
std::vector<wintest::Logged> g_log;

// Logs just these four messages, so painting and sizing do not disturb the size checks on g_log.
// Every message still goes to DefWindowProc, which the tests depend on, for example to destroy a
// window on WM_CLOSE. Windows of this class share the log, and an entry does not say which of them
// received it.
LRESULT CALLBACK_Log(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CONTEXTMENU || m == WM_MENUSELECT || m == WM_CLOSE || m == WM_COMMAND) g_log.push_back({m, wp, lp});
    return DefWindowProc(h, m, wp, lp);
}

// Registers the class on the first call and builds a new frame on every call; the caller destroys
// it. The final pump handles the creation messages before a test queues input of its own.
HWND MakeFrame() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpszClassName = "NotifyTestFrame";
        wc.lpfnWndProc = CALLBACK_Log;
        RegisterClass(&wc);
        registered = true;
    }
    HWND f = CreateWindowEx(0, "NotifyTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&Open");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    // A command directly in the bar, at index 1 and with no popup: a click on it yields WM_COMMAND
    // 101 without opening a menu.
    AppendMenu(bar, MF_STRING, 101, "&Stop Importing");
    SetMenu(f, bar);
    wintest::Pump();
    return f;
}

TEST(NonClient, MenuBarClickIsQueuedInOrderAsHtMenu) {
    g_log.clear();
    HWND f = MakeFrame();
    // The client click is queued first, so the order read back shows whether the non-client click
    // overtakes it.
    SimulateMouse(f, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    SimulateMouse(f, WM_LBUTTONUP, 20, 20);
    ASSERT_TRUE(SimulateNonClientClick(f, HTMENU, 1));
    std::vector<UINT> order;
    MSG m;
    // PeekMessage takes the messages out without dispatching them, so no window procedure sees
    // these clicks.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_NCLBUTTONDOWN || m.message == WM_NCLBUTTONUP) {
            EXPECT_EQ(m.wParam, HTMENU);
        }
        // Paints, pointer moves and timers can turn up at any moment and would make the exact
        // comparison below unstable.
        if (m.message != WM_PAINT && m.message != WM_MOUSEMOVE && m.message != WM_TIMER) order.push_back(m.message);
    }
    const std::vector<UINT> expect{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP};
    EXPECT_EQ(order, expect);
    // Removed by the poll, the click opened nothing and ran no command.
    wintest::Pump();
    EXPECT_TRUE(g_log.empty());
    // Dispatched, it reaches the bar, whose command item runs.
    ASSERT_TRUE(SimulateNonClientClick(f, HTMENU, 1));
    wintest::Pump();
    // The exact size also rules out a logged WM_MENUSELECT or WM_CONTEXTMENU beside the command.
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(g_log[0].wParam), 101);
    DestroyWindow(f);
}

// The items a user sees in the open popup menu, in order.
std::vector<std::string> ShownItems() {
    std::vector<std::string> out;
    // With no popup open, or one that is not a QMenu, the cast gives null and the list stays
    // empty, so callers can poll this function while a menu is still opening.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return out;
    for (QAction* a : menu->actions())
        if (a->isVisible()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// Personalised menus: only the basic commands and those chosen before, the
// rest behind the expand item, which opens the menu whole; a command chosen
// there shows from then on. Driven by clicks on the menu bar and keys.
TEST(PersonalMenus, BasicAndChosenCommandsShowTheRestBehindTheExpandItem) {
    g_log.clear();
    HWND f = MakeFrame();
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 200, "&New");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 201, "Page &Setup");
    AppendMenu(file, MF_STRING, 202, "&Print");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 203, "E&xit");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    // The bar made by MakeFrame is fetched before SetMenu replaces it and destroyed afterwards,
    // when the frame no longer uses it.
    HMENU plain = GetMenu(f);
    SetMenu(f, bar);
    DestroyMenu(plain);
    wintest::Pump();
    // 200 and 203 are New and Exit, so Page Setup (201) and Print (202) start out hidden.
    SetBasicMenuCommands({200, 203});
    // Index 0 is the File popup. The click is only queued, so the wait pumps until Qt reports an
    // open popup.
    auto open = [&] {
        EXPECT_TRUE(SimulateNonClientClick(f, HTMENU, 0));
        wintest::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; });
    };
    // Pumping after each key lets the menu move its selection before the next key arrives.
    auto key = [](UINT vk) {
        SimulateKeyPress(vk);
        wintest::Pump();
    };
    const std::string more = kMenuExpandText;

    open();
    // With both commands between the two separators hidden, one separator is left, not two in a
    // row.
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"&New", "-", "E&xit", more}));
    // Up from the top takes the last item: the expand item opens the menu whole.
    key(VK_UP);
    key(VK_RETURN);
    // Six entries are the four commands and two separators; the expand item is gone once the menu
    // is whole.
    wintest::PumpUntil([] { return ShownItems().size() == 6; });
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"&New", "-", "Page &Setup", "&Print", "-", "E&xit"}));
    // Print, chosen from the whole menu, runs and shows from now on.
    key(VK_DOWN);
    // Separators are stepped over: the three Down keys go to New, Page Setup and Print.
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_RETURN);
    wintest::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });
    wintest::Pump();
    ASSERT_FALSE(g_log.empty());
    // The last entry is examined because WM_MENUSELECT messages from moving through the menu go
    // into the same log.
    EXPECT_EQ(g_log.back().msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(g_log.back().wParam), 202);
    open();
    // Print is back and needs its second separator again; Page Setup was never chosen and stays
    // behind the expand item.
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"&New", "-", "&Print", "-", "E&xit", more}));
    key(VK_ESCAPE);
    wintest::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });

    // Without basic commands every item shows and there is nothing to expand.
    SetBasicMenuCommands({});
    // The basic commands are set without naming a window, so the empty list also stays in force
    // for tests that run later in this process.
    open();
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"&New", "-", "Page &Setup", "&Print", "-", "E&xit"}));
    key(VK_ESCAPE);
    wintest::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });
    DestroyWindow(f);
}

TEST(NonClient, CaptionAndCloseBoxOfAChild) {
    g_log.clear();
    HWND f = MakeFrame();
    // The child uses the frame's class so that its WM_CLOSE reaches g_log; WS_SYSMENU gives its
    // caption the close box.
    HWND child = CreateWindowEx(0, "NotifyTestFrame", "part", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 5, 5,
                                150, 100, f, nullptr, nullptr, nullptr);
    wintest::Pump();
    ASSERT_TRUE(SimulateNonClientClick(child, HTCAPTION));
    MSG m;
    // The filter range skips everything but non-client button messages. It takes the press; the
    // release stays queued for the next pump.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_NCLBUTTONDOWN, WM_NCMBUTTONDBLCLK, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_NCLBUTTONDOWN));
    EXPECT_EQ(m.wParam, HTCAPTION);
    wintest::Pump();
    g_log.clear();
    ASSERT_TRUE(SimulateNonClientClick(child, HTCLOSE));
    wintest::Pump();
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].msg, static_cast<UINT>(WM_CLOSE));
    // DefWindowProc answers WM_CLOSE by destroying the window, so the child is gone while its
    // frame still exists.
    EXPECT_FALSE(IsWindow(child));
    DestroyWindow(f);
}

std::vector<UINT> g_dragLog;
// Logs client mouse messages beside WM_MOVE, so a drag that leaked into the child as client input
// would show up in g_dragLog.
LRESULT DragLog(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_MOVE || m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) g_dragLog.push_back(m);
    return DefWindowProc(h, m, wp, lp);
}

TEST(NonClient, DraggingAChildsCaptionMovesItAndOnlyIt) {
    HWND f = MakeFrame();
    WNDCLASS wc;
    wc.lpszClassName = "NotifyDragChild";
    wc.lpfnWndProc = DragLog;
    RegisterClass(&wc);
    HWND child = CreateWindowEx(0, "NotifyDragChild", "part", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 5, 5,
                                150, 100, f, nullptr, nullptr, nullptr);
    HWND other = CreateWindowEx(0, "NotifyTestFrame", "other", WS_CHILD | WS_VISIBLE | WS_CAPTION, 200, 5, 80, 60, f,
                                nullptr, nullptr, nullptr);
    wintest::Pump();
    RECT before{}, otherBefore{}, after{}, otherAfter{};
    GetWindowRect(child, &before);
    GetWindowRect(other, &otherBefore);
    // Cleared after creation has been pumped, so that the log holds the drag alone.
    g_dragLog.clear();
    // The two distances differ so that swapped axes would fail the checks below.
    ASSERT_TRUE(SimulateCaptionDrag(child, 37, 21));
    wintest::Pump();
    GetWindowRect(child, &after);
    GetWindowRect(other, &otherAfter);
    EXPECT_EQ(after.left - before.left, 37);
    EXPECT_EQ(after.top - before.top, 21);
    // An unchanged width tells a move from a resize by the left edge.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_TRUE(EqualRect(&otherAfter, &otherBefore));
    // The window heard of its move; the drag's mouse moves were not queued
    // as client input.
    EXPECT_NE(std::find(g_dragLog.begin(), g_dragLog.end(), static_cast<UINT>(WM_MOVE)), g_dragLog.end());
    // This loop would pass on an empty log; the search above it proves that a WM_MOVE is there.
    for (UINT m : g_dragLog) EXPECT_EQ(m, static_cast<UINT>(WM_MOVE));
    // Once released, a move of the pointer drags nothing.
    SimulateMouse(child, WM_MOUSEMOVE, 50, 50);
    wintest::Pump();
    RECT later{};
    GetWindowRect(child, &later);
    EXPECT_TRUE(EqualRect(&later, &after));
    DestroyWindow(f);
}

TEST(NonClient, RightButtonReleaseAsksTheParentForAContextMenu) {
    g_log.clear();
    HWND f = MakeFrame();
    HWND bar = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 24, f, nullptr, nullptr, nullptr);
    // A plain child (a tool bar) leaves the request to its frame.
    WNDCLASS wc;
    wc.lpszClassName = "NotifyTestBar";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    HWND tb = CreateWindowEx(0, "NotifyTestBar", "", WS_CHILD | WS_VISIBLE, 0, 30, 300, 24, f, nullptr, nullptr, nullptr);
    wintest::Pump();
    // Whatever the creation of the children logged is dropped, so the size check counts the right
    // click alone.
    g_log.clear();
    SimulateMouse(tb, WM_RBUTTONDOWN, 10, 5, MK_RBUTTON);
    SimulateMouse(tb, WM_RBUTTONUP, 10, 5);
    wintest::Pump();
    // The bar's procedure is plain DefWindowProc and logs nothing, so the single entry was
    // received by the frame. DefWindowProc turns the button release into WM_CONTEXTMENU and hands
    // it to the parent.
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].msg, static_cast<UINT>(WM_CONTEXTMENU));
    // On its way up the request keeps naming the window that was clicked, not the one that
    // receives it.
    EXPECT_EQ(reinterpret_cast<HWND>(g_log[0].wParam), tb);
    POINT p{10, 5};
    ClientToScreen(tb, &p);
    // The click was given in client coordinates, the request carries screen coordinates, hence the
    // conversion of (10, 5).
    EXPECT_EQ(g_log[0].lParam, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    (void)bar;
    DestroyWindow(f);
}

// ---- reflection ----------------------------------------------------------------------

struct Trace {
    std::vector<std::string> calls;
};
// Child and parent write to one list, so the order between their handlers can be compared
// directly.
Trace g_trace;

// A control that handles its own notifications through reflection. The plain reflect entries end
// the matter at the control; the EX entry decides by its return value, where TRUE stops the
// notification and FALSE lets the parent see it too.
class Reflecting : public CWnd {
public:
    BOOL passOn = FALSE;
    void OnClickedSelf() { g_trace.calls.push_back("child:clicked"); }
    // The value stored through r becomes the return value of the parent's WM_NOTIFY.
    void OnNotifySelf(NMHDR*, LRESULT* r) {
        g_trace.calls.push_back("child:notify");
        *r = 42;
    }
    BOOL OnNotifyEx(NMHDR*, LRESULT*) {
        g_trace.calls.push_back("child:notify-ex");
        return !passOn;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Reflecting, CWnd)
ON_CONTROL_REFLECT(BN_CLICKED, OnClickedSelf)
ON_NOTIFY_REFLECT(NM_CLICK, OnNotifySelf)
ON_NOTIFY_REFLECT_EX(NM_DBLCLK, OnNotifyEx)
END_MESSAGE_MAP()

class Parent : public CWnd {
public:
    // This handler and OnNotifyClick are there to be passed over: their entries must not appear in
    // the trace.
    void OnClicked() { g_trace.calls.push_back("parent:clicked"); }
    void OnNotifyClick(NMHDR*, LRESULT*) { g_trace.calls.push_back("parent:notify"); }
    void OnNotifyDbl(NMHDR*, LRESULT* r) {
        g_trace.calls.push_back("parent:dbl");
        *r = 7;
    }
    DECLARE_MESSAGE_MAP()
};
// The 5 in these entries must match the id given to the child at creation and the one in the
// messages.
BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_BN_CLICKED(5, OnClicked)
ON_NOTIFY(NM_CLICK, 5, OnNotifyClick)
ON_NOTIFY(NM_DBLCLK, 5, OnNotifyDbl)
END_MESSAGE_MAP()

TEST(Reflection, TheControlSeesItsNotificationFirst) {
    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    Reflecting child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, RECT{0, 0, 50, 20}, &parent, 5));
    g_trace.calls.clear();
    // Built as a control would send it: id in the low word, code in the high word, and the
    // control's handle in lParam.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), reinterpret_cast<LPARAM>(child.m_hWnd));
    NMHDR hdr;
    hdr.hwndFrom = child.m_hWnd;
    hdr.idFrom = 5;
    hdr.code = NM_CLICK;
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr)), 42);
    hdr.code = NM_DBLCLK;
    // OnNotifyEx returns TRUE and stores no result, so the answer stays 0 and the parent's 7 does
    // not appear.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr)), 0);
    child.passOn = TRUE;
    // Now the child declines after recording its call, the parent's handler runs as well, and its
    // 7 is the answer.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr)), 7);
    const std::vector<std::string> expect{"child:clicked", "child:notify", "child:notify-ex", "child:notify-ex",
                                          "parent:dbl"};
    EXPECT_EQ(g_trace.calls, expect);
    parent.DestroyWindow();
}

// A tool bar with a bitmap strip of its id shows each button's part of the
// strip; the strip's grey background becomes the bar's face.
TEST(ToolBarStrip, ButtonsShowTheirPartOfTheStrip) {
    // 32 x 15, 24 bits: the left half red, the right half blue, a grey row on top.
    std::vector<unsigned char> bmp(54 + 96 * 15, 0);
    // Writes the value low byte first, as the BMP format wants whatever the host's byte order: the
    // file size 54 + 96 * 15 = 1494, or 0x5D6, becomes D6 05 00 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, 32);
    // A positive height means that rows are stored from the bottom up.
    put32(22, 15);
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 32; ++x) {
            // A row is 32 * 3 = 96 bytes, already a multiple of four, so it needs no padding.
            // Bytes within a pixel run blue, green, red.
            unsigned char* px = &bmp[54 + static_cast<std::size_t>(y) * 96 + static_cast<std::size_t>(x) * 3];
            const bool grey = y == 14;  // bottom-up: the top row
            px[0] = grey ? 192 : (x < 16 ? 0 : 255);
            px[1] = grey ? 192 : 0;
            px[2] = grey ? 192 : (x < 16 ? 255 : 0);
        }
    // The templates are registered by address and point into this buffer, so all three are static
    // and outlive the test.
    static std::vector<unsigned char> keep;
    keep = bmp;
    static BitmapTemplate strip;
    strip.data = keep.data();
    strip.size = keep.size();
    static ToolbarTemplate bar;
    bar.buttonWidth = 16;
    bar.buttonHeight = 15;
    // The 0 uses up no picture: button 100 shows the left 16 pixels of the strip and 101 the right
    // 16.
    bar.buttons = {100, 0, 101};
    RegisterToolbar("", 960, &bar);
    RegisterBitmap("", 960, &strip);
    // Not deleted here: as in MFC, a frame window deletes itself when its window is destroyed.
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "strip", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
    CToolBar tb;
    ASSERT_TRUE(tb.Create(frame));
    ASSERT_TRUE(tb.LoadToolBar(960));
    tb.Invalidate();
    wintest::Pump();
    const std::string file = (std::filesystem::temp_directory_path() / ("strip-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(SaveWindowImage(tb.m_hWnd, file));
    QImage img(QString::fromStdString(file));
    std::filesystem::remove(file);
    int red = 0, blue = 0, grey = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Each comparison adds 0 or 1. Only exact colours count, so scaling or blending the
            // strip would change the totals.
            red += img.pixel(x, y) == qRgb(255, 0, 0);
            blue += img.pixel(x, y) == qRgb(0, 0, 255);
            grey += img.pixel(x, y) == qRgb(192, 192, 192);
        }
    // 16 columns by 14 rows make 224 pixels; the fifteenth row is the grey one.
    EXPECT_EQ(red, 16 * 14);
    EXPECT_EQ(blue, 16 * 14);
    EXPECT_EQ(grey, 0);
    frame->DestroyWindow();
}

}  // namespace
