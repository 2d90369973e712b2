// The window layer's vocabulary: handle types, message records, the packing
// helpers and the numeric constants (messages, virtual keys, styles, codes)
// with the values the suite's code was written against. Everything public of
// the window layer is in namespace win; nothing here needs Qt.
//
// Message parameters are pointer-sized (some messages carry pointers), but
// every packed value keeps its 32-bit meaning: a mouse message's lParam is
// MAKELPARAM(x, y) in its low 32 bits, WM_COMMAND's wParam is
// MAKEWPARAM(id, code), so LOWORD/HIWORD give what the code expects.
#pragma once

#include <cstdint>

#include "platform/core/Module.h"
#include "platform/core/WinTypes.h"

namespace win {

// Opaque handles. The GDI object handles share a base so that SelectObject
// and DeleteObject take any of them, as the code calls them.
struct HWND__;
using HWND = HWND__*;
// Every live object is counted (GetGuiResources), so a leak of brushes or
// regions shows in a test.
struct HGDIOBJ__ {
    // Derived handle types declare no constructors of their own, so their implicit ones run this
    // one and a new pen or brush goes through the same place as any other object.
    HGDIOBJ__() noexcept;
    // A user-declared copy constructor is needed for the count: the implicit one would create an
    // object without passing through the counting code, while its destructor would still run.
    HGDIOBJ__(const HGDIOBJ__&) noexcept;
    // Assignment neither creates nor ends an object, so it leaves the count alone. The base has no
    // data to copy; members of a derived type are still assigned by that type's own operator.
    HGDIOBJ__& operator=(const HGDIOBJ__&) noexcept { return *this; }
    // Virtual, so deleting through an HGDIOBJ runs the destructor of the real pen, brush, font,
    // region or bitmap. It also makes the type polymorphic, which lets dynamic_cast tell which
    // kind a handle points to.
    virtual ~HGDIOBJ__();
};
using HGDIOBJ = HGDIOBJ__*;
// Separate derived types let the compiler reject a pen where a brush is expected, while both still
// convert implicitly to HGDIOBJ. Going back from HGDIOBJ to a particular type needs an explicit
// cast.
struct HPEN__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HFONT__ : HGDIOBJ__ {};
struct HRGN__ : HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HRGN = HRGN__*;
using HBITMAP = HBITMAP__*;
// Has the same construction, copy and destruction pattern as HGDIOBJ__ but does not derive from
// it. An HDC therefore does not convert to HGDIOBJ and cannot be passed by mistake where a drawing
// object is wanted.
struct HDC__ {
    HDC__() noexcept;
    HDC__(const HDC__&) noexcept;
    HDC__& operator=(const HDC__&) noexcept { return *this; }
    virtual ~HDC__();
};
using HDC = HDC__*;
// Declared without a definition, as are the accelerator and cursor types below. Code that sees
// just this header can store and compare such handles but cannot dereference them or create the
// object behind them.
struct HMENU__;
using HMENU = HMENU__*;
struct HACCEL__;
using HACCEL = HACCEL__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HICON = HCURSOR;  // icons and cursors are both images with a hot spot
using HANDLE = void*;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR
using LPCSTR = const char*;
using LPSTR = char*;
using ATOM = WORD;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using LINEDDAPROC = void (*)(int x, int y, LPARAM data);

// The member initializers make a plain local POINT start at 0, 0 instead of holding garbage. The
// type is still an aggregate, so POINT{3, 4} works, and reordering the members would change what
// such a list means. The other records here follow the same pattern.
struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};
// By Win32 convention right and bottom lie just outside the area, so width is right - left: left
// 10 and right 50 give 40 pixels, columns 10 to 49. The default rectangle is empty.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

struct MSG {
    // Null for a message posted to a thread instead of a window. The message loop has to handle
    // such a message itself, because there is no window procedure to dispatch it to.
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    // In Win32 this is the cursor position in screen coordinates, whereas the lParam of a client
    // mouse message holds client coordinates; the two must not be mixed without conversion.
    POINT pt;
    // The layer's own: the input event this message was made from, so that a
    // control can be handed the original key or click (0 for messages the
    // program made itself).
    DWORD lPrivate = 0;
};

