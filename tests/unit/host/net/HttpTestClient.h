// A plain HTTP client over a real loopback connection, for the server tests.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "base/StrUtil.h"
#include "host/net/Socket.h"

namespace qvtest {

struct TReply {
    int Status = 0;
    std::string Head; // status line and headers
    std::string Body;
    bool Ok = false; // a whole reply was read
};

class THttpTestClient {
  public:
    explicit THttpTestClient(uint16_t port)
        : FSocket(qv::TSocket::ConnectTcp(qv::LoopbackAddress, port)) {}

    bool Connected() const { return FSocket.Valid(); }
    bool Send(const std::string& raw) { return FSocket.SendAll(raw.data(), raw.size()); }

    // Reads one reply; a HEAD reply has no body whatever its Content-Length.
    TReply Read(bool headOnly = false, int timeoutMs = 5000) {
        TReply r;
        size_t end;
        while ((end = FBuffer.find("\r\n\r\n")) == std::string::npos)
            if (!Fill(timeoutMs)) return r;
        r.Head = FBuffer.substr(0, end + 2);
        FBuffer.erase(0, end + 4);
        r.Status = std::stoi(r.Head.substr(9, 3));
        size_t length = 0;
        std::string lower = qv::LowerAscii(r.Head);
        size_t at = lower.find("content-length:");
        if (at != std::string::npos) length = std::stoul(r.Head.substr(at + 15));
        if (headOnly) length = 0;
        while (FBuffer.size() < length)
            if (!Fill(timeoutMs)) return r;
        r.Body = FBuffer.substr(0, length);
        FBuffer.erase(0, length);
        r.Ok = true;
        return r;
    }

    TReply Get(const std::string& target) {
        Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return Read();
    }

    // True when the server has closed the connection (nothing more arrives).
    bool ClosedByServer(int timeoutMs = 5000) {
        while (Fill(timeoutMs)) {
        }
        return FClosed;
    }

  private:
    bool Fill(int timeoutMs) {
        if (!FSocket.Valid()) return false;
        if (FSocket.WaitReadable(timeoutMs) <= 0) return false;
        char chunk[4096];
        ptrdiff_t n = FSocket.Recv(chunk, sizeof chunk);
        if (n <= 0) {
            FClosed = true;
            return false;
        }
        FBuffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    qv::TSocket FSocket;
    std::string FBuffer;
    bool FClosed = false;
};

} // namespace qvtest
