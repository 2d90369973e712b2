/*
 * Lets the user pick and edit die clearances in a checkbox list, then writes the ticked ones to
 * the checked catalogue tools or to a single tool. OnInitDialog hands the maker's data to the
 * list, whose rows carry the index of their value as item data. A click in the value column opens
 * one shared edit, and Commit turns its text into a changed, new or deleted value. Maker values
 * are edited in place, while a tool's values are a copy that reaches the tool in OnOK. Init has to
 * come before DoModal.
 */
#include "tooling/toolroster/DieClearance.h"

#include <charconv>
#include <cmath>

#include "platform/core/Crt.h"
#include "tooling/toolroster/ResourceIds.h"

namespace toolroster {

using namespace win;

namespace {

// Closer values count as the same, measured in stored inches: 0.200 and 0.202 mm differ by about
// 0.00008 and match, 0.200 and 0.203 mm by about 0.00012 and do not.
constexpr float kSame = 0.0001f;
constexpr int kValueColumn = 1;

CString LoadText(unsigned id) {
    CString s;
    s.LoadString(id);
    return s;
}

// The leading number of a text of digits and points.
double LeadingNumber(const std::string& text) {
    // Fixed format takes no exponent, and the decimal point does not depend on the locale. Parsing
    // stops at the first character that does not fit, so 1.2.3 gives 1.2, and a lone point gives
    // 0.
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    return r.ec == std::errc() ? v : 0.0;
}

}  // namespace

// ---- the list ----

BEGIN_MESSAGE_MAP(CDiesListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(res::kCommitEdit, OnCommitEdit)
END_MESSAGE_MAP()

CDiesListCtrl::CDiesListCtrl() : m_edit("0123456789.", true) {}

void CDiesListCtrl::Setup() {
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    InsertColumn(0, LoadText(res::kCheckTitle).GetString(), LVCFMT_CENTER, 100);
    InsertColumn(1, LoadText(res::kValueTitle).GetString(), LVCFMT_CENTER, 100);
    m_edit.CreateIn(this);
}

// Copies at most six values of the tool, but keeps a pointer to the maker's data, which must
// outlive the list's use of it. A null tool leaves just the maker's rows.
void CDiesListCtrl::Init(MacMfrData* maker, const Tool* tool, int millimetres) {
    m_maker = maker;
    m_millimetres = millimetres;
    m_toolValues.clear();
    if (tool)
        for (int i = 0; i < tool->dieCount && i < 6; ++i) m_toolValues.push_back(tool->dieClearances[i]);
}

std::string CDiesListCtrl::Text(float value) const {
    // Values are stored in inches and converted for display alone: 0.01 shows as 0.254 in
    // millimetres.
    return plat::FormatC("%.3f", m_millimetres ? static_cast<double>(value) * 25.4 : static_cast<double>(value));
}

void CDiesListCtrl::Fill() {
    DeleteAllItems();
    int row = 0;
    for (std::size_t i = 0; i < m_toolValues.size(); ++i, ++row) {
        InsertItem(LVIF_TEXT | LVIF_PARAM, row, "", 0, 0, 0, static_cast<LPARAM>(kToolValue | i));
        SetItemText(row, kValueColumn, Text(m_toolValues[i]).c_str());
        SetCheck(row, TRUE);
    }
    if (!m_maker) return;
    for (std::size_t i = 0; i < m_maker->dieClearances.size(); ++i, ++row) {
        InsertItem(LVIF_TEXT | LVIF_PARAM, row, "", 0, 0, 0, static_cast<LPARAM>(i));
        SetItemText(row, kValueColumn, Text(m_maker->dieClearances[i]).c_str());
        SetCheck(row, FALSE);
    }
}

float CDiesListCtrl::RowValue(int row) const {
    const std::uint32_t i = RowIndex(row);
    if (IsToolRow(row)) return i < m_toolValues.size() ? m_toolValues[i] : 0.0f;
    return m_maker && i < m_maker->dieClearances.size() ? m_maker->dieClearances[i] : 0.0f;
}

void CDiesListCtrl::OpenEdit(int row) {
    CRect cell;
    if (row >= 0) {
        if (!GetSubItemRect(row, kValueColumn, LVIR_LABEL, cell)) return;
        // Tells Commit where the text goes: a row number for an existing value, -1 for a new one.
        m_editRow = row;
        m_edit.OpenAt(cell, Text(RowValue(row)));
        return;
    }
    // A new value: the cell of the row after the last one.
    CRect column;
    GetHeaderCtrl()->GetItemRect(kValueColumn, &column);
    const int n = GetItemCount();
    if (n > 0) {
        GetSubItemRect(n - 1, kValueColumn, LVIR_LABEL, cell);
        cell.top += cell.Height();
        cell.bottom += cell.Height();
    } else {
        cell = CRect(column.left, column.bottom, column.right, column.bottom + column.Height());
    }
    m_editRow = -1;
    m_edit.OpenAt(cell, "0.000");
}

void CDiesListCtrl::OnLButtonDown(UINT flags, CPoint p) {
    CListCtrl::OnLButtonDown(flags, p);
    if (!m_maker) return;
    LVHITTESTINFO info;
    info.pt = p;
    const int row = SubItemHitTest(&info);
    if (row >= 0) {
        if (info.iSubItem == kValueColumn) OpenEdit(row);
        return;
    }
    // A click below the rows hits no item, so the column is recognised by the left and right edges
    // of its header.
    CRect column;
    if (!GetHeaderCtrl()->GetItemRect(kValueColumn, &column) || p.x < column.left || p.x >= column.right) return;
    if (p.y <= column.bottom) return;  // on the header
    OpenEdit(-1);
}

LRESULT CDiesListCtrl::OnCommitEdit(WPARAM, LPARAM) {
    if (m_edit.Visible()) Commit();
    return 0;
}

void CDiesListCtrl::DeleteRow(int row) {
    const bool tool = IsToolRow(row);
    const std::uint32_t index = RowIndex(row);
    std::vector<float>& values = tool ? m_toolValues : m_maker->dieClearances;
    if (index >= values.size()) return;
    values.erase(values.begin() + index);
    DeleteItem(row);
    // Indexes behind the erased value moved down by one, and the rows must follow. With maker
    // indexes 0, 1, 2 and 1 deleted, the row holding 2 gets 1. Rows of the other kind point into
    // the other vector and stay as they are.
    for (int r = row; r < GetItemCount(); ++r) {
        if (IsToolRow(r) != tool) continue;
        const std::uint32_t i = RowIndex(r) - 1;
        SetItemData(r, tool ? (kToolValue | i) : i);
    }
}

void CDiesListCtrl::Commit() {
    // Hidden first: the message boxes and focus changes below must not commit twice.
    const std::string text = m_edit.Text();
    const int row = m_editRow;
    m_edit.Hide();
    m_editRow = -1;
    if (!m_maker) return;
    // Emptying the edit of an existing row deletes its value; an empty new value is dropped.
    if (text.empty()) {
        if (row >= 0 && row < GetItemCount()) DeleteRow(row);
        return;
    }
    double typed = LeadingNumber(text);
    // The text is in the displayed unit: 0.2 typed in millimetres is kept as about 0.00787.
    if (m_millimetres) typed /= 25.4;
    const float value = static_cast<float>(typed);
    m_edit.SetText(Text(value));
    for (float v : m_maker->dieClearances)
        if (std::fabs(v - value) < kSame) return;
    if (row < 0) {
        m_maker->dieClearances.push_back(value);
        const int at = GetItemCount();
        // Maker rows come last, so a value pushed at the end of the vector belongs in the last
        // row. It starts unchecked and reaches no tool until the user ticks it.
        InsertItem(LVIF_TEXT | LVIF_PARAM, at, "", 0, 0, 0,
                   static_cast<LPARAM>(m_maker->dieClearances.size() - 1));
        SetItemText(at, kValueColumn, Text(value).c_str());
        SetCheck(at, FALSE);
        return;
    }
    if (row >= GetItemCount()) return;
    const std::uint32_t i = RowIndex(row);
    if (IsToolRow(row)) m_toolValues[i] = value;
    else m_maker->dieClearances[i] = value;
    SetItemText(row, kValueColumn, Text(value).c_str());
}

// ---- the dialog ----

CDieClearance::CDieClearance(CWnd* parent, int mode) : CDialog(res::kDieClearanceDialog, parent), m_mode(mode) {}

bool CDieClearance::Init(MacMfrData* maker, std::vector<CatalogTool>* tools, int millimetres) {
    if (m_mode != 0) return false;
    m_maker = maker;
    m_tools = tools;
    m_millimetres = millimetres;
    return true;
}

bool CDieClearance::Init(MacMfrData* maker, Tool* tool, int millimetres) {
    if (m_mode != 1) return false;
    m_maker = maker;
    m_tool = tool;
    m_millimetres = millimetres;
    return true;
}

INT_PTR CDieClearance::DoModal() {
    res::LinkResources();
    // Registers the list view class, which must exist before a dialog with such a control is
    // created.
    InitCommonControls();
    return CDialog::DoModal();
}

BOOL CDieClearance::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(res::kDieButton, this);
    m_list.Setup();
    SetWindowText(LoadText(res::kDieCaption).GetString());
    SetDlgItemText(IDOK, LoadText(res::kApplyText).GetString());
    SetDlgItemText(IDCANCEL, LoadText(res::kCancelText).GetString());
    if (m_mode == 0 || m_mode == 1) {
        m_list.Init(m_maker, m_mode == 1 ? m_tool : nullptr, m_millimetres);
        m_list.Fill();
    } else {
        m_list.Init(nullptr, nullptr, m_millimetres);
    }
    return TRUE;
}

void CDieClearance::OnOK() {
    // An edit still open is committed before the rows are read; SendMessage returns after the
    // handler has run.
    if (m_list.ValueEdit().Visible()) m_list.SendMessage(res::kCommitEdit);
    if (m_mode == 0 && m_tools) {
        // The old clearances go first, so the ticked rows replace them rather than add to them.
        // With no row ticked the checked tools end up with none.
        for (CatalogTool& t : *m_tools)
            if (t.checked) t.dieClearances.clear();
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            if (!m_list.GetCheck(row)) continue;
            const float v = m_list.RowValue(row);
            for (CatalogTool& t : *m_tools)
                if (t.checked) t.dieClearances.insert(v);
        }
    } else if (m_mode == 1 && m_tool) {
        m_tool->dieCount = 0;
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            // A tool has room for six clearances: the first six ticked rows from the top are taken
            // and later ones ignored.
            if (!m_list.GetCheck(row) || m_tool->dieCount >= 6) continue;
            m_tool->dieClearances[m_tool->dieCount++] = m_list.RowValue(row);
        }
    }
    CDialog::OnOK();
}

void CDieClearance::OnCancel() {
    // Cancel applies nothing to the tools. The maker's standard list was
    // edited in the catalogue as each value was committed, and those edits
    // stay for the next opening: the user maintains that list here.
    m_list.ValueEdit().Hide();
    CDialog::OnCancel();
}

}  // namespace toolroster
