/*
 * Computes, in doubles, the resized picture that the library's kernels are checked against. Decode
 * brings 8- or 16-bit samples onto one 0..16320 scale, optionally into linear light. For 4
 * channels it also multiplies colour by alpha. ReferenceResize filters each row to the new width
 * with the weights from Weights, filters each column of that result to the new height, then undoes
 * the alpha weighting, clamps and returns to sRGB when asked. NearestLevel8 and To8Bit bring the
 * reference values and the library's 16-bit results to the same 8-bit levels for comparison.
 */
#include "imaging/ReferenceResampler.h"

#include <algorithm>
#include <cmath>

namespace qvtest {

namespace {

constexpr double Pi = 3.14159265358979323846;
// 255 * 64 = 16320, so an 8-bit sample v becomes v * 64 and the top level lands exactly on Top.
constexpr double Top = 16320.0;

// The product of sinc(x) and sinc(x / 2), written out. At 0 the formula is 0/0, hence the early 1;
// the kernel is zero from 2 outward.
double Lanczos2(double x) {
    x = std::fabs(x);
    if (x < 1e-12) return 1.0;
    if (x >= 2.0) return 0.0;
    return std::sin(Pi * x) * std::sin(Pi * x / 2) / (Pi * Pi * x * x / 2);
}

// The standard sRGB transfer curve and its inverse, both on 0..1.
double SrgbToLinear(double x) {
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}
double LinearToSrgb(double x) {
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

// For each output position, (source index, weight) pairs: the window centred
// on the output's centre in source coordinates, widened by the reduction
// factor, with samples beyond the edges taken as the edge sample.
std::vector<std::vector<std::pair<int32_t, double>>> Weights(int32_t src, int32_t dst) {
    std::vector<std::vector<std::pair<int32_t, double>>> all(dst);
    // Never below 1: enlarging keeps the kernel two source samples wide on each side, while
    // shrinking by 3 stretches it to six.
    const double scale = std::max(double(src) / dst, 1.0);
    for (int32_t i = 0; i < dst; ++i) {
        // The centre of output i in source coordinates; for 1000 to 300, i = 0 gives 1.667.
        const double centre = (i + 0.5) * src / dst;
        // One extra sample on each side of the window, where the kernel is already zero.
        const int32_t lo = int32_t(std::floor(centre - 2 * scale)) - 1;
        const int32_t hi = int32_t(std::ceil(centre + 2 * scale)) + 1;
        double sum = 0;
        std::vector<double> w(src, 0.0);
        for (int32_t j = lo; j <= hi; ++j) {
            const double v = Lanczos2((j + 0.5 - centre) / scale);
            // Positions past either edge add their weight to the edge sample, and they still count
            // in sum, so each output's weights add up to 1.
            w[std::clamp(j, 0, src - 1)] += v;
            sum += v;
        }
        for (int32_t j = 0; j < src; ++j)
            if (w[j] != 0) all[i].push_back({j, w[j] / sum});
    }
    return all;
}

TRefImage Decode(const qv::TImageData& img, bool linear) {
    TRefImage out{img.Width, img.Height, img.Channels, {}};
    out.Samples.resize(size_t(img.Width) * img.Height * img.Channels);
    for (int32_t y = 0; y < img.Height; ++y) {
        const uint8_t* row = img.Pixels + size_t(y) * img.Stride;
        for (int32_t x = 0; x < img.Width; ++x) {
            for (int32_t c = 0; c < img.Channels; ++c) {
                const size_t i = size_t(x) * img.Channels + c;
                // An 8-bit sample is scaled by 64; a 16-bit sample is read as is and capped at
                // Top.
                double v = img.Bits == 8
                               ? row[i] * 64.0
                               : std::min<double>(reinterpret_cast<const uint16_t*>(row)[i], Top);
                const bool colour = !(img.Channels == 4 && c == 3);
                if (linear && colour) v = SrgbToLinear(v / Top) * Top;
                out.At(x, y, c) = v;
            }
            // Runs after all channels of the pixel are decoded, because alpha (channel 3) must be
            // known first; it is never linearised.
            if (img.Channels == 4)
                for (int32_t c = 0; c < 3; ++c)
                    out.At(x, y, c) *= out.At(x, y, 3) / Top;
        }
    }
    return out;
}

} // namespace

TRefImage ReferenceResize(const qv::TImageData& src, int32_t dstWidth, int32_t dstHeight,
                          bool linear) {
    const TRefImage in = Decode(src, linear);
    const int32_t ch = src.Channels;
    const auto wx = Weights(src.Width, dstWidth);
    const auto wy = Weights(src.Height, dstHeight);
    TRefImage mid{dstWidth, src.Height, ch,
                  std::vector<double>(size_t(dstWidth) * src.Height * ch, 0.0)};
    // The width pass goes into mid (dstWidth × source height), and the height pass reads only mid.
    for (int32_t y = 0; y < src.Height; ++y)
        for (int32_t x = 0; x < dstWidth; ++x)
            for (auto [j, w] : wx[x])
                for (int32_t c = 0; c < ch; ++c)
                    mid.At(x, y, c) += w * in.At(j, y, c);
    TRefImage out{dstWidth, dstHeight, ch,
                  std::vector<double>(size_t(dstWidth) * dstHeight * ch, 0.0)};
    for (int32_t y = 0; y < dstHeight; ++y)
        for (auto [j, w] : wy[y])
            for (int32_t x = 0; x < dstWidth; ++x)
                for (int32_t c = 0; c < ch; ++c)
                    out.At(x, y, c) += w * mid.At(x, j, c);
    for (int32_t y = 0; y < dstHeight; ++y) {
        for (int32_t x = 0; x < dstWidth; ++x) {
            // With no alpha channel, a is Top, and the division below is skipped anyway.
            const double a = ch == 4 ? out.At(x, y, 3) : Top;
            for (int32_t c = 0; c < ch; ++c) {
                double v = out.At(x, y, c);
                const bool colour = !(ch == 4 && c == 3);
                // Undoes the alpha weighting; a pixel with zero alpha gets colour 0.
                if (ch == 4 && colour) v = a > 0 ? v * Top / a : 0;
                // Clamping comes before LinearToSrgb, so pow only ever sees values in 0..1.
                v = std::clamp(v, 0.0, Top);
                if (linear && colour) v = LinearToSrgb(v / Top) * Top;
                out.At(x, y, c) = v;
            }
        }
    }
    return out;
}

int32_t NearestLevel8(double v) {
    // Rounds half up. For example, 100 / 64 = 1.5625, plus 0.5 floors to 2.
    return int32_t(std::floor(v / 64.0 + 0.5));
}

int32_t To8Bit(uint16_t v, int32_t channels) {
    // Three-channel results are rounded by adding 32 before the shift; other channel counts are
    // truncated. For example, 100 gives 2 with 3 channels and 1 otherwise.
    return channels == 3 ? (v + 32) >> 6 : v >> 6;
}

} // namespace qvtest
