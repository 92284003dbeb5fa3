// The system's ANSI code page (Shift-JIS, code page 932, on the target
// systems), in which files of TVTest and of our own settings are: Windows
// converts with its own code page (CP_ACP), native builds with iconv.
#pragma once

#include <string>
#include <string_view>

namespace qv {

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

} // namespace qv
