/*
 * Shows one tool maker's tools as rows with a check box and an editable quantity, and writes the
 * user's changes straight into the catalogue's CatalogTool entries. Each row's item data is the
 * tool's index in that vector, so sorting moves rows without touching the tools, and ToolOfRow
 * leads back from a row to its tool. SetMakerData only sets the pointers; Refresh must follow to
 * rebuild the rows. While m_filling is set, check changes made by the code are not taken for the
 * user's.
 */
#include "tooling/toolroster/ToolSetupListCtrl.h"

#include <cstdlib>

#include "platform/core/Crt.h"
#include "platform/win/System.h"
#include "tooling/toolroster/ResourceIds.h"

namespace toolroster {

using namespace win;

namespace {

struct Column {
    const char* title;
    int width;
};
// The positions here are the column numbers used by SetRowTexts, by CompareRows and for the
// quantity cell, so a reordering has to change all of them.
constexpr Column kColumns[9] = {{"Check", 50}, {"Qty", 50},   {"Shape", 60},  {"Sta.Size", 60},       {"Dim X", 60},
                                {"Dim Y", 60}, {"Dim R", 60}, {"Angles", 90}, {"Die Clearances", 90}};
constexpr int kQtyColumn = 1;

bool EqualsNoCase(const std::string& a, const char* b) { return CString(a.c_str()).CompareNoCase(b) == 0; }

// The leading integer of a text, 0 when there is none; large values stay
// large (above the accepted range) instead of wrapping.
long LeadingInteger(const std::string& text) {
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Stops before the multiplication can overflow: "99999999" ends as 9999999, which is still
        // far above 32000.
        if (v > 1000000) break;
    }
    return v;
}

}  // namespace

