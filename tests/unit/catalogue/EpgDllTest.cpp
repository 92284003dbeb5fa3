/*
 * Loads the fake EPG shared library built beside the test program, drives TEPGInfoManager through
 * it, and checks that a failed load or an unload leaves no library loaded. The fixture unloads
 * after every test.
 */
#include <gtest/gtest.h>

#include "catalogue/EPGInfoManager.h"
#include "catalogue/FakeEpgLibrary.h"
#include "common/TempDir.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"

using namespace qv;

namespace {

std::string FakeDll(const char* name) {
    return ProgramDir() + "/" + name;
}

class EpgDllTest : public ::testing::Test {
  protected:
    ~EpgDllTest() override { UnloadEpgDll(); }
};

TEST_F(EpgDllTest, TheLibraryIsFedAndAnsweredThroughItsEntryPoints) {
    ASSERT_TRUE(LoadEpgDll(FakeDll("EpgFake.dll")));
    ASSERT_NE(EpgDll(), nullptr);
    qvtest::TTempDir folder;
    std::string packets(188 * 2, '\0');
    // The fake accepts only 188-byte packets that begin with 0x47, and it reports the second event
    // only after two of them, so "21:00" in the text shows that both packets arrived.
    packets[0] = packets[188] = 0x47;
    folder.Write("epg.dat", packets);
    TSystemDirectoryLister lister;
    qvtest::TFakeClock clock; // 20:30
    TEPGInfoManager manager(folder.Path(), *EpgDll(), lister, clock);
    manager.Refresh();
    EXPECT_EQ(manager.GetProgrammeText(101, 4, 16625, clock.Now(), false),
              "20:00 News<br>21:00 ドラマ");
}

TEST_F(EpgDllTest, AMissingFileOrAMissingEntryPointCountsAsNoLibrary) {
    ASSERT_TRUE(LoadEpgDll(FakeDll("EpgFake.dll")));
    for (const char* name : {"EpgAbsent.dll", "EpgFakePartial.dll", "EpgFake.ch2"}) {
        EXPECT_FALSE(LoadEpgDll(FakeDll(name))) << name;
        EXPECT_EQ(EpgDll(), nullptr) << name << ": the library loaded before is gone too";
    }
}

TEST_F(EpgDllTest, UnloadForgetsTheLibrary) {
    ASSERT_TRUE(LoadEpgDll(FakeDll("EpgFake.dll")));
    UnloadEpgDll();
    EXPECT_EQ(EpgDll(), nullptr);
    UnloadEpgDll(); // twice is harmless
}

} // namespace
