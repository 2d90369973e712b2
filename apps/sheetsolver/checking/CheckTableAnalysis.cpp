// The analysis of one end of the edge: the raw members found at the
// vertex point of a side are cleaned of duplicates and split into those
// that stay in the current face and those that leave it.
#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/ContourMatcher.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// A contour is represented by its last element alone; AnalyseEnd reads the first one separately
// where it needs it.
bool EntityOf(ModelDb* db, EntityRef ref, Entity3d* out) {
    if (ref.Table() == 1) {
        // A member deleted while its issue was shown is no longer read.
        ElementHandle h(db, ref.Id());
        const bool ok = h.RawId() > 0 && h.GetEntity(out, 0) != 0;
        h.Release(0);
        return ok;
    }
    if (ref.Table() == 2 || ref.Table() == 3) {
        ModelCursor c(1);
        int d = 2;
        const std::int32_t el = db->ContourLast(ref.Id(), &d, &c);
        return el > 0 && db->GetEntity3d(out, d, &c) != 0;
    }
    return false;
}

}  // namespace

// Sorts the raw members of one side into class s, for those in the face, and class s + 3, for
// those leaving it. A 0 from Report stops the pass with cursors_ at the current member, so a later
// call resumes there; cursor 0 means the side is finished.
int CheckTableEngine::AnalyseEnd(int stepCode, int side, std::int32_t* counts) {
    if (!checker_ || !db_ || side < 0 || side > 1) return 0;
    const int s = side;
    const int raw = checker_->Member(s, 1, 0);
    if (cursors_[s] == 0 || raw == 0) {
        cursors_[s] = 0;
        return 1;
    }
    Entity3d a, b;
    // The class member that AnalyseStep stored earlier for this side. Raw members with the same
    // geometry are reported as 1001 and not kept.
    const EntityRef previous = checker_->ClassMember(s == 0 ? 1 : 2);
    const bool haveA = !previous.IsNull() && EntityOf(db_, previous, &a);
    bool haveB = false;
    if (haveA && (checker_->SideState() == 2 || checker_->SideState() == 5) && previous.Table() != 1) {
        ModelCursor c(1);
        int d = 2;
        haveB = db_->ContourFirst(previous.Id(), &d, &c) > 0 && db_->GetEntity3d(&b, d, &c) != 0;
    }
    const int start = reanalysisStart_[s] > 0 ? reanalysisStart_[s] : cursors_[s];
    // A reanalysis from member 4 takes the 3 before it as already kept. A resumed pass instead
    // continues from the count saved so far.
    int kept = reanalysisStart_[s] > 0 ? reanalysisStart_[s] - 1 : 0;
    if (start > 1 && reanalysisStart_[s] == 0) kept = counts[s];
    PlaneVisitor* plane = checker_->Plane();
    BendSearchVisitor* cb = checker_->BendSearch();
    for (int i = start; i <= raw; ++i) {
        cursors_[s] = i;
        const std::int32_t e = checker_->Member(s, i);
        // The sign of a raw member carries its direction: -17 means element 17 with flag 1.
        const std::int32_t id = e < 0 ? -e : e;
        const EntityRef element(1, id, e < 0 ? 1 : 0);
        Entity3d g;
        if (!EntityOf(db_, EntityRef(1, id, 0), &g)) continue;
        if ((haveA && g.IsSame(a)) || (haveB && g.IsSame(b))) {
            if (!Report(1001, element, EntityRef())) return 0;
            continue;
        }
        EntityRef member = element;
        // An element inside a figure is replaced by the whole contour, flagged 1 if it is the last
        // element and 0 if it is the first. Any element between them is reported as 1002. The last
        // is tested first, so a contour of one element gets flag 1.
        const std::int32_t poly = OutermostFigure(id, 21);
        if (poly) {
            ModelCursor c(1);
            int d = 2;
            const std::int32_t last = db_->ContourLast(poly, &d, &c);
            d = 2;
            const std::int32_t first = db_->ContourFirst(poly, &d, &c);
            if (id == last)
                member = EntityRef(2, poly, 1);
            else if (id == first)
                member = EntityRef(2, poly, 0);
            else {
                if (!Report(1002, element, EntityRef())) return 0;
                continue;
            }
        }
        int inFace;
        // Step 9 tests members against the flat plane, other steps against the bend surface. In
        // the first case side 0 gets the direct test, in the second the side equal to BaseCode;
        // the opposite side uses the matching call.
        if (stepCode == 9) {
            plane->SetSide(nullptr);
            inFace = s == 0 ? plane->LiesInPlane(member) : (plane->MatchSide(member, 1) != 0);
        } else {
            cb->SetFound(nullptr);
            inFace = s == checker_->BaseCode() ? cb->IsOnSurface(member) : (cb->CompareFaces(member) != 0);
        }
        ContourMatcher m(db_, member);
        bool duplicate = false, dropped = false;
        if (!inFace) {
            const int k = s + 3;
            for (int j = 1; j <= counts[k] && !duplicate; ++j) duplicate = m.Match(MemberRef(k, j), 0) != 0;
            if (duplicate) {
                if (!Report(1001, element, EntityRef())) return 0;
                continue;
            }
            SetMemberRef(k, ++counts[k], member);
            continue;
        }
        if (poly && haveA && m.Match(previous, 0) != 0) {
            if (!Report(1001, element, EntityRef())) return 0;
            continue;
        }
        for (int j = 1; j <= kept && !duplicate && !dropped; ++j) {
            const EntityRef other = MemberRef(s, j);
            // The same record can turn up twice, for instance when the first and last elements of
            // a closed contour both meet at the vertex and both became that contour. This is
            // dropped silently; a different record with matching geometry is reported.
            if (other.Table() == member.Table() && other.Id() == member.Id()) dropped = true;
            else duplicate = m.Match(other, 0) != 0;
        }
        if (dropped) continue;
        if (duplicate) {
            if (!Report(1001, element, EntityRef())) return 0;
            continue;
        }
        // In a run from the start, kept grows at most once per member and so does not pass i,
        // which means places still to be read are not overwritten.
        SetMemberRef(s, ++kept, member);
        // Kept at once: a step resumed after a report compares with it.
        counts[s] = kept;
    }
    counts[s] = kept;
    checker_->SetMember(s, kept, 1, 0);
    checker_->SetMember(s + 3, counts[s + 3], 1, 0);
    cursors_[s] = 0;
    return 1;
}

