// ToleranceSet: the five named tolerances of geometric decisions and the
// current set, GlobalToleranceSet, that entity, transformation, box, loop,
// intersection, part-reader and display code compare through.
#pragma once

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/Vector3d.h"
#include "platform/core/Assert.h"

class EscapeChecker;

class ToleranceSet {
public:
    ToleranceSet(double coord, double angle, double scale, double space, double bulge);
    // The abort checker is not owned and so not freed.
    ~ToleranceSet() = default;

    void SetAbortCheck(EscapeChecker* checker) { abortCheck_ = checker; }
    EscapeChecker* AbortCheck() const { return abortCheck_; }

    void SetCoord(double v) { coord_ = v; }
    double Coord() const { return coord_; }
    void SetAngle(double v) { angle_ = v; }
    double Angle() const { return angle_; }
    void SetScale(double v) { scale_ = v; }
    double Scale() const { return scale_; }
    void SetSpace(double v) { space_ = v; }
    double Space() const { return space_; }
    void SetBulge(double v) { bulge_ = v; }
    double Bulge() const { return bulge_; }

    Vector2d CoordVector2d() const { return {coord_, coord_}; }
    Vector3d CoordVector3d() const { return {coord_, coord_, coord_}; }

    // Lowers the scale and space tolerances to coord / factor (at least 1e-15)
    // for a factor above 1; never raises them.
    void AdjustForScale(double factor);

    // The five values to the debug file, one line each.
    void Dump() const;

    // Scalar comparisons, all strict: 1 when abs(a - b) is below the tolerance.
    int EqualCoord(double a, double b) const;
    int IsEqual(double a, double b) const { return EqualCoord(a, b); }
    int EqualAngle(double a, double b) const;
    int EqualScale(double a, double b) const;
    int EqualSpace(double a, double b) const;
    int EqualBulge(double a, double b) const;
    // a - coord < b, and a + coord > b.
    int LessOrEqual(double a, double b) const;
    int GreaterOrEqual(double a, double b) const;

    // Euclidean distance below coord. A null point stands for the origin, a
    // null vector for the zero vector (so EqualVectors3d(&v, nullptr) is a
    // zero-vector test). The Near forms take no null.
    int EqualPoints2d(const Point2d* a, const Point2d* b) const;
    int EqualVectors2d(const Vector2d* a, const Vector2d* b) const;
    int Near2d(const Point2d* a, const Point2d* b) const;
    int EqualPoints3d(const Point3d* a, const Point3d* b) const;
    int EqualVectors3d(const Vector3d* a, const Vector3d* b) const;
    int Near3d(const Point3d* a, const Point3d* b) const {
        PLAT_ASSERT_MSG(a != nullptr && b != nullptr, "Near3d needs two points");
        return Distance3d(*a, *b) < coord_ ? 1 : 0;
    }

    // Direction tests on unit vectors: the angle tolerance is applied to a
    // cosine (to 1 - |cos| for parallel, to |cos| for perpendicular). Parallel
    // gives 1 for the same sense, -1 for the opposite, 0 otherwise; any zero
    // vector or an axis outside the range gives 0.
    int Parallel3d(const Vector3d& a, const Vector3d& b) const;
    int ParallelToAxis3d(const Vector3d& v, int axis) const;
    int Perpendicular3d(const Vector3d& a, const Vector3d& b) const;
    int PerpendicularToAxis3d(const Vector3d& v, int axis) const;
    int Parallel2d(const Vector2d& a, const Vector2d& b) const;
    int ParallelToAxis2d(const Vector2d& v, int axis) const;
    int Perpendicular2d(const Vector2d& a, const Vector2d& b) const;
    int PerpendicularToAxis2d(const Vector2d& v, int axis) const;

private:
    int ParallelOfCosine(double d) const;
    int PerpendicularOfCosine(double d) const;

    double coord_;
    double angle_;
    double scale_;
    double space_;
    double bulge_;
    EscapeChecker* abortCheck_ = nullptr;
};

// The current set; null until the application installs one.
extern ToleranceSet* GlobalToleranceSet;
void SetToleranceSet(ToleranceSet* set);

// The current set for kernel code that compares through it. Using the kernel
// before a set is installed is a programming error and stops the program.
inline const ToleranceSet& CurrentToleranceSet() {
    PLAT_ASSERT_MSG(GlobalToleranceSet != nullptr, "no current tolerance set installed (SetToleranceSet)");
    return *GlobalToleranceSet;
}
