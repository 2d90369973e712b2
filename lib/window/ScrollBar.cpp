// Scroll-bar wrappers and the class-wide scroll steps.
#include "lib/window/ScrollBar.h"

#include "lib/window/DialogWindow.h"
#include "lib/window/detail/ControlOps.h"
#include "platform/win/Window.h"

using namespace window_detail;

namespace {

// Wraps a dialog's scroll-bar controls without relying on a stored window: each operation looks
// the bar up by dialog and id, then hands it to the shared control helpers or the platform's
// scroll calls. A lookup that finds nothing turns the setters into no-ops and the getters into
// zeros. The steps live apart from the bars in these four values, so setting one needs no object,
// yet destroying a wrapper resets the pair of its orientation.
std::int32_t g_vertLine = 1, g_vertPage = 1, g_horizLine = 1, g_horizPage = 1;

}  // namespace

win::HWND ScrollBar::Bar() const { return DialogItem(dialog_, id_); }

void ScrollBar::SetFocus() { FocusControl(Bar()); }
void ScrollBar::Enable() { EnableControl(Bar(), true); }
void ScrollBar::Disable() { EnableControl(Bar(), false); }
void ScrollBar::Show() { ShowControl(Bar(), true); }
void ScrollBar::Hide() { ShowControl(Bar(), false); }
IntPoint ScrollBar::GetPos() const { return ControlPos(Bar()); }
IntPoint ScrollBar::ChangePos(const IntPoint& p) { return MoveControl(Bar(), p); }
Extent ScrollBar::Size() const { return ControlSize(Bar()); }
Extent ScrollBar::ChangeSize(const Extent& e) { return ResizeControl(Bar(), e); }

ScrollRange ScrollBar::GetRange() const {
    win::HWND bar = Bar();
    if (!bar) return {0, 0};
    int min = 0, max = 0;
    // SB_CTL says that the handle is the scroll bar itself, not a window with standard bars along
    // its edges.
    win::GetScrollRange(bar, win::SB_CTL, &min, &max);
    return {min, max};
}

void ScrollBar::SetRange(const ScrollRange& range) {
    if (win::HWND bar = Bar()) win::SetScrollRange(bar, win::SB_CTL, range.Min(), range.Max(), TRUE);
}

std::int32_t ScrollBar::GetThumbPos() const {
    win::HWND bar = Bar();
    return bar ? win::GetScrollPos(bar, win::SB_CTL) : 0;
}

void ScrollBar::SetThumbPos(std::int32_t position) {
    if (win::HWND bar = Bar()) win::SetScrollPos(bar, win::SB_CTL, position, TRUE);
}

VertScrollBar::VertScrollBar(DialogWindow* dialog, std::int32_t id) {
    dialog_ = dialog;
    id_ = id;
}

VertScrollBar::VertScrollBar(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height)
    : VertScrollBar(dialog, id) {
    created_ = CreateControl(dialog, "SCROLLBAR", "", win::SBS_VERT, id);
    // Size comes before position because MoveControl works out the top edge from the current
    // height. With a client height of 300, y 20 and height 100 the top is 180; moved at height 0
    // it would be 280, and the later growth would run past the bottom.
    ResizeControl(created_, Extent(width, height));
    MoveControl(created_, IntPoint(x, y));
}

VertScrollBar::~VertScrollBar() {
    g_vertLine = 1;
    g_vertPage = 1;
    // The dialog destroys its child windows along with itself, so the handle may be gone before
    // this wrapper is. A bar that was only looked up is left alone.
    if (created_ && win::IsWindow(created_)) win::DestroyWindow(created_);
}

void VertScrollBar::SetLineStep(std::int32_t n) { g_vertLine = n; }
void VertScrollBar::SetPageStep(std::int32_t n) { g_vertPage = n; }
std::int32_t VertScrollBar::LineStep() { return g_vertLine; }
std::int32_t VertScrollBar::PageStep() { return g_vertPage; }

HorizScrollBar::HorizScrollBar(DialogWindow* dialog, std::int32_t id) {
    dialog_ = dialog;
    id_ = id;
}

HorizScrollBar::HorizScrollBar(DialogWindow*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t) {}

HorizScrollBar::~HorizScrollBar() {
    g_horizLine = 1;
    g_horizPage = 1;
}

void HorizScrollBar::SetLineStep(std::int32_t n) { g_horizLine = n; }
void HorizScrollBar::SetPageStep(std::int32_t n) { g_horizPage = n; }
std::int32_t HorizScrollBar::LineStep() { return g_horizLine; }
std::int32_t HorizScrollBar::PageStep() { return g_horizPage; }
