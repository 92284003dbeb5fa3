// The general decoder on Windows: the Windows Imaging Component, with every
// codec the system has (BMP, GIF, TIFF, ICO, PNG, JPEG and installed ones).
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "imglib/CodecApi.h"
#include "DecodedPicture.h"
#include "LibCallbacks.h"

namespace {

// COM for the calling thread for one call. A thread that already chose the
// other apartment model (the window thread) keeps it and COM still works.
class TComScope {
  public:
    TComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~TComScope() {
        // Balances only a successful CoInitializeEx. After RPC_E_CHANGED_MODE the thread's own
        // apartment must be left alone.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

  private:
    HRESULT hr_;
};

// Releases its one pointer at scope end. Copies are deleted against double release. Out() does not
// release an earlier pointer, and each instance is filled once.
template <typename T> class TComPtr {
  public:
    TComPtr() = default;
    ~TComPtr() {
        if (p_) p_->Release();
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

  private:
    T* p_ = nullptr;
};

// The factory is created in-process. It needs the COM that TComScope set up.
bool CreateFactory(TComPtr<IWICImagingFactory>& factory) {
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory.Out())));
}

// Formats tried first as 8-bit gray, one channel; 16-bit gray keeps only its high byte.
bool IsGrayFormat(const GUID& format) {
    return IsEqualGUID(format, GUID_WICPixelFormatBlackWhite) ||
           IsEqualGUID(format, GUID_WICPixelFormat2bppGray) ||
           IsEqualGUID(format, GUID_WICPixelFormat4bppGray) ||
           IsEqualGUID(format, GUID_WICPixelFormat8bppGray) ||
           IsEqualGUID(format, GUID_WICPixelFormat16bppGray);
}

// Logs a failed step of the system's decoder with its result code.
bool Failed(HRESULT hr, const char* step) {
    // Returns false on success so calls can be chained with || and stop at the first failure,
    // which alone is logged.
    if (SUCCEEDED(hr)) return false;
    char text[96];
    // For example, a GetSize that returns E_FAIL logs "GetSize failed (0x80004005)".
    std::snprintf(text, sizeof text, "%s failed (0x%08lX)", step, static_cast<unsigned long>(hr));
    qv::imglib::Log("read_wic", text);
    return true;
}

// The frame's pixels converted to `target`, rows `stride` bytes apart, top row first.
bool CopyConverted(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                   const WICPixelFormatGUID& target, UINT width, UINT height, UINT stride,
                   std::vector<BYTE>& pixels) {
    TComPtr<IWICFormatConverter> converter;
    // The buffer is sized before the converter exists, in size_t so stride times height does not
    // wrap.
    pixels.resize(size_t(stride) * height);
    return !Failed(factory->CreateFormatConverter(converter.Out()), "CreateFormatConverter") &&
           !Failed(converter->Initialize(frame, target, WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeCustom),
                   "converting the pixels") &&
           !Failed(converter->CopyPixels(nullptr, stride, UINT(pixels.size()), pixels.data()),
                   "CopyPixels");
}

// Blue, green, red and alpha to blue, green, red in place, when every pixel
// is opaque: such pictures need no alpha channel.
bool DropOpaqueAlpha(std::vector<BYTE>& pixels, UINT width, UINT height, UINT stride) {
    // A first pass checks every alpha byte. One value below 255 returns false and leaves the
    // buffer untouched, so the picture keeps 4 channels.
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            if (pixels[size_t(y) * stride + x * 4 + 3] != 255) return false;
    // Packs each row in place: pixel x moves from x*4 to x*3, never right of its source. Going
    // left to right, no pixel is overwritten before it moves. The ranges overlap from x = 1 on,
    // hence memmove. Rows keep their start and stride, and the last width bytes of each row go
    // unused.
    for (UINT y = 0; y < height; ++y) {
        BYTE* row = &pixels[size_t(y) * stride];
        for (UINT x = 0; x < width; ++x)
            std::memmove(row + x * 3, row + x * 4, 3);
    }
    return true;
}

