// The window manager: window records, classes, creation and destruction,
// geometry, visibility, activation, focus, capture, properties, cursors,
// timers and the default window procedure.
#include "platform/win/Window.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <atomic>
#include <cstdlib>

#include <QApplication>

#include "platform/core/Process.h"
#include "platform/win/Gdi.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/detail/Objects.h"
#include "platform/win/detail/Peer.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {
namespace detail {

// DestroyWindow passes each record here as its last use of it, after the handle has left the
// table, so by then FromHandle can no longer return that record to anyone.
void Bury(WindowRec* w);

// Compares the upper-case forms, so the class map treats "Button" and "BUTTON" as one key, both
// when a class is added and when it is looked up.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return UpperAscii(a) < UpperAscii(b);
}

// Only the 26 ASCII letters change, whatever the locale: 'b' (98) becomes 98 - 97 + 65 = 66, 'B'.
// Bytes of multi-byte characters pass through untouched.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

namespace {

// Guards the handle table and the id counter only. The lock covers the lookup, not the life of the
// record found, and the class map, the top-level list and the focus and activation state are used
// without it.
std::mutex g_tableMutex;
// Allocated on first use and not deleted, so the table does not depend on the order of static
// construction and is still there for code that runs during process exit.
std::unordered_map<std::uint32_t, WindowRec*>& Table() {
    static auto* t = new std::unordered_map<std::uint32_t, WindowRec*>();
    return *t;
}
// Counts up and does not take back the ids of destroyed windows, so a stale handle finds no entry
// instead of naming a newer window, as long as the 32 bits have not wrapped.
std::uint32_t g_nextLocalId = 1;
std::uint32_t OwnPid() {
    static const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    return pid;
}

// The map owns the records through unique_ptr, so a ClassRec keeps its address while other classes
// come and go. Windows rely on that, since WindowRec::cls is a plain pointer into this map.
std::map<std::string, std::unique_ptr<ClassRec>, NoCaseLess>& Classes() {
    static auto* c = new std::map<std::string, std::unique_ptr<ClassRec>, NoCaseLess>();
    return *c;
}

// The state below is kept as handles, not record pointers, so a window that has gone in the
// meantime shows up as a failed lookup or IsWindow test.
HWND g_active = nullptr;
HWND g_focus = nullptr;
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;
// The cursor is shown while this is zero or more. It starts at 0, so a single ShowCursor(FALSE)
// takes it to -1 and hides the cursor.
int g_cursorCount = 0;
// The window last reported through NoteMouseWindow. It receives cursor changes while no window
// holds the capture.
HWND g_mouseWindow = nullptr;

// Wall clock time in nanoseconds. AllTopLevels sorts these stamps together with those of peer
// processes, so they have to come from a clock that the processes share.
std::uint64_t NowStamp() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
}

// Climbs parent links until it meets a window that is not a child, or a child without a parent.
// Null in gives null out, so callers may pass a failed lookup straight through.
WindowRec* TopOf(WindowRec* w) {
    while (w && w->IsChild() && w->parent) w = w->parent;
    return w;
}

// Delivers the first WM_SIZE and WM_MOVE of a new window; CreateWindowEx calls it after WM_CREATE.
// Sizes and positions travel as 16-bit halves of lParam.
void SendSizeMove(WindowRec* w) {
    RECT rc;
    GetClientRect(w->hwnd, &rc);
    const UINT type = w->minimized ? SIZE_MINIMIZED : (w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    SendMessage(w->hwnd, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
    // The WM_SIZE handler may have destroyed the window, so the record must not be read again
    // before this test.
    if (!IsWindow(w->hwnd)) return;
    POINT o = ClientOriginOnScreen(w);
    // WM_MOVE reports the client area's corner, for a child relative to the parent's client area.
    // A child whose rectangle starts at 10 and whose border is 2 wide reports x = 12.
    if (w->IsChild() && w->parent) {
        POINT po = ClientOriginOnScreen(w->parent);
        o.x -= po.x;
        o.y -= po.y;
    }
    SendMessage(w->hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
}

// The window to activate when the active one goes away: its owner when
// that is usable, else the most recently activated visible top-level window.
WindowRec* NextActivation(WindowRec* leaving) {
    // An owner that is hidden, disabled or itself being destroyed is passed over, and the search
    // by activation stamp below decides instead.
    if (leaving && leaving->owner && leaving->owner->visible && !leaving->owner->destroying &&
        leaving->owner->enabled)
        return leaving->owner;
    WindowRec* best = nullptr;
    for (WindowRec* t : TopLevelWindows()) {
        if (t == leaving || !t->visible || t->destroying || t->minimized) continue;
        if (!best || t->activationStamp > best->activationStamp) best = t;
    }
    return best;
}

// Sends WM_DESTROY from the top down but collects the records from the bottom up. For A with
// children B and C the messages go to A, B, C, while order becomes B, C, A, which DestroyWindow
// then uses for WM_NCDESTROY and release. Setting destroying first makes IsWindow answer FALSE
// from here on and turns a nested DestroyWindow into a no-op.
void DestroyRecursive(WindowRec* w, std::vector<WindowRec*>& order) {
    w->destroying = true;
    SendMessage(w->hwnd, WM_DESTROY, 0, 0);
    // Walks a copy, because a WM_DESTROY handler may change the child list.
    for (WindowRec* c : std::vector<WindowRec*>(w->children)) DestroyRecursive(c, order);
    order.push_back(w);
}

}  // namespace

// Puts the process id in the upper 32 bits and the local id in the lower 32, so a handle names a
// window across processes: pid 0x1234 and id 7 give 0x0000123400000007. This needs pointers of 64
// bits.
HWND MakeHandle(std::uint32_t pid, std::uint32_t localId) {
    return reinterpret_cast<HWND>((static_cast<std::uintptr_t>(pid) << 32) | localId);
}
std::uint32_t HandlePid(HWND h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h) >> 32); }
std::uint32_t HandleLocalId(HWND h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)); }
bool IsLocalHandle(HWND h) { return h && HandlePid(h) == OwnPid(); }
// Requires a nonzero upper half, so null and bare small numbers are neither foreign nor local and
// do not lead to a query of another process.
bool IsForeignHandle(HWND h) {
    const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(h);
    return h && (v >> 32) != 0 && HandlePid(h) != OwnPid();
}

// Returns null for a null, foreign or already erased handle. A window in the middle of its
// destruction is still found, so that its last messages can be handled; use IsWindow to exclude
// it.
WindowRec* FromHandle(HWND h) {
    if (!IsLocalHandle(h)) return nullptr;
    std::lock_guard lock(g_tableMutex);
    auto it = Table().find(HandleLocalId(h));
    return it == Table().end() ? nullptr : it->second;
}

// Reads the thread id while the lock is held, so a thread that does not own the window can ask
// without keeping a record pointer past the lock. 0 means no such local window.
DWORD OwnerThreadOf(HWND h) {
    if (!IsLocalHandle(h)) return 0;
    std::lock_guard lock(g_tableMutex);
    auto it = Table().find(HandleLocalId(h));
    return it == Table().end() ? 0 : it->second->threadId;
}

// The lookup for calls that change a window, such as ShowWindow, SetWindowPos, SetFocus and
// DestroyWindow. It asserts that the caller runs on the window's own thread; an unknown handle
// still comes back as null without an assertion.
WindowRec* FromHandleChecked(HWND h) {
    WindowRec* w = FromHandle(h);
    if (w) PLAT_ASSERT_MSG(w->threadId == CurrentThreadId(), "window used from a thread that does not own it");
    return w;
}

// New windows are appended, and SetWindowPos moves an entry to the front or back. Activation does
// not reorder this list; the order of use is kept in activationStamp.
std::vector<WindowRec*>& TopLevelWindows() {
    static auto* v = new std::vector<WindowRec*>();
    return *v;
}

// Visits a parent before its children and copies each list before walking it, so fn may link or
// unlink windows. The record passed to fn is read again afterwards for its children and must still
// exist when fn returns.
void ForEachWindow(const std::function<void(WindowRec*)>& fn) {
    std::function<void(WindowRec*)> walk = [&](WindowRec* w) {
        fn(w);
        for (WindowRec* c : std::vector<WindowRec*>(w->children)) walk(c);
    };
    for (WindowRec* t : std::vector<WindowRec*>(TopLevelWindows())) walk(t);
}

// Makes sure the built-in classes are registered before searching, so a program can create a
// standard control without having registered anything itself.
ClassRec* FindClass(const std::string& name) {
    RegisterBuiltinClasses();
    auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : it->second.get();
}

