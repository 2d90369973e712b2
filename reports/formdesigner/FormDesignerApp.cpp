#include "reports/formdesigner/FormDesignerApp.h"

#include <cerrno>
#include <cstdlib>

#include "platform/core/Module.h"
#include "platform/core/Paths.h"
#include "platform/win/AfxVisualManager.h"
#include "reports/formdesigner/FormDesignerDoc.h"
#include "reports/formdesigner/FormDesignerView.h"
#include "reports/formdesigner/MainFrm.h"
#include "reports/formdesigner/Resource.h"
#include "reports/formdesigner/Resources.h"
#include "reports/formdesigner/Strings.h"
#include "reports/formdesignerbase/FDConfigIOTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"

namespace fdes {
using namespace win;

namespace {
HWND g_host = nullptr;
int g_look = 0;

// The engine's messages go to message boxes of the designer.
void ShowEngineMessage(const char* text, unsigned type) { AfxMessageBox(text, type ? type : MB_OK); }
}  // namespace

BEGIN_MESSAGE_MAP(CFormDesignerApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

CFormDesignerApp::CFormDesignerApp() : CWinApp("FormDesigner") {}
CFormDesignerApp::~CFormDesignerApp() = default;

HWND ParseHostHandle(const std::string& commandLine) {
    // Integer-parse rules: leading blanks and digits; anything else gives 0.
    const char* s = commandLine.c_str();
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (end == s || errno == ERANGE) return nullptr;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v));
}

HWND CFormDesignerApp::HostWindow() { return g_host; }

std::string& CFormDesignerApp::TemplatePath() {
    static std::string path;
    return path;
}

std::string CFormDesignerApp::DesignerFolder() { return FileSystemTool::CFileSystemTool::GetDesignerDir() + "/"; }

std::string CFormDesignerApp::ReportTypeName(int reportType) {
    if (const fdb::CReportAttr* a = fdb::CProductAttrMgr::Instance()->GetReportAttr(reportType)) {
        std::string name;
        a->GetName(name);
        return name;
    }
    const unsigned short flag = fdb::CFormDesigner::Instance() ? fdb::CFormDesigner::Instance()->InqReportTypeFlag() : 0;
    std::string two;
    two += static_cast<char>(flag & 0xFF);
    two += static_cast<char>(flag >> 8);
    return two;
}

void CFormDesignerApp::SetMainTitle(const std::string& reportTypeName) {
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd) return;
    std::string title = LoadText(IDS_TITLE_PREFIX);
    title += reportTypeName + " " + LoadText(IDS_TITLE_DESIGNING);
    const std::string file = FileSystemTool::CFileSystemTool::GetFileNameByPath(TemplatePath());
    if (!file.empty()) title += "(" + file + ")";
    main->SetWindowText(title.c_str());
}

