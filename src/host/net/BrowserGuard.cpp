#include "host/net/BrowserGuard.h"

#include "base/StrUtil.h"

namespace qv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (!IsDigit(c)) return false;
    return true;
}

// Four decimal parts of 0 to 255, as browsers write an IPv4 host.
bool IsIPv4Literal(std::string_view s) {
    for (int part = 0; part < 4; ++part) {
        size_t end = part < 3 ? s.find('.') : s.size();
        if (end == std::string_view::npos) return false;
        std::string_view digits = s.substr(0, end);
        if (digits.empty() || digits.size() > 3 || !AllDigits(digits)) return false;
        int value = 0;
        for (char c : digits)
            value = value * 10 + (c - '0');
        if (value > 255) return false;
        s.remove_prefix(part < 3 ? end + 1 : end);
    }
    return s.empty();
}

// The inside of "[...]": hex digits, colons and dots (an embedded IPv4 part),
// and a zone after "%". No DNS name can take this form.
bool IsIPv6Literal(std::string_view s) {
    if (s.find(':') == std::string_view::npos) return false;
    for (char c : s.substr(0, s.find('%'))) {
        bool hex = IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != ':' && c != '.') return false;
    }
    return true;
}

// The computer's name matches alone ("mypc") or with a domain suffix
// ("mypc.fritz.box"), never as a suffix of another name.
bool IsComputerName(std::string_view name, std::string_view computerName) {
    computerName = computerName.substr(0, computerName.find('.'));
    if (computerName.empty() || name.size() < computerName.size()) return false;
    if (!SameText(name.substr(0, computerName.size()), computerName)) return false;
    std::string_view rest = name.substr(computerName.size());
    return rest.empty() || (rest.size() > 1 && rest[0] == '.');
}

// Only the page itself ("same-origin") and the user ("none": typed, a
// bookmark) may send. "same-site" is no sign of the user either: browsers
// send it from another port of the same host, and a picture sent that way
// carries no "Origin".
const char* FetchSiteRefusal(const THttpRequest& request) {
    const std::string* field = request.Header("Sec-Fetch-Site");
    if (!field) return nullptr;
    std::string site = Trim(*field);
    if (SameText(site, "same-origin") || SameText(site, "none")) return nullptr;
    return SameText(site, "cross-site") ? "cross-site request" : "request from another site";
}

// An origin is this server exactly when it is "http://" and the Host field.
bool IsForeignOrigin(const THttpRequest& request) {
    const std::string* origin = request.Header("Origin");
    if (!origin) return false;
    const std::string* host = request.Header("Host");
    return !host || !SameText(Trim(*origin), "http://" + Trim(*host));
}

} // namespace

bool IsOwnHostField(std::string_view field, std::string_view computerName) {
    std::string_view host = field;
    std::string_view port;
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!IsIPv6Literal(host)) return false;
    } else {
        size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
        if (!host.empty() && host.back() == '.') host.remove_suffix(1); // "mypc." is "mypc"
        if (!IsIPv4Literal(host) && !SameText(host, "localhost") &&
            !IsComputerName(host, computerName))
            return false;
    }
    return port.empty() ||
           (port[0] == ':' && port.size() >= 2 && port.size() <= 6 && AllDigits(port.substr(1)));
}

const char* BrowserRequestRefusal(const THttpRequest& request, std::string_view computerName) {
    if (const char* refusal = FetchSiteRefusal(request)) return refusal;
    const std::string* host = request.Header("Host");
    if (host && !IsOwnHostField(Trim(*host), computerName)) return "unknown host name";
    if (IsForeignOrigin(request)) return "request from another site";
    return nullptr;
}

} // namespace qv
