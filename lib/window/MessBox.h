// MessBox and ErrorBox: a platform message box with the library's answer
// codes (the platform's answers numbered in alphabetical order of their
// names: abort 0, cancel 1, ignore 2, no 3, OK 4, retry 5, yes 6).
#pragma once

#include <cstdint>
#include <string>

namespace win {
class CWnd;
}

class MessBox {
public:
    // Caption and text are copied, each cut to 259 characters.
    MessBox(const char* caption, const char* text, win::CWnd* owner);
    virtual ~MessBox() = default;

    void SetType(std::uint32_t flags) { type_ = flags; }
    std::uint32_t GetType() const { return type_; }
    // Shows the box, owned by the owner window when there is one, and
    // returns the answer in the library's codes; any other platform answer
    // comes back unchanged.
    int Show();
    std::uint32_t Handle() const { return 0; }

    const std::string& Caption() const { return caption_; }
    const std::string& Text() const { return text_; }

    // The library code of a platform answer (IDOK ... IDNO).
    static int AnswerCode(int platformAnswer);

private:
    std::string caption_;
    std::string text_;
    win::CWnd* owner_;
    std::uint32_t type_ = 0;
};

class ErrorBox : public MessBox {
public:
    // Caption "Error!", stop icon with OK.
    ErrorBox(const char* text, win::CWnd* owner);
};
