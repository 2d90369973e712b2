/*
 * Filters typed characters and reports the end of an entry to the parent list by a message without
 * arguments, so the list must fetch the value through Text(). CreateIn has to come first; OpenAt
 * then places, fills and shows the same window for each cell. Enter and loss of focus send the
 * same message.
 */
#include "tooling/toolroster/detail/InPlaceEdit.h"

#include "tooling/toolroster/ResourceIds.h"

namespace toolroster::detail {

using namespace win;

BEGIN_MESSAGE_MAP(InPlaceEdit, CEdit)
ON_WM_CHAR()
ON_WM_MOUSEWHEEL()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
END_MESSAGE_MAP()

bool InPlaceEdit::CreateIn(CWnd* list, DWORD extraStyle) {
    const DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT | extraStyle;
    if (!CreateEx(0, "EDIT", "", style, 0, 0, 10, 10, list->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<std::intptr_t>(res::kInPlaceEdit))))
        return false;
    SendMessage(WM_SETFONT, static_cast<WPARAM>(list->SendMessage(WM_GETFONT)), 0);
    return true;
}

void InPlaceEdit::OpenAt(const RECT& cell, const std::string& text) {
    MoveWindow(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
    SetWindowText(text.c_str());
    ShowWindow(SW_SHOW);
    SetSel(0, -1);
    SetFocus();
}

std::string InPlaceEdit::Text() const {
    CString s;
    GetWindowText(s);
    return s.GetString();
}

// Enter ends the entry here and never reaches the dialog's default button.
LRESULT InPlaceEdit::OnGetDlgCode(WPARAM, LPARAM lp) {
    // The message pointer is null when the dialog asks in general. All keys are claimed for Enter
    // alone, so Tab and Escape keep their dialog meaning.
    const LRESULT code = Default();
    const auto* msg = reinterpret_cast<const MSG*>(lp);
    if (m_enterCommits && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return code | DLGC_WANTALLKEYS;
    return code;
}

void InPlaceEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (m_enterCommits && key == VK_RETURN) {
        if (CWnd* list = GetParent()) list->SendMessage(res::kCommitEdit);
        return;
    }
    CEdit::OnKeyDown(key, repeat, flags);
}

void InPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
    // Backspace arrives as a character and must pass, or typed text could not be erased with it.
    if (ch == '\b' || m_accepted.find(static_cast<char>(ch)) != std::string::npos) CEdit::OnChar(ch, repeat, flags);
}

BOOL InPlaceEdit::OnMouseWheel(UINT, short, CPoint) {
    Hide();
    return TRUE;
}

void InPlaceEdit::OnKillFocus(CWnd* next) {
    CEdit::OnKillFocus(next);
    // SendMessage returns only after the list has handled the commit, so the text is still there
    // to be read.
    if (CWnd* list = GetParent()) list->SendMessage(res::kCommitEdit);
}

}  // namespace toolroster::detail
