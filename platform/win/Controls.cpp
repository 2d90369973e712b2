// The built-in control classes (BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX,
// SCROLLBAR): Qt widgets driven by the control messages. Input reaches a
// control's widget only when its message is dispatched to the control, so a
// dialog's keyboard handling and the modal loops see every key first.
// Notifications go to the parent as WM_COMMAND (or WM_HSCROLL/WM_VSCROLL),
// sent synchronously like the system's.
#include "platform/win/CommCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextBlock>

#include "platform/win/Gdi.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WinResources.h"
#include "platform/win/detail/Objects.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win::detail {

char InputEventChar(DWORD token, bool* known);  // detail/QtBridge.cpp

// The bar is given the control's handle and a plain function pointer rather than a pointer to the
// scroll state, so the state is looked up at the time of use and a destroyed control yields null
// instead of a dangling address.
QScrollBar* MakeReportingBar(Qt::Orientation o, QWidget* parent, HWND notify, UINT msg, HWND control,
                             ScrollState* (*state)(HWND));

// State the layer keeps beside the Qt widget, one struct for all control kinds, of which each kind
// uses its own part. Data() creates it on first use and the window record owns it, so it can exist
// before the widget does.
struct ControlData {
    // Edit
    int limit = 0x7FFFFFFE;
    // Answers EM_GETMODIFY. Typing sets it, SetEditText clears it, and EM_SETMODIFY writes it
    // directly.
    bool modified = false;
    // Raised around changes to the widget made by code here. The signal handlers of list boxes,
    // combo boxes and multi-line edits test it, so a selection or text set by the program is not
    // taken for the user's.
    bool programmatic = false;  // a change made by the layer, not the user
    // List and combo boxes
    std::vector<std::intptr_t> itemData;
    // The width last given by CB_SETDROPPEDWIDTH, 0 when none was. CB_GETDROPPEDWIDTH reports the
    // larger of this and the control's own width.
    int droppedWidth = 0;
    int dropHeight = 0;  // a drop-down combo's height with its list open
    // Buttons
    int check = BST_UNCHECKED;  // for buttons that do not check themselves
    // Follows the button's type at creation and after BM_SETSTYLE; WM_GETDLGCODE reads it to tell
    // a dialog which push button is the default.
    bool isDefault = false;
    // Scroll-bar controls
    ScrollState scroll;
    // Bitmap statics: the bitmap shown; one the static loaded from its
    // template is its own until STM_SETIMAGE hands it back.
    HBITMAP bitmap = nullptr;
    // True only while the bitmap came from the static's own text. It decides whether the
    // destructor deletes the bitmap, so it must be cleared whenever the handle passes to the
    // program.
    bool ownsBitmap = false;
    // Owner-drawn list and combo boxes: the item height the owner gave.
    int itemHeight = 0;
    // Set once the owner has been asked for the height or has set one by message, so
    // WM_MEASUREITEM goes out at most once for a control.
    bool measured = false;

    ControlData() = default;
    // The destructor may delete the bitmap, so a copy would lead to the same handle being deleted
    // twice.
    ControlData(const ControlData&) = delete;
    ControlData& operator=(const ControlData&) = delete;
    ~ControlData() {
        if (ownsBitmap && bitmap) DeleteObject(bitmap);
    }
};

// The record holds a ControlData through its control pointer, and destroying that needs the
// complete type. Both members are therefore defined after the struct and not in the header.
WindowRec::WindowRec() = default;
WindowRec::~WindowRec() = default;

namespace {

// Gives the control's state, creating it with its defaults on the first call, so callers need no
// null test. Code that reads w->control directly has to check it or rely on an earlier call of
// this.
ControlData& Data(WindowRec* w) {
    if (!w->control) w->control = std::make_unique<ControlData>();
    return *w->control;
}

// Text from the program may be UTF-8 or single-byte. Invalid UTF-8 decodes to the replacement
// character, and then the whole string is read again as Latin-1: a lone byte 0xE9 is no UTF-8
// sequence and becomes an e with an acute accent.
QString ToQ(const std::string& s) {
    const QString u = QString::fromUtf8(s.data(), static_cast<int>(s.size()));
    if (!u.contains(QChar::ReplacementCharacter)) return u;
    return QString::fromLatin1(s.data(), static_cast<int>(s.size()));
}
// Gives UTF-8, so lengths taken from the result count bytes: an accented e counts as two.
std::string FromQ(const QString& s) { return s.toStdString(); }

// Packs the control's id in the low word and the notification code in the high word, with the
// control's handle as lParam. The parent's handler runs before this returns and may destroy the
// control, so a caller should make this its last use of the record. A control without a parent
// notifies nobody.
void Notify(WindowRec* w, UINT code) {
    if (!w->parent) return;
    SendMessage(w->parent->hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->ctrlId), static_cast<WORD>(code)),
                reinterpret_cast<LPARAM>(w->hwnd));
}

// The button type is a number held in the low style bits, not a set of flags, so it has to be
// masked out and compared whole; testing single bits would confuse one type with another.
DWORD ButtonType(const WindowRec* w) { return w->style & BS_TYPEMASK; }
bool IsCheckType(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsAutoType(DWORD t) { return t == BS_AUTOCHECKBOX || t == BS_AUTO3STATE || t == BS_AUTORADIOBUTTON; }

// "&x" shows x underlined and "&&" one ampersand, as rich text.
QString MnemonicHtml(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        // An ampersand at the very end has no character to mark, so it falls through and shows as
        // itself.
        if (c == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] == '&') {
                out += "&amp;";
            } else {
                // The marked character is escaped too, since it may be one that has a meaning in
                // rich text, such as a less-than sign.
                out += "<u>" + QString(s[i]).toHtmlEscaped() + "</u>";
            }
            continue;
        }
        // Rich text treats a raw line feed as plain white space, so the break has to be written as
        // an element.
        if (c == '\n') {
            out += "<br>";
            continue;
        }
        out += QString(c).toHtmlEscaped();
    }
    return out;
}

// The text as it shows without mnemonics: "&x" is x, "&&" one ampersand.
QString WithoutMnemonics(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // Stepping over the ampersand before the next character is read handles both cases at
        // once: "A&&B &C" gives "A&B C". A final ampersand stays.
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// Text with no mnemonics as rich text: a line break stays one.
QString PlainHtml(const QString& s) {
    QString t = s;
    // Without this the CR of a CR LF pair would be left in the text beside the break made from its
    // LF.
    t.remove('\r');
    // Escaping comes first; done after the replacement it would turn the break elements themselves
    // into visible text.
    return t.toHtmlEscaped().replace('\n', "<br>");
}

// A static text control: the text wraps as the control's style says, and
// a text that cannot fit the control (a long folder name in a one-line
// label) is shown elided in the middle, with the whole text as its tool tip.
class TextLabel : public QLabel {
public:
    TextLabel(QWidget* parent, bool noPrefix, bool wrap) : QLabel(parent), noPrefix_(noPrefix), wrap_(wrap) {
        setWordWrap(wrap);
    }
    // Keeps the whole text apart from what the label shows, because an elided label no longer
    // holds it. Each new layout starts from this copy, so a label that grows gets its full text
    // back.
    void SetWindowText(const QString& text) {
        full_ = text;
        Relayout();
    }

protected:
    // What fits depends on the size, so the choice between full and elided text is made again at
    // each resize.
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        Relayout();
    }

private:
    void Relayout() {
        // Measured as the user sees it: a marking ampersand takes no room, so counting it could
        // elide a text that fits.
        const QString shown = noPrefix_ ? full_ : WithoutMnemonics(full_);
        const QFontMetrics fm(font());
        const int w = width(), h = height();
        const int flags = wrap_ ? Qt::TextWordWrap : 0;
        // The height given is far larger than a label's, so the result tells how tall the wrapped
        // text wants to be. The width is kept at 1 or more because a label not yet laid out may
        // have none.
        const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, w), 100000), flags, shown);
        // A label with no size yet counts as fitting; the resize that gives it one comes back
        // here.
        const bool fits = w <= 0 || h <= 0 || (need.width() <= w && need.height() <= h);
        // Eliding is for one-line labels. With a line spacing of 16, a label 20 high that
        // overflows is elided, while one 32 high keeps the wrapped text. A text with its own line
        // breaks is kept as well. In both of those cases an overflowing text still gets the tool
        // tip.
        if (fits || shown.contains('\n') || h >= 2 * fm.lineSpacing()) {
            setTextFormat(Qt::RichText);
            setText(noPrefix_ ? PlainHtml(full_) : MnemonicHtml(full_));
            setToolTip(fits ? QString() : shown);
            return;
        }
        // The elided string is literal, so plain format keeps characters like the ampersand from
        // being read as markup. The underline of a mnemonic is not shown in this state.
        setTextFormat(Qt::PlainText);
        setText(fm.elidedText(shown, Qt::ElideMiddle, w));
        setToolTip(shown);
    }
    QString full_;
    bool noPrefix_;
    bool wrap_;
};

