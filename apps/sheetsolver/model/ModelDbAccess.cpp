// ModelDb record access: reading records into a cursor, appending new ones
// at the cursor's insertion point and linking them into their chains,
// closing and storing, moving the cursor, keeping a second cursor true, the
// GEOMETRY accessors and the width table.
#include <cmath>
#include <cstdlib>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/model/detail/Bytes.h"
#include "lib/geometry/ToleranceSet.h"

using namespace model_detail;

namespace {

// Cursor slots hold signed ids. A figure or flange id is positive while the record is open, so
// that new records go inside it, and negative once it is closed, so that they go behind it. The
// stores take the bare number.
std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }

// Byte offsets of the chain links SetNeighbourLink changes in place.
constexpr int kElementPrev = 8, kElementNext = 12;
// A figure has links in two roles: as an item of a chain (previous, next) and as the owner of one
// (first, last). Each link is a 4-byte raw EntityRef patched straight into the record bytes, so
// these offsets must agree with the record layout.
constexpr int kFigurePrev = 10, kFigureNext = 14, kFigureFirst = 22, kFigureLast = 26;
constexpr int kFlangeFirst = 46, kFlangeLast = 50;

}  // namespace

// A nonzero free head lets a full table still take a record. Without one, Count must be at most
// 65534, so that the new number is at most 65535.
bool ModelDb::CanGrow(JournalledStore* store) const {
    // A record past 65535 could not be named by an EntityRef.
    return store->FreeHead() != 0 || store->Count() < kMaxLinkedRecords;
}

// Fills the cursor's buffer with a blank record, writes it to the table if that exists and leaves
// it open in its slot. A null link argument becomes an empty reference. Slots of lower levels are
// cleared: a new figure leaves no current element, a new flange neither element nor figure. A new
// element keeps the figure and flange slots.
std::int32_t ModelDb::InitRecord(EntityRef ref, const EntityRef* prev, const EntityRef* next,
                                 const EntityRef* parent, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    const std::int32_t id = ref.Id();
    const EntityRef none;
    const EntityRef p = prev ? *prev : none;
    const EntityRef n = next ? *next : none;
    const EntityRef up = parent ? *parent : none;
    switch (ref.Table()) {
    case 1: {
        ElementBuffer* b = c->GetElementBuffer();
        b->SetAll(static_cast<std::uint32_t>(id), ElementType::DONE, static_cast<int>(LineStyle::SOLID), 1, 0, 0, 0, p, n, up, 0, 0,
                  0, 0, 0);
        if (element_) element_->WriteAt(static_cast<std::uint32_t>(id), b->Data(), ElementRecord::kSize);
        *c->IdSlot(1) = id;
        return id;
    }
    case 2:
    case 3: {
        FigureBuffer* b = c->GetFigureBuffer();
        b->SetAll(static_cast<std::uint32_t>(id), 7, 1, 0, 0, 0, 0, 0, p, n, up, 0, none, none);
        if (figure_) figure_->WriteAt(static_cast<std::uint32_t>(id), b->Data(), FigureRecord::kSize);
        *c->IdSlot(1) = 0;
        *c->IdSlot(2) = id;
        return id;
    }
    case 4: {
        FlangeBuffer* b = c->GetFlangeBuffer();
        // Flanges form a tree instead of a two-way chain, so p carries the parent and n the
        // brother.
        b->SetAll(static_cast<std::uint32_t>(id), 9, 0, 0, 0, 0, p.Index(), n.Index(), 0, 0, none, none);
        if (flange_) flange_->WriteAt(static_cast<std::uint32_t>(id), b->Data(), FlangeRecord::kSize);
        *c->IdSlot(1) = 0;
        *c->IdSlot(2) = 0;
        *c->IdSlot(4) = id;
        return id;
    }
    default:
        return 0;
    }
}

