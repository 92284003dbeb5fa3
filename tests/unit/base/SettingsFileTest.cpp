/*
 * Checks ReadSettings and WriteSettings on an ini file in a temporary directory: defaults for a
 * missing file, the exact text written under [System], reading keys back in any letter case, and
 * keeping other sections. SettingsPathFor derives the ini path from the program path.
 */
#include <gtest/gtest.h>

#include "base/SettingsFile.h"
#include "common/TempDir.h"

using namespace qv;

TEST(SettingsFile, AMissingFileGivesTheDefaults) {
    qvtest::TTempDir dir;
    TSettings s = ReadSettings(dir.Path("Quorvane.ini"));
    EXPECT_EQ(s.Port, 45000);
    EXPECT_EQ(s.TVTestOption, "/tvtpipe /tvtplay /f");
    EXPECT_EQ(s.AffinityMask, 0);
    EXPECT_FALSE(s.Minimize);
    EXPECT_TRUE(s.BonDriver.empty());
    EXPECT_EQ(s.TVTest, "");
}

TEST(SettingsFile, WritesEveryKeyInItsOrderAndSpelling) {
    qvtest::TTempDir dir;
    TSettings s;
    s.TVTest = "C:\\TVTest\\TVTest.exe";
    s.Port = 40000;
    s.EPGData = "C:\\EDCB\\Setting\\EpgData";
    s.EpgDataCap3 = "C:\\EDCB\\EpgDataCap3.dll";
    s.AffinityMask = 3;
    s.SizeList = {"480x854", "720x1280"};
    s.BonDriver = {"C:\\TVTest\\BonDriver_T.dll", "C:\\Program Files\\TVTest\\BonDriver_S.dll"};
    s.Dir = {"D:\\録画"};
    s.Minimize = true;
    WriteSettings(dir.Path("Quorvane.ini"), s);
    // Keys come out in a fixed order with CRLF endings, the driver list written as comma text that
    // quotes only the path with a blank, and the bool written as 1.
    EXPECT_EQ(dir.Read("Quorvane.ini"),
              "[System]\r\n"
              "Port=40000\r\n"
              "SizeList=480x854,720x1280\r\n"
              "Bondriver=C:\\TVTest\\BonDriver_T.dll,\"C:\\Program Files\\TVTest\\BonDriver_S.dll\"\r\n"
              "Dir=D:\\\x98\x5E\x89\xE6\r\n"
              "TVTest=C:\\TVTest\\TVTest.exe\r\n"
              "TVTestOption=/tvtpipe /tvtplay /f\r\n"
              "EpgDataCap3=C:\\EDCB\\EpgDataCap3.dll\r\n"
              "EPGData=C:\\EDCB\\Setting\\EpgData\r\n"
              "AffinityMask=3\r\n"
              "Minimize=1\r\n");

    TSettings back = ReadSettings(dir.Path("Quorvane.ini"));
    EXPECT_EQ(back.BonDriver, s.BonDriver); // written as "Bondriver", read as "BonDriver"
    EXPECT_TRUE(back.Minimize);             // written as "Minimize", read as "minimize"
    EXPECT_EQ(back.SizeList, s.SizeList);
    EXPECT_EQ(back.Dir, s.Dir);
    EXPECT_EQ(back.Port, 40000);
    EXPECT_EQ(back.EPGData, s.EPGData);
}

TEST(SettingsFile, KeepsOtherSectionsAndReadsOldSpellings) {
    qvtest::TTempDir dir;
    // The section name and keys use other letter cases, Port is not a number, and the driver list
    // is separated by a blank instead of a comma.
    std::string path = dir.Write("Quorvane.ini",
                                 "[Mine]\r\nkeep=yes\r\n[SYSTEM]\r\nport=abc\r\nBONDRIVER=a.dll b.dll\r\nMINIMIZE=0\r\n");
    TSettings s = ReadSettings(path);
    EXPECT_EQ(s.Port, 45000); // not a number: the default
    EXPECT_EQ(s.BonDriver, (TStringList{"a.dll", "b.dll"}));
    WriteSettings(path, s);
    std::string text = dir.Read("Quorvane.ini");
    // The unknown section stays first, a blank line precedes the rewritten [System], and the
    // unreadable Port is written back as the default 45000.
    EXPECT_EQ(text.rfind("[Mine]\r\nkeep=yes\r\n\r\n[System]\r\nPort=45000\r\n", 0), 0u) << text;
}

TEST(SettingsFile, LivesBesideTheProgram) {
    EXPECT_EQ(SettingsPathFor("C:\\Tools\\Quorvane.exe"), "C:\\Tools\\Quorvane.ini");
}
