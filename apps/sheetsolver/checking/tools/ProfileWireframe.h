// Wireframes of bent profiles as a solid modeller exports them: a cross
// section of flanges joined by bends, swept along x by the width. Every
// edge is written once: each face's outline (the side lines at x = 0 and
// x = width, the free edges and the tangent lines across the width), at
// each bend an outer and an inner arc at both ends, and a thickness line at
// every corner of a free edge and of a cut-out. Used by the tests, the
// benchmark and the bundled sample of the automatic unfold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class ModelDb;

namespace unfoldprofile {

struct Edge {
    bool arc = false;
    Point3d start, end;  // a line; for an arc its start and end
    Point3d centre;
    Vector3d axis;  // arc: unit axis times the signed sweep
};

struct Hole {
    int flange = 0;       // index of the flange
    bool round = false;   // a circle (two half arcs) or a rectangle
    double u = 0, v = 0;  // centre: along the width, along the flange
    double a = 0, b = 0;  // rectangle sides (along width, along flange); circle: a = radius
    bool thin = false;    // written without thickness lines (cut-outs "without thickness")
    // A thin hole drawn on one face only: 0 both faces, 1 the outer, 2 the inner.
    int face = 0;
    // Instead of the rectangle: a slot along the width (a = its ends'
    // radius, b = the length of its straight sides) or a regular hexagon
    // (a = the radius of its corners, two corners on the width's line).
    enum class Shape { Plain, Slot, Hexagon } shape = Shape::Plain;
};

struct Profile {
    double width = 20.0;
    double thickness = 1.0;
    // Straight lengths of the flanges; bends[i] joins flange i and i + 1.
    std::vector<double> lengths;
    struct Bend {
        double angle = 0.0;   // signed, radians: positive turns the outer face convex
        double radius = 1.0;  // inside radius
    };
    std::vector<Bend> bends;
    std::vector<Hole> holes;
    // A ring: as many bends as flanges, the last joining the last flange to
    // the first, no free edge; the base lines are the first flange's side
    // lines at x = 0. The lengths and angles must close the section.
    bool closed = false;
};

struct Wireframe {
    std::vector<Edge> edges;
    int baseOuter = 0, baseInner = 0;  // 1-based record numbers of the base lines
    // The flat length across the bends for a neutral-axis factor.
    double FlatLength(const Profile& p, double k) const;
};

Wireframe Build(const Profile& p);
// The .imp text: kind 1 lines (start, displacement), kind 2 arcs (centre,
// normal, start vector, radius, sweep).
std::string ImpText(const Wireframe& w);
// Loose elements in an empty 3D model; false when a write failed.
bool Load(ModelDb& db, const Wireframe& w, std::vector<std::int32_t>* ids = nullptr);

Profile LProfile(double a, double b, double angle, double r, double t);
Profile UProfile(double a, double base, double c, double angle, double r, double t);
Profile ZProfile(double a, double b, double c, double angle, double r, double t);
Profile HatProfile(double brim, double side, double top, double r, double t);
// A rectangular tube: sides a and b, four bends of 90 degrees.
Profile TubeProfile(double a, double b, double r, double t);
// A staircase of bends + 1 flanges of 40 x 100, 1 thick, joined by
// alternating right-angle bends of inside radius 2, each flange with the
// given number (at most 7) of 6 x 10 rectangular cut-outs.
Profile StairProfile(int bends, int cutoutsPerFlange);
// The area a hole takes out of its flange.
double HoleArea(const Hole& h);

}  // namespace unfoldprofile
