// The kit's grid: cells, fixed rows and columns, insertion and deletion,
// column sizing, and the in-place editor whose characters pass the
// program's filter (refused ones beep), Enter committing and Esc restoring;
// a number-only edit refuses letters the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// More columns and rows than the window shows: scroll bars reach the last
// ones. The headings' borders resize columns and rows with the mouse (a
// column to nothing when hiding is allowed), a drag or Shift with a click
// selects a block of cells, and a heading click selects its column only
// when the grid is set so.
TEST_F(GridTest, ScrollBarsMouseResizingAndBlockSelection) {
    grid.SetColumnCount(19);
    grid.SetRowCount(30);
    for (int c = 1; c < 19; ++c) grid.SetColumnWidth(c, 40);
    grid.SetColumnWidth(0, 50);
    grid.Invalidate();
    grid.UpdateWindow();
    CRect client;
    grid.GetClientRect(&client);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid.m_hWnd, SB_HORZ, &si));
    EXPECT_EQ(si.nMax, 17) << "the 18 columns after the fixed one";
    EXPECT_LT(static_cast<int>(si.nPage), 18);
    ASSERT_TRUE(GetScrollInfo(grid.m_hWnd, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 28);
    RECT last;
    ASSERT_TRUE(grid.GetCellRect(1, 18, &last));
    EXPECT_GT(last.right, client.right) << "the last column starts off the window";
    grid.SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
    grid.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(grid.GetCellRect(29, 18, &last));
    EXPECT_GE(last.left, 50);
    EXPECT_LE(last.right, client.right) << "the last column on the window";
    EXPECT_LE(last.bottom, client.bottom) << "the last row on the window";
    grid.SendMessage(WM_HSCROLL, SB_TOP, 0);
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    RECT first;
    ASSERT_TRUE(grid.GetCellRect(1, 1, &first));
    EXPECT_EQ(first.left, 50);

    const auto mouse = [&](UINT msg, int x, int y, WPARAM keys) { grid.SendMessage(msg, keys, MAKELPARAM(x, y)); };
    // Column 2's right border in the heading row, dragged 30 to the right.
    RECT head;
    grid.GetCellRect(0, 2, &head);
    const int y = (head.top + head.bottom) / 2;
    mouse(WM_LBUTTONDOWN, head.right, y, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, head.right + 30, y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, head.right + 30, y, 0);
    EXPECT_EQ(grid.GetColumnWidth(2), 70);
    // Narrowed past its left border: 1 pixel, or nothing when hiding is allowed.
    for (BOOL hide : {FALSE, TRUE}) {
        grid.SetHiddenColUnhide(hide);
        grid.GetCellRect(0, 2, &head);
        mouse(WM_LBUTTONDOWN, head.right, y, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, head.left - 10, y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, head.left - 10, y, 0);
        EXPECT_EQ(grid.GetColumnWidth(2), hide ? 0 : 1);
    }
    grid.SetColumnWidth(2, 40);
    // Row 1's bottom border in the fixed column, dragged 12 down.
    RECT side;
    grid.GetCellRect(1, 0, &side);
    const int before = grid.GetRowHeight(1);
    mouse(WM_LBUTTONDOWN, 10, side.bottom, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, 10, side.bottom + 12, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 10, side.bottom + 12, 0);
    EXPECT_EQ(grid.GetRowHeight(1), before + 12);
    // Without resizing the border is a plain click.
    grid.SetColumnResize(FALSE);
    grid.GetCellRect(0, 3, &head);
    mouse(WM_LBUTTONDOWN, head.right, y, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, head.right + 30, y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, head.right + 30, y, 0);
    EXPECT_EQ(grid.GetColumnWidth(3), 40);

    // A drag from (1, 1) to (3, 2) selects the block; Shift with a click on
    // (4, 3) spans from the same anchor.
    const auto centre = [&](int r, int c) {
        RECT rc;
        grid.GetCellRect(r, c, &rc);
        return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    };
    const auto selected = [&](int r0, int c0, int r1, int c1) {
        for (int r = 1; r < 8; ++r)
            for (int c = 1; c < 6; ++c) {
                const bool in = r >= r0 && r <= r1 && c >= c0 && c <= c1;
                EXPECT_EQ((grid.GetItemState(r, c) & GVIS_SELECTED) != 0, in) << r << "," << c;
            }
    };
    CPoint a = centre(1, 1), b = centre(3, 2);
    mouse(WM_LBUTTONDOWN, a.x, a.y, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, b.x, b.y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, b.x, b.y, 0);
    selected(1, 1, 3, 2);
    b = centre(4, 3);
    mouse(WM_LBUTTONDOWN, b.x, b.y, MK_LBUTTON | MK_SHIFT);
    mouse(WM_LBUTTONUP, b.x, b.y, MK_SHIFT);
    selected(1, 1, 4, 3);
    // A heading click: the column below it, unless fixed-row selection is off.
    grid.SetFixedRowSelection(TRUE);
    a = centre(0, 2);
    mouse(WM_LBUTTONDOWN, a.x, a.y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, a.x, a.y, 0);
    EXPECT_NE(grid.GetItemState(7, 2) & GVIS_SELECTED, 0u);
    EXPECT_EQ(grid.GetItemState(7, 1) & GVIS_SELECTED, 0u);
    grid.SetSelectedRange(-1, -1, -1, -1);
    grid.SetFixedRowSelection(FALSE);
    mouse(WM_LBUTTONDOWN, a.x, a.y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, a.x, a.y, 0);
    EXPECT_EQ(grid.GetItemState(7, 2) & GVIS_SELECTED, 0u);
}

