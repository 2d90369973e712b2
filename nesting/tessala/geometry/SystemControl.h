// The sections of the system control file quill.sys that follow its header:
// the SHP_APPROX block (the vertex reduction's settings) and the control
// sections NEST_CONTROL, REMNANT_CONTROL, SIMPLIFY_CONTROL, BRIDGE_CONTROL
// and OTHER_CONTROL and PLACE_CONTROL (the general placement's search), in that order. Values that the file does not give keep
// the defaults of the state reset.
#pragma once

#include <cstdio>

namespace tsl {

// Reads quill.sys from the system folder; a missing file changes nothing.
void LoadSystemControl();
// Called by the header reader with the SHP_APPROX line in `line`.
void ReadSystemControlSections(std::FILE* file, char* line);

}  // namespace tsl
