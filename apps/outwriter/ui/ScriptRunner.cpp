/*
 * Runs the exporter from script lines. A line is split into words, and the exporter's own commands
 * are tried first, then the view commands and the common ones shared through viewkit. Loads,
 * exports and unit changes are sent to the frame as WM_COMMAND, with the file name and load
 * options left in the shared ScriptState beforehand, and success is then read back from the view.
 * An error is written to err and makes the line return false.
 */
#include "apps/outwriter/ui/ScriptRunner.h"

#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "exchange/outwriter/DimList.h"
#include "apps/outwriter/ui/MainWindow.h"
#include "apps/outwriter/ui/OutWriterIds.h"
#include "apps/outwriter/ui/ScriptState.h"
#include "lib/viewkit/ScriptLines.h"
#include "platform/core/Paths.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Screenshot.h"

namespace outwriter_ui {
namespace {

void Pump() { viewkit::PumpScript(); }

constexpr viewkit::ViewCommandIds kViewCommands{kCmdIsometric, kCmdFront, kCmdTop, kCmdRight, kCmdReverse, kCmdZoomAll};

// The command as the menu gives it.
void Command(CMainWindow& frame, unsigned id) {
    // SendMessage returns after the frame has handled the command, so the caller can ask the view
    // for the outcome right away.
    win::SendMessage(frame.Handle(), win::WM_COMMAND, win::MAKEWPARAM(id, 0), 0);
    Pump();
}

}  // namespace

// A line without words counts as done and returns true.
bool RunScriptLine(CMainWindow& frame, const std::string& line, std::ostream& err, bool* quit) {
    const std::vector<std::string> w = viewkit::ScriptWords(line);
    if (w.empty()) return true;
    ExportWindow& view = *frame.MainView();
    ScriptState& script = Script();
    const std::string& cmd = w[0];
    // w[0] is the command itself, so n arguments need n + 1 words: "export" alone has one word and
    // fails need(1).
    auto need = [&](std::size_t n) {
        if (w.size() >= n + 1) return true;
        err << "script: " << cmd << " needs " << n << " argument(s)\n";
        return false;
    };
    if (cmd == "load-part" || cmd == "load-file") {
        if (!need(1)) return false;
        // Set before the command is sent, since the command runs to its end inside Command, and
        // cleared afterwards so that a later file dialog does not pick up this name. The options
        // restart at 0 for each load.
        script.file = w[1];
        script.folded = 0;
        script.thickness = 0;
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "folded") script.folded = 1;
            else if (w[i] == "unfolded") script.folded = 0;
            else if (w[i] == "thickness") script.thickness = 1;
            else {
                err << "script: unknown load option " << w[i] << "\n";
                return false;
            }
        }
        const std::string before = view.FilePath();
        Command(frame, cmd == "load-part" ? kCmdLoadPart : kCmdLoadDrawing);
        script.file.reset();
        if (view.LastCommandFailed()) {
            err << "script: " << w[1] << " was not loaded\n";
            return false;
        }
        return true;
    }
    if (cmd == "dimensions") {
        if (!need(1)) return false;
        std::string error;
        outwriter::DimList& dims = outwriter::ProgramDimensions();
        // Cleared before reading and again after a failure, so a bad file leaves no dimensions,
        // neither old ones nor half of the new.
        dims.Clear();
        if (!dims.ReadFile(w[1], 0, &error)) {
            dims.Clear();
            err << "script: " << error << "\n";
            return false;
        }
        view.Repaint();
        Pump();
        return true;
    }
    if (cmd == "export") {
        if (!need(1)) return false;
        if (!view.HasGeometry()) {
            err << "script: export: no drawing is loaded\n";
            return false;
        }
        script.file = w[1];
        Command(frame, kCmdExport);
        script.file.reset();
        if (!view.LastExportOk()) {
            err << "script: " << w[1] << " was not written\n";
            return false;
        }
        return true;
    }
    if (cmd == "units") {
        if (!need(1)) return false;
        if (w[1] != "inch" && w[1] != "metric") {
            err << "script: units inch or metric\n";
            return false;
        }
        Command(frame, w[1] == "inch" ? kCmdInch : kCmdMetric);
        return true;
    }
    bool ok = true;
    // Both helpers return true when the command was theirs and put its outcome in ok, so a known
    // command that failed is not reported as unknown.
    if (viewkit::RunViewScriptLine(w, kViewCommands, [&](unsigned id) { Command(frame, id); }, err, &ok)) return ok;
    if (viewkit::RunCommonScriptLine(w, &script.answer, view.Handle(), [&] { view.DrawDrawing(); }, quit, err, &ok))
        return ok;
    err << "script: unknown command " << cmd << "\n";
    return false;
}

int RunScript(CMainWindow& frame, const std::string& path, std::ostream& err) {
    return viewkit::RunScriptFile(
        path,
        [] {
            Script().active = true;
            InstallScriptMessageBoxes();
        },
        [&](const std::string& line, bool* quit) { return RunScriptLine(frame, line, err, quit); }, err);
}

}  // namespace outwriter_ui
