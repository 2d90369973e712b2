// The bend-deduction table page: one tab and grid per bend angle, the
// switches of material, bend kind and unit, the editing commands and the
// text of the material file it saves.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "materials/gradebook/CommonDialogs.h"
#include "materials/gradebook/MaterialPropSheet.h"
#include "materials/gradebook/detail/Numbers.h"
#include "materials/gradebook/detail/ResourceScope.h"
#include "platform/core/Crt.h"

using namespace win;

namespace {

// Marks an empty cell. NaN compares unequal even to itself, so it has to be tested with
// std::isnan.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// Millimetres in one inch. Cell values are held in millimetres, and this factor is applied when
// they are shown or typed in inches.
constexpr double kInch = 25.4;
// The add and delete buttons, which EnableEditButtons switches together.
constexpr int kButtons[] = {6004, 6001, 6006, 6005, 6003, 6007};

using gradebook::Atof;

// The format must take exactly one double, since v is the only argument passed to it.
CString Fmt(const CString& format, double v) { return CString(plat::FormatC(format.GetString(), v)); }

// "%.0lf" for a whole number, else the given format.
CString WholeOr(const CString& format, double v) {
    // Only the part after the point is tested: 12.00005 gives "12", while 11.99999 has a fraction
    // near one and goes through the given format.
    double ip;
    return std::fabs(std::modf(v, &ip)) < 0.0001 ? Fmt("%.0lf", v) : Fmt(format, v);
}

// Reads the angle back out of a tab label: "90.0 Deg" gives 90. The labels are the place where the
// page keeps its angles, so their suffix must stay the one removed here.
double TabAngle(const CString& label) {
    CString s(label);
    s.Replace("Deg", "");
    s.Trim();
    return Atof(s);
}

}  // namespace

// One flag shared by all grids: -1 until the table page is first activated, 1 while it is active
// and 0 after it is left.
int& TablePageActive() {
    static int flag = -1;
    return flag;
}

// Limits typing to numbers only while the table page is active; at other times the base class
// decides. Backspace arrives as a character too, so it must be let through for corrections.
BOOL CMaterialGrid::ValidateEditChar(int row, int col, unsigned ch) {
    if (TablePageActive() != 1) return CGridCtrl::ValidateEditChar(row, col, ch);
    return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '\b';
}

BEGIN_MESSAGE_MAP(CDetailedInfo, CPropertyPage)
ON_CBN_SELCHANGE(6010, OnSelchangeMaterial)
ON_CBN_SELCHANGE(1011, OnSelchangeBendType)
ON_CBN_SELCHANGE(1008, OnSelchangeUnit)
ON_BN_CLICKED(6004, OnAddAngle)
ON_BN_CLICKED(6001, OnAddThickness)
ON_BN_CLICKED(6006, OnAddVWidth)
ON_BN_CLICKED(6005, OnDeleteAngle)
ON_BN_CLICKED(6003, OnDeleteThickness)
ON_BN_CLICKED(6007, OnDeleteVWidth)
END_MESSAGE_MAP()

CDetailedInfo::CDetailedInfo() : CPropertyPage(IDD) {}
CDetailedInfo::~CDetailedInfo() = default;

void CDetailedInfo::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, 6010, m_matBox);
    DDX_Control(dx, 1008, m_unitBox);
    DDX_Control(dx, 1011, m_kindBox);
    DDX_Text(dx, 1009, m_strength);
    DDX_Text(dx, 6018, m_curThickness);
}

BOOL CDetailedInfo::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CreateTabWnd();
    return TRUE;
}

// Creates the tab window as a child filling the client area of control 6008. Returns 0, or -1 when
// that control is absent or the window can't be created.
int CDetailedInfo::CreateTabWnd() {
    CWnd* frame = GetDlgItem(6008);
    if (!frame) return -1;
    CRect r;
    frame->GetClientRect(&r);
    if (!m_tabs.Create(CBCGPTabWnd::STYLE_FLAT, r, frame, 1, CBCGPTabWnd::LOCATION_BOTTOM, FALSE)) return -1;
    // The tab index is also the index into m_grids, so the user must not be able to reorder the
    // tabs.
    m_tabs.EnableTabSwap(FALSE);
    return 0;
}

BOOL CDetailedInfo::OnSetActive() {
    TablePageActive() = 1;
    return CPropertyPage::OnSetActive();
}

BOOL CDetailedInfo::OnKillActive() {
    TablePageActive() = 0;
    return CPropertyPage::OnKillActive();
}

// Reads the unit box itself, where entry 0 is Inch. The answer therefore changes as soon as the
// user picks a unit, before OnSelchangeUnit has converted anything.
int CDetailedInfo::IsInch() const {
    return static_cast<int>(const_cast<CDetailedInfo*>(this)->SendDlgItemMessage(1008, CB_GETCURSEL, 0, 0)) == 0;
}

// Multiplying a stored value by this gives the shown one, and dividing a typed value by it gives
// millimetres: 25.4 mm is shown as 1 inch.
double CDetailedInfo::ToShown() const { return IsInch() ? 1 / kInch : 1.0; }

