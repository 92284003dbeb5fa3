/*
 * Maps the outcome of a start to a status, and words that status for the settings window, filling
 * in the browser address or the busy port.
 */
#include "host/app/ServerStatus.h"

namespace qv {

TServerStatus StatusAfterStart(TStartResult result) {
    switch (result) {
    // A second Start on servers that already run still leaves them running.
    case TStartResult::Started:
    case TStartResult::AlreadyRunning:
        return TServerStatus::Running;
    case TStartResult::NoViewerPath:
        return TServerStatus::NoViewerPath;
    case TStartResult::NoDrivers:
        return TServerStatus::NoDrivers;
    case TStartResult::PortInUse:
        return TServerStatus::PortInUse;
    }
    // BadViewerPath is not listed above and lands here; its message box has already told the user,
    // so the line gives the general reason.
    return TServerStatus::Failed;
}

std::string ServerStatusText(TServerStatus status, const std::string& address, int32_t port) {
    switch (status) {
    case TServerStatus::Running:
        return "待受中 " + address;
    case TServerStatus::StoppedByUser:
        return "停止中: Stopで止めました";
    case TServerStatus::NoViewerPath:
        return "停止中: TVTestの欄のTVTest.exeが見つかりません";
    case TServerStatus::NoDrivers:
        return "停止中: チャンネルのあるBonDriverがありません";
    case TServerStatus::PortInUse:
        return "停止中: ポート" + std::to_string(port) + "は使用中です";
    case TServerStatus::Failed:
        break;
    }
    return "停止中: エラーのため開始できませんでした";
}

} // namespace qv
