// The command server on a real loopback socket.
#include "host/net/HttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "HttpTestClient.h"

namespace {

using namespace qv;
using qvtest::THttpTestClient;
using qvtest::TReply;

// Echoes what reached the handler: method, path, the parameter "p", body.
void Echo(const THttpRequest& request, THttpResponse& response) {
    // A handler exception is expected to become a 500 reply whose body is the exception's text,
    // with the connection kept.
    if (request.Path == "/throw") throw std::runtime_error("broken handler");
    if (request.Path == "/big") {
        // A 1 MiB body, used to fill the server's send path when a peer stops reading.
        response.Body.assign(1 << 20, 'x');
        return;
    }
    const std::string* p = request.Param("p");
    // The body is "METHOD PATH p BODY", with "-" for a missing p, so a test sees exactly what
    // reached the handler; GET /one?P=%41 gives "GET /one A " with a trailing blank for the empty
    // body.
    response.Body = request.Method + " " + request.Path + " " + (p ? *p : "-") + " " + request.Body;
}

class HttpServerTest : public ::testing::Test {
  protected:
    // Port 0 gives each test a free port, started before the test body runs.
    void SetUp() override { ASSERT_TRUE(FServer.Start(0)); }
    uint16_t Port() const { return FServer.Port(); }
    THttpServer FServer{Echo};
};

// Two requests in turn on one socket. The parameter sent as "P" reaches the handler as "p", and
// the reply announces plain text and keep-alive.
TEST_F(HttpServerTest, ServesSeveralRequestsOnOneConnection) {
    THttpTestClient client(Port());
    ASSERT_TRUE(client.Connected());
    TReply a = client.Get("/one?P=%41");
    ASSERT_TRUE(a.Ok);
    EXPECT_EQ(a.Status, 200);
    EXPECT_EQ(a.Body, "GET /one A ");
    EXPECT_NE(a.Head.find("Content-Type: text/plain\r\n"), std::string::npos);
    EXPECT_NE(a.Head.find("Connection: keep-alive\r\n"), std::string::npos);
    TReply b = client.Get("/two");
    EXPECT_EQ(b.Body, "GET /two - ");
}

// Three requests in one send, with the POST's 3-byte body placed right before the next request
// line. Replies must come in order, and "xyz" must be read as the body, not as part of the third
// request.
TEST_F(HttpServerTest, AnswersPipelinedRequestsInOrder) {
    THttpTestClient client(Port());
    client.Send("GET /a HTTP/1.1\r\n\r\nPOST /b HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyzGET /c "
                "HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.Read().Body, "GET /a - ");
    EXPECT_EQ(client.Read().Body, "POST /b - xyz");
    EXPECT_EQ(client.Read().Body, "GET /c - ");
}

// Content-Length 10 is the length of "HEAD /h - ", the body a GET would get. Read(true) takes none
// of it, so the next GET parses correctly only if the server sent no body bytes.
TEST_F(HttpServerTest, HeadGetsTheHeadersWithoutTheBody) {
    THttpTestClient client(Port());
    client.Send("HEAD /h HTTP/1.1\r\n\r\n");
    TReply r = client.Read(true);
    ASSERT_TRUE(r.Ok);
    EXPECT_NE(r.Head.find("Content-Length: 10\r\n"),
              std::string::npos); // "HEAD /h - " without a body
    // The next reply starts right after the head: no body bytes came between.
    EXPECT_EQ(client.Get("/next").Body, "GET /next - ");
}

TEST_F(HttpServerTest, AHandlerErrorBecomesStatus500WithItsText) {
    THttpTestClient client(Port());
    TReply r = client.Get("/throw");
    EXPECT_EQ(r.Status, 500);
    EXPECT_EQ(r.Body, "broken handler");
    EXPECT_EQ(client.Get("/after").Status, 200); // the connection goes on
}

// Each malformed head gets its parser status with Connection: close, and then the server closes
// the socket. The last fresh client shows the server still accepts after all of them.
TEST_F(HttpServerTest, MalformedRequestsGetTheirStatusAndACleanClose) {
    struct Case {
        std::string raw;
        int status;
    } cases[] = {
        {"GARBAGE\r\n\r\n", 400},
        {"GET /a%zz HTTP/1.1\r\n\r\n", 400},
        {"GET /a HTTP/1.1\r\n" + std::string(20000, 'x') + "\r\n\r\n", 431},
        {"GET /a HTTP/3.0\r\n\r\n", 505},
    };
    for (const Case& c : cases) {
        THttpTestClient client(Port());
        client.Send(c.raw);
        TReply r = client.Read();
        EXPECT_EQ(r.Status, c.status) << c.raw.substr(0, 40);
        EXPECT_NE(r.Head.find("Connection: close"), std::string::npos);
        EXPECT_TRUE(client.ClosedByServer()) << c.raw.substr(0, 40);
    }
    EXPECT_EQ(THttpTestClient(Port()).Get("/still").Status, 200);
}

// An unknown method gets 501 but, unlike the malformed heads above, keeps the connection.
TEST_F(HttpServerTest, OtherMethodsGet501AndTheConnectionStays) {
    THttpTestClient client(Port());
    client.Send("DELETE /x HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.Read().Status, 501);
    EXPECT_EQ(client.Get("/y").Status, 200);
}

// Both an explicit close and an HTTP/1.0 request are answered in full before the server closes.
TEST_F(HttpServerTest, ClosesWhenTheRequestAsksForIt) {
    for (const char* raw :
         {"GET /a HTTP/1.1\r\nConnection: close\r\n\r\n", "GET /a HTTP/1.0\r\n\r\n"}) {
        THttpTestClient client(Port());
        client.Send(raw);
        TReply r = client.Read();
        EXPECT_EQ(r.Body, "GET /a - ");
        EXPECT_TRUE(client.ClosedByServer()) << raw;
    }
}

// With a 300 ms idle timeout, both a connection that sends nothing and one that sent only part of
// a head must be closed within the 5 s wait.
TEST(HttpServer, ClosesIdleConnections) {
    THttpServer server(Echo);
    server.SetIdleTimeoutMs(300);
    ASSERT_TRUE(server.Start(0));
    THttpTestClient idle(server.Port());
    EXPECT_TRUE(idle.ClosedByServer(5000));
    // A request half sent counts as idle too.
    THttpTestClient partial(server.Port());
    partial.Send("GET /a HTTP/1.1\r\n");
    EXPECT_TRUE(partial.ClosedByServer(5000));
}

// Forty requests for the 1 MiB body make 40 MiB of replies the client never reads, so the server's
// sends stall. The loop polls every 50 ms, for up to 10 s, until the server has dropped the
// connection.
TEST(HttpServer, APeerThatStopsReadingLosesItsConnection) {
    THttpServer server(Echo);
    server.SetIdleTimeoutMs(300);
    ASSERT_TRUE(server.Start(0));
    THttpTestClient reader(server.Port());
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "GET /big HTTP/1.1\r\n\r\n";
    reader.Send(many); // 40 MiB of replies that nobody reads
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gone = server.ConnectionCount() == 0;
    }
    EXPECT_TRUE(gone);
}

// Opens MaxConnections clients, each confirmed by a served request, and expects one more to be
// closed at once. After one client is destroyed, the count is polled for up to 2.5 s until a slot
// frees, and a new client must then be served.
TEST(HttpServer, ClosesConnectionsBeyondTheLimitAtOnce) {
    THttpServer server(Echo);
    ASSERT_TRUE(server.Start(0));
    std::vector<std::unique_ptr<THttpTestClient>> clients;
    for (int i = 0; i < THttpServer::MaxConnections; ++i) {
        clients.push_back(std::make_unique<THttpTestClient>(server.Port()));
        ASSERT_EQ(clients.back()->Get("/a").Status, 200) << i; // being served
    }
    THttpTestClient extra(server.Port());
    EXPECT_TRUE(extra.ClosedByServer());
    // One leaves, a new one is served.
    clients.front().reset();
    for (int attempt = 0; attempt < 50 && server.ConnectionCount() >= THttpServer::MaxConnections;
         ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    THttpTestClient next(server.Port());
    EXPECT_EQ(next.Get("/b").Status, 200);
}

// A second server cannot bind a port held by the first and stays inactive; once the first stops,
// the port can be taken.
TEST(HttpServer, APortInUseCannotBeStarted) {
    THttpServer first(Echo), second(Echo);
    ASSERT_TRUE(first.Start(0));
    EXPECT_FALSE(second.Start(first.Port()));
    EXPECT_FALSE(second.Active());
    first.Stop();
    // Once freed the port can be taken again.
    EXPECT_TRUE(second.Start(first.Port()));
}

// Stop closes an open keep-alive connection and may be called twice. Afterwards the port gets no
// reply, and the server can start again on the same port.
TEST(HttpServer, StopEndsOpenConnectionsAndIsSafeTwice) {
    THttpServer server(Echo);
    ASSERT_TRUE(server.Start(0));
    uint16_t port = server.Port();
    THttpTestClient client(port);
    ASSERT_EQ(client.Get("/a").Status, 200);
    server.Stop();
    EXPECT_TRUE(client.ClosedByServer());
    EXPECT_FALSE(server.Active());
    server.Stop();
    EXPECT_FALSE(THttpTestClient(port).Get("/b").Ok);
    ASSERT_TRUE(server.Start(port));
    EXPECT_EQ(THttpTestClient(port).Get("/c").Status, 200);
}

} // namespace
