// Box drags in a real window: the outline drawn while dragging, nothing
// left on screen afterwards, and what each kind does with the box.
#include <gtest/gtest.h>

#include <vector>

#include "apps/sheetsolver/ui/windows/BoxInputHandler.h"
#include "lib/window/ViewWindow.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace {

// The same 2:1 shape as the 200 by 100 world window set in SetUp.
constexpr int kWidth = 200, kHeight = 100;

// Reads the client area back row by row from the window's device context, so two results can be
// compared as whole pictures and a single leftover outline pixel makes them differ.
std::vector<win::COLORREF> Pixels(win::HWND hwnd) {
    const win::HDC dc = win::GetDC(hwnd);
    std::vector<win::COLORREF> out;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) out.push_back(win::GetPixel(dc, x, y));
    win::ReleaseDC(hwnd, dc);
    return out;
}

void ExpectRect(const Rect2d& r, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(r.X1(), x1, 1e-6);
    EXPECT_NEAR(r.Y1(), y1, 1e-6);
    EXPECT_NEAR(r.X2(), x2, 1e-6);
    EXPECT_NEAR(r.Y2(), y2, 1e-6);
}

// Each test starts from a fresh window. SetUp sizes it before setting the world window, reads the
// world window back instead of assuming it was taken unchanged, and takes the reference picture
// last, before any drag.
struct BoxDrag : ::testing::Test {
    void SetUp() override {
        window_test::SetClientSize(window.Handle(), kWidth, kHeight);
        window.SetWorldWindow(Rect2d(0, 0, 200, 100));
        world = window.GetWorldWindow();
        before = Pixels(window.Handle());
    }
    static MouseEvent At(int x, int y) { return MouseEvent(0, IntPoint(x, y)); }
    // Converts with the view in force at the moment of the call, so corners of a zoom box have to
    // be taken before the button goes up.
    Point2d W(int x, int y) const { return window.PixelToWorld(IntPoint(x, y)); }

    ViewWindow window{nullptr, 0, 2};
    Rect2d world;
    std::vector<win::COLORREF> before;
};

TEST_F(BoxDrag, ZoomInDrawsWhileDraggingAndZoomsToTheAspectFittedBox) {
    BoxInputHandler zoom(&window, BoxInputHandler::ZoomIn);
    zoom.MouseButtonDown(At(60, 30));
    zoom.MouseEvent5(At(90, 70));
    EXPECT_TRUE(zoom.IsDragging());
    EXPECT_NE(Pixels(window.Handle()), before) << "the box is shown";
    // A second move makes the handler replace an outline already shown; if the first one stayed
    // behind, the picture comparison after the release would fail.
    zoom.MouseEvent5(At(100, 70));
    const Point2d a = W(60, 30), b = W(100, 70);  // before the view changes
    zoom.MouseButtonUp(At(100, 70));
    EXPECT_FALSE(zoom.IsDragging());
    EXPECT_EQ(Pixels(window.Handle()), before) << "no box left on screen";

    // 40 x 40 in pixels, widened about its centre to the window's 1:2.
    const double cx = (a.x() + b.x()) / 2, cy = (a.y() + b.y()) / 2, h = b.y() - a.y();
    // With h = 40 the box becomes 80 wide and 40 high: the half width is h and the half height h /
    // 2, so only the width grows.
    ExpectRect(zoom.Box(), cx - h, cy - h / 2, cx + h, cy + h / 2);
    ExpectRect(window.GetWorldWindow(), cx - h, cy - h / 2, cx + h, cy + h / 2);
}

TEST_F(BoxDrag, AClickIsNoBoxAndARepressRestartsTheBox) {
    BoxInputHandler zoom(&window, BoxInputHandler::ZoomIn);
    zoom.MouseButtonDown(At(50, 50));
    zoom.MouseEvent5(At(52, 48));
    zoom.MouseButtonUp(At(52, 48));  // 2 pixels: within 1% of 200
    EXPECT_FALSE(zoom.IsDragging());
    EXPECT_EQ(Pixels(window.Handle()), before);
    ExpectRect(window.GetWorldWindow(), world.X1(), world.Y1(), world.X2(), world.Y2());

    zoom.MouseButtonDown(At(10, 10));
    zoom.MouseEvent5(At(60, 60));
    zoom.MouseButtonDown(At(120, 20));  // the old box goes first
    // Pressed and released on one point, the second drag is itself a click and draws no lasting
    // box, so any differing pixel would come from the abandoned first one.
    zoom.MouseButtonUp(At(120, 20));
    EXPECT_EQ(Pixels(window.Handle()), before);
}

TEST_F(BoxDrag, RegionBoxesKeepTheirShapeAndLeaveTheView) {
    for (int kind : {BoxInputHandler::WorkWindow, BoxInputHandler::DeleteRegion}) {
        BoxInputHandler region(&window, kind);
        region.MouseButtonDown(At(150, 80));
        // Dragged leftwards and downwards, so the expected rectangle below also proves that the
        // corners come out in ascending order.
        region.MouseEvent5(At(20, 70));
        region.MouseButtonUp(At(20, 70));
        EXPECT_EQ(Pixels(window.Handle()), before);
        ExpectRect(window.GetWorldWindow(), world.X1(), world.Y1(), world.X2(), world.Y2());
        // Converting after the release is fine here, because the check above has just shown the
        // view unchanged.
        const Point2d a = W(20, 70), b = W(150, 80);
        if (kind == BoxInputHandler::DeleteRegion) {
            ExpectRect(region.Box(), a.x(), a.y(), b.x(), b.y());
        } else {
            // Only the proportions are pinned for this kind: the 130 by 10 pixel drag must take on
            // the view's aspect, while its position and size stay unchecked.
            EXPECT_NEAR(region.Box().Aspect(), world.Aspect(), 1e-9);
        }
    }
}

TEST(ZoomOutWindow, ShrinksTheShownAreaIntoTheBox) {
    const Rect2d w(0, 0, 100, 50);
    ExpectRect(BoxInputHandler::ZoomOutWindow(w, w), 0, 0, 100, 50);
    // A box of half the size in the middle: twice the area about the centre.
    ExpectRect(BoxInputHandler::ZoomOutWindow(w, Rect2d(25, 12.5, 75, 37.5)), -50, -25, 150, 75);
    // The old window lands where the box was.
    const Rect2d box(10, 10, 30, 20);
    // The box is a fifth of the window each way, so the new area is 500 by 250 and both scales are
    // 5. Its left edge lies at -50, and (0 + 50) / 5 gives 10, the box's own offset.
    const Rect2d out = BoxInputHandler::ZoomOutWindow(w, box);
    const double sx = out.Width() / w.Width(), sy = out.Height() / w.Height();
    EXPECT_NEAR((w.X1() - out.X1()) / sx, box.X1() - w.X1(), 1e-9);
    EXPECT_NEAR((w.Y1() - out.Y1()) / sy, box.Y1() - w.Y1(), 1e-9);
}

}  // namespace
