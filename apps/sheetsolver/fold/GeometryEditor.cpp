/*
 * Moves, copies, scales and deletes elements, figures and flanges in a 3D or a flat model, and
 * rounds a sharp corner of the 3D model with arcs. A range edit sets the operation and a shared
 * edit record, then lets the model walk the range and call back into the visit, begin and end
 * steps, which read that state. A lone element skips the walk. The corner edit uses the same
 * callback interface to search the bin tree for the lines meeting the corner, then rewrites both
 * faces and, where they are linked, their flat counterparts. Changes go to the caller's listener
 * as old geometry leaving and new geometry entering; a preview stops after these announcements.
 */
#include "apps/sheetsolver/fold/GeometryEditor.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/BinRecord.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Box2d.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr int kPolyL = 21;

// The global set is looked up on each call, so one installed later takes effect at once. The
// fallback is built on first use and serves only while no global set exists.
const ToleranceSet& Tol() {
    static const ToleranceSet fallback(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    return GlobalToleranceSet ? *GlobalToleranceSet : fallback;
}

// Detaches a model's own listener for the life of the guard.
class ListenerGuard {
public:
    // An inactive guard holds a null model and does nothing. Edits pass !previewOnly here, so a
    // preview leaves the model's own listener attached, while a real edit silences it and
    // announces its changes through the Notify calls instead.
    ListenerGuard(::ModelDb* db, bool active) : db_(active ? db : nullptr) {
        if (db_) saved_ = db_->SetListener(nullptr);
    }
    ~ListenerGuard() {
        if (db_) db_->SetListener(saved_);
    }
    ListenerGuard(const ListenerGuard&) = delete;
    ListenerGuard& operator=(const ListenerGuard&) = delete;

private:
    ::ModelDb* db_;
    ModelVisitor* saved_ = nullptr;
};

// Saves and restores a model's current ids.
class CurrentGuard {
public:
    // The model must not be null, as neither end of the guard tests it; the callers check first.
    // Restoring in the destructor covers the early returns as well.
    explicit CurrentGuard(::ModelDb* db) : db_(db) { db_->GetCurrent(&el_, &fig_, &fl_, 0); }
    ~CurrentGuard() { db_->SetCurrent(&el_, &fig_, &fl_); }
    CurrentGuard(const CurrentGuard&) = delete;
    CurrentGuard& operator=(const CurrentGuard&) = delete;

private:
    ::ModelDb* db_;
    std::int32_t el_ = 0, fig_ = 0, fl_ = 0;
};

// Solves p1 + t * d1 = p2 + s * d2 for t by cross products. With p1 (0,0), d1 (1,0), p2 (3,-1), d2
// (0,2): den is 2, t is (3 * 2 - (-1) * 0) / 2 = 3, and the crossing is (3,0). The directions need
// not be unit vectors, and the crossing may lie outside both segments. On false, out is left
// untouched.
bool CrossLines(const Point2d& p1, const Vector2d& d1, const Point2d& p2, const Vector2d& d2, Point2d* out) {
    const double den = d1.x() * d2.y() - d1.y() * d2.x();
    const double n1 = std::hypot(d1.x(), d1.y()), n2 = std::hypot(d2.x(), d2.y());
    // den equals n1 * n2 times the sine of the angle between the lines, so scaling the bound by
    // both lengths makes this a test of the angle alone: long and short lines count as parallel at
    // the same slope.
    if (n1 == 0 || n2 == 0 || std::fabs(den) <= 1e-12 * n1 * n2) return false;
    const double t = ((p2.x() - p1.x()) * d2.y() - (p2.y() - p1.y()) * d2.x()) / den;
    *out = Point2d(p1.x() + d1.x() * t, p1.y() + d1.y() * t);
    return true;
}

Vector2d Dir(const Entity2d& e) {
    return Vector2d(e.EndPoint()->x() - e.StartPoint()->x(), e.EndPoint()->y() - e.StartPoint()->y());
}

Vector3d Dir3(const Entity3d& e) { return *e.EndPoint() - *e.StartPoint(); }

}  // namespace

// The state of one range edit. RunRange creates it, the caller's fill function sets the inputs,
// the walk steps read it and note what they made, and it is destroyed before RunRange returns,
// which releases whatever the cursor still holds.
struct EditRecord {
    EditRecord() : cursor(1) {}
    ~EditRecord() { cursor.ReleaseAll(); }
    Vector2d offset2d{0, 0};
    Vector3d offset3d{0, 0, 0};
    MatrixP matrix2d;
    MatrixT matrix3d;
    // The write position of the copies, kept apart from the current record of the walk, since
    // source and target can be the same model.
    ModelCursor cursor;
    EntityRef result;
    // Nonzero copies figures and flanges as records of their own and keeps layer and point mode.
    // Zero copies loose elements with both set to 0; polylines alone are still copied as figures.
    int withStructure = 0;
    // Stays 1 until the first element of a scaled range has fixed the factor used for the rest.
    int factorPending = 1;
    double radius = 0.0;
    Vector3d scale{1, 1, 1};
    Space axisFrame;
    Point3d axisPoint{0, 0, 0};
    // Id of the element copied last. It becomes the result of a 3D copy that made no figure or
    // flange.
    std::int32_t lastCopy = 0;
    int polylineDepth = 0;
};

GeometryEditor::GeometryEditor(::ModelDb* model3d, ::ModelDb* flatModel, ModelVisitor* listener)
    : model3d_(model3d), flat_(flatModel), listener_(listener) {}

// A null part leaves both models null; the edits test for that and return their failure value.
GeometryEditor::GeometryEditor(PartModel* part, ModelVisitor* listener)
    : part_(part),
      model3d_(part ? part->ModelDb() : nullptr),
      flat_(part ? part->FlatDb() : nullptr),
      listener_(listener) {}

GeometryEditor::~GeometryEditor() = default;

