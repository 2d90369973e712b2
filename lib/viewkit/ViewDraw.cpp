/*
 * Turns view-plane and projected 3-D geometry into pixel moves and lines. Shapes pass through
 * ViewMoveTo and ViewLineTo to MovePixel and LinePixel, which tell the observer first and then
 * choose printer or window; 3-D points are projected before that and their depth is dropped.
 * DrawRubberBox goes round this path and draws on the window's device context itself. The radius
 * tolerance and the observer are shared by all windows.
 */
#include "lib/viewkit/ViewDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/View3d.h"
#include "lib/window/WindowPrint.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace viewkit {
namespace {

constexpr double kTwoPi = 6.283185307179586;

double g_zeroTolerance = 0.0001;
StrokeObserver g_observer;

void MovePixel(ViewWindow& w, const IntPoint& p) {
    if (g_observer) g_observer(false, p);
    if (IsPrinting())
        PrintMoveTo(p.X(), p.Y());
    else
        w.MoveTo(p);
}

void LinePixel(ViewWindow& w, const IntPoint& p) {
    if (g_observer) g_observer(true, p);
    if (IsPrinting())
        PrintLineTo(p.X(), p.Y());
    else
        w.LineTo(p);
}

void Cross(ViewWindow& w, double x, double y) {
    const double s = w.GetWorldWindow().Width() / 140.0;
    ViewMoveTo(w, Point2d(x - s, y - s));
    ViewLineTo(w, Point2d(x + s, y + s));
    ViewMoveTo(w, Point2d(x - s, y + s));
    ViewLineTo(w, Point2d(x + s, y - s));
}

bool Inside(const Rect2d& r, double x, double y, double margin) {
    return r.X1() - margin < x && x < r.X2() + margin && r.Y1() - margin < y && y < r.Y2() + margin;
}

void RotateByScroll(View3dWindow& w, const ScrollEvent& e, bool horizontal) {
    int lo = 0, hi = 100;
    // Without a usable range the bar counts as 0 to 100, which also keeps the divisor hi - lo from
    // being zero.
    if (!w.Handle() || !win::GetScrollRange(w.Handle(), win::SB_HORZ, &lo, &hi) || hi == lo) {
        lo = 0;
        hi = 100;
    }
    View3d* view = w.GetView();
    if (!view) return;
    // A move of 25 in a range of 0 to 100 is a quarter turn, about 1.571 radians.
    const double angle =
        static_cast<double>(e.Position() - e.OldPosition()) / static_cast<double>(hi - lo) * kTwoPi;
    const Rect2d r = w.GetWorldWindow();
    // The origin's place is taken before and after the turn; shifting the window by the difference
    // keeps the origin at the same spot on the screen.
    const Point2d o1 = view->WorldToView2d(Point3d(0, 0, 0));
    if (horizontal)
        view->Rotate(0.0, angle);
    else
        view->Rotate(angle, 0.0);
    const Point2d o2 = view->WorldToView2d(Point3d(0, 0, 0));
    const double dx = o2.x() - o1.x(), dy = o2.y() - o1.y();
    w.SetWorldWindow(Rect2d(r.X1() + dx, r.Y1() + dy, r.X2() + dx, r.Y2() + dy));
    w.Repaint();
}

}  // namespace

double ViewZeroTolerance() { return g_zeroTolerance; }
void SetViewZeroTolerance(double value) {
    // Zero, negative, infinite and NaN values are ignored and leave the former tolerance in force.
    if (value > 0.0 && std::isfinite(value)) g_zeroTolerance = value;
}

void SetStrokeObserver(StrokeObserver observer) { g_observer = std::move(observer); }

void ViewMoveTo(ViewWindow& w, const Point2d& p) { MovePixel(w, w.WorldToPixel(p)); }
void ViewLineTo(ViewWindow& w, const Point2d& p) { LinePixel(w, w.WorldToPixel(p)); }

void ViewMoveTo3d(View3dWindow& w, const Point3d& p) {
    const Point3d q = w.ProjectPoint(p);
    ViewMoveTo(w, Point2d(q.x(), q.y()));
}

void ViewLineTo3d(View3dWindow& w, const Point3d& p) {
    const Point3d q = w.ProjectPoint(p);
    ViewLineTo(w, Point2d(q.x(), q.y()));
}

void DrawPoint2d(ViewWindow& w, const Point2d& p) { Cross(w, p.x(), p.y()); }

void DrawPoint3d(View3dWindow& w, const Point3d& p) {
    const Point3d q = w.ProjectPoint(p);
    Cross(w, q.x(), q.y());
}

void DrawLine3d(View3dWindow& w, const Point3d& start, const Point3d& end) {
    // The L1 length is never less than the straight one: (0,0,0) to (3,4,0) gives 7 against 5.
    // Only the start is tested, with this length as the margin.
    const double m = std::fabs(start.x() - end.x()) + std::fabs(start.y() - end.y()) + std::fabs(start.z() - end.z());
    const Point3d a = w.ProjectPoint(start);
    if (!Inside(w.GetWorldWindow(), a.x(), a.y(), m)) return;
    const Point3d b = w.ProjectPoint(end);
    ViewMoveTo(w, Point2d(a.x(), a.y()));
    ViewLineTo(w, Point2d(b.x(), b.y()));
}

