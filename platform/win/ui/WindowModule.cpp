// The window layer as a library of its own: a module that opens no window
// links only the message box's front, and the front loads this library the
// first time a box must really be shown, so the window system starts only
// then.
#include <string>

#include "platform/win/Dialog.h"

extern "C" [[gnu::visibility("default")]] int korven_winui_message_box(const char* text, const char* caption,
                                                                         unsigned type) {
    return win::MessageBox(nullptr, text, caption, type);
}
