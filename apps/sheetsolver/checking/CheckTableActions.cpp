// The actions of the procedures: class edits, stage moves, plane and bend
// candidate edits, deletions and the builders that add face lines,
// thickness lines, copies to the other face and bend arcs. Every builder
// has a trial form that only shows what it would add.
#include <cmath>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/ContourMatcher.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/fold/GeometryEditor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/ToleranceSet.h"

namespace {
// Subtracting two points gives a point here, so differences pass through this helper to become
// move vectors.
Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }
// Tells a real operand from an empty one: index 0 or a table outside 1 to 4 counts as empty. The
// copy and add helpers below report failure as EntityRef(1, 0, 0), which fails the same test, so
// callers treat a failed result like an empty operand.
bool HasRecord(EntityRef r) { return r.Index() != 0 && r.Table() >= 1 && r.Table() <= 4; }
}  // namespace

// Operand number 1 or 2 becomes index 0 or 1. The class returned can lie outside 0 to 4, such as
// the -1 that CompleteOneFaceCutOut sets, so it must be range checked before it indexes counts_.
int CheckTableEngine::ClassOf(int which) const { return column_[(which - 1) & 1]; }

// The current stage picks the row and the action the column. From stage 4, action 1 leads to stage
// 1, action 2 to stage 2, and action 29 stays at 4. Row 0 is not reached, because stages outside 1
// to 10 are refused with 0.
int CheckTableEngine::StageMove(int action) {
    static const int moves[11][3] = {{0, 0, 0}, {1, 2, 1}, {3, 4, 5}, {3, 4, 5}, {1, 2, 4}, {3, 4, 5},
                                     {6, 7, 7}, {8, 9, 9}, {8, 9, 9}, {6, 7, 7}, {8, 9, 9}};
    if (!checker_) return 0;
    const int stage = checker_->Stage();
    if (stage < 1 || stage > 10) return 0;
    const int column = action == 1 ? 0 : action == 2 ? 1 : 2;
    checker_->SetStage(moves[stage][column]);
    return 1;
}

// Closes the gap by moving later members down one place: with 3 members and item 1, places 1 and 2
// take the old 2 and 3 and the count becomes 2. item_ itself is left alone, so it then names the
// member that followed. An item past the count changes nothing and returns 1.
int CheckTableEngine::RemoveFromClass(int which) {
    const int c = ClassOf(which), i = item_[(which - 1) & 1];
    if (c < 0 || c > 4 || i == 0) return 0;
    if (i < 0 || i > counts_[c]) return 1;
    for (int k = i; k < counts_[c]; ++k) SetMemberRef(c, k, MemberRef(c, k + 1));
    --counts_[c];
    if (checker_) checker_->StoreCounts();
    return 1;
}

// An empty operand counts as success, which lets the two-operand delete actions run with one side
// missing.
int CheckTableEngine::Delete(EntityRef ref, int listened) {
    if (!db_ || !HasRecord(ref)) return 1;
    ModelVisitor* previous = nullptr;
    // The model listens only while this deletion runs. The earlier listener is put back whether or
    // not DeleteEntity succeeds.
    if (listened) previous = db_->SetListener(model_);
    db_->Detach(ref.Id(), ref.Table());
    const int ok = db_->DeleteEntity(ref.Id(), ref.Table());
    if (listened) db_->SetListener(previous);
    return ok ? 1 : 0;
}

