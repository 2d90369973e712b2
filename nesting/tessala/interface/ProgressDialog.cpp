// The progress dialog, its worker and the engine's message box on the
// window layer (see ProgressDialog.h).
#include "nesting/tessala/interface/ProgressDialog.h"

#include <cstdio>
#include <mutex>

#include "nesting/tessala/interface/Worker.h"
#include "platform/core/Resources.h"
#include "platform/win/Thread.h"
#include "platform/win/WinResources.h"

namespace tsl {

using namespace win;

namespace {

constexpr const char* kModule = "Tessala";

const DialogTemplate kDialogTemplate = [] {
    DialogTemplate d;
    d.caption = "Skelmar - Brevant";
    d.cx = 186;
    d.cy = 60;
    d.items = {
        DlgLText("", kStatusTextId, 10, 8, 166, 9),
        DlgControl("", kProgressBarId, "STATIC", SS_LEFT, 10, 20, 166, 12),
        DlgPushButton("Cancel", kStopButtonId, 68, 39, 50, 14),
    };
    return d;
}();
const IconTemplate kIcon{};

const plat::ResourceRegistrar kDialogRegistrar(kModule, plat::ResourceKind::Dialog, kProgressDialogResource,
                                               &kDialogTemplate);
const plat::ResourceRegistrar kIconRegistrar(kModule, plat::ResourceKind::Icon, kProgressIconResource, &kIcon);

// PeekMessage's window filter for the messages posted to the thread itself.
const HWND kThreadMessages = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

WPARAM ToWParam(int32_t v) { return static_cast<WPARAM>(static_cast<std::intptr_t>(v)); }
int32_t FromWParam(WPARAM w) { return static_cast<int32_t>(static_cast<std::intptr_t>(w)); }

// The dialog that is up, for the engine's messages raised on its worker.
std::mutex g_openMutex;
HWND g_openDialog = nullptr;
DWORD g_openThread = 0;

void SetOpenDialog(HWND dialog, DWORD thread) {
    std::lock_guard lock(g_openMutex);
    g_openDialog = dialog;
    g_openThread = thread;
}

void ClearOpenDialog(HWND dialog) {
    std::lock_guard lock(g_openMutex);
    if (g_openDialog == dialog) {
        g_openDialog = nullptr;
        g_openThread = 0;
    }
}

struct EngineMessage {
    const std::string* title;
    const std::string* text;
};

void ShowEngineBox(const std::string& title, const std::string& text) {
    HWND dialog = nullptr;
    DWORD thread = 0;
    {
        std::lock_guard lock(g_openMutex);
        dialog = g_openDialog;
        thread = g_openThread;
    }
    if (dialog && GetCurrentThreadId() != thread) {
        // Windows belong to the dialog's thread; the worker waits for the OK
        // as it would wait for a box of its own.
        EngineMessage m{&title, &text};
        SendMessage(dialog, kMsgEngineMessage, 0, reinterpret_cast<LPARAM>(&m));
        return;
    }
    if (!dialog && OnEngineWorker()) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return;
    }
    MessageBox(dialog, text.c_str(), title.c_str(), MB_OK | MB_SETFOREGROUND);
}

}  // namespace

// The worker's side: reports to the dialog by window messages and reads the
// stop message from its own thread queue. Touches nothing of the dialog but
// its handle.
class NestingProgressDialog::Port final : public ProgressSink {
public:
    Port(NestRun& nestRun, HWND dialogWindow) : run(nestRun), dialog(dialogWindow) {}

    void OnTotal(int32_t total, int32_t stockNumber) override {
        ::win::SendMessage(dialog, kMsgProgressTotal, ToWParam(total), stockNumber);
    }
    void OnPosition(int32_t position) override { ::win::SendMessage(dialog, kMsgProgressValue, ToWParam(position), 0); }
    void OnRunFailed() override { ::win::PostMessage(dialog, kMsgRunFailed, 0, 0); }
    void OnRunEnded() override {
        runEnded = true;
        ::win::PostMessage(dialog, WM_CLOSE, 0, 0);
    }
    bool StopArrived() override {
        MSG m;
        while (PeekMessage(&m, kThreadMessages, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT || m.message == kMsgStopWorker) return true;
            ::win::TranslateMessage(&m);
            ::win::DispatchMessage(&m);
        }
        return false;
    }

