// ModelDb figure queries: parents, owning flanges, ancestor figures of a
// type, the parity of reversed figures above an item, the contour an element
// belongs to and the layer that follows from it, child figures of a type.
#include <cstdlib>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"

namespace {
std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }
}  // namespace

// Reads the store directly and leaves the cursor alone, so changes still buffered in the cursor
// are not seen here; GetParent uses handles for that reason.
bool ModelDb::StoredFigure(std::int32_t id, FigureRecord* out) const {
    return id >= 1 && figure_ && figure_->Read(out->Data(), id) != 0;
}

// An id of 0 asks about the cursor's current record, whose slot may hold the id negated. The
// result is emptied first, so each failure gives a reference with index 0. Table 3 is treated like
// a figure.
EntityRef* ModelDb::GetParent(EntityRef* out, EntityRef ref) {
    *out = EntityRef();
    std::int32_t id = ref.Id();
    const int kind = ref.Table();
    if (kind == 0 || kind > 4) return out;
    if (id == 0) id = Abs(*cursor_->IdSlot(kind));
    if (id == 0) return out;
    // Through a handle, so that a record buffered in the cursor is seen with
    // its pending changes.
    if (kind == 1) {
        ElementHandle h(this, id);
        if (h.RawId() > 0 || h.RawId() == JournalledStore::kFreshRead) *out = h.Buffer().Parent();
        h.Release(0);
    } else if (kind == 4) {
        FlangeHandle h(this, id);
        if (h.RawId() != 0) *out = EntityRef(4, static_cast<std::int32_t>(h.Buffer().Parent()), 0);
        h.Release(0);
    } else {
        FigureHandle h(this, id);
        if (h.RawId() != 0) *out = h.Buffer().Parent();
        h.Release(0);
    }
    return out;
}

// Returns the nearest figure of the type above the item, or the topmost one for type 0. With out
// the caller learns more: for an element in figure 20, itself in top figure 30, a search that
// finds 30 sets out to 20, and one that finds nothing returns 0 with out 30. If no figure encloses
// the item, out is the flange id or 0.
std::int32_t ModelDb::FindAncestorFigure(int kind, std::int32_t id, int type, std::int32_t* out) {
    EntityRef p;
    GetParent(&p, EntityRef(kind, id, 0));
    if (p.Index() == 0 || p.Table() == 4) {
        if (out) *out = static_cast<std::int32_t>(p.Index());
        return 0;
    }
    if (out) *out = 0;
    // A sound chain cannot hold more figures than the table does, so this bound ends the climb
    // when parents form a ring.
    for (std::uint32_t guard = 0; guard <= Count(2); ++guard) {
        const std::int32_t f = static_cast<std::int32_t>(p.Index());
        FigureRecord r;
        if (!StoredFigure(f, &r)) return 0;
        if (r.Type() == type) return f;
        const EntityRef q = r.Parent();
        if (q.Index() == 0 || q.Table() != 2) {
            if (type == 0) return f;
            if (out) *out = f;
            return 0;
        }
        if (out) *out = f;
        p = q;
    }
    return 0;
}

std::int32_t ModelDb::OwningFlange(int kind, std::int32_t id, std::int32_t* topFigure) {
    EntityRef p;
    GetParent(&p, EntityRef(kind, id, 0));
    // For a flange the answer is its parent flange, and topFigure is left unwritten.
    if (kind == 4) return static_cast<std::int32_t>(p.Index());
    if (topFigure) *topFigure = 0;
    for (std::uint32_t guard = 0; guard <= Count(2) && p.Index() != 0; ++guard) {
        if (p.Table() == 4) return static_cast<std::int32_t>(p.Index());
        FigureRecord r;
        if (!StoredFigure(static_cast<std::int32_t>(p.Index()), &r)) return 0;
        // Overwritten at each level, so on reaching the flange it holds the outermost figure.
        // After a failed climb it holds the last figure that could be read.
        if (topFigure) *topFigure = static_cast<std::int32_t>(p.Index());
        p = r.Parent();
    }
    return 0;
}

// The climb starts at the parent, so a figure is not inside itself.
int ModelDb::IsInFigure(int kind, std::int32_t id, std::int32_t figure) {
    EntityRef p;
    GetParent(&p, EntityRef(kind, id, 0));
    for (std::uint32_t guard = 0; guard <= Count(2); ++guard) {
        if (p.Index() == 0 || p.Table() == 4) return 0;
        if (static_cast<std::int32_t>(p.Index()) == figure) return 1;
        FigureRecord r;
        if (!StoredFigure(static_cast<std::int32_t>(p.Index()), &r)) return 0;
        p = r.Parent();
    }
    return 0;
}

// The item's own flag is not counted, only those above it. Take an element in reversed figure 20
// inside reversed top figure 30: mode 0 leaves the top out and gives 1, mode 2 counts its flag and
// gives 0, and mode 1 counts the top as reversed whatever its flag says. Mode 3 ignores reversal.
int ModelDb::AncestorReversal(int mode, int kind, std::int32_t id) {
    if (mode == 3) return 0;
    int r = 0;
    EntityRef p;
    GetParent(&p, EntityRef(kind, id, 0));
    for (std::uint32_t guard = 0; guard <= Count(2) && p.Index() != 0 && p.Table() == 2; ++guard) {
        FigureRecord f;
        if (!StoredFigure(static_cast<std::int32_t>(p.Index()), &f)) break;
        const EntityRef q = f.Parent();
        if (q.Index() == 0 || q.Table() != 2) {
            // The top figure counts by the mode.
            if (mode == 1 || (mode == 2 && f.Reversed())) r ^= 1;
            break;
        }
        if (f.Reversed()) r ^= 1;
        p = q;
    }
    return r;
}

