// Civil-date day numbers and local instants.
#include "schedule/shopcore/detail/LocalDays.h"

#include "platform/core/Process.h"

namespace shopcore::detail {

// Proleptic Gregorian conversions (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so the leap day falls last and January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too: -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing; the last term keeps day 146096 in year 399 instead
    // of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

std::int64_t LocalDayOf(CTime t) {
    const plat::LocalTime lt = plat::ToLocalTime(t.GetTime());
    return DaysFromCivil(lt.year, lt.month, lt.day);
}

// Handles days before 1970: day -1 gives (-1 + 7 + 4) % 7 = 3, so 4, Wednesday.
int DayOfWeekOfDay(std::int64_t day) {
    // Day 0 (1970-01-01) was a Thursday, day-of-week 5.
    const std::int64_t r = ((day % 7) + 7 + 4) % 7;  // 0 = Sunday
    return static_cast<int>(r) + 1;
}

CTime LocalInstant(std::int64_t day, CTimeSpan offset) {
    std::int64_t secs = offset.GetTotalSeconds();
    std::int64_t extra = secs / 86400;
    secs -= extra * 86400;
    // Division truncates toward zero, so a negative rest borrows a day: -3600 seconds becomes
    // 23:00 on the previous day.
    if (secs < 0) {
        secs += 86400;
        --extra;
    }
    int y, m, d;
    CivilFromDays(day + extra, y, m, d);
    const int hour = static_cast<int>(secs / 3600);
    const int minute = static_cast<int>(secs / 60 % 60);
    const int second = static_cast<int>(secs % 60);
    return CTime(plat::FromLocalTime(y, m, d, hour, minute, second, -1));
}

}  // namespace shopcore::detail
