/*
 * Decides whether two sides, each a single element or a figure, have the same shape up to one
 * translation; the sign of the result gives the sense, and 0 means no match. With a figure
 * involved, Match() gets shift and running order from FirstMatchingEnd(), then has the database
 * walk one side while VisitElement() compares its elements with the current one of the other side,
 * which Advance() moves on. The step and order fields carry the state between visits, so they must
 * be set before a walk starts. Further queries build on Match() or on straight chords between side
 * ends.
 */
#include "apps/sheetsolver/checking/ContourMatcher.h"

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }
bool IsCurve(int type) { return type == Entity3d::LINE || Entity3d::IsArc(type); }

Entity3d Reversed(const Entity3d& e) {
    Entity3d r;
    if (e.Type() == Entity3d::LINE) {
        r.SetLine(*e.EndPoint(), *e.StartPoint());
    } else if (Entity3d::IsArc(e.Type())) {
        r.SetArcByAxis(*e.EndPoint(), *e.Center(), *e.Direction() * -1.0);
    } else {
        r = e;
    }
    return r;
}

}  // namespace

ContourMatcher::ContourMatcher(::ModelDb* db, EntityRef reference) : db_(db), reference_(reference) {}

// Matches read elements in their stored sense: the direction flags enter
// the result only through its sign.
bool ContourMatcher::ReadElement(EntityRef ref, Entity3d* out, bool asRuns) {
    if (!db_ || ref.Table() != 1 || ref.Id() <= 0) return false;
    ElementHandle h(db_, ref.Id());
    const bool ok = h.GetEntity(out, asRuns ? ref.Flag() : 0) != 0;
    h.Release(0);
    return ok;
}

bool ContourMatcher::FigureEnd(std::int32_t figure, bool last, std::int32_t* id, int* dir, Entity3d* out,
                               ModelCursor* c) {
    int d = 2;
    const std::int32_t el = last ? db_->ContourLast(figure, &d, c) : db_->ContourFirst(figure, &d, c);
    if (el <= 0) return false;
    if (id) *id = el;
    if (dir) *dir = d;
    return db_->GetEntity3d(out, d, c) != 0;
}

int ContourMatcher::FirstMatchingEnd(const Entity3d& first, const Entity3d& last, std::int32_t figure,
                                     Vector3d* shift) {
    const ToleranceSet& t = CurrentToleranceSet();
    Entity3d g1, g2;
    std::int32_t id1 = 0, id2 = 0;
    int d1 = 0, d2 = 0;
    ModelCursor c1(1), c2(1);
    if (!FigureEnd(figure, false, &id1, &d1, &g1, &c1) || !FigureEnd(figure, true, &id2, &d2, &g2, &c2)) return 0;
    if (!IsCurve(first.Type()) || !IsCurve(last.Type()) || !IsCurve(g1.Type()) || !IsCurve(g2.Type())) return 0;
    // Both outer ends must need the same translation. Take a first start (0,0,0) and a last end
    // (10,0,0): a figure from (0,5,0) to (10,5,0) gives (0,5,0) twice, so 1. Run the other way it
    // gives (10,5,0) and (-10,5,0) in the first case but (0,5,0) twice in the second, so -1.
    auto same = [&](const Vector3d& u1, const Vector3d& u2) { return t.EqualVectors3d(&u1, &u2) != 0; };
    if (t.Parallel3d(*first.Direction(), *g1.Direction()) != 0 || t.Parallel3d(*last.Direction(), *g2.Direction()) != 0) {
        const Vector3d u1 = V(*g1.StartPoint() - *first.StartPoint());
        const Vector3d u2 = V(*g2.EndPoint() - *last.EndPoint());
        if (same(u1, u2)) {
            *shift = u1;
            otherElement_ = id1;
            otherDirection_ = d1;
            otherGeometry_ = g1;
            return 1;
        }
    }
    if (t.Parallel3d(*first.Direction(), *g2.Direction()) != 0 || t.Parallel3d(*last.Direction(), *g1.Direction()) != 0) {
        // The figure runs the other way: its last element, run backwards,
        // pairs with the first.
        const Vector3d u1 = V(*g2.EndPoint() - *first.StartPoint());
        const Vector3d u2 = V(*g1.StartPoint() - *last.EndPoint());
        if (same(u1, u2)) {
            *shift = u1;
            otherElement_ = id2;
            otherDirection_ = d2;
            otherGeometry_ = Reversed(g2);
            return -1;
        }
    }
    return 0;
}

bool ContourMatcher::Advance() {
    // A single element has no successor, and an element id of 0 marks the figure as used up.
    if (otherIsElement_ || otherElement_ == 0) return false;
    int d = otherDirection_;
    const std::int32_t fig = otherFigure_.Id();
    const std::int32_t next = order_ > 0 ? db_->ContourNext(fig, otherElement_, &d, &cursor_)
                                         : db_->ContourPrevious(fig, otherElement_, &d, &cursor_);
    if (next <= 0) {
        otherElement_ = 0;
        return false;
    }
    otherElement_ = next;
    otherDirection_ = d;
    Entity3d e;
    if (!db_->GetEntity3d(&e, d, &cursor_)) return false;
    // On a backward walk each element is reversed too, so that its start and end follow the
    // direction of the walk.
    otherGeometry_ = order_ > 0 ? e : Reversed(e);
    return true;
}

