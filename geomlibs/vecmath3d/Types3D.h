// The plain exported structs under VecMath3d's classes. Row vectors: a
// point (x, y, z) is transformed by M as [x y z 1] * M; translation sits in
// row 3; products read left to right (p * A * B applies A first).
#pragma once

#define VECMATH3D_API __attribute__((visibility("default")))

struct VECMATH3D_API tagPoint3D {
  double x, y, z;
};

// The name begins with "tab" (the other two with "tag"): hosts use it so.
struct VECMATH3D_API tabVector3D {
  double x, y, z;
};

// 16 doubles row by row: m[r][c].
struct VECMATH3D_API tagMatrix3D {
  double m[4][4];
};

// The one absolute tolerance of every test (equality, zero length,
// parallel, perpendicular, axis recognition); never scaled by lengths.
inline constexpr double kVecTolerance = 1e-4;
