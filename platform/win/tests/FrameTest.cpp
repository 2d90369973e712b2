// A headless program: a frame with a menu, accelerators, a tool bar, a
// custom-drawn child and a modal dialog, driven by scripted input; the
// message sequences the window library relies on, and a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <filesystem>

#include "platform/core/Resources.h"
#include "platform/win/Afx.h"
#include "platform/win/Screenshot.h"
#include "platform/win/WinResources.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;
using wintest::Logged;

namespace {

// kFrame is the shared key: the menu, the accelerators, the tool bar and the title string are all
// registered under 100, so LoadFrame and LoadToolBar find them by this one number. kNoHandler sits
// on the tool bar but has neither a message map entry nor a string.
constexpr UINT kFrame = 100, kDraw = 200, kDialog = 201, kGrayed = 202, kNoHandler = 203, kChecked = 204;
constexpr UINT kDlg = 300, kEdit = 301, kList = 302, kCheck = 303;

// The program's resources, declared as data beside its code.
const MenuTemplate kMenu{{MenuPopup("&File", {MenuItem("&Draw\t^D", kDraw), MenuItem("&Dialog...", kDialog),
                                              MenuSeparator(), MenuItem("&Grayed\t^G", kGrayed),
                                              MenuItem("&Checked", kChecked)})}};
// Ctrl+G names a command whose update handler disables it, so the table holds one accelerator that
// must work and one that must not.
const AccelTemplate kAccel{{{FVIRTKEY | FCONTROL, 'D', kDraw}, {FVIRTKEY | FCONTROL, 'G', kGrayed}}};
const ToolbarTemplate kBar{16, 15, {kDraw, 0, kDialog, kNoHandler}, {}, {}};
// The lambda runs once, so the template can be filled member by member and still be const.
const DialogTemplate kDialogTemplate = [] {
    DialogTemplate d;
    d.caption = "Test dialog";
    d.cx = 200;
    d.cy = 120;
    // The order of the items is the tab order. The label takes no focus, so the edit field is the
    // first tab stop and the list box the second; the dialog test relies on both.
    d.items = {DlgLText("&Value:", -1, 7, 9, 30, 8),     DlgEditText(kEdit, 40, 7, 80, 12),
               DlgListBox(kList, 7, 25, 113, 60),       DlgAutoCheckBox("&Flag", kCheck, 130, 7, 60, 10),
               DlgDefPushButton("OK", IDOK, 143, 80, 50, 14), DlgPushButton("Cancel", IDCANCEL, 143, 98, 50, 14)};
    return d;
}();
// The frame's title is the part of its string before the newline. The trailing blanks in the other
// two belong to the text, and the tool tip test compares them too.
const plat::StringEntry kStrings[] = {{kFrame, "Frame test\nFrame"}, {kDraw, "Draw lines "}, {kDialog, "Open dialog "}};

// Registers during static initialisation, before main. The tables are passed by address, so they
// must stand above this object in the file to be constructed first, and they must live as long as
// the program.
struct Registrar {
    Registrar() {
        plat::RegisterStringTable("", kStrings);
        RegisterMenu("", kFrame, &kMenu);
        RegisterAccelerators("", kFrame, &kAccel);
        RegisterToolbar("", kFrame, &kBar);
        RegisterDialog("", kDlg, &kDialogTemplate);
    }
} registrar;

// Written by the view's handlers and compared whole by the tests, so a new Log call in any handler
// changes the expected sequences. SetUp empties it after the frame's start-up traffic.
std::vector<Logged> g_log;
void Log(UINT msg, std::uintptr_t wp, std::intptr_t lp) { g_log.push_back({msg, wp, lp}); }

// The child window that turns each input message into one log entry, in order of arrival, and
// paints the red diagonal the screenshot test counts.
class TestView : public CWnd {
public:
    int boxAnswer = 0;

protected:
    void OnPaint() {
        CPaintDC dc(this);
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* old = dc.SelectObject(&red);
        CRect r;
        GetClientRect(&r);
        dc.MoveTo(0, 0);
        dc.LineTo(r.right, r.bottom);
        // The pen is destroyed before the device context, as it was declared later, so it must be
        // deselected here or it would be deleted while still in use.
        dc.SelectObject(old);
    }
    void OnLButtonDown(UINT, CPoint p) {
        // The casts to WORD keep the low 16 bits of a negative coordinate: -5 becomes 0xFFFB and
        // does not spill into the y half.
        Log(WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        // From here on moves reach this view even outside its rectangle, until OnLButtonUp
        // releases the capture.
        SetCapture();
    }
    void OnMouseMove(UINT, CPoint p) {
        // Moves without capture are dropped, so a pointer merely passing over the view adds
        // nothing to the log.
        if (GetCapture() == this) Log(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    void OnLButtonUp(UINT, CPoint p) {
        // Logged before the release, because ReleaseCapture brings on WM_CAPTURECHANGED, which the
        // tests expect as the entry after the button-up.
        Log(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        ReleaseCapture();
    }
    void OnCaptureChanged(CWnd*) { Log(WM_CAPTURECHANGED, 0, 0); }
    void OnRButtonDown(UINT, CPoint) {
        Log(WM_RBUTTONDOWN, 0, 0);
        // A modal box from a mouse handler runs its loop inside this call.
        boxAnswer = MessageBox("Sure?", "Question", MB_YESNO | MB_ICONQUESTION);
        // A marker of the test's own, written once the box has closed, with the answer as wp.
        // Entries between WM_RBUTTONDOWN and this one would have arrived while the box was open.
        Log(0x7000, static_cast<std::uintptr_t>(boxAnswer), 0);
    }
    void OnRButtonUp(UINT, CPoint) { Log(WM_RBUTTONUP, 0, 0); }
    // The key handlers keep only the key or character code; repeat count and flags are dropped, so
    // the expected entries have 0 as lParam.
    void OnKeyDown(UINT c, UINT, UINT) { Log(WM_KEYDOWN, c, 0); }
    void OnKeyUp(UINT c, UINT, UINT) { Log(WM_KEYUP, c, 0); }
    void OnChar(UINT c, UINT, UINT) { Log(WM_CHAR, c, 0); }
    void OnSysKeyDown(UINT c, UINT, UINT) { Log(WM_SYSKEYDOWN, c, 0); }
    void OnSysKeyUp(UINT c, UINT, UINT) { Log(WM_SYSKEYUP, c, 0); }
    DECLARE_MESSAGE_MAP()
};

// A handler runs only if it has an entry here; one that is declared but not listed would leave its
// message out of the log without an error.
BEGIN_MESSAGE_MAP(TestView, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_SYSKEYDOWN()
ON_WM_SYSKEYUP()
END_MESSAGE_MAP()

class TestDialog : public CDialog {
public:
    TestDialog(CWnd* parent) : CDialog(kDlg, parent) {}
    // Notifications stored in the fields of Logged: msg holds the notification code and wParam the
    // control's id, not a window message and its parameter.
    std::vector<Logged> notes;
    CString text;

protected:
    BOOL OnInitDialog() override {
        // The base class goes first, so that the controls are ready for the messages below.
        CDialog::OnInitDialog();
        SendDlgItemMessage(kEdit, EM_LIMITTEXT, 5);
        for (const char* s : {"alpha", "beta", "gamma"}) SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SetDlgItemText(kEdit, "x");  // a change made by the program notifies too
        // TRUE leaves the choice of focus to the dialog, which gives it to the first tab stop, the
        // edit field.
        return TRUE;
    }
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        // Button clicks are left out except those of the check box, so OK and Cancel add no entry,
        // while every other notification code is kept.
        if (HIWORD(wp) != BN_CLICKED || LOWORD(wp) == kCheck) notes.push_back({HIWORD(wp), LOWORD(wp), 0});
        return CDialog::OnCommand(wp, lp);
    }
    void OnOK() override {
        // The text is read while the edit control still exists, before the base class ends the
        // dialog. After a cancel, text stays empty.
        GetDlgItemText(kEdit, text);
        CDialog::OnOK();
    }
};

// The main window: it owns the bar and the view as members, records each command before routing
// it, and copies out what a finished dialog leaves behind for the tests to read.
class TestFrame : public CFrameWnd {
public:
    CToolBar bar;
    TestView view;
    int draws = 0;
    int grayed = 0;
    std::vector<Logged> commands;
    INT_PTR dialogResult = 0;
    std::function<void()> onDialog;

protected:
    int OnCreate(LPCREATESTRUCT cs) {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        // Returning -1 from OnCreate makes the window's creation fail, so a missing tool bar
        // resource shows up in SetUp as a failed LoadFrame.
        if (!bar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS) ||
            !bar.LoadToolBar(kFrame))
            return -1;
        bar.SetWindowText("Tool Bar");
        // Docking has to be enabled on both the bar and the frame before DockControlBar.
        // CBRS_ALIGN_ANY also permits the left side, which a later test uses.
        bar.EnableDocking(CBRS_ALIGN_ANY);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&bar);
        // Read after docking, so that the bar's height is already taken off and the view is placed
        // below it.
        const CRect free = GetFreeClientRect();
        // For a child window the menu argument carries the child's id, here 1.
        view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, free.left + 10, free.top + 10, 300, 200,
                      m_hWnd, reinterpret_cast<HMENU>(1));
        return 0;
    }
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        // Recorded before the base class dispatches, so a command is listed even when its handler
        // opens a dialog and returns much later.
        commands.push_back({WM_COMMAND, wp, lp});
        return CFrameWnd::OnCommand(wp, lp);
    }
    void OnDraw() { ++draws; }
    void OnGrayed() { ++grayed; }
    // One handler serves the menu item and the accelerator alike: while it disables the command,
    // neither reaches OnGrayed.
    void OnUpdateGrayed(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    // Empty, yet needed: a command without a handler is disabled by the framework, as kNoHandler
    // on the tool bar shows.
    void OnChecked() {}
    void OnDialog() {
        TestDialog dlg(this);
        if (onDialog) onDialog();
        // Does not return until the dialog has closed; until then the dialog's own loop reads the
        // messages, and a test acts through the modal hook.
        dialogResult = dlg.DoModal();
        // The dialog is a local object, so its results are copied before it goes out of scope.
        lastText = dlg.text;
        lastNotes = dlg.notes;
    }
    BOOL OnToolTipText(UINT, NMHDR* hdr, LRESULT* result) {
        auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(hdr);
        CString s;
        // idFrom is the button's command id, which is also the id of its string. FALSE for an id
        // without a string means not handled, and the tip stays empty.
        if (!s.LoadString(static_cast<UINT>(hdr->idFrom))) return FALSE;
        // Cuts a long string to the size of szText and always ends it with a null.
        std::snprintf(ttt->szText, sizeof ttt->szText, "%s", s.GetString());
        *result = 0;
        return TRUE;
    }

public:
    CString lastText;
    std::vector<Logged> lastNotes;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(kDraw, OnDraw)
ON_COMMAND(kDialog, OnDialog)
ON_COMMAND(kGrayed, OnGrayed)
ON_UPDATE_COMMAND_UI(kGrayed, OnUpdateGrayed)
ON_COMMAND(kChecked, OnChecked)
ON_UPDATE_COMMAND_UI(kChecked, OnUpdateChecked)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CWinApp theApp("FrameTest");

// The application's loop without blocking: pre-translation (accelerators,
// dialog keys), translation, dispatch, then the idle update.
void AppPump(int rounds = 4) {
    // Several rounds, because handlers and the idle update may post messages that the round before
    // did not see.
    for (int i = 0; i < rounds; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // PeekMessage has taken WM_QUIT off the queue, so it is posted again for whoever
                // looks next; the closing test finds it that way.
                PostQuitMessage(static_cast<int>(m.wParam));
                return;
            }
            // A message consumed here is neither translated nor dispatched. That is why Ctrl+D
            // yields a command but no WM_CHAR.
            if (!theApp.PreTranslateMessage(&m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        theApp.OnIdle(0);
    }
}

// Each test gets a frame of its own, as a program starting anew would.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Allocated with new because the frame deletes itself when its window is destroyed; a test
        // must not delete it.
        frame = new TestFrame;
        ASSERT_TRUE(frame->LoadFrame(kFrame, WS_OVERLAPPEDWINDOW));
        theApp.m_pMainWnd = frame;
        frame->MoveWindow(0, 0, 640, 480);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        // Creation, showing and the first paint are worked off first; only then are the records
        // cleared, so each test starts from an empty log.
        AppPump();
        g_log.clear();
        frame->commands.clear();
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may have left its hook installed, with
        // references to locals that are gone.
        SetModalHook(nullptr);
        if (frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();  // the frame deletes itself
        frame = nullptr;
        AppPump();
        MSG m;
        // Takes out a WM_QUIT left by the main window's end. Were it to stay, AppPump in the next
        // test would return at the first sight of it.
        while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    TestFrame* frame = nullptr;
};

}  // namespace

TEST_F(FrameTest, TheFrameHasItsTitleMenuAndDockedToolBar) {
    EXPECT_EQ(GetWindowTextString(frame->m_hWnd), "Frame test");
    ASSERT_NE(GetMenu(frame->m_hWnd), nullptr);
    CRect bar, client;
    frame->bar.GetWindowRect(&bar);
    // Converted to client coordinates, so that top 0 means directly at the upper edge of the
    // client area.
    frame->ScreenToClient(&bar);
    frame->GetClientRect(&client);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.Width(), client.Width());
    EXPECT_GT(bar.Height(), 15);
    EXPECT_EQ(frame->GetFreeClientRect().top, bar.bottom);
}

TEST_F(FrameTest, MouseWithCaptureKeepsComingOutsideTheWindow) {
    HWND v = frame->view.m_hWnd;
    // Read between moves: moves still waiting in the queue are merged into one.
    SimulateMouse(v, WM_LBUTTONDOWN, 10, 12, MK_LBUTTON);
    AppPump();
    SimulateMouse(v, WM_MOUSEMOVE, 30, 20, MK_LBUTTON);
    AppPump();
    SimulateMouse(v, WM_MOUSEMOVE, -5, 500, MK_LBUTTON);
    AppPump();
    SimulateMouse(v, WM_LBUTTONUP, -5, 500, 0);
    AppPump();
    // The view is 200 high, so y = 500 lies well outside it; those entries exist only because of
    // the capture.
    const std::vector<Logged> expected{{WM_LBUTTONDOWN, 0, MAKELPARAM(10, 12)},
                                       {WM_MOUSEMOVE, 0, MAKELPARAM(30, 20)},
                                       {WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-5), 500)},
                                       {WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-5), 500)},
                                       {WM_CAPTURECHANGED, 0, 0}};
    EXPECT_EQ(g_log, expected) << wintest::Describe(g_log);
    // The low word is 0xFFFB; read as unsigned it would be 65531.
    EXPECT_EQ(GET_X_LPARAM(g_log[2].lParam), -5) << "the low word is signed";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FrameTest, KeysArriveAsTheSystemSendsThem) {
    ::win::SetFocus(frame->view.m_hWnd);
    // With Shift held, the 8 key gives the character '*', while its WM_KEYDOWN still carries '8'.
    // The character comes before the key's release because TranslateMessage runs on the key-down.
    // F10 is a system key even without Alt.
    SimulateKey(VK_SHIFT, true);
    SimulateKeyPress('8');
    SimulateKey(VK_SHIFT, false);
    SimulateKeyPress(VK_F10);
    SimulateKeyPress(VK_F1);
    AppPump();
    const std::vector<Logged> expected{{WM_KEYDOWN, VK_SHIFT, 0}, {WM_KEYDOWN, '8', 0},     {WM_CHAR, '*', 0},
                                       {WM_KEYUP, '8', 0},        {WM_KEYUP, VK_SHIFT, 0},  {WM_SYSKEYDOWN, VK_F10, 0},
                                       {WM_SYSKEYUP, VK_F10, 0},  {WM_KEYDOWN, VK_F1, 0},   {WM_KEYUP, VK_F1, 0}};
    EXPECT_EQ(g_log, expected) << wintest::Describe(g_log);
}

