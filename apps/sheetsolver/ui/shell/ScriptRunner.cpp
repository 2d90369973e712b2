/*
 * Turns text lines into simulated menu commands, keys, mouse events and direct calls on the frame,
 * and reports dialogs, menu states and part data as text. Run splits a line, picks the branch for
 * its first word and, after most input, pumps messages through Wait so that the effects are in
 * place before the next line. RunAll and Tick share one queue, pending_ with next_: while a modal
 * dialog holds RunAll inside a line, the timer's Tick takes the following ones. Hooks set in the
 * constructor answer message boxes and record modal dialogs, so the runner must outlive the script
 * it runs.
 */
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/View3d.h"
#include "platform/core/Crt.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Print.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"

namespace shell {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Takes at most nine characters, sign included, so the largest value is 999999999 and std::stoi
// cannot overflow an int. "-" alone, "+5" and "1.5" are refused, and *out is then left as it was.
bool Integer(const std::string& s, int* out) {
    if (s.empty() || s.size() > 9) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    *out = std::stoi(s);
    return true;
}

// Reads "X,Y,Z" without blanks. v may be partly filled when the result is false, so callers must
// not use it then.
bool Triple(const std::string& s, double v[3]) {
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = s.find(',', start);
        // The first two numbers must end at a comma and the third must not: "1,2" fails at i = 1
        // and "1,2,3,4" at i = 2.
        if ((i < 2) != (comma != std::string::npos)) return false;
        const std::string part = s.substr(start, i < 2 ? comma - start : std::string::npos);
        std::size_t used = 0;
        // The used count refuses trailing characters such as "2mm", and isfinite refuses
        // infinities and NaN, which would spoil the projection later.
        if (part.empty() || !plat::ParseDouble(part, v[i], &used) || used != part.size() || !std::isfinite(v[i]))
            return false;
        start = comma + 1;
    }
    return true;
}

// Gives everything after the first word unsplit, so that a path or text with blanks stays whole:
// "open my part.mdl" gives "my part.mdl". Blanks at the end of the line stay in the result.
std::string Rest(const std::string& line) {
    const std::size_t space = line.find_first_of(" \t");
    if (space == std::string::npos) return {};
    const std::size_t start = line.find_first_not_of(" \t", space);
    return start == std::string::npos ? std::string() : line.substr(start);
}

// Only s is lowered before the comparison, so tail must be given in lower case; "PART.MDL" then
// matches ".mdl".
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    if (s.size() < t.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - t.size() + i])) != t[i]) return false;
    return true;
}

// Virtual keys of the names the key line takes.
int NamedKey(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "esc" || n == "escape") return win::VK_ESCAPE;
    if (n == "enter" || n == "return") return win::VK_RETURN;
    if (n == "tab") return win::VK_TAB;
    if (n == "backspace") return win::VK_BACK;
    if (n == "f1") return 112;
    // For letters and digits the virtual key code equals the upper-case ASCII code, so "c" gives
    // 67. Zero tells the caller that the name is unknown.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    return 0;
}

constexpr unsigned kScriptTimer = 0x5C21;
// The timer callback receives no object pointer, so TickProc finds the runner here. The
// constructor sets it and the destructor clears it.
ScriptRunner* g_runner = nullptr;

void TickProc(win::HWND, unsigned, win::UINT_PTR, unsigned) {
    if (g_runner) g_runner->Tick();
}

