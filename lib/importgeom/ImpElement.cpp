// Element values with their frames, the raw intersection of two carriers
// (circle, line or point) and its reduction to the points within both
// elements, and the arc-aware extents box.
#include "lib/importgeom/ImpElement.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace imp {

namespace {

// Geometry is tested in local frames: a line's frame runs its z axis along the segment, an arc's
// sits at the centre with x towards the start, so most questions reduce to one or two coordinates.
// An intersection takes its first element from a constructor or SetFirst call, then a With call
// stores the second and solves the unbounded carriers into points_ and a raw code. Compute then
// keeps what lies within both elements, reusing that raw code and those points, so it has to
// follow a With call. The box works separately, storing its corners in the coordinates of a
// borrowed frame.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

Vector3d Diff(const Point3d& a, const Point3d& b) { return {a.x() - b.x(), a.y() - b.y(), a.z() - b.z()}; }
double Dist(const Point3d& a, const Point3d& b) { return Diff(a, b).Length(); }
Point3d Add(const Point3d& p, const Vector3d& v) { return {p.x() + v.x(), p.y() + v.y(), p.z() + v.z()}; }

// atan2 gives -pi to pi; negative results move up one turn, so (0, -1) reads 3*pi/2 instead of
// -pi/2. A tiny negative angle can round to 2*pi itself, so the upper bound is inclusive.
double Angle0To2Pi(double y, double x) {
    double a = std::atan2(y, x);
    if (a < 0.0) a += kTwoPi;
    return a;
}

}  // namespace

ImpElement::ImpElement(const Point3d& p) { SetPoint(p); }
ImpElement::ImpElement(const Point3d& start, const Point3d& end) { SetLine(start, end); }
ImpElement::ImpElement(const Point3d& start, const Vector3d& axis, const Point3d& centre) {
    SetArc(start, axis, centre);
}

// The frame is held by unique_ptr, so a copy builds a Space of its own and later changes to one
// element leave the other alone.
ImpElement::ImpElement(const ImpElement& other)
    : kind_(other.kind_),
      start_(other.start_),
      vector_(other.vector_),
      third_(other.third_),
      frame_(other.frame_ ? std::make_unique<Space>(*other.frame_) : nullptr) {}

ImpElement& ImpElement::operator=(const ImpElement& other) {
    if (this != &other) {
        kind_ = other.kind_;
        start_ = other.start_;
        vector_ = other.vector_;
        third_ = other.third_;
        frame_ = other.frame_ ? std::make_unique<Space>(*other.frame_) : nullptr;
    }
    return *this;
}

ImpElement::~ImpElement() = default;

// frame_ is left in place here and in SetPoint, so a non-null Frame() does not prove that the
// element is a line or an arc. Test kind_ first, as EndPoint and Place do.
void ImpElement::Clear() {
    kind_ = GDONE;
    start_ = Point3d();
    vector_ = Vector3d();
    third_ = Point3d();
}

void ImpElement::SetPoint(const Point3d& p) {
    kind_ = GSINGLE_POINT;
    start_ = p;
    vector_ = Vector3d();
    third_ = Point3d();
}

void ImpElement::SetLine(const Point3d& start, const Point3d& end) {
    kind_ = GLINE;
    start_ = start;
    third_ = end;
    // The vector keeps the full length of the segment; Place and Offset read the length back from
    // it.
    vector_ = Diff(end, start);
    MakeFrame();
}

void ImpElement::SetArc(const Point3d& start, const Vector3d& axis, const Point3d& centre) {
    kind_ = GARC;
    start_ = start;
    vector_ = axis;
    third_ = centre;
    MakeFrame();
}

// Has to run after a change to start_, vector_ or third_ of a line or arc, because Place, EndPoint
// and the intersections read the frame and not just the fields.
void ImpElement::MakeFrame() {
    if (!frame_) frame_ = std::make_unique<Space>();
    if (kind_ == GLINE) {
        // The two-argument construction chooses the x direction.
        *frame_ = Space(start_, vector_);
    } else {
        // With x pointing from the centre to the start, the start sits at angle 0 and the arc
        // covers local angles 0 to Sweep().
        const Vector3d x = Diff(start_, third_);
        frame_->Define(&third_, &vector_, &x);
    }
}

