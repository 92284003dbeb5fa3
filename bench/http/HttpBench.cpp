// The command server on loopback, driven like the phone drives it:
// "/ButtonDown?button=5" through the real server, command handler and
// viewer bridge, with a viewer that answers at once (the full trip through
// TVTest and the plug-in is measured end to end elsewhere).
//
//   http_bench [REQUESTS]               the server in this process (default 10000)
//   http_bench --port PORT [REQUESTS]   a running Quorvane.exe on 127.0.0.1:PORT
//
// Prints the median and 99th percentile round trip with 1 and 32 clients
// on kept-alive connections, and the process's memory, handles and threads
// before and after REQUESTS requests on fresh connections.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/app/CommandHandler.h"
#include "host/net/HttpServer.h"
#include "host/viewer/ViewerCodes.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <fstream>
#endif

using namespace qv;
using TClock = std::chrono::steady_clock;

namespace {

// A viewer window that is always there and answers every message with 0.
class TInstantViewer : public IViewerPlatform {
  public:
    uint32_t RegisterMessage(const std::string& name) override {
        return name == MessageName ? 1 : 2;
    }
    void EnumTopLevelWindows(const std::function<bool(const TTopWindow&)>& visit) override {
        visit({100, "TVTest Window", false, true, 42});
    }
    bool WindowExists(TWindow) override { return true; }
    intptr_t SendToWindow(TWindow, uint32_t, uintptr_t, intptr_t) override {
        ++Sends;
        return 0;
    }
    bool PostDropFiles(TWindow, const std::vector<uint8_t>&) override { return true; }
    std::unique_ptr<IProcessWait> OpenProcessForWait(uint32_t) override { return nullptr; }
    void SleepMs(int) override {}
    uint8_t* SharedBlock() override { return FBlock.data(); }
    std::atomic<long> Sends{0};

  private:
    std::vector<uint8_t> FBlock = std::vector<uint8_t>(SharedBlockSize);
};

class TNoCatalogue : public IDriverCatalogue {
  public:
    int32_t DriverCount(int32_t) const override { return 0; }
    const TBonDriverInfo* GetDriver(int32_t, int32_t) const override { return nullptr; }
    const TChannelInfo* GetChannel(int32_t, int32_t) const override { return nullptr; }
};

class TNoLists : public IListReplies {
  public:
    std::string GetChannelListText(int32_t) override { return ""; }
    std::string GetFileListText(int32_t) override { return ""; }
    int32_t ChannelPositionOfRow(int32_t) override { return 0; }
    std::string FilePathOfRow(int32_t) override { return ""; }
};

// One kept-alive connection sending the phone's request and reading "OK".
class TClient {
  public:
    explicit TClient(uint16_t port) : FSocket(TSocket::ConnectTcp(LoopbackAddress, port)) {
        FSocket.SetNoDelay();
    }
    bool RoundTrip(const std::string& request) {
        if (!FSocket.SendAll(request.data(), request.size())) return false;
        std::string buffer;
        char chunk[1024];
        for (;;) {
            size_t end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t at = buffer.find("Content-Length: ");
                size_t length = at == std::string::npos ? 0 : std::stoul(buffer.substr(at + 16));
                if (buffer.size() >= end + 4 + length)
                    return buffer.compare(end + 4, length, "OK") == 0;
            }
            ptrdiff_t n = FSocket.Recv(chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
        }
    }

  private:
    TSocket FSocket;
};

const std::string KeepAliveRequest = "GET /ButtonDown?button=5 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string ClosingRequest =
    "GET /ButtonDown?button=5 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

struct TUsage {
    double MemoryMiB = 0;
    long Handles = 0;
    long Threads = 0;
};

TUsage Usage() {
    TUsage u;
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS pmc{};
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    u.MemoryMiB = pmc.WorkingSetSize / 1048576.0;
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    u.Handles = static_cast<long>(handles);
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == GetCurrentProcessId()) ++u.Threads;
    CloseHandle(snap);
#else
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:")
            status >> u.MemoryMiB, u.MemoryMiB /= 1024.0;
        else if (key == "Threads:")
            status >> u.Threads;
    }
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++u.Handles;
        closedir(d);
        u.Handles -= 3; // ".", ".." and the folder's own descriptor
    }
#endif
    return u;
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(k), v.end());
    return v[k];
}

