// BoxInputHandler: the drag-a-rectangle interaction of a work window for
// Zoom In, Zoom Out, Work Window and Delete Region. The box is drawn with
// NOT-XOR, so drawing it again takes it off; the two zoom kinds apply the
// box to the window's view on release, the other two leave it for the
// window's command.
#pragma once

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Rect2d.h"
#include "lib/window/InputHandler.h"

class ViewWindow;

class BoxInputHandler : public InputHandler {
public:
    enum Kind { ZoomIn = 0, ZoomOut = 1, WorkWindow = 2, DeleteRegion = 3 };

    BoxInputHandler(ViewWindow* window, int kind);
    ~BoxInputHandler() override = default;

    void MouseButtonDown(MouseEvent e) override;
    void MouseButtonUp(MouseEvent e) override;
    // Mouse moves while dragging.
    void MouseEvent5(MouseEvent e) override;

    // Draws or erases (a second call) the box's outline in the window.
    static void DrawBox(ViewWindow* window, const Rect2d& box);
    // The world window that shrinks the area now shown into the box.
    static Rect2d ZoomOutWindow(const Rect2d& current, const Rect2d& box);

    Rect2d Box() const { return box_; }
    bool IsDragging() const { return idle_ == 0; }
    int Kind() const { return kind_; }

private:
    ViewWindow* View() const;
    void MakeBox(const Point2d& end);

    int idle_ = 1;
    int kind_;
    Point2d start_;
    Point2d end_;
    Rect2d box_;
};
