// ColorTable: the colours of SheetSolver's fifteen screen elements
// (entries 0-14) and of the window background (entry 15), three bytes each,
// addressed by byte offset (3 x entry).
#pragma once

#include <cstdint>

#include "lib/window/Color.h"

class ColorTable {
public:
    static constexpr int kElements = 15;          // entries stored in colors.cfg
    static constexpr int kBackgroundOffset = 45;  // entry 15
    // String ids of the first element name and the first prompt.
    static constexpr std::uint32_t kFirstNameId = 2211;
    static constexpr std::uint32_t kFirstPromptId = 2226;

    ColorTable();

    // Entries 0-14 as shipped; the background from [colors] Window of the
    // profile when it gives three numbers, else white.
    void SetDefaults();
    // The offset is taken modulo 1000 and anything above 45 reads the
    // background. A negative offset reads entry 0.
    Color GetColor(int offset) const;
    // Offsets 0-45 only; any other offset changes nothing.
    void SetColor(int offset, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

private:
    std::uint8_t bytes_[48];
};
