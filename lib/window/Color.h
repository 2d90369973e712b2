// Color: three bytes, red, green, blue, with the platform colour value
// red | green << 8 | blue << 16, and the eight numbered colours 0 to 7.
#pragma once

#include <cstdint>

class Color {
public:
    Color() = default;
    Color(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : red_(red), green_(green), blue_(blue) {}
    // 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 yellow, 7 white;
    // another number gives black.
    explicit Color(int number);
    // From the low three bytes of a 0x00BBGGRR value.
    static Color FromValue(std::uint32_t value);

    std::uint8_t& Red() { return red_; }
    std::uint8_t& Green() { return green_; }
    std::uint8_t& Blue() { return blue_; }
    std::uint8_t Red() const { return red_; }
    std::uint8_t Green() const { return green_; }
    std::uint8_t Blue() const { return blue_; }

    std::uint32_t Value() const {
        return static_cast<std::uint32_t>(red_) | static_cast<std::uint32_t>(green_) << 8 |
               static_cast<std::uint32_t>(blue_) << 16;
    }

    bool operator==(const Color& o) const { return red_ == o.red_ && green_ == o.green_ && blue_ == o.blue_; }
    bool operator!=(const Color& o) const { return !(*this == o); }

private:
    std::uint8_t red_ = 0;
    std::uint8_t green_ = 0;
    std::uint8_t blue_ = 0;
};
