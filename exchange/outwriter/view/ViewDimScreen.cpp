/*
 * Draws dimension records in a 3D view window. DimList::Draw starts a pass, wraps the window in a
 * ViewDimScreen and hands it to each record to draw through, with flat coordinates placed at z =
 * 0. Strokes are drawn by the view while a pen is swapped in for that one call. Texts go straight
 * to a device context of the window instead, so their position and cell size are first worked out
 * in pixels.
 */
#include "exchange/outwriter/view/ViewDimScreen.h"

#include <cmath>
#include <cstdlib>

#include "exchange/outwriter/DimList.h"
#include "exchange/outwriter/DimPrimitives.h"
#include "lib/viewkit/ViewDraw.h"
#include "lib/window/Pen.h"
#include "lib/window/WindowPrint.h"
#include "platform/core/Profile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace outwriter {
namespace {

// Runs a drawing call with the dimension pen (solid, 1 pixel, blue).
template <class Fn>
void WithDimensionPen(View3dWindow& w, Fn&& fn) {
    Pen pen(0, 1, Color(0, 0, 255));
    Pen* previous = w.ChangePen(&pen);
    fn();
    // Put back before `pen` goes out of scope, since the window was given its address.
    if (previous) w.ChangePen(previous);
}

}  // namespace

void ViewDimScreen::Line(const Point2d& p, const Point2d& q) {
    View3dWindow& w = view_;
    WithDimensionPen(w, [&] { viewkit::DrawLine3d(w, Point3d(p.x(), p.y(), 0), Point3d(q.x(), q.y(), 0)); });
}

void ViewDimScreen::Arrow(const Point2d& tip, double size, const Vector2d& direction) {
    Point2d c[3];
    DimArrowCorners(tip, size, direction, c);
    // Both strokes share c[1]; with no stroke from c[2] to c[0] the head stays open.
    Line(c[0], c[1]);
    Line(c[1], c[2]);
}

void DrawFontText(win::HWND window, const std::string& text, int x, int y, int height, int width, float angle,
                  bool print) {
    // An empty setting is written back as 0, so that later calls find a value.
    std::string face = win::GetProfileString("Morvalen", "useModernFont", "");
    if (face.empty()) {
        win::WriteProfileString("Morvalen", "useModernFont", "0");
        face = "0";
    }
    const bool modern = std::atoi(face.c_str()) != 0;
    win::HDC dc = win::GetDC(window);
    if (!dc) return;
    win::TEXTMETRIC tm{};
    // The escapement is needed to create the font, but the offsets need the height of the finished
    // font. Hence two calls: this one with height 0, the second with the measured height.
    const FontPlacement probe = FontTextPlacement(angle, 0, print);
    win::HFONT font = win::CreateFont(height, width, probe.escapement, probe.escapement, 400, 0, 0, 0, 255, 0, 0, 0,
                                      modern ? 50 : 18, modern ? "Modern" : "Roman");
    win::HGDIOBJ old = win::SelectObject(dc, font);
    win::GetTextMetrics(dc, &tm);
    const FontPlacement p = FontTextPlacement(angle, tm.tmHeight, print);
    win::RECT r{};
    win::GetClientRect(window, &r);
    // Client rows count down from the top: in a window 600 high, y = 100 becomes row 500.
    const int Y = print ? y : r.bottom - y;
    win::TextOut(dc, x + p.dx, Y + p.dy, text.c_str(), static_cast<int>(text.size()));
    // GDI must not be asked to delete a font that is still selected, so the old object goes back
    // first.
    win::SelectObject(dc, old);
    win::DeleteObject(font);
    win::ReleaseDC(window, dc);
}

void ViewDimScreen::Text(const std::string& text, double widthFactor, double height, const Point2d& position,
                         double angle) {
    View3dWindow& w = view_;
    if (text.empty() || !w.Handle()) return;
    const double n = static_cast<double>(text.size());
    auto pixel = [&](const Point2d& p) {
        const Point3d q = w.ProjectPoint(Point3d(p.x(), p.y(), 0));
        return w.WorldToPixel(Point2d(q.x(), q.y()));
    };
    const IntPoint p0 = pixel(position);
    // Five characters at factor 0.8 and height 10 span 40 units; if these project to 100 pixels, a
    // cell is 20 wide.
    const double L = widthFactor * height * n;
    const IntPoint p1 = pixel(Point2d(position.x() + L * std::cos(angle), position.y() + L * std::sin(angle)));
    const IntPoint p2 = pixel(Point2d(position.x() + height * std::sin(angle), position.y() + height * std::cos(angle)));
    double cw = std::hypot(p1.X() - p0.X(), p1.Y() - p0.Y()) / n;
    double h = std::hypot(p2.X() - p0.X(), p2.Y() - p0.Y());
    // Negated tests catch NaN as well as zero, which a baseline seen end-on gives; the unprojected
    // scale then serves.
    if (!(cw > 0) || !(h > 0)) {
        h = w.WorldToPixelLength(height);
        cw = widthFactor * h;
    }
    while (angle < 0) angle += 6.283185307179586;
    DrawFontText(w.Handle(), text, p0.X(), p0.Y(), static_cast<int>(h), static_cast<int>(cw),
                 static_cast<float>(angle), IsPrinting());
}

void ViewDimScreen::Arc(const Point2d& c, double r, double start, double sweep) {
    View3dWindow& w = view_;
    WithDimensionPen(w, [&] {
        viewkit::DrawArc3d(w, Point3d(c.x(), c.y(), 0), Point3d(c.x() + r * std::cos(start), c.y() + r * std::sin(start), 0),
                           Vector3d(0, 0, 1), sweep);
    });
}

void DimList::Draw(View3dWindow& window) const {
    StartPass();
    ViewDimScreen screen(window);
    for (const DimRecord& r : records_) r.DrawOrWrite(&screen, nullptr, &texts_);
}

}  // namespace outwriter
