// The tests of the procedures: geometric questions about the edge being
// unfolded and its two operands. Several leave results behind for the
// actions: the working vector, the side flag, the next choice side, the
// corner element pair and the bend candidates.
#include <cmath>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/ContourMatcher.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/fold/GeometryEditor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/CylPoint.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

bool ReadEntity(ModelDb* db, EntityRef ref, Entity3d* out) {
    if (!db || ref.Table() != 1 || ref.Id() <= 0) return false;
    ElementHandle h(db, ref.Id());
    const bool ok = h.Id() > 0 && h.GetEntity(out, ref.Flag()) != 0;
    h.Release(0);
    return ok;
}

bool ReadLine(ModelDb* db, EntityRef ref, Entity3d* out) {
    return ReadEntity(db, ref, out) && out->Type() == Entity3d::LINE;
}

// The model cursor is saved on construction and put back on destruction.
class CursorKeeper {
public:
    explicit CursorKeeper(ModelDb* db) : db_(db) {
        if (db_) db_->GetCurrent(&e_, &f_, &g_, 0);
    }
    ~CursorKeeper() {
        if (db_) db_->SetCurrent(&e_, &f_, &g_);
    }

private:
    ModelDb* db_;
    std::int32_t e_ = 0, f_ = 0, g_ = 0;
};

}  // namespace

// ArcSharpCorner() reports success as 0. Without a checker the trial runs with thickness 0.
bool CheckTableEngine::TrialCorner(std::int32_t element) {
    GeometryEditor bender(db_, nullptr, nullptr);
    return bender.ArcSharpCorner(element, checker_ ? checker_->Thickness() : 0.0, 1) == 0;
}

// The direction of a side at one end: a line's direction, an arc's tangent
// at that end; a figure walked from that end to the first element that is
// not a point (and, when notParallelTo is given, not parallel to it).
bool CheckTableEngine::Direction(EntityRef ref, bool atEnd, const Vector3d* notParallelTo, Vector3d* out) {
    const ToleranceSet& t = CurrentToleranceSet();
    auto of = [&](const Entity3d& e, bool end) {
        if (e.Type() == Entity3d::LINE) return Unit3d(*e.Direction());
        return e.TangentAt(end ? e.EndPoint() : e.StartPoint());
    };
    auto parallel = [&](const Vector3d& v) { return notParallelTo && t.Parallel3d(v, *notParallelTo) != 0; };
    if (ref.Table() == 1) {
        Entity3d e;
        if (!ReadEntity(db_, ref, &e) || e.Type() < Entity3d::LINE) return false;
        Vector3d d = of(e, atEnd);
        // An arc gets a second try at its middle. On a half circle, for instance, the tangents at
        // both ends are parallel to the same line, while the middle one stands at right angles to
        // it.
        if (parallel(d) && Entity3d::IsArc(e.Type())) {
            const Point3d mid = e.PointAt(0.5);
            d = e.TangentAt(&mid);
        }
        if (parallel(d)) return false;
        *out = d;
        return true;
    }
    if (ref.Table() != 2 && ref.Table() != 3) return false;
    ModelCursor c(1);
    int dir = 2;
    std::int32_t el = atEnd ? db_->ContourLast(ref.Id(), &dir, &c) : db_->ContourFirst(ref.Id(), &dir, &c);
    // The guard ends the walk if the chain loops: at most one step more than the count of table 1
    // is taken. Parallel elements are skipped here, not refused as a single element is.
    for (std::uint32_t guard = 0; el > 0 && guard <= db_->Count(1); ++guard) {
        Entity3d e;
        if (!db_->GetEntity3d(&e, dir, &c)) return false;
        if (e.Type() > Entity3d::POINT) {
            const Vector3d d = of(e, atEnd);
            if (!parallel(d)) {
                *out = d;
                return true;
            }
        }
        el = atEnd ? db_->ContourPrevious(ref.Id(), el, &dir, &c) : db_->ContourNext(ref.Id(), el, &dir, &c);
    }
    return false;
}

