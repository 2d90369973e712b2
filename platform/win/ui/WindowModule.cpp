// The window layer as a library of its own: a module that opens no window
// links only the message box's front, and the front loads this library the
// first time a box must really be shown, so the window system starts only
// then.
#include <string>

#include "platform/win/detail/State.h"

// The caller's front has answered the hook and the unattended mode; the box
// is shown by this library's layer itself (a window of the caller means
// nothing here).
extern "C" [[gnu::visibility("default")]] int korven_winui_message_box(const char* text, const char* caption,
                                                                         unsigned type) {
    return win::detail::ShowMessageBox(nullptr, text ? text : "", caption ? caption : "Error", type);
}
