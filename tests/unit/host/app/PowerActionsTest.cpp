// The power actions by code: the exact command lines, monitor off, and the
// codes that do nothing.
#include "host/app/PowerActions.h"

#include "host/app/LastError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv;

class TRecordingPower : public IPowerPlatform {
  public:
    std::vector<std::string> Calls;
    bool Starts = true;
    bool StartHidden(const std::string& commandLine) override {
        Calls.push_back("start " + commandLine);
        return Starts;
    }
    void MonitorOff() override { Calls.push_back("monitor off"); }
};

TEST(PowerActionsTest, EachCodeDoesWhatTheLayoutListPromises) {
    struct Case {
        int32_t code;
        std::vector<std::string> calls;
        const char* name;
    } cases[] = {
        {0, {}, "none"},
        {1, {"start shutdown.exe /s /t 0"}, "shutdown"},
        {2, {"start suspend.exe 1"}, "hibernate"},
        {3, {"start suspend.exe"}, "sleep"},
        {4, {"monitor off"}, "monitorOff"},
        {5, {}, "none"},
        {-1, {}, "none"},
        {INT32_MIN, {}, "none"},
        {INT32_MAX, {}, "none"},
    };
    for (const Case& c : cases) {
        TRecordingPower power;
        // Success only when something was carried out.
        EXPECT_EQ(RunPowerAction(c.code, power), !c.calls.empty()) << c.code;
        EXPECT_EQ(power.Calls, c.calls) << c.code;
        EXPECT_STREQ(PowerActionName(c.code), c.name) << c.code;
    }
}

TEST(PowerActionsTest, AProgramThatCannotStartIsAFailureTheUserCanSee) {
    ClearLastError(PowerActionFailedText);
    TRecordingPower power;
    power.Starts = false;
    EXPECT_FALSE(RunPowerAction(POWER_SLEEP, power));
    EXPECT_EQ(LastError(), std::optional<std::string>(PowerActionFailedText));
    // A later success of another part leaves it; clearing that text removes it.
    ClearLastError(ViewerLaunchFailedText);
    EXPECT_TRUE(LastError().has_value());
    ClearLastError(PowerActionFailedText);
    EXPECT_FALSE(LastError().has_value());
}

} // namespace