struct CREATESTRUCT {
    // The last argument of the window creation call, handed through unchanged. A window procedure
    // usually picks up its object pointer here during WM_NCCREATE or WM_CREATE, before other
    // messages need it.
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    // Size and position stand in the reverse of the creation call's argument order: cy, cx, y, x.
    // A positional initializer written as x, y, width, height would compile and swap them
    // silently.
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    // Signed, although the WS_ constants are unsigned: a style containing WS_POPUP (0x80000000)
    // reads as negative. Test bits with & and do not compare the value by size.
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    // In Win32 this may be a class atom stored in the pointer instead of text, so test it with
    // IS_INTRESOURCE before reading it as a string.
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// A default-constructed record has no window procedure; lpfnWndProc and lpszClassName have to be
// filled in before it can describe a usable class. lpszMenuName may hold a MAKEINTRESOURCE number
// instead of a string pointer.
struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};

// BeginPaint fills this record and the matching EndPaint takes the same one back. In Win32 a
// nonzero fErase says the background was not erased, so the painter has to do it; rcPaint bounds
// the area that needs drawing.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
};

// Common head of the WM_NOTIFY records. A receiver reads lParam as an NMHDR first, looks at code,
// and then casts to the fuller record that code implies, which works because the head sits at
// offset zero there.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
// Common WM_NOTIFY codes.
inline constexpr UINT NM_CLICK = 0u - 2u;
// Unsigned subtraction wraps by definition, so with a 32-bit UINT this is 0xFFFFFFFD, the same
// bits as -3. Codes counted down from the top stay clear of small positive ones. A test such as
// code < 0 can't succeed on an unsigned value.
inline constexpr UINT NM_DBLCLK = 0u - 3u;
inline constexpr UINT NM_RETURN = 0u - 4u;
inline constexpr UINT NM_RCLICK = 0u - 5u;
inline constexpr UINT NM_RDBLCLK = 0u - 6u;
inline constexpr UINT NM_SETFOCUS = 0u - 7u;
inline constexpr UINT NM_KILLFOCUS = 0u - 8u;

