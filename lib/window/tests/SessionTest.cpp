// A scripted headless session: a ChildAppWindow frame with a ViewWindow
// child, a modal DialogWindow with edit, list, button, radio and scroll-bar
// controls, and a modeless dialog, driven by scripted input. The event
// records reach the virtual operations with the codes, kinds and y-up
// coordinates of the library; screenshots of the window and the dialog are
// saved in the working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"
#include "lib/window/Edit.h"
#include "lib/window/ListBox.h"
#include "lib/window/Menu.h"
#include "lib/window/ModeLessDialog.h"
#include "lib/window/Pointer.h"
#include "lib/window/Palette.h"
#include "lib/window/ScreenDevice.h"
#include "lib/window/ScrollBar.h"
#include "lib/window/ViewWindow.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Afx.h"
#include "platform/win/Menu.h"
#include "platform/win/Screenshot.h"
#include "platform/win/WinResources.h"

using namespace win;

namespace {

// The recorded events are matched by these ids. They stay clear of IDOK and IDCANCEL, which the
// dialog also uses and which Enter and Escape produce.
constexpr int kDlg = 400, kEditId = 401, kListId = 402, kApply = 403, kRadioOne = 404, kRadioTwo = 405,
              kHBar = 406, kVBar = 407, kDone = 408;
constexpr int kTool = 420, kToolEdit = 421;
constexpr UINT kRefresh = 500;

// Built once at start-up and registered by address, so it has to stay in place for the whole run.
// Sizes are in dialog units, not pixels. WS_GROUP on the first radio button puts both in one
// group, where checking one clears the other.
const DialogTemplate kDialogTemplate = [] {
    DialogTemplate d;
    d.caption = "Session dialog";
    d.cx = 220;
    d.cy = 165;
    d.items = {DlgEditText(kEditId, 10, 10, 100, 12),
               DlgListBox(kListId, 10, 28, 100, 60),
               DlgPushButton("&Apply", kApply, 120, 10, 50, 14),
               DlgAutoRadioButton("&One", kRadioOne, 120, 30, 50, 10, WS_GROUP),
               DlgAutoRadioButton("&Two", kRadioTwo, 120, 44, 50, 10),
               DlgScrollBar(kHBar, 10, 95, 100, 10, SBS_HORZ),
               DlgScrollBar(kVBar, 190, 10, 10, 80, SBS_VERT),
               DlgPushButton("&Done", kDone, 120, 120, 50, 14),
               DlgDefPushButton("OK", IDOK, 60, 145, 50, 14),
               DlgPushButton("Cancel", IDCANCEL, 120, 145, 50, 14)};
    return d;
}();
// The tool dialog has a lone edit field and no buttons, so F5 and Tab have no control to set off,
// and the test can look at what the edit received.
const DialogTemplate kToolTemplate = [] {
    DialogTemplate d;
    d.caption = "Tool";
    d.cx = 120;
    d.cy = 40;
    d.items = {DlgEditText(kToolEdit, 10, 10, 100, 12)};
    return d;
}();
// FVIRTKEY makes the entry match the virtual key F5 rather than a character. The frame then gets
// kRefresh as a command.
const ACCEL kAccel[] = {{FVIRTKEY, VK_F5, kRefresh}};

// The two menus have no item id in common, so finding 4511 and missing 4501 proves which of them a
// window carries.
constexpr UINT kMenuA = 450, kMenuB = 451;
const MenuTemplate kFirstMenu{{MenuPopup("&File", {MenuItem("&Open", 4501)})}};
const MenuTemplate kSecondMenu{{MenuPopup("&Edit", {MenuItem("&Undo", 4511)})}};

// Registers the resources during static initialisation, before any test runs. It must stand below
// the templates and menus, because objects in one source file are initialised in the order of
// their definitions.
struct Registrar {
    Registrar() {
        RegisterMenu("", kMenuA, &kFirstMenu);
        RegisterMenu("", kMenuB, &kSecondMenu);
        RegisterDialog("", kDlg, &kDialogTemplate);
        RegisterDialog("", kTool, &kToolTemplate);
    }
} registrar;

CWinApp theApp("WindowSession");

// The program's loop without blocking: pre-translation (accelerators,
// modeless dialogs), translation, dispatch.
void AppPump(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
        MSG m;
        // PeekMessage does not wait, so the pump returns when the queue is empty. Further rounds
        // pick up messages that have arrived since the last look.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            // PM_REMOVE has taken the quit message off the queue, so it is posted again for
            // whoever runs the outer loop. The return is needed as well, since this loop would
            // otherwise read its own posted message again and again.
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                return;
            }
            // A message taken by an accelerator or a modeless dialog must not be dispatched too,
            // or the key would act twice.
            if (!theApp.PreTranslateMessage(&m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }
}

// Runs a script once, when the next modal run has shown its dialog; the
// input it makes is then read by that run.
void WhenRunning(std::function<void()> script) {
    SetModalHook([script = std::move(script)](HWND) {
        // Clearing the hook can destroy this lambda along with the script it holds, so the script
        // is copied to a local first. The hook is cleared before the call, so a dialog opened by
        // the script would not start it again.
        const auto run = script;
        SetModalHook(nullptr);
        run();
    });
}

// One recorded event: its name and up to five numbers whose meaning depends on the name. Numbers
// not given stay 0 and are compared as well, so {"text", id} matches only an event that recorded
// nothing more.
struct Seen {
    std::string what;
    std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
    bool operator==(const Seen& o) const {
        return what == o.what && a == o.a && b == o.b && c == o.c && d == o.d && e == o.e;
    }
};
// The test framework finds this operator through the type's namespace and prints events readably
// when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.what << "(" << s.a << "," << s.b << "," << s.c << "," << s.d << "," << s.e << ")";
}

