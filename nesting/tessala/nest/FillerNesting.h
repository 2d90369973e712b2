// The candidate ranking of the filler nesting (NestFillerParts, declared in
// LaterNesting.h): where a shape's box ends against the sheet and the used
// extent gives its class, and the class with the shape's far corner, its
// point and its place in the shape order decide between two candidates.
#pragma once

#include <cstdint>
#include <vector>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The best candidate so far; class 25 is none.
struct FillerBest {
    int32_t cls = 25;
    double a = 10000000, b = 10000000;  // far corner of the shape's box
    int32_t order = 12;                 // place of the shape in the order walk
    double px = 0, py = 0;              // the candidate point
};

// 1 rows (the fill grows in y), 2 columns (it grows in x).
void SetFillDirection(int32_t direction);
// Where the last placement stuck out of the used extent (0, 0 on entry).
void SetFillerOverhangMarks(double x, double y);

// The class of a shape box of w x h ending at (x2, y2) on a W x L sheet:
// 11 well inside the used extent, 14 near its edge, 17 beyond it, 20 or 21
// over the sheet's side or end (to slide back), 0 out.
int ClassifyFillerPosition(double x2, double y2, double w, double h, double W, double L);

// 1 when the candidate (far corner a, b; class t; order number i; point
// px, py) is better than `best`. Classes 12, 13, 15, 16, 18 and 19 do not
// exist: internal error 652 "PV2".
int IsBetterFillerCandidate(double a, double b, int32_t t, int32_t i, double px, double py, const FillerBest& best);

// The point followers: a corner point of a placed box goes with the box's
// slide by s toward -y (-x), but stops on the first placed box in its way,
// found by the box of sw x sh standing on the point stretched over the
// slide: just above that box's top (right side) when it lies below the
// point or within a twentieth of sh (sw) of it; a box that stands higher
// than that holds the point where it is.
void FollowPointY(double x, double& y, double s, double sw, double sh, const std::vector<NestBox>& boxes);
void FollowPointX(double& x, double y, double s, double sw, double sh, const std::vector<NestBox>& boxes);

}  // namespace tsl