// Drag and drop of the selected block: grabbed by one of its cells and let
// go over another, it moves by that offset (copied with Ctrl); a drop that
// would put a cell off the grid, on a heading or on a read-only cell, a
// drop where it was and Esc during the drag change nothing.
TEST_F(GridTest, TheSelectedBlockDragsToWhereItsGrabbedCellIsLetGo) {
    struct Case {
        const char* what;
        CCellID from, to;      // the selected block's corners
        CCellID grab, drop;    // where the drag starts and ends
        WPARAM keys;           // MK_CONTROL: a copy
        CCellID readOnly;      // a read-only cell, or none
        bool escape;           // Esc before the button comes up
        // What the cells hold after, as "row,col=text" (the other cells
        // keep theirs); none listed: nothing changed.
        std::vector<std::pair<CCellID, std::string>> after;
    };
    const auto at = [](int r, int c) { return CCellID(r, c); };
    const Case cases[] = {
        {"move", at(1, 1), at(2, 2), at(1, 1), at(3, 2), 0, {}, false,
         {{at(1, 1), ""}, {at(1, 2), ""}, {at(2, 1), ""}, {at(2, 2), ""},
          {at(3, 2), "11"}, {at(3, 3), "12"}, {at(4, 2), "21"}, {at(4, 3), "22"}}},
        {"move by the cell grabbed, onto itself", at(1, 1), at(2, 2), at(2, 2), at(2, 3), 0, {}, false,
         {{at(1, 1), ""}, {at(2, 1), ""}, {at(1, 2), "11"}, {at(1, 3), "12"}, {at(2, 2), "21"}, {at(2, 3), "22"}}},
        {"copy with Ctrl", at(1, 1), at(1, 2), at(1, 2), at(5, 4), MK_CONTROL, {}, false,
         {{at(5, 3), "11"}, {at(5, 4), "12"}}},
        {"a read-only cell left keeps its text", at(1, 1), at(2, 1), at(1, 1), at(1, 3), 0, at(2, 1), false,
         {{at(1, 1), ""}, {at(1, 3), "11"}, {at(2, 3), "21"}}},
        {"off the grid's foot", at(1, 1), at(2, 2), at(1, 1), at(5, 1), 0, {}, false, {}},
        {"onto a read-only cell", at(1, 1), at(2, 2), at(1, 1), at(3, 3), 0, at(4, 4), false, {}},
        {"onto the heading row", at(2, 1), at(2, 1), at(2, 1), at(0, 1), 0, {}, false, {}},
        {"where it was", at(1, 1), at(2, 2), at(1, 1), at(1, 1), 0, {}, false, {}},
        {"Esc", at(1, 1), at(2, 2), at(1, 1), at(3, 3), 0, {}, true, {}},
    };
    grid.SetRowCount(6);
    grid.SetColumnCount(5);
    grid.SetDragAndDrop(TRUE);
    for (int c = 0; c < 5; ++c) grid.SetColumnWidth(c, 40);
    const auto centre = [&](CCellID cell) {
        RECT rc;
        grid.GetCellRect(cell.row, cell.col, &rc);
        return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    };
    const auto mouse = [&](UINT msg, CPoint p, WPARAM keys) { grid.SendMessage(msg, keys, MAKELPARAM(p.x, p.y)); };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int r = 1; r < 6; ++r)
            for (int c = 1; c < 5; ++c) {
                grid.SetItemState(r, c, 0);
                grid.SetItemText(r, c, std::to_string(r * 10 + c).c_str());
            }
        if (k.readOnly.IsValid()) grid.SetItemState(k.readOnly.row, k.readOnly.col, GVIS_READONLY);
        grid.SetSelectedRange(k.from.row, k.from.col, k.to.row, k.to.col);
        const CPoint a = centre(k.grab), b = centre(k.drop);
        mouse(WM_LBUTTONDOWN, a, MK_LBUTTON | k.keys);
        mouse(WM_MOUSEMOVE, CPoint((a.x + b.x) / 2 + 7, (a.y + b.y) / 2 + 7), MK_LBUTTON | k.keys);
        mouse(WM_MOUSEMOVE, b, MK_LBUTTON | k.keys);
        if (k.escape) grid.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        mouse(WM_LBUTTONUP, b, k.keys);
        for (int r = 1; r < 6; ++r)
            for (int c = 1; c < 5; ++c) {
                std::string want = std::to_string(r * 10 + c);
                for (const auto& [cell, text] : k.after)
                    if (cell == CCellID(r, c)) want = text;
                EXPECT_EQ(Text(r, c), want) << r << "," << c;
            }
        // The selection goes with a dropped block and stays with a refused one.
        const int dr = k.after.empty() ? 0 : k.drop.row - k.grab.row, dc = k.after.empty() ? 0 : k.drop.col - k.grab.col;
        for (int r = 1; r < 6; ++r)
            for (int c = 1; c < 5; ++c) {
                const bool in = r >= k.from.row + dr && r <= k.to.row + dr && c >= k.from.col + dc && c <= k.to.col + dc;
                EXPECT_EQ((grid.GetItemState(r, c) & GVIS_SELECTED) != 0, in) << "selected " << r << "," << c;
            }
    }
    // A press and release on a selected cell without moving selects it alone.
    grid.SetSelectedRange(1, 1, 2, 2);
    mouse(WM_LBUTTONDOWN, centre(at(2, 2)), MK_LBUTTON);
    mouse(WM_LBUTTONUP, centre(at(2, 2)), 0);
    EXPECT_EQ(grid.GetItemState(1, 1) & GVIS_SELECTED, 0u);
    EXPECT_NE(grid.GetItemState(2, 2) & GVIS_SELECTED, 0u);
    // Without drag and drop a drag from a selected cell selects anew.
    grid.SetDragAndDrop(FALSE);
    grid.SetSelectedRange(1, 1, 2, 2);
    mouse(WM_LBUTTONDOWN, centre(at(1, 1)), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, centre(at(3, 3)), MK_LBUTTON);
    mouse(WM_LBUTTONUP, centre(at(3, 3)), 0);
    EXPECT_EQ(Text(1, 1), "11");
    EXPECT_NE(grid.GetItemState(3, 3) & GVIS_SELECTED, 0u);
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
