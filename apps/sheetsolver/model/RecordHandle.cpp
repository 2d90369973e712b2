// Record handles: load, store and write-back.
#include "apps/sheetsolver/model/RecordHandle.h"

#include <cstring>

#include "apps/sheetsolver/model/ModelDb.h"

namespace {
std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }

// The three casts are compiled for every Buffer type, so the kind must be the one that belongs to
// Buffer: 1 with elements, 2 with figures, and any other value falls through to the flange buffer.
template <class Buffer>
Buffer* CursorBuffer(ModelCursor* c, int kind) {
    if (kind == 1) return reinterpret_cast<Buffer*>(c->GetElementBuffer());
    if (kind == 2) return reinterpret_cast<Buffer*>(c->GetFigureBuffer());
    return reinterpret_cast<Buffer*>(c->GetFlangeBuffer());
}
}  // namespace

// Id 0 gives an empty handle and reads nothing.
template <class Buf, int Kind>
RecordHandle<Buf, Kind>::RecordHandle(ModelDb* db, std::int32_t id) : db_(db) {
    if (id != 0) Load(id);
}

// Edits still pending are written here. With no id yet, Store gets 0 and appends a new record; a
// caller that wants to drop its edits calls Release(0) first.
template <class Buf, int Kind>
RecordHandle<Buf, Kind>::~RecordHandle() {
    if (buffer_.IsModified()) Store(id_);
}

template <class Buf, int Kind>
std::int32_t RecordHandle<Buf, Kind>::Id() const {
    // A fresh record's read result names no id.
    if (id_ == JournalledStore::kFreshRead) return 0;
    return Abs(id_);
}

// When the database's cursor holds this same record, its buffer is refreshed from the handle's.
// The cursor's modified flag is put back as it was, so the refresh neither adds nor loses a
// pending write there.
template <class Buf, int Kind>
void RecordHandle<Buf, Kind>::SyncCursor() {
    ModelCursor* c = db_->Cursor();
    const std::int32_t cur = *c->IdSlot(Kind);
    if (Id() != 0 && Abs(cur) == Id()) {
        Buf* b = CursorBuffer<Buf>(c, Kind);
        const int modified = b->IsModified() ? 1 : 0;
        b->Load(buffer_.Data());
        b->SetModified(modified);
    }
}

template <class Buf, int Kind>
std::int32_t RecordHandle<Buf, Kind>::Load(std::int32_t id) {
    // Asking again for the record already held keeps its pending edits in the buffer, unwritten.
    if (id == Id() && id != 0 && buffer_.IsModified()) return id_;
    if (!db_) return 0;
    JournalledStore* store = db_->Table(Kind);
    if (!store) return 0;
    // The buffer is about to be reused, so edits to the previous record go out first. This holds
    // for id 0 too: Load(0) flushes and then returns 0.
    if (buffer_.IsModified()) Store(id_);
    if (id == 0) return 0;
    ModelCursor* c = db_->Cursor();
    // The cursor's buffer can hold edits that the table has not received, so it takes precedence
    // over a read.
    if (id == Abs(*c->IdSlot(Kind))) {
        buffer_.Load(CursorBuffer<Buf>(c, Kind)->Data());
        buffer_.SetModified(0);
        id_ = id;
        return id_;
    }
    // The id kept is the read's result, not the one asked for; it can be the fresh marker, which
    // Id() turns into 0.
    id_ = store->Read(buffer_.Data(), id);
    buffer_.SetModified(0);
    return id_;
}

// The value 2147483647 stands for the handle's own id, and a negative id for its magnitude:
// Store(-12) writes record 12. Zero and the fresh marker both append a record. If the append
// fails, the result is 0 and the edits stay pending.
template <class Buf, int Kind>
std::int32_t RecordHandle<Buf, Kind>::Store(std::int32_t id) {
    if (!db_) return 0;
    JournalledStore* store = db_->Table(Kind);
    if (!store) return 0;
    std::int32_t target = id == 2147483647 ? Id() : id;
    if (target < 0) target = target == JournalledStore::kFreshRead ? 0 : -target;
    if (target == 0) target = store->Append();
    if (target == 0) return 0;
    id_ = store->Write(buffer_.Data(), target);
    buffer_.SetModified(0);
    // This must follow the assignment of id_, because the cursor is matched by Id().
    SyncCursor();
    return id_;
}

