/*
 * Compares, climbs and checks the file browser's folder paths by a normalised spelling.
 * IsWithinFolders rejects any descent through empty, "." or ".." steps.
 */
#include "host/lists/BrowsePath.h"

#include "base/Path.h"
#include "base/StrUtil.h"

namespace qv {

namespace {

// The comparable spelling: '/' as '\', no trailing separators, ASCII lower case.
std::string FolderKey(std::string_view folder) {
    std::string key = LowerAscii(folder);
    for (char& c : key)
        if (c == '/') c = '\\';
    // A drive root "D:\" becomes "d:", so a root and the folders beneath it still share a prefix.
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    return key;
}

bool IsPlainName(std::string_view step) {
    return !step.empty() && step != "." && step != "..";
}

bool HasOnlyPlainNames(std::string_view relative) {
    size_t start = 0;
    for (;;) {
        size_t end = relative.find('\\', start);
        // A doubled backslash gives an empty step, which fails. At the last step the count npos -
        // start takes the rest of the text.
        if (!IsPlainName(relative.substr(start, end - start))) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

} // namespace

bool IsFullFolderPath(std::string_view entry) {
    return entry.find(':') == 1 || entry.compare(0, 2, "\\\\") == 0;
}

bool SameFolder(std::string_view a, std::string_view b) {
    return FolderKey(a) == FolderKey(b);
}

std::string ParentFolder(std::string_view folder) {
    size_t cut = folder.find_last_of('\\');
    if (cut == std::string_view::npos) return {};
    std::string parent(folder.substr(0, cut));
    if (parent.size() == 2 && parent[1] == ':') parent += '\\';
    return parent;
}

bool IsWithinFolders(std::string_view folder, const TStringList& roots) {
    const std::string key = FolderKey(folder);
    for (const std::string& root : roots) {
        const std::string rootKey = FolderKey(root);
        // An empty root key would match every path, so it is skipped.
        if (rootKey.empty() || key.compare(0, rootKey.size(), rootKey) != 0) continue;
        if (key.size() == rootKey.size()) return true;
        // The root must end at a separator: root "d:\ts" does not cover "d:\tsx".
        if (key[rootKey.size()] == '\\' &&
            HasOnlyPlainNames(std::string_view(key).substr(rootKey.size() + 1)))
            return true;
    }
    return false;
}

std::string ServedEntry(const std::string& entry) {
    // Only the two leading backslashes are replaced.
    return entry.compare(0, 2, "\\\\") == 0 ? "\\:" + entry.substr(2) : entry;
}

} // namespace qv
