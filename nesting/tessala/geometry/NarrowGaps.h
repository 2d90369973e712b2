// Narrow-gap simplification: closes every gap of a polygon narrower than the
// width limit W (NarrowLimit). The polygon is swept with horizontal and then
// vertical lines; where two successive boundary crossings on a line are
// closer than W and the stretch between them lies outside the polygon, the
// polygon is cut along that stretch. A closed-off gap becomes a separate
// clockwise piece; cuts that would split the material (a neck) are refused.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Consumes the polygon. Counter-clockwise input: the outline first, the
// clockwise gap pieces after it with keepAll 1 (freed with 0). Clockwise
// input: all pieces by descending area.
NestPolygon* SimplifyPolygon(NestPolygon* polygon, int keepAll);
NestPolygon* SimplifyPolygonList(NestPolygon* list);
NestPolygon* SimplifyPolygonTuned(NestPolygon* polygon);
NestPolygon* SimplifyPolygonScaled(NestPolygon* polygon, int keepAll);
void ResetSimplifyLists();

}  // namespace tsl