double ImpElement::Radius() const { return kind_ == GARC ? Dist(start_, third_) : 0.0; }
// The axis vector carries two facts: its direction is the arc's normal, its length the sweep in
// radians. Normalising it would turn the arc into one of 1 radian.
double ImpElement::Sweep() const { return kind_ == GARC ? vector_.Length() : 0.0; }

Point3d ImpElement::EndPoint() const {
    if (kind_ == GLINE) return third_;
    if (kind_ != GARC || !frame_) return start_;
    const double r = Radius(), a = Sweep();
    // The end is the start turned by the sweep in the arc's plane: radius 2 and sweep pi/2 give
    // local (0, 2, 0).
    return frame_->ToGlobal(Point3d(r * std::cos(a), r * std::sin(a), 0.0));
}

// Trims or extends the element to new ends; a null pointer keeps that end. For an arc, centre and
// normal stay, and the radius follows the new start because Radius() is measured from it.
void ImpElement::SetEnds(const Point3d* start, const Point3d* end) {
    if (kind_ == GARC && frame_) {
        const Point3d s = start ? *start : start_;
        // The old end must be taken before start_ and the sweep change, since EndPoint derives it
        // from them.
        const Point3d e = end ? *end : EndPoint();
        const Point3d ls = frame_->ToLocal(s), le = frame_->ToLocal(e);
        const double a1 = Angle0To2Pi(ls.y(), ls.x()), a2 = Angle0To2Pi(le.y(), le.x());
        const double r = Radius();
        // Turns the distance tolerance into an angle: at radius 10, a tolerance of 0.001 allows
        // 0.0001 radians.
        const double tol = r > 0.0 ? CoordTolerance() / r : CoordTolerance();
        double sweep;
        // Ends that coincide mean a full circle, not an empty arc. The second test catches the
        // same case when the two angles fall on either side of the 0 / 2*pi seam.
        if (Near(a1, a2, tol) || Near(std::fabs(a2 - a1), kTwoPi, tol)) {
            sweep = kTwoPi;
        } else {
            sweep = a2 - a1;
            // The sweep runs in the positive sense, so an end with the smaller angle lies past the
            // seam: from 3*pi/2 to pi/2 gives -pi, plus 2*pi, which is pi.
            if (a2 <= a1) sweep += kTwoPi;
        }
        start_ = s;
        vector_.SetLength(sweep);
        MakeFrame();
    } else if (kind_ == GLINE) {
        if (start) start_ = *start;
        if (end) third_ = *end;
        vector_ = Diff(third_, start_);
        MakeFrame();
    } else if (kind_ == GSINGLE_POINT && start) {
        start_ = *start;
    }
}

void ImpElement::Offset(const Vector3d& direction, double distance) {
    if (kind_ == GLINE) {
        const double len = vector_.Length();
        if (len == 0.0) return;
        const Vector3d u = vector_ / len;
        // Takes out the part of direction along the line, so the line moves squarely sideways: for
        // a line along x, (1, 1, 0) leaves (0, 1, 0). A direction parallel to the line leaves
        // nothing and the element stays unchanged.
        Vector3d side = direction - u * Dot3d(direction, u);
        if (side.Length() == 0.0) return;
        side.SetLength(distance);
        SetLine(Add(start_, side), Add(third_, side));
    } else if (kind_ == GARC) {
        const Vector3d radial = Diff(start_, third_);
        const double r = radial.Length();
        if (r == 0.0) return;
        // The side is judged at the start point: a direction pointing outwards there, or square to
        // the radius, enlarges the arc; one pointing inwards shrinks it.
        const double sign = Dot3d(direction, radial) >= 0.0 ? 1.0 : -1.0;
        const double nr = r + sign * distance;
        // An inward move of the whole radius or more is ignored: radius 5 moved in by 2 becomes 3,
        // moved in by 6 stays 5.
        if (nr <= 0.0) return;
        SetArc(Add(third_, radial * (nr / r)), vector_, third_);
    } else if (kind_ == GSINGLE_POINT) {
        Vector3d d = direction;
        if (d.Length() == 0.0) return;
        d.SetLength(distance);
        start_ = Add(start_, d);
    }
}

