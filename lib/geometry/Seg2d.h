// Seg2d: the polymorphic flat edge piece of sheet-metal outlines, base of
// Line2d and Arc2d; plus the small helpers used with arcs (AngleQuadrant,
// Sign) and the union of two rectangles that every segment and pattern box
// is built with. Type codes: 0 base, 1 arc, 5 line (also the loop segment
// record types and the text part reader's keywords).
#pragma once

#include "lib/geometry/Matrix3d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Rect2d.h"
#include "lib/geometry/Vector2d.h"

class Seg2d {
public:
    static constexpr int BaseType = 0;
    static constexpr int ArcType = 1;
    static constexpr int LineType = 5;

    Seg2d() = default;
    Seg2d(const Seg2d&) = default;
    virtual ~Seg2d() = default;
    // Copies the reference point only.
    Seg2d& operator=(const Seg2d& other) {
        loc_ = other.loc_;
        return *this;
    }

    virtual Rect2d Box() const;
    virtual double Distance(const Point2d& p) const;
    virtual double DistanceSquared(const Point2d& p) const;
    virtual int Type() const { return BaseType; }
    virtual Point2d MidPoint() const { return {}; }
    virtual void Reverse() {}
    // Moves the segment as a rigid body: fromPt onto toPt, fromDir onto toDir.
    virtual void Relocate(const Point2d& fromPt, const Vector2d& fromDir, const Point2d& toPt,
                          const Vector2d& toDir);
    virtual void Transform(const Matrix3d& m);
    virtual void SetLength(double) {}
    virtual double Length() const { return 0.0; }
    virtual void SetStartPoint(const Point2d&) {}
    virtual Point2d StartPoint() const { return {}; }
    virtual void SetEndPoint(const Point2d&) {}
    virtual Point2d EndPoint() const { return {}; }
    // Appends one line to "debug.txt" in the current folder.
    virtual void Print() const;

    Point2d Loc() const { return loc_; }
    void SetLoc(const Point2d& p) { loc_ = p; }

protected:
    // The rigid move that takes fromPt to toPt and turns fromDir onto toDir.
    static Matrix3d RelocationMatrix(const Point2d& fromPt, const Vector2d& fromDir, const Point2d& toPt,
                                     const Vector2d& toDir);

    Point2d loc_;  // start of a line, centre of an arc
};

// 3 for a <= -pi/2, 4 for (-pi/2, 0], 1 for (0, pi/2], 2 above.
int AngleQuadrant(double a);
// -1.0 below 0, else 1.0 (Sign(0) is 1.0).
double Sign(double v);
// Grows r to cover other; both must have X1 <= X2 and Y1 <= Y2.
void ExtendRect2d(Rect2d& r, const Rect2d& other);
