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
    return MessageBox(owner, text, caption, type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    CString text;
    text.LoadString(promptId);
    return AfxMessageBox(text, type, helpId);
}

}  // namespace win
