#include "apps/sheetsolver/fold/SplitLineVisitor.h"

#include <cmath>

#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/detail/ContourStep.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSubFlange = 10, kSubBend = 12, kWidth = 13, kBorOt = 14, kCutOt = 16, kContur = 18, kPolyL = 21;

double Tol() { return GlobalToleranceSet ? GlobalToleranceSet->Coord() : 0.001; }
double AngleTol() { return GlobalToleranceSet ? GlobalToleranceSet->Angle() : 1e-6; }

bool Same(const Point2d* a, const Point2d* b) {
    return a && b && std::hypot(a->x() - b->x(), a->y() - b->y()) < Tol();
}

Point2d Start(const Entity2d& e) { return e.StartPoint() ? *e.StartPoint() : Point2d(0, 0); }
Point2d End(const Entity2d& e) { return e.EndPoint() ? *e.EndPoint() : Start(e); }

// Local y of p in the frame of a line (origin its start, x along it).
double FrameY(const Entity2d& line, const Point2d& p) {
    const Point2d s = Start(line), t = End(line);
    const double dx = t.x() - s.x(), dy = t.y() - s.y();
    const double l = std::hypot(dx, dy);
    if (l == 0) return 0;
    return (dx * (p.y() - s.y()) - dy * (p.x() - s.x())) / l;
}

bool Structural(int type) {
    return type == kSubFlange || type == kSubBend || type == kBorOt || type == kCutOt || type == kContur;
}

double SweepOf(const Entity2d& e) {
    double a = e.Angle();
    if (e.Type() == Entity2d::CIRCLE && std::fabs(a) < 1e-12) a = 2 * kPi;
    return a;
}

}  // namespace

SplitLineVisitor::SplitLineVisitor(::ModelDb* model, FoldWorkSet* work, const Point2d* a, const Point2d* b,
                                   std::int32_t argA, std::int32_t argB, Entity2d* entity, ModelCursor* cursor,
                                   Mode mode)
    : model_(model),
      work_(work),
      mode_(mode),
      pointA_(a ? *a : Point2d(0, 0)),
      pointB_(b ? *b : Point2d(0, 0)),
      argA_(argA),
      argB_(argB),
      entity_(entity),
      cursor_(cursor) {}

ModelCursor* SplitLineVisitor::UseCursor() { return cursor_ ? cursor_ : model_->Cursor(); }

void SplitLineVisitor::Append(const Entity2d& e, int pointMode) {
    if (e.StartPoint() && e.Type() != Entity2d::POINT && Same(e.StartPoint(), e.EndPoint()) &&
        e.Type() == Entity2d::LINE)
        return;  // never a degenerate piece
    const std::int32_t made = model_->AddElement2d(e, pointMode, 1, UseCursor());
    if (!made || !copyOf_) return;
    // A copied bend line stays mated: its partner in the next piece now
    // names the copy (the element copied is replaced by it).
    int mode = 0;
    const std::int32_t partner = copyOf_->Partner(&mode);
    if (partner <= 0) return;
    {
        ElementHandle other(model_, partner);
        int back = 0;
        if (other.Id() <= 0 || other.Buffer().Partner(&back) != copyId_) return;
        other.Buffer().SetPartner(back, made);
    }
    {
        ElementHandle mine(model_, made);
        if (mine.Id() > 0) mine.Buffer().SetPartner(mode, partner);
    }
    ModelCursor* c = UseCursor();
    if (c->ElementId() == made || c->ElementId() == -made) c->GetElementBuffer()->SetPartner(mode, partner);
    // The element copied gives up the link (deleting it later must not
    // unmate the pair) but stays the bend line it is: a source that is no
    // target of the edit keeps its outline.
    const std::int32_t none = 0;
    {
        ElementHandle old(model_, copyId_);
        if (old.Id() > 0) old.Buffer().SetPartnerFields(nullptr, &none);
    }
    copyOf_->SetPartnerFields(nullptr, &none);
}

int SplitLineVisitor::VisitIntersection(::ModelDb* db, std::int32_t id, const Point3d* point, int) {
    if (!point) return 2;
    const Point2d p(point->x(), point->y());
    switch (mode_) {
    case Mode::CollectCrossings:
        if (work_) {
            work_->IndexList()->Append(&id);
            work_->PointList()->Append(&p);
        }
        break;
    case Mode::CollectUnmarked: {
        ElementHandle h(db, id);
        if (h.Id() <= 0 || h.Buffer().PointMode() != 0) break;
        if (argA_) h.Buffer().SetPointMode(1);
        if (work_) {
            work_->IndexList()->Append(&id);
            work_->PointList()->Append(&p);
        }
        break;
    }
    case Mode::ResetPointModes: {
        ElementHandle h(db, id);
        if (h.Id() > 0) h.Buffer().SetPointMode(0);
        break;
    }
    default: break;
    }
    return 2;
}

