#include "host/net/UdpServer.h"

namespace qv {

namespace {
// How often the listening thread looks at the stop flag.
constexpr int StopPollMs = 200;
// Larger than any datagram the phone sends; longer ones are cut (and so
// are no probe).
constexpr size_t MaxDatagram = 2048;
} // namespace

TUdpServer::TUdpServer(TReadHandler handler) : FHandler(std::move(handler)) {}

TUdpServer::~TUdpServer() {
    Stop();
}

bool TUdpServer::Start(uint16_t port) {
    if (Active()) return false;
    TSocket socket = TSocket::BindUdp(port);
    if (!socket.Valid()) return false;
    {
        std::lock_guard<std::mutex> lock(FSendLock);
        FSocket = std::move(socket);
    }
    FPort = FSocket.LocalPort();
    FStopping = false;
    FThread = std::thread([this] { Listen(); });
    return true;
}

void TUdpServer::Stop() {
    FStopping = true;
    if (FThread.joinable()) FThread.join();
    std::lock_guard<std::mutex> lock(FSendLock);
    FSocket.Close();
}

bool TUdpServer::SendTo(const TEndpoint& peer, const std::string& data) {
    std::lock_guard<std::mutex> lock(FSendLock);
    return FSocket.Valid() && FSocket.SendTo(data.data(), data.size(), peer);
}

void TUdpServer::Listen() {
    char buffer[MaxDatagram];
    while (!FStopping) {
        if (FSocket.WaitReadable(StopPollMs) <= 0) continue;
        TUdpDatagram datagram;
        ptrdiff_t n = FSocket.RecvFrom(buffer, sizeof buffer, datagram.Peer);
        // Windows reports an earlier reply that found no listener as an
        // error on the next receive: not a reason to stop.
        if (n < 0) continue;
        datagram.Data.assign(buffer, static_cast<size_t>(n));
        if (FHandler) FHandler(datagram);
    }
}

uint16_t StartOnFirstFreePort(TUdpServer& server, uint16_t first, int count) {
    for (int i = 0; i < count; ++i)
        if (server.Start(static_cast<uint16_t>(first + i))) return server.Port();
    return 0;
}

} // namespace qv