// Owner-drawn items: what to draw and where (WM_DRAWITEM), and the size
// asked of the owner once (WM_MEASUREITEM).
struct DRAWITEMSTRUCT {
    // Takes an ODT_ value, while itemAction holds ODA_ bits and itemState holds ODS_ bits. The
    // three families reuse the same small numbers, so a constant from the wrong one compiles and
    // matches something else.
    UINT CtlType = 0;
    UINT CtlID = 0;
    // In Win32 this is 0xFFFFFFFF for an empty list or combo box, where just the focus is to be
    // drawn. Check for it before using the value as an index.
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    std::uintptr_t itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    // The owner writes itemWidth and itemHeight as its answer; the other members tell it which
    // item is meant. The record carries no window handle, so the control is identified by CtlID.
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODT_HEADER = 100;
inline constexpr UINT ODT_LISTVIEW = 102;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
// State bits combine: a selected item with the focus reads 0x0001 | 0x0010 = 0x0011. Test each
// with & instead of comparing the whole value.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// Tool-tip text request (TTN_NEEDTEXT): the receiver fills szText or points
// lpszText at its own text.
struct TOOLTIPTEXT {
    // Has to stay the first member, so that the NMHDR pointer delivered with WM_NOTIFY can be cast
    // to TOOLTIPTEXT.
    NMHDR hdr;
    LPSTR lpszText = nullptr;
    // Room for 79 characters and the terminating zero. Longer text goes through lpszText, and then
    // it must outlive the handler, so a local buffer will not do.
    char szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
};

struct HELPINFO {
    // A class counts as complete inside its member initializers, so sizeof works here and the size
    // field is already right in each default-constructed record. Value lists that start with
    // another member's value would overwrite it.
    UINT cbSize = sizeof(HELPINFO);
    int iContextType = 0;
    int iCtrlId = 0;
    // What this handle is depends on iContextType: in Win32 a window for 1 and a menu for 2. Look
    // at the type before casting.
    HANDLE hItemHandle = nullptr;
    std::uintptr_t dwContextId = 0;
    POINT MousePos;
};

struct ACCEL {
    // Holds the F... flags defined further down and decides how key is read: with FVIRTKEY it is a
    // virtual key, without it a character code. Ctrl+S is FVIRTKEY | FCONTROL = 0x09 with key
    // 0x53.
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

struct LOGPEN {
    UINT lopnStyle = 0;
    // Win32 takes the pen width from x and ignores y, although the member is a whole POINT.
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};
struct LOGBRUSH {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    // Read according to lbStyle: with BS_HATCHED it is one of the HS_ values, and with BS_SOLID or
    // BS_NULL it is ignored.
    std::uintptr_t lbHatch = 0;
};
struct LOGFONT {
    // By Win32 convention a negative value asks for a character height and a positive one for a
    // cell height that includes internal leading. Ten points at 96 pixels per inch is 10 * 96 /
    // 72, about 13, so it is passed as -13.
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    // Measured in tenths of a degree, so text running straight up uses 900. On the weight scale
    // below, 400 is normal and 700 bold.
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    // Holds 31 characters and the terminating zero, so copy a name into it with a length limit.
    char lfFaceName[32] = {};
};
struct TEXTMETRIC {
    // Equals tmAscent + tmDescent and already contains tmInternalLeading. The distance from one
    // text line to the next is tmHeight + tmExternalLeading.
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
};

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    // SIF_ bits naming which of the members below take part in a call. With the default 0 none of
    // them do, so a filled-in nPos without SIF_POS has no effect.
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    // In Win32 a page size limits the highest reachable position to nMax - nPage + 1: a range of 0
    // to 99 with a page of 10 stops at 90, not 99.
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    // The rectangle the window has when restored, kept even while it is minimized or maximized,
    // which makes it the one to save between sessions.
    RECT rcNormalPosition;
};

struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    LPCSTR lpszDocName = nullptr;
    // Null sends the job to the printer; a file name redirects the output into that file.
    LPCSTR lpszOutput = nullptr;
    LPCSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};

// ---- packing -------------------------------------------------------------
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// Masking after the shift drops the bits above 31, which matters for a sign-extended lParam:
// 0xFFFFFFFFC0000001 still gives 0xC000.
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// Each half is widened to DWORD before shifting. A WORD would otherwise be promoted to int, and a
// high word of 0x8000 or more would shift into the sign bit. MAKELONG(0x1234, 0x5678) is
// 0x56781234.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
// Widening from unsigned DWORD fills with zeros, so MAKEWPARAM(5, 0xFFFF) is 0xFFFF0005 on a
// 64-bit build too, unlike MAKELPARAM, which extends the sign.
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return MAKELONG(lo, hi); }
// A packed LPARAM keeps only 32 bits, sign-extended the way a 32-bit LONG
// reads on the receiving side.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LONG>(MAKELONG(lo, hi)); }
// Goes through LONG as MAKELPARAM does, so a high word with its top bit set gives a negative
// result. Take it apart with LOWORD and HIWORD instead of comparing it directly.
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LONG>(MAKELONG(lo, hi)); }
// Client coordinates can be negative (a captured mouse outside the window):
// the low and high words are signed.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))); }
// The cast to short restores the sign: y = -5 travels as 0xFFFB and comes back as -5. Plain HIWORD
// would give 65531.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp))); }
// Red lands in the low byte, so RGB(255, 128, 0) is 0x000080FF. Each part is cut to eight bits and
// not clamped: 300 becomes 44. The top byte stays 0, so the result can't equal CLR_INVALID.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// Stores the number in the pointer itself; nothing may dereference it. Keep id within 16 bits,
// since IS_INTRESOURCE recognizes such values by their empty upper bits.
inline LPCSTR MAKEINTRESOURCE(unsigned id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
// Also true for a null pointer, because its value is 0 too. Code that treats null as "no name" has
// to test for that first.
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

// These are markers, not windows, and must not be dereferenced. HWND_DESKTOP and HWND_TOP are both
// null, so the parameter they are passed to decides the meaning. They are const instead of
// constexpr because a reinterpret_cast is not allowed in a constant expression.
inline HWND const HWND_DESKTOP = nullptr;
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);

