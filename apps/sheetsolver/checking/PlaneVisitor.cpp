/*
 * Builds a plane from an arc, from a line and a point, or from the elements of a figure, then
 * tests other geometry against it. Each way of laying the plane ends in Define, which keeps
 * origin, normal, axis and space in step. Figures go through WalkFigure, whose walk calls back
 * VisitElement; the fixed_ flag decides whether an element may still set the plane or is only
 * tested against it. Height tests need the space, so they fail until a plane has been defined. A
 * remembered side makes matching compare contours; without one, only the plane is compared.
 */
#include "apps/sheetsolver/checking/PlaneVisitor.h"

#include "apps/sheetsolver/checking/ContourMatcher.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {
Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

// Reads a single element, which is what a table 1 reference with a positive id stands for; a null
// db or another table gives false. The handle is released on success and failure alike, after the
// result is taken.
bool ReadEntity(::ModelDb* db, EntityRef ref, Entity3d* out) {
    if (!db || ref.Table() != 1 || ref.Id() <= 0) return false;
    ElementHandle h(db, ref.Id());
    const bool ok = h.GetEntity(out, ref.Flag()) != 0;
    h.Release(0);
    return ok;
}
}  // namespace

PlaneVisitor::PlaneVisitor(::ModelDb* db, const Vector3d* normal, const Point3d* origin, const Vector3d* axis)
    : db_(db) {
    // Without a normal no space is built, even if an origin or axis is passed, and LiesInPlane
    // then returns 0.
    if (normal) Define(origin, normal, axis);
}

void PlaneVisitor::Define(const Point3d* origin, const Vector3d* normal, const Vector3d* axis) {
    const ToleranceSet& t = CurrentToleranceSet();
    origin_ = origin ? *origin : Point3d(0, 0, 0);
    normal_ = normal ? Unit3d(*normal) : Vector3d(0, 0, 1);
    // The default axis must not run along the normal: for normal (1, 0, 0) the axis (1, 0, 0)
    // would span no plane, so (0, 1, 0) is taken.
    if (axis)
        axis_ = Unit3d(*axis);
    else
        axis_ = t.ParallelToAxis3d(normal_, 0) != 0 ? Vector3d(0, 1, 0) : Vector3d(1, 0, 0);
    // An existing space is redefined in place, so a pointer obtained from Space() still refers to
    // the current frame.
    if (!space_)
        space_ = std::make_unique<::Space>(&origin_, &normal_, &axis_);
    else
        space_->Define(&origin_, &normal_, &axis_);
    // Read back so that axis_ is the x axis the space really uses, which need not be the one
    // passed in.
    axis_ = space_->XAxis();
}

void PlaneVisitor::SetFrame(const Vector3d* normal, const Point3d* origin, const Vector3d* axis) {
    // A side kept from the earlier plane would take precedence over the new frame in MatchSide.
    side_ = EntityRef();
    Define(origin, normal, axis);
}

int PlaneVisitor::SetSide(const EntityRef* side) {
    if (!side) {
        side_ = EntityRef();
        return 1;
    }
    if (!space_) return 0;
    // The side is stored as given, with no test that it lies in the current frame.
    side_ = *side;
    return 1;
}

bool PlaneVisitor::AtHeightZero(const Point3d& p) const {
    return space_ && CurrentToleranceSet().EqualCoord(space_->ToLocal(p).z(), 0.0);
}

// With fixed 0 the walk looks for a plane and leaves fixed_ at 1 if it found one; with fixed 1 it
// tests elements against the present plane. firstLine_ is cleared so that a line from an earlier
// walk cannot pair with one from this walk.
bool PlaneVisitor::WalkFigure(std::int32_t figure, int fixed) {
    Reset(3);
    fixed_ = fixed;
    firstLine_ = 0;
    const EntityRef f(2, figure, 0);
    return db_ && db_->WalkFigure(this, f, f, 0, 0) != 0;
}

