// CTime and CTimeSpan: a moment as 64-bit seconds since 1970 UTC with its
// local calendar fields (TZ honoured), and a signed span of seconds.
#pragma once

#include <compare>
#include <cstdint>

#include "platform/core/CString.h"

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(std::int64_t seconds) : s_(seconds) {}  // NOLINT: implicit like the original
    CTimeSpan(long days, int hours, int minutes, int seconds)
        : s_(((static_cast<std::int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

    std::int64_t GetTotalSeconds() const { return s_; }
    std::int64_t GetTotalMinutes() const { return s_ / 60; }
    std::int64_t GetTotalHours() const { return s_ / 3600; }
    std::int64_t GetDays() const { return s_ / 86400; }
    // Parts of the span; negative spans give negative parts.
    int GetHours() const { return static_cast<int>(s_ / 3600 % 24); }
    int GetMinutes() const { return static_cast<int>(s_ / 60 % 60); }
    int GetSeconds() const { return static_cast<int>(s_ % 60); }
    std::int64_t GetTimeSpan() const { return s_; }

    // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
    CString Format(const char* fmt) const;

    CTimeSpan operator+(CTimeSpan o) const { return s_ + o.s_; }
    CTimeSpan operator-(CTimeSpan o) const { return s_ - o.s_; }
    CTimeSpan operator-() const { return -s_; }
    CTimeSpan& operator+=(CTimeSpan o) { s_ += o.s_; return *this; }
    CTimeSpan& operator-=(CTimeSpan o) { s_ -= o.s_; return *this; }
    friend auto operator<=>(CTimeSpan a, CTimeSpan b) = default;

private:
    std::int64_t s_ = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(std::int64_t secondsSince1970) : t_(secondsSince1970) {}  // NOLINT
    // Local time fields; dst < 0 lets the time-zone rules decide. Asserts the
    // fields are in range (year >= 1900, month 1-12, day 1-31 ...).
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();

    std::int64_t GetTime() const { return t_; }
    int GetYear() const;
    int GetMonth() const;      // 1-12
    int GetDay() const;        // 1-31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday

    // strftime codes on the local time.
    CString Format(const char* fmt) const;
    // strftime codes on UTC.
    CString FormatGmt(const char* fmt) const;

    CTime operator+(CTimeSpan d) const { return t_ + d.GetTotalSeconds(); }
    CTime operator-(CTimeSpan d) const { return t_ - d.GetTotalSeconds(); }
    CTimeSpan operator-(CTime o) const { return t_ - o.t_; }
    CTime& operator+=(CTimeSpan d) { t_ += d.GetTotalSeconds(); return *this; }
    CTime& operator-=(CTimeSpan d) { t_ -= d.GetTotalSeconds(); return *this; }
    friend auto operator<=>(CTime a, CTime b) = default;

private:
    std::int64_t t_ = 0;
};
