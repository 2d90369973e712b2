// The edit laid over a list cell while a value is typed: it takes only the
// characters it was made for, hides on a turn of the mouse wheel and tells
// its list (res::kCommitEdit) when it loses the focus and, when asked, when
// Enter is pressed there.
#pragma once

#include <string>

#include "platform/win/Afx.h"

namespace toolroster::detail {

class InPlaceEdit : public win::CEdit {
public:
    InPlaceEdit(std::string accepted, bool enterCommits) : m_accepted(std::move(accepted)), m_enterCommits(enterCommits) {}

    // Hidden, bordered, scrolling horizontally, id 5006, with the list's font.
    bool CreateIn(win::CWnd* list, DWORD extraStyle = 0);
    // Over cell with text, all of it selected, with the focus.
    void OpenAt(const win::RECT& cell, const std::string& text);
    void Hide() { ShowWindow(win::SW_HIDE); }
    bool Visible() const { return m_hWnd && IsWindowVisible(); }
    std::string Text() const;
    void SetText(const std::string& text) { SetWindowText(text.c_str()); }

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags);
    BOOL OnMouseWheel(UINT flags, short delta, win::CPoint pt);
    void OnKillFocus(win::CWnd* next);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    win::LRESULT OnGetDlgCode(win::WPARAM, win::LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::string m_accepted;
    bool m_enterCommits;
};

}  // namespace toolroster::detail
