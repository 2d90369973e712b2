// The material property sheet: its type list, its own line reader and
// writer of the shown material file, and the type commands of its pages.
#include "materials/gradebook/MaterialPropSheet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "materials/gradebook/detail/MaterialDb.h"
#include "materials/gradebook/detail/MaterialPaths.h"
#include "materials/gradebook/detail/Numbers.h"
#include "materials/gradebook/detail/ResourceScope.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Profile.h"

using namespace win;
using gradebook::MaterialFilePath;

namespace {

using gradebook::Atof;

// The text is taken by value, so the caller's own string stays as it was.
CString Remove(CString s, const char* what) {
    s.Replace(what, "");
    return s;
}

// A type's name from its file name: upper case, ".FEL" removed.
CString TypeOfFile(const CString& fileName) {
    CString s(fileName);
    s.MakeUpper();
    return Remove(s, ".FEL");
}

// Each entry is a subfolder of a type's folder holding that type's file of the kind. EditMattype
// goes through all five.
const char* const kKinds[] = {"HEMMING", "AIR", "COINING", "RR", "FR"};

// The source is read whole before the target is touched, so a missing source leaves the target as
// it is.
bool CopyOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string data;
    if (!plat::ReadFileText(from, data)) return false;
    return plat::WriteFileAtomic(to, std::string_view(data));
}

}  // namespace

IMPLEMENT_DYNAMIC(CMaterialPropSheet, CBCGPPropertySheet)

CMaterialPropSheet::CMaterialPropSheet(int bendKind, char* reserved, double thickness, char* typeName, long* decimals,
                                       int unit, CWnd* parent, double bendAngle, double vWidth)
    : CBCGPPropertySheet(static_cast<LPCSTR>(gradebook::LoadText(202)), parent, 0) {
    SetLook(PropSheetLook_List, 100);
    {
        gradebook::ResourceScope scope;
        // RGB(255, 0, 255) is the colour the icon strip treats as transparent.
        SetIconsList(6002, 32, RGB(255, 0, 255));
    }
    m_bendKind = bendKind;
    m_reserved = reserved ? reserved : "";
    m_curThickness = thickness;
    m_curTypeName = typeName ? typeName : "";
    // Any unit other than 0 becomes 1, because later code compares m_metric with exactly 0 or 1.
    m_metric = m_initialMetric = unit != 0 ? 1 : 0;
    m_curAngle = bendAngle;
    m_selVWidth = vWidth;
    // The decimals are either null or at least five numbers. Each becomes a printf format: 3 gives
    // "%.3lf", and null gives "%.2lf" five times.
    for (int i = 0; i < 5; ++i) {
        const long d = decimals ? decimals[i] : 2;
        m_formats[i] = CString(plat::FormatC("%%.%ldlf", d));
    }
    AddPage(&m_detail);
    AddPage(&m_basic);
}

CMaterialPropSheet::CMaterialPropSheet(const char* caption, CWnd* parent, unsigned int selectPage)
    : CBCGPPropertySheet(caption, parent, selectPage) {}

CMaterialPropSheet::~CMaterialPropSheet() = default;

// Windows reads these flags when the sheet is created, so this has to be called before DoModal.
// The sheet and each page carry a help flag of their own, hence three lines.
void CMaterialPropSheet::SetNoHelpButton() {
    m_psh.dwFlags &= ~PSH_HASHELP;
    m_detail.m_psp.dwFlags &= ~PSP_HASHELP;
    m_basic.m_psp.dwFlags &= ~PSP_HASHELP;
}

// Without the resources the answer is -1, the value a dialog that could not be created returns.
// The scope lasts until the sheet is closed.
INT_PTR CMaterialPropSheet::DoModal() {
    if (!gradebook::ResourcesLoaded()) return -1;
    gradebook::ResourceScope scope;
    return CBCGPPropertySheet::DoModal();
}

BOOL CMaterialPropSheet::OnInitDialog() {
    gradebook::ResourceScope scope;
    CBCGPPropertySheet::OnInitDialog();
    CenterWindow();
    if (!GetAllMaterialType()) gradebook::ShowMessage(239);
    // Both pages get their owner before InitPage runs, and the type list has been filled by then,
    // so the page can reach the sheet's data from its first step.
    m_detail.m_owner = this;
    m_basic.m_owner = this;
    m_detail.InitPage();
    return TRUE;
}

