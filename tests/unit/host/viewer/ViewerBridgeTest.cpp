// The viewer bridge against a fake TVTest: finding and keeping the window,
// channel selection with its driver loop, file playback and the drop record.
#include "host/viewer/ViewerBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeViewer.h"
#include "base/Errors.h"
#include "base/TextConv.h"
#include "common/Eventually.h"
#include "host/viewer/FileDropRecord.h"
#include "platform/AnsiCodePage.h"

namespace {

using namespace qv;
using namespace qvtest;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// The bridge is declared after the fakes, so it is built after them and destroyed before them; the
// unique_ptr lets a test destroy it early.
class ViewerBridgeTest : public ::testing::Test {
  protected:
    TFakeViewerPlatform FPlatform;
    TFakeCatalogue FCatalogue;
    std::unique_ptr<TViewerBridge> FBridge = std::make_unique<TViewerBridge>(FPlatform, FCatalogue);
};

// A window counts only with the exact class name and letter case, no owner, visible and a non-zero
// process id; of those, the first enumerated wins, so 20 beats 30.
TEST_F(ViewerBridgeTest, TakesTheFirstVisibleOwnerlessTVTestWindow) {
    struct Case {
        const char* name;
        std::vector<TTopWindow> windows;
        TWindow expected;
    } cases[] = {
        {"none", {}, 0},
        {"other class",
         {{10, "TVTest Window2", false, true, 1}, {11, "tvtest window", false, true, 1}},
         0},
        {"owned or hidden",
         {{10, "TVTest Window", true, true, 1}, {11, "TVTest Window", false, false, 2}},
         0},
        {"first of two",
         {{10, "Notepad", false, true, 1},
          {20, "TVTest Window", false, true, 2},
          {30, "TVTest Window", false, true, 3}},
         20},
        {"no process id", {{10, "TVTest Window", false, true, 0}}, 0},
    };
    for (const Case& c : cases) {
        TFakeViewerPlatform platform;
        platform.Windows = c.windows;
        TViewerBridge bridge(platform, FCatalogue);
        EXPECT_EQ(bridge.GetViewerWindow(), c.expected) << c.name;
    }
}

// The first lookup records window 20 and process 7 and starts one watch; the second answers from
// the record without enumerating.
TEST_F(ViewerBridgeTest, AdoptsAViewerStartedByHandAndForgetsItWhenItEnds) {
    FPlatform.AddViewerWindow(20, 7);
    EXPECT_EQ(FBridge->GetViewerWindow(), 20u);
    EXPECT_EQ(FBridge->Record().ProcessId(), 7u);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("watch 7"));
    // Remembered: no new search.
    int searches = FPlatform.EnumerationCount();
    EXPECT_EQ(FBridge->GetViewerWindow(), 20u);
    EXPECT_EQ(FPlatform.EnumerationCount(), searches);

    // The watch sees the end on its own thread, so the record is polled.
    FPlatform.EndProcess(7);
    ASSERT_TRUE(Eventually([&] { return FBridge->Record().Window() == 0; }));
    EXPECT_EQ(FBridge->Record().ProcessId(), 0u);
    FPlatform.Windows.clear();
    EXPECT_EQ(FBridge->GetViewerWindow(), 0u);
}

// A process id already in the record narrows the search to that process: window 20 of process 7 is
// passed over, and no watch starts for 8.
TEST_F(ViewerBridgeTest, AKnownProcessIsLookedForAloneAndNotWatchedTwice) {
    FBridge->Record().SetProcessId(8); // started by the launcher, which watches it
    FPlatform.AddViewerWindow(20, 7);
    EXPECT_EQ(FBridge->GetViewerWindow(), 0u);
    FPlatform.AddViewerWindow(30, 8);
    EXPECT_EQ(FBridge->GetViewerWindow(), 30u);
    EXPECT_EQ(FBridge->Record().ProcessId(), 8u);
    EXPECT_TRUE(FPlatform.Log().empty());
}

