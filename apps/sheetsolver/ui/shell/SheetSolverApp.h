// SheetSolverApp: the application object. It makes the process-wide
// tolerance set and the main frame, runs the start-up script (a part to
// open and script lines, for tests, demos and people reproducing what they
// see) and then the message loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/geometry/ToleranceSet.h"
#include "platform/win/AfxApp.h"

namespace shell {

class CMainWindow;

class SheetSolverApp : public win::CWinApp {
public:
    SheetSolverApp();
    ~SheetSolverApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Set before AfxWinMain: a part to open and the script lines to run
    // after start-up. A script that ends in "quit" (or fails) ends the
    // program without entering the message loop.
    void SetStartup(std::string part, std::vector<std::string> lines);

    CMainWindow* Frame() const { return frame_.get(); }
    // The application's loop over the messages waiting now: pre-translation
    // (accelerators), translation, dispatch and one idle update. Returns the
    // number of messages handled.
    int PumpWaiting();

private:
    void EndWithoutLoop();

    ToleranceSet tolerances_{1e-15, 1e-15, 1e-15, 1e-15, 1e-15};
    std::unique_ptr<CMainWindow> frame_;
    std::string part_;
    std::vector<std::string> lines_;
    int exitCode_ = -1;
};

}  // namespace shell