// Works from the lowest level the cursor stands on: element, then figure, then flange. The current
// record is changed in the cursor's buffer and written at once, because InitRecord is about to
// reuse that buffer. The three output references are meant for the new record itself.
bool ModelDb::Place(int kind, EntityRef ref, ModelCursor* c, EntityRef* prev, EntityRef* next, EntityRef* parent) {
    if (kind == 4) {
        JournalledStore* fl = GetTable(4, 1);
        const std::int32_t cur = c->FlangeId();
        FlangeBuffer* b = c->GetFlangeBuffer();
        std::uint32_t up = 0, brother = 0;
        // An open flange takes the new one as its first child, a closed one as its next brother.
        // With flange 3 open and its child 5, new flange 8 gets parent 3 and brother 5, and the
        // child of 3 becomes 8. With 3 closed, parent 1 and brother 4, flange 8 gets parent 1 and
        // brother 4, and the brother of 3 becomes 8. Without a current flange both links stay 0.
        if (cur > 0) {
            up = static_cast<std::uint32_t>(cur);
            brother = b->Child();
            b->SetLinks(FlangeRecord::kKeep, FlangeRecord::kKeep, ref.Index());
            fl->Write(b->Data(), cur);
        } else if (cur < 0) {
            up = b->Parent();
            brother = b->Brother();
            b->SetLinks(FlangeRecord::kKeep, ref.Index(), FlangeRecord::kKeep);
            fl->Write(b->Data(), -cur);
        }
        *prev = EntityRef(4, static_cast<std::int32_t>(up), 0);
        *next = EntityRef(4, static_cast<std::int32_t>(brother), 0);
        *parent = EntityRef();
        return true;
    }
    // Nothing has been changed at this point, so Link can simply give up and Append can go on with
    // an unlinked record.
    if (!c->HasInsertionPoint()) return false;
    bool chainWasEmpty = false;
    const std::int32_t el = c->ElementId();
    const std::int32_t fig = c->FigureId();
    const std::int32_t fl = c->FlangeId();
    if (el != 0) {
        // a: after the current element.
        ElementBuffer* b = c->GetElementBuffer();
        *prev = EntityRef(1, Abs(el), 0);
        *next = b->Next();
        *parent = b->Parent();
        b->SetNext(ref);
        element_->Write(b->Data(), Abs(el));
    } else if (fig < 0) {
        // b: after the closed figure.
        FigureBuffer* b = c->GetFigureBuffer();
        *prev = EntityRef(2, -fig, 0);
        *next = b->Next();
        *parent = b->Parent();
        b->SetNext(ref);
        GetTable(2, 1)->Write(b->Data(), -fig);
    } else if (fig > 0) {
        // c: first item of the open figure.
        FigureBuffer* b = c->GetFigureBuffer();
        // Both ends of an item chain refer back to their figure through table 3. If element 8 is
        // the only item of figure 5, its previous and next are both 3:5, and the figure's first
        // and last are both 1:8.
        const EntityRef marker(3, fig, 0);
        chainWasEmpty = b->FirstItem().Index() == 0;
        *prev = marker;
        *next = chainWasEmpty ? marker : b->FirstItem();
        *parent = EntityRef(2, fig, 0);
        b->SetFirstItem(ref);
        if (chainWasEmpty) b->SetLastItem(ref);
        GetTable(2, 1)->Write(b->Data(), fig);
    } else {
        // d: first figure of the open flange.
        FlangeBuffer* b = c->GetFlangeBuffer();
        // In a flange's figure chain the flange itself, as table 4, is the marker at both ends and
        // also the parent of each figure placed here.
        const EntityRef marker(4, fl, 0);
        chainWasEmpty = b->FirstFigure().Index() == 0;
        *prev = marker;
        *next = chainWasEmpty ? marker : b->FirstFigure();
        *parent = marker;
        b->SetFirstFigure(ref);
        if (chainWasEmpty) b->SetLastFigure(ref);
        GetTable(4, 1)->Write(b->Data(), fl);
    }
    // In an empty chain both ends were set above. Otherwise the follower must point back to the
    // new record. When element 10 goes behind 9, the last item of figure 5, the follower is the
    // marker 3:5, and this call makes 10 the last item of the figure.
    if (!chainWasEmpty) SetNeighbourLink(ref, nullptr, next, c);
    return true;
}

