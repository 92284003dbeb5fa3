// Sections written by the generator and read back through an instance.
#include <gtest/gtest.h>

#include "EpgTestData.h"

using namespace qv;
using namespace qvtest;

namespace {

// The one service that most tests write to and read back.
constexpr uint16_t Onid = 4, Tsid = 16625, Sid = 101;

// One present/following section (table 0x4E) carries one event with every optional field set, so
// each field of the record can be checked against what the generator wrote.
TEST(EitRoundTrip, EveryFieldOfAnEventArrives) {
    TEitEventPlan news = Event(0x1234, 20, 45, 5430, "[字]ニュース７");
    // Event leaves the seconds at their default; 30 here shows that seconds arrive too, not only
    // hour and minute.
    news.Second = 30;
    news.FreeCA = true;
    news.Text = u"きょうの出来事";
    TEpgInstance epg;
    Feed(epg, Packets({Section(0x4E, Onid, Tsid, Sid, {news})}));
    // Services keys each service as "onid/tsid/sid", so one section gives exactly one entry.
    EXPECT_EQ(Services(epg), std::vector<std::string>{"4/16625/101"});
    const auto events = Events(epg, Onid, Tsid, Sid);
    // ASSERT ends the test here, so events[0] below is never read from an empty vector.
    ASSERT_EQ(events.size(), 1u);
    const TEventCopy& e = events[0];
    EXPECT_EQ(e.Id, 0x1234);
    EXPECT_TRUE(e.StartValid);
    // 2026-12-17 is a Thursday.
    EXPECT_EQ(
        std::vector<int>({e.Start.wYear, e.Start.wMonth, e.Start.wDayOfWeek, e.Start.wDay,
                          e.Start.wHour, e.Start.wMinute, e.Start.wSecond, e.Start.wMilliseconds}),
        std::vector<int>({2026, 12, 4, 17, 20, 45, 30, 0}));
    EXPECT_TRUE(e.DurationValid);
    // The duration comes back in seconds: 5430 is 1 h 30 min 30 s, nonzero in every unit, so a
    // wrong split of any unit would show.
    EXPECT_EQ(e.Duration, 5430u);
    // FreeCA comes back as the byte 1, not as a bool.
    EXPECT_EQ(e.FreeCA, 1);
    EXPECT_EQ(e.Name, "[字]ニュース７");
    EXPECT_EQ(e.Text, "きょうの出来事");
}

// Each case feeds one event with its own date into a fresh instance, so no event of an earlier
// case can be the one read back; the expected weekday counts from Sunday as 0, as the Thursday of
// the first test shows.
TEST(EitRoundTrip, DatesAcrossTheYearsConvert) {
    struct TCase {
        int Year, Month, Day, DayOfWeek;
    } cases[] = {
        {2000, 2, 29, 2}, {2024, 12, 31, 2}, {2025, 1, 1, 3}, {2038, 4, 22, 4}, {1970, 1, 1, 4}};
    for (const TCase& c : cases) {
        TEitEventPlan e = Event(1, 0, 0, 60, "x");
        // The comma operator makes one statement of three assignments; hour, minute and duration
        // stay as Event set them.
        e.Year = c.Year, e.Month = c.Month, e.Day = c.Day;
        TEpgInstance epg;
        Feed(epg, Packets({Section(0x4E, Onid, Tsid, Sid, {e})}));
        const auto events = Events(epg, Onid, Tsid, Sid);
        ASSERT_EQ(events.size(), 1u);
        const TEpgSystemTime& t = events[0].Start;
        EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wDayOfWeek}),
                  std::vector<int>({c.Year, c.Month, c.Day, c.DayOfWeek}));
    }
}

