// ColorTable, with the string table of the screen elements' names and
// prompts (the colour setup dialog lists them).
#include "apps/sheetsolver/setup/ColorTable.h"

#include <cstring>

#include "apps/sheetsolver/setup/detail/ColorLine.h"
#include "platform/core/Profile.h"
#include "platform/core/Resources.h"

namespace {

// Names and prompts run in the same order as the colour entries, so element n has its name at
// kFirstNameId + n and its prompt at kFirstPromptId + n. Element 8, for example, is 2219
// "Reference Point" with prompt 2234. An element moved here must also move in the other run and in
// kDefaults.
const plat::StringEntry kStrings[] = {
    {2211, "Unassociated Geometry"},
    {2212, "Border Outside"},
    {2213, "Border Inside"},
    {2214, "Thickness Lines"},
    {2215, "Inquire Highlight"},
    {2216, "Errors Highlight"},
    {2217, "Temporary Geometry"},
    {2218, "Selection Confirmation"},
    {2219, "Reference Point"},
    {2220, "Flange's Side"},
    {2221, "Hole's Side"},
    {2222, "Bend's Side"},
    {2223, "Bend's Surface"},
    {2224, "Global Coordinate System"},
    {2225, "Local Coordinate System"},
    {2226, "Select a color for Unassociated Geometries!"},
    {2227, "Select a color for Border Outside!"},
    {2228, "Select a color for Border Inside!"},
    {2229, "Select a color for Thickness Lines!"},
    {2230, "Select a color for Inquire Highlight!"},
    {2231, "Select a color for Errors Highlight!"},
    {2232, "Select a color for Temporary Geometry (used for Modify commands)!"},
    {2233, "Select a color for Selection Confirmation (used for Error Resolving)!"},
    {2234, "Select a color for Reference Point (used for Modify or Add Geometry)!"},
    {2235, "Select a color for Flange's Side (used for Hidden Lines Removal)!"},
    {2236, "Select a color for Hole's Side (used for Hidden Lines Removal)!"},
    {2237, "Select a color for Bend's Side (used for Hidden Lines Removal)!"},
    {2238, "Select a color for Bend's Surface (used for Hidden Lines Removal)!"},
    {2239, "Select a color for Global Coordinate System!"},
    {2240, "Select a color for Local Coordinate System!"},
};
const plat::StringTableRegistrar kRegistrar("", kStrings);

// One row per element, in the order of the names above. The 15 rows of 3 bytes fill offsets 0-44,
// which leaves 45 free for the background.
const std::uint8_t kDefaults[ColorTable::kElements][3] = {
    {0, 0, 0},     {0, 0, 255},   {0, 255, 0},   {128, 0, 255}, {255, 0, 0},
    {255, 0, 0},   {0, 255, 255}, {255, 0, 255}, {165, 42, 42}, {0, 255, 255},
    {255, 255, 0}, {255, 0, 255}, {255, 0, 0},   {255, 0, 255}, {0, 255, 255},
};

}  // namespace

ColorTable::ColorTable() { SetDefaults(); }

void ColorTable::SetDefaults() {
    std::memcpy(bytes_, kDefaults, sizeof kDefaults);
    std::uint8_t background[3] = {255, 255, 255};
    char value[100];
    win::GetProfileString(plat::kColorsSection, "Window", "", value, sizeof value);
    std::uint8_t parsed[3];
    // The line is parsed into its own buffer, so one that gives fewer than three numbers leaves
    // the white background whole instead of half overwritten.
    if (setup_detail::ParseColorLine(value, parsed) == 3) std::memcpy(background, parsed, 3);
    std::memcpy(bytes_ + kBackgroundOffset, background, 3);
}

Color ColorTable::GetColor(int offset) const {
    // The sign is tested first because % keeps it in C++, and a negative index would read before
    // the array. An offset of 1006 becomes 6, which is entry 2.
    int at = offset < 0 ? 0 : offset % 1000;
    // 45 is the last offset whose three bytes still fit in the 48.
    if (at > kBackgroundOffset) at = kBackgroundOffset;
    return Color(bytes_[at], bytes_[at + 1], bytes_[at + 2]);
}

void ColorTable::SetColor(int offset, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Unlike GetColor, nothing is wrapped or clamped here: 1006 reads entry 2 there but writes
    // nothing.
    if (offset < 0 || offset > kBackgroundOffset) return;
    bytes_[offset] = red;
    bytes_[offset + 1] = green;
    bytes_[offset + 2] = blue;
}
