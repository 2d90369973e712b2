// The pack module the tooling libraries store their XML files in: C entry
// points, looked up by name in libFoldPack.so at each use.
#pragma once

#include <cstdint>

extern "C" {

// The file list handed to AppendFile: a count, then an array of 255
// buffers of 260 characters each (only the first `count` are read).
struct FileList {
    std::int32_t count;
    char** files;
};

inline constexpr int kFileListEntries = 255;
inline constexpr int kFileNameChars = 260;

// Unpacks every member of the pack into the folder (created when missing).
// 1 when all were written, else 0.
int Extract(const char* pack, const char* folder);
// Adds the files of the list to the pack (created when missing) under their
// own names; a member of the same name is replaced. `mode` is 1. 1 when the
// pack was written, else 0 (the pack is then left as it was).
int AppendFile(const char* pack, FileList* files, int mode);

using ExtractFn = int (*)(const char*, const char*);
using AppendFileFn = int (*)(const char*, FileList*, int);
}