TEST(EitRoundTrip, SectionsOverManyPacketsAndSeveralInOnePacket) {
    // 40 events with long titles: one section of some 2 KB over 12 packets,
    // then small sections that share packets with its tail and each other.
    std::vector<TEitEventPlan> day;
    // titles holds the expected order, which is also start order because start times rise with i.
    std::vector<std::string> titles;
    for (uint16_t i = 0; i < 40; ++i) {
        titles.push_back("番組" + std::to_string(i) + " 長いタイトルのドラマ・第" +
                         std::to_string(i) + "話");
        // Starts rise by half an hour per event: i = 5 gives hour 5 / 2 = 2 and minute (5 % 2) *
        // 30 = 30, so 02:30; ids run from 100 to 139.
        day.push_back(Event(100 + i, i / 2, (i % 2) * 30, 1800, titles.back()));
    }
    // The long schedule section goes first so that the small sections after it begin inside its
    // last packet.
    std::vector<TEitSectionPlan> sections = {Section(0x50, Onid, Tsid, Sid, day)};
    // Each small section is for its own service, 200 to 204, so none adds events to the service
    // checked below.
    for (uint16_t s = 0; s < 5; ++s)
        sections.push_back(
            Section(0x4E, Onid, Tsid, uint16_t(200 + s), {Event(1, 21, 0, 60, "短")}));
    const std::vector<uint8_t> packets = Packets(sections);
    ASSERT_GT(packets.size(), 12u * 188);
    TEpgInstance epg;
    Feed(epg, packets);
    EXPECT_EQ(Titles(epg, Onid, Tsid, Sid), titles);
    // Six services, the long section's and five small ones, show that no section sharing a packet
    // was lost.
    EXPECT_EQ(Services(epg).size(), 6u);
}

TEST(EitRoundTrip, ASectionWhosePacketsCarryTheCounterFrom15To0Arrives) {
    // Two sections of some 13 packets each: the second runs over packets 13
    // to 26, so its packets count 15, 0, 1 on the way.
    std::vector<std::string> titles;
    std::vector<TEitSectionPlan> sections;
    // Two schedule sections of one table, numbers 0 and 1, each with 40 long titles, so the second
    // one's packets run past the counter's wrap.
    for (uint8_t number = 0; number < 2; ++number) {
        std::vector<TEitEventPlan> events;
        for (uint16_t i = 0; i < 40; ++i) {
            const uint16_t id = uint16_t(number * 40 + i);
            titles.push_back("連続ドラマ 長いタイトル 第" + std::to_string(id) + "話");
            // Four events an hour in 15-minute steps: id 45 gives hour 45 / 4 % 24 = 11 and minute
            // 45 % 4 * 15 = 15; 900 s fills exactly that gap.
            events.push_back(Event(id, id / 4 % 24, id % 4 * 15, 900, titles.back()));
        }
        sections.push_back(Section(0x50, Onid, Tsid, Sid, events, 0, number));
    }
    const std::vector<uint8_t> packets = Packets(sections);
    ASSERT_GT(packets.size(), 20u * TsPacketSize);
    // The continuity counter is the low four bits of byte 3 of a packet; packets 15 and 16 must
    // carry 15 and 0 for the wrap to fall where this test needs it.
    ASSERT_EQ(packets[15 * TsPacketSize + 3] & 0x0F, 15);
    ASSERT_EQ(packets[16 * TsPacketSize + 3] & 0x0F, 0);
    TEpgInstance epg;
    Feed(epg, packets);
    // All 80 titles in order means neither section lost a packet at the wrap.
    EXPECT_EQ(Titles(epg, Onid, Tsid, Sid), titles);
}

// Four services over three PIDs and four table ids all go into one instance, which must keep them
// apart.
TEST(EitRoundTrip, SeveralServicesAndTransportStreamsOnEveryEitPid) {
    TEpgInstance epg;
    Feed(epg, Packets({Section(0x4E, 32736, 32736, 1024, {Event(1, 20, 0, 3600, "総合")}),
                       Section(0x4F, 32737, 32737, 1032, {Event(2, 20, 0, 3600, "Eテレ")})},
                      0x12));
    Feed(epg, Packets({Section(0x50, 4, 16625, 101, {Event(3, 20, 0, 3600, "BS1")})}, 0x26));
    // Service 104 gets a section with no events at all.
    Feed(epg, Packets({Section(0x60, 4, 16626, 103, {Event(4, 20, 0, 3600, "BSP")}),
                       Section(0x60, 4, 16626, 104, {})},
                      0x27));
    // Ordered by their ids; a service without events is not listed.
    EXPECT_EQ(Services(epg), (std::vector<std::string>{"4/16625/101", "4/16626/103",
                                                       "32736/32736/1024", "32737/32737/1032"}));
    EXPECT_EQ(Titles(epg, 32737, 32737, 1032), std::vector<std::string>{"Eテレ"});
    EXPECT_EQ(Titles(epg, 4, 16626, 103), std::vector<std::string>{"BSP"});
    // A service with no events and one never seen both give an empty list.
    EXPECT_TRUE(Events(epg, 4, 16626, 104).empty());
    EXPECT_TRUE(Events(epg, 4, 16625, 999).empty());
}