class Recorder : public InputHandler {
public:
    using InputHandler::InputHandler;
    // Mouse events store button, x and y. KeyDown below stores kind, key, repeat count and
    // character in that order, and the expected lists in the tests follow the same layout.
    void MouseButtonDown(MouseEvent e) override { seen.push_back({"down", e.Button(), e.Position().X(), e.Position().Y()}); }
    void MouseButtonUp(MouseEvent e) override { seen.push_back({"up", e.Button(), e.Position().X(), e.Position().Y()}); }
    void MouseMove(MouseEvent e) override { seen.push_back({"move", e.Button(), e.Position().X(), e.Position().Y()}); }
    void KeyDown(KeyEvent e) override { seen.push_back({"key", e.Kind(), e.Key(), e.RepeatCount(), e.Character()}); }
    std::vector<Seen> seen;
};

// The shell's view windows take the mouse messages themselves and raise
// the library's events in library coordinates.
class SessionView : public ViewWindow {
public:
    SessionView(CWnd* parent) : ViewWindow(parent, 0, 7) {}
    int resizes = 0;
    // The base call must stay, because it refits the world window to the new client shape. The
    // count alone would not keep the proportions that the resize test checks.
    int Resize(ResizeEvent e) override {
        ++resizes;
        return ViewWindow::Resize(e);
    }

protected:
    // The platform counts y down from the client top and the library up from the bottom. With a
    // client height of 200, a click on row 12 becomes y 188.
    void OnLButtonDown(UINT, CPoint p) { MouseButtonDown(MouseEvent(0, IntPoint(p.x, ClientArea().Top() - p.y))); }
    void OnLButtonUp(UINT, CPoint p) { MouseButtonUp(MouseEvent(0, IntPoint(p.x, ClientArea().Top() - p.y))); }
    // The library numbers the right button 2 and the left one 0.
    void OnRButtonDown(UINT, CPoint p) { MouseButtonDown(MouseEvent(2, IntPoint(p.x, ClientArea().Top() - p.y))); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SessionView, ViewWindow)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

class SessionFrame : public ChildAppWindow {
public:
    SessionFrame() : ChildAppWindow(nullptr, 0, 2) {
        // The table takes effect through PreTranslateMessage in AppPump. A message that is
        // dispatched without that step would not become a command.
        m_hAccelTable = CreateAcceleratorTable(kAccel, 1);
    }
    std::vector<UINT> commands;
    int resizes = 0, activations = 0, deactivations = 0;
    int Resize(ResizeEvent) override {
        ++resizes;
        return 1;
    }
    int Activate(WinEvent) override {
        ++activations;
        return 1;
    }
    int Deactivate(WinEvent) override {
        ++deactivations;
        return 1;
    }
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        // The id is noted before the base handles the command, so commands that the base does not
        // process are recorded too. The id sits in the low word.
        commands.push_back(LOWORD(wp));
        return ChildAppWindow::OnCommand(wp, lp);
    }
};

// Records the control events and leaves them without effect, apart from Done, which closes the
// dialog, and the horizontal bar, whose thumb follows its events. The tests compare the record
// after the run.
class SessionDialog : public DialogWindow {
public:
    explicit SessionDialog(CWnd* parent) : DialogWindow(parent, kDlg) {}
    std::vector<Seen> seen;
    int doneValue = 7;
    std::function<void()> onDone;
    // The bars attach to controls by id while the dialog object is being constructed. The base
    // class is constructed before these members, so the dialog and its controls already exist.
    VertScrollBar vbar{this, kVBar};
    HorizScrollBar hbar{this, kHBar};