// The keyboard's state follows every key, also one that an open menu or a
// drop-down list takes: Alt pressed on the frame (Alt+E opens a menu) and
// released over the menu is up for the clicks that follow (Alt with a
// click on a tool bar would move its button).
TEST_F(FrameTest, AKeyReleasedOverAPopUpIsUpAfterwards) {
    ::win::SetFocus(frame->view.m_hWnd);
    SimulateKey(VK_MENU, true);
    AppPump();
    // The top bit of the returned SHORT says that the key is down, so down reads as a negative
    // number and up as zero or more.
    ASSERT_LT(GetAsyncKeyState(VK_MENU), 0);
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(40, 40);
    popup.show();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    // Delivered straight to the pop-up, so the frame and the view do not see this release.
    QApplication::sendEvent(&popup, &release);
    popup.hide();
    AppPump();
    EXPECT_GE(GetAsyncKeyState(VK_MENU), 0) << "Alt stays down after its release over a pop-up";
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // Puts the simulated keyboard back to Alt up, whatever the checks above found, so that later
    // tests do not inherit it.
    SimulateKey(VK_MENU, false);
    AppPump();
}

TEST_F(FrameTest, EscPollRemovesEveryPendingKeyDown) {
    ::win::SetFocus(frame->view.m_hWnd);
    SimulateKeyPress('A');
    SimulateKeyPress(VK_ESCAPE);
    SimulateKeyPress('B');
    bool escape = false;
    int downs = 0;
    MSG m;
    // The inner loop already runs until no key-down is left, so the count of 3 comes from A,
    // Escape and B, and further rounds must add nothing. No message is translated here, so no
    // characters arise.
    for (int round = 0; round < 3; ++round)
        while (PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
            ++downs;
            escape = escape || m.wParam == VK_ESCAPE;
        }
    EXPECT_TRUE(escape);
    EXPECT_EQ(downs, 3);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE)) << "other keys stay queued";
    AppPump();
}

