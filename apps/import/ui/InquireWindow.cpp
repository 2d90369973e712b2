/*
 * Turns what was picked into lines of text and shows them in a small captioned child window. The
 * report methods let the element report functions build the lines with the window's unit factor
 * and hand them to Show, which replaces the old lines, brings the window up and repaints. Paint
 * works from the stored lines alone, so a repaint needs no new report.
 */
#include "apps/import/ui/InquireWindow.h"

#include "apps/import/ui/ImportIds.h"
#include "lib/window/ResString.h"
#include "platform/win/Window.h"

namespace importer_ui {

// The factor is worked out once, here; showing other units takes a new window.
InquireWindow::InquireWindow(ChildAppWindow* owner, int startUnits, int currentUnits)
    : ChildAppWindow(owner, win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CAPTION | win::WS_THICKFRAME, 3),
      currentUnits_(currentUnits),
      factor_(importer::UnitFactor(startUnits, currentUnits)) {
    SetCaption(ResString(kStrInquire, 40).Text());
    const Extent a = GetTextExtent("A");
    ChangeSize(Extent(38 * a.Width(), 12 * a.Height()));
    // At the owner's top left.
    if (owner) PlaceAt(*owner, 0, 0);
}

void InquireWindow::ClearLines() {
    lines_.clear();
    Clear();
}

void InquireWindow::Show(std::vector<importer::ReportLine> lines) {
    ClearLines();
    lines_ = std::move(lines);
    ChildAppWindow::Show(0);
    Repaint();
}

void InquireWindow::ReportArc(int layer, double width, const Arc3d& arc, long count) {
    Show(importer::ArcReport(layer, width, arc, count, factor_));
}

void InquireWindow::ReportLine(int layer, double width, const Line3d& line, long count) {
    Show(importer::LineReport(layer, width, line, count, factor_));
}

void InquireWindow::ReportPoint(int layer, const Point3d& p, long count) {
    Show(importer::PointReport(layer, p, count, factor_));
}

void InquireWindow::ReportChain(int count, const Point3d& start, const Point3d& end) {
    Show(importer::ChainReport(count, start, end, factor_));
}

int InquireWindow::Paint(PaintEvent) {
    const Extent a = GetTextExtent("A");
    const int top = ClientArea().Top();
    for (const importer::ReportLine& l : lines_) {
        // Lines with id 5200 start 15 characters in, so one can share a row with a line at the
        // left edge.
        const int x = l.id == 5200 ? 15 * a.Width() : 0;
        PaintText(l.text.c_str(), IntPoint(x, top - l.row * a.Height()));
    }
    return 1;
}

}  // namespace importer_ui
