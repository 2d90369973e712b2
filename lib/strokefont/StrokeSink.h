// StrokeSink: where a stroke font sends a text it lays out. The font knows
// nothing of what receives the segments; a model database, a visitor or a
// recorder each stand behind a sink of their own.
#pragma once

#include <cstdint>

#include "lib/geometry/Entity2d.h"

namespace strokefont {

class StrokeSink {
public:
    virtual ~StrokeSink() = default;
    // A text starts, drawn with the given parameter. What this returns is
    // what StrokeFont::Draw returns for the text.
    virtual std::int32_t BeginText(std::int32_t parameter) = 0;
    // One straight, non-degenerate segment of the text, in model units.
    virtual void Segment(const Entity2d& line, std::int32_t parameter) = 0;
    // The text's last segment has been sent.
    virtual void EndText() = 0;
};

}  // namespace strokefont