// Keeps one thickness line at most. Elements that are not lines are reported as 1003, lines
// belonging to a table 2 record as 1002, and further lines after the kept one as 1001.
int CheckTableEngine::AnalyseThickness(std::int32_t* counts) {
    if (!checker_ || !db_) return 0;
    if (cursors_[2] == 0) return 1;
    const int raw = checker_->Member(2, 1, 0);
    if (raw == 0) {
        cursors_[2] = 0;
        return 1;
    }
    const ToleranceSet& t = CurrentToleranceSet();
    // The line kept so far (a resumed step starts after it).
    EntityRef kept = counts[2] > 0 ? MemberRef(2, 1) : EntityRef();
    for (int i = cursors_[2]; i <= raw; ++i) {
        cursors_[2] = i;
        // Member 1 holds the kept line once one was kept, no longer a raw id.
        if (i == 1 && counts[2] > 0) continue;
        const std::int32_t e = checker_->Member(2, i);
        const std::int32_t id = e < 0 ? -e : e;
        const EntityRef element(1, id, 0);
        Entity3d g;
        ElementHandle h(db_, id);
        const bool read = h.Id() > 0 && h.GetEntity(&g, 0);
        // The parent is taken from the handle's buffer, so it must be read before Release.
        const EntityRef parent = read ? h.Buffer().Parent() : EntityRef();
        h.Release(0);
        if (!read) continue;
        if (g.Type() != Entity3d::LINE) {
            if (!Report(1003, element, EntityRef())) return 0;
            continue;
        }
        if (parent.Table() == 2 && parent.Index() != 0) {
            if (!Report(1002, element, EntityRef())) return 0;
            continue;
        }
        if (kept.IsNull()) {
            // Flag 0 means the line starts at edge end 0; otherwise it is taken as running the
            // other way.
            kept = EntityRef(1, id, t.Near3d(g.StartPoint(), &checker_->EdgeEnd(0)) ? 0 : 1);
            // Kept at once: a step resumed after a report still knows it.
            SetMemberRef(2, 1, kept);
            counts[2] = 1;
            continue;
        }
        if (!Report(1001, element, EntityRef())) return 0;
    }
    counts[2] = kept.IsNull() ? 0 : 1;
    if (!kept.IsNull()) SetMemberRef(2, 1, kept);
    checker_->SetMember(2, counts[2], 1, 0);
    cursors_[2] = 0;
    return 1;
}

