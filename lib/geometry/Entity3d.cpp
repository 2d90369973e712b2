// Entity3d: setters, derived points, tests, conversions and the box of an entity.
#include "lib/geometry/Entity3d.h"

#include <cmath>
#include <vector>

#include "lib/geometry/Arc3d.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/detail/EntityCommon.h"

using geometry_detail::kPi;
using geometry_detail::kTwoPi;

namespace {

// Fetches the current set on each call, so a method works with the tolerances in force when it
// runs. No entity stores a tolerance of its own.
const ToleranceSet& Tol() { return CurrentToleranceSet(); }

// Radii whose unit vectors cross with a sine below this lie on one line as
// far as their plane goes: above it, the rounding of doubles tilts the plane
// found from them by less than 1e-6 radian.
constexpr double kCollinearSine = 1e-9;

Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

// The angle of a local point about the local z axis, in [0, 2 pi).
double LocalAngle(const Point3d& q) {
    // atan2 gives negative angles below the x axis, and the full turn added there keeps sweeps and
    // gaps comparable as plain numbers: (0, -1) gives -pi/2, which becomes 3 pi/2.
    double t = std::atan2(q.y(), q.x());
    if (q.y() < 0.0) t += kTwoPi;
    return t;
}

}  // namespace

// ------------------------------------------------------------ construction

Entity3d::Entity3d(const Entity3d* other) : Gbase(kNoEntityId, 0, 0.0, 1, nullptr, nullptr) { Assign(other); }

Entity3d::Entity3d(const Entity3d& other) : Entity3d(&other) {}

// Takes over the other entity's attributes and stored geometry as they are. This differs from
// Assign, which runs the points through this entity's own transform or scale when it has one.
Entity3d& Entity3d::operator=(const Entity3d& other) {
    if (this != &other) {
        Clear();
        Copy(other);
    }
    return *this;
}

Entity3d::~Entity3d() { Assign(nullptr); }

// Drops the type and the validity bits, which sit in the low eight bits, and keeps the higher flag
// bits. Old coordinates stay in the members but no longer count, because the accessors look at the
// bits first.
void Entity3d::Clear() {
    flags_ &= ~0xFFu;
    localSpace_.reset();
}

// The fallback of the setters for degenerate input. It relies on start_ having been placed
// already, so the entity remains a usable point even where the setter returns 0.
void Entity3d::MakePoint() { flags_ = (flags_ & ~0xFFu) | POINT | StartValid; }

int Entity3d::SweepType(double sweep) { return geometry_detail::ArcTypeOfSweep(sweep); }

// Returns 1 even when a rebuilt line or arc collapses to a point, so a caller who cares has to
// look at Type() afterwards. A null argument empties the entity, which is how the destructor uses
// it.
int Entity3d::Assign(const Entity3d* other) {
    if (other == this) return 1;
    flags_ &= ~0xFFu;
    if (!other) {
        localSpace_.reset();
        return 1;
    }
    // With no transform and no scale there is nothing to apply, so a plain copy will do, cached
    // end and direction included. Otherwise the setters rebuild the shape so that Place acts on
    // it.
    if (TransformKind() == 0 && HasScale() == 0) {
        Copy(*other);
        return 1;
    }
    SetAttributes(other->Attributes());
    switch (other->Type()) {
    case POINT:
        SetPoint(other->start_);
        break;
    case LINE:
        SetLine(other->start_, other->end_);
        break;
    case ARC_LP:
    case ARC_GP:
    case ARC_EP:
    case CIRCLE:
        // The end is not passed on: start, centre and axis define the arc, and EndPoint derives
        // the end from the placed values when it is asked for.
        SetArcByAxis(other->start_, other->centre_, other->axis_);
        break;
    default:
        break;
    }
    return 1;
}

// Copies just the members whose validity bit is set and then takes the bits themselves, so a stale
// member here cannot pass for a valid one. The local space is left out, since LocalSpace redefines
// it on every call.
Entity3d& Entity3d::Copy(const Entity3d& other) {
    if (&other == this) return *this;
    Gbase::operator=(other);
    if (other.flags_ & StartValid) start_ = other.start_;
    if (other.flags_ & CentreValid) centre_ = other.centre_;
    if (other.flags_ & EndValid) end_ = other.end_;
    if (other.flags_ & AxisValid) axis_ = other.axis_;
    flags_ = other.flags_;
    return *this;
}

// ----------------------------------------------------------------- setters

int Entity3d::SetPoint(const Point3d& p) {
    Clear();
    start_ = Place(p);
    MakePoint();
    return 1;
}

// The ends are compared after placing, because it is the placed length that decides whether a line
// is left. Too short a line becomes a point at its start and the result is 0. AxisValid stays off,
// so Direction works out the vector on demand.
int Entity3d::SetLine(const Point3d& s, const Point3d& e) {
    Clear();
    start_ = Place(s);
    end_ = Place(e);
    if (Tol().Near3d(&start_, &end_)) {
        MakePoint();
        return 0;
    }
    flags_ |= LINE | StartValid | EndValid;
    return 1;
}

// The length of v is the length of the line, so v must not be a mere unit direction unless a line
// of length 1 is meant.
int Entity3d::SetLineDir(const Point3d& p, const Vector3d& v) { return SetLine(p, p + v); }