// Either pointer may be null when the caller needs one end only. For a single element the flag is
// handed to GetEntity; for tables 2 and 3 it is not consulted, and the ends are the start of the
// first contour element and the end of the last.
int CheckTableEngine::EndPoints(EntityRef ref, Point3d* start, Point3d* end) {
    if (!db_) return 0;
    if (ref.Table() == 1) {
        ElementHandle h(db_, ref.Id());
        Entity3d e;
        const int ok = h.Id() > 0 && h.GetEntity(&e, ref.Flag());
        h.Release(0);
        if (!ok || !e.StartPoint()) return 0;
        if (start) *start = *e.StartPoint();
        if (end) *end = *e.EndPoint();
        return 1;
    }
    if (ref.Table() == 2 || ref.Table() == 3) {
        ModelCursor c(1);
        int d = 2;
        Entity3d a, b;
        std::int32_t first = db_->ContourFirst(ref.Id(), &d, &c);
        if (first <= 0 || !db_->GetEntity3d(&a, d, &c)) return 0;
        // d is passed by address, so it is set again before the second walk instead of carrying
        // over what the first call left in it.
        d = 2;
        std::int32_t last = db_->ContourLast(ref.Id(), &d, &c);
        if (last <= 0 || !db_->GetEntity3d(&b, d, &c)) return 0;
        if (start) *start = *a.StartPoint();
        if (end) *end = *b.EndPoint();
        return 1;
    }
    return 0;
}

EntityRef CheckTableEngine::AddEntity(GeometryEditor& bender, const Entity3d& e) {
    const int id = bender.AddEntity3d(e, trial_);
    return id > 0 ? EntityRef(1, id, 0) : EntityRef(1, 0, 0);
}

// The flag is stripped before copying, so the result does not carry it. Callers that need the
// direction build a new EntityRef from the copy and add the flag themselves.
EntityRef CheckTableEngine::CopyTranslated(GeometryEditor& bender, EntityRef ref, const Vector3d& v) {
    MatrixT m;
    m.Translation(v);
    const EntityRef from(ref.Table(), ref.Id(), 0);
    return bender.Copy3d(from, from, m, 0, trial_);
}

// Without a bend frame there is no axis to scale about. The empty result is what sends callers to
// their plain translation.
EntityRef CheckTableEngine::CopyConcentric(GeometryEditor& bender, EntityRef ref, BendSearchVisitor* bend, double r) {
    if (!bend || !bend->Frame()) return EntityRef(1, 0, 0);
    const EntityRef from(ref.Table(), ref.Id(), 0);
    return bender.ScaleToRadius(from, from, *bend->Frame(), *bend->Origin(), r, 0, trial_);
}

// Joins the two edge ends across the sheet and appends the result to class 2. Where SetLine
// refuses, a point at end 0 takes the line's place.
int CheckTableEngine::BuildThicknessLine() {
    if (!checker_) return 1;
    GeometryEditor bender(db_, nullptr, model_);
    Entity3d e;
    if (!e.SetLine(checker_->EdgeEnd(0), checker_->EdgeEnd(1))) e.SetPoint(checker_->EdgeEnd(0));
    const EntityRef made = AddEntity(bender, e);
    if (!trial_ && HasRecord(made)) SetMemberRef(2, ++counts_[2], made);
    return 1;
}

// For each operand that names a place, draws a line from that side's edge end along the direction
// of the operand. An existing operand is deleted and its place reused; an empty one gets a new
// place at the end, so with 2 members the new line becomes item 3.
int CheckTableEngine::BuildFaceLines(EntityRef op1, EntityRef op2) {
    if (!checker_) return 1;
    GeometryEditor bender(db_, nullptr, model_);
    for (int which = 1; which <= 2; ++which) {
        const EntityRef op = which == 1 ? op1 : op2;
        if (item_[which - 1] == 0) continue;  // the operand names no slot
        const int k = which - 1;
        ContourMatcher m(db_, op);
        // The direction has to be read before the operand is deleted below. An empty operand gives
        // a zero vector, so both line ends coincide and a point is the fallback.
        const Vector3d d = HasRecord(op) ? m.SideDirection() : Vector3d(0, 0, 0);
        const Point3d p = checker_->EdgeEnd(which - 1);
        Entity3d e;
        if (!e.SetLine(p, p + d)) e.SetPoint(p);
        int item;
        if (HasRecord(op)) {
            if (!trial_) Delete(op, 1);
            item = item_[which - 1];
        } else {
            // Item 0 in a trial keeps the class untouched, as counts_ must not grow for geometry
            // that is only shown.
            item = trial_ ? 0 : ++counts_[k];
        }
        const EntityRef made = AddEntity(bender, e);
        if (!trial_ && HasRecord(made) && item > 0) SetMemberRef(k, item, made);
        // Kept for action 9, which passes it to SetFrame when it rebuilds the checker's plane.
        if (which == 1) workVector_ = d;
    }
    if (!trial_) checker_->StoreCounts();
    return 1;
}

