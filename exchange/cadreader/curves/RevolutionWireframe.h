// The wireframe of a surface of revolution: arcs swept about the axis by
// the vertices of the generatrix, and copies of the generatrix turned
// through the sweep.
#pragma once

#include "exchange/floatgeom/GeomList.h"

namespace cadreader::curves {

class RevolutionWireframe : public floatgeom::GeomBase {
public:
    // The axis from the line's start to its end (world points of the
    // converted axis), the generatrix already converted (not owned).
    RevolutionWireframe(float startAngle, float terminateAngle, const floatgeom::Point3d& axisStart,
                        const floatgeom::Point3d& axisEnd, floatgeom::GeomList* generatrix);
    // s: vertex spacing of the connecting arcs; n: profile copies between
    // the ends (the step is the sweep over n + 1). False when the axis has
    // no length or the list refused a point.
    bool Convert(floatgeom::GeomList& list, float tolerance, int s, int n);
    // The sweep's end angle.
    double EndAngle() const;

private:
    floatgeom::Point3d Turn(const floatgeom::Point3d& p, double angle) const;

    double sa_, ta_;
    floatgeom::Point3d origin_;
    floatgeom::Vector3d direction_;
    floatgeom::GeomList* generatrix_;
};

}  // namespace cadreader::curves
