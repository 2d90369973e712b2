// The current visual manager and what changing it repaints.
#include "platform/win/AfxVisualManager.h"

#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace win {

// Holds the process's one current visual manager and passes its menu colours on when it changes.
// SetDefaultManager creates the object from its run-time class, swaps it in, colours the menus and
// then repaints, while GetInstance makes a plain base manager on first use if none was set.
IMPLEMENT_DYNCREATE(CBCGPVisualManager, CObject)
IMPLEMENT_DYNCREATE(CBCGPVisualManagerXP, CBCGPVisualManager)
IMPLEMENT_DYNCREATE(CBCGPWinXPVisualManager, CBCGPVisualManagerXP)
IMPLEMENT_DYNCREATE(CBCGPVisualManager2003, CBCGPVisualManagerXP)

namespace {
BOOL RedrawOne(HWND hwnd, LPARAM) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId()) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}

void RedrawAllWindows() { EnumWindows(RedrawOne, 0); }

std::unique_ptr<CBCGPVisualManager>& Current() {
    static std::unique_ptr<CBCGPVisualManager> current;
    return current;
}
}  // namespace

void CBCGPVisualManager::SetDefaultManager(const CRuntimeClass* cls) {
    std::unique_ptr<CBCGPVisualManager> next;
    if (cls && cls->IsDerivedFrom(RUNTIME_CLASS(CBCGPVisualManager)))
        next.reset(static_cast<CBCGPVisualManager*>(cls->CreateObject()));
    // A null class, one of another family or a failed creation ends up here.
    if (!next) next = std::make_unique<CBCGPVisualManager>();
    // The previous manager is destroyed here, so a pointer from GetInstance must not be kept
    // across a change.
    Current() = std::move(next);
    const CBCGPVisualManager& m = *Current();
    SetMenuColors(m.GetMenuFace(), m.GetMenuText(), m.GetMenuHighlight(), m.GetMenuHighlightText());
    RedrawAllWindows();
}

CBCGPVisualManager* CBCGPVisualManager::GetInstance() {
    if (!Current()) Current() = std::make_unique<CBCGPVisualManager>();
    return Current().get();
}

}  // namespace win
