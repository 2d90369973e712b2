/*
 * Offers six built-in material types in a modal dialog and turns the chosen one into a tensile
 * value. On opening, the built-in table is copied into the member arrays, the combo box is filled
 * from them and its first entry is selected. Opening and later selections end in the same step,
 * which updates m_tensile and its edit box. After DoModal the caller reads both results through
 * the getters.
 */
#include "materials/gradebook/DlgCreateMaterial.h"

#include <algorithm>

#include "materials/gradebook/detail/ResourceScope.h"
#include "platform/core/Crt.h"

using namespace win;

namespace {

struct BuiltIn {
    const char* name;
    double psi;
};
// The built-in types with their strengths in pounds per square inch.
constexpr BuiltIn kBuiltIn[6] = {{"AL-1", 21335}, {"AL-2", 28446}, {"CRS-1", 45514},
                                 {"CRS-2", 56892}, {"SS-1", 85338}, {"SS-2", 99562}};

}  // namespace

BEGIN_MESSAGE_MAP(DlgCreateMaterial, CDialog)
ON_CBN_SELCHANGE(1639, OnSelchangeType)
END_MESSAGE_MAP()

DlgCreateMaterial::DlgCreateMaterial(CString& name, double tensile, CWnd* parent)
    : CDialog(IDD, parent), m_name(name), m_tensile(tensile) {}

DlgCreateMaterial::~DlgCreateMaterial() = default;

INT_PTR DlgCreateMaterial::DoModal() {
    if (!gradebook::ResourcesLoaded()) return -1;
    gradebook::ResourceScope scope;
    return CDialog::DoModal();
}

void DlgCreateMaterial::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1636, m_nameEdit);
    DDX_Control(dx, 1637, m_tensileEdit);
    DDX_Control(dx, 1639, m_types);
    DDX_Text(dx, 1636, m_name);
    DDX_CBString(dx, 1639, m_type);
}

BOOL DlgCreateMaterial::OnInitDialog() {
    // The base call runs DoDataExchange, which binds m_types to its control, so it must come
    // before the combo box is filled.
    CDialog::OnInitDialog();
    for (int i = 0; i < 6; ++i) {
        m_typeNames[i] = kBuiltIn[i].name;
        m_typeStrengths[i] = kBuiltIn[i].psi;
    }
    m_typeCount = std::max(m_typeCount, 6);
    SetComType();
    return TRUE;
}

void DlgCreateMaterial::SetComType() {
    for (int i = 0; i < 6; ++i) m_types.AddString(m_typeNames[i]);
    m_types.SetCurSel(0);
    // SetCurSel sends no selection message, so the first strength has to be computed by this
    // direct call.
    SelchangType();
}

void DlgCreateMaterial::OnSelchangeType() { SelchangType(); }

void DlgCreateMaterial::SelchangType() {
    const int sel = m_types.GetCurSel();
    if (sel < 0) return;
    CString text;
    m_types.GetLBText(sel, text);
    // Matching by text makes the result independent of the list order; AL-1 gives 21335 / 1422.3,
    // shown as 15.000.
    for (int i = 0; i < 6; ++i)
        if (m_typeNames[i] == text) {
            m_tensile = m_typeStrengths[i] / 1422.3;  // this dialog divides by exactly 1422.3
            break;
        }
    m_tensileEdit.SetWindowText(plat::FormatC("%.3f", m_tensile).c_str());
}

void DlgCreateMaterial::setdefaultTypes(CString* names, double* strengths, int n) {
    n = std::clamp(n, 0, 32);
    for (int i = 0; i < n; ++i) {
        m_typeNames[i] = names[i];
        m_typeStrengths[i] = strengths[i];
    }
    m_typeCount = n;
}

void DlgCreateMaterial::OnOK() {
    const int sel = m_types.GetCurSel();
    if (sel >= 0) m_types.GetLBText(sel, m_type);
    CDialog::OnOK();
}

// The base handler would end the dialog; this empty one makes Escape and the close box do nothing.
void DlgCreateMaterial::OnCancel() {}