void CDetailedInfo::SetGridStyle(CGridCtrl* g) {
    g->SetDragAndDrop(TRUE);
    g->SetTextBkColor(RGB(255, 255, 224));
    g->SetEditable(TRUE);
    // Each cell holds its own text, which Absorb later compares with the stored value.
    g->SetVirtualMode(FALSE);
    // Sorting by a heading would move grid rows away from their rows in mm, which are matched by
    // index.
    g->SetHeaderSort(FALSE);
    g->SetAutoSizeStyle(GVS_BOTH);
    g->AutoSizeColumns();
    g->SetListMode(FALSE);
    g->SetTrackFocusCell(TRUE);
    g->SetFrameFocusCell(TRUE);
    g->Refresh();
    g->SetColumnResize(TRUE);
    g->SetRowResize(TRUE);
    g->SetSingleRowSelection(FALSE);
    g->SetSingleColSelection(FALSE);
    g->Refresh();
    g->AutoSizeColumns(GVS_HEADER);
    g->SetFixedRowSelection(FALSE);
    g->SetFixedColumnSelection(FALSE);
    g->SetHiddenColUnhide(TRUE);
}

// The grid window becomes a child of the tab window, but the returned pointer owns the object. The
// caller must keep it in m_grids for as long as its tab exists.
std::unique_ptr<CMaterialGrid> CDetailedInfo::NewGrid(int childId) {
    auto g = std::make_unique<CMaterialGrid>();
    CRect r;
    m_tabs.GetClientRect(&r);
    g->Create(r, &m_tabs, static_cast<UINT>(childId), WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    return g;
}

// Gives the exact text a cell shows for a stored value, and Absorb relies on that to notice
// typing. Column 0 is the thickness and has its own format.
CString CDetailedInfo::ShownText(double mm, int row, int col) const {
    const CString* f = m_owner->m_formats;
    if (std::isnan(mm)) return CString();
    const double v = mm * ToShown();
    if (col == 0) return Fmt(f[2], v);
    // The test uses the shown value: 0.002 mm is about 0.00008 inch and appears blank in inches,
    // though the stored value remains.
    if (std::fabs(v) < 0.0001) return CString();
    (void)row;
    return Fmt(f[1], v);
}

// Takes what the user typed: a cell whose text is no longer what its value
// shows holds a new value, in the shown unit.
void CDetailedInfo::Absorb(AngleGrid& g) {
    CGridCtrl& grid = *g.grid;
    // Row 0 holds the headings and has no values to take.
    for (int r = 1; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            double& mm = g.mm[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            const CString shown = grid.GetItemText(r, c);
            // Comparing texts instead of numbers keeps the stored precision: a value that is
            // merely rounded for display isn't replaced by its rounded form. It works only while
            // the cells are still in the unit that IsInch reports.
            if (shown == ShownText(mm, r, c)) continue;
            CString t(shown);
            t.Trim();
            // A cleared cell becomes empty, not zero. In inches a typed 0.1 is stored as 2.54.
            mm = t.IsEmpty() ? kNone : Atof(t) / ToShown();
        }
}

// Rewrites headings and cells from the stored values. Text typed but not yet taken would be lost,
// so it has to be absorbed first.
void CDetailedInfo::ShowAll(AngleGrid& g) {
    CGridCtrl& grid = *g.grid;
    for (int c = 1; c < grid.GetColumnCount(); ++c) grid.SetItemText(0, c, FormatVWidthHeading(c));
    for (int r = 1; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            grid.SetItemText(r, c, ShownText(g.mm[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], r, c));
    grid.AutoSizeColumns();
    grid.Refresh();
}

// Each V width is kept as text in the unit it was given in, with "NONE" in the list of the other
// unit. A conversion is made only when the shown unit has no text, so switching back and forth
// adds no rounding. A width held as "12.7" mm is shown as 0.5 in inches. Grid column c belongs to
// list entry c - 1.
CString CDetailedInfo::FormatVWidthHeading(int c) const {
    const std::size_t i = static_cast<std::size_t>(c - 1);
    const CString mmText = i < m_mmVWidths.size() ? m_mmVWidths[i] : CString("NONE");
    const CString inText = i < m_inchVWidths.size() ? m_inchVWidths[i] : CString("NONE");
    const CString& vf = m_owner->m_formats[4];
    if (IsInch()) {
        const double v = inText == "NONE" ? Atof(mmText) / kInch : Atof(inText);
        return Fmt(vf, v);
    }
    const double v = mmText == "NONE" ? Atof(inText) * kInch : Atof(mmText);
    return WholeOr(vf, v);
}

void CDetailedInfo::RefreshFields() {
    // Rounds half up to a whole number for display: 41.6 gives 42. The sheet keeps the unrounded
    // value.
    m_strength = std::floor(m_owner->m_tensile + 0.5);
    // Writes every text field of the page, so m_curThickness must be up to date as well before
    // this is called.
    UpdateData(FALSE);
}

// Fills the boxes, reads the current type and selects its tab. m_owner must be set, and the boxes
// must still be empty, because the entries are added to whatever they hold. The unit box comes
// first since IsInch, and with it every shown text, depends on its selection.
void CDetailedInfo::InitPage() {
    CMaterialPropSheet& s = *m_owner;
    CComboBox* unit = (&m_unitBox);
    unit->AddString("Inch");
    unit->InsertString(1, "Mm");
    unit->SetCurSel(s.m_metric == 1 ? 1 : 0);
    m_unitText = s.m_metric == 1 ? "Mm" : "Inch";
    CComboBox* kinds = (&m_kindBox);
    // The insertion order makes the list index equal to the bend kind: COINING is 0, AIR 1, RR 2,
    // FR 3 and Hemming 4.
    kinds->AddString("COINING");
    for (const char* k : {"AIR", "RR", "FR", "Hemming"}) kinds->InsertString(-1, k);
    // A bend kind the list does not hold is shown as AIR.
    m_bendKind = s.m_bendKind >= 0 && s.m_bendKind <= 4 ? s.m_bendKind : 1;
    kinds->SetCurSel(m_bendKind);
    kinds->GetLBText(m_bendKind, m_bendTypeText);
    s.m_bendTypeText = m_bendTypeText;
    // For AIR the paths stay as the sheet set them up; the other kinds get theirs rebuilt.
    if (m_bendKind != 1) RepointPaths(m_bendTypeText);

    int ok = 0;
    if (!s.m_curTypeName.IsEmpty()) {
        // Looks for the file named after the current type, ignoring case and the .FEL ending, and
        // goes on to the next match if a file can't be read.
        for (int i = 0; i < s.m_typeCount && !ok; ++i) {
            CString name(s.m_typeFileNames[i]);
            name.MakeUpper();
            name.Replace(".FEL", "");
            if (name.CompareNoCase(s.m_curTypeName) != 0) continue;
            s.m_curFileName = s.m_typeFileNames[i];
            s.m_curFilePath = s.m_typeFilePaths[i];
            ok = s.ParseFile(s.m_curFilePath.GetBuffer());
            // ParseFile gets the string's own buffer, so each GetBuffer is followed by
            // ReleaseBuffer before the string is used again.
            s.m_curFilePath.ReleaseBuffer();
        }
    }
    // With no match, or none that could be read, the sheet's current path is tried as it stands.
    if (!ok) {
        ok = s.ParseFile(s.m_curFilePath.GetBuffer());
        s.m_curFilePath.ReleaseBuffer();
    }
    if (!ok) EnableEditButtons(0);
    CComboBox* list = (&m_matBox);
    // List positions follow the file arrays, because OnSelchangeMaterial uses the selected
    // position as an index into the paths.
    for (int i = 0; i < s.m_typeCount; ++i) {
        CString n(s.m_typeFileNames[i]);
        const int dot = n.ReverseFind('.');
        if (dot >= 0) n = n.Left(dot);
        n.MakeUpper();
        list->InsertString(i, n);
    }
    CString cur(s.m_curFileName);
    const int dot = cur.ReverseFind('.');
    if (dot >= 0) cur = cur.Left(dot);
    cur.MakeUpper();
    const int found = cur.IsEmpty() ? -1 : list->FindString(-1, cur);
    if (found >= 0) {
        list->SetCurSel(found);
        list->GetLBText(found, m_materialName);
    }
    // This is -1 when the type isn't in the list; the code that saves or reads by this index
    // checks its range first.
    m_materialIndex = found;
    SelectAngleTab();
    m_curThickness = s.m_curThickness;
    RefreshFields();
}

// Points every type at its file for one bend kind: type AL-1 with RR gives AL-1\RR\AL-1.FEL after
// the root. No separator is put between the root and the name. Whether the files exist is not
// checked here; the callers learn that from ParseFile.
void CDetailedInfo::RepointPaths(const CString& kindText) {
    CMaterialPropSheet& s = *m_owner;
    const CString root = s.TypeRoot();
    for (int i = 0; i < s.m_typeCount; ++i) {
        CString name(s.m_typeFileNames[i]);
        name.MakeUpper();
        name.Replace(".FEL", "");
        s.m_typeFilePaths[i] = root + name + "\\" + kindText + "\\" + name + ".FEL";
    }
}

// Builds tab t from the texts held by the sheet, which are taken as millimetres. A t outside the
// slots is ignored.
void CDetailedInfo::BuildAngleGrid(int t) {
    if (t < 0 || t >= kMaxTabs) return;
    CMaterialPropSheet& s = *m_owner;
    AngleGrid& g = m_grids[t];
    g.grid = NewGrid(41025 + t);
    const CString label = Fmt(s.m_formats[0], Atof(s.m_angleTexts[t])) + " Deg";
    m_tabs.AddTab(g.grid.get(), label, static_cast<UINT>(-1), TRUE);
    SetGridStyle(g.grid.get());
    const int rows = s.m_thCount + 1, cols = s.m_vwCount + 1;
    g.grid->SetRowCount(rows);
    g.grid->SetColumnCount(cols);
    g.grid->SetFixedRowCount(1);
    g.grid->SetFixedColumnCount(1);
    // Has the same shape as the grid, including an unused heading row, so that one row and column
    // index serves both.
    g.mm.assign(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(cols), kNone));
    // Inserted at the column's own place, so the widths of the grid built last come first in the
    // lists, where the headings look for them. The std::min keeps the position inside a shorter
    // list.
    for (int c = 1; c < cols; ++c) {
        m_mmVWidths.insert(m_mmVWidths.begin() + std::min<std::ptrdiff_t>(c - 1, m_mmVWidths.size()),
                           s.m_vwTexts[c - 1]);
        m_inchVWidths.insert(m_inchVWidths.begin() + std::min<std::ptrdiff_t>(c - 1, m_inchVWidths.size()),
                             CString("NONE"));
    }
    for (int r = 1; r < rows; ++r) {
        g.mm[static_cast<std::size_t>(r)][0] = Atof(s.m_thTexts[r - 1]);
        // The sheet stores values by column and then row, the reverse of mm. Values near zero
        // become empty cells.
        for (int c = 1; c < cols; ++c) {
            const double v = Atof(s.m_valTexts[c - 1][r - 1]);
            g.mm[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = std::fabs(v) < 0.0001 ? kNone : v;
        }
    }
    ShowAll(g);
    UpdateData(FALSE);
}

// Prefers the sheet's current angle, then the first 90 degree tab, then the first tab. With tabs
// for 30, 90 and 135 and a current angle of 60, the 90 tab is chosen.
void CDetailedInfo::SelectAngleTab() {
    CMaterialPropSheet& s = *m_owner;
    int ninety = -1;
    for (int t = 0; t < TabCount(); ++t) {
        CString label;
        m_tabs.GetTabLabel(t, label);
        const double a = TabAngle(label);
        if (ninety < 0 && std::fabs(a - 90) < 0.0001) ninety = t;
        if (std::fabs(a - s.m_curAngle) < 0.0001) {
            m_tabs.SetActiveTab(t);
            return;
        }
    }
    if (TabCount() > 0) m_tabs.SetActiveTab(ninety >= 0 ? ninety : 0);
}

void CDetailedInfo::EnableEditButtons(int enable) {
    for (int id : kButtons)
        if (CWnd* b = GetDlgItem(id)) b->EnableWindow(enable ? TRUE : FALSE);
}

void CDetailedInfo::GetSelectedVWidth(double* value, CString* text) {
    CMaterialPropSheet& s = *m_owner;
    double factor = 1;
    const int shownMetric = IsInch() ? 0 : 1;
    // Converts from the shown unit to the one in m_initialMetric, where 0 is inch. A heading of
    // 12.7 shown in millimetres becomes 0.5 for a sheet with an inch setting.
    if (shownMetric != s.m_initialMetric) factor = s.m_initialMetric == 0 ? 1 / kInch : kInch;
    const int t = m_tabs.GetActiveTab();
    // Without an active grid neither output is written, so the caller has to give both a starting
    // value.
    if (t < 0 || !m_grids[t].grid) return;
    const CCellID focus = m_grids[t].grid->GetFocusCell();
    if (focus.col < 0) {
        text->Empty();
        *value = 0;
        return;
    }
    const CString heading = m_grids[t].grid->GetItemText(0, focus.col);
    *value = Atof(heading) * factor;
    *text = Fmt(s.m_formats[4], *value);
}

void CDetailedInfo::AddMaterialItem(CString name) {
    (&m_matBox)->InsertString(-1, name);
}

void CDetailedInfo::RenameMaterialItem(CString oldName, CString newName) {
    CComboBox* list = (&m_matBox);
    const int i = list->FindString(-1, oldName);
    if (i < 0) return;
    const int sel = list->GetCurSel();
    // Deleting and inserting at the same position keeps the list in step with the file arrays. The
    // selection goes with the deleted entry and is set again below.
    list->DeleteString(static_cast<UINT>(i));
    list->InsertString(i, newName);
    if (sel == i) {
        list->SetCurSel(i);
        m_materialName = newName;
    }
}

// Takes the grids off the tabs before destroying their windows and freeing them. The width lists
// must be emptied too, since BuildAngleGrid inserts into them and old widths would otherwise
// remain behind the new ones.
void CDetailedInfo::ClearTabs() {
    m_tabs.RemoveAllTabs();
    for (AngleGrid& g : m_grids) {
        if (g.grid) g.grid->DestroyWindow();
        g.grid.reset();
        g.mm.clear();
    }
    m_mmVWidths.clear();
    m_inchVWidths.clear();
}

void CDetailedInfo::RemoveMaterialItem(CString name) {
    CMaterialPropSheet& s = *m_owner;
    CComboBox* list = (&m_matBox);
    const int i = list->FindString(-1, name);
    if (i < 0) return;
    CString selected;
    // Read before the entry is deleted, because afterwards the list can no longer tell whether the
    // removed material was the one shown.
    if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), selected);
    const bool shown = selected.CompareNoCase(name) == 0;
    if (i < s.m_typeCount) {
        // Closes the gap in the file arrays so that they still match the list positions.
        for (int k = i; k + 1 < s.m_typeCount; ++k) {
            s.m_typeFileNames[k] = s.m_typeFileNames[k + 1];
            s.m_typeFilePaths[k] = s.m_typeFilePaths[k + 1];
        }
        --s.m_typeCount;
    }
    list->DeleteString(static_cast<UINT>(i));
    // Removing entry 1 while entry 3 is shown makes the shown index 2.
    if (m_materialIndex > i) --m_materialIndex;
    // When another material was removed, the grids on the page are still the right ones.
    if (!shown) return;
    ClearTabs();
    if (s.m_typeCount > 0) {
        s.ParseFile(s.m_typeFilePaths[0].GetBuffer());
        s.m_typeFilePaths[0].ReleaseBuffer();
    }
    list->SetCurSel(0);
    // With no types left the index is 0 and the count is 0 as well, so the range checks before
    // saving still fail.
    m_materialIndex = 0;
    m_materialName = s.m_typeCount > 0 ? s.m_typeFileNames[0] : CString();
    m_materialName.Replace(".FEL", "");
}

// ---- the file text ---------------------------------------------------------------

int CDetailedInfo::BuildTableText() {
    // Collects the file text in m_lines, piece by piece. Returns 1, or 0 when there are no tabs,
    // in which case the text is complete but has no entries. Lengths are written in millimetres
    // whichever unit is shown.
    CMaterialPropSheet& s = *m_owner;
    const bool inch = IsInch();
    const double f = inch ? kInch : 1.0;
    m_lines.clear();
    m_lines.emplace_back("(DEFINE ((TYPE MATERIAL_V1.0 )\n");
    CString name;
    CComboBox* list = (&m_matBox);
    if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), name);
    m_lines.emplace_back("\t(MATERIAL_TYPE \"");
    m_lines.push_back(name);
    m_lines.emplace_back("\")\n");
    CString strength = s.GetMaterialStrength(name);
    // Brings an inch strength to the millimetre setting, with the same factor that OnSelchangeUnit
    // uses for the switch.
    if (inch) strength = CString(plat::FormatC("%.4lf", Atof(strength) / Material::kStrengthUnit));
    m_lines.push_back(CString("\t(TENSILE_STRENGTH ") + strength + ")\n");
    CString columns("\t(COLUMNS ( \"ANGLE\" \"THICKNESS\"");
    if (TabCount() == 0) {
        m_lines.push_back(columns + " ))\n");
        m_lines.emplace_back("\t(ENTRIES (\n");
        m_lines.emplace_back("))))");
        return 0;
    }
    // Typing is still only in the cells at this point and would be missing from the file without
    // this.
    for (int t = 0; t < TabCount(); ++t)
        if (m_grids[t].grid) Absorb(m_grids[t]);
    // The V widths are common to all angles, so the first grid supplies the column list.
    const int vCols = m_grids[0].grid ? m_grids[0].grid->GetColumnCount() : 1;
    for (int c = 1; c < vCols; ++c) {
        const std::size_t i = static_cast<std::size_t>(c - 1);
        const CString mmText = i < m_mmVWidths.size() ? m_mmVWidths[i] : CString("NONE");
        const CString inText = i < m_inchVWidths.size() ? m_inchVWidths[i] : CString("NONE");
        double v;
        if (inch)
            v = inText == "NONE" ? Atof(mmText) : Atof(inText) * kInch;
        else
            v = mmText == "NONE" ? Atof(inText) * kInch : Atof(mmText);
        columns += " \"" + WholeOr(s.m_formats[4], v) + "\"";
    }
    m_lines.push_back(columns + " ))\n");
    m_lines.emplace_back("\t(ENTRIES (\n");
    for (int t = 0; t < TabCount(); ++t) {
        CString label;
        m_tabs.GetTabLabel(t, label);
        label.Replace("Deg", "");
        label.Trim();
        const AngleGrid& g = m_grids[t];
        // An angle without thickness rows is written with its label alone, which keeps it in the
        // file.
        if (!g.grid || g.grid->GetRowCount() <= 1) {
            m_lines.push_back(CString("\t\t(") + label + ")\n");
        } else {
            for (int r = 1; r < g.grid->GetRowCount(); ++r) {
                CString line = CString("\t\t(") + label;
                for (int c = 0; c < g.grid->GetColumnCount(); ++c) {
                    // The values as read or typed, in millimetres: a unit
                    // switch changes only how they are shown.
                    double v = g.mm[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                    if (std::isnan(v)) v = 0;
                    (void)f;
                    // A value beyond 999.9999 in either direction is written as empty. Column 0,
                    // the thickness, is exempt from this limit.
                    if (c >= 1 && std::fabs(v) > 999.9999) v = 0;
                    if (std::fabs(v) < 0.0001)
                        line += " \"\"";
                    else
                        line += " " + Fmt(c == 0 ? s.m_formats[2] : s.m_formats[1], v);
                }
                m_lines.push_back(line + ")\n");
            }
        }
        m_lines.emplace_back("\n");
    }
    m_lines.emplace_back("))))");
    return 1;
}

