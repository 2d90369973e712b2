// The class library's window core: run-time class records, command
// targets with message maps, CWnd and the control wrappers. A CWnd is tied
// to its window from the first message on; its WindowProc looks the message
// up in the message maps from the most derived class down and falls back to
// the window's original procedure (Default).
#pragma once

#include <string>

#include "platform/core/CString.h"
#include "platform/win/AfxTypes.h"
#include "platform/core/Assert.h"
#include "platform/win/Dialog.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace win {

// Builds an object layer over the ::win window functions. The message map macros expand into one
// static table per class, whose captureless lambdas cast the target to the class, unpack wParam
// and lParam and call a member function. Tables are chained through base functions, as run-time
// class records are, so a lookup can move from a class to its base. CWnd holds the window handle
// that its wrappers pass on, so those calls need an attached or created window. The control
// classes add typed messages but no data: what they show lives in the window itself.
class CObject;
class CCmdTarget;
class CWnd;
class CMenu;
class CDC;
class CScrollBar;
class CCmdUI;
class CDataExchange;

// ---- run-time classes ---------------------------------------------------------
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    // Null for a class set up with IMPLEMENT_DYNAMIC; only IMPLEMENT_DYNCREATE supplies a function
    // here.
    CObject* (*m_pfnCreateObject)();
    // Each step returns the record of the direct base, so for CWnd the chain runs through the
    // record named in its IMPLEMENT macro. A wrong base there makes IsDerivedFrom answer wrongly
    // for the class and for those below it.
    const CRuntimeClass* (*m_pfnGetBaseClass)();
    // Yields null when the class has no create function, so callers must test the result.
    // Otherwise the object comes from plain new and belongs to the caller.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    // Virtual because CreateObject hands out a CObject pointer: deleting through it must run the
    // destructor of the real class.
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Starts from the virtual GetRuntimeClass, so the answer follows the object's real class, not
    // the pointer's type. A class that declares no record of its own, such as CButton, answers
    // with the record it inherits from CWnd.
    bool IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
    static const CRuntimeClass classCObject;
};

// Pastes the name twice: RUNTIME_CLASS(CWnd) becomes (&CWnd::classCWnd). The argument must
// therefore be a bare class name; a qualified one such as win::CWnd would paste into something
// that does not compile.
#define RUNTIME_CLASS(cls) (&cls::class##cls)
// Leaves the access level at public, so members written after it are public until the next access
// specifier.
#define DECLARE_DYNAMIC(cls)                                   \
public:                                                        \
    static const ::win::CRuntimeClass class##cls;              \
    const ::win::CRuntimeClass* GetRuntimeClass() const override;
// CreateObject is static, so a record can hold its address as an ordinary function pointer and
// make an object without having one first.
#define DECLARE_DYNCREATE(cls) \
    DECLARE_DYNAMIC(cls)       \
    static ::win::CObject* CreateObject();
// Defines what DECLARE_DYNAMIC declared and belongs in one source file, since a second copy would
// define the static record twice. The captureless lambda converts to the plain function pointer
// the record needs for its base.
#define IMPLEMENT_RUNTIMECLASS_(cls, base, create)                                                           \
    const ::win::CRuntimeClass cls::class##cls = {#cls, static_cast<int>(sizeof(cls)), create,               \
                                                  [] { return static_cast<const ::win::CRuntimeClass*>(RUNTIME_CLASS(base)); }}; \
    const ::win::CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }
#define IMPLEMENT_DYNAMIC(cls, base) IMPLEMENT_RUNTIMECLASS_(cls, base, nullptr)
// The create function uses new with no arguments, so the class must have a default constructor and
// must not be abstract.
#define IMPLEMENT_DYNCREATE(cls, base)                                  \
    ::win::CObject* cls::CreateObject() { return new cls; }            \
    IMPLEMENT_RUNTIMECLASS_(cls, base, &cls::CreateObject)

// ---- message maps ------------------------------------------------------------------
// Handler: returns TRUE when it took the message; *result is the answer.
using AfxHandler = BOOL (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

inline constexpr UINT CN_COMMAND = 0;
// All bits set, 0xFFFFFFFF as a UINT. OnCmdMsg takes its code as an int, where the same value is
// -1, so the cast back to UINT must be kept when it is compared with table entries.
inline constexpr UINT CN_UPDATE_COMMAND_UI = static_cast<UINT>(-1);
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
inline constexpr UINT WM_KICKIDLE = 0x036A;
// A notification a parent hands back to the control it came from.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;

// For plain window messages code, id and lastId are all 0. Command entries for a single id store
// it in both id and lastId, so one range test id <= n <= lastId serves single ids and ranges
// alike.
struct AFX_MSGMAP_ENTRY {
    UINT message;      // 0 ends the table
    UINT code;         // notification code for WM_COMMAND and WM_NOTIFY
    UINT id;           // first control or command id
    UINT lastId;       // last id of a range
    // A pointer and not a number, because a registered message gets its value at run time. Null in
    // the entries that carry their number in message.
    const UINT* registered;  // ON_REGISTERED_MESSAGE: where the message number is kept
    AfxHandler handler;
};
// The base is reached through a function, so a table is built when first asked for and the order
// in which source files are initialised does not matter.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*base)();
    const AFX_MSGMAP_ENTRY* entries;
};

// Asked by OnCmdMsg with a non-null handler info: only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* target = nullptr;
};

