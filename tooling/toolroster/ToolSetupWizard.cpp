/*
 * Carries the chosen machine maker from one wizard page to the next and, on Finish, merges its
 * checked tools into the host's inventory. The maker page turns the text of its box into a pointer
 * to a ToolCatalog entry when it is left, and stores that pointer in the tool page's list. The
 * tool page reads it back from there on each activation and refills its panel. The list holds the
 * catalogue's own entry, not a copy, so that entry must stay in place while the wizard is open.
 * The machine name must be set before DoModal, because it is compared with the keywords as the
 * sheet opens.
 */
#include "tooling/toolroster/ToolSetupWizard.h"

#include "tooling/toolroster/InventoryBuilder.h"
#include "tooling/toolroster/ResourceIds.h"

namespace toolroster {

using namespace win;

namespace {

// Changes only the letters a to z, so other bytes, such as accented letters, still have to match
// exactly.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// ---- the maker page ----

BEGIN_MESSAGE_MAP(CMnfctSelectPage, CPropertyPage)
ON_CBN_SELCHANGE(res::kMakerList, OnSelChange)
END_MESSAGE_MAP()

CMnfctSelectPage::CMnfctSelectPage(CToolSetupPage* toolPage) : CPropertyPage(res::kMakerPage), m_toolPage(toolPage) {}

BOOL CMnfctSelectPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    HWND box = ::win::GetDlgItem(m_hWnd, res::kMakerList);
    for (const auto& [name, maker] : ToolCatalog::Instance().GetMakers())
        ::win::SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::win::SendMessage(box, CB_SETCURSEL, 0, 0);
    // Read back from the box instead of taken from the catalogue, so the name agrees with
    // whichever entry stands first there.
    ReadMakerName();
    ShowPicture();
    return TRUE;
}

void CMnfctSelectPage::ReadMakerName() {
    CString text;
    GetDlgItemText(res::kMakerList, text);
    m_makerName = text.GetString();
}

// Letter case does not matter here, and a name other than the two known ones, the empty name
// included, gets the general picture.
int CMnfctSelectPage::PictureFor(const std::string& makerName) {
    const std::string upper = Upper(makerName);
    if (upper == "VORDA") return res::kVordaImage;
    if (upper == "TRELSA") return res::kTrelsaImage;
    return res::kProductImage;
}

void CMnfctSelectPage::ShowPicture() {
    const int shown = PictureFor(m_makerName);
    for (int id : {res::kVordaImage, res::kTrelsaImage, res::kProductImage})
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(id == shown ? SW_SHOW : SW_HIDE);
}

void CMnfctSelectPage::ShowMaker(const std::string& name) {
    m_makerName = name;
    if (!m_hWnd) return;
    // The exact name: the box's own search ignores case and takes prefixes.
    const int n = static_cast<int>(SendDlgItemMessage(res::kMakerList, CB_GETCOUNT));
    // If no entry equals the name, the box keeps its selection, and OnKillActive later reads the
    // maker from the box again.
    for (int i = 0; i < n; ++i) {
        char text[512] = {};
        // Passes over texts of 511 characters or more, so a copied text and its terminating zero
        // fit the 512 bytes.
        if (SendDlgItemMessage(res::kMakerList, CB_GETLBTEXTLEN, static_cast<WPARAM>(i)) >= 511) continue;
        SendDlgItemMessage(res::kMakerList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (name == text) {
            SendDlgItemMessage(res::kMakerList, CB_SETCURSEL, static_cast<WPARAM>(i));
            break;
        }
    }
    ShowPicture();
}

void CMnfctSelectPage::OnSelChange() {
    ReadMakerName();
    ShowPicture();
}

BOOL CMnfctSelectPage::OnSetActive() {
    if (CPropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(PSWIZB_NEXT);
    ShowPicture();
    return CPropertyPage::OnSetActive();
}

// Runs before the tool page's OnSetActive, which depends on the maker stored here. A name without
// a catalogue entry stores null, and the tool page then shows no tools.
BOOL CMnfctSelectPage::OnKillActive() {
    ReadMakerName();
    auto& makers = ToolCatalog::Instance().GetMakers();
    const auto it = makers.find(m_makerName);
    m_toolPage->Panel().List().SetMakerData(it != makers.end() ? &it->second : nullptr);
    return CPropertyPage::OnKillActive();
}

// ---- the tool page ----

BEGIN_MESSAGE_MAP(CToolSetupPage, CPropertyPage)
ON_BN_CLICKED(res::kCheckAll, OnCheckAll)
ON_BN_CLICKED(res::kByLetter, OnByLetter)
ON_CBN_SELCHANGE(res::kUnit, OnUnit)
ON_CBN_SELCHANGE(res::kToolMaker, OnToolMaker)
ON_BN_CLICKED(res::kDieButton, OnDieClearances)
END_MESSAGE_MAP()

CToolSetupPage::CToolSetupPage() : CPropertyPage(res::kToolSetupPage) {}

BOOL CToolSetupPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The maker chosen before this page was first made stays the list's.
    MacMfrData* maker = m_panel.List().GetMakerData();
    m_panel.Attach(this);
    m_panel.List().SetMakerData(maker);
    return TRUE;
}

BOOL CToolSetupPage::OnSetActive() {
    if (CPropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    // Filled again on each activation, so going back and choosing another maker replaces the tool
    // makers and tools shown; the first tool maker is selected again.
    m_panel.ShowMaker(m_panel.List().GetMakerData());
    return CPropertyPage::OnSetActive();
}

BOOL CToolSetupPage::OnWizardFinish() {
    // Passes the whole maker, so checked tools of tool makers other than the one on show are
    // merged too.
    if (MacMfrData* maker = m_panel.List().GetMakerData(); maker && m_inventory) MergeMakerTools(*maker, *m_inventory);
    return CPropertyPage::OnWizardFinish();
}

// ---- the wizard ----

CToolSetupWizard::CToolSetupWizard() : CPropertySheet("Tool Setup"), m_makerPage(&m_toolPage) {
    // Pages follow each other in the order they are added, so Next leads from the maker to its
    // tools.
    SetWizardMode();
    AddPage(&m_makerPage);
    AddPage(&m_toolPage);
}

void CToolSetupWizard::SetMachineName(const std::string& name) { m_machineName = Upper(name); }

INT_PTR CToolSetupWizard::DoModal() {
    res::LinkResources();
    // Registers the common control window classes, which must exist before the sheet creates its
    // windows.
    InitCommonControls();
    return CPropertySheet::DoModal();
}

BOOL CToolSetupWizard::OnInitDialog() {
    const BOOL r = CPropertySheet::OnInitDialog();
    SetTitle("Tool Setup");
    // The first maker with a matching keyword wins, in the catalogue's order. For the machine name
    // "PX-1250 TURRET" the keyword "px" becomes "PX" and is found at position 0. An empty keyword
    // matches every name, even an empty one.
    for (const auto& [name, maker] : ToolCatalog::Instance().GetMakers())
        for (const std::string& keyword : maker.keywords)
            if (m_machineName.find(Upper(keyword)) != std::string::npos) {
                m_makerPage.ShowMaker(name);
                // Next leaves the maker page through its OnKillActive, which reads the box, so the
                // maker has to be selected first.
                PressButton(PSBTN_NEXT);
                return r;
            }
    return r;
}

}  // namespace toolroster
