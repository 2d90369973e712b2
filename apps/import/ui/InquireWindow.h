// InquireWindow: the small child window captioned "Inquire" that shows the
// report of the picked element or chain in fixed columns.
#pragma once

#include <vector>

#include "apps/import/core/ElementReport.h"
#include "lib/window/ChildAppWindow.h"

namespace importer_ui {

class InquireWindow : public ChildAppWindow {
public:
    InquireWindow(ChildAppWindow* owner, int startUnits, int currentUnits);

    int Units() const { return currentUnits_; }
    double UnitFactor() const { return factor_; }
    void ReportArc(int layer, double width, const Arc3d& arc, long count);
    void ReportLine(int layer, double width, const Line3d& line, long count);
    void ReportPoint(int layer, const Point3d& p, long count);
    void ReportChain(int count, const Point3d& start, const Point3d& end);
    void ClearLines();
    int Paint(PaintEvent e) override;

    // The lines shown, top to bottom.
    const std::vector<importer::ReportLine>& Lines() const { return lines_; }

private:
    void Show(std::vector<importer::ReportLine> lines);

    int currentUnits_;
    double factor_;
    std::vector<importer::ReportLine> lines_;
};

}  // namespace importer_ui
