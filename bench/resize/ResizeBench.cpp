// Linear-light Lanczos-2 resizes by our resizer (one thread and all threads)
// and by the peers a user would pick instead, in one process, on the same
// pictures. Prints a Markdown table: median and best times, our speed-up
// against the fastest single-threaded peer, and each result's largest
// distance from our double-precision reference in 8-bit levels.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Peers.h"
#include "base/AlignedAlloc.h"
#include "imaging/ColorTables.h"
#include "imaging/MultiThread.h"
#include "imaging/ReferenceResampler.h"
#include "imaging/Resize.h"
#include "imaging/ResizeEngines.h"
#include "imaging/ResizeKernels.h"
#include "platform/DynamicLibrary.h"
#include "platform/File.h"

using namespace qv;
using namespace qvbench;

namespace {

struct TCase {
    const char* Name;
    int32_t Width, Height, Channels, NewWidth, NewHeight, Runs;
};

const TCase Cases[] = {
    {"4000x3000 RGB -> 1000x750", 4000, 3000, 3, 1000, 750, 11},
    {"512x512 RGBA -> 60x60", 512, 512, 4, 60, 60, 101},
    {"100x100 RGB -> 640x640", 100, 100, 3, 640, 640, 101},
};

// Something like a photograph: smooth shading, edges, fine texture and
// noise; alpha a soft disc.
TPicture MakePicture(int32_t w, int32_t h, int32_t channels) {
    TPicture p{w, h, channels, std::vector<uint8_t>(size_t(w) * h * channels)};
    uint32_t seed = 12345;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            for (int32_t c = 0; c < channels; ++c) {
                seed = seed * 1664525u + 1013904223u;
                double s;
                if (c == 3) {
                    const double r = std::hypot(u - 0.5, v - 0.5) * 2.5;
                    s = 255 * std::clamp(1.2 - r, 0.0, 1.0);
                } else {
                    s = 128 + 90 * std::sin(6 * u + 2 * c) * std::cos(5 * v - c) + 30 * std::sin(200 * u * v);
                    if ((x / 97 + y / 61) % 5 == 0) s = c == 1 ? 250 : 10;
                    s += int32_t(seed >> 27) - 16;
                }
                p.Samples[(size_t(y) * w + x) * channels + c] = uint8_t(std::clamp(s, 0.0, 255.0));
            }
        }
    return p;
}

// The picture in a buffer as the program hands it to the resizer.
TImageData ImageOf(const TPicture& p) {
    TImageData img{};
    img.Width = p.Width;
    img.Height = p.Height;
    img.Channels = p.Channels;
    img.Bits = 8;
    img.Stride = Stride8(p.Width, p.Channels);
    img.Pixels = static_cast<uint8_t*>(AlignedAlloc(size_t(img.Stride) * ((p.Height + 3) & ~3), 128));
    const size_t row = size_t(p.Width) * p.Channels;
    for (int32_t y = 0; y < p.Height; ++y) std::memcpy(img.Pixels + size_t(y) * img.Stride, &p.Samples[y * row], row);
    return img;
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<TResizer> LanczosResizer() {
    auto resizer = std::make_unique<TResizer>();
    resizer->SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2), true);
    return resizer;
}

// One resize as an owner does it, then the result brought to 8 bits. With
// `reused` null a fresh resizer prepares weights, tiles and work areas
// anew; otherwise the resizer keeps them from the run before.
double OursOnce(const TPicture& src, TPicture& dst, TMultiThread* pool, TResizer* reused) {
    TImageData img = ImageOf(src);
    const double t0 = Seconds();
    std::unique_ptr<TResizer> fresh = reused ? nullptr : LanczosResizer();
    TResizer& resizer = reused ? *reused : *fresh;
    resizer.Resize(img, dst.Width, dst.Height, src.Channels == 4, pool);
    // As the codec bridge brings a resized picture back to 8 bits.
    const int32_t round = dst.Channels == 3 ? 32 : 0;
    const int32_t samples = dst.Width * dst.Channels; // local: the byte stores below may alias anything
    for (int32_t y = 0; y < img.Height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(img.Pixels + size_t(y) * img.Stride);
        uint8_t* out = &dst.Samples[size_t(y) * samples];
        for (int32_t i = 0; i < samples; ++i) out[i] = uint8_t((row[i] + round) >> 6);
    }
    const double t1 = Seconds();
    AlignedFree(img.Pixels);
    return t1 - t0;
}

