// The dialogs' own modal loop. The platform's modal loop ends at the
// platform's end-of-dialog mark, which stays set once a dialog has ended,
// so a dialog object that runs many times needs a loop that ends on its
// own result instead.
#pragma once

#include <functional>

#include "platform/win/WinDefs.h"

namespace window_detail {

// While running() holds: takes the next message; gives it to the active
// window's dialog-message processing, else to the dialog's, else
// translates and dispatches it, and then sends the dialog a mouse move
// with no button at client (0, 0). A quit message ends the loop and is
// posted again for the program's own loop; the answer is then false.
bool RunDialogLoop(win::HWND dialog, const std::function<bool()>& running);

}  // namespace window_detail
