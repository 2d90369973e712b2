// Dialog manager and controls: message boxes answered by keyboard, the
// file dialog's name check, and the control messages the programs use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win/Afx.h"
#include "platform/win/Help.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;

namespace {

struct Fixture : ::testing::Test {
    void TearDown() override { SetModalHook(nullptr); }
};

HWND MakeDialog(const DialogTemplate& t) { return CreateDialogIndirectParam(nullptr, &t, nullptr, nullptr, 0); }

}  // namespace

TEST_F(Fixture, MessageBoxAnswersByKeyboard) {
    struct Case {
        UINT type;
        UINT key;
        int answer;
    };
    for (const Case& c : {Case{MB_OK, VK_RETURN, IDOK}, Case{MB_OK, VK_ESCAPE, IDOK}, Case{MB_YESNO, 'N', IDNO},
                          Case{MB_YESNO, VK_RETURN, IDYES}, Case{MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
                          Case{MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL}, Case{MB_ABORTRETRYIGNORE | MB_ICONSTOP, 'R', IDRETRY}}) {
        SetModalHook([&](HWND) { SimulateKeyPress(c.key); });
        EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", c.type), c.answer) << "type " << c.type;
    }
    // Esc means nothing in a yes/no box: the box stays until Y.
    SetModalHook([](HWND box) {
        SimulateKeyPress(VK_ESCAPE);
        wintest::Pump();
        EXPECT_TRUE(IsWindowVisible(box));
        SimulateKeyPress('Y');
    });
    EXPECT_EQ(MessageBox(nullptr, "Sure?", "Q", MB_YESNO | MB_ICONQUESTION), IDYES);
}

TEST_F(Fixture, ControlsAnswerTheirMessages) {
    DialogTemplate t;
    t.cx = 200;
    t.cy = 100;
    t.items = {DlgEditText(10, 5, 5, 100, 12), DlgListBox(11, 5, 20, 100, 60), DlgAutoCheckBox("&On", 12, 110, 5, 50, 10),
               DlgLText("A && B", 13, 110, 20, 60, 8)};
    HWND dlg = MakeDialog(t);
    ASSERT_NE(dlg, nullptr);
    HWND edit = GetDlgItem(dlg, 10);
    HWND list = GetDlgItem(dlg, 11);
    // Edit: text, selection, modified flag, limit.
    SetWindowText(edit, "hello world");
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0)) << "the program's text is no user change";
    SendMessage(edit, EM_SETSEL, 2, 5);
    DWORD s = 0, e = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 2u);
    EXPECT_EQ(e, 5u);
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(e, 11u);
    SendMessage(edit, WM_CHAR, 'X', 0);  // replaces the selection, as typing does
    EXPECT_EQ(GetWindowTextString(edit), "X");
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 0, 0), 1);
    // List box: add, count, text, selection with -1, delete.
    for (const char* item : {"one", "two", "three"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    char buf[32] = {};
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf)), 5);
    EXPECT_STREQ(buf, "three");
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(buf)), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("THREE")), 1);
    // Check box and the "&&" of a label.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), BST_UNCHECKED);
    CheckDlgButton(dlg, 12, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), BST_CHECKED);
    EXPECT_EQ(GetWindowTextString(GetDlgItem(dlg, 13)), "A && B");
    // A missing control answers 0 and changes nothing.
    EXPECT_EQ(SendDlgItemMessage(dlg, 99, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), 0);
    DestroyWindow(dlg);
}

TEST_F(Fixture, ScrollBarControlKeepsItsRange) {
    DialogTemplate t;
    t.cx = 100;
    t.cy = 40;
    t.items = {DlgScrollBar(20, 5, 5, 90, 10)};
    HWND dlg = MakeDialog(t);
    HWND bar = GetDlgItem(dlg, 20);
    SetScrollRange(bar, SB_CTL, 0, 50, TRUE);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 80, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50) << "clamped to the range";
    int lo = -1, hi = -1;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 50);
    DestroyWindow(dlg);
}

namespace {

// The window library's checking file dialog: refuses another extension.
class CheckingDialog : public CFileDialog {
public:
    CheckingDialog() : CFileDialog(TRUE, "3d", nullptr, OFN_HIDEREADONLY, "3-D file(*.3d)|*.3d|All|*.*||") {}
    int refusals = 0;

protected:
    BOOL OnFileNameOK() override {
        const CString ext = GetFileExt();
        if (ext.CompareNoCase("3d") != 0) {
            ++refusals;
            return TRUE;
        }
        return FALSE;
    }
};

}  // namespace

