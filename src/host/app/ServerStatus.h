// The settings window's status line: where a phone's browser finds the
// remote while the servers run, or why they are stopped.
#pragma once

#include <cstdint>
#include <string>

#include "host/app/Host.h"

namespace qv {

enum class TServerStatus {
    Running,
    StoppedByUser,
    NoViewerPath, // TVTest's path is empty or names no file
    NoDrivers,    // no BonDriver with channels
    PortInUse,
    Failed, // an error ended the start; its message box says which
};

// What a Start that returned `result` leaves the servers in.
TServerStatus StatusAfterStart(TStartResult result);

// "待受中 http://192.168.1.23:45000/" while running (the address as
// THost::BrowserAddress gives it), else "停止中: " and the reason.
std::string ServerStatusText(TServerStatus status, const std::string& address, int32_t port);

} // namespace qv
