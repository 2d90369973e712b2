// The grid control of the kit (CGridCtrl): rows and columns of text cells
// with fixed heading rows and columns, cell states, a focus cell and an
// in-place editor. With drag and drop on, the selected block is dragged
// by one of its cells and dropped so that cell lands under the mouse: its
// texts move there (with Ctrl held they are copied). The cells live in a
// model of their own (CGridModel);
// the window draws it with GDI. The in-place editor is an edit window of
// the layer: each character passes the grid's ValidateEditChar (a refusal
// beeps and types nothing), Enter and Tab commit, Esc puts the old text
// back.
#pragma once

#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/win/AfxWnd.h"
#include "platform/win/CommCtrl.h"  // CLR_DEFAULT

namespace win {

inline constexpr UINT GVIS_FOCUSED = 0x0001;
inline constexpr UINT GVIS_SELECTED = 0x0002;
inline constexpr UINT GVIS_DROPHILITED = 0x0004;
inline constexpr UINT GVIS_READONLY = 0x0008;
inline constexpr UINT GVIS_FIXED = 0x0010;
inline constexpr UINT GVIS_FIXEDROW = 0x0020;
inline constexpr UINT GVIS_FIXEDCOL = 0x0040;
inline constexpr UINT GVIS_MODIFIED = 0x0080;
inline constexpr UINT GVIF_TEXT = 0x0001;
inline constexpr UINT GVIF_STATE = 0x0004;
inline constexpr UINT GVIF_FORMAT = 0x0040;
inline constexpr UINT GVIF_BKCLR = 0x0080;
inline constexpr UINT GVS_DEFAULT = 0;
inline constexpr UINT GVS_HEADER = 1;
inline constexpr UINT GVS_DATA = 2;
inline constexpr UINT GVS_BOTH = 3;
inline constexpr UINT GVN_BEGINLABELEDIT = 0u - 105u;
inline constexpr UINT GVN_ENDLABELEDIT = 0u - 106u;
inline constexpr UINT GVN_SELCHANGED = 0u - 101u;

class CCellID {
public:
    CCellID(int r = -1, int c = -1) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
    int row, col;
};

struct GV_ITEM {
    int row = 0, col = 0;
    UINT mask = 0;
    UINT nState = 0;
    UINT nFormat = 0;
    CString strText;
    COLORREF crBkClr = CLR_DEFAULT;
};

struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow = -1;
    int iColumn = -1;
};

// The cells and their sizes, without a window.
class CGridModel {
public:
    struct Cell {
        std::string text;
        UINT state = 0;
        UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
        COLORREF bk = CLR_DEFAULT;
    };
    int Rows() const { return static_cast<int>(cells_.size()); }
    int Cols() const { return cols_; }
    bool Valid(int r, int c) const { return r >= 0 && r < Rows() && c >= 0 && c < cols_; }
    void SetRows(int n);
    void SetCols(int n);
    int InsertRow(int at);
    int InsertCol(int at);
    bool DeleteRow(int r);
    bool DeleteCol(int c);
    Cell* At(int r, int c) { return Valid(r, c) ? &cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] : nullptr; }
    const Cell* At(int r, int c) const { return Valid(r, c) ? &cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] : nullptr; }
    std::vector<int> widths;
    std::vector<int> heights;
    int fixedRows = 0, fixedCols = 0;

private:
    std::vector<std::vector<Cell>> cells_;
    int cols_ = 0;
};

