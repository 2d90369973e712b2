// DudevuProcessor: builds the flat pattern of a part. It walks the flange
// tree of the 3D model and writes one flat twin of every flange-table
// record, figure and element into the flat model: the root flange keeps its
// own local coordinates, every other flange is unrolled about the bend it
// hangs on by the developed length of the bend's neutral arc, and bend-zone
// geometry (layers 6 and above) is developed from its cylinder.
//
// Dudevu builds the whole flat model (which must be empty); DudevuFlange,
// PlaceFlange and FlatPoint add one flange at a time for the unfold of an
// imported wireframe, writing only records that have no flat twin yet and
// measuring the turning of the new contours.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Vector2d.h"

class AppSettings;
class BendLookup;
class Entity2d;
class Entity3d;
class PartModel;

// The work record of one run.
struct DudevuFrame {
    double radius = 0.0;
    Space flange;      // 3D local frame of the flange being placed
    Space flatFlange;  // its flat frame
    Space parent;      // 3D local frame of the bend's parent flange
    Space flatParent;  // flat frame of that parent's twin
    std::int32_t parentId = 0;  // 0 marks the root
    std::int32_t bendLink = 0;
};

class DudevuProcessor : public ModelVisitor {
public:
    explicit DudevuProcessor(PartModel* part);
    ~DudevuProcessor() override;
    DudevuProcessor(const DudevuProcessor&) = delete;
    DudevuProcessor& operator=(const DudevuProcessor&) = delete;

    // 1 when the flat model was built. A failed build leaves the flat model
    // empty (bins built, MaxMin freed): never a half-built pattern.
    int Dudevu(int useBendTables);
    // The flange id after an incremental run over that flange, 0 on failure.
    std::int32_t DudevuFlange(std::int32_t flangeId, int useBendTables);
    // An incremental BeginFlange for one flange (record loaded when null).
    void PlaceFlange(std::int32_t flangeId, FlangeRecord* record);
    // A new part model (or 0 to keep it); the current flange is cleared.
    void Rebind(PartModel* part);
    // The flat point of a 3D point on the current flange (FLANGE, SUBFLN)
    // or bend (BEND, SUBBND) of the last run; (0, 0) for other types.
    Point2d FlatPoint(const Point3d& p, int recordType) const;

    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;
    int EndFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;

    // Incremental mode: the turning of the contour elements of the run.
    double Turning() const { return turning_; }
    int TableState() const { return tableState_; }
    AppSettings* Settings() const { return settings_.get(); }
    BendLookup* Lookup() const { return lookup_.get(); }
    double NeutralRadius() const { return neutralRadius_; }
    std::int32_t CurrentFlange() const { return currentFlange_; }

private:
    // Lays the flange of the frame flat beside its parent; 0 when the bend
    // angle (0 or a full turn) places nothing.
    int LayFlat();
    // The flat entity of a 3D element on the given layer.
    Entity2d FlatEntity(const Entity3d& e, int layer) const;
    // A bend-frame point developed onto the plane (global coordinates);
    // false when it lies on the bend axis.
    bool Develop(const Point3d& global, Point3d* out) const;
    void LoadParentFrames(std::int32_t parentId);
    std::int32_t NewFlatFigure(::ModelDb* db, FigureRecord* record);
    // Writes the flat twin figure and leaves the flat cursor after it.
    std::int32_t StoreFlatFigure(std::int32_t twin);
    void EnsureLookup(bool keepExisting);
    static double NeutralRadiusOf(double angle, double radius, double factor, double thickness);

    PartModel* part_ = nullptr;
    ::ModelDb* model_ = nullptr;
    ::ModelDb* flat_ = nullptr;
    std::unique_ptr<AppSettings> settings_;
    int mode_ = 0;
    double angle_ = 0.0;
    double neutralRadius_ = 0.0;
    int tableState_ = 0;
    std::unique_ptr<BendLookup> lookup_;
    double turning_ = 0.0;
    Vector2d lastDirection_{0.0, 0.0};
    MatrixT flatTransform_;
    std::int32_t currentFlange_ = 0;
    std::int32_t pending_ = 0;
    Space bendFrame_;
    std::unique_ptr<DudevuFrame> frame_;
    std::int32_t skippedFigure_ = 0;
};