int Entity3d::SetFromLine3d(const Seg3d& segment) { return SetLine(segment.StartPoint(), segment.EndPoint()); }

// ARC_LP asks for the short way and any other kind for the long way. A centre that coincides with
// an end gives a point and 0; radii on one line give 0 with the type and validity bits left
// cleared.
int Entity3d::SetArcByEnds(const Point3d& s, const Point3d& c, const Point3d& e, int kind) {
    const ToleranceSet& t = Tol();
    Clear();
    start_ = Place(s);
    centre_ = Place(c);
    end_ = Place(e);
    if (t.Near3d(&centre_, &start_) || t.Near3d(&centre_, &end_)) {
        MakePoint();
        return 0;
    }
    // The cross product of the unit radii is the normal about which the short way from start to
    // end runs counterclockwise. Its length is the sine of the angle between them.
    const Vector3d u1 = Unit3d(V(start_ - centre_));
    Vector3d u2 = Unit3d(V(end_ - centre_));
    Vector3d n = Cross3d(u1, u2);
    // Start, centre and end on one line leave the plane undefined. The test
    // is on the sine of the angle between the radii, at the precision of
    // the unit radii themselves: an arc a few thousandths of a radian off a
    // half or a full turn still fixes its plane, and is not lost.
    if (n.Length() < kCollinearSine) return 0;
    // Sine and cosine together give the angle accurately over the whole range from 0 to pi, where
    // acos of the dot product loses digits near both limits.
    const double a = std::atan2(n.Length(), Dot3d(u1, u2));
    if (kind == ARC_LP) {
        SetType(ARC_LP);
        n.SetLength(a);
    } else {
        SetType(ARC_GP);
        // The long way is the rest of the turn, taken in the opposite sense. With start (1,0,0),
        // end (0,1,0) and centre at the origin, n is +z and a is pi/2, so the axis becomes -z with
        // length 3 pi/2.
        n.SetLength(kTwoPi - a);
        n = -n;
    }
    flags_ |= StartValid | CentreValid | AxisValid | EndValid;
    // n and u2 come from points already placed: they are used as they are
    // (placing them again would turn a placed arc twice).
    axis_ = n;
    // Pulls the end onto the circle through the start: with the start at radius 10 and an end
    // given at 10.5, the stored end lies at 10. Length() needs the arc type set above, otherwise
    // it would return 0 here.
    u2.SetLength(Length());
    end_ = centre_ + u2;
    return 1;
}

// The direction of v is the normal of the arc's plane and its length is the sweep in radians,
// counterclockwise seen against the normal. This one vector is how axis_ describes an arc
// throughout the class.
int Entity3d::SetArcByAxis(const Point3d& s, const Point3d& c, const Vector3d& v) {
    const ToleranceSet& t = Tol();
    Clear();
    start_ = Place(s);
    centre_ = Place(c);
    axis_ = PlaceDirection(v);
    // A zero sweep, a zero radius or an axis that is not square to the start radius describes no
    // arc, so the entity falls back to a point at the start.
    if (t.EqualAngle(v.Length(), 0.0) || t.Near3d(&centre_, &start_) ||
        !t.Perpendicular3d(axis_, V(start_ - centre_))) {
        MakePoint();
        return 0;
    }
    // EndValid is left off on purpose of EndPoint, which computes and caches the end at its first
    // use.
    flags_ |= StartValid | CentreValid | AxisValid;
    SetType(SweepType(axis_.Length()));
    return 1;
}

// Finds the centre from the two ends and the sweep carried by the length of v. An axis parallel to
// the chord leaves no plane for the arc and gives a point with result 0.
int Entity3d::SetArcByNormal(const Point3d& s, const Vector3d& v, const Point3d& e) {
    const ToleranceSet& t = Tol();
    Clear();
    start_ = Place(s);
    end_ = Place(e);
    axis_ = PlaceDirection(v);
    const Vector3d c = V(end_ - start_);
    if (t.EqualAngle(v.Length(), 0.0) || t.Near3d(&start_, &end_) || t.Parallel3d(axis_, c) != 0) {
        MakePoint();
        return 0;
    }
    flags_ |= StartValid | CentreValid | AxisValid | EndValid;
    const double sweep = axis_.Length();
    // w lies in the plane of the arc, square to the chord, and is the line along which the centre
    // is sought.
    const Vector3d w = Unit3d(Cross3d(c, axis_));
    if (!ArePerpendicular3d(axis_, c)) {
        // Removes the part of the axis that runs along the chord, keeping its side, since the axis
        // must be square to the plane. The cross product changes the length, so the sweep has to
        // be put back afterwards.
        axis_ = Cross3d(w, c);
        axis_.SetLength(sweep);
    }
    // Towards a full turn the tangent used below goes to 0 and the centre would run off, so the
    // chord is taken as a diameter.
    if (sweep > kTwoPi - t.Angle()) {
        centre_ = (start_ + end_) * 0.5;
        SetType(CIRCLE);
        return 1;
    }
    // At a half turn the centre is the middle of the chord. Treating it apart avoids the tangent
    // of pi/2, which has no finite value.
    if (t.EqualAngle(sweep, kPi)) {
        centre_ = (start_ + end_) * 0.5;
        SetType(ARC_EP);
        return 1;
    }
    SetType(sweep < kPi ? ARC_LP : ARC_GP);
    const Vector3d h = c * 0.5;
    // Half the chord over tan(sweep/2) is the centre's distance from the chord; beyond a half turn
    // the tangent is negative and the centre changes sides. From (0,0,0) to (2,0,0) with axis +z
    // and sweep pi/2, w is (0,-1,0) and the centre comes out at (1,1,0).
    centre_ = start_ + h + w * (-h.Length() / std::tan(sweep / 2.0));
    return 1;
}