// ---- window messages ------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
// Message numbers are protocol values shared by senders and window procedures. A few names below
// repeat a number, such as WM_KEYFIRST and WM_KEYDOWN, and two names with one value cannot both be
// case labels in the same switch.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
// A window told to stop redrawing stays that way until the message is sent again with a nonzero
// wParam; the usual sequence then invalidates it, so that the held-back changes appear.
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
// Ends the message loop: GetMessage returns 0 on taking it from the queue, so it does not reach a
// window procedure.
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCCREATE = 0x0081;
// In Win32 the last message a window gets, after WM_DESTROY and after its children are gone.
// Per-window data freed any earlier could still be used by a later message.
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// The frame mouse messages mirror the client ones at a distance of 0x160: 0x00A1 + 0x160 = 0x0201,
// WM_LBUTTONDOWN. In Win32 their wParam is a hit code and their lParam holds screen coordinates,
// so the handlers are not interchangeable.
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
inline constexpr UINT WM_KEYDOWN = 0x0100;
// WM_KEYFIRST and WM_KEYLAST are the inclusive ends of a filter range for fetching keyboard
// messages. WM_KEYLAST lies above WM_SYSCHAR, so the system key messages are covered.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
// The system variants sit 4 above the plain ones: 0x0100 + 4, 0x0101 + 4 and 0x0102 + 4. They
// arrive for keys pressed with Alt, and for F10.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_INITDIALOG = 0x0110;
// LOWORD(wParam) is the id and HIWORD(wParam) the notification code. In Win32 the code is 0 for a
// menu choice and 1 for an accelerator, with lParam 0 in both cases; for a control lParam is its
// window.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Unlike the other client mouse messages, this one carries screen coordinates in Win32. Its signed
// rotation is in HIWORD(wParam), in units of 120 per notch, and needs a cast to short.
// WM_MOUSELAST shares its number, so a mouse filter range includes the wheel.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
// Numbers from here up to 0x7FFF belong to a window class and can mean different things to
// different classes; the DM_ messages below use the first two. Application-wide messages start at
// WM_APP.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_NCHITTEST / WM_SETCURSOR hit codes and WM_MOUSEACTIVATE answers.
inline constexpr UINT HTNOWHERE = 0;
inline constexpr UINT HTCLIENT = 1;
inline constexpr UINT HTCAPTION = 2;
inline constexpr UINT HTSYSMENU = 3;
inline constexpr UINT HTMENU = 5;
inline constexpr UINT HTCLOSE = 20;
inline constexpr int MA_ACTIVATE = 1;
inline constexpr int MA_NOACTIVATE = 3;

// wParam of WM_ACTIVATE, WM_SIZE, WM_SHOWWINDOW-related commands.
inline constexpr UINT WA_INACTIVE = 0;
// Arrives in LOWORD(wParam) of WM_ACTIVATE; the high word tells whether the window is minimized,
// so comparing the whole wParam can miss a match.
inline constexpr UINT WA_ACTIVE = 1;
inline constexpr UINT WA_CLICKACTIVE = 2;
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

// These are numbered commands, not bits, and must not be combined with |. SW_NORMAL and
// SW_MAXIMIZE repeat the values of SW_SHOWNORMAL and SW_SHOWMAXIMIZED.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// WM_SYSCOMMAND codes (the low four bits are the system's own).
inline constexpr UINT SC_SIZE = 0xF000;
// Mask wParam with 0xFFF0 before comparing: a move started from the title bar can arrive as
// 0xF012, and 0xF012 & 0xFFF0 is 0xF010.
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

