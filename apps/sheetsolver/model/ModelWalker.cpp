// ModelWalker: what each operation does at each walk step, and the entry
// operations that set the walks up.
#include "apps/sheetsolver/model/ModelWalker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Box2d.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {
// Changes, copies, deletes, relinks and fits stretches of the model by one scheme. An entry
// operation that walks stores an operation code, picks the wanted steps with Reset and hands this
// object to WalkFigure or WalkFlange of the database, which calls the steps back; the steps then
// switch on the code. The two words, the two refs and the work pointer are shared by the
// operations and mean something different in each, so an entry operation must set what its steps
// read before the walk starts. A step that needs another operation midway uses a second
// ModelWalker for that reason.
std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }
// The sum is the number of consecutive geometry records a frame occupies, counted up from its
// frame id. CopyFrame and DeleteFrame must get the same sum for the same record.
int Parts(int c, int z, int x, int s) { return c + z + x + s; }
double Dist(const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
}  // namespace

// The cursor receives the records that Copy appends. It may be null for operations that append
// nothing, as in the fitter inside BeginFigure; Copy itself answers 0 without one.
ModelWalker::ModelWalker(ModelDb* db, ModelCursor* cursor) : db_(db), cursor_(cursor) {}

int ModelWalker::VisitIntersection(ModelDb*, std::int32_t, const Point3d*, int) { return 2; }

// Duplicates the geometry records frameId, frameId + 1 and so on, and returns the id of the first
// duplicate. With frame 40 and 3 parts it reads 40, 41 and 42. The owner keeps just that first id
// and the counts, so the parts are appended in their original order. An absent frame, no parts or
// a failed first Append gives 0.
std::uint32_t ModelWalker::CopyFrame(std::uint32_t frameId, int parts) {
    if (frameId == 0 || parts == 0) return 0;
    JournalledStore* g = db_->GetTable(0, 1);
    std::uint32_t first = 0;
    for (int i = 0; i < parts; ++i) {
        GeometryRecord r;
        db_->ReadGeometry(&r, static_cast<std::int32_t>(frameId) + i);
        const std::int32_t id = g->Append(nullptr, 1);
        if (id == 0) return first;
        db_->WriteGeometry(&r, id);
        if (!first) first = static_cast<std::uint32_t>(id);
    }
    return first;
}

// Counts up from the frame id just as CopyFrame does, so the caller must pass the sum of the
// counts from the same record. A zero id or a missing geometry table makes this a no-op.
void ModelWalker::DeleteFrame(std::uint32_t frameId, int parts) {
    JournalledStore* g = db_->Table(0);
    if (frameId == 0 || !g) return;
    for (int i = 0; i < parts; ++i) g->Delete(static_cast<std::int32_t>(frameId) + i);
}

// --- element steps ----------------------------------------------------------------

int ModelWalker::ApplyStep(ElementBuffer& b, std::int32_t id) {
    // The work pointer refers to a local block of ApplyToElements, so this step is valid only
    // while that call is running.
    const auto* block = static_cast<const ApplyBlock*>(work_);
    if (wordA_) b.SetFields(block->id, block->type, block->reversed, block->pointMode);
    if (wordB_) {
        int layer = b.Layer();
        if (block->layer) {
            // A negative value lowers the current layer, and only if the result stays at 0 or
            // above: with -3, layer 5 becomes 2 while layer 2 stays 2. Other values replace the
            // layer by their low eight bits, so 300 gives 44.
            const std::int32_t d = *block->layer;
            if (d < 0)
                layer = layer >= -d ? layer + d : layer;
            else
                layer = d & 0xFF;
        }
        b.SetStyleFields(block->layer ? &layer : nullptr, block->style, block->widthIndex);
    }
    if (nested_ || block->box) {
        // The temporary cursor is built on this same buffer after the edits above, so the nested
        // visitor and the box work from the changed element and not from its former values.
        ModelCursor temp(1, id, &b);
        // The database mode decides how the untyped box pointer is read: Box3d in mode 8, Box2d in
        // any other. The caller of ApplyToElements must pass the matching type.
        if (db_->Mode() == 8) {
            Entity3d e;
            if (db_->GetEntity3d(&e, 0, &temp)) {
                if (nested_) nested_->VisitEntity3d(db_, id, &e, block->word);
                if (block->box) ExtendBox3d(*static_cast<Box3d*>(block->box), e);
            }
        } else {
            Entity2d e;
            if (db_->GetEntity2d(&e, 0, &temp)) {
                if (nested_) nested_->VisitEntity2d(db_, id, &e, block->word);
                if (block->box) ExtendBox2d(*static_cast<Box2d*>(block->box), e);
            }
        }
        temp.Release(1);
    }
    // A result of 1 marks the buffer as changed. A call that just collects a box or feeds a nested
    // visitor leaves it alone, which lets ApplyToElements release the element unmodified.
    if (wordA_ || wordB_) SetResult(1);
    return 2;
}

