// Record handles: a record buffer bound to a database and a record id. A
// handle loads its record when made (from the cursor's buffer when the
// record is the cursor's current one, so unsaved changes are seen), lets the
// caller change it through the buffer, and writes it back on destruction
// when anything changed. The id field follows the store's read convention:
// positive live, negative deleted, the smallest int fresh, 0 none.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"

class Entity2d;
class Entity3d;
class ModelDb;

template <class Buf, int Kind>
class RecordHandle {
public:
    RecordHandle(ModelDb* db, std::int32_t id);
    ~RecordHandle();
    RecordHandle(const RecordHandle&) = delete;
    RecordHandle& operator=(const RecordHandle&) = delete;

    std::int32_t Id() const;
    std::int32_t RawId() const { return id_; }
    std::int32_t Load(std::int32_t id);
    // 2147483647 writes under the handle's own id, 0 takes a new record.
    std::int32_t Store(std::int32_t id);
    void Release(int write);
    Buf& Buffer() { return buffer_; }
    ModelDb* Db() const { return db_; }

protected:
    void SyncCursor();

    Buf buffer_;
    ModelDb* db_;
    std::int32_t id_ = 0;
};

class ElementHandle : public RecordHandle<ElementBuffer, 1> {
public:
    ElementHandle(ModelDb* db, std::int32_t id) : RecordHandle(db, id) {}
    int GetEntity(Entity3d* entity, int direction);
    int SetEntity(const Entity3d& entity, int direction);
    int GetEntity2d(Entity2d* entity, int direction);
    int SetEntity2d(const Entity2d& entity, int direction);
};

class FigureHandle : public RecordHandle<FigureBuffer, 2> {
public:
    FigureHandle(ModelDb* db, std::int32_t id) : RecordHandle(db, id) {}
};

class FlangeHandle : public RecordHandle<FlangeBuffer, 4> {
public:
    FlangeHandle(ModelDb* db, std::int32_t id) : RecordHandle(db, id) {}
};

extern template class RecordHandle<ElementBuffer, 1>;
extern template class RecordHandle<FigureBuffer, 2>;
extern template class RecordHandle<FlangeBuffer, 4>;
