/*
 * Collects a number, a pick from a list or the data of a material type. The caller fills the
 * public members first, OnInitDialog carries them into the controls, and the same members hold the
 * result afterwards. The number and the type name are corrected while they are typed, by rewriting
 * the field and putting the caret back. A pick is recorded at each selection change, whereas the
 * type dialog checks its fields on OK and stays open until all of them pass.
 */
#include "materials/gradebook/CommonDialogs.h"

#include <cctype>

#include "materials/gradebook/Material.h"
#include "materials/gradebook/detail/Numbers.h"
#include "materials/gradebook/detail/ResourceScope.h"
#include "platform/core/Crt.h"

using namespace win;

namespace {

using gradebook::Atof;

}  // namespace

// ---- value entry -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCommonInfoDlg, CDialog)
ON_EN_CHANGE(6004, OnChangeValue)
END_MESSAGE_MAP()

void CCommonInfoDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 6004, m_edit);
    DDX_Text(dx, 6004, m_value);
}

BOOL CCommonInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    SetDlgItemText(6003, m_label);
    return TRUE;
}

// Rebuilds the text from its digits and points. The caret moves back one place for each character
// dropped: "12a" with the caret at 3 becomes "12" with the caret at 2.
void CCommonInfoDlg::OnChangeValue() {
    UpdateData(TRUE);
    CEdit* edit = &m_edit;
    int start = 0, end = 0;
    if (edit) edit->GetSel(start, end);
    CString kept;
    bool changed = false;
    for (int i = 0; i < m_value.GetLength(); ++i) {
        const char c = m_value[i];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            kept += c;
        } else {
            MessageBeep(0);
            --start;
            changed = true;
        }
    }
    if (!changed) return;
    m_value = kept;
    UpdateData(FALSE);
    if (edit) {
        // More characters may be dropped than stood before the caret, which would leave a negative
        // position.
        if (start < 0) start = 0;
        edit->SetSel(start, start);
        edit->SetFocus();
    }
}

// ---- pick list -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCommonDeleteDlg, CDialog)
ON_LBN_SELCHANGE(6005, OnSelchangeList)
ON_LBN_DBLCLK(6005, OnDblclkList)
END_MESSAGE_MAP()

void CCommonDeleteDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 6005, m_list);
}

BOOL CCommonDeleteDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    SetDlgItemText(6003, m_label);
    // Inserted at the end, so the list keeps the caller's order.
    for (const CString& item : m_items)
        SendDlgItemMessage(6005, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.GetString()));
    return TRUE;
}

void CCommonDeleteDlg::OnSelchangeList() {
    CListBox* list = &m_list;
    // With nothing selected this is -1, and m_chosenText keeps its earlier text.
    m_chosen = list->GetCurSel();
    if (m_chosen >= 0) list->GetText(m_chosen, m_chosenText);
}

void CCommonDeleteDlg::OnDblclkList() {
    // The selection is read before OnOK ends the dialog, so the caller gets the item that was
    // double-clicked.
    OnSelchangeList();
    OnOK();
}

// ---- material type ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAddMaterialDlg, CDialog)
ON_EN_CHANGE(6015, OnChangeTypeName)
ON_CBN_SELCHANGE(6017, OnSelchangeDefaultType)
END_MESSAGE_MAP()

void CAddMaterialDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 6015, m_nameEdit);
    DDX_Control(dx, 6017, m_types);
    DDX_Text(dx, 6015, m_name);
    DDX_Text(dx, 6016, m_tensile);
}

