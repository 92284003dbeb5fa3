/*
 * Processor queries for worker threads: the hardware thread count (at least 1), pinning the
 * calling thread to one processor of its affinity mask, and the processor it is running on.
 */
#include "imaging/Processors.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace qv {

int32_t SystemProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

int32_t PlaceWorkerThread(int32_t index) {
    cpu_set_t allowed;
    if (index < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    const int32_t usable = CPU_COUNT(&allowed);
    if (usable <= 0) return -1;
    // The index wraps over the usable processors: with 4 allowed, worker 5 takes the second
    // allowed one.
    int32_t wanted = index % usable;
    for (int32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        // wanted counts down over allowed processors only; the one where it has reached zero is
        // chosen.
        if (!CPU_ISSET(cpu, &allowed) || wanted-- > 0) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0 ? cpu : -1;
    }
    return -1;
}

int32_t CurrentProcessor() {
    return sched_getcpu();
}

} // namespace qv