// Mouse-message key flags (wParam).
inline constexpr UINT MK_LBUTTON = 0x0001;
// Bits that combine, so dragging with the left button and Shift held gives 0x0001 | 0x0004 =
// 0x0005. There is no bit for Alt; its state has to come from the keyboard.
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

// PeekMessage flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// GetQueueStatus kinds.
inline constexpr UINT QS_KEY = 0x0001;
inline constexpr UINT QS_MOUSEMOVE = 0x0002;
inline constexpr UINT QS_MOUSEBUTTON = 0x0004;
inline constexpr UINT QS_POSTMESSAGE = 0x0008;
inline constexpr UINT QS_TIMER = 0x0010;
inline constexpr UINT QS_PAINT = 0x0020;
inline constexpr UINT QS_SENDMESSAGE = 0x0040;
// The combined masks grow step by step: QS_MOUSE is 0x06, QS_INPUT 0x07, QS_ALLEVENTS 0x3F and
// QS_ALLINPUT 0x7F. QS_ALLINPUT alone adds messages sent from other threads.
inline constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
inline constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT;
inline constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
// SendMessageTimeout flags.
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// ---- virtual keys ----------------------------------------------------------
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_CANCEL = 0x03;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_CLEAR = 0x0C;
inline constexpr UINT VK_RETURN = 0x0D;
// One code for the left and right key alike, as with VK_CONTROL and VK_MENU. VK_MENU is the Alt
// key.
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
inline constexpr UINT VK_NUMPAD0 = 0x60;
// With VK_NUMPAD0 this bounds the keypad digits: digit n is 0x60 + n, so 5 is 0x65 although it has
// no name here.
inline constexpr UINT VK_NUMPAD9 = 0x69;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70;
// The function keys run without a gap, so Fn is 0x6F + n: F2 is 0x71 and F12 is 0x7B.
inline constexpr UINT VK_F2 = 0x71;
inline constexpr UINT VK_F3 = 0x72;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F5 = 0x74;
inline constexpr UINT VK_F6 = 0x75;
inline constexpr UINT VK_F7 = 0x76;
inline constexpr UINT VK_F8 = 0x77;
inline constexpr UINT VK_F9 = 0x78;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_F11 = 0x7A;
inline constexpr UINT VK_F12 = 0x7B;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
// The OEM codes stand for key positions whose characters depend on the keyboard layout; those
// noted here are the US ones. For typed text use WM_CHAR instead.
inline constexpr UINT VK_OEM_1 = 0xBA;       // ';:'
inline constexpr UINT VK_OEM_PLUS = 0xBB;    // '=+'
inline constexpr UINT VK_OEM_COMMA = 0xBC;
inline constexpr UINT VK_OEM_MINUS = 0xBD;
inline constexpr UINT VK_OEM_PERIOD = 0xBE;
inline constexpr UINT VK_OEM_2 = 0xBF;       // '/?'
inline constexpr UINT VK_OEM_3 = 0xC0;       // '`~'
inline constexpr UINT VK_OEM_4 = 0xDB;       // '[{'
inline constexpr UINT VK_OEM_5 = 0xDC;       // '\|'
inline constexpr UINT VK_OEM_6 = 0xDD;       // ']}'
inline constexpr UINT VK_OEM_7 = 0xDE;       // quote

// Key-message lParam bits.
inline constexpr DWORD KF_EXTENDED = 0x0100;   // in HIWORD
inline constexpr DWORD KF_ALTDOWN = 0x2000;    // in HIWORD
// Set on a WM_KEYDOWN when the key was already down, which marks auto-repeat. For an lParam of
// 0x40000001 HIWORD gives 0x4000; testing the unshifted lParam against this constant would look at
// the repeat count instead.
inline constexpr DWORD KF_REPEAT = 0x4000;     // in HIWORD
inline constexpr DWORD KF_UP = 0x8000;         // in HIWORD