// The ids belong to the last corner that was rounded or previewed with success. A failed attempt
// leaves them as they were, and before the first success there are eight zeros. The pointer should
// not be held across another successful ArcSharpCorner, which replaces the record.
const std::int32_t* GeometryEditor::CornerResult() const {
    static const std::int32_t none[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    return cornerRecord_ ? cornerRecord_->results : none;
}

// Existing elements are announced under their negated id, new geometry that has no record yet
// under -1.
void GeometryEditor::Notify3d(std::int32_t id, const Entity3d& e, int code) {
    if (listener_) listener_->VisitEntity3d(model3d_, id, &e, code);
}

void GeometryEditor::Notify2d(std::int32_t id, const Entity2d& e, int code) {
    if (listener_) listener_->VisitEntity2d(flat_, id, &e, code);
}

::ModelDb* GeometryEditor::ModelOf(EditOperation op) const {
    return (op == MOVE_FLAT || op == COPY_FLAT || op == DELETE_FLAT) ? flat_ : model3d_;
}

// --- moves, copies and the scale ------------------------------------------------

EntityRef GeometryEditor::SingleElement(EditOperation op, std::int32_t id, EditRecord& rec, int previewOnly) {
    ::ModelDb* db = ModelOf(op);
    // An id without a record gives the null reference, which RunRange turns into a moved count of
    // 0.
    ElementHandle h(db, id);
    if (h.Id() <= 0) return EntityRef();
    const int reversed = h.Buffer().Reversed();
    const int keepLayer = rec.withStructure;
    const int layer = keepLayer ? h.Buffer().Layer() : 0;
    const int pointMode = keepLayer ? h.Buffer().PointMode() : 0;
    switch (op) {
    case MOVE_FLAT: {
        Entity2d old;
        if (!h.GetEntity2d(&old, 3)) return EntityRef();
        const Entity2d moved = old.Translated(rec.offset2d);
        // The old shape leaves before the new one enters, and both calls come before the store, so
        // a preview gets the same pair as a real move.
        Notify2d(-id, old, ModelVisitor::kLeaves);
        Notify2d(-id, moved, ModelVisitor::kEnters);
        if (!previewOnly) {
            // A moved bend line stays mated (its partner is kept where a
            // line's geometry has no centre).
            int mode = 0;
            const std::int32_t mate = h.Buffer().Partner(&mode);
            // The model gets the address of a local here. It is set back to null after the store,
            // so that no pointer to it outlives this block.
            db->SetPendingEntity(&moved);
            h.SetEntity2d(moved, reversed);
            if (mate > 0 && moved.Type() == Entity2d::LINE) h.Buffer().SetPartnerFields(nullptr, &mate);
            h.Store(2147483647);
            db->SetPendingEntity(nullptr);
        }
        return EntityRef(EntityRef::Kind::Element, id, 0);
    }
    case MOVE_3D: {
        Entity3d old;
        if (!h.GetEntity(&old, 3)) return EntityRef();
        const Entity3d moved = old.Translated(rec.offset3d);
        Notify3d(-id, old, ModelVisitor::kLeaves);
        Notify3d(-id, moved, ModelVisitor::kEnters);
        if (!previewOnly) {
            db->SetPendingEntity(&moved);
            h.SetEntity(moved, reversed);
            h.Store(2147483647);
            db->SetPendingEntity(nullptr);
        }
        return EntityRef(EntityRef::Kind::Element, id, 0);
    }
    case COPY_FLAT: {
        Entity2d old;
        if (!h.GetEntity2d(&old, 0)) return EntityRef();
        Entity2d copy;
        // The matrix is in force only for the Assign, which takes the old geometry through it.
        // Clearing it afterwards keeps the finished copy from pointing at the edit record's matrix
        // or being transformed again.
        copy.SetMatrix(&rec.matrix2d);
        copy.Assign(&old);
        copy.SetMatrix(nullptr);
        copy.SetLayer(layer);
        Notify2d(-1, copy, ModelVisitor::kEnters);
        // A preview has no new id to return; -1 still tells the caller that there was something to
        // copy, as against index 0 for failure.
        if (previewOnly) return EntityRef(EntityRef::Kind::Element, -1, 0);
        const std::int32_t n = db->AddElement2d(copy, pointMode, 0);
        return n ? EntityRef(EntityRef::Kind::Element, n, 0) : EntityRef();
    }
    case COPY_3D:
    case SCALE_3D: {
        Entity3d old;
        if (!h.GetEntity(&old, 0)) return EntityRef();
        MatrixT m = rec.matrix3d;
        if (op == SCALE_3D) {
            const Point3d p = rec.axisFrame.ProjectPoint(*old.StartPoint(), Space::XY_PLANE);
            const double d = Distance3d(p, rec.axisFrame.ProjectPoint(rec.axisPoint, Space::XY_PLANE));
            // A start point on the axis has no distance to scale from, and the division below
            // would fail. The index 0 tells the caller that nothing was made.
            if (Tol().EqualCoord(d, 0.0)) return EntityRef(EntityRef::Kind::Element, 0, 0);
            // The factor brings the start point to the wanted radius: at distance 4 from the axis
            // and radius 6 it is 1.5. It acts on x and y of the axis frame, while the third row
            // keeps heights along the axis.
            const double s = rec.radius / d;
            const MatrixT scale(s, 0, 0, 0, s, 0, 0, 0, 1, 0, 0, 0);
            // Read from right to left: into the axis frame, scaled there, and back to model
            // coordinates. Another order would scale about the wrong axis.
            m = rec.axisFrame.Return() * scale * rec.axisFrame.Translate();
        }
        Entity3d copy;
        copy.SetMatrix(&m);
        copy.Assign(&old);
        copy.SetMatrix(nullptr);
        copy.SetLayer(layer);
        Notify3d(-1, copy, ModelVisitor::kEnters);
        if (previewOnly) return EntityRef(EntityRef::Kind::Element, -1, 0);
        const std::int32_t n = db->AddElement3d(copy, pointMode, 0);
        return n ? EntityRef(EntityRef::Kind::Element, n, 0) : EntityRef();
    }
    default: return EntityRef();
    }
}

// Common path of moves, copies and the scale. Moves over a range report through moved and return
// the null reference. Copies return the first flange or figure made. A preview without a listener
// would have no effect at all, so it is refused like a missing model.
EntityRef GeometryEditor::RunRange(EditOperation op, EntityRef from, EntityRef to, int withStructure,
                                   int previewOnly, const std::function<void(EditRecord&)>& fill, int* moved) {
    limit_ = RealTriple(0, 0, 0);
    if (moved) *moved = 0;
    ::ModelDb* db = ModelOf(op);
    if (!db || (previewOnly && !listener_)) return EntityRef();
    ListenerGuard detach(db, !previewOnly);
    // One element given as both ends of the range needs no walk, nor the shared record in record_;
    // the local record is enough.
    const bool single = from.Table() == 1 && from == to;
    auto rec = std::make_unique<EditRecord>();
    rec->withStructure = withStructure;
    fill(*rec);
    if (single) {
        const EntityRef r = SingleElement(op, from.Id(), *rec, previewOnly);
        if (moved) *moved = r.Index() != 0 ? 1 : 0;
        return r;
    }
    previewOnly_ = previewOnly;
    operation_ = op;
    const bool isMove = op == MOVE_FLAT || op == MOVE_3D;
    Reset(isMove ? 19 : (withStructure ? -1 : 15));
    CurrentGuard keep(db);
    // The walk steps find their state through this member. The local pointer is empty from here
    // on.
    record_ = std::move(rec);
    int ok;
    if (from.Table() == 4 && to.Table() == 4)
        ok = db->WalkFlange(this, from.Id(), to.Id(), isMove ? 3 : 2);
    else
        ok = db->WalkFigure(this, from, to, isMove ? 3 : 2, 0);
    EntityRef result;
    // The scale's result is taken whatever the walk returned: when the first point lies on the
    // axis, VisitElement sets its index to 0 and returns 1, and the caller gets that reference.
    if (op == SCALE_3D) {
        result = record_->result;
    } else if (ok && !isMove) {
        result = record_->result;
        // No figure made: the last copied element for the 3D model, the
        // null reference for the flat one (a made-up index would name an
        // unrelated element).
        if (result.Index() == 0 && op == COPY_3D && record_->lastCopy > 0)
            result = EntityRef(EntityRef::Kind::Element, record_->lastCopy, 0);
    }
    // Dropping the record releases the copy cursor before the current ids are put back, as the
    // guard runs only when the function returns.
    record_.reset();
    previewOnly_ = 0;
    if (moved) *moved = ok ? 1 : 0;
    return result;
}

// Returns 1 when the move or its preview went through, otherwise 0. The structure flag is passed
// as 0 because the move steps never read it.
int GeometryEditor::MoveFlat(EntityRef from, EntityRef to, const Vector2d& offset, int previewOnly) {
    int done = 0;
    RunRange(MOVE_FLAT, from, to, 0, previewOnly, [&](EditRecord& r) { r.offset2d = offset; }, &done);
    return done;
}

int GeometryEditor::Move3d(EntityRef from, EntityRef to, const Vector3d& offset, int previewOnly) {
    int done = 0;
    RunRange(MOVE_3D, from, to, 0, previewOnly, [&](EditRecord& r) { r.offset3d = offset; }, &done);
    return done;
}

// The matrix may turn as well as shift: elements are taken through it, and with structure the
// frames of copied figures and flanges are too.
EntityRef GeometryEditor::CopyFlat(EntityRef from, EntityRef to, const MatrixP& transform, int withStructure,
                                   int previewOnly) {
    return RunRange(COPY_FLAT, from, to, withStructure, previewOnly, [&](EditRecord& r) { r.matrix2d = transform; },
                    nullptr);
}

EntityRef GeometryEditor::Copy3d(EntityRef from, EntityRef to, const MatrixT& transform, int withStructure,
                                 int previewOnly) {
    return RunRange(COPY_3D, from, to, withStructure, previewOnly, [&](EditRecord& r) { r.matrix3d = transform; },
                    nullptr);
}

// The radius is that of the first element visited, measured at its start point. The rest of the
// range is scaled by the same factor, so its proportions hold.
EntityRef GeometryEditor::ScaleToRadius(EntityRef from, EntityRef to, const Space& axisFrame,
                                        const Point3d& axisPoint, double radius, int withStructure,
                                        int previewOnly) {
    return RunRange(SCALE_3D, from, to, withStructure, previewOnly,
                    [&](EditRecord& r) {
                        r.axisFrame.Set(axisFrame);
                        r.axisPoint = axisPoint;
                        r.radius = radius;
                        r.factorPending = 1;
                    },
                    nullptr);
}

// Kind 4 selects the flat model and 8 the 3D one. Both ends must be flanges, or both figures;
// elements or a mix return 0 with nothing deleted. The model's own listener stays attached here,
// unlike in the other edits, and there is no preview.
int GeometryEditor::Delete(EntityRef from, EntityRef to, int modelKind) {
    ::ModelDb* db = modelKind == 4 ? flat_ : modelKind == 8 ? model3d_ : nullptr;
    if (!db) return 0;
    limit_ = RealTriple(0, 0, 0);
    CurrentGuard keep(db);
    // VisitElement removes the elements, while EndFigure and EndFlange remove their containers
    // afterwards. No edit record is set, so the delete branches of those steps must not use one.
    operation_ = modelKind == 4 ? DELETE_FLAT : DELETE_3D;
    previewOnly_ = 0;
    if (from.Table() == 4 && to.Table() == 4) {
        Reset(42);
        return db->WalkFlange(this, from.Id(), to.Id(), 2) ? 1 : 0;
    }
    if (from.Table() == 2 && to.Table() == 2) {
        Reset(10);
        return db->WalkFigure(this, from, to, 2, 0) ? 1 : 0;
    }
    return 0;
}

// Returns the new id, 0 on failure, or -1 for a preview, which only announces the entity.
int GeometryEditor::AddEntity2d(const Entity2d& entity, int previewOnly) {
    if (!flat_ || (previewOnly && !listener_)) return 0;
    ListenerGuard detach(flat_, !previewOnly);
    Notify2d(-1, entity, ModelVisitor::kEnters);
    if (previewOnly) return -1;
    return flat_->AddElement2d(entity, 0, 0);
}

int GeometryEditor::AddEntity3d(const Entity3d& entity, int previewOnly) {
    if (!model3d_ || (previewOnly && !listener_)) return 0;
    ListenerGuard detach(model3d_, !previewOnly);
    Notify3d(-1, entity, ModelVisitor::kEnters);
    if (previewOnly) return -1;
    return model3d_->AddElement3d(entity, 0, 0);
}

// --- walk steps ---------------------------------------------------------------

int GeometryEditor::VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int) {
    EditRecord* rec = record_.get();
    switch (operation_) {
    case MOVE_FLAT: {
        if (!entity || !rec) return 2;
        auto* e = static_cast<Entity2d*>(entity);
        const Entity2d moved = e->Translated(rec->offset2d);
        Notify2d(-id, *e, ModelVisitor::kLeaves);
        Notify2d(-id, moved, ModelVisitor::kEnters);
        if (!previewOnly_) {
            // The mate is read before the geometry is replaced and put back after it, as in
            // SingleElement, so a moved bend line stays mated.
            int mode = 0;
            const std::int32_t mate = record->Partner(&mode);
            *e = moved;
            db->SetElement2d(moved, record->Reversed());
            if (mate > 0 && moved.Type() == Entity2d::LINE) db->SetCurrentPartnerFields(nullptr, &mate);
            SetResult(1);
        }
        return 2;
    }
    case MOVE_3D: {
        if (!entity || !rec) return 2;
        auto* e = static_cast<Entity3d*>(entity);
        const Entity3d moved = e->Translated(rec->offset3d);
        Notify3d(-id, *e, ModelVisitor::kLeaves);
        Notify3d(-id, moved, ModelVisitor::kEnters);
        if (!previewOnly_) {
            *e = moved;
            db->SetElementGeometry3d(moved, record->Reversed());
            SetResult(1);
        }
        return 2;
    }
    case COPY_FLAT:
    case COPY_3D:
    case SCALE_3D: {
        if (!entity || !rec) return 2;
        const int keep = rec->withStructure;
        const int layer = keep ? record->Layer() : 0;
        const int pointMode = keep ? record->PointMode() : 0;
        if (operation_ == COPY_FLAT) {
            Entity2d copy;
            copy.SetMatrix(&rec->matrix2d);
            copy.Assign(static_cast<const Entity2d*>(entity));
            copy.SetMatrix(nullptr);
            copy.SetLayer(layer);
            Notify2d(-1, copy, ModelVisitor::kEnters);
            if (!previewOnly_) {
                // Stored at the record's own cursor, so the copy lands in the figure or flange
                // BeginFigure or BeginFlange opened there, and the position of the walk is not
                // disturbed.
                const std::int32_t n = flat_->AddElement2d(copy, pointMode, 1, &rec->cursor);
                if (!n) return 0;
                rec->lastCopy = n;
            }
            return 2;
        }
        const auto* e = static_cast<const Entity3d*>(entity);
        MatrixT m = rec->matrix3d;
        if (operation_ == SCALE_3D) {
            // Worked out once, from the first element reached, and reused for the others. With
            // radius 10 and a first start point 4 from the axis the factor is 2.5, and a later
            // point at distance 6 goes to 15, not to 10.
            if (rec->factorPending) {
                const Point3d p = rec->axisFrame.ProjectPoint(*e->StartPoint(), Space::XY_PLANE);
                const double d = Distance3d(p, rec->axisFrame.Origin());
                if (Tol().EqualCoord(d, 0.0)) {
                    rec->result = EntityRef(rec->result.Table(), 0, 0);
                    return 1;
                }
                rec->scale = Vector3d(rec->radius / d, rec->radius / d, 1);
                rec->factorPending = 0;
            }
            const MatrixT scale(rec->scale.x(), 0, 0, 0, rec->scale.y(), 0, 0, 0, 1, 0, 0, 0);
            m = rec->axisFrame.Return() * scale * rec->axisFrame.Translate();
        }
        Entity3d copy;
        copy.SetMatrix(&m);
        copy.Assign(e);
        copy.SetMatrix(nullptr);
        copy.SetLayer(layer);
        Notify3d(-1, copy, ModelVisitor::kEnters);
        if (!previewOnly_) {
            const std::int32_t n = model3d_->AddElement3d(copy, pointMode, 1, &rec->cursor);
            if (!n) return 0;
            rec->lastCopy = n;
        }
        return 2;
    }
    case DELETE_FLAT:
    case DELETE_3D: {
        int mode = 0;
        const std::int32_t partner = record->Partner(&mode);
        // A mated element frees its partner before it goes: the partner falls back to point mode 1
        // with no mate, so it does not keep the id of a deleted element. The handle closes before
        // the deletion below.
        if (partner > 0 && record->PointMode() > 1) {
            ElementHandle p(db, partner);
            if (p.Id() > 0) {
                p.Buffer().SetPartner(1, 0);
                p.Buffer().SetPointMode(1);
            }
        }
        db->DeleteEntity(id, 1);
        return 2;
    }
    default: return 2;
    }
}

