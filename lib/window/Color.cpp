// Color: the numbered colours.
#include "lib/window/Color.h"

Color::Color(int number) {
    // Bit 0 is blue, bit 1 green, bit 2 red.
    if (number < 0 || number > 7) return;
    red_ = (number & 4) ? 255 : 0;
    green_ = (number & 2) ? 255 : 0;
    blue_ = (number & 1) ? 255 : 0;
}

Color Color::FromValue(std::uint32_t value) {
    return Color(static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                 static_cast<std::uint8_t>((value >> 16) & 0xFF));
}