BOOL CAddMaterialDlg::OnInitDialog() {
    // Set before the base call, because that call moves the members into the fields.
    m_name = m_initialName;
    m_tensile = m_initialTensile;
    m_lastName = m_name;
    CDialog::OnInitDialog();
    if (m_editMode) SetWindowText(gradebook::LoadText(250));
    const char* const types[] = {"AL-1", "AL-2", "CRS-1", "CRS-2", "SS-1", "SS-2"};
    for (int i = 0; i < 6; ++i)
        SendDlgItemMessage(6017, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(types[i]));
    // The search matches the start of an entry, so an empty default type is kept from selecting
    // one by the test below.
    const int found = static_cast<int>(SendDlgItemMessage(6017, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(m_defaultType.GetString())));
    if (found >= 0 && !m_defaultType.IsEmpty()) SendDlgItemMessage(6017, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    return TRUE;
}

void CAddMaterialDlg::OnChangeTypeName() {
    const CString remembered = m_lastName;
    CEdit* edit = &m_nameEdit;
    int start = 0, end = 0;
    if (edit) edit->GetSel(start, end);
    // Only the name is read: the other fields may not be filled yet.
    GetDlgItemText(6015, m_name);
    m_name.Trim(' ');
    bool refused = false;
    // Counted after trimming. With "STEEL304" in the field a ninth character is refused: the
    // remembered name returns and the caret steps back by one.
    if (m_name.GetLength() > 8) {
        m_name = remembered;
        MessageBeep(0);
        refused = true;
    }
    m_lastName = m_name;
    // The field shows the name as kept: blanks at its ends go as they are
    // typed. Showing it changes the field again, which then finds nothing
    // to change.
    CString shown;
    GetDlgItemText(6015, shown);
    if (shown == m_name) return;
    SetDlgItemText(6015, m_name);
    if (!edit) return;
    if (refused)
        edit->SetSel(start - 1, end - 1);
    else
        edit->SetSel(start, end);
}

// Offers the tensile text of the first existing type with the chosen name, ignoring case. With no
// such type the field stays as it is; a missing tensile entry clears it.
void CAddMaterialDlg::OnSelchangeDefaultType() {
    CComboBox* box = &m_types;
    const int sel = box->GetCurSel();
    if (sel < 0) return;
    box->GetLBText(sel, m_defaultType);
    for (std::size_t i = 0; i < m_existingNames.size(); ++i)
        if (m_existingNames[i].CompareNoCase(m_defaultType) == 0) {
            const CString t = i < m_existingTensiles.size() ? m_existingTensiles[i] : CString();
            SetDlgItemText(6016, t);
            m_initialTensile = t;
            break;
        }
}

void CAddMaterialDlg::OnOK() {
    gradebook::ResourceScope scope;
    UpdateData(TRUE);
    m_name.Trim(' ');
    if (m_name.IsEmpty()) {
        gradebook::ShowMessage(203);
        return;
    }
    if (!Material::IsPathSafeName(m_name)) {
        gradebook::ShowMessage(255);
        return;
    }
    if (m_tensile.IsEmpty()) {
        gradebook::ShowMessage(204);
        return;
    }
    // Stored before the later checks, so it can change even when OK is refused.
    m_defaultTypePos = static_cast<int>(SendDlgItemMessage(6017, CB_GETCURSEL, 0, 0));
    if (m_defaultTypePos < 0) {
        gradebook::ShowMessage(205);
        return;
    }
    CComboBox* box = &m_types;
    box->GetLBText(m_defaultTypePos, m_defaultType);
    const double t = Atof(m_tensile);
    // Both limits are accepted: 1422 to 140809 when m_metric is 0, otherwise 1 to 99.
    if (m_metric == 0 ? (t < 1422 || t > 140809) : (t < 1 || t > 99)) {
        gradebook::ShowMessage(m_metric == 0 ? 206 : 207);
        return;
    }
    // m_skip is the index of an entry that may share the name, such as the type being edited; -1
    // skips none.
    for (std::size_t i = 0; i < m_existingNames.size(); ++i)
        if (static_cast<int>(i) != m_skip && m_existingNames[i].CompareNoCase(m_name) == 0) {
            gradebook::ShowMessage(208);
            return;
        }
    // The ends are already trimmed, so this finds blanks inside the name.
    if (m_name.Find(' ') >= 0) {
        gradebook::ShowMessage(209);
        if (CEdit* edit = &m_nameEdit) {
            edit->SetFocus();
            edit->SetSel(0, -1);
        }
        return;
    }
    UpdateData(FALSE);
    EndDialog(IDOK);
}
