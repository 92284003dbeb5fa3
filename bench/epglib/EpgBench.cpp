// How fast the host's EPG rebuild feeds a folder through our library: a
// 200 MB folder of .dat files (made once by the generator), read from the
// page cache, every packet passed to AddTSPacketEP as the host passes it,
// then every service's events read back. One thread.
//   epg_bench [--mb=200] [--runs=5] [--folder=DIR]
// Two folders: "carousel", the repeating schedule a recording of EPG data
// holds (each section many times, a few of them in new versions), and
// "distinct", every section new, so each is decoded (the worst case).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "EitWriter.h"
#include "catalogue/EPGInfoManager.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

constexpr size_t SectionsPerFile = 15000; // some 10 MB

// One EIT section with four events. For service 3, table 0x51 and number 8: network id 4 (service
// below 100), stream id 16384 (3 / 8 = 0), service id 103, event ids 1056 to 1059. For e = 0,
// minutes = 1440 + 8 * 180 / 8 = 1620, giving day 2 at 03:00.
TEitSectionPlan ScheduleSection(uint16_t service, uint8_t table, uint8_t number, uint8_t version) {
    TEitSectionPlan s;
    s.TableId = table;
    s.OriginalNetworkId = uint16_t(service < 100 ? 4 : 32736);
    s.TransportStreamId = uint16_t(16384 + service / 8);
    s.ServiceId = uint16_t(100 + service);
    s.Version = version;
    s.SectionNumber = s.LastSectionNumber = number;
    for (int e = 0; e < 4; ++e) {
        TEitEventPlan ev;
        ev.EventId = uint16_t((table - 0x50) * 1024 + number * 4 + e);
        const int minutes = (table - 0x50) * 1440 + number * 180 / 8 + e * 45;
        ev.Year = 2026, ev.Month = 12, ev.Day = 1 + minutes / 1440 % 28;
        ev.Hour = minutes / 60 % 24, ev.Minute = minutes % 60;
        ev.DurationSec = 45 * 60;
        ev.Title = u"[字][デ]番組タイトル第" + std::u16string(1, char16_t(u'０' + e)) +
                   u"回 ドラマ「ＡＢＣ」";
        ev.Text = u"きょうの特集は全国の天気と交通情報、そしてスポーツの結果をお伝えします。";
        s.Events.push_back(ev);
    }
    return s;
}

// Writes sections into files of SectionsPerFile sections until `total` bytes.
class TFolderWriter {
  public:
    // Full() looks only at bytes already flushed, so callers keep adding until the next
    // 15000-section boundary. A generated folder therefore always holds at least `total` bytes.
    TFolderWriter(fs::path folder, size_t total) : FFolder(std::move(folder)), FTotal(total) {}
    bool Full() const { return FWritten >= FTotal; }
    void Add(const TEitSectionPlan& s) {
        FWriter.AddSection(BuildEitSection(s));
        if (++FSections == SectionsPerFile) Flush();
    }
    void Finish() { Flush(); }

  private:
    // The writer is replaced even when nothing is pending. An empty batch writes no file, so
    // Finish right after an automatic flush adds no empty epgNNN.dat.
    void Flush() {
        const std::vector<uint8_t> packets = FWriter.Finish();
        FWriter = TTsPacketWriter(0x12);
        FSections = 0;
        if (packets.empty()) return;
        char name[32];
        std::snprintf(name, sizeof name, "epg%03d.dat", FFiles++);
        std::ofstream(FFolder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(packets.data()), std::streamsize(packets.size()));
        FWritten += packets.size();
    }

    fs::path FFolder;
    size_t FTotal, FWritten = 0, FSections = 0;
    int FFiles = 0;
    TTsPacketWriter FWriter{0x12};
};

// Each pass writes 48 services times 8 days times 8 segments, which is 3072 sections, each with
// its own version slot. Full is checked only between passes, so the last pass always completes.
// Seed 7 makes every generated folder identical.
void MakeCarousel(const fs::path& folder, size_t total) {
    TFolderWriter out(folder, total);
    std::mt19937 random(7);
    std::vector<uint8_t> versions(48 * 8 * 8);
    while (!out.Full())
        for (uint16_t service = 0; service < 48; ++service)
            for (uint8_t day = 0; day < 8; ++day)
                for (uint8_t segment = 0; segment < 8; ++segment) {
                    uint8_t& version = versions[(service * 8 + day) * 8 + segment];
                    // The & 0x1F keeps the version within five bits, so 31 wraps to 0.
                    if (random() % 20 == 0) version = (version + 1) & 0x1F; // one in 20 changes
                    out.Add(ScheduleSection(service, uint8_t(0x50 + day), uint8_t(segment * 8),
                                            version));
                }
    out.Finish();
}

// Each service gets 16 tables of 100 sections, all at version 0. Full is checked per table, so a
// table in progress still gets all 100 sections.
void MakeDistinct(const fs::path& folder, size_t total) {
    TFolderWriter out(folder, total);
    for (uint16_t service = 0; !out.Full(); ++service)
        for (uint8_t table = 0x50; table < 0x60 && !out.Full(); ++table)
            for (int number = 0; number < 100; ++number)
                out.Add(ScheduleSection(service, table, uint8_t(number), 0));
    out.Finish();
}

