#include <gtest/gtest.h>

#include <vector>

#include "suspend/SuspendArgs.h"

namespace {

struct TCase {
    int arguments;
    std::vector<bool> calls; // hibernate flag of each suspend call made
};

class SuspendArgs : public testing::TestWithParam<TCase> {};

TEST_P(SuspendArgs, CallsTheSuspendFunctionAsTheCommandLineAsks) {
    std::vector<bool> calls;
    int code =
        qv::RunSuspend(GetParam().arguments, [&](bool hibernate) { calls.push_back(hibernate); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuspendArgs,
    testing::Values(TCase{0, {false}}, // "suspend.exe": sleep
                    TCase{1, {true}},  // "suspend.exe 1" or "suspend.exe 0": hibernate
                    TCase{2, {}},      // two arguments: nothing
                    TCase{5, {}}));

} // namespace
