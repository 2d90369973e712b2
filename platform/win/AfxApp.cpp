// The application object and its message loop.
#include "platform/win/AfxApp.h"

#include "platform/core/Resources.h"
#include "platform/win/AfxDoc.h"
#include "platform/win/AfxFrame.h"
#include "platform/win/Help.h"
#include "platform/win/front/AfxAppFront.h"

namespace win {

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(LPCSTR appName) {
    PLAT_ASSERT_MSG(g_app == nullptr, "one application object per process");
    g_app = this;
    if (appName) m_appName = appName;
    m_pszAppName = m_appName.c_str();
}

CWinApp::~CWinApp() {
    // The application owns its document templates.
    for (CDocTemplate* t : m_templates) delete t;
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinApp::OnIdle(LONG count) {
    // The first idle pass after a burst of messages brings the tool bars'
    // buttons in line with their update handlers.
    if (count == 0 && m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    HWND top = GetAncestorTopLevel(msg->hwnd);
    if (WalkPreTranslateTree(top, msg)) return TRUE;
    // Keys of a modeless window still reach the main frame's accelerators.
    if (m_pMainWnd && m_pMainWnd->m_hWnd && top && top != m_pMainWnd->m_hWnd) return m_pMainWnd->PreTranslateMessage(msg);
    return FALSE;
}

BOOL CWinApp::PumpMessage() {
    if (!GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

int CWinApp::Run() {
    for (;;) {
        LONG idle = 0;
        MSG peek;
        while (!PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
        }
        if (!PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) OnIdle(0);
        do {
            if (!PumpMessage()) return ExitInstance();
        } while (PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE) && peek.message != WM_PAINT);
    }
}

void CWinApp::WinHelp(std::uintptr_t data, UINT command) {
    ::win::WinHelp(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, m_pszHelpFilePath, command, data);
}

namespace {

// The owner and caption of the boxes AfxMessageBox shows (its definition
// needs no window system and lives in the layer's front).
void ApplicationBox(HWND* owner, LPCSTR* caption) {
    CWnd* main = AfxGetMainWnd();
    *owner = main ? main->m_hWnd : nullptr;
    *caption = g_app && !g_app->m_appName.empty() ? g_app->m_pszAppName : "";
}

const bool kApplicationBox = (detail::SetApplicationBox(&ApplicationBox), true);

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

void CWinApp::OnAppExit() {
    // Posted: the menu that chose Exit is closed by the time the close's
    // questions come up, and they take the keys.
    if (m_pMainWnd && m_pMainWnd->m_hWnd) ::win::PostMessage(m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }
void AfxPostQuitMessage(int code) { PostQuitMessage(code); }

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    PLAT_ASSERT_MSG(app != nullptr, "AfxWinMain without an application object");
    for (int i = 1; i < argc; ++i) {
        if (i > 1) app->m_cmdLine += ' ';
        app->m_cmdLine += argv[i];
        app->m_args.emplace_back(argv[i]);
    }
    app->m_lpCmdLine = app->m_cmdLine.c_str();
    if (app->m_appName.empty() && argc > 0) {
        std::string n = argv[0];
        if (auto s = n.find_last_of('/'); s != std::string::npos) n = n.substr(s + 1);
        app->m_appName = n;
        app->m_pszAppName = app->m_appName.c_str();
    }
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

}  // namespace win