TEST_F(FrameTest, AcceleratorsAndMenuCommandsReachTheFrame) {
    const int before = frame->draws;
    ::win::SetFocus(frame->view.m_hWnd);
    SimulateKey(VK_CONTROL, true);
    SimulateKeyPress('D');
    SimulateKeyPress('G');  // grayed by its update handler: nothing happens
    SimulateKey(VK_CONTROL, false);
    AppPump();
    EXPECT_EQ(frame->draws, before + 1);
    EXPECT_EQ(frame->grayed, 0);
    ASSERT_FALSE(frame->commands.empty());
    // The whole wParam is 200 + 65536 = 65736; comparing it with kDraw alone would fail.
    EXPECT_EQ(frame->commands.front().wParam, MAKEWPARAM(kDraw, 1)) << "accelerators carry a high word of 1";
    EXPECT_EQ(frame->commands.front().lParam, 0);
    EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](const Logged& l) { return l.msg == WM_CHAR; }), 0)
        << "an accelerator's key makes no character";

    // Emptied so that the size of 1 below counts the menu's command alone; the grayed item must
    // not add a second.
    frame->commands.clear();
    EXPECT_TRUE(SimulateMenuCommand(frame->m_hWnd, kDraw));
    EXPECT_FALSE(SimulateMenuCommand(frame->m_hWnd, kGrayed)) << "the update handler grayed it when the menu opened";
    AppPump();
    EXPECT_EQ(frame->draws, before + 2);
    ASSERT_EQ(frame->commands.size(), 1u);
    // A menu command has a high word of 0, so wParam equals the plain id.
    EXPECT_EQ(frame->commands[0].wParam, kDraw);
    EXPECT_TRUE(GetMenuState(GetMenu(frame->m_hWnd), kChecked, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(GetMenu(frame->m_hWnd), kGrayed, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(FrameTest, ToolBarButtonsAreCommandsWithToolTipsAndUpdateState) {
    AppPump();  // the idle update
    EXPECT_TRUE(frame->bar.IsButtonEnabled(kDraw));
    EXPECT_FALSE(frame->bar.IsButtonEnabled(kNoHandler)) << "no handler, so disabled";
    EXPECT_EQ(frame->bar.GetToolTipText(kDialog), "Open dialog ");
    EXPECT_EQ(frame->bar.GetToolTipText(kNoHandler), "");
    const int before = frame->draws;
    CRect r;
    // The first button, by its place on the bar.
    HWND bar = frame->bar.m_hWnd;
    // The point (19, 13) in the bar's own client coordinates; a change of the bar's margins or
    // button size may move the button away from it.
    const int x = 8 + 11, y = 2 + 11;
    SimulateMouse(bar, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    SimulateMouse(bar, WM_LBUTTONUP, x, y, 0);
    AppPump();
    EXPECT_EQ(frame->draws, before + 1);
    ASSERT_EQ(frame->commands.size(), 1u);
    // BN_CLICKED is 0, so wParam looks like a menu command's; the bar's handle in lParam tells the
    // two apart.
    EXPECT_EQ(frame->commands[0].wParam, MAKEWPARAM(kDraw, BN_CLICKED));
    EXPECT_EQ(frame->commands[0].lParam, reinterpret_cast<LPARAM>(bar));
    EXPECT_FALSE(frame->bar.ClickButton(kNoHandler));
}

TEST_F(FrameTest, ModalDialogKeyboardAndNotifications) {
    bool ownerDisabled = false;
    // Must be set before the command opens the dialog, since DoModal then runs its own loop. The
    // lambda holds references to locals of this test, so the hook is removed before they go.
    SetModalHook([&](HWND dlg) {
        ownerDisabled = !IsWindowEnabled(frame->m_hWnd);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit)) << "the first tab stop has the focus";
        // Selects all, so the first digit replaces the "x" from OnInitDialog. Without this the
        // limit of five would leave "x1234".
        SendMessage(GetDlgItem(dlg, kEdit), EM_SETSEL, 0, -1);
        SimulateText("123456");
        wintest::Pump();
        SimulateKeyPress(VK_TAB);
        wintest::Pump();
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kList));
        HWND list = GetDlgItem(dlg, kList);
        // Focus by Tab alone selects nothing; the selection comes with the click below.
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
        SimulateMouse(list, WM_LBUTTONDOWN, 10, 25, MK_LBUTTON);
        SimulateMouse(list, WM_LBUTTONUP, 10, 25, 0);
        wintest::Pump();
        EXPECT_GE(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
        // The double-click falls on the item already selected, so it adds LBN_DBLCLK but no second
        // LBN_SELCHANGE.
        SimulateMouse(list, WM_LBUTTONDBLCLK, 10, 25, MK_LBUTTON);
        SimulateMouse(list, WM_LBUTTONUP, 10, 25, 0);
        wintest::Pump();
        SimulateKey(VK_MENU, true);
        SimulateKeyPress('F');  // the check box's mnemonic
        SimulateKey(VK_MENU, false);
        wintest::Pump();
        EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);
        // Presses the default button, OK. It is only queued here; the dialog's loop handles it
        // after the hook has returned.
        SimulateKeyPress(VK_RETURN);
    });
    SimulateMenuCommand(frame->m_hWnd, kDialog);
    AppPump();
    SetModalHook(nullptr);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(frame->m_hWnd));
    EXPECT_EQ(frame->dialogResult, IDOK);
    EXPECT_EQ(frame->lastText, "12345") << "EM_LIMITTEXT keeps five";
    auto count = [&](UINT code, UINT id) {
        return std::count_if(frame->lastNotes.begin(), frame->lastNotes.end(),
                             [&](const Logged& l) { return l.msg == code && l.wParam == id; });
    };
    // The first typed digit replaces the selection in one change, and the sixth is refused by the
    // limit without a notification, which gives 6.
    EXPECT_EQ(count(EN_CHANGE, kEdit), 1 + 5) << "the program's SetWindowText and five typed keys";
    EXPECT_EQ(count(EN_SETFOCUS, kEdit), 1);
    EXPECT_EQ(count(EN_KILLFOCUS, kEdit), 1);
    EXPECT_EQ(count(LBN_SELCHANGE, kList), 1);
    EXPECT_EQ(count(LBN_DBLCLK, kList), 1);
    EXPECT_EQ(count(BN_CLICKED, kCheck), 1);
}

