// Polls a condition that another thread makes true: up to about two seconds,
// so a slow machine passes and a condition that never holds still fails.
#pragma once

#include <chrono>
#include <thread>

namespace qvtest {

template <class F> bool Eventually(F condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace qvtest
