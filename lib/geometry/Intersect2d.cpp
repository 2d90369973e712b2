// Intersect2d: point, line and circle cases in the reference's local frame.
#include "lib/geometry/Intersect2d.h"

#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/detail/PlanarIntersect.h"

namespace {
// Classifies a point, line or circle against a reference entity. With dispatches on the other
// entity's type; each case resets count_ to 0, then leaves its code in count_ and its points in
// points_. Those points are intersections on a hit, but may be a foot point or local coordinates
// otherwise, so read them together with the count. other_ is set during a call so that the point
// and line cases can borrow the passed entity instead of building a temporary.
Vector2d V(const Point2d& p) { return Vector2d(p.x(), p.y()); }
}  // namespace

// A null point leaves the old one in place, so resetting the count does not clear points_. The
// return value is a constant 1, not the code.
int Intersect2d::SetResult(int code, const Point2d* first, const Point2d* second) {
    count_ = code;
    if (first && first != &points_[0]) points_[0] = *first;
    if (second && second != &points_[1]) points_[1] = *second;
    return 1;
}

int Intersect2d::With(const Entity2d* e) {
    // The -3 is returned but not stored: count_ keeps the result of the previous call.
    if (!reference_ || !e) return -3;
    other_ = e;
    switch (e->Type()) {
    case Entity2d::DONE:
        SetResult(0, nullptr, nullptr);
        break;
    case Entity2d::POINT:
        WithPoint(*e->StartPoint());
        break;
    case Entity2d::LINE:
        WithLine(*e->StartPoint(), *e->EndPoint());
        break;
    default:
        WithArc(*e->StartPoint(), *e->Center(), e->Angle());
        break;
    }
    other_ = nullptr;
    return count_;
}

int Intersect2d::WithPoint(const Point2d& p) {
    if (!reference_) return -3;
    const ToleranceSet& t = CurrentToleranceSet();
    SetResult(0, nullptr, nullptr);
    const int type = reference_->Type();
    if (type == Entity2d::POINT) {
        points_[0] = p;
        count_ = t.Near2d(reference_->StartPoint(), &p) ? 1 : 0;
    } else if (type == Entity2d::LINE) {
        Space2d* ls = reference_->LocalSpace();
        const Point2d q = ls->ToLocal(p);
        points_[1] = q;
        // The reference line is the local x axis, so dropping y gives the foot: local (3, 4) has
        // its foot at (3, 0) and misses by 4.
        const Point2d foot(q.x(), 0.0);
        if (t.Near2d(&foot, &q)) {
            points_[0] = p;
            count_ = 1;
        } else {
            // On a miss points_[0] is the foot in global coordinates, while points_[1] stays
            // local.
            points_[0] = ls->ToGlobal(foot);
        }
    } else if (Entity2d::IsArc(type)) {
        points_[0] = reference_->LocalSpace()->ToLocal(p);
        // Length() serves as the radius for arcs and circles. With radius 5, a distance of 5
        // counts as a hit, 7 gives -1 (outside) and 3 gives -2 (inside).
        const double r = reference_->Length();
        const double d = Distance2d(p, *reference_->Center());
        if (t.EqualCoord(d, r)) {
            points_[0] = p;
            count_ = 1;
        } else {
            count_ = d > r ? -1 : -2;
        }
    }
    return count_;
}

int Intersect2d::LineAgainstCircle(Space2d* frame, const Point2d& a, const Vector2d& direction, double r) {
    return geometry_detail::LineAgainstCircle(frame, a, direction, r, points_, count_);
}

