// A frame with several tool bars: pictures from the icon theme, drawn
// glyphs and whole-text labels that never grey; Alt+drag of buttons; the
// customisation dialog; the kit's looks on bars and menus.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <set>

#include "platform/core/Resources.h"
#include "platform/win/Afx.h"
#include "platform/win/Screenshot.h"
#include "platform/win/testing/DialogScript.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;

namespace {

// Commands are all above 32000, the bound BarFrame::OnCmdMsg tests for, while the bar and menu ids
// lie below it. A new command under that bound would go unhandled and show up disabled.
constexpr UINT kStandard = 128, kEdit = 232, kDraw = 154, kMenuId = 241;
constexpr UINT kNew = 57600, kOpen = 57601, kZoom = 32900, kMeasure = 32901;
constexpr UINT kCut = 57635, kCopy = 57634, kPaste = 57637, kLine = 32837, kRect = 32833;

// A 0 among the commands is a separator. Icon names are matched by position, so the separator
// needs its own empty name to keep the later ones in step: Zoom, at index 3, gets a name no theme
// has, and Measure gets none at all.
const ToolbarTemplate kStandardBar{16, 15, {kNew, kOpen, 0, kZoom, kMeasure}, {},
                                   {"document-new", "document-open", "", "no-such-icon-anywhere"}};
const ToolbarTemplate kEditBar{16, 15, {kCut, kCopy, kPaste}, {}, {"edit-cut", "edit-copy", "edit-paste"}};
// Without icon names, both buttons fall back to drawn glyphs.
const ToolbarTemplate kDrawBar{16, 15, {kLine, kRect}, {}, {}};
const MenuTemplate kMenu{{MenuPopup("&File", {MenuItem("&New", kNew)})}};
// The part before the line break is the long prompt and the part after it the tool tip, so the tip
// for kNew is "New".
const plat::StringEntry kStrings[] = {
    {kNew, "Create a new document\nNew"}, {kOpen, "Open a document\nOpen"}, {kZoom, "Zoom the page\nZoom"},
    {kMeasure, "Measure\nMeasure"},       {kCut, "Cut\nCut"},               {kCopy, "Copy\nCopy"},
    {kPaste, "Paste\nPaste"},             {kLine, "Create a line\nLine"},   {kRect, "Create a rectangle\nRectangle"},
};

// Its one instance registers everything during static initialisation, before any test runs. It has
// to stand below the tables, because objects in one source file are initialised in the order they
// are written and the registry is given the tables' addresses.
struct Registrar {
    Registrar() {
        plat::RegisterStringTable("", kStrings);
        RegisterToolbar("", kStandard, &kStandardBar);
        RegisterToolbar("", kEdit, &kEditBar);
        RegisterToolbar("", kDraw, &kDrawBar);
        RegisterMenu("", kMenuId, &kMenu);
    }
} registrar;

// Both lists are filled by BarFrame, with commands as they are carried out and with the bar ids
// sent in reset messages. SetUp empties them for each test.
std::vector<UINT> g_commands;
std::vector<WPARAM> g_resets;

// Every command but Zoom and Measure has a handler, so those two are
// disabled by the update pass.
class BarFrame : public CFrameWnd {
public:
    CToolBar standard, edit, draw;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // Claims both the command and its update query for everything from 32000 up except Zoom
        // and Measure. Those two fall through to the base class, which finds no handler, and that
        // is what disables them.
        if (id != kZoom && id != kMeasure && id >= 32000 && (code == static_cast<int>(CN_COMMAND) || code == static_cast<int>(CN_UPDATE_COMMAND_UI))) {
            // A call with handler info only asks whether a handler exists, so it must not be
            // recorded as a command carried out.
            if (code == static_cast<int>(CN_COMMAND) && !extra && !info) g_commands.push_back(id);
            if (code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra) static_cast<CCmdUI*>(extra)->Enable(TRUE);
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(id, code, extra, info);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Noted before the base class handles it; the message carries the resource id of the bar
        // in wParam.
        if (message == BCGM_RESETTOOLBAR) g_resets.push_back(wParam);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

CWinApp theApp("ToolBarTest");

// Gives each test a new frame with three bars at the top, the Zoom button turned into a text
// label, and the first layout and update pass already done. The helpers read a bar's buttons and
// pixels and simulate drags between bars.
class ToolBarTest : public ::testing::Test {
protected:
    BarFrame* frame = nullptr;
    void SetUp() override {
        g_commands.clear();
        g_resets.clear();
        // Made with new and not deleted here, since a frame window deletes its object once its
        // window is destroyed; TearDown therefore only destroys the window.
        frame = new BarFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 520, 320), nullptr,
                                  MAKEINTRESOURCE(kMenuId)));
        const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY;
        struct {
            CToolBar* bar;
            UINT id;
            const char* title;
        } bars[] = {{&frame->standard, kStandard, "standard"}, {&frame->edit, kEdit, "edit"}, {&frame->draw, kDraw, "draw"}};
        // Counts up so that each bar gets a child id of its own, by which the frame can tell them
        // apart.
        UINT child = AFX_IDW_TOOLBAR;
        for (auto& b : bars) {
            ASSERT_TRUE(b.bar->CreateEx(frame, TBSTYLE_FLAT, style, CRect(), child++));
            ASSERT_TRUE(b.bar->LoadToolBar(b.id));
            // The title is what the customisation dialog shows beside the bar's check box.
            b.bar->SetWindowText(b.title);
        }
        // The label can only be set after LoadToolBar, which creates the button whose index is
        // looked up here.
        const int zoom = frame->standard.CommandToIndex(kZoom);
        frame->standard.SetButtonText(zoom, "Zoom the page");
        frame->standard.SetButtonStyle(zoom, TBBS_LABEL);
        frame->ShowWindow(SW_SHOW);
        // Runs the update pass straight away, so Zoom and Measure are already disabled when a test
        // begins.
        frame->UpdateControlBars();
        wintest::Pump();
    }
    void TearDown() override {
        // Alt dragging and the visual manager are settings for the whole program; left changed,
        // they would carry over into the next test.
        CToolBar::SetAltCustomization(FALSE);
        CBCGPVisualManager::SetDefaultManager(nullptr);
        if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        wintest::Pump();
    }
    static std::vector<UINT> Buttons(const CToolBar& bar) { return bar.m_buttons; }
    // The colours of a button's pixels as the bar shows them.
    static std::multiset<COLORREF> Pixels(CToolBar& bar, int index) {
        // Paints anything still pending first, or the pixels read could show an earlier state.
        bar.UpdateWindow();
        const CRect r = bar.GetItemRect(index);
        HDC dc = GetDC(bar.m_hWnd);
        std::multiset<COLORREF> out;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x) out.insert(GetPixel(dc, x, y));
        ReleaseDC(bar.m_hWnd, dc);
        return out;
    }
    // Alt held (or not), a button pressed and let go over a point of the frame.
    void DragButton(CToolBar& bar, int index, CPoint inFrame, bool alt = true) {
        if (alt) SimulateKey(VK_MENU, true);
        wintest::Pump();
        const CRect r = bar.GetItemRect(index);
        CPoint p = inFrame;
        frame->ClientToScreen(&p);
        bar.ScreenToClient(&p);
        SimulateMouse(bar.m_hWnd, WM_LBUTTONDOWN, r.CenterPoint().x, r.CenterPoint().y, MK_LBUTTON);
        // The press is handled before the release is sent, so the bar has begun its drag by then.
        wintest::Pump();
        SimulateMouse(bar.m_hWnd, WM_LBUTTONUP, p.x, p.y, 0);
        if (alt) SimulateKey(VK_MENU, false);
        wintest::Pump();
    }
    // Gives a button's centre in frame coordinates, the form DragButton takes as its target, so a
    // button of one bar can be the goal of a drag from another.
    CPoint InFrame(CToolBar& bar, int index) {
        CPoint c = bar.GetItemRect(index).CenterPoint();
        bar.ClientToScreen(&c);
        frame->ScreenToClient(&c);
        return c;
    }
};

