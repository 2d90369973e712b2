// ZoomWindow: the small overview of a work window. It shows the whole
// drawing (a derived window's Paint draws it, then calls this Paint) with a
// tracking rectangle of the target view's visible area; dragging the
// rectangle moves the target's visible area, its size kept. Closing the
// window only hides it.
#pragma once

#include <memory>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/window/InputHandler.h"
#include "lib/window/Pen.h"
#include "lib/window/View3dWindow.h"

namespace viewkit {

class ZoomWindow;

// Drags a copy of the tracking rectangle; on release the target follows.
class ZoomWindowHandler : public InputHandler {
public:
    explicit ZoomWindowHandler(ZoomWindow* window);
    void MouseButtonDown(MouseEvent e) override;
    void MouseButtonUp(MouseEvent e) override;
    void MouseMove(MouseEvent e) override;
    int State() const { return state_; }

private:
    void CentreOn(const Point2d& p);
    ZoomWindow* window_;
    int state_ = 1;
    Point2d start_;
    Point2d end_;
};

class ZoomWindow : public View3dWindow {
public:
    // The pens stay the caller's. Without a target the window starts with
    // its own default view.
    ZoomWindow(win::CWnd* parent, View3dWindow* target, const char* caption, Pen* erasePen, Pen* trackPen);
    ~ZoomWindow() override;

    int Paint(PaintEvent e) override;
    int MouseButtonDown(MouseEvent e) override;
    int MouseButtonUp(MouseEvent e) override;
    win::LRESULT WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    // drawTrack 1: overdraw the old rectangle with the erase pen and draw
    // the new one; every sixth refresh (or drawTrack 0) repaints the whole
    // window instead, which restores the geometry the erase pen hit.
    void Refresh(int drawTrack);
    void SyncView();
    void UpdateTrackRect();
    void DrawTrackRect();
    void ApplyTrackRect();
    // The program calls this after every change of the target's view.
    void OnTargetViewChanged();

    Pen* ErasePen() const { return erasePen_; }
    Pen* TrackPen() const { return trackPen_; }
    View3dWindow* Target() const { return target_; }
    Point2d TrackStart() const { return trackStart_; }
    Point2d TrackEnd() const { return trackEnd_; }
    Point2d SetTrackStart(const Point2d& p) { return trackStart_ = p; }
    Point2d SetTrackEnd(const Point2d& p) { return trackEnd_ = p; }
    ZoomWindowHandler* Handler() const { return handler_.get(); }

    // The refresh counter shared by every zoom window, and the saved target
    // view of the last change notice (tests start from a clean state).
    static int RefreshCount();
    static void ResetSharedState();

private:
    View3dWindow* target_;
    Pen* erasePen_;
    Pen* trackPen_;
    Point2d trackStart_;
    Point2d trackEnd_;
    std::unique_ptr<ZoomWindowHandler> handler_;
};

}  // namespace viewkit
