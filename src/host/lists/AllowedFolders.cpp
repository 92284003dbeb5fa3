#include "host/lists/AllowedFolders.h"

#include "host/lists/BrowsePath.h"
#include "platform/DirectoryLister.h"

namespace qv {

TAllowedFolders::TAllowedFolders(IDirectoryLister& fileSystem, const TStringList& folders)
    : FFileSystem(fileSystem), FFolders(folders) {
    for (const std::string& folder : folders) {
        std::string resolved = FFileSystem.ResolvePath(folder);
        if (!resolved.empty()) FResolved.push_back(std::move(resolved));
    }
}

// Both tests are needed: the written path keeps ".." and the like from
// climbing out, the resolved one keeps links from leading out.
TPlace TAllowedFolders::PlaceOf(const std::string& path) const {
    if (!IsWithinFolders(path, FFolders)) return TPlace::Outside;
    const std::string resolved = FFileSystem.ResolvePath(path);
    if (resolved.empty()) return TPlace::Unreachable;
    return IsWithinFolders(resolved, FResolved) ? TPlace::Inside : TPlace::Outside;
}

} // namespace qv