// Starts from the parent of the cursor's element, or of its figure if there is no element; the
// figure's own type plays no part. 3 means no contour was found, and borderOrCut is then left
// unwritten.
int ModelDb::ContourKind(int* borderOrCut, int* ownerType, std::int32_t* ownerId, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    EntityRef p;
    if (c->ElementId() >= 1)
        p = c->GetElementBuffer()->Parent();
    else if (c->FigureId() >= 1)
        p = c->GetFigureBuffer()->Parent();
    else
        return 3;
    int result = 3;
    const bool walkOn = ownerType || ownerId;
    for (std::uint32_t guard = 0; guard <= Count(2); ++guard) {
        if (p.Index() == 0) return result;
        if (p.Table() == 4) {
            if (ownerId) *ownerId = static_cast<std::int32_t>(p.Index());
            return result;
        }
        FigureRecord f;
        if (!StoredFigure(static_cast<std::int32_t>(p.Index()), &f)) return result;
        int cut = -1, found = -1;
        switch (f.Type()) {
        case 10:
        case 12:
            if (ownerType) *ownerType = f.Type() == 10 ? 9 : 11;
            if (ownerId) *ownerId = static_cast<std::int32_t>(f.Parent().Index());
            return result;
        case 13: cut = 2, found = 2; break;
        case 14: cut = 0, found = 0; break;
        case 15: cut = 0, found = 1; break;
        case 16: cut = 1, found = 0; break;
        case 17: cut = 1, found = 1; break;
        default: break;
        }
        if (found >= 0) {
            if (borderOrCut) *borderOrCut = cut;
            result = found;
            // Without an owner to look for, the innermost contour figure decides. Otherwise the
            // climb goes on, and a contour figure further up replaces the result.
            if (!walkOn) return result;
        }
        p = f.Parent();
    }
    return result;
}

// Types 9 and 10 use layers 1 to 5, types 11 and 12 use 6 to 10. Flange type 11 with figure type
// 16 gives 5 + 4 = 9. Note that 13 comes third, after 14 and 15; 0 means no layer follows.
int ModelDb::ContourLayer(int flangeType, int figureType) {
    int base;
    if (flangeType == 9 || flangeType == 10)
        base = 0;
    else if (flangeType == 11 || flangeType == 12)
        base = 5;
    else
        return 0;
    switch (figureType) {
    case 14: return base + 1;
    case 15: return base + 2;
    case 13: return base + 3;
    case 16: return base + 4;
    case 17: return base + 5;
    default: return 0;
    }
}

// Looks at direct children only, in stored order whatever the owner's reversal. A return of 1 may
// mean that just one of two types was found, so the caller has to test each output for 0.
int ModelDb::FindChildFigures(std::int32_t figure, int typeA, std::int32_t* outA, int typeB, std::int32_t* outB) {
    std::int32_t notedElement = cursor_->ElementId();
    std::int32_t notedFigure = cursor_->FigureId();
    FigureRecord owner;
    if (!StoredFigure(figure, &owner)) return 0;
    int asked = 0;
    if (outA) *outA = 0, ++asked;
    if (outB) *outB = 0, ++asked;
    int filled = 0;
    EntityRef item = owner.FirstItem();
    const std::uint32_t limit = Count(1) + Count(2) + 1;
    for (std::uint32_t n = 0; n < limit; ++n) {
        if (item.Index() == 0 || item.Table() == 3) break;
        if (item.Table() == 1) {
            ElementRecord e;
            if (!element_ || element_->Read(e.Data(), item.Id()) == 0) break;
            item = e.Next();
        } else if (item.Table() == 2) {
            FigureRecord f;
            if (!StoredFigure(item.Id(), &f)) break;
            // If typeA and typeB are equal, the first match goes to outA and the second to outB.
            if (outA && *outA == 0 && f.Type() == typeA) {
                *outA = item.Id();
                ++filled;
            } else if (outB && *outB == 0 && f.Type() == typeB) {
                *outB = item.Id();
                ++filled;
            }
            if (asked > 0 && filled == asked) return 1;
            item = f.Next();
        } else {
            return 0;
        }
    }
    SetCurrent(&notedElement, &notedFigure, nullptr);
    return filled > 0 ? 1 : 0;
}

std::int32_t ModelDb::ChildFigureOfType(int type, std::int32_t figure, int* dir, ModelCursor* cursor) {
    if (figure == 0) return 0;
    FigureRecord owner;
    if (!StoredFigure(figure, &owner)) return 0;
    int local = 0;
    int* d = dir ? dir : &local;
    if (*d == 2) *d = GetDirection(2, Use(cursor));
    if (*d == 3) *d = 0;
    // The turned direction is written back through dir, so the caller can go on from the returned
    // figure the same way. Asked for 0 in a reversed owner, it becomes 1 and the search runs from
    // the last item back. A second call with the same variable would turn it again.
    if (owner.Reversed()) *d ^= 1;
    EntityRef item = *d == 1 ? owner.LastItem() : owner.FirstItem();
    const std::uint32_t limit = Count(1) + Count(2) + 1;
    for (std::uint32_t n = 0; n < limit; ++n) {
        if (item.Index() == 0 || item.Table() == 3) return 0;
        if (item.Table() == 2) {
            FigureRecord f;
            if (!StoredFigure(item.Id(), &f)) return 0;
            if (type == 0 || f.Type() == type) return item.Id();
            item = *d == 1 ? f.Prev() : f.Next();
        } else if (item.Table() == 1) {
            ElementRecord e;
            if (!element_ || element_->Read(e.Data(), item.Id()) == 0) return 0;
            item = *d == 1 ? e.Prev() : e.Next();
        } else {
            return 0;
        }
    }
    return 0;
}