// Opens the matching figure for a copy. Without structure only polylines pass, because their edges
// belong together; elements of other figures are copied loose.
int GeometryEditor::BeginFigure(::ModelDb* db, std::int32_t, FigureRecord* record, int) {
    if (previewOnly_) return 2;
    EditRecord* rec = record_.get();
    if (!rec || !IsCopy()) return 2;
    const bool poly = record->Type() == kPolyL;
    if (!rec->withStructure && !poly) return 2;
    if (poly && !rec->withStructure) ++rec->polylineDepth;
    ::ModelDb* target = operation_ == COPY_FLAT ? flat_ : model3d_;
    const std::int32_t n = target->Append(2, &rec->cursor);
    if (!n) return 0;
    // A container is begun before its contents, so the first record made is the outermost one. A
    // flange copied around this figure has already claimed the result.
    if (rec->result.Index() == 0) rec->result = EntityRef(EntityRef::Kind::Figure, n, 0);
    FigureBuffer* b = rec->cursor.GetFigureBuffer();
    record->CopyTo(*b, 0);
    // CopyTo brought the source's reference along; the new figure must not claim the source's
    // counterpart as its own.
    b->SetRef(0);
    std::uint32_t frameId = 0;
    int c = 0, z = 0, x = 0, s = 0;
    record->GetFrame(&frameId, &c, &z, &x, &s);
    if (frameId != 0 && operation_ == COPY_FLAT) {
        Point2d o(0, 0);
        Vector2d xd(1, 0);
        db->GetFrame2d(nullptr, nullptr, &o, &xd);
        // The origin goes through the matrix as a point and the axis as a vector, so a shift moves
        // the origin but leaves the direction alone.
        const Point2d no = rec->matrix2d.TransformPoint(o);
        const Vector2d nx = rec->matrix2d.TransformVector(xd);
        flat_->SetFrame2d(&no, &nx, nullptr, &rec->cursor);
    } else if (frameId != 0 && operation_ == COPY_3D) {
        Point3d o;
        Vector3d zz, xx;
        db->GetFrame(nullptr, nullptr, &o, &zz, &xx);
        const Point3d no = rec->matrix3d.TransformPoint(o);
        const Vector3d nz = rec->matrix3d.TransformVector(zz), nx = rec->matrix3d.TransformVector(xx);
        model3d_->SetFrame(&no, &nz, &nx, nullptr, &rec->cursor);
    }
    return 2;
}

