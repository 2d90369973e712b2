// Engine file access over the platform's path mapping (see EngineFiles.h).
#include "nesting/tessala/engine/EngineFiles.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "nesting/tessala/engine/EngineState.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace tsl {

FilePtr OpenEngineFile(const std::string& path, const char* mode) {
    // An empty path yields a null pointer before any mapping, so a name refused by WorkFileOf ends
    // here as a file that failed to open.
    if (path.empty()) return nullptr;
    return FilePtr(plat::FOpen(path, mode));
}

// Plain joining: the directory text must already end in a separator, since none is added here.
std::string SystemFilePath(const char* name) { return Engine().systemDirectory + name; }
std::string WorkFilePath(const char* name) { return Engine().workDirectory + name; }

bool IsWorkFileName(std::string_view name) {
    // The cast keeps bytes from 0x80 up out of the control range where char is signed, so accented
    // names pass this loop.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return plat::IsPlainFileName(name);
}

std::string WorkFileOf(std::string_view prefix, std::string_view name, std::string_view extension) {
    std::string file;
    file.reserve(prefix.size() + name.size() + extension.size());
    file.append(prefix).append(name).append(extension);
    // The name is tested by itself as well because a prefix can hide a bad one: ".." after "a"
    // gives "a..", which is no longer "..".
    if (!IsWorkFileName(name) || !IsWorkFileName(file)) return {};
    return Engine().workDirectory + file;
}

bool EngineFileExists(const std::string& path) {
    // With the error code, a failed query gives false instead of throwing; a directory also gives
    // false.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(plat::MapPath(path), ec);
}

void DeleteEngineFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    // A missing file or a failed removal raises nothing, and the caller is not told.
    std::filesystem::remove(plat::MapPath(path), ec);
}

bool ReadTextLine(char* buf, std::FILE* f) {
    return plat::FGets(buf, kMaxLineChars + 1, f) != nullptr;
}

void StripLineEnd(char* text) {
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
}

void StripLineEnd(std::string& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}

bool WriteEngineFileAtomic(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    return plat::WriteFileAtomic(plat::MapPath(path), std::string_view(text));
}

}  // namespace tsl
