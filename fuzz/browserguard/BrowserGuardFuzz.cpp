// libFuzzer target for the browser guard's header rules. The input is a
// computer name (up to the first newline) and a request head; every head the
// parser takes gets an answer, never a crash, and the answer keeps the
// guard's promises:
//   - it is the same when asked again, and when the Host field's letter case
//     changes (host names and address literals ignore case);
//   - a request the browser marks cross-site is always refused;
//   - an Origin that is not this server as the Host names it is refused;
//   - the phone app's form of request (an IPv4 Host, with or without a port,
//     and no Origin or Sec-Fetch-Site) always passes.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/StrUtil.h"
#include "host/net/BrowserGuard.h"
#include "host/net/HttpRequestParser.h"

using namespace qv;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::string WithCase(std::string text, bool upper) {
    for (char& c : text)
        c = char(upper ? std::toupper(static_cast<unsigned char>(c))
                       : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void SetHeader(THttpRequest& request, const std::string& name, const std::string& value) {
    for (TNameValue& h : request.Headers)
        if (SameText(h.first, name)) h.second = value;
}

// An IPv4 address and maybe a port from four bytes of the input.
std::string AppHost(const uint8_t* data, size_t size) {
    uint8_t b[6] = {};
    std::memcpy(b, data, std::min<size_t>(size, 6));
    std::string host = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." +
                       std::to_string(b[2]) + "." + std::to_string(b[3]);
    if (b[4] & 1) host += ":" + std::to_string(1 + (b[4] << 8 | b[5]) % 65535);
    return host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string_view computerName =
        newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
    const std::string_view head =
        newline == std::string_view::npos ? input : input.substr(newline + 1);

    // The host-field rule alone, on any text.
    const bool own = IsOwnHostField(head, computerName);
    Check(IsOwnHostField(head, computerName) == own);
    Check(IsOwnHostField(WithCase(std::string(head), true), computerName) == own);
    Check(IsOwnHostField(WithCase(std::string(head), false), computerName) == own);

    THttpRequest request;
    if (ParseRequestHead(head, request).Status != THeadStatus::Complete) {
        // The phone app's request: nothing but an address literal as Host.
        THttpRequest app;
        app.Method = "GET";
        app.Path = "/GetRemoconData";
        app.Headers.push_back({"Host", AppHost(data, size)});
        Check(BrowserRequestRefusal(app, computerName) == nullptr);
        return 0;
    }
    const char* refusal = BrowserRequestRefusal(request, computerName);
    Check(refusal == nullptr || *refusal != '\0');
    Check(BrowserRequestRefusal(request, computerName) == refusal);

    const std::string* host = request.Header("Host");
    if (host) {
        THttpRequest cased = request;
        SetHeader(cased, "Host", WithCase(*host, true));
        // An Origin compares with the Host as sent, so only a request
        // without one keeps its answer under the case change.
        if (!request.Header("Origin"))
            Check((BrowserRequestRefusal(cased, computerName) == nullptr) == (refusal == nullptr));
    }
    if (const std::string* site = request.Header("Sec-Fetch-Site"))
        if (SameText(Trim(*site), "cross-site")) Check(refusal != nullptr);
    if (const std::string* origin = request.Header("Origin"))
        if (!host || !SameText(Trim(*origin), "http://" + Trim(*host))) Check(refusal != nullptr);
    return 0;
}
