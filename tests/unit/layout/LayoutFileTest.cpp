/*
 * Tests how remocon.dat layouts are written and read. Buttons and layouts are written with
 * WriteButton and WriteLayout into a TByteWriter and parsed with ReadLayout from a TByteReader.
 * Files in a temporary directory go through SaveLayout, LoadLayout and LoadLayoutHeader. The
 * expected bytes come from the LayoutBytes.h helpers, so each test states the file field by field.
 * Failures are checked by exception type and by text naming the fault. The tests also check that a
 * failed save or load leaves the old file, or the process-wide LayoutHeader and ButtonList, as
 * they were.
 */
#include "layout/LayoutFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "base/Errors.h"
#include "layout/LayoutBytes.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

using namespace qv;
using namespace qvtest;

namespace {

// Serialises one button without a header, to compare with a single record's bytes.
std::string Written(const TButtonInfo& button) {
    TByteWriter w;
    WriteButton(w, button);
    return std::string(w.Data().begin(), w.Data().end());
}

std::unique_ptr<TButtonInfo> Caption(const std::string& text, int32_t size, int32_t command) {
    auto b = std::make_unique<TButtonInfo>();
    b->Text = text;
    b->Size = size;
    b->Command = command;
    return b;
}

// The picture bytes are copied into a vector that the button owns.
std::unique_ptr<TButtonInfo> Picture(const std::string& bytes, int32_t size, int32_t command) {
    auto b = std::make_unique<TButtonInfo>();
    b->PictureFile = std::make_unique<std::vector<uint8_t>>(bytes.begin(), bytes.end());
    b->Size = size;
    b->Command = command;
    return b;
}

// Parses into a fresh layout; any EReadError propagates to the caller.
TLayout Read(const std::string& bytes) {
    TByteReader r(bytes.data(), bytes.size());
    TLayout layout;
    ReadLayout(r, layout);
    return layout;
}

std::string PictureOf(const TButtonInfo& b) {
    return std::string(b.PictureFile->begin(), b.PictureFile->end());
}

// The message of the EReadError that reading `bytes` raises.
std::string ReadFailure(const std::string& bytes) {
    try {
        Read(bytes);
    } catch (const EReadError& e) {
        return e.what();
    }
    // A successful read returns this text, so the test's find fails and prints it.
    return "(no error)";
}

} // namespace

// 0 kind, length 3, "abc", size 0x28 = 40, command 0: 19 bytes.
TEST(LayoutFile, CaptionRecordIsNineteenBytes) {
    EXPECT_EQ(Written(*Caption("abc", 40, 0)),
              std::string("\0\0\0\0\3\0\0\0abc\x28\0\0\0\0\0\0\0", 19));
}

TEST(LayoutFile, EmptyCaptionIsStoredWithLengthZero) {
    EXPECT_EQ(Written(*Caption("", 30, 7)), std::string("\0\0\0\0\0\0\0\0\x1e\0\0\0\7\0\0\0", 16));
    // A caption length of zero or less reads as an empty caption.
    for (int32_t n : {0, -3}) {
        // A record with length n and no caption bytes after it; -3 must not be read as a length.
        std::string record;
        PutLE32(record, 0);
        PutLE32(record, static_cast<uint32_t>(n));
        PutLE32(record, 30);
        PutLE32(record, 7);
        TLayout layout = Read(HeaderBytes(SampleHeader(1)) + record);
        ASSERT_EQ(layout.Buttons.size(), 1u);
        EXPECT_EQ(layout.Buttons[0]->Text, "");
        EXPECT_FALSE(layout.Buttons[0]->IsPicture());
        EXPECT_EQ(layout.Buttons[0]->Size, 30);
        EXPECT_EQ(layout.Buttons[0]->Command, 7);
    }
}

