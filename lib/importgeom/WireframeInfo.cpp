/*
 * Tallies a geometry list's elements by kind and prints the tallies as text beside the list's
 * extents. WireframeSummary computes the extents before it reads the two corners, which it prints
 * as low and high. The count rewinds the list and walks it to GDONE, so a caller's own walk loses
 * its place.
 */
#include "lib/importgeom/WireframeInfo.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace imp {

WireframeCounts CountElements(GeomList& list) {
    WireframeCounts c;
    list.Rewind();
    for (int k = list.NextElement(0); k != GDONE; k = list.NextElement(0)) {
        switch (k) {
        case GSINGLE_ELEMENT: ++c.chains; break;
        case GLINE: ++c.lines; break;
        case GSINGLE_POINT: ++c.points; break;
        case GARC:
            ++c.arcs;
            list.ArcAxis();
            break;
        default: break;
        }
    }
    return c;
}

std::string InfoReal(double v) {
    // Half of the sixth decimal is the cut: -3e-7 would print as -0.000000 and becomes 0, while
    // -6e-7 still prints as -0.000001.
    if (std::fabs(v) < 5e-7) v = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

std::string WireframeSummary(GeomList& list) {
    list.ComputeExtents(0);
    const WireframeCounts c = CountElements(list);
    const Point3d lo = list.GetLocation(), hi = list.GetEnd();
    std::ostringstream out;
    out << "records " << list.GetCount() << "\n"
        << "chains " << c.chains << "\n"
        << "lines " << c.lines << "\n"
        << "arcs " << c.arcs << "\n"
        << "points " << c.points << "\n"
        << "extents " << InfoReal(lo.x()) << " " << InfoReal(lo.y()) << " " << InfoReal(lo.z()) << " "
        << InfoReal(hi.x()) << " " << InfoReal(hi.y()) << " " << InfoReal(hi.z()) << "\n"
        << "3d " << list.Is3D() << "\n";
    return out.str();
}

}  // namespace imp
