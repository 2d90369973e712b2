// The debug file "c:\debug.txt": every dump of the kernel appends to it while
// debug output is on. The programs switch the flag from their debug settings
// key; the library starts with it on.
#pragma once

#include <cstdio>
#include <filesystem>

int IsDebugOutput();
void EnableDebugOutput();
void DisableDebugOutput();

// Appends printf-style text (C locale) to the debug file while debug output is
// on. The file is opened and closed around every call, so a crash loses
// nothing already written; when it cannot be opened the text is dropped.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where "c:\debug.txt" lands on this machine.
std::filesystem::path DebugFilePath();

// Opens the debug file for appending for dumps that write several lines to one
// stream. nullptr while debug output is off or when the file cannot be opened;
// the caller closes what it gets.
std::FILE* OpenDebugFile();