// Makes a record, links it at the insertion point and leaves it open in the cursor, so a run of
// element appends forms a chain in call order. The result is the new id, or 0 when the kind is
// unknown or the table cannot take a record.
std::int32_t ModelDb::Append(int kind, ModelCursor* cursor) {
    if (kind == 3) kind = 2;
    if (kind != 1 && kind != 2 && kind != 4) return 0;
    ModelCursor* c = Use(cursor);
    JournalledStore* store = GetTable(kind, 1);
    if (!store || !CanGrow(store)) return 0;
    // The record is made before it is placed, since its neighbours need its number.
    const std::int32_t id = store->Append();
    if (id == 0) return 0;
    const EntityRef self(kind, id, 0);
    EntityRef prev, next, parent;
    // Place must run first: it reads the insertion point from the slots and buffers that
    // InitRecord overwrites. Without an insertion point the record is made with empty links.
    if (!Place(kind, self, c, &prev, &next, &parent)) return InitRecord(self, nullptr, nullptr, nullptr, c);
    return InitRecord(self, &prev, &next, &parent, c);
}

// Moves an existing record to the cursor's insertion point. Place ties in the new neighbours while
// the record still holds its old links, which Relink then needs to close the gap it leaves.
int ModelDb::Link(int kind, std::int32_t id, int reverse, ModelCursor* cursor) {
    if (kind == 3) kind = 2;
    if ((kind != 1 && kind != 2 && kind != 4) || id <= 0) return 0;
    ModelCursor* c = Use(cursor);
    EntityRef ref(kind, id, 0);
    EntityRef prev, next, parent;
    if (!Place(kind, ref, c, &prev, &next, &parent)) return 0;
    // The flag is set only after Place, so the neighbours get a plain reference. To Relink it is
    // the request to flip the record's direction.
    if (reverse) ref.ToggleFlag();
    Relink(ref, &prev, &next, kind == 4 ? nullptr : &parent);
    return 0;
}

int ModelDb::Relink(EntityRef ref, const EntityRef* prev, const EntityRef* next, const EntityRef* parent) {
    const EntityRef none;
    const std::int32_t id = ref.Id();
    if (ref.Table() == 4) {
        // Here prev is the parent flange and next the brother, as Place delivers them.
        FlangeHandle h(this, id);
        h.Buffer().SetLinks(prev ? prev->Index() : 0, next ? next->Index() : 0, 0);
        return 0;
    }
    // Takes the record out of its old chain. Removing 9 from 8, 9, 10 sets the previous of 10 to 8
    // and the next of 8 to 10. At a chain end the neighbour is the owner's marker, so the same
    // calls correct its first or last item.
    auto closeGap = [&](EntityRef oldPrev, EntityRef oldNext) {
        // Equal neighbours mean that the record was the sole item between two identical markers,
        // or was not linked at all. In the first case the owner's first and last become empty,
        // which is what Place tests for an empty chain. In the second both calls do nothing.
        if (oldPrev == oldNext) {
            SetNeighbourLink(none, nullptr, &oldNext);
            SetNeighbourLink(none, &oldPrev, nullptr);
        } else {
            SetNeighbourLink(oldPrev, nullptr, &oldNext);
            SetNeighbourLink(oldNext, &oldPrev, nullptr);
        }
    };
    if (ref.Table() == 1) {
        ElementHandle h(this, id);
        closeGap(h.Buffer().Prev(), h.Buffer().Next());
        // The neighbours may have been this record's buffered copy.
        h.Load(id);
        h.Buffer().SetFigureLinks(prev ? *prev : none, next ? *next : none, parent ? *parent : none);
        // The flip is relative to the stored direction: a record already reversed becomes forward
        // again.
        if (ref.Flag()) h.Buffer().SetReversed(h.Buffer().Reversed() ^ 1);
    } else if (ref.Table() == 2 || ref.Table() == 3) {
        FigureHandle h(this, id);
        closeGap(h.Buffer().Prev(), h.Buffer().Next());
        h.Load(id);
        h.Buffer().SetLinks(prev ? *prev : none, next ? *next : none, parent ? *parent : none);
        if (ref.Flag()) h.Buffer().SetReversed(h.Buffer().Reversed() ^ 1);
    }
    return 0;
}

