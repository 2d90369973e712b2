// The dialog layout check: the controls as created, measured in the fonts
// their widgets draw with.
#include "platform/win/LayoutCheck.h"

#include <algorithm>
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/detail/Objects.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {

using namespace detail;

namespace {

// Measures the controls of a created dialog from their stored rectangles, styles and text, and
// turns what does not fit into LayoutFault entries. CheckTemplateLayout creates and shows a
// dialog, lets its messages run and hands it to CheckDialogLayout. The work is done in
// CheckChildren, which tests bounds, text, combo height and overlap, and calls itself for child
// dialogs. Its faults go into one shared list, with a path in front when they come from a nested
// dialog.
constexpr DWORD kMultiline = 0x2000;  // BS_MULTILINE

int IdOf(const WindowRec* w) { return static_cast<int>(static_cast<std::intptr_t>(w->ctrlId)); }

bool IsDialog(const WindowRec* w) { return w->cls && UpperAscii(w->cls->name) == "#32770"; }

DWORD StaticType(const WindowRec* w) { return w->style & SS_TYPEMASK; }

// The button types are numbers inside BS_TYPEMASK, not separate bits, so the style is masked and
// compared whole.
bool IsGroupBox(const WindowRec* w) {
    return w->kind == ControlKind::Button && (w->style & BS_TYPEMASK) == BS_GROUPBOX;
}

// Controls that draw a frame or a filled rectangle around others: a group
// box, a frame or rectangle static, a child dialog.
bool IsContainer(const WindowRec* w) {
    if (IsGroupBox(w) || IsDialog(w)) return true;
    if (w->kind != ControlKind::Static) return false;
    const DWORD t = StaticType(w);
    // The rectangles and frames (black, grey, white), then the etched lines and frame.
    return (t >= SS_BLACKRECT && t <= 0x9) || (t >= 0x10 && t <= 0x12);
}

bool IsTextStatic(const WindowRec* w) {
    if (w->kind != ControlKind::Static) return false;
    const DWORD t = StaticType(w);
    return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP;
}

// Gives the text as drawn, so that prefix marks are not measured: "Save && &Exit" becomes "Save &
// Exit". A lone & at the very end has nothing to mark and stays.
QString Shown(const WindowRec* w, bool prefix) {
    const QString s = QString::fromUtf8(w->text.data(), static_cast<int>(w->text.size()));
    if (!prefix) return s;
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// QRect's corner points are inclusive while a RECT's right and bottom are not, hence the -1: left
// 10 and right 50 give a width of 40. Without it, controls that merely touch would count as
// overlapping.
QRect RectOf(const WindowRec* w) {
    return QRect(QPoint(w->rect.left, w->rect.top), QPoint(w->rect.right - 1, w->rect.bottom - 1));
}

std::string Quoted(const WindowRec* w) {
    std::string t = w->text;
    for (char& c : t)
        if (c == '\n' || c == '\r') c = ' ';
    // A text over 40 bytes is cut to 37 and three dots, 40 in all, which keeps a fault on one
    // short line.
    if (t.size() > 40) t = t.substr(0, 37) + "...";
    char cls[32];
    std::snprintf(cls, sizeof cls, "%s", w->cls ? w->cls->name.c_str() : "?");
    return std::string(cls) + (t.empty() ? "" : " \"" + t + "\"");
}

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

void CheckText(const WindowRec* w, std::vector<LayoutFault>& out) {
    if (w->text.empty()) return;
    QWidget* widget = ControlWidget(const_cast<WindowRec*>(w));
    // Without a widget, the default font stands in so that the text is still measured.
    const QFont font = widget ? widget->font() : DefaultGuiFont();
    const QFontMetrics fm(font);
    const int cw = w->rect.right - w->rect.left, ch = w->rect.bottom - w->rect.top;
    auto fault = [&](const std::string& what) { out.push_back({IdOf(w), 0, Quoted(w) + ": " + what}); };
    if (IsTextStatic(w)) {
        // A label made to be elided (a folder's path) may be.
        if (w->style & (SS_ENDELLIPSIS | SS_PATHELLIPSIS)) return;
        const DWORD t = StaticType(w);
        const bool wrap = t != SS_SIMPLE && t != SS_LEFTNOWORDWRAP;
        const QString s = Shown(w, !(w->style & SS_NOPREFIX));
        // The huge height lets the text wrap as far as it needs, so the result is its full height:
        // three lines of 16 px need 48 and are reported in a control 40 high. A single word wider
        // than the control shows up as excess width.
        const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, cw), 100000), wrap ? Qt::TextWordWrap : 0, s);
        if (need.width() > cw || need.height() > ch)
            fault("text needs " + Size(need.width(), need.height()) + " in " + Size(cw, ch));
        return;
    }
    if (w->kind != ControlKind::Button) return;
    const DWORD type = w->style & BS_TYPEMASK;
    // The program paints these itself, so the button text says nothing about the room needed.
    if (type == BS_OWNERDRAW) return;
    const QString s = Shown(w, true);
    const int textW = fm.horizontalAdvance(s);
    QStyle* style = widget ? widget->style() : QApplication::style();
    int need = textW + 8;  // a push button's frame and a little air
    if (type == BS_GROUPBOX) {
        need = textW + 16;
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
        need = textW + style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 2;
    } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        need = textW + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + 2;
    }
    if (w->style & kMultiline) {
        // need - textW is the part taken by the frame or the indicator. A push button 75 wide
        // leaves 75 - 8 = 67 for wrapping, and then only the height can be short.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, cw - (need - textW)), 100000), Qt::TextWordWrap, s);
        if (r.height() > ch) fault("label needs " + Size(r.width(), r.height()) + " in " + Size(cw, ch));
        return;
    }
    // A group box is exempt from the height test: its title sits on the frame, and its height
    // belongs to the controls inside.
    if (need > cw || (type != BS_GROUPBOX && fm.height() > ch))
        fault("label needs " + Size(need, fm.height()) + " in " + Size(cw, ch));
}

