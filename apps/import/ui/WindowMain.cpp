// The importer program with its window, in libimport_window.so: the program
// loads it for a run without a script, or for a script that needs the
// window, and hands it its command line.
#include <iostream>
#include <string>

#include "apps/import/ui/MainWindow.h"
#include "apps/import/ui/ScriptRunner.h"
#include "lib/window/AppFamily.h"
#include "platform/win/Afx.h"
#include "platform/win/Window.h"

namespace importer_ui {
int ImportResourcesLinked();
}

namespace {

class ImportApp : public win::CWinApp {
public:
    ImportApp() : win::CWinApp("IMPORT") {}

    BOOL InitInstance() override {
        importer_ui::ImportResourcesLinked();
        std::string script;
        for (std::size_t i = 0; i < m_args.size(); ++i)
            if (m_args[i] == "--script" && i + 1 < m_args.size()) script = m_args[i + 1];
        // A second importer brings the first to the front and ends. A
        // scripted run is no user's program and leaves the family alone.
        if (script.empty() && !ActivateAppFamily(1)) {
            status_ = 0;
            return FALSE;
        }
        frame_ = new importer_ui::CMainWindow;
        if (!script.empty()) {
            status_ = importer_ui::RunScript(*frame_, script, std::cout, std::cerr);
            return FALSE;
        }
        MarkAppFamilyFrame(frame_->Handle(), 1);
        m_pMainWnd = frame_;
        // A drawing named on the command line comes up at once (an option's
        // value, as in "-platform xcb", is no drawing).
        for (std::size_t i = 0; i < m_args.size(); ++i) {
            const std::string& a = m_args[i];
            if (a.empty() || a[0] == '-' || (i > 0 && !m_args[i - 1].empty() && m_args[i - 1][0] == '-')) continue;
            frame_->ImportGivenFile(a);
            break;
        }
        return TRUE;
    }

    int ExitInstance() override {
        const int base = win::CWinApp::ExitInstance();
        return status_ >= 0 ? status_ : base;
    }

private:
    importer_ui::CMainWindow* frame_ = nullptr;
    int status_ = -1;
};

ImportApp theApp;

}  // namespace

extern "C" int ImportWindowMain(int argc, char** argv) { return win::AfxWinMain(argc, argv); }
