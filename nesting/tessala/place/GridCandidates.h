// Grid mode, parts of common-cut mode 4: candidates of two copies that
// share one straight cut, back to back on a hull edge that forms the
// whole top side of the part turned onto it.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Kind-1 candidates (the second copy turned by half a turn against the
// first), without outline and with a zero box, in edge order.
PlaceCandidate* BuildGridBackToBack(const PartType* pt, const int8_t* qualifies);

// With mirroring allowed: kind-2 candidates (the part and its mirror image
// on the shared top edge) followed by kind-4 ones (the part, its mirror
// image above, its mirror image beside and the part half-turned in the
// diagonal corner, sharing a top and a side edge).
PlaceCandidate* BuildGridMirrorGroups(const PartType* pt, const int8_t* qualifies);

// The shifts (dx, dy) by which the second copy of a pair must move back so
// that its derived outline no longer overlaps the first one's.
void CompactGridPair(NestPolygon* first, NestPolygon* second, double* dx, double* dy);

}  // namespace tsl
