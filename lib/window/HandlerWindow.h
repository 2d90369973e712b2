// HandlerWindow: a ChildAppWindow that forwards its mouse and key events to
// an attached InputHandler, so that a window's interaction can be exchanged
// at run time. Without a handler the events are dropped.
#pragma once

#include "lib/window/ChildAppWindow.h"
#include "lib/window/InputHandler.h"

class HandlerWindow : public ChildAppWindow {
public:
    HandlerWindow(win::CWnd* parent, std::uint32_t style, std::int32_t kind) : ChildAppWindow(parent, style, kind) {}
    ~HandlerWindow() override = default;

    // The handler stays the caller's and must outlive its attachment;
    // none detaches. Returns the window.
    HandlerWindow* SetHandler(InputHandler* handler) {
        handler_ = handler;
        return this;
    }
    InputHandler* GetHandler() const { return handler_; }

    int MouseButtonDown(MouseEvent e) override;
    int MouseButtonUp(MouseEvent e) override;
    int MouseMove(MouseEvent e) override;
    int MouseEvent4(MouseEvent e) override;
    int MouseEvent5(MouseEvent e) override;
    int KeyDown(KeyEvent e) override;
    int KeyUp(KeyEvent e) override;

private:
    InputHandler* handler_ = nullptr;
};