int CheckTableEngine::TestCandidateChoice() {
    BendSearchVisitor* cb = checker_->BendSearch();
    // The checker's candidate stays when nextChoiceSide_ is 3 and its distance is strictly
    // greater: 4 against 3 keeps it, and a sideFlag_ of 0 then gives base code 1. At equal
    // distances bend_ is copied over it and the same flag gives base code 0.
    if (nextChoiceSide_ == 3 && cb->Distance() > bend_->Distance()) {
        checker_->SetBaseCode(1 - sideFlag_);
    } else {
        *cb = *bend_;
        checker_->SetBaseCode(sideFlag_);
    }
    Space* plane = checker_->Plane()->Space();
    if (!plane) return 0;
    if (checker_->BaseCode() == 0) return cb->PlaneOffset(*plane, nullptr);
    if (checker_->BaseCode() == 1) {
        double off = 0;
        return cb->PlaneOffset(*plane, &off) && CurrentToleranceSet().EqualCoord(off, checker_->Thickness());
    }
    return 0;
}

int CheckTableEngine::TestBySide(EntityRef op1, EntityRef op2) {
    BendSearchVisitor* cb = checker_->BendSearch();
    // Dropping an operand comes before the swap. With choiceSide_ 0 and base code 1, op1 is
    // emptied, the swap moves op2 into its place, and that side then only has to lie on the
    // surface.
    if (choiceSide_ == 0) op1 = EntityRef();
    else if (choiceSide_ == 1) op2 = EntityRef();
    const int base = checker_->BaseCode();
    if (base == 1) std::swap(op1, op2);
    else if (base != 0) return 0;
    // Two empty operands hold without touching the candidate. Otherwise SetFound() runs before
    // CompareFaces(), with the surface side or with null.
    if (op1.Index() != 0) {
        if (!cb->IsOnSurface(op1)) return 0;
        cb->SetFound(&op1);
        return op2.IsNull() ? 1 : (cb->CompareFaces(op2) != 0);
    }
    if (op2.IsNull()) return 1;
    cb->SetFound(nullptr);
    return cb->CompareFaces(op2) != 0;
}

int CheckTableEngine::TestSecondPlane(EntityRef op1) {
    CursorKeeper keep(db_);
    const ToleranceSet& t = CurrentToleranceSet();
    const Vector3d x = checker_->Plane()->Axis();
    if (plane_->SetFromSide(op1)) return t.Perpendicular3d(x, plane_->Normal());
    Entity3d e;
    if (!ReadLine(db_, op1, &e)) return 0;
    const Vector3d u = *e.Direction();
    // A line parallel to the axis gives a zero cross product and cannot fix a second plane.
    const Vector3d c = Cross3d(x, Unit3d(u));
    if (t.EqualVectors3d(&c, nullptr)) return 0;
    const Point3d o = checker_->Plane()->Origin();
    plane_->SetFrame(&u, &o, &x);
    return 1;
}

int CheckTableEngine::TestThicknessPlane() {
    const ToleranceSet& t = CurrentToleranceSet();
    const double thickness = checker_->Thickness();
    if (!t.EqualCoord(bend_->Distance(), thickness)) return 0;
    Space* plane = checker_->Plane()->Space();
    if (!plane) return 0;
    const Point3d q = plane->ToLocal(*bend_->Origin());
    // The bend origin must sit at height thickness for side 0 and at height 0 for side 1; with
    // thickness 2 the accepted heights are 2 and 0. nextChoiceSide_ changes, to the opposite side,
    // only after these checks pass.
    if (sideFlag_ == 0) {
        if (q.z() < 0 || !t.EqualCoord(q.z(), thickness)) return 0;
    } else if (sideFlag_ == 1) {
        if (!t.EqualCoord(q.z(), 0.0)) return 0;
    } else {
        return 0;
    }
    nextChoiceSide_ = sideFlag_ == 0 ? 1 : 0;
    return 1;
}

