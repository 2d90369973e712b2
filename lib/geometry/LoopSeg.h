// LoopSeg: the record of one loop segment in the global loop segment store:
// its type (5 line, 1 arc, 0 freed), the ring links, one end point and the
// bulge (0 for a line; for an arc its signed sagitta, positive for a
// counterclockwise arc).
#pragma once

#include "lib/geometry/BlockStore.h"
#include "lib/geometry/Frame2d.h"
#include "lib/geometry/Matrix3d.h"
#include "lib/geometry/Point2d.h"

class Seg2d;

class LoopSeg {
public:
    LoopSeg() = default;

    // Type, start point and bulge of a segment; links 0.
    static LoopSeg FromSeg2d(const Seg2d& segment);

    int Type() const { return type_; }
    int SetType(int t) { return type_ = t; }
    StoreHandle Next() const { return next_; }
    StoreHandle SetNext(StoreHandle h) { return next_ = h; }
    StoreHandle Previous() const { return prev_; }
    StoreHandle SetPrevious(StoreHandle h) { return prev_ = h; }
    Point2d Point() const { return point_; }
    void SetPoint(const Point2d& p) { point_ = p; }
    double Bulge() const { return bulge_; }
    double SetBulge(double b) { return bulge_ = b; }

    // Swaps the links; an arc's bulge changes sign with its direction.
    void Reverse();
    void Place(const Frame2d& frame) { point_ = frame.ToLocal(point_); }
    // The point through the matrix. A mirroring matrix turns the arc the
    // other way (the bulge changes sign) and a scale scales the bulge, so
    // the segment keeps its shape.
    void Transform(const Matrix3d& m);

private:
    int type_ = 5;
    StoreHandle next_ = 0;
    StoreHandle prev_ = 0;
    Point2d point_;
    double bulge_ = 0.0;
};
