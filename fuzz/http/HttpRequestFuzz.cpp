// libFuzzer target for the command server's request parser: any bytes
// must give a clear result, never a crash, and the result must not depend
// on how the bytes arrived (the server parses again after every read).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/net/HttpRequestParser.h"

using namespace qv;

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    THttpRequest request;
    THeadResult r = ParseRequestHead(input, request);
    switch (r.Status) {
    case THeadStatus::Incomplete:
        // More bytes may still make a head, but never past the size limit.
        Check(size - std::min(size, input.find_first_not_of("\r\n")) < MaxRequestHeadSize);
        break;
    case THeadStatus::Error:
        Check(r.ErrorStatus >= 400 && r.ErrorStatus < 600 && !r.ErrorText.empty() && !r.KeepAlive);
        break;
    case THeadStatus::Complete: {
        Check(r.HeadSize <= size && r.HeadSize > 0);
        Check(!request.Method.empty() && !request.Path.empty());
        Check(r.BodySize <= MaxRequestBodySize);
        // The head alone parses to the same result; one byte less is not a head yet.
        THttpRequest again;
        THeadResult whole = ParseRequestHead(input.substr(0, r.HeadSize), again);
        Check(whole.Status == THeadStatus::Complete && whole.HeadSize == r.HeadSize);
        Check(again.Path == request.Path && again.Params == request.Params &&
              again.Headers == request.Headers);
        THeadResult shorter = ParseRequestHead(input.substr(0, r.HeadSize - 1), again);
        Check(shorter.Status == THeadStatus::Incomplete);
        break;
    }
    }
    std::string decoded;
    if (PercentDecode(input, false, decoded)) Check(decoded.size() <= size);
    std::vector<TNameValue> params;
    ParseQuery(input, params);
    return 0;
}