// These four return null when the control has no widget or one of another type. The code below
// uses them as tests, so one function can serve single-line and multi-line edits, or list and
// combo boxes, by trying each in turn.
QLineEdit* Line(WindowRec* w) { return qobject_cast<QLineEdit*>(ControlWidget(w)); }
QPlainTextEdit* Multi(WindowRec* w) { return qobject_cast<QPlainTextEdit*>(ControlWidget(w)); }
QListWidget* List(WindowRec* w) { return qobject_cast<QListWidget*>(ControlWidget(w)); }
QComboBox* Combo(WindowRec* w) { return qobject_cast<QComboBox*>(ControlWidget(w)); }

// Null, a handle of another kind of object, or a bitmap without pixels all clear the label. The
// pixmap holds its own pixels, so the label does not depend on the bitmap object afterwards.
void ShowBitmap(QLabel* l, HBITMAP bitmap) {
    if (!l) return;
    auto* b = dynamic_cast<BitmapObject*>(static_cast<HGDIOBJ>(bitmap));
    if (b && !b->image.isNull())
        l->setPixmap(QPixmap::fromImage(b->image));
    else
        l->clear();
}

// ---- owner-drawn items ----------------------------------------------------------------
// The owner draws an item into a memory DC whose logical coordinates are the
// control's client coordinates, so rcItem is where the item is; the pixels
// are then shown by the widget.
QImage DrawOwnerItem(HWND hwnd, UINT type, int item, UINT state, const QRect& client, std::uintptr_t data) {
    WindowRec* r = FromHandle(hwnd);
    // An empty image tells the callers to draw nothing. Without a parent there is nobody to send
    // WM_DRAWITEM to.
    if (!r || !r->parent || client.isEmpty()) return {};
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(mem, client.width(), client.height());
    HGDIOBJ oldBitmap = SelectObject(mem, bmp);
    RECT all;
    all.left = 0;
    all.top = 0;
    all.right = client.width();
    all.bottom = client.height();
    // The background is filled before the origin moves, while the bitmap's top left is still at
    // 0,0. An owner that paints only part of its item thus leaves the system colour around it.
    FillRect(mem, &all, GetSysColorBrush(type == ODT_BUTTON ? COLOR_3DFACE : COLOR_WINDOW));
    // Shifts drawing so that client coordinates land in the small bitmap. For an item at 0,32 the
    // owner draws at y = 32 and the pixels go to the bitmap's row 0.
    SetViewportOrgEx(mem, -client.left(), -client.top(), nullptr);
    HGDIOBJ oldFont = SelectObject(mem, GetStockObject(DEFAULT_GUI_FONT));
    DRAWITEMSTRUCT d;
    d.CtlType = type;
    d.CtlID = static_cast<UINT>(r->ctrlId);
    d.itemID = static_cast<UINT>(item);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = state;
    d.hwndItem = hwnd;
    d.hDC = mem;
    d.rcItem.left = client.left();
    d.rcItem.top = client.top();
    d.rcItem.right = client.left() + client.width();
    d.rcItem.bottom = client.top() + client.height();
    d.itemData = data;
    // The structure lives on this stack frame, which works because the send returns only after the
    // owner has drawn. The owner may do anything in its handler, so the record is not touched
    // after this.
    SendMessage(r->parent->hwnd, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    // Taken before the bitmap is deleted. QImage shares its data by reference count, so this copy
    // keeps the pixels alive.
    QImage img;
    if (auto* b = dynamic_cast<BitmapObject*>(static_cast<HGDIOBJ>(bmp))) img = b->image;
    // The DC gets its original objects back first, since a bitmap must not be deleted while it is
    // selected into a DC.
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(bmp);
    DeleteDC(mem);
    return img;
}

bool OwnerDrawn(const WindowRec* w) {
    if (w->kind == ControlKind::ListBox) return (w->style & LBS_OWNERDRAWFIXED) != 0;
    if (w->kind == ControlKind::ComboBox) return (w->style & CBS_OWNERDRAWFIXED) != 0;
    return false;
}

// A list row is one line of the font, as the system's list boxes have it;
// an owner-drawn list is offered the same height.
int ListRowHeight() { return QFontMetrics(DefaultGuiFont()).height(); }

// A plain list's rows, all of ListRowHeight.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the height is replaced; the width stays Qt's, so a long entry still widens the list's
    // contents.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        return QSize(QStyledItemDelegate::sizeHint(o, i).width(), ListRowHeight());
    }
};