void CFormDesignerApp::ApplyLook(int code) {
    switch (code) {
        case 1: CBCGPVisualManager::SetDefaultManager(RUNTIME_CLASS(CBCGPVisualManagerXP)); break;
        case 2:
            if (!CBCGPWinXPVisualManager::IsWinXPThemeAvailable()) {
                AfxMessageBox(IDS_NO_XP_THEME);
                return;
            }
            CBCGPVisualManager::SetDefaultManager(RUNTIME_CLASS(CBCGPWinXPVisualManager));
            break;
        case 3: CBCGPVisualManager::SetDefaultManager(RUNTIME_CLASS(CBCGPVisualManager2003)); break;
        default: CBCGPVisualManager::SetDefaultManager(nullptr); break;
    }
    g_look = code >= 1 && code <= 3 ? code : 0;
    if (CBCGPVisualManager* m = CBCGPVisualManager::GetInstance()) m->SetLook2000(TRUE);
    if (CWnd* main = AfxGetMainWnd())
        if (main->m_hWnd) ::win::RedrawWindow(main->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

int CFormDesignerApp::CurrentLook() { return g_look; }

BOOL CFormDesignerApp::InitInstance() {
    RegisterDesignerResources();
    // 1. The host's window.
    g_host = m_cmdLine.empty() ? nullptr : ParseHostHandle(m_cmdLine);
    // 2. One designer at a time; a lock that cannot be made at all lets it start.
    m_mutex = std::make_unique<plat::NamedMutex>("FormDesigner_Quorvelin");
    // A lock file that cannot be opened at all is no other designer.
    if (!m_mutex->TryLock() && m_mutex->Error().rfind("cannot open", 0) != 0) {
        m_mutex.reset();
        return FALSE;
    }
    // 3. The DOM is the platform's: nothing to initialise.
    // 4. The catalogue beside the program; without it nothing starts.
    const std::string catalogue = FileSystemTool::CFileSystemTool::GetCurAppDir() + "/FD_ZentrovaVars.xml";
    if (fdb::CProductAttrMgr::Instance()->LoadProductAttrFile(catalogue.c_str()) == 0) {
        // A message names the file: a silent end leaves the user guessing.
        AfxMessageBox(("Cannot read the product attribute file " + catalogue).c_str(), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    TemplatePath() = DesignerFolder();
    // The folder the file dialogs start in and the settings go to; made
    // here so that the first Open starts in it (a folder that cannot be
    // made leaves the dialogs in the working folder).
    plat::EnsureFolder(FileSystemTool::CFileSystemTool::GetDesignerDir());
    fdb::SetMessageSink(ShowEngineMessage);
    // 5. The report document.
    fdb::CReportFactory::InitInstance();
    fdb::CFormDesigner::Instance()->CreateNewReport(fdb::CProductAttrMgr::Instance()->GetDefaultReportType());
    m_started = true;
    // 6. The engine owns the tools from here on.
    fdb::CZentrovaDataControl::SetToolPointer(new fdb::CZentrovaDataTypeTool);
    fdb::CTableControl::SetToolPointer(new fdb::CTableControlOutPutTool);
    // 7. Context help, when its module is there.
    if (HMODULE csh = LoadLibrary("CSH")) {
        using Init = int (*)(const char*, int);
        if (auto init = reinterpret_cast<Init>(GetProcAddress(csh, "CSH_Init"))) init("FormDesigner.HLP", 1);
    }
    // 8. Window state under the company key.
    SetRegistryKey("Quorvelin SoftWare");
    LoadStdProfileSettings(4);
    // 9, 10. The document template, and File New whatever the command line says.
    AddDocTemplate(new CSingleDocTemplate(IDR_FORMDETYPE, RUNTIME_CLASS(CFormDesignerDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CFormDesignerView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    info.m_strFileName = "";
    if (!ProcessShellCommand(info)) return FALSE;
    // 11. Title and window.
    SetMainTitle(ReportTypeName(fdb::CFormDesigner::Instance()->InqReportType()));
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    // 12. The host learns the frame and answers with the look.
    if (g_host) {
        const LRESULT look = ::win::SendMessage(g_host, WM_FD_FRAME_SHOWN, reinterpret_cast<WPARAM>(m_pMainWnd->m_hWnd), 0);
        ApplyLook(static_cast<int>(look));
    }
    return TRUE;
}

int CFormDesignerApp::ExitInstance() {
    if (m_started) {
        fdb::CZentrovaDataControl::SetToolPointer(nullptr);
        fdb::CTableControl::SetToolPointer(nullptr);
        if (fdb::CFormDesigner* doc = fdb::CFormDesigner::Instance()) doc->Release();
        fdb::SetMessageSink(nullptr);
        m_started = false;
    }
    CBCGPVisualManager::SetDefaultManager(nullptr);
    g_look = 0;
    g_host = nullptr;
    m_mutex.reset();
    return CWinApp::ExitInstance();
}

void CFormDesignerApp::OnAppAbout() {
    CDialog about(IDD_ABOUTBOX);
    about.DoModal();
}

}  // namespace fdes
