/*
 * Tests how a raw request head is parsed into method, decoded path, query parameters and headers.
 * It also checks the result that tells the server what to do next: Complete with head size, body
 * size and keep-alive, Incomplete until the closing blank line, or Error with the HTTP status and
 * text to answer. Every case parses a fresh request from one whole string in a single call.
 */
#include "host/net/HttpRequestParser.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;

THeadResult Parse(const std::string& raw, THttpRequest& request) {
    return ParseRequestHead(raw, request);
}

// HeadSize ends at the blank line, so the 4 bytes of "rest" are left out. Parameter names match
// without case, the value decodes %41 and '+' to "A b", and header values lose their outer blanks
// but keep inner ones.
TEST(HttpRequestParser, ReadsMethodPathQueryAndHeaders) {
    THttpRequest r;
    std::string raw =
        "GET /SelectBS?channel=2&x=%41+b HTTP/1.1\r\nHost: pc\r\nX-A:  v 1 \r\n\r\nrest";
    THeadResult h = Parse(raw, r);
    ASSERT_EQ(h.Status, THeadStatus::Complete);
    EXPECT_EQ(h.HeadSize, raw.size() - 4);
    EXPECT_TRUE(h.KeepAlive);
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Path, "/SelectBS");
    ASSERT_EQ(r.Params.size(), 2u);
    EXPECT_EQ(*r.Param("CHANNEL"), "2");
    EXPECT_EQ(*r.Param("x"), "A b");
    EXPECT_EQ(*r.Header("x-a"), "v 1");
    EXPECT_EQ(r.Param("missing"), nullptr);
}

// When a name repeats, the first one in the query wins even if a later one differs only in case; a
// name with no '=' gets an empty value.
TEST(HttpRequestParser, FirstOccurrenceOfAParameterCountsWhateverItsCase) {
    THttpRequest r;
    ASSERT_EQ(Parse("GET /a?Button=5&button=7&&flag HTTP/1.1\r\n\r\n", r).Status,
              THeadStatus::Complete);
    EXPECT_EQ(*r.Param("button"), "5");
    EXPECT_EQ(*r.Param("FLAG"), "");
}

// In the path %2F becomes a real slash and UTF-8 escapes become their bytes, but '+' stays '+';
// only the query turns '+' into a blank.
TEST(HttpRequestParser, DecodesThePathButKeepsPlusThere) {
    THttpRequest r;
    ASSERT_EQ(Parse("GET /a%2Fb+c%e3%81%82?q=%e3%81%82 HTTP/1.1\r\n\r\n", r).Status,
              THeadStatus::Complete);
    EXPECT_EQ(r.Path, "/a/b+c\xe3\x81\x82");
    EXPECT_EQ(*r.Param("q"), "\xe3\x81\x82");
}

// An absolute http target keeps only its path, or "/" when it has none, and a fragment is dropped.
// Bare LF line ends and blank lines before the request line are accepted, and HeadSize counts all
// of them, here the whole input.
TEST(HttpRequestParser, AcceptsAbsoluteTargetsBareLineFeedsAndLeadingBlankLines) {
    struct Case {
        const char* raw;
        const char* path;
    } cases[] = {
        {"GET http://192.0.2.1:45000/Exit?x=1 HTTP/1.1\r\n\r\n", "/Exit"},
        {"GET http://host HTTP/1.1\r\n\r\n", "/"},
        {"GET /Exit HTTP/1.1\nHost: a\n\n", "/Exit"},
        {"\r\n\r\nGET /Exit HTTP/1.1\r\n\r\n", "/Exit"},
        {"GET /Exit#frag HTTP/1.1\r\n\r\n", "/Exit"},
    };
    for (const Case& c : cases) {
        THttpRequest r;
        THeadResult h = Parse(c.raw, r);
        ASSERT_EQ(h.Status, THeadStatus::Complete) << c.raw;
        EXPECT_EQ(r.Path, c.path) << c.raw;
        EXPECT_EQ(h.HeadSize, std::string(c.raw).size()) << c.raw;
    }
}

