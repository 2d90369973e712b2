// ViewDimScreen: the dimension kinds' screen on a view window. Lines, open
// arrowheads and arcs go out in the dimension pen through the view, a text
// as a rotated font at its projected place.
#pragma once

#include <string>

#include "exchange/outwriter/DimScreen.h"
#include "lib/window/View3dWindow.h"
#include "platform/win/WinDefs.h"

namespace outwriter {

class ViewDimScreen final : public DimScreen {
public:
    explicit ViewDimScreen(View3dWindow& view) : view_(view) {}

    void Line(const Point2d& p, const Point2d& q) override;
    void Arrow(const Point2d& tip, double size, const Vector2d& direction) override;
    void Text(const std::string& text, double widthFactor, double height, const Point2d& position,
              double angle) override;
    void Arc(const Point2d& centre, double radius, double start, double sweep) override;

private:
    View3dWindow& view_;
};

// A text in the Roman (or, with useModernFont of [Morvalen], the Modern)
// font of the given cell size, turned by `angle` (radians), its output point
// placed by FontTextPlacement: y counts up from the client bottom on the
// screen, as given in print mode.
void DrawFontText(win::HWND window, const std::string& text, int x, int y, int height, int width, float angle,
                  bool print);

}  // namespace outwriter
