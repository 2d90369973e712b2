// HandlerWindow: forwarding to the attached handler.
#include "lib/window/HandlerWindow.h"

// Passes each mouse and key event to the handler attached at that moment, if there is one, and
// returns 1 either way. The handler's methods return nothing, so a handler cannot change that
// answer.
int HandlerWindow::MouseButtonDown(MouseEvent e) {
    if (handler_) handler_->MouseButtonDown(e);
    return 1;
}

int HandlerWindow::MouseButtonUp(MouseEvent e) {
    if (handler_) handler_->MouseButtonUp(e);
    return 1;
}

int HandlerWindow::MouseMove(MouseEvent e) {
    if (handler_) handler_->MouseMove(e);
    return 1;
}

int HandlerWindow::MouseEvent4(MouseEvent e) {
    if (handler_) handler_->MouseEvent4(e);
    return 1;
}

int HandlerWindow::MouseEvent5(MouseEvent e) {
    if (handler_) handler_->MouseEvent5(e);
    return 1;
}

int HandlerWindow::KeyDown(KeyEvent e) {
    if (handler_) handler_->KeyDown(e);
    return 1;
}

int HandlerWindow::KeyUp(KeyEvent e) {
    if (handler_) handler_->KeyUp(e);
    return 1;
}
