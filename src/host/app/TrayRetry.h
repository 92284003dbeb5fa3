// The shell may fail a notification-area call with ERROR_TIMEOUT (1460) while
// it is still starting at logon, although the call may have taken effect.
// Such a call is retried up to four more times, a second apart; before each
// retry a check tells whether it took effect after all.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

constexpr uint32_t kTrayTimeoutError = 1460;

struct TTrayAttempt {
    bool ok;            // the call reported success
    uint32_t errorCode; // the system error code when it failed (0: none)
};

// Returns true when the operation counts as done. `attempt` makes the call,
// `tookEffect` checks a timed-out call, `pause` waits the given milliseconds.
bool RunTrayOperation(const std::function<TTrayAttempt()>& attempt,
                      const std::function<bool()>& tookEffect,
                      const std::function<void(uint32_t)>& pause);

} // namespace qv
