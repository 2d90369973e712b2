// GeometryEditor: moves, copies, scales radially about an axis, deletes and
// adds geometry of a part's 3D model, flat model or both, and rounds sharp
// corners. Every change is handed to a listener (normally the display) as
// the geometry that leaves (notice 78) and the geometry that enters (1000);
// a preview sends the same notices and leaves the models untouched. While a
// real operation changes a model it detaches that model's own listener, so
// the display hears of each change once, and attaches it again on every
// return.
//
// A range is two references: two FLANGE references name a run of flanges,
// any other pair is walked as figures and elements; a single ELEMENT
// reference given twice is handled directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/MatrixP.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/RealTriple.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/Vector3d.h"

class Entity2d;
class ModelCursor;
class PartModel;

enum EditOperation : std::int32_t {
    EDIT_NONE = 0,
    FIND_CORNER = 1,
    MOVE_FLAT = 2,
    MOVE_3D = 3,
    COPY_FLAT = 4,
    COPY_3D = 5,
    SCALE_3D = 6,
    DELETE_FLAT = 7,
    DELETE_3D = 8,
};

// The record of a corner rounding; kept after a success.
struct CornerSearch {
    Point3d centre{0, 0, 0};
    double searchRadius = 0.0;
    Entity3d corner;
    std::int32_t cornerId = 0;
    std::int32_t startIds[2] = {0, 0};
    std::int32_t endIds[2] = {0, 0};
    int startLast = -1;
    int endLast = -1;
    std::int32_t results[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// The record of a move, copy or scale (one type for every operation).
struct EditRecord;

class GeometryEditor : public BinQuery, public ModelVisitor {
public:
    GeometryEditor(::ModelDb* model3d, ::ModelDb* flatModel, ModelVisitor* listener);
    GeometryEditor(PartModel* part, ModelVisitor* listener);
    ~GeometryEditor() override;
    GeometryEditor(const GeometryEditor&) = delete;
    GeometryEditor& operator=(const GeometryEditor&) = delete;

    int MoveFlat(EntityRef from, EntityRef to, const Vector2d& offset, int previewOnly);
    int Move3d(EntityRef from, EntityRef to, const Vector3d& offset, int previewOnly);
    EntityRef CopyFlat(EntityRef from, EntityRef to, const MatrixP& transform, int withStructure, int previewOnly);
    EntityRef Copy3d(EntityRef from, EntityRef to, const MatrixT& transform, int withStructure, int previewOnly);
    EntityRef ScaleToRadius(EntityRef from, EntityRef to, const Space& axisFrame, const Point3d& axisPoint,
                            double radius, int withStructure, int previewOnly);
    // modelKind 4 the flat model, 8 the 3D model.
    int Delete(EntityRef from, EntityRef to, int modelKind);
    int AddEntity2d(const Entity2d& entity, int previewOnly);
    int AddEntity3d(const Entity3d& entity, int previewOnly);
    RealTriple Limit() const { return limit_; }

    // Rounds the sharp corner at a line of the 3D model; 0 done, else a
    // status 1-12 (nothing changed).
    int ArcSharpCorner(std::int32_t cornerId, double radius, int previewOnly);
    // The eight element ids of the last successful rounding (zeros before).
    const std::int32_t* CornerResult() const;
    int FindCornerLines();
    // Trims two lines to the tangent points of the arc of the radius that
    // joins them and returns that arc.
    static Entity2d FilletLines(Entity2d& line1, Entity2d& line2, double radius);

    EditOperation Operation() const { return operation_; }

    int TestBox2d(const Box2d* region, std::uint16_t step) override;
    int TestBox(const Box3d* region, std::uint16_t step) override;
    int VisitBinRecord(BinRecord* bin, const void* region) override;

    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;
    int EndFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;

private:
    // Shared frame of the moves, copies and scale.
    EntityRef RunRange(EditOperation op, EntityRef from, EntityRef to, int withStructure, int previewOnly,
                       const std::function<void(EditRecord&)>& fill, int* moved);
    EntityRef SingleElement(EditOperation op, std::int32_t id, EditRecord& rec, int previewOnly);
    int CornerElement(std::int32_t e);
    void Notify3d(std::int32_t id, const Entity3d& e, int code);
    void Notify2d(std::int32_t id, const Entity2d& e, int code);
    ::ModelDb* ModelOf(EditOperation op) const;
    bool IsCopy() const { return operation_ == COPY_FLAT || operation_ == COPY_3D || operation_ == SCALE_3D; }

    PartModel* part_ = nullptr;
    ::ModelDb* model3d_ = nullptr;
    ::ModelDb* flat_ = nullptr;
    ModelVisitor* listener_ = nullptr;
    int previewOnly_ = 0;
    EditOperation operation_ = EDIT_NONE;
    int searchError_ = 0;
    RealTriple limit_{0, 0, 0};
    std::unique_ptr<EditRecord> record_;
    std::unique_ptr<CornerSearch> search_;
    std::unique_ptr<CornerSearch> cornerRecord_;
};
