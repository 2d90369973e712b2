// PointLineObject: a LineObject from two IntPoints, the form in which the
// screen device and the rubber band hand inverting lines to a window.
#pragma once

#include "lib/window/GraphicObject.h"

class PointLineObject : public LineObject {
public:
    PointLineObject(const IntPoint& from, const IntPoint& to) : LineObject(from.X(), from.Y(), to.X(), to.Y(), 0) {}

    void Set(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        position_ = IntPoint(x1, y1);
        end_ = IntPoint(x2, y2);
    }
    // Copies into whichever out-points are given.
    void GetPoints(IntPoint* from, IntPoint* to) const {
        if (from) *from = position_;
        if (to) *to = end_;
    }
};
