// PartCommit: writes the flat pattern of the 3D part left in the work
// folder (part.3d) into a part file of the CAD/CAM part store, records it
// as the current part and ends.
//   PartCommit [TARGET.prt]
// With a target the part is written there without the save dialog, and
// message boxes go to stderr.
#include <iostream>
#include <memory>
#include <string>

#include "apps/partcommit/ui/CommitFrame.h"
#include "lib/window/AppFamily.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Message.h"

namespace partcommit_ui {
int CommitResourcesLinked();
}

namespace {

class PartCommitApp : public win::CWinApp {
public:
    PartCommitApp() : win::CWinApp("PartCommit") {}
    BOOL InitInstance() override {
        partcommit_ui::CommitResourcesLinked();
        std::string target;
        for (const std::string& a : m_args)
            if (!a.empty() && a[0] != '-') target = a;
        // A start that may not go on is a failure, said on stderr: a script
        // that named the target must not take it for a written part.
        if (!ActivateAppFamily(kAppFamilyPartCommit, !target.empty())) {
            std::cerr << "PartCommit: not started: another copy or another program of the family is running\n";
            status_ = 1;
            return FALSE;
        }
        if (!target.empty()) {
            win::SetMessageBoxHook([](win::HWND, const std::string& text, const std::string& caption, UINT) {
                std::cerr << caption << ": " << text << "\n";
                return static_cast<int>(win::IDOK);
            });
        }
        frame_ = std::make_unique<partcommit_ui::CommitFrame>();
        partcommit_ui::CommitFrame* frame = frame_.get();
        if (!frame->Ready()) {
            std::cerr << "PartCommit: the record stores cannot be made\n";
            status_ = 1;
            return FALSE;
        }
        m_pMainWnd = frame;
        status_ = frame->RunExport(target) ? 1 : 0;
        // One start is one export: the program ends by itself.
        win::PostMessage(frame->Handle(), win::WM_CLOSE, 0, 0);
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
    std::unique_ptr<partcommit_ui::CommitFrame> frame_;
    int status_ = -1;
};

PartCommitApp theApp;

}  // namespace

int main(int argc, char** argv) { return win::AfxWinMain(argc, argv); }