// Closes what BeginFigure opened, or deletes the source figure once its contents have been
// visited.
int GeometryEditor::EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int) {
    if (operation_ == DELETE_FLAT || operation_ == DELETE_3D) {
        if (JournalledStore* s = db->Table(2)) s->Delete(id);
        return 2;
    }
    if (previewOnly_) return 2;
    EditRecord* rec = record_.get();
    if (!rec || !IsCopy()) return 2;
    const bool poly = record->Type() == kPolyL;
    // This test has to match the one in BeginFigure. A Flush without its Append would step the
    // cursor out of a figure that is still being filled.
    if (!rec->withStructure && !poly) return 2;
    ::ModelDb* target = operation_ == COPY_FLAT ? flat_ : model3d_;
    target->Flush(2, &rec->cursor);
    if (poly && !rec->withStructure) {
        // Step out of the copied polyline so later copies stay loose.
        target->Flush(2, &rec->cursor);
        rec->cursor.SetIds(0, 0, 0);
    }
    return 2;
}

// A move shifts the origin of the flange's own frame along with its elements and keeps the axes,
// so the elements hold their place relative to the frame. A copy opens a new flange, but only with
// structure.
int GeometryEditor::BeginFlange(::ModelDb* db, std::int32_t, FlangeRecord* record) {
    if (previewOnly_) return 2;
    EditRecord* rec = record_.get();
    switch (operation_) {
    case MOVE_FLAT: {
        if (!rec) return 2;
        Point2d o(0, 0);
        Vector2d x(1, 0);
        db->GetFrame2d(nullptr, nullptr, &o, &x);
        const Point2d n(o.x() + rec->offset2d.x(), o.y() + rec->offset2d.y());
        db->SetFrame2d(&n, &x, nullptr);
        SetResult(1);
        return 2;
    }
    case MOVE_3D: {
        if (!rec) return 2;
        Point3d o;
        Vector3d z, x;
        db->GetFrame(nullptr, nullptr, &o, &z, &x);
        const Point3d n = o + rec->offset3d;
        db->SetFrame(&n, &z, &x, nullptr);
        SetResult(1);
        return 2;
    }
    case COPY_FLAT:
    case COPY_3D:
    case SCALE_3D: {
        if (!rec || !rec->withStructure) return 2;
        ::ModelDb* target = operation_ == COPY_FLAT ? flat_ : model3d_;
        const std::int32_t n = target->Append(4, &rec->cursor);
        if (!n) return 0;
        if (rec->result.Index() == 0) rec->result = EntityRef(EntityRef::Kind::Flange, n, 0);
        // A scaled flange stays a bare new record: neither the source's fields nor its frame are
        // carried over.
        if (operation_ == SCALE_3D) return 2;
        FlangeBuffer* b = rec->cursor.GetFlangeBuffer();
        record->CopyTo(*b, 0);
        if (operation_ == COPY_FLAT) {
            Point2d o(0, 0);
            Vector2d x(1, 0);
            db->GetFrame2d(nullptr, nullptr, &o, &x);
            const Point2d no = rec->matrix2d.TransformPoint(o);
            const Vector2d nx = rec->matrix2d.TransformVector(x);
            flat_->SetFrame2d(&no, &nx, nullptr, &rec->cursor);
        } else {
            Point3d o(0, 0, 0);
            Vector3d z(0, 0, 1), x(1, 0, 0);
            db->GetFrame(nullptr, nullptr, &o, &z, &x);
            const Point3d no = rec->matrix3d.TransformPoint(o);
            const Vector3d nz = rec->matrix3d.TransformVector(z), nx = rec->matrix3d.TransformVector(x);
            model3d_->SetFrame(&no, &nz, &nx, nullptr, &rec->cursor);
        }
        rec->cursor.GetFlangeBuffer()->SetRef(0);
        return 2;
    }
    default: return 2;
    }
}

