/*
 * Computes the frame's place from screen metrics, records it in the profile and then sizes and
 * moves the frame; a caller may pass its own metrics instead of the display's.
 */
#include "lib/viewkit/WorkArea.h"

#include <cstdio>

#include "lib/window/ChildAppWindow.h"
#include "platform/core/Profile.h"
#include "platform/win/Window.h"

namespace viewkit {

WorkArea WorkAreaFor(const ScreenMetrics& m) {
    // An icon of 32, text of 16 and caption of 20 give 32 + 32 + 20 = 84; on a screen 768 high the
    // area is 684 high.
    const int top = m.iconHeight + 2 * m.textHeight + m.captionHeight;
    return {0, top, m.width, m.height - top};
}

ScreenMetrics CurrentScreenMetrics(ChildAppWindow& frame) {
    ScreenMetrics m;
    m.width = win::GetSystemMetrics(win::SM_CXSCREEN);
    m.height = win::GetSystemMetrics(win::SM_CYSCREEN);
    m.iconHeight = win::GetSystemMetrics(win::SM_CYICON);
    m.textHeight = frame.GetTextExtent("A").Height();
    m.captionHeight = win::GetSystemMetrics(win::SM_CYCAPTION);
    return m;
}

void SetWorkArea(ChildAppWindow& frame) { SetWorkArea(frame, CurrentScreenMetrics(frame)); }

void SetWorkArea(ChildAppWindow& frame, const ScreenMetrics& m) {
    const WorkArea a = WorkAreaFor(m);
    // Four 32-bit values and three commas need at most 43 characters and a terminator, so the text
    // is not cut.
    char text[64];
    std::snprintf(text, sizeof text, "%u,%u,%u,%u", static_cast<unsigned>(a.left), static_cast<unsigned>(a.bottom),
                  static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
    win::WriteProfileString("MORVALEN", "WORKAREA", text);
    frame.ChangeSize(Extent(a.width, a.height));
    frame.ChangePos(IntPoint(a.left, a.bottom));
}

}  // namespace viewkit
