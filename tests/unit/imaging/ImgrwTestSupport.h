// Helpers shared by the codec bridge's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/AlignedAlloc.h"
#include "imglib/ImageData.h"
#include "imaging/Imgrw.h"
#include "platform/File.h"
#include "platform/UserMessages.h"

namespace qvtest {

class TRecordingMessages : public qv::IUserMessages {
  public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        warnings.emplace_back(caption, text);
    }
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, std::string>> warnings;
};

// One hold on the real library built beside the test program.
class TLibraryHold {
  public:
    TLibraryHold() { loaded = qv::LoadImageLibrary(qv::ProgramDir() + "\\", messages); }
    ~TLibraryHold() { qv::UnloadImageLibrary(); }
    TLibraryHold(const TLibraryHold&) = delete;
    TLibraryHold& operator=(const TLibraryHold&) = delete;
    TRecordingMessages messages;
    bool loaded;
};

// A TImageData that frees its pixels.
struct TOwnedImage {
    qv::TImageData data{};
    TOwnedImage() = default;
    ~TOwnedImage() { qv::AlignedFree(data.Pixels); }
    TOwnedImage(const TOwnedImage&) = delete;
    TOwnedImage& operator=(const TOwnedImage&) = delete;

    // Stored row `row` (0 is the picture's bottom row), pixel x, sample c.
    uint8_t At(int32_t x, int32_t row, int32_t c) const {
        return data.Pixels[size_t(row) * data.Stride + size_t(x) * data.Channels + c];
    }
    std::vector<uint8_t> Pixel(int32_t x, int32_t row) const {
        const uint8_t* p = data.Pixels + size_t(row) * data.Stride + size_t(x) * data.Channels;
        return {p, p + data.Channels};
    }
};

// An 8-bit picture laid out as the program lays them out, with sample
// values from `value(x, row, c)`.
template <typename Value>
void FillImage(TOwnedImage& image, int32_t width, int32_t height, int32_t channels, Value value) {
    const int32_t stride = qv::Stride8(width, channels);
    auto* pixels =
        static_cast<uint8_t*>(qv::AlignedAlloc(size_t(stride) * ((height + 3) & ~3), 128));
    std::memset(pixels, 0xEE, size_t(stride) * height); // row tails must never reach a file
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
                pixels[size_t(row) * stride + size_t(x) * channels + c] = uint8_t(value(x, row, c));
    qv::AlignedFree(image.data.Pixels);
    image.data = qv::TImageData{pixels, width, height, stride, channels, 8};
}

} // namespace qvtest
