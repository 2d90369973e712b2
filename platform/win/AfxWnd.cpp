// CWnd, command targets and message-map dispatch, update UI and the
// control wrappers.
#include "platform/win/AfxWnd.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/win/AfxApp.h"
#include "platform/win/AfxGdi.h"
#include "platform/win/Help.h"
#include "platform/win/Menu.h"

namespace win {

namespace detail {
// Ties window handles to CWnd objects and routes their messages through message maps. Creation and
// subclassing run AttachHook, which records the object in the permanent map and installs
// AfxWndProc; that procedure finds the object by its handle and calls WindowProc, which tries
// OnWndMsg and then falls back to the window's former procedure. The t_messageFrames chain knows
// which objects are in the middle of a message, so that their release can wait. Commands go on
// through OnCommand and OnCmdMsg, which also answer the update queries made by CCmdUI.
extern thread_local void (*t_createHook)(HWND, void*);
extern thread_local void* t_createHookData;
}  // namespace detail

// ---- run-time classes ----------------------------------------------------------------

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // The walk starts at the class itself, so a class counts as derived from itself. It ends at
    // CObject, which has no base getter.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base) return true;
    return false;
}

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

const CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", static_cast<int>(sizeof(CCmdTarget)), nullptr,
                                                   [] { return &CObject::classCObject; }};
const CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return &classCCmdTarget; }

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

// ---- command targets ---------------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The all-zero entry ends the table: FindEntry stops at an entry with neither a message nor a
    // registered one. The null base ends the chain of maps.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the most derived map first and then its bases, so a derived entry hides an inherited
// one; within a map the first match wins. The entry returned belongs to its map's table.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->entries; e->message || e->registered; ++e) {
            if (e->registered) {
                // A registered message gets its number at run time, so the entry points to the
                // variable holding it. The test against 0 keeps a variable that is still zero from
                // matching.
                if (*e->registered == message && message != 0) return e;
                continue;
            }
            if (e->message != message) continue;
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                // The id range includes both ends: an entry from 100 to 110 takes 110 but not 111.
                if (e->code != code || id < e->id || id > e->lastId) continue;
            }
            // A reflected notice comes back to the control that sent it, so only the code is
            // compared and the id is ignored.
            if ((message == WM_REFLECT_BASE + WM_COMMAND || message == WM_REFLECT_BASE + WM_NOTIFY) && e->code != code)
                continue;
            return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(WM_COMMAND, static_cast<UINT>(code), id);
    if (!e) return FALSE;
    // With handlerInfo this is only a question whether a handler exists; nothing is run. DoUpdate
    // relies on that.
    if (handlerInfo) {
        handlerInfo->target = this;
        return TRUE;
    }
    LRESULT r = 0;
    return e->handler(this, id, reinterpret_cast<LPARAM>(extra), &r);
}

// ---- handle map --------------------------------------------------------------------------

namespace {

// Allocated once and never freed, so a global CWnd destroyed at program exit can still look itself
// up in its destructor.
std::unordered_map<HWND, CWnd*>& Permanent() {
    static auto* m = new std::unordered_map<HWND, CWnd*>();
    return *m;
}
// Temporary objects for windows the program has no object for; they live
// until their window is destroyed.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary() {
    static auto* m = new std::unordered_map<HWND, std::unique_ptr<CWnd>>();
    return *m;
}

// The objects whose messages are being handled on this thread, innermost
// first. A window destroyed inside one of its own messages (a click handler
// that closes its dialog) loses its handle at once, but its object is let
// go of (PostNcDestroy, which may delete it) only when the outermost of its
// messages has returned: the code after a handler still runs on the object.
struct MessageFrame {
    // Set to null by the destructor if the object is deleted while this message runs.
    CWnd* wnd;
    MessageFrame* outer;
    // Tells the frame to call PostNcDestroy once its message has returned.
    bool releaseDue;
};
thread_local MessageFrame* t_messageFrames = nullptr;

// The chain runs from inner to outer, so the last match is the outermost. The search does not stop
// at the first one.
MessageFrame* OutermostFrameOf(const CWnd* w, MessageFrame* from) {
    MessageFrame* found = nullptr;
    for (MessageFrame* f = from; f; f = f->outer)
        if (f->wnd == w) found = f;
    return found;
}