TEST_F(FrameTest, EscapeAndTheCloseBoxCancel) {
    // The hook only queues the key; the dialog's own loop reads it and cancels.
    SetModalHook([](HWND) { SimulateKeyPress(VK_ESCAPE); });
    SimulateMenuCommand(frame->m_hWnd, kDialog);
    AppPump();
    EXPECT_EQ(frame->dialogResult, IDCANCEL);
    SetModalHook([](HWND dlg) { SimulateCloseBox(dlg); });
    SimulateMenuCommand(frame->m_hWnd, kDialog);
    AppPump();
    EXPECT_EQ(frame->dialogResult, IDCANCEL);
    SetModalHook(nullptr);
}

TEST_F(FrameTest, MouseMovesWaitingInTheQueueAreMerged) {
    HWND v = frame->view.m_hWnd;
    SimulateMouse(v, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
    // No pumping between the two moves, so only the later position, (3, 3), arrives. The button
    // messages around them are kept, in their order.
    SimulateMouse(v, WM_MOUSEMOVE, 2, 2, MK_LBUTTON);
    SimulateMouse(v, WM_MOUSEMOVE, 3, 3, MK_LBUTTON);
    SimulateMouse(v, WM_LBUTTONUP, 3, 3, 0);
    AppPump();
    const std::vector<Logged> expected{{WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1)}, {WM_MOUSEMOVE, 0, MAKELPARAM(3, 3)},
                                       {WM_LBUTTONUP, 0, MAKELPARAM(3, 3)}, {WM_CAPTURECHANGED, 0, 0}};
    EXPECT_EQ(g_log, expected) << wintest::Describe(g_log);
}