TEST(LayoutFile, CaptionsAreStoredInTheAnsiCodePage) {
    // 録画 in code page 932.
    const std::string sjis = "\x98\x5E\x89\xE6";
    // The bytes expected here assume the ANSI code page is 932.
    EXPECT_EQ(Written(*Caption("録画", 40, 3)), CaptionRecord(sjis, 40, 3));
    TLayout layout = Read(HeaderBytes(SampleHeader(1)) + CaptionRecord(sjis, 40, 3));
    EXPECT_EQ(layout.Buttons[0]->Text, "録画");
}

TEST(LayoutFile, CaptionTheCodePageCannotHoldIsRefused) {
    TTempDir dir;
    const std::string path = dir.Write("remocon.dat", "old");
    TLayout layout;
    layout.Header = SampleHeader(1);
    layout.Buttons.push_back(Caption("Café", 40, 0));
    EXPECT_THROW(SaveLayout(path, layout), EConvertError);
    // The caption is converted before the file is replaced, so the refused save leaves "old".
    EXPECT_EQ(dir.Read("remocon.dat"), "old");
}

TEST(LayoutFile, ReadsEveryFieldOfHeaderAndRecords) {
    const std::string bytes = HeaderBytes(SampleHeader(2)) + CaptionRecord("Vol+", 55, 12) +
                              PictureRecord(std::string("\x89PNG\0\xff", 6), 100, 34);
    TLayout layout = Read(bytes);
    // The file's first 48 bytes are the header struct as held in memory.
    EXPECT_EQ(std::memcmp(&layout.Header, bytes.data(), 48), 0);
    ASSERT_EQ(layout.Buttons.size(), 2u);
    EXPECT_EQ(layout.Buttons[0]->Text, "Vol+");
    EXPECT_EQ(layout.Buttons[0]->Size, 55);
    EXPECT_EQ(layout.Buttons[0]->Command, 12);
    ASSERT_TRUE(layout.Buttons[1]->IsPicture());
    EXPECT_EQ(PictureOf(*layout.Buttons[1]), std::string("\x89PNG\0\xff", 6));
    EXPECT_EQ(layout.Buttons[1]->Text, "");
    EXPECT_EQ(layout.Buttons[1]->Size, 100);
    EXPECT_EQ(layout.Buttons[1]->Command, 34);
}

// Kinds 2 and -1 both read as pictures, not only 1.
TEST(LayoutFile, AnyNonZeroKindIsAPicture) {
    for (int32_t kind : {2, -1}) {
        TLayout layout = Read(HeaderBytes(SampleHeader(1)) + PictureRecord("xyz", 80, 5, kind));
        ASSERT_TRUE(layout.Buttons[0]->IsPicture()) << kind;
        EXPECT_EQ(PictureOf(*layout.Buttons[0]), "xyz");
    }
}

TEST(LayoutFile, PictureBytesSurviveSaveAndLoad) {
    TTempDir dir;
    std::string picture;
    // 3000 bytes spread over all byte values, including 0 and 0xFF.
    for (int i = 0; i < 3000; ++i)
        picture.push_back(static_cast<char>(i * 7 + (i >> 8)));
    TLayout saved;
    saved.Header = SampleHeader(2);
    saved.Buttons.push_back(Picture(picture, 100, 1));
    saved.Buttons.push_back(Caption("", 40, 2));
    SaveLayout(dir.Path("remocon.dat"), saved);

    TLayout loaded;
    LoadLayout(dir.Path("remocon.dat"), loaded);
    ASSERT_EQ(loaded.Buttons.size(), 2u);
    EXPECT_EQ(PictureOf(*loaded.Buttons[0]), picture);
    EXPECT_EQ(loaded.Buttons[1]->Text, "");
    EXPECT_EQ(std::memcmp(&loaded.Header, &saved.Header, 48), 0);
    // Saving what was loaded gives the same file again.
    TByteWriter again;
    WriteLayout(again, loaded);
    EXPECT_EQ(std::string(again.Data().begin(), again.Data().end()), dir.Read("remocon.dat"));
}