int CheckTableEngine::TestBendSide(EntityRef op1) {
    if (op1.Index() == 0) return 0;
    const ToleranceSet& t = CurrentToleranceSet();
    EntityRef ref = op1;
    if (op1.Table() == 1) {
        // An element is widened to its ancestor figure of kind 21 when there is one, keeping the
        // flag; otherwise the element itself is searched.
        const std::int32_t poly = db_->FindAncestorFigure(1, op1.Id(), 21, nullptr);
        if (poly) ref = EntityRef(2, poly, op1.Flag());
    }
    // workVector_ must already be set, for example by test 3, because the axis search takes it as
    // input.
    if (!bend_->FindAxis(ref, &workVector_)) return 0;
    Space* plane = checker_->Plane()->Space();
    if (!plane) return 0;
    const Point3d axisPoint = *bend_->Origin();
    const Point3d q = plane->ToLocal(axisPoint);
    BendSearchVisitor* cb = checker_->BendSearch();
    const Vector3d dir = *bend_->Axis();
    cb->SetTarget(0.0, &dir, cb->Origin(), cb->SideAxis());
    const double thickness = checker_->Thickness();
    const double h = q.z();
    Vector3d normal = checker_->Plane()->Normal();
    double distance;
    // The distance runs from the axis point to height thickness when the point is on or below the
    // plane, and to height 0 when it is above. With thickness 2, h = -3 gives 2 + 3 = 5 along the
    // normal, and h = 5 gives 5 against it.
    if (h <= 0) {
        distance = thickness - h;
    } else {
        distance = h;
        normal = normal * -1.0;
    }
    Vector3d d = dir;
    bend_->SetTarget(distance, &d, &axisPoint, &normal);
    // Angles are taken in bend_'s current frame, so SetTarget() has to come first.
    auto angle = [&](const Point3d& p) { return CylPoint(bend_->Frame()->ToLocal(p)).Alfa(); };
    const double a = angle(checker_->EdgeEnd(0));
    if (!t.EqualAngle(a, 0.0)) {
        Point3d s, e;
        if (checker_->ReadMemberEnds(0, ref, 0, &s) && checker_->ReadMemberEnds(0, ref, 1, &e)) {
            const double as = angle(s), ae = angle(e);
            // With h <= 0 a member running from angle 0.2 to 0.9 turns the axis round; with h > 0
            // one running from 0.9 to 0.2 does. If the edge start is at angle 0 or the member's
            // ends cannot be read, the axis stays as found.
            if ((h <= 0 && ae > as) || (h > 0 && ae < as)) {
                d = d * -1.0;
                bend_->SetTarget(distance, &d, &axisPoint, &normal);
            }
        }
    }
    sideFlag_ = h <= 0 ? 1 : 0;
    return 1;
}

int CheckTableEngine::TestAgainstBase(EntityRef op1) {
    if (op1.Index() == 0) return 0;
    CursorKeeper keep(db_);
    const int side = checker_->SideState();
    if (side == 0 || side == 3) return 0;
    std::int32_t base = stepCode_ == 9 ? checker_->FigureId() : checker_->BendFigureId();
    // In side states 4 and 5 a child figure replaces the base, kind 16 before kind 17; if the call
    // finds none, the base stays.
    if (side == 4 || side == 5) {
        std::int32_t a = 0, b = 0;
        if (db_->FindChildFigures(base, 16, &a, 17, &b)) base = a ? a : b;
    }
    if (base <= 0) return 0;
    Vector3d d1, d2;
    if (!Direction(EntityRef(2, base, 0), true, nullptr, &d1)) return 0;
    if (!Direction(op1, false, nullptr, &d2)) return 0;
    // The end direction of the base and the start direction of op1 must be antiparallel, so a pair
    // running in the same sense fails.
    return CurrentToleranceSet().Parallel3d(d1, d2) == -1;
}