TEST(EitRoundTrip, ANewVersionReplacesTheSectionAndItsEvents) {
    TEpgInstance epg;
    // Version 3 holds events 1 and 2 in section 0 and event 9 in section 8; the different section
    // numbers let both sections be held side by side.
    Feed(epg, Packets({Section(0x50, Onid, Tsid, Sid,
                               {Event(1, 20, 0, 3600, "旧"), Event(2, 21, 0, 3600, "消える")}, 3),
                       Section(0x50, Onid, Tsid, Sid, {Event(9, 23, 0, 3600, "別の区画")}, 3, 8)}));
    // Version 4 of section 0 only: event 2 goes with the old content, event 1 takes a new title
    // and event 3 is added, while section 8 keeps event 9.
    Feed(epg, Packets({Section(0x50, Onid, Tsid, Sid,
                               {Event(1, 20, 0, 3600, "新"), Event(3, 22, 0, 3600, "追加")}, 4)}));
    // Titles come in start order, 20:00, 22:00 and 23:00.
    EXPECT_EQ(Titles(epg, Onid, Tsid, Sid), (std::vector<std::string>{"新", "追加", "別の区画"}));
    // The same version again changes nothing, even with other content.
    Feed(epg, Packets({Section(0x50, Onid, Tsid, Sid, {Event(1, 20, 0, 3600, "同じ版")}, 4)}));
    EXPECT_EQ(Titles(epg, Onid, Tsid, Sid), (std::vector<std::string>{"新", "追加", "別の区画"}));
    // A version that wraps round to 0 is another version too.
    Feed(epg, Packets({Section(0x50, Onid, Tsid, Sid, {}, 0)}));
    // The empty section 0 takes both its events away, leaving only section 8's event.
    EXPECT_EQ(Titles(epg, Onid, Tsid, Sid), std::vector<std::string>{"別の区画"});
}

TEST(EitRoundTrip, AnEventInSeveralTablesIsKeptOnceFromPresentFollowingFirst) {
    TEpgInstance epg;
    // The second 0x60 section has section number 8, so it is a section of its own and not section
    // 0 again in the same version.
    Feed(epg, Packets({
                  Section(0x4E, Onid, Tsid, Sid, {Event(10, 20, 0, 3600, "今の番組 (p/f)")}, 1, 0),
                  Section(0x4E, Onid, Tsid, Sid, {Event(11, 21, 0, 3600, "次の番組 (p/f)")}, 1, 1),
                  Section(0x50, Onid, Tsid, Sid,
                          {Event(10, 20, 0, 3600, "今の番組 (予定)"),
                           Event(11, 21, 0, 3600, "次の番組 (予定)"),
                           Event(12, 22, 0, 3600, "その次 (予定)")}),
                  Section(0x60, Onid, Tsid, Sid, {Event(12, 22, 0, 3600, "その次 (他局の予定)")}),
                  Section(0x4F, Onid, Tsid, Sid, {Event(13, 23, 0, 3600, "他局 p/f")}),
                  Section(0x60, Onid, Tsid, Sid, {Event(13, 23, 0, 3600, "他局の予定")}, 0, 8),
              }));
    // Present/following wins over schedule, and this stream's schedule (0x50) over another
    // stream's (0x60); event 13 shows another stream's present/following also wins over a
    // schedule.
    EXPECT_EQ(Titles(epg, Onid, Tsid, Sid),
              (std::vector<std::string>{"今の番組 (p/f)", "次の番組 (p/f)", "その次 (予定)",
                                        "他局 p/f"}));
}

