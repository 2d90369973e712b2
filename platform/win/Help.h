// Help calls: open the help file at a context or its contents when one is
// installed (an HTML or PDF file of the same name beside it, shown by the
// desktop's viewer) and otherwise do nothing visible.
#pragma once

#include <functional>
#include <string>

#include "platform/win/WinDefs.h"

namespace win {

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, std::uintptr_t data);
HWND HtmlHelp(HWND owner, LPCSTR helpFile, UINT command, std::uintptr_t data);

// Test seam: receives every help request that found a file (the file, the
// command, the data) instead of starting a viewer.
void SetHelpViewer(std::function<void(const std::string& file, UINT command, std::uintptr_t data)> viewer);

}  // namespace win