    int ControlClicked(ControlEvent e) override {
        seen.push_back({"clicked", static_cast<std::int32_t>(e.Id()), e.Control() != nullptr});
        if (e.Id() == kDone) {
            // The callback runs before Close, while the dialog is still on screen, which lets a
            // test take its picture. OK and Cancel are recorded like other buttons and do not end
            // the run.
            if (onDone) onDone();
            Close(doneValue);
        }
        return 1;
    }
    int TextChanged(ControlEvent e) override {
        seen.push_back({"text", static_cast<std::int32_t>(e.Id())});
        return 1;
    }
    int FocusChanged(ControlEvent e) override {
        // The value is 1 when the control gains the focus and 0 when it loses it.
        seen.push_back({"focus", static_cast<std::int32_t>(e.Id()), e.Value()});
        return 1;
    }
    int SelectionChanged(ControlEvent e) override {
        seen.push_back({"select", static_cast<std::int32_t>(e.Id())});
        return 1;
    }
    int DoubleClickQuery(ControlEvent e) override {
        seen.push_back({"query", static_cast<std::int32_t>(e.Id())});
        // Answering 0 does not hold the double click back: DoubleClicked still follows, as the
        // modal test expects one of each.
        return 0;
    }
    int DoubleClicked(ControlEvent e) override {
        seen.push_back({"double", static_cast<std::int32_t>(e.Id())});
        return 1;
    }
    // Leaves the thumb where it is, unlike HScroll, so the next vertical event would start from
    // the same position.
    int VScroll(ScrollEvent e) override {
        seen.push_back({"vscroll", static_cast<std::int32_t>(e.ControlId()), static_cast<std::int32_t>(e.Kind()),
                        e.Position(), e.OldPosition(), static_cast<std::int32_t>(e.NoBar())});
        return 1;
    }
    int HScroll(ScrollEvent e) override {
        seen.push_back({"hscroll", static_cast<std::int32_t>(e.ControlId()), static_cast<std::int32_t>(e.Kind()),
                        e.Position(), e.OldPosition(), static_cast<std::int32_t>(e.NoBar())});
        // The receiver moves the thumb.
        hbar.SetThumbPos(e.Position());
        return 1;
    }
    int MouseButtonDown(MouseEvent e) override {
        seen.push_back({"down", e.Button(), e.Position().X(), e.Position().Y()});
        return 1;
    }
    int MouseMove(MouseEvent e) override {
        ++moves;
        // The modal loop reports idle time as a move with button -1 at the top left corner, which
        // in library coordinates is (0, client height). Both counts are kept, so a test can show
        // that no other moves occurred.
        if (e.Button() == -1 && e.Position() == IntPoint(0, ClientArea().Top())) ++idleMoves;
        return 1;
    }
    int KeyDown(KeyEvent e) override {
        seen.push_back({"key", e.Kind(), e.Key(), e.RepeatCount(), e.Character()});
        return 1;
    }
    int moves = 0, idleMoves = 0;
};

// One frame and one view serve the whole suite, while each test gets a new recorder. A test that
// changes size, menu, pointer or focus therefore has to leave the shared windows usable for the
// next.
class SessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        frame = new SessionFrame;
        // Set before any pumping, so that the application can route pre-translation to the frame
        // and its accelerators.
        theApp.m_pMainWnd = frame;
        window_test::SetClientSize(frame, 480, 320);
        frame->Show(0);
        view = new SessionView(frame);
        view->ChangeSize(Extent(300, 200));
        view->ChangePos(IntPoint(10, 20));
        AppPump();
    }
    static void TearDownTestSuite() {
        // The child view goes before its parent frame. The application's main window pointer is
        // cleared before the frame is deleted, so it does not point to a destroyed object.
        delete view;
        theApp.m_pMainWnd = nullptr;
        delete frame;
        view = nullptr;
        frame = nullptr;
    }
    void SetUp() override {
        recorder = std::make_unique<Recorder>(view);
        view->SetHandler(recorder.get());
        SetModalHook(nullptr);
        // The last key is remembered for all windows together. Without this reset, a Shift from an
        // earlier test could change the first key of the next one.
        ChildAppWindow::ResetPreviousKey();
    }
    void TearDown() override {
        // The view outlives the recorder, so it must let go of the pointer before the fixture
        // destroys the recorder.
        view->SetHandler(nullptr);
        SetModalHook(nullptr);
    }
    static SessionFrame* frame;
    static SessionView* view;
    std::unique_ptr<Recorder> recorder;
};
SessionFrame* SessionTest::frame = nullptr;
SessionView* SessionTest::view = nullptr;

TEST_F(SessionTest, ChildPositionsCountFromTheBottomOfTheParent) {
    RECT r;
    GetWindowRect(view->Handle(), &r);
    POINT bottomLeft{r.left, r.bottom};
    ScreenToClient(frame->Handle(), &bottomLeft);
    EXPECT_EQ(bottomLeft.x, 10);
    // The frame's client height is 320, so a bottom edge on client row 300 is 20 pixels up.
    // Positions place the child's lower left corner, not its upper left one.
    EXPECT_EQ(320 - bottomLeft.y, 20) << "20 pixels above the frame's client bottom";
    EXPECT_EQ(view->Size(), Extent(300, 200));
    const IntRect client = view->ClientArea();
    EXPECT_EQ(client.Left(), 0);
    EXPECT_EQ(client.Bottom(), 0);
    EXPECT_TRUE(view->ContainsPoint(0, 0));
    // The far corner still counts as inside: both right and top are inclusive, and x one further
    // is out.
    EXPECT_TRUE(view->ContainsPoint(client.Right(), client.Top()));
    EXPECT_FALSE(view->ContainsPoint(client.Right() + 1, 0));
    // The parent's frame rectangle, y from the bottom of the screen.
    const IntRect parent = view->ParentArea();
    RECT fr;
    GetWindowRect(frame->Handle(), &fr);
    EXPECT_EQ(parent.Top(), GetSystemMetrics(SM_CYSCREEN) - fr.top);
    EXPECT_EQ(parent.Bottom(), GetSystemMetrics(SM_CYSCREEN) - fr.bottom);
    EXPECT_EQ(view->GetParentWindow(), frame);
    EXPECT_EQ(view->ChangeSize(Extent(300, 200)), Extent(300, 200)) << "unchanged: no resize";
}