// Copies the name, so the caller's string need not outlive the call. An entry of the same name is
// replaced, which is why RegisterClass decides beforehand whether that is allowed. The returned
// pointer stays owned by the map.
ClassRec* AddClass(const WNDCLASS& wc, bool builtin) {
    auto rec = std::make_unique<ClassRec>();
    rec->name = wc.lpszClassName;
    rec->style = wc.style;
    rec->proc = wc.lpfnWndProc;
    rec->cursor = wc.hCursor;
    rec->background = wc.hbrBackground;
    rec->icon = wc.hIcon;
    rec->wndExtra = wc.cbWndExtra;
    rec->builtin = builtin;
    ClassRec* raw = rec.get();
    Classes()[rec->name] = std::move(rec);
    return raw;
}

// Only a window that is not a child can have a menu bar, as a child's menu argument is its control
// id. The height has to agree with SM_CYMENU in GetSystemMetrics.
int MenuBarHeight(const WindowRec* w) { return (!w->IsChild() && w->menu) ? 22 : 0; }

// Gives the strips between a window's rectangle and its client area. Client size, client origin
// and backing image all derive from it, so a style change must be followed by SyncClientImage. For
// a top-level window the rectangle includes no frame or caption, just the menu bar and scroll
// bars.
Insets NonClientInsets(const WindowRec* w) {
    Insets in;
    if (w->kind != ControlKind::None) return in;  // controls draw their own frames
    if (w->IsChild()) {
        int border = 0;
        if (w->style & WS_THICKFRAME)
            border = 4;
        else if (w->style & WS_DLGFRAME)
            border = 3;
        else if (w->style & WS_BORDER)
            border = 1;
        // The edge adds to the frame: a child with WS_DLGFRAME and a client edge gets 3 + 2 = 5 on
        // each side, before any caption or scroll bar.
        if (w->exStyle & WS_EX_CLIENTEDGE) border += 2;
        in.left = in.right = in.top = in.bottom = border;
        // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain
        // bit test would take a simple border for a caption.
        if ((w->style & WS_CAPTION) == WS_CAPTION) in.top += kCaptionHeight;
    } else {
        in.top = MenuBarHeight(w);
    }
    if (w->style & WS_VSCROLL) in.right += kScrollBarSize;
    if (w->style & WS_HSCROLL) in.bottom += kScrollBarSize;
    return in;
}

// Replaces the backing image when the client size has changed, keeping the old picture at the top
// left and filling new area with white. Growing from 300x200 to 300x250 keeps the first 200 rows
// and leaves 50 white ones until the next paint.
void SyncClientImage(WindowRec* w) {
    const Insets in = NonClientInsets(w);
    const int cw = std::max(0, static_cast<int>(w->rect.right - w->rect.left) - in.left - in.right);
    const int ch = std::max(0, static_cast<int>(w->rect.bottom - w->rect.top) - in.top - in.bottom);
    if (w->image.width() == cw && w->image.height() == ch && !w->image.isNull()) return;
    QImage next(std::max(cw, 1), std::max(ch, 1), QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!w->image.isNull()) {
        // The painter is confined to this block so that it has finished with the image before the
        // text keys are set and the image is assigned.
        QPainter p(&next);
        p.drawImage(0, 0, w->image);
    }
    // A zero-sized client keeps a 1x1 image so that DCs stay valid; its
    // size is reported from the rectangle, not the image.
    next.setText("win:w", QString::number(cw));
    next.setText("win:h", QString::number(ch));
    w->image = next;
}

// Replaces the pending region with the whole client area. The erase flag is only added: a call
// with erase false does not cancel an erase that an earlier call asked for.
void InvalidateAll(WindowRec* w, bool erase) {
    RECT rc;
    GetClientRect(w->hwnd, &rc);
    // A minimized window has an empty client rectangle, so callers that restore a window must
    // clear the minimized flag before coming here.
    w->update = QRegion(0, 0, rc.right, rc.bottom);
    if (w->update.isEmpty()) w->update = QRegion();
    w->eraseNeeded = w->eraseNeeded || erase;
}

void MarkImageDirty(WindowRec* w) { w->imageDirty = true; }

// Null means that the mouse is over no window of this process.
void NoteMouseWindow(WindowRec* w) { g_mouseWindow = w ? w->hwnd : nullptr; }

}  // namespace detail

using namespace detail;

// ---- classes --------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    RegisterBuiltinClasses();
    // A program may replace a built-in class by registering its own under the same name, but a
    // name it has registered already is refused.
    if (auto it = Classes().find(wc->lpszClassName); it != Classes().end() && !it->second->builtin) {
        SetLastError(1410);  // class already exists
        return 0;
    }
    AddClass(*wc, false);
    // The value is nonzero to signal success, for example 0xC000 + 30 = 0xC01E with 30 classes in
    // the map. It is not stored; classes are found by name.
    return static_cast<ATOM>(0xC000 + Classes().size());
}

// Refuses built-in classes and classes that still have windows, because those windows hold a plain
// pointer to the record that would be freed here.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    if (!className) return FALSE;
    auto it = Classes().find(className);
    if (it == Classes().end() || it->second->builtin) return FALSE;
    bool inUse = false;
    ForEachWindow([&](WindowRec* w) { inUse = inUse || w->cls == it->second.get(); });
    if (inUse) return FALSE;
    Classes().erase(it);
    return TRUE;
}

// The name handed out points into the class record, so it is valid only while the class stays
// registered. Fields of out that are not assigned below keep the caller's values.
BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out) {
    ClassRec* c = className ? FindClass(className) : nullptr;
    if (!c || !out) return FALSE;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->hIcon = c->icon;
    out->lpszClassName = c->name.c_str();
    out->cbWndExtra = c->wndExtra;
    return TRUE;
}

// ---- creation and destruction -----------------------------------------------

namespace detail {
// Set by CWnd::CreateEx so that the object is attached before the first
// message of the new window.
thread_local void (*t_createHook)(HWND, void*) = nullptr;
// Set together with the hook and handed back to it as the second argument. Both are per thread, so
// creations on different threads do not see each other's hook.
thread_local void* t_createHookData = nullptr;
}  // namespace detail

