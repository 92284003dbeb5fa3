/*
 * Cuts UTF-8 paths around the point where the file name begins. NameStart finds that point after
 * the last '\', '/' or drive colon, and the other functions take the parts before and after it.
 */
#include "base/Path.h"

namespace qv {

bool IsPathDelimiter(char c) {
    return c == '\\' || c == '/';
}

namespace {
size_t NameStart(std::string_view path) {
    size_t i = path.size();
    // A colon also ends the folder part: "C:a.txt" has the name "a.txt" and the folder "C:".
    while (i > 0 && !IsPathDelimiter(path[i - 1]) && path[i - 1] != ':')
        --i;
    return i;
}
} // namespace

std::string ExtractFileDir(std::string_view path) {
    size_t start = NameStart(path);
    // Only the separator in front of the name is dropped: "C:\a.txt" gives "C:".
    if (start > 0 && IsPathDelimiter(path[start - 1])) --start;
    return std::string(path.substr(0, start));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
    size_t start = NameStart(path);
    size_t dot = path.rfind('.');
    // A dot before the start of the name belongs to a folder, so "C:\v1.2\file" has no extension.
    if (dot == std::string_view::npos || dot < start) return {};
    return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    size_t cut = path.size() - ExtractFileExt(path).size();
    return std::string(path.substr(0, cut)) + std::string(ext);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    // An empty folder gets no separator, so JoinPath("", "x") gives "x".
    if (!out.empty() && !IsPathDelimiter(out.back())) out += '\\';
    return out + std::string(name);
}

} // namespace qv