TEST_F(ToolBarTest, ButtonsShowThemeIconsGlyphsAndWholeLabels) {
    CToolBar& bar = frame->standard;
    const int zoom = bar.CommandToIndex(kZoom), measure = bar.CommandToIndex(kMeasure);
    EXPECT_TRUE(bar.HasButtonImage(bar.CommandToIndex(kNew)));  // Adwaita's document-new
    EXPECT_FALSE(bar.HasButtonImage(measure));                  // no such icon: a glyph
    EXPECT_FALSE(bar.HasButtonImage(zoom));
    EXPECT_EQ(bar.GetToolTipText(kNew), "New");
    EXPECT_FALSE(bar.IsButtonEnabled(kZoom));
    EXPECT_FALSE(bar.IsButtonEnabled(kMeasure));

    // The icon is a picture: many colours, not a letter in a frame.
    std::multiset<COLORREF> icon = Pixels(bar, bar.CommandToIndex(kNew));
    // A glyph uses few colours besides the background, while a theme icon has many shades; more
    // than four distinct ones tells them apart.
    EXPECT_GT(std::set<COLORREF>(icon.begin(), icon.end()).size(), 4u);
    // The label's text is whole and black although it is disabled.
    HDC dc = GetDC(bar.m_hWnd);
    SIZE text{};
    GetTextExtentPoint32(dc, "Zoom the page", 13, &text);
    ReleaseDC(bar.m_hWnd, dc);
    EXPECT_GE(bar.GetItemRect(zoom).Width(), text.cx + 4);
    std::multiset<COLORREF> label = Pixels(bar, zoom);
    EXPECT_GT(label.count(RGB(0, 0, 0)), 20u);
    EXPECT_EQ(label.count(RGB(160, 160, 160)), 0u);
    // The disabled glyph is drawn grey, an initial in a frame.
    std::multiset<COLORREF> glyph = Pixels(bar, measure);
    EXPECT_GT(glyph.count(RGB(160, 160, 160)), 20u);
    EXPECT_EQ(glyph.count(RGB(0, 0, 0)), 0u);
    // Enabled, a glyph is black; a click on the label of a disabled command
    // does nothing.
    std::multiset<COLORREF> line = Pixels(frame->draw, 0);
    EXPECT_GT(line.count(RGB(0, 0, 0)), 20u);
    EXPECT_FALSE(bar.ClickButton(kZoom));
    // Docked on a side, the bar is as wide as its label, which stays whole.
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    CRect side;
    bar.GetClientRect(&side);
    // text.cx was measured with the bar on top; the same minimum must hold on the side, so the
    // label is neither cut nor wrapped.
    EXPECT_GE(bar.GetItemRect(zoom).Width(), text.cx + 4);
    EXPECT_GE(side.Width(), bar.GetItemRect(zoom).right);
    EXPECT_EQ(bar.GetItemRect(zoom).Height(), bar.GetItemRect(bar.CommandToIndex(kNew)).Height());
    EXPECT_GT(Pixels(bar, zoom).count(RGB(0, 0, 0)), 20u);
    // Back to the top so that the saved picture shows the usual layout.
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    const auto shot = std::filesystem::path(::testing::TempDir()) / "toolbars.png";
    ASSERT_TRUE(SaveWindowImage(frame->m_hWnd, shot.string()));
}

