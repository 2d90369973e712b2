// Seg2dRecord: one 2-D segment held by value (kind, five numbers), so a
// container of them never points at its callers' objects.
//   arc  (kind 1): centre x, centre y, radius, start angle, signed sweep
//   line (kind 5): start x, start y, vector x, vector y, unused
// Any other kind holds no segment.
#pragma once

#include <cstdint>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Seg2d.h"

namespace viewkit {

class Seg2dRecord {
public:
    Seg2dRecord() = default;
    explicit Seg2dRecord(const Seg2d& segment) { Set(segment); }

    void Set(const Seg2d& segment);
    std::int32_t Type() const { return kind_; }
    // A new Arc2d or Line2d the caller owns; nullptr for any other kind.
    Seg2d* MakeSeg2d() const;
    Point2d StartPoint() const;
    Point2d EndPoint() const;

private:
    std::int32_t kind_ = 0;
    double v_[5] = {0, 0, 0, 0, 0};
};

}  // namespace viewkit
