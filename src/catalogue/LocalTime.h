// Local date-times of the programme guide. A date-time counts whole
// milliseconds since 1899-12-30 00:00 local time (the usual Windows epoch),
// so that a programme ending at 21:00 and a clock reading 21:00 compare
// equal; fractions of a day in floating point would not.
#pragma once

#include <cstdint>

namespace qv {

using TLocalTime = int64_t;
constexpr TLocalTime MSecsPerDay = 86400000;
constexpr TLocalTime MSecsPerMinute = 60000;

// Throws EConvertError naming the values when they are no valid date and time
// (years 1 to 9999, hours 0 to 23, minutes and seconds 0 to 59, milliseconds 0 to 999).
TLocalTime EncodeLocalTime(int year, int month, int day, int hour, int minute, int second,
                           int msec);

struct TLocalTimeParts {
    int Year, Month, Day, Hour, Minute, Second, Milliseconds;
};
// The reverse of EncodeLocalTime, for times it gave.
TLocalTimeParts DecodeLocalTime(TLocalTime time);

// The current local date-time; tests put a clock of their own in its place.
class IClock {
  public:
    virtual ~IClock() = default;
    virtual TLocalTime Now() = 0;
};

class TSystemClock : public IClock {
  public:
    TLocalTime Now() override;
};

// One system clock for the whole program.
IClock& SystemClock();

} // namespace qv
