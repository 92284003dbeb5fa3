// Windows path rules on UTF-8 strings: both '\' and '/' separate folders.
#pragma once

#include <string>
#include <string_view>

namespace qv {

bool IsPathDelimiter(char c);
// Everything up to the last separator, without it ("C:\a\b.dll" -> "C:\a").
std::string ExtractFileDir(std::string_view path);
// The part after the last separator ("C:\a\b.dll" -> "b.dll").
std::string ExtractFileName(std::string_view path);
// The extension from the last '.' of the file name, dot included; empty when none.
std::string ExtractFileExt(std::string_view path);
// The extension replaced, or appended when the name has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// Joins a folder and a name with one '\' between them.
std::string JoinPath(std::string_view dir, std::string_view name);

} // namespace qv
