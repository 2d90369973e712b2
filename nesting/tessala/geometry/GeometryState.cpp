// The geometry code's process-wide state (see GeometryState.h).
#include "nesting/tessala/geometry/GeometryState.h"

namespace tsl {

namespace {
GeometryState gState;
}

GeometryState& Geo() { return gState; }

void ResetGeometryState() {
    // Pool records of the arc count memory are returned by FreeHeapList with
    // the rest of the run; only the heads are forgotten here. Arc90Count
    // goes back to its load value as well: only ResetArcApprox keeps it, and
    // a job whose quill.tol names no ARC_90_APPROX_NUM must not inherit the
    // count of an earlier job.
    gState = GeometryState();
}

}  // namespace tsl