int SplitLineVisitor::MergeNeighbours(Entity2d* previous, const Entity2d& current, int state) {
    const int none = state == 2 ? 3 : 1;
    if (!previous || !Same(previous->EndPoint() ? previous->EndPoint() : previous->StartPoint(), current.StartPoint()))
        return none;
    if (previous->Type() == Entity2d::LINE && current.Type() == Entity2d::LINE) {
        if (toggle_ || done_) return none;
        const Point2d ps = Start(*previous), pe = End(*previous), ce = End(current), cs = Start(current);
        const Vector2d a(pe.x() - ps.x(), pe.y() - ps.y()), b(ce.x() - cs.x(), ce.y() - cs.y());
        if (a.x() * b.x() + a.y() * b.y() <= 0) return none;
        const double angle = std::fabs(std::atan2(a.x() * b.y() - a.y() * b.x(), a.x() * b.x() + a.y() * b.y()));
        pointA_ = Point2d(pointA_.x() + angle, pointA_.y());
        if (AngleTol() > pointA_.x()) {
            previous->SetLine(ps, ce);
            return 2;
        }
        return none;
    }
    const bool arcs = previous->Type() >= Entity2d::ARC_LP && previous->Type() <= Entity2d::ARC_EP &&
                      current.Type() >= Entity2d::ARC_LP && current.Type() <= Entity2d::ARC_EP;
    if (arcs && Same(previous->Center(), current.Center())) {
        const double s = SweepOf(*previous) + SweepOf(current);
        previous->SetArcByAngle(Start(*previous), *previous->Center(), s);
        return 2;
    }
    return none;
}

int SplitLineVisitor::Align(std::int32_t id, const Entity2d& line, int pointMode) {
    // The probe runs from the bend line's middle away from its piece (or
    // into it for the query).
    const Point2d s = Start(line), t = End(line);
    Vector2d n = Vector2d(t.x() - s.x(), t.y() - s.y()).Perpendicular();
    if (argB_ == 1) n = n * -1.0;
    const Point2d m((s.x() + t.x()) / 2, (s.y() + t.y()) / 2);
    Entity2d probe;
    probe.SetLine(m, Point2d(m.x() - n.x(), m.y() - n.y()));
    FoldWorkSet local(model_);
    FoldWorkSet* ws = work_ ? work_ : &local;
    ws->IndexList()->Clear();
    ws->PointList()->Clear();
    SplitLineVisitor collect(model_, ws, nullptr, nullptr, 0, 0, nullptr, nullptr,
                             SplitLineVisitor::Mode::CollectCrossings);
    ModelWalker walker(model_, nullptr);
    walker.IntersectFlangeLine2d(&collect, argA_, &probe, 1);
    if (ws->IndexList()->Count() == 0) return 2;
    ws->SortCrossings(probe);
    std::int32_t x = 0;
    ws->IndexList()->Read(&x, 1);
    Point2d hit(0, 0);
    ws->PointList()->Read(&hit, 1);
    if (argB_ != 1 && !Same(&hit, &m)) {
        // The facing outline does not run along the bend line: nothing to
        // align with (a piece that only faces it from afar stays apart).
        ws->IndexList()->Clear();
        ws->PointList()->Clear();
        return 2;
    }
    ws->IndexList()->Clear();
    ws->PointList()->Clear();
    Entity2d xe;
    if (x <= 0 || model_->ReadElementEntity2d(&xe, x, 0, nullptr) <= 0) return 2;
    const Point2d xs = Start(xe), xt = End(xe);
    ModelCursor c(1);
    auto write = [&](std::int32_t el, const Point2d& a, const Point2d& b, int pm) {
        Entity2d e = xe;
        e.SetLine(a, b);
        model_->UpdateElement2d(el, e, &c);
        ElementHandle h(model_, el);
        h.Buffer().SetPointMode(pm);
    };
    auto after = [&](std::int32_t el, const Point2d& a, const Point2d& b, int pm) {
        if (model_->Read(1, el, &c) != el) return;
        Entity2d e = xe;
        e.SetLine(a, b);
        model_->AddElement2d(e, pm, 1, &c);
    };
    // Where the bend line lies strictly inside x: x is cut at both its ends
    // and the middle piece becomes the facing bend line.
    const double xl = std::hypot(xt.x() - xs.x(), xt.y() - xs.y());
    auto along = [&](const Point2d& q) {
        return xl > 0 ? ((q.x() - xs.x()) * (xt.x() - xs.x()) + (q.y() - xs.y()) * (xt.y() - xs.y())) / xl : 0.0;
    };
    const double tol = Tol();
    const bool inside = xe.Type() == Entity2d::LINE && std::fabs(FrameY(xe, s)) < tol &&
                        std::fabs(FrameY(xe, t)) < tol && along(t) > tol && along(s) > along(t) + tol &&
                        along(s) < xl - tol;
    // The new element first: appending rewrites x's links.
    if (argB_ != 1 && inside) {
        int xpm = 1;
        {
            ElementHandle h(model_, x);
            xpm = h.Buffer().PointMode();
        }
        after(x, s, xt, xpm);
        after(x, t, s, pointMode);
        write(x, xs, t, xpm);
    } else if (Same(&xs, &t) && !Same(&xt, &s)) {
        after(x, s, xt, 1);
        write(x, xs, s, pointMode);
    } else if (Same(&xt, &s) && !Same(&xs, &t)) {
        after(x, t, xt, pointMode);
        write(x, xs, t, 1);
    } else {
        if (argB_ == 1) {
            if (work_) work_->SetPoint(xs);
            return 0;
        }
        {
            ElementHandle h(model_, x);
            h.Buffer().SetPointMode(pointMode);
        }
        // The bend line takes the facing element's whole length; its
        // neighbours in its contour follow its new ends.
        std::int32_t figure = 0;
        {
            ElementHandle h(model_, id);
            const EntityRef up = h.Buffer().Parent();
            figure = up.Table() == 2 ? static_cast<std::int32_t>(up.Index()) : 0;
        }
        for (std::uint32_t guard = 0; figure && guard <= model_->Count(2); ++guard) {
            FigureHandle f(model_, figure);
            if (f.Id() <= 0 || !fold_detail::IsPolylineType(f.Buffer().Type())) break;
            const EntityRef up = f.Buffer().Parent();
            figure = up.Table() == 2 ? static_cast<std::int32_t>(up.Index()) : 0;
        }
        std::int32_t next = 0, prev = 0;
        if (figure) {
            ModelCursor w(1);
            next = fold_detail::ContourStep(model_, figure, id, true, &w);
            prev = fold_detail::ContourStep(model_, figure, id, false, &w);
        }
        write(id, xt, xs, pointMode);
        Entity2d n, p;
        if (next > 0 && next != id && model_->ReadElementEntity2d(&n, next, 0, nullptr) > 0) {
            ElementHandle h(model_, next);
            const int pm = h.Buffer().PointMode();
            h.Release(0);
            write(next, xs, End(n), pm);
        }
        if (prev > 0 && prev != id && prev != next && model_->ReadElementEntity2d(&p, prev, 0, nullptr) > 0) {
            ElementHandle h(model_, prev);
            const int pm = h.Buffer().PointMode();
            h.Release(0);
            write(prev, Start(p), xt, pm);
        }
    }
    return 2;
}