TEST_F(FrameTest, AModalBoxFromAMouseHandlerNestsItsLoop) {
    // N is the mnemonic of the box's No button, hence IDNO in the marker entry.
    SetModalHook([](HWND) { SimulateKeyPress('N'); });
    HWND v = frame->view.m_hWnd;
    // Both messages are queued before the pump, so the release is still waiting when the handler
    // for the press opens the box.
    SimulateMouse(v, WM_RBUTTONDOWN, 5, 5, MK_RBUTTON);
    SimulateMouse(v, WM_RBUTTONUP, 5, 5, 0);
    AppPump();
    SetModalHook(nullptr);
    // The button-up came while the box made the frame disabled: the view
    // does not get it, as input goes nowhere near a disabled window.
    const std::vector<Logged> expected{{WM_RBUTTONDOWN, 0, 0}, {0x7000, IDNO, 0}};
    EXPECT_EQ(g_log, expected) << wintest::Describe(g_log);
}

TEST_F(FrameTest, ScreenshotShowsTheDrawing) {
    frame->view.Invalidate();
    AppPump();
    // Written to the working directory and left there after the test, so a later run replaces it.
    const std::string file = (std::filesystem::current_path() / "frame.png").string();
    std::string error;
    ASSERT_TRUE(SaveWindowImage(frame->m_hWnd, file, &error)) << error;
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    // The width set by MoveWindow in SetUp, so the image covers the whole frame and not just its
    // client area.
    EXPECT_EQ(img.width(), 640);
    int red = 0;
    // Only pure red counts, so a smoothed line with blended pixels would fall short. The line runs
    // across a view about 300 wide, which leaves room above the 190 demanded.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) red += img.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GE(red, 190) << "the view's red diagonal";
}

