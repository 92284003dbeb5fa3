// The ANSI code page on Windows: the system's own (CP_ACP).
#include "platform/AnsiCodePage.h"

#include <windows.h>

#include "base/TextConv.h"

namespace qv {

void SetAnsiCodePage(const std::string&) {}

std::string AnsiToUtf8(std::string_view ansi) {
    if (ansi.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(), n);
    return Narrow(w);
}

namespace {
// Converts UTF-16 to CP_ACP without best-fit look-alikes; true when every
// character was representable.
bool ToAcp(const std::wstring& w, std::string& out) {
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()),
                                nullptr, 0, nullptr, &usedDefault);
    out.assign(n, '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()),
                        out.data(), n, nullptr, &usedDefault);
    return !usedDefault;
}
} // namespace

std::string Utf8ToAnsi(std::string_view utf8, bool* lossy) {
    std::string out;
    bool exact = utf8.empty() || ToAcp(Widen(utf8), out);
    if (!exact) {
        // Again one character at a time, so that a character outside the
        // code page (a surrogate pair included) becomes exactly one '?'.
        out.clear();
        for (size_t i = 0; i < utf8.size();) {
            size_t start = i;
            DecodeUtf8(utf8, i);
            std::string piece;
            out += ToAcp(Widen(utf8.substr(start, i - start)), piece) ? piece : std::string("?");
        }
    }
    if (lossy) *lossy = !exact;
    return out;
}

} // namespace qv
