/*
 * Runs the dialog that pages through the catalogue's makers and writes their inventories. The
 * catalogue, folder, rectangle and focus code are set before DoModal; OnInitDialog then attaches
 * the tool panel and shows the first maker. m_current is a position in the name-ordered maker map,
 * and ShowCurrentMaker brings panel, texts and buttons in line with it after each change. File
 * names and paths chosen here are kept in the catalogue's maker entries, so they survive paging.
 */
#include "tooling/toolroster/ToolSetupDlg.h"

#include <iterator>

#include "platform/core/Paths.h"
#include "tooling/toolroster/InventoryBuilder.h"
#include "tooling/toolroster/ResourceIds.h"

namespace toolroster {

using namespace win;

BEGIN_MESSAGE_MAP(CToolSetupDlg, CDialog)
ON_BN_CLICKED(res::kCheckAll, OnCheckAll)
ON_BN_CLICKED(res::kByLetter, OnByLetter)
ON_CBN_SELCHANGE(res::kUnit, OnUnit)
ON_CBN_SELCHANGE(res::kToolMaker, OnToolMaker)
ON_BN_CLICKED(res::kDieButton, OnDieClearances)
ON_BN_CLICKED(res::kPrevMaker, OnPrevMaker)
ON_BN_CLICKED(res::kNextMaker, OnNextMaker)
ON_BN_CLICKED(res::kSaveAs, OnSaveAs)
ON_BN_CLICKED(res::kNext, OnNextStep)
ON_BN_CLICKED(res::kBack, OnBack)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CToolSetupDlg::CToolSetupDlg(CWnd* parent) : CDialog(res::kToolSetupDialog, parent) {}

// The selection is applied first because it can remove makers, and m_current counts positions
// among those that remain.
void CToolSetupDlg::SetCatalog(ToolCatalog* catalog) {
    m_catalog = catalog;
    if (catalog) catalog->ApplySelection();
    m_current = catalog && !catalog->Empty() ? 0 : -1;
}

void CToolSetupDlg::SetFolder(const std::string& folder) {
    std::string f = folder;
    while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
    // Tested on the text as given, since stripping can leave nothing: "/" is stripped to an empty
    // text and gets its "/" back. "C:\inv\\" becomes "C:\inv\", and an empty folder becomes a
    // single backslash.
    const bool posix = !folder.empty() && folder[0] == '/' && folder.find('\\') == std::string::npos;
    m_folder = f + (posix ? "/" : "\\");
}

// Null without a catalogue or when the position is out of range. The pointer leads into the
// catalogue, so changes made through it are kept there.
MacMfrData* CToolSetupDlg::CurrentMaker() const {
    if (!m_catalog || m_current < 0 || m_current >= static_cast<int>(m_catalog->GetMakers().size())) return nullptr;
    return &std::next(m_catalog->GetMakers().begin(), m_current)->second;
}

std::string CToolSetupDlg::CurrentMakerName() const {
    if (!CurrentMaker()) return {};
    return std::next(m_catalog->GetMakers().begin(), m_current)->first;
}

INT_PTR CToolSetupDlg::DoModal() {
    res::LinkResources();
    InitCommonControls();
    const INT_PTR r = CDialog::DoModal();
    // Callers therefore see a failed dialog as "Cancel".
    return r == 1 || r == 2 ? r : 0;  // -1 when the dialog could not be made
}

BOOL CToolSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_panel.Attach(this);
    ShowCurrentMaker();
    if (m_windowRect.Width() > 0 && m_windowRect.Height() > 0) MoveWindow(&m_windowRect);
    // Comes after ShowCurrentMaker, whose button update may itself move the focus. FALSE tells
    // Windows that the focus has been set; TRUE would move it to the first control.
    if (CWnd* focus = GetDlgItem(m_focusCode == 2 ? res::kNext : res::kBack)) GotoDlgCtrl(focus);
    return FALSE;
}

void CToolSetupDlg::ShowCurrentMaker() {
    MacMfrData* maker = CurrentMaker();
    m_makerName = CurrentMakerName();
    m_panel.ShowMaker(maker);
    m_pathText.clear();
    if (maker) {
        // The default name is stored in the maker, so "Save As" can offer it: a maker called M1
        // gets M1.inv. A path chosen earlier takes precedence over folder plus name.
        if (maker->invFileName.empty()) maker->invFileName = m_makerName + ".inv";
        m_pathText = !maker->invPath.empty() ? maker->invPath : m_folder + maker->invFileName;
    }
    UpdateButtons();
    SetDlgItemText(res::kMakerName, m_makerName.c_str());
    SetDlgItemText(res::kPath, m_pathText.c_str());
}