int CheckTableEngine::TestSharpCorner(EntityRef op1, EntityRef op2) {
    const ToleranceSet& t = CurrentToleranceSet();
    // Relies on countDiff_ from a successful TestReanalysis(): exactly one new member in lists 0,
    // 1, 3 and 4. Since counts_ was put back there, that member is read at counts_[k] + 1.
    for (int k : {0, 1, 3, 4})
        if (countDiff_[k] != 1) return 0;
    Entity3d c[5], l1, l2;
    EntityRef r[5];
    for (int k : {0, 1, 3, 4}) {
        r[k] = MemberRef(k, counts_[k] + 1);
        if (!ReadLine(db_, r[k], &c[k])) return 0;
    }
    if (t.Parallel3d(*c[0].Direction(), *c[1].Direction()) != 1) return 0;
    if (t.Parallel3d(*c[4].Direction(), *c[3].Direction()) != 1) return 0;
    if (!t.EqualCoord(c[0].Length(), c[1].Length())) return 0;
    if (!ReadLine(db_, op1, &l1) || !ReadLine(db_, op2, &l2)) return 0;
    // Half the angle between op1 and the new line of list 3 sets the expected length difference.
    // At 90 degrees alpha is 45 and its tangent 1, so with thickness 2 the operands must differ in
    // length by 2.
    const double alpha = Angle3d(Unit3d(*l1.Direction()), Unit3d(*c[3].Direction())) / 2.0;
    const double d = l1.Length() - l2.Length();
    Space* plane = checker_->Plane()->Space();
    if (!plane) return 0;
    const Point3d q = plane->ToLocal(*c[3].EndPoint());
    const double want = checker_->Thickness() * std::tan(alpha);
    // A longer op1 needs the end of the list 3 line on or above the plane and makes the list 0
    // element the corner. Otherwise, equal lengths included, that end must be on or below the
    // plane and list 1 supplies the corner.
    if (d > 0) {
        if (q.z() < 0 || !t.EqualCoord(d, want)) return 0;
        if (issue_) issue_->AddElement(r[0]);
        corner_[0] = r[0].Id(), corner_[1] = r[1].Id();
    } else {
        if (q.z() > 0 || !t.EqualCoord(-d, want)) return 0;
        if (issue_) issue_->AddElement(r[1]);
        corner_[0] = r[1].Id(), corner_[1] = r[0].Id();
    }
    if (!TrialCorner(corner_[0])) {
        if (issue_) issue_->AddElement(EntityRef());
        return 0;
    }
    return 1;
}

int CheckTableEngine::TestCornerLine(EntityRef op1, EntityRef op2) {
    CursorKeeper keep(db_);
    const ToleranceSet& t = CurrentToleranceSet();
    Entity3d l;
    if (!ReadLine(db_, op1, &l)) return 0;
    Vector3d d1 = Unit3d(*l.Direction());
    Vector3d u1, u2;
    const EntityRef first = checker_->ClassMember(1);
    if (!Direction(first, true, &d1, &u1)) return 0;
    if (!Direction(op2, false, &d1, &u2)) return 0;
    u1 = Unit3d(u1), u2 = Unit3d(u2);
    const Vector3d n = Unit3d(checker_->Plane()->Normal());
    // A zero component along the normal means op2 leaves within the plane and gives no side. A
    // positive one selects side 0, a negative one side 1.
    const double c = Dot3d(u2, n);
    if (t.EqualCoord(c, 0.0)) return 0;
    sideFlag_ = c <= 0 ? 1 : 0;
    const Vector3d n1 = Cross3d(u1, d1);
    Vector3d n2 = Cross3d(u2, d1);
    // n2 gets the same turn that would bring n1 onto the normal's side, and d1 is then turned so
    // that n, n2 and d1 are right-handed. With u1 = (1,0,0), u2 = n = (0,0,1) and d1 = (0,1,0), n1
    // is (0,0,1), n2 is (-1,0,0) and d1 becomes (0,-1,0).
    if (Dot3d(n1, n) < 0) n2 = n2 * -1.0;
    plane_->SetFrame(&n2, nullptr, nullptr);
    if (Dot3d(Cross3d(n, n2), d1) < 0) d1 = d1 * -1.0;
    Point3d axisPoint;
    Vector3d radial;
    if (sideFlag_ == 0) {
        axisPoint = checker_->EdgeEnd(1);
        radial = n * -1.0;
        nextChoiceSide_ = 1;
    } else {
        axisPoint = checker_->EdgeEnd(0);
        radial = n;
        nextChoiceSide_ = 0;
    }
    bend_->SetTarget(checker_->Thickness(), &d1, &axisPoint, &radial);
    const Point3d s = *l.StartPoint();
    // The corner trial runs only if the line starts at the edge end that was not chosen as axis
    // point; in other cases the test holds without it.
    if ((sideFlag_ == 0 && t.Near3d(&checker_->EdgeEnd(0), &s)) || (sideFlag_ == 1 && t.Near3d(&checker_->EdgeEnd(1), &s))) {
        if (!TrialCorner(op1.Id())) return 0;
    }
    return 1;
}