int SplitLineVisitor::VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int) {
    if (!entity) return 2;
    const Entity2d& e = *static_cast<const Entity2d*>(entity);
    const double tol = Tol();
    switch (mode_) {
    case Mode::Join:
        return JoinElement(db, id, record, e);
    case Mode::AlignBendLines:
        if (e.Type() == Entity2d::LINE && (record->PointMode() == 2 || record->PointMode() == 3)) {
            std::int32_t el = 0, fig = 0, fl = 0;
            db->GetCurrent(&el, &fig, &fl, 1);
            const int r = Align(id, e, record->PointMode());
            db->SetCurrent(&el, &fig, &fl);
            return r;
        }
        return 2;
    case Mode::FindOpposite: {
        if (!entity_) return 2;
        if (Same(e.EndPoint() ? e.EndPoint() : e.StartPoint(), entity_->StartPoint()) &&
            Same(entity_->EndPoint(), e.StartPoint())) {
            pointA_ = Point2d(0.0, 1.0);
            argA_ = id;
            return 0;
        }
        return 2;
    }
    case Mode::CopyThicknessPoints: {
        if (!entity_ || !e.StartPoint() || e.Type() != Entity2d::POINT) return 2;
        const double y = FrameY(*entity_, *e.StartPoint());
        if (y <= 0 || std::fabs(y) < tol) Append(e, std::fabs(y) < tol ? 2 : 1);
        return 2;
    }
    case Mode::DeleteThicknessPoints: {
        // Thickness points only: an outline element that starts on the line
        // is no point to drop.
        if (!entity_ || !e.StartPoint() || e.Type() != Entity2d::POINT) return 2;
        if (std::fabs(FrameY(*entity_, *e.StartPoint())) < tol) {
            db->Detach(id, 1);
            db->DeleteEntity(id, 1);
        }
        return 2;
    }
    case Mode::MergeRuns: {
        toggle_ = (record->PointMode() == 2 || record->PointMode() == 3) ? 1 : 0;
        if (!entity_) return 2;
        if (argA_ == 0) {
            argA_ = id;
            firstElement_ = id;
            argB_ = 1;
            *entity_ = e;
            done_ = toggle_;
            return 2;
        }
        const int r = MergeNeighbours(entity_, e, argB_);
        argB_ = r;
        ModelCursor c(1);
        if (r == 3) {
            db->UpdateElement2d(argA_, *entity_, &c);
            pointA_ = Point2d(0, 0);
            *entity_ = e;
            done_ = toggle_;
        } else if (r == 2) {
            db->Detach(argA_, 1);
            db->DeleteEntity(argA_, 1);
            if (firstElement_ == argA_) firstElement_ = id;
        } else {
            *entity_ = e;
            done_ = toggle_;
            pointA_ = Point2d(0, 0);
        }
        argA_ = id;
        return 2;
    }
    case Mode::ResetPointModes:
        if (argA_ && record->PointMode() == 0) {
            record->SetPointMode(1);
            SetResult(1);
        }
        return 2;
    case Mode::GivePartnerModes:
        if (record->PointMode() == 2 || record->PointMode() == 3) {
            const int pm = record->PointMode();
            std::int32_t el = 0, fig = 0, fl = 0;
            db->GetCurrent(&el, &fig, &fl, 1);
            const std::int32_t partner = FindPartner(e, id, argA_, 9);
            if (partner) {
                ElementHandle h(db, partner);
                h.Buffer().SetPointMode(pm);
            }
            db->SetCurrent(&el, &fig, &fl);
        }
        return 2;
    case Mode::CopyContourRange:
        copyOf_ = record;
        copyId_ = id;
        if (id != argA_ && id != argB_) Append(e, record->PointMode());
        copyOf_ = nullptr;
        return 2;
    case Mode::CopyOutlineRange: {
        // Only a piece that is the whole element takes its partner along.
        copyOf_ = id != argA_ && id != argB_ ? record : nullptr;
        copyId_ = id;
        struct Clear {
            ElementRecord** p;
            ~Clear() { *p = nullptr; }
        } clear{&copyOf_};
        {
            // A cut-out the cut runs through is traced in the loops: its
            // mark keeps the side builder from copying it whole as well.
            std::int32_t el = 0, fig = 0, fl = 0;
            db->GetCurrent(&el, &fig, &fl, 1);
            EntityRef up = record->Parent();
            for (std::uint32_t guard = 0; guard <= db->Count(2) && up.Table() == 2 && up.Index() != 0; ++guard) {
                FigureHandle h(db, static_cast<std::int32_t>(up.Index()));
                if (h.Id() <= 0) break;
                const int t = h.Buffer().Type();
                if (t == kContur) {
                    if (h.Buffer().Mark() != 1) h.Buffer().SetMark(1);
                    break;
                }
                if (!fold_detail::IsPolylineType(t)) break;
                up = h.Buffer().Parent();
            }
            db->SetCurrent(&el, &fig, &fl);
        }
        Entity2d c = e;
        if (id == argA_) {
            c.SetEnds(&pointA_, nullptr);
            if (id == argB_) {
                if (done_ == 0 && toggle_ == 1) {
                    // In the frame at PointA along the cutting line.
                    const double y = entity_ ? FrameY(*entity_, End(e)) - FrameY(*entity_, pointA_) : 0.0;
                    if (y >= -tol || e.Type() == Entity2d::CIRCLE) {
                        c.SetEnds(nullptr, &pointB_);
                        if (!Same(c.StartPoint(), c.EndPoint())) Append(c, record->PointMode());
                        done_ = 1;
                    } else {
                        if (!Same(c.StartPoint(), c.EndPoint())) Append(c, record->PointMode());
                        toggle_ = 0;
                    }
                } else {
                    const double y = entity_ ? FrameY(*entity_, Start(e)) - FrameY(*entity_, pointA_) : 0.0;
                    if (y < -tol && e.Type() != Entity2d::CIRCLE) {
                        Entity2d back = e;
                        back.SetEnds(nullptr, &pointB_);
                        if (!Same(back.StartPoint(), back.EndPoint())) Append(back, record->PointMode());
                    }
                    toggle_ = 1;
                    done_ = 0;
                }
            } else if (!Same(c.StartPoint(), c.EndPoint())) {
                Append(c, record->PointMode());
            }
        } else if (id == argB_) {
            if (!Same(c.StartPoint(), &pointB_)) {
                c.SetEnds(nullptr, &pointB_);
                Append(c, record->PointMode());
            }
        } else if (done_ == 0 && !Same(c.StartPoint(), c.EndPoint())) {
            Append(c, record->PointMode());
        }
        return 2;
    }
    default: return 2;
    }
}

