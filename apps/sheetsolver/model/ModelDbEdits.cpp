// ModelDb record edits: records taken out of their chains, elements deleted
// with their points, and the attributes and links of the current record.
#include <cstdlib>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/detail/Bytes.h"

using namespace model_detail;

namespace {
std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }
// Byte offsets for fields written straight into a locked record or a buffer's data. They have to
// agree with the layout that FlangeRecord and ElementRecord read.
constexpr int kFlangeBrother = 38, kFlangeChild = 42, kElementCentre = 36;
}  // namespace

// The innermost level wins: with an element, a figure and a flange all current, the answer is 1.
// The results are the table numbers used elsewhere, and 0 means that nothing is current.
int ModelDb::CurrentKind(ModelCursor* c) const {
    if (c->ElementId() >= 1) return 1;
    if (c->FigureId() >= 1) return 2;
    if (c->FlangeId() >= 1) return 4;
    return 0;
}

// Unhooks a record from its neighbours without deleting it. Elements and figures sit in a chain
// linked both ways; flanges form a tree of child and brother links, where the one pointing at this
// flange has to be searched for.
int ModelDb::Detach(std::int32_t id, int kind) {
    if (id <= 0) return 0;
    if (kind == 1 || kind == 2) {
        JournalledStore* s = StoreOf(kind);
        if (!s || static_cast<std::uint32_t>(id) > s->Count()) return 0;
        std::uint8_t* r = s->Lock(static_cast<std::uint32_t>(id));
        if (!r) return 0;
        // The previous link starts at byte 8 in an element and byte 10 in a figure; the next link
        // follows 4 bytes later.
        const int at = kind == 1 ? 8 : 10;
        const EntityRef prev = EntityRef::FromRaw(GetU32(r + at));
        const EntityRef next = EntityRef::FromRaw(GetU32(r + at + 4));
        s->Unlock();
        if (prev == next) {
            SetNeighbourLink(EntityRef(), &prev, &next);
        } else {
            // In a chain A, B, C, detaching B gives A the next link C, and C the previous link A.
            SetNeighbourLink(prev, nullptr, &next);
            SetNeighbourLink(next, &prev, nullptr);
        }
        return 1;
    }
    if (kind != 4 || !flange_ || static_cast<std::uint32_t>(id) > flange_->Count()) return 0;
    FlangeRecord self;
    // A copy taken before the edits, so its parent and brother can still be used once records
    // change below.
    if (flange_->Read(self.Data(), id) == 0) return 0;
    // Every flange changed here is saved first, so that undo restores the tree.
    auto put = [&](std::int32_t which, int offset, std::uint32_t value) {
        flange_->SaveForUndo(which);
        if (std::uint8_t* r = flange_->Lock(static_cast<std::uint32_t>(which))) {
            PutU32(r + offset, value);
            flange_->Unlock();
        }
    };
    put(id, kFlangeChild, 0);
    const auto parent = static_cast<std::int32_t>(self.Parent());
    if (parent != 0) {
        FlangeRecord up;
        if (flange_->Read(up.Data(), parent) != 0) {
            // With parent's child 3 and brothers 3, 5, 7: detaching 3 makes 5 the parent's child,
            // while detaching 5 writes 7 as the brother of 3.
            if (up.Child() == static_cast<std::uint32_t>(id)) {
                put(parent, kFlangeChild, self.Brother());
            } else {
                auto sibling = static_cast<std::int32_t>(up.Child());
                // The guard ends the search when damaged brother links form a ring.
                for (std::uint32_t guard = 0; sibling != 0 && guard <= flange_->Count(); ++guard) {
                    FlangeRecord s;
                    if (flange_->Read(s.Data(), sibling) == 0) break;
                    if (s.Brother() == static_cast<std::uint32_t>(id)) {
                        put(sibling, kFlangeBrother, self.Brother());
                        break;
                    }
                    sibling = static_cast<std::int32_t>(s.Brother());
                }
            }
        }
    }
    return 1;
}

int ModelDb::DeleteEntity(std::int32_t id, int kind) {
    if (id <= 0) return 0;
    if (kind == 2 || kind == 4) {
        // A figure or flange goes with everything in it.
        ModelWalker walker(this, nullptr);
        return walker.Delete(EntityRef(kind, id, 0), EntityRef(kind, id, 0), 1);
    }
    if (kind != 1) return 0;
    if (!element_ || static_cast<std::uint32_t>(id) > element_->Count()) return 0;
    // The copy has to be made before the delete, because the partner and the points to release are
    // taken from it afterwards.
    ElementRecord r;
    if (element_->Read(r.Data(), id) <= 0) return 0;
    if (element_->Delete(id) == 0) return 0;
    // A negative centre is the id of a partner element, not a geometry point. If element 12 holds
    // -15, its partner is 15, and 15 is expected to hold -12.
    if (r.PointMode() >= 2 && r.Centre() < 0) {
        // The partner of a paired line no longer has one, unless it was
        // mated with another line since (a copy that took the link over).
        const std::int32_t partner = -r.Centre();
        ElementRecord other;
        // When the partner is current, the cursor's buffer is asked instead of the store, as it
        // may hold changes not yet written.
        const bool cursorHolds = Abs(cursor_->ElementId()) == partner;
        const bool names = static_cast<std::uint32_t>(partner) <= element_->Count() &&
                           (cursorHolds ? GetI32(cursor_->GetElementBuffer()->Data() + kElementCentre) == -id
                                        : element_->Read(other.Data(), partner) > 0 && other.Centre() == -id);
        if (names) {
            element_->SaveForUndo(partner);
            if (std::uint8_t* p = element_->Lock(static_cast<std::uint32_t>(partner))) {
                PutI32(p + kElementCentre, 0);
                element_->Unlock();
            }
            // The buffer is cleared along with the stored record; otherwise writing the buffer
            // later would bring the dead link back.
            if (cursorHolds) PutI32(cursor_->GetElementBuffer()->Data() + kElementCentre, 0);
        }
    }
    // The cursor must not go on naming an element that is gone.
    if (Abs(cursor_->ElementId()) == id) *cursor_->IdSlot(1) = 0;
    // All three points are released even when one release fails.
    int ok = 1;
    if (geometry_) {
        if (r.Start() > 0 && geometry_->Delete(static_cast<std::int32_t>(r.Start())) == 0) ok = 0;
        if (r.End() > 0 && geometry_->Delete(static_cast<std::int32_t>(r.End())) == 0) ok = 0;
        if (r.Centre() > 0 && geometry_->Delete(r.Centre()) == 0) ok = 0;
    }
    return ok;
}

