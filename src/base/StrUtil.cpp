/*
 * String helpers that only know ASCII. Blanks are the bytes up to the space, and case folding maps
 * only A to Z, so the bytes of multi-byte characters pass through unchanged. StrToIntDef and
 * StrToInt both rest on TryStrToInt and differ only in what they do on failure.
 */
#include "base/StrUtil.h"

#include "base/Errors.h"

namespace qv {

namespace {
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

bool TryStrToInt(std::string_view s, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    // A sign alone, or empty text, fails at the next check.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // The running value may reach one past INT32_MAX so that "-2147483648" can be read;
        // stopping here also keeps a long run of digits from overflowing the int64.
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    // 2147483648 passes only with a minus sign; "+2147483648" fails here.
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToIntDef(std::string_view s, int32_t fallback) {
    int32_t v;
    return TryStrToInt(s, v) ? v : fallback;
}

int32_t StrToInt(std::string_view s) {
    int32_t v;
    if (!TryStrToInt(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = LowerChar(c);
    return out;
}

} // namespace qv
