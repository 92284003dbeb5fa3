// Text files of other programs that are written in the system's ANSI code
// page (TVTest's channel files).
#pragma once

#include <string>

#include "base/CommaList.h"

namespace qv {

// The lines of the file, converted to UTF-8. Lines end at CR LF, LF or CR; a
// final line break does not start another line. Throws EOpenError/EReadError.
TStringList ReadAnsiTextLines(const std::string& path);

} // namespace qv
