// The designer driven headless in the test's process: start-up with a fake
// host window, a second instance, a scripted session of mouse and commands,
// page setup, saving, closing with changes, the dialogs' rules and a
// screenshot.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/win/Afx.h"
#include "platform/win/AfxVisualManager.h"
#include "platform/win/Screenshot.h"
#include "platform/win/testing/DialogScript.h"
#include "reports/formdesigner/FormDesignerApp.h"
#include "reports/formdesigner/FormDesignerView.h"
#include "reports/formdesigner/MainFrm.h"
#include "reports/formdesigner/PropertyDialogs.h"
#include "reports/formdesigner/Resource.h"
#include "reports/formdesigner/SetupDialogs.h"
#include "reports/formdesignerbase/FDCmdExecuter.h"
#include "reports/formdesignerbase/FDConfigIOTool.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/ReportController.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"
#include "platform/win/AfxCommonDialogs.h"

using namespace win;
using fdb::CShape;

namespace {

// The host's window: answers the frame's arrival with a look code.
class HostWindow : public CWnd {
public:
    HWND shownFrame = nullptr;
    int answer = 3;
    LRESULT OnFrameShown(WPARAM frame, LPARAM) {
        shownFrame = reinterpret_cast<HWND>(frame);
        return answer;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HostWindow, CWnd)
ON_MESSAGE(fdes::WM_FD_FRAME_SHOWN, OnFrameShown)
END_MESSAGE_MAP()

struct Designer : ::testing::Test {
    void SetUp() override {
        boxes.clear();
        SetMessageBoxHook([this](HWND, const std::string& text, const std::string&, UINT type) {
            boxes.push_back(text);
            if (answer) return answer(text);
            return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDNO : IDOK;
        });
        host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
        app = new fdes::CFormDesignerApp;
        app->m_cmdLine = std::to_string(reinterpret_cast<std::uintptr_t>(host.m_hWnd));
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<fdes::CMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<fdes::CFormDesignerView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        doc = fdb::CFormDesigner::Instance();
        dialogscript::Pump();
    }
    void TearDown() override {
        answer = nullptr;
        if (AfxGetMainWnd() && AfxGetMainWnd()->m_hWnd) AfxGetMainWnd()->DestroyWindow();
        if (app) app->ExitInstance();
        delete app;
        fdb::CClipBoardMgr::Release();
        fdb::CFDCmdQueue::Release();
        host.DestroyWindow();
        SetMessageBoxHook(nullptr);
        SetModalHook(nullptr);
    }
    fdb::CPage* Page() { return doc->InqPageSet()->InqCurrentPage(); }
    static std::vector<CShape*>& Sel() { return fdb::CReportController::InqSelectedPatternList(); }
    void Mouse(UINT msg, CPoint page, UINT flags = 0) {
        const CPoint c = view->PageToClient(page);
        view->SendMessage(msg, flags, MAKELPARAM(c.x, c.y));
    }
    // Press, drag and release with the left button, as a user draws.
    void Drag(CPoint from, CPoint to, UINT extra = 0) {
        Mouse(WM_MOUSEMOVE, from, extra);
        Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON | extra);
        Mouse(WM_MOUSEMOVE, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), MK_LBUTTON | extra);
        Mouse(WM_MOUSEMOVE, to, MK_LBUTTON | extra);
        Mouse(WM_LBUTTONUP, to, extra);
    }
    void Click(CPoint p, UINT extra = 0) { Drag(p, p, extra); }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id); }
    CShape* DrawRect(CPoint a, CPoint b) {
        Command(fdes::ID_DRAW_RECTANGLE);
        Drag(a, b);
        return Page()->InqPatternList().empty() ? nullptr : Page()->InqPatternList().back();
    }

    HostWindow host;
    fdes::CFormDesignerApp* app = nullptr;
    fdes::CMainFrame* frame = nullptr;
    fdes::CFormDesignerView* view = nullptr;
    fdb::CFormDesigner* doc = nullptr;
    std::vector<std::string> boxes;
    std::function<int(const std::string&)> answer;
};

