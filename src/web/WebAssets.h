// The browser remote's files, built into the program: the page at "/" and
// its assets under "/web/", a prefix that the phone app never uses.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv {

struct TWebAsset {
    std::string_view Name;  // file name in src/web
    std::string_view Bytes; // the file as it is
};

// Generated at build time from the files of src/web.
extern const TWebAsset WebAssetTable[];
extern const size_t WebAssetTableCount;

constexpr std::string_view WebAssetPrefix = "/web/";

// "/" and every path under the prefix belong to the browser remote.
bool IsWebPath(std::string_view path);
// The file a request path names: "/" is the page, the prefix and a name an
// asset. Null for an unknown name.
const TWebAsset* FindWebAsset(std::string_view path);
// The content type for a file name, by its extension.
std::string_view WebContentType(std::string_view name);

// Header fields of every reply of the browser remote: no other site may
// frame the page or load code into it, and a phone always asks for the
// current files (they change with the program).
struct TWebHeader {
    std::string_view Name, Value;
};
extern const TWebHeader WebHeaders[];
extern const size_t WebHeaderCount;

} // namespace qv
