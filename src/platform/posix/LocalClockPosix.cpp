/*
 * Reads the wall clock through std::chrono and converts it to local calendar fields with
 * localtime_r.
 */
#include <chrono>
#include <ctime>

#include "platform/LocalClock.h"

namespace qv {

TLocalClockTime ReadLocalClock() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Before the epoch the remainder is negative, and it is reported as zero below.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return {uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_mday),
            uint16_t(tm.tm_hour),        uint16_t(tm.tm_min),     uint16_t(tm.tm_sec),
            uint16_t(ms < 0 ? 0 : ms)};
}

} // namespace qv
