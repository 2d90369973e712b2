/*
 * Keeps a table of cells and shows it as a scrolling child window whose cells can be edited,
 * selected, resized and dragged with mouse and keyboard. The model holds texts, states and sizes;
 * the control changes it and calls Refresh, and Paint draws it through GetCellRect, which the
 * mouse code also uses to find cells. Scroll positions count whole rows and columns after the
 * fixed ones, not pixels. Editing puts an edit control over the cell, and EndEditing writes its
 * text back. WindowProc turns messages into those calls, and NotifyParent reports edits and
 * selection changes by WM_NOTIFY.
 */
#include "platform/win/AfxGrid.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/Gdi.h"

namespace win {

// ---- the model ----

void CGridModel::SetRows(int n) {
    // A negative count is taken as 0. Rows that remain keep their cells, new ones get cols_ empty
    // cells, and heights stays as long as the list of rows, because the control indexes both with
    // the same number.
    n = std::max(0, n);
    cells_.resize(static_cast<std::size_t>(n), std::vector<Cell>(static_cast<std::size_t>(cols_)));
    heights.resize(static_cast<std::size_t>(n), 0);
    // Keeps the rule that there are no more fixed rows than rows. A caller who wants more must
    // grow the model first and set fixedRows afterwards.
    fixedRows = std::min(fixedRows, n);
}

void CGridModel::SetCols(int n) {
    n = std::max(0, n);
    cols_ = n;
    // Each row must hold exactly cols_ cells, so existing rows are resized along with the count.
    for (auto& row : cells_) row.resize(static_cast<std::size_t>(n));
    widths.resize(static_cast<std::size_t>(n), 0);
    fixedCols = std::min(fixedCols, n);
}

int CGridModel::InsertRow(int at) {
    // An index outside 0 to Rows() means append. With 5 rows, -1 and 9 both become 5, while 2
    // stays 2 and the old row 2 becomes row 3. The index really used is returned.
    at = at < 0 || at > Rows() ? Rows() : at;
    cells_.insert(cells_.begin() + at, std::vector<Cell>(static_cast<std::size_t>(cols_)));
    heights.insert(heights.begin() + at, 0);
    return at;
}

int CGridModel::InsertCol(int at) {
    at = at < 0 || at > cols_ ? cols_ : at;
    for (auto& row : cells_) row.insert(row.begin() + at, Cell());
    widths.insert(widths.begin() + at, 0);
    // Raised after the rows and widths have grown, so that the count again matches their length.
    ++cols_;
    return at;
}

bool CGridModel::DeleteRow(int r) {
    if (r < 0 || r >= Rows()) return false;
    cells_.erase(cells_.begin() + r);
    heights.erase(heights.begin() + r);
    fixedRows = std::min(fixedRows, Rows());
    return true;
}

bool CGridModel::DeleteCol(int c) {
    if (c < 0 || c >= cols_) return false;
    for (auto& row : cells_) row.erase(row.begin() + c);
    widths.erase(widths.begin() + c);
    --cols_;
    fixedCols = std::min(fixedCols, cols_);
    return true;
}

// ---- the window ----

namespace {
// Registers the window class on the first call and does nothing later, since a class name can be
// registered just once.
void EnsureGridClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = "MFCGridCtrl";
    wc.lpfnWndProc = DefWindowProc;
    // Without this style Windows sends no WM_LBUTTONDBLCLK, and a double click could not open the
    // editor.
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}
// Name of the window property through which EditProc, a static function, finds the grid that owns
// an edit control.
constexpr char kGridProp[] = "AfxGridOwner";
// How far the mouse moves, pressed on a selected cell, before it drags.
constexpr int kDragDistance = 4;
}  // namespace

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols) {
    m_model.SetCols(cols);
    m_model.SetRows(rows);
    // The fixed counts come after the sizes, because SetCols and SetRows cut them down to the size
    // they find.
    m_model.fixedRows = std::min(fixedRows, rows);
    m_model.fixedCols = std::min(fixedCols, cols);
}

CGridCtrl::~CGridCtrl() = default;

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    EnsureGridClass();
    // WS_CHILD is added whatever the caller passes, as the grid lives inside a parent window.
    return CWnd::Create("MFCGridCtrl", "", style | WS_CHILD, rect, parent, id);
}

BOOL CGridCtrl::SetRowCount(int n) {
    if (n < 0) return FALSE;
    m_model.SetRows(n);
    // A focus cell in a removed row would point outside the model, so the focus is dropped instead
    // of moved.
    if (m_focus.row >= n) m_focus = CCellID();
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int n) {
    if (n < 0) return FALSE;
    m_model.SetCols(n);
    if (m_focus.col >= n) m_focus = CCellID();
    Refresh();
    return TRUE;
}

