// AxisTriad: the on-screen marker of a coordinate system, three short arms
// along X, Y and Z ended by their letters, drawn as an overlay over the
// picture of a work window (the pixels under it are saved and put back), so
// it can follow the mouse without a redraw of the model. The work window's
// own triad shows the global system and is the handle of the Rotate view
// drag: press near an arm end, drag, and on release the view turns about one
// of the triad's axes through its origin.
#pragma once

#include <memory>

#include "apps/sheetsolver/display/view/ModelTextTarget.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/window/IntPair.h"
#include "platform/win/WinDefs.h"

class Color;
class MatrixT;
class MouseEvent;
class OverlayDevice;
class StrokeFont;
class WorkWindow;

class AxisTriad : public ModelVisitor {
public:
    // The font is copied and bound to this triad; null leaves the letters out.
    AxisTriad(WorkWindow* window, const StrokeFont* font, win::HWND hwnd, int parkInCorner);
    ~AxisTriad();
    AxisTriad(const AxisTriad&) = delete;
    AxisTriad& operator=(const AxisTriad&) = delete;

    void SetColor(const Color& c);
    // Each given value is stored (axes as unit vectors); the placement then
    // follows the current view and no drag angle is left.
    void Set(const Point3d* origin, const Vector3d* xAxis, const Vector3d* zAxis);
    void Get(Point3d* origin, Vector3d* xAxis, Vector3d* zAxis) const;
    // At the placement (null) or at the given library pixel.
    void Draw(const IntPoint* at);
    // Puts back every pixel the last draw covered; nothing when not drawn.
    void Erase();

    // The Rotate view drag: button down picks the arm and the rotation,
    // moves follow the mouse, button up turns the view.
    void BeginRotate(const MouseEvent& e);
    void TrackRotate(const MouseEvent& e);
    void EndRotate(const MouseEvent& e);
    // Turns and pans the view so that the system (p, newX, newZ) appears
    // where and as this one did.
    void AlignView(const Point3d& p, const Vector3d& newX, const Vector3d& newZ);
    bool IsSame(const AxisTriad& other) const;

    IntPoint Project(const Point3d& p) const;
    Point3d Unproject(const IntPoint& p) const;
    // The stored axes turned by the drag angle.
    void RotatedAxes(Vector3d* x, Vector3d* z) const;
    void UpdateAngle(const IntPoint& mouse);

    int VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d* entity, int code) override;

    IntPoint ScreenPos() const { return screenPos_; }
    double DragAngle() const { return dragAngle_; }
    int RotationCode() const { return rotationCode_; }
    bool IsDrawn() const { return overlay_ != nullptr; }
    const OverlayDevice* Overlay() const { return overlay_.get(); }
    // The arm length in pixels for this window's client size.
    int ArmPixels() const;

private:
    bool Inside(const IntPoint& p) const;
    int CornerMargin() const;
    void Place();
    bool Printing() const;
    void DrawArm(const IntPoint& p, const IntPoint& e);
    void Line(int x1, int y1, int x2, int y2, std::uint32_t flags);
    int ClientHeight() const;
    void TurnView(int axisSlot, double angle);
    void TurnViewBy(const MatrixT& m);
    void MoveCursorTo(const IntPoint& p);

    WorkWindow* window_;
    win::HWND hwnd_;
    int parkInCorner_;
    Point3d origin_{0.0, 0.0, 0.0};
    Vector3d xAxis_{1.0, 0.0, 0.0};
    Vector3d zAxis_{0.0, 0.0, 1.0};
    IntPoint screenPos_;
    double dragAngle_ = 0.0;
    int rotationCode_ = 0;
    std::unique_ptr<StrokeFont> labelFont_;
    ModelTextTarget labelTarget_;
    std::uint32_t color_ = 0;
    std::unique_ptr<OverlayDevice> overlay_;
};
