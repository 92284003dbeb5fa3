// The discovery reply, the host's identity, and the responder on real
// loopback sockets.
#include "host/net/Discovery.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/TextConv.h"
#include "host/net/UdpServer.h"

namespace {

using namespace qv;

// The reply joins a fixed prefix, the host name, the decimal port and the six MAC bytes with "<>".
// Each byte is written as two upper-case hex digits, keeping a leading zero. An empty name still
// keeps its field, which gives "<><>".
TEST(DiscoveryReply, NamePortAndMacInUpperCaseHex) {
    struct Case {
        const char* name;
        TMacAddress mac;
        int32_t port;
        const char* reply;
    } cases[] = {
        {"PC1", {}, 45000, "QuorvaneServer<>PC1<>45000<>00:00:00:00:00:00"},
        {"den-pc",
         {0x00, 0x1B, 0x2C, 0x0D, 0x4E, 0x5F},
         8080,
         "QuorvaneServer<>den-pc<>8080<>00:1B:2C:0D:4E:5F"},
        {"", {0x0A, 0xFF, 0x10, 0x01, 0xAB, 0xC0}, 1, "QuorvaneServer<><>1<>0A:FF:10:01:AB:C0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDiscoveryReply({c.name, c.mac}, c.port), c.reply);
}

// The identity holds the name as UTF-8, and the reply is expected to carry it in other bytes,
// those of the ANSI code page, while the ASCII part and the rest of the reply stay as they are.
TEST(DiscoveryReply, TheHostNameIsSentInTheAnsiCodePage) {
    THostIdentity id{"\xe3\x83\x86\xe3\x83\xac\xe3\x83\x93PC", {}}; // テレビPC
    EXPECT_EQ(FormatDiscoveryReply(id, 45000),
              "QuorvaneServer<>\x83\x65\x83\x8c\x83\x72PC<>45000<>00:00:00:00:00:00");
}

// Only a datagram equal byte for byte to the scan keyword gets a reply. A trailing newline or NUL,
// other letter case, a shorter prefix, a leading blank, an empty datagram and a server's own reply
// all give an empty optional, so a reply never triggers another reply.
TEST(DiscoveryReply, OnlyTheExactKeywordIsAnswered) {
    THostIdentity id{"PC1", {}};
    EXPECT_EQ(UDPServerUDPRead("QuorvaneScan", id, 45000),
              "QuorvaneServer<>PC1<>45000<>00:00:00:00:00:00");
    for (const std::string& other : std::vector<std::string>{
             "QuorvaneScan\n", "quorvanescan", "QuorvaneSca", "", " QuorvaneScan",
             std::string("QuorvaneScan\0", 13), "QuorvaneServer<>PC1<>1<>00:00:00:00:00:00"})
        EXPECT_FALSE(UDPServerUDPRead(other, id, 45000).has_value()) << other;
}

// Failed lookups give empty results: an empty or unresolvable name gives an empty address. Any
// text that is not a usable dotted IPv4 address, including the unspecified and loopback addresses,
// gives six zero MAC bytes. The host's own name must never come back empty.
TEST(HostIdentity, LooksUpAddressesAndTellsNothingForBadOnes) {
    EXPECT_EQ(GetHostAddress(""), "");
    EXPECT_EQ(GetHostAddress("localhost"), "127.0.0.1");
    EXPECT_EQ(GetHostAddress("no-such-host.invalid"), "");
    const TMacAddress zero{};
    for (const char* text : {"", "abc", "0.0.0.0", "1.2.3", "1.2.3.4.5", "256.1.1.1", "127.0.0.1"})
        EXPECT_EQ(GetMacAddress(text), zero) << text;
    THostIdentity self = LookUpHostIdentity();
    EXPECT_FALSE(self.FHostName.empty());
}

// A probe sender on its own port.
class TProbe {
  public:
    // Binding to port 0 lets the system pick a free port, so each probe has its own port and
    // replies can be told apart.
    TProbe() : FSocket(TSocket::BindUdp(0)) {}
    void Send(uint16_t port, const std::string& text) {
        FSocket.SendTo(text.data(), text.size(), {LoopbackAddress, port});
    }
    // The next datagram, or "" when none comes within the time.
    std::string Receive(int timeoutMs = 3000) {
        // A timeout and a wait error both read as no datagram.
        if (FSocket.WaitReadable(timeoutMs) <= 0) return "";
        char buffer[512];
        TEndpoint from;
        ptrdiff_t n = FSocket.RecvFrom(buffer, sizeof buffer, from);
        // A zero-length or failed read gives the same empty string as a timeout.
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
    }

  private:
    TSocket FSocket;
};

// The responder as the window wires it, answering on the listening thread.
class ResponderTest : public ::testing::Test {
  protected:
    // Port 0 again; the port actually bound is read back through FServer.Port().
    void SetUp() override { ASSERT_TRUE(FServer.Start(0)); }
    THostIdentity FIdentity{"PC1", {0, 0x1B, 0x2C, 0x0D, 0x4E, 0x5F}};
    // The handler runs on the server's listening thread and answers through the same server to the
    // sender's endpoint. FIdentity is declared before FServer, so it is already built when the
    // server can first call the handler.
    TUdpServer FServer{[this](const TUdpDatagram& d) {
        if (auto reply = UDPServerUDPRead(d.Data, FIdentity, 45000)) FServer.SendTo(d.Peer, *reply);
    }};
};

// Two probes from different ports each get exactly one reply at their own port; the short 200 ms
// read afterwards checks that no second copy arrives.
TEST_F(ResponderTest, EachProbeIsAnsweredAtItsOwnPort) {
    TProbe first, second;
    first.Send(FServer.Port(), "QuorvaneScan");
    second.Send(FServer.Port(), "QuorvaneScan");
    EXPECT_EQ(first.Receive(), "QuorvaneServer<>PC1<>45000<>00:1B:2C:0D:4E:5F");
    EXPECT_EQ(second.Receive(), "QuorvaneServer<>PC1<>45000<>00:1B:2C:0D:4E:5F");
    EXPECT_EQ(first.Receive(200), ""); // one reply each
}

// A wrong keyword, wrong case and a 4000-byte datagram get no reply within 500 ms, and the final
// exchange shows the listener still answers after them.
TEST_F(ResponderTest, OtherDatagramsGetNoReply) {
    TProbe probe;
    probe.Send(FServer.Port(), "QuorvaneScan\n");
    probe.Send(FServer.Port(), "quorvanescan");
    probe.Send(FServer.Port(), std::string(4000, 'Q'));
    EXPECT_EQ(probe.Receive(500), "");
    probe.Send(FServer.Port(), "QuorvaneScan"); // still listening
    EXPECT_NE(probe.Receive(), "");
}

// Looks for bases 97 apart until DiscoveryPortCount consecutive ports bind. It keeps the first two
// held and frees the rest, so the start must skip those two and return base + 2, for example 41002
// for base 41000. Binding all of them again, while the server holds base + 2, leaves nothing free,
// so the second start returns 0 and stays inactive. The first suitable base ends the test.
TEST(UdpServer, TakesTheFirstFreePortOfTheRange) {
    // Five free ports in a row, of which the first two are then taken.
    for (uint16_t base = 41000; base < 60000; base += 97) {
        std::vector<TSocket> held;
        for (int i = 0; i < DiscoveryPortCount; ++i) {
            TSocket s = TSocket::BindUdp(static_cast<uint16_t>(base + i));
            if (!s.Valid()) break;
            held.push_back(std::move(s));
        }
        if (held.size() != static_cast<size_t>(DiscoveryPortCount)) continue;
        held.resize(2);
        TUdpServer server(nullptr);
        EXPECT_EQ(StartOnFirstFreePort(server, base, DiscoveryPortCount), base + 2);
        TUdpServer none(nullptr);
        for (int i = 0; i < DiscoveryPortCount; ++i)
            held.push_back(TSocket::BindUdp(static_cast<uint16_t>(base + i)));
        EXPECT_EQ(StartOnFirstFreePort(none, base, DiscoveryPortCount), 0);
        EXPECT_FALSE(none.Active());
        return;
    }
    FAIL() << "no five free ports in a row";
}

// A second Start while running fails and Stop may be called twice. Sending after Stop fails, and
// the same port can be bound again right after Stop.
TEST(UdpServer, StopsAndStartsAgain) {
    TUdpServer server(nullptr);
    ASSERT_TRUE(server.Start(0));
    uint16_t port = server.Port();
    EXPECT_FALSE(server.Start(0));
    server.Stop();
    server.Stop();
    EXPECT_FALSE(server.SendTo({LoopbackAddress, port}, "x"));
    EXPECT_TRUE(server.Start(port));
}

} // namespace
