// The file-drop record posted to TVTest with WM_DROPFILES: a 20-byte header
// (offset of the names, drop point 50,50 in client coordinates, the kind of
// names), the path with its NUL, and a final NUL ending the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The path (UTF-8) is written in the ANSI code page, L + 22 bytes for a
// path of L bytes. A path that the code page cannot hold is written as
// UTF-16 instead (the record's wide form), so TVTest opens the right file
// rather than a name full of '?'.
std::vector<uint8_t> BuildFileDropRecord(const std::string& path);

} // namespace qv
