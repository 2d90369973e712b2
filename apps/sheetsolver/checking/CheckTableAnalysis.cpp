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

namespace {

bool EntityOf(ModelDb* db, EntityRef ref, Entity3d* out) {
    if (ref.Table() == 1) {
        ElementHandle h(db, ref.Id());
        const bool ok = h.Id() > 0 && h.GetEntity(out, 0) != 0;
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

int CheckTableEngine::AnalyseEnd(int stepCode, int side, std::int32_t* counts) {
    if (!checker_ || !db_ || side < 0 || side > 1) return 0;
    const int s = side;
    const int raw = checker_->Member(s, 1, 0);
    if (cursors_[s] == 0 || raw == 0) {
        cursors_[s] = 0;
        return 1;
    }
    Entity3d a, b;
    const EntityRef previous = checker_->ClassMember(s == 0 ? 1 : 2);
    const bool haveA = !previous.IsNull() && EntityOf(db_, previous, &a);
    bool haveB = false;
    if (haveA && (checker_->SideState() == 2 || checker_->SideState() == 5) && previous.Table() != 1) {
        ModelCursor c(1);
        int d = 2;
        haveB = db_->ContourFirst(previous.Id(), &d, &c) > 0 && db_->GetEntity3d(&b, d, &c) != 0;
    }
    const int start = reanalysisStart_[s] > 0 ? reanalysisStart_[s] : cursors_[s];
    int kept = reanalysisStart_[s] > 0 ? reanalysisStart_[s] - 1 : 0;
    if (start > 1 && reanalysisStart_[s] == 0) kept = counts[s];
    PlaneVisitor* plane = checker_->Plane();
    BendSearchVisitor* cb = checker_->BendSearch();
    for (int i = start; i <= raw; ++i) {
        cursors_[s] = i;
        const std::int32_t e = checker_->Member(s, i);
        const std::int32_t id = e < 0 ? -e : e;
        const EntityRef element(1, id, e < 0 ? 1 : 0);
        Entity3d g;
        if (!EntityOf(db_, EntityRef(1, id, 0), &g)) continue;
        if ((haveA && g.IsSame(a)) || (haveB && g.IsSame(b))) {
            if (!Report(1001, element, EntityRef())) return 0;
            continue;
        }
        EntityRef member = element;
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
            if (other.Table() == member.Table() && other.Id() == member.Id()) dropped = true;
            else duplicate = m.Match(other, 0) != 0;
        }
        if (dropped) continue;
        if (duplicate) {
            if (!Report(1001, element, EntityRef())) return 0;
            continue;
        }
        SetMemberRef(s, ++kept, member);
    }
    counts[s] = kept;
    checker_->SetMember(s, kept, 1, 0);
    checker_->SetMember(s + 3, counts[s + 3], 1, 0);
    cursors_[s] = 0;
    return 1;
}
