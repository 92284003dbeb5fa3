/*
 * Tests for reading and writing the INI settings file. They check that a missing file gives the
 * defaults and that writing puts every key in a fixed order under "[System]" with CRLF line ends.
 * They also check that reading ignores letter case in section and key names, and that rewriting
 * keeps other sections and the file's byte-order-mark encoding. A file whose bytes are no text
 * makes both reading and writing throw EReadError, and it is left as it was.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "settings/SettingsFile.h"
#include "settings/TextFileEncoding.h"
#include "common/TempDir.h"

using namespace qv;

// A file that does not exist is no error: each field keeps its default, and TVTestOption has a
// non-empty default of its own.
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

// TVTestOption is never set here, yet it is written with its default value. List fields are joined
// by commas, and the BonDriver entry that contains a space is put in double quotes. A true
// Minimize is written as 1.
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
    EXPECT_EQ(
        dir.Read("Quorvane.ini"),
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

    // The round trip shows that list splitting undoes the quoting and that key lookup ignores
    // letter case.
    TSettings back = ReadSettings(dir.Path("Quorvane.ini"));
    EXPECT_EQ(back.BonDriver, s.BonDriver); // written as "Bondriver", read as "BonDriver"
    EXPECT_TRUE(back.Minimize);             // written as "Minimize", read as "minimize"
    EXPECT_EQ(back.SizeList, s.SizeList);
    EXPECT_EQ(back.Dir, s.Dir);
    EXPECT_EQ(back.Port, 40000);
    EXPECT_EQ(back.EPGData, s.EPGData);
}

// "[SYSTEM]" and "port" match despite their case. A Port that is not a number falls back to 45000.
// A BonDriver value separated by a space splits into two entries.
TEST(SettingsFile, KeepsOtherSectionsAndReadsOldSpellings) {
    qvtest::TTempDir dir;
    std::string path = dir.Write(
        "Quorvane.ini",
        "[Mine]\r\nkeep=yes\r\n[SYSTEM]\r\nport=abc\r\nBONDRIVER=a.dll b.dll\r\nMINIMIZE=0\r\n");
    TSettings s = ReadSettings(path);
    EXPECT_EQ(s.Port, 45000); // not a number: the default
    EXPECT_EQ(s.BonDriver, (TStringList{"a.dll", "b.dll"}));
    WriteSettings(path, s);
    std::string text = dir.Read("Quorvane.ini");
    // rfind with position 0 tests for a prefix: the foreign section stays first, followed by a
    // blank line, and "[System]" is rewritten with its own spelling.
    EXPECT_EQ(text.rfind("[Mine]\r\nkeep=yes\r\n\r\n[System]\r\nPort=45000\r\n", 0), 0u) << text;
}

TEST(SettingsFile, LivesBesideTheProgram) {
    // The settings path is the program path with its extension replaced by ".ini".
    EXPECT_EQ(SettingsPathFor("C:\\Tools\\Quorvane.exe"), "C:\\Tools\\Quorvane.ini");
}

// Each encoding is tried in a fresh folder. Reading decodes the text, writing keeps the encoding
// it found, and the non-ASCII Dir survives both steps.
TEST(SettingsFile, AFileSavedWithAByteOrderMarkKeepsItsSettingsAndItsEncoding) {
    const std::string text = "[Mine]\r\nkeep=yes\r\n\r\n"
                             "[System]\r\nPort=40000\r\nBondriver=C:\\TV\\BonDriver_T.dll\r\n"
                             "Dir=D:\\録画\r\nTVTest=C:\\TV\\TVTest.exe\r\nMinimize=1\r\n";
    for (TTextEncoding encoding :
         {TTextEncoding::Utf8Bom, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
        qvtest::TTempDir dir;
        std::string path = dir.Write("Quorvane.ini", EncodeTextFile(text, encoding));
        TSettings s = ReadSettings(path);
        EXPECT_EQ(s.Port, 40000);
        EXPECT_EQ(s.BonDriver, TStringList{"C:\\TV\\BonDriver_T.dll"});
        EXPECT_EQ(s.Dir, TStringList{"D:\\録画"});
        EXPECT_EQ(s.TVTest, "C:\\TV\\TVTest.exe");
        EXPECT_TRUE(s.Minimize);

        s.Port = 40001;
        WriteSettings(path, s);
        TDecodedText back = DecodeTextFile(dir.Read("Quorvane.ini"));
        EXPECT_EQ(back.Encoding, encoding);
        EXPECT_EQ(back.Utf8.rfind("[Mine]\r\nkeep=yes\r\n\r\n[System]\r\nPort=40001\r\n", 0), 0u)
            << back.Utf8;
        EXPECT_EQ(ReadSettings(path).Dir, s.Dir);
    }
}

// WriteSettings reads the existing file before writing it, so an unreadable file makes it throw
// before anything is overwritten.
TEST(SettingsFile, AFileThatCannotBeReadIsReportedAndNeverOverwritten) {
    qvtest::TTempDir dir;
    // UTF-16 saved without its byte-order mark: no text in the ANSI code page.
    const std::string bytes("[\0S\0y\0s\0t\0e\0m\0]\0\r\0\n\0P\0o\0r\0t\0=\0\x31\0", 32);
    std::string path = dir.Write("Quorvane.ini", bytes);
    EXPECT_THROW(ReadSettings(path), EReadError);
    EXPECT_THROW(WriteSettings(path, TSettings()), EReadError);
    EXPECT_EQ(dir.Read("Quorvane.ini"), bytes);
}
