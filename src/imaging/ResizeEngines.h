// The resize engines: one per pixel format. An engine holds the kernels'
// job with everything prepared for one geometry (weight tables, tiles, work
// areas), so a series of resizes of the same geometry prepares once.
#pragma once

#include <cstdint>

#include "imglib/ImageData.h"
#include "imglib/ResizeKernelAbi.h"

namespace qv {

class TCustomResize {
  public:
    // Asks the library for the format's kernels; Usable() is false when the
    // library is not loaded.
    explicit TCustomResize(TResizeFormatId format);
    virtual ~TCustomResize();
    TCustomResize(const TCustomResize&) = delete;
    TCustomResize& operator=(const TCustomResize&) = delete;

    // Frees the weight tables, work areas and tile tables and clears the job.
    virtual void Release();
    // Sizes the job for resizing `src` to dstWidth x dstHeight: strides,
    // tiles, work areas. The weight tables are the caller's to fill, then
    // BuildTiles. False when a block would exceed MaxResizeBlockBytes or an
    // allocation fails (the state is released).
    virtual bool Setup(const TImageData& src, int32_t dstWidth, int32_t dstHeight);
    void BuildTiles();

    bool Usable() const { return FInfo != nullptr; }
    const TResizeFormat& Format() const { return ResizeFormats[FFormat]; }
    bool Alpha() const { return Format().Alpha; }
    bool Linear() const { return Format().Linear; }
    int32_t Channels() const { return Format().Channels; }
    // Changing the thread count releases the prepared state.
    void SetThreadCount(int32_t count);
    bool PreparedFor(const TImageData& src, int32_t dstWidth, int32_t dstHeight) const;

    TResizeJob& Job() { return FJob; }
    const TResizeInfo& Info() const { return *FInfo; }
    // The kernel for the prepared source's bit depth.
    TJobProc Kernel() const { return FBits == 8 ? FInfo->Kernel8 : FInfo->Kernel16; }
    int32_t VertWeightStep() const { return FVertWeightStep; }
    // The destination's bytes: its stride times the height rounded up to 4 rows.
    int64_t DstBytes() const;

  protected:
    // What every engine stores once the common part is set up: its steps,
    // groups and (linear engines) colour tables.
    void StoreFormat();

    TResizeJob FJob{};
    TResizeFormatId FFormat;
    const TResizeInfo* FInfo = nullptr;
    int32_t FTileWidth = 0;
    int32_t FTileHeight = 0;
    int32_t FVertWeightStep = 0;
    int32_t FBits = 0;
    int32_t FChannels = 0;
    int32_t FThreadCount = 1;
    int32_t FHorzGroup = 0;
    int32_t FVertGroup = 0;
};

// An engine for one format of the table in ResizeKernelAbi.h.
template <TResizeFormatId Id> class TFormatResize : public TCustomResize {
  public:
    TFormatResize() : TCustomResize(Id) {}
    bool Setup(const TImageData& src, int32_t dstWidth, int32_t dstHeight) override {
        if (!TCustomResize::Setup(src, dstWidth, dstHeight)) return false;
        StoreFormat();
        return true;
    }
};

class TGrayResize final : public TFormatResize<rfGray> {};
class TRGBResize final : public TFormatResize<rfRGB> {};
class TRGBAResize final : public TFormatResize<rfRGBA> {};
class TLinearGRayResize final : public TFormatResize<rfLinearGray> {};
class TLinearRGBResize final : public TFormatResize<rfLinearRGB> {};
class TLinearRGBAResize final : public TFormatResize<rfLinearRGBA> {};

} // namespace qv
