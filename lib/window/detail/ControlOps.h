// The operations every control wrapper shares: focus, enabling, showing,
// and position and size in library coordinates inside the dialog's client
// area (x = frame left, y = client height - frame bottom).
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "platform/win/WinDefs.h"

class DialogWindow;

namespace window_detail {

// The dialog's item with the id, nullptr when there is none.
win::HWND DialogItem(const DialogWindow* dialog, int id);
win::HWND DialogHandle(const DialogWindow* dialog);

void FocusControl(win::HWND control);
void EnableControl(win::HWND control, bool enable);
void ShowControl(win::HWND control, bool show);
IntPoint ControlPos(win::HWND control);
// Returns the previous position; moves only when p differs.
IntPoint MoveControl(win::HWND control, const IntPoint& p);
Extent ControlSize(win::HWND control);
// Returns the previous size; resizes only when e differs.
Extent ResizeControl(win::HWND control, const Extent& e);
// Copies at most size - 1 characters and ends the buffer; the count (0
// without a buffer or a control).
int ControlText(win::HWND control, char* buffer, int size);
// A null text sets an empty one; nothing happens without a control.
void SetControlText(win::HWND control, const char* text);
// A child control of the dialog; nullptr when it cannot be made.
win::HWND CreateControl(const DialogWindow* dialog, const char* className, const char* text, std::uint32_t style,
                        int id);

}  // namespace window_detail
