// The whole LayoutPreview of the editor window under Wine: 40 picture buttons
// (512 x 512 RGBA) placed, their faces rebuilt and turned into bitmaps, and
// the preview painted; then its parts one by one. Run in a scratch folder:
//   scripts/wine-run build/win64/bin/editor_preview_bench_win.exe [ROUNDS]
#include <windows.h>

#include <cstdlib>
#include <memory>

#include "BenchSupport.h"
#include "imaging/ColorTables.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"
#include "imaging/win32/ImageToBitmap.h"
#include "layout/LayoutFile.h"
#include "editor/win32/EditorFrm.h"
#include "editor/win32/PreviewButton.h"
#include "platform/File.h"

namespace {

// Encodes a generated test picture as PNG bytes for a button's picture file, then frees the pixel
// buffer, because MakePicture leaves freeing to its caller.
std::vector<uint8_t> PicturePng(int seed) {
    qv::TImageData picture = qvbench::MakePicture(seed);
    std::vector<uint8_t> png;
    qv::WritePngStream(png, picture);
    qv::AlignedFree(picture.Pixels);
    return png;
}

// One face job per button in qv::ButtonList, built at the given box height with size 100, empty
// faces and Built false; each job points at its button's Image, so jobs are valid only while the
// layout stays loaded.
std::vector<qv::TFaceJob> FaceJobs(int boxHeight) {
    std::vector<qv::TFaceJob> jobs;
    for (auto& button : *qv::ButtonList)
        jobs.push_back(qv::TFaceJob{&button->Image, boxHeight, 100, {}, false});
    return jobs;
}

void Report(const char* what, const std::vector<double>& t) {
    std::printf("%s: median %.1f ms, best %.1f ms, worst %.1f ms\n", what, t[0], t[1], t[2]);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    qvbench::TPrintedMessages messages;
    qv::InitColorTables();
    if (!qv::LoadImageLibrary(qv::ProgramDir() + "\\", messages)) return 1;
    qv::TLayoutHeader header{480, 854, 4, 40, 12.5f, 2, 2, 1, 0x404040, 0x202020, 0, 0};
    qv::TButtonList buttons;
    for (int i = 0; i < 40; ++i) {
        auto button = std::make_unique<qv::TButtonInfo>();
        button->PictureFile = std::make_unique<std::vector<uint8_t>>(PicturePng(i));
        button->Size = 100;
        buttons.push_back(std::move(button));
    }
    // The buttons go through a save and load round trip, and from here on main works on
    // qv::ButtonList rather than on the local `buttons`.
    const std::string path = "editor-bench-remocon.dat";
    qv::SaveLayout(path, header, buttons);
    qv::LoadLayout(path);
    qv::TStringList resolutions;
    {
        qv::TEditor editor(nullptr, nullptr, resolutions, messages);
        if (!editor.Create()) return 2;
        ShowWindow(editor.Handle(), SW_SHOW);
        UpdateWindow(editor.Handle());
        // Face size comes from the first button's preview control, which needs at least one button
        // (40 here).
        const int box = qv::TPreviewButton::Of(*qv::ButtonList->front())->BoxHeight();
        std::printf("40 picture buttons 512x512 RGBA, faces %dx%d, %d workers, %d rounds\n", box,
                    box, editor.Pool() ? editor.Pool()->WorkerCount() : 0, rounds);
        // Without RDW_INVALIDATE, RedrawWindow paints only what LayoutPreview itself invalidated.
        Report("LayoutPreview and painting", qvbench::Time(rounds, [&] {
                   editor.LayoutPreview();
                   RedrawWindow(editor.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
               }));
        // RDW_INVALIDATE forces a full repaint each round, with no layout work in front of it.
        Report("painting alone", qvbench::Time(rounds, [&] {
                   RedrawWindow(editor.Handle(), nullptr, nullptr,
                                RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
               }));
        // The resizers carry over between the pooled run, the single-thread run and the bitmap
        // setup, so only the very first round starts with an empty vector.
        std::vector<std::unique_ptr<qv::TResizer>> resizers;
        for (qv::TMultiThread* pool : {editor.Pool(), static_cast<qv::TMultiThread*>(nullptr)}) {
            Report(pool ? "faces alone" : "faces alone, one thread", qvbench::Time(rounds, [&] {
                       std::vector<qv::TFaceJob> jobs = FaceJobs(box);
                       qv::BuildFaceImagesBatch(jobs, resizers, pool);
                       for (auto& job : jobs)
                           job.Faces.Free();
                   }));
        }
        // Faces are built once outside the timing, so the next measurement covers only
        // ImageToBitmap: two bitmaps for each of the 40 jobs.
        std::vector<qv::TFaceJob> jobs = FaceJobs(box);
        qv::BuildFaceImagesBatch(jobs, resizers, editor.Pool());
        Report("80 face bitmaps", qvbench::Time(rounds, [&] {
                   for (auto& job : jobs) {
                       // Each bitmap is deleted at once so that GDI handles do not pile up over
                       // the rounds.
                       DeleteObject(qv::ImageToBitmap(job.Faces.Face));
                       DeleteObject(qv::ImageToBitmap(job.Faces.SelectedFace));
                   }
               }));
        for (auto& job : jobs)
            job.Faces.Free();
    }
    qv::FreeLayout();
    qv::DeleteFileAt(path);
    qv::UnloadImageLibrary();
    return 0;
}
