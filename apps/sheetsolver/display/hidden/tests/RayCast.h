// An independent picture of a bent part for the hidden-line tests: each
// flange is the slab its outline and holes sweep over the sheet thickness
// along its normal; a pixel's ray (parallel projection) is followed into the
// slabs and the first surface it meets decides the expected colour. Bends
// are not modelled: a ray that meets a bend's box first is "don't care".
#pragma once

#include <cstdint>
#include <vector>

#include "lib/geometry/Box3d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class ModelDb;

namespace hiddentest {

enum class Hit { kNone, kFront, kBack, kSide, kHoleSide, kUnknown };

struct Slab {
    Point3d origin;
    Vector3d n, x, y;
    double t = 0.0;
    std::vector<std::vector<std::pair<double, double>>> outer, holes;  // local loops
};

struct Solid {
    std::vector<Slab> slabs;
    std::vector<Box3d> bends;
    // Every element of the model as a point chain (arcs sampled).
    std::vector<std::vector<Point3d>> edges;
};

// The flanges (type 9 records) and bend boxes of a 3D model.
Solid SolidOf(ModelDb& db, double thickness);

struct Ray {
    Point3d origin;  // far on the viewer's side
    Vector3d d;      // unit, into the scene
};

// The first surface met and its ray parameter (0 at the origin).
Hit Cast(const Solid& solid, const Ray& ray, double* s = nullptr);

}  // namespace hiddentest
