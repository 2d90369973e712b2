// PartModel: the part being worked on, held through its two model
// databases (the 3D model and the flat pattern), the sheet thickness, the
// change levels and the placement of the root flange. It listens to both
// databases while it has a client and relays what they report: entity
// notices to the window visitor (with the twin element of the other model,
// for cross-highlighting), record changes to the part checker.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Space.h"

class MatrixT;
class Point3d;
class Vector3d;

class PartModel : public ModelVisitor {
public:
    enum : std::uint32_t { kOwnsModel = 1, kOwnsFlat = 2 };
    // Flange-table and figure type codes compared by IsSubPart.
    enum : int { kFlange = 9, kSubFlange = 10, kBend = 11, kSubBend = 12 };

    PartModel(::ModelDb* model, ::ModelDb* flat);
    ~PartModel() override;
    PartModel(const PartModel&) = delete;
    PartModel& operator=(const PartModel&) = delete;

    // 0 makes a new owned database; a given one is borrowed.
    ::ModelDb* SetModelDb(::ModelDb* db);
    ::ModelDb* SetFlatDb(::ModelDb* db);
    void ReleaseModelDb();
    void ReleaseFlatDb();
    ::ModelDb* ModelDb() const { return model_; }
    ::ModelDb* FlatDb() const { return flat_; }
    std::uint32_t Ownership() const { return owns_; }

    ModelVisitor* SetWindow(ModelVisitor* window);
    ModelVisitor* SetChecker(ModelVisitor* checker);
    ModelVisitor* Window() const { return window_; }
    ModelVisitor* Checker() const { return checker_; }
    int EnableJournal(int on);

    double Thickness() const { return thickness_; }
    void SetThickness(double t) { thickness_ = t; }
    // Non-zero selector: the highest level since the last reset; 0: the last.
    std::int32_t ChangeLevel(int selector) const { return selector ? highest_ : last_; }
    void SetChangeLevels(std::int32_t highest, std::int32_t last) {
        highest_ = highest;
        last_ = last;
    }
    const Space& RootSpace() const { return root_; }
    Space& RootSpace() { return root_; }
    // With a space given it is copied, else the frame is defined from the
    // origin, normal and x direction.
    void SetRootSpace(const Space* space, const Point3d* origin = nullptr, const Vector3d* normal = nullptr,
                      const Vector3d* xDir = nullptr);

    // The holes each flange of the part draws, at their places in the flat
    // pattern: read off the pattern as generated from the part, where every
    // flange holds its own holes, and moved with their flange since. The
    // strips share a hole out among a strip and its two flanges on the flat
    // records, and the 3D model is folded from those: only these tell whose
    // a hole is. Empty where the flat pattern was not generated from the
    // part as drawn.
    struct DrawnHole {
        std::int32_t flange = 0;  // the flat flange record
        std::vector<Entity2d> edges;
    };
    std::vector<DrawnHole>& DrawnHoles() { return drawnHoles_; }
    const std::vector<DrawnHole>& DrawnHoles() const { return drawnHoles_; }

    void Clear();
    int IsOnPartLayer(std::int32_t elementId);
    static int IsSubPart(const FlangeRecord* flange, const FigureRecord* figure);

    int VisitEntity2d(::ModelDb* db, std::int32_t id, const Entity2d* entity, int code) override;
    int VisitEntity3d(::ModelDb* db, std::int32_t id, const Entity3d* entity, int code) override;
    int RecordChanged(::ModelDb* db, int kind, int table, std::int32_t id, int detail) override;

private:
    void Register(ModelVisitor* listener);
    // The twin (ref) of a live element of db, 0 when none.
    static std::int32_t TwinOf(::ModelDb* db, std::int32_t id);

    ModelVisitor* window_ = nullptr;
    ModelVisitor* checker_ = nullptr;
    std::uint32_t owns_ = 0;
    ::ModelDb* model_ = nullptr;
    ::ModelDb* flat_ = nullptr;
    double thickness_ = 0.0;
    std::int32_t highest_ = 0;
    std::int32_t last_ = 0;
    Space root_;
    std::vector<DrawnHole> drawnHoles_;
};
