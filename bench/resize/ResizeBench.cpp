// Linear-light Lanczos-2 resizes by our resizer (one thread and all threads)
// and by the peers a user would pick instead, in one process, on the same
// pictures. Prints a Markdown table: median and best times, our speed-up
// against the fastest single-threaded peer, and each result's largest
// distance from our double-precision reference in 8-bit levels.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Peers.h"
#include "platform/AlignedAlloc.h"
#include "imaging/Imgrw.h"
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
    int32_t Width, Height, Channels, NewWidth, NewHeight, Rounds;
};

const TCase Cases[] = {
    {"4000x3000 RGB -> 1000x750", 4000, 3000, 3, 1000, 750, 15},
    {"512x512 RGBA -> 60x60", 512, 512, 4, 60, 60, 31},
    {"100x100 RGB -> 640x640", 100, 100, 3, 640, 640, 31},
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
                    s = 128 + 90 * std::sin(6 * u + 2 * c) * std::cos(5 * v - c) +
                        30 * std::sin(200 * u * v);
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
    img.Pixels =
        static_cast<uint8_t*>(AlignedAlloc(size_t(img.Stride) * ((p.Height + 3) & ~3), 128));
    const size_t row = size_t(p.Width) * p.Channels;
    for (int32_t y = 0; y < p.Height; ++y)
        std::memcpy(img.Pixels + size_t(y) * img.Stride, &p.Samples[y * row], row);
    return img;
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<TResizer> LanczosResizer() {
    auto resizer = std::make_unique<TResizer>();
    resizer->SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2), true);
    return resizer;
}

// One resize as an owner does it, then the result brought to 8 bits by the
// codec bridge. With `reused` null a fresh resizer prepares weights, tiles
// and work areas anew; otherwise the resizer keeps them from the run before.
double OursOnce(const TPicture& src, TPicture& dst, TMultiThread* pool, TResizer* reused) {
    TImageData img = ImageOf(src);
    const double t0 = Seconds();
    std::unique_ptr<TResizer> fresh = reused ? nullptr : LanczosResizer();
    TResizer& resizer = reused ? *reused : *fresh;
    resizer.Resize(img, dst.Width, dst.Height, src.Channels == 4, pool);
    ImageTo8Bit(img, pool);
    const double t1 = Seconds();
    const size_t row = size_t(dst.Width) * dst.Channels;
    for (int32_t y = 0; y < img.Height; ++y)
        std::memcpy(&dst.Samples[y * row], img.Pixels + size_t(y) * img.Stride, row);
    AlignedFree(img.Pixels);
    return t1 - t0;
}

// The kernels alone, as the pool runs them on a prepared job with buffers
// that stay: no preparation, no allocation, no freeing.
class TKernelRun {
  public:
    TKernelRun(const TPicture& src, int32_t newWidth, int32_t newHeight, int32_t threads)
        : FSource(ImageOf(src)) {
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

// One row of the table and its two columns: one thread, all threads. A
// column's run returns its seconds, or a negative value when the resizer
// cannot run that way.
struct TContender {
    std::string Name;
    std::function<double()> Run[2];
    std::vector<double> Times[2];
    bool Ran[2] = {true, true};
    int32_t Distance = -1; // of the one-thread result, when it has one
};

struct TTiming {
    double Median = 0, Best = 0;
    bool Ran = false;
};

TTiming Timing(const TContender& c, int column) {
    if (!c.Ran[column] || c.Times[column].empty()) return {};
    std::vector<double> t = c.Times[column];
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front(), true};
}

// Every contender runs once per round, in turn, so a busy spell of the
// machine falls on all of them alike rather than on whoever ran then.
void RunRounds(std::vector<TContender>& contenders, int32_t rounds) {
    for (int32_t r = 0; r < rounds; ++r)
        for (TContender& c : contenders)
            for (int column = 0; column < 2; ++column) {
                if (!c.Ran[column] || !c.Run[column]) continue;
                const double t = c.Run[column]();
                if (t < 0)
                    c.Ran[column] = false;
                else
                    c.Times[column].push_back(t);
            }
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

// The speed-up round by round: each round's one-thread time over its
// all-threads time, run right after it, so a slow spell of the machine
// that spans both runs cancels out; the median of those.
double PairedSpeedUp(const TContender& c) {
    std::vector<double> r;
    for (size_t i = 0; i < c.Times[0].size() && i < c.Times[1].size(); ++i)
        r.push_back(c.Times[0][i] / c.Times[1][i]);
    if (r.empty()) return 0;
    std::sort(r.begin(), r.end());
    return r[r.size() / 2];
}

std::string Ms(const TTiming& t) {
    if (!t.Ran) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f (%.2f)", t.Median * 1000, t.Best * 1000);
    return buf;
}

} // namespace

// resize_bench [--quick] [--ours] [TEXT]: --quick runs each case three times;
// --ours leaves the peers out (quick comparisons of our own changes); TEXT
// keeps only the cases whose name contains it.
int main(int argc, char** argv) {
    bool quick = false, oursOnly = false;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--ours") == 0)
            oursOnly = true;
        else
            only = argv[i];
    }
    // ImageMagick's OpenMP threads would otherwise spin for a while after each
    // of its runs and take the processors from whoever runs next.
    setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
    TDynamicLibrary library;
    if (!library.Load(ProgramDir() + "/libimglib.so") || !BindResizeKernels(library)) {
        std::fprintf(stderr, "resize_bench: cannot load libimglib.so beside the program\n");
        return 1;
    }
    const int32_t cores = TMultiThread::ProcessorCount();
    TMultiThread pool(cores);
    const std::vector<TPeer> peers = oursOnly ? std::vector<TPeer>{} : Peers();

