/*
 * Checks EncodeLocalTime, DecodeLocalTime and the system clock. Times are milliseconds counted
 * from midnight on 1899-12-30, impossible parts throw EConvertError, and decoding reverses
 * encoding for years 1 to 9999.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Errors.h"
#include "catalogue/LocalTime.h"

using namespace qv;

namespace {

TEST(LocalTime, CountsMillisecondsFromTheLastDaysOf1899) {
    EXPECT_EQ(EncodeLocalTime(1899, 12, 30, 0, 0, 0, 0), 0);
    EXPECT_EQ(EncodeLocalTime(1900, 1, 1, 0, 0, 0, 0), 2 * MSecsPerDay);
    // Two December days, 31 January days and 28 February days add up to 61.
    EXPECT_EQ(EncodeLocalTime(1900, 3, 1, 0, 0, 0, 0), 61 * MSecsPerDay) << "1900 is no leap year";
    EXPECT_EQ(EncodeLocalTime(2000, 3, 1, 0, 0, 0, 0), 36586 * MSecsPerDay) << "2000 is one";
    EXPECT_EQ(EncodeLocalTime(2026, 12, 17, 21, 0, 0, 0) -
                  EncodeLocalTime(2026, 12, 17, 20, 0, 0, 0),
              3600000);
    // Year 1 is the earliest year accepted, so values before the count's start are negative.
    EXPECT_EQ(EncodeLocalTime(1, 1, 1, 0, 0, 0, 0), -693593 * MSecsPerDay);
    // The last millisecond of a day plus one is the next midnight, with no gap between them.
    EXPECT_EQ(EncodeLocalTime(2026, 1, 1, 23, 59, 59, 999) + 1,
              EncodeLocalTime(2026, 1, 2, 0, 0, 0, 0));
}

TEST(LocalTime, ImpossibleDatesAndTimesAreConversionErrors) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
    } cases[] = {{2026, 13, 1, 0, 0, 0, 0}, {2026, 0, 1, 0, 0, 0, 0},    {2025, 2, 29, 0, 0, 0, 0},
                 {2026, 4, 31, 0, 0, 0, 0}, {2026, 1, 1, 24, 0, 0, 0},   {2026, 1, 1, 0, 60, 0, 0},
                 {2026, 1, 1, 0, 0, 60, 0}, {2026, 1, 1, 0, 0, 0, 1000}, {0, 1, 1, 0, 0, 0, 0},
                 {10000, 1, 1, 0, 0, 0, 0}, {2026, 1, 0, 0, 0, 0, 0}};
    // Year 0, year 10000, month 0 and day 0 fail along with the overflowing parts.
    for (const Case& c : cases)
        EXPECT_THROW(EncodeLocalTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), EConvertError)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s << "."
            << c.ms;
    // 29 February is accepted in a leap year, even at the day's last millisecond.
    EXPECT_NO_THROW(EncodeLocalTime(2024, 2, 29, 23, 59, 59, 999));
}

TEST(LocalTime, DecodingGivesBackWhatWasEncoded) {
    const TLocalTimeParts cases[] = {{1899, 12, 30, 0, 0, 0, 0},     {1900, 2, 28, 23, 59, 59, 999},
                                     {1900, 3, 1, 0, 0, 0, 0},       {2000, 2, 29, 12, 30, 0, 0},
                                     {2024, 12, 31, 23, 59, 59, 0},  {2026, 12, 17, 21, 0, 0, 0},
                                     {2027, 1, 1, 0, 0, 0, 1},       {1, 1, 1, 0, 0, 0, 0},
                                     {9999, 12, 31, 23, 59, 59, 999}};
    for (const TLocalTimeParts& c : cases) {
        const TLocalTimeParts t = DecodeLocalTime(
            EncodeLocalTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Milliseconds));
        EXPECT_EQ(
            std::vector<int>({t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Milliseconds}),
            std::vector<int>({c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Milliseconds}));
    }
}

TEST(LocalTime, TheSystemClockReadsThePresent) {
    const TLocalTime now = SystemClock().Now();
    // The bounds are loose and only show that the clock uses the same count.
    EXPECT_GT(now, EncodeLocalTime(2024, 1, 1, 0, 0, 0, 0));
    EXPECT_LT(now, EncodeLocalTime(2100, 1, 1, 0, 0, 0, 0));
}

} // namespace
