// THost: starting and stopping the servers in their order, with the real
// catalogue, list state, HTTP and UDP servers on loopback.
#include "host/Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FakeViewer.h"
#include "HttpTestClient.h"
#include "catalogue/ChannelFiles.h"
#include "host/Discovery.h"
#include "host/Socket.h"
#include "platform/DirectoryLister.h"

namespace {

using namespace qv;
using namespace qvtest;

// The main thread as the UDP thread meets it: each trip takes its time
// (a settings window busy painting, say).
class TInlineMainThread : public IMainThread {
  public:
    void RunOnMainThread(const std::function<void()>& work) override {
        ++Runs;
        std::this_thread::sleep_for(TripTime);
        work();
    }
    std::atomic<int> Runs{0};
    std::chrono::milliseconds TripTime{0};
};

// Another program (a running Quorvane, say) may hold all five ports.
const char NoDiscoveryPort[] = "no discovery port of 56765 to 56769 is free on this machine";

// A port nobody listens on right now.
uint16_t FreePort() {
    TSocket probe = TSocket::ListenTcp(0, 1);
    return probe.LocalPort();
}

class HostTest : public ::testing::Test {
  protected:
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
    THost FHost{{FMessages, FMainThread, FViewer, FActions, FLister}};
};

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

TEST_F(HostTest, AnswersTheProbeOnTheMainThreadUntilStopped) {
    TServerSettings s = Settings();
    ASSERT_EQ(FHost.StartServers(s), TStartResult::Started);
    const uint16_t udp = FHost.DiscoveryPort();
    if (udp == 0) GTEST_SKIP() << NoDiscoveryPort;
    EXPECT_GE(udp, FirstDiscoveryPort);
    EXPECT_LT(udp, FirstDiscoveryPort + DiscoveryPortCount);
    TSocket phone = TSocket::BindUdp(0);
    phone.SendTo("QuorvaneScan", 12, {LoopbackAddress, udp});
    ASSERT_EQ(phone.WaitReadable(3000), 1);
    char reply[256];
    TEndpoint from;
    ptrdiff_t n = phone.RecvFrom(reply, sizeof reply, from);
    EXPECT_NE(std::string(reply, static_cast<size_t>(n)).find("<>" + std::to_string(s.Port) + "<>"),
              std::string::npos);
    EXPECT_EQ(FMainThread.Runs, 1) << "the reply is made on the main thread";

    FHost.StopServers();
    EXPECT_EQ(FHost.DiscoveryPort(), 0);
}

TEST_F(HostTest, AFloodOfOtherDatagramsNeverKeepsTheProbesWaiting) {
    FMainThread.TripTime = std::chrono::milliseconds(20);
    ASSERT_EQ(FHost.StartServers(Settings()), TStartResult::Started);
    const uint16_t udp = FHost.DiscoveryPort();
    if (udp == 0) GTEST_SKIP() << NoDiscoveryPort;

    TSocket flood = TSocket::BindUdp(0), phone = TSocket::BindUdp(0);
    const std::string junk[] = {"", "QuorvaneScan\n", "quorvanescan", "QuorvaneServer", std::string(1500, 'x')};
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
    EXPECT_EQ(FMainThread.Runs, answered) << "only the probes travel to the main thread";
}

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

    s.Port = 70000;
    EXPECT_EQ(other.StartServers(s), TStartResult::PortInUse);
    EXPECT_EQ(otherMessages.Errors.back(), "Port70000は使用中です");
}

TEST_F(HostTest, ClosesARunningViewerThroughThePlugIn) {
    FHost.CloseViewer();
    EXPECT_TRUE(FViewer.Log().empty());
    FViewer.AddViewerWindow(20, 7);
    FHost.CloseViewer();
    EXPECT_EQ(FViewer.Log().back(), "close");
}

} // namespace
