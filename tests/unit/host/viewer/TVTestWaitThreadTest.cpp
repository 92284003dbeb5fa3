// The wait thread in launch mode against a fake OS: TVTest started with its
// command line and folder, recorded, placed on the chosen processors, and
// forgotten when it ends; and the bridge finding the launched viewer's window.
#include "host/viewer/TVTestWaitThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeViewer.h"
#include "host/viewer/ViewerBridge.h"

namespace {

using namespace qv;
using namespace qvtest;
using ::testing::ElementsAre;

template <class F> bool Eventually(F condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

TEST(AffinityToApplyTest, TheSettingAndTheProcessMaskOrNothing) {
    struct Case {
        uint32_t setting;
        uint64_t processMask;
        uint64_t expected; // 0: left alone
    } cases[] = {
        {3, 15, 3},
        {16, 15, 0}, // no processor in common
        {0, 15, 0},  // no setting
        {5, 6, 4},
        {0xFFFFFFFFu, 15, 15},                    // -1 in the settings file: every processor
        {0x80000000u, ~uint64_t(0), 0x80000000u}, // never sign-extended to the upper 32 processors
        {1, 0, 0},                                // a mask that could not be read
    };
    for (const Case& c : cases)
        EXPECT_EQ(AffinityToApply(c.setting, c.processMask), c.expected)
            << c.setting << " on " << c.processMask;
}

class LaunchTest : public ::testing::Test {
  protected:
    std::unique_ptr<TTVTestWaitThread> Launch(uint32_t affinity) {
        return std::make_unique<TTVTestWaitThread>(
            FRecord, FPlatform,
            TLaunchRequest{"C:\\TV\\TVTest.exe /tvtpipe", "C:\\TV\\", affinity});
    }
    // Waiting for TVTest to end; the fake's log tells what happened otherwise.
    ::testing::AssertionResult Started() {
        if (Eventually([&] { return FPlatform.OpenWaits() == 1; }))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "no wait began; the fake saw:";
        for (const std::string& line : FPlatform.Log())
            failure << " [" << line << "]";
        return failure;
    }
    TFakeViewerPlatform FPlatform;
    TViewerRecord FRecord;
};

TEST_F(LaunchTest, StartsRecordsPlacesAndForgetsTVTest) {
    auto thread = Launch(3);
    ASSERT_TRUE(Started());
    EXPECT_EQ(FRecord.ProcessId(), 100u);
    EXPECT_THAT(FPlatform.Log(),
                ElementsAre("start C:\\TV\\TVTest.exe /tvtpipe in C:\\TV\\", "affinity 3"));

    FPlatform.EndProcess(100);
    ASSERT_TRUE(Eventually([&] { return thread->Finished(); }));
    EXPECT_EQ(FRecord.ProcessId(), 0u);
    EXPECT_EQ(FRecord.Window(), 0u);
}

TEST_F(LaunchTest, LeavesTheAffinityAloneWhenTheRuleGivesNothing) {
    struct Case {
        uint32_t setting;
        uint64_t processMask;
    } cases[] = {{16, 15}, {0, 15}, {3, 0 /* unreadable */}};
    for (const Case& c : cases) {
        FPlatform.ClearLog();
        FPlatform.NewProcessAffinity = c.processMask;
        auto thread = Launch(c.setting);
        ASSERT_TRUE(Started());
        EXPECT_EQ(FPlatform.Log().size(), 1u) << c.setting << " on " << c.processMask;
        thread.reset(); // cancels the wait
    }
}

TEST_F(LaunchTest, AFailedStartOrARefusedAffinityIsSilent) {
    FPlatform.CanStartProcesses = false;
    auto failed = Launch(3);
    ASSERT_TRUE(Eventually([&] { return failed->Finished(); }));
    EXPECT_EQ(FRecord.ProcessId(), 0u);

    FPlatform.CanStartProcesses = true;
    FPlatform.AffinityAccepted = false;
    auto refused = Launch(3);
    ASSERT_TRUE(Started());
    EXPECT_EQ(FRecord.ProcessId(), 100u); // it runs all the same
}

TEST_F(LaunchTest, AnEndAfterTheViewerWasForgottenLeavesTheNextOneAlone) {
    auto thread = Launch(0);
    ASSERT_TRUE(Started());
    FRecord.Clear();           // the power button
    FRecord.SetProcessId(200); // a TVTest launched since
    FPlatform.EndProcess(100);
    ASSERT_TRUE(Eventually([&] { return thread->Finished(); }));
    EXPECT_EQ(FRecord.ProcessId(), 200u);
}

TEST_F(LaunchTest, TheHostGoingAwayStopsTheWaitButNotTVTest) {
    auto thread = Launch(0);
    ASSERT_TRUE(Started());
    thread.reset();
    EXPECT_EQ(FPlatform.OpenWaits(), 0);
    EXPECT_EQ(FRecord.ProcessId(), 100u); // nobody clears it: the host itself is ending
}

TEST(LaunchedViewerTest, TheBridgeFindsTheLaunchedProcesssWindowAlone) {
    TFakeViewerPlatform platform;
    TFakeCatalogue catalogue;
    TViewerBridge bridge(platform, catalogue);
    EXPECT_TRUE(bridge.LaunchViewer({"TVTest.exe", "", 0})); // answered once it has started
    ASSERT_TRUE(Eventually([&] { return bridge.Record().ProcessId() == 100; }));
    EXPECT_EQ(bridge.GetViewerWindow(), 0u); // its window is not up yet

    platform.AddViewerWindow(50, 7); // a TVTest of another process
    platform.AddViewerWindow(60, 100);
    EXPECT_EQ(bridge.GetViewerWindow(), 60u);
    // The launcher already waits for it: no second watch.
    EXPECT_THAT(platform.Log(), ElementsAre("start TVTest.exe in "));

    platform.EndProcess(100);
    ASSERT_TRUE(Eventually([&] { return bridge.Record().Window() == 0; }));
}

TEST(LaunchedViewerTest, AStartThatFailsIsToldToTheCaller) {
    TFakeViewerPlatform platform;
    TFakeCatalogue catalogue;
    TViewerBridge bridge(platform, catalogue);
    platform.CanStartProcesses = false;
    EXPECT_FALSE(bridge.LaunchViewer({"TVTest.exe", "", 0}));
    EXPECT_EQ(bridge.Record().ProcessId(), 0u);
}

} // namespace
