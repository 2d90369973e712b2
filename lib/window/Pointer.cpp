// Pointer: show and hide through the platform's cursor count.
#include "lib/window/Pointer.h"

#include "platform/win/Window.h"

Pointer Pointer::FromResource(std::uint32_t resourceId) {
    Pointer p(0);
    p.resourceId_ = resourceId;
    return p;
}

void Pointer::Show() {
    hidden_ = false;
    win::ShowCursor(TRUE);
}

void Pointer::Hide() {
    hidden_ = true;
    win::ShowCursor(FALSE);
}