TEST(LayoutFile, EmptyLayoutIsTheHeaderAlone) {
    TTempDir dir;
    TLayout empty;
    empty.Header = SampleHeader(0);
    SaveLayout(dir.Path("remocon.dat"), empty);
    EXPECT_EQ(dir.Read("remocon.dat"), HeaderBytes(SampleHeader(0)));
    TLayout loaded;
    LoadLayout(dir.Path("remocon.dat"), loaded);
    EXPECT_TRUE(loaded.Buttons.empty());
}

// The header says 9, but WriteLayout writes the one button actually held.
TEST(LayoutFile, CountWrittenIsTheNumberOfButtons) {
    TLayout layout;
    layout.Header = SampleHeader(9);
    layout.Buttons.push_back(Caption("a", 40, 0));
    TByteWriter w;
    WriteLayout(w, layout);
    EXPECT_EQ(Read(std::string(w.Data().begin(), w.Data().end())).Header.ButtonCount, 1);
}

// Reading stops after ButtonCount records and does not look at what follows.
TEST(LayoutFile, TrailingBytesAreIgnored) {
    TLayout layout =
        Read(HeaderBytes(SampleHeader(1)) + CaptionRecord("a", 40, 0) + "trailing garbage");
    EXPECT_EQ(layout.Buttons.size(), 1u);
}

TEST(LayoutFile, ReadingReplacesTheButtonsHeld) {
    TLayout layout = Read(HeaderBytes(SampleHeader(3)) + CaptionRecord("a", 1, 0) +
                          CaptionRecord("b", 1, 0) + CaptionRecord("c", 1, 0));
    std::string second = HeaderBytes(SampleHeader(1)) + CaptionRecord("d", 1, 0);
    TByteReader r(second.data(), second.size());
    // Three buttons held, one read: exactly one remains.
    ReadLayout(r, layout);
    ASSERT_EQ(layout.Buttons.size(), 1u);
    EXPECT_EQ(layout.Buttons[0]->Text, "d");
}

TEST(LayoutFile, DamagedFilesGiveAnErrorNamingTheFault) {
    // A caption record claiming 1000 bytes with only 3 after it.
    std::string negativeCaption;
    PutLE32(negativeCaption, 0);
    PutLE32(negativeCaption, 1000);
    negativeCaption += "abc";
    struct TCase {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"short header", std::string(47, '\0'), "header needs 48 bytes; only 47"},
        {"fewer records than the count",
         HeaderBytes(SampleHeader(3)) + CaptionRecord("a", 1, 0) + CaptionRecord("b", 1, 0),
         "Button 3 of 3"},
        {"record cut short",
         HeaderBytes(SampleHeader(1)) + CaptionRecord("abc", 1, 0).substr(0, 14), "Button 1 of 1"},
        {"negative count", HeaderBytes(SampleHeader(-1)), "button count is negative"},
        {"picture longer than the file",
         HeaderBytes(SampleHeader(1)) + PictureRecord("xyz", 1, 0).substr(0, 4) +
             std::string("\xff\xff\xff\x7f", 4) + "xyz",
         "picture length is 2147483647 bytes; only 3"},
        {"negative picture length",
         HeaderBytes(SampleHeader(1)) + std::string("\1\0\0\0\xfe\xff\xff\xff", 8),
         "picture length is negative (-2)"},
        {"caption longer than the file", HeaderBytes(SampleHeader(1)) + negativeCaption,
         "caption length is 1000 bytes; only 3"},
    };
    // Each message must name the fault with its numbers, e.g. the 1-based record index "Button 3
    // of 3", or 0xFFFFFFFE read as -2.
    for (const TCase& c : cases) {
        const std::string message = ReadFailure(c.bytes);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
}

