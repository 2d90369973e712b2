// Entity2d: setters, derived points, tests, nearest points and the box of
// an entity in the flange plane.
#include "lib/geometry/Entity2d.h"

#include <cmath>
#include <vector>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/detail/EntityCommon.h"

using geometry_detail::kPi;
using geometry_detail::kTwoPi;

namespace {

const ToleranceSet& Tol() { return CurrentToleranceSet(); }

Vector2d V(const Point2d& p) { return Vector2d(p.x(), p.y()); }

double Radius(const Point2d& q) { return std::sqrt(q.x() * q.x() + q.y() * q.y()); }

// A point just below the x axis gives almost 2 pi, not about 0, so callers that care about the
// start ray test for nearness to it separately.
double Angle0To2Pi(const Point2d& q) {
    double t = std::atan2(q.y(), q.x());
    if (t < 0.0) t += kTwoPi;
    return t;
}

}  // namespace

// ------------------------------------------------------------ construction

Entity2d::Entity2d(const Entity2d* other) : Gbase2d(kNoEntityId, 0, 0.0, 1, nullptr, nullptr) { Assign(other); }

Entity2d::Entity2d(const Entity2d& other) : Entity2d(&other) {}

// Takes over the other entity's Gbase2d part with its geometry, whereas Assign keeps this entity's
// own placement when it has one.
Entity2d& Entity2d::operator=(const Entity2d& other) {
    if (this != &other) {
        Clear();
        Copy(other);
    }
    return *this;
}

Entity2d::~Entity2d() { Assign(nullptr); }

void Entity2d::Clear() {
    // Drops the low seven bits, which hold the type and the valid marks the setters write next;
    // the higher bits stay.
    flags_ &= ~0x7Fu;
    localSpace_.reset();
}

// The setters fall back to this when their input collapses, so start_ must already be set. Marks
// for the centre and the end are dropped.
void Entity2d::MakePoint() { flags_ = (flags_ & ~0x7Fu) | POINT | StartValid; }

int Entity2d::TypeOfAngle(double angle) { return geometry_detail::ArcTypeOfSweep(std::fabs(angle)); }

int Entity2d::Assign(const Entity2d* other) {
    // Must come before the flags are cleared, or assigning an entity to itself would wipe it.
    if (other == this) return 1;
    flags_ &= ~0x7Fu;
    if (!other) {
        localSpace_.reset();
        return 1;
    }
    // With neither a transform nor a scale the data can be copied as it is. Otherwise the points
    // go through the setters, which place each of them.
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
        // The end is not passed on; it is derived again from the placed start and centre and the
        // sweep.
        SetArcByAngle(other->start_, other->centre_, other->angle_);
        break;
    default:
        break;
    }
    return 1;
}

Entity2d& Entity2d::Copy(const Entity2d& other) {
    if (&other == this) return *this;
    Gbase2d::operator=(other);
    // Points not marked valid are skipped. An arc whose end has not been worked out stays that
    // way, since the flags come over too and EndPoint() derives it on demand. The local frame is
    // not copied, as LocalSpace() rebuilds it.
    if (other.flags_ & StartValid) start_ = other.start_;
    if (other.flags_ & CentreValid) centre_ = other.centre_;
    if (other.flags_ & EndValid) end_ = other.end_;
    length_ = other.length_;
    angle_ = other.angle_;
    flags_ = other.flags_;
    return *this;
}

// ----------------------------------------------------------------- setters

int Entity2d::SetPoint(const Point2d& p) {
    Clear();
    start_ = Place(p);
    MakePoint();
    return 1;
}

int Entity2d::SetLine(const Point2d& s, const Point2d& e) {
    Clear();
    start_ = Place(s);
    end_ = Place(e);
    length_ = Distance2d(start_, end_);
    // The length is measured after placing, so it is the placed line that decides. One shorter
    // than the coordinate tolerance becomes a point at its start, and 0 tells the caller.
    if (Tol().EqualCoord(length_, 0.0)) {
        MakePoint();
        return 0;
    }
    flags_ |= LINE | StartValid | EndValid;
    return 1;
}

