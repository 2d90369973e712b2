// Palette: drawing codes to colour-table elements.
#include "lib/window/Palette.h"

// Turns a drawing code into a colour by way of a table element. The table grows on writing, with 0
// in the gaps: setting element 45 of an empty table makes 46 entries. Reading past the end gives
// 0.
void Palette::SetColor(std::size_t element, std::uint32_t color) {
    if (element >= colors_.size()) colors_.resize(element + 1, 0);
    colors_[element] = color;
}

std::uint32_t Palette::GetColor(std::size_t element) const {
    return element < colors_.size() ? colors_[element] : 0;
}

std::size_t Palette::CodeElement(std::int32_t code) {
    switch (code) {
    case 1: case 4: case 6: case 9: case 12: case 15: case 17: case 20: return 3;
    case 2: case 5: case 7: case 10: case 13: case 16: case 18: case 21: return 6;
    case 3: case 8: case 14: case 19: return 9;
    case 201: return 45;
    default: return 0;
    }
}

std::uint32_t Palette::CodeColor(std::int32_t code) const { return GetColor(CodeElement(code)); }
