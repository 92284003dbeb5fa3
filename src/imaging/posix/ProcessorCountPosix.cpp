/*
 * Reports the hardware thread count, or 1 when it is unknown.
 */
#include "imaging/ProcessorCount.h"

#include <thread>

namespace qv {

int32_t SystemProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

} // namespace qv
