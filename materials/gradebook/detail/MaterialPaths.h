// Material file and database paths from the application folder.
#pragma once

#include <filesystem>

#include "platform/core/CString.h"

namespace gradebook {

// A path built the Windows way ("c:\App\MaterialType\X\Air\X.FEL") as a file
// of this machine; an application folder given as a POSIX path keeps the
// whole path POSIX.
std::filesystem::path MaterialFilePath(const CString& path);
// The application folder followed by "VexTemp\Material.mdb".
CString MaterialDatabasePath(const CString& appFolder);

}  // namespace gradebook
