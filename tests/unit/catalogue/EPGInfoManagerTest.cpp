/*
 * Checks TEPGInfoManager against the in-test fake library, the fake clock and a temporary folder
 * of .dat files. Each test registers services and events with the fake, calls Refresh to rebuild
 * the per-service lists, and then reads them through GetProgrammeText or Lists. The tests pin down
 * which events a rebuild keeps and in what order, and how the text for the programme on air and
 * the next one is built and trimmed as time passes. They also cover when a rebuild happens, what a
 * failed rebuild leaves behind, and how folder files reach the library as 188-byte packets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#ifdef _WIN32
#include <windows.h>

#include "base/TextConv.h"
#endif

#include "base/Errors.h"
#include "catalogue/EPGInfoManager.h"
#include "catalogue/FakeEpgLibrary.h"
#include "common/TempDir.h"
#include "platform/DirectoryLister.h"

using namespace qv;
using qvtest::Event;

namespace {

// The one service most tests register. GetProgrammeText takes these numbers in SID, ONID, TSID
// order, while AddService takes them as ONID, TSID, SID.
constexpr uint16_t ONID = 4, TSID = 16625, SID = 101;

class EPGInfoManagerTest : public ::testing::Test {
  protected:
    std::string Text(TLocalTime time, bool hideFreeCA = false) {
        return Manager.GetProgrammeText(SID, ONID, TSID, time, hideFreeCA);
    }
    // Times fall in December 2026, the month the fake clock uses, so they compare directly with
    // its Now.
    static TLocalTime At(int day, int hour, int minute) {
        return EncodeLocalTime(2026, 12, day, hour, minute, 0, 0);
    }
    // GetProgrammeText removes ended items, so this count shows what it has dropped so far; it is
    // zero when no list exists.
    size_t ItemCount() { return Manager.Lists().empty() ? 0 : Manager.Lists()[0]->FItems.size(); }

    qvtest::TTempDir Folder;
    qvtest::TFakeEpgLibrary Library;
    qvtest::TFakeClock Clock; // 2026-12-17 20:30
    TSystemDirectoryLister Lister;
    // Declared after the folder, library, lister and clock it is built from, because members are
    // constructed in declaration order.
    TEPGInfoManager Manager{Folder.Path(), Library, Lister, Clock};
};

TEST_F(EPGInfoManagerTest, TheProgrammeOnAirAndTheNextOneAtHalfPastAndOnTheHour) {
    Library.AddService(ONID, TSID, SID,
                       {Event(17, 20, 0, 60, u"News"), Event(17, 21, 0, 60, u"Drama"),
                        Event(17, 22, 0, 54, u"Sports")});
    // The rebuild takes its reference time from the clock, here 20:00, so News, which runs from
    // 20:00 to 21:00, is kept.
    Clock.Set(17, 20, 0);
    Manager.Refresh();
    EXPECT_EQ(Text(At(17, 20, 30)), "20:00 News<br>21:00 Drama");
    // At 21:00 the first programme has ended (its end is not after the time) and is dropped for
    // good.
    EXPECT_EQ(Text(At(17, 21, 0)), "21:00 Drama<br>22:00 Sports");
    EXPECT_EQ(ItemCount(), 2u);
    // Asking for 20:30 again does not bring News back: the current part is empty and only "<br>"
    // stands before the next programme.
    EXPECT_EQ(Text(At(17, 20, 30)), "<br>21:00 Drama");
    // Sports runs from 22:00 to 22:54; with nothing after it, the text has no "<br>" part.
    EXPECT_EQ(Text(At(17, 22, 53)), "22:00 Sports");
    // At 22:54 Sports has ended too, so the text is empty and the list holds nothing.
    EXPECT_EQ(Text(At(17, 22, 54)), "");
    EXPECT_EQ(ItemCount(), 0u);
}

TEST_F(EPGInfoManagerTest, NothingOnAirGivesTheNextProgrammeAfterABreak) {
    Library.AddService(ONID, TSID, SID, {Event(17, 23, 5, 30, u"Late")});
    Manager.Refresh();
    // 23:05 lies after 20:30, so Late is the next programme and the current part stays empty.
    EXPECT_EQ(Text(At(17, 20, 30)), "<br>23:05 Late");
    EXPECT_EQ(Manager.GetProgrammeText(SID + 1, ONID, TSID, At(17, 20, 30), false), "")
        << "a key without a list";
}

TEST_F(EPGInfoManagerTest, FreeCaProgrammesAreHiddenOnlyWhenAsked) {
    // A flag of 1 marks an event as free CA. With hide set, such an event is left out while the
    // other slot keeps its place, giving "<br>21:00 B" when only the current one is hidden.
    struct Case {
        uint8_t currentFreeCA, nextFreeCA;
        bool hide;
        const char* expected;
    } cases[] = {
        {1, 0, true, "<br>21:00 B"},
        {0, 1, true, "20:00 A"},
        {1, 1, true, ""},
        {1, 1, false, "20:00 A<br>21:00 B"},
    };
    for (const Case& c : cases) {
        // Each case gets its own library and manager, so items dropped in one case cannot affect
        // the next.
        qvtest::TFakeEpgLibrary library;
        library.AddService(ONID, TSID, SID,
                           {Event(17, 20, 0, 60, u"A", c.currentFreeCA),
                            Event(17, 21, 0, 60, u"B", c.nextFreeCA)});
        TEPGInfoManager manager(Folder.Path(), library, Lister, Clock);
        manager.Refresh();
        EXPECT_EQ(manager.GetProgrammeText(SID, ONID, TSID, At(17, 20, 30), c.hide), c.expected)
            << int(c.currentFreeCA) << int(c.nextFreeCA) << c.hide;
    }
}

TEST_F(EPGInfoManagerTest, OnlyEventsThatHaveNotEndedAndBeginWithinTwoDaysAreKept) {
    // The reference time is the clock at the rebuild: 2026-12-17 20:30.
    auto shortInfoLess = Event(17, 21, 0, 30, u"NoInfo");
    shortInfoLess.HasShortInfo = false;
    auto noDuration = Event(17, 21, 0, 30, u"NoDuration");
    noDuration.DurationValid = false;
    auto noStart = Event(17, 21, 0, 30, u"NoStart");
    noStart.StartValid = false;
    // Against 20:30, EndedBefore ends at 20:29 and is dropped, while EndsAtReference ends exactly
    // at 20:30 and is kept. TwoDays starts exactly 48 hours later and is kept, but one minute
    // later is too late. Events lacking short info, a valid duration or a valid start are dropped.
    Library.AddService(ONID, TSID, SID,
                       {Event(17, 19, 0, 89, u"EndedBefore"),
                        Event(17, 19, 30, 60, u"EndsAtReference"), shortInfoLess, noDuration,
                        noStart, Event(19, 20, 30, 10, u"TwoDays"),
                        Event(19, 20, 31, 10, u"TwoDaysAndAMinute")});
    Manager.Refresh();
    ASSERT_EQ(Manager.Lists().size(), 1u);
    std::vector<std::string> kept;
    for (const TEPGInfo& i : Manager.Lists()[0]->FItems)
        kept.push_back(i.FText);
    EXPECT_EQ(kept, (std::vector<std::string>{"19:30 EndsAtReference", "20:30 TwoDays"}));
    // The key is SID times 2^32, plus ONID times 2^16, plus TSID.
    EXPECT_EQ(Manager.Lists()[0]->FKey, (uint64_t(SID) << 32) + (uint64_t(ONID) << 16) + TSID);
}

TEST_F(EPGInfoManagerTest, ProgrammesAreOrderedByStartAndOfEqualStartsTheLaterStandsFirst) {
    Library.AddService(ONID, TSID, SID,
                       {Event(17, 22, 0, 30, u"C"), Event(17, 21, 0, 30, u"B1"),
                        Event(17, 21, 0, 30, u"B2"), Event(17, 20, 45, 30, u"A")});
    Manager.Refresh();
    std::vector<std::string> order;
    for (const TEPGInfo& i : Manager.Lists()[0]->FItems)
        order.push_back(i.FText);
    // B1 and B2 start together, and B2, reported later, comes first.
    EXPECT_EQ(order, (std::vector<std::string>{"20:45 A", "21:00 B2", "21:00 B1", "22:00 C"}));
}

TEST_F(EPGInfoManagerTest, TitlesStayUtf8AndTimesAreZeroPadded) {
    // "é" and the emoji have no Shift-JIS form; they must come through untouched.
    Library.AddService(
        ONID, TSID, SID,
        {Event(18, 5, 7, 30, u"ニュース Café \U0001F600"), Event(18, 6, 0, 30, u"")});
    Clock.Set(18, 5, 0);
    Manager.Refresh();
    // The emoji comes through as its four UTF-8 bytes, and an empty title still leaves the time
    // and a space.
    EXPECT_EQ(Text(At(18, 5, 10)), "05:07 ニュース Café \xF0\x9F\x98\x80<br>06:00 ");
}

TEST_F(EPGInfoManagerTest, TheGuideKeepsTitleTextAndExtendedDescriptionApart) {
    auto drama = Event(17, 21, 0, 54, u"[新]港の灯");
    drama.Text = u"山﨑と髙橋の物語";
    drama.Extended = u"番組内容\r\n港町の二人。\r\n出演者\r\n山﨑太郎";
    Library.AddService(ONID, TSID, SID, {drama, Event(17, 22, 0, 60, u"ニュース")});
    Manager.Refresh();
    const std::vector<TEPGInfo>& items = Manager.Lists().at(0)->FItems;
    ASSERT_EQ(items.size(), 2u);
    // FText joins the start time and the title; FTitle, FDescription and FExtended hold the title,
    // short text and extended text as given, CR LF included.
    EXPECT_EQ(items[0].FText, "21:00 [新]港の灯");
    EXPECT_EQ(
        std::vector<std::string>({items[0].FTitle, items[0].FDescription, items[0].FExtended}),
        std::vector<std::string>(
            {"[新]港の灯", "山﨑と髙橋の物語", "番組内容\r\n港町の二人。\r\n出演者\r\n山﨑太郎"}));
    // An event with only a title gets an empty description and empty extended text.
    EXPECT_EQ(
        std::vector<std::string>({items[1].FTitle, items[1].FDescription, items[1].FExtended}),
        std::vector<std::string>({"ニュース", "", ""}));
}

TEST_F(EPGInfoManagerTest, RefreshRebuildsAtMostOnceADay) {
    Library.AddService(ONID, TSID, SID, {Event(17, 21, 0, 60, u"A")});
    Manager.Refresh();
    EXPECT_EQ(Manager.LastRefresh(), At(17, 20, 30));
    // One minute short of 24 hours after the last rebuild, so nothing is rebuilt.
    Clock.Set(18, 20, 29);
    Manager.Refresh();
    EXPECT_EQ(Library.Initialized, 1);
    // Exactly 24 hours after the last rebuild, so the library is initialized again.
    Clock.Set(18, 20, 30);
    Manager.Refresh();
    EXPECT_EQ(Library.Initialized, 2);
    // Each rebuild gives its instance back with the id InitializeEP handed out, 7 in the fake, and
    // passes 0 as the async flag.
    EXPECT_EQ(Library.UnInitialized, 2);
    EXPECT_EQ(Library.AsyncFlag, 0);
    EXPECT_EQ(Library.UnInitializedId, 7u);
    EXPECT_EQ(Manager.Lists().size(), 1u) << "the old lists are replaced, not added to";
}

TEST_F(EPGInfoManagerTest, AServiceWhoseEventsCannotBeReadGetsNoListAnEmptyOneStill) {
    // False makes this service's event query fail; that service gets no list, while the one with
    // zero events still gets one.
    Library.AddService(1, 2, 3, {}, false);
    Library.AddService(ONID, TSID, SID, {});
    Manager.Refresh();
    ASSERT_EQ(Manager.Lists().size(), 1u);
    EXPECT_EQ(Manager.Lists()[0]->FKey, EpgServiceKey(SID, ONID, TSID));
}

TEST_F(EPGInfoManagerTest, EveryServiceIsReadThoughTheLibraryReusesItsServiceArray) {
    Library.AddService(1, 2, 3, {Event(17, 21, 0, 30, u"First")});
    Library.AddService(ONID, TSID, SID, {Event(17, 21, 0, 30, u"Second")});
    Library.AddService(5, 6, 7, {Event(17, 22, 0, 30, u"Third")});
    Manager.Refresh();
    std::vector<uint64_t> keys;
    for (const auto& list : Manager.Lists())
        keys.push_back(list->FKey);
    // The fake overwrites its service array on every event query, so these keys show that the
    // manager takes every service's numbers before querying events. The lists follow the library's
    // service order.
    EXPECT_EQ(keys, (std::vector<uint64_t>{EpgServiceKey(3, 1, 2), EpgServiceKey(SID, ONID, TSID),
                                           EpgServiceKey(7, 5, 6)}));
    EXPECT_EQ(Text(At(17, 20, 30)), "<br>21:00 Second");
    EXPECT_EQ(Manager.GetProgrammeText(7, 5, 6, At(17, 20, 30), false), "<br>22:00 Third");
}

TEST_F(EPGInfoManagerTest, AnInvalidStartStopsTheRebuildAndTheNextRequestTriesAgain) {
    auto bad = Event(17, 21, 0, 30, u"Bad");
    // Month 13 cannot be encoded, so the rebuild throws EConvertError naming the bad date.
    bad.Month = 13;
    Library.AddService(ONID, TSID, SID, {bad});
    try {
        Manager.Refresh();
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("2026-13-17 21:00"), std::string::npos) << e.what();
    }
    // No rebuild has succeeded yet, so LastRefresh stays 0 and the next Refresh rebuilds whatever
    // the clock says.
    EXPECT_EQ(Manager.LastRefresh(), 0);
    EXPECT_EQ(Library.UnInitialized, 1) << "the library's instance is given back";
    Library.Events.clear();
    Library.AddService(ONID, TSID, SID, {Event(17, 21, 0, 30, u"Good")});
    Manager.Refresh();
    EXPECT_EQ(Text(At(17, 20, 30)), "<br>21:00 Good");
}

TEST_F(EPGInfoManagerTest, AFailedRebuildKeepsTheLastGoodListsAndSaysWhyUntilOneSucceeds) {
    Library.AddService(ONID, TSID, SID, {Event(17, 21, 0, 60, u"Kept")});
    Manager.Refresh();
    EXPECT_EQ(Manager.RefreshError(), "");
    auto bad = Event(18, 21, 0, 30, u"Bad");
    bad.Month = 13;
    // Replaces this service's events in place without registering the service a second time.
    Library.Events[{ONID, TSID, SID}] = {{bad}, true};
    Clock.Set(18, 20, 30);
    // A day has passed, so a rebuild is due, and it fails.
    EXPECT_THROW(Manager.Refresh(), EConvertError);
    EXPECT_NE(Manager.RefreshError().find("2026-13-18 21:00"), std::string::npos)
        << Manager.RefreshError();
    // LastRefresh keeps the time of the last good rebuild, so the next Refresh is still due and
    // tries again.
    EXPECT_EQ(Manager.LastRefresh(), At(17, 20, 30)) << "so the next call tries again";
    EXPECT_EQ(Text(At(17, 20, 30)), "<br>21:00 Kept") << "the lists of the last good rebuild";
    Library.Events[{ONID, TSID, SID}] = {{Event(18, 21, 0, 30, u"New")}, true};
    Manager.Refresh();
    EXPECT_EQ(Manager.RefreshError(), "");
    EXPECT_EQ(Manager.LastRefresh(), At(18, 20, 30));
    EXPECT_EQ(Text(At(18, 20, 30)), "<br>21:00 New");
}

TEST_F(EPGInfoManagerTest, EveryOrdinaryDatFileIsFedInWholePackets) {
    // one.dat holds two whole packets plus 100 bytes that are never fed. Setting its byte at index
    // 188 marks the start of the second packet, so the sorted result tells the two packets apart.
    std::string a(188 * 2 + 100, 'a'), b(188, 'b');
    a[188] = 'A';
    Folder.Write("one.dat", a);
    Folder.Write("TWO.DAT", b);
    Folder.Write("notes.txt", std::string(188, 'n'));
    // sub.dat is a folder and is skipped, along with the file inside it.
    Folder.Write("sub.dat/inner.dat", std::string(188, 's'));
#ifdef _WIN32
    Folder.Write("hidden.dat", std::string(188, 'h'));
    SetFileAttributesW(Widen(Folder.Path("hidden.dat")).c_str(), FILE_ATTRIBUTE_HIDDEN);
#else
    Folder.Write(".hidden.dat", std::string(188, 'h'));
#endif
    Manager.Refresh();
    // Sorted so the checks do not depend on the order in which files are read.
    std::sort(Library.Packets.begin(), Library.Packets.end());
    // Two packets come from one.dat and one from TWO.DAT, since the extension matches in any case;
    // the text file and the hidden file are skipped.
    ASSERT_EQ(Library.Packets.size(), 3u);
    EXPECT_EQ(Library.Packets[0], "A" + std::string(187, 'a'));
    EXPECT_EQ(Library.Packets[1], std::string(188, 'a'));
    EXPECT_EQ(Library.Packets[2], std::string(188, 'b'));
}

TEST_F(EPGInfoManagerTest, ARefusedPacketEndsTheFile) {
    Folder.Write("one.dat", std::string(188 * 5, 'x'));
    // The fake's counter goes 2, 1, 0, so it accepts the first two packets and refuses the third.
    Library.AcceptPackets = 2;
    Manager.Refresh();
    EXPECT_EQ(Library.Packets.size(), 3u) << "two accepted, the third refused, no more";
}

TEST_F(EPGInfoManagerTest, AMissingFolderFeedsNothing) {
    // The folder does not exist, yet the rebuild still reads the library's events.
    TEPGInfoManager manager(Folder.Path("absent"), Library, Lister, Clock);
    Library.AddService(ONID, TSID, SID, {Event(17, 21, 0, 30, u"A")});
    manager.Refresh();
    EXPECT_TRUE(Library.Packets.empty());
    EXPECT_EQ(manager.GetProgrammeText(SID, ONID, TSID, At(17, 20, 30), false), "<br>21:00 A");
}

TEST(EpgServiceKey, AddsTheThreeValuesAsTheyAre) {
    // 1 shifted left by 32, plus 2 shifted left by 16, plus 3.
    EXPECT_EQ(EpgServiceKey(1, 2, 3), 0x100020003ull);
    EXPECT_EQ(EpgServiceKey(0xFFFF, 0xFFFF, 0xFFFF), 0xFFFF0000FFFFull + 0xFFFF0000ull);
    // Out-of-range numbers from a channel file overlap rather than fail, as they always did.
    EXPECT_EQ(EpgServiceKey(0, 0, 0x10000), EpgServiceKey(0, 1, 0));
}

} // namespace
