/*
 * Builds the lines of text that describe an arc, a line, a point or a whole chain, ready to be put
 * in the rows of a window. The caller gets the factor from UnitFactor and hands it to a report
 * function, which formats its values through Triple and Format. Nothing is kept between calls, and
 * stored geometry is not changed by the scaling.
 */
#include "apps/import/core/ElementReport.h"

#include <cstdarg>
#include <cmath>
#include <cstdio>

namespace importer {
namespace {

// The arguments must match the format in number and type, since they pass through a va_list. Text
// beyond 255 characters is cut off, not written past the buffer.
std::string Format(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

std::string Triple(const char* format, double x, double y, double z, double f) {
    return Format(format, x * f, y * f, z * f);
}

}  // namespace

// A length of 50.8 with start units 0 and current units 1 prints as 2.000. Pairs other than the
// two tested, unknown codes included, leave lengths unchanged.
double UnitFactor(int startUnits, int currentUnits) {
    if (startUnits == 0 && currentUnits == 1) return 1.0 / 25.4;
    if (startUnits == 1 && currentUnits == 0) return 25.4;
    return 1.0;
}

// Entries stand in row order, not id order: 5204 comes before 5203 here. Rows that are left out,
// such as 2 and 7, stay blank. The angle is turned from radians to degrees, so π/2 prints as
// 90.00.
std::vector<ReportLine> ArcReport(int layer, double width, const Arc3d& arc, long count, double f) {
    const Point3d c = arc.Loc();
    const Vector3d s = arc.StartVect(), n = arc.Normal();
    return {
        {5200, 1, "ARC"},
        {5201, 3, "                               X         Y          Z"},
        {5202, 4, Triple("  CENTER POINT %7.3f %7.3f %7.3f", c.x(), c.y(), c.z(), f)},
        {5204, 5, Triple("  START VEC       %7.3f %7.3f %7.3f", s.x(), s.y(), s.z(), f)},
        {5203, 6, Triple("  NORMAL VEC   %7.3f %7.3f %7.3f", n.x(), n.y(), n.z(), f)},
        {5205, 8, "  LAYER      WIDTH  RADIUS  ANGLE"},
        {5206, 9,
         Format("  %5hd           %4.2f     %7.3f    %6.2f", static_cast<short>(layer), width, arc.Radius() * f,
                arc.Angle() * 360.0 / 6.283185307179586)},
        {5207, 10,
         count > 1 ? Format("  Arc is part of a geometry with %ld elements", count) : "  Arc is a single geometry"},
    };
}

std::vector<ReportLine> LineReport(int layer, double width, const Line3d& line, long count, double f) {
    const Point3d a = line.StartPoint(), b = line.EndPoint();
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), dz = b.z() - a.z();
    // The length is taken in drawing units and scaled once when printed: from (0,0,0) to (3,4,0)
    // it is 5, and a factor of 25.4 prints 127.000.
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    return {
        {5200, 1, "LINE"},
        {5201, 3, "                            X          Y          Z"},
        {5202, 4, Triple("  START POINT %7.3f %7.3f %7.3f", a.x(), a.y(), a.z(), f)},
        {5203, 5, Triple("  VECTOR         %7.3f %7.3f %7.3f", dx, dy, dz, f)},
        {5204, 6, Triple("  END    POINT %7.3f %7.3f %7.3f", b.x(), b.y(), b.z(), f)},
        {5205, 8, "  LAYER      WIDTH     LENGTH"},
        {5206, 9, Format("  %5hd           %4.2f          %7.3f", static_cast<short>(layer), width, length * f)},
        {5207, 10,
         count > 1 ? Format("  Line is part of a geometry with %ld elements", count) : "  Line is a single geometry"},
    };
}

// There is no width to show, so the layer stands alone and the closing line moves up to row 8,
// with id 5205.
std::vector<ReportLine> PointReport(int layer, const Point3d& p, long count, double f) {
    return {
        {5200, 1, "POINT"},
        {5201, 3, "                            X          Y          Z"},
        {5202, 4, Triple("  COORDINATE   %7.3f %7.3f %7.3f", p.x(), p.y(), p.z(), f)},
        {5203, 6, "  LAYER "},
        {5204, 7, Format("  %5hd", static_cast<short>(layer))},
        {5205, 8,
         count > 1 ? Format("  Point is part of a geometry with %ld elements", count) : "  Point is a single geometry"},
    };
}

// The count is narrowed to short to match %hd, so the number printed is right only up to 32767.
std::vector<ReportLine> ChainReport(int count, const Point3d& s, const Point3d& e, double f) {
    return {
        {5200, 2, "   CONNECTED  GEOMETRY"},
        {5201, 3, Format("   WITH %hd ELEMENTS", static_cast<short>(count))},
        {5202, 5, "                            X          Y          Z"},
        {5203, 6, Triple("  START POINT %7.3f %7.3f %7.3f", s.x(), s.y(), s.z(), f)},
        {5204, 7, Triple("  END    POINT %7.3f %7.3f %7.3f", e.x(), e.y(), e.z(), f)},
    };
}

}  // namespace importer
