/*
 * Reads a folder name from the profile, or takes the fallback, and completes it so that a file
 * name can be appended directly.
 */
#include "apps/sheetsolver/setup/FolderSetting.h"

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

std::string FolderWithSeparator(std::string folder) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
    const bool windows = folder.find('\\') != std::string::npos || (folder.size() >= 2 && folder[1] == ':');
    // A bare name such as "temp" shows neither style and gets a backslash.
    folder += !windows && folder.find('/') != std::string::npos ? '/' : '\\';
    return folder;
}

std::string FolderSetting(const char* key, const char* fallback) {
    std::string folder = win::GetProfileString(plat::kMorvalenSection, key, "");
    if (folder.empty()) folder = fallback ? fallback : "";
    return FolderWithSeparator(folder);
}
