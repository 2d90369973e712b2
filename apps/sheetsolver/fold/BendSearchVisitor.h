// BendSearchVisitor: recognises a bend surface in the 3D wireframe. From an
// arc element, or a figure whose lines approximate a cylinder, it finds the
// bend's axis (a point on it, its direction, the direction from the axis to
// the start of the contour) and radius, keeps them as a local frame, and
// measures the angle the bend sweeps. It also tests whether elements lie on
// a given cylinder, whether two faces are the two sides of one bend, and
// how a flange plane meets the cylinder.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Vector3d.h"

// Work record of the point collection: up to three section points and the
// circle through them.
struct CircleProbe {
    int State = 0;
    Point2d P0{0, 0}, P1{0, 0}, P2{0, 0}, Centre{0, 0};
    double Reach = 0.0;
};

// Work record of a face comparison: the other face's contour followed
// element by element.
struct ContourProbe {
    ContourProbe() : Cursor(1) {}
    EntityRef Figure;
    int Flag = 0;
    std::int32_t Element = 0;
    Entity3d Entity;
    ModelCursor Cursor;
    double Offset = 0.0;
    int Advance = 0;
    int Direction = 0;
};

class BendSearchVisitor : public ModelVisitor {
public:
    explicit BendSearchVisitor(::ModelDb* db, const Vector3d* axis = nullptr, const Point3d* origin = nullptr,
                               const Vector3d* side = nullptr, double distance = 0.0);
    ~BendSearchVisitor() override;
    BendSearchVisitor(const BendSearchVisitor&) = delete;
    // Copies the recognised bend (reference, axis, radius), not the walk state.
    BendSearchVisitor& operator=(const BendSearchVisitor& other);

    void SetTarget(double distance, const Vector3d* axis, const Point3d* origin, const Vector3d* side);
    int SetFound(const EntityRef* ref);
    // 1 when the bend of an arc element or a faceted figure was recognised.
    int FindAxis(EntityRef ref, const Vector3d* axis);
    // Angle swept by the bend of Found (not negative), 0 when unmeasurable.
    double SweepAngle();
    // The side axis after the frame was built.
    Vector3d SetFrame(const Point3d* origin, const Vector3d* axis, const Vector3d* side);

    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int IsOnSurface(EntityRef ref);
    int MatchContourEnds(const Entity3d& g, const Entity3d& h, std::int32_t figure, int* direction,
                         std::int32_t* element, Entity3d* entity, double* offset);
    // 1 same way, -1 opposite ways, 0 not two faces of this bend.
    int CompareFaces(EntityRef ref);
    int PlaneOffset(const Space& plane, double* offset);

    const Point3d* Origin() const { return &origin_; }
    const Vector3d* Axis() const { return &axis_; }
    const Vector3d* SideAxis() const { return &side_; }
    double Distance() const { return distance_; }
    Space* Frame() const { return frame_.get(); }
    EntityRef Found() const { return found_; }
    int Mode() const { return mode_; }
    ::ModelDb* Db() const { return db_; }
    const CircleProbe* Probe() const { return static_cast<const CircleProbe*>(probe_); }

private:
    Point3d Local(const Point3d& p) const;
    int CollectPoint(const Point3d& s, const Point3d& e);
    int SurfaceStep(const Entity3d& e);
    int FollowStep(const Entity3d& v);
    bool MoveProbe(ContourProbe& probe);
    bool ReadFirstLast(std::int32_t figure, bool last, std::int32_t* id, int* direction, Entity3d* entity);

    ::ModelDb* db_;
    EntityRef found_;
    Point3d origin_{0, 0, 0};
    Vector3d axis_{0, 0, 0};
    Vector3d side_{0, 0, 0};
    double distance_ = 0.0;
    std::unique_ptr<Space> frame_;
    int mode_ = 0;
    void* probe_ = nullptr;  // the running driver's work record
};