int PlaneVisitor::SetFromSide(EntityRef side) {
    side_ = EntityRef();
    if (side.Table() == 1) {
        Entity3d e;
        // A full circle is refused as a side, though it is an arc type.
        if (!ReadEntity(db_, side, &e) || !Entity3d::IsArc(e.Type()) || e.Type() == Entity3d::CIRCLE) return 0;
        const Point3d o = *e.StartPoint();
        const Vector3d n = *e.Direction();
        // The axis points from the centre to the start point: centre (0, 0, 0) and start (10, 0,
        // 0) give (1, 0, 0).
        const Vector3d x = Unit3d(V(*e.StartPoint() - *e.Center()));
        Define(&o, &n, &x);
    } else if (side.Table() == 2 || side.Table() == 3) {
        // A successful walk is not enough: a figure of parallel lines only leaves fixed_ at 0 and
        // gives no plane.
        if (!WalkFigure(side.Id(), 0) || fixed_ != 1) return 0;
    } else {
        return 0;
    }
    side_ = side;
    return 1;
}

// Returns 2 to accept an element and 0 for one off the fixed plane. Elements that are neither
// lines nor arcs are accepted untested.
int PlaneVisitor::VisitElement(::ModelDb*, std::int32_t, ElementRecord*, void* entity, int) {
    if (!entity) return 2;
    const ToleranceSet& t = CurrentToleranceSet();
    const Entity3d& e = *static_cast<const Entity3d*>(entity);
    if (e.Type() == Entity3d::LINE) {
        const Vector3d d = *e.Direction();
        if (!fixed_) {
            if (!firstLine_) {
                // One line does not settle a plane, so its start and direction are only held until
                // a line in another direction arrives.
                firstLine_ = 1;
                firstDirection_ = d;
                origin_ = *e.StartPoint();
                axis_ = Unit3d(d);
            } else if (t.Parallel3d(d, firstDirection_) == 0) {
                // First line along (1, 0, 0) and this one along (0, 1, 0) give the normal (0, 0,
                // -1).
                const Vector3d n = Cross3d(d, firstDirection_);
                const Point3d o = origin_;
                const Vector3d x = axis_;
                Define(&o, &n, &x);
                fixed_ = 1;
            }
            return 2;
        }
        return AtHeightZero(*e.StartPoint()) && AtHeightZero(*e.EndPoint()) ? 2 : 0;
    }
    if (Entity3d::IsArc(e.Type())) {
        if (!fixed_) {
            const Point3d o = *e.StartPoint();
            const Vector3d n = *e.Direction();
            const Vector3d x = Unit3d(V(*e.StartPoint() - *e.Center()));
            Define(&o, &n, &x);
            fixed_ = 1;
            return 2;
        }
        return t.Parallel3d(*e.Direction(), normal_) != 0 && AtHeightZero(*e.StartPoint()) &&
                       AtHeightZero(*e.EndPoint())
                   ? 2
                   : 0;
    }
    return 2;
}