TEST_F(SessionTest, MouseEventsReachTheHandlerInLibraryCoordinates) {
    const int h = view->ClientArea().Top();
    SimulateMouse(view->Handle(), WM_LBUTTONDOWN, 10, 12, MK_LBUTTON);
    SimulateMouse(view->Handle(), WM_LBUTTONUP, 11, 13, 0);
    // The lowest client row is h - 1 and becomes y 1, not 0, because the conversion subtracts the
    // row from the full height.
    SimulateMouse(view->Handle(), WM_RBUTTONDOWN, 0, h - 1, MK_RBUTTON);
    AppPump();
    const std::vector<Seen> expected{{"down", 0, 10, h - 12}, {"up", 0, 11, h - 13}, {"down", 2, 0, 1}};
    EXPECT_EQ(recorder->seen, expected);
}

// A window that takes the left button through the base's translation and
// paints a mark at every paint.
class TrackingWindow : public ChildAppWindow {
public:
    TrackingWindow(CWnd* parent, int kind) : ChildAppWindow(parent, WS_CHILD | WS_VISIBLE, kind) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // A true answer means that the base has turned the message into a mouse event. It must not
        // go on to the normal procedure as well, so 0 is returned at once.
        if (TranslateLeftButton(message, lParam)) return 0;
        return ChildAppWindow::WindowProc(message, wParam, lParam);
    }
    int MouseButtonDown(MouseEvent e) override { return Note("down", e); }
    int MouseMove(MouseEvent e) override { return Note("move", e); }
    int MouseButtonUp(MouseEvent e) override { return Note("up", e); }
    int Paint(PaintEvent) override {
        ++paints;
        PaintText("PAINTED", IntPoint(2, 2));
        return 1;
    }
    std::vector<Seen> seen;
    int paints = 0;

private:
    int Note(const char* what, MouseEvent e) {
        seen.push_back({what, e.Button(), e.Position().X(), e.Position().Y()});
        return 1;
    }
};

