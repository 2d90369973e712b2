// Palette: the drawing palette a part document hands to its output devices:
// a colour table of the screen elements (filled by the shell from its colour
// settings), the colour of an entity drawing code, and the pen style of an
// entity line style.
#pragma once

#include <cstdint>
#include <vector>

class Palette {
public:
    Palette() = default;
    explicit Palette(std::vector<std::uint32_t> colors) : colors_(std::move(colors)) {}
    virtual ~Palette() = default;

    // Colours are 0x00BBGGRR; an element never set reads 0 (black).
    void SetColor(std::size_t element, std::uint32_t color);
    std::uint32_t GetColor(std::size_t element) const;

    // Codes 1, 4, 6, 9, 12, 15, 17, 20 give element 3; 2, 5, 7, 10, 13, 16,
    // 18, 21 element 6; 3, 8, 14, 19 element 9; 201 element 45; every other
    // code element 0.
    virtual std::uint32_t CodeColor(std::int32_t code) const;
    // The entity line style is the pen style kind as it stands.
    virtual std::int16_t LineStyle(std::int16_t style) const { return style; }

    // The table element CodeColor reads for a code.
    static std::size_t CodeElement(std::int32_t code);

private:
    std::vector<std::uint32_t> colors_;
};