// Gray pictures as 1 channel; everything else through 32-bit blue, green,
// red, alpha (the one target every system converter offers), as 3 channels
// when the picture turns out opaque.
bool DecodeFrame(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, qv::TImageData& out) {
    UINT width = 0, height = 0;
    GUID format{};
    if (Failed(frame->GetSize(&width, &height), "GetSize") ||
        Failed(frame->GetPixelFormat(&format), "GetPixelFormat"))
        return false;
    // Checked at 4 channels because even a gray picture can fall back to the BGRA path.
    if (!qv::imglib::PictureSizeAllowed(width, height, 4)) { // the widest it can become
        qv::imglib::Log("read_wic", "picture too large");
        return false;
    }
    std::vector<BYTE> pixels;
    // Gray rows are padded to 4 bytes. For example, width 5 gives a stride of 8.
    UINT stride = (width + 3) & ~3u;
    int32_t channels = 1;
    // Non-gray pictures, and gray ones whose conversion failed (already logged), take the BGRA
    // path.
    if (!IsGrayFormat(format) || !CopyConverted(factory, frame, GUID_WICPixelFormat8bppGray, width,
                                                height, stride, pixels)) {
        // BGRA rows are width*4 bytes, a multiple of 4 without padding.
        stride = width * 4;
        if (!CopyConverted(factory, frame, GUID_WICPixelFormat32bppBGRA, width, height, stride,
                           pixels))
            return false;
        channels = DropOpaqueAlpha(pixels, width, height, stride) ? 3 : 4;
    }
    // After DropOpaqueAlpha the stride is still width*4 while pixels are 3 bytes. DeliverPicture
    // is told both.
    return qv::imglib::DeliverPicture(pixels.data(), int32_t(width), int32_t(height), channels,
                                      stride, qv::imglib::TSampleOrder::BlueFirst, out, "read_wic");
}

} // namespace

// Returns 1 with `block` filled, or 0 after logging one reason. Only frame 0 is decoded.
IMGLIB_API int32_t read_wic(qv::TImageData* block, const void* data, uint32_t size) {
    if (!block || !data || size == 0) return 0;
    // Declared before the pointers so all interfaces are released before CoUninitialize.
    TComScope com;
    TComPtr<IWICImagingFactory> factory;
    TComPtr<IWICStream> stream;
    TComPtr<IWICBitmapDecoder> decoder;
    TComPtr<IWICBitmapFrameDecode> frame;
    if (!CreateFactory(factory)) {
        qv::imglib::Log("read_wic", "the system's imaging component is not available");
        return 0;
    }
    // The memory stream reads the caller's buffer in place, hence the const_cast. The buffer must
    // stay valid for this call only.
    if (Failed(factory->CreateStream(stream.Out()), "CreateStream") ||
        Failed(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size),
               "InitializeFromMemory") ||
        Failed(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.Out()),
               "finding a decoder") ||
        Failed(decoder->GetFrame(0, frame.Out()), "GetFrame"))
        return 0;
    return DecodeFrame(factory.Get(), frame.Get(), *block) ? 1 : 0;
}

// Returns 1 when frame 0 can be opened and sized. A null `info` stops there. Unlike read_wic it
// logs nothing, and a file with no frames returns 0.
IMGLIB_API int32_t read_wic_info(const qv::TImgChar16* path, qv::TWicInfo* info) {
    if (!path) return 0;
    TComScope com;
    TComPtr<IWICImagingFactory> factory;
    TComPtr<IWICBitmapDecoder> decoder;
    TComPtr<IWICBitmapFrameDecode> frame;
    UINT frames = 0, width = 0, height = 0;
    if (!CreateFactory(factory) ||
        FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
        FAILED(decoder->GetFrameCount(&frames)) || frames == 0 ||
        FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)))
        return 0;
    if (!info) return 1;
    // Cleared so fields whose query fails stay 0; GUIDs are copied as their 16 raw bytes.
    std::memset(info, 0, sizeof *info);
    info->Width = int32_t(width);
    info->Height = int32_t(height);
    info->FrameCount = int32_t(frames);
    GUID container{}, format{};
    if (SUCCEEDED(decoder->GetContainerFormat(&container)))
        std::memcpy(info->ContainerFormat, &container, 16);
    if (SUCCEEDED(frame->GetPixelFormat(&format))) {
        std::memcpy(info->PixelFormat, &format, 16);
        TComPtr<IWICComponentInfo> component;
        TComPtr<IWICPixelFormatInfo> formatInfo;
        UINT bits = 0;
        if (SUCCEEDED(factory->CreateComponentInfo(format, component.Out())) &&
            SUCCEEDED(component->QueryInterface(IID_IWICPixelFormatInfo,
                                                reinterpret_cast<void**>(formatInfo.Out()))) &&
            SUCCEEDED(formatInfo->GetBitsPerPixel(&bits)))
            info->BitsPerPixel = int32_t(bits);
    }
    double dpiX = 0, dpiY = 0;
    if (SUCCEEDED(frame->GetResolution(&dpiX, &dpiY))) {
        info->DpiX = float(dpiX);
        info->DpiY = float(dpiY);
    }
    return 1;
}
