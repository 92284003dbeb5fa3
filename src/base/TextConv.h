// Text conversion at the boundaries. Inside the program all text is UTF-8;
// Win32 wants UTF-16, files of TVTest and of our own settings are in the
// system's ANSI code page (Shift-JIS, code page 932, on the target systems).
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

// ANSI code page text to UTF-8. Bytes the code page does not define become
// what the system makes of them; no error is raised.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to the ANSI code page. Every character the code page cannot hold
// becomes one '?' (as Windows' own conversion does, without "best fit"
// look-alikes); *lossy, when given, tells whether that happened.
std::string Utf8ToAnsi(std::string_view utf8, bool* lossy = nullptr);

// Native builds only: the iconv name of the code page that stands in for the
// system's ANSI code page (default "CP932"). Windows always uses CP_ACP.
void SetAnsiCodePage(const std::string& iconvName);

#ifdef _WIN32
// Win32 W functions take wchar_t, which is UTF-16 on Windows.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
#endif

} // namespace qv
