#include "imaging/Processors.h"

#include <windows.h>

namespace qv {

int32_t SystemProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int32_t>(info.dwNumberOfProcessors) : 1;
}

// Windows takes an ideal processor as a strong hint and still moves the
// thread when that processor is busy: no hard affinity is needed.
int32_t PlaceWorkerThread(int32_t index) {
    if (index < 0) return -1;
    const DWORD processor = DWORD(index % SystemProcessorCount());
    return SetThreadIdealProcessor(GetCurrentThread(), processor) != DWORD(-1) ? int32_t(processor)
                                                                               : -1;
}

int32_t CurrentProcessor() {
    return int32_t(GetCurrentProcessorNumber());
}

} // namespace qv
