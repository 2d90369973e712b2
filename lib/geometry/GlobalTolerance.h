// The process-wide tolerances read directly by the point, vector and matrix
// values, apart from the current ToleranceSet that entity code compares through.
#pragma once

#include <cmath>

// Tolerance of the tolerant equality of points and vectors.
extern double GlobalCoordTolerance;
// Its square, compared against squared lengths (unit tests, Normalize).
extern double GlobalCoordToleranceSq;
// Angle tolerance of the value and matrix classes, in radians.
extern double GlobalAngleTolerance;

// Sets the coordinate tolerance (and its square) and the angle tolerance together.
void SetGlobalTolerance(double coordTolerance, double angleTolerance);

// 1 when abs(a - b) < tol, else 0. Strict: a difference equal to tol is unequal.
inline int NearlyEqual(double a, double b, double tol) { return std::fabs(a - b) < tol ? 1 : 0; }
