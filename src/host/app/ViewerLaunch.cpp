#include "host/app/ViewerLaunch.h"

#include "base/Path.h"

namespace qv {

namespace {

bool HoldsBlank(const std::string& text) {
    return text.find_first_of(" \t") != std::string::npos;
}

bool Quoted(const std::string& text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

} // namespace

std::string ViewerCommandLine(const std::string& path, const std::string& option) {
    // A path can hold no '"', so wrapping it is all the quoting it needs.
    std::string program = HoldsBlank(path) && !Quoted(path) ? '"' + path + '"' : path;
    return option.empty() ? program : program + " " + option;
}

std::string ViewerStartFolder(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1])) return path.substr(0, i);
    return std::string();
}

TLaunchRequest ViewerLaunchRequest(const std::string& path, const std::string& option,
                                   int32_t affinityMask) {
    return {ViewerCommandLine(path, option), ViewerStartFolder(path),
            static_cast<uint32_t>(affinityMask)};
}

} // namespace qv