int PlaneVisitor::SetFromSideAndPoint(EntityRef side, const Point3d& p) {
    const ToleranceSet& t = CurrentToleranceSet();
    side_ = EntityRef();
    // Lays the plane through a line and p. A point at the line's start or elsewhere along it
    // leaves the plane undetermined and gives false. For a line from (0, 0, 0) along x and p = (0,
    // 5, 0), the cross product (0, 0, -5) becomes the normal (0, 0, -1).
    auto throughLine = [&](const Entity3d& line) {
        const Point3d o = *line.StartPoint();
        const Vector3d x = Unit3d(*line.Direction());
        const Vector3d v = V(p - o);
        if (t.EqualCoord(v.Length(), 0.0) || t.Parallel3d(v, x) != 0) return false;
        const Vector3d n = Cross3d(v, x);
        Define(&o, &n, &x);
        return true;
    };
    if (side.Table() == 2 || side.Table() == 3) {
        const bool walked = WalkFigure(side.Id(), 0);
        if (walked && fixed_ == 1) {
            // The figure has already settled the plane, so the point can only confirm it.
            if (!AtHeightZero(p)) return 0;
        } else if (walked && !firstLine_) {
            return 0;
        } else if (walked) {
            // Parallel lines only: the plane goes through the point.
            ModelCursor c(1);
            int d = 2;
            // The flag picks the contour's last element instead of its first and flips the low bit
            // of d, so 2 becomes 3.
            const std::int32_t el = side.Flag() ? db_->ContourLast(side.Id(), &d, &c) : db_->ContourFirst(side.Id(), &d, &c);
            Entity3d e;
            if (el <= 0 || !db_->GetEntity3d(&e, side.Flag() ? (d ^ 1) : d, &c) || e.Type() != Entity3d::LINE) return 0;
            if (!throughLine(e)) return 0;
        } else {
            return 0;
        }
    } else if (side.Table() == 1) {
        Entity3d e;
        if (!ReadEntity(db_, side, &e)) return 0;
        if (e.Type() == Entity3d::LINE) {
            if (!throughLine(e)) return 0;
        } else if (Entity3d::IsArc(e.Type()) && e.Type() != Entity3d::CIRCLE) {
            const Point3d o = *e.StartPoint();
            const Vector3d n = *e.Direction();
            const Vector3d x = Unit3d(V(*e.StartPoint() - *e.Center()));
            Define(&o, &n, &x);
            if (!AtHeightZero(p)) return 0;
        } else {
            return 0;
        }
    } else {
        return 0;
    }
    side_ = side;
    return 1;
}

int PlaneVisitor::LiesInPlane(EntityRef side) {
    if (!space_) return 0;
    if (side.Table() == 1) {
        Entity3d e;
        if (!ReadEntity(db_, side, &e)) return 0;
        if (!e.StartPoint() || !AtHeightZero(*e.StartPoint()) || !AtHeightZero(*e.EndPoint())) return 0;
        if (e.Type() == Entity3d::POINT || e.Type() == Entity3d::LINE) return 1;
        // A circle has no ends that tie it to the plane.
        if (Entity3d::IsArc(e.Type()) && e.Type() != Entity3d::CIRCLE)
            return CurrentToleranceSet().Parallel3d(*e.Direction(), normal_) != 0 ? 1 : 0;
        return 0;
    }
    if (side.Table() == 2 || side.Table() == 3) return WalkFigure(side.Id(), 1) ? 1 : 0;
    return 0;
}

int PlaneVisitor::MatchSide(EntityRef side, int perpendicular) {
    const ToleranceSet& t = CurrentToleranceSet();
    if (side_.Index() != 0) {
        ContourMatcher m(db_, side_);
        const int r = m.Match(side, perpendicular);
        // The shift is copied whatever the result, so it belongs to the latest comparison made
        // through a side.
        shift_ = m.Shift();
        return r;
    }
    if (side.Table() == 2 || side.Table() == 3) {
        // A separate visitor works out the other plane, leaving this one's frame and side
        // untouched. Only the normals are compared, so the distance between the planes plays no
        // part.
        PlaneVisitor other(db_);
        if (!other.SetFromSide(side)) return 0;
        return t.Parallel3d(other.Normal(), normal_);
    }
    if (side.Table() == 1 && space_) {
        Entity3d e;
        if (!ReadEntity(db_, side, &e)) return 0;
        // Asks only for parallelism; LiesInPlane is the test for height.
        return e.IsParallelToPlane(space_.get()) ? 1 : 0;
    }
    return 0;
}

int PlaneVisitor::SameAsSide(EntityRef side) {
    if (side_.Index() == 0) return 0;
    ContourMatcher m(db_, side_);
    const int r = m.IsCoincident(side);
    shift_ = m.Shift();
    return r;
}
