/*
 * Draws a coordinate system as three lettered arms over a window's picture and lets the mouse turn
 * the view about one of them. Only the origin and the X and Z axes are stored; Y is worked out as
 * Z cross X wherever it is needed. Set stores a system and caches its pixel through Place, and
 * Draw then starts from that pixel. In a drag BeginRotate chooses the rotation code, TrackRotate
 * refreshes the angle and redraws, and EndRotate turns the view by the opposite angle and clears
 * it. The stored axes stay unchanged during the drag, since the angle is applied only to the drawn
 * copy.
 */
#include "apps/sheetsolver/ui/commands/AxisTriad.h"

#include <algorithm>
#include <cmath>

#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/strokefont/StrokeFont.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/View3d.h"
#include "lib/window/Color.h"
#include "lib/window/OverlayDevice.h"
#include "lib/window/WindowPrint.h"
#include "lib/window/WinEvent.h"
#include "platform/win/Window.h"

namespace {

constexpr int kPrintMode = 14065;
constexpr int kRotateMode = 14032;
// Goes with the letter strokes only; the arms are drawn with flags 0.
constexpr std::uint32_t kEndPixel = 0x10000000u;

// The rotation of the code's axis slot: x for 0-1, y for 2-3, z for 4-5.
MatrixT AxisRotation(int code, double angle) {
    MatrixT m;
    const int slot = code / 2;
    m.Rotation(slot == 0 ? angle : 0.0, slot == 1 ? angle : 0.0, slot == 2 ? angle : 0.0);
    return m;
}

}  // namespace

AxisTriad::AxisTriad(WorkWindow* window, const StrokeFont* font, win::HWND hwnd, int parkInCorner)
    : window_(window), hwnd_(hwnd), parkInCorner_(parkInCorner) {
    if (font) {
        labelFont_ = std::make_unique<StrokeFont>(*font);
        // The font copy draws into a target that is given this triad as visitor, so the letter
        // strokes arrive in VisitEntity2d.
        labelTarget_.SetTarget(*labelFont_, nullptr, this, nullptr);
    }
    // Projects the origin at once, so the window needs its view and client area before a triad is
    // made.
    Place();
}

AxisTriad::~AxisTriad() { Erase(); }

void AxisTriad::SetColor(const Color& c) {
    // Red sits in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
    color_ = std::uint32_t{c.Red()} | std::uint32_t{c.Green()} << 8 | std::uint32_t{c.Blue()} << 16;
}

void AxisTriad::Set(const Point3d* origin, const Vector3d* xAxis, const Vector3d* zAxis) {
    if (origin) origin_ = *origin;
    if (xAxis) xAxis_ = Unit3d(*xAxis);
    if (zAxis) zAxis_ = Unit3d(*zAxis);
    // Must follow the store of the origin, because Place projects origin_.
    Place();
    dragAngle_ = 0.0;
}

void AxisTriad::Get(Point3d* origin, Vector3d* xAxis, Vector3d* zAxis) const {
    if (origin) *origin = origin_;
    if (xAxis) *xAxis = xAxis_;
    if (zAxis) *zAxis = zAxis_;
}

// The client area counts y upwards from 0, so its top is the height.
int AxisTriad::ClientHeight() const { return window_->ClientArea().Top(); }

bool AxisTriad::Inside(const IntPoint& p) const {
    const IntRect a = window_->ClientArea();
    return p.X() >= 0 && p.X() <= a.Right() && p.Y() >= 0 && p.Y() <= a.Top();
}

// 15 percent of the longer side, cut to whole pixels: 1010 by 600 gives 151. UpdateAngle builds
// the same corner from it as Place, and the two must stay alike.
int AxisTriad::CornerMargin() const {
    const IntRect a = window_->ClientArea();
    return static_cast<int>(0.15 * std::max(a.Right(), a.Top()));
}

// 6 percent of the longer side but at least 20 pixels: a side of 1010 gives 60, while 300 would
// give 18 and is raised to 20.
int AxisTriad::ArmPixels() const {
    const IntRect a = window_->ClientArea();
    return std::max(static_cast<int>(0.06 * std::max(a.Right(), a.Top())), 20);
}