// Builds the record, enters it in the handle table, links it to its parent or the top-level list,
// creates the widget, and only then sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE and shows
// the window. A handler may destroy the window in any of these messages, so the handle is tested
// before the record is used again. Null comes back when a creation message refuses or the window
// is gone.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    if (!className) return nullptr;
    ClassRec* cls = FindClass(className);
    if (!cls) {
        SetLastError(1407);  // class not found
        return nullptr;
    }
    // The lookup finds local windows only. A child therefore fails without a local parent, whereas
    // a top-level window given an unknown parent is created without an owner.
    WindowRec* parentRec = FromHandle(parent);
    if ((style & WS_CHILD) && !parentRec) return nullptr;
    EnsureUi();

    auto* w = new WindowRec;
    w->cls = cls;
    w->kind = KindOfClass(cls);
    w->proc = cls->proc;
    // Visibility lives in the record's visible flag and starts out false. The bit is taken out
    // here, acted on by ShowWindow at the end, and put back by GetWindowLongPtr when the style is
    // read.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->text = windowName ? windowName : "";
    w->threadId = CurrentThreadId();
    // Turns a byte count into pointer-sized slots plus one spare: with 8-byte slots, 30 bytes give
    // 30 / 8 + 1 = 4 and 0 bytes give 1. A negative count is taken as 0.
    w->extra.resize(static_cast<std::size_t>(std::max(0, cls->wndExtra)) / sizeof(std::intptr_t) + 1, 0);
    if (style & WS_CHILD) {
        w->parent = parentRec;
        // For a child the menu argument carries the control id, as in Win32, and GetDlgItem
        // searches by it.
        w->ctrlId = reinterpret_cast<UINT_PTR>(menu);
    } else {
        w->menu = menu;
        // An owner has to be a top-level window, so a child given as parent is replaced by the
        // window at the top of its tree. A dialog opened with a button as its parent ends up owned
        // by the button's frame.
        w->owner = parentRec ? [&] {
            WindowRec* o = parentRec;
            while (o->IsChild() && o->parent) o = o->parent;
            return o;
        }() : nullptr;
    }
    if (style & WS_DISABLED) w->enabled = false;
    // Pending dialog data goes to the first window created after it was set, and is in place
    // before that window gets its first message.
    if (PendingDialogData()) w->dialog = std::move(PendingDialogData());

    const QSize screen = ScreenSize();
    if (!(style & WS_CHILD)) {
        // A default x sets y as well. Successive windows start at 32, 56, 80 and so on up to 32 +
        // 7 * 24 = 200, and the ninth starts at 32 again.
        if (x == CW_USEDEFAULT) {
            static int cascade = 0;
            x = 32 + (cascade % 8) * 24;
            y = 32 + (cascade % 8) * 24;
            ++cascade;
        }
        // A default width replaces the height too, with three quarters of the screen each:
        // 1440x810 on a 1920x1080 screen.
        if (width == CW_USEDEFAULT) {
            width = screen.width() * 3 / 4;
            height = screen.height() * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    }
    // The height passes through ControlWindowHeight here and in SetWindowPos, so a control gets
    // the same height rule at creation and on later resizing. Negative sizes count as 0.
    w->rect = RECT{x, y, x + std::max(0, width), y + ControlWindowHeight(w, std::max(0, height))};
    {
        // The id is drawn and the record entered under one lock, after the fields above are filled
        // in, so a lookup from another thread finds either nothing or a record with its class,
        // style and thread set.
        std::lock_guard lock(g_tableMutex);
        w->localId = g_nextLocalId++;
        w->hwnd = MakeHandle(OwnPid(), w->localId);
        Table()[w->localId] = w;
    }
    // Linked before any message is sent, so a creation handler can already reach the window
    // through its parent or the top-level list.
    if (w->parent)
        w->parent->children.push_back(w);
    else
        TopLevelWindows().push_back(w);
    SyncClientImage(w);
    CreateWidget(w);

    HWND hwnd = w->hwnd;
    // The hook is copied and cleared before it runs, so windows created from inside it, or from
    // the messages that follow, do not trigger it again.
    if (t_createHook) {
        auto hook = t_createHook;
        t_createHook = nullptr;
        hook(hwnd, t_createHookData);
    }

    // Carries the position and size with the defaults already resolved, but style, parent and name
    // as the caller passed them, so handlers can still see WS_VISIBLE although the record does not
    // have it.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // Zero means refusal. DestroyWindow then undoes the table entry, the links and the widget, so
    // the window procedure also receives the destruction messages for a window that was never
    // finished.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // A handler can destroy its window and still report success, so the answer alone does not
    // prove that the record exists.
    if (!IsWindow(hwnd)) return nullptr;
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    // SetWindowPos sends size and move messages only once this is set. Moves made during WM_CREATE
    // stay silent, and SendSizeMove then reports the final geometry once.
    w->created = true;
    SendSizeMove(w);
    if (!IsWindow(hwnd)) return nullptr;
    // A child is shown without activation, while a top-level window is shown with SW_SHOW and so
    // becomes the active one.
    if (style & WS_VISIBLE) ShowWindow(hwnd, w->IsChild() ? SW_SHOWNA : SW_SHOW);
    if (!w->IsChild()) PublishTopLevels();
    return hwnd;
}

// Takes owned windows first, gives up capture, focus and activation while the handle still counts
// as a window, sends WM_DESTROY down the tree and WM_NCDESTROY up it, then unlinks and releases
// the records. Another window is activated only when all of this is done.
BOOL DestroyWindow(HWND hwnd) {
    WindowRec* w = FromHandleChecked(hwnd);
    if (!w) return FALSE;
    // Reached when a handler calls DestroyWindow on a window already being destroyed. The outer
    // call finishes the work.
    if (w->destroying) return TRUE;
    // Owned windows go first, as the owner's destruction takes them along.
    if (!w->IsChild()) {
        // Walks a copy, since each nested call erases its window from the list.
        for (WindowRec* t : std::vector<WindowRec*>(TopLevelWindows()))
            if (t->owner == w && !t->destroying) DestroyWindow(t->hwnd);
    }
    // Remembered now, because g_active is cleared below, long before the successor is chosen.
    const bool wasActive = TopOf(w) == w && g_active == hwnd;
    // Hides the window directly, without the WM_SHOWWINDOW that ShowWindow would send.
    if (w->visible && !w->IsChild()) {
        w->visible = false;
        SyncVisibility(w);
    }
    // Done before destroying is set, so the window losing the capture still passes IsWindow and is
    // told with WM_CAPTURECHANGED.
    if (g_capture && (g_capture == hwnd || IsChild(hwnd, g_capture))) ReleaseCapture();
    if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) {
        HWND old = g_focus;
        // Cleared before the message, so a WM_KILLFOCUS handler that asks GetFocus sees no focus
        // instead of the dying window.
        g_focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
        if (w->IsChild() && w->parent && IsWindow(w->parent->hwnd)) {
            // Focus goes back to the top-level window, as the system does.
        }
    }
    if (wasActive) {
        g_active = nullptr;
        SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    std::vector<WindowRec*> order;
    DestroyRecursive(w, order);
    for (WindowRec* d : order) {
        // Follows the collected order, children before parents, so a parent gets its last message
        // after its children have had theirs.
        SendMessage(d->hwnd, WM_NCDESTROY, 0, 0);
        // Timers of the window.
        ThreadQueue& q = CurrentQueue();
        {
            // The queue lock is held just for the erase and is free again before the next window's
            // message, whose handler may set or kill timers itself.
            std::lock_guard lock(q.mutex);
            std::erase_if(q.timers, [&](const TimerRec& t) { return t.hwnd == d->hwnd; });
        }
        if (g_mouseWindow == d->hwnd) g_mouseWindow = nullptr;
        // A handler may have moved the focus back into the tree during destruction, so it is
        // checked again for each window.
        if (g_focus == d->hwnd) g_focus = nullptr;
    }
    // A top-level window's menu bar goes with it.
    if (!w->IsChild() && w->menu) {
        HMENU m = w->menu;
        // Detached from the record before it is destroyed, so nothing that runs in between finds a
        // dead menu or reserves space for its bar.
        w->menu = nullptr;
        DestroyMenu(m);
    }
    // Unlink and free (the widgets go with the top of the destroyed tree).
    DestroyWidget(w);
    // Only the top of the tree is unlinked; its descendants stay linked to each other and are
    // released together below.
    if (w->parent) std::erase(w->parent->children, w);
    std::erase(TopLevelWindows(), w);
    // Chosen while the record can still be read, since the window's owner is the first candidate.
    WindowRec* next = wasActive ? NextActivation(w) : nullptr;
    for (WindowRec* d : order) {
        {
            // From here on the handle resolves to nothing. The entries go before the records do,
            // so a lookup cannot return a released one.
            std::lock_guard lock(g_tableMutex);
            Table().erase(d->localId);
        }
        if (d->ownDC) {
            delete d->ownDC;
            d->ownDC = nullptr;
        }
        // DestroyWidget on the top window took the widgets of the whole tree along, so this
        // pointer must not be used any more.
        d->widget = nullptr;
    }
    for (WindowRec* d : order) Bury(d);
    // Comes after the release because activation sends messages, and their handlers must not meet
    // half-removed windows.
    if (next) SetActiveWindow(next->hwnd);
    PublishTopLevels();
    return TRUE;
}

