// One request of the phone and the reply the command handler fills in.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

using TNameValue = std::pair<std::string, std::string>;

class THttpRequest {
  public:
    std::string Method;             // "GET", "POST" or "HEAD"
    std::string Path;               // percent-decoded, without the query
    std::vector<TNameValue> Params; // decoded query parameters, in request order
    int VersionMinor = 1;           // HTTP/1.x
    std::vector<TNameValue> Headers;
    std::string Body;

    // The first parameter of that name, letter case ignored; null when absent.
    const std::string* Param(std::string_view name) const;
    const std::string* Header(std::string_view name) const;
};

class THttpResponse {
  public:
    int Status = 200;
    std::string ContentType = "text/plain";
    std::string Body; // text or bytes, sent as they are
    // Header fields sent after the standard ones; the phone's replies have none.
    std::vector<TNameValue> Headers;
};

} // namespace qv