int Entity3d::SetFromArc3d(const Arc3d& arc) {
    // Scaling the normal by the angle forms the axis vector that SetArcByAxis expects.
    return SetArcByAxis(arc.StartPoint(), arc.Loc(), arc.Normal() * arc.Angle());
}

// Returns 1 for degenerate input too, unlike the other arc setters: coinciding ends give a point,
// and a middle point on an end or in line with both gives the straight line from start to end.
int Entity3d::SetArc3Points(const Point3d& s, const Point3d& m, const Point3d& e) {
    const ToleranceSet& t = Tol();
    Clear();
    start_ = Place(s);
    end_ = Place(e);
    if (t.Near3d(&start_, &end_)) {
        MakePoint();
        return 1;
    }
    const Point3d mp = Place(m);
    const Vector3d a = V(start_ - mp), b = V(end_ - mp);
    if (t.EqualCoord(a.Length(), 0.0) || t.EqualCoord(b.Length(), 0.0) || t.Parallel3d(a, b) != 0) {
        flags_ |= LINE | StartValid | EndValid;
        return 1;
    }
    const double la = a.Length(), lb = b.Length();
    const Vector3d ua = Unit3d(a), ub = Unit3d(b);
    // The cosine of the angle at m. It is clamped before acos, because rounding can push it
    // slightly past 1 or -1 and the result would be no number.
    const double k = Dot3d(ua, ub);
    // Inscribed angle: the sweep is twice the supplement of the angle at m.
    const double sweep = 2.0 * (kPi - std::acos(std::fmax(-1.0, std::fmin(1.0, k))));
    // In this order the cross product gives the normal about which the path start, m, end runs
    // counterclockwise. Its length is not zero, as parallel directions were turned away above, so
    // dividing by it is possible.
    axis_ = Cross3d(ub, ua);
    const double sn = axis_.Length();
    Vector3d q = ub - ua * k;
    // The centre lies on the perpendicular bisector of start and m, and this is its signed
    // distance from their middle, chosen so that it also lies on the bisector of m and end. For
    // (1,0), (0,1), (-1,0) it is half of root 2, which takes (0.5,0.5) to the centre (0,0).
    q.SetLength((lb - la * k) / (2.0 * sn));
    centre_ = (start_ + mp) * 0.5 + q;
    flags_ |= StartValid | CentreValid | AxisValid | EndValid;
    axis_.SetLength(sweep);
    SetType(SweepType(sweep));
    return 1;
}

// Moves one or both ends; a null pointer keeps that end. An arc keeps its centre and the direction
// of its axis, takes its radius from the start and gets a new sweep. Collapsing to a point returns
// 0.
int Entity3d::SetEnds(const Point3d* ns, const Point3d* ne) {
    const ToleranceSet& t = Tol();
    const int type = Type();
    if (type == DONE) {
        flags_ |= StartValid | EndValid;
        return 1;
    }
    if (type == POINT) {
        if (ns) start_ = Place(*ns);
        // A point has a single position, so when both arguments are given the new end wins.
        if (ne) start_ = Place(*ne);
        flags_ |= StartValid | EndValid;
        return 1;
    }
    if (type == LINE) {
        if (ns) start_ = Place(*ns);
        if (ne) end_ = Place(*ne);
        if (ns || ne) {
            // Direction caches the line's vector in axis_, and that vector is out of date once an
            // end moves.
            flags_ &= ~AxisValid;
            if (t.Near3d(&start_, &end_)) {
                // Turns the line into a point at start_, whose validity bit is kept.
                flags_ = (flags_ & ~(TypeMask | CentreValid | EndValid | AxisValid)) | POINT;
                return 0;
            }
        }
        flags_ |= StartValid | EndValid;
        return 1;
    }
    // Arcs and circles.
    if (ne)
        end_ = Place(*ne);
    else
        EndPoint();
    // The start may change only after the end has been fixed above: an end not yet computed is
    // derived from the old start and would otherwise turn along with the new one.
    if (ns) start_ = Place(*ns);
    // The frame is defined from the new start and the old axis, so angles are measured in the old
    // turning sense.
    Space* ls = LocalSpace();
    const Point3d l1 = ls->ToLocal(start_);
    Point3d l2 = ls->ToLocal(end_);
    const double r1 = std::sqrt(l1.x() * l1.x() + l1.y() * l1.y());
    auto toPoint = [&] {
        flags_ = (flags_ & ~(TypeMask | CentreValid | EndValid | AxisValid)) | POINT;
        return 0;
    };
    if (t.EqualCoord(r1, 0.0)) return toPoint();
    const double a1 = LocalAngle(l1);
    const double r2 = std::sqrt(l2.x() * l2.x() + l2.y() * l2.y());
    if (t.EqualCoord(r2, 0.0)) return toPoint();
    const double a2 = LocalAngle(l2);
    // An end at another radius is moved along its own radius onto the circle of the start, its
    // height unchanged. With r1 = 10 a local end (0,12,0) becomes (0,10,0).
    if (!t.EqualCoord(r1, r2)) {
        l2 = Point3d(l2.x() * r1 / r2, l2.y() * r1 / r2, l2.z());
        end_ = ls->ToGlobal(l2);
    }
    const double sweep = geometry_detail::SweepBetween(a1, a2);
    // Changes just the length of the axis, so the plane and the turning sense survive while the
    // sweep follows the new ends.
    axis_.SetLength(sweep);
    SetType(SweepType(sweep));
    flags_ |= StartValid | EndValid;
    return 1;
}

