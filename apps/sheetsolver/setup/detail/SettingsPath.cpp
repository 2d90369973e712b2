// Settings folder lookup.
#include "apps/sheetsolver/setup/detail/SettingsPath.h"

#include "apps/sheetsolver/setup/FolderSetting.h"
#include "platform/core/Paths.h"

namespace setup_detail {

std::string SettingsFolderText() { return FolderSetting("PCHECK_PATH", "C:\\KORVEN3D\\SYS\\"); }

// Plain joining works because the folder text ends with a separator; the name is appended as it
// stands.
std::filesystem::path SettingsFile(const char* name) { return plat::MapPath(SettingsFolderText() + name); }

}  // namespace setup_detail
