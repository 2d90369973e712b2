// StaticText: labels with literal ampersands.
#include "lib/window/StaticText.h"

#include <algorithm>

#include "lib/window/detail/ControlOps.h"
#include "platform/win/Window.h"

using namespace window_detail;

namespace {

// Wraps a dialog label so that text set through it appears literally, doubling ampersands on the
// way in and halving them on the way out. Each operation first resolves the control, preferring
// the window made here over a lookup by id. When neither exists, the getters answer from the
// position, size and text kept in the object.
std::string Bounded(std::string s) {
    if (s.size() > StaticText::kBufferSize - 1) s.resize(StaticText::kBufferSize - 1);
    return s;
}

}  // namespace

std::string StaticText::DoubleAmpersands(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The cost is checked before appending, so a pair is never cut in half: with 258
        // characters held a letter still fits, but an ampersand would need 260 and ends the copy.
        if (out.size() + (c == '&' ? 2 : 1) > kBufferSize - 1) break;
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

std::string StaticText::SingleAmpersands(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skipping the second of a pair turns "&&&" into "&&", while a lone ampersand stays as it
        // is.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return out;
}

StaticText::StaticText(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height, const char* text)
    : dialog_(dialog), id_(id), position_(x, y), size_(width, height), text_(Bounded(text ? text : "")) {
    created_ = CreateControl(dialog, "STATIC", text_.c_str(), win::SS_LEFT, id);
    // Sized before it is moved, since MoveControl needs the final height to put the bottom edge at
    // y.
    ResizeControl(created_, size_);
    MoveControl(created_, position_);
}

StaticText::~StaticText() {
    if (created_ && win::IsWindow(created_)) win::DestroyWindow(created_);
}

win::HWND StaticText::Control() const {
    // The handle goes stale once the dialog has destroyed its children, hence the check before
    // use.
    if (created_ && win::IsWindow(created_)) return created_;
    return DialogItem(dialog_, id_);
}

void StaticText::SetFocus() { FocusControl(Control()); }
void StaticText::Enable() { EnableControl(Control(), true); }
void StaticText::Disable() { EnableControl(Control(), false); }
void StaticText::Show() { ShowControl(Control(), true); }
void StaticText::Hide() { ShowControl(Control(), false); }

IntPoint StaticText::GetPos() const {
    win::HWND c = Control();
    return c ? ControlPos(c) : position_;
}

IntPoint StaticText::ChangePos(const IntPoint& p) {
    win::HWND c = Control();
    return c ? MoveControl(c, p) : position_;
}

Extent StaticText::Size() const {
    win::HWND c = Control();
    return c ? ControlSize(c) : size_;
}

Extent StaticText::ChangeSize(const Extent& e) {
    win::HWND c = Control();
    return c ? ResizeControl(c, e) : size_;
}

void StaticText::SetText(const char* text) {
    const std::string given = text ? text : "";
    if (win::HWND c = Control())
        win::SetWindowText(c, DoubleAmpersands(given).c_str());
    else
        text_ = Bounded(given);
}

int StaticText::GetText(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    std::string raw = text_;
    if (win::HWND c = Control()) {
        char buf[kBufferSize] = {};
        win::GetWindowText(c, buf, static_cast<int>(kBufferSize));
        raw = buf;
    }
    const std::string shown = SingleAmpersands(raw);
    // One place is kept for the terminator: size 5 turns "Length" into "Leng" and returns 4.
    const std::size_t n = std::min(shown.size(), static_cast<std::size_t>(size - 1));
    shown.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

std::int32_t StaticText::TextLength() const {
    win::HWND c = Control();
    return c ? win::GetWindowTextLength(c) : static_cast<std::int32_t>(text_.size());
}
