// Qt 6 backend of the window layer. Qt shows the windows and delivers
// input; every input event becomes a message in the layer's queue in
// arrival order and is eaten here, and a control gets the original event
// back only when its message is dispatched to it (ReplayInput). With no
// display the offscreen platform is chosen, so programs and tests run
// headless with the same code.
#include "platform/win/detail/QtBridge.h"

#include <cstdlib>
#include <deque>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include "platform/core/RuntimeDir.h"
#include "platform/win/front/MessageBoxFront.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/detail/Objects.h"

namespace win::detail {

// An empty title would be replaced by the program's name on the screen (Qt
// falls back to it): a window without a title shows a blank one.
static QString NativeTitle(const std::string& text) {
    return text.empty() ? QStringLiteral(" ") : QString::fromStdString(text);
}

void FreeGraveyardNow();

namespace {

QApplication* g_app = nullptr;
QTimer* g_wakeTimer = nullptr;
thread_local bool t_replaying = false;
POINT g_cursorPos{0, 0};
// The window whose activation the layer has asked Qt for and Qt has not
// yet reported. At most one request is on its way: Qt reports activations
// in the order they were asked for, so with several queued an older one
// would arrive after the newest was answered and look like the user's
// doing, and following it would ask again (a flip that can feed itself).
// The newest wish goes to Qt when the request on its way is answered.
HWND g_pendingActivation = nullptr;
std::uint64_t g_pendingSince = 0;
// A request Qt drops (the desktop refused it, or the window was already
// Qt's active one when the request was read) is given up after this long.
constexpr std::uint64_t kActivationAnswerMs = 250;
QFont g_guiFont;

const char* const kFrameProp = "win_frame";
const char* const kClientProp = "win_client";

// Stored input events, looked up by the token in MSG::lPrivate. A bounded
// ring: a message the program drops (an Esc poll) lets its event expire.
struct StoredEvent {
    DWORD token = 0;
    QPointer<QWidget> receiver;
    std::unique_ptr<QEvent> event;
};
std::deque<StoredEvent> g_events;
DWORD g_nextToken = 1;
constexpr std::size_t kMaxStoredEvents = 512;

std::vector<QPointer<QWidget>>& DeadWidgets() {
    static auto* v = new std::vector<QPointer<QWidget>>();
    return *v;
}

WindowRec* RecOf(QWidget* w) {
    if (auto* c = dynamic_cast<ClientArea*>(w)) return c->rec;
    if (auto* f = dynamic_cast<WinWidget*>(w)) return f->rec;
    const QVariant v = w->property(kClientProp);
    if (v.isValid()) return FromHandle(reinterpret_cast<HWND>(v.value<qulonglong>()));
    return nullptr;
}

// Walks up from a Qt widget to the window it belongs to; client tells
// whether it was reached through its client area (true) or its frame.
WindowRec* OwnerWindow(QWidget* w, bool* client) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (p->property(kClientProp).isValid() || dynamic_cast<ClientArea*>(p)) {
            *client = true;
            return RecOf(p);
        }
        if (dynamic_cast<WinWidget*>(p)) {
            *client = false;
            return static_cast<WinWidget*>(p)->rec;
        }
    }
    return nullptr;
}

bool EnabledChain(WindowRec* w) {
    for (WindowRec* a = w; a; a = a->IsChild() ? a->parent : nullptr)
        if (!a->enabled) return false;
    return true;
}

WindowRec* TopRec(WindowRec* w) {
    while (w && w->IsChild() && w->parent) w = w->parent;
    return w;
}

UINT QtKeyToVk(int key, Qt::KeyboardModifiers mods) {
    const bool keypad = mods & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0) : static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Help: return VK_HELP;
    // Shifted symbols arrive as their own keys; the system names the key
    // they sit on (US layout).
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: return 0;
    }
}

bool ExtendedKey(UINT vk) {
    switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE: case VK_DIVIDE:
        return true;
    default:
        return false;
    }
}

UINT MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    UINT k = 0;
    if (b & Qt::LeftButton) k |= MK_LBUTTON;
    if (b & Qt::RightButton) k |= MK_RBUTTON;
    if (b & Qt::MiddleButton) k |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// Brings Qt's active window to the layer's when no request is on its way.
void FollowActiveWindow() {
    if (WindowRec* a = FromHandle(GetActiveWindow())) ActivateWidget(a);
}

class InputFilter final : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    bool Key(QWidget* w, QKeyEvent* e);
    bool Mouse(QWidget* w, QMouseEvent* e);
    bool NonClient(WindowRec* owner, QWidget* w, QMouseEvent* e);
    bool Wheel(QWidget* w, QWheelEvent* e);
};

// A widget inside a Qt pop-up: a drop-down list or an open menu.
bool IsPopup(QWidget* w) { return w->window() && w->window()->windowType() == Qt::Popup; }

