#include "host/lists/FolderScan.h"

#include <algorithm>

#include "base/Path.h"
#include "base/StrUtil.h"
#include "host/lists/AllowedFolders.h"
#include "platform/DirectoryLister.h"

namespace qv {

namespace {

bool IsSubFolder(const TDirEntry& e) {
    return (e.Attributes & FILE_ATTR_DIRECTORY) && e.Name != "." && e.Name != "..";
}

bool IsTsFile(const TDirEntry& e) {
    return !(e.Attributes & (FILE_ATTR_SYSTEM | FILE_ATTR_DIRECTORY | FILE_ATTR_DEVICE)) &&
           LowerAscii(ExtractFileExt(e.Name)) == ".ts";
}

} // namespace

TStringList ScanFolder(IDirectoryLister& lister, const std::string& folder,
                       const TTextCompare& compare, const TAllowedFolders& allowed) {
    TStringList listing{"/.."};
    // "*" and "*.*" match the same names on Windows, so one listing serves
    // both the folders and the files.
    std::vector<TDirEntry> entries;
    if (!lister.List(folder, "*", entries)) return listing;
    TStringList files;
    for (const TDirEntry& e : entries) {
        // Only links are followed: anything else lies where it is listed.
        if ((e.Attributes & FILE_ATTR_REPARSE_POINT) &&
            allowed.PlaceOf(JoinPath(folder, e.Name)) != TPlace::Inside)
            continue;
        if (IsSubFolder(e))
            listing.push_back("/" + e.Name);
        else if (IsTsFile(e))
            files.push_back(e.Name);
    }
    std::stable_sort(files.begin(), files.end(),
                     [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
    listing.insert(listing.end(), files.begin(), files.end());
    return listing;
}

} // namespace qv