// ---- switching -------------------------------------------------------------------

void CDetailedInfo::OnSelchangeMaterial() {
    gradebook::ResourceScope scope;
    CMaterialPropSheet& s = *m_owner;
    CComboBox* list = (&m_matBox);
    const int sel = list->GetCurSel();
    if (sel < 0) return;
    CString text;
    list->GetLBText(sel, text);
    // Picking the material already shown must not ask about saving or read the file again.
    if (text.CompareNoCase(m_materialName) == 0) return;
    // m_materialIndex still names the previous material here, so Yes saves to its path. This has
    // to come before ClearTabs, which drops the grids and the edits in them.
    if (gradebook::ShowText(gradebook::LoadText(229), MB_YESNO) == IDYES && m_materialIndex >= 0 &&
        m_materialIndex < s.m_typeCount) {
        s.SaveFile(s.m_typeFilePaths[m_materialIndex].GetBuffer());
        s.m_typeFilePaths[m_materialIndex].ReleaseBuffer();
    }
    ClearTabs();
    int ok = 0;
    if (sel < s.m_typeCount) {
        ok = s.ParseFile(s.m_typeFilePaths[sel].GetBuffer());
        s.m_typeFilePaths[sel].ReleaseBuffer();
    }
    if (!ok) {
        gradebook::ShowMessage(230);
        ClearTabs();
        // The new file couldn't be read, so the previous one is loaded again and the list goes
        // back to it. Edits that were not saved are gone by then.
        if (m_materialIndex >= 0 && m_materialIndex < s.m_typeCount) {
            s.ParseFile(s.m_typeFilePaths[m_materialIndex].GetBuffer());
            s.m_typeFilePaths[m_materialIndex].ReleaseBuffer();
        }
        list->SetCurSel(m_materialIndex);
    } else {
        // Changed only after a successful read, because the failure branch needs the old index.
        m_materialIndex = sel;
        m_materialName = text;
        EnableEditButtons(1);
    }
    RefreshFields();
}