// Example: a click handler destroys its own window. WM_NCDESTROY then runs nested inside
// WM_COMMAND, detaches the object and marks the WM_COMMAND frame; PostNcDestroy follows when
// WM_COMMAND has returned.
LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd* w = CWnd::FromHandlePermanent(hwnd);
    if (!w) return DefWindowProc(hwnd, msg, wp, lp);
    MessageFrame frame{w, t_messageFrames, false};
    t_messageFrames = &frame;
    const LRESULT r = w->WindowProc(msg, wp, lp);
    // Unlinked before any release, so the search below sees only messages that are still running.
    t_messageFrames = frame.outer;
    // An object deleted by its own handler is not looked at again.
    if (!frame.wnd) return r;
    if (msg == WM_NCDESTROY) {
        // The object lets go of the window and may delete itself.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == w) {
            // Losing the main window ends the message loop. The pointer is cleared first because
            // the object may be deleted below.
            app->m_pMainWnd = nullptr;
            PostQuitMessage(0);
        }
        // The handler may have detached the object itself; then there is nothing left to let go of
        // here.
        if (CWnd::FromHandlePermanent(hwnd) == w) {
            w->Detach();
            if (MessageFrame* outer = OutermostFrameOf(w, frame.outer))
                outer->releaseDue = true;
            else
                w->PostNcDestroy();
        }
    }
    if (frame.releaseDue && frame.wnd) w->PostNcDestroy();
    return r;
}

// Makes the object the receiver of the window's messages. The map entry and m_pfnSuper are set
// before the procedure is switched, so the first message to reach AfxWndProc finds its object and
// a procedure to fall back on.
void AttachHook(HWND hwnd, void* data) {
    auto* w = static_cast<CWnd*>(data);
    w->m_hWnd = hwnd;
    Permanent()[hwnd] = w;
    w->m_pfnSuper = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWL_WNDPROC));
    SetWindowLongPtr(hwnd, GWL_WNDPROC, reinterpret_cast<std::intptr_t>(&AfxWndProc));
}

void EnsureAfxClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = "AfxWnd";
    wc.lpfnWndProc = DefWindowProc;
    // Without CS_DBLCLKS a window gets no double-click messages, and OnLButtonDblClk would not be
    // called.
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
    WNDCLASS fc = wc;
    fc.lpszClassName = "AfxFrameOrView";
    // The two redraw styles repaint the whole window when its size changes, not just the uncovered
    // strip.
    fc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    fc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
    RegisterClass(&fc);
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Deleted inside one of its own messages: the dispatch must not come
    // back to it.
    for (MessageFrame* f = t_messageFrames; f; f = f->outer)
        if (f->wnd == this) {
            f->wnd = nullptr;
            f->releaseDue = false;
        }
    // A temporary object is not in the permanent map and fails this test, so dropping one never
    // destroys the window it stands for.
    if (m_hWnd && Permanent().count(m_hWnd) && Permanent()[m_hWnd] == this) {
        HWND h = m_hWnd;
        // A window whose object goes first is destroyed with it.
        Detach();
        // The object is already detached, so messages sent during the destruction go to the
        // default procedure and not to a half-destroyed object.
        if (IsWindow(h)) ::win::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// Looks for a permanent object, then a temporary one, and makes a temporary if there is neither. A
// temporary may be dropped by a later call once its window is gone, so don't store the pointer.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* p = FromHandlePermanent(hwnd)) return p;
    auto& t = Temporary();
    auto it = t.find(hwnd);
    if (it != t.end()) {
        if (IsWindow(hwnd)) return it->second.get();
        // The window is gone but its entry is still here; it is replaced by a fresh object below.
        t.erase(it);
    }
    // Sweep temporaries of windows that are gone now and then.
    if (t.size() > 256) {
        for (auto i = t.begin(); i != t.end();) i = IsWindow(i->first) ? std::next(i) : t.erase(i);
    }
    auto w = std::make_unique<CWnd>();
    // Set directly and not through Attach, which would enter the object in the permanent map and
    // make it the receiver of messages.
    w->m_hWnd = hwnd;
    CWnd* raw = w.get();
    t.emplace(hwnd, std::move(w));
    return raw;
}

