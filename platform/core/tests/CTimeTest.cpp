// CTime fields in the local zone and CTimeSpan arithmetic.
#include "platform/core/CTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Checks calendar fields, formatting and span arithmetic under time zones the tests choose
// themselves, so results do not depend on the machine's setting. The zone is the TZ environment
// variable, which is shared by the whole process: SetUp remembers it, and TearDown restores it or
// removes it if it was unset. Zone only changes the variable and does not call tzset, so CTime has
// to notice the new value on its own.
class CTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (old) saved_ = old;
    }
    void TearDown() override {
        if (had_) ::setenv("TZ", saved_.c_str(), 1);
        else ::unsetenv("TZ");
    }
    static void Zone(const char* tz) { ::setenv("TZ", tz, 1); }

private:
    std::string saved_;
    bool had_ = false;
};

TEST_F(CTimeTest, LocalFieldsAndDayOfWeek) {
    Zone("UTC0");
    const CTime t(1710074096);  // 2024-03-10 12:34:56 UTC, a Sunday
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 3);
    EXPECT_EQ(t.GetDay(), 10);
    EXPECT_EQ(t.GetHour(), 12);
    EXPECT_EQ(t.GetMinute(), 34);
    EXPECT_EQ(t.GetSecond(), 56);
    // Days count from Sunday as 1 to Saturday as 7, not from 0 as in struct tm.
    EXPECT_EQ(t.GetDayOfWeek(), 1);
    EXPECT_EQ((t + CTimeSpan(6, 0, 0, 0)).GetDayOfWeek(), 7);  // Saturday
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S %A"), "2024-03-10 12:34:56 Sunday");
    Zone("XST+5");  // five hours west
    // The same object now gives 12 - 5 = 7, so a CTime holds an instant and works out its local
    // fields on each call. FormatGmt ignores the zone.
    EXPECT_EQ(t.GetHour(), 7);
    EXPECT_EQ(t.FormatGmt("%H"), "12");
}

TEST_F(CTimeTest, FieldsRoundTripThroughTheConstructor) {
    Zone("CET-1CEST,M3.5.0,M10.5.0/3");
    for (int month : {1, 7}) {  // winter and summer time
        const CTime t(2023, month, 15, 8, 30, 0);
        EXPECT_EQ(t.GetMonth(), month);
        EXPECT_EQ(t.GetHour(), 8);
        EXPECT_EQ(t.GetMinute(), 30);
    }
    // 8:30 is 7:30 UTC in winter and 6:30 UTC in summer, so the 181 days between them come out an
    // hour short.
    EXPECT_EQ((CTime(2023, 7, 15, 8, 30, 0) - CTime(2023, 1, 15, 8, 30, 0)).GetTotalSeconds(),
              181LL * 86400 - 3600);  // one hour less across the switch
}

TEST_F(CTimeTest, TimesPast2038) {
    Zone("UTC0");
    const CTime t(2100, 1, 1, 0, 0, 0);
    // The value no longer fits a signed 32-bit count of seconds.
    EXPECT_GT(t.GetTime(), INT64_C(0x7FFFFFFF));
    EXPECT_EQ(t.GetYear(), 2100);
    EXPECT_EQ(t.GetDayOfWeek(), 6);  // a Friday
}

TEST(CTimeSpan, PartsAndFormat) {
    const CTimeSpan s(2, 3, 4, 5);
    EXPECT_EQ(s.GetTotalSeconds(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    EXPECT_EQ(s.GetDays(), 2);
    EXPECT_EQ(s.GetHours(), 3);
    EXPECT_EQ(s.GetMinutes(), 4);
    EXPECT_EQ(s.GetSeconds(), 5);
    EXPECT_EQ(s.GetTotalMinutes(), 2 * 1440 + 3 * 60 + 4);
    // %D is the number of whole days, the other fields are what remains padded to two digits, and
    // %% gives a single percent sign.
    EXPECT_EQ(s.Format("%D days %H:%M:%S 100%%"), "2 days 03:04:05 100%");
    EXPECT_LT(CTimeSpan(1), CTimeSpan(2));
    // Spans may be negative; the difference is neither clamped nor made absolute.
    EXPECT_EQ((CTimeSpan(10) - CTimeSpan(15)).GetTotalSeconds(), -5);
    const CTime now = CTime::GetCurrentTime();
    EXPECT_GT(now.GetTime(), 1700000000);
}

}  // namespace