// Handles one element in whichever pass FitEntity has set: pass 1 measures radii, pass 2 checks
// ends against a line, and otherwise arcs are built from the element ends. Answering 0 stops the
// walk, which FitEntity takes as a failed fit.
int ModelWalker::FitStep(const Entity2d& e) {
    auto* fit = static_cast<FitState*>(work_);
    const Point2d* ps = e.StartPoint();
    // An entity without an end point counts as ending where it starts; one without a start point
    // ends the fit.
    const Point2d* pe = e.EndPoint() ? e.EndPoint() : ps;
    if (!ps) return 0;
    const Point2d S = *ps, E = *pe;
    const ToleranceSet& tol = CurrentToleranceSet();
    if (fit->pass == 1) {
        // In this pass a and b are no points but pairs of smallest and largest distance from the
        // mean centre: a for the element ends, b for the element midpoints.
        const double r = Dist(fit->centre, E);
        fit->a = Point2d(std::min(fit->a.x(), r), std::max(fit->a.y(), r));
        const double m = Dist(fit->centre, e.PointAt(0.5));
        fit->b = Point2d(std::min(fit->b.x(), m), std::max(fit->b.y(), m));
        return 2;
    }
    if (fit->pass == 2) return fit->fitted.Distance(E) < tol.Coord() ? 2 : 0;
    // For five elements along an arc, phase after each is 2, 1, 2, 3, 3 and count is 0, 1, 1, 2,
    // 3. Point a stays the first start; b moves on to the third element's end and then stays there
    // as the middle point of the later arcs.
    switch (fit->phase) {
    case 0:
        fit->a = S;
        fit->b = E;
        fit->phase = 2;
        return 2;
    case 1:
        fit->b = E;
        fit->phase = 2;
        return 2;
    case 2:
        // An end that falls back on the first start cannot serve as the third point of an arc,
        // since two of the three would coincide. The element is passed over and the phase stays 2.
        if (tol.EqualPoints2d(&E, &fit->a)) return 2;
        fit->phase = 3;
        [[fallthrough]];
    default: {
        // Until a first arc exists the phase returns to 1, so the next element supplies a new
        // middle point. After that phase 3 is kept and each further element makes its own arc from
        // a and b.
        if (fit->count == 0) fit->phase = 1;
        fit->fitted.SetArc3Points(fit->a, fit->b, E);
        const int t = fit->fitted.Type();
        if (t == EntityTypes::DONE || t == EntityTypes::POINT) return 0;
        // Three points in a line have no centre. The walk goes on without counting them, so a
        // count still at 0 when the walk ends tells FitEntity that the whole figure is straight.
        if (t == EntityTypes::LINE) return 2;
        ++fit->count;
        const Point2d c = *fit->fitted.Center();
        const double k = fit->count;
        // Running mean of the centres: with centre x values 10 and then 12, k is 2 and the mean
        // becomes (10 * 1 + 12) / 2 = 11. The count must be raised before this line.
        fit->centre = Point2d((fit->centre.x() * (k - 1) + c.x()) / k, (fit->centre.y() * (k - 1) + c.y()) / k);
        return 2;
    }
    }
}

