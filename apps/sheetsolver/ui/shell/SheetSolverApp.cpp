#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"

#include <iostream>

#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"

namespace shell {

SheetSolverApp::SheetSolverApp() : win::CWinApp("sheetsolver") {}

SheetSolverApp::~SheetSolverApp() = default;

void SheetSolverApp::SetStartup(std::string part, std::vector<std::string> lines) {
    part_ = std::move(part);
    lines_ = std::move(lines);
}

int SheetSolverApp::PumpWaiting() {
    int n = 0;
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        ++n;
        if (m.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!PreTranslateMessage(&m)) {
            win::TranslateMessage(&m);
            win::DispatchMessage(&m);
        }
    }
    OnIdle(0);
    return n;
}

BOOL SheetSolverApp::InitInstance() {
    SetToleranceSet(&tolerances_);
    if (!lines_.empty()) {
        // Scripted: nobody answers boxes shown before the script runs.
        win::SetMessageBoxHook([](win::HWND, const std::string& text, const std::string&, unsigned) {
            std::cout << "message: " << text << "\n";
            return static_cast<int>(win::IDOK);
        });
    }
    frame_ = std::make_unique<CMainWindow>(&tolerances_);
    if (!frame_->Created()) {
        std::cerr << "sheetsolver: the main window's tool bar could not be created\n";
        frame_.reset();
        return FALSE;
    }
    m_pMainWnd = frame_.get();
    frame_->Show(0);
    win::UpdateWindow(frame_->Handle());
    frame_->SayRefusedSettings();
    if (lines_.empty()) {
        // A part alone is opened as the user's own choice would be: a file
        // that cannot be taken is named in a box and the program goes on
        // without a part.
        if (!part_.empty()) frame_->OpenPath(part_);
        return TRUE;
    }

    std::vector<std::string> lines;
    if (!part_.empty()) lines.push_back("open " + part_);
    lines.insert(lines.end(), lines_.begin(), lines_.end());
    bool ok = true, quit = false;
    {
        ScriptRunner runner(frame_.get(), [this] { return PumpWaiting(); }, std::cout);
        ok = runner.RunAll(lines);
        quit = runner.QuitRequested();
        if (!ok) std::cerr << "sheetsolver: " << runner.Error() << "\n";
    }
    if (!ok || quit) {
        exitCode_ = ok ? 0 : 1;
        EndWithoutLoop();
        return FALSE;
    }
    return TRUE;
}

void SheetSolverApp::EndWithoutLoop() {
    // The frame goes before the framework destroys its window (and menu).
    std::cout.flush();
    m_pMainWnd = nullptr;
    frame_.reset();
}

int SheetSolverApp::ExitInstance() {
    const int base = win::CWinApp::ExitInstance();
    if (frame_) {
        m_pMainWnd = nullptr;
        frame_.reset();
    }
    return exitCode_ >= 0 ? exitCode_ : base;
}

}  // namespace shell
