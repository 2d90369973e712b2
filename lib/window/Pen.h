// Pen: a description of a line pen (platform pen style, width in pixels,
// colour). The platform pen is made where the pen is used.
#pragma once

#include <cstdint>

#include "lib/window/Color.h"

class Pen {
public:
    // Platform pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
    Pen(std::int32_t style, std::int32_t width, const Color& color) : style_(style), width_(width), color_(color) {}

    std::int32_t Style() const { return style_; }
    std::int32_t Width() const { return width_; }
    Color GetColor() const { return color_; }
    std::uint32_t Handle() const { return 0; }

private:
    std::int32_t style_;
    std::int32_t width_;
    Color color_;
};
