// VecMath3d (libVecMath3d.so): exported 3D point, vector and matrix classes
// and four free functions. No state, no allocation, no failure reporting.
#pragma once

#include "geomlibs/vecmath3d/CMatrix3D.h"
#include "geomlibs/vecmath3d/CPoint3D.h"
#include "geomlibs/vecmath3d/CVector3D.h"
