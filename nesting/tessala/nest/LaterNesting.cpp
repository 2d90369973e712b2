// Nesting modes that place nothing yet (see LaterNesting.h).
#include "nesting/tessala/nest/LaterNesting.h"

namespace tsl {


}  // namespace tsl