int SplitLineVisitor::BeginFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int) {
    const int type = record->Type();
    switch (mode_) {
    case Mode::Join:
        return JoinBegin(db, id, record);
    case Mode::JoinSecondPass:
        return SecondPass(db, id, record);
    case Mode::MergeRuns:
        if (type != kPolyL) {
            argA_ = argB_ = 0;
            firstElement_ = 0;
            pointA_ = Point2d(0, 0);
            toggle_ = done_ = 0;
        }
        return 2;
    case Mode::CopyInside: {
        ModelWalker walker(db, UseCursor());
        if (type == kContur && argA_ &&
            walker.ContourInContour2d(EntityRef(EntityRef::Kind::Figure, argA_, 0),
                                      EntityRef(EntityRef::Kind::Figure, id, 0))) {
            // Each cut-out a figure of the target's CUT_OT of its own, after
            // what it holds: the cursor still stands in the cut-out copied
            // last, which would take the next one inside it.
            const std::int32_t into = argB_ ? argB_ : UseCursor()->FigureId();
            if (into != 0) db->ReadLast(2, into > 0 ? into : -into, UseCursor());
            if (db->Append(2, UseCursor())) {
                const int t = kContur;
                UseCursor()->GetFigureBuffer()->SetFields(nullptr, &t, nullptr, nullptr);
                // The cut-out's items, not the figure itself again.
                if (record->FirstItem().Index() != 0)
                    walker.Copy(record->FirstItem(), record->LastItem(), 0, pointB_.x() == 2.0 && pointB_.y() == 2.0);
                db->Flush(2, UseCursor());
            }
            return 1;
        }
        if (type == kWidth && argA_ == 0 && argB_) {
            db->ReadLast(2, argB_, UseCursor());
            if (record->FirstItem().Index() != 0) walker.Copy(record->FirstItem(), record->LastItem(), 0, 0);
            db->Flush(2, UseCursor());
            return 1;
        }
        return 2;
    }
    case Mode::CopyOutlineRange:
        if (type == kWidth) return 1;
        [[fallthrough]];
    case Mode::CopyContourRange:
        if (Structural(type)) return 2;
        if (mode_ == Mode::CopyContourRange && type == kPolyL && pointB_.x() == 2.0 && pointB_.y() == 2.0) {
            ModelWalker walker(db, nullptr);
            Entity2d fitted;
            const EntityRef ref(EntityRef::Kind::Figure, id, 0);
            if (walker.FitEntity(&ref, &fitted)) {
                Append(fitted, 1);
                return 1;
            }
        }
        if (db->Append(2, UseCursor())) record->CopyTo(*UseCursor()->GetFigureBuffer(), 1);
        return 2;
    default: return 2;
    }
}

