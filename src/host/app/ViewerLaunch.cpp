/*
 * Checks a TVTest path as written and builds its launch request: a command line quoted when
 * needed, the start folder cut at the last delimiter, and the affinity mask as unsigned bits.
 */
#include "host/app/ViewerLaunch.h"

#include "base/Path.h"
#include "base/TextConv.h"

namespace qv {

namespace {

bool HoldsBlank(const std::string& text) {
    return text.find_first_of(" \t") != std::string::npos;
}

bool Quoted(const std::string& text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// "%NAME%", a variable the command prompt would expand: a name between two
// percent signs, with no separator in it.
bool HoldsVariable(const std::string& path) {
    size_t open = path.find('%');
    while (open != std::string::npos) {
        size_t close = path.find('%', open + 1);
        if (close == std::string::npos) return false;
        std::string name = path.substr(open + 1, close - open - 1);
        if (!name.empty() && name.find_first_of("\\/") == std::string::npos) return true;
        // The closing sign may open the next pair. In %\%X% the first name holds a separator, and
        // then X, between the second and third signs, counts as a variable.
        open = close;
    }
    return false;
}

} // namespace

std::string ViewerPathProblem(const std::string& path) {
    if (path.find('"') != std::string::npos)
        return "TVTestのパスに引用符(\")は使えません。引用符を外してください。\n" + path;
    if (HoldsVariable(path))
        return "TVTestのパスに環境変数(%...%)は使えません。展開したパスを指定してください。\n" +
               path;
    // The limit is in UTF-16 units; UTF-8 bytes would overcount non-ASCII names.
    if (Utf8ToUtf16(path).size() > LongestViewerPath)
        return "TVTestのパスが長すぎます(" + std::to_string(LongestViewerPath) +
               "文字まで)。短いフォルダに置いてください。\n" + path;
    return std::string();
}

std::string ViewerCommandLine(const std::string& path, const std::string& option) {
    // A path can hold no '"', so wrapping it is all the quoting it needs.
    std::string program = HoldsBlank(path) && !Quoted(path) ? '"' + path + '"' : path;
    // For C:\Program Files\TVTest\TVTest.exe with option /d x, the result is the path in double
    // quotes, one blank, then /d x.
    return option.empty() ? program : program + " " + option;
}

std::string ViewerStartFolder(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1])) return path.substr(0, i);
    return std::string();
}

TLaunchRequest ViewerLaunchRequest(const std::string& path, const std::string& option,
                                   int32_t affinityMask) {
    // A negative setting keeps its bits: -1 becomes 0xFFFFFFFF.
    return {ViewerCommandLine(path, option), ViewerStartFolder(path),
            static_cast<uint32_t>(affinityMask)};
}

} // namespace qv