// Child rectangles are compared in dlg's own client coordinates. Hidden children are left out
// together with whatever is nested in them.
void CheckChildren(WindowRec* dlg, const std::string& where, std::vector<LayoutFault>& out) {
    std::vector<WindowRec*> kids;
    for (WindowRec* c : dlg->children)
        if (c->visible) kids.push_back(c);
    RECT client;
    GetClientRect(dlg->hwnd, &client);
    const QRect inside(0, 0, client.right, client.bottom);
    const QFontMetrics fm(DefaultGuiFont());
    auto add = [&](LayoutFault f) {
        if (!where.empty()) f.problem = where + ": " + f.problem;
        out.push_back(std::move(f));
    };
    for (std::size_t i = 0; i < kids.size(); ++i) {
        WindowRec* a = kids[i];
        const QRect ra = RectOf(a);
        // Too small to be seen (a focus target a few pixels wide).
        if (ra.width() < 4 || ra.height() < 4) continue;
        if (!inside.contains(ra))
            add({IdOf(a), 0,
                 Quoted(a) + ": reaches outside the dialog (" + std::to_string(ra.left()) + "," +
                     std::to_string(ra.top()) + " " + Size(ra.width(), ra.height()) + " in " +
                     Size(inside.width(), inside.height()) + ")"});
        // Collected apart first, so that each text fault passes through add and gets the path of
        // its panel.
        std::vector<LayoutFault> text;
        CheckText(a, text);
        for (LayoutFault& f : text) add(std::move(f));
        // The low two style bits hold the combo type; a simple combo shows its list permanently
        // and may be tall. With a line spacing of 16, a closed one is reported from 32 px on.
        if (a->kind == ControlKind::ComboBox && (a->style & 3) != CBS_SIMPLE && ra.height() >= 2 * fm.lineSpacing())
            add({IdOf(a), 0, Quoted(a) + ": a closed combo box " + std::to_string(ra.height()) + " px high"});
        // Starting after i reports each overlapping pair once.
        for (std::size_t j = i + 1; j < kids.size(); ++j) {
            WindowRec* b = kids[j];
            const QRect rb = RectOf(b);
            if (rb.width() < 4 || rb.height() < 4 || !ra.intersects(rb)) continue;
            // The container must hold the other control entirely; one that straddles a group box's
            // edge is still a fault.
            if ((IsContainer(a) && ra.contains(rb)) || (IsContainer(b) && rb.contains(ra))) continue;
            add({IdOf(a), IdOf(b), Quoted(a) + " overlaps " + Quoted(b)});
        }
        // A nested dialog is checked against its own client area, and the path grows with depth:
        // "panel", then "panel/panel".
        if (IsDialog(a)) CheckChildren(a, where.empty() ? "panel" : where + "/panel", out);
    }
}

}  // namespace

