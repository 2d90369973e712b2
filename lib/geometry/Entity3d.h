// Entity3d: the typed geometric entity of the 3D model (a point, a line, an
// arc of any sweep or a circle) with drawing attributes and an optional
// placement (its Gbase). An arc is held as start point, centre and an axis
// vector whose direction is the rotation axis (right-hand rule) and whose
// length is the sweep in radians; its end is derived on demand and cached.
// Degenerate setter input is no error: the setter returns 0 and leaves a
// POINT (or, for three collinear points given as ends, an empty entity).
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/Box3d.h"
#include "lib/geometry/EntityTypes.h"
#include "lib/geometry/Gbase.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Seg3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Vector3d.h"

class Arc3d;
class Entity2d;

class Entity3d : public Gbase, public EntityTypes {
public:
    explicit Entity3d(const Entity3d* other = nullptr);
    // A copy owns its own scale, matrix and local space.
    Entity3d(const Entity3d& other);
    Entity3d& operator=(const Entity3d& other);
    ~Entity3d();

    // Takes the other's geometry; through this entity's placement when it
    // has one (attributes then only style, width and layer). Null clears.
    int Assign(const Entity3d* other);
    // Attributes, the valid points and the flags of the other.
    Entity3d& Copy(const Entity3d& other);

    int SetPoint(const Point3d& p);
    int SetLine(const Point3d& start, const Point3d& end);
    int SetLineDir(const Point3d& p, const Vector3d& v);
    int SetFromLine3d(const Seg3d& segment);
    // About c from s towards e: kind 3 the short way, any other the long way.
    int SetArcByEnds(const Point3d& s, const Point3d& c, const Point3d& e, int kind);
    int SetArcByAxis(const Point3d& s, const Point3d& c, const Vector3d& axis);
    // From s to e about the axis, whose length is the sweep.
    int SetArcByNormal(const Point3d& s, const Vector3d& axis, const Point3d& e);
    int SetFromArc3d(const Arc3d& arc);
    int SetArc3Points(const Point3d& s, const Point3d& m, const Point3d& e);
    // Moves the ends (a null pointer keeps that end).
    int SetEnds(const Point3d* newStart, const Point3d* newEnd);

    int Type() const { return static_cast<int>(flags_ & TypeMask); }
    std::uint32_t Flags() const { return flags_; }
    const Point3d* StartPoint() const { return (flags_ & StartValid) ? &start_ : nullptr; }
    const Point3d* Center() const { return (flags_ & CentreValid) ? &centre_ : nullptr; }
    const Point3d* EndPoint() const;
    const Vector3d* Direction() const;
    double Length() const;
    // 1 start, 2 centre (as stored), 3 middle, 4 end; (0, 0, 0) otherwise.
    Point3d Point(int number) const;
    Point3d PointAt(double t) const;
    double Parameter(const Point3d* p) const;
    // The entity's own frame, rebuilt from the geometry on every call; null
    // for DONE and POINT. Owned by the entity.
    Space* LocalSpace() const;
    Vector3d TangentAt(const Point3d* p) const;

    int IsPointOn(const Point3d& p) const;
    int IsSame(const Entity3d& other) const;
    bool operator==(const Entity3d& other) const { return IsSame(other) != 0; }
    int EndMatch(const Entity3d* other) const;
    int EndMatchPoints(const Point3d* start, const Point3d* end) const;
    int EndAt(const Point3d* p) const;
    int MatchShifted(const Entity3d& other, Vector3d* shift, int across) const;
    int IsParallel(const Vector3d* v, int sameDirection) const;
    int IsParallelToPlane(const Space* s) const;
    int IsInPlane(const Space* s, double t) const;
    int IsOnOneSide(const Space* s, double t) const;
    int EndsInPlane(const Space* s, double t) const;
    int EndsOffPlane(const Space* s, double t) const;
    int EndsOnCylinder(const Space* s, double r, double t) const;
    int EndsOffCylinder(const Space* s, double r, double t) const;

    Entity3d ToLocal(const Space* s) const;
    Entity3d ToGlobal(const Space* s) const;
    Entity3d Translated(const Vector3d& v) const;
    // The flange-plane entity: points through m (when given) with z dropped;
    // an arc's signed sweep is the z component of its axis (a mirroring m
    // keeps the sense the arc has on the page).
    Entity2d ToEntity2d(const MatrixT* m) const;
    int FromEntity2d(const Entity2d* e, const MatrixT* m);

    void Dump() const;

    // Picking measures of the model display.
    // The nearest of start (1), centre (2, arcs and circles, with withCentre),
    // middle (3, with withMiddle) and end (4), tried in that order, a later
    // one winning only when strictly nearer; distances in the local x-y
    // plane of s when given, else in 3D. A POINT gives 1, an empty entity 0.
    int NearestKeyPoint(const Point3d& p, const Space* s, int withCentre, int withMiddle, double* distance) const;
    // The distance in the view plane of the space from p to the entity as the
    // view shows it (a projected segment, a projected arc or ellipse).
    // Returns best unchanged when the entity cannot come nearer than best;
    // 1e308 for an empty entity. Curves are measured to within tolerance
    // (at least a millionth of their radius).
    double ScreenDistance(const Point3d& p, const Space& view, double tolerance, double best) const {
        return ViewDistance(p, view, tolerance, best);
    }

    // Measures between a point and the entity.
    // The nearest 3D distance (1e308 for an empty entity) and the nearest
    // point of the entity ((0, 0, 0) for an empty one).
    double Distance(const Point3d& p) const;
    Point3d NearestPoint(const Point3d& p) const;
    int NearestMarker(const Point3d& p, const Space* plane, int withCentre, int withMiddle, double* distance) const {
        return NearestKeyPoint(p, plane, withCentre, withMiddle, distance);
    }
    // The distance from p to the entity as seen along the view's z axis
    // (both projected onto the view's x-y plane). tolerance 0 means the
    // coordinate tolerance; a cut-off above tolerance + coordinate tolerance
    // lets an entity clearly farther answer the cut-off at once.
    double ViewDistance(const Point3d& p, const Space& view, double tolerance, double cutoff) const;

private:
    void Clear();
    void SetType(int type) { flags_ = (flags_ & ~TypeMask) | static_cast<std::uint32_t>(type); }
    void MakePoint();
    static int SweepType(double sweep);
    // Point and direction through this entity's placement.
    Point3d Place(const Point3d& p) const { return ApplyToPoint(p); }
    Vector3d PlaceDirection(const Vector3d& v) const { return ApplyToVector(v, 0); }
    template <class F>
    int EachEnd(const Space* s, F test) const;

    mutable std::uint32_t flags_ = 0;
    Point3d start_;
    Point3d centre_;
    mutable Point3d end_;
    mutable Vector3d axis_;
    mutable std::unique_ptr<Space> localSpace_;
};

// Grows the box by the entity (arcs by their true extreme points), in the
// local coordinates of s when given; 1 when the box changed.
int ExtendBox3d(Box3d& box, const Entity3d& e, const Space* s = nullptr);
