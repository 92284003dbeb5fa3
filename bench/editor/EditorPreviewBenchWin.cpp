// The whole LayoutPreview of the editor window under Wine: 40 picture buttons
// (512 x 512 RGBA) placed, their faces rebuilt and turned into bitmaps, and
// the preview painted. Run from a scratch folder:
//   scripts/wine-run build/win64/bin/editor_preview_bench_win.exe [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/AlignedAlloc.h"
#include "imaging/ColorTables.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"
#include "layout/LayoutFile.h"
#include "imaging/Resize.h"
#include "imaging/win32/ImageToBitmap.h"
#include "layout/editor/EditorFrm.h"
#include "layout/editor/PreviewButton.h"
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

std::vector<uint8_t> PicturePng(int seed) {
    const int size = 512, stride = qv::Stride8(size, 4);
    auto* pixels = static_cast<uint8_t*>(qv::AlignedAlloc(size_t(stride) * size, 64));
    for (int row = 0; row < size; ++row)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = pixels + size_t(row) * stride + size_t(x) * 4;
            const int dx = x - 256, dy = row - 256, d = dx * dx + dy * dy;
            p[0] = uint8_t(x + seed * 7), p[1] = uint8_t(row + seed * 13),
            p[2] = uint8_t((x ^ row) + seed);
            p[3] = uint8_t(d < 200 * 200 ? 255 : d < 240 * 240 ? 128 : 0);
        }
    std::vector<uint8_t> png;
    qv::WritePngStream(png, qv::TImageData{pixels, size, size, stride, 4, 8});
    qv::AlignedFree(pixels);
    return png;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    TPrintedMessages messages;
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
    const std::string path = "editor-bench-remocon.dat";
    qv::SaveLayout(path, header, buttons);
    qv::LoadLayout(path);
    qv::TStringList resolutions;
    std::vector<double> times;
    {
        qv::TEditor editor(nullptr, nullptr, resolutions, messages);
        if (!editor.Create()) return 2;
        ShowWindow(editor.Handle(), SW_SHOW);
        UpdateWindow(editor.Handle());
        std::vector<double> paints;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            editor.LayoutPreview();
            const auto laid = std::chrono::steady_clock::now();
            RedrawWindow(editor.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            const auto painted = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(painted - start).count());
            paints.push_back(std::chrono::duration<double, std::milli>(painted - laid).count());
        }
        // The faces alone, as LayoutPreview builds them.
        std::vector<std::unique_ptr<qv::TResizer>> resizers;
        std::vector<double> faces;
        for (int round = 0; round < rounds; ++round) {
            std::vector<qv::TFaceJob> jobs;
            for (auto& button : *qv::ButtonList)
                jobs.push_back(qv::TFaceJob{&button->Image, 45, 100, {}, false});
            const auto start = std::chrono::steady_clock::now();
            qv::BuildFaceImagesBatch(jobs, resizers, editor.Pool());
            faces.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            for (auto& job : jobs)
                job.Faces.Free();
        }
        std::sort(faces.begin(), faces.end());
        std::printf("faces alone: median %.1f ms\n", faces[faces.size() / 2]);
        faces.clear();
        for (int round = 0; round < rounds; ++round) {
            std::vector<qv::TFaceJob> jobs;
            for (auto& button : *qv::ButtonList)
                jobs.push_back(qv::TFaceJob{&button->Image, 45, 100, {}, false});
            const auto start = std::chrono::steady_clock::now();
            qv::BuildFaceImagesBatch(jobs, resizers, nullptr);
            faces.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            for (auto& job : jobs)
                job.Faces.Free();
        }
        std::sort(faces.begin(), faces.end());
        std::printf("faces alone on one thread: median %.1f ms\n", faces[faces.size() / 2]);
        {
            // The window side alone: two bitmaps per button, and moving the panels.
            std::vector<qv::TFaceJob> jobs;
            for (auto& button : *qv::ButtonList)
                jobs.push_back(qv::TFaceJob{&button->Image, 45, 100, {}, false});
            qv::BuildFaceImagesBatch(jobs, resizers, editor.Pool());
            const auto t0 = std::chrono::steady_clock::now();
            std::vector<HBITMAP> bitmaps;
            for (auto& job : jobs) {
                bitmaps.push_back(qv::ImageToBitmap(job.Faces.Face));
                bitmaps.push_back(qv::ImageToBitmap(job.Faces.SelectedFace));
            }
            const auto t1 = std::chrono::steady_clock::now();
            for (auto& button : *qv::ButtonList) {
                HWND panel = qv::TPreviewButton::Of(*button)->Panel();
                RECT r;
                GetWindowRect(panel, &r);
                MapWindowPoints(nullptr, GetParent(panel), reinterpret_cast<POINT*>(&r), 2);
                SetWindowPos(panel, nullptr, r.left + 1, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            const auto t2 = std::chrono::steady_clock::now();
            for (HBITMAP b : bitmaps)
                DeleteObject(b);
            for (auto& job : jobs)
                job.Faces.Free();
            auto ms = [](auto a, auto b) {
                return std::chrono::duration<double, std::milli>(b - a).count();
            };
            std::printf("80 bitmaps %.1f ms, moving 40 panels %.1f ms\n", ms(t0, t1), ms(t1, t2));
        }
        std::sort(paints.begin(), paints.end());
        std::printf("painting alone: median %.1f ms\n", paints[paints.size() / 2]);
        std::printf("LayoutPreview of 40 picture buttons 512x512 RGBA (faces %dx%d), %d workers: ",
                    45, 45, editor.Pool() ? editor.Pool()->WorkerCount() : 0);
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms, best %.1f ms, worst %.1f ms (%d rounds)\n",
                times[times.size() / 2], times.front(), times.back(), rounds);
    qv::FreeLayout();
    qv::DeleteFileAt(path);
    qv::UnloadImageLibrary();
    return 0;
}
