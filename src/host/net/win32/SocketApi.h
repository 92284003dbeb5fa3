// The Winsock side of the socket layer (see Socket.cpp).
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

namespace qv::sockapi {

using TNative = SOCKET;
using TLength = int;
constexpr TNative InvalidNative = INVALID_SOCKET;
constexpr int ShutSend = SD_SEND;
constexpr int ShutBoth = SD_BOTH;
constexpr int SendFlags = 0;

// Winsock is started once for the whole process and left running.
inline void EnsureStarted() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
inline int CloseNative(TNative s) {
    return ::closesocket(s);
}
inline bool Interrupted() {
    return WSAGetLastError() == WSAEINTR;
}

// Windows' default already refuses a second bind of a port in use. The
// stricter SO_EXCLUSIVEADDRUSE is not set: it keeps a port unusable while
// closed connections are in TIME_WAIT, so "Stop" then "Start" would fail.
inline void PrepareBind(TNative, bool /*tcp*/) {}

inline void SetSendTimeoutOption(TNative s, int ms) {
    DWORD timeout = static_cast<DWORD>(ms);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
                 sizeof timeout);
}

inline int PollReadable(TNative s, int timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    int r = ::select(0, &set, nullptr, nullptr, timeoutMs < 0 ? nullptr : &tv);
    return r == SOCKET_ERROR ? -1 : r > 0 ? 1 : 0;
}

} // namespace qv::sockapi
