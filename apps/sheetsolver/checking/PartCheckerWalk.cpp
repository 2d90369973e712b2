// The vertex walk of the part checker: recording a decided vertex (the
// outer, inner and thickness member join the figures of the face being
// built), opening a bend or a flange where the face changes, splitting the
// line a flange and a bend share into two partner elements, and noticing
// when the walk reaches a figure that already exists.
#include <cmath>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"

namespace {
constexpr int kSubFln = 10, kSubBnd = 12, kWidth = 13, kBorOt = 14, kContur = 18, kPolyL = 21;
// Bounds the id arrays kept on the stack. A member with more elements is handled only up to this
// count, because MemberElements stops at the limit it is given.
constexpr int kMaxMemberElements = 256;

// Assignment code of a figure type on a face kind (code 9/10 flange, 11/12 bend).
int AssignmentCode(int code, int type) {
    int base = 0;
    switch (type) {
    case 14: base = 1; break;
    case 15: base = 2; break;
    case 13: base = 3; break;
    case 16: base = 4; break;
    case 17: base = 5; break;
    default: return 0;
    }
    // The five figure types give 1 to 5 on a flange and 6 to 10 on a bend: type 15 is 2 with code
    // 10 and 2 + 5 = 7 with code 12. A type outside the switch has already returned 0.
    return (code == 11 || code == 12) ? base + 5 : base;
}
}  // namespace

// ---------------------------------------------------------- figure records

int PartChecker::FigureType(std::int32_t figure) {
    if (!db_ || figure <= 0) return 0;
    FigureHandle h(db_, figure);
    return h.Id() > 0 ? h.Buffer().Type() : 0;
}

// Returns 0 for a missing flange, and also when the last reference is empty or does not point into
// table 2.
std::int32_t PartChecker::LastFigureOf(std::int32_t flange) {
    if (!db_ || flange <= 0) return 0;
    FlangeHandle h(db_, flange);
    if (h.Id() <= 0) return 0;
    const EntityRef last = h.Buffer().LastFigure();
    return (last.Table() == 2 && last.Index() != 0) ? last.Id() : 0;
}

std::int32_t PartChecker::ParentFlange(std::int32_t flange) {
    if (!db_ || flange <= 0) return 0;
    FlangeHandle h(db_, flange);
    return h.Id() > 0 ? static_cast<std::int32_t>(h.Buffer().Parent()) : 0;
}

// Climbs from an element or a figure to the enclosing figure of the given type. A reference into
// table 3 is looked up as a figure, and one into any other table than 1 to 3 gives 0.
std::int32_t PartChecker::FaceFigureOf(EntityRef ref, int type) {
    if (!db_ || ref.Index() == 0) return 0;
    const int kind = ref.Table() == 3 ? 2 : ref.Table();
    if (kind != 1 && kind != 2) return 0;
    return db_->FindAncestorFigure(kind, ref.Id(), type, nullptr);
}

// Sets the cursor so that the next Append or Link goes behind the last item
// of the parent (a figure or a FLANGE record).
static bool PlaceAtEnd(ModelDb* db, ModelCursor& c, int table, std::int32_t parent) {
    // A read counts only if it returns the id that was asked for. On any other result the function
    // reports failure, so that the callers neither append nor link at a wrong place.
    if (table == 4) {
        if (db->Read(4, parent, &c) != parent) return false;
        const EntityRef last = c.GetFlangeBuffer()->LastFigure();
        if (last.Table() == 2 && last.Index() != 0) {
            if (db->Read(2, last.Id(), &c) != last.Id()) return false;
            db->Flush(2, &c);
        }
        return true;
    }
    if (db->Read(2, parent, &c) != parent) return false;
    const EntityRef last = c.GetFigureBuffer()->LastItem();
    // With no last item, or one from table 3, the cursor stays on the parent figure itself.
    if (last.Index() == 0 || last.Table() == 3) return true;
    if (last.Table() == 1) return db->Read(1, last.Id(), &c) == last.Id();
    if (db->Read(2, last.Id(), &c) != last.Id()) return false;
    db->Flush(2, &c);
    return true;
}

