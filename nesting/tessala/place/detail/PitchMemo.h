// The pitch of an outline along an axis, kept for reuse: the array trials
// and the strip trials measure the same turned outlines, and a pitch depends
// only on the outline's corners, the distance the copy starts from and the
// geometry settings (the memo watches those).
#pragma once

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/place/detail/MeasureMemo.h"

namespace tsl::place {

// The least step along y (alongY) or x at which a copy, started 2h away,
// sits against the outline; false when the slide fails or the step is not
// positive.
struct OutlinePitchResult {
    bool ok = false;
    double p = 0;
};

inline MeasureMemo<OutlinePitchResult>& OutlinePitches() {
    static MeasureMemo<OutlinePitchResult> memo;
    return memo;
}

inline bool OutlinePitch(const NestPolygon* base, bool alongY, double h, double* p) {
    using Pitch = OutlinePitchResult;
    MeasureMemo<Pitch>& memo = OutlinePitches();
    thread_local MeasureKey key;
    key.Clear();
    key.AddOutline(base);
    key.Add(alongY);
    key.Add(h);
    if (const Pitch* known = memo.Find(key)) {
        if (known->ok) *p = known->p;
        return known->ok;
    }
    NestPolygon* c = CopyPolygon(base);
    if (alongY) MovePolygonY(c, 2 * h);
    else MovePolygonX(c, 2 * h);
    double s = 0;
    const int ok = alongY ? ClearanceShiftY(const_cast<NestPolygon*>(base), c, &s)
                          : ClearanceShiftX(const_cast<NestPolygon*>(base), c, &s);
    FreePolygonList(c);
    Pitch r;
    r.p = 2 * h - s;
    r.ok = ok && r.p > 1e-9;
    memo.Store(key, r);
    if (r.ok) *p = r.p;
    return r.ok;
}

}  // namespace tsl::place
