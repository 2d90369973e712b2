/*
 * Finds the axis and radius of a bent face, measures the angle it spans and compares other faces
 * with it, working in a local frame whose Z is the bend axis. A query over a whole contour sets
 * mode_ and points the untyped probe_ at its working data, then has the database walk the contour
 * with this object as visitor. VisitElement passes the entities to the step for that mode, which
 * returns 2 to go on or 0 to refuse. The frame must be set before faces are compared, and found_
 * names the face that SweepAngle and CompareFaces start from.
 */
#include "apps/sheetsolver/fold/BendSearchVisitor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lib/geometry/CylPoint.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// Arc types are the range 3 to 5. A full circle is 6 and lies outside IsArcType, so code that
// accepts circles has to name them separately.
constexpr int kLine = 2, kArcLp = 3, kArcEp = 5, kCircle = 6;

// Looks at the global set on each call, so a set installed later takes effect at once; the
// fallback serves while none is installed.
const ToleranceSet& Tol() {
    static const ToleranceSet fallback(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    return GlobalToleranceSet ? *GlobalToleranceSet : fallback;
}

bool IsArcType(int t) { return t >= kArcLp && t <= kArcEp; }

// The range of angles round the axis seen by the angle-range walk.
struct AngleRange {
    double low, high;
};

// Meant for local coordinates, where it is the distance from the bend axis.
double Hypot2(const Point3d& p) { return std::sqrt(p.x() * p.x() + p.y() * p.y()); }

}  // namespace

// Without an axis no frame is built, and the comparing methods return 0 until one is set. A
// distance of 0 keeps the member's default.
BendSearchVisitor::BendSearchVisitor(::ModelDb* db, const Vector3d* axis, const Point3d* origin, const Vector3d* side,
                                     double distance)
    : db_(db) {
    if (axis) SetFrame(origin, axis, side);
    if (distance != 0.0) distance_ = distance;
}

BendSearchVisitor::~BendSearchVisitor() = default;

// Copies the target but leaves db_, mode_ and probe_ alone, since probe_ points at data belonging
// to a call in progress. The frame is rebuilt from the copied vectors, so the two objects do not
// share one.
BendSearchVisitor& BendSearchVisitor::operator=(const BendSearchVisitor& other) {
    if (this == &other) return *this;
    found_ = other.found_;
    origin_ = other.origin_;
    axis_ = other.axis_;
    side_ = other.side_;
    distance_ = other.distance_;
    if (frame_)
        frame_->Define(&origin_, &axis_, &side_);
    else if (other.frame_)
        frame_ = std::make_unique<Space>(&origin_, &axis_, &side_);
    return *this;
}

// Clears the found face, which makes CompareFaces test against the bare axis instead of a
// reference face.
void BendSearchVisitor::SetTarget(double distance, const Vector3d* axis, const Point3d* origin, const Vector3d* side) {
    found_ = EntityRef();
    distance_ = distance;
    SetFrame(origin, axis, side);
}

// Null clears the face and succeeds even without a frame. A real face needs the frame, because
// later comparisons use its local coordinates.
int BendSearchVisitor::SetFound(const EntityRef* ref) {
    if (!ref) {
        found_ = EntityRef();
        return 1;
    }
    if (!frame_) return 0;
    found_ = *ref;
    return 1;
}

// Builds or redefines the frame, filling in what is missing: the origin defaults to zero and the
// axis to Z. The vectors are normalised first.
Vector3d BendSearchVisitor::SetFrame(const Point3d* origin, const Vector3d* axis, const Vector3d* side) {
    const ToleranceSet& tol = Tol();
    origin_ = origin ? *origin : Point3d(0, 0, 0);
    axis_ = (axis && !tol.EqualVectors3d(axis, nullptr)) ? Unit3d(*axis) : Vector3d(0, 0, 1);
    if (side && !tol.EqualVectors3d(side, nullptr))
        side_ = Unit3d(*side);
    else
        side_ = tol.ParallelToAxis3d(axis_, 0) ? Vector3d(0, 1, 0) : Vector3d(1, 0, 0);
    if (!frame_)
        frame_ = std::make_unique<Space>(&origin_, &axis_, &side_);
    else
        frame_->Define(&origin_, &axis_, &side_);
    // Takes back the X axis the frame settled on, so side_ and the frame agree even if the given
    // side was not square to the axis.
    side_ = frame_->XAxis();
    return side_;
}

