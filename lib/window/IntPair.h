// The integer pairs the window library passes by value: points, extents,
// scroll ranges and text ranges. All are two signed 32-bit fields with
// accessors that hand out modifiable references.
#pragma once

#include <cstdint>

class IntPair {
public:
    IntPair() = default;
    IntPair(std::int32_t first, std::int32_t second) : first_(first), second_(second) {}

    std::int32_t& First() { return first_; }
    std::int32_t& Second() { return second_; }
    std::int32_t First() const { return first_; }
    std::int32_t Second() const { return second_; }

    bool operator==(const IntPair& o) const { return first_ == o.first_ && second_ == o.second_; }
    bool operator!=(const IntPair& o) const { return !(*this == o); }

protected:
    std::int32_t first_ = 0;
    std::int32_t second_ = 0;
};

// A point in library coordinates: y counts upwards from the bottom of the
// client area.
class IntPoint : public IntPair {
public:
    IntPoint() = default;
    IntPoint(std::int32_t x, std::int32_t y) : IntPair(x, y) {}
    std::int32_t& X() { return first_; }
    std::int32_t& Y() { return second_; }
    std::int32_t X() const { return first_; }
    std::int32_t Y() const { return second_; }
};

class Extent : public IntPair {
public:
    Extent() = default;
    Extent(std::int32_t width, std::int32_t height) : IntPair(width, height) {}
    std::int32_t& Width() { return first_; }
    std::int32_t& Height() { return second_; }
    std::int32_t Width() const { return first_; }
    std::int32_t Height() const { return second_; }
};

class ScrollRange : public IntPair {
public:
    ScrollRange() = default;
    ScrollRange(std::int32_t min, std::int32_t max) : IntPair(min, max) {}
    std::int32_t& Min() { return first_; }
    std::int32_t& Max() { return second_; }
    std::int32_t Min() const { return first_; }
    std::int32_t Max() const { return second_; }
};

class TextRange : public IntPair {
public:
    TextRange() = default;
    TextRange(std::int32_t start, std::int32_t end) : IntPair(start, end) {}
    std::int32_t& Start() { return first_; }
    std::int32_t& End() { return second_; }
    std::int32_t Start() const { return first_; }
    std::int32_t End() const { return second_; }
};
