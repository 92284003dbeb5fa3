// Loading the real image library, the holds of its owners, and its log.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ImgrwTestSupport.h"
#include "PictureFixtures.h"
#include "TempDir.h"

using qvtest::TLibraryHold;
using qvtest::TOwnedImage;

namespace {

// Decodes the bundled colour PNG into a fresh owned image and frees it on return, so the tests can
// call it again and again; the tests expect true only while some hold keeps the library loaded.
bool DecodesAPicture() {
    TOwnedImage image;
    return qv::ReadPngStream(qvtest::kRgbPng, image.data);
}

// The hold loads from the program's folder with a trailing separator. Every export the readers use
// must resolve, and an unknown name must give null rather than some stray entry point.
TEST(LoadImageLibrary, LoadsTheLibraryBesideTheProgramAndFindsItsFunctions) {
    TLibraryHold hold;
    ASSERT_TRUE(hold.loaded);
    EXPECT_TRUE(hold.messages.warnings.empty());
    EXPECT_TRUE(qv::ImageLibraryLoaded());
    for (const char* name :
         {"read_png", "read_jpeg", "read_wic", "read_wic_info", "write_png", "set_callback"})
        EXPECT_NE(qv::ImageLibraryProc(name), nullptr) << name;
    EXPECT_EQ(qv::ImageLibraryProc("no_such_function"), nullptr);
    EXPECT_TRUE(DecodesAPicture());
}

// The first assertion needs every earlier test to have released all its holds. With no hold object
// here, the test must unload by hand, or the library would stay loaded into the next test.
TEST(LoadImageLibrary, TakesTheFolderWithoutItsTrailingSeparatorToo) {
    ASSERT_FALSE(qv::ImageLibraryLoaded());
    qvtest::TRecordingMessages messages;
    EXPECT_TRUE(qv::LoadImageLibrary(qv::ProgramDir(), messages));
    EXPECT_TRUE(messages.warnings.empty());
    EXPECT_TRUE(DecodesAPicture());
    qv::UnloadImageLibrary();
}

// An empty temporary folder gives exactly one warning, captioned "LoadLibrary Error", with the
// system's reason as non-empty text. The unload is still needed because a failed load counts as a
// hold.
TEST(LoadImageLibrary, WarnsWithTheSystemsReasonWhenTheLibraryIsMissing) {
    qvtest::TTempDir empty;
    qvtest::TRecordingMessages messages;
    EXPECT_FALSE(qv::LoadImageLibrary(empty.Path() + "\\", messages));
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_EQ(messages.warnings[0].first, "LoadLibrary Error");
    EXPECT_FALSE(messages.warnings[0].second.empty());
    EXPECT_FALSE(qv::ImageLibraryLoaded());
    EXPECT_FALSE(DecodesAPicture()); // readers fail cleanly without the library
    qv::UnloadImageLibrary();
}

// A file with the library's name but text content must fail the same way as a missing file.
TEST(LoadImageLibrary, WarnsWhenTheFileIsNoLibrary) {
    qvtest::TTempDir dir;
    dir.Write(qv::kImageLibraryFileName, "this is not a library");
    qvtest::TRecordingMessages messages;
    EXPECT_FALSE(qv::LoadImageLibrary(dir.Path() + "\\", messages));
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_EQ(messages.warnings[0].first, "LoadLibrary Error");
    qv::UnloadImageLibrary();
}

// Two nested holds: releasing the inner one keeps the library, and releasing the outer one frees
// it, after which the exports resolve to null.
TEST(UnloadImageLibrary, KeepsTheLibraryUntilTheLastOwnerLetsGo) {
    {
        TLibraryHold editor;
        {
            TLibraryHold request;
            EXPECT_TRUE(request.loaded);
            EXPECT_TRUE(DecodesAPicture());
        }
        EXPECT_TRUE(qv::ImageLibraryLoaded()); // the editor still holds it
        EXPECT_TRUE(DecodesAPicture());
    }
    EXPECT_FALSE(qv::ImageLibraryLoaded());
    EXPECT_EQ(qv::ImageLibraryProc("read_png"), nullptr);
    EXPECT_FALSE(DecodesAPicture());
    // This unload comes with no hold left; the next hold still loads, so the surplus call left the
    // count where it was.
    qv::UnloadImageLibrary(); // one unload too many changes nothing
    TLibraryHold again;
    EXPECT_TRUE(again.loaded);
    EXPECT_TRUE(DecodesAPicture());
}

// The failed load is the first hold and the nested hold is the second. Ending the second leaves
// one owner, so the library stays loaded until the explicit unload drops the count to zero.
TEST(UnloadImageLibrary, AFailedLoadStillCountsAsAHoldAndALaterLoadRetries) {
    qvtest::TTempDir empty;
    qvtest::TRecordingMessages messages;
    EXPECT_FALSE(
        qv::LoadImageLibrary(empty.Path() + "\\", messages)); // the first owner gets nothing
    {
        TLibraryHold second;
        EXPECT_TRUE(second.loaded);
    }
    EXPECT_TRUE(qv::ImageLibraryLoaded()); // the first owner has not let go yet
    qv::UnloadImageLibrary();
    EXPECT_FALSE(qv::ImageLibraryLoaded());
}

// The host keeps the library for its life: a library loaded and freed for
// every request leaks its runtime's start-up blocks each time.
TEST(KeepImageLibraryLoaded, TheLastOwnerLettingGoLeavesTheSameLibraryLoaded) {
    // The keep flag must be cleared at the end of this test, or the library would outlive the test
    // and break the next test that starts by expecting it unloaded.
    qv::KeepImageLibraryLoaded(true);
    void* first = nullptr;
    {
        TLibraryHold request;
        ASSERT_TRUE(request.loaded);
        first = qv::ImageLibraryProc("read_png");
    }
    EXPECT_TRUE(qv::ImageLibraryLoaded());
    // The same entry point address shows the library was never freed and reloaded between the two
    // holds.
    EXPECT_EQ(qv::ImageLibraryProc("read_png"), first);
    EXPECT_TRUE(DecodesAPicture());
    {
        TLibraryHold next;
        EXPECT_TRUE(next.loaded);
        EXPECT_EQ(qv::ImageLibraryProc("read_png"), first);
    }
    // Without the keep, a library nobody holds is freed at once.
    qv::KeepImageLibraryLoaded(false);
    EXPECT_FALSE(qv::ImageLibraryLoaded());
    EXPECT_FALSE(DecodesAPicture());
}

TEST(ImageLibraryMessages, KeepsTheLibrarysLogLines) {
    TLibraryHold hold;
    TOwnedImage image;
    // Sixty-four 'A' bytes carry no PNG signature, so the reader fails and logs under its own
    // prefix.
    const std::vector<uint8_t> notAPicture(64, 0x41);
    EXPECT_FALSE(qv::ReadPngStream(notAPicture, image.data));
    const auto messages = qv::ImageLibraryMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().rfind("read_png: ", 0), 0u) << messages.back();
}

// Eight threads each make sixty passes, and each pass has one failing read, so 480 lines arrive at
// once. The log must keep only 256 of them, each complete.
TEST(ImageLibraryMessages, TakesLinesFromManyThreadsAndKeepsOnlyTheLatest) {
    TLibraryHold hold;
    const std::vector<uint8_t> notAPicture(64, 0x41);
    std::atomic<int> decoded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 60; ++i) {
                TOwnedImage good, bad;
                decoded += qv::ReadPngStream(qvtest::kRgbPng, good.data);
                qv::ReadPngStream(notAPicture, bad.data);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Every good decode must succeed even while other threads log failures, which gives 8 × 60 =
    // 480.
    EXPECT_EQ(decoded, 8 * 60);
    const auto messages = qv::ImageLibraryMessages();
    EXPECT_EQ(messages.size(), 256u); // 480 lines came; the list does not grow without end
    for (const std::string& line : messages)
        EXPECT_EQ(line.rfind("read_png: ", 0), 0u) << line;
}

} // namespace
