/*
 * Reads the frame's own WIN.INI entries, turning the colour text into a Color and falling back to
 * white.
 */
#include "apps/sheetsolver/ui/shell/FrameProfile.h"

#include <cstdint>

#include "platform/core/Crt.h"
#include "platform/core/Profile.h"

namespace shell {

Color ParseFrameBackground(const char* entry) {
    Color color(255, 255, 255);
    if (!entry) return color;
    int red = 0, green = 0, blue = 0;
    // Only a full match replaces white, so "10 20" changes nothing; "300 0 0" gives red 44, the
    // low byte of 300.
    if (plat::SScanfC(entry, "%d %d %d", &red, &green, &blue) == 3)
        color = Color(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                      static_cast<std::uint8_t>(blue));
    return color;
}

Color FrameBackground() {
    char entry[101] = {};
    win::GetProfileString("colors", "Window", "", entry, sizeof entry);
    return ParseFrameBackground(entry);
}

int DebugSetting() { return win::GetProfileInt("Morvalen", "PCDEBUG", 0); }

}  // namespace shell
