// The designer's frame as a user meets it with the mouse: its personalised
// menus opened from the menu bar, and a text-only label on a tool bar. One
// designer in this process, started as the program starts it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/win/Afx.h"
#include "platform/win/AfxVisualManager.h"
#include "platform/win/testing/DialogScript.h"
#include "reports/formdesigner/FormDesignerApp.h"
#include "reports/formdesigner/FormDesignerView.h"
#include "reports/formdesigner/MainFrm.h"
#include "reports/formdesigner/MyToolbarLabel.h"
#include "reports/formdesigner/Resource.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"

using namespace win;

namespace {

// Pumps until the condition holds, at most five seconds.
template <typename Done>
bool PumpUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        dialogscript::Pump();
    }
    return true;
}

TEST(DesignerFrame, MenusShowTheirBasicCommandsAndAToolbarLabelIsNeverGreyed) {
    SetMessageBoxHook([](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    auto* app = new fdes::CFormDesignerApp;
    ASSERT_TRUE(app->InitInstance());
    auto* frame = dynamic_cast<fdes::CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<fdes::CFormDesignerView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    dialogscript::Pump();

    // The menus are personalised: File opens with its basic commands (New,
    // Open, Save, Exit) and the expand item (no command); Edit with Cut alone.
    ResetMenuCommandUsage();
    auto shown = [&](int popup) {
        std::vector<UINT> ids;
        EXPECT_TRUE(SimulateNonClientClick(frame->m_hWnd, HTMENU, popup));
        PumpUntil([] { return QApplication::activePopupWidget() != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr) << "menu " << popup << " did not open";
        if (!menu) return ids;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) ids.push_back(a->data().isValid() ? a->data().toUInt() : 0);
        SimulateKeyPress(VK_ESCAPE);
        PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });
        return ids;
    };
    EXPECT_EQ(shown(0), (std::vector<UINT>{fdes::ID_FILE_NEW, fdes::ID_FILE_OPEN, fdes::ID_FILE_SAVE,
                                           fdes::ID_APP_EXIT, 0}));
    EXPECT_EQ(shown(1), (std::vector<UINT>{fdes::ID_EDIT_CUT, 0}));

    // A label on the draw bar shows its whole text in the bar's text colour
    // even while its command is disabled, takes no click then, and arms its
    // tool once the command is enabled.
    CToolBar& bar = frame->m_wndDrawBar;
    const fdes::CMyToolbarLabel label(fdes::ID_DRAW_DATA, "Data item");
    ASSERT_TRUE(label.AddTo(bar));
    ASSERT_GE(bar.CommandToIndex(fdes::ID_DRAW_DATA), 0);
    EXPECT_TRUE(fdes::CMyToolbarLabel::IsLabel(bar, bar.CommandToIndex(fdes::ID_DRAW_DATA)));
    EXPECT_FALSE(bar.HasButtonImage(bar.CommandToIndex(fdes::ID_DRAW_DATA))) << "a label takes no picture";
    EXPECT_FALSE(fdes::CMyToolbarLabel::IsLabel(bar, bar.CommandToIndex(fdes::ID_DRAW_LINE)));
    auto pixels = [&] {
        frame->UpdateControlBars();
        dialogscript::Pump();
        bar.UpdateWindow();
        const CRect r = bar.GetItemRect(bar.CommandToIndex(fdes::ID_DRAW_DATA));
        HDC dc = GetDC(bar.m_hWnd);
        std::map<COLORREF, int> out;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x) ++out[GetPixel(dc, x, y)];
        ReleaseDC(bar.m_hWnd, dc);
        return out;
    };
    auto click = [&] {
        const CPoint c = bar.GetItemRect(bar.CommandToIndex(fdes::ID_DRAW_DATA)).CenterPoint();
        SimulateMouse(bar.m_hWnd, WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
        dialogscript::Pump();
        SimulateMouse(bar.m_hWnd, WM_LBUTTONUP, c.x, c.y, 0);
        dialogscript::Pump();
    };
    const COLORREF text = CBCGPVisualManager::GetInstance()->GetToolBarText();
    const COLORREF grey = CBCGPVisualManager::GetInstance()->GetToolBarGrayText();

    // A report type without data items: Data is disabled.
    frame->SetSupportFlags(nullptr);
    const std::map<COLORREF, int> disabled = pixels();
    EXPECT_FALSE(bar.IsButtonEnabled(fdes::ID_DRAW_DATA));
    ASSERT_TRUE(disabled.count(text));
    EXPECT_GT(disabled.at(text), 20) << "the text is drawn as enabled";
    EXPECT_EQ(disabled.count(grey), 0u) << "nothing of it is greyed";
    const int kind = view->InqKind();
    click();
    for (int i = 0; i < 20; ++i) dialogscript::Pump();
    EXPECT_EQ(view->InqKind(), kind) << "a disabled label arms nothing";

    // A type with data items enables it: the same text, and the click arms the data tool.
    const fdb::CReportAttr* withData = nullptr;
    for (int i = 0; const fdb::CReportAttr* r = fdb::CProductAttrMgr::Instance()->GetReportAttrByIndex(i); ++i)
        if (r->IsSupportData()) withData = r;
    ASSERT_NE(withData, nullptr) << "the bundled catalogue has a report type with data";
    frame->SetSupportFlags(withData);
    const std::map<COLORREF, int> enabled = pixels();
    EXPECT_EQ(enabled.count(text) ? enabled.at(text) : 0, disabled.at(text)) << "the same text as when disabled";
    EXPECT_TRUE(bar.IsButtonEnabled(fdes::ID_DRAW_DATA));
    click();
    PumpUntil([&] { return view->InqKind() == 4; });
    EXPECT_EQ(view->InqKind(), 4) << "the data control's kind";

    frame->DestroyWindow();
    app->ExitInstance();
    delete app;
    SetMessageBoxHook(nullptr);
}

}  // namespace
