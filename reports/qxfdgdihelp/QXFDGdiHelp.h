// The picture loader module: one export, looked up by name.
#pragma once

#include "platform/win/WinDefs.h"

extern "C" {
// A device bitmap of the picture file (a Windows path or a POSIX one), or
// null when the file cannot be read as a picture. The caller owns it.
__attribute__((visibility("default"))) win::HBITMAP LoadPicFile(const char* path);
}