TEST_F(ToolBarTest, SeveralBarsStackAndHidingOneGivesItsRoom) {
    CRect a, b, c;
    frame->standard.GetWindowRect(&a);
    frame->edit.GetWindowRect(&b);
    frame->draw.GetWindowRect(&c);
    // Bars stack in the order they were created, each starting exactly where the one above ends.
    EXPECT_EQ(b.top, a.bottom);
    EXPECT_EQ(c.top, b.bottom);
    const CRect freeBefore = frame->GetFreeClientRect();
    // The last FALSE means no delay: the frame is laid out again before the call returns, so the
    // positions can be read without pumping.
    frame->ShowControlBar(&frame->edit, FALSE, FALSE);
    CRect c2;
    frame->draw.GetWindowRect(&c2);
    EXPECT_EQ(c2.top, b.top);
    // The free area grows upwards by the height of the hidden bar: were its top at 78 and the bar
    // 26 high, it would move to 52.
    EXPECT_EQ(frame->GetFreeClientRect().top, freeBefore.top - b.Height());
    // Each bar is its own child window and keeps its own commands.
    EXPECT_NE(frame->standard.GetDlgCtrlID(), frame->draw.GetDlgCtrlID());
    EXPECT_TRUE(frame->draw.ClickButton(kLine));
    EXPECT_EQ(g_commands, std::vector<UINT>{kLine});
}

