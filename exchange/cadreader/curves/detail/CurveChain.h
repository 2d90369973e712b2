// What the curve approximations share: writing a chain of points into a
// geometry list by the link rule, the bisection of a parametric piece
// within the chord tolerance, an arc element from points on it, and the
// vertex walk over a converted profile.
#pragma once

#include <functional>
#include <vector>

#include "exchange/floatgeom/GeomList.h"

namespace cadreader::curves::detail {

using floatgeom::Gbase;
using floatgeom::GeomList;
using floatgeom::Point3d;
using floatgeom::Vector3d;

// Points in definition space through the element's scale and transform.
class ChainWriter {
public:
    // link 0 begins (or goes on from) a chain and leaves the end pending,
    // 1 continues the pending chain, 2 continues and closes it, 3 begins
    // and closes.
    ChainWriter(GeomList& list, const Gbase& attributes, int link);
    void Start(const Point3d& p);
    // An interior point; a point on the previous one adds nothing. Each is
    // written when the next arrives, so an end on it replaces it.
    bool Add(const Point3d& p);
    // The curve's end.
    bool Finish(const Point3d& end);
    // A curve that is only its start: a lone point.
    bool Lone();

private:
    bool Segment(const Point3d& to, bool last);

    GeomList& list_;
    const Gbase& attributes_;
    int link_;
    Point3d previous_;
    Point3d pending_;
    bool hasPending_ = false;
    int segments_ = 0;
};

// Bisection of the piece (u0, p0)-(u1, p1) of the curve `at`: each accepted
// piece end (not p1 itself) goes to `emit` in order. A piece is accepted
// when seven points of the curve inside it lie within nine tenths of the
// tolerance of its chord (the rest is kept for the curve between them), so
// a curve that leaves a chord and comes back, or crosses it, is halved
// further. Bounded in depth and in points.
bool Bisect(const std::function<Point3d(double)>& at, double u0, const Point3d& p0, double u1, const Point3d& p1,
            double tolerance, const std::function<bool(const Point3d&)>& emit);

// Appends one arc element through world points: its start, the points at
// a quarter and at half of its sweep, and the sweep (radians, up to 2 pi).
// False when the points do not make a circle or the list refuses.
bool AppendArc(GeomList& list, float width, int style, int layer, const Point3d& start, const Point3d& quarter,
               const Point3d& half, float sweep);

// The vertices of a profile list, chain by chain: each chain's world
// points in order, its arcs divided at the angular step of the tolerance.
void WalkVertices(GeomList& profile, float tolerance,
                  const std::function<void(const std::vector<Point3d>& chain)>& eachChain);

// The angular step whose chord deviates `tolerance` from a circle of
// radius r; pi/2 for radii up to the tolerance; never below 2 pi / 100000.
double ArcStep(double r, double tolerance);

// The first point of a list (the start of its first element).
bool FirstPoint(GeomList& list, Point3d& p);

}  // namespace cadreader::curves::detail