// Process 7 cannot be opened, so no watch clears the record; the bridge itself must find window 20
// dead, search again and take 40 with process 9.
TEST_F(ViewerBridgeTest, AWindowThatHasGoneIsSearchedAgain) {
    FPlatform.UnopenableProcesses = {7}; // cannot be watched: only the window check helps
    FPlatform.AddViewerWindow(20, 7);
    ASSERT_EQ(FBridge->GetViewerWindow(), 20u);
    FPlatform.DeadWindows.insert(20);
    FPlatform.Windows.clear();
    FPlatform.AddViewerWindow(40, 9);
    EXPECT_EQ(FBridge->GetViewerWindow(), 40u);
    EXPECT_EQ(FBridge->Record().ProcessId(), 9u);
}

// After the clear, processes 7 and 8 are both watched; the end of 7 closes only its own wait and
// leaves window 30 and process 8 recorded.
TEST_F(ViewerBridgeTest, TheEndOfAnOldViewerLeavesTheNewOneAlone) {
    FPlatform.AddViewerWindow(20, 7);
    ASSERT_EQ(FBridge->GetViewerWindow(), 20u);
    FBridge->Record().Clear(); // the power button forgot it
    FPlatform.Windows.clear();
    FPlatform.AddViewerWindow(30, 8);
    ASSERT_EQ(FBridge->GetViewerWindow(), 30u);
    ASSERT_TRUE(Eventually([&] { return FPlatform.OpenWaits() == 2; }));
    FPlatform.EndProcess(7);
    ASSERT_TRUE(Eventually([&] { return FPlatform.OpenWaits() == 1; }));
    EXPECT_EQ(FBridge->GetViewerWindow(), 30u);
    EXPECT_EQ(FBridge->Record().ProcessId(), 8u);
}

// The zero is checked straight after reset, without polling, so destruction has already closed
// every wait the bridge opened.
TEST_F(ViewerBridgeTest, DestroyingTheBridgeEndsItsWatchThreads) {
    FPlatform.AddViewerWindow(20, 7);
    ASSERT_EQ(FBridge->GetViewerWindow(), 20u);
    ASSERT_TRUE(Eventually([&] { return FPlatform.OpenWaits() == 1; }));
    FBridge.reset();
    EXPECT_EQ(FPlatform.OpenWaits(), 0);
}

// Channel selection: a terrestrial driver, two BS/CS drivers, channels of each kind.
class SelectChannelTest : public ViewerBridgeTest {
  protected:
    // These tests read the three numbers after each path as the driver's own space for catalogue
    // spaces 0, 1 and 2, with -1 where it has none; AddChannel takes the space, a name and the
    // channel sent.
    void SetUp() override {
        FCatalogue.AddDriver("C:\\TV\\BonDriver_T.dll", 0, -1, -1);
        FCatalogue.AddDriver("C:\\TV\\BonDriver_S1.dll", -1, 0, 1);
        FCatalogue.AddDriver("C:\\TV\\BonDriver_S2.dll", -1, 1, 2);
        FCatalogue.AddChannel(0, "NHK", 12);
        FCatalogue.AddChannel(1, "BS1", 0);
        FCatalogue.AddChannel(1, "BS2", 5);
        FCatalogue.AddChannel(2, "CS1", 3);
        FPlatform.AddViewerWindow(20, 7);
        FBridge->Record().SetProcessId(7); // no watch thread in these tests
        FPlatform.DriverPath = "C:\\TV\\BonDriver_T.dll";
    }
};

// NHK is position 0 of space 0 on channel 12, and T serves space 0 as 0, hence set-channel 0 12;
// the wait comes even without a switch.
TEST_F(SelectChannelTest, TheCurrentDriverIsUsedWithoutASwitch) {
    FBridge->SelectChannel(0, 0);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "sleep 500", "set-channel 0 12"));
}