    NestRun& run;
    const HWND dialog;
    // Set before the worker's close request, so that the dialog can tell it
    // from the user's close box.
    std::atomic<bool> runEnded{false};
};

BEGIN_MESSAGE_MAP(NestingProgressDialog, CDialog)
ON_WM_PAINT()
ON_WM_CLOSE()
ON_BN_CLICKED(kStopButtonId, OnStop)
ON_MESSAGE(kMsgProgressTotal, OnProgressTotal)
ON_MESSAGE(kMsgProgressValue, OnProgressValue)
ON_MESSAGE(kMsgRunFailed, OnRunFailed)
ON_MESSAGE(kMsgEngineMessage, OnEngineMessage)
END_MESSAGE_MAP()

NestingProgressDialog::NestingProgressDialog(NestRun& run) : CDialog(kProgressDialogResource), run_(run) {
    m_hInstance = GetModuleHandle(kModule);
    icon_ = LoadIcon(m_hInstance, MAKEINTRESOURCE(kProgressIconResource));
}

NestingProgressDialog::~NestingProgressDialog() {
    if (worker_) {
        // Only a modal loop ended from outside (WM_QUIT) leaves the worker
        // running: stop it, the engine must be idle when NStartNest goes on.
        if (WorkerRunning()) StopWorker();
        CloseHandle(worker_);
    }
    if (port_) ClearOpenDialog(port_->dialog);
}

DWORD NestingProgressDialog::WorkerMain(void* param) {
    auto* port = static_cast<Port*>(param);
    port->run.RunHere(*port);
    return 0;
}

BOOL NestingProgressDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText("Pelmarin");
    CRect window;
    GetWindowRect(&window);
    const WindowPosition at = PlaceWindowOnScreen(window.Width(), window.Height(), GetSystemMetrics(SM_CXSCREEN),
                                                  GetSystemMetrics(SM_CYSCREEN), 0.2, 0.6);
    SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetIcon(icon_, TRUE);
    SetIcon(icon_, FALSE);
    SetStatus(ProgressText(kTextNestingInProcess));
    UpdateWindow();

    port_ = std::make_unique<Port>(run_, m_hWnd);
    SetOpenDialog(m_hWnd, GetCurrentThreadId());
    worker_ = CreateThread(nullptr, 0, &NestingProgressDialog::WorkerMain, port_.get(), CREATE_SUSPENDED, &workerId_);
    if (!worker_) {
        // Nothing began: NStartNest runs the nest without the dialog.
        ClearOpenDialog(m_hWnd);
        Finish(IDABORT);
        return TRUE;
    }
    ResumeThread(worker_);
    return TRUE;
}

bool NestingProgressDialog::WorkerRunning() const {
    DWORD code = 0;
    return worker_ && GetExitCodeThread(worker_, &code) && code == STILL_ACTIVE;
}

void NestingProgressDialog::StopWorker() {
    stopping_ = true;
    PostThreadMessage(workerId_, kMsgStopWorker, 0, 0);
    WaitForWorker();
}

void NestingProgressDialog::WaitForWorker() {
    stopping_ = true;
    while (WorkerRunning()) {
        // Looking at the queue answers the reports the worker is waiting in;
        // nothing is taken from it, so no handler of the dialog runs but
        // those of the reports.
        MSG m;
        PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
        WaitForSingleObject(worker_, 1);
    }
}

void NestingProgressDialog::Finish(INT_PTR result) {
    stopping_ = true;
    ClearOpenDialog(m_hWnd);
    EndDialog(static_cast<int>(result));
}

BOOL NestingProgressDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        // Before the first total there is nothing to stop: the key is
        // swallowed and the run goes on.
        if (!started_ || stopping_) return TRUE;
        StopWorker();
        // The dialog's own Esc (cancel) now ends it.
    }
    return CDialog::PreTranslateMessage(msg);
}

void NestingProgressDialog::OnOK() {
    // Enter has no button to press while the nest runs.
    if (!WorkerRunning()) Finish(IDOK);
}

