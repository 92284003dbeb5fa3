// The most memory the test process has held at once so far (its peak
// resident set; the peak working set on Windows). Tests compare it before
// and after a step to bound what the step made at its worst.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace qvtest {

inline int64_t PeakMemoryBytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return int64_t(counters.PeakWorkingSetSize);
#else
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
    return int64_t(usage.ru_maxrss) * 1024; // kilobytes on Linux
#endif
}

} // namespace qvtest
