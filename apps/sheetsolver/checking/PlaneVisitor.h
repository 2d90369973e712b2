// PlaneVisitor: the plane of a flange. It can be laid on an arc, on a line
// and a point, or on a whole figure by walking its elements; it tells
// whether elements lie in the plane and whether another side is a parallel
// copy of the side the plane was laid on. Its space turns global points into
// plane coordinates in which z is the height above the plane.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Vector3d.h"

class PlaneVisitor : public ModelVisitor {
public:
    explicit PlaneVisitor(::ModelDb* db, const Vector3d* normal = nullptr, const Point3d* origin = nullptr,
                          const Vector3d* axis = nullptr);

    // Missing values take the defaults: origin (0, 0, 0), normal (0, 0, 1),
    // in-plane axis (1, 0, 0), or (0, 1, 0) for a normal along x.
    void Define(const Point3d* origin, const Vector3d* normal, const Vector3d* axis);
    void SetFrame(const Vector3d* normal, const Point3d* origin, const Vector3d* axis);
    // A reference needs a frame (0 without one); none clears the side.
    int SetSide(const EntityRef* side);
    int SetFromSide(EntityRef side);
    int SetFromSideAndPoint(EntityRef side, const Point3d& p);
    int LiesInPlane(EntityRef side);
    int MatchSide(EntityRef side, int perpendicular);
    int SameAsSide(EntityRef side);

    const Point3d& Origin() const { return origin_; }
    const Vector3d& Normal() const { return normal_; }
    const Vector3d& Axis() const { return axis_; }
    ::Space* Space() const { return space_.get(); }
    EntityRef Side() const { return side_; }
    const Vector3d& Shift() const { return shift_; }
    double ShiftLength() const { return shift_.Length(); }
    ::ModelDb* Db() const { return db_; }

    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;

private:
    bool AtHeightZero(const Point3d& p) const;
    bool WalkFigure(std::int32_t figure, int fixed);

    ::ModelDb* db_;
    EntityRef side_;
    Point3d origin_;
    Vector3d normal_{0, 0, 1};
    Vector3d axis_{1, 0, 0};
    std::unique_ptr<::Space> space_;
    int fixed_ = 0;
    Vector3d shift_;
    int firstLine_ = 0;
    Vector3d firstDirection_;
};