// -------------------------------------------------------------- accessors

Space* Entity3d::LocalSpace() const {
    const int type = Type();
    if (type == DONE || type == POINT) return nullptr;
    Point3d origin;
    Vector3d z, x;
    const Vector3d* xp = nullptr;
    if (type == LINE) {
        origin = start_;
        z = Unit3d(*Direction());
    } else {
        origin = centre_;
        z = Unit3d(axis_);
        x = Unit3d(V(start_ - centre_));
        xp = &x;
    }
    // The entity owns the one frame and redefines it on each call, so it follows changed geometry
    // without being invalidated. A pointer from an earlier call refers to the same object, and
    // Clear destroys it.
    if (!localSpace_)
        localSpace_ = std::make_unique<Space>(&origin, &z, xp);
    else
        localSpace_->Define(&origin, &z, xp);
    return localSpace_.get();
}

const Point3d* Entity3d::EndPoint() const {
    switch (Type()) {
    case DONE:
        return nullptr;
    case POINT:
        return &start_;
    case LINE:
        return (flags_ & EndValid) ? &end_ : nullptr;
    default:
        if (!(flags_ & EndValid)) {
            const double r = Distance3d(start_, centre_);
            const double s = axis_.Length();
            // Turning the start by the sweep gives the end, which is stored so that later calls
            // just return it. The pointer leads into the entity, so it shows whatever a later
            // setter writes there.
            end_ = LocalSpace()->ToGlobal(Point3d(r * std::cos(s), r * std::sin(s), 0.0));
            flags_ |= EndValid;
        }
        return &end_;
    }
}

// For a line this is the full vector from start to end, not a unit vector, and its length is used
// as the line's length elsewhere. For an arc it is the axis, whose length is the sweep.
const Vector3d* Entity3d::Direction() const {
    const int type = Type();
    if (type == LINE) {
        if (!(flags_ & AxisValid)) {
            axis_ = V(end_ - start_);
            flags_ |= AxisValid;
        }
        return &axis_;
    }
    if (IsArc(type)) return (flags_ & AxisValid) ? &axis_ : nullptr;
    return nullptr;
}

// For arcs and circles this is the radius, not the length along the curve.
double Entity3d::Length() const {
    const int type = Type();
    if (type == LINE) return Distance3d(start_, end_);
    if (IsArc(type)) return Distance3d(start_, centre_);
    return 0.0;
}

Point3d Entity3d::Point(int number) const {
    return geometry_detail::NumberedPoint(number, start_, centre_, [this] { return PointAt(0.5); },
                                          [this] { return EndPoint(); });
}

// t is a fraction of the whole entity, 0 at the start and 1 at the end, and is not clamped, so
// other values continue the line or the circle.
Point3d Entity3d::PointAt(double t) const {
    const int type = Type();
    if (type == LINE) return start_ + V(end_ - start_) * t;
    if (IsArc(type)) {
        const double r = Distance3d(start_, centre_);
        const double a = t * axis_.Length();
        return LocalSpace()->ToGlobal(Point3d(r * std::cos(a), r * std::sin(a), 0.0));
    }
    return start_;
}

// Uses other units than PointAt: the distance from the start for a line, the angle from the start
// in radians for an arc. On a line of length 10, PointAt(0.5) has parameter 5. A null p asks for
// the parameter of the end.
double Entity3d::Parameter(const Point3d* p) const {
    const int type = Type();
    if (type == LINE) return p ? V(*p - start_).Length() : Direction()->Length();
    if (IsArc(type)) {
        if (!p) return axis_.Length();
        const Point3d q = LocalSpace()->ToLocal(*p);
        // A point on the axis has no angle of its own and counts as 0.
        if (Tol().EqualCoord(std::sqrt(q.x() * q.x() + q.y() * q.y()), 0.0)) return 0.0;
        return LocalAngle(q);
    }
    return 0.0;
}

Vector3d Entity3d::TangentAt(const Point3d* p) const {
    const int type = Type();
    if (type == LINE) return Unit3d(*Direction());
    if (!IsArc(type)) return {};
    Space* ls = LocalSpace();
    // The start lies on the local x axis, so the tangent there, in the turning sense, is local y.
    if (!p) return ls->VectorToGlobal(Vector3d(0, 1, 0));
    const Point3d q = ls->ToLocal(*p);
    if (Tol().EqualCoord(std::sqrt(q.x() * q.x() + q.y() * q.y()), 0.0)) return {};
    // Turns the frame to the radius through p for the one conversion; Pop has to follow, since the
    // frame is shared by the whole entity.
    ls->PushDirection(Vector3d(q.x(), q.y(), 0.0));
    const Vector3d r = ls->VectorToGlobal(Vector3d(0, 1, 0));
    ls->Pop();
    return r;
}

// ------------------------------------------------------------------ tests

