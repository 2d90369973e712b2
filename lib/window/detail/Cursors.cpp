// Pointer kinds to the platform's standard cursors.
#include "lib/window/detail/Cursors.h"

#include "lib/window/Pointer.h"
#include "platform/win/AfxApp.h"
#include "platform/win/Window.h"

namespace window_detail {

namespace {

// Turns a Pointer into a platform cursor handle: CursorOfPointer prefers a cursor resource of the
// application and asks StandardCursor for a system cursor name only when the resource id is 0.
win::LPCSTR StandardCursor(std::int32_t kind) {
    switch (kind) {
    case Pointer::Cross: return win::IDC_CROSS;
    case Pointer::IBeam: return win::IDC_IBEAM;
    case Pointer::IconKind: return win::IDC_ICON;
    case Pointer::SizeAll: return win::IDC_SIZEALL;
    case Pointer::UpArrow: return win::IDC_UPARROW;
    case Pointer::Hourglass: return win::IDC_WAIT;
    case Pointer::Arrow: return win::IDC_ARROW;
    default: return nullptr;
    }
}

}  // namespace

win::HCURSOR CursorOfPointer(const Pointer* p) {
    if (!p) return nullptr;
    if (p->ResourceId() != 0)
        return win::LoadCursor(win::AfxGetInstanceHandle(), win::MAKEINTRESOURCE(p->ResourceId()));
    win::LPCSTR id = StandardCursor(p->GetKind());
    // System cursors load with a null instance; an unlisted kind leaves id null and skips the
    // load.
    return id ? win::LoadCursor(nullptr, id) : nullptr;
}

}  // namespace window_detail
