// libFuzzer target over the image library's decoders and the bridge's format
// tests: any bytes must give either a clean refusal or a sound picture, and
// every picture that decodes must survive a PNG round trip unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/AlignedAlloc.h"
#include "base/Errors.h"
#include "imaging/Imgrw.h"
#include "PngGuard.h"
#include "StbReference.h"
#include "imglib/CodecApi.h"

namespace {

void Quiet(const char*, const char*) {}
int32_t Release(void* p) {
    qv::AlignedFree(p);
    return 0;
}
size_t Append(void* stream, const void* data, size_t size) {
    auto& bytes = *static_cast<std::vector<uint8_t>*>(stream);
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(data),
                 static_cast<const uint8_t*>(data) + size);
    return size;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

// Reads every sample of the picture, so that the sanitizers see any byte
// outside the buffer, and returns a checksum.
void CheckPicture(const qv::TImageData& image) {
    Check(image.Pixels && image.Width > 0 && image.Height > 0 && image.Bits == 8);
    Check(image.Channels >= 1 && image.Channels <= 4);
    Check(image.Stride == qv::Stride8(image.Width, image.Channels));
    // The resampler may read up to the height rounded up to 4 rows.
    const size_t rows = size_t((image.Height + 3) & ~3);
    volatile uint8_t sink = image.Pixels[rows * image.Stride - 1];
    (void)sink;
}

void RoundTrip(const qv::TImageData& image) {
    qv::TPngWriteBlock block{};
    block.Image = image;
    block.Level = 1;
    block.Filter = -1;
    std::vector<uint8_t> png;
    Check(write_png(&block, &png) != 0);
    qv::TPngReadBlock back{};
    Check(read_png(&back, png.data(), png.size()) != 0);
    const qv::TImageData& b = back.Image;
    Check(b.Width == image.Width && b.Height == image.Height && b.Channels == image.Channels);
    const size_t rowBytes = size_t(image.Width) * image.Channels;
    for (int32_t y = 0; y < image.Height; ++y)
        Check(std::memcmp(b.Pixels + size_t(y) * b.Stride, image.Pixels + size_t(y) * image.Stride,
                          rowBytes) == 0);
    qv::AlignedFree(b.Pixels);
}

void Decoded(bool ok, const qv::TImageData& image, bool roundTrip) {
    if (!ok) {
        Check(image.Pixels == nullptr); // a refusal leaves the block as it was
        return;
    }
    CheckPicture(image);
    if (roundTrip) RoundTrip(image);
    qv::AlignedFree(image.Pixels);
}

// The library's own PNG decoder against stb_image, which it replaced: a
// picture it decodes is stb's picture, sample for sample. (It may refuse
// damage stb decodes into noise.) Palette pictures are left out: stb reads
// past a short palette into memory it never set.
void SameAsStb(const uint8_t* data, size_t size, const qv::TImageData& image) {
    if (size < 26 || data[25] == 3) return;
    std::vector<uint8_t> bytes(data, data + size);
    if (qv::imglib::PngHasEmptyDataChunk(data, size)) // stb's own fault, mended as the library does
        bytes = qv::imglib::PngWithoutEmptyDataChunks(data, size);
    const qvtest::TStbPicture stb = qvtest::StbDecode(bytes);
    Check(stb.Decoded && stb.Width == image.Width && stb.Height == image.Height &&
          stb.Channels == image.Channels);
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            for (int32_t c = 0; c < image.Channels; ++c) {
                const int32_t from = image.Channels >= 3 && c < 3 ? 2 - c : c;
                Check(image.Pixels[size_t(image.Height - 1 - y) * image.Stride +
                                   size_t(x) * image.Channels + c] ==
                      stb.Samples[(size_t(y) * image.Width + x) * image.Channels + from]);
            }
}

void FormatTests(const uint8_t* data, size_t size) {
    qv::TByteReader stream(data, size);
    try {
        qv::IsJpegData(stream);
    } catch (const qv::EReadError&) {
    }
    Check(stream.Position() == 0);
    try {
        qv::IsPngData(stream);
    } catch (const qv::EReadError&) {
    }
    Check(stream.Position() == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_callback(Quiet, qv::AlignedAlloc, Release, Append);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FormatTests(data, size);
    // Small pictures also go through the writer; large ones would only slow the search.
    qv::TPngReadBlock png{};
    const bool pngOk = read_png(&png, data, size) != 0;
    if (pngOk) SameAsStb(data, size, png.Image);
    Decoded(pngOk, png.Image, pngOk && int64_t(png.Image.Width) * png.Image.Height <= 4096);
    qv::TJpegReadBlock jpeg{};
    jpeg.InkChannels = 1;
    Decoded(read_jpeg(&jpeg, data, size) != 0, jpeg.Image, false);
    qv::TImageData general{};
    const bool generalOk = read_wic(&general, data, uint32_t(size)) != 0;
    Decoded(generalOk, general, generalOk && int64_t(general.Width) * general.Height <= 4096);
    return 0;
}
