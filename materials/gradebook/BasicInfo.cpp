// The type list page: every material type with its tensile strength, and
// the add, edit and delete commands.
#include <cmath>
#include <filesystem>

#include "materials/gradebook/CommonDialogs.h"
#include "materials/gradebook/MaterialPropSheet.h"
#include "materials/gradebook/detail/MaterialDb.h"
#include "materials/gradebook/detail/MaterialPaths.h"
#include "materials/gradebook/detail/Numbers.h"
#include "materials/gradebook/detail/ResourceScope.h"
#include "platform/core/Crt.h"

using namespace win;
using gradebook::MaterialFilePath;

namespace {

using gradebook::Atof;

// The types that OnEditMaterial and OnDeleteMaterial refuse to touch. Case is ignored, so "ss-1"
// matches too.
bool BuiltIn(const CString& name) {
    for (const char* b : {"AL-1", "AL-2", "CRS-1", "CRS-2", "SS-1", "SS-2"})
        if (name.CompareNoCase(b) == 0) return true;
    return false;
}

// Upper case comes first because Replace is case-sensitive: "ss-1.fel" becomes "SS-1.FEL" and then
// "SS-1". A name without the extension is only raised to upper case, so grid names can be passed
// as well.
CString TypeOfFile(const CString& fileName) {
    CString s(fileName);
    s.MakeUpper();
    s.Replace(".FEL", "");
    return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(CBasicInfo, CPropertyPage)
ON_BN_CLICKED(6003, OnAddMaterial)
ON_BN_CLICKED(6002, OnEditMaterial)
ON_BN_CLICKED(6004, OnDeleteMaterial)
END_MESSAGE_MAP()

CBasicInfo::CBasicInfo() : CPropertyPage(IDD) {}
CBasicInfo::~CBasicInfo() = default;

BOOL CBasicInfo::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The flag is 1 only while the list is being filled.
    m_initialising = 1;
    FillTypeList();
    m_initialising = 0;
    return TRUE;
}

// TablePageActive() hands out a reference to a shared flag: 0 is stored when this page comes to
// the front, and OnKillActive stores 1 when it is left.
BOOL CBasicInfo::OnSetActive() {
    TablePageActive() = 0;
    return CPropertyPage::OnSetActive();
}

BOOL CBasicInfo::OnKillActive() {
    TablePageActive() = 1;
    return CPropertyPage::OnKillActive();
}

// The dialog's control 6007 marks the place of the grid. Its rectangle comes in screen coordinates
// and is turned into the page's own, which a child window's position needs.
void CBasicInfo::CreateTypeGrid() {
    CWnd* frame = GetDlgItem(6007);
    CRect r;
    if (frame) {
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    m_grid = std::make_unique<CMaterialGrid>();
    m_grid->Create(r, this, 41024, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    m_owner->m_detail.SetGridStyle(m_grid.get());
    m_grid->SetColumnResize(FALSE);
    m_grid->SetFixedRowSelection(FALSE);
    m_grid->SetTrackFocusCell(FALSE);
    m_grid->SetSingleRowSelection(TRUE);
    // One row more than there are types: row 0 holds the captions, so type i stands in row i + 1.
    m_grid->SetRowCount(m_owner->m_typeCount + 1);
    m_grid->SetColumnCount(2);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(0);
    m_grid->SetItemText(0, 0, gradebook::LoadText(251));
    m_grid->SetItemText(0, 1, gradebook::LoadText(252));
    for (int row = 0; row < m_grid->GetRowCount(); ++row)
        for (int c = 0; c < 2; ++c) m_grid->SetItemFormat(row, c, 0);
    m_grid->SetColumnWidth(0, r.Width() / 2);
    m_grid->SetColumnWidth(1, r.Width() / 2);
}

void CBasicInfo::FillTypeList() {
    CreateTypeGrid();
    CMaterialPropSheet& s = *m_owner;
    for (int i = 0; i < s.m_typeCount; ++i) {
        // GetMaterialStrength is handed the string's raw buffer, so ReleaseBuffer has to follow
        // before the string is used again.
        const CString strength(plat::FormatC("%.4lf", s.GetMaterialStrength(s.m_typeFileNames[i].GetBuffer())));
        s.m_typeFileNames[i].ReleaseBuffer();
        CString name(s.m_typeFileNames[i]);
        name.MakeUpper();
        // The last dot is sought, so only the extension goes: "A.B.FEL" is listed as "A.B".
        const int dot = name.ReverseFind('.');
        if (dot >= 0) name = name.Left(dot);
        m_grid->SetItemText(i + 1, 0, name);
        m_grid->SetItemText(i + 1, 1, strength);
    }
    // The read-only bit is added to the state a cell already has, which keeps its other bits.
    for (int r = 1; r < m_grid->GetRowCount(); ++r)
        for (int c = 0; c < 2; ++c) m_grid->SetItemState(r, c, m_grid->GetItemState(r, c) | GVIS_READONLY);
    m_grid->SetItemState(1, 0, m_grid->GetItemState(1, 0) | GVIS_SELECTED);
    // The focus cell, not the selection, is what the edit and delete commands read, so both are
    // put on the first type.
    m_grid->SetFocusCell(1, 0);
}

// Looks the name up in the grid without regard to case. The result is empty when the grid has not
// been made yet or no row has that name.
CString CBasicInfo::GetTensileText(CString name) {
    if (!m_grid) return CString();
    for (int r = 0; r < m_grid->GetRowCount(); ++r)
        if (m_grid->GetItemText(r, 0).CompareNoCase(name) == 0) return m_grid->GetItemText(r, 1);
    return CString();
}

namespace {

// Entry 0 is left blank in both lists so that their indexes equal the grid's rows; OnEditMaterial
// relies on this when it sets m_skip to the focused row.
void FillExisting(CGridCtrl& grid, CAddMaterialDlg& dlg) {
    dlg.m_existingNames.assign(1, CString());
    dlg.m_existingTensiles.assign(1, CString());
    for (int r = 1; r < grid.GetRowCount(); ++r) {
        dlg.m_existingNames.push_back(TypeOfFile(grid.GetItemText(r, 0)));
        dlg.m_existingTensiles.push_back(grid.GetItemText(r, 1));
    }
}

}  // namespace

void CBasicInfo::OnAddMaterial() {
    gradebook::ResourceScope scope;
    CMaterialPropSheet& s = *m_owner;
    UpdateData(TRUE);
    CAddMaterialDlg dlg(this);
    dlg.m_defaultType = TypeOfFile(s.m_curFileName);
    dlg.m_metric = s.m_metric;
    FillExisting(*m_grid, dlg);
    if (dlg.DoModal() != IDOK) return;
    CString name(dlg.m_name);
    name.MakeUpper();
    // The row goes in before the files are made, and InsertRow's result is kept because a failure
    // below has to take out that same row.
    const int row = m_grid->InsertRow(name);
    m_grid->SetItemText(row, 1, dlg.m_tensile);
    for (int c = 0; c < 2; ++c) m_grid->SetItemState(row, c, m_grid->GetItemState(row, c) | GVIS_READONLY);
    if (!s.CreateNewFelFile(name, dlg.m_defaultType, s.TypeRoot(), dlg.m_tensile)) {
        m_grid->DeleteRow(row);  // the type was not made: it is not listed
        m_grid->Refresh();
        return;
    }
    m_grid->Refresh();
    // Reached only when the files exist, so the sheet is not told of a type that could not be
    // made.
    s.AddMattype(name);
}

// Refuses when no type row has the focus, for built-in types and for the type now open, then asks,
// and shows the dialog. The database row is changed first, the files second and the grid last, so
// each step runs only when the one before it allows it.
void CBasicInfo::OnEditMaterial() {
    gradebook::ResourceScope scope;
    CMaterialPropSheet& s = *m_owner;
    const CCellID focus = m_grid ? m_grid->GetFocusCell() : CCellID();
    // Row 0 holds the captions, so it counts as no choice.
    if (focus.row < 1) {
        gradebook::ShowMessage(210);
        return;
    }
    UpdateData(TRUE);
    const CString n0 = m_grid->GetItemText(focus.row, 0);
    if (BuiltIn(n0)) {
        gradebook::ShowMessage(212);
        return;
    }
    if (n0.CompareNoCase(s.m_curTypeName) == 0) {
        gradebook::ShowMessage(211);
        return;
    }
    if (::win::MessageBox(m_hWnd, gradebook::LoadText(213), gradebook::LoadText(214), MB_OKCANCEL) != IDOK) return;
    Material m;
    // Read before the dialog opens, as the old basic type is needed to see whether it changed and
    // to put the row back.
    const CString b0 = m.GetBasicType(n0);
    const CString t0 = m_grid->GetItemText(focus.row, 1);
    CAddMaterialDlg dlg(this);
    dlg.m_editMode = 1;
    dlg.m_initialName = n0;
    dlg.m_initialTensile = t0;
    dlg.m_defaultType = b0;
    dlg.m_metric = s.m_metric;
    dlg.m_skip = focus.row;
    FillExisting(*m_grid, dlg);
    if (dlg.DoModal() != IDOK) {
        m_grid->Refresh();
        return;
    }
    const CString n1 = dlg.m_name, t1 = dlg.m_tensile, b1 = dlg.m_defaultType;
    // The strength is needed in two forms: k, in the metric unit, goes into the files, and p,
    // larger by the factor kStrengthUnit and rounded to a whole number, goes into the database.
    // The user typed one of them, depending on m_metric, and the other is derived.
    double k;
    CString p;
    if (s.m_metric) {
        k = Atof(t1);
        p = CString(plat::FormatC("%.0lf", k * Material::kStrengthUnit));
    } else {
        p = CString(plat::FormatC("%.0lf", Atof(t1)));
        k = Atof(t1) / Material::kStrengthUnit;
    }
    bool done = false;
    const bool sameBasic = b1.CompareNoCase(b0) == 0;
    // The row first: a change the database refused leaves the type's files
    // as they were, and the user is told why.
    const auto refused = [&] {
        const std::string& why = gradebook::LastDbFailure();
        gradebook::ShowText("The material type " + n0 + " was not changed: the material database refused it (" +
                            CString(why.empty() ? "no reason given" : why.c_str()) + ").");
        m_grid->Refresh();
    };
    // Clears any failure left by earlier work, so a text found afterwards belongs to this edit.
    gradebook::ForgetDbFailure();
    if (n1.CompareNoCase(n0) == 0) {
        // The strengths are compared as text, so "0.50" in place of "0.5" counts as a change.
        if (t1 == t0 && sameBasic) return;
        // A zero result alone does not stop the edit; it must come with a recorded failure.
        if (!m.EditMaterialType(n0, n0, p, b1) && !gradebook::LastDbFailure().empty()) return refused();
        if (sameBasic) {
            // With name and basic type unchanged, the existing files only need the new strength.
            m.EditMaterailFile(n0, k);
            done = true;
        } else {
            // The type's files are made again from the new basic type, and
            // then carry the type's own name and strength.
            done = s.EditMattype(n0, n0, b1, focus.row - 1, 0) != 0;
            if (done) m.EditMaterailFile(n0, k);
        }
    } else {
        CString upper(n1);
        upper.MakeUpper();
        if (!m.EditMaterialType(n0, upper, p, b1) && !gradebook::LastDbFailure().empty()) return refused();
        // The list index is the row less the caption row. The last argument is 1 only when the
        // basic type stays; with a new one it is 0, as in the branch above, where the files are
        // made again.
        done = s.EditMattype(n0, n1, b1, focus.row - 1, sameBasic ? 1 : 0) != 0;
        if (done) {
            m.EditMaterailFile(upper, k);
        } else {
            // The files kept their name: so does the row.
            const CString p0 = CString(plat::FormatC("%.0lf", s.m_metric ? Atof(t0) * Material::kStrengthUnit
                                                                          : Atof(t0)));
            // Undoes the change made above by swapping the names and giving the old strength and
            // basic type, so the row and the files agree again.
            m.EditMaterialType(upper, n0, p0, b0);
        }
    }
    // The grid is changed only after the files were, so after a failure it still shows the old
    // name and strength.
    if (done) {
        CString upper(n1);
        upper.MakeUpper();
        m_grid->SetItemText(focus.row, 0, upper);
        m_grid->SetItemText(focus.row, 1, t1);
    }
    m_grid->Refresh();
}

void CBasicInfo::OnDeleteMaterial() {
    gradebook::ResourceScope scope;
    CMaterialPropSheet& s = *m_owner;
    const CCellID focus = m_grid ? m_grid->GetFocusCell() : CCellID();
    if (focus.row < 1) {
        gradebook::ShowMessage(215);
        return;
    }
    const CString name = m_grid->GetItemText(focus.row, 0);
    if (BuiltIn(name)) {
        gradebook::ShowMessage(216);
        return;
    }
    if (name.CompareNoCase(s.m_curTypeName) == 0) {
        gradebook::ShowMessage(217);
        return;
    }
    if (::win::MessageBox(m_hWnd, gradebook::LoadText(218), gradebook::LoadText(214), MB_OKCANCEL) != IDOK) return;
    // The rows first: a type the database would not delete keeps its files.
    Material m;
    // The outcome is judged by the recorded failure and not by a return value, so an older text
    // must be cleared first.
    gradebook::ForgetDbFailure();
    m.DeleteMaterialType(name);
    if (!gradebook::LastDbFailure().empty()) {
        gradebook::ShowText("The material type " + name + " was not deleted: the material database refused it (" +
                            CString(gradebook::LastDbFailure().c_str()) + ").");
        return;
    }
    // A row whose name is no plain folder name names no files to delete.
    if (Material::IsPathSafeName(name)) {
        // The order matters because remove takes a folder only when it is empty: first the .FEL
        // file in each of the five folders, then those folders, then the type's own. A folder
        // holding anything else stays, and the error code keeps that from throwing.
        const CString root = s.TypeRoot();
        std::error_code ec;
        for (const char* k : {"\\AIR\\", "\\COINING\\", "\\HEMMING\\", "\\RR\\", "\\FR\\"})
            std::filesystem::remove(MaterialFilePath(root + name + k + name + ".FEL"), ec);
        for (const char* k : {"\\AIR", "\\COINING", "\\HEMMING", "\\RR", "\\FR"})
            std::filesystem::remove(MaterialFilePath(root + name + k), ec);
        std::filesystem::remove(MaterialFilePath(root + name), ec);
    }
    // The name was copied from the grid earlier, so it can still be passed to the sheet after its
    // row is gone.
    m_grid->DeleteRow(focus.row);
    m_grid->Refresh();
    s.DeleteCurMattype(name);
}
