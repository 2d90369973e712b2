// ScriptRunner: the program's script lines, run against the frame as a user
// would act: opening a part, commands as their menu items raise them, keys,
// clicks and drags in the active work window, message-box answers, the
// buttons of dialogs, menu states, screenshots and saves. A failing line
// stops the script. While a modal dialog runs, the following lines go on
// from a timer inside its loop; a script that ends (or fails) with a dialog
// open cancels it, so the program never waits for nobody.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace shell {

class CMainWindow;

class ScriptRunner {
public:
    // pump runs the messages waiting (the application's loop without
    // blocking); out takes what the lines print.
    ScriptRunner(CMainWindow* frame, std::function<int()> pump, std::ostream& out);
    ~ScriptRunner();

    // One line ("name args"); false with the reason in Error().
    bool Run(const std::string& line);
    // Every line in order; false at the first that fails.
    bool RunAll(const std::vector<std::string>& lines);
    bool QuitRequested() const { return quit_; }
    const std::string& Error() const { return error_; }

    // "yes", "no", "ok", "cancel": how message boxes are answered.
    void SetAnswer(int answer) { answer_ = answer; }

    // The timer tick that goes on with the script while a modal dialog runs.
    void Tick();

private:
    bool Fail(const std::string& why);
    void Wait();
    // The open dialogs, the topmost last.
    std::vector<void*> OpenDialogs();
    void EndOpenDialogs();

    CMainWindow* frame_;
    std::function<int()> pump_;
    std::ostream& out_;
    std::string error_;
    int answer_;
    bool quit_ = false;
    bool failed_ = false;
    bool inTick_ = false;
    bool printing_ = false;
    std::vector<std::string> pending_;
    std::size_t next_ = 0;
    std::vector<void*> dialogs_;
};

// "--name args" words of the command line as script lines; the first word
// that is not an option is the part. False with a message on bad input.
bool ParseCommandLine(const std::vector<std::string>& args, std::string* part, std::vector<std::string>* lines,
                      std::string* error);

}  // namespace shell
