// The report designer's application: start-up (single instance, the
// product attribute catalogue, the report document, the host's tools, the
// document template), the link to the host window, shut-down and the title.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Process.h"
#include "platform/win/Afx.h"

namespace fdes {

class CFormDesignerApp : public win::CWinApp {
public:
    CFormDesignerApp();
    ~CFormDesignerApp() override;
    BOOL InitInstance() override;
    int ExitInstance() override;

    // The host's window from the command line (null when none).
    static win::HWND HostWindow();
    // The template being edited: the designer folder after start and File
    // New, the file's full path after a successful open or save.
    static std::string& TemplatePath();
    // The designer folder with a trailing separator: <program folder>/FormDesigner.d/
    static std::string DesignerFolder();
    // "FormDesigner File---<type name> Designing(<file name>)" on the main window.
    static void SetMainTitle(const std::string& reportTypeName);
    // The report type's name, or the two characters of its flag when the
    // catalogue does not know it.
    static std::string ReportTypeName(int reportType);
    // 1 Office XP, 2 XP themes, 3 Office 2003, anything else the standard look.
    static void ApplyLook(int code);
    // The look last applied (for the host and tests).
    static int CurrentLook();

    void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<plat::NamedMutex> m_mutex;
    bool m_started = false;
};

// The host handle of a command line: its decimal number, 0 when it is none.
win::HWND ParseHostHandle(const std::string& commandLine);

}  // namespace fdes