class CCmdTarget : public CObject {
public:
    // Routes a command (code CN_COMMAND or a control notification) or an
    // update request (CN_UPDATE_COMMAND_UI, extra = the CCmdUI) through the
    // message map. TRUE when a handler took it.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
    // The virtual form gives the table of the object's real class and is where a search begins;
    // the static form names the table of one fixed class and is what derived tables link to.
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCCmdTarget;

protected:
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

// Leaves the access level at protected, so whatever follows in the class is protected until
// another specifier. That is why it usually stands last.
#define DECLARE_MESSAGE_MAP()                                   \
protected:                                                      \
    static const ::win::AFX_MSGMAP* GetThisMessageMap();        \
    const ::win::AFX_MSGMAP* GetMessageMap() const override;

// Opens a function body and an array that only END_MESSAGE_MAP closes, so the two must come in
// pairs with nothing but entry macros between them. As the entries' lambdas sit inside a member
// function, they may call private and protected handlers. Name the direct base: handlers of a
// class skipped here are never searched. A base without a map of its own, such as CButton,
// resolves to the one it inherits from CWnd.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
    const ::win::AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::win::AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        using ThisClass [[maybe_unused]] = theClass;                                         \
        using TheBaseClass = baseClass;                                                      \
        static const ::win::AFX_MSGMAP_ENTRY entries_[] = {
// The all-zero entry is the end mark that stops a scan; without it a search would run past the
// array. The map and its entries are function statics, so the returned pointer stays valid for the
// life of the program.
#define END_MESSAGE_MAP()                                                              \
    {0, 0, 0, 0, nullptr, nullptr}};                                                   \
    static const ::win::AFX_MSGMAP map_ = {&TheBaseClass::GetThisMessageMap, &entries_[0]}; \
    return &map_;                                                                      \
    }

// An unchecked downcast. It holds because a table is only meant to be used with an object of the
// class that owns it or of a derived class; ThisClass is the alias made by BEGIN_MESSAGE_MAP.
#define AFX_T_(t) static_cast<ThisClass*>(t)
// Always reports the message as taken, whatever the handler did. A handler that still wants normal
// processing must ask for it, by Default or the CWnd function of the same name. Commas in body
// must sit inside parentheses, or the preprocessor would split it into further arguments.
#define AFX_ENTRY_(msg, body) \
    {msg, 0, 0, 0, nullptr,   \
     [](::win::CCmdTarget* t_, ::win::WPARAM wp_, ::win::LPARAM lp_, ::win::LRESULT* r_) -> ::BOOL { (void)wp_; (void)lp_; body; return TRUE; }},
// Reads both halves as signed 16-bit values, as positions left of or above the origin are
// negative: lParam 0x0010FFFB gives x = -5, y = 16.
#define AFX_PT_(lp) ::win::CPoint(::win::GET_X_LPARAM(lp), ::win::GET_Y_LPARAM(lp))