int Entity2d::SetLineDir(const Point2d& p, const Vector2d& v) { return SetLine(p, p + v); }

int Entity2d::SetAngle(double angle) {
    // A sweep of nothing is read as a full turn. Setters for which zero means a degenerate arc
    // have to test for it before calling this.
    if (Tol().EqualAngle(angle, 0.0)) angle = kTwoPi;
    angle_ = angle;
    SetType(TypeOfAngle(angle));
    // The old end no longer fits the new sweep. A caller that knows the end sets EndValid again
    // after this call, not before.
    flags_ &= ~EndValid;
    return Type();
}

int Entity2d::SetArcByEnds(const Point2d& s, const Point2d& c, const Point2d& e, int kind) {
    const ToleranceSet& t = Tol();
    Clear();
    start_ = Place(s);
    centre_ = Place(c);
    end_ = Place(e);
    length_ = Distance2d(centre_, start_);
    // With either end on the centre there is no direction to measure a sweep from.
    if (t.EqualCoord(length_, 0.0) || t.Near2d(&centre_, &end_)) {
        MakePoint();
        return 0;
    }
    const Vector2d u1 = Unit2d(V(start_ - centre_));
    Vector2d u2 = Unit2d(V(end_ - centre_));
    double a = std::atan2(SinAngle2d(u1, u2), CosAngle2d(u1, u2));
    // The atan2 result is the shorter way round; ARC_GP asks for the longer one, which runs in the
    // opposite sense. A quarter turn of +pi/2 becomes -3 pi/2. Ends in the same direction give 0,
    // which SetAngle makes a full turn.
    if (kind == ARC_GP) a = a <= 0.0 ? a + kTwoPi : a - kTwoPi;
    SetAngle(a);
    flags_ |= StartValid | CentreValid | EndValid;
    // u2 comes from placed points and is not placed again.
    u2.SetLength(length_);
    // The radius comes from the start alone, and the end is pulled onto that circle: with a radius
    // of 10, an end given 12 from the centre moves in to 10 along its own ray.
    end_ = centre_ + u2;
    return 1;
}

int Entity2d::SetArcByAngle(const Point2d& s, const Point2d& c, double angle) {
    const ToleranceSet& t = Tol();
    Clear();
    start_ = Place(s);
    centre_ = Place(c);
    length_ = Distance2d(centre_, start_);
    // Tested here because SetAngle would turn a zero angle into a full circle.
    if (t.EqualAngle(angle, 0.0) || t.EqualCoord(length_, 0.0)) {
        MakePoint();
        return 0;
    }
    flags_ |= StartValid | CentreValid;
    SetAngle(angle);
    return 1;
}

int Entity2d::SetArcByChord(const Point2d& s, double angle, const Point2d& e) {
    const ToleranceSet& t = Tol();
    Clear();
    start_ = Place(s);
    end_ = Place(e);
    if (t.EqualAngle(angle, 0.0) || t.Near2d(&start_, &end_)) {
        MakePoint();
        return 0;
    }
    flags_ |= StartValid | CentreValid;
    angle_ = angle;
    const double a = std::fabs(angle);
    // Near a full turn tan(angle / 2) goes to 0 and the formula below would send the centre far
    // away, so the two points are taken as the ends of a diameter. A half turn has its centre in
    // the middle of the chord anyway.
    if (a > kTwoPi - t.Angle() || t.EqualAngle(a, kPi)) {
        length_ = Distance2d(start_, end_) * 0.5;
        centre_ = (start_ + end_) * 0.5;
        SetType(a > kTwoPi - t.Angle() ? CIRCLE : ARC_EP);
        return 1;
    }
    SetType(a >= kPi ? ARC_GP : ARC_LP);
    const Vector2d h = V(end_ - start_) * 0.5;
    const Vector2d n = Unit2d(h.Perpendicular());
    // The centre lies on the chord's perpendicular bisector. For a chord of 2 and a quarter turn,
    // the half chord 1 over tan(pi/4) puts it 1 from the chord, with radius sqrt(2). Past a half
    // turn, or for a negative angle, the tangent changes sign and the centre changes side.
    centre_ = start_ + h + n * (h.Length() / std::tan(angle / 2.0));
    length_ = Distance2d(centre_, start_);
    return 1;
}