Point3d BendSearchVisitor::Local(const Point3d& p) const { return frame_ ? frame_->ToLocal(p) : p; }

// Fetches the first or last element of a contour; an id of 0 or less means there is none. Without
// an entity to fill, finding the element is enough for success.
bool BendSearchVisitor::ReadFirstLast(std::int32_t figure, bool last, std::int32_t* id, int* direction,
                                      Entity3d* entity) {
    ModelCursor c(1);
    int dir = 2;
    const std::int32_t el = last ? db_->ContourLast(figure, &dir, &c) : db_->ContourFirst(figure, &dir, &c);
    if (el <= 0) return false;
    if (id) *id = el;
    if (direction) *direction = dir;
    return entity ? db_->GetEntity3d(entity, dir, &c) != 0 : true;
}

// Takes the axis from a single arc directly, or fits a circle to the points of a contour seen
// along the assumed axis. The face is cleared at the start, and a failure can still leave axis_,
// origin_ or distance_ changed, so use them only after a return of 1.
int BendSearchVisitor::FindAxis(EntityRef ref, const Vector3d* axis) {
    const ToleranceSet& tol = Tol();
    if (axis) axis_ = *axis;
    found_ = EntityRef();
    if (!db_) return 0;
    if (ref.Table() == 1) {
        ElementHandle h(db_, ref.Id());
        if (h.Id() <= 0) return 0;
        Entity3d e;
        if (!h.GetEntity(&e, ref.Flag())) return 0;
        if (!IsArcType(e.Type()) || !e.Center() || !e.StartPoint()) return 0;
        const int p = tol.Parallel3d(*e.Direction(), axis_);
        if (p == 0) return 0;
        // Opposite directions count as parallel, but the axis is turned to agree with the arc's
        // own direction.
        if (p < 0) axis_ = axis_ * -1.0;
        origin_ = *e.Center();
        distance_ = Distance3d(*e.StartPoint(), *e.Center());
        side_ = *e.StartPoint() - *e.Center();
    } else if (ref.Table() == 2 || ref.Table() == 3) {
        const std::int32_t fig = ref.Id();
        Reset(3);
        mode_ = 0;
        // Zero stands for "no circle yet" in CollectPoint, so the radius has to be cleared before
        // the walk.
        distance_ = 0.0;
        CircleProbe probe;
        probe_ = &probe;
        const Vector3d axisNow = axis_;
        // Puts the frame's XY plane square to the assumed axis, so the points of the contour can
        // be fitted in two dimensions.
        SetFrame(&origin_, &axisNow, nullptr);
        const EntityRef f(EntityRef::Kind::Figure, fig, 0);
        const int walked = db_->WalkFigure(this, f, f, ref.Flag() ? 1 : 0, 0);
        probe_ = nullptr;
        if (!walked) return 0;
        if (tol.EqualCoord(distance_, 0.0)) return 0;
        // The centre is known in the coordinates of the current frame, so it must be converted
        // before SetFrame moves that frame.
        origin_ = frame_->ToGlobal(Point3d(probe.Centre.x(), probe.Centre.y(), 0.0));
        const Vector3d a1 = axis_;
        SetFrame(&origin_, &a1, nullptr);
        Entity3d e;
        {
            ModelCursor c(1);
            int d = 2;
            // For a reversed face the walk begins at the last element, read backwards by flipping
            // the direction bit. The entity's start is thus where the walk starts.
            const std::int32_t el = ref.Flag() ? db_->ContourLast(fig, &d, &c) : db_->ContourFirst(fig, &d, &c);
            if (el <= 0 || !db_->GetEntity3d(&e, ref.Flag() ? (d ^ 1) : d, &c)) return 0;
        }
        if (!e.StartPoint() || !e.EndPoint()) return 0;
        if (!tol.EqualCoord(Hypot2(Local(*e.StartPoint())), distance_)) return 0;
        // The fit used a few chosen points; this walk checks the whole contour against the
        // resulting axis and radius.
        if (!IsOnSurface(ref)) return 0;
        found_ = ref;
        side_ = *e.StartPoint() - origin_;
        const Vector3d a2 = axis_, s2 = side_;
        SetFrame(&origin_, &a2, &s2);
        // With X through the start point, the sign of the end's y tells which way the first
        // element turns. On radius 5, an end at (3, 4) keeps the axis and one at (3, -4) reverses
        // it.
        if (tol.LessOrEqual(Local(*e.EndPoint()).y(), 0.0)) axis_ = axis_ * -1.0;
    } else {
        return 0;
    }
    const Vector3d a = axis_, s = side_;
    // The axis may have been reversed since the frame was last set, so it is defined once more.
    SetFrame(&origin_, &a, &s);
    if (ref.Table() == 1) found_ = ref;
    return 1;
}

