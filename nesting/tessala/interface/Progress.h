// Progress reporting of a nest run, the user's stop, the abort path and the
// engine's message box.
//
// The nesting code reports through ProgressSheetNumber / ProgressValue; each
// call first pumps the stop request (PumpMessages), then hands the value to
// the progress sink when a progress dialog is attached. A stop requested
// from the dialog ends the run at the worker's next pump: PumpMessages
// throws EngineAbort{0}, and the export boundary runs AbortNest.
//
// The dialog itself belongs to the window layer. It attaches through
// SetProgressFrontEnd; without one, NStartNest runs headless even when the
// host asks for the dialog. The contract with a front end:
//   - NStartNest calls front->RunModal(run) on the host's thread;
//   - RunModal shows the dialog and either calls run.Start(sink) once (the
//     run makes its own worker, which reports to `sink`) or starts a worker
//     of its own that calls run.RunHere(sink); it returns only after the
//     worker has ended. A front end that starts neither (the dialog could
//     not be made) leaves NStartNest to run the nest headless;
//   - the sink's calls come from the worker. A dialog that waits for the
//     worker must keep answering them meanwhile (or queue them), so that a
//     worker that is inside a report can reach its next pump;
//   - the stop button, Esc and the close box stop the worker only once the
//     first progress total has arrived: before that the run goes on, and a
//     run that then finishes is not turned into a user stop. The stop goes
//     either through run.RequestStop() or as the sink's own stop message
//     (StopArrived), which the worker reads at every pump.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tsl {

// Worker -> dialog. Called on the nesting worker thread.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // New total of steps; stock number 0 keeps the status text, else the
    // dialog shows "Processing Stock #<n>".
    virtual void OnTotal(int32_t total, int32_t stockNumber) = 0;
    virtual void OnPosition(int32_t position) = 0;
    // The run ended with a fatal error (the worker is about to end).
    virtual void OnRunFailed() = 0;
    // The worker finished its run normally and asks the dialog to close.
    virtual void OnRunEnded() = 0;
    // Read by the worker at every pump: true when the dialog's stop message
    // has reached the worker. A sink whose dialog stops through
    // NestRun::RequestStop keeps the default.
    virtual bool StopArrived() { return false; }
};

// One dialog-run nest, handed to the front end by NStartNest.
class NestRun {
public:
    virtual ~NestRun() = default;
    // Starts the nest worker reporting to `sink`. Call once, or RunHere.
    virtual void Start(ProgressSink& sink) = 0;
    // Runs the nest on the calling thread (a worker the front end started)
    // reporting to `sink`; returns when the run has ended, however it ended.
    virtual void RunHere(ProgressSink& sink) = 0;
    // The stop message to the worker. False (nothing happens) before the
    // first progress total.
    virtual bool RequestStop() = 0;
    // Waits for the worker to end.
    virtual void Wait() = 0;
    virtual bool Started() const = 0;
    // Whether Start or RunHere was called.
    virtual bool Begun() const = 0;
};

class ProgressFrontEnd {
public:
    virtual ~ProgressFrontEnd() = default;
    virtual void RunModal(NestRun& run) = 0;
};

// nullptr detaches (headless). The front end must outlive its attachment.
void SetProgressFrontEnd(ProgressFrontEnd* frontEnd);
ProgressFrontEnd* CurrentProgressFrontEnd();

// The stop request of the current run (the worker's thread message WM_USER).
// Cleared when a run starts.
void ClearStopRequest();
bool PostStopRequest();  // false before the first progress total
bool StopRequested();
bool ProgressTotalSent();

// Engine-side progress calls; each pumps first.
void PumpMessages();
void ProgressSheetNumber(int32_t total, int32_t stockNumber);
void ProgressValue(int32_t value);
void ProgressNotify3(int32_t value);
void ProgressNotify4(int32_t value);
void ProgressNotify5();

// The abort path: status files "0", the pool freed, the dialog told of a
// fatal error, the engine and the input store reset. Runs at the export
// boundary after EngineAbort{code} unwound the engine.
void AbortNest(int32_t code);

// The engine's message box: the product title over the text, unless
// quill.aut in the system directory starts with anything but N/n. Without a
// window layer the message goes to standard error.
void ShowEngineMessage(const std::string& text);
// First word of the first line of quill.ver, else "Brevant".
std::string ReadProductTitle();
// Where the boxes go: the window layer attaches its message box here. An
// empty function restores the standard-error fallback.
void SetMessageBoxHandler(std::function<void(const std::string& title, const std::string& text)> handler);

// Where a window of the given size stands at the fractions fx, fy of the
// reference rectangle (the screen when refRight <= refLeft), kept on screen.
struct WindowPosition {
    int x;
    int y;
};
WindowPosition PlaceWindowOnScreen(int windowWidth, int windowHeight, int screenWidth,
                                   int screenHeight, double fx, double fy, int refLeft = 0,
                                   int refTop = 0, int refRight = 0, int refBottom = 0);

// The progress bar's fill for an inner width: filled pixels and the
// percentage text ("%3d%%").
struct ProgressBarFill {
    int filledWidth;
    std::string percentText;
};
ProgressBarFill ProgressBarLayout(int32_t total, int32_t position, int innerWidth);

// Dialog texts (string table of the library).
inline constexpr uint32_t kTextNestingInProcess = 42001;  // "Nesting in Process :"
inline constexpr uint32_t kTextProcessingStock = 42002;   // "Processing Stock #"
std::string ProgressText(uint32_t id);

}  // namespace tsl
