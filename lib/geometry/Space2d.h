// Space2d: the flange-plane twin of Space, a local 2D frame held as the pair
// Translate (global to local) and Return (local to global) of MatrixP, with
// one level of saving.
#pragma once

#include <memory>

#include "lib/geometry/MatrixP.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"

class Space2d {
public:
    // Codes: onto the local x axis, onto the local y axis.
    enum { X_AXIS = 0, Y_AXIS = 1 };

    Space2d();
    // Defined from the arguments unless both are null.
    Space2d(const Point2d* origin, const Vector2d* x);
    Space2d(const Space2d& other);
    Space2d& operator=(const Space2d& other);
    ~Space2d();

    Space2d& Set(const Space2d& other);
    int Define(const Point2d* origin, const Vector2d* x);

    MatrixP& Translate() { return translate_; }
    const MatrixP& Translate() const { return translate_; }
    MatrixP& Return() { return return_; }
    const MatrixP& Return() const { return return_; }
    void SetTranslate(const MatrixP& m) { translate_ = m; }
    void SetReturn(const MatrixP& m) { return_ = m; }

    Point2d Origin() const { return ToGlobal(Point2d(0, 0)); }
    Vector2d XAxis() const { return VectorToGlobal(Vector2d(1, 0)); }
    Vector2d YAxis() const { return VectorToGlobal(Vector2d(0, 1)); }

    void Push(const Point2d* origin, const Vector2d* x);
    void PushDirection(const Vector2d& x);
    void Pop();

    Point2d ToLocal(const RealPair& p) const { return translate_.TransformPoint(p); }
    Vector2d VectorToLocal(const RealPair& v) const { return translate_.TransformVector(v); }
    Point2d ToGlobal(const RealPair& p) const { return return_.TransformPoint(p); }
    Vector2d VectorToGlobal(const RealPair& v) const { return return_.TransformVector(v); }

    // Code 0 sets the local y to 0, code 1 the local x; other codes change nothing.
    Point2d ProjectPoint(const Point2d& p, int code) const;
    Vector2d ProjectVector(const Vector2d& v, int code) const;
    // Moves p along d onto a local axis, or perpendicular onto it when d runs
    // along the axis; other codes give p back.
    Point2d ProjectAlongDirection(const Vector2d& d, const Point2d& p, int code) const;
    // Signed local x1 - x2 (code 0) or y1 - y2 (code 1); other codes the distance.
    double CoordinateDifference(const Point2d& p, const Point2d& q, int code) const;
    // Signed local x (code 0) or y (code 1); other codes the distance from the origin.
    double LocalCoordinate(const Point2d& p, int code) const;

    void Dump() const;

private:
    MatrixP translate_;
    MatrixP return_;
    std::unique_ptr<Space2d> saved_;
};
