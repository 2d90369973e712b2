// Intersect3d: point, line and circle cases in the reference's local frame.
#include "lib/geometry/Intersect3d.h"

#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/detail/PlanarIntersect.h"

namespace {
// Finds where a point, line or circle meets a reference entity in space. Local frames reduce each
// test to a few coordinates: a line is its frame's z axis, and an arc lies in its frame's plane z
// = 0. Cases involving a circle first check that everything lies in one plane, then pass to planar
// solvers that fill points_ and count_. A count of 0 therefore also covers skew lines and entities
// off the plane, and points_ may then hold local coordinates or a foot point.
Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }
}  // namespace

// Only the count is sure to change: null points leave earlier values in points_, which therefore
// mean nothing without the code beside them.
int Intersect3d::SetResult(int code, const Point3d* first, const Point3d* second) {
    count_ = code;
    if (first && first != &points_[0]) points_[0] = *first;
    if (second && second != &points_[1]) points_[1] = *second;
    return 1;
}

int Intersect3d::With(const Entity3d* e) {
    if (!reference_ || !e) return -3;
    // Lets WithLine and WithArc use the passed entity directly; it is cleared again before
    // returning, so no pointer to the caller's entity is kept.
    other_ = e;
    switch (e->Type()) {
    case Entity3d::DONE:
        SetResult(0, nullptr, nullptr);
        break;
    case Entity3d::POINT:
        WithPoint(*e->StartPoint());
        break;
    case Entity3d::LINE:
        WithLine(*e->StartPoint(), *e->EndPoint());
        break;
    default:
        WithArc(*e->StartPoint(), *e->Center(), *e->Direction());
        break;
    }
    other_ = nullptr;
    return count_;
}

int Intersect3d::WithPoint(const Point3d& p) {
    if (!reference_) return -3;
    const ToleranceSet& t = CurrentToleranceSet();
    SetResult(0, nullptr, nullptr);
    const int type = reference_->Type();
    if (type == Entity3d::POINT) {
        points_[0] = p;
        count_ = t.Near3d(reference_->StartPoint(), &p) ? 1 : 0;
    } else if (type == Entity3d::LINE) {
        Space* ls = reference_->LocalSpace();
        const Point3d q = ls->ToLocal(p);
        points_[1] = q;
        // The reference line is the local z axis, so the foot keeps z alone: local (3, 4, 7) has
        // its foot at (0, 0, 7), 5 away.
        const Point3d foot(0.0, 0.0, q.z());
        if (t.Near3d(&foot, &q)) {
            points_[0] = p;
            count_ = 1;
        } else {
            points_[0] = ls->ToGlobal(foot);
        }
    } else if (Entity3d::IsArc(type)) {
        const Point3d q = reference_->LocalSpace()->ToLocal(p);
        points_[0] = q;
        // A point off the circle's plane keeps count 0, distinct from -1 (outside) and -2 (inside)
        // within the plane. WithLine relies on that difference.
        if (t.EqualCoord(q.z(), 0.0)) {
            const double r = reference_->Length();
            const double d = Distance3d(p, *reference_->Center());
            if (t.EqualCoord(d, r)) {
                points_[0] = p;
                count_ = 1;
            } else {
                count_ = d > r ? -1 : -2;
            }
        }
    }
    return count_;
}

int Intersect3d::LineAgainstCircle(Space* frame, const Point3d& a, const Vector3d& direction, double r) {
    return geometry_detail::LineAgainstCircle(frame, a, direction, r, points_, count_);
}

