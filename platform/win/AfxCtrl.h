// The class library's wrappers of the common controls: CListCtrl and
// CHeaderCtrl over the list view and header windows (CommCtrl.h),
// CCheckListBox over an owner-drawn list box, and CImageList. An
// owner-drawn header or list reaches its object's DrawItem by reflection.
#pragma once

#include <vector>

#include "platform/core/CString.h"
#include "platform/win/AfxGdi.h"
#include "platform/win/AfxWnd.h"
#include "platform/win/CommCtrl.h"

namespace win {

// Owns one image list handle and destroys it with the object. Copying is deleted because two
// owners would destroy the same handle.
class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList() { DeleteImageList(); }
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
        // Frees an earlier list, so Create may be called again. If the new one cannot be made, the
        // object is left empty and not with the old list.
        DeleteImageList();
        m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
        return m_hImageList != nullptr;
    }
    // From a bitmap resource of the current resource module (then any other).
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
        DeleteImageList();
        // The bitmap is cut into images cx pixels wide, and pixels of the mask colour become
        // transparent.
        m_hImageList = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(bitmapId), cx, grow, mask);
        return m_hImageList != nullptr;
    }
    int Add(CBitmap* bitmap, CBitmap* mask) {
        // A null object is passed on as a null handle, which for the mask means that none is
        // supplied. The result is the index of the first new image, or -1 on failure.
        return ImageList_Add(m_hImageList, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr,
                             mask ? static_cast<HBITMAP>(*mask) : nullptr);
    }
    int Add(CBitmap* bitmap, COLORREF mask) {
        // The mask is made from the pixels of the given colour, so no second bitmap is needed.
        return ImageList_AddMasked(m_hImageList, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, mask);
    }
    // Images after the removed one move down by one, so image indexes stored elsewhere, such as in
    // list items, may need adjusting.
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    BOOL Draw(CDC* dc, int index, POINT pt, UINT style) {
        return dc ? ImageList_Draw(m_hImageList, index, dc->m_hDC, pt.x, pt.y, style) : FALSE;
    }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    COLORREF SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    BOOL DeleteImageList() {
        if (!m_hImageList) return FALSE;
        ImageList_Destroy(m_hImageList);
        // Cleared so that a later Create or the destructor does not destroy the same list twice.
        m_hImageList = nullptr;
        return TRUE;
    }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // Lends the handle; the object still owns it, so the caller must not destroy it or use it
    // after the object is gone.
    operator HIMAGELIST() const { return m_hImageList; }  // NOLINT

    HIMAGELIST m_hImageList = nullptr;
};

// A list box with a check box before every item: the object draws the
// items (owner-drawn, by reflection) and keeps the check states in step
// with inserts and deletes. A click on a check box, or Space on the
// selected item, changes it and tells the parent CLBN_CHKCHANGE.
inline constexpr UINT CLBN_CHKCHANGE = 40;

// Row i of the list box belongs to m_states[i]. The methods that take an index check it against
// that vector: setters ignore a bad index, and getters answer 0 or FALSE.
class CCheckListBox : public CListBox {
public:
    // Adds LBS_OWNERDRAWFIXED | LBS_HASSTRINGS.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // BS_AUTOCHECKBOX (the default), BS_AUTO3STATE, BS_CHECKBOX or BS_3STATE;
    // the plain styles leave a click to the program.
    void SetCheckStyle(UINT style) { m_checkStyle = style; }
    UINT GetCheckStyle() const { return m_checkStyle; }
    // Takes 0 for clear, 1 for checked and 2 for undetermined, stored without a range check. It
    // works on disabled items too and does not notify the parent, so a CLBN_CHKCHANGE handler can
    // call it without causing another notice.
    void SetCheck(int index, int check);
    int GetCheck(int index) const;
    // Disabling greys the item and stops clicks and Space from changing its check; the check
    // itself is kept.
    void Enable(int index, BOOL enabled = TRUE);
    BOOL IsEnabled(int index) const;
    // Where an item's check box is, in client coordinates.
    CRect CheckRect(int index) const;

protected:
    // An override has to paint the whole row, background, box and text, since nothing is painted
    // before or after it.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    // Claims both draw and measure messages unconditionally; unlike the list view and header
    // classes, it has no way back to the parent's drawing.
    BOOL ReflectOwnerDraw(UINT message, LPARAM lParam, LRESULT* result) override;
    // Keeps m_states in step with the strings and turns clicks and Space into Toggle. An override
    // must pass the list box messages on to this version, or checks would end up on the wrong
    // rows.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The defaults are what a newly inserted row gets: unchecked and enabled.
    struct ItemState {
        int check = 0;
        bool enabled = true;
    };
    // The path for user input only: it respects the enabled flag and the check style, then
    // notifies the parent.
    void Toggle(int index);
    std::vector<ItemState> m_states;
    UINT m_checkStyle = BS_AUTOCHECKBOX;
};

class CHeaderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    // The item's mask must name the fields that are filled in. The result is the new index, or -1
    // on failure.
    int InsertItem(int pos, HDITEM* item) {
        return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
    }
    BOOL DeleteItem(int pos) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(pos))); }
    // The caller sets the mask to the fields wanted and, for text, supplies the buffer and its
    // size.
    BOOL GetItem(int pos, HDITEM* item) const {
        return static_cast<BOOL>(SendMessage(HDM_GETITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int pos, HDITEM* item) {
        return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
    }
    BOOL GetItemRect(int pos, LPRECT rect) const {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(rect)));
    }
    // The caller fills in the point; the control writes the flags and the item index back into the
    // same structure.
    int HitTest(HDHITTESTINFO* info) const { return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // Owner-drawn items (HDF_OWNERDRAW) are drawn here.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    // Returns TRUE only if an override of DrawItem did the work; any other message, or the base
    // DrawItem, gives FALSE.
    BOOL ReflectOwnerDraw(UINT message, LPARAM lParam, LRESULT* result) override;

private:
    // Carries the answer from the base DrawItem back to ReflectOwnerDraw, and has meaning only
    // during that call.
    bool m_defaultDraw = false;
};

// Holds no copy of rows or columns: each query asks the control, so the window must exist before
// these methods are of use.
class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Columns.
    int InsertColumn(int col, const LVCOLUMN* column) {
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
    }
    // A negative width or subItem means not given, and the field is left out of the message.
    int InsertColumn(int col, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int col) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(col))); }
    BOOL GetColumn(int col, LVCOLUMN* column) const {
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
    }
    BOOL SetColumn(int col, const LVCOLUMN* column) {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
    }
    int GetColumnWidth(int col) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col))); }
    BOOL SetColumnWidth(int col, int cx) {
        // The width travels in the low 16 bits of lParam, so 120 is sent as 0x0078.
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), MAKELPARAM(static_cast<WORD>(cx), 0)));
    }
    CHeaderCtrl* GetHeaderCtrl();

    // Items.
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // For an ordinary list this only reserves room for rows to come; for an LVS_OWNERDATA list it
    // sets the number of rows.
    BOOL SetItemCount(int n) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(n))); }
    // The wanted row is in the structure's iItem. Use the returned index afterwards, since a
    // sorted list may place the item elsewhere; -1 means failure.
    int InsertItem(const LVITEM* item) { return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item))); }
    int InsertItem(int item, LPCSTR text);
    int InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM data);
    BOOL DeleteItem(int item) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // The caller sets iItem, iSubItem and the mask first; only the fields named in the mask are
    // filled.
    BOOL GetItem(LVITEM* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const LVITEM* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPSTR buf, int size) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const {
        // Only the bits named in mask come back, so a single flag can be tested without further
        // masking.
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
    }
    int GetNextItem(int item, int flags) const {
        // The search begins after item, so -1 starts at the first row; -1 as the result means no
        // further match.
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(static_cast<std::intptr_t>(item)), flags));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // Selected items in order: the position is the next index + 1 (0 ends).
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    int SetSelectionMark(int item) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, item)); }
    BOOL SetCheck(int item, BOOL check = TRUE) {
        // The check box is a state image: number 1 is clear and 2 is ticked, so TRUE writes 2 <<
        // 12 = 0x2000 under the mask 0xF000. The list needs LVS_EX_CHECKBOXES for the boxes to
        // appear.
        return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    // A row without a state image has number 0 and so counts as unchecked.
    BOOL GetCheck(int item) const { return GetItemState(item, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2); }
    int FindItem(LVFINDINFO* info, int start = -1) const {
        // As in GetNextItem, the row given as start is itself left out, and -1 searches from the
        // beginning.
        return static_cast<int>(SendMessage(LVM_FINDITEM, static_cast<WPARAM>(static_cast<std::intptr_t>(start)), reinterpret_cast<LPARAM>(info)));
    }

    // Styles, sorting, geometry, scrolling.
    DWORD SetExtendedStyle(DWORD style) {
        // The zero in wParam is the mask, and zero means all styles: whatever is missing from
        // style is switched off. To add one, combine it with GetExtendedStyle first.
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
        // The callback gets the data values of two items, not their indexes, so each item needs
        // useful data (SetItemData) before the sort. The data argument is passed to the callback
        // as its third parameter.
        return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(compare)));
    }
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;
    int HitTest(CPoint pt, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    int SubItemHitTest(LPLVHITTESTINFO info) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    BOOL EnsureVisible(int item, BOOL partialOk) {
        // With partialOk set, a row that already shows in part is not scrolled.
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk));
    }
    BOOL Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    // Both first and last are part of the range.
    BOOL RedrawItems(int first, int last) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
    BOOL SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
    BOOL SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
    BOOL SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c))); }

    // Owner-drawn rows (LVS_OWNERDRAWFIXED) are drawn here.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    // Like DrawItem, the base version leaves the message to the parent, so an override sets the
    // row height without calling it.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    BOOL ReflectOwnerDraw(UINT message, LPARAM lParam, LRESULT* result) override;

private:
    CHeaderCtrl m_headerTemp;  // stands for a header no object is tied to
    // Set by the base DrawItem and MeasureItem alike, and cleared by ReflectOwnerDraw before it
    // calls either.
    bool m_defaultDraw = false;
};

}  // namespace win
