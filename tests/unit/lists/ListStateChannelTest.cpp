/*
 * Tests how TListState builds the channel list body from a driver's channel file, with or without
 * the programme guide from TEPGInfoManager. Rows are separated by form feeds; with a guide each
 * row is the channel name followed by "<br>"-joined programme lines, and ChannelMap records which
 * channel position each row selects. The fake clock and guide library let each test fix the time
 * and the programmes.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/ChannelFiles.h"
#include "catalogue/EPGInfoManager.h"
#include "catalogue/FakeEpgLibrary.h"
#include "host/lists/ListState.h"
#include "lists/OutsideError.h"
#include "lists/TestListers.h"

using namespace qv;
using qvtest::Event;

namespace {

class ListStateChannelTest : public ::testing::Test {
  protected:
    // Writes the lines as the channel file of a driver named D and loads it into the catalogue.
    void Load(const std::vector<std::string>& lines) {
        Catalogue.LoadDrivers(qvtest::WriteDriver(Dir, "D", lines));
    }
    void UseEpg() { State.SetEpgManager(&Epg); }

    qvtest::TTempDir Dir;
    qvtest::TRecordingMessages Messages;
    TBonDriverManager Catalogue{Messages};
    qvtest::TScriptedLister Lister;
    qvtest::TFakeClock Clock; // 2026-12-17 20:30
    qvtest::TFakeEpgLibrary Library;
    TEPGInfoManager Epg{Dir.Path("epg"), Library, Lister, Clock};
    TListState State{Catalogue, Lister, CompareTextUserLocale, Clock};
};

// AddService(a, b, c) matches the line whose seventh, eighth and sixth fields are a, b and c, as
// 10,100,2 does for B and 4,200,9 for S.
const std::vector<std::string> ThreeChannels = {
    ";#SPACE(0,UHF)",        "A,0,13,0,0,1,10,100,1", "B,0,14,0,0,2,10,100,1",
    "C,0,15,0,0,3,10,100,3", ";#SPACE(1,BS)",         "S,1,0,0,0,9,4,200,1",
};

TEST_F(ListStateChannelTest, WithoutEpgEveryChannelIsARowSeparatedByFormFeeds) {
    Load(ThreeChannels);
    EXPECT_EQ(State.GetChannelListText(SPACE_TERRESTRIAL), "A\fB\fC");
    EXPECT_EQ(State.ChannelMap(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ListStateChannelTest, WithEpgOnlyChannelsWithProgrammesGetARowAndTheMapSkipsTheRest) {
    Load(ThreeChannels);
    Library.AddService(10, 100, 2,
                       {Event(17, 20, 0, 60, u"ニュース"), Event(17, 21, 0, 54, u"Drama")});
    UseEpg();
    // With programmes only for B, channels A and C get no row, so row 0 maps to channel position
    // 1.
    EXPECT_EQ(State.GetChannelListText(SPACE_TERRESTRIAL), "B<br>20:00 ニュース<br>21:00 Drama");
    EXPECT_EQ(State.ChannelMap(), std::vector<int32_t>{1});
    EXPECT_EQ(State.ChannelPositionOfRow(0), 1) << "row 0 selects B";
    EXPECT_EQ(Library.Initialized, 1) << "the guide is built on the first request";
}

TEST_F(ListStateChannelTest, StateThreeChannelsHideFreeCaProgrammes) {
    Load(ThreeChannels);
    Library.AddService(10, 100, 2,
                       {Event(17, 20, 0, 60, u"Free", 1), Event(17, 21, 0, 60, u"Next")});
    Library.AddService(10, 100, 3,
                       {Event(17, 20, 0, 60, u"Free", 1), Event(17, 21, 0, 60, u"Next")});
    UseEpg();
    // The same two programmes show in full for B, but for C, whose line ends in 3 rather than 1,
    // the one marked 1 leaves an empty line.
    EXPECT_EQ(State.GetChannelListText(SPACE_TERRESTRIAL),
              "B<br>20:00 Free<br>21:00 Next\fC<br><br>21:00 Next");
    EXPECT_EQ(State.ChannelMap(), (std::vector<int32_t>{1, 2}));
}

TEST_F(ListStateChannelTest, TheClockOfTheRequestChoosesTheProgrammes) {
    Load(ThreeChannels);
    Library.AddService(10, 100, 1,
                       {Event(17, 20, 0, 60, u"First"), Event(17, 21, 0, 60, u"Second")});
    UseEpg();
    Clock.Set(17, 21, 0);
    EXPECT_EQ(State.GetChannelListText(SPACE_TERRESTRIAL), "A<br>21:00 Second");
}

TEST_F(ListStateChannelTest, AFailedGuideRebuildFailsTheRequestAndLeavesTheMap) {
    Load(ThreeChannels);
    State.GetChannelListText(SPACE_TERRESTRIAL);
    auto bad = Event(17, 21, 0, 30, u"Bad");
    // Day 32 makes the guide rebuild throw EConvertError on the first request that uses the guide.
    bad.Day = 32;
    Library.AddService(10, 100, 1, {bad});
    UseEpg();
    EXPECT_THROW(State.GetChannelListText(SPACE_BS), EConvertError);
    EXPECT_EQ(State.ChannelMap(), (std::vector<int32_t>{0, 1, 2}))
        << "the rows the phone holds still select";
    // Only the first failure is thrown; the same failure again yields the list without a guide,
    // yet the request still rebuilds, as the count of 2 shows.
    EXPECT_EQ(State.GetChannelListText(SPACE_BS), "S")
        << "told once: the same failure again lists the channels without a guide";
    EXPECT_EQ(Library.Initialized, 2) << "and tries again";
    Library.Events.clear();
    Library.AddService(10, 100, 9, {Event(17, 21, 0, 30, u"Good")});
    Library.AddService(4, 200, 9, {Event(17, 21, 0, 30, u"Sat")});
    EXPECT_EQ(State.GetChannelListText(SPACE_BS), "S<br><br>21:00 Sat")
        << "the next request builds the guide";
}

TEST_F(ListStateChannelTest, AFailureToldAtTheStartIsNotRepeatedAndEachRequestTriesAgain) {
    Load(ThreeChannels);
    auto bad = Event(17, 21, 0, 30, u"Bad");
    bad.Month = 0;
    Library.AddService(10, 100, 1, {bad});
    // The failure Refresh threw counts as already told, so both requests list plainly; Initialized
    // reaches 3, once for Refresh and once per request.
    EXPECT_THROW(Epg.Refresh(), EConvertError); // the start shows it to the user
    UseEpg();
    for (int request = 0; request < 2; ++request)
        EXPECT_EQ(State.GetChannelListText(SPACE_TERRESTRIAL), "A\fB\fC") << request;
    EXPECT_EQ(Library.Initialized, 3);
    Library.Events[{10, 100, 1}] = {{Event(17, 21, 0, 30, u"Good")}, true};
    EXPECT_EQ(State.GetChannelListText(SPACE_TERRESTRIAL), "A<br><br>21:00 Good");
    EXPECT_EQ(State.ChannelMap(), std::vector<int32_t>{0});
}

TEST_F(ListStateChannelTest, AnEmptyFirstNameStillTakesRowZero) {
    Load({";#SPACE(0,UHF)", ",0,13,0,0,1,1,1,1", "B,0,14,0,0,1,1,1,1"});
    // A channel with an empty name still takes a row, so the body starts with an empty row and a
    // form feed.
    EXPECT_EQ(State.GetChannelListText(0), "\fB");
    EXPECT_EQ(State.ChannelMap(), (std::vector<int32_t>{0, 1}));
}

TEST_F(ListStateChannelTest, AnUnknownKindGivesAnEmptyBodyAndEmptiesTheMap) {
    Load(ThreeChannels);
    // Each pass first lists BS to fill the map, so an empty map afterwards shows that the unknown
    // kind cleared it.
    for (int32_t kind : {3, -1}) {
        ASSERT_EQ(State.GetChannelListText(SPACE_BS), "S");
        EXPECT_EQ(State.GetChannelListText(kind), "") << kind;
        EXPECT_TRUE(State.ChannelMap().empty()) << kind;
    }
    EXPECT_EQ(State.GetChannelListText(SPACE_CS), "") << "a kind without channels";
}

TEST_F(ListStateChannelTest, ARowOutsideTheLastListIsAnErrorThatSaysSo) {
    Load(ThreeChannels);
    State.GetChannelListText(SPACE_BS);
    EXPECT_EQ(State.ChannelPositionOfRow(0), 0);
    // Rows 1, -1 and 1000 lie outside the one-row BS list and must raise the outside error.
    for (int32_t row : {1, -1, 1000}) {
        qvtest::ExpectOutsideError([&](int32_t i) { return State.ChannelPositionOfRow(i); }, row);
    }
}

} // namespace
