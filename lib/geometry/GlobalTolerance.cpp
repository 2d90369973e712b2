// Storage of the process-wide value tolerances.
#include "lib/geometry/GlobalTolerance.h"

#include <cmath>

double GlobalCoordTolerance = 1e-15;
double GlobalCoordToleranceSq = 1e-15 * 1e-15;
// 0.001 degree in radians.
double GlobalAngleTolerance = 1.7453292519943296e-05;

void SetGlobalTolerance(double coordTolerance, double angleTolerance) {
    GlobalCoordTolerance = coordTolerance;
    GlobalCoordToleranceSq = coordTolerance * coordTolerance;
    GlobalAngleTolerance = angleTolerance;
}

