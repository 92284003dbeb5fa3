// THost: starting and stopping the servers in their order, with the real
// catalogue, list state, HTTP and UDP servers on loopback.
#include "host/Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "FakeViewer.h"
#include "HttpTestClient.h"
#include "catalogue/ChannelFiles.h"
#include "host/Discovery.h"
#include "host/Socket.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"

namespace {

using namespace qv;
using namespace qvtest;

// Runs the work at once on the calling thread and counts each run; the counter is atomic because
// server threads may call it.
class TInlineMainThread : public IMainThread {
  public:
    void RunOnMainThread(const std::function<void()>& work) override {
        ++Runs;
        work();
    }
    std::atomic<int> Runs{0};
};

// A port nobody listens on right now.
uint16_t FreePort() {
    // Listening on port 0 lets the system choose a free port, which is read back from the probe.
    TSocket probe = TSocket::ListenTcp(0, 1);
    return probe.LocalPort();
}

class HostTest : public ::testing::Test {
  protected:
    // A viewer file and one driver whose channel file holds space 0 with channels A and B, on a
    // freshly chosen port each call.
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
    // FHost is declared last, so the members it is built from exist before it and are destroyed
    // after it.
    THost FHost{{FMessages, FMainThread, FViewer, FActions, FLister}};
};

// An empty viewer path and a path to a missing file both count as no viewer; none of the three
// failures records an error.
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
    // The names of space 0's channels come back joined by a form feed.
    EXPECT_EQ(THttpTestClient(static_cast<uint16_t>(s.Port)).Get("/GetChannelList?space=0").Body,
              "A\fB");

    // A discovery port of 0 means none was bound, and the UDP checks are then skipped.
    if (uint16_t udp = FHost.DiscoveryPort()) {
        EXPECT_GE(udp, FirstDiscoveryPort);
        EXPECT_LT(udp, FirstDiscoveryPort + DiscoveryPortCount);
        TSocket phone = TSocket::BindUdp(0);
        phone.SendTo("QuorvaneScan", 12, {LoopbackAddress, udp});
        ASSERT_EQ(phone.WaitReadable(3000), 1);
        char reply[256];
        TEndpoint from;
        ptrdiff_t n = phone.RecvFrom(reply, sizeof reply, from);
        // The reply carries the HTTP port between "<>" markers.
        EXPECT_NE(
            std::string(reply, static_cast<size_t>(n)).find("<>" + std::to_string(s.Port) + "<>"),
            std::string::npos);
        EXPECT_EQ(FMainThread.Runs, 1) << "the reply is made on the main thread";
    }

    FHost.StopServers();
    EXPECT_FALSE(FHost.Running());
    // Stopping closes the discovery socket, shown by the port going back to 0, and the HTTP
    // server, so /Exit then fails.
    EXPECT_EQ(FHost.DiscoveryPort(), 0);
    EXPECT_FALSE(THttpTestClient(static_cast<uint16_t>(s.Port)).Get("/Exit").Ok);
}

// A second host on the same settings finds the port taken, records exactly one error naming the
// port, and stays stopped.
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

    // A port above 65535 goes the same way, with that number in the message.
    s.Port = 70000;
    EXPECT_EQ(other.StartServers(s), TStartResult::PortInUse);
    EXPECT_EQ(otherMessages.Errors.back(), "Port70000は使用中です");
}

TEST_F(HostTest, ClosesARunningViewerThroughThePlugIn) {
    // With no viewer window, closing logs nothing on the fake platform; once a window exists, the
    // last log entry is "close".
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
    // One packet: the sync byte, a date text the fake library reads, then zeros up to 188 bytes;
    // two copies are returned.
    char text[40];
    // The literal is split after "\x47" because a hex escape would otherwise take the letters D
    // and A after it as more hex digits.
    std::snprintf(text, sizeof text, "\x47" "DATE %04d-%02d-%02d %02d", year, month, day, hour);
    std::string packet(188, '\0');
    packet.replace(0, std::strlen(text), text);
    return packet + packet;
}

// A month of 13 gives no valid start, so starting reports one error; once the file is rewritten
// with the current local hour, the next request builds the guide with no second error.
TEST_F(HostTest, AGuideThatFailsAtTheStartIsToldOnceAndBuiltByALaterRequest) {
    TServerSettings s = Settings();
    // Channel A's line carries 101, 4 and 16625, the ids the fake library's events are on.
    s.BonDriverPaths = {WriteDriver(
        FDir, "BonDriver_T", {";#SPACE(0,UHF)", "A,0,13,0,0,101,4,16625,1", "B,0,14,0,0,2,10,100,1"})};
    s.EpgDllPath = ProgramDir() + "/EpgFake.dll";
    s.EpgDataDir = FDir.Path("EpgData");
    FDir.Write("EpgData/epg.dat", DatedPackets(2026, 13, 1, 20));
    ASSERT_EQ(FHost.StartServers(s), TStartResult::Started);
    ASSERT_EQ(FMessages.Errors.size(), 1u);
    EXPECT_NE(FMessages.Errors[0].find("no valid start"), std::string::npos) << FMessages.Errors[0];

    THttpTestClient phone(static_cast<uint16_t>(s.Port));
    EXPECT_EQ(phone.Get("/GetChannelList?space=0").Body, "A\fB")
        << "no guide yet, and the failure is not told again";
    // The current local hour makes the fake's two events, at hh:00 and hh:30, the ones on air and
    // next when the request comes.
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);
    FDir.Write("EpgData/epg.dat",
               DatedPackets(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour));
    char programmes[64];
    std::snprintf(programmes, sizeof programmes, "%02d:00 News<br>%02d:30 ドラマ", local.tm_hour,
                  local.tm_hour);
    // Channel A, whose ids match the fake's events, gets the programme text after its name.
    EXPECT_EQ(phone.Get("/GetChannelList?space=0").Body, std::string("A<br>") + programmes);
    EXPECT_EQ(FMessages.Errors.size(), 1u);
}

} // namespace
