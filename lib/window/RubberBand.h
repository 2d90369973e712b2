// RubberBand: the drag-a-line tool of the graphics windows. The line shown
// while dragging is an inverting line handed to the window's Draw: drawing
// it a second time takes it off again.
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"

class ChildAppWindow;

class RubberBand {
public:
    explicit RubberBand(ChildAppWindow* window) : window_(window) {}

    // 0 while already active.
    int Begin(std::int32_t x, std::int32_t y);
    // 0 when not active or already done.
    int Drag(std::int32_t x, std::int32_t y);
    int End(std::int32_t x, std::int32_t y);
    // Takes the shown line off (while active) and resets the band.
    void Erase();
    // Copies the points into the outputs given; the done flag.
    int GetPoints(IntPoint* start, IntPoint* end) const;

    bool IsActive() const { return active_; }
    bool IsDone() const { return done_; }

private:
    void Toggle();

    ChildAppWindow* window_;
    bool active_ = false;
    bool done_ = false;
    IntPoint start_;
    IntPoint end_;
};