// With three makers, the first has only next enabled, the middle one both, the last only previous.
// At either end the focus goes to the button still enabled, so that it does not stay on a disabled
// one.
void CToolSetupDlg::UpdateButtons() {
    m_panel.List().UpdateButtons();
    const int n = m_catalog ? static_cast<int>(m_catalog->GetMakers().size()) : 0;
    CWnd* prev = GetDlgItem(res::kPrevMaker);
    CWnd* next = GetDlgItem(res::kNextMaker);
    if (CWnd* save = GetDlgItem(res::kSaveAs)) save->EnableWindow(n > 0);
    if (!prev || !next) return;
    if (n <= 1) {
        prev->EnableWindow(FALSE);
        next->EnableWindow(FALSE);
        return;
    }
    prev->EnableWindow(m_current > 0);
    next->EnableWindow(m_current < n - 1);
    if (m_current == 0) GotoDlgCtrl(next);
    else if (m_current == n - 1) GotoDlgCtrl(prev);
}

void CToolSetupDlg::OnPrevMaker() {
    if (m_current <= 0) return;
    --m_current;
    ShowCurrentMaker();
}

void CToolSetupDlg::OnNextMaker() {
    if (!m_catalog || m_current + 1 >= static_cast<int>(m_catalog->GetMakers().size())) return;
    ++m_current;
    ShowCurrentMaker();
}

void CToolSetupDlg::OnSaveAs() {
    MacMfrData* maker = CurrentMaker();
    if (!maker) return;
    std::string initial = m_folder;
    if (!maker->invPath.empty()) {
        const std::size_t cut = maker->invPath.find_last_of("\\/");
        // The separator is kept: "C:\a\b.inv" gives "C:\a\".
        if (cut != std::string::npos) initial = maker->invPath.substr(0, cut + 1);
    }
    // A named string, because the file dialog holds only a pointer to its text and needs it until
    // DoModal returns.
    const std::string initialDir = plat::MapPath(initial).string();
    CFileDialog save(FALSE, "inv", maker->invFileName.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Tool Inventory(*.inv)|*.inv||", this);
    save.m_ofn.lpstrInitialDir = initialDir.c_str();
    if (save.DoModal() != IDOK) return;
    // Name and path are stored before writing, so they stay chosen even when the write fails; a
    // cancelled file dialog changes nothing.
    maker->invFileName = save.GetFileName().GetString();
    maker->invPath = save.GetPathName().GetString();
    m_pathText = maker->invPath;
    SetDlgItemText(res::kPath, m_pathText.c_str());
    const int code = BuildMakerInventory(*maker, maker->invPath);
    if (code != kSaved) {
        const std::string text =
            "The inventory file " + maker->invPath + " could not be written (" + std::to_string(code) + ").";
        MessageBox(text.c_str(), "Tool Setup", MB_OK | MB_ICONEXCLAMATION);
    }
}

// Messages from the run are joined, one per line, into a single box. The dialog ends with 2 even
// when there were some.
void CToolSetupDlg::OnNextStep() {
    if (m_catalog) {
        const InventoryRun run = WriteAllMakerInventories(m_folder);
        if (!run.messages.empty()) {
            std::string text;
            for (const std::string& m : run.messages) text += (text.empty() ? "" : "\n") + m;
            MessageBox(text.c_str(), "Tool Setup", MB_OK | MB_ICONEXCLAMATION);
        }
    }
    EndDialog(2);
}

void CToolSetupDlg::OnBack() { EndDialog(1); }

// Cancel, Esc and the close box end with 0, which is not "Next >"'s 2.
void CToolSetupDlg::OnCancel() { EndDialog(0); }

// The dialog has no OK button: Enter alone ends nothing.
void CToolSetupDlg::OnOK() {}

void CToolSetupDlg::OnDestroy() {
    // The rectangle must be taken while the window still exists; GetDialogRect hands it out after
    // DoModal.
    GetWindowRect(&m_windowRect);
    CDialog::OnDestroy();
}

}  // namespace toolroster
