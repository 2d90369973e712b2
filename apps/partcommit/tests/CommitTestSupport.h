// Shared by PartCommit's program tests: a scratch drive for one run and the
// pixels the export window painted.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/partbridge/PartStore.h"
#include "platform/core/Profile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace partcommit_test {

// A fresh root with the drive C folders PartCommit works in, and the
// settings pointing at them.
inline std::filesystem::path MakeScratchRoot(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / name;
    fs::remove_all(root);
    for (const char* d : {"c/work", "c/parts", "c/mrv/parm", "c/mrv/parts"}) fs::create_directories(root / d);
    ::setenv("KORVEN_ROOT", root.c_str(), 1);
    ::unsetenv("PARMDIR");
    win::WriteProfileString("Morvalen", "TMP", "C:\\WORK\\");
    win::WriteProfileString("Morvalen", "MRVPATH", "C:\\MRV\\");
    partbridge::ForgetSetupFolder();
    return root;
}

// A window's client pixels of one colour as it painted them, every second
// row and column.
inline long PixelsOf(win::HWND hwnd, win::COLORREF colour) {
    win::RECT r;
    win::GetClientRect(hwnd, &r);
    win::HDC dc = win::GetDC(hwnd);
    long n = 0;
    for (int y = 0; y < r.bottom; y += 2)
        for (int x = 0; x < r.right; x += 2) n += win::GetPixel(dc, x, y) == colour;
    win::ReleaseDC(hwnd, dc);
    return n;
}

}  // namespace partcommit_test