void AxisTriad::Place() {
    const IntPoint p = Project(origin_);
    if (Inside(p)) {
        screenPos_ = p;
        return;
    }
    const IntRect a = window_->ClientArea();
    const int m = CornerMargin();
    // With the origin off the window, a 1010 by 600 client area parks the triad at (859, 449).
    // Without parking, (0, 0) is the mark by which Draw knows there is nothing to show on the
    // screen.
    screenPos_ = parkInCorner_ ? IntPoint(a.Right() - m, a.Top() - m) : IntPoint(0, 0);
}

bool AxisTriad::Printing() const { return window_->Mode() == kPrintMode; }

// The depth in the view is dropped here, so Unproject of the result gives a point on the same
// sight line but not necessarily p itself.
IntPoint AxisTriad::Project(const Point3d& p) const {
    const Point3d v = window_->GetView()->WorldToView(p);
    return window_->WorldToPixel(Point2d(v.x(), v.y()));
}

Point3d AxisTriad::Unproject(const IntPoint& p) const {
    return window_->GetView()->ViewToWorld(window_->PixelToWorld(p));
}

void AxisTriad::RotatedAxes(Vector3d* x, Vector3d* z) const {
    const MatrixT m = AxisRotation(rotationCode_, dragAngle_);
    // An axis is not turned about itself: codes 0-1 leave X as stored, codes 4-5 leave Z, and
    // codes 2-3 turn both.
    const bool turnX = rotationCode_ >= 2, turnZ = rotationCode_ <= 3;
    if (x) *x = turnX ? m.TransformVector(xAxis_) : xAxis_;
    if (z) *z = turnZ ? m.TransformVector(zAxis_) : zAxis_;
}

void AxisTriad::Erase() {
    if (!overlay_) return;
    // The pixels are put back before the overlay goes. The empty pointer is also what IsDrawn
    // reports.
    overlay_->EraseAll();
    overlay_.reset();
}

void AxisTriad::Line(int x1, int y1, int x2, int y2, std::uint32_t flags) {
    // Library pixels (y upwards) to the window's device pixels.
    const int h = ClientHeight();
    // With a height of 600, library pixel (10, 20) becomes device pixel (9, 579). Without an
    // overlay nothing is drawn.
    if (overlay_) overlay_->DrawLine(x1 - 1, h - y1 - 1, x2 - 1, h - y2 - 1, flags);
}

void AxisTriad::DrawArm(const IntPoint& p, const IntPoint& e) {
    const Vector2d d(e.X() - p.X(), e.Y() - p.Y());
    // The angle from straight up, in radians. Arms within 0.5 of up or down count as near
    // vertical: a step of (10, 50) is 0.2 off and does, (30, 40) is 0.64 off and does not. The
    // second stroke is shifted sideways for those and upwards for the others, since a shift along
    // the arm would not thicken it.
    const double t = std::fabs(Angle2d(Unit2d(d), Vector2d(0.0, 1.0)));
    const bool nearVertical = t < 0.5 || std::fabs(M_PI - t) < 0.5;
    if (Printing()) {
        // The printer takes the strokes in library coordinates.
        PrintMoveTo(p.X() - 1, p.Y() - 1);
        PrintLineTo(e.X() - 1, e.Y() - 1);
        if (nearVertical) {
            PrintMoveTo(p.X(), p.Y() - 1);
            PrintLineTo(e.X(), e.Y() - 1);
        } else {
            PrintMoveTo(p.X() - 1, p.Y());
            PrintLineTo(e.X() - 1, e.Y());
        }
        return;
    }
    Line(p.X(), p.Y(), e.X(), e.Y(), 0);
    // A second line one pixel beside the first makes the arm two pixels wide.
    if (nearVertical)
        Line(p.X() + 1, p.Y(), e.X() + 1, e.Y(), 0);
    else
        Line(p.X(), p.Y() + 1, e.X(), e.Y() + 1, 0);
}

