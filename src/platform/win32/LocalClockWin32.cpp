/*
 * Local wall-clock time with milliseconds, from GetLocalTime.
 */
#include <windows.h>

#include "platform/LocalClock.h"

namespace qv {

TLocalClockTime ReadLocalClock() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

} // namespace qv