// The handler's return value is the answer to WM_CREATE: by the Win32 rule 0 lets creation go on
// and -1 makes it fail.
#define ON_WM_CREATE() AFX_ENTRY_(::win::WM_CREATE, *r_ = AFX_T_(t_)->OnCreate(reinterpret_cast<::win::LPCREATESTRUCT>(lp_)))
#define ON_WM_DESTROY() AFX_ENTRY_(::win::WM_DESTROY, AFX_T_(t_)->OnDestroy(); *r_ = 0)
#define ON_WM_NCDESTROY() AFX_ENTRY_(::win::WM_NCDESTROY, AFX_T_(t_)->OnNcDestroy(); *r_ = 0)
#define ON_WM_CLOSE() AFX_ENTRY_(::win::WM_CLOSE, AFX_T_(t_)->OnClose(); *r_ = 0)
#define ON_WM_PAINT() AFX_ENTRY_(::win::WM_PAINT, AFX_T_(t_)->OnPaint(); *r_ = 0)
// The BOOL is passed on as the answer; nonzero tells the system that the background has been
// erased.
#define ON_WM_ERASEBKGND() AFX_ENTRY_(::win::WM_ERASEBKGND, *r_ = AFX_T_(t_)->OnEraseBkgnd(::win::CDC_FromHandle(reinterpret_cast<::win::HDC>(wp_))))
#define ON_WM_SIZE() AFX_ENTRY_(::win::WM_SIZE, AFX_T_(t_)->OnSize(static_cast<::UINT>(wp_), static_cast<short>(::win::LOWORD(static_cast<::std::uintptr_t>(lp_))), static_cast<short>(::win::HIWORD(static_cast<::std::uintptr_t>(lp_)))); *r_ = 0)
#define ON_WM_MOVE() AFX_ENTRY_(::win::WM_MOVE, AFX_T_(t_)->OnMove(::win::GET_X_LPARAM(lp_), ::win::GET_Y_LPARAM(lp_)); *r_ = 0)
// Splits lParam into the repeat count (low word) and the key flags (high word): 0x001E0001 gives
// repeat 1 and flags 0x001E, whose low byte is the scan code.
#define ON_WM_KEYDOWN() AFX_ENTRY_(::win::WM_KEYDOWN, AFX_T_(t_)->OnKeyDown(static_cast<::UINT>(wp_), ::win::LOWORD(static_cast<::std::uintptr_t>(lp_)), ::win::HIWORD(static_cast<::std::uintptr_t>(lp_))); *r_ = 0)
#define ON_WM_KEYUP() AFX_ENTRY_(::win::WM_KEYUP, AFX_T_(t_)->OnKeyUp(static_cast<::UINT>(wp_), ::win::LOWORD(static_cast<::std::uintptr_t>(lp_)), ::win::HIWORD(static_cast<::std::uintptr_t>(lp_))); *r_ = 0)
#define ON_WM_CHAR() AFX_ENTRY_(::win::WM_CHAR, AFX_T_(t_)->OnChar(static_cast<::UINT>(wp_), ::win::LOWORD(static_cast<::std::uintptr_t>(lp_)), ::win::HIWORD(static_cast<::std::uintptr_t>(lp_))); *r_ = 0)
#define ON_WM_SYSKEYDOWN() AFX_ENTRY_(::win::WM_SYSKEYDOWN, AFX_T_(t_)->OnSysKeyDown(static_cast<::UINT>(wp_), ::win::LOWORD(static_cast<::std::uintptr_t>(lp_)), ::win::HIWORD(static_cast<::std::uintptr_t>(lp_))); *r_ = 0)
#define ON_WM_SYSKEYUP() AFX_ENTRY_(::win::WM_SYSKEYUP, AFX_T_(t_)->OnSysKeyUp(static_cast<::UINT>(wp_), ::win::LOWORD(static_cast<::std::uintptr_t>(lp_)), ::win::HIWORD(static_cast<::std::uintptr_t>(lp_))); *r_ = 0)
#define ON_WM_LBUTTONDOWN() AFX_ENTRY_(::win::WM_LBUTTONDOWN, AFX_T_(t_)->OnLButtonDown(static_cast<::UINT>(wp_), AFX_PT_(lp_)); *r_ = 0)
#define ON_WM_LBUTTONUP() AFX_ENTRY_(::win::WM_LBUTTONUP, AFX_T_(t_)->OnLButtonUp(static_cast<::UINT>(wp_), AFX_PT_(lp_)); *r_ = 0)
#define ON_WM_LBUTTONDBLCLK() AFX_ENTRY_(::win::WM_LBUTTONDBLCLK, AFX_T_(t_)->OnLButtonDblClk(static_cast<::UINT>(wp_), AFX_PT_(lp_)); *r_ = 0)
#define ON_WM_RBUTTONDOWN() AFX_ENTRY_(::win::WM_RBUTTONDOWN, AFX_T_(t_)->OnRButtonDown(static_cast<::UINT>(wp_), AFX_PT_(lp_)); *r_ = 0)
#define ON_WM_RBUTTONUP() AFX_ENTRY_(::win::WM_RBUTTONUP, AFX_T_(t_)->OnRButtonUp(static_cast<::UINT>(wp_), AFX_PT_(lp_)); *r_ = 0)
#define ON_WM_MBUTTONDOWN() AFX_ENTRY_(::win::WM_MBUTTONDOWN, AFX_T_(t_)->OnMButtonDown(static_cast<::UINT>(wp_), AFX_PT_(lp_)); *r_ = 0)
#define ON_WM_MBUTTONUP() AFX_ENTRY_(::win::WM_MBUTTONUP, AFX_T_(t_)->OnMButtonUp(static_cast<::UINT>(wp_), AFX_PT_(lp_)); *r_ = 0)
#define ON_WM_MOUSEMOVE() AFX_ENTRY_(::win::WM_MOUSEMOVE, AFX_T_(t_)->OnMouseMove(static_cast<::UINT>(wp_), AFX_PT_(lp_)); *r_ = 0)
// wParam carries two values, the activation state in its low word and the minimized flag in its
// high word; lParam is the other window's handle.
#define ON_WM_ACTIVATE() AFX_ENTRY_(::win::WM_ACTIVATE, AFX_T_(t_)->OnActivate(::win::LOWORD(wp_), ::win::CWnd::FromHandle(reinterpret_cast<::win::HWND>(lp_)), ::win::HIWORD(wp_)); *r_ = 0)
#define ON_WM_SETFOCUS() AFX_ENTRY_(::win::WM_SETFOCUS, AFX_T_(t_)->OnSetFocus(::win::CWnd::FromHandle(reinterpret_cast<::win::HWND>(wp_))); *r_ = 0)
#define ON_WM_KILLFOCUS() AFX_ENTRY_(::win::WM_KILLFOCUS, AFX_T_(t_)->OnKillFocus(::win::CWnd::FromHandle(reinterpret_cast<::win::HWND>(wp_))); *r_ = 0)
#define ON_WM_TIMER() AFX_ENTRY_(::win::WM_TIMER, AFX_T_(t_)->OnTimer(static_cast<::win::UINT_PTR>(wp_)); *r_ = 0)
// The position is sign-extended before it becomes the handler's UINT: a high word of 0xFFF6 is -10
// and arrives as 0xFFFFFFF6, so casting it back to int gives -10 again. In Win32 lParam is 0 when
// the window's own scroll bar, not a control, sent the message.
#define ON_WM_HSCROLL() AFX_ENTRY_(::win::WM_HSCROLL, AFX_T_(t_)->OnHScroll(::win::LOWORD(wp_), static_cast<short>(::win::HIWORD(wp_)), ::win::CScrollBar_FromHandle(reinterpret_cast<::win::HWND>(lp_))); *r_ = 0)
#define ON_WM_VSCROLL() AFX_ENTRY_(::win::WM_VSCROLL, AFX_T_(t_)->OnVScroll(::win::LOWORD(wp_), static_cast<short>(::win::HIWORD(wp_)), ::win::CScrollBar_FromHandle(reinterpret_cast<::win::HWND>(lp_))); *r_ = 0)
#define ON_WM_INITMENU() AFX_ENTRY_(::win::WM_INITMENU, AFX_T_(t_)->OnInitMenu(::win::CMenu_FromHandle(reinterpret_cast<::win::HMENU>(wp_))); *r_ = 0)
#define ON_WM_INITMENUPOPUP() AFX_ENTRY_(::win::WM_INITMENUPOPUP, AFX_T_(t_)->OnInitMenuPopup(::win::CMenu_FromHandle(reinterpret_cast<::win::HMENU>(wp_)), ::win::LOWORD(static_cast<::std::uintptr_t>(lp_)), ::win::HIWORD(static_cast<::std::uintptr_t>(lp_))); *r_ = 0)
// The handler's BOOL goes back as the answer, so FALSE objects to the end of the session.
#define ON_WM_QUERYENDSESSION() AFX_ENTRY_(::win::WM_QUERYENDSESSION, *r_ = AFX_T_(t_)->OnQueryEndSession())
#define ON_WM_HELPINFO() AFX_ENTRY_(::win::WM_HELP, *r_ = AFX_T_(t_)->OnHelpInfo(reinterpret_cast<::win::HELPINFO*>(lp_)))
// Low word of lParam is the hit-test code, high word the mouse message that caused it. Returning
// TRUE means that the cursor has been set and nothing else should set it.
#define ON_WM_SETCURSOR() AFX_ENTRY_(::win::WM_SETCURSOR, *r_ = AFX_T_(t_)->OnSetCursor(::win::CWnd::FromHandle(reinterpret_cast<::win::HWND>(wp_)), ::win::LOWORD(static_cast<::std::uintptr_t>(lp_)), ::win::HIWORD(static_cast<::std::uintptr_t>(lp_))))
// The command is passed on unmasked. Win32 uses the low four bits of wParam itself, so a handler
// must compare id & 0xFFF0: 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_ENTRY_(::win::WM_SYSCOMMAND, AFX_T_(t_)->OnSysCommand(static_cast<::UINT>(wp_), lp_); *r_ = 0)
#define ON_WM_SHOWWINDOW() AFX_ENTRY_(::win::WM_SHOWWINDOW, AFX_T_(t_)->OnShowWindow(static_cast<::BOOL>(wp_), static_cast<::UINT>(lp_)); *r_ = 0)
#define ON_WM_CAPTURECHANGED() AFX_ENTRY_(::win::WM_CAPTURECHANGED, AFX_T_(t_)->OnCaptureChanged(::win::CWnd::FromHandle(reinterpret_cast<::win::HWND>(lp_))); *r_ = 0)
// The point is in screen coordinates. A menu asked for from the keyboard has lParam -1, which
// unpacks to (-1, -1), so a handler must choose a position itself in that case.
#define ON_WM_CONTEXTMENU() AFX_ENTRY_(::win::WM_CONTEXTMENU, AFX_T_(t_)->OnContextMenu(::win::CWnd::FromHandle(reinterpret_cast<::win::HWND>(wp_)), AFX_PT_(lp_)); *r_ = 0)
// The turn is a signed high word, 120 per notch: 0xFF88 becomes -120, one notch towards the user.
// The handler's BOOL becomes the answer.
#define ON_WM_MOUSEWHEEL() AFX_ENTRY_(::win::WM_MOUSEWHEEL, *r_ = AFX_T_(t_)->OnMouseWheel(::win::LOWORD(wp_), static_cast<short>(::win::HIWORD(wp_)), AFX_PT_(lp_)))
// The handler returns nothing, so the entry itself answers TRUE to say that the item was drawn.
#define ON_WM_DRAWITEM() AFX_ENTRY_(::win::WM_DRAWITEM, AFX_T_(t_)->OnDrawItem(static_cast<int>(wp_), reinterpret_cast<::win::LPDRAWITEMSTRUCT>(lp_)); *r_ = TRUE)
#define ON_WM_MEASUREITEM() AFX_ENTRY_(::win::WM_MEASUREITEM, AFX_T_(t_)->OnMeasureItem(static_cast<int>(wp_), reinterpret_cast<::win::LPMEASUREITEMSTRUCT>(lp_)); *r_ = TRUE)
#define ON_WM_ENABLE() AFX_ENTRY_(::win::WM_ENABLE, AFX_T_(t_)->OnEnable(static_cast<::BOOL>(wp_)); *r_ = 0)

