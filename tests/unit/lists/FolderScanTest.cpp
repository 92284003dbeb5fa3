/*
 * Tests ScanFolder, which turns one folder's listing into the browser's rows: "/.." first, then
 * folders prefixed with "/" in listing order, then .ts files sorted by the given comparator. A
 * TScriptedLister supplies entries and link targets, and a TAllowedFolders over D:\TS and D:\Other
 * decides which links may appear.
 */
#include <gtest/gtest.h>

#include "host/lists/AllowedFolders.h"
#include "host/lists/FolderScan.h"
#include "lists/TestListers.h"

using namespace qv;

namespace {

// Plain byte comparison, so upper-case names sort before lower-case ones.
int Ordinal(std::string_view a, std::string_view b) {
    return a.compare(b);
}

// D:\TS, browsed with D:\TS and D:\Other allowed.
TStringList Scan(qvtest::TScriptedLister& lister, const TTextCompare& compare,
                 const std::string& folder = "D:\\TS") {
    return ScanFolder(lister, folder, compare, TAllowedFolders(lister, {"D:\\TS", "D:\\Other"}));
}

TEST(FolderScan, FoldersInListingOrderThenTsFilesSortedWhateverTheirAttributes) {
    qvtest::TScriptedLister lister;
    lister.Entries = {
        {".", FILE_ATTR_DIRECTORY},
        {"..", FILE_ATTR_DIRECTORY},
        {"zeta", FILE_ATTR_DIRECTORY},
        {"c.ts", FILE_ATTR_ARCHIVE},
        {"alpha", FILE_ATTR_DIRECTORY | FILE_ATTR_HIDDEN | FILE_ATTR_SYSTEM},
        {"hidden.ts", FILE_ATTR_HIDDEN},
        {"system.ts", FILE_ATTR_SYSTEM},
        {"device.ts", FILE_ATTR_DEVICE},
        {"folder.ts", FILE_ATTR_DIRECTORY},
        {"B.TS", FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE},
        {"a.Ts", FILE_ATTR_NORMAL},
        {"x.ts.bak", FILE_ATTR_ARCHIVE},
        {"y.m2ts", FILE_ATTR_ARCHIVE},
        {"ts", FILE_ATTR_ARCHIVE},
        {".ts", FILE_ATTR_ARCHIVE},
    };
    // The listed "." and ".." give way to a single "/..", and a directory named folder.ts is a
    // folder; system files, devices, "ts", "x.ts.bak" and "y.m2ts" are left out, while hidden and
    // read-only files, ".ts" and a folder with hidden and system bits stay.
    EXPECT_EQ(Scan(lister, Ordinal), (TStringList{"/..", "/zeta", "/alpha", "/folder.ts", ".ts",
                                                  "B.TS", "a.Ts", "c.ts", "hidden.ts"}));
    // The order of the files is the comparator's, not the listing's.
    auto reverse = [](std::string_view a, std::string_view b) { return b.compare(a); };
    EXPECT_EQ(Scan(lister, reverse), (TStringList{"/..", "/zeta", "/alpha", "/folder.ts",
                                                  "hidden.ts", "c.ts", "a.Ts", "B.TS", ".ts"}));
}

TEST(FolderScan, AFolderThatCannotBeListedLeavesTheWayUp) {
    qvtest::TScriptedLister lister;
    lister.Entries = {{"a.ts", FILE_ATTR_ARCHIVE}};
    lister.Listable = false;
    // A failed listing still yields "/..", and none of the scripted entries are shown.
    EXPECT_EQ(Scan(lister, Ordinal, "D:\\TS\\gone"), TStringList{"/.."});
}

TEST(FolderScan, LinksAreListedOnlyWhenTheyLeadIntoAnAllowedFolder) {
    qvtest::TScriptedLister lister;
    const uint32_t folderLink = FILE_ATTR_DIRECTORY | FILE_ATTR_REPARSE_POINT;
    const uint32_t fileLink = FILE_ATTR_ARCHIVE | FILE_ATTR_REPARSE_POINT;
    lister.Entries = {
        {"real", FILE_ATTR_DIRECTORY}, {"to-real", folderLink},    {"to-other", folderLink},
        {"to-root", folderLink},       {"to-sibling", folderLink}, {"dangling", folderLink},
        {"in.ts", fileLink},           {"out.ts", fileLink},       {"plain.ts", FILE_ATTR_ARCHIVE},
    };
    lister.Links = {{"D:\\TS\\to-real", "D:\\TS\\real"},
                    {"D:\\TS\\to-other", "D:\\Other\\sub"},
                    {"D:\\TS\\to-root", "D:\\"},
                    {"D:\\TS\\to-sibling", "D:\\TS2"},
                    {"D:\\TS\\dangling", ""},
                    {"D:\\TS\\in.ts", "D:\\Other\\in.ts"},
                    {"D:\\TS\\out.ts", "C:\\secret\\out.ts"}};
    // Only links whose resolved target lies in an allowed folder appear: to-real and to-other are
    // in, to-root and to-sibling lead outside, dangling resolves to nothing, and out.ts points
    // outside.
    EXPECT_EQ(Scan(lister, Ordinal),
              (TStringList{"/..", "/real", "/to-real", "/to-other", "in.ts", "plain.ts"}));
}

TEST(FolderScan, TheUserLocaleOrderIgnoresLetterCase) {
    qvtest::TScriptedLister lister;
    lister.Entries = {{"c.ts", 0}, {"B.ts", 0}, {"a.ts", 0}, {"録画.ts", 0}};
    const TStringList files = Scan(lister, CompareTextUserLocale);
    // Only the first four rows are compared, so where the non-ASCII name lands under the user
    // locale is left open.
    EXPECT_EQ(TStringList(files.begin(), files.begin() + 4),
              (TStringList{"/..", "a.ts", "B.ts", "c.ts"}));
    EXPECT_EQ(CompareTextUserLocale("X.TS", "x.ts"), 0);
    EXPECT_LT(CompareTextUserLocale("a.ts", "B.ts"), 0);
    EXPECT_GT(CompareTextUserLocale("b.ts", "A.ts"), 0);
}

} // namespace
