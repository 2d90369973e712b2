// MessBox and ErrorBox over the platform's message box.
#include "lib/window/MessBox.h"

#include "platform/win/AfxWnd.h"

namespace {

// The boxes' texts live in 260-character buffers; the terminator takes one.
constexpr std::size_t kTextLimit = 259;

// Null becomes an empty string; a 300-character text keeps its first 259.
std::string Bounded(const char* text) {
    std::string s = text ? text : "";
    if (s.size() > kTextLimit) s.resize(kTextLimit);
    return s;
}

}  // namespace

MessBox::MessBox(const char* caption, const char* text, win::CWnd* owner)
    : caption_(Bounded(caption)), text_(Bounded(text)), owner_(owner) {}

// The result must not be compared with the platform's constants, since the numbers overlap: IDOK
// is 1 there and becomes 4 here, while 1 here means cancel.
int MessBox::AnswerCode(int answer) {
    switch (answer) {
    case win::IDABORT: return 0;
    case win::IDCANCEL: return 1;
    case win::IDIGNORE: return 2;
    case win::IDNO: return 3;
    case win::IDOK: return 4;
    case win::IDRETRY: return 5;
    case win::IDYES: return 6;
    default: return answer;
    }
}

int MessBox::Show() {
    // Without an owner object the box has no owner window and so disables none while it is open.
    win::HWND owner = owner_ ? owner_->GetSafeHwnd() : nullptr;
    return AnswerCode(win::MessageBox(owner, text_.c_str(), caption_.c_str(), type_));
}

ErrorBox::ErrorBox(const char* text, win::CWnd* owner) : MessBox("Error!", text, owner) { SetType(16); }
