// Local calendar days as day numbers (days since 1970-01-01), so date
// arithmetic never adds 86400 seconds across a daylight-saving change: an
// instant on day N at a clock time is always built from the local date.
#pragma once

#include <cstdint>

#include "platform/core/CTime.h"

namespace shopcore::detail {

std::int64_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(std::int64_t z, int& y, int& m, int& d);

// The local day number of an instant.
std::int64_t LocalDayOf(CTime t);
// 1 Sunday ... 7 Saturday.
int DayOfWeekOfDay(std::int64_t day);
// The instant on local day `day` at the clock time `offset` after midnight;
// offsets of a day or more (or negative) roll into the following (or
// previous) days.
CTime LocalInstant(std::int64_t day, CTimeSpan offset);

}  // namespace shopcore::detail
