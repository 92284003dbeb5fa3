// The folders the file browser may show, checked where a path really leads:
// a symbolic link or junction inside an allowed folder is followed to its
// target, and a target outside every allowed folder is out of bounds.
#pragma once

#include <string>

#include "base/CommaList.h"

namespace qv {

class IDirectoryLister;

enum class TPlace {
    Inside,      // within an allowed folder, as written and where it leads
    Outside,     // beyond every allowed folder, as written or where it leads
    Unreachable, // written inside, but nothing can be opened there
};

class TAllowedFolders {
  public:
    // Resolves the allowed folders once, for the checks of one request.
    TAllowedFolders(IDirectoryLister& fileSystem, const TStringList& folders);

    TPlace PlaceOf(const std::string& path) const;

  private:
    IDirectoryLister& FFileSystem;
    TStringList FFolders;
    TStringList FResolved; // where the allowed folders lead; unreachable ones left out
};

} // namespace qv