// A single arc gives its own sweep. A contour is walked to find the lowest and highest angle about
// the axis. The result 0 also stands for failure.
double BendSearchVisitor::SweepAngle() {
    if (!db_ || found_.Index() == 0) return 0.0;
    if (found_.Table() == 1) {
        ElementHandle h(db_, found_.Id());
        Entity3d e;
        if (h.Id() <= 0 || !h.GetEntity(&e, found_.Flag())) return 0.0;
        return IsArcType(e.Type()) ? std::fabs(e.Parameter(nullptr)) : 0.0;
    }
    Entity3d e;
    if (!ReadFirstLast(found_.Id(), false, nullptr, nullptr, &e) || !e.StartPoint()) return 0.0;
    const double t = CylPoint(Local(*e.StartPoint())).Theta();
    // Both bounds begin at the contour's start, so the walk needs to look at end points only. A
    // start at 0.2 with ends at 0.9, 1.5 and 0.2 gives 1.3.
    AngleRange range{t, t};
    probe_ = &range;
    Reset(3);
    mode_ = 3;
    const EntityRef f(EntityRef::Kind::Figure, found_.Id(), 0);
    const int ok = db_->WalkFigure(this, f, f, found_.Flag() ? 1 : 0, 0);
    // The range is a local variable, so the pointer to it must not outlast the walk.
    probe_ = nullptr;
    return ok ? range.high - range.low : 0.0;
}

int BendSearchVisitor::VisitElement(::ModelDb*, std::int32_t, ElementRecord*, void* entity, int) {
    // Entities that are missing, of another type or without end points are passed over and do not
    // make the walk fail.
    if (!entity) return 2;
    const Entity3d& e = *static_cast<const Entity3d*>(entity);
    const int type = e.Type();
    if (type != kLine && !IsArcType(type)) return 2;
    if (!e.StartPoint() || !e.EndPoint()) return 2;
    switch (mode_) {
    case 0:
        // The circle is fitted to straight edges; an arc in the contour refuses the walk, and
        // FindAxis fails with it.
        if (type != kLine) return 0;
        return CollectPoint(*e.StartPoint(), *e.EndPoint());
    case 1: return SurfaceStep(e);
    case 2: return FollowStep(e);
    case 3: {
        auto* range = static_cast<AngleRange*>(probe_);
        if (!range) return 0;
        const double t = CylPoint(Local(*e.EndPoint())).Theta();
        range->low = std::min(range->low, t);
        range->high = std::max(range->high, t);
        return 2;
    }
    default: return 2;
    }
}

