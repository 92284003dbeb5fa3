/*
 * Makes at most five attempts. An error other than the timeout ends the run at once. After a
 * timeout the code waits a second and stops early when the check finds that the call took effect.
 */
#include "host/app/TrayRetry.h"

namespace qv {

bool RunTrayOperation(const std::function<TTrayAttempt()>& attempt,
                      const std::function<bool()>& tookEffect,
                      const std::function<void(uint32_t)>& pause) {
    constexpr int kRetries = 4;
    for (int retry = 0;; ++retry) {
        TTrayAttempt r = attempt();
        if (r.ok || r.errorCode == 0)
            return true; // a failure without an error code counts as success
        if (r.errorCode != kTrayTimeoutError || retry == kRetries) return false;
        pause(1000);
        if (tookEffect()) return true;
    }
}

} // namespace qv
