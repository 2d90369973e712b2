// The importer's rules for the kernel's matrices, and Space: a local frame
// (global-to-local Translate, local-to-global Return) whose z axis is a
// chosen direction, with a stack of nested frames. The kernel's own Space
// has another meaning; this one lives in namespace imp.
#pragma once

#include <memory>

#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"
#include "lib/geometry/Vector3d.h"

namespace imp {

// A MatrixT times a scalar scales the nine rotation elements only.
MatrixT ScaleRotation(const MatrixT& m, double s);
void ScaleRotationInPlace(MatrixT& m, double s);
// A turn by angle about axis 0 (x), 1 (y) or 2 (z); the identity when the
// angle is 0 within the importer's angle tolerance.
MatrixT Rotation(double angle, int axis);
// Listings on the standard output.
void DumpMatrix(const MatrixT& m);
void DumpChain(const Transform3d* chain);

// Sign of the arc sense along a transformation chain: -1 exactly when the
// chain's last link has form 1 (negated at every change of form, the first
// link compared with form 0).
int ChainSign(const Transform3d* chain);

class Space {
public:
    // Space tolerance of the constructions' component tests.
    static constexpr double kSpaceTolerance = 1e-17;

    // All absent: the identity.
    Space(const Point3d* origin = nullptr, const Vector3d* z = nullptr, const Vector3d* x = nullptr);
    // x direction (0.05, 0, 0), or (0, 0.05, 0) when z's y and z are both 0.
    Space(const Point3d& origin, const Vector3d& z);
    Space(const Space& other);
    Space& operator=(const Space& other);
    ~Space();

    void Define(const Point3d* origin, const Vector3d* z, const Vector3d* x);

    MatrixT Translate() const { return translate_; }
    MatrixT Return() const { return return_; }

    // Saves the current frame and nests a new one given in this frame's
    // local coordinates.
    void Push(const Point3d* origin, const Vector3d* z, const Vector3d* x);
    // A turn about the local z axis so that local x runs along x.
    void PushXDirection(const Vector3d& x);
    void Pop();
    bool Stacked() const { return stacked_ != nullptr; }

    Point3d ToLocal(const Point3d& p) const { return translate_.TransformPoint(p); }
    Vector3d VectorToLocal(const Vector3d& v) const { return translate_.TransformVector(v); }
    Point3d ToGlobal(const Point3d& p) const { return return_.TransformPoint(p); }
    Vector3d VectorToGlobal(const Vector3d& v) const { return return_.TransformVector(v); }

    Point3d ProjectPointXY(const Point3d& p) const;
    Vector3d ProjectVectorXY(const Vector3d& v) const;
    Point3d ProjectPointYZ(const Point3d& p) const;
    Vector3d ProjectVectorYZ(const Vector3d& v) const;
    Point3d ProjectPointXZ(const Point3d& p) const;
    Vector3d ProjectVectorXZ(const Vector3d& v) const;

    void Dump() const;

private:
    static void Build(const Point3d* origin, const Vector3d* z, const Vector3d* x, MatrixT* translate, MatrixT* ret);

    MatrixT translate_;
    MatrixT return_;
    std::unique_ptr<Space> stacked_;
};

}  // namespace imp
