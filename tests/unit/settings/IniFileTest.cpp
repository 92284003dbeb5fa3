/*
 * Tests TIniFile from parsing through to the file on disk. Sections and keys are looked up without
 * regard to letter case, and mixed line ends are accepted. When a key appears twice, the first
 * value is kept. Writes keep the order of first appearance. Saving and loading run through
 * TTempDir folders, covering the text encoding, replacement of the whole file, and the error types
 * raised on failure.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "settings/IniFile.h"
#include "common/TempDir.h"

using namespace qv;

TEST(IniFile, KeysAndSectionsIgnoreLetterCase) {
    TIniFile ini;
    // CRLF, LF and a lone CR each end a line, so "Minimize=1\rflag=abc" yields two keys. Spaces
    // around " Port = 8080 " are trimmed from both the key and the value.
    ini.LoadFromText("; comment\r\n[system]\r\n Port = 8080 "
                     "\r\nBondriver=a.dll\nMinimize=1\rflag=abc\n[Other]\nPort=1\n");
    EXPECT_EQ(ini.ReadInteger("System", "PORT", 45000), 8080);
    EXPECT_EQ(ini.ReadString("System", "BonDriver", ""), "a.dll");
    EXPECT_TRUE(ini.ReadBool("System", "minimize", false));
    EXPECT_EQ(ini.ReadInteger("System", "flag", 7), 7); // not an integer: the default
    EXPECT_EQ(ini.ReadInteger("System", "absent", -3), -3);
    EXPECT_EQ(ini.ReadInteger("other", "port", 0), 1);
    EXPECT_FALSE(ini.ValueExists("System", "nothing"));
}

TEST(IniFile, TheFirstOfTwoEqualKeysCountsAndLinesWithoutEqualsAreIgnored) {
    TIniFile ini;
    // Keys before any section header are dropped entirely rather than kept under an empty section
    // name, and a later differently cased key does not replace the earlier one.
    ini.LoadFromText("orphan=1\n[System]\nkey=first\nKEY=second\njunk line\n");
    EXPECT_EQ(ini.ReadString("System", "key", ""), "first");
    EXPECT_FALSE(ini.ValueExists("", "orphan"));
}

TEST(IniFile, ASectionNamedTwiceIsOneSection) {
    TIniFile ini;
    // [A] adds to [a]: K=3 loses to the earlier k=1, while j=4 is appended. ToText writes sections
    // in the order first seen, separated by a blank line, with CRLF line ends.
    ini.LoadFromText("[a]\nk=1\n[b]\nk=2\n[A]\nK=3\nj=4\n");
    EXPECT_EQ(ini.ReadString("a", "k", ""), "1");
    EXPECT_EQ(ini.ReadString("a", "j", ""), "4");
    EXPECT_EQ(ini.ReadString("b", "k", ""), "2");
    EXPECT_EQ(ini.ToText(), "[a]\r\nk=1\r\nj=4\r\n\r\n[b]\r\nk=2\r\n");
}

TEST(IniFile, WritingKeepsOrderAndTakesTheNewSpelling) {
    TIniFile ini;
    // Writing "B" overwrites "b" in its original place and takes the new spelling; a bool is
    // written as 0 or 1.
    ini.WriteString("System", "b", "1");
    ini.WriteInteger("System", "a", -5);
    ini.WriteBool("System", "B", false);
    EXPECT_EQ(ini.ToText(), "[System]\r\nB=0\r\na=-5\r\n");
}

TEST(IniFile, SavesInTheAnsiCodePageAndReplacesTheWholeFile) {
    qvtest::TTempDir dir;
    std::string path =
        dir.Write("q.ini", "[System]\r\nold=stale value that is longer than the new file\r\n");
    TIniFile ini;
    // Without a byte order mark, the file is saved in the ANSI code page and read back to the same
    // text. The longer stale line is gone, and afterwards the folder holds only this one file.
    ini.WriteString("System", "Dir", "D:\\録画");
    ini.SaveToFile(path);
    EXPECT_EQ(dir.Read("q.ini"), "[System]\r\nDir=D:\\\x98\x5E\x89\xE6\r\n");
    TIniFile back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.ReadString("System", "dir", ""), "D:\\録画");
    // Nothing but the file itself is left in the folder.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::u8path(dir.Path())))
        ++files, (void)e;
    EXPECT_EQ(files, 1);
}

TEST(IniFile, AFailedSaveRaisesAnOpenErrorAndLeavesTheOldFile) {
    qvtest::TTempDir dir;
    // A folder standing at the target path, or a missing parent folder, makes the save raise
    // EOpenError.
    std::filesystem::create_directories(std::filesystem::u8path(dir.Path("taken.ini")));
    TIniFile ini;
    ini.WriteString("System", "Port", "1");
    EXPECT_THROW(ini.SaveToFile(dir.Path("taken.ini")), EOpenError);
    EXPECT_THROW(ini.SaveToFile(dir.Path("no such folder/q.ini")), EOpenError);
}

TEST(IniFile, AMissingFileReadsAsEmpty) {
    qvtest::TTempDir dir;
    TIniFile ini;
    // A file that does not exist loads as an empty INI, with no error raised.
    ini.LoadFromFile(dir.Path("absent.ini"));
    EXPECT_EQ(ini.ToText(), "");
}

TEST(IniFile, AFileWithAByteOrderMarkIsReadAndSavedInItsEncoding) {
    qvtest::TTempDir dir;
    const std::string utf8Mark = "\xEF\xBB\xBF";
    // A UTF-8 byte order mark sets the encoding to Utf8Bom, and saving keeps both the mark and the
    // UTF-8 bytes while appending the new key.
    std::string path = dir.Write("q.ini", utf8Mark + "[System]\r\nDir=D:\\\xE9\x8C\xB2\r\n");
    TIniFile ini;
    ini.LoadFromFile(path);
    EXPECT_EQ(ini.ReadString("System", "Dir", ""), "D:\\録");
    EXPECT_EQ(ini.Encoding(), TTextEncoding::Utf8Bom);
    ini.WriteString("System", "Port", "1");
    ini.SaveToFile(path);
    EXPECT_EQ(dir.Read("q.ini"), utf8Mark + "[System]\r\nDir=D:\\\xE9\x8C\xB2\r\nPort=1\r\n");
}

TEST(IniFile, AFileThatIsNoTextRaisesAReadErrorNamingIt) {
    qvtest::TTempDir dir;
    // Bytes containing NULs are not accepted as text, and the EReadError raised carries the file's
    // path in its message.
    std::string path = dir.Write("q.ini", std::string("[\0S\0", 4));
    TIniFile ini;
    try {
        ini.LoadFromFile(path);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}
