// GeomPainter: draws the elements of the importer's geometry lists in one
// view with a pen chosen from the element's layer colour, line style and
// width. Colour code 32000 highlights (black), 32001 erases (white); any
// other code is a layer code. An unstyled painter (the zoom window) draws
// with the window's pen except when erasing.
#pragma once

#include <memory>

#include "apps/import/core/LayerColorTable.h"
#include "lib/geometry/Arc3d.h"
#include "lib/geometry/Line3d.h"
#include "lib/window/Pen.h"
#include "lib/window/View3dWindow.h"

namespace imp {
class ImpLayerMap;
}

namespace importer_ui {

inline constexpr int kHighlight = 32000;
inline constexpr int kErase = 32001;

class GeomPainter {
public:
    GeomPainter(View3dWindow* window, imp::ImpLayerMap* layers, int styled);
    ~GeomPainter();
    GeomPainter(const GeomPainter&) = delete;
    GeomPainter& operator=(const GeomPainter&) = delete;

    // The pen selected, null when none was (unstyled and not erasing).
    Pen* SelectPen(int code, int style, double width);
    void RestorePen(int code);
    // The pen width in pixels for an element width (world units) in a view
    // of clientWidth x clientHeight pixels showing worldWidth units across.
    static int PenPixels(double width, int clientWidth, int clientHeight, double worldWidth);
    void DrawLine(const Line3d& line);
    void DrawArc(const Arc3d& arc);
    void DrawPoint(const Point3d& p);

    View3dWindow* Window() const { return window_; }
    int Styled() const { return styled_; }
    // The colour of a code as this painter draws it.
    importer::Rgb ColorOf(int code) const;

private:
    View3dWindow* window_;
    imp::ImpLayerMap* layers_;
    importer::LayerColorTable colors_;
    std::unique_ptr<Pen> pen_;
    Pen* previous_ = nullptr;
    bool selected_ = false;
    int styled_;
};

}  // namespace importer_ui