    std::printf("Processors: %d. Times in ms: median (best) of the rounds.\n\n", cores);
    std::printf("| case | resizer | 1 thread | %d threads | max. levels from reference |\n", cores);
    std::printf("|---|---|---|---|---|\n");
    for (const TCase& c : Cases) {
        if (only && !std::strstr(c.Name, only)) continue;
        const TPicture src = MakePicture(c.Width, c.Height, c.Channels);
        TImageData srcImage = ImageOf(src);
        const qvtest::TRefImage ref =
            qvtest::ReferenceResize(srcImage, c.NewWidth, c.NewHeight, true);
        AlignedFree(srcImage.Pixels);
        TPicture dst{c.NewWidth, c.NewHeight, c.Channels,
                     std::vector<uint8_t>(size_t(c.NewWidth) * c.NewHeight * c.Channels)};

        auto reused1 = LanczosResizer(), reusedN = LanczosResizer();
        TKernelRun kernel1(src, c.NewWidth, c.NewHeight, 1),
            kernelN(src, c.NewWidth, c.NewHeight, cores);
        std::vector<TContender> contenders;
        contenders.push_back({"Quorvane, new resizer",
                              {[&] { return OursOnce(src, dst, nullptr, nullptr); },
                               [&] { return OursOnce(src, dst, &pool, nullptr); }}});
        contenders.push_back({"Quorvane, resizer reused",
                              {[&] { return OursOnce(src, dst, nullptr, reused1.get()); },
                               [&] { return OursOnce(src, dst, &pool, reusedN.get()); }}});
        contenders.push_back(
            {"Quorvane, kernels alone",
             {[&] { return kernel1.Once(nullptr); }, [&] { return kernelN.Once(&pool); }}});
        for (const TPeer& peer : peers) {
            auto once = [&peer, &src, &dst](int32_t threads) {
                const double t0 = Seconds();
                return peer.Resize(src, dst, threads) ? Seconds() - t0 : -1.0;
            };
            contenders.push_back({peer.Name + " (" + peer.Filter + ")",
                                  {[=] { return once(1); }, [=] { return once(0); }}});
        }
        // Each one-thread result once more, for its distance from the reference.
        for (size_t i = 0; i < contenders.size(); ++i)
            if (i != 2 && contenders[i].Run[0]() >= 0)
                contenders[i].Distance = MaxDistance(dst, ref);

        RunRounds(contenders, quick ? 3 : c.Rounds);

        double fastestPeer = 0;
        std::string fastestName;
        for (size_t i = 0; i < contenders.size(); ++i) {
            const TContender& k = contenders[i];
            const TTiming one = Timing(k, 0), all = Timing(k, 1);
            std::printf("| %s | %s | %s | %s | %s |\n", i == 0 ? c.Name : "", k.Name.c_str(),
                        Ms(one).c_str(), Ms(all).c_str(),
                        k.Distance >= 0 ? std::to_string(k.Distance).c_str() : "");
            if (i >= 3 && one.Ran && (fastestPeer == 0 || one.Median < fastestPeer)) {
                fastestPeer = one.Median;
                fastestName = peers[i - 3].Name;
            }
        }
        auto median = [&](int i, int column) { return Timing(contenders[i], column).Median; };
        char versusPeer[96] = "no peer run";
        if (fastestPeer > 0)
            std::snprintf(versusPeer, sizeof versusPeer, "%.1fx faster than %s",
                          fastestPeer / median(0, 0), fastestName.c_str());
        std::printf("| | **1 thread: %s; %d threads: speed-up over 1 thread %.1fx with a new "
                    "resizer, %.1fx "
                    "reused, %.1fx kernels alone** | | | |\n",
                    versusPeer, cores, median(0, 0) / median(0, 1), median(1, 0) / median(1, 1),
                    median(2, 0) / median(2, 1));
        std::printf("| | round by round (median of each round's ratio): %.1fx new, %.1fx reused, "
                    "%.1fx kernels "
                    "alone | | | |\n",
                    PairedSpeedUp(contenders[0]), PairedSpeedUp(contenders[1]),
                    PairedSpeedUp(contenders[2]));
    }
    return 0;
}
