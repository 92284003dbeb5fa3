// The PC's wall clock in local time, as the user sees it on the task bar.
#pragma once

#include <cstdint>

namespace qv {

struct TLocalClockTime {
    uint16_t Year, Month, Day, Hour, Minute, Second, Milliseconds;
};

TLocalClockTime ReadLocalClock();

} // namespace qv
