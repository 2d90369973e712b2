// ModelWalker: crossings of a query line with the walked contours, the
// containment test of a point and of a contour, and the crossing-parity probe.
//
// Every element is tested in the frame of the query line (origin at its start,
// x along it), so the line is the x axis there. The element is cut into
// pieces at the points where it meets the axis; each piece lies on one side.
// A point on the axis is a crossing when the pieces before and after it lie
// on opposite sides, so a vertex on the line is decided once, at the element
// that starts there, against the side the previous element arrived from, and
// a loop's own start vertex at its last element.
#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include "apps/sheetsolver/model/LineCrossing.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/ToleranceSet.h"

int LineCrossing2d::SetLine(const Entity2d& l, int rayFlag) {
    if (l.Type() != Entity2d::LINE || !l.StartPoint() || !l.EndPoint()) return 0;
    line = l;
    const Point2d o = *l.StartPoint();
    const Vector2d d(l.EndPoint()->x() - o.x(), l.EndPoint()->y() - o.y());
    frame.Define(&o, &d);
    intersector.SetReference(&line);
    ray = rayFlag;
    hits = 0;
    firstSide = 0;
    return 1;
}

int LineCrossing3d::SetLine(const Entity3d& l, const Space& plane, int rayFlag) {
    if (l.Type() != Entity3d::LINE || !l.StartPoint() || !l.EndPoint()) return 0;
    line = l;
    const Point3d o = *l.StartPoint();
    const Vector3d d(l.EndPoint()->x() - o.x(), l.EndPoint()->y() - o.y(), l.EndPoint()->z() - o.z());
    const Vector3d z = plane.ZAxis();
    // The x axis is the line's direction within the plane.
    const double dz = d.x() * z.x() + d.y() * z.y() + d.z() * z.z();
    const Vector3d x(d.x() - dz * z.x(), d.y() - dz * z.y(), d.z() - dz * z.z());
    if (x.x() * x.x() + x.y() * x.y() + x.z() * x.z() == 0) return 0;
    frame.Define(&o, &z, &x);
    intersector.SetReference(&line);
    ray = rayFlag;
    hits = 0;
    firstSide = 0;
    return 1;
}

