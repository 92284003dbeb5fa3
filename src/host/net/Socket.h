// IPv4 sockets for the HTTP and UDP servers: one small class over POSIX
// sockets and Winsock, so the servers themselves stay portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// An IPv4 address and port, both in host byte order.
struct TEndpoint {
    uint32_t Address = 0;
    uint16_t Port = 0;
};

// 127.0.0.1
constexpr uint32_t LoopbackAddress = 0x7F000001u;

// Dotted decimal; false (and *address untouched) for anything else.
bool ParseIPv4(const std::string& text, uint32_t& address);
std::string FormatIPv4(uint32_t address);

// The PC's host name as the socket layer reports it (UTF-8); empty on failure.
std::string LocalHostName();
// The first IPv4 address the name resolves to, in dotted decimal; empty
// when the look-up fails.
std::string ResolveFirstIPv4(const std::string& name);

// One socket, closed with the object. Move-only.
class TSocket {
  public:
    TSocket() = default;
    ~TSocket() { Close(); }
    TSocket(TSocket&& other) noexcept : FHandle(other.FHandle) { other.FHandle = Invalid; }
    TSocket& operator=(TSocket&& other) noexcept;
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;

    // A TCP listener on every IPv4 address of the PC. Another listener on the
    // same port makes it fail (no address sharing, also on Windows).
    static TSocket ListenTcp(uint16_t port, int backlog);
    // A UDP socket bound to every IPv4 address of the PC.
    static TSocket BindUdp(uint16_t port);
    // A connected TCP client (tests and benchmarks); invalid on failure.
    static TSocket ConnectTcp(uint32_t address, uint16_t port);

    bool Valid() const { return FHandle != Invalid; }
    void Close();
    // Ends both directions; a thread blocked on the socket wakes up.
    void ShutdownBoth() const;
    // Ends the sending direction only: the peer reads the end of the data.
    void ShutdownSend() const;

    // The port the socket is bound to (after a bind to port 0, the one chosen).
    uint16_t LocalPort() const;

    // Waits until a read would not block: 1 ready, 0 time-out, -1 error.
    int WaitReadable(int timeoutMs) const;
    // An accepted connection, or an invalid socket.
    TSocket Accept() const;
    // Bytes read; 0 when the peer closed; -1 on error.
    ptrdiff_t Recv(void* buffer, size_t size) const;
    // Sends everything; false when the connection failed.
    bool SendAll(const void* data, size_t size) const;

    // One datagram: its length (cut to size), or -1 on error.
    ptrdiff_t RecvFrom(void* buffer, size_t size, TEndpoint& from) const;
    bool SendTo(const void* data, size_t size, const TEndpoint& to) const;

    // Turns off Nagle's delay on a TCP socket (small replies go out at once).
    void SetNoDelay() const;
    // A send that cannot go on for this long fails (a peer that stopped reading).
    void SetSendTimeout(int ms) const;

  private:
    static constexpr intptr_t Invalid = -1;
    explicit TSocket(intptr_t handle) : FHandle(handle) {}
    intptr_t FHandle = Invalid;
};

} // namespace qv
