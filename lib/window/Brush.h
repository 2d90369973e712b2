// Brush, Bitmap and Icon: plain descriptions; the library makes no platform
// object for them and their handles are 0.
#pragma once

#include <cstdint>

#include "lib/window/Color.h"

class Brush {
public:
    // A style brush: black, the style as given.
    explicit Brush(std::int32_t style) : style_(style), styleBrush_(true) {}
    // A coloured brush with a hatch.
    Brush(const Color& color, std::int32_t hatch) : color_(color), hatch_(hatch) {}

    Color GetColor() const { return color_; }
    std::int32_t Style() const { return style_; }
    std::int32_t Hatch() const { return hatch_; }
    bool IsStyleBrush() const { return styleBrush_; }
    std::uint32_t Handle() const { return 0; }

private:
    Color color_;
    std::int32_t style_ = 0;
    std::int32_t hatch_ = 0;
    bool styleBrush_ = false;
};

class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(std::uint32_t /*resourceId*/) {}
    std::uint32_t Handle() const { return 0; }
};

class Icon {
public:
    explicit Icon(std::uint32_t resourceId) : resourceId_(resourceId) {}
    std::uint32_t ResourceId() const { return resourceId_; }
    std::uint32_t Handle() const { return 0; }

private:
    std::uint32_t resourceId_;
};
