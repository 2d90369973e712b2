// A conic arc (ellipse, parabola or hyperbola of A x² + B xy + C y² + D x +
// E y + F = 0) between its start and end points, approximated by chords.
#pragma once

#include "exchange/floatgeom/GeomList.h"

namespace cadreader::curves {

class ConicArc : public floatgeom::GeomBase {
public:
    enum Kind { kNone = 0, kEllipse = 1, kParabolaY = 2, kParabolaX = 3, kHyperbolaX = 4, kHyperbolaY = 5 };

    // Classifies by the form (1 ellipse, 2 hyperbola, 3 parabola, other:
    // from the invariants). Start and end go into the element's slots.
    ConicArc(float a, float b, float c, float d, float e, float f, int form);
    ~ConicArc();
    ConicArc(const ConicArc&) = delete;
    ConicArc& operator=(const ConicArc&) = delete;

    int Kind() const { return kind_; }
    void SetEnds(const floatgeom::Point3d& start, const floatgeom::Point3d& end) { SetPlacement(start, end); }
    // The canonical position and parameter range; false when the conic
    // cannot be parametrised.
    bool Parametrise(float tolerance);
    // Appends the chords by the link rule; false when nothing could be
    // parametrised or the list refused a point.
    bool Convert(floatgeom::GeomList& list, int link, float tolerance);

    // Canonical values (for tests): semi-axes, parameter range, signs.
    float SemiA() const { return a_; }
    float SemiB() const { return b_; }
    float StartParameter() const { return u0_; }
    float EndParameter() const { return u1_; }

private:
    // The canonical point of parameter u, in definition space.
    floatgeom::Point3d At(double u) const;

    float A_, B_, C_, D_, E_, F_;
    int kind_ = kNone;
    bool parametrised_ = false;
    bool ok_ = false;
    // canonical → definition: rotation (cos, sin) then translation (x0, y0)
    double cos_ = 1, sin_ = 0, x0_ = 0, y0_ = 0;
    float a_ = 0, b_ = 0, third_ = 0;
    float sx_ = 1, sy_ = 1, sz_ = 1;
    float u0_ = 0, u1_ = 0, tolerance_ = 0;
};

}  // namespace cadreader::curves