// ---- window styles ----------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME, so a title bar is present only if (style & WS_CAPTION) ==
// WS_CAPTION. A nonzero result alone may be just a border.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// Same bit as WS_GROUP, and WS_MAXIMIZEBOX the same as WS_TABSTOP. On a control the bits steer
// keyboard movement in a dialog, on a framed window they add title bar buttons, so check the kind
// of window first.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. WS_OVERLAPPED adds no bits, so it can't be tested for with &; an overlapped
// window is one with neither WS_POPUP nor WS_CHILD.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
// Without this class style a window gets a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK, so
// double-click handlers stay silent.
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_SAVEBITS = 0x0800;

// The literal 0x80000000 is unsigned, so the cast is needed to get the smallest int, -2147483648.
// It is a marker: arithmetic on a position must not start before it has been replaced by a real
// one.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch parts of the call off, so passing 0 applies size, position and order
// together. To change just the stacking order, pass SWP_NOSIZE | SWP_NOMOVE = 0x0003.
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// GetWindow relations and GetWindowLong indexes.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
// The GWL_ indexes are negative because indexes from 0 up address the extra bytes reserved through
// cbWndExtra. DWL_MSGRESULT is such an offset, so in Win32 it has meaning for dialog windows
// alone.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int DWL_MSGRESULT = 0;

// RedrawWindow/InvalidateRect companions.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CYDOUBLECLK = 37;

// ---- commands, controls and notifications --------------------------------------
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
// Shared by labels that are not looked up by id. Stored in a 16-bit id field it reads 0xFFFF, so
// compare it at the same width.
inline constexpr int IDC_STATIC = -1;

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONSTOP = 0x00000010;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;
// Type, icon and default button are numbers in separate hex digits, so mask before comparing.
// MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, which splits into 0x4, 0x20 and 0x100.
// MB_ICONWARNING, 0x30, contains the bits of both MB_ICONERROR and MB_ICONQUESTION.
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFMASK = 0x00000F00;

// Button styles, messages and notifications.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
// The button kinds are numbers in the low four bits. BS_AUTORADIOBUTTON (9) includes the bit of
// BS_DEFPUSHBUTTON (1), so use (style & BS_TYPEMASK) == kind and not a bit test.
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
// Acts like a user's click and leads to BN_CLICKED, whereas BM_SETCHECK changes the mark without
// notifying the parent.
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT BN_DOUBLECLICKED = 5;

// Edit styles, messages and notifications.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
// In Win32 the caller stores the buffer size in the first WORD of the buffer before sending, and
// the copied line gets no terminating zero.
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
// EN_CHANGE comes after the changed text has been shown, EN_UPDATE before. A handler that sets the
// text of the same control triggers it again and needs a guard against recursion.
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_UPDATE = 0x0400;
inline constexpr UINT EN_MAXTEXT = 0x0501;

// Static styles.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_SIMPLE = 0xB;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
// The static kinds fill the low five bits as a number, so SS_BITMAP (0xE) has to be compared after
// masking; SS_NOPREFIX and the values above it are separate bits.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;
inline constexpr DWORD SS_PATHELLIPSIS = 0x8000;
inline constexpr DWORD SS_BITMAP = 0xE;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;

// List box styles, messages and notifications.
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
// LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER: 0x1 + 0x2 + 0x00200000 + 0x00800000.
inline constexpr DWORD LBS_STANDARD = 0x00A00003;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
// The length excludes the terminating zero, so the buffer for LB_GETTEXT needs one more character
// than this returns.
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr int LB_OKAY = 0;
// Indexes start at 0, so a result has to be compared with LB_ERR and not tested for zero. For
// LB_GETITEMDATA a stored value of -1 looks the same as this error.
inline constexpr int LB_ERR = -1;
inline constexpr int LB_ERRSPACE = -2;
inline constexpr UINT LBN_ERRSPACE = static_cast<UINT>(-2);
inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr UINT LBN_DBLCLK = 2;
inline constexpr UINT LBN_SELCANCEL = 3;
inline constexpr UINT LBN_SETFOCUS = 4;
inline constexpr UINT LBN_KILLFOCUS = 5;

