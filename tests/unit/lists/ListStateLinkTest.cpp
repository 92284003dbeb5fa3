// Symbolic links inside an allowed folder, made for real in a temporary
// folder: a link is listed and entered only when it leads into an allowed
// folder, and no file outside one is handed out to be played.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/Errors.h"
#include "lists/BrowserFixture.h"

using namespace qv;
using qvtest::Rows;

namespace fs = std::filesystem;

namespace {

bool Has(const TStringList& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// D:\ is <temp>: D:\TS and D:\Other are allowed, D:\Sibling is not.
class ListStateLinkTest : public qvtest::TBrowserTest {
  protected:
    // Only TS and Other are allowed, and Sibling holds a file that no listing or path may reach.
    ListStateLinkTest() {
        Root.Write("TS/real/inner.ts", "ts");
        Root.Write("TS/plain.ts", "ts");
        Root.Write("Other/other.ts", "ts");
        Root.Write("Sibling/secret.ts", "must never be listed or played");
        State.SetTsFolders({"D:\\TS", "D:\\Other"});
    }
    // Makes a throwaway folder link, skipping every test where links cannot be made, then removes
    // it so it never shows in a listing.
    void SetUp() override {
        if (!Link("real", "TS/probe-link", true))
            GTEST_SKIP()
                << "no symbolic link can be made here (Wine, or Windows without the right)";
        fs::remove(Native("TS/probe-link"));
    }

    fs::path Native(const std::string& name) const { return fs::u8path(Root.Path(name)); }
    // A link at `name` to `target` (relative to the link's folder).
    bool Link(const std::string& target, const std::string& name, bool folder) {
        std::error_code error;
        if (folder)
            fs::create_directory_symlink(fs::u8path(target), Native(name), error);
        else
            fs::create_symlink(fs::u8path(target), Native(name), error);
        return !error;
    }
    TStringList EnterTs() { return Rows(State.GetFileListText(0)); }
    // rfind(..., 0) == 0 is a starts-with test. Every folder asked for must begin with an allowed
    // folder.
    void ExpectNothingAskedOutside() {
        for (const std::string& asked : Lister.Asked)
            EXPECT_TRUE(asked.rfind("D:\\TS", 0) == 0 || asked.rfind("D:\\Other", 0) == 0) << asked;
    }
};

// Links into real, into Other and to inner.ts are listed. Links to TS's parent, to Sibling, to the
// disk root, to secret.ts and to nothing are hidden. That leaves six rows: /.., /real, /to-real,
// /to-other, inner-link.ts and plain.ts.
TEST_F(ListStateLinkTest, OnlyLinksIntoAnAllowedFolderAreListed) {
    ASSERT_TRUE(Link("real", "TS/to-real", true));
    ASSERT_TRUE(Link("../Other", "TS/to-other", true));
    ASSERT_TRUE(Link("..", "TS/to-parent", true));
    ASSERT_TRUE(Link("../Sibling", "TS/to-sibling", true));
    ASSERT_TRUE(Link(fs::path(Root.Path()).root_path().u8string(), "TS/to-disk", true));
    ASSERT_TRUE(Link("real/inner.ts", "TS/inner-link.ts", false));
    ASSERT_TRUE(Link("../Sibling/secret.ts", "TS/secret-link.ts", false));
    ASSERT_TRUE(Link("nowhere", "TS/dangling.ts", false));
    const TStringList rows = EnterTs();
    for (const char* listed : {"/real", "/to-real", "/to-other", "inner-link.ts", "plain.ts"})
        EXPECT_TRUE(Has(rows, listed)) << listed;
    for (const char* hidden :
         {"/to-parent", "/to-sibling", "/to-disk", "secret-link.ts", "dangling.ts"})
        EXPECT_FALSE(Has(rows, hidden)) << hidden;
    EXPECT_EQ(rows.size(), 6u);
}

// Handed-out paths keep the link's name under D:\TS rather than its target, even for the link into
// Other. GetFileListText(0) climbs back between the two.
TEST_F(ListStateLinkTest, ALinkInsideIsBrowsedAndPlayedLikeAFolder) {
    ASSERT_TRUE(Link("real", "TS/to-real", true));
    ASSERT_TRUE(Link("../Other", "TS/to-other", true));
    EnterTs();
    EXPECT_EQ(Go("/to-real"), (TStringList{"/..", "inner.ts"}));
    EXPECT_EQ(State.FilePathOfRow(1), "D:\\TS\\to-real\\inner.ts");
    State.GetFileListText(0);
    EXPECT_EQ(Go("/to-other"), (TStringList{"/..", "other.ts"}));
    EXPECT_EQ(State.FilePathOfRow(1), "D:\\TS\\to-other\\other.ts");
}

// The row index was taken while later was a real folder. Swapping it for a link to Sibling before
// entering sends the browser to the top level.
TEST_F(ListStateLinkTest, AFolderThatBecameALinkOutsideLeadsBackToTheTop) {
    fs::create_directories(Native("TS/later"));
    EnterTs();
    const int32_t later = IndexOf("/later");
    fs::remove(Native("TS/later"));
    ASSERT_TRUE(Link("../Sibling", "TS/later", true));
    EXPECT_EQ(Rows(State.GetFileListText(later)), (TStringList{"D:\\TS", "D:\\Other"}));
    EXPECT_EQ(State.BrowseDir(), "");
    ExpectNothingAskedOutside();
}

// FilePathOfRow checks the file again on each call, so the row that gave a path before throws once
// it is a link to Sibling.
TEST_F(ListStateLinkTest, AFileThatBecameALinkOutsideIsNotHandedOut) {
    EnterTs();
    const int32_t plain = IndexOf("plain.ts");
    EXPECT_EQ(State.FilePathOfRow(plain), "D:\\TS\\plain.ts");
    fs::remove(Native("TS/plain.ts"));
    ASSERT_TRUE(Link("../Sibling/secret.ts", "TS/plain.ts", false));
    try {
        State.FilePathOfRow(plain);
        ADD_FAILURE() << "a file outside was handed out";
    } catch (const EQuorvaneError& e) {
        EXPECT_NE(std::string(e.what()).find("outside the allowed folders"), std::string::npos)
            << e.what();
    }
}

// D:\Linked is a link to TS and the only allowed folder. Its contents are browsed, the link into
// Other is hidden, and BrowseDir keeps the Linked name.
TEST_F(ListStateLinkTest, AnAllowedFolderThatIsItselfALinkIsBrowsedWhereItLeads) {
    ASSERT_TRUE(Link("TS", "Linked", true));
    State.SetTsFolders({"D:\\Linked"});
    ASSERT_TRUE(Link("real", "TS/to-real", true));
    ASSERT_TRUE(Link("../Other", "TS/to-other", true)); // no longer allowed
    const TStringList rows = EnterTs();
    EXPECT_TRUE(Has(rows, "/to-real"));
    EXPECT_TRUE(Has(rows, "plain.ts"));
    EXPECT_FALSE(Has(rows, "/to-other"));
    EXPECT_EQ(Go("/to-real"), (TStringList{"/..", "inner.ts"}));
    EXPECT_EQ(State.BrowseDir(), "D:\\Linked\\to-real");
}

} // namespace
