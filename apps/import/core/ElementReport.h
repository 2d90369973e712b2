// The inquiry report texts of an element or a chain, in fixed columns:
// each line with its control id and its line number in the window (the
// title line is indented). Lengths are printed times the unit factor.
#pragma once

#include <string>
#include <vector>

#include "lib/geometry/Arc3d.h"
#include "lib/geometry/Line3d.h"
#include "lib/geometry/Point3d.h"

namespace importer {

struct ReportLine {
    int id = 0;
    int row = 0;  // 1 = the top line
    std::string text;
};

// The factor of printed lengths: start units 0 and current units 1 give
// 1/25.4, 1 and 0 give 25.4, equal units 1.
double UnitFactor(int startUnits, int currentUnits);

std::vector<ReportLine> ArcReport(int layer, double width, const Arc3d& arc, long count, double factor);
std::vector<ReportLine> LineReport(int layer, double width, const Line3d& line, long count, double factor);
std::vector<ReportLine> PointReport(int layer, const Point3d& point, long count, double factor);
std::vector<ReportLine> ChainReport(int count, const Point3d& start, const Point3d& end, double factor);

}  // namespace importer
