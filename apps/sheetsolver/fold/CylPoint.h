// The cylindrical point lives in the geometry kernel; the fold engine's
// callers keep including it from here.
#pragma once

#include "lib/geometry/CylPoint.h"