// The kernels alone, as the pool runs them on a prepared job with buffers
// that stay: no preparation, no allocation, no freeing.
class TKernelRun {
  public:
    TKernelRun(const TPicture& src, int32_t newWidth, int32_t newHeight, int32_t threads) : FSource(ImageOf(src)) {
        if (src.Channels == 4)
            FEngine = std::make_unique<TLinearRGBAResize>();
        else
            FEngine = std::make_unique<TLinearRGBResize>();
        FEngine->SetThreadCount(threads);
        FEngine->Setup(FSource, newWidth, newHeight);
        TLanczos lanczos(2);
        TResizeJob& job = FEngine->Job();
        lanczos.SetWeights(job.HorzWeights, src.Width, job.HorzStep, newWidth);
        lanczos.SetWeights(job.VertWeights, src.Height, FEngine->VertWeightStep(), newHeight);
        FEngine->BuildTiles();
        FDestination = AlignedAlloc(size_t(job.DstStride) * ((newHeight + 3) & ~3), 128);
    }
    ~TKernelRun() {
        AlignedFree(FSource.Pixels);
        AlignedFree(FDestination);
    }
    double Once(TMultiThread* pool) {
        TResizeJob& job = FEngine->Job();
        const double t0 = Seconds();
        job.TileCounter = 0;
        job.Src = FSource.Pixels;
        job.Dst = static_cast<uint8_t*>(FDestination);
        if (pool)
            pool->Run(FEngine->Kernel(), &job);
        else
            FEngine->Kernel()(0, 1, &job);
        return Seconds() - t0;
    }

  private:
    TImageData FSource;
    std::unique_ptr<TCustomResize> FEngine;
    void* FDestination = nullptr;
};

struct TTiming {
    double Median = 0, Best = 0;
    bool Ran = false;
};

template <typename F>
TTiming Measure(int32_t runs, F once) {
    std::vector<double> times;
    for (int32_t i = 0; i < runs; ++i) {
        const double t = once();
        if (t < 0) return {};
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), true};
}

// Largest distance in 8-bit levels from the reference; colour is skipped
// where the picture is almost transparent.
int32_t MaxDistance(const TPicture& out, const qvtest::TRefImage& ref) {
    int32_t worst = 0;
    for (int32_t y = 0; y < out.Height; ++y)
        for (int32_t x = 0; x < out.Width; ++x)
            for (int32_t c = 0; c < out.Channels; ++c) {
                if (out.Channels == 4 && c < 3 && ref.At(x, y, 3) < 16 * 64) continue;
                const int32_t v = out.Samples[(size_t(y) * out.Width + x) * out.Channels + c];
                worst = std::max(worst, std::abs(v - qvtest::NearestLevel8(ref.At(x, y, c))));
            }
    return worst;
}

std::string Ms(const TTiming& t) {
    if (!t.Ran) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f (%.2f)", t.Median * 1000, t.Best * 1000);
    return buf;
}

} // namespace