// OK and Cancel are handled here and not passed to the base class, so the sheet closes only
// through OnOk and OnCancel, which save or ask first.
BOOL CMaterialPropSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
        OnOk();
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return CBCGPPropertySheet::OnCommand(wParam, lParam);
}

// Test the text, not the number: when the sheet is left through OnCancel the text is emptied,
// while the number keeps the width it had.
void CMaterialPropSheet::GetVSize(double& value, CString& text) {
    value = m_selVWidth;
    text = m_selVWidthText;
}

// The text is 31 characters of code 1, not a usable type name, and the caller must free it with
// delete[].
char* CMaterialPropSheet::GetDefaultMaterialType() {
    char* text = new char[32];
    std::memset(text, 1, 31);
    text[31] = '\0';
    return text;
}

// Trailing backslashes are cut before the folder is added, so "C:\App\" and "C:\App" both give
// "C:\APP\MaterialType\".
CString CMaterialPropSheet::TypeRoot() const {
    Material m;
    CString app = m.GetFelFilePath();
    app.MakeUpper();
    app.TrimRight('\\');
    return app + "\\MaterialType\\";
}

// The result is 0 only when no program folder is known, and the old list then stays as it was. A
// database without types still gives 1, with an empty list.
int CMaterialPropSheet::GetAllMaterialType() {
    Material m;
    CStringList names;
    CArray<double, double> strengths;
    int count = 0;
    m.GetAllMaterial(names, strengths, count, m_metric);
    const CString app = m.GetFelFilePath();
    if (app.IsEmpty()) return 0;
    const CString folder = (app + "\\MaterialType").Left(255);
    m_typeCount = 0;
    for (const CString& name : names.Items()) {
        // The list holds 32 types; further ones are not shown.
        if (m_typeCount >= kMaxTypes) break;
        // File name and path share one index, which is also the index the detail page reports
        // through MaterialIndex. A type SPCC gets the path MaterialType\SPCC\Air\SPCC.FEL under
        // the program folder.
        m_typeFileNames[m_typeCount] = name + ".FEL";
        m_typeFilePaths[m_typeCount] = folder + "\\" + name + "\\Air\\" + name + ".FEL";
        ++m_typeCount;
    }
    char* def = GetDefaultMaterialType();
    const CString defText(def);
    CString copy = TypeOfFile(defText);
    m_curFileName = defText;
    m_curFilePath = folder + "\\" + copy + "\\Air\\" + defText;
    std::error_code ec;
    // The form with an error code does not throw, so a path that cannot be examined counts as
    // absent. The first type in the list is then shown, or nothing when the list is empty.
    if (!std::filesystem::exists(MaterialFilePath(m_curFilePath), ec)) {
        m_curFileName = m_typeCount > 0 ? m_typeFileNames[0] : CString();
        m_curFilePath = m_typeCount > 0 ? m_typeFilePaths[0] : CString();
    }
    delete[] def;
    return 1;
}

double CMaterialPropSheet::GetMaterialStrength(char* typeName) {
    Material m;
    return m.GetTensileStrength(typeName, m_metric);
}

// The grid of the basic page is asked once that page has a window. Before that the answer is the
// strength ParseFile read last, whatever type is named.
CString CMaterialPropSheet::GetMaterialStrength(CString typeName) {
    if (m_basic.m_hWnd && m_basic.Grid()) return m_basic.GetTensileText(typeName);
    return CString(plat::FormatC("%0.4lf", m_tensile));
}

void CMaterialPropSheet::RefreshBasicPage() {
    CGridCtrl* g = m_basic.m_hWnd ? m_basic.Grid() : nullptr;
    if (!g) return;
    // Call this once per change of unit, after m_metric has taken its new value: the shown texts
    // are converted in place, so a second call would convert them again. Going to unit 0, 32
    // becomes 45513.6016. Row 0 is the heading.
    for (int r = 1; r < g->GetRowCount(); ++r) {
        double v = Atof(g->GetItemText(r, 1));
        v = m_metric == 0 ? v * Material::kStrengthUnit : v / Material::kStrengthUnit;
        g->SetItemText(r, 1, plat::FormatC("%.4lf", v).c_str());
    }
    g->Refresh();
}

// ---- the shown file --------------------------------------------------------------

