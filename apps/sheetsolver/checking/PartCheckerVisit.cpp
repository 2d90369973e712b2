// The part checker as a model visitor: the cut-out pass over the flange
// tree, the re-linking of split partners after a merge, the report of the
// geometry that belongs to no flange, the undo of every flange, and the
// change notices that reach the checker while an issue is shown.
#include <algorithm>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"

namespace {
constexpr int kFlangeType = 9, kBendType = 11, kSubFln = 10, kSubBnd = 12, kBorOt = 14, kBorIn = 15, kPolyL = 21;

bool LiveRecord(ModelDb* db, int table, std::int32_t id) {
    JournalledStore* s = db->Table(table);
    if (!s || id < 1 || static_cast<std::uint32_t>(id) > s->Count()) return false;
    std::int32_t state = 0;
    s->TrailerWords(id, &state, nullptr);
    return state <= 0;
}
}  // namespace

int PartChecker::RecordChanged(::ModelDb*, int kind, int table, std::int32_t id, int) {
    if (!model_) return 1;
    if (kind == 3) {
        // A deletion is shown to the user only when it took geometry the
        // recognised faces hold: deleting a loose element changes nothing
        // the issue shown stands on, it only leaves the classes.
        if (model_->ChangeLevel(0) == 3 && sink_) sink_->ReportIssue(0, 0, nullptr, 1);
        if (table < 4) {
            ForgetElement(EntityRef(table, id, 0));
            model_->SetChangeLevels(model_->ChangeLevel(1), 0);
        }
        return 1;
    }
    model_->SetChangeLevels(3, 3);
    if (sink_) sink_->ReportIssue(0, 0, nullptr, 1);
    return 1;
}

int PartChecker::BeginFlange(::ModelDb*, std::int32_t id, FlangeRecord* record) {
    if (!record) return 0;
    if (id > 0) {
        NewSearchStamp();
        partBox_.Reset();
        if (unfold_) unfold_->PlaceFlange(id, record);
    }
    const double t = Thickness();
    const std::int32_t self = id > 0 ? id : -id;
    if (record->Type() == kFlangeType) {
        if (id > 0) stage_ = 1, flangeId_ = id;
        FlangeHandle h(db_, self);
        Point3d o;
        Vector3d z(0, 0, 1), x(1, 0, 0);
        Space s;
        if (h.Id() > 0) h.GetFrame(&s, nullptr, &o, &z, &x);
        plane_->SetFrame(&z, &o, &x);
        baseCode_ = 3;
    } else if (record->Type() == kBendType) {
        if (id > 0) stage_ = 6, bendFlangeId_ = id;
        double r = 0, a = 0, k = 0;
        record->GetBendValues(&r, &a, &k);
        FlangeHandle h(db_, self);
        Point3d o;
        Vector3d z(0, 0, 1), x(1, 0, 0);
        Space s;
        if (h.Id() > 0) h.GetFrame(&s, nullptr, &o, &z, &x);
        if (a <= 0) {
            baseCode_ = 1;
            bendSearch_->SetTarget(r + t, &z, &o, &x);
            bendRadius_ = r + t / 2;
        } else {
            baseCode_ = 0;
            bendSearch_->SetTarget(r, &z, &o, &x);
            bendRadius_ = r - t / 2;
        }
    } else {
        return 0;
    }
    return 2;
}

int PartChecker::EndFlange(::ModelDb*, std::int32_t, FlangeRecord*) {
    // The undo walk's flanges go after it, with their frames, once every
    // element they hold is out of them.
    return 2;
}

