// The kit's grid: cells, fixed rows and columns, insertion and deletion,
// column sizing, and the in-place editor whose characters pass the
// program's filter (refused ones beep), Enter committing and Esc restoring;
// a number-only edit refuses letters the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QImage>

#include "platform/win/Afx.h"
#include "platform/win/Screenshot.h"
#include "TestSupport.h"

using namespace win;

namespace {

// Deduction cells take digits, the point and the minus sign only.
class DeductionGrid : public CGridCtrl {
public:
    BOOL ValidateEditChar(int, int, UINT ch) override {
        return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
    }
};

struct GridTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 260, nullptr, nullptr));
        ASSERT_TRUE(grid.Create(CRect(5, 5, 400, 220), &owner, 41024));
        grid.SetRowCount(4);
        grid.SetColumnCount(4);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        grid.SetTextBkColor(RGB(255, 255, 224));
        const char* heads[] = {"T \\ V", "6", "8", "10"};
        for (int c = 0; c < 4; ++c) grid.SetItemText(0, c, heads[c]);
        for (int r = 1; r < 4; ++r) {
            grid.SetItemText(r, 0, (std::to_string(r) + ".0").c_str());
            for (int c = 1; c < 4; ++c) grid.SetItemText(r, c, std::to_string(r * 10 + c).c_str());
        }
        grid.SetItemText(1, 1, "1.5");
        grid.AutoSizeColumns();
        wintest::Pump();
    }
    void TearDown() override { owner.DestroyWindow(); }
    std::string Text(int r, int c) { return grid.GetItemText(r, c).GetString(); }
    CWnd owner;
    DeductionGrid grid;
};

TEST_F(GridTest, CellsRowsColumnsAndSizes) {
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_TRUE(grid.GetItemState(0, 2) & GVIS_FIXEDROW);
    EXPECT_TRUE(grid.GetItemState(2, 0) & GVIS_FIXEDCOL);
    EXPECT_FALSE(grid.GetItemState(2, 2) & GVIS_FIXED);
    const int before = grid.GetColumnWidth(2);
    grid.SetItemText(2, 2, "a much longer deduction text");
    grid.AutoSizeColumns();
    EXPECT_GT(grid.GetColumnWidth(2), before + 50);
    EXPECT_EQ(grid.InsertRow("2.5", 3), 3);
    EXPECT_EQ(Text(3, 0), "2.5");
    EXPECT_EQ(Text(4, 0), "3.0");
    EXPECT_EQ(grid.InsertColumn("12"), 4);
    EXPECT_EQ(Text(0, 4), "12");
    EXPECT_TRUE(grid.DeleteColumn(1));
    EXPECT_EQ(Text(0, 1), "8");
    EXPECT_TRUE(grid.DeleteRow(1));
    EXPECT_EQ(Text(1, 0), "2.0");
    EXPECT_FALSE(grid.DeleteRow(40));
    EXPECT_FALSE(grid.SetItemText(9, 9, "x"));
    EXPECT_EQ(Text(9, 9), "");
    grid.SetFocusCell(2, 2);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    EXPECT_TRUE(grid.GetItemState(2, 2) & GVIS_FOCUSED);
    // A click selects and focuses the cell under the pointer.
    RECT r;
    ASSERT_TRUE(grid.GetCellRect(1, 2, &r));
    SimulateMouse(grid.m_hWnd, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2, MK_LBUTTON);
    SimulateMouse(grid.m_hWnd, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    wintest::Pump();
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 2));
    EXPECT_TRUE(grid.GetItemState(1, 2) & GVIS_SELECTED);
}

