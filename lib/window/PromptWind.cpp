// PromptWind: the prompt line.
#include "lib/window/PromptWind.h"

#include <string>

#include "lib/window/ResString.h"
#include "platform/win/Gdi.h"

// Paints one line of text at (2, 2), taken from a string-table message or from text handed in
// directly. ShowText and Clear paint at once, while Paint works the line out again from the stored
// id and text.
IMPLEMENT_DYNCREATE(PromptWind, ChildAppWindow)

BEGIN_MESSAGE_MAP(PromptWind, ChildAppWindow)
END_MESSAGE_MAP()

namespace {

const std::string& BlankLine() {
    static const std::string blanks(PromptWind::kLineWidth, ' ');
    return blanks;
}

}  // namespace

PromptWind::PromptWind(win::CWnd* parent, std::int32_t defaultMessage, std::uint32_t style, std::int32_t kind)
    : ChildAppWindow(parent, style, kind), default_(defaultMessage), current_(defaultMessage) {}

PromptWind::PromptWind() = default;

BOOL PromptWind::PreCreateWindow(win::CREATESTRUCT& cs) {
    cs.style = static_cast<LONG>(win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER);
    return ChildAppWindow::PreCreateWindow(cs);
}


int PromptWind::Paint(PaintEvent) {
    std::string line;
    if (current_ > 0) {
        // At most 129 characters of the message, padded with blanks.
        const ResString text(static_cast<std::uint32_t>(current_), kLineWidth);
        if (text.Length() > 0) {
            line = text.Text();
            // ResString keeps at most 129 characters, so at least one blank is added; a message of
            // 20 gets 110.
            line.resize(kLineWidth, ' ');
        }
    }
    // The text shown last wins over the message set before it.
    if (!shownText_.empty()) {
        // The shown text is not padded, so the blanks must go first.
        PaintText(BlankLine().c_str(), IntPoint(2, 2));
        PaintText(shownText_.c_str(), IntPoint(2, 2));
        return 1;
    }
    PaintText(line.empty() ? BlankLine().c_str() : line.c_str(), IntPoint(2, 2));
    return 1;
}

void PromptWind::ShowText(const char* text) {
    // Null is stored as empty text, which makes the next Paint fall back to the current message.
    shownText_ = text ? text : "";
    PaintText(BlankLine().c_str(), IntPoint(2, 2));
    PaintText(shownText_.c_str(), IntPoint(2, 2));
}

void PromptWind::RestoreDefault() {
    current_ = default_;
    // Paint would otherwise go on choosing the old text over the default message.
    shownText_.clear();
    Repaint();
}

void PromptWind::Clear() {
    current_ = 0;
    shownText_.clear();
    PaintText(BlankLine().c_str(), IntPoint(2, 2));
    Repaint();
}
