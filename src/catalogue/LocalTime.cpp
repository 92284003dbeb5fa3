/*
 * Converts between calendar fields and TLocalTime through a day count from 0001-01-01. Encoding
 * checks the fields, subtracts the day number of 1899-12-30 and adds the milliseconds of the day.
 * Decoding splits off whole days with floor division, then finds year and month by stepping
 * forward from an estimate. The system clock encodes the platform's local clock reading, and one
 * static instance serves the whole program.
 */
#include "catalogue/LocalTime.h"

#include <cstdio>

#include "base/Errors.h"
#include "platform/LocalClock.h"

namespace qv {

namespace {

bool IsLeapYear(int y) {
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Days from 0001-01-01 in the proleptic Gregorian calendar.
int64_t DayNumber(int y, int m, int d) {
    const int64_t py = y - 1;
    // Days of the whole years before y: for example, y = 2 gives 365, so 0002-01-01 is day 365.
    int64_t n = py * 365 + py / 4 - py / 100 + py / 400;
    for (int k = 1; k < m; ++k)
        n += DaysInMonth(y, k);
    return n + d - 1;
}

} // namespace

TLocalTime EncodeLocalTime(int year, int month, int day, int hour, int minute, int second,
                           int msec) {
    // The && chain stops before DaysInMonth when the month is out of range, so its table is only
    // indexed with months 1 to 12.
    const bool valid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                       day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
                       minute < 60 && second >= 0 && second < 60 && msec >= 0 && msec < 1000;
    if (!valid) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "%d-%02d-%02d %02d:%02d:%02d.%03d is not a valid date and time", year, month,
                      day, hour, minute, second, msec);
        throw EConvertError(text);
    }
    static const int64_t epoch = DayNumber(1899, 12, 30);
    const int64_t days = DayNumber(year, month, day) - epoch;
    return days * MSecsPerDay + ((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec;
}

TLocalTimeParts DecodeLocalTime(TLocalTime time) {
    static const int64_t epoch = DayNumber(1899, 12, 30);
    // Floor division makes times before the epoch fall on the earlier day: -1 gives day -1 and
    // 86399999 ms, which is 23:59:59.999 of 1899-12-29.
    const int64_t days = (time >= 0 ? time : time - (MSecsPerDay - 1)) / MSecsPerDay;
    int64_t ms = time - days * MSecsPerDay;
    TLocalTimeParts t{};
    const int64_t dayNumber = days + epoch;
    // A year has at most 366 days, so this estimate can never pass the true year.
    t.Year = int(dayNumber / 366) + 1; // at or below the year, which is found from there
    while (DayNumber(t.Year + 1, 1, 1) <= dayNumber)
        ++t.Year;
    t.Month = 1;
    while (t.Month < 12 && DayNumber(t.Year, t.Month + 1, 1) <= dayNumber)
        ++t.Month;
    t.Day = int(dayNumber - DayNumber(t.Year, t.Month, 1)) + 1;
    t.Hour = int(ms / 3600000);
    ms %= 3600000;
    t.Minute = int(ms / 60000);
    ms %= 60000;
    t.Second = int(ms / 1000);
    t.Milliseconds = int(ms % 1000);
    return t;
}

TLocalTime TSystemClock::Now() {
    const TLocalClockTime t = ReadLocalClock();
    return EncodeLocalTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Milliseconds);
}

IClock& SystemClock() {
    static TSystemClock clock;
    return clock;
}

} // namespace qv