int SplitLineVisitor::EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int) {
    const int type = record->Type();
    switch (mode_) {
    case Mode::Join:
        return JoinEnd(db, id, record);
    case Mode::MergeRuns:
        if (type != kPolyL && argA_ != 0 && entity_) {
            // The run that closes the contour: the last element with the first.
            if (firstElement_ && firstElement_ != argA_) {
                Entity2d first;
                if (db->ReadElementEntity2d(&first, firstElement_, 0, nullptr) > 0) {
                    ElementHandle h(db, firstElement_);
                    toggle_ = (h.Buffer().PointMode() == 2 || h.Buffer().PointMode() == 3) ? 1 : 0;
                    h.Release(0);
                    const int r = MergeNeighbours(entity_, first, argB_);
                    ModelCursor c(1);
                    if (r == 2) {
                        db->Detach(firstElement_, 1);
                        db->DeleteEntity(firstElement_, 1);
                    }
                    if (r == 2 || r == 3) db->UpdateElement2d(argA_, *entity_, &c);
                }
            } else if (argB_ == 2) {
                ModelCursor c(1);
                db->UpdateElement2d(argA_, *entity_, &c);
            }
            argA_ = argB_ = 0;
        }
        return 2;
    case Mode::CopyOutlineRange:
    case Mode::CopyContourRange:
        if (Structural(type)) return 2;
        if (type == kWidth && mode_ == Mode::CopyOutlineRange) return 2;
        if (GetState() != 1) db->Flush(2, UseCursor());
        return 2;
    default: return 2;
    }
}

std::int32_t SplitLineVisitor::FindPartner(const Entity2d& entity, std::int32_t element, std::int32_t owner,
                                           int kind) {
    if (!model_ || element <= 0 || owner <= 0) return 0;
    std::int32_t el = 0, fig = 0, fl = 0;
    model_->GetCurrent(&el, &fig, &fl, 1);
    auto restore = [&](std::int32_t r) {
        model_->SetCurrent(&el, &fig, &fl);
        return r;
    };
    {
        ElementHandle h(model_, element);
        if (h.Id() <= 0) return restore(0);
        int m = 0;
        const std::int32_t p = h.Buffer().Partner(&m);
        if (p > 0) {
            ElementHandle q(model_, p);
            if (q.Id() > 0 && model_->OwningFlange(1, p, nullptr) == owner) return restore(p);
        }
    }
    Entity2d line = entity;
    SplitLineVisitor find(model_, nullptr, nullptr, nullptr, 0, 0, &line, cursor_,
                          SplitLineVisitor::Mode::FindOpposite);
    if (kind == 9)
        model_->WalkFlange(&find, owner, owner, 2);
    else
        model_->WalkFigure(&find, EntityRef(EntityRef::Kind::Figure, owner, 0),
                           EntityRef(EntityRef::Kind::FigureEnd, owner, 0), 2, 0);
    if (find.ResultPoint()->y() != 1.0) return restore(0);
    const std::int32_t q = find.ArgA();
    {
        ElementHandle a(model_, element);
        ElementHandle b(model_, q);
        const int am = a.Buffer().PointMode() == 3 ? 3 : 2;
        a.Buffer().SetPartner(am, q);
        b.Buffer().SetPartner(am == 3 ? 2 : 3, element);
    }
    return restore(q);
}