// Copies the references stored by action 28, so that action has to run first. Each copy is moved
// until its end meets the edge end of its side and goes into class 3 or 4.
int CheckTableEngine::BuildSlotCopies(EntityRef op1, EntityRef op2) {
    if (!checker_) return 1;
    GeometryEditor bender(db_, nullptr, model_);
    for (int which = 1; which <= 2; ++which) {
        // nextChoiceSide_ 0 leaves out the first operand and 1 leaves out the second; with any
        // other value both are built.
        if (which == 1 && nextChoiceSide_ == 0) continue;
        if (which == 2 && nextChoiceSide_ == 1) continue;
        const EntityRef op = which == 1 ? op1 : op2;
        const int k = which == 1 ? 3 : 4;
        if (HasRecord(op) && !trial_) {
            Delete(op, 1);
            RemoveFromClass(which);
        }
        if (!trial_) ++counts_[k];
        const EntityRef slot = slots_[which - 1];
        Point3d end;
        if (!HasRecord(slot) || !EndPoints(slot, nullptr, &end)) continue;
        // The move is target minus present end: a slot ending at (10, 0, 0) and an edge end at (4,
        // 0, 0) give (-6, 0, 0).
        const EntityRef copy = CopyTranslated(bender, slot, V(checker_->EdgeEnd(which - 1) - end));
        // Flag 1 records that the copy touches the edge with its end, not its start.
        if (!trial_ && HasRecord(copy)) SetMemberRef(k, counts_[k], EntityRef(copy.Table(), copy.Id(), 1));
    }
    if (!trial_) checker_->StoreCounts();
    return 1;
}

// Works like the slot copies, but brings the start of the operand to the edge end and keeps the
// operand's own flag. The source stays in place.
int CheckTableEngine::BuildFaceCopies(EntityRef op1, EntityRef op2) {
    if (!checker_) return 1;
    GeometryEditor bender(db_, nullptr, model_);
    for (int which = 1; which <= 2; ++which) {
        const EntityRef op = which == 1 ? op1 : op2;
        if (!HasRecord(op)) continue;
        Point3d start;
        if (!EndPoints(op, &start, nullptr)) continue;
        const EntityRef copy = CopyTranslated(bender, op, V(checker_->EdgeEnd(which - 1) - start));
        const int k = which == 1 ? 3 : 4;
        if (!trial_ && HasRecord(copy)) SetMemberRef(k, ++counts_[k], EntityRef(copy.Table(), copy.Id(), op.Flag()));
    }
    if (!trial_) checker_->StoreCounts();
    return 1;
}

int CheckTableEngine::BuildConcentricCopies(EntityRef op1, EntityRef op2) {
    if (!checker_) return 1;
    GeometryEditor bender(db_, nullptr, model_);
    const Point3d a = checker_->EdgeEnd(0), b = checker_->EdgeEnd(1);
    for (int which = 1; which <= 2; ++which) {
        const EntityRef op = which == 1 ? op1 : op2;
        if (!HasRecord(op)) continue;
        const Point3d& p = which == 1 ? a : b;
        // The target radius is the distance of this side's edge end from the bend axis. With no
        // frame the 0.0 is not used, since CopyConcentric returns empty before it reads the radius
        // and the translation below takes over.
        const double r = bend_->Frame() ? bend_->Frame()->AxisDistance(p, 0) : 0.0;
        EntityRef copy = CopyConcentric(bender, op, bend_.get(), r);
        // A start on the axis cannot be scaled: the plain move between the faces.
        if (!HasRecord(copy) && !trial_) copy = CopyTranslated(bender, op, which == 1 ? V(a - b) : V(b - a));
        else if (!HasRecord(copy)) CopyTranslated(bender, op, which == 1 ? V(a - b) : V(b - a));
        const int k = which == 1 ? 3 : 4;
        if (!trial_ && HasRecord(copy)) SetMemberRef(k, ++counts_[k], EntityRef(copy.Table(), copy.Id(), op.Flag()));
    }
    if (!trial_) checker_->StoreCounts();
    return 1;
}