int Entity2d::SetArc3Points(const Point2d& s, const Point2d& m, const Point2d& e) {
    const ToleranceSet& t = Tol();
    Clear();
    start_ = Place(s);
    end_ = Place(e);
    if (t.Near2d(&start_, &end_)) {
        MakePoint();
        return 1;
    }
    const Point2d mp = Place(m);
    centre_ = mp;
    const Vector2d a = V(start_ - mp), b = V(end_ - mp);
    // No circle passes through three points in line, and a middle point on an end fixes none. The
    // entity becomes the straight line between the ends and the middle point is ignored.
    if (t.EqualCoord(a.Length(), 0.0) || t.EqualCoord(b.Length(), 0.0) || t.Parallel2d(a, b) != 0) {
        length_ = Distance2d(start_, end_);
        flags_ |= LINE | StartValid | EndValid;
        return 1;
    }
    // The circle through the three points, however near a half turn: a
    // centre put on the chord's middle for a near half turn misses the
    // middle point by its offset, which the sides' halves times the cosine
    // at m undercount by up to a factor of the square root of two (an arc
    // centred 0.0014 off its circle at a coordinate tolerance of 0.001).
    const double ha = a.Length() / 2.0, hb = b.Length() / 2.0;
    const Vector2d ua = Unit2d(a), ub = Unit2d(b);
    const double k = Dot2d(ua, ub);
    const double sg = SinAngle2d(ub, ua);
    // The centre projects onto each side at that side's midpoint. Starting from the middle of the
    // first side, w runs at right angles to it as far as the second side's midpoint condition
    // demands. For m (0, 0), s (2, 0) and e (0, 4), k is 0 and w is (0, 2), so the centre is (1,
    // 2) and the radius sqrt(5).
    Vector2d w = ub - ua * k;
    w.SetLength((hb - ha * k) / std::fabs(sg));
    centre_ = (mp + start_) * 0.5 + w;
    length_ = Distance2d(start_, centre_);
    // The angle at m is an inscribed angle, so the sweep is twice what it lacks to pi: a right
    // angle at m gives a half turn. The clamp keeps rounding from pushing k past 1, where acos
    // gives no number.
    const double sweep = 2.0 * (kPi - std::acos(std::fmax(-1.0, std::fmin(1.0, k))));
    SetAngle(sg > 0.0 ? sweep : -sweep);
    // Set after SetAngle, which clears EndValid although end_ already holds the placed end.
    flags_ |= StartValid | CentreValid | EndValid;
    return 1;
}