int ImpElement::Place(const Point3d& p) const {
    const double tol = CoordTolerance();
    if (kind_ == GARC && frame_) {
        // The ends are tested first and by distance, so rounding in the angle cannot push an end
        // point outside. On a full circle the start and end coincide and the answer is 1.
        if (Dist(p, start_) < tol) return 1;
        if (Dist(p, EndPoint()) < tol) return 2;
        const Point3d l = frame_->ToLocal(p);
        if (!Near(l.z(), 0.0, tol)) return 0;
        const double a = Angle0To2Pi(l.y(), l.x()), w = Sweep();
        // The distance from the centre is not checked from here on; the angle alone decides, so p
        // is expected to lie on the circle.
        if (a > 0.0 && a < w) return 3;
        // Outside the arc, the middle of the gap, w/2 + pi, separates the two sides: -1 is nearer
        // the end, -2 nearer the start. With w = pi/2 the split is at 5*pi/4, so an angle of pi
        // gives -1 and 3*pi/2 gives -2.
        if (a > w && a < w / 2.0 + std::numbers::pi) return -1;
        if (a > w / 2.0 + std::numbers::pi) return -2;
        return 0;
    }
    if (kind_ == GLINE && frame_) {
        // Local z is the distance along the line from its start. The distance from the carrier is
        // not checked, so p is expected to lie on it.
        const double z = frame_->ToLocal(p).z();
        const double length = vector_.Length();
        if (Near(z, 0.0, tol)) return 1;
        if (Near(z, length, tol)) return 2;
        // For lines -1 means before the start and -2 beyond the end, the reverse of the sides that
        // arcs report.
        if (z < 0.0) return -1;
        if (z < length) return 3;
        return -2;
    }
    if (kind_ == GSINGLE_POINT || kind_ == GDONE) return 0;
    return 1;
}

void ImpElement::Print() const {
    std::printf("\n\n Element  ");
    switch (kind_) {
        case GARC:
            std::printf(" GARC ");
            std::printf("\n Start: %e %e %e", start_.x(), start_.y(), start_.z());
            // Printed at its stored length, which is the sweep in radians, not as a unit vector.
            std::printf("\n Normal: %e %e %e", vector_.x(), vector_.y(), vector_.z());
            std::printf("\n Center: %e %e %e", third_.x(), third_.y(), third_.z());
            break;
        case GLINE:
            std::printf(" GLINE ");
            std::printf("\n Start: %e %e %e", start_.x(), start_.y(), start_.z());
            std::printf("\n Terminate: %e %e %e", third_.x(), third_.y(), third_.z());
            break;
        case GDONE: std::printf(" GDONE "); break;
        case GSINGLE_POINT:
            std::printf(" GSINGLE_POINT ");
            std::printf("\n Point: %e %e %e", start_.x(), start_.y(), start_.z());
            break;
        default: std::printf(" GSINGLE_ELEMENT "); break;
    }
}

// --- intersections ---------------------------------------------------------

ImpIntersect::ImpIntersect(const Point3d& p) { a_.SetPoint(p); }
ImpIntersect::ImpIntersect(const Point3d& start, const Point3d& end) { a_.SetLine(start, end); }
ImpIntersect::ImpIntersect(const Point3d& start, const Vector3d& axis, const Point3d& centre) {
    a_.SetArc(start, axis, centre);
}

// Changing the first element resets the raw code and the count, so a With call is needed before
// Compute has anything to work on. The second element and the old points stay stored.
void ImpIntersect::SetFirstPoint(const Point3d& p) {
    a_.SetPoint(p);
    Reset();
}
void ImpIntersect::SetFirstLine(const Point3d& start, const Point3d& end) {
    a_.SetLine(start, end);
    Reset();
}
void ImpIntersect::SetFirstArc(const Point3d& start, const Vector3d& axis, const Point3d& centre) {
    a_.SetArc(start, axis, centre);
    Reset();
}

int ImpIntersect::WithPoint(const Point3d& p) {
    b_.SetPoint(p);
    // Compute caches its count; without this it would return the answer for the previous second
    // element.
    count_ = -1;
    return raw_ = Raw();
}
int ImpIntersect::WithLine(const Point3d& start, const Point3d& end) {
    b_.SetLine(start, end);
    count_ = -1;
    return raw_ = Raw();
}
int ImpIntersect::WithArc(const Point3d& start, const Vector3d& axis, const Point3d& centre) {
    b_.SetArc(start, axis, centre);
    count_ = -1;
    return raw_ = Raw();
}

