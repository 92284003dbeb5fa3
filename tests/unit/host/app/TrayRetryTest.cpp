/*
 * Checks RunTrayOperation, which makes an attempt through the first callback and, only when the
 * attempt reports the kTimeout code, pauses 1000 ms through the third callback and asks the second
 * callback whether the operation took effect before trying again. Each case scripts the shell's
 * answers and the checks' findings as queues, and the test counts the attempts and records each
 * pause. The cases cover success, a failure with code 0, another error, a time-out followed by
 * each kind of outcome, and the limit of four retries.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "host/app/TrayRetry.h"

using namespace qv;

namespace {

// One scripted run, plus the result, the number of attempts and the number of pauses that the run
// must produce.
struct TCase {
    const char* name;
    std::deque<TTrayAttempt> attempts; // what the shell answers, call by call
    std::deque<bool> effects;          // what each check after a time-out finds
    bool done;
    int calls;  // attempts made
    int pauses; // pauses of 1000 ms
};

class TrayRetry : public testing::TestWithParam<TCase> {};

TEST_P(TrayRetry, RetriesOnlyTimeOutsAndChecksBeforeEachRetry) {
    TCase c = GetParam();
    int calls = 0;
    std::vector<uint32_t> pauses;
    bool done = RunTrayOperation(
        [&] {
            ++calls;
            TTrayAttempt a = c.attempts.front();
            // The last answer is never popped and so repeats, which is how the four-retry case
            // keeps timing out from a single entry.
            if (c.attempts.size() > 1) c.attempts.pop_front();
            return a;
        },
        [&] {
            // An empty queue reads as "no effect yet", so cases that never time out can leave the
            // queue empty.
            bool e = c.effects.empty() ? false : c.effects.front();
            if (!c.effects.empty()) c.effects.pop_front();
            return e;
        },
        [&](uint32_t ms) { pauses.push_back(ms); });
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(calls, c.calls);
    // Builds a vector of c.pauses entries, each 1000, so both the count and the length of every
    // pause are checked.
    EXPECT_EQ(pauses, std::vector<uint32_t>(c.pauses, 1000u));
}

// kNoCode is a failure with code 0, which the cases treat as success. kTimeout and kDenied are
// told apart only by their codes.
const TTrayAttempt kOk{true, 0}, kTimeout{false, 1460}, kNoCode{false, 0}, kDenied{false, 5};

// In "fourRetriesAtMost", five time-outs lead to four pause-and-check rounds; after the fifth
// there is no pause and the run fails. The last lambda names each case after its name field, which
// gtest requires to be letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayRetry,
    testing::Values(
        TCase{"success", {kOk}, {}, true, 1, 0},
        TCase{"failureWithoutCodeCountsAsSuccess", {kNoCode}, {}, true, 1, 0},
        TCase{"otherErrorEndsAtOnce", {kDenied}, {}, false, 1, 0},
        TCase{"timeoutThenSuccess", {kTimeout, kOk}, {false}, true, 2, 1},
        TCase{"timeoutButItTookEffect", {kTimeout}, {true}, true, 1, 1},
        TCase{"timeoutThenOtherError", {kTimeout, kDenied}, {false}, false, 2, 1},
        TCase{"fourRetriesAtMost", {kTimeout}, {false, false, false, false}, false, 5, 4}),
    [](const testing::TestParamInfo<TCase>& info) { return info.param.name; });

} // namespace
