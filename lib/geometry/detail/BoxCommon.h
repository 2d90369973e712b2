// What the 2D and 3D boxes share: growing one axis range, the corner side
// tests against a local line or plane, and the frame of a dump row.
#pragma once

#include <cstdio>

namespace geometry_detail {

// Grows [lo, hi] to include v; true when a bound moved.
inline bool GrowRange(double& lo, double& hi, double v) {
    bool changed = false;
    if (v < lo) lo = v, changed = true;
    if (v > hi) hi = v, changed = true;
    return changed;
}

// Grows [lo, hi] to include [otherLo, otherHi]; true when a bound moved.
inline bool GrowRange(double& lo, double& hi, double otherLo, double otherHi) {
    bool changed = false;
    if (otherLo < lo) lo = otherLo, changed = true;
    if (otherHi > hi) hi = otherHi, changed = true;
    return changed;
}

// 1 when the local height of every corner 0..corners-1 lies beyond t, all
// on one side; a corner within t gives 0 at once.
template <class Height>
int CornersClearOf(int corners, Height height, double t) {
    int side = 0;
    for (int k = 0; k < corners; ++k) {
        const double h = height(k);
        int here;
        if (h > t) {
            here = 1;
        } else if (h < -t) {
            here = -1;
        } else {
            return 0;
        }
        if (side != 0 && here != side) return 0;
        side = here;
    }
    return 1;
}

// 1 when the local height of every corner 0..corners-1 lies within t.
template <class Height>
int CornersWithin(int corners, Height height, double t) {
    for (int k = 0; k < corners; ++k) {
        const double h = height(k);
        if (h < -t || h > t) return 0;
    }
    return 1;
}

// Opens a dump row: f, or for a null f the debug file while debug output is
// on; then the column header for an index of at most 1 and the index
// column. Null when there is nowhere to write.
std::FILE* BeginBoxDumpRow(std::FILE* f, long index, const char* header);
// Closes the debug file that BeginBoxDumpRow opened for a null f.
void EndBoxDumpRow(std::FILE* f, std::FILE* out);

}  // namespace geometry_detail
