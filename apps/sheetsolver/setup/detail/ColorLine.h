// The "%d %d %d" colour line of colors.cfg and of [colors] Window, read
// without the C library's scanf so that huge numbers cannot overflow: only
// each number's low byte is kept, as a 32-bit int would wrap to it.
#pragma once

#include <cstdint>
#include <string_view>

namespace setup_detail {

// The number of values read from the front of the text (0-3); out gets the
// low bytes of those read.
int ParseColorLine(std::string_view text, std::uint8_t out[3]);

}  // namespace setup_detail