int ModelWalker::VisitElement(ModelDb*, std::int32_t id, ElementRecord* record, void* entity, int) {
    auto* b = static_cast<ElementBuffer*>(record);
    switch (operation_) {
    case kApply: return ApplyStep(*b, id);
    case kPointInContour:
    case kProbe:
    case kIntersect: return CrossingElement(id, entity);
    case kCopy:
    case kCopyFitted: {
        if (!cursor_) return 0;
        const int dir = db_->GetDirection(2);
        // The source is taken into a local record before Append, and b is not read after it, so
        // the copy does not depend on what Append does to buffers.
        ElementRecord source;
        source.Load(b->Data());
        if (!db_->Append(1, cursor_)) return 0;
        ElementBuffer* copy = cursor_->GetElementBuffer();
        source.CopyAttributesTo(*copy);
        JournalledStore* g = db_->Table(0);
        if (g) {
            // The copy shares its point records with the source instead of duplicating them, so
            // each positive id gains a reference here. Without it, deleting one of the two
            // elements would leave the other's points one reference short.
            if (source.Start() > 0) g->AddRef(static_cast<std::int32_t>(source.Start()));
            if (source.End() > 0) g->AddRef(static_cast<std::int32_t>(source.End()));
            if (source.Centre() > 0) g->AddRef(source.Centre());
        }
        copy->SetGeometry(ElementRecord::kKeep, ElementRecord::kKeep, source.Centre() > 0 ? source.Centre() : 0);
        copy->SetReversed(dir);
        const std::int32_t copyId = Abs(cursor_->ElementId());
        // Two zero links mean the source is in no bin. Otherwise this is an insertion into a
        // doubly linked list: copying element 5, whose next is 9, to 12 gives 12 the links 5 and
        // 9, then 5 gets next 12 and 9 gets previous 12. A next link that is not positive gets no
        // back link.
        if (source.BinPrev() != 0 && source.BinNext() != 0) {
            // Right after the source in the source's bin.
            copy->PutBinLinks(id, source.BinNext());
            db_->SetBinLink(id, copyId, 1);
            if (source.BinNext() > 0) db_->SetBinLink(source.BinNext(), copyId, 0);
        }
        db_->Flush(1, cursor_);
        return 2;
    }
    case kRelink: {
        // RelinkChain packs its request into wordB_: 1 reverses, 2 gives a new owner, 3 does both.
        // The last item of a chain points at its owner's end, so that link must move with the
        // parent. For an item leaving figure 7 for figure 9, a neighbour (3,7) becomes (3,9) and
        // the parent becomes figure 9.
        EntityRef prev = b->Prev(), next = b->Next(), parent = b->Parent();
        if (wordB_ > 1) {
            const EntityRef oldEnd = parent.Table() == 2 ? EntityRef(3, static_cast<std::int32_t>(parent.Index()), 0)
                                                         : parent;
            if (prev == oldEnd) prev = toRef_;
            if (next == oldEnd) next = toRef_;
            parent = fromRef_;
        }
        if (wordB_ == 1 || wordB_ == 3) std::swap(prev, next);
        b->SetFigureLinks(prev, next, parent);
        SetResult(1);
        return 2;
    }
    case kDelete: db_->DeleteEntity(id, 1); return 2;
    case kOwnerTypes:
        // The layer follows from the type of the flange and the type of the figure around the
        // element, which BeginFlange and BeginFigure, or the lookup in WalkWithOwnerTypes, have
        // left in the two words.
        b->SetLayer(ModelDb::ContourLayer(wordA_, wordB_));
        SetResult(1);
        return 2;
    case kDissolve:
    case kDissolveAndDelete:
        b->SetFigureLinks(EntityRef(), EntityRef(), EntityRef());
        SetResult(1);
        return 2;
    case kFit: return entity ? FitStep(*static_cast<const Entity2d*>(entity)) : 0;
    default: return 0;
    }
}

// --- figure and flange steps ---------------------------------------------------------

int ModelWalker::BeginFigure(ModelDb*, std::int32_t id, FigureRecord* record, int) {
    auto* b = static_cast<FigureBuffer*>(record);
    switch (operation_) {
    case kPointInContour:
    case kProbe:
    // Figures of types 13 and 19 are skipped with their contents, so their elements take no part
    // in the crossing operations.
    case kIntersect: return b->Type() == 13 || b->Type() == 19 ? 1 : 2;
    case kCopy:
    case kCopyFitted: {
        if (!cursor_) return 0;
        // The boundary figure itself is not copied, just what it contains. EndFigure makes the
        // matching test against toRef_.
        if (fromRef_ == EntityRef(2, id, 0)) return 2;
        if (operation_ == kCopyFitted && b->Type() == 21) {
            // A separate walker does the fit because FitEntity overwrites the operation code, the
            // flags and the work pointer, which this running copy still needs.
            ModelWalker fitter(db_, nullptr);
            Entity2d fitted;
            const EntityRef self(2, id, 0);
            if (fitter.FitEntity(&self, &fitted)) {
                db_->AddElement2d(fitted, 1, 1, cursor_);
                // One fitted element stands in for the whole figure, so its contents are skipped.
                // The changed code tells EndFigure that no figure record was appended; it then
                // skips the Flush and restores kCopyFitted, and nothing else restores it. If the
                // fit fails, the figure is copied like any other.
                operation_ = kCopyFittedLeaving;
                return 1;
            }
        }
        FigureRecord source;
        source.Load(b->Data());
        if (!db_->Append(2, cursor_)) return 0;
        FigureBuffer* copy = cursor_->GetFigureBuffer();
        source.CopyTo(*copy, 1);
        // The copy gets frame records of its own.
        const int parts = Parts(source.FrameC(), source.FrameZ(), source.FrameX(), source.FrameS());
        copy->SetFrame(CopyFrame(source.FrameId(), parts), source.FrameC(), source.FrameZ(), source.FrameX(),
                       source.FrameS());
        return 2;
    }
    case kRelink: {
        EntityRef prev = b->Prev(), next = b->Next(), parent = b->Parent();
        if (wordB_ > 1) {
            const EntityRef oldEnd = parent.Table() == 2 ? EntityRef(3, static_cast<std::int32_t>(parent.Index()), 0)
                                                         : parent;
            if (prev == oldEnd) prev = toRef_;
            if (next == oldEnd) next = toRef_;
            parent = fromRef_;
        }
        if (wordB_ == 1 || wordB_ == 3) std::swap(prev, next);
        b->SetLinks(prev, next, parent);
        SetResult(1);
        // With the option of RelinkChain set, a nested figure is relinked as one item and its
        // contents keep their own links. Without it the walk goes down and relinks them too.
        return wordA_ == 0 ? 2 : 1;
    }
    case kOwnerTypes:
        // Other figure types leave the word alone, so elements inside them still get the layer of
        // the last figure of types 13 to 17 that was entered.
        if (b->Type() >= 13 && b->Type() <= 17) wordB_ = b->Type();
        return 2;
    // A figure of another type, nested ones included, stops the walk and so makes the fit fail.
    case kFit: return b->Type() == 21 ? 2 : 0;
    default: return 2;
    }
}