namespace {
// Rewrites the fixed bits of the whole grid from the two counts. The old bits are cleared first,
// so a cell that has left the fixed area loses them. It must run after a change of the counts or
// an insertion, because EditCell and DropBlock refuse cells by GVIS_FIXED.
void MarkFixed(CGridModel& m) {
    for (int r = 0; r < m.Rows(); ++r)
        for (int c = 0; c < m.Cols(); ++c) {
            UINT& s = m.At(r, c)->state;
            s &= ~(GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
            if (r < m.fixedRows) s |= GVIS_FIXED | GVIS_FIXEDROW;
            if (c < m.fixedCols) s |= GVIS_FIXED | GVIS_FIXEDCOL;
        }
}
}  // namespace

BOOL CGridCtrl::SetFixedRowCount(int n) {
    if (n < 0) return FALSE;
    // Asking for more fixed rows than there are grows the grid: with 2 rows, n = 3 makes 3 rows,
    // all fixed. This must come before fixedRows is set.
    if (n > GetRowCount()) SetRowCount(n);
    m_model.fixedRows = n;
    MarkFixed(m_model);
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int n) {
    if (n < 0) return FALSE;
    if (n > GetColumnCount()) SetColumnCount(n);
    m_model.fixedCols = n;
    MarkFixed(m_model);
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::SetItem(const GV_ITEM* item) {
    CGridModel::Cell* cell = item ? m_model.At(item->row, item->col) : nullptr;
    if (!cell) return FALSE;
    // Just the fields named in the mask are copied, so a caller need not fill in the others.
    if (item->mask & GVIF_TEXT) cell->text = item->strText.GetString();
    if (item->mask & GVIF_STATE) cell->state = item->nState;
    if (item->mask & GVIF_FORMAT) cell->format = item->nFormat;
    if (item->mask & GVIF_BKCLR) cell->bk = item->crBkClr;
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::GetItem(GV_ITEM* item) const {
    const CGridModel::Cell* cell = item ? m_model.At(item->row, item->col) : nullptr;
    if (!cell) return FALSE;
    if (item->mask & GVIF_TEXT) item->strText = CString(cell->text);
    // These are the stored bits. Unlike GetItemState, this does not add GVIS_FOCUSED.
    if (item->mask & GVIF_STATE) item->nState = cell->state;
    if (item->mask & GVIF_FORMAT) item->nFormat = cell->format;
    if (item->mask & GVIF_BKCLR) item->crBkClr = cell->bk;
    return TRUE;
}

BOOL CGridCtrl::SetItemText(int r, int c, LPCSTR text) {
    CGridModel::Cell* cell = m_model.At(r, c);
    if (!cell) return FALSE;
    // A null text empties the cell; building a std::string from null is not allowed.
    cell->text = text ? text : "";
    Refresh();
    return TRUE;
}

CString CGridCtrl::GetItemText(int r, int c) const {
    const CGridModel::Cell* cell = m_model.At(r, c);
    return cell ? CString(cell->text) : CString();
}

BOOL CGridCtrl::SetItemState(int r, int c, UINT state) {
    CGridModel::Cell* cell = m_model.At(r, c);
    if (!cell) return FALSE;
    // Replaces the whole word, the selection and fixed bits included. To add one bit, pass the
    // existing ones along with it.
    cell->state = state;
    Refresh();
    return TRUE;
}

UINT CGridCtrl::GetItemState(int r, int c) const {
    const CGridModel::Cell* cell = m_model.At(r, c);
    if (!cell) return 0;
    UINT s = cell->state;
    // The focus is kept once, in m_focus, and not in the cells, so the bit is worked out when
    // asked for.
    if (m_focus == CCellID(r, c)) s |= GVIS_FOCUSED;
    return s;
}

BOOL CGridCtrl::SetItemFormat(int r, int c, UINT format) {
    CGridModel::Cell* cell = m_model.At(r, c);
    if (!cell) return FALSE;
    cell->format = format;
    return TRUE;
}

BOOL CGridCtrl::SetItemBkColour(int r, int c, COLORREF bk) {
    CGridModel::Cell* cell = m_model.At(r, c);
    if (!cell) return FALSE;
    cell->bk = bk;
    Refresh();
    return TRUE;
}

CCellID CGridCtrl::SetFocusCell(CCellID cell) {
    const CCellID old = m_focus;
    // A cell outside the grid means no focus. The selection and scroll position stay as they are;
    // callers that need the cell in view call EnsureVisible.
    m_focus = m_model.Valid(cell.row, cell.col) ? cell : CCellID();
    if (old != m_focus) Refresh();
    return old;
}

void CGridCtrl::SetSelectedRange(int r0, int c0, int r1, int c1, BOOL) {
    // Visits the whole grid, so cells outside the range lose their selection. The bounds are
    // inclusive and may lie outside the grid, since they are just compared; a range whose end
    // comes before its start clears the selection.
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            UINT& s = m_model.At(r, c)->state;
            const bool in = r >= r0 && r <= r1 && c >= c0 && c <= c1;
            s = in ? (s | GVIS_SELECTED) : (s & ~GVIS_SELECTED);
        }
    Refresh();
}

int CGridCtrl::InsertRow(LPCSTR heading, int row) {
    const int at = m_model.InsertRow(row);
    // A row put among the fixed ones becomes fixed too. With 1 fixed row, inserting at 0 makes 2,
    // while inserting at 1 leaves 1 and gives the first scrolling row.
    if (at < m_model.fixedRows) ++m_model.fixedRows;
    // The rows below have moved, so their fixed bits must be worked out again.
    MarkFixed(m_model);
    if (GetColumnCount() > 0 && heading) m_model.At(at, 0)->text = heading;
    Refresh();
    return at;
}

int CGridCtrl::InsertColumn(LPCSTR heading, UINT format, int col) {
    const int at = m_model.InsertCol(col);
    if (at < m_model.fixedCols) ++m_model.fixedCols;
    MarkFixed(m_model);
    // The format goes to the new column's cells in each row, the heading included; the heading
    // text then goes into row 0.
    for (int r = 0; r < GetRowCount(); ++r) m_model.At(r, at)->format = format;
    if (GetRowCount() > 0 && heading) m_model.At(0, at)->text = heading;
    Refresh();
    return at;
}

BOOL CGridCtrl::DeleteRow(int row) {
    // The open edit remembers its cell by index, which the deletion could make point to another
    // cell. It is therefore ended first, with the old text put back.
    if (m_edit) EndEditing(FALSE);
    if (!m_model.DeleteRow(row)) return FALSE;
    if (m_focus.row >= GetRowCount()) m_focus = CCellID();
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::DeleteColumn(int col) {
    if (m_edit) EndEditing(FALSE);
    if (!m_model.DeleteCol(col)) return FALSE;
    if (m_focus.col >= GetColumnCount()) m_focus = CCellID();
    Refresh();
    return TRUE;
}

void CGridCtrl::DeleteAllItems() {
    if (m_edit) EndEditing(FALSE);
    // A fresh model also drops the widths, heights and fixed counts, not just the texts. The
    // scroll position is brought back into range by UpdateScrollBars at the next paint.
    m_model = CGridModel();
    m_focus = CCellID();
    Refresh();
}

// A width of 0 in the model is the default; a column narrowed to nothing
// keeps -1.
BOOL CGridCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= GetColumnCount()) return FALSE;
    m_model.widths[static_cast<std::size_t>(col)] = width > 0 ? width : -1;
    Refresh();
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int col) const {
    if (col < 0 || col >= GetColumnCount()) return 0;
    const int w = m_model.widths[static_cast<std::size_t>(col)];
    // Decodes the stored value: 60 gives 60, -1 gives 0 for a hidden column, and 0 gives the
    // default width.
    return w > 0 ? w : (w < 0 ? 0 : m_defaultWidth);
}

BOOL CGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetRowCount()) return FALSE;
    // For rows 0 means the default height, so setting 0 or less brings the default back and does
    // not hide the row.
    m_model.heights[static_cast<std::size_t>(row)] = std::max(0, height);
    Refresh();
    return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const {
    if (row < 0 || row >= GetRowCount()) return 0;
    const int h = m_model.heights[static_cast<std::size_t>(row)];
    return h > 0 ? h : m_defaultHeight;
}