// Menu and button texts mark their access key with '&'. The press line strips both the text it is
// given and the button's text, so "&Close" and "Close" match.
std::string WithoutMnemonics(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

// Texts longer than 255 characters come back cut to the buffer.
std::string TextOf(win::HWND h) {
    char buf[256] = {};
    win::GetWindowText(h, buf, sizeof buf);
    return buf;
}

// The class name is lowered first because its spelling can vary in case. Check boxes and radio
// buttons are of this class too, so press and dialogs see them as well.
bool IsButton(win::HWND h) {
    char cls[32] = {};
    win::GetClassName(h, cls, sizeof cls);
    std::string c = cls;
    for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return c == "button";
}

// The modeless dialogs shown (the Errors dialog, the Resolve window), then
// the modal ones: the topmost stays last.
std::vector<void*> WithModeless(const std::vector<void*>& modal) {
    std::vector<void*> all;
    // The lambda must be captureless to serve as a callback, so the vector travels through the
    // LPARAM. "#32770" is the Windows class name of dialog boxes.
    win::EnumWindows(
        [](win::HWND h, win::LPARAM data) -> BOOL {
            char cls[16] = {};
            win::GetClassName(h, cls, sizeof cls);
            if (std::string(cls) == "#32770" && win::IsWindowVisible(h))
                reinterpret_cast<std::vector<void*>*>(data)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<win::LPARAM>(&all));
    std::vector<void*> out;
    // The enumeration can find the modal dialogs too; they are left out here and appended below,
    // so that each appears once and in the caller's order.
    for (void* d : all)
        if (std::find(modal.begin(), modal.end(), d) == modal.end()) out.push_back(d);
    out.insert(out.end(), modal.begin(), modal.end());
    return out;
}

}  // namespace

ScriptRunner::ScriptRunner(CMainWindow* frame, std::function<int()> pump, std::ostream& out)
    : frame_(frame), pump_(std::move(pump)), out_(out), answer_(win::IDOK) {
    // The answer is returned to the caller of the message box, so a script needs no line to close
    // one; its text still goes to the output.
    win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned type) {
        out_ << "message: " << text << "\n";
        // The low four bits of the type hold the button set; the icon and default-button flags
        // above them would break the comparisons.
        const unsigned buttons = type & 0xF;
        // An answer the box does not offer is its default one.
        auto offers = [buttons](int a) {
            switch (buttons) {
            case win::MB_OK: return a == win::IDOK;
            case win::MB_OKCANCEL: return a == win::IDOK || a == win::IDCANCEL;
            case win::MB_YESNO: return a == win::IDYES || a == win::IDNO;
            case win::MB_YESNOCANCEL: return a == win::IDYES || a == win::IDNO || a == win::IDCANCEL;
            default: return true;
            }
        };
        if (offers(answer_)) return answer_;
        // With "answer no" in force, an OK/Cancel box gets OK, since No is not among its buttons;
        // with "answer ok", a Yes/No box gets Yes.
        return buttons == win::MB_YESNO || buttons == win::MB_YESNOCANCEL ? static_cast<int>(win::IDYES)
                                                                            : static_cast<int>(win::IDOK);
    });
    g_runner = this;
    win::SetModalHook([this](win::HWND dialog) {
        // The print dialog of a "print" line is answered at once.
        if (printing_) {
            // Returning here keeps the print dialog out of dialogs_, so no timer is started for it
            // and no script line is run against it.
            win::SimulateKeyPress(win::VK_RETURN);
            return;
        }
        dialogs_.push_back(dialog);
        // The timer belongs to the frame, whose handle exists before and after the dialog. Its
        // ticks are delivered by the dialog's own message loop, which is how the script goes on
        // while the dialog is up.
        if (frame_) win::SetTimer(frame_->Handle(), kScriptTimer, 10, &TickProc);
    });
}

ScriptRunner::~ScriptRunner() {
    // Both hooks captured this, so they must be gone before the members are. The handle test below
    // covers a frame whose window is already destroyed.
    win::SetModalHook(nullptr);
    win::SetMessageBoxHook(nullptr);
    if (frame_ && frame_->Handle()) win::KillTimer(frame_->Handle(), kScriptTimer);
    if (g_runner == this) g_runner = nullptr;
}

// Also prunes dialogs_: a closed or hidden dialog is forgotten at the next call. The order of
// opening is kept, so the last entry is the one opened last.
std::vector<void*> ScriptRunner::OpenDialogs() {
    std::vector<void*> open;
    for (void* d : dialogs_) {
        const auto h = static_cast<win::HWND>(d);
        if (win::IsWindow(h) && win::IsWindowVisible(h)) open.push_back(d);
    }
    dialogs_ = open;
    return open;
}

void ScriptRunner::EndOpenDialogs() {
    const std::vector<void*> open = OpenDialogs();
    // The last opened goes first, because an outer modal loop cannot return while one nested in it
    // still runs.
    for (auto it = open.rbegin(); it != open.rend(); ++it) win::EndDialog(static_cast<win::HWND>(*it), win::IDCANCEL);
}

