// One folder as the file browser serves it.
#pragma once

#include <string>

#include "base/CommaList.h"
#include "platform/TextCompare.h"

namespace qv {

class IDirectoryLister;
class TAllowedFolders;

// "/..", then every sub-folder as "/" and its name in listing order, then the
// ".ts" files (extension in any letter case; hidden files included, system
// files and devices not) sorted by `compare`. A link or junction is listed
// only when it leads inside `allowed`. A folder that cannot be listed gives
// "/.." alone.
TStringList ScanFolder(IDirectoryLister& lister, const std::string& folder,
                       const TTextCompare& compare, const TAllowedFolders& allowed);

} // namespace qv