// Position 1 of space 1 is BS2 on channel 5; S1 is the first driver with space 1 and serves it as
// its space 0, giving set-channel 0 5.
TEST_F(SelectChannelTest, SwitchesToTheFirstDriverOfTheSpace) {
    FBridge->SelectChannel(1, 1);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "set-driver C:\\TV\\BonDriver_S1.dll",
                                             "sleep 500", "set-channel 0 5"));
    FPlatform.ClearLog();
    FBridge->SelectChannel(2, 0); // S1 now serves CS as space 1
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "sleep 500", "set-channel 1 3"));
}

// S2 is tried at once after the refusal, since only an accepted switch is followed by the wait; S2
// serves space 1 as 1, so BS1 goes as set-channel 1 0.
TEST_F(SelectChannelTest, ARefusedDriverIsPassedOverWithoutTheWait) {
    FPlatform.RefusedDrivers = {"C:\\TV\\BonDriver_S1.dll"};
    FBridge->SelectChannel(1, 0);
    EXPECT_THAT(FPlatform.Log(),
                ElementsAre("get-driver", "set-driver C:\\TV\\BonDriver_S1.dll",
                            "set-driver C:\\TV\\BonDriver_S2.dll", "sleep 500", "set-channel 1 0"));
}

// The current driver is tried first without a switch, then each driver of the space in catalogue
// order, S1 again included, until S2 takes the channel.
TEST_F(SelectChannelTest, ARefusedChannelTriesEveryDriverOnce) {
    FPlatform.DriverPath = "C:\\TV\\BonDriver_S1.dll";
    FPlatform.RefusedSpaces = {0, 1};
    FBridge->SelectChannel(1, 0);
    EXPECT_THAT(FPlatform.Log(),
                ElementsAre("get-driver", "sleep 500", "set-channel 0 0", // current
                            "set-driver C:\\TV\\BonDriver_S1.dll", "sleep 500", "set-channel 0 0",
                            "set-driver C:\\TV\\BonDriver_S2.dll", "sleep 500", "set-channel 1 0"));
}

// A path differing only in letter case is not the current one, so T is set again.
TEST_F(SelectChannelTest, TheDriverPathIsComparedWithItsLetterCase) {
    FPlatform.DriverPath = "c:\\tv\\bondriver_t.dll";
    FBridge->SelectChannel(0, 0);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "set-driver C:\\TV\\BonDriver_T.dll",
                                             "sleep 500", "set-channel 0 12"));
}

// With no driver for space 1, the call stops after reading the current driver, without throwing.
TEST_F(SelectChannelTest, ASpaceWithoutDriversOnlyAsksForTheDriver) {
    TFakeCatalogue empty;
    TViewerBridge bridge(FPlatform, empty);
    bridge.Record().SetProcessId(7);
    bridge.SelectChannel(1, 0);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver"));
}

// Space 0 holds only NHK, so position 1 throws after the driver query but before any set-driver or
// set-channel.
TEST_F(SelectChannelTest, APositionOutsideTheListFailsBeforeAnyChannelIsSent) {
    EXPECT_THROW(FBridge->SelectChannel(0, 1), EQuorvaneError);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver"));
    EXPECT_THROW(FBridge->SelectChannel(0, -1), EQuorvaneError);
}

TEST_F(SelectChannelTest, NothingHappensWithoutAViewerOrSharedBlock) {
    FPlatform.Windows.clear();
    FBridge->SelectChannel(0, 0);
    EXPECT_TRUE(FPlatform.Log().empty());

    // Window and process id are present, yet without the shared block Ready is false and nothing
    // reaches the platform.
    TFakeViewerPlatform noBlock;
    noBlock.SharedBlockAvailable = false;
    noBlock.AddViewerWindow(20, 7);
    TViewerBridge bridge(noBlock, FCatalogue);
    EXPECT_FALSE(bridge.Ready());
    bridge.Record().SetProcessId(7);
    bridge.SelectChannel(0, 0);
    EXPECT_TRUE(noBlock.Log().empty());
}

