// ModelDb change notices: every ELEMENT, FIGURE and FLANGE change passes
// here before the store makes it (and again when undo or redo makes it). The
// bin tree follows element changes, released geometry is given back, and the
// listener hears what left and what entered the model.
#include <cstring>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/detail/Bytes.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

using namespace model_detail;

namespace {
// Byte offsets into a raw element record. ElementChanged moves both links with one 8 byte copy
// from kBinPrev, so the next link has to stay directly behind the previous one.
constexpr int kBinPrev = ElementRecord::kBinPrev;
constexpr int kBinNext = ElementRecord::kBinNext;
enum BinAction { kNone = 0, kEnter = 1, kRemove = 2 };

ElementRecord RecordOf(const std::uint8_t* bytes) {
    ElementRecord r;
    r.Load(bytes);
    return r;
}

// The ids an element's type uses, for telling a moved element from one
// whose geometry stayed.
bool SameGeometry(const ElementRecord& a, const ElementRecord& b) {
    // Compares ids, not coordinates, and looks only at the type of a, so the caller must have
    // matched the types first. A type not listed counts as moved and is taken out of its bin and
    // entered anew.
    switch (a.Type()) {
    case ElementType::PNT: return a.Start() == b.Start();
    case ElementType::LINE: return a.Start() == b.Start() && a.End() == b.End();
    case ElementType::ARCL:
    case ElementType::ARCG:
    case ElementType::ARCE:
    case ElementType::CRCL:
        return a.Start() == b.Start() && a.End() == b.End() && a.Centre() == b.Centre();
    default: return false;
    }
}
}  // namespace

bool ModelDb::IsLive(int table, std::int32_t id) const {
    JournalledStore* s = StoreOf(table);
    // Ids run from 1 to Count inclusive. Of those, only a record whose first trailer word is
    // positive counts as gone; 0 and negative values are live.
    if (!s || id < 1 || static_cast<std::uint32_t>(id) > s->Count()) return false;
    std::int32_t state = 0;
    s->TrailerWords(id, &state, nullptr);
    return state <= 0;
}

int ModelDb::ElementBox(std::int32_t id, Box3d* box) {
    if (BinTree::ElementBox(id, box)) return 1;
    if (!box || !element_ || id < 1 || static_cast<std::uint32_t>(id) > element_->Count()) return 0;
    ElementRecord r;
    if (element_->Read(r.Data(), id) != id) return 0;
    // The pending entity belongs to a change in progress. It is set aside while another element is
    // built and put back afterwards, so this query does not disturb that change.
    const void* pending = pending_;
    pending_ = nullptr;
    Box3d b;
    int ok = 0;
    if (Mode() == 4) {
        Entity2d e;
        Box2d flat;
        if (BuildEntity2d(r.Data(), id, &e)) {
            ExtendBox2d(flat, e);
            b.minX = flat.minX, b.minY = flat.minY, b.maxX = flat.maxX, b.maxY = flat.maxY;
            b.minZ = b.maxZ = 0;
            ok = flat.minX <= flat.maxX;
        }
    } else {
        Entity3d e;
        if (BuildEntity3d(r.Data(), id, &e)) {
            ExtendBox3d(b, e);
            ok = b.minX <= b.maxX;
        }
    }
    pending_ = pending;
    // The caller's box is written only on success; a box whose minimum lies above its maximum
    // counts as failure.
    if (ok) *box = b;
    return ok;
}

// An element replaced here gives back its old geometry (the final 1), unlike in undo and redo,
// which pass 0. The pending entity serves one change and is dropped after it.
int ModelDb::Changing(JournalledStore* store, int kind, std::int32_t id, void* record, void* other) {
    if (store == element_.get()) {
        ElementChanged(kind, id, static_cast<std::uint8_t*>(record), static_cast<std::uint8_t*>(other), 1);
        pending_ = nullptr;
    } else if (listener_ && (store == figure_.get() || store == flange_.get())) {
        const int table = store == figure_.get() ? 2 : 4;
        listener_->RecordChanged(this, kind, table, id, kind == 3 ? ModelVisitor::kLeaves : ModelVisitor::kEnters);
    }
    return 1;
}

