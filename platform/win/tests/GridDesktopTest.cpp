// The kit's grid on a desktop (a private Xvfb with openbox), driven by real
// X input from a second thread while this thread's loop runs: a block
// selected by a drag, dragged by one of its cells to another place (its
// texts move there), and dragged again with Ctrl held (they are copied).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/win/Afx.h"
#include "platform/win/testing/Desktop.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;

namespace {

// Before any window: Qt connects to the display it finds at its start.
xtest::Desktop g_desktop;

CWinApp theApp("GridDesktopTest");

constexpr const char* kTitle = "Deduction Grid";

class GridDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        ASSERT_TRUE(owner_.CreateEx(0, nullptr, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 460, 300, nullptr,
                                    nullptr));
        ASSERT_TRUE(grid_.Create(CRect(10, 10, 440, 260), &owner_, 41024));
        grid_.SetRowCount(7);
        grid_.SetColumnCount(6);
        grid_.SetFixedRowCount(1);
        grid_.SetFixedColumnCount(1);
        grid_.SetDragAndDrop(TRUE);
        for (int c = 0; c < 6; ++c) {
            grid_.SetColumnWidth(c, 60);
            if (c > 0) grid_.SetItemText(0, c, std::to_string(4 + 2 * c).c_str());
        }
        for (int r = 1; r < 7; ++r) {
            grid_.SetItemText(r, 0, (std::to_string(r) + ".0").c_str());
            for (int c = 1; c < 6; ++c) grid_.SetItemText(r, c, std::to_string(r * 10 + c).c_str());
        }
        // A wait bound, not a speed goal: on a loaded machine the manager can
        // take many seconds to map the first window of a fresh desktop.
        ASSERT_TRUE(wintest::PumpUntil([] { return g_desktop.Find(kTitle).has_value(); }, 30000));
        // The manager has placed and mapped it; what shows is drawn.
        wintest::PumpUntil([] { return false; }, 500);
    }
    void TearDown() override { owner_.DestroyWindow(); }

    // The centre of a cell on the screen: the layer's place of the cell in
    // the window's client area, from where the server shows that area.
    xtest::Rect Screen(int row, int col) {
        const auto w = g_desktop.Find(kTitle);
        RECT r{};
        grid_.GetCellRect(row, col, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom}, origin{0, 0};
        ClientToScreen(grid_.m_hWnd, &a);
        ClientToScreen(grid_.m_hWnd, &b);
        ClientToScreen(owner_.m_hWnd, &origin);
        const int x = w ? w->x : 0, y = w ? w->y : 0;
        return xtest::Rect{x + a.x - origin.x, y + a.y - origin.y, x + b.x - origin.x, y + b.y - origin.y};
    }
    // A drag from one cell's centre to another's, given by the X server
    // while this thread runs the loop.
    bool DragCells(int r0, int c0, int r1, int c1, const std::string& holding = "") {
        const xtest::Rect a = Screen(r0, c0), b = Screen(r1, c1);
        std::atomic<bool> done{false}, ok{false};
        std::thread t([&] {
            ok = g_desktop.Drag(a.CenterX(), a.CenterY(), b.CenterX(), b.CenterY(), holding);
            done = true;
        });
        wintest::PumpUntil([&] { return done.load(); }, 15000);
        t.join();
        wintest::PumpUntil([] { return false; }, 400);
        return ok;
    }
    std::string Text(int r, int c) { return grid_.GetItemText(r, c).GetString(); }
    bool Selected(int r, int c) { return (grid_.GetItemState(r, c) & GVIS_SELECTED) != 0; }

    CWnd owner_;
    CGridCtrl grid_;
};

TEST_F(GridDesktop, ASelectedBlockDraggedMovesItsTextsAndWithCtrlCopiesThem) {
    // A drag over (1, 1)..(2, 2) selects the block.
    ASSERT_TRUE(DragCells(1, 1, 2, 2));
    for (int r = 1; r < 7; ++r)
        for (int c = 1; c < 6; ++c) EXPECT_EQ(Selected(r, c), r <= 2 && c <= 2) << "selected " << r << "," << c;
    // Grabbed by (1, 1) and let go over (3, 2): the block moves there.
    ASSERT_TRUE(DragCells(1, 1, 3, 2));
    const char* moved[7][6] = {
        {},
        {"", "", "", "13", "14", "15"},
        {"", "", "", "23", "24", "25"},
        {"", "31", "11", "12", "34", "35"},
        {"", "41", "21", "22", "44", "45"},
        {"", "51", "52", "53", "54", "55"},
        {"", "61", "62", "63", "64", "65"},
    };
    for (int r = 1; r < 7; ++r)
        for (int c = 1; c < 6; ++c) EXPECT_EQ(Text(r, c), moved[r][c]) << "after the move " << r << "," << c;
    EXPECT_TRUE(Selected(3, 2) && Selected(4, 3) && !Selected(1, 1)) << "the selection stays with the block";
    // With Ctrl held, grabbed by (4, 3) and let go over (6, 5): a copy.
    ASSERT_TRUE(DragCells(4, 3, 6, 5, "ctrl"));
    EXPECT_EQ(Text(3, 2), "11");
    EXPECT_EQ(Text(4, 3), "22");
    EXPECT_EQ(Text(5, 4), "11");
    EXPECT_EQ(Text(5, 5), "12");
    EXPECT_EQ(Text(6, 4), "21");
    EXPECT_EQ(Text(6, 5), "22");
    // Let go where part of the block would leave the grid: nothing moves.
    ASSERT_TRUE(DragCells(5, 4, 6, 5));
    EXPECT_EQ(Text(5, 4), "11");
    EXPECT_EQ(Text(6, 5), "22");
}

}  // namespace
