// The window layer on a desktop as a user has it (a private Xvfb with the
// openbox window manager), driven by real X input (xdotool) from a second
// thread while the program's own modal loops run: dialogs opened from a
// dialog's button, drop-down lists inside dialogs, and where frames land.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/Afx.h"
#include "platform/win/testing/Desktop.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;

namespace {

// Before any window: Qt connects to the display it finds at its start.
xtest::Desktop g_desktop;

CWinApp theApp("DesktopTest");

constexpr int kMore = 100, kField = 101, kCombo = 102, kColour = 103;

// Where each control of each modal dialog shown lies, from the client
// area's top left, as the layer laid it out: the X position of a window is
// the manager's to choose, its layout inside is the layer's.
struct Layouts {
    std::mutex m;
    std::map<std::string, std::map<int, POINT>> centres;
    std::vector<HWND> shown;
    void Note(HWND dialog) {
        {
            std::lock_guard lock(m);
            shown.push_back(dialog);
        }
        char caption[128] = {};
        GetWindowText(dialog, caption, sizeof caption);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        std::map<int, POINT> c;
        std::vector<int> ids{IDOK, IDCANCEL, IDYES, IDNO, kMore, kField, kCombo, kColour};
        for (int i = 0; i < 40; ++i) ids.push_back(kColorButtonFirstId + i);
        for (int id : ids)
            if (HWND h = GetDlgItem(dialog, id)) {
                RECT r;
                GetWindowRect(h, &r);
                c[id] = POINT{(r.left + r.right) / 2 - origin.x, (r.top + r.bottom) / 2 - origin.y};
            }
        std::lock_guard lock(m);
        centres[caption] = c;
    }
    bool Centre(const std::string& caption, int id, POINT* p) {
        std::lock_guard lock(m);
        auto d = centres.find(caption);
        if (d == centres.end()) return false;
        auto c = d->second.find(id);
        if (c == d->second.end()) return false;
        *p = c->second;
        return true;
    }
} g_layouts;

// A click on a control of the dialog titled `caption`, through the X server.
bool ClickControl(const std::string& caption, int id) {
    const auto w = g_desktop.WaitWindow(caption, 5000);
    POINT p;
    if (!w || !xtest::WaitFor([&] { return g_layouts.Centre(caption, id, &p); }, 5000)) return false;
    return g_desktop.Click(w->x + p.x, w->y + p.y);
}

DialogTemplate Template(const std::string& caption, bool combo) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.caption = caption;
    t.cx = 200;
    t.cy = 90;
    t.items = {DlgEditText(kField, 10, 10, 100, 12, WS_TABSTOP), DlgPushButton("More...", kMore, 120, 10, 60, 14, WS_TABSTOP),
               DlgDefPushButton("OK", IDOK, 40, 68, 50, 14, WS_TABSTOP), DlgPushButton("Cancel", IDCANCEL, 110, 68, 50, 14, WS_TABSTOP)};
    if (combo) t.items.push_back(DlgComboBox(kCombo, 10, 32, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
    return t;
}

// The inner dialog: a second-level modal window, as a font or colour
// choice opened from a property dialog.
class Inner : public CDialog {
public:
    Inner() {
        tmpl_ = Template("Inner Choice", false);
        m_lpDialogTemplate = &tmpl_;
    }

private:
    DialogTemplate tmpl_;
};

// The outer dialog: OK refuses an empty field with a box (as a value check
// does), More... opens the inner dialog.
class Outer : public CDialog {
public:
    explicit Outer(bool combo) {
        tmpl_ = Template("Outer Setup", combo);
        m_lpDialogTemplate = &tmpl_;
    }
    int innerResult = 0;
    std::string text;
    int comboPick = -2;
    BOOL OnInitDialog() override {
        if (HWND c = ::win::GetDlgItem(m_hWnd, kCombo)) {
            for (const char* s : {"Solid", "Dashed", "Dotted"}) ::win::SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            ::win::SendMessage(c, CB_SETCURSEL, 0, 0);
        }
        return CDialog::OnInitDialog();
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        if (id == kMore && code == static_cast<int>(CN_COMMAND) && !extra && !info) {
            Inner inner;
            inner.m_pParentWnd = this;
            innerResult = static_cast<int>(inner.DoModal());
            return TRUE;
        }
        return CDialog::OnCmdMsg(id, code, extra, info);
    }
    void OnOK() override {
        char buf[64] = {};
        ::win::GetDlgItemText(m_hWnd, kField, buf, sizeof buf);
        if (!buf[0]) {
            AfxMessageBox("Please enter a number.", MB_ICONEXCLAMATION | MB_OK);
            return;
        }
        text = buf;
        if (HWND c = ::win::GetDlgItem(m_hWnd, kCombo)) comboPick = static_cast<int>(::win::SendMessage(c, CB_GETCURSEL, 0, 0));
        CDialog::OnOK();
    }

private:
    DialogTemplate tmpl_;
};

// A property dialog with a colour button, as a report control's.
class ColourHost : public CDialog {
public:
    ColourHost() {
        tmpl_.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
        tmpl_.caption = "Colour Host";
        tmpl_.cx = 160;
        tmpl_.cy = 60;
        tmpl_.items = {DlgPushButton("", kColour, 10, 10, 60, 14, WS_TABSTOP),
                       DlgDefPushButton("OK", IDOK, 20, 40, 50, 14, WS_TABSTOP),
                       DlgPushButton("Cancel", IDCANCEL, 90, 40, 50, 14, WS_TABSTOP)};
        m_lpDialogTemplate = &tmpl_;
    }
    BOOL OnInitDialog() override {
        button.SubclassDlgItem(kColour, this);
        button.SetColor(RGB(0, 0, 0));
        return CDialog::OnInitDialog();
    }
    CBCGPColorButton button;
    COLORREF chosen = 0;
    void OnOK() override {
        chosen = button.GetColor();
        CDialog::OnOK();
    }

private:
    DialogTemplate tmpl_;
};

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        SetModalHook([](HWND d) { g_layouts.Note(d); });
        if (!frame_) {
            frame_ = new CFrameWnd;
            ASSERT_TRUE(frame_->Create(nullptr, "Desktop Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
            theApp.m_pMainWnd = frame_;
            frame_->ShowWindow(SW_SHOW);
            ASSERT_TRUE(wintest::PumpUntil([] { return g_desktop.Find("Desktop Main").has_value(); }, 30000));
        }
    }
    void TearDown() override { SetModalHook(nullptr); }

    // Runs the dialog modally here while `user` acts on the desktop. A
    // dialog that the user's input could not end is cancelled by message, the
    // newest first, so that a fault fails the test instead of hanging it.
    INT_PTR RunWith(CDialog& dlg, const std::function<void()>& user) {
        std::atomic<bool> done{false};
        std::thread t([&] {
            user();
            for (int i = 0; i < 40 && !done; ++i) {
                std::vector<HWND> open;
                {
                    std::lock_guard lock(g_layouts.m);
                    open = g_layouts.shown;
                }
                for (auto it = open.rbegin(); it != open.rend(); ++it)
                    if (IsWindow(*it)) {
                        PostMessage(*it, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                        break;
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
        const INT_PTR r = dlg.DoModal();
        done = true;
        t.join();
        std::lock_guard lock(g_layouts.m);
        g_layouts.shown.clear();
        return r;
    }
    static CFrameWnd* frame_;
};
CFrameWnd* Desktop::frame_ = nullptr;

// Notes a fault with the screen as it was (a PNG beside the test, for the
// person who reads the failure).
void Fault(std::vector<std::string>& faults, const std::string& what) {
    faults.push_back(what);
    xtest::SavePng(g_desktop.Grab(), "desktop-fault-" + std::to_string(faults.size()) + ".png");
}

// The screen once it has stopped changing (the manager and the program
// have drawn what they were drawing).
xtest::ScreenImage Settled() {
    xtest::ScreenImage last = g_desktop.Grab();
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        xtest::ScreenImage now = g_desktop.Grab();
        if (now.pixels == last.pixels) break;
        last = std::move(now);
    }
    return last;
}

// The share of the pixels inside r that differ between two shots.
double Changed(const xtest::ScreenImage& a, const xtest::ScreenImage& b, const xtest::Rect& r) {
    int n = 0, all = 0;
    for (int y = std::max(0, r.top); y < r.bottom && y < a.height; ++y)
        for (int x = std::max(0, r.left); x < r.right && x < a.width; ++x, ++all) n += a.At(x, y) != b.At(x, y);
    return all ? static_cast<double>(n) / all : 0.0;
}

// A box or dialog that shows stays until it is answered, and goes then.
bool Shown(const std::string& caption) { return g_desktop.WaitWindow(caption, 5000).has_value(); }
bool Gone(const std::string& caption) { return g_desktop.WaitGone(caption, 5000); }

TEST_F(Desktop, ABoxRaisedByAClickInsideADialogAnswersItsButtonReturnEscAndSpace) {
    // A box opened from a button of a modal dialog took none of
    // its own input; only the manager's close box ended it.
    Outer dlg(false);
    std::vector<std::string> faults;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) Fault(faults, what);
    };
    const INT_PTR r = RunWith(dlg, [&] {
        if (!Shown("Outer Setup")) return faults.push_back("the dialog never showed");
        const struct {
            const char* how;
            std::function<bool()> answer;
        } answers[] = {
            {"a click on its OK", [] { return ClickControl("DesktopTest", IDOK); }},
            {"Return", [] { return g_desktop.Key("Return"); }},
            {"Esc", [] { return g_desktop.Key("Escape"); }},
            {"Space", [] { return g_desktop.Key("space"); }},
        };
        for (const auto& a : answers) {
            // OK with the field empty, clicked: the refusal box.
            const xtest::ScreenImage under = Settled();
            check(ClickControl("Outer Setup", IDOK), "no click on the dialog's OK");
            if (!Shown("DesktopTest")) {
                Fault(faults, std::string("no box for the empty field (before ") + a.how + ")");
                break;
            }
            // The screen shows the box, its title bar included, and after the
            // answer what it showed before.
            const auto box = g_desktop.Find("DesktopTest");
            const xtest::Rect frame{box->x - box->frameLeft, box->y - box->frameTop, box->x + box->width + box->frameRight,
                                    box->y + box->height + box->frameBottom};
            check(xtest::WaitFor([&] { return Changed(under, g_desktop.Grab(), frame) > 0.3; }, 3000),
                  std::string("the screen does not show the box (before ") + a.how + ")");
            a.answer();
            check(Gone("DesktopTest"), std::string("the box stays after ") + a.how);
            check(g_desktop.Find("Outer Setup").has_value(), std::string("the dialog went with the box after ") + a.how);
            // (The dialog under it may show its focus elsewhere now.)
            check(xtest::WaitFor([&] { return Changed(under, g_desktop.Grab(), frame) < 0.15; }, 3000),
                  std::string("the screen still shows the box after ") + a.how);
        }
        // The inner dialog from the More... button: each of its ways out.
        const struct {
            const char* how;
            std::function<bool()> answer;
        } inner[] = {
            {"a click on its OK", [] { return ClickControl("Inner Choice", IDOK); }},
            {"a click on its Cancel", [] { return ClickControl("Inner Choice", IDCANCEL); }},
            {"Return", [] { return g_desktop.Key("Return"); }},
            {"Esc", [] { return g_desktop.Key("Escape"); }},
        };
        for (const auto& a : inner) {
            check(ClickControl("Outer Setup", kMore), "no click on More...");
            if (!Shown("Inner Choice")) {
                faults.push_back(std::string("no inner dialog (before ") + a.how + ")");
                break;
            }
            a.answer();
            check(Gone("Inner Choice"), std::string("the inner dialog stays after ") + a.how);
            check(g_desktop.Find("Outer Setup").has_value(), std::string("the outer dialog went after ") + a.how);
        }
        // The harness finds the dialog's buttons in the pixels, where the
        // layer laid them out (program tests click buttons found so).
        if (const auto w = g_desktop.Find("Outer Setup")) {
            const std::vector<xtest::Rect> found = xtest::FindButtons(Settled(), *w);
            std::string where;
            for (const xtest::Rect& b : found) where += " " + std::to_string(b.CenterX() - w->x) + "," + std::to_string(b.CenterY() - w->y);
            check(found.size() == 3, "buttons found:" + where);
            int i = 0;
            for (int id : {kMore, IDOK, IDCANCEL}) {
                POINT p;
                if (i < static_cast<int>(found.size()) && g_layouts.Centre("Outer Setup", id, &p))
                    check(std::abs(found[static_cast<std::size_t>(i)].CenterX() - w->x - p.x) <= 2 &&
                              std::abs(found[static_cast<std::size_t>(i)].CenterY() - w->y - p.y) <= 2,
                          "button " + std::to_string(id) + " found elsewhere:" + where);
                ++i;
            }
        }
        // Typed text lands in the field, and OK then ends the dialog.
        ClickControl("Outer Setup", kField);
        // Keys follow the click once it has moved the focus.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        g_desktop.Type("12");
        ClickControl("Outer Setup", IDOK);
        if (!Gone("Outer Setup")) {
            faults.push_back("the dialog stays after OK with a value");
            g_desktop.Key("alt+F4");
        }
    });
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(dlg.text, "12");
}

// The mapped windows whose title holds part.
int CountShown(const std::string& part) {
    int n = 0;
    for (const xtest::TopWindow& w : g_desktop.Windows()) n += w.mapped && w.title.find(part) != std::string::npos;
    return n;
}

// The frame a manager draws around a window, on the screen.
xtest::Rect FrameOf(const xtest::TopWindow& w) {
    return xtest::Rect{w.x - w.frameLeft, w.y - w.frameTop, w.x + w.width + w.frameRight, w.y + w.height + w.frameBottom};
}

bool Inside(const xtest::Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST_F(Desktop, ABoxStaysAboveTheDialogItAnswersWhenTheDialogIsClicked) {
    // A refusal box raised from a dialog's OK, then a click on the dialog
    // beside the box: the box stays in front, keeps the keys (Return, Esc
    // answer it, not the dialog), and the dialog raises no second box.
    Outer dlg(false);
    std::vector<std::string> faults;
    const INT_PTR r = RunWith(dlg, [&] {
        if (!Shown("Outer Setup")) return Fault(faults, "the dialog never showed");
        for (const char* answer : {"Return", "Escape"}) {
            ClickControl("Outer Setup", IDOK);
            if (!Shown("DesktopTest")) return Fault(faults, std::string("no box for the empty field (before ") + answer + ")");
            const xtest::ScreenImage withBox = Settled();
            const auto box = g_desktop.Find("DesktopTest");
            const auto dialog = g_desktop.Find("Outer Setup");
            if (!box || !dialog) return Fault(faults, "box or dialog not found");
            const xtest::Rect boxFrame = FrameOf(*box);
            // A point of the dialog's client area the box does not cover.
            std::optional<POINT> beside;
            for (const POINT p : {POINT{dialog->x + 4, dialog->y + 4}, POINT{dialog->x + dialog->width - 5, dialog->y + 4},
                                  POINT{dialog->x + 4, dialog->y + dialog->height - 5},
                                  POINT{dialog->x + dialog->width - 5, dialog->y + dialog->height - 5}})
                if (!Inside(boxFrame, p.x, p.y)) {
                    beside = p;
                    break;
                }
            if (!beside) return Fault(faults, "the box covers the whole dialog");
            g_desktop.Click(beside->x, beside->y);
            const xtest::ScreenImage after = Settled();
            // Only the box's caption may change (active or not).
            if (Changed(withBox, after, boxFrame) > 0.25)
                Fault(faults, std::string("a click on the dialog hid its box (before ") + answer + ")");
            // Keys go to the box: the dialog, which waits for it, takes none.
            g_desktop.Key(answer);
            if (!Gone("DesktopTest")) {
                Fault(faults, std::string("the box stays after ") + answer + " once its dialog was clicked");
                for (int i = 0; i < 3 && CountShown("DesktopTest") > 0; ++i) {
                    if (const auto b = g_desktop.Find("DesktopTest")) {
                        const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *const_cast<xtest::TopWindow*>(&*b));
                        if (!buttons.empty()) g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
                    }
                    Gone("DesktopTest");
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (CountShown("DesktopTest") > 0) Fault(faults, std::string("a second box came up after ") + answer);
            if (!g_desktop.Find("Outer Setup")) return Fault(faults, std::string(answer) + " for the box closed the dialog");
        }
        ClickControl("Outer Setup", kField);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        g_desktop.Type("3");
        ClickControl("Outer Setup", IDOK);
        if (!Gone("Outer Setup")) {
            Fault(faults, "the dialog stays after OK with a value");
            g_desktop.Key("alt+F4");
        }
    });
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(dlg.text, "3");
}

// A dialog with one control of each kind the keyboard reaches.
class Kinds : public CDialog {
public:
    static constexpr int kRadio = 110, kCheck = 111;
    Kinds() {
        tmpl_.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
        tmpl_.caption = "Focus Marks";
        tmpl_.cx = 200;
        tmpl_.cy = 110;
        tmpl_.items = {DlgEditText(kField, 10, 10, 100, 12, WS_TABSTOP),
                       DlgAutoRadioButton("Radio", kRadio, 10, 28, 60, 10, WS_TABSTOP | WS_GROUP),
                       DlgAutoCheckBox("Check", kCheck, 10, 44, 60, 10, WS_TABSTOP | WS_GROUP),
                       DlgComboBox(kCombo, 10, 60, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
                       DlgPushButton("More...", kMore, 120, 10, 60, 14, WS_TABSTOP),
                       DlgDefPushButton("OK", IDOK, 40, 88, 50, 14, WS_TABSTOP),
                       DlgPushButton("Cancel", IDCANCEL, 110, 88, 50, 14, WS_TABSTOP)};
        m_lpDialogTemplate = &tmpl_;
    }
    BOOL OnInitDialog() override {
        if (HWND c = ::win::GetDlgItem(m_hWnd, kCombo)) {
            ::win::SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Solid"));
            ::win::SendMessage(c, CB_SETCURSEL, 0, 0);
        }
        return CDialog::OnInitDialog();
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        if (id == kMore && code == static_cast<int>(CN_COMMAND) && !extra && !info) return TRUE;
        return CDialog::OnCmdMsg(id, code, extra, info);
    }
    RECT Where(int id) {
        RECT r{};
        ::win::GetWindowRect(::win::GetDlgItem(m_hWnd, id), &r);
        return r;
    }

private:
    DialogTemplate tmpl_;
};

TEST_F(Desktop, TheControlWithTheKeyboardFocusShowsAMark) {
    // Tab moved the focus to a button, a radio button, a check box or a
    // combo box and nothing on the screen showed where it was.
    Kinds dlg;
    std::vector<std::string> faults;
    std::map<int, RECT> where;
    const INT_PTR r = RunWith(dlg, [&] {
        if (!Shown("Focus Marks")) return Fault(faults, "the dialog never showed");
        ClickControl("Focus Marks", kField);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (int id : {Kinds::kRadio, Kinds::kCheck, kCombo, kMore}) where[id] = dlg.Where(id);
        // Each control seen without the focus (the field has it), then
        // with it, reached by Tab in the dialog's order.
        const xtest::ScreenImage unfocused = Settled();
        const struct {
            int id;
            const char* name;
        } order[] = {{Kinds::kRadio, "radio button"}, {Kinds::kCheck, "check box"}, {kCombo, "combo box"}, {kMore, "push button"}};
        for (const auto& c : order) {
            g_desktop.Key("Tab");
            const xtest::ScreenImage focused = Settled();
            const RECT& w = where[c.id];
            const xtest::Rect rect{w.left, w.top, w.right, w.bottom};
            if (Changed(unfocused, focused, rect) == 0.0) Fault(faults, std::string("no focus mark on the ") + c.name);
        }
        g_desktop.Key("Escape");
        if (!Gone("Focus Marks")) g_desktop.Key("alt+F4");
    });
    EXPECT_EQ(r, IDCANCEL);
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST_F(Desktop, EscOnAnOpenDropDownListClosesTheListOnly) {
    // Esc on an open list ended the whole dialog and lost its edits.
    Outer dlg(true);
    std::vector<std::string> faults;
    const INT_PTR r = RunWith(dlg, [&] {
        if (!Shown("Outer Setup")) {
            Fault(faults, "the dialog never showed");
            return;
        }
        ClickControl("Outer Setup", kField);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        g_desktop.Type("7");
        for (int round = 0; round < 2; ++round) {
            ClickControl("Outer Setup", kCombo);
            if (!xtest::WaitFor([] { return !g_desktop.Popups().empty(); }, 3000)) {
                Fault(faults, "the list did not open");
                break;
            }
            g_desktop.Key("Escape");
            if (!xtest::WaitFor([] { return g_desktop.Popups().empty(); }, 3000)) Fault(faults, "Esc left the list open");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!g_desktop.Find("Outer Setup")) {
                Fault(faults, "Esc on the open list closed the dialog");
                return;
            }
        }
        // The list by keys: open, one down, Return picks it; the dialog stays.
        ClickControl("Outer Setup", kCombo);
        if (!xtest::WaitFor([] { return !g_desktop.Popups().empty(); }, 3000)) Fault(faults, "the list did not open for keys");
        g_desktop.Key("Down");
        g_desktop.Key("Return");
        if (!xtest::WaitFor([] { return g_desktop.Popups().empty(); }, 3000)) Fault(faults, "Return left the list open");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!g_desktop.Find("Outer Setup")) {
            Fault(faults, "Return on the open list closed the dialog");
            return;
        }
        g_desktop.Key("Return");
        if (!Gone("Outer Setup")) {
            Fault(faults, "Return with the list closed did not end the dialog");
            g_desktop.Key("alt+F4");
        }
    });
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(dlg.text, "7") << "the edit typed before the list was opened is lost";
    EXPECT_EQ(dlg.comboPick, 1);
}

TEST_F(Desktop, AFramePlacedAtTheScreenCornerOrAsLargeAsTheScreenShowsItsWholeFrame) {
    // Main frames placed at 0,0 had their title bar above the
    // screen; one the size of the screen had it off, and its bottom too.
    struct Case {
        const char* title;
        bool fullScreen;
    } cases[] = {{"Corner Frame", false}, {"Screen Frame", true}};
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    for (const Case& c : cases) {
        auto* f = new CFrameWnd;
        const CRect rect = c.fullScreen ? CRect(0, 0, sw, sh) : CRect(0, 0, 500, 300);
        ASSERT_TRUE(f->Create(nullptr, c.title, WS_OVERLAPPEDWINDOW, rect));
        f->ShowWindow(SW_SHOW);
        std::optional<xtest::TopWindow> w;
        ASSERT_TRUE(wintest::PumpUntil([&] { return (w = g_desktop.Find(c.title)) && w->frameTop > 0; }, 30000))
            << c.title << ": no decorated window";
        // Let the manager and the layer settle.
        wintest::PumpUntil([] { return false; }, 500);
        w = g_desktop.Find(c.title);
        ASSERT_TRUE(w);
        EXPECT_GE(w->x - w->frameLeft, 0) << c.title;
        EXPECT_GE(w->y - w->frameTop, 0) << c.title << ": the title bar is above the screen";
        EXPECT_LE(w->x + w->width + w->frameRight, sw) << c.title;
        EXPECT_LE(w->y + w->height + w->frameBottom, sh) << c.title;
        // The layer knows where its window is: a point of its client area
        // maps to where the server shows it.
        POINT origin{0, 0};
        ClientToScreen(f->m_hWnd, &origin);
        EXPECT_EQ(origin.x, w->x) << c.title;
        EXPECT_EQ(origin.y, w->y) << c.title;
        // And the frame's client area is on the screen in its own colours:
        // the caption band of the manager is above it, on the screen.
        const xtest::ScreenImage shot = g_desktop.Grab();
        const xtest::Rect caption{w->x, w->y - w->frameTop, w->x + w->width, w->y};
        EXPECT_GT(xtest::CountDiffering(shot, caption, shot.pixels.empty() ? 0 : 0x000000), 0) << c.title;
        f->DestroyWindow();
        wintest::Pump();
    }
}

TEST_F(Desktop, TheColourPaletteShowsItsColoursAndAClickPicksOne) {
    // The palette showed grey buttons with cut hex texts, and a
    // click on one picked nothing.
    ColourHost dlg;
    // The button's stock palette.
    std::vector<COLORREF> palette;
    for (int i = 0; i < 40; ++i) palette.push_back(CColorDialog::BasicColor(i));
    std::vector<std::string> faults;
    const INT_PTR r = RunWith(dlg, [&] {
        if (!Shown("Colour Host")) {
            Fault(faults, "the dialog never showed");
            return;
        }
        // Esc on the palette closes the palette only.
        ClickControl("Colour Host", kColour);
        if (!Shown("Colors")) {
            Fault(faults, "the palette did not open");
            return;
        }
        g_desktop.Key("Escape");
        if (!Gone("Colors")) Fault(faults, "Esc left the palette open");
        if (!g_desktop.Find("Colour Host")) {
            Fault(faults, "Esc on the palette closed the dialog");
            return;
        }
        ClickControl("Colour Host", kColour);
        const auto w = g_desktop.WaitWindow("Colors", 5000);
        if (!w) {
            Fault(faults, "the palette did not open again");
            return;
        }
        const xtest::ScreenImage shot = Settled();
        for (std::size_t i = 0; i < palette.size(); ++i) {
            POINT p;
            if (!g_layouts.Centre("Colors", kColorButtonFirstId + static_cast<int>(i), &p)) {
                Fault(faults, "no swatch " + std::to_string(i));
                break;
            }
            // The swatch's middle shows its colour.
            const COLORREF seen = shot.At(w->x + p.x, w->y + p.y);
            if (seen != palette[i]) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "swatch %zu shows %06lX, not %06lX", i, static_cast<unsigned long>(seen),
                              static_cast<unsigned long>(palette[i]));
                Fault(faults, buf);
                break;
            }
        }
        ClickControl("Colors", kColorButtonFirstId + 5);
        if (!Gone("Colors")) {
            Fault(faults, "a click on a swatch left the palette open");
            g_desktop.Key("Escape");
        }
        ClickControl("Colour Host", IDOK);
        if (!Gone("Colour Host")) Fault(faults, "OK did not end the dialog");
    });
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(dlg.chosen, palette[5]) << "the swatch clicked was not picked";
}

// The buttons the harness finds in a shot are the window's own. A box is
// mapped before it is painted, and until then its area shows the dialog
// beneath it: there a button of the dialog, cut off by the box's edge, was
// taken for the box's and clicked, on the box's bare face. A small shot:
// a window with one button of its own, and a button of what lies beneath
// reaching in over one edge.
TEST(FindButtons, FindsTheWindowsOwnButtonsAndNoneCutByItsEdge) {
    constexpr unsigned kDesk = 0x808080, kFace = 0xF0F0F0, kOutline = 0x707070;
    const xtest::TopWindow w = [] {
        xtest::TopWindow t;
        t.x = 50;
        t.y = 40;
        t.width = 200;
        t.height = 100;
        return t;
    }();
    // A button: outlined, its face shaded from light at the top to darker
    // at the bottom.
    const auto drawButton = [&](xtest::ScreenImage& shot, int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x < right; ++x) {
                unsigned c = kOutline;
                if (y > top && y < bottom && x > left && x < right - 1) {
                    const unsigned v = 0xF8 - static_cast<unsigned>(y - top) * 0x20 / static_cast<unsigned>(bottom - top);
                    c = v << 16 | v << 8 | v;
                }
                shot.pixels[static_cast<std::size_t>(y * shot.width + x)] = c;
            }
    };
    const xtest::Rect own{120, 100, 190, 123};
    const struct {
        const char* edge;
        int left, right;  // of the button beneath, reaching over the window's edge
    } cases[] = {
        {"right", 220, 270},
        {"left", 30, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("a button beneath cut by the window's ") + c.edge + " edge");
        xtest::ScreenImage shot;
        shot.width = 300;
        shot.height = 200;
        shot.pixels.assign(static_cast<std::size_t>(shot.width * shot.height), kDesk);
        // What lies beneath first, then the window's face over it, but
        // for the part the window has not painted yet (the band where the
        // button beneath shows through).
        drawButton(shot, c.left, 100, c.right, 122);
        for (int y = w.y; y < w.y + w.height; ++y)
            for (int x = w.x; x < w.x + w.width; ++x)
                if (y < 95 || y > 127 || (x >= 100 && x < 210))
                    shot.pixels[static_cast<std::size_t>(y * shot.width + x)] = kFace;
        drawButton(shot, own.left, own.top, own.right, own.bottom - 1);
        const std::vector<xtest::Rect> found = xtest::FindButtons(shot, w);
        std::string where;
        for (const xtest::Rect& b : found)
            where += " (" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" + std::to_string(b.right) + "," +
                     std::to_string(b.bottom) + ")";
        EXPECT_EQ(found.size(), 1u) << "found:" << where;
        if (found.empty()) continue;
        EXPECT_EQ(found[0].left, own.left);
        EXPECT_EQ(found[0].top, own.top);
        EXPECT_EQ(found[0].right, own.right);
        EXPECT_EQ(found[0].bottom, own.bottom);
    }
}

}  // namespace
