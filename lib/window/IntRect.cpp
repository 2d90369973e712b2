// IntRect: construction forms, union and containment.
#include "lib/window/IntRect.h"

#include <algorithm>

// Builds, joins and tests rectangles whose y grows upwards. No constructor reorders its edges, so
// callers must pass top >= bottom.
IntRect::IntRect(const IntPoint& topLeft, const IntPoint& bottomRight)
    : left_(topLeft.X()), top_(topLeft.Y()), right_(bottomRight.X()), bottom_(bottomRight.Y()) {}

IntRect::IntRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right)
    : left_(left), top_(top), right_(right), bottom_(bottom) {}

// Height is subtracted: origin (10, 50) with extent (20, 30) gives right 30 and bottom 20.
IntRect::IntRect(const IntPoint& origin, const Extent& size)
    : left_(origin.X()), top_(origin.Y()), right_(origin.X() + size.Width()), bottom_(origin.Y() - size.Height()) {}

// A default rectangle is not neutral here: it pulls (0, 0) into the result.
IntRect IntRect::Union(const IntRect& other) const {
    return IntRect(std::max(top_, other.top_), std::min(left_, other.left_), std::min(bottom_, other.bottom_),
                   std::max(right_, other.right_));
}

bool IntRect::Contains(const IntPoint& p) const {
    return left_ <= p.X() && p.X() <= right_ && bottom_ <= p.Y() && p.Y() <= top_;
}
