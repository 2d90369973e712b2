// Scripted input, as a user's: each call hands a Qt input event to the
// widget that would receive it, so it enters the layer's queue in order and
// is handled when the program's message loop runs. For tests and demos.
#pragma once

#include <string>

#include "platform/win/WinDefs.h"

namespace win {

// msg: WM_LBUTTONDOWN/UP/DBLCLK, WM_RBUTTONDOWN/UP, WM_MBUTTONDOWN/UP or
// WM_MOUSEMOVE at client point (x, y) of hwnd; keys: MK_SHIFT, MK_CONTROL
// and the buttons held.
void SimulateMouse(HWND hwnd, UINT msg, int x, int y, UINT keys = 0);
// A key going down or up at the focus window; text is what the key types
// (nullptr: none). Modifier keys pressed before stay down until released.
void SimulateKey(UINT vk, bool down, const char* text = nullptr);
// Down and up, with the text the key types on a US keyboard.
void SimulateKeyPress(UINT vk);
// Each character as its key press (shift as needed).
void SimulateText(const std::string& text);
// Picks a menu command as if clicked in the window's menu bar (disabled
// items do nothing).
bool SimulateMenuCommand(HWND hwnd, UINT id);
// A click (press and release of button, WM_LBUTTONDOWN or WM_RBUTTONDOWN)
// on a frame part: the menu bar's item number item (HTMENU), a child's
// caption (HTCAPTION) or its close box (HTCLOSE). It is queued as the
// non-client messages a user's click makes.
bool SimulateNonClientClick(HWND hwnd, UINT hit, int item = 0, UINT button = WM_LBUTTONDOWN);
// Drags a child's caption by (dx, dy) as a user would: the press, its
// non-client message dispatched, moves with the button held, the release.
bool SimulateCaptionDrag(HWND hwnd, int dx, int dy);
// Clicks the close box of a top-level window or of a child with a caption.
void SimulateCloseBox(HWND hwnd);
// Takes and dispatches every message already waiting (translating keys),
// giving dialog messages to the active dialog; returns how many.
int PumpPendingMessages();

}  // namespace win