int ContourMatcher::VisitElement(::ModelDb*, std::int32_t, ElementRecord*, void* entity, int) {
    if (!entity) return 0;
    const Entity3d& r = *static_cast<const Entity3d*>(entity);
    const ToleranceSet& t = CurrentToleranceSet();
    const double reach = t.Coord() + t.Bulge();
    // Points are passed over without using up anything of the other side.
    if (r.Type() == Entity3d::POINT) return 2;
    if (!IsCurve(r.Type())) return 0;
    if (step_) {
        // A set step_ means the previous pair ended together, so the other side must move on
        // first. An order_ of 2 or -2 marks the first such visit, where the other element is
        // already loaded; halving leaves the plain direction.
        if (order_ == 2 || order_ == -2) {
            order_ /= 2;
        } else if (!Advance()) {
            return 0;
        }
    }
    const Point3d rEnd = *r.EndPoint() + walkShift_;
    for (;;) {
        // A pair compared more often than the sides have elements is no match.
        if (++comparisons_ > maxComparisons_) return 0;
        const int o = otherGeometry_.Type();
        if (r.Type() == Entity3d::LINE && o == Entity3d::LINE) {
            if (t.Parallel3d(*r.Direction(), *otherGeometry_.Direction()) == 0) return 0;
            lastPoint_ = *otherGeometry_.EndPoint();
            if (t.Near3d(&rEnd, &lastPoint_)) {
                step_ = 1;
                return 2;
            }
            const Vector3d u = Unit3d(*r.Direction());
            // Lines may be split differently on the two sides. If this one ends at 4 and the other
            // at 10, the other is kept for the next visit; if this one ends at 10 and the other at
            // 4, the other side advances and is compared again.
            if (Dot3d(V(lastPoint_ - rEnd), u) > 0.0) {
                step_ = 0;  // the other element goes on beyond this one
                return 2;
            }
        } else if (r.Type() == Entity3d::LINE) {
            // A line passes against an arc when its end lies within the coordinate and bulge
            // tolerances of it, so a chain of short chords can stand for an arc.
            if (otherGeometry_.Distance(rEnd) > reach) return 0;
            lastPoint_ = *otherGeometry_.EndPoint();
            step_ = t.Near3d(&rEnd, &lastPoint_) ? 1 : 0;
            return 2;
        } else if (o == Entity3d::LINE) {
            // The other end is shifted back because this arc is still in its unshifted place.
            const Point3d back = *otherGeometry_.EndPoint() - walkShift_;
            if (r.Distance(back) > reach) return 0;
            lastPoint_ = *otherGeometry_.EndPoint();
            if (t.Near3d(&back, r.EndPoint())) {
                step_ = 1;
                return 2;
            }
        } else if (IsCurve(o)) {
            // Two arcs must agree in axis sense and in both ends; unlike lines, they are not
            // matched piecewise.
            if (t.Parallel3d(*r.Direction(), *otherGeometry_.Direction()) != 1) return 0;
            const Point3d rStart = *r.StartPoint() + walkShift_;
            if (!t.Near3d(&rStart, otherGeometry_.StartPoint()) || !t.Near3d(&rEnd, otherGeometry_.EndPoint())) return 0;
            lastPoint_ = *otherGeometry_.EndPoint();
            step_ = 1;
            return 2;
        } else {
            return 0;
        }
        // This element reaches beyond the other one: the other side moves on.
        if (!Advance()) return 0;
    }
}