// Appends an empty figure behind the last item of the parent and returns its id, or 0 if the
// parent cannot be read or the append fails. The type is written through the cursor buffer, so it
// has to be set before the flush.
std::int32_t PartChecker::NewFigureIn(int table, std::int32_t parent, int type) {
    if (!db_ || parent <= 0) return 0;
    ModelCursor c(1);
    std::int32_t id = 0;
    if (PlaceAtEnd(db_, c, table, parent)) {
        id = db_->Append(2, &c);
        if (id > 0) {
            c.GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
            db_->Flush(2, &c);
        }
    }
    c.ReleaseAll();
    return id > 0 ? id : 0;
}

// Links an item in behind the last one of the parent. The result says whether that place was
// found; without it nothing is linked.
int PartChecker::MoveItem(int kind, std::int32_t id, int reverse, int table, std::int32_t parent) {
    if (!db_ || id <= 0 || parent <= 0) return 0;
    ModelCursor c(1);
    const bool placed = PlaceAtEnd(db_, c, table, parent);
    if (placed) db_->Link(kind, id, reverse, &c);
    c.ReleaseAll();
    return placed ? 1 : 0;
}

// Lists the elements behind a member: one id for a plain element, the contour in order for a
// figure. The array needs room for at least one id, since the element case does not look at max.
int PartChecker::MemberElements(EntityRef member, std::int32_t* ids, int max) {
    if (!db_ || member.Index() == 0) return 0;
    if (member.Table() == 1) {
        ids[0] = member.Id();
        return 1;
    }
    int n = 0;
    int d = 0;
    for (std::int32_t el = db_->ContourFirst(member.Id(), &d); el > 0 && n < max;
         el = db_->ContourNext(member.Id(), el, &d))
        ids[n++] = el;
    return n;
}

// The ids are gathered before the first record is opened for writing, so the contour walk is over
// when the layers change.
void PartChecker::SetMemberLayer(EntityRef member, int layer) {
    std::int32_t ids[kMaxMemberElements];
    const int n = MemberElements(member, ids, kMaxMemberElements);
    for (int i = 0; i < n; ++i) {
        ElementHandle h(db_, ids[i]);
        if (h.Id() > 0) h.Buffer().SetLayer(layer);
    }
}

// Turns provisional layers into final ones by taking off the 11 that AttachSide and AttachBendSide
// add to outline members: 17, the outer side of a bend, becomes 6. Thickness members carry 3 or 8
// from the start and stay as they are. A second call changes nothing, since 1 to 10 lie outside
// the tested range.
void PartChecker::ConfirmFigure(std::int32_t figure) {
    if (!db_ || figure <= 0) return;
    int d = 0;
    std::int32_t ids[kMaxMemberElements * 4];
    int n = 0;
    for (std::int32_t el = db_->ContourFirst(figure, &d); el > 0 && n < kMaxMemberElements * 4;
         el = db_->ContourNext(figure, el, &d))
        ids[n++] = el;
    for (int i = 0; i < n; ++i) {
        ElementHandle h(db_, ids[i]);
        if (h.Id() <= 0) continue;
        const int layer = h.Buffer().Layer();
        if (layer >= 12 && layer <= 21) h.Buffer().SetLayer(layer - 11);
    }
}

// ----------------------------------------------------------------- attach

