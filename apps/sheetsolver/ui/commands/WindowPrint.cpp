// The work window's print job and the three drawing operations the part
// document's entity drawing uses.
#include <string>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "apps/sheetsolver/ui/windows/detail/WindowTexts.h"
#include "apps/sheetsolver/display/view/DisplayVisitor.h"
#include "lib/geometry/Entity2d.h"
#include "lib/window/WindowPrint.h"
#include "platform/core/Crt.h"
#include "platform/win/Gdi.h"

namespace {

// The page title of a display mode: the part, its flat pattern, the CAD/CAM
// part; no title for any other mode.
std::string PrintTitle(int displayMode, const std::string& name) {
    std::uint32_t id = 0;
    switch (displayMode) {
    case 0: id = 2046; break;
    case 1: id = 2143; break;
    case 2: id = 2159; break;
    default: return {};
    }
    const std::string format =
        id == 2046 ? windows_detail::Text(id).substr(0, 99) : inquire_detail::Text(id, 100);
    return plat::FormatC(format.c_str(), name.c_str());
}

}  // namespace

void WorkWindow::Print() {
    const IntRect client = ClientArea();
    const int w = client.Right(), h = client.Top();
    if (!StartPrinting(this, w, h)) return;
    PrintRestorePen();
    PrintSelectPen(0, 0, 0, 0, 0);
    // The mode is Print: the screen device sends every line to the job.
    Redisplay();
    const std::string title = PrintTitle(displayMode_, Title());
    if (!title.empty()) {
        const Extent size = GetTextExtent(title.c_str());
        const int x = (w - size.Width()) / 2, y = h - 20;
        PrintText("  ", x, y);
        PrintText(title.c_str(), x, y);
    }
    PrintRestorePen();
    EndPrinting();
}

int WorkWindow::DrawEntity(Entity2d* entity, int colour) {
    if (!entity || !displayVisitor_) return 0;
    return displayVisitor_->DrawEntity2d(entity, static_cast<std::uint32_t>(colour), 1);
}

int WorkWindow::DrawRubberLine(Entity2d* entity) {
    if (!entity) return 0;
    if (entity->Type() != 2) return entity->Type();
    const Point2d* a = entity->StartPoint();
    const Point2d* b = entity->EndPoint();
    if (!a || !b || !Handle()) return 2;
    const int h = ClientArea().Top();
    const win::HDC dc = win::GetDC(Handle());
    const int rop = win::SetROP2(dc, win::R2_NOTXORPEN);
    win::MoveToEx(dc, static_cast<int>(a->x()), h - static_cast<int>(a->y()), nullptr);
    win::LineTo(dc, static_cast<int>(b->x()), h - static_cast<int>(b->y()));
    if (rop >= 1 && rop <= 16) win::SetROP2(dc, rop);
    win::ReleaseDC(Handle(), dc);
    return 2;
}

bool WorkWindow::HasColorTable() const {
    const AppSettings* settings = document_ ? document_->Settings() : nullptr;
    return settings && settings->ColorTable();
}