TEST_F(SessionTest, TheLeftButtonDragsWithCaptureAndEveryRepaintPaints) {
    TrackingWindow w(frame, 4);
    w.ChangeSize(Extent(200, 150));
    w.ChangePos(IntPoint(250, 10));
    w.Show(0);
    AppPump();
    const int h = w.ClientArea().Top();
    // Moves count only while the button is down; the release frees the mouse.
    SimulateMouse(w.Handle(), WM_MOUSEMOVE, 3, 3);
    SimulateMouse(w.Handle(), WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
    SimulateMouse(w.Handle(), WM_MOUSEMOVE, 20, 30, MK_LBUTTON);
    SimulateMouse(w.Handle(), WM_LBUTTONUP, 40, 50);
    SimulateMouse(w.Handle(), WM_MOUSEMOVE, 60, 70);
    AppPump();
    const std::vector<Seen> expected{{"down", 0, 5, h - 6}, {"move", 0, 20, h - 30}, {"up", 0, 40, h - 50}};
    EXPECT_EQ(w.seen, expected);
    EXPECT_EQ(GetCapture(), nullptr);
    // An invalidated window is erased and drawn again by its Paint.
    const int before = w.paints;
    HDC dc = GetDC(w.Handle());
    const RECT all{0, 0, 200, 150};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // Painting the client area white by hand removes the text of earlier paints. Dark pixels found
    // afterwards can then come only from the repaint that follows.
    FillRect(dc, &all, white);
    DeleteObject(white);
    ReleaseDC(w.Handle(), dc);
    InvalidateRect(w.Handle(), nullptr, TRUE);
    AppPump();
    EXPECT_GT(w.paints, before);
    int dark = 0;
    dc = GetDC(w.Handle());
    // The text sits at library point (2, 2), so it is looked for in the bottom 20 platform rows.
    for (int y = h - 20; y < h; ++y)
        for (int x = 0; x < 80; ++x) dark += GetPixel(dc, x, y) == RGB(0, 0, 0);
    ReleaseDC(w.Handle(), dc);
    EXPECT_GT(dark, 10) << "the text of the paint";
}

TEST_F(SessionTest, PlaceAtPutsTheFrameCornerOnAnotherWindowsClientPoint) {
    // A child, and a window of its own (kind 3 is overlapped) owned by the
    // view: both land on the view's client point.
    for (int kind : {4, 3}) {
        TrackingWindow w(view, kind);
        w.ChangeSize(Extent(80, 60));
        // The point is in the target's client pixels with y counting down from its top, unlike
        // ChangePos, which counts up from the parent's bottom. The check below reads it back in
        // the same direction.
        w.PlaceAt(*view, 30, 40);
        RECT r;
        GetWindowRect(w.Handle(), &r);
        POINT p{r.left, r.top};
        ScreenToClient(view->Handle(), &p);
        EXPECT_EQ(p.x, 30) << kind;
        EXPECT_EQ(p.y, 40) << kind;
    }
}

TEST_F(SessionTest, KeyTranslationTable) {
    const struct {
        UINT vk;
        bool afterShift;
        int key, character;  // -1: no KeyDown
    } table[] = {
        {VK_LEFT, false, VK_LEFT, 0},  {VK_UP, false, VK_UP, 0},     {VK_RIGHT, false, VK_RIGHT, 0},
        {VK_DOWN, false, VK_DOWN, 0},  {VK_F2, false, VK_F2, 0},     {VK_F3, false, VK_F3, 0},
        {VK_F4, false, VK_F4, 0},      {VK_F5, false, VK_F5, 0},     {VK_F7, false, VK_F7, 0},
        {VK_F10, false, VK_F10, 0},    {VK_F1, false, -1, -1},       {VK_F6, false, -1, -1},
        {VK_F8, false, -1, -1},        {VK_F9, false, -1, -1},       {'A', false, 'A', 'A'},
        {'8', false, '8', '8'},        {'8', true, '*', '*'},        {VK_OEM_PLUS, false, '=', '='},
        {VK_OEM_PLUS, true, '+', '+'}, {VK_NUMPAD0, false, '0', '0'}, {VK_NUMPAD9, false, '9', '9'},
        {VK_SHIFT, false, -1, -1},     {VK_RETURN, false, '\r', '\r'}, {VK_HOME, false, -1, -1},
    };
    for (const auto& row : table) {
        recorder->seen.clear();
        // The preceding key decides between plain and shifted characters. Shift is sent to make
        // the shifted case, and Escape to overwrite whatever the previous row left behind.
        if (row.afterShift) SendMessage(view->Handle(), WM_KEYDOWN, VK_SHIFT, MAKELPARAM(1, 0));
        else SendMessage(view->Handle(), WM_KEYDOWN, VK_ESCAPE, MAKELPARAM(1, 0));
        // Drops any event caused by the preparing key, so that exactly one event can be demanded
        // for the key under test.
        recorder->seen.clear();
        // The low word of the last argument is the repeat count, which must arrive as 3 in the
        // event. SendMessage delivers directly, so no pumping is needed.
        SendMessage(view->Handle(), WM_KEYDOWN, row.vk, MAKELPARAM(3, 0));
        if (row.key < 0) {
            EXPECT_TRUE(recorder->seen.empty()) << "vk " << row.vk;
            continue;
        }
        ASSERT_EQ(recorder->seen.size(), 1u) << "vk " << row.vk;
        EXPECT_EQ(recorder->seen[0], (Seen{"key", 0, row.key, 3, row.character})) << "vk " << row.vk;
    }
    // Home was the last row and raised no event, yet it is remembered. The key memory is updated
    // even for keys that the translation drops.
    EXPECT_EQ(ChildAppWindow::PreviousKey(), static_cast<std::uint32_t>(VK_HOME)) << "one memory for every window";
}

TEST_F(SessionTest, TypedKeysAsAUserPressesThem) {
    // Simulated keys go to the window with the focus, so without this the view would not receive
    // them.
    SetFocus(view->Handle());
    SimulateKey(VK_SHIFT, true);
    SimulateKeyPress('8');
    SimulateKey(VK_SHIFT, false);
    SimulateKeyPress('8');
    SimulateKeyPress(VK_F10);  // arrives as a system key, once
    SimulateKeyPress(VK_F1);
    AppPump();
    // Shift turns the first 8 into '*', and the second comes after its release. F1 is typed too
    // but has no translation, so four key presses give three events.
    const std::vector<Seen> expected{{"key", 0, '*', 1, '*'}, {"key", 0, '8', 1, '8'}, {"key", 0, VK_F10, 1, 0}};
    EXPECT_EQ(recorder->seen, expected);
}

TEST_F(SessionTest, ResizesRefitTheViewAndMinimisingRaisesNone) {
    const int before = view->resizes;
    // A square world in a client area about twice as wide as high has to be widened to keep its
    // proportions. The check compares the two ratios, not fixed numbers.
    view->SetWorldWindow(Rect2d(0, 0, 100, 100));
    view->ChangeSize(Extent(400, 200));
    AppPump();
    EXPECT_GT(view->resizes, before);
    EXPECT_NEAR(view->GetWorldWindow().Width() / view->GetWorldWindow().Height(),
                static_cast<double>(view->ClientArea().Right()) / view->ClientArea().Top(), 1e-9);
    // Puts back the size that other tests of the shared view expect.
    view->ChangeSize(Extent(300, 200));
    const int frameBefore = frame->resizes;
    frame->Show(2);
    AppPump();
    EXPECT_EQ(frame->resizes, frameBefore) << "a minimised window gets no Resize";
    frame->Show(0);
    AppPump();
    EXPECT_GT(frame->resizes, frameBefore);
}

TEST_F(SessionTest, AModalDialogRunsItsOwnLoopUntilClose) {
    auto dlg = std::make_unique<SessionDialog>(view);
    ASSERT_NE(dlg->Handle(), nullptr);
    EXPECT_FALSE(dlg->IsVisible()) << "made hidden, shown by Execute";
    ListBox list(dlg.get(), kListId);
    for (const char* s : {"alpha", "beta", "gamma"}) list.AddString(s);
    dlg->vbar.SetRange(ScrollRange(0, 50));
    // The thumb starts at the maximum, so the line-down step later on would reach 51 and has to be
    // held at 50.
    dlg->vbar.SetThumbPos(50);
    dlg->hbar.SetRange(ScrollRange(0, 100));
    dlg->hbar.SetThumbPos(20);
    // The page step belongs to the class and not to one bar, so it holds for other horizontal bars
    // too.
    HorizScrollBar::SetPageStep(10);
    bool ancestorsDisabled = false;
    int clientHeight = 0;
    HWND h = dlg->Handle();
    // The script runs when the dialog is already visible. Its checks are made at once, while the
    // simulated and posted input waits in the queue until the modal loop reads it.
    WhenRunning([&] {
        ancestorsDisabled = !IsWindowEnabled(view->Handle()) && !IsWindowEnabled(frame->Handle());
        EXPECT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(dlg->Result(), DialogWindow::kRunning);
        // Saved now for the later comparison of the click at (2, 3), whose library y is this
        // height less 3.
        clientHeight = dlg->ClientArea().Top();
        HWND edit = GetDlgItem(h, kEditId), listBox = GetDlgItem(h, kListId);
        HWND bar = GetDlgItem(h, kHBar), vbar = GetDlgItem(h, kVBar);
        SetFocus(edit);
        SimulateText("12");
        SimulateKeyPress(VK_RETURN);  // neither key ends the dialog
        SimulateKeyPress(VK_ESCAPE);
        // A double click arrives as press, release, double-click press and release. The four
        // messages must give one selection, one query and one double click, all on the first
        // entry, "alpha".
        SimulateMouse(listBox, WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
        SimulateMouse(listBox, WM_LBUTTONUP, 10, 5, 0);
        SimulateMouse(listBox, WM_LBUTTONDBLCLK, 10, 5, MK_LBUTTON);
        SimulateMouse(listBox, WM_LBUTTONUP, 10, 5, 0);
        HWND apply = GetDlgItem(h, kApply), two = GetDlgItem(h, kRadioTwo);
        SimulateMouse(apply, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        SimulateMouse(apply, WM_LBUTTONUP, 5, 5, 0);
        SimulateMouse(two, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        SimulateMouse(two, WM_LBUTTONUP, 5, 5, 0);
        SimulateMouse(h, WM_LBUTTONDOWN, 2, 3, MK_LBUTTON);
        SimulateMouse(h, WM_LBUTTONUP, 2, 3, 0);
        // The last argument of a scroll message is the handle of its bar. The track message
        // further down passes 0 instead, which stands for a scroll without a bar control.
        PostMessage(h, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(vbar));
        PostMessage(h, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(vbar));
        PostMessage(h, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
        PostMessage(h, WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar));
        PostMessage(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 250), reinterpret_cast<LPARAM>(bar));
        PostMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0);
        // The repeat count is in the low word. The high word 0x1000 arrives as the event's kind
        // together with the character, while 0x0080 gives kind 0 and no character.
        PostMessage(h, WM_KEYDOWN, 'Q', MAKELPARAM(2, 0x1000));
        PostMessage(h, WM_KEYDOWN, 'R', MAKELPARAM(1, 0x0080));
        // Messages of other windows are dispatched by the dialog's loop.
        PostMessage(frame->Handle(), WM_NULL, 0, 0);
        PostMessage(frame->Handle(), WM_NULL, 0, 0);
        // Done has to be the last input, because Close ends the run and the messages before it
        // must have been handled by then.
        HWND done = GetDlgItem(h, kDone);
        SimulateMouse(done, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        SimulateMouse(done, WM_LBUTTONUP, 5, 5, 0);
    });
    dlg->onDone = [&] {
        std::string error;
        EXPECT_TRUE(SaveWindowImage(dlg->Handle(), (std::filesystem::current_path() / "dialog.png").string(), &error))
            << error;
    };
    const int result = dlg->Execute(0);

    EXPECT_EQ(result, 7);
    EXPECT_EQ(dlg->Result(), 7) << "Close(v) gives result v";
    EXPECT_TRUE(ancestorsDisabled);
    EXPECT_TRUE(IsWindowEnabled(view->Handle()));
    EXPECT_TRUE(IsWindowEnabled(frame->Handle()));
    EXPECT_FALSE(dlg->IsVisible());
    EXPECT_GE(dlg->idleMoves, 2) << "a mouse move with no button at (0, client height) after dispatched messages";
    EXPECT_EQ(dlg->idleMoves, dlg->moves) << "no other mouse moves were made";

    // Despite its name this returns how many times the event occurred, so the comparisons with 1
    // also rule out duplicates.
    auto has = [&](const Seen& s) { return std::count(dlg->seen.begin(), dlg->seen.end(), s); };
    EXPECT_EQ(has({"text", kEditId}), 2) << "two typed characters";
    // The edit's focus comes and goes in turn.
    std::vector<std::int32_t> focus;
    for (const Seen& f : dlg->seen)
        if (f.what == "focus" && f.a == kEditId) focus.push_back(f.b);
    ASSERT_GE(focus.size(), 2u);
    // Gains and losses must alternate whichever came first. A list starting with 1 has to read 1,
    // 0, 1, 0, and one starting with 0 the reverse.
    for (std::size_t i = 0; i < focus.size(); ++i) EXPECT_EQ(focus[i], focus[0] == 1 ? (i + 1) % 2 : i % 2);
    EXPECT_EQ(focus.back(), 0) << "the list took the focus last";
    EXPECT_EQ(has({"clicked", IDOK, 1}), 1) << "Enter clicks OK, which ends nothing";
    EXPECT_EQ(has({"clicked", IDCANCEL, 1}), 1);
    EXPECT_EQ(has({"select", kListId}), 1);
    EXPECT_EQ(has({"query", kListId}), 1);
    EXPECT_EQ(has({"double", kListId}), 1);
    EXPECT_EQ(has({"clicked", kApply, 1}), 1);
    EXPECT_EQ(has({"clicked", kRadioTwo, 1}), 1);
    EXPECT_EQ(has({"clicked", kDone, 1}), 1);
    EXPECT_EQ(has({"down", 0, 2, clientHeight - 3}), 1) << "y counts up from the client bottom";
    // Scroll kinds and positions: line down at the maximum stays at it, the
    // end of a scroll is a thumb position only for the horizontal bar.
    EXPECT_EQ(has({"vscroll", kVBar, 2, 50, 50, 0}), 1);
    // Counts all events of the vertical bar, whatever their numbers, so that an event raised by
    // the end of the scroll would be noticed.
    EXPECT_EQ(std::count_if(dlg->seen.begin(), dlg->seen.end(),
                            [](const Seen& s) { return s.what == "vscroll" && s.a == kVBar; }),
              1);
    EXPECT_EQ(has({"hscroll", kHBar, 0, 20, 20, 0}), 1);
    EXPECT_EQ(has({"hscroll", kHBar, 1, 30, 20, 0}), 1) << "page step 10";
    // The message asked for 250, but the range ends at 100. The old position is 30 because HScroll
    // moved the thumb after the page step.
    EXPECT_EQ(has({"hscroll", kHBar, 0, 100, 30, 0}), 1) << "the thumb position clamped to the range";
    // The 5 sent with the track message is not passed on: without a bar, id and both positions are
    // 0.
    EXPECT_EQ(has({"vscroll", 0, 3, 0, 0, 1}), 1) << "no bar";
    EXPECT_EQ(has({"key", 0x1000, 'Q', 2, 'Q'}), 1);
    EXPECT_EQ(has({"key", 0, 'R', 1, 0}), 1);

    // The controls kept what the user did.
    char text[16];
    EXPECT_EQ(Edit(dlg.get(), kEditId).GetText(text, sizeof text), 2);
    EXPECT_STREQ(text, "12");
    EXPECT_TRUE(list.GetSelectedText(text, sizeof text));
    EXPECT_STREQ(text, "alpha");
    EXPECT_EQ(RadioButton(dlg.get(), kRadioTwo).IsChecked(), 1);
    EXPECT_EQ(RadioButton(dlg.get(), kRadioOne).IsChecked(), 0);
    EXPECT_EQ(dlg->hbar.GetThumbPos(), 100);

    // One object runs many times.
    dlg->doneValue = 3;
    dlg->onDone = nullptr;
    WhenRunning([&] {
        HWND done = GetDlgItem(h, kDone);
        SimulateMouse(done, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        SimulateMouse(done, WM_LBUTTONUP, 5, 5, 0);
    });
    EXPECT_EQ(dlg->Execute(0), 3);
    EXPECT_EQ(dlg->Result(), 3);
    dlg.reset();
    AppPump();
}

// Issue 6: the modal loop passes a quit message on instead of dropping it.
TEST_F(SessionTest, AQuitMessageEndsTheRunAndIsPostedAgain) {
    SessionDialog dlg(frame);
    WhenRunning([] { PostQuitMessage(5); });
    dlg.Execute(0);
    // The run ended without Close, so the result keeps its running mark. The caller can tell a
    // quit from a normal end by this.
    EXPECT_EQ(dlg.Result(), DialogWindow::kRunning) << "no result was stored";
    EXPECT_TRUE(IsWindowEnabled(frame->Handle()));
    MSG m;
    // Besides proving that the message was posted again, this removes it. Left in the queue, it
    // would make AppPump return early in the tests that follow.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);
}

// Issue 6: every disabled ancestor is enabled again, however many.
TEST_F(SessionTest, EveryAncestorOfALongChainIsEnabledAgain) {
    std::vector<std::unique_ptr<ChildAppWindow>> chain;
    CWnd* parent = frame;
    for (int i = 0; i < 25; ++i) {
        // Each window is the child of the one before it, so the dialog's parent is 25 levels below
        // the frame. With the frame that makes the 26 windows counted as disabled during the run.
        chain.push_back(std::make_unique<ChildAppWindow>(parent, 0, 7));
        parent = chain.back().get();
    }
    SessionDialog dlg(parent);
    int disabled = 0;
    WhenRunning([&] {
        for (auto& w : chain) disabled += !IsWindowEnabled(w->Handle());
        disabled += !IsWindowEnabled(frame->Handle());
        HWND done = GetDlgItem(dlg.Handle(), kDone);
        SimulateMouse(done, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        SimulateMouse(done, WM_LBUTTONUP, 5, 5, 0);
    });
    EXPECT_EQ(dlg.Execute(0), 7);
    EXPECT_EQ(disabled, 26);
    for (auto& w : chain) EXPECT_TRUE(IsWindowEnabled(w->Handle()));
    EXPECT_TRUE(IsWindowEnabled(frame->Handle()));
}

TEST_F(SessionTest, AModelessDialogSeesItsKeysBeforeTheFramesAccelerators) {
    ModeLessDialog tool(frame, kTool);
    EXPECT_FALSE(tool.IsModal());
    // Execute returns at once without a loop of its own, so the dialog's input is handled by
    // AppPump like that of other windows.
    EXPECT_EQ(tool.Execute(0), 0) << "only shown";
    EXPECT_TRUE(tool.IsVisible());
    EXPECT_EQ(tool.Result(), 0);
    frame->commands.clear();
    SetFocus(GetDlgItem(tool.Handle(), kToolEdit));
    SimulateKeyPress(VK_F5);
    SimulateText("ab");
    SimulateKeyPress(VK_TAB);
    AppPump();
    EXPECT_TRUE(frame->commands.empty()) << "the dialog took F5";
    char text[8];
    // Exactly the two typed letters are in the field, so neither F5 nor Tab has left a character
    // there.
    EXPECT_EQ(Edit(&tool, kToolEdit).GetText(text, sizeof text), 2);
    // With the focus in the frame's own view the accelerator works.
    SetActiveWindow(frame->Handle());
    SetFocus(view->Handle());
    SimulateKeyPress(VK_F5);
    AppPump();
    EXPECT_EQ(std::count(frame->commands.begin(), frame->commands.end(), kRefresh), 1);
    tool.Hide();
}

TEST_F(SessionTest, ActivationRaisesActivateAndDeactivate) {
    // The frame is shared and may have been activated by earlier tests, so the counts are compared
    // with their values at this point.
    const int a = frame->activations, d = frame->deactivations;
    ModeLessDialog tool(frame, kTool);
    tool.Execute(0);
    SetActiveWindow(tool.Handle());
    AppPump();
    SetActiveWindow(frame->Handle());
    AppPump();
    EXPECT_GT(frame->deactivations, d);
    EXPECT_GT(frame->activations, a);
}

TEST_F(SessionTest, ChangeMenuReplacesAnExistingMenuBarOnly) {
    Menu second(kMenuB);
    EXPECT_EQ(view->ChangeMenu(&second), 0);
    EXPECT_EQ(GetMenu(view->Handle()), nullptr) << "a window without a menu bar gets none";
    SetMenu(frame->Handle(), LoadMenu(nullptr, MAKEINTRESOURCE(kMenuA)));
    EXPECT_EQ(frame->ChangeMenu(&second), 0);
    HMENU bar = GetMenu(frame->Handle());
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(FindMenuItem(bar, 4511, nullptr), nullptr);
    EXPECT_EQ(FindMenuItem(bar, 4501, nullptr), nullptr);
    // The bar is detached before it is destroyed, so that the shared frame is not left with a dead
    // handle and later tests find it without a menu.
    SetMenu(frame->Handle(), nullptr);
    DestroyMenu(bar);
}

TEST_F(SessionTest, PointersPickTheirCursors) {
    Pointer wait(Pointer::Hourglass), odd(99);
    EXPECT_EQ(view->ChangePointer(&wait), nullptr);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(view->GetPointer(), &wait);
    EXPECT_EQ(view->ChangePointer(&odd), &wait);
    EXPECT_EQ(GetCursor(), nullptr) << "an unknown kind gives no cursor";
    Pointer missing = Pointer::FromResource(31999);
    view->ChangePointer(&missing);
    EXPECT_EQ(GetCursor(), nullptr);
    // The pointer objects are locals and the view is shared, so it has to drop the last one before
    // the test ends.
    EXPECT_EQ(view->ChangePointer(nullptr), &missing);
    // ShowCursor returns the count after the change, so one is taken off to get the value before
    // it, and the next call undoes the step. From 0 the calls give 1 and then 0.
    const int shown = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    wait.Hide();
    EXPECT_TRUE(wait.IsHidden());
    // After Hide the count is one below shown, so adding one must return shown itself. The
    // ShowCursor(FALSE) that follows takes this step back, so that wait.Show() meets the state
    // that Hide left.
    EXPECT_EQ(ShowCursor(TRUE), shown) << "Hide took one off the count";
    ShowCursor(FALSE);
    wait.Show();
    EXPECT_FALSE(wait.IsHidden());
}

// Stands last because it also checks for dialog.png, which the modal dialog test writes. That test
// must have run first with the same working directory.
TEST_F(SessionTest, ZScreenshotOfTheWindow) {
    Palette palette;
    palette.SetColor(3, RGB(200, 0, 0));
    palette.SetColor(6, RGB(0, 140, 0));
    window_test::Fill(view->Handle(), RGB(255, 255, 255));
    {
        // The device lives in a scope of its own, so the view has its own pen back before the
        // picture is taken.
        ScreenDevice device(view, &palette);
        device.SetPenByCode(1, 1, 1);
        device.DrawEllipse(150, 100, 250, 100, 0, 1, 60, 100, 0);
        device.SetPenByCode(4, 0, 2);
        device.DrawLine(10, 100, 290, 100, 0);
        device.DrawLine(150, 10, 150, 190, 0);
        device.SetPenByCode(1, 0, 1);
        device.DrawMarker(150, 100, 0);
    }
    const std::string file = (std::filesystem::current_path() / "window.png").string();
    std::string error;
    ASSERT_TRUE(SaveWindowImage(frame->Handle(), file, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::current_path() / "dialog.png"));
}

}  // namespace