int Intersect3d::WithLine(const Point3d& a, const Point3d& b) {
    if (!reference_) return -3;
    const ToleranceSet& t = CurrentToleranceSet();
    SetResult(0, nullptr, nullptr);
    const int type = reference_->Type();
    if (type == Entity3d::POINT) {
        Entity3d temp;
        const Entity3d* line = other_;
        // When called directly, a temporary line supplies the local frame. other_ points at it
        // meanwhile and has to be reset before temp goes out of scope.
        if (!line) {
            temp.SetLine(a, b);
            line = &temp;
            other_ = &temp;
        }
        if (line->Type() == Entity3d::LINE) {
            const Point3d r = *reference_->StartPoint();
            points_[1] = r;
            Space* ls = line->LocalSpace();
            const Point3d foot = ls->ToGlobal(Point3d(0.0, 0.0, ls->ToLocal(r).z()));
            points_[0] = foot;
            if (t.Near3d(&foot, &r)) SetResult(1, &r, nullptr);
        }
        if (other_ == &temp) other_ = nullptr;
        return count_;
    }
    if (type == Entity3d::LINE) {
        // These end tests settle coincident lines (3) and an end lying on the reference. They also
        // ensure that a is off the line below, where its direction is used to turn the frame.
        if (WithPoint(a) == 1) {
            if (WithPoint(b) == 1) {
                SetResult(3, nullptr, nullptr);
            } else {
                SetResult(1, &a, nullptr);
            }
            return count_;
        }
        if (WithPoint(b) == 1) {
            SetResult(1, &b, nullptr);
            return count_;
        }
        SetResult(0, nullptr, nullptr);
        Space* ls = reference_->LocalSpace();
        // With the frame turned toward a, the local y of b tells whether both lines share a plane.
        // If it is not zero the lines are skew and the count stays 0.
        ls->PushDirection(V(ls->ToLocal(a)));
        const Point3d bl = ls->ToLocal(b);
        points_[1] = bl;
        if (t.EqualCoord(bl.y(), 0.0)) {
            const Point3d al = ls->ToLocal(a);
            points_[0] = al;
            // In the shared plane, equal distances from the z axis mean parallel lines, code -1;
            // the test also guards the division below.
            if (t.EqualCoord(al.x(), bl.x())) {
                count_ = -1;
            } else {
                // Where the line reaches x = 0: local ends (2, 0, 1) and (-2, 0, 5) give z = 1 + 2
                // * 4 / 4 = 3.
                const double z = al.z() + al.x() * (bl.z() - al.z()) / (al.x() - bl.x());
                const Point3d p = ls->ToGlobal(Point3d(0.0, 0.0, z));
                SetResult(1, &p, nullptr);
            }
        }
        // Balances PushDirection on every path that reached it. The conversion to global
        // coordinates has to come before this, while the turned frame is still in force.
        ls->Pop();
        return count_;
    }
    if (Entity3d::IsArc(type)) {
        // WithPoint serves as a plane test here: 1, -1 and -2 all mean in the plane, and 0 means
        // off it. Two ends in the plane put the whole line there.
        const bool inPlane = WithPoint(a) != 0 && WithPoint(b) != 0;
        // Drops the code left by the end tests, which would otherwise be returned as the line's
        // result.
        SetResult(0, nullptr, nullptr);
        if (!inPlane) return count_;
        return LineAgainstCircle(reference_->LocalSpace(), a, V(b - a), reference_->Length());
    }
    return count_;
}

int Intersect3d::WithArc(const Point3d& s, const Point3d& q, const Vector3d& v) {
    if (!reference_) return -3;
    const ToleranceSet& t = CurrentToleranceSet();
    SetResult(0, nullptr, nullptr);
    const int type = reference_->Type();
    if (type == Entity3d::POINT || type == Entity3d::LINE) {
        Entity3d temp;
        const Entity3d* arc = other_;
        if (!arc) {
            temp.SetArcByAxis(s, q, v);
            arc = &temp;
            other_ = &temp;
        }
        if (Entity3d::IsArc(arc->Type())) {
            Space* as = arc->LocalSpace();
            const double r = arc->Length();
            if (type == Entity3d::POINT) {
                const Point3d rp = *reference_->StartPoint();
                points_[1] = rp;
                points_[0] = as->ToLocal(rp);
                if (t.EqualCoord(points_[0].z(), 0.0)) {
                    const double d = Distance3d(*arc->Center(), rp);
                    if (t.EqualCoord(d, r))
                        SetResult(1, &rp, nullptr);
                    else
                        count_ = d > r ? -1 : -2;
                }
            } else {
                // The reference line is measured in the arc's frame. Unless both ends have z = 0
                // there, the count stays 0 and points_ keeps these local ends.
                points_[0] = as->ToLocal(*reference_->StartPoint());
                points_[1] = as->ToLocal(*reference_->EndPoint());
                if (t.EqualCoord(points_[0].z(), 0.0) && t.EqualCoord(points_[1].z(), 0.0))
                    LineAgainstCircle(as, *reference_->StartPoint(), *reference_->Direction(), r);
            }
        }
        if (other_ == &temp) other_ = nullptr;
        return count_;
    }
    if (!Entity3d::IsArc(type)) return count_;
    // Circles in one plane meet whichever way their axes point: the sense of
    // an arc says nothing about where its circle lies.
    if (!reference_->IsParallel(&v, 0)) return count_;
    Space* ls = reference_->LocalSpace();
    // Parallel axes still allow two planes at different heights, so the second centre must also
    // lie in the reference's plane.
    if (!t.EqualCoord(ls->ToLocal(q).z(), 0.0)) return count_;
    const Point3d c = *reference_->Center();
    // The second radius is taken from s to q, and d is the distance between the centres.
    const double r1 = reference_->Length(), r2 = Distance3d(s, q), d = Distance3d(c, q);
    return geometry_detail::CircleAgainstCircle(ls, r1, r2, d, V(q - c), points_, count_);
}

// index counts from 1. The stored point is taken as global, so a result that left local
// coordinates there must not be converted again.
int Intersect3d::LocalPoint(Point3d* out, int index) const {
    if (!reference_ || !out || (index != 1 && index != 2)) return 0;
    Space* ls = reference_->LocalSpace();
    if (!ls) return 0;
    *out = ls->ToLocal(points_[index - 1]);
    return 1;
}