int PartChecker::AttachSide(int code, int side, std::int32_t parent, EntityRef member) {
    if (!db_ || parent <= 0 || side < 0 || side > 2) return 0;
    const int type = side == 2 ? kWidth : (sideState_ < 3 ? kBorOt + side : 16 + side);
    const bool closing = sideState_ == 2 || sideState_ == 5;
    // An empty member is let through only for an outline side in state 2 or 5, where the figure
    // must still get its flag although no element is left to add.
    if (member.Index() == 0 && !(closing && side != 2)) return 0;
    int dir = 0;
    std::int32_t child = db_->ChildFigureOfType(type, parent, &dir);
    if (child <= 0) child = NewFigureIn(2, parent, type);
    if (child <= 0) return 0;
    std::int32_t target = child;
    if (side != 2) {
        if (sideState_ <= 2) {
            FigureHandle h(db_, child);
            const int flag = sideState_ == 2 ? 1 : 0;
            if (h.Id() > 0) h.Buffer().SetFields(nullptr, nullptr, nullptr, &flag);
        } else if (sideState_ == 3) {
            // State 3 starts another contour: each one gets a figure of its own inside the type 16
            // or 17 child, so earlier contours are not extended.
            target = NewFigureIn(2, child, kContur);
        } else {
            FigureHandle h(db_, child);
            const EntityRef last = h.Id() > 0 ? h.Buffer().LastItem() : EntityRef();
            h.Release(0);
            // Later vertices go on with the contour added last, and a new one is made only if the
            // child does not end in a figure.
            target = last.Table() == 2 && last.Index() != 0 ? last.Id() : NewFigureIn(2, child, kContur);
            if (sideState_ == 5 && target > 0) {
                FigureHandle c(db_, target);
                const int flag = 1;
                if (c.Id() > 0) c.Buffer().SetFields(nullptr, nullptr, nullptr, &flag);
            }
        }
        if (target <= 0) return 0;
    }
    if (member.Index() == 0) return 1;
    if (side != 2) ReadMemberEnds(side, member, 1, nullptr);
    // Outline members get the provisional layer, thickness the final one. An outer member on a
    // flange gets 1 + 11 = 12, a thickness member there 3.
    const int layer = AssignmentCode(code, type) + (side == 2 ? 0 : 11);
    if (member.Table() == 1) {
        MoveItem(1, member.Id(), member.Flag(), 2, target);
    } else {
        MoveItem(2, member.Id(), member.Flag(), 2, target);
    }
    SetMemberLayer(member, layer);
    if (side != 2) {
        std::int32_t ids[kMaxMemberElements];
        const int n = MemberElements(member, ids, kMaxMemberElements);
        for (int i = 0; i < n; ++i) {
            Entity3d e;
            // Only outer and inner members widen the part box; thickness members leave it alone.
            if (db_->ReadElementEntity3d(&e, ids[i], 0, nullptr)) ExtendBox3d(partBox_, e);
        }
        MarkContourEnds(target, 1);
    }
    return 1;
}

// Doubles a shared line so that the flange and the bend can each hold one of the two, and ties
// them together as partners. Returns 0 for anything but a line. The copy is not yet in a figure:
// AttachBendSide links it.
std::int32_t PartChecker::SplitCopy(EntityRef line, int layer) {
    Entity3d e;
    if (!db_->ReadElementEntity3d(&e, line.Id(), 0, nullptr) || e.Type() != Entity3d::LINE) return 0;
    std::int32_t none = 0;
    db_->SetCurrent(&none, &none, &none);
    const std::int32_t copy = db_->AddElement3d(e, 2, 1);
    if (copy <= 0) return 0;
    // The two modes tell the partners apart, and the undo deletes a partnered element in point
    // mode 2. While a figure is pending the roles are swapped, so the pair must never get the same
    // mode.
    const int copyMode = pendingFigure_ ? 3 : 2, originalMode = pendingFigure_ ? 2 : 3;
    {
        ElementHandle h(db_, copy);
        if (h.Id() > 0) {
            h.Buffer().SetLayer(layer);
            h.Buffer().SetPartner(copyMode, line.Id());
        }
    }
    {
        ElementHandle h(db_, line.Id());
        if (h.Id() > 0) h.Buffer().SetPartner(originalMode, copy);
    }
    AddVisited(copy);
    return copy;
}