int Entity3d::IsPointOn(const Point3d& p) const {
    const ToleranceSet& t = Tol();
    const int type = Type();
    if (type == DONE) return 0;
    if (type == POINT) return t.Near3d(&start_, &p) ? 1 : 0;
    if (type == LINE) {
        Space* ls = LocalSpace();
        const Point3d q = ls->ToLocal(p);
        if (!t.EqualCoord(std::sqrt(q.x() * q.x() + q.y() * q.y()), 0.0)) return 0;
        const double len = ls->ToLocal(end_).z();
        // The ends are tested before the range, so a point within tolerance of an end counts as
        // that end even when it lies slightly outside.
        if (t.EqualCoord(q.z(), 0.0)) return 1;
        if (t.EqualCoord(q.z(), len)) return 2;
        if (q.z() >= 0.0 && q.z() <= len) return 3;
        return q.z() < 0.0 ? -1 : -2;
    }
    const double r = Length();
    if (type == CIRCLE) {
        const Point3d q = LocalSpace()->ToLocal(p);
        if (!t.EqualCoord(q.z(), 0.0)) return 0;
        const double d = std::sqrt(q.x() * q.x() + q.y() * q.y());
        if (t.EqualCoord(d, r)) return 3;
        return d < r ? -1 : -2;
    }
    if (t.Near3d(&p, &start_)) return 1;
    if (t.Near3d(&p, EndPoint())) return 2;
    const Point3d q = LocalSpace()->ToLocal(p);
    if (!t.EqualCoord(q.z(), 0.0) || !t.EqualCoord(std::sqrt(q.x() * q.x() + q.y() * q.y()), r)) return 0;
    const double theta = LocalAngle(q);
    const double s = axis_.Length();
    if (theta > 0.0 && theta < s) return 3;
    // s/2 + pi is the middle of the gap between end and start. With a sweep of pi/2 it is 5 pi/4,
    // so an angle of 7 pi/4 gives -2, on the start's side, and pi gives -1, on the end's side.
    if (theta > s && theta > s / 2.0 + kPi) return -2;
    return -1;
}

// Compares shapes, not attributes, and a line or arc run backwards still counts as the same.
// Circles must also share their start point.
int Entity3d::IsSame(const Entity3d& o) const {
    const ToleranceSet& t = Tol();
    const int type = Type();
    if (type != o.Type()) return 0;
    if (type == DONE) return 1;
    if (type == POINT) return t.Near3d(&start_, &o.start_);
    if (type == LINE)
        return ((t.Near3d(&start_, &o.start_) && t.Near3d(&end_, &o.end_)) ||
                (t.Near3d(&start_, &o.end_) && t.Near3d(&end_, &o.start_)))
                   ? 1
                   : 0;
    if (!t.EqualAngle(axis_.Length(), o.axis_.Length())) return 0;
    const int p = t.Parallel3d(axis_, o.axis_);
    if (p == 1) return (t.Near3d(&start_, &o.start_) && t.Near3d(&centre_, &o.centre_)) ? 1 : 0;
    // With opposite axes the other arc runs the other way, so its end has to meet this start.
    if (p == -1) return (t.Near3d(&start_, o.EndPoint()) && t.Near3d(&centre_, &o.centre_)) ? 1 : 0;
    return 0;
}

int Entity3d::EndMatchPoints(const Point3d* s, const Point3d* e) const {
    if (Type() == DONE || !s || !e) return 0;
    const ToleranceSet& t = Tol();
    return geometry_detail::EndMatchCode(&start_, EndPoint(), s, e,
                                         [&t](const Point3d* a, const Point3d* b) { return t.Near3d(a, b) != 0; });
}

int Entity3d::EndMatch(const Entity3d* other) const {
    if (!other || Type() == DONE || other->Type() == DONE) return 0;
    return EndMatchPoints(&other->start_, other->EndPoint());
}

int Entity3d::EndAt(const Point3d* p) const {
    if (Type() == DONE || !p) return 0;
    const ToleranceSet& t = Tol();
    // The start is tested first, so a closed circle answers 1 at its seam.
    if (t.Near3d(&start_, p)) return 1;
    if (t.Near3d(EndPoint(), p)) return 2;
    return 0;
}

// Tells whether this entity is o moved without turning: 1 in the same sense, -1 run backwards, 0
// if not. The shift leads from o to this one and can be written even when a later test returns 0.
int Entity3d::MatchShifted(const Entity3d& o, Vector3d* shift, int across) const {
    const ToleranceSet& t = Tol();
    const int type = Type();
    if (type != o.Type()) return 0;
    if (type == DONE || type == POINT) {
        if (shift) *shift = V(start_ - o.start_);
        return 1;
    }
    Vector3d sh;
    int p;
    if (type == LINE) {
        if (!t.IsEqual(Direction()->Length(), o.Direction()->Length())) return 0;
        p = t.Parallel3d(*Direction(), *o.Direction());
        if (p == 0) return 0;
        // A reversed line matches its start with the other's end. For (0,0,0)-(10,0,0) against
        // (10,5,0)-(0,5,0) the shift is (0,-5,0) and the result -1.
        sh = p == 1 ? V(start_ - o.start_) : V(start_ - o.end_);
        if (shift) *shift = sh;
        if (across && !t.Perpendicular3d(sh, *Direction())) return 0;
        return p;
    }
    if (!t.IsEqual(Length(), o.Length()) || !t.EqualAngle(axis_.Length(), o.axis_.Length())) return 0;
    p = t.Parallel3d(axis_, o.axis_);
    if (p == 0) return 0;
    sh = p == 1 ? V(start_ - o.start_) : V(start_ - *o.EndPoint());
    if (shift) *shift = sh;
    // The centre moves with the start: two halves of one circle share their
    // ends, radius and sweep but are no shifted copies of each other.
    const Point3d moved = o.centre_ + sh;
    if ((flags_ & CentreValid) && (o.flags_ & CentreValid) && !t.Near3d(&centre_, &moved)) return 0;
    // For an arc, across asks that the shift run along the axis, out of its plane, where for a
    // line it asks for a shift square to the line.
    if (across && t.Parallel3d(sh, axis_) == 0) return 0;
    return p;
}

