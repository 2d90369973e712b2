// The per-user window registry through which processes of the suite see
// each other's top-level windows (title, class, properties, state) and send
// them messages. Private to platform/win.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win/WinDefs.h"
#include "platform/win/detail/State.h"

namespace win::detail {

struct ForeignWindowInfo {
    HWND hwnd = nullptr;
    std::string title;
    std::string className;
    RECT rect;
    bool visible = false;
    bool minimized = false;
    std::uint64_t stamp = 0;
    std::map<std::string, std::intptr_t, NoCaseLess> props;
};

// Windows of live peer processes of this user (dead ones are skipped).
std::vector<ForeignWindowInfo> ForeignTopLevels();
bool ForeignInfo(HWND hwnd, ForeignWindowInfo* info);

}  // namespace win::detail