namespace {

const double kTwoPi = 6.283185307179586;

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The element in the line's frame: a segment or an arc as a function of t in [0, 1].
struct Piece {
    bool arc = false;
    Point2d s, e, c;
    double r = 0, a0 = 0, sweep = 0;
    Point2d At(double t) const {
        if (!arc) return Point2d(s.x() + t * (e.x() - s.x()), s.y() + t * (e.y() - s.y()));
        const double a = a0 + t * sweep;
        return Point2d(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
};

// Point code in the line's frame: 0 on the line, +-1 ahead of its start, +-2 behind.
int Code(const Point2d& q, double tol) {
    if (std::fabs(q.y()) < tol) return 0;
    const int m = q.x() > -tol ? 1 : 2;
    return q.y() < 0 ? -m : m;
}

double Dist(const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Distance of the frame's origin from the element.
double OriginDistance(const Piece& p) {
    const Point2d o(0, 0);
    if (!p.arc) {
        const double dx = p.e.x() - p.s.x(), dy = p.e.y() - p.s.y();
        const double l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? -(p.s.x() * dx + p.s.y() * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return Dist(p.At(t), o);
    }
    const double a = std::atan2(-p.c.y(), -p.c.x());
    double phi = (a - p.a0) * (p.sweep < 0 ? -1 : 1);
    phi = std::fmod(phi, kTwoPi);
    if (phi < 0) phi += kTwoPi;
    if (phi <= std::fabs(p.sweep)) return std::fabs(Dist(p.c, o) - p.r);
    return std::min(Dist(p.s, o), Dist(p.e, o));
}

struct StepFields {
    std::int32_t& firstSide;
    std::int32_t ray;
    std::int32_t& hits;
    std::uint32_t& firstElement;
    std::int32_t& lastSide;
    std::int32_t& lastCode;
};

using Reporter = std::function<int(std::uint32_t element, const Point2d& local, int side)>;

// The crossing step of one element given in the line's frame; 0 stops the walk.
int Step(const Entity2d& local, std::uint32_t id, int state, int halt, StepFields f, const Reporter& report) {
    const int type = local.Type();
    if (type != Entity2d::LINE && !Entity2d::IsArc(type)) return 1;
    if (!local.StartPoint() || !local.EndPoint()) return 1;
    const double tol = CurrentToleranceSet().Coord();
    Piece p;
    p.s = *local.StartPoint();
    p.e = *local.EndPoint();
    if (Entity2d::IsArc(type)) {
        if (!local.Center()) return 1;
        p.arc = true;
        p.c = *local.Center();
        p.r = Dist(p.c, p.s);
        p.a0 = std::atan2(p.s.y() - p.c.y(), p.s.x() - p.c.x());
        p.sweep = local.Angle();
        if (std::fabs(p.sweep) < 1e-12 || type == Entity2d::CIRCLE) p.sweep = p.sweep < 0 ? -kTwoPi : kTwoPi;
    }
    if (halt && OriginDistance(p) < tol) {
        f.hits = 0;
        return 0;
    }
    const int c0 = Code(p.s, tol), c1 = Code(p.e, tol);
    int before;  // side the contour arrives at the element's start from; 0 unknown
    // State 4: the loop's only element (a whole circle), its first and its
    // last at once.
    const bool lastOfLoop = state == 3 || state == 4;
    if (state == 1 || state == 4) {
        f.firstSide = 0;
        if (c0 == 0) {
            f.firstElement = id;
            before = 0;
        } else {
            before = Sign(c0);
        }
    } else {
        before = f.lastSide;
    }
    // Where the element meets the line strictly inside, as parameters.
    std::vector<double> cuts;
    if (!p.arc) {
        if (c0 != 0 && c1 != 0 && Sign(c0) != Sign(c1)) cuts.push_back(p.s.y() / (p.s.y() - p.e.y()));
    } else if (std::fabs(p.c.y()) < p.r - tol) {
        const double b = std::asin(std::clamp(-p.c.y() / p.r, -1.0, 1.0));
        for (double a : {b, M_PI - b}) {
            double phi = (a - p.a0) * (p.sweep < 0 ? -1 : 1);
            phi = std::fmod(phi, kTwoPi);
            if (phi < 0) phi += kTwoPi;
            const double t = phi / std::fabs(p.sweep);
            if (t <= 0 || t >= 1) continue;
            const Point2d q = p.At(t);
            if (Dist(q, p.s) < tol || Dist(q, p.e) < tol) continue;
            cuts.push_back(t);
        }
        std::sort(cuts.begin(), cuts.end());
    }
    std::vector<double> ts{0.0};
    ts.insert(ts.end(), cuts.begin(), cuts.end());
    ts.push_back(1.0);
    auto pieceSide = [&](std::size_t k) {  // side of the piece from ts[k] to ts[k + 1]
        if (k == 0 && c0 != 0) return Sign(c0);
        if (k + 2 == ts.size() && c1 != 0) return Sign(c1);
        const double y = p.At((ts[k] + ts[k + 1]) / 2).y();
        return std::fabs(y) < tol ? 0 : Sign(y);
    };
    auto counted = [&](const Point2d& q) { return !(f.ray && q.x() < -tol); };
    auto cross = [&](std::uint32_t element, const Point2d& q, int side) {
        ++f.hits;
        return report(element, q, side);
    };
    // The start vertex (when it lies on the line) and the cuts inside.
    for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
        const int after = pieceSide(k);
        if (after == 0) continue;
        if (k > 0 || c0 == 0) {
            const Point2d on((k == 0 ? p.s : p.At(ts[k])).x(), 0.0);
            if (before == 0) {
                // The loop began on the line and leaves it here.
                if (f.firstSide == 0) f.firstSide = after;
            } else if (after != before && counted(on) && !cross(id, on, after)) {
                f.lastSide = after;
                f.lastCode = c1;
                return 0;
            }
        }
        before = after;
    }
    f.lastCode = c1;
    f.lastSide = before;
    // The loop's start vertex, decided at its last element against the side it left on.
    if (lastOfLoop && c1 == 0 && f.firstSide != 0 && before != 0 && before != f.firstSide) {
        const Point2d on(p.e.x(), 0.0);
        if (counted(on) && !cross(f.firstElement, on, before)) return 0;
    }
    return 1;
}

}  // namespace

int ModelWalker::CrossStep2d(std::uint32_t element, LineCrossing2d* block, ModelVisitor* nested, int state,
                             int halt) {
    if (!block) return 1;
    const Entity2d local = block->pending.ToLocal(&block->frame);
    StepFields f{block->firstSide, block->ray, block->hits, block->firstElement, wordA_, wordB_};
    const Reporter report = [&](std::uint32_t id, const Point2d& q, int side) {
        if (!nested) return 1;
        const Point3d at(block->frame.ToGlobal(q));
        if (nested->VisitIntersection(db_, static_cast<std::int32_t>(id), &at, side) != 0) return 1;
        nestedStopped_ = true;
        return 0;
    };
    return Step(local, element, state, halt, f, report);
}

int ModelWalker::CrossStep3d(std::uint32_t element, LineCrossing3d* block, ModelVisitor* nested, int state,
                             int halt) {
    if (!block) return 1;
    const Entity2d local = block->pending.ToLocal(&block->frame).ToEntity2d(nullptr);
    StepFields f{block->firstSide, block->ray, block->hits, block->firstElement, wordA_, wordB_};
    const Reporter report = [&](std::uint32_t id, const Point2d& q, int side) {
        if (!nested) return 1;
        const Point3d at = block->frame.ToGlobal(Point3d(q.x(), 0.0, 0.0));
        if (nested->VisitIntersection(db_, static_cast<std::int32_t>(id), &at, side) != 0) return 1;
        nestedStopped_ = true;
        return 0;
    };
    return Step(local, element, state, halt, f, report);
}

int ModelWalker::PendingStep(int state) {
    const int halt = operation_ == kPointInContour ? 1 : 0;
    if (db_->Mode() == 8)
        return CrossStep3d(pendingElement_, static_cast<LineCrossing3d*>(work_), nested_, state, halt);
    return CrossStep2d(pendingElement_, static_cast<LineCrossing2d*>(work_), nested_, state, halt);
}

int ModelWalker::CrossingElement(std::int32_t id, void* entity) {
    if (!work_) return 0;
    if (pendingElement_) {
        if (!PendingStep(crossState_)) {
            SetState(0);
            return 0;
        }
        if (crossState_ == 1) crossState_ = 2;
    } else {
        crossState_ = 1;
    }
    const bool first = pendingElement_ == 0;
    if (db_->Mode() == 8) {
        auto* block = static_cast<LineCrossing3d*>(work_);
        if (entity) block->pending = *static_cast<const Entity3d*>(entity);
        if (operation_ == kProbe && first && !probeMade_) MakeProbe(block->pending);
    } else {
        auto* block = static_cast<LineCrossing2d*>(work_);
        if (entity) block->pending = *static_cast<const Entity2d*>(entity);
        if (operation_ == kProbe && first && !probeMade_) MakeProbe2d(block->pending);
    }
    pendingElement_ = static_cast<std::uint32_t>(id);
    return 2;
}

int ModelWalker::CrossingFigureEnd(int closed) {
    if (!closed || crossState_ == 3) return 2;
    // A loop of one element: that element is its first as well as its last.
    const int last = crossState_ == 1 ? 4 : 3;
    crossState_ = 3;
    const int ok = pendingElement_ ? PendingStep(last) : 1;
    pendingElement_ = 0;
    if (!ok) {
        SetState(0);
        return 0;
    }
    return 2;
}

int ModelWalker::RunCrossingWalk(EntityRef from, EntityRef to, int mode, void* block) {
    ModelVisitor* keep = db_->WalkVisitor();
    wordA_ = 0;
    wordB_ = 0;
    pendingElement_ = 0;
    crossState_ = 1;
    probeMade_ = false;
    nestedStopped_ = false;
    work_ = block;
    db_->SaveCursor(cursor_);
    const int walked = db_->WalkFigure(this, from, to, mode, 0);
    int ok = walked;
    if (walked && GetState() != 0 && crossState_ != 3 && pendingElement_) {
        const int last = crossState_ == 1 ? 4 : 3;
        crossState_ = 3;
        if (!PendingStep(last)) {
            SetState(0);
            ok = 0;
        }
        pendingElement_ = 0;
    }
    work_ = nullptr;
    db_->SetWalkVisitor(keep);
    return ok;
}

int ModelWalker::IntersectLine2d(ModelVisitor* nested, const EntityRef* from, const EntityRef* to,
                                 const Entity2d* line, int ray) {
    if (!from || !to || from->Table() == 4 || to->Table() == 4 || db_->Mode() == 8 || !line) return 0;
    LineCrossing2d block;
    if (!block.SetLine(*line, ray)) return 0;
    operation_ = kIntersect;
    Reset(15);
    toRef_ = *to;
    nested_ = nested;
    const int walked = RunCrossingWalk(*from, *to, 2, &block);
    nested_ = nullptr;
    // A nested visitor that stopped the walk on purpose still counts as done.
    return walked || nestedStopped_ ? 1 : 0;
}

int ModelWalker::IntersectLine3d(ModelVisitor* nested, const EntityRef* from, const EntityRef* to,
                                 const Space* plane, const Entity3d* line, int ray) {
    if (!from || !to || from->Table() == 4 || to->Table() == 4 || db_->Mode() == 4 || !line || !plane) return 0;
    LineCrossing3d block;
    if (!block.SetLine(*line, *plane, ray)) return 0;
    operation_ = kIntersect;
    Reset(15);
    toRef_ = *to;
    nested_ = nested;
    const int walked = RunCrossingWalk(*from, *to, 2, &block);
    nested_ = nullptr;
    return walked || nestedStopped_ ? 1 : 0;
}

int ModelWalker::IntersectFlangeLine2d(ModelVisitor* nested, std::int32_t flange, const Entity2d* line, int ray) {
    if (flange == 0) return 0;
    db_->SaveCursor(cursor_);
    FlangeHandle h(db_, flange);
    if (h.RawId() <= 0) return 0;
    const EntityRef first = h.Buffer().FirstFigure(), last = h.Buffer().LastFigure();
    h.Release(0);
    return IntersectLine2d(nested, &first, &last, line, ray);
}

int ModelWalker::IntersectFlangeLine3d(ModelVisitor* nested, std::int32_t flange, const Space* plane,
                                       const Entity3d* line, int ray) {
    if (flange == 0) return 0;
    db_->SaveCursor(cursor_);
    FlangeHandle h(db_, flange);
    if (h.RawId() <= 0) return 0;
    const EntityRef first = h.Buffer().FirstFigure(), last = h.Buffer().LastFigure();
    h.Release(0);
    return IntersectLine3d(nested, &first, &last, plane, line, ray);
}

// --- containment ------------------------------------------------------------------

int ModelWalker::PointInContour2d(const Point2d& point, EntityRef figure) {
    if (figure.Table() != 2 || db_->Mode() == 8) return 0;
    LineCrossing2d block;
    Entity2d ray;
    ray.SetLine(point, Point2d(point.x() + 1, point.y()));
    block.SetLine(ray, 1);
    operation_ = kPointInContour;
    Reset(15);
    nested_ = nullptr;
    const EntityRef f(2, figure.Id(), 0);
    toRef_ = EntityRef(3, figure.Id(), 0);
    if (!RunCrossingWalk(f, f, 0, &block)) SetState(0);
    return block.hits % 2 == 1 ? 1 : 0;
}

int ModelWalker::PointInContour3d(const Point3d& point, const Space& space, EntityRef figure) {
    if (figure.Table() != 2 || db_->Mode() != 8) return 0;
    LineCrossing3d block;
    const Vector3d x = space.XAxis();
    Entity3d ray;
    ray.SetLine(point, Point3d(point.x() + x.x(), point.y() + x.y(), point.z() + x.z()));
    if (!block.SetLine(ray, space, 1)) return 0;
    operation_ = kPointInContour;
    Reset(15);
    nested_ = nullptr;
    const EntityRef f(2, figure.Id(), 0);
    toRef_ = EntityRef(3, figure.Id(), 0);
    if (!RunCrossingWalk(f, f, 0, &block)) SetState(0);
    return block.hits % 2 == 1 ? 1 : 0;
}

namespace {
// The start of the inner contour's first element, then its end and the ends
// of the next ones while a test stays undecided (the point lay on the outer
// contour). The first element's own end is tested too: a circle is two
// halves, and the second one's end is the first one's start again, so a
// circle starting on the outer contour was never decided and was read as
// lying outside. A circle kept as one element (as a cut copies it) has
// only that one point at its ends, so its middle is tested next.
template <class Test, class Entity>
int ContourTest(ModelDb* db, EntityRef inner, ModelWalker* w, const Test& test, Entity*) {
    ModelCursor temp(1);
    int dir = 0;
    std::int32_t el = db->ContourFirst(inner.Id(), &dir, &temp);
    if (!el) return 0;
    Entity e;
    ElementHandle h(db, el);
    int got = 0;
    if constexpr (std::is_same_v<Entity, Entity2d>)
        got = h.GetEntity2d(&e, 0);
    else
        got = h.GetEntity(&e, 0);
    h.Release(0);
    if (!got || !e.StartPoint()) return 0;
    int result = test(*e.StartPoint());
    if (w->GetState() == 0 && e.EndPoint()) result = test(*e.EndPoint());
    // A circle kept as one element ends where it starts: its far side.
    if (w->GetState() == 0 && e.Type() == Entity::CIRCLE && e.Center()) result = test(e.PointAt(0.5));
    for (int guard = 0; w->GetState() == 0 && guard < 65536; ++guard) {
        el = db->ContourNext(inner.Id(), el, &dir, &temp);
        if (!el) break;
        ElementHandle n(db, el);
        if constexpr (std::is_same_v<Entity, Entity2d>)
            got = n.GetEntity2d(&e, 0);
        else
            got = n.GetEntity(&e, 0);
        n.Release(0);
        if (!got || !e.EndPoint()) break;
        result = test(*e.EndPoint());
    }
    return result;
}
}  // namespace

int ModelWalker::ContourInContour2d(EntityRef outer, EntityRef inner) {
    if (outer.Table() == 4 || inner.Table() == 4 || db_->Mode() == 8) return 0;
    db_->SaveCursor(cursor_);
    return ContourTest(
        db_, inner, this, [&](const Point2d& p) { return PointInContour2d(p, outer); },
        static_cast<Entity2d*>(nullptr));
}

int ModelWalker::ContourInContour3d(const Space& space, EntityRef outer, EntityRef inner) {
    if (outer.Table() == 4 || inner.Table() == 4 || db_->Mode() == 4) return 0;
    db_->SaveCursor(cursor_);
    return ContourTest(
        db_, inner, this, [&](const Point3d& p) { return PointInContour3d(p, space, outer); },
        static_cast<Entity3d*>(nullptr));
}

// --- crossing-parity probe --------------------------------------------------------

void ModelWalker::MakeProbe2d(const Entity2d& e) {
    auto* block = static_cast<LineCrossing2d*>(work_);
    if (!block || !e.StartPoint() || !e.EndPoint()) return;
    const Point2d s = *e.StartPoint(), t = *e.EndPoint();
    Point2d p;
    Vector2d d;
    if (e.Type() == Entity2d::LINE) {
        p = Point2d((s.x() + t.x()) / 2, (s.y() + t.y()) / 2);
        d = Vector2d(t.x() - s.x(), t.y() - s.y());
    } else if (e.Type() == Entity2d::CIRCLE && e.Center()) {
        // A circle's chord is empty: probe towards its centre, turned like a line's.
        p = t;
        d = Vector2d(e.Center()->x() - t.x(), e.Center()->y() - t.y());
    } else {
        p = t;
        d = Vector2d(t.x() - s.x(), t.y() - s.y());
    }
    const Vector2d n = d.Perpendicular();
    Entity2d ray;
    if (!ray.SetLine(p, Point2d(p.x() + n.x(), p.y() + n.y()))) return;
    block->SetLine(ray, 1);
    probeMade_ = true;
}

void ModelWalker::MakeProbe(const Entity3d& e) {
    auto* block = static_cast<LineCrossing3d*>(work_);
    if (!block || !e.StartPoint() || !e.EndPoint()) return;
    const Point3d s = *e.StartPoint(), t = *e.EndPoint();
    Point3d p;
    Vector3d d;
    if (e.Type() == Entity3d::LINE) {
        p = Point3d((s.x() + t.x()) / 2, (s.y() + t.y()) / 2, (s.z() + t.z()) / 2);
        d = Vector3d(t.x() - s.x(), t.y() - s.y(), t.z() - s.z());
    } else if (e.Type() == Entity3d::CIRCLE && e.Center()) {
        p = t;
        d = Vector3d(e.Center()->x() - t.x(), e.Center()->y() - t.y(), e.Center()->z() - t.z());
    } else {
        p = t;
        d = Vector3d(t.x() - s.x(), t.y() - s.y(), t.z() - s.z());
    }
    const Space plane = block->frame;
    const Vector3d n = Cross3d(d, plane.ZAxis());
    Entity3d ray;
    if (!ray.SetLine(p, Point3d(p.x() + n.x(), p.y() + n.y(), p.z() + n.z()))) return;
    block->SetLine(ray, plane, 1);
    probeMade_ = true;
}

int ModelWalker::ProbeFigure2d(EntityRef figure) {
    if (figure.Table() != 2 || db_->Mode() == 8) return 0;
    LineCrossing2d block;
    operation_ = kProbe;
    Reset(15);
    nested_ = nullptr;
    const EntityRef f(2, figure.Id(), 0);
    toRef_ = EntityRef(3, figure.Id(), 0);
    RunCrossingWalk(f, f, 0, &block);
    return block.hits % 2 == 1 ? 1 : 0;
}

int ModelWalker::ProbeFigure(const Space& space, EntityRef figure) {
    if (figure.Table() != 2 || db_->Mode() != 8) return 0;
    LineCrossing3d block;
    block.frame = space;
    operation_ = kProbe;
    Reset(15);
    nested_ = nullptr;
    const EntityRef f(2, figure.Id(), 0);
    toRef_ = EntityRef(3, figure.Id(), 0);
    RunCrossingWalk(f, f, 0, &block);
    return block.hits % 2 == 1 ? 1 : 0;
}
