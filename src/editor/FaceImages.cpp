/*
 * Builds a picture's two 24-bit faces. BuildFaceImages sizes the picture with FaceSize and scales
 * it with the caller's resizer unless it already has the target size. It then brings the result to
 * 8 bits and passes it to ComposeFaces, which writes the normal face and the selected face pixel
 * by pixel. BuildFaceImagesBatch shares a list of jobs among a pool's workers, each stepping
 * through the jobs with its own resizer. Face buffers come from AlignedAlloc and go back through
 * TFaceImages::Free.
 */
#include "editor/FaceImages.h"

#include <cstdint>
#include <cstring>

#include "base/AlignedAlloc.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"

namespace qv {

namespace {

bool AllocateColour(TImageData& image, int32_t width, int32_t height) {
    const int32_t stride = Stride8(width, 3);
    auto* pixels = static_cast<uint8_t*>(AlignedAlloc(size_t(stride) * size_t(height), 64));
    if (!pixels) return false;
    image = TImageData{pixels, width, height, stride, 3, 8};
    return true;
}

// Integer alpha blend: alpha 255 keeps the sample and 0 keeps the background; alpha 128 of sample
// 0 over 238 gives 127 * 238 / 255 = 118.
inline uint8_t Over(int alpha, int sample, int background) {
    return uint8_t((alpha * sample + (255 - alpha) * background) / 255);
}

} // namespace

void TFaceImages::Free() {
    AlignedFree(Face.Pixels);
    AlignedFree(SelectedFace.Pixels);
    Face = TImageData{};
    SelectedFace = TImageData{};
}

void FaceSize(int boxHeight, int size, const TImageData& image, int& width, int& height) {
    // For example, a box 40 pixels high at Size 150 gives height 60, and a 200 x 100 picture then
    // gets width 120; an image of height 0 gets width 1.
    height = int((long long)boxHeight * size / 100);
    if (height < 0) height = 0;
    const long long w = image.Height > 0 ? (long long)height * image.Width / image.Height : 0;
    width = w < 1 ? 1 : w > INT32_MAX ? INT32_MAX : int(w);
}

bool ComposeFaces(const TImageData& scaled, TFaceImages& faces) {
    const int channels = scaled.Channels;
    if (!scaled.Pixels || scaled.Bits != 8 || !(channels == 1 || channels == 3 || channels == 4))
        return false;
    // The faces are built in a local first, so on an allocation failure `faces` keeps what it
    // held.
    TFaceImages made;
    if (!AllocateColour(made.Face, scaled.Width, scaled.Height) ||
        !AllocateColour(made.SelectedFace, scaled.Width, scaled.Height)) {
        made.Free();
        return false;
    }
    for (int32_t row = 0; row < scaled.Height; ++row) {
        const uint8_t* in = scaled.Pixels + size_t(row) * scaled.Stride;
        uint8_t* face = made.Face.Pixels + size_t(row) * made.Face.Stride;
        uint8_t* selected = made.SelectedFace.Pixels + size_t(row) * made.SelectedFace.Stride;
        for (int32_t x = 0; x < scaled.Width; ++x, in += channels, face += 3, selected += 3) {
            if (channels == 4) {
                const int a = in[3];
                face[0] = Over(a, in[0], kFaceBackground);
                face[1] = Over(a, in[1], kFaceBackground);
                face[2] = Over(a, in[2], kFaceBackground);
                selected[0] = Over(a, in[0], kSelectedBlueGreen);
                selected[1] = Over(a, in[1], kSelectedBlueGreen);
                selected[2] = Over(a, in[2], kSelectedRed);
                continue;
            }
            // A grey pixel's one sample fills all three bytes. Without alpha, the selected face
            // keeps byte 2 and scales bytes 0 and 1 by 170/255, so 255 becomes 170.
            const int b = in[0], g = in[channels == 1 ? 0 : 1], r = in[channels == 1 ? 0 : 2];
            face[0] = uint8_t(b), face[1] = uint8_t(g), face[2] = uint8_t(r);
            selected[0] = uint8_t(b * 170 / 255);
            selected[1] = uint8_t(g * 170 / 255);
            selected[2] = uint8_t(r);
        }
    }
    faces.Free();
    // The copy takes over made's buffers, so made must not be freed after this.
    faces = made;
    return true;
}

bool BuildFaceImages(const TImageData& image, int boxHeight, int size, TResizer& resizer,
                     TMultiThread* pool, TFaceImages& faces) {
    // Emptied first, so every false return leaves `faces` empty.
    faces.Free();
    if (!image.Pixels || image.Width <= 0 || image.Height <= 0) return false;
    int width = 0, height = 0;
    FaceSize(boxHeight, size, image, width, height);
    if (height <= 0) return false;
    if (width == image.Width && height == image.Height) return ComposeFaces(image, faces);
    TImageData scaled{};
    if (!resizer.ResizeFrom(image, scaled, width, height, image.Channels == 4, pool)) return false;
    ImageTo8Bit(scaled, pool);
    const bool composed = ComposeFaces(scaled, faces);
    AlignedFree(scaled.Pixels);
    return composed;
}

namespace {

struct TBatch {
    std::vector<TFaceJob>* Jobs;
    std::vector<std::unique_ptr<TResizer>>* Resizers;
};

void BuildShare(int32_t index, int32_t count, void* data) {
    auto& batch = *static_cast<TBatch*>(data);
    TResizer& resizer = *(*batch.Resizers)[size_t(index)];
    // Worker `index` of `count` takes jobs index, index + count and so on; for example, worker 1
    // of 3 takes jobs 1, 4 and 7. Each job is scaled on the worker's own thread, hence no pool is
    // passed.
    for (size_t i = size_t(index); i < batch.Jobs->size(); i += size_t(count)) {
        TFaceJob& job = (*batch.Jobs)[i];
        job.Built =
            BuildFaceImages(*job.Image, job.BoxHeight, job.Size, resizer, nullptr, job.Faces);
    }
}

} // namespace

void BuildFaceImagesBatch(std::vector<TFaceJob>& jobs,
                          std::vector<std::unique_ptr<TResizer>>& resizers, TMultiThread* pool) {
    const int32_t workers = pool && pool->WorkerCount() > 0 ? pool->WorkerCount() : 1;
    // Resizers persist across calls and only grow, so there is one for every worker index
    // BuildShare may use.
    while (resizers.size() < size_t(workers)) {
        auto resizer = std::make_unique<TResizer>();
        resizer->SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2),
                                  true);
        resizers.push_back(std::move(resizer));
    }
    TBatch batch{&jobs, &resizers};
    if (pool && pool->WorkerCount() > 0) {
        pool->Run(BuildShare, &batch);
    } else {
        BuildShare(0, 1, &batch);
    }
}

} // namespace qv
