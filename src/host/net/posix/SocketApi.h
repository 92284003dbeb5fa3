// The POSIX side of the socket layer (see Socket.cpp).
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qv::sockapi {

using TNative = int;
using TLength = socklen_t;
constexpr TNative InvalidNative = -1;
constexpr int ShutSend = SHUT_WR;
constexpr int ShutBoth = SHUT_RDWR;
// send() must not raise SIGPIPE when the phone has gone away.
constexpr int SendFlags = MSG_NOSIGNAL;

inline void EnsureStarted() {}
inline int CloseNative(TNative s) {
    return ::close(s);
}
inline bool Interrupted() {
    return errno == EINTR;
}

// A TCP port whose old connections are still in TIME_WAIT may be bound again;
// a second live listener still fails. UDP gets nothing: there the option
// would let two servers share one port.
inline void PrepareBind(TNative s, bool tcp) {
    int on = 1;
    if (tcp) ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

inline void SetSendTimeoutOption(TNative s, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

inline int PollReadable(TNative s, int timeoutMs) {
    pollfd p{s, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    return r < 0 ? (Interrupted() ? 0 : -1) : r > 0 ? 1 : 0;
}

} // namespace qv::sockapi
