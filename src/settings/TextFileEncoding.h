// The encodings a text file of ours may come in. Settings files are kept in
// the ANSI code page, but an editor may save them as UTF-8 with a byte-order
// mark or as UTF-16: such a file is read by its mark and written back the
// same way, so that neither the settings nor the user's choice are lost.
#pragma once

#include <string>
#include <string_view>

namespace qv {

enum class TTextEncoding {
    Ansi,    // no byte-order mark: the system's ANSI code page
    Utf8Bom, // EF BB BF
    Utf16LE, // FF FE
    Utf16BE, // FE FF
};

struct TDecodedText {
    std::string Utf8;
    TTextEncoding Encoding = TTextEncoding::Ansi;
};

// The file's text by its byte-order mark. Throws EReadError when the bytes
// are not text in that encoding: invalid UTF-8 or UTF-16 after a mark, or a
// NUL byte in a file without one (UTF-16 saved without its mark, or no text
// at all), since writing such a file back would destroy it.
TDecodedText DecodeTextFile(std::string_view bytes);

// The bytes of a file in that encoding, with its byte-order mark.
std::string EncodeTextFile(std::string_view utf8, TTextEncoding encoding);

} // namespace qv
