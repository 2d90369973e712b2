// Test support for driving programs as a user does on a real desktop: a
// private Xvfb server with a window manager (so windows get title bars and
// the manager places and decorates them), real X input through xdotool
// (XTest: the server sees a keyboard and a mouse), and what the server shows:
// the managed windows, their frames, the open pop-ups and the pixels.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/testing/PrivateDisplay.h"

namespace xtest {

// A window the manager holds, as the server reports it.
struct TopWindow {
    unsigned id = 0;     // the client window
    std::string title;   // _NET_WM_NAME, else WM_NAME
    pid_t pid = 0;       // _NET_WM_PID
    int x = 0, y = 0;    // the client area's top left on the screen
    int width = 0, height = 0;
    // The manager's decoration around the client (_NET_FRAME_EXTENTS).
    int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
    bool mapped = false;
    bool transient = false;  // WM_TRANSIENT_FOR is set: a dialog of another window
};

// A window the manager does not hold (a menu or a drop-down list).
struct Popup {
    unsigned id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    int CenterX() const { return (left + right) / 2; }
    int CenterY() const { return (top + bottom) / 2; }
};

// Polls cond every 50 ms until it holds or ms pass.
bool WaitFor(const std::function<bool()>& cond, int ms);

// Xvfb (1280x1024 by default) with openbox on it. Construct it before the
// first window of this process, if the process shows windows itself.
class Desktop {
public:
    explicit Desktop(int width = 1280, int height = 1024);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Name() const { return display_.Name(); }
    ScreenImage Grab() const { return display_.Grab(); }

    // Real input through xdotool. Key names as xdotool spells them
    // ("Return", "Escape", "alt+F4", "ctrl+o"); Key takes several chords
    // separated by blanks ("Down Down Return"), sent 40 ms apart.
    bool Key(const std::string& keys) const;
    bool Type(const std::string& text) const;
    bool Click(int x, int y, int button = 1) const;
    bool DoubleClick(int x, int y) const;
    bool MoveMouse(int x, int y) const;
    // The left button pressed at (x0, y0), moved to (x1, y1) in a few
    // steps and released there; with `holding` ("ctrl") that key is held
    // down from before the press until after the release.
    bool Drag(int x0, int y0, int x1, int y1, const std::string& holding = "") const;

    // The managed windows, in the manager's order (oldest first).
    std::vector<TopWindow> Windows() const;
    // The first mapped managed window whose title holds `part`; pid 0: of
    // any process.
    std::optional<TopWindow> Find(const std::string& part, pid_t pid = 0) const;
    std::optional<TopWindow> WaitWindow(const std::string& part, int ms, pid_t pid = 0) const;
    // How long a freshly started program may take to show its first window:
    // a bound against a program that never starts, generous enough for a
    // machine busy with a whole test run (a program started beside a build
    // has taken over 20 s).
    static constexpr int kFirstWindowMs = 60000;
    bool WaitGone(const std::string& part, int ms, pid_t pid = 0) const;
    // The window the manager has made active.
    std::optional<TopWindow> Active() const;
    // Mapped windows the manager does not hold (menus, drop-down lists).
    std::vector<Popup> Popups() const;

private:
    bool Run(const std::vector<std::string>& args) const;
    PrivateDisplay display_;
    pid_t wm_ = -1;
    std::string error_;
};

// A program run on the desktop, ended (SIGTERM, then SIGKILL) with the
// object if it still runs. Its output goes to `log`.
class Program {
public:
    Program(const Desktop& desktop, const std::string& path, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, const std::string& log);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits for the end; the exit code, 128+signal, or -1 if it still runs.
    int Wait(int ms);
    std::string Log() const;

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string log_;
};

// Key steps one after the other ({"alt+i", "x"}): after each but the last
// the screen is waited for to change (a menu opening, an item highlighted),
// up to 2 s, so that no step reaches a menu that is not open yet.
void PressSteps(const Desktop& desktop, const std::vector<std::string>& steps);

// A window of process pid that was not among `before`, once it is mapped.
std::optional<TopWindow> WaitNewWindow(const Desktop& desktop, pid_t pid, const std::vector<TopWindow>& before, int ms);

// A program's dialog opened by keys (xdotool's names, one chord a step:
// {"alt+s", "u"}) and answered each way a user has: a click on its OK (or
// first) button, a click on its Cancel button, Esc and Return. The buttons
// are those FindButtons sees in the bottom row (all of them if that row has
// one), left to right; an index below 0 counts from the end (-1 the last),
// and none skips that answer. After each answer the
// dialog must be gone from the screen and the program still running; a
// dialog that stays is closed by its manager's close request (alt+F4) so
// that the next round starts clean. What went wrong is added to faults.
struct DialogAnswers {
    std::optional<int> ok = 0, cancel = -1;
    bool escape = true, enter = true;
};
void AnswerDialog(const Desktop& desktop, Program& program, const std::string& name,
                  const std::vector<std::string>& openKeys, std::vector<std::string>& faults,
                  DialogAnswers answers = {});
// The same for a dialog that opens otherwise (a pick in a view): `open`
// gives the input that opens it, once a round.
void AnswerDialog(const Desktop& desktop, Program& program, const std::string& name,
                  const std::function<void()>& open, std::vector<std::string>& faults, DialogAnswers answers = {});

// Where on the screen the push buttons of a window's client area are, found
// in its pixels: a button is a framed face of one colour that differs from
// the dialog's face, in a row of buttons near the bottom or a column at the
// right, clear of the window's edges. Left to right, top to bottom.
std::vector<Rect> FindButtons(const ScreenImage& shot, const TopWindow& w);
// The buttons of w once it shows them: a window is mapped before it is
// painted (its area shows what is beneath it meanwhile) and may still be
// moved. Looks every 150 ms, the window's place read again from the server
// each time, until two looks in a row find the same buttons with the
// window in the same place, for up to ms; then what the last look found.
std::vector<Rect> WaitButtons(const Desktop& desktop, TopWindow& w, int ms = 3000);

// How many pixels inside r differ from the colour at its top left.
int CountDiffering(const ScreenImage& shot, const Rect& r, unsigned rgb);
// The share (0..1) of pixels inside r equal to rgb (0x00RRGGBB).
double Share(const ScreenImage& shot, const Rect& r, unsigned rgb);
// The share (0..1) of a view's pixels that are drawn: not its background,
// the colour at the middle of its left edge.
double DrawnShare(const ScreenImage& shot, const Rect& view);
// Writes the shot as a PNG file (for a person looking at a failure).
bool SavePng(const ScreenImage& shot, const std::string& path);

}  // namespace xtest