// Only links handle and object. Unlike SubclassWindow it leaves the window's procedure alone, so
// the link by itself does not bring messages to the object. It fails on a null handle or if the
// object already has a window.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) return FALSE;
    m_hWnd = hwnd;
    Permanent()[hwnd] = this;
    return TRUE;
}

// Breaks the link but leaves the window alive and its procedure in place. AfxWndProc then finds no
// object and uses the default handling.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        // The entry may belong to another object, as it does when a temporary is detached, so it
        // is erased only if it is this one.
        auto it = Permanent().find(h);
        if (it != Permanent().end() && it->second == this) Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!IsWindow(hwnd) || m_hWnd) return FALSE;
    AttachHook(hwnd, this);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent ? SubclassWindow(::win::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

// The last chance to change the creation data; returning FALSE cancels the creation. A null class
// name means the plain "AfxWnd" class, registered on first use.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        EnsureAfxClass();
        cs.lpszClass = "AfxWnd";
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, void* param) {
    CREATESTRUCT cs;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs)) return FALSE;
    // The object gets its handle from AttachHook during the creation call, not from the result
    // below. The hook is taken away right after it.
    detail::t_createHook = &AttachHook;
    detail::t_createHookData = this;
    HWND h = CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                            cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    detail::t_createHook = nullptr;
    return h != nullptr;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& r, CWnd* parent, UINT id, void*) {
    // Turns edges into a size: {10, 10, 110, 40} makes a window of 100 x 30. For a child window
    // the menu argument carries the control id.
    return CreateEx(0, className, windowName, style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)));
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::win::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
// Does nothing here. A class whose objects are made with new overrides it to delete them, as it is
// the last call after the window is gone.
void CWnd::PostNcDestroy() {}

// The message maps come first; the former procedure sees only what they left unhandled.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
    return r;
}

// For a subclassed control m_pfnSuper is the control's own procedure, which does its drawing and
// input. An object without one gets the system's default handling.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::win::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Passes on the message being handled with its original parameters, so arguments a handler has
// changed have no effect. It makes sense only while a message is being handled.
LRESULT CWnd::Default() {
    UINT m = 0;
    WPARAM wp = 0;
    LPARAM lp = 0;
    GetCurrentWindowMessage(&m, &wp, &lp);
    return DefWindowProc(m, wp, lp);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectOwnerDraw(UINT, LPARAM, LRESULT*) { return FALSE; }

// Lets a control handle the notices it sends to its parent. A missing handler, or one that returns
// FALSE, gives FALSE, and the parent then treats the notice as its own. The result is written only
// on success.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    switch (message) {
    case WM_COMMAND: {
        const AFX_MSGMAP_ENTRY* e = FindEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        if (!e || !e->handler(this, wParam, lParam, &r)) return FALSE;
        break;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr) return FALSE;
        const AFX_MSGMAP_ENTRY* e = FindEntry(WM_REFLECT_BASE + WM_NOTIFY, hdr->code, 0);
        if (!e || !e->handler(this, wParam, lParam, &r)) return FALSE;
        break;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
        if (!ReflectOwnerDraw(message, lParam, &r)) return FALSE;
        break;
    default:
        return FALSE;
    }
    if (result) *result = r;
    return TRUE;
}

// The message is read from the one being handled, not passed in, so this must be called while the
// parent is handling it. Only a child with a permanent object can get it.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
    CWnd* w = FromHandlePermanent(child);
    if (!w) return FALSE;
    UINT m = 0;
    WPARAM wp = 0;
    LPARAM lp = 0;
    GetCurrentWindowMessage(&m, &wp, &lp);
    return w->OnChildNotify(m, wp, lp, result);
}

namespace {
HWND OwnerDrawnControl(HWND parent, UINT message, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        return d ? d->hwndItem : nullptr;
    }
    // This message names the control only by its id, so the window has to be looked up in the
    // parent.
    if (message == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        return m ? ::win::GetDlgItem(parent, static_cast<int>(m->CtlID)) : nullptr;
    }
    return nullptr;
}
}  // namespace