int CMaterialPropSheet::ParseFile(char* path) {
    gradebook::ResourceScope scope;
    m_vwCount = m_thCount = m_blockCount = 0;
    std::FILE* f = path ? std::fopen(MaterialFilePath(path).c_str(), "rb") : nullptr;
    if (!f) {
        gradebook::ShowMessage(234);
        return 0;
    }
    std::string line;
    const auto next = [&]() -> bool { return plat::ReadLine(f, line); };
    // A file without this mark gives 0 without a message, while one that cannot be opened shows
    // text 234.
    if (!next() || line.find("TYPE MATERIAL") == std::string::npos) {
        std::fclose(f);
        return 0;
    }
    next();  // the material type is not taken from the file
    if (next()) {
        CString l(line);
        l = Remove(Remove(l, "("), ")");
        const int at = l.Find("TENSILE_STRENGTH");
        // The keyword has 16 letters and one blank follows, hence 17: "TENSILE_STRENGTH 32" leaves
        // "32". The file holds kilogram-force per square millimetre, so unit 0 needs the factor
        // below.
        CString v = at >= 0 ? l.Mid(at + 17) : CString();
        v.Trim();
        m_tensile = Atof(v);
        if (m_metric == 0) m_tensile *= Material::kStrengthUnit;
    }
    // While the basic page fills itself it needs only the strength, so reading stops here with all
    // three counts at 0 and no grid is built.
    if (m_basic.m_initialising) {
        std::fclose(f);
        return 1;
    }
    // Tokens up to the first blank: the whole rest when there is none or it
    // starts with a blank, as the file's writers lay the lines out.
    const auto split = [](CString& rest) -> CString {
        // "0.8 1.0 1.2" gives "0.8" and leaves "1.0 1.2". Every call shortens the rest, which is
        // what ends the loops that run until it is empty.
        const int blank = rest.Find(' ');
        CString token;
        if (blank <= 0) {
            token = rest;
            rest.Empty();
        } else {
            token = rest.Left(blank);
            rest = rest.Mid(blank + 1);
            rest.Trim();
        }
        return token;
    };
    if (next()) {
        CString l = Remove(Remove(Remove(CString(line), "("), ")"), "\"");
        const int at = l.Find("THICKNESS");
        // "THICKNESS" has 9 letters and a blank follows, hence 10. The words behind it are the V
        // width headings.
        CString rest = at >= 0 ? l.Mid(at + 10) : CString();
        rest.TrimLeft(' ');
        while (!rest.IsEmpty()) {
            const CString token = split(rest);
            if (m_vwCount < kMaxParse) m_vwTexts[m_vwCount++] = token;
        }
    }
    next();  // "(ENTRIES ("
    bool inBlock = false;
    while (next()) {
        CString l = Remove(Remove(CString(line), "("), ")");
        l.Trim();
        // A line holding nothing but brackets or blanks closes a block. The grid must be built at
        // once, because the row and value arrays hold one block only and the next block overwrites
        // them.
        if (l.IsEmpty()) {
            if (inBlock) {
                if (m_blockCount < kMaxParse) m_detail.BuildAngleGrid(m_blockCount++);
                inBlock = false;
            }
            continue;
        }
        if (!inBlock) {
            m_thCount = 0;
            inBlock = true;
        }
        // Past the page's 50 blocks, rows and values the file is not shown.
        if (m_blockCount >= kMaxParse) continue;
        CString rest = l;
        const int blank = rest.Find(' ');
        // Each row repeats the angle of its block, so this is rewritten with every row. A row that
        // has nothing after the angle adds no thickness.
        m_angleTexts[m_blockCount] = blank < 0 ? rest : rest.Left(blank);
        if (blank < 0) continue;
        rest = rest.Mid(blank + 1);
        rest.Trim();
        const CString thickness = split(rest);
        if (m_thCount >= kMaxParse) continue;
        m_thTexts[m_thCount] = thickness;
        // From here m_vwCount no longer counts the headings but the values of the row being read.
        m_vwCount = 0;
        while (!rest.IsEmpty()) {
            rest.Trim();
            CString token = split(rest);
            // Values stand in quotation marks, and an empty pair counts as "0.0". The array is
            // indexed by column first, then row.
            token.Remove('"');
            if (m_vwCount < kMaxParse) m_valTexts[m_vwCount++][m_thCount] = token.IsEmpty() ? CString("0.0") : token;
        }
        ++m_thCount;
    }
    // The last block may end with the file instead of a closing line, so it is built here.
    if (inBlock && m_blockCount < kMaxParse) m_detail.BuildAngleGrid(m_blockCount++);
    std::fclose(f);
    return 1;
}