class SelectFileTest : public ViewerBridgeTest {
  protected:
    void SetUp() override {
        FPlatform.AddViewerWindow(20, 7);
        FBridge->Record().SetProcessId(7);
    }
    // Only row 1 has a file; any other row throws, showing where in the sequence the row is looked
    // up.
    std::function<std::string(int32_t)> FRows = [](int32_t row) -> std::string {
        if (row != 1) throw EQuorvaneError("no such file");
        return "D:\\TS\\news.ts";
    };
};

// The driver is sent as a bare file name, and a current name differing only in letter case still
// switches; set-channel 0 0, the wait and a drop on window 20 follow.
TEST_F(SelectFileTest, SwitchesToThePipeDriverThenDrops) {
    for (const char* current : {"C:\\TV\\BonDriver_T.dll", "C:\\TV\\bondriver_pipe.dll"}) {
        FPlatform.DriverPath = current;
        FPlatform.ClearLog();
        FBridge->SelectFile(1, FRows);
        EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "set-driver BonDriver_pipe.dll",
                                                 "set-channel 0 0", "sleep 500", "drop 20"))
            << current;
    }
}

// The folder differs but the file name matches, so no switch: the drop follows the query directly,
// carrying the record built from the row's path.
TEST_F(SelectFileTest, DropsAtOnceWhenThePipeDriverIsCurrent) {
    FPlatform.DriverPath = "C:\\TVTest\\BonDriver_pipe.dll";
    FBridge->SelectFile(1, FRows);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "drop 20"));
    ASSERT_EQ(FPlatform.Drops().size(), 1u);
    EXPECT_EQ(FPlatform.Drops()[0], BuildFileDropRecord("D:\\TS\\news.ts"));
}

// A refused pipe driver ends the call: no channel, no wait, no drop.
TEST_F(SelectFileTest, ARefusedSwitchDropsNothing) {
    FPlatform.RefusedDrivers = {"BonDriver_pipe.dll"};
    FBridge->SelectFile(1, FRows);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "set-driver BonDriver_pipe.dll"));
}

// The row is looked up only after the switch and its wait, so the throw leaves the driver changed
// but nothing dropped.
TEST_F(SelectFileTest, ARowOutsideTheListFailsAfterTheSwitch) {
    EXPECT_THROW(FBridge->SelectFile(5, FRows), EQuorvaneError);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "set-driver BonDriver_pipe.dll",
                                             "set-channel 0 0", "sleep 500"));
}

// Several phones at once: every sequence through the shared block runs whole.
TEST_F(SelectChannelTest, ConcurrentSelectionsDoNotInterleave) {
    FPlatform.RealSleepMs = 1;
    auto rows = [](int32_t) { return std::string("D:\\TS\\a.ts"); };
    std::vector<std::thread> phones;
    // Four threads make ten calls each, choosing by the parity of p + i between BS2 and a file:
    // forty whole sequences.
    for (int p = 0; p < 4; ++p)
        phones.emplace_back([&, p] {
            for (int i = 0; i < 10; ++i) {
                if ((p + i) % 2)
                    FBridge->SelectChannel(1, 1);
                else
                    FBridge->SelectFile(0, rows);
            }
        });
    for (auto& t : phones)
        t.join();

    const Lines toBS = {"get-driver", "set-driver C:\\TV\\BonDriver_S1.dll", "sleep 500",
                        "set-channel 0 5"};
    const Lines onBS = {"get-driver", "sleep 500", "set-channel 0 5"};
    const Lines toPipe = {"get-driver", "set-driver BonDriver_pipe.dll", "set-channel 0 0",
                          "sleep 500", "drop 20"};
    const Lines onPipe = {"get-driver", "drop 20"};
    Lines log = FPlatform.Log();
    size_t sequences = 0;
    // The candidates differ at their second line, so at most one matches at a position; a line
    // starting none of them means two calls mixed.
    for (size_t at = 0; at < log.size(); ++sequences) {
        bool matched = false;
        for (const Lines* s : {&toBS, &onBS, &toPipe, &onPipe}) {
            if (log.size() - at >= s->size() &&
                std::equal(s->begin(), s->end(), log.begin() + at)) {
                at += s->size();
                matched = true;
                break;
            }
        }
        ASSERT_TRUE(matched) << "sequences interleave at line " << at << ": " << log[at];
    }
    EXPECT_EQ(sequences, 40u);
}