void ScriptRunner::Tick() {
    // Running a line pumps messages, which can deliver this timer again; the flag keeps a second
    // line from starting inside the first.
    if (inTick_) return;
    inTick_ = true;
    // With no dialog left the timer has no more work, and RunAll's loop takes the remaining lines.
    if (OpenDialogs().empty()) {
        if (frame_) win::KillTimer(frame_->Handle(), kScriptTimer);
    } else if (next_ < pending_.size() && !failed_ && !quit_) {
        // next_ moves on before the line runs, so whichever loop asks next gets the following line
        // and not this one again.
        const std::string line = pending_[next_++];
        if (!Run(line)) failed_ = true;
    }
    // Checked after the line has run, since that line may have been the last, failed or asked to
    // quit. Outside RunAll the queue is empty, so a dialog opened by a direct Run call is
    // cancelled at its first tick.
    if (!OpenDialogs().empty() && (failed_ || quit_ || next_ >= pending_.size())) EndOpenDialogs();
    inTick_ = false;
}

// Returns false so that Run can store the reason and leave in one statement. A later failure
// replaces the stored text.
bool ScriptRunner::Fail(const std::string& why) {
    error_ = why;
    return false;
}

void ScriptRunner::Wait() {
    // Stops as soon as the pump returns 0; the limit of 100 rounds keeps a window that goes on
    // posting messages from holding the script forever.
    for (int i = 0; i < 100; ++i)
        if (pump_() == 0) break;
}

// Of the lines "command 5", "press OK" and "wait", where the command opens a modal dialog, the
// first runs here, the second from Tick, and the third here again once the dialog has closed. A
// failure in Tick sets failed_ and so ends this loop too. quit_ is not reset: after a quit line, a
// further call runs nothing and returns true.
bool ScriptRunner::RunAll(const std::vector<std::string>& lines) {
    pending_ = lines;
    next_ = 0;
    failed_ = false;
    while (next_ < pending_.size() && !failed_ && !quit_) {
        const std::string line = pending_[next_++];
        if (!Run(line)) failed_ = true;
    }
    pending_.clear();
    next_ = 0;
    return !failed_;
}