TEST_F(GridTest, TheEditorFiltersCommitsAndRestores) {
    ASSERT_TRUE(grid.EditCell(1, 1));
    HWND edit = grid.GetEditWnd();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetFocus(), edit);
    SimulateKeyPress(VK_END);
    const unsigned beeps = BeepCount();
    SimulateText("a");
    SimulateText(",");
    wintest::Pump();
    EXPECT_EQ(BeepCount(), beeps + 2);
    EXPECT_EQ(GetWindowTextString(edit), "1.5");
    SimulateText("-.");
    wintest::Pump();
    EXPECT_EQ(GetWindowTextString(edit), "1.5-.");
    EXPECT_EQ(BeepCount(), beeps + 2);
    SimulateKeyPress(VK_ESCAPE);
    wintest::Pump();
    EXPECT_EQ(grid.GetEditWnd(), nullptr);
    EXPECT_EQ(Text(1, 1), "1.5");
    // Typing on the focus cell starts an edit; Enter keeps it.
    grid.SetFocusCell(2, 3);
    grid.SetFocus();
    SimulateText("4.25");
    wintest::Pump();
    ASSERT_NE(grid.GetEditWnd(), nullptr);
    SimulateKeyPress(VK_RETURN);
    wintest::Pump();
    EXPECT_EQ(grid.GetEditWnd(), nullptr);
    EXPECT_EQ(Text(2, 3), "4.25");
    EXPECT_TRUE(grid.GetItemState(2, 3) & GVIS_MODIFIED);
    // Fixed and read-only cells are not edited in place.
    grid.SetItemState(3, 3, GVIS_READONLY);
    EXPECT_FALSE(grid.EditCell(3, 3));
    EXPECT_FALSE(grid.EditCell(0, 2));
    grid.SetFocusCell(1, 2);
    grid.Invalidate();
    wintest::Pump();
    const std::string shot = (std::filesystem::current_path() / "grid.png").string();
    ASSERT_TRUE(SaveWindowImage(owner.m_hWnd, shot));
    QImage img(QString::fromStdString(shot));
    int yellow = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) yellow += img.pixel(x, y) == qRgb(255, 255, 224);
    EXPECT_GT(yellow, 1000);  // the data cells' background
}

TEST_F(GridTest, ANumberEditRefusesLettersWithABeep) {
    HWND e = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_NUMBER, 5, 225, 80, 20, owner.m_hWnd, nullptr,
                            nullptr, nullptr);
    SetFocus(e);
    const unsigned beeps = BeepCount();
    SimulateText("4a2");
    wintest::Pump();
    EXPECT_EQ(GetWindowTextString(e), "42");
    EXPECT_EQ(BeepCount(), beeps + 1);
}

// Grids on the tabs of the kit's tab window: only the active one shows.
TEST(TabWindow, ShowsTheActiveTabsWindowOverItsArea) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    CBCGPTabWnd tabs;
    ASSERT_TRUE(tabs.Create(CBCGPTabWnd::STYLE_FLAT, CRect(0, 0, 380, 260), &owner, 1));
    tabs.EnableTabSwap(FALSE);
    CGridCtrl a, b, c;
    for (CGridCtrl* g : {&a, &b, &c}) ASSERT_TRUE(g->Create(CRect(0, 0, 10, 10), &tabs, 100));
    tabs.AddTab(&a, "90");
    tabs.AddTab(&c, "135");
    tabs.InsertTab(&b, "120", 1);
    EXPECT_EQ(tabs.GetTabsNum(), 3);
    EXPECT_EQ(tabs.GetActiveTab(), 0);
    CString label;
    ASSERT_TRUE(tabs.GetTabLabel(1, label));
    EXPECT_EQ(label, CString("120"));
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_FALSE(b.IsWindowVisible());
    CRect r;
    a.GetWindowRect(&r);
    tabs.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(0, 0, 380, 240));  // all but the tab strip at the bottom
    // A click on the second tab.
    RECT t;
    ASSERT_TRUE(tabs.GetTabRect(1, &t));
    SimulateMouse(tabs.m_hWnd, WM_LBUTTONDOWN, (t.left + t.right) / 2, (t.top + t.bottom) / 2, MK_LBUTTON);
    wintest::Pump();
    EXPECT_EQ(tabs.GetActiveTab(), 1);
    EXPECT_EQ(tabs.GetActiveWnd(), &b);
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_FALSE(a.IsWindowVisible());
    ASSERT_TRUE(tabs.RemoveTab(1));
    EXPECT_EQ(tabs.GetActiveTab(), 1);
    EXPECT_EQ(tabs.GetActiveWnd(), &c);
    EXPECT_FALSE(tabs.RemoveTab(5));
    tabs.RemoveAllTabs();
    EXPECT_EQ(tabs.GetTabsNum(), 0);
    EXPECT_EQ(tabs.GetActiveTab(), -1);
    owner.DestroyWindow();
}

}  // namespace
