// The .trt file without its dialogs: the XML document of the turret and
// the pack that holds it.
#pragma once

#include <string>

namespace turret::detail {

// The document of the current turret; false when it was not saved.
bool WriteTurretXml(const std::string& path);
// Replaces the station lists (deleting the stations they held) by the
// document's; false with everything unchanged when it cannot be read.
bool ReadTurretXml(const std::string& path);
// The document packed as <title>.xml into the pack, through a private
// work folder.
bool ExportTrt(const std::string& pack);
bool ImportTrt(const std::string& pack);
// When the first two stations share one number position, every station's
// number position is set again.
void RenumberIfShared();
// The date written into the file; tests fix it.
void SetFileDate(const std::string& mmddyy);

}  // namespace turret::detail