// resize_bench [--quick] [TEXT]: --quick runs each case three times; TEXT
// keeps only the cases whose name contains it.
int main(int argc, char** argv) {
    bool quick = false;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else
            only = argv[i];
    }
    TDynamicLibrary library;
    if (!library.Load(ProgramDir() + "/libimglib.so") || !BindResizeKernels(library)) {
        std::fprintf(stderr, "resize_bench: cannot load libimglib.so beside the program\n");
        return 1;
    }
    InitColorTables();
    const int32_t cores = TMultiThread::ProcessorCount();
    TMultiThread pool(cores);
    const auto peers = Peers();

    std::printf("Processors: %d. Times in ms: median (best).\n\n", cores);
    std::printf("| case | resizer | 1 thread | %d threads | max. levels from reference |\n", cores);
    std::printf("|---|---|---|---|---|\n");
    for (const TCase& c : Cases) {
        if (only && !std::strstr(c.Name, only)) continue;
        const int32_t runs = quick ? 3 : c.Runs;
        const TPicture src = MakePicture(c.Width, c.Height, c.Channels);
        TImageData srcImage = ImageOf(src);
        const qvtest::TRefImage ref = qvtest::ReferenceResize(srcImage, c.NewWidth, c.NewHeight, true);
        AlignedFree(srcImage.Pixels);

        TPicture dst{c.NewWidth, c.NewHeight, c.Channels, std::vector<uint8_t>(size_t(c.NewWidth) * c.NewHeight * c.Channels)};
        const TTiming ours1 = Measure(runs, [&] { return OursOnce(src, dst, nullptr, nullptr); });
        const TTiming oursN = Measure(runs, [&] { return OursOnce(src, dst, &pool, nullptr); });
        const int32_t oursDistance = MaxDistance(dst, ref);
        std::printf("| %s | Quorvane, new resizer | %s | %s | %d |\n", c.Name, Ms(ours1).c_str(), Ms(oursN).c_str(),
                    oursDistance);
        auto reused1 = LanczosResizer(), reusedN = LanczosResizer();
        const TTiming warm1 = Measure(runs, [&] { return OursOnce(src, dst, nullptr, reused1.get()); });
        const TTiming warmN = Measure(runs, [&] { return OursOnce(src, dst, &pool, reusedN.get()); });
        std::printf("| | Quorvane, resizer reused | %s | %s | %d |\n", Ms(warm1).c_str(), Ms(warmN).c_str(),
                    MaxDistance(dst, ref));
        TKernelRun kernel1(src, c.NewWidth, c.NewHeight, 1), kernelN(src, c.NewWidth, c.NewHeight, cores);
        const TTiming kernelOne = Measure(runs, [&] { return kernel1.Once(nullptr); });
        const TTiming kernelAll = Measure(runs, [&] { return kernelN.Once(&pool); });
        std::printf("| | Quorvane, kernels alone | %s | %s | |\n", Ms(kernelOne).c_str(), Ms(kernelAll).c_str());

        double fastestPeer = 0;
        std::string fastestName;
        for (const TPeer& peer : peers) {
            const int32_t peerRuns = std::max(3, runs / 4);
            auto once = [&](int32_t threads) {
                const double t0 = Seconds();
                return peer.Resize(src, dst, threads) ? Seconds() - t0 : -1.0;
            };
            const TTiming one = Measure(peerRuns, [&] { return once(1); });
            const int32_t distance = one.Ran ? MaxDistance(dst, ref) : -1;
            const TTiming all = Measure(peerRuns, [&] { return once(0); });
            std::printf("| | %s (%s) | %s | %s | %d |\n", peer.Name.c_str(), peer.Filter.c_str(), Ms(one).c_str(),
                        Ms(all).c_str(), distance);
            if (one.Ran && (fastestPeer == 0 || one.Median < fastestPeer)) {
                fastestPeer = one.Median;
                fastestName = peer.Name;
            }
        }
        std::printf("| | **1 thread: %.1fx faster than %s; %d threads: speed-up over 1 thread %.1fx with a new "
                    "resizer, %.1fx reused, %.1fx kernels alone** | | | |\n",
                    fastestPeer / ours1.Median, fastestName.c_str(), cores, ours1.Median / oursN.Median,
                    warm1.Median / warmN.Median, kernelOne.Median / kernelAll.Median);
    }
    return 0;
}