int ModelWalker::EndFigure(ModelDb*, std::int32_t id, FigureRecord* record, int) {
    auto* b = static_cast<FigureBuffer*>(record);
    switch (operation_) {
    case kCopyFittedLeaving: operation_ = kCopyFitted; return 2;
    case kPointInContour:
    case kProbe:
    case kIntersect: return CrossingFigureEnd(b->FlagC());
    case kCopy:
    case kCopyFitted:
        // When the copied range starts and ends at the same boundary figure, BeginFigure appended
        // nothing for it, so there is nothing to flush. Without boundaries toRef_ is empty and
        // each copied figure is flushed here.
        if (cursor_ && toRef_ != EntityRef(2, id, 0)) db_->Flush(2, cursor_);
        return 2;
    case kDelete:
        // The frame's id and counts stand in the figure record, so the frame goes first. Doing
        // this at the end step means the contents have been walked before their owner disappears.
        DeleteFrame(b->FrameId(), Parts(b->FrameC(), b->FrameZ(), b->FrameX(), b->FrameS()));
        if (db_->Table(2)) db_->Table(2)->Delete(id);
        return 2;
    case kDissolve:
        // The elements have already lost their links to this figure. Clearing its first and last
        // element keeps the emptied record from pointing at items that no longer belong to it.
        b->SetElements(EntityRef(), EntityRef());
        SetResult(1);
        return 2;
    case kDissolveAndDelete:
        if (db_->Table(2)) db_->Table(2)->Delete(id);
        return 2;
    default: return 2;
    }
}

int ModelWalker::BeginFlange(ModelDb*, std::int32_t id, FlangeRecord* record) {
    auto* b = static_cast<FlangeBuffer*>(record);
    // Works as the figure steps do: a boundary flange is not copied, and the copy gets geometry
    // records of its own for its frame.
    if (operation_ == kCopy && cursor_ && fromRef_ != EntityRef(4, id, 0)) {
        FlangeRecord source;
        source.Load(b->Data());
        if (!db_->Append(4, cursor_)) return 0;
        FlangeBuffer* copy = cursor_->GetFlangeBuffer();
        source.CopyTo(*copy, 1);
        const int parts = Parts(source.FrameC(), source.FrameZ(), source.FrameX(), source.FrameS());
        copy->SetFrame(CopyFrame(source.FrameId(), parts), source.FrameC(), source.FrameZ(), source.FrameX(),
                       source.FrameS());
    } else if (operation_ == kOwnerTypes) {
        // Kept for the elements that follow, until the next flange begins.
        wordA_ = b->Type();
    }
    return 2;
}

int ModelWalker::EndFlange(ModelDb*, std::int32_t id, FlangeRecord* record) {
    auto* b = static_cast<FlangeBuffer*>(record);
    if (operation_ == kCopy && cursor_ && toRef_ != EntityRef(4, id, 0)) {
        db_->Flush(4, cursor_);
    } else if (operation_ == kDelete) {
        DeleteFrame(b->FrameId(), Parts(b->FrameC(), b->FrameZ(), b->FrameX(), b->FrameS()));
        if (db_->Table(4)) db_->Table(4)->Delete(id);
    }
    return 2;
}

// --- entry operations ------------------------------------------------------------------

int ModelWalker::ApplyToElements(EntityRef from, EntityRef to, const std::uint32_t* id, const int* type,
                                 const int* reversed, const int* pointMode, const std::int32_t* layer,
                                 const int* style, const int* widthIndex, void* box, ModelVisitor* nested,
                                 int word) {
    wordA_ = (id || type || reversed || pointMode) ? 1 : 0;
    wordB_ = (layer || style || widthIndex) ? 1 : 0;
    if (!wordA_ && !wordB_ && !box && !nested) return 0;
    operation_ = kApply;
    // Code 2 asks for VisitElement alone; figures and flanges are passed through without a step.
    Reset(2);
    nested_ = nested;
    ApplyBlock block{id, type, reversed, pointMode, layer, style, widthIndex, box, word};
    work_ = &block;
    db_->SaveCursor(cursor_);
    int result = 0;
    // A single element needs no walk: it is opened directly and given to the same ApplyStep. The
    // result is cleared first, so that a 0 afterwards proves the step made no edit and the handle
    // can be released as unmodified.
    if (from.Table() == 1 && to.Table() == 1 && from.Index() == to.Index()) {
        ElementHandle h(db_, static_cast<std::int32_t>(from.Index()));
        if (h.RawId() > 0) {
            SetResult(0);
            ApplyStep(h.Buffer(), h.Id());
            if (GetResult() == 0) h.Release(0);
            result = 1;
        }
    } else if ((from.Table() == 1 || from.Table() == 2 || from.Table() == 3) && to.Table() != 4) {
        result = db_->WalkFigure(this, from, to, 3, 0);
    } else if (from.Table() == 4 && to.Table() == 4) {
        result = db_->WalkFlange(this, from.Id(), to.Id(), 3);
    }
    // The block is a local of this call, so the pointer must not outlive it.
    work_ = nullptr;
    db_->ReloadCursor(cursor_);
    return result;
}