// WM_MEASUREITEM once, the first time the height is needed (after the
// control's object, if any, has been attached).
int ItemHeight(WindowRec* w) {
    // The control's data must exist already. The size hint tests for it, and ListMessage has
    // called Data() by the time it asks.
    ControlData& d = *w->control;
    if (!d.measured && w->parent) {
        // Marked before the message goes out, so an owner that asks for the item height while
        // handling it gets the default and does not start a second WM_MEASUREITEM.
        d.measured = true;
        MEASUREITEMSTRUCT m;
        m.CtlType = w->kind == ControlKind::ComboBox ? ODT_COMBOBOX : ODT_LISTBOX;
        m.CtlID = static_cast<UINT>(w->ctrlId);
        m.itemHeight = static_cast<UINT>(ListRowHeight());
        SendMessage(w->parent->hwnd, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
        // A height the owner set by LB_SETITEMHEIGHT or CB_SETITEMHEIGHT while handling the
        // message wins over the one in the structure. An answer of zero falls back to the line
        // height.
        if (d.itemHeight <= 0) d.itemHeight = m.itemHeight > 0 ? static_cast<int>(m.itemHeight) : ListRowHeight();
    }
    return d.itemHeight > 0 ? d.itemHeight : ListRowHeight();
}

// Lets the owner paint the rows of a list or combo box. It keeps the window's handle and not its
// record, and looks the record up at each use, because the widget can still be asked to paint when
// the window is gone. The view is its parent and so deletes it.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(HWND hwnd, UINT type, QAbstractItemView* view) : QStyledItemDelegate(view), hwnd_(hwnd), type_(type), view_(view) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
        WindowRec* r = FromHandle(hwnd_);
        if (!r || !r->control) return;
        UINT state = 0;
        if (o.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (o.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        if (!r->enabled) state |= ODS_DISABLED;
        const auto& data = r->control->itemData;
        const int row = index.row();
        // The value set by LB_SETITEMDATA or CB_SETITEMDATA, passed on so the owner knows which
        // item it draws; a row with no entry passes 0.
        const std::uintptr_t v = row >= 0 && row < static_cast<int>(data.size()) ? static_cast<std::uintptr_t>(data[static_cast<std::size_t>(row)]) : 0;
        // A list box's items in its client coordinates; a combo box's list is its own window.
        const QPoint offset = type_ == ODT_LISTBOX ? view_->viewport()->pos() : QPoint();
        // The owner gets the item in client coordinates, the painter below works in the
        // viewport's. With a frame of 1 pixel, a row at 0,20 in the viewport is announced as 1,21
        // but still drawn at 0,20.
        const QImage img = DrawOwnerItem(hwnd_, type_, row, state, o.rect.translated(offset), v);
        if (!img.isNull()) p->drawImage(o.rect.topLeft(), img);
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
        WindowRec* r = FromHandle(hwnd_);
        // The 16 only serves a view whose window is gone or has no data yet.
        return QSize(o.rect.width(), r && r->control ? ItemHeight(r) : 16);
    }

private:
    HWND hwnd_;
    UINT type_;
    QAbstractItemView* view_;
};

// BS_OWNERDRAW: the owner draws the whole button, in its state.
class OwnerDrawButton : public QPushButton {
public:
    OwnerDrawButton(HWND hwnd, QWidget* parent) : QPushButton(parent), hwnd_(hwnd) {}

protected:
    // The base class is not called, so nothing of Qt's own button look appears under the owner's
    // drawing. If the owner cannot be reached the button stays unpainted.
    void paintEvent(QPaintEvent*) override {
        WindowRec* r = FromHandle(hwnd_);
        if (!r) return;
        UINT state = 0;
        if (isDown()) state |= ODS_SELECTED;
        // Focus is asked of the window layer, not of Qt: CreateControlWidget gives the widgets no
        // focus policy of their own.
        if (GetFocus() == hwnd_) state |= ODS_FOCUS;
        if (!r->enabled) state |= ODS_DISABLED;
        const QImage img = DrawOwnerItem(hwnd_, ODT_BUTTON, 0, state, rect(), 0);
        if (img.isNull()) return;
        QPainter p(this);
        p.drawImage(0, 0, img);
    }

private:
    HWND hwnd_;
};

// A bitmap static's text names its bitmap: "#101" an id, else a name.
HBITMAP TemplateBitmap(const std::string& text) {
    if (text.empty()) return nullptr;
    if (text[0] == '#') return LoadBitmap(nullptr, MAKEINTRESOURCE(static_cast<unsigned>(std::atoi(text.c_str() + 1))));
    return LoadBitmap(nullptr, text.c_str());
}

// Records the state first and then mirrors it to the widget. The record is what BM_GETCHECK and
// ButtonClicked read, so it stays right even when there is no widget yet. A push button has no
// mark to show and merely keeps the number.
int SetButtonCheck(WindowRec* w, int state) {
    ControlData& d = Data(w);
    d.check = state;
    if (auto* cb = qobject_cast<QCheckBox*>(ControlWidget(w))) {
        // Signals are held back so that a state set from here is not reported by the widget as a
        // change of its own.
        QSignalBlocker b(cb);
        cb->setCheckState(state == BST_CHECKED ? Qt::Checked : (state == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked));
    } else if (auto* rb = qobject_cast<QRadioButton*>(ControlWidget(w))) {
        QSignalBlocker b(rb);
        rb->setChecked(state == BST_CHECKED);
    }
    return 0;
}

// An automatic radio button checks itself and unchecks the other automatic
// radio buttons of its group (the siblings from the last WS_GROUP on).
void CheckRadioInGroup(WindowRec* w) {
    // The group is found by position among the parent's children: back to the nearest sibling with
    // WS_GROUP, then forward to the next one. For A (WS_GROUP), B, C, D (WS_GROUP), a click on C
    // walks back to A, sets A, B and C, and stops at D.
    if (!w->parent) return;
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    auto first = it;
    while (first != sib.begin() && !((*first)->style & WS_GROUP)) --first;
    for (auto j = first; j != sib.end(); ++j) {
        // The first sibling is exempt because it normally carries the WS_GROUP that opens this
        // very group.
        if (j != first && ((*j)->style & WS_GROUP)) break;
        WindowRec* r = *j;
        // Other controls inside the group, and radio buttons the program checks itself, are passed
        // over.
        if (r->kind == ControlKind::Button && ButtonType(r) == BS_AUTORADIOBUTTON)
            SetButtonCheck(r, r == w ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Runs both for a user's click, when Qt has already toggled its widget, and for BM_CLICK, when it
// has not. The next state is therefore worked out from the recorded one, never from the widget,
// and then forced onto the widget.
void ButtonClicked(WindowRec* w) {
    const DWORD t = ButtonType(w);
    ControlData& d = Data(w);
    if (IsCheckType(t)) {
        if (IsAutoType(t)) {
            int next = d.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            // Cycles unchecked, checked, indeterminate and back to unchecked.
            if (t == BS_AUTO3STATE) next = d.check == BST_UNCHECKED ? BST_CHECKED : (d.check == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED);
            SetButtonCheck(w, next);
        } else {
            SetButtonCheck(w, d.check);  // Qt toggled it; a plain check box waits for the program
        }
    } else if (IsRadioType(t)) {
        // A plain radio button, like a plain check box, is put back to its recorded state; it
        // changes when the program sends BM_SETCHECK.
        if (t == BS_AUTORADIOBUTTON)
            CheckRadioInGroup(w);
        else
            SetButtonCheck(w, d.check);
    }
    // Sent after the state is settled, so a parent that asks BM_GETCHECK in its handler gets the
    // new value.
    Notify(w, BN_CLICKED);
}

std::string ItemText(WindowRec* w, int index, bool* ok) {
    *ok = false;
    // The ok flag separates an item whose text is empty from an index that is out of range, which
    // both give an empty string.
    if (auto* l = List(w)) {
        if (index < 0 || index >= l->count()) return {};
        *ok = true;
        return FromQ(l->item(index)->text());
    }
    if (auto* c = Combo(w)) {
        if (index < 0 || index >= c->count()) return {};
        *ok = true;
        return FromQ(c->itemText(index));
    }
    return {};
}

int ItemCount(WindowRec* w) {
    if (auto* l = List(w)) return l->count();
    if (auto* c = Combo(w)) return c->count();
    return 0;
}

// Where a string goes in a sorted list: after the last entry not greater,
// case folded.
int SortedIndex(WindowRec* w, const QString& s) {
    const int n = ItemCount(w);
    // Equal entries are passed, so a new one goes after them: with "apple" and "Pear" present,
    // "pear" compares equal to "Pear" and gets index 2.
    for (int i = 0; i < n; ++i) {
        bool ok;
        if (QString::compare(ToQ(ItemText(w, i, &ok)), s, Qt::CaseInsensitive) > 0) return i;
    }
    return n;
}

// Returns the index the item got, which the add and insert messages hand to the program. A sorted
// insert ignores the given index; otherwise an index outside 0 to the count appends, which is how
// -1 is used.
int InsertItem(WindowRec* w, int index, const char* text, bool sorted) {
    const QString s = ToQ(text ? text : "");
    const int n = ItemCount(w);
    if (sorted)
        index = SortedIndex(w, s);
    else if (index < 0 || index > n)
        index = n;
    ControlData& d = Data(w);
    // Adding an item can move the widget's selection or change its text; the flag keeps the
    // handlers from reporting that as the user's doing.
    d.programmatic = true;
    if (auto* l = List(w)) l->insertItem(index, s);
    if (auto* c = Combo(w)) c->insertItem(index, s);
    d.programmatic = false;
    // itemData runs parallel to the rows, one entry per item, and the data messages index it by
    // row without a further check. Inserting at the same place keeps later items with their own
    // values; the new item starts at 0.
    d.itemData.insert(d.itemData.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), d.itemData.size()), 0);
    return index;
}

int FindItem(WindowRec* w, int start, const char* text, bool exact) {
    if (!text) return LB_ERR;
    const QString s = ToQ(text);
    const int n = ItemCount(w);
    for (int k = 1; k <= n; ++k) {
        // With 5 items and start 3 the order is 4, 0, 1, 2, 3, so the start item is tried last.
        // With start -1 the first index is (-1 + 1 + 5) % 5 = 0. An empty list never enters the
        // loop, so there is no division by zero.
        const int i = (start + k + n) % n;  // after start, wrapping; start -1 searches from the top
        bool ok;
        const QString t = ToQ(ItemText(w, i, &ok));
        // Both forms ignore case; the inexact one accepts an item that begins with the text.
        if (exact ? QString::compare(t, s, Qt::CaseInsensitive) == 0 : t.startsWith(s, Qt::CaseInsensitive)) return i;
    }
    return LB_ERR;
}

int CurrentIndex(WindowRec* w) {
    if (auto* l = List(w)) {
        const int r = l->currentRow();
        // Qt can have a current row that is not selected, for instance after the list took the
        // focus. To the program that counts as no selection.
        return r >= 0 && l->item(r)->isSelected() ? r : LB_ERR;
    }
    if (auto* c = Combo(w)) return c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
    return LB_ERR;
}

// Selects without a notification, since the flag is up while the widget changes. An index out of
// range, -1 included, clears the selection and returns the error value, even where clearing was
// the purpose.
LRESULT SetCurrentIndex(WindowRec* w, int index) {
    ControlData& d = Data(w);
    d.programmatic = true;
    LRESULT r = index;
    if (auto* l = List(w)) {
        if (index < 0 || index >= l->count()) {
            l->clearSelection();
            l->setCurrentRow(-1);
            r = LB_ERR;
        } else {
            l->setCurrentRow(index);
            // Needed when the row is already current but unselected: setting the same current row
            // again changes nothing, so the selection is made explicitly.
            l->item(index)->setSelected(true);
            l->scrollToItem(l->item(index));
        }
    }
    if (auto* c = Combo(w)) {
        if (index < 0 || index >= c->count()) {
            c->setCurrentIndex(-1);
            r = CB_ERR;
        } else {
            c->setCurrentIndex(index);
        }
        // The record's text follows the selection here because the signal handlers, which would
        // otherwise copy it, leave when the flag is up.
        w->text = FromQ(c->currentText());
    }
    d.programmatic = false;
    return r;
}

// Copies at most size - 1 bytes and terminates them, returning the count without the terminator:
// "Hello" into a buffer of 5 gives "Hell" and 4. With no buffer or no room, nothing is written and
// the full length is returned.
int CopyOut(const std::string& s, char* buf, int size) {
    if (!buf) return static_cast<int>(s.size());
    if (size <= 0) return static_cast<int>(s.size());
    const int n = std::min(size - 1, static_cast<int>(s.size()));
    std::memcpy(buf, s.data(), static_cast<std::size_t>(n));
    buf[n] = 0;
    return n;
}

// Reads the live text from the widget, falling back to the record's text when there is no widget
// of these types.
std::string EditText(WindowRec* w) {
    if (auto* l = Line(w)) return FromQ(l->text());
    if (auto* m = Multi(w)) {
        // The system's multi-line edit keeps CR LF line ends.
        QString t = m->toPlainText();
        t.replace("\n", "\r\n");
        return FromQ(t);
    }
    if (auto* c = Combo(w)) return FromQ(c->currentText());
    return w->text;
}

// Replaces the text as the program's doing and leaves the control unmodified. Edits still send
// EN_CHANGE from their textChanged handlers, while a combo box stays silent because its handlers
// test the flag.
void SetEditText(WindowRec* w, const std::string& text) {
    ControlData& d = Data(w);
    d.programmatic = true;
    QString t = ToQ(text);
    if (auto* l = Line(w)) l->setText(t);
    if (auto* m = Multi(w)) {
        // The widget's document separates lines by LF alone; EditText puts the CR back when the
        // text is read.
        t.replace("\r\n", "\n");
        m->setPlainText(t);
    }
    if (auto* c = Combo(w)) {
        // A combo box without an edit line can only show one of its items, so the text selects the
        // matching item; with no match findText gives -1 and nothing is selected.
        if (c->isEditable())
            c->setEditText(t);
        else
            c->setCurrentIndex(c->findText(t));
    }
    d.programmatic = false;
    // Cleared after the widget has changed, so that nothing its signals did on the way leaves the
    // control marked as modified.
    d.modified = false;
    w->text = text;
}

// Offsets in the system's count: a line end counts two characters in a
// multi-line edit.
int ToQtOffset(QPlainTextEdit* m, int winOffset) {
    // For "ab", a line end and "cd", the system's offset 4 is the "c": the loop counts 1, 2, then
    // 4 past the line end, and returns Qt's offset 3. An offset between CR and LF also lands after
    // the line end, and one past the text gives its length.
    const QString t = m->toPlainText();
    int win = 0;
    for (int i = 0; i < t.size(); ++i) {
        if (win >= winOffset) return i;
        win += t[i] == '\n' ? 2 : 1;
    }
    return static_cast<int>(t.size());
}
// The inverse of ToQtOffset: in the same text Qt's offset 3 gives 1 + 1 + 2 = 4.
int FromQtOffset(QPlainTextEdit* m, int qtOffset) {
    const QString t = m->toPlainText();
    int win = 0;
    for (int i = 0; i < qtOffset && i < t.size(); ++i) win += t[i] == '\n' ? 2 : 1;
    return win;
}

// With nothing selected both values are the caret's position. Start never exceeds end, whichever
// way the user dragged. Controls that are not edits report 0 and 0.
void GetSel(WindowRec* w, int* start, int* end) {
    *start = *end = 0;
    if (auto* l = Line(w)) {
        if (l->hasSelectedText()) {
            *start = l->selectionStart();
            *end = *start + static_cast<int>(l->selectedText().size());
        } else {
            *start = *end = l->cursorPosition();
        }
    } else if (auto* m = Multi(w)) {
        const QTextCursor c = m->textCursor();
        *start = FromQtOffset(m, c.selectionStart());
        *end = FromQtOffset(m, c.selectionEnd());
    }
}

// Follows EM_SETSEL's conventions: 0 and -1 select everything, a start of -1 drops the selection
// and leaves the caret at its end. Values past the text are pulled back to its length.
void SetSel(WindowRec* w, int start, int end) {
    const int len = static_cast<int>(EditText(w).size());
    if (start == -1) {  // deselect, caret stays
        int s, e;
        GetSel(w, &s, &e);
        start = end = e;
    }
    if (end == -1 || end > len) end = len;
    if (start > len) start = len;
    if (start < 0) start = 0;
    if (auto* l = Line(w)) {
        l->setSelection(start, end - start);
        if (start == end) l->setCursorPosition(end);
    } else if (auto* m = Multi(w)) {
        QTextCursor c = m->textCursor();
        // The first call places the anchor and the second drags the caret from it, so the caret
        // ends up at the end of the selection, which is then scrolled into view.
        c.setPosition(ToQtOffset(m, start));
        c.setPosition(ToQtOffset(m, end), QTextCursor::KeepAnchor);
        m->setTextCursor(c);
        m->ensureCursorVisible();
    }
}

// Builds a Qt key event for a message that has none. The caller owns the result, and a key missing
// from the table gives null. The event carries no text, so a letter sent this way types nothing;
// characters are entered by WM_CHAR.
QKeyEvent* SyntheticKey(UINT message, UINT vk) {
    int key = 0;
    QString text;
    if (vk >= 'A' && vk <= 'Z') key = Qt::Key_A + static_cast<int>(vk - 'A');
    else if (vk >= '0' && vk <= '9') key = Qt::Key_0 + static_cast<int>(vk - '0');
    else {
        switch (vk) {
        case VK_LEFT: key = Qt::Key_Left; break;
        case VK_RIGHT: key = Qt::Key_Right; break;
        case VK_UP: key = Qt::Key_Up; break;
        case VK_DOWN: key = Qt::Key_Down; break;
        case VK_HOME: key = Qt::Key_Home; break;
        case VK_END: key = Qt::Key_End; break;
        case VK_PRIOR: key = Qt::Key_PageUp; break;
        case VK_NEXT: key = Qt::Key_PageDown; break;
        case VK_DELETE: key = Qt::Key_Delete; break;
        case VK_BACK: key = Qt::Key_Backspace; break;
        case VK_RETURN: key = Qt::Key_Return; break;
        case VK_SPACE: key = Qt::Key_Space; break;
        case VK_TAB: key = Qt::Key_Tab; break;
        case VK_ESCAPE: key = Qt::Key_Escape; break;
        default: return nullptr;
        }
    }
    // The message does not carry the modifiers, so Shift and Ctrl are taken from the current key
    // state; that lets Shift with an arrow key extend a selection.
    Qt::KeyboardModifiers mods;
    if (GetKeyState(VK_SHIFT) & 0x8000) mods |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) & 0x8000) mods |= Qt::ControlModifier;
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    return new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text);
}