double PixelsPerUnit(const ViewWindow& w) {
    // At 0.4 units per pixel the result is 2.5, where a figure rounded down would be 2. A length
    // that is zero, negative or not finite falls back to the rounded figure, raised to at least 1.
    const double perPixel = w.PixelToWorldLength(1);
    if (!(perPixel > 0.0) || !std::isfinite(perPixel)) return std::max(1, w.WorldToPixelLength(1.0));
    return std::clamp(1.0 / perPixel, 1e-9, 1e9);
}

void DrawArc3d(View3dWindow& w, const Point3d& centre, const Point3d& start, const Vector3d& normal, double angle) {
    const double a = std::fabs(angle);
    // The negated form makes a NaN return too; the radius test below works the same way.
    if (!(a >= GlobalAngleTolerance)) return;
    const Vector3d v = start - centre;
    const double r = v.Length();
    if (!(r >= g_zeroTolerance)) return;
    const Point3d c = w.ProjectPoint(centre);
    if (!Inside(w.GetWorldWindow(), c.x(), c.y(), r)) return;
    // With p = 10, radius 5 and a full turn, nLen is 62 and nTurn 40, so SmoothArcChords starts
    // from 40.
    const double p = w.WorldToPixelLength(1.0);
    // Both counts are bounded (40 per turn for any sane angle); the double
    // comparison keeps a huge product from overflowing the conversion.
    const double nLen = std::trunc(p * r * a / 5.0);
    const double nTurn = std::trunc(40.0 * a / kTwoPi);
    double nd = std::min(nLen, nTurn);
    if (!(nd >= 1.0)) nd = 1.0;
    if (nd > 1e6) nd = 1e6;
    // Five-pixel chords at a scale rounded down to whole pixels make a
    // diamond of a small hole and cut a small rounded corner off: the
    // count grows until the chords follow the arc at the view's own scale.
    const int n = SmoothArcChords(PixelsPerUnit(w) * r, a, static_cast<int>(nd));
    const double step = angle / n;
    // u points from the centre to the start and wv completes the plane of the arc. The normal must
    // be a unit vector at right angles to u, or wv loses its unit length and the curve is no
    // circle.
    const Vector3d u = v * (1.0 / r);
    const Vector3d wv = Cross3d(normal, u);
    const double cs = std::cos(step), sn = std::sin(step);
    double cc = 1.0, ss = 0.0;
    ViewMoveTo3d(w, start);
    for (int i = 1; i <= n; ++i) {
        // Angle addition advances cosine and sine by one step without a trigonometric call per
        // chord. Both results need the old pair, so cc and ss are overwritten only afterwards.
        const double c2 = cc * cs - ss * sn;
        const double s2 = ss * cs + cc * sn;
        cc = c2;
        ss = s2;
        ViewLineTo3d(w, centre + (u * cc + wv * ss) * r);
    }
}

void DrawRubberBox(ViewWindow& w, const Rect2d& box) {
    const IntPoint p[4] = {w.WorldToPixel(Point2d(box.X1(), box.Y1())), w.WorldToPixel(Point2d(box.X2(), box.Y1())),
                           w.WorldToPixel(Point2d(box.X2(), box.Y2())), w.WorldToPixel(Point2d(box.X1(), box.Y2()))};
    if (g_observer) {
        g_observer(false, p[0]);
        for (int i = 1; i <= 4; ++i) g_observer(true, p[i % 4]);
    }
    if (!w.Handle()) return;
    win::HDC dc = win::GetDC(w.Handle());
    if (!dc) return;
    // Library pixels count up from the bottom and GDI's down from the top, so each y is subtracted
    // from the client height.
    const int h = w.ClientArea().Top();
    const int previous = win::SetROP2(dc, win::R2_NOTXORPEN);
    win::MoveToEx(dc, p[0].X(), h - p[0].Y(), nullptr);
    for (int i = 1; i <= 4; ++i) win::LineTo(dc, p[i % 4].X(), h - p[i % 4].Y());
    win::SetROP2(dc, previous);
    win::ReleaseDC(w.Handle(), dc);
}

void RotateViewByHScroll(View3dWindow& w, const ScrollEvent& e) { RotateByScroll(w, e, true); }
void RotateViewByVScroll(View3dWindow& w, const ScrollEvent& e) { RotateByScroll(w, e, false); }

// In x, current 0 to 100 and box 25 to 75 give sx = 2 and a window from -50 to 150, where the old
// picture fills the middle half. The box's width and height are divisors and must not be zero.
Rect2d ZoomOutRect(const Rect2d& current, const Rect2d& box) {
    const double sx = current.Width() / box.Width();
    const double sy = current.Height() / box.Height();
    const double x1 = current.X1() - (box.X1() - current.X1()) * sx;
    const double y1 = current.Y1() - (box.Y1() - current.Y1()) * sy;
    return Rect2d(x1, y1, x1 + sx * current.Width(), y1 + sy * current.Height());
}

}  // namespace viewkit