void AxisTriad::Draw(const IntPoint* at) {
    if (!Printing()) {
        // The old triad has to go before the new overlay draws, or its pixels would be taken for
        // part of the picture. Printing leaves the overlay alone.
        Erase();
        if (!parkInCorner_ && screenPos_.X() == 0 && screenPos_.Y() == 0) return;
        overlay_ = std::make_unique<OverlayDevice>(hwnd_, nullptr);
        overlay_->SetPen(1, 1, color_);
    }
    const IntPoint p = at ? *at : screenPos_;
    const IntPoint own = Project(origin_);
    // The exact origin serves as the base only when the triad stands on its projection. When
    // parked, drawn at a given pixel, or placed before the view changed, the base is the world
    // point under the pixel.
    const Point3d o =
        (!at && screenPos_.X() == own.X() && screenPos_.Y() == own.Y()) ? origin_ : Unproject(p);
    Vector3d x = xAxis_, z = zAxis_;
    if (dragAngle_ != 0.0) RotatedAxes(&x, &z);
    double h = 0.0, q = 0.0;
    if (labelFont_) {
        // The division is done in integers: a text height of 17 gives h = 8 and q = 4.
        h = static_cast<double>(window_->GetTextExtent("X").Height() / 2);
        q = h * 0.5;
    }
    Vector3d v;
    window_->GetView()->Get(nullptr, nullptr, nullptr, &v, nullptr);
    // The arm length is fixed in pixels and converted to world units, so the triad keeps its size
    // at any zoom.
    const double length = window_->PixelToWorldLength(ArmPixels());
    const ToleranceSet& tol = CurrentToleranceSet();
    const Vector3d dirs[3] = {x, Cross3d(z, x), z};
    static const char* const kLetters[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        // An axis seen end on has no visible arm: with the view direction along (0, 0, 1), k = 2
        // is skipped and only X and Y are drawn.
        if (tol.ParallelToAxis3d(v, k)) continue;
        const IntPoint e = Project(o + dirs[k] * length);
        DrawArm(p, e);
        if (!labelFont_) continue;
        // The letter stands on the far side of the tip, away from the arm. With the tip at x = 100
        // and q = 4 it is anchored at 94 for an arm pointing left and at 102 otherwise.
        const Point2d anchor = e.X() < p.X() ? Point2d(e.X() - q - 2, e.Y() + 2) : Point2d(e.X() + 2, e.Y() + 2);
        labelFont_->SetText(anchor, kLetters[k], 1, 0, h, 0.0, 0.0);
        labelFont_->Draw(0);
    }
}

int AxisTriad::VisitEntity2d(ModelDb*, std::int32_t, const Entity2d* entity, int) {
    // Entities lacking a start or end point are passed over, with the same return value as drawn
    // ones.
    if (!entity || !entity->StartPoint() || !entity->EndPoint()) return 1;
    const Point2d a = *entity->StartPoint(), b = *entity->EndPoint();
    const int x1 = static_cast<int>(a.x()), y1 = static_cast<int>(a.y()), x2 = static_cast<int>(b.x()),
              y2 = static_cast<int>(b.y());
    if (Printing()) {
        PrintMoveTo(x1, y1);
        PrintLineTo(x2, y2);
    } else {
        Line(x1, y1, x2, y2, kEndPixel);
    }
    return 1;
}

void AxisTriad::MoveCursorTo(const IntPoint& p) {
    // Turns y round to count downwards: in a client area 600 high, library y 0 is client y 599.
    // SetCursorPos wants screen coordinates, hence the conversion that follows.
    win::POINT s{p.X(), ClientHeight() - p.Y() - 1};
    if (hwnd_) win::ClientToScreen(hwnd_, &s);
    win::SetCursorPos(s.x, s.y);
}