int Entity2d::SetEnds(const Point2d* ns, const Point2d* ne) {
    const ToleranceSet& t = Tol();
    const int type = Type();
    if (type == DONE) {
        flags_ |= StartValid | EndValid;
        return 1;
    }
    if (type == POINT) {
        if (ns) start_ = Place(*ns);
        // A point has one position, so when both ends are given the second one wins.
        if (ne) start_ = Place(*ne);
        flags_ |= StartValid | EndValid;
        return 1;
    }
    if (type == LINE) {
        if (ns) start_ = Place(*ns);
        if (ne) end_ = Place(*ne);
        if (ns || ne) {
            length_ = Distance2d(start_, end_);
            // A line whose ends now meet collapses to a point at its start.
            if (t.EqualCoord(length_, 0.0)) {
                flags_ = (flags_ & ~(TypeMask | EndValid)) | POINT;
                return 0;
            }
        }
        flags_ |= StartValid | EndValid;
        return 1;
    }
    // The end must be settled before the start moves, because EndPoint() derives it from the old
    // start, the centre and the sweep.
    if (ne)
        end_ = Place(*ne);
    else
        EndPoint();
    if (ns) start_ = Place(*ns);
    // The centre stays fixed. The frame is built from the new start, so l1 lies on its x axis and
    // r1 becomes the radius.
    Space2d* ls = LocalSpace();
    const Point2d l1 = ls->ToLocal(start_);
    Point2d l2 = ls->ToLocal(end_);
    const double r1 = Radius(l1), r2 = Radius(l2);
    if (t.EqualCoord(r1, 0.0) || t.EqualCoord(r2, 0.0)) {
        flags_ = (flags_ & ~(TypeMask | CentreValid | EndValid)) | POINT;
        return 0;
    }
    const double a1 = Angle0To2Pi(l1), a2 = Angle0To2Pi(l2);
    if (!t.EqualCoord(r1, r2)) {
        // The end is moved along its own ray to the start's radius: with r1 = 10 and r2 = 8, a
        // local (0, 8) becomes (0, 10).
        l2 = Point2d(l2.x() * r1 / r2, l2.y() * r1 / r2);
        end_ = ls->ToGlobal(l2);
    }
    double sweep = geometry_detail::SweepBetween(a1, a2);
    // A clockwise arc stays clockwise; ends that meet make it a full
    // clockwise turn, not a sweep of nothing.
    if (angle_ <= 0.0) sweep = sweep == kTwoPi ? -kTwoPi : sweep - kTwoPi;
    // The sense of the old angle is kept: a sweep of pi/2 stands for a counterclockwise arc and
    // becomes pi/2 - 2 pi = -3 pi/2 for a clockwise one.
    angle_ = sweep;
    length_ = r1;
    SetType(TypeOfAngle(sweep));
    flags_ |= StartValid | EndValid;
    return 1;
}

// -------------------------------------------------------------- accessors

Space2d* Entity2d::LocalSpace() const {
    const int type = Type();
    // These have no direction to align a frame with, so callers check the type before they use the
    // result.
    if (type == DONE || type == POINT) return nullptr;
    // In this frame a line runs along x from 0 to length_, and an arc starts at angle 0 on the x
    // axis. It is defined afresh on each call, so it follows changed points. The entity owns it,
    // and a later call changes the frame behind a pointer handed out earlier.
    const Point2d origin = type == LINE ? start_ : centre_;
    const Vector2d x = type == LINE ? Unit2d(V(end_ - start_)) : Unit2d(V(start_ - centre_));
    if (!localSpace_)
        localSpace_ = std::make_unique<Space2d>(&origin, &x);
    else
        localSpace_->Define(&origin, &x);
    return localSpace_.get();
}

const Point2d* Entity2d::EndPoint() const {
    switch (Type()) {
    case DONE:
        return nullptr;
    case POINT:
        return &start_;
    case LINE:
        return (flags_ & EndValid) ? &end_ : nullptr;
    default:
        if (!(flags_ & EndValid)) {
            // The arc starts at local (radius, 0), so its end lies at angle_: radius 10 and a
            // sweep of pi/2 give local (0, 10). The result is kept until a setter clears EndValid.
            end_ = LocalSpace()->ToGlobal(Point2d(length_ * std::cos(angle_), length_ * std::sin(angle_)));
            flags_ |= EndValid;
        }
        return &end_;
    }
}

// For an arc this is the radius, not the length along the curve; ExtendBox2d relies on that.
double Entity2d::Length() const {
    const int type = Type();
    return (type == LINE || IsArc(type)) ? length_ : 0.0;
}

Point2d Entity2d::Point(int number) const {
    return geometry_detail::NumberedPoint(number, start_, centre_, [this] { return PointAt(0.5); },
                                          [this] { return EndPoint(); });
}

Point2d Entity2d::PointAt(double t) const {
    // Here t is a fraction of the sweep or of the line, 0 at the start and 1 at the end, and is
    // not clamped. Parameter() gives radians or a length instead.
    if (IsArc(Type())) {
        const double a = t * angle_;
        return LocalSpace()->ToGlobal(Point2d(length_ * std::cos(a), length_ * std::sin(a)));
    }
    return start_ + V(end_ - start_) * t;
}