int PartChecker::BeginFigure(::ModelDb*, std::int32_t id, FigureRecord* record, int) {
    if (!record) return 2;
    const int type = record->Type();
    switch (searchMode_) {
    case 10:
        if (type == kSubFln) {
            figureId_ = id;
            return 2;
        }
        if (type == kSubBnd) {
            bendFigureId_ = id;
            return 2;
        }
        if (type == kBorOt || type == kBorIn) {
            int d = 0;
            for (std::int32_t el = db_->ContourFirst(id, &d); el > 0; el = db_->ContourNext(id, el, &d)) {
                Entity3d e;
                if (db_->ReadElementEntity3d(&e, el, 0, nullptr)) ExtendBox3d(partBox_, e);
            }
        }
        return 1;
    case 11:
    case 12: {
        const std::int32_t flange = db_->OwningFlange(2, id, nullptr);
        FlangeHandle h(db_, flange);
        const int ft = h.Id() > 0 ? h.Buffer().Type() : 0;
        if ((type == kSubBnd && ft == kFlangeType) || (type == kSubFln && ft != kFlangeType)) return 1;
        return 2;
    }
    case 15:
        walkScratch_ = 0;
        if (type == kPolyL && sink_) sink_->BeginFigure(db_, id, record, 0);
        return 2;
    case 16:
        walkScratch_ = 0;
        return 2;
    default:
        return 2;
    }
}

int PartChecker::VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) {
    if (!record) return 2;
    int mode = 0;
    const std::int32_t partner = record->Partner(&mode);
    switch (searchMode_) {
    case 11:
        if (record->PointMode() >= 2 && partner > 0) {
            ElementHandle a(db, id), b(db, partner);
            if (a.Id() > 0 && b.Id() > 0) {
                a.Buffer().SetPartner(2, partner);
                b.Buffer().SetPartner(3, id);
            }
            SetResult(1);
            return 1;
        }
        return 2;
    case 12: {
        if (record->PointMode() < 2 || partner <= 0) return 2;
        // A pair split across a bend and the flange it hangs on stays as
        // it is: only pairs the merge brought together are linked again.
        const std::int32_t own = db->OwningFlange(1, id, nullptr);
        const std::int32_t other = db->OwningFlange(1, partner, nullptr);
        if (own > 0 && other > 0 && other == ParentFlange(own)) return 2;
        std::int32_t flatA = 0, flatB = 0;
        {
            ElementHandle a(db, id), b(db, partner);
            if (a.Id() <= 0 || b.Id() <= 0) return 2;
            a.Buffer().SetPartner(2, partner);
            b.Buffer().SetPartner(3, id);
            flatA = a.Buffer().Ref(), flatB = b.Buffer().Ref();
        }
        ModelDb* flat = model_ ? model_->FlatDb() : nullptr;
        if (flat && flatA > 0 && flatB > 0) {
            ElementHandle fa(flat, flatA), fb(flat, flatB);
            if (fa.Id() > 0 && fb.Id() > 0) {
                fa.Buffer().SetPartner(3, flatB);
                fb.Buffer().SetPartner(2, flatA);
            }
        }
        SetResult(1);
        return 1;
    }
    case 15: {
        if (record->PointMode() == 2) return 2;
        const Entity3d* e = static_cast<const Entity3d*>(entity);
        const int figureType = FigureType(db->FindAncestorFigure(1, id, 0, nullptr));
        if (e && e->Type() == Entity3d::POINT) {
            walkScratch_ = figureType;
            return 2;
        }
        // The original of a line split at a marker point of its own figure
        // is the marker's line, not geometry of no flange.
        if (record->PointMode() == 3 && walkScratch_ != 0 && figureType == walkScratch_) {
            walkScratch_ = -1;
            return 2;
        }
        if (sink_) sink_->VisitElement(db, id, record, entity, role);
        return 2;
    }
    case 16: {
        // Undo flanges: every element loses its code and its flat twin.
        record->SetLayer(0);
        record->SetRef(0);
        SetResult(1);
        const int figureType = FigureType(db->FindAncestorFigure(1, id, 0, nullptr));
        // A polyline comes back as it was drawn; a split copy in it is
        // found by the sweep that follows the walk.
        if (figureType == kPolyL) return 2;
        const Entity3d* e = static_cast<const Entity3d*>(entity);
        if (e && e->Type() == Entity3d::POINT) {
            walkScratch_ = figureType;
            // Only the markers the unfold set at a vertex (negative ids)
            // go: a point the user drew is part of the wireframe.
            if (e->ID() < 0) undoWalk_.points.push_back(id);
            return 2;
        }
        if (record->PointMode() == 2 && partner > 0) {
            undoWalk_.elements.push_back(id);
            return 2;
        }
        if (record->PointMode() == 3 && walkScratch_ != 0 && figureType == walkScratch_) {
            // Decided once the walk is over: it goes only when its partner
            // stays, so that one element of the split line is left.
            undoWalk_.originals.push_back(id);
            return 2;
        }
        if (record->PointMode() >= 2) record->SetPartner(1, 0);
        return 2;
    }
    default:
        return 2;
    }
}

