#include "catalogue/AnsiTextFile.h"

#include "base/TextConv.h"
#include "platform/File.h"

namespace qv {

TStringList ReadAnsiTextLines(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // CR and LF never occur inside a Shift-JIS character, so converting the
    // whole text first and cutting afterwards is safe.
    const std::string text =
        AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    TStringList lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

} // namespace qv
