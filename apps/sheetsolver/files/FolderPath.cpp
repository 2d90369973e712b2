/*
 * Forwards to the files_detail folder helpers; a joined path longer than kMaxPath comes back empty
 * rather than cut, so callers must test for that.
 */
#include "apps/sheetsolver/files/FolderPath.h"

#include "apps/sheetsolver/files/detail/FileTexts.h"

namespace sheetfiles {

std::string ProfileFolder(const char* key, const char* fallback) {
    return files_detail::ProfileFolder(key, fallback);
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    std::string joined = files_detail::JoinFolder(folder, name);
    if (joined.size() > kMaxPath) return {};
    return joined;
}

}  // namespace sheetfiles