int ContourMatcher::Match(EntityRef other, int perpendicular) {
    const ToleranceSet& t = CurrentToleranceSet();
    if (!db_ || reference_.Index() == 0 || other.Index() == 0) return 0;
    // Equal flags keep the sign of the match, different flags invert it.
    const int sign = reference_.Flag() == other.Flag() ? 1 : -1;
    const bool refElement = reference_.Table() == 1, otherElement = other.Table() == 1;
    shift_ = Vector3d(0, 0, 0);
    comparisons_ = 0;
    maxComparisons_ = 2 * db_->Count(1) + 4;
    if (refElement && otherElement) {
        Entity3d r, o;
        if (!ReadElement(reference_, &r) || !ReadElement(other, &o)) return 0;
        Vector3d s;
        const int m = o.MatchShifted(r, &s, perpendicular);
        if (m == 0) return 0;
        shift_ = s;
        return sign * m;
    }
    if (refElement) {
        // Element against figure: the figure is walked against the element.
        Entity3d r;
        if (!ReadElement(reference_, &r) || !IsCurve(r.Type())) return 0;
        Vector3d s;
        // The one element serves as both first and last, so its own two ends are tested against
        // the figure's.
        order_ = FirstMatchingEnd(r, r, other.Id(), &s);
        if (order_ == 0) return 0;
        if (perpendicular && !t.Perpendicular3d(s, r.TangentAt(r.StartPoint()))) return 0;
        shift_ = s;
        // The shift leads from the reference to the other side, but here the other side is the one
        // walked, so its elements are moved back.
        walkShift_ = s * -1.0;
        otherGeometry_ = order_ == 1 ? r : Reversed(r);
        otherIsElement_ = true;
        // The element is already loaded, so the first visit must not advance. A further curve
        // after the ends have met fails, as a single element cannot advance.
        step_ = 0;
        Reset(3);
        const EntityRef f(2, other.Id(), 0);
        if (!db_->WalkFigure(this, f, f, 0, 0)) return 0;
        // The last element of the figure must have reached the element's end.
        return step_ == 1 ? sign * order_ : 0;
    }
    if (otherElement) {
        Entity3d o;
        if (!ReadElement(other, &o) || !IsCurve(o.Type())) return 0;
        Vector3d s;
        const int order = FirstMatchingEnd(o, o, reference_.Id(), &s);
        if (order == 0) return 0;
        if (perpendicular && !t.Perpendicular3d(s, o.TangentAt(o.StartPoint()))) return 0;
        // FirstMatchingEnd() measured from the other side to the reference here, so the shift is
        // negated to lead from the reference again.
        shift_ = s * -1.0;
        walkShift_ = shift_;
        order_ = order;
        otherGeometry_ = order == -1 ? Reversed(o) : o;
        otherIsElement_ = true;
        step_ = 0;
        Reset(3);
        const EntityRef f(2, reference_.Id(), 0);
        if (!db_->WalkFigure(this, f, f, 0, 0)) return 0;
        return step_ == 1 ? sign * order : 0;
    }
    // Figure against figure.
    Entity3d e1, e2;
    ModelCursor c(1);
    if (!FigureEnd(reference_.Id(), false, nullptr, nullptr, &e1, &c) ||
        !FigureEnd(reference_.Id(), true, nullptr, nullptr, &e2, &c))
        return 0;
    Vector3d s;
    const int order = FirstMatchingEnd(e1, e2, other.Id(), &s);
    if (order == 0) return 0;
    if (perpendicular && !t.Perpendicular3d(s, e1.TangentAt(e1.StartPoint()))) return 0;
    shift_ = s;
    walkShift_ = s;
    otherFigure_ = EntityRef(2, other.Id(), 0);
    otherIsElement_ = false;
    step_ = 1;
    // The doubled order tells VisitElement() that the first pair is already loaded although step_
    // is 1.
    order_ = 2 * order;
    Reset(3);
    const EntityRef f(2, reference_.Id(), 0);
    if (!db_->WalkFigure(this, f, f, 0, 0)) return 0;
    if (order_ == 2 || order_ == -2) order_ /= 2;
    // Every element of the other side must have been used.
    if (Advance()) return 0;
    return sign * order;
}

int ContourMatcher::IsCoincident(EntityRef other) {
    const int m = Match(other, 0);
    if (m == 0) return 0;
    // The same shape is not enough: the shift must also vanish within tolerance before the sense
    // is passed on.
    return CurrentToleranceSet().EqualCoord(ShiftLength(), 0.0) ? m : 0;
}

bool ContourMatcher::Chord(EntityRef ref, Entity3d* out) {
    if (ref.Table() == 1) {
        Entity3d e;
        if (!ReadElement(ref, &e, true) || !e.StartPoint() || !e.EndPoint()) return false;
        out->SetLine(*e.StartPoint(), *e.EndPoint());
        return true;
    }
    Entity3d a, b;
    ModelCursor c(1);
    if (!FigureEnd(ref.Id(), false, nullptr, nullptr, &a, &c) || !FigureEnd(ref.Id(), true, nullptr, nullptr, &b, &c))
        return false;
    // A flagged figure runs from its first start to its last end, an unflagged one the other way.
    if (ref.Flag())
        out->SetLine(*a.StartPoint(), *b.EndPoint());
    else
        out->SetLine(*b.EndPoint(), *a.StartPoint());
    return true;
}

// An element gives its start tangent, a figure its full chord, not scaled to unit length. A zero
// vector comes back if the side cannot be read.
Vector3d ContourMatcher::SideDirection() {
    if (reference_.Table() == 1) {
        Entity3d e;
        if (!ReadElement(reference_, &e, true)) return Vector3d(0, 0, 0);
        return e.TangentAt(e.StartPoint());
    }
    Entity3d chord;
    if (!Chord(reference_, &chord) || !chord.StartPoint() || !chord.EndPoint()) return Vector3d(0, 0, 0);
    return V(*chord.EndPoint() - *chord.StartPoint());
}

// Gives 0 when either chord cannot be built, otherwise the result of EndMatch().
int ContourMatcher::ChordsMeet(EntityRef other) {
    Entity3d a, b;
    if (!Chord(reference_, &a) || !Chord(other, &b)) return 0;
    return a.EndMatch(&b);
}