int PartChecker::EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int) {
    if (!record) return 2;
    const int type = record->Type();
    if (searchMode_ == 10 && (type == kSubFln || type == kSubBnd)) {
        std::int32_t el = 0, fig = 0, fl = 0;
        db->GetCurrent(&el, &fig, &fl, 0);
        const int mode = searchMode_;
        const std::int32_t flange = flangeId_, bend = bendFlangeId_;
        const int step = type == kSubBnd ? 11 : 9;
        stage_ = step == 9 ? 1 : 6;
        if (step == 9)
            flangeId_ = db->OwningFlange(2, id, nullptr), figureId_ = id;
        else
            bendFlangeId_ = db->OwningFlange(2, id, nullptr), bendFigureId_ = id;
        if (StartCutOutPass(step)) {
            const int result = RunStages();
            if (result == 0) {
                db->SetCurrent(&el, &fig, &fl);
                return 0;
            }
        }
        searchMode_ = mode;
        flangeId_ = flange, bendFlangeId_ = bend;
        db->SetCurrent(&el, &fig, &fl);
        return 2;
    }
    if (searchMode_ == 15 && type == kPolyL && sink_) sink_->EndFigure(db, id, record, 0);
    if (searchMode_ == 16 && type == kPolyL) {
        // A polyline stays: out of the flange, unturned, with no flat twin.
        // Every other figure goes after the walk, as its flange does.
        record->SetReversed(0);
        record->SetRef(0);
        SetResult(1);
        undoWalk_.polylines.push_back(id);
    }
    return 2;
}

int PartChecker::WalkFigureWith(int mode, std::int32_t first, std::int32_t last) {
    ModelDb* db = mode == 11 && model_ ? model_->FlatDb() : db_;
    if (!db || first <= 0) return 0;
    const int previous = searchMode_;
    searchMode_ = mode;
    ModelVisitor::Reset(ModelVisitor::kEntity | ModelVisitor::kElements | ModelVisitor::kBeginFigure |
                        ModelVisitor::kEndFigure);
    const int ok = db->WalkFigure(this, EntityRef(2, first, 0), EntityRef(2, last > 0 ? last : first, 0), 2, 0);
    searchMode_ = previous;
    return ok;
}

// ---------------------------------------------------------------- undo

