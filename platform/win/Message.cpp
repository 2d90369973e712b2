// Thread queues and the message functions. Retrieval order is the Win32
// one: sent messages from other threads, posted messages, WM_QUIT, input,
// WM_PAINT, WM_TIMER. The UI thread's queue is filled from Qt input by
// detail/QtBridge.cpp; every other thread waits on its condition variable.
#include "platform/win/Message.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win/Window.h"
#include "platform/win/front/KeyPollFront.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {
namespace detail {

namespace {

std::mutex g_queuesMutex;
std::unordered_map<DWORD, std::unique_ptr<ThreadQueue>>& Queues() {
    static auto* q = new std::unordered_map<DWORD, std::unique_ptr<ThreadQueue>>();
    return *q;
}
std::atomic<DWORD> g_nextThreadId{1000};
thread_local DWORD t_threadId = 0;
thread_local ThreadQueue* t_queue = nullptr;
thread_local int t_inSend = 0;

// Key state as of the last input message taken (GetKeyState) and as of now
// (GetAsyncKeyState). Only the UI thread takes input.
BYTE g_keyState[256] = {};
std::atomic<BYTE> g_asyncKeys[256];

DWORD g_lastTime = 0;
POINT g_lastPos;

bool InRange(UINT m, UINT lo, UINT hi) {
    if (lo == 0 && hi == 0) return true;
    return m >= lo && m <= hi;
}

// A non-null hwnd filter takes that window's messages and its children's;
// (HWND)-1 takes thread messages only.
bool MatchesWindow(HWND target, HWND filter) {
    if (filter == nullptr) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
    if (target == filter) return true;
    return target != nullptr && IsChild(filter, target);
}

void NoteKeyState(const MSG& m) {
    auto down = [](UINT vk, bool d) {
        BYTE& s = g_keyState[vk & 0xFF];
        if (d) {
            if (!(s & 0x80)) s ^= 0x01;
            s |= 0x80;
        } else {
            s &= static_cast<BYTE>(~0x80);
        }
    };
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        down(static_cast<UINT>(m.wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        down(static_cast<UINT>(m.wParam), false);
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: down(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: down(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: down(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: down(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: down(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: down(VK_MBUTTON, false); break;
    default:
        break;
    }
}

void ProcessIncomingSends(ThreadQueue& q) {
    for (;;) {
        SentMsg* s = nullptr;
        {
            std::lock_guard lock(q.mutex);
            if (q.sent.empty()) return;
            s = q.sent.front();
            q.sent.pop_front();
            NoteQueued(q, QS_SENDMESSAGE, -1);
        }
        LRESULT r = 0;
        if (s->action) {
            ++t_inSend;
            r = s->action();
            --t_inSend;
        } else if (WindowRec* w = FromHandle(s->hwnd)) {
            ++t_inSend;
            r = CallProc(w, s->message, s->wParam, s->lParam);
            --t_inSend;
        }
        if (s->reply) {
            s->reply(r);
            delete s;
        } else {
            std::lock_guard lock(*s->mutex);
            s->result = r;
            s->done = true;
            s->cv->notify_all();
        }
    }
}

bool TakeFrom(ThreadQueue& q, std::deque<QueuedMsg>& dq, MSG* out, HWND hwnd, UINT lo, UINT hi,
              bool remove, bool* wasInput) {
    for (auto it = dq.begin(); it != dq.end(); ++it) {
        if (!InRange(it->msg.message, lo, hi) || !MatchesWindow(it->msg.hwnd, hwnd)) continue;
        *out = it->msg;
        *wasInput = it->input;
        if (remove) {
            NoteQueued(q, QueuedKind(*it), -1);
            dq.erase(it);
        }
        return true;
    }
    return false;
}

WindowRec* FindPaintWindow(WindowRec* w, HWND filter, DWORD tid) {
    if (w->threadId == tid && !w->update.isEmpty() && w->visible && MatchesWindow(w->hwnd, filter))
        return w;
    for (WindowRec* c : w->children)
        if (WindowRec* r = FindPaintWindow(c, filter, tid)) return r;
    return nullptr;
}

void FreeGraveyard();

bool InputWindowEnabled(HWND h) {
    WindowRec* w = FromHandle(h);
    if (!w) return false;
    for (WindowRec* a = w; a; a = a->IsChild() ? a->parent : nullptr)
        if (!a->enabled) return false;
    return true;
}

}  // namespace

DWORD CurrentThreadId() {
    if (t_threadId == 0) t_threadId = g_nextThreadId++;
    return t_threadId;
}

void AdoptThreadId(DWORD id) { t_threadId = id; }
DWORD NewThreadId() { return g_nextThreadId++; }

ThreadQueue* QueueOf(DWORD threadId, bool create) {
    std::lock_guard lock(g_queuesMutex);
    auto& qs = Queues();
    auto it = qs.find(threadId);
    if (it != qs.end()) return it->second.get();
    if (!create) return nullptr;
    auto q = std::make_unique<ThreadQueue>();
    q->threadId = threadId;
    ThreadQueue* raw = q.get();
    qs.emplace(threadId, std::move(q));
    return raw;
}

void DropQueue(DWORD threadId) {
    std::lock_guard lock(g_queuesMutex);
    Queues().erase(threadId);
}

ThreadQueue& CurrentQueue() {
    if (!t_queue) t_queue = QueueOf(CurrentThreadId(), true);
    return *t_queue;
}

void ForgetCurrentQueue() { t_queue = nullptr; }

std::uint64_t MonotonicMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WakeQueue(ThreadQueue& q) {
    if (q.ui)
        WakeUi();
    else
        q.cv.notify_all();
}

void SetKeyDown(UINT vk, bool down) {
    BYTE v = g_asyncKeys[vk & 0xFF].load();
    g_asyncKeys[vk & 0xFF] = down ? static_cast<BYTE>(v | 0x80) : static_cast<BYTE>(v & ~0x80);
}

void NoteKeyOutsideQueue(UINT vk, bool down) {
    SetKeyDown(vk, down);
    BYTE& s = g_keyState[vk & 0xFF];
    if (down) {
        if (!(s & 0x80)) s ^= 0x01;
        s |= 0x80;
    } else {
        s &= static_cast<BYTE>(~0x80);
    }
}

// Input from Qt: arrives on the UI thread in order. A mouse move replaces a
// move still waiting for the same window, as the system coalesces them.
void EnqueueInput(const MSG& m) {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lock(q.mutex);
    if (m.message == WM_MOUSEMOVE && !q.input.empty()) {
        QueuedMsg& last = q.input.back();
        if (last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == m.hwnd) {
            last.msg = m;
            return;
        }
    }
    q.input.push_back(QueuedMsg{m, true});
    NoteQueued(q, QueuedKind(q.input.back()), +1);
}

bool PostTo(ThreadQueue& q, const MSG& m) {
    {
        std::lock_guard lock(q.mutex);
        q.posted.push_back(QueuedMsg{m, false});
        NoteQueued(q, QS_POSTMESSAGE, +1);
    }
    WakeQueue(q);
    return true;
}

bool SendAcrossThreads(DWORD ownerThread, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    ThreadQueue* owner = QueueOf(ownerThread, false);
    if (!owner) return false;
    std::mutex m;
    std::condition_variable cv;
    auto* s = new SentMsg;
    s->hwnd = hwnd;
    s->message = msg;
    s->wParam = wp;
    s->lParam = lp;
    s->mutex = &m;
    s->cv = &cv;
    {
        std::lock_guard lock(owner->mutex);
        owner->sent.push_back(s);
        NoteQueued(*owner, QS_SENDMESSAGE, +1);
    }
    WakeQueue(*owner);
    ThreadQueue& mine = CurrentQueue();
    std::unique_lock lock(m);
    while (!s->done) {
        // Answer sends aimed at this thread meanwhile, so that two threads
        // sending to each other do not wait forever.
        lock.unlock();
        ProcessIncomingSends(mine);
        lock.lock();
        if (!s->done) cv.wait_for(lock, std::chrono::milliseconds(5));
    }
    *result = s->result;
    lock.unlock();
    delete s;
    return true;
}

// Milliseconds of the coarse monotonic clock: a few nanoseconds to read,
// a few milliseconds of resolution.
std::uint64_t CoarseMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

// Long operations poll the keyboard on every step; Qt is asked for new
// input at most every 2 ms (or the coarse clock's tick), which no user can
// tell apart.
void PumpIfDue(ThreadQueue& q) {
    if (!q.ui) return;
    static std::uint64_t lastPump = 0;
    const std::uint64_t now = CoarseMs();
    if (now - lastPump < 2 && now >= lastPump) return;
    lastPump = now;
    FreeGraveyard();
    PumpUi(false, 0);
    FlushImages();
}

// Retrieval without waiting; the heart of GetMessage and PeekMessage.
bool PeekCore(MSG* out, HWND hwnd, UINT lo, UINT hi, UINT flags) {
    ThreadQueue& q = CurrentQueue();
    if (q.ui) FreeGraveyard();
    PumpIfDue(q);
    q.arrived.store(0, std::memory_order_relaxed);
    ProcessIncomingSends(q);
    const bool remove = (flags & PM_REMOVE) != 0;
    bool wasInput = false;
    {
        std::unique_lock lock(q.mutex);
        if (TakeFrom(q, q.posted, out, hwnd, lo, hi, remove, &wasInput)) {
            g_lastTime = out->time;
            return true;
        }
        if (q.quit && InRange(WM_QUIT, lo, hi)) {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(q.quitCode);
            if (remove) q.quit = false;
            return true;
        }
        while (TakeFrom(q, q.input, out, hwnd, lo, hi, remove, &wasInput)) {
            if (remove && wasInput) NoteKeyState(*out);
            // A window that was disabled after its input arrived (a modal box
            // opened meanwhile) gets none of it, as the system routes input
            // when it is read.
            if (remove && !InputWindowEnabled(out->hwnd)) continue;
            lock.unlock();
            g_lastTime = out->time;
            g_lastPos = out->pt;
            return true;
        }
    }
    if (InRange(WM_PAINT, lo, hi)) {
        for (WindowRec* top : TopLevelWindows()) {
            if (WindowRec* w = FindPaintWindow(top, hwnd, q.threadId)) {
                *out = MSG{};
                out->hwnd = w->hwnd;
                out->message = WM_PAINT;
                return true;
            }
        }
    }
    if (InRange(WM_TIMER, lo, hi)) {
        const std::uint64_t now = MonotonicMs();
        std::lock_guard lock(q.mutex);
        for (TimerRec& t : q.timers) {
            if (t.due > now || !MatchesWindow(t.hwnd, hwnd)) continue;
            *out = MSG{};
            out->hwnd = t.hwnd;
            out->message = WM_TIMER;
            out->wParam = t.id;
            out->lParam = reinterpret_cast<LPARAM>(t.proc);
            out->time = static_cast<DWORD>(now);
            if (remove) t.due = now + (t.elapse ? t.elapse : 1);
            return true;
        }
    }
    return false;
}

// How long the queue may sleep before a timer is due; -1 for no timer.
int NextTimerWait(ThreadQueue& q) {
    std::lock_guard lock(q.mutex);
    if (q.timers.empty()) return -1;
    const std::uint64_t now = MonotonicMs();
    std::uint64_t next = UINT64_MAX;
    for (const TimerRec& t : q.timers) next = std::min(next, t.due);
    return next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(next - now, 60000));
}

void WaitCore() {
    ThreadQueue& q = CurrentQueue();
    const int timeout = NextTimerWait(q);
    if (q.ui) {
        // What was painted since the last flush reaches the screen before
        // the thread sleeps; else it would wait for the next input (a tool
        // bar button enabled after a command stayed gray until the mouse
        // passed over it).
        FlushImages();
        PumpUi(true, timeout);
        return;
    }
    std::unique_lock lock(q.mutex);
    auto ready = [&] { return !q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quit; };
    if (timeout < 0)
        q.cv.wait_for(lock, std::chrono::milliseconds(200), ready);
    else
        q.cv.wait_for(lock, std::chrono::milliseconds(timeout), ready);
}

// Destroyed window records live until no window procedure is running, so a
// procedure that destroys its own window can still return through it.
namespace {
std::vector<WindowRec*>& Graveyard() {
    static auto* g = new std::vector<WindowRec*>();
    return *g;
}
int g_procDepth = 0;
void FreeRecords() {
    if (g_procDepth != 0) return;
    std::vector<WindowRec*> dead;
    dead.swap(Graveyard());
    for (WindowRec* w : dead) delete w;
}
void FreeGraveyard() {
    if (g_procDepth != 0) return;
    FreeRecords();
    FreeWidgets();
}
}  // namespace

// Records go as soon as no window procedure is running; their widgets wait
// for the next pump, as one of them may be inside its own Qt event handler.
void Bury(WindowRec* w) {
    Graveyard().push_back(w);
    FreeRecords();
}

namespace {
thread_local DWORD t_dispatchToken = 0;
}
void SetDispatchToken(DWORD token) { t_dispatchToken = token; }

CurrentMessage& CurrentMsg() {
    thread_local CurrentMessage m;
    return m;
}

LRESULT CallProc(WindowRec* w, UINT msg, WPARAM wp, LPARAM lp) {
    if (!w || !w->proc) return 0;
    PLAT_ASSERT(w->threadId == CurrentThreadId());
    CurrentMessage saved = CurrentMsg();
    CurrentMsg() = CurrentMessage{w->hwnd, msg, wp, lp, t_dispatchToken};
    t_dispatchToken = 0;
    ++g_procDepth;
    WNDPROC proc = w->proc;
    HWND hwnd = w->hwnd;
    LRESULT r = proc(hwnd, msg, wp, lp);
    --g_procDepth;
    CurrentMsg() = saved;
    return r;
}

}  // namespace detail

using namespace detail;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (WindowRec* w : std::vector<WindowRec*>(TopLevelWindows()))
            if (IsLocalHandle(w->hwnd)) SendMessage(w->hwnd, msg, wParam, lParam);
        return 0;
    }
    if (IsForeignHandle(hwnd)) {
        LRESULT r = 0;
        ForeignSend(hwnd, msg, wParam, lParam, &r, false);
        return r;
    }
    const DWORD owner = OwnerThreadOf(hwnd);
    if (!owner) return 0;
    if (owner == CurrentThreadId()) return CallProc(FromHandle(hwnd), msg, wParam, lParam);
    LRESULT r = 0;
    SendAcrossThreads(owner, hwnd, msg, wParam, lParam, &r);
    return r;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                           UINT_PTR* result) {
    LRESULT r = 0;
    if (IsForeignHandle(hwnd)) {
        if (!ForeignSendWithin(hwnd, msg, wParam, lParam, &r, timeoutMs)) return 0;
    } else {
        if (!IsWindow(hwnd)) return 0;
        r = SendMessage(hwnd, msg, wParam, lParam);
    }
    if (result) *result = static_cast<UINT_PTR>(r);
    return 1;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == nullptr) return PostThreadMessage(GetCurrentThreadId(), msg, wParam, lParam);
    if (IsForeignHandle(hwnd)) return ForeignSend(hwnd, msg, wParam, lParam, nullptr, true) ? TRUE : FALSE;
    const DWORD owner = OwnerThreadOf(hwnd);
    if (!owner) return FALSE;
    ThreadQueue* q = QueueOf(owner, true);
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(MonotonicMs());
    return PostTo(*q, m) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    ThreadQueue* q = QueueOf(threadId, false);
    if (!q) return FALSE;
    MSG m;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(MonotonicMs());
    return PostTo(*q, m) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    ThreadQueue& q = CurrentQueue();
    {
        std::lock_guard lock(q.mutex);
        q.quit = true;
        q.quitCode = exitCode;
    }
    WakeQueue(q);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    for (;;) {
        if (PeekCore(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
        WaitCore();
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    return PeekCore(msg, hwnd, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

DWORD GetQueueStatus(UINT flags) {
    ThreadQueue& q = CurrentQueue();
    PumpIfDue(q);
    UINT now = 0;
    auto has = [&](UINT kind, const std::atomic<int>& n) {
        if ((flags & kind) && n.load(std::memory_order_relaxed) > 0) now |= kind;
    };
    has(QS_KEY, q.keys);
    has(QS_MOUSEMOVE, q.moves);
    has(QS_MOUSEBUTTON, q.buttons);
    has(QS_POSTMESSAGE, q.posts);
    has(QS_SENDMESSAGE, q.sends);
    if ((flags & QS_POSTMESSAGE) && q.quit) now |= QS_POSTMESSAGE;
    if (flags & QS_PAINT) {
        for (WindowRec* top : TopLevelWindows())
            if (FindPaintWindow(top, nullptr, q.threadId)) {
                now |= QS_PAINT;
                break;
            }
    }
    if ((flags & QS_TIMER) && NextTimerWait(q) == 0) now |= QS_TIMER;
    const UINT fresh = q.arrived.fetch_and(~flags, std::memory_order_relaxed) & flags & now;
    return (static_cast<DWORD>(now) << 16) | fresh;
}

BOOL WaitMessage() {
    MSG m;
    if (!PeekCore(&m, nullptr, 0, 0, PM_NOREMOVE)) WaitCore();
    return TRUE;
}

namespace {

// The character a key gives on a US keyboard, with the shift and caps state.
char CharOfKey(UINT vk, bool shift, bool caps, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return static_cast<char>(vk - 'A' + 1);
        const bool upper = shift != caps;
        return static_cast<char>(upper ? vk : vk - 'A' + 'a');
    }
    if (ctrl) return 0;
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<char>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_TAB: return '\t';
    case VK_BACK: return 8;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}

}  // namespace

namespace detail {
char InputEventChar(DWORD token, bool* known);  // detail/QtBridge.cpp
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    const UINT vk = static_cast<UINT>(msg->wParam);
    bool known = false;
    char ch = msg->lPrivate ? InputEventChar(msg->lPrivate, &known) : 0;
    if (!known) {
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
        ch = CharOfKey(vk, shift, caps, ctrl);
    }
    if (ch == 0) return FALSE;
    MSG c = *msg;
    c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = static_cast<BYTE>(ch);
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lock(q.mutex);
    q.posted.push_front(QueuedMsg{c, false});
    NoteQueued(q, QS_POSTMESSAGE, +1);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    WindowRec* w = FromHandle(msg->hwnd);
    if (!w || w->threadId != CurrentThreadId()) return 0;
    SetDispatchToken(msg->lPrivate);
    const LRESULT r = CallProc(w, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that neither painted nor validated would get WM_PAINT
        // forever; take the update region as handled.
        if (WindowRec* again = FromHandle(msg->hwnd)) {
            again->update = QRegion();
            again->eraseNeeded = false;
        }
    }
    return r;
}

DWORD GetMessageTime() { return g_lastTime; }
DWORD GetMessagePos() {
    return MAKELONG(static_cast<WORD>(g_lastPos.x), static_cast<WORD>(g_lastPos.y));
}
BOOL InSendMessage() { return t_inSend > 0 ? TRUE : FALSE; }

UINT RegisterWindowMessage(LPCSTR name) {
    static std::mutex m;
    static std::map<std::string, UINT, NoCaseLess> ids;
    if (!name || !*name) return 0;
    std::lock_guard lock(m);
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    // Ids are derived from the name, not handed out in order, so that two
    // processes agree on a registered message without asking each other.
    std::uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    UINT id = 0xC000 + (h % 0x3FFF);
    for (;;) {
        bool taken = false;
        for (auto& [n, v] : ids) taken = taken || v == id;
        if (!taken) break;
        id = id == 0xFFFF ? 0xC000 : id + 1;
    }
    ids.emplace(name, id);
    return id;
}

short GetKeyState(int vk) {
    const BYTE s = g_keyState[vk & 0xFF];
    return static_cast<short>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

short GetAsyncKeyState(int vk) {
    return (g_asyncKeys[vk & 0xFF].load() & 0x80) ? static_cast<short>(0x8000) : 0;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
    if (mapType != MAPVK_VK_TO_CHAR) return 0;
    return static_cast<unsigned char>(CharOfKey(code, false, true, false));
}

DWORD GetCurrentThreadId() { return CurrentThreadId(); }

namespace {

// The Esc poll of this module's long operations reads this queue.
bool TakeQueuedKeyDown(int key) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE | PM_NOYIELD)) {
        if (static_cast<int>(msg.wParam) == key) return true;
    }
    return false;
}

// A thread has a queue once it has looked at it: make it before posting, or
// the key press is refused.
bool PostQueuedKeyDown(int key) {
    MSG none;
    PeekMessage(&none, nullptr, 0, 0, PM_NOREMOVE);
    return PostThreadMessage(GetCurrentThreadId(), WM_KEYDOWN, static_cast<WPARAM>(key), 0) != FALSE;
}

const plat::KeyPollLayer kKeyPollLayer(&TakeQueuedKeyDown, &PostQueuedKeyDown);

}  // namespace

void GetCurrentWindowMessage(UINT* message, WPARAM* wParam, LPARAM* lParam) {
    const CurrentMessage& m = CurrentMsg();
    if (message) *message = m.message;
    if (wParam) *wParam = m.wParam;
    if (lParam) *lParam = m.lParam;
}
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

}  // namespace win
