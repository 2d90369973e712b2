// Drawing through a work window's view: view-plane points, projected 3-D
// points, lines and arcs, the XOR rubber box, and the rotation of the view
// by the scroll bars. Every call goes to the printer while a print page is
// open (WindowPrint's IsPrinting), else to the window with its current pen.
#pragma once

#include <functional>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Rect2d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/window/IntPair.h"
#include "lib/window/View3dWindow.h"
#include "lib/window/ViewWindow.h"
#include "lib/window/WinEvent.h"

namespace viewkit {

void ViewMoveTo(ViewWindow& w, const Point2d& p);
void ViewLineTo(ViewWindow& w, const Point2d& p);
void ViewMoveTo3d(View3dWindow& w, const Point3d& p);
void ViewLineTo3d(View3dWindow& w, const Point3d& p);

// A cross of half size (world window width / 140).
void DrawPoint2d(ViewWindow& w, const Point2d& p);
void DrawPoint3d(View3dWindow& w, const Point3d& p);
// Skipped when the projected start lies farther outside the visible area
// than the line's L1 length; the window clips the rest.
void DrawLine3d(View3dWindow& w, const Point3d& start, const Point3d& end);
// A polyline of about 5-pixel segments, at most 40 per turn, at least one,
// and more where that many would stray from a small arc (SmoothArcChords);
// a negative angle turns clockwise about the normal.
void DrawArc3d(View3dWindow& w, const Point3d& centre, const Point3d& start, const Vector3d& normal, double angle);

// The chords that draw an arc of the radius in pixels over the sweep
// (radians, either sign) with none of them farther than a quarter pixel
// from the arc: never fewer than `least`, at most 2048 per turn.
int SmoothArcChords(double pixelRadius, double sweep, int least);
// Pixels per world unit of the window's scale as it is, not rounded to
// whole pixels (WorldToPixelLength rounds down); at least 1e-9.
double PixelsPerUnit(const ViewWindow& w);
// XOR outline on the window itself (never printed): drawing it twice
// restores the pixels.
void DrawRubberBox(ViewWindow& w, const Rect2d& box);

// The scroll event's position and previous position turn the view about
// its vertical (H) or horizontal (V) axis, a full bar range being a full
// turn; the world origin keeps its place on the screen.
void RotateViewByHScroll(View3dWindow& w, const ScrollEvent& e);
void RotateViewByVScroll(View3dWindow& w, const ScrollEvent& e);

// The window that makes the current picture appear inside box: the linear
// map taking box onto current, applied to current.
Rect2d ZoomOutRect(const Rect2d& current, const Rect2d& box);

// The tolerances the arc drawing skips below: the angle tolerance is the
// kernel's (GlobalAngleTolerance); the radius threshold starts at 0.0001
// and a program that works in finer units lowers it.
double ViewZeroTolerance();
void SetViewZeroTolerance(double value);

// Every pixel move (line = false) and line (line = true) the functions
// above make, in library pixels, before it goes to the window or printer.
// For tracing and tests; none by default.
using StrokeObserver = std::function<void(bool line, const IntPoint& p)>;
void SetStrokeObserver(StrokeObserver observer);

}  // namespace viewkit