// Saves on request, then points all types at the chosen bend kind and reads the current material
// from there. If that fails, the loop runs again with the previous kind.
void CDetailedInfo::OnSelchangeBendType() {
    CMaterialPropSheet& s = *m_owner;
    CComboBox* kinds = (&m_kindBox);
    int sel = kinds->GetCurSel();
    if (sel < 0 || sel == m_bendKind) return;
    gradebook::ResourceScope scope;
    if (gradebook::ShowText(gradebook::LoadText(229), MB_YESNO) == IDYES && m_materialIndex >= 0 &&
        m_materialIndex < s.m_typeCount) {
        s.SaveFile(s.m_typeFilePaths[m_materialIndex].GetBuffer());
        s.m_typeFilePaths[m_materialIndex].ReleaseBuffer();
    }
    CString kindText;
    kinds->GetLBText(sel, kindText);
    for (;;) {
        RepointPaths(kindText);
        ClearTabs();
        int ok = 0;
        if (m_materialIndex >= 0 && m_materialIndex < s.m_typeCount) {
            ok = s.ParseFile(s.m_typeFilePaths[m_materialIndex].GetBuffer());
            s.m_typeFilePaths[m_materialIndex].ReleaseBuffer();
        }
        if (ok) {
            RefreshFields();
            // The members change only on success; until then they hold the kind to fall back to.
            m_bendKind = sel;
            m_bendTypeText = kindText;
            s.m_bendTypeText = kindText;
            EnableEditButtons(1);
            return;
        }
        gradebook::ShowMessage(230);
        sel = m_bendKind;
        kinds->SetCurSel(sel);
        // When the previous kind fails as well there is nothing left to try. Going from AIR to RR,
        // the first pass fails for RR and the second for AIR, and the function ends here with no
        // tabs.
        if (kindText.CompareNoCase(m_bendTypeText) == 0) return;
        kindText = m_bendTypeText;
    }
}

