// Shared vocabulary of the importer's geometry: the coordinate scalar, the
// element kinds that a geometry list walk yields, and the importer's own
// tolerances, which readers, lists and writers compare through instead of
// the kernel's start values.
#pragma once

namespace imp {

// The coordinate scalar of the records. One alias, so that a float build of
// the same code stays possible.
using Real = double;

// Element kinds yielded by GeomList::NextElement.
inline constexpr int GARC = 0;
inline constexpr int GLINE = 1;
inline constexpr int GDONE = 2;
inline constexpr int GSINGLE_POINT = 3;
inline constexpr int GSINGLE_ELEMENT = 4;

// Chain modes of AddLine / AddArc and of GeomList::ChainPosition.
inline constexpr int CHAIN_FIRST = 0;
inline constexpr int CHAIN_INTERIOR = 1;
inline constexpr int CHAIN_LAST = 2;
inline constexpr int CHAIN_SINGLE = 3;

// The importer's tolerances: distances, angles (radians) and the fixed zero
// tolerance of its guarded arithmetic. The defaults are the import settings'
// defaults; the program replaces the first two from its settings.
inline constexpr double kDefaultCoordTolerance = 0.001;
inline constexpr double kDefaultAngleTolerance = 0.001047;
inline constexpr double kZeroTolerance = 1e-15;

double CoordTolerance();
double AngleTolerance();
// Sets both; a value that is not positive and finite keeps the current one.
void SetTolerances(double coord, double angle);
// Back to the defaults (tests and the host start from them).
void ResetTolerances();

// abs(a - b) < tol, strictly.
inline bool Near(double a, double b, double tol) { return (a > b ? a - b : b - a) < tol; }

}  // namespace imp
