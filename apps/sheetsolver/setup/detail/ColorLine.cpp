// Colour line parsing.
#include "apps/sheetsolver/setup/detail/ColorLine.h"

namespace setup_detail {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Blanks between numbers are optional when a sign parts them. "300 -1 7" gives 44, 255 and 7; "12
// x" returns 1 and leaves out[1] and out[2] as they were.
int ParseColorLine(std::string_view text, std::uint8_t out[3]) {
    std::size_t i = 0;
    for (int n = 0; n < 3; ++n) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        const std::size_t first = i;
        unsigned low = 0;  // the value modulo 256
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') low = (low * 10 + unsigned(text[i++] - '0')) & 0xFFu;
        // No digit read: a lone sign or the end of the text stops here.
        if (i == first) return n;
        out[n] = static_cast<std::uint8_t>(negative ? (256u - low) & 0xFFu : low);
    }
    return 3;
}

}  // namespace setup_detail