bool ScriptRunner::Run(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') return true;
    const std::string& name = w[0];
    GraphicsWindow* graphics = frame_ ? frame_->Graphics() : nullptr;
    sheetfiles::PartDocument* doc = frame_ ? frame_->Document() : nullptr;
    // Falls back to the main graphics window when the document has no active window or the active
    // one is not a WorkWindow.
    auto activeWindow = [&]() -> WorkWindow* {
        WorkWindow* a = doc ? dynamic_cast<WorkWindow*>(doc->ActiveWindow()) : nullptr;
        return a ? a : graphics;
    };
    // The branches below use frame_ and graphics without testing them again, so this must stay
    // ahead of them.
    if (!frame_ || !graphics) return Fail("no main frame");

    if (name == "open") {
        const std::string path = Rest(line);
        if (path.empty()) return Fail("open: a file name is needed");
        if (!frame_->OpenPath(path)) return Fail("open: " + path + " could not be loaded");
        Wait();
        return true;
    }
    if (name == "command") {
        int id = 0;
        // Menu command ids are 16 bits wide and 0 is not used as one, hence the range 1 to 65535.
        if (w.size() != 2 || !Integer(w[1], &id) || id <= 0 || id > 65535) return Fail("command: a command id");
        win::SimulateMenuCommand(frame_->Handle(), static_cast<unsigned>(id));
        Wait();
        return true;
    }
    if (name == "key") {
        const std::string keys = Rest(line);
        if (keys.empty()) return Fail("key: keys are needed");
        // Keys go to the open dialog's focus (its first edit field when the
        // focus is elsewhere), else to the active work window.
        const std::vector<void*> open = OpenDialogs();
        if (open.empty()) {
            win::SetFocus(activeWindow()->Handle());
        } else {
            const auto top = static_cast<win::HWND>(open.back());
            bool inside = false;
            // Climbs from the focused control through its parents; reaching the dialog means the
            // user's focus is already inside it and must not be moved. A dialog without an edit
            // field among its direct children keeps the focus as it is.
            for (win::HWND f = win::GetFocus(); f && !inside; f = win::GetParent(f)) inside = f == top;
            if (!inside)
                for (win::HWND c = win::GetWindow(top, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
                    char cls[16] = {};
                    win::GetClassName(c, cls, sizeof cls);
                    if (std::string(cls) == "Edit" || std::string(cls) == "EDIT") {
                        win::SetFocus(c);
                        break;
                    }
                }
        }
        // "Ctrl+" alone is too short and is typed as text. For "Ctrl+c" the control key goes down
        // first and up last, so the program sees it held while C is pressed.
        if (keys.size() > 5 && (keys.compare(0, 5, "Ctrl+") == 0 || keys.compare(0, 5, "ctrl+") == 0)) {
            const int vk = NamedKey(keys.substr(5));
            if (!vk) return Fail("key: unknown key " + keys);
            win::SimulateKey(win::VK_CONTROL, true);
            win::SimulateKey(static_cast<unsigned>(vk), true);
            win::SimulateKey(static_cast<unsigned>(vk), false);
            // A single character skips NamedKey and is typed as text, which keeps its case: "a"
            // stays "a". Longer input is a key only if its name is known, so "enter" presses Enter
            // while "12.5" is typed.
            win::SimulateKey(win::VK_CONTROL, false);
        } else if (const int vk = keys.size() > 1 ? NamedKey(keys) : 0) {
            win::SimulateKeyPress(static_cast<unsigned>(vk));
        } else {
            win::SimulateText(keys);
        }
        Wait();
        return true;
    }
    if (name == "click" || name == "drag") {
        const std::size_t n = name == "click" ? 2 : 4;
        int v[4] = {};
        if (w.size() != n + 1) return Fail(name + ": " + (n == 2 ? "X Y" : "X1 Y1 X2 Y2") + " in client pixels");
        for (std::size_t i = 0; i < n; ++i)
            if (!Integer(w[i + 1], &v[i])) return Fail(name + ": " + w[i + 1] + " is not a pixel");
        WorkWindow* target = activeWindow();
        // Taken once, because the messages pumped in between may change the active window, and the
        // release must reach the window that got the press.
        const win::HWND h = target->Handle();
        win::SimulateMouse(h, win::WM_LBUTTONDOWN, v[0], v[1], win::MK_LBUTTON);
        Wait();
        if (n == 4) {
            // Four moves let the window follow the drag as it would a real one. From 0,0 to 100,40
            // they go to 25,10, then 50,20, 75,30 and 100,40; the last step has no rounding and
            // lands on the end point.
            for (int step = 1; step <= 4; ++step)
                win::SimulateMouse(h, win::WM_MOUSEMOVE, v[0] + (v[2] - v[0]) * step / 4,
                                   v[1] + (v[3] - v[1]) * step / 4, win::MK_LBUTTON);
            Wait();
        }
        win::SimulateMouse(h, win::WM_LBUTTONUP, n == 4 ? v[2] : v[0], n == 4 ? v[3] : v[1]);
        Wait();
        return true;
    }
    if (name == "click-model") {
        double p[3];
        if (w.size() != 2 || !Triple(w[1], p)) return Fail("click-model: X,Y,Z");
        WorkWindow* target = activeWindow();
        // The model point is first projected into the view's plane and then scaled to pixels. The
        // qualified call takes ViewWindow's own WorldToPixel even if a derived class has another.
        const Point3d q = target->ProjectPoint(Point3d(p[0], p[1], p[2]));
        const IntPoint px = target->ViewWindow::WorldToPixel(Point2d(q.x(), q.y()));
        // WorldToPixel counts y upward while mouse positions count downward from the top: with
        // Top() at 400 and a pixel y of 150, the click goes to 250.
        const int y = target->ClientArea().Top() - px.Y();
        win::SimulateMouse(target->Handle(), win::WM_LBUTTONDOWN, px.X(), y, win::MK_LBUTTON);
        win::SimulateMouse(target->Handle(), win::WM_LBUTTONUP, px.X(), y);
        Wait();
        return true;
    }
    // The answer stays in force for every later message box until another answer line or SetAnswer
    // changes it.
    if (name == "answer") {
        if (w.size() != 2) return Fail("answer: yes, no, ok or cancel");
        const std::string& a = w[1];
        if (a == "yes") answer_ = win::IDYES;
        else if (a == "no") answer_ = win::IDNO;
        else if (a == "ok") answer_ = win::IDOK;
        else if (a == "cancel") answer_ = win::IDCANCEL;
        else return Fail("answer: yes, no, ok or cancel");
        return true;
    }
    if (name == "menu-state") {
        if (w.size() < 2) return Fail("menu-state: command ids");
        // Ids are checked and printed one at a time, so those before a bad one are already in the
        // output when the line fails.
        for (std::size_t i = 1; i < w.size(); ++i) {
            int id = 0;
            if (!Integer(w[i], &id) || id <= 0 || id > 65535) return Fail("menu-state: " + w[i] + " is not an id");
            const unsigned s = win::GetMenuState(frame_->FrameMenu(), static_cast<unsigned>(id), win::MF_BYCOMMAND);
            out_ << id << ' ';
            // Must come before the flag tests: -1 has every bit set, so a missing item would
            // otherwise read as grayed and checked.
            if (s == static_cast<unsigned>(-1)) {
                out_ << "absent\n";
                continue;
            }
            out_ << ((s & (win::MF_GRAYED | win::MF_DISABLED)) ? "grayed" : "enabled");
            if (s & win::MF_CHECKED) out_ << " checked";
            out_ << "\n";
        }
        return true;
    }
    if (name == "screenshot") {
        if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "frame"))
            return Fail("screenshot: PATH [frame]");
        // Lets waiting paint messages run first, so that the picture shows the result of the
        // previous lines. Without "frame" the main graphics window is taken, even when another
        // work window is active.
        Wait();
        std::string error;
        const win::HWND h = w.size() == 3 ? frame_->Handle() : graphics->Handle();
        if (!win::SaveWindowImage(h, w[1], &error)) return Fail("screenshot: " + error);
        return true;
    }
    if (name == "save" || name == "save-flat") {
        const std::string path = Rest(line);
        if (path.empty()) return Fail(name + ": a file name is needed");
        sheetfiles::PartFiles* files = frame_->Files();
        int ok = 0;
        // The binary model is offered to "save" alone; "save-flat" with a ".mdl" path falls
        // through to the format error. Text output serves both, with the flag 1 for the flat form.
        if (name == "save" && EndsWith(path, ".mdl"))
            ok = files->SaveModel(path);
        else if (EndsWith(path, ".imp"))
            ok = files->SaveText(path, name == "save-flat" ? 1 : 0);
        else
            return Fail(name + ": " + path + ": the format comes from the extension (" +
                        (name == "save" ? ".mdl or .imp" : ".imp") + ")");
        if (!ok) return Fail(name + ": " + path + " was not written");
        return true;
    }
    if (name == "print") {
        // The active work window printed into a PDF file.
        const std::string path = Rest(line);
        if (path.empty()) return Fail("print: a file name is needed");
        std::error_code ec;
        // An old file must go first, or the existence check below would take it for a fresh print.
        // The error code keeps a missing file from throwing.
        std::filesystem::remove(path, ec);
        win::SetPrintTarget(win::PrintTarget::PdfFile, path);
        // Set before the command, because the modal hook reads it when the print dialog opens. The
        // flag and the print target are both put back before the result is checked, so a failed
        // print leaves neither behind.
        printing_ = true;
        win::SimulateMenuCommand(frame_->Handle(), 14065);
        Wait();
        printing_ = false;
        win::SetPrintTarget(win::PrintTarget::Automatic);
        if (!std::filesystem::exists(path, ec)) return Fail("print: " + path + " was not written");
        return true;
    }
    if (name == "dialogs") {
        for (void* d : WithModeless(OpenDialogs())) {
            const auto h = static_cast<win::HWND>(d);
            out_ << "dialog \"" << TextOf(h) << "\":";
            // As laid out: row by row, left to right.
            std::vector<std::pair<win::RECT, std::string>> buttons;
            for (win::HWND c = win::GetWindow(h, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
                if (IsButton(c) && win::IsWindowEnabled(c) && win::IsWindowVisible(c)) {
                    win::RECT r;
                    win::GetWindowRect(c, &r);
                    buttons.emplace_back(r, WithoutMnemonics(TextOf(c)));
                }
            // Lower edges are compared so that buttons of different height standing on one line
            // count as one row. Equal positions keep the order of the child windows.
            std::stable_sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
                return a.first.bottom != b.first.bottom ? a.first.bottom < b.first.bottom : a.first.left < b.first.left;
            });
            for (const auto& b : buttons) out_ << " [" << b.second << "]";
            out_ << "\n";
        }
        return true;
    }
    if (name == "press") {
        const std::string text = WithoutMnemonics(Rest(line));
        if (text.empty()) return Fail("press: the button's text is needed");
        // A modal dialog takes the press; else the modeless dialogs are
        // searched from the newest.
        const std::vector<void*> modal = OpenDialogs();
        // An open modal dialog disables the windows behind it for a user, so only the topmost one
        // is searched then, even if a modeless dialog has a matching button.
        std::vector<void*> open = modal.empty() ? WithModeless(modal) : std::vector<void*>{modal.back()};
        if (open.empty()) return Fail("press: no dialog is open");
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            const auto h = static_cast<win::HWND>(*it);
            for (win::HWND c = win::GetWindow(h, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
                if (!IsButton(c) || !win::IsWindowVisible(c) || WithoutMnemonics(TextOf(c)) != text) continue;
                // A disabled match ends the search with an error; dialogs further back are not
                // tried.
                if (!win::IsWindowEnabled(c)) return Fail("press: the button " + text + " is disabled");
                // The point lies just inside the button's own client area, away from its edge, and
                // the release follows at the same place so that it counts as a click.
                win::SimulateMouse(c, win::WM_LBUTTONDOWN, 4, 4, win::MK_LBUTTON);
                win::SimulateMouse(c, win::WM_LBUTTONUP, 4, 4, 0);
                Wait();
                return true;
            }
        }
        return Fail("press: the dialog \"" + TextOf(static_cast<win::HWND>(open.back())) + "\" has no button " +
                    text);
    }
    if (name == "part-info") {
        // The part as the model holds it: its sheet thickness and the box
        // of its 3D geometry.
        PartModel* model = frame_->Model();
        ModelDb* db = model ? model->ModelDb() : nullptr;
        if (!db) return Fail("part-info: no part");
        const Box3d& box = db->Extent();
        // Prints the minimum corner, then the maximum corner, with four decimals each.
        out_ << plat::FormatC("thickness %.4f\npart box %.4f %.4f %.4f %.4f %.4f %.4f\n", model->Thickness(),
                              box.Min().x(), box.Min().y(), box.Min().z(), box.Max().x(), box.Max().y(),
                              box.Max().z());
        return true;
    }
    if (name == "wait") {
        Wait();
        return true;
    }
    if (name == "quit") {
        // Only sets the flag: RunAll and Tick take no further line, and the owner learns of it
        // through QuitRequested.
        quit_ = true;
        return true;
    }
    return Fail("unknown script line: " + name);
}