// Picks three well-separated points from the line ends and fits a circle through them. State 0 has
// no point, 1 has P0, 2 has P0 and P1, and 3 has a full set. After a first rough circle the points
// are chosen again, farther apart, for a steadier fit.
int BendSearchVisitor::CollectPoint(const Point3d& s, const Point3d& e) {
    const ToleranceSet& tol = Tol();
    auto* probe = static_cast<CircleProbe*>(probe_);
    if (!probe) return 0;
    const Point3d ls = Local(s), le = Local(e);
    const Point2d a(ls.x(), ls.y()), b(le.x(), le.y());
    const bool haveCircle = !tol.EqualCoord(distance_, 0.0);
    // Tells whether a point is far enough from P0: the middle of the chord between them must fall
    // clearly inside the circle. On radius 10, a point 90 degrees away puts the middle at 7.07,
    // but one a single degree away puts it at 9.9996.
    auto offCircle = [&](const Point2d& q) {
        const Point2d m((probe->P0.x() + q.x()) / 2, (probe->P0.y() + q.y()) / 2);
        const double dm = std::hypot(probe->Centre.x() - m.x(), probe->Centre.y() - m.y());
        return !tol.EqualBulge(distance_, dm);
    };
    switch (probe->State) {
    case 0:
        probe->P0 = a;
        // A line along the axis projects to a single point, so it supplies P0 but no second point.
        if (tol.EqualPoints2d(&a, &b)) {
            probe->State = 1;
        } else {
            probe->P1 = b;
            probe->State = 2;
        }
        return 2;
    case 1:
        if (!haveCircle) {
            if (!tol.EqualPoints2d(&b, &probe->P0)) {
                probe->P1 = b;
                probe->State = 2;
            }
        } else if (!tol.EqualPoints2d(&b, &probe->P0) && offCircle(b)) {
            probe->P1 = b;
            probe->State = 2;
        }
        return 2;
    case 2:
        if (!haveCircle) {
            if (tol.EqualPoints2d(&b, &probe->P0) || tol.EqualPoints2d(&b, &probe->P1)) return 2;
            probe->P2 = b;
            probe->State = 3;
        } else {
            if (tol.EqualPoints2d(&b, &probe->P0) || !offCircle(b)) return 2;
            probe->State = 3;
        }
        break;
    default: break;
    }
    // State 3.
    if (haveCircle) {
        probe->P2 = b;
        const double reach = std::hypot(probe->P0.x() - probe->P2.x(), probe->P0.y() - probe->P2.y());
        // Once a circle exists, a new fit is made when the third point lies farther from P0 than
        // at the last fit; nearer points would make the result worse.
        if (reach <= probe->Reach) return 2;
        probe->Reach = reach;
    } else {
        // The first circle may rest on points close together. Going back to state 1 keeps P0 and
        // lets P1 and P2 be chosen again with the circle as a measure.
        probe->State = 1;
        probe->Reach = 0.0;
    }
    Entity2d circle;
    circle.SetArc3Points(probe->P0, probe->P1, probe->P2);
    const int t = circle.Type();
    if (t < kArcLp || t > kCircle || !circle.Center()) {
        // Three points that give no arc, as on a straight line, put the radius back to "no circle
        // yet".
        distance_ = 0.0;
    } else {
        probe->Centre = *circle.Center();
        distance_ = std::hypot(probe->P0.x() - probe->Centre.x(), probe->P0.y() - probe->Centre.y());
    }
    return 2;
}

// Checks one contour element against the cylinder. For a line the end and the middle are tested;
// in a connected contour its start is the end of the element before.
int BendSearchVisitor::SurfaceStep(const Entity3d& e) {
    const ToleranceSet& tol = Tol();
    const Point3d ls = Local(*e.StartPoint()), le = Local(*e.EndPoint());
    if (e.Type() == kLine) {
        if (!tol.EqualCoord(Hypot2(le), distance_)) return 0;
        const Point3d mid = frame_->ProjectPoint(e.PointAt(0.5), Space::XY_PLANE);
        // The middle of a chord dips below the true radius, so it is held to the bulge tolerance.
        // On radius 5, a chord 0.2 long dips by 0.2 * 0.2 / (8 * 5) = 0.001.
        if (!tol.EqualBulge(Distance3d(mid, origin_), distance_)) return 0;
        return 2;
    }
    if (!tol.EqualCoord(Hypot2(ls), distance_) || !tol.EqualCoord(Hypot2(le), distance_)) return 0;
    if (!tol.Parallel3d(*e.Direction(), axis_)) return 0;
    const Point3d c = Local(*e.Center());
    // Uses the centre's own height, so the comparison measures its distance from the axis alone.
    const Point3d onAxis(0, 0, c.z());
    if (!tol.Near3d(&c, &onAxis)) return 0;
    return 2;
}