void CGridCtrl::AutoSizeColumn(int col, UINT flags) {
    if (col < 0 || col >= GetColumnCount()) return;
    // GVS_DEFAULT stands for the grid's own setting in m_autoSize; other flags override it for
    // this call.
    const UINT what = flags == GVS_DEFAULT ? m_autoSize : flags;
    // Without a window the text is measured in a memory context, so columns can be sized before
    // Create. The two kinds are given back differently below: ReleaseDC for the window's, DeleteDC
    // for the one created here.
    HDC dc = m_hWnd ? ::win::GetDC(m_hWnd) : CreateCompatibleDC(nullptr);
    // Must be the font that Paint uses, or the measured widths would not fit the drawn text.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int w = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        const bool header = r < m_model.fixedRows;
        if ((header && !(what & GVS_HEADER)) || (!header && !(what & GVS_DATA))) continue;
        const std::string& t = m_model.At(r, col)->text;
        SIZE s;
        GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &s);
        w = std::max<int>(w, s.cx);
    }
    if (m_hWnd)
        ::win::ReleaseDC(m_hWnd, dc);
    else
        DeleteDC(dc);
    // The 10 extra pixels cover the 3 that Paint leaves free on either side, and a little more. A
    // widest text of 40 gives 50; a column with no text gets the minimum of 16.
    m_model.widths[static_cast<std::size_t>(col)] = std::max(16, w + 10);
}

void CGridCtrl::AutoSizeColumns(UINT flags) {
    for (int c = 0; c < GetColumnCount(); ++c) AutoSizeColumn(c, flags);
    // AutoSizeColumn does not refresh by itself, so one repaint serves the whole run.
    Refresh();
}

BOOL CGridCtrl::GetCellRect(int row, int col, LPRECT rect) const {
    if (!rect || !m_model.Valid(row, col)) return FALSE;
    // Fixed rows and columns stay; the others scroll.
    auto pos = [&](int index, int fixed, int first, bool cols) {
        int x = 0;
        // Adds up the fixed sizes before index. For a fixed cell that is already its position,
        // whatever the scroll.
        for (int i = 0; i < fixed && i < index; ++i) x += cols ? GetColumnWidth(i) : GetRowHeight(i);
        if (index < fixed) return x;
        for (int i = fixed; i < fixed + first && i < index; ++i) (void)i;
        // Continues with the first one scrolled into view. With widths of 50, 1 fixed column and a
        // scroll of 2, column 3 starts at 50, column 4 at 100, and columns 1 and 2 are out of
        // view.
        for (int i = fixed + first; i < index; ++i) x += cols ? GetColumnWidth(i) : GetRowHeight(i);
        // A scrolled-out cell still gives a rectangle and TRUE, but placed far off the window.
        // Callers recognise it by a left or top below -50000.
        if (index < fixed + first) return -100000;
        return x;
    };
    const int x = pos(col, m_model.fixedCols, m_scroll.x, true);
    const int y = pos(row, m_model.fixedRows, m_scroll.y, false);
    *rect = RECT{x, y, x + GetColumnWidth(col), y + GetRowHeight(row)};
    return TRUE;
}

CCellID CGridCtrl::GetCellFromPt(CPoint pt) const {
    for (int r = 0; r < GetRowCount(); ++r) {
        RECT rr;
        // Column 0 serves to find the row, as the top and bottom are the same across a row.
        // Scrolled-out rows lie far above the window and do not match.
        GetCellRect(r, 0, &rr);
        if (pt.y < rr.top || pt.y >= rr.bottom) continue;
        for (int c = 0; c < GetColumnCount(); ++c) {
            RECT rc;
            GetCellRect(r, c, &rc);
            // A hidden column has an empty rectangle, so no point falls into it.
            if (PtInRect(&rc, pt)) return CCellID(r, c);
        }
    }
    return CCellID();
}