bool InputFilter::eventFilter(QObject* obj, QEvent* e) {
    if (t_replaying) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    switch (e->type()) {
    case QEvent::ShortcutOverride: {
        // Keys for the layer's windows are the program's: no Qt shortcut
        // (a menu bar's mnemonic) takes them before the queue does. An open
        // drop-down list is Qt's: it picks on Return as its override.
        if (IsPopup(w)) return false;
        bool client = false;
        if (OwnerWindow(w, &client) && (client || dynamic_cast<WinWidget*>(w))) {
            e->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return Key(w, static_cast<QKeyEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return Mouse(w, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
        return Wheel(w, static_cast<QWheelEvent*>(e));
    case QEvent::WindowActivate:
        // Qt passes a window's activation on to every widget inside it; only
        // the top-level window's own event says anything.
        if (auto* f = dynamic_cast<WinWidget*>(w)) {
            if (!f->rec || f->rec->IsChild()) return false;
            // A window disabled by a modal box or dialog hands the activation
            // on to that box, which comes to the front: the user who clicks
            // the dialog, or a menu that closes over it, leaves the keys
            // with what the program waits for.
            if (f->rec->visible && !f->rec->destroying && !EnabledChain(f->rec)) {
                const HWND holder = ModalOwner(f->rec->hwnd);
                if (WindowRec* h = holder != f->rec->hwnd ? FromHandle(holder) : nullptr; h && h->widget && h->visible) {
                    // A display without windows to stack (offscreen) has
                    // nothing to raise, and says so on stderr.
                    if (QGuiApplication::platformName() != QLatin1String("offscreen")) h->widget->raise();
                    g_pendingActivation = holder;
                    g_pendingSince = MonotonicMs();
                    h->widget->activateWindow();
                    return false;
                }
            }
            // Qt reporting the activation the layer asked for is no news, nor
            // is another window's while that request is on its way (Qt's own
            // activation of a window it shows); only the desktop's change of
            // window with no request pending is the user's.
            if (g_pendingActivation) {
                if (f->rec->hwnd == g_pendingActivation) {
                    g_pendingActivation = nullptr;
                    FollowActiveWindow();
                }
                return false;
            }
            if (f->rec->visible && GetActiveWindow() != f->rec->hwnd && EnabledChain(f->rec) && !f->rec->destroying)
                SetActiveWindow(f->rec->hwnd);
        }
        return false;
    default:
        return false;
    }
}

bool InputFilter::Key(QWidget* w, QKeyEvent* e) {
    const UINT vk = QtKeyToVk(e->key(), e->modifiers());
    const bool down = e->type() == QEvent::KeyPress;
    bool client = false;
    WindowRec* owner = OwnerWindow(w, &client);
    // Keys for a frame's own parts (an open menu) stay Qt's, and so do those
    // for an open drop-down list: Esc or Return closes the list, not the
    // dialog around it, as a dropped list takes every key on the system.
    // The keyboard's state follows them all the same: an Alt released over
    // an open menu is up for the clicks that follow.
    if (!owner || (!client && !dynamic_cast<WinWidget*>(w)) || IsPopup(w)) {
        if (vk && !(e->isAutoRepeat() && !down)) NoteKeyOutsideQueue(vk, down);
        return false;
    }
    if (vk) SetKeyDown(vk, down);
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    WindowRec* t = FromHandle(target);
    if (!t) t = TopRec(owner);
    if (!t || !vk) return true;
    const bool alt = (e->modifiers() & Qt::AltModifier) || vk == VK_MENU;
    const bool sys = alt || vk == VK_F10;
    MSG m;
    m.hwnd = t->hwnd;
    m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = vk;
    DWORD hi = (static_cast<DWORD>(e->nativeScanCode()) & 0xFF);
    if (ExtendedKey(vk)) hi |= KF_EXTENDED;
    if (alt) hi |= KF_ALTDOWN;
    if (!down || e->isAutoRepeat()) hi |= KF_REPEAT;
    if (!down) hi |= KF_UP;
    m.lParam = static_cast<LONG>(MAKELONG(1, static_cast<WORD>(hi)));
    m.time = static_cast<DWORD>(MonotonicMs());
    m.pt = g_cursorPos;
    m.lPrivate = StoreInputEvent(w, e);
    EnqueueInput(m);
    return true;
}

// A child's caption being dragged (DefWindowProc of a caption click
// started it): moves go to the window, not the queue.
struct CaptionDragState {
    HWND hwnd = nullptr;
    QPoint start;
    POINT origin;
} g_drag;

bool CaptionDrag(QMouseEvent* e) {
    if (!g_drag.hwnd) return false;
    if (!IsWindow(g_drag.hwnd) || e->type() == QEvent::MouseButtonRelease || !(e->buttons() & Qt::LeftButton)) {
        g_drag.hwnd = nullptr;
        return e->type() == QEvent::MouseButtonRelease;
    }
    if (e->type() != QEvent::MouseMove) return false;
    const QPoint d = e->globalPosition().toPoint() - g_drag.start;
    SetWindowPos(g_drag.hwnd, nullptr, g_drag.origin.x + d.x(), g_drag.origin.y + d.y(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Which of the layer's own frame parts a widget is; HTNOWHERE for parts
// that stay Qt's (scroll bars, an open menu).
UINT HitPart(WindowRec* owner, QWidget* w) {
    WinWidget* ww = owner->widget;
    if (!ww || w->window() != ww->window()) return HTNOWHERE;
    if (ww->menuBar && (w == ww->menuBar || ww->menuBar->isAncestorOf(w))) return HTMENU;
    if (ww->caption && (w == ww->caption || ww->caption->isAncestorOf(w)))
        return w->objectName() == QLatin1String("win_close") ? HTCLOSE : HTCAPTION;
    return HTNOWHERE;
}

// A button on the menu bar, a caption or its close box becomes a non-client
// message in the queue, in order with everything else; DefWindowProc then
// opens the menu, moves or closes. A program that removes the message
// (polling for a stop request) has taken the click.
bool InputFilter::NonClient(WindowRec* owner, QWidget* w, QMouseEvent* e) {
    const UINT hit = HitPart(owner, w);
    if (hit == HTNOWHERE) return false;
    UINT msg = 0;
    const bool up = e->type() == QEvent::MouseButtonRelease;
    const bool dbl = e->type() == QEvent::MouseButtonDblClick;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        switch (e->button()) {
        case Qt::LeftButton: msg = up ? WM_NCLBUTTONUP : (dbl ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN); break;
        case Qt::RightButton: msg = up ? WM_NCRBUTTONUP : (dbl ? WM_NCRBUTTONDBLCLK : WM_NCRBUTTONDOWN); break;
        case Qt::MiddleButton: msg = up ? WM_NCMBUTTONUP : (dbl ? WM_NCMBUTTONDBLCLK : WM_NCMBUTTONDOWN); break;
        default: return true;
        }
        break;
    default:
        return false;  // hovering the menu bar stays Qt's
    }
    const QPoint global = e->globalPosition().toPoint();
    MSG m;
    m.hwnd = owner->hwnd;
    m.message = msg;
    m.wParam = hit;
    m.lParam = MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()));
    m.time = static_cast<DWORD>(MonotonicMs());
    m.pt = POINT{global.x(), global.y()};
    m.lPrivate = StoreInputEvent(w, e);
    EnqueueInput(m);
    return true;
}

bool InputFilter::Mouse(QWidget* w, QMouseEvent* e) {
    bool client = false;
    WindowRec* owner = OwnerWindow(w, &client);
    if (!owner) return false;
    const QPoint global = e->globalPosition().toPoint();
    g_cursorPos = POINT{global.x(), global.y()};
    WindowRec* top = TopRec(owner);
    if (CaptionDrag(e)) return true;
    if (!EnabledChain(owner) || (top && !top->enabled)) return true;  // disabled windows get no mouse input
    if (!client) return NonClient(owner, w, e);
    const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    if (press) g_pendingActivation = nullptr;  // the user acts: activation follows the click
    WindowRec* target = owner;
    if (HWND cap = GetCapture()) {
        if (WindowRec* c = FromHandle(cap)) target = c;
    }
    if (press) {
        if (e->button() == Qt::LeftButton) SetKeyDown(VK_LBUTTON, true);
        if (e->button() == Qt::RightButton) SetKeyDown(VK_RBUTTON, true);
        if (e->button() == Qt::MiddleButton) SetKeyDown(VK_MBUTTON, true);
    } else if (e->type() == QEvent::MouseButtonRelease) {
        if (e->button() == Qt::LeftButton) SetKeyDown(VK_LBUTTON, false);
        if (e->button() == Qt::RightButton) SetKeyDown(VK_RBUTTON, false);
        if (e->button() == Qt::MiddleButton) SetKeyDown(VK_MBUTTON, false);
    }
    UINT msg = WM_MOUSEMOVE;
    const bool dbl = e->type() == QEvent::MouseButtonDblClick && (target->cls->style & CS_DBLCLKS);
    if (e->type() != QEvent::MouseMove) {
        const bool up = e->type() == QEvent::MouseButtonRelease;
        switch (e->button()) {
        case Qt::LeftButton: msg = up ? WM_LBUTTONUP : (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN); break;
        case Qt::RightButton: msg = up ? WM_RBUTTONUP : (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN); break;
        case Qt::MiddleButton: msg = up ? WM_MBUTTONUP : (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN); break;
        default: return true;
        }
    }
    QWidget* targetClient = ClientWidget(target);
    const QPoint local = targetClient ? targetClient->mapFromGlobal(global) : e->position().toPoint();
    NoteMouseWindow(target);
    // Activation and the cursor are settled while the input is taken, before
    // the button message is read, as the system does.
    if (press && top && GetActiveWindow() != top->hwnd) {
        if (target->IsChild()) SendMessage(target->hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->hwnd),
                                           MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
        SetActiveWindow(top->hwnd);
    } else if (press && target->IsChild()) {
        SendMessage(target->hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top ? top->hwnd : nullptr),
                    MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
    }
    if (!IsWindow(target->hwnd)) return true;
    if (!GetCapture()) SendMessage(target->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->hwnd), MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
    if (!IsWindow(target->hwnd)) return true;
    MSG m;
    m.hwnd = target->hwnd;
    m.message = msg;
    m.wParam = MouseKeys(e->buttons(), e->modifiers());
    m.lParam = MAKELPARAM(static_cast<WORD>(local.x()), static_cast<WORD>(local.y()));
    m.time = static_cast<DWORD>(MonotonicMs());
    m.pt = g_cursorPos;
    m.lPrivate = target == owner ? StoreInputEvent(w, e) : 0;
    EnqueueInput(m);
    return true;
}

bool InputFilter::Wheel(QWidget* w, QWheelEvent* e) {
    bool client = false;
    WindowRec* owner = OwnerWindow(w, &client);
    if (!owner) return false;
    if (!client || !EnabledChain(owner)) return true;
    HWND target = GetFocus() ? GetFocus() : owner->hwnd;
    const QPoint global = e->globalPosition().toPoint();
    MSG m;
    m.hwnd = target;
    m.message = WM_MOUSEWHEEL;
    m.wParam = MAKEWPARAM(static_cast<WORD>(MouseKeys(e->buttons(), e->modifiers())),
                          static_cast<WORD>(static_cast<short>(e->angleDelta().y())));
    m.lParam = MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()));
    m.time = static_cast<DWORD>(MonotonicMs());
    m.pt = POINT{global.x(), global.y()};
    EnqueueInput(m);
    return true;
}

InputFilter* g_filter = nullptr;

std::string FontFolder() {
    if (const char* d = std::getenv("KORVEN_FONT_DIR"); d && *d) return d;
    return "/usr/share/fonts/truetype/dejavu";
}

}  // namespace

// ---- set-up and pumping -------------------------------------------------------

bool UiReady() { return g_app != nullptr; }

QFont DefaultGuiFont() {
    EnsureUi();
    return g_guiFont;
}

QFont FixedFont() {
    EnsureUi();
    static const QFont fixed = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(FontFolder() + "/DejaVuSansMono.ttf"));
        QString family = "DejaVu Sans Mono";
        if (id >= 0) {
            const QStringList fams = QFontDatabase::applicationFontFamilies(id);
            if (!fams.isEmpty()) family = fams.front();
        }
        QFont f(family);
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(13);
        f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
        return f;
    }();
    return fixed;
}

const void* LeakSuppressionsAnchor();

// Every module whose windows run on this backend shows its message boxes
// through its own layer.
const plat::MessageBoxLayer kMessageBoxLayer(&ShowMessageBox);

void EnsureUi() {
    if (g_app) return;
    static const void* volatile keep = LeakSuppressionsAnchor();
    (void)keep;
    if (QCoreApplication::instance()) {
        g_app = qobject_cast<QApplication*>(QCoreApplication::instance());
        PLAT_ASSERT_MSG(g_app != nullptr, "the window layer needs a QApplication, not a core application");
    } else {
        // Without a display the offscreen platform keeps every window
        // working, invisible; tests rely on it.
        if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt warns on every start without a runtime folder.
        plat::EnsureRuntimeDir();
        static int argc = 1;
        static char name[] = "korven";
        static char* argv[] = {name, nullptr};
        g_app = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // The bundled font, loaded by file so that text metrics do not depend on
    // what the machine's font matching would pick.
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(FontFolder() + "/DejaVuSans.ttf"));
    QFontDatabase::addApplicationFont(QString::fromStdString(FontFolder() + "/DejaVuSans-Bold.ttf"));
    QString family = "DejaVu Sans";
    if (id >= 0) {
        const QStringList fams = QFontDatabase::applicationFontFamilies(id);
        if (!fams.isEmpty()) family = fams.front();
    }
    g_guiFont = QFont(family);
    g_guiFont.setPixelSize(12);
    g_guiFont.setStyleStrategy(QFont::NoFontMerging);
    QApplication::setFont(g_guiFont);
    g_filter = new InputFilter;
    g_app->installEventFilter(g_filter);
    g_wakeTimer = new QTimer;
    g_wakeTimer->setSingleShot(true);
    QObject::connect(g_wakeTimer, &QTimer::timeout, [] {});
    CurrentQueue().ui = true;
    EnsurePeerListener();
}

void PumpUi(bool wait, int timeoutMs) {
    if (!g_app) return;
    // A replayed click can start a modal loop (a button that opens a box):
    // what arrives while that loop waits is new input, the queue's like any
    // other, not part of the replay.
    struct NotReplaying {
        bool was = t_replaying;
        NotReplaying() { t_replaying = false; }
        ~NotReplaying() { t_replaying = was; }
    } notReplaying;
    if (wait) {
        if (timeoutMs >= 0) g_wakeTimer->start(timeoutMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (timeoutMs >= 0) g_wakeTimer->stop();
    } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // A request Qt answered without a report (its window was already
    // active), or one it dropped, no longer holds back the next.
    if (g_pendingActivation) {
        WindowRec* p = FromHandle(g_pendingActivation);
        if (!p || (p->widget && p->widget->isActiveWindow()) || MonotonicMs() - g_pendingSince >= kActivationAnswerMs) {
            g_pendingActivation = nullptr;
            FollowActiveWindow();
        }
    }
}

void WakeUi() {
    if (!g_app) return;
    if (auto* d = QAbstractEventDispatcher::instance(g_app->thread())) d->wakeUp();
}

bool Replaying() { return t_replaying; }

void StartCaptionDrag(HWND hwnd, POINT screen) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return;
    g_drag.hwnd = hwnd;
    g_drag.start = QPoint(screen.x, screen.y);
    g_drag.origin = POINT{w->rect.left, w->rect.top};
}

void ReplayEvent(QWidget* target, QEvent* e) {
    if (!target || !e) return;
    const bool was = t_replaying;
    t_replaying = true;
    QCoreApplication::sendEvent(target, e);
    t_replaying = was;
}

DWORD StoreInputEvent(QWidget* receiver, const QEvent* e) {
    StoredEvent s;
    s.token = g_nextToken++;
    if (g_nextToken == 0) g_nextToken = 1;
    s.receiver = receiver;
    s.event.reset(e->clone());
    g_events.push_back(std::move(s));
    while (g_events.size() > kMaxStoredEvents) g_events.pop_front();
    return g_events.back().token;
}

namespace {
StoredEvent* FindEvent(DWORD token) {
    for (auto it = g_events.rbegin(); it != g_events.rend(); ++it)
        if (it->token == token) return &*it;
    return nullptr;
}
}  // namespace

bool HasInputEvent(DWORD token) { return token && FindEvent(token) != nullptr; }

bool ReplayInput(WindowRec* w, DWORD token) {
    StoredEvent* s = token ? FindEvent(token) : nullptr;
    if (!s || !s->event) return false;
    // A key goes to the control its message was for (the focus may have
    // moved since the key arrived); a click to the widget it landed on.
    QPointer<QWidget> receiver = s->receiver;
    const QEvent::Type t = s->event->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && w) {
        if (QWidget* c = ControlWidget(w)) receiver = c;
    }
    if (!receiver) return false;
    std::unique_ptr<QEvent> ev(s->event->clone());
    const bool was = t_replaying;
    t_replaying = true;
    QCoreApplication::sendEvent(receiver.data(), ev.get());
    t_replaying = was;
    return true;
}

char InputEventChar(DWORD token, bool* known) {
    *known = false;
    StoredEvent* s = FindEvent(token);
    if (!s || !s->event) return 0;
    if (s->event->type() != QEvent::KeyPress) return 0;
    auto* k = static_cast<QKeyEvent*>(s->event.get());
    const QString t = k->text();
    *known = true;
    if (t.isEmpty()) return 0;
    const char16_t c = t.at(0).unicode();
    return c < 256 ? static_cast<char>(c) : '?';
}

void DeferWidgetDelete(QWidget* w) {
    if (!w) return;
    w->hide();
    DeadWidgets().emplace_back(w);
}

void FreeWidgets() {
    std::vector<QPointer<QWidget>> dead;
    dead.swap(DeadWidgets());
    for (auto& p : dead)
        if (p) delete p.data();
}

// ---- widgets -------------------------------------------------------------------

ClientArea::ClientArea(WindowRec* r, QWidget* parent) : QWidget(parent), rec(r) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::paintEvent(QPaintEvent*) {
    if (!rec) return;
    QPainter p(this);
    p.drawImage(0, 0, rec->image);
}

WinWidget::WinWidget(WindowRec* r, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), rec(r) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    if (rec->kind != ControlKind::None) {
        client = CreateControlWidget(rec, this);
    } else {
        client = new ClientArea(rec, this);
    }
    client->setProperty(kClientProp, QVariant::fromValue<qulonglong>(reinterpret_cast<qulonglong>(rec->hwnd)));
    if (rec->IsChild() && (rec->style & WS_CAPTION) == WS_CAPTION) {
        // A child window is never the active window: its caption starts
        // drawn inactive, until its program highlights it (FlashWindow).
        rec->captionDrawnActive = false;
        caption = new QWidget(this);
        caption->setAutoFillBackground(true);
        QPalette pal = caption->palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        pal.setColor(QPalette::WindowText, QColor(212, 208, 200));
        caption->setPalette(pal);
        auto* lay = new QHBoxLayout(caption);
        lay->setContentsMargins(4, 0, 1, 0);
        lay->setSpacing(2);
        captionText = new QLabel(QString::fromStdString(rec->text), caption);
        lay->addWidget(captionText, 1);
        if (rec->style & WS_SYSMENU) {
            auto* close = new QToolButton(caption);
            close->setText(QStringLiteral("\u00D7"));
            close->setObjectName("win_close");
            close->setFixedSize(kCaptionHeight - 2, kCaptionHeight - 2);
            close->setFocusPolicy(Qt::NoFocus);
            HWND h = rec->hwnd;
            QObject::connect(close, &QToolButton::clicked, [h] { PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0); });
            lay->addWidget(close);
        }
    }
    if (!rec->IsChild()) setWindowTitle(NativeTitle(rec->text));
    Layout();
}

WinWidget::~WinWidget() = default;

void SyncCaption(WindowRec* w) {
    if (!w->widget || !w->widget->caption) return;
    QPalette pal = w->widget->caption->palette();
    pal.setColor(QPalette::Window, w->captionDrawnActive ? QColor(0, 0, 128) : QColor(128, 128, 128));
    pal.setColor(QPalette::WindowText, w->captionDrawnActive ? QColor(255, 255, 255) : QColor(212, 208, 200));
    w->widget->caption->setPalette(pal);
    w->widget->captionText->setPalette(pal);
    w->widget->caption->update();
}

void WinWidget::Layout() {
    if (!rec) return;
    const Insets in = NonClientInsets(rec);
    const int w = rec->rect.right - rec->rect.left;
    const int h = rec->rect.bottom - rec->rect.top;
    if (menuBar) menuBar->setGeometry(0, 0, w, MenuBarHeight(rec));
    if (caption) {
        // A style changed after creation takes the title bar away, or
        // gives it back, as the client area's insets do.
        const bool shown = (rec->style & WS_CAPTION) == WS_CAPTION;
        const int b = in.left;
        caption->setGeometry(b, b, std::max(0, w - 2 * b), kCaptionHeight);
        caption->setVisible(shown);
    }
    const int cw = std::max(0, w - in.left - in.right);
    const int ch = std::max(0, h - in.top - in.bottom);
    client->setGeometry(in.left, in.top, cw, ch);
    if (rec->style & WS_VSCROLL) {
        if (!vbar) SyncScrollBars(rec);
        if (vbar) vbar->setGeometry(in.left + cw, in.top, kScrollBarSize, ch);
    }
    if (rec->style & WS_HSCROLL) {
        if (!hbar) SyncScrollBars(rec);
        if (hbar) hbar->setGeometry(in.left, in.top + ch, cw, kScrollBarSize);
    }
    if (vbar) vbar->setVisible((rec->style & WS_VSCROLL) != 0);
    if (hbar) hbar->setVisible((rec->style & WS_HSCROLL) != 0);
}

void WinWidget::paintEvent(QPaintEvent*) {
    if (!rec || !rec->IsChild()) return;
    const Insets in = NonClientInsets(rec);
    if (in.left == 0 && in.top == 0) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    p.setPen(QColor(64, 64, 64));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void WinWidget::closeEvent(QCloseEvent* e) {
    // The close box asks the program, which decides (WM_CLOSE through the
    // system command); Qt never closes a window by itself.
    e->ignore();
    if (rec && !rec->destroying && EnabledChain(rec)) PostMessage(rec->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WinWidget::resizeEvent(QResizeEvent*) {
    if (syncing || !rec || rec->IsChild()) {
        Layout();
        return;
    }
    // The user resized a top-level window.
    const QRect g = geometry();
    if (g.width() != rec->rect.right - rec->rect.left || g.height() != rec->rect.bottom - rec->rect.top)
        SetWindowPos(rec->hwnd, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    Layout();
}

void WinWidget::moveEvent(QMoveEvent*) {
    if (syncing || !rec || rec->IsChild()) return;
    const QRect g = geometry();
    if (g.x() != rec->rect.left || g.y() != rec->rect.top)
        SetWindowPos(rec->hwnd, nullptr, g.x(), g.y(), 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

QWidget* ClientWidget(WindowRec* w) { return w && w->widget ? w->widget->client : nullptr; }
QWidget* ControlWidget(WindowRec* w) {
    return w && w->widget && w->kind != ControlKind::None ? w->widget->client : nullptr;
}

namespace {

// On a desktop the window manager decorates top-level windows itself.
bool ManagedDesktop() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// A top-level window placed by its program: the position is the frame's,
// as the program means it, so the manager's title bar and borders land on
// the screen (a window at 0,0 shows its title bar). Until the window is
// shown its frame is unknown and the manager puts it there; afterwards the
// client area follows, and the layer learns where from Qt's move event.
void PlaceTopLevel(WinWidget* ww, const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (!ww->testAttribute(Qt::WA_WState_Created)) {
        ww->resize(width, height);
        ww->move(r.left, r.top);
        return;
    }
    // A shown window the program moves is placed by its frame too (a window
    // moved to 0,0 after it was shown keeps its title bar on the screen).
    // Where the client area already is inside a known frame, the place is
    // the one Qt reported back: only the size may change.
    const QRect g = ww->geometry();
    const bool reported = ww->frameGeometry() != g && g.x() == r.left && g.y() == r.top;
    if (ManagedDesktop() && !reported) {
        ww->resize(width, height);
        if (QWindow* h = ww->windowHandle())
            h->setFramePosition(QPoint(r.left, r.top));
        else
            ww->move(r.left, r.top);
        return;
    }
    ww->setGeometry(r.left, r.top, width, height);
}

// A window as large as the screen (or larger) cannot show its frame there
// too: the manager maximises it into the room it leaves.
bool CoversScreen(const WindowRec* w) {
    const QSize s = ScreenSize();
    return w->rect.right - w->rect.left >= s.width() && w->rect.bottom - w->rect.top >= s.height();
}

}  // namespace

void CreateWidget(WindowRec* w) {
    QWidget* parent = nullptr;
    Qt::WindowFlags flags;
    if (w->IsChild()) {
        parent = ClientWidget(w->parent);
    } else {
        parent = w->owner && w->owner->widget ? w->owner->widget : nullptr;
        flags = parent ? Qt::Dialog : Qt::Window;
    }
    auto* ww = new WinWidget(w, parent, flags);
    w->widget = ww;
    ww->syncing = true;
    if (w->IsChild())
        ww->setGeometry(w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    else
        PlaceTopLevel(ww, w->rect);
    ww->syncing = false;
    ww->Layout();
    if (w->menu) SyncMenuBar(w);
    ww->setVisible(false);
}

void DestroyWidget(WindowRec* w) {
    if (!w->widget) return;
    // The widget may be inside one of its own event handlers right now:
    // detach it from the record and delete it when no handler runs.
    std::function<void(WindowRec*)> detach = [&](WindowRec* r) {
        if (r->widget) {
            r->widget->rec = nullptr;
            if (auto* c = dynamic_cast<ClientArea*>(r->widget->client)) c->rec = nullptr;
        }
        for (WindowRec* c : r->children) detach(c);
    };
    detach(w);
    DeferWidgetDelete(w->widget);
    w->widget = nullptr;
}

void SyncGeometry(WindowRec* w) {
    if (!w->widget) return;
    w->widget->syncing = true;
    if (w->IsChild())
        w->widget->setGeometry(w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    else if (!(ManagedDesktop() && w->widget->isMaximized()))
        PlaceTopLevel(w->widget, w->rect);
    // A maximised window's place is the manager's; its moves and resizes
    // come back to the layer as Qt's events.
    w->widget->syncing = false;
    w->widget->Layout();
}

void SyncVisibility(WindowRec* w) {
    if (!w->widget) return;
    if (!w->visible) {
        w->widget->hide();
        return;
    }
    if (w->IsChild()) {
        w->widget->show();
        return;
    }
    if (w->minimized)
        w->widget->showMinimized();
    else if (ManagedDesktop() && (w->maximized || (!w->widget->isVisible() && CoversScreen(w))))
        w->widget->showMaximized();
    else
        w->widget->show();
}

void SyncEnabled(WindowRec* w) {
    if (w->kind != ControlKind::None) ControlEnabledChanged(w);
}

void SyncText(WindowRec* w) {
    if (!w->widget) return;
    if (w->kind != ControlKind::None) {
        ControlTextChanged(w);
        return;
    }
    if (!w->IsChild())
        w->widget->setWindowTitle(NativeTitle(w->text));
    else if (w->widget->captionText)
        w->widget->captionText->setText(QString::fromStdString(w->text));
}

void SyncMenuBar(WindowRec* w) {
    if (!w->widget) return;
    WinWidget* ww = w->widget;
    if (!w->menu) {
        if (ww->menuBar) {
            DeferWidgetDelete(ww->menuBar);
            ww->menuBar = nullptr;
        }
        return;
    }
    if (!ww->menuBar) {
        ww->menuBar = new QMenuBar(ww);
        ww->menuBar->setNativeMenuBar(false);
        ww->menuBar->show();
    }
    BuildMenuBar(ww->menuBar, w->menu, w->hwnd);
    ww->menuVersion = MenuVersion(w->menu);
    ww->Layout();
}

namespace {
UINT ScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}
}  // namespace

// A scroll bar that reports like the system's: it tells the owner what the
// user asked for and moves only when the program sets the position.
QScrollBar* MakeReportingBar(Qt::Orientation o, QWidget* parent, HWND notify, UINT msg, HWND control,
                             ScrollState* (*state)(HWND)) {
    auto* bar = new QScrollBar(o, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [=](int action) {
        ScrollState* s = state(control ? control : notify);
        if (!s) return;
        const int track = bar->sliderPosition();
        const UINT code = ScrollCode(action);
        bar->setSliderPosition(s->pos);
        PostMessage(notify, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(track)),
                    reinterpret_cast<LPARAM>(control));
        if (code != SB_THUMBTRACK)
            PostMessage(notify, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(control));
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, [=] {
        PostMessage(notify, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(bar->sliderPosition())),
                    reinterpret_cast<LPARAM>(control));
        PostMessage(notify, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(control));
    });
    return bar;
}

void SyncScrollBars(WindowRec* w) {
    if (!w->widget || w->kind != ControlKind::None) return;
    WinWidget* ww = w->widget;
    auto vstate = +[](HWND h) -> ScrollState* {
        WindowRec* r = FromHandle(h);
        return r ? &r->vscroll : nullptr;
    };
    auto hstate = +[](HWND h) -> ScrollState* {
        WindowRec* r = FromHandle(h);
        return r ? &r->hscroll : nullptr;
    };
    if ((w->style & WS_VSCROLL) && !ww->vbar) ww->vbar = MakeReportingBar(Qt::Vertical, ww, w->hwnd, WM_VSCROLL, nullptr, vstate);
    if ((w->style & WS_HSCROLL) && !ww->hbar) ww->hbar = MakeReportingBar(Qt::Horizontal, ww, w->hwnd, WM_HSCROLL, nullptr, hstate);
    for (auto [bar, s] : {std::pair{ww->vbar, &w->vscroll}, std::pair{ww->hbar, &w->hscroll}}) {
        if (!bar) continue;
        QSignalBlocker block(bar);
        bar->setRange(std::min(s->min, s->max), std::max(s->min, s->max));
        if (s->page) bar->setPageStep(static_cast<int>(s->page));
        bar->setSliderPosition(s->pos);
    }
}

void SyncCursor(WindowRec* w, HCURSOR cursor) {
    QWidget* c = ClientWidget(w);
    if (!c) return;
    if (!cursor) {
        c->setCursor(Qt::BlankCursor);
        return;
    }
    if (cursor->shape >= 0) {
        c->setCursor(static_cast<Qt::CursorShape>(cursor->shape));
    } else {
        c->setCursor(QCursor(QPixmap::fromImage(cursor->image), cursor->hotX, cursor->hotY));
    }
}

void FocusWidget(WindowRec* w) {
    if (!w->widget) return;
    QWidget* target = w->widget->client;
    if (!target || !target->isVisible()) return;
    target->setFocus(Qt::OtherFocusReason);
    // The style marks the control with the focus (a button's dotted frame,
    // a combo box's highlight) only in a window told that the focus moves
    // by keys; a dialog's controls always show where the focus is.
    if (w->kind != ControlKind::None) {
        target->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
        target->update();
    }
}

void ActivateWidget(WindowRec* w) {
    if (g_pendingActivation) {
        if (MonotonicMs() - g_pendingSince < kActivationAnswerMs) return;  // the answer brings the rest
        g_pendingActivation = nullptr;
    }
    if (!w->widget || !w->visible) return;
    if (w->widget->isActiveWindow()) return;
    g_pendingActivation = w->hwnd;
    g_pendingSince = MonotonicMs();
    w->widget->activateWindow();
}

void RaiseWidget(WindowRec* w) {
    if (w && w->widget) w->widget->raise();
}

void FlushImages() {
    ForEachWindow([](WindowRec* w) {
        if (!w->widget) return;
        if (w->imageDirty) {
            w->imageDirty = false;
            if (w->kind == ControlKind::None) w->widget->client->update();
        }
        if (w->menu && w->widget->menuVersion != MenuVersion(w->menu)) SyncMenuBar(w);
    });
}

QSize ScreenSize() {
    EnsureUi();
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
    return QSize(1024, 768);
}

void SetCursorPosUi(int x, int y) {
    g_cursorPos = POINT{x, y};
    if (QGuiApplication::platformName() != "offscreen") {
        // A real pointer moves, and its move arrives as input.
        QCursor::setPos(x, y);
        return;
    }
    // Headless there is no pointer: the window under the point (or the
    // capture) sees the move the system would send.
    HWND target = GetCapture();
    if (!target) target = WindowFromPoint(g_cursorPos);
    if (WindowRec* w = FromHandle(target)) {
        POINT p = g_cursorPos;
        ScreenToClient(w->hwnd, &p);
        MSG m;
        m.hwnd = w->hwnd;
        m.message = WM_MOUSEMOVE;
        m.wParam = 0;
        m.lParam = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
        m.time = static_cast<DWORD>(MonotonicMs());
        m.pt = g_cursorPos;
        EnqueueInput(m);
    }
}

POINT CursorPosUi() { return g_cursorPos; }

void ShowToolTipUi(WindowRec* w, QPoint clientPoint, const QString& text) {
    QWidget* c = ClientWidget(w);
    if (!c || QGuiApplication::platformName() == "offscreen") return;
    QToolTip::showText(c->mapToGlobal(clientPoint), text, c);
}

bool OpenMenuByMnemonic(WindowRec* w, char ch) {
    if (!w || !w->widget || !w->widget->menuBar) return false;
    const QChar want = QChar(ch).toUpper();
    for (QAction* a : w->widget->menuBar->actions()) {
        const QString t = a->text();
        const int amp = t.indexOf('&');
        if (amp < 0 || amp + 1 >= t.size() || t[amp + 1].toUpper() != want || !a->isEnabled()) continue;
        if (a->menu())
            w->widget->menuBar->setActiveAction(a);
        else
            a->trigger();
        return true;
    }
    return false;
}

QWidget* InputTargetWidget(WindowRec* w, QPoint clientPoint) {
    QWidget* c = ClientWidget(w);
    if (!c) return nullptr;
    QWidget* child = c->childAt(clientPoint);
    return child ? child : c;
}

}  // namespace win::detail
