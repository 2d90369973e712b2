// Contour2d: a closed pattern with an orientation that can be reversed;
// base of Loop2d.
#pragma once

#include "lib/geometry/Pattern2d.h"

class Contour2d : public Pattern2d {
public:
    ~Contour2d() override = default;
    // 1 clockwise, 0 counterclockwise.
    virtual int IsClockwise() { return 1; }
    virtual void Reverse() {}
};