void CGridCtrl::EnsureVisible(int row, int col) {
    if (!m_hWnd || !m_model.Valid(row, col)) return;
    CRect client;
    GetClientRect(&client);
    if (row >= m_model.fixedRows) {
        // A row above the view becomes the first scrolling one. Otherwise the loop below scrolls a
        // row at a time until its bottom fits, and stops when the row is first, so a row taller
        // than the window cannot keep it running.
        if (row - m_model.fixedRows < m_scroll.y) m_scroll.y = row - m_model.fixedRows;
        RECT r;
        while (GetCellRect(row, col, &r) && r.bottom > client.bottom && m_scroll.y < row - m_model.fixedRows) ++m_scroll.y;
    }
    if (col >= m_model.fixedCols) {
        if (col - m_model.fixedCols < m_scroll.x) m_scroll.x = col - m_model.fixedCols;
        RECT r;
        while (GetCellRect(row, col, &r) && r.right > client.right && m_scroll.x < col - m_model.fixedCols) ++m_scroll.x;
    }
    Refresh();
}

// Accepts whatever is typed. EditProc asks it for characters from 32 up, and on FALSE it beeps and
// drops the character.
BOOL CGridCtrl::ValidateEditChar(int, int, UINT) { return TRUE; }

void CGridCtrl::NotifyParent(UINT code, int row, int col) {
    NM_GRIDVIEW nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.iRow = row;
    nm.iColumn = col;
    // SendMessage returns after the parent has handled the notice, so nm can live on the stack;
    // the parent must not keep the pointer.
    if (HWND p = ::win::GetParent(m_hWnd)) ::win::SendMessage(p, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

BOOL CGridCtrl::EditCell(int row, int col) {
    const CGridModel::Cell* cell = m_model.At(row, col);
    // Refuses fixed and read-only cells, by their bits and also by their position, so headings
    // stay closed even where their bits were overwritten through SetItemState.
    if (!cell || !m_editable || !m_hWnd || (cell->state & (GVIS_READONLY | GVIS_FIXED)) || row < m_model.fixedRows ||
        col < m_model.fixedCols)
        return FALSE;
    // There is one editor at a time; an earlier one is closed with its text kept.
    if (m_edit) EndEditing(TRUE);
    // Must come before GetCellRect: the edit control is placed once, from that rectangle, and a
    // scrolled-out cell would put it off the window.
    EnsureVisible(row, col);
    RECT r;
    GetCellRect(row, col, &r);
    m_editCell = CCellID(row, col);
    // Kept so that EndEditing(FALSE) can put the text back.
    m_editOld = cell->text;
    NotifyParent(GVN_BEGINLABELEDIT, row, col);
    m_edit = CreateWindowEx(0, "EDIT", cell->text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, m_hWnd, nullptr, nullptr, nullptr);
    if (!m_edit) return FALSE;
    // Must be set before EditProc is installed. Without the property EditProc cannot find the
    // grid, and it hands messages to DefWindowProc instead of the edit control's own procedure.
    SetProp(m_edit, kGridProp, this);
    m_editSuper = reinterpret_cast<WNDPROC>(SetWindowLongPtr(m_edit, GWL_WNDPROC, reinterpret_cast<std::intptr_t>(&EditProc)));
    ::win::SendMessage(m_edit, EM_SETSEL, 0, -1);
    ::win::SetFocus(m_edit);
    return TRUE;
}

void CGridCtrl::EndEditing(BOOL keep) {
    if (!m_edit) return;
    HWND e = m_edit;
    // Cleared before anything else happens, because destroying the window and moving the focus
    // send messages that lead back here. A nested call then finds no editor and returns.
    m_edit = nullptr;
    if (CGridModel::Cell* cell = m_model.At(m_editCell.row, m_editCell.col)) {
        if (keep) {
            const std::string t = GetWindowTextString(e);
            // The mark is set just when the text really differs, so opening and closing an editor
            // leaves the cell unmarked.
            if (t != cell->text) cell->state |= GVIS_MODIFIED;
            cell->text = t;
        } else {
            cell->text = m_editOld;
        }
    }
    // With the property gone, messages sent while the window is destroyed no longer reach the
    // grid.
    RemoveProp(e, kGridProp);
    ::win::DestroyWindow(e);
    if (m_hWnd) ::win::SetFocus(m_hWnd);
    // Sent for cancelled edits too, after the cell has its final text, so the parent can read it
    // with GetItemText.
    NotifyParent(GVN_ENDLABELEDIT, m_editCell.row, m_editCell.col);
    Refresh();
}

LRESULT CGridCtrl::EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* grid = static_cast<CGridCtrl*>(GetProp(h, kGridProp));
    if (!grid) return ::win::DefWindowProc(h, msg, wp, lp);
    WNDPROC super = grid->m_editSuper;
    switch (msg) {
    case WM_GETDLGCODE:
        // In a dialog, Enter, Tab and Esc would otherwise be taken by the dialog's own keyboard
        // handling and not reach the cases below.
        return DLGC_WANTALLKEYS | CallWindowProc(super, h, msg, wp, lp);
    case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == VK_TAB) {
            // Copied first, because EndEditing notifies the parent, which may open another edit
            // and so change m_editCell.
            const CCellID cell = grid->m_editCell;
            grid->EndEditing(TRUE);
            if (wp == VK_TAB && cell.col + 1 < grid->GetColumnCount()) grid->SetFocusCell(cell.row, cell.col + 1);
            // EndEditing has destroyed this window, so the message must not go on to the edit
            // control's procedure.
            return 0;
        }
        if (wp == VK_ESCAPE) {
            grid->EndEditing(FALSE);
            return 0;
        }
        break;
    case WM_CHAR:
        // Enter, Tab and Esc are dealt with as key presses above; the characters they also produce
        // must not reach the edit control.
        if (wp == '\r' || wp == '\t' || wp == 27) return 0;
        // Control characters (backspace) always pass.
        if (wp >= 32 && !grid->ValidateEditChar(grid->m_editCell.row, grid->m_editCell.col, static_cast<UINT>(wp))) {
            MessageBeep(0);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        // EndEditing clears m_edit before it destroys the window, so a match means that the focus
        // went elsewhere while the editor was open. That keeps the text.
        if (grid->m_edit == h) {
            // The edit control handles the message first, since EndEditing destroys it.
            const LRESULT r = CallWindowProc(super, h, msg, wp, lp);
            grid->EndEditing(TRUE);
            return r;
        }
        break;
    default:
        break;
    }
    return CallWindowProc(super, h, msg, wp, lp);
}

int CGridCtrl::MaxScroll(bool cols) const {
    if (!m_hWnd) return 0;
    CRect client;
    const_cast<CGridCtrl*>(this)->GetClientRect(&client);
    const int count = cols ? GetColumnCount() : GetRowCount();
    const int fixed = cols ? m_model.fixedCols : m_model.fixedRows;
    int room = cols ? client.Width() : client.Height();
    // The fixed ones stay on screen, so their size is not available to the scrolling ones.
    for (int i = 0; i < fixed; ++i) room -= cols ? GetColumnWidth(i) : GetRowHeight(i);
    // The first shown one such that the last ones fill the room.
    int first = count, used = 0;
    // Walks back from the last row or column while it still fits. With 10 rows of 20, 1 fixed and
    // a height of 100, the room is 80, so rows 9 to 6 fit and the largest scroll is 6 - 1 = 5. If
    // they fit down to the first, the result is 0.
    while (first > fixed) {
        const int size = cols ? GetColumnWidth(first - 1) : GetRowHeight(first - 1);
        if (used + size > room) break;
        used += size;
        --first;
    }
    return std::max(0, first - fixed);
}

void CGridCtrl::UpdateScrollBars() {
    if (!m_hWnd) return;
    for (bool cols : {true, false}) {
        const int bar = cols ? SB_HORZ : SB_VERT;
        // Showing one bar narrows the room for the other: settle both.
        for (int pass = 0; pass < 2; ++pass) {
            const int most = MaxScroll(cols);
            const int fixed = cols ? m_model.fixedCols : m_model.fixedRows;
            const int count = (cols ? GetColumnCount() : GetRowCount()) - fixed;
            LONG& pos = cols ? m_scroll.x : m_scroll.y;
            // Brings the position back into range after the grid shrank or the window grew.
            pos = std::clamp<LONG>(pos, 0, most);
            ::win::ShowScrollBar(m_hWnd, bar, most > 0);
            if (most > 0) {
                SCROLLINFO si;
                si.fMask = SIF_ALL;
                si.nMin = 0;
                si.nMax = count - 1;
                // Windows lets the thumb go as far as nMax - nPage + 1. With 9 scrolling rows and
                // most = 5, nMax is 8 and nPage is 4, which gives 5 again, so the bar ends exactly
                // where the grid does.
                si.nPage = static_cast<UINT>(std::max(1, count - most));
                si.nPos = static_cast<int>(pos);
                ::win::SetScrollInfo(m_hWnd, bar, &si, TRUE);
            }
        }
    }
}

void CGridCtrl::SelectSpan(CCellID from, CCellID to) {
    if (!from.IsValid() || !to.IsValid()) return;
    // The two cells may be given in either order, so a drag up or to the left works like one down
    // or to the right.
    int r0 = std::min(from.row, to.row), r1 = std::max(from.row, to.row);
    int c0 = std::min(from.col, to.col), c1 = std::max(from.col, to.col);
    // With single-row selection the span shrinks to the row now under the mouse, not the one where
    // it began.
    if (m_singleRow) r0 = r1 = to.row;
    if (m_singleCol && !(m_singleRow || m_listMode)) c0 = c1 = to.col;
    if (m_singleRow || m_listMode) {
        c0 = m_model.fixedCols;
        c1 = GetColumnCount() - 1;
    }
    // The fixed cells are cut off the span, so headings do not become selected through it.
    SetSelectedRange(std::max(r0, m_model.fixedRows), std::max(c0, m_model.fixedCols), r1, c1);
}

// Tells whether the selected cells form one full rectangle and returns its inclusive corners. The
// results are written just when it returns true.
bool CGridCtrl::SelectedBlock(int* r0, int* c0, int* r1, int* c1) const {
    int top = -1, left = -1, bottom = -1, right = -1, count = 0;
    for (int r = m_model.fixedRows; r < GetRowCount(); ++r)
        for (int c = m_model.fixedCols; c < GetColumnCount(); ++c)
            if (m_model.At(r, c)->state & GVIS_SELECTED) {
                top = top < 0 ? r : top;
                bottom = r;
                left = left < 0 ? c : std::min(left, c);
                right = std::max(right, c);
                ++count;
            }
    // The selection is a full block when the count equals the area of its bounds. Cells (2,1),
    // (2,2) and (3,1) span 2 by 2, but 3 is not 4, so they are refused.
    if (count == 0 || count != (bottom - top + 1) * (right - left + 1)) return false;
    *r0 = top;
    *c0 = left;
    *r1 = bottom;
    *c1 = right;
    return true;
}

bool CGridCtrl::DropBlock(CCellID at, bool copy) {
    int r0, c0, r1, c1;
    if (!at.IsValid() || !m_dragCell.IsValid() || !SelectedBlock(&r0, &c0, &r1, &c1)) return false;
    // The block moves by the distance from the grabbed cell to the drop cell, not by its corner.
    // Rows 2 to 3 of column 1, grabbed at (3,1) and dropped on (6,2), move by 3 and 1 and land on
    // rows 5 to 6 of column 2.
    const int dr = at.row - m_dragCell.row, dc = at.col - m_dragCell.col;
    if (dr == 0 && dc == 0) return false;
    // Every target cell must take a text: a drop that would lose part of
    // the block changes nothing.
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const int tr = r + dr, tc = c + dc;
            const CGridModel::Cell* t = m_model.At(tr, tc);
            if (!t || tr < m_model.fixedRows || tc < m_model.fixedCols || (t->state & (GVIS_READONLY | GVIS_FIXED)))
                return false;
        }
    // The texts are copied out before anything is written, since the target may overlap the
    // source. Formats and colours stay with their cells.
    std::vector<std::string> texts;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) texts.push_back(m_model.At(r, c)->text);
    // Cells that are both source and target are left out of the emptying, as they receive a new
    // text below.
    const auto inTarget = [&](int r, int c) { return r >= r0 + dr && r <= r1 + dr && c >= c0 + dc && c <= c1 + dc; };
    const auto put = [&](int r, int c, const std::string& t) {
        CGridModel::Cell* cell = m_model.At(r, c);
        if (cell->text != t) cell->state |= GVIS_MODIFIED;
        cell->text = t;
    };
    // A move empties the cells it leaves (a read-only one keeps its text).
    if (!copy)
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (!inTarget(r, c) && !(m_model.At(r, c)->state & GVIS_READONLY)) put(r, c, std::string());
    // Read in the same row-by-row order in which the texts were collected.
    std::size_t i = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) put(r + dr, c + dc, texts[i++]);
    // The selection follows the block.
    SetSelectedRange(r0 + dr, c0 + dc, r1 + dr, c1 + dc);
    // A later Shift click extends the selection from the block's new corner.
    m_anchor = CCellID(r0 + dr, c0 + dc);
    SetFocusCell(at);
    // One notice for each target cell, sent after the whole block is written. The emptied source
    // cells are not reported.
    for (int r = r0 + dr; r <= r1 + dr; ++r)
        for (int c = c0 + dc; c <= c1 + dc; ++c) NotifyParent(GVN_ENDLABELEDIT, r, c);
    return true;
}