TEST_F(FrameTest, ToolBarDocksOnAnySide) {
    // The bar is already docked at the top; docking it again moves it, which also gives the top
    // strip back to the free area.
    frame->DockControlBar(&frame->bar, AFX_IDW_DOCKBAR_LEFT);
    CRect bar, client;
    frame->bar.GetWindowRect(&bar);
    frame->ScreenToClient(&bar);
    frame->GetClientRect(&client);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.Height(), client.Height());
    EXPECT_LT(bar.Width(), bar.Height()) << "standing upright";
    EXPECT_EQ(frame->GetFreeClientRect().left, bar.right);
    EXPECT_EQ(frame->GetFreeClientRect().top, 0);
}

TEST_F(FrameTest, SetCursorPosMovesThePointerOverTheCapturedWindow) {
    HWND v = frame->view.m_hWnd;
    SimulateMouse(v, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    AppPump();
    POINT p{40, 30};
    // SetCursorPos takes screen coordinates, whereas the move is logged in the view's own, so it
    // comes back as (40, 30).
    ClientToScreen(v, &p);
    SetCursorPos(p.x, p.y);
    AppPump();
    POINT now{};
    GetCursorPos(&now);
    EXPECT_EQ(now.x, p.x);
    EXPECT_EQ(now.y, p.y);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[1], (Logged{WM_MOUSEMOVE, 0, MAKELPARAM(40, 30)}));
    // This test sends no button-up, so the capture taken by the press must be released by hand.
    ReleaseCapture();
}

TEST_F(FrameTest, ClosingTheFrameEndsTheLoop) {
    // Kept aside because the frame object is gone after the close, and its m_hWnd can no longer be
    // read.
    HWND h = frame->m_hWnd;
    SimulateCloseBox(h);
    AppPump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    MSG m;
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // Keeps TearDown from touching the deleted frame.
    frame = nullptr;
}