int CheckTableEngine::TestReanalysis(EntityRef op1, EntityRef op2) {
    Entity3d l1, l2;
    if (!ReadLine(db_, op1, &l1) || !ReadLine(db_, op2, &l2)) return 0;
    std::int32_t saved[5];
    for (int k = 0; k < 5; ++k) saved[k] = counts_[k];
    int first[2] = {counts_[0], counts_[1]};
    // The search restarts from the end points of both operands, which are marked as visited after
    // the clearing, since it would drop them. The checker's edge ends are only borrowed and go
    // back straight after the search.
    if (resolutionMode_ == 1) {
        const Point3d a = checker_->EdgeEnd(0), b = checker_->EdgeEnd(1);
        checker_->EdgeEnd(0) = *l1.EndPoint();
        checker_->EdgeEnd(1) = *l2.EndPoint();
        checker_->ClearVisited();
        checker_->AddVisited(op1.Id());
        checker_->AddVisited(op2.Id());
        checker_->StoreCounts();
        checker_->SearchVertexSlab(stepCode_);
        checker_->EdgeEnd(0) = a;
        checker_->EdgeEnd(1) = b;
    }
    // With counts_[0] = 4 the start is 5. If the analysis leaves counts_[0] at 5, countDiff_[0]
    // becomes 1 and counts_[0] returns to 4, so the new member is found at position 5.
    reanalysisStart_[0] = first[0] + 1;
    reanalysisStart_[1] = first[1] + 1;
    if (issue_) issue_->SetFlangeId(0);
    const int ok = AnalyseEnd(9, 0, counts_) && AnalyseEnd(9, 1, counts_);
    if (ok) {
        if (issue_) issue_->SetFlangeId(stepCode_ == 9 ? checker_->FlangeId() : checker_->BendFlangeId());
        for (int k = 0; k < 5; ++k) {
            countDiff_[k] = counts_[k] - saved[k];
            counts_[k] = saved[k];
        }
        checker_->StoreCounts();
    } else {
        first[0] = reanalysisStart_[0] - 1;
        first[1] = reanalysisStart_[1] - 1;
    }
    reanalysisStart_[0] = reanalysisStart_[1] = 0;
    return ok;
}

