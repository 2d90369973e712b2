// Remaining-strip fill (see StripFill.h).
#include "nesting/tessala/place/StripFill.h"

namespace tsl {

void PlaceInRemainingStrip(PartType*, NestPlacement*, double, double, SheetNest*) {}
void ResetRemainderFillState() {}

}  // namespace tsl
