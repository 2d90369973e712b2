// PromptWind: the one-line prompt window; it shows a string-table message
// in a line of 130 characters, falling back to its default message.
#pragma once

#include <cstdint>
#include <string>

#include "lib/window/ChildAppWindow.h"

class PromptWind : public ChildAppWindow {
    DECLARE_DYNCREATE(PromptWind)
public:
    // The prompt line of the application shell is kind 1.
    PromptWind(win::CWnd* parent, std::int32_t defaultMessage, std::uint32_t style, std::int32_t kind);
    PromptWind();
    ~PromptWind() override = default;

    BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    // The text shown by ShowText since the last message, else the current
    // message (none when 0 or less) padded to 130 characters, or 130
    // blanks, at (2, 2).
    int Paint(PaintEvent e) override;

    // A blank line, then the text, at (2, 2); the text stays until the
    // next message or Clear, so that a repaint shows it again.
    void ShowText(const char* text);
    // Shown at the next paint.
    void SetMessage(std::int32_t id) {
        current_ = id;
        shownText_.clear();
    }
    const std::string& ShownText() const { return shownText_; }
    void SetDefaultMessage(std::int32_t id) { default_ = id; }
    std::int32_t Message() const { return current_; }
    std::int32_t DefaultMessage() const { return default_; }
    void RestoreDefault();
    // No message: the blank line at once, then a repaint.
    void Clear();

    static constexpr int kLineWidth = 130;

private:
    std::int32_t default_ = 0;
    std::int32_t current_ = 0;
    std::string shownText_;

    DECLARE_MESSAGE_MAP()
};
