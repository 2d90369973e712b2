// ModeLessDialog: dialog-message processing first.
#include "lib/window/ModeLessDialog.h"

// Clears modal_ in both constructors and offers each message to the dialog first. IsDialogMessage
// has already processed what it accepts, so TRUE stops it being dispatched again.
IMPLEMENT_DYNCREATE(ModeLessDialog, DialogWindow)

ModeLessDialog::ModeLessDialog() { modal_ = 0; }

ModeLessDialog::ModeLessDialog(win::CWnd* parent, std::uint32_t resourceId) : DialogWindow(parent, resourceId) {
    modal_ = 0;
}

BOOL ModeLessDialog::PreTranslateMessage(win::MSG* msg) {
    if (m_hWnd && win::IsDialogMessage(m_hWnd, msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

int ModeLessDialog::Execute(int mode) { return DialogWindow::Execute(mode); }