// Clears the drag state and the drop mark, whether the block was dropped or not. It moves nothing
// itself.
void CGridCtrl::EndDrag() {
    if (m_dropCell.IsValid())
        if (CGridModel::Cell* cell = m_model.At(m_dropCell.row, m_dropCell.col)) cell->state &= ~GVIS_DROPHILITED;
    m_drag = 0;
    m_dragCell = m_dropCell = CCellID();
    Refresh();
}

int CGridCtrl::BorderAt(CPoint pt, bool cols) const {
    // Only in the headings: the fixed rows for columns, the fixed columns for rows.
    RECT head;
    if (cols) {
        if (m_model.fixedRows == 0 || !GetCellRect(m_model.fixedRows - 1, 0, &head) || pt.y >= head.bottom) return -1;
    } else {
        if (m_model.fixedCols == 0 || !GetCellRect(0, m_model.fixedCols - 1, &head) || pt.x >= head.right) return -1;
    }
    const int count = cols ? GetColumnCount() : GetRowCount();
    int found = -1;
    for (int i = 0; i < count; ++i) {
        RECT r;
        if (!GetCellRect(cols ? 0 : i, cols ? i : 0, &r)) continue;
        const int edge = cols ? r.right : r.bottom;
        const int start = cols ? r.left : r.top;
        // Scrolled-out columns and rows have no border to grab.
        if (start < -50000) continue;
        // The last border within reach wins, so a hidden column's can be pulled open.
        if (std::abs((cols ? pt.x : pt.y) - edge) <= 3) found = i;
    }
    return found;
}