// Appends a copy of the range at the cursor. Fitting type 21 figures to single elements happens
// only in mode 4, the mode FitEntity requires; elsewhere flat has no effect.
int ModelWalker::Copy(EntityRef from, EntityRef to, int useBoundaries, int flat) {
    if (!cursor_) return 0;
    operation_ = flat && db_->Mode() == 4 ? kCopyFitted : kCopy;
    Reset(-1);
    db_->SaveCursor(cursor_);
    std::int32_t el = 0, fig = 0, fl = 0;
    // Appending moves the cursor to the new records. The ids are noted here and put back after the
    // walk, so the caller finds the cursor where it was.
    cursor_->GetIds(&el, &fig, &fl);
    // With boundaries the two ends act as containers and just their contents are copied. Otherwise
    // the refs are cleared, since values from an earlier operation could match a record and leave
    // it out.
    fromRef_ = useBoundaries ? from : EntityRef();
    toRef_ = useBoundaries ? to : EntityRef();
    const int result = from.Table() == 4 && to.Table() == 4 ? db_->WalkFlange(this, from.Id(), to.Id(), 2)
                                                            : db_->WalkFigure(this, from, to, 2, 0);
    cursor_->SetIds(el, fig, fl);
    db_->ReloadCursor(cursor_);
    return result;
}

int ModelWalker::Delete(EntityRef from, EntityRef to, int) {
    operation_ = kDelete;
    db_->SaveCursor(cursor_);
    int result;
    if (from.Table() == 4 && to.Table() == 4) {
        // 42 is 2 + 8 + 32: elements, figure ends and flange ends. The shorter range below uses
        // 10, which is 2 + 8. No begin step is asked for because records are removed from the
        // inside out.
        Reset(42);
        result = db_->WalkFlange(this, from.Id(), to.Id(), 2);
    } else {
        Reset(10);
        result = db_->WalkFigure(this, from, to, 2, 0);
    }
    db_->ReloadCursor(cursor_);
    return result;
}

// Frees the elements from their figures without deleting them. The figures then stay as empty
// records, or go too if deleteFigures is set. Code 10 delivers no flange step, so flange records
// are not touched even when the range is given by flanges.
int ModelWalker::Dissolve(EntityRef from, EntityRef to, int deleteFigures) {
    operation_ = deleteFigures ? kDissolveAndDelete : kDissolve;
    Reset(10);
    db_->SaveCursor(cursor_);
    int result;
    if (from.Table() == 4 && to.Table() == 4) {
        fromRef_ = toRef_ = EntityRef();
        result = db_->WalkFlange(this, from.Id(), to.Id(), 2);
    } else {
        fromRef_ = from;
        toRef_ = to;
        result = db_->WalkFigure(this, from, to, 2, 0);
    }
    db_->ReloadCursor(cursor_);
    return result;
}