// Sixteen bytes of 0xFF show each write's reach: "ab" and its NUL use six bytes and leave the rest
// untouched.
TEST(SharedBlock, AStringZeroesOnlyItsOwnBytes) {
    std::vector<uint8_t> bytes(16, 0xFF);
    TSharedBlockView block(bytes.data(), bytes.size());
    block.WriteString(u"ab");
    EXPECT_THAT(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
                ElementsAre('a', 0, 'b', 0, 0, 0, 0xFF, 0xFF));
    EXPECT_EQ(block.ReadString(260), u"ab");
    block.WriteString(u"much too long for sixteen bytes");
    EXPECT_EQ(block.ReadString(260), u"much to"); // 7 units and the NUL fill the 16 bytes
    // Integers go little-endian at the byte offset: -2 at 4 is FE FF FF FF.
    block.WriteInt32(4, -2);
    EXPECT_EQ(block.ReadInt32(4), -2);
    EXPECT_THAT(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8),
                ElementsAre(0xFE, 0xFF, 0xFF, 0xFF));
}

// A 30-byte path gives 20 header bytes, the path and two NUL bytes, 52; the first header int is
// 20, where the path begins, the ints at 4 and 8 hold 50, the rest zero.
TEST(FileDropRecord, HoldsTheAnsiPathAfterA20ByteHeader) {
    const std::string path = "D:\\Recorded\\TS\\2026\\news001.ts"; // 30 bytes
    ASSERT_EQ(path.size(), 30u);
    std::vector<uint8_t> r = BuildFileDropRecord(path);
    ASSERT_EQ(r.size(), 52u);
    EXPECT_THAT(std::vector<uint8_t>(r.begin(), r.begin() + 20),
                ElementsAre(20, 0, 0, 0, 50, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(std::string(r.begin() + 20, r.begin() + 50), path);
    EXPECT_EQ(r[50], 0);
    EXPECT_EQ(r[51], 0);
}

// The converted path is 6 folder bytes, 8 name bytes and 3 extension bytes, 17; header and two
// NULs make 39, and byte 16 stays 0.
TEST(FileDropRecord, CountsTheAnsiBytesOfJapaneseNames) {
    const std::string path =
        "D:\\TS\\\xe3\x83\x8b\xe3\x83\xa5\xe3\x83\xbc\xe3\x82\xb9.ts"; // ニュース: 8 bytes in CP932
    std::vector<uint8_t> r = BuildFileDropRecord(path);
    std::string ansi = Utf8ToAnsi(path);
    ASSERT_EQ(ansi.size(), 17u);
    ASSERT_EQ(r.size(), ansi.size() + 22);
    EXPECT_EQ(r[16], 0); // ANSI names
    EXPECT_EQ(std::string(r.begin() + 20, r.begin() + 20 + ansi.size()), ansi);
}

// The four-byte UTF-8 character becomes a surrogate pair, so 11 UTF-16 units; the record is 20 +
// 22 + 4 = 46 bytes, with byte 16 set to 1.
TEST(FileDropRecord, APathTheCodePageCannotHoldIsSentAsUtf16) {
    const std::string path = "D:\\TS\\\xf0\x9f\x93\xba.ts"; // a television emoji
    std::vector<uint8_t> r = BuildFileDropRecord(path);
    std::u16string wide = Utf8ToUtf16(path);
    ASSERT_EQ(r.size(), 20 + 2 * wide.size() + 4);
    EXPECT_EQ(r[16], 1); // wide names
    TSharedBlockView names(r.data() + 20, r.size() - 20);
    EXPECT_EQ(names.ReadString(100), wide);
    EXPECT_THAT(std::vector<uint8_t>(r.end() - 4, r.end()), ElementsAre(0, 0, 0, 0));
}

} // namespace