int CMaterialPropSheet::SaveFile(char* path) {
    gradebook::ResourceScope scope;
    // The whole text is put together before the file is opened for writing; if the page cannot
    // supply its table the file on disk is not touched.
    if (!m_detail.BuildTableText()) return 0;
    std::string text;
    for (const CString& l : m_detail.TableLines()) {
        // The file is text: each line feed the page put in ends a line with CR LF.
        for (char c : l.str()) {
            if (c == '\n') text += '\r';
            text += c;
        }
    }
    if (!path || !plat::WriteFileAtomic(MaterialFilePath(path), std::string_view(text))) {
        gradebook::ShowMessage(240);
        return 0;
    }
    return 1;
}

void CMaterialPropSheet::OnOk() {
    gradebook::ResourceScope scope;
    // The selection is read while the page's controls still exist, that is before EndDialog.
    m_detail.GetSelectedVWidth(&m_selVWidth, &m_selVWidthText);
    const int i = m_detail.MaterialIndex();
    if (i >= 0 && i < m_typeCount) SaveFile(m_typeFilePaths[i].GetBuffer());
    // ReleaseBuffer pairs with the GetBuffer passed to SaveFile above.
    if (i >= 0 && i < m_typeCount) m_typeFilePaths[i].ReleaseBuffer();
    EndDialog(IDOK);
}

void CMaterialPropSheet::OnCancel() {
    gradebook::ResourceScope scope;
    // The second button, No, is the default. Cancel goes back to the open sheet, No closes it
    // without saving, and Yes saves the shown file and closes.
    const int answer =
        ::win::MessageBox(m_hWnd, gradebook::LoadText(229), gradebook::LoadText(214), MB_YESNOCANCEL | MB_ICONEXCLAMATION |
                                                                                   MB_DEFBUTTON2);
    if (answer == IDCANCEL) return;
    if (answer == IDNO) {
        m_selVWidthText.Empty();
        EndDialog(IDCANCEL);
        return;
    }
    const int i = m_detail.MaterialIndex();
    if (i >= 0 && i < m_typeCount) {
        SaveFile(m_typeFilePaths[i].GetBuffer());
        m_typeFilePaths[i].ReleaseBuffer();
    }
    // Yes ends with IDOK but hands back no V width, so IDOK alone does not mean that one was
    // chosen.
    m_selVWidthText.Empty();
    EndDialog(IDOK);
}

// ---- type commands ---------------------------------------------------------------

int CMaterialPropSheet::CreateNewFelFile(CString name, CString basicType, CString, CString tensile) {
    Material m;
    // Two units are needed: the files take kilogram-force per square millimetre in k, the database
    // takes pounds per square inch as text. In unit 1 an entry of "32" gives k = 32 and the text
    // "45514"; in unit 0 the text stays and k is divided.
    double k = Atof(tensile);
    if (m_metric == 0) k /= Material::kStrengthUnit;
    if (m_metric == 1) tensile = CString(plat::FormatC("%.0lf", Atof(tensile) * Material::kStrengthUnit));
    // The rows first, then the files: a type the database refused gets no
    // files, and one whose files could not be made keeps no rows.
    const bool existed = m.IsMaterialIn(name) != 0;
    gradebook::ForgetDbFailure();
    CString materialName(name);
    materialName.Trim(' ');
    // Every new type also gets a row in the name table, for example "SPCC-0.000001", stored with
    // thickness 0.
    materialName += "-0.000001";
    double zero = 0;
    bool ok = m.AddMaterialType(name, tensile, basicType) != 0;
    // The name row is tried only after the type row was accepted.
    ok = ok && m.AddMaterialName(materialName.GetBuffer(), name.GetBuffer(), &zero) != 0;
    materialName.ReleaseBuffer();
    name.ReleaseBuffer();
    if (ok && !m.CreateNewFile(basicType, name.GetBuffer(), k)) {
        name.ReleaseBuffer();
        // Only a type this call created is taken back; one that was there before keeps its rows.
        if (!existed) m.DeleteMaterialType(name);
        gradebook::ShowText("The material type " + name + " was not created: its files could not be made.");
        return 0;
    }
    name.ReleaseBuffer();
    if (!ok) {
        // The reason is copied, not referenced, because the deletion below may itself fail and
        // overwrite the stored text.
        const std::string why = gradebook::LastDbFailure();
        if (!existed) m.DeleteMaterialType(name);  // a type row without its name row goes too
        gradebook::ShowText("The material type " + name + " was not created: the material database refused it (" +
                            CString(why.empty() ? "no reason given" : why.c_str()) + ").");
        return 0;
    }
    return 1;
}