TEST_F(Fixture, FileDialogNameCheckCanRefuseAndDefaultExtensionIsAdded) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / "filedialog";
    fs::create_directories(dir);
    std::ofstream(dir / "part.3D") << "x";
    std::ofstream(dir / "other.dat") << "x";
    CheckingDialog dlg;
    const std::string dirText = dir.string();
    dlg.m_ofn.lpstrInitialDir = dirText.c_str();
    bool stayedOpen = false;
    SetModalHook([&](HWND frame) {
        HWND list = GetDlgItem(frame, lst1);
        EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("part.3D")) >= 0, true)
            << "the filter lists matching files, case folded";
        EXPECT_LT(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("other.dat")), 0);
        SetDlgItemText(frame, edt1, "other.dat");
        SimulateKeyPress(VK_RETURN);
        wintest::Pump();
        stayedOpen = IsWindowVisible(frame) != FALSE;
        SetDlgItemText(frame, edt1, "part.3D");
        SimulateKeyPress(VK_RETURN);
    });
    ::win::SetFocus(nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dlg.refusals, 1);
    EXPECT_EQ(std::string(dlg.GetPathName()), (dir / "part.3D").string());
    EXPECT_EQ(std::string(dlg.GetFileTitle()), "part");

    CFileDialog save(FALSE, "prt", "*.prt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "(*.prt)|*.prt||");
    save.m_ofn.lpstrInitialDir = dirText.c_str();
    SetModalHook([](HWND frame) {
        SetDlgItemText(frame, edt1, "PANEL");
        SimulateKeyPress(VK_RETURN);
    });
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(std::string(save.GetFileName()), "PANEL.prt") << "the default extension is added";
    SetModalHook([](HWND) { SimulateKeyPress(VK_ESCAPE); });
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(Fixture, FileDialogRefusesByNameAPathLongerThanTheProgramTakes) {
    // The name went cut to the program's 260 characters: another file, or
    // none, opened without a word.
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / "filedialog-long";
    fs::create_directories(dir);
    const fs::path longFile = dir / (std::string(244, 'L') + ".imp");
    std::ofstream(longFile) << "x";
    ASSERT_GT(longFile.string().size(), 260u);
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    bool stayedOpen = false;
    SetModalHook([&](HWND frame) {
        SetDlgItemText(frame, edt1, longFile.string().c_str());
        SimulateKeyPress(VK_RETURN);
        wintest::Pump();
        stayedOpen = IsWindowVisible(frame) != FALSE;
        SimulateKeyPress(VK_ESCAPE);
    });
    CFileDialog open(TRUE, "imp", "*.imp", OFN_HIDEREADONLY, "(*.imp)|*.imp||");
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen) << "the refused name closed the dialog";
    ASSERT_EQ(boxes.size(), 1u) << "a path too long was refused without a word";
    EXPECT_NE(boxes[0].find(longFile.string()), std::string::npos) << boxes[0];
    SetMessageBoxHook(nullptr);
    SetModalHook(nullptr);
}

namespace {
std::vector<std::pair<UINT, UINT>> g_scroll;  // (code, position)
INT_PTR ScrollProc(HWND, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_HSCROLL) g_scroll.push_back({LOWORD(wp), HIWORD(wp)});
    return FALSE;
}
}  // namespace

TEST_F(Fixture, ScrollBarClicksReportCodesAndWaitForTheProgram) {
    DialogTemplate t;
    t.cx = 120;
    t.cy = 40;
    t.style |= WS_VISIBLE;
    t.items = {DlgScrollBar(21, 5, 5, 100, 10)};
    HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, ScrollProc, 0);
    HWND bar = GetDlgItem(dlg, 21);
    SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
    SetScrollPos(bar, SB_CTL, 4, TRUE);
    RECT r;
    GetClientRect(bar, &r);
    g_scroll.clear();
    // The arrow at the right end: one line forward.
    SimulateMouse(bar, WM_LBUTTONDOWN, r.right - 3, r.bottom / 2, MK_LBUTTON);
    SimulateMouse(bar, WM_LBUTTONUP, r.right - 3, r.bottom / 2, 0);
    wintest::Pump();
    ASSERT_FALSE(g_scroll.empty());
    EXPECT_EQ(g_scroll.front().first, SB_LINERIGHT);
    EXPECT_EQ(g_scroll.back().first, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4) << "the bar moves only when the program says so";
    DestroyWindow(dlg);
}

