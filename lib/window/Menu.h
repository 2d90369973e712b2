// Menu and SysMenu: a menu resource id, and item operations on an attached
// platform menu. The library never attaches one, so on a library menu every
// item operation answers 0 and changes nothing; a window's menu bar is
// replaced through ChildAppWindow::ChangeMenu, which loads Id().
#pragma once

#include <cstdint>

#include "platform/win/WinDefs.h"

class Menu {
public:
    Menu() = default;
    explicit Menu(std::uint32_t resourceId) : resourceId_(resourceId) {}
    virtual ~Menu() = default;

    std::uint32_t Id() const { return resourceId_; }
    win::HMENU Handle() const { return menu_; }

    int AppendItem(std::uint32_t commandId, const char* text);
    int AppendItem(const Menu& submenu, const char* text);
    int InsertItem(std::uint32_t commandId, const char* text, std::uint32_t before);
    int InsertItem(const Menu& submenu, const char* text, std::uint32_t before);
    int DeleteItem(std::uint32_t commandId);
    int DeleteItem(const Menu& submenu);
    int AppendSeparator();
    int InsertSeparator(std::uint32_t before);
    int CheckItem(std::uint32_t commandId);
    int UncheckItem(std::uint32_t commandId);
    int EnableItem(std::uint32_t commandId);
    int DisableItem(std::uint32_t commandId);

private:
    win::HMENU menu_ = nullptr;
    std::uint32_t resourceId_ = 0;
};

class SysMenu : public Menu {
public:
    explicit SysMenu(int /*ignored*/) {}
};
