// Text files of other programs that are written in the system's ANSI code
// page (TVTest's channel files).
#pragma once

#include <string>

#include "base/CommaList.h"

namespace qv {

// The lines of the file as its bytes, not converted. Lines end at CR LF, LF
// or CR; a final line break does not start another line. CR and LF are never
// part of a Shift-JIS character, so the bytes are cut first and converted
// piece by piece afterwards: converted as a whole, a stray lead byte would
// swallow the line break after it. Throws EOpenError/EReadError.
TStringList ReadAnsiLines(const std::string& path);

// Each item converted from the ANSI code page to UTF-8.
TStringList AnsiListToUtf8(const TStringList& items);

} // namespace qv