// A contour goes through SurfaceStep in mode 1, and a single element is tested here. Points are
// projected onto the plane through origin_, so the distance to origin_ is the radius. Types other
// than lines and arcs are refused.
int BendSearchVisitor::IsOnSurface(EntityRef ref) {
    const ToleranceSet& tol = Tol();
    if (!db_ || !frame_) return 0;
    if (ref.Table() == 2 || ref.Table() == 3) {
        Reset(3);
        mode_ = 1;
        const EntityRef f(EntityRef::Kind::Figure, ref.Id(), 0);
        return db_->WalkFigure(this, f, f, ref.Flag() ? 1 : 0, 0) ? 1 : 0;
    }
    if (ref.Table() != 1) return 0;
    ElementHandle h(db_, ref.Id());
    Entity3d e;
    if (h.Id() <= 0 || !h.GetEntity(&e, ref.Flag()) || !e.StartPoint() || !e.EndPoint()) return 0;
    const Point3d ps = frame_->ProjectPoint(*e.StartPoint(), Space::XY_PLANE);
    const Point3d pe = frame_->ProjectPoint(*e.EndPoint(), Space::XY_PLANE);
    if (!tol.EqualCoord(Distance3d(ps, origin_), distance_) || !tol.EqualCoord(Distance3d(pe, origin_), distance_))
        return 0;
    if (e.Type() == kLine) {
        const Point3d mid = frame_->ProjectPoint(e.PointAt(0.5), Space::XY_PLANE);
        return tol.EqualBulge(Distance3d(mid, origin_), distance_) ? 1 : 0;
    }
    if (IsArcType(e.Type())) {
        if (!tol.Parallel3d(*e.Direction(), axis_)) return 0;
        const Point3d c = frame_->ProjectPoint(*e.Center(), Space::XY_PLANE);
        return tol.Near3d(&c, &origin_) ? 1 : 0;
    }
    return 0;
}

// Compares the two ends of a face with those of a contour by angle and height. The radius is left
// out, because faces on the two sides of a sheet differ in it, and the difference goes to offset.
// Returns 1 when the ends agree in order, -1 when they are swapped and 0 otherwise, with the
// contour's element from which following has to begin.
int BendSearchVisitor::MatchContourEnds(const Entity3d& g, const Entity3d& h, std::int32_t figure, int* direction,
                                        std::int32_t* element, Entity3d* entity, double* offset) {
    const ToleranceSet& tol = Tol();
    if (offset) *offset = 0.0;
    std::int32_t firstId = 0, lastId = 0;
    int firstDir = 0, lastDir = 0;
    Entity3d first, last;
    {
        ModelCursor c(1);
        int d = 2;
        firstId = db_->ContourFirst(figure, &d, &c);
        if (firstId <= 0 || !db_->GetEntity3d(&first, d, &c)) return 0;
        firstDir = d;
    }
    {
        ModelCursor c(1);
        int d = 2;
        lastId = db_->ContourLast(figure, &d, &c);
        if (lastId <= 0 || !db_->GetEntity3d(&last, d, &c)) return 0;
        lastDir = d;
    }
    if (!g.StartPoint() || !h.EndPoint() || !first.StartPoint() || !last.EndPoint()) return 0;
    const CylPoint a(Local(*g.StartPoint())), b(Local(*h.EndPoint()));
    const CylPoint f(Local(*first.StartPoint())), l(Local(*last.EndPoint()));
    auto match = [&](const CylPoint& p, const CylPoint& q) {
        return tol.EqualAngle(p.Theta(), q.Theta()) && tol.IsEqual(p.Z(), q.Z());
    };
    if (match(a, f) && match(b, l)) {
        if (direction) *direction = firstDir;
        if (element) *element = firstId;
        if (entity) *entity = first;
        if (offset) *offset = std::fabs(a.R() - f.R());
        return 1;
    }
    if (match(a, l) && match(b, f)) {
        if (direction) *direction = lastDir;
        if (element) *element = lastId;
        if (entity) *entity = last;
        if (offset) *offset = std::fabs(a.R() - f.R());
        return -1;
    }
    return 0;
}

