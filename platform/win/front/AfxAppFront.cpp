#include "platform/win/front/AfxAppFront.h"

#include "platform/win/AfxApp.h"
#include "platform/win/Dialog.h"

namespace win {
namespace {

detail::ApplicationBoxSource g_applicationBox = nullptr;

}  // namespace

namespace detail {

void SetApplicationBox(ApplicationBoxSource source) { g_applicationBox = source; }

}  // namespace detail

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
    HWND owner = nullptr;
    LPCSTR caption = "";
    if (g_applicationBox) g_applicationBox(&owner, &caption);
    // A box asked for without an icon gets the application's usual one: a
    // warning beside OK, a question beside Yes and No.
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    return MessageBox(owner, text, caption, type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    CString text;
    text.LoadString(promptId);
    return AfxMessageBox(text, type, helpId);
}

}  // namespace win
