// OutWriter: loads a CAD/CAM part (.prt), a wireframe (.imp) or a text
// part (.3d), shows it and writes it as an IGES, DXF or CADL drawing.
//   OutWriter [PART.prt] [--script FILE]
// A part on the command line is loaded at start. With a script the program
// runs it headless and ends with its status.
#include <iostream>
#include <string>

#include "apps/outwriter/ui/MainWindow.h"
#include "apps/outwriter/ui/ScriptRunner.h"
#include "apps/outwriter/ui/ScriptState.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"

namespace outwriter_ui {
int OutWriterResourcesLinked();
}

namespace {

class OutWriterApp : public win::CWinApp {
public:
    OutWriterApp() : win::CWinApp("OutWriter") {}

    BOOL InitInstance() override {
        outwriter_ui::OutWriterResourcesLinked();
        std::string script, part;
        for (std::size_t i = 0; i < m_args.size(); ++i) {
            if (m_args[i] == "--script" && i + 1 < m_args.size()) script = m_args[++i];
            else if (!m_args[i].empty() && m_args[i][0] != '-') part = m_args[i];
        }
        frame_ = new outwriter_ui::CMainWindow;
        if (!frame_->Ready()) {
            win::MessageBox(nullptr, "There is not enough memory for the part's record stores.", "ERROR!!",
                            win::MB_OK | win::MB_ICONSTOP);
            std::cerr << "OutWriter: the record stores cannot be made\n";
            status_ = 1;
            return FALSE;
        }
        if (!part.empty() && frame_->MainView()) {
            // A script's message boxes answer by script; without one the
            // load's messages are shown as for a part chosen in the dialog.
            if (!script.empty()) {
                outwriter_ui::Script().active = true;
                outwriter_ui::InstallScriptMessageBoxes();
            }
            frame_->OpenPart(part);
        }
        if (!script.empty()) {
            status_ = outwriter_ui::RunScript(*frame_, script, std::cerr);
            return FALSE;
        }
        m_pMainWnd = frame_;
        return TRUE;
    }

    int ExitInstance() override {
        const int base = win::CWinApp::ExitInstance();
        return status_ >= 0 ? status_ : base;
    }

private:
    outwriter_ui::CMainWindow* frame_ = nullptr;
    int status_ = -1;
};

OutWriterApp theApp;

}  // namespace

int main(int argc, char** argv) { return win::AfxWinMain(argc, argv); }
