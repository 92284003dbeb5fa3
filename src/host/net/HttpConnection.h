// The request loop of one connection of the command server.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "host/net/HttpRequest.h"
#include "host/net/Socket.h"

namespace qv {

using THttpHandler = std::function<void(const THttpRequest&, THttpResponse&)>;

// Status line and headers of a reply with a body of bodySize bytes; `more`
// are written after the standard header fields.
std::string FormatResponseHead(int status, const std::string& contentType, size_t bodySize,
                               bool keepAlive, const std::vector<TNameValue>& more = {});

// Calls the handler for the request and turns what it throws into status
// 500 with the error's text. Methods other than GET, POST and HEAD get 501.
THttpResponse HandleRequest(const THttpRequest& request, const THttpHandler& handler);

// Serves requests on the socket until the peer closes, the connection has
// been idle for idleTimeoutMs, a request asks to close it or is malformed,
// or `stopping` becomes true. Returns with the socket still open.
void ServeHttpConnection(const TSocket& socket, const THttpHandler& handler,
                         const std::atomic<bool>& stopping, int idleTimeoutMs);

} // namespace qv
