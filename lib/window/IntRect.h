// IntRect: a rectangle in library coordinates, top above bottom
// (top >= bottom), edges included in Contains.
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"

class IntRect {
public:
    IntRect() = default;
    IntRect(const IntPoint& topLeft, const IntPoint& bottomRight);
    // The argument order is top, left, bottom, right, as the programs call it.
    IntRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right);
    // The extent grows right and down from the origin, which is the top left.
    IntRect(const IntPoint& origin, const Extent& size);

    IntPoint TopLeft() const { return {left_, top_}; }
    IntPoint BottomRight() const { return {right_, bottom_}; }
    std::int32_t& Left() { return left_; }
    std::int32_t& Top() { return top_; }
    std::int32_t& Right() { return right_; }
    std::int32_t& Bottom() { return bottom_; }
    std::int32_t Left() const { return left_; }
    std::int32_t Top() const { return top_; }
    std::int32_t Right() const { return right_; }
    std::int32_t Bottom() const { return bottom_; }

    IntRect Union(const IntRect& other) const;
    bool Contains(const IntPoint& p) const;

    bool operator==(const IntRect& o) const {
        return left_ == o.left_ && top_ == o.top_ && right_ == o.right_ && bottom_ == o.bottom_;
    }
    bool operator!=(const IntRect& o) const { return !(*this == o); }

private:
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t right_ = 0;
    std::int32_t bottom_ = 0;
};
