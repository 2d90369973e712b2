// View3d: the viewing frame of a 3D window (origin; right, up and
// towards-the-viewer axes; distance; perspective flag) with its world-to-view
// matrix, applied in row form, and the standard views 100-107.
#pragma once

#include "lib/geometry/Matrix4d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class View3d {
public:
    enum StandardView {
        FRONT = 100,
        TOP = 101,
        LEFT = 102,
        ISOMETRIC = 103,
        REVERSE = 104,
        BACK = 105,
        BOTTOM = 106,
        RIGHT = 107,
    };

    // The isometric view at distance 500, no perspective.
    View3d();

    // 1 for a code 100-107; any other code returns 0 and changes nothing.
    int SetStandard(int code);
    // 0 and no change when up and dir are parallel. YAxis is not made
    // perpendicular to ZAxis.
    int SetFromVectors(const Vector3d& dir, const Vector3d& up);
    void Set(const Point3d& origin, const Vector3d& dir, const Vector3d& up, double distance);
    // Copies to the pointers that are not null.
    void Get(Point3d* origin, Vector3d* xAxis, Vector3d* yAxis, Vector3d* zAxis, double* distance) const;
    Matrix4d Matrix() const { return matrix_; }

    void SetOrigin(const Point3d& p);
    void Move(const Vector3d& v);
    void SetPerspective(int flag);
    int Perspective() const { return perspective_; }

    // Turns the axes about XAxis by a1, then about YAxis by a2.
    void Rotate(double a1, double a2);
    // Turns the axes about ZAxis.
    void Roll(double a);
    // As Rotate, with the origin carried along.
    void Orbit(double a1, double a2);

    Point3d ViewToWorld(const Point2d& q) const;
    Point3d LocalToWorld(const Point3d& q) const;
    // Through Matrix in row form and divided by w (0.0001 when w is exactly 0).
    Point3d WorldToView(const Point3d& p) const;
    Point2d WorldToView2d(const Point3d& p) const;

    // Rebuilds Matrix from the frame; every change of the frame calls it.
    void Update();

private:
    void SetAxesFrom(const Vector3d& z, const Vector3d& y);
    void TurnAxes(const Matrix4d& r);
    RealQuad ToViewQuad(const Point3d& p) const;

    Point3d origin_;
    Vector3d xAxis_;
    Vector3d yAxis_;
    Vector3d zAxis_;
    double distance_ = 500.0;
    Matrix4d matrix_;
    int perspective_ = 0;
};