double Entity2d::Parameter(const Point2d* p) const {
    const int type = Type();
    // A null p asks for the value at the end: the full length of a line or, further down, the
    // signed sweep of an arc. For a given point the line value is a plain distance and carries no
    // sign.
    if (type == LINE) return p ? Distance2d(*p, start_) : length_;
    if (!IsArc(type)) return 0.0;
    if (!p) return angle_;
    const Point2d q = LocalSpace()->ToLocal(*p);
    if (Tol().EqualCoord(Radius(q), 0.0)) return 0.0;
    const double t = std::atan2(q.y(), q.x());
    // Returned without wrapping, so that a point at the start does not come out as almost a full
    // turn.
    if (Tol().EqualAngle(t, 0.0)) return t;
    // The result takes the sense of the arc. A point at local (0, -5) has atan2 -pi/2, which
    // becomes 3 pi/2 on a counterclockwise arc and stays -pi/2 on a clockwise one.
    if (angle_ > 0.0) return q.y() < 0.0 ? t + kTwoPi : t;
    return q.y() > 0.0 ? t - kTwoPi : t;
}

Vector2d Entity2d::TangentAt(const Point2d* p) const {
    const int type = Type();
    if (type == LINE) return Unit2d(V(end_ - start_));
    if (!IsArc(type)) return {};
    Space2d* ls = LocalSpace();
    // The tangent at the start, where the radius lies along local x: +y for a counterclockwise
    // arc, -y for a clockwise one.
    const Vector2d local(0.0, angle_ > 0.0 ? 1.0 : -1.0);
    if (!p) return ls->VectorToGlobal(local);
    const Point2d q = ls->ToLocal(*p);
    const ToleranceSet& t = Tol();
    if (t.EqualCoord(Radius(q), 0.0)) return {};
    if (!t.EqualCoord(q.x(), 0.0) || !t.EqualCoord(q.y(), 0.0)) {
        // With local x turned towards p, the start's tangent becomes the tangent at p: at local
        // (0, 5) on a counterclockwise arc, +y turns into -x. Pop undoes the turn on the frame the
        // entity keeps.
        ls->PushDirection(Vector2d(q.x(), q.y()));
        const Vector2d r = ls->VectorToGlobal(local);
        ls->Pop();
        return r;
    }
    return ls->VectorToGlobal(local);
}

// ------------------------------------------------------------------ tests

int Entity2d::IsPointOn(const Point2d& p) const {
    // Positive codes mean on the entity: 1 at the start, 2 at the end, 3 between. 0 is off the
    // line, or off the circle that carries an arc; a negative code is on that line or circle but
    // outside the entity's span. A CIRCLE uses the negative codes differently.
    const ToleranceSet& t = Tol();
    const int type = Type();
    if (type == DONE) return 0;
    if (type == POINT) return t.Near2d(&start_, &p) ? 1 : 0;
    if (type == LINE) {
        const Point2d q = LocalSpace()->ToLocal(p);
        if (!t.EqualCoord(q.y(), 0.0)) return 0;
        // The ends are tested before the range, so a point within tolerance of an end is reported
        // as that end and not as inside or beyond.
        if (t.EqualCoord(q.x(), 0.0)) return 1;
        if (t.EqualCoord(q.x(), length_)) return 2;
        if (q.x() < 0.0) return -1;
        return q.x() < length_ ? 3 : -2;
    }
    if (type == CIRCLE) {
        const double d = Distance2d(p, centre_);
        if (t.EqualCoord(length_, d)) return 3;
        // A full circle never gives 0: -2 is a point within it and -1 one outside, so callers test
        // for a code above 0.
        return d <= length_ ? -2 : -1;
    }
    if (!t.EqualCoord(Distance2d(p, centre_), length_)) return 0;
    if (t.Near2d(&p, &start_)) return 1;
    if (t.Near2d(&p, EndPoint())) return 2;
    const double th = Angle0To2Pi(LocalSpace()->ToLocal(p));
    const double a = angle_;
    if (a > 0.0) {
        if (th > 0.0 && th < a) return 3;
        if (th > a && th > a / 2.0 + kPi) return -2;
        return -1;
    }
    // Brings the angle into the negative range of a clockwise sweep: 3 pi/2 becomes -pi/2, which
    // lies inside a sweep of -pi.
    const double tp = th - kTwoPi;
    if (tp > a && tp < 0.0) return 3;
    if (tp < a && tp > a / 2.0 - kPi) return -2;
    return -1;
}

