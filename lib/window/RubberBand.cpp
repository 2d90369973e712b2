// RubberBand: begin, drag, end, erase.
#include "lib/window/RubberBand.h"

#include "lib/window/ChildAppWindow.h"
#include "lib/window/PointLineObject.h"

// Shows a line during a drag by inverting it, so that drawing the same points again removes it.
// Drag and End therefore call Toggle before they change end_.
void RubberBand::Toggle() {
    if (start_ == end_ || !window_) return;
    PointLineObject line(start_, end_);
    line.SetMode(2);
    window_->Draw(&line);
}

int RubberBand::Begin(std::int32_t x, std::int32_t y) {
    if (active_) return 0;
    start_ = end_ = IntPoint(x, y);
    active_ = true;
    return 1;
}

int RubberBand::Drag(std::int32_t x, std::int32_t y) {
    if (!active_ || done_) return 0;
    Toggle();
    end_ = IntPoint(x, y);
    Toggle();
    return 1;
}

int RubberBand::End(std::int32_t x, std::int32_t y) {
    if (!active_ || done_) return 0;
    Toggle();
    end_ = IntPoint(x, y);
    active_ = false;
    done_ = true;
    return 1;
}

void RubberBand::Erase() {
    // End has already taken the line off and cleared active_; toggling then would draw it again.
    if (active_) Toggle();
    active_ = false;
    // Begin leaves done_ alone, and Drag refuses while it is set.
    done_ = false;
}

int RubberBand::GetPoints(IntPoint* start, IntPoint* end) const {
    if (start) *start = start_;
    if (end) *end = end_;
    return done_ ? 1 : 0;
}
