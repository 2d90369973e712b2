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
class Point2d;
class Point3d;
class Space;
class Space2d;
class Vector2d;
class Vector3d;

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

// Frames of the held figure or flange, through a cursor bound to the handle.
template <class Buf, int Kind>
class FramedHandle : public RecordHandle<Buf, Kind> {
public:
    FramedHandle(ModelDb* db, std::int32_t id) : RecordHandle<Buf, Kind>(db, id) {}
    int SetFrame(const Point3d* origin, const Vector3d* zAxis, const Vector3d* xAxis, const Vector3d* fourth);
    int GetFrame(Space* space, Vector3d* fourth, Point3d* origin, Vector3d* zAxis, Vector3d* xAxis);
    int SetFrame2d(const Point2d* origin, const Vector2d* xAxis, const Vector2d* second);
    int GetFrame2d(Space2d* frame, Vector2d* second, Point2d* origin, Vector2d* xAxis);
};

class FigureHandle : public FramedHandle<FigureBuffer, 2> {
public:
    FigureHandle(ModelDb* db, std::int32_t id) : FramedHandle(db, id) {}
};

class FlangeHandle : public FramedHandle<FlangeBuffer, 4> {
public:
    FlangeHandle(ModelDb* db, std::int32_t id) : FramedHandle(db, id) {}
};

extern template class RecordHandle<ElementBuffer, 1>;
extern template class RecordHandle<FigureBuffer, 2>;
extern template class RecordHandle<FlangeBuffer, 4>;
extern template class FramedHandle<FigureBuffer, 2>;
extern template class FramedHandle<FlangeBuffer, 4>;
