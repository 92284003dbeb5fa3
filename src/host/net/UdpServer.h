// The discovery responder's socket: a UDP server on every IPv4 address of
// the PC with one listening thread. Each datagram goes to the read handler
// on that thread; the handler (or whichever thread it hands the datagram
// to, such as the main window's) answers through SendTo.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/net/Socket.h"

namespace qv {

struct TUdpDatagram {
    std::string Data;
    TEndpoint Peer; // the sender's address and port
};

class TUdpServer {
  public:
    using TReadHandler = std::function<void(const TUdpDatagram&)>;

    explicit TUdpServer(TReadHandler handler);
    ~TUdpServer(); // stops the server
    TUdpServer(const TUdpServer&) = delete;
    TUdpServer& operator=(const TUdpServer&) = delete;

    // False when the port cannot be bound or the server already runs.
    bool Start(uint16_t port);
    // Waits for the listening thread; a handler running now finishes first.
    // Safe to call twice.
    void Stop();
    bool Active() const { return FSocket.Valid(); }
    uint16_t Port() const { return FPort; }

    // Sends from the server's own port; any thread. False when stopped or failed.
    bool SendTo(const TEndpoint& peer, const std::string& data);

  private:
    void Listen();

    TReadHandler FHandler;
    TSocket FSocket;
    uint16_t FPort = 0;
    std::mutex FSendLock;
    std::atomic<bool> FStopping{false};
    std::thread FThread;
};

// Starts the server on the first port of first .. first + count - 1 that can
// be bound; returns that port, or 0 when none could.
uint16_t StartOnFirstFreePort(TUdpServer& server, uint16_t first, int count);

} // namespace qv
