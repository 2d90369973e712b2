/*
 * Drives the frame from script lines in place of a user. RunFetchScript passes the lines of a file
 * to RunFetchScriptLine, which splits each into words and turns them into command messages to the
 * frame or mouse calls on the view, then pumps messages. Lines it does not know go to the common
 * script commands in viewkit. StartScripting marks the shared FetchScript state active, and the
 * open lines leave their file name or cancel there.
 */
#include "apps/partfetch/ui/FetchScriptRunner.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "apps/partfetch/ui/FetchFrame.h"
#include "apps/partfetch/ui/FetchIds.h"
#include "apps/partfetch/ui/FetchScript.h"
#include "lib/viewkit/ScriptLines.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Screenshot.h"

namespace partfetch_ui {
namespace {

void Pump() { viewkit::PumpScript(); }

// SendMessage returns after the frame has handled the command, so a caller can check the result at
// once. The message goes through OnCommand and meets the same gray-item test as a user's click.
void Command(FetchFrame& frame, unsigned id) {
    win::SendMessage(frame.Handle(), win::WM_COMMAND, win::MAKEWPARAM(id, 0), 0);
    Pump();
}

}  // namespace

void StartScripting() {
    FetchScript().active = true;
    // Message boxes are written to stderr and answered with OK, so a script does not wait for a
    // user.
    win::SetMessageBoxHook([](win::HWND, const std::string& text, const std::string& caption, UINT) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return static_cast<int>(win::IDOK);
    });
}

bool RunFetchScriptLine(FetchFrame& frame, const std::string& line, std::ostream& err, bool* quit) {
    const std::vector<std::string> w = viewkit::ScriptWords(line);
    if (w.empty()) return true;
    // The frame must be Ready(): View() is null if the record stores could not be made.
    FetchView& view = *frame.View();
    const std::string& cmd = w[0];
    // w[0] is the command itself, so drag with its 4 arguments needs 5 words.
    auto need = [&](std::size_t n) {
        if (w.size() >= n + 1) return true;
        err << "script: " << cmd << " needs " << n << " argument(s)\n";
        return false;
    };
    auto number = [&](std::size_t i, int& out) {
        // std::stoi throws both for text that is no number and for a value out of int's range.
        try {
            out = std::stoi(w[i]);
            return true;
        } catch (...) {
            err << "script: " << cmd << ": " << w[i] << " is no number\n";
            return false;
        }
    };
    if (cmd == "open") {
        if (!need(1)) return false;
        // Must be set before the command is sent, because the dialog takes its answer from here.
        FetchScript().file = w[1];
        Command(frame, kCmdOpen);
        if (!view.HasSegments()) {
            err << "script: " << w[1] << " was not loaded\n";
            return false;
        }
        return true;
    }
    if (cmd == "open-cancel") {
        FetchScript().file.reset();
        Command(frame, kCmdOpen);
        return true;
    }
    if (cmd == "command") {
        if (!need(1)) return false;
        const struct {
            const char* name;
            unsigned id;
        } names[] = {{"toggle", kCmdToggle}, {"zoom-all", kCmdZoomAll}, {"zoom-in", kCmdZoomIn},
                     {"zoom-out", kCmdZoomOut}, {"pan", kCmdPan}, {"print", kCmdPrint}};
        for (const auto& n : names)
            if (w[1] == n.name) {
                // OnCommand ignores a grayed command silently, so the test is made here to let the
                // script fail with a message.
                if (!frame.MenuEnabled(n.id)) {
                    err << "script: " << w[1] << " is not available\n";
                    return false;
                }
                Command(frame, n.id);
                return true;
            }
        err << "script: unknown command name " << w[1] << "\n";
        return false;
    }
    if (cmd == "click" || cmd == "drag") {
        int v[4] = {0, 0, 0, 0};
        const std::size_t n = cmd == "click" ? 2 : 4;
        if (!need(n)) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!number(i + 1, v[i])) return false;
        // A click is a drag that ends where it began: "click 10 20" gives a = b = (10, 20).
        const IntPoint a(v[0], v[1]), b = n == 2 ? a : IntPoint(v[2], v[3]);
        view.MouseButtonDown(MouseEvent(0, a));
        view.MouseMove(MouseEvent(0, b));
        view.MouseButtonUp(MouseEvent(0, b));
        Pump();
        return true;
    }
    bool ok = true;
    // The return value tells whether the command was known, and ok whether it succeeded.
    if (viewkit::RunCommonScriptLine(w, nullptr, view.Handle(), nullptr, quit, err, &ok)) return ok;
    err << "script: unknown command " << cmd << "\n";
    return false;
}

int RunFetchScript(FetchFrame& frame, const std::string& path, std::ostream& err) {
    return viewkit::RunScriptFile(
        path, nullptr, [&](const std::string& line, bool* quit) { return RunFetchScriptLine(frame, line, err, quit); },
        err);
}

}  // namespace partfetch_ui
