// Reading the head of an HTTP/1.x request: the request line, the headers,
// and the decoded path and query. Pure functions over bytes, so the parser
// can be fuzzed and tested without sockets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/net/HttpRequest.h"

namespace qv {

constexpr size_t MaxRequestHeadSize = 16384;
// The phone sends no bodies; a POST may carry a small form, nothing more.
constexpr size_t MaxRequestBodySize = 65536;

enum class THeadStatus { Incomplete, Complete, Error };

struct THeadResult {
    THeadStatus Status = THeadStatus::Incomplete;
    size_t HeadSize = 0; // bytes of the head, blank line included
    size_t BodySize = 0; // from Content-Length
    bool KeepAlive = true;
    int ErrorStatus = 0; // 400, 413, 431, 501 or 505 when Status is Error
    std::string ErrorText;
};

// Looks at the bytes received so far. Incomplete: the head has not ended yet
// (and is still within MaxRequestHeadSize). Complete: `request` holds method,
// path, parameters, version and headers; the body follows the head.
THeadResult ParseRequestHead(std::string_view data, THttpRequest& request);

// %XX sequences decoded (and '+' as a blank where plusIsSpace). False for a
// '%' not followed by two hexadecimal digits.
bool PercentDecode(std::string_view text, bool plusIsSpace, std::string& out);

// "a=1&b=&c" into name/value pairs, decoded. False for a bad escape.
bool ParseQuery(std::string_view query, std::vector<TNameValue>& params);

} // namespace qv
