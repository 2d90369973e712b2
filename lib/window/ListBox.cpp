// ListBox over the platform's list control messages.
#include "lib/window/ListBox.h"

#include <string>

#include "lib/window/detail/ControlOps.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace window_detail;

win::HWND ListBox::Handle() const { return DialogItem(dialog_, id_); }

void ListBox::SetFocus() { FocusControl(Handle()); }
void ListBox::Enable() { EnableControl(Handle(), true); }
void ListBox::Disable() { EnableControl(Handle(), false); }
void ListBox::Show() { ShowControl(Handle(), true); }
void ListBox::Hide() { ShowControl(Handle(), false); }
IntPoint ListBox::GetPos() const { return ControlPos(Handle()); }
IntPoint ListBox::ChangePos(const IntPoint& p) { return MoveControl(Handle(), p); }
Extent ListBox::Size() const { return ControlSize(Handle()); }
Extent ListBox::ChangeSize(const Extent& e) { return ResizeControl(Handle(), e); }

// The platform's LB_ERR is -1 and passes through as "none selected". A 0 means the first entry or
// a missing list; Handle() tells them apart.
std::int32_t ListBox::GetSelection() const {
    win::HWND l = Handle();
    return l ? static_cast<std::int32_t>(win::SendMessage(l, win::LB_GETCURSEL, 0, 0)) : 0;
}

// Null text adds an empty entry. A sorted list may place the entry anywhere, so use the returned
// index rather than Count() - 1.
std::int32_t ListBox::AddString(const char* text) {
    win::HWND l = Handle();
    if (!l) return -1;
    return static_cast<std::int32_t>(win::SendMessage(l, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(text ? text : "")));
}

std::int32_t ListBox::Count() const {
    win::HWND l = Handle();
    return l ? static_cast<std::int32_t>(win::SendMessage(l, win::LB_GETCOUNT, 0, 0)) : 0;
}

bool ListBox::SetSelection(std::int32_t index) {
    win::HWND l = Handle();
    if (!l) return false;
    // Compared with LB_ERR because 0 is a valid answer, the index of the first entry.
    return win::SendMessage(l, win::LB_SETCURSEL, static_cast<win::WPARAM>(index), 0) != win::LB_ERR;
}

bool ListBox::GetSelectedText(char* buffer, int size) const {
    if (!buffer || size <= 0) return false;
    // Terminated before anything can fail, so each later false return leaves an empty string in
    // the buffer.
    buffer[0] = 0;
    win::HWND l = Handle();
    if (!l) return false;
    const auto sel = static_cast<int>(win::SendMessage(l, win::LB_GETCURSEL, 0, 0));
    if (sel == win::LB_ERR) return false;
    // The length excludes the terminator, which LB_GETTEXT also writes; hence the extra character
    // in the string below.
    const auto len = static_cast<int>(win::SendMessage(l, win::LB_GETTEXTLEN, static_cast<win::WPARAM>(sel), 0));
    if (len == win::LB_ERR) return false;
    // The entry is read whole, then cut to the caller's buffer.
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    if (win::SendMessage(l, win::LB_GETTEXT, static_cast<win::WPARAM>(sel), reinterpret_cast<win::LPARAM>(text.data())) ==
        win::LB_ERR)
        return false;
    // A 12-character entry with size 8 copies 7 characters and puts the terminator in buffer[7].
    // The length is measured again up to the terminator because LB_GETTEXTLEN may report more than
    // the text holds.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size - 1), std::char_traits<char>::length(text.c_str()));
    text.copy(buffer, n);
    buffer[n] = 0;
    return true;
}

bool ListBox::DeleteString(std::int32_t index) {
    win::HWND l = Handle();
    if (!l) return false;
    // With nothing selected the lookup gives -1 again, which the next test turns into false.
    if (index == -1) index = static_cast<std::int32_t>(win::SendMessage(l, win::LB_GETCURSEL, 0, 0));
    if (index < 0) return false;
    return win::SendMessage(l, win::LB_DELETESTRING, static_cast<win::WPARAM>(index), 0) != win::LB_ERR;
}