// Hands an input message to the control's widget: the original Qt event
// when there is one, else one made from the message (a program or a test
// posted it).
void ForwardInput(WindowRec* w, UINT msg, WPARAM wp, LPARAM lp) {
    QWidget* cw = ControlWidget(w);
    if (!cw) return;
    // Zero when the message being handled did not come from a Qt event, which sends the code down
    // to the synthetic events below.
    const DWORD token = CurrentMsg().token;
    // A single-line edit types what its WM_CHAR says (a program or a
    // subclass may have refused or changed the character): the key-down of a
    // printable key reaches the widget without its text.
    if (Line(w) && token && msg == WM_KEYDOWN) {
        bool known = false;
        const char c = InputEventChar(token, &known);
        // Characters from 32 up are left for WM_CHAR to insert. Keys with lower codes, such as
        // Enter or Backspace, go on to be replayed, as the widget acts on the key itself.
        if (known && static_cast<unsigned char>(c) >= 32) {
            std::unique_ptr<QKeyEvent> k(SyntheticKey(msg, static_cast<UINT>(wp)));
            if (k) ReplayEvent(cw, k.get());
            // Returns even when no synthetic key exists, as for punctuation: replaying the
            // original here would type the character once now and again at its WM_CHAR.
            return;
        }
    }
    // The character of a real key was typed when its key-down was replayed.
    if (msg == WM_CHAR && token && !Line(w)) return;
    // When the original event cannot be replayed, the message is turned into a synthetic event
    // instead of being lost.
    if (token && msg != WM_CHAR && ReplayInput(w, token)) return;
    if (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) {
        if (msg == WM_CHAR) {
            const char c = static_cast<char>(wp);
            // Control characters are not inserted; Backspace and Enter have done their work as
            // key-downs.
            if (static_cast<unsigned char>(c) < 32) return;
            if (auto* l = Line(w)) {
                // Inserting through the widget's functions is not stopped by its read-only state,
                // so it is tested here.
                if (l->isReadOnly()) return;
                // Set before the insertion, because that raises textChanged and through it
                // EN_CHANGE, whose receiver may ask EM_GETMODIFY at once.
                Data(w).modified = true;
                l->insert(QString(QChar::fromLatin1(c)));
            } else if (auto* m = Multi(w)) {
                if (m->isReadOnly()) return;
                Data(w).modified = true;
                m->insertPlainText(QString(QChar::fromLatin1(c)));
            }
            return;
        }
        std::unique_ptr<QKeyEvent> k(SyntheticKey(msg, static_cast<UINT>(wp)));
        if (k) ReplayEvent(cw, k.get());
        return;
    }
    if (msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK) {
        const QPoint p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        // The point may lie over a child of the control's widget, such as a list's viewport, and
        // Qt expects the event there in that child's own coordinates.
        QWidget* target = InputTargetWidget(w, p);
        const QPoint local = target->mapFrom(cw, p);
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (msg) {
        case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
        case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
        case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
        case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
        case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
        default: break;
        }
        // These are the buttons held during the event, from wParam, as distinct from the one
        // button that changed; a move with the left button down has a held button but no changed
        // one, which makes it a drag.
        Qt::MouseButtons buttons;
        if (wp & MK_LBUTTON) buttons |= Qt::LeftButton;
        if (wp & MK_RBUTTON) buttons |= Qt::RightButton;
        QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
        ReplayEvent(target, &e);
    }
}

bool TakesFocusOnClick(WindowRec* w) {
    switch (w->kind) {
    case ControlKind::Edit:
    case ControlKind::ListBox:
    case ControlKind::ComboBox:
        return true;
    case ControlKind::Button:
        return ButtonType(w) != BS_GROUPBOX;
    default:
        return false;
    }
}