TEST_F(Fixture, ComboBoxAndActivationAndChildCaptions) {
    DialogTemplate t;
    t.cx = 120;
    t.cy = 60;
    t.items = {DlgComboBox(30, 5, 5, 100, 60)};
    HWND dlg = MakeDialog(t);
    HWND combo = GetDlgItem(dlg, 30);
    for (const char* s : {"b", "a"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
    char buf[8] = {};
    SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "a");
    EXPECT_EQ(GetWindowTextString(combo), "a");
    DestroyWindow(dlg);

    // Activation: the old window hears of it before the new one.
    static std::vector<std::pair<HWND, UINT>> acts;
    WNDCLASS wc;
    wc.lpszClassName = "ActTestWnd";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_ACTIVATE) acts.push_back({h, LOWORD(w)});
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(&wc);
    HWND a = CreateWindowEx(0, "ActTestWnd", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "ActTestWnd", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    acts.clear();
    SetActiveWindow(a);
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0], std::make_pair(b, static_cast<UINT>(WA_INACTIVE)));
    EXPECT_EQ(acts[1], std::make_pair(a, static_cast<UINT>(WA_ACTIVE)));
    EXPECT_EQ(GetFocus(), a) << "an activated window takes the focus";

    // A child window with a caption and a close box inside its parent.
    HWND child = CreateWindowEx(0, "ActTestWnd", "Work", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 10, 10, 100,
                                80, a, nullptr, nullptr, nullptr);
    RECT wr, cr;
    GetWindowRect(child, &wr);
    GetClientRect(child, &cr);
    EXPECT_EQ(wr.right - wr.left, 100);
    EXPECT_LT(cr.bottom, 80 - 18) << "the caption takes room from the client area";
    SimulateCloseBox(child);
    wintest::Pump();
    EXPECT_FALSE(IsWindow(child)) << "the close box closes the child (WM_CLOSE by default destroys)";
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(Fixture, HelpOpensAnInstalledFileAndOtherwiseSaysSoInABox) {
    namespace fs = std::filesystem;
    std::vector<std::string> shown, boxes;
    SetHelpViewer([&](const std::string& file, UINT, std::uintptr_t) { shown.push_back(file); });
    SetMessageBoxHook([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    const fs::path dir = fs::current_path() / "help";
    fs::create_directories(dir);
    EXPECT_TRUE(WinHelp(nullptr, (dir / "none.hlp").string().c_str(), HELP_CONTENTS, 0));
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(boxes.size(), 1u) << "a help that is not installed says nothing";
    EXPECT_NE(boxes[0].find("none.hlp"), std::string::npos) << boxes[0];
    EXPECT_EQ(HtmlHelp(nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(boxes.size(), 2u);
    std::ofstream(dir / "pl.html") << "<html></html>";
    EXPECT_TRUE(WinHelp(nullptr, (dir / "pl.hlp").string().c_str(), HELP_CONTEXT, 14038));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (dir / "pl.html").string());
    EXPECT_TRUE(WinHelp(nullptr, (dir / "pl.hlp").string().c_str(), HELP_QUIT, 0));
    EXPECT_EQ(boxes.size(), 2u) << "a help shown, or quit, raises no box";
    SetMessageBoxHook(nullptr);
    SetHelpViewer(nullptr);
}

TEST_F(Fixture, AutoRadioButtonsCheckOneOfTheirGroup) {
    DialogTemplate t;
    t.cx = 100;
    t.cy = 60;
    t.items = {DlgAutoRadioButton("&A", 40, 5, 5, 40, 10, WS_GROUP), DlgAutoRadioButton("&B", 41, 5, 20, 40, 10),
               DlgAutoRadioButton("&C", 42, 5, 35, 40, 10, WS_GROUP)};
    HWND dlg = MakeDialog(t);
    CheckDlgButton(dlg, 40, BST_CHECKED);
    CheckDlgButton(dlg, 42, BST_CHECKED);
    SendMessage(GetDlgItem(dlg, 41), BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 40), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 41), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 42), BST_CHECKED) << "another group keeps its state";
    DestroyWindow(dlg);
}

