// Text conversion at the boundaries. Inside the program all text is UTF-8;
// Win32 wants UTF-16. The system's ANSI code page, in which files of TVTest
// and of our own settings are, is the platform's (platform/AnsiCodePage.h).
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Decodes the code point at utf8[i] and moves i past it; invalid input
// yields U+FFFD and skips its maximal invalid subsequence (at least one byte).
char32_t DecodeUtf8(std::string_view utf8, size_t& i);

// Appends the code point's UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t cp);

// Invalid UTF-8 becomes U+FFFD, one for each maximal invalid subsequence.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

#ifdef _WIN32
// Win32 W functions take wchar_t, which is UTF-16 on Windows.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
#endif

} // namespace qv
