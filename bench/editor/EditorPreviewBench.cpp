// What every LayoutPreview of the editor spends on pictures: the two faces of
// each of 40 picture buttons (512 x 512 RGBA) rebuilt for the buttons' new
// height, on a pool with one worker per usable processor. The window side
// (two bitmaps per button, moving the panels) is not part of this figure.
//
//   editor_preview_bench [ROUNDS] [BOX_HEIGHT]     (default 15 rounds, 45 px)
//   taskset -c 0,1 editor_preview_bench            two cores
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/AlignedAlloc.h"
#include "imaging/ColorTables.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"
#include "layout/editor/FaceImages.h"
#include "platform/File.h"
#include "platform/UserMessages.h"

namespace {

class TPrintedMessages : public qv::IUserMessages {
  public:
    void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
};

// A picture with soft edges and a transparent surround, different per button.
qv::TImageData MakePicture(int seed) {
    const int size = 512, stride = qv::Stride8(size, 4);
    auto* pixels = static_cast<uint8_t*>(qv::AlignedAlloc(size_t(stride) * size, 64));
    for (int row = 0; row < size; ++row)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = pixels + size_t(row) * stride + size_t(x) * 4;
            const int dx = x - 256, dy = row - 256, d = dx * dx + dy * dy;
            p[0] = uint8_t(x + seed * 7);
            p[1] = uint8_t(row + seed * 13);
            p[2] = uint8_t((x ^ row) + seed);
            p[3] = uint8_t(d < 200 * 200 ? 255 : d < 240 * 240 ? 128 : 0);
        }
    return qv::TImageData{pixels, size, size, stride, 4, 8};
}

int UsableProcessors() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const int boxHeight = argc > 2 ? std::atoi(argv[2]) : 45;
    TPrintedMessages messages;
    qv::InitColorTables();
    if (!qv::LoadImageLibrary(qv::ProgramDir() + "/", messages)) return 1;
    qv::TResizer resizer;
    resizer.SetWeightSetters(std::make_unique<qv::TLanczos>(2), std::make_unique<qv::TLanczos>(2),
                             true);
    const int workers = UsableProcessors();
    qv::TMultiThread pool(workers);
    std::vector<qv::TImageData> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back(MakePicture(i));

    std::vector<std::unique_ptr<qv::TResizer>> resizers;
    // "one by one": each picture split over the pool (what a single button's
    // change does); "batch": one picture per worker (what LayoutPreview does).
    for (const bool batch : {false, true}) {
        std::vector<double> times;
        for (int round = 0; round < rounds + 1; ++round) {
            const auto start = std::chrono::steady_clock::now();
            std::vector<qv::TFaceJob> jobs(pictures.size());
            for (size_t i = 0; i < pictures.size(); ++i)
                jobs[i] = qv::TFaceJob{&pictures[i], boxHeight, 100, {}, false};
            if (batch) {
                qv::BuildFaceImagesBatch(jobs, resizers, &pool);
            } else {
                for (qv::TFaceJob& job : jobs)
                    job.Built =
                        qv::BuildFaceImages(*job.Image, boxHeight, 100, resizer, &pool, job.Faces);
            }
            for (qv::TFaceJob& job : jobs) {
                if (!job.Built) return 2;
                job.Faces.Free();
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (round > 0) times.push_back(ms); // the first round prepares the weights
        }
        std::sort(times.begin(), times.end());
        std::printf("40 picture buttons 512x512 RGBA -> %dx%d faces, %d workers, %s: median %.1f "
                    "ms, best %.1f ms, "
                    "worst %.1f ms (%d rounds)\n",
                    boxHeight, boxHeight, workers, batch ? "batch" : "one by one",
                    times[times.size() / 2], times.front(), times.back(), rounds);
    }
    for (qv::TImageData& picture : pictures)
        qv::AlignedFree(picture.Pixels);
    qv::UnloadImageLibrary();
    return 0;
}