class CGridCtrl : public CWnd {
public:
    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);

    BOOL SetRowCount(int n = 10);
    BOOL SetColumnCount(int n = 10);
    int GetRowCount() const { return m_model.Rows(); }
    int GetColumnCount() const { return m_model.Cols(); }
    BOOL SetFixedRowCount(int n = 1);
    BOOL SetFixedColumnCount(int n = 1);
    int GetFixedRowCount() const { return m_model.fixedRows; }
    int GetFixedColumnCount() const { return m_model.fixedCols; }
    BOOL SetItem(const GV_ITEM* item);
    BOOL GetItem(GV_ITEM* item) const;
    BOOL SetItemText(int row, int col, LPCSTR text);
    CString GetItemText(int row, int col) const;
    BOOL SetItemState(int row, int col, UINT state);
    UINT GetItemState(int row, int col) const;
    BOOL SetItemFormat(int row, int col, UINT format);
    BOOL SetItemBkColour(int row, int col, COLORREF c = CLR_DEFAULT);
    CCellID GetFocusCell() const { return m_focus; }
    CCellID SetFocusCell(CCellID cell);
    CCellID SetFocusCell(int row, int col) { return SetFocusCell(CCellID(row, col)); }
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint = FALSE);
    int InsertRow(LPCSTR heading, int row = -1);
    int InsertColumn(LPCSTR heading, UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int col = -1);
    BOOL DeleteRow(int row);
    BOOL DeleteColumn(int col);
    void DeleteAllItems();
    BOOL SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;
    BOOL SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    void AutoSizeColumns(UINT flags = GVS_DEFAULT);
    void AutoSizeColumn(int col, UINT flags = GVS_DEFAULT);
    BOOL GetCellRect(int row, int col, LPRECT rect) const;
    CCellID GetCellFromPt(CPoint pt) const;
    void EnsureVisible(int row, int col);
    void Refresh() { if (m_hWnd) Invalidate(); }

    // Settings.
    void SetEditable(BOOL on = TRUE) { m_editable = on; }
    BOOL IsEditable() const { return m_editable; }
    void SetVirtualMode(BOOL on = TRUE) { m_virtual = on; }
    void SetHeaderSort(BOOL on = TRUE) { m_headerSort = on; }
    void SetDragAndDrop(BOOL on = TRUE) { m_dragDrop = on; }
    BOOL GetDragAndDrop() const { return m_dragDrop; }
    void SetListMode(BOOL on = TRUE) { m_listMode = on; }
    void SetSingleRowSelection(BOOL on = TRUE) { m_singleRow = on; }
    void SetFixedRowSelection(BOOL on = TRUE) { m_fixedRowSel = on; }
    void SetTrackFocusCell(BOOL on = TRUE) { m_trackFocus = on; }
    void SetFrameFocusCell(BOOL on = TRUE) { m_frameFocus = on; }
    // A drag on a heading's border resizes its column (row); with hiding
    // allowed a column may be narrowed to nothing.
    void SetColumnResize(BOOL on = TRUE) { m_colResize = on; }
    void SetRowResize(BOOL on = TRUE) { m_rowResize = on; }
    void SetHiddenColUnhide(BOOL on = TRUE) { m_hideCols = on; }
    // Several columns may be selected (a drag or Shift with a click spans them).
    void SetSingleColSelection(BOOL on = TRUE) { m_singleCol = on; }
    // A click on a fixed column's cell selects its row.
    void SetFixedColumnSelection(BOOL on = TRUE) { m_fixedColSel = on; }
    void SetAutoSizeStyle(UINT style = GVS_BOTH) { m_autoSize = style; }
    void SetTextBkColor(COLORREF c) { m_bkDefault = c; }
    COLORREF GetTextBkColor() const { return m_bkDefault; }
    void SetFixedBkColor(COLORREF c) { m_bkFixed = c; }

    // The in-place editor: each typed character is offered here first.
    virtual BOOL ValidateEditChar(int row, int col, UINT ch);
    BOOL EditCell(int row, int col);
    // Ends the edit: keeps the typed text, or puts the old one back.
    void EndEditing(BOOL keep);
    HWND GetEditWnd() const { return m_edit; }

    const CGridModel& Model() const { return m_model; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint();
    // Scroll bars for the rows and columns the window cannot show.
    void UpdateScrollBars();
    int MaxScroll(bool cols) const;
    void SelectSpan(CCellID from, CCellID to);
    // The column (row) whose right (bottom) heading border lies under pt, or -1.
    int BorderAt(CPoint pt, bool cols) const;
    // The selected block as rows r0..r1 and columns c0..c1; false when no
    // cell is selected or the selection is not one rectangle.
    bool SelectedBlock(int* r0, int* c0, int* r1, int* c1) const;
    // Drops the dragged block so that its grabbed cell lands on `at`:
    // false, changing nothing, when a cell of the block would fall off the
    // grid, on a fixed cell or on a read-only one.
    bool DropBlock(CCellID at, bool copy);
    void EndDrag();
    void NotifyParent(UINT code, int row, int col);
    static LRESULT EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

    CGridModel m_model;
    CCellID m_focus;
    BOOL m_editable = TRUE, m_virtual = FALSE, m_headerSort = FALSE, m_dragDrop = FALSE, m_listMode = FALSE;
    BOOL m_singleRow = FALSE, m_fixedRowSel = TRUE, m_trackFocus = TRUE, m_frameFocus = TRUE;
    BOOL m_colResize = TRUE, m_rowResize = TRUE, m_hideCols = FALSE, m_singleCol = FALSE, m_fixedColSel = TRUE;
    // The mouse: a border being dragged (1 a column's, 2 a row's) or a
    // selection being spanned from its anchor.
    int m_sizing = 0, m_sizeIndex = -1, m_sizeOrigin = 0;
    bool m_spanning = false;
    CCellID m_anchor;
    // A press on a selected cell with drag and drop on: 1 until the mouse
    // has moved far enough to be a drag, 2 while dragging. The block's
    // grabbed cell, where the press was, and the cell under the mouse.
    int m_drag = 0;
    CCellID m_dragCell, m_dropCell;
    CPoint m_dragPress;
    UINT m_autoSize = GVS_BOTH;
    COLORREF m_bkDefault = RGB(255, 255, 255);
    COLORREF m_bkFixed = RGB(212, 208, 200);
    CPoint m_scroll;  // first shown non-fixed row and column
    HWND m_edit = nullptr;
    WNDPROC m_editSuper = nullptr;
    CCellID m_editCell;
    std::string m_editOld;
    int m_defaultWidth = 64;
    int m_defaultHeight = 20;
};

}  // namespace win