Point3d ImpIntersect::PointLocal(int index) const {
    // Index 2 picks the second point and other values the first. The result is in the first
    // element's frame, or global when it has none.
    const Point3d& p = points_[index == 2 ? 1 : 0];
    return a_.Frame() ? a_.Frame()->ToLocal(p) : p;
}

namespace {

double Tol() { return CoordTolerance(); }

// Circle of arc a against point p.
int ArcPoint(const ImpElement& a, const Point3d& p, Point3d* out) {
    const Point3d l = a.Frame()->ToLocal(p);
    // Codes: 0 off the arc's plane, 1 on the circle, -1 outside it, -2 inside it. The sweep plays
    // no part; Compute applies it later through Place.
    if (!Near(l.z(), 0.0, Tol())) return 0;
    const double d = std::hypot(l.x(), l.y()), r = a.Radius();
    if (Near(d, r, Tol())) {
        out[0] = p;
        return 1;
    }
    return d > r ? -1 : -2;
}

// Carrier line of segment s against point p.
int LinePoint(const ImpElement& s, const Point3d& p, Point3d* out) {
    const Point3d l = s.Frame()->ToLocal(p);
    // The frame's z axis is the carrier, so the distance from it is just the length of the local x
    // and y.
    if (std::hypot(l.x(), l.y()) < Tol()) {
        out[0] = p;
        return 1;
    }
    // A miss still writes the foot of the perpendicular from p, so callers that want just the code
    // pass a scratch array.
    out[0] = s.Frame()->ToGlobal(Point3d(0.0, 0.0, l.z()));
    return 0;
}

// Circle of arc a against the carrier of segment s.
int ArcLine(const ImpElement& a, const ImpElement& s, Point3d* out) {
    const Space& f = *a.Frame();
    const Point3d ls = f.ToLocal(s.Start()), le = f.ToLocal(s.Third());
    // The segment must lie in the arc's plane; one that merely pierces the plane gives 0.
    if (!Near(ls.z(), 0.0, Tol()) || !Near(le.z(), 0.0, Tol())) return 0;
    double dx = le.x() - ls.x(), dy = le.y() - ls.y();
    const double len = std::hypot(dx, dy);
    // A segment shorter than the tolerance has no usable direction, and dividing by its length
    // would spoil the result, so its start is tested as a point.
    if (len < Tol()) return ArcPoint(a, s.Start(), out);
    dx /= len, dy /= len;
    // The centre is the local origin, so this reaches the foot of the perpendicular from the
    // centre, and h is the carrier's distance from it.
    const double t = -(ls.x() * dx + ls.y() * dy);
    const double fx = ls.x() + t * dx, fy = ls.y() + t * dy;
    const double h = std::hypot(fx, fy), r = a.Radius();
    // Tangency is tested before h < r, so a line that grazes within the tolerance gives one point
    // instead of two almost equal ones.
    if (Near(h, r, Tol())) {
        out[0] = f.ToGlobal(Point3d(fx, fy, 0.0));
        return 1;
    }
    if (h < r) {
        // Half the chord: radius 5 and a line at distance 3 give q = 4, so the points lie 4 either
        // side of the foot, in the order of the segment's direction.
        const double q = std::sqrt(r * r - h * h);
        out[0] = f.ToGlobal(Point3d(fx - q * dx, fy - q * dy, 0.0));
        out[1] = f.ToGlobal(Point3d(fx + q * dx, fy + q * dy, 0.0));
        return 2;
    }
    return -1;
}

// Codes: 3 for a shared carrier, 1 for a crossing, -1 for parallel carriers, 0 for skew ones or a
// segment of zero length.
int LineLine(const ImpElement& a, const ImpElement& b, Point3d* out) {
    Point3d scratch[2];
    const bool sOn = LinePoint(a, b.Start(), scratch) == 1;
    const bool eOn = LinePoint(a, b.Third(), scratch) == 1;
    if (sOn && eOn) return 3;
    // One end of b on a's carrier is itself the crossing. Taking it directly avoids the division
    // below, which is poorly conditioned for nearly parallel lines.
    if (sOn || eOn) {
        out[0] = sOn ? b.Start() : b.Third();
        return 1;
    }
    const Vector3d u = a.Vector(), v = b.Vector();
    const Vector3d n = Cross3d(u, v);
    const double lu = u.Length(), lv = v.Length();
    if (lu == 0.0 || lv == 0.0) return 0;
    // Parallel when the shorter segment turns off the other's direction by
    // less than the tolerance over its length.
    if (n.Length() < Tol() * std::max(lu, lv)) return -1;
    const Vector3d w = Diff(b.Start(), a.Start());
    const double nn = n.LengthSquared();
    // The component of w along n is the shortest distance between the two carriers; at the
    // tolerance or more they pass without meeting.
    if (std::fabs(Dot3d(w, n)) / std::sqrt(nn) >= Tol()) return 0;
    // Solves a.Start + t*u = b.Start + s*v. For a from (0,0,0) to (2,0,0) and b from (1,-1,0) to
    // (1,3,0), n is (0,0,8), t is 0.5 and s is 0.25, both reaching (1,0,0). Neither is limited to
    // 0..1, since carriers are unbounded.
    const double t = Dot3d(Cross3d(w, v), n) / nn;
    const double s = Dot3d(Cross3d(w, u), n) / nn;
    const Point3d pa = Add(a.Start(), u * t), pb = Add(b.Start(), v * s);
    // The carriers may miss each other by less than the tolerance, so the middle of the two
    // nearest points is used.
    out[0] = Point3d((pa.x() + pb.x()) / 2, (pa.y() + pb.y()) / 2, (pa.z() + pb.z()) / 2);
    return 1;
}

int ArcArc(const ImpElement& a, const ImpElement& b, Point3d* out) {
    const Vector3d n1 = Unit3d(a.Vector()), n2 = Unit3d(b.Vector());
    // The cross product's length is the sine of the angle between the normals, so opposite normals
    // also count as the same plane.
    if (Cross3d(n1, n2).Length() >= AngleTolerance()) return 0;
    const Point3d lc = a.Frame()->ToLocal(b.Third());
    if (!Near(lc.z(), 0.0, Tol())) return 0;
    const double r1 = a.Radius(), r2 = b.Radius();
    const double d = std::hypot(lc.x(), lc.y());
    // Shared centres have no line of centres to divide by. The code is 3 for the same circle, -2
    // when b lies inside a and -3 when a lies inside b.
    if (d < Tol()) {
        if (Near(r1, r2, Tol())) return 3;
        return r2 < r1 ? -2 : -3;
    }
    const double ux = lc.x() / d, uy = lc.y() / d;
    const Space& f = *a.Frame();
    // Touching from outside, or b touching a from within: the contact is on a's circle towards b's
    // centre. With r1 = 5 and r2 = 2, both d = 7 and d = 3 give 5 along that direction.
    if (Near(r1 + r2, d, Tol()) || Near(d + r2, r1, Tol())) {
        out[0] = f.ToGlobal(Point3d(r1 * ux, r1 * uy, 0.0));
        return 1;
    }
    // Here a lies inside b, so the contact is on the side away from b's centre: r1 = 2, r2 = 5, d
    // = 3 gives -2, which is 5 from b's centre.
    if (Near(d + r1, r2, Tol())) {
        out[0] = f.ToGlobal(Point3d(-r1 * ux, -r1 * uy, 0.0));
        return 1;
    }
    if (r1 + r2 < d) return -1;
    if (d + r2 < r1) return -2;
    if (d + r1 < r2) return -3;
    // Law of cosines for the angle at a's centre: radii 5 and 5 with d = 6 give c = 0.6 and s =
    // 0.8, so the points lie 3 along the line of centres and 4 to either side.
    double c = (r1 * r1 + d * d - r2 * r2) / (2.0 * r1 * d);
    // Rounding could carry c just past 1, and the square root below would then be NaN.
    c = std::max(-1.0, std::min(1.0, c));
    const double s = std::sqrt(1.0 - c * c);
    // Turned by +-acos(c) from the line of centres, in A's plane.
    out[0] = f.ToGlobal(Point3d(r1 * (c * ux - s * uy), r1 * (c * uy + s * ux), 0.0));
    out[1] = f.ToGlobal(Point3d(r1 * (c * ux + s * uy), r1 * (c * uy - s * ux), 0.0));
    return 2;
}

}  // namespace

