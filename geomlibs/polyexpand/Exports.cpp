// The eight exports over the process-wide expander. Nothing escapes to the
// host: the computation runs inside one trap that turns any failure into
// code -1.
#include <cmath>
#include <cstdint>
#include <exception>

#include "geomlibs/polyexpand/PolyExpand.h"
#include "geomlibs/polyexpand/PolygonExpander.h"
#include "nesting/packwise/geometry/QXLineArc.h"
#include "nesting/packwise/geometry/Tolerances.h"

// Keeps the eight functions visible to dlsym even when the library is built with hidden symbols.
#define POLYEXPAND_EXPORT __attribute__((visibility("default")))

using polyexpand::OffsetSegment;
using polyexpand::PolygonExpander;

extern "C" {

POLYEXPAND_EXPORT bool Reset() {
  PolygonExpander& e = PolygonExpander::Instance();
  e.segments.clear();
  e.result.clear();
  e.computed = false;
  e.lastError = 0;
  return true;
}

POLYEXPAND_EXPORT void AddLine(double x0, double y0, double dx, double dy, double offset) {
  PolygonExpander& e = PolygonExpander::Instance();
  if (std::fabs(dx) < 0.0001 && std::fabs(dy) < 0.0001) return;
  using packwise::SnapValue;
  // Start and chord are snapped separately, so the end is the sum of two snapped values. It may
  // miss the next segment's start slightly, and chaining bridges that gap.
  e.segments.emplace_back(packwise::CQXLineArc(SnapValue(x0), SnapValue(y0), SnapValue(dx), SnapValue(dy), 0.0, 1),
                          offset);
  e.computed = false;
}

POLYEXPAND_EXPORT void AddArc(double cx, double cy, double radius, double startAngle, double sweep, double offset) {
  PolygonExpander& e = PolygonExpander::Instance();
  using packwise::SnapValue;
  const packwise::CQXPoint c(SnapValue(cx), SnapValue(cy));
  const double r = SnapValue(radius);
  // A full circle's chord would have no length, and a chord plus quarter angle could not describe
  // it. Each half has a chord of 2r. Both halves run counterclockwise whatever the sign: a sweep
  // of -6.2832 also lands here.
  if (std::fabs(sweep) > packwise::kTwoPi - 0.0001) {
    e.segments.emplace_back(packwise::CQXLineArc::FromCentre(c, r, startAngle, packwise::kPi, 1), offset);
    e.segments.emplace_back(packwise::CQXLineArc::FromCentre(c, r, startAngle + packwise::kPi, packwise::kPi, 1), offset);
  } else {
    e.segments.emplace_back(packwise::CQXLineArc::FromCentre(c, r, startAngle, sweep, 1), offset);
  }
  e.computed = false;
}

POLYEXPAND_EXPORT void SetArcAccuracy(double accuracy) {
  // Zero, negative or non-finite accuracies would make piece counts undefined.
  if (accuracy > 0.0 && std::isfinite(accuracy)) PolygonExpander::Instance().arcAccuracy = accuracy;
}

// Like the other two setters, this leaves the computed flag alone, so a finished result stays
// until a segment is added or Reset is called.
POLYEXPAND_EXPORT void SetConnectTolerance(double tolerance) { PolygonExpander::Instance().connectTolerance = tolerance; }

// Stored as a bare sign because OffsetEdges multiplies the difference of two offsets by it.
POLYEXPAND_EXPORT void SetConnOffsetLineType(int32_t type) { PolygonExpander::Instance().lineType = type <= 0 ? -1 : 1; }

POLYEXPAND_EXPORT int32_t GetExpandedPolygon(int32_t capacity, double* xs, double* ys) {
  PolygonExpander& e = PolygonExpander::Instance();
  try {
    // The count query and the copy that follows share one computation. Codes 1 and 2 also count as
    // computed, while an exception skips the flag.
    if (!e.computed) {
      e.Compute();
      e.computed = true;
    }
  } catch (...) {
    e.lastError = -1;
    return 0;
  }
  const int32_t n = static_cast<int32_t>(e.result.size());
  // Tested before the pointers, so that a count query may pass null for both.
  if (capacity == 0) return n;
  // A short buffer gets no partial copy, and lastError does not change: a 0 with code 0 can mean
  // that capacity was too small.
  if (capacity < n || !xs || !ys) return 0;
  for (int32_t i = 0; i < n; ++i) {
    xs[i] = e.result[i].x;
    ys[i] = e.result[i].y;
  }
  return n;
}

POLYEXPAND_EXPORT int32_t GetLastErrorCode() { return PolygonExpander::Instance().lastError; }

}  // extern "C"