// Copies op1 to the opposite face, towards end 1 when toB is set and towards end 0 otherwise. A
// given op2 is replaced in its own place; without one, the copy is appended to the neighbouring
// class, 0 to 1 or 3 to 4 for toB and the reverse otherwise.
int CheckTableEngine::BuildOffset(EntityRef op1, EntityRef op2, int toB, int a, int b) {
    if (!checker_ || !HasRecord(op1)) return 1;
    GeometryEditor bender(db_, nullptr, model_);
    int k = -1, item = 0;
    if (HasRecord(op2)) {
        if (!trial_) Delete(op2, 1);
        k = ClassOf(2);
        item = item_[1];
    } else {
        k = ClassOf(1) + (toB ? 1 : -1);
        // Needed because class -1 plus 1 would give 0 and wrongly pass the range test on the next
        // line.
        if (ClassOf(1) < 0) k = -1;
        if (k >= 0 && k <= 4 && !trial_) item = ++counts_[k];
    }
    const Point3d pa = checker_->EdgeEnd(0), pb = checker_->EdgeEnd(1);
    const Vector3d move = toB ? V(pb - pa) : V(pa - pb);
    EntityRef copy;
    // The parameter a chooses between shift and scaling, with its meaning reversed between the
    // steps. In step 9 action 16 shifts while 26 and 36 scale; in step 11 action 16 scales while
    // 26 and 36 shift.
    if ((stepCode_ == 9 && a == 1) || (stepCode_ == 11 && a == 0)) {
        copy = CopyTranslated(bender, op1, move);
    } else {
        // b takes the checker's present bend search, otherwise the copy saved by actions 3 and 4.
        // It matters only on this scaling path.
        BendSearchVisitor* bend = b ? checker_->BendSearch() : bend_.get();
        // The radius belongs to the destination face: with pa 10 and pb 12 from the axis, a copy
        // towards B is scaled to 12.
        const double r = bend && bend->Frame() ? bend->Frame()->AxisDistance(toB ? pb : pa, 0) : 0.0;
        copy = CopyConcentric(bender, op1, bend, r);
        if (!HasRecord(copy)) copy = CopyTranslated(bender, op1, move);
    }
    if (!trial_ && HasRecord(copy) && k >= 0 && k <= 4 && item > 0) {
        SetMemberRef(k, item, EntityRef(copy.Table(), copy.Id(), op1.Flag()));
        checker_->StoreCounts();
    }
    return 1;
}

// Runs only when exactly one of classes 0 and 1 has members, and fills the empty one in the same
// order, so three members in class 0 yield up to three in class 1.
void CheckTableEngine::CompleteOneFaceCutOut() {
    if (trial_ || !checker_ || !checker_->CutOutsWithoutThickness()) return;
    const int side = checker_->SideState();
    if (side != 3 && side != 4) return;
    if ((counts_[0] > 0) == (counts_[1] > 0)) return;
    const int from = counts_[0] > 0 ? 0 : 1;
    // BuildOffset finds its target through column_ and item_, so the loop borrows them. They are
    // restored afterwards because they still describe the operands of the running action.
    const int column[2] = {column_[0], column_[1]}, item[2] = {item_[0], item_[1]};
    const int n = counts_[from];
    for (int i = 1; i <= n; ++i) {
        // As an offset action with the member as its first operand and no
        // second: the copy becomes the next member of the other face.
        column_[0] = from, item_[0] = i;
        column_[1] = -1, item_[1] = 0;
        BuildOffset(MemberRef(from, i), EntityRef(), from == 0 ? 1 : 0, 1, 1);
    }
    column_[0] = column[0], column_[1] = column[1];
    item_[0] = item[0], item_[1] = item[1];
}

