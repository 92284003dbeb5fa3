// TVTest's command line and start folder from the settings.
#include "host/app/ViewerLaunch.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;

TEST(ViewerLaunchTest, CommandLine) {
    struct Case {
        const char* path;
        const char* option;
        const char* expected;
    } cases[] = {
        {"C:\\TVTest\\TVTest.exe", "", "C:\\TVTest\\TVTest.exe"},
        {"C:\\TVTest\\TVTest.exe", "/tvtpipe /tvtplay /f",
         "C:\\TVTest\\TVTest.exe /tvtpipe /tvtplay /f"},
        // A blank in the path: quoted, or Windows would try C:\Program.exe first.
        {"C:\\Program Files\\TVTest\\TVTest.exe", "/f",
         "\"C:\\Program Files\\TVTest\\TVTest.exe\" /f"},
        {"C:\\Program Files\\TVTest\\TVTest.exe", "", "\"C:\\Program Files\\TVTest\\TVTest.exe\""},
        {"C:\\TV\tTest\\TVTest.exe", "", "\"C:\\TV\tTest\\TVTest.exe\""},
        // Options are TVTest's own: passed as the user wrote them.
        {"D:\\録画\\TVTest.exe", "/d \"BonDriver Pipe.dll\"",
         "D:\\録画\\TVTest.exe /d \"BonDriver Pipe.dll\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewerCommandLine(c.path, c.option), c.expected) << c.path;
}

TEST(ViewerLaunchTest, StartFolderKeepsItsTrailingSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\TVTest\\TVTest.exe", "C:\\TVTest\\"},
        {"C:\\TVTest.exe", "C:\\"},
        {"\\\\server\\share\\TVTest\\TVTest.exe", "\\\\server\\share\\TVTest\\"},
        {"C:/TVTest/TVTest.exe", "C:/TVTest/"},
        {"TVTest.exe", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewerStartFolder(c.path), c.expected) << c.path;
}

// A path of this many UTF-16 units: "C:\TV\" and the rest of the name.
std::string PathOfLength(size_t units, const std::string& letter = "a") {
    std::string path = "C:\\TV\\";
    for (size_t n = path.size(); n < units; ++n)
        path += letter;
    return path;
}

TEST(ViewerLaunchTest, PathsWindowsCannotStartAreTold) {
    struct Case {
        std::string path;
        const char* problem; // the start of the box text; empty when the path can start
    } cases[] = {
        {"C:\\TVTest\\TVTest.exe", ""},
        {"C:\\Program Files (x86)\\TVTest\\TVTest.exe", ""},
        // A lone percent sign, or two with a separator between them, is part of a name.
        {"D:\\100%\\TVTest.exe", ""},
        {"D:\\50%\\75%\\TVTest.exe", ""},
        {"D:\\%%\\TVTest.exe", ""},
        {PathOfLength(LongestViewerPath), ""},
        // Counted as Windows counts: one unit per kana, two per character beyond U+FFFF.
        {PathOfLength(LongestViewerPath, "\xE3\x81\x82"), ""},
        {PathOfLength(LongestViewerPath + 1), "TVTestのパスが長すぎます(259文字まで)"},
        {PathOfLength(LongestViewerPath - 1) + "\xF0\x9F\x93\xBA", "TVTestのパスが長すぎます"},
        {"\"C:\\Program Files\\TVTest\\TVTest.exe\"", "TVTestのパスに引用符(\")は使えません"},
        {"C:\\TVTest\\TVTest.exe\"", "TVTestのパスに引用符"},
        {"%ProgramFiles%\\TVTest\\TVTest.exe", "TVTestのパスに環境変数(%...%)は使えません"},
        {"C:\\Users\\%USERNAME%\\TVTest\\TVTest.exe", "TVTestのパスに環境変数"},
        {"D:\\100%\\%TV%\\TVTest.exe", "TVTestのパスに環境変数"},
    };
    for (const Case& c : cases) {
        std::string problem = ViewerPathProblem(c.path);
        EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.path;
        EXPECT_EQ(problem.empty(), *c.problem == '\0') << c.path;
        // The box shows the path as the user wrote it.
        if (!problem.empty()) {
            EXPECT_EQ(problem.substr(problem.size() - c.path.size()), c.path);
        }
    }
}

TEST(ViewerLaunchTest, RequestCarriesTheMaskAsItsThirtyTwoBits) {
    TLaunchRequest r = ViewerLaunchRequest("C:\\TV Test\\TVTest.exe", "/f", -1);
    EXPECT_EQ(r.CommandLine, "\"C:\\TV Test\\TVTest.exe\" /f");
    EXPECT_EQ(r.CurrentDir, "C:\\TV Test\\");
    EXPECT_EQ(r.AffinityMask, 0xFFFFFFFFu);
}

} // namespace