// Hands over both parameters untouched, so fn must take (WPARAM, LPARAM) and its return value is
// the answer.
#define ON_MESSAGE(msg, fn) AFX_ENTRY_(msg, *r_ = AFX_T_(t_)->fn(wp_, lp_))
// The table keeps the address of var, so var must have static storage and outlive the table. The
// number in message is the start of the Win32 range for registered messages; it is not 0, which
// would end the table, and the real number is read through the pointer.
#define ON_REGISTERED_MESSAGE(var, fn) \
    {0xC000, 0, 0, 0, &var, [](::win::CCmdTarget* t_, ::win::WPARAM wp_, ::win::LPARAM lp_, ::win::LRESULT* r_) -> ::BOOL { *r_ = AFX_T_(t_)->fn(wp_, lp_); return TRUE; }},

// Takes the command unconditionally and leaves the result alone. Handlers that want to decline a
// command need ON_COMMAND_EX.
#define AFX_CMD_(code, id, last, body) \
    {::win::WM_COMMAND, static_cast<::UINT>(code), static_cast<::UINT>(id), static_cast<::UINT>(last), nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM wp_, ::win::LPARAM lp_, ::win::LRESULT* r_) -> ::BOOL { (void)wp_; (void)lp_; (void)r_; body; return TRUE; }},