TEST_F(Designer, StartsLinkedToTheHostAndAloneOnTheMachine) {
    // The host got the frame and its answer (3) chose the Office 2003 look.
    EXPECT_EQ(host.shownFrame, frame->m_hWnd);
    EXPECT_EQ(fdes::CFormDesignerApp::CurrentLook(), 3);
    EXPECT_NE(dynamic_cast<CBCGPVisualManager2003*>(CBCGPVisualManager::GetInstance()), nullptr);
    // 2029 changes the look; any other code is the standard one.
    frame->SendMessage(fdes::WM_FD_LOOK, 1);
    EXPECT_EQ(fdes::CFormDesignerApp::CurrentLook(), 1);
    frame->SendMessage(fdes::WM_FD_LOOK, 7);
    EXPECT_EQ(fdes::CFormDesignerApp::CurrentLook(), 0);
    const std::string typeName = fdes::CFormDesignerApp::ReportTypeName(doc->InqReportType());
    EXPECT_EQ(GetWindowTextString(frame->m_hWnd), "FormDesigner File---" + typeName + " Designing");
    EXPECT_EQ(frame->PaneText(1), "0.01in");
    // View > Toolbars opens as the list of tool bars.
    CMenu* viewMenu = CMenu::FromHandle(GetSubMenu(GetMenu(frame->m_hWnd), 5));
    ASSERT_NE(viewMenu, nullptr);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(viewMenu->m_hMenu), 5);
    CMenu* bars = viewMenu->GetSubMenu(0);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->GetMenuItemID(0), fdes::ID_VIEW_TOOLBAR);
    EXPECT_EQ(bars->GetMenuItemID(5), fdes::ID_VIEW_CUSTOMIZE);
    EXPECT_EQ(doc->InqPageSet()->InqGridLineSize(), CSize(15, 15));
    // Command lines: a number is the host, anything else no host.
    EXPECT_EQ(fdes::ParseHostHandle("12345"), reinterpret_cast<HWND>(12345));
    EXPECT_EQ(fdes::ParseHostHandle("abc"), nullptr);

    // A second designer ends at once while this one runs.
    const std::string program = FileSystemTool::CFileSystemTool::GetCurAppDir() + "/FormDesigner";
    std::string error;
    const int pid = plat::StartProgram({program}, &error);
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the second instance kept running";
}

TEST_F(Designer, ScriptedSessionCreatesAlignsGroupsAndUndoes) {
    // The grid is 15 units from the margins (120 left, 1200 the top margin line).
    CShape* a = DrawRect(CPoint(121, 602), CPoint(298, 479));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->InqRect(), CRect(120, 480, 300, 600));
    EXPECT_EQ(frame->PaneText(3), "Width=180, Height=120");
    CShape* b = DrawRect(CPoint(360, 600), CPoint(450, 510));
    ASSERT_NE(b, a);
    EXPECT_EQ(b->InqRect(), CRect(360, 510, 450, 600));
    EXPECT_EQ(view->InqMode(), fdes::CFormDesignerView::kSelect);
    // A press off the paper with a command armed creates nothing.
    Command(fdes::ID_DRAW_LINE);
    Mouse(WM_LBUTTONDOWN, CPoint(-40, 300), MK_LBUTTON);
    EXPECT_EQ(view->InqMode(), fdes::CFormDesignerView::kSelect);
    Mouse(WM_LBUTTONUP, CPoint(-40, 300));
    EXPECT_EQ(Page()->InqPatternList().size(), 2u);

    // Select both, align left.
    Command(fdes::ID_EDIT_SELECT_ALL);
    ASSERT_EQ(Sel().size(), 2u);
    Command(fdes::ID_ALIGN_LEFT);
    EXPECT_EQ(b->InqRect(), CRect(120, 510, 210, 600));
    // Shift+click on one of them drops exactly that one from the selection.
    Click(CPoint(150, 590), MK_SHIFT);
    EXPECT_EQ(Sel(), std::vector<CShape*>{b});
    // Dragging the selection moves it; a drag past the paper edge stops.
    Drag(CPoint(165, 540), CPoint(195, 510));
    EXPECT_EQ(b->InqRect(), CRect(150, 480, 240, 570));
    Drag(CPoint(200, 500), CPoint(200, -400));
    EXPECT_EQ(b->InqRect().top >= 0, true);

    // Group and ungroup.
    Command(fdes::ID_EDIT_SELECT_ALL);
    Command(fdes::ID_GROUP);
    ASSERT_EQ(Page()->InqGroupList().size(), 1u);
    EXPECT_EQ(a->GetGroupID(), 0);
    EXPECT_EQ(Sel().size(), 1u);
    EXPECT_EQ(Sel().front()->InqType(), fdb::kShapeGroup);
    Command(fdes::ID_UNGROUP);
    EXPECT_TRUE(Page()->InqGroupList().empty());
    EXPECT_EQ(a->GetGroupID(), -1);

    // Undo takes the last creation away; Redo brings it back.
    const CRect bRect = b->InqRect();
    Command(fdes::ID_EDIT_UNDO);
    ASSERT_EQ(Page()->InqPatternList().size(), 1u);
    EXPECT_EQ(Page()->InqPatternList().front(), a);
    EXPECT_EQ(view->RedoCount(), 1u);
    Command(fdes::ID_EDIT_REDO);
    ASSERT_EQ(Page()->InqPatternList().size(), 2u);
    EXPECT_EQ(Page()->InqPatternList().back()->InqRect(), bRect);
    // A cut comes back at the end of the list on Undo.
    Sel() = {a};
    a->SetState(1);
    Command(fdes::ID_EDIT_CUT);
    ASSERT_EQ(Page()->InqPatternList().size(), 1u);
    Command(fdes::ID_EDIT_UNDO);
    ASSERT_EQ(Page()->InqPatternList().size(), 2u);
    EXPECT_EQ(Page()->InqPatternList().back()->InqRect(), CRect(120, 480, 300, 600));
    // The Delete key takes the selection for good: nothing to undo it.
    Command(fdes::ID_EDIT_SELECT_ALL);
    while (fdb::_FD_CMD* r = fdb::CFDCmdQueue::Instance()->Pop()) {
        if (r->type == fdb::kCmdCut)
            for (CShape* s : r->shapes) s->Release();
        delete r;
    }
    view->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(Page()->InqPatternList().empty());
    EXPECT_TRUE(Sel().empty());
}

