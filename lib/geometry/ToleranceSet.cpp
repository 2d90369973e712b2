// Tolerant comparisons of the tolerance set and the current-set pointer.
#include "lib/geometry/ToleranceSet.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "platform/core/Assert.h"

// Answers geometric questions by comparing a difference, distance or cosine with one of the set's
// thresholds, using a strict less-than for equality. Point and vector equality use the coordinate
// tolerance; direction tests first reject vectors that count as zero, then normalize and compare
// the cosine with the angle tolerance. Kernel code reaches the active set through this global
// pointer, which has to be installed before the first comparison.
ToleranceSet* GlobalToleranceSet = nullptr;

// Only the pointer is kept, so the set must outlive its use as the current one, and later changes
// to its tolerances take effect at once.
void SetToleranceSet(ToleranceSet* set) { GlobalToleranceSet = set; }

ToleranceSet::ToleranceSet(double coord, double angle, double scale, double space, double bulge)
    : coord_(coord), angle_(angle), scale_(scale), space_(space), bulge_(bulge) {}

// Works from coord_, which stays unchanged, so repeating a call with the same factor lowers
// nothing further. With coord 1e-3, scale 1e-4 and space 1e-6, a factor of 100 gives t = 1e-5:
// scale drops to 1e-5 and space stays.
void ToleranceSet::AdjustForScale(double factor) {
    // Written so that a NaN factor fails the test and changes nothing.
    if (!(factor > 1.0)) return;
    double t = coord_ / factor;
    // The floor keeps the tolerance above 0, where the strict tests would reject even two
    // identical values.
    if (t <= 1e-15) t = 1e-15;
    if (t < scale_) scale_ = t;
    if (t < space_) space_ = t;
}

void ToleranceSet::Dump() const {
    DebugPrintf(" Coordinate Tolerance = %e\n", coord_);
    DebugPrintf(" Angle      Tolerance = %e\n", angle_);
    DebugPrintf(" Scale      Tolerance = %e\n", scale_);
    DebugPrintf(" Space      Tolerance = %e\n", space_);
    DebugPrintf(" Bulge      Factor    = %e\n", bulge_);
}

// In all five equality tests a NaN on either side gives 0. Equality here does not chain: a may
// equal b and b equal c while a and c differ.
int ToleranceSet::EqualCoord(double a, double b) const { return std::fabs(a - b) < coord_ ? 1 : 0; }
int ToleranceSet::EqualAngle(double a, double b) const { return std::fabs(a - b) < angle_ ? 1 : 0; }
int ToleranceSet::EqualScale(double a, double b) const { return std::fabs(a - b) < scale_ ? 1 : 0; }
int ToleranceSet::EqualSpace(double a, double b) const { return std::fabs(a - b) < space_ ? 1 : 0; }
int ToleranceSet::EqualBulge(double a, double b) const { return std::fabs(a - b) < bulge_ ? 1 : 0; }
int ToleranceSet::LessOrEqual(double a, double b) const { return a - coord_ < b ? 1 : 0; }
int ToleranceSet::GreaterOrEqual(double a, double b) const { return a + coord_ > b ? 1 : 0; }

int ToleranceSet::EqualPoints2d(const Point2d* a, const Point2d* b) const {
    const Point2d pa = a ? *a : Point2d();
    const Point2d pb = b ? *b : Point2d();
    return Distance2d(pa, pb) < coord_ ? 1 : 0;
}

int ToleranceSet::EqualVectors2d(const Vector2d* a, const Vector2d* b) const {
    const Point2d pa = a ? Point2d(*a) : Point2d();
    const Point2d pb = b ? Point2d(*b) : Point2d();
    return EqualPoints2d(&pa, &pb);
}

int ToleranceSet::Near2d(const Point2d* a, const Point2d* b) const {
    PLAT_ASSERT_MSG(a != nullptr && b != nullptr, "Near2d needs two points");
    return Distance2d(*a, *b) < coord_ ? 1 : 0;
}

int ToleranceSet::EqualPoints3d(const Point3d* a, const Point3d* b) const {
    const Point3d pa = a ? *a : Point3d();
    const Point3d pb = b ? *b : Point3d();
    return Distance3d(pa, pb) < coord_ ? 1 : 0;
}