Point2d Entity2d::Nearest(const Point2d& p, double* distance) const {
    const ToleranceSet& tol = Tol();
    const int type = Type();
    // Writes through distance without a test, as the other paths do, so the pointer must not be
    // null.
    auto at = [&](const Point2d& q) {
        *distance = Distance2d(p, q);
        return q;
    };
    if (type == DONE) {
        *distance = 1e308;
        return {};
    }
    if (type == POINT) return at(start_);
    Space2d* ls = LocalSpace();
    const Point2d local = ls->ToLocal(p);
    if (type == LINE) {
        if (local.x() < 0.0) return at(start_);
        if (local.x() > length_) return at(end_);
        *distance = std::fabs(local.y());
        return ls->ToGlobal(Point2d(local.x(), 0.0));
    }
    // From the centre all points of the arc are equally far and there is no ray to project along,
    // so the start is chosen.
    if (tol.Near2d(&p, &centre_)) return at(start_);
    Vector2d qv = V(local);
    // Scales the local point onto the circle: (3, 4) with radius 10 becomes (6, 8), at a distance
    // of |5 - 10| = 5.
    qv.SetLength(length_);
    const Point2d q(qv.x(), qv.y());
    const double t = Angle0To2Pi(q);
    const double a = angle_;
    // Inside the sweep the radial projection; beyond it, the end on the
    // near half of the remaining turn and the start on the far half.
    bool inside, nearEnd;
    if (a > 0.0) {
        inside = t > 0.0 && t < a;
        // The gap is split at its middle: for a sweep of pi/2 that is pi/4 + pi = 5 pi/4, so an
        // angle of pi picks the end and 3 pi/2 the start.
        nearEnd = t > a && t < a / 2.0 + kPi;
    } else {
        const double tp = t - kTwoPi;
        inside = tp > a && tp < 0.0;
        nearEnd = tp < a && tp > a / 2.0 - kPi;
    }
    if (inside) {
        *distance = std::fabs(Radius(local) - length_);
        return ls->ToGlobal(q);
    }
    return at(nearEnd ? *EndPoint() : start_);
}

Point2d Entity2d::NearestPoint(const Point2d& p) const {
    double d;
    return Nearest(p, &d);
}

double Entity2d::Distance(const Point2d& p) const {
    double d;
    Nearest(p, &d);
    return d;
}

int Entity2d::NearestKeyPoint(const Point2d& p, int withCentre, int withMiddle, double* distance) const {
    const int type = Type();
    if (type == DONE) return 0;
    // The codes are 1 start, 2 centre, 3 middle and 4 end. Only a strictly smaller distance
    // replaces the best, so on a tie the lower code stays. An empty entity returns 0 and leaves
    // *distance untouched.
    int best = 1;
    double bestD = Distance2d(p, start_);
    auto consider = [&](int number, const Point2d& q) {
        const double d = Distance2d(p, q);
        if (d < bestD) {
            best = number;
            bestD = d;
        }
    };
    if (type == LINE) {
        if (withMiddle) consider(3, PointAt(0.5));
        consider(4, end_);
    } else if (IsArc(type)) {
        if (withCentre) consider(2, centre_);
        if (withMiddle) consider(3, PointAt(0.5));
        consider(4, *EndPoint());
    }
    if (distance) *distance = bestD;
    return best;
}

