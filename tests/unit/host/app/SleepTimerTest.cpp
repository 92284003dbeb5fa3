// The sleep timer's rules, driven by a fake clock: the presses of the timer
// button, the countdown with its display, the end of the time, the power
// button, and the wrap of the tick count.
#include "host/app/SleepTimer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint64_t Second = 1000, Minute = 60 * Second;
constexpr TWindow Viewer = 0x80;

struct TEvent {
    uint64_t At; // ms since the test began
    std::string What;
};

// The main window as the timer sees it: a clock that the test moves on, the
// two timers firing when due, and everything else written to a log.
class TFakeShell : public ISleepTimerShell {
  public:
    explicit TFakeShell(uint32_t firstTick) : FFirstTick(firstTick) {}

    TSleepTimer* Timer = nullptr;
    TWindow ViewerWindow = Viewer;
    std::vector<TEvent> Events;

    uint64_t Now() const { return FNow; }
    bool Timer1On() const { return FTimer1.has_value(); }
    bool Timer2On() const { return FTimer2.has_value(); }

    // Moves the clock on, firing the timers that come due on the way.
    void Advance(uint64_t ms) {
        const uint64_t end = FNow + ms;
        for (;;) {
            std::optional<uint64_t> due1, due2;
            if (FTimer1) due1 = *FTimer1 + 5 * Second;
            if (FTimer2) due2 = *FTimer2 + 10 * Second;
            const bool first = due1 && (!due2 || *due1 <= *due2);
            const std::optional<uint64_t> due = first ? due1 : due2;
            if (!due || *due > end) break;
            FNow = *due;
            if (first) {
                FTimer1 = FNow;
                Timer->Timer1Timer();
            } else {
                FTimer2 = FNow;
                Timer->Timer2Timer();
            }
        }
        FNow = end;
    }

    std::vector<std::string> Log() const {
        std::vector<std::string> log;
        for (const TEvent& e : Events)
            log.push_back(e.What);
        return log;
    }
    // When the first event with this text happened; -1 for never.
    int64_t FirstAt(const std::string& what) const {
        for (const TEvent& e : Events)
            if (e.What == what) return static_cast<int64_t>(e.At);
        return -1;
    }

    uint32_t TickCount() override { return static_cast<uint32_t>(FFirstTick + FNow); }
    void EnableTimer1(bool enabled) override {
        FTimer1 = enabled ? std::optional<uint64_t>(FNow) : std::nullopt;
    }
    void EnableTimer2(bool enabled) override {
        FTimer2 = enabled ? std::optional<uint64_t>(FNow) : std::nullopt;
    }
    void ShowOsd(TWindow viewer, int32_t value) override {
        Write("show " + std::to_string(value) + " over " + std::to_string(viewer));
    }
    void UpdateOsd(int32_t value) override { Write("update " + std::to_string(value)); }
    void DestroyOsd() override { Write("destroy"); }
    void ReleaseOsd() override { Write("release"); }
    TWindow GetViewerWindow() override { return ViewerWindow; }
    void CloseAndForgetViewer() override { Write("close and forget"); }
    void PostClose(TWindow viewer) override { Write("post close " + std::to_string(viewer)); }
    void Pause(int ms) override {
        Write("pause " + std::to_string(ms));
        FNow += static_cast<uint64_t>(ms);
    }
    void RunTimerAction() override { Write("timer action"); }

  private:
    void Write(const std::string& what) { Events.push_back({FNow, what}); }

    uint64_t FFirstTick;
    uint64_t FNow = 0;
    std::optional<uint64_t> FTimer1, FTimer2; // when the interval began
};

class SleepTimerTest : public ::testing::Test {
  protected:
    explicit SleepTimerTest(uint32_t firstTick = 1000000) : FShell(firstTick), FTimer(FShell) {
        FShell.Timer = &FTimer;
    }
    void Press() { FTimer.SleepTimerStep(Viewer); }
    // Chooses 30 minutes; the countdown starts 5 seconds later, at the returned time.
    uint64_t ChooseThirtyMinutes() {
        Press();
        FShell.Advance(5 * Second);
        FShell.Events.clear();
        return FShell.Now();
    }

