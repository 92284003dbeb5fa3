/*
 * Parses the head of an HTTP/1.x request from the bytes received so far. ParseRequestHead skips
 * leading blank lines and looks for the empty line that ends the head, reporting no result until
 * that line arrives or the size limit is passed. It then parses the request line, split into
 * method, version, a percent-decoded path and query parameters. After that come the header lines,
 * and last the framing headers, which give the body size and whether the connection stays open.
 * Every failure comes back as an Error result carrying the status and text to send. The body is
 * left to the caller, which reads HeadSize plus BodySize bytes.
 */
#include "host/net/HttpRequestParser.h"

#include "base/StrUtil.h"

namespace qv {

namespace {

// Token characters of header names and methods.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // Besides letters and digits, only these separators may appear in a method or header name; any
    // other character, such as a space or colon, makes IsToken fail.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsTokenChar(c)) return false;
    return true;
}

// Returns -1 for a non-hex character. The version check also uses this function, with a range of 0
// to 9, to accept decimal digits only.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

THeadResult Fail(int status, std::string text) {
    THeadResult r;
    r.Status = THeadStatus::Error;
    r.ErrorStatus = status;
    r.ErrorText = std::move(text);
    // An error result never keeps the connection open.
    r.KeepAlive = false;
    return r;
}

// The end of the head: the first empty line (CRLF CRLF, or bare LFs from
// hand-typed requests). npos while it has not arrived.
size_t FindHeadEnd(std::string_view data, size_t& terminatorSize) {
    // Each newline is tested as the end of a line that is followed by an empty line. For "GET /
    // HTTP/1.1\r\n\r\n", the newline at index 15 is followed by "\r\n", so terminatorSize is 2 and
    // the function returns 16, the length of the request line with its CRLF. For "a\n\n" it
    // returns 2 with terminatorSize 1. A trailing "\n\r" stays npos until more bytes arrive.
    for (size_t i = data.find('\n'); i != std::string_view::npos; i = data.find('\n', i + 1)) {
        size_t next = i + 1;
        if (next < data.size() && data[next] == '\r') ++next;
        if (next < data.size() && data[next] == '\n') {
            terminatorSize = next + 1 - (i + 1);
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::string_view StripCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool HasControlChars(std::string_view s) {
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // Tab is allowed inside a value; other C0 controls and DEL are refused, so a stray CR or
        // NUL is never stored in a header value.
        if ((u < 0x20 && c != '\t') || u == 0x7F) return true;
    }
    return false;
}

// "/path?query" from an origin-form or absolute-form target.
bool SplitTarget(std::string_view target, std::string_view& path, std::string_view& query) {
    if (target.empty()) return false;
    // Spaces, control characters and DEL are refused anywhere in the target; bytes at or above
    // 0x80 pass.
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    if (target.front() != '/') {
        size_t scheme = target.find("://");
        if (scheme == std::string_view::npos || !(SameText(target.substr(0, scheme), "http") ||
                                                  SameText(target.substr(0, scheme), "https")))
            return false;
        size_t slash = target.find('/', scheme + 3);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    // Any fragment is dropped before the query is split off.
    target = target.substr(0, target.find('#'));
    size_t q = target.find('?');
    path = target.substr(0, q);
    // Without a '?' the query is empty, so "/a" and "/a?" both give no parameters.
    query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    return true;
}

THeadResult ParseRequestLine(std::string_view line, THttpRequest& request) {
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // The line must hold exactly two spaces. A doubled separator, as in "GET  / HTTP/1.1", shows
    // up as a third space and fails.
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return Fail(400, "Bad Request: malformed request line");
    std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    if (!IsToken(method)) return Fail(400, "Bad Request: malformed method");
    // The version must read "HTTP/d.d" with decimal digits, 8 characters in all.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
        HexValue(version[5]) < 0 || HexValue(version[5]) > 9 || HexValue(version[7]) < 0 ||
        HexValue(version[7]) > 9)
        return Fail(400, "Bad Request: malformed HTTP version");
    // A well-formed version with a major number other than 1 gets 505 rather than 400; any minor
    // number is accepted and stored.
    if (version[5] != '1') return Fail(505, "HTTP Version Not Supported");
    request.VersionMinor = version[7] - '0';
    request.Method.assign(method);

    std::string_view path, query;
    if (!SplitTarget(target, path, query))
        return Fail(400, "Bad Request: malformed request target");
    // The path keeps '+' as it is, while query parameters turn '+' into a space.
    if (!PercentDecode(path, false, request.Path) || !ParseQuery(query, request.Params))
        return Fail(400, "Bad Request: malformed percent escape");
    return THeadResult{};
}

// Content-Length, Transfer-Encoding and Connection decide how the request
// ends and whether the connection stays open.
THeadResult CheckFraming(const THttpRequest& request) {
    THeadResult r;
    // HTTP/1.0 closes after the reply by default and 1.1 or later keeps the connection open,
    // unless a Connection field says otherwise.
    r.KeepAlive = request.VersionMinor >= 1;
    bool haveLength = false;
    for (const auto& [name, value] : request.Headers) {
        if (SameText(name, "Transfer-Encoding"))
            return Fail(501, "Not Implemented: request bodies with a transfer coding");
        if (SameText(name, "Content-Length")) {
            int32_t n;
            // A leading sign is refused even when the text converts.
            if (!TryStrToInt(value, n) || n < 0 || value[0] == '+' || value[0] == '-')
                return Fail(400, "Bad Request: malformed Content-Length");
            // Repeated Content-Length fields must agree; "5" sent twice passes, while "5" and "6"
            // fail.
            if (haveLength && static_cast<size_t>(n) != r.BodySize)
                return Fail(400, "Bad Request: conflicting Content-Length");
            if (static_cast<size_t>(n) > MaxRequestBodySize) return Fail(413, "Payload Too Large");
            haveLength = true;
            r.BodySize = static_cast<size_t>(n);
        }
        if (SameText(name, "Connection")) {
            std::string tokens = LowerAscii(value);
            // This is a substring test, so "keep-alive, close" closes the connection. A later
            // Connection field that names either token overrides an earlier one.
            if (tokens.find("close") != std::string::npos)
                r.KeepAlive = false;
            else if (tokens.find("keep-alive") != std::string::npos)
                r.KeepAlive = true;
        }
    }
    return r;
}

} // namespace

bool PercentDecode(std::string_view text, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A '%' needs two more characters, so "%4" at the end fails while "%41" gives 'A'.
            if (i + 2 >= text.size()) return false;
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(plusIsSpace && c == '+' ? ' ' : c);
        }
    }
    return true;
}

