// Test support for what a user sees on a real X display: a private Xvfb
// server for one test program, and grabs of its screen as the server shows
// it (not as the window layer believes it painted).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinDefs.h"

namespace xtest {

// The screen's pixels, row by row, as 0x00RRGGBB.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool Empty() const { return pixels.empty(); }
    // As the window layer's colours: 0x00BBGGRR; black outside the screen.
    win::COLORREF At(int x, int y) const;
};

// Starts Xvfb on a free display number for this process and points Qt at
// it (DISPLAY, QT_QPA_PLATFORM=xcb); construct it before the first window.
// The server ends with the object, or with the process if it dies first.
class PrivateDisplay {
public:
    PrivateDisplay(int width = 1024, int height = 768);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool Ready() const { return !name_.empty(); }
    // Why the server did not start.
    const std::string& Error() const { return error_; }
    // ":N".
    const std::string& Name() const { return name_; }
    // The whole screen as the server holds it now. Any thread may grab, the
    // one running the windows included: each grab has its own connection.
    ScreenImage Grab() const;

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

}  // namespace xtest
