// Edit over the platform's edit control messages.
#include "lib/window/Edit.h"

#include "lib/window/detail/ControlOps.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace window_detail;

// Gives a dialog's edit field an object interface by turning each operation into a helper call or
// an edit message. The wrapper stores only the dialog and the id; Field() finds the window anew
// for each operation, so no handle can go stale between calls. Where a message is sent directly, a
// null field is caught first.
win::HWND Edit::Field() const { return DialogItem(dialog_, id_); }

void Edit::SetFocus() { FocusControl(Field()); }
void Edit::Enable() { EnableControl(Field(), true); }
void Edit::Disable() { EnableControl(Field(), false); }
void Edit::Show() { ShowControl(Field(), true); }
void Edit::Hide() { ShowControl(Field(), false); }
IntPoint Edit::GetPos() const { return ControlPos(Field()); }
IntPoint Edit::ChangePos(const IntPoint& p) { return MoveControl(Field(), p); }
Extent Edit::Size() const { return ControlSize(Field()); }
Extent Edit::ChangeSize(const Extent& e) { return ResizeControl(Field(), e); }

int Edit::GetText(char* buffer, int size) const { return ControlText(Field(), buffer, size); }
void Edit::SetText(const char* text) { SetControlText(Field(), text); }

void Edit::LimitText(std::int32_t n) {
    // The limit holds for typing; text set by the program is not cut.
    if (win::HWND f = Field()) win::SendMessage(f, win::EM_LIMITTEXT, static_cast<win::WPARAM>(n), 0);
}

TextRange Edit::GetSelection() const {
    win::HWND f = Field();
    if (!f) return {0, 0};
    std::uint32_t start = 0, end = 0;
    // The positions come back through the two pointers, as the message's return value has only 16
    // bits for each.
    win::SendMessage(f, win::EM_GETSEL, reinterpret_cast<win::WPARAM>(&start), reinterpret_cast<win::LPARAM>(&end));
    return {static_cast<std::int32_t>(start), static_cast<std::int32_t>(end)};
}

void Edit::SetSelection(const TextRange& range) {
    win::HWND f = Field();
    if (!f) return;
    win::SendMessage(f, win::EM_SETSEL, static_cast<win::WPARAM>(range.Start()), range.End());
    // Setting a selection does not scroll by itself, so the caret could otherwise stay out of
    // view.
    win::SendMessage(f, win::EM_SCROLLCARET, 0, 0);
}

int Edit::IsModified() const {
    win::HWND f = Field();
    // Any non-zero answer becomes 1.
    return f && win::SendMessage(f, win::EM_GETMODIFY, 0, 0) ? 1 : 0;
}

std::int32_t Edit::LineLength() const {
    win::HWND f = Field();
    if (!f) return 1;
    // The first character of the caret's line, then that line's length.
    const auto first = win::SendMessage(f, win::EM_LINEINDEX, static_cast<win::WPARAM>(-1), 0);
    // This message takes a character index, not a line number. For "abc", a line break of two
    // characters and "defg", with the caret in the second line, first is 5 and the result 4.
    return static_cast<std::int32_t>(win::SendMessage(f, win::EM_LINELENGTH, static_cast<win::WPARAM>(first), 0));
}
