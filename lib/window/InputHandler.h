// InputHandler: the exchangeable interaction of a HandlerWindow. The window
// hands its mouse and key events to the attached handler; every default
// does nothing.
#pragma once

#include "lib/window/WinEvent.h"

class ChildAppWindow;

class InputHandler {
public:
    // The window stays the caller's.
    explicit InputHandler(ChildAppWindow* window) : window_(window) {}
    virtual ~InputHandler() = default;

    virtual void MouseButtonDown(MouseEvent) {}
    virtual void MouseButtonUp(MouseEvent) {}
    virtual void MouseEvent5(MouseEvent) {}
    virtual void MouseEvent4(MouseEvent) {}
    virtual void MouseMove(MouseEvent) {}
    virtual void KeyDown(KeyEvent) {}
    virtual void KeyUp(KeyEvent) {}

    ChildAppWindow* Window() const { return window_; }

private:
    ChildAppWindow* window_;
};