#define ON_COMMAND(id, fn) AFX_CMD_(::win::CN_COMMAND, id, id, AFX_T_(t_)->fn())
// fn receives the id and returns BOOL, and that value is passed on: FALSE says that the command
// was not taken.
#define ON_COMMAND_EX(id, fn) \
    {::win::WM_COMMAND, ::win::CN_COMMAND, static_cast<::UINT>(id), static_cast<::UINT>(id), nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM wp_, ::win::LPARAM, ::win::LRESULT*) -> ::BOOL { return AFX_T_(t_)->fn(static_cast<::UINT>(wp_)); }},
// One handler serves all ids from first to last, both included, and receives wParam so that it can
// tell them apart.
#define ON_COMMAND_RANGE(first, last, fn) AFX_CMD_(::win::CN_COMMAND, first, last, AFX_T_(t_)->fn(static_cast<::UINT>(wp_)))
// For update requests lParam carries the CCmdUI, the extra argument of OnCmdMsg, and not a control
// handle.
#define ON_UPDATE_COMMAND_UI(id, fn) AFX_CMD_(::win::CN_UPDATE_COMMAND_UI, id, id, AFX_T_(t_)->fn(reinterpret_cast<::win::CCmdUI*>(lp_)))
// fn gets no separate id, so a handler for a range must read m_nID from the CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn) AFX_CMD_(::win::CN_UPDATE_COMMAND_UI, first, last, AFX_T_(t_)->fn(reinterpret_cast<::win::CCmdUI*>(lp_)))
#define ON_CONTROL(code, id, fn) AFX_CMD_(code, id, id, AFX_T_(t_)->fn())
// BN_CLICKED is 0 in Win32, the same as CN_COMMAND, so for one id this makes an entry with the
// same message, code and id as ON_COMMAND. Use one of the two for a button, not both.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(::win::BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(::win::EN_CHANGE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(::win::EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(::win::EN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(::win::LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(::win::LBN_DBLCLK, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(::win::CBN_SELCHANGE, id, fn)
// Notification codes are often negative and are stored as UINT, for example NM_CLICK, -2, as
// 0xFFFFFFFE; a comparison must use the same cast. The handler writes the answer through the
// result pointer, as the entry sets none.
#define ON_NOTIFY(code, id, fn) \
    {::win::WM_NOTIFY, static_cast<::UINT>(code), static_cast<::UINT>(id), static_cast<::UINT>(id), nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM, ::win::LPARAM lp_, ::win::LRESULT* r_) -> ::BOOL { AFX_T_(t_)->fn(reinterpret_cast<::win::NMHDR*>(lp_), r_); return TRUE; }},
// Differs from ON_NOTIFY in that fn also gets the control id and decides by its BOOL whether the
// notification counts as taken.
#define ON_NOTIFY_EX(code, id, fn) \
    {::win::WM_NOTIFY, static_cast<::UINT>(code), static_cast<::UINT>(id), static_cast<::UINT>(id), nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM wp_, ::win::LPARAM lp_, ::win::LRESULT* r_) -> ::BOOL { return AFX_T_(t_)->fn(static_cast<::UINT>(wp_), reinterpret_cast<::win::NMHDR*>(lp_), r_); }},
// Belongs in the map of the control's class, not of its parent. The base offset keeps it apart
// from notifications that the control gets from its own children, and the range 0 to 0xFFFF
// matches whatever id the control was given. It always counts as taken.
#define ON_NOTIFY_REFLECT(code, fn) \
    {::win::WM_REFLECT_BASE + ::win::WM_NOTIFY, static_cast<::UINT>(code), 0, 0xFFFFu, nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM, ::win::LPARAM lp_, ::win::LRESULT* r_) -> ::BOOL { AFX_T_(t_)->fn(reinterpret_cast<::win::NMHDR*>(lp_), r_); return TRUE; }},
// Returning FALSE leaves the notification untaken, which lets the parent still handle it.
#define ON_NOTIFY_REFLECT_EX(code, fn) \
    {::win::WM_REFLECT_BASE + ::win::WM_NOTIFY, static_cast<::UINT>(code), 0, 0xFFFFu, nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM, ::win::LPARAM lp_, ::win::LRESULT* r_) -> ::BOOL { return AFX_T_(t_)->fn(reinterpret_cast<::win::NMHDR*>(lp_), r_); }},
// The WM_COMMAND counterpart: WM_COMMAND is 0x0111, so the entry's message is 0xBC00 + 0x0111 =
// 0xBD11. fn receives no arguments.
#define ON_CONTROL_REFLECT(code, fn) \
    {::win::WM_REFLECT_BASE + ::win::WM_COMMAND, static_cast<::UINT>(code), 0, 0xFFFFu, nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM, ::win::LPARAM, ::win::LRESULT*) -> ::BOOL { AFX_T_(t_)->fn(); return TRUE; }},
#define ON_CONTROL_REFLECT_EX(code, fn) \
    {::win::WM_REFLECT_BASE + ::win::WM_COMMAND, static_cast<::UINT>(code), 0, 0xFFFFu, nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM, ::win::LPARAM, ::win::LRESULT*) -> ::BOOL { return AFX_T_(t_)->fn(); }},
// The id comes along in wParam because one handler covers first to last; with a FALSE return the
// notification is not taken.
#define ON_NOTIFY_EX_RANGE(code, first, last, fn) \
    {::win::WM_NOTIFY, static_cast<::UINT>(code), static_cast<::UINT>(first), static_cast<::UINT>(last), nullptr, \
     [](::win::CCmdTarget* t_, ::win::WPARAM wp_, ::win::LPARAM lp_, ::win::LRESULT* r_) -> ::BOOL { return AFX_T_(t_)->fn(static_cast<::UINT>(wp_), reinterpret_cast<::win::NMHDR*>(lp_), r_); }},

