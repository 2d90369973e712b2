// The nest's progress dialog on the window layer: NStartNest's front end
// when the host asks to see progress, and the window layer's message box for
// the engine's messages.
//
// The dialog runs modally on the host's thread. Its initialisation starts a
// worker thread of its own that runs the nest; the worker reports with
// synchronous window messages (a new total, a new position) and posts the
// end of its run (WM_CLOSE when it finished, WM_USER+6 after a fatal error).
// The stop button, Esc and the close box post the thread message WM_USER to
// the worker, once the first total has arrived, and wait for the worker to
// end while still answering its reports; the worker sees the message at its
// next pump and the run ends as a user stop. The dialog never ends while its
// worker runs, so the engine is idle when NStartNest goes on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "nesting/tessala/interface/Progress.h"
#include "platform/win/AfxDialog.h"

namespace tsl {

// Resources of the dialog (registered under the module "Tessala").
inline constexpr UINT kProgressDialogResource = 129;
inline constexpr UINT kProgressIconResource = 130;
inline constexpr int kStopButtonId = 1000;
inline constexpr int kProgressBarId = 1001;  // hidden: only its rectangle is used
inline constexpr int kStatusTextId = 1007;

// Worker -> dialog (window messages) and dialog -> worker (thread message).
inline constexpr UINT kMsgStopWorker = win::WM_USER;
inline constexpr UINT kMsgProgressTotal = win::WM_USER + 1;  // wParam total, lParam stock number
inline constexpr UINT kMsgProgressValue = win::WM_USER + 2;  // wParam steps done
inline constexpr UINT kMsgRunFailed = win::WM_USER + 6;
// An engine message raised on the worker, shown by the dialog's thread:
// lParam points to the title and the text.
inline constexpr UINT kMsgEngineMessage = win::WM_USER + 7;

inline constexpr win::COLORREF kBarColour = win::RGB(0, 0, 128);
inline constexpr win::COLORREF kBarBackground = win::RGB(255, 255, 255);

// What the dialog showed when it ended.
struct ProgressDialogState {
    int32_t total = 1;
    int32_t position = 0;
    bool started = false;
    std::string status;
    win::INT_PTR result = -1;  // IDOK: the run finished, IDCANCEL: stopped, IDABORT: failed
};

class NestingProgressDialog final : public win::CDialog {
public:
    explicit NestingProgressDialog(NestRun& run);
    ~NestingProgressDialog() override;
    NestingProgressDialog(const NestingProgressDialog&) = delete;
    NestingProgressDialog& operator=(const NestingProgressDialog&) = delete;

    int32_t Total() const { return total_; }
    int32_t Position() const { return position_; }
    bool Started() const { return started_; }
    const std::string& Status() const { return status_; }
    // Whether the dialog made its worker (false: the run never began here).
    bool WorkerMade() const { return worker_ != nullptr; }

    BOOL PreTranslateMessage(win::MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    void OnClose();
    void OnStop();
    win::LRESULT OnProgressTotal(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT OnProgressValue(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT OnRunFailed(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT OnEngineMessage(win::WPARAM wParam, win::LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    class Port;
    static DWORD WorkerMain(void* port);

    bool WorkerRunning() const;
    // Posts the stop message to the worker, then waits for it.
    void StopWorker();
    // Waits for the worker to end, answering its reports meanwhile.
    void WaitForWorker();
    void Finish(win::INT_PTR result);
    void SetStatus(const std::string& text);
    win::CRect BarRect() const;

    NestRun& run_;
    std::unique_ptr<Port> port_;
    win::HANDLE worker_ = nullptr;
    DWORD workerId_ = 0;
    win::HICON icon_ = nullptr;
    int32_t total_ = 1;
    int32_t position_ = 0;
    bool started_ = false;
    bool stopping_ = false;  // a stop or the end is being handled
    std::string status_;
};

class ProgressDialogFrontEnd final : public ProgressFrontEnd {
public:
    void RunModal(NestRun& run) override;
    // The state of the dialog of the last RunModal.
    const ProgressDialogState& LastRun() const { return last_; }

private:
    ProgressDialogState last_;
};

// NStartNest's dialog and the engine's message box through the window
// layer. An engine message raised on the dialog's worker is shown by the
// dialog's thread, owned by the dialog; one raised on the host's thread is
// shown at once; one raised on a headless worker (the host's thread waits
// for it and shows no window) goes to standard error.
ProgressDialogFrontEnd& ProgressDialogInstance();
void AttachProgressDialog();

}  // namespace tsl
