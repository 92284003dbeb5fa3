/*
 * Tests the list state's file browser on real folders in a temporary directory, where the mapped
 * drive makes D:\TS stand for <temp>\TS, with a network folder allowed beside it. Each test calls
 * GetFileListText with a row index or a negative command, then checks the rows served, BrowseDir
 * and FilePathOfRow. The fixture's Go and IndexOf pick rows by their text. Lister.Asked holds
 * every folder the lister was asked to list, so tests can show that nothing above an allowed
 * folder was read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/Errors.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/ChannelFiles.h"
#include "host/lists/ListState.h"
#include "lists/BrowserFixture.h"
#include "lists/OutsideError.h"

using namespace qv;
using qvtest::Rows;

namespace {

// A UNC path. The top level serves it as "\:nas\rec" (see TopLevel), but FileList and
// FilePathOfRow keep it as written.
const char* const NetworkFolder = "\\\\nas\\rec";

// Real folders: D:\TS is <temp>\TS.
class ListStateFileTest : public qvtest::TBrowserTest {
  protected:
    ListStateFileTest() {
        // X.TS, a.ts and b.Ts are listed whatever their case. x.ts.bak, y.m2ts and notes are not,
        // and outside.ts lies above D:\TS.
        for (const char* name : {"X.TS", "a.ts", "b.Ts", "x.ts.bak", "y.m2ts", "notes"})
            Root.Write(std::string("TS/") + name, "ts");
        Root.Write("TS/sub2/deep.ts", "ts");
        Root.Write("TS/sub1/inner.ts", "ts");
        Root.Write("outside.ts", "must never be listed");
        // Two allowed folders, so the top level has two rows and row 0 enters D:\TS.
        State.SetTsFolders({"D:\\TS", NetworkFolder});
    }

    // The sub-folders of D:\TS in the order the file system lists them.
    TStringList SubFolders() {
        // Lists through the system lister rather than the state, so the expected sub-folder order
        // follows the file system instead of a sort. Folders get a leading slash, and "." and ".."
        // are dropped.
        std::vector<TDirEntry> entries;
        TSystemDirectoryLister().List(Root.Path("TS"), "*", entries);
        TStringList out;
        for (const TDirEntry& e : entries)
            if ((e.Attributes & FILE_ATTR_DIRECTORY) && e.Name != "." && e.Name != "..")
                out.push_back("/" + e.Name);
        return out;
    }
    TStringList TopLevel() { return {"D:\\TS", "\\:nas\\rec"}; }
};

// The top level is built from the allowed folders alone, joined with form feeds, so no folder is
// listed.
TEST_F(ListStateFileTest, TheTopLevelServesDriveAndNetworkFolders) {
    EXPECT_EQ(State.GetFileListText(-1), "D:\\TS\f\\:nas\\rec");
    EXPECT_TRUE(Lister.Asked.empty()) << "the top level lists no folder";
}

TEST_F(ListStateFileTest, EnteringAFolderListsUpSubFoldersAndSortedTsFiles) {
    // Expected order is the way up, then the sub-folders, then the TS files sorted without regard
    // to case: a.ts, b.Ts, X.TS.
    TStringList expected = {"/.."};
    for (const std::string& s : SubFolders())
        expected.push_back(s);
    for (const char* f : {"a.ts", "b.Ts", "X.TS"})
        expected.push_back(f);
    EXPECT_EQ(Rows(State.GetFileListText(0)), expected);
    EXPECT_EQ(State.BrowseDir(), "D:\\TS");
    EXPECT_EQ(State.FilePathOfRow(IndexOf("X.TS")), "D:\\TS\\X.TS");
}

// Climbing stops twice. /.. from D:\TS\sub1 returns to D:\TS, and /.. from the allowed folder
// itself returns to the top level, where BrowseDir is empty.
TEST_F(ListStateFileTest, UpFromASubFolderReturnsToItsParentAndFromAnAllowedFolderToTheTop) {
    State.GetFileListText(0);
    EXPECT_EQ(Go("/sub1"), (TStringList{"/..", "inner.ts"}));
    EXPECT_EQ(State.BrowseDir(), "D:\\TS\\sub1");
    EXPECT_EQ(State.FilePathOfRow(1), "D:\\TS\\sub1\\inner.ts");
    Go("/..");
    EXPECT_EQ(State.BrowseDir(), "D:\\TS");
    EXPECT_EQ(Go("/.."), TopLevel());
    EXPECT_EQ(State.BrowseDir(), "");
}

TEST_F(ListStateFileTest, ClimbingOutOfAFolderStoredWithATrailingBackslashEndsAtTheTop) {
    State.SetTsFolders({"D:\\TS\\"});
    State.GetFileListText(0);
    Go("/sub2");
    Go("/..");
    EXPECT_EQ(State.BrowseDir(), "D:\\TS");
    EXPECT_EQ(Go("/.."), TStringList{"D:\\TS\\"}) << "not D:\\, the drive above the allowed folder";
    EXPECT_EQ(State.BrowseDir(), "");
    for (const std::string& asked : Lister.Asked)
        EXPECT_TRUE(asked.substr(0, 5) == "D:\\TS") << asked;
}

// The browser is inside a folder that is no longer allowed, so the next -1 serves the new top
// level and clears BrowseDir.
TEST_F(ListStateFileTest, AFolderNoLongerAllowedIsLeftForTheTopLevel) {
    State.GetFileListText(0);
    Go("/sub1");
    State.SetTsFolders({"D:\\Other"});
    EXPECT_EQ(State.GetFileListText(-1), "D:\\Other");
    EXPECT_EQ(State.BrowseDir(), "");
}

// A file row, 99, -3 and FileList().size() (one past the last row) all leave the browser in D:\TS
// and re-serve the same listing.
TEST_F(ListStateFileTest, AFileEntryOrACommandOutsideTheListServesTheSameListing) {
    const std::string inside = State.GetFileListText(0);
    for (int32_t command :
         {IndexOf("a.ts"), 99, -3, static_cast<int32_t>(State.FileList().size())}) {
        EXPECT_EQ(State.GetFileListText(command), inside) << command;
        EXPECT_EQ(State.BrowseDir(), "D:\\TS") << command;
    }
}

TEST_F(ListStateFileTest, MinusOneReReadsTheFolderAndMinusTwoGoesToTheTop) {
    State.GetFileListText(0);
    Root.Write("TS/c.ts", "new");
    // Six rows were served: /.., two sub-folders and three TS files.
    EXPECT_EQ(State.FileList().size(), 6u) << "the listing keeps what was served";
    const TStringList reread = Rows(State.GetFileListText(-1));
    EXPECT_EQ(reread.back(), "X.TS");
    // After -1 the new c.ts sorts between b.Ts and X.TS, so it is second to last.
    EXPECT_EQ(reread[reread.size() - 2], "c.ts");
    EXPECT_EQ(Rows(State.GetFileListText(-2)), TopLevel());
}

// Once the current folder is deleted, -1 serves only the way up, and row 0 of that listing climbs
// back to D:\TS.
TEST_F(ListStateFileTest, AFolderThatVanishedLeavesOnlyTheWayUp) {
    State.GetFileListText(0);
    Go("/sub1");
    std::filesystem::remove_all(std::filesystem::u8path(Root.Path("TS/sub1")));
    EXPECT_EQ(State.GetFileListText(-1), "/..");
    EXPECT_EQ(Rows(State.GetFileListText(0)).front(), "/..");
    EXPECT_EQ(State.BrowseDir(), "D:\\TS");
}

// With no allowed folders, row 0 of the empty top level serves the same empty text without an
// error.
TEST_F(ListStateFileTest, WithoutAllowedFoldersTheTopLevelIsEmpty) {
    State.SetTsFolders({});
    EXPECT_EQ(State.GetFileListText(-1), "");
    EXPECT_EQ(State.GetFileListText(0), "");
}

// Rows 2 and -1 lie outside the two top-level rows, so each throws an error that names the index.
TEST_F(ListStateFileTest, AnIndexOutsideTheListingIsAnErrorThatSaysSo) {
    State.GetFileListText(-1);
    EXPECT_EQ(State.FilePathOfRow(1), NetworkFolder) << "the top level joins an empty folder";
    for (int32_t index : {2, -1}) {
        qvtest::ExpectOutsideError([&](int32_t i) { return State.FilePathOfRow(i); }, index);
    }
}

// SetTsFolders resets the listing to the top level even while the browser is inside sub1, so row 0
// now means D:\TS again.
TEST_F(ListStateFileTest, TheListingAfterAStartIsTheTopLevelEvenInsideAFolder) {
    State.GetFileListText(0);
    Go("/sub1");
    State.SetTsFolders({"D:\\TS", NetworkFolder}); // the servers start again
    EXPECT_EQ(State.FileList(), (TStringList{"D:\\TS", NetworkFolder}));
    EXPECT_EQ(Rows(State.GetFileListText(0)).front(), "/..");
    EXPECT_EQ(State.BrowseDir(), "D:\\TS");
}

#ifndef _WIN32
// Names that Windows forbids can exist on other systems; they must not lead out.
TEST_F(ListStateFileTest, NamesWithSeparatorsOrColonsCannotLeadOut) {
    // A name containing a colon and a backslash is a file row here, not a drive path. A folder
    // named ..\.. entered from D:\TS ends at the top level, never above it.
    Root.Write("TS/Q:\\escape.ts", "ts");
    std::filesystem::create_directories(std::filesystem::u8path(Root.Path("TS")) / "..\\..");
    State.GetFileListText(0);
    Go("Q:\\escape.ts");
    EXPECT_EQ(State.BrowseDir(), "D:\\TS") << "a file, though it looks like a drive path";
    Go("/..\\..");
    EXPECT_EQ(State.BrowseDir(), "");
}
#else
// Under Windows the temporary folder has a real drive path: no mapping.
TEST(ListStateWindowsPaths, RealDriveFoldersAreBrowsed) {
    // Without drive mapping, the allowed folder ends in a backslash and names the real temporary
    // path.
    qvtest::TTempDir root;
    root.Write("rec\\Show.ts", "ts");
    root.Write("rec\\sub\\x.ts", "ts");
    qvtest::TRecordingMessages messages;
    TBonDriverManager catalogue(messages);
    TSystemDirectoryLister lister;
    TListState state(catalogue, lister);
    const std::string allowed = root.Path("rec") + "\\";
    state.SetTsFolders({allowed});
    EXPECT_EQ(Rows(state.GetFileListText(0)), (TStringList{"/..", "/sub", "Show.ts"}));
    EXPECT_EQ(state.FilePathOfRow(2), root.Path("rec") + "\\Show.ts");
    // Row 1 enters /sub, and row 0 there climbs back, so the same rows return. The next row 0
    // climbs to the top level, whose only row is the folder as stored.
    state.GetFileListText(1);
    EXPECT_EQ(Rows(state.GetFileListText(0)), (TStringList{"/..", "/sub", "Show.ts"}));
    EXPECT_EQ(Rows(state.GetFileListText(0)), TStringList{allowed});
}
#endif

} // namespace
