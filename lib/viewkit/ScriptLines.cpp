/*
 * Carries out the script commands that programs share, and runs a script with a window's messages
 * in mind. Both line functions return whether they recognised the command, so a caller can try one
 * after the other and then its own commands; *ok is set only once there is a word to look at.
 */
#include "lib/viewkit/ScriptLines.h"

#include "platform/core/Paths.h"
#include "platform/win/Input.h"
#include "platform/win/Screenshot.h"

namespace viewkit {

void PumpScript() {
    // Handling a message may post another, so several passes are made; the fixed count keeps this
    // from looping for ever.
    for (int i = 0; i < 4; ++i) win::PumpPendingMessages();
}

bool RunCommonScriptLine(const std::vector<std::string>& w, std::optional<int>* answer, win::HWND view,
                         const std::function<void()>& redraw, bool* quit, std::ostream& err, bool* ok) {
    if (w.empty()) return false;
    const std::string& cmd = w[0];
    *ok = true;
    // This check comes before the branches below read w[1]. With a null answer, "answer" falls
    // through to the final false, even without an argument.
    if ((cmd == "answer" && answer) || cmd == "screenshot") {
        if (w.size() < 2) {
            err << "script: " << cmd << " needs 1 argument(s)\n";
            *ok = false;
            return true;
        }
    }
    if (cmd == "answer" && answer) {
        if (w[1] == "yes") *answer = win::IDYES;
        else if (w[1] == "no") *answer = win::IDNO;
        else if (w[1] == "cancel") *answer = win::IDCANCEL;
        else {
            // An unknown word leaves *answer as it was, and the line still counts as taken.
            err << "script: answer yes, no or cancel\n";
            *ok = false;
        }
        return true;
    }
    if (cmd == "screenshot") {
        // Messages left by earlier commands run before the redraw, so the image shows their
        // effect.
        PumpScript();
        if (redraw) redraw();
        std::string error;
        if (!win::SaveWindowImage(view, plat::MapPath(w[1]).string(), &error)) {
            err << "script: screenshot " << w[1] << ": " << error << "\n";
            *ok = false;
        }
        return true;
    }
    if (cmd == "quit") {
        *quit = true;
        return true;
    }
    return false;
}

bool RunViewScriptLine(const std::vector<std::string>& w, const ViewCommandIds& ids,
                       const std::function<void(unsigned)>& command, std::ostream& err, bool* ok) {
    if (w.empty()) return false;
    const std::string& cmd = w[0];
    *ok = true;
    if (cmd == "view") {
        if (w.size() < 2) {
            err << "script: view needs 1 argument(s)\n";
            *ok = false;
            return true;
        }
        // 0 stands for "no such view", so a view whose id in ids is 0 is also reported as an
        // error.
        unsigned id = 0;
        if (w[1] == "iso") id = ids.isometric;
        else if (w[1] == "front") id = ids.front;
        else if (w[1] == "top") id = ids.top;
        else if (w[1] == "right") id = ids.right;
        else if (w[1] == "reverse") id = ids.reverse;
        if (!id) {
            err << "script: view iso, front, top, right or reverse\n";
            *ok = false;
            return true;
        }
        command(id);
        return true;
    }
    if (cmd == "zoom-all") {
        command(ids.zoomAll);
        return true;
    }
    return false;
}

int RunScriptFile(const std::string& path, const std::function<void()>& start,
                  const std::function<bool(const std::string& line, bool* quit)>& runLine, std::ostream& err) {
    return RunScriptLines(
        path,
        [&] {
            // Messages posted by start run before the first line does. No pumping happens here
            // between lines; that is left to runLine.
            if (start) start();
            PumpScript();
        },
        runLine, err);
}

}  // namespace viewkit
