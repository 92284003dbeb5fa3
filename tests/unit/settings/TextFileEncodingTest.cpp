#include <gtest/gtest.h>

#include "base/Errors.h"
#include "settings/TextFileEncoding.h"

using namespace qv;

namespace {

// The bytes of a literal, NULs included.
template <size_t N> std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

struct TEncodingCase {
    const char* Name;
    std::string Bytes;
    TTextEncoding Encoding;
};

// "[System]\r\nDir=D:\録画" as each encoding writes it.
const std::string Text = "[System]\r\nDir=D:\\録画";
const TEncodingCase Cases[] = {
    {"ansi", "[System]\r\nDir=D:\\\x98\x5E\x89\xE6", TTextEncoding::Ansi},
    {"utf8", "\xEF\xBB\xBF[System]\r\nDir=D:\\\xE9\x8C\xB2\xE7\x94\xBB", TTextEncoding::Utf8Bom},
    {"utf16le",
     Bytes("\xFF\xFE[\0S\0y\0s\0t\0e\0m\0]\0\r\0\n\0D\0i\0r\0=\0D\0:\0\\\0\x32\x93\x3B\x75"),
     TTextEncoding::Utf16LE},
    {"utf16be",
     Bytes("\xFE\xFF\0[\0S\0y\0s\0t\0e\0m\0]\0\r\0\n\0D\0i\0r\0=\0D\0:\0\\\x93\x32\x75\x3B"),
     TTextEncoding::Utf16BE},
};

} // namespace

TEST(TextFileEncoding, ReadsEachEncodingByItsMarkAndWritesItBackByteForByte) {
    for (const TEncodingCase& c : Cases) {
        TDecodedText decoded = DecodeTextFile(c.Bytes);
        EXPECT_EQ(decoded.Utf8, Text) << c.Name;
        EXPECT_EQ(decoded.Encoding, c.Encoding) << c.Name;
        EXPECT_EQ(EncodeTextFile(decoded.Utf8, decoded.Encoding), c.Bytes) << c.Name;
    }
}

TEST(TextFileEncoding, CharactersBeyondTheBasicPlaneSurviveUtf16) {
    const std::string text = "\xF0\x9F\x93\xBA TV"; // U+1F4FA
    for (TTextEncoding e : {TTextEncoding::Utf8Bom, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE})
        EXPECT_EQ(DecodeTextFile(EncodeTextFile(text, e)).Utf8, text);
}

TEST(TextFileEncoding, AMarkAloneIsAnEmptyText) {
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF").Utf8, "");
    EXPECT_EQ(DecodeTextFile("\xFF\xFE").Encoding, TTextEncoding::Utf16LE);
    EXPECT_EQ(DecodeTextFile("").Encoding, TTextEncoding::Ansi);
}

TEST(TextFileEncoding, BytesThatAreNoTextInTheirEncodingAreRefused) {
    const std::string refused[] = {
        "\xEF\xBB\xBF[System]\r\nDir=\xFF\r\n", // invalid UTF-8 after the mark
        "\xEF\xBB\xBF\xEF\xBF",                 // UTF-8 cut inside a character
        Bytes("\xFF\xFE[\0S"),                  // half a UTF-16 unit at the end
        Bytes("\xFF\xFE\x00\xD8[\0"),           // lone high surrogate
        Bytes("\xFE\xFF\xDC\x00"),              // lone low surrogate
        Bytes("[\0S\0y\0s\0t\0e\0m\0]\0"),      // UTF-16 without its mark
        Bytes("[System]\r\nPort=1\0\r\n"),      // a NUL in an ANSI file
    };
    for (const std::string& bytes : refused)
        EXPECT_THROW(DecodeTextFile(bytes), EReadError) << bytes;
    // A real U+FFFD is text.
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF\xEF\xBF\xBD").Utf8, "\xEF\xBF\xBD");
}