void CGridCtrl::Paint() {
    // Runs before BeginPaint and before positions are worked out: it clamps the scroll position
    // that GetCellRect reads, and showing or hiding a bar changes the client area.
    UpdateScrollBars();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    HBRUSH back = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &client, back);
    DeleteObject(back);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    HPEN grid = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HBRUSH fixedBrush = CreateSolidBrush(m_bkFixed);
    HBRUSH defBrush = CreateSolidBrush(m_bkDefault);
    HBRUSH selBrush = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    HBRUSH trackBrush = CreateSolidBrush(RGB(240, 220, 160));
    for (int r = 0; r < GetRowCount(); ++r) {
        RECT rowRect;
        GetCellRect(r, 0, &rowRect);
        // Scrolled-out rows are passed over, but the first row below the window ends the loop,
        // since later ones lie lower still.
        if (rowRect.top < -50000) continue;
        if (rowRect.top >= client.bottom) break;
        for (int c = 0; c < GetColumnCount(); ++c) {
            RECT cr;
            GetCellRect(r, c, &cr);
            if (cr.left < -50000 || cr.left >= client.right || cr.right <= cr.left) continue;
            const CGridModel::Cell& cell = *m_model.At(r, c);
            const bool fixed = r < m_model.fixedRows || c < m_model.fixedCols;
            const bool selected = !fixed && (cell.state & GVIS_SELECTED);
            // The fixed cells of the focus cell's row and column show where it is.
            const bool tracked = fixed && m_trackFocus && m_focus.IsValid() && (m_focus.row == r || m_focus.col == c);
            HBRUSH fill = fixed ? (tracked ? trackBrush : fixedBrush) : (selected ? selBrush : defBrush);
            HBRUSH own = nullptr;
            // A cell's own colour gives way to the selection and is not used for fixed cells. Its
            // brush is made for this cell and deleted right after the fill.
            if (!fixed && !selected && cell.bk != CLR_DEFAULT) fill = own = CreateSolidBrush(cell.bk);
            FillRect(dc, &cr, fill);
            if (own) DeleteObject(own);
            HGDIOBJ old = SelectObject(dc, fixed ? dark : grid);
            // Draws just the right and bottom edges; the neighbours supply the others. The last
            // line goes to left - 1 because LineTo leaves out its end point.
            MoveToEx(dc, cr.right - 1, cr.top, nullptr);
            LineTo(dc, cr.right - 1, cr.bottom - 1);
            LineTo(dc, cr.left - 1, cr.bottom - 1);
            // The pen is taken out again so that it can be deleted at the end.
            SelectObject(dc, old);
            ::win::SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
            RECT t = cr;
            InflateRect(&t, -3, 0);
            DrawText(dc, cell.text.c_str(), static_cast<int>(cell.text.size()), &t,
                     cell.format | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            if (m_frameFocus && m_focus == CCellID(r, c)) {
                RECT f = cr;
                InflateRect(&f, -1, -1);
                FrameRect(dc, &f, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
        }
    }
    // Where the dragged block would land.
    int r0, c0, r1, c1;
    if (m_drag == 2 && m_dropCell.IsValid() && SelectedBlock(&r0, &c0, &r1, &c1)) {
        const int dRow = m_dropCell.row - m_dragCell.row, dCol = m_dropCell.col - m_dragCell.col;
        RECT a, b;
        // The outline is drawn only if both corners are cells of the grid and the upper left one
        // is in view.
        if (GetCellRect(r0 + dRow, c0 + dCol, &a) && GetCellRect(r1 + dRow, c1 + dCol, &b) && a.left > -50000 && a.top > -50000) {
            RECT f{a.left, a.top, b.right, b.bottom};
            FrameRect(dc, &f, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            // A second frame one pixel further in makes the outline two pixels thick.
            InflateRect(&f, -1, -1);
            FrameRect(dc, &f, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(grid), static_cast<HGDIOBJ>(dark), static_cast<HGDIOBJ>(fixedBrush),
                      static_cast<HGDIOBJ>(defBrush), static_cast<HGDIOBJ>(selBrush), static_cast<HGDIOBJ>(trackBrush)})
        DeleteObject(o);
    EndPaint(m_hWnd, &ps);
}

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing it first would just flicker.
        return 1;
    case WM_GETDLGCODE:
        // In a dialog, the arrow keys and typed characters would otherwise go to the dialog's
        // keyboard handling.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
        SetFocus();
        const CPoint pt(lParam);
        if (m_edit) EndEditing(TRUE);
        // A heading's border: resize its column or row.
        const int col = m_colResize ? BorderAt(pt, true) : -1;
        const int row = col < 0 && m_rowResize ? BorderAt(pt, false) : -1;
        if (col >= 0 || row >= 0) {
            RECT r;
            GetCellRect(row >= 0 ? row : 0, col >= 0 ? col : 0, &r);
            // 1 means a column is being sized, 2 a row. The origin is its left or top edge, so a
            // later size is the mouse position minus that: an edge at 100 and the mouse at 165
            // give 65.
            m_sizing = col >= 0 ? 1 : 2;
            m_sizeIndex = col >= 0 ? col : row;
            m_sizeOrigin = col >= 0 ? r.left : r.top;
            SetCapture();
            return 0;
        }
        const CCellID cell = GetCellFromPt(pt);
        if (!cell.IsValid()) return 0;
        const bool fixedRow = cell.row < m_model.fixedRows, fixedCol = cell.col < m_model.fixedCols;
        if (!fixedRow && !fixedCol && m_dragDrop && m_editable && !(wParam & MK_SHIFT) &&
            (m_model.At(cell.row, cell.col)->state & GVIS_SELECTED)) {
            // Perhaps the start of a drag of the selection: it stays as it
            // is until the mouse moves or comes up.
            m_drag = 1;
            m_dragCell = cell;
            m_dragPress = pt;
            SetFocusCell(cell);
            SetCapture();
        } else if (!fixedRow && !fixedCol) {
            SetFocusCell(cell);
            // With Shift the old anchor stays, and the selection stretches from it to the clicked
            // cell.
            if (!(wParam & MK_SHIFT) || !m_anchor.IsValid()) m_anchor = cell;
            SelectSpan(m_anchor, cell);
            m_spanning = true;
            SetCapture();
            NotifyParent(GVN_SELCHANGED, cell.row, cell.col);
        } else if (fixedRow && !fixedCol && m_fixedRowSel && !(m_singleRow || m_listMode)) {
            // The column below the heading.
            SetSelectedRange(m_model.fixedRows, cell.col, GetRowCount() - 1, cell.col);
        } else if (fixedCol && !fixedRow && m_fixedColSel) {
            SetSelectedRange(cell.row, m_model.fixedCols, cell.row, GetColumnCount() - 1);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        const CPoint pt(lParam);
        if (m_sizing == 1) {
            const int w = pt.x - m_sizeOrigin;
            // A width of 0 hides the column, so unless m_hideCols allows that, the mouse stops at
            // 1.
            SetColumnWidth(m_sizeIndex, std::max(m_hideCols ? 0 : 1, w));
            return 0;
        }
        if (m_sizing == 2) {
            SetRowHeight(m_sizeIndex, std::max(1, pt.y - m_sizeOrigin));
            return 0;
        }
        // The distance must exceed 4 in one direction: 4 pixels are still a click, 5 begin the
        // drag. Moving back does not undo it.
        if (m_drag == 1 && (std::abs(pt.x - m_dragPress.x) > kDragDistance || std::abs(pt.y - m_dragPress.y) > kDragDistance))
            m_drag = 2;
        if (m_drag == 2) {
            CCellID cell = GetCellFromPt(pt);
            // Headings cannot take a drop, so over them there is no drop cell.
            if (cell.IsValid() && (cell.row < m_model.fixedRows || cell.col < m_model.fixedCols)) cell = CCellID();
            // The marks are moved and the grid redrawn just when the mouse enters another cell,
            // not at each movement.
            if (cell != m_dropCell) {
                if (CGridModel::Cell* c = m_model.At(m_dropCell.row, m_dropCell.col)) c->state &= ~GVIS_DROPHILITED;
                if (CGridModel::Cell* c = m_model.At(cell.row, cell.col)) c->state |= GVIS_DROPHILITED;
                m_dropCell = cell;
                Refresh();
            }
            return 0;
        }
        if (m_spanning && (wParam & MK_LBUTTON)) {
            const CCellID cell = GetCellFromPt(pt);
            if (cell.IsValid() && cell.row >= m_model.fixedRows && cell.col >= m_model.fixedCols) SelectSpan(m_anchor, cell);
        }
        break;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_drag) {
            const int drag = m_drag;
            const CCellID grabbed = m_dragCell;
            // If the capture was lost instead, nothing is dropped and EndDrag just clears up.
            if (message == WM_LBUTTONUP) {
                if (drag == 2) {
                    const CCellID at = GetCellFromPt(CPoint(lParam));
                    if (at.IsValid() && at.row >= m_model.fixedRows && at.col >= m_model.fixedCols)
                        DropBlock(at, (wParam & MK_CONTROL) != 0);
                } else {
                    // A plain click on a selected cell: that cell alone.
                    m_anchor = grabbed;
                    SelectSpan(grabbed, grabbed);
                    NotifyParent(GVN_SELCHANGED, grabbed.row, grabbed.col);
                }
                // ReleaseCapture sends WM_CAPTURECHANGED at once, which comes back to this case;
                // with m_drag already 0 it does not end the drag a second time.
                m_drag = 0;
                ReleaseCapture();
            }
            EndDrag();
            return 0;
        }
        if (m_sizing || m_spanning) {
            // Cleared before ReleaseCapture for the same reason as m_drag above.
            m_sizing = 0;
            m_spanning = false;
            if (message == WM_LBUTTONUP) ReleaseCapture();
            Refresh();
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const bool cols = message == WM_HSCROLL;
        LONG& pos = cols ? m_scroll.x : m_scroll.y;
        const int most = MaxScroll(cols);
        const int fixed = cols ? m_model.fixedCols : m_model.fixedRows;
        // A page is the number of scrolling rows or columns that fit at the end of the grid: 10
        // rows with 1 fixed and most = 5 give 4.
        const int page = std::max(1, (cols ? GetColumnCount() : GetRowCount()) - fixed - most);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --pos; break;
        case SB_LINEDOWN: ++pos; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = static_cast<short>(HIWORD(wParam)); break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = most; break;
        default: break;
        }
        // The cases above may overshoot; this one clamp brings the result back into range.
        pos = std::clamp<LONG>(pos, 0, most);
        Refresh();
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const CCellID cell = GetCellFromPt(CPoint(lParam));
        if (cell.IsValid()) EditCell(cell.row, cell.col);
        return 0;
    }
    case WM_KEYDOWN: {
        // Keys that arrived before the editor took the focus are its own.
        if (m_edit) return ::win::SendMessage(m_edit, message, wParam, lParam);
        if (m_drag && wParam == VK_ESCAPE) {
            // Esc gives the drag up: nothing moves.
            EndDrag();
            ReleaseCapture();
            return 0;
        }
        if (!m_focus.IsValid()) return 0;
        CCellID next = m_focus;
        switch (wParam) {
        // The arrows stop at the first cell that is not fixed, and at the last row or column on
        // the other side.
        case VK_LEFT: next.col = std::max(m_model.fixedCols, next.col - 1); break;
        case VK_RIGHT: next.col = std::min(GetColumnCount() - 1, next.col + 1); break;
        case VK_UP: next.row = std::max(m_model.fixedRows, next.row - 1); break;
        case VK_DOWN: next.row = std::min(GetRowCount() - 1, next.row + 1); break;
        case VK_F2:
        case VK_RETURN: EditCell(m_focus.row, m_focus.col); return 0;
        default: return 0;
        }
        // Moves the focus cell alone; the selection and its anchor stay.
        SetFocusCell(next);
        EnsureVisible(next.row, next.col);
        return 0;
    }
    // Typing empties the edit control, not the cell, so Esc still brings back the old text from
    // m_editOld.
    case WM_CHAR:
        if (m_edit) return ::win::SendMessage(m_edit, message, wParam, lParam);
        // Typing on the focus cell starts an edit with that character.
        if (wParam >= 32 && m_focus.IsValid() && EditCell(m_focus.row, m_focus.col)) {
            ::win::SetWindowText(m_edit, "");
            ::win::SendMessage(m_edit, WM_CHAR, wParam, lParam);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // One notch of the wheel is 120 and scrolls 3 rows. Turning it away from the user is
        // positive and scrolls up: from 7, one notch leads to 4.
        m_scroll.y = std::clamp<int>(m_scroll.y - static_cast<short>(HIWORD(wParam)) / 120 * 3, 0, MaxScroll(false));
        Refresh();
        return 0;
    case WM_NCDESTROY:
        // Windows has destroyed the child windows by now, so the edit control's handle must not be
        // used again.
        m_edit = nullptr;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace win