int Entity2d::IsSame(const Entity2d& o) const {
    const ToleranceSet& t = Tol();
    const int type = Type();
    if (type != o.Type()) return 0;
    if (type == DONE) return 1;
    if (type == POINT) return t.Near2d(&start_, &o.start_);
    const Point2d* e = EndPoint();
    const Point2d* oe = o.EndPoint();
    // Shared ends do not settle an arc, since a quarter turn and the three quarters that complete
    // it have the same ends. Sweeps are compared by size, so an arc drawn backwards can still
    // match.
    if (IsArc(type) && (!t.EqualAngle(std::fabs(angle_), std::fabs(o.angle_)) || !t.Near2d(&centre_, &o.centre_)))
        return 0;
    return ((t.Near2d(&start_, &o.start_) && t.Near2d(e, oe)) || (t.Near2d(&start_, oe) && t.Near2d(e, &o.start_)))
               ? 1
               : 0;
}

namespace {
// A null space means the coordinates are used as they are.
Point2d In2(const Space2d* s, const Point2d& p) { return s ? s->ToLocal(p) : p; }
}  // namespace

int Entity2d::LiesOnXAxis(const Space2d* s, double tol) const {
    const int type = Type();
    if (type == POINT) return NearlyEqual(In2(s, start_).y(), 0.0, tol);
    if (type == LINE) return NearlyEqual(In2(s, start_).y(), 0.0, tol) && NearlyEqual(In2(s, end_).y(), 0.0, tol);
    // For an arc only the centre is tested: one of radius 5 centred on the axis passes.
    if (IsArc(type)) return NearlyEqual(In2(s, centre_).y(), 0.0, tol);
    return 0;
}

int Entity2d::IsLevel(const Space2d* s) const {
    const int type = Type();
    if (type != LINE && !IsArc(type)) return 0;
    // Only the two ends are compared, so an arc is level when its chord is.
    return Tol().EqualCoord(In2(s, start_).y(), In2(s, *EndPoint()).y());
}

int Entity2d::RunsAlong(const Vector2d* direction, int oneWay) const {
    const int type = Type();
    // With no direction of their own, these count as running along any direction.
    if (type == DONE || type == POINT) return 1;
    const ToleranceSet& t = Tol();
    Vector2d d = direction ? *direction : Vector2d(1, 0);
    d.SetLength(length_);
    const Point2d* e = EndPoint();
    const Point2d forward = start_ + d;
    // For a line, the direction is stretched to its length and the far ends are compared, so the
    // tolerance is a distance at the end and not an angle. A line from (0, 0) to (10, 0) against
    // (-1, 0) matches only backwards, which oneWay rules out.
    if (t.Near2d(&forward, e)) return 1;
    const Point2d backward = start_ - d;
    if (!oneWay && t.Near2d(&backward, e)) return 1;
    return 0;
}

int Entity2d::SharedEnds(const Entity2d* o) const {
    if (!o || Type() == DONE || o->Type() == DONE) return 0;
    const ToleranceSet& t = Tol();
    return geometry_detail::EndMatchCode(&start_, EndPoint(), &o->start_, o->EndPoint(),
                                         [&t](const Point2d* a, const Point2d* b) { return t.Near2d(a, b) != 0; });
}

int Entity2d::EndAt(const Point2d* p) const {
    if (Type() == DONE || !p) return 0;
    const ToleranceSet& t = Tol();
    // The start is tested first, so 1 is the answer when both ends lie at p.
    if (t.Near2d(&start_, p)) return 1;
    if (EndPoint() && t.Near2d(EndPoint(), p)) return 2;
    return 0;
}

// ------------------------------------------------------------ conversions

Entity2d Entity2d::ToLocal(const Space2d* s) const {
    if (!s) return *this;
    // The result receives only the geometry, without the attributes; the null-space path above
    // returns a whole copy.
    Entity2d r;
    const int type = Type();
    if (type == POINT) r.SetPoint(s->ToLocal(start_));
    if (type == LINE) r.SetLine(s->ToLocal(start_), s->ToLocal(end_));
    // The sweep is passed on unchanged, which relies on the space shifting and turning but not
    // mirroring.
    if (IsArc(type)) r.SetArcByAngle(s->ToLocal(start_), s->ToLocal(centre_), angle_);
    return r;
}

