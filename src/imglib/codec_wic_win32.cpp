// The general decoder on Windows: the Windows Imaging Component, with every
// codec the system has (BMP, GIF, TIFF, ICO, PNG, JPEG and installed ones).
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

#include "imglib/CodecApi.h"
#include "imglib/DecodedPicture.h"
#include "imglib/LibCallbacks.h"

namespace {

// COM for the calling thread for one call. A thread that already chose the
// other apartment model (the window thread) keeps it and COM still works.
class TComScope {
  public:
    // CoInitializeEx returns S_OK or S_FALSE when the thread is in (or enters) the multithreaded
    // apartment. It returns RPC_E_CHANGED_MODE, a failure, when the thread already chose the
    // single-threaded model, and COM stays usable there.
    TComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~TComScope() {
        // Only a successful CoInitializeEx is balanced. Uninitializing after a refused mode change
        // would tear down an apartment this scope never entered.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

  private:
    HRESULT hr_;
};

// Owns at most one interface pointer and releases it when the scope ends. Copying is deleted so no
// pointer is released twice. Out() hands the slot to a call that fills it and does not release
// what it held, so each instance here is filled only once.
template <typename T>
class TComPtr {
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

// Creates the imaging factory in-process. It needs COM on the thread, which the caller's TComScope
// provides.
bool CreateFactory(TComPtr<IWICImagingFactory>& factory) {
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory.Out())));
}

// These formats are all converted to 8-bit gray with one channel, so 16-bit gray loses its low
// byte.
bool IsGrayFormat(const GUID& format) {
    return IsEqualGUID(format, GUID_WICPixelFormatBlackWhite) || IsEqualGUID(format, GUID_WICPixelFormat2bppGray) ||
           IsEqualGUID(format, GUID_WICPixelFormat4bppGray) || IsEqualGUID(format, GUID_WICPixelFormat8bppGray) ||
           IsEqualGUID(format, GUID_WICPixelFormat16bppGray);
}

// Palette formats keep any transparency in their palette entries, not in the pixel format, so
// HasAlpha has to ask the palette.
bool IsIndexedFormat(const GUID& format) {
    return IsEqualGUID(format, GUID_WICPixelFormat1bppIndexed) ||
           IsEqualGUID(format, GUID_WICPixelFormat2bppIndexed) ||
           IsEqualGUID(format, GUID_WICPixelFormat4bppIndexed) || IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed);
}

// Whether the frame's pixels can be transparent: a palette with a
// transparent entry, or a pixel format with alpha.
bool HasAlpha(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, const GUID& format) {
    // The frame's palette is copied into a new palette object and asked whether any entry is
    // transparent. Any failed step counts as opaque.
    if (IsIndexedFormat(format)) {
        TComPtr<IWICPalette> palette;
        BOOL alpha = FALSE;
        return SUCCEEDED(factory->CreatePalette(palette.Out())) && SUCCEEDED(frame->CopyPalette(palette.Get())) &&
               SUCCEEDED(palette->HasAlpha(&alpha)) && alpha;
    }
    // Other formats are asked through their pixel format info. A failure at any step counts as no
    // alpha, so the picture is decoded with 3 channels.
    TComPtr<IWICComponentInfo> component;
    TComPtr<IWICPixelFormatInfo2> info;
    BOOL alpha = FALSE;
    return SUCCEEDED(factory->CreateComponentInfo(format, component.Out())) &&
           SUCCEEDED(component->QueryInterface(IID_IWICPixelFormatInfo2, reinterpret_cast<void**>(info.Out()))) &&
           SUCCEEDED(info->SupportsTransparency(&alpha)) && alpha;
}