// Writes value into the link of a neighbour that faces it: the next field of prev, or the previous
// field of next. A nonempty prev takes precedence, so two neighbours need two calls. The result is
// 1 when a neighbour was named and 0 when both are null or empty.
int ModelDb::SetNeighbourLink(EntityRef value, const EntityRef* prev, const EntityRef* next, ModelCursor* other) {
    // One field of one record, changed in place (saved for undo first) and in
    // every cursor buffer that holds that record.
    auto change = [&](int table, std::int32_t id, int offset, int offset2) {
        JournalledStore* s = StoreOf(table);
        if (!s || id < 1 || static_cast<std::uint32_t>(id) > s->Count()) return;
        s->SaveForUndo(id);
        if (std::uint8_t* r = s->Lock(static_cast<std::uint32_t>(id))) {
            PutU32(r + offset, value.Raw());
            if (offset2 >= 0) PutU32(r + offset2, value.Raw());
            s->Unlock();
        }
        // The buffers must follow the store, or a later write of a buffered record would put the
        // old link back.
        ModelCursor* cursors[2] = {cursor_.get(), other != cursor_.get() ? other : nullptr};
        for (ModelCursor* c : cursors) {
            if (!c) continue;
            const int slot = table == 1 ? 1 : table == 4 ? 4 : 2;
            if (Abs(*c->IdSlot(slot)) != id || !c->HasBuffer(slot)) continue;
            std::uint8_t* data = slot == 1   ? c->GetElementBuffer()->Data()
                                 : slot == 2 ? c->GetFigureBuffer()->Data()
                                             : c->GetFlangeBuffer()->Data();
            PutU32(data + offset, value.Raw());
            if (offset2 >= 0) PutU32(data + offset2, value.Raw());
        }
    };
    if (prev && prev->Index() != 0) {
        const std::int32_t id = static_cast<std::int32_t>(prev->Index());
        // Naming the same marker on both sides makes value the sole item, so the first and last
        // fields are set together.
        const bool bothEnds = next && next->Index() == prev->Index() && next->Table() == prev->Table();
        switch (prev->Table()) {
        case 1: change(1, id, kElementNext, -1); break;
        case 2: change(2, id, kFigureNext, -1); break;
        // A marker swaps the sense of the link: what follows the start marker is the owner's first
        // item, and what precedes the end marker is its last.
        case 3: change(2, id, kFigureFirst, bothEnds ? kFigureLast : -1); break;
        case 4: change(4, id, kFlangeFirst, bothEnds ? kFlangeLast : -1); break;
        default: break;
        }
        return 1;
    }
    if (next && next->Index() != 0) {
        const std::int32_t id = static_cast<std::int32_t>(next->Index());
        switch (next->Table()) {
        case 1: change(1, id, kElementPrev, -1); break;
        case 2: change(2, id, kFigurePrev, -1); break;
        case 3: change(2, id, kFigureLast, -1); break;
        case 4: change(4, id, kFlangeLast, -1); break;
        default: break;
        }
        return 1;
    }
    return 0;
}

// Loads a record into the cursor and opens it. A positive id names the record, 0 takes the number
// after the current one, -1 searches on for the next readable one, and a lower value reopens the
// current one. If record 4 is deleted and 3 is current, 0 gives no record while -1 goes on to 5.
// The result is the id, or 0 with an empty slot.
std::int32_t ModelDb::Read(int kind, std::int32_t id, ModelCursor* cursor) {
    if (kind < 1 || kind > 4) return 0;
    ModelCursor* c = Use(cursor);
    // Reading does not create a table, unlike Append and Store.
    JournalledStore* s = StoreOf(kind);
    if (kind == 2 || kind == 3) *c->IdSlot(1) = 0;
    if (kind == 4) {
        *c->IdSlot(1) = 0;
        *c->IdSlot(2) = 0;
    }
    std::int32_t* slot = c->IdSlot(kind);
    if (!s) {
        *slot = 0;
        return 0;
    }
    std::uint8_t* data = kind == 1 ? c->GetElementBuffer()->Data()
                         : kind == 4 ? c->GetFlangeBuffer()->Data()
                                     : c->GetFigureBuffer()->Data();
    auto setModified = [&](int v) {
        if (kind == 1)
            c->GetElementBuffer()->SetModified(v);
        else if (kind == 4)
            c->GetFlangeBuffer()->SetModified(v);
        else
            c->GetFigureBuffer()->SetModified(v);
    };
    const std::int32_t cur = Abs(*slot);
    auto readOne = [&](std::int32_t n) -> std::int32_t {
        const std::int32_t got = s->Read(data, n);
        setModified(0);
        *slot = got > 0 ? n : 0;
        return *slot;
    };
    std::int32_t result = 0;
    if (id >= 1) {
        // The current record is not fetched again, so changes still waiting in the buffer survive.
        // Only the sign of the slot changes if it was closed.
        if (id == cur) {
            *slot = id;
            result = id;
        } else {
            result = readOne(id);
        }
    } else if (id == 0) {
        result = readOne(cur + 1);
    } else if (id == -1) {
        const std::int32_t count = static_cast<std::int32_t>(s->Count());
        *slot = 0;
        for (std::int32_t n = cur + 1; n <= count; ++n) {
            if (readOne(n) > 0) {
                result = n;
                break;
            }
        }
    } else {
        *slot = cur;
        result = cur;
    }
    // The element's points are staged, so that the next element written
    // through this cursor may share them.
    if (kind == 1 && result > 0) {
        const ElementBuffer* b = c->GetElementBuffer();
        c->SetGeometryIds(static_cast<std::int32_t>(b->Start()), -1, static_cast<std::int32_t>(b->End()));
    }
    return result;
}