// Picks the arm whose tip is nearest to the mouse and from it the rotation code. The code holds
// two things: code / 2 is the axis turned about, and the code itself tells which arm marks angle
// zero. The cursor is put on the tip of that arm, so the drag begins at about zero. Outside the
// rotate mode the triad is only erased.
void AxisTriad::BeginRotate(const MouseEvent& e) {
    const IntPoint m = e.Position();
    const Point3d o = Inside(Project(origin_)) ? origin_ : Unproject(screenPos_);
    Vector3d x = xAxis_, z = zAxis_;
    if (dragAngle_ != 0.0) RotatedAxes(&x, &z);
    const double length = window_->PixelToWorldLength(ArmPixels());
    const IntPoint eX = Project(o + x * length), eY = Project(o + Cross3d(z, x) * length),
                   eZ = Project(o + z * length);
    Erase();
    if (window_->Mode() != kRotateMode) return;
    auto dist = [&m](const IntPoint& a) {
        return Distance2d(Point2d(m.X(), m.Y()), Point2d(a.X(), a.Y()));
    };
    const double dX = dist(eX), dY = dist(eY), dZ = dist(eZ);
    Vector3d v;
    window_->GetView()->Get(nullptr, nullptr, nullptr, &v, nullptr);
    const ToleranceSet& tol = CurrentToleranceSet();
    const Vector3d y = Cross3d(zAxis_, xAxis_);
    // An axis perpendicular to the sight direction cannot be turned about, because UpdateAngle
    // finds no cutting point for it. Such an arm is therefore dragged about one of the other two
    // axes, while an arm with some depth is turned about itself.
    const bool xPerp = tol.Perpendicular3d(xAxis_, v) != 0, yPerp = tol.Perpendicular3d(y, v) != 0,
               zPerp = tol.Perpendicular3d(zAxis_, v) != 0;
    IntPoint cursor;
    if (dX < dY && dX < dZ) {
        if (xPerp) {
            // Looking along Z with the X arm picked, X is perpendicular to the view and Z is not,
            // so code 4 turns about Z with X as the zero arm.
            rotationCode_ = zPerp ? 2 : 4;
            cursor = eX;
        } else {
            rotationCode_ = 0;
            cursor = eY;
        }
    } else if (dY < dX && dY < dZ) {
        if (yPerp) {
            rotationCode_ = zPerp ? 0 : 5;
            cursor = eY;
        } else {
            rotationCode_ = 3;
            cursor = eZ;
        }
    } else {
        // Ties end here too: distances 5, 5 and 20 to X, Y and Z pass both strict tests above and
        // pick Z.
        if (zPerp) {
            rotationCode_ = yPerp ? 1 : 3;
            cursor = eZ;
        } else {
            rotationCode_ = 4;
            cursor = eX;
        }
    }
    MoveCursorTo(cursor);
    Draw(nullptr);
}

void AxisTriad::TrackRotate(const MouseEvent& e) {
    if (window_->Mode() != kRotateMode) return;
    Erase();
    UpdateAngle(e.Position());
    Draw(nullptr);
}

// Finds where the sight line through the mouse cuts the plane through the triad's base at right
// angles to the rotation axis, and measures the direction from the base to that point against the
// zero arm of the code.
void AxisTriad::UpdateAngle(const IntPoint& mouse) {
    Point3d o = origin_;
    if (!Inside(Project(origin_))) {
        const IntRect a = window_->ClientArea();
        const int m = CornerMargin();
        o = Unproject(IntPoint(a.Right() - m, a.Top() - m));
    }
    const Point3d q = Unproject(mouse);
    const Vector3d s = window_->SightDirection(q);
    const Space frame(&o, &zAxis_, &xAxis_);
    const int slot = rotationCode_ / 2;
    const Vector3d r = slot == 0 ? xAxis_ : slot == 1 ? Cross3d(zAxis_, xAxis_) : zAxis_;
    // The sight line runs parallel to the plane and does not cut it in one point; the last angle
    // is kept.
    if (CurrentToleranceSet().Perpendicular3d(r, s)) return;
    const int plane = slot == 0 ? Space::YZ_PLANE : slot == 1 ? Space::XZ_PLANE : Space::XY_PLANE;
    const Point3d cut = frame.ProjectAlongDirection(s, q, plane);
    const Vector3d u = frame.VectorToLocal(Unit3d(cut - o));
    const double x = u.x(), y = u.y(), z = u.z();
    // The signs make each angle a right-handed turn about its axis. A direction halfway between
    // local X and Y gives +0.785 under code 4. Halfway between X and Z gives -0.785 under code 2,
    // because a positive turn about Y takes X away from Z.
    switch (rotationCode_) {
    case 0: dragAngle_ = std::atan2(z, y); break;
    case 1: dragAngle_ = -std::atan2(y, z); break;
    case 2: dragAngle_ = -std::atan2(z, x); break;
    case 3: dragAngle_ = std::atan2(x, z); break;
    case 4: dragAngle_ = std::atan2(y, x); break;
    case 5: dragAngle_ = -std::atan2(x, y); break;
    default: break;
    }
}

