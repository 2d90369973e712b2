// Handler, view and 3D view windows: forwarding to handlers, the world-to-
// pixel fit with one uniform scale and the +-15000 clamp, zoom to a box,
// sight lines; the prompt line and the rubber band.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "lib/window/PointLineObject.h"
#include "lib/window/PromptWind.h"
#include "lib/window/RubberBand.h"
#include "lib/window/View3dWindow.h"
#include "lib/window/ViewWindow.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/core/Resources.h"

namespace {

// These tests drive real window objects and check three things: which events reach an attached
// handler, how a world rectangle is fitted to the client area, and what gets drawn. The fit tests
// set a client size, then a world window, and read back scales, visible rectangle and converted
// points. The prompt tests count pixels in a snapshot of the window, while the rubber band tests
// replace Draw() to collect the lines. Queued window messages are pumped where a drawing result
// depends on them.
const plat::StringEntry kStrings[] = {{7101, "Select a point"}, {7102, ""}};
const plat::StringTableRegistrar kRegistrar("", kStrings);

// One event as the handler saw it. Key events leave the position at its default and mouse events
// leave key at 0.
struct Recorded {
    char what;  // 'd' down, 'u' up, 'm' move, '4', '5', 'k' key down, 'K' key up
    IntPoint position;
    std::uint16_t key = 0;
};

// Appends each event in order of arrival, so a test can check both the sequence and the data of a
// single event.
class RecordingHandler : public InputHandler {
public:
    using InputHandler::InputHandler;
    void MouseButtonDown(MouseEvent e) override { seen.push_back({'d', e.Position()}); }
    void MouseButtonUp(MouseEvent e) override { seen.push_back({'u', e.Position()}); }
    void MouseMove(MouseEvent e) override { seen.push_back({'m', e.Position()}); }
    void MouseEvent4(MouseEvent e) override { seen.push_back({'4', e.Position()}); }
    void MouseEvent5(MouseEvent e) override { seen.push_back({'5', e.Position()}); }
    void KeyDown(KeyEvent e) override { seen.push_back({'k', {}, e.Key()}); }
    void KeyUp(KeyEvent e) override { seen.push_back({'K', {}, e.Key()}); }
    std::vector<Recorded> seen;
};

void ExpectRect(const Rect2d& r, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(r.X1(), x1, 1e-9);
    EXPECT_NEAR(r.Y1(), y1, 1e-9);
    EXPECT_NEAR(r.X2(), x2, 1e-9);
    EXPECT_NEAR(r.Y2(), y2, 1e-9);
}

class ViewWindowTest : public ::testing::Test {
protected:
    // Each test gets a fresh window without a parent, so no handler, flag or scale carries over
    // from another test.
    void SetUp() override { view = std::make_unique<ViewWindow>(nullptr, 0, 2); }
    std::unique_ptr<ViewWindow> view;
};

TEST_F(ViewWindowTest, HandlerGetsTheEventsOnlyWhileAttached) {
    RecordingHandler handler(view.get());
    // Building the handler with the window does not attach it: this press at (1, 1) must not be
    // recorded, and the first entry checked below is (1, 2).
    view->MouseButtonDown(MouseEvent(0, IntPoint(1, 1)));
    EXPECT_EQ(view->SetHandler(&handler), view.get());
    EXPECT_EQ(view->GetHandler(), &handler);
    view->MouseButtonDown(MouseEvent(0, IntPoint(1, 2)));
    view->MouseButtonUp(MouseEvent(0, IntPoint(1, 3)));
    view->MouseMove(MouseEvent(-1, IntPoint(1, 4)));
    view->MouseEvent4(MouseEvent(0, IntPoint(1, 5)));
    view->MouseEvent5(MouseEvent(0, IntPoint(1, 6)));
    view->KeyDown(KeyEvent(0, 'A', 1, 'A'));
    view->KeyUp(KeyEvent(0, 'B', 1, 'B'));
    // Null detaches the handler, so the 'C' key that follows is not recorded. The view belongs to
    // the fixture and outlives this local handler.
    view->SetHandler(nullptr);
    view->KeyDown(KeyEvent(0, 'C', 1, 'C'));
    const std::string order = [&] {
        std::string s;
        for (const auto& r : handler.seen) s += r.what;
        return s;
    }();
    EXPECT_EQ(order, "dum45kK");
    EXPECT_EQ(handler.seen[0].position, IntPoint(1, 2));
    EXPECT_EQ(handler.seen[6].key, 'B');
}

TEST_F(ViewWindowTest, AWorldWindowFitsWithOneScaleAboutItsAnchor) {
    window_test::SetClientSize(view.get(), 200, 100);
    view->SetWorldWindow(Rect2d(0, 0, 100, 50));
    // The scale is world units per pixel: 100 / 200 across and 50 / 100 down both give 0.5.
    EXPECT_DOUBLE_EQ(view->XScale(), 0.5);
    EXPECT_DOUBLE_EQ(view->YScale(), 0.5);
    ExpectRect(view->GetWorldWindow(), 0, 0, 100, 50);
    // A wider client: the visible window grows about its centre.
    window_test::SetClientSize(view.get(), 400, 100);
    EXPECT_DOUBLE_EQ(view->XScale(), 0.5) << "the resize refits";
    // The height still needs 0.5 per pixel, so 400 pixels show 200 world units: 50 more on each
    // side of 0 to 100. The base window keeps the requested rectangle, so a later resize does not
    // start from the widened one.
    ExpectRect(view->GetWorldWindow(), -50, 0, 150, 50);
    ExpectRect(view->BaseWindow(), 0, 0, 100, 50);
    // Measured from the visible corner (-50, 0): x = (50 + 50) / 0.5 = 200 and y = 25 / 0.5 = 50.
    EXPECT_EQ(view->WorldToPixel(Point2d(50, 25)), IntPoint(200, 50)) << "the centre stays the centre";
}

TEST_F(ViewWindowTest, TheFitHoldsTheBaseWindowForEveryClientAndAnchor) {
    const int clients[][2] = {{300, 120}, {120, 300}, {257, 257}, {31, 400}};
    // One view runs through all 36 combinations, so each fit must depend only on the current
    // client, anchor and world window.
    for (const auto& c : clients)
        for (int anchor = 0; anchor <= 8; ++anchor) {
            window_test::SetClientSize(view.get(), c[0], c[1]);
            // The anchor is set before the world window so that the fit made there uses it.
            view->SetFlagB(anchor);
            view->SetWorldWindow(Rect2d(-20, 5, 60, 45));
            const Rect2d v = view->GetWorldWindow();
            // The larger of the two scales has to win. For a 300 by 120 client, 80 / 300 is about
            // 0.27 and 40 / 120 about 0.33; with 0.33 the view shows 100 by 40 units and holds the
            // whole base window.
            EXPECT_DOUBLE_EQ(view->XScale(), view->YScale());
            // The base window lies inside the visible one, which has the
            // client's aspect.
            EXPECT_LE(v.X1(), -20 + 1e-9);
            EXPECT_GE(v.X2(), 60 - 1e-9);
            EXPECT_LE(v.Y1(), 5 + 1e-9);
            EXPECT_GE(v.Y2(), 45 - 1e-9);
            EXPECT_NEAR(v.Width() / v.Height(), static_cast<double>(c[0]) / c[1], 1e-9);
            // Pixels and world points agree within a pixel.
            for (const Point2d p : {Point2d(-20, 5), Point2d(60, 45), Point2d(13.3, 27.1)}) {
                const Point2d back = view->PixelToWorld(view->WorldToPixel(p));
                // Going through whole pixels loses a fraction, so the error allowed is one pixel,
                // which is one scale in world units.
                EXPECT_LE(std::fabs(back.x() - p.x()), view->XScale());
                EXPECT_LE(std::fabs(back.y() - p.y()), view->YScale());
            }
        }
}

TEST_F(ViewWindowTest, PixelsAndLengthsAreClampedTo15000) {
    window_test::SetClientSize(view.get(), 200, 100);
    view->SetWorldWindow(Rect2d(0, 0, 100, 50));
    // At 0.5 units per pixel this would be pixel -2000000, so the lower limit applies. In the next
    // check y clamps to +15000 because pixel y grows with world y.
    EXPECT_EQ(view->WorldToPixel(Point2d(-1e6, 25)).X(), -15000);
    EXPECT_EQ(view->WorldToPixel(Point2d(1e6, 1e9)), IntPoint(15000, 15000));
    // 0.1 / 0.5 is 0.2 pixel, but a length is raised to at least one so that it does not vanish.
    EXPECT_EQ(view->WorldToPixelLength(0.1), 1) << "below half a pixel still one";
    EXPECT_EQ(view->WorldToPixelLength(1e7), 15000);
    EXPECT_EQ(view->WorldToPixelLength(10.0), 20);
    EXPECT_DOUBLE_EQ(view->PixelToWorldLength(20), 10.0);
}

TEST_F(ViewWindowTest, KeepFitReplacesTheBaseWindow) {
    window_test::SetClientSize(view.get(), 400, 100);
    // The flag has to be set before the world window, since it decides which rectangle that call
    // stores as the base.
    view->SetFlagA(1);
    EXPECT_EQ(view->GetFlagA(), 1);
    view->SetWorldWindow(Rect2d(0, 0, 100, 50));
    // The fitted rectangle, widened to 200 units for the 400 pixel client, becomes the base in
    // place of the requested 0 to 100.
    ExpectRect(view->BaseWindow(), -50, 0, 150, 50);
}

TEST_F(ViewWindowTest, ACollapsedClientDoesNotDivideByZero) {
    window_test::SetClientSize(view.get(), 200, 0);
    view->SetWorldWindow(Rect2d(0, 0, 100, 50));
    EXPECT_TRUE(std::isfinite(view->XScale()));
    // 50 units over 0.1 pixel give 500.
    EXPECT_DOUBLE_EQ(view->YScale(), 500.0) << "height counted as 0.1 pixel";
    const IntPoint p = view->WorldToPixel(Point2d(50, 25));
    EXPECT_LE(std::abs(p.X()), 15000);
}

TEST(View3dWindowTest, ZoomToBoxCentresTheWorldWindowAndMovesTheOrigin) {
    View3dWindow window(nullptr, 0, 2);
    window_test::SetClientSize(&window, 200, 100);
    View3d* view = window.GetView();
    ASSERT_NE(view, nullptr);
    const Rect2d box(10, 20, 50, 40);
    // This must be read before SetWorldWindow, which moves the view's origin; afterwards the same
    // view coordinates would lead to another world point.
    const Point3d under = view->ViewToWorld(Point2d(30, 30));
    window.SetWorldWindow(box);
    // The 40 by 20 box has the client's aspect, so nothing is widened. It keeps its size but is
    // centred on zero, because its old centre (30, 30) is now the origin.
    ExpectRect(window.GetWorldWindow(), -20, -10, 20, 10);
    Point3d origin;
    // Null is passed for the parts of the view that are not wanted.
    view->Get(&origin, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(origin.x(), under.x(), 1e-9);
    EXPECT_NEAR(origin.y(), under.y(), 1e-9);
    EXPECT_NEAR(origin.z(), under.z(), 1e-9);
    // The old box's centre now projects to the middle of the client area.
    const Point3d projected = window.ProjectPoint(under);
    // At 40 / 200 = 0.2 units per pixel, the origin lies 20 / 0.2 = 100 pixels across and 10 / 0.2
    // = 50 up.
    EXPECT_EQ(window.WorldToPixel(Point2d(projected.x(), projected.y())), IntPoint(100, 50));
}

TEST(View3dWindowTest, SightLinesOfParallelAndPerspectiveViews) {
    // The test hands this view to the window and does not delete it, using the pointer only while
    // the window lives.
    auto* owned = new View3d;
    View3dWindow window(nullptr, owned);
    EXPECT_EQ(window.GetView(), owned);
    Vector3d z;
    Point3d origin;
    double distance = 0;
    owned->Get(&origin, nullptr, nullptr, &z, &distance);
    const Vector3d parallel = window.SightDirection(Point3d(5, 6, 7));
    // In a parallel view the sight line runs against the view's z axis and does not depend on the
    // point.
    EXPECT_NEAR(parallel.x(), -z.x(), 1e-12);
    EXPECT_NEAR(parallel.y(), -z.y(), 1e-12);
    EXPECT_NEAR(parallel.z(), -z.z(), 1e-12);
    // Origin, z and distance were read before this switch and are used again for the eye below, so
    // it must leave them unchanged.
    owned->SetPerspective(1);
    const Point3d p(5, 6, 7);
    const Vector3d d = window.SightDirection(p);
    EXPECT_NEAR(d.Length(), 1.0, 1e-12);
    // From the eye through p.
    const Point3d eye = origin + z * distance;
    const Vector3d toP = Vector3d(p - eye);
    // Scaling the unit direction by the length of toP must give toP back, which checks the
    // direction without normalising a second vector.
    EXPECT_NEAR(d.x() * toP.Length(), toP.x(), 1e-9);
    EXPECT_NEAR(d.y() * toP.Length(), toP.y(), 1e-9);
}

// ---- prompt line --------------------------------------------------------------------

class PromptTest : public ::testing::Test {
protected:
    // The frame is sized and shown first because the prompt is its child. The pump lets the
    // messages from creating, sizing and moving be handled before a test takes a snapshot.
    void SetUp() override {
        frame = std::make_unique<ChildAppWindow>(nullptr, 0, 2);
        window_test::SetClientSize(frame.get(), 400, 100);
        frame->Show(0);
        prompt = std::make_unique<PromptWind>(frame.get(), 7101, 0, 1);
        prompt->ChangeSize(Extent(390, 24));
        prompt->ChangePos(IntPoint(0, 0));
        window_test::Pump();
    }
    // Counts the pixels that differ from the background. The background is sampled three pixels in
    // from the far corner, so the text must not reach that spot.
    int Inked() {
        const window_test::Snapshot s = window_test::Take(prompt->Handle());
        const std::uint32_t background = s.At(s.width - 3, s.height - 3);
        int n = 0;
        for (std::uint32_t c : s.pixels) n += c != background;
        return n;
    }
    std::unique_ptr<ChildAppWindow> frame;
    // Declared after the frame so that it is destroyed first, while its parent still exists.
    std::unique_ptr<PromptWind> prompt;
};

TEST_F(PromptTest, ShowsItsMessageAndClearsToBlank) {
    EXPECT_EQ(prompt->WindowKind(), 1);
    EXPECT_EQ(prompt->Message(), 7101);
    EXPECT_EQ(prompt->DefaultMessage(), 7101);
    // The kind-1 style: a visible, disabled child with a thin border.
    EXPECT_EQ(prompt->GetStyle() & 0x58800000u, 0x58800000u);
    EXPECT_EQ(prompt->GetPos(), IntPoint(0, 0));
    prompt->Paint(PaintEvent(0, 0, 390, 24));
    // Kept as the reference: after RestoreDefault the same count must come back, which shows that
    // the default message is drawn again.
    const int text = Inked();
    EXPECT_GT(text, 30) << "the message is drawn";
    prompt->Clear();
    window_test::Pump();
    EXPECT_EQ(Inked(), 0) << "a blank line";
    prompt->SetMessage(7102);  // a message without text
    prompt->Paint(PaintEvent(0, 0, 390, 24));
    EXPECT_EQ(Inked(), 0);
    prompt->RestoreDefault();
    window_test::Pump();
    prompt->Paint(PaintEvent(0, 0, 390, 24));
    EXPECT_EQ(Inked(), text);
    prompt->ShowText("x");
    // The count is taken straight after ShowText, without a paint or a pump, so the text must
    // already be on screen. A single letter inks fewer pixels than the whole message.
    EXPECT_LT(Inked(), text);
    EXPECT_GT(Inked(), 0);
}

// ---- rubber band ----------------------------------------------------------------------

class DrawRecorder : public ChildAppWindow {
public:
    DrawRecorder() : ChildAppWindow(nullptr, 0, 2) {}
    // Records the line instead of passing it to the base window. The ASSERT leaves the function
    // when the object is not a point line, which protects the accesses below it.
    void Draw(GraphicObject* o) override {
        auto* line = dynamic_cast<PointLineObject*>(o);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Mode(), 2);
        IntPoint a, b;
        line->GetPoints(&a, &b);
        lines.push_back({a, b});
    }
    std::vector<std::pair<IntPoint, IntPoint>> lines;
};

TEST(RubberBandTest, EveryShownLineIsTakenOffAgain) {
    DrawRecorder window;
    RubberBand band(&window);
    EXPECT_EQ(band.End(1, 1), 0) << "not begun";
    EXPECT_EQ(band.Drag(1, 1), 0);
    EXPECT_EQ(band.Begin(10, 10), 1);
    // A second Begin is refused and leaves the first start in place; the points read later still
    // begin at (10, 10).
    EXPECT_EQ(band.Begin(11, 11), 0) << "already active";
    // The drags go to (20, 15), (30, 20) and so on to (60, 35), five different lines.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(band.Drag(10 + 10 * i, 10 + 5 * i), 1);
    EXPECT_EQ(band.End(80, 60), 1);
    EXPECT_EQ(band.Drag(90, 90), 0) << "done";
    // Each line was drawn an even number of times: none is left on screen.
    for (const auto& l : window.lines) {
        const auto n = std::count(window.lines.begin(), window.lines.end(), l);
        EXPECT_EQ(n % 2, 0);
    }
    // Five lines, each drawn once and once more to take it off, make 10. End() removes the last
    // one and draws none to (80, 60), though it stores that point as the end.
    EXPECT_EQ(window.lines.size(), 10u);
    IntPoint s, e;
    EXPECT_EQ(band.GetPoints(&s, &e), 1);
    EXPECT_EQ(s, IntPoint(10, 10));
    EXPECT_EQ(e, IntPoint(80, 60));
    band.Erase();
    // Erase forgets the points, so there is nothing to return; null is accepted for both.
    EXPECT_EQ(band.GetPoints(nullptr, nullptr), 0);
    EXPECT_EQ(band.Begin(0, 0), 1) << "erased, it can begin again";
    band.Drag(5, 5);
    band.Erase();
    // The drag to (5, 5) and its removal add two lines to the 10. The earlier Erase of the
    // finished band added none, as no line was showing.
    EXPECT_EQ(window.lines.size(), 12u) << "erasing an active band takes its line off";
}

}  // namespace
