// Folder paths of the file browser. Paths use Windows spelling: a drive
// ("D:\TS") or a network share ("\\nas\rec"), separated by backslashes.
#pragma once

#include <string>
#include <string_view>

#include "base/CommaList.h"

namespace qv {

// An entry of the top level: the first ":" is its second character, or it
// begins with two backslashes.
bool IsFullFolderPath(std::string_view entry);

// Folders compared the way the file system does: "D:\TS\", "d:/ts" and
// "D:\TS" are one folder (trailing separators and ASCII letter case ignored).
bool SameFolder(std::string_view a, std::string_view b);

// Everything before the last backslash, keeping it only for a drive root
// ("D:\TS" -> "D:\", "D:\TS\sub" -> "D:\TS"); empty when there is none.
std::string ParentFolder(std::string_view folder);

// True when `folder` is one of `roots` or lies beneath one of them, reached
// by plain names only (no "." or ".." steps, no empty steps).
bool IsWithinFolders(std::string_view folder, const TStringList& roots);

// How an entry is sent to the phone: a network path "\\nas\rec" becomes
// "\:nas\rec", so that every top-level entry has ":" as its second character.
std::string ServedEntry(const std::string& entry);

} // namespace qv
