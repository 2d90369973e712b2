// The dialog manager: dialogs from templates (modeless and modal), the
// dialog keyboard (Enter to the default button or IDOK, Esc to IDCANCEL,
// Tab order, arrows in a group, "&" mnemonics, the close box as IDCANCEL),
// dialog item helpers and message boxes. Modal loops nest: a dialog opened
// from a mouse handler of another dialog runs inside it.
#pragma once

#include <functional>
#include <string>

#include "platform/win/WinDefs.h"
#include "platform/win/WinResources.h"

namespace win {

HWND CreateDialogParam(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE module, const DialogTemplate* tmpl, HWND parent, DLGPROC proc, LPARAM param);
inline HWND CreateDialog(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc) {
    return CreateDialogParam(module, name, parent, proc, 0);
}
// -1 when the dialog cannot be made.
INT_PTR DialogBoxParam(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParam(HINSTANCE module, const DialogTemplate* tmpl, HWND parent, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBox(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc) {
    return DialogBoxParam(module, name, parent, proc, 0);
}
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// Runs a modal loop for an existing dialog window until EndDialog: disables
// the owner, shows the dialog, and gives each message to preTranslate (the
// framework's pre-translation; nullptr: IsDialogMessage) before dispatching
// it; a message preTranslate takes (answers true) is not dispatched. The
// owner is enabled again and activated before the loop returns (an owner
// the caller had already disabled is left to the caller); the dialog is
// hidden, not destroyed, and can run again: each run starts with the dialog not ended,
// whatever an earlier EndDialog left. A WM_QUIT ends the loop and is posted
// again.
INT_PTR RunModalLoop(HWND dialog, const std::function<bool(MSG&)>& preTranslate);

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();

// IDOK ... IDNO; the owner is disabled while the box runs.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Test seams. The modal hook runs when a modal loop has shown its dialog
// (or message box) and may post input for it; the message-box hook, when
// set, answers message boxes without showing them (one hook for the whole
// process, libraries with their own copy of this layer included).
void SetModalHook(std::function<void(HWND dialog)> hook);
void SetMessageBoxHook(std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)> hook);

// A process where nobody can answer (a batch run, a stand-in host, tests of
// a library's own copy of this layer): message boxes are written to stderr as
// "caption: text" and answer their default button at once. One setting for
// the whole process, seen by every module's copy of the layer; the
// environment variable KORVEN_UNATTENDED (not empty, not "0") turns it on too.
void SetUnattended(bool on);
bool IsUnattended();

}  // namespace win
