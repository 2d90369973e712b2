// Segments and planes of the import geometry: Seg3d (a located curve with
// its virtual operations), Line3d (start and vector to the end), Arc3d
// (centre, normal, start vector, radius, swept angle), Plane3d and
// PlaneFrame3d. Templates on the real type and the tolerance policy.
#pragma once

#include <cmath>

#include "exchange/floatgeom/Kernel.h"

namespace floatgeom {

// Evaluates lines, arcs and planes in space: end points, reversal, point-on-curve tests,
// projection and plane coordinates. Segments share a location and virtual methods, so mixed kinds
// can be handled through the base. A line adds the vector to its end; an arc takes the location as
// its centre and turns its start vector about the normal. Plane and arc normals keep the length
// given and are normalised where used, so they must not be zero.
template <class T, class P>
class Seg3dT {
public:
    using Pt = Point3dT<T, P>;
    using Vec = Vector3dT<T, P>;
    Seg3dT() = default;
    explicit Seg3dT(const Pt& location) : location(location) {}
    virtual ~Seg3dT() = default;
    virtual Pt StartPoint() const { return location; }
    virtual Pt EndPoint() const { return location; }
    virtual void Reverse() {}
    virtual int Type() const { return 0; }
    virtual bool IsPointOn(const Pt& p) const { return p == location; }
    Pt location;
};

template <class T, class P>
class Line3dT : public Seg3dT<T, P> {
public:
    using typename Seg3dT<T, P>::Pt;
    using typename Seg3dT<T, P>::Vec;
    Line3dT() = default;
    Line3dT(const Pt& start, const Vec& v) : Seg3dT<T, P>(start), Vect(v) {}
    Pt EndPoint() const override { return this->location + Vect; }
    void Reverse() override {
        // The location moves first, while Vect still leads to the old end. Start (1, 0, 0) with
        // Vect (2, 0, 0) becomes (3, 0, 0) with (-2, 0, 0).
        this->location = EndPoint();
        Vect = -Vect;
    }
    int Type() const override { return 6; }
    // On the segment within the coordinate tolerance of the kernel.
    bool IsPointOn(const Pt& p) const override {
        const T l2 = Vect.SquaredLength();
        if (l2 == 0) return p == this->location;
        T t = Dot3dT<T>(p - this->location, Vect) / l2;
        // Clamping measures a point beyond an end against that end. From the origin with Vect (10,
        // 0, 0), the point (12, 0, 0) has t = 1.2, cut to 1, and lies 2 away.
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        return (p - (this->location + Vect * t)).Length() < static_cast<T>(P::KernelCoord());
    }
    Vec Vect;
};

template <class T, class P>
class Arc3dT : public Seg3dT<T, P> {
public:
    using typename Seg3dT<T, P>::Pt;
    using typename Seg3dT<T, P>::Vec;
    Arc3dT() = default;
    Arc3dT(const Pt& centre, const Vec& normal, const Vec& startVect, T radius, T angle)
        : Seg3dT<T, P>(centre), Normal(normal), StartVect_(startVect), Radius(radius), Angle(angle) {}
    const Vec& StartVect() const { return StartVect_; }
    Pt StartPoint() const override { return this->location + StartVect_; }
    Pt EndPoint() const override { return PointAt(Angle); }
    void Reverse() override {
        // EndPoint depends on the normal, so it is taken before the flip. Angle stays: a quarter
        // arc from (1, 0, 0) to (0, 1, 0) about z then runs back from (0, 1, 0) about -z.
        StartVect_ = EndPoint() - this->location;
        Normal = -Normal;
    }
    int Type() const override { return 2; }
    bool IsPointOn(const Pt& p) const override {
        const Vec d = p - this->location;
        if (std::fabs(d.Length() - Radius) >= static_cast<T>(P::KernelCoord())) return false;
        const Vec n = Unit3dT(Normal);
        const Vec y = Cross3dT<T, P>(n, StartVect_);
        T a = std::atan2(Dot3dT<T>(d, y), Dot3dT<T>(d, StartVect_));
        // The sweep is counted from 0 upwards, while atan2 also gives negative angles. On a
        // quarter arc from (1, 0, 0) about z, the point (0, -1, 0) gives -pi/2, becomes 3pi/2 and
        // is off the arc.
        if (a < 0) a += static_cast<T>(2 * M_PI);
        return a <= Angle + static_cast<T>(P::KernelAngle());
    }
    // The point turned by `a` from the start about the normal.
    Pt PointAt(T a) const {
        const Vec n = Unit3dT(Normal);
        // With StartVect_ perpendicular to the normal, y has the same length and the two span the
        // circle. Radius is not used here, so it must agree with that length.
        const Vec y = Cross3dT<T, P>(n, StartVect_);
        return this->location + StartVect_ * std::cos(a) + y * std::sin(a);
    }
    Vec Normal{0, 0, 1};
    Vec StartVect_;
    T Radius = 0;
    T Angle = 0;
};

template <class T, class P>
class Plane3dT {
public:
    using Pt = Point3dT<T, P>;
    using Vec = Vector3dT<T, P>;
    Plane3dT() = default;
    Plane3dT(const Pt& origin, const Vec& normal) : Origin(origin), Normal(normal) {}
    T SignedDistance(const Pt& p) const { return Dot3dT<T>(p - Origin, Unit3dT(Normal)); }
    bool Contains(const Pt& p) const {
        return NearlyEqualT<T>(SignedDistance(p), 0, static_cast<T>(P::KernelCoord()));
    }
    // Opposite normals count as parallel too, since their cross product also vanishes.
    bool IsParallel(const Plane3dT& o) const { return Cross3dT<T, P>(Unit3dT(Normal), Unit3dT(o.Normal)).IsZero(); }
    Pt Project(const Pt& p) const {
        const Vec n = Unit3dT(Normal);
        return p + n * -Dot3dT<T>(p - Origin, n);
    }
    Pt Origin;
    Vec Normal{0, 0, 1};
};

template <class T, class P>
class PlaneFrame3dT : public Plane3dT<T, P> {
public:
    using typename Plane3dT<T, P>::Pt;
    using typename Plane3dT<T, P>::Vec;
    PlaneFrame3dT() = default;
    PlaneFrame3dT(const Pt& origin, const Vec& normal, const Vec& xaxis) : Plane3dT<T, P>(origin, normal), XAxis(xaxis) {}
    // Right-handed: normal z and x axis x give y. The length is 1 only if XAxis is perpendicular
    // to the normal.
    Vec YAxis() const { return Cross3dT<T, P>(Unit3dT(this->Normal), Unit3dT(XAxis)); }
    // Coordinates of p in the frame (x along XAxis, y across, z the height).
    Pt ToFrame(const Pt& p) const {
        const Vec d = p - this->Origin;
        return {Dot3dT<T>(d, Unit3dT(XAxis)), Dot3dT<T>(d, YAxis()), Dot3dT<T>(d, Unit3dT(this->Normal))};
    }
    Vec XAxis{1, 0, 0};
};

using Seg3d = Seg3dT<float, ImportPolicy>;
using Line3d = Line3dT<float, ImportPolicy>;
using Arc3d = Arc3dT<float, ImportPolicy>;
using Plane3d = Plane3dT<float, ImportPolicy>;
using PlaneFrame3d = PlaneFrame3dT<float, ImportPolicy>;

}  // namespace floatgeom