// The counterpart of AttachSide for the face of the other kind. The split copy is linked before
// the member, so the contour runs from the shared line into the member. If the copy fails, the
// member is not attached either.
int PartChecker::AttachBendSide(int code, int side, std::int32_t parent, EntityRef member, EntityRef split) {
    if (!db_ || parent <= 0 || side < 0 || side > 2) return 0;
    const bool splitOk = split.Table() == 1 && split.Index() != 0;
    if (member.Index() == 0 && !splitOk) return 0;
    const int type = side == 2 ? kWidth : kBorOt + side;
    int dir = 0;
    std::int32_t child = db_->ChildFigureOfType(type, parent, &dir);
    if (child <= 0) child = NewFigureIn(2, parent, type);
    if (child <= 0) return 0;
    const int layer = AssignmentCode(code, type) + (side == 2 ? 0 : 11);
    if (splitOk) {
        const std::int32_t copy = SplitCopy(split, layer);
        if (copy <= 0) return 0;
        MoveItem(1, copy, split.Flag(), 2, child);
        const int choice = tables_->ChoiceSide();
        // Queues the neighbouring face once per split, though both sides come through here. Choice
        // 0 queues at side 0, choice 1 at side 1, and choice 2 at side 0 while side 1 is skipped;
        // choice 3 queues nothing at these sides.
        if (choice == side || choice == 2) {
            std::int32_t v[10] = {};
            v[1] = code;
            // The code names the face across the line, so the record noted here is that of the
            // opposite kind, under which BuildVertex creates the figure.
            v[2] = code == 10 ? bendFlangeId_ : flangeId_;
            v[3] = parent;
            if (side == 0 || choice == side) PushQueue(v, 0);
        }
    }
    if (member.Index() != 0) {
        MoveItem(member.Table() == 1 ? 1 : 2, member.Id(), member.Flag(), 2, child);
        SetMemberLayer(member, layer);
        std::int32_t ids[kMaxMemberElements];
        const int n = MemberElements(member, ids, kMaxMemberElements);
        for (int i = 0; i < n; ++i) {
            Entity3d e;
            if (db_->ReadElementEntity3d(&e, ids[i], 0, nullptr)) ExtendBox3d(partBox_, e);
            AddVisited(ids[i]);
        }
    }
    return 1;
}

// ------------------------------------------------------------------ reach

