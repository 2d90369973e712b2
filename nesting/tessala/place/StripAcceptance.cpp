// Array acceptance in the strip re-nest variant.
#include "nesting/tessala/place/ArrayTrial.h"

namespace tsl {

int AcceptStripArray(const PartType*, const StockSheet*, TrialArray*, double*, int, int) { return 0; }

}  // namespace tsl
