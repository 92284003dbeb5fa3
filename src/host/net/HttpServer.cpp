/*
 * Runs the listener on its own thread and gives each accepted socket a TConnection with its own
 * serving thread. FConnections, guarded by FLock, owns these records. A serving thread sets Done
 * when its connection ends, and the next accept or ConnectionCount joins and removes the finished
 * ones. Stop sets FStopping, joins the accept thread, then shuts down every socket and joins the
 * serving threads.
 */
#include "host/net/HttpServer.h"

#include <chrono>

#include "host/net/HttpConnection.h"

namespace qv {

namespace {
// How often the accept loop looks at the stop flag.
constexpr int AcceptPollMs = 200;
constexpr int ListenBacklog = 64;
constexpr int AcceptRetryMs = 50;
} // namespace

THttpServer::THttpServer(THandler handler) : FHandler(std::move(handler)) {}

THttpServer::~THttpServer() {
    Stop();
}

bool THttpServer::Start(uint16_t port) {
    if (Active()) return false;
    FListener = TSocket::ListenTcp(port, ListenBacklog);
    if (!FListener.Valid()) return false;
    FPort = FListener.LocalPort();
    FStopping = false;
    // FPort and FStopping are set before the thread starts, so the loop never sees a stale stop
    // flag from an earlier Stop.
    FAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void THttpServer::Stop() {
    FStopping = true;
    // The accept thread is joined before the list is taken, so no connection can be pushed after
    // the swap.
    if (FAcceptThread.joinable()) FAcceptThread.join();
    std::list<std::unique_ptr<TConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(FLock);
        connections.swap(FConnections);
    }
    // Every socket is shut down before any thread is joined, so each blocked thread wakes at once.
    // Joining them one by one could otherwise wait for each idle time-out in turn.
    for (auto& c : connections)
        c->Socket.ShutdownBoth();
    for (auto& c : connections)
        if (c->Thread.joinable()) c->Thread.join();
    FListener.Close();
}

int THttpServer::ConnectionCount() {
    std::lock_guard<std::mutex> lock(FLock);
    ReapFinished();
    return static_cast<int>(FConnections.size());
}

void THttpServer::ReapFinished() {
    for (auto it = FConnections.begin(); it != FConnections.end();) {
        if ((*it)->Done) {
            (*it)->Thread.join();
            it = FConnections.erase(it);
        } else {
            ++it;
        }
    }
}

void THttpServer::AcceptLoop() {
    while (!FStopping) {
        if (FListener.WaitReadable(AcceptPollMs) <= 0) continue;
        TSocket socket = FListener.Accept();
        if (!socket.Valid()) {
            // Out of descriptors or memory: give the system a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(AcceptRetryMs));
            continue;
        }
        std::lock_guard<std::mutex> lock(FLock);
        ReapFinished();
        if (static_cast<int>(FConnections.size()) >= MaxConnections) continue; // closed here
        socket.SetNoDelay();
        // A phone that stops reading a reply does not hold its slot for ever.
        socket.SetSendTimeout(FIdleTimeoutMs);
        auto connection = std::make_unique<TConnection>();
        connection->Socket = std::move(socket);
        // The reference is taken before the move, which leaves connection empty. The record's
        // address stays fixed while it is in the list, so the thread may hold it.
        TConnection& c = *connection;
        FConnections.push_back(std::move(connection));
        c.Thread = std::thread([this, &c] { Serve(c); });
    }
}

void THttpServer::Serve(TConnection& connection) {
    ServeHttpConnection(connection.Socket, FHandler, FStopping, FIdleTimeoutMs);
    connection.Socket.ShutdownBoth();
    connection.Done = true;
}

} // namespace qv