// Adds a point at edge end 0, at end 1, or at both for side 2; other values such as 3 add nothing.
// The result is the last point made, so a caller that needs both references must call once per
// side.
EntityRef CheckTableEngine::AddMarkerPoints(int side, int count) {
    EntityRef last;
    if (!db_ || !checker_) return last;
    std::int32_t e = 0, f = 0, g = 0;
    db_->GetCurrent(&e, &f, &g, 0);
    for (int s = 0; s <= 1; ++s) {
        if (!(side == s || side == 2)) continue;
        Entity3d point;
        point.SetPoint(checker_->EdgeEnd(s));
        // The id is the negative of the next element number: with 41 elements in the table it is
        // -42.
        point.SetID(static_cast<std::uint32_t>(-(static_cast<std::int32_t>(db_->Count(1)) + 1)));
        const std::int32_t id = db_->AddElement3d(point, 0, 0);
        if (id <= 0) continue;
        last = EntityRef(1, id, 0);
        // With count set, the marker also takes the place named by an operand of the matching
        // class, and the count grows to reach it: item 3 in a class of 2 makes the count 3.
        if (count) {
            const int k = s == 0 ? 3 : 4;
            for (int which = 1; which <= 2; ++which) {
                if (ClassOf(which) != k || item_[which - 1] <= 0) continue;
                SetMemberRef(k, item_[which - 1], last);
                if (counts_[k] < item_[which - 1]) counts_[k] = item_[which - 1];
            }
            checker_->StoreCounts();
        }
    }
    db_->SetCurrent(&e, &f, &g);
    return last;
}

// ArcSharpCorner returns 0 on success, so the result is turned round to the 1 that actions use.
int CheckTableEngine::ArcCorner() {
    GeometryEditor bender(db_, nullptr, model_);
    const double t = checker_ ? checker_->Thickness() : 0.0;
    return bender.ArcSharpCorner(corner_[0], t, trial_) == 0 ? 1 : 0;
}

