// Opening and reading the engine's text files: paths are kept as texts (the
// host's Windows or POSIX spelling, which the log prints) and mapped only
// when a file is opened; lines are read with at most 198 characters, a
// longer line continuing as the next one.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tsl {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Line buffers hold 198 characters, the line end and the NUL.
inline constexpr int kLineBufferSize = 200;
inline constexpr int kMaxLineChars = 198;

// fopen of a path text through the platform's path mapping; "r" reads text
// (CRLF is read as LF by ReadTextLine), "w"/"a" write LF lines.
FilePtr OpenEngineFile(const std::string& path, const char* mode);
// The system directory's file of that name, as a text.
std::string SystemFilePath(const char* name);
std::string WorkFilePath(const char* name);
// True when a name from the host may name a file of the work directory: a
// plain file name (no separator, drive, "." or "..") without control bytes.
bool IsWorkFileName(std::string_view name);
// The work directory's file prefix + name + extension for a part or stock
// name; empty (which no file call opens, writes or deletes) when the name
// is not a work file name.
std::string WorkFileOf(std::string_view prefix, std::string_view name, std::string_view extension);
bool EngineFileExists(const std::string& path);
void DeleteEngineFile(const std::string& path);

// Reads one line of at most 198 characters into buf (kLineBufferSize bytes),
// keeping its line feed; a CR before the LF is dropped. False at end of file.
bool ReadTextLine(char* buf, std::FILE* f);
// Removes the line end ("\n", "\r\n") in place.
void StripLineEnd(char* text);
void StripLineEnd(std::string& text);

// Writes a whole text file through a temporary and a rename. False when the
// file cannot be written (the previous file is then untouched).
bool WriteEngineFileAtomic(const std::string& path, const std::string& text);

}  // namespace tsl