// Without the final empty line, even when only its last LF is missing, the status is Incomplete,
// so the caller waits for more bytes.
TEST(HttpRequestParser, WaitsForTheEndOfTheHead) {
    for (const char* raw :
         {"", "GET /Exit HTTP/1.1", "GET /Exit HTTP/1.1\r\nHost: a\r\n", "GET / HTTP/1.1\r\n\r"}) {
        THttpRequest r;
        EXPECT_EQ(Parse(raw, r).Status, THeadStatus::Incomplete) << raw;
    }
}

// Each bad head gives Error with its status. That is 505 for a major version other than 1, 413 for
// a too large Content-Length, 501 for chunked transfer, and 431 for a request line or an
// unfinished head reaching MaxRequestHeadSize. Every other fault gives 400. Keep-alive is never
// set on an error.
TEST(HttpRequestParser, RejectsMalformedRequestsWithTheirStatus) {
    struct Case {
        std::string raw;
        int status;
    } cases[] = {
        {"GET /Exit\r\n\r\n", 400},                      // no version
        {"GET  /Exit HTTP/1.1\r\n\r\n", 400},            // two blanks
        {"GET /Exit HTTP/1.1 x\r\n\r\n", 400},           // extra field
        {"G(T /Exit HTTP/1.1\r\n\r\n", 400},             // not a token
        {"GET Exit HTTP/1.1\r\n\r\n", 400},              // not a path
        {"GET ftp://a/b HTTP/1.1\r\n\r\n", 400},         // other scheme
        {"GET /a%4 HTTP/1.1\r\n\r\n", 400},              // short escape
        {"GET /a?x=%zz HTTP/1.1\r\n\r\n", 400},          // bad escape in the query
        {"GET /a\x01 HTTP/1.1\r\n\r\n", 400},            // control character
        {"GET /a HTTP/1.x\r\n\r\n", 400},                // bad version
        {"GET /a HTTP/2.0\r\n\r\n", 505},                // other major version
        {"GET /a HTTP/1.1\r\nNo colon\r\n\r\n", 400},    // header without a colon
        {"GET /a HTTP/1.1\r\nBad Name: v\r\n\r\n", 400}, // blank in a name
        {"GET /a HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400},  // folded line
        {"GET /a HTTP/1.1\r\nA: b\x01\r\n\r\n", 400},    // control character in a value
        {"POST /a HTTP/1.1\r\nContent-Length: x\r\n\r\n", 400},
        {"POST /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"POST /a HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", 413},
        {"POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"GET /" + std::string(MaxRequestHeadSize, 'a') + " HTTP/1.1\r\n\r\n", 431},
        {"GET /a HTTP/1.1\r\n" + std::string(MaxRequestHeadSize, 'x'), 431}, // never ends
    };
    for (const Case& c : cases) {
        THttpRequest r;
        THeadResult h = Parse(c.raw, r);
        // Only the first 60 bytes are printed, since some cases are longer than
        // MaxRequestHeadSize.
        EXPECT_EQ(h.Status, THeadStatus::Error) << c.raw.substr(0, 60);
        EXPECT_EQ(h.ErrorStatus, c.status) << c.raw.substr(0, 60);
        EXPECT_FALSE(h.ErrorText.empty());
        EXPECT_FALSE(h.KeepAlive);
    }
}

// HTTP/1.1 keeps the connection unless it sends "Connection: close"; HTTP/1.0 closes unless it
// asks for Keep-Alive.
TEST(HttpRequestParser, KeepAliveFollowsVersionAndConnectionHeader) {
    struct Case {
        const char* raw;
        bool keepAlive;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        THttpRequest r;
        EXPECT_EQ(Parse(c.raw, r).KeepAlive, c.keepAlive) << c.raw;
    }
}

// BodySize reports the Content-Length value, 5 here.
TEST(HttpRequestParser, ReportsTheBodyLength) {
    THttpRequest r;
    THeadResult h = Parse("POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", r);
    ASSERT_EQ(h.Status, THeadStatus::Complete);
    EXPECT_EQ(h.BodySize, 5u);
    EXPECT_EQ(r.Method, "POST");
}

} // namespace