// Moves to the last item of the open figure, or else to the last figure of the open flange, and
// marks it closed so that a following Append goes behind it. Id 0 uses what is already open.
std::int32_t ModelDb::ReadLast(int kind, std::int32_t id, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    if (id != 0) Read(kind, id, c);
    EntityRef last;
    if (c->FigureId() > 0)
        last = c->GetFigureBuffer()->LastItem();
    else if (c->FlangeId() > 0)
        last = c->GetFlangeBuffer()->LastFigure();
    else
        return 0;
    const std::int32_t n = static_cast<std::int32_t>(last.Index());
    // With an empty chain the cursor stays on the open owner, where an Append makes the first
    // item.
    if (n == 0) return 0;
    if (last.Table() == 1) {
        if (Read(1, n, c) != n) return 0;
        *c->IdSlot(1) = -n;
        return n;
    }
    if (last.Table() == 2) {
        if (Read(2, n, c) != n) return 0;
        *c->IdSlot(2) = -n;
        return n;
    }
    return 0;
}

// Closes the current record, writing it only if it was modified. On a figure or flange already
// closed it climbs instead: with figure 7 inside figure 3, the first call leaves -7 in the slot
// and the second -3. The result is the id now closed, or 0 when there is nothing further up.
std::int32_t ModelDb::Flush(int kind, ModelCursor* cursor) {
    if (kind < 1 || kind > 4) return 0;
    ModelCursor* c = Use(cursor);
    std::int32_t* el = c->IdSlot(1);
    std::int32_t* fig = c->IdSlot(2);
    std::int32_t* fl = c->IdSlot(4);
    auto writeIfModified = [&](int table, std::uint8_t* data, bool modified, std::int32_t* slot) {
        if (!modified) {
            *slot = -*slot;
            return;
        }
        JournalledStore* s = GetTable(table, 1);
        const std::int32_t got = s ? s->Write(data, *slot) : 0;
        *slot = got ? -got : 0;
    };
    if (kind == 1) {
        ElementBuffer* b = c->GetElementBuffer();
        if (*el > 0) {
            writeIfModified(1, b->Data(), b->IsModified(), el);
            b->SetModified(0);
        } else {
            *el = 0;  // the buffer's flag stays as it is
        }
        return Abs(*el);
    }
    if (kind == 2 || kind == 3) {
        FigureBuffer* b = c->GetFigureBuffer();
        if (*fig > 0) {
            *el = 0;
            writeIfModified(2, b->Data(), b->IsModified(), fig);
        } else if (*fig < 0) {
            // The parent is taken out first, because Read loads it into the same buffer. A parent
            // that is not a figure ends the climb and empties the slot.
            const EntityRef up = b->Parent();
            *el = 0;
            if (up.Table() == 2 && up.Index() != 0 && Read(2, static_cast<std::int32_t>(up.Index()), c) > 0)
                *fig = -*fig;
            else
                *fig = 0;
        } else {
            *el = 0;
        }
        b->SetModified(0);
        return Abs(*fig);
    }
    FlangeBuffer* b = c->GetFlangeBuffer();
    if (*fl > 0) {
        *el = 0;
        *fig = 0;
        writeIfModified(4, b->Data(), b->IsModified(), fl);
    } else if (*fl < 0) {
        const std::uint32_t up = b->Parent();
        *el = 0;
        *fig = 0;
        if (up != 0 && Read(4, static_cast<std::int32_t>(up), c) > 0)
            *fl = -*fl;
        else
            *fl = 0;
    } else {
        *el = 0;
        *fig = 0;
    }
    b->SetModified(0);
    return Abs(*fl);
}