int ModelDb::Undone(JournalledStore* store, int kind, std::int32_t id, void* record, void* other) {
    // Taking back an append removes, taking back a deletion brings back.
    const int effect = kind == 1 ? 3 : kind == 3 ? 1 : kind;
    if (store == element_.get()) {
        ElementChanged(effect, id, static_cast<std::uint8_t*>(record), static_cast<std::uint8_t*>(other), 0);
        pending_ = nullptr;
        return 1;
    }
    // Figures and flanges own no bins or points, so the turned kind can take the ordinary path: an
    // undone append reaches the listener as a 3, which is announced as leaving.
    return Changing(store, effect, id, record, other);
}

int ModelDb::Redone(JournalledStore* store, int kind, std::int32_t id, void* record, void* other) {
    if (store == element_.get()) {
        ElementChanged(kind, id, static_cast<std::uint8_t*>(record), static_cast<std::uint8_t*>(other), 0);
        pending_ = nullptr;
        return 1;
    }
    return Changing(store, kind, id, record, other);
}

void ModelDb::ReleaseGeometry(const std::uint8_t* record) {
    if (!geometry_) return;
    const ElementRecord r = RecordOf(record);
    // Ids of 0 and negated partner ids name no point.
    const std::int32_t ids[3] = {static_cast<std::int32_t>(r.Start()), static_cast<std::int32_t>(r.End()),
                                 r.Centre()};
    for (std::int32_t g : ids)
        if (g > 0) geometry_->Delete(g);
}

// Kind 1 enters, 3 leaves, and 2 replaces old by record; a 2 needs both records, and other kinds
// are ignored. Points are given back only by a replacement that moved the element, not by a
// deletion.
void ModelDb::ElementChanged(int kind, std::int32_t id, std::uint8_t* record, std::uint8_t* old, int releaseOld) {
    if (kind == 1) {
        NotifyElement(record, id, 1, ModelVisitor::kEnters, kEnter);
        return;
    }
    if (kind == 3) {
        NotifyElement(record, id, 3, ModelVisitor::kLeaves, kRemove);
        return;
    }
    if (kind != 2 || !record || !old) return;
    const ElementRecord n = RecordOf(record);
    const ElementRecord o = RecordOf(old);
    if (n.Type() == o.Type() && SameGeometry(n, o)) {
        // The element stays in its bin.
        std::memcpy(record + kBinPrev, old + kBinPrev, 8);
        // The links now belong to the new form alone. For example, a LINE that keeps points 7 and
        // 8 but changes layer takes over its links, and the bin tree is not touched.
        PutI32(old + kBinPrev, 0);
        PutI32(old + kBinNext, 0);
        if (listener_) NotifyElement(record, id, 2, ModelVisitor::kEnters, kNone);
        return;
    }
    // Kind 0 marks the first half of a replacement: it sends no record notice and ignores the
    // pending entity, which describes the new form.
    NotifyElement(old, id, 0, ModelVisitor::kLeaves, kRemove);
    // This has to follow the notice above, which may still build the old entity from these points.
    if (releaseOld) ReleaseGeometry(old);
    // Once the old form has left its bin, whatever links the new form carries
    // are stale: the ones it was read with, or (undo and redo) the ones its
    // backup was taken with. Left in place they would keep it out of the bins.
    PutI32(record + kBinPrev, 0);
    PutI32(record + kBinNext, 0);
    NotifyElement(record, id, 2, ModelVisitor::kEnters, kEnter);
}

// Builds from the given bytes through a cursor of its own: during a change they may differ from
// what the store holds, and the database's cursor must not move.
int ModelDb::BuildEntity3d(const std::uint8_t* record, std::int32_t id, Entity3d* out) {
    ElementBuffer buf;
    buf.Load(record);
    ModelCursor temp(1, id, &buf);
    return GetEntity3d(out, 3, &temp);
}

int ModelDb::BuildEntity2d(const std::uint8_t* record, std::int32_t id, Entity2d* out) {
    ElementBuffer buf;
    buf.Load(record);
    ModelCursor temp(1, id, &buf);
    return GetEntity2d(out, 3, &temp);
}

