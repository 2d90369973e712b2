// Resources as data: the builders of menu and dialog templates and the
// registry of templates by module. They need no window system, so a
// resource-only library registers its templates without bringing one in;
// the window layer reads them when it makes a menu or a dialog.
#include "platform/win/WinResources.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Resources.h"

namespace win {

// The entries nest inside the popup's own items, so calls placed within calls build a whole menu
// tree. The popup's id is left at the template's default.
MenuItemTemplate MenuPopup(std::string text, std::vector<MenuItemTemplate> items) {
    MenuItemTemplate t;
    t.flags = MF_POPUP;
    t.text = std::move(text);
    t.items = std::move(items);
    return t;
}
MenuItemTemplate MenuItem(std::string text, UINT id, UINT flags) {
    MenuItemTemplate t;
    t.flags = flags;
    t.id = id;
    t.text = std::move(text);
    return t;
}
MenuItemTemplate MenuSeparator() {
    MenuItemTemplate t;
    t.flags = MF_SEPARATOR;
    return t;
}

namespace {
// WS_CHILD and WS_VISIBLE are forced on here, so a builder that passes its styles through cannot
// make a hidden control; DlgControl replaces the style afterwards for that reason.
DialogItemTemplate Item(std::string cls, std::string text, int id, DWORD style, short x, short y, short cx, short cy,
                        DWORD exStyle = 0) {
    DialogItemTemplate t;
    t.className = std::move(cls);
    t.text = std::move(text);
    t.id = id;
    t.style = style | WS_CHILD | WS_VISIBLE;
    t.exStyle = exStyle;
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    return t;
}

// Resources are keyed by integer id; a name that is a string is hashed to
// an id the same way at registration and lookup.
UINT IdOf(LPCSTR name) {
    // An integer id travels as the pointer's own value, so this test must come before the loop
    // below, which reads through the pointer.
    if (IS_INTRESOURCE(name)) return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    // 32-bit FNV-1a over the bytes of the name. The cast to unsigned char gives the same hash
    // whether char is signed or not. Case counts: "Main" and "MAIN" hash differently.
    std::uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    // Setting bit 16 lifts the result above 0xFFFF, out of the range of integer ids, and the mask
    // clears the top bit. A hash of 0x80000042 becomes 0x00010042.
    return 0x10000u | (h & 0x7FFFFFFFu);
}

// Tool bars have their own kind: a program may declare a bitmap with the id
// of a tool bar (the bar's strip), and neither may hide the other.
constexpr plat::ResourceKind kToolbarKind = plat::ResourceKind::Toolbar;

// The result is untyped: the caller must cast it to the template type that is registered under the
// same kind. A null name finds nothing.
const void* Find(HINSTANCE module, plat::ResourceKind kind, LPCSTR name) {
    if (!name) return nullptr;
    const UINT id = IdOf(name);
    // The given module goes first, so its own template wins over one with the same id elsewhere. A
    // null module, or one that lacks the id, falls through to the search over all modules.
    if (module)
        if (const void* p = plat::FindResource(module, kind, id)) return p;
    return plat::FindResourceAnywhere(kind, id);
}
}  // namespace

// The extra styles are ORed in, here as in the builders below, so they add to the defaults but
// cannot take one such as WS_TABSTOP away.
DialogItemTemplate DlgPushButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_PUSHBUTTON | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgDefPushButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_DEFPUSHBUTTON | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgEditText(int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("EDIT", "", id, ES_LEFT | WS_BORDER | WS_TABSTOP | extra, x, y, cx, cy);
}
// WS_GROUP starts a new group at the label, which ends the run of controls before it for arrow
// keys and automatic radio buttons.
DialogItemTemplate DlgLText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("STATIC", std::move(text), id, SS_LEFT | WS_GROUP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgCText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("STATIC", std::move(text), id, SS_CENTER | WS_GROUP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgRText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("STATIC", std::move(text), id, SS_RIGHT | WS_GROUP | extra, x, y, cx, cy);
}
// A plain check box leaves its mark to the dialog's code, while the automatic one below toggles
// itself when clicked.
DialogItemTemplate DlgCheckBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_CHECKBOX | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgAutoCheckBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_AUTOCHECKBOX | WS_TABSTOP | extra, x, y, cx, cy);
}
// No tab stop or group by default: the caller passes WS_GROUP, and WS_TABSTOP if wanted, in extra
// for the first button of a set.
DialogItemTemplate DlgRadioButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_RADIOBUTTON | extra, x, y, cx, cy);
}
DialogItemTemplate DlgAutoRadioButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_AUTORADIOBUTTON | extra, x, y, cx, cy);
}
DialogItemTemplate DlgGroupBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_GROUPBOX | extra, x, y, cx, cy);
}
// LBS_NOTIFY makes the list tell its parent about selection changes and double clicks.
DialogItemTemplate DlgListBox(int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("LISTBOX", "", id, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgComboBox(int id, short x, short y, short cx, short cy, DWORD extra) {
    // A drop-down list unless the styles name another kind (a drop-down
    // with an edit field, a simple box): the kind is two bits, not flags.
    const DWORD kind = (extra & 3) ? (extra & 3) : CBS_DROPDOWNLIST;
    // The kind bits are cleared from extra because kind already holds them. Low bits 0 give 3, the
    // drop-down list, while 1 and 2 stay as they are; ORing them onto the default would turn both
    // into 3.
    return Item("COMBOBOX", "", id, kind | WS_TABSTOP | (extra & ~DWORD{3}), x, y, cx, cy);
}
DialogItemTemplate DlgScrollBar(int id, short x, short y, short cx, short cy, DWORD extra) {
    // SBS_HORZ is zero, so SBS_VERT in extra is enough to make the bar vertical.
    return Item("SCROLLBAR", "", id, SBS_HORZ | extra, x, y, cx, cy);
}
DialogItemTemplate DlgControl(std::string text, int id, std::string className, DWORD style, short x, short y, short cx,
                              short cy, DWORD exStyle) {
    DialogItemTemplate t = Item(std::move(className), std::move(text), id, 0, x, y, cx, cy, exStyle);
    // Overwrites the style Item made, which had WS_VISIBLE in it; here the control is visible only
    // if the caller's style says so.
    t.style = style | WS_CHILD;
    return t;
}

// Builds a complete 24-bit BMP file in memory, with the pictures side by side from left to right.
// Each string is one pixel row and each character one pixel.
std::vector<unsigned char> ToolbarStripBitmap(const std::vector<std::vector<std::string>>& pictures) {
    auto colour = [](char c) -> std::uint32_t {  // 0xRRGGBB
        switch (c) {
        case 'k': return 0x000000;
        case 'm': return 0x800000;
        case 'v': return 0x008000;
        case 'o': return 0x808000;
        case 'n': return 0x000080;
        case 'p': return 0x800080;
        case 't': return 0x008080;
        case 'g': return 0x808080;
        case 'r': return 0xFF0000;
        case 'e': return 0x00FF00;
        case 'y': return 0xFFFF00;
        case 'b': return 0x0000FF;
        case 'f': return 0xFF00FF;
        case 'c': return 0x00FFFF;
        case 'w': return 0xFFFFFF;
        default: return 0xC0C0C0;
        }
    };
    // The first picture sets the height for the strip: further rows of a taller picture are left
    // out, and a shorter one is filled up with the default grey.
    const int h = pictures.empty() ? 0 : static_cast<int>(pictures.front().size());
    // The widest row of all pictures sets one cell width, so picture p starts at column p * cw.
    int cw = 0;
    for (const auto& p : pictures)
        for (const std::string& row : p) cw = std::max(cw, static_cast<int>(row.size()));
    const int w = cw * static_cast<int>(pictures.size());
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, a
    // width of 32 needs 96 and takes 96.
    const int row = (w * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header. Two pictures of 16 by 15
    // give 96 * 15 = 1440 image bytes and a file of 1494.
    const auto image = static_cast<std::uint32_t>(row * h), file = 54 + image;
    // The zero fill matters: header fields not written below, such as the compression (0 is
    // uncompressed), and the padding at the row ends rely on it.
    std::vector<unsigned char> b(file, 0);
    // Writes the low byte first, as BMP requires, whatever the byte order of the machine.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, file);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    // A positive height declares the rows bottom-up, which the pixel loop must match.
    put32(22, static_cast<std::uint32_t>(h));
    // One plane and 24 bits per pixel; both fields are 16 bits wide and their high bytes stay
    // zero.
    b[26] = 1;
    b[28] = 24;
    put32(34, image);
    for (std::size_t p = 0; p < pictures.size(); ++p)
        for (int y = 0; y < h; ++y) {
            // A missing row reads as an empty string, which the reference keeps alive for the loop
            // below.
            const std::string& text = y < static_cast<int>(pictures[p].size()) ? pictures[p][static_cast<std::size_t>(y)]
                                                                                 : std::string();
            for (int x = 0; x < cw; ++x) {
                // Characters past the end of a row count as '.', which takes the default grey. In
                // the 32 by 15 strip, picture 1 at x 2, y 0 lands at 54 + 14 * 96 + 18 * 3 = 1452.
                const std::uint32_t c = colour(x < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(x)] : '.');
                // Bottom-up rows, blue green red.
                unsigned char* px = &b[54 + static_cast<std::size_t>((h - 1 - y) * row) +
                                       static_cast<std::size_t>((static_cast<int>(p) * cw + x) * 3)];
                px[0] = static_cast<unsigned char>(c);
                px[1] = static_cast<unsigned char>(c >> 8);
                px[2] = static_cast<unsigned char>(c >> 16);
            }
        }
    return b;
}

// The typed parameter ties the kind to its template type, on which the unchecked cast in
// FindMenuTemplate depends. The other pairs of functions below work the same way.
void RegisterMenu(std::string_view module, UINT id, const MenuTemplate* menu) {
    plat::RegisterResource(module, plat::ResourceKind::Menu, id, menu);
}
void RegisterAccelerators(std::string_view module, UINT id, const AccelTemplate* table) {
    plat::RegisterResource(module, plat::ResourceKind::Accelerator, id, table);
}
void RegisterDialog(std::string_view module, UINT id, const DialogTemplate* dialog) {
    plat::RegisterResource(module, plat::ResourceKind::Dialog, id, dialog);
}
void RegisterBitmap(std::string_view module, UINT id, const BitmapTemplate* bitmap) {
    plat::RegisterResource(module, plat::ResourceKind::Bitmap, id, bitmap);
}
void RegisterToolbar(std::string_view module, UINT id, const ToolbarTemplate* toolbar) {
    // Must be the kind FindToolbarTemplate asks for, or the bar is not found.
    plat::RegisterResource(module, kToolbarKind, id, toolbar);
}
void RegisterCursor(std::string_view module, UINT id, const CursorTemplate* cursor) {
    plat::RegisterResource(module, plat::ResourceKind::Cursor, id, cursor);
}
void RegisterIcon(std::string_view module, UINT id, const IconTemplate* icon) {
    plat::RegisterResource(module, plat::ResourceKind::Icon, id, icon);
}

const MenuTemplate* FindMenuTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const MenuTemplate*>(Find(m, plat::ResourceKind::Menu, n));
}
const AccelTemplate* FindAccelTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const AccelTemplate*>(Find(m, plat::ResourceKind::Accelerator, n));
}
// A dialog missing from m may still come back from another module, so a result does not show that
// m holds it.
const DialogTemplate* FindDialogTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const DialogTemplate*>(Find(m, plat::ResourceKind::Dialog, n));
}
const ToolbarTemplate* FindToolbarTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const ToolbarTemplate*>(Find(m, kToolbarKind, n));
}
const BitmapTemplate* FindBitmapTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const BitmapTemplate*>(Find(m, plat::ResourceKind::Bitmap, n));
}
const CursorTemplate* FindCursorTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const CursorTemplate*>(Find(m, plat::ResourceKind::Cursor, n));
}
const IconTemplate* FindIconTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const IconTemplate*>(Find(m, plat::ResourceKind::Icon, n));
}

}  // namespace win