// Answers the EM_ messages. Handled comes back false for any other message, and ControlProc then
// passes it to DefWindowProc.
LRESULT EditMessage(WindowRec* w, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    *handled = true;
    ControlData& d = Data(w);
    switch (msg) {
    case EM_LIMITTEXT:
        // Zero asks for no limit and is stored as the largest value. A single-line widget enforces
        // the limit itself; a multi-line one has no such setting and is cut back by TrimToLimit
        // after a change.
        d.limit = wp == 0 ? 0x7FFFFFFE : static_cast<int>(wp);
        if (auto* l = Line(w)) l->setMaxLength(std::min(d.limit, 32767 * 1024));
        return 0;
    case EM_GETLIMITTEXT:
        return d.limit;
    case EM_GETSEL: {
        int s, e;
        GetSel(w, &s, &e);
        // Either pointer may be null. The return value has only 16 bits for each offset, so in a
        // long text the full values come through the pointers.
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(s);
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(e);
        return MAKELRESULT(static_cast<WORD>(s), static_cast<WORD>(e));
    }
    case EM_SETSEL:
        // Both values are narrowed as signed numbers so that -1 keeps its special meaning.
        SetSel(w, static_cast<int>(static_cast<std::intptr_t>(wp)), static_cast<int>(lp));
        return 0;
    case EM_SCROLLCARET:
        if (auto* m = Multi(w)) m->ensureCursorVisible();
        return TRUE;
    case EM_GETMODIFY:
        return d.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        d.modified = wp != 0;
        return 0;
    case EM_REPLACESEL: {
        const QString t = ToQ(lp ? reinterpret_cast<const char*>(lp) : "");
        if (auto* l = Line(w)) l->insert(t);
        // Inserting replaces the current selection, or adds at the caret when there is none. Line
        // ends are reduced to LF as in SetEditText.
        if (auto* m = Multi(w)) m->insertPlainText(QString(t).replace("\r\n", "\n"));
        return 0;
    }
    case EM_SETREADONLY:
        if (auto* l = Line(w)) l->setReadOnly(wp != 0);
        if (auto* m = Multi(w)) m->setReadOnly(wp != 0);
        return TRUE;
    case EM_GETLINECOUNT:
        // A block is a line ended by a line break. Where the text wraps on screen, the wrapped
        // parts count as one line here and in the messages below.
        if (auto* m = Multi(w)) return m->document()->blockCount();
        return 1;
    case EM_LINEINDEX: {
        auto* m = Multi(w);
        if (!m) return 0;
        int line = static_cast<int>(static_cast<std::intptr_t>(wp));
        if (line < 0) line = m->textCursor().blockNumber();
        const QTextBlock b = m->document()->findBlockByNumber(line);
        return b.isValid() ? FromQtOffset(m, b.position()) : -1;
    }
    case EM_LINEFROMCHAR: {
        auto* m = Multi(w);
        if (!m) return 0;
        const int ch = static_cast<int>(static_cast<std::intptr_t>(wp));
        const int pos = ch < 0 ? m->textCursor().position() : ToQtOffset(m, ch);
        return m->document()->findBlock(pos).blockNumber();
    }
    case EM_LINELENGTH: {
        if (auto* m = Multi(w)) {
            const int ch = static_cast<int>(static_cast<std::intptr_t>(wp));
            const int pos = ch < 0 ? m->textCursor().position() : ToQtOffset(m, ch);
            // Qt counts a block's separator in its length, which the system's line length leaves
            // out.
            return m->document()->findBlock(pos).length() - 1;
        }
        return static_cast<LRESULT>(EditText(w).size());
    }
    case EM_GETLINE: {
        auto* buf = reinterpret_cast<char*>(lp);
        if (!buf) return 0;
        // On entry the first word of the caller's buffer holds its size, so it must be read before
        // the text overwrites it. It is copied out because the buffer need not be aligned for a
        // WORD.
        WORD size;
        std::memcpy(&size, buf, sizeof size);
        std::string line;
        if (auto* m = Multi(w)) {
            const QTextBlock b = m->document()->findBlockByNumber(static_cast<int>(wp));
            if (!b.isValid()) return 0;
            line = FromQ(b.text());
        } else {
            line = EditText(w);
        }
        const int n = std::min(static_cast<int>(size), static_cast<int>(line.size()));
        std::memcpy(buf, line.data(), static_cast<std::size_t>(n));
        return n;  // not terminated, as the system leaves it
    }
    default:
        *handled = false;
        return 0;
    }
}

