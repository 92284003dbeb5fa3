/*
 * Reads channel-file lines as raw code-page bytes and converts lists of such pieces to UTF-8
 * separately. This lets callers cut lines and fields before any conversion.
 */
#include "catalogue/AnsiTextFile.h"

#include "base/TextConv.h"
#include "platform/AnsiCodePage.h"
#include "platform/File.h"

namespace qv {

TStringList ReadAnsiLines(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TStringList lines;
    size_t start = 0;
    // An empty file gives no lines; the loop ends at the last byte, so a final break adds no empty
    // line.
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // A CR directly followed by LF is one break, and a lone CR or LF ends a line too:
        // "a\r\n\r\nb" gives a, an empty line, and b.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

TStringList AnsiListToUtf8(const TStringList& items) {
    TStringList out;
    out.reserve(items.size());
    for (const std::string& item : items)
        out.push_back(AnsiToUtf8(item));
    return out;
}

} // namespace qv
