/*
 * Implements TSocket and the IPv4 helpers over sockapi, whose aliases and inline functions hide
 * the POSIX and Winsock differences: handle type, close call, interruption test, bind options and
 * polling. Handles are stored as intptr_t and turned back with Native. The factory functions wrap
 * a new handle in a TSocket before any later step can fail, so an early return closes it through
 * the destructor. Addresses cross this API in host byte order and are converted with htonl and
 * ntohl only where a sockaddr_in is filled or read.
 */
#include "host/net/Socket.h"

#include <cstdio>
#include <cstring>

#include "SocketApi.h"
#include "base/TextConv.h"
#include "platform/AnsiCodePage.h"

namespace qv {

using namespace sockapi;

namespace {

TNative Native(intptr_t h) {
    return static_cast<TNative>(h);
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

TNative OpenBound(int type, uint16_t port) {
    // EnsureStarted comes before any socket call; on Windows it starts Winsock once, and on POSIX
    // it does nothing.
    EnsureStarted();
    TNative s = ::socket(AF_INET, type, 0);
    if (s == InvalidNative) return s;
    PrepareBind(s, type == SOCK_STREAM);
    sockaddr_in a = MakeAddress(INADDR_ANY, port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // The raw handle is not yet owned by a TSocket, so it is closed here by hand.
        CloseNative(s);
        return InvalidNative;
    }
    return s;
}

} // namespace

bool ParseIPv4(const std::string& text, uint32_t& address) {
    unsigned parts[4];
    char tail;
    if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                    &tail) != 4)
        return false;
    uint32_t v = 0;
    for (unsigned p : parts) {
        if (p > 255) return false;
        v = (v << 8) | p;
    }
    for (char c : text)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    address = v;
    return true;
}

std::string FormatIPv4(uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
           std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

std::string LocalHostName() {
    EnsureStarted();
    char name[256] = {};
    // The buffer starts zeroed and only size - 1 bytes are offered, so the last byte stays a
    // terminator.
    if (::gethostname(name, sizeof name - 1) != 0) return std::string();
    return AnsiToUtf8(name);
}

std::string ResolveFirstIPv4(const std::string& name) {
    EnsureStarted();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    // The UTF-8 name is converted to the ANSI code page for the narrow API. A failed look-up or an
    // empty list gives "".
    if (::getaddrinfo(Utf8ToAnsi(name).c_str(), nullptr, &hints, &list) != 0 || !list)
        return std::string();
    std::string text;
    // The loop stops at the first AF_INET entry, because text is then no longer empty.
    for (addrinfo* a = list; a && text.empty(); a = a->ai_next)
        if (a->ai_family == AF_INET)
            text = FormatIPv4(
                ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
    ::freeaddrinfo(list);
    return text;
}

TSocket& TSocket::operator=(TSocket&& other) noexcept {
    // Without the self check, Close would close the very handle about to be kept.
    if (this != &other) {
        Close();
        FHandle = other.FHandle;
        other.FHandle = Invalid;
    }
    return *this;
}

TSocket TSocket::ListenTcp(uint16_t port, int backlog) {
    TNative s = OpenBound(SOCK_STREAM, port);
    if (s == InvalidNative) return TSocket();
    TSocket result(static_cast<intptr_t>(s));
    // result already owns the handle, so a failed listen closes it when result goes out of scope.
    if (::listen(s, backlog) != 0) return TSocket();
    return result;
}

TSocket TSocket::BindUdp(uint16_t port) {
    TNative s = OpenBound(SOCK_DGRAM, port);
    return s == InvalidNative ? TSocket() : TSocket(static_cast<intptr_t>(s));
}

TSocket TSocket::ConnectTcp(uint32_t address, uint16_t port) {
    EnsureStarted();
    TNative s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == InvalidNative) return TSocket();
    TSocket result(static_cast<intptr_t>(s));
    sockaddr_in a = MakeAddress(address, port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return TSocket();
    return result;
}

void TSocket::Close() {
    if (Valid()) CloseNative(Native(FHandle));
    // Setting Invalid after closing makes a second Close, or the destructor after Close, do
    // nothing.
    FHandle = Invalid;
}

void TSocket::ShutdownBoth() const {
    if (Valid()) ::shutdown(Native(FHandle), ShutBoth);
}

void TSocket::ShutdownSend() const {
    if (Valid()) ::shutdown(Native(FHandle), ShutSend);
}

uint16_t TSocket::LocalPort() const {
    sockaddr_in a{};
    TLength len = sizeof a;
    if (::getsockname(Native(FHandle), reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

int TSocket::WaitReadable(int timeoutMs) const {
    return PollReadable(Native(FHandle), timeoutMs);
}

TSocket TSocket::Accept() const {
    TNative s = ::accept(Native(FHandle), nullptr, nullptr);
    return s == InvalidNative ? TSocket() : TSocket(static_cast<intptr_t>(s));
}

ptrdiff_t TSocket::Recv(void* buffer, size_t size) const {
    for (;;) {
        auto n = ::recv(Native(FHandle), static_cast<char*>(buffer), static_cast<int>(size), 0);
        if (n >= 0) return n;
        // Only an interrupted call is retried; every other error ends with -1.
        if (!Interrupted()) return -1;
    }
}

bool TSocket::SendAll(const void* data, size_t size) const {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // send takes an int length, so large buffers go out in chunks of at most 1 << 30 bytes.
        // For example, 3 << 30 bytes take three passes.
        int chunk = size > (1u << 30) ? (1 << 30) : static_cast<int>(size);
        auto n = ::send(Native(FHandle), p, chunk, SendFlags);
        if (n < 0 && Interrupted()) continue;
        // A result of 0 or a non-interrupt error, such as the send time-out expiring, ends with
        // false; bytes sent before it are not reported.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ptrdiff_t TSocket::RecvFrom(void* buffer, size_t size, TEndpoint& from) const {
    sockaddr_in a{};
    TLength len = sizeof a;
    auto n = ::recvfrom(Native(FHandle), static_cast<char*>(buffer), static_cast<int>(size), 0,
                        reinterpret_cast<sockaddr*>(&a), &len);
    if (n < 0) return -1;
    // from is filled only on success.
    from.Address = ntohl(a.sin_addr.s_addr);
    from.Port = ntohs(a.sin_port);
    return n;
}

bool TSocket::SendTo(const void* data, size_t size, const TEndpoint& to) const {
    sockaddr_in a = MakeAddress(to.Address, to.Port);
    auto n = ::sendto(Native(FHandle), static_cast<const char*>(data), static_cast<int>(size), 0,
                      reinterpret_cast<sockaddr*>(&a), sizeof a);
    // A datagram sent only in part counts as a failure.
    return n == static_cast<decltype(n)>(size);
}

void TSocket::SetNoDelay() const {
    int on = 1;
    ::setsockopt(Native(FHandle), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                 sizeof on);
}

void TSocket::SetSendTimeout(int ms) const {
    SetSendTimeoutOption(Native(FHandle), ms);
}

} // namespace qv