void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
// Reached when a derived class's handler calls its base: the control's object gets its turn, and
// then the default handling.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    if (!dis || !ReflectLastMsg(dis->hwndItem)) Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) {
    HWND c = mis ? ::win::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID)) : nullptr;
    if (!c || !ReflectLastMsg(c)) Default();
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
        // The owner's own handler first (it may reflect through the base
        // class's), else the control's object.
        if (const AFX_MSGMAP_ENTRY* e = FindEntry(message, 0, 0)) return e->handler(this, wParam, lParam, result);
        if (HWND c = OwnerDrawnControl(m_hWnd, message, lParam); c && ReflectLastMsg(c, result)) {
            *result = TRUE;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_COMMAND) {
        // A control's notice carries its window in lParam, while menus and accelerators send 0.
        // The control's own object is asked before the parent's map.
        if (lParam && ReflectLastMsg(reinterpret_cast<HWND>(lParam), result)) {
            *result = 1;
            return TRUE;
        }
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        // The handler's own result is passed back, unlike the fixed 1 for commands, because the
        // sender of a notice may act on it.
        LRESULT r = 0;
        if (auto* hdr = reinterpret_cast<NMHDR*>(lParam); hdr && ReflectLastMsg(hdr->hwndFrom, &r)) {
            *result = r;
            return TRUE;
        }
        if (OnNotify(wParam, lParam, &r)) {
            *result = r;
            return TRUE;
        }
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(message, 0, 0);
    if (!e) return FALSE;
    return e->handler(this, wParam, lParam, result);
}

// Returns TRUE when the command is dealt with. That includes a disabled one, which must not go on
// to the default handling.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control) {
        // Menus and accelerators: a command disabled by its update handler
        // is not run, even when its accelerator got through.
        struct TestUI : CCmdUI {
            BOOL enabled = TRUE;
            void Enable(BOOL on) override { enabled = on; m_bEnableChanged = TRUE; }
            void SetCheck(int) override {}
            void SetText(LPCSTR) override {}
        } test;
        test.m_nID = id;
        // Asks the update handler with an object that only notes the answer. Without such a
        // handler the command stays enabled.
        OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &test, nullptr);
        if (!test.enabled) return TRUE;
        // An accelerator arrives with 1 in the high word and a menu with 0; both become the one
        // code the maps use.
        code = CN_COMMAND;
    } else if (id == 0) {
        return FALSE;
    }
    return OnCmdMsg(id, static_cast<int>(code), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr) return FALSE;
    // The sender's id is preferred; wParam serves when idFrom is 0.
    const UINT id = static_cast<UINT>(hdr->idFrom ? hdr->idFrom : wParam);
    const AFX_MSGMAP_ENTRY* e = FindEntry(WM_NOTIFY, hdr->code, id);
    if (!e) return FALSE;
    return e->handler(this, id, lParam, result);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::win::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::win::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }

// The caller owns the object and must give it back through ReleaseDC, which returns the handle and
// deletes the wrapper.
CDC* CWnd::GetDC() {
    HDC h = ::win::GetDC(m_hWnd);
    if (!h) return nullptr;
    auto* dc = new CDC;
    dc->Attach(h);
    return dc;
}

int CWnd::ReleaseDC(CDC* dc) {
    if (!dc) return 0;
    // Taken out of the wrapper first, so the handle goes back through the window and the wrapper
    // is deleted empty.
    HDC h = dc->Detach();
    const int r = ::win::ReleaseDC(m_hWnd, h);
    delete dc;
    return r;
}