uintmax_t FolderBytes(const fs::path& folder) {
    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".dat") bytes += entry.file_size();
    return bytes;
}

// An existing folder is reused when its .dat files reach `total`. Otherwise it is wiped and
// regenerated. A larger folder from an earlier, bigger --mb is kept as it is; Measure reports its
// real size.
void Prepare(const fs::path& folder, size_t total, void (*make)(const fs::path&, size_t)) {
    if (fs::exists(folder) && FolderBytes(folder) >= total) return;
    std::printf("writing %s ...\n", folder.string().c_str());
    fs::remove_all(folder);
    fs::create_directories(folder);
    make(folder, total);
}

// Takes a copy so the caller's order is kept. For an even count it returns the upper of the two
// middle values.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The library alone: every file read into one reused buffer, fed packet by
// packet, then every service's events asked for. The number of services.
size_t FeedLibrary(const fs::path& folder) {
    // Every entry in the folder is read, not only .dat files. Whole 188-byte packets are fed, and
    // any shorter tail of a file is skipped.
    IEpgLibrary& epg = *EpgDll();
    uint32_t id = 0;
    epg.InitializeEP(0, &id);
    std::vector<uint8_t> buffer;
    for (const auto& entry : fs::directory_iterator(folder)) {
        buffer.resize(entry.file_size());
        std::ifstream(entry.path(), std::ios::binary)
            .read(reinterpret_cast<char*>(buffer.data()), std::streamsize(buffer.size()));
        for (size_t at = 0; at + 188 <= buffer.size(); at += 188)
            epg.AddTSPacketEP(id, buffer.data() + at, 188);
    }
    uint32_t count = 0;
    const TEpgServiceRecord* services = nullptr;
    epg.GetServiceListEpgDBEP(id, &count, &services);
    // The service list is copied before the event queries, so the loop does not depend on the
    // returned array staying valid across them.
    const std::vector<TEpgServiceRecord> copy(services, services + count);
    for (const TEpgServiceRecord& s : copy) {
        uint32_t n = 0;
        const TEpgEventRecord* events = nullptr;
        // The events are requested but not examined; only the cost of the query counts.
        epg.GetEpgInfoListEP(id, s.original_network_id, s.transport_stream_id, s.service_id, &n,
                             &events);
    }
    epg.UnInitializeEP(id);
    return copy.size();
}

// The host's whole rebuild: its own file reading, the library, and its lists.
size_t HostRefresh(const fs::path& folder) {
    TSystemDirectoryLister lister;
    TEPGInfoManager manager(folder.string(), *EpgDll(), lister, SystemClock());
    manager.Refresh();
    return manager.Lists().size();
}

// Runs `runs` + 1 feeds and drops the first. Throughput uses decimal megabytes: the default 200
// MiB (209715200 bytes) prints as about 209.7 MB.
void Measure(const char* name, const char* path, size_t (*feed)(const fs::path&),
             const fs::path& folder, int runs) {
    const double mb = double(FolderBytes(folder)) / 1e6;
    std::vector<double> seconds;
    size_t services = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 fills the page cache
        const auto start = std::chrono::steady_clock::now();
        services = feed(folder);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (run > 0) seconds.push_back(took.count());
    }
    const double median = Median(seconds);
    std::printf("%-9s %-13s %6.1f MB  %3zu services  median %.3f s  %6.1f MB/s  (best %.1f MB/s of "
                "%d runs)\n",
                name, path, mb, services, median, mb / median,
                mb / *std::min_element(seconds.begin(), seconds.end()), runs);
}

} // namespace

int main(int argc, char** argv) {
    size_t megabytes = 200;
    int runs = 5;
    fs::path root = fs::path(ProgramDir()) / ".." / "bench-epg";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // rfind(prefix, 0) == 0 tests for a prefix. A non-numeric value makes stoul or stoi throw.
        if (a.rfind("--mb=", 0) == 0)
            megabytes = std::stoul(a.substr(5));
        else if (a.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::stoi(a.substr(7)));
        else if (a.rfind("--folder=", 0) == 0)
            root = a.substr(9);
        else {
            std::fprintf(stderr, "usage: epg_bench [--mb=200] [--runs=5] [--folder=DIR]\n");
            return 2;
        }
    }
    // QV_EPGLIB_FILE is a string-literal macro, joined to "/" at compile time.
    const std::string library = ProgramDir() + "/" QV_EPGLIB_FILE;
    if (!LoadEpgDll(library)) {
        std::fprintf(stderr, "epg_bench: cannot load %s\n", library.c_str());
        return 1;
    }
    // `--mb` counts mebibytes: 200 << 20 = 209715200 bytes.
    const size_t total = megabytes << 20;
    Prepare(root / "carousel", total, MakeCarousel);
    Prepare(root / "distinct", total, MakeDistinct);
    for (const char* kind : {"carousel", "distinct"}) {
        Measure(kind, "library", FeedLibrary, root / kind, runs);
        Measure(kind, "host rebuild", HostRefresh, root / kind, runs);
    }
    UnloadEpgDll();
    return 0;
}