// Runs one step: analysis of the thickness and both ends, then Decide, then the results go to the
// checker. Mode 1 starts afresh; other modes keep counts and cursors so that an interrupted step
// can go on.
int CheckTableEngine::AnalyseStep(int stepCode) {
    if (!checker_) return 0;
    stepCode_ = stepCode;
    if (trial_) {
        if (!issue_ || issue_->DefaultResolutions() == 0) return 0;
    } else if (resolutionMode_ == 1) {
        ClearCounts();
        if (issue_) {
            issue_->SetCode(0);
            issue_->ClearElements();
            issue_->SetFlangeId(0);
        }
        cursors_[0] = cursors_[1] = cursors_[2] = 1;
        ClearCallStack();
        decisionStarted_ = false;
    } else if (issue_) {
        issue_->SetCode(0);
        issue_->ClearElements();
        issue_->SetFlangeId(0);
    }
    // This resolution accepts the members as they stand, so the analysis is skipped once and the
    // mode returns to 1.
    if (resolutionMode_ == CheckIssue::kResolveOkay) {
        resolutionMode_ = 1;
    } else {
        // A pass that ended earlier left its cursor at 0 and returns at once, so a resumed step
        // goes straight to the one that was interrupted.
        if (!AnalyseThickness(counts_)) return 0;
        if (!AnalyseEnd(stepCode, 0, counts_)) return 0;
        if (!AnalyseEnd(stepCode, 1, counts_)) return 0;
    }
    if (issue_) issue_->SetFlangeId(stepCode == 9 ? checker_->FlangeId() : checker_->BendFlangeId());
    if (!Decide()) return 0;
    // The first member of each class is published here; the entries for classes 0 and 1 are what
    // AnalyseEnd later reads as the previous member.
    for (int k = 0; k < 3; ++k) checker_->ClassMember(k + 1) = counts_[k] > 0 ? MemberRef(k, 1) : EntityRef();
    checker_->ClassMember(4) = counts_[3] > 0 ? MemberRef(3, 1) : EntityRef();
    checker_->ClassMember(5) = counts_[4] > 0 ? MemberRef(4, 1) : EntityRef();
    // With both sides chosen, one leaving class of two or more members is enough to put markers at
    // both ends.
    if (choiceSide_ == 2) {
        if (counts_[3] < 2 && counts_[4] < 2) {
            checker_->ClassMember(8) = EntityRef();
            checker_->ClassMember(9) = EntityRef();
        } else {
            checker_->ClassMember(8) = AddMarkerPoints(0, 0);
            checker_->ClassMember(9) = AddMarkerPoints(1, 0);
            nextChoiceSide_ = 3;
        }
    } else {
        for (int side = 0; side <= 1; ++side) {
            const int k = side == 0 ? 3 : 4;
            EntityRef& slot = checker_->ClassMember(side == 0 ? 8 : 9);
            // A single leaving member needs no second entry. With choiceSide_ 0 and two members on
            // each side, entry 8 gets a marker and entry 9 the second member of class 4.
            if (counts_[k] < 2) {
                slot = EntityRef();
            } else if (choiceSide_ == side) {
                slot = AddMarkerPoints(side, 0);
                nextChoiceSide_ = 3;
            } else {
                slot = MemberRef(k, 2);
            }
        }
    }
    cursors_[0] = cursors_[1] = cursors_[2] = 1;
    return 1;
}

// Scans the element table from the start on each call, so anything still on layer 0 or on layers
// 11 to 21 is met again until it is changed or deleted.
int CheckTableEngine::CheckLeftovers() {
    if (!db_) return 0;
    if (issue_) issue_->SetFlangeId(0);
    JournalledStore* elements = db_->Table(1);
    if (!elements) return 1;
    for (std::uint32_t i = 1; i <= elements->Count(); ++i) {
        std::int32_t state = 0;
        elements->TrailerWords(static_cast<std::int32_t>(i), &state, nullptr);
        if (state > 0) continue;  // deleted
        const auto id = static_cast<std::int32_t>(i);
        ElementHandle h(db_, id);
        // An element that cannot be read gets layer -1, which matches neither test and is passed
        // over.
        const int layer = h.Id() > 0 ? h.Buffer().Layer() : -1;
        h.Release(0);
        if (layer == 0) {
            if (!Report(2016, EntityRef(1, id, 0), EntityRef())) return 0;
            // In a trial the first leftover settles the answer, so the scan ends there.
            if (trial_) return 1;
        } else if (layer >= 11 && layer <= 21) {
            Report(4004, EntityRef(), EntityRef());
            if (issue_) {
                // Its resolution comes back here, as for an unassociated element.
                issue_->SetCode(2016);
                issue_->AddElement(EntityRef());
                issue_->AddElement(EntityRef(1, id, 0));
            }
            return 0;
        }
    }
    return 1;
}
