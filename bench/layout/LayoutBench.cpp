// "/GetRemoconData" as the phone asks for it: a layout of 40 picture buttons
// (512 x 512 RGBA PNGs, layout Width 1080) read from remocon.dat, built into
// the layout stream and sent through the real HTTP server on loopback, one
// request after another. The whole request, with the build's pool at 1 worker
// and at one worker per processor the process may use, cold (nothing
// prepared anywhere), after a start (the memory cache empty, the store of
// prepared pictures on disk filled) and warm (the memory cache shared by the
// requests, as the host keeps it):
//
//   layout_bench [--grain] [ROUNDS]   (default 21 rounds; --grain: photograph-like pictures)
//   taskset -c 0,1 layout_bench  the 2-core case of the target (under 60 ms)
//
// For comparison it also times the other way of sharing the work: the
// pictures one after another, each scaled over the whole pool.
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/AlignedAlloc.h"
#include "base/Errors.h"
#include "host/net/HttpServer.h"
#include "host/net/Socket.h"
#include "imaging/ColorTables.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"
#include "layout/LayoutFile.h"
#include "layout/LayoutStream.h"
#include "layout/PreparedPictureCache.h"
#include "layout/PreparedPictureStore.h"
#include "platform/File.h"
#include "platform/UserMessages.h"
#include "StbReference.h"
#ifdef QV_BENCH_VIPS
#include "VipsPeer.h"
#endif

using namespace qv;
using TClock = std::chrono::steady_clock;

namespace {

constexpr int PictureCount = 40;
constexpr int PictureSide = 512;

class TPrintedMessages : public IUserMessages {
  public:
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
    }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
};

// An icon-like picture: a shaded disc and a ring of its own colour over a
// transparent background; with grain, the colour of every pixel varies a
// little, as in a photograph, and the PNG is ten times larger.
std::vector<uint8_t> PicturePng(int index, bool grainy) {
    const int32_t n = PictureSide, stride = Stride8(n, 4);
    TImageData image{
        static_cast<uint8_t*>(AlignedAlloc(size_t(stride) * n, 64)), n, n, stride, 4, 8};
    std::mt19937 grain{static_cast<uint32_t>(index)};
    const double hue = index * 0.61;
    const uint8_t colour[3] = {uint8_t(128 + 120 * std::sin(hue)),
                               uint8_t(128 + 120 * std::sin(hue + 2.1)),
                               uint8_t(128 + 120 * std::sin(hue + 4.2))};
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const double r = std::hypot(x - n / 2.0, y - n / 2.0) / (n / 2.0);
            const double disc = std::clamp((0.62 - r) * 40, 0.0, 1.0);
            const double ring = std::clamp(1 - std::fabs(r - 0.8) * 30, 0.0, 1.0);
            uint8_t* p = image.Pixels + size_t(y) * stride + size_t(x) * 4;
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(int(colour[c] * (0.7 + 0.3 * (1 - r))) +
                                              (grainy ? int(grain() % 9) - 4 : 0),
                                          0, 255));
            p[3] = uint8_t(255 * std::max(disc, ring));
        }
    std::vector<uint8_t> png;
    WritePngStream(png, image);
    AlignedFree(image.Pixels);
    return png;
}

TLayout BenchLayout(bool grainy) {
    TLayout layout;
    layout.Header =
        TLayoutHeader{1080, 1920, 4, PictureCount, 15.0f, 1.5f, 1.5f, 4, 0x202020, 0x303030, 0, 0};
    for (int i = 0; i < PictureCount; ++i) {
        auto button = std::make_unique<TButtonInfo>();
        button->PictureFile = std::make_unique<std::vector<uint8_t>>(PicturePng(i, grainy));
        button->Size = 80;
        button->Command = i % 40;
        layout.Buttons.push_back(std::move(button));
    }
    return layout;
}

int32_t UsableProcessors() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

