// Menu: item operations by command id on the attached platform menu.
#include "lib/window/Menu.h"

#include "platform/win/Menu.h"

// Edits the attached platform menu, addressing existing items by command id, not by position. Each
// operation on it first tests menu_ and answers 0 without a platform call when there is none. The
// overloads that take another Menu answer 0 in every case.
int Menu::AppendItem(std::uint32_t commandId, const char* text) {
    if (!menu_) return 0;
    return win::AppendMenu(menu_, win::MF_STRING, commandId, text);
}

int Menu::AppendItem(const Menu&, const char*) { return 0; }

// The new item goes in front of the one whose command id is before.
int Menu::InsertItem(std::uint32_t commandId, const char* text, std::uint32_t before) {
    if (!menu_) return 0;
    return win::InsertMenu(menu_, before, win::MF_BYCOMMAND | win::MF_STRING, commandId, text);
}

int Menu::InsertItem(const Menu&, const char*, std::uint32_t) { return 0; }

int Menu::DeleteItem(std::uint32_t commandId) {
    if (!menu_) return 0;
    return win::DeleteMenu(menu_, commandId, win::MF_BYCOMMAND);
}

int Menu::DeleteItem(const Menu&) { return 0; }

// A separator carries id 0 and no text, so it has no command id of its own to address it by later.
int Menu::AppendSeparator() {
    if (!menu_) return 0;
    return win::AppendMenu(menu_, win::MF_SEPARATOR, 0, nullptr);
}

int Menu::InsertSeparator(std::uint32_t before) {
    if (!menu_) return 0;
    return win::InsertMenu(menu_, before, win::MF_BYCOMMAND | win::MF_SEPARATOR, 0, nullptr);
}

// The platform returns the item's previous state, or 0xFFFFFFFF when the id is not found. An item
// that was unchecked gives 0, which still counts as success, hence the comparison.
int Menu::CheckItem(std::uint32_t commandId) {
    if (!menu_) return 0;
    return win::CheckMenuItem(menu_, commandId, win::MF_BYCOMMAND | win::MF_CHECKED) != 0xFFFFFFFFu;
}

int Menu::UncheckItem(std::uint32_t commandId) {
    if (!menu_) return 0;
    return win::CheckMenuItem(menu_, commandId, win::MF_BYCOMMAND | win::MF_UNCHECKED) != 0xFFFFFFFFu;
}

int Menu::EnableItem(std::uint32_t commandId) {
    if (!menu_) return 0;
    return win::EnableMenuItem(menu_, commandId, win::MF_BYCOMMAND | win::MF_ENABLED) != 0xFFFFFFFFu;
}

int Menu::DisableItem(std::uint32_t commandId) {
    if (!menu_) return 0;
    return win::EnableMenuItem(menu_, commandId, win::MF_BYCOMMAND | win::MF_GRAYED | win::MF_DISABLED) !=
           0xFFFFFFFFu;
}
