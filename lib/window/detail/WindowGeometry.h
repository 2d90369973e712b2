// What application windows and dialogs share at the coordinate boundary:
// library rectangles count y upwards from the bottom of the screen or the
// client area, the platform's downwards from the top.
#pragma once

#include "lib/window/IntPair.h"
#include "lib/window/IntRect.h"
#include "platform/win/WinDefs.h"

class Pointer;

namespace window_detail {

int ScreenHeight();
// The client area's height, 0 without a window.
int ClientHeightOf(win::HWND hwnd);
// The client area as (height, 0, 0, width), empty without a window.
IntRect ClientAreaOf(win::HWND hwnd);
// A screen rectangle with its y flipped to count from the screen's bottom.
IntRect FromScreenRect(const win::RECT& r);
// The frame's width and height, (0, 0) without a window.
Extent FrameSizeOf(win::HWND hwnd);
// Sets the pointer and its cursor and shows the cursor; the previous pointer.
Pointer* SwapPointer(Pointer*& pointer, win::HCURSOR& cursor, Pointer* p);

}  // namespace window_detail
