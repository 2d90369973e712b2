// PartFetch: opens a part of the CAD/CAM part store, shows it, lets the
// user mark hidden lines and writes the views file for ViewLifter.
//   PartFetch [PART.prt] [--script FILE]
// A part named on the command line is opened in place of the current part
// handed over in CURRENTF.ILE. With a script the program runs it headless
// (the file dialog answered by the script) and ends with its status.
#include <iostream>
#include <memory>
#include <string>

#include "apps/partfetch/ui/FetchFrame.h"
#include "apps/partfetch/ui/FetchScriptRunner.h"
#include "lib/window/AppFamily.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"

namespace partfetch_ui {
int FetchResourcesLinked();
}

namespace {

constexpr int kFamilyMember = 6;

class PartFetchApp : public win::CWinApp {
public:
    PartFetchApp() : win::CWinApp("PartFetch") {}
    BOOL InitInstance() override {
        partfetch_ui::FetchResourcesLinked();
        std::string script, part;
        for (std::size_t i = 0; i < m_args.size(); ++i) {
            if (m_args[i] == "--script" && i + 1 < m_args.size()) script = m_args[++i];
            else if (!m_args[i].empty() && m_args[i][0] != '-') part = m_args[i];
        }
        if (!ActivateAppFamily(kFamilyMember, !script.empty())) {
            std::cerr << "PartFetch: not started: another copy or another program of the family is running\n";
            status_ = 1;
            return FALSE;
        }
        if (!script.empty()) partfetch_ui::StartScripting();
        frame_ = std::make_unique<partfetch_ui::FetchFrame>(part);
        if (!frame_->Ready()) {
            std::cerr << "PartFetch: the record stores cannot be made\n";
            status_ = 1;
            return FALSE;
        }
        MarkAppFamilyFrame(frame_->Handle(), kFamilyMember);
        if (!script.empty()) {
            status_ = partfetch_ui::RunFetchScript(*frame_, script, std::cerr);
            frame_.reset();
            return FALSE;
        }
        m_pMainWnd = frame_.get();
        return TRUE;
    }
    int ExitInstance() override {
        m_pMainWnd = nullptr;
        frame_.reset();
        const int base = win::CWinApp::ExitInstance();
        return status_ >= 0 ? status_ : base;
    }

private:
    // The frame is not deleted by its window's end.
    std::unique_ptr<partfetch_ui::FetchFrame> frame_;
    int status_ = -1;
};

PartFetchApp theApp;

}  // namespace

int main(int argc, char** argv) { return win::AfxWinMain(argc, argv); }
