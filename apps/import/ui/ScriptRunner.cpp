/*
 * Plays a script against the live window by sending it the messages that a menu choice or a mouse
 * click would send. RunScript hands the file to RunScriptFile, which calls back RunScriptLine with
 * the lines. A line is offered in turn to the file commands, the view commands, the commands
 * handled here and the common ones, and is reported as unknown when none of them takes it.
 * Failures are described on err and come back as false.
 */
#include "apps/import/ui/ScriptRunner.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "apps/import/ui/ImportIds.h"
#include "apps/import/ui/ImportScript.h"
#include "apps/import/ui/InquireWindow.h"
#include "apps/import/ui/MainWindow.h"
#include "apps/import/core/ScriptFileCommands.h"
#include "lib/viewkit/ScriptLines.h"
#include "platform/core/Paths.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Screenshot.h"

namespace importer_ui {
namespace {

void Pump() { viewkit::PumpScript(); }

constexpr viewkit::ViewCommandIds kViewCommands{kCmdIsometric, kCmdFront, kCmdTop, kCmdRight, kCmdReverse, kCmdZoomAll};

// A high word and an lParam of 0 are what WM_COMMAND carries for a menu choice. SendMessage
// returns after the frame has handled it, so callers can look at the result at once.
void Command(CMainWindow& frame, unsigned id) {
    win::SendMessage(frame.Handle(), win::WM_COMMAND, win::MAKEWPARAM(id, 0), 0);
    Pump();
}

// The whole word must be a number: 12.5 passes, while 12mm stops at the first m and fails, as does
// an empty word.
bool Number(const std::string& s, double* v) {
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

// A left click at a view-plane point, as the mouse gives it.
void Click(ImportWindow& view, double x, double y) {
    const IntPoint p = view.WorldToPixel(Point2d(x, y));
    const int h = view.ClientArea().Top();
    // WorldToPixel counts y up from the bottom, a mouse message counts it down from the top: in a
    // client area 600 high, y 150 becomes 450.
    const win::LPARAM at = win::MAKELPARAM(p.X(), h - p.Y());
    win::SendMessage(view.Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessage(view.Handle(), win::WM_LBUTTONUP, 0, at);
    Pump();
}

}  // namespace

bool RunScriptLine(CMainWindow& frame, const std::string& line, std::ostream& out, std::ostream& err, bool* quit) {
    const std::vector<std::string> w = viewkit::ScriptWords(line);
    if (w.empty()) return true;
    ImportWindow& view = *frame.MainView();
    ImportScript& script = Script();
    const std::string& cmd = w[0];
    auto need = [&](std::size_t n) {
        if (w.size() >= n + 1) return true;
        err << "script: " << cmd << " needs " << n << " argument(s)\n";
        return false;
    };
    bool ok = true;
    const auto carryOut = [&](importer::FileCommand c) {
        using importer::FileCommand;
        // Load is the fallback of this choice, so a FileCommand added later would run it until it
        // gets a branch of its own.
        Command(frame, c == FileCommand::ImportDxf    ? kCmdImportDxf
                       : c == FileCommand::ImportIges ? kCmdImportIges
                       : c == FileCommand::ImportCadl ? kCmdImportCadl
                       : c == FileCommand::Save       ? kCmdSave
                       : c == FileCommand::SaveAs     ? kCmdSaveAs
                                                      : kCmdLoad);
    };
    // A true return means the line was recognised; whether it succeeded is in ok.
    if (importer::RunFileScriptLine(w, view.Session(), carryOut, out, err, &ok)) return ok;
    if (viewkit::RunViewScriptLine(w, kViewCommands, [&](unsigned id) { Command(frame, id); }, err, &ok)) return ok;
    if (cmd == "inquire" || cmd == "delete") {
        if (!need(2)) return false;
        double x, y;
        if (!Number(w[1], &x) || !Number(w[2], &y)) {
            err << "script: " << cmd << " X Y\n";
            return false;
        }
        if (!view.HasGeometry()) {
            err << "script: " << cmd << ": no drawing is loaded\n";
            return false;
        }
        // The click says where, not what: the view's mode decides that, so it is switched first if
        // it differs.
        if (view.Mode() != (cmd == "inquire" ? kCmdInquire : kCmdDelete))
            Command(frame, cmd == "inquire" ? kCmdInquire : kCmdDelete);
        Click(view, x, y);
        if (cmd == "inquire" && view.Picker() && view.Picker()->Inquiry())
            for (const importer::ReportLine& l : view.Picker()->Inquiry()->Lines()) out << l.text << "\n";
        return true;
    }
    if (cmd == "undo") {
        Command(frame, kCmdUndo);
        return true;
    }
    if (cmd == "layer") {
        if (!need(2)) return false;
        static const std::string columns = "AGDNS";
        // The letter's place in the string is the column number passed to Toggle, so D gives 2. A
        // word longer than one letter is refused.
        const std::size_t column = w[2].size() == 1 ? columns.find(w[2][0]) : std::string::npos;
        const int layer = std::atoi(w[1].c_str());
        if (column == std::string::npos || layer < 0) {
            err << "script: layer N A|G|D|N|S\n";
            return false;
        }
        if (!view.Layers()) Command(frame, kCmdLayers);
        if (!view.Layers() || !view.Layers()->Toggle(layer, static_cast<int>(column))) {
            err << "script: there is no layer " << w[1] << "\n";
            return false;
        }
        view.Refresh();
        Pump();
        return true;
    }
    if (viewkit::RunCommonScriptLine(w, &script.answer, view.Handle(), [&] { view.Refresh(); }, quit, err, &ok))
        return ok;
    err << "script: unknown command " << cmd << "\n";
    return false;
}

int RunScript(CMainWindow& frame, const std::string& path, std::ostream& out, std::ostream& err) {
    int status = viewkit::RunScriptFile(
        path,
        [] {
            Script().active = true;
            InstallScriptMessageBoxes();
        },
        [&](const std::string& line, bool* quit) { return RunScriptLine(frame, line, out, err, quit); }, err);
    // No command has run when the script could not be read, so there is no drawing to ask about.
    if (status == 2) return status;
    // The end of the script closes the program as its close box would.
    if (!frame.QueryClose()) status = status ? status : 0;
    return status;
}

}  // namespace importer_ui