// One request on a fresh connection; the body, empty on failure.
std::string Request(uint16_t port) {
    TSocket socket = TSocket::ConnectTcp(LoopbackAddress, port);
    const std::string request =
        "GET /GetRemoconData HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (!socket.SendAll(request.data(), request.size())) return {};
    std::string reply;
    char chunk[65536];
    for (ptrdiff_t n; (n = socket.Recv(chunk, sizeof chunk)) > 0;)
        reply.append(chunk, size_t(n));
    const size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos || reply.compare(0, 12, "HTTP/1.1 200") != 0
               ? std::string()
               : reply.substr(end + 4);
}

// Wall-clock times, and the processor time the whole process used (all its
// threads): on a busy machine the wall clock also counts the waiting for a
// processor, the processor time does not.
struct TStats {
    double Median, Min, P90, CpuMedian;
};

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

template <typename F> TStats Time(int rounds, F&& f) {
    f(); // warm-up
    std::vector<double> ms, cpu;
    for (int i = 0; i < rounds; ++i) {
        const double c0 = ProcessCpuMs();
        const auto t0 = TClock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
        cpu.push_back(ProcessCpuMs() - c0);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms[ms.size() / 2], ms.front(), ms[std::min(ms.size() - 1, ms.size() * 9 / 10)],
            cpu[cpu.size() / 2]};
}

void Print(const std::string& what, const TStats& s) {
    std::printf("%-52s median %7.1f ms  min %7.1f  p90 %7.1f  processor time %7.1f ms\n",
                what.c_str(), s.Median, s.Min, s.P90, s.CpuMedian);
}

} // namespace

int main(int argc, char** argv) {
    const bool grainy = argc > 1 && std::string(argv[1]) == "--grain";
    const int arg = grainy ? 2 : 1;
    const int rounds = argc > arg ? std::max(3, std::atoi(argv[arg])) : 21;
    InitColorTables();
    TPrintedMessages messages;
    if (!LoadImageLibrary(ProgramDir(), messages)) return 1; // for the fixture's PNGs
    const TLayout layout = BenchLayout(grainy);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv-layout-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "remocon.dat").string();
    SaveLayout(path, layout);

    const int32_t all = UsableProcessors();
    std::printf(
        "layout_bench: %d pictures %dx%d RGBA, Width 1080, ButtonHeight 15 %% (162 px), Size 80; "
        "remocon.dat %.1f MiB; %d usable processors; %d rounds\n",
        PictureCount, PictureSide, PictureSide,
        double(std::filesystem::file_size(path)) / 1048576.0, all, rounds);

    // Cold: nothing prepared anywhere. After a start: the memory cache
    // empty, the store on disk filled (by the first request of the case).
    // Warm: the memory cache shared by the requests, as the host keeps it.
    enum class TCase { Cold, AfterStart, Warm };
    int32_t processors = 1;
    TCase mode = TCase::Cold;
    constexpr size_t CacheBytes = 32u << 20; // as the host's
    TPreparedPictureCache shared(CacheBytes);
    TPreparedPictureStore store((dir / "cache").string(), PicturePreparationVersion);
    THttpServer server([&](const THttpRequest& request, THttpResponse& response) {
        if (request.Path != "/GetRemoconData") throw EReadError("unknown path");
        TPreparedPictureCache fresh(CacheBytes);
        TLayoutStreamSetup setup;
        setup.ProgramDir = ProgramDir();
        setup.Messages = &messages;
        setup.Processors = processors;
        setup.Pictures = mode == TCase::Warm ? &shared : &fresh;
        setup.Store = mode == TCase::AfterStart ? &store : nullptr;
        response.ContentType = "application/octet-stream";
        response.Body = LayoutStreamOfFile(path, setup);
    });
    if (!server.Start(0)) return 1;

    std::string first;
    const char* names[] = {"cold", "after a start (store filled)", "warm"};
    for (TCase c : {TCase::Cold, TCase::AfterStart, TCase::Warm})
        for (int32_t n : {1, all}) {
            processors = n;
            mode = c;
            std::string body;
            const TStats s = Time(rounds, [&] { body = Request(server.Port()); });
            if (body.empty()) return 1;
            if (first.empty()) first = body;
            Print(std::string(names[int(c)]) + " request, " + std::to_string(n) +
                      (n == 1 ? " worker" : " workers"),
                  s);
            if (body != first) std::printf("  the stream differs from the first one!\n");
        }
    std::printf("stream %.1f KiB; cache %zu pictures, %.1f KiB, %llu hits\n",
                double(first.size()) / 1024.0, shared.Count(), double(shared.Bytes()) / 1024.0,
                static_cast<unsigned long long>(shared.Hits()));

    Print("reading remocon.dat into a layout, one thread", Time(rounds, [&] {
              TLayout layout;
              LoadLayout(path, layout);
          }));
    volatile uint64_t sink = 0;
    Print("hashing the picture files, one thread", Time(rounds, [&] {
              for (const auto& b : layout.Buttons)
                  sink = sink ^ PictureKeyOfFile(*b->PictureFile).Check;
          }));

    // The alternative: each picture in turn, scaled over the whole pool.
    TMultiThread pool(all);
    auto resizer = NewLayoutResizer();
    TLayout loaded;
    LoadLayout(path, loaded);
    std::vector<uint8_t> png;
    Print("pictures in turn, one thread", Time(rounds, [&] {
              for (const auto& b : loaded.Buttons)
                  PreparePicture(*b->PictureFile, b->Size, loaded.Header, *resizer, nullptr, png);
          }));
    Print("pictures in turn, each over a pool of " + std::to_string(all), Time(rounds, [&] {
              for (const auto& b : loaded.Buttons)
                  PreparePicture(*b->PictureFile, b->Size, loaded.Header, *resizer, &pool, png);
          }));
    Print("decoding alone, one thread", Time(rounds, [&] {
              for (const auto& b : loaded.Buttons) {
                  TImageData image{};
                  DecodeImage(*b->PictureFile, image);
                  AlignedFree(image.Pixels);
              }
          }));
    Print("decoding alone with stb_image, one thread", Time(rounds, [&] {
              for (const auto& b : loaded.Buttons)
                  sink = sink ^ qvtest::StbDecode(*b->PictureFile).Samples.size();
          }));