int SplitLineVisitor::WalkFlanges(std::int32_t first, std::int32_t last) {
    return model_ ? model_->WalkFlange(this, first, last, 2) : 0;
}

// --- the join (modes 0 and 1) ------------------------------------------------

namespace {

// The outline or cut-out an element runs in: its figure, above any
// polyline, up to the first BOR_OT or CONTUR.
std::int32_t ContourOf(::ModelDb* db, std::int32_t element) {
    EntityRef up;
    db->GetParent(&up, EntityRef(EntityRef::Kind::Element, element, 0));
    for (std::uint32_t guard = 0; guard <= db->Count(2) && up.Table() == 2 && up.Index() != 0; ++guard) {
        const auto f = static_cast<std::int32_t>(up.Index());
        FigureHandle h(db, f);
        if (h.Id() <= 0) return 0;
        const int t = h.Buffer().Type();
        if (t == kBorOt || t == kContur) return f;
        up = h.Buffer().Parent();
    }
    return 0;
}

// The element before x in its contour, the last one before the first.
std::int32_t Before(::ModelDb* db, std::int32_t contour, std::int32_t x) {
    ModelCursor w(1);
    return fold_detail::ContourStep(db, contour, x, false, &w);
}

// Whether the elements of the contour strictly between `from` and `to` (in
// its running order) turn against the whole contour: a closed run of an
// outline that is a hole of it rather than a lobe of its material.
bool RunTurnsAgainst(::ModelDb* db, std::int32_t contour, std::int32_t from, std::int32_t to) {
    // The signed area of the elements from `first` on, up to `stop` (left
    // out), or round the whole contour when the two are one.
    auto areaOf = [&](std::int32_t first, std::int32_t stop) {
        fold_detail::Loop run;
        ModelCursor w(1);
        std::int32_t x = first;
        for (std::uint32_t guard = 0; x > 0 && guard <= db->Count(1); ++guard) {
            fold_detail::Edge e;
            if (db->ReadElementEntity2d(&e.geom, x, 0, nullptr) > 0 && e.geom.StartPoint()) run.push_back(e);
            x = fold_detail::ContourStep(db, contour, x, true, &w);
            if (x == stop) break;
        }
        return fold_detail::LoopArea(run);
    };
    ModelCursor w(1);
    const std::int32_t next = fold_detail::ContourStep(db, contour, from, true, &w);
    if (next <= 0 || next == to) return false;
    return areaOf(next, to) * areaOf(to, to) < 0;
}

void NewFigure(::ModelDb* db, ModelCursor* c, int type) {
    if (!db->Append(2, c)) return;
    const int flagC = 1;
    c->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, &flagC);
}

}  // namespace

int SplitLineVisitor::CursorFigureType(std::int32_t* id) {
    ModelCursor* c = UseCursor();
    std::int32_t f = c->FigureId() < 0 ? -c->FigureId() : c->FigureId();
    for (std::uint32_t guard = 0; f != 0 && guard <= model_->Count(2); ++guard) {
        FigureHandle h(model_, f);
        if (h.Id() <= 0) break;
        if (!fold_detail::IsPolylineType(h.Buffer().Type())) {
            if (id) *id = f;
            return h.Buffer().Type();
        }
        const EntityRef up = h.Buffer().Parent();
        f = up.Table() == 2 ? static_cast<std::int32_t>(up.Index()) : 0;
    }
    if (id) *id = 0;
    return 0;
}

void SplitLineVisitor::CopyRange(std::int32_t from, std::int32_t to) {
    SplitLineVisitor copy(model_, nullptr, nullptr, &pointB_, from, to, nullptr, UseCursor(),
                          SplitLineVisitor::Mode::CopyContourRange);
    model_->WalkRange(&copy, EntityRef(EntityRef::Kind::Element, from, 0),
                      EntityRef(EntityRef::Kind::Element, to, from == to ? 1 : 0), 2);
}