// Turns the view about the triad origin by M: the axes by M, the origin by
// T = translation(origin) M translation(-origin).
void AxisTriad::TurnView(int axisSlot, double angle) {
    MatrixT m;
    m.Rotation(axisSlot == 0 ? angle : 0.0, axisSlot == 1 ? angle : 0.0, axisSlot == 2 ? angle : 0.0);
    TurnViewBy(m);
}

void AxisTriad::TurnViewBy(const MatrixT& m) {
    MatrixT to, back;
    to.Translation(origin_);
    back.Translation(Point3d(-origin_.x(), -origin_.y(), -origin_.z()));
    // With the triad at (10, 0, 0) and M a quarter turn taking X to Y, a view origin at (12, 0, 0)
    // moves to (2, 0, 0), then (0, 2, 0), and ends at (10, 2, 0).
    const MatrixT t = to * m * back;
    View3d* view = window_->GetView();
    Point3d vo;
    Vector3d vy, vz;
    view->Get(&vo, nullptr, &vy, &vz, nullptr);
    // Directions take the turn alone; only the view's origin needs the shift to the triad and
    // back.
    const Vector3d ny = m.TransformVector(vy), nz = m.TransformVector(vz);
    view->SetFromVectors(nz, ny);
    view->SetOrigin(t.TransformPoint(vo));
}

void AxisTriad::EndRotate(const MouseEvent& e) {
    if (window_->Mode() != kRotateMode) return;
    UpdateAngle(e.Position());
    // Turning the view one way makes the model appear to turn the other way, so the negated angle
    // lets the picture follow the drag.
    TurnView(rotationCode_ / 2, -dragAngle_);
    dragAngle_ = 0.0;
    Erase();
}

void AxisTriad::AlignView(const Point3d& p, const Vector3d& newX, const Vector3d& newZ) {
    const Space frame(&origin_, &zAxis_, &xAxis_);
    const Vector3d y = Cross3d(zAxis_, xAxis_);
    const Vector3d w = Cross3d(newZ, newX);
    const ToleranceSet& tol = CurrentToleranceSet();
    auto angle = [&](const Vector3d& first, const Vector3d& firstRef, const Vector3d& second,
                     const Vector3d& secondRef, int k) {
        // A vector standing upright on plane k leaves no projection to measure, so the second pair
        // of vectors supplies the angle then.
        const Vector3d a = frame.ProjectVector(first, k);
        if (!tol.EqualVectors3d(&a, nullptr)) return Angle3d(a, firstRef);
        return Angle3d(frame.ProjectVector(second, k), secondRef);
    };
    const double ax = angle(newZ, zAxis_, w, y, 1);
    const double ay = angle(newZ, zAxis_, newX, xAxis_, 2);
    const double az = angle(newX, xAxis_, w, y, 0);
    if (!(tol.EqualCoord(ax, 0.0) && tol.EqualCoord(ay, 0.0) && tol.EqualCoord(az, 0.0))) {
        MatrixT m;
        m.Rotation(-ax, -ay, -az);
        TurnViewBy(m);
    }
    if (tol.EqualPoints3d(&p, &origin_)) return;
    const View3d* view = window_->GetView();
    // Measured after the turn, since both points must be compared in the view as it now stands.
    const Point3d a = view->WorldToView(origin_), b = view->WorldToView(p);
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    if (dx == 0.0 && dy == 0.0) return;
    const Rect2d r = window_->GetWorldWindow();
    // The window moves by the offset of p from the origin and keeps its size. With the origin at x
    // = 2 and p at x = 5, dx is -3 and a window from 0 to 10 becomes 3 to 13, which shows p where
    // the origin was.
    window_->ZoomToBox(Rect2d(r.X1() - dx, r.Y1() - dy, r.X2() - dx, r.Y2() - dy));
}

bool AxisTriad::IsSame(const AxisTriad& other) const {
    const ToleranceSet& tol = CurrentToleranceSet();
    // Y needs no test of its own, as it follows from the other two axes.
    return tol.EqualVectors3d(&xAxis_, &other.xAxis_) && tol.EqualVectors3d(&zAxis_, &other.zAxis_) &&
           tol.EqualPoints3d(&origin_, &other.origin_);
}
