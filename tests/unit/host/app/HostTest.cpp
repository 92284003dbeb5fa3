// THost: starting and stopping the servers in their order, with the real
// catalogue, list state, HTTP and UDP servers on loopback.
#include "host/app/Host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "FakeViewer.h"
#include "HttpTestClient.h"
#include "host/app/ViewerLaunch.h"
#include "catalogue/ChannelFiles.h"
#include "host/net/Discovery.h"
#include "host/net/Socket.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"

namespace {

using namespace qv;
using namespace qvtest;

// The main thread as the UDP thread meets it: each trip takes its time
// (a settings window busy painting, say).
class TInlineMainThread : public IMainThread {
  public:
    // Counts each trip, waits TripTime, then runs the work on the calling thread. Runs is atomic
    // because the UDP thread writes it while the test reads it.
    void RunOnMainThread(const std::function<void()>& work) override {
        ++Runs;
        std::this_thread::sleep_for(TripTime);
        work();
    }
    std::atomic<int> Runs{0};
    std::chrono::milliseconds TripTime{0};
};

// Polls up to 200 times at 10 ms intervals, about two seconds in all, then gives the condition one
// final check.
template <class F> bool Eventually(F condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Another program (a running Quorvane, say) may hold all five ports.
const char NoDiscoveryPort[] = "no discovery port of 56765 to 56769 is free on this machine";

// A port nobody listens on right now.
uint16_t FreePort() {
    // Port 0 lets the system pick a port. The socket closes when probe goes out of scope, so the
    // port is free again, though another program could still take it first.
    TSocket probe = TSocket::ListenTcp(0, 1);
    return probe.LocalPort();
}

class HostTest : public ::testing::Test {
  protected:
    // Writes a TVTest.exe into the temporary folder and one driver with a single UHF space holding
    // channels A and B, and picks a free port.
    TServerSettings Settings() {
        TServerSettings s;
        s.TVTestPath = FDir.Write("TVTest.exe", "MZ");
        s.BonDriverPaths = {
            WriteDriver(FDir, "BonDriver_T",
                        {";#SPACE(0,UHF)", "A,0,13,0,0,1,10,100,1", "B,0,14,0,0,2,10,100,1"})};
        s.Port = FreePort();
        return s;
    }
    TTempDir FDir;
    TRecordingMessages FMessages;
    TInlineMainThread FMainThread;
    TFakeViewerPlatform FViewer;
    TNoHostActions FActions;
    TSystemDirectoryLister FLister;
    // Every collaborator is a fake except the directory lister, which is the system one.
    THost FHost{{FMessages, FMainThread, FViewer, FActions, FLister}};
};

// An empty path or a missing file gives NoViewerPath, and no drivers gives NoDrivers. None of
// these reports a message or starts anything.
TEST_F(HostTest, StaysStoppedSilentlyWithoutViewerOrDrivers) {
    TServerSettings s = Settings();
    s.TVTestPath.clear();
    EXPECT_EQ(FHost.StartServers(s), TStartResult::NoViewerPath);
    s.TVTestPath = FDir.Path("missing.exe");
    EXPECT_EQ(FHost.StartServers(s), TStartResult::NoViewerPath);
    s = Settings();
    s.BonDriverPaths.clear();
    EXPECT_EQ(FHost.StartServers(s), TStartResult::NoDrivers);
    EXPECT_FALSE(FHost.Running());
    EXPECT_TRUE(FMessages.Errors.empty());
}

// A path that names a file here but that Windows would not start TVTest
// from: the power button would answer OK and start nothing.
TEST_F(HostTest, AViewerPathWindowsCannotStartIsToldAndLeavesTheServersStopped) {
    // Both the percent-sign name and a quoted form of an existing path count as bad. Each is
    // reported once through ViewerPathProblem with the path exactly as given.
    TServerSettings s = Settings();
    s.TVTestPath = FDir.Write("%TVTEST%.exe", "MZ");
    EXPECT_EQ(FHost.StartServers(s), TStartResult::BadViewerPath);
    s.TVTestPath = '"' + Settings().TVTestPath + '"';
    EXPECT_EQ(FHost.StartServers(s), TStartResult::BadViewerPath);
    EXPECT_FALSE(FHost.Running());
    ASSERT_EQ(FMessages.Errors.size(), 2u);
    EXPECT_EQ(FMessages.Errors[0], ViewerPathProblem(FDir.Path("%TVTEST%.exe")));
    EXPECT_EQ(FMessages.Errors[1], ViewerPathProblem(s.TVTestPath));
}

// EPG paths that cannot load produce no error, and the list is plain channel names. After
// stopping, the discovery port reads 0 and the HTTP port refuses connections.
TEST_F(HostTest, ServesThePhoneUntilStopped) {
    TServerSettings s = Settings();
    s.EpgDataDir = FDir.Path("EpgData"); // the library cannot load: no guide, no message
    s.EpgDllPath = FDir.Path("EpgDataCap3.dll");
    ASSERT_EQ(FHost.StartServers(s), TStartResult::Started);
    EXPECT_TRUE(FHost.Running());
    EXPECT_TRUE(FMessages.Errors.empty());
    EXPECT_EQ(THttpTestClient(static_cast<uint16_t>(s.Port)).Get("/GetChannelList?space=0").Body,
              "A\fB");

    FHost.StopServers();
    EXPECT_FALSE(FHost.Running());
    EXPECT_EQ(FHost.DiscoveryPort(), 0);
    EXPECT_FALSE(THttpTestClient(static_cast<uint16_t>(s.Port)).Get("/Exit").Ok);
}

// The browser remote's address as the tray menu shows it, and the guard
// against rebound names knowing this PC's own name.
TEST_F(HostTest, ServesTheBrowserRemoteToItsOwnNamesOnly) {
    // Empty before any start and again after stopping.
    EXPECT_EQ(FHost.BrowserAddress(), "");
    TServerSettings s = Settings();
    ASSERT_EQ(FHost.StartServers(s), TStartResult::Started);
    std::string address = FHost.BrowserAddress();
    std::string port = ":" + std::to_string(s.Port) + "/";
    EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
    ASSERT_GT(address.size(), port.size());
    EXPECT_EQ(address.substr(address.size() - port.size()), port) << address;

    auto statusFor = [&](const std::string& host) {
        THttpTestClient client(static_cast<uint16_t>(s.Port));
        client.Send("GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        return client.Read().Status;
    };
    // The port with its leading colon but without the trailing slash.
    std::string hostPort = port.substr(0, port.size() - 1); // ":45000"
    std::string name = LocalHostName();
    EXPECT_EQ(statusFor(address.substr(7, address.size() - 8)), 200);
    if (!name.empty()) {
        EXPECT_EQ(statusFor(name + hostPort), 200);
    }
    // A bare "localhost" with no port passes, while an unknown name on the right port is refused.
    EXPECT_EQ(statusFor("localhost"), 200);
    EXPECT_EQ(statusFor("rebound.example" + hostPort), 403);
    FHost.StopServers();
    EXPECT_EQ(FHost.BrowserAddress(), "");
}

TEST_F(HostTest, AnswersTheProbeOnTheMainThreadUntilStopped) {
    TServerSettings s = Settings();
    ASSERT_EQ(FHost.StartServers(s), TStartResult::Started);
    const uint16_t udp = FHost.DiscoveryPort();
    // 0 means no port in the discovery range could be bound.
    if (udp == 0) GTEST_SKIP() << NoDiscoveryPort;
    EXPECT_GE(udp, FirstDiscoveryPort);
    EXPECT_LT(udp, FirstDiscoveryPort + DiscoveryPortCount);
    TSocket phone = TSocket::BindUdp(0);
    // The 12-byte probe. The reply must contain the HTTP port between "<>" markers.
    phone.SendTo("QuorvaneScan", 12, {LoopbackAddress, udp});
    ASSERT_EQ(phone.WaitReadable(3000), 1);
    char reply[256];
    TEndpoint from;
    ptrdiff_t n = phone.RecvFrom(reply, sizeof reply, from);
    EXPECT_NE(std::string(reply, static_cast<size_t>(n)).find("<>" + std::to_string(s.Port) + "<>"),
              std::string::npos);
    // Exactly one main-thread trip for the single probe.
    EXPECT_EQ(FMainThread.Runs, 1) << "the reply is made on the main thread";

    FHost.StopServers();
    EXPECT_EQ(FHost.DiscoveryPort(), 0);
}

TEST_F(HostTest, AFloodOfOtherDatagramsNeverKeepsTheProbesWaiting) {
    // Each main-thread trip now costs 20 ms. The test can only pass if the UDP thread drops
    // non-probe datagrams itself, because 100 of them ahead of each probe would otherwise cost 2 s
    // against a 1 s wait.
    FMainThread.TripTime = std::chrono::milliseconds(20);
    ASSERT_EQ(FHost.StartServers(Settings()), TStartResult::Started);
    const uint16_t udp = FHost.DiscoveryPort();
    if (udp == 0) GTEST_SKIP() << NoDiscoveryPort;

    TSocket flood = TSocket::BindUdp(0), phone = TSocket::BindUdp(0);
    // The near misses are empty, a trailing newline, the wrong case, a similar word and an
    // oversized datagram.
    const std::string junk[] = {"", "QuorvaneScan\n", "quorvanescan", "QuorvaneServer",
                                std::string(1500, 'x')};
    constexpr int Probes = 13, JunkPerProbe = 100;
    int answered = 0;
    for (int probe = 0; probe < Probes; ++probe) {
        for (int i = 0; i < JunkPerProbe; ++i) {
            const std::string& d = junk[i % std::size(junk)];
            flood.SendTo(d.data(), d.size(), {LoopbackAddress, udp});
        }
        phone.SendTo("QuorvaneScan", 12, {LoopbackAddress, udp});
        // Behind 100 datagrams of junk that cost a trip each, the reply would take 2 s.
        if (phone.WaitReadable(1000) != 1) continue;
        char reply[256];
        TEndpoint from;
        answered += phone.RecvFrom(reply, sizeof reply, from) > 0;
    }
    EXPECT_EQ(answered, Probes);
    // Runs equal to answered shows that none of the junk made a trip.
    EXPECT_EQ(FMainThread.Runs, answered) << "only the probes travel to the main thread";
}

// A second host on a port already in use gets PortInUse, stays stopped with no discovery port, and
// reports one message naming the port.
TEST_F(HostTest, APortInUseIsReportedAndLeavesTheServersStopped) {
    TServerSettings s = Settings();
    ASSERT_EQ(FHost.StartServers(s), TStartResult::Started);
    TRecordingMessages otherMessages;
    THost other({otherMessages, FMainThread, FViewer, FActions, FLister});
    EXPECT_EQ(other.StartServers(s), TStartResult::PortInUse);
    EXPECT_FALSE(other.Running());
    EXPECT_EQ(other.DiscoveryPort(), 0);
    ASSERT_EQ(otherMessages.Errors.size(), 1u);
    EXPECT_EQ(otherMessages.Errors[0], "Port" + std::to_string(s.Port) + "は使用中です");

    // 70000 does not fit in a port number, but it is still reported as PortInUse with the number
    // as given.
    s.Port = 70000;
    EXPECT_EQ(other.StartServers(s), TStartResult::PortInUse);
    EXPECT_EQ(otherMessages.Errors.back(), "Port70000は使用中です");
}

// With no viewer window nothing is logged. With one, the last viewer call is the close.
TEST_F(HostTest, ClosesARunningViewerThroughThePlugIn) {
    FHost.CloseViewer();
    EXPECT_TRUE(FViewer.Log().empty());
    FViewer.AddViewerWindow(20, 7);
    FHost.CloseViewer();
    EXPECT_EQ(FViewer.Log().back(), "close");
}

// Two packets for the fake EPG library beside the test programs: its events
// (on service 101 of network 4, stream 16625) start at hh:00 and hh:30 of
// this date, each two hours long.
std::string DatedPackets(int year, int month, int day, int hour) {
    // Writes the formatted text at the start of a zero-filled 188-byte packet and returns two
    // copies. The text is at most 19 characters, which fits the 40-byte buffer.
    char text[40];
    std::snprintf(text, sizeof text,
                  "\x47"
                  "DATE %04d-%02d-%02d %02d",
                  year, month, day, hour);
    std::string packet(188, '\0');
    packet.replace(0, std::strlen(text), text);
    return packet + packet;
}

// Channel A carries the service, network and stream of the fake library's events. Month 13 is not
// a real date, so building the guide fails at start with one message.
TEST_F(HostTest, AGuideThatFailsAtTheStartIsToldOnceAndBuiltByALaterRequest) {
    TServerSettings s = Settings();
    s.BonDriverPaths = {
        WriteDriver(FDir, "BonDriver_T",
                    {";#SPACE(0,UHF)", "A,0,13,0,0,101,4,16625,1", "B,0,14,0,0,2,10,100,1"})};
    s.EpgDllPath = ProgramDir() + "/EpgFake.dll";
    s.EpgDataDir = FDir.Path("EpgData");
    FDir.Write("EpgData/epg.dat", DatedPackets(2026, 13, 1, 20));
    ASSERT_EQ(FHost.StartServers(s), TStartResult::Started);
    ASSERT_EQ(FMessages.Errors.size(), 1u);
    EXPECT_NE(FMessages.Errors[0].find("no valid start"), std::string::npos) << FMessages.Errors[0];

    THttpTestClient phone(static_cast<uint16_t>(s.Port));
    // Nothing in the files changes before this request, so it lists only the names and adds no
    // second message.
    EXPECT_EQ(phone.Get("/GetChannelList?space=0").Body, "A\fB")
        << "no guide yet, and the failure is not told again";
    const std::time_t now = std::time(nullptr);
    // The result of localtime is copied at once because it points to storage that later calls
    // reuse.
    const std::tm local = *std::localtime(&now);
    FDir.Write("EpgData/epg.dat",
               DatedPackets(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour));
    char programmes[64];
    std::snprintf(programmes, sizeof programmes, "%02d:00 News<br>%02d:30 ドラマ", local.tm_hour,
                  local.tm_hour);
    // After the file is rewritten with the current local date and hour, this request builds the
    // guide. Row A then carries its two programmes after "<br>", and the error count stays at one.
    EXPECT_EQ(phone.Get("/GetChannelList?space=0").Body, std::string("A<br>") + programmes);
    EXPECT_EQ(FMessages.Errors.size(), 1u);
}

// The option string and affinity mask are kept from StartServers and used by LaunchViewer. The
// launch is asynchronous, so the test waits for the viewer open to be awaited once.
TEST_F(HostTest, PowerOnStartsTVTestWithTheSettingsOfTheLastStart) {
    TServerSettings s = Settings();
    s.TVTestOption = "/tvtpipe /tvtplay /f";
    s.AffinityMask = 3;
    ASSERT_EQ(FHost.StartServers(s), TStartResult::Started);
    FHost.LaunchViewer();
    ASSERT_TRUE(Eventually([&] { return FViewer.OpenWaits() == 1; }));
    // The folder is the TVTest path without its file name, so the trailing separator is kept.
    const std::string folder =
        s.TVTestPath.substr(0, s.TVTestPath.size() - std::string("TVTest.exe").size());
    EXPECT_THAT(FViewer.Log(),
                ::testing::ElementsAre(
                    "start " + s.TVTestPath + " /tvtpipe /tvtplay /f in " + folder, "affinity 3"));
}

} // namespace
