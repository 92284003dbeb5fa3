// The ANSI code page of native builds: iconv with a configurable code page.
#include "platform/AnsiCodePage.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

#include "base/Errors.h"
#include "base/TextConv.h"

namespace qv {

namespace {

std::mutex g_codePageLock;
std::string g_codePage = "CP932";

std::string CodePage() {
    std::lock_guard<std::mutex> lock(g_codePageLock);
    return g_codePage;
}

class TIconv {
  public:
    TIconv(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw EConvertError("The code page " + (to == "UTF-8" ? from : to) +
                                " is not available");
    }
    ~TIconv() { iconv_close(cd_); }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // Converts as much of [in, in+len) as it can; returns false when it
    // stopped at input it cannot convert (left in in/len).
    bool Convert(const char*& in, size_t& len, std::string& out) {
        char buf[256];
        while (len > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            char* src = const_cast<char*>(in);
            size_t r = iconv(cd_, &src, &len, &dst, &room);
            out.append(buf, dst - buf);
            in = src;
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        return true;
    }

  private:
    iconv_t cd_;
};

} // namespace

void SetAnsiCodePage(const std::string& iconvName) {
    std::lock_guard<std::mutex> lock(g_codePageLock);
    g_codePage = iconvName;
}

std::string AnsiToUtf8(std::string_view ansi) {
    TIconv conv("UTF-8", CodePage());
    std::string out;
    const char* in = ansi.data();
    size_t len = ansi.size();
    while (!conv.Convert(in, len, out)) {
        out += "\xEF\xBF\xBD"; // U+FFFD for a byte the code page does not define
        ++in, --len;
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, bool* lossy) {
    TIconv conv(CodePage(), "UTF-8");
    std::string out;
    bool lost = false;
    const char* in = utf8.data();
    size_t len = utf8.size();
    while (!conv.Convert(in, len, out)) {
        // Skip the one character the code page cannot hold.
        size_t pos = in - utf8.data();
        size_t next = pos;
        DecodeUtf8(utf8, next);
        out += '?';
        lost = true;
        in += next - pos, len -= next - pos;
    }
    if (lossy) *lossy = lost;
    return out;
}

} // namespace qv
