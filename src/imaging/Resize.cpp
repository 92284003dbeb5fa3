/*
 * Resizes pictures with one engine chosen by channel count, alpha and the linear flag. The
 * engine's weight tables and tiles are kept and reused while the next picture has the same size
 * and target. Prepare rebuilds them otherwise, spreading the filling of the weights over the pool.
 * ResizeFrom checks the input, picks or reuses the engine, prepares it, allocates the destination
 * and runs the kernel on the pool or on the caller.
 */
#include "imaging/Resize.h"

#include "platform/AlignedAlloc.h"
#include "imaging/MultiThread.h"

namespace qv {

TResizer::TResizer() = default;
TResizer::~TResizer() = default;

// Releasing drops the prepared tables, so the next Prepare builds them with the new setters;
// ResizeFrom compares Linear to swap the engine type.
void TResizer::SetWeightSetters(std::unique_ptr<TWeightSetter> reduce,
                                std::unique_ptr<TWeightSetter> enlarge, bool linear) {
    FReduceSetter = std::move(reduce);
    FEnlargeSetter = std::move(enlarge);
    FLinear = linear;
    if (FEngine) FEngine->Release();
}

// Null for other channel counts, which ResizeFrom has already refused.
std::unique_ptr<TCustomResize> TResizer::CreateEngine(int32_t channels, bool linear) {
    if (channels == 1 && linear) return std::make_unique<TLinearGRayResize>();
    if (channels == 1) return std::make_unique<TGrayResize>();
    if (channels == 3 && linear) return std::make_unique<TLinearRGBResize>();
    if (channels == 3) return std::make_unique<TRGBResize>();
    if (channels == 4 && linear) return std::make_unique<TLinearRGBAResize>();
    if (channels == 4) return std::make_unique<TRGBAResize>();
    return nullptr;
}

namespace {

// One weight table of a resize: which setter, with what lengths. Setter is
// null when the axis keeps its length.
struct TWeightsTask {
    TWeightSetter* Setter = nullptr;
    TWeightTable* Table = nullptr;
    int32_t SrcLen = 0;
    int32_t Step = 0;
    int32_t DstLen = 0;
    bool Split = false; // laid out, its weights still to be filled part by part
};

// Every worker computes the weights of its share of the positions of both
// tables: the window values are the costly part of a first resize.
void FillWeightParts(int32_t index, int32_t count, void* data) {
    // Axis 0 is horizontal and axis 1 vertical. For DstLen 1000 and count 3, the shares are
    // [0,333), [333,666) and [666,1000).
    for (int axis = 0; axis < 2; ++axis) {
        const TWeightsTask& t = static_cast<const TWeightsTask*>(data)[axis];
        if (!t.Split) continue;
        const int32_t begin = int32_t(int64_t(t.DstLen) * index / count);
        const int32_t end = int32_t(int64_t(t.DstLen) * (index + 1) / count);
        t.Setter->FillPart(*t.Table, t.SrcLen, t.DstLen, begin, end);
    }
}

} // namespace

bool TResizer::Prepare(const TImageData& image, int32_t newWidth, int32_t newHeight,
                       TMultiThread* pool) {
    // Set on every call, because the thread count can change while the tables stay valid.
    FEngine->SetThreadCount(pool ? pool->WorkerCount() : 1);
    if (FEngine->PreparedFor(image, newWidth, newHeight)) return true;
    FEngine->Release();
    if (!FEngine->Setup(image, newWidth, newHeight)) return false;
    TResizeJob& job = FEngine->Job();
    TWeightsTask tasks[2];
    // A task left default has a null Setter, and its axis is skipped.
    if (newWidth != image.Width)
        tasks[0] = {newWidth < image.Width ? FReduceSetter.get() : FEnlargeSetter.get(),
                    &job.HorzWeights, image.Width, job.HorzStep, newWidth};
    // With only the height changing, the rows step by the source stride; otherwise the engine
    // gives the step.
    if (newHeight != image.Height)
        tasks[1] = {newHeight < image.Height ? FReduceSetter.get() : FEnlargeSetter.get(),
                    &job.VertWeights, image.Height,
                    newWidth != image.Width ? FEngine->VertWeightStep() : image.Stride, newHeight};
    for (TWeightsTask& t : tasks)
        if (t.Setter) t.Split = t.Setter->LayOut(*t.Table, t.SrcLen, t.Step, t.DstLen);
    // A table that LayOut left empty fails the whole preparation, and the engine is released so
    // the next call starts afresh.
    if ((newWidth != image.Width && !job.HorzWeights) ||
        (newHeight != image.Height && !job.VertWeights)) {
        FEngine->Release();
        return false;
    }
    if (tasks[0].Split || tasks[1].Split) {
        if (pool)
            pool->Run(FillWeightParts, tasks);
        else
            FillWeightParts(0, 1, tasks);
    }
    FEngine->BuildTiles();
    return true;
}

bool TResizer::Resize(TImageData& image, int32_t newWidth, int32_t newHeight, bool hasAlpha,
                      TMultiThread* pool) {
    // An unchanged size returns true without touching the pixels or the engine.
    if (newWidth == image.Width && newHeight == image.Height) return true;
    TImageData resized{};
    if (!ResizeFrom(image, resized, newWidth, newHeight, hasAlpha, pool)) return false;
    // The source is freed only after success, so on failure `image` stays intact.
    AlignedFree(image.Pixels);
    image = resized;
    return true;
}

bool TResizer::ResizeFrom(const TImageData& image, TImageData& resized, int32_t newWidth,
                          int32_t newHeight, bool hasAlpha, TMultiThread* pool) {
    if (newWidth <= 0 || newHeight <= 0 || image.Width <= 0 || image.Height <= 0 || !image.Pixels)
        return false;
    if (image.Channels != 1 && image.Channels != 3 && image.Channels != 4) return false;
    // Rows must not overlap, or the kernels would read past the buffer.
    if (int64_t(image.Stride) < int64_t(image.Width) * image.Channels * (image.Bits == 8 ? 1 : 2))
        return false;
    if (!FReduceSetter || !FEnlargeSetter) return false;

    // A linear flag changed by SetWeightSetters also needs the other engine.
    if (!FEngine || FEngine->Alpha() != hasAlpha || FEngine->Channels() != image.Channels ||
        FEngine->Linear() != FLinear)
        FEngine = CreateEngine(image.Channels, FLinear);
    // An engine that is not Usable is dropped, so the next call creates one again.
    if (!FEngine || !FEngine->Usable()) {
        FEngine.reset();
        return false;
    }

    // A pool without workers would run nothing: work on the calling thread then.
    if (pool && pool->WorkerCount() == 0) pool = nullptr;
    if (!Prepare(image, newWidth, newHeight, pool)) return false;

    TResizeJob& job = FEngine->Job();
    auto* pixels = static_cast<uint8_t*>(AlignedAlloc(size_t(FEngine->DstBytes()), 128));
    if (!pixels) return false;
    // The job is kept between calls, so its counter is reset before every run.
    job.TileCounter = 0;
    job.Src = image.Pixels;
    job.Dst = pixels;
    if (pool)
        pool->Run(FEngine->Kernel(), &job);
    else
        FEngine->Kernel()(0, 1, &job);
    // Cleared so the kept job holds no pointer to buffers it does not own.
    job.Src = nullptr;
    job.Dst = nullptr;

    resized = image;
    resized.Pixels = pixels;
    resized.Width = newWidth;
    resized.Height = newHeight;
    resized.Stride = job.DstStride;
    // Marked 14 bits; ImageTo8Bit converts only pictures with that mark.
    resized.Bits = 14;
    return true;
}

} // namespace qv
