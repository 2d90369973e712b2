// The procedure interpreter of the check tables: where a decision starts,
// the row loop with its tests, actions, calls, returns and resolution
// branches, and the decoding of operands into class members.
#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Crt.h"

namespace {

// The resolution number of a resolution bit, 0 for none.
int ResolutionNumber(int mode) {
    switch (mode) {
    case CheckIssue::kIgnore: return 1;
    case CheckIssue::kDelete: return 2;
    case CheckIssue::kReplace: return 3;
    case CheckIssue::kConnect: return 4;
    case CheckIssue::kAdd: return 5;
    case CheckIssue::kModify: return 6;
    case CheckIssue::kSelectNearest: return 7;
    case CheckIssue::kSelectAny: return 8;
    default: return 0;
    }
}

}  // namespace

EntityRef CheckTableEngine::UndecidedElement() {
    if (counts_[0] > 0) return MemberRef(0, 1);
    if (counts_[1] > 0) return MemberRef(1, 1);
    const std::int32_t last = checker_ ? checker_->LastEndElement(0) : 0;
    return last > 0 ? EntityRef(1, last, 0) : EntityRef();
}

namespace {

// Whether a live element other than one ends at a point.
class EndQuery : public BinQuery {
public:
    EndQuery(ModelDb* db, std::int32_t skip, const Point3d& point, const ToleranceSet& tol)
        : db_(db), skip_(skip), point_(point), tol_(tol), radius_(2 * tol.Coord()) {}
    int TestBox(const Box3d* region, std::uint16_t) override {
        return region && Distance3d(region->Center(), point_) <= region->HalfDiagonal() + radius_ ? 1 : 0;
    }
    int VisitBinElement(std::int32_t id) override {
        if (id == skip_ || id <= 0) return 1;
        JournalledStore* elements = db_->Table(1);
        if (!elements || static_cast<std::uint32_t>(id) > elements->Count()) return 1;
        std::int32_t state = 0;
        elements->TrailerWords(id, &state, nullptr);
        if (state > 0) return 1;
        ElementHandle h(db_, id);
        Entity3d e;
        const bool read = h.Id() > 0 && h.GetEntity(&e, 0) != 0;
        h.Release(0);
        if (!read || !e.StartPoint()) return 1;
        found = tol_.Near3d(e.StartPoint(), &point_) || (e.EndPoint() && tol_.Near3d(e.EndPoint(), &point_));
        return found ? 0 : 1;
    }
    bool found = false;

private:
    ModelDb* db_;
    std::int32_t skip_;
    Point3d point_;
    const ToleranceSet& tol_;
    double radius_;
};

}  // namespace

std::string CheckTableEngine::UndecidedText(EntityRef element) {
    const Point3d at = checker_ ? checker_->EdgeEnd(0) : Point3d();
    std::string what;
    if (counts_[0] == 0 && counts_[1] == 0)
        what = "no geometry goes on from the outer or the inner face";
    else if (counts_[0] == 0)
        what = "no geometry goes on along the outer face";
    else if (counts_[1] == 0)
        what = "no geometry goes on along the inner face";
    else
        what = plat::FormatC("%d %s on along the outer face and %d along the inner face", counts_[0],
                             counts_[0] == 1 ? "geometry goes" : "geometries go", counts_[1]);
    const std::string where = element.Id() > 0 ? plat::FormatC("element %d at ", element.Id()) : std::string();
    return plat::FormatC("At %s(%.4f, %.4f, %.4f) %s; no rule of the check tables fits.", where.c_str(), at.x(),
                         at.y(), at.z(), what.c_str());
}

bool CheckTableEngine::EndMeetsAnother(std::int32_t id, const Point3d& point) {
    const ToleranceSet& tol = CurrentToleranceSet();
    EndQuery query(db_, id, point, tol);
    if (db_->TreeList()) {
        // Only the bins about the point: asked at every vertex of the walk.
        const double r = 2 * tol.Coord();
        Box3d box;
        box.Set(Point3d(point.x() - r, point.y() - r, point.z() - r), Point3d(point.x() + r, point.y() + r, point.z() + r));
        query.SetMode(1);
        db_->SearchBox(box, 0, &query);
        if (query.found) return true;
    }
    // Not found there (an element may lie outside the tree's root box):
    // every element is asked.
    for (std::uint32_t i = 1; i <= db_->Count(1) && !query.found; ++i) query.VisitBinElement(static_cast<std::int32_t>(i));
    return query.found;
}

