// FrameMenus: the menu-state rules of the main frame. The framework never
// enables or grays an item by itself here, so every state is set by these
// rules (and refined by the work windows); tool-bar buttons only mirror
// the menu item of their id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/win/WinDefs.h"

namespace shell {

// The frame menu as it is loaded: Delete Selection starts grayed; without
// the debug setting the two dump items are removed.
void PrepareFrameMenu(win::HMENU menu, int debugSetting);

// The model-dependent tiers: the element tier follows whether the 3D model
// holds elements, the flange tier whether it also holds flanges. Items of
// neither tier keep their state.
void EnableFrameMenus(win::HMENU menu, bool hasElements, bool hasFlanges);

struct ButtonState {
    bool enabled = false;
    bool checked = false;
};

// The state a tool-bar button takes from the menu item of its id; nothing
// when there is no menu or no such item (the button is left as it is).
std::optional<ButtonState> ButtonStateFromMenu(win::HMENU menu, unsigned command);

// The tool tip of a command: its string-table text cut to 79 characters;
// false when it has none (the notification stays unhandled).
bool ToolTipText(unsigned command, char* buffer, std::size_t size);

// The command a WM_COMMAND word parameter carries when the frame takes it
// directly: menu items and tool-bar buttons (the whole word at most 50000).
// Accelerators carry a high word and are left to the message map.
std::optional<std::uint16_t> DirectCommand(win::WPARAM wordParam);

}  // namespace shell
