// The wall clock's seam: plat::NowSeconds (and CTime::GetCurrentTime) read
// the source set here, so tests of timed behaviour run on a clock of their
// own. An empty function restores the real clock.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

void SetClockSource(std::function<std::int64_t()> source);

}  // namespace plat
