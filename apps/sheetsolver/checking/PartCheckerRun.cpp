// Driving the automatic unfold: setting the base flange, a run with its
// journalling and listeners switched off, and the stage loop that walks a
// face vertex by vertex, finishes it, moves to the next face waiting in the
// queues or up the flange tree, and runs the cut-out pass and the final
// check of leftover elements.
#include <cmath>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/ContourMatcher.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/detail/WalkSnapshot.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Crt.h"

namespace {
constexpr int kFlangeType = 9, kBendType = 11, kSubFln = 10, kSubBnd = 12, kBorOt = 14, kBorIn = 15;
constexpr int kCutOt = 16, kCutIn = 17;
constexpr double kPi = 3.14159265358979323846;

// Journalling and listeners of both databases, switched off for a run and
// restored on every way out.
class Quiet {
public:
    Quiet(ModelDb* db, ModelDb* flat) : db_(db), flat_(flat) {
        if (db_) {
            journal_[0] = db_->EnableJournal(0);
            listener_[0] = db_->SetListener(nullptr);
        }
        if (flat_) {
            journal_[1] = flat_->EnableJournal(0);
            listener_[1] = flat_->SetListener(nullptr);
        }
    }
    ~Quiet() {
        if (db_) {
            db_->EnableJournal(journal_[0]);
            db_->SetListener(listener_[0]);
        }
        if (flat_) {
            flat_->EnableJournal(journal_[1]);
            flat_->SetListener(listener_[1]);
        }
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    ModelDb* db_;
    ModelDb* flat_;
    int journal_[2] = {0, 0};
    ModelVisitor* listener_[2] = {nullptr, nullptr};
};

Vector3d Unit(const Vector3d& v) { return Unit3d(v); }
}  // namespace

void PartChecker::ResetRun() {
    ClearRow(nullptr);
    tables_->SetResolutionMode(1);
    tables_->SetTrial(0);
}

// ------------------------------------------------------------ base flange

int PartChecker::SetBaseFlange(std::int32_t outerLine, std::int32_t innerLine) {
    if (!db_ || !model_ || outerLine == 0 || innerLine == 0) return 0;
    EntityRef refs[2];
    const std::int32_t ids[2] = {outerLine, innerLine};
    for (int i = 0; i < 2; ++i) {
        Entity3d e;
        if (!db_->ReadElementEntity3d(&e, ids[i], 0, nullptr) || e.Type() != Entity3d::LINE) return 0;
        const std::int32_t poly = tables_->OutermostFigure(ids[i], 21);
        refs[i] = poly > 0 ? EntityRef(2, poly, 0) : EntityRef(1, ids[i], 0);
    }
    ContourMatcher matcher(db_, refs[0]);
    const int m = matcher.Match(refs[1], 1);
    if (m == 0) return 0;
    const ToleranceSet& tol = CurrentToleranceSet();
    if (!tol.EqualCoord(matcher.ShiftLength(), 0.0)) {
        const Vector3d shift = matcher.Shift();
        plane_->SetFrame(&shift, nullptr, nullptr);
        if (!plane_->MatchSide(refs[0], 1)) return 0;
    } else {
        return 0;  // two lines on top of each other have no thickness
    }
    if (m < 0) refs[1].ToggleFlag();

    stage_ = 0;
    sideState_ = 0;
    stepFlag_ = restartFlag_ = 0;
    pendingFigure_ = 0;
    snapshot_->valid = false;
    snapshotLoaded_ = false;
    if (cutOutState_ != 0) cutOutState_ = 2;
    ResetRun();
    visitedCount_ = 0;
    stackTop_[0] = stackTop_[1] = 0;
    flangeId_ = figureId_ = bendFlangeId_ = bendFigureId_ = 0;
    if (!StartWalk(refs[0], refs[1])) return 0;

    ModelDb* flat = model_->FlatDb();
    if (flat) {
        flat->GetTable(5, 0);
        flat->GetTable(6, 0);
        flat->Reset(7);
    } else {
        flat = model_->SetFlatDb(nullptr);
    }
    // The flat is laid out face by face under its working bins; its bins
    // for the windows are built once the run ends.
    if (flat) flat->GetTable(6, 1);
    partBox_.Reset();
    if (unfold_) unfold_->Rebind(model_);
    if (tables_->Issue()) tables_->Issue()->SetReportCount(0);

    const Vector3d normal = Unit(basePoints_[1] - basePoints_[0]);
    Vector3d axis = edgeEnds_[0] - basePoints_[0];
    axis = Unit(axis);
    plane_->SetFrame(&normal, &basePoints_[0], &axis);
    baseCode_ = 3;
    {
        Quiet quiet(db_, flat);
        std::int32_t none = 0;
        db_->SetCurrent(&none, &none, &none);
        flangeId_ = db_->Append(4);
        if (flangeId_ <= 0) return 0;
        const int type = kFlangeType;
        db_->Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
        db_->SetFrame(&basePoints_[0], &normal, &axis, nullptr);
        db_->Flush(4);
        db_->SetCurrent(&none, &none, &none);
        model_->SetRootSpace(nullptr, &basePoints_[0], &normal, &axis);
        model_->SetThickness(Distance3d(basePoints_[0], basePoints_[1]));
        for (int i = 0; i < kClassMembers; ++i) classMembers_[i] = EntityRef();
        classMembers_[0] = refs[0];
        classMembers_[1] = refs[1];
        BuildVertex(10);
        stage_ = 0;
    }
    return AdvanceSubStage(10);
}

// -------------------------------------------------------------------- run

int PartChecker::Dudevu(int action) {
    // Saved inside a face's walk without the walk that led there (an older
    // file, a walk kept after the image that did not pass, or a walk that
    // made no progress), the block holds no more than the faces begun: the
    // walk cannot be taken up again where it stood, and taken up from the
    // face's start it meets the face's own lines as duplicates. The run
    // starts afresh from the same two base lines, keeps the edits made to
    // the part and asks what is left to ask again.
    if (action == 2048 && !snapshotLoaded_ && db_ && stage_ >= 1 && stage_ <= 10) {
        std::int32_t root = stage_ <= 5 ? flangeId_ : bendFlangeId_;
        for (std::uint32_t guard = 0; root > 0 && guard <= db_->Count(4); ++guard) {
            const std::int32_t parent = ParentFlange(root);
            if (parent <= 0) break;
            root = parent;
        }
        std::int32_t figure = 0;
        if (root > 0) {
            FlangeHandle h(db_, root);
            const EntityRef first = h.Id() > 0 ? h.Buffer().FirstFigure() : EntityRef();
            if (first.Table() == 2) figure = first.Id();
        }
        std::int32_t base[2] = {0, 0};
        for (int s = 0; s < 2 && figure > 0; ++s) {
            int dir = 0;
            const std::int32_t border = db_->ChildFigureOfType(s == 0 ? kBorOt : kBorIn, figure, &dir);
            ModelCursor c(1);
            int d = 2;
            if (border > 0) base[s] = db_->ContourFirst(border, &d, &c);
        }
        if (base[0] > 0 && base[1] > 0) {
            Check(nullptr);
            // The cut-outs as a fresh run takes them, in the mode set.
            if (cutOutState_ != 0) cutOutState_ = 2;
            if (SetBaseFlange(base[0], base[1])) return Dudevu(1);
            return 0;
        }
    }
    const bool fresh = action == 1 || action == 2048;
    if (fresh) ResetRun();
    walkWatch_ = WalkWatch();
    if (stage_ == 0) {
        stage_ = 1;
    } else if (stage_ == 11) {
        // A start or Continue runs the cut-out pass again; a resolution goes
        // back to the check that raised its issue.
        if (fresh && cutOutState_ != 0) cutOutState_ = 4;
    } else if (db_) {
        const std::int32_t current = stage_ <= 5 ? figureId_ : bendFigureId_;
        int dir = 0;
        const std::int32_t first = db_->ChildFigureOfType(sideState_ < 3 ? kBorOt : kCutOt, current, &dir);
        dir = 0;
        const std::int32_t second = db_->ChildFigureOfType(sideState_ < 3 ? kBorIn : kCutIn, current, &dir);
        auto lastMember = [&](std::int32_t f) {
            FigureHandle h(db_, f);
            const EntityRef last = h.Id() > 0 ? h.Buffer().LastItem() : EntityRef();
            return last.Table() == 2 ? last.Id() : 0;
        };
        if (action == 2048) {
            if (sideState_ <= 2)
                StartWalk(EntityRef(2, first, 0), EntityRef(2, second, 0));
            else
                StartWalk(EntityRef(2, lastMember(first), 0), EntityRef(2, lastMember(second), 0));
        } else if (action == 1) {
            if (sideState_ == 2) {
                MarkContourEnds(first, 2);
                MarkContourEnds(second, 2);
            } else if (sideState_ == 5) {
                MarkContourEnds(lastMember(first), 2);
                MarkContourEnds(lastMember(second), 2);
            } else if (sideState_ >= 3) {
                MarkContourEnds(lastMember(first), 1);
                MarkContourEnds(lastMember(second), 1);
            } else {
                MarkContourEnds(first, 1);
                MarkContourEnds(second, 1);
            }
        }
    }
    tables_->SetResolutionMode(action);
    tables_->SetTrial(0);
    if (model_) model_->SetChangeLevels(0, 0);
    if (!db_ || !model_ || !model_->FlatDb()) return 0;
    int result;
    {
        Quiet quiet(db_, model_->FlatDb());
        model_->SetChecker(nullptr);
        result = RunStages();
        if (result < 1 && cutOutState_ == 3) cutOutState_ = 4;
        // The flat laid out in one go from a loaded image holds the faces
        // as they stood when it was saved: a face whose walk went on after
        // the load (a cut-out half walked) is there as it was then. Once the
        // run has ended the whole flat is laid out again from the part.
        if (result != 0 && flatFromImage_ && unfold_) {
            flatFromImage_ = false;
            ModelDb* flat = model_->FlatDb();
            flat->Reset(7);
            unfold_->Rebind(model_);
            unfold_->Dudevu(considerBendTables_);
        }
    }
    if (result != 0) {
        std::int32_t none = 0;
        db_->SetCurrent(&none, &none, &none);
        model_->FlatDb()->SetCurrent(&none, &none, &none);
        model_->FlatDb()->GetTable(5, 1);
        model_->FlatDb()->GetTable(6, 0);
        model_->SetChecker(result == -2 ? nullptr : this);
        if (sink_) sink_->ReportIssue(0, 0, nullptr, 2);
    } else {
        model_->SetChecker(this);
    }
    return result;
}

// ------------------------------------------------------------- stage loop

int PartChecker::RunStages() {
    NewSearchStamp();
    // The answer to a leftover element is for the leftover check: a cut-out
    // pass run before it starts its vertices afresh and must not lose it.
    const CheckIssue* issue = tables_->Issue();
    const int leftoverAnswer =
        issue && issue->Code() == 2016 && tables_->ResolutionMode() != 1 ? tables_->ResolutionMode() : 0;
    int result = 1;
    while (result == 1) {
        if (stage_ <= 5) {
            result = FlangeStages(0);
        } else if (stage_ <= 10) {
            result = FlangeStages(1);
        } else {
            if (tables_->ResolutionMode() == 2048 && unfold_) {
                unfold_->Rebind(model_);
                ModelDb* flat = model_->FlatDb();
                if (flat && flat->Count(1) == 0 && unfold_->Dudevu(considerBendTables_)) flatFromImage_ = true;
            }
            const int next = NextFace(0);
            const int fin = next == 0 ? FinalPass() : next;
            if (next == 0 && fin == 0) result = stage_ == 11 ? -1 : 0;
            else result = 1;
            if (stage_ == 11 && next == 0 && fin == 0) break;
        }
    }
    if (result == 0) return 0;
    if (cutOutState_ == 1 || cutOutState_ == 5) {
        if (leftoverAnswer && tables_->ResolutionMode() == 1) tables_->SetResolutionMode(leftoverAnswer);
        return tables_->CheckLeftovers() ? -2 : 0;
    }
    return result;
}

int PartChecker::FlangeStages(int bend) {
    const int step = bend ? 11 : 9;
    const int code = bend ? 12 : 10;
    std::int32_t& record = bend ? bendFlangeId_ : flangeId_;
    EscapeChecker* esc = CurrentToleranceSet().AbortCheck();
    if (record == 0) {
        std::int32_t none = 0;
        db_->SetCurrent(&none, &none, &none);
        record = db_->Append(4);
        if (record <= 0) return 0;
        db_->Flush(4);
    }
    for (;;) {
        const int mode = tables_->ResolutionMode();
        if (mode == 1) {
            TakeSnapshot();
            SearchVertex(step);
        }
        if (mode == 2048) {
            FlangeHandle h(db_, record);
            if (h.Id() > 0) {
                FlangeRecord copy = h.Buffer();
                h.Release(0);
                BeginFlange(db_, -record, &copy);
            }
            // A loaded model has no flat pattern yet: the faces recognised
            // before the image was saved are laid flat in one go.
            if (unfold_) {
                unfold_->Rebind(model_);
                ModelDb* flat = model_->FlatDb();
                if (flat && flat->Count(1) == 0 && unfold_->Dudevu(considerBendTables_)) flatFromImage_ = true;
            }
            // Saved at a vertex with its walk: the run goes on at that vertex
            // from the state the walk had when it reached it.
            if (RestoreSnapshot()) continue;
        } else {
            if (esc && esc->Check(1, 27) && esc->ConfirmAbort(2169, 1)) return 0;
            if (!tables_->AnalyseStep(step)) return 0;
            snapshot_->valid = false;
            BuildVertex(code);
            if (!WalkProgresses()) return 0;
        }
        if (AdvanceSubStage(code)) continue;
        if (StartCutOutPass(step)) continue;
        if (NextFace(bend ? 9 : 11) == 2) return 1;
        // Up the flange tree: the next face waiting under an ancestor.
        std::int32_t at = record;
        for (std::uint32_t guard = 0; guard <= db_->Count(4); ++guard) {
            const std::int32_t parent = ParentFlange(at);
            if (parent <= 0) {
                stage_ = 11;
                return 1;
            }
            FlangeHandle h(db_, parent);
            const int type = h.Id() > 0 ? h.Buffer().Type() : 0;
            h.Release(0);
            if (type == kBendType) {
                bendFlangeId_ = parent;
                if (NextFace(9) == 2) return 1;
            } else {
                flangeId_ = parent;
                if (NextFace(11) == 2) return 1;
            }
            at = parent;
        }
        stage_ = 11;
        return 1;
    }
}

// A walk that comes back to the same vertex pair in the same stage, with
// the part and the issues unchanged, would do so for ever (a side line
// split on one face only leaves the two faces' vertices apart); so would a
// walk that takes more vertex steps than the part could ever need. Either
// ends the run with the faces' disconnected vertex, at the place it stands.
bool PartChecker::WalkProgresses() {
    const ToleranceSet& tol = CurrentToleranceSet();
    const CheckIssue* issue = tables_->Issue();
    const int reports = issue ? issue->ReportCount() : 0;
    const std::uint32_t elements = db_->Count(1);
    const bool same = walkWatch_.steps > 0 && walkWatch_.stage == stage_ && walkWatch_.side == sideState_ &&
                      walkWatch_.elements == elements && walkWatch_.reports == reports &&
                      tol.Near3d(&walkWatch_.ends[0], &edgeEnds_[0]) && tol.Near3d(&walkWatch_.ends[1], &edgeEnds_[1]);
    walkWatch_.repeats = same ? walkWatch_.repeats + 1 : 0;
    walkWatch_.stage = stage_, walkWatch_.side = sideState_;
    walkWatch_.elements = elements, walkWatch_.reports = reports;
    walkWatch_.ends[0] = edgeEnds_[0], walkWatch_.ends[1] = edgeEnds_[1];
    ++walkWatch_.steps;
    const std::uint64_t bound = 64 + 16 * static_cast<std::uint64_t>(elements);
    if (walkWatch_.repeats < kWalkRepeats && walkWatch_.steps <= bound) return true;
    walkWatch_ = WalkWatch();
    const Point3d& o = edgeEnds_[0];
    const Point3d& i = edgeEnds_[1];
    tables_->SetNextDetail(plat::FormatC(
        "The walk of the faces makes no progress at (%.4f, %.4f, %.4f) on the outer face and (%.4f, %.4f, %.4f) on "
        "the inner face: there the two faces' edges do not meet a thickness apart (a line split on one face only, "
        "or one missing).",
        o.x(), o.y(), o.z(), i.x(), i.y(), i.z()));
    const EntityRef outer = lastEnd_[0] > 0 ? EntityRef(1, lastEnd_[0], 0) : EntityRef();
    const EntityRef inner = lastEnd_[1] > 0 ? EntityRef(1, lastEnd_[1], 0) : EntityRef();
    tables_->Report(2003, inner.IsNull() ? outer : inner, inner.IsNull() ? EntityRef() : outer);
    return false;
}

int PartChecker::AdvanceSubStage(int code) {
    if (restartFlag_) return 0;
    const ToleranceSet& tol = CurrentToleranceSet();
    if (tables_->ResolutionMode() != 2048) {
        const bool back = tol.Near3d(&edgeEnds_[0], &basePoints_[0]) && tol.Near3d(&edgeEnds_[1], &basePoints_[1]);
        const std::int32_t current = code == 10 ? figureId_ : bendFigureId_;
        int dir = 0;
        switch (sideState_) {
        case 0:
        case 1:
            if (back) {
                sideState_ = 2;
                MarkContourEnds(db_->ChildFigureOfType(kBorOt, current, &dir), 0);
                dir = 0;
                MarkContourEnds(db_->ChildFigureOfType(kBorIn, current, &dir), 0);
            } else {
                sideState_ = 1;
            }
            break;
        case 2:
        case 5:
            FinishFace();
            return 0;
        default:
            if (back) {
                sideState_ = 5;
                for (int type : {kCutOt, kCutIn}) {
                    dir = 0;
                    const std::int32_t cut = db_->ChildFigureOfType(type, current, &dir);
                    FigureHandle h(db_, cut);
                    const EntityRef last = h.Id() > 0 ? h.Buffer().LastItem() : EntityRef();
                    h.Release(0);
                    if (last.Table() == 2) MarkContourEnds(last.Id(), 0);
                }
            } else {
                sideState_ = 4;
            }
            break;
        }
    }
    switch (stage_) {
    case 2:
    case 7:
        tables_->SetChoiceSide(tables_->NextChoiceSide());
        ClassMember(6) = ClassMember(1), ClassMember(7) = ClassMember(2);
        ClassMember(8) = ClassMember(4), ClassMember(9) = ClassMember(5);
        break;
    case 3:
    case 8:
        ClassMember(6) = ClassMember(1), ClassMember(7) = ClassMember(2);
        break;
    case 4:
    case 9:
        tables_->SetChoiceSide(3), tables_->SetNextChoiceSide(3);
        for (int i = 6; i <= 9; ++i) ClassMember(i) = EntityRef();
        break;
    case 5:
    case 10:
        tables_->SetChoiceSide(3), tables_->SetNextChoiceSide(3);
        ClassMember(6) = ClassMember(1), ClassMember(7) = ClassMember(2);
        ClassMember(8) = ClassMember(4), ClassMember(9) = ClassMember(5);
        break;
    case 11:
        return 0;
    default:
        break;
    }
    ResetRun();
    return 1;
}

int PartChecker::FinishFace() {
    if (model_) model_->SetChangeLevels(3, 3);
    const bool bend = stage_ >= 6 && stage_ <= 10;
    const std::int32_t current = bend ? bendFigureId_ : figureId_;
    int dir = 0;
    std::int32_t outer = db_->ChildFigureOfType(sideState_ < 3 ? kBorOt : kCutOt, current, &dir);
    dir = 0;
    std::int32_t inner = db_->ChildFigureOfType(sideState_ < 3 ? kBorIn : kCutIn, current, &dir);
    if (sideState_ >= 3) {
        auto lastOf = [&](std::int32_t f) {
            FigureHandle h(db_, f);
            const EntityRef last = h.Id() > 0 ? h.Buffer().LastItem() : EntityRef();
            return last.Table() == 2 ? last.Id() : 0;
        };
        outer = lastOf(outer);
        inner = lastOf(inner);
    }
    ConfirmFigure(outer);
    ConfirmFigure(inner);
    if (!bend) {
        if (unfold_) unfold_->DudevuFlange(flangeId_, considerBendTables_);
    } else {
        const std::int32_t reference = baseCode_ == 0 ? outer : baseCode_ == 1 ? inner : 0;
        if (reference <= 0) return 0;
        if (sideState_ < 3) {
            const EntityRef ref(2, reference, 0);
            bendSearch_->SetFound(&ref);
            const double sweep = bendSearch_->SweepAngle();
            FlangeHandle h(db_, bendFlangeId_);
            if (h.Id() > 0) {
                double r = 0, a = 0, k = 0;
                h.Buffer().GetBendValues(&r, &a, &k);
                h.Buffer().SetBendValues(a <= 0 ? -sweep : sweep, r, k);
            }
        }
        if (unfold_) unfold_->DudevuFlange(bendFlangeId_, considerBendTables_);
    }
    {
        FigureHandle o(db_, outer);
        const int second = o.Id() > 0 ? o.Buffer().Reversed() : 0;
        o.Release(0);
        if (second) {
            FigureHandle i(db_, inner);
            if (i.Id() > 0) i.Buffer().SetReversed(1);
        }
    }
    if (model_) model_->VisitEntity3d(db_, 0, nullptr, 0);
    return 1;
}

// Sets the bend candidate, base code and bend radius from a bend figure's
// frame and the walk's base points.
void PartChecker::SetBendFrameFromFigure(std::int32_t figure) {
    FigureHandle h(db_, figure);
    Point3d origin;
    Vector3d z(0, 0, 1), x(1, 0, 0);
    Space s;
    if (h.Id() > 0) h.GetFrame(&s, nullptr, &origin, &z, &x);
    h.Release(0);
    Space frame(&origin, &z, &x);
    const double a = frame.AxisDistance(basePoints_[0], 0);
    const double b = frame.AxisDistance(basePoints_[1], 0);
    baseCode_ = a > b && !CurrentToleranceSet().EqualCoord(a, b) ? 0 : 1;
    bendSearch_->SetTarget(a > b ? a : b, &z, &origin, &x);
    bendRadius_ = (a + b) / 2;
}

int PartChecker::StartFace(int code, std::int32_t figure, int newFace, bool continued) {
    int dir = 0;
    const std::int32_t outer = db_->ChildFigureOfType(kBorOt, figure, &dir);
    dir = 0;
    const std::int32_t inner = db_->ChildFigureOfType(kBorIn, figure, &dir);
    if (outer <= 0 || inner <= 0) {
        stage_ = 11;
        return 0;
    }
    stepFlag_ = sideState_ = restartFlag_ = 0;
    if (newFace) pendingFigure_ = 0;
    if (!StartWalk(EntityRef(2, outer, 0), EntityRef(2, inner, 0))) {
        stage_ = code == 9 ? 6 : 1;
        return 0;
    }
    partBox_.Reset();
    for (std::int32_t f : {outer, inner}) {
        int d = 0;
        for (std::int32_t el = db_->ContourFirst(f, &d); el > 0; el = db_->ContourNext(f, el, &d)) {
            Entity3d e;
            if (db_->ReadElementEntity3d(&e, el, 0, nullptr)) ExtendBox3d(partBox_, e);
        }
    }
    ResetRun();
    const ToleranceSet& tol = CurrentToleranceSet();
    if (code == 9) {
        stage_ = 1;
        FigureHandle h(db_, figure);
        Point3d o;
        Vector3d z(0, 0, 1), x(1, 0, 0);
        Space s;
        if (h.Id() > 0) h.GetFrame(&s, nullptr, &o, &z, &x);
        h.Release(0);
        plane_->SetFrame(&z, &o, &x);
        baseCode_ = 3;
        if (newFace) {
            // The flange's angular position around the bend it hangs on, for
            // the flat layout: from the parent's tangent line the way the
            // zone leaves it, negative when the bend turns the other way (its
            // axis lies behind the flange's outer face). A bend without an
            // angle of its own (none under a flange) gives its own.
            double bendAngle = 0.0;
            {
                FlangeHandle b(db_, bendFlangeId_);
                Space frame;
                Point3d bendOrigin;
                const bool framed = b.Id() > 0 && b.GetFrame(&frame, nullptr, &bendOrigin, nullptr, nullptr) != 0;
                if (b.Id() > 0) bendAngle = b.Buffer().Angle();
                if (framed && bendAngle != 0.0) {
                    const Point3d at = frame.ToLocal(o);
                    double position = std::atan2(at.y(), at.x());
                    if (position < 0) position += 2 * kPi;
                    const double height = Dot3d(bendOrigin - o, z);
                    if (height < 0) position = -position;
                    bendAngle = position;
                }
            }
            std::int32_t none = 0;
            db_->SetCurrent(&none, &none, &none);
            if (db_->Read(4, bendFlangeId_) != bendFlangeId_) return 0;
            const std::int32_t fl = db_->Append(4);
            if (fl <= 0) return 0;
            const int type = kFlangeType;
            db_->Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
            db_->Cursor()->GetFlangeBuffer()->SetBendValues(bendAngle, 0.0, 0.0);
            db_->SetFrame(&o, &z, &x, nullptr);
            db_->Flush(4);
            db_->SetCurrent(&none, &none, &none);
            MoveItem(2, figure, 0, 4, fl);
            flangeId_ = fl;
            // A face taken up again from the queue is queued once more: a
            // face left waiting under it is found from there at the end.
            if (continued) {
                std::int32_t v[10] = {};
                v[1] = 9, v[2] = fl, v[3] = figure;
                PushQueue(v, 1);
            }
        }
        figureId_ = figure;
    } else {
        stage_ = 6;
        SetBendFrameFromFigure(figure);
        if (newFace) {
            const Space* bs = bendSearch_->Frame();
            const Point3d O = bs ? bs->Origin() : Point3d();
            const Vector3d u = bs ? bs->ZAxis() : Vector3d(0, 0, 1);
            const Vector3d xr = bs ? bs->XAxis() : Vector3d(1, 0, 0);
            const double a = bs ? bs->AxisDistance(basePoints_[0], 0) : 0.0;
            // The bend frame the flat layout reads: x from the axis to the
            // parent's tangent line, y the way the zone leaves the parent.
            Vector3d y = Cross3d(u, xr);
            {
                int d = 0;
                for (std::int32_t el = db_->ContourFirst(outer, &d); el > 0; el = db_->ContourNext(outer, el, &d)) {
                    Entity3d e;
                    if (!db_->ReadElementEntity3d(&e, el, 0, nullptr) || e.Type() == Entity3d::LINE ||
                        e.Type() == Entity3d::POINT)
                        continue;
                    if (Dot3d(e.PointAt(0.5) - O, y) < 0) y = y * -1.0;
                    break;
                }
            }
            const Vector3d z = Cross3d(xr, y);
            // The bend turns the way its axis lies from the flange it leaves:
            // beyond the flange's inner face +pi, else -pi.
            double height = 0.0;
            {
                FlangeHandle f(db_, flangeId_);
                Point3d fo;
                Vector3d fz(0, 0, 1);
                if (f.Id() > 0 && f.GetFrame(nullptr, nullptr, &fo, &fz, nullptr)) height = Dot3d(O - fo, fz);
            }
            const double angle = height >= Thickness() - tol.Coord() ? kPi : -kPi;

            std::int32_t none = 0;
            db_->SetCurrent(&none, &none, &none);
            if (db_->Read(4, flangeId_) != flangeId_) return 0;
            const std::int32_t bf = db_->Append(4);
            if (bf <= 0) return 0;
            const int type = kBendType;
            db_->Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
            db_->Cursor()->GetFlangeBuffer()->SetBendValues(flangeId_ ? angle : 0.0, a, neutralAxis_);
            db_->SetFrame(&O, &z, &xr, nullptr);
            db_->Flush(4);
            db_->SetCurrent(&none, &none, &none);
            MoveItem(2, figure, 0, 4, bf);
            bendFlangeId_ = bf;
            if (continued) {
                std::int32_t v[10] = {};
                v[1] = 11, v[2] = bf, v[3] = figure;
                PushQueue(v, 1);
            }
        }
        bendFigureId_ = figure;
    }
    return AdvanceSubStage(code == 9 ? 10 : 12) ? 2 : 0;
}

int PartChecker::NextFace(int code) {
    if (tables_->ResolutionMode() == 2048) tables_->SetResolutionMode(1);
    const bool queued = stackTop_[0] != 0 || (stackTop_[1] != 0 && stage_ == 11);
    if (!queued) {
        visitedCount_ = 0;
        if (code == 0) {
            stage_ = 11;
            return 0;
        }
        const std::int32_t record = code == 9 ? bendFlangeId_ : flangeId_;
        const std::int32_t last = LastFigureOf(record);
        const int type = FigureType(last);
        if (code == 9 && type != kSubFln) {
            stage_ = 6;
            return 0;
        }
        if (code == 11 && type != kSubBnd) {
            stage_ = 1;
            return 0;
        }
        return StartFace(code, last, 1);
    }
    std::int32_t v[10] = {};
    for (;;) {
        const int queue = stackTop_[0] != 0 ? 0 : 1;
        if (queue == 1 && stackTop_[1] == 0) return 0;
        if (!PopQueue(v, queue)) return 0;
        int kind = v[1];
        const std::int32_t figure = v[3];
        if (kind != 9 && kind != 10 && kind != 11 && kind != 12) {
            stage_ = 11;
            return 0;
        }
        const bool restart = kind == 10 || kind == 12;
        const int faceCode = (kind == 9 || kind == 10) ? 9 : 11;
        const std::int32_t holder = db_->OwningFlange(2, figure, nullptr);
        if (faceCode == 9)
            flangeId_ = holder;
        else
            bendFlangeId_ = holder;
        pendingFigure_ = v[4];
        if (queue == 1) {
            int dir = 0;
            const std::int32_t border = db_->ChildFigureOfType(kBorOt, figure, &dir);
            FigureHandle h(db_, border);
            const int closed = h.Id() > 0 ? h.Buffer().FlagC() : 0;
            h.Release(0);
            if (closed) {
                // A walked face whose record holds a face of the other kind
                // still to walk (a bend waiting under a flange, a flange
                // under a bend) starts that one as a new face.
                const std::int32_t last = LastFigureOf(holder);
                const int type = FigureType(last);
                if (faceCode == 9 && type == kSubBnd) return StartFace(11, last, 1);
                if (faceCode == 11 && type == kSubFln) return StartFace(9, last, 1);
                if (stackTop_[1] == 0 && stackTop_[0] == 0) return 0;
                continue;
            }
        }
        for (int i = 5; i <= 9; ++i)
            if (v[i] > 0) AddVisited(v[i]);
        return StartFace(faceCode, figure, restart ? 1 : 0, restart);
    }
}

int PartChecker::StartCutOutPass(int code) {
    if (restartFlag_ || cutOutState_ == 0) return 0;
    ResetRun();
    ClassMember(3) = EntityRef();
    faceStartCrosses_ = false;
    if (SearchFace(code) != 0) return 0;
    const EntityRef line = ClassMember(3);
    if (line.Index() == 0) return 0;
    const double t = Thickness();
    const ToleranceSet& tol = CurrentToleranceSet();
    bool thicknessLine = false;
    if (line.Table() == 1) {
        Entity3d e;
        if (!db_->ReadElementEntity3d(&e, line.Id(), 0, nullptr) || !e.StartPoint()) return 0;
        // The face member test decided whether the line crosses the sheet:
        // a line of a hole's outline as long as the sheet is thick (a slot
        // as wide as the sheet) is no thickness line.
        thicknessLine = faceStartCrosses_ && e.Type() == Entity3d::LINE &&
                        tol.EqualCoord(Distance3d(*e.StartPoint(), *e.EndPoint()), t);
        if (thicknessLine) {
            basePoints_[0] = line.Flag() ? *e.EndPoint() : *e.StartPoint();
            basePoints_[1] = line.Flag() ? *e.StartPoint() : *e.EndPoint();
        }
    }
    if (!thicknessLine) {
        // A cut-out drawn without thickness lines: the vertex pair is the
        // face point the search stopped at and its twin on the other face.
        if (!cutOutsThin_) return 0;
        const Point3d p = faceStart_;
        if (code == 9) {
            const Space* s = plane_->Space();
            if (!s) return 0;
            const Vector3d n = s->ZAxis() * t;
            if (std::fabs(s->ToLocal(p).z()) <= std::fabs(s->ToLocal(p).z() - t))
                basePoints_[0] = p, basePoints_[1] = p + n;
            else
                basePoints_[0] = p - n, basePoints_[1] = p;
        } else {
            const Space* s = bendSearch_->Frame();
            if (!s) return 0;
            const double d = s->AxisDistance(p, 0) - bendRadius_;
            const bool outer = (baseCode_ == 0) == (d > 0);
            const Point3d other = OffsetRadially(p, d > 0 ? -t : t, *s);
            basePoints_[0] = outer ? p : other;
            basePoints_[1] = outer ? other : p;
        }
    }
    sideState_ = 3;
    stepFlag_ = restartFlag_ = 0;
    pendingFigure_ = 0;
    visitedCount_ = 0;
    for (int i : {1, 2, 4, 5, 8, 9}) ClassMember(i) = EntityRef();
    edgeEnds_[0] = basePoints_[0];
    edgeEnds_[1] = basePoints_[1];
    lastEnd_[0] = lastEnd_[1] = 0;
    stage_ = code == 9 ? 1 : 6;
    // The face search reordered the bins it visited under the run's stamp;
    // the cut-out's vertex searches must see every element again.
    NewSearchStamp();
    return 1;
}

int PartChecker::FinalPass() {
    switch (cutOutState_) {
    case 2:
        cutOutState_ = 1;
        break;
    case 4: {
        cutOutState_ = 3;
        stage_ = 1;
        flangeId_ = 1;
        const int previous = searchMode_;
        searchMode_ = 10;
        ModelVisitor::Reset(28);
        const int walked = db_ ? db_->WalkFlange(this, 1, 0, 0) : 0;
        searchMode_ = previous;
        if (walked && GetState() != 0) {
            stage_ = 11;
            cutOutState_ = 5;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
