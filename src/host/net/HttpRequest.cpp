/*
 * Looks up query parameters and header fields by name, ignoring letter case, and returns a pointer
 * to the first match's value, or null when none matches.
 */
#include "host/net/HttpRequest.h"

#include "base/StrUtil.h"

namespace qv {

namespace {
const std::string* FindFirst(const std::vector<TNameValue>& list, std::string_view name) {
    for (const auto& nv : list)
        if (SameText(nv.first, name)) return &nv.second;
    return nullptr;
}
} // namespace

const std::string* THttpRequest::Param(std::string_view name) const {
    return FindFirst(Params, name);
}
const std::string* THttpRequest::Header(std::string_view name) const {
    return FindFirst(Headers, name);
}

} // namespace qv