// An arc is judged by its axis, so it counts as parallel to v when its plane is square to v. A
// null v stands for the z axis, and same also demands the same sense.
int Entity3d::IsParallel(const Vector3d* v, int same) const {
    const int type = Type();
    if (type == DONE || type == POINT) return 1;
    const Vector3d d = v ? *v : Vector3d(0, 0, 1);
    const int p = Tol().Parallel3d(d, type == LINE ? *Direction() : axis_);
    return same ? (p == 1 ? 1 : 0) : (p != 0 ? 1 : 0);
}

int Entity3d::IsParallelToPlane(const Space* s) const {
    const ToleranceSet& t = Tol();
    const int type = Type();
    // The plane is given by its normal: a line must be square to it, an arc's axis parallel to it.
    // A point or an empty entity gives 0 here, while IsParallel gives 1.
    if (type == LINE)
        return s ? t.Perpendicular3d(*Direction(), s->ZAxis()) : t.PerpendicularToAxis3d(*Direction(), 2);
    if (IsArc(type))
        return (s ? t.Parallel3d(axis_, s->ZAxis()) : t.ParallelToAxis3d(axis_, 2)) != 0 ? 1 : 0;
    return 0;
}

namespace {
// A null space means the coordinates are already those of the plane being tested.
Point3d In(const Space* s, const Point3d& p) { return s ? s->ToLocal(p) : p; }
}  // namespace

int Entity3d::IsInPlane(const Space* s, double tol) const {
    const int type = Type();
    if (type == DONE) return 0;
    if (type == POINT) return NearlyEqual(In(s, start_).z(), 0.0, tol);
    if (type == LINE) return NearlyEqual(In(s, start_).z(), 0.0, tol) && NearlyEqual(In(s, end_).z(), 0.0, tol);
    const Vector3d a = s ? s->VectorToLocal(axis_) : axis_;
    // A tilted arc lifts its rim by about the tilt times the radius, so the axis's sideways part
    // is held to tol over the radius: tol 0.01 at radius 100 allows 0.0001.
    return NearlyEqual(std::sqrt(a.x() * a.x() + a.y() * a.y()), 0.0, tol / Length()) &&
                   NearlyEqual(In(s, centre_).z(), 0.0, tol)
               ? 1
               : 0;
}

// Touching the plane within tol counts as not being on one side. A line is settled by its ends,
// but an arc can bulge through the plane between them.
int Entity3d::IsOnOneSide(const Space* s, double tol) const {
    const int type = Type();
    if (type == DONE) return 0;
    if (type == POINT) return NearlyEqual(In(s, start_).z(), 0.0, tol) ? 0 : 1;
    const double z1 = In(s, start_).z(), z2 = In(s, *EndPoint()).z();
    if (NearlyEqual(z1, 0.0, tol) || NearlyEqual(z2, 0.0, tol)) return 0;
    if (type == LINE) return z1 * z2 > 0.0 ? 1 : 0;
    double lo = std::fmin(z1, z2), hi = std::fmax(z1, z2);
    Vector3d d = s ? s->ZAxis() : Vector3d(0, 0, 1);
    // With the axis along the plane's normal the whole arc has one height, and the ends are
    // enough.
    if (Tol().Parallel3d(d, axis_) == 0) {
        // The normal projected into the arc's plane points from the centre towards the highest
        // point of the circle; the lowest lies opposite. Each counts only if the arc really passes
        // through it.
        d = LocalSpace()->ProjectVector(d, Space::XY_PLANE);
        d.SetLength(Length());
        for (const Point3d& c : {centre_ - d, centre_ + d}) {
            if (IsPointOn(c) <= 0) continue;
            const double z = In(s, c).z();
            if (z < lo) {
                lo = z;
                if (NearlyEqual(lo, 0.0, tol)) return 0;
            }
            if (z > hi) {
                hi = z;
                if (NearlyEqual(hi, 0.0, tol)) return 0;
            }
        }
    }
    // Both extremes have the same sign just when the plane is not crossed: ends at height 2 with a
    // lowest point at -1 give -2 and so 0.
    return lo * hi > 0.0 ? 1 : 0;
}

template <class F>
int Entity3d::EachEnd(const Space* s, F test) const {
    // -1 no ends; otherwise the number of ends that pass, out of how many.
    const int type = Type();
    int pass = 0, all = 0;
    auto one = [&](const Point3d& p) {
        ++all;
        if (test(In(s, p))) ++pass;
    };
    if (type == POINT) {
        one(start_);
    } else if (type == LINE || IsArc(type)) {
        one(start_);
        one(*EndPoint());
    }
    // A point has one end yet gives 2 when it passes, so callers can read 2 as all and 0 as none.
    // The -1 for an empty entity fails both comparisons.
    return all == 0 ? -1 : (pass == all ? 2 : (pass == 0 ? 0 : 1));
}

