/*
 * Decodes PNG, JPEG and other pictures by calling functions that are looked up by name in the
 * loaded image library, and writes PNG through it. Each call fails when its function is absent.
 * Files are read whole into memory and then take the same path as in-memory streams. DecodeImage
 * and DecodeFileBytes choose a decoder from the format tests on the bytes. They then pass the
 * result through ToResamplerForm, so JPEG four-channel pictures come out with three channels and
 * gray-and-alpha pictures with four.
 */
#include <cstring>

#include "platform/AlignedAlloc.h"
#include "base/Errors.h"
#include "base/TextConv.h"
#include "imaging/Imgrw.h"
#include "imglib/CodecApi.h"
#include "platform/File.h"

namespace qv {

namespace {

// Null when the library is not loaded or the name is not in the bridge's table; every caller then
// returns false.
template <typename Proc> Proc Lookup(const char* name) {
    return reinterpret_cast<Proc>(ImageLibraryProc(name));
}

// The decoders' results carry whatever bits the library put there; pictures
// from the readers are always 8-bit.
bool Take(const TImageData& decoded, TImageData& image) {
    image = decoded;
    image.Bits = 8;
    return true;
}

// The block starts zeroed, and the picture is copied out only when the decoder reports success, so
// on failure `image` keeps what it held.
bool ReadPng(const uint8_t* data, size_t size, TImageData& image) {
    auto readPng = Lookup<TReadPngProc>("read_png");
    TPngReadBlock block{};
    return readPng && readPng(&block, data, size) && Take(block.Image, image);
}

bool ReadJpeg(const uint8_t* data, size_t size, TImageData& image) {
    auto readJpeg = Lookup<TReadJpegProc>("read_jpeg");
    TJpegReadBlock block{};
    block.InkChannels = 1;
    return readJpeg && readJpeg(&block, data, size) && Take(block.Image, image);
}

bool ReadWic(const uint8_t* data, size_t size, TImageData& image) {
    auto readWic = Lookup<TReadWicProc>("read_wic");
    // The general decoder takes a 32-bit size, so a larger buffer fails before the call instead of
    // being cut short.
    TImageData block{};
    return readWic && size <= UINT32_MAX && readWic(&block, data, uint32_t(size)) &&
           Take(block, image);
}

using TMemoryReader = bool (*)(const uint8_t*, size_t, TImageData&);

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // Read failures arrive as EQuorvaneError and become false; `bytes` is assigned only when the
    // read completes.
    try {
        bytes = ReadFileBytes(path);
        return true;
    } catch (const EQuorvaneError&) {
        return false;
    }
}

bool ReadFile(const std::string& path, TMemoryReader reader, TImageData& image) {
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path, bytes) && reader(bytes.data(), bytes.size(), image);
}

// Asks the general decoder, by path, whether it recognises the file before any bytes are handed to
// it. A nonzero answer means yes, and `info` is not kept.
bool GeneralDecoderTakes(const std::string& path) {
    auto readWicInfo = Lookup<TReadWicInfoProc>("read_wic_info");
    if (!readWicInfo) return false;
    TWicInfo info{};
#ifdef _WIN32
    return readWicInfo(Widen(path).c_str(), &info) != 0;
#else
    return readWicInfo(Utf8ToUtf16(path).c_str(), &info) != 0;
#endif
}

// The format tests over a whole file; a file too short or cut off inside its
// markers is simply not of that format.
enum class TFormat { Jpeg, Png, Other };

// JPEG is tested before PNG. Each test's EReadError is caught, so data that is short or cut off
// counts as not that format.
TFormat DetectFormat(const std::vector<uint8_t>& bytes) {
    TByteReader reader(bytes);
    auto test = [&](bool (*isFormat)(TByteReader&)) {
        try {
            return isFormat(reader);
        } catch (const EReadError&) {
            return false;
        }
    };
    if (test(IsJpegData)) return TFormat::Jpeg;
    if (test(IsPngData)) return TFormat::Png;
    return TFormat::Other;
}

// What every decoded picture goes through before the resampler sees it. A
// picture that cannot be converted (no memory) is dropped: the record is
// left zeroed, as when nothing decodes.
bool ToResamplerForm(TImageData& image, TFormat format) {
    // Only JPEG four-channel pictures are converted, because a four-channel PNG is colour and
    // alpha. A converted CMYK picture has three channels, so it never meets the gray-and-alpha
    // step. Zero-channel results from a failed decode pass through as converted.
    bool converted = true;
    if (format == TFormat::Jpeg && image.Channels == 4) converted = CmykToBgr(image);
    if (converted && image.Channels == 2) converted = GrayAlphaToBgra(image);
    if (!converted) {
        AlignedFree(image.Pixels);
        image = TImageData{};
    }
    return converted;
}

} // namespace

bool ReadPngStream(const std::vector<uint8_t>& stream, TImageData& image) {
    return ReadPng(stream.data(), stream.size(), image);
}
bool ReadJpegStream(const std::vector<uint8_t>& stream, TImageData& image) {
    return ReadJpeg(stream.data(), stream.size(), image);
}
bool ReadWicStream(const std::vector<uint8_t>& stream, TImageData& image) {
    return ReadWic(stream.data(), stream.size(), image);
}

bool ReadPngFile(const std::string& path, TImageData& image) {
    return ReadFile(path, ReadPng, image);
}
bool ReadJpegFile(const std::string& path, TImageData& image) {
    return ReadFile(path, ReadJpeg, image);
}
bool ReadWicFile(const std::string& path, TImageData& image) {
    return ReadFile(path, ReadWic, image);
}

// `stream` goes to the library as its output handle; the write callback set at load appends to
// such a vector.
bool WritePngStream(std::vector<uint8_t>& stream, const TImageData& image, int32_t level) {
    auto writePng = Lookup<TWritePngProc>("write_png");
    if (!writePng) return false;
    TPngWriteBlock block{};
    block.Image = image;
    block.Level = level;
    block.Filter = -1; // each row's best filter
    return writePng(&block, &stream) != 0;
}

// The reader's result is ignored, so on a failed decode `image` stays as it came in and still goes
// through ToResamplerForm. Callers must inspect `image`. Unlike DecodeFileBytes, the general
// decoder gets the bytes without the path check.
void DecodeImage(const std::vector<uint8_t>& stream, TImageData& image) {
    const TFormat format = DetectFormat(stream);
    switch (format) {
    case TFormat::Jpeg:
        ReadJpegStream(stream, image);
        break;
    case TFormat::Png:
        ReadPngStream(stream, image);
        break;
    case TFormat::Other:
        ReadWicStream(stream, image);
        break;
    }
    ToResamplerForm(image, format);
}

bool DecodeImageFile(const std::string& path, TImageData& image) {
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path, bytes) && DecodeFileBytes(path, bytes, image);
}

bool DecodeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                     TImageData& image) {
    const TFormat format = DetectFormat(bytes);
    bool decoded = false;
    switch (format) {
    case TFormat::Jpeg:
        decoded = ReadJpeg(bytes.data(), bytes.size(), image);
        break;
    case TFormat::Png:
        decoded = ReadPng(bytes.data(), bytes.size(), image);
        break;
    case TFormat::Other:
        // For other formats the path test comes first, and a decline returns false without
        // decoding.
        decoded = GeneralDecoderTakes(path) && ReadWic(bytes.data(), bytes.size(), image);
        break;
    }
    // The conversion runs only after a successful decode, so the result is true only when both
    // succeed.
    return decoded && ToResamplerForm(image, format);
}

} // namespace qv
