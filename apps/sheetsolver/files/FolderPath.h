// FolderPath: the one way SheetSolver joins a folder from WIN.INI and a file
// name, whether or not the folder ends in a separator. Windows names map
// under the platform's root folder when they are opened.
#pragma once

#include <cstddef>
#include <string>

namespace sheetfiles {

// Paths longer than this are refused (the classic MAX_PATH, with its NUL).
inline constexpr std::size_t kMaxPath = 259;

// A folder key of [Morvalen], or the fallback when
// it is missing or empty, ending in a separator.
std::string ProfileFolder(const char* key, const char* fallback);
// The folder and the name with one separator between them ("" folder: the
// name); empty when the result would be longer than kMaxPath.
std::string JoinFolder(const std::string& folder, const std::string& name);

}  // namespace sheetfiles