int Entity3d::EndsInPlane(const Space* s, double t) const {
    return EachEnd(s, [t](const Point3d& q) { return NearlyEqual(q.z(), 0.0, t) != 0; }) == 2 ? 1 : 0;
}

// Not the opposite of EndsInPlane: a line with one end in the plane gets 0 from both.
int Entity3d::EndsOffPlane(const Space* s, double t) const {
    return EachEnd(s, [t](const Point3d& q) { return NearlyEqual(q.z(), 0.0, t) != 0; }) == 0 ? 1 : 0;
}

// The cylinder has radius r about the z axis of s and no limits along it, as z is ignored.
int Entity3d::EndsOnCylinder(const Space* s, double r, double t) const {
    return EachEnd(s, [r, t](const Point3d& q) {
               return NearlyEqual(std::sqrt(q.x() * q.x() + q.y() * q.y()), r, t) != 0;
           }) == 2
               ? 1
               : 0;
}

int Entity3d::EndsOffCylinder(const Space* s, double r, double t) const {
    return EachEnd(s, [r, t](const Point3d& q) {
               return NearlyEqual(std::sqrt(q.x() * q.x() + q.y() * q.y()), r, t) != 0;
           }) == 0
               ? 1
               : 0;
}

// ------------------------------------------------------------ conversions

Entity3d Entity3d::ToLocal(const Space* s) const {
    if (!s) return *this;
    Entity3d r;
    switch (Type()) {
    case POINT:
        r.SetPoint(s->ToLocal(start_));
        break;
    case LINE:
        r.SetLine(s->ToLocal(start_), s->ToLocal(end_));
        break;
    case ARC_LP:
    case ARC_GP:
    case ARC_EP:
    case CIRCLE:
        r.SetArcByAxis(s->ToLocal(start_), s->ToLocal(centre_), s->VectorToLocal(axis_));
        break;
    default:
        break;
    }
    return r;
}

Entity3d Entity3d::ToGlobal(const Space* s) const {
    if (!s) return *this;
    Entity3d r;
    switch (Type()) {
    case POINT:
        r.SetPoint(s->ToGlobal(start_));
        break;
    case LINE:
        r.SetLine(s->ToGlobal(start_), s->ToGlobal(end_));
        break;
    case ARC_LP:
    case ARC_GP:
    case ARC_EP:
    case CIRCLE:
        r.SetArcByAxis(s->ToGlobal(start_), s->ToGlobal(centre_), s->VectorToGlobal(axis_));
        break;
    default:
        break;
    }
    return r;
}

// Starts from a copy, so attributes are kept. Axis and line direction do not change under a shift
// and stay valid; an arc's end is moved along even if not yet computed, and EndValid still decides
// whether it counts.
Entity3d Entity3d::Translated(const Vector3d& v) const {
    Entity3d r(*this);
    const int type = Type();
    if (type == POINT) {
        r.start_ += v;
    } else if (type == LINE) {
        r.start_ += v;
        r.end_ += v;
    } else if (IsArc(type)) {
        r.start_ += v;
        r.centre_ += v;
        r.end_ += v;
    }
    return r;
}

void Entity3d::Dump() const {
    const int type = Type();
    DebugPrintf("%s\n", geometry_detail::kTypeLabels[type]);
    if (type == POINT) {
        start_.Print();
    } else if (type == LINE) {
        start_.Print();
        end_.Print();
    } else if (IsArc(type)) {
        start_.Print();
        centre_.Print();
        axis_.Print();
        EndPoint()->Print();
    }
}

// ---------------------------------------------------------------- the box

