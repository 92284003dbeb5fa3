// Small string helpers with the program's own rules for numbers and letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Blanks (space, tab and other control characters) trimmed at both ends.
std::string Trim(std::string_view s);

// Signed decimal: an optional sign and digits only, within int32. No blanks.
bool TryStrToInt(std::string_view s, int32_t& value);
int32_t StrToIntDef(std::string_view s, int32_t fallback);
// Throws EConvertError naming the text.
int32_t StrToInt(std::string_view s);

// Letter case ignored for ASCII letters (keys, file extensions, ".ts").
bool SameText(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view s);

} // namespace qv