// Takes a flange, or a stretch of elements and figures, out of its chain by joining what lies on
// both sides. The records themselves stay; Replace deletes its record afterwards.
int ModelWalker::Unlink(EntityRef from, EntityRef to) {
    if (from.Index() == 0 || to.Index() == 0) return 0;
    ModelCursor* own = db_->Cursor();
    // The reads below move the database's own cursor, so its three ids are kept and set again at
    // the end.
    std::int32_t el = own->ElementId(), fig = own->FigureId(), fl = own->FlangeId();
    db_->SaveCursor(cursor_);
    int result = 0;
    if (from.Table() == 4 || to.Table() == 4) {
        if (from == to) {
            FlangeHandle h(db_, from.Id());
            if (h.RawId() > 0) {
                // Parent and brother are read before the next line clears them; both are needed to
                // close the gap. The child link is kept, so flanges below stay attached to this
                // one.
                const std::uint32_t parent = h.Buffer().Parent(), brother = h.Buffer().Brother();
                h.Buffer().SetLinks(0, 0, FlangeRecord::kKeep);
                h.Store(2147483647);
                if (parent != 0) {
                    FlangeHandle up(db_, static_cast<std::int32_t>(parent));
                    if (up.Buffer().Child() == from.Index()) {
                        up.Buffer().SetLinks(FlangeRecord::kKeep, FlangeRecord::kKeep, brother);
                    } else {
                        auto s = static_cast<std::int32_t>(up.Buffer().Child());
                        // Children hang on the parent as a chain of brothers. With 3, 5, 8 and
                        // flange 5 leaving, the loop stops at 3, whose brother is 5, and sets it
                        // to 8. The guard ends the loop even if damaged links form a ring.
                        for (std::uint32_t guard = 0; s != 0 && guard <= db_->Count(4); ++guard) {
                            FlangeHandle sib(db_, s);
                            if (sib.RawId() <= 0) break;
                            if (sib.Buffer().Brother() == from.Index()) {
                                sib.Buffer().SetLinks(FlangeRecord::kKeep, brother, FlangeRecord::kKeep);
                                break;
                            }
                            s = static_cast<std::int32_t>(sib.Buffer().Brother());
                            sib.Release(0);
                        }
                    }
                    result = 1;
                }
            }
        }
    } else if (from.Table() >= 1 && from.Table() <= 3 && to.Table() >= 1 && to.Table() <= 3) {
        // Both ends in their running direction: P before the stretch, N after it.
        auto links = [&](EntityRef r, EntityRef* prev, EntityRef* next, int* dir) {
            // Table 3 names the end of a figure, which has no record of its own, so the figure's
            // record is read instead.
            const int kind = r.Table() == 3 ? 2 : r.Table();
            if (db_->Read(kind, r.Id()) != r.Id()) return false;
            *dir = db_->GetDirection(2);
            if (kind == 1)
                db_->Cursor()->GetElementBuffer()->GetFigureLinks(prev, next, nullptr);
            else
                db_->Cursor()->GetFigureBuffer()->GetLinks(prev, next, nullptr);
            return true;
        };
        EntityRef fp, fn, tp, tn;
        int fromDir = 0, toDir = 0;
        // When both ends are the same record its links are simply reused, which saves a second
        // read.
        if (links(from, &fp, &fn, &fromDir) && (from == to ? (tp = fp, tn = fn, toDir = fromDir, true)
                                                           : links(to, &tp, &tn, &toDir))) {
            // A reversed record has its previous and next swapped relative to the running
            // direction. With 4, 5, 6, 7 all forward and 5 to 6 leaving, P is 4 and N is 7; then 4
            // gets next 7 and 7 gets previous 4.
            const EntityRef P = fromDir ? fn : fp;
            const EntityRef N = toDir ? tp : tn;
            if (P == N) {
                db_->SetNeighbourLink(EntityRef(), &P, &N);
            } else {
                db_->SetNeighbourLink(P, fromDir ? &N : nullptr, fromDir ? nullptr : &N);
                db_->SetNeighbourLink(N, toDir ? nullptr : &P, toDir ? &P : nullptr);
            }
            result = 1;
        }
    }
    db_->SetCurrent(&el, &fig, &fl);
    db_->ReloadCursor(cursor_);
    return result;
}

// Rewrites the links of a chain for a new owner, a reversed order or both. With range set, first
// to last is the chain; otherwise both must name one figure, and its contents are the chain.
int ModelWalker::RelinkChain(EntityRef first, EntityRef last, const EntityRef* target, int reverse, int range,
                             int option) {
    if (first.Index() == 0) return 0;
    operation_ = kRelink;
    Reset(6);
    wordA_ = option != 0;
    wordB_ = (reverse != 0 ? 1 : 0) + (target ? 2 : 0);
    if (target) {
        // Items need two refs to a new owner: one as parent and one for the chain end to point at.
        // A figure has a separate end ref in table 3; the other kinds use one ref for both.
        switch (target->Table()) {
        case 1:
        case 4: fromRef_ = toRef_ = *target; break;
        case 2:
            fromRef_ = EntityRef(2, target->Id(), 0);
            toRef_ = EntityRef(3, target->Id(), 0);
            break;
        case 3: fromRef_ = toRef_ = EntityRef(3, target->Id(), 0); break;
        default: return 0;
        }
    }
    db_->SaveCursor(cursor_);
    int result = 1;
    if (range) {
        db_->WalkFigure(this, first, last, 3, 0);
    } else if ((first.Table() == 2 || first.Table() == 3) && first.Index() == last.Index()) {
        FigureRecord f;
        JournalledStore* figures = db_->Table(2);
        // An empty figure has no first item, so there is nothing to walk, and the call still
        // succeeds.
        if (figures && figures->Read(f.Data(), first.Id()) > 0 && f.FirstItem().Index() != 0)
            db_->WalkFigure(this, f.FirstItem(), f.LastItem(), 3, 0);
    } else {
        result = 0;
    }
    db_->ReloadCursor(cursor_);
    return result;
}

