// The dialog manager: template layout in dialog units of the bundled font,
// the default dialog procedure, the dialog keyboard, modal loops and
// message boxes.
#include "platform/win/Dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <QFontMetrics>

#include "platform/win/Gdi.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/detail/Objects.h"
#include "platform/win/detail/State.h"
#include "platform/win/front/MessageBoxFront.h"

namespace win {
namespace detail {

// Carries a new dialog's data across CreateWindowEx, which is given no pointer to it.
// CreateDialogIndirectParam fills it just before that call and empties it right after, so nothing
// is left over for another window. Being thread_local, it keeps threads from seeing each other's
// data.
std::unique_ptr<DialogData>& PendingDialogData() {
    thread_local std::unique_ptr<DialogData> pending;
    return pending;
}

namespace {

// Holds the one hook for the whole process. SetModalHook writes it and RunModalLoop calls it; an
// empty function means there is none.
std::function<void(HWND)>& ModalHook() {
    static std::function<void(HWND)> hook;
    return hook;
}
// Null for an unknown handle and for a window that is no dialog. The window record owns the data,
// so a pointer from here dies with the window; ask again after any call that may run the dialog
// procedure.
DialogData* DataOf(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    return w ? w->dialog.get() : nullptr;
}

// Dialog base units of the bundled GUI font: the average width of the
// letters and the line height, in pixels.
void BaseUnits(int* bx, int* by) {
    static int x = 0, y = 0;
    // A zero x means not measured yet. The font is measured once and later calls reuse the
    // numbers.
    if (!x) {
        const QFontMetrics fm(DefaultGuiFont());
        const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The string has 52 letters, so dividing by 26 gives twice the average width, and adding 1
        // before halving rounds it. An advance of 338 gives 13, then 14 / 2 = 7 for an average of
        // 6.5.
        x = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
        y = fm.height();
    }
    *bx = x;
    *by = y;
}

// On false, *type is left untouched, so callers must test the result before they read it. The mask
// drops the style bits that do not belong to the button's type.
bool IsButton(HWND h, DWORD* type) {
    char cls[16];
    if (!GetClassName(h, cls, sizeof cls) || UpperAscii(cls) != "BUTTON") return false;
    if (type) *type = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK;
    return true;
}

bool IsPushButton(HWND h) {
    DWORD t;
    return IsButton(h, &t) && (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON);
}

// With no control to start from, GetNextDlgTabItem returns the first usable tab stop, or null when
// the dialog has none.
HWND FirstTabStop(HWND dlg) { return GetNextDlgTabItem(dlg, nullptr, FALSE); }

// The control a dialog gives the focus back to when it is activated or
// focused: the one that had it last, unless the program has disabled or
// hidden that one since (a field made read-only after the dialog was
// built); then the first tab stop that can take it.
HWND FocusToRestore(HWND dlg, const DialogData* d) {
    const HWND last = d ? d->lastFocus : nullptr;
    // IsWindow comes first because the remembered control may have been destroyed since it was
    // stored.
    if (last && IsWindow(last) && IsWindowEnabled(last) && IsWindowVisible(last)) return last;
    return FirstTabStop(dlg);
}

// The character after a single "&" in a label, folded to upper case; 0 when none.
char Mnemonic(const std::string& s) {
    // Stopping one short of the end means a lone "&" as the last character counts for nothing. In
    // "Save && E&xit" the pair is skipped as a literal "&" and the result is 'X'.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '&') continue;
        if (s[i + 1] == '&') {
            ++i;
            continue;
        }
        char c = s[i + 1];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return c;
    }
    return 0;
}

bool Usable(HWND h) {
    const LONG style = GetWindowLong(h, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// A dialog's controls in tab order; those of a child dialog made part of it
// (DS_CONTROL, as a file dialog's added template) in its place among them.
void TabOrder(WindowRec* d, std::vector<WindowRec*>& out) {
    // The order is that of the children list, with no filter for visibility or tab stops; callers
    // apply their own. A DS_CONTROL dialog never appears itself, only its controls, and if it is
    // hidden or disabled its whole subtree is left out.
    for (WindowRec* c : d->children) {
        if (c->IsChild() && c->dialog && (c->style & DS_CONTROL)) {
            if (c->visible && c->enabled) TabOrder(c, out);
            continue;
        }
        out.push_back(c);
    }
}

// The dialog whose keys a control's dialog shares: the outermost one of a
// chain of DS_CONTROL child dialogs.
HWND KeyDialog(HWND dlg) {
    // An unknown handle comes back unchanged. The climb stops at a parent that is no dialog, so a
    // DS_CONTROL dialog inside a plain window handles its own keys.
    WindowRec* d = FromHandle(dlg);
    while (d && d->IsChild() && (d->style & DS_CONTROL) && d->parent && d->parent->dialog) d = d->parent;
    return d ? d->hwnd : dlg;
}


// Alt+letter, or a plain letter where the focus does not take characters:
// the control labelled with that mnemonic gets it (a button is clicked, a
// label hands the focus to the next control).
bool HandleMnemonic(HWND dlg, char ch) {
    // Mnemonic returns upper case, so the typed letter must be folded the same way before
    // comparing.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    WindowRec* d = FromHandle(KeyDialog(dlg));
    if (!d) return false;
    std::vector<WindowRec*> kids;
    TabOrder(d, kids);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        WindowRec* c = kids[i];
        // The first usable control with the letter wins; a later one with the same mnemonic is not
        // reached.
        if (!Usable(c->hwnd) || Mnemonic(c->text) != ch) continue;
        if (c->kind == ControlKind::Static || (c->kind == ControlKind::Button && (c->style & BS_TYPEMASK) == BS_GROUPBOX)) {
            // Labels and group boxes take no focus themselves, so the search goes on to the next
            // usable tab stop behind them. The key counts as handled even if none follows.
            for (std::size_t j = i + 1; j < kids.size(); ++j) {
                if (Usable(kids[j]->hwnd) && (kids[j]->style & WS_TABSTOP)) {
                    SetFocus(kids[j]->hwnd);
                    return true;
                }
            }
            return true;
        }
        if (c->kind == ControlKind::Button) {
            SetFocus(c->hwnd);
            SendMessage(c->hwnd, BM_CLICK, 0, 0);
            return true;
        }
        SetFocus(c->hwnd);
        return true;
    }
    return false;
}

// Moves the default mark. The old button is found through defId, so it must be restyled before
// defId changes. The new id is stored even if it names no push button; Return then still sends
// that id.
void SetDefaultButton(HWND dlg, int id) {
    DialogData* d = DataOf(dlg);
    if (!d) return;
    if (HWND old = GetDlgItem(dlg, d->defId); old && IsPushButton(old))
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    d->defId = id;
    if (HWND b = GetDlgItem(dlg, id); b && IsPushButton(b)) SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace

LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    DialogData* d = DataOf(hwnd);
    if (d && d->proc) {
        // Cleared before each call, so a procedure that returns nonzero without setting a result
        // answers 0 and not the result of an earlier message.
        if (WindowRec* w = FromHandle(hwnd)) w->msgResult = 0;
        const INT_PTR r = d->proc(hwnd, msg, wp, lp);
        // The procedure may destroy its own dialog; from here on neither d nor the record may be
        // used in that case.
        if (!IsWindow(hwnd)) return r;
        // Messages whose answer is the procedure's own return value.
        if (msg == WM_INITDIALOG || msg == WM_CTLCOLORSTATIC || msg == WM_QUERYENDSESSION) {
            // Zero is a real answer to WM_INITDIALOG, as it tells CreateDialogIndirectParam not to
            // choose the focus, so it is returned as it stands. For the other two, zero means
            // unhandled and the default procedure takes over.
            if (r || msg == WM_INITDIALOG) return r;
        } else if (r) {
            WindowRec* w = FromHandle(hwnd);
            return w ? w->msgResult : 0;
        }
    }
    return DefDlgProc(hwnd, msg, wp, lp);
}

}  // namespace detail

using namespace detail;

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    DialogData* d = DataOf(hwnd);
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE: {
        // The close box stands for the cancel button.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // A disabled cancel button blocks the close box as well. With no cancel button the command
        // is still sent, with a null handle, and the dialog procedure decides.
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (!d) break;
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            // Only focus inside this dialog is remembered, so focus that has already moved
            // elsewhere does not overwrite the last control.
            if (f && IsChild(hwnd, f)) d->lastFocus = f;
        } else {
            HWND target = FocusToRestore(hwnd, d);
            // If no control can take the focus, the dialog window takes it, so that keys still
            // reach this dialog.
            SetFocus(target ? target : hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        if (d) {
            HWND target = FocusToRestore(hwnd, d);
            if (target) SetFocus(target);
        }
        return 0;
    case DM_GETDEFID:
        // The low word carries the id and the high word marks it as valid. IsDialogMessage checks
        // that mark and uses IDOK when it is absent.
        return d ? MAKELRESULT(static_cast<WORD>(d->defId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
        SetDefaultButton(hwnd, static_cast<int>(wp));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // The low word of lp selects the meaning of wp: nonzero makes wp the control's handle,
        // zero makes it a direction, with nonzero wp for backwards.
        if (LOWORD(lp))
            target = reinterpret_cast<HWND>(wp);
        else
            target = GetNextDlgTabItem(hwnd, GetFocus(), wp ? TRUE : FALSE);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH b = CreateSolidBrush(RGB(240, 240, 240));
        FillRect(reinterpret_cast<HDC>(wp), &rc, b);
        DeleteObject(b);
        return 1;
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

// Builds the window hidden, then its controls, then sends WM_INITDIALOG, and shows the result only
// if the template asks for it. Returns null if there is no template, if the window cannot be made,
// or if the procedure destroys it during WM_INITDIALOG.
HWND CreateDialogIndirectParam(HINSTANCE, const DialogTemplate* t, HWND parent, DLGPROC proc, LPARAM param) {
    if (!t) return nullptr;
    EnsureUi();
    int bx, by;
    BaseUnits(&bx, &by);
    // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the
    // base height. With bases 7 and 16, a 50 by 14 button becomes 87 by 28 pixels, fractions being
    // cut off.
    auto px = [&](int v) { return v * bx / 4; };
    auto py = [&](int v) { return v * by / 8; };
    const bool child = (t->style & WS_CHILD) != 0;
    int w = px(t->cx), h = py(t->cy);
    int x = px(t->x), y = py(t->y);
    // A child's position is already relative to its parent. Other dialogs need screen coordinates:
    // centred over the owner's top-level window or the screen, or else offset from the owner's
    // client corner.
    if (!child) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        HWND top = parent ? GetAncestorTopLevel(parent) : nullptr;
        if (top) GetWindowRect(top, &area);
        if ((t->style & DS_CENTER) || (t->x == 0 && t->y == 0)) {
            // For an area from 100 to 900 and a width of 300, x is 100 + (800 - 300) / 2 = 350.
            x = area.left + ((area.right - area.left) - w) / 2;
            y = area.top + ((area.bottom - area.top) - h) / 2;
        } else {
            POINT o{0, 0};
            if (top) ClientToScreen(top, &o);
            x += o.x;
            y += o.y;
        }
        // Keeps the top left corner on screen when the dialog is larger than its owner or the
        // owner lies partly outside.
        x = std::max(0, x);
        y = std::max(0, y);
    }
    auto data = std::make_unique<DialogData>();
    data->proc = proc;
    data->initParam = param;
    data->baseX = bx;
    data->baseY = by;
    PendingDialogData() = std::move(data);
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run.
    HWND dlg = CreateWindowEx(t->exStyle, "#32770", t->caption.c_str(), t->style & ~WS_VISIBLE, x, y, w, h, parent,
                              nullptr, nullptr, nullptr);
    PendingDialogData().reset();
    if (!dlg) return nullptr;
    DialogData* d = DataOf(dlg);
    int defId = 0;
    for (const DialogItemTemplate& it : t->items) {
        HWND c = CreateWindowEx(it.exStyle, it.className.c_str(), it.text.c_str(), it.style | WS_CHILD, px(it.x),
                                py(it.y), px(it.cx), py(it.cy), dlg,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(it.id)), nullptr, nullptr);
        // If several items carry the default style, the first one counts; with none, the default
        // id becomes IDOK.
        if (c && UpperAscii(it.className) == "BUTTON" && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !defId)
            defId = it.id;
    }
    if (d) d->defId = defId ? defId : IDOK;
    HWND first = FirstTabStop(dlg);
    const LRESULT focus = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // Must come before d is used again, because the dialog data goes with the window.
    if (!IsWindow(dlg)) return nullptr;
    // Nonzero from the procedure leaves the focus to this layer. Storing the control in lastFocus
    // is enough here, as WM_ACTIVATE and WM_SETFOCUS read it through FocusToRestore.
    if (d && focus && first) d->lastFocus = first;
    if (t->style & WS_VISIBLE) {
        ShowWindow(dlg, child ? SW_SHOWNA : SW_SHOW);
        // A child is shown without being activated, so no WM_ACTIVATE sets its focus and it is set
        // directly.
        if (child && focus && first) SetFocus(first);
    }
    return dlg;
}

HWND CreateDialogParam(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    return CreateDialogIndirectParam(module, FindDialogTemplate(module, name), parent, proc, param);
}

// Lets the maker of a dialog learn that EndDialog was called before any modal loop ran. *result is
// written only when the answer is true.
bool detail::DialogEnded(HWND dlg, INT_PTR* result) {
    DialogData* d = DataOf(dlg);
    if (!d || !d->ended) return false;
    if (result) *result = d->result;
    return true;
}

// Shows the dialog and pumps messages until EndDialog sets the flag, the window is gone or the
// program quits. The window is hidden at the end, not destroyed; that is left to the caller.
// Returns -1 if dlg is no dialog.
INT_PTR RunModalLoop(HWND dlg, const std::function<bool(MSG&)>& preTranslate) {
    DialogData* d = DataOf(dlg);
    if (!d) return -1;
    // Each run arms the dialog anew: the end of an earlier run (or of its
    // modeless life) does not end this one. A dialog that ends itself while
    // it is being made never gets here; its maker sees DialogEnded.
    d->ended = false;
    d->result = 0;
    d->modal = true;
    HWND owner = GetParent(dlg);
    if (owner) owner = GetAncestorTopLevel(owner);
    // Remembered so that an owner someone else had disabled, such as an outer modal dialog, stays
    // disabled afterwards.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    ShowWindow(dlg, SW_SHOW);
    if (auto& hook = ModalHook()) {
        // The hook is copied first, so that it may call SetModalHook without destroying the
        // function that is running.
        auto h = hook;
        h(dlg);
    }
    bool quit = false;
    int quitCode = 0;
    // The data is fetched anew on each round because any message may have destroyed the dialog.
    while (IsWindow(dlg) && !(DataOf(dlg) && DataOf(dlg)->ended)) {
        MSG m;
        if (!GetMessage(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(m.wParam);
            break;
        }
        // A given preTranslate replaces the dialog keyboard; it must call IsDialogMessage itself
        // if it wants Tab, Return and Esc handled.
        const bool taken = preTranslate ? preTranslate(m) : IsDialogMessage(dlg, &m) != FALSE;
        if (!taken) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // Stands when the window was destroyed during the loop, since its stored result is gone with
    // it.
    INT_PTR result = IDCANCEL;
    if (DialogData* dd = DataOf(dlg)) {
        result = dd->result;
        dd->modal = false;
    }
    // The owner comes back before the dialog goes, so activation returns to it.
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dlg)) ShowWindow(dlg, SW_HIDE);
    if (owner && IsWindow(owner) && ownerWasEnabled) SetActiveWindow(owner);
    // This loop has consumed the quit message, so it is posted again for the loop outside, with
    // the same exit code.
    if (quit) PostQuitMessage(quitCode);
    return result;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE module, const DialogTemplate* t, HWND parent, DLGPROC proc, LPARAM param) {
    if (!t) return -1;
    DialogTemplate copy = *t;
    // The copy leaves the caller's template unchanged. Without WS_VISIBLE the dialog stays hidden
    // until RunModalLoop has disabled the owner and shows it.
    copy.style &= ~WS_VISIBLE;
    HWND dlg = CreateDialogIndirectParam(module, &copy, detail::ModalParent(parent), proc, param);
    if (!dlg) return -1;
    // Has to be asked before RunModalLoop, which clears the ended flag and would otherwise wait on
    // a dialog that finished in WM_INITDIALOG.
    if (INT_PTR ended = 0; DialogEnded(dlg, &ended)) {
        DestroyWindow(dlg);
        return ended;
    }
    const INT_PTR r = RunModalLoop(dlg, nullptr);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return r;
}

INT_PTR DialogBoxParam(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    return DialogBoxIndirectParam(module, FindDialogTemplate(module, name), parent, proc, param);
}

// Only records the end and the result; the window lives on. A modal dialog is hidden by
// RunModalLoop once the owner is enabled again, a modeless one right here.
BOOL EndDialog(HWND dlg, INT_PTR result) {
    DialogData* d = DataOf(dlg);
    if (!d) return FALSE;
    d->ended = true;
    d->result = result;
    if (!d->modal) ShowWindow(dlg, SW_HIDE);
    WakeUi();
    return TRUE;
}


HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
    // Works on the outermost dialog, so Tab moves in and out of a DS_CONTROL child as if its
    // controls belonged to the parent.
    WindowRec* d = FromHandle(KeyDialog(dlg));
    if (!d) return nullptr;
    std::vector<WindowRec*> order;
    TabOrder(d, order);
    std::vector<HWND> stops;
    for (WindowRec* c : order)
        if (c->visible && c->enabled && (c->style & WS_TABSTOP)) stops.push_back(c->hwnd);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) {
        // From a control that is no tab stop: the next one after it in order.
        if (control) {
            bool after = false;
            for (WindowRec* c : order) {
                if (c->hwnd == control) {
                    after = true;
                    continue;
                }
                if (after && c->visible && c->enabled && (c->style & WS_TABSTOP)) return c->hwnd;
            }
        }
        return previous ? stops.back() : stops.front();
    }
    const std::ptrdiff_t i = it - stops.begin();
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(stops.size());
    // Adding n keeps the index from going negative. Going back from the first of three stops: (0 -
    // 1) % 3 is -1, plus 3 is 2, the last one.
    return stops[static_cast<std::size_t>(((previous ? i - 1 : i + 1) % n + n) % n)];
}

// A group runs from the nearest WS_GROUP control at or before the given one up to the next
// WS_GROUP control. With A (group), B, C, OK (group), starting from B covers A, B and C, and the
// step wraps within them. Null if the control is not a direct child of dlg.
HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
    WindowRec* d = FromHandle(dlg);
    WindowRec* c = FromHandle(control);
    if (!d || !c) return nullptr;
    auto& kids = d->children;
    auto it = std::find(kids.begin(), kids.end(), c);
    if (it == kids.end()) return nullptr;
    auto first = it;
    while (first != kids.begin() && !((*first)->style & WS_GROUP)) --first;
    auto last = it + 1;
    while (last != kids.end() && !((*last)->style & WS_GROUP)) ++last;
    std::vector<WindowRec*> group;
    for (auto j = first; j != last; ++j)
        if ((*j)->visible && (*j)->enabled) group.push_back(*j);
    auto k = std::find(group.begin(), group.end(), c);
    if (group.empty()) return control;
    // The starting control itself is hidden or disabled, so it has no place in the filtered group;
    // the first usable member is taken.
    if (k == group.end()) return group.front()->hwnd;
    const std::ptrdiff_t i = k - group.begin(), n = static_cast<std::ptrdiff_t>(group.size());
    return group[static_cast<std::size_t>(((previous ? i - 1 : i + 1) % n + n) % n)]->hwnd;
}

// FALSE means the message is not for this dialog and the caller must dispatch it. On TRUE it has
// been handled or dispatched here, so dispatching it again would deliver it twice.
BOOL IsDialogMessage(HWND dlg, MSG* msg) {
    if (!msg || !dlg || !IsWindow(dlg)) return FALSE;
    // A child dialog made part of its parent leaves Tab, Return and Esc to it.
    dlg = KeyDialog(dlg);
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    HWND focus = GetFocus();
    if (!focus || (focus != dlg && !IsChild(dlg, focus))) focus = msg->hwnd;
    // The focused control states which keys it wants for itself. Where it claims a key, the cases
    // below break out to the normal dispatch at the end.
    const UINT code = static_cast<UINT>(SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
            if (HWND next = GetNextDlgTabItem(dlg, focus, shift ? TRUE : FALSE)) {
                SetFocus(next);
                // Entering a control that supports text selection by Tab selects all its text, so
                // typing replaces it.
                if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(next, EM_SETSEL, 0, -1);
            }
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) break;
            int id = 0;
            HWND button = nullptr;
            // A focused push button answers Return itself; from other controls the dialog's
            // default button does.
            if (IsPushButton(focus) && focus != dlg) {
                id = GetDlgCtrlID(focus);
                button = focus;
            } else {
                const LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
                id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
                button = GetDlgItem(dlg, id);
            }
            // The key is used up with a beep, so a disabled button can't be triggered from the
            // keyboard.
            if (button && !IsWindowEnabled(button)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_ESCAPE: {
            if (code & DLGC_WANTALLKEYS) break;
            HWND cancel = GetDlgItem(dlg, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) return TRUE;
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
            const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dlg, focus, back ? TRUE : FALSE);
            // A group with one usable member returns the same control; moving to it would click a
            // radio button again for nothing.
            if (next && next != focus) {
                SetFocus(next);
                DWORD t;
                // Arrow keys choose automatic radio buttons as they move; other controls only
                // receive the focus.
                if (IsButton(next, &t) && t == BS_AUTORADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        default:
            break;
        }
        break;
    case WM_CHAR: {
        const char c = static_cast<char>(msg->wParam);
        // Characters belonging to keys the dialog handles on WM_KEYDOWN are swallowed under the
        // same conditions, so they don't reach the control as text.
        if ((c == '\r' || c == 27) && !(code & DLGC_WANTALLKEYS)) return TRUE;
        if (c == '\t' && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) return TRUE;
        // Letters work without Alt only where the focus takes no characters, such as on a button;
        // in a text field they must remain input.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && c > ' ' && HandleMnemonic(dlg, c)) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        // With Alt held the mnemonic is tried whatever the focused control wants; an unmatched key
        // goes on to the normal dispatch.
        if (HandleMnemonic(dlg, static_cast<char>(msg->wParam))) return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

UINT GetDlgItemText(HWND dlg, int id, char* buffer, int size) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) {
        // The buffer is emptied when the control is missing, so the caller does not read old
        // content.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(c, buffer, size));
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SetWindowText(c, text) : FALSE;
}

// Zero can be a value or a failure; only *translated tells them apart. Spaces around the number
// are allowed, so " 12 " gives 12, while "12a" and a blank text fail. A negative number fails
// unless isSigned is set; then -5 comes back as its unsigned bit pattern, to be cast to int.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
    char buf[64];
    if (translated) *translated = FALSE;
    if (!GetDlgItem(dlg, id)) return 0;
    GetDlgItemText(dlg, id, buf, sizeof buf);
    char* p = buf;
    while (*p == ' ') ++p;
    char* end = nullptr;
    // strtoll reports a number out of its range only through errno, which it does not clear on
    // success, so it must be zero beforehand.
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p || errno) return 0;
    while (*end == ' ') ++end;
    if (*end) return 0;
    if (!isSigned && v < 0) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    char buf[32];
    // The same bits print differently: 0xFFFFFFFF gives "-1" when signed and "4294967295"
    // otherwise.
    std::snprintf(buf, sizeof buf, isSigned ? "%d" : "%u", isSigned ? static_cast<int>(value) : value);
    return SetDlgItemText(dlg, id, buf);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    HWND c = GetDlgItem(dlg, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// Walks the ids from first to last, both included, and skips numbers that name no control. If
// check lies outside the range, all buttons in it end up unchecked.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(dlg, id)) SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, msg, wp, lp) : 0;
}

BOOL MapDialogRect(HWND dlg, RECT* rect) {
    if (!rect) return FALSE;
    int bx, by;
    BaseUnits(&bx, &by);
    // A dialog's own units, stored when it was made, take precedence over the current font's, so
    // the result matches its layout.
    if (DialogData* d = DataOf(dlg)) {
        bx = d->baseX;
        by = d->baseY;
    }
    // With a base width of 7, a left edge of 40 units becomes 40 * 7 / 4 = 70 pixels.
    rect->left = rect->left * bx / 4;
    rect->right = rect->right * bx / 4;
    rect->top = rect->top * by / 8;
    rect->bottom = rect->bottom * by / 8;
    return TRUE;
}

LONG GetDialogBaseUnits() {
    EnsureUi();
    int bx, by;
    BaseUnits(&bx, &by);
    // The low word holds the horizontal base unit, the high word the vertical one.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(bx), static_cast<WORD>(by)));
}

void SetModalHook(std::function<void(HWND)> hook) { ModalHook() = std::move(hook); }

// ---- message boxes -----------------------------------------------------------------

namespace {

// Ends the box with the id of the button pressed. It returns FALSE to WM_INITDIALOG too, so
// CreateDialogIndirectParam sets no focus and ShowMessageBox picks the button itself.
INT_PTR MessageBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wp);
    const int escape = static_cast<int>(GetWindowLongPtr(hwnd, GWL_USERDATA));
    // Esc and the close box send IDCANCEL even when the box has no such button. The id stored in
    // the window's user data then answers in its place; if that is 0, the box stays open.
    if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL)) {
        if (escape) EndDialog(hwnd, escape);
        return TRUE;
    }
    if (GetDlgItem(hwnd, id)) EndDialog(hwnd, id);
    return TRUE;
}

}  // namespace

