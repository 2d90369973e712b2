// FrameProfile: what the main frame reads from WIN.INI for itself.
#pragma once

#include "lib/window/Color.h"

namespace shell {

// The frame background from a [colors] "Window" entry: exactly three
// integers "R G B" (each kept to its low byte, as a colour reference
// does); anything else leaves white.
Color ParseFrameBackground(const char* entry);

// [colors] "Window" of WIN.INI (at most 100 characters) parsed as above.
Color FrameBackground();

// [Morvalen] "PCDEBUG" (0 when absent): non-zero keeps the dump commands.
int DebugSetting();

}  // namespace shell
