// The power actions by code: the exact command lines, monitor off, and the
// codes that do nothing.
#include "host/app/PowerActions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv;

class TRecordingPower : public IPowerPlatform {
  public:
    std::vector<std::string> Calls;
    void StartHidden(const std::string& commandLine) override {
        Calls.push_back("start " + commandLine);
    }
    void MonitorOff() override { Calls.push_back("monitor off"); }
};

TEST(PowerActionsTest, EachCodeDoesWhatTheLayoutListPromises) {
    struct Case {
        int32_t code;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {}},
        {1, {"start shutdown.exe /s /t 0"}},
        {2, {"start suspend.exe 1"}},
        {3, {"start suspend.exe"}},
        {4, {"monitor off"}},
        {5, {}},
        {-1, {}},
        {INT32_MIN, {}},
        {INT32_MAX, {}},
    };
    for (const Case& c : cases) {
        TRecordingPower power;
        RunPowerAction(c.code, power);
        EXPECT_EQ(power.Calls, c.calls) << c.code;
    }
}

} // namespace