int Intersect2d::WithLine(const Point2d& a, const Point2d& b) {
    if (!reference_) return -3;
    const ToleranceSet& t = CurrentToleranceSet();
    SetResult(0, nullptr, nullptr);
    const int type = reference_->Type();
    if (type == Entity2d::POINT) {
        Entity2d temp;
        const Entity2d* line = other_;
        // A direct call has no entity in other_, so a temporary line stands in. other_ then points
        // at a local object and must be cleared before returning.
        if (!line) {
            temp.SetLine(a, b);
            line = &temp;
            other_ = &temp;
        }
        if (line->Type() == Entity2d::LINE) {
            const Point2d r = *reference_->StartPoint();
            points_[1] = r;
            Space2d* ls = line->LocalSpace();
            const Point2d foot = ls->ToGlobal(Point2d(ls->ToLocal(r).x(), 0.0));
            points_[0] = foot;
            if (t.Near2d(&foot, &r)) SetResult(1, &r, nullptr);
        }
        if (other_ == &temp) other_ = nullptr;
        return count_;
    }
    if (type == Entity2d::LINE) {
        // Both ends on the reference line mean the lines coincide, code 3; a single end on it is
        // itself the intersection.
        if (WithPoint(a) == 1) {
            if (WithPoint(b) == 1)
                SetResult(3, nullptr, nullptr);
            else
                SetResult(1, &a, nullptr);
            return count_;
        }
        if (WithPoint(b) == 1) {
            SetResult(1, &b, nullptr);
            return count_;
        }
        SetResult(0, nullptr, nullptr);
        Space2d* ls = reference_->LocalSpace();
        const Point2d al = ls->ToLocal(a), bl = ls->ToLocal(b);
        points_[0] = al;
        points_[1] = bl;
        // Equal local heights mean parallel lines, code -1 with both local ends kept. Catching
        // them here also keeps the divisor below away from zero.
        if (t.EqualCoord(al.y(), bl.y())) {
            count_ = -1;
        } else {
            // Crossing of the x axis: local ends (0, 2) and (4, -2) give x = 0 + 2 * 4 / 4 = 2.
            // The segment need not reach the axis, since (0, 2) and (1, 1) also give 2.
            const Point2d p = ls->ToGlobal(Point2d(al.x() + al.y() * (bl.x() - al.x()) / (al.y() - bl.y()), 0.0));
            SetResult(1, &p, nullptr);
        }
        return count_;
    }
    if (Entity2d::IsArc(type)) return LineAgainstCircle(reference_->LocalSpace(), a, V(b - a), reference_->Length());
    return count_;
}

int Intersect2d::WithArc(const Point2d& s, const Point2d& q, double angle) {
    if (!reference_) return -3;
    const ToleranceSet& t = CurrentToleranceSet();
    SetResult(0, nullptr, nullptr);
    const int type = reference_->Type();
    if (type == Entity2d::POINT || type == Entity2d::LINE) {
        Entity2d temp;
        const Entity2d* arc = other_;
        if (!arc) {
            temp.SetArcByAngle(s, q, angle);
            arc = &temp;
            other_ = &temp;
        }
        // Checked again because a temporary may not have come out as an arc; the count then stays
        // 0.
        if (Entity2d::IsArc(arc->Type())) {
            const double r = arc->Length();
            if (type == Entity2d::POINT) {
                const Point2d rp = *reference_->StartPoint();
                points_[1] = rp;
                points_[0] = arc->LocalSpace()->ToLocal(rp);
                const double d = Distance2d(*arc->Center(), rp);
                if (t.EqualCoord(d, r))
                    SetResult(1, &rp, nullptr);
                else
                    count_ = d > r ? -1 : -2;
            } else {
                // Roles are swapped here: the passed arc supplies frame and radius, and the
                // reference supplies the line.
                const Point2d a = *reference_->StartPoint(), b = *reference_->EndPoint();
                LineAgainstCircle(arc->LocalSpace(), a, V(b - a), r);
            }
        }
        if (other_ == &temp) other_ = nullptr;
        return count_;
    }
    if (!Entity2d::IsArc(type)) return count_;
    Space2d* ls = reference_->LocalSpace();
    const Point2d c = *reference_->Center();
    // The second radius is the distance from s to q; the sweep angle plays no part between two
    // circles.
    const double r1 = reference_->Length(), r2 = Distance2d(s, q), d = Distance2d(c, q);
    return geometry_detail::CircleAgainstCircle(ls, r1, r2, d, V(q - c), points_, count_);
}

// Converts from global coordinates, so ask only for a point the last result left in global form;
// WithPoint on a line, for instance, leaves points_[1] local.
int Intersect2d::LocalPoint(Point2d* out, int index) const {
    if (!reference_ || !out || (index != 1 && index != 2)) return 0;
    Space2d* ls = reference_->LocalSpace();
    if (!ls) return 0;
    *out = ls->ToLocal(points_[index - 1]);
    return 1;
}