TEST_F(Fixture, ModelessDialogAndPrintDialog) {
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.caption = "Modeless";
        d.cx = 100;
        d.cy = 40;
        d.items = {DlgPushButton("Close", IDCANCEL, 5, 5, 50, 14)};
        return d;
    }();
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(&t));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.IsWindowVisible());
    SimulateKeyPress(VK_ESCAPE);  // the dialog keyboard works through PreTranslateMessage
    MSG m;
    for (int i = 0; i < 4; ++i)
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (!WalkPreTranslateTree(dlg.m_hWnd, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    EXPECT_FALSE(dlg.IsWindowVisible()) << "EndDialog hides a modeless dialog";
    dlg.DestroyWindow();

    SetPrintTarget(PrintTarget::Images);
    CPrintDialog pd(FALSE);
    SetModalHook([](HWND) { SimulateKeyPress(VK_RETURN); });
    ASSERT_EQ(pd.DoModal(), IDOK);
    HDC dc = pd.GetPrinterDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    DeleteDC(dc);
    SetModalHook([](HWND) { SimulateKeyPress(VK_ESCAPE); });
    CPrintDialog cancelled(FALSE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL) << "a cancelled print dialog gives no DC";
    EXPECT_EQ(cancelled.GetPrinterDC(), nullptr);
    SetPrintTarget(PrintTarget::Automatic);
}

namespace {

const DialogTemplate& SmallDialog() {
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.caption = "Small";
        d.cx = 100;
        d.cy = 40;
        d.items = {DlgPushButton("Close", IDCANCEL, 5, 5, 50, 14), DlgEditText(7, 5, 22, 50, 12)};
        return d;
    }();
    return t;
}

// WM_ACTIVATE as windows and dialogs of these tests hear it.
std::vector<std::pair<HWND, WORD>> g_activations;

LRESULT LoggingFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ACTIVATE) g_activations.push_back({h, LOWORD(w)});
    return DefWindowProc(h, m, w, l);
}

// Logs activation; the cancel button ends the dialog with IDCANCEL.
INT_PTR CancellingProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_ACTIVATE) g_activations.push_back({h, LOWORD(wp)});
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
        EndDialog(h, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

HWND MakeLoggingFrame() {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpszClassName = "LoggingFrame";
        wc.lpfnWndProc = LoggingFrameProc;
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowEx(0, "LoggingFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
}

void ClickCancel(HWND dlg) {
    HWND b = GetDlgItem(dlg, IDCANCEL);
    SimulateMouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    SimulateMouse(b, WM_LBUTTONUP, 5, 5, 0);
}

struct EndsInInit : CDialog {
    BOOL OnInitDialog() override {
        EndDialog(42);
        return TRUE;
    }
};

}  // namespace

// Fault: a dialog's end mark outlived its run, so the same dialog could not
// run modally a second time.
TEST_F(Fixture, ADialogRunsModallyAgainAfterItEnded) {
    HWND frame = MakeLoggingFrame();
    HWND dlg = CreateDialogIndirectParam(nullptr, &SmallDialog(), frame, CancellingProc, 0);
    ASSERT_NE(dlg, nullptr);
    EndDialog(dlg, 5);  // an end from its modeless life does not count either
    int runs = 0;
    SetModalHook([&](HWND h) {
        ++runs;
        EXPECT_EQ(h, dlg);
        EXPECT_FALSE(IsWindowEnabled(frame));
        ClickCancel(h);
    });
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(RunModalLoop(dlg, nullptr), IDCANCEL) << "run " << i;
        EXPECT_EQ(runs, i) << "every run shows the dialog and waits for it";
        EXPECT_TRUE(IsWindow(dlg));
        EXPECT_FALSE(IsWindowVisible(dlg));
        EXPECT_TRUE(IsWindowEnabled(frame));
    }

    // A dialog that ends while it is being made is not run at all.
    EndsInInit early;
    early.m_lpDialogTemplate = &SmallDialog();
    runs = 0;
    EXPECT_EQ(early.DoModal(), 42);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &SmallDialog(), frame, [](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) EndDialog(h, 43);
        return FALSE;
    }, 0), 43);
    EXPECT_EQ(runs, 0);
    DestroyWindow(dlg);
    DestroyWindow(frame);
}

