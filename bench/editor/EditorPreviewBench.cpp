// What every LayoutPreview of the editor spends on pictures: the two faces of
// each of 40 picture buttons (512 x 512 RGBA) rebuilt for the buttons' new
// height, on a pool with one worker per usable processor. The window side
// (two bitmaps per button, moving and painting the panels) is measured under
// Wine by editor_preview_bench_win.
//
//   editor_preview_bench [ROUNDS] [BOX_HEIGHT]     (default 15 rounds, 45 px)
//   taskset -c 0,1 editor_preview_bench            two cores
#include <sched.h>

#include <cstdlib>
#include <memory>

#include "BenchSupport.h"
#include "imaging/ColorTables.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"
#include "editor/FaceImages.h"
#include "platform/File.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const int boxHeight = argc > 2 ? std::atoi(argv[2]) : 45;
    qvbench::TPrintedMessages messages;
    qv::InitColorTables();
    if (!qv::LoadImageLibrary(qv::ProgramDir() + "/", messages)) return 1;
    qv::TResizer resizer;
    resizer.SetWeightSetters(std::make_unique<qv::TLanczos>(2), std::make_unique<qv::TLanczos>(2),
                             true);
    cpu_set_t allowed;
    const int workers =
        sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    qv::TMultiThread pool(workers);
    std::vector<qv::TImageData> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back(qvbench::MakePicture(i));

    std::vector<std::unique_ptr<qv::TResizer>> resizers;
    bool built = true;
    // "one by one": each picture split over the pool (what a single button's
    // change does); "batch": one picture per worker (what LayoutPreview does).
    for (const bool batch : {false, true}) {
        auto rebuild = [&] {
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
                built = built && job.Built;
                job.Faces.Free();
            }
        };
        rebuild(); // prepares the weights
        const std::vector<double> t = qvbench::Time(rounds, rebuild);
        std::printf("40 picture buttons 512x512 RGBA -> %dx%d faces, %d workers, %s: median %.1f "
                    "ms, best %.1f ms, "
                    "worst %.1f ms (%d rounds)\n",
                    boxHeight, boxHeight, workers, batch ? "batch" : "one by one", t[0], t[1], t[2],
                    rounds);
    }
    for (qv::TImageData& picture : pictures)
        qv::AlignedFree(picture.Pixels);
    qv::UnloadImageLibrary();
    return built ? 0 : 2;
}
