// "/web/api/guide" from the list state: the catalogue's channels of a kind
// in list order, each with the programmes that overlap the hours asked for.
#include <gtest/gtest.h>

#include "catalogue/BonDriverManager.h"
#include "catalogue/ChannelFiles.h"
#include "catalogue/EPGInfoManager.h"
#include "catalogue/FakeEpgLibrary.h"
#include "host/lists/GuideReply.h"
#include "host/lists/ListState.h"
#include "lists/TestListers.h"

using namespace qv;
using qvtest::Event;

namespace {

// The events added with AddService(10, 100, 2, ...) share the numbers 10, 100 and 2 with channel
// B's line, and in the reply they appear under B.
class ListStateGuideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Catalogue.LoadDrivers(qvtest::WriteDriver(Dir, "D",
                                                  {";#SPACE(0,UHF)", "A,0,13,0,0,1,10,100,1",
                                                   "B \"2\",0,14,0,0,2,10,100,1", ";#SPACE(1,BS)",
                                                   "S,1,0,0,0,9,4,200,1"}));
    }

    qvtest::TTempDir Dir;
    qvtest::TRecordingMessages Messages;
    TBonDriverManager Catalogue{Messages};
    qvtest::TScriptedLister Lister;
    // The clock's starting time is the "from" in every expected reply.
    qvtest::TFakeClock Clock; // 2026-12-17 20:30
    qvtest::TFakeEpgLibrary Library;
    TEPGInfoManager Epg{Dir.Path("epg"), Library, Lister, Clock};
    // Built with the same clock as Epg, so the guide window starts at the clock's current time.
    TListState State{Catalogue, Lister, CompareTextUserLocale, Clock};

    // Writes one guide into a fresh writer and returns its whole text, so each reply is compared
    // in full.
    std::string Guide(int32_t kind, int32_t hours) {
        TJsonWriter json;
        State.WriteGuide(kind, hours, json);
        return json.Text();
    }
};

// The window runs 20:30 to 22:30. The programme ending at 20:00 and the one starting at 22:30 are
// left out, while the running news and the one ending exactly at 22:30 stay. Quotes, CR, LF and
// tab are escaped, and Japanese text passes through as it is.
TEST_F(ListStateGuideTest, ProgrammesOverlappingTheHoursWithTheirTexts) {
    auto news = Event(17, 20, 0, 60, u"ニュース", 1);
    news.Text = u"きょうの \"出来事\"";
    news.Extended = u"番組内容\r\n山﨑\t髙橋";
    Library.AddService(10, 100, 2,
                       {Event(17, 19, 0, 60, u"ended"), news, Event(17, 21, 0, 89, u"Drama"),
                        Event(17, 22, 29, 1, u"last"), Event(17, 22, 30, 30, u"after")});
    State.SetEpgManager(&Epg);
    EXPECT_EQ(
        Guide(SPACE_TERRESTRIAL, 2),
        R"({"kind":0,"from":"2026-12-17T20:30:00+09:00","to":"2026-12-17T22:30:00+09:00","channels":[)"
        R"({"position":0,"name":"A","serviceId":1,"events":[]},)"
        R"({"position":1,"name":"B \"2\"","serviceId":2,"events":[)"
        R"({"start":"2026-12-17T20:00:00+09:00","end":"2026-12-17T21:00:00+09:00","title":"ニュース",)"
        R"("text":"きょうの \"出来事\"","extended":"番組内容\r\n山﨑\t髙橋","freeCA":true},)"
        R"({"start":"2026-12-17T21:00:00+09:00","end":"2026-12-17T22:29:00+09:00","title":"Drama",)"
        R"("text":"","extended":"","freeCA":false},)"
        R"({"start":"2026-12-17T22:29:00+09:00","end":"2026-12-17T22:30:00+09:00","title":"last",)"
        R"("text":"","extended":"","freeCA":false}]}]})");
}

// With no EPG manager set, every channel of the kind appears with empty events. Kind 2 has no
// channels, yet from and to still span 6 hours across midnight.
TEST_F(ListStateGuideTest, WithoutEpgEveryChannelOfTheKindIsListedWithoutEvents) {
    EXPECT_EQ(Guide(SPACE_BS, 24),
              R"({"kind":1,"from":"2026-12-17T20:30:00+09:00","to":"2026-12-18T20:30:00+09:00",)"
              R"("channels":[{"position":0,"name":"S","serviceId":9,"events":[]}]})");
    EXPECT_EQ(Guide(SPACE_CS, 6),
              R"({"kind":2,"from":"2026-12-17T20:30:00+09:00","to":"2026-12-18T02:30:00+09:00",)"
              R"("channels":[]})");
}

// The first guide builds the EPG once. Moving the clock a day forces a rebuild, and the event with
// month 13 makes it fail, yet the reply still holds the earlier programme.
TEST_F(ListStateGuideTest, AFailedRebuildServesTheLastGoodProgrammes) {
    Library.AddService(10, 100, 1, {Event(18, 20, 0, 60, u"kept")});
    State.SetEpgManager(&Epg);
    Guide(SPACE_TERRESTRIAL, 1);
    ASSERT_EQ(Library.Initialized, 1);
    auto bad = Event(17, 21, 0, 30, u"Bad");
    bad.Month = 13;
    Library.AddService(10, 100, 2, {bad});
    Clock.Set(18, 20, 50); // a day later: rebuilt, and the rebuild fails
    const std::string json = Guide(SPACE_TERRESTRIAL, 1);
    EXPECT_EQ(Library.Initialized, 2);
    EXPECT_FALSE(Epg.RefreshError().empty());
    EXPECT_NE(json.find(R"("title":"kept")"), std::string::npos) << json;
}

} // namespace