TEST_F(ToolBarTest, AltDragMovesButtonsBetweenBarsAndOffThem) {
    CToolBar::SetAltCustomization(TRUE);
    // Without Alt a press and release is a click.
    DragButton(frame->edit, 0, InFrame(frame->edit, 0), false);
    EXPECT_EQ(g_commands, std::vector<UINT>{kCut});
    // Cleared so that the check further down proves that none of the drags ran a command.
    g_commands.clear();

    // Cut onto the draw bar, after its last button; its picture goes along.
    CPoint end = InFrame(frame->draw, 1);
    // 40 pixels past the centre of the last button is beyond all buttons, which makes the drop an
    // append.
    end.x += 40;
    DragButton(frame->edit, 0, end);
    EXPECT_EQ(Buttons(frame->edit), (std::vector<UINT>{kCopy, kPaste}));
    EXPECT_EQ(Buttons(frame->draw), (std::vector<UINT>{kLine, kRect, kCut}));
    // The draw bar has no icon names of its own, so the picture at index 2 can only have come
    // along from the edit bar.
    EXPECT_TRUE(frame->draw.HasButtonImage(2));
    // Within a bar: New after Open.
    CPoint afterOpen = InFrame(frame->standard, 1);
    // Just past the middle of Open, so the button goes in after it and not before it.
    afterOpen.x += 6;
    DragButton(frame->standard, 0, afterOpen);
    EXPECT_EQ(Buttons(frame->standard), (std::vector<UINT>{kOpen, kNew, 0, kZoom, kMeasure}));
    // Off every bar: removed.
    DragButton(frame->draw, 0, CPoint(200, 250));
    // The drop point lies in the frame below the stacked bars. Line was at index 0, so Rectangle
    // and Cut each move up one place.
    EXPECT_EQ(Buttons(frame->draw), (std::vector<UINT>{kRect, kCut}));
    EXPECT_TRUE(g_commands.empty());

    // Alternative customisation off: Alt+press is a click again.
    CToolBar::SetAltCustomization(FALSE);
    // Index 0 is now Rectangle, hence the kRect recorded below.
    DragButton(frame->draw, 0, InFrame(frame->draw, 0));
    EXPECT_EQ(g_commands, std::vector<UINT>{kRect});
    EXPECT_EQ(Buttons(frame->draw), (std::vector<UINT>{kRect, kCut}));
}

