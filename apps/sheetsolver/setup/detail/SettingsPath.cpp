// Settings folder lookup.
#include "apps/sheetsolver/setup/detail/SettingsPath.h"

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace setup_detail {

std::string SettingsFolderText() {
    char value[260];
    win::GetProfileString(plat::kMorvalenSection, "PCHECK_PATH", "", value, sizeof value);
    std::string folder = value[0] ? value : "C:\\KORVEN3D\\SYS\\";
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

std::filesystem::path SettingsFile(const char* name) { return plat::MapPath(SettingsFolderText() + name); }

}  // namespace setup_detail
