// Saves what a window shows, its children included, as a PNG file: for
// tests and for people checking what a program draws.
#pragma once

#include <string>

#include "platform/win/WinDefs.h"

namespace win {

// The file is written to a temporary beside it and renamed. False with a
// message when the window is unknown or the file cannot be written.
bool SaveWindowImage(HWND hwnd, const std::string& path, std::string* error = nullptr);

}  // namespace win