// Writes the buffer to record id and closes it in the slot. With record 12 current and unmodified,
// id 12 only turns the slot to -12, while id -12 also writes. Slots of lower levels are cleared,
// so their buffers have to be stored before this call.
std::int32_t ModelDb::Store(int kind, std::int32_t id, ModelCursor* cursor) {
    if (kind < 1 || kind > 4) return 0;
    ModelCursor* c = Use(cursor);
    if (kind == 2 || kind == 3) *c->IdSlot(1) = 0;
    if (kind == 4) {
        *c->IdSlot(1) = 0;
        *c->IdSlot(2) = 0;
    }
    std::int32_t* slot = c->IdSlot(kind);
    const int table = kind == 3 ? 2 : kind;
    std::uint8_t* data;
    bool modified;
    if (kind == 1) {
        data = c->GetElementBuffer()->Data();
        modified = c->GetElementBuffer()->IsModified();
    } else if (kind == 4) {
        data = c->GetFlangeBuffer()->Data();
        modified = c->GetFlangeBuffer()->IsModified();
    } else {
        data = c->GetFigureBuffer()->Data();
        modified = c->GetFigureBuffer()->IsModified();
    }
    if (id == 0) id = Abs(*slot);
    // A negated id forces the write even when nothing changed.
    const bool unchanged = id != 0 && id == Abs(*slot) && !modified;
    id = Abs(id);
    std::int32_t written = id;
    if (unchanged) {
        *slot = -id;
    } else {
        JournalledStore* s = GetTable(table, 1);
        // A table that cannot grow still accepts a write to a number it already has.
        if (!s || (!CanGrow(s) && (id < 1 || static_cast<std::uint32_t>(id) > s->Count()))) {
            written = 0;
        } else {
            written = s->Write(data, id);
        }
        *slot = -written;
    }
    if (kind == 1)
        c->GetElementBuffer()->SetModified(0);
    else if (kind == 4)
        c->GetFlangeBuffer()->SetModified(0);
    else
        c->GetFigureBuffer()->SetModified(0);
    return written;
}

// The ids are handed out as they were before storing, signs included, so that SetCurrent can
// restore the position.
void ModelDb::GetCurrent(std::int32_t* element, std::int32_t* figure, std::int32_t* flange, int store) {
    cursor_->GetIds(element, figure, flange);
    if (!store) return;
    // Stored from the bottom up, because storing a figure clears the element slot and storing a
    // flange clears both lower ones.
    if (element && *element) Store(1, Abs(*element));
    if (figure && *figure) Store(2, Abs(*figure));
    if (flange && *flange) Store(4, Abs(*flange));
}

// Null arguments leave their slot alone, but three nulls clear the whole cursor. An id without a
// live record is set to 0 in the caller's variable too.
void ModelDb::SetCurrentOn(ModelCursor* c, std::int32_t* element, std::int32_t* figure, std::int32_t* flange) {
    if (!element && !figure && !flange) {
        c->SetIds(0, 0, 0);
        return;
    }
    auto take = [&](int table, std::int32_t* value) {
        if (!value) return;
        std::int32_t* slot = c->IdSlot(table);
        if (*value != 0 && !IsLive(table, Abs(*value))) *value = 0;
        // For the same record only the sign is taken over and the buffer stays. Another record
        // replaces the buffer, and unwritten changes in it are lost, so store them first.
        if (*value != 0 && Abs(*value) != Abs(*slot)) {
            JournalledStore* s = StoreOf(table);
            if (table == 1) {
                s->Read(c->GetElementBuffer()->Data(), Abs(*value));
                c->GetElementBuffer()->SetModified(0);
            } else if (table == 2) {
                s->Read(c->GetFigureBuffer()->Data(), Abs(*value));
                c->GetFigureBuffer()->SetModified(0);
            } else {
                s->Read(c->GetFlangeBuffer()->Data(), Abs(*value));
                c->GetFlangeBuffer()->SetModified(0);
            }
        }
        *slot = *value;
    };
    take(4, flange);
    take(2, figure);
    take(1, element);
}

