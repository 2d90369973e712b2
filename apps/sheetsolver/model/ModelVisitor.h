// ModelVisitor: the base of every operation that walks or watches a model
// database. Ten virtual steps (the first four answer 1, the last six 2); the
// walk code in flags says which steps a walk or a change notice delivers:
//   0x001 entity with VisitElement   0x002 VisitElement   0x004 BeginFigure
//   0x008 EndFigure   0x010 BeginFlange   0x020 EndFlange
//   0x040 VisitEntity2d notices   0x080 VisitEntity3d notices
//   0x100 RecordChanged notices
// Step answers: 0 stop, 1 skip the contents, 2 go on.
#pragma once

#include <cstdint>

class Entity2d;
class Entity3d;
class ElementRecord;
class FigureRecord;
class FlangeRecord;
class ModelDb;
class Point3d;

class ModelVisitor {
public:
    enum : std::int32_t {
        kEntity = 0x001,
        kElements = 0x002,
        kBeginFigure = 0x004,
        kEndFigure = 0x008,
        kBeginFlange = 0x010,
        kEndFlange = 0x020,
        kEntity2dNotices = 0x040,
        kEntity3dNotices = 0x080,
        kRecordNotices = 0x100,
    };
    // Notice codes of the entity steps.
    enum : int { kLeaves = 78, kEnters = 1000 };

    ModelVisitor() = default;

    void Reset(std::int32_t code) {
        state_ = 2;
        flags_ = code;
    }
    std::int32_t TestFlags(std::int32_t mask) const { return flags_ & mask; }
    std::int32_t SetFlags(std::int32_t mask) { return flags_ |= mask; }
    std::int32_t ClearFlags(std::int32_t mask) { return flags_ &= ~mask; }
    void SetResult(std::int32_t value) { result_ = value; }
    std::int32_t GetResult() const { return result_; }
    std::int32_t GetState() const { return state_; }
    // The walks record each step's answer here.
    void SetState(std::int32_t value) { state_ = value; }

    virtual int VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d* entity, int code);
    virtual int VisitEntity3d(ModelDb* db, std::int32_t id, const Entity3d* entity, int code);
    virtual int RecordChanged(ModelDb* db, int kind, int table, std::int32_t id, int detail);
    virtual int ReportIssue(std::int32_t value, std::int32_t second, void* problem, int action);
    virtual int VisitIntersection(ModelDb* db, std::int32_t id, const Point3d* point, int side);
    virtual int VisitElement(ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role);
    virtual int BeginFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role);
    virtual int EndFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role);
    virtual int BeginFlange(ModelDb* db, std::int32_t id, FlangeRecord* record);
    virtual int EndFlange(ModelDb* db, std::int32_t id, FlangeRecord* record);
    // Operations derive from this and from BinQuery and are deleted through
    // either base.
    virtual ~ModelVisitor() = default;

private:
    std::int32_t flags_ = -1;
    std::int32_t result_ = 0;
    std::int32_t state_ = 2;
    std::int32_t reserved_ = 0;
};