    TFakeShell FShell;
    TSleepTimer FTimer;
};

TEST_F(SleepTimerTest, PressesStepThroughTheLengthsThenOffThenStartAgain) {
    for (int i = 0; i < 7; ++i) {
        Press();
        FShell.Advance(4 * Second); // within the 5 seconds each time
    }
    EXPECT_THAT(FShell.Log(), ElementsAre("show 30 over 128", "update 60", "update 90",
                                          "update 120", "update 150", "update 180", "update 0"));
    EXPECT_TRUE(FShell.Timer1On());
    EXPECT_FALSE(FShell.Timer2On());

    FShell.Events.clear();
    FShell.Advance(1 * Second); // 5 seconds after the seventh press
    EXPECT_THAT(FShell.Log(), ElementsAre("release"));
    EXPECT_EQ(FTimer.SleepMinutes(), 0);
    EXPECT_FALSE(FTimer.OsdShown());
    EXPECT_FALSE(FShell.Timer1On());

    FShell.Advance(300 * Minute); // off: the countdown checks run idle
    EXPECT_THAT(FShell.Log(), ElementsAre("release"));

    Press();
    EXPECT_EQ(FShell.Log().back(), "show 30 over 128");
}

TEST_F(SleepTimerTest, TheDisplayCountsDownTheLastThreeMinutesThenTVTestClosesAndTheActionFollows) {
    const uint64_t start = ChooseThirtyMinutes();
    EXPECT_TRUE(FShell.Timer2On());
    FShell.Advance(31 * Minute);

    // The first check at or after 27 whole minutes brings the display up.
    EXPECT_EQ(FShell.FirstAt("show 3 over 128"), int64_t(start + 27 * Minute));
    EXPECT_EQ(FShell.FirstAt("update 2"), int64_t(start + 28 * Minute));
    EXPECT_EQ(FShell.FirstAt("update 1"), int64_t(start + 29 * Minute));
    std::vector<std::string> distinct;
    for (const std::string& line : FShell.Log())
        if (distinct.empty() || distinct.back() != line) distinct.push_back(line);
    EXPECT_THAT(distinct, ElementsAre("show 3 over 128", "update 3", "update 2", "update 1",
                                      "destroy", "post close 128", "pause 3000", "timer action"));
    EXPECT_EQ(FShell.FirstAt("destroy"), int64_t(start + 30 * Minute));
    EXPECT_EQ(FShell.FirstAt("timer action"), int64_t(start + 30 * Minute + 3000));
    EXPECT_FALSE(FShell.Timer2On());
    EXPECT_FALSE(FTimer.OsdShown());
}

TEST_F(SleepTimerTest, TVTestClosedByHandTheActionRunsAllTheSame) {
    const uint64_t start = ChooseThirtyMinutes();
    FShell.Advance(10 * Minute);
    FShell.ViewerWindow = 0;
    FShell.Advance(25 * Minute);
    EXPECT_THAT(FShell.Log(), ElementsAre("timer action"));
    EXPECT_EQ(FShell.FirstAt("timer action"), int64_t(start + 30 * Minute));
}

TEST_F(SleepTimerTest, ThePowerButtonInTheFinalMinutesEndsEverythingWithoutAnAction) {
    ChooseThirtyMinutes();
    FShell.Advance(28 * Minute);
    ASSERT_TRUE(FTimer.OsdShown());
    FShell.Events.clear();
    FTimer.WMPowerButton();
    EXPECT_THAT(FShell.Log(), ElementsAre("destroy", "close and forget"));
    EXPECT_FALSE(FShell.Timer1On());
    EXPECT_FALSE(FShell.Timer2On());
    EXPECT_EQ(FTimer.SleepMinutes(), 0);
    FShell.Advance(120 * Minute);
    EXPECT_THAT(FShell.Log(), ElementsAre("destroy", "close and forget"));
}

