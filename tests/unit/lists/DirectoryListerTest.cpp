/*
 * Tests TSystemDirectoryLister against real temporary folders: names with their attribute bits,
 * masks, failure on a missing folder, hidden and device entries on each platform, and how links
 * are reported and resolved. ListNamed brings every listing into one sorted form, so each test
 * compares plain name lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#ifdef _WIN32
#include <windows.h>
#endif

#include "base/TextConv.h"
#include "common/TempDir.h"
#include "platform/DirectoryLister.h"

using namespace qv;

namespace {

// Lists through the system lister, fails the test if listing fails, drops any "." and ".."
// entries, and sorts by the bytes of the name so results compare the same on every platform.
std::vector<TDirEntry> ListNamed(const std::string& folder, const std::string& mask) {
    std::vector<TDirEntry> entries;
    EXPECT_TRUE(TSystemDirectoryLister().List(folder, mask, entries)) << folder;
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [](const TDirEntry& e) { return e.Name == "." || e.Name == ".."; }),
        entries.end());
    std::sort(entries.begin(), entries.end(),
              [](const TDirEntry& a, const TDirEntry& b) { return a.Name < b.Name; });
    return entries;
}

std::vector<std::string> Names(const std::vector<TDirEntry>& entries) {
    std::vector<std::string> out;
    for (const TDirEntry& e : entries)
        out.push_back(e.Name);
    return out;
}

TEST(DirectoryLister, ListsFilesAndFoldersWithTheirKind) {
    qvtest::TTempDir dir;
    dir.Write("録画.ts", "x");
    dir.Write("folder/inner.ts", "x");
    const auto entries = ListNamed(dir.Path(), "*");
    // The sort by bytes puts "folder" first, so entries[0] is the directory and entries[1] the
    // file.
    ASSERT_EQ(Names(entries), (std::vector<std::string>{"folder", "録画.ts"}));
    EXPECT_TRUE(entries[0].Attributes & FILE_ATTR_DIRECTORY);
    EXPECT_FALSE(entries[1].Attributes &
                 (FILE_ATTR_DIRECTORY | FILE_ATTR_DEVICE | FILE_ATTR_SYSTEM));
}

TEST(DirectoryLister, MasksIgnoreLetterCaseAndStarDotStarMatchesEveryName) {
    qvtest::TTempDir dir;
    for (const char* name : {"a.dat", "B.DAT", "c.txt", "noext"})
        dir.Write(name, "x");
    // Upper-case "B.DAT" sorts before "a.dat" by bytes, and "*.*" also matches "noext", a name
    // with no dot.
    EXPECT_EQ(Names(ListNamed(dir.Path(), "*.dat")), (std::vector<std::string>{"B.DAT", "a.dat"}));
    EXPECT_EQ(Names(ListNamed(dir.Path(), "*.*")),
              (std::vector<std::string>{"B.DAT", "a.dat", "c.txt", "noext"}));
    EXPECT_EQ(Names(ListNamed(dir.Path() + "\\", "*")).size(), 4u)
        << "a trailing separator on the folder";
}

TEST(DirectoryLister, AMissingFolderCannotBeListedAnEmptyOneCan) {
    qvtest::TTempDir dir;
    // The vector starts with a stale entry, to show that a failed List still clears it.
    std::vector<TDirEntry> entries{{"stale", 0}};
    EXPECT_FALSE(TSystemDirectoryLister().List(dir.Path("absent"), "*", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(ListNamed(dir.Path(), "*.dat").empty());
}

TEST(DirectoryLister, HiddenAndSystemEntriesAreListedWithTheirAttributes) {
    qvtest::TTempDir dir;
#ifdef _WIN32
    dir.Write("hidden.ts", "x");
    dir.Write("system.ts", "x");
    SetFileAttributesW(Widen(dir.Path("hidden.ts")).c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(Widen(dir.Path("system.ts")).c_str(), FILE_ATTRIBUTE_SYSTEM);
    const auto entries = ListNamed(dir.Path(), "*");
    ASSERT_EQ(Names(entries), (std::vector<std::string>{"hidden.ts", "system.ts"}));
    EXPECT_TRUE(entries[0].Attributes & FILE_ATTR_HIDDEN);
    EXPECT_TRUE(entries[1].Attributes & FILE_ATTR_SYSTEM);
#else
    dir.Write(".hidden.ts", "x");
    const auto entries = ListNamed(dir.Path(), "*");
    ASSERT_EQ(Names(entries), std::vector<std::string>{".hidden.ts"});
    EXPECT_TRUE(entries[0].Attributes & FILE_ATTR_HIDDEN);
    // Here a leading dot marks a name hidden, and /dev/null stands for a device entry.
    const auto devices = ListNamed("/dev", "null");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].Attributes & FILE_ATTR_DEVICE);
#endif
}

TEST(DirectoryLister, LinksAreReparsePointsOfTheKindOfTheirTargetAndResolveToIt) {
    qvtest::TTempDir dir;
    dir.Write("real/inner.ts", "x");
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directory_symlink("real", fs::u8path(dir.Path("folder-link")), error);
    if (!error) fs::create_symlink("real/inner.ts", fs::u8path(dir.Path("file-link.ts")), error);
    // The system or its settings can refuse to make links; the test is then skipped rather than
    // failed.
    if (error) GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    const auto entries = ListNamed(dir.Path(), "*");
    ASSERT_EQ(Names(entries), (std::vector<std::string>{"file-link.ts", "folder-link", "real"}));
    // Sorted, the entries are file-link.ts, folder-link, real: a folder link carries both the
    // directory and reparse-point bits, the real folder no reparse bit, and a file link no
    // directory bit.
    EXPECT_EQ(entries[1].Attributes & (FILE_ATTR_DIRECTORY | FILE_ATTR_REPARSE_POINT),
              FILE_ATTR_DIRECTORY | FILE_ATTR_REPARSE_POINT);
    EXPECT_FALSE(entries[2].Attributes & FILE_ATTR_REPARSE_POINT);
    EXPECT_FALSE(entries[0].Attributes & FILE_ATTR_DIRECTORY);

    TSystemDirectoryLister lister;
    const std::string real = lister.ResolvePath(dir.Path("real"));
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(lister.ResolvePath(dir.Path("folder-link")), real);
    // ResolvePath follows "..", backslash separators and a trailing separator to the same real
    // path, and gives an empty text for a missing path or an empty one.
    EXPECT_EQ(lister.ResolvePath(dir.Path("real") + "\\..\\folder-link\\"), real);
    const std::string inner = lister.ResolvePath(dir.Path("file-link.ts"));
    EXPECT_EQ(inner, lister.ResolvePath(dir.Path("real/inner.ts")));
    EXPECT_EQ(inner.substr(0, real.size()), real);
    EXPECT_EQ(lister.ResolvePath(dir.Path("absent")), "");
    EXPECT_EQ(lister.ResolvePath(""), "");
}

} // namespace