bool CheckTableEngine::LooseMemberAtVertex(int* klass, int* at) {
    if (!db_) return false;
    const bool oneFaceWalk = checker_->CutOutsWithoutThickness() &&
                             (checker_->SideState() == 3 || checker_->SideState() == 4);
    // Members leaving the face first: a stray most often runs off the sheet.
    for (int k : {3, 4, 0, 1}) {
        for (int j = 1; j <= counts_[k]; ++j) {
            const EntityRef m = MemberRef(k, j);
            if (m.Table() != 1) continue;
            ElementHandle h(db_, m.Id());
            Entity3d e;
            const bool read = h.Id() > 0 && h.GetEntity(&e, 0) != 0;
            const int layer = read ? h.Buffer().Layer() : -1;
            h.Release(0);
            if (layer != 0 || !e.StartPoint() || !e.EndPoint()) continue;
            // One of its ends is the vertex of its side.
            const Point3d& vertex = checker_->EdgeEnd(k == 0 || k == 3 ? 0 : 1);
            const ToleranceSet& tol = CurrentToleranceSet();
            const bool fromStart = tol.Near3d(e.StartPoint(), &vertex);
            if (!fromStart && !tol.Near3d(e.EndPoint(), &vertex)) continue;
            // One of its ends meets nothing: a line of the sheet always runs
            // from a vertex of the drawing to another. The end away from
            // the vertex for a line from a corner; the vertex's own end
            // where the walk came onto a loose line from its free end (a
            // search for a cut-out that stopped there).
            const Point3d far = fromStart ? *e.EndPoint() : *e.StartPoint();
            const Point3d near = fromStart ? *e.StartPoint() : *e.EndPoint();
            // The lines of a cut-out drawn on one face are copied to the
            // other face a vertex at a time: a copy's end meets its line's
            // end on the drawn face, a thickness across.
            auto meets = [&](const Point3d& end) {
                if (EndMeetsAnother(m.Id(), end)) return true;
                if (!oneFaceWalk) return false;
                const Point3d across = checker_->EdgeEnd(1) - checker_->EdgeEnd(0);
                return EndMeetsAnother(m.Id(), end + across) || EndMeetsAnother(m.Id(), end - across);
            };
            if (meets(far) && meets(near)) continue;
            std::int32_t without[5];
            for (int i = 0; i < 5; ++i) without[i] = counts_[i];
            --without[k];
            // A cut-out drawn on one face is judged with its lines copied
            // to the other face.
            if (oneFaceWalk && (without[0] > 0) != (without[1] > 0)) without[0] = without[1] = without[0] + without[1];
            if (FindSituation(SituationKey(without)) < 0) continue;
            *klass = k;
            *at = j;
            return true;
        }
    }
    return false;
}

int CheckTableEngine::TakeLooseMember(int column, int line) {
    if (column < 0 || line < 0 || line >= SituationRow::kLines) return 0;
    // A loose element at the vertex (a construction line from a corner)
    // makes a situation the tables do not know, or one they take for
    // another (a line on from the corner in a face's plane reads as the
    // face going on, one face's line alone as a vertex on one face). When
    // the vertex without it is one they know, it is said as what it is, a
    // geometry of no flange: deleted or ignored, the vertex is judged
    // without it.
    int klass = 0, at = 0;
    if (!LooseMemberAtVertex(&klass, &at)) return 0;
    const EntityRef loose = MemberRef(klass, at);
    // Stopped here, the resolution takes the decision afresh.
    currentRow_ = 0;
    decisionStarted_ = false;
    if (!Report(2016, loose, EntityRef())) return -1;
    decisionStarted_ = true;
    for (int k = at; k < counts_[klass]; ++k) SetMemberRef(klass, k, MemberRef(klass, k + 1));
    --counts_[klass];
    if (checker_) checker_->StoreCounts();
    return 1;
}