std::int32_t PartChecker::ReachFigure(int code, EntityRef outer, EntityRef inner, EntityRef thickness) {
    (void)inner;
    (void)thickness;
    const std::int32_t current = code == 10 ? figureId_ : bendFigureId_;
    // With no figure yet, 0 makes BuildVertex create the first one.
    if (current <= 0) return 0;
    // Emptied members leave BuildVertex nothing to attach for them, so elements that already lie
    // in a figure are not linked a second time.
    auto clear = [&]() {
        ClassMember(1) = EntityRef();
        ClassMember(2) = EntityRef();
        ClassMember(3) = EntityRef();
    };
    if (pendingFigure_ < 0) {
        std::int32_t first[10] = {}, second[10] = {};
        if (PopQueue(first, 0) && PopQueue(second, 0)) {
            // The upper slots of the second entry are filled from the face being left: slot 4
            // takes the figure of the first entry, slots 5 to 9 one end element of each class
            // member 1 to 5. This has to happen before the members are cleared.
            second[4] = first[3];
            for (int i = 0; i < 5; ++i) {
                const EntityRef m = ClassMember(i + 1);
                std::int32_t ids[kMaxMemberElements];
                const int n = MemberElements(m, ids, kMaxMemberElements);
                // A contour run backwards ends at its first element, any other at its last. With
                // three elements that is index 0 if flagged and index 2 if not.
                second[5 + i] = n > 0 ? ids[m.Flag() && m.Table() != 1 ? 0 : n - 1] : 0;
            }
            PushQueue(second, 0);
            PushQueue(first, 0);
        }
        clear();
        return first[3];
    }
    // The outer member alone decides whether an existing figure was reached; if it lies in none of
    // this type, the current figure simply goes on.
    const std::int32_t owner = FaceFigureOf(outer, code);
    if (owner <= 0) return current;
    // The walk is back at its own figure, so the contour is complete and only its ends are marked.
    if (owner == current) {
        int dir = 0;
        const int a = sideState_ >= 3 ? 16 : kBorOt, b = sideState_ >= 3 ? 17 : kBorOt + 1;
        MarkContourEnds(db_->ChildFigureOfType(a, current, &dir), 1);
        dir = 0;
        MarkContourEnds(db_->ChildFigureOfType(b, current, &dir), 1);
        AddVisited(lastEnd_[0]);
        AddVisited(lastEnd_[1]);
        clear();
        return current;
    }
    // A figure of another face of the same kind: the part closes on itself.
    std::int32_t otherFlange = db_->OwningFlange(2, owner, nullptr);
    const std::int32_t otherKindCurrent = code == 10 ? bendFlangeId_ : flangeId_;
    // A figure can hang under the record of the other kind, because BuildVertex opens neighbours
    // there. Then there is no second face record to merge, and joining the figures is enough.
    if (otherFlange == otherKindCurrent) {
        JoinFigures(current, owner, outer, 1);
    } else {
        int kind = 0, index = 0;
        const std::int32_t mine = code == 10 ? flangeId_ : bendFlangeId_;
        CompareFlanges(mine, otherFlange, owner, &kind, &index);
        // Mode 12 links split partners again, and it runs before the figures are joined, while the
        // reached one can still be walked on its own.
        if (kind < 4) WalkFigureWith(12, owner, owner);
        JoinFigures(current, owner, outer, 1);
        // The merge may keep the other record, so the current id is taken from kept afterwards. It
        // starts as our own id, which stands if the merge does not change it.
        std::int32_t kept = mine;
        if (MergeFlanges(otherFlange, &kept, kind, index) > 0) QueueMergedFaces(kept, otherFlange, 0);
        if (code == 10)
            flangeId_ = kept;
        else
            bendFlangeId_ = kept;
    }
    clear();
    return current;
}

std::int32_t PartChecker::ReachBendFigure(int code, EntityRef outer, EntityRef inner, int closing) {
    (void)inner;
    auto clear = [&]() {
        ClassMember(4) = EntityRef();
        ClassMember(5) = EntityRef();
    };
    // A figure found at an earlier vertex is still waiting for its split line. It is stored
    // negated: figure 37 is held as -37 and handed back here as 37, until BuildVertex resets it to
    // 0.
    if (pendingFigure_ != 0) {
        restartFlag_ = 1;
        clear();
        return -pendingFigure_;
    }
    // Without closing only the pending figure is asked for, and no search is made.
    if (outer.Index() == 0 || !closing) return 0;
    const std::int32_t f = FaceFigureOf(outer, code);
    if (f <= 0) return 0;
    const std::int32_t flange = db_->OwningFlange(2, f, nullptr);
    if (flange <= 0) return 0;
    const std::int32_t otherKindCurrent = code == 10 ? flangeId_ : bendFlangeId_;
    if (flange == otherKindCurrent) {
        clear();
        return 0;
    }
    pendingFigure_ = -f;
    int kind = 0, index = 0;
    // The code is that of the face being opened, so the record being built is the one of the other
    // kind.
    const std::int32_t mine = code == 10 ? bendFlangeId_ : flangeId_;
    CompareFlanges(mine, flange, f, &kind, &index);
    std::int32_t kept = mine;
    MergeFlanges(flange, &kept, kind, index);
    if (code == 10)
        bendFlangeId_ = kept;
    else
        flangeId_ = kept;
    clear();
    return f;
}

// ----------------------------------------------------------- build vertex

