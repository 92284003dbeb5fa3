// A picture button's two faces in the editor's preview: the picture scaled
// to the button's height and Size, laid over the normal background and over
// the selection background (which also tints it red). Portable: the Windows
// side only turns the two images into bitmaps.
#pragma once

#include <memory>
#include <vector>

#include "imaging/ImageData.h"

namespace qv {

class TMultiThread;
class TResizer;

constexpr int kFaceBackground = 238;                        // 0xEEEEEE
constexpr int kSelectedBlueGreen = 170, kSelectedRed = 255; // 0xAAAAFF

struct TFaceImages {
    TImageData Face{}; // 3 channels, 8 bits; AlignedAlloc, freed by Free
    TImageData SelectedFace{};
    void Free();
};

// The target size of a picture of imageWidth x imageHeight on a paint box
// `boxHeight` pixels high with `size` percent: height boxHeight * size div 100,
// width in proportion and at least 1.
void FaceSize(int boxHeight, int size, const TImageData& image, int& width, int& height);

// Both faces of the 8-bit `image` (1, 3 or 4 channels), which is not changed.
// False, with `faces` empty, when the image is empty, the target height is
// 0 (a tiny Size on a low button shows the background only), or the scaling
// fails.
bool BuildFaceImages(const TImageData& image, int boxHeight, int size, TResizer& resizer,
                     TMultiThread* pool, TFaceImages& faces);

// One picture of a batch: what to build, and what was built.
struct TFaceJob {
    const TImageData* Image = nullptr;
    int BoxHeight = 0;
    int Size = 0;
    TFaceImages Faces; // the caller frees them
    bool Built = false;
};

// Builds the faces of many pictures at once, one picture per worker at a
// time (small pictures gain nothing from being split over the workers). The
// pool's workers each use their own resizer from `resizers`, which is filled
// up to the pool's size with Lanczos-2 linear-light resizers as needed.
// Without a pool everything runs on the calling thread.
void BuildFaceImagesBatch(std::vector<TFaceJob>& jobs,
                          std::vector<std::unique_ptr<TResizer>>& resizers, TMultiThread* pool);

// The two faces of an 8-bit picture already at the target size.
bool ComposeFaces(const TImageData& scaled, TFaceImages& faces);

} // namespace qv
