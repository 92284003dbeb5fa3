/*
 * Converts a text file's bytes to UTF-8 and back, choosing the encoding by a leading byte-order
 * mark. Decoding checks that the bytes after a mark are valid in that encoding and throws
 * EReadError when they are not. EncodeTextFile puts the mark back in front of the converted text,
 * except for the ANSI code page, which has no mark.
 */
#include "settings/TextFileEncoding.h"

#include "base/Errors.h"
#include "base/TextConv.h"
#include "platform/AnsiCodePage.h"

namespace qv {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

bool StartsWith(std::string_view bytes, std::string_view mark) {
    // substr stops at the end of the input, so input shorter than the mark simply does not match.
    return bytes.substr(0, mark.size()) == mark;
}

bool IsValidUtf8(std::string_view text) {
    // The loop relies on DecodeUtf8 moving i past the sequence it has read.
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        // U+FFFD is also what invalid input decodes to: only its own three bytes are valid.
        if (DecodeUtf8(text, i) == 0xFFFD && text.substr(start, i - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) throw EReadError("The UTF-16 text ends in half a character.");
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        // For example, the bytes 41 00 give the unit 0x0041 in little-endian order and 0x4100 in
        // big-endian order.
        units[i] = static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return units;
}

bool HasUnpairedSurrogate(std::u16string_view units) {
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A low surrogate is valid only straight after a high one, and the ++i below steps past
        // such a pair; D83D DE00 passes, while D83D at the end or before 0041 fails.
        if (u >= 0xDC00 && u <= 0xDFFF) return true;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return true;
            ++i;
        }
    }
    return false;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units = Utf16Units(bytes, bigEndian);
    if (HasUnpairedSurrogate(units))
        throw EReadError("The UTF-16 text holds an invalid character.");
    return Utf16ToUtf8(units);
}

std::string EncodeUtf16(std::string_view utf8, bool bigEndian) {
    std::string out(bigEndian ? Utf16BEMark : Utf16LEMark);
    for (char16_t u : Utf8ToUtf16(utf8)) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

} // namespace

TDecodedText DecodeTextFile(std::string_view bytes) {
    // The mark is removed before decoding and is not part of Utf8; EncodeTextFile adds it again
    // when saving.
    if (StartsWith(bytes, Utf8Mark)) {
        std::string_view text = bytes.substr(Utf8Mark.size());
        if (!IsValidUtf8(text)) throw EReadError("The UTF-8 text holds bytes that are no UTF-8.");
        return {std::string(text), TTextEncoding::Utf8Bom};
    }
    if (StartsWith(bytes, Utf16LEMark))
        return {DecodeUtf16(bytes.substr(Utf16LEMark.size()), false), TTextEncoding::Utf16LE};
    if (StartsWith(bytes, Utf16BEMark))
        return {DecodeUtf16(bytes.substr(Utf16BEMark.size()), true), TTextEncoding::Utf16BE};
    if (bytes.find('\0') != std::string_view::npos)
        throw EReadError("The file holds NUL bytes: it is no text in the ANSI code page "
                         "(UTF-16 needs its byte-order mark).");
    return {AnsiToUtf8(bytes), TTextEncoding::Ansi};
}

std::string EncodeTextFile(std::string_view utf8, TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::Utf8Bom:
        return std::string(Utf8Mark) + std::string(utf8);
    case TTextEncoding::Utf16LE:
        return EncodeUtf16(utf8, false);
    case TTextEncoding::Utf16BE:
        return EncodeUtf16(utf8, true);
    case TTextEncoding::Ansi:
        // Ansi leaves the switch and reaches the final return, and so does any value outside the
        // enumeration.
        break;
    }
    return Utf8ToAnsi(utf8);
}

} // namespace qv
