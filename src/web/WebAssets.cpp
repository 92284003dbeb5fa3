/*
 * Serves the browser remote's built-in files. IsWebPath claims the request path, FindWebAsset maps
 * it to a file name and finds that name in the generated table, and WebContentType picks the
 * reply's type from the name's extension. WebHeaders lists the fields that go with every reply.
 */
#include "web/WebAssets.h"

namespace qv {

namespace {

constexpr std::string_view PageName = "index.html";

bool EndsWith(std::string_view s, std::string_view tail) {
    // A tail longer than the string never matches.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

} // namespace

const TWebHeader WebHeaders[] = {
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
     "connect-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'none'; "
     "frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-cache"},
};
// Computed here, where the array's size is known, giving 4.
const size_t WebHeaderCount = sizeof WebHeaders / sizeof WebHeaders[0];

bool IsWebPath(std::string_view path) {
    // substr on a shorter path returns the whole path, so "/we" fails the comparison instead of
    // throwing.
    return path == "/" || path.substr(0, WebAssetPrefix.size()) == WebAssetPrefix;
}

const TWebAsset* FindWebAsset(std::string_view path) {
    std::string_view name;
    if (path == "/")
        name = PageName;
    else if (IsWebPath(path))
        name = path.substr(WebAssetPrefix.size());
    else
        return nullptr;
    // A linear search by exact, case-sensitive name; the first match wins.
    for (size_t i = 0; i < WebAssetTableCount; ++i)
        if (WebAssetTable[i].Name == name) return &WebAssetTable[i];
    return nullptr;
}

std::string_view WebContentType(std::string_view name) {
    static constexpr struct {
        std::string_view Extension, Type;
    } Types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
    };
    // The first extension that ends the name wins, so "index.html" gives the HTML type.
    for (const auto& t : Types)
        if (EndsWith(name, t.Extension)) return t.Type;
    // Unknown or missing extensions fall back to plain bytes.
    return "application/octet-stream";
}

} // namespace qv
