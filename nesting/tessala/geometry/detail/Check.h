// Internal consistency checks of the geometry code: a broken ring or an
// impossible case ends the run with error 652 and a short location tag.
#pragma once

#include "nesting/tessala/engine/Errors.h"

namespace tsl::geo_detail {

[[noreturn]] inline void InternalCheck(const char* tag) { ReportError(652, tag); }

}  // namespace tsl::geo_detail