void CMaterialPropSheet::AddMattype(CString name) {
    // The list holds 32 types: a further one is not listed.
    if (m_typeCount >= kMaxTypes) return;
    CString first, path;
    if (m_typeCount > 0) {
        // The new path is modelled on the first entry: its type name is replaced in both the
        // folder and the file name, so ...\SPCC\Air\SPCC.FEL becomes ...\SUS\Air\SUS.FEL.
        first = Remove(m_typeFileNames[0], ".FEL");
        path = m_typeFilePaths[0];
        if (!first.IsEmpty()) path.Replace(first, name);
    }
    m_typeFileNames[m_typeCount] = name + ".FEL";
    m_typeFilePaths[m_typeCount] = path;
    ++m_typeCount;
    m_detail.AddMaterialItem(name);
}

void CMaterialPropSheet::DeleteCurMattype(CString name) { m_detail.RemoveMaterialItem(name); }

int CMaterialPropSheet::EditMattype(CString oldName, CString newName, CString basicType, int position,
                                    int renameOnly) {
    gradebook::ResourceScope scope;
    oldName.MakeUpper();
    newName.MakeUpper();
    basicType.MakeUpper();
    // All three names become folder and file names below, so a backslash or ".." in one of them
    // would lead out of the type folder. The test therefore comes before any path is built.
    if (!Material::IsPathSafeName(oldName) || !Material::IsPathSafeName(newName) ||
        !Material::IsPathSafeName(basicType)) {
        gradebook::ShowMessage(255);
        return 0;
    }
    const CString root = TypeRoot();
    const auto file = [&](const CString& t, const char* k) { return root + t + "\\" + k + "\\" + t + ".FEL"; };
    std::error_code ec;
    // With the name unchanged only the basic type is new: the type's five files are overwritten
    // with those of the basic type and the list stays as it is.
    if (renameOnly == 0 && oldName.CompareNoCase(newName) == 0) {
        for (const char* k : kKinds) CopyOver(MaterialFilePath(file(basicType, k)), MaterialFilePath(file(oldName, k)));
        return 1;
    }
    // The folder goes first: when it cannot be renamed nothing else changes.
    const std::filesystem::path from = MaterialFilePath(root + oldName), to = MaterialFilePath(root + newName);
    // An existing target is refused, so two types are never merged into one folder. A pure rename
    // to the same name is refused here as well.
    if (!std::filesystem::is_directory(from, ec) || std::filesystem::exists(to, ec)) {
        gradebook::ShowMessage(241);
        return 0;
    }
    std::filesystem::rename(from, to, ec);
    if (ec) {
        gradebook::ShowMessage(241);
        return 0;
    }
    for (const char* k : kKinds) {
        // The folder already has its new name while the files inside still bear the old one, as in
        // NEW\AIR\OLD.FEL.
        const std::filesystem::path old = MaterialFilePath(root + newName + "\\" + k + "\\" + oldName + ".FEL");
        // With renameOnly 0 the old file is dropped and replaced by a copy from the basic type;
        // otherwise the file keeps its content and only changes its name. The error code keeps a
        // kind without a file from throwing, and the loop goes on to the next.
        if (renameOnly == 0) {
            std::filesystem::remove(old, ec);
            CopyOver(MaterialFilePath(file(basicType, k)), MaterialFilePath(file(newName, k)));
        } else {
            std::filesystem::rename(old, MaterialFilePath(file(newName, k)), ec);
        }
    }
    // A position outside the list, such as -1, leaves the arrays alone; the folder and files have
    // been changed all the same.
    if (position >= 0 && position < m_typeCount) {
        CString upper(m_typeFileNames[position]);
        upper.MakeUpper();
        // The entry keeps its extension only if it had one. The search starts at 1, so at least
        // one character must stand before ".FEL".
        m_typeFileNames[position] = upper.Find(".FEL", 1) >= 1 ? newName + ".FEL" : newName;
        m_typeFilePaths[position] = root + newName + "\\" + m_bendTypeText + "\\" + newName + ".FEL";
    }
    m_detail.RenameMaterialItem(oldName, newName);
    return 1;
}