// Fills the buffer of the current record; nothing is written to the store here. An element ignores
// flagC, a figure ignores pointMode, and a flange takes only id and type.
int ModelDb::AssignAttributes(std::uint32_t id, int type, int reversed, int pointMode, int flagC,
                              ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    switch (CurrentKind(c)) {
    case 1: c->GetElementBuffer()->Set(id, type, reversed, pointMode); return 1;
    case 2: c->GetFigureBuffer()->Set(id, type, reversed, flagC); return 1;
    case 4: c->GetFlangeBuffer()->Set(id, type); return 1;
    default: return 0;
    }
}

int ModelDb::SetAttributes(const std::uint32_t* id, const int* type, const int* reversed, const int* pointMode,
                           const int* flagC, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    switch (CurrentKind(c)) {
    case 1: c->GetElementBuffer()->SetFields(id, type, reversed, pointMode); return 1;
    case 2: c->GetFigureBuffer()->SetFields(id, type, reversed, flagC); return 1;
    case 4: c->GetFlangeBuffer()->SetFields(id, type); return 1;
    default: return 0;
    }
}

// Unlike the setters, which return 1 for success, this returns the table number of the record
// read, and 7 when nothing is current.
int ModelDb::GetAttributes(std::uint32_t* id, int* type, int* reversed, int* pointMode, int* flagC,
                           ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    switch (CurrentKind(c)) {
    case 1: c->GetElementBuffer()->GetFields(id, type, reversed, pointMode); return 1;
    case 2: c->GetFigureBuffer()->GetFields(id, type, reversed, flagC); return 2;
    case 4: c->GetFlangeBuffer()->GetFields(id, type); return 4;
    default: return 7;
    }
}

// A current element is not considered, so inside a figure this gives the ends of that figure. With
// neither a figure nor a flange current, the outputs stay as they were.
void ModelDb::GetFirstLast(EntityRef* first, EntityRef* last, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    if (c->FigureId() >= 1)
        c->GetFigureBuffer()->GetElements(first, last);
    else if (c->FlangeId() >= 1)
        c->GetFlangeBuffer()->GetFigures(first, last);
}

void ModelDb::GetCurrentLinks(EntityRef* prev, EntityRef* next, EntityRef* parent, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    switch (CurrentKind(c)) {
    case 1: c->GetElementBuffer()->GetFigureLinks(prev, next, parent); break;
    case 2: c->GetFigureBuffer()->GetLinks(prev, next, parent); break;
    case 4: {
        const FlangeBuffer* f = c->GetFlangeBuffer();
        // A flange has no previous link, so its child is returned in that place and its brother as
        // next.
        if (prev) *prev = EntityRef(4, static_cast<std::int32_t>(f->Child()), 0);
        if (next) *next = EntityRef(4, static_cast<std::int32_t>(f->Brother()), 0);
        if (parent) *parent = EntityRef(4, static_cast<std::int32_t>(f->Parent()), 0);
        break;
    }
    default: break;
    }
}

ElementBuffer* ModelDb::SetCurrentGeometry(std::uint32_t start, std::int32_t centre, std::uint32_t end,
                                           ModelCursor* cursor) {
    ElementBuffer* b = Use(cursor)->GetElementBuffer();
    // The buffer takes the end before the centre, unlike this method's own parameters.
    b->SetGeometry(start, end, centre);
    return b;
}

ElementBuffer* ModelDb::SetCurrentPartner(int mode, std::int32_t id, ModelCursor* cursor) {
    ElementBuffer* b = Use(cursor)->GetElementBuffer();
    b->SetPartner(mode, id);
    return b;
}

void ModelDb::SetCurrentPartnerFields(const int* mode, const std::int32_t* id, ModelCursor* cursor) {
    Use(cursor)->GetElementBuffer()->SetPartnerFields(mode, id);
}

std::int32_t ModelDb::CurrentPartner(int* mode, ModelCursor* cursor) {
    return Use(cursor)->GetElementBuffer()->Partner(mode);
}
