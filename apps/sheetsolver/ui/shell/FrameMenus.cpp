/*
 * Keeps the frame menu in step with the model, and lets tool-bar buttons, tool tips and WM_COMMAND
 * words be read through it. PrepareFrameMenu runs once on the loaded menu, and EnableFrameMenus
 * then sets three fixed id lists whenever the model may have changed. Nothing is stored here: the
 * menu itself holds the state, and ButtonStateFromMenu reads it back for the buttons.
 */
#include "apps/sheetsolver/ui/shell/FrameMenus.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/Resources.h"
#include "platform/win/Menu.h"

namespace shell {

namespace {

constexpr std::uint16_t kAlwaysEnabled[] = {14001, 14003, 14050, 14051, 14052, 14053, 14054, 14080, 14040, 14041};

constexpr std::uint16_t kElementTier[] = {14004, 14005, 1310,  1311,  1312,  1313,  1315,  1318,  1320,  1321,
                                          14019, 14020, 14021, 14065, 14006, 14075, 14007, 14055, 14063, 14064,
                                          1305,  14028, 14058, 14059, 14071, 14023, 14030, 14032, 14069, 14070,
                                          14033, 14034, 14035, 14014, 14078, 14079, 14066, 14067};

constexpr std::uint16_t kFlangeTier[] = {14026, 14027, 14082, 14008, 14036, 14037, 14072, 14073,
                                         14038, 14057, 14056, 14039, 14060, 14061, 14062, 14081};

template <std::size_t N>
void SetAll(win::HMENU menu, const std::uint16_t (&ids)[N], bool enable) {
    const UINT flags = win::MF_BYCOMMAND | (enable ? win::MF_ENABLED : win::MF_GRAYED);
    for (std::uint16_t id : ids) win::EnableMenuItem(menu, id, flags);
}

}  // namespace

// Item 14031 is in none of the three lists above, so EnableFrameMenus never undoes this graying.
void PrepareFrameMenu(win::HMENU menu, int debugSetting) {
    win::EnableMenuItem(menu, 14031, win::MF_BYCOMMAND | win::MF_GRAYED);
    if (debugSetting == 0) {
        win::DeleteMenu(menu, 14009, win::MF_BYCOMMAND);
        win::DeleteMenu(menu, 14029, win::MF_BYCOMMAND);
    }
}

void EnableFrameMenus(win::HMENU menu, bool hasElements, bool hasFlanges) {
    if (!menu) return;
    SetAll(menu, kAlwaysEnabled, true);
    SetAll(menu, kElementTier, hasElements);
    SetAll(menu, kFlangeTier, hasElements && hasFlanges);
}

std::optional<ButtonState> ButtonStateFromMenu(win::HMENU menu, unsigned command) {
    if (!menu) return std::nullopt;
    const UINT state = win::GetMenuState(menu, command, win::MF_BYCOMMAND);
    // A missing item reports all bits set, which the tests below would read as grayed and checked,
    // so it must be caught first.
    if (state == 0xFFFFFFFFu) return std::nullopt;
    ButtonState button;
    button.enabled = (state & (win::MF_GRAYED | win::MF_DISABLED)) == 0;
    button.checked = (state & win::MF_CHECKED) != 0;
    return button;
}

bool ToolTipText(unsigned command, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    const char* found = plat::FindStringAnywhere(command);
    const std::string text = found ? found : "";
    if (text.empty()) return false;
    // One byte stays free for the terminator: a size of 80 allows 79 characters, a size of 10 only
    // 9.
    const std::size_t n = std::min({text.size(), std::size_t{79}, size - 1});
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return true;
}

// An accelerator has 1 in its high word, so 14001 arrives as 65536 + 14001 = 79537 and is refused
// here.
std::optional<std::uint16_t> DirectCommand(win::WPARAM wordParam) {
    if (wordParam > 50000) return std::nullopt;
    return static_cast<std::uint16_t>(wordParam);
}

}  // namespace shell