int ToleranceSet::EqualVectors3d(const Vector3d* a, const Vector3d* b) const {
    const Point3d pa = a ? Point3d(*a) : Point3d();
    const Point3d pb = b ? Point3d(*b) : Point3d();
    return EqualPoints3d(&pa, &pb);
}

// Near 1 the cosine changes slowly, so this test is much wider than the perpendicular one: an
// angle tolerance of 1e-6 accepts about 0.0014 radians here but only about 1e-6 radians around the
// right angle.
int ToleranceSet::ParallelOfCosine(double d) const {
    // The outer fabs is what rejects other directions: without it a cosine of 0.5 would give -0.5,
    // which is below any positive tolerance.
    if (std::fabs(std::fabs(d) - 1.0) < angle_) return d > 0.0 ? 1 : -1;
    return 0;
}

int ToleranceSet::PerpendicularOfCosine(double d) const { return std::fabs(d) < angle_ ? 1 : 0; }

namespace {

// For a unit vector this component is already the cosine of its angle to the axis, so no dot
// product is needed. Callers check the range, as any other value reads z.
double AxisComponent(const Vector3d& u, int axis) {
    switch (axis) {
        case 0: return u.x();
        case 1: return u.y();
        default: return u.z();
    }
}

}  // namespace

int ToleranceSet::Parallel3d(const Vector3d& a, const Vector3d& b) const {
    // A vector shorter than the coordinate tolerance counts as having no direction, whatever it
    // points to: with coord 0.01, (0.005, 0, 0) is not parallel to (1, 0, 0).
    if (EqualVectors3d(&a, nullptr) || EqualVectors3d(&b, nullptr)) return 0;
    return ParallelOfCosine(Dot3d(Unit3d(a), Unit3d(b)));
}

int ToleranceSet::ParallelToAxis3d(const Vector3d& v, int axis) const {
    if (axis < 0 || axis > 2) return 0;
    if (EqualVectors3d(&v, nullptr)) return 0;
    return ParallelOfCosine(AxisComponent(Unit3d(v), axis));
}

// A 0 can also mean that one vector was too short to judge, so it does not prove the directions
// are oblique.
int ToleranceSet::Perpendicular3d(const Vector3d& a, const Vector3d& b) const {
    if (EqualVectors3d(&a, nullptr) || EqualVectors3d(&b, nullptr)) return 0;
    return PerpendicularOfCosine(Dot3d(Unit3d(a), Unit3d(b)));
}

int ToleranceSet::PerpendicularToAxis3d(const Vector3d& v, int axis) const {
    if (axis < 0 || axis > 2) return 0;
    if (EqualVectors3d(&v, nullptr)) return 0;
    return PerpendicularOfCosine(AxisComponent(Unit3d(v), axis));
}

int ToleranceSet::Parallel2d(const Vector2d& a, const Vector2d& b) const {
    if (EqualVectors2d(&a, nullptr) || EqualVectors2d(&b, nullptr)) return 0;
    return ParallelOfCosine(Dot2d(Unit2d(a), Unit2d(b)));
}

int ToleranceSet::ParallelToAxis2d(const Vector2d& v, int axis) const {
    if (axis < 0 || axis > 1) return 0;
    if (EqualVectors2d(&v, nullptr)) return 0;
    // Widened to 3D only to share AxisComponent; the range check above keeps the added third
    // component from being read.
    return ParallelOfCosine(AxisComponent(Vector3d(Unit2d(v)), axis));
}

int ToleranceSet::Perpendicular2d(const Vector2d& a, const Vector2d& b) const {
    if (EqualVectors2d(&a, nullptr) || EqualVectors2d(&b, nullptr)) return 0;
    return PerpendicularOfCosine(Dot2d(Unit2d(a), Unit2d(b)));
}

int ToleranceSet::PerpendicularToAxis2d(const Vector2d& v, int axis) const {
    if (axis < 0 || axis > 1) return 0;
    if (EqualVectors2d(&v, nullptr)) return 0;
    return PerpendicularOfCosine(AxisComponent(Vector3d(Unit2d(v)), axis));
}