// Fault: after a modal run, SetActiveWindow(frame) and then a modeless dialog
// shown left several activation requests queued in Qt; the older ones came
// back as the user's and flipped the activation (which could feed itself).
TEST_F(Fixture, ActivationSettlesWithoutReplayingOlderRequests) {
    HWND frame = MakeLoggingFrame();
    wintest::Pump();
    HWND dlg = CreateDialogIndirectParam(nullptr, &SmallDialog(), frame, CancellingProc, 0);
    SetModalHook(ClickCancel);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(RunModalLoop(dlg, nullptr), IDCANCEL);
        SetActiveWindow(frame);  // already active: nothing happens
    }
    SetModalHook(nullptr);
    EXPECT_EQ(GetActiveWindow(), frame);

    HWND tool = CreateDialogIndirectParam(nullptr, &SmallDialog(), frame, CancellingProc, 0);
    g_activations.clear();
    ShowWindow(tool, SW_SHOW);
    SetActiveWindow(frame);
    SetActiveWindow(frame);
    SetActiveWindow(tool);
    const std::vector<std::pair<HWND, WORD>> asked{{frame, WA_INACTIVE}, {tool, WA_ACTIVE}, {tool, WA_INACTIVE},
                                                   {frame, WA_ACTIVE},   {frame, WA_INACTIVE}, {tool, WA_ACTIVE}};
    EXPECT_EQ(g_activations, asked);
    // Qt catches up; the queue empties and nothing the program did not ask
    // for happens on the way.
    int messages = 0;
    MSG m;
    for (int round = 0; round < 20 && messages < 10000; ++round) {
        while (messages < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            ++messages;
            if (!IsDialogMessage(tool, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }
    EXPECT_LT(messages, 10000) << "the queue kept filling";
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(g_activations, asked);
    EXPECT_EQ(GetActiveWindow(), tool);
    DestroyWindow(tool);
    DestroyWindow(dlg);
    DestroyWindow(frame);
}

// Fault: a click on the frame asked Qt for the frame's activation; a
// scripted click on a dialog's button right after reached Qt ahead of that
// answer, which then came in while the button was held: the focus left the
// button, the click was lost and the frame was taken for the user's choice.
// Whether the layer asks Qt for its news before or after the press is
// handled depends on the clock, so the race is run several times.
TEST_F(Fixture, AClickRightAfterOneInAnotherWindowIsTaken) {
    // Pumping for a while: Qt is asked for what it has on the way.
    const auto settle = [] { wintest::PumpUntil([] { return false; }, 20); };
    HWND frame = MakeLoggingFrame();
    HWND dlg = CreateDialogIndirectParam(nullptr, &SmallDialog(), frame, CancellingProc, 0);
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    for (int round = 0; round < 6; ++round) {
        ShowWindow(dlg, SW_SHOW);
        SetActiveWindow(dlg);
        settle();
        ASSERT_EQ(GetActiveWindow(), dlg);
        SimulateMouse(frame, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
        SimulateMouse(frame, WM_LBUTTONUP, 50, 50, 0);
        SimulateMouse(cancel, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        PumpPendingMessages();  // both presses handled at once
        settle();               // the button held while Qt catches up
        EXPECT_EQ(GetActiveWindow(), dlg) << "the last click's window stays active, round " << round;
        SimulateMouse(cancel, WM_LBUTTONUP, 5, 5, 0);
        wintest::Pump();
        EXPECT_FALSE(IsWindowVisible(dlg)) << "the cancel click was lost, round " << round;
    }
    DestroyWindow(dlg);
    DestroyWindow(frame);
}

TEST_F(Fixture, ComboBoxWrappersFindSelectAndWiden) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "combo", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CComboBox combo;
    ASSERT_TRUE(combo.Create("COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST, RECT{5, 5, 105, 150}, &owner, 5));
    for (const char* s : {"Steel", "Stainless", "Aluminium"}) combo.AddString(s);
    EXPECT_EQ(combo.InsertString(0, "Brass"), 0);
    EXPECT_EQ(combo.FindString(-1, "sta"), 2);   // a prefix, letter case folded
    EXPECT_EQ(combo.FindString(2, "st"), 1);     // after the start, wrapping
    EXPECT_EQ(combo.FindString(-1, "zinc"), CB_ERR);
    EXPECT_EQ(combo.SelectString(-1, "alu"), 3);
    EXPECT_EQ(combo.GetCurSel(), 3);
    CString text;
    combo.GetLBText(3, text);
    EXPECT_EQ(text, CString("Aluminium"));
    EXPECT_EQ(combo.DeleteString(0), 3);
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.SetDroppedWidth(240), 240);
    EXPECT_EQ(combo.GetDroppedWidth(), 240);
    combo.SetDroppedWidth(20);
    EXPECT_EQ(combo.GetDroppedWidth(), 100);  // never narrower than the box
    owner.DestroyWindow();
}

namespace {

// Closes itself in its own click handler, then looks at its window as the
// code after a handler does; the object goes with its window.
struct ClosesItself : CDialog {
    static inline int alive = 0;
    static inline int noWindowAfterClick = 0;
    ClosesItself() { ++alive; }
    ~ClosesItself() override { --alive; }
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        if (LOWORD(wp) == IDCANCEL && HIWORD(wp) == 0) DestroyWindow();
        if (!m_hWnd) {
            ++noWindowAfterClick;
            return TRUE;
        }
        return CDialog::OnCommand(wp, lp);
    }
    void PostNcDestroy() override { delete this; }
};

}  // namespace

// A dialog destroyed inside its own click was deleted before the
// click's dispatch had returned to it (a use after free, exit 139).
TEST_F(Fixture, ADialogClosedInItsOwnClickIsDeletedOnlyAfterTheClick) {
    ClosesItself::alive = ClosesItself::noWindowAfterClick = 0;
    auto* d = new ClosesItself;
    ASSERT_TRUE(d->CreateIndirect(&SmallDialog()));
    d->ShowWindow(SW_SHOW);
    const HWND h = d->m_hWnd;
    ClickCancel(h);
    wintest::Pump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(ClosesItself::noWindowAfterClick, 1);
    EXPECT_EQ(ClosesItself::alive, 0) << "deleted once the click has returned";
    // Outside any message of its own the window and the object go at once.
    auto* e = new ClosesItself;
    ASSERT_TRUE(e->CreateIndirect(&SmallDialog()));
    e->DestroyWindow();
    EXPECT_EQ(ClosesItself::alive, 0);
}

namespace {

// Ends with the id of the button pressed (the default button 1 or Cancel).
INT_PTR EndingProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;  // the focus to the first field
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(h, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// Fault: a dialog whose first field its program disables after the dialog is
// made (a field shown read-only) gave the focus back to that disabled field
// when it ran: its keys went nowhere, and Return and Esc were lost.
TEST_F(Fixture, ADialogGivesTheFocusToAFieldThatTakesItWhenItsFirstIsDisabled) {
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.caption = "Values";
        d.cx = 120;
        d.cy = 60;
        d.items = {DlgEditText(10, 5, 5, 60, 12), DlgEditText(11, 5, 20, 60, 12),
                   DlgDefPushButton("OK", IDOK, 70, 5, 40, 14), DlgPushButton("Cancel", IDCANCEL, 70, 22, 40, 14)};
        return d;
    }();
    HWND frame = MakeLoggingFrame();
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        HWND dlg = CreateDialogIndirectParam(nullptr, &t, frame, EndingProc, 0);
        ASSERT_NE(dlg, nullptr);
        EnableWindow(GetDlgItem(dlg, 10), FALSE);
        HWND focused = nullptr;
        SetModalHook([&](HWND h) {
            SetFocus(h);
            focused = GetFocus();
            // With the focus lost the key would go nowhere: the run is
            // ended by a click on Cancel instead, and the result says so.
            if (focused == GetDlgItem(h, 11))
                SimulateKeyPress(key);
            else
                ClickCancel(h);
        });
        const INT_PTR result = RunModalLoop(dlg, nullptr);
        EXPECT_EQ(focused, GetDlgItem(dlg, 11)) << "the first field that takes the focus has it";
        if (focused == GetDlgItem(dlg, 11)) { EXPECT_EQ(result, key == VK_RETURN ? IDOK : IDCANCEL) << "key " << key; }
        SetModalHook(nullptr);
        DestroyWindow(dlg);
    }
    DestroyWindow(frame);
}
