/*
 * Reports the system's processor count from GetSystemInfo, at least 1.
 */
#include "imaging/ProcessorCount.h"

#include <windows.h>

namespace qv {

int32_t SystemProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int32_t>(info.dwNumberOfProcessors) : 1;
}

} // namespace qv