bool ParseCommandLine(const std::vector<std::string>& args, std::string* part, std::vector<std::string>* lines,
                      std::string* error) {
    // Script files and options add to the same list in the order they are given, so "--wait
    // --script a.txt --quit" runs the file between the two. *part must be empty on entry, as text
    // in it counts as a part already named.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--script") {
            if (i + 1 >= args.size()) return *error = "--script needs a file", false;
            std::ifstream in(args[++i]);
            if (!in) return *error = "cannot read the script " + args[i], false;
            for (std::string l; std::getline(in, l);) {
                // Files with CR LF line ends can leave a CR on each line, which would end up in
                // paths taken by Rest.
                if (!l.empty() && l.back() == '\r') l.pop_back();
                lines->push_back(l);
            }
            continue;
        }
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            // An option takes every word up to the next one starting with "--", so the part has to
            // stand before the options: "--command 57 a.mdl" becomes the line "command 57 a.mdl",
            // which Run refuses. An argument with blanks inside is joined unquoted, and Rest gives
            // it back whole.
            std::string line = a.substr(2);
            while (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0) line += ' ' + args[++i];
            lines->push_back(line);
            continue;
        }
        if (!part->empty()) return *error = "only one part can be opened: " + a, false;
        *part = a;
    }
    return true;
}

}  // namespace shell