// Turns FALSE as soon as destruction begins, earlier than FromHandle stops finding the record.
// Code that has just sent a message uses this to learn whether its record pointer may still be
// used.
BOOL IsWindow(HWND hwnd) {
    if (IsForeignHandle(hwnd)) return ForeignInfo(hwnd, nullptr) ? TRUE : FALSE;
    WindowRec* w = FromHandle(hwnd);
    return w && !w->destroying ? TRUE : FALSE;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// Answers messages that a window procedure leaves alone. Several cases hand on to another message,
// such as SC_CLOSE to WM_CLOSE, so a window can step in at each stage and the default acts only if
// it does not.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return 0;
    switch (msg) {
    // Has to be nonzero, as CreateWindowEx takes 0 for a refusal and destroys the window.
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved and dropped before comparing: 0xF012
        // is handled as 0xF010.
        switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE and not straight to DestroyWindow, so that a window can ask the
        // user and decline.
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->background : nullptr;
        // Without a class brush nothing is filled, and 0 tells the caller that the background was
        // not erased.
        if (!brush) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    // Even a window that draws nothing runs the begin and end pair, which as in Win32 validates
    // the update region; otherwise the region would stay pending and ask for paint again.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        // The parent is asked first, and its own default asks its parent in turn, so an outer
        // window can override the cursor. The class cursor applies only if all of them decline and
        // the hit is in the client area.
        if (w->IsChild() && w->parent && SendMessage(w->parent->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && w->cls && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // The stored text comes first, then the widget's, and for a top-level window the published
        // list, from which other processes read titles.
        SyncText(w);
        if (!w->IsChild()) PublishTopLevels();
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lParam);
        const int size = static_cast<int>(wParam);
        if (!buf || size <= 0) return 0;
        // Leaves room for the terminator: "Window" with a buffer of 5 gives "Wind" and the result
        // 4.
        const int n = std::min(size - 1, static_cast<int>(w->text.size()));
        std::memcpy(buf, w->text.data(), static_cast<std::size_t>(n));
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_ACTIVATE:
        // Activation brings the focus along, except to a minimized window. SetActiveWindow has set
        // g_active before sending this, so SetFocus does not activate a second time.
        if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) SetFocus(hwnd);
        return 0;
    case WM_SYSCHAR:
        // The mnemonic is looked up in the menu of the top-level window, whichever child had the
        // keyboard.
        OpenMenuByMnemonic(FromHandle(GetAncestorTopLevel(hwnd)), static_cast<char>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (HIWORD(static_cast<std::uintptr_t>(lParam)) & KF_ALTDOWN)) {
            HWND top = GetAncestorTopLevel(hwnd);
            // Posted and not sent, so the key message is finished before the window can disappear.
            PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP: {
        // In the non-client messages wParam is the hit code and lParam a screen position, read as
        // signed values because coordinates left of or above the origin are negative.
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (wParam == HTMENU) {
            // The click reaches the menu bar now, which opens its menu.
            ReplayInput(w, CurrentMsg().token);
        } else if (wParam == HTCAPTION && msg == WM_NCLBUTTONDOWN) {
            // Pressing the caption activates the top-level window and raises the window that was
            // hit. The drag is started here just for a child, whose caption lies inside its
            // parent.
            if (HWND top = GetAncestorTopLevel(hwnd)) SetActiveWindow(top);
            BringWindowToTop(hwnd);
            if (w->IsChild()) StartCaptionDrag(hwnd, at);
        } else if (wParam == HTCLOSE && msg == WM_NCLBUTTONUP) {
            // Acts on the release of the button, not the press, and posts the command so that the
            // mouse message ends first.
            PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        } else if (msg == WM_NCRBUTTONUP) {
            SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
        }
        return 0;
    }
    case WM_RBUTTONUP: {
        // The context menu request follows the right button's release.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_RBUTTONUP has client coordinates and WM_CONTEXTMENU wants screen coordinates, so the
        // point is converted in between.
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                    MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
        // Unanswered by a child (a tool bar): its parent may show a menu.
        if (w->IsChild() && w->parent) return SendMessage(w->parent->hwnd, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_SETICON: {
        // Picks the slot that is about to be overwritten, since the previous icon is the message's
        // result.
        HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        if (wParam == ICON_BIG) return reinterpret_cast<LRESULT>(w->iconBig);
        // ICON_SMALL2 falls back to the big icon when no small one is set, whereas ICON_SMALL
        // reports null in that case.
        if (wParam == ICON_SMALL2 && !w->iconSmall) return reinterpret_cast<LRESULT>(w->iconBig);
        return reinterpret_cast<LRESULT>(w->iconSmall);
    default:
        return 0;
    }
}

// ---- window data ---------------------------------------------------------------

std::intptr_t GetWindowLongPtr(HWND hwnd, int index) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE:
        // Visibility is merged in from its flag, as the stored style does not hold WS_VISIBLE.
        return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWL_ID:
        return static_cast<std::intptr_t>(w->ctrlId);
    case GWL_USERDATA:
        return w->userData;
    case GWL_WNDPROC:
        return reinterpret_cast<std::intptr_t>(w->proc);
    default:
        // The index is a byte offset, mapped to pointer-sized slots: with 8 bytes each, 16 reads
        // slot 2. For a dialog the DWL_MSGRESULT offset is redirected to msgResult and does not
        // touch the extra data. An offset past the end reads as 0.
        if (index >= 0 && static_cast<std::size_t>(index) / sizeof(std::intptr_t) < w->extra.size()) {
            if (w->dialog && index == DWL_MSGRESULT) return w->msgResult;
            return w->extra[static_cast<std::size_t>(index) / sizeof(std::intptr_t)];
        }
        return 0;
    }
}

// Returns the former value, read through GetWindowLongPtr, so a caller can put it back later. An
// index that matches nothing leaves the window unchanged.
std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return 0;
    std::intptr_t old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        const DWORD v = static_cast<DWORD>(value);
        // ShowWindow and EnableWindow own these two states, so writing a style does not show,
        // hide, enable or disable the window.
        w->style = v & ~(WS_VISIBLE | WS_DISABLED);
        // Border, caption and scroll bar bits change the insets and with them the client size, so
        // image and geometry are brought into line. No WM_SIZE is sent from here.
        SyncClientImage(w);
        SyncGeometry(w);
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        w->ctrlId = static_cast<UINT_PTR>(value);
        break;
    case GWL_USERDATA:
        w->userData = value;
        break;
    case GWL_WNDPROC:
        // Replaces the procedure for this window alone. The returned old one is what the new
        // procedure passes to CallWindowProc for messages it does not handle.
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    default:
        if (w->dialog && index == DWL_MSGRESULT) {
            w->msgResult = value;
        } else if (index >= 0 && static_cast<std::size_t>(index) / sizeof(std::intptr_t) < w->extra.size()) {
            w->extra[static_cast<std::size_t>(index) / sizeof(std::intptr_t)] = value;
        }
        break;
    }
    return old;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    const int n = std::min(size - 1, static_cast<int>(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

std::intptr_t GetClassLongPtr(HWND hwnd, int index) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return 0;
    switch (index) {
    case GCL_HBRBACKGROUND: return reinterpret_cast<std::intptr_t>(w->cls->background);
    case GCL_HCURSOR: return reinterpret_cast<std::intptr_t>(w->cls->cursor);
    case GCL_HICON: return reinterpret_cast<std::intptr_t>(w->cls->icon);
    case GCL_STYLE: return static_cast<std::intptr_t>(w->cls->style);
    default: return 0;
    }
}

// The values belong to the class record, so a change reaches every window of that class, including
// those created earlier.
std::intptr_t SetClassLongPtr(HWND hwnd, int index, std::intptr_t value) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return 0;
    const std::intptr_t old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCL_HBRBACKGROUND: w->cls->background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: w->cls->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HICON: w->cls->icon = reinterpret_cast<HICON>(value); break;
    case GCL_STYLE: w->cls->style = static_cast<UINT>(value); break;
    default: return 0;
    }
    return old;
}

HCURSOR GetClassCursor(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    return w ? w->cls->cursor : nullptr;
}
void SetClassCursor(HWND hwnd, HCURSOR cursor) {
    if (WindowRec* w = FromHandle(hwnd)) w->cls->cursor = cursor;
}
HBRUSH GetClassBackground(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    return w ? w->cls->background : nullptr;
}
void SetClassBackground(HWND hwnd, HBRUSH brush) {
    if (WindowRec* w = FromHandle(hwnd)) w->cls->background = brush;
}

// ---- text ----------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    // Another process's window can be read but not renamed from here. For a local one the text
    // goes through WM_SETTEXT, so its window procedure can act on the change.
    if (!IsWindow(hwnd) || IsForeignHandle(hwnd)) return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // A foreign title is copied from the published information, as no message is sent across; a
    // local window answers WM_GETTEXT itself. When the window is not found the buffer is still
    // terminated as an empty string.
    if (IsForeignHandle(hwnd)) {
        ForeignWindowInfo info;
        if (!ForeignInfo(hwnd, &info)) {
            buffer[0] = 0;
            return 0;
        }
        const int n = std::min(size - 1, static_cast<int>(info.title.size()));
        std::memcpy(buffer, info.title.data(), static_cast<std::size_t>(n));
        buffer[n] = 0;
        return n;
    }
    if (!IsWindow(hwnd)) {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (IsForeignHandle(hwnd)) {
        ForeignWindowInfo info;
        return ForeignInfo(hwnd, &info) ? static_cast<int>(info.title.size()) : 0;
    }
    return IsWindow(hwnd) ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// Asks for the length, then for the text with one byte more for the terminator. The string is
// finally cut to what was copied, since a window may answer the second message with less than it
// announced.
std::string GetWindowTextString(HWND hwnd) {
    const int n = GetWindowTextLength(hwnd);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    const int got = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(0, got)));
    return s;
}

// ---- geometry ------------------------------------------------------------------

