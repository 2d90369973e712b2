// Elements as they come out of a geometry list, with their own local frame;
// the intersection of two elements; an extents box that accounts for the
// bulge of arcs. Comparisons use the importer's coordinate tolerance.
#pragma once

#include <memory>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/ImpTypes.h"
#include "lib/importgeom/Space.h"

namespace imp {

class ImpElement {
public:
    ImpElement() = default;
    explicit ImpElement(const Point3d& p);
    ImpElement(const Point3d& start, const Point3d& end);
    ImpElement(const Point3d& start, const Vector3d& axis, const Point3d& centre);
    ImpElement(const ImpElement& other);
    ImpElement& operator=(const ImpElement& other);
    ~ImpElement();

    void SetPoint(const Point3d& p);
    void SetLine(const Point3d& start, const Point3d& end);
    void SetArc(const Point3d& start, const Vector3d& axis, const Point3d& centre);
    void Clear();

    int Kind() const { return kind_; }
    Point3d Start() const { return start_; }
    Vector3d Vector() const { return vector_; }
    Point3d Third() const { return third_; }
    const Space* Frame() const { return frame_.get(); }
    Point3d EndPoint() const;
    double Radius() const;  // arcs: distance of start from centre
    double Sweep() const;   // arcs: length of the axis vector

    void SetEnds(const Point3d* start, const Point3d* end);
    // Moves the element sideways by distance, on the side direction gives.
    void Offset(const Vector3d& direction, double distance);
    // Where a point of the carrier lies: 1 start, 2 end, 3 inside; negative
    // outside (see the cpp), 0 off the carrier's plane or undecided.
    int Place(const Point3d& p) const;
    void Print() const;

private:
    void MakeFrame();

    int kind_ = GDONE;
    Point3d start_;
    Vector3d vector_;
    Point3d third_;
    std::unique_ptr<Space> frame_;
};

class ImpIntersect {
public:
    ImpIntersect() = default;
    explicit ImpIntersect(const Point3d& p);
    ImpIntersect(const Point3d& start, const Point3d& end);
    ImpIntersect(const Point3d& start, const Vector3d& axis, const Point3d& centre);

    void SetFirstPoint(const Point3d& p);
    void SetFirstLine(const Point3d& start, const Point3d& end);
    void SetFirstArc(const Point3d& start, const Vector3d& axis, const Point3d& centre);
    const ImpElement& First() const { return a_; }
    ImpElement& Second() { return b_; }

    int RawCode() const { return raw_; }
    int WithPoint(const Point3d& p);
    int WithLine(const Point3d& start, const Point3d& end);
    int WithArc(const Point3d& start, const Vector3d& axis, const Point3d& centre);
    int Compute();
    const Point3d* Points() const { return points_; }
    Point3d PointLocal(int index) const;
    int PlaceOnFirst(const Point3d& p) const { return a_.Place(p); }
    int PlaceOnSecond(const Point3d& p) const { return b_.Place(p); }

private:
    void Reset() {
        raw_ = -10;
        count_ = -1;
    }
    int Raw();

    ImpElement a_;
    ImpElement b_;
    int raw_ = -10;
    int count_ = -1;
    Point3d points_[2];
};

class ImpBox {
public:
    explicit ImpBox(const Space* frame = nullptr) : frame_(frame) {}
    ImpBox(const Point3d& min, const Point3d& max, const Space* frame = nullptr);

    int SetFrame(const Space* frame);
    void Clear() { empty_ = true; }
    bool Empty() const { return empty_; }
    int AddPoint(const Point3d& p);
    int AddLine(const Point3d& start, const Point3d& end);
    int AddArc(const Point3d& start, const Vector3d& axis, const Point3d& centre);
    Point3d Min() const;
    Point3d Max() const;

private:
    int AddLocal(const Point3d& p);

    Point3d min_;
    Point3d max_;
    const Space* frame_ = nullptr;  // not owned
    bool empty_ = true;
};

}  // namespace imp