// Takes one of two ways. If op1 starts at the face point of the chosen side, its corner is arced
// and the new arcs are copied across the sheet; otherwise a fresh arc is drawn about the opposite
// face point.
int CheckTableEngine::BuildBendArc(EntityRef op1, EntityRef) {
    if (!checker_ || op1.Table() != 1 || op1.Id() <= 0) return 0;
    const ToleranceSet& tol = CurrentToleranceSet();
    const double t = checker_->Thickness();
    PlaneVisitor* plane = checker_->Plane();
    const double sign = sideFlag_ == 0 ? 1.0 : -1.0;
    // Both vectors cross the sheet from side s to the other side: o1 along the checker's plane
    // normal, o2 along the normal of the engine's own plane_. With thickness 2, normal (0, 0, 1)
    // and sideFlag_ 0, o1 is (0, 0, 2).
    const Vector3d o1 = plane->Normal() * (sign * t);
    const Vector3d o2 = plane_->Normal() * (sign * t);
    const int s = sideFlag_ == 0 ? 0 : 1;
    const Point3d face = checker_->EdgeEnd(s), other = checker_->EdgeEnd(1 - s);
    Point3d start;
    if (!EndPoints(op1, &start, nullptr)) return 0;
    GeometryEditor bender(db_, nullptr, model_);
    if (tol.Near3d(&start, &face)) {
        // The corner at op1 is arced; the arcs it made are copied to the other face.
        if (bender.ArcSharpCorner(op1.Id(), t, trial_) != 0) return 0;
        const std::int32_t* made = bender.CornerResult();
        if (!made) return 0;
        MatrixT m;
        m.Translation(o2);
        const EntityRef first(1, made[1], 0), second(1, made[4], 0);
        const EntityRef c1 = made[1] > 0 ? bender.Copy3d(first, first, m, 0, trial_) : EntityRef();
        const EntityRef c2 = made[4] > 0 ? bender.Copy3d(second, second, m, 0, trial_) : EntityRef();
        if (trial_) return 1;
        // The flag of op1 decides which half of the corner result is followed: the copy of made[4]
        // goes with made[5] below, the copy of made[1] with made[3].
        const EntityRef kept = op1.Flag() ? c2 : c1;
        std::int32_t e = 0, f = 0, g = 0;
        db_->GetCurrent(&e, &f, &g, 0);
        std::int32_t outer = 0, inner = 0;
        db_->FindChildFigures(checker_->FigureId(), 14, &outer, 15, &inner);
        const std::int32_t border = s == 0 ? outer : inner;
        Point3d p1, p2;
        if (border && EndPoints(EntityRef(2, border, 0), &p1, &p2)) {
            const Point3d oldOther = other;
            checker_->BasePoint(s) = p1;
            checker_->BasePoint(1 - s) = p1 + o1;
            checker_->EdgeEnd(s) = p2;
            checker_->EdgeEnd(1 - s) = p2 + o1;
            // How far the other side's edge end has moved. It relies on the old position copied
            // before EdgeEnd was overwritten, and later shifts the first member of that side.
            const Vector3d w = V((p2 + o1) - oldOther);
            const std::int32_t bendElement = op1.Flag() ? made[5] : made[3];
            EntityRef be(1, bendElement, 0);
            Point3d bs;
            // The flag says which end touches the new edge end: 0 when the element starts there, 1
            // when it does not.
            if (bendElement > 0 && EndPoints(be, &bs, nullptr) && !tol.Near3d(&bs, &p2)) be = EntityRef(1, bendElement, 1);
            const int ko = 3 + (1 - s);
            if (HasRecord(kept)) SetMemberRef(ko, ++counts_[ko], kept);
            // On side s the bend element replaces the last member, while the copy on the other
            // side is appended as a new one.
            if (bendElement > 0 && counts_[3 + s] > 0) SetMemberRef(3 + s, counts_[3 + s], be);
            // The first element at the other face's end follows the new flange end.
            ModelVisitor* previous = db_->SetListener(model_);
            const EntityRef firstOther = MemberRef(1 - s, 1);
            if (firstOther.Table() == 1 && firstOther.Id() > 0) {
                ElementHandle h(db_, firstOther.Id());
                Entity3d g3;
                if (h.Id() > 0 && h.GetEntity(&g3, 0)) {
                    db_->UpdateElement3d(firstOther.Id(), g3.Translated(w));
                }
                h.Release(0);
            }
            // The two borders begin and end alike: where the other border's
            // first (then last) contour element is no shifted copy of side
            // s's, its ends move onto side s's ends shifted across the sheet.
            const std::int32_t otherBorder = s == 0 ? inner : outer;
            for (int last = 0; last < 2 && otherBorder > 0; ++last) {
                ModelCursor ca(1), cb(1);
                int da = 2, dbDir = 2;
                const std::int32_t ea = last ? db_->ContourLast(border, &da, &ca) : db_->ContourFirst(border, &da, &ca);
                const std::int32_t eb =
                    last ? db_->ContourLast(otherBorder, &dbDir, &cb) : db_->ContourFirst(otherBorder, &dbDir, &cb);
                // An element shared by both borders needs no adjusting, nor does a border without
                // a usable element.
                if (ea <= 0 || eb <= 0 || ea == eb) continue;
                ElementHandle ha(db_, ea);
                Entity3d a, b;
                const bool readA = ha.Id() > 0 && ha.GetEntity(&a, 0) && a.StartPoint() && a.EndPoint();
                ha.Release(0);
                ElementHandle hb(db_, eb);
                const bool readB = hb.Id() > 0 && hb.GetEntity(&b, 0) && b.StartPoint() && b.EndPoint();
                hb.Release(0);
                if (!readA || !readB || a.MatchShifted(b, nullptr, 0)) continue;
                const Point3d a0 = *a.StartPoint() + o1, a1 = *a.EndPoint() + o1;
                const Point3d b0 = *b.StartPoint(), b1 = *b.EndPoint();
                // The ends keep the element's own direction.
                const bool same = Distance3d(b0, a0) + Distance3d(b1, a1) <= Distance3d(b0, a1) + Distance3d(b1, a0);
                if (same ? b.SetEnds(&a0, &a1) : b.SetEnds(&a1, &a0)) db_->UpdateElement3d(eb, b);
            }
            db_->SetListener(previous);
            checker_->StoreCounts();
        }
        db_->SetCurrent(&e, &f, &g);
        BendSearchVisitor* cb = checker_->BendSearch();
        const Point3d at = checker_->EdgeEnd(1 - s);
        // The edge end has just been moved, so the bend search is aimed at the new point before
        // later steps use it.
        cb->SetTarget(t, bend_->Axis(), &at, bend_->SideAxis());
        return 1;
    }
    // The bend arc turns from the face point about the other face point.
    Entity3d arc;
    if (!arc.SetArcByAxis(face, other, Unit3d(*bend_->Axis()))) return 1;
    // The arc starts at the face point and is cut where it reaches the opposite face point shifted
    // by o2. The null start leaves that end alone.
    const Point3d end = other + o2;
    arc.SetEnds(nullptr, &end);
    const EntityRef made = AddEntity(bender, arc);
    if (!trial_ && HasRecord(made)) {
        SetMemberRef(3 + s, ++counts_[3 + s], made);
        checker_->StoreCounts();
    }
    *checker_->BendSearch() = *bend_;
    return 1;
}