std::vector<LayoutFault> CheckDialogLayout(HWND dialog) {
    std::vector<LayoutFault> out;
    WindowRec* d = FromHandle(dialog);
    // A bad handle yields a fault rather than an empty list, which would read as a layout that
    // passed.
    if (!d) return {{0, 0, "no such dialog"}};
    CheckChildren(d, "", out);
    return out;
}

std::vector<LayoutFault> CheckTemplateLayout(const DialogTemplate& t, HWND* shown) {
    DialogTemplate copy = t;
    // Created hidden and shown later without activation, once the whole dialog exists.
    copy.style &= ~WS_VISIBLE;
    HWND frame = nullptr;
    HWND dlg = nullptr;
    if (copy.style & WS_CHILD) {
        // A panel (a property page, a file dialog's added part) inside a
        // plain frame of its size.
        DialogTemplate host;
        host.style = WS_POPUP | WS_CAPTION;
        host.caption = t.caption;
        host.cx = t.cx;
        host.cy = t.cy;
        frame = CreateDialogIndirectParam(nullptr, &host, nullptr, nullptr, 0);
        copy.x = 0;
        // At the frame's origin, the panel covers the client area made to its size.
        copy.y = 0;
        // A page's caption names its tab; the page shows none.
        copy.style = (copy.style & ~WS_CAPTION) | WS_VISIBLE;
        dlg = frame ? CreateDialogIndirectParam(nullptr, &copy, frame, nullptr, 0) : nullptr;
    } else {
        dlg = CreateDialogIndirectParam(nullptr, &copy, nullptr, nullptr, 0);
    }
    if (!dlg) {
        // The frame exists even if the panel inside it failed, and nobody else holds its handle.
        if (frame) DestroyWindow(frame);
        return {{0, 0, "the template could not be created"}};
    }
    HWND top = frame ? frame : dlg;
    ShowWindow(top, SW_SHOWNA);
    // Handling one batch of messages can post more, so the queue is emptied several times before
    // anything is measured.
    for (int i = 0; i < 4; ++i) PumpPendingMessages();
    // The panel itself is checked, not the frame around it.
    std::vector<LayoutFault> faults = CheckDialogLayout(dlg);
    if (shown)
        *shown = top;
    else
        DestroyLayoutDialog(top);
    return faults;
}

// Takes the handle given through shown, which is the frame if there is one; destroying that
// destroys the panel with it. A handle no longer valid is skipped, and the pump handles messages
// still waiting.
void DestroyLayoutDialog(HWND shown) {
    if (IsWindow(shown)) DestroyWindow(shown);
    PumpPendingMessages();
}

std::string DescribeLayoutFault(const LayoutFault& f) {
    std::string s = "control " + std::to_string(f.control);
    // An other of 0 means that no second control is involved.
    if (f.other) s += " and control " + std::to_string(f.other);
    return s + ": " + f.problem;
}

}  // namespace win
