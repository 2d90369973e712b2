// Bent parts written into a 3D model database the way the part model
// builder writes them: per flange a FLANGE record with SUBFLN, BOR_OT,
// BOR_IN, WIDTH, CUT_OT and CUT_IN figures (both faces of the outline and a
// thickness line at every edge start), and per child flange a BEND record
// before it with the bend zone (SUBBND, BOR_OT, BOR_IN, WIDTH) on both
// faces. Every flange is a W x length rectangle; a child hangs on the far
// edge (local y = length) or the near edge (y = 0) of its parent.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class ModelDb;
class PartModel;

namespace foldtest {

struct FlangeSpec {
    int parent = -1;      // index of the parent flange; -1 for the root
    bool farEdge = true;  // hangs on the parent's edge at y = length
    double angle = 0.0;   // signed bend angle, radians
    double radius = 0.0;  // recorded bend radius (outside for angle > 0)
    double factor = 0.5;  // neutral-axis factor
    double length = 0.0;  // flange length across the bend line
};

struct PartSpec {
    double width = 0.0;
    double thickness = 0.0;
    std::vector<FlangeSpec> flanges;  // [0] is the root
};

struct BuiltPart {
    std::vector<std::int32_t> flange;  // FLANGE record id of each described flange
    std::vector<std::int32_t> bend;    // BEND record id (0 for the root)
    // Construction frame of each flange: origin, x (along the bend line), normal.
    std::vector<Point3d> origin;
    std::vector<Vector3d> xAxis, normal;
};

// Writes the part into db (a 3D model); false when a write failed.
bool BuildPart(ModelDb& db, const PartSpec& spec, BuiltPart* out = nullptr);
// Sets the thickness on the part model and builds into its 3D model.
bool BuildPart(PartModel& part, const PartSpec& spec, BuiltPart* out = nullptr);

// Textbook shapes: width 20, thickness t, bend radius r (outside), factor k.
PartSpec LBracket(double a, double b, double angle, double r, double t, double k);
PartSpec UChannel(double a, double base, double c, double r, double t, double k);
PartSpec ZStair(int bends, double step, double r, double t, double k);

}  // namespace foldtest
