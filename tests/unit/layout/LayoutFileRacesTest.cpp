// remocon.dat as phones read it while the editor saves it, another program
// rewrites it in place, or it has grown beyond any layout.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "PeakMemory.h"
#include "TempDir.h"
#include "base/Errors.h"
#include "layout/LayoutBytes.h"
#include "layout/LayoutFile.h"
#include "platform/File.h"

using namespace qv;
using namespace qvtest;

namespace {

// A layout of one picture button whose bytes are all `fill`.
std::string LayoutOf(char fill, size_t pictureBytes) {
    return HeaderBytes(SampleHeader(1)) + PictureRecord(std::string(pictureBytes, fill), 100, 1);
}

// The fill of a layout read whole; 0 for bytes of two layouts mixed.
char FillOf(const TLayout& layout) {
    const std::vector<uint8_t>& picture = *layout.Buttons.at(0)->PictureFile;
    for (uint8_t b : picture)
        if (b != picture[0]) return 0;
    return char(picture[0]);
}

} // namespace

// Phones read the file all the time; a save replaces it meanwhile, and no
// save fails for it. Windows refuses to replace a file that a reader opened
// without delete sharing; Wine refuses while any reader has it open, so
// there the save waits for a moment between reads.
TEST(LayoutFileRaces, SavesSucceedWhilePhonesRead) {
    TTempDir dir;
    const std::string path = dir.Write("remocon.dat", LayoutOf('a', 1 << 20));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    std::vector<std::thread> phones;
    for (int i = 0; i < 4; ++i)
        phones.emplace_back([&] {
            while (!done) {
                TLayout layout;
                try {
                    LoadLayout(path, layout);
                    torn += FillOf(layout) == 0;
                } catch (const EReadError&) {
                    // A file saved a moment ago may still be settling:
                    // refused with the reason, never read half.
                }
                ++reads;
                // Four phones that ask five times a second each, more
                // than phones do: each asks as it shows the remote.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    int failed = 0;
    for (int save = 0; save < 12; ++save) {
        while (reads < 4 * (save + 1)) // every phone is reading by now
            std::this_thread::yield();
        const std::string bytes = LayoutOf(char('b' + save), 1 << 20);
        TByteReader r(bytes.data(), bytes.size());
        TLayout layout;
        ReadLayout(r, layout);
        try {
            SaveLayout(path, layout);
        } catch (const EOpenError& e) {
            ++failed;
            ADD_FAILURE() << e.what();
        }
    }
    done = true;
    for (auto& t : phones)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0);
    TLayout last;
    LoadLayout(path, last);
    EXPECT_EQ(FillOf(last), 'b' + 11);
}

// Another program rewrites the file in place, half at a time, in bursts:
// a read never gives a layout of two halves, not even one made while the
// file rests between the halves; it gives a whole one or says why not.
TEST(LayoutFileRaces, AFileRewrittenInPlaceIsNeverReadTorn) {
    TTempDir dir;
    const size_t bytes = 1 << 20;
    const std::string a = LayoutOf('a', bytes), b = LayoutOf('b', bytes);
    const std::string path = dir.Write("remocon.dat", a);
    std::atomic<bool> done{false};
    std::thread rewriter([&] {
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        for (int round = 0; !done; ++round) {
            const std::string& next = round % 2 ? a : b;
            for (size_t half = 0; half < 2; ++half) {
                std::fseek(f, long(half * next.size() / 2), SEEK_SET);
                std::fwrite(next.data() + half * next.size() / 2, 1, next.size() / 2, f);
                std::fflush(f);
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
            if (round % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::fclose(f);
    });
    int whole = 0, refused = 0, torn = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (std::chrono::steady_clock::now() < end) {
        try {
            TLayout layout;
            LoadLayout(path, layout);
            (FillOf(layout) ? whole : torn) += 1;
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find("changed while it was read"), std::string::npos)
                << e.what();
            ++refused;
        }
    }
    done = true;
    rewriter.join();
    EXPECT_EQ(torn, 0) << whole << " whole, " << refused << " refused";
    EXPECT_GT(whole, 0);
}

// A file larger than any layout is refused before it is read, with the reason.
TEST(LayoutFileRaces, AFileBeyondTheCapIsRefusedBeforeReading) {
    TTempDir dir;
    const std::string path = dir.Write("remocon.dat", HeaderBytes(SampleHeader(0)));
    std::filesystem::resize_file(std::filesystem::u8path(path), MaxReadFileBytes + 1);
    const int64_t before = PeakMemoryBytes();
    try {
        TLayout layout;
        LoadLayout(path, layout);
        ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(MaxReadFileBytes + 1) + " bytes"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_LT(PeakMemoryBytes() - before, int64_t(64) << 20);

    // At the cap it is read.
    std::filesystem::resize_file(std::filesystem::u8path(path), 1000);
    EXPECT_EQ(ReadFileBytes(path, 1000).size(), 1000u);
    EXPECT_THROW(ReadFileBytes(path, 999), EReadError);
}