// Deletes the source flange after its contents, or closes the copy. The conditions mirror those of
// BeginFlange, so that each Flush answers an Append.
int GeometryEditor::EndFlange(::ModelDb* db, std::int32_t id, FlangeRecord*) {
    if (operation_ == DELETE_FLAT || operation_ == DELETE_3D) {
        if (JournalledStore* s = db->Table(4)) s->Delete(id);
        return 2;
    }
    if (previewOnly_) return 2;
    EditRecord* rec = record_.get();
    if (!rec || !IsCopy() || !rec->withStructure) return 2;
    ::ModelDb* target = operation_ == COPY_FLAT ? flat_ : model3d_;
    target->Flush(4, &rec->cursor);
    return 2;
}

// --- sharp corners ------------------------------------------------------------

int GeometryEditor::TestBox2d(const Box2d*, std::uint16_t) { return 1; }

// Coarse filter for the bin search: the box is replaced by the sphere around it and compared with
// the search sphere. A box from 0 to 2 on each axis has a half diagonal of about 1.73, so with
// search radius 1 it passes up to a centre distance of about 2.73. Boxes that merely come near can
// pass; CornerElement sorts out their elements.
int GeometryEditor::TestBox(const Box3d* region, std::uint16_t) {
    if (operation_ != FIND_CORNER || !search_ || !region) return 0;
    const Point3d lo = region->Min(), hi = region->Max();
    const Point3d mid((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
    const double halfDiagonal = Distance3d(lo, hi) / 2;
    return Distance3d(search_->centre, mid) < halfDiagonal + search_->searchRadius ? 1 : 0;
}

// Sorts one element into the lines meeting the corner at its start or at its end. Returns 1 to go
// on, also for elements that do not matter, and 0 with searchError_ set when the corner cannot be
// rounded. Points at the corner are ignored, while an entity that is neither a point nor a line
// fails with 1.
int GeometryEditor::CornerElement(std::int32_t e) {
    CornerSearch& s = *search_;
    if (model3d_->Read(1, e) != e) {
        searchError_ = 5;
        return 0;
    }
    if (e == s.cornerId) return 1;
    Entity3d en;
    if (!model3d_->GetEntity3d(&en, 3)) return 1;
    if (!en.StartPoint()) return 1;
    const Point3d* end = en.EndPoint() ? en.EndPoint() : en.StartPoint();
    const int m = s.corner.EndMatchPoints(en.StartPoint(), end);
    if (m == 0 || m < 0) return 1;
    if (en.Type() == 1) return 1;
    if (en.Type() != 2) {
        searchError_ = 1;
        return 0;
    }
    if (m == 1 || m == 3) {
        // startLast is the index of the last filled slot. A third line at the same end would make
        // it 2 and stops the search with 3, before anything is written past the two slots.
        if (++s.startLast > 1) {
            searchError_ = 3;
            return 0;
        }
        s.startIds[s.startLast] = e;
    } else {
        if (++s.endLast > 1) {
            searchError_ = 3;
            return 0;
        }
        s.endIds[s.endLast] = e;
    }
    return 1;
}

int GeometryEditor::VisitBinRecord(BinRecord* bin, const void*) {
    if (operation_ != FIND_CORNER || !search_ || !bin) return 1;
    std::int32_t e = bin->Start();
    // Follows the bin's chain through the second link. The guard bounds the loop by the element
    // count, so a chain that runs in a circle still ends.
    for (std::uint32_t guard = 0; e > 0 && guard <= model3d_->Count(1); ++guard) {
        if (!CornerElement(e)) return 0;
        std::int32_t links[2] = {0, 0};
        if (!model3d_->GetBinLinks(e, links)) break;
        e = links[1];
    }
    return 1;
}

int GeometryEditor::FindCornerLines() {
    if (!search_ || !model3d_) return 0;
    CornerSearch& s = *search_;
    const Point3d a = *s.corner.StartPoint();
    const Point3d b = s.corner.EndPoint() ? *s.corner.EndPoint() : a;
    s.centre = Point3d((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2);
    s.searchRadius = Distance3d(a, b) / 2 + Tol().Coord();
    CurrentGuard keep(model3d_);
    if (!model3d_->TreeList()) {
        // A model without a bin tree is searched element by element.
        for (std::uint32_t id = 1; id <= model3d_->Count(1); ++id) {
            ElementRecord r;
            // Ids whose record cannot be read are passed over rather than ending the search.
            if (model3d_->Table(1)->Read(r.Data(), static_cast<std::int32_t>(id)) <= 0) continue;
            if (!CornerElement(static_cast<std::int32_t>(id))) return 0;
        }
        return 1;
    }
    const double r = s.searchRadius;
    Box3d box;
    box.Set(Point3d(s.centre.x() - r, s.centre.y() - r, s.centre.z() - r),
            Point3d(s.centre.x() + r, s.centre.y() + r, s.centre.z() + r));
    SetMode(0);
    return model3d_->SearchBox(box, 0, this, nullptr) ? 1 : 0;
}

// Rounds the corner of two lines: both are shortened in place to their tangent points, and the arc
// between these is returned. Lines without end points or parallel lines give an empty entity and
// stay unchanged.
Entity2d GeometryEditor::FilletLines(Entity2d& line1, Entity2d& line2, double radius) {
    const ToleranceSet& tol = Tol();
    Entity2d arc;
    if (!line1.StartPoint() || !line1.EndPoint() || !line2.StartPoint() || !line2.EndPoint()) return arc;
    Point2d P;
    if (!CrossLines(*line1.StartPoint(), Dir(line1), *line2.StartPoint(), Dir(line2), &P)) return arc;
    // Finds which end of each line lies on the corner, so that u1 and u2 can both point away from
    // it. A line whose start is elsewhere is taken to end there.
    const bool s1 = tol.EqualPoints2d(line1.StartPoint(), &P) != 0;
    const bool s2 = tol.EqualPoints2d(line2.StartPoint(), &P) != 0;
    Vector2d u1 = Dir(line1), u2 = Dir(line2);
    if (!s1) u1 = Vector2d(-u1.x(), -u1.y());
    if (!s2) u2 = Vector2d(-u2.x(), -u2.y());
    u1 = Unit2d(u1);
    u2 = Unit2d(u2);
    const double a = std::fabs(Angle2d(u1, u2));
    // The centre lies on the bisector, at radius / sin(a / 2) from the corner. As u1 + u2 has
    // length 2 * cos(a / 2), the factor must be radius / sin(a), which is what half the sum of the
    // two tangents gives. At a right angle with radius 5 both tangents are 1 and k is 5: a corner
    // at (0,0) between the axes gets its centre at (5,5).
    const double k = (std::tan(a / 2) + std::tan(3.14159265358979323846 / 2 - a / 2)) * radius / 2;
    const Point2d centre(P.x() + (u1.x() + u2.x()) * k, P.y() + (u1.y() + u2.y()) * k);
    const Point2d t1 = line1.NearestPoint(centre);
    const Point2d t2 = line2.NearestPoint(centre);
    // The end away from the corner stays. Where that is the start point, it is copied first, as
    // SetLine overwrites the very object the pointer leads into.
    if (s1)
        line1.SetLine(t1, *line1.EndPoint());
    else
        line1.SetLine(Point2d(*line1.StartPoint()), t1);
    if (s2)
        line2.SetLine(t2, *line2.EndPoint());
    else
        line2.SetLine(Point2d(*line2.StartPoint()), t2);
    arc.SetArcByEnds(t1, centre, t2, 3);
    return arc;
}

// Replaces a corner line by two parallel edges joined by an arc in each of the two end faces.
// Returns 0 on success. Status 9 means a radius that is not positive or is too large, and in the
// second case limit_ holds the largest one possible. The remaining codes tell which requirement on
// the lines failed. Checks come before the first write, so a refused corner leaves the models
// unchanged.
int GeometryEditor::ArcSharpCorner(std::int32_t cornerId, double radius, int previewOnly) {
    const ToleranceSet& tol = Tol();
    limit_ = RealTriple(0, 0, 0);
    if (tol.LessOrEqual(radius, 0.0)) return 9;
    if (!model3d_) return 5;
    previewOnly_ = previewOnly;
    operation_ = FIND_CORNER;
    ElementHandle kh(model3d_, cornerId);
    if (kh.Id() <= 0) return 5;
    const int kLayer = kh.Buffer().Layer();
    if (kLayer != 0 && kLayer != 3 && kLayer != 8 && kLayer != 14 && kLayer != 19) return 7;
    search_ = std::make_unique<CornerSearch>();
    CornerSearch& s = *search_;
    if (!kh.GetEntity(&s.corner, 3) || s.corner.Type() != 2) {
        search_.reset();
        return 5;
    }
    s.cornerId = cornerId;
    searchError_ = 0;
    // Ends the search state but leaves cornerRecord_ alone, so CornerResult keeps the last
    // success.
    auto fail = [&](int status) {
        search_.reset();
        previewOnly_ = 0;
        return status;
    };
    if (!FindCornerLines()) return fail(searchError_ ? searchError_ : 5);
    if (s.startLast < 1 || s.endLast < 1) return fail(4);

    // Slots 0 and 1 are the lines at the corner's start, 2 and 3 those at its end. flag and,
    // further down, S run parallel to e, so a swap must be made in each array already filled.
    std::int32_t e[4] = {s.startIds[0], s.startIds[1], s.endIds[0], s.endIds[1]};
    int flag[4] = {1, 1, 1, 1};
    // Checks one pair and sets its flags: 1 for a line on a nonzero layer. A line on layer 0 that
    // has a parent is refused with 10, one inside a polyline with 11. A preview skips this, so its
    // flags stay 1 and these two codes cannot occur.
    auto check = [&](int i0) -> int {
        for (int i = i0; i < i0 + 2; ++i) {
            ElementHandle h(model3d_, e[i]);
            flag[i] = h.Buffer().Layer() != 0 ? 1 : 0;
            const EntityRef parent = h.Buffer().Parent();
            if (parent.Index() != 0) {
                if (flag[i] == 0) return 10;
                if (parent.Table() == 2) {
                    FigureHandle f(model3d_, parent.Id());
                    if (f.Buffer().Type() == kPolyL) return 11;
                }
            }
        }
        if (flag[i0] && flag[i0 + 1]) {
            ElementHandle h1(model3d_, e[i0]), h2(model3d_, e[i0 + 1]);
            const EntityRef r2(1, e[i0 + 1], 0);
            // Brings a flagged pair into chain order, since face() writes the first line, the arc
            // and then the second. If e holds 7 and 4 and the Prev of 7 is 4, they become 4 and 7.
            // Where neither neighbour link settles it, a second line whose Next refers to table 3
            // goes first.
            const bool swap = h1.Buffer().Prev().Index() == r2.Index() && h1.Buffer().Prev().Table() == 1
                                  ? true
                                  : (!(h1.Buffer().Next().Table() == 1 && h1.Buffer().Next().Index() == r2.Index()) &&
                                     h1.Buffer().Next().Table() != 3 && h2.Buffer().Next().Table() == 3);
            if (swap) {
                std::swap(e[i0], e[i0 + 1]);
                std::swap(flag[i0], flag[i0 + 1]);
            }
        }
        return 0;
    };
    if (!previewOnly) {
        if (const int st = check(0)) return fail(st);
        if (const int st = check(2)) return fail(st);
    }
    Entity3d S[4];
    for (int i = 0; i < 4; ++i) {
        ElementHandle h(model3d_, e[i]);
        if (!h.GetEntity(&S[i], 0) || !S[i].EndPoint()) return fail(5);
    }
    const Vector3d kDir = Dir3(s.corner);
    if (tol.Parallel3d(Dir3(S[0]), kDir) != 0) return fail(6);
    const Point3d kStart = *s.corner.StartPoint();
    const Point3d kEnd = *s.corner.EndPoint();
    Vector3d x1 = Dir3(S[0]);
    // Frame at the corner's start with the corner line as its axis, so the lines of the start face
    // can be handled as plane geometry around the origin.
    Space F(&kStart, &kDir, &x1);
    auto proj = [&](const Entity3d& en) { return F.ProjectVector(Dir3(en), Space::XY_PLANE); };
    bool swappedEnds = false;
    // Pairs the end lines with the start lines by direction: slot 2 must run parallel to slot 0,
    // and slot 3 to slot 1. A swap made for this can undo the chain order found by check(), so it
    // is remembered for face().
    if (tol.Parallel3d(proj(S[2]), Dir3(S[0])) == 0) {
        if (tol.Parallel3d(proj(S[3]), Dir3(S[0])) != 0) {
            std::swap(e[2], e[3]);
            std::swap(flag[2], flag[3]);
            std::swap(S[2], S[3]);
            swappedEnds = true;
        } else {
            return fail(6);
        }
    }
    if (tol.Parallel3d(proj(S[3]), Dir3(S[1])) == 0) return fail(6);
    // Flags may be all set, all clear, or clear on both lines of one side. Flags 1, 0, 0, 1 fit
    // none of these and give status 8.
    const bool all1 = flag[0] && flag[1] && flag[2] && flag[3];
    const bool all0 = !flag[0] && !flag[1] && !flag[2] && !flag[3];
    if (!all1 && !all0 && !(!flag[0] && !flag[2]) && !(!flag[1] && !flag[3])) return fail(8);

    // Radius limit in the start face.
    Entity2d A1 = S[0].ToEntity2d(&F.Translate()), A2 = S[1].ToEntity2d(&F.Translate());
    {
        const Point2d origin(0, 0);
        auto farEnd = [&](const Entity2d& l) {
            return tol.EqualPoints2d(l.StartPoint(), &origin) ? *l.EndPoint() : *l.StartPoint();
        };
        const Point2d f1 = farEnd(A1), f2 = farEnd(A2);
        const double l1 = std::hypot(f1.x(), f1.y()), l2 = std::hypot(f2.x(), f2.y());
        const double L = std::min(l1, l2);
        // The longer line is cut to the length of the shorter, and the perpendiculars at the two
        // points meet in the centre of the largest arc that fits. For a right angle with lines of
        // 10 and 30 the points are (10,0) and (0,10), the centre (10,10) and the limit 10.
        const Point2d p1(f1.x() * L / l1, f1.y() * L / l1), p2(f2.x() * L / l2, f2.y() * L / l2);
        Point2d Q;
        if (!CrossLines(p1, Vector2d(-f1.y(), f1.x()), p2, Vector2d(-f2.y(), f2.x()), &Q)) return fail(12);
        const double maxR = std::hypot(Q.x() - p1.x(), Q.y() - p1.y());
        if (!tol.LessOrEqual(radius, maxR)) {
            limit_ = RealTriple(maxR, 0, 0);
            return fail(9);
        }
    }
    Vector3d x2 = Dir3(S[2]);
    Space F2(&kEnd, &kDir, &x2);
    Entity2d B1 = S[2].ToEntity2d(&F2.Translate()), B2 = S[3].ToEntity2d(&F2.Translate());
    // FilletLines shortens A1, A2, B1 and B2 in place, so the conversions back to 3D have to
    // follow it.
    const Entity2d arcA2 = FilletLines(A1, A2, radius);
    const Entity2d arcB2 = FilletLines(B1, B2, radius);
    Entity3d arcA, arcB, S1n, S2n, E1n, E2n;
    arcA.FromEntity2d(&arcA2, &F.Return());
    arcB.FromEntity2d(&arcB2, &F2.Return());
    S1n.FromEntity2d(&A1, &F.Return());
    S2n.FromEntity2d(&A2, &F.Return());
    E1n.FromEntity2d(&B1, &F2.Return());
    E2n.FromEntity2d(&B2, &F2.Return());

    ListenerGuard detach3d(model3d_, !previewOnly);
    std::unique_ptr<ListenerGuard> detachFlat;
    Notify3d(-e[0], S[0], ModelVisitor::kLeaves);
    Notify3d(-e[1], S[1], ModelVisitor::kLeaves);
    Notify3d(-cornerId, s.corner, ModelVisitor::kLeaves);
    {
        ElementHandle h(model3d_, e[0]);
        if (flag[0] && flag[1]) arcA.SetLayer(h.Buffer().Layer());
    }
    Entity3d T1, T2;
    // The two edges that take the corner line's place: parallel to it, of its length and layer,
    // one through each end of the start arc.
    T1.SetLine(*arcA.StartPoint(), *arcA.StartPoint() + kDir);
    T2.SetLine(*arcA.EndPoint(), *arcA.EndPoint() + kDir);
    T1.SetLayer(kLayer);
    T2.SetLayer(kLayer);
    Notify3d(-e[0], S1n, ModelVisitor::kEnters);
    Notify3d(-e[1], S2n, ModelVisitor::kEnters);
    Notify3d(-1, arcA, ModelVisitor::kEnters);
    Notify3d(-1, T1, ModelVisitor::kEnters);
    Notify3d(-1, T2, ModelVisitor::kEnters);

    // Chooses which new edge inherits the corner's record. It is the one on the flagged side, the
    // first side when both are flagged, and T1 when no line is.
    const bool takeT2 = ((flag[0] || flag[2]) && T1.EndMatch(&S2n) != 0) ||
                        (!flag[0] && !flag[2] && (flag[1] || flag[3]) && T1.EndMatch(&S1n) != 0);
    std::int32_t arcAId = 0, arcBId = 0, newLine = 0;

    // Rewrites a side line, or deletes it when it shrank to a point.
    auto sideLine = [&](::ModelDb* db, std::int32_t id, const auto& entity, bool inFigure) {
        if (entity.Type() == 1) {
            // A line in a figure is taken out of its chain before its record is deleted. The false
            // result tells face() that the arc has no line left to follow.
            ModelWalker w(db, nullptr);
            if (inFigure)
                w.Unlink(EntityRef(EntityRef::Kind::Element, id, 0), EntityRef(EntityRef::Kind::Element, id, 0));
            db->DeleteEntity(id, 1);
            return false;
        }
        if constexpr (std::is_same_v<std::decay_t<decltype(entity)>, Entity3d>)
            db->UpdateElement3d(id, entity);
        else
            db->UpdateElement2d(id, entity);
        return true;
    };
    // Reads the link between a 3D element and its flat counterpart; 0 stands for no link or no
    // record.
    auto refOf = [&](::ModelDb* db, std::int32_t id) {
        ElementHandle h(db, id);
        return h.Id() > 0 ? h.Buffer().Ref() : 0;
    };
    auto setRef = [&](::ModelDb* db, std::int32_t id, std::int32_t ref) {
        ElementHandle h(db, id);
        if (h.Id() > 0) h.Buffer().SetRef(ref);
    };
    auto parentOf = [&](std::int32_t id) {
        ElementHandle h(model3d_, id);
        return h.Buffer().Parent().Index() != 0;
    };

    // One face: the two side lines, the arc between them in both models and
    // the corner line's share of it.
    auto face = [&](int i1, int i2, const Entity3d& n1, const Entity3d& n2, Entity3d& arc, bool swapped,
                    std::int32_t* arcId, bool first) {
        const bool linked = flag[i1] && flag[i2];
        // For the end face this undoes the swap made to pair the faces, so a comes before b in the
        // chain again.
        const std::int32_t a = swapped ? e[i2] : e[i1];
        const std::int32_t b = swapped ? e[i1] : e[i2];
        const Entity3d& na = swapped ? n2 : n1;
        const Entity3d& nb = swapped ? n1 : n2;
        // References and parents are read before any write, because sideLine may delete the very
        // records they come from.
        const std::int32_t ref1 = refOf(model3d_, a), ref2 = refOf(model3d_, b);
        const bool inA = parentOf(a), inB = parentOf(b);
        // Line a is written first, so that the arc can be added behind it and line b follows. If a
        // shrank away, the arc is added unlinked.
        const bool keptA = sideLine(model3d_, a, na, inA);
        *arcId = model3d_->AddElement3d(arc, 1, (linked && keptA) ? 1 : 0);
        sideLine(model3d_, b, nb, inB);
        if (first) {
            // The corner's reference is saved across the update and written back, so the reused
            // record keeps its flat counterpart. This is done for the first face only, as both
            // faces share the two edges.
            const std::int32_t kRef = refOf(model3d_, cornerId);
            model3d_->UpdateElement3d(cornerId, takeT2 ? T2 : T1);
            setRef(model3d_, cornerId, kRef);
            newLine = model3d_->AddElement3d(takeT2 ? T1 : T2, 1, linked ? 1 : 0);
        }
        if (ref1 == 0 || ref2 == 0 || !flat_) return;
        // Created when the first linked face needs it and owned outside this lambda, so the flat
        // model stays without its listener until the whole edit ends.
        if (!detachFlat) detachFlat = std::make_unique<ListenerGuard>(flat_, true);
        Entity2d G1, G2;
        {
            ElementHandle g1(flat_, ref1), g2(flat_, ref2);
            if (g1.Id() <= 0 || g2.Id() <= 0 || !g1.GetEntity2d(&G1, 0) || !g2.GetEntity2d(&G2, 0)) return;
        }
        // The fillet is computed afresh from the flat lines, which have their own position; G1 and
        // G2 come back shortened.
        const Entity2d flatArc = FilletLines(G1, G2, radius);
        ElementHandle probe1(flat_, ref1);
        const bool flatInA = probe1.Buffer().Parent().Index() != 0;
        // The probe lets go of the record before sideLine rewrites or deletes it.
        probe1.Release(0);
        const bool keptFlat = sideLine(flat_, ref1, G1, flatInA);
        const std::int32_t fa = flat_->AddElement2d(flatArc, 1, (linked && keptFlat) ? 1 : 0);
        if (fa) {
            // The link is written on both sides, so either model leads to the other's arc.
            setRef(flat_, fa, *arcId);
            setRef(model3d_, *arcId, fa);
        }
        ElementHandle probe2(flat_, ref2);
        const bool flatInB = probe2.Buffer().Parent().Index() != 0;
        probe2.Release(0);
        sideLine(flat_, ref2, G2, flatInB);
        const std::int32_t kFlat = refOf(model3d_, cornerId);
        // In the flat model the corner line's counterpart is stored as a point. It moves to the
        // arc's start, and a new point at the arc's end is linked with the added edge.
        if (kFlat > 0 && flatArc.StartPoint() && flatArc.EndPoint()) {
            Entity2d at;
            at.SetPoint(*flatArc.StartPoint());
            flat_->UpdateElement2d(kFlat, at);
            Entity2d endPoint;
            endPoint.SetPoint(*flatArc.EndPoint());
            const std::int32_t np = flat_->AddElement2d(endPoint, 1, linked ? 1 : 0);
            if (np && newLine) {
                setRef(flat_, np, newLine);
                setRef(model3d_, newLine, np);
            }
        }
    };

    // The start face must come first: it creates newLine, which the end face needs for its flat
    // points.
    if (!previewOnly) face(0, 1, S1n, S2n, arcA, false, &arcAId, true);
    Notify3d(-e[2], S[2], ModelVisitor::kLeaves);
    Notify3d(-e[3], S[3], ModelVisitor::kLeaves);
    {
        ElementHandle h(model3d_, e[2]);
        if (flag[2] && flag[3]) arcB.SetLayer(h.Buffer().Layer());
    }
    Notify3d(-e[2], E1n, ModelVisitor::kEnters);
    Notify3d(-e[3], E2n, ModelVisitor::kEnters);
    Notify3d(-1, arcB, ModelVisitor::kEnters);
    if (!previewOnly) face(2, 3, E1n, E2n, arcB, swappedEnds, &arcBId, false);

    const bool t1First = !takeT2;
    // Order of the results: line, arc, line of the start face, the same for the end face, then the
    // corner and the added edge. The lines trade places when the corner's record became T2. In a
    // preview both arc ids and the added edge are 0.
    const std::int32_t r[8] = {t1First ? e[0] : e[1], arcAId, t1First ? e[1] : e[0],
                               t1First ? e[2] : e[3], arcBId, t1First ? e[3] : e[2],
                               cornerId,              newLine};
    std::copy(r, r + 8, s.results);
    searchError_ = -1;
    // Handing the search over makes it the result CornerResult reads and leaves search_ empty, so
    // the bin callbacks no longer act on it.
    cornerRecord_ = std::move(search_);
    previewOnly_ = 0;
    return 0;
}
