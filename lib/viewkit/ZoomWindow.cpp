/*
 * Shows a companion view of target_ with a track rectangle marking the area the target displays.
 * Changes run both ways: OnTargetViewChanged moves the rectangle or copies the target's view, and
 * a drag through ZoomWindowHandler ends in ApplyTrackRect, which moves the target. The track
 * corners are held in this window's own view plane. The refresh count and the last seen axes and
 * origin are shared by all zoom windows.
 */
#include "lib/viewkit/ZoomWindow.h"

#include "lib/geometry/Rect2d.h"
#include "lib/geometry/View3d.h"
#include "lib/viewkit/ViewDraw.h"
#include "platform/win/Window.h"

namespace viewkit {
namespace {

int g_refreshCount = 0;
Vector3d g_lastX, g_lastY, g_lastZ;
Point3d g_lastOrigin;

constexpr std::uint32_t kZoomWindowStyle =
    win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CAPTION | win::WS_THICKFRAME | win::WS_SYSMENU;

}  // namespace

int ZoomWindow::RefreshCount() { return g_refreshCount; }

void ZoomWindow::ResetSharedState() {
    g_refreshCount = 0;
    g_lastX = g_lastY = g_lastZ = Vector3d();
    g_lastOrigin = Point3d();
}

ZoomWindow::ZoomWindow(win::CWnd* parent, View3dWindow* target, const char* caption, Pen* erasePen, Pen* trackPen)
    : View3dWindow(parent, kZoomWindowStyle, 0), target_(target), erasePen_(erasePen), trackPen_(trackPen) {
    if (caption) SetCaption(caption);
    if (target_) {
        ZoomToBox(target_->GetWorldWindow());
        SyncView();
    }
    handler_ = std::make_unique<ZoomWindowHandler>(this);
    SetHandler(handler_.get());
}

ZoomWindow::~ZoomWindow() {
    // The handler is unhooked before it is destroyed, so the base class is not left with a
    // dangling pointer.
    SetHandler(nullptr);
    handler_.reset();
}

win::LRESULT ZoomWindow::WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Closing hides the window and skips the default handling, which would destroy it. Windows
    // uses the low four bits of a WM_SYSCOMMAND wParam itself, hence the mask.
    if (message == win::WM_CLOSE || (message == win::WM_SYSCOMMAND && (wParam & 0xFFF0) == win::SC_CLOSE)) {
        Hide();
        return 0;
    }
    return View3dWindow::WindowProc(message, wParam, lParam);
}

int ZoomWindow::MouseButtonDown(MouseEvent e) {
    // The capture brings the button-up here even when the drag ends outside the window.
    if (Handle()) win::SetCapture(Handle());
    return View3dWindow::MouseButtonDown(e);
}

int ZoomWindow::MouseButtonUp(MouseEvent e) {
    // A button-up while this window does not hold the capture is ignored; without a window handle
    // the capture counts as held.
    const bool captured = !Handle() || win::GetCapture() == Handle();
    if (!captured) return 1;
    const int r = View3dWindow::MouseButtonUp(e);
    if (Handle()) win::ReleaseCapture();
    return r;
}

int ZoomWindow::Paint(PaintEvent) {
    UpdateTrackRect();
    Pen* previous = ChangePen(trackPen_);
    DrawTrackRect();
    if (previous) ChangePen(previous);
    return 1;
}

void ZoomWindow::UpdateTrackRect() {
    if (!target_ || !target_->GetView() || !GetView()) return;
    const Rect2d r = target_->GetWorldWindow();
    // Each corner goes from the target's view plane through world space into this window's view
    // plane, as the two views may differ.
    const Point3d a = GetView()->WorldToView(target_->GetView()->ViewToWorld(Point2d(r.X1(), r.Y1())));
    const Point3d b = GetView()->WorldToView(target_->GetView()->ViewToWorld(Point2d(r.X2(), r.Y2())));
    trackStart_ = Point2d(a.x(), a.y());
    trackEnd_ = Point2d(b.x(), b.y());
}

void ZoomWindow::DrawTrackRect() {
    ViewMoveTo(*this, trackStart_);
    ViewLineTo(*this, Point2d(trackEnd_.x(), trackStart_.y()));
    ViewLineTo(*this, trackEnd_);
    ViewLineTo(*this, Point2d(trackStart_.x(), trackEnd_.y()));
    ViewLineTo(*this, trackStart_);
}

