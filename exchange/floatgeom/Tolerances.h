// The import library's process-wide tolerances (floats, unguarded: one
// import at a time) and the policy through which the kernel templates read
// them. A policy is a type with static KernelCoord(), KernelCoordSq(),
// KernelAngle(), ImportCoord(), ImportAngle() and ImportCurve().
#pragma once

namespace floatgeom {

extern float KernelCoordTolerance;         // 0.0001: point and vector compares
extern float KernelCoordToleranceSquared;  // 1e-8: unit-length tests
extern float KernelAngleTolerance;         // 0.001 degree in radians
extern float ImportCoordTolerance;         // 0.001: list attributes, planarity, sweeps
extern float ImportAngleTolerance;         // 0.001047: rotation by angles
extern float ImportCurveTolerance;         // 0.05: chord tolerance of curve approximation
extern float SpaceTolerance;               // zero test of a Space built from axes

// Back to the initial values (tests, and a host that starts afresh).
void ResetTolerances();

// The policy of the library's own build: the live process-wide values.
struct ImportPolicy {
    static float KernelCoord() { return KernelCoordTolerance; }
    static float KernelCoordSq() { return KernelCoordToleranceSquared; }
    static float KernelAngle() { return KernelAngleTolerance; }
    static float ImportCoord() { return ImportCoordTolerance; }
    static float ImportAngle() { return ImportAngleTolerance; }
    static float ImportCurve() { return ImportCurveTolerance; }
};

// Fixed values of the double kernel's defaults, for builds that compare
// against it (and for code that must not follow the settings).
struct FixedPolicy {
    static double KernelCoord() { return 1e-4; }
    static double KernelCoordSq() { return 1e-8; }
    static double KernelAngle() { return 1.7453292e-5; }
    static double ImportCoord() { return 0.001; }
    static double ImportAngle() { return 0.001047; }
    static double ImportCurve() { return 0.05; }
};

// tolerance > |a - b|: strict, so a difference equal to the tolerance is unequal.
template <class T>
inline bool NearlyEqualT(T a, T b, T tolerance) {
    T d = a - b;
    if (d < 0) d = -d;
    return tolerance > d;
}
inline bool NearlyEqualF(float a, float b, float tolerance) { return NearlyEqualT<float>(a, b, tolerance); }

}  // namespace floatgeom