bool DecodeFrame(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, qv::TImageData& out) {
    UINT width = 0, height = 0;
    GUID format{};
    if (FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format))) return false;
    // The size is checked before any buffer is allocated for the pixels.
    if (!qv::imglib::PictureSizeAllowed(width, height)) {
        qv::imglib::Log("read_wic", "picture too large");
        return false;
    }
    // Default is colour without alpha. Gray takes precedence over alpha, so gray formats with
    // transparency lose it.
    int32_t channels = 3;
    WICPixelFormatGUID target = GUID_WICPixelFormat24bppBGR;
    if (IsGrayFormat(format)) {
        channels = 1;
        target = GUID_WICPixelFormat8bppGray;
    } else if (HasAlpha(factory, frame, format)) {
        channels = 4;
        target = GUID_WICPixelFormat32bppBGRA;
    }
    TComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame, target, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    // Rows are padded to a multiple of 4 bytes. For example, width 5 with 3 channels gives 15
    // bytes, and (15 + 3) & ~3 = 16.
    const UINT stride = (width * channels + 3) & ~3u;
    // The product is taken in size_t so a large width times height does not wrap in UINT.
    std::vector<BYTE> pixels(size_t(stride) * height);
    // A null rectangle copies the whole frame into the buffer, row by row, stride bytes apart.
    if (FAILED(converter->CopyPixels(nullptr, stride, UINT(pixels.size()), pixels.data()))) return false;
    return qv::imglib::DeliverPicture(pixels.data(), int32_t(width), int32_t(height), channels, stride,
                                      qv::imglib::TSampleOrder::BlueFirst, out, "read_wic");
}

} // namespace

// Returns 1 with `block` filled, or 0 after logging. Only frame 0 is decoded, so animated or
// multi-page files give their first picture.
IMGLIB_API int32_t read_wic(qv::TImageData* block, const void* data, uint32_t size) {
    if (!block || !data || size == 0) return 0;
    // Declared before the pointers so it is destroyed after them: every interface is released
    // before CoUninitialize runs.
    TComScope com;
    TComPtr<IWICImagingFactory> factory;
    TComPtr<IWICStream> stream;
    TComPtr<IWICBitmapDecoder> decoder;
    TComPtr<IWICBitmapFrameDecode> frame;
    // The memory stream reads the caller's buffer in place, hence the const_cast. The data only
    // has to stay valid for this call.
    if (!CreateFactory(factory) || FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.Out())) ||
        FAILED(decoder->GetFrame(0, frame.Out()))) {
        qv::imglib::Log("read_wic", "no decoder of the system accepts the picture");
        return 0;
    }
    if (DecodeFrame(factory.Get(), frame.Get(), *block)) return 1;
    qv::imglib::Log("read_wic", "the picture could not be decoded");
    return 0;
}

// Returns 1 when frame 0 of the file can be opened and sized. With a null `info` that is all it
// checks. It logs nothing on failure.
IMGLIB_API int32_t read_wic_info(const qv::TImgChar16* path, qv::TWicInfo* info) {
    if (!path) return 0;
    TComScope com;
    TComPtr<IWICImagingFactory> factory;
    TComPtr<IWICBitmapDecoder> decoder;
    TComPtr<IWICBitmapFrameDecode> frame;
    UINT frames = 0, width = 0, height = 0;
    if (!CreateFactory(factory) ||
        FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.Out())) ||
        FAILED(decoder->GetFrameCount(&frames)) || frames == 0 || FAILED(decoder->GetFrame(0, frame.Out())) ||
        FAILED(frame->GetSize(&width, &height)))
        return 0;
    if (!info) return 1;
    // Cleared first so that fields whose query fails below read as 0.
    std::memset(info, 0, sizeof *info);
    info->Width = int32_t(width);
    info->Height = int32_t(height);
    info->FrameCount = int32_t(frames);
    GUID container{}, format{};
    // GUIDs are 16 bytes and are copied raw into the byte arrays.
    if (SUCCEEDED(decoder->GetContainerFormat(&container))) std::memcpy(info->ContainerFormat, &container, 16);
    if (SUCCEEDED(frame->GetPixelFormat(&format))) {
        std::memcpy(info->PixelFormat, &format, 16);
        TComPtr<IWICComponentInfo> component;
        TComPtr<IWICPixelFormatInfo> formatInfo;
        UINT bits = 0;
        if (SUCCEEDED(factory->CreateComponentInfo(format, component.Out())) &&
            SUCCEEDED(component->QueryInterface(IID_IWICPixelFormatInfo, reinterpret_cast<void**>(formatInfo.Out()))) &&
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
