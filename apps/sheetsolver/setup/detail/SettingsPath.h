// Where datai.cfg and colors.cfg live: the folder of [Morvalen]
// PCHECK_PATH (C:\KORVEN3D\SYS\ when absent or empty), mapped to this
// machine.
#pragma once

#include <filesystem>
#include <string>

namespace setup_detail {

// The folder text with a separator at its end, whether or not the profile
// value has one (FolderSetting's rule).
std::string SettingsFolderText();
// The mapped path of a file in that folder.
std::filesystem::path SettingsFile(const char* name);

}  // namespace setup_detail