POINT detail::ClientOriginOnScreen(const WindowRec* w) {
    POINT p;
    const Insets in = NonClientInsets(w);
    p.x = w->rect.left + in.left;
    p.y = w->rect.top + in.top;
    // A child's rectangle is relative to its parent's client area, so each ancestor's position and
    // insets are added. A frameless child at (10, 20) in a top-level window at (100, 100) with a
    // menu bar of 22 has its origin at (110, 142).
    for (const WindowRec* a = w; a->IsChild() && a->parent; a = a->parent) {
        const WindowRec* par = a->parent;
        const Insets pin = NonClientInsets(par);
        p.x += par->rect.left + pin.left;
        p.y += par->rect.top + pin.top;
    }
    return p;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) return FALSE;
    if (IsForeignHandle(hwnd)) {
        ForeignWindowInfo info;
        if (!ForeignInfo(hwnd, &info)) return FALSE;
        *rect = info.rect;
        return TRUE;
    }
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    *rect = w->rect;
    // The stored rectangle of a child is relative to its parent, so it is shifted by the parent's
    // client origin to reach screen coordinates.
    if (w->IsChild() && w->parent) {
        const POINT o = ClientOriginOnScreen(w->parent);
        OffsetRect(rect, o.x, o.y);
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return FALSE;
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    const Insets in = NonClientInsets(w);
    rect->left = rect->top = 0;
    // The client area starts at (0, 0), so right and bottom are its size. A window smaller than
    // its own insets gives 0, not a negative value: a height of 15 under a menu bar of 22 gives 0.
    rect->right = std::max(0, static_cast<int>(w->rect.right - w->rect.left) - in.left - in.right);
    rect->bottom = std::max(0, static_cast<int>(w->rect.bottom - w->rect.top) - in.top - in.bottom);
    // A minimized window keeps its rectangle but reports no client area, which also makes
    // InvalidateAll leave nothing to paint.
    if (w->minimized) rect->right = rect->bottom = 0;
    return TRUE;
}

// The one place where a window's rectangle changes after creation. It works out the new rectangle,
// stores it, adjusts the stacking order, brings image and widget into line and only then tells the
// window, so handlers see the finished state.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // Another program's frame can be placed too (tiling two programs side by side).
    if (IsForeignHandle(hwnd)) return ForeignMove(hwnd, x, y, cx, cy, flags | SWP_NOZORDER) ? TRUE : FALSE;
    WindowRec* w = FromHandleChecked(hwnd);
    if (!w) return FALSE;
    RECT r = w->rect;
    const bool move = !(flags & SWP_NOMOVE);
    const bool size = !(flags & SWP_NOSIZE);
    if (move) {
        // Moving keeps the size. Position and size are handled separately, so either may be left
        // out through its flag and its arguments are then ignored.
        const int wd = r.right - r.left, ht = r.bottom - r.top;
        r.left = x;
        r.top = y;
        r.right = x + wd;
        r.bottom = y + ht;
    }
    if (size) {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + ControlWindowHeight(w, std::max(0, cy));
    }
    const bool moved = r.left != w->rect.left || r.top != w->rect.top;
    const bool resized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                         (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    // Stored before the sync calls below, which take the new geometry from the record.
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) {
        // The front of the list is the top: HitChild searches from there, so a raised child also
        // wins the mouse over the siblings it covers. Other values of insertAfter leave the order
        // as it is.
        auto& list = w->parent ? w->parent->children : TopLevelWindows();
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
            std::erase(list, w);
            list.insert(list.begin(), w);
            RaiseWidget(w);
        } else if (insertAfter == HWND_BOTTOM) {
            std::erase(list, w);
            list.push_back(w);
        }
    }
    if (resized) {
        SyncClientImage(w);
        InvalidateAll(w, true);
    }
    SyncGeometry(w);
    // Windows still being created stay silent, and a call that changes nothing sends no messages.
    if ((resized || moved) && w->created) {
        SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
        // A handler may have destroyed the window. The placement itself has been done, so the call
        // still counts as a success.
        if (!IsWindow(hwnd)) return TRUE;
        if (resized) {
            // Read afresh, because the handler of the message before may have resized the window
            // again.
            RECT rc;
            GetClientRect(hwnd, &rc);
            SendMessage(hwnd, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                        MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
        }
        if (moved && IsWindow(hwnd)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
    }
    // Showing comes last, so the window appears at its new place and size.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (!w->IsChild() && (moved || resized)) PublishTopLevels();
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    const BOOL ok = SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Asks for a full repaint even if only the position changed, a case in which SetWindowPos does
    // not invalidate.
    if (ok && repaint) InvalidateRect(hwnd, nullptr, TRUE);
    return ok;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !p) return FALSE;
    const POINT o = ClientOriginOnScreen(w);
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !p) return FALSE;
    const POINT o = ClientOriginOnScreen(w);
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a, b;
    if (WindowRec* f = FromHandle(from)) a = ClientOriginOnScreen(f);
    if (WindowRec* t = FromHandle(to)) b = ClientOriginOnScreen(t);
    // The shift is the difference between the two client origins: from (110, 142) to (100, 122)
    // each point moves by (10, 20). The result packs this shift into its low and high words.
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !wp) return FALSE;
    wp->showCmd = w->minimized ? SW_SHOWMINIMIZED : (w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    wp->rcNormalPosition = w->rect;
    return TRUE;
}

int GetSystemMetrics(int index) {
    // The screen size is only available once the user interface exists, and a program may ask for
    // metrics before it creates a window.
    EnsureUi();
    const QSize s = ScreenSize();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return s.width();
    case SM_CYSCREEN:
        return s.height();
    case SM_CYFULLSCREEN:
        return s.height() - kCaptionHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return kScrollBarSize;
    case SM_CYCAPTION:
        return kCaptionHeight;
    // The frame widths 1, 3, 4 and 2 in the cases below repeat the borders in NonClientInsets and
    // have to change together with them.
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 22;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

namespace {
// Takes the first visible child from the front of the list, so the upper one of two overlapping
// siblings wins. Right and bottom edges are excluded: a child from 10 to 20 is hit for x from 10
// to 19.
WindowRec* HitChild(WindowRec* w, POINT clientPt) {
    for (WindowRec* c : w->children) {
        if (!c->visible) continue;
        if (clientPt.x >= c->rect.left && clientPt.x < c->rect.right && clientPt.y >= c->rect.top &&
            clientPt.y < c->rect.bottom)
            return c;
    }
    return nullptr;
}
}  // namespace

// Looks one level down only and answers with the parent itself when no child is hit.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint) {
    WindowRec* w = FromHandle(parent);
    if (!w) return nullptr;
    WindowRec* c = HitChild(w, clientPoint);
    return c ? c->hwnd : parent;
}

// Considers this process's windows alone. Among overlapping top-level windows the most recently
// activated counts as the upper one; the loop then goes down one level per turn until no child
// contains the point.
HWND WindowFromPoint(POINT screenPoint) {
    WindowRec* best = nullptr;
    for (WindowRec* t : TopLevelWindows()) {
        if (!t->visible || t->minimized) continue;
        if (screenPoint.x < t->rect.left || screenPoint.x >= t->rect.right || screenPoint.y < t->rect.top ||
            screenPoint.y >= t->rect.bottom)
            continue;
        if (!best || t->activationStamp > best->activationStamp) best = t;
    }
    if (!best) return nullptr;
    WindowRec* w = best;
    for (;;) {
        POINT p = screenPoint;
        ScreenToClient(w->hwnd, &p);
        WindowRec* c = HitChild(w, p);
        if (!c) return w->hwnd;
        w = c;
    }
}