void ModelDb::SetCurrent(std::int32_t* element, std::int32_t* figure, std::int32_t* flange) {
    SetCurrentOn(cursor_.get(), element, figure, flange);
}

// Writes the other cursor's records out before work through the database's own cursor.
// ReloadCursor is the counterpart that fetches them again afterwards.
void ModelDb::SaveCursor(ModelCursor* other) {
    if (!other || other == cursor_.get()) return;
    std::int32_t el = 0, fig = 0, fl = 0;
    other->GetIds(&el, &fig, &fl);
    if (fl) Store(4, Abs(fl), other);
    if (fig) Store(2, Abs(fig), other);
    if (el) Store(1, Abs(el), other);
    // Store closes each record and clears lower slots, so the signed ids read at the start are put
    // back.
    other->SetIds(el, fig, fl);
}

void ModelDb::ReloadCursor(ModelCursor* other) {
    if (!other || other == cursor_.get()) return;
    auto reload = [&](int table, std::uint8_t* data, auto* buffer) {
        std::int32_t* slot = other->IdSlot(table);
        if (*slot == 0) return;
        JournalledStore* s = StoreOf(table);
        const std::int32_t got = s ? s->Read(data, Abs(*slot)) : 0;
        buffer->SetModified(0);
        // A record that can no longer be read, for instance one deleted meanwhile, leaves the slot
        // empty.
        if (got <= 0) *slot = 0;
    };
    reload(4, other->GetFlangeBuffer()->Data(), other->GetFlangeBuffer());
    reload(2, other->GetFigureBuffer()->Data(), other->GetFigureBuffer());
    reload(1, other->GetElementBuffer()->Data(), other->GetElementBuffer());
}

// A null record deletes the entry. The byte form depends on the database's mode, so ReadGeometry
// decodes with the same mode.
std::int32_t ModelDb::WriteGeometry(const GeometryRecord* record, std::int32_t id) {
    JournalledStore* s = GetTable(0, 1);
    if (!s) return 0;
    if (!record) return s->Delete(id) ? id : id;
    std::uint8_t buf[24];
    record->Encode(buf, Mode());
    return s->Write(buf, id);
}

std::int32_t ModelDb::ReadGeometry(GeometryRecord* record, std::int32_t id) {
    if (!geometry_ || !record) return 0;
    // Zeroed so that a read that fills nothing still gives Decode defined input. The caller's
    // record is overwritten even then, so test the result before using it.
    std::uint8_t buf[24] = {};
    const std::int32_t got = geometry_->Read(buf, id);
    *record = GeometryRecord::Decode(buf, Mode());
    return got;
}

// Finds a width or registers it. The first entry closer than the coordinate tolerance wins, so
// nearly equal widths share one index, and the entry keeps the value registered first.
int ModelDb::WidthIndex(float width) {
    const double tol = CurrentToleranceSet().Coord();
    for (int i = 0; i <= lastWidth_; ++i)
        if (std::fabs(static_cast<double>(widths_[static_cast<std::size_t>(i)]) - width) < tol) return i;
    // The table holds 64 widths, indices 0 to 63. Once it is full, a width without a match gets
    // index 0.
    if (lastWidth_ >= 63) return 0;
    if (!widths_) widths_ = std::make_unique<float[]>(64);
    ++lastWidth_;
    widths_[static_cast<std::size_t>(lastWidth_)] = width;
    return lastWidth_;
}

double ModelDb::Width(int index) const {
    if (index < 0 || index > lastWidth_ || !widths_) return 0.0;
    return widths_[static_cast<std::size_t>(index)];
}