int PartChecker::BuildVertex(int code) {
    if (!db_ || (code != 10 && code != 12)) return 0;
    const std::int32_t record = code == 10 ? flangeId_ : bendFlangeId_;
    std::int32_t figure = ReachFigure(code, ClassMember(1), ClassMember(2), ClassMember(3));
    if (figure <= 0) {
        figure = NewFigureIn(4, record, code);
        if (figure <= 0) return 0;
        if (code == 10)
            figureId_ = figure;
        else
            bendFigureId_ = figure;
    }
    AttachSide(code, 0, figure, ClassMember(1));
    AttachSide(code, 1, figure, ClassMember(2));
    // Thickness belongs to flange figures. When a bend is being built it is passed to the
    // neighbour of type 10 further down instead.
    if (code == 10 && ClassMember(3).Index() != 0) AttachSide(code, 2, figure, ClassMember(3));
    const int other = code == 10 ? 12 : 10;
    // New figures are appended at the end of the record, so the last one is the neighbour opened
    // at an earlier vertex. It is read before this vertex can open another.
    const std::int32_t last = LastFigureOf(record);

    // Opens a face of the other kind at this vertex: the members that leave
    // the face (class members 4 and 5) start its outline, running into the
    // vertex so that the split line attached later continues the contour.
    auto open = [&]() {
        // If an existing figure is reached, members 4 and 5 come back empty and the outline calls
        // below add nothing; its frame is kept as well.
        std::int32_t f = ReachBendFigure(other, ClassMember(4), ClassMember(5), 1);
        if (f <= 0) {
            f = NewFigureIn(4, record, other);
            if (f <= 0) return;
            FigureHandle h(db_, f);
            if (other == 12) {
                const Point3d* o = bendSearch_->Origin();
                const Vector3d* z = bendSearch_->Axis();
                const Vector3d* x = bendSearch_->SideAxis();
                h.SetFrame(o, z, x, nullptr);
            } else if (plane_->Space()) {
                const Space* s = plane_->Space();
                const Point3d o = s->Origin();
                const Vector3d z = s->ZAxis(), x = s->XAxis();
                h.SetFrame(&o, &z, &x, nullptr);
            }
        }
        ClassMember(4).ToggleFlag();
        ClassMember(5).ToggleFlag();
        AttachBendSide(other, 0, f, ClassMember(4), EntityRef());
        AttachBendSide(other, 1, f, ClassMember(5), EntityRef());
        if (other == 10 && ClassMember(3).Index() != 0) AttachBendSide(other, 2, f, ClassMember(3), EntityRef());
    };
    // Members 6 and 7 are the outer and inner lines to split, 8 and 9 the members that follow them
    // in the neighbour's outline.
    auto splitInto = [&](std::int32_t target, bool withMembers) {
        AttachBendSide(other, 0, target, withMembers ? ClassMember(8) : EntityRef(), ClassMember(6));
        AttachBendSide(other, 1, target, withMembers ? ClassMember(9) : EntityRef(), ClassMember(7));
    };
    switch (stage_) {
    case 0:
    case 11:
        return 0;
    case 1:
    case 6:
        break;
    case 2:
    case 7:
        open();
        break;
    case 3:
    case 8:
        // Here the neighbour gets just the two split lines, with no further members.
        splitInto(last, false);
        if (stage_ == 8 && ClassMember(3).Index() != 0) AttachBendSide(other, 2, last, ClassMember(3), EntityRef());
        break;
    case 4:
    case 5:
    case 9:
    case 10: {
        const std::int32_t found = ReachBendFigure(other, ClassMember(8), ClassMember(9), 0);
        // Stages 5 and 10 open a new face when nothing is pending, while 4 and 9 go on with the
        // last figure.
        if (found <= 0 && (stage_ == 5 || stage_ == 10)) {
            open();
            break;
        }
        splitInto(found > 0 ? found : last, true);
        // Reset only after the split, because SplitCopy reads the pending figure to choose the
        // partner modes.
        if (found > 0) pendingFigure_ = 0;
        if (stage_ == 9 && ClassMember(3).Index() != 0)
            AttachBendSide(other, 2, found > 0 ? found : last, ClassMember(3), EntityRef());
        break;
    }
    default:
        return 0;
    }
    return 1;
}