void CWnd::ClientToScreen(RECT* r) const {
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ::win::ClientToScreen(m_hWnd, &a);
    ::win::ClientToScreen(m_hWnd, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(RECT* r) const {
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ::win::ScreenToClient(m_hWnd, &a);
    ::win::ScreenToClient(m_hWnd, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

// Centres over the given window, else over the parent, else on the screen. A 300 wide window over
// an area from 100 to 900 goes to x = 100 + (800 - 300) / 2 = 350.
void CWnd::CenterWindow(CWnd* alternate) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND ref = alternate ? alternate->m_hWnd : ::win::GetParent(m_hWnd);
    if (ref) ::win::GetWindowRect(ref, &area);
    RECT me;
    ::win::GetWindowRect(m_hWnd, &me);
    int x = area.left + ((area.right - area.left) - (me.right - me.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (me.bottom - me.top)) / 2;
    // A child is positioned in its parent's client coordinates, but the sums above are in screen
    // coordinates.
    if (GetStyle() & WS_CHILD) {
        POINT p{x, y};
        ::win::ScreenToClient(::win::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::win::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    const DWORD style = GetStyle();
    // Bits are removed before others are added, so a bit in both masks ends up set. FALSE means
    // nothing changed.
    const DWORD next = (style & ~remove) | add;
    if (next == style) return FALSE;
    SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    return TRUE;
}

int CWnd::GetDlgItemText(int id, CString& s) const {
    s = CString(::win::GetWindowTextString(::win::GetDlgItem(m_hWnd, id)));
    return s.GetLength();
}

void CWnd::WinHelp(std::uintptr_t data, UINT command) {
    if (CWinApp* app = AfxGetApp()) {
        ::win::WinHelp(m_hWnd, app->m_pszHelpFilePath, command, data);
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
    for (HWND c = ::win::GetWindow(m_hWnd, GW_CHILD); c; c = ::win::GetWindow(c, GW_HWNDNEXT)) {
        ::win::SendMessage(c, message, wParam, lParam);
        // FromHandle supplies a temporary object for windows without one, so the walk also gets
        // past plain controls to their children.
        if (deep)
            if (CWnd* w = FromHandle(c)) w->SendMessageToDescendants(message, wParam, lParam, deep);
    }
}

// Default handlers.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// An override that wants the normal behaviour as well must call its base version; these pass the
// message to the former procedure.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// For windows made by other calls than CreateEx. Keep the pair tight around one creation, since
// the hook is not tied to a particular window.
void AfxHookWindowCreate(CWnd* wnd) {
    detail::t_createHook = &AttachHook;
    detail::t_createHookData = wnd;
}

void AfxUnhookWindowCreate() { detail::t_createHook = nullptr; }

// Offers a message to its window and then to each parent up to top; the first to return TRUE
// consumes it.
BOOL WalkPreTranslateTree(HWND top, MSG* msg) {
    for (HWND h = msg->hwnd; h; h = ::win::GetParent(h)) {
        if (CWnd* w = CWnd::FromHandlePermanent(h))
            if (w->PreTranslateMessage(msg)) return TRUE;
        if (h == top) break;
        // For a popup GetParent gives the owner, so the walk ends here and a popup's keys don't
        // reach the window that owns it.
        if (!(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & WS_CHILD)) break;
    }
    return FALSE;
}

// ---- update UI ------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL on) {
    // Noted even without a menu, because DoUpdate reads it to see whether a handler has decided.
    m_bEnableChanged = TRUE;
    if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int check) {
    if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCSTR text) {
    if (m_pMenu) {
        // ModifyMenu replaces the item's flags along with its text. The old state is passed back
        // in, or a grayed or checked item would lose it.
        const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                            m_nID, text);
    }
}

// The update handler decides first. If there is none, the item is enabled exactly when some
// handler for the command exists; this probe does not run the command.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (m_nID == 0 || !target) return TRUE;
    m_bEnableChanged = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(target->OnCmdMsg(m_nID, static_cast<int>(CN_COMMAND), this, &info));
    }
    return handled;
}

void CListBox::GetText(int i, CString& s) const {
    const int n = GetTextLen(i);
    if (n < 0) {
        s.Empty();
        return;
    }
    // One byte more than the text for the terminating zero, which is cut off again after the copy.
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    GetText(i, buf.data());
    buf.resize(static_cast<std::size_t>(n));
    s = CString(buf);
}

CScrollBar* CScrollBar_FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    // A permanent object of another class does not count; the window then gets a CScrollBar from
    // the separate map, so the caller always has the right type.
    if (auto* s = dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(hwnd))) return s;
    static auto* temps = new std::unordered_map<HWND, std::unique_ptr<CScrollBar>>();
    auto& slot = (*temps)[hwnd];
    if (!slot) {
        slot = std::make_unique<CScrollBar>();
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

void CComboBox::GetLBText(int i, CString& s) const {
    const int n = GetLBTextLen(i);
    // A negative length means there is no such item; the string is emptied so that no old text
    // remains.
    if (n < 0) {
        s.Empty();
        return;
    }
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    GetLBText(i, buf.data());
    buf.resize(static_cast<std::size_t>(n));
    s = CString(buf);
}

}  // namespace win