namespace detail {

// The box as this layer shows it; the front (hook, unattended mode) has
// answered already when it comes here.
int ShowMessageBox(HWND owner, const std::string& t, const std::string& c, UINT type) {
    EnsureUi();
    const plat::MessageBoxButtons bb = plat::ButtonsOfMessageBox(type);
    int bx, by;
    BaseUnits(&bx, &by);
    // Laid out in dialog units: icon, text beside it, buttons centred below.
    const QFontMetrics fm(DefaultGuiFont());
    // Measures the text wrapped at 360 pixels; the height of 4000 only leaves room for many lines.
    const QRect tr = fm.boundingRect(QRect(0, 0, 360, 4000), Qt::TextWordWrap,
                                     QString::fromUtf8(t.data(), static_cast<int>(t.size())));
    // Turns pixels into dialog units, rounded up so that the text is not cut, plus some slack. At
    // a base width of 7, 100 pixels give (400 + 6) / 7 = 58, plus 4 is 62; short texts get at
    // least 40.
    const short textW = static_cast<short>(std::max(40, (tr.width() * 4 + bx - 1) / bx + 4));
    const short textH = static_cast<short>(std::max(16, (tr.height() * 8 + by - 1) / by + 2));
    const bool icon = (type & MB_ICONMASK) != 0;
    const short left = icon ? 36 : 8;
    const short nButtons = static_cast<short>(bb.buttons.size());
    // Each button is 50 wide with a gap of 4 after it, less the gap after the last: three buttons
    // take 158.
    const short buttonsW = static_cast<short>(nButtons * 54 - 4);
    // Wide enough for its caption beside the close box, too.
    // (The manager's title bar holds an icon and three buttons beside it.)
    const short captionW = static_cast<short>((fm.horizontalAdvance(QString::fromUtf8(c.data(), static_cast<int>(c.size()))) * 4 + bx - 1) / bx + 72);
    const short width = static_cast<short>(std::max({left + textW + 8, buttonsW + 16, static_cast<int>(captionW)}));
    DialogTemplate dt;
    dt.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | (bb.escape ? WS_SYSMENU : 0);
    dt.caption = c;
    dt.cx = width;
    // The 34 is made up of 8 above the text, 6 between text and buttons, 14 for the buttons and 6
    // below them, as y is cy - 20. The minimum of 24 leaves room for the icon.
    dt.cy = static_cast<short>(std::max<int>(textH, 24) + 34);
    if (icon) {
        // The standard icon by its number, as a resource names it.
        const char* name = "#32516";
        switch (type & MB_ICONMASK) {
        case MB_ICONSTOP: name = "#32513"; break;
        case MB_ICONQUESTION: name = "#32514"; break;
        case MB_ICONEXCLAMATION: name = "#32515"; break;
        default: break;
        }
        dt.items.push_back(DlgControl(name, -1, "STATIC", SS_ICON | WS_VISIBLE, 8, 8, 21, 20));
    }
    dt.items.push_back(DlgLText(t, 0xFFFF, left, 8, textW, textH, SS_NOPREFIX));
    int def = 0;
    switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2: def = 1; break;
    case MB_DEFBUTTON3: def = 2; break;
    default: break;
    }
    // A default beyond the last button, such as the third of two, falls back to the first.
    if (def >= nButtons) def = 0;
    short x = static_cast<short>((width - buttonsW) / 2);
    const short y = static_cast<short>(dt.cy - 20);
    for (int i = 0; i < nButtons; ++i) {
        const auto& [id, label] = bb.buttons[static_cast<std::size_t>(i)];
        dt.items.push_back(i == def ? DlgDefPushButton(label, id, x, y, 50, 14) : DlgPushButton(label, id, x, y, 50, 14));
        x = static_cast<short>(x + 54);
    }
    HWND parent = detail::ModalOwner(owner ? GetAncestorTopLevel(owner) : GetActiveWindow());
    HWND dlg = CreateDialogIndirectParam(nullptr, &dt, parent, MessageBoxProc, 0);
    if (!dlg) return 0;
    SetWindowLongPtr(dlg, GWL_USERDATA, bb.escape);
    // Must be set before the loop shows the dialog, because activation reads lastFocus to place
    // the focus on the default button.
    if (DialogData* d = DataOf(dlg)) d->lastFocus = GetDlgItem(dlg, bb.buttons[static_cast<std::size_t>(def)].first);
    const INT_PTR r = RunModalLoop(dlg, nullptr);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return static_cast<int>(r);
}

}  // namespace detail
}  // namespace win