// With drawTrack set, calls 1 to 5 paint over the old rectangle with erasePen_ and draw the new
// one. The sixth call, or one with drawTrack 0, repaints everything and starts the count again.
void ZoomWindow::Refresh(int drawTrack) {
    g_refreshCount += 1;
    const bool partial = g_refreshCount != 6 && drawTrack;
    if (partial) {
        Pen* previous = ChangePen(erasePen_);
        DrawTrackRect();
        if (previous) ChangePen(previous);
    }
    // The erasing above needs the old corners, so they are updated only now.
    UpdateTrackRect();
    if (partial) {
        Pen* previous = ChangePen(trackPen_);
        DrawTrackRect();
        if (previous) ChangePen(previous);
    } else {
        g_refreshCount = 0;
        Repaint();
    }
}

void ZoomWindow::SyncView() {
    if (!target_ || !target_->GetView() || !GetView()) return;
    *GetView() = *target_->GetView();
    Refresh(0);
}

// Runs UpdateTrackRect's path backwards: the track corners become the target's world window,
// fitted to the aspect it already has.
void ZoomWindow::ApplyTrackRect() {
    if (!target_ || !target_->GetView() || !GetView()) return;
    const Point3d a = target_->GetView()->WorldToView(GetView()->ViewToWorld(trackStart_));
    const Point3d b = target_->GetView()->WorldToView(GetView()->ViewToWorld(trackEnd_));
    Rect2d r;
    r.SetFromPoints(Point2d(a.x(), a.y()), Point2d(b.x(), b.y()));
    r.FitAspect(target_->GetWorldWindow().Aspect(), target_->GetFlagB());
    target_->SetWorldWindow(r);
    target_->Repaint();
}

void ZoomWindow::OnTargetViewChanged() {
    if (!target_ || !target_->GetView()) return;
    Point3d o;
    Vector3d x, y, z;
    target_->GetView()->Get(&o, &x, &y, &z, nullptr);
    // The z axis must also keep its sense: (0,0,1) against (0,0,-1) gives a product of -1 and
    // counts as a change.
    const bool sameAxes = AreParallel3d(x, g_lastX) && AreParallel3d(y, g_lastY) && AreParallel3d(z, g_lastZ) &&
                          z.x() * g_lastZ.x() >= 0 && z.y() * g_lastZ.y() >= 0 && z.z() * g_lastZ.z() >= 0;
    const bool sameOrigin = o.x() == g_lastOrigin.x() && o.y() == g_lastOrigin.y() && o.z() == g_lastOrigin.z();
    g_lastX = x;
    g_lastY = y;
    g_lastZ = z;
    g_lastOrigin = o;
    // With the same axes, a moved origin needs only the rectangle refreshed and an unmoved one
    // needs nothing. Turned axes need the view copied and redrawn.
    if (sameAxes) {
        if (!sameOrigin) Refresh(1);
    } else {
        SyncView();
        Repaint();
    }
}

ZoomWindowHandler::ZoomWindowHandler(ZoomWindow* window) : InputHandler(window), window_(window) {}

// Shifts both corners alike, which keeps the size: (0,0) and (4,2) centred on (5,5) become (3,4)
// and (7,6).
void ZoomWindowHandler::CentreOn(const Point2d& p) {
    const double cx = (start_.x() + end_.x()) / 2, cy = (start_.y() + end_.y()) / 2;
    const double dx = p.x() - cx, dy = p.y() - cy;
    start_ = Point2d(start_.x() + dx, start_.y() + dy);
    end_ = Point2d(end_.x() + dx, end_.y() + dy);
}

void ZoomWindowHandler::MouseButtonDown(MouseEvent e) {
    // While state_ is 0 a rubber box is on the screen, and drawing it again erases it. Otherwise
    // the track rectangle is there and is painted over with the erase pen.
    if (state_ == 0) {
        DrawRubberBox(*window_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
        state_ = 1;
    } else {
        Pen* previous = window_->ChangePen(window_->ErasePen());
        window_->DrawTrackRect();
        if (previous) window_->ChangePen(previous);
    }
    start_ = window_->TrackStart();
    end_ = window_->TrackEnd();
    if (state_ != 0) {
        CentreOn(window_->PixelToWorld(e.Position()));
        DrawRubberBox(*window_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
        state_ = 0;
    }
}

void ZoomWindowHandler::MouseMove(MouseEvent e) {
    if (state_ != 0) return;
    // The old box has to be erased before CentreOn changes its corners.
    DrawRubberBox(*window_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
    CentreOn(window_->PixelToWorld(e.Position()));
    DrawRubberBox(*window_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
}

void ZoomWindowHandler::MouseButtonUp(MouseEvent) {
    if (state_ != 0) return;
    DrawRubberBox(*window_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
    Pen* previous = window_->ChangePen(window_->TrackPen());
    // ApplyTrackRect reads the window's corners, not the handler's, so they are stored before it
    // is called.
    window_->SetTrackStart(start_);
    window_->SetTrackEnd(end_);
    window_->DrawTrackRect();
    if (previous) window_->ChangePen(previous);
    window_->ApplyTrackRect();
    state_ = 1;
}

}  // namespace viewkit