int SplitLineVisitor::JoinElement(::ModelDb* db, std::int32_t id, ElementRecord* record, const Entity2d& e) {
    const int pm = record->PointMode();
    const bool loose = !looseFigure_.empty() && looseFigure_.back();
    if (e.Type() == Entity2d::POINT) {
        // A thickness point on a joined line goes with the line.
        if (pm != 2) Append(e, pm);
        return 2;
    }
    // Outline and cut-out elements are written by the contour copies below
    // or whole at the end of their figure; those of any other figure (a
    // text, a mark) one by one, as they are.
    if (pm != 2 && pm != 3) {
        if (loose) Append(e, pm);
        return 2;
    }
    std::int32_t el = 0, fig = 0, fl = 0;
    db->GetCurrent(&el, &fig, &fl, 1);
    auto restore = [&](int r) {
        db->SetCurrent(&el, &fig, &fl);
        return r;
    };
    const std::int32_t m = FindPartner(e, id, argA_, 9);
    if (!m) {
        if (loose) Append(e, pm);
        return restore(2);
    }
    if (entity_) *entity_ = e;
    const std::int32_t contour = ContourOf(db, id);
    if (!contour) return restore(2);
    // The nearest bend line before this one, of the same point mode and
    // mated in B (this one itself when it is the only one).
    std::int32_t found = 0, m2 = 0;
    const std::int32_t first = Before(db, contour, id);
    std::int32_t x = first;
    for (std::uint32_t guard = 0; x > 0 && guard <= db->Count(1); ++guard) {
        int xm = 0;
        {
            ElementHandle h(db, x);
            if (h.Id() <= 0) break;
            xm = h.Buffer().PointMode();
        }
        Entity2d xe;
        if (xm == pm && db->ReadElementEntity2d(&xe, x, 0, nullptr) > 0) {
            m2 = FindPartner(xe, x, argA_, 9);
            if (m2) {
                found = x;
                break;
            }
        }
        x = Before(db, contour, x);
        if (x == first) break;
    }
    if (!found) return restore(2);
    Entity2d fe;
    if (db->ReadElementEntity2d(&fe, found, 0, nullptr) <= 0) return restore(2);
    // Which way the new loop runs: the start of this line seen from the
    // end of the one found, along it.
    const Point2d fs = Start(fe), fend = End(fe), vs = Start(e);
    double along = (vs.x() - fend.x()) * (fend.x() - fs.x()) + (vs.y() - fend.y()) * (fend.y() - fs.y());
    if (found != id && Same(&fend, &vs) && RunTurnsAgainst(db, contour, found, id)) {
        // The two lines meet end to start, and the run of A between them
        // closes on itself against the contour: a hole of A whose edge
        // touches the shared line at that one point (its cap on the bend
        // line). Once the line is gone it is a cut-out of its own, as a hole
        // opened across the line is; the test above measures nothing here.
        along = 1.0;
    }
    bool flipped = false;
    if ((along > 0 && toggle_ == 1) || (along < 0 && toggle_ == 0)) {
        toggle_ ^= 1;
        flipped = true;
    }
    ModelCursor* c = UseCursor();
    if (toggle_ == 0) {
        // A loop of its own: a cut-out of the target.
        toggle_ = 1;
        db->Flush(2, c);
        db->ReadLast(2, argB_, c);
        NewFigure(db, c, kContur);
    } else if (done_ && CursorFigureType(nullptr) == kContur) {
        db->Flush(2, c);
        std::int32_t outside = 0;
        if (!db->FindAncestorFigure(1, id, kBorOt, &outside)) {
            db->ReadLast(2, argB_, c);
            NewFigure(db, c, kContur);
        } else if (targetBorder_) {
            db->ReadLast(2, targetBorder_, c);
        }
    }
    CopyRange(found, id);
    CopyRange(m, m2);
    pointA_ = Point2d(1.0, 1.0);
    toggle_ = flipped ? 1 : 0;
    done_ = 1;
    return restore(2);
}

int SplitLineVisitor::JoinBegin(::ModelDb* db, std::int32_t, FigureRecord* record) {
    const int type = record->Type();
    ModelCursor* c = UseCursor();
    if (fold_detail::IsPolylineType(type)) {
        // Its elements go where the enclosing figure's go; the contour
        // copies carry the polyline figure itself.
        looseFigure_.push_back(!looseFigure_.empty() && looseFigure_.back());
        return 2;
    }
    looseFigure_.push_back(type != kBorOt && type != kContur);
    if (type == kCutOt && targetBorder_) {
        // A's cut-outs go into the target's CUT_OT, after what it holds.
        db->ReadLast(2, argB_, c);
        return 2;
    }
    if (type != kContur && CursorFigureType(nullptr) == kContur) {
        // Out of a cut-out the join opened: back to the level of the
        // target's CUT_OT.
        std::int32_t cut = 0;
        std::int32_t f = c->FigureId() < 0 ? -c->FigureId() : c->FigureId();
        for (std::uint32_t guard = 0; f != 0 && guard <= db->Count(2); ++guard) {
            FigureHandle h(db, f);
            if (h.Id() <= 0) break;
            if (h.Buffer().Type() == kCutOt) {
                cut = f;
                break;
            }
            const EntityRef up = h.Buffer().Parent();
            f = up.Table() == 2 ? static_cast<std::int32_t>(up.Index()) : 0;
        }
        if (cut) {
            FigureHandle h(db, cut);
            const EntityRef up = h.Buffer().Parent();
            h.Release(0);
            if (up.Table() == 2 && up.Index() != 0)
                db->ReadLast(2, static_cast<std::int32_t>(up.Index()), c);
            else if (up.Table() == 4 && up.Index() != 0)
                db->ReadLast(4, static_cast<std::int32_t>(up.Index()), c);
        }
    }
    if (!db->Append(2, c)) return 0;
    record->CopyTo(*c->GetFigureBuffer(), 1);
    if (type == kBorOt) {
        // The target's outline, and its CUT_OT right after it.
        targetBorder_ = c->FigureId();
        db->Flush(2, c);
        NewFigure(db, c, kCutOt);
        argB_ = c->FigureId();
        db->Flush(2, c);
        db->Read(2, targetBorder_, c);
    }
    return 2;
}

