// Polyline3d: a 3D point chain with a kind value kept for its owner.
#pragma once

#include <memory>

#include "lib/geometry/Point3dList.h"
#include "lib/geometry/Transform3d.h"

class Polyline3d {
public:
    explicit Polyline3d(int kind);
    ~Polyline3d() = default;
    Polyline3d(const Polyline3d&) = delete;
    Polyline3d& operator=(const Polyline3d&) = delete;

    // Appends t.TransformPoint((x, y, z)) times s.
    void AddPoint(double x, double y, double z, double s, const Transform3d& t);
    Point3dList* Points() { return points_.get(); }
    int Count() const { return count_; }
    int Kind() const { return kind_; }
    int Flag() const { return flag_; }

private:
    std::unique_ptr<Point3dList> points_;
    int count_ = 0;
    int kind_;
    int flag_ = 0;
};