// Steps the followed contour one element along, or back when Direction is negative. False means
// the end was reached or the element could not be read; at the end Element becomes 0, so later
// calls fail too.
bool BendSearchVisitor::MoveProbe(ContourProbe& probe) {
    if (probe.Figure.Index() == 0 || probe.Element == 0) return false;
    int d = probe.Flag;
    const std::int32_t fig = probe.Figure.Id();
    const std::int32_t next = probe.Direction > 0 ? db_->ContourNext(fig, probe.Element, &d, &probe.Cursor)
                                                  : db_->ContourPrevious(fig, probe.Element, &d, &probe.Cursor);
    if (next <= 0) {
        probe.Element = 0;
        return false;
    }
    probe.Element = next;
    probe.Flag = d;
    // Going backwards, the element is read with its direction flipped, so its end point is still
    // the far end in the sense of travel.
    const int readDir = probe.Direction > 0 ? d : d ^ 1;
    return db_->GetEntity3d(&probe.Entity, readDir, &probe.Cursor) != 0;
}

// Compares one element of the walked face with the followed one. Arcs must pair off one to one,
// while lines may be divided differently on the two faces and are matched piece by piece by angle.
int BendSearchVisitor::FollowStep(const Entity3d& v) {
    const ToleranceSet& tol = Tol();
    auto* probe = static_cast<ContourProbe*>(probe_);
    if (!probe) return 0;
    if (IsArcType(v.Type())) {
        if (probe->Element == 0) return 0;
        // A Direction of 2 or -2 marks a first element that is loaded but not yet used. Halving it
        // uses that element without moving on.
        if (probe->Direction == 2 || probe->Direction == -2) {
            // The first element was loaded already.
            probe->Direction /= 2;
        } else if (probe->Figure.Index() != 0 && !MoveProbe(*probe)) {
            return 0;
        }
        const Entity3d& q = probe->Entity;
        if (q.Type() != v.Type() || !q.EndPoint()) return 0;
        const CylPoint cq(Local(*q.EndPoint())), cv(Local(*v.EndPoint()));
        return (tol.EqualAngle(cq.Theta(), cv.Theta()) && tol.IsEqual(cq.Z(), cv.Z()) &&
                tol.EqualCoord(std::fabs(cq.R() - cv.R()), probe->Offset))
                   ? 2
                   : 0;
    }
    // A line of the walked face against the followed face.
    const double slack = tol.Coord() + tol.Bulge();
    for (int guard = 0; guard < 100000; ++guard) {
        // Advance is set when the followed line is used up. It is 0 while that line reaches beyond
        // the walked one and has to serve the next line as well.
        if (probe->Advance) {
            if (probe->Figure.Table() == 1 || probe->Figure.Index() == 0 || probe->Element == 0) return 0;
            if (probe->Direction == 2 || probe->Direction == -2)
                probe->Direction /= 2;
            else if (!MoveProbe(*probe))
                return 0;
        }
        const Entity3d& q = probe->Entity;
        if (q.Type() != kLine || !q.EndPoint()) return 0;
        const CylPoint cv(Local(*v.EndPoint())), cq(Local(*q.EndPoint()));
        const double ta = tol.Angle();
        if (cq.Theta() > cv.Theta() + ta) {
            probe->Advance = 0;
            // Carries the end across the sheet: the smaller radius gets the offset added, the
            // larger one has it taken off. With radii 3 and 5 and an offset of 2, 3 becomes 5 and
            // 5 becomes 3.
            const double r = cv.R() <= cq.R() ? cv.R() + probe->Offset : cv.R() - probe->Offset;
            const Point3d other = CylPoint(r, cv.Theta(), cv.Z()).ToCartesian();
            return CylPoint(other).DistanceTo(q.ToLocal(frame_.get())) <= slack ? 2 : 0;
        }
        if (cq.Theta() >= cv.Theta() - ta) {
            return (tol.EqualCoord(std::fabs(cv.R() - cq.R()), probe->Offset) && tol.EqualCoord(cq.Z(), cv.Z())) ? 2
                                                                                                             : 0;
        }
        // The followed line ends short of the walked one. Its end must lie on the walked line, and
        // the next round loads the following element for the same line.
        probe->Advance = 1;
        const double r = cq.R() <= cv.R() ? cq.R() + probe->Offset : cq.R() - probe->Offset;
        const Point3d onV = CylPoint(r, cq.Theta(), cq.Z()).ToCartesian();
        if (CylPoint(onV).DistanceTo(v.ToLocal(frame_.get())) > slack) return 0;
    }
    return 0;
}