void CDetailedInfo::OnSelchangeUnit() {
    CMaterialPropSheet& s = *m_owner;
    CComboBox* unit = (&m_unitBox);
    const int sel = unit->GetCurSel();
    if (sel < 0) return;
    CString text;
    unit->GetLBText(sel, text);
    if (text.CompareNoCase(m_unitText) == 0) return;
    // What was typed in the old unit is taken before the unit changes.
    const double oldToShown = m_unitText.CompareNoCase("Inch") == 0 ? 1 / kInch : 1.0;
    // Absorb can't do this: IsInch already reports the new unit, while the cells still show the
    // old one. The loop makes the same comparison with the old factor, so its formats must stay
    // equal to those in ShownText.
    for (int t = 0; t < TabCount(); ++t) {
        AngleGrid& g = m_grids[t];
        if (!g.grid) continue;
        for (int r = 1; r < g.grid->GetRowCount(); ++r)
            for (int c = 0; c < g.grid->GetColumnCount(); ++c) {
                double& mm = g.mm[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                const CString shown = g.grid->GetItemText(r, c);
                CString expected;
                if (!std::isnan(mm)) {
                    const double v = mm * oldToShown;
                    expected = c == 0 ? Fmt(s.m_formats[2], v) : std::fabs(v) < 0.0001 ? CString() : Fmt(s.m_formats[1], v);
                }
                if (shown == expected) continue;
                CString tr(shown);
                tr.Trim();
                // Divides by the old factor: 0.5 typed while inches were shown is stored as 12.7.
                mm = tr.IsEmpty() ? kNone : Atof(tr) / oldToShown;
            }
    }
    m_unitText = text;
    // Used for the current thickness only. The grid values stay in millimetres, and the strength
    // has its own factor.
    double factor;
    if (sel == 0) {
        factor = 1 / kInch;
        s.m_metric = 0;
        s.m_tensile *= Material::kStrengthUnit;
    } else {
        factor = kInch;
        s.m_metric = 1;
        s.m_tensile /= Material::kStrengthUnit;
    }
    // The stored values now include the typing, so the cells can be rewritten in the new unit.
    for (int t = 0; t < TabCount(); ++t)
        if (m_grids[t].grid) ShowAll(m_grids[t]);
    s.RefreshBasicPage();
    // Fetches the thickness as it stands in the field, still in the old unit, before it is
    // converted.
    UpdateData(TRUE);
    // Rounded to four decimals: 1 mm becomes 0.0394 inch.
    m_curThickness = std::floor(m_curThickness * factor * 10000 + 0.5) / 10000;
    RefreshFields();
}

// ---- editing ---------------------------------------------------------------------

namespace {

// The value-entry dialog; false unless it ended with OK and a value.
bool AskValue(CWnd* parent, unsigned textId, CString& value) {
    CCommonInfoDlg dlg(parent);
    dlg.m_caption = dlg.m_label = gradebook::LoadText(textId);
    if (dlg.DoModal() != IDOK) return false;
    value = dlg.m_value;
    value.Trim();
    return !value.IsEmpty();
}

// Returns the zero-based position of the chosen item, or -1 on cancel. OK without a selection also
// gives -1, the starting value of m_chosen.
int Pick(CWnd* parent, unsigned captionId, unsigned labelId, const std::vector<CString>& items) {
    CCommonDeleteDlg dlg(parent);
    dlg.m_caption = gradebook::LoadText(captionId);
    dlg.m_label = gradebook::LoadText(labelId);
    dlg.m_items = items;
    if (dlg.DoModal() != IDOK) return -1;
    return dlg.m_chosen;
}

// A length of the grids (a thickness, a V width) asked with the value-entry
// dialog; zero (219) and lengths outside 0.0001 to 9999.9999 (222) are
// refused with their message.
bool AskLength(CWnd* parent, unsigned textId, double& value) {
    CString entry;
    if (!AskValue(parent, textId, entry)) return false;
    // Written before the checks, so the caller must not use it after a false result. The number is
    // in the shown unit, and the limits apply to it as typed.
    value = Atof(entry);
    if (std::fabs(value) < 0.0001) {
        gradebook::ShowMessage(219);
        return false;
    }
    if (value < 0.0001 || value > 9999.9999) {
        gradebook::ShowMessage(222);
        return false;
    }
    return true;
}

bool AskYesNo(unsigned textId) {
    return MessageBox(nullptr, gradebook::LoadText(textId), gradebook::LoadText(214), MB_YESNO) == IDYES;
}

}  // namespace

// Adds a tab for a new angle, placed by size, with the V widths of the first grid and no thickness
// rows. Zero is accepted, 180 and above is refused.
void CDetailedInfo::OnAddAngle() {
    gradebook::ResourceScope scope;
    CMaterialPropSheet& s = *m_owner;
    UpdateData(TRUE);
    CString entry;
    if (!AskValue(this, 242, entry)) return;
    const double v = Atof(entry);
    if (v < -0.0001) {
        gradebook::ShowMessage(219);
        return;
    }
    if (v >= 180) {
        gradebook::ShowMessage(220);
        return;
    }
    const int n = TabCount();
    // Without a tab there is no grid to copy the V width headings from.
    if (n == 0) return;
    // The page has 50 grid slots: a further angle is not added.
    if (n >= kMaxTabs) return;
    std::vector<CString> headings;
    for (int c = 1; c < m_grids[0].grid->GetColumnCount(); ++c) headings.push_back(m_grids[0].grid->GetItemText(0, c));
    // Stays at n, the end, when the angle is larger than all others. With tabs 30, 90 and 135 a
    // new 120 gets position 2.
    int p = n;
    for (int t = 0; t < n; ++t) {
        CString label;
        m_tabs.GetTabLabel(t, label);
        const double a = TabAngle(label);
        if (v < a) {
            p = t;
            break;
        }
        if (std::fabs(v - a) < 0.0001) {
            gradebook::ShowMessage(221);
            return;
        }
    }
    m_tabs.SetActiveTab(0);
    // Runs from the end downwards so that no grid is overwritten before it has moved. Afterwards
    // each slot again has the index its tab will have once the new one is inserted.
    for (int t = n; t > p; --t) m_grids[t] = std::move(m_grids[t - 1]);
    AngleGrid& g = m_grids[p];
    g.grid = NewGrid(41024 + n);
    m_tabs.InsertTab(g.grid.get(), Fmt(s.m_formats[0], v) + " Deg", p, static_cast<UINT>(-1), TRUE);
    SetGridStyle(g.grid.get());
    const int cols = static_cast<int>(headings.size()) + 1;
    g.grid->SetRowCount(1);
    g.grid->SetColumnCount(cols);
    g.grid->SetFixedRowCount(1);
    g.grid->SetFixedColumnCount(1);
    // Just the heading row, to match the grid; OnAddThickness adds the others.
    g.mm.assign(1, std::vector<double>(static_cast<std::size_t>(cols), kNone));
    for (int c = 1; c < cols; ++c) g.grid->SetItemText(0, c, headings[static_cast<std::size_t>(c - 1)]);
    g.grid->AutoSizeColumns();
    UpdateData(FALSE);
    m_tabs.SetActiveTab(p);
}

// Adds a thickness row to the active angle only, since each angle has its own rows, and keeps them
// in rising order.
void CDetailedInfo::OnAddThickness() {
    gradebook::ResourceScope scope;
    CMaterialPropSheet& s = *m_owner;
    UpdateData(TRUE);
    double v = 0;
    if (!AskLength(this, 243, v)) return;
    const int t = m_tabs.GetActiveTab();
    if (TabCount() == 0 || t < 0 || !m_grids[t].grid) return;
    AngleGrid& g = m_grids[t];
    const int rows = g.grid->GetRowCount(), cols = g.grid->GetColumnCount();
    int p = rows;
    for (int r = 1; r < rows; ++r) {
        CString cell = g.grid->GetItemText(r, 0);
        cell.Trim();
        const double th = Atof(cell);
        if (std::fabs(v - th) < 0.0001) {
            gradebook::ShowMessage(223);
            return;
        }
        if (v < th) {
            p = r;
            break;
        }
    }
    // Must come before the row is added: afterwards the cells below it would be compared with the
    // values of their neighbours.
    Absorb(g);
    const CString text = Fmt(s.m_formats[2], v);
    // A thickness larger than all others is added by growing the grid; otherwise a row is inserted
    // before the first larger one.
    if (p == rows) {
        g.grid->SetRowCount(rows + 1);
        g.grid->SetItemText(p, 0, text);
    } else {
        g.grid->InsertRow(text, p);
    }
    std::vector<double> row(static_cast<std::size_t>(cols), kNone);
    // Stored in millimetres: 0.5 entered in inches becomes 12.7. The other cells of the row start
    // empty.
    row[0] = v / ToShown();
    g.mm.insert(g.mm.begin() + p, row);
    g.grid->AutoSizeColumns();
    g.grid->Refresh();
    // Moves to the first value cell, so the user can go on typing there.
    if (cols > 1) {
        g.grid->SetItemState(p, 1, g.grid->GetItemState(p, 1) | GVIS_SELECTED);
        g.grid->SetFocusCell(p, 1);
    }
}

// Adds a V width column to the grids of all angles, since they share one set of widths. Its place
// is found from the headings of the active grid.
void CDetailedInfo::OnAddVWidth() {
    gradebook::ResourceScope scope;
    CMaterialPropSheet& s = *m_owner;
    UpdateData(TRUE);
    double v = 0;
    if (!AskLength(this, 244, v)) return;
    const CString text = WholeOr(s.m_formats[4], v);
    const int t = m_tabs.GetActiveTab();
    if (TabCount() == 0 || t < 0 || !m_grids[t].grid) return;
    CGridCtrl& active = *m_grids[t].grid;
    const int cols = active.GetColumnCount(), rows = active.GetRowCount();
    int p = cols;
    for (int c = 1; c < cols; ++c) {
        CString h = active.GetItemText(0, c);
        h.Trim();
        const double hv = Atof(h);
        if (std::fabs(v - hv) < 0.0001) {
            gradebook::ShowMessage(224);
            return;
        }
        if (v < hv) {
            p = c;
            break;
        }
    }
    // Column 0 is the thickness, so column p belongs to list entry p - 1.
    const std::size_t at = static_cast<std::size_t>(p - 1);
    const bool mm = !IsInch();
    // The text goes into the list of the unit it was typed in, and "NONE" keeps the other list the
    // same length.
    m_mmVWidths.insert(m_mmVWidths.begin() + std::min(at, m_mmVWidths.size()), mm ? text : CString("NONE"));
    m_inchVWidths.insert(m_inchVWidths.begin() + std::min(at, m_inchVWidths.size()), mm ? CString("NONE") : text);
    for (int k = 0; k < TabCount(); ++k) {
        AngleGrid& g = m_grids[k];
        if (!g.grid) continue;
        // Typing is taken while grid columns and stored columns still agree; after the insertion
        // they would be one apart.
        Absorb(g);
        g.grid->InsertColumn(text, DT_BOTTOM, p);
        for (auto& row : g.mm) row.insert(row.begin() + std::min<std::size_t>(static_cast<std::size_t>(p), row.size()), kNone);
        g.grid->AutoSizeColumns();
    }
    UpdateData(FALSE);
    active.Refresh();
    if (rows > 1) {
        active.SetItemState(1, p, active.GetItemState(1, p) | GVIS_SELECTED);
        active.SetFocusCell(1, p);
    }
}

// Deletes the active angle after a question, or one picked from a list when no tab is active. The
// last remaining angle is kept, because new angles copy their columns from an existing grid.
void CDetailedInfo::OnDeleteAngle() {
    gradebook::ResourceScope scope;
    const int n = TabCount();
    if (n == 0) return;
    if (n == 1) {
        gradebook::ShowMessage(225);
        return;
    }
    int index = m_tabs.GetActiveTab();
    if (index >= 0) {
        if (!AskYesNo(226)) return;
    } else {
        std::vector<CString> labels;
        for (int t = 0; t < n; ++t) {
            CString l;
            m_tabs.GetTabLabel(t, l);
            l.Trim();
            labels.push_back(l);
        }
        index = Pick(this, 253, 254, labels);
        if (index < 0) return;
    }
    m_tabs.RemoveTab(index);
    if (m_grids[index].grid) m_grids[index].grid->DestroyWindow();
    // Closes the gap so that slots and tabs share their index again. The first move also frees the
    // deleted grid, whose window has been destroyed just before.
    for (int t = index; t + 1 < kMaxTabs; ++t) m_grids[t] = std::move(m_grids[t + 1]);
    m_grids[kMaxTabs - 1] = AngleGrid{};
}

void CDetailedInfo::OnDeleteThickness() {
    gradebook::ResourceScope scope;
    const int t = m_tabs.GetActiveTab();
    if (TabCount() == 0 || t < 0 || !m_grids[t].grid) return;
    AngleGrid& g = m_grids[t];
    const CCellID focus = g.grid->GetFocusCell();
    int row = -1;
    // A focused data row is deleted after a question. Without one the user picks from a list,
    // where item 0 stands for row 1.
    if (focus.row >= 1) {
        if (!AskYesNo(227)) return;
        row = focus.row;
    } else {
        if (g.grid->GetRowCount() <= 1) return;
        std::vector<CString> items;
        for (int r = 1; r < g.grid->GetRowCount(); ++r) {
            CString c = g.grid->GetItemText(r, 0);
            c.Trim();
            items.push_back(c);
        }
        const int i = Pick(this, 245, 246, items);
        if (i < 0) return;
        row = i + 1;
    }
    // Takes the typing first, while the rows of the grid and of mm still match.
    Absorb(g);
    g.grid->DeleteRow(row);
    if (row < static_cast<int>(g.mm.size())) g.mm.erase(g.mm.begin() + row);
    g.grid->Refresh();
}

// Removes one V width from the grids of all angles, chosen by the focused column or from a list of
// the headings.
void CDetailedInfo::OnDeleteVWidth() {
    gradebook::ResourceScope scope;
    const int t = m_tabs.GetActiveTab();
    if (TabCount() == 0 || t < 0 || !m_grids[t].grid) return;
    CGridCtrl& active = *m_grids[t].grid;
    const CCellID focus = active.GetFocusCell();
    int col = -1;
    if (focus.col >= 1) {
        if (!AskYesNo(228)) return;
        col = focus.col;
    } else {
        if (active.GetColumnCount() <= 1) return;
        std::vector<CString> items;
        for (int c = 1; c < active.GetColumnCount(); ++c) {
            CString h = active.GetItemText(0, c);
            h.Trim();
            items.push_back(h);
        }
        const int i = Pick(this, 247, 248, items);
        if (i < 0) return;
        col = i + 1;
    }
    for (int k = 0; k < TabCount(); ++k) {
        AngleGrid& g = m_grids[k];
        if (!g.grid) continue;
        Absorb(g);
        g.grid->DeleteColumn(col);
        for (auto& row : g.mm)
            if (col < static_cast<int>(row.size())) row.erase(row.begin() + col);
    }
    // Both lists lose the same entry, so that the headings of the remaining columns still find
    // their widths.
    const std::size_t at = static_cast<std::size_t>(col - 1);
    if (at < m_mmVWidths.size()) m_mmVWidths.erase(m_mmVWidths.begin() + static_cast<std::ptrdiff_t>(at));
    if (at < m_inchVWidths.size()) m_inchVWidths.erase(m_inchVWidths.begin() + static_cast<std::ptrdiff_t>(at));
    active.Refresh();
}