// The return value tells whether the number is known, and branch_ whether the test holds. 13 and
// numbers outside 0 to 30 give 0. Without a checker or database a known number returns 1 with
// branch_ 0.
int CheckTableEngine::Test(int number, EntityRef op1, EntityRef op2) {
    branch_ = 0;
    if (number < 0 || number > 30 || number == 13) return 0;
    if (!checker_ || !db_) return 1;
    const ToleranceSet& t = CurrentToleranceSet();
    PlaneVisitor* plane = checker_->Plane();
    BendSearchVisitor* cb = checker_->BendSearch();
    Space* space = plane->Space();
    const double thickness = checker_->Thickness();
    int holds = 0;
    Entity3d e1, e2;
    switch (number) {
    case 0: holds = 1; break;
    case 1: holds = plane->SetSide(&op1) && plane->MatchSide(op2, 1) != 0; break;
    case 2: holds = cb->SetFound(&op1) && cb->CompareFaces(op2) != 0; break;
    case 3:
        if (ReadLine(db_, op1, &e1)) {
            workVector_ = Unit3d(*e1.Direction());
            holds = 1;
        }
        break;
    case 4:
        holds = cb->FindAxis(op1, &workVector_);
        // The base code is set even when no axis is found.
        checker_->SetBaseCode(1 - sideFlag_);
        break;
    case 5:
        // A column_[0] of 3 matches a next side of 0, and 4 a next side of 1; the item must be
        // non-zero as well. Otherwise the faces decide.
        if (nextChoiceSide_ == column_[0] - 3 && item_[0] != 0) {
            holds = 1;
        } else {
            cb->SetFound(nullptr);
            holds = cb->CompareFaces(op1) != 0;
        }
        break;
    case 6: holds = TestCandidateChoice(); break;
    case 7: holds = TestBySide(op1, op2); break;
    case 8: holds = plane->LiesInPlane(op1); break;
    case 9: {
        ContourMatcher m(db_, op1);
        holds = m.Match(op2, 1) != 0;
        break;
    }
    case 10:
        plane->SetSide(nullptr);
        holds = plane->MatchSide(op1, 1) != 0;
        break;
    case 11: {
        const Vector3d x = plane->Axis();
        holds = bend_->FindAxis(op1, &x) || bend_->FindAxis(op2, &x);
        break;
    }
    case 12: holds = TestSecondPlane(op1); break;
    case 14: holds = TestThicknessPlane(); break;
    case 15:
        if (!space) break;
        if (sideFlag_ == 0) {
            holds = bend_->PlaneOffset(*space, nullptr);
        } else if (sideFlag_ == 1) {
            double off = 0;
            holds = bend_->PlaneOffset(*space, &off) && t.EqualCoord(off, thickness);
        }
        break;
    case 16: holds = space && cb->PlaneOffset(*space, nullptr); break;
    case 17: {
        double off = 0;
        holds = space && cb->PlaneOffset(*space, &off) && t.EqualCoord(off, thickness);
        break;
    }
    case 18: holds = nextChoiceSide_ == 2; break;
    case 19: {
        const EntityRef s = issue_ ? issue_->Selection() : EntityRef();
        // The flags are left out, so the same record matches in either sense.
        holds = op1.Index() != 0 && s.Index() != 0 && op1.Table() == s.Table() && op1.Id() == s.Id();
        break;
    }
    case 20: holds = TestBendSide(op1); break;
    // Accepts both senses, unlike test 24, and compares with workVector_ as an earlier test left
    // it.
    case 21: holds = ReadLine(db_, op1, &e1) && t.Parallel3d(*e1.Direction(), workVector_) != 0; break;
    case 22: holds = sideFlag_ == 0; break;
    case 23: holds = TestAgainstBase(op1); break;
    case 24:
        holds = ReadLine(db_, op1, &e1) && ReadLine(db_, op2, &e2) && t.Parallel3d(*e1.Direction(), *e2.Direction()) == 1;
        break;
    case 25: holds = TestReanalysis(op1, op2); break;
    case 26: holds = TestSharpCorner(op1, op2); break;
    case 27:
        if (ReadLine(db_, op1, &e1)) {
            const Vector3d d = Unit3d(*e1.Direction());
            holds = bend_->FindAxis(op2, &d);
        }
        break;
    case 28: holds = ReadLine(db_, op1, &e1) && plane_->SetFromSideAndPoint(op2, *e1.EndPoint()); break;
    case 29: holds = TestCornerLine(op1, op2); break;
    case 30: holds = choiceSide_ == 0 || choiceSide_ == 1; break;
    default: return 0;
    }
    branch_ = holds ? 1 : 0;
    return 1;
}