// Each client sends `perClient` requests on its own kept-alive connection.
std::vector<double> KeptAliveRoundTrips(uint16_t port, int clients, int perClient,
                                        std::atomic<int>& failures) {
    std::vector<std::vector<double>> times(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            TClient client(port);
            auto& mine = times[static_cast<size_t>(c)];
            mine.reserve(static_cast<size_t>(perClient));
            for (int i = 0; i < perClient; ++i) {
                auto t0 = TClock::now();
                if (!client.RoundTrip(KeepAliveRequest)) ++failures;
                mine.push_back(
                    std::chrono::duration<double, std::micro>(TClock::now() - t0).count());
            }
        });
    for (auto& t : threads)
        t.join();
    std::vector<double> all;
    for (auto& v : times)
        all.insert(all.end(), v.begin(), v.end());
    return all;
}

void Report(const char* what, std::vector<double> micros, double seconds) {
    double median = Percentile(micros, 0.5), p99 = Percentile(micros, 0.99);
    std::printf("%-34s %8zu req  median %8.1f us  p99 %8.1f us  %9.0f req/s\n", what, micros.size(),
                median, p99, static_cast<double>(micros.size()) / seconds);
}

// Kept-alive round trips with 1 and 32 clients, then `requests` on fresh
// connections; `server`, when the server runs in this process, is asked
// for its connections and the process's usage is shown around the latter.
void RunPhases(uint16_t port, int requests, THttpServer* server, std::atomic<int>& failures) {
    for (int clients : {1, 32}) {
        int perClient = std::max(50, requests / clients);
        KeptAliveRoundTrips(port, clients, std::min(perClient, 200), failures); // warm-up
        auto t0 = TClock::now();
        auto times = KeptAliveRoundTrips(port, clients, perClient, failures);
        double seconds = std::chrono::duration<double>(TClock::now() - t0).count();
        std::string what =
            "kept alive, " + std::to_string(clients) + (clients == 1 ? " client" : " clients");
        Report(what.c_str(), times, seconds);
    }

    // A new connection for every request: the worst case for threads and handles.
    for (int i = 0; i < 200; ++i)
        TClient(port).RoundTrip(ClosingRequest);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (server) server->ConnectionCount(); // reaps finished connection threads
    TUsage before = Usage();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(requests));
    auto t0 = TClock::now();
    for (int i = 0; i < requests; ++i) {
        auto r0 = TClock::now();
        if (!TClient(port).RoundTrip(ClosingRequest)) ++failures;
        times.push_back(std::chrono::duration<double, std::micro>(TClock::now() - r0).count());
    }
    double seconds = std::chrono::duration<double>(TClock::now() - t0).count();
    Report("new connection per request", times, seconds);
    if (!server) return;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(1500)); // closing connections linger up to 1 s
    int open = server->ConnectionCount();
    TUsage after = Usage();
    std::printf("%-34s memory %.1f -> %.1f MiB  handles %ld -> %ld  threads %ld -> %ld  open "
                "connections %d\n",
                "before/after the fresh connections", before.MemoryMiB, after.MemoryMiB,
                before.Handles, after.Handles, before.Threads, after.Threads, open);
}

} // namespace

int main(int argc, char** argv) {
    int arg = 1;
    uint16_t externalPort = 0;
    if (argc > 2 && std::string(argv[1]) == "--port") {
        externalPort = static_cast<uint16_t>(std::atoi(argv[2]));
        arg = 3;
    }
    int requests = argc > arg ? std::max(100, std::atoi(argv[arg])) : 10000;
    std::atomic<int> failures{0};

    if (externalPort) {
        RunPhases(externalPort, requests, nullptr, failures);
        std::printf("failed round trips %d\n", failures.load());
        return failures == 0 ? 0 : 1;
    }

    TInstantViewer viewer;
    TNoCatalogue catalogue;
    TViewerBridge bridge(viewer, catalogue);
    TNoLists lists;
    TNoHostActions actions;
    TCommandHandler handler(bridge, lists, actions);
    THttpServer server(
        [&](const THttpRequest& q, THttpResponse& r) { handler.HTTPServerCommandGet(q, r); });
    if (!server.Start(0)) {
        std::fprintf(stderr, "http_bench: cannot start the server\n");
        return 1;
    }
    RunPhases(server.Port(), requests, &server, failures);
    std::printf("viewer messages sent %ld, failed round trips %d\n", viewer.Sends.load(),
                failures.load());
    server.Stop();
    return failures == 0 ? 0 : 1;
}