// The listener sees the entity first, then the bin tree changes, then the record notice goes out.
// Without a listener only the bin action remains.
void ModelDb::NotifyElement(std::uint8_t* record, std::int32_t id, int kind, int code, int action) {
    auto act = [&] {
        if (action == kEnter)
            EnterElementBin(record, id);
        else if (action == kRemove)
            RemoveElementBin(record, id);
    };
    if (!listener_) {
        act();
        return;
    }
    if (Mode() == 8 && listener_->TestFlags(ModelVisitor::kEntity3dNotices)) {
        Entity3d built;
        const Entity3d* e = nullptr;
        if (kind != 0 && pending_) {
            e = static_cast<const Entity3d*>(pending_);
        } else {
            BuildEntity3d(record, id, &built);
            e = &built;
            // This points at a local. It is handed to EnterElementBin to save a second build, and
            // that method clears pending_ on each of its return paths before the local goes away.
            if (action == kEnter) pending_ = e;
        }
        listener_->VisitEntity3d(this, id, e, code);
        act();
    } else if (Mode() == 4 && listener_->TestFlags(ModelVisitor::kEntity2dNotices)) {
        Entity2d built;
        const Entity2d* e = nullptr;
        if (kind != 0 && pending_) {
            e = static_cast<const Entity2d*>(pending_);
        } else {
            BuildEntity2d(record, id, &built);
            e = &built;
            if (action == kEnter) pending_ = e;
        }
        listener_->VisitEntity2d(this, id, e, code);
        act();
    } else {
        act();
    }
    // With kind 0 kept silent, a replacement gives one record notice, not two. For elements the
    // last argument is the layer, while Changing passes an enter or leave code there for figures
    // and flanges.
    if (kind != 0 && listener_ && listener_->TestFlags(ModelVisitor::kRecordNotices))
        listener_->RecordChanged(this, kind, 1, id, RecordOf(record).Layer());
}

int ModelDb::EnterElementBin(std::uint8_t* record, std::int32_t id) {
    if (id == 0 || !record) {
        pending_ = nullptr;
        return 0;
    }
    const ElementRecord r = RecordOf(record);
    // One link that is not zero is enough to refuse entry, so stale links must be cleared
    // beforehand, as ElementChanged does.
    if (r.Type() == ElementType::DONE || r.BinPrev() != 0 || r.BinNext() != 0) {
        pending_ = nullptr;
        return 0;
    }
    const std::int32_t none[2] = {0, 0};
    SetBinLinks(id, none);
    if (Mode() == 4) {
        Box2d box;
        if (pending_) {
            ExtendBox2d(box, *static_cast<const Entity2d*>(pending_));
        } else {
            Entity2d e;
            BuildEntity2d(record, id, &e);
            ExtendBox2d(box, e);
        }
        EnterElement(id, box);
    } else {
        Box3d box;
        if (pending_) {
            ExtendBox3d(box, *static_cast<const Entity3d*>(pending_));
        } else {
            Entity3d e;
            BuildEntity3d(record, id, &e);
            ExtendBox3d(box, e);
        }
        EnterElement(id, box);
    }
    std::int32_t links[2] = {0, 0};
    // The tree writes the new links to the stored element, but the caller's record is stored after
    // this notice. Without copying them back, its zeros would replace them.
    if (GetBinLinks(id, links)) {
        PutI32(record + kBinPrev, links[0]);
        PutI32(record + kBinNext, links[1]);
    }
    pending_ = nullptr;
    return 1;
}

int ModelDb::RemoveElementBin(std::uint8_t* record, std::int32_t id) {
    if (!record) return 0;
    const ElementRecord r = RecordOf(record);
    // A binned element has both links set, so 0 does not mean the end of a bin's list. A record
    // with links 5 and 0 is neither entered nor removed.
    if (r.BinPrev() == 0 || r.BinNext() == 0) return 0;
    RemoveElement(id);
    PutI32(record + kBinPrev, 0);
    PutI32(record + kBinNext, 0);
    return 1;
}