bool ParseQuery(std::string_view query, std::vector<TNameValue>& params) {
    params.clear();
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty pairs, as in "a&&b" or after a trailing '&', are skipped.
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        TNameValue nv;
        if (!PercentDecode(pair.substr(0, eq), true, nv.first)) return false;
        // A pair without '=' gives an empty value, and "=x" gives an empty name.
        if (eq != std::string_view::npos && !PercentDecode(pair.substr(eq + 1), true, nv.second))
            return false;
        params.push_back(std::move(nv));
    }
    return true;
}

THeadResult ParseRequestHead(std::string_view data, THttpRequest& request) {
    // Blank lines before a request are tolerated, as clients may send them
    // after a body.
    size_t skipped = 0;
    while (skipped < data.size() && (data[skipped] == '\r' || data[skipped] == '\n'))
        ++skipped;
    // A run of blank lines alone that passes the limit gets 431 at once instead of waiting for
    // more data.
    if (skipped > MaxRequestHeadSize) return Fail(431, "Request Header Fields Too Large");

    size_t terminator = 0;
    size_t end = FindHeadEnd(data.substr(skipped), terminator);
    // With no head end yet and fewer than the limit received after the blank lines, the default
    // result tells the caller to read more. A head that is found but too long, or the limit
    // reached with no end, gets 431.
    if (end == std::string_view::npos || end + terminator > MaxRequestHeadSize) {
        if (data.size() - skipped >= MaxRequestHeadSize || end != std::string_view::npos)
            return Fail(431, "Request Header Fields Too Large");
        return THeadResult{};
    }
    std::string_view head = data.substr(skipped, end);

    // The request is reset, so nothing from an earlier parse into the same object survives.
    request = THttpRequest();
    size_t lineEnd = head.find('\n');
    // The head always ends with '\n', so lineEnd and every later find of a newline inside the head
    // are never npos.
    THeadResult r = ParseRequestLine(StripCr(head.substr(0, lineEnd)), request);
    if (r.Status == THeadStatus::Error) return r;

    for (size_t pos = lineEnd + 1; pos < head.size();) {
        size_t nl = head.find('\n', pos);
        std::string_view line = StripCr(head.substr(pos, nl - pos));
        pos = nl + 1;
        if (line.empty()) continue;
        // Folded continuation lines are refused rather than joined to the field above.
        if (line.front() == ' ' || line.front() == '\t')
            return Fail(400, "Bad Request: folded header line");
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
            return Fail(400, "Bad Request: malformed header line");
        // Only the value is trimmed. The name is kept as sent and later matched without regard to
        // letter case.
        std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (HasControlChars(value)) return Fail(400, "Bad Request: control character in a header");
        request.Headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }

    r = CheckFraming(request);
    if (r.Status == THeadStatus::Error) return r;
    r.Status = THeadStatus::Complete;
    // HeadSize counts the skipped blank lines and the terminator. For "\r\nGET / HTTP/1.1\r\n\r\n"
    // that is 2 + 16 + 2 = 20, so the caller's erase stops exactly where the body starts.
    r.HeadSize = skipped + end + terminator;
    return r;
}

} // namespace qv
