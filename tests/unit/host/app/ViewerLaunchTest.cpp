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

TEST(ViewerLaunchTest, RequestCarriesTheMaskAsItsThirtyTwoBits) {
    TLaunchRequest r = ViewerLaunchRequest("C:\\TV Test\\TVTest.exe", "/f", -1);
    EXPECT_EQ(r.CommandLine, "\"C:\\TV Test\\TVTest.exe\" /f");
    EXPECT_EQ(r.CurrentDir, "C:\\TV Test\\");
    EXPECT_EQ(r.AffinityMask, 0xFFFFFFFFu);
}

} // namespace