// Shows an action without carrying it out. Deletions are only reported to the listener; builders
// go through Act with trial_ set, which does not send them back here, so the two methods cannot
// loop.
int CheckTableEngine::PreviewAct(int number, EntityRef op1, EntityRef op2) {
    switch (number) {
    case 10:
    case 11:
    case 12: {
        if (!db_) return 1;
        if (number != 12 && HasRecord(op1)) db_->ReportToListener(op1.Id(), op1.Table(), 78);
        if (number != 11 && HasRecord(op2)) db_->ReportToListener(op2.Id(), op2.Table(), 78);
        return 1;
    }
    case 14: case 15: case 16: case 17: case 18: case 19: case 26: case 27: case 34: case 36: case 37: case 38:
    case 30: {
        const int saved = trial_;
        trial_ = 1;
        const int r = Act(number, op1, op2);
        // The old value is restored, not cleared, because the caller may already be inside a
        // trial.
        trial_ = saved;
        return r;
    }
    default:
        return 1;
    }
}

int CheckTableEngine::Act(int number, EntityRef op1, EntityRef op2) {
    if (trial_) {
        switch (number) {
        case 10: case 11: case 12: return PreviewAct(number, op1, op2);
        case 14: case 15: case 16: case 17: case 18: case 19: case 26: case 27: case 34: case 36: case 37: case 38:
        case 30: break;  // the builders below run in their trial form
        // A preview only builds or deletes geometry: any other number,
        // known or not, does nothing and lets the trial go on.
        default: return 1;
        }
    }
    PartChecker* c = checker_;
    switch (number) {
    case 0: return 1;
    case 1: case 2: case 29: return StageMove(number);
    case 3:
    case 4:
        // Saves a copy of the present bend search and the side. The concentric copies, actions 36
        // and 37 and the bend arc work from that copy, so this action has to come before them.
        if (c) *bend_ = *c->BendSearch();
        sideFlag_ = number == 3 ? 0 : 1;
        return 1;
    case 5: RemoveFromClass(1); return 1;
    case 6: RemoveFromClass(2); return 1;
    case 7: RemoveFromClass(1); RemoveFromClass(2); return 1;
    case 8:
        for (int which = 1; which <= 2; ++which) {
            const int k = ClassOf(which), item = item_[which - 1];
            if (k < 0 || k > 4 || item <= 0) continue;
            // Opens an empty place at item, running downwards so that no member is overwritten
            // before it is moved: with 2 members and item 1, 2 goes to 3, then 1 to 2.
            for (int m = counts_[k]; m >= item; --m) SetMemberRef(k, m + 1, MemberRef(k, m));
            SetMemberRef(k, item, EntityRef());
            ++counts_[k];
        }
        if (c) c->StoreCounts();
        return 1;
    case 9: {
        if (!c || !c->BendSearch()->Frame()) return 0;
        const Space* s = c->BendSearch()->Frame();
        const Point3d o = s->Origin();
        // Both forms measure along the line between the edge end and the frame's origin. If end 0
        // projects to (0, 0, -5) and the origin is zero, the second form gives (0, 0, 5).
        const Vector3d n = c->BaseCode() != 0 ? V(s->ProjectPoint(c->EdgeEnd(1), 0) - o)
                                              : V(o - s->ProjectPoint(c->EdgeEnd(0), 0));
        const Point3d a = c->EdgeEnd(0);
        c->Plane()->SetFrame(&n, &a, &workVector_);
        return 1;
    }
    case 10: {
        // Both operands are handled before the result is formed, so a failed first deletion does
        // not stop the second.
        const int a = Delete(op1, 1);
        RemoveFromClass(1);
        const int b = Delete(op2, 1);
        RemoveFromClass(2);
        return a && b;
    }
    case 11: return Delete(op1, 1);
    case 12: return Delete(op2, 1);
    case 14: return BuildThicknessLine();
    case 15: return BuildFaceCopies(op1, op2);
    case 16: return BuildOffset(op1, op2, 1, 1, 1);
    case 26: return BuildOffset(op1, op2, 1, 0, 1);
    case 36: return BuildOffset(op1, op2, 1, 0, 0);
    case 17: return BuildOffset(op1, op2, 0, 1, 1);
    case 27: return BuildOffset(op1, op2, 0, 0, 1);
    case 37: return BuildOffset(op1, op2, 0, 0, 0);
    case 18: return BuildSlotCopies(op1, op2);
    case 19: return BuildFaceLines(op1, op2);
    case 20: {
        if (!c) return 0;
        Vector3d n = plane_->Normal();
        // Turns the normal to the side the checker's plane already faces: (0, 0, -1) against (0,
        // 0, 1) has a negative product and is reversed.
        if (Dot3d(n, c->Plane()->Normal()) < 0) n = n * -1.0;
        const Point3d o = c->Plane()->Origin();
        const Vector3d x = c->Plane()->Axis();
        c->Plane()->SetFrame(&n, &o, &x);
        return 1;
    }
    case 21: AddMarkerPoints(nextChoiceSide_, 1); return 1;
    case 22: nextChoiceSide_ = 2; return 1;
    case 23:
        for (int which = 1; which <= 2; ++which) {
            const EntityRef op = which == 1 ? op1 : op2;
            const int k = ClassOf(which);
            if (op.IsNull() || item_[which - 1] == 0 || k < 0 || k > 4 || k == 2) continue;
            RemoveFromClass(which);
            // Moves a member between the face class and the leaving class of the same side: 0 and
            // 3 change places, as do 1 and 4. Class 2 has no counterpart and is skipped above.
            const int to = k < 2 ? k + 3 : k - 3;
            SetMemberRef(to, ++counts_[to], op);
        }
        if (c) c->StoreCounts();
        return 1;
    case 24: {
        if (!HasRecord(op1) || !HasRecord(op2)) return 1;
        const int k1 = ClassOf(1), k2 = ClassOf(2);
        if (k1 < 0 || k1 > 4 || k2 < 0 || k2 > 4) return 1;
        // Both references are read before either is written, or the swap would lose one. The
        // counts do not change, so they are not stored again.
        const EntityRef m1 = MemberRef(k1, item_[0]), m2 = MemberRef(k2, item_[1]);
        SetMemberRef(k1, item_[0], m2);
        SetMemberRef(k2, item_[1], m1);
        return 1;
    }
    case 25:
        if (issue_) {
            // An empty operand still takes its place in the list.
            issue_->AddElement(op1.IsNull() ? EntityRef::FromRaw(7) : op1);
            issue_->AddElement(op2.IsNull() ? EntityRef::FromRaw(7) : op2);
        }
        return 1;
    case 28: slots_[0] = op1, slots_[1] = op2; return 1;
    case 30: return ArcCorner();
    case 31: {
        const int a = Delete(op1, 0);
        RemoveFromClass(1);
        const int b = Delete(op2, 0);
        RemoveFromClass(2);
        return a && b;
    }
    case 32: return Delete(op1, 0);
    case 33: return Delete(op2, 0);
    case 34: return BuildConcentricCopies(op1, op2);
    case 38: return BuildBendArc(op1, op2);
    default: return 0;
    }
}