#ifdef QV_BENCH_VIPS
    // The same 40 resized PNGs from libvips: decoded, on a 512 x 640 canvas,
    // scaled in linear light with Lanczos-2 to 129 x 162, PNG at level 1.
    for (int32_t threads : {1, all}) {
        size_t bytes = 0;
        const TStats s = Time(rounds, [&] {
            bytes = 0;
            for (const auto& b : loaded.Buttons) {
                if (!qvbench::VipsPreparePicture(*b->PictureFile, 640, 129, 162, 1, threads, png))
                    std::printf("  libvips failed!\n");
                bytes += png.size();
            }
        });
        Print("libvips, the same 40 PNGs, " + std::to_string(threads) + " thread(s), " +
                  std::to_string(bytes / 1024) + " KiB",
              s);
    }
#endif
    // The scaled pictures, made once, to time their encoding alone.
    std::vector<TImageData> scaled;
    for (const auto& b : loaded.Buttons) {
        TImageData image{};
        DecodeImage(*b->PictureFile, image);
        resizer->Resize(image, 129, 162, true, &pool);
        ImageTo8Bit(image, &pool);
        scaled.push_back(image);
    }
    for (int32_t level : {1, 3, 6, 9}) {
        size_t bytes = 0;
        const TStats s = Time(rounds, [&] {
            bytes = 0;
            for (const TImageData& image : scaled) {
                png.clear();
                WritePngStream(png, image, level);
                bytes += png.size();
            }
        });
        Print("encoding alone (129x162 PNGs) at level " + std::to_string(level) + ", " +
                  std::to_string(bytes / 1024) + " KiB",
              s);
    }
    for (TImageData& image : scaled)
        AlignedFree(image.Pixels);
    server.Stop();
    UnloadImageLibrary();
    std::filesystem::remove_all(dir);
    return 0;
}
