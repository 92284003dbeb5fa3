/*
 * Tests the text rules the file browser applies to folder paths: which texts are full folder
 * paths, when two texts name the same folder, what a folder's parent is, whether a path lies
 * within the allowed roots, and how network paths are served.
 */
#include <gtest/gtest.h>

#include "host/lists/BrowsePath.h"

using namespace qv;

namespace {

TEST(BrowsePath, TopLevelEntriesAreDrivePathsOrNetworkPaths) {
    // A drive letter with its colon, or a text starting with two backslashes, counts as full, even
    // two backslashes alone.
    for (const char* yes : {"D:\\TS", "d:", "\\\\nas\\rec", "\\\\"})
        EXPECT_TRUE(IsFullFolderPath(yes)) << yes;
    for (const char* no : {"/..", "/sub", "a.ts", "", "D", "\\nas", "ab:c", ":D\\x"})
        EXPECT_FALSE(IsFullFolderPath(no)) << no;
}

TEST(BrowsePath, FoldersAreTheSameWhateverTheirTrailingSeparatorsAndLetterCase) {
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {{"D:\\TS", "D:\\TS\\", true},
                 {"D:\\TS", "d:\\ts", true},
                 {"D:\\TS\\\\", "d:/ts", true},
                 {"D:\\", "D:", true},
                 {"\\\\nas\\rec\\", "\\\\NAS\\Rec", true},
                 {"D:\\TS", "D:\\TS2", false},
                 {"D:\\TS", "D:\\", false},
                 {"D:\\TS\\a", "D:\\TS", false}};
    for (const Case& c : cases)
        EXPECT_EQ(SameFolder(c.a, c.b), c.same) << c.a << " ~ " << c.b;
}

// A drive root is its own parent, while a bare "D:" and the empty text have an empty parent.
TEST(BrowsePath, TheParentKeepsTheBackslashOfADriveRootOnly) {
    struct Case {
        const char *folder, *parent;
    } cases[] = {{"D:\\TS\\sub", "D:\\TS"},
                 {"D:\\TS", "D:\\"},
                 {"D:\\", "D:\\"},
                 {"\\\\nas\\rec\\a", "\\\\nas\\rec"},
                 {"\\\\nas\\rec", "\\\\nas"},
                 {"D:", ""},
                 {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ParentFolder(c.folder), c.parent) << c.folder;
}

TEST(BrowsePath, OnlyTheAllowedFoldersAndPlainSubFoldersAreWithin) {
    const TStringList roots = {"D:\\TS\\", "\\\\nas\\rec"};
    for (const char* yes : {"D:\\TS", "d:\\ts\\", "D:\\TS\\sub", "D:\\TS\\sub\\deeper",
                            "\\\\NAS\\rec\\x", "D:\\TS\\...x"})
        EXPECT_TRUE(IsWithinFolders(yes, roots)) << yes;
    // Dot segments, doubled separators and a root's name with more letters after it are all
    // refused, so only sub-folders written out plainly are within.
    for (const char* no :
         {"D:\\", "D:", "D:\\TS2", "D:\\TSx\\a", "D:\\TS\\..", "D:\\TS\\sub\\..\\..",
          "D:\\TS\\.\\a", "D:\\TS\\\\a", "\\\\nas", "", "C:\\TS"})
        EXPECT_FALSE(IsWithinFolders(no, roots)) << no;
    EXPECT_FALSE(IsWithinFolders("D:\\TS", {}));
    EXPECT_FALSE(IsWithinFolders("\\x", {"\\"})) << "a root that is only separators allows nothing";
}

TEST(BrowsePath, NetworkPathsAreServedWithAColonInSecondPlace) {
    // The second of the two leading backslashes becomes a colon; other entries, even one with a
    // single leading backslash, pass unchanged.
    EXPECT_EQ(ServedEntry("\\\\nas\\rec"), "\\:nas\\rec");
    EXPECT_EQ(ServedEntry("D:\\TS"), "D:\\TS");
    EXPECT_EQ(ServedEntry("/.."), "/..");
    EXPECT_EQ(ServedEntry("\\single"), "\\single");
}

} // namespace