// Sends the pair to the routine for its kinds, with the arc or line as the reference element.
// Positive codes say what points_ holds: 1 or 2 points, or 3 for a shared carrier, where Compute
// fills in the points.
int ImpIntersect::Raw() {
    const int ka = a_.Kind(), kb = b_.Kind();
    Point3d* out = points_;
    if (ka == GARC) {
        if (kb == GSINGLE_POINT) return ArcPoint(a_, b_.Start(), out);
        if (kb == GLINE) return ArcLine(a_, b_, out);
        if (kb == GARC) return ArcArc(a_, b_, out);
    } else if (ka == GLINE) {
        if (kb == GSINGLE_POINT) return LinePoint(a_, b_.Start(), out);
        if (kb == GLINE) return LineLine(a_, b_, out);
        if (kb == GARC) {
            const ImpElement& s = a_;
            const Space& f = *b_.Frame();
            if (!Near(f.ToLocal(s.Start()).z(), 0.0, Tol()) || !Near(f.ToLocal(s.Third()).z(), 0.0, Tol())) return 0;
            const int r = ArcLine(b_, a_, out);
            // A very short segment makes ArcLine answer as for a point, which may be -2; with the
            // line first that becomes 0.
            return (r == 1 || r == 2 || r == -1) ? r : 0;
        }
    } else if (ka == GSINGLE_POINT) {
        if (kb == GSINGLE_POINT) {
            out[0] = b_.Start();
            return Dist(a_.Start(), b_.Start()) < Tol() ? 1 : 0;
        }
        if (kb == GLINE) {
            Point3d scratch[2];
            // The scratch array keeps the foot of a missed perpendicular out of points_.
            if (LinePoint(b_, a_.Start(), scratch) == 1) {
                out[0] = a_.Start();
                return 1;
            }
            return 0;
        }
        if (kb == GARC) return ArcPoint(b_, a_.Start(), out);
    }
    return 0;
}