int CheckTableEngine::Decide() {
    if (situations_.empty()) return 0;
    // The step limit counts every row of one decision, over all its procedures.
    steps_ = 0;
    deciding_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{deciding_};
    // A resolution resumes the procedure where it stopped; when the step
    // stopped in its analysis, before any procedure ran, the decision is
    // still to be taken.
    if (trial_ || (resolutionMode_ != 1 && decisionStarted_)) {
        if (currentRow_ == 0) return 1;
        if (currentRow_ < 0) return Report(-currentRow_, EntityRef(), EntityRef());
        const int r = RunProcedure();
        if (currentRow_ >= 0) return r;
        resolutionMode_ = 1;
    }
    decisionStarted_ = true;
    // A loose line at a corner of a cut-out drawn on one face is not
    // copied to the other face with the cut-out's lines.
    for (;;) {
        const int loose = TakeLooseMember(StageColumn(checker_ ? checker_->Stage() : 0),
                                          checker_ ? checker_->SideState() : 0);
        if (loose < 0) return 0;
        if (loose == 0) break;
    }
    CompleteOneFaceCutOut();
    for (;;) {
        const int column = StageColumn(checker_ ? checker_->Stage() : 0);
        const int line = checker_ ? checker_->SideState() : 0;
        const int loose = TakeLooseMember(column, line);
        if (loose < 0) return 0;
        if (loose > 0) continue;
        const int one = RunOneSided(counts_[0], counts_[1]);
        if (currentRow_ < 0)
            resolutionMode_ = 1;
        else if (one == 0)
            return 0;
        const int index = FindSituation(SituationKey(counts_));
        if (index < 0 || column < 0 || line < 0 || line >= SituationRow::kLines) {
            Report(3001, UndecidedElement(), EntityRef());
            return 0;
        }
        const std::int32_t entry =
            situations_[static_cast<std::size_t>(index)].entries[SituationRow::kColumns * line + column];
        if (entry == 0) return 1;
        if (entry < 0) return Report(-entry, EntityRef(), EntityRef());
        currentRow_ = entry;
        const int r = RunProcedure();
        if (currentRow_ >= 0) return r;
        // The procedure asked for a new look at the situation its actions left.
        resolutionMode_ = 1;
    }
}

int CheckTableEngine::RunOneSided(int count0, int count1) {
    if (procedures_.empty()) return 0;
    int a, b;
    if (count0 != 0 && count1 == 0) {
        a = 250, b = 254;
    } else if (count0 == 0 && count1 != 0) {
        a = 252, b = 256;
    } else {
        return 1;
    }
    const int stage = checker_ ? checker_->Stage() : 0;
    const int side = checker_ ? checker_->SideState() : 0;
    int entry;
    if (side == 2 || side == 5) {
        switch (stage) {
        case 1: case 4: case 6: case 9: entry = 5; break;
        case 2: case 3: case 5: entry = a; break;
        case 7: case 8: case 10: entry = b; break;
        default: return 0;
        }
    } else if (stage >= 1 && stage <= 5) {
        entry = a;
    } else if (stage >= 6 && stage <= 10) {
        entry = b;
    } else {
        return 0;
    }
    currentRow_ = entry;
    return RunProcedure();
}

int CheckTableEngine::DecodeOperand(const ProcedureRow& row, int which, EntityRef* out) {
    *out = EntityRef();
    if (which != 1 && which != 2) return 0;
    const std::int32_t field = which == 1 ? row.operandA : row.operandB;
    const int column = field / 100, item = field % 100;
    // Column 0 addresses no class: kept as -1 so no class edit takes it.
    column_[which - 1] = column == 0 ? -1 : column;
    item_[which - 1] = item;
    if (column == 0 || item == 0) return 0;
    if (column == 5) {
        if (issue_) *out = issue_->Selection();
        return 1;
    }
    if (column == 6) {
        EntityRef* e = issue_ ? issue_->Element(item) : nullptr;
        if (!e) return 0;
        *out = *e;
        return 1;
    }
    int k;
    switch (column) {
    case 1: k = 0; break;
    case 2: k = 1; break;
    case 3: k = 3; break;
    case 4: k = 4; break;
    default: return 0;
    }
    column_[which - 1] = k;
    if (item < 0 || item > counts_[k]) return 0;
    *out = MemberRef(k, item);
    return 1;
}

EntityRef CheckTableEngine::MemberRef(int k, int item) {
    if (!checker_) return EntityRef();
    return EntityRef::FromRaw(static_cast<std::uint32_t>(checker_->Member(k, item)));
}

void CheckTableEngine::SetMemberRef(int k, int item, EntityRef ref) {
    if (checker_) checker_->SetMember(k, static_cast<std::int32_t>(ref.Raw()), item, 1);
}

