// Property sheets, wizards and dialog data exchange: the order in which
// pages are made, activated and left, a Cancel the program refuses, the
// Help button only on request, a wizard driven by PressButton, and the
// framework's refusal of out-of-range or unreadable values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "platform/win/Afx.h"
#include "platform/win/Screenshot.h"
#include "TestSupport.h"

using namespace win;

namespace {

// Shared trace: the TracedPage overrides and AskingSheet append "name:event" strings, and the
// tests compare the whole vector, so a missing, extra or misplaced call fails. SetUp empties it,
// but a test that opens a sheet twice has to clear it in between.
std::vector<std::string> g_trace;

// Pages keep only the raw pointer, so each template made here is owned by a static list that lives
// until the program ends. The list holds unique_ptrs because growing the vector moves the
// pointers, not the templates, and addresses handed out earlier stay good.
const DialogTemplate* PageTemplate(const char* caption, int editId) {
    static std::vector<std::unique_ptr<DialogTemplate>> keep;
    auto t = std::make_unique<DialogTemplate>();
    t->style = WS_CHILD | DS_CONTROL;
    t->caption = caption;
    t->cx = 180;
    t->cy = 90;
    t->items = {DlgLText(caption, -1, 8, 8, 80, 10), DlgEditText(editId, 8, 24, 80, 12)};
    keep.push_back(std::move(t));
    return keep.back().get();
}

// Logs the page's callbacks. Init, activation and leaving are logged and then passed to the base
// class; OK, Cancel, Next and Finish are only logged. Logging comes first, so whatever the base
// call sets off appears later in the trace.
class TracedPage : public CPropertyPage {
public:
    TracedPage(const char* name, const DialogTemplate* t) : name_(name) { m_lpDialogTemplate = t; }
    BOOL OnInitDialog() override {
        g_trace.push_back(name_ + ":init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        g_trace.push_back(name_ + ":active");
        // Runs after the trace entry but before the base call, so a wizard button pressed by the
        // callback is asked for while the page is still being activated.
        if (onActive) onActive(this);
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        g_trace.push_back(name_ + ":kill");
        return CPropertyPage::OnKillActive();
    }
    void OnOK() override { g_trace.push_back(name_ + ":ok"); }
    void OnCancel() override { g_trace.push_back(name_ + ":cancel"); }
    LRESULT OnWizardNext() override {
        g_trace.push_back(name_ + ":next");
        // Zero lets the wizard go on to the next page; -1 would hold it on this one.
        return 0;
    }
    BOOL OnWizardFinish() override {
        g_trace.push_back(name_ + ":finish");
        // TRUE lets the wizard close; FALSE would keep it open on this page.
        return TRUE;
    }
    std::function<void(TracedPage*)> onActive;

private:
    std::string name_;
};

// A sheet whose Cancel asks first (the first Cancel is refused).
class AskingSheet : public CBCGPPropertySheet {
public:
    using CBCGPPropertySheet::CBCGPPropertySheet;
    int cancels = 0;
    // The first call raises cancels to 1 and returns without calling the base, so the sheet stays
    // open. The second raises it to 2 and is passed on, which ends the modal loop. The count
    // outlives DoModal, so a second run needs it set back to 0.
    void OnCancelAsked() {
        g_trace.push_back("sheet:cancel");
        if (++cancels >= 2) CPropertySheet::OnCancel();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(AskingSheet, CBCGPPropertySheet)
ON_COMMAND(IDCANCEL, OnCancelAsked)
END_MESSAGE_MAP()

struct SheetTest : ::testing::Test {
    void SetUp() override { g_trace.clear(); }
    // The hooks hold references to a test's local variables. Left in place, they could be called
    // by a later test after those locals are gone.
    void TearDown() override {
        SetModalHook(nullptr);
        SetMessageBoxHook(nullptr);
    }
};

TEST_F(SheetTest, TwoPagesActivateInOrderAndCancelCanBeRefused) {
    TracedPage table("table", PageTemplate("Table", 1001)), basic("basic", PageTemplate("Basic", 1002));
    AskingSheet sheet("Material");
    sheet.AddPage(&table);
    sheet.AddPage(&basic);
    // Both start at the opposite of what is expected, so the test also fails if the hook never
    // runs.
    bool helpShown = true, stayedOpen = false;
    std::string shot = (std::filesystem::current_path() / "sheet.png").string();
    // DoModal does not return until the sheet closes, so everything done to the open sheet happens
    // in this hook; results needed afterwards go out through captured locals.
    SetModalHook([&](HWND dlg) {
        helpShown = GetDlgItem(dlg, static_cast<int>(IDHELP)) != nullptr;
        EXPECT_NE(GetDlgItem(dlg, static_cast<int>(ID_APPLY_NOW)), nullptr);
        // The second tab, clicked where the strip draws it.
        HWND tabs = GetDlgItem(dlg, static_cast<int>(AFX_IDC_TAB_CONTROL));
        // The strip's font decides how wide the first tab is, so its caption is measured rather
        // than assumed. If "Table" came out 30 pixels wide, the click below would land at x = 2 +
        // 30 + 16 + 8 = 56.
        HDC dc = GetDC(tabs);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE first;
        GetTextExtentPoint32(dc, "Table", 5, &first);
        ReleaseDC(tabs, dc);
        SimulateMouse(tabs, WM_LBUTTONDOWN, 2 + first.cx + 16 + 8, 10, MK_LBUTTON);
        SimulateMouse(tabs, WM_LBUTTONUP, 2 + first.cx + 16 + 8, 10);
        // Simulated input is queued; without pumping, the checks below would run before the click
        // had been handled.
        wintest::Pump();
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_TRUE(IsWindowVisible(basic.m_hWnd));
        EXPECT_FALSE(IsWindowVisible(table.m_hWnd));
        SaveWindowImage(dlg, shot);
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        // SendMessage returns only after OnCancelAsked has run, so this reads the state right
        // after the refusal.
        stayedOpen = IsWindow(dlg) && IsWindowVisible(dlg);
        SimulateKeyPress(VK_ESCAPE);  // the second Cancel, by key
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_FALSE(helpShown);
    EXPECT_TRUE(stayedOpen);
    // basic:init follows table:kill because a page is made when it is first shown, not when it is
    // added. The sheet's own handler runs twice, and only the accepted Cancel reaches the pages,
    // in the order they were added.
    const std::vector<std::string> expect{"table:init", "table:active", "table:kill",   "basic:init",   "basic:active",
                                          "sheet:cancel", "sheet:cancel", "table:cancel", "basic:cancel"};
    EXPECT_EQ(g_trace, expect);
    // Loading the file again shows that a readable picture was written, not merely that a file
    // exists.
    QImage img(QString::fromStdString(shot));
    EXPECT_FALSE(img.isNull());

    // With PSH_HASHELP a Help button; OK applies every page made so far.
    g_trace.clear();
    sheet.m_psh.dwFlags |= PSH_HASHELP;
    sheet.cancels = 0;
    SetModalHook([&](HWND dlg) {
        helpShown = GetDlgItem(dlg, static_cast<int>(IDHELP)) != nullptr;
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(helpShown);
    // The second page is never shown in this run, so it is neither made nor told of the OK. The
    // active page gets its kill, where it could still object, before its ok.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"table:init", "table:active", "table:kill", "table:ok"}));
}

TEST_F(SheetTest, ANavigationListSwitchesPages) {
    TracedPage a("a", PageTemplate("First", 1001)), b("b", PageTemplate("Second", 1002));
    CBCGPPropertySheet sheet("List look");
    sheet.SetLook(PropSheetLook_List, 120);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    SetModalHook([&](HWND dlg) {
        // The list look puts a list box under the same control id the tab strip has in the other
        // look, so the class name is what tells them apart.
        HWND nav = GetDlgItem(dlg, static_cast<int>(AFX_IDC_TAB_CONTROL));
        char cls[16] = {};
        GetClassName(nav, cls, sizeof cls);
        EXPECT_STREQ(cls, "LISTBOX");
        EXPECT_EQ(SendMessage(nav, LB_GETCOUNT, 0, 0), 2);
        RECT r;
        // The second page has no window until it is first shown, so the first one is measured in
        // that case.
        GetWindowRect(b.m_hWnd ? b.m_hWnd : a.m_hWnd, &r);
        POINT p{r.left, r.top};
        ScreenToClient(dlg, &p);
        EXPECT_GE(p.x, 120);  // the pages sit right of the list
        // LB_SETCURSEL moves the selection without notifying the parent, so the LBN_SELCHANGE a
        // real click would cause has to be sent by hand.
        SendMessage(nav, LB_SETCURSEL, 1, 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(AFX_IDC_TAB_CONTROL, LBN_SELCHANGE), reinterpret_cast<LPARAM>(nav));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST_F(SheetTest, AWizardDrivenByPressButton) {
    TracedPage one("one", PageTemplate("Step 1", 1001)), two("two", PageTemplate("Step 2", 1002));
    CPropertySheet wizard("Wizard");
    wizard.SetWizardMode();
    wizard.AddPage(&one);
    wizard.AddPage(&two);
    bool backEnabled = true, finishShown = false;
    // No modal hook is needed here: each page presses the next button as it becomes active, which
    // carries the wizard from the first page to its end.
    one.onActive = [&](TracedPage*) {
        // Leaving PSWIZB_BACK out is what disables Back on the first page. backEnabled starts
        // true, so the check after DoModal fails if this callback is skipped.
        wizard.SetWizardButtons(PSWIZB_NEXT);
        backEnabled = IsWindowEnabled(GetDlgItem(wizard.m_hWnd, static_cast<int>(ID_WIZBACK))) != FALSE;
        EXPECT_TRUE(wizard.PressButton(PSBTN_NEXT));
    };
    two.onActive = [&](TracedPage*) {
        wizard.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        // Finish takes the place of Next on the last page, so one must be visible and the other
        // hidden.
        finishShown = IsWindowVisible(GetDlgItem(wizard.m_hWnd, static_cast<int>(ID_WIZFINISH))) &&
                      !IsWindowVisible(GetDlgItem(wizard.m_hWnd, static_cast<int>(ID_WIZNEXT)));
        wizard.PressButton(PSBTN_FINISH);
    };
    EXPECT_EQ(wizard.DoModal(), static_cast<INT_PTR>(ID_WIZFINISH));
    EXPECT_FALSE(backEnabled);
    EXPECT_TRUE(finishShown);
    // Next asks the page first (one:next) and then leaves it (one:kill), while Finish leaves first
    // (two:kill) and asks last (two:finish).
    const std::vector<std::string> expect{"one:init", "one:active", "one:next",   "one:kill",
                                          "two:init", "two:active", "two:kill", "two:finish"};
    EXPECT_EQ(g_trace, expect);
}

// ---- data exchange ----

class SizeDialog : public CDialog {
public:
    SizeDialog() { m_lpDialogTemplate = Template(); }
    double width = 8.5;
    int copies = 2;
    int check = 1;
    int choice = 1;
    CString note = "first";
    // Runs in both directions: members to controls when the dialog opens, controls to members on
    // OK. Each DDV call directly follows the DDX call for its control, because a refusal puts the
    // focus on the control exchanged last. A refusal also ends the pass, so the order here decides
    // which message appears first.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, 10, width);
        DDV_MinMaxDouble(dx, width, 0.1, 22);
        DDX_Text(dx, 11, copies);
        DDV_MinMaxInt(dx, copies, 1, 99);
        DDX_Check(dx, 12, check);
        // Named by the first button of the group, the member is a zero-based index: the initial 1
        // checks control 14, and picking control 15 reads back as 2.
        DDX_Radio(dx, 13, choice);
        DDX_Text(dx, 16, note);
        DDV_MaxChars(dx, note, 8);
    }
    static const DialogTemplate* Template() {
        // Built once on first use and kept for the whole run, since the dialogs store only its
        // address.
        static DialogTemplate t = [] {
            DialogTemplate d;
            d.caption = "Page Setup";
            d.cx = 200;
            d.cy = 120;
            // WS_GROUP on control 13 opens the radio group and on control 16 ends it, so exactly
            // 13, 14 and 15 are counted.
            d.items = {DlgEditText(10, 5, 5, 60, 12), DlgEditText(11, 5, 20, 60, 12), DlgAutoCheckBox("On", 12, 5, 35, 50, 10),
                       DlgAutoRadioButton("A", 13, 5, 50, 30, 10, WS_GROUP), DlgAutoRadioButton("B", 14, 40, 50, 30, 10),
                       DlgAutoRadioButton("C", 15, 75, 50, 30, 10), DlgEditText(16, 5, 65, 60, 12, WS_GROUP),
                       DlgDefPushButton("OK", IDOK, 100, 100, 40, 14), DlgPushButton("Cancel", IDCANCEL, 150, 100, 40, 14)};
            return d;
        }();
        return &t;
    }
};

TEST_F(SheetTest, DataExchangeFillsReadsAndRefuses) {
    SizeDialog dlg;
    std::vector<std::string> boxes;
    // Answers each message box at once, so a refusal cannot block the test, and keeps the text for
    // comparison.
    SetMessageBoxHook([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    struct Step {
        int id;
        const char* text;
        const char* refusal;  // nullptr: accepted
        int focus;
    };
    // The steps build on each other, each changing one control and leaving the rest. In the third,
    // 12.25 lies within 0.1 to 22, so the pass gets as far as copies, where the 100 set beforehand
    // is over 99: the message and the focus belong to control 11.
    const Step steps[] = {{10, "22.5", "Please enter a number between 0.1 and 22.", 10},
                          {10, "abc", "Please enter a number.", 10},
                          {10, "12.25", "Please enter an integer between 1 and 99.", 11},
                          {11, "1x", "Please enter an integer.", 11},
                          {11, "5", "Please enter no more than 8 characters.", 16},
                          {16, "short", nullptr, 0}};
    SetModalHook([&](HWND h) {
        // Filled from the members by OnInitDialog.
        EXPECT_EQ(GetWindowTextString(GetDlgItem(h, 10)), "8.5");
        EXPECT_EQ(GetWindowTextString(GetDlgItem(h, 11)), "2");
        EXPECT_EQ(IsDlgButtonChecked(h, 12), 1u);
        EXPECT_EQ(IsDlgButtonChecked(h, 14), 1u);
        // Bad values are planted in copies and note up front; each stays hidden until the fields
        // exchanged before it are accepted. The note has 13 characters against a limit of 8.
        SetDlgItemText(h, 11, "100");
        SetDlgItemText(h, 16, "much too long");
        CheckRadioButton(h, 13, 15, 15);
        for (const Step& s : steps) {
            SetDlgItemText(h, s.id, s.text);
            boxes.clear();
            SendMessage(h, WM_COMMAND, IDOK, 0);
            // The accepted OK closes the dialog, so the checks on its window and focus below apply
            // to refusals only.
            if (!s.refusal) break;
            ASSERT_EQ(boxes.size(), 1u) << s.text;
            EXPECT_EQ(boxes[0], s.refusal);
            EXPECT_TRUE(IsWindowVisible(h));
            EXPECT_EQ(GetFocus(), GetDlgItem(h, s.focus)) << s.text;
        }
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // boxes was cleared before the last OK, so an empty list means that the accepted values raised
    // no message.
    EXPECT_TRUE(boxes.empty());
    EXPECT_DOUBLE_EQ(dlg.width, 12.25);
    EXPECT_EQ(dlg.copies, 5);
    EXPECT_EQ(dlg.note, CString("short"));
    EXPECT_EQ(dlg.choice, 2);
}

TEST_F(SheetTest, ColourAndFontDialogsAnsweredByTheHook) {
    CColorDialog colour(RGB(10, 20, 30));
    SetModalHook([](HWND dlg) {
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dlg, COLOR_GREEN_EDIT)), "20");
        // A basic colour, then a changed blue.
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(COLOR_BOX1 + 8, BN_CLICKED), 0);
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dlg, COLOR_RED_EDIT)), "255");
        SetDlgItemText(dlg, COLOR_BLUE_EDIT, "300");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(255, 0, 255));  // blue clamped to 255

    LOGFONT in;
    in.lfHeight = -16;  // 12 points at 96 pixels an inch
    std::strcpy(in.lfFaceName, "DejaVu Sans");
    CFontDialog font(&in, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
    SetModalHook([](HWND dlg) {
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dlg, cmb3)), "12");
        // Choices go by list position: the second face and the fourth style, which the checks
        // below expect to be DejaVu Sans Mono in bold italic.
        SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, 1, 0);
        SendDlgItemMessage(dlg, cmb2, CB_SETCURSEL, 3, 0);
        SetDlgItemText(dlg, cmb3, "18");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(font.DoModal(), IDOK);
    LOGFONT out;
    font.GetCurrentFont(&out);
    EXPECT_STREQ(out.lfFaceName, "DejaVu Sans Mono");
    // 18 points at 96 pixels an inch is 18 * 96 / 72 = 24, negative because it is a character
    // height. GetSize counts tenths of a point, hence 180.
    EXPECT_EQ(out.lfHeight, -24);
    EXPECT_EQ(out.lfWeight, 700);
    EXPECT_TRUE(font.IsItalic());
    EXPECT_EQ(font.GetSize(), 180);
}

// The font dialog's size is a field as well as a list: a size typed there,
// listed or not, is the size chosen.
TEST_F(SheetTest, TheFontDialogTakesATypedSize) {
    for (const char* typed : {"13", "18"}) {
        CFontDialog font;
        std::string style;
        SetModalHook([&](HWND dlg) {
            HWND size = GetDlgItem(dlg, cmb3);
            // The low two bits of the style hold the combo box kind; a plain drop-down list would
            // have no field to type in.
            style = (GetWindowLongPtr(size, GWL_STYLE) & 3) == CBS_DROPDOWN ? "drop-down" : "list";
            SetFocus(size);
            // The field already holds a size. Going to its end and deleting up to three characters
            // empties it, or the typed digits would be added to the old ones.
            SimulateKeyPress(VK_END);
            for (int i = 0; i < 3; ++i) SimulateKeyPress(VK_BACK);
            SimulateText(typed);
            wintest::Pump();
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(font.DoModal(), IDOK) << typed;
        EXPECT_EQ(style, "drop-down");
        EXPECT_EQ(font.GetSize(), std::atoi(typed) * 10) << typed;
        LOGFONT out;
        font.GetCurrentFont(&out);
        // 13 points gives 17.33 pixels, rounded to -17; 18 points gives exactly -24.
        EXPECT_EQ(out.lfHeight, -std::lround(std::atoi(typed) * 96.0 / 72.0)) << typed;  // 96 pixels an inch
    }
}

// Counts the click notices that arrive from control 50, which shows whether the colour button told
// its parent of a choice.
class ColourOwner : public CWnd {
public:
    int clicks = 0;
    void OnColour() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColourOwner, CWnd)
ON_BN_CLICKED(50, OnColour)
END_MESSAGE_MAP()

TEST_F(SheetTest, AColourButtonOffersAutomaticPaletteAndOther) {
    ColourOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // For a child window the menu argument carries the control id; 50 has to match the entry in
    // the owner's message map.
    HWND b = CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 80, 20, owner.m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(50)), nullptr, nullptr);
    CBCGPColorButton button;
    ASSERT_TRUE(button.SubclassWindow(b));
    button.EnableAutomaticButton("Automatic", RGB(255, 0, 255));
    button.EnableOtherButton("Other");
    button.SetColumnsNumber(10);
    button.SetColor(RGB(0, 0, 0));
    struct Step {
        int entry;          // what the palette answers
        COLORREF expect;
        int clicks;
    };
    // clicks is a running total, not a count per step, so the cancelled palette repeats the 2 of
    // the step before it.
    const Step steps[] = {{kColorButtonAutomaticId, RGB(255, 0, 255), 1},
                          {kColorButtonFirstId + 8, CColorDialog::BasicColor(8), 2},
                          {IDCANCEL, CColorDialog::BasicColor(8), 2},  // closed: nothing chosen, no notice
                          {kColorButtonOtherId, RGB(1, 2, 3), 3}};
    for (const Step& s : steps) {
        SetModalHook([&](HWND dlg) {
            // One hook answers both dialogs and tells them apart by caption. For the Other entry
            // it runs twice: first for the palette, then for the colour dialog that entry opens,
            // where 1, 2 and 3 are typed in.
            const std::string caption = GetWindowTextString(dlg);
            if (caption == "Colors") {
                SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(s.entry), 0);
            } else if (caption == "Color") {
                SetDlgItemText(dlg, COLOR_RED_EDIT, "1");
                SetDlgItemText(dlg, COLOR_GREEN_EDIT, "2");
                SetDlgItemText(dlg, COLOR_BLUE_EDIT, "3");
                SendMessage(dlg, WM_COMMAND, IDOK, 0);
            }
        });
        // Stands in for a press of the button. Four notices are sent but the owner counts three,
        // since the button holds back the one whose palette was cancelled.
        owner.SendMessage(WM_COMMAND, MAKEWPARAM(50, BN_CLICKED), reinterpret_cast<LPARAM>(b));
        EXPECT_EQ(button.GetColor(), s.expect) << s.entry;
        EXPECT_EQ(owner.clicks, s.clicks) << s.entry;
    }
    // Both objects are locals, so their windows are destroyed, child first, before the objects go
    // out of scope.
    button.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace
