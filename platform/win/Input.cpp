// Scripted input: Qt events handed to the widgets a user's input would reach.
#include "platform/win/Input.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

#include "platform/win/Dialog.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {

using namespace detail;

// ---- scripted input -------------------------------------------------------------------

namespace {

// The modifiers that scripted keys hold down, kept between calls from a key's press to its
// release. Only the key functions use them; SimulateMouse takes its modifiers from its keys
// argument.
Qt::KeyboardModifiers g_mods;

// Keypad digits give the same Qt keys as the top row; SimulateKey adds the keypad modifier that
// tells them apart. A key not listed gives 0, and its event is still sent with that.
int QtKeyOf(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
    switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_SPACE: return Qt::Key_Space;
    case VK_OEM_PLUS: return Qt::Key_Equal;
    case VK_OEM_MINUS: return Qt::Key_Minus;
    case VK_OEM_PERIOD: return Qt::Key_Period;
    case VK_OEM_COMMA: return Qt::Key_Comma;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    default: return 0;
    }
}

// Looks for the widget from the most specific to the least: an open popup, the focused widget
// inside the window's client area, the client area, the window's own widget. Null means there is
// no one to type to, and the key is dropped.
QWidget* KeyTarget() {
    // An open popup menu has the keyboard, as it grabs it on the desktop.
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    HWND f = GetFocus();
    if (!f) f = GetActiveWindow();
    WindowRec* w = FromHandle(f);
    if (QWidget* c = ClientWidget(w)) {
        // Qt's focus counts only when it lies in this window's client area; focus elsewhere must
        // not draw the key away from the window that holds it here.
        if (QWidget* fw = QApplication::focusWidget(); fw && (fw == c || c->isAncestorOf(fw))) return fw;
        return c;
    }
    return w && w->widget ? static_cast<QWidget*>(w->widget) : nullptr;
}

// A user's input reaches Qt behind what the desktop has already told it
// (the answer to an activation asked for by the click before); scripted
// input, handed straight to a widget, would overtake it, and the late
// answer would then take the focus from a button held down.
void DeliverWaitingUi() { PumpUi(false, 0); }

}  // namespace

// Takes the arguments of a mouse message: x and y in the client area of hwnd, keys as MK_ flags. A
// message other than the listed button ones is sent as a move.
void SimulateMouse(HWND hwnd, UINT msg, int x, int y, UINT keys) {
    DeliverWaitingUi();
    WindowRec* w = FromHandle(hwnd);
    QWidget* client = ClientWidget(w);
    if (!client) return;
    // The widget under the point may be another than the client, so the position is mapped into
    // its coordinates before the event is built.
    QWidget* target = InputTargetWidget(w, QPoint(x, y));
    const QPoint local = target->mapFrom(client, QPoint(x, y));
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (msg) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
    case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
    default: break;
    }
    Qt::MouseButtons buttons;
    if (keys & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (keys & MK_RBUTTON) buttons |= Qt::RightButton;
    if (keys & MK_MBUTTON) buttons |= Qt::MiddleButton;
    // Qt counts the button among those held on a press and no longer on its release. The caller
    // need not get this right: WM_LBUTTONDOWN with keys 0 still reports the left button held.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
    if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
    Qt::KeyboardModifiers mods;
    if (keys & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL) mods |= Qt::ControlModifier;
    const QPoint global = target->mapToGlobal(local);
    // Sent at once rather than posted: Qt shares a pointing device's point
    // state between queued events, and the layer's queue keeps the order anyway.
    QMouseEvent e(type, QPointF(local), QPointF(global), button, buttons, mods);
    QCoreApplication::sendEvent(target, &e);
}

void SimulateKey(UINT vk, bool down, const char* text) {
    DeliverWaitingUi();
    QWidget* target = KeyTarget();
    if (!target) return;
    const int key = QtKeyOf(vk);
    Qt::KeyboardModifier m = Qt::NoModifier;
    if (vk == VK_SHIFT) m = Qt::ShiftModifier;
    if (vk == VK_CONTROL) m = Qt::ControlModifier;
    if (vk == VK_MENU) m = Qt::AltModifier;
    // The order matters: a modifier is added before the copy on a press and removed after it on a
    // release. Both events of a Shift key thus carry Shift, while the next key after the release
    // does not.
    if (m != Qt::NoModifier && down) g_mods |= m;
    Qt::KeyboardModifiers mods = g_mods;
    // The range covers the keypad's digits and its operator keys.
    if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) mods |= Qt::KeypadModifier;
    if (m != Qt::NoModifier && !down) g_mods &= ~Qt::KeyboardModifiers(m);
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text ? QString::fromUtf8(text) : QString());
    QCoreApplication::sendEvent(target, &e);
}

// Presses and releases one key with the text a US keyboard would give under the modifiers now
// held. For Shift+2, call SimulateKey with VK_SHIFT down first; the 2 then types '@'.
void SimulateKeyPress(UINT vk) {
    char buf[2] = {0, 0};
    const bool shift = (g_mods & Qt::ShiftModifier) != 0;
    const bool ctrl = (g_mods & Qt::ControlModifier) != 0;
    // With Ctrl a letter gives its control character: C is 67 - 65 + 1 = 3. Ctrl with a digit
    // gives no text.
    if (vk >= 'A' && vk <= 'Z')
        buf[0] = ctrl ? static_cast<char>(vk - 'A' + 1) : static_cast<char>(shift ? vk : vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !ctrl)
        buf[0] = shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
    else if (vk == VK_RETURN)
        buf[0] = '\r';
    else if (vk == VK_ESCAPE)
        buf[0] = 27;
    else if (vk == VK_TAB)
        buf[0] = '\t';
    else if (vk == VK_SPACE)
        buf[0] = ' ';
    else if (vk == VK_BACK)
        buf[0] = 8;
    // Only the press carries text, and a key that types nothing passes null.
    SimulateKey(vk, true, buf[0] ? buf : nullptr);
    SimulateKey(vk, false, nullptr);
}

// Types ASCII letters, digits, space, full stop, comma, minus and line ends; a capital is wrapped
// in a Shift press and release.
void SimulateText(const std::string& text) {
    for (char c : text) {
        UINT vk = 0;
        bool shift = false;
        if (c >= 'a' && c <= 'z') vk = static_cast<UINT>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') { vk = static_cast<UINT>(c); shift = true; }
        else if (c >= '0' && c <= '9') vk = static_cast<UINT>(c);
        else if (c == ' ') vk = VK_SPACE;
        else if (c == '.') vk = VK_OEM_PERIOD;
        else if (c == ',') vk = VK_OEM_COMMA;
        else if (c == '-') vk = VK_OEM_MINUS;
        else if (c == '\r' || c == '\n') vk = VK_RETURN;
        // Characters without a key here are skipped, and the rest of the text is still typed.
        if (!vk) continue;
        if (shift) SimulateKey(VK_SHIFT, true, nullptr);
        // A line feed types the same '\r' as the Return key, so "\r\n" makes two Returns.
        const char buf[2] = {c == '\n' ? '\r' : c, 0};
        SimulateKey(vk, true, buf);
        SimulateKey(vk, false, nullptr);
        if (shift) SimulateKey(VK_SHIFT, false, nullptr);
    }
}

namespace {
// Searches depth first and matches entries without a submenu only. Each submenu is told it is
// opening before its actions are read, since the handler may change them; this happens to every
// submenu passed on the way to the id.
QAction* FindAction(const QList<QAction*>& actions, UINT id) {
    for (QAction* a : actions) {
        if (a->menu()) {
            // The program sets the states when a menu opens.
            emit a->menu()->aboutToShow();
            if (QAction* f = FindAction(a->menu()->actions(), id)) return f;
        } else if (!a->isSeparator() && a->data().isValid() && a->data().toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}
}  // namespace

// Runs the command as a choice from the menu bar would. It works from any window inside the
// top-level one, and returns false when there is no bar, no such id or the entry is disabled.
bool SimulateMenuCommand(HWND hwnd, UINT id) {
    WindowRec* w = FromHandle(GetAncestorTopLevel(hwnd));
    if (!w || !w->widget) return false;
    FlushImages();
    // The bar may not have been built yet, so it is asked for here; a window still without one has
    // no menu to choose from.
    if (!w->widget->menuBar) SyncMenuBar(w);
    if (!w->widget->menuBar) return false;
    QAction* a = FindAction(w->widget->menuBar->actions(), id);
    // Checked after the search, because the opening notices sent there may just have changed the
    // state.
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
}

// Clicks a part outside the client area: a menu bar entry by its index in item, the caption or the
// close button. Other hit codes, or a part the window lacks, return false. WM_RBUTTONDOWN makes it
// a right click, any other value a left one.
bool SimulateNonClientClick(HWND hwnd, UINT hit, int item, UINT button) {
    DeliverWaitingUi();
    // The menu bar belongs to the top-level window, whereas the caption and close button are
    // looked up on the given window.
    WindowRec* w = FromHandle(hit == HTMENU ? GetAncestorTopLevel(hwnd) : hwnd);
    if (!w || !w->widget) return false;
    FlushImages();
    QWidget* target = nullptr;
    QPoint at;
    if (hit == HTMENU) {
        if (!w->widget->menuBar) SyncMenuBar(w);
        QMenuBar* bar = w->widget->menuBar;
        if (!bar || item < 0 || item >= bar->actions().size()) return false;
        target = bar;
        at = bar->actionGeometry(bar->actions().at(item)).center();
    } else if (hit == HTCAPTION && w->widget->caption) {
        target = w->widget->caption;
        at = QPoint(8, target->height() / 2);
    } else if (hit == HTCLOSE && w->widget->caption) {
        target = w->widget->findChild<QToolButton*>("win_close");
        if (target) at = target->rect().center();
    }
    if (!target) return false;
    const Qt::MouseButton b = button == WM_RBUTTONDOWN ? Qt::RightButton : Qt::LeftButton;
    const QPoint global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(global), b, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    return true;
}

// Drags a child window by its caption, by dx and dy pixels; a top-level window or one without a
// caption returns false. The press, moves and release go to the caption widget, with the message
// queue emptied after the press and after the release.
bool SimulateCaptionDrag(HWND hwnd, int dx, int dy) {
    DeliverWaitingUi();
    WindowRec* w = FromHandle(hwnd);
    if (!w || !w->widget || !w->widget->caption || !w->IsChild()) return false;
    FlushImages();
    QWidget* target = w->widget->caption;
    const QPoint at(8, target->height() / 2);
    const QPoint global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    PumpPendingMessages();  // DefWindowProc starts the drag
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        // Multiplied before dividing, so that the last step lands exactly on the target: dx 10
        // gives 2, 5, 7, 10. Each offset counts from the press point, not from the step before.
        const QPoint d(dx * i / steps, dy * i / steps);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + d), QPointF(global + d), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    }
    const QPoint end = global + QPoint(dx, dy);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at + QPoint(dx, dy)), QPointF(end), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    PumpPendingMessages();
    return true;
}

// A child window closes through its caption's button, and nothing happens if it has none. A
// top-level window gets Qt's close(), as from the desktop's close box.
void SimulateCloseBox(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !w->widget) return;
    if (w->IsChild()) {
        if (auto* b = w->widget->findChild<QToolButton*>("win_close")) b->click();
        return;
    }
    w->widget->close();
}

// Handles what is waiting, including messages posted by the handlers meanwhile, and returns
// without waiting for more. The result counts each message taken, WM_QUIT and those used up by a
// dialog among them.
int PumpPendingMessages() {
    int n = 0;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++n;
        if (m.message == WM_QUIT) {
            // Taking WM_QUIT off the queue would hide it from the program's own loop, so it is
            // posted again. The break is needed as well, or this loop would fetch it for ever.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        // Read anew for each message, since handling the one before may have opened or closed a
        // dialog.
        HWND active = GetActiveWindow();
        char cls[16] = {};
        if (active) GetClassName(active, cls, sizeof cls);
        // "#32770" is the Win32 class name of dialogs. A message the dialog has used, such as Tab
        // moving the focus, must not be dispatched a second time.
        if (active && std::string(cls) == "#32770" && IsDialogMessage(active, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return n;
}

}  // namespace win