int CheckTableEngine::Outcome(const ProcedureRow& row, EntityRef op1, EntityRef op2, int* result) {
    const std::int32_t action = branch_ ? row.thenAction : row.elseAction;
    const std::int32_t next = branch_ ? row.thenNext : row.elseNext;
    if (action > 0) {
        if (!Act(action, op1, op2)) {
            *result = 0;
            return 0;
        }
    } else if (action < 0) {
        if (!Report(-action, op1, op2)) {
            currentRow_ = next;
            *result = 0;
            return 0;
        }
    }
    // A preview performs one outcome and ends: rows do not advance in a trial.
    if (trial_) {
        *result = 0;
        return 0;
    }
    currentRow_ = next;
    return 1;
}

int CheckTableEngine::RunProcedure() {
    const auto rows = static_cast<std::int32_t>(procedures_.size());
    if (procedures_.empty() || currentRow_ < 0 || currentRow_ > rows) return 0;
    if (!deciding_) steps_ = 0;
    EntityRef op1, op2;
    ProcedureRow row;
    for (;;) {
        if (++steps_ > kStepLimit) {
            // A table that never ends: stopped, and the user is told.
            resolutionMode_ = 1;
            Report(kRunawayIssue, EntityRef(), EntityRef());
            return 0;
        }
        const std::int32_t cr = currentRow_;
        int result = 1;
        if (cr == 0 || cr == -1) return 1;
        if (cr == -2 || cr == -3) {
            if (stack_.empty()) return 1;
            const Frame f = stack_.back();
            stack_.pop_back();
            row.thenAction = f.thenAction;
            row.thenNext = f.thenNext;
            row.elseAction = f.elseAction;
            row.elseNext = f.elseNext;
            branch_ = cr == -2 ? 1 : 0;
            if (!Outcome(row, op1, op2, &result)) return result;
            continue;
        }
        if (cr <= -4) {
            currentRow_ = -cr;
            return 0;
        }
        if (cr > rows) return 0;
        row = procedures_[static_cast<std::size_t>(cr - 1)];
        const int kind = row.Kind(), number = row.Number();
        if (kind == ProcedureRow::kTest || (kind == ProcedureRow::kMacro && number != 0)) {
            DecodeOperand(row, 1, &op1);
            DecodeOperand(row, 2, &op2);
            if (!Test(number, op1, op2)) return 0;
            if (!Outcome(row, op1, op2, &result)) return result;
        } else if (kind == ProcedureRow::kMacro) {
            stack_.push_back(Frame{row.thenAction, row.thenNext, row.elseAction, row.elseNext});
            currentRow_ = row.operandA;
        } else if (kind == ProcedureRow::kResolution) {
            const int resolution = ResolutionNumber(resolutionMode_);
            if (resolution == 0) return 0;
            resolutionMode_ = 1;
            std::int32_t at = cr;
            ProcedureRow r = row;
            for (;;) {
                const int n = r.Number();
                if (n / 100 == resolution) {
                    branch_ = 1;
                    break;
                }
                if (n % 100 == resolution) {
                    branch_ = 0;
                    break;
                }
                if (++at > rows) break;  // no match: the previous outcome stands
                r = procedures_[static_cast<std::size_t>(at - 1)];
                if (r.Kind() != ProcedureRow::kDo) return 0;
            }
            row = r;
            DecodeOperand(row, 1, &op1);
            DecodeOperand(row, 2, &op2);
            if (!Outcome(row, op1, op2, &result)) return result;
        } else {
            const std::int32_t fields[4] = {row.thenAction, row.thenNext, row.elseAction, row.elseNext};
            bool jumped = false;
            for (int i = 0; i < number; ++i) {
                if (i % 4 == 0) {
                    DecodeOperand(row, 1, &op1);
                    DecodeOperand(row, 2, &op2);
                }
                const std::int32_t v = fields[i % 4];
                if (v == 0) break;  // no action: the list ends here
                if (v > 0) {
                    if (!Act(v, op1, op2)) return 0;
                } else {
                    currentRow_ = row.elseNext;
                    if (!Report(-v, op1, op2)) return 0;
                    jumped = true;
                    break;
                }
            }
            if (jumped) continue;
            if (trial_) return 0;
            currentRow_ = row.elseNext;
        }
    }
}