int SplitLineVisitor::JoinEnd(::ModelDb* db, std::int32_t id, FigureRecord* record) {
    const int type = record->Type();
    if (!looseFigure_.empty()) looseFigure_.pop_back();
    if (fold_detail::IsPolylineType(type)) return 2;
    ModelCursor* c = UseCursor();
    const bool fit = pointB_.x() == 2.0 && pointB_.y() == 2.0;
    std::int32_t into = c->FigureId() > 0 ? c->FigureId() : 0;
    bool empty = false;
    if (into) {
        FigureHandle h(db, into);
        empty = h.Id() > 0 && h.Buffer().FirstItem().Index() == 0;
    }
    if (!done_) {
        // Nothing joined in it: the figure as it is.
        if ((type == kContur || (type == kBorOt && empty)) && record->FirstItem().Index() != 0) {
            ModelWalker walker(db, c);
            walker.Copy(record->FirstItem(), record->LastItem(), 0, fit);
        }
    } else if (type == kContur && empty) {
        c->GetFigureBuffer()->SetMark(0);
    }
    // The walk goes on after a join: A's cut-outs, thickness points and
    // other figures after its outline are still to be copied.
    done_ = 0;
    db->Flush(2, c);
    (void)id;
    return 2;
}

int SplitLineVisitor::SecondPass(::ModelDb* db, std::int32_t id, FigureRecord* record) {
    if (record->Type() != kBorOt) return 2;
    const EntityRef up = record->Parent();
    if (up.Table() != 2 || up.Index() == 0) return 0;
    const auto parent = static_cast<std::int32_t>(up.Index());
    std::int32_t width = 0, cut = 0;
    db->FindChildFigures(parent, kWidth, &width, kCutOt, &cut);
    std::int32_t el = 0, fig = 0, fl = 0;
    db->GetCurrent(&el, &fig, &fl, 1);
    if (!width) {
        ModelCursor w(1);
        db->ReadLast(2, parent, &w);
        NewFigure(db, &w, kWidth);
        width = w.FigureId();
        db->Flush(2, &w);
    }
    ModelCursor* c = UseCursor();
    if (!cut) {
        // The cut-outs need a figure to go in.
        db->ReadLast(2, parent, c);
        NewFigure(db, c, kCutOt);
        cut = c->FigureId();
    } else {
        db->Read(2, cut, c);
    }
    {
        SplitLineVisitor cuts(model_, work_, nullptr, &pointB_, id, cut, nullptr, c,
                              SplitLineVisitor::Mode::CopyInside);
        model_->WalkFlange(&cuts, argA_, argA_, 2);
    }
    db->Flush(2, c);
    if (width) {
        SplitLineVisitor points(model_, work_, nullptr, &pointB_, 0, width, nullptr, c,
                                SplitLineVisitor::Mode::CopyInside);
        model_->WalkFlange(&points, argA_, argA_, 2);
        db->Flush(2, c);
    }
    // B's other figures (texts, marks) come along as they are: those of its
    // sub-figures into the joined one, those of its flange level to the
    // target's.
    const std::int32_t target = db->OwningFlange(2, parent, nullptr);
    auto chain = [&](EntityRef item) { return fold_detail::FiguresInChain(db, item); };
    auto copyInto = [&](std::int32_t figure, int kind, std::int32_t owner) {
        ModelCursor w(1);
        db->ReadLast(kind, owner, &w);
        if (w.FigureId() == 0 && kind == 4) db->Read(4, owner, &w);
        ModelWalker copy(db, &w);
        copy.Copy(EntityRef(EntityRef::Kind::Figure, figure, 0), EntityRef(EntityRef::Kind::Figure, figure, 0), 0,
                  pointB_.x() == 2.0 && pointB_.y() == 2.0);
    };
    EntityRef top;
    {
        FlangeHandle b(db, argA_);
        if (b.RawId() > 0) top = b.Buffer().FirstFigure();
    }
    for (std::int32_t f : chain(top)) {
        int t = 0;
        EntityRef first;
        {
            FigureHandle h(db, f);
            if (h.Id() <= 0) continue;
            t = h.Buffer().Type();
            first = h.Buffer().FirstItem();
        }
        if (t == kSubFlange || t == kSubBend) {
            for (std::int32_t g : chain(first)) {
                FigureHandle h(db, g);
                if (h.Id() <= 0) continue;
                const int u = h.Buffer().Type();
                h.Release(0);
                if (u == kBorOt || u == kWidth || u == kCutOt || u == kContur || u == 15 || u == 17) continue;
                copyInto(g, 2, parent);
            }
        } else if (target > 0) {
            copyInto(f, 4, target);
        }
    }
    db->SetCurrent(&el, &fig, &fl);
    return 0;
}