int ImpIntersect::Compute() {
    if (count_ != -1) return count_;
    // Place gives 1, 2 or 3 for the start, the end and the inside, so a positive value on both
    // elements keeps the point.
    auto within = [this](const Point3d& p) { return PlaceOnFirst(p) > 0 && PlaceOnSecond(p) > 0; };
    switch (raw_) {
        case 1: count_ = within(points_[0]) ? 1 : 0; break;
        case 2: {
            const bool in0 = within(points_[0]), in1 = within(points_[1]);
            if (in0) {
                count_ = in1 ? 2 : 1;
            } else if (in1) {
                // The surviving point moves to the front, so the first count_ entries are the
                // valid ones.
                points_[0] = points_[1];
                count_ = 1;
            } else {
                count_ = 0;
            }
            break;
        }
        case 3: {
            // On a shared carrier the answer is the overlap, whose ends are ends of the elements.
            // For a from 0 to 10 and b from 5 to 15 the fourth test succeeds and gives 5 and 10.
            // Elements that share just an end also count 2, with both points equal.
            const Point3d a1 = a_.Start(), a2 = a_.EndPoint(), b1 = b_.Start(), b2 = b_.EndPoint();
            auto inA = [this](const Point3d& p) { return PlaceOnFirst(p) > 0; };
            auto inB = [this](const Point3d& p) { return PlaceOnSecond(p) > 0; };
            count_ = 2;
            if (inB(a1) && inB(a2)) {
                points_[0] = a1, points_[1] = a2;
            } else if (inB(a1) && inA(b2)) {
                points_[0] = a1, points_[1] = b2;
            } else if (inA(b1) && inA(b2)) {
                points_[0] = b1, points_[1] = b2;
            } else if (inA(b1) && inB(a2)) {
                points_[0] = b1, points_[1] = a2;
            } else if (inB(a1) && inA(b1)) {
                // Carriers traversed in opposite senses.
                points_[0] = a1, points_[1] = b1;
            } else if (inB(a2) && inA(b2)) {
                points_[0] = b2, points_[1] = a2;
            } else {
                count_ = 0;
            }
            break;
        }
        // Negative codes, 0 and the -10 of a missing With call have no points to keep.
        default: count_ = 0; break;
    }
    return count_;
}

