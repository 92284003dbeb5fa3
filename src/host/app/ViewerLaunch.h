// How the host starts TVTest: the command line and the folder it starts in,
// made from the "TVTest" and "Option" settings.
#pragma once

#include <cstdint>
#include <string>

#include "host/viewer/TVTestWaitThread.h"

namespace qv {

// The path, then one blank and the options when there are any. A path that
// holds a blank is quoted: unquoted, Windows would try "C:\Program.exe"
// for "C:\Program Files\TVTest\TVTest.exe" first.
std::string ViewerCommandLine(const std::string& path, const std::string& option);

// The folder part of the path with its trailing separator; empty when the
// path names no folder.
std::string ViewerStartFolder(const std::string& path);

// Windows starts no program whose path is longer than this (MAX_PATH less
// its terminating zero), counted in UTF-16 units.
constexpr size_t LongestViewerPath = 259;

// Why Windows could not start TVTest from this path, as the box tells the
// user; empty when it can. The path is taken as written: quotes are not
// removed, "%NAME%" is not expanded, and a longer path is not shortened.
std::string ViewerPathProblem(const std::string& path);

// What the wait thread starts for the settings "TVTest", "Option" and "AffinityMask".
TLaunchRequest ViewerLaunchRequest(const std::string& path, const std::string& option,
                                   int32_t affinityMask);

} // namespace qv