// ---- visibility and state --------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
    if (IsForeignHandle(hwnd)) return ForeignShow(hwnd, cmd) ? TRUE : FALSE;
    WindowRec* w = FromHandleChecked(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    const bool top = !w->IsChild();
    switch (cmd) {
    case SW_HIDE: {
        if (!w->visible) return wasVisible;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        w->visible = false;
        SyncVisibility(w);
        if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) {
            HWND old = g_focus;
            // Cleared before the message, so the handler does not find the focus on a hidden
            // window.
            g_focus = nullptr;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        if (top && g_active == hwnd) {
            // Cleared first, so that SetActiveWindow below finds no previous window and does not
            // send this one a second deactivation.
            g_active = nullptr;
            SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
            if (WindowRec* next = NextActivation(w)) SetActiveWindow(next->hwnd);
        }
        break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        if (!w->visible) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        w->visible = true;
        // Remembered so that minimizing a minimized window does not repeat the size message.
        const bool was = w->minimized;
        w->minimized = true;
        SyncVisibility(w);
        if (!was) SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (top && g_active == hwnd) {
            g_active = nullptr;
            // The high word 1 tells the handler that the window being deactivated is minimized.
            SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
            if (WindowRec* next = NextActivation(w)) SetActiveWindow(next->hwnd);
        }
        break;
    }
    case SW_MAXIMIZE: {
        if (!w->visible) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        w->visible = true;
        // Both flags are set before SetWindowPos runs, since its WM_SIZE reads them: the client
        // area must no longer count as minimized and the type has to come out as SIZE_MAXIMIZED.
        w->minimized = false;
        w->maximized = true;
        SyncVisibility(w);
        const QSize s = ScreenSize();
        if (top)
            SetWindowPos(hwnd, nullptr, 0, 0, s.width(), s.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (top) SetActiveWindow(hwnd);
        break;
    }
    default: {
        if (!w->visible) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!IsWindow(hwnd)) return wasVisible;
        w->visible = true;
        // Only these commands bring a window back from its minimized state. SW_SHOWNA and
        // SW_SHOWNOACTIVATE make it visible but leave it minimized.
        const bool restore = w->minimized && (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOW ||
                                              cmd == SW_SHOWDEFAULT);
        if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) w->maximized = false;
        if (restore) w->minimized = false;
        SyncVisibility(w);
        // The client area was empty while the window was minimized, so the image is matched again,
        // all of it is marked for painting and the size is announced.
        if (restore) {
            SyncClientImage(w);
            InvalidateAll(w, true);
            RECT rc;
            GetClientRect(hwnd, &rc);
            SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
        }
        if (!wasVisible) InvalidateAll(w, true);
        // Showing a window already shown changes nothing: it is not
        // activated nor raised over the windows shown after it.
        if (top && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && (!wasVisible || restore)) SetActiveWindow(hwnd);
        break;
    }
    }
    if (top) PublishTopLevels();
    return wasVisible;
}

// A child is visible only if all its ancestors are, so a control on a hidden page answers FALSE
// although its own flag is set. Owners do not count.
BOOL IsWindowVisible(HWND hwnd) {
    if (IsForeignHandle(hwnd)) {
        ForeignWindowInfo info;
        return ForeignInfo(hwnd, &info) && info.visible ? TRUE : FALSE;
    }
    for (WindowRec* w = FromHandle(hwnd); w; w = w->IsChild() ? w->parent : nullptr)
        if (!w->visible) return FALSE;
    return FromHandle(hwnd) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    if (IsForeignHandle(hwnd)) {
        ForeignWindowInfo info;
        return ForeignInfo(hwnd, &info) && info.minimized ? TRUE : FALSE;
    }
    WindowRec* w = FromHandle(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    return w && w->maximized ? TRUE : FALSE;
}

// Returns whether the window was disabled before, so a modal loop can disable an owner and later
// restore the state it found. Without a change no WM_ENABLE is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowRec* w = FromHandleChecked(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    const bool want = enable != FALSE;
    if (w->enabled == want) return wasDisabled;
    w->enabled = want;
    SyncEnabled(w);
    if (!want) {
        // A disabled window must not keep receiving input, so focus and capture are withdrawn from
        // it and its descendants before it hears of the change.
        if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) {
            HWND old = g_focus;
            g_focus = nullptr;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        if (g_capture && (g_capture == hwnd || IsChild(hwnd, g_capture))) ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, want ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

// Adds to the pending region and returns; painting happens later, or at once through UpdateWindow.
// A null window means all windows of this process.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        ForEachWindow([&](WindowRec* w) { InvalidateAll(w, erase != FALSE); });
        return TRUE;
    }
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    RECT rc;
    GetClientRect(hwnd, &rc);
    QRegion area(0, 0, rc.right, rc.bottom);
    // Clipped to the client area: a rectangle from -5 to 20 adds just 0 to 20. A null rectangle
    // stands for the whole area.
    if (rect) area &= QRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    w->update |= area;
    if (erase) w->eraseNeeded = true;
    if (w->kind != ControlKind::None) ControlRepaint(w);
    WakeUi();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    if (!rect)
        w->update = QRegion();
    else
        w->update -= QRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // With nothing left to paint, a pending erase is dropped too, or it would apply to some later,
    // unrelated paint.
    if (w->update.isEmpty()) w->eraseNeeded = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    const QRect b = w->update.boundingRect();
    // Built from left plus width because QRect's right() is the last pixel inside: left 10 and
    // width 5 give 15 here, where right() would say 14.
    if (rect) *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return w->update.isEmpty() ? FALSE : TRUE;
}

// Sends WM_PAINT directly, so the painting is done on return, first for the window and then for
// each of its descendants.
BOOL UpdateWindow(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    if (!w->update.isEmpty() && w->visible) SendMessage(hwnd, WM_PAINT, 0, 0);
    // Looked up again because the paint handler may have destroyed the window.
    if (WindowRec* again = FromHandle(hwnd)) {
        for (WindowRec* c : std::vector<WindowRec*>(again->children)) UpdateWindow(c->hwnd);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
    if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    // Children are invalidated as a whole, as the rectangle is in this window's coordinates and
    // would not fit theirs. The flags pass on unchanged, so the whole tree below is reached.
    if (flags & RDW_ALLCHILDREN) {
        if (WindowRec* w = FromHandle(hwnd))
            for (WindowRec* c : w->children) RedrawWindow(c->hwnd, nullptr, nullptr, flags);
    }
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    return TRUE;
}

BOOL FlashWindow(HWND hwnd, BOOL invert) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    const bool was = w->captionDrawnActive;
    if (invert) {
        // Flips only the drawn look of the caption. Activation does not change, and a later call
        // with invert false restores the real state.
        w->captionDrawnActive = !was;
    } else {
        // The true state: the active window, or a child holding the focus.
        const HWND focus = GetFocus();
        w->captionDrawnActive = GetActiveWindow() == hwnd || (focus && (focus == hwnd || IsChild(hwnd, focus)));
    }
    SyncCaption(w);
    return was ? TRUE : FALSE;
}

// ---- relations -------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return nullptr;
    if (w->IsChild()) return w->parent ? w->parent->hwnd : nullptr;
    return w->owner ? w->owner->hwnd : nullptr;
}

// Moves a child to another parent, or gives a top-level window a new owner. A child keeps its
// rectangle, which now counts from the new parent's client area; a null or unknown parent leaves
// it where it was.
HWND SetParent(HWND child, HWND newParent) {
    WindowRec* w = FromHandleChecked(child);
    WindowRec* p = FromHandle(newParent);
    if (!w) return nullptr;
    HWND old = GetParent(child);
    if (w->IsChild()) {
        if (!p || p == w->parent) return old;
        std::erase(w->parent->children, w);
        w->parent = p;
        p->children.push_back(w);
        // The widget is rebuilt under the new parent, and its visibility is then applied again
        // because the new widget does not have it from the old one.
        DestroyWidget(w);
        CreateWidget(w);
        SyncVisibility(w);
    } else {
        w->owner = p;
    }
    return old;
}

// The null handle stands for the desktop, and GetWindow with GW_CHILD accepts it to start a walk
// over the top-level windows.
HWND GetDesktopWindow() { return nullptr; }

HWND GetAncestorTopLevel(HWND hwnd) {
    WindowRec* w = TopOf(FromHandle(hwnd));
    return w ? w->hwnd : nullptr;
}

// True for descendants at any depth but not for the window itself, hence the extra equality test
// beside many calls. Owner links do not count.
BOOL IsChild(HWND parent, HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    for (WindowRec* p = w->IsChild() ? w->parent : nullptr; p; p = p->IsChild() ? p->parent : nullptr)
        if (p->hwnd == parent) return TRUE;
    return FALSE;
}

namespace {
struct TopEntry {
    HWND hwnd;
    std::uint64_t stamp;
};
// Every user's top-level window, this process's and its peers', the most
// recently activated first.
std::vector<TopEntry> AllTopLevels() {
    std::vector<TopEntry> all;
    for (WindowRec* t : TopLevelWindows())
        if (!t->destroying) all.push_back({t->hwnd, t->activationStamp});
    for (const ForeignWindowInfo& f : ForeignTopLevels()) all.push_back({f.hwnd, f.stamp});
    // A stable sort keeps windows with equal stamps in list order, with this process's ahead of
    // the others.
    std::stable_sort(all.begin(), all.end(), [](const TopEntry& a, const TopEntry& b) { return a.stamp > b.stamp; });
    return all;
}
}  // namespace

