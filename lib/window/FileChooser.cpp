// FileChooser: selection, wildcard and writability checks.
#include "lib/window/FileChooser.h"

#include <fcntl.h>
#include <unistd.h>

#include "lib/window/ListBox.h"
#include "lib/window/detail/ControlOps.h"
#include "platform/core/Paths.h"

using namespace window_detail;

namespace {

// The part after the last separator (either kind) or drive colon.
std::string FileNamePart(const std::string& path) {
    const auto cut = path.find_last_of("/\\:");
    // "C:\docs\a.txt" and "C:a.txt" both give "a.txt"; "docs/" gives an empty name.
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool FileChooser::GetSelectedText(char* buffer, int size) const {
    // A temporary ListBox on the same dialog and id does the reading.
    return ListBox(dialog_, listId_).GetSelectedText(buffer, size);
}

int FileChooser::HasWildcard(const std::string& path) {
    const std::string name = FileNamePart(path);
    // Only the name part counts, so a "*" in a directory name gives 0. A "?" is not taken as a
    // wildcard.
    return name.empty() || name.find('*') != std::string::npos ? 1 : 0;
}

int FileChooser::CannotWrite(const std::string& path) {
    // A path ending in a separator names no file, so it is refused before the file system is
    // touched.
    if (FileNamePart(path).empty()) return 1;
    const std::string mapped = plat::MapPath(path).string();
    // For an existing file the permissions alone decide and it is not opened; a read-only file
    // gives 1.
    if (::access(mapped.c_str(), F_OK) == 0) return ::access(mapped.c_str(), R_OK | W_OK) == 0 ? 0 : 1;
    // Exclusive: a file that appeared meanwhile is not ours to remove.
    const int fd = ::open(mapped.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // A missing directory ends here, as does a name taken since the check above.
    if (fd < 0) return 1;
    ::close(fd);
    ::unlink(mapped.c_str());
    return 0;
}

void FileChooser::Enable() {
    // Both controls of the pair change together, the list first.
    EnableControl(DialogItem(dialog_, listId_), true);
    EnableControl(DialogItem(dialog_, companionId_), true);
}

void FileChooser::Disable() {
    EnableControl(DialogItem(dialog_, listId_), false);
    EnableControl(DialogItem(dialog_, companionId_), false);
}

void FileChooser::Show() {
    ShowControl(DialogItem(dialog_, listId_), true);
    ShowControl(DialogItem(dialog_, companionId_), true);
}

void FileChooser::Hide() {
    ShowControl(DialogItem(dialog_, listId_), false);
    ShowControl(DialogItem(dialog_, companionId_), false);
}