// Puts the content of b into record a, which keeps its id and its place, and then removes record
// b.
int ModelWalker::Replace(int kind, std::int32_t a, std::int32_t b) {
    if (a == 0 || b == 0 || (kind != 1 && kind != 2 && kind != 4)) return 0;
    ModelCursor* own = db_->Cursor();
    std::int32_t el = own->ElementId(), fig = own->FigureId(), fl = own->FlangeId();
    db_->SaveCursor(cursor_);
    EntityRef chainA[2], chainB[2];
    if (kind == 1) {
        ElementHandle ha(db_, a), hb(db_, b);
        if (ha.RawId() <= 0 || hb.RawId() <= 0) return 0;
        // Both records are copied out before either buffer is overwritten. Load brings the other
        // record's links along, so each slot's own links are written back after it. For a = 4 and
        // b = 9, record 4 then holds the content of 9 between the neighbours of 4.
        ElementRecord ra, rb;
        ra.Load(ha.Buffer().Data());
        rb.Load(hb.Buffer().Data());
        ha.Buffer().Load(rb.Data());
        ha.Buffer().SetFigureLinks(ra.Prev(), ra.Next(), ra.Parent());
        hb.Buffer().Load(ra.Data());
        hb.Buffer().SetFigureLinks(rb.Prev(), rb.Next(), rb.Parent());
    } else if (kind == 2) {
        FigureHandle ha(db_, a), hb(db_, b);
        if (ha.RawId() <= 0 || hb.RawId() <= 0) return 0;
        FigureRecord ra, rb;
        ra.Load(ha.Buffer().Data());
        rb.Load(hb.Buffer().Data());
        ha.Buffer().Load(rb.Data());
        ha.Buffer().SetLinks(ra.Prev(), ra.Next(), ra.Parent());
        hb.Buffer().Load(ra.Data());
        hb.Buffer().SetLinks(rb.Prev(), rb.Next(), rb.Parent());
        // Read after the exchange, so chainA is the chain that came from b. Its items still name b
        // as their parent until they are relinked below.
        ha.Buffer().GetElements(&chainA[0], &chainA[1]);
        hb.Buffer().GetElements(&chainB[0], &chainB[1]);
    } else {
        FlangeHandle ha(db_, a), hb(db_, b);
        if (ha.RawId() <= 0 || hb.RawId() <= 0) return 0;
        FlangeRecord ra, rb;
        ra.Load(ha.Buffer().Data());
        rb.Load(hb.Buffer().Data());
        ha.Buffer().Load(rb.Data());
        ha.Buffer().SetLinks(ra.Parent(), ra.Brother(), ra.Child());
        hb.Buffer().Load(ra.Data());
        hb.Buffer().SetLinks(rb.Parent(), rb.Brother(), rb.Child());
        ha.Buffer().GetFigures(&chainA[0], &chainA[1]);
        hb.Buffer().GetFigures(&chainB[0], &chainB[1]);
    }
    db_->ReloadCursor(cursor_);
    if (kind != 1) {
        const EntityRef ta(kind, a, 0), tb(kind, b, 0);
        // Option 1 stops at nested figures: they get the new parent, while their contents rightly
        // keep the nested figure as theirs.
        if (chainA[0].Index()) RelinkChain(chainA[0], chainA[1], &ta, 0, 1, 1);
        if (chainB[0].Index()) RelinkChain(chainB[0], chainB[1], &tb, 0, 1, 1);
    }
    // The neighbours must be joined while record b can still be read, so unlinking comes before
    // deletion.
    Unlink(EntityRef(kind, b, 0), EntityRef(kind, b, 0));
    Delete(EntityRef(kind, b, 0), EntityRef(kind, b, 0), 1);
    db_->SetCurrent(&el, &fig, &fl);
    return 1;
}

int ModelWalker::WalkWithOwnerTypes(EntityRef start, EntityRef stop) {
    if (start.Index() == 0) return 0;
    operation_ = kOwnerTypes;
    // 22 is 2 + 4 + 16: elements, figure begins and flange begins.
    Reset(22);
    db_->SaveCursor(cursor_);
    wordA_ = wordB_ = 0;
    int result = 0;
    if (start.Table() >= 1 && start.Table() <= 3) {
        const int kind = start.Table() == 3 ? 2 : start.Table();
        std::int32_t top = 0;
        // A walk that starts inside a flange gets no begin step for the owners already around it.
        // Their types are looked up here, or the first elements would get a layer computed from
        // zeros. A walk over flanges needs no lookup, since it begins at the flange itself.
        const std::int32_t flange = db_->OwningFlange(kind, start.Id(), &top);
        if (flange && top) {
            FlangeRecord f;
            FigureRecord t;
            if (db_->Table(4)->Read(f.Data(), flange) > 0) wordA_ = f.Type();
            if (db_->Table(2)->Read(t.Data(), top) > 0) {
                std::int32_t below = 0;
                if (kind == 2 && start.Id() == top)
                    wordB_ = t.Type();
                else if (db_->FindAncestorFigure(kind, start.Id(), t.Type(), &below) && below) {
                    FigureRecord u;
                    if (db_->Table(2)->Read(u.Data(), below) > 0) wordB_ = u.Type();
                }
            }
        }
        db_->WalkFigure(this, start, stop, 3, 0);
    } else if (start.Table() == 4 && (stop.Index() == 0 || stop.Table() == 4)) {
        result = db_->WalkFlange(this, start.Id(), stop.Id(), 2);
    }
    db_->ReloadCursor(cursor_);
    return result;
}