// Top-level windows are walked in order of last activation, across processes, and children in
// stacking order. Null marks the end of a walk.
HWND GetWindow(HWND hwnd, UINT relation) {
    if (relation == GW_CHILD) {
        if (!hwnd) {
            auto all = AllTopLevels();
            return all.empty() ? nullptr : all.front().hwnd;
        }
        WindowRec* w = FromHandle(hwnd);
        return w && !w->children.empty() ? w->children.front()->hwnd : nullptr;
    }
    if (relation == GW_OWNER) {
        WindowRec* w = FromHandle(hwnd);
        return w && w->owner ? w->owner->hwnd : nullptr;
    }
    WindowRec* w = FromHandle(hwnd);
    if ((w && !w->IsChild()) || IsForeignHandle(hwnd)) {
        // Collected anew for each call, so activating a window in the middle of a GW_HWNDNEXT walk
        // changes what follows it.
        auto all = AllTopLevels();
        auto it = std::find_if(all.begin(), all.end(), [&](const TopEntry& e) { return e.hwnd == hwnd; });
        if (it == all.end()) return nullptr;
        switch (relation) {
        case GW_HWNDFIRST: return all.front().hwnd;
        case GW_HWNDLAST: return all.back().hwnd;
        case GW_HWNDNEXT: return it + 1 == all.end() ? nullptr : (it + 1)->hwnd;
        case GW_HWNDPREV: return it == all.begin() ? nullptr : (it - 1)->hwnd;
        default: return nullptr;
        }
    }
    if (!w || !w->parent) return nullptr;
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    switch (relation) {
    case GW_HWNDFIRST: return sib.front()->hwnd;
    case GW_HWNDLAST: return sib.back()->hwnd;
    case GW_HWNDNEXT: return it + 1 == sib.end() ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV: return it == sib.begin() ? nullptr : (*(it - 1))->hwnd;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd, GW_CHILD); }

// Searches direct children only. If two share an id, the one nearer the front of the stacking
// order is returned.
HWND GetDlgItem(HWND dialog, int id) {
    WindowRec* w = FromHandle(dialog);
    if (!w) return nullptr;
    for (WindowRec* c : w->children)
        if (static_cast<int>(c->ctrlId) == id && !c->destroying) return c->hwnd;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    return w && w->IsChild() ? static_cast<int>(w->ctrlId) : 0;
}

// Considers only visible windows owned directly by this one, and returns the window itself if none
// of them was activated later.
HWND GetLastActivePopup(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return hwnd;
    WindowRec* best = w;
    for (WindowRec* t : TopLevelWindows())
        if (t->owner == w && t->visible && t->activationStamp > best->activationStamp) best = t;
    return best->hwnd;
}

HWND detail::ModalOwner(HWND top) {
    WindowRec* w = FromHandle(top);
    // Follows a chain of modal windows: a frame disabled by dialog A, which is disabled by message
    // box B, leads to A and then to B, the enabled one. The limit of 32 ends the search should
    // owners form a ring.
    for (int depth = 0; w && !w->enabled && depth < 32; ++depth) {
        WindowRec* next = nullptr;
        for (WindowRec* t : TopLevelWindows())
            if (t->owner == w && t->visible && !t->destroying && (!next || t->activationStamp >= next->activationStamp))
                next = t;
        if (!next) break;
        w = next;
    }
    return w ? w->hwnd : top;
}

// Finds the right parent for a new modal window. If the given parent's top-level window is blocked
// by another dialog, that dialog is returned; otherwise the parent comes back as given, even when
// it is a child.
HWND detail::ModalParent(HWND parent) {
    if (!parent) return parent;
    HWND top = GetAncestorTopLevel(parent);
    HWND holder = ModalOwner(top);
    return holder != top ? holder : parent;
}

// Runs over a list collected beforehand, so the callback may open or close windows without
// disturbing the loop. A zero from the callback stops it and becomes the result.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    for (const TopEntry& e : AllTopLevels())
        if (!proc(e.hwnd, data)) return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data) {
    WindowRec* w = FromHandle(parent);
    if (!w || !proc) return FALSE;
    // Handles of all descendants are gathered first, each parent ahead of its children. The
    // callback may then destroy windows, and those no longer alive are skipped.
    std::vector<HWND> all;
    std::function<void(WindowRec*)> walk = [&](WindowRec* r) {
        for (WindowRec* c : r->children) {
            all.push_back(c->hwnd);
            walk(c);
        }
    };
    walk(w);
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, data)) return FALSE;
    return TRUE;
}

// Searches the most recently activated windows first, in this process and its peers. The class
// name ignores case and the title must match exactly; null for either accepts anything.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (const TopEntry& e : AllTopLevels()) {
        if (IsForeignHandle(e.hwnd)) {
            ForeignWindowInfo info;
            if (!ForeignInfo(e.hwnd, &info)) continue;
            if (className && UpperAscii(info.className) != UpperAscii(className)) continue;
            if (windowName && info.title != windowName) continue;
            return e.hwnd;
        }
        WindowRec* w = FromHandle(e.hwnd);
        if (!w) continue;
        if (className && UpperAscii(w->cls->name) != UpperAscii(className)) continue;
        if (windowName && w->text != windowName) continue;
        return e.hwnd;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    // The process id is part of the handle, so it is available for foreign windows as well. The
    // thread id is known only for local ones and is 0 otherwise.
    if (processId) *processId = HandlePid(hwnd);
    WindowRec* w = FromHandle(hwnd);
    return w ? w->threadId : 0;
}

// ---- focus, activation, capture ------------------------------------------------------

HWND SetActiveWindow(HWND hwnd) {
    if (IsForeignHandle(hwnd)) return ForeignForeground(hwnd) ? hwnd : nullptr;
    WindowRec* w = TopOf(FromHandleChecked(hwnd));
    HWND old = g_active;
    if (!w) return old;
    if (g_active == w->hwnd) {
        // Nothing changes: no messages, no new stamp; Qt is asked only when
        // it shows another window as active and no request is on its way.
        ActivateWidget(w);
        return old;
    }
    w->activationStamp = NowStamp();
    g_active = w->hwnd;
    if (old && IsWindow(old)) {
        // The high word tells whether the window losing the activation is minimized, and lParam
        // names the one gaining it.
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(w->hwnd));
    }
    if (g_active != w->hwnd) return old;  // a handler moved the activation on
    ActivateWidget(w);
    SendMessage(w->hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
    PublishTopLevels();
    return old;
}

HWND GetActiveWindow() { return g_active; }

BOOL SetForegroundWindow(HWND hwnd) {
    if (IsForeignHandle(hwnd)) return ForeignForeground(hwnd) ? TRUE : FALSE;
    if (!FromHandle(hwnd)) return FALSE;
    // Raises the window even if it is active already, a case in which SetActiveWindow returns
    // early.
    RaiseWidget(TopOf(FromHandle(hwnd)));
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return g_active; }

