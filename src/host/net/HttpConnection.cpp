#include "host/net/HttpConnection.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "host/net/HttpRequestParser.h"

namespace qv {

namespace {

using TClock = std::chrono::steady_clock;

// How often a waiting connection looks at the stop flag.
constexpr int StopPollMs = 200;
// How long a closing connection keeps reading what the peer still sends, so
// that the reply is not lost to a reset.
constexpr int LingerMs = 1000;

const char* ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

bool IsHandledMethod(const std::string& m) {
    return m == "GET" || m == "POST" || m == "HEAD";
}

// Reads more bytes into buffer. False when the peer closed, an error
// occurred, the deadline passed or the server stops.
bool ReadMore(const TSocket& socket, std::string& buffer, TClock::time_point deadline,
              const std::atomic<bool>& stopping) {
    for (;;) {
        if (stopping) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0) return false;
        int r =
            socket.WaitReadable(static_cast<int>(std::min<long long>(left.count(), StopPollMs)));
        if (r < 0) return false;
        if (r == 0) continue;
        char chunk[8192];
        ptrdiff_t n = socket.Recv(chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

// False when the reply could not be sent (the peer went away or stopped reading).
bool SendResponse(const TSocket& socket, const THttpResponse& response, bool withBody,
                  bool keepAlive) {
    std::string out = FormatResponseHead(response.Status, response.ContentType,
                                         response.Body.size(), keepAlive, response.Headers);
    if (withBody) out += response.Body;
    return socket.SendAll(out.data(), out.size());
}

// Ends the connection so that the peer reads the whole reply: stop sending,
// then drain what it still sends for a short while.
void CloseGracefully(const TSocket& socket) {
    socket.ShutdownSend();
    auto deadline = TClock::now() + std::chrono::milliseconds(LingerMs);
    std::string sink;
    std::atomic<bool> never{false};
    while (ReadMore(socket, sink, deadline, never))
        sink.clear();
}

} // namespace

std::string FormatResponseHead(int status, const std::string& contentType, size_t bodySize,
                               bool keepAlive, const std::vector<TNameValue>& more) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + std::to_string(bodySize) + "\r\n";
    for (const auto& [name, value] : more)
        head += name + ": " + value + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return head;
}

THttpResponse HandleRequest(const THttpRequest& request, const THttpHandler& handler) {
    THttpResponse response;
    if (!IsHandledMethod(request.Method)) {
        response.Status = 501;
        response.Body = "Not Implemented";
        return response;
    }
    try {
        handler(request, response);
    } catch (const std::exception& e) {
        response = THttpResponse();
        response.Status = 500;
        response.Body = e.what();
    } catch (...) {
        response = THttpResponse();
        response.Status = 500;
        response.Body = "Internal Server Error";
    }
    return response;
}

void ServeHttpConnection(const TSocket& socket, const THttpHandler& handler,
                         const std::atomic<bool>& stopping, int idleTimeoutMs) {
    std::string buffer;
    for (;;) {
        // The whole next request must arrive within the idle time-out.
        auto deadline = TClock::now() + std::chrono::milliseconds(idleTimeoutMs);
        THttpRequest request;
        THeadResult head = ParseRequestHead(buffer, request);
        while (head.Status == THeadStatus::Incomplete) {
            if (!ReadMore(socket, buffer, deadline, stopping)) return;
            head = ParseRequestHead(buffer, request);
        }
        if (head.Status == THeadStatus::Error) {
            THttpResponse error;
            error.Status = head.ErrorStatus;
            error.Body = head.ErrorText;
            SendResponse(socket, error, true, false);
            CloseGracefully(socket);
            return;
        }
        size_t total = head.HeadSize + head.BodySize;
        while (buffer.size() < total)
            if (!ReadMore(socket, buffer, deadline, stopping)) return;
        request.Body = buffer.substr(head.HeadSize, head.BodySize);
        buffer.erase(0, total);

        THttpResponse response = HandleRequest(request, handler);
        if (!SendResponse(socket, response, request.Method != "HEAD", head.KeepAlive)) return;
        if (!head.KeepAlive) {
            CloseGracefully(socket);
            return;
        }
    }
}

} // namespace qv
