// Saves what a window shows, its children included, as a PNG file: for
// tests and for people checking what a program draws; and a printed page
// kept as an image, as a PNG file.
#pragma once

#include <string>

#include "platform/win/Print.h"
#include "platform/win/WinDefs.h"

namespace win {

// The image is encoded in memory and written through the platform's atomic
// file: whole or not at all, an older file kept on failure (a full disk), a
// device or FIFO never replaced, a name ending in '/' refused. False with a
// message when the window is unknown or the file cannot be written.
bool SaveWindowImage(HWND hwnd, const std::string& path, std::string* error = nullptr);
bool SavePageImage(const PrintedPage& page, const std::string& path, std::string* error = nullptr);

}  // namespace win
