// The application's message boxes (AfxMessageBox). Their owner and caption
// come from the application object, which only a module with the window
// layer can hold; the boxes themselves need no window system, so a library
// that only reports through them can run in a program that opens no window.
#pragma once

#include "platform/win/WinDefs.h"

namespace win {
namespace detail {

// The owner window and caption of this module's application boxes; the
// window layer's application object registers it. Without it (no
// application object can exist then) a box has no owner and no caption.
using ApplicationBoxSource = void (*)(HWND* owner, LPCSTR* caption);
[[gnu::visibility("hidden")]] void SetApplicationBox(ApplicationBoxSource source);

}  // namespace detail
}  // namespace win
