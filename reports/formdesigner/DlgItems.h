// Combo and list boxes of a dialog reached by id through their messages.
#pragma once

#include <string>

#include "platform/win/Afx.h"

namespace fdes {

// Holds the control's handle without owning it, so build it once the dialog's window exists and
// drop it before that window goes.
class DlgCombo {
public:
    DlgCombo(const win::CWnd* dlg, int id) : h_(win::GetDlgItem(dlg->m_hWnd, id)) {}
    // The text's pointer only has to live for the call, since SendMessage returns after the
    // control has handled the message.
    int AddString(const std::string& s) const { return Send(win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(s.c_str())); }
    // By the message's own rule -1 means that no entry is selected.
    int GetCurSel() const { return Send(win::CB_GETCURSEL); }
    void SetCurSel(int i) const { Send(win::CB_SETCURSEL, static_cast<win::WPARAM>(i)); }
    void ResetContent() const { Send(win::CB_RESETCONTENT); }
    void Enable(bool on) const { win::EnableWindow(h_, on ? TRUE : FALSE); }

private:
    int Send(UINT m, win::WPARAM w = 0, win::LPARAM l = 0) const {
        return static_cast<int>(win::SendMessage(h_, m, w, l));
    }
    win::HWND h_;
};

// The handle has the same lifetime rule as in DlgCombo.
class DlgList {
public:
    DlgList(const win::CWnd* dlg, int id) : h_(win::GetDlgItem(dlg->m_hWnd, id)) {}
    int AddString(const std::string& s) const { return Send(win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(s.c_str())); }
    int GetCurSel() const { return Send(win::LB_GETCURSEL); }
    // Passing -1 clears the selection.
    void SetCurSel(int i) const { Send(win::LB_SETCURSEL, static_cast<win::WPARAM>(i)); }

private:
    int Send(UINT m, win::WPARAM w = 0, win::LPARAM l = 0) const {
        return static_cast<int>(win::SendMessage(h_, m, w, l));
    }
    win::HWND h_;
};

}  // namespace fdes
