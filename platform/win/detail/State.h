// The window layer's own records: windows, classes, thread queues and the
// tables that map handles to them. Private to platform/win; the Qt widgets
// that show a window are reached only through WindowRec::widget.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QRegion>

#include "platform/core/Assert.h"
#include "platform/win/WinDefs.h"

class QWidget;
class QEvent;

namespace win::detail {

class WinWidget;
struct DCObject;
struct DialogData;
struct ControlData;

// Case-insensitive ordering for class names and property names (both are
// atoms on the original system, which fold case).
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
std::string UpperAscii(std::string s);

struct ClassRec {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    int wndExtra = 0;
    bool builtin = false;
};

enum class ControlKind { None, Button, Edit, Static, ListBox, ComboBox, ScrollBar, ToolBar };

// Scroll state of a window's own bars (WS_VSCROLL/WS_HSCROLL) or of a
// scroll-bar control: kept here, shown by the Qt bar.
struct ScrollState {
    int min = 0;
    int max = 100;
    int pos = 0;
    UINT page = 0;
};

struct WindowRec {
    HWND hwnd = nullptr;
    std::uint32_t localId = 0;
    ClassRec* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR ctrlId = 0;
    HMENU menu = nullptr;  // menu bar of a top-level window
    std::string text;
    WindowRec* parent = nullptr;  // child windows
    WindowRec* owner = nullptr;   // owned top-level windows
    std::vector<WindowRec*> children;  // creation order = tab order = z order (first on top)
    RECT rect;  // window rectangle: parent client coordinates (child) or screen (top-level)
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    bool maximized = false;
    bool destroying = false;
    bool created = false;  // WM_CREATE answered
    std::map<std::string, HANDLE, NoCaseLess> props;
    std::intptr_t userData = 0;
    std::intptr_t msgResult = 0;  // DWL_MSGRESULT of a dialog
    std::vector<std::intptr_t> extra;
    DWORD threadId = 0;
    std::uint64_t activationStamp = 0;  // z order of top-level windows across processes

    // Painting: the retained client image and what still needs painting.
    QImage image;
    QRegion update;
    bool eraseNeeded = false;
    bool imageDirty = false;
    DCObject* ownDC = nullptr;  // CS_OWNDC

    bool captionDrawnActive = true;  // how the layer's caption bar is drawn (FlashWindow)

    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;

    ControlKind kind = ControlKind::None;
    std::unique_ptr<ControlData> control;
    std::unique_ptr<DialogData> dialog;
    ScrollState vscroll;
    ScrollState hscroll;

    WinWidget* widget = nullptr;  // owned by Qt's parent chain / deleted on destroy