void PartChecker::ApplyUndoWalk() {
    UndoWalk& w = undoWalk_;
    std::vector<std::int32_t> gone(w.elements);
    auto going = [&](std::int32_t id) { return std::find(gone.begin(), gone.end(), id) != gone.end(); };
    for (const std::int32_t id : w.originals) {
        int mode = 0;
        std::int32_t partner = 0;
        {
            ElementHandle h(db_, id);
            if (h.Id() <= 0) continue;
            partner = h.Buffer().Partner(&mode);
        }
        // A split copy (point mode 2 with a partner) goes wherever it lies,
        // the sweep takes the loose ones: then this is the line that is left.
        bool partnerStays = partner > 0 && LiveRecord(db_, 1, partner) && !going(partner);
        if (partnerStays) {
            ElementHandle p(db_, partner);
            int pm = 0;
            partnerStays = p.Id() > 0 && !(p.Buffer().PointMode() == 2 && p.Buffer().Partner(&pm) > 0);
        }
        if (partnerStays) {
            gone.push_back(id);
            continue;
        }
        ElementHandle h(db_, id);
        if (h.Id() > 0) h.Buffer().SetPartner(1, 0);
    }
    auto erase = [&](std::int32_t id) {
        if (!LiveRecord(db_, 1, id)) return;
        db_->Detach(id, 1);
        db_->DeleteEntity(id, 1);
    };
    // The markers go with the listener told, as any edit of the model.
    for (const std::int32_t id : w.points) erase(id);
    ModelVisitor* listener = db_->SetListener(nullptr);
    for (const std::int32_t id : gone) erase(id);
    for (const std::int32_t id : w.polylines) {
        if (!LiveRecord(db_, 2, id)) continue;
        EntityRef parent;
        db_->GetParent(&parent, EntityRef(2, id, 0));
        if (parent.Index() == 0 || (parent.Table() == 2 && FigureType(parent.Id()) == kPolyL)) continue;
        db_->Detach(id, 2);
        FigureHandle f(db_, id);
        if (f.Id() > 0) f.Buffer().SetLinks(EntityRef(), EntityRef(), EntityRef());
    }
    db_->SetListener(listener);
}

int PartChecker::UndoFlanges() {
    if (!db_) return 0;
    // The walk over the flange tree decides what the unfold made.
    undoWalk_ = UndoWalk();
    {
        const int previous = searchMode_;
        searchMode_ = 16;
        ModelVisitor::Reset(ModelVisitor::kEntity | ModelVisitor::kElements | ModelVisitor::kBeginFigure |
                            ModelVisitor::kEndFigure | ModelVisitor::kEndFlange);
        const std::uint32_t flanges = db_->Count(4);
        for (std::uint32_t i = 1; i <= flanges; ++i) {
            const std::int32_t id = static_cast<std::int32_t>(i);
            if (!LiveRecord(db_, 4, id)) continue;
            FlangeHandle h(db_, id);
            if (h.Id() <= 0 || h.Buffer().Parent() != 0) continue;
            h.Release(0);
            db_->WalkFlange(this, id, 0, 0);
        }
        searchMode_ = previous;
        ApplyUndoWalk();
        undoWalk_ = UndoWalk();
    }
    // Then the sweep: it takes every kept element out of its figure (a
    // figure deleted takes its contents with it) and finds what lies
    // outside the flange tree, the loose split copies and markers.
    ModelVisitor* listener = db_->SetListener(nullptr);
    const std::uint32_t elements = db_->Count(1);
    // Split copies go; every other element leaves the faces as it came.
    for (std::uint32_t i = 1; i <= elements; ++i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!LiveRecord(db_, 1, id)) continue;
        ElementHandle h(db_, id);
        if (h.Id() <= 0) continue;
        int mode = 0;
        const std::int32_t partner = h.Buffer().Partner(&mode);
        Entity3d entity;
        // The marker points the unfold set at a vertex (negative ids) go
        // with the split copies: neither was drawn by the user.
        const bool marker = h.GetEntity(&entity, 0) && entity.Type() == Entity3d::POINT && entity.ID() < 0;
        if ((h.Buffer().PointMode() == 2 && partner > 0) || marker) {
            h.Release(0);
            db_->Detach(id, 1);
            db_->DeleteEntity(id, 1);
            continue;
        }
        h.Release(0);
        EntityRef parent;
        db_->GetParent(&parent, EntityRef(1, id, 0));
        const bool inPolyline = parent.Table() == 2 && FigureType(parent.Id()) == kPolyL;
        if (!inPolyline && parent.Index() != 0) db_->Detach(id, 1);
        ElementHandle e(db_, id);
        if (e.Id() <= 0) continue;
        if (!inPolyline) {
            e.Buffer().SetFigureLinks(EntityRef(), EntityRef(), EntityRef());
            // The sense was turned only to run with a contour.
            e.Buffer().SetReversed(0);
        }
        e.Buffer().SetLayer(0);
        e.Buffer().SetRef(0);
        if (e.Buffer().PointMode() >= 2) e.Buffer().SetPartner(1, 0);
    }
    // Imported polylines stay, loose; every figure the unfold made goes.
    const std::uint32_t figures = db_->Count(2);
    for (std::uint32_t i = 1; i <= figures; ++i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!LiveRecord(db_, 2, id)) continue;
        FigureHandle h(db_, id);
        if (h.Id() <= 0 || h.Buffer().Type() != kPolyL) continue;
        const EntityRef parent = h.Buffer().Parent();
        h.Release(0);
        if (parent.Index() != 0 && !(parent.Table() == 2 && FigureType(parent.Id()) == kPolyL)) {
            db_->Detach(id, 2);
            FigureHandle f(db_, id);
            if (f.Id() > 0) {
                f.Buffer().SetLinks(EntityRef(), EntityRef(), EntityRef());
                f.Buffer().SetReversed(0);
                f.Buffer().SetRef(0);
            }
        }
    }
    for (std::uint32_t i = figures; i >= 1; --i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!LiveRecord(db_, 2, id) || FigureType(id) == kPolyL) continue;
        db_->Detach(id, 2);
        db_->DeleteEntity(id, 2);
    }
    db_->Reset(4);
    db_->SetListener(listener);
    return 1;
}

