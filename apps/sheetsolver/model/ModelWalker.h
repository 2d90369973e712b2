// ModelWalker: the visitor through which stretches of the model are copied,
// deleted, dissolved, relinked, replaced and re-attributed, element entities
// handed to another visitor and polyline figures fitted to one line or arc.
// An operation code selects what each walk step does; every entry operation
// sets it, prepares the work fields and runs a walk of the database.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Point2d.h"

class Box2d;
class Box3d;
class ElementBuffer;
class ModelCursor;
class ModelDb;

// The state of a fit (operation 13).
struct FitState {
    std::int32_t pass = 0;   // 0 line pass, 1 radius pass, 2 check pass
    std::int32_t phase = 0;  // line pass progress, 0-3
    Point2d a;               // the chain's start; radius pass: (min, max) end distance
    Point2d b;               // the second reference point; radius pass: midpoint distances
    Point2d centre;          // running mean of the centres found
    Entity2d fitted;
    std::int32_t count = 0;
};

class ModelWalker : public ModelVisitor {
public:
    enum Operation : std::int32_t {
        kApply = 1,
        kPointInContour = 2,
        kProbe = 3,
        kIntersect = 4,
        kCopy = 5,
        kRelink = 7,
        kDelete = 8,
        kOwnerTypes = 9,
        kDissolve = 11,
        kDissolveAndDelete = 12,
        kFit = 13,
        kCopyFitted = 15,
        kCopyFittedLeaving = -15,
    };

    ModelWalker(ModelDb* db, ModelCursor* cursor);

    // layer: a negative value lowers the layer by its size (when the layer is
    // at least that), others set it. box: a Box3d in a 3D model, a Box2d in a
    // flat one.
    int ApplyToElements(EntityRef from, EntityRef to, const std::uint32_t* id, const int* type, const int* reversed,
                        const int* pointMode, const std::int32_t* layer, const int* style, const int* widthIndex,
                        void* box, ModelVisitor* nested, int word);
    int Copy(EntityRef from, EntityRef to, int useBoundaries, int flat);
    int Delete(EntityRef from, EntityRef to, int flag);
    int Unlink(EntityRef from, EntityRef to);
    int Dissolve(EntityRef from, EntityRef to, int deleteFigures);
    int Replace(int kind, std::int32_t a, std::int32_t b);
    int FitEntity(const EntityRef* ref, Entity2d* out);
    int RelinkChain(EntityRef first, EntityRef last, const EntityRef* target, int reverse, int range, int option);
    int WalkWithOwnerTypes(EntityRef start, EntityRef stop);

    std::int32_t GetOperation() const { return operation_; }

    int VisitIntersection(ModelDb* db, std::int32_t id, const Point3d* point, int side) override;
    int VisitElement(ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int BeginFlange(ModelDb* db, std::int32_t id, FlangeRecord* record) override;
    int EndFlange(ModelDb* db, std::int32_t id, FlangeRecord* record) override;

private:
    struct ApplyBlock {
        const std::uint32_t* id;
        const int* type;
        const int* reversed;
        const int* pointMode;
        const std::int32_t* layer;
        const int* style;
        const int* widthIndex;
        void* box;
        int word;
    };
    int ApplyStep(ElementBuffer& buffer, std::int32_t id);
    int FitStep(const Entity2d& e);
    // A copy of a frame's records at the end of the GEOMETRY table.
    std::uint32_t CopyFrame(std::uint32_t frameId, int parts);
    void DeleteFrame(std::uint32_t frameId, int parts);

    ModelDb* db_;
    ModelCursor* cursor_;
    ModelVisitor* nested_ = nullptr;
    std::int32_t operation_ = 0;
    std::int32_t wordA_ = 0;
    std::int32_t wordB_ = 0;
    std::int32_t crossState_ = 0;
    std::uint32_t pendingElement_ = 0;
    EntityRef fromRef_;
    EntityRef toRef_;
    void* work_ = nullptr;
};
