// The header and list-view controls: each keeps its model (items, columns,
// states) in a record of its own, draws it with GDI on its window's image
// and reports to its parent with WM_NOTIFY. A list view in report mode owns
// a header child showing its columns; clicks on the header come back as
// column clicks, dragged dividers as new column widths.
#include "platform/win/CommCtrl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/Gdi.h"
#include "platform/win/Message.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace win {

namespace {

// Sizes in pixels. Layout, painting and hit testing all build on these, so what is drawn and what
// reacts to the mouse stay in step.
constexpr int kHeaderHeight = 20;
// Only the starting value of ListState::rowHeight; the parent of an owner-drawn list may replace
// it in MeasureOnce.
constexpr int kRowHeight = 17;
constexpr int kCheckSize = 13;
constexpr int kCellPad = 4;
// Reach on either side of a divider: with 3, a divider at x = 50 answers from 47 to 53.
constexpr int kDividerGrip = 3;

// Sends synchronously. hdr is the first member of a larger notice, so the receiver can cast the
// same address back to the full structure, as ListProc does with NMHEADER. The parent's handler
// runs before this returns and may change or destroy the control, so callers must recheck whatever
// they use afterwards.
void Notify(HWND from, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = from;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    hdr->code = code;
    if (HWND parent = GetParent(from))
        SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// Like Notify, but hands back the parent's answer. Without a parent the result is 0, which the
// callers read as no objection.
LRESULT NotifyResult(HWND from, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = from;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    hdr->code = code;
    HWND parent = GetParent(from);
    return parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

// Truncates to fit and terminates the buffer: "Hello" into a buffer of 4 writes "Hel" and returns
// 3. The count leaves out the terminator. With a null buffer or a size of 0 or less nothing is
// written.
int CopyOut(const std::string& s, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    const int n = std::min(size - 1, static_cast<int>(s.size()));
    std::memcpy(buf, s.data(), static_cast<std::size_t>(n));
    buf[n] = 0;
    return n;
}

// Serves both controls, since header and list formats keep the justification in the same low two
// bits. A cell of 8 pixels or less has no room left after the padding on both sides and is
// skipped. DT_NOPREFIX keeps an ampersand in the text from turning into an underline.
void DrawCellText(HDC dc, const std::string& text, RECT r, int fmt) {
    r.left += kCellPad;
    r.right -= kCellPad;
    if (r.right <= r.left) return;
    UINT f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if ((fmt & 3) == LVCFMT_RIGHT) f |= DT_RIGHT;
    if ((fmt & 3) == LVCFMT_CENTER) f |= DT_CENTER;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, f);
}

// Draws a raised edge in one continuous path: light from bottom left over top left to top right,
// then dark down the right side and back along the bottom.
void Edge3d(HDC dc, const RECT& r) {
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    // Changing pens leaves the current position alone, so the dark line goes on from the top right
    // corner.
    SelectObject(dc, dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    // LineTo leaves out its end point, so the line has to aim at left - 1 to colour the pixel at
    // left.
    LineTo(dc, r.left - 1, r.bottom - 1);
    // The old pen goes back first, because a pen still selected into a device context must not be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

// ---- header --------------------------------------------------------------------------------

struct HeaderItem {
    std::string text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM data = 0;
};

// Mouse state of one header. Both tracking and pressed are item indexes, with -1 for idle; a
// button press on an item sets one or the other, depending on whether it hit a divider or the
// item's body.
struct HeaderState {
    std::vector<HeaderItem> items;
    int tracking = -1;  // divider being dragged
    // Mouse x and item width at the start of a drag. Each move computes the width from these two,
    // not from the previous move, so clamping at 0 does not add up to an offset.
    int trackStart = 0;
    int trackWidth = 0;
    int pressed = -1;
};

// One record per header window, added in WM_NCCREATE and erased in WM_NCDESTROY. The map holds
// pointers so that a record keeps its address when other windows are added, even while a message
// for this one is being handled.
std::unordered_map<HWND, std::unique_ptr<HeaderState>>& Headers() {
    static std::unordered_map<HWND, std::unique_ptr<HeaderState>> m;
    return m;
}

// Null before WM_NCCREATE and after WM_NCDESTROY; HeaderProc then falls back to DefWindowProc.
HeaderState* HeaderOf(HWND h) {
    auto it = Headers().find(h);
    return it == Headers().end() ? nullptr : it->second.get();
}

// Left edges are not stored but summed from the widths before i: with widths 50, 80 and 30, item 2
// spans 130 to 160. The index must be valid, as it is not checked here.
RECT HeaderItemRect(const HeaderState& s, HWND h, int i) {
    RECT c;
    GetClientRect(h, &c);
    int x = 0;
    for (int k = 0; k < i; ++k) x += s.items[static_cast<std::size_t>(k)].width;
    return RECT{x, 0, x + s.items[static_cast<std::size_t>(i)].width, c.bottom};
}

// Tests each item's right divider before its body, going left to right. With widths 50 and 80, x =
// 52 is the divider of item 0 although it lies inside item 1. Where two dividers are both within
// reach, the left one wins.
int HeaderHit(const HeaderState& s, int x, UINT* flags) {
    int left = 0;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const int right = left + s.items[i].width;
        if (std::abs(x - right) <= kDividerGrip) {
            *flags = HHT_ONDIVIDER;
            return static_cast<int>(i);
        }
        if (x >= left && x < right) {
            *flags = HHT_ONHEADER;
            return static_cast<int>(i);
        }
        left = right;
    }
    *flags = HHT_NOWHERE;
    return -1;
}

// Writes only the fields the caller's mask asks for. Text goes into the caller's own buffer, cut
// to cchTextMax.
void FillHeaderItem(const HeaderItem& it, HDITEM* out) {
    if (out->mask & HDI_WIDTH) out->cxy = it.width;
    if (out->mask & HDI_TEXT) CopyOut(it.text, out->pszText, out->cchTextMax);
    if (out->mask & HDI_FORMAT) out->fmt = it.fmt;
    if (out->mask & HDI_LPARAM) out->lParam = it.data;
}

// Takes over only the fields named in the mask. A negative width becomes 0, as the left edges are
// sums of widths, and a null text pointer leaves the old text in place.
void ApplyHeaderItem(HeaderItem& it, const HDITEM* in) {
    if (in->mask & HDI_WIDTH) it.width = std::max(0, in->cxy);
    if ((in->mask & HDI_TEXT) && in->pszText) it.text = in->pszText;
    if (in->mask & HDI_FORMAT) it.fmt = in->fmt;
    if (in->mask & HDI_LPARAM) it.data = in->lParam;
}

void PaintHeader(HWND h, HeaderState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const HeaderItem& it = s.items[i];
        RECT r = HeaderItemRect(s, h, static_cast<int>(i));
        // An owner-drawn item is left entirely to the header's parent: neither the edge nor the
        // text is drawn here. When the header belongs to a list view, ListProc passes the message
        // on to its own parent.
        if (it.fmt & HDF_OWNERDRAW) {
            DRAWITEMSTRUCT d;
            d.CtlType = ODT_HEADER;
            d.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
            d.itemID = static_cast<UINT>(i);
            d.itemAction = ODA_DRAWENTIRE;
            // The pressed state reaches the screen only through the parent's drawing; the other
            // items look the same pressed or not.
            d.itemState = static_cast<int>(i) == s.pressed ? ODS_SELECTED : 0;
            d.hwndItem = h;
            d.hDC = dc;
            d.rcItem = r;
            d.itemData = static_cast<std::uintptr_t>(it.data);
            // Saved and restored around the parent's handler, so that fonts, colours or modes it
            // selects do not carry over to the next items.
            const int saved = SaveDC(dc);
            // Confines the parent's drawing to this item, so it cannot paint over its neighbours.
            HRGN clip = CreateRectRgnIndirect(&r);
            SelectClipRgn(dc, clip);
            SendMessage(GetParent(h), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
            RestoreDC(dc, saved);
            SelectClipRgn(dc, nullptr);
            DeleteObject(clip);
            continue;
        }
        Edge3d(dc, r);
        DrawCellText(dc, it.text, r, it.fmt & HDF_JUSTIFYMASK);
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

// Returns the parent's answer. It matters for HDN_ITEMCHANGING and HDN_BEGINTRACK, where nonzero
// refuses the change or the drag; for the other codes the callers ignore it.
LRESULT SendHeaderNotify(HWND h, UINT code, int item, int button = 0, HDITEM* pitem = nullptr) {
    NMHEADER nm;
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = pitem;
    return NotifyResult(h, &nm.hdr, code);
}

// Runs in two stages: creating and erasing the record come first, since they must work without one
// or end it; the second switch may then rely on s being set.
LRESULT HeaderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    HeaderState* s = HeaderOf(h);
    switch (msg) {
    case WM_NCCREATE:
        Headers()[h] = std::make_unique<HeaderState>();
        return TRUE;
    case WM_NCDESTROY:
        Headers().erase(h);
        return 0;
    default:
        break;
    }
    if (!s) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_PAINT:
        PaintHeader(h, *s);
        return 0;
    // Claims the background as erased: PaintHeader fills the whole client area itself, and erasing
    // it beforehand would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case HDM_GETITEMCOUNT:
        return static_cast<LRESULT>(s->items.size());
    case HDM_INSERTITEM: {
        auto* in = reinterpret_cast<const HDITEM*>(lp);
        if (!in) return -1;
        HeaderItem it;
        ApplyHeaderItem(it, in);
        // An index past the end appends: with 3 items, index 10 inserts at 3. The index actually
        // used is returned.
        const std::size_t at = std::min<std::size_t>(wp, s->items.size());
        s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), it);
        InvalidateRect(h, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case HDM_DELETEITEM:
        // wp is unsigned, so a negative index arrives as a huge number and this one comparison
        // rejects it too.
        if (wp >= s->items.size()) return FALSE;
        s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wp));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case HDM_GETITEM: {
        auto* out = reinterpret_cast<HDITEM*>(lp);
        if (!out || wp >= s->items.size()) return FALSE;
        FillHeaderItem(s->items[wp], out);
        return TRUE;
    }
    case HDM_SETITEM: {
        auto* in = reinterpret_cast<HDITEM*>(lp);
        if (!in || wp >= s->items.size()) return FALSE;
        // The parent is asked before anything changes. A nonzero answer leaves the item as it was,
        // and no HDN_ITEMCHANGED follows.
        if (SendHeaderNotify(h, HDN_ITEMCHANGING, static_cast<int>(wp), 0, in)) return FALSE;
        ApplyHeaderItem(s->items[wp], in);
        // Sent after the item holds the new values. A list view relies on this notice to take over
        // a dragged width.
        SendHeaderNotify(h, HDN_ITEMCHANGED, static_cast<int>(wp), 0, in);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r || wp >= s->items.size()) return FALSE;
        *r = HeaderItemRect(*s, h, static_cast<int>(wp));
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lp);
        if (!info) return -1;
        info->iItem = HeaderHit(*s, info->pt.x, &info->flags);
        return info->iItem;
    }
    case WM_LBUTTONDOWN: {
        UINT flags = 0;
        const int i = HeaderHit(*s, GET_X_LPARAM(lp), &flags);
        if (i < 0) return 0;
        // With the capture, moves and the release still arrive here when the mouse leaves the
        // header during a drag.
        SetCapture(h);
        if (flags == HHT_ONDIVIDER) {
            HDITEM hi;
            hi.mask = HDI_WIDTH;
            hi.cxy = s->items[static_cast<std::size_t>(i)].width;
            // The parent can forbid resizing this item. The capture just taken must then be given
            // back, and tracking stays -1 so that later moves do nothing.
            if (SendHeaderNotify(h, HDN_BEGINTRACK, i, 0, &hi)) {
                ReleaseCapture();
                return 0;
            }
            s->tracking = i;
            s->trackStart = GET_X_LPARAM(lp);
            s->trackWidth = s->items[static_cast<std::size_t>(i)].width;
        } else {
            s->pressed = i;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking >= 0) {
            HDITEM hi;
            hi.mask = HDI_WIDTH;
            // A drag begun at x = 150 on an item 50 wide gives 70 at x = 170; at x = 90 the sum is
            // -10 and the width stays at 0.
            hi.cxy = std::max(0, s->trackWidth + GET_X_LPARAM(lp) - s->trackStart);
            // Goes through the header's own message and not straight to the item, so the parent
            // gets the changing and changed notices for each step and can follow or refuse the
            // drag live.
            SendMessage(h, HDM_SETITEM, static_cast<WPARAM>(s->tracking), reinterpret_cast<LPARAM>(&hi));
        }
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() == h) ReleaseCapture();
        if (s->tracking >= 0) {
            HDITEM hi;
            hi.mask = HDI_WIDTH;
            hi.cxy = s->items[static_cast<std::size_t>(s->tracking)].width;
            // The index is kept and the drag ended before the parent is told, so messages its
            // handler sends back find the header idle.
            const int t = s->tracking;
            s->tracking = -1;
            SendHeaderNotify(h, HDN_ENDTRACK, t, 0, &hi);
            return 0;
        }
        const int pressed = s->pressed;
        // Cleared before the notice below for the same reason, and also when the release turns out
        // not to be a click.
        s->pressed = -1;
        InvalidateRect(h, nullptr, FALSE);
        UINT flags = 0;
        // A click needs the release on the body of the item that was pressed. For a first item 100
        // wide, pressing at 40 and releasing at 98 is no click, as 98 is within the grip of the
        // divider.
        if (pressed >= 0 && HeaderHit(*s, GET_X_LPARAM(lp), &flags) == pressed && flags == HHT_ONHEADER)
            SendHeaderNotify(h, HDN_ITEMCLICK, pressed);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        UINT flags = 0;
        const int i = HeaderHit(*s, GET_X_LPARAM(lp), &flags);
        if (i >= 0) SendHeaderNotify(h, flags == HHT_ONDIVIDER ? HDN_DIVIDERDBLCLICK : HDN_ITEMDBLCLICK, i);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

// ---- list view ----------------------------------------------------------------------------

struct ListItem {
    std::vector<std::string> texts;  // by sub-item
    LPARAM data = 0;
    // LVIS_ bits. The bits under LVIS_STATEIMAGEMASK hold a state image index, which serves as the
    // check box: 1 is empty, 2 is ticked.
    UINT state = 0;
    int image = 0;
};

struct ListColumn {
    std::string text;
    int width = 0;
    int fmt = LVCFMT_LEFT;
    int subItem = 0;
};

struct ListState {
    std::vector<ListItem> items;
    std::vector<ListColumn> columns;
    DWORD exStyle = 0;
    HWND header = nullptr;
    // Index of the first row shown. Code that scrolls may set it out of range as long as it calls
    // Changed or UpdateScroll next, which clamps it.
    int top = 0;
    // The item selected last, or -1. Since it is an index, inserting, deleting and sorting have to
    // adjust it.
    int mark = -1;
    COLORREF bk = RGB(255, 255, 255);
    COLORREF text = RGB(0, 0, 0);
    COLORREF textBk = RGB(255, 255, 255);
    // True while the list itself writes a column to the header, so that the resulting
    // HDN_ITEMCHANGED is not taken for a divider dragged by the user.
    bool syncingHeader = false;
    // Set once the parent has been asked for the row height of an owner-drawn list.
    bool measured = false;
    // Used as a divisor when counting rows and hit testing, so it must not become 0.
    int rowHeight = kRowHeight;
};

// The same scheme as Headers(): a record lives from WM_NCCREATE to WM_NCDESTROY and keeps its
// address in between.
std::unordered_map<HWND, std::unique_ptr<ListState>>& Lists() {
    static std::unordered_map<HWND, std::unique_ptr<ListState>> m;
    return m;
}

ListState* ListOf(HWND h) {
    auto it = Lists().find(h);
    return it == Lists().end() ? nullptr : it->second.get();
}

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
bool Report(HWND h) { return (StyleOf(h) & LVS_TYPEMASK) == LVS_REPORT; }
bool Checks(const ListState& s) { return (s.exStyle & LVS_EX_CHECKBOXES) != 0; }

// The rows begin below the header only while it exists and is visible; otherwise they start at 0.
// Painting, paging and hit testing all take their offset from here.
int TopOfRows(const ListState& s) { return s.header && IsWindowVisible(s.header) ? kHeaderHeight : 0; }

// Counts whole rows only: a client height of 200 with a header and rows of 17 gives 180 / 17 = 10.
// At least 1 is returned, so Page Up and Page Down still move in a tiny window.
int RowsPerPage(HWND h, const ListState& s) {
    RECT c;
    GetClientRect(h, &c);
    return std::max(1, (c.bottom - TopOfRows(s)) / s.rowHeight);
}

// Accepts col equal to the column count, which gives the right edge of the last column; TotalWidth
// and the grid lines use that.
int ColumnLeft(const ListState& s, int col) {
    int x = 0;
    for (int k = 0; k < col && k < static_cast<int>(s.columns.size()); ++k) x += s.columns[static_cast<std::size_t>(k)].width;
    return x;
}

// A list without columns is treated as one column as wide as the client area.
int TotalWidth(HWND h, const ListState& s) {
    if (s.columns.empty()) {
        RECT c;
        GetClientRect(h, &c);
        return c.right;
    }
    return ColumnLeft(s, static_cast<int>(s.columns.size()));
}

// In client coordinates, relative to the first row shown: with a header, top = 5 and rows of 17,
// row 7 starts at 20 + 2 * 17 = 54. Rows above top get a y above the row area.
RECT RowRect(HWND h, const ListState& s, int i) {
    const int y = TopOfRows(s) + (i - s.top) * s.rowHeight;
    return RECT{0, y, TotalWidth(h, s), y + s.rowHeight};
}

// Centred in the row's height: (17 - 13) / 2 leaves 2 pixels above the box at the default height.
// Painting and hit testing share this rectangle.
RECT CheckRect(HWND h, const ListState& s, int i) {
    const RECT r = RowRect(h, s, i);
    const int y = r.top + (s.rowHeight - kCheckSize) / 2;
    return RECT{2, y, 2 + kCheckSize, y + kCheckSize};
}

// Without columns the whole row is the cell and col is ignored; otherwise col must be a valid
// column index.
RECT CellRect(HWND h, const ListState& s, int i, int col) {
    RECT r = RowRect(h, s, i);
    if (!s.columns.empty()) {
        r.left = ColumnLeft(s, col);
        r.right = r.left + s.columns[static_cast<std::size_t>(col)].width;
    }
    return r;
}

// An item may hold fewer texts than there are columns, for instance when columns were added after
// it. The texts it lacks read as empty.
std::string TextOf(const ListItem& it, int sub) {
    return sub >= 0 && static_cast<std::size_t>(sub) < it.texts.size() ? it.texts[static_cast<std::size_t>(sub)] : std::string();
}

// Brings top back into range and matches the scroll bar to it. With 25 items and a page of 10, top
// can be at most 15.
void UpdateScroll(HWND h, ListState& s) {
    const int page = RowsPerPage(h, s);
    const int count = static_cast<int>(s.items.size());
    s.top = std::clamp(s.top, 0, std::max(0, count - page));
    const bool need = count > page;
    const bool has = (StyleOf(h) & WS_VSCROLL) != 0;
    // Called only on a real change, since showing or hiding the bar alters the client area and can
    // bring a WM_SIZE, which leads back here.
    if (need != has) ShowScrollBar(h, SB_VERT, need);
    if (need) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
        // Range and page together limit the thumb to nMax - nPage + 1: for 25 items and a page of
        // 10 that is 24 - 10 + 1 = 15, the same limit as the clamp above.
        si.nMax = count - 1;
        si.nPage = static_cast<UINT>(page);
        si.nPos = s.top;
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
}

// The usual last step after items, columns or top have changed: it clamps top first and then asks
// for a repaint, so painting starts from a valid row.
void Changed(HWND h, ListState& s) {
    UpdateScroll(h, s);
    InvalidateRect(h, nullptr, TRUE);
}

void LayoutHeader(HWND h, ListState& s) {
    if (!s.header) return;
    RECT c;
    GetClientRect(h, &c);
    // Never narrower than the client area, so the header strip also covers the space to the right
    // of the last column.
    MoveWindow(s.header, 0, 0, std::max<LONG>(c.right, TotalWidth(h, s)), kHeaderHeight, TRUE);
}

// Sets an item's state bits, telling the parent before and after.
bool SetState(HWND h, ListState& s, int i, UINT state, UINT mask) {
    ListItem& it = s.items[static_cast<std::size_t>(i)];
    // Only the bits in mask change. Clearing LVIS_SELECTED with that bit alone as mask leaves
    // focus and check box as they were.
    const UINT next = (it.state & ~mask) | (state & mask);
    // An unchanged state counts as success and sends no notices.
    if (next == it.state) return true;
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.uNewState = next;
    nm.uOldState = it.state;
    nm.uChanged = LVIF_STATE;
    nm.lParam = it.data;
    // Nonzero from the parent refuses the change, and the item keeps its old state.
    if (NotifyResult(h, &nm.hdr, LVN_ITEMCHANGING)) return false;
    // The parent's handler may have destroyed the window, and the record with it, or removed
    // items. The window is tested first, because s may be read only if it still exists.
    if (!IsWindow(h) || static_cast<std::size_t>(i) >= s.items.size()) return false;
    // Indexed again and not reached through the earlier reference, which dangles if the handler
    // made the vector move its items.
    s.items[static_cast<std::size_t>(i)].state = next;
    if (next & LVIS_SELECTED) s.mark = i;
    InvalidateRect(h, nullptr, FALSE);
    // The record is left alone after this notice, as the parent may destroy the list in response.
    NMLISTVIEW done = nm;
    Notify(h, &done.hdr, LVN_ITEMCHANGED);
    return true;
}

// Moves selection and focus to item i; -1 just clears them. Each change goes through SetState, so
// the parent gets notices for each item affected and can refuse. Check boxes are outside the mask
// and stay as they are.
void SelectOnly(HWND h, ListState& s, int i) {
    for (int k = 0; k < static_cast<int>(s.items.size()); ++k)
        if (k != i && (s.items[static_cast<std::size_t>(k)].state & (LVIS_SELECTED | LVIS_FOCUSED)))
            SetState(h, s, k, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (i >= 0 && i < static_cast<int>(s.items.size()))
        SetState(h, s, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Scrolls no further than needed: with a page of 10 and top at 0, item 12 gives top = 3, which
// shows rows 3 to 12. An item already in view leaves top alone.
void EnsureVisible(HWND h, ListState& s, int i) {
    const int page = RowsPerPage(h, s);
    if (i < s.top) s.top = i;
    else if (i >= s.top + page) s.top = i - page + 1;
    Changed(h, s);
}

// Returns the row under p or -1, the column in sub, and in flags whether the check box or the rest
// of the row was hit.
int HitTest(HWND h, ListState& s, POINT p, UINT* flags, int* sub) {
    *flags = LVHT_NOWHERE;
    *sub = 0;
    // Needed before the division, which rounds toward zero: at y = 15 under a header of 20, -5 /
    // 17 would give 0 and so the first visible row.
    if (p.y < TopOfRows(s)) return -1;
    const int i = s.top + (p.y - TopOfRows(s)) / s.rowHeight;
    // Space below the last item or to the right of the last column belongs to no row.
    if (i < 0 || i >= static_cast<int>(s.items.size()) || p.x < 0 || p.x >= TotalWidth(h, s)) return -1;
    for (int c = 0; c < std::max<int>(1, static_cast<int>(s.columns.size())); ++c) {
        const RECT r = CellRect(h, s, i, c);
        // A column of width 0 cannot match, as its left and right edges are equal.
        if (p.x >= r.left && p.x < r.right) *sub = c;
    }
    const RECT cb = CheckRect(h, s, i);
    if (Checks(s) && *sub == 0 && PtInRect(&cb, p))
        *flags = LVHT_ONITEMSTATEICON;
    else
        *flags = LVHT_ONITEMLABEL;
    return i;
}

void DrawCheck(HDC dc, const RECT& r, bool on) {
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    if (!on) return;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // The three points of the tick are fixed offsets laid out for a box of kCheckSize = 13, so
    // they have to change along with it.
    MoveToEx(dc, r.left + 3, r.top + 6, nullptr);
    LineTo(dc, r.left + 5, r.top + 9);
    LineTo(dc, r.left + 10, r.top + 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Asks the parent for the row height of an owner-drawn list, once, at the first paint. Until then
// the default height applies.
void MeasureOnce(HWND h, ListState& s) {
    if (s.measured || !(StyleOf(h) & LVS_OWNERDRAWFIXED)) return;
    // Set before the message goes out, so a repaint caused by the parent's handler does not ask
    // again.
    s.measured = true;
    MEASUREITEMSTRUCT m;
    m.CtlType = ODT_LISTVIEW;
    m.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    // Filled in beforehand, so a parent that does not answer leaves the current height. An answer
    // of 0 is ignored below, since rowHeight is a divisor.
    m.itemHeight = static_cast<UINT>(s.rowHeight);
    SendMessage(GetParent(h), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    if (m.itemHeight > 0) s.rowHeight = static_cast<int>(m.itemHeight);
}

void PaintList(HWND h, ListState& s) {
    // Has to come before the rows are counted and placed, as it may change the row height.
    MeasureOnce(h, s);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    HBRUSH bk = CreateSolidBrush(s.bk);
    FillRect(dc, &c, bk);
    DeleteObject(bk);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // One more than the whole rows, so that a row cut off at the bottom edge is painted too.
    const int page = RowsPerPage(h, s) + 1;
    const int ncols = std::max<int>(1, static_cast<int>(s.columns.size()));
    const bool focusHere = GetFocus() == h;
    // Without the focus the selection is drawn only if LVS_SHOWSELALWAYS asks for it.
    const bool showSel = focusHere || (StyleOf(h) & LVS_SHOWSELALWAYS);
    const bool owner = (StyleOf(h) & LVS_OWNERDRAWFIXED) != 0;
    for (int i = s.top; i < static_cast<int>(s.items.size()) && i < s.top + page; ++i) {
        const ListItem& it = s.items[static_cast<std::size_t>(i)];
        const RECT row = RowRect(h, s, i);
        // The parent draws the complete row, so check box, texts, highlight and focus rectangle
        // below are all skipped. Grid lines are still added at the end.
        if (owner) {
            DRAWITEMSTRUCT d;
            d.CtlType = ODT_LISTVIEW;
            d.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
            d.itemID = static_cast<UINT>(i);
            d.itemAction = ODA_DRAWENTIRE;
            // Selection is reported even when the list lacks the focus, whereas focus is reported
            // only when it has it; how to show either is up to the parent.
            d.itemState = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) && focusHere ? ODS_FOCUS : 0);
            d.hwndItem = h;
            d.hDC = dc;
            d.rcItem = row;
            d.itemData = static_cast<std::uintptr_t>(it.data);
            // Keeps whatever the parent selects or sets from reaching the next row.
            const int saved = SaveDC(dc);
            SendMessage(GetParent(h), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
            RestoreDC(dc, saved);
            continue;
        }
        const bool sel = (it.state & LVIS_SELECTED) && showSel;
        for (int col = 0; col < ncols; ++col) {
            RECT cell = CellRect(h, s, i, col);
            if (col == 0 && Checks(s)) {
                DrawCheck(dc, CheckRect(h, s, i), (it.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2));
                // The box covers x from 2 to 15 and the cell now starts 15 pixels further right,
                // so neither text nor highlight runs into it.
                cell.left += kCheckSize + 2;
            }
            // Without LVS_EX_FULLROWSELECT only the first column shows the selection.
            const bool highlight = sel && (col == 0 || (s.exStyle & LVS_EX_FULLROWSELECT));
            if (highlight) {
                FillRect(dc, &cell, GetSysColorBrush(focusHere ? COLOR_HIGHLIGHT : COLOR_3DFACE));
                SetTextColor(dc, focusHere ? GetSysColor(COLOR_HIGHLIGHTTEXT) : s.text);
            } else {
                // Set for each cell, because a highlighted cell before it may have left another
                // colour behind.
                SetTextColor(dc, s.text);
            }
            const int fmt = s.columns.empty() ? LVCFMT_LEFT : s.columns[static_cast<std::size_t>(col)].fmt;
            DrawCellText(dc, TextOf(it, col), cell, fmt);
        }
        if ((it.state & LVIS_FOCUSED) && focusHere) {
            RECT f = row;
            if (!(s.exStyle & LVS_EX_FULLROWSELECT)) f = CellRect(h, s, i, 0);
            DrawFocusRect(dc, &f);
        }
    }
    if (s.exStyle & LVS_EX_GRIDLINES) {
        HPEN grid = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
        HGDIOBJ old = SelectObject(dc, grid);
        const int top = TopOfRows(s);
        // Each line takes the last pixel row of a list row: with a header and rows of 17, y = 36,
        // 53, 70 and so on. The lines go on below the last item to the bottom of the window.
        for (int y = top + s.rowHeight - 1; y < c.bottom; y += s.rowHeight) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, TotalWidth(h, s), y);
        }
        // Starts at 1 and includes the column count, so each column gets a line at its right edge,
        // the last one too.
        for (int col = 1; col <= static_cast<int>(s.columns.size()); ++col) {
            const int x = ColumnLeft(s, col) - 1;
            MoveToEx(dc, x, top, nullptr);
            LineTo(dc, x, c.bottom);
        }
        SelectObject(dc, old);
        DeleteObject(grid);
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

// Copies a column of the list into the header, as a new item or over the existing one. The column
// must already be in s.columns, since its values are read from there.
void SyncHeaderItem(HWND h, ListState& s, int col, bool insert) {
    if (!s.header) return;
    const ListColumn& c = s.columns[static_cast<std::size_t>(col)];
    HDITEM hi;
    hi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    hi.cxy = c.width;
    // The cast only satisfies the structure's type: the header reads the text and copies it into
    // its own string.
    hi.pszText = const_cast<LPSTR>(c.text.c_str());
    // Passes on only the justification bits; other bits of the column's format stay out of the
    // header item.
    hi.fmt = (c.fmt & 3) | HDF_STRING;
    // The header answers HDM_SETITEM with notices to this list before SendMessage returns. The
    // flag makes WM_NOTIFY ignore the width in them, which the column already has.
    s.syncingHeader = true;
    SendMessage(s.header, insert ? HDM_INSERTITEM : HDM_SETITEM, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&hi));
    s.syncingHeader = false;
    LayoutHeader(h, s);
}

void FillColumn(const ListColumn& c, LVCOLUMN* out) {
    if (out->mask & LVCF_FMT) out->fmt = c.fmt;
    if (out->mask & LVCF_WIDTH) out->cx = c.width;
    if (out->mask & LVCF_TEXT) CopyOut(c.text, out->pszText, out->cchTextMax);
    if (out->mask & LVCF_SUBITEM) out->iSubItem = c.subItem;
}

// Only the fields in the mask are taken over. Negative widths become 0 and a null text keeps the
// old one.
void ApplyColumn(ListColumn& c, const LVCOLUMN* in) {
    if (in->mask & LVCF_FMT) c.fmt = in->fmt;
    if (in->mask & LVCF_WIDTH) c.width = std::max(0, in->cx);
    if ((in->mask & LVCF_TEXT) && in->pszText) c.text = in->pszText;
    if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
}

// Finds where to insert into a list with a sort style. The binary search needs the items to be in
// order of their first text already.
int SortedPosition(HWND h, const ListState& s, const std::string& text) {
    const bool desc = (StyleOf(h) & LVS_SORTDESCENDING) != 0;
    auto less = [&](const ListItem& it, const std::string& t) {
        const int r = CompareString(LOCALE_USER_DEFAULT, 0, TextOf(it, 0).c_str(), -1, t.c_str(), -1);
        return desc ? r == CSTR_GREATER_THAN : r == CSTR_LESS_THAN;
    };
    // Equal texts count as lying before the new one, so it goes after them: adding "b" to "a",
    // "b", "b", "c" gives position 3.
    auto it = std::partition_point(s.items.begin(), s.items.end(), [&](const ListItem& x) { return less(x, text) || TextOf(x, 0) == text; });
    return static_cast<int>(it - s.items.begin());
}

// A negative index turns into a huge unsigned number and fails here as well.
bool ValidItem(const ListState& s, WPARAM i) { return static_cast<std::size_t>(i) < s.items.size(); }

// item may be -1, so the parent also hears of clicks that hit no row.
void ClickNotify(HWND h, UINT code, int item, int sub, POINT p) {
    NMITEMACTIVATE nm;
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = p;
    if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= 0x4;
    if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= 0x1;
    Notify(h, &nm.hdr, code);
}

// Many branches notify the parent, whose handler runs at once and may destroy this window and its
// record. After such a call, s may be used again only once IsWindow has been checked.
LRESULT ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NCCREATE:
        Lists()[h] = std::make_unique<ListState>();
        return TRUE;
    case WM_NCDESTROY:
        Lists().erase(h);
        return 0;
    default:
        break;
    }
    ListState* s = ListOf(h);
    if (!s) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        // In other cases header stays null, and the layout and sync helpers then treat the list as
        // having none.
        if (Report(h) && !(StyleOf(h) & LVS_NOCOLUMNHEADER)) {
            RECT c;
            GetClientRect(h, &c);
            // Created as a child of the list, so the header's notices and owner-draw messages come
            // to this procedure first.
            s->header = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 0, 0, c.right,
                                       kHeaderHeight, h, nullptr, nullptr, nullptr);
        }
        return 0;
    case WM_SIZE:
        LayoutHeader(h, *s);
        UpdateScroll(h, *s);
        return 0;
    case WM_PAINT:
        PaintList(h, *s);
        return 0;
    case WM_ERASEBKGND:
        // PaintList fills the whole client area itself, so erasing before it would only cause
        // flicker.
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, FALSE);
        {
            NMHDR hdr;
            Notify(h, &hdr, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        }
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move the focus between controls and
        // not pass them to the list.
        return DLGC_WANTARROWS;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        // From the header: its owner-drawn items are the list's owner's.
        return SendMessage(GetParent(h), msg, wp, lp);
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (!hdr || hdr->hwndFrom != s->header) return 0;
        auto* nm = reinterpret_cast<NMHEADER*>(lp);
        if (hdr->code == HDN_ITEMCLICK && !(StyleOf(h) & LVS_NOSORTHEADER)) {
            NMLISTVIEW lv;
            // A column click concerns no row, hence -1; the column's index travels in iSubItem.
            lv.iItem = -1;
            lv.iSubItem = nm->iItem;
            Notify(h, &lv.hdr, LVN_COLUMNCLICK);
        } else if (hdr->code == HDN_ITEMCHANGED && !s->syncingHeader && nm->pitem && (nm->pitem->mask & HDI_WIDTH) &&
                   nm->iItem >= 0 && nm->iItem < static_cast<int>(s->columns.size())) {
            // The header already has this width, so only the list's copy is updated. Writing it
            // back to the header would start another round of notices.
            s->columns[static_cast<std::size_t>(nm->iItem)].width = nm->pitem->cxy;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        SetFocus(h);
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        UINT flags = 0;
        int sub = 0;
        const int i = HitTest(h, *s, p, &flags, &sub);
        // A click on the check box only switches the box; selection and focus stay where they are.
        if (msg == WM_LBUTTONDOWN && i >= 0 && flags == LVHT_ONITEMSTATEICON) {
            const UINT cur = s->items[static_cast<std::size_t>(i)].state & LVIS_STATEIMAGEMASK;
            // Ticked becomes empty, and any other state becomes ticked.
            SetState(h, *s, i, INDEXTOSTATEIMAGEMASK(cur == INDEXTOSTATEIMAGEMASK(2) ? 1 : 2), LVIS_STATEIMAGEMASK);
        } else if (i >= 0) {
            // Ctrl switches the clicked item alone and keeps the others, unless the list allows
            // just one selected item.
            const bool multi = !(StyleOf(h) & LVS_SINGLESEL) && (wp & MK_CONTROL);
            if (multi)
                SetState(h, *s, i, (s->items[static_cast<std::size_t>(i)].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED,
                         LVIS_SELECTED);
            else
                SelectOnly(h, *s, i);
        } else if (msg != WM_RBUTTONDOWN && !(wp & MK_CONTROL)) {
            // A click on empty space clears the selection. With Ctrl or the right button it is
            // kept.
            SelectOnly(h, *s, -1);
        }
        // The state notices above may have led the parent to destroy the list.
        if (!IsWindow(h)) return 0;
        if (msg == WM_LBUTTONDBLCLK) ClickNotify(h, NM_DBLCLK, i, sub, p);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        UINT flags = 0;
        int sub = 0;
        // The row is looked up at the point of release and not remembered from the press.
        const int i = HitTest(h, *s, p, &flags, &sub);
        ClickNotify(h, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, i, sub, p);
        // The default handling of a right button release produces WM_CONTEXTMENU.
        if (msg == WM_RBUTTONUP) return DefWindowProc(h, msg, wp, lp);
        return 0;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN kd;
        kd.wVKey = static_cast<WORD>(wp);
        // The parent sees the key before the list acts on it and may delete items or the window,
        // so both are checked afterwards and only then is the current row worked out.
        Notify(h, &kd.hdr, LVN_KEYDOWN);
        if (!IsWindow(h) || s->items.empty()) return 0;
        // Moves start from the focused item, or from the mark if none has the focus. With neither,
        // cur is -1 and Down leads to row 0.
        int cur = s->mark;
        for (int k = 0; k < static_cast<int>(s->items.size()); ++k)
            if (s->items[static_cast<std::size_t>(k)].state & LVIS_FOCUSED) cur = k;
        const int last = static_cast<int>(s->items.size()) - 1;
        int next = cur;
        switch (wp) {
        case VK_UP: next = std::max(0, cur - 1); break;
        case VK_DOWN: next = std::min(last, cur + 1); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = last; break;
        // Stops at the ends: with a page of 10, Page Up from row 3 goes to row 0.
        case VK_PRIOR: next = std::max(0, cur - RowsPerPage(h, *s)); break;
        case VK_NEXT: next = std::min(last, cur + RowsPerPage(h, *s)); break;
        case VK_SPACE:
            if (Checks(*s) && cur >= 0) {
                const UINT st = s->items[static_cast<std::size_t>(cur)].state & LVIS_STATEIMAGEMASK;
                SetState(h, *s, cur, INDEXTOSTATEIMAGEMASK(st == INDEXTOSTATEIMAGEMASK(2) ? 1 : 2), LVIS_STATEIMAGEMASK);
            }
            return 0;
        default: return 0;
        }
        // At the first or last row a further step changes nothing, so selection and scrolling are
        // left alone.
        if (next != cur || cur < 0) {
            SelectOnly(h, *s, std::max(0, next));
            if (IsWindow(h)) EnsureVisible(h, *s, std::max(0, next));
        }
        return 0;
    }
    case WM_VSCROLL: {
        const int page = RowsPerPage(h, *s);
        int top = s->top;
        switch (LOWORD(wp)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = static_cast<short>(HIWORD(wp)); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = static_cast<int>(s->items.size()); break;
        default: break;
        }
        // May be out of range at this point; Changed clamps it. SB_BOTTOM relies on that: 25 for
        // 25 items becomes 15 with a page of 10.
        s->top = top;
        Changed(h, *s);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        const int delta = static_cast<short>(HIWORD(wp));
        // One wheel step is 120 and scrolls three rows, so a delta of 240 moves up by 6. The
        // division drops anything below a full step.
        s->top -= (delta / 120) * 3;
        Changed(h, *s);
        return 0;
    }
    // ---- messages of the control ----
    case LVM_SETBKCOLOR:
        s->bk = static_cast<COLORREF>(lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_SETTEXTCOLOR:
        s->text = static_cast<COLORREF>(lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_SETTEXTBKCOLOR:
        s->textBk = static_cast<COLORREF>(lp);
        return TRUE;
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(s->items.size());
    case LVM_SETITEMCOUNT:
        // Only reserves memory ahead of many inserts; the number of items stays the same.
        s->items.reserve(static_cast<std::size_t>(wp));
        return TRUE;
    case LVM_INSERTITEM: {
        auto* in = reinterpret_cast<const LVITEM*>(lp);
        // Only whole items can be inserted; the texts of other sub-items are set later with
        // LVM_SETITEM.
        if (!in || in->iSubItem != 0) return -1;
        ListItem it;
        // At least one entry, so that texts[0] exists even when the list has no columns yet.
        it.texts.resize(std::max<std::size_t>(1, s->columns.size()));
        if ((in->mask & LVIF_TEXT) && in->pszText) it.texts[0] = in->pszText;
        if (in->mask & LVIF_PARAM) it.data = in->lParam;
        if (in->mask & LVIF_IMAGE) it.image = in->iImage;
        // Boxes start out empty. This comes before LVIF_STATE, so a caller whose stateMask covers
        // the check box can insert a ticked item.
        if (Checks(*s)) it.state = INDEXTOSTATEIMAGEMASK(1);
        if (in->mask & LVIF_STATE) it.state = (it.state & ~in->stateMask) | (in->state & in->stateMask);
        int at = std::clamp(in->iItem, 0, static_cast<int>(s->items.size()));
        // A sort style overrides the position the caller asked for, which is why the real index is
        // returned.
        if (StyleOf(h) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) at = SortedPosition(h, *s, it.texts[0]);
        s->items.insert(s->items.begin() + at, std::move(it));
        // Keeps the mark on the same item: with the mark at 4, an insert at 2 moves it to 5.
        if (s->mark >= at) ++s->mark;
        Changed(h, *s);
        NMLISTVIEW nm;
        nm.iItem = at;
        Notify(h, &nm.hdr, LVN_INSERTITEM);
        return at;
    }
    case LVM_DELETEITEM: {
        if (!ValidItem(*s, wp)) return FALSE;
        NMLISTVIEW nm;
        nm.iItem = static_cast<int>(wp);
        nm.lParam = s->items[wp].data;
        // Sent while the item is still there, so the parent can look it up and release what its
        // data refers to.
        Notify(h, &nm.hdr, LVN_DELETEITEM);
        // The handler may have destroyed the list or deleted items itself, so the index is checked
        // a second time.
        if (!IsWindow(h) || !ValidItem(*s, wp)) return FALSE;
        s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wp));
        // Deleting the marked item leaves no mark; deleting one before it shifts the mark down
        // with its item.
        if (s->mark == static_cast<int>(wp)) s->mark = -1;
        else if (s->mark > static_cast<int>(wp)) --s->mark;
        Changed(h, *s);
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm;
        // Not asking for single notices: one for all.
        if (!NotifyResult(h, &nm.hdr, LVN_DELETEALLITEMS)) {
            // The items are still in place during these notices, so the parent can read them by
            // index.
            for (std::size_t i = 0; i < s->items.size(); ++i) {
                NMLISTVIEW one;
                one.iItem = static_cast<int>(i);
                one.lParam = s->items[i].data;
                Notify(h, &one.hdr, LVN_DELETEITEM);
            }
        }
        if (!IsWindow(h)) return FALSE;
        s->items.clear();
        s->top = 0;
        s->mark = -1;
        Changed(h, *s);
        return TRUE;
    }
    case LVM_GETITEM: {
        auto* out = reinterpret_cast<LVITEM*>(lp);
        if (!out || out->iItem < 0 || !ValidItem(*s, static_cast<WPARAM>(out->iItem))) return FALSE;
        const ListItem& it = s->items[static_cast<std::size_t>(out->iItem)];
        if (out->mask & LVIF_TEXT) CopyOut(TextOf(it, out->iSubItem), out->pszText, out->cchTextMax);
        if (out->mask & LVIF_PARAM) out->lParam = it.data;
        if (out->mask & LVIF_IMAGE) out->iImage = it.image;
        // Only the bits the caller asks for in stateMask are returned.
        if (out->mask & LVIF_STATE) out->state = it.state & out->stateMask;
        return TRUE;
    }
    case LVM_SETITEM: {
        auto* in = reinterpret_cast<const LVITEM*>(lp);
        if (!in || in->iItem < 0 || !ValidItem(*s, static_cast<WPARAM>(in->iItem))) return FALSE;
        ListItem& it = s->items[static_cast<std::size_t>(in->iItem)];
        if ((in->mask & LVIF_TEXT) && in->iSubItem >= 0) {
            // Sub-items may be set in any order: setting sub-item 3 on an item with one text grows
            // it to four, with the ones between left empty.
            if (it.texts.size() <= static_cast<std::size_t>(in->iSubItem)) it.texts.resize(static_cast<std::size_t>(in->iSubItem) + 1);
            it.texts[static_cast<std::size_t>(in->iSubItem)] = in->pszText ? in->pszText : "";
        }
        if (in->mask & LVIF_PARAM) it.data = in->lParam;
        if (in->mask & LVIF_IMAGE) it.image = in->iImage;
        // Comes last because it notifies the parent, whose handler may delete or move items and so
        // make the reference above invalid.
        if (in->mask & LVIF_STATE) SetState(h, *s, in->iItem, in->state, in->stateMask);
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_SETITEMTEXT: {
        auto* in = reinterpret_cast<LVITEM*>(lp);
        if (!in || !ValidItem(*s, wp)) return FALSE;
        // Completes the caller's own structure and reuses LVM_SETITEM, so iItem and mask are
        // changed when the call returns.
        in->iItem = static_cast<int>(wp);
        in->mask = LVIF_TEXT;
        return ListProc(h, LVM_SETITEM, 0, lp);
    }
    case LVM_GETITEMTEXT: {
        auto* out = reinterpret_cast<LVITEM*>(lp);
        if (!out || !ValidItem(*s, wp)) return 0;
        return CopyOut(TextOf(s->items[wp], out->iSubItem), out->pszText, out->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
        auto* in = reinterpret_cast<const LVITEM*>(lp);
        if (!in) return FALSE;
        // An index of -1 applies the change to each item in turn, and TRUE is returned even if the
        // parent refuses some of them.
        if (static_cast<int>(wp) == -1) {
            for (int i = 0; i < static_cast<int>(s->items.size()); ++i) SetState(h, *s, i, in->state, in->stateMask);
            return TRUE;
        }
        if (!ValidItem(*s, wp)) return FALSE;
        return SetState(h, *s, static_cast<int>(wp), in->state, in->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
        return ValidItem(*s, wp) ? static_cast<LRESULT>(s->items[wp].state & static_cast<UINT>(lp)) : 0;
    // Searches after the start index, not at it, so the last result can be passed in for the next
    // one. With items 2 and 5 selected, -1 gives 2, 2 gives 5 and 5 gives -1. Several flags must
    // all match; with neither selected nor focused asked for, the next item is returned.
    case LVM_GETNEXTITEM: {
        const int start = static_cast<int>(static_cast<std::intptr_t>(wp) == -1 ? -1 : static_cast<int>(wp));
        const UINT flags = static_cast<UINT>(lp);
        for (int i = start + 1; i < static_cast<int>(s->items.size()); ++i) {
            const UINT st = s->items[static_cast<std::size_t>(i)].state;
            if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
            if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
            return i;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(s->items.begin(), s->items.end(), [](const ListItem& i) { return (i.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
        return s->mark;
    case LVM_SETSELECTIONMARK: {
        const int old = s->mark;
        s->mark = static_cast<int>(lp);
        return old;
    }
    case LVM_FINDITEM: {
        auto* f = reinterpret_cast<const LVFINDINFO*>(lp);
        if (!f) return -1;
        // The search begins after this index, so -1 covers the whole list.
        const int start = static_cast<int>(static_cast<std::intptr_t>(wp));
        for (int i = start + 1; i < static_cast<int>(s->items.size()); ++i) {
            const ListItem& it = s->items[static_cast<std::size_t>(i)];
            if ((f->flags & LVFI_PARAM) && it.data == f->lParam) return i;
            if ((f->flags & LVFI_STRING) && f->psz) {
                const std::string t = TextOf(it, 0);
                // For a partial match only the first n characters of the item are compared with
                // the search text, ignoring case: "ab" finds "Abacus". Otherwise -1 compares whole
                // strings.
                const int n = (f->flags & LVFI_PARTIAL) ? static_cast<int>(std::strlen(f->psz)) : -1;
                // An item shorter than the prefix cannot match, and comparing n characters would
                // run past its end.
                if (n >= 0 && static_cast<int>(t.size()) < n) continue;
                if (CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, t.c_str(), n, f->psz, -1) == CSTR_EQUAL) return i;
            }
        }
        return -1;
    }
    case LVM_SORTITEMS: {
        auto cmp = reinterpret_cast<PFNLVCOMPARE>(lp);
        if (!cmp) return FALSE;
        // Not used by the list, only passed to the callback as its third argument.
        const LPARAM data = static_cast<LPARAM>(wp);
        // An order of indexes is sorted and applied at the end, so the items
        // stay as they were while the callback runs (it may query the list).
        std::vector<std::pair<LPARAM, std::size_t>> order;
        order.reserve(s->items.size());
        for (std::size_t i = 0; i < s->items.size(); ++i) order.emplace_back(s->items[i].data, i);
        // Stable, so items the callback calls equal keep their order, and sorting by one column
        // after another builds on the earlier result.
        std::stable_sort(order.begin(), order.end(),
                         [&](const auto& a, const auto& b) { return cmp(a.first, b.first, data) < 0; });
        // The callback is the caller's code and may have destroyed the list or changed its size,
        // in which case the indexes in order no longer fit.
        if (!IsWindow(h) || ListOf(h) != s || order.size() != s->items.size()) return FALSE;
        std::vector<ListItem> sorted;
        sorted.reserve(order.size());
        // An order of 2, 0, 1 puts old row 2 first. Items move as a whole, so texts, selection and
        // check boxes go with them.
        for (const auto& o : order) sorted.push_back(std::move(s->items[o.second]));
        s->items = std::move(sorted);
        // The old index now points to some other item, so the mark goes to the last selected one,
        // or to none.
        s->mark = -1;
        for (int i = 0; i < static_cast<int>(s->items.size()); ++i)
            if (s->items[static_cast<std::size_t>(i)].state & LVIS_SELECTED) s->mark = i;
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_INSERTCOLUMN: {
        auto* in = reinterpret_cast<const LVCOLUMN*>(lp);
        if (!in) return -1;
        ListColumn c;
        // Stands only if the caller gives no width, as ApplyColumn overwrites it otherwise.
        c.width = 60;
        ApplyColumn(c, in);
        const int at = std::clamp(static_cast<int>(wp), 0, static_cast<int>(s->columns.size()));
        if (!(in->mask & LVCF_SUBITEM)) c.subItem = at;
        // Added before the header is synced, because SyncHeaderItem reads the column from this
        // vector.
        s->columns.insert(s->columns.begin() + at, c);
        SyncHeaderItem(h, *s, at, true);
        Changed(h, *s);
        return at;
    }
    case LVM_DELETECOLUMN: {
        if (wp >= s->columns.size()) return FALSE;
        s->columns.erase(s->columns.begin() + static_cast<std::ptrdiff_t>(wp));
        // The header's items must keep matching the columns by index, since widths and clicks are
        // carried across by index alone.
        if (s->header) SendMessage(s->header, HDM_DELETEITEM, wp, 0);
        Changed(h, *s);
        return TRUE;
    }
    case LVM_GETCOLUMN: {
        auto* out = reinterpret_cast<LVCOLUMN*>(lp);
        if (!out || wp >= s->columns.size()) return FALSE;
        FillColumn(s->columns[wp], out);
        return TRUE;
    }
    case LVM_SETCOLUMN: {
        auto* in = reinterpret_cast<const LVCOLUMN*>(lp);
        if (!in || wp >= s->columns.size()) return FALSE;
        ApplyColumn(s->columns[wp], in);
        SyncHeaderItem(h, *s, static_cast<int>(wp), false);
        Changed(h, *s);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return wp < s->columns.size() ? s->columns[wp].width : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (wp >= s->columns.size()) return FALSE;
        // The width is the low 16 bits of lp, read as a signed number; negative values end up as
        // 0.
        s->columns[wp].width = std::max(0, static_cast<int>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp)))));
        SyncHeaderItem(h, *s, static_cast<int>(wp), false);
        Changed(h, *s);
        return TRUE;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(s->header);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = s->exStyle;
        // A mask of 0 replaces all extended styles; otherwise only the masked bits change.
        // LVS_EX_GRIDLINES as mask with lp = 0 removes just the grid lines.
        const DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
        s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lp) & mask);
        // When check boxes are turned on, existing items without a state image get an empty box,
        // while items that have one keep it.
        if ((s->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            for (ListItem& it : s->items)
                if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s->exStyle;
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r || !ValidItem(*s, wp)) return FALSE;
        // On entry left says which part is wanted, so it has to be read before the rectangle is
        // overwritten.
        const int area = r->left;
        *r = RowRect(h, *s, static_cast<int>(wp));
        if (area == LVIR_LABEL || area == LVIR_ICON) {
            *r = CellRect(h, *s, static_cast<int>(wp), 0);
            // Skips the check box by the same distance PaintList uses, so the label starts where
            // it is drawn.
            if (Checks(*s)) r->left += kCheckSize + 2;
            // The list draws no icons, so their area is an empty strip at the label's left edge.
            if (area == LVIR_ICON) r->right = r->left;
        }
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r || !ValidItem(*s, wp)) return FALSE;
        // On entry top carries the sub-item and left the wanted part; both are read before the
        // result replaces them.
        const int sub = r->top, area = r->left;
        // Sub-item 0 is accepted even without columns, when the whole row is its cell.
        if (sub < 0 || (sub > 0 && sub >= static_cast<int>(s->columns.size()))) return FALSE;
        if (sub == 0 && area == LVIR_BOUNDS) {
            *r = RowRect(h, *s, static_cast<int>(wp));
            return TRUE;
        }
        *r = CellRect(h, *s, static_cast<int>(wp), sub);
        if (sub == 0 && Checks(*s)) r->left += kCheckSize + 2;
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lp);
        if (!info) return -1;
        int sub = 0;
        info->iItem = HitTest(h, *s, info->pt, &info->flags, &sub);
        // Only LVM_SUBITEMHITTEST reports the column; the plain test gives 0, and a miss turns
        // either into -1.
        info->iSubItem = msg == LVM_SUBITEMHITTEST ? sub : 0;
        if (info->iItem < 0) info->iSubItem = -1;
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        if (!ValidItem(*s, wp)) return FALSE;
        EnsureVisible(h, *s, static_cast<int>(wp));
        return TRUE;
    case LVM_SCROLL:
        // lp is a distance in pixels, but the list scrolls by whole rows: 40 with rows of 17 moves
        // by 2. Changed then clamps the result.
        s->top += static_cast<int>(lp) / s->rowHeight;
        Changed(h, *s);
        return TRUE;
    case LVM_REDRAWITEMS:
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    case LVM_GETTOPINDEX:
        return s->top;
    case LVM_GETCOUNTPERPAGE:
        return RowsPerPage(h, *s);
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

// Must run before a header or list view window is created, since it registers their classes.
// Further calls return at once.
void InitCommonControls() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = WC_HEADER;
    wc.lpfnWndProc = HeaderProc;
    // Without this style the windows would get no double-click messages, which both procedures
    // handle.
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
    // The same structure is used again, so the list view shares the style and cursor set above;
    // only name and procedure differ.
    wc.lpszClassName = WC_LISTVIEW;
    wc.lpfnWndProc = ListProc;
    RegisterClass(&wc);
}

}  // namespace win