TEST_F(Designer, ArrowKeysStopAtThePaperEdge) {
    CShape* r = DrawRect(CPoint(135, 300), CPoint(225, 390));
    ASSERT_NE(r, nullptr);
    r->SetRect(CRect(10, 300, 100, 390));
    Sel() = {r};
    view->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(r->InqRect().left, 10);  // 10 - 15 < 0: refused
    view->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(r->InqRect().left, 25);
    view->SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(r->InqRect().bottom, 405);
}

TEST_F(Designer, PageSetupScalesTheCurrentPageAndRefusesOutOfRangeSizes) {
    CShape* r = DrawRect(CPoint(120, 330), CPoint(300, 1110));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->InqRect(), CRect(120, 330, 300, 1110));
    // A width of 22.5 is refused with the framework's range message.
    dialogscript::WhenRunning([](HWND dlg) {
        SetDlgItemText(dlg, fdes::IDC_WIDTH, "22.5");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        dialogscript::Pump();
        EXPECT_TRUE(IsWindowVisible(dlg));
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    Command(fdes::ID_FILE_PAGE_SETUP);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Please enter a number between 0.1 and 22.");
    EXPECT_FLOAT_EQ(doc->InqPapeWidth(), 8.5f);
    // Letter to Legal in portrait scales the page's controls by 14/11 upward.
    dialogscript::WhenRunning([](HWND dlg) {
        HWND papers = GetDlgItem(dlg, fdes::IDC_LIST);
        EXPECT_EQ(SendMessage(papers, CB_GETCURSEL, 0, 0), 0);  // Letter
        SendMessage(papers, CB_SETCURSEL, 2, 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(fdes::IDC_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(papers));
        EXPECT_EQ(dialogscript::FieldText(dlg, fdes::IDC_HEIGHT), "14");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    Command(fdes::ID_FILE_PAGE_SETUP);
    EXPECT_EQ(doc->InqPageMode(), 7);
    EXPECT_FLOAT_EQ(doc->InqPapeHeight(), 14.0f);
    // y 330 * 14/11 = 420, 1110 * 14/11 = 1412.7: snapped to the grid of the new
    // paper (top margin line 1680 - 120 = 1560).
    EXPECT_EQ(r->InqRect(), CRect(120, 420, 300, 1410));
    EXPECT_EQ(view->TotalSize().cy, view->TopGap() * 2 + 1680);
    // A page mode of 1002 opens on Letter, Landscape, 11 x 8.5.
    doc->SetPageMode(1002);
    dialogscript::WhenRunning([](HWND dlg) {
        EXPECT_EQ(SendMessage(GetDlgItem(dlg, fdes::IDC_LIST), CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(IsDlgButtonChecked(dlg, fdes::IDC_LANDSCAPE), BST_CHECKED);
        EXPECT_EQ(dialogscript::FieldText(dlg, fdes::IDC_WIDTH), "11");
        EXPECT_EQ(dialogscript::FieldText(dlg, fdes::IDC_HEIGHT), "8.5");
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    Command(fdes::ID_FILE_PAGE_SETUP);
}

TEST_F(Designer, SaveOfAFreshReportProposesDefaultAndWritesTheTemplate) {
    DrawRect(CPoint(120, 480), CPoint(300, 600));
    Command(fdes::ID_DRAW_LINE);
    Drag(CPoint(150, 900), CPoint(450, 960));
    ASSERT_EQ(Page()->InqPatternList().size(), 2u);
    const std::string file = FileSystemTool::CFileSystemTool::GetCurAppDir() + "/designer-save-" +
                             std::to_string(::getpid()) + ".rep";
    std::string proposed;
    dialogscript::WhenRunning([&](HWND dlg) {
        char name[260] = {};
        GetDlgItemText(dlg, 1152, name, sizeof name);
        proposed = name;
        SetDlgItemText(dlg, 1152, file.c_str());
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    Command(fdes::ID_FILE_SAVE);
    EXPECT_EQ(proposed, "default.rep");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(fdes::CFormDesignerApp::TemplatePath(), file);
    EXPECT_FALSE(doc->InqPageSet()->IsDirty());
    // The file holds the document's image, and reads back to the same controls.
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, doc->BuildImage());
    ASSERT_EQ(doc->LoadFromFile(file.c_str()), 1);
    doc->InqPageSet()->CoordConvert_PrintToView();
    ASSERT_EQ(Page()->InqPatternList().size(), 2u);
    EXPECT_EQ(Page()->InqPatternList().front()->InqRect(), CRect(120, 480, 300, 600));
    // Save of a named file asks with the path, then writes.
    answer = [](const std::string&) { return IDYES; };
    boxes.clear();
    std::filesystem::remove(file);
    std::ofstream(file) << "old";
    Command(fdes::ID_FILE_SAVE);
    EXPECT_EQ(boxes, std::vector<std::string>{file});
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    std::filesystem::remove(file);
}

TEST_F(Designer, ClosingWithChangesAsksAndCancelKeepsTheDesignerOpen) {
    DrawRect(CPoint(120, 480), CPoint(300, 600));
    ASSERT_TRUE(doc->InqPageSet()->IsDirty());
    int nested = 0;
    answer = [&](const std::string& text) {
        if (text == "This will end your session!") {
            // The host asking again meanwhile starts no second close.
            const std::size_t before = boxes.size();
            frame->SendMessage(fdes::WM_FD_CLOSE);
            nested += boxes.size() != before;
            return IDOK;
        }
        return IDCANCEL;  // "Do you want to save ...?"
    };
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(boxes, (std::vector<std::string>{"This will end your session!", "Do you want to save your current report?"}));
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(IsWindow(frame->m_hWnd));
    EXPECT_EQ(frame->IsClosing(), 0);
    // A later 2028 starts a new close request; Cancel on the first question stops it.
    boxes.clear();
    answer = [](const std::string&) { return IDCANCEL; };
    frame->SendMessage(fdes::WM_FD_CLOSE);
    EXPECT_EQ(boxes, std::vector<std::string>{"This will end your session!"});
    EXPECT_TRUE(IsWindow(frame->m_hWnd));
}

// The frame wears its small icon (128), a resource of its own beside the
// document type's icon.
TEST_F(Designer, TheFrameHasTheSmallIconOfItsOwnResource) {
    const HICON small = LoadIcon(nullptr, MAKEINTRESOURCE(fdes::IDR_MAINFRAME));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(frame->GetIcon(FALSE), small);
    EXPECT_NE(LoadIcon(nullptr, MAKEINTRESOURCE(fdes::IDR_FORMDETYPE)), small);
}

TEST_F(Designer, NewReportTypeAndHeaderFooterDialogs) {
    // OK with no row chosen says so and stays open.
    dialogscript::WhenRunning([](HWND dlg) {
        SendMessage(GetDlgItem(dlg, fdes::IDC_LIST), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        dialogscript::Pump();
        EXPECT_TRUE(IsWindowVisible(dlg));
        SendMessage(GetDlgItem(dlg, fdes::IDC_LIST), LB_SETCURSEL, 0, 0);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    Command(fdes::ID_FILE_NEW);
    EXPECT_EQ(boxes, std::vector<std::string>{"You don't select a report type."});
    const fdb::CReportAttr* first = fdb::CProductAttrMgr::Instance()->GetReportAttrByIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc->InqReportType(), first->GetReportTypeID());
    EXPECT_EQ(frame->DataEnabled(), first->IsSupportData());
    EXPECT_EQ(doc->InqPageSet()->InqPageCount(), 1);

    // Disabling the page number hides it on every page's footer.
    doc->InqPageSet()->AddPage();
    dialogscript::WhenRunning([](HWND dlg) {
        EXPECT_EQ(GetWindowTextString(dlg), "Page Footer");
        EXPECT_EQ(IsDlgButtonChecked(dlg, fdes::IDC_NUMBER_ENABLE), BST_CHECKED);
        CheckRadioButton(dlg, fdes::IDC_NUMBER_ENABLE, fdes::IDC_NUMBER_DISABLE, fdes::IDC_NUMBER_DISABLE);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(fdes::IDC_NUMBER_DISABLE, BN_CLICKED), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, fdes::IDC_NUMBER_ALIGN)));
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    Command(fdes::ID_INSERT_FOOTER);
    for (int i = 0; i < 2; ++i) {
        int shown = 1, pos = 0;
        doc->InqPageSet()->InqPage(i)->InqPageFooter()->InqPageNumber(shown, pos);
        EXPECT_EQ(shown, 0) << i;
    }
    // The move step: 5 from its list.
    dialogscript::WhenRunning([](HWND dlg) {
        EXPECT_EQ(SendMessage(GetDlgItem(dlg, fdes::IDC_LIST), CB_GETCURSEL, 0, 0), -1);  // 15 has no row
        SendMessage(GetDlgItem(dlg, fdes::IDC_LIST), CB_SETCURSEL, 1, 0);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    Command(fdes::ID_MOVE_STEP);
    EXPECT_EQ(view->InqKeyStep(), 5);
}

TEST_F(Designer, PropertyDialogsRefuseADataControlWithoutAVariable) {
    // A data control whose variable is unselected: OK says so and stays open.
    Command(fdes::ID_DRAW_DATA);
    Drag(CPoint(120, 600), CPoint(360, 540));
    ASSERT_EQ(Page()->InqPatternList().size(), 1u);
    CShape* data = Page()->InqPatternList().front();
    bool stayed = false;
    dialogscript::WhenRunning([&](HWND dlg) {
        SendMessage(GetDlgItem(dlg, fdes::IDC_VARIABLES), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SendMessage(dlg, WM_COMMAND, fdes::IDC_OK, 0);
        dialogscript::Pump();
        stayed = IsWindowVisible(dlg) != FALSE;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    view->OpenPropertyDialog(data);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes, std::vector<std::string>{"please select a variable type"});
    // Bitmaps and groups have no dialog: nothing modal opens.
    int opened = 0;
    SetModalHook([&](HWND dlg) {
        ++opened;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    fdb::CFDCtrlFactory factory;
    CShape* group = factory.Create(fdb::kShapeGroup);
    CShape* bitmap = factory.Create(fdb::kShapeBitmap);
    view->OpenPropertyDialog(group);
    view->OpenPropertyDialog(bitmap);
    EXPECT_EQ(opened, 0);
    group->Release();
    bitmap->Release();
    // A line dialog writes the chosen style and thickness back on OK.
    Command(fdes::ID_DRAW_LINE);
    Drag(CPoint(150, 900), CPoint(450, 960));
    auto* line = static_cast<fdb::CLine*>(Page()->InqPatternList().back());
    line->SetPenThickness(0.3f);
    dialogscript::WhenRunning([](HWND dlg) {
        EXPECT_EQ(SendMessage(GetDlgItem(dlg, fdes::IDC_THICKNESS), CB_GETCURSEL, 0, 0), 0);  // 0.3 shows 0.25 pt
        SendMessage(GetDlgItem(dlg, fdes::IDC_STYLE), CB_SETCURSEL, 3, 0);
        SendMessage(dlg, WM_COMMAND, fdes::IDC_OK, 0);
    });
    view->OpenPropertyDialog(line);
    EXPECT_EQ(line->InqPenStyle(), 2);
    EXPECT_FLOAT_EQ(line->InqPenThickness(), 0.25f);
}

// Each font dialog shows the font's own points and gives back what was
// chosen: OK on an unchanged dialog keeps the font, a size typed in is the
// size kept, and a cancel changes nothing.
TEST_F(Designer, EveryFontDialogShowsAndKeepsThePointsOfTheFont) {
    // Answers the font dialog: the size it shows, then OK with a new size
    // (or unchanged when empty), or Cancel.
    struct Answer {
        std::string size;  // typed, "" leaves it
        bool ok = true;
    };
    std::string shown;
    const auto fontDialog = [&shown](Answer a) {
        return [&shown, a](HWND dlg) {
            shown = dialogscript::FieldText(dlg, cmb3);
            if (!a.size.empty()) SetDlgItemText(dlg, cmb3, a.size.c_str());
            SendMessage(dlg, WM_COMMAND, a.ok ? IDOK : IDCANCEL, 0);
        };
    };
    const struct {
        Answer answer;
        const char* shows;
        LONG after;
    } steps[] = {{{"", true}, "12", -12}, {{"24", true}, "12", -24}, {{"9", false}, "24", -24}, {{"", true}, "24", -24}};

    // Edit > Font: the default font new labels take.
    LOGFONT start = doc->InqPageSet()->InqDefaultFont();
    start.lfHeight = -12;
    doc->InqPageSet()->SetDefaultFont(start);
    for (const auto& step : steps) {
        SCOPED_TRACE("Edit > Font, size " + step.answer.size);
        shown.clear();
        dialogscript::WhenRunning(fontDialog(step.answer));
        Command(fdes::ID_EDIT_FONT);
        EXPECT_EQ(shown, step.shows);
        EXPECT_EQ(doc->InqPageSet()->InqDefaultFont().lfHeight, step.after);
    }
    // A new label takes the default font.
    Command(fdes::ID_DRAW_TEXT);
    Drag(CPoint(120, 600), CPoint(360, 540));
    ASSERT_EQ(Page()->InqPatternList().size(), 1u);
    auto* label = static_cast<fdb::CTextLabel*>(Page()->InqPatternList().back());
    EXPECT_EQ(label->InqLogFont().lfHeight, -24);
    LOGFONT f = label->InqLogFont();
    f.lfHeight = -12;
    label->SetLogFont(f);
    // The label's Font... inside its property dialog, then the dialog's OK.
    for (const auto& step : steps) {
        SCOPED_TRACE("label's Font..., size " + step.answer.size);
        shown.clear();
        dialogscript::WhenRunning([&](HWND dlg) {
            dialogscript::WhenRunning(fontDialog(step.answer));
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(fdes::IDC_FONT, BN_CLICKED), 0);
            dialogscript::Pump();
            SendMessage(dlg, WM_COMMAND, fdes::IDC_OK, 0);
        });
        view->OpenPropertyDialog(label);
        EXPECT_EQ(shown, step.shows);
        EXPECT_EQ(label->InqLogFont().lfHeight, step.after);
    }
    EXPECT_EQ(label->InqTextLabel().empty(), false);
    // A data control's Font... the same way.
    Command(fdes::ID_DRAW_DATA);
    Drag(CPoint(120, 400), CPoint(360, 340));
    auto* data = static_cast<fdb::CZentrovaDataControl*>(Page()->InqPatternList().back());
    f = data->InqLogFont();
    f.lfHeight = -12;
    data->SetLogFont(f);
    for (const auto& step : steps) {
        SCOPED_TRACE("data control's Font..., size " + step.answer.size);
        shown.clear();
        dialogscript::WhenRunning([&](HWND dlg) {
            SendMessage(GetDlgItem(dlg, fdes::IDC_VARIABLES), LB_SETCURSEL, 0, 0);
            dialogscript::WhenRunning(fontDialog(step.answer));
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(fdes::IDC_FONT, BN_CLICKED), 0);
            dialogscript::Pump();
            SendMessage(dlg, WM_COMMAND, fdes::IDC_OK, 0);
        });
        view->OpenPropertyDialog(data);
        EXPECT_EQ(shown, step.shows);
        EXPECT_EQ(data->InqLogFont().lfHeight, step.after);
    }
}

// The screenshot shows what was drawn: the rectangle's four sides
// where the user dragged it, its inside empty, and the label's text in its box.
TEST_F(Designer, ScreenshotOfTheDesignedPage) {
    // Inside the part of the page the view shows when it opens.
    DrawRect(CPoint(250, 1000), CPoint(430, 1120));
    Command(fdes::ID_DRAW_TEXT);
    Drag(CPoint(470, 1120), CPoint(710, 1060));
    Sel().clear();
    view->Invalidate();
    ::win::UpdateWindow(frame->m_hWnd);
    dialogscript::Pump();
    const std::string png = std::filesystem::current_path().string() + "/formdesigner.png";
    std::string error;
    ASSERT_TRUE(SaveWindowImage(frame->m_hWnd, png, &error)) << error;
    const std::string viewPng = std::filesystem::current_path().string() + "/formdesigner-view.png";
    ASSERT_TRUE(SaveWindowImage(view->m_hWnd, viewPng, &error)) << error;
    const QImage image(QString::fromStdString(viewPng));
    ASSERT_FALSE(image.isNull());
    // Dark pixels within 2 of a client point.
    auto dark = [&](CPoint c) {
        int n = 0;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (image.valid(c.x + dx, c.y + dy) && qGray(image.pixel(c.x + dx, c.y + dy)) < 128) ++n;
        return n;
    };
    // Where the shapes ended up (the drag snaps to the grid).
    ASSERT_EQ(Page()->InqPatternList().size(), 2u);
    const CRect r = Page()->InqPatternList().front()->InqRect();
    const CRect l = Page()->InqPatternList().back()->InqRect();
    const CPoint a = view->PageToClient(r.TopLeft()), b = view->PageToClient(r.BottomRight());
    const CPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    EXPECT_GT(dark(CPoint(a.x, mid.y)), 0) << "left side";
    EXPECT_GT(dark(CPoint(b.x, mid.y)), 0) << "right side";
    EXPECT_GT(dark(CPoint(mid.x, a.y)), 0) << "one end";
    EXPECT_GT(dark(CPoint(mid.x, b.y)), 0) << "the other end";
    EXPECT_EQ(dark(mid), 0) << "the inside stays empty";
    // The label's box holds text: dark pixels in its inside.
    const CPoint la = view->PageToClient(CPoint(l.left + 5, l.top + 5)),
                 lb = view->PageToClient(CPoint(l.right - 5, l.bottom - 5));
    int ink = 0;
    for (int x = std::min(la.x, lb.x); x < std::max(la.x, lb.x); ++x)
        for (int y = std::min(la.y, lb.y); y < std::max(la.y, lb.y); ++y)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128) ++ink;
    EXPECT_GT(ink, 20) << "the label's text";
}

TEST_F(Designer, PrintsEveryPageWithItsLabelsAndPageNumbers) {
    Command(fdes::ID_DRAW_TEXT);
    Drag(CPoint(120, 600), CPoint(360, 540));
    ASSERT_EQ(Page()->InqPatternList().size(), 1u);
    doc->InqPageSet()->AddPage();
    const std::string pdf = std::filesystem::current_path().string() + "/designer-print.pdf";
    std::filesystem::remove(pdf);
    SetPrintTarget(PrintTarget::PdfFile, pdf);
    Command(fdes::ID_FILE_PRINT_DIRECT);
    SetPrintTarget(PrintTarget::Automatic);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const auto text = [&](int page) {
        const std::string out = pdf + std::to_string(page) + ".txt";
        const int pid = plat::StartProgram({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), pdf, out});
        EXPECT_EQ(plat::WaitProgram(pid), 0);
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string first = text(1), second = text(2);
    EXPECT_NE(first.find("Label"), std::string::npos) << first;
    EXPECT_NE(first.find("1"), std::string::npos);
    EXPECT_EQ(second.find("Label"), std::string::npos) << second;
    EXPECT_NE(second.find("2"), std::string::npos);
}

TEST_F(Designer, OpenAndSaveAsStartInTheDesignerFolderOfTheUsersData) {
    // Open started in the working folder. Then the designer
    // folder was made inside the program's own folder, which a user may not
    // write; it lies in the user's data folder (the root).
    namespace fs = std::filesystem;
    const fs::path folder = plat::RootFolder() / "FormDesigner";
    EXPECT_EQ(fs::path(FileSystemTool::CFileSystemTool::GetDesignerDir()), folder);
    ASSERT_NE(fs::current_path(), folder.parent_path()) << "the test would not tell the folders apart";
    ASSERT_TRUE(fs::is_directory(folder)) << "start-up made no designer folder";
    std::ofstream(folder / "start-here.rep") << "x";
    for (const UINT id : {fdes::ID_FILE_OPEN, fdes::ID_FILE_SAVE_AS}) {
        SCOPED_TRACE(id);
        bool listed = false, opened = false;
        dialogscript::WhenRunning([&](HWND dlg) {
            opened = true;
            listed = SendMessage(GetDlgItem(dlg, lst1), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>("start-here.rep")) >= 0;
            SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        });
        Command(id);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(listed) << "the dialog does not show the designer folder's templates";
    }
    fs::remove(folder / "start-here.rep");
    // The default font is kept there as the view goes.
    fs::remove(folder / "FDSysInfo.dat");
    frame->DestroyWindow();
    EXPECT_TRUE(fs::is_regular_file(folder / "FDSysInfo.dat"));
}

TEST_F(Designer, ALandscapePagePrintsOnALandscapeSheetOfItsOwnSize) {
    // A landscape report printed on a portrait sheet, its
    // contents pushed down the page; then on an A4 sheet whatever its own
    // paper, the header of a taller page above the sheet's top.
    struct Case {
        int row;              // the Page Setup list's row
        double wide, high;    // the paper on its side, inches
    };
    const Case cases[] = {{0, 11.0, 8.5}, {4, 11.69, 8.27}, {2, 14.0, 8.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("paper row " + std::to_string(c.row));
        // As a user picks them: the paper from the list, then Landscape
        // (each fills the size fields).
        dialogscript::WhenRunning([row = c.row](HWND dlg) {
            const HWND list = GetDlgItem(dlg, fdes::IDC_LIST);
            SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(fdes::IDC_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            CheckRadioButton(dlg, fdes::IDC_PORTRAIT, fdes::IDC_LANDSCAPE, fdes::IDC_LANDSCAPE);
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(fdes::IDC_LANDSCAPE, BN_CLICKED), 0);
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
        });
        Command(fdes::ID_FILE_PAGE_SETUP);
        ASSERT_GE(doc->InqPageMode(), 1000) << "the page is not landscape";
        ASSERT_NEAR(doc->InqPapeWidth(), c.wide, 0.01);
        ASSERT_NEAR(doc->InqPapeHeight(), c.high, 0.01);
        // One label on the page: the last case's is cut.
        Command(fdes::ID_EDIT_SELECT_ALL);
        Command(fdes::ID_EDIT_CUT);
        ASSERT_TRUE(Page()->InqPatternList().empty());
        Command(fdes::ID_DRAW_TEXT);
        // The label's top edge 5 inches above the page's foot (view units
        // are hundredths of an inch times 1.2).
        Drag(CPoint(120, 600), CPoint(360, 540));
        // A header line at the top of the page, as Insert > Page Header sets it.
        Page()->InqPageHeader()->SetCustomText("Headline", 1);
        const std::string pdf = std::filesystem::current_path().string() + "/designer-landscape.pdf";
        std::filesystem::remove(pdf);
        SetPrintTarget(PrintTarget::PdfFile, pdf);
        Command(fdes::ID_FILE_PRINT_DIRECT);
        SetPrintTarget(PrintTarget::Automatic);
        ASSERT_TRUE(std::filesystem::exists(pdf));
        const auto run = [&](std::vector<std::string> args, const std::string& out) {
            args.push_back(out);
            const int pid = plat::StartProgram(args);
            EXPECT_EQ(plat::WaitProgram(pid), 0);
            std::ifstream in(out);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        // The sheet as poppler reads it: "Page size: W x H pts", the page's
        // own paper on its side.
        const std::string info = run({"sh", "-c", "pdfinfo \"$0\" > \"$1\"", pdf}, pdf + ".info");
        double w = 0, h = 0;
        const std::size_t at = info.find("Page size:");
        ASSERT_NE(at, std::string::npos) << info;
        ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2) << info;
        EXPECT_NEAR(w, c.wide * 72, 1.5) << info;
        EXPECT_NEAR(h, c.high * 72, 1.5) << info;
        // Where poppler finds the words, in points from the sheet's top.
        const std::string words = run({"pdftotext", "-bbox", pdf}, pdf + ".html");
        const auto yOf = [&](const std::string& word) {
            const std::size_t end = words.find(">" + word + "</word>");
            if (end == std::string::npos) return -1.0;
            const std::size_t p = words.rfind("yMin=\"", end);
            return p == std::string::npos ? -1.0 : std::atof(words.c_str() + p + 6);
        };
        const double label = yOf("Label"), number = yOf("1"), header = yOf("Headline");
        ASSERT_GE(label, 0) << words;
        ASSERT_GE(number, 0) << words;
        ASSERT_GE(header, 0) << "no header on the sheet:\n" << words;
        // The label's top 5 inches above the foot: (high - 5) inches down.
        EXPECT_NEAR(label, (c.high - 5.0) * 72, 18) << words;
        // The header line centred in its band, four lines deep from the
        // sheet's top: its centre two of its heights down.
        const auto yMaxOf = [&](const std::string& word) {
            const std::size_t end = words.find(">" + word + "</word>");
            if (end == std::string::npos) return -1.0;
            const std::size_t p = words.rfind("yMax=\"", end);
            return p == std::string::npos ? -1.0 : std::atof(words.c_str() + p + 6);
        };
        const double headerBottom = yMaxOf("Headline"), textHeight = headerBottom - header;
        ASSERT_GT(textHeight, 5) << words;
        EXPECT_GE((header + headerBottom) / 2, 1.7 * textHeight) << words;
        EXPECT_LE((header + headerBottom) / 2, 2.4 * textHeight) << words;
        EXPECT_GT(number, h * 0.75) << words;
        EXPECT_LT(number, h) << words;
    }
}

TEST(DesignerDialogs, StyleAndThicknessRowsAndTableColumnShares) {
    EXPECT_EQ(fdes::StyleRow(0), 1);
    EXPECT_EQ(fdes::StyleRow(4), 5);
    EXPECT_EQ(fdes::StyleRow(5), 0);
    EXPECT_EQ(fdes::StyleRow(-1), 0);
    EXPECT_EQ(fdes::PenStyleOfRow(0), 5);
    EXPECT_EQ(fdes::PenStyleOfRow(3), 2);
    EXPECT_EQ(fdes::ThicknessRow(0.3f), 0);  // shown as 0.25 pt
    EXPECT_EQ(fdes::ThicknessRow(2.25f), 5);

    struct Case {
        const char* what;
        std::vector<int> ids;
        std::vector<float> shares;
        int newType;
        std::vector<int> checked;
        std::vector<float> expected;
    };
    const float third = 1.0f / 3;
    const Case cases[] = {
        {"one of three unchecked", {1, 2, 3}, {third, third, third}, 9, {1, 3}, {0.5f, 0.5f}},
        {"one more next to two halves", {1, 2}, {0.5f, 0.5f}, 9, {1, 2, 3}, {third, third, third}},
        {"the first of three unchecked", {1, 2, 3}, {0.2f, 0.3f, 0.5f}, 9, {2, 3},
         {0.3f * 1.2f + 0.04f / 2, 0.5f * 1.2f + 0.04f / 2}},
        {"another type starts even", {1, 2}, {0.25f, 0.75f}, 4, {7, 8, 9, 10}, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fdb::CTableControl* t = static_cast<fdb::CTableControl*>(fdb::CFDCtrlFactory().Create(fdb::kShapeTable));
        t->SetTableType(9);
        t->InqColumnIDList() = c.ids;
        t->InqWidthScaleList() = c.shares;
        fdes::ApplyTableColumns(t, c.newType, c.checked);
        EXPECT_EQ(t->InqColumnIDList(), c.checked);
        ASSERT_EQ(t->InqWidthScaleList().size(), c.expected.size());
        float sum = 0;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(t->InqWidthScaleList()[i], c.expected[i], 1e-5);
            sum += t->InqWidthScaleList()[i];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5);
        EXPECT_EQ(t->InqTableType(), c.newType);
        t->Release();
    }
}

}  // namespace