// Serves list boxes and combo boxes with one set of cases: the combo messages that have a list
// twin are translated first, the others are answered directly. From there on the helpers pick the
// widget by its type, and err is the error value of the control's own kind.
LRESULT ListMessage(WindowRec* w, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    *handled = true;
    ControlData& d = Data(w);
    const bool combo = w->kind == ControlKind::ComboBox;
    const bool sorted = combo ? (w->style & CBS_SORT) != 0 : (w->style & LBS_SORT) != 0;
    const int err = combo ? CB_ERR : LB_ERR;
    // Combo messages are the list ones at other numbers.
    UINT m = msg;
    if (combo) {
        switch (msg) {
        case CB_ADDSTRING: m = LB_ADDSTRING; break;
        case CB_INSERTSTRING: m = LB_INSERTSTRING; break;
        case CB_DELETESTRING: m = LB_DELETESTRING; break;
        case CB_RESETCONTENT: m = LB_RESETCONTENT; break;
        case CB_SETCURSEL: m = LB_SETCURSEL; break;
        case CB_GETCURSEL: m = LB_GETCURSEL; break;
        case CB_GETLBTEXT: m = LB_GETTEXT; break;
        case CB_GETLBTEXTLEN: m = LB_GETTEXTLEN; break;
        case CB_GETCOUNT: m = LB_GETCOUNT; break;
        case CB_FINDSTRING: m = LB_FINDSTRING; break;
        case CB_FINDSTRINGEXACT: m = LB_FINDSTRINGEXACT; break;
        case CB_SELECTSTRING: m = LB_SELECTSTRING; break;
        case CB_GETITEMDATA: m = LB_GETITEMDATA; break;
        case CB_SETITEMDATA: m = LB_SETITEMDATA; break;
        case CB_GETITEMHEIGHT: m = LB_GETITEMHEIGHT; break;
        case CB_SETITEMHEIGHT: m = LB_SETITEMHEIGHT; break;
        case CB_LIMITTEXT:
            // Zero restores the widget's usual maximum. A combo box without an edit line ignores
            // the message but still reports success.
            if (auto* c = Combo(w); c && c->lineEdit()) c->lineEdit()->setMaxLength(wp ? static_cast<int>(wp) : 32767);
            return TRUE;
        case CB_SETDROPPEDWIDTH:
            // The list may be wider than the box, never narrower.
            if (auto* c = Combo(w)) {
                d.droppedWidth = static_cast<int>(wp);
                c->view()->setMinimumWidth(std::max<int>(0, static_cast<int>(wp)));
                return std::max<LRESULT>(static_cast<LRESULT>(wp), w->rect.right - w->rect.left);
            }
            return CB_ERR;
        case CB_GETDROPPEDWIDTH:
            return std::max<LRESULT>(d.droppedWidth, w->rect.right - w->rect.left);
        case CB_GETEDITSEL:
            if (auto* c = Combo(w); c && c->lineEdit()) {
                // The selection start is -1 when nothing is selected, and then both ends are the
                // caret's position.
                const int s = c->lineEdit()->selectionStart() < 0 ? c->lineEdit()->cursorPosition() : c->lineEdit()->selectionStart();
                const int e = s + static_cast<int>(c->lineEdit()->selectedText().size());
                return MAKELRESULT(static_cast<WORD>(s), static_cast<WORD>(e));
            }
            return 0;
        default: m = 0; break;
        }
        // A combo message with no list twin is left to DefWindowProc. List messages sent to a
        // combo box under their own numbers end here too.
        if (m == 0) {
            *handled = false;
            return 0;
        }
    }
    switch (m) {
    case LB_ADDSTRING:
        return InsertItem(w, -1, reinterpret_cast<const char*>(lp), sorted);
    case LB_INSERTSTRING:
        // An explicit insert keeps the place it asks for even in a control with the sort style.
        return InsertItem(w, static_cast<int>(static_cast<std::intptr_t>(wp)), reinterpret_cast<const char*>(lp), false);
    case LB_DELETESTRING: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(wp));
        if (i < 0 || i >= ItemCount(w)) return err;
        d.programmatic = true;
        // Taking an item out of the list passes its ownership to the caller, so it is deleted
        // here.
        if (auto* l = List(w)) delete l->takeItem(i);
        if (auto* c = Combo(w)) c->removeItem(i);
        d.programmatic = false;
        // Removes the row's data along with the row; otherwise the values of all later items would
        // be off by one.
        if (static_cast<std::size_t>(i) < d.itemData.size()) d.itemData.erase(d.itemData.begin() + i);
        return ItemCount(w);
    }
    case LB_RESETCONTENT:
        d.programmatic = true;
        if (auto* l = List(w)) l->clear();
        if (auto* c = Combo(w)) c->clear();
        d.programmatic = false;
        d.itemData.clear();
        return 0;
    case LB_SETCURSEL:
        return SetCurrentIndex(w, static_cast<int>(static_cast<std::intptr_t>(wp)));
    case LB_GETCURSEL:
        return CurrentIndex(w);
    case LB_SETSEL: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(lp));
        if (wp) return SetCurrentIndex(w, i) == err ? err : 0;
        return 0;
    }
    case LB_GETSEL: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(wp));
        if (i < 0 || i >= ItemCount(w)) return err;
        return CurrentIndex(w) == i ? 1 : 0;
    }
    case LB_GETTEXT: {
        bool ok;
        const std::string t = ItemText(w, static_cast<int>(static_cast<std::intptr_t>(wp)), &ok);
        if (!ok) return err;
        auto* buf = reinterpret_cast<char*>(lp);
        if (buf) {
            std::memcpy(buf, t.c_str(), t.size() + 1);  // the caller sized it by LB_GETTEXTLEN
        }
        return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
        bool ok;
        const std::string t = ItemText(w, static_cast<int>(static_cast<std::intptr_t>(wp)), &ok);
        return ok ? static_cast<LRESULT>(t.size()) : err;
    }
    case LB_GETCOUNT:
        return ItemCount(w);
    case LB_FINDSTRING:
        return FindItem(w, static_cast<int>(static_cast<std::intptr_t>(wp)), reinterpret_cast<const char*>(lp), false);
    case LB_FINDSTRINGEXACT:
        return FindItem(w, static_cast<int>(static_cast<std::intptr_t>(wp)), reinterpret_cast<const char*>(lp), true);
    case LB_SELECTSTRING: {
        const int i = FindItem(w, static_cast<int>(static_cast<std::intptr_t>(wp)), reinterpret_cast<const char*>(lp), false);
        // The search reports LB_ERR for both kinds of control, so a miss is turned into the
        // control's own error value.
        if (i == LB_ERR) return err;
        SetCurrentIndex(w, i);
        return i;
    }
    case LB_GETITEMDATA: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(wp));
        if (i < 0 || i >= ItemCount(w)) return err;
        return d.itemData[static_cast<std::size_t>(i)];
    }
    case LB_SETITEMDATA: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(wp));
        if (i < 0 || i >= ItemCount(w)) return err;
        d.itemData[static_cast<std::size_t>(i)] = lp;
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return OwnerDrawn(w) ? ItemHeight(w) : ListRowHeight();
    case LB_SETITEMHEIGHT:
        if (!OwnerDrawn(w) || LOWORD(lp) == 0) return err;
        // The program has given a height, so the owner need not be asked for one any more.
        d.measured = true;
        d.itemHeight = LOWORD(lp);
        // The rows already laid out have the old height, so the list is made to measure them
        // again.
        if (auto* l = List(w)) l->doItemsLayout();
        return 0;
    case LB_GETITEMRECT: {
        auto* l = List(w);
        auto* out = reinterpret_cast<RECT*>(lp);
        const int i = static_cast<int>(static_cast<std::intptr_t>(wp));
        if (!l || !out || i < 0 || i >= l->count()) return err;
        // Qt gives the row relative to the viewport; adding the viewport's position inside the
        // frame gives client coordinates.
        const QRect r = l->visualItemRect(l->item(i)).translated(l->viewport()->pos());
        out->left = r.left();
        out->top = r.top();
        // Computed from the width because QRect's own right edge is the last pixel inside, while a
        // RECT's is the first one outside: left 1 and width 100 make 101.
        out->right = r.left() + r.width();
        out->bottom = r.top() + r.height();
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        auto* l = List(w);
        // The high word tells whether the point missed the items. An empty list answers item 0 and
        // a miss; a point on no row answers the last item and a miss.
        if (!l || l->count() == 0) return MAKELRESULT(0, 1);
        const QPoint vp = QPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)) - l->viewport()->pos();
        if (QListWidgetItem* it = l->itemAt(vp)) return MAKELRESULT(static_cast<WORD>(l->row(it)), 0);
        return MAKELRESULT(static_cast<WORD>(l->count() - 1), 1);
    }
    case LB_SETTOPINDEX:
        if (auto* l = List(w); l && static_cast<int>(wp) < l->count())
            l->scrollToItem(l->item(static_cast<int>(wp)), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_GETTOPINDEX:
        if (auto* l = List(w)) {
            // Whatever row lies just inside the viewport's top left corner is the first visible
            // one.
            QListWidgetItem* it = l->itemAt(2, 2);
            return it ? l->row(it) : 0;
        }
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

// The window procedure shared by all the built-in controls. Messages common to them are answered
// in the switch; what is left goes to EditMessage or ListMessage by kind, and then to
// DefWindowProc.
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        // The focus moves before the press is delivered, so the parent sees the focus
        // notifications ahead of what the click causes.
        if (w->enabled && TakesFocusOnClick(w) && GetFocus() != hwnd) SetFocus(hwnd);
        // Moving the focus runs handlers in this and other windows, any of which may have
        // destroyed the control; the record must not be used until this is checked.
        if (!IsWindow(hwnd)) return 0;
        ForwardInput(w, msg, wp, lp);
        return 0;
    case WM_CHAR:
        // A number-only edit refuses anything else with a beep.
        if (w->kind == ControlKind::Edit && (w->style & ES_NUMBER) && wp >= 32 && (wp < '0' || wp > '9')) {
            MessageBeep(0);
            return 0;
        }
        ForwardInput(w, msg, wp, lp);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
        ForwardInput(w, msg, wp, lp);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_SETFOCUS:
        if (w->kind == ControlKind::Edit) {
            // Edits and combo boxes report focus changes without being asked, a list box only with
            // LBS_NOTIFY.
            Notify(w, EN_SETFOCUS);
        } else if (w->kind == ControlKind::ListBox && (w->style & LBS_NOTIFY)) {
            Notify(w, LBN_SETFOCUS);
        } else if (w->kind == ControlKind::ComboBox) {
            Notify(w, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (w->kind == ControlKind::Edit) {
            Notify(w, EN_KILLFOCUS);
        } else if (w->kind == ControlKind::ListBox && (w->style & LBS_NOTIFY)) {
            Notify(w, LBN_KILLFOCUS);
        } else if (w->kind == ControlKind::ComboBox) {
            Notify(w, CBN_KILLFOCUS);
        }
        return 0;
    case WM_SETTEXT: {
        const std::string text = lp ? reinterpret_cast<const char*>(lp) : "";
        if (w->kind == ControlKind::Edit || w->kind == ControlKind::ComboBox) {
            SetEditText(w, text);
        } else {
            w->text = text;
            // The record holds the text and the widget is brought into line with it. For edits and
            // combo boxes it is the other way round: their text is read from the widget.
            ControlTextChanged(w);
        }
        return TRUE;
    }
    case WM_GETTEXT:
        if (w->kind == ControlKind::Edit || w->kind == ControlKind::ComboBox)
            return CopyOut(EditText(w), reinterpret_cast<char*>(lp), static_cast<int>(wp));
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_GETTEXTLENGTH:
        if (w->kind == ControlKind::Edit || w->kind == ControlKind::ComboBox)
            return static_cast<LRESULT>(EditText(w).size());
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_GETDLGCODE:
        switch (w->kind) {
        case ControlKind::Edit:
            // A multi-line edit keeps Enter only with ES_WANTRETURN; Tab and
            // Esc still belong to the dialog.
            // (The dialog asks about each key: only Return is claimed.)
            {
                // The message the dialog is asking about, null when the question is a general one;
                // then no claim on Enter is made.
                const MSG* m = reinterpret_cast<const MSG*>(lp);
                const bool enter = m && (m->message == WM_KEYDOWN || m->message == WM_KEYUP || m->message == WM_CHAR) &&
                                   (m->wParam == VK_RETURN || (m->message == WM_CHAR && m->wParam == '\r'));
                return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                       (enter && (w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
            }
        case ControlKind::Button: {
            const DWORD t = ButtonType(w);
            if (t == BS_GROUPBOX) return DLGC_STATIC;
            if (IsRadioType(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (IsCheckType(t)) return DLGC_BUTTON;
            // Tells a dialog which push button is the default, so that it can move that role as
            // the focus moves.
            return DLGC_BUTTON | (Data(w).isDefault || t == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        }
        case ControlKind::Static: return DLGC_STATIC;
        case ControlKind::ListBox:
        case ControlKind::ComboBox: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case ControlKind::ScrollBar: return DLGC_WANTARROWS;
        default: return 0;
        }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The widget paints itself through Qt, so the pair only completes the paint cycle for the
        // window.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case STM_SETIMAGE: {
        if (w->kind != ControlKind::Static || wp != IMAGE_BITMAP) return 0;
        ControlData& d = Data(w);
        HBITMAP old = d.bitmap;
        // The new bitmap remains the program's; the static shows it but will not delete it. The
        // old handle is returned so the program can free it or put it back.
        d.bitmap = reinterpret_cast<HBITMAP>(lp);
        d.ownsBitmap = false;  // the old one, handed back, is the caller's now
        ShowBitmap(qobject_cast<QLabel*>(ControlWidget(w)), d.bitmap);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        if (w->kind != ControlKind::Static || wp != IMAGE_BITMAP) return 0;
        return reinterpret_cast<LRESULT>(Data(w).bitmap);
    case BM_GETCHECK:
        return Data(w).check;
    case BM_SETCHECK:
        SetButtonCheck(w, static_cast<int>(wp));
        return 0;
    case BM_GETSTATE:
        return Data(w).check;
    case BM_SETSTYLE: {
        const DWORD t = static_cast<DWORD>(wp) & BS_TYPEMASK;
        // Only the type bits change, so WS_GROUP and the other style flags survive.
        w->style = (w->style & ~BS_TYPEMASK) | t;
        Data(w).isDefault = t == BS_DEFPUSHBUTTON;
        if (auto* b = qobject_cast<QPushButton*>(ControlWidget(w))) b->setDefault(Data(w).isDefault);
        return 0;
    }
    case BM_CLICK:
        // Goes through the same path as a user's click, so the state changes and the parent is
        // notified; a disabled button does nothing.
        if (w->enabled) ButtonClicked(w);
        return 0;
    case SBM_SETPOS:
        // The scroll-bar messages are the ordinary scroll functions applied to the control itself;
        // those reach its state through ScrollOf.
        return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wp), static_cast<BOOL>(lp));
    case SBM_GETPOS:
        return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
        SetScrollRange(hwnd, SB_CTL, static_cast<int>(wp), static_cast<int>(lp), FALSE);
        return 0;
    case SBM_GETRANGE:
        GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wp), reinterpret_cast<int*>(lp));
        return 0;
    default:
        break;
    }
    bool handled = false;
    if (w->kind == ControlKind::Edit) {
        const LRESULT r = EditMessage(w, msg, wp, lp, &handled);
        if (handled) return r;
    }
    if (w->kind == ControlKind::ListBox || w->kind == ControlKind::ComboBox) {
        const LRESULT r = ListMessage(w, msg, wp, lp, &handled);
        if (handled) return r;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

// With a limit of 5, "abcdefg" has the cursor set at 5 and extended to the end, and "fg" is
// removed. The cut applies to the end of the text, wherever the new characters went in. The limit
// counts Qt's characters, so a line end is one.
void TrimToLimit(WindowRec* w) {
    ControlData& d = Data(w);
    if (auto* m = Multi(w)) {
        const QString t = m->toPlainText();
        if (static_cast<int>(t.size()) > d.limit) {
            // The removal raises textChanged again, and the flag keeps that nested call from
            // marking the text as the user's edit. The old value is restored because SetEditText
            // may have the flag up already.
            const bool was = d.programmatic;
            d.programmatic = true;
            QTextCursor c = m->textCursor();
            c.setPosition(d.limit);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            d.programmatic = was;
        }
    }
}

}  // namespace

// Gives access to the state inside the control's data, valid as long as the control's record
// lives. Other kinds have none and give null. The bar argument is unused, since a scroll-bar
// control has just the one.
ScrollState* ScrollOf(WindowRec* w, int) {
    if (w->kind != ControlKind::ScrollBar) return nullptr;
    return &Data(w).scroll;
}

void ControlScrollChanged(WindowRec* w) {
    auto* bar = qobject_cast<QScrollBar*>(ControlWidget(w));
    if (!bar) return;
    const ScrollState& s = Data(w).scroll;
    // A position set by the program must not come back to the parent as a scroll message.
    QSignalBlocker b(bar);
    // Set before the position, because Qt forces a position into the range in force at the time.
    // Limits given in reverse are put in order.
    bar->setRange(std::min(s.min, s.max), std::max(s.min, s.max));
    if (s.page) bar->setPageStep(static_cast<int>(s.page));
    bar->setSliderPosition(s.pos);
}

// Only classes registered as built in count, so a program's own class that happens to be called
// EDIT gets no control widget. Case does not matter in the name.
ControlKind KindOfClass(const ClassRec* cls) {
    if (!cls || !cls->builtin) return ControlKind::None;
    const std::string n = UpperAscii(cls->name);
    if (n == "BUTTON") return ControlKind::Button;
    if (n == "EDIT") return ControlKind::Edit;
    if (n == "STATIC") return ControlKind::Static;
    if (n == "LISTBOX") return ControlKind::ListBox;
    if (n == "COMBOBOX") return ControlKind::ComboBox;
    if (n == "SCROLLBAR") return ControlKind::ScrollBar;
    return ControlKind::None;
}

ClassRec* AddClass(const WNDCLASS& wc, bool builtin);
LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);  // Dialogs.cpp

void RegisterBuiltinClasses() {
    static bool done = false;
    // The classes are registered once, however often this is called.
    if (done) return;
    done = true;
    for (const char* name : {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"}) {
        WNDCLASS wc;
        wc.lpszClassName = name;
        // All six share one procedure, which tells them apart by the record's kind.
        wc.lpfnWndProc = ControlProc;
        wc.style = CS_DBLCLKS;
        AddClass(wc, true);
    }
    WNDCLASS dlg;
    dlg.lpszClassName = "#32770";
    dlg.lpfnWndProc = DialogClassProc;
    dlg.style = CS_DBLCLKS | CS_SAVEBITS;
    dlg.hbrBackground = nullptr;
    dlg.cbWndExtra = 32;
    AddClass(dlg, true);
    InitCommonControls();
}

// Makes the Qt widget for a control from its kind, style and text. The signal handlers capture the
// window's handle, not its record, and look the record up each time, so a signal arriving after
// the window is gone finds nothing and does nothing.
QWidget* CreateControlWidget(WindowRec* w, QWidget* parent) {
    const QString text = ToQ(w->text);
    HWND hwnd = w->hwnd;
    QWidget* result = nullptr;
    switch (w->kind) {
    case ControlKind::Button: {
        const DWORD t = ButtonType(w);
        QAbstractButton* b = nullptr;
        if (t == BS_GROUPBOX) {
            auto* g = new QGroupBox(text, parent);
            g->setFocusPolicy(Qt::NoFocus);
            result = g;
            break;
        }
        if (IsCheckType(t)) {
            auto* c = new QCheckBox(text, parent);
            c->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
            b = c;
        } else if (IsRadioType(t)) {
            auto* r = new QRadioButton(text, parent);
            // Qt would otherwise uncheck all radio buttons under the same parent widget. Groups
            // here are bounded by WS_GROUP, which CheckRadioInGroup handles.
            r->setAutoExclusive(false);
            b = r;
        } else {
            auto* p = t == BS_OWNERDRAW ? new OwnerDrawButton(hwnd, parent) : new QPushButton(text, parent);
            // Keeps Qt from making a button the default by itself; that is decided by the button's
            // style.
            p->setAutoDefault(false);
            p->setDefault(t == BS_DEFPUSHBUTTON);
            Data(w).isDefault = t == BS_DEFPUSHBUTTON;
            b = p;
        }
        QObject::connect(b, &QAbstractButton::clicked, [hwnd] {
            if (WindowRec* r = FromHandle(hwnd)) ButtonClicked(r);
        });
        result = b;
        break;
    }
    case ControlKind::Edit: {
        if (w->style & ES_MULTILINE) {
            auto* m = new QPlainTextEdit(parent);
            m->setPlainText(QString(text).replace("\r\n", "\n"));
            m->setReadOnly(w->style & ES_READONLY);
            m->setTabChangesFocus(false);
            m->setLineWrapMode((w->style & WS_HSCROLL) || (w->style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                                                     : QPlainTextEdit::WidgetWidth);
            // Connected after the initial text is set, so creating the control sends no EN_CHANGE.
            // The handler trims first, so the recorded text and the notification reflect the text
            // within its limit.
            QObject::connect(m, &QPlainTextEdit::textChanged, [hwnd] {
                WindowRec* r = FromHandle(hwnd);
                if (!r) return;
                TrimToLimit(r);
                ControlData& d = Data(r);
                if (!d.programmatic) d.modified = true;
                r->text = EditText(r);
                Notify(r, EN_CHANGE);
            });
            m->viewport()->setMouseTracking(true);
            m->viewport()->setFocusPolicy(Qt::NoFocus);
            result = m;
        } else {
            auto* l = new QLineEdit(text, parent);
            l->setReadOnly(w->style & ES_READONLY);
            if (w->style & ES_PASSWORD) l->setEchoMode(QLineEdit::Password);
            if (w->style & ES_CENTER) l->setAlignment(Qt::AlignHCenter);
            if (w->style & ES_RIGHT) l->setAlignment(Qt::AlignRight);
            l->setFrame((w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE) || true);
            // This signal comes from editing and not from setText, so a text set by the program
            // does not mark the control as modified.
            QObject::connect(l, &QLineEdit::textEdited, [hwnd](const QString&) {
                if (WindowRec* r = FromHandle(hwnd)) Data(r).modified = true;
            });
            QObject::connect(l, &QLineEdit::textChanged, [hwnd](const QString& t) {
                WindowRec* r = FromHandle(hwnd);
                if (!r) return;
                // Setting the upper-case text raises this signal again, and that nested call
                // records the text and notifies. Returning afterwards avoids a second EN_CHANGE
                // for one change, and the comparison ends the recursion.
                if (r->style & ES_UPPERCASE && t != t.toUpper()) {
                    if (auto* le = Line(r)) le->setText(t.toUpper());
                    return;
                }
                r->text = FromQ(t);
                Notify(r, EN_CHANGE);
            });
            result = l;
        }
        break;
    }
    case ControlKind::Static: {
        const DWORD t = w->style & SS_TYPEMASK;
        auto* l = new QLabel(parent);
        if (t == SS_BLACKFRAME || t == SS_BLACKRECT) {
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
        } else if (t == SS_ICON) {
            // An icon by its number: a standard one ("#32513" shows the
            // error icon) or the program's own registered icon ("#1000");
            // without one the program draws it or it stays empty.
            const std::string& name = w->text;
            // "#1000" gives 1000; a text without the leading number sign gives 0, which selects no
            // icon.
            const auto id = name.size() > 1 && name[0] == '#' ? std::strtoul(name.c_str() + 1, nullptr, 10) : 0ul;
            if (id >= 32512 && id <= 32517) {
                l->setPixmap(QPixmap::fromImage(StandardIconImage(id)));
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            } else if (id > 0 && id <= 0xFFFF) {
                if (HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(id)); icon && !icon->image.isNull()) {
                    l->setPixmap(QPixmap::fromImage(icon->image));
                    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                }
            }
        } else if (t == SS_BITMAP) {
            l->setAlignment((w->style & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
            ControlData& d = Data(w);
            d.bitmap = TemplateBitmap(w->text);
            // A bitmap loaded here belongs to the static and is deleted with its data, unless
            // STM_SETIMAGE replaces it first.
            d.ownsBitmap = d.bitmap != nullptr;
            ShowBitmap(l, d.bitmap);
        } else {
            // Text statics need the label that can wrap and elide, so the plain one made above is
            // replaced.
            delete l;
            auto* tl = new TextLabel(parent, (w->style & SS_NOPREFIX) != 0, t != SS_LEFTNOWORDWRAP && t != SS_SIMPLE);
            Qt::Alignment a = Qt::AlignTop;
            a |= t == SS_CENTER ? Qt::AlignHCenter : (t == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
            tl->setAlignment(a);
            tl->SetWindowText(text);
            l = tl;
        }
        if (w->style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        result = l;
        break;
    }
    case ControlKind::ListBox: {
        auto* l = new QListWidget(parent);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        if (w->style & LBS_OWNERDRAWFIXED) {
            // Called for its side effect: the delegate draws nothing and measures nothing useful
            // until the control's data exists.
            Data(w);
            l->setItemDelegate(new OwnerDrawDelegate(hwnd, ODT_LISTBOX, l));
        } else {
            l->setItemDelegate(new RowDelegate(l));
        }
        // Lets the view measure one row and use its height for all, which fits since neither
        // delegate varies the height by row.
        l->setUniformItemSizes(true);
        l->viewport()->setMouseTracking(true);
        l->viewport()->setFocusPolicy(Qt::NoFocus);
        // The selection, not Qt's current row: a list taking the focus moves
        // its current row without selecting, and the system's list does neither.
        QObject::connect(l, &QListWidget::itemSelectionChanged, [hwnd] {
            WindowRec* r = FromHandle(hwnd);
            if (!r || Data(r).programmatic) return;
            // A selection that became empty is not reported; the program hears only of an item
            // being chosen.
            if ((r->style & LBS_NOTIFY) && CurrentIndex(r) != LB_ERR) Notify(r, LBN_SELCHANGE);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, [hwnd](QListWidgetItem*) {
            WindowRec* r = FromHandle(hwnd);
            if (r && (r->style & LBS_NOTIFY)) Notify(r, LBN_DBLCLK);
        });
        result = l;
        break;
    }
    case ControlKind::ComboBox: {
        auto* c = new QComboBox(parent);
        if (w->style & CBS_OWNERDRAWFIXED) {
            Data(w);
            c->setItemDelegate(new OwnerDrawDelegate(hwnd, ODT_COMBOBOX, c->view()));
        }
        // The combo type is a number in the two lowest style bits. Two of the types have an edit
        // line; the third only lets an item be picked.
        const DWORD t = w->style & 3;
        c->setEditable(t == CBS_DROPDOWN || t == CBS_SIMPLE);
        // Pressing Enter in the edit line must not add the typed text to the list, which only the
        // program fills.
        c->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [hwnd](int) {
            WindowRec* r = FromHandle(hwnd);
            if (!r || Data(r).programmatic) return;
            // Copied before the notification, so the record already holds the chosen item's text
            // when the parent reacts.
            if (auto* cb = Combo(r)) r->text = FromQ(cb->currentText());
            Notify(r, CBN_SELCHANGE);
        });
        QObject::connect(c, &QComboBox::editTextChanged, [hwnd](const QString& s) {
            WindowRec* r = FromHandle(hwnd);
            if (!r || Data(r).programmatic) return;
            r->text = FromQ(s);
            Notify(r, CBN_EDITCHANGE);
        });
        if (c->lineEdit()) c->lineEdit()->setFocusPolicy(Qt::NoFocus);
        result = c;
        break;
    }
    case ControlKind::ScrollBar: {
        const bool vert = (w->style & SBS_VERT) != 0;
        HWND parentHwnd = w->parent ? w->parent->hwnd : nullptr;
        // The plus sign turns the lambda into the plain function pointer that MakeReportingBar
        // takes, which is possible because it captures nothing.
        auto state = +[](HWND h) -> ScrollState* {
            WindowRec* r = FromHandle(h);
            return r ? ScrollOf(r, SB_CTL) : nullptr;
        };
        auto* bar = MakeReportingBar(vert ? Qt::Vertical : Qt::Horizontal, parent, parentHwnd,
                                     vert ? WM_VSCROLL : WM_HSCROLL, hwnd, state);
        Data(w).scroll = ScrollState{0, 0, 0, 0};
        bar->setRange(0, 0);
        result = bar;
        break;
    }
    default:
        result = new QWidget(parent);
        break;
    }
    // The window layer decides which control has the focus and hands it the keys, so Qt must not
    // move a focus of its own on a click or Tab.
    result->setFocusPolicy(Qt::NoFocus);
    result->setMouseTracking(true);
    result->setEnabled(w->enabled);
    return result;
}

// A drop-down combo box is one edit line high, the font's height and its
// frame; the height its maker gives (a dialog template's, a MoveWindow's) is
// that of the opened list, which drops over the dialog.
int ControlWindowHeight(WindowRec* w, int requested) {
    // Called with the height asked for, returns the height the window gets. A drop-down combo
    // asked to be 120 high remembers 120 for its open list and becomes one line high; a simple
    // combo, whose list is always in view, and the other controls get what they asked for.
    if (w->kind != ControlKind::ComboBox || (w->style & 3) == CBS_SIMPLE) return requested;
    Data(w).dropHeight = requested;
    return ClosedComboHeight();
}

int ClosedComboHeight() { return QFontMetrics(DefaultGuiFont()).height() + 8; }

void ControlTextChanged(WindowRec* w) {
    QWidget* c = ControlWidget(w);
    if (!c) return;
    const QString t = ToQ(w->text);
    if (auto* b = qobject_cast<QAbstractButton*>(c)) b->setText(t);
    if (auto* g = qobject_cast<QGroupBox*>(c)) g->setTitle(t);
    // The text of a bitmap static names its bitmap, so showing it would replace the picture by
    // that name.
    if ((w->style & SS_TYPEMASK) == SS_BITMAP && w->kind == ControlKind::Static) return;  // shows its bitmap
    if (auto* tl = dynamic_cast<TextLabel*>(c))
        tl->SetWindowText(t);
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText((w->style & SS_NOPREFIX) ? PlainHtml(t) : MnemonicHtml(t));
}

void ControlRepaint(WindowRec* w) {
    QWidget* c = ControlWidget(w);
    if (!c) return;
    // A scroll area paints its contents on its viewport, a separate widget, so updating the area
    // alone would refresh little more than the frame.
    if (auto* a = qobject_cast<QAbstractScrollArea*>(c)) a->viewport()->update();
    c->update();
}

void ControlEnabledChanged(WindowRec* w) {
    if (QWidget* c = ControlWidget(w)) c->setEnabled(w->enabled);
}

}  // namespace win::detail
