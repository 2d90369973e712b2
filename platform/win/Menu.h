// Menus and accelerator tables with Win32 semantics: items by command or by
// position, states (grayed, disabled, checked), WM_INITMENU and
// WM_INITMENUPOPUP before a menu opens, accelerators that send WM_COMMAND
// with a high word of 1 and skip a disabled menu item's command.
#pragma once

#include <string>

#include <vector>

#include "platform/win/WinDefs.h"

namespace win {

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
HMENU LoadMenu(HINSTANCE module, LPCSTR name);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSubMenu(HMENU menu, int position);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a popup
// MF_ flags of the item, or 0xFFFFFFFF when there is none; a popup also
// has its item count in the high byte.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a popup
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a popup
// The previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED or MF_CHECKED/
// MF_UNCHECKED), 0xFFFFFFFF when the item does not exist. Searched in
// submenus too when by command.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Shows a context menu; with TPM_RETURNCMD returns the chosen id instead of
// posting WM_COMMAND to the owner.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// The menu that holds the command (searching submenus) and the item's
// position there; nullptr when none.
HMENU FindMenuItem(HMENU menu, UINT id, int* position);

// Personalised menus, process-wide. Once basic commands are set, a menu
// opened from a window's menu bar shows only the basic commands and those
// chosen from a menu since, and ends in an expand item that opens it again
// whole; an empty list shows every item (the default). The hidden items
// stay commands of the menu: accelerators and SimulateMenuCommand reach them.
void SetBasicMenuCommands(std::vector<UINT> ids);
const std::vector<UINT>& GetBasicMenuCommands();
// Whether a personalised menu shows the command (basic, or chosen before).
bool IsMenuCommandShown(UINT id);
// Forgets which commands were chosen.
void ResetMenuCommandUsage();
// The expand item's text.
inline constexpr const char* kMenuExpandText = "\xC2\xBB";

// The colours of every menu bar and popup of the process (the kit's looks):
// face, text, and the highlighted item's background and text.
void SetMenuColors(COLORREF face, COLORREF text, COLORREF highlight, COLORREF highlightText);

HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

}  // namespace win
