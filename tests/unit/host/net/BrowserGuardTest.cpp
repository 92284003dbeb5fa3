// Which browser requests the command server refuses: other sites, and names
// re-pointed at the PC. The phone app's requests always pass.
#include "host/net/BrowserGuard.h"

#include <gtest/gtest.h>

#include "host/net/HttpRequestParser.h"

namespace {

using namespace qv;

// The computer name used by every check below; most host fields in the tables spell it in another
// letter case, so the match is expected to ignore case.
constexpr const char* Computer = "MyPC";

// Each of these Host values must count as this PC. That covers any well-formed dotted IPv4
// literal, not only the PC's own address, with or without a port. It covers bracketed IPv6,
// including a zone suffix and an IPv4-mapped form. It also covers localhost and the computer name
// in any letter case, with one trailing dot or followed by further domain labels.
TEST(BrowserGuardTest, HostFieldsOfThisPC) {
    const char* own[] = {
        "192.168.1.5:45000",
        "192.168.1.5",
        "127.0.0.1:45000",
        "0.0.0.0",
        "255.255.255.255:1",
        "localhost:45000",
        "LocalHost",
        "localhost.",
        "mypc:45000",
        "MYPC",
        "mypc.",
        "mypc.fritz.box:45000",
        "MyPC.local",
        "[::1]:45000",
        "[fe80::1%25eth0]:45000",
        "[::ffff:192.168.1.5]",
    };
    for (const char* host : own)
        EXPECT_TRUE(IsOwnHostField(host, Computer)) << host;
}

// Each must be refused. The cases are the name as a prefix or as a later label, and IPv4-like text
// with an octet over 255, three or five parts, a five-digit part, an empty part or a hex part.
// Also refused are localhost inside a longer name, an empty host or port, a port with trailing
// text or too many digits, unbracketed or unclosed IPv6, a name in brackets, a blank, and two
// trailing dots.
TEST(BrowserGuardTest, HostFieldsOfOtherNames) {
    const char* foreign[] = {
        "evil.example:45000",
        "evil.example",
        "mypcx",
        "mypc-evil.example",
        "evil.mypc",
        "xmypc.local",
        "192.168.1.5.evil.example",
        "256.1.1.1",
        "1.2.3",
        "1.2.3.4.5",
        "01234.1.1.1",
        "1..2.3",
        "0x7f.0.0.1",
        "localhost.evil.example",
        "sub.localhost",
        "",
        ":45000",
        "mypc:",
        "mypc:45000x",
        "mypc:1234567",
        "[mypc]",
        "[::1",
        "::1",
        "[]",
        "my pc",
        "mypc..",
    };
    for (const char* host : foreign)
        EXPECT_FALSE(IsOwnHostField(host, Computer)) << host;
}

// Only the computer name's text before its first dot is matched, and the domain after it is
// neither needed nor accepted alone. With an empty computer name, no name matches (not even a bare
// .local), while localhost still does.
TEST(BrowserGuardTest, OnlyTheFirstLabelOfTheComputersNameCounts) {
    EXPECT_TRUE(IsOwnHostField("mypc:45000", "MyPC.corp.example"));
    EXPECT_TRUE(IsOwnHostField("mypc.home.arpa", "MyPC.corp.example"));
    EXPECT_FALSE(IsOwnHostField("corp.example", "MyPC.corp.example"));
    // No name known: addresses and localhost only.
    EXPECT_FALSE(IsOwnHostField("mypc", ""));
    EXPECT_FALSE(IsOwnHostField(".local", ""));
    EXPECT_TRUE(IsOwnHostField("localhost", ""));
}

// The refusal for a request with these header lines.
const char* RefusalOf(const std::string& headerLines) {
    // Builds a whole GET head ending in its blank line; the parse is checked complete so that a
    // refusal here comes from the guard, not from a head the parser rejected.
    std::string raw = "GET /ButtonDown?button=5 HTTP/1.1\r\n" + headerLines + "\r\n";
    THttpRequest request;
    EXPECT_EQ(ParseRequestHead(raw, request).Status, THeadStatus::Complete) << headerLines;
    return BrowserRequestRefusal(request, Computer);
}

// None of these is refused. The cases are no Host at all, Sec-Fetch-Site same-origin or none, and
// an Origin whose scheme, host and port equal the Host field, with host letter case ignored. The
// last entry shows that blanks around the Sec-Fetch-Site value and its letter case do not matter.
TEST(BrowserGuardTest, RequestsThatPass) {
    const char* passing[] = {
        // The phone app: its HTTP library's fields and the PC's address.
        "Host: 192.168.1.5:45000\r\nConnection: Keep-Alive\r\nAccept-Encoding: gzip\r\n"
        "User-Agent: Dalvik/2.1.0 (Linux; U; Android 13; Pixel 7 Build/TQ3A)\r\n",
        "", // HTTP/1.0 tools send no Host
        // The browser remote itself, opened by address, by name and on the PC.
        "Host: 192.168.1.5:45000\r\nSec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: cors\r\n",
        "Host: mypc.local:45000\r\nSec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate\r\n",
        "Host: localhost:45000\r\nOrigin: http://localhost:45000\r\nSec-Fetch-Site: "
        "same-origin\r\n",
        "Host: 192.168.1.5:45000\r\nOrigin: http://192.168.1.5:45000\r\n",
        "Host: MYPC:45000\r\nOrigin: http://mypc:45000\r\n",
        "Host: [::1]:45000\r\nOrigin: http://[::1]:45000\r\n",
        "Host: 192.168.1.5:45000\r\nSec-Fetch-Site:  Same-Origin \r\n",
    };
    for (const char* lines : passing)
        EXPECT_EQ(RefusalOf(lines), nullptr) << lines;
}

// Any cross-site marking, even with no Host, gives "cross-site request". A same-site marking, an
// empty or comma-listed value, or an Origin that differs in scheme, port or whether a port is
// given gives "request from another site", as does an Origin with no Host. A Host that is not this
// PC gives "unknown host name" even when Origin and Sec-Fetch-Site agree with it.
TEST(BrowserGuardTest, RequestsThatAreRefused) {
    struct Case {
        const char* lines;
        const char* refusal;
    } cases[] = {
        {"Host: 192.168.1.5:45000\r\nSec-Fetch-Site: cross-site\r\n", "cross-site request"},
        {"Host: 192.168.1.5:45000\r\nSec-Fetch-Site: Cross-Site\r\n", "cross-site request"},
        {"Sec-Fetch-Site: cross-site\r\n", "cross-site request"},
        // A page on another port of the same host: its pictures and forms
        // come without an Origin, marked only as the same site.
        {"Host: 127.0.0.1:45000\r\nSec-Fetch-Site: same-site\r\n", "request from another site"},
        {"Host: localhost:45000\r\nSec-Fetch-Site: SAME-SITE\r\n", "request from another site"},
        {"Host: 192.168.1.5:45000\r\nSec-Fetch-Site: same-site\r\nOrigin: "
         "http://192.168.1.5:45000\r\n",
         "request from another site"},
        // A value no browser sends is no sign of the page either.
        {"Host: 192.168.1.5:45000\r\nSec-Fetch-Site: \r\n", "request from another site"},
        {"Host: 192.168.1.5:45000\r\nSec-Fetch-Site: same-origin, none\r\n",
         "request from another site"},
        {"Host: 192.168.1.5:45000\r\nOrigin: http://evil.example\r\n", "request from another site"},
        {"Host: 192.168.1.5:45000\r\nOrigin: null\r\n", "request from another site"},
        {"Host: 192.168.1.5:45000\r\nOrigin: https://192.168.1.5:45000\r\n",
         "request from another site"},
        {"Host: 192.168.1.5:45000\r\nOrigin: http://192.168.1.5:8080\r\n",
         "request from another site"},
        {"Host: 192.168.1.5:45000\r\nOrigin: http://192.168.1.5\r\n", "request from another site"},
        {"Origin: http://192.168.1.5:45000\r\n", "request from another site"},
        {"Host: evil.example:45000\r\n", "unknown host name"},
        {"Host: evil.example:45000\r\nOrigin: http://evil.example:45000\r\nSec-Fetch-Site: "
         "same-origin\r\n",
         "unknown host name"},
        {"Host: 192.168.1.5.nip.example:45000\r\n", "unknown host name"},
    };
    // ASSERT_NE ends the loop at the first case that wrongly passed, so EXPECT_STREQ is never
    // handed a null pointer.
    for (const Case& c : cases) {
        const char* refusal = RefusalOf(c.lines);
        ASSERT_NE(refusal, nullptr) << c.lines;
        EXPECT_STREQ(refusal, c.refusal) << c.lines;
    }
}

} // namespace
