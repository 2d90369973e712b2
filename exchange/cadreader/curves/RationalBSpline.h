// A rational B-spline curve, drawn as one arc element when it is a
// circular arc and by chords otherwise.
#pragma once

#include <functional>
#include <vector>

#include "exchange/floatgeom/GeomList.h"

namespace cadreader::curves {

class RationalBSpline : public floatgeom::GeomBase {
public:
    struct Properties {
        int planar = 0, closed = 0, polynomial = 0, periodic = 0;
    };

    // K the upper index of the control points, M the degree.
    RationalBSpline(int form, int k, int m, const Properties& properties, float v0, float v1,
                    const floatgeom::Vector3d& normal);
    // K + M + 2 knots.
    void SetKnots(const std::vector<float>& knots);
    // K + 1 weights and control points.
    void SetWeightsAndPoints(const std::vector<float>& weights, const std::vector<floatgeom::Point3d>& points);
    // False when the data do not make a curve or the list refused a point.
    bool Convert(floatgeom::GeomList& list, int link, float tolerance);
    // The point of parameter u (definition space).
    floatgeom::Point3d At(double u) const;
    bool Valid() const;

private:
    bool TryArc(floatgeom::GeomList& list, float tolerance);
    // The chords from s to e, knot span by knot span; the points between go
    // to emit in order.
    bool WalkSpans(const floatgeom::Point3d& s, const floatgeom::Point3d& e, float tolerance,
                   const std::function<bool(const floatgeom::Point3d&)>& emit);

    int form_, k_, m_;
    Properties properties_;
    float v0_, v1_;
    floatgeom::Vector3d normal_;
    std::vector<float> knots_, weights_;
    std::vector<floatgeom::Point3d> points_;
    mutable std::vector<double> basis_;
};

}  // namespace cadreader::curves
