/*
 * Checks the path helpers on Windows-style paths, where a forward slash or the drive colon also
 * ends the directory part for ExtractFileName.
 */
#include <gtest/gtest.h>

#include "base/Path.h"

using namespace qv;

TEST(Path, SplitsWindowsPaths) {
    EXPECT_EQ(ExtractFileDir("C:\\TV\\BonDriver_A.dll"), "C:\\TV");
    EXPECT_EQ(ExtractFileName("C:\\TV\\BonDriver_A.dll"), "BonDriver_A.dll");
    EXPECT_EQ(ExtractFileName("/tmp/x/y.ts"), "y.ts");
    EXPECT_EQ(ExtractFileName("C:y.ts"), "y.ts");
    EXPECT_EQ(ExtractFileDir("name.dll"), "");
    // A dot in a directory name is no extension: only the last component counts, and only its last
    // dot, so "file.tar.ts" gives ".ts".
    EXPECT_EQ(ExtractFileExt("C:\\a.b\\file"), "");
    EXPECT_EQ(ExtractFileExt("C:\\a\\file.tar.ts"), ".ts");
}

TEST(Path, ChangesOrAppendsTheExtension) {
    EXPECT_EQ(ChangeFileExt("C:\\TV\\BonDriver_A.dll", ".ch2"), "C:\\TV\\BonDriver_A.ch2");
    EXPECT_EQ(ChangeFileExt("C:\\TV.d\\BonDriver", ".ch2"), "C:\\TV.d\\BonDriver.ch2");
    EXPECT_EQ(ChangeFileExt("C:\\bin\\Quorvane.exe", ".ini"), "C:\\bin\\Quorvane.ini");
    EXPECT_EQ(JoinPath("C:\\bin", "remocon.dat"), "C:\\bin\\remocon.dat");
    EXPECT_EQ(JoinPath("C:\\bin\\", "remocon.dat"), "C:\\bin\\remocon.dat");
}
