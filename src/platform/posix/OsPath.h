// A portable-core path (Windows separators allowed) as Linux spells it.
#pragma once

#include <string>

namespace qv {

inline std::string OsPath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

} // namespace qv
