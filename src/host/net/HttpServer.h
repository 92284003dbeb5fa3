// The command server: a small HTTP/1.1 server on every IPv4 address of the
// PC. One thread per connection (at most MaxConnections at once; more are
// closed as soon as they are accepted), keep-alive, connections idle for
// longer than the idle time-out are closed. GET, POST and HEAD reach the
// handler (HEAD replies carry no body); an exception in the handler becomes
// status 500 with its text; a malformed request gets its 4xx/5xx status and
// the connection is closed cleanly.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "host/net/HttpRequest.h"
#include "host/net/Socket.h"

namespace qv {

class THttpServer {
  public:
    using THandler = std::function<void(const THttpRequest&, THttpResponse&)>;

    static constexpr int MaxConnections = 64;
    static constexpr int DefaultIdleTimeoutMs = 30000;

    explicit THttpServer(THandler handler);
    ~THttpServer(); // stops the server
    THttpServer(const THttpServer&) = delete;
    THttpServer& operator=(const THttpServer&) = delete;

    // Binds the port (0: one the system chooses) and starts serving. False
    // when the port cannot be bound or the server already runs.
    bool Start(uint16_t port);
    // Closes the listener and every connection and waits for their threads.
    // A request being handled is finished first. Safe to call twice.
    void Stop();

    bool Active() const { return FListener.Valid(); }
    uint16_t Port() const { return FPort; }
    // Connections being served right now.
    int ConnectionCount();
    // Takes effect for connections accepted afterwards; a reply the peer does
    // not take within this time ends the connection too.
    void SetIdleTimeoutMs(int ms) { FIdleTimeoutMs = ms; }

  private:
    struct TConnection {
        TSocket Socket;
        std::thread Thread;
        std::atomic<bool> Done{false};
    };

    void AcceptLoop();
    void ReapFinished(); // FLock held
    void Serve(TConnection& connection);

    THandler FHandler;
    TSocket FListener;
    uint16_t FPort = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<int> FIdleTimeoutMs{DefaultIdleTimeoutMs};
    std::thread FAcceptThread;
    std::mutex FLock;
    std::list<std::unique_ptr<TConnection>> FConnections;
};

} // namespace qv
