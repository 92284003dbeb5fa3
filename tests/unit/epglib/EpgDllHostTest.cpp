// The library built as EpgDataCap3, loaded by the host's EPG reader from a
// folder of files that the generator wrote: the channel lists' programme
// texts come out of real sections.
#include <gtest/gtest.h>

#include <fstream>

#include "EpgTestData.h"
#include "catalogue/EPGInfoManager.h"
#include "common/TempDir.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"

using namespace qv;
using namespace qvtest;

namespace {

class TFixedClock : public IClock {
  public:
    TLocalTime Now() override { return EncodeLocalTime(2026, 12, 17, 20, 30, 0, 0); }
};

std::string Bytes(const std::vector<uint8_t>& packets) {
    return std::string(packets.begin(), packets.end());
}

class EpgDllHostTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(LoadEpgDll(ProgramDir() + "/" QV_EPGLIB_FILE)); }
    ~EpgDllHostTest() override { UnloadEpgDll(); }
};

TEST_F(EpgDllHostTest, TheHostListsTheProgrammesOnAirAndNextFromTheFolder) {
    TTempDir folder;
    // Terrestrial present/following in one file, a BS schedule in another,
    // and a file that is no transport stream at all.
    folder.Write(
        "terrestrial.dat",
        Bytes(Packets(
            {Section(0x4E, 32736, 32736, 1024, {Event(1, 20, 0, 3600, "[字]ニュース７")}, 0, 0),
             Section(0x4E, 32736, 32736, 1024, {Event(2, 21, 0, 1800, "[新]ドラマ１０")}, 0, 1)})));
    TEitEventPlan pay = Event(12, 20, 0, 3600, "有料の映画");
    pay.FreeCA = true;
    folder.Write("bs.dat", Bytes(Packets({Section(0x50, 4, 16625, 101,
                                                  {Event(11, 19, 0, 3600, "終わった番組"), pay,
                                                   Event(13, 21, 0, 3600, "ＢＳ特集")})},
                                         0x26)));
    folder.Write("notes.dat", std::string(1000, 'x'));
    TSystemDirectoryLister lister;
    TFixedClock clock;
    TEPGInfoManager manager(folder.Path(), *EpgDll(), lister, clock);
    manager.Refresh();
    EXPECT_EQ(manager.GetProgrammeText(1024, 32736, 32736, clock.Now(), false),
              "20:00 [字]ニュース７<br>21:00 [新]ドラマ１０");
    EXPECT_EQ(manager.GetProgrammeText(101, 4, 16625, clock.Now(), false),
              "20:00 有料の映画<br>21:00 ＢＳ特集");
    EXPECT_EQ(manager.GetProgrammeText(101, 4, 16625, clock.Now(), true), "<br>21:00 ＢＳ特集");
    EXPECT_EQ(manager.Lists().size(), 2u);
}

TEST_F(EpgDllHostTest, AFileCutShortOrDamagedCostsOnlyItsOwnSections) {
    TTempDir folder;
    // A writer stopped in the middle of the second service's long section.
    std::vector<TEitEventPlan> many;
    for (uint16_t i = 0; i < 20; ++i)
        many.push_back(Event(i, i, 0, 3600, "後半の番組 第" + std::to_string(i) + "回"));
    std::vector<uint8_t> half =
        Packets({Section(0x4E, 4, 16625, 101, {Event(1, 20, 0, 3600, "前半")}),
                 Section(0x50, 4, 16625, 102, many)});
    ASSERT_GT(half.size(), 3 * TsPacketSize);
    half.resize(half.size() - 2 * TsPacketSize - 100);
    folder.Write("being-written.dat", Bytes(half));
    folder.Write("ok.dat",
                 Bytes(Packets({Section(0x4E, 4, 16625, 103, {Event(1, 20, 0, 3600, "無事")})})));
    TSystemDirectoryLister lister;
    TFixedClock clock;
    TEPGInfoManager manager(folder.Path(), *EpgDll(), lister, clock);
    manager.Refresh();
    EXPECT_EQ(manager.GetProgrammeText(101, 4, 16625, clock.Now(), false), "20:00 前半");
    EXPECT_EQ(manager.GetProgrammeText(102, 4, 16625, clock.Now(), false), "");
    EXPECT_EQ(manager.GetProgrammeText(103, 4, 16625, clock.Now(), false), "20:00 無事");
}

} // namespace