int ExtendBox3d(Box3d& box, const Entity3d& entity, const Space* s) {
    const ToleranceSet& t = CurrentToleranceSet();
    auto in = [s](const Point3d& p) { return s ? s->ToLocal(p) : p; };
    int changed = 0;
    switch (entity.Type()) {
    case Entity3d::POINT:
        return box.IncludePoint(in(*entity.StartPoint()));
    case Entity3d::LINE:
        changed |= box.IncludePoint(in(*entity.StartPoint()));
        changed |= box.IncludePoint(in(*entity.EndPoint()));
        return changed;
    case Entity3d::ARC_LP:
    case Entity3d::ARC_GP:
    case Entity3d::ARC_EP:
    case Entity3d::CIRCLE:
        break;
    default:
        return 0;
    }
    Entity3d local;
    const Entity3d* e = &entity;
    if (s) {
        // The box is aligned with the axes of s, so the arc is rebuilt in those coordinates and
        // its extremes are sought along them.
        local.SetArcByAxis(s->ToLocal(*entity.StartPoint()), s->ToLocal(*entity.Center()),
                           s->VectorToLocal(*entity.Direction()));
        e = &local;
    }
    // The rebuilt arc may have collapsed to a point, which has no centre or axis to go on with.
    if (!Entity3d::IsArc(e->Type())) return box.IncludePoint(*e->StartPoint());
    changed |= box.IncludePoint(*e->StartPoint());
    changed |= box.IncludePoint(*e->EndPoint());
    const Point3d c = *e->Center();
    const double r = e->Length();
    const Vector3d a = *e->Direction();
    std::vector<Vector3d> offsets;
    // With the axis along one coordinate axis the extremes lie in the directions of the other two
    // and need no projection.
    if (t.EqualCoord(std::sqrt(a.x() * a.x() + a.y() * a.y()), 0.0)) {
        offsets = {{r, 0, 0}, {0, r, 0}};
    } else if (t.EqualCoord(std::sqrt(a.y() * a.y() + a.z() * a.z()), 0.0)) {
        offsets = {{0, 0, r}, {0, r, 0}};
    } else if (t.EqualCoord(std::sqrt(a.z() * a.z() + a.x() * a.x()), 0.0)) {
        offsets = {{0, 0, r}, {r, 0, 0}};
    } else {
        Space* ls = e->LocalSpace();
        for (const Vector3d& unit : {Vector3d(0, 0, 1), Vector3d(0, 1, 0), Vector3d(1, 0, 0)}) {
            // The circle reaches furthest along a coordinate axis in the direction of that axis
            // projected into its plane.
            Vector3d d = ls->ProjectVector(unit, Space::XY_PLANE);
            // An axis direction perpendicular to the plane has no extreme there.
            if (d.Length() == 0.0) continue;
            d.SetLength(r);
            offsets.push_back(d);
        }
    }
    // Both opposite extremes are tried, but only those on the arc may widen the box. A quarter arc
    // of radius 5 from (5,0) to (0,5) skips (-5,0) and (0,-5), so the box stays within 0 to 5.
    for (const Vector3d& d : offsets) {
        for (const Point3d& p : {c + d, c - d})
            if (e->IsPointOn(p) > 0) changed |= box.IncludePoint(p);
    }
    return changed;
}

// ------------------------------------------------------- the flange plane

Entity2d Entity3d::ToEntity2d(const MatrixT* m) const {
    const ToleranceSet& t = Tol();
    Entity2d r;
    static_cast<Gbase2d&>(r) = ToGbase2d();
    auto flat = [m](const Point3d& p) {
        const Point3d q = m ? m->TransformPoint(p) : p;
        return Point2d(q.x(), q.y());
    };
    const int type = Type();
    r.SetType(type);
    if (type == DONE || type == POINT) {
        r.start_ = flat(start_);
        r.flags_ |= StartValid;
    } else if (type == LINE) {
        r.start_ = flat(start_);
        r.end_ = flat(end_);
        r.flags_ |= StartValid | EndValid;
        r.length_ = Distance2d(r.start_, r.end_);
        // A line square to the flange plane projects onto a single spot and is turned into a
        // point.
        if (t.EqualCoord(r.length_, 0.0)) r.flags_ = (r.flags_ & ~(TypeMask | EndValid)) | POINT;
    } else if (IsArc(type)) {
        r.start_ = flat(start_);
        r.centre_ = flat(centre_);
        r.flags_ |= StartValid | CentreValid;
        // The axis is a turning sense: a mirroring matrix turns it around.
        double z = m ? m->TransformVector(axis_).z() : axis_.z();
        // Mirroring x leaves an axis along z unchanged although a counterclockwise arc then runs
        // clockwise, so the sign has to be turned by hand.
        if (m && m->RotationDeterminant() < 0.0) z = -z;
        // The sign is the turning sense, negative for clockwise. The size equals the sweep when
        // the transformed axis stands square to the plane.
        r.angle_ = z;
        r.length_ = Length();
        if (flags_ & EndValid) {
            r.end_ = flat(end_);
            r.flags_ |= EndValid;
        }
        if (t.Near2d(&r.start_, &r.centre_)) r.flags_ = (r.flags_ & ~(TypeMask | CentreValid | EndValid)) | POINT;
    }
    return r;
}

// The reverse of ToEntity2d: points get z = 0 before the optional transform. The geometry is
// written directly, without Place, and the type is taken over without a test for degenerate
// shapes. A null e returns 0 and changes nothing.
int Entity3d::FromEntity2d(const Entity2d* e, const MatrixT* m) {
    if (!e) return 0;
    Clear();
    CopyAttributes(*e);
    auto lift = [m](const Point2d& p) {
        const Point3d q(p.x(), p.y(), 0.0);
        return m ? m->TransformPoint(q) : q;
    };
    const int type = e->Type();
    SetType(type);
    if (type == DONE || type == POINT) {
        start_ = lift(e->start_);
        flags_ |= StartValid;
    } else if (type == LINE) {
        start_ = lift(e->start_);
        end_ = lift(e->end_);
        flags_ |= StartValid | EndValid;
    } else if (IsArc(type)) {
        start_ = lift(e->start_);
        centre_ = lift(e->centre_);
        // The signed sweep becomes an axis along +z or -z whose length is the size of the angle:
        // -pi/2 gives (0,0,-pi/2).
        axis_ = Vector3d(0, 0, e->angle_);
        if (m) {
            axis_ = m->TransformVector(axis_);
            if (m->RotationDeterminant() < 0.0) axis_ = -axis_;
        }
        flags_ |= StartValid | CentreValid | AxisValid;
        if (e->flags_ & EndValid) {
            end_ = lift(e->end_);
            flags_ |= EndValid;
        }
    }
    return 1;
}
