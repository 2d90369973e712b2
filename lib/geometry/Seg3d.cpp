// Comparison and debug prints of the 3D segments.
#include "lib/geometry/Seg3d.h"

#include <cmath>

#include "lib/geometry/Arc3d.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/GlobalTolerance.h"

int Seg3d::IsPointOn(const Point3d&, double) const { return 0; }

namespace {

int SameEnds(const Seg3d& a, const Seg3d& b) {
    const Point3d s = a.StartPoint(), e = a.EndPoint();
    const Point3d os = b.StartPoint(), oe = b.EndPoint();
    return ((s == os && e == oe) || (s == oe && e == os)) ? 1 : 0;
}

}  // namespace

int Seg3d::IsSame(const Seg3d& other) const {
    if (Type() != other.Type()) return 0;
    if (Type() == LINE_TYPE) return SameEnds(*this, other);
    const Arc3d* arc = dynamic_cast<const Arc3d*>(this);
    const Arc3d* otherArc = dynamic_cast<const Arc3d*>(&other);
    // Only arcs carry radius, angle and normal; two segments of any other kind
    // are compared by their ends.
    if (arc == nullptr || otherArc == nullptr) return SameEnds(*this, other);
    if (arc->Loc() != otherArc->Loc()) return 0;
    if (!NearlyEqual(arc->Radius(), otherArc->Radius(), GlobalCoordTolerance)) return 0;
    if (!NearlyEqual(std::fabs(arc->Angle()), std::fabs(otherArc->Angle()), GlobalCoordTolerance)) return 0;
    const double signs = arc->Angle() * otherArc->Angle();
    if (arc->Normal() == otherArc->Normal() && arc->StartPoint() == otherArc->StartPoint() && signs > 0.0) return 1;
    // The other arc traversed backwards, as Reverse makes it: negated normal,
    // same angle sign, starting where this one ends. (Requiring opposite angle
    // signs here matched a different arc and missed the reversal.)
    if (arc->Normal() == -otherArc->Normal() && arc->StartPoint() == otherArc->EndPoint() && signs > 0.0) return 1;
    return 0;
}

void Seg3d::Print() const {
    DebugPrintf("  Seg3d.   Loc: ");
    loc.Print();
}