TEST_F(SleepTimerTest, ThePowerButtonWhileChoosingDropsTheChoice) {
    Press();
    FTimer.WMPowerButton();
    FShell.Advance(60 * Minute);
    EXPECT_THAT(FShell.Log(), ElementsAre("show 30 over 128", "destroy", "close and forget"));
}

TEST_F(SleepTimerTest, APressDuringTheCountdownStartsTheChoiceAfresh) {
    ChooseThirtyMinutes();
    FShell.Advance(10 * Minute);
    Press();
    Press();
    EXPECT_THAT(FShell.Log(), ElementsAre("show 30 over 128", "update 60"));
    EXPECT_FALSE(FShell.Timer2On()); // the countdown waits for the choice
    const uint64_t chosen = FShell.Now();
    FShell.Advance(61 * Minute);
    EXPECT_EQ(FShell.FirstAt("timer action"), int64_t(chosen + 5 * Second + 60 * Minute + 3000));
}

TEST_F(SleepTimerTest, APressInTheFinalMinutesGoesOnFromTheLengthChosen) {
    const uint64_t start = ChooseThirtyMinutes();
    FShell.Advance(28 * Minute);
    FShell.Events.clear();
    Press();
    EXPECT_THAT(FShell.Log(), ElementsAre("update 60"));
    FShell.Advance(5 * Second);
    FShell.Advance(60 * Minute);
    EXPECT_EQ(FShell.FirstAt("timer action"),
              int64_t(start + 28 * Minute + 5 * Second + 60 * Minute + 3000));
}

// What the browser remote shows: nothing while off, the length while
// choosing, then the minutes left rounded up, and nothing once it is over.
TEST_F(SleepTimerTest, MinutesLeftFollowTheChoiceAndTheCountdown) {
    using Left = std::optional<int32_t>;
    EXPECT_EQ(FTimer.MinutesLeft(), Left());
    Press();
    Press();
    EXPECT_EQ(FTimer.MinutesLeft(), Left(60));
    FShell.Advance(5 * Second);
    EXPECT_EQ(FTimer.MinutesLeft(), Left(60));
    FShell.Advance(1);
    EXPECT_EQ(FTimer.MinutesLeft(), Left(60)); // 59:59.999 left
    FShell.Advance(Minute - 1);
    EXPECT_EQ(FTimer.MinutesLeft(), Left(59));
    FShell.Advance(58 * Minute + 30 * Second);
    EXPECT_EQ(FTimer.MinutesLeft(), Left(1));
    FShell.Advance(10 * Minute);
    EXPECT_EQ(FTimer.MinutesLeft(), Left());
    ASSERT_EQ(FShell.Log().back(), "timer action");

    // Chosen off, and ended by the power button: nothing either.
    for (int i = 0; i < 7; ++i)
        Press();
    FShell.Advance(5 * Second);
    EXPECT_EQ(FTimer.MinutesLeft(), Left());
    ChooseThirtyMinutes();
    EXPECT_EQ(FTimer.MinutesLeft(), Left(30));
    FTimer.WMPowerButton();
    EXPECT_EQ(FTimer.MinutesLeft(), Left());
}

// The countdown starts one minute before the tick count wraps to 0: whole
// minutes are counted across the wrap as if it were not there.
class SleepTimerWrapTest : public SleepTimerTest {
  protected:
    SleepTimerWrapTest() : SleepTimerTest(0xFFFFFFFFu - 5000 - 60000) {}
};

TEST_F(SleepTimerWrapTest, TheTickCountWrapChangesNothing) {
    const uint64_t start = ChooseThirtyMinutes();
    EXPECT_GT(FShell.TickCount(), 0xFFFF0000u);
    FShell.Advance(20 * Minute);
    EXPECT_THAT(FShell.Log(), IsEmpty()); // neither early nor at once
    FShell.Advance(11 * Minute);
    EXPECT_EQ(FShell.FirstAt("show 3 over 128"), int64_t(start + 27 * Minute));
    EXPECT_EQ(FShell.FirstAt("destroy"), int64_t(start + 30 * Minute));
    EXPECT_EQ(FShell.FirstAt("timer action"), int64_t(start + 30 * Minute + 3000));
}

} // namespace