BEGIN_MESSAGE_MAP(CToolSetupListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_MESSAGE(res::kCommitEdit, OnCommitEdit)
ON_MESSAGE(res::kHideEdit, OnHideEdit)
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CToolSetupListCtrl::CToolSetupListCtrl() : m_edit("0123456789", false) {}

void CToolSetupListCtrl::Setup() {
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    for (int i = 0; i < 9; ++i) InsertColumn(i, kColumns[i].title, LVCFMT_CENTER, kColumns[i].width);
    // The comparison keeps a header that is already attached to m_header from being subclassed a
    // second time.
    if (CHeaderCtrl* h = GetHeaderCtrl(); h && h != &m_header) m_header.SubclassWindow(h->m_hWnd);
    m_edit.CreateIn(this, ES_NUMBER);
}

// Starts with the maker's first tool maker in name order; without one m_tools is null and the list
// stays empty.
void CToolSetupListCtrl::SetMakerData(MacMfrData* maker) {
    m_maker = maker;
    m_tools = maker && !maker->toolMfrs.empty() ? &maker->toolMfrs.begin()->second : nullptr;
}

// Catalogue values are in inches: 0.5 gives "0.500", or "12.700" in millimetres.
std::string CToolSetupListCtrl::NumberText(float value, int millimetres) {
    return plat::FormatC("%.3f", millimetres ? static_cast<double>(value) * 25.4 : static_cast<double>(value));
}

std::string CToolSetupListCtrl::StationSizeText(const CatalogTool& tool) const {
    if (m_byLetter && m_maker) {
        // The size must equal a key exactly; a size without a letter is shown as a number.
        const auto it = m_maker->stationSizes.find(tool.size);
        if (it != m_maker->stationSizes.end()) return it->second;
    }
    return NumberText(tool.size, m_millimetres);
}

// The set is sorted, so these are the six smallest angles. Fractions are cut off, 22.5 showing as
// 22, and round tools show none.
std::string CToolSetupListCtrl::AngleText(const CatalogTool& tool) {
    if (EqualsNoCase(tool.shape, "Round")) return {};
    std::string text;
    int n = 0;
    for (float a : tool.angles) {
        if (n++ == 6) break;
        if (!text.empty()) text += ' ';
        text += std::to_string(static_cast<int>(a));
    }
    return text;
}

std::string CToolSetupListCtrl::DieClearanceText(const CatalogTool& tool) const {
    std::string text;
    for (float d : tool.dieClearances) text += NumberText(d, m_millimetres) + " ";
    return text;
}

void CToolSetupListCtrl::SetRowTexts(int row, const CatalogTool& t) {
    SetItemText(row, 1, plat::FormatC("%d", t.quantity).c_str());
    SetItemText(row, 2, t.shape.c_str());
    SetItemText(row, 3, StationSizeText(t).c_str());
    const float dims[3] = {t.dimX, t.dimY, t.dimZ};
    // A dimension of zero or less leaves its cell blank. The temporary text lives until the call
    // ends, so passing its c_str() is valid.
    for (int i = 0; i < 3; ++i) SetItemText(row, 4 + i, dims[i] > 0 ? NumberText(dims[i], m_millimetres).c_str() : "");
    SetItemText(row, 7, AngleText(t).c_str());
    SetItemText(row, 8, DieClearanceText(t).c_str());
}

// Row and index differ once the list is sorted, so the tool is looked up by item data and never by
// row number.
CatalogTool* CToolSetupListCtrl::ToolOfRow(int row) const {
    if (!m_tools || row < 0 || row >= GetItemCount()) return nullptr;
    const std::size_t index = static_cast<std::size_t>(GetItemData(row));
    return index < m_tools->size() ? &(*m_tools)[index] : nullptr;
}

void CToolSetupListCtrl::Refresh() {
    // An entry open over a row that goes away is dropped.
    if (m_edit.Visible()) m_edit.Hide();
    m_editRow = -1;
    m_rejectPending = 0;
    // Inserting rows and setting their checks raises item-changed notifications, which
    // OnItemChanged must ignore until the rows are complete.
    m_filling = true;
    DeleteAllItems();
    if (m_tools) {
        for (std::size_t i = 0; i < m_tools->size(); ++i) {
            const CatalogTool& t = (*m_tools)[i];
            const int row = InsertItem(LVIF_TEXT | LVIF_PARAM, static_cast<int>(i), "", 0, 0, 0, static_cast<LPARAM>(i));
            SetCheck(row, t.checked);
            SetRowTexts(row, t);
        }
    }
    m_filling = false;
    // Rows were inserted in catalogue order, so the last chosen sort is applied again.
    if (m_tools && m_sortColumn >= 0) Sort(m_sortColumn, m_ascending != 0);
}

// 0 for none checked, 1 for all, 2 for some, which are the values of a three-state check box: one
// of three tools checked gives 2. An empty list gives 0.
int CToolSetupListCtrl::CheckState() const {
    if (!m_tools || m_tools->empty()) return 0;
    std::size_t checked = 0;
    for (const CatalogTool& t : *m_tools) checked += t.checked ? 1 : 0;
    return checked == 0 ? 0 : checked == m_tools->size() ? 1 : 2;
}

// Any state other than 0 checks everything. Rows and tools are both set here because OnItemChanged
// is held off; the buttons are then updated once instead of once per row.
void CToolSetupListCtrl::CheckAll(int state) {
    m_filling = true;
    for (int row = 0; row < GetItemCount(); ++row) SetCheck(row, state != 0);
    if (m_tools)
        for (CatalogTool& t : *m_tools) t.checked = state != 0;
    m_filling = false;
    UpdateButtons();
}

void CToolSetupListCtrl::UpdateButtons() {
    const int state = CheckState();
    if (m_checkAll && m_checkAll->m_hWnd) m_checkAll->SetCheck(state);
    if (m_dieButton && m_dieButton->m_hWnd) m_dieButton->EnableWindow(state != 0);
}

// The list passes item data, so a and b are tool indices, not rows. Descending order negates the
// result.
int CToolSetupListCtrl::CompareRows(LPARAM a, LPARAM b, LPARAM self) {
    auto* list = reinterpret_cast<CToolSetupListCtrl*>(self);
    const CatalogTool& x = (*list->m_tools)[static_cast<std::size_t>(a)];
    const CatalogTool& y = (*list->m_tools)[static_cast<std::size_t>(b)];
    auto order = [](auto u, auto v) { return u < v ? -1 : v < u ? 1 : 0; };
    int r = 0;
    switch (list->m_sortColumn) {
    case 1: r = order(x.quantity, y.quantity); break;
    case 2:
        // CompareString gives 1, 2 or 3; taking off CSTR_EQUAL, which is 2, makes that -1, 0 or 1.
        r = CompareString(LOCALE_USER_DEFAULT, 0, x.shape.c_str(), -1, y.shape.c_str(), -1) - CSTR_EQUAL;
        break;
    case 3: r = order(x.size, y.size); break;
    case 4: r = order(x.dimX, y.dimX); break;
    case 5: r = order(x.dimY, y.dimY); break;
    case 6: r = order(x.dimZ, y.dimZ); break;
    // The angle and die clearance columns have no order of their own, so their rows compare equal.
    default: r = 0; break;
    }
    return list->m_ascending ? r : -r;
}

// Column 0, the check boxes, is not sortable. The choice is remembered even without tools, for the
// next Refresh.
void CToolSetupListCtrl::Sort(int column, bool ascending) {
    if (column <= 0 || column >= 9) return;
    m_sortColumn = column;
    m_ascending = ascending ? 1 : 0;
    if (m_header.m_hWnd) m_header.SetSortArrow(column, ascending);
    if (m_tools) SortItems(&CompareRows, reinterpret_cast<DWORD_PTR>(this));
}

void CToolSetupListCtrl::OnItemChanged(NMHDR* hdr, LRESULT* result) {
    *result = 0;
    auto* lv = reinterpret_cast<NMLISTVIEW*>(hdr);
    if (m_filling || !(lv->uChanged & LVIF_STATE)) return;
    // The state image holds the check box; changes of selection or focus leave it alone and end
    // here.
    if (((lv->uOldState ^ lv->uNewState) & LVIS_STATEIMAGEMASK) == 0) return;
    if (CatalogTool* t = ToolOfRow(lv->iItem)) t->checked = GetCheck(lv->iItem) != FALSE;
    UpdateButtons();
}

void CToolSetupListCtrl::OpenEdit(int row) {
    const CatalogTool* t = ToolOfRow(row);
    if (!t) return;
    // Scrolling comes first because the cell's rectangle depends on the scroll position.
    EnsureVisible(row, FALSE);
    CRect cell;
    if (!GetSubItemRect(row, kQtyColumn, LVIR_LABEL, cell)) return;
    m_editRow = row;
    m_edit.OpenAt(cell, plat::FormatC("%d", t->quantity));
}

void CToolSetupListCtrl::OnClick(NMHDR* hdr, LRESULT* result) {
    *result = 0;
    auto* a = reinterpret_cast<NMITEMACTIVATE*>(hdr);
    // After a rejected quantity, clicks open no other cell until a valid one is committed or the
    // list is refreshed.
    if (a->iItem < 0 || a->iSubItem != kQtyColumn || !m_tools || m_rejectPending) return;
    OpenEdit(a->iItem);
}

// "250" is stored; "0", "40000" and an empty text are refused with a message and leave the old
// quantity. A commit that arrives when the entry is already hidden does nothing.
LRESULT CToolSetupListCtrl::OnCommitEdit(WPARAM, LPARAM) {
    if (!m_tools || !m_edit.Visible()) return 0;
    CatalogTool* t = ToolOfRow(m_editRow);
    if (!t) {
        m_edit.Hide();
        return 0;
    }
    const long v = LeadingInteger(m_edit.Text());
    if (v >= 1 && v <= 32000) {
        m_rejectPending = 0;
        m_edit.Hide();
        t->quantity = static_cast<int>(v);
        SetItemText(m_editRow, kQtyColumn, plat::FormatC("%d", t->quantity).c_str());
        return 0;
    }
    m_rejectPending = 1;
    CString text;
    text.LoadString(res::kQuantityRange);
    MessageBox(text.GetString(), nullptr, MB_OK);
    // Messages are handled while the box is open, so the list window may be gone by now. The entry
    // reopens with the stored quantity, not the refused text.
    if (m_hWnd && IsWindow(m_hWnd)) OpenEdit(m_editRow);
    return 0;
}

LRESULT CToolSetupListCtrl::OnHideEdit(WPARAM, LPARAM) {
    if (m_edit.Visible()) m_edit.Hide();
    return 0;
}

// The entry sits at a fixed place over its cell and would not follow the rows, so each way of
// scrolling closes it first.
void CToolSetupListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    OnHideEdit(0, 0);
    CListCtrl::OnVScroll(code, pos, bar);
}

void CToolSetupListCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    OnHideEdit(0, 0);
    CListCtrl::OnHScroll(code, pos, bar);
}

BOOL CToolSetupListCtrl::OnMouseWheel(UINT flags, short delta, CPoint pt) {
    OnHideEdit(0, 0);
    return CListCtrl::OnMouseWheel(flags, delta, pt);
}

void CToolSetupListCtrl::OnColumnClick(NMHDR* hdr, LRESULT* result) {
    *result = 0;
    const int c = reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem;
    // A new column starts ascending, and another click on the same one reverses it. A click on
    // column 0 changes nothing, as Sort returns before storing it.
    const bool ascending = c != m_sortColumn ? true : m_ascending == 0;
    Sort(c, ascending);
}

}  // namespace toolroster
