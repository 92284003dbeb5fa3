// The settings window's status line for each way a Start ends.
#include <gtest/gtest.h>

#include "host/app/ServerStatus.h"

namespace qv {
namespace {

// StatusAfterStart turns each start result into a status, and ServerStatusText turns that status
// into a line. Both running results give the same listening line with the address. PortInUse takes
// the port number from its argument, here 45000.
TEST(ServerStatus, EachStartEndsInAStatusLine) {
    const std::string address = "http://192.168.1.23:45000/";
    const struct {
        TStartResult Result;
        std::string Text;
    } cases[] = {
        {TStartResult::Started, "待受中 http://192.168.1.23:45000/"},
        {TStartResult::AlreadyRunning, "待受中 http://192.168.1.23:45000/"},
        {TStartResult::NoViewerPath, "停止中: TVTestの欄のTVTest.exeが見つかりません"},
        {TStartResult::NoDrivers, "停止中: チャンネルのあるBonDriverがありません"},
        {TStartResult::PortInUse, "停止中: ポート45000は使用中です"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerStatusText(StatusAfterStart(c.Result), address, 45000), c.Text);
}

// Neither stopped line shows the address, which is passed empty. The 8080 case shows that the
// PortInUse text uses the port argument rather than a fixed number.
TEST(ServerStatus, StoppedByHandOrByAnError) {
    EXPECT_EQ(ServerStatusText(TServerStatus::StoppedByUser, "", 45000),
              "停止中: Stopで止めました");
    EXPECT_EQ(ServerStatusText(TServerStatus::Failed, "", 45000),
              "停止中: エラーのため開始できませんでした");
    EXPECT_EQ(ServerStatusText(TServerStatus::PortInUse, "", 8080),
              "停止中: ポート8080は使用中です");
}

} // namespace
} // namespace qv
