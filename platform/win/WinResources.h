// Resources as data: dialog templates, menus, accelerator tables, tool bar
// button lists, cursors and icons, declared by each program beside its code
// and registered under the program's (or library's) module name in the
// platform's resource registry, next to its string tables. The builder
// helpers take the resource language's statement names and default styles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinDefs.h"

namespace win {

// ---- menus ------------------------------------------------------------------
struct MenuItemTemplate {
    UINT flags = 0;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR...; MF_POPUP when items are given
    UINT id = 0;
    std::string text;  // "&" marks the mnemonic, "\t" starts the accelerator hint
    std::vector<MenuItemTemplate> items;
};
struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};
MenuItemTemplate MenuPopup(std::string text, std::vector<MenuItemTemplate> items);
MenuItemTemplate MenuItem(std::string text, UINT id, UINT flags = 0);
MenuItemTemplate MenuSeparator();

// ---- accelerators --------------------------------------------------------------
struct AccelTemplate {
    std::vector<ACCEL> entries;
};

// ---- dialogs ---------------------------------------------------------------------
struct DialogItemTemplate {
    std::string className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a registered class
    std::string text;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};
struct DialogTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;
    std::vector<DialogItemTemplate> items;
};

// The resource language's control statements with their default styles.
DialogItemTemplate DlgPushButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgDefPushButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgEditText(int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgLText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgCText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgRText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgCheckBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgAutoCheckBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgRadioButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgAutoRadioButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgGroupBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgListBox(int id, short x, short y, short cx, short cy, DWORD extra = 0);
// A drop-down list, or the kind extra names (CBS_DROPDOWN, CBS_SIMPLE).
DialogItemTemplate DlgComboBox(int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgScrollBar(int id, short x, short y, short cx, short cy, DWORD extra = 0);
DialogItemTemplate DlgControl(std::string text, int id, std::string className, DWORD style, short x, short y,
                              short cx, short cy, DWORD exStyle = 0);

// ---- tool bars ----------------------------------------------------------------------
struct ToolbarTemplate {
    int buttonWidth = 16;
    int buttonHeight = 15;
    std::vector<UINT> buttons;  // command ids in order, 0 for a separator
    // Optional pictures per button (PNG or other image files, mapped paths),
    // in order with separators skipped.
    std::vector<std::string> images;
    // Optional icon names of the freedesktop icon theme per button
    // ("document-new"), in order with separators skipped, "" for none. A
    // button takes its picture file, else its part of the bar's bitmap strip,
    // else its theme icon, else a glyph drawn from its tool tip's initial.
    std::vector<std::string> icons;
};

// ---- cursors and icons -----------------------------------------------------------------
struct CursorTemplate {
    LPCSTR standard = nullptr;  // one of IDC_* to stand for a drawn cursor
    std::string imageFile;      // or a picture file and its hot spot
    int hotX = 0, hotY = 0;
};
struct IconTemplate {
    std::string imageFile;  // a picture file; empty draws a plain framed square
};

// ---- bitmaps -------------------------------------------------------------------------------
// A picture file (mapped path), or the bytes of a .bmp file or a PNG kept in
// the program; a tool bar's strip is a bitmap of the tool bar's id.
struct BitmapTemplate {
    std::string imageFile;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// A tool bar strip drawn as text, as the bytes of a 24-bit .bmp file for a
// BitmapTemplate: the pictures side by side in order, each given as its rows
// (top first) of one character per pixel in the classic sixteen colours:
//   k black  m maroon  v green  o olive  n navy  p purple  t teal  g grey
//   . silver (the button face)  r red  e lime  y yellow  b blue  f fuchsia
//   c aqua  w white
// Every picture has the same size; an unknown character is the face.
std::vector<unsigned char> ToolbarStripBitmap(const std::vector<std::vector<std::string>>& pictures);

// Registration under a module ("" = the program). The data must outlive the
// process (static objects).
void RegisterMenu(std::string_view module, UINT id, const MenuTemplate* menu);
void RegisterAccelerators(std::string_view module, UINT id, const AccelTemplate* table);
void RegisterDialog(std::string_view module, UINT id, const DialogTemplate* dialog);
void RegisterToolbar(std::string_view module, UINT id, const ToolbarTemplate* toolbar);
void RegisterBitmap(std::string_view module, UINT id, const BitmapTemplate* bitmap);
void RegisterCursor(std::string_view module, UINT id, const CursorTemplate* cursor);
void RegisterIcon(std::string_view module, UINT id, const IconTemplate* icon);

// Lookup by module (nullptr: the current resource module, then every other)
// and id (MAKEINTRESOURCE) or name; nullptr when missing.
const MenuTemplate* FindMenuTemplate(HINSTANCE module, LPCSTR name);
const AccelTemplate* FindAccelTemplate(HINSTANCE module, LPCSTR name);
const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCSTR name);
const ToolbarTemplate* FindToolbarTemplate(HINSTANCE module, LPCSTR name);
const BitmapTemplate* FindBitmapTemplate(HINSTANCE module, LPCSTR name);
const CursorTemplate* FindCursorTemplate(HINSTANCE module, LPCSTR name);
const IconTemplate* FindIconTemplate(HINSTANCE module, LPCSTR name);

}  // namespace win