Entity2d Entity2d::ToGlobal(const Space2d* s) const {
    if (!s) return *this;
    Entity2d r;
    const int type = Type();
    if (type == POINT) r.SetPoint(s->ToGlobal(start_));
    if (type == LINE) r.SetLine(s->ToGlobal(start_), s->ToGlobal(end_));
    if (IsArc(type)) r.SetArcByAngle(s->ToGlobal(start_), s->ToGlobal(centre_), angle_);
    return r;
}

Entity2d Entity2d::Translated(const Vector2d& v) const {
    Entity2d r(*this);
    // All three points move together, so an end already derived stays right and neither radius nor
    // sweep needs new values. The shift is added directly and not placed.
    r.start_ += v;
    r.end_ += v;
    r.centre_ += v;
    return r;
}

void Entity2d::Dump() const {
    const int type = Type();
    DebugPrintf("%s\n", geometry_detail::kTypeLabels[type]);
    if (type == POINT) {
        DebugPrintf("Start: %e %e ", start_.x(), start_.y());
    } else if (type == LINE) {
        DebugPrintf("Start: %e %e ", start_.x(), start_.y());
        DebugPrintf("Terminate: %e %e ", end_.x(), end_.y());
        DebugPrintf("Length = %e", length_);
    } else if (IsArc(type)) {
        // Read through EndPoint(), because an arc's end may not have been worked out yet.
        const Point2d e = *EndPoint();
        DebugPrintf("Start: %e %e ", start_.x(), start_.y());
        DebugPrintf("Center: %e %e ", centre_.x(), centre_.y());
        DebugPrintf("Terminate: %e %e ", e.x(), e.y());
        DebugPrintf("Radius = %e,  Angle = %e ", length_, angle_);
    }
}

// ---------------------------------------------------------------- the box

int ExtendBox2d(Box2d& box, const Entity2d& entity, const Space2d* s) {
    auto in = [s](const Point2d& p) { return s ? s->ToLocal(p) : p; };
    const int type = entity.Type();
    if (type == Entity2d::POINT) return box.IncludePoint(in(*entity.StartPoint()));
    if (type == Entity2d::LINE) {
        int changed = box.IncludePoint(in(*entity.StartPoint()));
        changed |= box.IncludePoint(in(*entity.EndPoint()));
        return changed;
    }
    if (!Entity2d::IsArc(type)) return 0;
    Entity2d local;
    const Entity2d* e = &entity;
    if (s) {
        // The arc is rebuilt in s first, because its extremes have to be found along the axes of
        // s. Parameter(nullptr) supplies the signed sweep.
        local.SetArcByAngle(s->ToLocal(*entity.StartPoint()), s->ToLocal(*entity.Center()), entity.Parameter(nullptr));
        e = &local;
    }
    // The rebuilt arc may have collapsed to a point, which has no centre or radius to go on with.
    if (!Entity2d::IsArc(e->Type())) return box.IncludePoint(*e->StartPoint());
    int changed = box.IncludePoint(*e->StartPoint());
    changed |= box.IncludePoint(*e->EndPoint());
    const Point2d c = *e->Center();
    const double r = e->Length();
    // The ends alone can miss the bulge. A counterclockwise half turn from (10, 0) to (-10, 0)
    // reaches (0, 10), while its ends span no height at all.
    for (const Vector2d& d : {Vector2d(r, 0), Vector2d(-r, 0), Vector2d(0, r), Vector2d(0, -r)}) {
        const Point2d p = c + d;
        // The test is for above 0 and not for nonzero: points on the circle but outside the sweep
        // give negative codes and must not enlarge the box.
        if (e->IsPointOn(p) > 0) changed |= box.IncludePoint(p);
    }
    return changed;
}
