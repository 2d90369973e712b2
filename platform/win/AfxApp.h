// The application object: InitInstance, Run (the message loop with idle
// update of the frame's tool bars), ExitInstance; one per process.
#pragma once

#include <string>
#include <vector>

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
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Runs the application object (InitInstance, Run, ExitInstance); the
// command line after the program name becomes m_lpCmdLine.
int AfxWinMain(int argc, char** argv);
void AfxPostQuitMessage(int code);
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);

}  // namespace win
