// Menu item states as the frames' tool bars and command updates read them.
#pragma once

#include "platform/win/Menu.h"
#include "platform/win/Window.h"

namespace viewkit {

// GetMenuState's answer for an id the menu does not hold.
inline constexpr UINT kNoMenuItem = 0xFFFFFFFFu;

// A window without a menu enables everything; an id the menu lacks is off.
inline bool MenuItemEnabled(win::HWND frame, unsigned id) {
    win::HMENU m = win::GetMenu(frame);
    if (!m) return true;
    const UINT s = win::GetMenuState(m, id, win::MF_BYCOMMAND);
    return s != kNoMenuItem && !(s & (win::MF_GRAYED | win::MF_DISABLED));
}

inline bool MenuItemChecked(win::HWND frame, unsigned id) {
    win::HMENU m = win::GetMenu(frame);
    if (!m) return false;
    const UINT s = win::GetMenuState(m, id, win::MF_BYCOMMAND);
    return s != kNoMenuItem && (s & win::MF_CHECKED);
}

}  // namespace viewkit