// A nonzero argument stores through the database whether or not the buffer was modified; zero
// discards pending edits, since the cleared flag leaves the destructor nothing to write.
template <class Buf, int Kind>
void RecordHandle<Buf, Kind>::Release(int write) {
    if (write && id_ != 0 && db_) {
        ModelCursor temp(Kind, Id(), &buffer_);
        db_->Store(Kind, -static_cast<std::int32_t>(Id()), &temp);
        temp.Release(Kind);
        SyncCursor();
    }
    buffer_.SetModified(0);
}

// The template bodies are in this source file, so other files can link only against the pairs
// instantiated here.
template class RecordHandle<ElementBuffer, 1>;
template class RecordHandle<FigureBuffer, 2>;
template class RecordHandle<FlangeBuffer, 4>;

// The temporary cursor is built on the handle's own buffer, so the database's routine works on
// this record without moving the shared cursor.
int ElementHandle::GetEntity(Entity3d* entity, int direction) {
    if (!db_) return 0;
    ModelCursor temp(1, Id(), &buffer_);
    const int r = db_->GetEntity3d(entity, direction, &temp);
    temp.Release(1);
    return r;
}

int ElementHandle::SetEntity(const Entity3d& entity, int direction) {
    if (!db_) return 0;
    ModelCursor temp(1, Id(), &buffer_);
    db_->SetElementGeometry3d(entity, direction, &temp);
    temp.Release(1);
    // Nothing is written yet: the flag leaves that to the destructor, the next Load or an explicit
    // Store.
    buffer_.SetModified(1);
    return 1;
}

int ElementHandle::GetEntity2d(Entity2d* entity, int direction) {
    if (!db_) return 0;
    ModelCursor temp(1, Id(), &buffer_);
    const int r = db_->GetEntity2d(entity, direction, &temp);
    temp.Release(1);
    return r;
}

int ElementHandle::SetEntity2d(const Entity2d& entity, int direction) {
    if (!db_) return 0;
    ModelCursor temp(1, Id(), &buffer_);
    db_->SetElement2d(entity, direction, &temp);
    temp.Release(1);
    buffer_.SetModified(1);
    return 1;
}

// The flag is set before the call, so the record is written back later even if the database
// returns 0. Members need this-> because the base class depends on the template parameters.
template <class Buf, int Kind>
int FramedHandle<Buf, Kind>::SetFrame(const Point3d* origin, const Vector3d* zAxis, const Vector3d* xAxis,
                                      const Vector3d* fourth) {
    if (!this->db_) return 0;
    this->buffer_.SetModified(1);
    ModelCursor temp(Kind, this->Id(), &this->buffer_);
    return this->db_->SetFrame(origin, zAxis, xAxis, fourth, &temp);
}

template <class Buf, int Kind>
int FramedHandle<Buf, Kind>::GetFrame(Space* space, Vector3d* fourth, Point3d* origin, Vector3d* zAxis,
                                      Vector3d* xAxis) {
    if (!this->db_) return 0;
    ModelCursor temp(Kind, this->Id(), &this->buffer_);
    return this->db_->GetFrame(space, fourth, origin, zAxis, xAxis, &temp);
}

template <class Buf, int Kind>
int FramedHandle<Buf, Kind>::SetFrame2d(const Point2d* origin, const Vector2d* xAxis, const Vector2d* second) {
    if (!this->db_) return 0;
    this->buffer_.SetModified(1);
    ModelCursor temp(Kind, this->Id(), &this->buffer_);
    return this->db_->SetFrame2d(origin, xAxis, second, &temp);
}

template <class Buf, int Kind>
int FramedHandle<Buf, Kind>::GetFrame2d(Space2d* frame, Vector2d* second, Point2d* origin, Vector2d* xAxis) {
    if (!this->db_) return 0;
    ModelCursor temp(Kind, this->Id(), &this->buffer_);
    return this->db_->GetFrame2d(frame, second, origin, xAxis, &temp);
}

template class FramedHandle<FigureBuffer, 2>;
template class FramedHandle<FlangeBuffer, 4>;