BOOL BringWindowToTop(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    if (!w->IsChild()) return SetForegroundWindow(hwnd);
    // For a child only the order among its siblings changes; it is not activated.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Activates the window's top-level window if needed, then moves the focus: first the new state,
// then WM_KILLFOCUS, then WM_SETFOCUS. Null takes the focus away from everyone.
HWND SetFocus(HWND hwnd) {
    HWND old = g_focus;
    if (!hwnd) {
        if (old) {
            g_focus = nullptr;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    WindowRec* w = FromHandleChecked(hwnd);
    if (!w) return nullptr;
    WindowRec* top = TopOf(w);
    if (top && g_active != top->hwnd) {
        SetActiveWindow(top->hwnd);
        // Activation sends WM_ACTIVATE, whose default handling sets the focus itself, so the
        // previous holder has to be read again or the wrong window would be told that it lost the
        // focus.
        old = g_focus;
    }
    if (g_focus == hwnd) return old;
    g_focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The handler of WM_KILLFOCUS may have moved the focus on or destroyed this window; in both
    // cases it must not be told that it has the focus.
    if (g_focus != hwnd || !IsWindow(hwnd)) return old;
    FocusWidget(w);
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

// A window already being destroyed is reported as no focus at all.
HWND GetFocus() { return g_focus && IsWindow(g_focus) ? g_focus : nullptr; }

HWND SetCapture(HWND hwnd) {
    HWND old = g_capture;
    // A handle that is not a local window changes nothing, so null does not release the capture;
    // ReleaseCapture does that.
    if (!FromHandle(hwnd)) return old;
    g_capture = hwnd;
    if (old && old != hwnd && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

HWND GetCapture() { return g_capture && IsWindow(g_capture) ? g_capture : nullptr; }

BOOL ReleaseCapture() {
    HWND old = g_capture;
    // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
    // finds nothing to release and the calls do not loop.
    g_capture = nullptr;
    if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// ---- properties ----------------------------------------------------------------------

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !name) return FALSE;
    w->props[name] = data;
    // Other processes read the properties of top-level windows through GetProp, so a change is
    // published at once. Children are not published.
    if (!w->IsChild()) PublishTopLevels();
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    if (!name) return nullptr;
    if (IsForeignHandle(hwnd)) {
        ForeignWindowInfo info;
        if (!ForeignInfo(hwnd, &info)) return nullptr;
        auto it = info.props.find(name);
        // The value was set by another process, so it is usable as a number but must not be
        // followed as a pointer here.
        return it == info.props.end() ? nullptr : reinterpret_cast<HANDLE>(it->second);
    }
    WindowRec* w = FromHandle(hwnd);
    if (!w) return nullptr;
    auto it = w->props.find(name);
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(name);
    if (it == w->props.end()) return nullptr;
    HANDLE v = it->second;
    w->props.erase(it);
    if (!w->IsChild()) PublishTopLevels();
    return v;
}

// ---- cursors -------------------------------------------------------------------------

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // The capturing window decides the cursor wherever the mouse is; without capture it is the
    // window under the mouse.
    HWND target = g_capture ? g_capture : g_mouseWindow;
    // While the cursor is hidden the widget gets null, but g_cursor keeps the new value, so
    // ShowCursor can bring it up later.
    if (WindowRec* w = FromHandle(target)) SyncCursor(w, g_cursorCount >= 0 ? cursor : nullptr);
    return old;
}

HCURSOR GetCursor() { return g_cursor; }

// Calls add up and have to be paired: two hides go from 0 to -2, the first show reaches -1 and
// leaves the cursor hidden, the second reaches 0 and shows it.
int ShowCursor(BOOL show) {
    g_cursorCount += show ? 1 : -1;
    HWND target = g_capture ? g_capture : g_mouseWindow;
    if (WindowRec* w = FromHandle(target)) SyncCursor(w, g_cursorCount >= 0 ? g_cursor : nullptr);
    return g_cursorCount;
}

BOOL SetCursorPos(int x, int y) {
    EnsureUi();
    SetCursorPosUi(x, y);
    return TRUE;
}

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    EnsureUi();
    *p = CursorPosUi();
    return TRUE;
}

BOOL ClipCursor(const RECT*) { return TRUE; }

// ---- timers ----------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    // The timer is put in the calling thread's queue, and KillTimer searches that same queue, so
    // both must be called from one thread.
    if (hwnd && !FromHandle(hwnd)) return 0;
    ThreadQueue& q = CurrentQueue();
    static UINT_PTR nextThreadTimer = 0x7FFF0000;
    std::lock_guard lock(q.mutex);
    // Without a window the caller's id is ignored and a fresh one is made, starting at 0x7FFF0001.
    // The caller needs the returned value to stop the timer.
    if (!hwnd) id = ++nextThreadTimer;
    // Intervals below 10 ms are raised to 10.
    const UINT elapse = std::max<UINT>(elapseMs, 10);
    for (TimerRec& t : q.timers) {
        // Setting a timer that exists already restarts it with the new interval and procedure, and
        // does not add a second one.
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = MonotonicMs() + elapse;
            // An id of 0 is reported as 1 because 0 means failure. The stored id stays 0, and
            // KillTimer has to be given that 0.
            return id ? id : 1;
        }
    }
    q.timers.push_back(TimerRec{hwnd, id, elapse, proc, MonotonicMs() + elapse, false});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lock(q.mutex);
    const auto n = std::erase_if(q.timers, [&](const TimerRec& t) { return t.hwnd == hwnd && t.id == id; });
    return n ? TRUE : FALSE;
}

// ---- window scroll bars ------------------------------------------------------------------

namespace detail {
ScrollState* ScrollOf(WindowRec* w, int bar);  // Controls.cpp (SB_CTL)
void ControlScrollChanged(WindowRec* w);       // Controls.cpp
}  // namespace detail

namespace {
// Finds the state behind a bar: the control's own for SB_CTL, otherwise one of the window's two,
// where anything except SB_VERT means the horizontal one. rec is set in every case, to null if
// there is no window, so callers can pass it on to Changed.
ScrollState* BarOf(HWND hwnd, int bar, WindowRec** rec) {
    WindowRec* w = FromHandle(hwnd);
    *rec = w;
    if (!w) return nullptr;
    if (bar == SB_CTL) return ScrollOf(w, bar);
    return bar == SB_VERT ? &w->vscroll : &w->hscroll;
}
void Changed(WindowRec* w, int bar) {
    if (bar == SB_CTL)
        ControlScrollChanged(w);
    else
        SyncScrollBars(w);
}
}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    WindowRec* w;
    ScrollState* s = BarOf(hwnd, bar, &w);
    if (!s) return 0;
    const int old = s->pos;
    // std::clamp needs its lower bound first, and a range may be given backwards, so the bounds
    // are ordered: with a range of 100 to 0, position 120 becomes 100.
    s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
    Changed(w, bar);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    WindowRec* w;
    ScrollState* s = BarOf(hwnd, bar, &w);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL) {
    WindowRec* w;
    ScrollState* s = BarOf(hwnd, bar, &w);
    if (!s) return FALSE;
    s->min = min;
    s->max = max;
    // The position is pulled into the new range: 80 becomes 50 when the range shrinks to 0 to 50.
    s->pos = std::clamp(s->pos, std::min(min, max), std::max(min, max));
    Changed(w, bar);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    WindowRec* w;
    ScrollState* s = BarOf(hwnd, bar, &w);
    if (!s) {
        if (min) *min = 0;
        if (max) *max = 0;
        return FALSE;
    }
    if (min) *min = s->min;
    if (max) *max = s->max;
    return TRUE;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL) {
    WindowRec* w;
    ScrollState* s = BarOf(hwnd, bar, &w);
    if (!s || !info) return 0;
    // Only the parts named in fMask are taken over. The position is clamped after range and
    // position are both in place, so one call can set a new range together with a position that
    // the old range would have refused.
    if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        s->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s->page = info->nPage;
    if (info->fMask & SIF_POS) s->pos = info->nPos;
    s->pos = std::clamp(s->pos, std::min(s->min, s->max), std::max(s->min, s->max));
    Changed(w, bar);
    return s->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    WindowRec* w;
    ScrollState* s = BarOf(hwnd, bar, &w);
    if (!s || !info) return FALSE;
    info->nMin = s->min;
    info->nMax = s->max;
    info->nPage = s->page;
    info->nPos = s->pos;
    // The tracking position is reported as the current position, since no separate value is kept
    // for a thumb being dragged.
    info->nTrackPos = s->pos;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    // A scroll bar control is a window of its own, so it is simply shown or hidden.
    if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE), TRUE;
    DWORD add = 0;
    if (bar == SB_VERT || bar == SB_BOTH) add |= WS_VSCROLL;
    if (bar == SB_HORZ || bar == SB_BOTH) add |= WS_HSCROLL;
    const DWORD style = show ? (w->style | add) : (w->style & ~add);
    // The bars take space from the client area, so a change of these bits needs a new image size
    // and geometry. If the bar is already in the wanted state, nothing is touched.
    if (style != w->style) {
        w->style = style;
        SyncClientImage(w);
        SyncGeometry(w);
        SyncScrollBars(w);
    }
    return TRUE;
}

namespace {
// Atomic, so that beeps from several threads are all counted.
std::atomic<unsigned> g_beeps{0};
}
BOOL MessageBeep(UINT) {
    // Counted whether or not a sound follows. The sound itself needs a running user interface and
    // a DISPLAY in the environment.
    ++g_beeps;
    if (detail::UiReady() && std::getenv("DISPLAY")) QApplication::beep();
    return TRUE;
}
unsigned BeepCount() { return g_beeps.load(); }

// ---- rectangles ---------------------------------------------------------------------------

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
// Null, zero-sized and reversed rectangles all count as empty. IntersectRect and UnionRect rely on
// this test.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE; }
// Left and top edges belong to the rectangle, right and bottom do not, so two rectangles that
// share an edge do not both claim a point on it.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// Each side moves outwards, so the width grows by twice dx. Negative values shrink: 10 to 30 with
// -5 becomes 15 to 25.
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // Built in a local first, so out may be the same object as a or b. Rectangles that merely
    // touch, 0 to 10 and 10 to 20, give 10 to 10, which is empty; out is then zeroed.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // An empty rectangle contributes nothing, whatever its coordinates, so the union is the other
    // one unchanged. The result is FALSE only when both are empty.
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(out) ? FALSE : TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}
BOOL CopyRect(RECT* out, const RECT* in) {
    if (!out || !in) return FALSE;
    *out = *in;
    return TRUE;
}

}  // namespace win
