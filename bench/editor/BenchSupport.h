// What both editor benchmarks share: messages printed, the test pictures and
// the figures.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/AlignedAlloc.h"
#include "imaging/ImageData.h"
#include "platform/UserMessages.h"

namespace qvbench {

class TPrintedMessages : public qv::IUserMessages {
  public:
    void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
};

// A 512 x 512 RGBA picture with soft edges and a transparent surround,
// different per button; the caller frees its pixels.
inline qv::TImageData MakePicture(int seed) {
    const int size = 512, stride = qv::Stride8(size, 4);
    auto* pixels = static_cast<uint8_t*>(qv::AlignedAlloc(size_t(stride) * size, 64));
    for (int row = 0; row < size; ++row)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = pixels + size_t(row) * stride + size_t(x) * 4;
            const int dx = x - 256, dy = row - 256, d = dx * dx + dy * dy;
            p[0] = uint8_t(x + seed * 7);
            p[1] = uint8_t(row + seed * 13);
            p[2] = uint8_t((x ^ row) + seed);
            p[3] = uint8_t(d < 200 * 200 ? 255 : d < 240 * 240 ? 128 : 0);
        }
    return qv::TImageData{pixels, size, size, stride, 4, 8};
}

// Milliseconds of `work` over `rounds` runs: median, best and worst.
template <typename Work> std::vector<double> Time(int rounds, Work work) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

} // namespace qvbench