// --- extents box -----------------------------------------------------------

ImpBox::ImpBox(const Point3d& min, const Point3d& max, const Space* frame) : frame_(frame) {
    AddPoint(min);
    AddPoint(max);
}

// The stored corners are coordinates in the old frame and mean nothing in the new one, so the box
// is emptied. The frame is borrowed and must outlive its use here.
int ImpBox::SetFrame(const Space* frame) {
    frame_ = frame;
    empty_ = true;
    return 1;
}

// Returns 1 when an existing box grew. The first point sets both corners and returns 0, although
// the box changed.
int ImpBox::AddLocal(const Point3d& p) {
    if (empty_) {
        min_ = max_ = p;
        empty_ = false;
        return 0;
    }
    int grew = 0;
    if (p.x() < min_.x()) min_.SetX(p.x()), grew = 1;
    if (p.y() < min_.y()) min_.SetY(p.y()), grew = 1;
    if (p.z() < min_.z()) min_.SetZ(p.z()), grew = 1;
    if (p.x() > max_.x()) max_.SetX(p.x()), grew = 1;
    if (p.y() > max_.y()) max_.SetY(p.y()), grew = 1;
    if (p.z() > max_.z()) max_.SetZ(p.z()), grew = 1;
    return grew;
}

int ImpBox::AddPoint(const Point3d& p) { return AddLocal(frame_ ? frame_->ToLocal(p) : p); }

int ImpBox::AddLine(const Point3d& start, const Point3d& end) {
    // Both calls must run, so the results are combined afterwards; a short-circuit || on the calls
    // would skip the end point once the start had grown the box.
    const int a = AddPoint(start);
    const int b = AddPoint(end);
    return a | b;
}

int ImpBox::AddArc(const Point3d& start, const Vector3d& axis, const Point3d& centre) {
    // The arc is brought into the box's frame first, because the extremes wanted are those along
    // the box's own axes.
    const Point3d s = frame_ ? frame_->ToLocal(start) : start;
    const Point3d c = frame_ ? frame_->ToLocal(centre) : centre;
    const Vector3d v = frame_ ? frame_->VectorToLocal(axis) : axis;
    const double sweep = v.Length();
    const Vector3d x = Diff(s, c);
    const double r = x.Length();
    int grew = AddLocal(s);
    if (sweep == 0.0 || r == 0.0) return grew;
    const Vector3d n = v / sweep;
    const Vector3d ux = x / r;
    // Lies a quarter turn ahead of ux in the sense of the sweep, so angles below count from the
    // start of the arc.
    const Vector3d uy = Cross3d(n, ux);
    const double cs = std::cos(sweep), sn = std::sin(sweep);
    grew |= AddLocal(Add(c, ux * (r * cs) + uy * (r * sn)));
    // The circle is extreme along each box axis where it meets the line
    // through the centre along that axis projected onto the arc's plane.
    for (int k = 0; k < 3; ++k) {
        const Vector3d e(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0);
        Vector3d p = e - n * Dot3d(e, n);
        const double pl = p.Length();
        // A box axis square to the arc's plane projects to nothing; the arc is flat along it and
        // its end points already cover it.
        if (pl < 1e-12) continue;
        p /= pl;
        for (double side : {1.0, -1.0}) {
            // Both ends of the diameter are tried, and one counts if it falls strictly inside the
            // sweep. For a half circle of radius 2 from (2,0,0) about +z, the top (0,2,0) at pi/2
            // is added and the bottom at 3*pi/2 is not.
            const double theta = Angle0To2Pi(side * Dot3d(p, uy), side * Dot3d(p, ux));
            if (theta > 0.0 && theta < sweep) grew |= AddLocal(Add(c, p * (side * r)));
        }
    }
    return grew;
}

// Maps the stored corner back; under a turned frame its global coordinates need not be the
// smallest. Check Empty() first, since emptying leaves the old corners in place.
Point3d ImpBox::Min() const { return frame_ ? frame_->ToGlobal(min_) : min_; }
Point3d ImpBox::Max() const { return frame_ ? frame_->ToGlobal(max_) : max_; }

}  // namespace imp
