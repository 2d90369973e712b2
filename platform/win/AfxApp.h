// The application object: InitInstance, Run (the message loop with idle
// update of the frame's tool bars), ExitInstance; one per process.
#pragma once

#include <string>
#include <vector>

#include "platform/win/AfxModule.h"
#include "platform/win/AfxWnd.h"

namespace win {

class CDocTemplate;
class CDocument;
class CCommandLineInfo;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PreTranslateMessage(MSG* msg);
    BOOL PumpMessage();
    HCURSOR LoadCursor(UINT id) const { return ::win::LoadCursor(m_hInstance, MAKEINTRESOURCE(id)); }
    HCURSOR LoadStandardCursor(LPCSTR id) const { return ::win::LoadCursor(nullptr, id); }
    HICON LoadIcon(UINT id) const { return ::win::LoadIcon(m_hInstance, MAKEINTRESOURCE(id)); }
    virtual void WinHelp(std::uintptr_t data, UINT command = HELP_CONTEXT);

    // Documents (AfxDoc.h): templates, File New and Open, the command line.
    void AddDocTemplate(CDocTemplate* tmpl);
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    void OnFileNew();
    void OnFileOpen();
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    std::vector<CDocTemplate*> m_templates;
    std::vector<std::string> m_args;  // the command line's words after the program

    // Settings: after SetRegistryKey(company) the application's profile is
    // <root>/registry/<company>/<app>.ini, else <root>/<app>.ini.
    void SetRegistryKey(LPCSTR company);
    void SetRegistryKey(UINT companyStringId);
    std::string GetProfilePath() const;
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def = nullptr);
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int def);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    // The recent files (section "Recent File List", File1...FileN).
    void LoadStdProfileSettings(UINT maxMRU = 4);
    virtual void AddToRecentFileList(LPCSTR path);
    int GetRecentFileCount() const { return static_cast<int>(m_recentFiles.size()); }
    CString GetRecentFile(int index) const;
    BOOL OnOpenRecentFile(UINT id);
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    std::string m_registryKey;
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    std::vector<std::string> m_recentFiles;
    UINT m_maxRecent = 0;

    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    HINSTANCE m_hInstance = nullptr;
    std::string m_appName;
    std::string m_helpFile;
    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    std::string m_cmdLine;
    LPCSTR m_lpCmdLine = "";
    MSG m_msgCur;

    // File > Exit (ID_APP_EXIT): the main window's close request, so that
    // it asks what its close asks.
    void OnAppExit();

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// Runs the application object (InitInstance, Run, ExitInstance); the
// command line after the program name becomes m_lpCmdLine.
int AfxWinMain(int argc, char** argv);
void AfxPostQuitMessage(int code);
// The program's start-up as the class library's WinMain makes it.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPCSTR cmdLine, int cmdShow);
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// The text of a string resource, looked up in the current resource module
// first.
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

}  // namespace win