TEST(LayoutFile, ErrorsOfAFileNameIt) {
    TTempDir dir;
    const std::string path =
        dir.Write("remocon.dat", HeaderBytes(SampleHeader(2)) + CaptionRecord("a", 1, 0));
    TLayout layout;
    try {
        LoadLayout(path, layout);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        // LoadLayout puts the file's path into the message, ahead of the record fault.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Button 2 of 2"), std::string::npos) << e.what();
    }
    // A missing file throws EOpenError, not EReadError.
    EXPECT_THROW(LoadLayout(dir.Path("missing.dat"), layout), EOpenError);
}

TEST(LayoutFile, HeaderAloneIsReadAtStart) {
    TTempDir dir;
    // Damaged records do not matter to the header.
    const std::string path = dir.Write("remocon.dat", HeaderBytes(SampleHeader(5)) + "xx");
    // Only the header is read, so the bad "xx" record is never reached; 20 bytes are too few.
    TLayoutHeader h = LoadLayoutHeader(path);
    EXPECT_EQ(h.PowerOffAction, ActionHibernate);
    EXPECT_EQ(h.TimerAction, ActionSleep);
    EXPECT_EQ(h.ButtonHeight, 12.5f);

    dir.Write("short.dat", std::string(20, '\1'));
    try {
        LoadLayoutHeader(dir.Path("short.dat"));
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("short.dat"), std::string::npos) << e.what();
    }
    EXPECT_THROW(LoadLayoutHeader(dir.Path("missing.dat")), EOpenError);
}

// LoadLayout(path) fills the process-wide LayoutHeader and ButtonList, SaveLayout(path) writes
// them, and FreeLayout empties the list. The header is restored at the end for the tests that
// follow.
TEST(LayoutFile, EditorFormsUseTheProcessWideHeaderAndList) {
    TTempDir dir;
    const TLayoutHeader before = LayoutHeader.Get();
    const std::string path =
        dir.Write("remocon.dat", HeaderBytes(SampleHeader(1)) + CaptionRecord("a", 40, 3));
    LoadLayout(path);
    ASSERT_TRUE(ButtonList);
    ASSERT_EQ(ButtonList->size(), 1u);
    EXPECT_EQ(LayoutHeader.PowerOffAction(), ActionHibernate);

    // The editor changes a caption and the header and saves.
    (*ButtonList)[0]->Text = "b";
    TLayoutHeader edited = LayoutHeader.Get();
    edited.Columns = 6;
    LayoutHeader.Set(edited);
    SaveLayout(path);
    FreeLayout();
    EXPECT_FALSE(ButtonList);

    TLayout loaded;
    LoadLayout(path, loaded);
    EXPECT_EQ(loaded.Header.Columns, 6);
    EXPECT_EQ(loaded.Buttons[0]->Text, "b");

    // A file that cannot be read changes neither the header nor the list.
    dir.Write("bad.dat", HeaderBytes(SampleHeader(2)));
    // Header count 2 with no records fails to load, so the cleared list and the edited Columns
    // stay.
    EXPECT_THROW(LoadLayout(dir.Path("bad.dat")), EReadError);
    EXPECT_FALSE(ButtonList);
    EXPECT_EQ(LayoutHeader.Get().Columns, 6);
    LayoutHeader.Set(before);
}

#ifndef _WIN32
// A write that fails half-way (here: the file size limit, as a full disk
// would) leaves the old file as it was and no temporary file beside it.
TEST(LayoutFile, FailedSaveLeavesTheOldFile) {
    TTempDir dir;
    const std::string old = HeaderBytes(SampleHeader(0));
    const std::string path = dir.Write("remocon.dat", old);
    TLayout layout;
    layout.Header = SampleHeader(1);
    layout.Buttons.push_back(Picture(std::string(64 * 1024, 'p'), 100, 0));

    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process. The 16 KiB limit lies below the 64 KiB picture.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool threw = false;
    try {
        SaveLayout(path, layout);
    } catch (const EOpenError&) {
        threw = true;
    }
    // Limits and handler are restored before any check, so a failed expectation does not leave
    // them in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(dir.Read("remocon.dat"), old);
    // Only remocon.dat may remain: no temporary file from the failed save.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}
#endif
