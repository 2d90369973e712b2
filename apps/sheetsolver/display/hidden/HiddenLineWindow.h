// HiddenLineWindow: what the hidden-line display needs of the window it
// paints: its handle (for the device context and the regions), the view
// frame, the mapping of the view plane (the world window) to pixels, and
// the window's normal drawing of edges. The graphics window implements it;
// HiddenLineView is the one on a plain window with the model display.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/display/hidden/EdgeSet.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Rect2d.h"
#include "lib/geometry/Vector3d.h"
#include "platform/win/WinDefs.h"

namespace sheetdisplay {

class HiddenLineWindow {
public:
    virtual ~HiddenLineWindow() = default;
    virtual win::HWND Handle() const = 0;
    // The view's axes: x to the right, y up, z from the scene to the viewer.
    virtual Vector3d ViewX() const = 0;
    virtual Vector3d ViewY() const = 0;
    virtual Vector3d ViewZ() const = 0;
    // A model point in the view frame: x and y on the view plane (world
    // window units), z its depth (larger is nearer the viewer).
    virtual Point3d ProjectPoint(const Point3d& p) const = 0;
    // The part of the view plane the client area shows.
    virtual Rect2d WorldWindow() const = 0;
    // A view-plane point in client pixels, y counted up from the bottom.
    virtual Point2d WorldToPixel(double x, double y) const = 0;
    virtual double PixelsPerUnit() const = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // Draws the edges in the colour 0x00BBGGRR with the window's drawing;
    // 0 when Esc stopped it.
    virtual int DrawEdges(const EdgeSet& edges, std::uint32_t colour) = 0;
};

}  // namespace sheetdisplay