TEST(EitRoundTrip, UnknownStartsAndDurationsAndFreeCAAreReported) {
    TEitEventPlan noStart = Event(1, 0, 0, 600, "開始未定");
    noStart.StartKnown = false;
    // The duration passed is 0 but flagged unknown, so the record must say invalid rather than
    // give 0 seconds.
    TEitEventPlan noDuration = Event(2, 22, 0, 0, "終了未定");
    noDuration.DurationKnown = false;
    noDuration.FreeCA = true;
    // With HasTitle false the event arrives with no short info at all, as checked below, not with
    // an empty name.
    TEitEventPlan noTitle = Event(3, 21, 0, 600, "");
    noTitle.HasTitle = false;
    TEpgInstance epg;
    Feed(epg, Packets({Section(0x4E, Onid, Tsid, Sid, {noStart, noDuration, noTitle})}));
    const auto events = Events(epg, Onid, Tsid, Sid);
    ASSERT_EQ(events.size(), 3u);
    // In start order, the unknown start last.
    EXPECT_EQ((std::vector<int>{events[0].Id, events[1].Id, events[2].Id}),
              (std::vector<int>{3, 2, 1}));
    // events[0] is the untitled one at 21:00 and events[1] the 22:00 one; the unknown start sorts
    // after both.
    EXPECT_FALSE(events[0].HasShortInfo);
    EXPECT_TRUE(events[0].StartValid && events[0].DurationValid);
    EXPECT_EQ(events[0].FreeCA, 0);
    EXPECT_TRUE(events[1].StartValid);
    EXPECT_FALSE(events[1].DurationValid);
    EXPECT_EQ(events[1].FreeCA, 1);
    // An unknown start keeps its duration and title; only the start is flagged.
    EXPECT_FALSE(events[2].StartValid);
    EXPECT_TRUE(events[2].DurationValid);
    EXPECT_EQ(events[2].Duration, 600u);
    EXPECT_EQ(events[2].Name, "開始未定");
}

// Events arrive out of start order over two tables and three sections; b and c share 21:30 and
// come out as 2 before 3 though c's section came first.
TEST(EitRoundTrip, EventsComeInStartOrderWhateverTheSectionOrder) {
    TEpgInstance epg;
    Feed(epg,
         Packets(
             {Section(0x51, Onid, Tsid, Sid, {Event(5, 23, 0, 60, "e"), Event(4, 22, 0, 60, "d")}),
              Section(0x50, Onid, Tsid, Sid, {Event(3, 21, 30, 60, "c"), Event(1, 0, 15, 60, "a")}),
              Section(0x50, Onid, Tsid, Sid, {Event(2, 21, 30, 60, "b")}, 0, 8)}));
    EXPECT_EQ(EventIds(epg, Onid, Tsid, Sid), (std::vector<uint16_t>{1, 2, 3, 4, 5}));
}

TEST(EitRoundTrip, InstancesAreIndependentAndTheirArraysOutliveOtherCalls) {
    TEpgInstances instances;
    const uint32_t a = instances.Create(), b = instances.Create();
    ASSERT_NE(a, b);
    ASSERT_NE(a, 0u);
    // Instance a gets services 1/2/3 and 1/2/4, b only 5/6/7, which is all b lists.
    Feed(*instances.Find(a), Packets({Section(0x4E, 1, 2, 3, {Event(1, 20, 0, 60, "A")}),
                                      Section(0x4E, 1, 2, 4, {Event(1, 20, 0, 60, "A2")})}));
    Feed(*instances.Find(b), Packets({Section(0x4E, 5, 6, 7, {Event(1, 20, 0, 60, "B")})}));
    EXPECT_EQ(Services(*instances.Find(b)), std::vector<std::string>{"5/6/7"});

    // The service array stays as it was while events are asked for.
    uint32_t count = 0;
    const TEpgServiceRecord* services = nullptr;
    auto instance = instances.Find(a);
    // ServiceList hands out the instance's own array; Titles below calls EventList on the same
    // instance between reads of it.
    ASSERT_EQ(instance->ServiceList(&count, &services), EpgOk);
    ASSERT_EQ(count, 2u);
    for (uint32_t i = 0; i < count; ++i) {
        const std::vector<std::string> titles =
            Titles(*instance, services[i].original_network_id, services[i].transport_stream_id,
                   services[i].service_id);
        // Services come ordered by id, so sid 3 with "A" is at index 0 and sid 4 at index 1.
        EXPECT_EQ(titles, std::vector<std::string>{i == 0 ? "A" : "A2"});
    }
    // Destroy reports whether it removed anything: true once, then false, and Find no longer
    // returns a.
    EXPECT_TRUE(instances.Destroy(a));
    EXPECT_FALSE(instances.Destroy(a));
    EXPECT_EQ(instances.Find(a), nullptr);
    EXPECT_NE(instances.Find(b), nullptr);
    EXPECT_NE(instances.Create(), a); // ids are not reused
}

} // namespace