    WindowRec();
    ~WindowRec();  // in Controls.cpp, where the control data is complete

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    int ClientWidth() const { return image.width(); }
    int ClientHeight() const { return image.height(); }
};

// A message waiting in a thread's queue.
struct QueuedMsg {
    MSG msg;
    bool input = false;  // from Qt input (updates key state when taken)
};

// A synchronous send from another thread or process, answered by the owner.
struct SentMsg {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::mutex* mutex = nullptr;
    std::condition_variable* cv = nullptr;
    std::function<void(LRESULT)> reply;  // used instead of mutex/cv when set
    std::function<LRESULT()> action;     // run instead of the window procedure when set
};

struct TimerRec {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;  // monotonic ms
    bool pending = false;   // a WM_TIMER is out and not yet taken
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<QueuedMsg> posted;
    std::deque<QueuedMsg> input;
    std::deque<SentMsg*> sent;
    bool quit = false;
    int quitCode = 0;
    std::vector<TimerRec> timers;
    bool ui = false;  // runs the Qt event loop
    // What is queued, by GetQueueStatus kind, readable without the lock;
    // changed under it. `arrived` holds the kinds queued since the last
    // look (GetQueueStatus, PeekMessage, GetMessage).
    std::atomic<int> keys{0}, moves{0}, buttons{0}, posts{0}, sends{0};
    std::atomic<UINT> arrived{0};
};

// The GetQueueStatus kind of a queued message: input by its message,
// anything posted as QS_POSTMESSAGE (as the system counts them).
inline UINT QueuedKind(const QueuedMsg& m) {
    if (!m.input) return QS_POSTMESSAGE;
    const UINT id = m.msg.message;
    if (id >= WM_KEYFIRST && id <= WM_KEYLAST) return QS_KEY;
    if (id == WM_MOUSEMOVE || id == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
    if ((id > WM_MOUSEFIRST && id <= WM_MOUSELAST) || (id > WM_NCMOUSEMOVE && id <= WM_NCMBUTTONDBLCLK))
        return QS_MOUSEBUTTON;
    return QS_POSTMESSAGE;
}

// Keeps the queue's counts; called under its lock whenever a message of
// `kind` is queued (+1) or taken (-1).
inline void NoteQueued(ThreadQueue& q, UINT kind, int delta) {
    std::atomic<int>* n = kind == QS_KEY           ? &q.keys
                          : kind == QS_MOUSEMOVE   ? &q.moves
                          : kind == QS_MOUSEBUTTON ? &q.buttons
                          : kind == QS_SENDMESSAGE ? &q.sends
                                                   : &q.posts;
    n->fetch_add(delta, std::memory_order_relaxed);
    if (delta > 0) q.arrived.fetch_or(kind, std::memory_order_relaxed);
}

// ---- global tables (all touched on the UI thread except the queues) ----
WindowRec* FromHandle(HWND hwnd);            // local window or nullptr
WindowRec* FromHandleChecked(HWND hwnd);     // asserts the thread owns it
bool IsLocalHandle(HWND hwnd);
// The thread that owns a window, read under the table's lock (any thread
// may ask); 0 for no such window.
DWORD OwnerThreadOf(HWND hwnd);
bool IsForeignHandle(HWND hwnd);             // another process's window
std::uint32_t HandlePid(HWND hwnd);
std::uint32_t HandleLocalId(HWND hwnd);
HWND MakeHandle(std::uint32_t pid, std::uint32_t localId);
std::vector<WindowRec*>& TopLevelWindows();  // creation order
void ForEachWindow(const std::function<void(WindowRec*)>& fn);
// The window a new modal box belongs to when it is asked for on behalf of
// top: top itself while it takes input, else the window that holds its
// modal loop now (its visible owned window last active, followed down the
// chain while that one is disabled too). A box owned so stays above the
// dialog it answers, and that dialog takes no input while the box is up.
HWND ModalOwner(HWND top);
// parent, or the window holding the modal loop over its top-level window.
HWND ModalParent(HWND parent);

ThreadQueue& CurrentQueue();
ThreadQueue* QueueOf(DWORD threadId, bool create);
DWORD CurrentThreadId();
std::uint64_t MonotonicMs();
void WakeQueue(ThreadQueue& q);

ClassRec* FindClass(const std::string& name);
void RegisterBuiltinClasses();

// Calls the window procedure with the layer's bookkeeping (current message
// for Default(), destroyed-window checks).
LRESULT CallProc(WindowRec* w, UINT msg, WPARAM wp, LPARAM lp);

// Non-client insets of a window by its style: how far the client area lies
// inside the window rectangle.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Insets NonClientInsets(const WindowRec* w);
constexpr int kCaptionHeight = 18;
constexpr int kScrollBarSize = 16;
int MenuBarHeight(const WindowRec* w);

// Keeps the client image the size of the client area, new parts white.
void SyncClientImage(WindowRec* w);
void InvalidateAll(WindowRec* w, bool erase);
void MarkImageDirty(WindowRec* w);

// Input bookkeeping.
void SetKeyDown(UINT vk, bool down);
// A key that reaches no window of the layer (an open menu or drop-down list
// takes it): the key state, at once and as of the messages, follows it.
void NoteKeyOutsideQueue(UINT vk, bool down);
void NoteMouseWindow(WindowRec* w);

// A message box shown as a modal dialog (Dialog.cpp); the front of
// win::MessageBox has answered the hook and the unattended mode.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

// The ui backend (detail/QtBridge.cpp).
void EnsureUi();
bool UiReady();
void PumpUi(bool wait, int timeoutMs);
void WakeUi();
void CreateWidget(WindowRec* w);
void DestroyWidget(WindowRec* w);
void SyncGeometry(WindowRec* w);
void SyncVisibility(WindowRec* w);
void SyncEnabled(WindowRec* w);
void SyncText(WindowRec* w);
void SyncMenuBar(WindowRec* w);
void SyncScrollBars(WindowRec* w);
void SyncCaption(WindowRec* w);
void SyncCursor(WindowRec* w, HCURSOR cursor);
void FocusWidget(WindowRec* w);
bool OpenMenuByMnemonic(WindowRec* w, char ch);
void ActivateWidget(WindowRec* w);
void RaiseWidget(WindowRec* w);
void FlushImages();
QWidget* ClientWidget(WindowRec* w);
QWidget* ControlWidget(WindowRec* w);
// The height a control's window takes for the one asked (a closed combo box
// is one line high); Controls.cpp.
int ControlWindowHeight(WindowRec* w, int requested);
int ClosedComboHeight();
QSize ScreenSize();
void SetCursorPosUi(int x, int y);
POINT CursorPosUi();
// Screen coordinates of a window's client origin.
POINT ClientOriginOnScreen(const WindowRec* w);
// Replays a stored Qt input event to its control widget.
bool ReplayInput(WindowRec* w, DWORD token);
bool HasInputEvent(DWORD token);

// Cross-process registry (Peer.cpp).
void PublishTopLevels();
void EnsurePeerListener();
bool ForeignSend(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, bool post);
// A send that gives up when the peer has not answered within the time.
bool ForeignSendWithin(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, unsigned timeoutMs);
bool ForeignShow(HWND hwnd, int cmd);
bool ForeignForeground(HWND hwnd);
bool ForeignMove(HWND hwnd, int x, int y, int cx, int cy, UINT flags);

// The thread state of the current message (for CWnd::Default and friends).
struct CurrentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD token = 0;  // MSG::lPrivate of a dispatched input message
};
CurrentMessage& CurrentMsg();
// Set by DispatchMessage for the CallProc it makes.
void SetDispatchToken(DWORD token);

ControlKind KindOfClass(const ClassRec* cls);

// Dialog state, made by the dialog manager before the dialog window exists
// and adopted by CreateWindowEx (Dialogs.cpp).
struct DialogData {
    DLGPROC proc = nullptr;
    LPARAM initParam = 0;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    int defId = 1;
    HWND lastFocus = nullptr;
    int baseX = 6, baseY = 13;  // dialog base units in pixels
};
std::unique_ptr<DialogData>& PendingDialogData();
// Whether the dialog has ended since its last modal run began (or since it
// was made); its result then. For makers of modal dialogs that check for an
// end during WM_INITDIALOG before they run the loop.
bool DialogEnded(HWND dialog, INT_PTR* result);

}  // namespace win::detail