// Replaces a type 21 figure by one arc or line, in mode 4 only. One walk builds arcs and averages
// their centres, a second measures how far the elements stray, and if no arc holds, a last walk
// tests a straight line. A single element is simply returned as it is.
int ModelWalker::FitEntity(const EntityRef* ref, Entity2d* out) {
    if (!ref || db_->Mode() != 4) return 0;
    if (ref->Table() == 1) {
        ElementHandle h(db_, ref->Id());
        const int r = h.RawId() > 0 && h.GetEntity2d(out, 0);
        h.Release(0);
        return r ? 1 : 0;
    }
    if (ref->Table() != 2) return 0;
    operation_ = kFit;
    Reset(7);
    ModelCursor* own = db_->Cursor();
    std::int32_t el = own->ElementId(), fig = own->FigureId(), fl = own->FlangeId();
    FitState fit;
    work_ = &fit;
    const EntityRef f(2, ref->Id(), 0);
    int result = 0;
    if (db_->WalkFigure(this, f, f, 2, 0)) {
        if (fit.count == 0) {
            // In phase 2 the last end waits in b and no entity covers it yet, as with one element
            // or three in a row. In phase 1 the last three-point call has already left the line in
            // fitted.
            if (fit.phase == 2) fit.fitted.SetLine(fit.a, fit.b);
            result = 1;
        } else {
            // After an odd number of elements the last one's end waits in b
            // for a pair that never comes: the arc is made through it too,
            // else it would end one element short of the polyline.
            bool arcs = true;
            // With three elements the arc so far ends at the second end, m, and b holds the third;
            // the new arc runs from a through m to b. If that gives no arc, the measuring walk is
            // skipped and the line is tried.
            if (fit.phase == 2 && fit.fitted.EndPoint()) {
                const Point2d m = *fit.fitted.EndPoint();
                fit.fitted.SetArc3Points(fit.a, m, fit.b);
                arcs = EntityTypes::IsArc(fit.fitted.Type()) && fit.fitted.Center();
                if (arcs) {
                    ++fit.count;
                    const Point2d c = *fit.fitted.Center();
                    const double k = fit.count;
                    fit.centre =
                        Point2d((fit.centre.x() * (k - 1) + c.x()) / k, (fit.centre.y() * (k - 1) + c.y()) / k);
                }
            }
            fit.pass = 1;
            // The starting pairs make the first measured distance replace both values, as it is
            // below 1e10 and not below 0. Reset then clears the state the first walk left behind.
            fit.a = fit.b = Point2d(1e10, 0);
            Reset(7);
            if (arcs && db_->WalkFigure(this, f, f, 2, 0)) {
                const ToleranceSet& tol = CurrentToleranceSet();
                // The radius is the middle of the measured band, so a spread of twice the
                // tolerance puts each end within one. Ends between 9.98 and 10.02 give radius 10
                // and are at most 0.02 off.
                if (fit.a.y() - fit.a.x() <= 2 * tol.Coord() && fit.b.y() - fit.b.x() <= 2 * tol.Bulge()) {
                    const double radius = (fit.a.x() + fit.a.y()) / 2;
                    const double sweep = fit.fitted.Parameter(nullptr);
                    const Point2d s = *fit.fitted.StartPoint();
                    const double d = Dist(fit.centre, s);
                    // The first start is moved along its ray from the centre onto the mean radius:
                    // 9 away with radius 10, it moves out to 10. A start on the centre has no ray
                    // and would divide by zero.
                    if (d > 0) {
                        const Point2d start(fit.centre.x() + (s.x() - fit.centre.x()) * radius / d,
                                            fit.centre.y() + (s.y() - fit.centre.y()) * radius / d);
                        result = fit.fitted.SetArcByAngle(start, fit.centre, sweep) ? 1 : 0;
                    }
                }
            }
        }
    }
    if (!result) {
        fit.pass = 2;
        int d1 = 0, d2 = 0;
        // The candidate line joins the outer ends of the contour's first and last element, and
        // pass 2 then requires every element end to lie within the coordinate tolerance of it.
        const std::int32_t first = db_->ContourFirst(ref->Id(), &d1);
        const std::int32_t last = db_->ContourLast(ref->Id(), &d2);
        Entity2d e1, e2;
        ElementHandle h1(db_, first), h2(db_, last);
        if (first && last && h1.GetEntity2d(&e1, d1) && h2.GetEntity2d(&e2, d2) && e1.StartPoint() &&
            e2.EndPoint()) {
            // The flag of the ref sets the direction: set, the line runs from the contour's start
            // to its end; clear, the other way.
            if (ref->Flag())
                fit.fitted.SetLine(*e1.StartPoint(), *e2.EndPoint());
            else
                fit.fitted.SetLine(*e2.EndPoint(), *e1.StartPoint());
            Reset(7);
            result = db_->WalkFigure(this, f, f, 2, 0) ? 1 : 0;
        }
        h1.Release(0);
        h2.Release(0);
    }
    // For a figure, out is written only on success, so a failed fit leaves the caller's entity as
    // it was.
    if (result && out) *out = fit.fitted;
    work_ = nullptr;
    db_->SetCurrent(&el, &fig, &fl);
    return result;
}