// Combo box styles, messages and notifications.
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// The combo kinds are numbers in the low two bits, and 3 contains both others. Compare (style & 3)
// with the kind; testing for CBS_DROPDOWN with & would also match a drop-down list.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
// Selecting from code does not send CBN_SELCHANGE in Win32, so follow-up work has to be called
// directly. An index of -1 clears the selection.
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr int CB_OKAY = 0;
inline constexpr int CB_ERR = -1;
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_DBLCLK = 2;
inline constexpr UINT CBN_SETFOCUS = 3;
inline constexpr UINT CBN_KILLFOCUS = 4;
inline constexpr UINT CBN_EDITCHANGE = 5;
inline constexpr UINT CBN_EDITUPDATE = 6;
inline constexpr UINT CBN_SELENDOK = 9;

// Scroll bars.
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;
inline constexpr UINT SB_LINEUP = 0;
inline constexpr UINT SB_LINELEFT = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_LINERIGHT = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGELEFT = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_PAGERIGHT = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, with SB_THUMBPOSITION at the release. The position
// in HIWORD(wParam) has just 16 bits; for longer ranges read nTrackPos through SIF_TRACKPOS.
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_LEFT = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_RIGHT = 7;
inline constexpr UINT SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 0x1;
inline constexpr UINT SIF_PAGE = 0x2;
inline constexpr UINT SIF_POS = 0x4;
inline constexpr UINT SIF_TRACKPOS = 0x10;
// The four bits above it: 0x1 + 0x2 + 0x4 + 0x10 = 0x17.
inline constexpr UINT SIF_ALL = 0x17;
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;

// Dialog manager.
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
// Marks a valid answer to DM_GETDEFID: the high word holds this value and the low word the button
// id, so id 1 comes back as 0x534B0001. Check the high word before using the id.
inline constexpr UINT DC_HASDEFID = 0x534B;
inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
inline constexpr UINT DLGC_WANTMESSAGE = 0x0004;
inline constexpr UINT DLGC_HASSETSEL = 0x0008;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_RADIOBUTTON = 0x0040;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;
inline constexpr UINT DLGC_STATIC = 0x0100;
inline constexpr UINT DLGC_BUTTON = 0x2000;

// Menus.
inline constexpr UINT MF_INSERT = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BITMAP = 0x0004;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
// Makes the item argument a zero-based position. MF_BYCOMMAND is 0, so leaving this flag out means
// the argument is taken as a command id.
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;
inline constexpr UINT MF_SYSMENU = 0x2000;
inline constexpr UINT MF_HELP = 0x4000;
// Shares its bit with MF_HILITE; the meaning here holds just while a template is being read, not
// for the state of a live item.
inline constexpr UINT MF_END = 0x0080;  // last item of a level in a menu template
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// Accelerator flags.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// Tool tips.
inline constexpr UINT TTN_NEEDTEXT = static_cast<UINT>(-520);
inline constexpr UINT TTN_NEEDTEXTA = TTN_NEEDTEXT;

// Help.
inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;
inline constexpr UINT HELP_CONTENTS = 0x0003;
inline constexpr UINT HELP_HELPONHELP = 0x0004;
inline constexpr UINT HELP_FINDER = 0x000B;
inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;

// Threads.
inline constexpr DWORD STILL_ACTIVE = 259;
// Passed in the flags of CreateThread; such a thread does no work until ResumeThread is called.
// STILL_ACTIVE above is an ordinary number, so a thread that ends with code 259 can't be told from
// a running one by its exit code.
inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
// A timeout value for waiting, with the same bits as WAIT_FAILED, which is a result. The two
// belong to different sides of the WaitForSingleObject call.
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// ---- GDI ---------------------------------------------------------------------
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
// Each R2_ value minus 1 is a four-bit truth table over pen and screen: 7 - 1 is binary 0110, set
// where the two differ. Drawing the same shape twice in this mode restores the screen, which suits
// rubber-band lines.
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
inline constexpr int PS_STYLE_MASK = 0xF;

inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = 1;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
// Stock object numbers are arguments for GetStockObject, not handles. Selecting NULL_BRUSH leaves
// the inside of a shape unpainted, as NULL_PEN leaves out its outline.
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit (6 is 4 + 2), as TA_BASELINE (24) contains TA_BOTTOM (8). Mask the
// field and compare, for example (align & 6) == TA_CENTER.
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT TA_UPDATECP = 1;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
// In Win32 this works together with DT_SINGLELINE; text that may wrap is not centred vertically by
// it.
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
// Measures instead of drawing: the rectangle is adjusted to fit the text and nothing is painted.
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

inline constexpr int MM_TEXT = 1;
// From here to MM_TWIPS the units are physical and y grows upwards, so moving down the page needs
// negative y values. In MM_TEXT a unit is one pixel and y grows downwards.
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
// The result codes of region calls start here. An empty region gives NULLREGION, which is 1, so a
// nonzero result means success and not that there is any area.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

inline constexpr int AD_COUNTERCLOCKWISE = 1;
inline constexpr int AD_CLOCKWISE = 2;

inline constexpr DWORD SRCCOPY = 0x00CC0020;
// The third byte is a truth table built from pattern 0xF0, source 0xCC and destination 0xAA. Here
// 0xCC | 0xAA = 0xEE; SRCAND has 0xCC & 0xAA = 0x88 and SRCINVERT 0xCC ^ 0xAA = 0x66.
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Has a nonzero top byte, which RGB can't produce, so it can mark a failed colour query without
// clashing with white, 0x00FFFFFF.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// GetDeviceCaps indexes.
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
// HORZRES and VERTRES count pixels, while HORZSIZE and VERTSIZE are millimetres. For scaling text
// by point size use LOGPIXELSY, pixels per logical inch.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int RASTERCAPS = 38;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
// On a printer, the distance from the paper's edge to the printable area, in device units. Drawing
// starts at the printable area, so subtract this offset to place something relative to the sheet.
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

// Standard cursors (LoadCursor with no module).
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCSTR const IDC_UPARROW = MAKEINTRESOURCE(32516);
inline LPCSTR const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline LPCSTR const IDC_ICON = MAKEINTRESOURCE(32641);
inline LPCSTR const IDC_NO = MAKEINTRESOURCE(32648);
inline LPCSTR const IDC_HAND = MAKEINTRESOURCE(32649);
// Same number as IDC_ARROW. Cursors and icons are separate resource kinds, so the loading call
// decides which picture it means, and mixing up the names does not show at compile time.
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline LPCSTR const IDI_HAND = MAKEINTRESOURCE(32513);
inline LPCSTR const IDI_QUESTION = MAKEINTRESOURCE(32514);
inline LPCSTR const IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline LPCSTR const IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;
// WM_GETICON: the small icon, else the big one.
inline constexpr WPARAM ICON_SMALL2 = 2;

// Print dialog flags.
inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
// PD_PAGENUMS and PD_SELECTION choose the print range; PD_ALLPAGES is 0, so it is recognized by
// both of these bits being clear.
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_COLLATE = 0x00000010;
inline constexpr DWORD PD_PRINTTOFILE = 0x00000020;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_NOWARNING = 0x00000080;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNIC = 0x00000200;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
inline constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
inline constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

// File dialog flags and the ids of its standard controls.
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
// Keeps the process's current directory as it was while the user browses; without it, relative
// paths opened afterwards may resolve somewhere else.
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr int stc32 = 0x045f;  // 1119: where the standard controls go in a hook template
inline constexpr int lst1 = 0x0460;   // file list
inline constexpr int cmb1 = 0x0470;   // file type combo
// The ids of the standard controls are fixed numbers that a hook uses to find them in the dialog,
// so a template of its own should not reuse them for other controls.
inline constexpr int edt1 = 0x0480;   // 1152: file name box
inline constexpr int stc3 = 0x0442;   // "File name:" label
inline constexpr int stc2 = 0x0441;   // "Files of type:" label
inline constexpr int stc1 = 0x0440;   // folder label

}  // namespace win
