// The two IGES surfaces the importer keeps as wireframe: a surface of
// revolution (copies of its generatrix about the axis and circles through
// chosen points of it) and a tabulated cylinder (copies of its directrix
// along the generatrix and rulings through chosen points of it). The points
// come from a walk over the curve that thins them by k and steps arcs by
// the chord-height rule.
#pragma once

#include <functional>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/Gbase.h"

namespace imp {

class GeomList;

// Emits chosen points of the curve list; false when an emit failed.
bool WalkCurvePoints(GeomList& curve, double tolerance, int k, const std::function<bool(const Point3d&)>& emit);

class RevolvedSurface : public Gbase {
public:
    RevolvedSurface(double startAngle, double terminateAngle, const GeomElem* axis, GeomList* generatrix);
    int Generate(GeomList& list, double tolerance, int k, int n);

private:
    double sa_, ta_;
    const GeomElem* axis_;
    GeomList* generatrix_;
};

class TabulatedCylinder : public Gbase {
public:
    // The generatrix runs from the directrix's first point to terminate.
    TabulatedCylinder(const Point3d& terminate, GeomList* directrix);
    int Generate(GeomList& list, double tolerance, int k, int n);
    const Vector3d& Direction() const { return direction_; }

private:
    Vector3d direction_;
    GeomList* directrix_;
};

}  // namespace imp
