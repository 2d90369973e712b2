// CTime through localtime_r/mktime (the TZ rules of the process), CTimeSpan
// formatting.
#include "platform/core/CTime.h"

#include <time.h>

#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Crt.h"
#include "platform/core/Process.h"

namespace {

// Turns a stored count of seconds into calendar fields and text, and time spans into text. The
// constructor converts local fields to seconds, and each getter converts t_ back afresh, so
// nothing is cached. Format and FormatGmt differ only in breaking t_ down as local time or UTC;
// both end in Strftime, which grows its buffer until the text fits.
CString Strftime(const char* fmt, const struct tm& tm) {
    if (!fmt || !*fmt) return CString();
    // Must live across the strftime calls, since day and month names depend on the locale.
    plat::ScopedCLocale c;
    // strftime answers 0 both for "too small" and for an empty result;
    // growing to a generous cap tells the two apart.
    for (std::size_t size = 128; size <= 65536; size *= 4) {
        // The sizes tried are 128, 512, 2048, 8192 and 32768; the next, 131072, is over the cap
        // and ends the loop.
        std::string buf(size, '\0');
        const std::size_t n = ::strftime(buf.data(), buf.size(), fmt, &tm);
        if (n > 0) return CString(buf.substr(0, n));
    }
    return CString();
}

}  // namespace

CString CTimeSpan::Format(const char* fmt) const {
    std::string out;
    for (const char* p = fmt ? fmt : ""; *p; ++p) {
        // A lone % at the end is copied as it is, which also keeps the ++p below from stepping
        // onto the terminator.
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        switch (*++p) {
            // Days are not padded, the other fields take two digits: with 1 day, 2 hours and 5
            // minutes, "%D %H:%M" gives "1 02:05".
            case 'D': out += plat::FormatC("%lld", static_cast<long long>(GetDays())); break;
            case 'H': out += plat::FormatC("%02d", GetHours()); break;
            case 'M': out += plat::FormatC("%02d", GetMinutes()); break;
            case 'S': out += plat::FormatC("%02d", GetSeconds()); break;
            case '%': out += '%'; break;
            // An unknown code is kept with its percent sign, so "%x" stays "%x".
            default: out += '%'; out += *p; break;
        }
    }
    return CString(std::move(out));
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
    // The day is checked only against 31, whatever the month.
    PLAT_ASSERT(year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
    PLAT_ASSERT(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 61);
    t_ = plat::FromLocalTime(year, month, day, hour, minute, second, dst);
}

CTime CTime::GetCurrentTime() { return CTime(plat::NowSeconds()); }

int CTime::GetYear() const { return plat::ToLocalTime(t_).year; }
int CTime::GetMonth() const { return plat::ToLocalTime(t_).month; }
int CTime::GetDay() const { return plat::ToLocalTime(t_).day; }
int CTime::GetHour() const { return plat::ToLocalTime(t_).hour; }
int CTime::GetMinute() const { return plat::ToLocalTime(t_).minute; }
int CTime::GetSecond() const { return plat::ToLocalTime(t_).second; }
int CTime::GetDayOfWeek() const { return plat::ToLocalTime(t_).dayOfWeek; }

CString CTime::Format(const char* fmt) const {
    const time_t t = static_cast<time_t>(t_);
    struct tm tm {};
    // POSIX does not require localtime_r to read TZ, so tzset is called first to pick up the
    // current zone.
    tzset();
    // Conversion fails when the year does not fit an int; the result is then empty text.
    if (!::localtime_r(&t, &tm)) return CString();
    return Strftime(fmt, tm);
}

CString CTime::FormatGmt(const char* fmt) const {
    const time_t t = static_cast<time_t>(t_);
    struct tm tm {};
    // UTC does not depend on TZ, so no tzset is needed here.
    if (!::gmtime_r(&t, &tm)) return CString();
    return Strftime(fmt, tm);
}