void NestingProgressDialog::OnCancel() {
    if (WorkerRunning()) {
        if (!started_ || stopping_) return;
        StopWorker();
    }
    Finish(IDCANCEL);
}

void NestingProgressDialog::OnStop() {
    if (!started_ || stopping_) return;
    StopWorker();
    Finish(IDCANCEL);
}

void NestingProgressDialog::OnClose() {
    if (port_ && port_->runEnded) {
        // The worker's own close request at the end of its run.
        WaitForWorker();
        Finish(IDOK);
        return;
    }
    // The user's close box: ignored before the first total.
    if (!started_ || stopping_) return;
    StopWorker();
    Finish(IDCANCEL);
}

LRESULT NestingProgressDialog::OnProgressTotal(WPARAM wParam, LPARAM lParam) {
    const int32_t stock = static_cast<int32_t>(lParam);
    if (stock != 0) SetStatus(ProgressText(kTextProcessingStock) + std::to_string(stock));
    total_ = FromWParam(wParam);
    const CRect bar = BarRect();
    InvalidateRect(&bar, FALSE);
    started_ = true;
    return 0;
}

LRESULT NestingProgressDialog::OnProgressValue(WPARAM wParam, LPARAM) {
    position_ = FromWParam(wParam);
    const CRect bar = BarRect();
    InvalidateRect(&bar, FALSE);
    return 0;
}

LRESULT NestingProgressDialog::OnRunFailed(WPARAM, LPARAM) {
    WaitForWorker();
    Finish(IDABORT);
    return 0;
}

LRESULT NestingProgressDialog::OnEngineMessage(WPARAM, LPARAM lParam) {
    const auto* m = reinterpret_cast<const EngineMessage*>(lParam);
    // Owned by the dialog: while the box is up no stop can be asked for,
    // which would wait for a worker that waits for this box.
    MessageBox(m->text->c_str(), m->title->c_str(), MB_OK | MB_SETFOREGROUND);
    return 0;
}

void NestingProgressDialog::SetStatus(const std::string& text) {
    status_ = text;
    SetDlgItemText(kStatusTextId, text.c_str());
}

CRect NestingProgressDialog::BarRect() const {
    CRect r;
    ::win::GetWindowRect(::win::GetDlgItem(m_hWnd, kProgressBarId), &r);
    ScreenToClient(&r);
    return r;
}

void NestingProgressDialog::OnPaint() {
    CPaintDC dc(this);
    if (IsIconic()) {
        CRect client;
        GetClientRect(&client);
        dc.DrawIcon((client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2,
                    (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2, icon_);
    }
    CRect bar = BarRect();
    CBrush black(RGB(0, 0, 0));
    dc.FrameRect(&bar, &black);
    bar.DeflateRect(1, 1);
    const ProgressBarFill fill = ProgressBarLayout(total_, position_, bar.Width());
    const CString text(fill.percentText);
    const CSize extent = dc.GetTextExtent(text);
    const int x = bar.left + (bar.Width() - extent.cx) / 2 + 1;
    const int y = bar.top + (bar.Height() - extent.cy) / 2 + 1;
    // The percentage in both colours: navy on the white part, white on the
    // navy part, each drawn clipped to its part.
    const CRect empty(bar.left + fill.filledWidth, bar.top, bar.right, bar.bottom);
    dc.SetBkColor(kBarBackground);
    dc.SetTextColor(kBarColour);
    dc.ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &empty, text);
    const CRect filled(bar.left, bar.top, bar.left + fill.filledWidth, bar.bottom);
    dc.SetBkColor(kBarColour);
    dc.SetTextColor(kBarBackground);
    dc.ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, text);
}

void ProgressDialogFrontEnd::RunModal(NestRun& run) {
    NestingProgressDialog dialog(run);
    const INT_PTR result = dialog.DoModal();
    last_ = ProgressDialogState{dialog.Total(), dialog.Position(), dialog.Started(), dialog.Status(), result};
}

ProgressDialogFrontEnd& ProgressDialogInstance() {
    static ProgressDialogFrontEnd frontEnd;
    return frontEnd;
}

void AttachProgressDialog() {
    SetProgressFrontEnd(&ProgressDialogInstance());
    SetMessageBoxHandler(&ShowEngineBox);
}

}  // namespace tsl