// Returns 1 for faces that match in the same sense, -1 for the opposite sense and 0 for no match.
// Without a found face it asks whether ref lies round the current axis.
int BendSearchVisitor::CompareFaces(EntityRef ref) {
    const ToleranceSet& tol = Tol();
    if (!db_ || !frame_) return 0;
    if (found_.Index() == 0) {
        if (ref.Table() == 1) {
            ElementHandle h(db_, ref.Id());
            if (h.Id() <= 0) return 0;
            if (h.Buffer().Type() < 2) return 1;
            Entity3d e;
            if (!h.GetEntity(&e, ref.Flag())) return 0;
            if ((IsArcType(e.Type()) || e.Type() == kCircle) && e.Center() &&
                !tol.EqualCoord(frame_->AxisDistance(*e.Center(), Space::XY_PLANE), 0.0))
                return 0;
            if (!e.Direction()) return 0;
            return tol.Parallel3d(*e.Direction(), axis_);
        }
        Entity3d e;
        if (!ReadFirstLast(ref.Id(), false, nullptr, nullptr, &e) || !e.StartPoint()) return 0;
        const double r = Hypot2(Local(*e.StartPoint()));
        // A separate visitor takes the radius of this contour, so the target of the present object
        // is not disturbed.
        BendSearchVisitor other(db_);
        const Vector3d a = axis_;
        const Point3d o = origin_;
        other.SetTarget(r, &a, &o, nullptr);
        return other.IsOnSurface(ref) ? 1 : 0;
    }
    // Elements below are read unreversed, so differing flags are accounted for here. Flags 0 and 1
    // with contours matched in reverse give -1 * -1 = 1.
    const int s = found_.Flag() == ref.Flag() ? 1 : -1;
    if (found_.Table() == 1 && ref.Table() == 1) {
        Entity3d e1, e2;
        ElementHandle h1(db_, found_.Id());
        ElementHandle h2(db_, ref.Id());
        if (h1.Id() <= 0 || h2.Id() <= 0 || !h1.GetEntity(&e1, 0) || !h2.GetEntity(&e2, 0)) return 0;
        if (e1.Type() != e2.Type() || e1.Type() == 0) return 0;
        const CylPoint c1(Local(e1.PointAt(0.5))), c2(Local(e2.PointAt(0.5)));
        const CylPoint a(Local(*e1.StartPoint())), b(Local(*e2.StartPoint()));
        // Angles are multiplied by the larger radius to compare them as lengths. On radius 100 a
        // difference of 0.001 radians counts as 0.1.
        const double rho = std::max(c1.R(), c2.R());
        const bool arcLike = IsArcType(e1.Type()) || e1.Type() == kCircle;
        const bool point = e1.Type() == 1;
        auto parallelEither = [&]() { return e2.Direction() && e1.IsParallel(e2.Direction(), 0); };
        // A middle point on the axis has no meaningful angle, so such elements are compared by
        // length, height and direction instead.
        if (tol.IsEqual(c1.R(), 0.0) || tol.IsEqual(c2.R(), 0.0)) {
            if (arcLike) return 0;
            if (!tol.IsEqual(e1.Length(), e2.Length()) || !tol.IsEqual(c1.Z(), c2.Z())) return 0;
            if (!point && !parallelEither()) return 0;
            if (tol.IsEqual(a.Z(), b.Z())) return s;
            return point ? 0 : -s;
        }
        if (!tol.IsEqual(rho * c1.Theta(), rho * c2.Theta()) || !tol.IsEqual(c1.Z(), c2.Z())) return 0;
        if (!point && !parallelEither()) return 0;
        // Arcs with matching middles run the same way if their starts share an angle, and opposite
        // ways if not.
        if (arcLike) return tol.EqualAngle(a.Theta(), b.Theta()) ? s : -s;
        if (!tol.IsEqual(e1.Length(), e2.Length())) return 0;
        if (tol.IsEqual(a.Z(), b.Z())) return s;
        return point ? 0 : -s;
    }
    // The probe belongs to this call, so probe_ is set back to null on every way out.
    auto probe = std::make_unique<ContourProbe>();
    probe_ = probe.get();
    auto walk = [&](std::int32_t figure) {
        Reset(3);
        mode_ = 2;
        const EntityRef f(EntityRef::Kind::Figure, figure, 0);
        return db_->WalkFigure(this, f, f, 0, 0) != 0;
    };
    int d = 0;
    bool ok = false;
    if (found_.Table() == 1) {
        ElementHandle h(db_, found_.Id());
        Entity3d e1;
        if (h.Id() <= 0 || !h.GetEntity(&e1, 0)) {
            probe_ = nullptr;
            return 0;
        }
        d = MatchContourEnds(e1, e1, ref.Id(), &probe->Flag, &probe->Element, &probe->Entity, &probe->Offset);
        if (d == 0) {
            probe_ = nullptr;
            return 0;
        }
        // MatchContourEnds has put the contour's element into the probe. The contour is the one
        // walked here, so the single element replaces it, read in the sense that matched. Figure
        // stays empty, which keeps FollowStep from moving on.
        h.GetEntity(&probe->Entity, d == -1 ? 1 : 0);
        probe->Advance = 0;
        probe->Direction = d;
        ok = walk(ref.Id());
    } else if (ref.Table() == 1) {
        ElementHandle h(db_, ref.Id());
        if (h.Id() <= 0 || !h.GetEntity(&probe->Entity, 0)) {
            probe_ = nullptr;
            return 0;
        }
        // The probe already holds the element to compare with, so the contour's element goes to
        // scratch variables and just the offset is kept.
        int scratchDir = 0;
        std::int32_t scratchEl = 0;
        Entity3d scratch;
        const Entity3d e2 = probe->Entity;
        d = MatchContourEnds(e2, e2, found_.Id(), &scratchDir, &scratchEl, &scratch, &probe->Offset);
        if (d == 0) {
            probe_ = nullptr;
            return 0;
        }
        if (d == -1) h.GetEntity(&probe->Entity, 1);
        probe->Advance = 0;
        probe->Direction = d;
        // FollowStep refuses arcs while Element is 0, so the single element's id is filled in.
        probe->Element = ref.Id();
        ok = walk(found_.Id());
    } else {
        Entity3d g, hEnd;
        if (!ReadFirstLast(found_.Id(), false, nullptr, nullptr, &g) ||
            !ReadFirstLast(found_.Id(), true, nullptr, nullptr, &hEnd)) {
            probe_ = nullptr;
            return 0;
        }
        d = MatchContourEnds(g, hEnd, ref.Id(), &probe->Flag, &probe->Element, &probe->Entity, &probe->Offset);
        if (d == 0) {
            probe_ = nullptr;
            return 0;
        }
        probe->Figure = EntityRef(EntityRef::Kind::Figure, ref.Id(), 0);
        probe->Advance = 1;
        // Twice the sense marks the loaded first element as unused; together with Advance it makes
        // the first step take that element as it is.
        probe->Direction = 2 * d;
        ok = walk(found_.Id());
        if (ok) {
            // The other contour must end where this one does.
            if (probe->Direction == 2 || probe->Direction == -2) probe->Direction /= 2;
            // Here a failed move is the good outcome: the followed contour has nothing left. If it
            // moves, that contour is longer than the walked one and the faces differ.
            if (MoveProbe(*probe)) ok = false;
        }
    }
    probe_ = nullptr;
    return ok ? d * s : 0;
}

// Measures how far the cylinder's near side is from a plane parallel to its axis, signed by the
// side on which the axis lies. An axis at -7 with radius 5 gives -2, and one at 7 gives 2.
int BendSearchVisitor::PlaneOffset(const Space& plane, double* offset) {
    const ToleranceSet& tol = Tol();
    const Point3d o = plane.ToLocal(origin_);
    if (!tol.Perpendicular3d(axis_, plane.ZAxis())) return 0;
    if (offset) {
        *offset = tol.LessOrEqual(o.z(), 0.0) ? o.z() + distance_ : o.z() - distance_;
        return 1;
    }
    // Without an offset to fill, the question becomes whether the cylinder touches the plane.
    return tol.EqualCoord(std::fabs(o.z()), distance_) ? 1 : 0;
}