int PartChecker::ReportLoose(ModelVisitor* visitor) {
    const std::uint32_t elements = db_->Count(1);
    for (std::uint32_t i = 1; i <= elements; ++i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!LiveRecord(db_, 1, id)) continue;
        EntityRef parent;
        db_->GetParent(&parent, EntityRef(1, id, 0));
        if (parent.Index() != 0) continue;
        ElementHandle h(db_, id);
        if (h.Id() <= 0 || h.Buffer().PointMode() == 2) continue;
        Entity3d e;
        if (!h.GetEntity(&e, 0)) continue;
        ElementRecord copy = h.Buffer();
        h.Release(0);
        visitor->VisitElement(db_, id, &copy, &e, 3);
    }
    searchMode_ = 15;
    ModelVisitor::Reset(15);
    const std::uint32_t figures = db_->Count(2);
    for (std::uint32_t i = 1; i <= figures; ++i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!LiveRecord(db_, 2, id) || db_->OwningFlange(2, id, nullptr) != 0) continue;
        EntityRef parent;
        db_->GetParent(&parent, EntityRef(2, id, 0));
        if (parent.Index() != 0) continue;
        db_->WalkFigure(this, EntityRef(2, id, 0), EntityRef(2, id, 0), 2, 0);
    }
    return 1;
}

int PartChecker::Check(ModelVisitor* visitor) {
    ModelVisitor* sink = sink_;
    sink_ = visitor;
    const int journal = db_ ? db_->EnableJournal(0) : 0;
    ModelDb* flat = model_ ? model_->FlatDb() : nullptr;
    int flatJournal = 0;
    if (visitor == nullptr && flat) {
        flatJournal = flat->EnableJournal(0);
        flat->Reset(7);
    }
    if (db_) {
        if (visitor)
            ReportLoose(visitor);
        else
            UndoFlanges();
    }
    if (!visitor) {
        tables_->SetResolutionMode(1);
        tables_->SetTrial(0);
        tables_->SetNextChoiceSide(3);
        tables_->SetChoiceSide(3);
        std::int32_t none = 0;
        if (db_) db_->SetCurrent(&none, &none, &none);
        stage_ = 0;
        sideState_ = 0;
        flangeId_ = figureId_ = bendFlangeId_ = bendFigureId_ = 0;
        stackTop_[0] = stackTop_[1] = 0;
        pendingFigure_ = 0;
    }
    if (db_) db_->EnableJournal(journal);
    if (flat && !visitor) flat->EnableJournal(flatJournal);
    sink_ = sink;
    visitedCount_ = 0;
    return 1;
}
