// The views file: the loaded part's lines and arcs for ViewLifter, one count
// line and one record line per segment (the dashed flag after the record
// type tells hidden lines), CR LF line ends, "%f" numbers.
#pragma once
#include <filesystem>
#include <string>

#include "lib/viewkit/Seg2dRing.h"

namespace partbridge {

class CamPartReader;

// The file in the work folder: the [Morvalen] TMP key of WIN.INI (a
// separator added when it lacks one), else the current folder.
std::filesystem::path ViewsFilePath();

// The file's text; `reader` gives the line types (all solid without one).
// Degenerate segments get no record line and are not counted.
std::string ViewsFileText(viewkit::Seg2dRing& ring, const CamPartReader* reader);

// 1 when written (through a temporary renamed over the target), 0 for an
// empty ring or a failed write (`error` says why).
int WriteViewsFile(viewkit::Seg2dRing& ring, const CamPartReader* reader, const std::filesystem::path& path,
                   std::string* error = nullptr);

}  // namespace partbridge
