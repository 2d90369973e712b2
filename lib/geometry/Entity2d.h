// Entity2d: the flange-plane twin of Entity3d, a point, line, arc or circle
// in the plane of one flange with drawing attributes (its Gbase2d). An arc
// is held as start, centre, radius and a signed sweep (positive
// counterclockwise); a line's length and an arc's radius are stored.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/Box2d.h"
#include "lib/geometry/EntityTypes.h"
#include "lib/geometry/Gbase2d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Space2d.h"
#include "lib/geometry/Vector2d.h"

class Entity2d : public Gbase2d, public EntityTypes {
public:
    explicit Entity2d(const Entity2d* other = nullptr);
    Entity2d(const Entity2d& other);
    Entity2d& operator=(const Entity2d& other);
    ~Entity2d();

    int Assign(const Entity2d* other);
    Entity2d& Copy(const Entity2d& other);

    int SetPoint(const Point2d& p);
    int SetLine(const Point2d& start, const Point2d& end);
    int SetLineDir(const Point2d& p, const Vector2d& v);
    // About c from s towards e: kind 4 the long way, any other the short way.
    int SetArcByEnds(const Point2d& s, const Point2d& c, const Point2d& e, int kind);
    int SetArcByAngle(const Point2d& s, const Point2d& c, double angle);
    int SetArcByChord(const Point2d& s, double angle, const Point2d& e);
    int SetArc3Points(const Point2d& s, const Point2d& m, const Point2d& e);
    // Stores the signed sweep (0 means a full turn) and sets the type from it.
    int SetAngle(double angle);
    int SetEnds(const Point2d* newStart, const Point2d* newEnd);

    int Type() const { return static_cast<int>(flags_ & TypeMask); }
    std::uint32_t Flags() const { return flags_; }
    const Point2d* StartPoint() const { return (flags_ & StartValid) ? &start_ : nullptr; }
    const Point2d* Center() const { return (flags_ & CentreValid) ? &centre_ : nullptr; }
    const Point2d* EndPoint() const;
    double Length() const;
    double Angle() const { return angle_; }
    Point2d Point(int number) const;
    Point2d PointAt(double t) const;
    double Parameter(const Point2d* p) const;
    Space2d* LocalSpace() const;
    Vector2d TangentAt(const Point2d* p) const;

    int IsPointOn(const Point2d& p) const;
    Point2d NearestPoint(const Point2d& p) const;
    double Distance(const Point2d& p) const;
    // 1 start, 2 centre, 3 middle, 4 end; 0 for DONE. Ties go to the earlier number.
    int NearestKeyPoint(const Point2d& p, int withCentre, int withMiddle, double* distance) const;
    int IsSame(const Entity2d& other) const;
    bool operator==(const Entity2d& other) const { return IsSame(other) != 0; }
    int LiesOnXAxis(const Space2d* s, double t) const;
    int IsLevel(const Space2d* s) const;
    int RunsAlong(const Vector2d* direction, int oneWay) const;
    int SharedEnds(const Entity2d* other) const;
    int EndAt(const Point2d* p) const;

    Entity2d ToLocal(const Space2d* s) const;
    Entity2d ToGlobal(const Space2d* s) const;
    Entity2d Translated(const Vector2d& v) const;

    void Dump() const;

private:
    friend class Entity3d;
    void Clear();
    void SetType(int type) { flags_ = (flags_ & ~TypeMask) | static_cast<std::uint32_t>(type); }
    void MakePoint();
    static int TypeOfAngle(double angle);
    // The nearest point of the entity and its distance from p.
    Point2d Nearest(const Point2d& p, double* distance) const;
    Point2d Place(const Point2d& p) const { return ApplyToPoint(p); }

    mutable std::uint32_t flags_ = 0;
    Point2d start_;
    Point2d centre_;
    mutable Point2d end_;
    double length_ = 0.0;
    double angle_ = 0.0;
    mutable std::unique_ptr<Space2d> localSpace_;
};

// Grows the box by the entity (arcs by their extreme points), in the local
// coordinates of s when given; 1 when the box changed.
int ExtendBox2d(Box2d& box, const Entity2d& e, const Space2d* s = nullptr);