TEST_F(ToolBarTest, CustomizeDialogShowsHidesResetsAndFreesDragging) {
    // Takes New away first, so that the reset further down has something to bring back.
    frame->standard.RemoveButton(0);
    // Modeless, and it deletes itself when closed, so it is made with new; after the OK click only
    // the saved window handle is used, not the pointer.
    auto* dlg = new CBCGPToolbarCustomize(frame, TRUE, 15);
    ASSERT_TRUE(dlg->Create());
    HWND h = dlg->m_hWnd;
    wintest::Pump();
    ASSERT_EQ(dlg->Bars().size(), 3u);
    char title[32] = {};
    // Check boxes are numbered from kShowFirst in the order of the bars, so + 1 is the edit bar,
    // named by the title SetUp gave it.
    GetDlgItemText(h, CBCGPToolbarCustomize::kShowFirst + 1, title, sizeof title);
    EXPECT_STREQ(title, "edit");
    EXPECT_EQ(IsDlgButtonChecked(h, CBCGPToolbarCustomize::kShowFirst + 1), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(frame->m_bCustomizing);

    dialogscript::Click(h, CBCGPToolbarCustomize::kShowFirst + 1);
    // The bar disappears with the click itself, before OK is pressed.
    EXPECT_FALSE(frame->edit.IsWindowVisible());
    dialogscript::Click(h, CBCGPToolbarCustomize::kResetFirst + 0);
    EXPECT_EQ(Buttons(frame->standard), (std::vector<UINT>{kNew, kOpen, 0, kZoom, kMeasure}));
    // The reset is also announced to the frame, once, with the bar's resource id rather than its
    // child id or position.
    EXPECT_EQ(g_resets, std::vector<WPARAM>{kStandard});
    // While customising, buttons drag without Alt.
    DragButton(frame->draw, 0, CPoint(200, 250), false);
    EXPECT_EQ(Buttons(frame->draw), std::vector<UINT>{kRect});
    EXPECT_TRUE(g_commands.empty());

    dialogscript::Click(h, IDOK);
    EXPECT_FALSE(IsWindow(h));  // closed and deleted itself
    EXPECT_FALSE(frame->m_bCustomizing);
    // Closing the dialog keeps what was changed in it.
    EXPECT_FALSE(frame->edit.IsWindowVisible());
    // Alt dragging was never turned on here, so with customising over the same gesture is an
    // ordinary click again.
    DragButton(frame->draw, 0, InFrame(frame->draw, 0), false);
    EXPECT_EQ(g_commands, std::vector<UINT>{kRect});
    EXPECT_EQ(Buttons(frame->draw), std::vector<UINT>{kRect});
}

TEST_F(ToolBarTest, TheFourLooksColourBarsAndMenus) {
    struct Look {
        const CRuntimeClass* cls;
        COLORREF face;
        COLORREF menu;
    } looks[] = {
        {RUNTIME_CLASS(CBCGPVisualManagerXP), RGB(239, 237, 229), RGB(252, 252, 249)},
        {RUNTIME_CLASS(CBCGPWinXPVisualManager), RGB(236, 233, 216), RGB(255, 255, 255)},
        {RUNTIME_CLASS(CBCGPVisualManager2003), RGB(196, 218, 250), RGB(246, 246, 246)},
        {RUNTIME_CLASS(CBCGPVisualManager), RGB(240, 240, 240), RGB(240, 240, 240)},
    };
    EXPECT_TRUE(CBCGPWinXPVisualManager::IsWinXPThemeAvailable());
    const auto shot = std::filesystem::path(::testing::TempDir()) / "looks.png";
    // The look is changed on a frame that is already open, so each round also checks that existing
    // bars and menus take on the new colours.
    for (const Look& look : looks) {
        CBCGPVisualManager::SetDefaultManager(look.cls);
        EXPECT_TRUE(CBCGPVisualManager::GetInstance()->GetRuntimeClass() == look.cls);
        wintest::Pump();
        CRect r;
        frame->draw.GetClientRect(&r);
        frame->draw.UpdateWindow();
        HDC dc = GetDC(frame->draw.m_hWnd);
        // Three pixels from the right end at half height is well past the bar's two buttons, so
        // this reads plain background.
        EXPECT_EQ(GetPixel(dc, r.right - 3, r.bottom / 2), look.face) << look.cls->m_lpszClassName;
        ReleaseDC(frame->draw.m_hWnd, dc);
        // The menu bar, right of its items, in the frame's picture.
        ASSERT_TRUE(SaveWindowImage(frame->m_hWnd, shot.string()));
        QImage img(QString::fromStdString(shot.string()));
        ASSERT_FALSE(img.isNull());
        // Ten pixels from the right edge and six down falls within the menu bar but beyond its
        // single File entry, so no text gets in the way.
        const QColor m = img.pixelColor(img.width() - 10, 6);
        EXPECT_EQ(RGB(m.red(), m.green(), m.blue()), look.menu) << look.cls->m_lpszClassName;
    }
}

}  // namespace