// Temporaries for handles that arrive with messages.
CDC* CDC_FromHandle(HDC dc);
// Free functions and not static members, so that the ON_WM_ macros can name them while CDC and
// CMenu are only forward-declared here.
CMenu* CMenu_FromHandle(HMENU menu);
CScrollBar* CScrollBar_FromHandle(HWND hwnd);

// ---- CWnd ---------------------------------------------------------------------------
class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    // Null while the object has no window. The wrappers below pass it on without a test.
    HWND m_hWnd = nullptr;
    // Lets a CWnd object, though not a pointer to one, stand where a function expects an HWND.
    operator HWND() const { return m_hWnd; }  // NOLINT
    // Gives null for an object without a window. It reads a member, so the object pointer itself
    // must not be null.
    HWND GetSafeHwnd() const { return m_hWnd; }

    // A permanent object tied to the window, or a temporary one that lives
    // as long as the window.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Ties this object to an existing window; its messages come here first.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // In the Win32 manner idOrMenu is a menu handle for a top-level window and the control id,
    // cast to HMENU, for a child. The object is hooked in before the window exists, so even the
    // messages sent during creation reach its WindowProc.
    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU idOrMenu, void* param = nullptr);
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context = nullptr);
    virtual BOOL DestroyWindow();
    // Takes the structure by non-const reference, so an override can change the style, class or
    // size before the window is made.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PostNcDestroy();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Takes explicit parameters; use it when the original procedure should see other values than
    // those that arrived.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Has no parameters, so it can only mean the message now being handled. Call it from within a
    // handler, not from ordinary code.
    LRESULT Default();

    // Reflection: a parent gives a control's notification (WM_COMMAND,
    // WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_COMPAREITEM)
    // to the control's object first; TRUE when the control took it.
    // Data exchange (AfxDDX.h): FALSE fills the controls from the members,
    // TRUE reads and checks them; FALSE when a check refused a value.
    virtual void DoDataExchange(CDataExchange* dx);
    // The default argument reads the controls into the members; filling the controls needs an
    // explicit UpdateData(FALSE). Check the result before using the members, since a refused value
    // ends in FALSE.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Takes only the control's handle, so it relies on the message now being handled and has
    // meaning only inside a parent's handler. Pass a result pointer when the control's answer is
    // wanted.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    // Owner-drawn controls override these (reached by reflection).
    virtual BOOL ReflectOwnerDraw(UINT message, LPARAM lParam, LRESULT* result);

    // Window operations.
    BOOL ShowWindow(int cmd) { return ::win::ShowWindow(m_hWnd, cmd); }
    // The ::win:: prefix in these wrappers is required: the member has the same name and hides the
    // namespace function, so an unqualified call would find the member instead.
    void UpdateWindow() { ::win::UpdateWindow(m_hWnd); }
    // A null rectangle stands for the whole client area. Painting is only requested here;
    // UpdateWindow makes it happen at once.
    void Invalidate(BOOL erase = TRUE) { ::win::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::win::InvalidateRect(m_hWnd, r, erase); }
    void ValidateRect(const RECT* r) { ::win::ValidateRect(m_hWnd, r); }
    void GetClientRect(RECT* r) const { ::win::GetClientRect(m_hWnd, r); }
    void GetWindowRect(RECT* r) const { ::win::GetWindowRect(m_hWnd, r); }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::win::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    // Turns edges into a size: {10, 20, 110, 70} moves the window to (10, 20) with width 100 and
    // height 50.
    void MoveWindow(const RECT* r, BOOL repaint = TRUE) {
        ::win::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    // A null after is not "leave the order alone": a null handle is HWND_TOP in Win32, so the
    // window goes to the top unless flags contains SWP_NOZORDER.
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
        return ::win::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
    }
    void SetWindowText(LPCSTR text) { ::win::SetWindowText(m_hWnd, text); }
    // size is the whole buffer including the ending zero, so longer text is cut; the CString form
    // needs no buffer from the caller.
    int GetWindowText(char* buf, int size) const { return ::win::GetWindowText(m_hWnd, buf, size); }
    void GetWindowText(CString& s) const { s = CString(::win::GetWindowTextString(m_hWnd)); }
    int GetWindowTextLength() const { return ::win::GetWindowTextLength(m_hWnd); }
    // Returns the window that had the focus before, not this one. SetCapture and SetParent
    // likewise return the previous holder or parent.
    CWnd* SetFocus() { return FromHandle(::win::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::win::GetFocus()); }
    static CWnd* GetActiveWindow() { return FromHandle(::win::GetActiveWindow()); }
    static CWnd* GetCapture() { return FromHandle(::win::GetCapture()); }
    static CWnd* FindWindow(LPCSTR cls, LPCSTR title) { return FromHandle(::win::FindWindow(cls, title)); }
    CWnd* SetCapture() { return FromHandle(::win::SetCapture(m_hWnd)); }
    CWnd* GetParent() const { return FromHandle(::win::GetParent(m_hWnd)); }
    // A null argument is allowed and passes a null parent, which in Win32 makes the desktop the
    // parent.
    CWnd* SetParent(CWnd* p) { return FromHandle(::win::SetParent(m_hWnd, p ? p->m_hWnd : nullptr)); }
    CWnd* GetTopLevelParent() const { return FromHandle(::win::GetAncestorTopLevel(m_hWnd)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::win::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::win::GetDlgCtrlID(m_hWnd); }
    LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::win::SendMessage(m_hWnd, m, w, l); }
    // Returns before the message is handled, so memory that lParam points to must still exist
    // later; a local buffer is only good for SendMessage.
    BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::win::PostMessage(m_hWnd, m, w, l); }
    // With a null proc the ticks arrive as WM_TIMER and reach OnTimer through an ON_WM_TIMER
    // entry; with a proc they go to that function. Keep the id for KillTimer.
    UINT_PTR SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc = nullptr) { return ::win::SetTimer(m_hWnd, id, ms, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::win::KillTimer(m_hWnd, id); }
    // The Win32 result is the former state: nonzero when the window was disabled before the call,
    // not a sign of success.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::win::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::win::IsWindowEnabled(m_hWnd); }
    BOOL IsWindowVisible() const { return ::win::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::win::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::win::IsZoomed(m_hWnd); }
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar() { ::win::DrawMenuBar(m_hWnd); }
    CDC* GetDC();
    // Pairs with GetDC: each context obtained there must be given back here once drawing is done.
    int ReleaseDC(CDC* dc);
    void ClientToScreen(POINT* p) const { ::win::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(RECT* r) const;
    void ScreenToClient(POINT* p) const { ::win::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(RECT* r) const;
    // This window owns the box and is disabled while it is open, but messages still arrive, so
    // handlers may run before the call returns.
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK) {
        return ::win::MessageBox(m_hWnd, text, caption, type);
    }
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop() { ::win::BringWindowToTop(m_hWnd); }
    BOOL SetForegroundWindow() { return ::win::SetForegroundWindow(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::win::GetWindowLong(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::win::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    // Returns the icon set before, or null. The window does not take ownership, so the caller must
    // keep the icon alive while it is in use.
    HICON SetIcon(HICON icon, BOOL big) {
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    HICON GetIcon(BOOL big) const {
        return reinterpret_cast<HICON>(::win::SendMessage(m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
    }
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::win::SetScrollPos(m_hWnd, bar, pos, redraw); }
    int GetScrollPos(int bar) const { return ::win::GetScrollPos(m_hWnd, bar); }
    void SetScrollRange(int bar, int min, int max, BOOL redraw = TRUE) { ::win::SetScrollRange(m_hWnd, bar, min, max, redraw); }
    void SetDlgItemText(int id, LPCSTR text) { ::win::SetDlgItemText(m_hWnd, id, text); }
    int GetDlgItemText(int id, char* buf, int size) const { return static_cast<int>(::win::GetDlgItemText(m_hWnd, id, buf, size)); }
    int GetDlgItemText(int id, CString& s) const;
    void CheckDlgButton(int id, UINT check) { ::win::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::win::IsDlgButtonChecked(m_hWnd, id); }
    LRESULT SendDlgItemMessage(int id, UINT m, WPARAM w = 0, LPARAM l = 0) const {
        return ::win::SendDlgItemMessage(m_hWnd, id, m, w, l);
    }
    BOOL FlashWindow(BOOL invert) { return ::win::FlashWindow(m_hWnd, invert); }
    virtual void WinHelp(std::uintptr_t data, UINT command = HELP_CONTEXT);

    // Sends a message to every descendant (the idle update of tool bars).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

    // Default handlers: each gives the message to the window's original procedure.
    int OnCreate(LPCREATESTRUCT cs);
    // None of these handlers is virtual. A derived OnDestroy hides this one and is called only if
    // its class also has the ON_WM_DESTROY entry, since the entry casts to that class first. Call
    // the CWnd version explicitly to keep the default processing.
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    // ch is a virtual-key code here and in OnKeyUp, but a translated character in OnChar; the two
    // must not be compared with each other.
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnSysKeyUp(UINT ch, UINT repeat, UINT flags);
    // Mouse button and move points are relative to the client area and can be negative while the
    // mouse is captured.
    void OnLButtonDown(UINT flags, CPoint p);
    void OnLButtonUp(UINT flags, CPoint p);
    void OnLButtonDblClk(UINT flags, CPoint p);
    void OnRButtonDown(UINT flags, CPoint p);
    void OnRButtonUp(UINT flags, CPoint p);
    void OnMButtonDown(UINT flags, CPoint p);
    void OnMButtonUp(UINT flags, CPoint p);
    void OnMouseMove(UINT flags, CPoint p);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnTimer(UINT_PTR id);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnInitMenu(CMenu* menu);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    BOOL OnQueryEndSession();
    BOOL OnHelpInfo(HELPINFO* info);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnShowWindow(BOOL show, UINT status);
    void OnCaptureChanged(CWnd* wnd);
    void OnEnable(BOOL enable);
    void OnContextMenu(CWnd* wnd, CPoint pos);
    // Unlike in the button handlers, pt is in screen coordinates: use ScreenToClient before
    // hit-testing. Fine wheels may send deltas smaller than 120, so add them up before counting
    // notches.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);

    // Null until a window procedure has been replaced. Without it the messages this object does
    // not handle could not reach the control's built-in behaviour.
    WNDPROC m_pfnSuper = nullptr;  // the window's own procedure before this object took it

    DECLARE_MESSAGE_MAP()
};

// The next window made on this thread is tied to the object from its
// first message on (what CreateEx does; for dialogs made by the manager).
void AfxHookWindowCreate(CWnd* wnd);
// Use it after a creation that may have made no window: a hook left behind would tie the object to
// whichever window the thread makes next.
void AfxUnhookWindowCreate();

// Walks from the message's window up to (and including) top, giving each
// object's PreTranslateMessage a turn.
BOOL WalkPreTranslateTree(HWND top, MSG* msg);

// ---- update UI -----------------------------------------------------------------------
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    // Plain members without a reset: an object used for several items in turn keeps the last
    // item's values until they are set again.
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    // Virtual, like SetCheck and SetText, so that a handler can use the same calls whatever kind
    // of item is behind the CCmdUI.
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(LPCSTR text);
    // Asks the target; without an update handler, a command with no handler
    // is disabled when disableIfNoHandler is set.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// ---- controls ---------------------------------------------------------------------------
class CButton : public CWnd {
public:
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int c) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(c)); }
    // Keeps only the low byte, where the button type is: style 0x50010003 gives 0x03,
    // BS_AUTOCHECKBOX, without the general window style bits.
    UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFF); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
};
class CStatic : public CWnd {
public:
    // SS_BITMAP statics: the bitmap shown (the caller keeps ownership).
    HBITMAP SetBitmap(HBITMAP bitmap) {
        // The result is the bitmap shown before, or null. Whoever created that one must still
        // delete it, and the new one must live as long as it is shown.
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, 0 /* IMAGE_BITMAP */, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, 0 /* IMAGE_BITMAP */)); }
};
class CEdit : public CWnd {
public:
    // In Win32 0 does not forbid input; it sets the limit to the control's maximum.
    void LimitText(int n = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(n)); }
    // The third argument is accepted but ignored. (0, -1) selects all the text and a start of -1
    // removes the selection.
    void SetSel(int start, int end, BOOL = FALSE) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void GetSel(int& start, int& end) const {
        DWORD s = 0, e = 0;
        // Asks for the positions through pointers because the message's packed return value has
        // only 16 bits for each, too few beyond 65535. end is the position after the last selected
        // character, so start == end means no selection.
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    BOOL GetModify() const { return SendMessage(EM_GETMODIFY) ? TRUE : FALSE; }
    void SetModify(BOOL m = TRUE) { SendMessage(EM_SETMODIFY, static_cast<WPARAM>(m)); }
    // EM_LINELENGTH reads its argument as a character index within the line, not as a line number.
    // With -1 it counts the unselected characters on the lines that hold the selection.
    int LineLength(int line = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(line))); }
    // The 0 in wParam means that the replacement cannot be undone. With nothing selected the text
    // goes in at the caret.
    void ReplaceSel(LPCSTR text) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
    BOOL SetReadOnly(BOOL ro = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(ro))); }
};
class CListBox : public CWnd {
public:
    // Returns the index the text received, which in a sorted list need not be the last, or a
    // negative value on failure.
    int AddString(LPCSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    // Index -1 appends. The text goes exactly where asked, even in a list with the sort style.
    int InsertString(int i, LPCSTR s) { return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s))); }
    // Later entries move down by one, so delete from the highest index when removing several.
    // Returns the number of entries left, or -1 for a bad index.
    int DeleteString(UINT i) { return static_cast<int>(SendMessage(LB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // -1 clears the selection, and the result is then -1 although nothing failed. No LBN_SELCHANGE
    // is sent for a change made this way, so update dependent controls yourself.
    int SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
    // No buffer size is passed, so buf must have room for GetTextLen(i) + 1 characters; check the
    // index first.
    int GetText(int i, char* buf) const { return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf))); }
    void GetText(int i, CString& s) const;
    int GetTextLen(int i) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i))); }
    // The search begins after start and wraps round; -1 searches from the first entry. The whole
    // text must match, without regard to letter case, and -1 means not found.
    int FindStringExact(int start, LPCSTR s) const {
        return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
    }
};
class CComboBox : public CWnd {
public:
    int AddString(LPCSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // -1 clears the selection. As with the list box, the parent is not sent a selection change for
    // it.
    int SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int InsertString(int i, LPCSTR s) {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
    }
    int DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
    // The first entry after start beginning with s, letter case folded.
    int FindString(int start, LPCSTR s) const {
        // A start of -1 becomes a WPARAM with all bits set, which Win32 takes as a search from the
        // first entry. The search wraps round at the end.
        return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(static_cast<std::intptr_t>(start)), reinterpret_cast<LPARAM>(s)));
    }
    int FindStringExact(int start, LPCSTR s) const {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<std::intptr_t>(start)), reinterpret_cast<LPARAM>(s)));
    }
    // Matches the beginning of an entry as FindString does and also selects it; when nothing
    // matches, the selection stays and the result is -1.
    int SelectString(int start, LPCSTR s) {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(static_cast<std::intptr_t>(start)), reinterpret_cast<LPARAM>(s)));
    }
    // As in the list box, buf must hold GetLBTextLen(i) + 1 characters, since no size goes along.
    int GetLBText(int i, LPSTR buf) const {
        return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf)));
    }
    void GetLBText(int i, CString& s) const;
    int GetLBTextLen(int i) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i))); }
    // The value is only stored. If it is a pointer, the caller must free what it points to before
    // the entry is deleted or the list is reset.
    int SetItemData(int i, std::uintptr_t data) {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(data)));
    }
    // A bad index gives CB_ERR, all bits set after the cast, which cannot be told from a stored
    // value of -1.
    std::uintptr_t GetItemData(int i) const { return static_cast<std::uintptr_t>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }
    int SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
    int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
    void LimitText(int n) { SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(n)); }
};
class CScrollBar : public CWnd {
public:
    // SB_CTL says that the handle is the scroll bar itself, not a window that has one. These forms
    // without a bar argument hide the CWnd functions of the same names.
    int GetScrollPos() const { return ::win::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::win::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    void GetScrollRange(int* min, int* max) const { ::win::GetScrollRange(m_hWnd, SB_CTL, min, max); }
    void SetScrollRange(int min, int max, BOOL redraw = TRUE) { ::win::SetScrollRange(m_hWnd, SB_CTL, min, max, redraw); }
};

}  // namespace win
