// Space: a local 3D coordinate frame held as the pair of matrices that take
// global coordinates to local ones (Translate) and back (Return), with one
// level of saving for a nested frame (Push / Pop).
#pragma once

#include <memory>

#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class Space2d;

class Space {
public:
    // Plane codes: the local x-y, y-z and x-z planes.
    enum { XY_PLANE = 0, YZ_PLANE = 1, XZ_PLANE = 2 };

    // Both matrices identity, nothing saved.
    Space();
    // Defined from the three arguments unless all are null.
    Space(const Point3d* origin, const Vector3d* z, const Vector3d* x);
    // Copies are values: each owns its own saved frame.
    Space(const Space& other);
    Space& operator=(const Space& other);
    ~Space();

    // Drops the own saved frame and copies the other's two matrices; the
    // other's saved frame is not taken.
    Space& Set(const Space& other);
    // Return = MatrixT::SetAxes(origin, z, x), Translate its rigid inverse.
    // 0 when Return is not rigid (Translate then keeps its former value).
    int Define(const Point3d* origin, const Vector3d* z, const Vector3d* x);

    MatrixT& Translate() { return translate_; }
    const MatrixT& Translate() const { return translate_; }
    MatrixT& Return() { return return_; }
    const MatrixT& Return() const { return return_; }
    // Replace one matrix alone; keeping the pair consistent is the caller's.
    void SetTranslate(const MatrixT& m) { translate_ = m; }
    void SetReturn(const MatrixT& m) { return_ = m; }

    Point3d Origin() const;
    Vector3d XAxis() const;
    Vector3d YAxis() const;
    Vector3d ZAxis() const;

    // Saves the current frame and takes the frame given in current local
    // coordinates. A Push while a frame is saved discards the earlier one.
    void Push(const Point3d* origin, const Vector3d* z, const Vector3d* x);
    // Turns the frame about its local z axis so that x points along x.
    void PushDirection(const Vector3d& x);
    // Restores the saved frame; nothing when none is saved.
    void Pop();

    Point3d ToLocal(const RealTriple& p) const { return translate_.TransformPoint(p); }
    Vector3d VectorToLocal(const RealTriple& v) const { return translate_.TransformVector(v); }
    Point3d ToGlobal(const RealTriple& p) const { return return_.TransformPoint(p); }
    Vector3d VectorToGlobal(const RealTriple& v) const { return return_.TransformVector(v); }

    // Perpendicular projection onto a local coordinate plane; other codes
    // give the input back.
    Point3d ProjectPoint(const Point3d& p, int plane) const;
    Vector3d ProjectVector(const Vector3d& v, int plane) const;
    // Moves p along d onto the local plane, falling back to the perpendicular
    // projection when d runs along the plane; other codes give p back.
    Point3d ProjectAlongDirection(const Vector3d& d, const Point3d& p, int plane) const;
    // Distance of two points measured within a local plane (other codes: 3D).
    double PlaneDistance(const Point3d& p, const Point3d& q, int plane) const;
    // Distance of a point from the local axis normal to the plane (other
    // codes: from the local origin).
    double AxisDistance(const Point3d& p, int plane) const;
    // 1 when the z axes are parallel (either sense); then the other origin's
    // local z goes to *offset and its distance within this plane to *distance.
    int SamePlane(const Space* other, double* offset, double* distance) const;

    // The 2D twin of the two matrices (upper-left 2 x 2 and T1, T2), nothing saved.
    Space2d ToSpace2d() const;

    void Dump() const;

private:
    MatrixT translate_;
    MatrixT return_;
    std::unique_ptr<Space> saved_;
};
